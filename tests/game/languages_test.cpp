// The interface in its two languages, Chinese and English: every text of the resources exists in
// both under the same id, the templates and menus have the same controls and items in both, and
// no text is cut off by its control, its title bar or the screen in either.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "device/inspect.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "tests/support/device_fixture.h"
#include "tests/support/dialog_templates.h"

namespace {

constexpr LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr int kScreenWidth = 240;

const char* NameOf(LANGID language) { return language == kChinese ? "Chinese" : "English"; }

// The kinds of resource that hold texts of the interface; the pictures, sounds and icon are
// shared by both languages.
bool HoldsTexts(const device::res::Name& type) {
    if (type.isString) return false;
    const auto kind = reinterpret_cast<LPCWSTR>(uintptr_t{type.ordinal});
    return kind == RT_MENU || kind == RT_DIALOG || kind == RT_STRING || kind == RT_RCDATA;
}

std::string Describe(const device::res::Name& name) {
    return name.isString ? device::ToUtf8(name.text.c_str()) : std::to_string(name.ordinal);
}

// The program's resources in one language, by type and name.
using Key = std::pair<std::string, std::string>;
std::map<Key, const device::res::Entry*> EntriesIn(const std::vector<device::res::Entry>& all, LANGID language) {
    std::map<Key, const device::res::Entry*> found;
    for (const device::res::Entry& entry : all)
        if (entry.language == language) found[{Describe(entry.type), Describe(entry.name)}] = &entry;
    return found;
}

std::vector<device::res::Entry> ProgramEntries() {
    const device::EmbeddedResources file = device::ProgramResources();
    return device::res::Parse(file.data, file.size);
}

const device::res::Entry* EntryOf(const std::vector<device::res::Entry>& all, LPCWSTR type, int id, LANGID language) {
    for (const device::res::Entry& entry : all)
        if (!entry.type.isString && entry.type.ordinal == reinterpret_cast<uintptr_t>(type) && !entry.name.isString &&
            entry.name.ordinal == id && entry.language == language)
            return &entry;
    return nullptr;
}

// A menu template's items in order: flags, command (0 for a pop-up) and text.
using MenuItem = std::tuple<WORD, WORD, std::u16string>;
std::vector<MenuItem> MenuItems(const device::res::Entry& menu) {
    std::vector<MenuItem> items;
    size_t at = 4;  // after the version and the offset of the items
    auto word = [&] {
        at += 2;
        return static_cast<WORD>(menu.data[at - 2] | menu.data[at - 1] << 8);
    };
    while (at + 4 <= menu.size) {
        const WORD flags = word();
        const WORD command = flags & MF_POPUP ? 0 : word();
        std::u16string text;
        for (WORD unit = word(); unit; unit = word()) text.push_back(static_cast<char16_t>(unit));
        items.emplace_back(flags, command, text);
    }
    return items;
}

struct NamedDialog {
    const char* name;
    int id;
};
#define DIALOG(id) {#id, id}
const NamedDialog kDialogs[] = {
    DIALOG(IDD_SCORE),   DIALOG(IDD_SCORE_CONTINUOUS), DIALOG(IDD_HIGH_SCORE), DIALOG(IDD_HIGH_SCORE_CONTINUOUS),
    DIALOG(IDD_GUEST),   DIALOG(IDD_OPTIONS),          DIALOG(IDD_STATISTICS), DIALOG(IDD_ABOUT),
};

using Languages = DeviceTest;

// The room a dialog's title has in the navigation bar: from its left margin to the help and ok
// buttons at the right.
constexpr int kTitleRoom = kScreenWidth - 8 - 4 - 26 - 34;
// A check box's text starts right of its box; a push button's frame is two pixels deep.
constexpr int kCheckBoxIndent = 15;
constexpr int kButtonFrame = 2;
constexpr int kListIndent = 4, kListArrow = 16;
// The ids the controls get in a copy of their template, their place in it from this one on.
constexpr WORD kFirstCopiedId = 5000;

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

SIZE TextSize(HDC dc, const std::u16string& text) {
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT needed{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, previous);
    return {needed.right - needed.left, needed.bottom - needed.top};
}

// Opens template `id` of the interface language as the device lays it out, every control with
// an id of its own, and checks that each text fits its control and the screen, each picture the
// screen, and the title its bar.
void CheckTextsFit(const NamedDialog& dialog, LANGID language) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(dialog.id), RT_DIALOG);
    ASSERT_NE(resource, nullptr) << dialog.name;
    const auto* stored = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    const std::vector<StoredControl> controls = StoredControlsOf(stored);
    std::vector<uint32_t> copy((SizeofResource(nullptr, resource) + 3) / 4);
    std::memcpy(copy.data(), stored, SizeofResource(nullptr, resource));
    auto* bytes = reinterpret_cast<uint8_t*>(copy.data());
    for (size_t i = 0; i < controls.size(); ++i) {
        const WORD id = static_cast<WORD>(kFirstCopiedId + i);
        bytes[controls[i].idAt] = id & 0xFF;
        bytes[controls[i].idAt + 1] = id >> 8;
    }
    const std::string where = std::string(dialog.name) + " in " + NameOf(language);
    headless::WhenIdle([&] {
        HWND shown = GetActiveWindow();
        HDC screen = GetDC(nullptr);
        WCHAR title[128] = {0};
        GetWindowTextW(shown, title, 128);
        EXPECT_LE(TextSize(screen, title).cx, kTitleRoom) << where << ", its title";
        ReleaseDC(nullptr, screen);
        RECT dialogRect;
        GetWindowRect(shown, &dialogRect);
        for (size_t i = 0; i < controls.size(); ++i) {
            const StoredControl& c = controls[i];
            HWND control = GetDlgItem(shown, kFirstCopiedId + static_cast<int>(i));
            ASSERT_NE(control, nullptr) << where;
            RECT client, placed;
            GetClientRect(control, &client);
            GetWindowRect(control, &placed);
            if (c.isStatic && (c.style & 0x1F) == SS_BITMAP) {
                // A picture takes its bitmap's size.
                EXPECT_LE(placed.right - dialogRect.left, kScreenWidth) << where << ", its picture";
                continue;
            }
            HDC dc = GetDC(control);
            if (c.controlClass == 0x0085) {
                // A closed list shows its entry between its indent and its arrow: any of the
                // names the game puts into its lists.
                const int room = client.right - kListIndent - kListArrow;
                for (UINT id : {IDS_STYLE_STANDARD, IDS_STYLE_CONTINUOUS, IDS_STYLE_SHIFT, IDS_STYLE_BIG_SHIFT,
                                IDS_COLOR_SET, IDS_GREY_SET}) {
                    WCHAR name[32] = {0};
                    LoadStringW(nullptr, id, name, 32);
                    EXPECT_LE(TextSize(dc, name).cx, room) << where << ": \"" << device::ToUtf8(name) << "\"";
                }
                ReleaseDC(control, dc);
                continue;
            }
            WCHAR text[128] = {0};
            GetWindowTextW(control, text, 128);
            int room = std::min<int>(client.right, kScreenWidth - (placed.left - dialogRect.left));
            if (c.controlClass == 0x0080) room -= (c.style & 0x0F) == BS_AUTOCHECKBOX ? kCheckBoxIndent : 2 * kButtonFrame;
            const SIZE needed = TextSize(dc, text);
            ReleaseDC(control, dc);
            EXPECT_LE(needed.cx, room) << where << ": \"" << device::ToUtf8(text) << "\"";
            EXPECT_LE(needed.cy, client.bottom) << where << ": \"" << device::ToUtf8(text) << "\"";
        }
        EndDialog(shown, 0);
    });
    DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), nullptr, PlainDialogProc, 0);
}

}  // namespace

