// The questions the game asks before it throws something away, as the player sees them: the
// whole question in a box of its own with the question icon.
#include <tuple>

#include "dialogs/statistics_dialog.h"
#include "tests/game/play_fixture.h"
#include "tests/game/player_taps.h"

namespace {

// The open box as it looks: where it is, its caption and its own pixels.
struct Box {
    RECT where{};
    std::u16string caption;
    std::vector<COLORREF> pixels;
    bool operator==(const Box& other) const {
        auto fields = [](const Box& box) {
            return std::tie(box.where.left, box.where.top, box.where.right, box.where.bottom, box.caption, box.pixels);
        };
        return fields(*this) == fields(other);
    }
};

class Questions : public PlayTest {
protected:
    // The box that opens next, seen and answered No.
    static void SeeAndDecline(Box* seen) {
        headless::WhenIdle([seen] {
            HWND box = GetActiveWindow();
            GetWindowRect(box, &seen->where);
            seen->caption = ActiveTitle();
            RECT client{};
            GetClientRect(box, &client);
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x) seen->pixels.push_back(headless::WindowPixel(box, x, y));
            player::TapControl(box, IDNO);
        });
    }

    // A box of the whole question, with the question icon, Yes and No.
    Box AskedInFull(UINT question, UINT caption) const {
        WCHAR text[256], title[64];
        LoadStringW(hInstance, question, text, 256);
        LoadStringW(hInstance, caption, title, 64);
        Box seen;
        SeeAndDecline(&seen);
        MessageBoxW(window, text, title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        return seen;
    }
};

}  // namespace

TEST_F(Questions, AreAskedInFullInBothLanguages) {
    struct Case {
        const char* what;
        UINT question, caption;
        std::function<void(HWND, Box*)> ask;  // the player's way to the question
    } cases[] = {
        {"a new game in play", IDS_NEW_GAME_QUESTION, IDS_NEW_GAME_CAPTION,
         [](HWND window, Box* seen) {
             SeeAndDecline(seen);
             SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
         }},
        {"a reset of the statistics", IDS_RESET_QUESTION, IDS_RESET_CAPTION,
         [](HWND window, Box* seen) {
             headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_RESET); });
             SeeAndDecline(seen);
             headless::WhenIdle([] { player::TapOk(); });
             ShowStatisticsDialog(window, IDM_STATISTICS, nullptr, 0);
         }},
    };
    for (LANGID language : {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}) {
        headless::SetLanguage(language);
        for (const Case& c : cases) {
            options.confirmNewGame = 1;
            Deal({"AAB", "CDE"});
            const Box expected = AskedInFull(c.question, c.caption);
            Box seen;
            c.ask(window, &seen);
            ASSERT_EQ(gameStatus.gameInProgress, 1) << c.what << ": declined";
            ASSERT_FALSE(seen.pixels.empty()) << c.what << ": asked";
            EXPECT_TRUE(seen == expected) << c.what << " in language " << language;
        }
    }
}
