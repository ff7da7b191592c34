// The client details file's owner: its two record kinds stored, merged, replaced and read back, a record kept only
// while it holds a field, and a client's records removed without touching its neighbours'.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/DatesDataAccess.h"

namespace {

namespace cd = taxdata::clientdetails;

constexpr std::uint32_t kClient = 42;

// Gives each test its own temporary folder with a newly created client details file, held open in
// fcb_ for the helpers. A fatal failure in SetUp skips the test body but still runs TearDown, so
// TearDown has to cope with a file that was not opened.
class ClientDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X characters, so it needs a writable
        // string. folder_ is set after it succeeds and stays empty otherwise.
        std::string pattern = (std::filesystem::temp_directory_path() / "clientdetails-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        kq::SetDataFolder(folder_);
        kq::ClearErrors();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), cd::kFileName, owner, false), kBsOk);
        ASSERT_EQ(cd::Open(&fcb_, kBtModeNormal, "test", __LINE__, 1), kBsOk);
    }
    void TearDown() override {
        if (fcb_ != nullptr) _btclose(&fcb_, "test", __LINE__, 1);
        kq::SetDataFolder("");
        std::error_code ec;
        // The overload with an error code is used so that a folder that cannot be removed does not
        // throw out of the teardown.
        std::filesystem::remove_all(folder_, ec);
    }

    // The client's dates as read back; false when it has no dates record.
    bool ReadDates(std::uint32_t client, cd::Dates* out) {
        // The rows point at the members of *out, so ReadFields fills the caller's dates through
        // them. With no record the members are set to zero. A status other than success or key not
        // found fails the test here instead of passing for a client without dates.
        std::vector<FAC_ROW> rows = cd::DatesFields(*out);
        const int status = cd::ReadFields(fcb_, client, cd::kDatesKind, rows.data(), "test", __LINE__);
        EXPECT_TRUE(status == kBsOk || status == kBsKeyNotFound) << status;
        return status == kBsOk;
    }

    // The dates are taken by value because the rows need variables to point at while the record is
    // stored. With replace the record is packed anew from the rows; without it the rows are merged
    // into what is there.
    [[nodiscard]] int StoreDates(std::uint32_t client, cd::Dates dates, bool replace,
                                 recordstore::FieldRecord* done = nullptr) {
        std::vector<FAC_ROW> rows = cd::DatesFields(dates);
        return cd::StoreFields(fcb_, client, cd::kDatesKind, rows.data(), replace, "test", __LINE__, done);
    }

    // The buffer starts zeroed and strncpy leaves its last byte alone, so the text handed on is at
    // most width - 1 characters and zero-ended. The empty row ends the table. Storing with replace
    // packs the whole tax details record anew, so fields other than the reference do not outlast
    // this call.
    [[nodiscard]] int StoreReference(std::uint32_t client, const char* text) {
        char reference[cd::kTaxReference.width] = {};
        std::strncpy(reference, text, sizeof reference - 1);
        const FAC_ROW rows[] = {cd::Row(cd::kTaxReference, reference), {}};
        return cd::StoreFields(fcb_, client, cd::kTaxDetailsKind, rows, true, "test", __LINE__);
    }

    // Returns "-" when the read does not succeed, which keeps a missing record apart from a record
    // whose reference is empty.
    std::string ReadReference(std::uint32_t client) {
        PERIOD_DATA p{};
        std::vector<FAC_ROW> rows = cd::TaxDetailsFields(p);
        if (cd::ReadFields(fcb_, client, cd::kTaxDetailsKind, rows.data(), "test", __LINE__) != kBsOk) return "-";
        return p.client_text_300;
    }

    std::string folder_;
    KQ_FCB* fcb_ = nullptr;
};