// A picture or sound is there in Chinese, and in English too where it shows words.
TEST_F(Languages, EveryTextIsThereInBothLanguagesAndEverythingElseInChinese) {
    std::map<Key, std::pair<bool, std::set<LANGID>>> languages;
    for (const device::res::Entry& entry : ProgramEntries()) {
        const Key key{Describe(entry.type), Describe(entry.name)};
        languages[key].first = HoldsTexts(entry.type);
        EXPECT_TRUE(languages[key].second.insert(entry.language).second) << "type " << key.first << ", name " << key.second;
    }
    const std::set<LANGID> both{kChinese, kEnglish}, chinese{kChinese};
    for (const auto& [key, found] : languages) {
        const auto& [texts, in] = found;
        EXPECT_TRUE(in == both || (!texts && in == chinese)) << "type " << key.first << ", name " << key.second;
    }
}

TEST_F(Languages, BothSayEveryStringOfTheTable) {
    const std::vector<device::res::Entry> all = ProgramEntries();
    auto strings = [&](LANGID language) {
        std::set<int> ids;
        for (const auto& [key, entry] : EntriesIn(all, language)) {
            if (key.first != "6") continue;
            for (unsigned i = 0; i < 16; ++i) {
                std::u16string_view text;
                if (device::res::TableString(entry->data, entry->size, i, text) && !text.empty())
                    ids.insert((entry->name.ordinal - 1) * 16 + static_cast<int>(i));
            }
        }
        return ids;
    };
    EXPECT_FALSE(strings(kChinese).empty());
    EXPECT_EQ(strings(kEnglish), strings(kChinese));
}

