// A game controller's buttons and stick as the device's keys, on a clock of the test's own.
#include "device/src/pad_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using device::PadButton;
using device::PadKey;
using device::PadKeys;

// The fields are the key code, down and repeat, in that order: a repeat is a key down with the
// last flag set, and a key up has both flags false.
const PadKey kLeft{VK_LEFT, true, false}, kLeftUp{VK_LEFT, false, false}, kLeftAgain{VK_LEFT, true, true};
const PadKey kRight{VK_RIGHT, true, false}, kRightUp{VK_RIGHT, false, false};
const PadKey kUp{VK_UP, true, false}, kUpUp{VK_UP, false, false}, kUpAgain{VK_UP, true, true};
const PadKey kDown{VK_DOWN, true, false}, kDownUp{VK_DOWN, false, false};
const PadKey kAction{VK_RETURN, true, false}, kActionUp{VK_RETURN, false, false};

// Text for the failure messages. {kLeftUp, kUp} reads "37 up 38 down ", and an empty list reads
// "nothing" so that the message doesn't simply stop.
std::string Describe(const std::vector<PadKey>& keys) {
    std::string text;
    for (const PadKey& k : keys)
        text += std::to_string(k.vk) + (k.down ? (k.repeat ? " again " : " down ") : " up ");
    return text.empty() ? "nothing" : text;
}

TEST(PadKeys, ButtonsGiveTheKeysOfTheKeyboard) {
    const struct {
        PadButton button;
        UINT vk;
    } cases[] = {
        {PadButton::Up, VK_UP},         {PadButton::Down, VK_DOWN}, {PadButton::Left, VK_LEFT},
        {PadButton::Right, VK_RIGHT},   {PadButton::A, VK_RETURN},  {PadButton::B, VK_ESCAPE},  {PadButton::X, VK_SPACE},
        {PadButton::Start, VK_F10},
    };
    for (const auto& c : cases) {
        // A fresh PadKeys for each button: nothing held by an earlier case can swallow a press or
        // a release here.
        PadKeys pad;
        EXPECT_EQ(pad.Button(0, c.button, true, 0), (std::vector<PadKey>{{c.vk, true, false}})) << c.vk;
        EXPECT_EQ(pad.Button(0, c.button, true, 5), std::vector<PadKey>{}) << "a second press without a release";
        EXPECT_EQ(pad.Button(0, c.button, false, 10), (std::vector<PadKey>{{c.vk, false, false}})) << c.vk;
        EXPECT_EQ(pad.Button(0, c.button, false, 15), std::vector<PadKey>{}) << "a release of nothing held";
    }
}

// The stick moved through positions, with the keys each one gives.
TEST(PadKeys, TheStickGivesOnePressPerPushAndOneDirectionAtATime) {
    struct Move {
        int x, y;
        std::vector<PadKey> keys;
    };
    // The moves bracket two thresholds. A push starts somewhere above 15000 and by 17000, but ends
    // only somewhere below 10000 and by 9000, so wobbling in between changes nothing. Negative y
    // is up. A change of direction lets the old key go before the new one goes down. To take over
    // from a held direction the other axis must lead clearly: 26000 against 20000 keeps Left,
    // while 24000 against 15000 turns to Up.
    const struct {
        const char* what;
        std::vector<Move> moves;
    } cases[] = {
        {"wobbling inside the dead zone", {{6000, 0, {}}, {-9000, 4000, {}}, {0, -15000, {}}, {0, 0, {}}}},
        {"pushed, wobbling at the edge, let go",
         {{-17000, 0, {kLeft}}, {-15000, 0, {}}, {-17500, 0, {}}, {-10000, 0, {}}, {-9000, 0, {kLeftUp}}, {0, 0, {}}}},
        {"pushed all the way", {{0, -32768, {kUp}}, {0, 32767, {kUpUp, kDown}}, {0, 0, {kDownUp}}}},
        {"flicked across", {{20000, 0, {kRight}}, {-20000, 0, {kRightUp, kLeft}}, {0, 0, {kLeftUp}}}},
        {"on the diagonal it keeps its direction",
         {{-20000, -20000, {kLeft}}, {-20000, -26000, {}}, {-24000, -20000, {}}, {-15000, -24000, {kLeftUp, kUp}}}},
        {"turned round the edge",
         {{0, 20000, {kDown}}, {14000, 14000, {}}, {20000, 5000, {kDownUp, kRight}}, {5000, 0, {kRightUp}}}},
        {"let go between two pushes", {{0, 20000, {kDown}}, {0, 0, {kDownUp}}, {0, 20000, {kDown}}}},
    };
    for (const auto& c : cases) {
        PadKeys pad;
        // Moves are 10 apart, so even the longest case ends at 60, long before a held direction
        // would be due to repeat.
        uint64_t now = 0;
        for (const Move& m : c.moves) {
            const std::vector<PadKey> keys = pad.Stick(0, m.x, m.y, now += 10);
            EXPECT_EQ(keys, m.keys) << c.what << ", at " << m.x << "," << m.y << ": " << Describe(keys);
        }
    }
}

