// The records the whole game works on. Each exists once and lives for the whole run; any part
// of the game reads and writes their fields directly. The saved records are laid out exactly as
// their blocks of the state file, which is these records written back to back.
#pragma once

#include <cstdint>

#include "device/platform.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state file is the records' memory image, little-endian");

constexpr int kMaxColumns = 22;
constexpr int kMaxRows = 22;
constexpr int kFeedColumns = 25;
constexpr int kStyleRecords = 16;
constexpr int kNoColor = -1;
constexpr int kCellSize = 20;
constexpr int kColorCount = 5;

enum GameStyle : int32_t {
    Standard = 0,
    Continuous = 1,  // emptied columns are refilled from the feed
    Shift = 2,       // rows slide to the right after the fall
    BigShift = 3,    // both, and the rows slide again after the refill
};

// One position of the board. Within the active grid `present` is 0 exactly when `color` is -1.
struct Cell {
    int32_t color;     // 0..4, or -1 when empty
    int32_t x;         // left edge in client pixels
    int32_t y;         // top edge in client pixels
    int32_t present;   // a bubble is here
    int32_t selected;  // belongs to the current selection
};

// 22 x 22 cells, column by column: cells[column][row], row 0 at the top. A game uses the
// top-left `columns` x `rows` rectangle, the active grid; every cell outside it is empty.
struct Board {
    Cell cells[kMaxColumns][kMaxRows];
};

struct UndoEntry {
    int32_t color;
    int32_t present;
};

// The board as it was before the last pop, laid out like Board.
struct UndoBoard {
    UndoEntry cells[kMaxColumns][kMaxRows];
};

// 25 precomputed columns that refill emptied columns in the continuous styles. In each column
// the entries 0..h-1 hold colours (entry 0 lands in the bottom row) and h..rows-1 hold -1.
struct FeedQueue {
    int32_t columns[kFeedColumns][kMaxRows];
};

struct GameState {
    int32_t columns;     // 1..22
    int32_t rows;        // 1..22
    int32_t style;       // GameStyle
    int32_t cellSize;    // always 20
    int32_t colorCount;  // always 5
    int32_t scores[8];   // the score is scores[gameStatus.scoreSlot]
    uint32_t seed;       // kept and saved, never read back
    FeedQueue feed;
    int32_t feedIndex;   // 0..24, the next feed column to use
    int32_t countsForStats;
    int32_t reserved2264;
    int32_t moveCount;   // pops made in this game, less those undone
    int32_t reserved2272[5];
};

struct GameStatus {
    int32_t reserved0;  // copied from options.reserved5 at every new game
    int32_t scoreSlot;  // always 0
    int32_t gameInProgress;
    int32_t guestGame;
    int32_t reserved16;
    int32_t reserved20;
    int32_t reserved24;  // always 1
    int32_t reserved28;
    int32_t reserved32[5];
    int32_t firstRunDay;  // day the defaults were made; never read
    int32_t dataVersion;  // layout version of the file
    WCHAR reservedText[32];
};

struct Options {
    int32_t soundOn;
    int32_t deferNewGame;    // 0: a start without a game deals the new one while the window is made
    int32_t confirmNewGame;  // ask before a new game abandons one that still has moves
    int32_t guestMode;       // new games do not count in the statistics
    int32_t gameStyle;       // GameStyle of the next new game
    int32_t reserved5;
    int32_t reserved24;
    int32_t decimalAverage;  // averages with two decimals
    int32_t bubbleSetIndex;  // 0 or less colour, 1 grey, 2 and more the custom set
    int32_t reserved9;
    int32_t reserved40[3];
    int32_t showExplosion;   // pops are animated
    WCHAR customSetPath[MAX_PATH];
};

// The statistics of one game style.
struct StyleRecord {
    uint32_t games;       // counted games that ended in this style
    uint32_t highScore;
    uint32_t totalScore;  // final scores, bonus included
    uint32_t bestMove;    // the most one pop scored
    uint32_t totalMoves;
    uint32_t reserved[5];
};

// One record per game style, indexed by the GameStyle value; 4 to 15 stay zero.
struct StyleStats {
    StyleRecord styles[kStyleRecords];
};

static_assert(sizeof(Cell) == 20);
static_assert(sizeof(Board) == 9680);
static_assert(sizeof(GameState) == 2292);
static_assert(sizeof(GameStatus) == 124);
static_assert(sizeof(Options) == 576);
static_assert(sizeof(StyleStats) == 640);
static_assert(offsetof(GameState, feed) == 56 && offsetof(GameState, feedIndex) == 2256);
static_assert(offsetof(GameState, moveCount) == 2268);
static_assert(offsetof(GameStatus, firstRunDay) == 52 && offsetof(GameStatus, dataVersion) == 56);
static_assert(offsetof(Options, showExplosion) == 52 && offsetof(Options, customSetPath) == 56);

extern Board board;
extern UndoBoard undoBoard;
extern GameState gameState;
extern GameStatus gameStatus;
extern Options options;
extern StyleStats styleStats;

// The engine's transient variables: not saved, all 0 when the program starts
// (ResetEngineState in engine/board.h puts them back).
extern int32_t selectedCount;
extern int32_t selectionValue;       // n x (n - 1) for the selection of n cells, 0 without one
extern int32_t selectionActive;      // a selection of two or more cells is outlined
extern int32_t undoAvailable;
extern int32_t scoreBeforeMove;
extern int32_t feedIndexBeforeMove;
extern int32_t continuousLayout;     // Continuous or BigShift: the feed strip at the bottom
extern int32_t endBonus;             // the clearing bonus of the game that ended last; 0 when it earned none

// The current score.
inline int32_t& CurrentScore() { return gameState.scores[gameStatus.scoreSlot]; }

// Scores and move counts are 32-bit words of the state file, and a file may hold any value:
// sums on them wrap around as the stored words do, never overflowing a signed number.
inline int32_t WrappingAdd(int32_t value, int32_t change) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(change));
}

inline Cell& CellAt(int column, int row) { return board.cells[column][row]; }

inline bool IsContinuousStyle(int32_t style) { return style == Continuous || style == BigShift; }
