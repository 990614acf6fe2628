// The compiled resource file (.res) as the layer reads it: parsing and looking up entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/platform.h"

namespace device::res {

// A resource type or name: a number, or a string as the compiler stored it.
struct Name {
    bool isString = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct Entry {
    Name type;
    Name name;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    const uint8_t* data = nullptr;  // inside the parsed file
    uint32_t size = 0;
};

// Every resource of the file in file order; the empty entry at its start is left out. A
// damaged entry ends the file: the entries before it are kept.
std::vector<Entry> Parse(const uint8_t* data, size_t size);

// The entry with that type and name, each a number (MAKEINTRESOURCEW) or a string; strings
// match without regard to ASCII case and "#123" stands for the number 123. Of the entries in
// several languages the one taken is, first found first: in `language`, in another variety of
// it (English of Britain for English of the United States), in the game's other language
// (English for Chinese, Chinese for any other), neutral, any. A neutral `language` asks for a
// neutral entry, else the first. When nothing matches, sets *error to
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND and returns null.
const Entry* Find(const std::vector<Entry>& entries, LPCWSTR name, LPCWSTR type, DWORD* error,
                  LANGID language = LANG_NEUTRAL);

// String `index` of a string table: the table holds 16 strings, each a length in units and
// then the units, without a terminator. False when the table ends before that string does.
// The text points into the table.
bool TableString(const uint8_t* table, size_t size, unsigned index, std::u16string_view& text);

}  // namespace device::res
