// Schedule C1 claims to group relief and the controlled foreign companies section: what the readers build from the
// records and the wrapper, the legacy bank levy's one-time move, and the reads that start afresh.
#include "issue_pages_fixture.h"

#include <cstring>

#include "busobjects/ControlledForeignCompanies.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/ControlledForeignCompaniesDataAccess.h"
#include "records/pages/schedules/ScheduleC1DataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"

namespace {

using Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper;
using Orba::Tax::Wrappers::ControlledForeignCompanyWrapper;

// Stores claim rows, header texts and foreign companies, runs the readers, and compares the CTAP's
// return block with what was stored. A test calls Load first, because the helpers work on the
// current client and period in g_CTaxCurrency. Claims go in as page records 99 and 100, companies
// through the wrapper; results come back in the block of Return(code) and, for companies, in the
// list at g_ControlledForeignCompanies. The loaded flags decide whether a reader goes back to the
// records, so the tests force the read or clear the flag for fresh figures.
class ScheduleC1AndCFC : public ReliefPagesFixture {
protected:
    // The CTAPs with their start dates in the company information, which tell the edition of the return.
    void Load(long start, long end, std::initializer_list<double> shares) {
        LoadCTAPs(start, end, shares);
        for (std::int32_t code : {6, 7})
            if (CT600Struct* r = GetCT600StructForCTAP(code))
                r->company_information.ctap_start = fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(GetCTAPStartDate(code)));
    }
    // The company list hangs on a global pointer, so it is freed here or the next test would start
    // with this one's companies.
    void TearDown() override {
        FreeControlledForeignCompaniesList();
        ReliefPagesFixture::TearDown();
    }

    // A row of Schedule C1 as the group and consortium screen stores it.
    static void PutRow(std::int32_t code, std::uint32_t sequence, const char* name, double claimed, double bf) {
        // The zeroed buffer and a copy of at most 255 characters keep the name terminated; a
        // longer one is cut.
        char company[256] = {};
        std::strncpy(company, name, sizeof company - 1);
        double a = claimed, b = bf;
        const FAC_ROW fields[] = {{4700, 256, kFacText, company}, {4705, 8, kFacNumber, &a}, {4711, 8, kFacNumber, &b}, {}};
        ASSERT_TRUE(IsStored(WritePageRecord(100, code, sequence, fields, "test")));
    }
    // storedTotal goes into field 4800, which lets a test show that the reader does not take its
    // total from the header.
    static void PutHeader(std::int32_t code, double storedTotal, const char* text1, const char* text2) {
        char t1[256] = {}, t2[256] = {};
        std::strncpy(t1, text1, sizeof t1 - 1);
        std::strncpy(t2, text2, sizeof t2 - 1);
        double total = storedTotal;
        const FAC_ROW fields[] = {{4800, 8, kFacNumber, &total}, {4802, 256, kFacText, t1}, {4803, 256, kFacText, t2}, {}};
        Put(99, code, fields);
    }
    static int RowCount(const CT600ScheduleC1& c) {
        int n = 0;
        for (const CT600ScheduleC1Row* row = c.rows; row != nullptr; row = row->next) ++n;
        return n;
    }

    static ControlledForeignCompaniesWrapper Wrapper(std::int32_t code) {
        return ControlledForeignCompaniesWrapper(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id,
                                                 CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    }
    // The fixed amounts can be recognised in the block: 75.9 is the percentage, 40 the tax on
    // chargeable profits. own is the description that may replace the exemption's name.
    static ControlledForeignCompanyWrapper Company(std::uint32_t number, double charge, const char* exemption = "",
                                                   const char* own = "") {
        ControlledForeignCompanyWrapper c;
        c.number = number;
        c.texts[0] = "Overseas Co " + std::to_string(number);
        c.texts[1] = "Ruritania";
        c.texts[3] = exemption;
        c.exemption_description = own;
        c.amounts[0] = 75.9;
        c.amounts[2] = 40;
        c.amounts[6] = charge;
        return c;
    }
};

// Claimed: 100 + 250 = 350, with -50 left out. Brought forward: 0 + 30 = 30, with -5 left out. The
// 9999 stored in the header must not show in either.
TEST_F(ScheduleC1AndCFC, ScheduleC1TotalsAreTheRowsAmountsAboveZero) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    PutHeader(6, 9999, "Claimant's statement", "");
    PutRow(6, 1, "Sister Ltd", 100, 0);
    PutRow(6, 2, "Brother Ltd", 250, 30);
    PutRow(6, 3, "Cousin Ltd", -50, -5);
    ASSERT_EQ(ReadScheduleC1(6, true), 1);
    const CT600ScheduleC1& c = Return(6).schedule_c_part_1;
    EXPECT_DOUBLE_EQ(c.total_claimed, 350);
    EXPECT_DOUBLE_EQ(c.total_bf_claimed, 30);
    ASSERT_EQ(RowCount(c), 3);
    const CT600ScheduleC1Row* third = c.rows->next->next;
    // The negative row stays in the list with its name and sequence, but its amount reads as zero
    // and its flag is off.
    EXPECT_STREQ(third->surrendering_company, "Cousin Ltd");
    EXPECT_EQ(third->sequence, 3u);
    EXPECT_DOUBLE_EQ(third->amount_claimed, 0);
    EXPECT_EQ(third->has_amount_claimed, 0);
    EXPECT_EQ(c.rows->has_amount_claimed, 1);
    EXPECT_EQ(c.has_amount_claimed, 1);
    EXPECT_EQ(c.has_bf_amount_claimed, 1);
    EXPECT_EQ(c.has_data, 1);
    EXPECT_STREQ(c.text_1, "Claimant's statement");
    EXPECT_EQ(c.loaded, 1);
    // The other CTAP of the client has nothing.
    ASSERT_EQ(ReadScheduleC1(7, true), 1);
}

