// Saves that cannot be made, in whole runs of the program: the player is told once, in the
// interface's language, when the first one fails, plays on, and saves again once the cause
// is gone; a state file that could not be read is never replaced.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"
#include "tests/game/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// Root passes every permission check; while this lives, the calling thread (the game's) does not.
class PermissionsApply {
public:
    PermissionsApply() {
        if (geteuid() != 0) return;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsApply() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

class FailedSaves : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ClearAllRecords();
    }

    fs::path Windows() const { return root / "Windows"; }
    fs::path StateFile() const { return Windows() / "Globbolino.dat"; }

    std::vector<char> FileBytes() const {
        std::ifstream in(StateFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::u16string ActiveTitle() {
        WCHAR title[64] = {0};
        GetWindowTextW(GetActiveWindow(), title, 64);
        return title;
    }

    // What the player does and sees in a run, one step per moment the program waits: the titles
    // of the window on top at each, and what the run wrote to standard error.
    struct Run {
        std::vector<std::u16string> titles;
        std::string log;
    };

    Run Play(const std::vector<std::function<void()>>& steps) {
        Run run;
        for (const auto& step : steps) {
            headless::WhenIdle([&run, step] {
                run.titles.push_back(ActiveTitle());
                step();
            });
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
        run.log = testing::internal::GetCapturedStderr();
        return run;
    }

    static void Answer(int button) { PostMessageW(GetActiveWindow(), WM_COMMAND, button, 0); }
    static void NewGameCommand() { PostMessageW(mainWnd, WM_COMMAND, IDM_NEW_GAME, 0); }
    static void Nothing() {}
};

}  // namespace

TEST_F(FailedSaves, TheFirstFailureOfARunIsToldOnceAndSavingResumesWhenItsCauseIsGone) {
    rlimit unlimited;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    std::optional<PermissionsApply> permissions;
    const struct Case {
        const char* what;
        LANGID language;
        std::function<void()> cause, mend;
        std::string reason;  // as the message gives it
    } cases[] = {
        {"the folder is a file", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
         [&] { fs::remove_all(Windows()), std::ofstream(Windows()) << "x"; },
         [&] {
             if (!fs::is_directory(Windows())) fs::remove(Windows()), fs::create_directory(Windows());
         },
         "the folder is missing"},
        {"a folder in the file's place", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
         [&] { fs::create_directory(StateFile()); }, [&] { fs::remove(StateFile()); }, "Globbolino.dat is a folder"},
        {"a read-only folder", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
         [&] {
             permissions.emplace();
             fs::permissions(Windows(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         [&] {
             fs::permissions(Windows(), fs::perms::owner_all);
             permissions.reset();
         },
         "writing is not allowed"},
        {"a full disk", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
         [&] {
             rlimit limited = unlimited;
             limited.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &limited);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &unlimited); }, "磁盘已满"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        headless::SetLanguage(c.language);
        const bool english = c.language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
        c.cause();
        bool savedAtLast = false;
        const Run run = Play({
            [] { Answer(IDOK); },          // the message, over the first game
            [] { NewGameCommand(); },      // the next save fails too
            [] { Answer(IDYES); },         // "start a new game?"
            [&] { c.mend(), NewGameCommand(); },
            [] { Answer(IDYES); },
            [&] { savedAtLast = FileBytes().size() == kStateFileSize && gameStatus.gameInProgress; },
        });
        c.mend();  // again, should the run have stopped short
        const std::u16string caption = english ? u"Not saved" : u"未保存";
        const std::u16string main = u"Globbolino";
        EXPECT_EQ(run.titles, (std::vector<std::u16string>{caption, main, english ? u"New game?" : u"新游戏?", main,
                                                           english ? u"New game?" : u"新游戏?", main}))
            << "one message, and none for the saves after it";
        const std::string folder = fs::absolute(Windows()).lexically_normal().string();
        const std::string line =
            english ? "globbolino: The game cannot be saved: " + c.reason + " in " + folder +
                          ". Play continues without saving.\n"
                    : "globbolino: 无法保存游戏：" + c.reason + "，位于 " + folder + "。游戏继续，但不会保存。\n";
        EXPECT_EQ(run.log, line);
        EXPECT_TRUE(savedAtLast) << "saved again once the cause was gone";
    }
}

// A state file that is there but cannot be read holds games and statistics that were never
// loaded: the run starts afresh, says that it cannot save, and leaves the file as it is.
TEST_F(FailedSaves, AStateFileThatCannotBeReadIsNeverReplaced) {
    const fs::path memory = "/proc/self/mem";  // reads of its first page fail with an I/O error
    std::optional<PermissionsApply> permissions;
    const struct Case {
        const char* what;
        std::function<void()> cause, mend;
    } cases[] = {
        {"no leave to read it",
         [&] {
             permissions.emplace();
             fs::permissions(StateFile(), fs::perms::none);
         },
         [&] {
             fs::permissions(StateFile(), fs::perms::owner_read | fs::perms::owner_write);
             permissions.reset();
         }},
        {"an error of the disk under it",
         [&] {
             fs::rename(StateFile(), root / "kept.dat");
             fs::create_symlink(memory, StateFile());
         },
         [&] {
             fs::remove(StateFile());
             fs::rename(root / "kept.dat", StateFile());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        headless::SetLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        LoadState();
        styleStats.styles[Shift] = {7, 300, 1500, 56, 40, {}};
        SaveState();
        const std::vector<char> saved = FileBytes();
        ClearAllRecords();
        c.cause();
        int startedAfresh = 0;
        const Run run = Play({
            [&] { startedAfresh = gameStatus.gameInProgress && styleStats.styles[Shift].games == 0, Answer(IDOK); },
            [] { NewGameCommand(); },
            [] { Answer(IDYES); },
            Nothing,
        });
        c.mend();
        EXPECT_TRUE(startedAfresh);
        EXPECT_EQ(run.titles,
                  (std::vector<std::u16string>{u"Not saved", u"Globbolino", u"New game?", u"Globbolino"}));
        EXPECT_NE(run.log.find("The game cannot be saved: the saved game could not be read in "), std::string::npos)
            << run.log;
        EXPECT_TRUE(FileBytes() == saved) << "the file is as it was";
        ClearAllRecords();
        LoadState();
        EXPECT_EQ(styleStats.styles[Shift].games, 7u) << "and loads once it can be read";
    }

    // Once the file is gone (the player moved it away), the run saves again.
    SetUp();
    LoadState();
    SaveState();
    permissions.emplace();
    fs::permissions(StateFile(), fs::perms::none);
    bool saved = false;
    Play({
        [] { Answer(IDOK); },
        [&] { fs::rename(StateFile(), root / "moved.dat"), NewGameCommand(); },
        [] { Answer(IDYES); },
        [&] { saved = FileBytes().size() == kStateFileSize; },
    });
    permissions.reset();
    EXPECT_TRUE(saved);
}
