// Plays a fixed set of scenes (tools/screens/scenes.cpp) through the whole program on the
// headless device and writes each screen as a PNG, with the state file as it stood at that
// moment:
//
//   build/globbolino_screens OUT-FOLDER [DENSITY]
//
// Run it before and after a change that should show nothing new, and compare the folders
// (tools/compare_screens.sh does both): every picture must be the same pixel for pixel and
// every state file the same byte for byte.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/headless.h"
#include "tools/screens/scenes.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER [DENSITY]\n", argv[0]);
        return 2;
    }
    const fs::path outFolder = fs::absolute(argv[1]);
    int density = 1;  // pixels across and down for each of the handheld's
    if (argc == 3) {
        density = std::atoi(argv[2]);
        if (density < 1 || density > 8) {
            std::fprintf(stderr, "%s: the density is a whole number from 1 to 8\n", argv[0]);
            return 2;
        }
    }
    fs::create_directories(outFolder);

    scenes::PlayAll(outFolder, density, [&](const std::string& scene, const std::string& shot, const fs::path& root) {
        const fs::path base = outFolder / (scene + "-" + shot);
        headless::SaveScreen(base.string() + ".png");
        const fs::path state = root / "Windows" / "Globbolino.dat";
        if (fs::exists(state)) fs::copy_file(state, base.string() + ".dat", fs::copy_options::overwrite_existing);
    });

    fs::remove_all(outFolder / "device");
    return 0;
}
