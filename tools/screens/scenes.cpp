// The scenes of the screens tool (tools/screens/scenes.h).
#include "tools/screens/scenes.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "device/headless.h"
#include "engine/board.h"
#include "engine/game_state.h"
#include "persistence/state_file.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace scenes {
namespace {

namespace fs = std::filesystem;

// Plays scripted games on the headless device and has a picture taken after the steps that name
// one. PlayAll walks the scenes; for each, Scene builds a fresh device with its saved options and
// Play runs the whole program, feeding it one step per idle moment. The steps of a scene build on
// each other: each acts on the window, dialog or board that the one before left, so their order
// matters.
struct Step {
    std::string shot;               // the name of the picture taken after the action; empty: none
    std::function<void()> action;   // what the player does
};

// What the scenes being played share.
struct Run {
    fs::path work;
    int density = 1;
    Shot shoot;
    // Set by Scene for each scene and handed to the shoot callback with each picture.
    fs::path deviceRoot;
};
// Points at a local of PlayAll, so it is null outside that call and the helpers must not run then.
Run* run = nullptr;

// A cell with a neighbour of its colour; the first from the top left.
bool FindPair(int& column, int& row) {
    // Looking only down and right is enough: of two neighbours, one always has the other below or
    // to its right. The scan goes column by column, and on failure the outputs stay as they were.
    for (int c = 0; c < gameState.columns; ++c)
        for (int r = 0; r < gameState.rows; ++r) {
            const Cell& cell = CellAt(c, r);
            if (!cell.present) continue;
            if ((r + 1 < gameState.rows && CellAt(c, r + 1).present && CellAt(c, r + 1).color == cell.color) ||
                (c + 1 < gameState.columns && CellAt(c + 1, r).present && CellAt(c + 1, r).color == cell.color)) {
                column = c;
                row = r;
                return true;
            }
        }
    return false;
}

void TapCell(int column, int row) { headless::Tap(CellAt(column, row).x + 10, CellAt(column, row).y + 10 + 26); }

// While the board is unchanged this finds the same cell again, so a first call selects the group
// and a second pops it. Without a pair it does nothing, and the step's picture is still taken.
void TapFirstPair() {
    int column = 0, row = 0;
    if (FindPair(column, row)) TapCell(column, row);
}

void TapButton(UINT command) {
    const RECT button = headless::MenuBarButton(command);
    headless::Tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
}

// Posted, not sent: the step returns at once even if the command opens a modal dialog, which is
// then up by a later idle moment.
void Command(WPARAM command) { PostMessageW(mainWnd, WM_COMMAND, command, 0); }
// The target is whichever window is active when the step runs, so a dialog must have been opened
// by an earlier step.
void Answer(WPARAM command) { PostMessageW(GetActiveWindow(), WM_COMMAND, command, 0); }

// One run of the program from its saved state: the steps run one per idle moment, each
// followed by its picture.
void Play(const std::string& scene, std::vector<Step> steps) {
    size_t next = 0;
    // The lambda refers to locals of Play, which is sound because WinMain runs the program to its
    // end before Play returns.
    std::function<void()> idle = [&] {
        // The picture belongs to the previous step, taken only now that its messages have been
        // handled.
        if (next > 0 && !steps[next - 1].shot.empty()) run->shoot(scene, steps[next - 1].shot, run->deviceRoot);
        if (next == steps.size()) return;  // nothing more queued: the device closes its window
        headless::WhenIdle(idle);
        // The index moves on before the action runs, so an idle moment inside the action would get
        // the next step, not this one again.
        steps[next++].action();
    };
    headless::WhenIdle(idle);
    ClearAllRecords();
    WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
}

// A fresh device whose saved options are set by `prepare` before the program starts.
void Scene(const std::string& name, const std::function<void()>& prepare, std::vector<Step> steps) {
    run->deviceRoot = run->work / "device" / name;
    fs::remove_all(run->deviceRoot);
    headless::Start(run->deviceRoot);
    headless::SetDrawingDensity(run->density);
    headless::SeedRandom(1234);
    ClearAllRecords();
    LoadState();
    prepare();
    // The program started by Play reads its options from this file.
    SaveState();
    Play(name, std::move(steps));
}

// For steps that only take a picture; an empty std::function would throw when called.
const auto kNothing = [] {};

// The selection's score bubble shows after the timer.
void Wait() { headless::AdvanceClock(150); }

std::vector<Step> PlayAFewMoves() {
    return {
        {"start", kNothing},
        {"selected", [] { TapFirstPair(); }},
        {"bubble", Wait},
        {"popped", [] { TapFirstPair(); }},
        {"reselected", [] { TapFirstPair(); Wait(); }},
        {"popped-again", [] { TapFirstPair(); }},
        {"undone", [] { TapButton(IDM_UNDO); }},
    };
}

}  // namespace

