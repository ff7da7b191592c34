// A fresh data folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/datafolder.h"

// Gives each test built on it an empty directory of its own under the system's temporary folder,
// and points the kq data folder there before the test body runs.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kqbase_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended abnormally may have left this folder behind.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
    }
    void TearDown() override {
        kq::SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};