TEST_F(ScheduleC1AndCFC, ScheduleC1PageDataAndRereadsWithoutStaleRows) {
    Load(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    // A header with its second text and no rows still has data; an empty CTAP has none.
    PutHeader(7, 0, "", "Notice of consent follows");
    ASSERT_EQ(ReadScheduleC1(7, false), 1);
    EXPECT_EQ(Return(7).schedule_c_part_1.has_data, 1);
    EXPECT_EQ(Return(7).schedule_c_part_1.rows, nullptr);
    ASSERT_EQ(ReadScheduleC1(6, false), 1);
    EXPECT_EQ(Return(6).schedule_c_part_1.has_data, 0);

    // Unforced, a loaded block is kept; forced, the rows are rebuilt, not appended to the old ones.
    PutRow(6, 1, "Sister Ltd", 100, 0);
    ASSERT_EQ(ReadScheduleC1(6, false), 1);
    EXPECT_EQ(RowCount(Return(6).schedule_c_part_1), 0);
    ASSERT_EQ(ReadScheduleC1(6, true), 1);
    // The second forced read is the one that matters: appending would give two rows and a total of
    // 200.
    ASSERT_EQ(ReadScheduleC1(6, true), 1);
    EXPECT_EQ(RowCount(Return(6).schedule_c_part_1), 1);
    EXPECT_DOUBLE_EQ(Return(6).schedule_c_part_1.total_claimed, 100);
}

TEST_F(ScheduleC1AndCFC, ScheduleC1WriteStoresHeaderAndRows) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // Sequence 4, with no rows 1 to 3, shows that the write keeps a row's own number and does not
    // count afresh from 1.
    PutRow(6, 4, "Sister Ltd", 100, 0);
    ASSERT_EQ(ReadScheduleC1(6, true), 1);
    CT600ScheduleC1& c = Return(6).schedule_c_part_1;
    c.rows->amount_claimed = 175.5;
    std::strcpy(c.text_3, "Consent attached");
    c.notice_of_consent = 1;
    ASSERT_EQ(WriteScheduleC1(6), 1);
    // The write marks the block as not loaded, which is why the unforced read below goes to the
    // records. It rebuilds the rows, so no old row pointer may be kept across it.
    EXPECT_EQ(c.loaded, 0);
    ASSERT_EQ(ReadScheduleC1(6, false), 1);
    // The test changes the row and leaves the total of 100 untouched, so 175.5 has to come from
    // the row.
    EXPECT_DOUBLE_EQ(c.total_claimed, 175.5);
    EXPECT_STREQ(c.text_3, "Consent attached");
    EXPECT_EQ(c.notice_of_consent, 1u);
    ASSERT_NE(c.rows, nullptr);
    EXPECT_EQ(c.rows->sequence, 4u);
}

