// The program's resources: the embedded .res file, strings, and raw resource data.
//
// A resource may exist in several languages under one type and name (the game's in Simplified
// Chinese and in English); a look-up takes the entry in the device's interface language first,
// as the handheld's loader does. The strings follow, as each bundle of 16 is a resource of its
// own, and so do menus, dialog templates and the menu bar's data, all found through
// FindResourceW.
//
// Each module with resources has a compiled .res file, and beside it a second one holding its
// pictures drawn at higher densities (type "DENSITY2" and so on, under the names and in the
// languages of the pictures themselves; dib.cpp picks among them). Both are parsed once into one
// list of entries on first use. An HRSRC is the address of an entry in that list; the HGLOBAL of a loaded
// resource is the address of its data, which stays in the read-only file for ever.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "device/inspect.h"
#include "device/src/dib.h"
#include "device/src/handheld.h"

extern "C" {
extern const uint8_t globbolino_resources_begin[];
extern const uint8_t globbolino_resources_end[];
extern const uint8_t device_resources_begin[];
extern const uint8_t device_resources_end[];
extern const uint8_t globbolino_dense_resources_begin[];
extern const uint8_t globbolino_dense_resources_end[];
extern const uint8_t device_dense_resources_begin[];
extern const uint8_t device_dense_resources_end[];
}

namespace device {

EmbeddedResources ProgramResources() {
    return {globbolino_resources_begin,
            static_cast<size_t>(globbolino_resources_end - globbolino_resources_begin)};
}

EmbeddedResources DeviceResources() {
    return {device_resources_begin, static_cast<size_t>(device_resources_end - device_resources_begin)};
}

EmbeddedResources ProgramDenseResources() {
    return {globbolino_dense_resources_begin,
            static_cast<size_t>(globbolino_dense_resources_end - globbolino_dense_resources_begin)};
}

EmbeddedResources DeviceDenseResources() {
    return {device_dense_resources_begin,
            static_cast<size_t>(device_dense_resources_end - device_dense_resources_begin)};
}

namespace res {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// Reads a type or name at `at`, never past `end`; false when it does not fit.
bool ReadName(const uint8_t* file, size_t& at, size_t end, Name& name) {
    if (end - at < 2) return false;
    if (U16(file + at) == 0xFFFF) {
        if (end - at < 4) return false;
        name.ordinal = U16(file + at + 2);
        at += 4;
        return true;
    }
    name.isString = true;
    for (;;) {
        if (end - at < 2) return false;  // no terminator inside the header
        const char16_t unit = U16(file + at);
        at += 2;
        if (unit == 0) return true;
        name.text.push_back(unit);
    }
}

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    }
    return true;
}

// What a caller's type or name asks for; false when it can match nothing (a null pointer,
// or "#" not followed by a number that fits 16 bits).
bool Wanted(LPCWSTR query, Name& wanted) {
    if (IS_INTRESOURCE(query)) {
        wanted.ordinal = LOWORD(query);
        return wanted.ordinal != 0;
    }
    if (query[0] == u'#') {
        uint32_t value = 0;
        size_t i = 1;
        for (; query[i] != 0; ++i) {
            if (query[i] < u'0' || query[i] > u'9') return false;
            value = value * 10 + (query[i] - u'0');
            if (value > 0xFFFF) return false;
        }
        if (i == 1) return false;
        wanted.ordinal = static_cast<uint16_t>(value);
        return true;
    }
    wanted.isString = true;
    wanted.text = query;
    return true;
}

bool Matches(const Name& stored, const Name& wanted) {
    if (stored.isString != wanted.isString) return false;
    return stored.isString ? SameText(stored.text, wanted.text) : stored.ordinal == wanted.ordinal;
}

}  // namespace

std::vector<Entry> Parse(const uint8_t* data, size_t size) {
    std::vector<Entry> entries;
    if (data == nullptr) return entries;
    // Every entry starts on a 4-byte boundary: headers are padded, and so is the data.
    size_t at = 0;
    while (size - at >= 8) {
        const size_t left = size - at;
        const uint32_t dataSize = U32(data + at);
        const uint32_t headerSize = U32(data + at + 4);
        if (headerSize < 32 || headerSize % 4 != 0 || headerSize > left) break;
        if (dataSize > left - headerSize) break;
        const size_t headerEnd = at + headerSize;

        Entry entry;
        size_t field = at + 8;
        if (!ReadName(data, field, headerEnd, entry.type)) break;
        if (!ReadName(data, field, headerEnd, entry.name)) break;
        field = Align4(field);
        // DataVersion u32, MemoryFlags u16, LanguageId u16, Version u32, Characteristics u32.
        if (field > headerEnd || headerEnd - field < 16) break;
        entry.memoryFlags = U16(data + field + 4);
        entry.language = U16(data + field + 6);
        entry.data = data + headerEnd;
        entry.size = dataSize;
        // The file opens with an empty entry of type 0, which is no resource.
        if (entry.type.isString || entry.type.ordinal != 0) entries.push_back(std::move(entry));

        // The last entry may end without its padding.
        const size_t next = Align4(headerEnd + dataSize);
        if (next > size) break;
        at = next;
    }
    return entries;
}

namespace {

// How well an entry's language serves one asked for, best first: that language, another
// variety of it, the game's other language, a neutral entry, any other.
int LanguageRank(LANGID stored, LANGID asked) {
    if (stored == asked) return 0;
    if (PRIMARYLANGID(asked) == LANG_NEUTRAL) return PRIMARYLANGID(stored) == LANG_NEUTRAL ? 1 : 4;
    if (PRIMARYLANGID(stored) == PRIMARYLANGID(asked)) return 1;
    const LANGID other = PRIMARYLANGID(asked) == LANG_CHINESE ? kEnglish : kChinese;
    if (stored == other) return 2;
    if (PRIMARYLANGID(stored) == LANG_NEUTRAL) return 3;
    return 4;
}

}  // namespace

