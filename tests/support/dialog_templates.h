// What the program's dialog templates say of their controls, read from the resource as it is
// stored.
#pragma once

#include <string>
#include <vector>

#include "device/platform.h"

struct StoredControl {
    WORD id;
    DWORD style;
    bool isStatic;
    WORD controlClass;  // the class's ordinal; 0 for a named class
    size_t idAt;        // where the id is, from the template's start
    short x, y, cx, cy;
    std::u16string title;  // empty when the title is an ordinal; a picture's is its bitmap's name
};

// The controls of a template as stored, in order.
inline std::vector<StoredControl> StoredControlsOf(const uint8_t* bytes) {
    size_t at = 18;
    auto word = [&] {
        at += 2;
        return static_cast<WORD>(bytes[at - 2] | bytes[at - 1] << 8);
    };
    // 0xFFFF and an ordinal, or a string, which comes back as 0 (and into `text`, if given).
    auto name = [&](std::u16string* text = nullptr) {
        WORD first = word();
        if (first == 0xFFFF) return word();
        for (; first; first = word())
            if (text) text->push_back(static_cast<char16_t>(first));
        return WORD{0};
    };
    for (int names = 0; names < 3; ++names) name();  // menu, class, title
    std::vector<StoredControl> controls(bytes[8] | bytes[9] << 8);
    for (StoredControl& c : controls) {
        at = (at + 3) & ~size_t{3};
        c.style = word();
        c.style |= static_cast<DWORD>(word()) << 16;
        at += 4;
        for (short* value : {&c.x, &c.y, &c.cx, &c.cy}) *value = static_cast<short>(word());
        c.idAt = at;
        c.id = word();
        c.controlClass = name();
        c.isStatic = c.controlClass == 0x0082 || c.controlClass == 0;  // the pictures' class is named "Static"
        name(&c.title);
        at += word();
    }
    return controls;
}

// The controls of the program's template in the interface language.
inline std::vector<StoredControl> StoredControls(int templateId) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    return StoredControlsOf(static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource))));
}
