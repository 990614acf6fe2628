// The runtime library: wide strings and formatting.
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "device/src/crt.h"
#include "device/inspect.h"

namespace {

// The most units a string function takes as a buffer size.
constexpr size_t kMaxCount = 2147483647;
// Widths and precisions beyond this are taken as this: they could only pad a text far longer
// than any buffer the game has.
constexpr int kMaxWidth = 65536;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Output into a caller's buffer of `count` units: keeps count - 1 units and notes whether more
// came.
class Output {
public:
    Output(WCHAR* buffer, size_t count) : buffer_(buffer), room_(count - 1) {}

    void Put(char16_t c) {
        if (length_ < room_) buffer_[length_++] = c;
        else cut_ = true;
    }
    void Put(std::u16string_view text) {
        for (char16_t c : text) Put(c);
    }
    void PutAscii(std::string_view text) {
        for (char c : text) Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    void Pad(int units) {
        for (int i = 0; i < units; ++i) Put(u' ');
    }

    // Terminates the text; a cut never leaves half of a surrogate pair at its end.
    HRESULT Finish() {
        if (cut_ && length_ > 0 && IsHighSurrogate(buffer_[length_ - 1])) --length_;
        buffer_[length_] = 0;
        return cut_ ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
    }

private:
    WCHAR* buffer_;
    size_t room_;
    size_t length_ = 0;
    bool cut_ = false;
};

// Formats one number with the C library, in the "C" manner whatever the locale says.
std::string FormatNumber(const char* pattern, ...) {
    char small[128];
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, pattern, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return text;
    }
    if (static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

void UseDecimalPoint(std::string& text) {
    const char* point = std::localeconv()->decimal_point;
    if (!point || std::strcmp(point, ".") == 0) return;
    const size_t at = text.find(point);
    if (at == std::string::npos) return;
    text.erase(at, std::strlen(point));
    text.insert(at, 1, '.');
}

enum class Size { Normal, Char, Short, Long, LongLong, SizeT, LongDouble };

struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Normal;
};

// Reads a width or precision: digits, or `*` for the next argument.
int ReadCount(const WCHAR*& f, va_list& args, bool& fromArgument) {
    fromArgument = false;
    if (*f == u'*') {
        ++f;
        fromArgument = true;
        return va_arg(args, int);
    }
    int value = 0;
    while (*f >= u'0' && *f <= u'9') {
        value = std::min(kMaxWidth, value * 10 + (*f - u'0'));
        ++f;
    }
    return value;
}

std::string NumberSpec(const Conversion& c, const char* size, char type) {
    std::string pattern = "%" + c.flags;
    if (c.width >= 0) pattern += std::to_string(c.width);
    if (c.precision >= 0) {
        pattern += '.';
        pattern += std::to_string(c.precision);
    }
    return pattern + size + type;
}

// A text padded to the width and cut to the precision, both counted in units.
void PutText(Output& out, const Conversion& c, std::u16string_view text) {
    if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) text = text.substr(0, c.precision);
    const int padding = c.width > static_cast<int>(text.size()) ? c.width - static_cast<int>(text.size()) : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    if (!left) out.Pad(padding);
    out.Put(text);
    if (left) out.Pad(padding);
}

// The number conversions read their arguments at the platform's sizes: there `long` is 32 bits,
// so the game passes a LONG (int32_t) for %ld and a DWORD for %lu. On this host `long` is 64
// bits, so `l` reads an int, as no prefix does; only `ll` (or I64) reads 64 bits.
void FormatOne(Output& out, const WCHAR*& f, va_list& args) {
    const WCHAR* start = f;  // at the '%'
    ++f;
    Conversion c;
    for (;; ++f) {
        if (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'0' || *f == u'#') {
            if (c.flags.find(static_cast<char>(*f)) == std::string::npos) c.flags += static_cast<char>(*f);
        } else {
            break;
        }
    }
    bool fromArgument;
    if (*f == u'*' || (*f >= u'1' && *f <= u'9')) {
        c.width = ReadCount(f, args, fromArgument);
        if (c.width < 0) {  // a negative width from the arguments means left-aligned
            if (c.flags.find('-') == std::string::npos) c.flags += '-';
            c.width = c.width == INT32_MIN ? kMaxWidth : std::min(kMaxWidth, -c.width);
        }
        c.width = std::min(c.width, kMaxWidth);
    }
    if (*f == u'.') {
        ++f;
        c.precision = ReadCount(f, args, fromArgument);
        if (c.precision < 0) c.precision = -1;  // a negative precision counts as none
        c.precision = std::min(c.precision, kMaxWidth);
    }
    if (f[0] == u'h' && f[1] == u'h') { c.size = Size::Char; f += 2; }
    else if (f[0] == u'h') { c.size = Size::Short; ++f; }
    else if (f[0] == u'l' && f[1] == u'l') { c.size = Size::LongLong; f += 2; }
    else if (f[0] == u'l' || f[0] == u'w') { c.size = Size::Long; ++f; }
    else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') { c.size = Size::LongLong; f += 3; }
    else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') { c.size = Size::Long; f += 3; }
    else if (f[0] == u'I' || f[0] == u'z' || f[0] == u't' || f[0] == u'j') {
        c.size = f[0] == u'j' ? Size::LongLong : Size::SizeT;
        ++f;
    } else if (f[0] == u'L') { c.size = Size::LongDouble; ++f; }

    const WCHAR type = *f;
    if (type == 0) {  // the format ends inside a conversion: shown as it is
        out.Put(std::u16string_view(start, static_cast<size_t>(f - start)));
        return;
    }
    ++f;
    switch (type) {
        case u'd':
        case u'i': {
            long long value;
            switch (c.size) {
                case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
                case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
                case Size::LongLong: value = va_arg(args, long long); break;
                case Size::SizeT: value = va_arg(args, ptrdiff_t); break;
                default: value = va_arg(args, int); break;
            }
            out.PutAscii(FormatNumber(NumberSpec(c, "ll", 'd').c_str(), value));
            return;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            unsigned long long value;
            switch (c.size) {
                case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
                case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
                case Size::LongLong: value = va_arg(args, unsigned long long); break;
                case Size::SizeT: value = va_arg(args, size_t); break;
                default: value = va_arg(args, unsigned); break;
            }
            out.PutAscii(FormatNumber(NumberSpec(c, "ll", static_cast<char>(type)).c_str(), value));
            return;
        }
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
            std::string text = c.size == Size::LongDouble
                                   ? FormatNumber(NumberSpec(c, "L", static_cast<char>(type)).c_str(),
                                                  va_arg(args, long double))
                                   : FormatNumber(NumberSpec(c, "", static_cast<char>(type)).c_str(),
                                                  va_arg(args, double));
            UseDecimalPoint(text);
            out.PutAscii(text);
            return;
        }
        case u'p': {
            Conversion hex;
            hex.width = static_cast<int>(2 * sizeof(void*));
            hex.flags = "0";
            out.PutAscii(FormatNumber(NumberSpec(hex, "ll", 'X').c_str(),
                                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*)))));
            return;
        }
        // In a wide format %s and %c take WCHAR; %hs and %hc take char, and so do %S and %C.
        case u'c':
        case u'C': {
            const int value = va_arg(args, int);
            const bool narrow = (type == u'C') != (c.size == Size::Short);
            const char16_t unit = narrow ? static_cast<char16_t>(static_cast<unsigned char>(value))
                                         : static_cast<char16_t>(value);
            c.precision = -1;
            PutText(out, c, std::u16string_view(&unit, 1));
            return;
        }
        case u's':
        case u'S': {
            const bool narrow = (type == u'S') != (c.size == Size::Short);
            if (narrow) {
                const char* text = va_arg(args, const char*);
                if (!text) {
                    PutText(out, c, u"(null)");
                } else {
                    size_t length = 0;
                    while (text[length] && (c.precision < 0 || length < static_cast<size_t>(c.precision))) ++length;
                    PutText(out, c, device::ToUtf16(std::string(text, length)));
                }
            } else {
                const WCHAR* text = va_arg(args, const WCHAR*);
                if (!text) {
                    PutText(out, c, u"(null)");
                } else {
                    // With a precision the text need not end within it.
                    size_t length = 0;
                    while (text[length] && (c.precision < 0 || length < static_cast<size_t>(c.precision))) ++length;
                    PutText(out, c, std::u16string_view(text, length));
                }
            }
            return;
        }
        case u'n':
            (void)va_arg(args, void*);  // nothing is ever written through a format
            return;
        case u'%':
            out.Put(u'%');
            return;
        default:  // not a conversion this library knows: shown as it is
            out.Put(std::u16string_view(start, static_cast<size_t>(f - start)));
            return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Wide strings
