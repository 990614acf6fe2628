// How the desktop window changes its size on X11.
//
// When the window grows (made full screen or maximised by the window manager, or by F11, or
// resized), the X server shows its new size at once; the program's picture at that size comes a
// few milliseconds later, once the window manager has told it and the new surface is drawn.
// Meanwhile the server shows what the window's attributes ask for. SDL makes its windows with no
// background, which leaves whatever the screen held there (on a bare X server, black), and with
// the default bit gravity, which drops the picture the window showed. Here the window gets the
// border grey as its background and keeps its picture at the top left (NorthWest bit gravity):
// until the program's picture comes, the window shows the screen as it was, on the border grey
// that the program's own picture has around the screen.
//
// When the window shrinks (leaving full screen), the window manager shrinks its frame before
// the window, and the server keeps only the frame's top-left corner, which in full screen is
// the border grey around the centred screen: that picture cannot be avoided from here, and it
// lasts until the program's picture comes (bench/resize_frames.py measures it). The window
// manager's sync request (_NET_WM_SYNC_REQUEST) would not help: window managers such as openbox
// wait for it only while the player drags the window's edge, not when they make it full screen
// or maximise it.
#include "device/src/sdl_x11_frames.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace device {
namespace {

// The share `grey` of 255 of a colour channel `mask` of the visual's pixels.
unsigned long Channel(unsigned long mask, uint8_t grey) {
    if (mask == 0) return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 64 && (mask >> (shift + bits) & 1)) ++bits;
    const unsigned long largest = bits >= 64 ? ~0ul : (1ul << bits) - 1;
    return (largest * grey / 255) << shift;
}

}  // namespace

void PrepareWindowFrames(SDL_Window* window, uint8_t grey) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    XWindowAttributes current;
    if (!XGetWindowAttributes(display, xwindow, &current) || !current.visual) return;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBitGravity;
    attributes.bit_gravity = NorthWestGravity;
    // The window's colour map lends no colours (XAllocColor fails where SDL chose a direct-colour
    // visual, whose colour map it fills with a straight ramp): the grey is made from the visual's
    // channels.
    if (current.visual->c_class == TrueColor || current.visual->c_class == DirectColor) {
        attributes.background_pixel = Channel(current.visual->red_mask, grey) |
                                      Channel(current.visual->green_mask, grey) |
                                      Channel(current.visual->blue_mask, grey);
        mask |= CWBackPixel;
    }
    XChangeWindowAttributes(display, xwindow, mask, &attributes);
    XFlush(display);
}

}  // namespace device