void PlayAll(const fs::path& work, int density, const Shot& shoot) {
    Run thisRun{work, density, shoot, {}};
    run = &thisRun;

    for (int32_t style = Standard; style <= BigShift; ++style)
        Scene("style" + std::to_string(style), [style] { options.gameStyle = style; }, PlayAFewMoves());

    Scene("menus", kNothing,
          {
              {"start", kNothing},
              {"game-menu", [] { TapButton(IDM_GAME_MENU); }},
              {"closed", [] { headless::Tap(120, 100); }},
              {"info-menu", [] { TapButton(IDM_INFO_MENU); }},
              {"closed-again", [] { headless::Tap(120, 100); }},
              {"options", [] { Command(IDM_OPTIONS); }},
              {"options-list", [] {
                   RECT box{};
                   GetWindowRect(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET), &box);
                   headless::Tap(box.right - 5, (box.top + box.bottom) / 2);
               }},
              {"options-again", [] { headless::Tap(120, 300); }},
              {"options-closed", [] { Answer(IDOK); }},
              {"statistics", [] { Command(IDM_STATISTICS); }},
              {"statistics-closed", [] { Answer(IDOK); }},
              {"about", [] { Command(IDM_ABOUT); }},
              {"about-closed", [] { Answer(IDOK); }},
              {"selected", [] { TapFirstPair(); Wait(); }},
              {"confirm-new-game", [] { Command(IDM_NEW_GAME); }},
              {"kept-game", [] { Answer(IDNO); }},
              {"new-game-asked", [] { Command(IDM_NEW_GAME); }},
              {"new-game", [] { Answer(IDYES); }},
          });

    // A game whose last pair ends it: the result dialog, then the next game from its button.
    for (int32_t style : {Standard, Continuous}) {
        Scene("end" + std::to_string(style), [style] { options.gameStyle = style; },
              {
                  {"start", kNothing},
                  {"almost-done", [] {
                       for (int c = 0; c < gameState.columns; ++c)
                           for (int r = 0; r < gameState.rows; ++r) CellAt(c, r).color = (c + 2 * r) % 5;
                       // The pattern has no equal neighbours: colours differ by 1 across and 2
                       // down, modulo 5. This line makes exactly one pair. With bottom row 11,
                       // cell (0,11) goes from 2 to 3, matching (1,11), while the cell above it is
                       // 0.
                       CellAt(0, gameState.rows - 1).color = CellAt(1, gameState.rows - 1).color;
                       // The colours were written straight into the cells, so the window must be
                       // told to repaint.
                       InvalidateRect(mainWnd, nullptr, TRUE);
                   }},
                  {"result", [] { TapCell(0, gameState.rows - 1); TapCell(0, gameState.rows - 1); }},
                  {"next-game", [] { Answer(IDOK); }},
              });
    }

    // Set before Scene starts the device and removed after the run, so that later scenes don't
    // inherit it.
    setenv("GLOBBOLINO_COLORS", "4", 1);
    Scene("grey", kNothing, {{"start", kNothing}, {"bubble", [] { TapFirstPair(); Wait(); }}});
    unsetenv("GLOBBOLINO_COLORS");

    setenv("GLOBBOLINO_SCREEN", "480x640", 1);
    Scene("large", [] { options.gameStyle = Continuous; },
          {{"start", kNothing}, {"bubble", [] { TapFirstPair(); Wait(); }}, {"popped", [] { TapFirstPair(); }}});
    unsetenv("GLOBBOLINO_SCREEN");

    run = nullptr;
}

}  // namespace scenes
