// Error list, module log and box hook of the record store library.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/datafolder.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"

namespace fs = std::filesystem;

namespace {

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders and logs.
        folder_ = fs::temp_directory_path() /
                  ("kqerror_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        kq::ClearErrors();
        kq::SetErrorBoxHook({});
    }
    void TearDown() override {
        // A hook may hold references to a test's local variables, as the one filling seen does, so
        // it must not stay installed after the test.
        kq::SetErrorBoxHook({});
        kq::ClearErrors();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    // Reads the log afresh on each call. A log that cannot be opened gives an empty string, which
    // the searches then report as a missing text.
    std::string Log() const {
        std::ifstream in(folder_ / "ctax.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder_;
};

TEST_F(ErrorTest, GeneralErrorIsListedAndLogged) {
    _exgen_error(701, "Software - taxi_getbox()", 0, "DirectorsRemunerationFormFilling", 120);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, kq::ErrorKind::General);
    EXPECT_EQ(errors[0].code, 701);
    EXPECT_EQ(errors[0].message, "Software - taxi_getbox()");
    EXPECT_EQ(errors[0].source_file, "DirectorsRemunerationFormFilling");
    EXPECT_EQ(errors[0].line, 120);
    const std::string log = Log();
    EXPECT_NE(log.find("701"), std::string::npos);
    EXPECT_NE(log.find("Software - taxi_getbox()"), std::string::npos);
    // The log joins source and line with a colon, while the list keeps them as two fields.
    EXPECT_NE(log.find("DirectorsRemunerationFormFilling:120"), std::string::npos);
}

TEST_F(ErrorTest, NullTextsAreTakenAsEmpty) {
    _exgen_error(5, nullptr, 0, nullptr, 0);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "");
    EXPECT_EQ(errors[0].source_file, "");
}

TEST_F(ErrorTest, RecordFileErrorNamesFileOperationAndStatus) {
    // No file is opened: the report is built only from the block's name, last operation and last
    // status. The message shows them as numbers, kBtInsert as 2 and kBsDuplicateKey as 5.
    KQ_FCB fcb;
    std::strcpy(fcb.file_name, "CLIENT.KQL");
    fcb.last_operation = kBtInsert;
    fcb.last_status = kBsDuplicateKey;
    _exbt_error(0, &fcb, 0, "ClientSetup", 42);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, kq::ErrorKind::RecordFile);
    EXPECT_EQ(errors[0].sub_code, kBsDuplicateKey);
    EXPECT_NE(errors[0].message.find("CLIENT.KQL"), std::string::npos);
    EXPECT_NE(errors[0].message.find("operation 2"), std::string::npos);
    EXPECT_NE(errors[0].message.find("status 5"), std::string::npos);
    EXPECT_EQ(errors[0].line, 42);
}

TEST_F(ErrorTest, RecordFileErrorWithFullNameFieldOrNoBlock) {
    KQ_FCB fcb;
    // With every byte of the field used there is no terminating zero, so the name has to be read
    // by the field's size. The message must hold exactly those characters in a row.
    std::memset(fcb.file_name, 'A', sizeof fcb.file_name);  // no terminator
    _exbt_error(3, &fcb, 0, "x", 1);
    _exbt_error(3, nullptr, 0, "x", 2);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].message.find(std::string(sizeof fcb.file_name, 'A')), std::string::npos);
    EXPECT_NE(errors[1].message.find("no open file"), std::string::npos);
}

TEST_F(ErrorTest, ClearEmptiesTheListInOrder) {
    _exgen_error(1, "first", 0, "a", 1);
    _exgen_error(2, "second", 0, "b", 2);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, 1);
    EXPECT_EQ(errors[1].code, 2);
    kq::ClearErrors();
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(ErrorTest, BoxHookSeesEveryReportUntilRemoved) {
    std::vector<int> seen;
    // The hook writes to seen by reference, so it is removed before seen goes out of scope. Code
    // 11 is reported after that: the hook has seen two reports while the list holds three.
    kq::SetErrorBoxHook([&](const kq::ErrorReport& r) { seen.push_back(r.code); });
    _exgen_error(10, "a", 0, "f", 1);
    kq::ReportError({kq::ErrorKind::BusinessTax, 213, 4, "m", "BusinessTaxAccounts", 9});
    kq::SetErrorBoxHook({});
    _exgen_error(11, "b", 0, "f", 2);
    EXPECT_EQ(seen, (std::vector<int>{10, 213}));
    EXPECT_EQ(kq::Errors().size(), 3u);
}

TEST_F(ErrorTest, HookMayReportAgainWithoutDeadlock) {
    // The hook runs inside a report and makes another, which would hang if a lock on the list were
    // still held. The test on code 1 stops the nested report from making a further one. The outer
    // report is listed first, so the nested one stands at index 1.
    kq::SetErrorBoxHook([](const kq::ErrorReport& r) {
        if (r.code == 1) _exgen_error(2, "from the box", 0, "hook", 0);
    });
    _exgen_error(1, "outer", 0, "f", 1);
    auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].message, "from the box");
}

TEST_F(ErrorTest, ConcurrentReportsAreAllKept) {
    // 8 threads with 200 reports each must give 1600 list entries and 1600 log lines. Both are
    // counted after the joins, when no thread is still writing.
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) _exgen_error(t, "concurrent", 0, "thread", i);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(kq::Errors().size(), static_cast<size_t>(kThreads * kEach));
    const std::string log = Log();
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(kThreads * kEach));
}

TEST_F(ErrorTest, UnwritableLogFolderStillKeepsTheReport) {
    // Neither folder exists, so the log has nowhere to go. The list must not depend on the log
    // having been written.
    kq::SetDataFolder((folder_ / "missing" / "deeper").string());
    _exgen_error(9, "no log", 0, "f", 1);
    EXPECT_EQ(kq::Errors().size(), 1u);
}

}  // namespace
