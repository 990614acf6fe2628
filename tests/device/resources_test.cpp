// The resource service: the program's embedded strings, menu and data, and the .res reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/platform.h"
#include "device/inspect.h"
#include "resources/resource.h"
#include "tests/support/device_fixture.h"

namespace {

// The program's resources as a fresh device finds them, in its own language whatever the test
// before this one chose.
using ProgramStrings = DeviceTest;
using ProgramResources = DeviceTest;

// ----- the program's strings -----

TEST_F(ProgramStrings, EveryStringOfTheTable) {
    const struct {
        UINT id;
        std::u16string text;
    } strings[] = {
        {IDS_GAME_MENU, u"游戏"},
        {IDS_INFO_MENU, u"信息"},
        {IDS_SCORE, u"得分:"},
        {IDS_STYLE_STANDARD, u"标准"},
        {IDS_STYLE_CONTINUOUS, u"连续"},
        {IDS_STYLE_SHIFT, u"移位"},
        {IDS_STYLE_BIG_SHIFT, u"大挪移"},
        {IDS_COLOR_SET, u"彩色"},
        {IDS_NEW_GAME_QUESTION, u"是否要开始新游戏?"},
        {IDS_NEW_GAME_CAPTION, u"新游戏?"},
        {IDS_RESET_QUESTION, u"确实要重置战况吗?"},
        {IDS_RESET_CAPTION, u"重置战况?"},
        {IDS_GREY_SET, u"灰度"},
    };
    HINSTANCE program = GetModuleHandleW(nullptr);
    for (const auto& s : strings) {
        WCHAR buffer[64];
        const int length = LoadStringW(program, s.id, buffer, 64);
        EXPECT_EQ(length, static_cast<int>(s.text.size())) << s.id;
        EXPECT_EQ(std::u16string(buffer), s.text) << s.id;
    }
    // A null instance stands for the program.
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(nullptr, IDS_GAME_MENU, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"游戏");
}

TEST_F(ProgramStrings, CutToTheBuffer) {
    WCHAR buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'*');
    EXPECT_EQ(LoadStringW(nullptr, IDS_NEW_GAME_QUESTION, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"是否");
    EXPECT_EQ(buffer[3], u'*');  // nothing written past maxCount

    EXPECT_EQ(LoadStringW(nullptr, IDS_NEW_GAME_QUESTION, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ProgramStrings, PointerToTheText) {
    const WCHAR* text = nullptr;
    ASSERT_EQ(LoadStringW(nullptr, IDS_STYLE_BIG_SHIFT, reinterpret_cast<LPWSTR>(&text), 0), 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 3), u"大挪移");
    // The text is the resource's own: the next string's length follows it, no terminator.
    EXPECT_EQ(text[3], 2);
}

TEST_F(ProgramStrings, MissingStrings) {
    // The ids after the Game label, the new-game caption and the grey set's name sit in tables
    // that exist, 0 and 5000 in none; 0x100000 above the Game label would find it if its table
    // number were cut to 16 bits.
    for (UINT id : {IDS_GAME_MENU + 1u, IDS_NEW_GAME_CAPTION + 1u, IDS_GREY_SET + 1u, 0u, 5000u,
                    0x100000u + IDS_GAME_MENU}) {
        WCHAR buffer[8] = {u'x', u'y'};
        EXPECT_EQ(LoadStringW(nullptr, id, buffer, 8), 0) << id;
        EXPECT_EQ(buffer[0], 0) << id;

        const WCHAR* text = u"left";
        EXPECT_EQ(LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&text), 0), 0) << id;
    }
    EXPECT_EQ(LoadStringW(nullptr, IDS_GAME_MENU, nullptr, 8), 0);
    WCHAR buffer[8] = {u'x'};
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(uintptr_t{0x5000}), IDS_GAME_MENU, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}

// ----- the program's resource data -----

std::u16string Number(unsigned n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

TEST_F(ProgramResources, MenuBarData) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(IDR_MENU_BAR), RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(SizeofResource(program, resource), 32u);
    const void* data = LockResource(LoadResource(program, resource));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 4, 0u);
    const uint16_t expected[16] = {IDR_MAIN_MENU, 2, 0xFFFE, IDM_GAME_MENU, 4, 24, IDS_GAME_MENU, 0, 0,
                                   0xFFFE, IDM_INFO_MENU, 4, 24, IDS_INFO_MENU, 0, 1};
    uint16_t words[16];
    std::memcpy(words, data, sizeof words);
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(expected)));

    // The same resource by "#number" names, for the name and for the type.
    const std::u16string byNumber = std::u16string(u"#") + Number(IDR_MENU_BAR);
    EXPECT_EQ(FindResourceW(nullptr, byNumber.c_str(), RT_RCDATA), resource);
    EXPECT_EQ(FindResourceW(program, byNumber.c_str(), u"#10"), resource);
}

