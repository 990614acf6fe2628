// Dialogs and message boxes worked by keys: the focus through the tab stops, the focused
// control's keys, Return and Escape, and the focus rectangle that shows once keys are used.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"
#include "tests/support/template_writer.h"

namespace {

// These ids keep clear of IDOK and IDCANCEL, on which FormProc ends the dialog.
constexpr int kStaticId = 10, kButtonId = 11, kCheckId = 12, kListId = 13;
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A press: the key goes down and up again. Shift+Tab is kBackTab.
constexpr UINT kBackTab = 0x1000;
// Key codes fit in a byte, so kBackTab can stand in the same lists without being mistaken for one.
// It calls Press once more for the Tab, with Shift held around it.
void Press(UINT vk) {
    if (vk == kBackTab) {
        headless::Key(VK_SHIFT);
        Press(VK_TAB);
        // Shift must come up again, or the keys that follow would count as shifted.
        headless::Key(VK_SHIFT, false);
        return;
    }
    headless::Key(vk);
    headless::Key(vk, false);
}

void PressAll(const std::vector<UINT>& keys) {
    for (UINT vk : keys) Press(vk);
}

// GetWindowRect answers in screen pixels, which is what Tap takes.
void TapMiddleOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    headless::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Global because FormProc is a plain callback that can capture nothing. A test that opens several
// dialogs clears it before each one.
std::vector<WPARAM> commands;  // what the dialog heard, as WM_COMMAND's wParam

// Fills the list when the dialog opens, records the commands, and ends on OK or Cancel. The result
// carries the controls' state out, since they are gone once the dialog has ended.
INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (const char16_t* entry : {u"Standard", u"Continuous", u"Shift"})
            SendDlgItemMessageW(dialog, kListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        // A selection made by the program sends no CBN_SELCHANGE, so the recorded commands begin
        // with what the keys did.
        SendDlgItemMessageW(dialog, kListId, CB_SETCURSEL, 0, 0);
        // TRUE leaves the first focus to the dialog, which puts it on the first tab stop.
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    // Recorded before the dialog may end, so that the OK or Cancel itself is in the list.
    commands.push_back(wParam);
    // OK ends with the state of the check box and the list: 100 + 10 * checked + selection.
    if (LOWORD(wParam) == IDOK)
        EndDialog(dialog, 100 + 10 * SendDlgItemMessageW(dialog, kCheckId, BM_GETCHECK, 0, 0) +
                              SendDlgItemMessageW(dialog, kListId, CB_GETCURSEL, 0, 0));
    // 2 cannot be confused with an OK, whose results start at 100.
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
    return TRUE;
}

class DialogKeysTest : public DeviceTest {
protected:
    // The order of the items is the tab order: check box, button, list, and round again. The text
    // has no WS_TABSTOP and is passed over.
    void SetUp() override {
        DeviceTest::SetUp();
        commands.clear();
        owner = MakeMainWindow(DefWindowProcW, u"Owner");
        // A text that is no tab stop, then a check box, a button and a drop-down list that are.
        form.Item(SS_LEFT, 10, 5, 60, 10, kStaticId, kStatic, u"Options")
            .Item(BS_AUTOCHECKBOX | WS_TABSTOP, 10, 20, 80, 12, kCheckId, kButton, u"Sound")
            .Item(BS_PUSHBUTTON | WS_TABSTOP, 10, 40, 50, 14, kButtonId, kButton, u"Reset")
            .Item(CBS_DROPDOWNLIST | WS_TABSTOP, 10, 60, 66, 60, kListId, kComboBox);
    }

    // Does not return until the dialog ends, so the keys must be queued with WhenIdle before this
    // call.
    INT_PTR RunForm() { return DialogBoxIndirectParamW(nullptr, form.Get(), owner, FormProc, 0); }

