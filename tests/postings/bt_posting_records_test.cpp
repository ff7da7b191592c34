// The business-tax posting file's records: insert, update, delete, the entry walk and the deletion of a whole entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "postings/BusinessTaxPostingFile.h"
#include "recordstore/btrieve.h"

namespace {

// Each test gets a real posting file in a temporary folder named after the process id and the
// test, so tests running side by side in separate processes do not share one. The handle fcb_
// serves the whole test, and the calls made through it use the same key and record buffers.
class BtPostingRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ctax_btrecords_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder of the same name, whose file would bring old
        // records into the test.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // This comes before the create call, which is given the codes of the file but no path.
        kq::SetDataFolder(folder_.string());
        ASSERT_EQ(CreateBusinessTaxPostingFile("ELTD", "ABC", false), kBsOk);
        fcb_ = FCBBroker::Get(10, "ELTD", "ABC");
        ASSERT_NE(fcb_, nullptr);
    }
    void TearDown() override {
        // The file is given back under the number 10 it was got with, before the folder that holds
        // it is removed.
        FCBBroker::Release(10);
        kq::SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }
    // Fields not passed in stay zero. Such a posting also serves as a way to spell a key:
    // KeyOfPosting(Posting(...)) names the record to read or delete.
    static POSTING Posting(std::uint32_t kind, std::uint32_t entry, std::uint32_t type, std::uint32_t number,
                           std::uint32_t last = 0) {
        POSTING p{};
        p.kind = kind;
        p.entry = entry;
        p.posting_type = type;
        p.number = number;
        p.last_field = last;
        return p;
    }
    // Reads the whole file in the order of key 0, whatever kind the records are. The key is
    // unpacked from fcb_->rec before the next read overwrites it. A status other than kBsOk ends
    // the walk, so a read error would show as a short list, not as a failure here.
    std::vector<BtPostingKey> AllKeys() {
        std::vector<BtPostingKey> keys;
        std::memset(fcb_->key, 0, fcb_->key_length);
        int status = _bt(kBtGetFirst, fcb_, 0, "test", __LINE__, 0);
        while (status == kBsOk) {
            keys.push_back(UnpackBtPostingKey(fcb_->rec));
            status = _bt(kBtGetNext, fcb_, 0, "test", __LINE__, 0);
        }
        return keys;
    }
    std::filesystem::path folder_;
    KQ_FCB* fcb_ = nullptr;
};

TEST_F(BtPostingRecordsTest, LinksAndTotalsKeepTheirFourFieldsAndDuplicatesAreRefused) {
    // Kind 5 also gets a last field of 5, while kind 4 leaves it at 0, so both forms of the record
    // make the round trip.
    for (std::uint32_t kind : {4u, 5u}) {
        POSTING p = Posting(kind, 1, 16, 102, kind == 5 ? 5 : 0);
        p.trade_flag = 'Y';
        p.use_posting_date = 1;
        p.tag = 7;
        p.trade_no = 3;
        ASSERT_EQ(InsertBusinessTaxPosting(fcb_, p), kBsOk) << kind;
        // The same posting again has the same key. The read that follows shows that the refusal
        // left the first record whole.
        EXPECT_EQ(InsertBusinessTaxPosting(fcb_, p), kBsDuplicateKey) << kind;
        POSTING back{};
        ASSERT_EQ(ReadBusinessTaxPosting(fcb_, KeyOfPosting(p), &back), kBsOk);
        EXPECT_EQ(back.trade_flag, 'Y');
        EXPECT_EQ(back.use_posting_date, 1);
        EXPECT_EQ(back.tag, 7);
        EXPECT_EQ(back.trade_no, 3u);
        EXPECT_EQ(KeyOfPosting(back), KeyOfPosting(p));
    }
}

