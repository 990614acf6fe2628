// Device paths mapped into the device tree: what they may name, and names in any ASCII case.
#include <filesystem>
#include <optional>
#include <string>

#include "device/src/kernel.h"
#include "device/inspect.h"
#include "tests/device/files_fixture.h"

// Feeds device paths to device::HostPath and compares the answers with host paths built on Root().
// One test goes through a table of spellings, separators and names that must be refused; the other
// puts a file on disk first, because a name in another case is matched against what exists. That
// second test then opens and rewrites the file through the device's own calls, so the path answer
// and the file calls are shown to agree.
TEST_F(Files, DevicePathsLandInsideTheTree) {
    const struct {
        std::u16string device;
        std::optional<std::string> host;  // relative to the root; nothing when refused
    } cases[] = {
        {u"\\Windows\\Globbolino.dat", "Windows/Globbolino.dat"},
        {u"\\My Documents\\tiles.bmp", "My Documents/tiles.bmp"},
        {u"\\MY DOCUMENTS\\tiles.bmp", "My Documents/tiles.bmp"},
        {u"\\My Documentsx\\tiles.bmp", "My Documentsx/tiles.bmp"},
        {u"Windows\\qobl_pop.wav", "Windows/qobl_pop.wav"},
        {u"\\\\Windows//.\\a/b", "Windows/a/b"},
        {u"\\", ""},
        {u"\\Windows\\得分.dat", "Windows/得分.dat"},
        {u"", std::nullopt},
        {u"\\Windows\\..\\..\\etc\\passwd", std::nullopt},
        {u"..", std::nullopt},
        {u"\\Windows\\..", std::nullopt},
        {u"/etc/passwd", std::nullopt},
        {u"C:\\x", std::nullopt},
        {u"\\Windows\\a*.dat", std::nullopt},
        {std::u16string(u"\\Windows\\a\0b", 12), std::nullopt},
        {u"\\Windows\\\xD800.dat", std::nullopt},
        {u"\\Windows\\\xDC00\xD800", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(device::ToUtf8(c.device));
        const std::optional<fs::path> host = device::HostPath(c.device);
        // Stops the test on a mismatch, so host is not dereferenced below when it is empty.
        ASSERT_EQ(host.has_value(), c.host.has_value());
        if (c.host) {
            // Root() / "" would end in a separator, which lexically_normal keeps, so the root
            // itself is compared without joining.
            const fs::path expected = c.host->empty() ? Root() : Root() / *c.host;
            EXPECT_EQ(host->lexically_normal(), expected.lexically_normal());
        }
    }
}

TEST_F(Files, NamesDifferingOnlyInCaseFindTheExistingFile) {
    Put(root / "Windows" / "Globbolino.dat", "old");
    EXPECT_EQ(device::HostPath(u"\\WINDOWS\\GLOBBOLINO.DAT"), Root() / "Windows" / "Globbolino.dat");
    // A new name keeps its spelling.
    EXPECT_EQ(device::HostPath(u"\\windows\\New.Dat"), Root() / "Windows" / "New.Dat");

    HANDLE file = Open(u"\\windows\\globbolino.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS succeeds on an existing file and reports that through the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(WriteFile(file, "new", 3, nullptr, nullptr));
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(Get(root / "Windows" / "Globbolino.dat"), "new");
    // A second spelling of the file would count as 2 here.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Windows"), fs::directory_iterator()), 1);
}