TEST_F(ClientDetailsTest, DatesAreMergedReplacedAndTheRecordGoesWithItsLastDate) {
    using recordstore::FieldRecord;
    struct Step {
        const char* what;
        cd::Dates store;
        bool replace;
        FieldRecord done;
        bool kept;
        cd::Dates want;
    };
    // The steps build on each other and their order matters: each one starts from the record the
    // step before left. The merge, for instance, turns {40000, 45000, 39000, 39500} into {40001,
    // 0, 39001, 0}, and the last step needs the single date 46000 to be there so that it has a
    // record to delete.
    const Step steps[] = {
        {"no dates and no record: nothing written", {}, false, FieldRecord::Unchanged, false, {}},
        {"all four", {40000, 45000, 39000, 39500}, true, FieldRecord::Stored, true, {40000, 45000, 39000, 39500}},
        // A merge names every field of the table: the zero dates are taken out, the others replaced.
        {"merged: zero dates removed", {40001, 0, 39001, 0}, false, FieldRecord::Stored, true, {40001, 0, 39001, 0}},
        {"packed anew", {0, 46000, 0, 0}, true, FieldRecord::Stored, true, {0, 46000, 0, 0}},
        {"no date left: the record goes", {}, false, FieldRecord::Deleted, false, {}},
    };
    for (const Step& s : steps) {
        auto done = FieldRecord::Unchanged;
        ASSERT_EQ(StoreDates(kClient, s.store, s.replace, &done), kBsOk) << s.what;
        EXPECT_EQ(done, s.done) << s.what;
        // Starting from ones shows that the read itself writes the zeros, both for a date missing
        // from the record and for a client with no record at all.
        cd::Dates read{1, 1, 1, 1};
        EXPECT_EQ(ReadDates(kClient, &read), s.kept) << s.what;
        EXPECT_EQ(read.trade_begun, s.want.trade_begun) << s.what;
        EXPECT_EQ(read.trade_ended, s.want.trade_ended) << s.what;
        EXPECT_EQ(read.incorporated, s.want.incorporated) << s.what;
        EXPECT_EQ(read.first_period_start, s.want.first_period_start) << s.what;
    }
}

TEST_F(ClientDetailsTest, OneFieldMergedKeepsTheOtherDatesAndTheDateServicesReadThem) {
    ASSERT_EQ(StoreDates(kClient, {0, 45000, 39000, 0}, true), kBsOk);
    std::uint32_t start = 39200;
    // The table names one field, so the merge adds 39200 and leaves 45000 and 39000 as they were.
    // Leaving a field out of the table keeps it, whereas naming it with a zero date would take it
    // out.
    const FAC_ROW rows[] = {cd::Row(cd::kFirstPeriodStart, &start), {}};
    ASSERT_EQ(cd::StoreFields(fcb_, kClient, cd::kDatesKind, rows, false, "test", __LINE__), kBsOk);
    const PMCO_INT_REF client{kClientKindCompany, kClient};
    // The services are given the client and not the handle, so they have to reach the file
    // themselves while fcb_ still has it open.
    EXPECT_EQ(CDatesDataAccess::GetDateTradeEnded(client), 45000);
    EXPECT_EQ(CDatesDataAccess::GetDateOfIncorporation(client), 39000);
    cd::Dates read;
    ASSERT_TRUE(ReadDates(kClient, &read));
    EXPECT_EQ(read.first_period_start, 39200u);
    EXPECT_EQ(read.incorporated, 39000u);
}

TEST_F(ClientDetailsTest, TheTaxDetailsAreTheirOwnKindAndTextIsCutToItsWidth) {
    ASSERT_EQ(StoreReference(kClient, "1/1234567890"), kBsOk);
    EXPECT_EQ(ReadReference(kClient), "1/1234567890");
    cd::Dates none;
    EXPECT_FALSE(ReadDates(kClient, &none)) << "the tax details are no dates record";

    // The period data's fields take the whole record: the PAYE fields sit beside the reference.
    char district[cd::kPayeDistrict.width] = "120";
    char reference[cd::kPayeReference.width] = "AB456";
    // Stored without replace, so the two PAYE fields join the reference already in the record.
    // With replace the reference checked below would be gone.
    const FAC_ROW paye[] = {cd::Row(cd::kPayeDistrict, district), cd::Row(cd::kPayeReference, reference), {}};
    ASSERT_EQ(cd::StoreFields(fcb_, kClient, cd::kTaxDetailsKind, paye, false, "test", __LINE__), kBsOk);
    PERIOD_DATA p{};
    std::vector<FAC_ROW> rows = cd::TaxDetailsFields(p);
    ASSERT_EQ(cd::ReadFields(fcb_, kClient, cd::kTaxDetailsKind, rows.data(), "test", __LINE__), kBsOk);
    EXPECT_STREQ(p.client_text_300, "1/1234567890");
    EXPECT_STREQ(p.paye_district, "120");
    EXPECT_STREQ(p.paye_reference, "AB456");

    // A reference longer than its field keeps what fits and stays zero-ended.
    const std::string longText(80, '7');
    // Eighty sevens go in and the first width - 1 come back, the last byte being kept for the
    // terminating zero.
    ASSERT_EQ(StoreReference(kClient, longText.c_str()), kBsOk);
    EXPECT_EQ(ReadReference(kClient), longText.substr(0, cd::kTaxReference.width - 1));
}

