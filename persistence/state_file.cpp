// The state file "\Windows\Globbolino.dat": the board, the game, its status, the options and
// the statistics, written back to back after every change and read once at start-up.
#include "persistence/state_file.h"

#include <cstring>

#include "engine/board.h"
#include "engine/game_state.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace {

const WCHAR kStateFolder[] = u"\\Windows";
const WCHAR kStatePath[] = u"\\Windows\\Globbolino.dat";
// A save writes here first, flushes it to the disk, and then renames it over the state file, so
// the file is always either the old state or the new one, whole, whatever stops the program in
// between. The rename is not waited for: a power cut right after a save may find the state of
// the change before, never a mixed or empty file. A save follows every tap, and waiting for the
// folder as well would make it cost half as much again.
const WCHAR kSavingPath[] = u"\\Windows\\Globbolino.dat.new";

constexpr int32_t kExplosionsSince = 111;

// What the player is told of saves that fail: the first failure of a run, once. Saving is
// refused for the whole run when the file was there but could not be read, since what it
// holds was never loaded and a save would replace it.
struct SaveTrouble {
    int unreadFile;    // the state file could not be read at start-up
    int noted;         // a save of this run has failed already
    int messageDue;    // its message waits for the program's own loop
    WCHAR message[MAX_PATH + 160];
};

SaveTrouble saveTrouble;

struct Block {
    void* record;
    DWORD size;
};

const Block kBlocks[] = {
    {&board, sizeof board},           {&gameState, sizeof gameState}, {&gameStatus, sizeof gameStatus},
    {&options, sizeof options},       {&styleStats, sizeof styleStats},
};

static_assert(sizeof board + sizeof gameState + sizeof gameStatus + sizeof options + sizeof styleStats ==
              kStateFileSize);

void SetColorSetPath() {
    WCHAR name[32];
    LoadStringW(hInstance, IDS_COLOR_SET, name, 32);
    wcscpy(options.customSetPath, name);
}

void SetDefaults() {
    options.soundOn = 1;
    options.deferNewGame = 1;
    options.confirmNewGame = 1;
    options.guestMode = 0;
    options.gameStyle = Standard;
    options.reserved5 = 1;
    options.decimalAverage = 0;
    options.bubbleSetIndex = 0;
    options.reserved9 = 1;
    options.showExplosion = 1;
    SetColorSetPath();

    gameStatus.reserved0 = 1;
    gameStatus.scoreSlot = 0;
    gameStatus.gameInProgress = 0;
    gameStatus.guestGame = 0;
    gameStatus.reserved16 = 0;
    gameStatus.reserved20 = 0;
    gameStatus.reserved24 = 1;
    gameStatus.reserved28 = 0;
    gameStatus.dataVersion = kDataVersion;
    gameStatus.reservedText[0] = 0;
    SYSTEMTIME today;
    GetLocalTime(&today);
    gameStatus.firstRunDay = DayNumber(today.wYear, today.wMonth, today.wDay);
}

