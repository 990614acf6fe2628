// The names of resources/resource.h against the compiled resources: each names a resource of
// its kind, a control of its dialog or a command of the menu bar, and nothing in the resources
// goes without a name.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "device/inspect.h"
#include "engine/game_state.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"
#include "tests/support/dialog_templates.h"

namespace {

using ResourceIds = DeviceTest;

// The game counts along these runs of ids from their first: the style names and the rows of the
// statistics follow the order of the styles.
static_assert(IDS_STYLE_CONTINUOUS == IDS_STYLE_STANDARD + Continuous);
static_assert(IDS_STYLE_SHIFT == IDS_STYLE_STANDARD + Shift);
static_assert(IDS_STYLE_BIG_SHIFT == IDS_STYLE_STANDARD + BigShift);
// A row of the statistics takes three ids, so the row of a style starts 3 * style after the
// standard one.
static_assert(IDC_CONTINUOUS_GAMES == IDC_STANDARD_GAMES + 3 * Continuous);
static_assert(IDC_SHIFT_GAMES == IDC_STANDARD_GAMES + 3 * Shift);
static_assert(IDC_BIG_SHIFT_GAMES == IDC_STANDARD_GAMES + 3 * BigShift);
// Inside a row the average comes right after the games and the high score after the average.
static_assert(IDC_BIG_SHIFT_AVERAGE == IDC_BIG_SHIFT_GAMES + 1 && IDC_BIG_SHIFT_HIGH_SCORE == IDC_BIG_SHIFT_GAMES + 2);

LPCWSTR Id(int number) { return MAKEINTRESOURCEW(number); }
// The two overloads let one macro take ids of both kinds: a number is turned into the pointer form
// the resource calls expect, a text name is passed on as it is.
LPCWSTR Id(const char16_t* name) { return name; }

// Windows has no RT_ constant for sounds, so their type is given by its text.
const WCHAR kWave[] = u"WAVE";

struct NamedResource {
    const char* name;
    LPCWSTR id;
    LPCWSTR type;
};

// `#id` keeps the identifier as it is written in the list, while `Id(id)` gets the value it stands
// for, so a failure can print the name.
#define RESOURCE(id, type) {#id, Id(id), type}
// This list is read in both directions: one test looks up each row in the program, another looks
// for a row matching each resource. A resource added to the program therefore needs a row here,
// and a removed one must lose its row.
const NamedResource kResources[] = {
    RESOURCE(IDR_MENU_BAR, RT_RCDATA),
    RESOURCE(IDI_GLOBBOLINO, RT_GROUP_ICON),
    RESOURCE(IDI_DESKTOP_WINDOW, RT_GROUP_ICON),
    RESOURCE(IDR_MAIN_MENU, RT_MENU),
    RESOURCE(IDR_ACCELERATORS, RT_ACCELERATOR),
    RESOURCE(IDD_SCORE, RT_DIALOG),
    RESOURCE(IDD_SCORE_CONTINUOUS, RT_DIALOG),
    RESOURCE(IDD_HIGH_SCORE, RT_DIALOG),
    RESOURCE(IDD_HIGH_SCORE_CONTINUOUS, RT_DIALOG),
    RESOURCE(IDD_GUEST, RT_DIALOG),
    RESOURCE(IDD_ABOUT, RT_DIALOG),
    RESOURCE(IDD_OPTIONS, RT_DIALOG),
    RESOURCE(IDD_STATISTICS, RT_DIALOG),
    RESOURCE(BUBBLESET_COLOR, RT_BITMAP),
    RESOURCE(BUBBLESET_GRAY, RT_BITMAP),
    RESOURCE(BMP_GAME_OVER, RT_BITMAP),
    RESOURCE(BMP_HIGH_SCORE, RT_BITMAP),
    RESOURCE(BMP_OPTIONS, RT_BITMAP),
    RESOURCE(BMP_STATS, RT_BITMAP),
    RESOURCE(BMP_ABOUT, RT_BITMAP),
    RESOURCE(WAV_POP, kWave),
    RESOURCE(WAV_WOOPOP, kWave),
    RESOURCE(WAV_END, kWave),
    RESOURCE(WAV_HIGHSCORE, kWave),
    RESOURCE(WAV_UNDO, kWave),
};

// An id with its name, for the messages.
struct NamedId {
    const char* name;
    int id;
};
#define NAMED(id) {#id, id}

// The set of these ids must equal the set of strings found in the program, so a string added to or
// dropped from the table has to be followed here.
const NamedId kStrings[] = {
    NAMED(IDS_GAME_MENU),         NAMED(IDS_INFO_MENU),        NAMED(IDS_SCORE),
    NAMED(IDS_STYLE_STANDARD),    NAMED(IDS_STYLE_CONTINUOUS), NAMED(IDS_STYLE_SHIFT),
    NAMED(IDS_STYLE_BIG_SHIFT),   NAMED(IDS_COLOR_SET),        NAMED(IDS_GREY_SET),
    NAMED(IDS_NEW_GAME_QUESTION), NAMED(IDS_NEW_GAME_CAPTION), NAMED(IDS_RESET_QUESTION),
    NAMED(IDS_RESET_CAPTION),
    NAMED(IDS_SAVE_FAILED),       NAMED(IDS_SAVE_CAPTION),     NAMED(IDS_SAVE_DENIED),
    NAMED(IDS_SAVE_DISK_FULL),    NAMED(IDS_SAVE_NO_FOLDER),   NAMED(IDS_SAVE_FOLDER_IN_WAY),
    NAMED(IDS_SAVE_UNREAD),       NAMED(IDS_SAVE_DEVICE_ERROR),
};

// The RT_ constants are small numbers in the form of pointers, so the cast gets the number back. A
// type given by text does not match any of them.
bool IsOfType(const device::res::Name& type, LPCWSTR number) {
    return !type.isString && type.ordinal == reinterpret_cast<uintptr_t>(number);
}

std::string Describe(const device::res::Name& name) {
    return name.isString ? device::ToUtf8(name.text.c_str()) : std::to_string(name.ordinal);
}

}  // namespace

