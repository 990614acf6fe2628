// Modal dialogs from templates, their controls, and message boxes.
#include <functional>

#include "resources/resource.h"
#include "tests/support/device_fixture.h"
#include "tests/support/dialog_templates.h"
#include "tests/support/template_writer.h"
#include "device/src/handheld.h"
#include "device/src/windowing.h"
#include "device/inspect.h"

namespace {

// What the dialog procedure saw, and what the test has it do.
struct Seen {
    UINT message;
    WPARAM wParam;
    // With WM_INITDIALOG this is the value given to the call that opened the dialog; with a
    // control's WM_COMMAND it is the control's window.
    LPARAM lParam;
};
// Global because the dialog procedure is a plain callback. SetUp clears it, so several dialogs run
// in one test add to the same list.
std::vector<Seen> seen;
// What a test wants done with the messages; with none set, the procedure answers FALSE and the
// dialog does its default.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;

// Records a message before the handler sees it, so the list is in order of arrival even when the
// handler sends more. Painting is left out to keep the list to input, commands and set-up.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT && message != WM_ERASEBKGND) seen.push_back({message, wParam, lParam});
    return handler ? handler(dialog, message, wParam, lParam) : FALSE;
}

// The messages the owner window was painted with.
std::vector<UINT> ownerPaints;

// Records both painting messages and passes them on. A repaint without erasing shows up as
// WM_PAINT alone.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_ERASEBKGND) ownerPaints.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::u16string TextOf(HWND dialog, int id) {
    // Starts as zeros, so a control that does not exist reads as empty. With 64 units, at most 63
    // of text come back.
    WCHAR text[64] = {0};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// Serves for button labels as well, since a button's text is its window text.
std::u16string TitleOf(HWND window) {
    WCHAR text[64] = {0};
    GetWindowTextW(window, text, 64);
    return text;
}

// Taps by screen position, so the tap goes through the device's own choice of the window under it.
void TapMiddle(HWND window) {
    const RECT r = ScreenRect(window);
    headless::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Ends the dialog or message box on top.
void AnswerWith(int command) { SendMessageW(GetActiveWindow(), WM_COMMAND, command, 0); }

class DialogTest : public DeviceTest {
protected:
    // Also called directly by a test that needs a new device for each of its cases.
    void SetUp() override {
        DeviceTest::SetUp();
        seen.clear();
        handler = nullptr;
        ownerPaints.clear();
        owner = MakeMainWindow(OwnerProc, u"Owner", CreateSolidBrush(RGB(90, 140, 90)));
        // Creating the owner may have painted it; those messages are dropped so that a test counts
        // from here.
        ownerPaints.clear();
    }

    void TearDown() override {
        // The handler holds references to the test's locals, which are gone by now. It is dropped
        // before the device is taken down, so that no late message can call it.
        handler = nullptr;
        DeviceTest::TearDown();
    }

    // Blocks until the dialog ends and returns the value given to EndDialog; whatever should
    // happen meanwhile must be queued with WhenIdle first. The param arrives as the lParam of
    // WM_INITDIALOG.
    INT_PTR Run(const TemplateWriter& writer, LPARAM param = 0) {
        return DialogBoxIndirectParamW(nullptr, writer.Get(), owner, RecordingProc, param);
    }

    // Opens one of the program's own dialogs. The locked resource bytes are themselves the
    // template, so they are passed on as they are.
    INT_PTR RunProgramTemplate(int id) {
        HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
        const auto* data = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(nullptr, resource)));
        return DialogBoxIndirectParamW(nullptr, data, owner, RecordingProc, 0);
    }

    HWND owner = nullptr;
};

// ----- dialogs -----

