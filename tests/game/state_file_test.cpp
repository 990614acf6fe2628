// The state file: defaults, its exact layout, round trips, upgrades, damaged files and saves
// that cannot be made.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "engine/new_game.h"
#include "persistence/state_file.h"
#include "tests/game/game_fixture.h"

namespace {

class StateFile : public GameTest {
protected:
    std::filesystem::path FilePath() const { return root / "Windows" / "Globbolino.dat"; }

    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void WriteFileBytes(const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(FilePath().parent_path());
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Copies the four bytes, because a cast pointer could be misaligned. The value is in the
    // host's byte order, as the records are, and the caller must keep offset + 4 within the
    // vector.
    static int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
        int32_t value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    // The five records as one image, in file order.
    static std::vector<uint8_t> Records() {
        // This list must follow the file's order: the board fills the first 9680 bytes, gameState
        // comes next, options begin at 12096 and styleStats at 12672. Each record is copied at its
        // full size, unused words included, so comparisons cover every byte.
        std::vector<uint8_t> image;
        for (auto [record, size] : {std::pair<const void*, size_t>{&board, sizeof board}, {&gameState, sizeof gameState},
                                    {&gameStatus, sizeof gameStatus}, {&options, sizeof options},
                                    {&styleStats, sizeof styleStats}}) {
            const auto* bytes = static_cast<const uint8_t*>(record);
            image.insert(image.end(), bytes, bytes + size);
        }
        return image;
    }

    // A saved game of the given style, and the file it left.
    std::vector<uint8_t> SavedGame(int32_t style) {
        // Loading first gives the options usable values: the defaults where no file exists yet,
        // otherwise those of the last save. NewGame has to write the file itself, since no
        // SaveState stands between it and the reading.
        LoadState();
        options.gameStyle = style;
        NewGame(window);
        return FileBytes();
    }
};

// Makes a string of the text up to its terminator, so that EXPECT_EQ compares characters and not
// two addresses.
std::u16string Text(const WCHAR* text) { return text; }

}  // namespace

TEST_F(StateFile, AFirstStartGetsTheDefaults) {
    ASSERT_FALSE(std::filesystem::exists(FilePath()));
    LoadState();
    EXPECT_EQ(options.soundOn, 1);
    EXPECT_EQ(options.deferNewGame, 1);
    EXPECT_EQ(options.confirmNewGame, 1);
    EXPECT_EQ(options.guestMode, 0);
    EXPECT_EQ(options.gameStyle, Standard);
    EXPECT_EQ(options.reserved5, 1);
    EXPECT_EQ(options.decimalAverage, 0);
    EXPECT_EQ(options.bubbleSetIndex, 0);
    EXPECT_EQ(options.reserved9, 1);
    EXPECT_EQ(options.showExplosion, 1);
    EXPECT_EQ(Text(options.customSetPath), u"彩色");
    EXPECT_EQ(gameStatus.reserved0, 1);
    EXPECT_EQ(gameStatus.gameInProgress, 0);
    EXPECT_EQ(gameStatus.reserved24, 1);
    EXPECT_EQ(gameStatus.dataVersion, 120);
    SYSTEMTIME today;
    GetLocalTime(&today);
    EXPECT_EQ(gameStatus.firstRunDay, DayNumber(today.wYear, today.wMonth, today.wDay));
    const StyleStats empty{};
    EXPECT_EQ(std::memcmp(&styleStats, &empty, sizeof empty), 0);
    EXPECT_FALSE(std::filesystem::exists(FilePath())) << "loading writes nothing";
}

TEST_F(StateFile, EveryFieldLiesAtItsOffset) {
    LoadState();
    // Cells are stored column by column, 22 to a column and 20 bytes each, so cell (3, 5) starts
    // at (3 * 22 + 5) * 20 = 1420.
    CellAt(3, 5) = {2, 71, 84, 1, 1};
    gameState.columns = 11;
    gameState.rows = 12;
    gameState.style = Shift;
    gameState.cellSize = 20;
    gameState.colorCount = 5;
    gameState.scores[0] = 310;
    gameState.scores[7] = 77;
    gameState.seed = 0xDEADBEEF;
    // The feed begins 56 bytes into gameState, with 22 entries of 4 bytes to a column: 9680 + 56 +
    // 2 * 88 + 3 * 4 = 9924.
    gameState.feed.columns[2][3] = 4;
    gameState.feedIndex = 24;
    gameState.countsForStats = 1;
    gameState.moveCount = 9;
    gameStatus.scoreSlot = 0;
    gameStatus.gameInProgress = 1;
    gameStatus.guestGame = 1;
    gameStatus.firstRunDay = 45000;
    options.soundOn = 0;
    options.deferNewGame = 0;
    options.guestMode = 1;
    options.gameStyle = BigShift;
    options.decimalAverage = 1;
    options.bubbleSetIndex = 3;
    options.showExplosion = 0;
    StringCchCopyW(options.customSetPath, MAX_PATH, u"\\My Documents\\tiles.bmp");
    styleStats.styles[2] = {5, 900, 2500, 380, 61, {}};
    // Each style takes 40 bytes from 12672 on, so style 15 begins at 12672 + 15 * 40 = 13272.
    styleStats.styles[15].games = 13;
    SaveState();

    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), kStateFileSize);
    // Some expected values are not set above but come from LoadState, such as the version 120 at
    // 12028 and the 1 of confirmNewGame at 12104. The seed has its top bit set, so it is cast to
    // the signed type that WordAt returns.
    struct Field {
        size_t offset;
        int32_t value;
    } fields[] = {
        {1420, 2},       {1424, 71},      {1428, 84},    {1432, 1},     {1436, 1},  // cell (3, 5)
        {9680, 11},      {9684, 12},      {9688, Shift}, {9692, 20},    {9696, 5},
        {9700, 310},     {9728, 77},      {9732, static_cast<int32_t>(0xDEADBEEF)},
        {9924, 4},       {11936, 24},     {11940, 1},    {11948, 9},  // feed column 2 entry 3 .. moveCount
        {11972, 1},      {11976, 0},      {11980, 1},    {11984, 1},    {11996, 1},
        {12024, 45000},  {12028, 120},                                  // firstRunDay, dataVersion
        {12096, 0},      {12100, 0},      {12104, 1},    {12108, 1},    {12112, BigShift},
        {12116, 1},      {12124, 1},      {12128, 3},    {12132, 1},    {12148, 0},
        {12752, 5},      {12756, 900},    {12760, 2500}, {12764, 380},  {12768, 61},  // style 2
        {13272, 13},                                                                   // style 15
    };
    for (const Field& f : fields) EXPECT_EQ(WordAt(bytes, f.offset), f.value) << "offset " << f.offset;
    std::u16string path(reinterpret_cast<const char16_t*>(bytes.data() + 12152));
    EXPECT_EQ(path, u"\\My Documents\\tiles.bmp");
}

