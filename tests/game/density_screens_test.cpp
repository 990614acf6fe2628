// The screens tool's scenes drawn at 2 and 3 pixels per handheld pixel, each screen brought back
// to the handheld's pixels by the mean of its blocks, against the same scene drawn at 1: the
// higher density adds detail but shows the same screen. The figures of every screen are printed,
// the worst first, and the state file at each moment is the same byte for byte at every density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "device/headless.h"
#include "device/inspect.h"
#include "tests/support/device_fixture.h"
#include "tools/screens/scenes.h"

namespace {

namespace fs = std::filesystem;

// A channel of a reduced pixel that differs from the handheld's by more than this (of 255)
// makes the pixel one that differs: a step a player sees, not a shade of smoothing.
constexpr int kVisibleStep = 48;

// The largest share of a screen's pixels that may differ after the reduction. Measured on the
// scenes at 2 and 3 with text, lines, ellipses and the artwork drawn at the density: the worst
// were the Options dialog with its list open, 3.3 % at 2 and 3.4 % at 3, then Options, the
// question of a new game, the menus and Statistics, 2 to 3 %; the board screens about 1 % at 2
// and 2 % at 3 (the bubbles' shading drawn afresh). A screen drawn one handheld pixel off
// differs in 14 to 22 %. The bound leaves a little room above the worst.
constexpr double kMostDifferingShare = 0.045;
// The screen of 16 greys shows the grey set, drawn pixel by pixel without smoothing: drawn afresh
// at the density, the rings of its bubbles fall on other pixels than a reduction of today's
// rings, so every ring differs along its edges (11.1 % at 2, 8.5 % at 3), though it looks the same.
constexpr double kMostDifferingShareInGrey = 0.12;

double BoundFor(const std::string& screen) {
    return screen.rfind("grey-", 0) == 0 ? kMostDifferingShareInGrey : kMostDifferingShare;
}

struct Moment {
    device::Bitmap screen{0, 0, 32};
    std::string state;  // the state file's bytes; empty without one
};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Moment Take(const fs::path& root) { return {device::ComposeScreen(), Bytes(root / "Windows" / "Globbolino.dat")}; }

struct Figures {
    std::string name;
    double meanDifference = 0;  // per channel, of 255
    double differingShare = 0;  // of the screen's pixels
};

int Channel(COLORREF color, int channel) { return static_cast<int>((color >> (8 * channel)) & 0xFF); }

// `dense` brought to the size of `handheld` by the mean of its density x density blocks, and
// compared pixel by pixel.
Figures Compare(const device::Bitmap& handheld, const device::Bitmap& dense, int density) {
    Figures figures;
    long long differing = 0, total = 0;
    const int area = density * density;
    for (int y = 0; y < handheld.height; ++y)
        for (int x = 0; x < handheld.width; ++x) {
            bool differs = false;
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < density; ++dy)
                    for (int dx = 0; dx < density; ++dx)
                        sum += Channel(dense.At(x * density + dx, y * density + dy), channel);
                const int mean = (sum + area / 2) / area;
                const int difference = std::abs(mean - Channel(handheld.At(x, y), channel));
                total += difference;
                differs = differs || difference > kVisibleStep;
            }
            differing += differs;
        }
    const double pixels = static_cast<double>(handheld.width) * handheld.height;
    figures.meanDifference = static_cast<double>(total) / (3 * pixels);
    figures.differingShare = static_cast<double>(differing) / pixels;
    return figures;
}

class DensityScreens : public DeviceTest, public testing::WithParamInterface<int> {};

TEST_P(DensityScreens, EachScreenReducedToTheHandheldsPixelsMatchesItsScreenAtOne) {
    const int density = GetParam();
    std::map<std::string, Moment> atOne;
    std::vector<std::string> order;
    scenes::PlayAll(root / "one", 1, [&](const std::string& scene, const std::string& shot, const fs::path& device) {
        order.push_back(scene + "-" + shot);
        atOne.emplace(order.back(), Take(device));
    });
    ASSERT_GT(order.size(), 50u);

    std::vector<Figures> all;
    size_t shots = 0;
    scenes::PlayAll(root / "dense", density, [&](const std::string& scene, const std::string& shot,
                                                 const fs::path& device) {
        const std::string name = scene + "-" + shot;
        ++shots;
        const auto one = atOne.find(name);
        if (one == atOne.end()) {
            ADD_FAILURE() << name << " is taken only at " << density;
            return;
        }
        const Moment dense = Take(device);
        const device::Bitmap& handheld = one->second.screen;
        EXPECT_EQ(dense.state, one->second.state) << name << ": the state file differs at " << density;
        if (dense.screen.width != handheld.width * density || dense.screen.height != handheld.height * density) {
            ADD_FAILURE() << name << " is " << dense.screen.width << " x " << dense.screen.height << " at " << density
                          << ", " << handheld.width << " x " << handheld.height << " at 1";
            return;
        }
        all.push_back(Compare(handheld, dense.screen, density));
        all.back().name = name;
    });
    EXPECT_EQ(shots, order.size());

    std::sort(all.begin(), all.end(),
              [](const Figures& a, const Figures& b) { return a.differingShare > b.differingShare; });
    std::printf("At %d, reduced by the mean of %d x %d blocks (differing: a channel off by more than %d):\n", density,
                density, density, kVisibleStep);
    std::printf("  differing  mean/255  screen\n");
    for (const Figures& figures : all)
        std::printf("  %8.2f%%  %8.2f  %s\n", 100 * figures.differingShare, figures.meanDifference,
                    figures.name.c_str());
    for (const Figures& figures : all)
        EXPECT_LE(figures.differingShare, BoundFor(figures.name))
            << figures.name << " at " << density << " (mean difference " << figures.meanDifference << ")";
}

INSTANTIATE_TEST_SUITE_P(AtTwoAndThree, DensityScreens, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) { return "k" + std::to_string(info.param); });

}  // namespace