TEST_F(ScheduleC1AndCFC, CFCChargeBeforeTheVersion3ReturnIsNetOfTheBankLevy) {
    Load(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    ASSERT_TRUE(CTAPStartsBeforeLegislationDate(6));
    auto w = Wrapper(6);
    ASSERT_TRUE(w.StoreCompany(Company(1, 500, "Other exemption", "Treaty exemption")));
    ASSERT_TRUE(w.StoreCTAPFigures(800, false));
    ASSERT_EQ(ReadControlledForeignCompanies(6, true), 1);
    const CT600ControlledForeignCompanies& cfc = Return(6).controlled_foreign_companies;
    // The charge of 500 less the levy of 800 would be -300; the total stops at zero. The section
    // still counts as having data.
    EXPECT_DOUBLE_EQ(cfc.charge_total, 0);
    EXPECT_DOUBLE_EQ(cfc.bank_levy, 800);
    EXPECT_DOUBLE_EQ(cfc.tax_on_chargeable_profits_total, 40);
    EXPECT_EQ(cfc.data_present, 1);
    ASSERT_NE(g_ControlledForeignCompanies, nullptr);
    // Before the version-3 return the exemption name is kept, own description or not.
    EXPECT_STREQ(g_ControlledForeignCompanies->exemption, "Other exemption");
    // 75.9 is cut to a whole number, not rounded to 76.
    EXPECT_EQ(g_ControlledForeignCompanies->percentage, 75);
}

TEST_F(ScheduleC1AndCFC, CFCListFromTheWrapperAndAForcedReadAfterRemovalClearsTheCharge) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    auto w = Wrapper(6);
    // Capitals here and mixed case in the next company: the name is matched without regard to
    // case, and an own description replaces it if there is one.
    ASSERT_TRUE(w.StoreCompany(Company(1, 300, "OTHER EXEMPTION", "Treaty exemption")));
    ASSERT_TRUE(w.StoreCompany(Company(2, 200, "Other exemption", "")));
    ASSERT_EQ(ReadControlledForeignCompanies(6, true), 1);
    CT600ControlledForeignCompanies& cfc = Return(6).controlled_foreign_companies;
    EXPECT_DOUBLE_EQ(cfc.charge_total, 500);
    ASSERT_EQ(CountControlledForeignCompanies(), 2);
    EXPECT_STREQ(g_ControlledForeignCompanies->exemption, "Treaty exemption");
    EXPECT_STREQ(g_ControlledForeignCompanies->next->exemption, "Other exemption");

    // The tax payable takes the charge.
    Return(6).deductions.loaded = 0;
    // The flag cleared above makes this read fetch the charge; a loaded block would keep its old
    // figure.
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.CFCTaxPayable, 500);

    ASSERT_TRUE(w.RemoveCompany(1));
    ASSERT_TRUE(w.RemoveCompany(2));
    ASSERT_EQ(ReadControlledForeignCompanies(6, true), 1);
    // With no company left to add up, the read itself has to reset the 500 left in the block by
    // the earlier one.
    EXPECT_DOUBLE_EQ(cfc.charge_total, 0);
    EXPECT_EQ(cfc.data_present, 0);
    EXPECT_EQ(g_ControlledForeignCompanies, nullptr);
    Return(6).deductions.loaded = 0;
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.CFCTaxPayable, 0);
}

TEST_F(ScheduleC1AndCFC, CFCListIsRebuiltAfterItWasFreed) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_TRUE(Wrapper(6).StoreCompany(Company(1, 10)));
    // The count takes no CTAP, so the global names the one whose list it builds; nothing has read
    // the companies before it.
    g_ComputeCTAPCode = 6;
    ASSERT_EQ(CountControlledForeignCompanies(), 1);
    FreeControlledForeignCompaniesList();  // as page B does after printing
    EXPECT_EQ(CountControlledForeignCompanies(), 1);
}

TEST_F(ScheduleC1AndCFC, LegacyBankLevyMovesOnceAndNeverOverwrites) {
    Load(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    double legacy[6] = {0, 0, 0, 0, 0, 1200};
    const FAC_ROW old[] = {{3005, 8, kFacNumber, &legacy[5]}, {}};
    double levy = 300;
    const FAC_ROW target[] = {{4111, 8, kFacNumber, &levy}, {}};
    // CTAP 6: a stored 300 stays; CTAP 7: no tax payable record, the amount moves.
    Put(84, 6, old);
    Put(55, 6, target);
    Put(84, 7, old);
    ASSERT_EQ(ReadControlledForeignCompanies(6, true), 1);
    ASSERT_EQ(ReadControlledForeignCompanies(7, true), 1);

    for (std::int32_t code : {6, 7}) {
        // The -1 makes sure that a zero was really read and not left over. A missing record passes
        // too, as it leaves no amount to move a second time.
        legacy[5] = -1;
        const bool found = Get(84, code, old);
        EXPECT_TRUE(!found || legacy[5] == 0) << code;
    }
    levy = 0;
    ASSERT_TRUE(Get(55, 6, target));
    EXPECT_DOUBLE_EQ(levy, 300);
    ASSERT_TRUE(Get(55, 7, target));
    EXPECT_DOUBLE_EQ(levy, 1200);
    // The move changes the stored tax payable record, so a block still marked as loaded would go
    // on without the 1200.
    EXPECT_EQ(Return(7).deductions.loaded, 0);
}

}  // namespace