// Works out the repeat times from a press at 1000: the first repeat is due 400 later, at 1400, and
// the following ones 33 after the tick that gave the last. NextRepeat tells when Tick has to be
// called next, or nullopt when no repeat is pending.
TEST(PadKeys, AHeldDirectionRepeatsAfterADelayThenAtTheRate) {
    PadKeys pad;
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    pad.Button(0, PadButton::Left, true, 1000);
    EXPECT_EQ(pad.NextRepeat(), 1400u);
    const struct {
        // A tick exactly at the due time repeats; one earlier by 1 gives nothing and leaves the
        // due time alone. The tick at 2000 comes long after 1466, yet gives a single repeat, and
        // the next is counted from 2000 rather than from the missed time, so no burst follows.
        uint64_t at;
        std::vector<PadKey> keys;
        uint64_t next;
    } ticks[] = {
        {1399, {}, 1400},           {1400, {kLeftAgain}, 1433}, {1432, {}, 1433},
        {1433, {kLeftAgain}, 1466}, {2000, {kLeftAgain}, 2033},  // a late tick gives one repeat
    };
    for (const auto& t : ticks) {
        EXPECT_EQ(pad.Tick(t.at), t.keys) << "at " << t.at;
        EXPECT_EQ(pad.NextRepeat(), t.next) << "at " << t.at;
    }
    // Let go at 2010, before the repeat due at 2033, which is thereby cancelled.
    EXPECT_EQ(pad.Button(0, PadButton::Left, false, 2010), std::vector<PadKey>{kLeftUp});
    EXPECT_EQ(pad.NextRepeat(), std::nullopt) << "nothing is held: no wake is needed";
    EXPECT_EQ(pad.Tick(5000), std::vector<PadKey>{});

    // The stick repeats the same way; the other buttons never do.
    pad.Stick(0, 0, -30000, 6000);
    EXPECT_EQ(pad.Tick(6400), std::vector<PadKey>{kUpAgain});
    // Back at rest first, so that the nullopt below speaks for A and Start alone.
    pad.Stick(0, 0, 0, 6410);
    pad.Button(0, PadButton::A, true, 7000);
    pad.Button(0, PadButton::Start, true, 7000);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
}

// Up, pressed at 100, takes the repeating over from Left. Left's own time, 400, passes with
// nothing, and Up repeats at 100 + 400 = 500.
TEST(PadKeys, OnlyTheDirectionPressedLastRepeats) {
    PadKeys pad;
    pad.Button(0, PadButton::Left, true, 0);
    EXPECT_EQ(pad.Button(0, PadButton::Up, true, 100), std::vector<PadKey>{kUp});
    EXPECT_EQ(pad.Tick(400), std::vector<PadKey>{});
    EXPECT_EQ(pad.Tick(500), std::vector<PadKey>{kUpAgain});
    pad.Button(0, PadButton::Up, false, 600);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt) << "as on a keyboard, Left held does not take up repeating";
    EXPECT_EQ(pad.Button(0, PadButton::Left, false, 700), std::vector<PadKey>{kLeftUp});
}

// Left has three holders here: the button and the stick of controller 0, and the button of
// controller 1. The first one gives the key down, the next two give nothing, and the key up waits
// for the last of them to let go.
TEST(PadKeys, AKeyHeldByTwoControlsIsUpOnlyWhenBothLetGo) {
    PadKeys pad;
    EXPECT_EQ(pad.Button(0, PadButton::Left, true, 0), std::vector<PadKey>{kLeft});
    EXPECT_EQ(pad.Stick(0, -30000, 0, 10), std::vector<PadKey>{}) << "the stick on the same controller";
    EXPECT_EQ(pad.Button(1, PadButton::Left, true, 20), std::vector<PadKey>{}) << "a second controller";
    EXPECT_EQ(pad.Button(0, PadButton::Left, false, 30), std::vector<PadKey>{});
    EXPECT_EQ(pad.Stick(0, 0, 0, 40), std::vector<PadKey>{});
    EXPECT_EQ(pad.Button(1, PadButton::Left, false, 50), std::vector<PadKey>{kLeftUp});
}

