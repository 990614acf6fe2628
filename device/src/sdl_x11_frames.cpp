// How the desktop window changes its size on X11.
//
// When the window changes its size (made full screen or maximised by the window manager or by
// F11, resized, or back), the X server shows the new size at once; the program's picture at that
// size comes a few milliseconds later, once the window manager has told it and the new surface
// is drawn (and, with F11, once SDL_SetWindowFullscreen has seen the window manager do it: it
// looks every 10 ms). Meanwhile the server shows what the window's attributes ask for. SDL makes
// its windows with no background, which leaves whatever the screen held there (on a bare X
// server, black), and with the default bit gravity, which drops the picture the window showed.
// Here the window gets the border grey as its background, and a bit gravity chosen after each
// change of size for the next one:
// - at its own size, the next change makes it larger, and the picture stays at the top left
//   (NorthWest): the window manager grows the window before its frame, which hides all but the
//   top left until it follows, so the window shows the screen as it was there, then on the
//   border grey;
// - filling most of the display (full screen, maximised), the next change makes it smaller, and
//   the picture stays centred (Center) in the server's backing store: the frame shrinks first,
//   hiding the middle for a moment, which only a backing store keeps; the window shows the
//   middle of its old picture. A server that keeps no backing store keeps the top left instead,
//   the border grey around the centred screen, until the program's picture comes.
//
// The window manager's sync request (_NET_WM_SYNC_REQUEST, which SDL 2.26 does not answer) would
// not help: window managers such as openbox wait for it only while the player drags the
// window's edge, not when they make it full screen or maximise it.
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

// The window whose bit gravity follows its size, and whether the server keeps backing stores.
struct Watched {
    Uint32 id = 0;
    bool backingStore = false;
};

Watched& Watching() {
    static Watched watched;
    return watched;
}

// Whether a window of `width` x `height` fills most of its display's usable area, as a full
// screen or maximised one does: its next change of size makes it smaller.
bool Large(SDL_Window* window, int width, int height) {
    SDL_Rect usable;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0) return false;
    return int64_t{width} * height * 4 >= int64_t{usable.w} * usable.h * 3;
}

// Where the picture stays when the window changes its size next. Growing, its top left stays in
// sight all along: the client window grows before its frame, which hides the rest until it
// follows. Shrinking, the frame goes first and the middle is hidden meanwhile: only a backing
// store keeps it.
void KeepPicture(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetWindowAttributes attributes{};
    attributes.bit_gravity =
        Watching().backingStore && Large(window, width, height) ? CenterGravity : NorthWestGravity;
    XChangeWindowAttributes(info.info.x11.display, info.info.x11.window, CWBitGravity, &attributes);
}

// Called by SDL as it queues each event, on the queuing thread: a window's events come from
// the thread that pumps the display's events, the program's.
int WatchSizes(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED ||
        event->window.windowID != Watching().id)
        return 1;
    if (SDL_Window* window = SDL_GetWindowFromID(event->window.windowID))
        KeepPicture(window, event->window.data1, event->window.data2);
    return 1;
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
    unsigned long mask = 0;
    Watching() = {SDL_GetWindowID(window), current.screen && DoesBackingStore(current.screen) != NotUseful};
    if (Watching().backingStore) {
        attributes.backing_store = WhenMapped;
        mask |= CWBackingStore;
    }
    // The window's colour map lends no colours (XAllocColor fails where SDL chose a direct-colour
    // visual, whose colour map it fills with a straight ramp): the grey is made from the visual's
    // channels.
    if (current.visual->c_class == TrueColor || current.visual->c_class == DirectColor) {
        attributes.background_pixel = Channel(current.visual->red_mask, grey) |
                                      Channel(current.visual->green_mask, grey) |
                                      Channel(current.visual->blue_mask, grey);
        mask |= CWBackPixel;
    }
    if (mask) XChangeWindowAttributes(display, xwindow, mask, &attributes);
    KeepPicture(window, current.width, current.height);
    XFlush(display);
    // Once for each start of SDL's events (SDL_Quit drops the watches).
    SDL_DelEventWatch(WatchSizes, nullptr);
    SDL_AddEventWatch(WatchSizes, nullptr);
}

}  // namespace device
