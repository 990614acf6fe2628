// What the monkey's tap maker, its checks and its runs share: a run's set-up, the records at
// one moment, a tap as the failure report tells it, and what a run reached.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/game_state.h"
#include "resources/resource.h"

namespace monkey {

struct MonkeyRun {
    const char* name;
    int screenWidth, screenHeight;
    int32_t firstStyle;  // the style of the first game
    int32_t guest;       // the first game is a guest game
    uint32_t seed;
    int columns, rows, continuousRows;  // the grid of a new game on this screen
};

constexpr int kUndoButton = IDM_UNDO;

inline int32_t PopValue(int32_t count) { return count * (count - 1); }

// The records and the engine's variables at one moment.
struct Records {
    Board board;
    GameState game;
    GameStatus status;
    Options options;
    StyleStats stats;
    struct Transients {
        int32_t selectedCount, selectionValue, selectionActive, undoAvailable, endBonus;
    } runtime;

    static Records Now() {
        return {::board, gameState, gameStatus, ::options, styleStats,
                {selectedCount, selectionValue, selectionActive, undoAvailable, endBonus}};
    }

    const Cell& At(int c, int r) const { return board.cells[c][r]; }
    int32_t Score() const { return game.scores[status.scoreSlot & 7]; }
    bool Active(int c, int r) const { return c < game.columns && r < game.rows; }

    int Count(int color = -2) const {
        int count = 0;
        for (int c = 0; c < game.columns && c < kMaxColumns; ++c)
            for (int r = 0; r < game.rows && r < kMaxRows; ++r)
                if (At(c, r).present && (color == -2 || At(c, r).color == color)) ++count;
        return count;
    }

    bool SameBubbles(const Records& other) const {
        if (game.columns != other.game.columns || game.rows != other.game.rows) return false;
        for (int c = 0; c < kMaxColumns; ++c)
            for (int r = 0; r < kMaxRows; ++r)
                if (At(c, r).color != other.At(c, r).color || At(c, r).present != other.At(c, r).present) return false;
        return true;
    }

    std::string Rows() const {
        std::string text;
        for (int r = 0; r < game.rows && r < kMaxRows; ++r) {
            text += "    ";
            for (int c = 0; c < game.columns && c < kMaxColumns; ++c) {
                const Cell& cell = At(c, r);
                text += !cell.present ? '.' : static_cast<char>((cell.selected ? 'a' : 'A') + cell.color);
            }
            text += '\n';
        }
        return text;
    }
};

// What the window on top is.
enum class Shown { Main, MessageBox, ResetQuestion, Options, Statistics, Result, OtherDialog };

inline const char* ShownName(Shown shown) {
    switch (shown) {
    case Shown::Main: return "main window";
    case Shown::MessageBox: return "message box";
    case Shown::ResetQuestion: return "reset question";
    case Shown::Options: return "options";
    case Shown::Statistics: return "statistics";
    case Shown::Result: return "result dialog";
    default: return "dialog";
    }
}

// One tap of the monkey, as the failure report tells it.
struct Tap {
    enum Kind { OnCell, Point, Undo, MenuButton, MenuItem, Control, ListEntry, Ok, Yes, No } kind = Point;
    Shown shown = Shown::Main;
    int x = 0, y = 0;
    int column = -1, row = -1;  // for a cell
    int id = 0;                 // the control, button or menu command
    bool popupMayBeOpen = false;

    std::string Describe() const {
        static const char* const kKinds[] = {"cell",  "point", "undo", "menu button", "menu item",
                                             "control", "list entry", "ok", "yes", "no"};
        std::ostringstream text;
        text << kKinds[kind] << " at (" << x << "," << y << ") on the " << ShownName(shown);
        if (kind == OnCell) text << ", column " << column << " row " << row;
        if (id) text << ", id " << id;
        return text.str();
    }
};

struct Coverage {
    std::array<int, 4> pops{}, countedEnds{}, guestEnds{}, newGames{};
    int undos = 0, bonusEnds = 0, resets = 0, highScores = 0, scoreBubbles = 0;
    std::array<int, 7> shown{};
};

}  // namespace monkey
