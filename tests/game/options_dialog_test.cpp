// The options dialog: what OK stores, what cancel keeps, and the player's own bubble sets.
#include <cstddef>

#include "dialogs/statistics_dialog.h"
#include "tests/game/options_fixture.h"
#include "tests/game/player_taps.h"

// Runs the options dialog on the headless device and checks what closing it leaves in the options,
// the running game and the saved file. Many tests hand InOptions a step that works on the open
// dialog, which then closes by OK, or by cancel where IDCANCEL is passed. Others queue taps and
// keys with WhenIdle before they call ShowOptionsDialog, so that the input is played while the
// dialog is up. The later tests fill the player's folder with bitmaps and read back the list made
// from it, and SplitPath is tested without a dialog.
TEST_F(OptionsDialog, OkWithoutChangesStillStoresAndSaves) {
    options.deferNewGame = 1;
    StringCchCopyW(options.customSetPath, MAX_PATH, u"\\My Documents\\old.bmp");
    // With the old file gone, the bytes read below can only come from the save that OK makes.
    std::filesystem::remove(root / "Windows" / "Globbolino.dat");
    InOptions([](HWND) {});
    EXPECT_EQ(options.deferNewGame, 0);
    EXPECT_EQ(std::u16string(options.customSetPath), u"\\My Documents\\彩色.bmp") << "the entry shown is stored";
    EXPECT_EQ(FileBytes().size(), 13312u) << "saved";
    EXPECT_EQ(options.soundOn, 1);
    EXPECT_EQ(options.showExplosion, 1);
}

// Taps one box in each round and compares the whole row of option words before and after, so a box
// tied to the wrong option, or to two, is reported by name.
TEST_F(OptionsDialog, EachTickShowsAndChangesItsOwnOptionAndTheFileKeepsIt) {
    struct Case {
        int box;
        size_t word;  // the option's place in the record
        std::string name;
    } cases[] = {
        {IDC_SOUND, offsetof(Options, soundOn), "soundOn"},
        {IDC_CONFIRM_END, offsetof(Options, confirmNewGame), "confirmNewGame"},
        {IDC_DECIMALS, offsetof(Options, decimalAverage), "decimalAverage"},
        {IDC_EXPLOSIONS, offsetof(Options, showExplosion), "showExplosion"},
        {IDC_GUEST_MODE, offsetof(Options, guestMode), "guestMode"},
    };
    auto nameOf = [&cases](size_t at) {
        for (const Case& c : cases)
            if (c.word == at) return c.name;
        // An option without a box is named by its position: byte offset 8 becomes "word 2".
        return "word " + std::to_string(at / sizeof(int32_t));
    };
    auto word = [](const Options& record, size_t at) {
        int32_t value = 0;
        std::memcpy(&value, reinterpret_cast<const char*>(&record) + at, sizeof value);
        return value;
    };
    InOptions([](HWND) {});  // what any OK stores besides the ticks
    for (const Case& c : cases) {
        // The options are not put back between rounds, so each opening must also show the ticks
        // that earlier rounds changed.
        const Options before = options;
        std::string shown, expected;
        // Both actions are queued first because ShowOptionsDialog returns only when the dialog is
        // closed. The locals they capture by reference are therefore still alive when they run.
        headless::WhenIdle([&] {
            for (const Case& box : cases) {
                shown += SendDlgItemMessageW(GetActiveWindow(), box.box, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
                expected += word(before, box.word) ? '1' : '0';
            }
            player::TapControl(GetActiveWindow(), c.box);
        });
        headless::WhenIdle([] { player::TapOk(); });
        ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
        EXPECT_EQ(shown, expected) << "the ticks on opening before tapping " << c.name << "'s box";
        std::vector<std::string> changed;
        // The words end where the path begins; the path is covered by the comparison with the
        // file, which takes in the whole record.
        for (size_t at = 0; at < offsetof(Options, customSetPath); at += sizeof(int32_t))
            if (word(options, at) != word(before, at)) changed.push_back(nameOf(at));
        EXPECT_EQ(changed, std::vector<std::string>{c.name}) << "the options " << c.name << "'s box changed";
        const std::vector<uint8_t> file = FileBytes();
        ASSERT_EQ(file.size(), kStateFileSize);
        EXPECT_EQ(std::memcmp(file.data() + kOptionsInFile, &options, sizeof options), 0) << c.name << ": saved";
    }
}

TEST_F(OptionsDialog, EachEntryOfTheStyleListIsTheStyleOfTheNextGame) {
    // Starting from the last style makes the first round a real change; after that each style
    // differs from the one before it.
    options.gameStyle = BigShift;
    for (int32_t style : {Standard, Continuous, Shift, BigShift}) {
        headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_STYLE); });
        // The style's value is also its place in the list.
        headless::WhenIdle([style] { player::TapListEntry(GetActiveWindow(), IDC_STYLE, style); });
        headless::WhenIdle([] { player::TapOk(); });
        ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
        EXPECT_EQ(options.gameStyle, style);
        SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
        EXPECT_EQ(gameState.style, style) << "the next game";
        const std::vector<uint8_t> file = FileBytes();
        // The size is asserted before the copy, so that reading at the offset stays inside the
        // bytes.
        ASSERT_EQ(file.size(), kStateFileSize);
        int32_t saved = -1;
        std::memcpy(&saved, file.data() + kOptionsInFile + offsetof(Options, gameStyle), sizeof saved);
        EXPECT_EQ(saved, style) << "saved";
    }
}

