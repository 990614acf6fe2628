// The device's settings and its screen.
#include <cstdlib>

#include "device/src/handheld.h"
#include "device/inspect.h"
#include "tests/support/device_fixture.h"

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
public:
    // The name is kept as a pointer and must outlive the object; the old value is copied, because
    // setenv may change the text that getenv returned.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // Null removes the variable, so a table's nullptr means "not set" even when the
        // surrounding environment has a value.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

private:
    const char* name_;
    std::string old_;
};

}  // namespace

using DeviceSettingsTest = DeviceTest;

// Each case starts the device again under its own variables and reads the outcome from the
// screen's device context. A refused value gives the default for its own setting: 240 by 320, or
// 16 bits.
TEST_F(DeviceSettingsTest, ValuesAreReadAndInvalidOnesGetTheDefaultWithAMessage) {
    struct Case {
        const char* screen;
        // The large values would fit if they wrapped: 4294967304 is 2^32 + 8, 4294967776 and
        // 4294967936 are 2^32 + 480 and 2^32 + 640, and 18446744073709552256 is 2^64 + 640.
        const char* colors;
        int width, height, colorBits;
        bool complains;
    } cases[] = {
        {nullptr, nullptr, 240, 320, 16, false},
        {"480x640", "4", 480, 640, 4, false},
        {"240x319", nullptr, 240, 320, 16, true},
        {"wide", nullptr, 240, 320, 16, true},
        {"480x640x", nullptr, 240, 320, 16, true},
        {nullptr, "0", 240, 320, 16, true},
        {nullptr, "8bits", 240, 320, 16, true},
        // Numbers too large for the reading are refused, not wrapped round into range.
        {nullptr, "4294967304", 240, 320, 16, true},
        {"4294967776x4294967936", nullptr, 240, 320, 16, true},
        {"480x18446744073709552256", nullptr, 240, 320, 16, true},
    };
    for (const Case& c : cases) {
        ScopedVariable screen("GLOBBOLINO_SCREEN", c.screen);
        ScopedVariable colors("GLOBBOLINO_COLORS", c.colors);
        // The capture begins before Start, because the settings are read and complained about in
        // there.
        testing::internal::CaptureStderr();
        headless::Start(root);
        const std::string said = testing::internal::GetCapturedStderr();
        HDC screenDc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screenDc, HORZRES), c.width) << c.screen;
        EXPECT_EQ(GetDeviceCaps(screenDc, VERTRES), c.height) << c.screen;
        EXPECT_EQ(GetDeviceCaps(screenDc, COLORRES), c.colorBits) << c.colors;
        ReleaseDC(nullptr, screenDc);
        EXPECT_EQ(!said.empty(), c.complains) << said;
        if (c.complains) {
            // A complaining case spoils one variable, so one line is expected.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

// A bad value is shown escaped, so that nothing in it acts on the terminal, and cut short.
TEST_F(DeviceSettingsTest, ABadValueIsShownEscapedAndCutShort) {
    // 2^20 sevens, which the message must report as 1048576 bytes while it shows sixty of them.
    const std::string huge(1 << 20, '7');
    struct Case {
        std::string value;
        std::string shown;  // between the quotes, and what follows them
    } cases[] = {
        {"\x1b[2J\x1b]0;title\a8", "\"\\x1b[2J\\x1b]0;title\\x078\""},
        {"4\n5\t\"\\", "\"4\\n5\\t\\\"\\\\\""},
        {"八位", "\"八位\""},                        // readable text stays as it is
        {"\xff\xc2\x9b" "1", "\"\\xff\\u009b1\""},  // a byte of no character, a C1 control
        {huge, "\"" + std::string(60, '7') + "\"... (1048576 bytes)"},
        {std::string(59, 'x') + "九十", "\"" + std::string(59, 'x') + "九\"... (65 bytes)"},  // cut between characters
    };
    for (const Case& c : cases) {
        ScopedVariable colors("GLOBBOLINO_COLORS", c.value.c_str());
        testing::internal::CaptureStderr();
        // The returned settings are dropped; the message is what counts here.
        device::ReadSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        // The whole output is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(said, "globbolino: GLOBBOLINO_COLORS=" + c.shown + " is not a number of bits from 1 to 32; using the default\n")
            << c.shown;
    }
}

// Nothing is done before the checks: the folders must be there from the fixture's set-up alone.
TEST_F(DeviceSettingsTest, TheDeviceTreeHasItsFolders) {
    EXPECT_TRUE(std::filesystem::is_directory(root / "Windows"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "My Documents"));
}

// Blue is used because its three channels differ: equal channels on the screen show that it was
// turned to grey.
TEST_F(DeviceSettingsTest, BelowEightBitsTheScreenShowsGreys) {
    ScopedVariable colors("GLOBBOLINO_COLORS", "2");
    // Start reads the variable, so it comes after the variable is set and before the window is
    // made on the new device.
    headless::Start(root);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    windowClass.lpszClassName = u"Blue";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"Blue", u"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240, 268, nullptr,
                                  nullptr, nullptr, nullptr);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::WindowPixel(window, 10, 10), RGB(0, 0, 255)) << "the window keeps its colours";
    // The same point as (10, 10) in the window, 26 rows lower because the window begins under the
    // navigation bar.
    const COLORREF shown = headless::ScreenPixel(10, 36);
    EXPECT_EQ(GetRValue(shown), GetGValue(shown));
    EXPECT_EQ(GetGValue(shown), GetBValue(shown));
    // Four levels spread evenly over 0 to 255 are 255 / 3 = 85 apart: 0, 85, 170 and 255.
    EXPECT_EQ(GetRValue(shown) % 85, 0) << "four levels of grey at 2 bits";
}