TEST_F(ResourceIds, EachNamesAResourceOfItsKind) {
    // A null module means the running program itself. EXPECT rather than ASSERT lets the loop go
    // on, so one run reports every row that is missing.
    for (const NamedResource& r : kResources) EXPECT_NE(FindResourceW(nullptr, r.id, r.type), nullptr) << r.name;
}

TEST_F(ResourceIds, EveryResourceHasAName) {
    const device::EmbeddedResources file = device::ProgramResources();
    const std::vector<device::res::Entry> entries = device::res::Parse(file.data, file.size);
    // With no entries the loop below would have nothing to check and the test would pass.
    ASSERT_FALSE(entries.empty());
    for (const device::res::Entry& entry : entries) {
        // The strings have a test of their own; the icon's pictures are numbered by the compiler.
        if (IsOfType(entry.type, RT_STRING) || IsOfType(entry.type, RT_ICON)) continue;
        // Find searches a list, so a list holding only this entry turns it into a yes-or-no match
        // of one row against one entry.
        const std::vector<device::res::Entry> one{entry};
        const bool named = std::any_of(std::begin(kResources), std::end(kResources), [&](const NamedResource& r) {
            // Find needs somewhere to put its error; only whether it found the entry matters here.
            DWORD error = 0;
            return device::res::Find(one, r.id, r.type, &error) != nullptr;
        });
        EXPECT_TRUE(named) << "type " << Describe(entry.type) << ", name " << Describe(entry.name);
    }
}