TEST_F(OptionsDialog, TheDialogShowsTheSettings) {
    options.soundOn = 0;
    options.confirmNewGame = 1;
    options.decimalAverage = 1;
    options.gameStyle = Shift;
    std::vector<LRESULT> shown;
    InOptions([&](HWND dialog) {
        for (int id : {IDC_SOUND, IDC_CONFIRM_END, IDC_DECIMALS, IDC_EXPLOSIONS, IDC_GUEST_MODE})
            shown.push_back(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
        // The selected position can be compared with Shift itself, as the entries stand in the
        // order of the style values.
        shown.push_back(SendDlgItemMessageW(dialog, IDC_STYLE, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(Entries(dialog, IDC_STYLE), (std::vector<std::u16string>{u"标准", u"连续", u"移位", u"大挪移"}));
    }, IDCANCEL);
    EXPECT_EQ(shown, (std::vector<LRESULT>{BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED, Shift}));
}

TEST_F(OptionsDialog, CancelKeepsEverything) {
    Deal({"AAB", "CDB"});
    const Options before = options;
    InOptions([](HWND dialog) {
        Tick(dialog, IDC_SOUND, false);
        Tick(dialog, IDC_GUEST_MODE, true);
        Choose(dialog, IDC_STYLE, BigShift);
        Choose(dialog, IDC_BUBBLE_SET, 1);
    }, IDCANCEL);
    EXPECT_EQ(std::memcmp(&options, &before, sizeof before), 0);
    // With OK, ticking guest mode would have cleared this as well as changing the option.
    EXPECT_EQ(gameState.countsForStats, 1);
}

TEST_F(OptionsDialog, GuestModeStopsTheGameInProgressCountingForGood) {
    Deal({"AAB", "CDB"});
    InOptions([](HWND dialog) { Tick(dialog, IDC_GUEST_MODE, true); });
    EXPECT_EQ(options.guestMode, 1);
    EXPECT_EQ(gameStatus.guestGame, 1);
    EXPECT_EQ(gameState.countsForStats, 0);
    // Clearing the tick brings back the option but not the running game's place in the statistics;
    // that takes a new game.
    InOptions([](HWND dialog) { Tick(dialog, IDC_GUEST_MODE, false); });
    EXPECT_EQ(options.guestMode, 0);
    EXPECT_EQ(gameState.countsForStats, 0) << "a game that stopped counting does not count again";
    SendMessageW(window, WM_COMMAND, IDM_NEW_GAME, 0);
    EXPECT_EQ(gameState.countsForStats, 1) << "the next game follows the box";
}

TEST_F(OptionsDialog, ANewStyleWaitsForTheNextGame) {
    Deal({"AAB", "CDB"});
    InOptions([](HWND dialog) { Choose(dialog, IDC_STYLE, BigShift); });
    EXPECT_EQ(options.gameStyle, BigShift);
    EXPECT_EQ(gameState.style, Standard) << "the game keeps its style";
    // From here the dialog finds no game in progress, so there is no running style to keep on
    // show.
    gameStatus.gameInProgress = 0;
    InOptions([](HWND dialog) { Choose(dialog, IDC_STYLE, Continuous); });
    // Without a game the header shows the new style at once: its box holds ink.
    bool ink = false;
    // Looks for one pixel that is not white. Testing the flag in both conditions leaves both loops
    // at the first hit; which style is written there is not checked.
    for (int x = 112; x < 240 && !ink; ++x)
        for (int y = 3; y < 18 && !ink; ++y) ink = Pixel(x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(ink);
}

TEST_F(OptionsDialog, ANewBubbleSetDropsTheSelection) {
    Deal({"AAB", "CDB"});
    TapCellAt(0, 0);
    // Gives the score bubble time to appear, so that the dialog has both a selection and a bubble
    // to remove.
    headless::AdvanceClock(100);
    ASSERT_EQ(selectionActive, 1);
    InOptions([](HWND dialog) { Choose(dialog, IDC_BUBBLE_SET, 1); });
    EXPECT_EQ(options.bubbleSetIndex, 1);
    EXPECT_EQ(selectionActive, 0);
    EXPECT_EQ(scoreBubbleShown, 0);
    // The repaint waits in the queue until the messages have run; the pixels are read only after
    // that.
    headless::RunUntilIdle();
    EXPECT_TRUE(ShowsSetArea(CellAt(0, 0).x, CellAt(0, 0).y, 0, 0, 20, 20)) << "repainted in the grey set";
    BITMAP info{};
    GetObjectW(bubbleBitmap, sizeof info, &info);
    // The colour depth shows that the bitmap itself was exchanged, not just the index.
    EXPECT_EQ(info.bmBitsPixel, 8);
}

TEST_F(OptionsDialog, TheFolderIsListedWithItsBubbleSetsOnly) {
    PutBitmap("tiles.bmp", 100, 74);
    // One pixel row too many: a set must measure 100 x 74.
    PutBitmap("wide.bmp", 100, 75);
    // Has the name of a built-in set and must not appear a second time.
    PutBitmap("彩色.bmp", 100, 74);
    PutBitmap("a.b.bmp", 100, 74);
    PutBitmap(".bmp", 100, 74);
    std::ofstream(root / "My Documents" / "fake.bmp") << "not a bitmap";
    std::ofstream(root / "My Documents" / "notes.txt") << "not a bitmap either";
    StringCchCopyW(options.customSetPath, MAX_PATH, u"\\My Documents\\tiles.bmp");
    // Index 3 is "a.b", while the path above names "tiles" at index 4, so the two disagree on
    // purpose.
    options.bubbleSetIndex = 3;
    std::vector<std::u16string> entries;
    LRESULT shown = 0;
    InOptions([&](HWND dialog) {
        entries = Entries(dialog, IDC_BUBBLE_SET);
        shown = SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0);
    }, IDCANCEL);
    // Only the last extension is cut, so "a.b.bmp" shows as "a.b", while ".bmp", with nothing
    // before its dot, stays whole. The folder's names come sorted, not in the order they were
    // written.
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"彩色", u"灰度", u".bmp", u"a.b", u"tiles"}));
    EXPECT_EQ(shown, 3) << "the stored index decides, not the path";
}

