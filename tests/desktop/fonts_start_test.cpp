// The font service the desktop program starts on a thread of its own while the display opens:
// what that thread has matched and drawn ahead is the same text the program would draw itself,
// whether the program asks for it at once (the thread stops part way) or later.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "device/src/fonts.h"
#include "device/src/handheld.h"
#include "device/src/text_service.h"

namespace {

struct Drawn {
    int ascent, descent, aveCharWidth;
    std::vector<int> shapes;  // each glyph's place, size and advance
    std::vector<uint8_t> coverage;
    bool operator==(const Drawn&) const = default;
};

// Text of the first screen's kinds (the default face, the handheld's own face, plain and bold)
// and of others (a large size, a face no host has, a Chinese character).
Drawn DrawSome() {
    struct Asked {
        const char16_t* face;
        LONG height, weight;
    };
    const Asked fonts[] = {{u"", -12, FW_NORMAL}, {u"Tahoma", -12, FW_BOLD}, {u"Tahoma", -12, FW_SEMIBOLD},
                           {u"", -12, FW_BOLD},   {u"Tahoma", -24, FW_NORMAL}, {u"Nowhere Sans", 15, FW_NORMAL}};
    Drawn drawn{};
    for (const Asked& a : fonts) {
        LOGFONTW asked{};
        asked.lfHeight = a.height;
        asked.lfWeight = a.weight;
        for (int i = 0; a.face[i]; ++i) asked.lfFaceName[i] = a.face[i];
        device::Font& font = device::FontOf(asked);
        drawn.ascent += font.ascent;
        drawn.descent += font.descent;
        drawn.aveCharWidth += device::AverageCharWidth(font);
        for (const char32_t c : std::u32string(U"Score: 0 Find the largest group\u5F97")) {
            const device::Glyph* glyph = device::GlyphOf(device::FontOf(asked), c);
            if (!glyph) continue;
            drawn.shapes.insert(drawn.shapes.end(), {glyph->left, glyph->top, glyph->width, glyph->rows, glyph->advance});
            drawn.coverage.insert(drawn.coverage.end(), glyph->coverage.begin(), glyph->coverage.end());
        }
    }
    return drawn;
}

TEST(DesktopFontsStart, TextDrawnAheadOnTheThreadIsTheSame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    device::ResetDevice();
    device::ResetTextService();
    const Drawn cold = DrawSome();
    ASSERT_FALSE(cold.coverage.empty()) << "no font on this host";

    device::ResetTextService();
    device::StartTextService();
    device::WaitForTextService();  // at once: the thread stops part way
    EXPECT_EQ(DrawSome(), cold) << "asked for at once";

    device::ResetTextService();
    device::StartTextService();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the thread has done all it does
    device::WaitForTextService();
    EXPECT_EQ(DrawSome(), cold) << "asked for later";
    SDL_Quit();
}

}  // namespace