TEST_F(DialogTest, InitDialogComesFirstAndTheControlsStandWhereTheTemplateSays) {
    // Sizes in a template are dialog units. A unit is 7/4 pixel across and 14/8 pixel down here,
    // so 120 by 100 units make a window of 210 by 175 pixels.
    TemplateWriter writer(120, 100, u"Settings");
    writer.Item(SS_LEFT, 10, 20, 60, 10, 10, kStatic, u"Score:")
        .Item(BS_PUSHBUTTON, 20, 40, 50, 14, 11, kButton, u"Again")
        .Item(BS_AUTOCHECKBOX, 10, 60, 80, 12, 12, u"Button", u"Sound")
        .Item(0, 10, 80, 40, 12, 13, kEdit)
        .Item(0, 60, 80, 40, 12, 14, u"NoSuchClass");
    // Kept outside the idle step, so that the handle can be tested after the dialog is gone.
    HWND dialog = nullptr;
    std::vector<Seen> atOpen;
    headless::WhenIdle([&] {
        dialog = GetActiveWindow();
        // Copied before the checks below send messages of their own.
        atOpen = seen;
        EXPECT_EQ(TitleOf(dialog), u"Settings");
        EXPECT_EQ(ScreenRect(dialog).left, 0);
        EXPECT_EQ(ScreenRect(dialog).top, headless::kBarHeight);
        EXPECT_EQ(ScreenRect(dialog).right, 120 * 7 / 4);
        EXPECT_EQ(ScreenRect(dialog).bottom, headless::kBarHeight + 100 * 14 / 8);
        struct Control {
            int id;
            int x, y, cx, cy;  // dialog units
            // The last two are empty for different reasons: 13 is an edit field with no text,
            // while 14 is of a class nobody registered and still gets a window in its place.
            std::u16string text;
        } controls[] = {{10, 10, 20, 60, 10, u"Score:"}, {11, 20, 40, 50, 14, u"Again"}, {12, 10, 60, 80, 12, u"Sound"},
                        {13, 10, 80, 40, 12, u""}, {14, 60, 80, 40, 12, u""}};
        for (const Control& c : controls) {
            HWND control = GetDlgItem(dialog, c.id);
            ASSERT_NE(control, nullptr) << c.id;
            // The dialog's corner is at (0, kBarHeight), so that offset turns a control's place
            // into screen pixels. The division drops fractions: x = 10 gives 70 / 4 = 17.
            const RECT r = ScreenRect(control);
            EXPECT_EQ(r.left, c.x * 7 / 4) << c.id;
            EXPECT_EQ(r.top, headless::kBarHeight + c.y * 14 / 8) << c.id;
            EXPECT_EQ(r.right - r.left, c.cx * 7 / 4) << c.id;
            EXPECT_EQ(r.bottom - r.top, c.cy * 14 / 8) << c.id;
            EXPECT_EQ(TextOf(dialog, c.id), c.text) << c.id;
        }
        // A control that does not exist answers 0 or an empty text, and setting its text fails,
        // rather than anything breaking.
        EXPECT_EQ(SendDlgItemMessageW(dialog, 99, BM_GETCHECK, 0, 0), 0) << "no such control";
        EXPECT_EQ(TextOf(dialog, 99), u"");
        EXPECT_FALSE(SetDlgItemTextW(dialog, 99, u"x"));
        EXPECT_TRUE(SetDlgItemTextW(dialog, 10, u"Total:"));
        EXPECT_EQ(TextOf(dialog, 10), u"Total:");
        EndDialog(dialog, 42);
    });
    // 1234 must reach WM_INITDIALOG, and the 42 given to EndDialog must come back as the result.
    EXPECT_EQ(Run(writer, 1234), 42);
    ASSERT_FALSE(atOpen.empty());
    EXPECT_EQ(atOpen.front().message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(atOpen.front().lParam, 1234);
    EXPECT_NE(atOpen.front().wParam, 0u) << "the first control";
    EXPECT_FALSE(IsWindow(dialog)) << "destroyed when it ends";
}

// With DS_SETFONT the template carries a font size and a face name between the title and the
// controls. Reading them wrongly would shift all that follows, so the controls' texts are the
// proof.
TEST_F(DialogTest, ATemplateWithAFontIsReadToItsControls) {
    TemplateWriter writer(100, 60, u"Font", 0x80C80000 | DS_SETFONT);
    writer.Item(SS_CENTER, 0, 10, 100, 10, 20, kStatic, u"Centred").Item(BS_DEFPUSHBUTTON, 25, 30, 50, 14, 21, kButton, u"OK");
    headless::WhenIdle([] {
        HWND dialog = GetActiveWindow();
        EXPECT_EQ(TextOf(dialog, 20), u"Centred");
        EXPECT_EQ(TextOf(dialog, 21), u"OK");
        EndDialog(dialog, 3);
    });
    EXPECT_EQ(Run(writer), 3);
}

// Opens the program's own templates and holds each control against the place stored for it.
// Everything must lie below the navigation bar, above row 294 and, with the exceptions noted
// below, inside the 240 columns.
TEST_F(DialogTest, TheProgramsTemplatesFitBetweenTheBars) {
    for (int id : {IDD_SCORE, IDD_SCORE_CONTINUOUS, IDD_HIGH_SCORE, IDD_HIGH_SCORE_CONTINUOUS, IDD_GUEST, IDD_OPTIONS,
                   IDD_STATISTICS, IDD_ABOUT}) {
        // Shows that the step really ran: a dialog that ended early would otherwise pass without a
        // single check.
        bool checked = false;
        headless::WhenIdle([&] {
            HWND dialog = GetActiveWindow();
            const RECT area = ScreenRect(dialog);
            EXPECT_EQ(area.top, headless::kBarHeight) << id;
            EXPECT_LE(area.right, 240) << id;
            EXPECT_LE(area.bottom, 294) << id;
            // Pictures take their bitmap's size; a drop-down list is one row high until it opens.
            for (const StoredControl& c : StoredControls(id)) {
                // The low five bits of a static control's style are its kind. Other classes use
                // the same bits for kinds of their own, hence the test of isStatic.
                if ((c.style & 0x1F) == SS_BITMAP && c.isStatic) continue;
                // The place worked out from the template, used as it is for a control that cannot
                // be looked up.
                RECT r{c.x * 7 / 4, headless::kBarHeight + c.y * 14 / 8, (c.x + c.cx) * 7 / 4, headless::kBarHeight + (c.y + c.cy) * 14 / 8};
                // 0xFFFF is the id given to controls that need none. Several may share it, so
                // GetDlgItem could not tell them apart.
                if (c.id != 0xFFFF) r = ScreenRect(GetDlgItem(dialog, c.id));
                EXPECT_EQ(r.left, c.x * 7 / 4) << id << " control " << c.id;
                EXPECT_EQ(r.top, headless::kBarHeight + c.y * 14 / 8) << id << " control " << c.id;
                EXPECT_GE(r.left, 0) << id << " control " << c.id;
                EXPECT_LE(r.bottom, 294) << id << " control " << c.id;
                // A left-aligned text may reach past the screen's edge: the short numbers of the
                // result lines start inside and never reach it.
                if (!(c.isStatic && (c.style & 0x1F) == SS_LEFT)) {
                    EXPECT_LE(r.right, 240) << id << " control " << c.id;
                }
            }
            checked = true;
            EndDialog(dialog, 0);
        });
        RunProgramTemplate(id);
        EXPECT_TRUE(checked) << id;
    }
}

TEST_F(DialogTest, ATapOnAButtonSendsItsCommandAndHelpReachesTheDialog) {
    TemplateWriter writer(120, 100, u"Buttons");
    writer.Item(BS_PUSHBUTTON, 20, 40, 50, 14, 11, kButton, u"Again").Item(SS_LEFT, 10, 10, 60, 10, 10, kStatic, u"Text");
    HWND button = nullptr;
    handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == 11) EndDialog(dialog, 7);
        // TRUE says that the command or the help request has been dealt with.
        return message == WM_COMMAND || message == WM_HELP;
    };
    headless::WhenIdle([&] {
        button = GetDlgItem(GetActiveWindow(), 11);
        TapMiddle(GetDlgItem(GetActiveWindow(), 10));  // a static text takes the tap and says nothing
        headless::Tap(227, 13);                         // the navigation bar's help
    });
    // By this idle moment the taps before have been handled, so the help request comes first in
    // the list.
    headless::WhenIdle([&] { TapMiddle(button); });
    EXPECT_EQ(Run(writer), 7);
    std::vector<Seen> heard;
    // WM_LBUTTONDOWN is let through the filter too, so a tap on the static text that fell through
    // to the dialog would show as a third message.
    for (const Seen& s : seen)
        if (s.message == WM_HELP || s.message == WM_COMMAND || s.message == WM_LBUTTONDOWN) heard.push_back(s);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, static_cast<UINT>(WM_HELP));
    EXPECT_EQ(heard[1].message, static_cast<UINT>(WM_COMMAND));
    // A control's command has its id in the low word, the notification in the high word, and its
    // window in lParam.
    EXPECT_EQ(heard[1].wParam, MAKEWPARAM(11, BN_CLICKED));
    EXPECT_EQ(heard[1].lParam, reinterpret_cast<LPARAM>(button));
}

// The handler ends the dialog on IDCANCEL alone, so the result 5 shows that WM_CLOSE reached it as
// that command.
TEST_F(DialogTest, ClosingADialogIsItsCancelAndOtherCommandsLeaveItOpen) {
    TemplateWriter writer(100, 60, u"Close");
    handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) return FALSE;
        EndDialog(dialog, 5);
        return TRUE;
    };
    bool openAfterCommand = false;
    headless::WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        AnswerWith(IDOK);
        // AnswerWith sends rather than posts, so the command has been handled when this line asks
        // whether the dialog is still there.
        openAfterCommand = IsWindowVisible(dialog) && GetActiveWindow() == dialog;
        // Posted, so it is handled by the dialog's own loop after this step returns.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Run(writer), 5);
    EXPECT_TRUE(openAfterCommand) << "the dialog itself ends on no command";
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileItRunsAndRepaintsAfterwardsWithoutErasing) {
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"dialog", [this] { Run(TemplateWriter(100, 60, u"Modal")); }},
        {"message box", [this] { MessageBoxW(owner, u"Sure?", u"Question", MB_YESNO); }},
    };
    for (const Case& c : cases) {
        // Starts as true, so the check below fails if the step never ran.
        bool ownerEnabled = true;
        HWND shown = nullptr;
        headless::WhenIdle([&] {
            ownerEnabled = IsWindowEnabled(owner);
            shown = GetActiveWindow();
            // Cleared while the dialog is up: what is recorded from here on belongs to its
            // closing.
            ownerPaints.clear();
            // One step serves both cases: the command answers the message box, while the dialog,
            // which has no handler, ignores it and needs EndDialog.
            AnswerWith(IDNO);
            EndDialog(shown, 0);
        });
        c.run();
        EXPECT_NE(shown, owner) << c.what;
        EXPECT_FALSE(ownerEnabled) << c.what;
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        EXPECT_EQ(GetActiveWindow(), owner) << c.what;
        // The owner's repaint waits in the queue until the loop runs. It must be one WM_PAINT with
        // no WM_ERASEBKGND.
        headless::RunUntilIdle();
        EXPECT_EQ(ownerPaints, std::vector<UINT>{WM_PAINT}) << c.what;
    }
}

