// The monkey's checks after every tap.
#include "tests/game/monkey_checks.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "device/headless.h"
#include "persistence/state_file.h"
#include "shell/handles.h"

namespace monkey {

// A run hands First the records of the first game, then calls After once for each tap with the
// records on both sides of it. The expected figures and the last pop carry over between the calls,
// so each tap has to be reported, in order. Both return the problems found as text, and an empty
// string means every check held.
Checker::Checker(const MonkeyRun& run, std::filesystem::path stateFile, Coverage& coverage)
    : run(run), stateFile(std::move(stateFile)), coverage(coverage) {}

// Takes the present figures as the ones to expect, for a run that does not start from empty
// statistics. The best move is left out, because CheckStatistics compares it with the records
// before the tap and not with the expected figures.
void Checker::TakeStatistics(const Records& now) {
    for (int s = 0; s < 4; ++s) {
        StyleRecord& want = expected[s];
        const StyleRecord& got = now.stats.styles[s];
        want.games = got.games;
        want.totalScore = got.totalScore;
        want.totalMoves = got.totalMoves;
        want.highScore = got.highScore;
    }
}

// Expects statistics that start at zero in all four styles. The empty Records passed as the
// earlier moment gives the best move nothing to be compared with but a blank record.
std::string Checker::First(const Records& now) {
    std::ostringstream problems;
    CheckRecords(now, problems);
    CheckNewGame(now, problems);
    for (int s = 0; s < 4; ++s) expected[s] = {};
    CheckStatistics(Records{}, now, problems, false);
    CheckFile(now, problems);
    return problems.str();
}

// Works out from the two sets of records what the tap did, a pop, an undo, an end or a new game,
// and holds the score, the board, the feed and the statistics to that. The expected statistics are
// brought up to date on the way, so CheckStatistics has to come after the handling of the end and
// the reset.
std::string Checker::After(const Records& was, const Tap& tap, const Records& now) {
    std::ostringstream problems;
    auto expect = [&problems](bool holds, const std::string& what) {
        if (!holds) problems << "  - " << what << '\n';
    };
    CheckRecords(now, problems);

    // A changed seed marks a new game even when both moments are in progress. One tap can
    // therefore both end a game and start another, and then newGame and ended are both true. A pop
    // that ends the game without starting another sets ended and popped, but not newGame.
    const bool newGame = now.status.gameInProgress && (!was.status.gameInProgress || now.game.seed != was.game.seed);
    const bool ended = was.status.gameInProgress && (!now.status.gameInProgress || now.game.seed != was.game.seed);
    const bool popped = !newGame && now.game.moveCount == was.game.moveCount + 1;
    // A new game is excluded because its move count starts again at 0, so the difference from the
    // old count says nothing about a pop or an undo.
    const bool undone = !newGame && now.game.moveCount == was.game.moveCount - 1;
    const int32_t style = was.game.style;
    if (!newGame && !popped && !undone) expect(now.game.moveCount == was.game.moveCount, "the move count jumped");
    if (!newGame) expect(now.game.style == was.game.style, "the style changed within a game");
    if (!newGame && ended) expect(popped, "a game ended without a pop and without a new game");

    if (popped) {
        ++coverage.pops[style];
        // The selection is read from the records before the tap, as the pop uses it up.
        expect(was.runtime.selectionActive && was.runtime.selectedCount >= 2, "a pop without a selection of two or more");
        const int32_t points = PopValue(was.runtime.selectedCount);
        const int32_t bonus = ended ? now.runtime.endBonus : 0;
        // For example, a pop of 5 at score 100 is worth 5 * 4 = 20. If it ends the game with 3
        // bubbles left, the bonus is 40 and the score must be 160.
        if (now.Score() != was.Score() + points + bonus)
            problems << "  - the score is " << now.Score() << " after a pop of " << was.runtime.selectedCount
                     << " from " << was.Score() << (ended ? " that ended the game with bonus " : "")
                     << (ended ? std::to_string(bonus) : "") << '\n';
        // The colour of any selected cell will do, since CheckSelection requires a selection to be
        // a single group of one colour.
        int32_t color = kNoColor;
        for (int c = 0; c < was.game.columns; ++c)
            for (int r = 0; r < was.game.rows; ++r)
                if (was.At(c, r).selected) color = was.At(c, r).color;
        // In the other styles nothing refills the grid, so the popped colour must drop by exactly
        // the selected count and the rest must stay as they were. The continuous styles are left
        // out because their feed brings in new bubbles.
        if (!IsContinuousStyle(style)) {
            for (int k = 0; k < kColorCount; ++k)
                if (now.Count(k) != was.Count(k) - (k == color ? was.runtime.selectedCount : 0))
                    problems << "  - colour " << static_cast<char>('A' + k) << " has " << now.Count(k)
                             << " bubbles, had " << was.Count(k) << " before the pop\n";
        }
        // Only a lower limit can be checked here, because an earlier pop may have been worth more.
        // Guest games are not held to it.
        if (was.status.guestGame == 0)
            expect(now.stats.styles[style].bestMove >= static_cast<uint32_t>(points), "the best move is below a pop");
        // Keeps the whole state before the pop, which is what an undo must bring back.
        lastPop = was;
        // A pop that used up the feed queue dealt a new one: an undo then goes back to the
        // new queue's start, as the old queue's columns are gone.
        const bool dealtNewQueue = IsContinuousStyle(style) && now.game.feedIndex < was.game.feedIndex;
        lastPopFeedIndex = dealtNewQueue ? 0 : was.game.feedIndex;
        // A pop that ended the game cannot be taken back, so an undo after it is reported.
        hasLastPop = !ended;
        if (!ended) expect(now.runtime.undoAvailable == 1, "no undo after a pop");
    } else if (undone) {
        ++coverage.undos;
        expect(hasLastPop, "an undo without a pop to take back");
        if (hasLastPop) {
            expect(now.Score() == lastPop.Score(), "the undo did not give back the score before the pop");
            expect(now.SameBubbles(lastPop), "the undo did not give back the board before the pop");
            if (IsContinuousStyle(style))
                expect(now.game.feedIndex == lastPopFeedIndex, "the undo did not give back the feed position");
        }
        // Undo goes back one pop only. Clearing hasLastPop makes a second undo in a row a problem
        // until another pop is made.
        expect(now.runtime.undoAvailable == 0, "a second undo is on offer");
        hasLastPop = false;
    } else if (!newGame) {
        // Selecting, clearing a selection and working in the dialogs all end up here. SameBubbles
        // compares colour and presence but not the selected marks, so a changed selection passes.
        expect(now.Score() == was.Score(), "the score changed without a pop, an undo or an end");
        expect(now.SameBubbles(was), "the board changed without a pop, an undo or a new game");
        expect(now.game.feedIndex == was.game.feedIndex, "the feed moved without a pop");
    }

    if (ended) {
        // After a new game has started, the current records describe its fresh grid, so the
        // finished game has to be read from before the tap. Without a new game the last pop is
        // only in the current records.
        const Records& last = newGame ? was : now;  // the board and score the game ended with
        const int left = last.Count();
        // An empty grid gives 100, 3 bubbles left give 40, and 5 or more give nothing.
        const int32_t bonus = left < 5 ? (5 - left) * 20 : 0;
        if (now.runtime.endBonus != bonus)
            problems << "  - the end bonus is " << now.runtime.endBonus << " with " << left << " bubbles left\n";
        // If a new game has replaced the old one, the score before the tap does not yet hold the
        // bonus: 200 with 2 bubbles left finishes as 260. If the game ended by a pop, the current
        // score already includes it.
        const int32_t finalScore = newGame ? was.Score() + now.runtime.endBonus : now.Score();
        if (now.runtime.endBonus) ++coverage.bonusEnds;
        // Uses the flag from before the tap, as a new game may have set its own by now. Guest
        // games leave the expected figures alone, so CheckStatistics reports one that was
        // recorded.
        if (was.game.countsForStats) {
            StyleRecord& record = expected[style];
            ++record.games;
            record.totalScore += static_cast<uint32_t>(finalScore);
            record.totalMoves += static_cast<uint32_t>(last.game.moveCount);
            // A score equal to the high score does not count as a new one.
            if (static_cast<uint32_t>(finalScore) > record.highScore) {
                record.highScore = static_cast<uint32_t>(finalScore);
                ++coverage.highScores;
            }
            ++coverage.countedEnds[style];
        } else {
            ++coverage.guestEnds[style];
        }
        expect(now.runtime.undoAvailable == 0, "undo is on offer after the game ended");
        hasLastPop = false;
    }
    // Comes after the handling of the end, so that the old game is booked before the pop to take
    // back is forgotten. An undo must not reach across games.
    if (newGame) {
        ++coverage.newGames[now.game.style];
        CheckNewGame(now, problems);
        hasLastPop = false;
    }
    // Checks one direction only: a game that counts may stop counting midway, but a guest game
    // must stay out of the statistics to its end.
    if (!newGame && was.game.countsForStats == 0)
        expect(now.game.countsForStats == 0, "a guest game came to count within the game");

    // A tap anywhere on the reset question may have hit its Yes.
    const bool reset = tap.shown == Shown::ResetQuestion &&
                       std::all_of(std::begin(now.stats.styles), std::end(now.stats.styles), [](const StyleRecord& r) {
                           return r.games == 0 && r.highScore == 0 && r.totalScore == 0 && r.bestMove == 0 &&
                                  r.totalMoves == 0;
                       });
    // After a reset the expected figures start again from zero, and the flag passed to
    // CheckStatistics lets the best move fall, which is otherwise a problem.
    if (reset) {
        ++coverage.resets;
        for (int s = 0; s < 4; ++s) expected[s] = {};
    }
    CheckStatistics(was, now, problems, reset);
    CheckTapEffect(was, tap, now, problems);

    HWND active = GetActiveWindow();
    // The button and the file are compared only while the main window is active. With a dialog or
    // message box on top, both checks wait for a later tap.
    if (active == mainWnd) {
        expect(headless::MenuBarButtonEnabled(kUndoButton) == (now.status.gameInProgress && now.runtime.undoAvailable),
               "the Undo button is not on exactly while there is a pop to take back");
        CheckFile(now, problems);
    }
    return problems.str();
}

// What always holds of the records.
void Checker::CheckRecords(const Records& now, std::ostringstream& problems) {
    const GameState& game = now.game;
    // The size comes first, because the loops here and in CheckShape and CheckSelection index the
    // cells by it. With a bad size the remaining record checks are skipped.
    if (game.columns < 1 || game.columns > kMaxColumns || game.rows < 1 || game.rows > kMaxRows) {
        problems << "  - the grid is " << game.columns << " x " << game.rows << '\n';
        return;
    }
    int wrongCells = 0;
    for (int c = 0; c < kMaxColumns; ++c) {
        for (int r = 0; r < kMaxRows; ++r) {
            const Cell& cell = now.At(c, r);
            // A cell inside the grid has a colour exactly when it is present. A cell outside the
            // grid must be fully blank, so nothing remains there from a game with a larger grid.
            const bool fine = now.Active(c, r)
                                  ? cell.color >= kNoColor && cell.color < kColorCount &&
                                        (cell.present == 0) == (cell.color == kNoColor) &&
                                        (cell.present == 0 || cell.present == 1) &&
                                        (cell.selected == 0 || cell.selected == 1)
                                  : cell.color == kNoColor && cell.present == 0 && cell.selected == 0;
            // Reports four cells at most, so that one broken board does not flood the report.
            if (!fine && wrongCells++ < 4)
                problems << "  - cell column " << c << " row " << r << " is colour " << cell.color << ", present "
                         << cell.present << ", selected " << cell.selected << '\n';
        }
    }
    if (game.style < Standard || game.style > BigShift) problems << "  - the style is " << game.style << '\n';
    if (game.feedIndex < 0 || game.feedIndex >= kFeedColumns) problems << "  - the feed index is " << game.feedIndex << '\n';
    if (now.status.scoreSlot != 0) problems << "  - the score slot is " << now.status.scoreSlot << '\n';
    // The two flags must be opposites, and countsForStats must be exactly 0 or 1, since the
    // negation gives no other value.
    if (game.countsForStats != !now.status.guestGame)
        problems << "  - counts " << game.countsForStats << " but guest " << now.status.guestGame << '\n';
    if (IsContinuousStyle(game.style) && now.status.gameInProgress) {
        for (int k = 0; k < kFeedColumns; ++k) {
            // Counts the colours from the start of the feed column, then the empty entries after
            // them. With 9 rows, 3 colours and 6 empty entries take e to 9 and pass. A colour
            // after an empty entry stops e early, and a column without colours has height 0; both
            // are reported.
            int e = 0;
            while (e < game.rows && game.feed.columns[k][e] >= 0 && game.feed.columns[k][e] < kColorCount) ++e;
            const int height = e;
            while (e < game.rows && game.feed.columns[k][e] == kNoColor) ++e;
            if (height == 0 || e != game.rows) {
                problems << "  - feed column " << k << " is not one to " << game.rows << " colours\n";
                break;
            }
        }
    }
    CheckShape(now, problems);
    CheckSelection(now, problems);
}

// Where the bubbles may be after the board settled, as the style settles it.
void Checker::CheckShape(const Records& now, std::ostringstream& problems) {
    const int columns = now.game.columns, rows = now.game.rows;
    auto present = [&](int c, int r) { return now.At(c, r).present != 0; };
    switch (now.game.style) {
    case Standard:
    case Continuous:
        for (int c = 0; c < columns; ++c) {
            // Rows count downwards, so the bottom one is rows - 1. Comparing direct neighbours is
            // enough, as any gap below a bubble has a place where the two touch.
            for (int r = 0; r + 1 < rows; ++r)
                if (present(c, r) && !present(c, r + 1)) {
                    problems << "  - column " << c << " has a bubble above a gap at row " << r + 1 << '\n';
                    return;
                }
            // Once the column is known to have no gaps, its bottom cell alone tells whether it is
            // empty.
            if (now.game.style == Continuous && !present(c, rows - 1)) {
                problems << "  - column " << c << " is empty in the continuous style\n";
                return;
            }
            // Columns close up to the right, so empty ones may stand only at the left edge.
            if (c + 1 < columns && present(c, rows - 1) && !present(c + 1, rows - 1)) {
                problems << "  - the empty column " << c + 1 << " is right of a full one\n";
                return;
            }
        }
        break;
    default:  // the shifting styles: every row slid to the right
        // A row such as ..AB is settled, while A.AB is reported at column 0.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c)
                if (present(c, r) && !present(c + 1, r)) {
                    problems << "  - row " << r << " has a gap right of column " << c << '\n';
                    return;
                }
    }
}

// A showing selection is one whole group of one colour, of two or more bubbles.
void Checker::CheckSelection(const Records& now, std::ostringstream& problems) {
    const int columns = now.game.columns, rows = now.game.rows;
    int count = 0, firstColumn = -1, firstRow = -1;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (now.At(c, r).selected) {
                // Any selected cell can start the search for the group, so the last one the scan
                // meets is kept.
                ++count;
                firstColumn = c;
                firstRow = r;
            }
    if (!now.runtime.selectionActive) {
        if (count || now.runtime.selectedCount || now.runtime.selectionValue)
            problems << "  - no selection shows, yet " << count << " cells are selected (count "
                     << now.runtime.selectedCount << ", value " << now.runtime.selectionValue << ")\n";
        return;
    }
    // Five selected cells, for example, need a count of 5 and a value of 20.
    if (count < 2 || count != now.runtime.selectedCount || now.runtime.selectionValue != PopValue(count)) {
        problems << "  - the selection has " << count << " cells, count " << now.runtime.selectedCount << ", value "
                 << now.runtime.selectionValue << '\n';
        return;
    }
    // The group of the tapped colour around one selected cell is exactly the selection.
    const int32_t color = now.At(firstColumn, firstRow).color;
    // A cell is marked as seen when it is put on the open list, not when it is taken off, so it is
    // counted once even if several neighbours lead to it.
    std::vector<char> seen(kMaxColumns * kMaxRows, 0);
    std::vector<std::pair<int, int>> open{{firstColumn, firstRow}};
    seen[firstColumn * kMaxRows + firstRow] = 1;
    int group = 0;
    while (!open.empty()) {
        const auto [c, r] = open.back();
        open.pop_back();
        ++group;
        // The search follows colour and not the selected marks, so it also finds bubbles that the
        // selection missed.
        if (!now.At(c, r).selected) {
            problems << "  - column " << c << " row " << r << " belongs to the group but is not selected\n";
            return;
        }
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nc = c + step[0], nr = r + step[1];
            if (nc < 0 || nr < 0 || nc >= columns || nr >= rows || seen[nc * kMaxRows + nr]) continue;
            if (!now.At(nc, nr).present || now.At(nc, nr).color != color) continue;
            seen[nc * kMaxRows + nr] = 1;
            open.push_back({nc, nr});
        }
    }
    // By now every bubble of the group is known to be selected, so a difference means that some
    // selected cells lie outside it. Two separate pairs, for example, give a count of 4 but a
    // group of 2.
    if (group != count) problems << "  - the selection of " << count << " is not one group (" << group << ")\n";
}