TEST_F(StateFile, ASavedGameOfEveryStyleLoadsByteForByte) {
    for (int32_t style : {Standard, Continuous, Shift, BigShift}) {
        const std::vector<uint8_t> saved = SavedGame(style);
        ASSERT_EQ(saved.size(), kStateFileSize);
        const std::vector<uint8_t> before = Records();
        EXPECT_EQ(saved, before) << "the file is the records written back to back";
        // Without the clearing, a LoadState that did nothing would still leave matching records.
        ClearAllRecords();
        LoadState();
        EXPECT_EQ(Records(), before) << "style " << style;
        EXPECT_EQ(gameStatus.gameInProgress, 1);
    }
}

TEST_F(StateFile, OlderFilesAreUpgraded) {
    // The values expected after loading a file that was stored with both options 0 and the path
    // "mine". Version 110 has all three replaced, 115 keeps its showExplosion, and 120 and 130
    // keep everything.
    struct Case {
        int32_t version;
        int32_t showExplosion, reserved9;
        std::u16string path;
    } cases[] = {
        {110, 1, 1, u"彩色"},
        {115, 0, 1, u"彩色"},
        {120, 0, 0, u"mine"},
        {130, 0, 0, u"mine"},
    };
    for (const Case& c : cases) {
        LoadState();
        options.showExplosion = 0;
        options.reserved9 = 0;
        StringCchCopyW(options.customSetPath, MAX_PATH, u"mine");
        // The version is set only after the load above, which leaves 120 here. Records then
        // carries it into the file as it stands.
        gameStatus.dataVersion = c.version;
        std::vector<uint8_t> bytes = Records();
        WriteFileBytes(bytes);
        LoadState();
        EXPECT_EQ(options.showExplosion, c.showExplosion) << "version " << c.version;
        EXPECT_EQ(options.reserved9, c.reserved9) << "version " << c.version;
        EXPECT_EQ(Text(options.customSetPath), c.path) << "version " << c.version;
        EXPECT_EQ(gameStatus.dataVersion, 120) << "stored as the current version";
    }
}

