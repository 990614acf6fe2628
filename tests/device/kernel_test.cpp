// Files, time and random numbers.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "device/src/kernel.h"
#include "device/inspect.h"
#include "tests/device/files_fixture.h"

namespace {

// Two handles are used in turn, one to write and one to read, so the bytes compared have been
// through the host file and not just through one handle's state.
TEST_F(Files, WrittenFileReadsBack) {
    std::string content(13312, '\0');
    // The cast keeps the low eight bits, so i = 37 gives 259 and stores 3. As 7 is odd, the
    // pattern runs through all 256 byte values before it repeats; zeros, line ends and other
    // control bytes would show up any translation of the content.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    HANDLE file = Open(u"\\Windows\\Globbolino.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    EXPECT_EQ(written, content.size());
    EXPECT_TRUE(FlushFileBuffers(file));
    ASSERT_TRUE(CloseHandle(file));

    struct stat info;
    ASSERT_EQ(stat((root / "Windows" / "Globbolino.dat").c_str(), &info), 0);
    // The umask can be read only by setting it, so it is set to 0 and put back at once. The
    // expected mode follows from it: a mask of 022 leaves 0644, one of 077 leaves 0600.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);

    file = Open(u"\\Windows\\Globbolino.dat", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at 99 so that the 0 expected below proves the call stored the high half of the size
    // rather than leaving the variable alone.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 13312u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(ReadAll(file), content);
    DWORD read = 99;
    char byte;
    EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

// Runs each disposition against a missing and an existing file, and checks three things: the
// handle, the last error and what became of the content.
TEST_F(Files, DispositionsCreateKeepOrEmpty) {
    // Kept and Emptied are told apart by reading through the new handle: "content" or nothing. A
    // Created file reads as empty too.
    enum Outcome { Fails, Kept, Emptied, Created };
    const struct {
        DWORD disposition;
        bool exists;
        Outcome outcome;
        // CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS on an existing file although
        // they succeed, so a caller has to judge success by the handle and not by the error.
        DWORD error;  // GetLastError afterwards
    } cases[] = {
        {CREATE_NEW, false, Created, ERROR_SUCCESS},
        {CREATE_NEW, true, Fails, ERROR_FILE_EXISTS},
        {CREATE_ALWAYS, false, Created, ERROR_SUCCESS},
        {CREATE_ALWAYS, true, Emptied, ERROR_ALREADY_EXISTS},
        {OPEN_EXISTING, false, Fails, ERROR_FILE_NOT_FOUND},
        {OPEN_EXISTING, true, Kept, ERROR_SUCCESS},
        {OPEN_ALWAYS, false, Created, ERROR_SUCCESS},
        {OPEN_ALWAYS, true, Kept, ERROR_ALREADY_EXISTS},
        {TRUNCATE_EXISTING, false, Fails, ERROR_FILE_NOT_FOUND},
        {TRUNCATE_EXISTING, true, Emptied, ERROR_SUCCESS},
    };
    const fs::path host = root / "Windows" / "state.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? ", existing" : ", missing"));
        fs::remove(host);
        if (c.exists) Put(host, "content");
        // A value no row expects. The rows with ERROR_SUCCESS thus show that a successful open
        // resets the last error; were it left untouched, 12345 would still be there.
        SetLastError(12345);
        HANDLE file = Open(u"\\Windows\\state.dat", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.outcome == Fails) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            // A refused open must leave the disk as it was: no file appears where none was, and an
            // existing one keeps its content.
            EXPECT_EQ(fs::exists(host), c.exists);
            if (c.exists) {
                EXPECT_EQ(Get(host), "content");
            }
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadAll(file), c.outcome == Kept ? "content" : "");
        EXPECT_TRUE(CloseHandle(file));
    }
}

// The error separates the causes: a missing folder on the way gives ERROR_PATH_NOT_FOUND even when
// creating, a missing name in an existing folder gives ERROR_FILE_NOT_FOUND, and a folder opened
// as a file gives ERROR_ACCESS_DENIED. In the escape row the first ".." reaches the tree's root
// and the second would leave it, so the path counts as not found.
TEST_F(Files, OpenFailuresReportTheCause) {
    const struct {
        const char16_t* path;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {u"\\Missing\\Globbolino.dat", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\Missing\\Globbolino.dat", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\Windows\\Missing.dat", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\Windows", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Windows", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\Windows\\..\\..\\escape.dat", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"/tmp/escape.dat", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\escape.dat", CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::ToUtf8(c.path));
        EXPECT_EQ(Open(c.path, GENERIC_READ | GENERIC_WRITE, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The error codes alone would not show a side effect, so the disk is checked too: no missing
    // folder was made on the way, and nothing was written beside the tree.
    EXPECT_FALSE(fs::exists(root / "Missing"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape.dat"));
}

TEST_F(Files, ReadOnlyFolderRefusesNewFiles) {
    fs::create_directories(root / "Locked");
    fs::permissions(root / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes this check whatever the mode bits say, and the open below would then succeed.
    // The mode is put back before skipping, so that the folder is not left locked.
    if (access((root / "Locked").c_str(), W_OK) == 0) {
        fs::permissions(root / "Locked", fs::perms::owner_all);
        GTEST_SKIP() << "permissions do not stop this user from writing";
    }
    EXPECT_EQ(Open(u"\\Locked\\x.dat", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The read-only attribute comes from the missing write permission on the host; a writable
    // folder reports FILE_ATTRIBUTE_DIRECTORY alone, as FoldersAttributesAndDeletion expects.
    EXPECT_EQ(GetFileAttributesW(u"\\Locked"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    fs::permissions(root / "Locked", fs::perms::owner_all);
}

TEST_F(Files, SharingIsCheckedBeforeAFileIsEmptied) {
    Put(root / "Windows" / "a.dat", "content");
    HANDLE reader = Open(u"\\Windows\\a.dat", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE second = Open(u"\\Windows\\a.dat", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);  // readers that let others read
    EXPECT_TRUE(CloseHandle(second));

    // The open reader shares reading but not writing, so this open is refused. CREATE_ALWAYS would
    // also empty the file, and the intact content below shows that the refusal comes first; in the
    // other order a refused call would already have destroyed the data.
    EXPECT_EQ(Open(u"\\Windows\\a.dat", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Get(root / "Windows" / "a.dat"), "content");

    EXPECT_TRUE(CloseHandle(reader));
    // The same call as the refused one. It succeeds now because the reader's restriction ended
    // with its handle, and this time the file is emptied.
    HANDLE writer = Open(u"\\Windows\\a.dat", GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(writer));
    EXPECT_EQ(Get(root / "Windows" / "a.dat"), "");
}

TEST_F(Files, WriteOnFullDiskReportsWhatWasWritten) {
    // A file size limit stands in for a full disk.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error the device can report.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    HANDLE file = Open(u"\\Windows\\big.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    rlimit limited = saved;
    // Lowers the soft limit alone. The hard limit stays, so an unprivileged process can raise the
    // soft one back to its saved value.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string content(10000, 'x');
    DWORD written = 0;
    // Of the 10000 bytes 4096 fit under the limit. The call has to fail and still report those
    // 4096, so that the caller can tell a partial write from none.
    const BOOL result = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // The error is taken before the restoring calls can disturb it, and the checks wait until the
    // limit and the signal handler are back, since both apply to the whole process, the test's own
    // output included.
    const DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(result);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 4096u);
    EXPECT_TRUE(CloseHandle(file));
}

// Follows the steps of a careful save: write a temporary file, flush it, close it, then rename it
// over the old one. The old content thus stays in place until the new one is complete.
TEST_F(Files, SaveReplacesTheOldFileByRenaming) {
    Put(root / "Windows" / "Globbolino.dat", "old");
    HANDLE file = Open(u"\\Windows\\Globbolino.tmp", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(WriteFile(file, "new", 3, nullptr, nullptr));
    ASSERT_TRUE(FlushFileBuffers(file));
    ASSERT_TRUE(CloseHandle(file));

    // Without MOVEFILE_REPLACE_EXISTING an existing target stops the move. The temporary file
    // survives the refusal, as the next move of the same name shows.
    EXPECT_FALSE(MoveFileExW(u"\\Windows\\Globbolino.tmp", u"\\Windows\\Globbolino.dat", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Get(root / "Windows" / "Globbolino.dat"), "old");

    EXPECT_TRUE(MoveFileExW(u"\\Windows\\Globbolino.tmp", u"\\Windows\\Globbolino.dat",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get(root / "Windows" / "Globbolino.dat"), "new");
    EXPECT_FALSE(fs::exists(root / "Windows" / "Globbolino.tmp"));

    // The temporary name went with the successful rename, so a second move has no source; the
    // replace flag does not hide that.
    EXPECT_FALSE(MoveFileExW(u"\\Windows\\Globbolino.tmp", u"\\Windows\\Globbolino.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A new name in another case renames the file itself.
    EXPECT_TRUE(MoveFileExW(u"\\Windows\\Globbolino.dat", u"\\Windows\\GLOBBOLINO.DAT", 0));
    // The flags were 0, yet the move was not refused as the first one was: the target, matched
    // without regard to case, is the source itself and not another file in the way. Both spellings
    // are checked because a case-sensitive host could hold two files.
    EXPECT_TRUE(fs::exists(root / "Windows" / "GLOBBOLINO.DAT"));
    EXPECT_FALSE(fs::exists(root / "Windows" / "Globbolino.dat"));
}

// Another user who may write in a folder above the tree can plant links at the names the game
// writes: no write goes through one, while reading still follows them.
TEST_F(Files, WritesNeverGoThroughALink) {
    // Lies beside the tree, not in it, so anything written through the link would land outside the
    // device's folder. Its name is built from the tree's own.
    const fs::path outside = Root().parent_path() / (Root().filename().string() + ".outside");
    const fs::path link = root / "Windows" / "Globbolino.dat.new";
    const struct {
        const char* what;
        // CREATE_NEW reports ERROR_FILE_EXISTS where the others report ERROR_ACCESS_DENIED: the
        // link itself already occupies the name, whether or not it points to anything.
        DWORD access, disposition, error;
    } cases[] = {
        {"created anew", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"created only when new", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"opened or created", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {"opened to write", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"emptied", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
    };
    // The two kinds of link fail in different ways: through a link to a file a write would change
    // that file, through a dangling one it would create a new file at the target.
    for (bool dangling : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dangling ? ", dangling link" : ", link to a file"));
            fs::remove(outside);
            if (!dangling) Put(outside, "the player's");
            // Removes the link itself, not its target. create_symlink fails on a name that is
            // taken, so each case needs the name free.
            fs::remove(link);
            fs::create_symlink(outside, link);
            EXPECT_EQ(Open(u"\\Windows\\Globbolino.dat.new", c.access, c.disposition), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.error);
            if (dangling) EXPECT_FALSE(fs::exists(outside)) << "nothing created where the link points";
            else EXPECT_EQ(Get(outside), "the player's");
        }
    }
    // Reading goes through, and a file renamed over a link replaces the link itself.
    Put(outside, "kept elsewhere");
    fs::remove(link);
    fs::create_symlink(outside, root / "Windows" / "Globbolino.dat");
    HANDLE reader = Open(u"\\Windows\\Globbolino.dat", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(reader), "kept elsewhere");
    EXPECT_TRUE(CloseHandle(reader));
    Put(link, "saved");
    // The rename replaces the directory entry, so the link gives way to a regular file, and the
    // file it pointed to keeps "kept elsewhere".
    EXPECT_TRUE(MoveFileExW(u"\\Windows\\Globbolino.dat.new", u"\\Windows\\Globbolino.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink(root / "Windows" / "Globbolino.dat"));
    EXPECT_EQ(Get(root / "Windows" / "Globbolino.dat"), "saved");
    EXPECT_EQ(Get(outside), "kept elsewhere");
    fs::remove(outside);
}

// Whatever the umask, the folders the device makes are the player's alone; one that exists
// keeps its mode.
TEST_F(Files, TheDeviceMakesItsFoldersForTheOwnerOnly) {
    // Mask 0 would let group and others in if the device relied on the umask, and 0777 would take
    // even the owner's bits away. Getting 0700 under all three needs the mode to be set
    // independently of the mask.
    for (mode_t mask : {0000, 0022, 0777}) {
        SCOPED_TRACE(mask);
        // The root goes too, so that the device has to make each folder on the way down, not just
        // the innermost ones.
        fs::remove_all(root);
        const mode_t previous = umask(mask);
        headless::Start(root / "deep" / "tree");
        umask(previous);
        for (const fs::path& folder : {root, root / "deep", root / "deep" / "tree", root / "deep" / "tree" / "Windows",
                                       root / "deep" / "tree" / "My Documents"}) {
            struct stat info;
            ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
            // The mask 07777 takes in the set-id and sticky bits as well, so none of those may be
            // set either.
            EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
        }
    }
    fs::remove_all(root);
    fs::create_directories(root);
    // Mode 0750, wider than the 0700 the device gives its own folders, so a start that tightened
    // existing folders would be noticed.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    headless::Start(root);
    EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(Files, TheShellNamesAFolderByItsPlaceOnTheComputer) {
    SHFILEINFOW info{};
    ASSERT_TRUE(SHGetFileInfoW(u"\\windows", 0, &info, sizeof info, SHGFI_DISPLAYNAME));
    // The answer is the full host path, spelled as the folder is on disk: asked for "\windows", it
    // says "Windows".
    EXPECT_EQ(device::ToUtf8(info.szDisplayName), (Root() / "Windows").lexically_normal().string());
    EXPECT_FALSE(SHGetFileInfoW(u"\\Windows\\..\\..", 0, &info, sizeof info, SHGFI_DISPLAYNAME));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, FoldersAttributesAndDeletion) {
    EXPECT_TRUE(CreateDirectoryW(u"\\Sets", nullptr));
    // Names clash without regard to case, so SETS is taken once Sets exists, even on a host that
    // could hold both.
    EXPECT_FALSE(CreateDirectoryW(u"\\SETS", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Makes one level only; a missing parent is an error and is not created on the way.
    EXPECT_FALSE(CreateDirectoryW(u"\\Missing\\Sets", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    Put(root / "Sets" / "a.bmp", "x");

    EXPECT_EQ(GetFileAttributesW(u"\\Sets"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // Case is ignored at each step of the path: "\sets\A.BMP" finds Sets/a.bmp.
    EXPECT_EQ(GetFileAttributesW(u"\\sets\\A.BMP"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\Sets\\b.bmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_FALSE(DeleteFileW(u"\\Sets"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(u"\\Sets\\a.bmp"));
    EXPECT_FALSE(fs::exists(root / "Sets" / "a.bmp"));
    EXPECT_FALSE(DeleteFileW(u"\\Sets\\a.bmp"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, SearchListsMatchingNamesInOrder) {
    const fs::path documents = root / "My Documents";
    Put(documents / "b.bmp", "12345");
    Put(documents / "A.BMP", "1");
    Put(documents / "tiles.bmpx", "");
    Put(documents / "notes.txt", "");
    // Makes a folder whose own name matches *.bmp. It is listed like a file, while inner.bmp
    // inside it appears only when that folder is searched.
    Put(documents / "set.bmp" / "inner.bmp", "");
    Put(documents / std::string(300, 'n').append(".bmp"), "");  // too long for a device name

    // A pattern must match the whole name, so *.bmp leaves out tiles.bmpx, and ? stands for
    // exactly one character, which leaves out set.bmp. Results carry the spelling on disk,
    // whatever the case of the pattern, and there are no entries for "." and "..".
    const struct {
        const char16_t* pattern;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"\\My Documents\\*.bmp", {u"A.BMP", u"b.bmp", u"set.bmp"}},
        {u"\\my documents\\?.BMP", {u"A.BMP", u"b.bmp"}},
        {u"\\My Documents\\*", {u"A.BMP", u"b.bmp", u"notes.txt", u"set.bmp", u"tiles.bmpx"}},
        {u"\\My Documents\\*.*", {u"A.BMP", u"b.bmp", u"notes.txt", u"set.bmp", u"tiles.bmpx"}},
        {u"\\My Documents\\NOTES.TXT", {u"notes.txt"}},
        {u"\\My Documents\\set.bmp\\*.bmp", {u"inner.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::ToUtf8(c.pattern));
        EXPECT_EQ(Listing(c.pattern), c.names);
    }

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"\\My Documents\\b*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The five bytes of b.bmp, the one name that b* matches.
    EXPECT_EQ(found.nFileSizeLow, 5u);
    EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // One step of the high half is 2^32 units of 100 ns, about 429 seconds, fine enough to date
    // the file without looking at the low half.
    EXPECT_GT(found.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // some time after 2014
    // The end of the list is a failure with its own error code. The search handle stays valid
    // after it and still has to be closed.
    EXPECT_FALSE(FindNextFileW(search, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));

    // An existing folder without a match and a missing folder give different errors, as they do
    // when opening a file. The last two patterns, one climbing above the root and one written as a
    // host path, must find nothing outside the tree.
    EXPECT_EQ(FindFirstFileW(u"\\My Documents\\*.wav", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"\\Missing\\*.bmp", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"\\My Documents\\..\\..\\*", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileW(u"/*", &found), INVALID_HANDLE_VALUE);
}

TEST_F(Files, StaleHandlesFailCleanly) {
    HANDLE file = Open(u"\\Windows\\a.dat", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(file));
    Put(root / "My Documents" / "a.bmp", "");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"\\My Documents\\*.bmp", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // Opened after the first handle was closed and kept open through the loop below. Since the
    // closed handle must still fail there, its value may not be given out again for this one.
    HANDLE open = Open(u"\\Windows\\a.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);

    // Each kind of handle is closed only by its own call.
    EXPECT_FALSE(CloseHandle(search));
    // A close of the wrong kind must also leave the handle usable: the search closes properly
    // next, and the file handle is still recognised after the loop.
    EXPECT_FALSE(FindClose(open));
    EXPECT_TRUE(FindClose(search));

    char byte = 0;
    DWORD count = 99;
    // Covers a closed file, a closed search, the two usual non-handles and an address that was
    // never handed out. The last one means that a handle has to be looked up, not used as a
    // pointer: there is just one char behind it.
    for (HANDLE stale : {file, search, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                         reinterpret_cast<HANDLE>(&byte)}) {
        SCOPED_TRACE(stale);
        EXPECT_FALSE(ReadFile(stale, &byte, 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The count starts at 99, so a failed call has to set it to 0 for callers that look at the
        // count and not at the result.
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(WriteFile(stale, &byte, 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GetFileSize(stale, nullptr), static_cast<DWORD>(-1));
        EXPECT_FALSE(FlushFileBuffers(stale));
        EXPECT_FALSE(FindNextFileW(stale, &found));
        EXPECT_FALSE(CloseHandle(stale));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }

    // A read-only handle does not write; a new device forgets the handles of the old one.
    EXPECT_FALSE(WriteFile(open, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Starts again on the same folder while the handle is still open. The file is still there, but
    // the handle belongs to the old device, so even closing it fails.
    headless::Start(root);
    EXPECT_FALSE(ReadFile(open, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(open));
}

using Clock = DeviceTest;

TEST_F(Clock, RandomRepeatsAfterTheSameSeed) {
    auto draw = [] {
        std::vector<DWORD> values;
        for (int i = 0; i < 8; ++i) values.push_back(Random());
        return values;
    };
    device::SeedRandom(42);
    const std::vector<DWORD> first = draw();
    device::SeedRandom(42);
    EXPECT_EQ(draw(), first);
    // A neighbouring seed must give another sequence, which rules out a generator that ignores its
    // seed.
    device::SeedRandom(43);
    EXPECT_NE(draw(), first);
    // Gathers the bits set in any of the eight draws. Bit 31 must be among them; a generator with
    // a smaller range, such as 15 bits, would leave it 0.
    DWORD ored = 0;
    for (DWORD value : first) ored |= value;
    EXPECT_EQ(ored >> 31, 1u);  // the high bits are used too
}

// The clock is simulated: it starts at 0 and moves by exactly the time slept or advanced, here 250
// + 1000 = 1250, so exact values can be expected.
TEST_F(Clock, SleepAdvancesTheDeviceClock) {
    EXPECT_EQ(GetTickCount(), 0u);
    Sleep(250);
    EXPECT_EQ(headless::Now(), 250u);
    EXPECT_EQ(GetTickCount(), 250u);
    headless::AdvanceClock(1000);
    EXPECT_EQ(GetTickCount(), 1250u);
}

// Sleep actions form a queue: each runs once, one per Sleep, in the order they were added. The
// first sees time 0; the second sees 100 and records 101, the added 1 telling it from the first.
// The third Sleep finds no action left and just moves the clock to 300.
TEST_F(Clock, EachSleepRunsTheNextSleepActionBeforeTimeMovesOn) {
    std::vector<uint64_t> seen;
    headless::WhenSleeping([&seen] { seen.push_back(headless::Now()); });
    headless::WhenSleeping([&seen] { seen.push_back(headless::Now() + 1); });
    for (int i = 0; i < 3; ++i) Sleep(100);
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, 101}));
    EXPECT_EQ(headless::Now(), 300u);
}

// The actual date cannot be known here, so the fields are checked for range and for agreement with
// each other.
TEST_F(Clock, LocalTimeIsACalendarDate) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    // The structure starts zeroed, so a month of at least 1 also shows that the call filled it in.
    ASSERT_GE(now.wMonth, 1);
    ASSERT_LE(now.wMonth, 12);
    EXPECT_LE(now.wHour, 23);
    EXPECT_LE(now.wMinute, 59);
    EXPECT_LE(now.wSecond, 59);
    EXPECT_LE(now.wMilliseconds, 999);
    using namespace std::chrono;
    const year_month_day date{year(now.wYear), month(now.wMonth), day(now.wDay)};
    // Rejects days the month does not have, such as 30 February. It has to hold before the weekday
    // is worked out from the date.
    ASSERT_TRUE(date.ok());
    EXPECT_EQ(weekday(sys_days(date)).c_encoding(), now.wDayOfWeek);  // 0 is Sunday
}

}  // namespace
