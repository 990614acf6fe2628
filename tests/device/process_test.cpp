// The help viewer on the host: it opens the help of the interface language, and once it has
// ended it leaves nothing behind.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/src/host.h"
#include "device/inspect.h"
#include "tests/support/device_fixture.h"

namespace {

// The children of this process, from /proc, with their state letter ('Z' for a zombie).
std::vector<std::pair<pid_t, char>> OurChildren() {
    std::vector<std::pair<pid_t, char>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t name = stat.rfind(')');
        if (name == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + name + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
            children.emplace_back(std::stoi(pid), state);
    }
    return children;
}

class HelpViewer : public DeviceTest {};

TEST_F(HelpViewer, AViewerThatHasEndedLeavesNoZombie) {
    // A stand-in xdg-open that ends at once, as a viewer handing the page to a running browser does.
    const std::filesystem::path bin = root / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // Each request's viewer is reaped, not only the one before the latest.
    const bool opened = device::OpenHelp(u"file:globbolino.htm#options") && device::OpenHelp(u"file:globbolino.htm");
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    std::vector<std::pair<pid_t, char>> left = OurChildren();
    for (int wait = 0; wait < 250 && !left.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = OurChildren();
    }
    for (const auto& [child, state] : left) ADD_FAILURE() << "child " << child << " is still there, state " << state;
}

// The help file in the interface language: English finds the English version beside the
// Chinese file, and the Chinese file where there is none.
TEST_F(HelpViewer, EnglishHelpIsTheEnglishFileBesideTheChinese) {
    constexpr LANGID zh = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    constexpr LANGID en = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const std::filesystem::path chineseOnly = root / "chinese", both = root / "both", englishOnly = root / "english";
    for (const auto& folder : {chineseOnly, both, englishOnly}) std::filesystem::create_directories(folder);
    for (const auto& file : {chineseOnly / "globbolino.htm", both / "globbolino.htm", both / "globbolino.en.htm",
                             englishOnly / "globbolino.en.htm"})
        std::ofstream(file) << "<html></html>\n";
    const struct {
        std::vector<std::filesystem::path> folders;
        LANGID language;
        std::optional<std::filesystem::path> found;
    } cases[] = {
        {{chineseOnly}, zh, chineseOnly / "globbolino.htm"},
        {{chineseOnly}, en, chineseOnly / "globbolino.htm"},
        {{both}, zh, both / "globbolino.htm"},
        {{both}, en, both / "globbolino.en.htm"},
        {{both}, MAKELANGID(LANG_ENGLISH, 0x02), both / "globbolino.en.htm"},
        {{chineseOnly, both}, en, chineseOnly / "globbolino.htm"},  // the first folder that has help
        {{englishOnly, both}, zh, both / "globbolino.htm"},
        {{englishOnly}, en, englishOnly / "globbolino.en.htm"},
        {{root / "none"}, en, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = device::HelpFile(c.folders, "globbolino.htm", c.language);
        EXPECT_EQ(found, c.found) << c.folders.front() << " " << std::hex << c.language;
    }

    // The game's topic, in English: the anchor stays, whichever file is installed.
    headless::SetLanguage(en);
    const std::optional<std::string> url = device::HelpUrl(u"file:globbolino.htm#options");
    ASSERT_TRUE(url);
    const bool english = device::HelpFile(device::HelpFolders(), "globbolino.htm", en)->filename() == "globbolino.en.htm";
    EXPECT_TRUE(url->ends_with(english ? "/globbolino.en.htm#options" : "/globbolino.htm#options")) << *url;
}

// The help viewer started on the host says, in a message box in the interface's language, when
// no program could show the help: xdg-open missing, or failing, or the help not installed. When
// the page opens, nothing is said. The call itself neither waits nor asks.
TEST_F(HelpViewer, WhenNoProgramCanShowTheHelpABoxSaysSo) {
    constexpr LANGID zh = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    constexpr LANGID en = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const std::filesystem::path failing = root / "failing", working = root / "working", none = root / "none";
    for (const auto& [folder, code] : {std::pair{failing, 3}, std::pair{working, 0}}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "xdg-open") << "#!/bin/sh\nexit " << code << "\n";
        std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    }
    struct Case {
        const char* what;
        std::filesystem::path path;  // PATH, where xdg-open is looked for
        std::u16string topic;
        bool opens;
    } cases[] = {
        {"xdg-open fails", failing, u"file:globbolino.htm#options", false},
        {"no xdg-open", none, u"file:globbolino.htm", false},
        {"no help installed", working, u"file:missing.htm", false},
        {"the page opens", working, u"file:globbolino.htm#statistics", true},
    };
    struct Seen {
        std::u16string caption, button;
    };
    const std::string path = std::getenv("PATH");
    for (const LANGID language : {zh, en}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (language == en ? " in English" : " in Chinese");
            headless::Start(root);
            headless::SetLanguage(language);
            std::optional<Seen> seen;
            headless::WhenIdle([&] {
                HWND box = GetActiveWindow();
                WCHAR text[64] = {0};
                GetWindowTextW(box, text, 64);
                seen.emplace();
                seen->caption = text;
                GetWindowTextW(GetDlgItem(box, IDOK), text, 64);
                seen->button = text;
                headless::SaveScreen(root / (what + ".png"));
                SendMessageW(box, WM_COMMAND, IDOK, 0);
            });
            setenv("PATH", c.path.c_str(), 1);
            device::StartProgramOnHost(u"peghelp.exe", c.topic);
            setenv("PATH", path.c_str(), 1);
            EXPECT_FALSE(seen) << what << ": not while the program asks";
            // The program goes on meanwhile: its loop runs, and the box shows when it is known.
            for (int wait = 0; wait < 100 && !seen; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                headless::AdvanceClock(50);
            }
            if (c.opens) {
                EXPECT_FALSE(seen) << what << ": nothing is said";
                continue;
            }
            ASSERT_TRUE(seen) << what << ": a box says so";
            EXPECT_EQ(seen->caption, language == en ? u"Help" : u"帮助") << what;
            EXPECT_EQ(seen->button, language == en ? u"OK" : u"确定") << what;
        }
    }
}

}  // namespace