TEST_F(DialogTest, DialogsAndMessageBoxesAreDrawnWithoutPacing) {
    TemplateWriter writer(120, 100, u"Paint");
    writer.Item(SS_LEFT, 10, 10, 60, 10, 10, kStatic, u"Text").Item(BS_PUSHBUTTON, 20, 40, 50, 14, 11, kButton, u"Go");
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"dialog", [&] { Run(writer); }},
        {"message box", [this] { MessageBoxW(owner, u"Sure?", u"Question", MB_YESNO); }},
    };
    for (const Case& c : cases) {
        // The count is taken before the window opens and again when it is up and idle. An
        // unchanged count means that nothing drawn in between was paced.
        const uint64_t before = headless::PacedDraws();
        uint64_t open = 0;
        headless::WhenIdle([&] {
            open = headless::PacedDraws();
            AnswerWith(IDNO);
            EndDialog(GetActiveWindow(), 0);
        });
        c.run();
        EXPECT_EQ(open, before) << c.what;
    }
}

// The dialog is painted over in red and only the dialog is invalidated. Its button must still be
// drawn again, and after the dialog's background, or the frame would be lost.
TEST_F(DialogTest, InvalidatingADialogRepaintsItsControlsOverIt) {
    TemplateWriter writer(120, 100, u"Paint");
    writer.Item(SS_LEFT, 10, 10, 60, 10, 10, kStatic, u"Text").Item(BS_PUSHBUTTON, 20, 40, 50, 14, 11, kButton, u"Go");
    headless::WhenIdle([] {
        HWND dialog = GetActiveWindow();
        HWND button = GetDlgItem(dialog, 11);
        // Column 0 is the outer line of the button; it is checked first so that the same pixel
        // means something later.
        EXPECT_EQ(headless::WindowPixel(button, 0, 5), RGB(0, 0, 0)) << "the button's frame";
        HDC dc = GetDC(dialog);
        RECT all{0, 0, 240, 268};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(dialog, dc);
        // FALSE asks for no erasing, yet the dialog paints its own white over the red.
        InvalidateRect(dialog, nullptr, FALSE);
        headless::RunUntilIdle();
        // (200, 150) lies inside the dialog's 210 by 175 pixels and clear of both controls.
        EXPECT_EQ(headless::WindowPixel(dialog, 200, 150), RGB(255, 255, 255)) << "the dialog's white";
        EXPECT_EQ(headless::WindowPixel(button, 0, 5), RGB(0, 0, 0)) << "the frame, drawn after the dialog";
        // Inside the frame, where no red may be left. No key has been used, so there is no focus
        // rectangle at (3, 3) either.
        EXPECT_EQ(headless::WindowPixel(button, 3, 3), RGB(255, 255, 255));
        EndDialog(dialog, 0);
    });
    Run(writer);
}

// Two modal loops are running, a message box inside a dialog, and both must end. The box then
// gives the answer that closing it would give: No, Cancel, or OK when there is nothing else.
TEST_F(DialogTest, ClosingTheDesktopOrTheQuitMessageEndsEveryModalLoop) {
    TemplateWriter writer(100, 60, u"Outer");
    struct Case {
        const char* what;
        UINT boxType;
        int answer;  // the box inside the dialog
        bool quit;
    } cases[] = {
        {"desktop, yes/no", MB_YESNO, IDNO, false},
        {"desktop, ok/cancel", MB_OKCANCEL, IDCANCEL, false},
        {"desktop, ok", MB_OK, IDOK, false},
        {"quit", MB_YESNO, IDNO, true},
    };
    for (const Case& c : cases) {
        SetUp();  // a fresh device: the closed desktop has asked the owner to close
        int answer = 0;
        // Set after SetUp, which clears it. WM_INITDIALOG posts WM_USER, so the box opens from the
        // dialog's running loop and not while the dialog is still being made.
        handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG) PostMessageW(dialog, WM_USER, 0, 0);
            if (message != WM_USER) return message == WM_INITDIALOG;
            // Queued just before the box opens, so the quit message is posted inside the innermost
            // loop. The other cases queue nothing, and the device closes the desktop once it is
            // idle.
            if (c.quit) headless::WhenIdle([] { PostQuitMessage(3); });
            answer = MessageBoxW(dialog, u"Inner", u"Inner", c.boxType);
            return TRUE;
        };
        // Nobody called EndDialog, so the dialog ends with 0.
        EXPECT_EQ(Run(writer), 0) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        MSG msg{};
        if (c.quit) {
            // GetMessageW returns 0 for the quit message. Each modal loop has to hand it on, exit
            // code included, or the program's main loop would go on running.
            EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0)) << "the quit message stays for the loop outside";
            EXPECT_EQ(msg.wParam, 3u);
        }
    }
}

TEST_F(DialogTest, APictureTakesItsBitmapsSizeAndAMissingOneShowsNothing) {
    TemplateWriter writer(120, 100, u"Pictures");
    writer.Item(SS_BITMAP, 4, 8, 11, 11, 30, u"Static", BUBBLESET_COLOR)
        .Item(SS_BITMAP, 4, 80, 11, 11, 31, kStatic, u"NO_SUCH_PICTURE");
    // Loaded a second time, apart from the dialog, to compare sizes and pixels with.
    HBITMAP expected = LoadBitmapW(nullptr, BUBBLESET_COLOR);
    BITMAP size{};
    ASSERT_TRUE(GetObjectW(expected, sizeof size, &size));
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, expected);
    headless::WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        HWND picture = GetDlgItem(dialog, 30);
        const RECT r = ScreenRect(picture);
        // 4 units across are 4 * 7 / 4 = 7 pixels, and 8 units down are 8 * 14 / 8 = 14.
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.top, headless::kBarHeight + 14);
        EXPECT_EQ(r.right - r.left, size.bmWidth);
        EXPECT_EQ(r.bottom - r.top, size.bmHeight);
        // One point near each of two opposite corners: a picture that was stretched, shifted or
        // cut would differ at one of them.
        for (POINT at : {POINT{5, 5}, POINT{size.bmWidth - 3, size.bmHeight - 3}})
            EXPECT_EQ(headless::WindowPixel(picture, at.x, at.y), GetPixel(source, at.x, at.y));
        HWND missing = GetDlgItem(dialog, 31);
        // With no bitmap to take a size from, the template's 11 units stay: 11 * 7 / 4 = 19 pixels
        // of plain white.
        EXPECT_EQ(ScreenRect(missing).right - ScreenRect(missing).left, 11 * 7 / 4);
        EXPECT_EQ(headless::WindowPixel(missing, 5, 5), RGB(255, 255, 255));
        EndDialog(dialog, 0);
    });
    Run(writer);
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(source);
    DeleteObject(expected);
}