// Windows stores strings in blocks of 16, and a block's resource name says nothing about which ids
// in it are filled. The strings are therefore looked up one id at a time instead of through the
// parsed entries.
TEST_F(ResourceIds, EveryStringOfTheTableHasAName) {
    std::set<int> named;
    for (const NamedId& s : kStrings) {
        // A longer text would be cut to fit, which still gives a length above 0.
        WCHAR text[64];
        EXPECT_GT(LoadStringW(nullptr, s.id, text, 64), 0) << s.name;
        named.insert(s.id);
    }
    std::set<int> found;
    // String ids have 16 bits, so this tries all of them. The counter is an int because a 16-bit
    // one would wrap from 0xFFFF to 0 and the loop would not end.
    for (int id = 0; id <= 0xFFFF; ++id) {
        // Room for one character and the terminator is enough to tell a string from a gap: an
        // empty slot in a block loads with length 0.
        WCHAR text[2];
        if (LoadStringW(nullptr, id, text, 2) > 0) found.insert(id);
    }
    // Comparing whole sets catches a string without a name as well as a name without a string, and
    // the message lists both sets.
    EXPECT_EQ(found, named);
}

TEST_F(ResourceIds, EachDialogHasItsControlsAndItsPicture) {
    const struct {
        NamedId dialog;
        std::vector<int> controls;  // all but the labels and the picture
        const char16_t* picture;
    } dialogs[] = {
        {NAMED(IDD_SCORE),
         {IDC_SCORE_GAME, IDC_SCORE_BONUS, IDC_SCORE_TOTAL, IDC_SCORE_AVERAGE, IDC_SCORE_GAMES, IDC_SCORE_NEW_GAME},
         BMP_GAME_OVER},
        {NAMED(IDD_SCORE_CONTINUOUS), {IDC_SCORE_GAME, IDC_SCORE_AVERAGE, IDC_SCORE_GAMES, IDC_SCORE_NEW_GAME}, BMP_GAME_OVER},
        {NAMED(IDD_HIGH_SCORE),
         {IDC_HIGH_SCORE_GAME, IDC_HIGH_SCORE_BONUS, IDC_HIGH_SCORE_TOTAL, IDC_HIGH_SCORE_AVERAGE, IDC_HIGH_SCORE_GAMES,
          IDC_HIGH_SCORE_NEW_GAME},
         BMP_HIGH_SCORE},
        {NAMED(IDD_HIGH_SCORE_CONTINUOUS),
         {IDC_HIGH_SCORE_GAME, IDC_HIGH_SCORE_AVERAGE, IDC_HIGH_SCORE_GAMES, IDC_HIGH_SCORE_NEW_GAME},
         BMP_HIGH_SCORE},
        {NAMED(IDD_GUEST), {IDC_GUEST_GAME, IDC_GUEST_BONUS, IDC_GUEST_TOTAL, IDC_GUEST_NEW_GAME}, BMP_GAME_OVER},
        {NAMED(IDD_ABOUT), {}, BMP_ABOUT},
        {NAMED(IDD_OPTIONS),
         {IDC_SOUND, IDC_CONFIRM_END, IDC_DECIMALS, IDC_EXPLOSIONS, IDC_GUEST_MODE, IDC_STYLE, IDC_BUBBLE_SET},
         BMP_OPTIONS},
        {NAMED(IDD_STATISTICS),
         {IDC_RESET, IDC_STANDARD_GAMES, IDC_STANDARD_AVERAGE, IDC_STANDARD_HIGH_SCORE, IDC_CONTINUOUS_GAMES,
          IDC_CONTINUOUS_AVERAGE, IDC_CONTINUOUS_HIGH_SCORE, IDC_SHIFT_GAMES, IDC_SHIFT_AVERAGE, IDC_SHIFT_HIGH_SCORE,
          IDC_BIG_SHIFT_GAMES, IDC_BIG_SHIFT_AVERAGE, IDC_BIG_SHIFT_HIGH_SCORE},
         BMP_STATS},
    };
    // The comparison is exact both ways. For the about box the list is empty, so any control there
    // with an id other than IDC_STATIC fails.
    for (const auto& d : dialogs) {
        // A multiset keeps repeats, so an id given to two controls of one dialog shows up as a
        // difference.
        std::multiset<int> controls;
        std::vector<std::u16string> pictures;
        for (const StoredControl& c : StoredControls(d.dialog.id)) {
            // IDC_STATIC is -1 in the Windows headers, which a 16-bit id holds as 0xFFFF; the cast
            // makes the two compare equal. The low five bits of a static control's style are its
            // type, so the next test picks out bitmaps and passes over text labels.
            if (c.id != static_cast<WORD>(IDC_STATIC)) controls.insert(c.id);
            else if (c.isStatic && (c.style & 0x1F) == SS_BITMAP) pictures.push_back(c.title);
        }
        EXPECT_EQ(controls, std::multiset<int>(d.controls.begin(), d.controls.end())) << d.dialog.name;
        // The title of a bitmap control names its resource. A second picture fails just as a
        // missing or wrong one does.
        EXPECT_EQ(pictures, std::vector<std::u16string>{d.picture}) << d.dialog.name;
    }
}