    HWND owner = nullptr;
    TemplateWriter form{120, 100, u"Form"};
};

// The command a press of that button sends. The form has no OK or Cancel button, yet Return and
// Escape send the same values.
WPARAM Clicked(int id) { return MAKEWPARAM(id, BN_CLICKED); }

// Each case opens the form afresh, plays its keys in one go and compares both the result and the
// full list of commands.
TEST_F(DialogKeysTest, TheKeysWalkTheTabStopsAndWorkTheFocusedControl) {
    const WPARAM ok = Clicked(IDOK), cancel = Clicked(IDCANCEL), listChanged = MAKEWPARAM(kListId, CBN_SELCHANGE);
    struct Case {
        const char* what;
        // The first Tab or arrow only makes the focus visible where it is. Three Tabs therefore
        // end on the list, two steps past the check box, and two Shift+Tabs end there as well, one
        // step back round the start.
        std::vector<UINT> keys;
        std::vector<WPARAM> heard;
        INT_PTR result;  // 100 + 10 * checked + selection for OK, 2 for cancel
    } cases[] = {
        {"return is OK", {VK_RETURN}, {ok}, 100},
        {"escape is cancel", {VK_SPACE, VK_ESCAPE}, {Clicked(kCheckId), cancel}, 2},
        {"the focus starts on the first tab stop", {VK_SPACE, VK_RETURN}, {Clicked(kCheckId), ok}, 110},
        {"the first tab only shows it there", {VK_TAB, VK_SPACE, VK_RETURN}, {Clicked(kCheckId), ok}, 110},
        {"the next passes to the button", {VK_TAB, VK_TAB, VK_SPACE, VK_ESCAPE}, {Clicked(kButtonId), cancel}, 2},
        {"return presses the focused button", {VK_TAB, VK_TAB, VK_RETURN, VK_ESCAPE}, {Clicked(kButtonId), cancel}, 2},
        {"down steps the list", {VK_TAB, VK_TAB, VK_TAB, VK_DOWN, VK_DOWN, VK_RETURN}, {listChanged, listChanged, ok}, 102},
        {"and stops at its end",
         {VK_TAB, VK_TAB, VK_TAB, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {listChanged, listChanged, ok}, 102},
        {"up at its top says nothing", {kBackTab, kBackTab, VK_UP, VK_RETURN}, {ok}, 100},
        {"shift+tab wraps back to the list", {kBackTab, kBackTab, VK_DOWN, VK_RETURN}, {listChanged, ok}, 101},
        {"tab wraps round past the text",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_RETURN}, {Clicked(kCheckId), ok}, 110},
        {"space twice ticks and clears", {VK_SPACE, VK_SPACE, VK_RETURN}, {Clicked(kCheckId), Clicked(kCheckId), ok}, 100},
        {"space on the button does not tick the box",
         {VK_TAB, VK_TAB, VK_SPACE, kBackTab, VK_RETURN}, {Clicked(kButtonId), ok}, 100},
        {"right passes the focus on as tab does", {VK_RIGHT, VK_RIGHT, VK_SPACE, VK_ESCAPE}, {Clicked(kButtonId), cancel}, 2},
        {"left passes it back, round past the start", {VK_LEFT, VK_LEFT, VK_DOWN, VK_RETURN}, {listChanged, ok}, 101},
        {"other keys do nothing", {'A', VK_F1, VK_RETURN}, {ok}, 100},
        {"keys handled after space opened the list are the list's",
         {VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, {listChanged, ok}, 102},
    };
    for (const Case& c : cases) {
        commands.clear();
        // The keys run inside RunForm, once the dialog is up and idle; c is still alive then, so a
        // reference is enough.
        headless::WhenIdle([&] { PressAll(c.keys); });
        EXPECT_EQ(RunForm(), c.result) << c.what;
        EXPECT_EQ(commands, c.heard) << c.what;
    }
}

// A closed list reports each step of Down, an open one only the entry finally chosen: two Downs
// and Return give a single CBN_SELCHANGE. The result is 100 + 0 + 2 = 102.
TEST_F(DialogKeysTest, AFocusedListOpensBySpaceAndTakesItsOwnKeys) {
    commands.clear();
    headless::WhenIdle([] { PressAll({VK_TAB, VK_TAB, VK_TAB, VK_SPACE}); });
    headless::WhenIdle([] { PressAll({VK_DOWN, VK_DOWN, VK_RETURN}); });  // the open list's
    headless::WhenIdle([] { PressAll({VK_RETURN}); });                   // the dialog's OK
    EXPECT_EQ(RunForm(), 102);
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(kListId, CBN_SELCHANGE), Clicked(IDOK)}));

    // Escape closes the open list alone; the next Escape cancels.
    commands.clear();
    // F4 opens the list as Space does. The Down before Escape moves the highlight, but no change
    // is heard and the selection stays.
    headless::WhenIdle([] { PressAll({VK_TAB, VK_TAB, VK_TAB, VK_F4}); });
    headless::WhenIdle([] { PressAll({VK_DOWN, VK_ESCAPE}); });
    headless::WhenIdle([] { PressAll({VK_ESCAPE}); });
    EXPECT_EQ(RunForm(), 2);
    EXPECT_EQ(commands, (std::vector<WPARAM>{Clicked(IDCANCEL)}));
}

