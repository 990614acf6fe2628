// The program in a browser: the device tree lives in the page's storage (mounted at /globbolino
// by web_pre.js before the program starts), the interface speaks the page's language, and the
// game runs as on the desktop. The game takes no arguments.
#include <emscripten.h>

#include <cstdlib>

#include "device/src/internal.h"

EM_JS(void, web_language, (char* name, int size), { stringToUTF8(Module.web.language(), name, size); });

int main() {
    setenv("GLOBBOLINO_HOME", "/globbolino", 1);
    char language[16] = {};
    web_language(language, sizeof language);
    if (language[0]) setenv("GLOBBOLINO_LANGUAGE", language, 1);
    device::ResetDevice();
    device::ClaimDevice();
    WCHAR noArguments[] = u"";
    return WinMain(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOW);
}
