// The handheld shell: the input panel query, and later the menu bar and navigation bar.
#include "shell/platform/internal.h"

BOOL SHSipInfo(UINT action, UINT param, void* info, UINT winIni) {
    if (action != SPI_GETSIPINFO || !info) return FALSE;
    auto* sip = static_cast<SIPINFO*>(info);
    if (sip->cbSize != sizeof(SIPINFO)) return FALSE;
    const layer::Settings& s = layer::DeviceSettings();
    // The input panel is down. The visible desktop is all of the screen below the navigation
    // bar; the main window shares it with the menu bar across the bottom.
    constexpr int kBarHeight = 26;
    constexpr int kPanelHeight = 80;
    sip->fdwFlags = SIPF_OFF;
    sip->rcVisibleDesktop = {0, kBarHeight, s.screenWidth, s.screenHeight};
    sip->rcSipRect = {0, s.screenHeight - kBarHeight - kPanelHeight, s.screenWidth, s.screenHeight - kBarHeight};
    sip->dwImDataSize = 0;
    sip->pvImData = nullptr;
    return TRUE;
}
