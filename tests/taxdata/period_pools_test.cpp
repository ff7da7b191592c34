// The period-pools file's owner: the period record's fields an import gives merge into what the module stores, and a
// record left with no field goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "taxdata/PeriodPools.h"

namespace fs = std::filesystem;
namespace pp = taxdata::periodpools;

namespace {

class PeriodPoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("period_pools_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), pp::kFileName, owner, false), kBsOk);
    }
    void TearDown() override {
        kq::ClearErrors();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    // The period record of `periodId` read through the full field table; false when there is none.
    static bool Read(std::uint32_t periodId, std::uint32_t trade, PERIOD_DATA* out) {
        KQ_FCB* fcb = nullptr;
        EXPECT_EQ(pp::Open(&fcb, kBtModeReadOnly, "test", __LINE__), kBsOk);
        if (fcb == nullptr) return false;
        pp::SetKey(fcb, periodId, pp::kPeriodRecordCode, trade);
        *out = PERIOD_DATA{};
        const bool found = _bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk;
        if (found) {
            std::vector<FAC_ROW> rows = pp::PeriodRecordFields(*out);
            EXPECT_EQ(get_fac(rows.data(), fcb, pp::KeyLength()), 0);
        }
        _btclose(&fcb, "test", __LINE__, 0);
        return found;
    }
    // Stores the whole period record as the module does (packed anew).
    static void StoreWhole(std::uint32_t periodId, PERIOD_DATA p) {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(pp::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        std::vector<FAC_ROW> rows = pp::PeriodRecordFields(p);
        EXPECT_EQ(pp::StoreFields(fcb, periodId, pp::kPeriodRecordCode, 0, rows.data(), true, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }
    fs::path folder_;
};

TEST_F(PeriodPoolsTest, LengthsComeFromTheKnownFileTable) {
    EXPECT_EQ(pp::RecordLength(), 1010);
    EXPECT_EQ(pp::KeyLength(), 10);
}

TEST_F(PeriodPoolsTest, ImportedFieldsMergeIntoThePeriodRecordAndLeaveTheModulesFields) {
    PERIOD_DATA module{};
    module.field_30 = 1234.0;  // a figure the module keeps
    module.field_50 = 99.0;    // one the import gives again
    module.last_yr = 'Y';
    StoreWhole(4201, module);

    struct Case {
        const char* what;
        pp::ImportedPeriodFields in;
        bool found;
        const char* office;
        double bf, pre, post, act, actBf, kept30;
    };
    const Case cases[] = {
        {"all given", {"123", 15000.0, 4000.0, 250.0, 75.0, -1}, true, "123", 15000.0, 4000.0, 11000.0, 250.0, 75.0, 1234.0},
        {"losses only before 2017", {"", 500.0, 500.0, 0.0, 0.0, -1}, true, "", 500.0, 500.0, 0.0, 0.0, 0.0, 1234.0},
        {"nothing given: the module's own figures stay", {"", 0, 0, 0, 0, -1}, true, "", 0, 0, 0, 0, 0, 1234.0},
        {"an office prefix longer than its field is cut", {"ABCDEF", 0, 0, 0, 0, -1}, true, "ABC", 0, 0, 0, 0, 0, 1234.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pp::WriteImportedFields(4201, c.in), kBsOk) << c.what;
        PERIOD_DATA got{};
        ASSERT_EQ(Read(4201, 0, &got), c.found) << c.what;
        EXPECT_STREQ(got.field_10, c.office) << c.what;
        EXPECT_EQ(got.field_50, c.bf) << c.what;
        EXPECT_EQ(got.field_261, c.pre) << c.what;
        EXPECT_EQ(got.field_262, c.post) << c.what;
        EXPECT_EQ(got.field_70, c.act) << c.what;
        EXPECT_EQ(got.field_72, c.actBf) << c.what;
        EXPECT_EQ(got.field_30, c.kept30) << c.what;
        EXPECT_EQ(got.last_yr, 'Y') << c.what;
    }
}

TEST_F(PeriodPoolsTest, ImportedAssociatedCompaniesFillBothYearsAndAreLeftAloneWhenNotGiven) {
    PERIOD_DATA got{};
    ASSERT_EQ(pp::WriteImportedFields(4301, {"", 0, 0, 0, 0, 1}), kBsOk);
    ASSERT_TRUE(Read(4301, 0, &got));
    EXPECT_EQ(got.field_13, 1);
    EXPECT_EQ(got.field_14, 1);
    ASSERT_EQ(pp::WriteImportedFields(4301, {"", 200.0, 0, 0, 0, -1}), kBsOk);
    ASSERT_TRUE(Read(4301, 0, &got));
    EXPECT_EQ(got.field_13, 1);
    EXPECT_EQ(got.field_50, 200.0);
    // None: given as 0, which the record then holds.
    ASSERT_EQ(pp::WriteImportedFields(4301, {"", 200.0, 0, 0, 0, 0}), kBsOk);
    ASSERT_TRUE(Read(4301, 0, &got));
    EXPECT_EQ(got.field_13, 0);
    EXPECT_EQ(got.field_14, 0);
}

TEST_F(PeriodPoolsTest, AnImportedPeriodRecordWithNothingInItIsNotKept) {
    PERIOD_DATA got{};
    ASSERT_EQ(pp::WriteImportedFields(77, {"", 0, 0, 0, 0, -1}), kBsOk);
    EXPECT_FALSE(Read(77, 0, &got));  // nothing to store: no empty record written
    ASSERT_EQ(pp::WriteImportedFields(77, {"", 100.0, 0, 0, 0, -1}), kBsOk);
    ASSERT_TRUE(Read(77, 0, &got));
    EXPECT_EQ(got.field_50, 100.0);
    EXPECT_EQ(got.field_262, 100.0);
    ASSERT_EQ(pp::WriteImportedFields(77, {"", 0, 0, 0, 0, -1}), kBsOk);
    EXPECT_FALSE(Read(77, 0, &got));  // its last field cleared: the record goes
    // Another trade's record and another period's are apart.
    ASSERT_EQ(pp::WriteImportedFields(78, {"9", 0, 0, 0, 0, -1}), kBsOk);
    EXPECT_FALSE(Read(78, 1, &got));
    EXPECT_FALSE(Read(77, 0, &got));
    ASSERT_TRUE(Read(78, 0, &got));
    EXPECT_STREQ(got.field_10, "9");
}

// The record as stored, byte for byte (up to what the last get filled).
std::string Raw(std::uint32_t periodId) {
    KQ_FCB* fcb = nullptr;
    EXPECT_EQ(pp::Open(&fcb, kBtModeReadOnly, "test", __LINE__), kBsOk);
    if (fcb == nullptr) return "";
    pp::SetKey(fcb, periodId, pp::kPeriodRecordCode, 0);
    std::string bytes;
    if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk) bytes.assign(fcb->rec, fcb->data_length);
    _btclose(&fcb, "test", __LINE__, 0);
    return bytes;
}

TEST_F(PeriodPoolsTest, TheGroupCompaniesFieldsLeaveARecordOfAssociatedCompaniesAsItWas) {
    // A period record of one count (fields 13 and 14), as stored before the 51% group companies were kept apart.
    PERIOD_DATA before{};
    before.field_13 = 2;
    before.field_14 = 3;
    before.field_50 = 500.0;
    {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(pp::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        std::vector<FAC_ROW> rows;
        for (const FAC_ROW& row : pp::PeriodRecordFields(before))
            if (row.field_id != 17 && row.field_id != 18) rows.push_back(row);
        EXPECT_EQ(pp::StoreFields(fcb, 4300, pp::kPeriodRecordCode, 0, rows.data(), true, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }
    const std::string stored = Raw(4300);
    PERIOD_DATA got{};
    ASSERT_TRUE(Read(4300, 0, &got));
    EXPECT_EQ(got.field_13, 2);
    EXPECT_EQ(got.field_14, 3);
    EXPECT_EQ(got.field_17, 0);
    EXPECT_EQ(got.field_18, 0) << "not kept apart: the one count stands for both";
    // Stored back whole with the full table, the record keeps its bytes.
    StoreWhole(4300, got);
    EXPECT_EQ(Raw(4300), stored);

    // Kept apart: both counts come back, the associated companies' unchanged.
    got.field_17 = 0;
    got.field_18 = 1;
    StoreWhole(4300, got);
    PERIOD_DATA apart{};
    ASSERT_TRUE(Read(4300, 0, &apart));
    EXPECT_EQ(apart.field_13, 2);
    EXPECT_EQ(apart.field_14, 3);
    EXPECT_EQ(apart.field_17, 0);
    EXPECT_EQ(apart.field_18, 1);
    EXPECT_DOUBLE_EQ(apart.field_50, 500.0);
    got.field_17 = 4;
    StoreWhole(4300, got);
    ASSERT_TRUE(Read(4300, 0, &apart));
    EXPECT_EQ(apart.field_17, 4);
}

// The chargeable gains recorded as totals ("Record totals only", field 45): a record stored without the field reads
// as not recorded and keeps its bytes when stored back whole; the marker comes back as kept, with no gains figure.
TEST_F(PeriodPoolsTest, TheGainsTotalsMarkerLeavesARecordWithoutItAsItWas) {
    PERIOD_DATA before{};
    before.field_40 = 1200.0;
    before.field_41 = 300.0;
    {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(pp::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        std::vector<FAC_ROW> rows;
        for (const FAC_ROW& row : pp::PeriodRecordFields(before))
            if (row.field_id != 45) rows.push_back(row);
        EXPECT_EQ(pp::StoreFields(fcb, 4400, pp::kPeriodRecordCode, 0, rows.data(), true, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }
    const std::string stored = Raw(4400);
    PERIOD_DATA got{};
    got.field_45 = 7;  // cleared by the read
    ASSERT_TRUE(Read(4400, 0, &got));
    EXPECT_EQ(got.field_45, 0);
    EXPECT_DOUBLE_EQ(got.field_40, 1200.0);
    StoreWhole(4400, got);
    EXPECT_EQ(Raw(4400), stored);

    PERIOD_DATA ticked{};
    ticked.field_45 = 1;
    StoreWhole(4401, ticked);
    PERIOD_DATA back{};
    ASSERT_TRUE(Read(4401, 0, &back)) << "a record holding only the marker is kept";
    EXPECT_EQ(back.field_45, 1);
    EXPECT_DOUBLE_EQ(back.field_40, 0.0);
}

// The gains of a CTAP across 1 April 2020 accruing before that date (fields 46 and 47): a record stored without them
// (every record before them) reads as nothing stated and keeps its bytes when stored back whole; the import's write
// merges them into the record, its other fields kept; nil stated is kept as stated.
TEST_F(PeriodPoolsTest, TheGainsBeforeFirstAprilTwentyTwentyLeaveARecordWithoutThemAsItWas) {
    PERIOD_DATA before{};
    before.field_40 = 12000000.0;
    before.field_42 = 9000000.0;
    before.field_45 = 1;
    {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(pp::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        std::vector<FAC_ROW> rows;
        for (const FAC_ROW& row : pp::PeriodRecordFields(before))
            if (row.field_id != 46 && row.field_id != 47) rows.push_back(row);
        EXPECT_EQ(pp::StoreFields(fcb, 4500, pp::kPeriodRecordCode, 0, rows.data(), true, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }
    const std::string stored = Raw(4500);
    PERIOD_DATA got{};
    got.field_46 = 5.0;  // cleared by the read
    got.field_47 = 1;
    ASSERT_TRUE(Read(4500, 0, &got));
    EXPECT_DOUBLE_EQ(got.field_46, 0.0);
    EXPECT_EQ(got.field_47, 0);
    StoreWhole(4500, got);
    EXPECT_EQ(Raw(4500), stored);

    ASSERT_EQ(pp::WriteGainsBeforeFirstApril2020(4500, 2000000.0), kBsOk);
    ASSERT_TRUE(Read(4500, 0, &got));
    EXPECT_DOUBLE_EQ(got.field_46, 2000000.0);
    EXPECT_EQ(got.field_47, 1);
    EXPECT_DOUBLE_EQ(got.field_40, 12000000.0);
    EXPECT_DOUBLE_EQ(got.field_42, 9000000.0);
    EXPECT_EQ(got.field_45, 1);

    ASSERT_EQ(pp::WriteGainsBeforeFirstApril2020(4501, 0.0), kBsOk);
    PERIOD_DATA nil{};
    ASSERT_TRUE(Read(4501, 0, &nil)) << "nil stated is kept";
    EXPECT_DOUBLE_EQ(nil.field_46, 0.0);
    EXPECT_EQ(nil.field_47, 1);
}

TEST_F(PeriodPoolsTest, AMissingFileIsAFailure) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    EXPECT_NE(pp::WriteImportedFields(1, {"1", 1, 0, 0, 0, -1}), kBsOk);
    EXPECT_EQ(pp::StoreFields(nullptr, 1, 1, 0, nullptr, false, "test", __LINE__), kBsFileNotOpen);
}

}  // namespace