TEST_F(Languages, TheTemplatesHaveTheSameControlsInBoth) {
    const std::vector<device::res::Entry> all = ProgramEntries();
    for (const NamedDialog& d : kDialogs) {
        const device::res::Entry* chinese = EntryOf(all, RT_DIALOG, d.id, kChinese);
        const device::res::Entry* english = EntryOf(all, RT_DIALOG, d.id, kEnglish);
        ASSERT_TRUE(chinese && english) << d.name;
        const auto* c = reinterpret_cast<const DLGTEMPLATE*>(chinese->data);
        const auto* e = reinterpret_cast<const DLGTEMPLATE*>(english->data);
        EXPECT_EQ(std::tie(c->style, c->dwExtendedStyle, c->cx, c->cy), std::tie(e->style, e->dwExtendedStyle, e->cx, e->cy))
            << d.name;
        const std::vector<StoredControl> zh = StoredControlsOf(chinese->data), en = StoredControlsOf(english->data);
        ASSERT_EQ(zh.size(), en.size()) << d.name;
        for (size_t i = 0; i < zh.size(); ++i) {
            EXPECT_EQ(std::tie(zh[i].id, zh[i].controlClass, zh[i].style), std::tie(en[i].id, en[i].controlClass, en[i].style))
                << d.name << ", control " << i;
            if (zh[i].isStatic && (zh[i].style & 0x1F) == SS_BITMAP) {
                EXPECT_EQ(zh[i].title, en[i].title) << d.name << ", the picture";
            }
            // English widens a control where its words need it, within the screen.
            EXPECT_LE(en[i].x + en[i].cx, std::max<int>(zh[i].x + zh[i].cx, e->cx)) << d.name << ", control " << i;
        }
    }
}

TEST_F(Languages, TheMenuAndTheMenuBarHaveTheSameItemsInBoth) {
    const std::vector<device::res::Entry> all = ProgramEntries();
    const device::res::Entry* chinese = EntryOf(all, RT_MENU, IDR_MAIN_MENU, kChinese);
    const device::res::Entry* english = EntryOf(all, RT_MENU, IDR_MAIN_MENU, kEnglish);
    ASSERT_TRUE(chinese && english);
    const std::vector<MenuItem> zh = MenuItems(*chinese), en = MenuItems(*english);
    ASSERT_EQ(zh.size(), en.size());
    for (size_t i = 0; i < zh.size(); ++i) {
        EXPECT_EQ(std::get<0>(zh[i]), std::get<0>(en[i])) << "item " << i;
        EXPECT_EQ(std::get<1>(zh[i]), std::get<1>(en[i])) << "item " << i;
        EXPECT_EQ(std::get<2>(zh[i]).empty(), std::get<2>(en[i]).empty()) << "item " << i << ": a separator in both or neither";
    }
    const device::res::Entry* barZh = EntryOf(all, RT_RCDATA, IDR_MENU_BAR, kChinese);
    const device::res::Entry* barEn = EntryOf(all, RT_RCDATA, IDR_MENU_BAR, kEnglish);
    ASSERT_TRUE(barZh && barEn);
    EXPECT_EQ(std::basic_string_view<uint8_t>(barZh->data, barZh->size), std::basic_string_view<uint8_t>(barEn->data, barEn->size))
        << "the bar's labels are strings of the table, so its data is the same";
}

TEST_F(Languages, NoTextOfADialogIsCutOff) {
    for (LANGID language : {kChinese, kEnglish}) {
        headless::SetLanguage(language);
        for (const NamedDialog& d : kDialogs) CheckTextsFit(d, language);
    }
}

TEST_F(Languages, TheMenuBarAndItsPopupsFitTheScreen) {
    for (LANGID language : {kChinese, kEnglish}) {
        headless::SetLanguage(language);
        for (int button : {IDM_GAME_MENU, IDM_INFO_MENU}) {
            headless::WhenIdle([&] {
                for (int command : {IDM_GAME_MENU, IDM_INFO_MENU, IDM_UNDO}) {
                    const RECT r = headless::MenuBarButton(command);
                    EXPECT_LT(r.left, r.right) << NameOf(language) << ", command " << command;
                    EXPECT_LE(r.right, kScreenWidth) << NameOf(language) << ", command " << command;
                }
                const RECT r = headless::MenuBarButton(button);
                headless::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            });
            headless::WhenIdle([&] {
                HWND popup = FindWindowW(u"PopupMenu", nullptr);
                ASSERT_NE(popup, nullptr);
                RECT r;
                GetWindowRect(popup, &r);
                EXPECT_GE(r.left, 0) << NameOf(language) << ", the pop-up of " << button;
                EXPECT_LE(r.right, kScreenWidth) << NameOf(language) << ", the pop-up of " << button;
            });
            WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW);
            headless::Start(root);
            headless::SetLanguage(language);
        }
    }
}
