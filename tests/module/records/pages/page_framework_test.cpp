// The page framework: page keys, the single-record read and store with the empty-record rule, per-CTAP caches,
// and the box fetching against a page layout that lacks a box.
#include "pages_fixture.h"

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/framework/PageBoxes.h"
#include "bustax/paths.h"
#include "recordstore/kqerror.h"
#include "reportwriter/BoxHelper.h"
#include "../../../recordstore/read_only_handle.h"

namespace {

class PageFrameworkTest : public PagesFixture {};

TEST_F(PageFrameworkTest, TheKeyIsTypeClientPeriodCTAPAndSequence) {
    LoadOneCTAP();
    unsigned char key[18];
    // The 0xAA fill makes any of the 18 bytes that BuildPageKey leaves unwritten fail the
    // comparison.
    std::memset(key, 0xAA, sizeof key);
    BuildPageKey(key, 0x0158, 13, 0x01020304);
    // Numbers are stored low byte first: type 0x0158 in two bytes as 58 01, then client, period,
    // CTAP code and sequence in four bytes each, 2 + 4 x 4 = 18. The sequence 0x01020304 has four
    // different bytes, so a wrong byte order shows.
    const unsigned char expected[18] = {0x58, 0x01, kClient, 0, 0, 0, 0xE9, 0x03, 0, 0, 13, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(key, expected, sizeof key), 0);  // period id 1001 = 0x3E9
}

TEST_F(PageFrameworkTest, StoringFollowsTheEmptyRecordRule) {
    LoadOneCTAP();
    double amount = 0;
    // The row holds the address of amount, so the one table serves both ways: a store takes what
    // amount holds at that moment and a read overwrites it. The empty row ends the table.
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &amount}, {}};
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::None) << "an empty page is not created";
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsKeyNotFound);

    amount = 12.5;
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Inserted);
    // A value other than the stored one, so that 12.5 afterwards can only have come from the
    // record.
    amount = 99;
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(amount, 12.5);
    EXPECT_EQ(ReadPageRecord(88, 7, 0, rows, "test"), kBsKeyNotFound);
    EXPECT_DOUBLE_EQ(amount, 0) << "a missing record reads as zero";

    amount = 40;
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Updated);
    // Zero means two things to a store: with no record under the key nothing is written, as at the
    // start of this test, but with 40 stored the record is removed rather than updated to zero.
    amount = 0;
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Deleted);
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsKeyNotFound);
    EXPECT_TRUE(kq::Errors().empty());
}

// Through a page table that may only be read, every store that would write answers Failed and the stored records
// stay as they were; an empty page that was never stored still needs no write.
TEST_F(PageFrameworkTest, AStoreTheTableRefusesAnswersFailedAndChangesNothing) {
    LoadOneCTAP();
    double amount = 12.5;
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &amount}, {}};
    ASSERT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Inserted);
    struct Case {
        const char* what;
        std::int32_t code;  // 6 holds 12.5; 7 holds nothing
        double amount;
        PageStore want;
    };
    // Against the stored 12.5 the first three cases would need an update, a delete and an insert.
    // The cases share one table, so "emptied" counts on the refused change having left the record
    // in place.
    const Case cases[] = {
        {"a change", 6, 40, PageStore::Failed},
        {"emptied", 6, 0, PageStore::Failed},
        {"a new record", 7, 3, PageStore::Failed},
        {"nothing to store", 7, 0, PageStore::None},
    };
    {
        // The record is inserted before this handle exists, and the block ends before the reads
        // that check what is stored.
        ReadOnlyHandle readOnly(dvar1350_fcb, GetDBPath(), owner);
        for (const Case& c : cases) {
            amount = c.amount;
            EXPECT_EQ(WritePageRecord(88, c.code, 0, rows, "test"), c.want) << c.what;
            // This form is given the client and period by its caller, where WritePageRecord takes
            // neither. Both must give the same answer for the same record.
            EXPECT_EQ(WritePageRecordOf(kClient, g_CTaxCurrency.period_id, 88, c.code, 0, rows, "test"), c.want)
                << c.what << " (the import's form)";
        }
    }
    amount = 0;
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(amount, 12.5);
    EXPECT_EQ(ReadPageRecord(88, 7, 0, rows, "test"), kBsKeyNotFound);
    EXPECT_FALSE(kq::Errors().empty()) << "the refusals are reported";
    // The refusals were provoked on purpose, so they are taken off the error list once they have
    // been seen.
    kq::ClearErrors();
}