// ----- message boxes -----

TEST_F(DialogTest, AMessageBoxAnswersWithTheButtonChosen) {
    struct Case {
        const char* what;
        UINT type;
        // Called with the box once it is up; it taps a button or sends a command.
        std::function<void(HWND)> answer;
        int expected;
    } cases[] = {
        {"tap on No", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, [](HWND box) { TapMiddle(GetDlgItem(box, IDNO)); }, IDNO},
        {"tap on Yes", MB_YESNO, [](HWND box) { TapMiddle(GetDlgItem(box, IDYES)); }, IDYES},
        {"command Yes", MB_YESNO, [](HWND) { AnswerWith(IDYES); }, IDYES},
        {"a command it has no button for, then Cancel", MB_OKCANCEL,
         [](HWND) {
             // This box has no Yes button, so the command must leave it open. Had it ended the
             // box, the answer would be IDYES and not IDCANCEL.
             AnswerWith(IDYES);
             AnswerWith(IDCANCEL);
         },
         IDCANCEL},
        {"tap on OK", MB_OK | MB_ICONEXCLAMATION, [](HWND box) { TapMiddle(GetDlgItem(box, IDOK)); }, IDOK},
    };
    for (const Case& c : cases) {
        std::u16string title;
        headless::WhenIdle([&] {
            HWND box = GetActiveWindow();
            title = TitleOf(box);
            c.answer(box);
        });
        EXPECT_EQ(MessageBoxW(owner, u"Start a new game?", u"New game?", c.type), c.expected) << c.what;
        EXPECT_EQ(title, u"New game?") << c.what;
    }
}

// Each case is one box in one language. Its labels are read from the button windows, and the
// default button is recognised by its frame.
TEST_F(DialogTest, AMessageBoxShowsItsButtonsInTheInterfacesLanguageWithTheDefaultFramedThicker) {
    constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    struct Case {
        LANGID language;
        UINT type;
        std::vector<std::pair<int, std::u16string>> buttons;
        int defaultButton;
    } cases[] = {
        {kChinese, MB_OK, {{IDOK, u"确定"}}, IDOK},
        {kChinese, MB_OKCANCEL, {{IDOK, u"确定"}, {IDCANCEL, u"取消"}}, IDOK},
        {kChinese, MB_YESNO | MB_DEFBUTTON2, {{IDYES, u"是"}, {IDNO, u"否"}}, IDNO},
        {kEnglish, MB_OK, {{IDOK, u"OK"}}, IDOK},
        {kEnglish, MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, IDOK},
        {kEnglish, MB_YESNO | MB_DEFBUTTON2, {{IDYES, u"Yes"}, {IDNO, u"No"}}, IDNO},
    };
    for (const Case& c : cases) {
        // Set before the box is opened, so that its buttons are made in this language.
        headless::SetLanguage(c.language);
        headless::WhenIdle([&] {
            HWND box = GetActiveWindow();
            for (const auto& [id, text] : c.buttons) {
                HWND button = GetDlgItem(box, id);
                ASSERT_NE(button, nullptr) << text.size();
                EXPECT_EQ(TitleOf(button), text);
                // Column 1 is just inside the outer line: black in the thick frame of the default
                // button, white in a thin one.
                const COLORREF inner = headless::WindowPixel(button, 1, 10);
                EXPECT_EQ(inner, id == c.defaultButton ? RGB(0, 0, 0) : RGB(255, 255, 255)) << "button " << id;
            }
            // Any button the box has will end it; the answer does not matter here.
            AnswerWith(c.buttons.front().first);
        });
        MessageBoxW(owner, u"Text", u"Caption", c.type);
    }
}

// The box is opened from the dialog's own handler, so its loop runs inside the dialog's. The steps
// queued below are taken in turn by whichever loop is innermost at the time.
TEST_F(DialogTest, AMessageBoxInsideADialogReturnsToTheDialog) {
    TemplateWriter writer(120, 100, u"Statistics");
    writer.Item(BS_DEFPUSHBUTTON, 20, 40, 50, 14, 11, kButton, u"Reset");
    std::vector<int> answers;
    handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message != WM_COMMAND || LOWORD(wParam) != 11) return FALSE;
        // Does not return until the box is answered, so answers grows in the order of the answers.
        answers.push_back(MessageBoxW(dialog, u"Really reset?", u"Reset?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        if (answers.back() == IDYES) EndDialog(dialog, 9);
        return TRUE;
    };
    HWND dialog = nullptr;
    // Starts as true, so that a step that never ran cannot pass the check below.
    bool dialogEnabledDuringBox = true;
    headless::WhenIdle([&] {
        dialog = GetActiveWindow();
        TapMiddle(GetDlgItem(dialog, 11));
    });
    // No leaves the dialog open, and the next step must find it active again.
    headless::WhenIdle([&] { AnswerWith(IDNO); });
    headless::WhenIdle([&] {
        EXPECT_EQ(GetActiveWindow(), dialog) << "the dialog again, after No";
        TapMiddle(GetDlgItem(dialog, 11));
    });
    headless::WhenIdle([&] {
        // The dialog is the box's owner and is disabled meanwhile, just as the main window is for
        // the dialog.
        dialogEnabledDuringBox = IsWindowEnabled(dialog);
        EXPECT_EQ(TitleOf(GetActiveWindow()), u"Reset?");
        TapMiddle(GetDlgItem(GetActiveWindow(), IDYES));
    });
    EXPECT_EQ(Run(writer), 9);
    // Both taps on Reset opened a box, and the second answer ended the dialog with 9.
    EXPECT_EQ(answers, (std::vector<int>{IDNO, IDYES}));
    EXPECT_FALSE(dialogEnabledDuringBox);
    EXPECT_EQ(GetActiveWindow(), owner);
}

// ----- check boxes and drop-down lists -----

