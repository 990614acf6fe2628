// A fresh headless device for each test, with its device tree in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "device/headless.h"

class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::path(testing::TempDir()) / "globbolino-tests" /
               (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(root);
        headless::Start(root);
    }

    std::filesystem::path root;  // the host folder that stands for the device's "\"
};