TEST_F(OptionsDialog, AStoredIndexBeyondTheListSelectsNothingAndOkStoresMinusOne) {
    options.bubbleSetIndex = 7;
    LRESULT shown = 0;
    InOptions([&](HWND dialog) { shown = SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0); });
    EXPECT_EQ(shown, CB_ERR);
    EXPECT_EQ(options.bubbleSetIndex, -1);
    // The path is put together from the entry's text; with no entry only the folder and the
    // extension are left.
    EXPECT_EQ(std::u16string(options.customSetPath), u"\\My Documents\\.bmp");
}

TEST_F(OptionsDialog, AFileWhosePathWouldNotFitIsNotListed) {
    // That makes 268 units, while MAX_PATH leaves room for 259 and the closing zero.
    const std::string longName = std::string(250, 'x') + ".bmp";  // 14 + 254 units > 259
    PutBitmap(longName, 100, 74);
    PutBitmap("short.bmp", 100, 74);
    std::vector<std::u16string> entries;
    InOptions([&](HWND dialog) { entries = Entries(dialog, IDC_BUBBLE_SET); }, IDCANCEL);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"彩色", u"灰度", u"short"}));
}

TEST(SplitPaths, GiveFolderNameAndShortExtension) {
    struct Case {
        const WCHAR* path;
        int result;
        std::u16string directory, name, extension;
    } cases[] = {
        {u"\\My Documents\\tiles.bmp", 1, u"\\My Documents", u"tiles.bmp", u"bmp"},
        {u"\\tiles.bmp", 1, u"\\", u"tiles.bmp", u"bmp"},
        {u"tiles", 1, u"", u"tiles", u""},
        {u"a.b.bmp", 1, u"", u"a.b.bmp", u"bmp"},
        {u"photo.jpeg", 1, u"", u"photo.jpeg", u""},
        {u".bmp", 1, u"", u".bmp", u"bmp"},
        {u"", 0, u"", u"", u""},
        {nullptr, 0, u"", u"", u""},
    };
    // The name keeps its extension, and an extension longer than three letters comes back empty,
    // as for "photo.jpeg". A folder loses its closing backslash unless it is the root.
    for (const Case& c : cases) {
        PathParts parts{};
        EXPECT_EQ(SplitPath(c.path, &parts), c.result);
        // For an empty or null path only the result counts; the parts are not looked at.
        if (!c.result) continue;
        EXPECT_EQ(std::u16string(parts.directory), c.directory);
        EXPECT_EQ(std::u16string(parts.name), c.name);
        EXPECT_EQ(std::u16string(parts.extension), c.extension);
    }
}