TEST_F(DialogTest, ACheckBoxTogglesOnATapAndTellsItsDialog) {
    TemplateWriter writer(120, 100, u"Options");
    writer.Item(BS_AUTOCHECKBOX, 10, 30, 80, 12, 41, kButton, u"Sound");
    std::vector<LRESULT> states;
    int clicks = 0;
    handler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        // The whole wParam is compared, so another notification from the same box would not be
        // counted.
        if (message == WM_COMMAND && wParam == MAKEWPARAM(41, BN_CLICKED)) ++clicks;
        return FALSE;
    };
    headless::WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        states.push_back(SendDlgItemMessageW(dialog, 41, BM_GETCHECK, 0, 0));
        // Set by message, not by a tap: the state changes, but the dialog is not told.
        SendDlgItemMessageW(dialog, 41, BM_SETCHECK, BST_CHECKED, 0);
        states.push_back(SendDlgItemMessageW(dialog, 41, BM_GETCHECK, 0, 0));
        TapMiddle(GetDlgItem(dialog, 41));
    });
    headless::WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        states.push_back(SendDlgItemMessageW(dialog, 41, BM_GETCHECK, 0, 0));
        TapMiddle(GetDlgItem(dialog, 41));
    });
    headless::WhenIdle([&] {
        states.push_back(SendDlgItemMessageW(GetActiveWindow(), 41, BM_GETCHECK, 0, 0));
        EndDialog(GetActiveWindow(), 0);
    });
    Run(writer);
    // Unticked at first, ticked by the message, cleared by the first tap and ticked by the second.
    // Three changes, but two clicks.
    EXPECT_EQ(states, (std::vector<LRESULT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
    EXPECT_EQ(clicks, 2);
}

// Goes through the list's messages without opening it: indexes from 0, CB_ERR for one outside the
// list, and a text that follows the selection.
TEST_F(DialogTest, ADropDownListHoldsItsEntriesAndItsSelection) {
    TemplateWriter writer(120, 100, u"Lists");
    writer.Item(CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 66, 60, 46, kComboBox);
    headless::WhenIdle([] {
        HWND dialog = GetActiveWindow();
        auto send = [&](UINT message, WPARAM w = 0, LPARAM l = 0) { return SendDlgItemMessageW(dialog, 46, message, w, l); };
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR) << "nothing selected at first";
        EXPECT_EQ(TextOf(dialog, 46), u"");
        // The answer is the new entry's index. Entries stay in the order they were added.
        EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"标准")), 0);
        EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"大挪移")), 1);
        EXPECT_EQ(send(CB_SETCURSEL, 1), 1);
        EXPECT_EQ(send(CB_GETCURSEL), 1);
        EXPECT_EQ(TextOf(dialog, 46), u"大挪移");
        // Filled with x first: the text has three units, so without a closing zero the comparison
        // below would go on into the fourth and fifth.
        WCHAR text[16] = {u'x', u'x', u'x', u'x', u'x'};
        EXPECT_EQ(send(CB_GETLBTEXTLEN, 1), 3);
        EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
        EXPECT_EQ(std::u16string(text), u"大挪移") << "with its zero";
        // With two entries, index 2 is one past the end. The -1 in the next check becomes the
        // largest WPARAM and must be refused as well.
        EXPECT_EQ(send(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), CB_ERR);
        EXPECT_EQ(send(CB_GETLBTEXTLEN, static_cast<WPARAM>(-1)), CB_ERR);
        // Fails and also clears the selection, as the next check shows.
        EXPECT_EQ(send(CB_SETCURSEL, 5), CB_ERR) << "an index beyond the list";
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
        const RECT closed = ScreenRect(GetDlgItem(dialog, 46));
        // The template's height of 60 units would be 105 pixels; the closed window takes one row
        // of it.
        EXPECT_EQ(closed.bottom - closed.top, 18) << "one row high when closed";
        EndDialog(dialog, 0);
    });
    Run(writer);
}

TEST_F(DialogTest, ATapOpensTheListAndATapOnAnEntryChoosesIt) {
    // One list near the top opens downwards, one near the bottom upwards.
    TemplateWriter writer(136, 153, u"Lists");
    // The second list starts 140 * 14 / 8 = 245 pixels down the dialog, too near the bottom for
    // the 74 pixels that its four entries need.
    writer.Item(CBS_DROPDOWNLIST, 59, 20, 66, 60, 46, kComboBox).Item(CBS_DROPDOWNLIST, 59, 140, 66, 60, 48, kComboBox);
    struct Case {
        int id;
        int entry;       // the entry tapped
        bool upwards;
    } cases[] = {{46, 2, false}, {48, 1, true}};
    for (const Case& c : cases) {
        std::vector<WPARAM> changes;
        handler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            // Gathers the lists' ids rather than a count, so a change reported by the wrong list
            // would show.
            if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) changes.push_back(LOWORD(wParam));
            return FALSE;
        };
        // Measured while the list is closed; the place of the open list is worked out from it in a
        // later step.
        RECT closed{};
        headless::WhenIdle([&] {
            HWND dialog = GetActiveWindow();
            for (const char16_t* entry : {u"标准", u"连续", u"移位", u"大挪移"})
                SendDlgItemMessageW(dialog, c.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessageW(dialog, c.id, CB_SETCURSEL, 0, 0);
            closed = ScreenRect(GetDlgItem(dialog, c.id));
            TapMiddle(GetDlgItem(dialog, c.id));
        });
        headless::WhenIdle([&] {
            // A tap beside the open list only closes it.
            headless::Tap(5, 200);
        });
        headless::WhenIdle([&] {
            // The tap beside the list has changed nothing. This step opens the list once more, so
            // that an entry can be chosen.
            EXPECT_EQ(SendDlgItemMessageW(GetActiveWindow(), c.id, CB_GETCURSEL, 0, 0), 0);
            TapMiddle(GetDlgItem(GetActiveWindow(), c.id));
        });
        headless::WhenIdle([&] {
            // Open, the list is four rows of 18 pixels and a line of frame at top and bottom, 74
            // in all. Upwards, it ends where the closed one begins.
            const int listTop = c.upwards ? closed.top - (4 * 18 + 2) : closed.bottom;
            // One pixel of frame, the rows before the entry, then half a row: entry 2 is tapped 1
            // + 36 + 9 = 46 pixels below the top.
            headless::Tap(closed.left + 10, listTop + 1 + 18 * c.entry + 9);
        });
        headless::WhenIdle([&] {
            EXPECT_EQ(SendDlgItemMessageW(GetActiveWindow(), c.id, CB_GETCURSEL, 0, 0), c.entry) << c.id;
            EndDialog(GetActiveWindow(), 0);
        });
        Run(writer);
        // The list was opened twice, but only the choice was reported.
        EXPECT_EQ(changes, std::vector<WPARAM>{static_cast<WPARAM>(c.id)});
    }
}

// ----- lists longer than the screen -----

// The options dialog's bubble-set list with `count` entries, "set 0" to "set N", the first chosen.
class LongListTest : public DialogTest {
protected:
    // Only prepares the dialog. It must be followed by Run, which opens it and plays the steps.
    void Open(int count, int selected = 0) {
        std::vector<std::u16string> names;
        for (int i = 0; i < count; ++i) names.push_back(u"set " + device::ToUtf16(std::to_string(i)));
        OpenNamed(names, selected);
    }
    // The list of these names, opened by a tap unless `tap` is false.
    void OpenNamed(const std::vector<std::u16string>& names, int selected, bool tap = true) {
        // The names are copied into the handler, because the caller's vector may be gone before
        // the dialog opens.
        handler = [this, names, selected](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG) {
                for (const std::u16string& entry : names)
                    SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
                SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_SETCURSEL, selected, 0);
            }
            // Setting the selection above sends no notification, so changes holds what input did.
            if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) changes.push_back(LOWORD(wParam));
            if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 0);
            return message == WM_COMMAND;
        };
        // Queued here and therefore run before the steps that Run adds. The closed list is
        // measured before the tap opens it.
        headless::WhenIdle([this, tap] {
            closed = ScreenRect(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
            if (tap) TapMiddle(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
        });
    }
    // Then the steps, each at its own idle moment, and the dialog ends; the choice is returned.
    int Run(std::vector<std::function<void()>> steps) {
        // Hides the Run of the base class, which takes a template. Each step gets an idle moment
        // of its own, so the drawing and messages of the one before are finished.
        for (auto& step : steps) headless::WhenIdle(step);
        // Remains CB_ERR if the last step never runs, which no expected entry equals.
        int chosen = CB_ERR;
        headless::WhenIdle([&] {
            chosen = static_cast<int>(SendDlgItemMessageW(GetActiveWindow(), IDC_BUBBLE_SET, CB_GETCURSEL, 0, 0));
            AnswerWith(IDOK);
        });
        RunProgramTemplate(IDD_OPTIONS);
        return chosen;
    }
    // An open list is a window of its own, so null here means that no list is open.
    static HWND List() { return FindWindowW(u"DropDownList", nullptr); }
    // The thumb's top: the first black row of the scroll bar's middle column below its up arrow.
    int ThumbTop() const {
        // The scan leaves out the frame and an arrow at either end, 1 + 13 = 14 pixels. The bar's
        // 13 columns end one short of the right edge, which puts the middle one at right - 8.
        // Without a thumb the answer is -1.
        const RECT list = ScreenRect(List());
        for (int y = list.top + 14; y < list.bottom - 14; ++y)
            if (headless::ScreenPixel(list.right - 8, y) == RGB(0, 0, 0)) return y;
        return -1;
    }
    void TapRow(int row) const {
        // The row counts from the top of what is shown, not from the first entry: in a scrolled
        // list row 0 may be entry 50.
        const RECT list = ScreenRect(List());
        headless::Tap(list.left + 10, list.top + 1 + 18 * row + 9);
    }
    RECT closed{};
    std::vector<WPARAM> changes;
};