TEST_F(PageFrameworkTest, TheTypedTableDescriptorGivesThePageKey) {
    const TLD_DESC* d = PageTableDescriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->key_length, 18);
    EXPECT_EQ(d->record_length, 2018);
    EXPECT_EQ(d->data_offset, 18);
    EXPECT_STREQ(d->file_name, "dvar1350.kql");
    EXPECT_STREQ(d->owner, static_cast<const char*>(owner));
    ASSERT_EQ(d->segment_count, 5);
    EXPECT_EQ(d->key_count, 1);
    // Each segment starts where the one before it ends: 0 + 2 = 2, then 6, 10 and 14, and 14 + 4 =
    // 18, which is the key length and the data offset. That leaves 2018 - 18 = 2000 bytes for
    // fields. The sixth, all-zero entry closes the list and is not in segment_count, so the loop
    // runs to six.
    const TLD_SEGMENT expected[] = {{1, 0, 2}, {2, 2, 4}, {3, 6, 4}, {4, 10, 4}, {5, 14, 4}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d->segments[i].segment, expected[i].segment) << i;
        EXPECT_EQ(d->segments[i].offset, expected[i].offset) << i;
        EXPECT_EQ(d->segments[i].length, expected[i].length) << i;
    }
}

TEST_F(PageFrameworkTest, TypedTableRecordsAreThePagesRecordsWithoutTheEmptyRecordRule) {
    LoadOneCTAP();
    double tax = 0, interest = 0;
    const FAC_ROW map[] = {{12500, 8, kFacNumber, &tax}, {12501, 8, kFacNumber, &interest}, {}};
    tax = 7;
    EXPECT_EQ(ReadTypedPageRecord(260, 6, 0, map, "test"), kBsKeyNotFound);
    EXPECT_DOUBLE_EQ(tax, 0) << "a missing record reads as zero";

    tax = 150.25;
    interest = 12;
    EXPECT_EQ(WriteTypedPageRecord(260, 6, 0, map, "test"), kBsOk);
    tax = interest = 0;
    // Written through the typed table and read back through the page functions: both must build
    // the same key and the same field layout, or one would not see the other's records.
    ASSERT_EQ(ReadPageRecord(260, 6, 0, map, "test"), kBsOk) << "the module's own table sees the record";
    EXPECT_DOUBLE_EQ(tax, 150.25);
    EXPECT_DOUBLE_EQ(interest, 12);
    EXPECT_EQ(ReadTypedPageRecord(260, 7, 0, map, "test"), kBsKeyNotFound) << "another CTAP's key";
    EXPECT_EQ(ReadTypedPageRecord(260, 6, 1, map, "test"), kBsKeyNotFound) << "another sequence";

    tax = 0;
    interest = 0;
    // The same zeros given to WritePageRecord would delete the record. Here the record stays, and
    // the next read answers kBsOk with zeros instead of kBsKeyNotFound.
    EXPECT_EQ(WriteTypedPageRecord(260, 6, 0, map, "test"), kBsOk) << "updated, not deleted";
    tax = interest = 5;
    ASSERT_EQ(ReadTypedPageRecord(260, 6, 0, map, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(tax, 0);
    EXPECT_DOUBLE_EQ(interest, 0);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(PageFrameworkTest, ThePageFileIsOpenedWhenTheModuleFilesAreClosed) {
    LoadOneCTAP();
    ASSERT_NE(dvar1350_fcb, nullptr);
    double amount = 3;
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &amount}, {}};
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Inserted);
    while (g_ModuleFilesOpenCount > 0) CloseModuleFiles();
    ASSERT_EQ(dvar1350_fcb, nullptr);
    amount = 0;
    // With the default file use a closed module table is no obstacle: the read still reaches the
    // stored record. Compare ModuleFileOnly in the next test.
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(amount, 3);
}

TEST_F(PageFrameworkTest, TheModuleFileOnlyUseLeavesAClosedTableAlone) {
    LoadOneCTAP();
    double amount = 3;
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &amount}, {}};
    ASSERT_EQ(WritePageRecord(88, 6, 0, rows, "test", PageFileUse::ModuleFileOnly), PageStore::Inserted);
    amount = 0;
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test", PageFileUse::ModuleFileOnly), kBsOk);
    EXPECT_DOUBLE_EQ(amount, 3);

    while (g_ModuleFilesOpenCount > 0) CloseModuleFiles();
    ASSERT_EQ(dvar1350_fcb, nullptr);
    amount = 7;
    // The answer differs from kBsKeyNotFound, so a caller can tell a table that is not open from a
    // record that is not there.
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test", PageFileUse::ModuleFileOnly), kBsFileNotOpen);
    EXPECT_DOUBLE_EQ(amount, 0) << "the variables are cleared whatever the answer";
    amount = 0;
    // With the table open, a zero amount over the stored 3 would answer Deleted. The default-use
    // read that follows finds the 3 still there.
    EXPECT_EQ(WritePageRecord(88, 6, 0, rows, "test", PageFileUse::ModuleFileOnly), PageStore::None)
        << "nothing is stored, so the record is not deleted";
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(amount, 3);
}