TEST_F(StateFile, AFileCutInsideTheGameLoadsAsFarAsItGoes) {
    std::vector<uint8_t> bytes = SavedGame(Standard);
    const std::vector<std::string> boardBefore = BoardRows();
    // Keeps 10680 bytes. The feed runs from 9736 to 11936, so the cut falls inside it, and the
    // game status, the options and the statistics are gone.
    bytes.resize(9680 + 1000);  // the board, the dimensions and part of the feed
    WriteFileBytes(bytes);
    // The records are zeroed, so whatever the file no longer holds stays 0 unless LoadState fills
    // it in; that is why soundOn is 0 below.
    ClearAllRecords();
    LoadState();
    EXPECT_EQ(BoardRows(), boardBefore);
    EXPECT_EQ(gameState.columns, 11);
    EXPECT_EQ(gameStatus.gameInProgress, 0) << "no game status block: a new game starts";
    EXPECT_EQ(gameStatus.reserved24, 1);
    EXPECT_EQ(gameStatus.dataVersion, 120);
    EXPECT_EQ(options.soundOn, 0) << "the defaults are only for a missing file";
    EXPECT_EQ(options.confirmNewGame, 0);
    EXPECT_EQ(options.showExplosion, 1);
    EXPECT_EQ(options.reserved9, 1);
    EXPECT_EQ(Text(options.customSetPath), u"彩色");
}

TEST_F(StateFile, AGameOutOfRangeIsNotResumed) {
    // Each case overwrites one 32-bit word of a fresh copy of a good file. Columns and rows may go
    // up to 22, whatever the grid in play; cell (10, 11) lies at (10 * 22 + 11) * 20 = 4620, and
    // the feed case hits entry 11 of column 24.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"no columns", 9680, 0},      {"23 columns", 9680, 23},       {"23 rows", 9684, 23},
        {"style 4", 9688, 4},         {"cell size 21", 9692, 21},     {"4 colours", 9696, 4},
        {"feed index 25", 11936, 25}, {"score slot 8", 11976, 8},     {"score slot -1", 11976, -1},
        {"colour 5 in the grid", (10 * 22 + 11) * 20, 5},            {"colour -2 in the grid", 0, -2},
        {"feed colour 7", 9680 + 56 + 24 * 88 + 11 * 4, 7},
        {"a coloured cell without its bubble", 12, 0},  // cell (0, 0)'s present word
    };
    const std::vector<uint8_t> good = SavedGame(Standard);
    const StyleStats statsBefore = styleStats;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        WriteFileBytes(bytes);
        ClearAllRecords();
        LoadState();
        EXPECT_EQ(gameStatus.gameInProgress, 0) << c.what;
        // A refused size must not stay in memory: whatever takes its place has to lie within the
        // 22 by 22 cells that the board holds.
        EXPECT_TRUE(gameState.columns >= 1 && gameState.columns <= 22 && gameState.rows >= 1 && gameState.rows <= 22)
            << c.what;
        EXPECT_EQ(gameStatus.scoreSlot, 0) << c.what;
        EXPECT_EQ(options.soundOn, 1) << c.what << ": the options are kept";
        EXPECT_EQ(std::memcmp(&styleStats, &statsBefore, sizeof statsBefore), 0) << c.what;
    }

    // What lies outside the game in play is never read, and does not stop it.
    std::vector<uint8_t> bytes = good;
    const int32_t junk = 99;
    std::memcpy(bytes.data() + (21 * 22 + 21) * 20, &junk, 4);           // a cell outside the grid
    std::memcpy(bytes.data() + 9680 + 56 + 3 * 88 + 20 * 4, &junk, 4);  // a feed entry above the rows
    WriteFileBytes(bytes);
    // The last case left gameInProgress at 0, so the 1 below can only come from this load.
    LoadState();
    EXPECT_EQ(gameStatus.gameInProgress, 1);
}