// Three entries take 3 * 18 + 2 = 56 pixels and fit below. Fifteen would take 272, more than
// either side has, so the list opens above with ten whole rows, 182 pixels, and a scroll bar.
TEST_F(LongListTest, AListTooLongOpensOnTheRoomierSideInWholeRowsWithAScrollBar) {
    struct Case {
        int count;
        bool below;
        int rows;  // shown at once
    } cases[] = {{3, true, 3}, {15, false, 10}, {60, false, 10}};
    for (const Case& c : cases) {
        Open(c.count);
        RECT list{};
        COLORREF rightColumn = 0;  // where a scroll bar has its down arrow
        Run({[&] {
            ASSERT_NE(List(), nullptr);
            list = ScreenRect(List());
            // This pixel is black inside a down arrow and white where the rows reach the edge,
            // which tells whether there is a scroll bar.
            rightColumn = headless::ScreenPixel(list.right - 8, list.bottom - 10);  // a down arrow's
            // A tap outside closes the list, so that the last step of Run finds the dialog without
            // it.
            headless::Tap(5, 300);
        }});
        EXPECT_EQ(list.left, closed.left) << c.count;
        EXPECT_EQ(list.right, closed.right) << c.count;
        EXPECT_EQ(list.bottom - list.top, 18 * c.rows + 2) << c.count;
        if (c.below) {
            EXPECT_EQ(list.top, closed.bottom) << c.count;
            EXPECT_EQ(rightColumn, RGB(255, 255, 255)) << "no scroll bar when it fits";
        } else {
            EXPECT_EQ(list.bottom, closed.top) << c.count;
            EXPECT_GE(list.top, headless::kBarHeight) << "clear of the navigation bar";
            EXPECT_EQ(rightColumn, RGB(0, 0, 0)) << c.count << ": the scroll bar";
        }
    }
}

TEST_F(LongListTest, TheLastOfSixtyIsChosenByPagingAndArrowsAndTheFirstByTheWheel) {
    Open(60);
    // With 60 entries and ten rows the list can start at entry 50 at most. Five pages of nine
    // bring it to 45, five arrows to 50, and the last two arrows must do nothing; row 9 is then
    // entry 59.
    const int chosen = Run({[&] {
                                // Five pages of nine rows, then arrows to the end and two more.
                                const RECT list = ScreenRect(List());
                                // Just above the down arrow, in the bar's track. The thumb is
                                // still above this point at each of the five taps, so each one
                                // pages down.
                                for (int i = 0; i < 5; ++i) headless::Tap(list.right - 7, list.bottom - 20);
                                for (int i = 0; i < 7; ++i) headless::Tap(list.right - 7, list.bottom - 5);
                            },
                            [&] {
                                ASSERT_NE(List(), nullptr) << "the scroll bar keeps the list open";
                                // From the bottom edge up: one pixel of frame, 13 of arrow and 25
                                // of thumb.
                                EXPECT_EQ(ThumbTop(), ScreenRect(List()).bottom - 1 - 13 - 25) << "the thumb at the end";
                                TapRow(9);
                            }});
    EXPECT_EQ(chosen, 59);
    // Paging and scrolling report nothing; the one change is the entry tapped.
    EXPECT_EQ(changes, std::vector<WPARAM>{IDC_BUBBLE_SET});

    Open(60, 59);
    const int first = Run({[&] {
                               // With the last entry selected the thumb is at the end of its way,
                               // 182 - 39 = 143 pixels below the top.
                               EXPECT_GT(ThumbTop(), ScreenRect(List()).top + 100) << "opens at its selection";
                               // More than enough notches to go back the 50 entries, so the
                               // scrolling must also stop at the start.
                               for (int i = 0; i < 30; ++i) device::InputWheel(1);
                           },
                           [&] { TapRow(0); }});
    EXPECT_EQ(first, 0);
}

TEST_F(LongListTest, DraggingTheThumbScrollsInProportion) {
    // Halfway down its travel shows the middle of the list: entries 25 to 34.
    Open(60);
    EXPECT_EQ(Run({[&] {
                       const RECT list = ScreenRect(List());
                       // The thumb can travel the list's 182 pixels less the frame, two arrows and
                       // its own 25: 129. Half of that is 64, and 64 / 129 of 50 entries is 24.8,
                       // which gives entry 25. The thumb is held 2 pixels below its top, and that
                       // distance is kept while dragging.
                       const int grab = ThumbTop() + 2, x = list.right - 7, travel = 182 - 2 - 2 * 13 - 25;
                       headless::Tap(x, grab);
                       device::InputDrag(x, grab + travel / 2);
                   },
                   [&] { TapRow(0); }}),
              25);
    // Past the end stops at the end; once lifted, the stylus drags nothing.
    Open(60);
    EXPECT_EQ(Run({[&] {
                       const RECT list = ScreenRect(List());
                       headless::Tap(list.right - 7, ThumbTop() + 2);
                       // Well below the list: the thumb stops at its end, with entry 50 at the
                       // top.
                       device::InputDrag(list.right - 7, list.bottom + 40);
                       device::InputLift();
                       // After the lift this must not scroll back. Row 9 would be entry 9 and not
                       // 59 if it did.
                       device::InputDrag(list.right - 7, list.top);
                   },
                   [&] { TapRow(9); }}),
              59);
}