// The items of a menu template, a line each: "POPUP text" followed by its items and "END",
// "id text" for a command, "-" for a separator.
struct MenuReader {
    MenuReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    const uint8_t* data;
    size_t size;
    size_t at = 4;  // after the version and header size
    std::vector<std::u16string> lines;

    uint16_t Word() {
        uint16_t w = 0;
        if (at + 2 <= size) std::memcpy(&w, data + at, 2);
        at += 2;
        return w;
    }
    std::u16string Text() {
        std::u16string s;
        while (at < size) {
            const char16_t c = Word();
            if (c == 0) break;
            s.push_back(c);
        }
        return s;
    }
    // The items of one level, up to the one flagged as its last.
    void Level() {
        for (uint16_t flags = 0; !(flags & 0x80) && at < size;) {
            flags = Word();
            if (flags & 0x10) {
                lines.push_back(u"POPUP " + Text());
                Level();
                lines.push_back(u"END");
            } else {
                const uint16_t id = Word();
                const std::u16string s = Text();
                lines.push_back(id == 0 && s.empty() ? u"-" : Number(id) + u" " + s);
            }
        }
    }
};

TEST_F(ProgramResources, MainMenu) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MAIN_MENU), RT_MENU);
    ASSERT_NE(resource, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(data, nullptr);
    const std::vector<std::u16string> expected = {
        u"POPUP 游戏", Number(IDM_NEW_GAME) + u" 新游戏",   u"-", Number(IDM_OPTIONS) + u" 选项...", u"END",
        u"POPUP 信息", Number(IDM_STATISTICS) + u" 战况", u"-", Number(IDM_ABOUT) + u" 关于",     u"END"};
    MenuReader menu(data, SizeofResource(nullptr, resource));
    menu.Level();
    EXPECT_EQ(menu.lines, expected);
    EXPECT_EQ(menu.at, menu.size);
}

TEST_F(ProgramResources, AbsentResourcesAndForeignHandles) {
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MENU_BAR + 1), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MENU_BAR), RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, WAV_POP, RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MAIN_MENU), u"MENU"), nullptr);

    // Another module has none of the program's resources, nor can it load them.
    HMODULE other = reinterpret_cast<HMODULE>(uintptr_t{0x5000});
    EXPECT_EQ(FindResourceW(other, MAKEINTRESOURCEW(IDR_MENU_BAR), RT_RCDATA), nullptr);
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MENU_BAR), RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(LoadResource(other, resource), nullptr);
    EXPECT_EQ(SizeofResource(other, resource), 0u);

    // A handle that is no resource at all.
    int notAResource = 0;
    HRSRC bogus = reinterpret_cast<HRSRC>(&notAResource);
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

// ----- the .res reader, on files made here -----

struct Id {
    std::u16string text;  // empty: the ordinal
    uint16_t ordinal = 0;
};
Id Ord(uint16_t n) { return {u"", n}; }
Id Str(std::u16string s) { return {std::move(s), 0}; }

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const Id& id) {
    if (id.text.empty()) {
        Put16(b, 0xFFFF);
        Put16(b, id.ordinal);
        return;
    }
    for (char16_t c : id.text) Put16(b, c);
    Put16(b, 0);
}

// Appends an entry as the compiler writes it; returns its offset.
size_t AddEntry(std::vector<uint8_t>& file, const Id& type, const Id& name,
                const std::vector<uint8_t>& data, uint16_t language = 0x0409, bool pad = true) {
    const size_t start = file.size();
    std::vector<uint8_t> header;
    PutId(header, type);
    PutId(header, name);
    while ((8 + header.size()) % 4) header.push_back(0);
    Put32(header, 0);  // data version
    Put16(header, 0x1030);
    Put16(header, language);
    Put32(header, 0);
    Put32(header, 0);
    Put32(file, static_cast<uint32_t>(data.size()));
    Put32(file, static_cast<uint32_t>(8 + header.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    if (pad)
        while (file.size() % 4) file.push_back(0);
    return start;
}

std::vector<uint8_t> EmptyFile() {
    std::vector<uint8_t> file;
    AddEntry(file, Ord(0), Ord(0), {}, 0);
    return file;
}

void Set32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ResFile, ReadsEveryEntry) {
    std::vector<uint8_t> file = EmptyFile();
    EXPECT_EQ(file.size(), 32u);
    AddEntry(file, Str(u"WAVE"), Str(u"WAV_POP"), {1, 2, 3}, 0x0804);
    AddEntry(file, Ord(10), Ord(12), {});
    AddEntry(file, Ord(2), Str(u"BMP"), {9, 8, 7, 6, 5}, 0x0409, /*pad=*/false);

    const std::vector<device::res::Entry> entries = device::res::Parse(file.data(), file.size());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].type.isString);
    EXPECT_EQ(entries[0].type.text, u"WAVE");
    EXPECT_EQ(entries[0].name.text, u"WAV_POP");
    EXPECT_EQ(entries[0].language, 0x0804);
    ASSERT_EQ(entries[0].size, 3u);
    EXPECT_EQ(entries[0].data[2], 3);

    EXPECT_FALSE(entries[1].type.isString);
    EXPECT_EQ(entries[1].type.ordinal, 10);
    EXPECT_EQ(entries[1].name.ordinal, 12);
    EXPECT_EQ(entries[1].size, 0u);

    // The last entry ends the file without padding.
    EXPECT_EQ(entries[2].name.text, u"BMP");
    ASSERT_EQ(entries[2].size, 5u);
    EXPECT_EQ(entries[2].data + 5, file.data() + file.size());
    EXPECT_EQ(entries[2].data[0], 9);
}