// The commands reach the program from the menu bar's buttons, from the items of their pop-ups,
// or from the program's own Undo button and the system.
TEST_F(ResourceIds, EachCommandComesFromWhereItShould) {
    // The menu bar's data: its menu, the number of buttons, and 7 words a button: picture,
    // command, state, style, label, 0, and the index of its pop-up in the menu.
    HRSRC data = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MENU_BAR), RT_RCDATA);
    const auto* words = static_cast<const uint16_t*>(LockResource(LoadResource(nullptr, data)));
    ASSERT_NE(words, nullptr);
    // Returns the first of the button's 7 words, or null if no button has the command. Two words
    // come before the buttons, so button 1 starts at word 2 + 7 = 9, has its command in word 10
    // and its pop-up index in word 15, which is [6] from the returned pointer.
    auto buttonOf = [words](int command) -> const uint16_t* {
        for (int b = 0; b < words[1]; ++b)
            if (words[2 + 7 * b + 1] == command) return words + 2 + 7 * b;
        return nullptr;
    };
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(words[0]));
    ASSERT_NE(menu, nullptr);

    // Neither value may equal IDM_GAME_MENU or IDM_INFO_MENU, or the comparisons with `from` below
    // would mix up the sources.
    constexpr int kButton = 0, kProgram = -1;
    const struct {
        NamedId command;
        int from;  // the button whose pop-up has it, kButton or kProgram
    } commands[] = {
        {NAMED(IDM_NEW_GAME), IDM_GAME_MENU}, {NAMED(IDM_OPTIONS), IDM_GAME_MENU}, {NAMED(IDM_STATISTICS), IDM_INFO_MENU},
        {NAMED(IDM_ABOUT), IDM_INFO_MENU},    {NAMED(IDM_GAME_MENU), kButton},     {NAMED(IDM_INFO_MENU), kButton},
        {NAMED(IDM_UNDO), kProgram},          {NAMED(IDM_CLOSE), kProgram},
    };
    std::set<int> distinct;
    for (const auto& c : commands) {
        // Checked in both directions: a command of a pop-up or of the program must not have a
        // button as well.
        EXPECT_EQ(buttonOf(c.command.id) != nullptr, c.from == kButton) << c.command.name;
        for (int button : {IDM_GAME_MENU, IDM_INFO_MENU}) {
            ASSERT_NE(buttonOf(button), nullptr);
            // The position comes from the button's own data, so a wrong index there opens the
            // other pop-up and the item check fails.
            HMENU popup = GetSubMenu(menu, buttonOf(button)[6]);
            ASSERT_NE(popup, nullptr);
            // EnableMenuItem serves as a probe: it returns the item's previous state, or -1 if the
            // menu has no such item. So the item must be in the right pop-up, already enabled, and
            // absent from the other one.
            EXPECT_EQ(EnableMenuItem(popup, c.command.id, MF_BYCOMMAND | MF_ENABLED), c.from == button ? MF_ENABLED : -1)
                << c.command.name;
        }
        distinct.insert(c.command.id);
    }
    EXPECT_EQ(distinct.size(), std::size(commands)) << "no two commands share an id";
    // A menu that was loaded but not given to a window has to be destroyed by its loader; its
    // pop-ups go with it.
    DestroyMenu(menu);
}
