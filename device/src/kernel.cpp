// Files on device paths, time, random numbers.
//
// Device paths ("\Windows\Globbolino.dat") are mapped into the device tree on the host
// (device_paths.cpp). Open files and searches live in a table of handles; a handle that is not in the table (closed,
// from an earlier device, or never ours) fails with ERROR_INVALID_HANDLE.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <variant>

#include "device/inspect.h"
#include "device/src/backend.h"
#include "device/src/device_paths.h"
#include "device/src/handheld.h"
#include "device/src/kernel.h"

namespace fs = std::filesystem;

using device::AsciiLower;
using device::DevicePath;
using device::Exists;
using device::HostFile;
using device::IsDeviceName;
using device::IsFolder;
using device::ListFolder;
using device::MapComponents;
using device::Matches;
using device::Resolve;
using device::SplitDevicePath;

namespace {

// The last error is the calling thread's, as on the platform, and no state of the device.
thread_local DWORD lastError = ERROR_SUCCESS;

// ----- Errors -----

DWORD ErrorOfErrno(int error, DWORD otherwise = ERROR_GEN_FAILURE) {
    switch (error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case ENXIO: case EBUSY: case ENOTEMPTY:
            return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENOSPC: case EDQUOT: case EFBIG: return ERROR_DISK_FULL;
        case ENAMETOOLONG: case ELOOP: case EILSEQ: return ERROR_INVALID_NAME;
        case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return otherwise;
    }
}

// A missing file in an existing folder, or a missing folder on the way.
DWORD MissingError(const fs::path& path) {
    return IsFolder(path.parent_path()) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD PathErrorOfErrno(int error, const fs::path& path) {
    return error == ENOENT ? MissingError(path) : ErrorOfErrno(error);
}

template <typename Result>
Result Fail(DWORD error, Result result) {
    lastError = error;
    return result;
}

// ----- Handles -----

struct OpenFile {
    int fd = -1;
    DWORD access = 0;
    DWORD share = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Search {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

struct KernelState {
    std::mutex mutex;
    std::map<uintptr_t, std::variant<OpenFile, Search>> objects;
    // Handles are never reused, so one kept after its close stays stale for good.
    uintptr_t nextHandle = 0x10000;
    std::optional<std::mt19937_64> random;
};

KernelState& State() {
    static KernelState state;
    return state;
}

HANDLE Add(KernelState& k, std::variant<OpenFile, Search> object) {
    const uintptr_t value = k.nextHandle;
    k.nextHandle += 4;
    k.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

template <typename Object>
Object* Find(KernelState& k, HANDLE handle) {
    const auto it = k.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == k.objects.end()) return nullptr;
    return std::get_if<Object>(&it->second);
}

uint64_t EntropySeed() {
    uint64_t seed = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&seed);
    size_t got = 0;
    while (got < sizeof seed) {
        const ssize_t n = getrandom(bytes + got, sizeof seed - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No entropy source: the clock and the process are all we have.
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            return (static_cast<uint64_t>(now.tv_sec) * 1000000007u) ^ static_cast<uint64_t>(now.tv_nsec) ^
                   (static_cast<uint64_t>(getpid()) << 32);
        }
    }
    return seed;
}

// ----- Files -----

// Opening one file twice in this process obeys the share modes, as on the device. Other
// processes are not stopped: a second copy of the program is kept away by the device itself.
bool SharingAllows(const KernelState& k, dev_t device, ino_t inode, DWORD access, DWORD share) {
    for (const auto& [value, object] : k.objects) {
        const OpenFile* open = std::get_if<OpenFile>(&object);
        if (!open || open->device != device || open->inode != inode) continue;
        if ((access & GENERIC_READ) && !(open->share & FILE_SHARE_READ)) return false;
        if ((access & GENERIC_WRITE) && !(open->share & FILE_SHARE_WRITE)) return false;
        if ((open->access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
        if ((open->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
    }
    return true;
}

int OpenRetrying(const fs::path& path, int flags, mode_t mode) {
    int fd;
    do fd = open(path.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool SyncFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    close(fd);
    return synced;
}

// A folder and the missing ones on its way, each made for the owner only.
void CreatePrivateFolders(const fs::path& folder) {
    if (folder.empty() || IsFolder(folder)) return;
    const fs::path parent = folder.parent_path();
    if (parent != folder) CreatePrivateFolders(parent);
    if (mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
}

FILETIME ToFileTime(const timespec& time) {
    // 100-nanosecond steps since 1 January 1601.
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    const int64_t seconds = static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970;
    const uint64_t ticks =
        seconds < 0 ? 0 : static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(time.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const fs::path& path, const struct stat& info) {
    const bool writable = faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | (writable ? 0 : FILE_ATTRIBUTE_READONLY);
    return writable ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The layer's side
// ---------------------------------------------------------------------------------------------

namespace device {

std::optional<fs::path> HostPath(const std::u16string& devicePath) {
    const DevicePath device = SplitDevicePath(devicePath);
    if (device.error != ERROR_SUCCESS) return std::nullopt;
    return MapComponents(device.components);
}

void SeedRandom(uint64_t seed) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    k.random.emplace(seed);
}

void ResetKernel() {
    KernelState& k = State();
    {
        std::lock_guard lock(k.mutex);
        for (auto& [value, object] : k.objects)
            if (const OpenFile* open = std::get_if<OpenFile>(&object)) close(open->fd);
        k.objects.clear();
        k.random.emplace(EntropySeed());
    }
    // A write beyond the limit on file sizes (ulimit -f) fails as on a full disk, and the
    // program goes on: without this the signal of that limit would end it at its first save.
    signal(SIGXFSZ, SIG_IGN);
    // The device always has its root, "\Windows" and "\My Documents"; the state file goes into
    // "\Windows" without the game ever creating it.
    // The folders it makes are the player's alone, whatever the umask: nobody else may plant a
    // name in them. Folders that are there already keep their modes.
    const Settings& settings = DeviceSettings();
    CreatePrivateFolders(settings.deviceRoot);
    const fs::path windows = MapComponents({"Windows"});
    if (!IsFolder(windows)) CreatePrivateFolders(windows);
    if (!IsFolder(settings.documents)) CreatePrivateFolders(settings.documents);
}

}  // namespace device

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

void OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    std::string line = device::ToUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::fprintf(stderr, "globbolino: %s\n", line.c_str());
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* /*security*/, DWORD disposition,
                   DWORD flags, HANDLE /*templateFile*/) {
    const HostFile file = Resolve(path);
    if (file.error != ERROR_SUCCESS) return Fail(file.error, INVALID_HANDLE_VALUE);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // Emptying a file takes writing to it, whatever the caller asked for.
    const DWORD effectiveAccess = access | (truncates ? GENERIC_WRITE : 0);
    const bool reads = access & GENERIC_READ, writes = effectiveAccess & GENERIC_WRITE;
    // O_NONBLOCK keeps a FIFO in the tree from hanging the open; it is refused below anyway. A
    // file is written only where it lies itself: a link planted at its name is refused rather
    // than written through, so nothing outside the tree is emptied or created. Reading follows
    // links, as the player may keep the state file or a bubble set elsewhere.
    const int base = (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                     (writes ? O_NOFOLLOW : 0);
    const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;

    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    bool existed = true;
    int fd = -1;
    switch (disposition) {
        case CREATE_NEW:
            fd = OpenRetrying(file.path, base | O_CREAT | O_EXCL, mode);
            existed = false;
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            // Created anew, or opened as it is: which of the two happened is part of the result.
            fd = OpenRetrying(file.path, base | O_CREAT | O_EXCL, mode);
            existed = fd < 0 && errno == EEXIST;
            if (existed) {
                fd = OpenRetrying(file.path, base, mode);
                if (fd < 0 && errno == ENOENT) {  // gone in between
                    fd = OpenRetrying(file.path, base | O_CREAT, mode);
                    existed = false;
                }
            }
            break;
        default:
            fd = OpenRetrying(file.path, base, mode);
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return Fail(MissingError(file.path), INVALID_HANDLE_VALUE);
        if (error == ELOOP && writes) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);  // a link in the way
        return Fail(ErrorOfErrno(error), INVALID_HANDLE_VALUE);
    }

    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Folders and devices are no files to the game.
        close(fd);
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Sharing is checked before anything is emptied, so a refused open changes nothing.
    if (existed && !SharingAllows(k, info.st_dev, info.st_ino, effectiveAccess, shareMode)) {
        close(fd);
        return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    if (existed && truncates && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return Fail(ErrorOfErrno(error), INVALID_HANDLE_VALUE);
    }
    const HANDLE handle = Add(k, OpenFile{fd, access, shareMode, info.st_dev, info.st_ino});
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    lastError = reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return handle;
}

namespace {

// What ReadFile and WriteFile share: the handle's checks, and the loop that moves all `count`
// bytes unless an error or the file's end stops it. `move` is ::read or ::write at the bytes
// from `done` on; `fault` the error that stands for an errno the table does not know.
template <typename Move>
BOOL Transfer(HANDLE file, bool hasBuffer, DWORD count, LPDWORD moved, OVERLAPPED* overlapped, DWORD access,
              DWORD fault, Move move) {
    if (moved) *moved = 0;
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    const OpenFile* open = Find<OpenFile>(k, file);
    if (!open) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (overlapped || (!hasBuffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!(open->access & access)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const bool reading = access == GENERIC_READ;
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = move(open->fd, done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 && reading) break;  // the end of the file: success with what there was
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;  // a write that moves nothing: the disk is full
            if (moved) *moved = done;
            return Fail(ErrorOfErrno(error, fault), FALSE);
        }
        done += static_cast<DWORD>(n);
    }
    if (moved) *moved = done;
    return TRUE;
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, OVERLAPPED* overlapped) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    return Transfer(file, buffer != nullptr, count, read, overlapped, GENERIC_READ, ERROR_READ_FAULT,
                    [&](int fd, DWORD done) { return ::read(fd, bytes + done, count - done); });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, OVERLAPPED* overlapped) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return Transfer(file, buffer != nullptr, count, written, overlapped, GENERIC_WRITE, ERROR_WRITE_FAULT,
                    [&](int fd, DWORD done) { return ::write(fd, bytes + done, count - done); });
}

BOOL FlushFileBuffers(HANDLE file) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    const OpenFile* open = Find<OpenFile>(k, file);
    if (!open) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!(open->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (fsync(open->fd) != 0) return Fail(ErrorOfErrno(errno, ERROR_WRITE_FAULT), FALSE);
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    const OpenFile* open = Find<OpenFile>(k, file);
    if (!open) return Fail(ERROR_INVALID_HANDLE, static_cast<DWORD>(-1));
    struct stat info;
    if (fstat(open->fd, &info) != 0) return Fail(ErrorOfErrno(errno), static_cast<DWORD>(-1));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    lastError = ERROR_SUCCESS;  // tells a size ending in 0xFFFFFFFF from a failure
    return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE handle) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    const OpenFile* open = Find<OpenFile>(k, handle);
    if (!open) return Fail(ERROR_INVALID_HANDLE, FALSE);  // searches are closed by FindClose
    const int fd = open->fd;
    k.objects.erase(reinterpret_cast<uintptr_t>(handle));
    // The descriptor is gone whatever close says; an error means data may not have reached the disk.
    if (close(fd) != 0 && errno != EINTR) return Fail(ERROR_WRITE_FAULT, FALSE);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    const HostFile file = Resolve(path);
    if (file.error != ERROR_SUCCESS) return Fail(file.error, FALSE);
    if (unlink(file.path.c_str()) != 0) return Fail(PathErrorOfErrno(errno, file.path), FALSE);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
    if (flags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    const HostFile from = Resolve(existing);
    if (from.error != ERROR_SUCCESS) return Fail(from.error, FALSE);
    HostFile to = Resolve(newName);
    if (to.error != ERROR_SUCCESS) return Fail(to.error, FALSE);
    if (!Exists(from.path)) return Fail(MissingError(from.path), FALSE);
    // A new name that differs from the old one only in case finds the old file itself; the
    // move then just changes the case of the name.
    if (to.path == from.path && !to.lastName.empty() && to.path.filename() != to.lastName)
        to.path = to.path.parent_path() / to.lastName;
    if (to.path == from.path) return TRUE;  // moved onto itself: nothing to do

    int result;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        result = rename(from.path.c_str(), to.path.c_str());
    } else {
        result = renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: look first.
            if (Exists(to.path)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
            result = rename(from.path.c_str(), to.path.c_str());
        }
    }
    if (result != 0) {
        const int error = errno;
        if (error == EEXIST) {
            // Without leave to replace, the target is in the way; with it, the target is a
            // folder that is not empty.
            return Fail(flags & MOVEFILE_REPLACE_EXISTING ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS, FALSE);
        }
        if (error == ENOENT) return Fail(ERROR_PATH_NOT_FOUND, FALSE);  // the source was there
        return Fail(ErrorOfErrno(error), FALSE);
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        bool synced = SyncFolder(to.path.parent_path());
        if (from.path.parent_path() != to.path.parent_path()) synced = SyncFolder(from.path.parent_path()) && synced;
        if (!synced) return Fail(ERROR_WRITE_FAULT, FALSE);
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* /*security*/) {
    const HostFile folder = Resolve(path);
    if (folder.error != ERROR_SUCCESS) return Fail(folder.error, FALSE);
    if (mkdir(folder.path.c_str(), 0755) != 0) {
        const int error = errno;
        if (error == EEXIST) return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (error == ENOENT) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
        return Fail(ErrorOfErrno(error), FALSE);
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    const HostFile file = Resolve(path);
    if (file.error != ERROR_SUCCESS) return Fail(file.error, INVALID_FILE_ATTRIBUTES);
    struct stat info;
    if (stat(file.path.c_str(), &info) != 0) return Fail(PathErrorOfErrno(errno, file.path), INVALID_FILE_ATTRIBUTES);
    return AttributesOf(file.path, info);
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) {
    if (!pattern || !found) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const std::u16string_view text = pattern;
    const size_t cut = text.find_last_of(u"\\/");
    const std::u16string_view namePattern = cut == std::u16string_view::npos ? text : text.substr(cut + 1);
    if (namePattern.empty() || namePattern == u".") return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    DevicePath device = SplitDevicePath(text, true);
    if (device.error != ERROR_SUCCESS) return Fail(device.error, INVALID_HANDLE_VALUE);
    device.components.pop_back();  // the name pattern
    const fs::path folder = MapComponents(device.components);

    int error = 0;
    const std::vector<std::string> names = ListFolder(folder, &error);
    if (error != 0)
        return Fail(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorOfErrno(error),
                    INVALID_HANDLE_VALUE);

    Search search;
    for (const std::string& name : names) {
        std::u16string deviceName;
        if (!IsDeviceName(name, deviceName) || deviceName.size() >= MAX_PATH) continue;
        if (!Matches(namePattern, deviceName)) continue;
        const fs::path host = folder / name;
        struct stat info;
        if (stat(host.c_str(), &info) != 0) continue;  // a dangling link, or gone already
        WIN32_FIND_DATAW data{};
        data.dwFileAttributes = AttributesOf(host, info);
        data.ftCreationTime = ToFileTime(info.st_mtim);
        data.ftLastAccessTime = ToFileTime(info.st_atim);
        data.ftLastWriteTime = ToFileTime(info.st_mtim);
        if (!S_ISDIR(info.st_mode)) {
            data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_size) >> 32);
            data.nFileSizeLow = static_cast<DWORD>(info.st_size);
        }
        std::copy(deviceName.begin(), deviceName.end(), data.cFileName);
        search.entries.push_back(data);
    }
    if (search.entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // The order of the device: by name, capitals and small letters alike.
    std::stable_sort(search.entries.begin(), search.entries.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.cFileName, a.cFileName + MAX_PATH, b.cFileName, b.cFileName + MAX_PATH,
                                            [](char16_t x, char16_t y) { return AsciiLower(x) < AsciiLower(y); });
    });
    *found = search.entries[0];
    search.next = 1;

    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    const HANDLE handle = Add(k, std::move(search));
    lastError = ERROR_SUCCESS;
    return handle;
}

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD /*fileAttributes*/, SHFILEINFOW* info, UINT infoSize, UINT flags) {
    if (!info || infoSize < sizeof *info || flags != SHGFI_DISPLAYNAME) return Fail(ERROR_INVALID_PARAMETER, 0);
    const HostFile file = Resolve(path);
    if (file.error != ERROR_SUCCESS) return Fail(file.error, 0);
    const std::u16string name = device::ToUtf16(fs::absolute(file.path).lexically_normal().string());
    if (name.size() >= MAX_PATH) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    *info = SHFILEINFOW{};
    std::copy(name.begin(), name.end(), info->szDisplayName);
    return 1;
}

BOOL FindNextFileW(HANDLE searchHandle, WIN32_FIND_DATAW* found) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    Search* search = Find<Search>(k, searchHandle);
    if (!search) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!found) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
    *found = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE searchHandle) {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    if (!Find<Search>(k, searchHandle)) return Fail(ERROR_INVALID_HANDLE, FALSE);
    k.objects.erase(reinterpret_cast<uintptr_t>(searchHandle));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Time and random numbers
// ---------------------------------------------------------------------------------------------

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);  // 0 is Sunday on both sides
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(std::min(local.tm_sec, 59));  // no leap seconds on the device
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

// Like the device's, the count wraps after 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(device::CurrentBackend().Now()); }

void Sleep(DWORD milliseconds) { device::CurrentBackend().Sleep(milliseconds); }

DWORD Random() {
    KernelState& k = State();
    std::lock_guard lock(k.mutex);
    if (!k.random) k.random.emplace(EntropySeed());
    return static_cast<DWORD>((*k.random)() >> 32);
}