TEST_F(BtPostingRecordsTest, UpdateMovesARecordToItsNewKeyAndRefusesATakenOne) {
    POSTING a = Posting(5, 1, 4, 100), b = Posting(5, 1, 4, 200);
    ASSERT_EQ(InsertBusinessTaxPosting(fcb_, a), kBsOk);
    ASSERT_EQ(InsertBusinessTaxPosting(fcb_, b), kBsOk);
    // The number is part of the key and the tag is not, so this one update both moves the record
    // from 100 to 300 and changes its contents.
    POSTING moved = a;
    moved.number = 300;
    moved.tag = 2;
    ASSERT_EQ(UpdateBusinessTaxPosting(fcb_, KeyOfPosting(a), moved), kBsOk);
    POSTING back{};
    EXPECT_EQ(ReadBusinessTaxPosting(fcb_, KeyOfPosting(a), &back), kBsKeyNotFound);
    ASSERT_EQ(ReadBusinessTaxPosting(fcb_, KeyOfPosting(moved), &back), kBsOk);
    EXPECT_EQ(back.tag, 2);
    // Number 200 belongs to b, so moving the record from 300 to 200 must be refused.
    POSTING clash = moved;
    clash.number = 200;
    EXPECT_EQ(UpdateBusinessTaxPosting(fcb_, KeyOfPosting(moved), clash), kBsDuplicateKey);
    // The record left number 100 with the first update, so its old key finds nothing to update,
    // and no record is inserted instead.
    EXPECT_EQ(UpdateBusinessTaxPosting(fcb_, KeyOfPosting(a), moved), kBsKeyNotFound);
}

TEST_F(BtPostingRecordsTest, SequencesAreTheHighestOfTheirEntryTypeAndKind) {
    // With no postings the answer is 0, not an error.
    EXPECT_EQ(LastBusinessTaxPostingNumber(fcb_, 1, 3, 3), 0u);
    for (std::uint32_t n : {1u, 2u, 3u}) ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, 1, 3, n)), kBsOk);
    // Neighbours under another type, kind or entry do not count.
    ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, 1, 4, 9)), kBsOk);
    // The neighbours' numbers 9, 8 and 7 are all above 3, so counting one by mistake would change
    // the answer.
    ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(4, 1, 3, 8)), kBsOk);
    ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, 2, 3, 7)), kBsOk);
    EXPECT_EQ(LastBusinessTaxPostingNumber(fcb_, 1, 3, 3), 3u);
    // Taking 2 away leaves a gap below the highest, and the answer stays 3. Once 3 goes too, only
    // 1 is left and the answer falls to 1: it comes from the records present, not from a counter
    // that keeps rising.
    ASSERT_EQ(DeleteBusinessTaxRecord(fcb_, KeyOfPosting(Posting(3, 1, 3, 2))), kBsOk);
    EXPECT_EQ(LastBusinessTaxPostingNumber(fcb_, 1, 3, 3), 3u);
    ASSERT_EQ(DeleteBusinessTaxRecord(fcb_, KeyOfPosting(Posting(3, 1, 3, 3))), kBsOk);
    EXPECT_EQ(LastBusinessTaxPostingNumber(fcb_, 1, 3, 3), 1u);
    EXPECT_EQ(LastBusinessTaxPostingNumber(fcb_, 1, 5, 3), 0u);
    EXPECT_EQ(DeleteBusinessTaxRecord(fcb_, KeyOfPosting(Posting(3, 1, 3, 3))), kBsKeyNotFound);
}

