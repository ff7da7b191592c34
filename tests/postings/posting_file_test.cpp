/*
 * Checks how entry records and ledger lines are written, read back and walked in a posting file,
 * using a real file that is made afresh in a temporary folder for each test. The tests open it
 * through OpenPostFCB, which keeps one open file in g_post_fcb, then write and read through that
 * handle. Where a test needs a record or a read that the posting functions do not offer, it fills
 * the handle's key or record buffer itself and calls _bt directly. The file has to exist before it
 * is opened and be closed before its folder goes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"

namespace {

// Setup makes the file but does not open it, so that a test can also look at the opening itself.
class PostingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ctax_postings_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        char path[260];
        ASSERT_EQ(GetPostingPath(path, sizeof path), 0);
        ASSERT_EQ(recordstore::CreateKnownFile(path, "ELTDABCp.kql", owner, false), kBsOk);
    }
    void TearDown() override {
        // The open file is shared state that outlives the test. Left open, it could be handed to
        // the next test although its folder is gone.
        ORBAPostingsDataAccess::ClosePostFCB();
        kq::SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }
    // field_103 follows from the entry number, 3 giving 30, so a read that mixes up fields or
    // records shows.
    static PostingEntryRecord Entry(std::uint32_t entry, std::uint32_t period, const char* text,
                                    std::uint32_t variant) {
        PostingEntryRecord r;
        r.entry = entry;
        r.period_id = period;
        std::strncpy(r.description, text, sizeof r.description - 1);
        r.field_103 = entry * 10;
        r.variant = variant;
        return r;
    }
    std::filesystem::path folder_;
};

TEST_F(PostingFileTest, EntryRecordsRoundTripThroughTheirFields) {
    // The posting code comes first here and the chart code second, the reverse of their order in
    // the file name ELTDABCp.kql.
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB("ABC", "ELTD");
    ASSERT_NE(fcb, nullptr);
    EXPECT_EQ(ORBAPostingsDataAccess::GetOpenFileName(), "ELTDABCp.kql");
    ASSERT_EQ(WritePostingEntryRecord(fcb, Entry(3, 1001, "Year to March", 7)), kBsOk);
    ASSERT_EQ(WritePostingEntryRecord(fcb, Entry(3, 1002, "Changed", 8)), kBsOk);  // update in place

    PostingEntryRecord r;
    ASSERT_EQ(ReadPostingEntryRecord(fcb, 3, &r), kBsOk);
    EXPECT_EQ(r.entry, 3u);
    EXPECT_EQ(r.period_id, 1002u);
    EXPECT_STREQ(r.description, "Changed");
    EXPECT_EQ(r.field_103, 30u);
    EXPECT_EQ(r.variant, 8u);

    // The 99 stands for old contents: a read that finds nothing must not leave them for the caller
    // to take as an answer.
    r.period_id = 99;
    EXPECT_EQ(ReadPostingEntryRecord(fcb, 4, &r), kBsKeyNotFound);
    EXPECT_EQ(r.period_id, 0u);  // cleared
}

TEST_F(PostingFileTest, TheWalkVisitsOnlyEntryRecordsInOrder) {
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB("ABC", "ELTD");
    ASSERT_NE(fcb, nullptr);
    // Written as 5, 1, 3, so the order 1, 3, 5 can only come from the key. The period is 100 plus
    // the entry, which ties each record to its number.
    for (std::uint32_t e : {5u, 1u, 3u}) ASSERT_EQ(WritePostingEntryRecord(fcb, Entry(e, 100 + e, "x", 0)), kBsOk);
    // A posting record of another kind after the entries.
    std::memset(fcb->rec, 0, fcb->record_length);
    // The record is built by hand: the kind in the first four bytes, the number in the next four,
    // and zeros after them.
    const std::uint32_t kind = 3, number = 1;
    std::memcpy(fcb->rec, &kind, 4);
    std::memcpy(fcb->rec + 4, &number, 4);
    fcb->data_length = fcb->record_length;
    ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);

    std::vector<std::uint32_t> seen;
    // The answer is the number of records visited. The file holds four, and the one of kind 3 is
    // neither visited nor counted.
    EXPECT_EQ(ForEachPostingEntryRecord(fcb, [&](const PostingEntryRecord& r) {
                  seen.push_back(r.entry);
                  EXPECT_EQ(r.period_id, 100 + r.entry);
                  return true;
              }),
              3);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3, 5}));
    // Answering false stops the walk, but the record just visited still counts, hence 1 and not 0.
    EXPECT_EQ(ForEachPostingEntryRecord(fcb, [](const PostingEntryRecord&) { return false; }), 1);
}

TEST_F(PostingFileTest, OpeningAnotherFileClosesTheFirstAndMissingCodesOpenNothing) {
    ASSERT_NE(ORBAPostingsDataAccess::OpenPostFCB("ABC", "ELTD"), nullptr);
    EXPECT_EQ(ORBAPostingsDataAccess::OpenPostFCB("abc", "eltd"), g_post_fcb);  // same file, any case
    // A request that names no file still closes the one that was open, so a caller must not go on
    // using the earlier handle.
    EXPECT_EQ(ORBAPostingsDataAccess::OpenPostFCB("", "ELTD"), nullptr);
    EXPECT_EQ(g_post_fcb, nullptr);
    EXPECT_EQ(PostingFileName("ELTD", ""), "");
    EXPECT_EQ(ORBAPostingsDataAccess::OpenPostFCB("XYZ", "ELTD"), nullptr);  // no such file
    EXPECT_EQ(ORBAPostingsDataAccess::GetOpenFileName(), "");
}

// Both writers update a record that is there and insert one that is not; through a file that may only be read,
// neither a new record nor a change is stored and the refusal is answered.
TEST_F(PostingFileTest, EntriesAndLedgerLinesAreUpdatedInPlaceAndARefusedWriteIsAnswered) {
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB("ABC", "ELTD");
    ASSERT_NE(fcb, nullptr);
    // The entry word is fixed, so the number alone decides which line is meant: the same number
    // changes a line, a new one adds a line.
    const auto line = [](std::uint32_t number, double amount, const char* narrative) {
        ORBA_POSTING l{};
        l.entry_word = 10002;
        l.posting_no = number;
        l.debit_account = 400;
        l.credit_account = 1200;
        l.date = 44000;
        l.amount = amount;
        std::strncpy(l.narrative, narrative, sizeof l.narrative - 1);
        return l;
    };
    // The ledger line stored under {entry word, number}: its amount and narrative; false when there is none.
    const auto storedLine = [&](std::uint32_t number, double* amount, std::string* narrative) {
        // The two words fill eight bytes of the key. Clearing it first keeps the remains of an
        // earlier call out of any bytes beyond them.
        std::memset(fcb->key, 0, fcb->key_length);
        const std::uint32_t words[2] = {10002, number};
        std::memcpy(fcb->key, words, sizeof words);
        if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) != kBsOk) return false;
        // The unpacked line lands in the global orba_posting, so the two values are copied out
        // before another read can replace them. When no line is found, the caller's variables stay
        // as they were.
        EXPECT_EQ(UnpackORBAPosting(), 0);
        *amount = orba_posting.amount;
        *narrative = orba_posting.narrative;
        return true;
    };
    ASSERT_EQ(WriteLedgerLine(fcb, line(1, 250.5, "Rent")), kBsOk);
    ASSERT_EQ(WriteLedgerLine(fcb, line(1, 300, "Rent, corrected")), kBsOk);  // the same line, changed
    ASSERT_EQ(WritePostingEntryRecord(fcb, Entry(2, 1001, "Year to March", 7)), kBsOk);

    KQ_FCB* readOnly = nullptr;
    char path[260];
    ASSERT_EQ(GetPostingPath(path, sizeof path), 0);
    // A second handle to the same file, open beside the first, with the record and key lengths
    // taken from it.
    ASSERT_EQ(_btopen(&readOnly, 0, 0, fcb->record_length, fcb->key_length, path, "ELTDABCp.kql", owner,
                      kBtModeReadOnly, "test", __LINE__, 0),
              kBsOk);
    struct Case {
        const char* what;
        int status;
    };
    // The four writes run here, while the array is filled, and the loop below merely compares
    // their answers. They cover both ways a writer can go, changing a stored record and inserting
    // a new one.
    const Case refused[] = {
        {"a changed ledger line", WriteLedgerLine(readOnly, line(1, 999, "Refused"))},
        {"a new ledger line", WriteLedgerLine(readOnly, line(2, 5, "Refused"))},
        {"a changed entry", WritePostingEntryRecord(readOnly, Entry(2, 1002, "Refused", 8))},
        {"a new entry", WritePostingEntryRecord(readOnly, Entry(9, 1002, "Refused", 8))},
    };
    for (const Case& c : refused) EXPECT_EQ(c.status, kBsWriteProtected) << c.what;
    // TearDown closes the shared file, not this handle.
    ASSERT_EQ(_btclose(&readOnly, "test", __LINE__, 0), kBsOk);

    double amount = 0;
    std::string narrative;
    ASSERT_TRUE(storedLine(1, &amount, &narrative));
    EXPECT_DOUBLE_EQ(amount, 300);
    EXPECT_EQ(narrative, "Rent, corrected");
    EXPECT_FALSE(storedLine(2, &amount, &narrative));
    PostingEntryRecord r;
    ASSERT_EQ(ReadPostingEntryRecord(fcb, 2, &r), kBsOk);
    EXPECT_EQ(r.period_id, 1001u);
    EXPECT_STREQ(r.description, "Year to March");
    EXPECT_EQ(ReadPostingEntryRecord(fcb, 9, &r), kBsKeyNotFound);
    // The visitor goes on after entry 2, so a stored entry 9 would be visited next and make the
    // count 2.
    EXPECT_EQ(ForEachPostingEntryRecord(fcb, [](const PostingEntryRecord& e) { return e.entry == 2; }), 1);
}

// A data folder whose posting folder is too long to name: the posting files neither open nor get made, and nothing
// lands in the working folder in their place.
TEST_F(PostingFileTest, APostingFolderTooLongToNameOpensAndMakesNothingElsewhere) {
    // The three names alone come to 280 characters, more than the 260 bytes of the path buffer,
    // yet each is short enough for common file systems to create.
    const std::filesystem::path deep = folder_ / std::string(120, 'a') / std::string(120, 'b') / std::string(40, 'c');
    std::filesystem::create_directories(deep);
    const std::filesystem::path work = folder_ / "work";
    std::filesystem::create_directories(work);
    const std::filesystem::path was = std::filesystem::current_path();
    // The working folder is moved to an empty one, so that a file made under a bare name would
    // turn up there. It belongs to the whole process, so the checks up to its return use EXPECT:
    // an ASSERT would leave the test early, inside a folder that TearDown deletes.
    std::filesystem::current_path(work);
    kq::SetDataFolder(deep.string());
    char path[260];
    EXPECT_NE(GetPostingPath(path, sizeof path), 0);
    EXPECT_EQ(ORBAPostingsDataAccess::OpenPostFCB("ABC", "ELTD"), nullptr);
    EXPECT_NE(CreateBusinessTaxPostingFile("ELTD", "ABC", false), kBsOk);
    std::filesystem::current_path(was);
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

}  // namespace