TEST_F(ClientDetailsTest, DeletingAClientRemovesItsTwoKindsAndNothingOfItsNeighbours) {
    // Clients 41 and 43 lie directly on either side of 42, where a removal that runs too far in
    // either direction would hit first. Their incorporation dates contain the client number, 39041
    // and 39043, so one neighbour's record cannot pass for the other's.
    for (const std::uint32_t client : {kClient - 1, kClient, kClient + 1}) {
        ASSERT_EQ(StoreReference(client, "REF"), kBsOk);
        ASSERT_EQ(StoreDates(client, {0, 0, 39000 + client, 0}, true), kBsOk);
    }
    // A record of another kind of the same client is not the import's to remove.
    std::uint32_t other = 7;
    const FAC_ROW otherRows[] = {{320, 4, kFacNumber, &other}, {}};
    ASSERT_EQ(cd::StoreFields(fcb_, kClient, 6, otherRows, true, "test", __LINE__), kBsOk);

    ASSERT_EQ(cd::DeleteClient(fcb_, kClient, "test", __LINE__), kBsOk);
    EXPECT_EQ(ReadReference(kClient), "-");
    cd::Dates dates;
    EXPECT_FALSE(ReadDates(kClient, &dates));
    // The row still points at this variable. Setting it to zero first means the 7 found below was
    // read from the file.
    other = 0;
    EXPECT_EQ(cd::ReadFields(fcb_, kClient, 6, otherRows, "test", __LINE__), kBsOk);
    EXPECT_EQ(other, 7u);
    for (const std::uint32_t client : {kClient - 1, kClient + 1}) {
        EXPECT_EQ(ReadReference(client), "REF") << client;
        ASSERT_TRUE(ReadDates(client, &dates)) << client;
        EXPECT_EQ(dates.incorporated, 39000 + client) << client;
    }
    // Deleting again, or a client that has nothing, is not a failure.
    EXPECT_EQ(cd::DeleteClient(fcb_, kClient, "test", __LINE__), kBsOk);
    EXPECT_EQ(cd::DeleteClient(fcb_, 999, "test", __LINE__), kBsOk);
}

TEST_F(ClientDetailsTest, WithoutAFileNothingIsReadOrWritten) {
    // The non-zero start shows that a read without a handle still clears the variables, so a
    // caller does not go on with old values. It is set to 5 again below because that read has
    // zeroed it.
    std::uint32_t value = 5;
    const FAC_ROW rows[] = {cd::Row(cd::kTradeBegun, &value), {}};
    EXPECT_EQ(cd::ReadFields(nullptr, kClient, cd::kDatesKind, rows, "test", __LINE__), kBsFileNotOpen);
    EXPECT_EQ(value, 0u) << "the variables are cleared";
    value = 5;
    // Starts as Stored so that the Unchanged checked below must have been written by the failing
    // call.
    auto done = recordstore::FieldRecord::Stored;
    EXPECT_EQ(cd::StoreFields(nullptr, kClient, cd::kDatesKind, rows, false, "test", __LINE__, &done), kBsFileNotOpen);
    EXPECT_EQ(done, recordstore::FieldRecord::Unchanged);
    EXPECT_EQ(cd::DeleteClient(nullptr, kClient, "test", __LINE__), kBsFileNotOpen);

    // The file for one use: the held handle is borrowed; without one the file is opened and closed again.
    {
        // Both objects end with this block, before the test closes fcb_ itself. The borrowed one
        // has to leave the handle open for that close.
        cd::UseFile borrowed(fcb_, kBtModeNormal, "test");
        EXPECT_EQ(borrowed.get(), fcb_);
        EXPECT_TRUE(borrowed.borrowed());
        cd::UseFile own(nullptr, kBtModeNormal, "test");
        ASSERT_NE(own.get(), nullptr);
        EXPECT_FALSE(own.borrowed());
    }
    // The held handle and the record store's open files are closed before the file is deleted, so
    // the last UseFile has to look for it on disk and finds it missing.
    _btclose(&fcb_, "test", __LINE__, 1);
    recordstore::CloseAllFiles();
    std::filesystem::remove(recordstore::RecordFilePath(GetDBPath(), cd::kFileName));
    cd::UseFile missing(nullptr, kBtModeNormal, "test");
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(missing.status(), kBsFileNotFound);
}

}  // namespace
