// Wide strings, formatting into fixed buffers, and the UTF-16 / UTF-8 conversions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/inspect.h"

namespace {

// Turns a result into UTF-8, so that a failed comparison prints readable text. Given a buffer, it
// reads up to the terminating zero.
std::string Show(const std::u16string& text) { return device::ToUtf8(text); }

TEST(Format, Conversions) {
    using Printer = std::function<HRESULT(WCHAR*, size_t)>;
    // Each row makes its own call, as the argument types differ. Sizes follow Win32: %ld and %lu
    // take a 32-bit LONG and DWORD, and %hd keeps 16 bits, so 65535 prints as -1. %s takes wide
    // text and %hs narrow. Zero padding goes after the sign, so -42 in %05d is -0042, and an
    // unknown conversion such as %y is copied as it stands.
    const struct {
        const char16_t* expected;
        Printer print;
    } cases[] = {
        {u"-42", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%d", -42); }},
        {u"-123456789|7", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%ld|%i", LONG{-123456789}, 7); }},
        {u"-1|2", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%ld|%ld", LONG{-1}, LONG{2}); }},
        {u"4294967295", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%lu", DWORD{0xFFFFFFFF}); }},
        {u"4294967295", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%u", -1); }},
        {u"-9000000000", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%lld", -9000000000LL); }},
        {u"-1", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%hd", 65535); }},
        {u"   42", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%5d", 42); }},
        {u"42   |", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%-5d|", 42); }},
        {u"-0042", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%05d", -42); }},
        {u"+5 5", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%+d% d", 5, 5); }},
        {u"  007", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%*.*d", 5, 3, 7); }},
        {u"ff BEEF 000a", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%x %X %04x", 255, 0xBEEF, 10); }},
        {u"得分: 12", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%s %d", u"得分:", 12); }},
        {u"(null)", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%s", static_cast<const WCHAR*>(nullptr)); }},
        {u"ab  |  ab|ab", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%-4s|%4s|%.2s", u"ab", u"ab", u"abcd"); }},
        {u"得x", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%c%hs", u'得', "x"); }},
        {u"83.33", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%0.02lf", 250.0 / 3); }},
        {u"0.00", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%0.02lf", 0.0); }},
        {u"1.500000", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%f", 1.5); }},
        {u"100%", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%d%%", 100); }},
        {u"0.00", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"0%s", u".00"); }},
        {u"0", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"0%s", u""); }},
        {u"3/4 %y", [](WCHAR* b, size_t n) { return StringCchPrintfW(b, n, u"%d/%d %y", 3, 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.expected));
        WCHAR buffer[64];
        // Without this, a zero that happened to be in the array could pass for a terminator the
        // function never wrote.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(c.print(buffer, 64), S_OK);
        EXPECT_EQ(Show(buffer), Show(c.expected));
    }
}

TEST(Format, CutTextStaysInsideTheBuffer) {
    // The count is in units and includes the terminating zero. "12345 points" has 12 units, so 13
    // is just enough; 12 leaves room for 11 and loses the s, and 1 leaves room for the zero alone.
    // A cut result is still terminated, and the return value reports the cut.
    const struct {
        size_t count;
        const char16_t* expected;
        HRESULT result;
    } cases[] = {
        {13, u"12345 points", S_OK},
        {12, u"12345 point", STRSAFE_E_INSUFFICIENT_BUFFER},
        {4, u"123", STRSAFE_E_INSUFFICIENT_BUFFER},
        {1, u"", STRSAFE_E_INSUFFICIENT_BUFFER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Larger than the largest count, 13, so that buffer[c.count] is still inside the array and
        // can serve as a guard.
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(StringCchPrintfW(buffer, c.count, u"%d points", 12345), c.result);
        EXPECT_EQ(Show(buffer), Show(c.expected));
        EXPECT_EQ(buffer[c.count], u'#');  // the unit after the buffer

        // Filled again, or the text left by the print above could make a copy that wrote nothing
        // look right.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(StringCchCopyW(buffer, c.count, u"12345 points"), c.result);
        EXPECT_EQ(Show(buffer), Show(c.expected));
        EXPECT_EQ(buffer[c.count], u'#');
    }

    // A cut never leaves half of a surrogate pair.
    WCHAR buffer[4];
    // The text needs five units with its zero, and the buffer has four. A plain cut after three
    // would keep "ab" and the first half of the pair, so the cut moves back to two.
    EXPECT_EQ(StringCchPrintfW(buffer, 4, u"ab%s", u"\xD83D\xDE00"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"ab");
}

TEST(Format, RefusesMissingBuffersAndFormats) {
    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(StringCchPrintfW(nullptr, 4, u"%d", 1), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintfW(buffer, 0, u"%d", 1), STRSAFE_E_INVALID_PARAMETER);
    // A count of 0 leaves no room even for a terminator, so nothing may be written. This has to be
    // checked before the next call, which does have room and empties the buffer although it fails
    // too.
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(StringCchPrintfW(buffer, 4, nullptr), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(StringCchCopyW(buffer, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchCopyW(nullptr, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
}

TEST(WideStrings, LengthCopyCompareAndSearch) {
    const WCHAR path[] = u"\\My Documents\\tiles.bmp";
    EXPECT_EQ(wcslen(path), 23u);
    EXPECT_EQ(wcslen(u""), 0u);

    WCHAR copy[32];
    EXPECT_EQ(wcscpy(copy, path), copy);
    EXPECT_EQ(std::u16string(copy), path);

    EXPECT_EQ(wcscmp(copy, path), 0);
    // Only the sign of the result is checked, as its size is not fixed.
    EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
    EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
    // Taken as signed 16-bit values, 0xFFFF would be -1 and sort before the letter.
    EXPECT_GT(wcscmp(u"\xFFFF", u"a"), 0);  // units compare unsigned

    // The path also starts with a backslash, so index 13 shows that the last one is found: one
    // backslash and the 12 units of "My Documents" come before it.
    EXPECT_EQ(wcsrchr(path, u'\\'), path + 13);
    EXPECT_EQ(wcsrchr(copy, u'\\'), copy + 13);
    EXPECT_EQ(wcsrchr(path, u'#'), nullptr);
    // The terminating zero counts as part of the string, so searching for it gives the end, at the
    // length of 23.
    EXPECT_EQ(wcsrchr(path, u'\0'), path + 23);
}

TEST(Unicode, Utf8AndUtf16) {
    // The third row holds the edges of the UTF-8 lengths: 7F is the last one-byte value, 80 and
    // 7FF bound two bytes, and 800 and FFFF bound three. Surrogate pairs take four, up to DBFF
    // DFFF, which is U+10FFFF.
    const struct {
        std::u16string utf16;
        std::string utf8;
    } roundTrips[] = {
        {u"得分:", "\xE5\xBE\x97\xE5\x88\x86:"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"a\x7F\x80\x7FF\x800\xFFFF", "a\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        {u"", ""},
    };
    for (const auto& c : roundTrips) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(device::ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(device::ToUtf16(c.utf8), c.utf16);
    }

    // Broken text becomes U+FFFD, one for each broken piece.
    EXPECT_EQ(device::ToUtf8(u"\xD800x\xDC00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // A sequence that starts well and then stops is one piece: E5 BE gives a single U+FFFD, and a
    // letter after it is kept. Where the second byte is already impossible after the first, as in
    // ED A0 80, each byte is a piece of its own, so that one gives three.
    const struct {
        std::string utf8;
        std::u16string utf16;
    } broken[] = {
        {"\xC3(", u"\xFFFD("},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},                 // overlong
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},       // a surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xE5\xBE", u"\xFFFD"},                       // cut short
        {"\xE5\xBE" "a", u"\xFFFD" "a"},
        {"\x80z\xFF", u"\xFFFDz\xFFFD"},
    };
    // Checked in this direction only, because U+FFFD does not tell which bytes it replaced.
    for (const auto& c : broken) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(device::ToUtf16(c.utf8), c.utf16);
    }
}

}  // namespace