TEST_F(StateFile, OptionsOutOfRangeGetTheirDefaults) {
    LoadState();
    options.soundOn = 5;
    options.confirmNewGame = -1;
    options.guestMode = 2;
    options.showExplosion = 9;
    options.gameStyle = 7;
    options.bubbleSetIndex = -4;  // any index is meaningful: the colour set
    // Fills the path to its last unit, leaving no terminator. The load has to end it, which leaves
    // MAX_PATH - 1 = 259 characters.
    for (WCHAR& unit : options.customSetPath) unit = u'x';
    // Best score and total are both the greatest unsigned value, which a signed reading would take
    // for -1. One game with that score is consistent, so the statistics must survive the load.
    styleStats.styles[1] = {1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, {}};  // one game of the highest score
    WriteFileBytes(Records());
    LoadState();
    EXPECT_EQ(options.soundOn, 1);
    EXPECT_EQ(options.confirmNewGame, 1);
    EXPECT_EQ(options.guestMode, 0);
    EXPECT_EQ(options.showExplosion, 1);
    EXPECT_EQ(options.gameStyle, Standard);
    EXPECT_EQ(options.bubbleSetIndex, -4);
    EXPECT_EQ(wcslen(options.customSetPath), static_cast<size_t>(MAX_PATH - 1));
    EXPECT_EQ(styleStats.styles[1].highScore, 0xFFFFFFFFu);
}

// A damaged file's statistics: numbers that play could not have kept are not shown as the
// player's. One style that fails drops them all, as a game out of range is dropped.
TEST_F(StateFile, StatisticsThatPlayCouldNotHaveKeptAreDropped) {
    LoadState();
    // These four records must pass. The largest pop takes a full grid of 22 * 22 = 484 cells and
    // is worth 484 * 483 = 233772, the value n * (n - 1) of a group of n bubbles.
    styleStats.styles[Standard] = {3, 900, 2000, 380, 61, {}};
    styleStats.styles[Continuous] = {0, 0, 0, 12, 0, {}};  // pops of a guest game only
    styleStats.styles[Shift] = {1, 0, 0, 0, 0, {}};        // a game abandoned at once
    styleStats.styles[BigShift] = {9999999, 4000, 4000, 233772, 9, {}};
    const std::vector<uint8_t> good = Records();
    const StyleStats kept = styleStats;
    // A style's 40 bytes hold the games at 0, the best score at 4, the total at 8, the best pop at
    // 12 and the moves at 16.
    constexpr size_t kShift = 12672 + Shift * 40;
    // Each case breaks one record by a single word. Standard has 3 games with a best of 900, so
    // its total may reach 2700 and 2701 fails. Shift has one game with a best of 0, so a total of
    // 50 fails, as does a best of 10 over a total of 0.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"scores before the first game", kShift + 8, 50},
        {"moves before the first game", 12672 + Continuous * 40 + 16, 5},
        {"a best score above the total", kShift + 4, 10},
        {"an average above the best score", 12672 + 8, 2701},
        {"a pop worth more than the whole grid", 12672 + 12, 233773},
        {"more games than anyone plays", 12672, 1104835376},
    };
    WriteFileBytes(good);
    LoadState();
    EXPECT_EQ(std::memcmp(&styleStats, &kept, sizeof kept), 0) << "statistics that play can keep stay";
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        WriteFileBytes(bytes);
        LoadState();
        const StyleStats empty{};
        EXPECT_EQ(std::memcmp(&styleStats, &empty, sizeof empty), 0) << c.what;
        EXPECT_EQ(gameStatus.dataVersion, 120) << c.what << ": the rest of the file loads";
        EXPECT_EQ(options.soundOn, 1) << c.what;
    }
}

TEST_F(StateFile, ASaveThatCannotBeMadeLeavesThePreviousFile) {
    const std::vector<uint8_t> good = SavedGame(Standard);
    const std::filesystem::path saving = root / "Windows" / "Globbolino.dat.new";

    // Something in the way of the new copy: nothing is written, and the game goes on.
    std::filesystem::create_directory(saving);
    CurrentScore() = 12345;
    SaveState();
    EXPECT_EQ(FileBytes(), good);
    std::filesystem::remove(saving);
    SaveState();
    EXPECT_EQ(WordAt(FileBytes(), 9700), 12345) << "the next save tries again";

    // No folder at all.
    std::filesystem::remove_all(root / "Windows");
    // The save must not create the folder; it gives up, and works again once the folder is back.
    SaveState();
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    std::filesystem::create_directory(root / "Windows");
    SaveState();
    EXPECT_EQ(FileBytes().size(), kStateFileSize);
}