// Calling Key again without a release stands for the host's key repeat. Return and Space must
// ignore it, while Tab must obey it.
TEST_F(DialogKeysTest, AHeldKeyActsOnceButTabMovesOnWithIt) {
    headless::Key(VK_RETURN);  // down before the dialog opens, and held
    headless::WhenIdle([] {
        headless::Key(VK_RETURN);  // the host repeats it: it answers nothing
        headless::Key(VK_RETURN, false);
        headless::Key(VK_SPACE);
        headless::Key(VK_SPACE);  // the box ticks once
        headless::Key(VK_SPACE, false);
        // The focus already shows on the check box, so this Tab goes to the button and the repeat
        // to the list. If the repeat were ignored, the Down below would not reach the list.
        headless::Key(VK_TAB);
        headless::Key(VK_TAB);  // the focus moves on with each repeat: to the list
        headless::Key(VK_TAB, false);
        PressAll({VK_DOWN, VK_RETURN});
    });
    // 100, plus 10 for the box ticked once, plus 1 for the list stepped from entry 0 to entry 1.
    EXPECT_EQ(RunForm(), 111);
    EXPECT_EQ(commands, (std::vector<WPARAM>{Clicked(kCheckId), MAKEWPARAM(kListId, CBN_SELCHANGE), Clicked(IDOK)}));
}

// Where each control draws its focus rectangle: a corner of it, in the control's own pixels.
struct Corner {
    int id;
    int x, y;
} const kCorners[] = {{kCheckId, 13, 0}, {kButtonId, 3, 3}, {kListId, 2, 2}};

// The controls whose corner pixel is black.
std::vector<int> FramedControls(HWND dialog) {
    // Goes through all three controls, so a step that expects one id also shows that the other two
    // have no rectangle.
    std::vector<int> framed;
    for (const Corner& corner : kCorners)
        if (headless::WindowPixel(GetDlgItem(dialog, corner.id), corner.x, corner.y) == kBlack) framed.push_back(corner.id);
    return framed;
}

// All steps run in one dialog, each from the state the last one left. A tap moves the focus
// without showing it until a key has been used; after that a tap moves the visible rectangle too.
TEST_F(DialogKeysTest, TheFocusRectangleShowsOnlyOnceKeysAreUsedAndFollowsTheFocus) {
    struct Step {
        const char* what;
        std::function<void(HWND)> act;
        std::vector<int> framed;
    } steps[] = {
        {"none at first", [](HWND) {}, {}},
        {"a tap shows none", [](HWND dialog) { TapMiddleOf(GetDlgItem(dialog, kButtonId)); }, {}},
        {"a tap took the focus, and a key shows it", [](HWND) { Press(VK_SPACE); }, {kButtonId}},
        {"tab", [](HWND) { Press(VK_TAB); }, {kListId}},
        {"tab round to the box", [](HWND) { Press(VK_TAB); }, {kCheckId}},
        {"shift+tab", [](HWND) { Press(kBackTab); }, {kListId}},
        {"a tap moves it now", [](HWND dialog) { TapMiddleOf(GetDlgItem(dialog, kCheckId)); }, {kCheckId}},
    };
    for (const Step& step : steps) {
        // The window is looked up when the step runs, because the dialog does not exist while the
        // steps are being queued. The captured step refers to an element of the array, which
        // outlives this loop.
        headless::WhenIdle([&] { step.act(GetActiveWindow()); });
        // Looked at in an idle moment of its own, when the drawing caused by the action is done.
        headless::WhenIdle([&] { EXPECT_EQ(FramedControls(GetActiveWindow()), step.framed) << step.what; });
    }
    // Ends the dialog; without it RunForm would not return.
    headless::WhenIdle([] { Press(VK_ESCAPE); });
    EXPECT_EQ(RunForm(), 2);
}

