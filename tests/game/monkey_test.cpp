// Monkey play: whole runs through WinMain in which every input is a random stylus tap — on the
// board, beside it, on the menu bar and its pop-ups, inside the dialogs and message boxes — with
// the records, the score, the statistics and the saved file checked after each tap.
//
// Each run is repeatable from its seed. GLOBBOLINO_MONKEY_TAPS sets the taps of every run and
// GLOBBOLINO_MONKEY_SEED shifts the seeds, for long runs (tools/monkey.sh).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <set>
#include <sstream>

#include "persistence/state_file.h"
#include "tests/game/game_fixture.h"
#include "tests/game/monkey_checks.h"
#include "tests/game/monkey_taps.h"

namespace monkey {

void PrintTo(const MonkeyRun& run, std::ostream* out) { *out << run.name; }

namespace {

const MonkeyRun kRuns[] = {
    {"Standard", 240, 320, Standard, 0, 1, 11, 12, 11},
    {"ContinuousGuest", 240, 320, Continuous, 1, 2, 11, 12, 11},
    {"Shift", 240, 320, Shift, 0, 3, 11, 12, 11},
    {"BigShiftGuest", 240, 320, BigShift, 1, 4, 11, 12, 11},
    {"LargeScreenStandard", 480, 640, Standard, 0, 5, 22, 22, 22},
    {"LargeScreenBigShift", 480, 640, BigShift, 0, 6, 22, 22, 22},
};

uint64_t EnvironmentNumber(const char* name, uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : otherwise;
}

class Monkey : public DeviceTest, public testing::WithParamInterface<MonkeyRun> {
protected:
    void SetUp() override {
        const MonkeyRun& run = GetParam();
        const std::string screen = std::to_string(run.screenWidth) + "x" + std::to_string(run.screenHeight);
        setenv("GLOBBOLINO_SCREEN", screen.c_str(), 1);
        DeviceTest::SetUp();
        ClearAllRecords();
        seed = run.seed + EnvironmentNumber("GLOBBOLINO_MONKEY_SEED", 0);
        taps = EnvironmentNumber("GLOBBOLINO_MONKEY_TAPS", 2000);
        maker.emplace(run, seed, coverage);
        checker.emplace(run, root / "Windows" / "Globbolino.dat", coverage);
        headless::SeedRandom(seed);

        // The first game's style and kind come from the saved options.
        LoadState();
        options.gameStyle = run.firstStyle;
        options.guestMode = run.guest;
        SaveState();
        ClearAllRecords();
    }

    void TearDown() override {
        unsetenv("GLOBBOLINO_SCREEN");
        DeviceTest::TearDown();
    }

    // ----- the idle action: check the last tap, make the next -----

    void Step() {
        const Records now = Records::Now();
        const std::string problems = made > 0 ? checker->After(before, tap, now) : checker->First(now);
        if (!problems.empty()) Fail(problems);
        if (stopped || made == taps) return;  // nothing more queued: the device closes the desktop
        headless::WhenIdle([this] { Step(); });
        // Virtual time passes now and then: a selection shows its score bubble.
        if (selectionActive ? maker->Chance(25) : maker->Chance(2)) {
            headless::AdvanceClock(100);
            ++coverage.scoreBubbles;
        }
        before = Records::Now();
        tap = maker->Next();
        headless::Tap(tap.x, tap.y);
        recent.push_back(tap.Describe());
        if (recent.size() > 12) recent.pop_front();
        ++made;
    }

    // Each kind of problem is reported once, at the first tap that shows it, and play goes on
    // from the records as they are, so that one fault does not hide the next.
    void Fail(const std::string& problems) {
        ++failures;
        const Records now = Records::Now();
        checker->TakeStatistics(now);
        bool unseen = false;
        std::istringstream lines(problems);
        for (std::string line; std::getline(lines, line);) {
            std::string kind;
            for (char ch : line)
                if (ch < '0' || ch > '9') kind += ch;
            unseen = reported.insert(kind).second || unseen;
        }
        if (!unseen) return;
        std::ostringstream report;
        report << "monkey seed " << seed << ", "
               << (made ? "tap " + std::to_string(made) + " (" + tap.Describe() + ")" : std::string("at the start"))
               << ":\n"
               << problems << "board before the tap (lower case: selected):\n"
               << before.Rows() << "board now:\n"
               << now.Rows() << "the last taps:\n";
        for (const std::string& line : recent) report << "    " << line << '\n';
        ADD_FAILURE() << report.str();
        if (reported.size() >= 10) stopped = true;
    }

    uint64_t seed = 0, taps = 0, made = 0;
    Coverage coverage;
    std::optional<TapMaker> maker;
    std::optional<Checker> checker;
    Records before{};
    Tap tap;
    std::deque<std::string> recent;
    bool stopped = false;
    int failures = 0;
    std::set<std::string> reported;
};

TEST_P(Monkey, RandomTapsKeepTheGameConsistent) {
    headless::WhenIdle([this] { Step(); });
    EXPECT_EQ(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(failures, 0) << "taps that showed a problem";
    if (!stopped) {
        EXPECT_EQ(made, taps);
    }
    // Closing the program on any screen leaves the file as the records.
    std::ostringstream problems;
    checker->CheckFile(Records::Now(), problems);
    EXPECT_EQ(problems.str(), "");

    const Coverage& c = coverage;
    std::printf("monkey %s seed %llu: %llu taps; pops %d/%d/%d/%d, counted ends %d/%d/%d/%d, guest ends "
                "%d/%d/%d/%d, new games %d/%d/%d/%d, undos %d, bonus ends %d, high scores %d, resets %d, score bubbles %d, taps with problems %d; "
                "taps on main %d, box %d, reset box %d, options %d, statistics %d, result %d, other %d\n",
                GetParam().name, static_cast<unsigned long long>(seed), static_cast<unsigned long long>(made),
                c.pops[0], c.pops[1], c.pops[2], c.pops[3], c.countedEnds[0], c.countedEnds[1], c.countedEnds[2],
                c.countedEnds[3], c.guestEnds[0], c.guestEnds[1], c.guestEnds[2], c.guestEnds[3], c.newGames[0],
                c.newGames[1], c.newGames[2], c.newGames[3], c.undos, c.bonusEnds, c.highScores, c.resets,
                c.scoreBubbles, failures, c.shown[0], c.shown[1], c.shown[2], c.shown[3], c.shown[4], c.shown[5], c.shown[6]);
    // The run reached what it is there for.
    EXPECT_GT(c.pops[GetParam().firstStyle], 0);
    EXPECT_GT(c.undos, 0);
    EXPECT_GT(c.countedEnds[0] + c.countedEnds[1] + c.countedEnds[2] + c.countedEnds[3] + c.guestEnds[0] +
                  c.guestEnds[1] + c.guestEnds[2] + c.guestEnds[3],
              0);
}

INSTANTIATE_TEST_SUITE_P(Runs, Monkey, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<MonkeyRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace monkey