void Checker::CheckNewGame(const Records& now, std::ostringstream& problems) const {
    auto expect = [&problems](bool holds, const std::string& what) {
        if (!holds) problems << "  - new game: " << what << '\n';
    };
    expect(now.status.gameInProgress == 1, "not in progress");
    expect(now.Score() == 0 && now.game.moveCount == 0, "does not start at 0");
    // The options may name another style while a game runs, and After requires the running game to
    // keep its own. The choice has to show once a new game starts.
    expect(now.game.style == now.options.gameStyle, "not in the chosen style");
    expect(now.status.guestGame == now.options.guestMode, "guest or not against the options");
    // The continuous styles have their own number of rows on the same screen, while the columns
    // are the same for all styles.
    const int rows = IsContinuousStyle(now.game.style) ? run.continuousRows : run.rows;
    if (now.game.columns != run.columns || now.game.rows != rows)
        problems << "  - new game: the grid is " << now.game.columns << " x " << now.game.rows << ", not "
                 << run.columns << " x " << rows << '\n';
    expect(now.Count() == now.game.columns * now.game.rows, "the grid is not full");
    expect(now.runtime.undoAvailable == 0 && now.runtime.selectionActive == 0, "undo or a selection left over");
    if (IsContinuousStyle(now.game.style)) expect(now.game.feedIndex == 0, "the feed does not start at 0");
}