// Tab, Space and Down find nothing to act on and must send no command, so the last key's command
// is the only one heard.
TEST_F(DialogKeysTest, ADialogWithoutTabStopsTakesReturnAndEscape) {
    TemplateWriter bare(100, 60, u"About");
    bare.Item(SS_CENTER, 0, 10, 100, 10, kStaticId, kStatic, u"Globbolino");
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
        commands.clear();
        headless::WhenIdle([vk] { PressAll({VK_TAB, VK_SPACE, VK_DOWN, vk}); });
        // The form's check box and list are missing here. Messages to them answer 0, so OK gives
        // 100 + 10 * 0 + 0.
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bare.Get(), owner, FormProc, 0), vk == VK_RETURN ? 100 : 2);
        EXPECT_EQ(commands, std::vector<WPARAM>{Clicked(vk == VK_RETURN ? IDOK : IDCANCEL)});
    }
}

// ----- message boxes -----

TEST_F(DialogKeysTest, AMessageBoxIsAnsweredByKeys) {
    // The default is the second button, No, so the default and the first button can be told apart.
    const UINT yesNo = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    struct Case {
        const char* what;
        UINT type;
        // The first arrow or Tab only shows the focus on the default button and the second moves
        // it. From No, one step either way reaches Yes, since there are two buttons and the focus
        // wraps.
        std::vector<UINT> keys;
        int answer;
    } cases[] = {
        {"return is the default", yesNo, {VK_RETURN}, IDNO},
        {"the first left only shows the focus", yesNo, {VK_LEFT, VK_RETURN}, IDNO},
        {"left, left, return", yesNo, {VK_LEFT, VK_LEFT, VK_RETURN}, IDYES},
        {"right wraps to yes", yesNo, {VK_RIGHT, VK_RIGHT, VK_RETURN}, IDYES},
        {"tab wraps to yes", yesNo, {VK_TAB, VK_TAB, VK_RETURN}, IDYES},
        {"and back to no", yesNo, {VK_LEFT, VK_LEFT, VK_RIGHT, VK_RETURN}, IDNO},
        {"space presses the focused button", yesNo, {VK_LEFT, VK_LEFT, VK_SPACE}, IDYES},
        {"escape is no, as closing it is", yesNo, {VK_LEFT, VK_LEFT, VK_ESCAPE}, IDNO},
        {"the first is the default without DEFBUTTON2", MB_YESNO, {VK_RETURN}, IDYES},
        {"escape is cancel", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"escape on a lone OK", MB_OK, {VK_ESCAPE}, IDOK},
    };
    for (const Case& c : cases) {
        headless::WhenIdle([&] { PressAll(c.keys); });
        EXPECT_EQ(MessageBoxW(owner, u"Start a new game?", u"New game?", c.type), c.answer) << c.what;
    }
}

// The marks of a push button: the dotted focus rectangle and the thick default frame.
struct Marks {
    bool focus, thick;
    // EXPECT_EQ needs this to compare two pairs of marks.
    bool operator==(const Marks& other) const { return focus == other.focus && thick == other.thick; }
};

// Lets a failed comparison print as, for example, "focus/thin".
std::ostream& operator<<(std::ostream& out, const Marks& marks) {
    return out << (marks.focus ? "focus" : "-") << "/" << (marks.thick ? "thick" : "thin");
}