void Upgrade() {
    if (gameStatus.dataVersion < kExplosionsSince) options.showExplosion = 1;
    if (gameStatus.dataVersion < kDataVersion) {
        SetColorSetPath();
        options.reserved9 = 1;
    }
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool IsColorOrNone(int32_t value) { return InRange(value, kNoColor, kColorCount - 1); }

// Whether the game of the file can be played on: nothing it holds may index outside a table.
bool GameInRange() {
    if (!InRange(gameState.columns, 1, kMaxColumns) || !InRange(gameState.rows, 1, kMaxRows)) return false;
    if (!InRange(gameState.style, Standard, BigShift) || !InRange(gameStatus.scoreSlot, 0, 7)) return false;
    if (!InRange(gameState.feedIndex, 0, kFeedColumns - 1)) return false;
    if (gameState.cellSize != kCellSize || gameState.colorCount != kColorCount) return false;
    // Within the grid a cell holds a bubble exactly when it has a colour: the moves, the
    // selection and the score all rest on that.
    for (int c = 0; c < gameState.columns; ++c) {
        for (int r = 0; r < gameState.rows; ++r) {
            const Cell& cell = CellAt(c, r);
            if (!IsColorOrNone(cell.color) || (cell.present != 0) != (cell.color != kNoColor)) return false;
        }
    }
    for (int k = 0; k < kFeedColumns; ++k)
        for (int e = 0; e < gameState.rows; ++e)
            if (!IsColorOrNone(gameState.feed.columns[k][e])) return false;
    return true;
}

// A game out of range is dropped, and a new one starts; the board is emptied and its
// dimensions made safe so that nothing draws from it meanwhile.
void DropGameOutOfRange() {
    if (GameInRange()) return;
    gameStatus.gameInProgress = 0;
    gameStatus.scoreSlot = 0;
    gameState.columns = 1;
    gameState.rows = 1;
    gameState.style = Standard;
    gameState.cellSize = kCellSize;
    gameState.colorCount = kColorCount;
    gameState.feedIndex = 0;
    ClearBoard();
}

void KeepFlag(int32_t& flag, int32_t byDefault) {
    if (flag != 0 && flag != 1) flag = byDefault;
}

// Options out of range get their defaults; the path always ends within its buffer.
void KeepOptionsInRange() {
    KeepFlag(options.soundOn, 1);
    KeepFlag(options.deferNewGame, 1);
    KeepFlag(options.confirmNewGame, 1);
    KeepFlag(options.guestMode, 0);
    KeepFlag(options.decimalAverage, 0);
    KeepFlag(options.showExplosion, 1);
    if (!InRange(options.gameStyle, Standard, BigShift)) options.gameStyle = Standard;
    options.customSetPath[MAX_PATH - 1] = 0;
}

// What stopped a save, in the player's words.
UINT ReasonOfFailure(DWORD error) {
    const DWORD attributes = GetFileAttributesW(kStatePath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return IDS_SAVE_FOLDER_IN_WAY;
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return IDS_SAVE_DENIED;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return IDS_SAVE_DISK_FULL;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return IDS_SAVE_NO_FOLDER;
    default:
        return IDS_SAVE_DEVICE_ERROR;
    }
}

// The first failure of a run is put into words at once, for the log and for the message box
// that the program's loop shows when the handling of the tap or dialog at hand is over; later
// ones stay silent.
void NoteFailedSave(UINT reason) {
    if (saveTrouble.noted) return;
    saveTrouble.noted = 1;
    WCHAR format[160], why[80];
    LoadStringW(hInstance, IDS_SAVE_FAILED, format, 160);
    LoadStringW(hInstance, reason, why, 80);
    SHFILEINFOW folder{};
    if (!SHGetFileInfoW(kStateFolder, 0, &folder, sizeof folder, SHGFI_DISPLAYNAME))
        wcscpy(folder.szDisplayName, kStateFolder);
    StringCchPrintfW(saveTrouble.message, sizeof saveTrouble.message / sizeof(WCHAR), format, why,
                     folder.szDisplayName);
    OutputDebugStringW(saveTrouble.message);
    saveTrouble.messageDue = 1;
}

// Nothing but "no such file" means there is no file: any other failure to open it, or to
// read what it holds, leaves a file whose content is unknown.
int StateFileMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// More counted games than anyone plays: ten million, at ten seconds each, is three years
// without a pause.
constexpr uint32_t kMostGames = 9999999;

// Whether play could have left the statistics of a style so: nothing before the first counted
// game, a best score within the total and the total within the best of every game, and no pop
// worth more than one of the whole grid.
bool StatisticsInRange(const StyleRecord& record) {
    constexpr uint64_t kLargestPop = uint64_t{kMaxColumns * kMaxRows} * (kMaxColumns * kMaxRows - 1);
    if (record.games == 0) return record.highScore == 0 && record.totalScore == 0 && record.totalMoves == 0 &&
                                  record.bestMove <= kLargestPop;
    return record.games <= kMostGames && record.highScore <= record.totalScore &&
           record.totalScore <= uint64_t{record.games} * record.highScore && record.bestMove <= kLargestPop;
}

// Statistics that play could not have kept are dropped, all of them, as a game out of range
// is: the Statistics dialog shows none rather than numbers that are not the player's.
void DropStatisticsOutOfRange() {
    for (int style = Standard; style <= BigShift; ++style) {
        if (!StatisticsInRange(styleStats.styles[style])) {
            std::memset(&styleStats, 0, sizeof styleStats);
            return;
        }
    }
}

}  // namespace