TEST_F(DeviceSettingsTest, TheInputPanelIsDownAndTheDesktopLiesBelowTheNavigationBar) {
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    EXPECT_EQ(sip.fdwFlags & SIPF_ON, 0u);
    EXPECT_EQ(sip.rcVisibleDesktop.left, 0);
    EXPECT_EQ(sip.rcVisibleDesktop.top, headless::kBarHeight);
    EXPECT_EQ(sip.rcVisibleDesktop.right, 240);
    EXPECT_EQ(sip.rcVisibleDesktop.bottom, 320);
    // The record is otherwise the one just accepted, so the refusal can come from its size alone.
    sip.cbSize = 12;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0)) << "a record of another size is refused";
}

// The interface language: the game's own setting, else the first locale variable set, else
// Chinese. The headless device ignores both until a test sets its language.
TEST_F(DeviceSettingsTest, TheInterfaceLanguageComesFromTheSettingOrTheLocale) {
    constexpr LANGID zh = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    constexpr LANGID en = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    struct Case {
        // The game's own setting is taken in any case, with a region or an encoding after it. An
        // unknown one such as "fr" complains and leaves the choice to the locale variables; an
        // empty one is passed over silently.
        const char* setting;
        // A list parted by colons, of which the first entry decides: "en_US:zh_CN" is English. In
        // ":en" the first entry is empty, so the choice passes on to LANG. It outranks LC_ALL.
        const char* language;  // LANGUAGE
        // Outranks LC_MESSAGES, which in turn outranks LANG.
        const char* all;       // LC_ALL
        const char* messages;  // LC_MESSAGES
        const char* lang;      // LANG
        LANGID expected;
        bool complains;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, zh, false},
        {nullptr, nullptr, nullptr, nullptr, "C", en, false},
        {nullptr, nullptr, nullptr, nullptr, "POSIX", en, false},
        {nullptr, nullptr, nullptr, nullptr, "C.UTF-8", en, false},
        {nullptr, nullptr, nullptr, nullptr, "zh_CN.UTF-8", zh, false},
        {nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8", en, false},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "en_US.UTF-8", zh, false},
        {nullptr, nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", en, false},
        {nullptr, "zh_CN:en_US", "en_US.UTF-8", nullptr, "en_US.UTF-8", zh, false},
        {nullptr, "en_US:zh_CN", nullptr, nullptr, "zh_CN.UTF-8", en, false},
        {nullptr, "", "", "", "zh_TW.UTF-8", zh, false},  // empty ones are passed over
        {nullptr, ":en", nullptr, nullptr, "zh_CN.UTF-8", zh, false},
        {"en", nullptr, nullptr, nullptr, "zh_CN.UTF-8", en, false},
        {"EN_us", nullptr, nullptr, nullptr, nullptr, en, false},
        {"English", nullptr, nullptr, nullptr, nullptr, en, false},
        {"zh-CN", "en", nullptr, nullptr, "C", zh, false},
        {"zh_cn.utf8", nullptr, nullptr, nullptr, "C", zh, false},
        {"ZH", nullptr, nullptr, nullptr, "C", zh, false},
        {"", nullptr, nullptr, nullptr, "C", en, false},
        {"fr", nullptr, nullptr, nullptr, "zh_CN.UTF-8", zh, true},
        {"zh-", nullptr, nullptr, nullptr, "C", en, true},
        {"english please", nullptr, nullptr, nullptr, nullptr, zh, true},
    };
    for (const Case& c : cases) {
        // A std::string cannot be built from null, so "-" stands for a variable that is not set;
        // an empty one prints as nothing.
        const std::string what = std::string(c.setting ? c.setting : "-") + " / " + (c.language ? c.language : "-") +
                                 " / " + (c.all ? c.all : "-") + " / " + (c.messages ? c.messages : "-") + " / " +
                                 (c.lang ? c.lang : "-");
        // All five variables are set or removed in each case, so the locale of the machine running
        // the test cannot leak in.
        ScopedVariable setting("GLOBBOLINO_LANGUAGE", c.setting);
        ScopedVariable language("LANGUAGE", c.language);
        ScopedVariable all("LC_ALL", c.all);
        ScopedVariable messages("LC_MESSAGES", c.messages);
        ScopedVariable lang("LANG", c.lang);
        testing::internal::CaptureStderr();
        const device::Settings settings = device::ReadSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.language, c.expected) << what;
        EXPECT_EQ(!said.empty(), c.complains) << what << ": " << said;
        if (c.complains) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }

        // Started under the same variables, the headless device still speaks Chinese, also where
        // ReadSettings chose English. The capture is over by now, so its messages are not counted
        // in said.
        headless::Start(root);
        EXPECT_EQ(GetUserDefaultUILanguage(), zh) << what;
    }
    // The variables have their old values again here; the change comes from SetLanguage, and both
    // the user's and the system's language follow it.
    headless::SetLanguage(en);
    EXPECT_EQ(GetUserDefaultUILanguage(), en);
    EXPECT_EQ(GetSystemDefaultUILanguage(), en);
}