Marks MarksOf(HWND button) {
    // (3, 3) is the corner of the focus rectangle, as in kCorners. Column 1 lies just inside the
    // outer line at column 0, so it is black only when the frame is thicker than one pixel.
    return {headless::WindowPixel(button, 3, 3) == kBlack, headless::WindowPixel(button, 1, 5) == kBlack};
}

// One box is used throughout, so each step's keys add to those before. Once keys move the focus,
// the thick frame goes with it and leaves the default button.
TEST_F(DialogKeysTest, AMessageBoxFramesThickTheButtonReturnAnswersWith) {
    // Step by step: what the keys did, then how Yes and No look.
    const Marks none{false, false}, thick{false, true}, focused{true, true};
    struct Step {
        std::vector<UINT> keys;
        Marks yes, no;
    } const steps[] = {
        {{}, none, thick},          // the default, before any key
        {{VK_SHIFT}, none, thick},  // a key the box does nothing with
        {{VK_RIGHT}, none, focused},
        {{VK_LEFT}, focused, none},
        {{VK_TAB}, none, focused},
        {{VK_TAB}, focused, none},
    };
    for (const Step& step : steps) {
        headless::WhenIdle([&] { PressAll(step.keys); });
        headless::WhenIdle([&] {
            HWND box = GetActiveWindow();
            // The marks are read in a later idle moment than the keys, after the buttons have been
            // redrawn.
            EXPECT_EQ(MarksOf(GetDlgItem(box, IDYES)), step.yes) << step.keys.size();
            EXPECT_EQ(MarksOf(GetDlgItem(box, IDNO)), step.no) << step.keys.size();
        });
    }
    // The last step left the focus on Yes, so Return answers Yes although the box was opened with
    // No as its default.
    headless::WhenIdle([] { Press(VK_RETURN); });
    EXPECT_EQ(MessageBoxW(owner, u"Start a new game?", u"New game?", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

// A dialog with a default button beside the others: the button with the thick frame is the one
// Return presses, and the frame follows the focus onto push buttons only.
TEST_F(DialogKeysTest, TheThickFrameIsWhereReturnPresses) {
    // Added after the fixture's items, this button is the fourth tab stop: the fourth Tab reaches
    // it and the fifth wraps to the check box.
    constexpr int kGoId = 14;
    form.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 40, 40, 14, kGoId, kButton, u"Go");
    const Marks none{false, false}, thick{false, true}, focused{true, true};
    struct Case {
        const char* what;
        std::vector<UINT> keys;
        Marks reset, go;
        // The button whose command Return must send. With the check box or the list focused, that
        // is the default button.
        int pressed;
    } cases[] = {
        {"at first the default", {}, none, thick, kGoId},
        {"the focus shown on the box leaves it there", {VK_TAB}, none, thick, kGoId},
        {"a push button with the focus takes it", {VK_TAB, VK_TAB}, focused, none, kButtonId},
        {"the list has the focus: the default again", {VK_TAB, VK_TAB, VK_TAB}, none, thick, kGoId},
        {"the default with the focus", {VK_TAB, VK_TAB, VK_TAB, VK_TAB}, none, focused, kGoId},
        {"back on the box", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB}, none, thick, kGoId},
    };
    for (const Case& c : cases) {
        commands.clear();
        headless::WhenIdle([&] { PressAll(c.keys); });
        headless::WhenIdle([&] {
            HWND dialog = GetActiveWindow();
            // Both frames are read before Return is pressed, so they show where it is about to go.
            EXPECT_EQ(MarksOf(GetDlgItem(dialog, kButtonId)), c.reset) << c.what;
            EXPECT_EQ(MarksOf(GetDlgItem(dialog, kGoId)), c.go) << c.what;
            Press(VK_RETURN);
        });
        // FormProc does not end on either button's command, so Escape is needed to close the
        // dialog.
        headless::WhenIdle([] { Press(VK_ESCAPE); });
        EXPECT_EQ(RunForm(), 2) << c.what;
        EXPECT_EQ(commands, (std::vector<WPARAM>{Clicked(c.pressed), Clicked(IDCANCEL)})) << c.what;
    }
}

}  // namespace