TEST_F(BtPostingRecordsTest, DeletingAnEntryRemovesItsRecordsOfEveryTypeAndNoOther) {
    ASSERT_EQ(WriteBusinessTaxEntry(fcb_, 1, 1, "First", 100), kBsOk);
    ASSERT_EQ(WriteBusinessTaxEntry(fcb_, 2, 1, "Second", 200), kBsOk);
    // Both entries get the same four postings, spread over kinds 3, 4 and 5, so the two sets
    // differ by their entry number alone.
    for (std::uint32_t entry : {1u, 2u}) {
        ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, entry, 3, 1)), kBsOk);
        ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, entry, 11, 2, 0)), kBsOk);
        ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(4, entry, 4, 17)), kBsOk);
        ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(5, entry, 10, 102, 5)), kBsOk);
    }
    int deleted = 0;
    EXPECT_EQ(DeleteBusinessTaxEntry(fcb_, 1, &deleted), 0);
    // Five are the entry's own record and its four postings. Ten records were written, so five
    // must be left, all of entry 2.
    EXPECT_EQ(deleted, 5);
    const std::vector<BtPostingKey> left = AllKeys();
    ASSERT_EQ(left.size(), 5u);
    for (const BtPostingKey& k : left) EXPECT_EQ(k.entry, 2u);

    std::vector<BtEntryRecord> entries;
    // The visitor answers true to go on to the next entry, and the walk itself answers 0 when it
    // has run through.
    ASSERT_EQ(ForEachBusinessTaxEntry(fcb_, [&](const BtEntryRecord& e) {
                  entries.push_back(e);
                  return true;
              }),
              0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entry, 2u);
    EXPECT_STREQ(entries[0].description, "Second");
    EXPECT_EQ(entries[0].last_used, 200u);
}

TEST_F(BtPostingRecordsTest, TouchingAnEntryKeepsItsDescription) {
    ASSERT_EQ(WriteBusinessTaxEntry(fcb_, 4, 9, "Kept", 1), kBsOk);
    ASSERT_EQ(TouchBusinessTaxEntry(fcb_, 4, 9, 12345), kBsOk);
    BtEntryRecord e;
    ASSERT_EQ(ReadBusinessTaxEntry(fcb_, 4, 9, &e), kBsOk);
    EXPECT_STREQ(e.description, "Kept");
    EXPECT_EQ(e.last_used, 12345u);
    // Besides filling the caller's record, the entry functions leave the description in the global
    // entry_description.
    EXPECT_STREQ(entry_description, "Kept");
    // An entry is found by both of its numbers: 4 with 8 is not 4 with 9. Touching one that is not
    // there answers so and does not create it.
    EXPECT_EQ(TouchBusinessTaxEntry(fcb_, 4, 8, 1), kBsKeyNotFound);
}