TEST_F(OptionsDialog, EachOfSixtySetsInTheFolderCanBeChosenAndIsStored) {
    // Numbers from 100 to 159 have the same length, so sorting by name keeps them in numeric
    // order.
    for (int i = 0; i < 60; ++i) PutBitmap("set" + std::to_string(100 + i) + ".bmp", 100, 74);
    // The list opens on the built-in colour set; the folder's sets follow the two built-in ones.
    for (int steps : {2 + 29, 2 + 59}) {
        headless::WhenIdle([] { player::TapControl(GetActiveWindow(), IDC_BUBBLE_SET); });
        headless::WhenIdle([steps] {
            // Each press moves one entry down from index 0: 31 presses end on set129 and 61 on
            // set159, the last one.
            for (int i = 0; i < steps; ++i) headless::Key(VK_DOWN);
            headless::Key(VK_RETURN);
        });
        headless::WhenIdle([] { player::TapOk(); });
        // The first round leaves index 31 behind, and the count of key presses holds only from
        // index 0.
        options.bubbleSetIndex = 0;
        ShowOptionsDialog(window, IDM_OPTIONS, nullptr, 0);
        EXPECT_EQ(options.bubbleSetIndex, steps);
        const std::string name = "\\My Documents\\set" + std::to_string(100 + steps - 2) + ".bmp";
        EXPECT_EQ(std::u16string(options.customSetPath), std::u16string(name.begin(), name.end()));
    }
}