// The frame is one pixel wide and belongs to no row. A tap on it must close the list with the
// selection kept and nothing reported.
TEST_F(LongListTest, ATapOnTheFrameOnlyClosesTheList) {
    // Where on the frame, given the list's screen rectangle: each edge, of a list that scrolls
    // (an entry follows the last one shown) and of one that does not.
    struct Case {
        const char* what;
        int count;
        std::function<POINT(const RECT&)> where;
    } cases[] = {
        {"the bottom edge, an entry below", 60, [](const RECT& r) { return POINT{r.left + 10, r.bottom - 1}; }},
        {"the top edge", 60, [](const RECT& r) { return POINT{r.left + 10, r.top}; }},
        {"the left edge", 60, [](const RECT& r) { return POINT{r.left, r.top + 30}; }},
        {"the left edge, a short list", 3, [](const RECT& r) { return POINT{r.left, r.top + 30}; }},
        {"the right edge, a short list", 3, [](const RECT& r) { return POINT{r.right - 1, r.top + 30}; }},
        {"the bottom edge, a short list", 3, [](const RECT& r) { return POINT{r.left + 10, r.bottom - 1}; }},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the changes of the case before have to go.
        changes.clear();
        Open(c.count, 1);
        // Hides the fixture's rectangle of the same name; here it tells whether the list had
        // closed by the next idle moment.
        bool closed = false;
        const int chosen = Run({[&] {
                                    ASSERT_NE(List(), nullptr);
                                    const POINT at = c.where(ScreenRect(List()));
                                    headless::Tap(at.x, at.y);
                                },
                                [&] { closed = List() == nullptr; }});
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(chosen, 1) << c.what;
        // A tap 30 pixels down is level with row (30 - 1) / 18 = 1, the entry already chosen, so
        // the selection alone would prove little. An open list reports even a choice of the same
        // entry, so silence shows that none was made.
        EXPECT_TRUE(changes.empty()) << c.what;
    }
}

TEST_F(LongListTest, TheKeysMoveTheHighlightInViewAndChooseIt) {
    Open(60);
    COLORREF bottomRow = 0;
    const int chosen = Run({[&] {
                                // Must not wrap to the end or leave the list: twelve steps down
                                // from the first entry are to give exactly 12.
                                headless::Key(VK_UP);  // nothing above the first
                                // The key is not released in between, so the highlight follows
                                // each repeat.
                                for (int i = 0; i < 12; ++i) headless::Key(VK_DOWN);
                            },
                            [&] {
                                const RECT list = ScreenRect(List());
                                // Ten rows are shown, so with entry 12 just scrolled into view the
                                // list starts at entry 3 and the highlight is in the bottom row.
                                // The pixel is at the row's left margin.
                                bottomRow = headless::ScreenPixel(list.left + 2, list.bottom - 5);
                                headless::Key(VK_RETURN);
                            }});
    EXPECT_EQ(bottomRow, RGB(24, 60, 132)) << "the twelfth entry down, highlighted at the bottom";
    EXPECT_EQ(chosen, 12);
    EXPECT_EQ(changes, std::vector<WPARAM>{IDC_BUBBLE_SET});

    changes.clear();
    Open(60, 30);
    const int kept = Run({[&] {
        // Moves the highlight to 31, which Escape then discards.
        headless::Key(VK_DOWN);
        headless::Key(VK_ESCAPE);
        // The list closes while the key is being handled, with no idle moment needed.
        EXPECT_EQ(List(), nullptr);
    }});
    EXPECT_EQ(kept, 30) << "escape keeps the selection";
    EXPECT_TRUE(changes.empty());
}

// The bubble sets of a player with many: names by their first letters, and twenty-four greys.
std::vector<std::u16string> ManySets() {
    // In alphabetical order whatever the case, so the two names with A stand together, as do the
    // three with B.
    std::vector<std::u16string> names = {u"amber", u"Aqua", u"Berry", u"Blue", u"Blues", u"Coral"};
    // The number is padded to two digits. Six names come before, so GreyNN is entry NN + 5, and
    // typing "Grey1" finds Grey10, entry 15, before any other.
    for (int i = 1; i <= 24; ++i) names.push_back(u"Grey" + device::ToUtf16((i < 10 ? "0" : "") + std::to_string(i)));
    return names;
}

TEST_F(LongListTest, HomeEndThePagesAndANamesLettersMoveInAnOpenAndAClosedList) {
    // Each case is played on an open list and on a closed one, and both must end on the same
    // entry. Letters typed in a row build up a name; a repeated letter that no name starts with
    // twice goes on to the next name with that letter.
    const std::vector<std::u16string> names = ManySets();  // Grey01 is entry 6, Grey24 entry 29
    constexpr UINT kPause = 0, kControlB = 1;               // not keys: a pause in the typing; Ctrl+B
    struct Case {
        const char* what;
        // The entry selected at the start. The search for a single letter begins after it: B from
        // entry 4 goes round to entry 2.
        int from;
        std::vector<UINT> keys;
        int chosen;
    } cases[] = {
        {"home", 15, {VK_HOME}, 0},
        {"end", 3, {VK_END}, 29},
        {"page down: a row less than the list shows", 0, {VK_NEXT}, 9},
        {"twice", 0, {VK_NEXT, VK_NEXT}, 18},
        {"and stops at the end", 25, {VK_NEXT}, 29},
        {"page up", 29, {VK_PRIOR}, 20},
        {"and stops at the top", 4, {VK_PRIOR}, 0},
        {"a letter: the first name with it", 0, {'B'}, 2},
        {"more letters: the name they start", 0, {'B', 'L'}, 3},
        {"a whole name", 0, {'B', 'L', 'U', 'E', 'S'}, 4},
        {"digits too", 0, {'G', 'R', 'E', 'Y', '1'}, 15},
        {"the same letter again: the next name with it", 0, {'B', 'B'}, 3},
        {"and round to the first", 4, {'B'}, 2},
        {"the letter of the entry shown looks past it, in any case", 1, {'A'}, 0},
        {"after a pause a new name", 3, {'B', kPause, 'A'}, 0},
        {"a name no entry has moves nothing", 3, {'Z'}, 3},
        {"nor letters that start none", 0, {'B', 'X'}, 2},
        {"a letter with Control is not the list's", 0, {kControlB}, 0},
    };
    auto press = [&](UINT vk) {
        // Long enough for the letters typed so far to be forgotten. In the case that uses it, B
        // goes from Blue to Blues; without the pause "BA" would match no name and stay there
        // instead of reaching amber.
        if (vk == kPause) return headless::AdvanceClock(1500);
        if (vk == kControlB) headless::Key(VK_CONTROL);
        headless::Key(vk == kControlB ? 'B' : vk);
        headless::Key(vk == kControlB ? 'B' : vk, false);
        if (vk == kControlB) headless::Key(VK_CONTROL, false);
    };
    for (bool open : {true, false}) {
        for (const Case& c : cases) {
            changes.clear();
            OpenNamed(names, c.from, open);
            // A closed list has no highlighted row to find, so it passes from the start.
            bool highlightShown = !open;
            const int chosen = Run({[&] {
                                        if (!open) {  // Shift+Tab shows the focus, then takes it round to the list
                                            headless::Key(VK_SHIFT);
                                            for (int i = 0; i < 2; ++i) headless::Key(VK_TAB), headless::Key(VK_TAB, false);
                                            headless::Key(VK_SHIFT, false);
                                        }
                                        for (UINT vk : c.keys) press(vk);
                                    },
                                    [&] {
                                        // The keys have already changed a closed list's selection,
                                        // so there is nothing to confirm.
                                        if (!open) return;
                                        const RECT list = ScreenRect(List());
                                        // One pixel in the left margin of each row shown, 18
                                        // apart, looking for the highlight's colour. A highlight
                                        // scrolled out of view would leave this false.
                                        for (int y = list.top + 10; y < list.bottom; y += 18)
                                            highlightShown |= headless::ScreenPixel(list.left + 2, y) == RGB(24, 60, 132);
                                        // Makes the highlighted entry the list's selection, which
                                        // Run then reads.
                                        headless::Key(VK_RETURN);
                                    }});
            const char* where = open ? "open" : "closed";
            EXPECT_EQ(chosen, c.chosen) << where << ": " << c.what;
            EXPECT_TRUE(highlightShown) << where << ": " << c.what << ": scrolled into view";
            // Return in an open list reports a change even for the entry that was already chosen.
            // A closed list reports only when the keys moved the selection.
            EXPECT_EQ(changes.empty(), !open && c.chosen == c.from) << where << ": " << c.what << ": heard of";
        }
    }
}