TEST_F(PageFrameworkTest, ADamagedRecordIsNotReadAsFound) {
    LoadOneCTAP();
    KQ_FCB* fcb = dvar1350_fcb;
    ASSERT_NE(fcb, nullptr);
    std::memset(fcb->rec, 0, fcb->record_length);
    BuildPageKey(fcb->rec, 88, 6, 0);
    // An entry of field 3400 that claims more bytes than the data area holds.
    const unsigned char bad[] = {0x48, 0x0D, 0xFF, 0xFF, 1, 2, 3};
    std::memcpy(fcb->rec + kPageKeyLength, bad, sizeof bad);
    fcb->data_length = fcb->record_length;
    // The record goes in through the table call itself, because WritePageRecord builds its entries
    // from the rows and could not be given this one.
    ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);

    double amount = 9;
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &amount}, {}};
    // Damage has its own status, apart from kBsKeyNotFound, and amount is still cleared from 9 to
    // 0, so no stale value passes for a stored one.
    EXPECT_EQ(ReadPageRecord(88, 6, 0, rows, "test"), kBsNotARecordFile);
    EXPECT_DOUBLE_EQ(amount, 0);
    EXPECT_FALSE(kq::Errors().empty()) << "the damage is reported";
    kq::ClearErrors();
}

TEST_F(PageFrameworkTest, APageImageKeepsNothingButTheRecordsFields) {
    LoadOneCTAP();
    struct Image {
        double stored;
        double not_stored;
    } image{5, 6};
    // Only the first member has a row. The second can be reset only by clearing the whole image,
    // which the read must do whether or not it finds a record.
    const FAC_ROW rows[] = {{3400, 8, kFacNumber, &image.stored}, {}};
    EXPECT_EQ(ReadPageImage(88, 6, rows, &image, "test"), kBsKeyNotFound);
    EXPECT_DOUBLE_EQ(image.stored, 0);
    EXPECT_DOUBLE_EQ(image.not_stored, 0);

    image = {12.5, 0};
    ASSERT_EQ(WritePageRecord(88, 6, 0, rows, "test"), PageStore::Inserted);
    image = {1, 2};
    EXPECT_EQ(ReadPageImage(88, 6, rows, &image, "test"), kBsOk);
    EXPECT_DOUBLE_EQ(image.stored, 12.5);
    EXPECT_DOUBLE_EQ(image.not_stored, 0);
}

TEST_F(PageFrameworkTest, EachCTAPFollowsTheOneBeforeIt) {
    // The chain runs 6, 7, 13, 14, so the one before 13 is 7, not 12. The first CTAP and codes
    // outside the chain give 0, meaning none.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{6, 0}, {7, 6}, {13, 7}, {14, 13}, {0, 0}, {8, 0}, {12, 0}};
    for (const auto& [code, previous] : cases) EXPECT_EQ(PreviousCTAPCode(code), previous) << code;
}

TEST_F(PageFrameworkTest, OnlyTheFourCTAPCodesHaveACache) {
    PerCTAPCache<double> cache;
    for (std::int32_t code : {6, 7, 13, 14}) ASSERT_NE(cache.For(code), nullptr) << code;
    for (std::int32_t code : {0, 1, 5, 8, 12, 15}) EXPECT_EQ(cache.For(code), nullptr) << code;
    *cache.For(13) = 5;
    EXPECT_DOUBLE_EQ(*cache.For(13), 5);
    // Each code has its own slot, which starts at zero: the 5 put under 13 does not show under 14.
    EXPECT_DOUBLE_EQ(*cache.For(14), 0);
}

class PageBoxesTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        layout_ = taxi_loadlayout(TestLayoutPath().c_str(), 0);
        ASSERT_GT(layout_, 0);
        // FetchPageBoxes is given no layout, so it depends on the current one being set here
        // first.
        taxi_setcurrentlayout(layout_);
    }
    void TearDown() override {
        taxi_freelayout(layout_);
        PagesFixture::TearDown();
    }
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(PageBoxesTest, ABoxTheLayoutLacksIsReportedAndTheOthersAreFilled) {
    const std::string missing = BoxNotRetrievedMessage("79");
    // Each request gives the box's field number, its place in the boxes array and the message to
    // show if it cannot be fetched.
    const PageBoxRequest requests[] = {{9078, 0, "Box 78 could not be retrieved"},
                                       {9079, 1, missing.c_str()},
                                       {9080, 2, "Box 80 could not be retrieved"}};
    TAXI_BOXDATA boxes[3] = {};
    ua::ScopedAgent scoped(agent_);
    // Two of the three are found; the missing 9079 does not stop 9080 after it from being fetched.
    EXPECT_EQ(FetchPageBoxes(requests, 3, boxes, 3, "TestFilling.cpp", 42), 2);
    CBoxHelper::Money2Box(1, &boxes[0]);
    // Filling the box that was not fetched must pass quietly: the checks below still find one
    // message and one error.
    CBoxHelper::Money2Box(2, &boxes[1]);
    CBoxHelper::Money2Box(3, &boxes[2]);

    const std::vector<std::string> shown = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("CT600 Form Error"), std::string::npos);
    EXPECT_NE(shown[0].find("Box 79 could not be retrieved"), std::string::npos);
    const auto errors = kq::Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 701);
    EXPECT_EQ(errors[0].message, "Software - taxi_getbox()");
    // The file name handed to FetchPageBoxes ends up in the error, so the report points at the
    // page that asked.
    EXPECT_EQ(errors[0].source_file, "TestFilling.cpp");
    EXPECT_EQ(taxi_boxtext(layout_, 9078), "1.00");
    EXPECT_EQ(taxi_boxtext(layout_, 9080), "3.00");
}

TEST_F(PageBoxesTest, TheCallbackTableFindsThePagesFetchers) {
    EXPECT_NE(FindCT600Callback(21), nullptr);
    EXPECT_NE(FindCT600Callback(22), nullptr);
    EXPECT_NE(FindCT600Callback(99), nullptr);
    EXPECT_NE(FindCT600Callback(89), nullptr) << "the CT600L";
    EXPECT_NE(FindCT600Callback(90), nullptr) << "the supplementary pages' headings";
    EXPECT_NE(FindCT600Callback(92), nullptr) << "the CT600K";
    // Numbers without a box group.
    for (int number : {24, 26, 27, 29, 30, 33, 38, 51, 52, 98, 100}) EXPECT_EQ(FindCT600Callback(number), nullptr) << number;
    for (int number = 0; number <= 16; ++number) {
        ASSERT_NE(FindCT600Callback(number), nullptr) << number;
        // These numbers have an entry whose fetcher does nothing but answer 0, unlike the numbers
        // above, which have no entry at all.
        EXPECT_EQ(FindCT600Callback(number)(), 0) << number;
    }
    const CT600CallbackEntry* row = GetCT600CallbackTable();
    int rows = 0;
    while (row[rows].fetcher != nullptr) ++rows;
    // The end of the table is known by its null fetcher. Its number is 0, but 0 is also a real
    // entry, so a scan that stopped at number 0 could end too early. Adding or removing an entry
    // changes this count.
    EXPECT_EQ(rows, 85);
    EXPECT_EQ(row[rows].number, 0);
}

TEST_F(PageBoxesTest, TextsAreCutToTheBoxWidthAtACharacterBoundary) {
    TAXI_BOXDATA box{};
    ASSERT_EQ(taxi_getbox(layout_, 606, 0, &box), 0);  // one character wide
    EXPECT_EQ(CBoxHelper::String2Box(kBoxTick, &box, 0), 0);
    // The width counts characters, not bytes: the tick takes three bytes in UTF-8 and still fits a
    // box one character wide.
    EXPECT_EQ(taxi_boxtext(layout_, 606), "\u2713");
    // A one-line box takes no second text; fetched anew, it takes the next one, cut at a whole character.
    EXPECT_EQ(CBoxHelper::String2Box("\u00a3\u00a3", &box, 0), -1);
    EXPECT_EQ(taxi_boxtext(layout_, 606), "\u2713");
    ASSERT_EQ(taxi_getbox(layout_, 606, 0, &box), 0);
    EXPECT_EQ(CBoxHelper::String2Box("\u00a3\u00a3", &box, 0), 0);
    EXPECT_EQ(taxi_boxtext(layout_, 606), "\u00a3");
    // The carriage return and line feed together become one space, not two.
    EXPECT_STREQ(FlattenMultiLineText("1 High St\r\nTown"), "1 High St Town");
}

}  // namespace
