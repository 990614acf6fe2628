// Dialog templates written in memory for the device's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/platform.h"

// A dialog template in memory, written as a resource compiler writes a DIALOG.
class TemplateWriter {
public:
    TemplateWriter(short cx, short cy, const std::u16string& title, DWORD style = 0x80C80000) {
        Dword(style);
        Dword(0);
        countAt = bytes.size();
        for (short word : {short{0}, short{0}, short{0}, cx, cy}) Word(static_cast<WORD>(word));
        Word(0);  // no menu
        Word(0);  // the default class
        String(title);
        if (style & DS_SETFONT) {
            Word(9);
            String(u"Tahoma");
        }
    }

    // The class and the title are strings, or 0xFFFF and an ordinal (u"\xFFFF\x0080": a button).
    TemplateWriter& Item(DWORD style, short x, short y, short cx, short cy, WORD id, const std::u16string& className,
                         const std::u16string& title = u"") {
        while (bytes.size() % 4) bytes.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short word : {x, y, cx, cy}) Word(static_cast<WORD>(word));
        Word(id);
        NameOrOrdinal(className);
        NameOrOrdinal(title);
        Word(0);  // no creation data
        bytes[countAt] = static_cast<uint8_t>(++count);
        return *this;
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes.data()); }

private:
    void Word(WORD word) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value));
        Word(static_cast<WORD>(value >> 16));
    }
    void String(const std::u16string& text) {
        for (char16_t c : text) Word(c);
        Word(0);
    }
    void NameOrOrdinal(const std::u16string& name) {
        if (name.size() == 2 && name[0] == 0xFFFF) {
            Word(0xFFFF);
            Word(name[1]);
        } else {
            String(name);
        }
    }

    std::vector<uint8_t> bytes;
    size_t countAt = 0;
    uint8_t count = 0;
};

inline const std::u16string kButton = u"\xFFFF\x0080";
inline const std::u16string kEdit = u"\xFFFF\x0081";
inline const std::u16string kStatic = u"\xFFFF\x0082";
inline const std::u16string kComboBox = u"\xFFFF\x0085";
