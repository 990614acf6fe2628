// A device tree to put host files into and read them back, and the file calls as the tests of
// files and device paths make them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"

namespace fs = std::filesystem;

// Lets a test set up host files and look at them from both sides. Put and Get use the host's own
// streams, while Open, ReadAll and Listing go through the device's file calls, so what one side
// wrote can be checked from the other.
class Files : public DeviceTest {
protected:
    fs::path Root() const { return fs::absolute(root); }

    static void Put(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string Get(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static HANDLE Open(const char16_t* path, DWORD access, DWORD disposition, DWORD share = 0) {
        return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static std::string ReadAll(HANDLE file) {
        // A single read of up to 65536 bytes, so longer content comes back cut to that length.
        std::string content(1 << 16, '\0');
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr));
        content.resize(read);
        return content;
    }
    static std::vector<std::u16string> Listing(const char16_t* pattern) {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(pattern, &found);
        // Returns before any further device call, so a caller can still ask for the last error.
        if (search == INVALID_HANDLE_VALUE) return names;
        do names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        // Read before FindClose, which could change the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
        return names;
    }
};

