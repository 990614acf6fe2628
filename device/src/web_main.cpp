// The program in a browser: the device tree lives in the page's storage (mounted at /globbolino
// by web_pre.js before the program starts), the interface speaks the page's language, and the
// game runs as on the desktop. The game takes no arguments; once it has closed itself the page
// offers to start it again.
#include <emscripten.h>

#include <cstdlib>

#include "device/src/handheld.h"
#include "device/src/instance.h"

EM_JS(void, web_closed, (), { Module.web.closed(); });
EM_JS(void, web_language, (char* name, int size), { stringToUTF8(Module.web.language(), name, size); });

int main() {
    setenv("GLOBBOLINO_HOME", "/globbolino", 1);
    char language[16] = {};
    web_language(language, sizeof language);
    if (language[0]) setenv("GLOBBOLINO_LANGUAGE", language, 1);
    device::ResetDevice();
    device::ClaimDevice();
    WCHAR noArguments[] = u"";
    const int code = WinMain(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOW);
    // The game closed itself (Ctrl+Q): the page offers to start it again.
    web_closed();
    return code;
}