void Checker::CheckStatistics(const Records& was, const Records& now, std::ostringstream& problems,
                              bool reset) const {
    for (int s = 0; s < kStyleRecords; ++s) {
        const StyleRecord& got = now.stats.styles[s];
        // Only the first four records belong to styles. The ones after them must stay zero, their
        // best move included.
        const StyleRecord want = s < 4 ? expected[s] : StyleRecord{};
        const bool fine = got.games == want.games && got.totalScore == want.totalScore &&
                          got.totalMoves == want.totalMoves && got.highScore == want.highScore &&
                          std::all_of(std::begin(got.reserved), std::end(got.reserved), [](uint32_t v) { return v == 0; }) &&
                          (s < 4 || got.bestMove == 0) &&
                          (reset || got.bestMove >= was.stats.styles[s].bestMove);
        if (!fine)
            problems << "  - statistics of style " << s << ": games " << got.games << " total " << got.totalScore
                     << " moves " << got.totalMoves << " high " << got.highScore << " best " << got.bestMove
                     << "; expected games " << want.games << " total " << want.totalScore << " moves "
                     << want.totalMoves << " high " << want.highScore << " best at least "
                     << (reset ? 0 : was.stats.styles[s].bestMove) << '\n';
    }
}

// What a tap on the main window must have done.
void Checker::CheckTapEffect(const Records& was, const Tap& tap, const Records& now,
                             std::ostringstream& problems) const {
    // With a popup possibly open, the tap may not reach the board or the button, so nothing
    // definite can be required of it.
    if (tap.shown != Shown::Main || tap.popupMayBeOpen || !was.status.gameInProgress) return;
    // The seed is compared as well, because the move counts of two different games say nothing
    // about a pop.
    const bool popped = now.game.moveCount == was.game.moveCount + 1 && now.game.seed == was.game.seed;
    if (tap.kind == Tap::OnCell) {
        const Cell& cell = was.At(tap.column, tap.row);
        // While a selection shows, a tap on it pops it and a tap elsewhere only clears it.
        // Selecting another group therefore takes a second tap.
        if (was.runtime.selectionActive) {
            if (cell.selected && !popped) problems << "  - a tap on the selection did not pop it\n";
            if (!cell.selected && (popped || now.runtime.selectionActive))
                problems << "  - a tap beside the selection did more than clear it\n";
            return;
        }
        // A bubble can be selected if one of its four direct neighbours has the same colour; a
        // diagonal one does not count.
        bool pairs = false;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nc = tap.column + step[0], nr = tap.row + step[1];
            if (nc >= 0 && nr >= 0 && nc < was.game.columns && nr < was.game.rows && was.At(nc, nr).present &&
                was.At(nc, nr).color == cell.color)
                pairs = true;
        }
        const bool selects = cell.present && pairs;
        // Checked both ways: a bubble with a partner must become selected, and a lone bubble or a
        // gap must not.
        if (selects != (now.runtime.selectionActive && now.At(tap.column, tap.row).selected))
            problems << "  - the tap " << (selects ? "did not select its group" : "selected a lone bubble or a gap")
                     << '\n';
    } else if (tap.kind == Tap::Undo) {
        const bool undone = now.game.moveCount == was.game.moveCount - 1;
        // The move count must go back by one exactly when an undo was on offer before the tap.
        if (undone != (was.runtime.undoAvailable != 0)) problems << "  - the Undo button did not do as offered\n";
    }
}