TEST(ResFile, DamageEndsTheFile) {
    const struct {
        const char* what;
        void (*damage)(std::vector<uint8_t>& file, size_t second);
    } cases[] = {
        {"cut inside the header", [](auto& f, size_t s) { f.resize(s + 20); }},
        {"cut inside the data", [](auto& f, size_t s) { f.resize(s + 52 + 2); }},
        {"cut inside the sizes", [](auto& f, size_t s) { f.resize(s + 6); }},
        {"header longer than the file", [](auto& f, size_t s) { Set32(f, s + 4, 0xFFFFFFF0u); }},
        {"data longer than the file", [](auto& f, size_t s) { Set32(f, s, 0xFFFFFFFFu); }},
        {"data one byte too long", [](auto& f, size_t s) { Set32(f, s, 8 + 1); }},
        {"header too short", [](auto& f, size_t s) { Set32(f, s + 4, 16); }},
        {"header off the 4-byte grid",
         [](auto& f, size_t s) {
             Set32(f, s, 6);  // data and header still fill the file exactly
             Set32(f, s + 4, 54);
         }},
        {"header ends before its fixed fields", [](auto& f, size_t s) { Set32(f, s + 4, 44); }},
        {"name without terminator in the header",
         [](auto& f, size_t s) {
             for (size_t i = s + 8; i < s + 52; ++i) f[i] = 'A';
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = EmptyFile();
        AddEntry(file, Ord(10), Ord(12), {1, 2, 3, 4});
        // Header: 8 + "WAVE" 10 + "WAV_POP" 16 = 34, padded to 36, and 16 more: 52 bytes.
        const size_t second = AddEntry(file, Str(u"WAVE"), Str(u"WAV_POP"), {5, 6, 7, 8, 9, 10, 11, 12});
        ASSERT_EQ(device::res::Parse(file.data(), file.size()).size(), 2u);
        c.damage(file, second);

        // An allocation of exactly the file's size, so that a read past its end shows up.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
        std::copy(file.begin(), file.end(), exact.get());
        const auto entries = device::res::Parse(exact.get(), file.size());
        ASSERT_EQ(entries.size(), 1u) << c.what;
        EXPECT_EQ(entries[0].name.ordinal, 12) << c.what;
        EXPECT_EQ(entries[0].size, 4u) << c.what;
    }
    EXPECT_TRUE(device::res::Parse(nullptr, 0).empty());
    const uint8_t junk[3] = {1, 2, 3};
    EXPECT_TRUE(device::res::Parse(junk, sizeof junk).empty());
}

TEST(ResFile, StringTableEntries) {
    auto table = [](std::initializer_list<uint16_t> words) {
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) Put16(bytes, w);
        return bytes;
    };
    const std::vector<uint8_t> full = table({2, u'a', u'b', 0, 1, u'c'});
    const struct {
        std::vector<uint8_t> table;
        unsigned index;
        bool found;
        std::u16string text;
    } cases[] = {
        {full, 0, true, u"ab"},
        {full, 1, true, u""},
        {full, 2, true, u"c"},
        {full, 3, false, u""},                         // the table ends before it
        {table({5, u'a', u'b'}), 0, false, u""},       // longer than the table
        {table({1, u'a', 3, u'b'}), 1, false, u""},
        {{2, 0, u'a', 0, u'b'}, 0, false, u""},        // the last unit cut in half
        {{}, 0, false, u""},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[c.table.size()]);
        std::copy(c.table.begin(), c.table.end(), exact.get());
        std::u16string_view text;
        ASSERT_EQ(device::res::TableString(exact.get(), c.table.size(), c.index, text), c.found)
            << c.table.size() << " bytes, string " << c.index;
        if (c.found) {
            EXPECT_EQ(text, c.text) << c.index;
        }
    }
}