const Entry* Find(const std::vector<Entry>& entries, LPCWSTR name, LPCWSTR type, DWORD* error, LANGID language) {
    Name wantedType, wantedName;
    const bool typeValid = Wanted(type, wantedType);
    const bool nameValid = Wanted(name, wantedName);
    bool typeSeen = false;
    const Entry* best = nullptr;
    int bestRank = 0;
    if (typeValid) {
        for (const Entry& entry : entries) {
            if (!Matches(entry.type, wantedType)) continue;
            typeSeen = true;
            if (!nameValid || !Matches(entry.name, wantedName)) continue;
            const int rank = LanguageRank(entry.language, language);
            if (best == nullptr || rank < bestRank) {
                best = &entry;
                bestRank = rank;
            }
        }
    }
    if (best) return best;
    if (error) *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

bool TableString(const uint8_t* table, size_t size, unsigned index, std::u16string_view& text) {
    size_t at = 0;
    for (unsigned i = 0;; ++i) {
        if (size - at < 2) return false;
        const uint16_t length = U16(table + at);
        at += 2;
        if ((size - at) / 2 < length) return false;
        if (i == index) {
            text = {reinterpret_cast<const char16_t*>(table + at), length};
            return true;
        }
        at += size_t{length} * 2;
    }
}

}  // namespace res

namespace {

HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(uintptr_t{0x00010000}); }

struct ResourceFile {
    HMODULE module;
    std::vector<res::Entry> entries;
};

// Every module that has resources, each with its parsed file.
const std::vector<ResourceFile>& ResourceFiles() {
    static const std::vector<ResourceFile> files = [] {
        std::vector<ResourceFile> list;
        auto add = [&list](HMODULE module, EmbeddedResources file, EmbeddedResources dense) {
            std::vector<res::Entry> entries = res::Parse(file.data, file.size);
            std::vector<res::Entry> more = res::Parse(dense.data, dense.size);
            entries.insert(entries.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            list.push_back({module, std::move(entries)});
        };
        add(ProgramModule(), ProgramResources(), ProgramDenseResources());
        add(HINST_COMMCTRL, DeviceResources(), DeviceDenseResources());  // the common controls' own pictures
        return list;
    }();
    return files;
}

// The resource file of a module; null stands for the program.
const ResourceFile* FileOf(HMODULE module) {
    if (module == nullptr) module = ProgramModule();
    for (const ResourceFile& file : ResourceFiles()) {
        if (file.module == module) return &file;
    }
    return nullptr;
}

// The entry an HRSRC stands for, if it is one of the module's.
const res::Entry* EntryOf(HMODULE module, HRSRC resource) {
    const ResourceFile* file = FileOf(module);
    if (file == nullptr || resource == nullptr || file->entries.empty()) return nullptr;
    const auto* entry = reinterpret_cast<const res::Entry*>(resource);
    const res::Entry* first = file->entries.data();
    const res::Entry* last = first + file->entries.size() - 1;
    std::less_equal<const res::Entry*> before;
    if (!before(first, entry) || !before(entry, last)) return nullptr;
    return entry;
}

// The failure of a resource call; the error is what GetLastError will report.
HRSRC NotFound(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// String `id` of the module: string table id / 16 + 1, string id % 16 in it.
bool FindString(HINSTANCE instance, UINT id, std::u16string_view& text) {
    if (id > 0xFFFF) return false;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (resource == nullptr) return false;
    const res::Entry& table = *reinterpret_cast<const res::Entry*>(resource);
    return res::TableString(table.data, table.size, id % 16, text);
}

}  // namespace
}  // namespace device

using namespace device;

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    return moduleName == nullptr ? ProgramModule() : nullptr;
}

namespace device {

HRSRC FindResourceIn(HMODULE module, LPCWSTR name, LPCWSTR type, LANGID language) {
    const ResourceFile* file = FileOf(module);
    if (file == nullptr) return NotFound(ERROR_RESOURCE_TYPE_NOT_FOUND);
    DWORD error = ERROR_SUCCESS;
    const res::Entry* entry = res::Find(file->entries, name, type, &error, language);
    if (entry == nullptr) return NotFound(error);
    return reinterpret_cast<HRSRC>(const_cast<res::Entry*>(entry));
}

LANGID LanguageOf(HMODULE module, HRSRC resource) {
    const res::Entry* entry = EntryOf(module, resource);
    return entry ? entry->language : InterfaceLanguage();
}

}  // namespace device

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return FindResourceIn(module, name, type, InterfaceLanguage());
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const res::Entry* entry = EntryOf(module, resource);
    return entry ? const_cast<uint8_t*>(entry->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const res::Entry* entry = EntryOf(module, resource);
    return entry ? entry->size : 0;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount < 0) return 0;
    std::u16string_view text;
    const bool found = FindString(instance, id, text);
    if (maxCount == 0) {
        *reinterpret_cast<const WCHAR**>(buffer) = found ? text.data() : nullptr;
        return found ? static_cast<int>(text.size()) : 0;
    }
    if (!found) {
        buffer[0] = 0;
        return 0;
    }
    const size_t count = std::min(text.size(), static_cast<size_t>(maxCount) - 1);
    std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
    buffer[count] = 0;
    return static_cast<int>(count);
}