TEST_F(StateFile, AReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const std::vector<uint8_t> good = SavedGame(Standard);
    std::filesystem::permissions(root / "Windows", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CurrentScore() = 999;
    SaveState();
    std::filesystem::permissions(root / "Windows", std::filesystem::perms::owner_all);
    EXPECT_EQ(FileBytes(), good);
}

TEST_F(StateFile, ASaveInterruptedBeforeItsRenameLeavesTheOldFileWhole) {
    const std::vector<uint8_t> good = SavedGame(Continuous);
    const std::vector<uint8_t> before = Records();
    // What a save killed between writing and renaming leaves behind: a partial new copy.
    std::ofstream(root / "Windows" / "Globbolino.dat.new", std::ios::binary) << "half a save";
    ClearAllRecords();
    LoadState();
    EXPECT_EQ(Records(), before);
    SaveState();
    EXPECT_EQ(FileBytes(), good);
    EXPECT_FALSE(std::filesystem::exists(root / "Windows" / "Globbolino.dat.new"));
}

// A link another user planted at the name of the new copy, to a file of the player's or to
// nowhere: the save removes it and writes its own copy, and nothing happens where it pointed.
TEST_F(StateFile, ALinkAtTheNewCopyIsNeitherWrittenThroughNorFollowed) {
    // Lies beside the test's root and is named after it. Clearing root would not reach it, hence
    // the removal at the end.
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + ".outside");
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        std::filesystem::remove(outside);
        if (!dangling) std::ofstream(outside) << "the player's";
        LoadState();
        // Throws if the name is taken, so the second pass also needs the first save to have left
        // nothing there.
        std::filesystem::create_symlink(outside, root / "Windows" / "Globbolino.dat.new");
        CurrentScore() = 4321;
        SaveState();
        EXPECT_EQ(FileBytes().size(), kStateFileSize);
        EXPECT_EQ(WordAt(FileBytes(), 9700), 4321);
        // Renaming the link itself into place would leave the state file as a link.
        EXPECT_FALSE(std::filesystem::is_symlink(FilePath()));
        // Looks at the link itself; a plain exists follows it and would report a dangling link as
        // absent.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / "Windows" / "Globbolino.dat.new")));
        if (dangling) {
            EXPECT_FALSE(std::filesystem::exists(outside));
        } else {
            std::ifstream in(outside);
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "the player's") << "written through";
        }
    }
    std::filesystem::remove(outside);
}

// A limit on the size of files (ulimit -f) below the state file's: the save fails as on a
// full disk, and the game lives on to save once the limit is lifted.
TEST_F(StateFile, AFileSizeLimitFailsTheSaveWithoutEndingTheGame) {
    const std::vector<uint8_t> good = SavedGame(Standard);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered, which a process may raise again up to the hard one. 8192
    // bytes end inside the board, before 9680, so the new copy cannot be completed.
    limited.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    CurrentScore() = 777;
    // Writing beyond the limit raises SIGXFSZ, whose default action ends the process, so the save
    // has to survive the signal as well as the failed write.
    SaveState();
    // The limit holds for the whole process, so it is lifted before the checks and the next save.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(FileBytes() == good) << "the last save is kept whole";
    EXPECT_FALSE(std::filesystem::exists(root / "Windows" / "Globbolino.dat.new"));
    SaveState();
    EXPECT_EQ(WordAt(FileBytes(), 9700), 777);
}

// Every year from 1900 on counts 365 days: 1 March 2004 is 104 * 365 + 31 + 28 + 1 = 38020.
// Although 2004 is a leap year, 28 February comes directly before it, as 38019.
TEST(DayNumbers, CountFixedYearsWithoutLeapDays) {
    struct Case {
        int year, month, day;
        int32_t expected;
    } cases[] = {{1900, 1, 1, 1}, {1900, 12, 31, 365}, {1901, 1, 1, 366}, {2004, 3, 1, 38020}, {2004, 2, 28, 38019}};
    for (const Case& c : cases)
        EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}