// ---------------------------------------------------------------------------------------------

size_t wcslen(const WCHAR* text) {
    if (!text) return 0;
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
    WCHAR* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

const WCHAR* wcsrchr(const WCHAR* text, WCHAR character) {
    const WCHAR* last = nullptr;
    for (;; ++text) {
        if (*text == character) last = text;
        if (*text == 0) return last;
    }
}

WCHAR* wcsrchr(WCHAR* text, WCHAR character) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), character));
}

HRESULT StringCchPrintfW(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    if (!buffer || count == 0 || count > kMaxCount) return STRSAFE_E_INVALID_PARAMETER;
    if (!format) {
        buffer[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    Output out(buffer, count);
    va_list args;
    va_start(args, format);
    try {
        for (const WCHAR* f = format; *f;) {
            if (*f == u'%') FormatOne(out, f, args);
            else out.Put(*f++);
        }
    } catch (...) {
        // Out of memory for a number's text: what was formatted stays, marked as cut.
        va_end(args);
        out.Finish();
        return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    va_end(args);
    return out.Finish();
}

HRESULT StringCchCopyW(WCHAR* destination, size_t count, const WCHAR* source) {
    if (!destination || count == 0 || count > kMaxCount) return STRSAFE_E_INVALID_PARAMETER;
    if (!source) {
        destination[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    Output out(destination, count);
    // Reads no further than one unit past what fits: the source need not end within reach.
    for (size_t i = 0; source[i] && i < count; ++i) out.Put(source[i]);
    return out.Finish();
}

// ---------------------------------------------------------------------------------------------
// UTF-16 and UTF-8
// ---------------------------------------------------------------------------------------------

namespace device {

std::u16string AsciiLowered(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            code = 0xFFFD;  // half of a pair
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Each broken sequence becomes one U+FFFD: a byte that cannot start a character, or the
// longest start of a character that the next byte does not continue.
std::u16string ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        char32_t code;
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;        // no overlong forms
            else if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        size_t next = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++next) {
            const unsigned char lower = k == 1 ? low : 0x80, upper = k == 1 ? high : 0xBF;
            if (next >= text.size() || byte(next) < lower || byte(next) > upper) {
                complete = false;
                break;
            }
            code = (code << 6) | (byte(next) & 0x3F);
        }
        i = next;
        if (!complete) {
            out += u'\xFFFD';
        } else if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

}  // namespace device