TEST(ResFile, FindsByNumberOrNameIgnoringCase) {
    std::vector<uint8_t> file = EmptyFile();
    AddEntry(file, Str(u"WAVE"), Str(u"WAV_POP"), {1});
    AddEntry(file, Ord(10), Ord(12), {2});
    AddEntry(file, Ord(10), Str(u"12"), {3});
    const auto entries = device::res::Parse(file.data(), file.size());
    ASSERT_EQ(entries.size(), 3u);

    const DWORD none = ERROR_SUCCESS, noType = ERROR_RESOURCE_TYPE_NOT_FOUND,
                noName = ERROR_RESOURCE_NAME_NOT_FOUND;
    const struct {
        LPCWSTR name;
        LPCWSTR type;
        int found;  // index into entries, or -1
        DWORD error;
    } cases[] = {
        {u"WAV_POP", u"WAVE", 0, none},
        {u"wav_pop", u"wave", 0, none},
        {u"Wav_Pop", u"WaVe", 0, none},
        {u"wav_po", u"wave", -1, noName},
        {u"wav_popp", u"wave", -1, noName},
        {MAKEINTRESOURCEW(12), u"WAVE", -1, noName},
        {u"WAV_POP", RT_BITMAP, -1, noType},
        {MAKEINTRESOURCEW(12), RT_RCDATA, 1, none},
        {u"#12", RT_RCDATA, 1, none},
        {u"#012", u"#10", 1, none},
        {u"12", RT_RCDATA, 2, none},             // a string name, not the number
        {u"#65548", RT_RCDATA, -1, noName},      // 12 past 16 bits
        {u"#", RT_RCDATA, -1, noName},
        {u"#1x", RT_RCDATA, -1, noName},
        {nullptr, RT_RCDATA, -1, noName},
        {MAKEINTRESOURCEW(12), u"#1O", -1, noType},
        {MAKEINTRESOURCEW(0), MAKEINTRESOURCEW(0), -1, noType},  // the file's empty entry
    };
    for (const auto& c : cases) {
        DWORD error = none;
        const device::res::Entry* entry = device::res::Find(entries, c.name, c.type, &error);
        const std::string what = IS_INTRESOURCE(c.name)
                                     ? std::to_string(LOWORD(c.name))
                                     : std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        if (c.found < 0) {
            EXPECT_EQ(entry, nullptr) << what;
        } else {
            EXPECT_EQ(entry, &entries[c.found]) << what;
        }
        EXPECT_EQ(error, c.error) << what;
    }
}

// One resource in several languages: the entry of the language asked for, else another variety
// of it, else the game's other language, else a neutral one, else whatever there is.
TEST(ResFile, FindsTheEntryOfTheLanguageAskedFor) {
    constexpr LANGID zh = 0x0804, en = 0x0409, enGB = 0x0809, zhTW = 0x0404, de = 0x0407, neutral = 0x0000;
    struct Language {
        uint16_t id;
        LANGID language;
    };
    const Language stored[] = {
        {1, zh}, {1, en},                 // both of the game's languages
        {2, zh},                          // Chinese only
        {3, en},                          // English only
        {4, de}, {4, neutral}, {4, enGB}, // a neutral one and another English
        {5, de},                          // a language the game does not speak
        {6, de}, {6, neutral},
    };
    std::vector<uint8_t> file = EmptyFile();
    for (const Language& s : stored) AddEntry(file, Ord(10), Ord(s.id), {static_cast<uint8_t>(s.id)}, s.language);
    const auto entries = device::res::Parse(file.data(), file.size());
    ASSERT_EQ(entries.size(), std::size(stored));

    const struct {
        LANGID asked;
        uint16_t id;
        LANGID found;
    } cases[] = {
        {zh, 1, zh},   {en, 1, en},   {zhTW, 1, zh}, {enGB, 1, en}, {de, 1, zh},
        {zh, 2, zh},   {en, 2, zh},   {zh, 3, en},   {en, 3, en},
        {en, 4, enGB}, {zh, 4, neutral}, {de, 4, de},
        {zh, 5, de},   {en, 5, de},
        {en, 6, neutral}, {neutral, 6, neutral},
        {neutral, 1, zh},  // no neutral entry: the first
    };
    for (const auto& c : cases) {
        DWORD error = ERROR_SUCCESS;
        const device::res::Entry* entry = device::res::Find(entries, MAKEINTRESOURCEW(c.id), RT_RCDATA, &error, c.asked);
        ASSERT_NE(entry, nullptr) << std::hex << c.asked << " " << c.id;
        EXPECT_EQ(entry->language, c.found) << std::hex << "asked " << c.asked << " for " << c.id;
        EXPECT_EQ(entry->data[0], c.id);
    }
    DWORD error = ERROR_SUCCESS;
    EXPECT_EQ(device::res::Find(entries, MAKEINTRESOURCEW(7), RT_RCDATA, &error, en), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