void Checker::CheckFile(const Records& now, std::ostringstream& problems) const {
    std::ifstream file(stateFile, std::ios::binary);
    // The extra byte exposes a file that is too long, as the read then returns more than
    // kStateFileSize. A file that cannot be opened reads as 0 bytes and is reported too.
    std::vector<char> saved(kStateFileSize + 1);
    file.read(saved.data(), static_cast<std::streamsize>(saved.size()));
    if (file.gcount() != static_cast<std::streamsize>(kStateFileSize)) {
        problems << "  - the state file has " << file.gcount() << " bytes\n";
        return;
    }
    // The expected file is the raw bytes of the five records, one after the other. The order of
    // the add calls has to match the order in the file.
    std::vector<char> wanted;
    auto add = [&wanted](const auto& record) {
        const char* bytes = reinterpret_cast<const char*>(&record);
        wanted.insert(wanted.end(), bytes, bytes + sizeof record);
    };
    add(now.board);
    add(now.game);
    add(now.status);
    add(now.options);
    add(now.stats);
    // The selected marks are taken from the file itself, so they can never count as a difference.
    // This relies on the board coming first and starting with its cells, so that an offset in the
    // board is also the offset in the file.
    for (size_t cell = 0; cell < kMaxColumns * kMaxRows; ++cell) {
        const size_t selected = cell * sizeof(Cell) + offsetof(Cell, selected);
        std::memcpy(&wanted[selected], &saved[selected], sizeof(int32_t));
    }
    const auto differs = std::mismatch(wanted.begin(), wanted.end(), saved.begin());
    if (differs.first == wanted.end()) return;
    const size_t at = static_cast<size_t>(differs.first - wanted.begin());
    // Must list the records in the same order as the add calls above, or a difference would be
    // reported under the wrong name.
    static const std::pair<size_t, const char*> kBlocks[] = {
        {sizeof(Board), "board"}, {sizeof(GameState), "gameState"}, {sizeof(GameStatus), "gameStatus"},
        {sizeof(Options), "options"}, {sizeof(StyleStats), "styleStats"}};
    size_t start = 0;
    // Adds up the sizes until the differing byte falls inside a record, then gives its position
    // from the start of that record.
    for (const auto& [size, name] : kBlocks) {
        if (at < start + size) {
            problems << "  - the state file differs from the records in " << name << " at byte " << at - start
                     << '\n';
            return;
        }
        start += size;
    }
}

}  // namespace monkey