// Controller 3 holds Return, Right and, by its stick, Down; controller 4 holds Left and Right.
// Removing 3 gives up only the keys that no other controller holds, so Right is not among them.
TEST(PadKeys, AControllerRemovedLetsGoOfWhatItHeld) {
    PadKeys pad;
    pad.Button(3, PadButton::A, true, 0);
    pad.Button(3, PadButton::Right, true, 0);
    pad.Stick(3, 0, 25000, 10);
    pad.Button(4, PadButton::Left, true, 20);
    pad.Button(4, PadButton::Right, true, 30);  // the other controller's Right keeps the key down
    std::vector<PadKey> keys = pad.Removed(3);
    // Sorted by key code, so the test doesn't depend on the order in which the keys are let go:
    // Return is 13, Down is 40.
    std::sort(keys.begin(), keys.end(), [](const PadKey& a, const PadKey& b) { return a.vk < b.vk; });
    EXPECT_EQ(keys, (std::vector<PadKey>{kActionUp, kDownUp})) << Describe(keys);
    // Right was already down through controller 3, but the press on controller 4 at 30 still sets
    // the repeat time: 30 + 400 = 430.
    EXPECT_EQ(pad.NextRepeat(), 430u) << "the other controller's Right, pressed last, still repeats";
    EXPECT_EQ(pad.Removed(3), std::vector<PadKey>{}) << "removed twice";
    EXPECT_EQ(pad.StickOf(3), (std::pair{0, 0})) << "a controller attached again starts at rest";
    keys = pad.Removed(4);
    EXPECT_EQ(keys.size(), 2u) << Describe(keys);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
}

// The last argument, true, marks the program as busy. A release for a key already given still goes
// out, or the key would stay down for the program; a press is dropped, and its later release with
// it.
TEST(PadKeys, WhileTheProgramIsBusyPressesAreDroppedButReleasesKept) {
    PadKeys pad;
    EXPECT_EQ(pad.Button(0, PadButton::A, true, 0), std::vector<PadKey>{kAction});
    EXPECT_EQ(pad.Button(0, PadButton::A, false, 10, true), std::vector<PadKey>{kActionUp});
    EXPECT_EQ(pad.Button(0, PadButton::B, true, 20, true), std::vector<PadKey>{});
    EXPECT_EQ(pad.Button(0, PadButton::B, false, 30), std::vector<PadKey>{}) << "its press was never given";
    EXPECT_EQ(pad.Stick(0, -30000, 0, 40, true), std::vector<PadKey>{});
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    // Only Up goes down, with no key up for Left before it, because the push to the left was
    // dropped while busy.
    EXPECT_EQ(pad.Stick(0, 0, -30000, 50), std::vector<PadKey>{kUp}) << "turned once the program listens";
    EXPECT_EQ(pad.Stick(0, 0, 0, 60), std::vector<PadKey>{kUpUp});
}

// LetGoOfAll gives the key ups but doesn't forget where the stick is. The move to -25000 therefore
// continues the old push and gives nothing; the stick must come back to rest before Left can go
// down again.
TEST(PadKeys, LosingTheFocusLetsGoOfEverythingUntilPressedAgain) {
    PadKeys pad;
    pad.Button(0, PadButton::A, true, 0);
    pad.Stick(0, -30000, 0, 0);
    std::vector<PadKey> keys = pad.LetGoOfAll();
    std::sort(keys.begin(), keys.end(), [](const PadKey& a, const PadKey& b) { return a.vk < b.vk; });
    EXPECT_EQ(keys, (std::vector<PadKey>{kActionUp, kLeftUp})) << Describe(keys);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Stick(0, -25000, 0, 10), std::vector<PadKey>{}) << "still the same push";
    EXPECT_EQ(pad.Button(0, PadButton::A, false, 20), std::vector<PadKey>{});
    EXPECT_EQ(pad.Stick(0, 0, 0, 30), std::vector<PadKey>{});
    EXPECT_EQ(pad.Stick(0, -25000, 0, 40), std::vector<PadKey>{kLeft}) << "a new push";
}

}  // namespace
