// A fresh headless device for each test, with its device tree in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "device/headless.h"

class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // A folder per process too: two test programs running at once (two builds, a
        // developer's and CI's) never share a device tree.
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '.');  // parameterised tests: one folder, not a tree
        root = ProcessFolder() / name;
        std::filesystem::remove_all(root);
        headless::Start(root);
    }

    // A test that passed leaves nothing behind; a failed one keeps its tree for a look.
    void TearDown() override {
        if (HasFailure()) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        std::filesystem::remove(ProcessFolder(), ignored);  // once it is empty
    }

    // A visible top-level window of a class of its own with that procedure (and background),
    // shown and painted: the program's main window as a test needs it.
    static HWND MakeMainWindow(WNDPROC procedure, LPCWSTR className, HBRUSH background = nullptr) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hbrBackground = background;
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);
        const HWND window = CreateWindowExW(0, className, u"Globbolino", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        headless::RunUntilIdle();
        return window;
    }

    static std::filesystem::path ProcessFolder() {
        return std::filesystem::path(testing::TempDir()) / "globbolino-tests" / std::to_string(getpid());
    }

    std::filesystem::path root;  // the host folder that stands for the device's "\"
};
