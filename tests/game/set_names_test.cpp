// The chosen bubble set when the state file moves between the interface's languages. The
// built-in sets are named in the interface's language; the player's own files may bear any
// name, those of the built-in sets in either language included.
#include "presentation/bubble_set.h"
#include "tests/game/options_fixture.h"

namespace {

constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class SetNames : public OptionsDialog {
protected:
    void SetUp() override {
        OptionsDialog::SetUp();
        // The folder's order: by name, the Chinese names last.
        for (const char* name : {"Colour.bmp", "Grey.bmp", "tiles.bmp", "彩色.bmp", "灰度.bmp"}) PutBitmap(name, 100, 74);
    }

    // The corner of the set the board draws from, loaded afresh: white in the built-in sets,
    // grey in the player's bitmaps.
    static COLORREF DrawnFrom() {
        if (bubbleBitmap) DeleteObject(bubbleBitmap);
        bubbleBitmap = nullptr;
        HGDIOBJ previous = PrepareBubbleSet();
        const COLORREF corner = GetPixel(bubbleSurface, 0, 0);
        SelectObject(bubbleSurface, previous);
        return corner;
    }
    static constexpr COLORREF kPlayersGrey = RGB(128, 128, 128);

    // The list of sets as the options show it, and the entry chosen.
    std::pair<std::vector<std::u16string>, std::u16string> ShownSets() {
        std::vector<std::u16string> entries;
        std::u16string chosen;
        InOptions([&](HWND dialog) {
            entries = Entries(dialog, IDC_BUBBLE_SET);
            const LRESULT at = SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0);
            if (at >= 0 && static_cast<size_t>(at) < entries.size()) chosen = entries[at];
        }, IDCANCEL);
        return {entries, chosen};
    }
};

}  // namespace

TEST_F(SetNames, BothLanguagesListTheSameFilesInTheSamePlaces) {
    headless::SetLanguage(kChinese);
    EXPECT_EQ(ShownSets().first, (std::vector<std::u16string>{u"彩色", u"灰度", u"Colour", u"Grey", u"tiles"}));
    headless::SetLanguage(kEnglish);
    EXPECT_EQ(ShownSets().first, (std::vector<std::u16string>{u"Colour", u"Grey", u"Colour", u"Grey", u"tiles"}))
        << "files named as the sets are in Chinese are left out in English too";
}

TEST_F(SetNames, AStateFileMovedToTheOtherLanguageKeepsTheChosenSet) {
    const struct {
        const char* what;
        LANGID from, to;
        int entry;
        const char16_t* file;   // the player's own set, or null for a built-in one
        const char16_t* shown;  // the entry the options show in the other language
    } cases[] = {
        {"the colour set, chosen in Chinese", kChinese, kEnglish, 0, nullptr, u"Colour"},
        {"the grey set, chosen in English", kEnglish, kChinese, 1, nullptr, u"灰度"},
        {"the player's Colour.bmp, chosen in Chinese", kChinese, kEnglish, 2, u"\\My Documents\\Colour.bmp", u"Colour"},
        {"the player's Grey.bmp, chosen in English", kEnglish, kChinese, 3, u"\\My Documents\\Grey.bmp", u"Grey"},
        {"the player's Grey.bmp, chosen in Chinese", kChinese, kEnglish, 3, u"\\My Documents\\Grey.bmp", u"Grey"},
        {"the player's tiles.bmp, chosen in Chinese", kChinese, kEnglish, 4, u"\\My Documents\\tiles.bmp", u"tiles"},
        {"the player's tiles.bmp, chosen in English", kEnglish, kChinese, 4, u"\\My Documents\\tiles.bmp", u"tiles"},
    };
    for (const auto& c : cases) {
        headless::SetLanguage(c.from);
        InOptions([&](HWND dialog) { Choose(dialog, IDC_BUBBLE_SET, c.entry); });
        ASSERT_EQ(options.bubbleSetIndex, c.entry) << c.what;

        // The other language reads the file, and the player opens the options and leaves them with OK.
        headless::SetLanguage(c.to);
        options = {};
        LoadState();
        EXPECT_EQ(DrawnFrom(), c.file ? kPlayersGrey : RGB(255, 255, 255)) << c.what << ": the board's set";
        EXPECT_EQ(ShownSets().second, c.shown) << c.what;
        InOptions([](HWND) {});
        EXPECT_EQ(options.bubbleSetIndex, c.entry) << c.what;
        if (c.file) {
            EXPECT_EQ(std::u16string(options.customSetPath), c.file) << c.what;
        }
    }
}