void LoadState() {
    std::memset(&options, 0, sizeof options);
    std::memset(&gameStatus, 0, sizeof gameStatus);
    std::memset(&styleStats, 0, sizeof styleStats);
    gameStatus.reserved24 = 1;
    std::memset(&saveTrouble, 0, sizeof saveTrouble);

    HANDLE file = CreateFileW(kStatePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && !StateFileMissing(GetLastError())) {
        // A folder of that name holds no saved game; it only stands in the way of saves.
        const DWORD attributes = GetFileAttributesW(kStatePath);
        saveTrouble.unreadFile = attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (file != INVALID_HANDLE_VALUE) {
        // A short file fills the records as far as it goes; the rest keeps what it held.
        for (const Block& block : kBlocks) {
            DWORD read = 0;
            if (!ReadFile(file, block.record, block.size, &read, nullptr)) {
                saveTrouble.unreadFile = 1;
                break;
            }
        }
    }
    if (file == INVALID_HANDLE_VALUE || saveTrouble.unreadFile) {
        // A file that could not be read gives a start of the defaults, and is left alone.
        std::memset(&options, 0, sizeof options);
        std::memset(&gameStatus, 0, sizeof gameStatus);
        std::memset(&styleStats, 0, sizeof styleStats);
        SetDefaults();
    }
    Upgrade();
    gameStatus.dataVersion = kDataVersion;
    gameStatus.reserved24 = 1;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    DropGameOutOfRange();
    KeepOptionsInRange();
    DropStatisticsOutOfRange();
}

void SaveState() {
    // The records go out back to back in one write.
    static uint8_t bytes[kStateFileSize];
    DWORD size = 0;
    for (const Block& block : kBlocks) {
        std::memcpy(bytes + size, block.record, block.size);
        size += block.size;
    }
    // A file that could not be read is kept until it is gone.
    if (saveTrouble.unreadFile && (GetFileAttributesW(kStatePath) != INVALID_FILE_ATTRIBUTES ||
                                   !StateFileMissing(GetLastError()))) {
        NoteFailedSave(IDS_SAVE_UNREAD);
        return;
    }
    saveTrouble.unreadFile = 0;
    // The new copy is always a file of its own: whatever lies at its name (a half save, or a
    // link someone planted there) is removed, and the copy is made only where nothing is.
    DeleteFileW(kSavingPath);
    HANDLE file = CreateFileW(kSavingPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NoteFailedSave(ReasonOfFailure(GetLastError()));
        return;
    }
    DWORD written = 0;
    bool saved = WriteFile(file, bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file);
    DWORD error = saved ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file) && saved) saved = false, error = GetLastError();
    if (saved && !MoveFileExW(kSavingPath, kStatePath, MOVEFILE_REPLACE_EXISTING)) saved = false, error = GetLastError();
    if (saved) return;
    DeleteFileW(kSavingPath);
    NoteFailedSave(ReasonOfFailure(error));
}

void ShowSaveFailure(HWND window) {
    if (!saveTrouble.messageDue) return;
    saveTrouble.messageDue = 0;
    WCHAR caption[32];
    LoadStringW(hInstance, IDS_SAVE_CAPTION, caption, 32);
    MessageBoxW(window, saveTrouble.message, caption, MB_OK | MB_ICONEXCLAMATION);
}

int32_t DayNumber(int year, int month, int day) {
    static const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t days = (year - 1900) * 365;
    for (int m = 1; m < month && m <= 12; ++m) days += kMonthLengths[m - 1];
    return days + day;
}
