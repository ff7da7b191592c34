// A library's own record file in the data folder: opened read-only or for writing, created with a one-key layout
// when missing, and what is reported when that cannot be done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"

namespace fs = std::filesystem;

namespace {

// One file name serves the whole suite, which works because the fixture gives each test a folder
// of its own.
constexpr const char* kFile = "dfile001.kql";
// A 32-byte record with a 5-byte key leaves 27 bytes for text, of which at most 26 are filled so
// that a NUL remains at the end.
constexpr int kRecord = 32;
constexpr int kKey = 5;

// The key is one byte at offset 0 followed by four bytes at offset 1. The segments add up to kKey,
// so changing either one means changing the other.
FileSpec Spec() { return bustax::OneKeyFileSpec(kRecord, {{0, 1, KeyType::Unsigned}, {1, 4, KeyType::Unsigned}}); }

class DataFileTest : public ::testing::Test {
protected:
    // The process id and the test name keep parallel runs apart. Leftovers are removed before the
    // folder is made, and errors are cleared because several tests expect an empty error list.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("datafile_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        kq::ClearErrors();
    }
    void TearDown() override {
        kq::ClearErrors();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }

    // Stores record {kind, number} holding `text` through an open for writing.
    static int Put(KQ_FCB* fcb, std::uint8_t kind, std::uint32_t number, const char* text) {
        // Zeroing first matters because strncpy writes no NUL when it cuts a long text. Bytes 5 to
        // 30 may be filled, byte 31 stays zero, and Get relies on that when it reads a C string.
        std::memset(fcb->rec, 0, fcb->record_length);
        fcb->rec[0] = static_cast<char>(kind);
        // The number starts at the odd offset 1, so it is copied bytewise instead of being
        // assigned through a pointer.
        std::memcpy(fcb->rec + 1, &number, 4);
        std::strncpy(fcb->rec + kKey, text, kRecord - kKey - 1);
        fcb->data_length = fcb->record_length;
        return _bt(kBtInsert, fcb, 0, "test", __LINE__, 1);
    }
    // The text of record {kind, number} through a read-only open; empty when there is none.
    static std::string Get(std::uint8_t kind, std::uint32_t number) {
        // Opening a handle of its own means a test reads what was really stored, not what a
        // writer's buffer still holds. An open that fails also gives empty text.
        KQ_FCB* fcb = bustax::OpenDataFile(kFile, kRecord, kKey, false, "test");
        if (fcb == nullptr) return {};
        std::memset(fcb->key, 0, kKey);
        fcb->key[0] = static_cast<char>(kind);
        std::memcpy(fcb->key + 1, &number, 4);
        std::string text;
        if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk) text = fcb->rec + kKey;
        _btclose(&fcb, "test", __LINE__, 0);
        return text;
    }

    fs::path folder_;
};

TEST_F(DataFileTest, TheLayoutHasOneKeyOfTheSegmentsInOrder) {
    const FileSpec spec = Spec();
    EXPECT_EQ(spec.record_length, kRecord);
    ASSERT_EQ(spec.key_count, 1);
    ASSERT_EQ(spec.keys[0].segment_count, 2);
    // The second segment begins right after the one-byte first segment.
    EXPECT_EQ(spec.keys[0].segments[1].offset, 1);
    EXPECT_EQ(spec.keys[0].segments[1].length, 4);
    EXPECT_FALSE(spec.keys[0].duplicates);
}

TEST_F(DataFileTest, AMissingFileIsCreatedOnlyWhenOpenedForWriting) {
    // Neither open creates the file, not even the one for writing, since both give null in turn.
    // Creation is left to OpenOrCreateDataFile.
    EXPECT_EQ(bustax::OpenDataFile(kFile, kRecord, kKey, false, "test"), nullptr);
    EXPECT_EQ(bustax::OpenDataFile(kFile, kRecord, kKey, true, "test"), nullptr);
    EXPECT_TRUE(kq::Errors().empty()) << "a file not there yet is not a fault";

    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kFile, Spec(), kKey, "test");
    ASSERT_NE(fcb, nullptr);
    ASSERT_EQ(Put(fcb, 2, 300, "three hundred"), kBsOk);
    ASSERT_EQ(Put(fcb, 2, 7, "seven"), kBsOk);
    _btclose(&fcb, "test", __LINE__, 1);

    // Opened again, the existing file is used as it is.
    fcb = bustax::OpenOrCreateDataFile(kFile, Spec(), kKey, "test");
    ASSERT_NE(fcb, nullptr);
    _btclose(&fcb, "test", __LINE__, 1);
    // Both texts survive the second OpenOrCreateDataFile, which shows that it opened the file
    // instead of creating it anew.
    EXPECT_EQ(Get(2, 300), "three hundred");
    EXPECT_EQ(Get(2, 7), "seven");
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(DataFileTest, CreatingOverAFileReplacesItOnlyWhenAskedTo) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kFile, Spec(), kKey, "test");
    ASSERT_NE(fcb, nullptr);
    ASSERT_EQ(Put(fcb, 1, 1, "kept"), kBsOk);
    _btclose(&fcb, "test", __LINE__, 1);

    // The third argument refuses to replace an existing file, and the closing 0 keeps that refusal
    // out of the error list.
    EXPECT_EQ(bustax::CreateDataFile(kFile, Spec(), false, "test", 0), kBsFileAlreadyExists);
    EXPECT_TRUE(kq::Errors().empty()) << "not reported when asked not to";
    EXPECT_EQ(Get(1, 1), "kept");
    EXPECT_EQ(bustax::CreateDataFile(kFile, Spec(), true, "test"), kBsOk);
    EXPECT_EQ(Get(1, 1), "");
}

TEST_F(DataFileTest, WithoutTheDataFolderNothingOpensAndTheFolderIsNamed) {
    // This subfolder is not created, so the data folder setting points at nothing.
    kq::SetDataFolder((folder_ / "gone").string());
    EXPECT_EQ(bustax::OpenDataFile(kFile, kRecord, kKey, false, "test"), nullptr);
    EXPECT_TRUE(kq::Errors().empty()) << "an open that reports nothing does not report the folder either";

    EXPECT_EQ(bustax::OpenOrCreateDataFile(kFile, Spec(), kKey, "reader", 41), nullptr);
    const std::vector<kq::ErrorReport> errors = kq::Errors();
    // One failure leaves two reports in a fixed order: first the record file with the caller's
    // place, then the folder as the cause.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].kind, kq::ErrorKind::RecordFile);
    EXPECT_EQ(errors[0].source_file, "reader");
    EXPECT_EQ(errors[0].line, 41);
    EXPECT_NE(errors[1].message.find("Data folder not found"), std::string::npos) << errors[1].message;
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
}

}  // namespace