TEST_F(BtPostingRecordsTest, TheWalkOfPostingsSurvivesReadsByTheVisitor) {
    for (std::uint32_t n : {1u, 2u, 3u}) ASSERT_EQ(InsertBusinessTaxPosting(fcb_, Posting(3, 1, 1, n)), kBsOk);
    std::vector<std::uint32_t> seen;
    // The visitor reads record 1 through the same handle at every step. If that read moved the
    // walk's position, the step after 1 would give 2, and the step after 2 would give 2 again, so
    // 3 would not be reached. The walk therefore has to find its place again by itself.
    ASSERT_EQ(ForEachBusinessTaxPosting(fcb_, 1, 1, 3, [&](const POSTING& p) {
                  seen.push_back(p.number);
                  POSTING other{};
                  (void)ReadBusinessTaxPosting(fcb_, KeyOfPosting(Posting(3, 1, 1, 1)), &other);
                  return true;
              }),
              0);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace

namespace {

// The bring forward of the postings: each director's remuneration left unpaid at the end of entry 1 becomes the
// unpaid remuneration brought forward of entry 2. A director entry 2 already holds keeps its own figures; one whose
// previous period leaves nothing unpaid loses what an earlier run brought; a second run leaves every figure once.
TEST_F(BtPostingRecordsTest, DirectorsRemunerationLeftUnpaidIsBroughtForwardOnce) {
    // Makes the record of one director: the slot is the posting number and the trade goes into the
    // last field. The bonus of 100 is there in every record so that a bonus copied into the next
    // entry by mistake would be seen.
    auto director = [](std::uint32_t entry, std::uint32_t slot, std::uint32_t trade, double notPaid, double bf,
                       double nowPaid) {
        POSTING p = Posting(kPostingKindSpecific, entry, 11, slot, trade);
        std::strcpy(p.description, "AB123456C");
        p.directors[kDirectorsBonus] = 100;
        p.directors[kDirectorsNotPaid] = notPaid;
        p.directors[kDirectorsUnpaidBroughtForward] = bf;
        p.directors[kDirectorsNowPaid] = nowPaid;
        return p;
    };
    // Slot 1 leaves 500 - 200 + 2,000 = 2,300 unpaid (trade 3); slot 2 all paid; slot 3 leaves 700.
    ASSERT_EQ(WriteBusinessTaxPosting(fcb_, director(1, 1, 3, 2000, 500, 200)), kBsOk);
    // Brought forward 300, less 300 now paid, plus 0 not paid leaves 0, so nothing of this
    // director goes on to entry 2.
    ASSERT_EQ(WriteBusinessTaxPosting(fcb_, director(1, 2, 0, 0, 300, 300)), kBsOk);
    ASSERT_EQ(WriteBusinessTaxPosting(fcb_, director(1, 3, 0, 700, 0, 0)), kBsOk);
    // Entry 2 already holds slot 3 with figures of its own, and slot 2 with a stale amount brought forward.
    ASSERT_EQ(WriteBusinessTaxPosting(fcb_, director(2, 3, 0, 50, 9999, 40)), kBsOk);
    ASSERT_EQ(WriteBusinessTaxPosting(fcb_, director(2, 2, 0, 0, 123, 0)), kBsOk);
    auto read = [&](std::uint32_t slot, std::uint32_t trade) {
        POSTING p{};
        // EXPECT is used because ASSERT returns without a value, which a lambda that returns a
        // posting does not allow. A failed read is reported with its slot and the test goes on.
        EXPECT_EQ(ReadBusinessTaxPosting(fcb_, KeyOfPosting(Posting(kPostingKindSpecific, 2, 11, slot, trade)), &p),
                  kBsOk)
            << slot;
        return p;
    };
    // The amount brought forward has to be replaced, not added to. Added up, the second run would
    // give 4,600 for slot 1 and 1,400 for slot 3.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // The answer counts the two directors with an amount to bring, slots 1 and 3. Slot 2 is
        // reset to 0 but not counted, and the second run answers the same.
        EXPECT_EQ(BringForwardBTPostings::BringForwardPostings(1, 2, 1), 2);
        const POSTING first = read(1, 3);
        EXPECT_STREQ(first.description, "AB123456C");
        EXPECT_DOUBLE_EQ(first.directors[kDirectorsUnpaidBroughtForward], 2300);
        // Entry 2 had no record for slot 1, so the first run makes one. It takes over the
        // description, but none of the previous entry's other figures, such as the bonus of 100 or
        // the 2,000 not paid.
        for (int k : {kDirectorsBonus, kDirectorsNotPaid, kDirectorsNoPaye, kDirectorsNowPaid})
            EXPECT_DOUBLE_EQ(first.directors[k], 0) << k;
        // The stale 123 is gone because entry 1 leaves nothing unpaid for slot 2.
        EXPECT_DOUBLE_EQ(read(2, 0).directors[kDirectorsUnpaidBroughtForward], 0);
        const POSTING third = read(3, 0);
        // 700 takes the place of 9,999, while the 50, 40 and 100 that entry 2 holds for this
        // director stay.
        EXPECT_DOUBLE_EQ(third.directors[kDirectorsUnpaidBroughtForward], 700);
        EXPECT_DOUBLE_EQ(third.directors[kDirectorsNotPaid], 50);
        EXPECT_DOUBLE_EQ(third.directors[kDirectorsNowPaid], 40);
        EXPECT_DOUBLE_EQ(third.directors[kDirectorsBonus], 100);
    }
    // The previous entry is left as it was.
    POSTING before{};
    ASSERT_EQ(ReadBusinessTaxPosting(fcb_, KeyOfPosting(Posting(kPostingKindSpecific, 1, 11, 1, 3)), &before), kBsOk);
    EXPECT_DOUBLE_EQ(DirectorsUnpaidCarriedForward(before), 2300);
    // Three records of entry 1, two that entry 2 had and the one made for slot 1. A seventh would
    // mean that the second run inserted it again.
    EXPECT_EQ(AllKeys().size(), 6u);
}

}  // namespace