// Looks at the same long name in the closed list and in a row of the open one, with a short name
// beside each to show that the test can tell them apart.
TEST_F(LongListTest, ANameTooLongForItsRowEndsInAnEllipsis) {
    // The right end of a name's ink, in screen pixels: whether its last few columns hold ink
    // only in the bottom third of the text, as the three dots of an ellipsis do.
    auto endsInDots = [](const RECT& row) {
        auto inkIn = [&](int x) {
            for (int y = row.top; y < row.bottom; ++y)
                if (headless::ScreenPixel(x, y) == RGB(0, 0, 0)) return true;
            return false;
        };
        // The range starts inside out, so the first black pixel sets both ends.
        int right = row.right - 1, top = row.bottom, bottom = row.top;
        while (right >= row.left && !inkIn(right)) --right;
        // Covers the last eleven columns up to the right end of the ink. Letters there would be
        // taller than the four rows that dots may take.
        for (int x = right - 10; x <= right; ++x)
            for (int y = row.top; y < row.bottom; ++y)
                if (headless::ScreenPixel(x, y) == RGB(0, 0, 0)) top = std::min(top, y), bottom = std::max(bottom, y);
        // A row without ink leaves right before the left edge and counts as no dots.
        return right >= row.left && bottom - top <= 3;
    };
    const std::u16string longName = u"Bubbles of a summer evening by the sea";
    // Each starts as the opposite of what is expected, so a step that did not run fails the test.
    bool closedDots = false, shortDots = true, openDots = false, openShortDots = true;
    OpenNamed({u"Aqua", longName, u"Coral"}, 1, false);
    Run({[&] {
             const RECT text = ScreenRect(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
             // Leaves out the frame and the arrow at the right, whose black pixels would be taken
             // for the end of the text.
             closedDots = endsInDots({text.left + 1, text.top + 1, text.right - 14, text.bottom - 1});
             SendDlgItemMessageW(GetActiveWindow(), IDC_BUBBLE_SET, CB_SETCURSEL, 2, 0);
             // Draws the new text at once; it is examined in the next step.
             UpdateWindow(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
         },
         [&] {
             const RECT text = ScreenRect(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
             shortDots = endsInDots({text.left + 1, text.top + 1, text.right - 14, text.bottom - 1});
             TapMiddle(GetDlgItem(GetActiveWindow(), IDC_BUBBLE_SET));
         },
         [&] {
             const RECT list = ScreenRect(List());  // Aqua, the long name, Coral highlighted
             // Rows are 18 pixels high after one of frame: the first is from 1 to 19, the second
             // from 19 to 37. The highlighted third row has other colours and is not examined.
             openShortDots = endsInDots({list.left + 1, list.top + 1, list.right - 1, list.top + 19});
             openDots = endsInDots({list.left + 1, list.top + 19, list.right - 1, list.top + 37});
             // Closes the list with nothing chosen, so the dialog can be answered.
             headless::Key(VK_ESCAPE);
         }});
    EXPECT_TRUE(closedDots) << "the closed list";
    EXPECT_FALSE(shortDots) << "a name that fits is whole";
    EXPECT_TRUE(openDots) << "the open list's row";
    EXPECT_FALSE(openShortDots);
}

// ----- how they look -----

TEST_F(DialogTest, PicturesOfAResultDialogAnOpenListAndAMessageBox) {
    // A result dialog as the game shows it: full screen, "ok" in the navigation bar.
    handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        // Sets the dialog up as a result screen: an empty menu bar below, full size, and a done
        // button in the navigation bar, which sends IDOK.
        if (message == WM_INITDIALOG) {
            SHMENUBARINFO bar{};
            // The call takes the record's size from here, so it is set before SHCreateMenuBar.
            bar.cbSize = sizeof bar;
            bar.hwndParent = dialog;
            bar.dwFlags = SHCMBF_EMPTYBAR;
            SHCreateMenuBar(&bar);
            SHINITDLGINFO setUp{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
            SHInitDialog(&setUp);
            const std::pair<int, const char16_t*> values[] = {{IDC_SCORE_GAME, u"210"},
                                                              {IDC_SCORE_BONUS, u"100"},
                                                              {IDC_SCORE_TOTAL, u"310"},
                                                              {IDC_SCORE_AVERAGE, u"83.33"},
                                                              {IDC_SCORE_GAMES, u"3"}};
            for (const auto& [id, text] : values) SetDlgItemTextW(dialog, id, text);
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 0);
        return message == WM_COMMAND;
    };
    headless::WhenIdle([&] {
        // Saved while the dialog stands idle, so the picture has it fully drawn.
        EXPECT_TRUE(headless::SaveScreen(root / "result_dialog.png"));
        headless::Tap(223, 13);  // the navigation bar's ok
    });
    EXPECT_EQ(RunProgramTemplate(IDD_SCORE), 0);

    // The new handler fills the lists and then calls this copy for the rest. The copy is needed
    // because handler itself is replaced: calling it by name would call the new one again without
    // end.
    auto options = handler;
    handler = [options](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            for (const char16_t* entry : {u"标准", u"连续", u"移位", u"大挪移"})
                SendDlgItemMessageW(dialog, IDC_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            for (const char16_t* entry : {u"彩色", u"灰度"})
                SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessageW(dialog, IDC_STYLE, CB_SETCURSEL, 1, 0);
            SendDlgItemMessageW(dialog, IDC_BUBBLE_SET, CB_SETCURSEL, 0, 0);
            // The boxes are ticked by message, so the picture shows both states' marks without any
            // tap.
            SendDlgItemMessageW(dialog, IDC_SOUND, BM_SETCHECK, BST_CHECKED, 0);
            SendDlgItemMessageW(dialog, IDC_EXPLOSIONS, BM_SETCHECK, BST_CHECKED, 0);
        }
        return options(dialog, message, wParam, lParam);
    };
    // Opens the style list in one idle moment, so that the next can save it open over the dialog.
    headless::WhenIdle([] { TapMiddle(GetDlgItem(GetActiveWindow(), IDC_STYLE)); });
    headless::WhenIdle([&] {
        EXPECT_TRUE(headless::SaveScreen(root / "options_dialog.png"));
        // The command goes to the active window and ends the dialog, although its list is still
        // open.
        AnswerWith(IDOK);
    });
    EXPECT_EQ(RunProgramTemplate(IDD_OPTIONS), 0);

    headless::WhenIdle([&] {
        EXPECT_TRUE(headless::SaveScreen(root / "message_box.png"));
        // No is both the command sent and the answer expected from the box.
        AnswerWith(IDNO);
    });
    EXPECT_EQ(MessageBoxW(owner, u"是否要开始新游戏?", u"新游戏?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
}

}  // namespace
