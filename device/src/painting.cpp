// Painting: the invalid regions of windows, the paints the message loop hands out for them,
// and the surfaces windows draw on.
//
// Paints are not queued: when the message loop finds nothing else to do, the first shown
// window that waits for one, in order of creation, hears WM_PAINT (so a parent paints before
// its children). A child draws on the backing bitmap of its top-level window, clipped to itself
// and to each of its ancestors.
#include <algorithm>

#include "device/src/windowing.h"
#include "device/src/windows.h"

namespace device {
namespace {

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A part of the client area, and of the children that lie under it.
void InvalidatePart(Window& window, const RECT& rect, bool erase) {
    const RECT part = IntersectRects(rect, {0, 0, window.Width(), window.Height()});
    window.erase = window.erase || erase;
    if (part.right <= part.left || part.bottom <= part.top) return;
    window.invalidRect = window.invalid ? Union(window.invalidRect, part) : part;
    window.invalid = true;
    for (const auto& [key, child] : AllWindows()) {
        if (child->parent != window.handle) continue;
        const RECT inChild{part.left - child->rect.left, part.top - child->rect.top, part.right - child->rect.left,
                           part.bottom - child->rect.top};
        if (inChild.right > 0 && inChild.bottom > 0 && inChild.left < child->Width() && inChild.top < child->Height())
            InvalidatePart(*child, inChild, erase);
    }
}

// Visible itself and within visible parents.
bool Shown(const Window& window) {
    for (const Window* w = &window; w; w = WindowOf(w->parent))
        if (!w->visible || w->destroying) return false;
    return true;
}

}  // namespace

void InvalidateWhole(Window& window, bool erase) {
    const RECT client{0, 0, window.Width(), window.Height()};
    window.invalidRect = window.invalid ? Union(window.invalidRect, client) : client;
    window.invalid = true;
    window.erase = window.erase || erase;
    for (const auto& [key, child] : AllWindows())
        if (child->parent == window.handle) InvalidateWhole(*child, erase);
}

HWND NextWindowToPaint() {
    for (const auto& [key, window] : AllWindows())
        if (window->invalid && Shown(*window)) return window->handle;
    return nullptr;
}

std::optional<WindowSurface> SurfaceOfWindow(HWND handle) {
    Window* window = WindowOf(handle);
    if (!window || window->destroying) return std::nullopt;
    Window* top = TopLevelOf(window);
    if (!top || !top->backing) return std::nullopt;
    WindowSurface surface;
    surface.bitmap = top->backing;
    surface.clip = {0, 0, top->backing->HandheldWidth(), top->backing->HandheldHeight()};
    // Walk down from the top-level window: each child's origin is inside its parent's client
    // area, and the child is clipped to every ancestor.
    std::vector<Window*> chain;
    for (Window* w = window; w && w != top; w = WindowOf(w->parent)) chain.push_back(w);
    POINT origin{0, 0};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        origin.x += (*it)->rect.left;
        origin.y += (*it)->rect.top;
        surface.clip = IntersectRects(surface.clip, {origin.x, origin.y, origin.x + (*it)->Width(), origin.y + (*it)->Height()});
    }
    surface.origin = origin;
    return surface;
}

std::vector<TopLevelView> VisibleTopLevels() {
    std::vector<TopLevelView> views;
    for (HWND handle : ZOrder()) {
        const Window* window = WindowOf(handle);
        if (window && window->visible && window->backing) views.push_back({handle, window->rect, window->backing});
    }
    return views;
}

}  // namespace device

using device::WindowOf;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    if (!handle) {
        for (const auto& [key, window] : device::AllWindows()) device::InvalidateWhole(*window, erase);
        return TRUE;
    }
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    if (!rect) {
        device::InvalidateWhole(*window, erase);
        return TRUE;
    }
    device::InvalidatePart(*window, *rect, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    device::Window* window = WindowOf(handle);
    if (!window) return FALSE;
    if (window->invalid && window->visible) SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    device::Window* window = WindowOf(handle);
    if (!window || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(handle);
    paint->rcPaint = window->invalid ? window->invalidRect : RECT{0, 0, 0, 0};
    const bool erase = window->erase;
    window->invalid = false;
    window->erase = false;
    // Erasing fills the window with its class background, through WM_ERASEBKGND.
    paint->fErase = erase && !SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(handle, paint->hdc);
    return TRUE;
}