namespace {

// The bytes of a BMP file: a file header, an info header of `infoSize` bytes (12 or 40), a
// palette of `colors` entries and the pixels; the file header's pixel offset follows them.
std::string BmpBytes(int infoSize, int width, int height, int bpp, int compression, int colors, const std::string& pixels) {
    std::string bytes;
    auto put = [&bytes](uint32_t value, int count) {
        // Lowest byte first, as BMP files store numbers: 58 in four bytes is 3A 00 00 00.
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    // Palette entries take three bytes after the 12-byte header and four after the 40-byte one.
    const int entry = infoSize == 12 ? 3 : 4;
    // With a 40-byte header and one colour the pixels start at 14 + 40 + 4 = 58.
    const uint32_t offset = 14 + infoSize + colors * entry;
    bytes += "BM";
    put(offset + static_cast<uint32_t>(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(infoSize, 4);
    if (infoSize == 12) {
        // The short header keeps width and height in 16 bits and has no field for compression or
        // palette size.
        put(width, 2), put(height, 2), put(1, 2), put(bpp, 2);
    } else {
        // A negative height, which means rows stored from the top, goes out in two's complement:
        // -74 becomes FFFFFFB6.
        put(width, 4), put(static_cast<uint32_t>(height), 4), put(1, 2), put(bpp, 2), put(compression, 4);
        put(static_cast<uint32_t>(pixels.size()), 4), put(2835, 4), put(2835, 4), put(colors, 4), put(0, 4);
    }
    bytes.append(static_cast<size_t>(colors * entry), '\x40');
    return bytes + pixels;
}

// 24-bit rows of grey for a picture of that size.
std::string GreyRows(int width, int height) {
    // BMP rows are filled up to a multiple of four bytes: 10 pixels take 30 bytes and are stored
    // as 32. The height may be negative, hence the absolute value.
    return std::string(static_cast<size_t>((width * 3 + 3) & ~3) * static_cast<size_t>(std::abs(height)), '\x80');
}

}  // namespace

// A folder of the player's photographs holds 2,000 pictures, a few of them claiming to be huge
// (a run-length picture of 16384 x 4096 whose few bytes end at once). Only the files whose
// headers say 100 x 74 are read whole; the list is what it always was.
TEST_F(OptionsDialog, AFolderOfManyPicturesIsListedByTheirHeaders) {
    const std::filesystem::path folder = root / "My Documents";
    auto put = [&folder](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    for (int i = 0; i < 1990; ++i) put("photo" + std::to_string(10000 + i) + ".bmp", BmpBytes(40, 16, 12, 24, 0, 0, GreyRows(16, 12)));
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once. In run-length data this pair marks the end of the picture.
    const std::string endOfPicture("\0\1", 2);
    for (int i = 0; i < 4; ++i) put("huge" + std::to_string(i) + ".bmp", BmpBytes(40, 16384, 4096, 8, 1, 1, endOfPicture));
    put("core.bmp", BmpBytes(12, 100, 74, 24, 0, 0, GreyRows(100, 74)));
    // The sign tells only the order of the rows, so this still counts as 74 high.
    put("fromtop.bmp", BmpBytes(40, 100, -74, 24, 0, 0, GreyRows(100, 74)));
    put("rows.bmp", BmpBytes(40, 100, 74, 24, 0, 0, GreyRows(100, 74)));
    // The header promises 74 rows of 300 bytes, 22200 in all, but 21900 follow. Only reading the
    // whole file shows that, so it is read and then left out of the list.
    put("short.bmp", BmpBytes(40, 100, 74, 24, 0, 0, GreyRows(100, 73)));  // a row missing
    put("tall.bmp", BmpBytes(40, 100, 75, 24, 0, 0, GreyRows(100, 75)));
    // Ends after two bytes, before there is a size to read.
    put("tiny.bmp", "BM");
    std::vector<std::u16string> entries;
    InOptions([&](HWND dialog) { entries = Entries(dialog, IDC_BUBBLE_SET); }, IDCANCEL);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"彩色", u"灰度", u"core", u"fromtop", u"rows"}));
    const std::vector<std::u16string> wholeFiles = {u"\\My Documents\\core.bmp", u"\\My Documents\\fromtop.bmp",
                                                    u"\\My Documents\\rows.bmp", u"\\My Documents\\short.bmp"};
    // The count is asserted first, so a wrong number of files stops the test before the lists are
    // compared path by path.
    ASSERT_EQ(headless::PicturesRead().size(), wholeFiles.size()) << "files read whole";
    EXPECT_EQ(headless::PicturesRead(), wholeFiles);
}
