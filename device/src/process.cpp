// Programs of the device. The only one is the help viewer: it opens an installed help file at
// the topic's anchor in the user's browser (in English, the file's English version when it is
// installed beside it), through xdg-open, started with an argument vector (never through a
// shell) and not waited for: a thread of its own waits for each viewer's end and reaps it, so
// no finished viewer lingers as a zombie, and no other child of the process is touched. When no
// program could show the help (no xdg-open, one that fails at once, no help installed), a
// message box says so in the interface's language. The device's helper threads start here too,
// taking no signals.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "device/src/handheld.h"
#include "device/src/backend.h"
#include "device/src/host.h"
#include "device/src/crt.h"
#include "device/inspect.h"

extern char** environ;

namespace device {
namespace {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos;
}

bool IsAnchor(const std::string& anchor) {
    for (char c : anchor)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::string PercentEncoded(const std::string& path) {
    std::string url;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

}  // namespace

std::optional<std::filesystem::path> HelpFile(const std::vector<std::filesystem::path>& folders, const std::string& name,
                                              LANGID language) {
    std::vector<std::string> names;
    if (PRIMARYLANGID(language) == LANG_ENGLISH) {
        const size_t dot = name.rfind('.');
        names.push_back(dot == std::string::npos || dot == 0 ? name + ".en" : name.substr(0, dot) + ".en" + name.substr(dot));
    }
    names.push_back(name);
    for (const std::filesystem::path& folder : folders) {
        for (const std::string& candidate : names) {
            std::error_code error;
            const std::filesystem::path file = folder / candidate;
            if (std::filesystem::is_regular_file(file, error)) return std::filesystem::absolute(file, error);
        }
    }
    return std::nullopt;
}

std::optional<std::string> HelpUrl(const std::u16string& topic) {
    const std::string text = ToUtf8(topic);
    if (text.rfind("file:", 0) != 0) return std::nullopt;
    const std::string rest = text.substr(5);
    const size_t hash = rest.find('#');
    const std::string name = rest.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : rest.substr(hash + 1);
    if (!IsPlainName(name) || !IsAnchor(anchor)) return std::nullopt;
    const std::optional<std::filesystem::path> file = HelpFile(HelpFolders(), name, InterfaceLanguage());
    if (!file) return std::nullopt;
    std::string url = "file://" + PercentEncoded(file->string());
    if (!anchor.empty()) url += "#" + anchor;
    return url;
}

namespace {

// What a viewer's reaper found: still running, or the status it ended with.
constexpr int kRunning = -1;
using ViewerEnd = std::shared_ptr<std::atomic<int>>;

// Waits for the viewer's end on a thread of its own, reaps it and notes how it ended. (Without
// a thread the viewer stays a zombie once it ends, until the program ends.)
ViewerEnd ReapWhenEnded(pid_t child) {
    ViewerEnd end = std::make_shared<std::atomic<int>>(kRunning);
    StartSilentThread([child, end] {
        int status = 0;
        pid_t reaped;
        while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        end->store(reaped == child ? status : 0);  // one reaped elsewhere has nothing to say
    });
    return end;
}

// Starts xdg-open with the address; nothing when it cannot start.
ViewerEnd OpenInBrowser(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The viewer says nothing on the game's terminal, whatever goes wrong in it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return nullptr;
    return ReapWhenEnded(child);
}

// ----- saying that the help cannot be shown -----
//
// xdg-open says within milliseconds that no program could open the page; a browser it starts
// in the foreground may run on for as long as it is read. A viewer is watched for a few seconds
// by a timer of the device, on the program's thread, which neither waits nor blocks: if it
// ends having failed meanwhile, a message box says so; past that it is taken to show the page.

constexpr std::chrono::seconds kViewerVerdict{3};
constexpr UINT kViewerPoll = 50;  // milliseconds

enum class HelpFailure { NotInstalled, NoViewer };

struct Watched {
    ViewerEnd end;  // null: known to have failed already
    HelpFailure failure;
    std::chrono::steady_clock::time_point until;
};

struct ViewersState {
    std::vector<Watched> watched;
    UINT_PTR timer = 0;
    bool telling = false;  // the message box is open: help asked for in it is not told twice
};

ViewersState& Viewers() {
    static ViewersState state;
    return state;
}

void TellHelpCannotBeShown(HelpFailure failure) {
    ViewersState& viewers = Viewers();
    if (viewers.telling) return;
    viewers.telling = true;
    const bool english = PRIMARYLANGID(InterfaceLanguage()) == LANG_ENGLISH;
    const char16_t* text = nullptr;
    if (failure == HelpFailure::NotInstalled)
        text = english ? u"The help cannot be shown: its file is not installed." : u"无法显示帮助:帮助文件没有安装。";
    else
        text = english ? u"The help cannot be shown: no web browser could open it."
                       : u"无法显示帮助:没有能打开它的网页浏览器。";
    MessageBoxW(GetActiveWindow(), text, english ? u"Help" : u"帮助", MB_OK | MB_ICONEXCLAMATION);
    viewers.telling = false;
}

void CALLBACK LookAtViewers(HWND, UINT, UINT_PTR, DWORD) {
    ViewersState& viewers = Viewers();
    const auto now = std::chrono::steady_clock::now();
    std::optional<HelpFailure> failed;
    std::erase_if(viewers.watched, [&](const Watched& watched) {
        const int status = watched.end ? watched.end->load() : 1;
        if (status == kRunning) return now >= watched.until;
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failed = watched.failure;
        return true;
    });
    if (viewers.watched.empty()) {
        KillTimer(nullptr, viewers.timer);
        viewers.timer = 0;
    }
    if (failed) TellHelpCannotBeShown(*failed);
}

void Watch(ViewerEnd end, HelpFailure failure) {
    ViewersState& viewers = Viewers();
    viewers.watched.push_back({std::move(end), failure, std::chrono::steady_clock::now() + kViewerVerdict});
    // Set anew each time: a fresh device forgets its timers.
    if (viewers.timer) KillTimer(nullptr, viewers.timer);
    viewers.timer = SetTimer(nullptr, 0, kViewerPoll, LookAtViewers);
}

}  // namespace

bool StartSilentThread(std::function<void()> work) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        started = false;  // no thread to be had: the work is not done
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

bool OpenHelp(const std::u16string& topic) {
    const std::optional<std::string> url = HelpUrl(topic);
    return url && OpenInBrowser(*url);
}

std::vector<std::filesystem::path> HelpFolders() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = executable.parent_path();
    return {folder, folder.parent_path() / "share" / "globbolino", folder.parent_path() / "share" / "doc" / "globbolino"};
}

bool IsDeviceProgram(const std::u16string& image) { return AsciiLowered(image) == u"peghelp.exe"; }

bool StartProgramOnHost(const std::u16string& image, const std::u16string& commandLine) {
    if (!IsDeviceProgram(image)) return false;
    // What went wrong is told once the program's loop runs again, not inside the call.
    const std::optional<std::string> url = HelpUrl(commandLine);
    if (!url) {
        Watch(nullptr, HelpFailure::NotInstalled);
        return false;
    }
    ViewerEnd end = OpenInBrowser(*url);
    const bool started = end != nullptr;
    Watch(std::move(end), HelpFailure::NoViewer);
    return started;
}

}  // namespace device

BOOL CreateProcessW(LPCWSTR image, LPWSTR commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD,
                    LPVOID, LPCWSTR, STARTUPINFOW*, PROCESS_INFORMATION* processInformation) {
    if (processInformation) *processInformation = PROCESS_INFORMATION{};
    if (!device::CurrentBackend().StartProgram(image ? image : u"", commandLine ? commandLine : u"")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
