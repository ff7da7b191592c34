/*
 * Checks when a CT600 record calls for the detailed return, and how that decision is stored and
 * read back. A table of small changes to a fresh record is run through DetailedReturnRequired
 * twice, once for the current form and once for the 2002 form, since the two often disagree. The
 * fixture tests then hang a record on the session's client record, where DecideDetailedReturn
 * writes its answer into the record's first word and IsDetailedReturn reads it. The reporting
 * context is shared state that can overrule both the test and the stored word, so it is reset
 * after each of those tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "reporting/Reporting.h"

namespace {

using Setter = std::function<void(CT600Struct&)>;

// The indicators are raw bytes, so the value is copied in rather than written through a cast
// pointer, which could be misaligned. Nothing checks the range: offset plus the value's size must
// stay inside the data.
void SetIndicator16(CT600Struct& r, std::size_t offset, std::uint16_t value) {
    std::memcpy(r.indicators.data + offset, &value, sizeof value);
}
// Four bytes wide where the other helper writes two, so the helper has to match the width of the
// indicator at that offset.
void SetIndicator32(CT600Struct& r, std::size_t offset, std::int32_t value) {
    std::memcpy(r.indicators.data + offset, &value, sizeof value);
}

struct Case {
    const char* name;
    Setter set;
    // Handed to the test beside the record, not stored in it. Only the "creative industries" row
    // sets it, on an untouched record, so the flag alone must bring about the result.
    bool film;
    bool detailedNow;   // the current form (no 2002-form amounts)
    bool detailed2002;  // the 2002 form
};

// Several rows come in pairs either side of a limit, such as royalties of 41 and 39 or a
// ring-fence loss and profit, so changing a rule usually means looking at both. Most rows set a
// single field, which ties a failure to one condition.
const Case kCases[] = {
    {"nothing", [](CT600Struct&) {}, false, false, false},
    {"management expenses only", [](CT600Struct& r) { r.deductions_and_reliefs.ManagementExpenses = 5000; }, false,
     false, true},
    {"cross-border royalties 41", [](CT600Struct& r) { SetIndicator16(r, 12, 41); }, false, false, false},
    {"cross-border royalties 39", [](CT600Struct& r) { SetIndicator16(r, 12, 39); }, false, true, false},
    {"quarterly instalments", [](CT600Struct& r) { SetIndicator32(r, 0, 1); }, false, true, false},
    {"ring-fence loss FY1", [](CT600Struct& r) { r.tax_calculation.ring_fence_fy1.profit = -100; }, false, false,
     false},
    {"ring-fence profit FY2", [](CT600Struct& r) { r.tax_calculation.ring_fence_fy2.profit = 100; }, false, true,
     false},
    {"page A required", [](CT600Struct& r) { r.summary.supplementary_page_required[0] = 1; }, false, false, false},
    {"page E required", [](CT600Struct& r) { r.summary.supplementary_page_required[4] = 1; }, false, false, false},
    {"page J required", [](CT600Struct& r) { r.summary.supplementary_page_required[9] = 1; }, false, false, false},
    {"page B required", [](CT600Struct& r) { r.summary.supplementary_page_required[1] = 1; }, false, true, false},
    {"page A always", [](CT600Struct& r) { r.summary.supplementary_page_included[0] = 1; }, false, false, true},
    {"page A when required, required",
     [](CT600Struct& r) {
         // An included value of 3 counts only together with the required flag, as the next row
         // shows without it, whereas a value of 1 counts by itself. Either way only the 2002 form
         // is affected.
         r.summary.supplementary_page_included[0] = 3;
         r.summary.supplementary_page_required[0] = 1;
     },
     false, false, true},
    {"page A when required, not required", [](CT600Struct& r) { r.summary.supplementary_page_included[0] = 3; },
     false, false, false},
    {"advance corporation tax", [](CT600Struct& r) { r.deductions.AdvanceCorporationTax = 10; }, false, true,
     false},
    {"s419 tax", [](CT600Struct& r) { r.deductions.TaxPayableOnLoansToParticipators = 10; }, false, false, true},
    {"ACT on foreign dividends", [](CT600Struct& r) { r.deductions.LegacyDeduction = 10; }, false, false, true},
    {"trading losses maximum available", [](CT600Struct& r) { r.losses.TradingLossesCaseIMaxAvail = 10; }, false,
     true, true},
    {"Northern Ireland losses against the rest of the UK",
     [](CT600Struct& r) { r.losses.NIGroupReliefNILossesAgainstRestOfUK = 10; }, false, true, false},
    {"intangibles losses arising", [](CT600Struct& r) { r.losses.NonTradingLossesOnIntangiableFixedAssetsArising = 5; },
     false, true, false},
    {"trading losses arising only", [](CT600Struct& r) { r.losses.TradingLossesCaseIArising = 10; }, false, false,
     false},
    {"a negative maximum available", [](CT600Struct& r) { r.losses.ExcessManagementExpensesMaxAvail = -10; }, false,
     false, true},
    {"joint notice to follow",
     [](CT600Struct& r) {
         CT600RepaymentClaimFigures c;
         c.joint_notice = 2;
         SetCT600RepaymentClaims(r, c);
     },
     false, true, false},
    {"repayment stopped",
     [](CT600Struct& r) {
         CT600RepaymentClaimFigures c;
         c.stopped = 75;
         SetCT600RepaymentClaims(r, c);
     },
     false, true, false},
    {"group relief", [](CT600Struct& r) { r.deductions_and_reliefs.GroupRelief = 1; }, false, true, true},
    {"non-trade deficits overridden",
     [](CT600Struct& r) { r.deductions_and_reliefs.NonTradeDeficits.SetOverride(250); }, false, true, true},
    {"losses set against investment income", [](CT600Struct& r) { r.income.b.LossesAgainstInvestmentIncome = 1; },
     false, true, true},
    {"banks tick", [](CT600Struct& r) { r.turnover.data[20] = 1; }, false, true, true},
    {"company code 19", [](CT600Struct& r) { r.company_information.company_kind = 19; }, false, true, false},
    {"creative industries", [](CT600Struct&) {}, true, true, false},
    {"credits left payable",
     [](CT600Struct& r) {
         // A credit of 1000 against tax of 400 leaves 600 to be paid out, which calls for the
         // detailed return on the current form.
         r.reconciliation.RAndDAndVaccTaxCredit = 1000;
         r.reconciliation.TaxPayable = 400;
     },
     false, true, false},
    {"credits met by the tax",
     [](CT600Struct& r) {
         // The boundary: 1000 less 1000 leaves nothing payable, so equal amounts must not count.
         r.reconciliation.RAndDAndVaccTaxCredit = 1000;
         r.reconciliation.TaxPayable = 1000;
     },
     false, false, false},
    {"business premises renovation",
     [](CT600Struct& r) { r.charges_and_allowances.BusinessPremisesRenovationCapitalAllowances = 1; }, false, true,
     false},
    {"overseas income", [](CT600Struct& r) { r.schedule_d_case_5.total = 20; }, false, true, true},
    {"a penny of rounding noise", [](CT600Struct& r) { r.deductions.AdvanceCorporationTax = 1e-12; }, false, false,
     false},
};

TEST(DetailedReturn, CurrentAndOlderFormTests) {
    for (const Case& c : kCases) {
        // A new record for each row, so that no setter's change carries over into the next one.
        // The row's name in the messages tells which case failed, as the loop runs on after a
        // failure.
        auto record = std::make_unique<CT600Struct>();
        c.set(*record);
        EXPECT_EQ(DetailedReturnRequired(*record, true, c.film), c.detailedNow) << c.name << " (current form)";
        EXPECT_EQ(DetailedReturnRequired(*record, false, c.film), c.detailed2002) << c.name << " (2002 form)";
    }
}

// A return record hung on the session's client record for the decision and the reading of it.
class DecisionWord : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_CTaxCurrency.ct600;
        savedCode_ = g_ComputeCTAPCode;
        // The global gets a plain pointer while the fixture keeps ownership. TearDown must put the
        // old pointer back before the record is destroyed, or the global would be left dangling.
        g_CTaxCurrency.ct600 = record_.get();
        g_ComputeCTAPCode = 6;
    }
    void TearDown() override {
        g_CTaxCurrency.ct600 = saved_;
        g_ComputeCTAPCode = savedCode_;
        // Set to 0 outright, not to an earlier value, so a context chosen in one test does not
        // decide the next.
        GetConfigInfo()->SetReportingContext(0);
    }
    // Copies the decision out of the first four bytes of the record's lead, where 1 means
    // detailed.
    std::uint32_t Word() const {
        std::uint32_t word = 0;
        std::memcpy(&word, record_->lead, sizeof word);
        return word;
    }
    std::unique_ptr<CT600Struct> record_ = std::make_unique<CT600Struct>();
    CT600Struct* saved_ = nullptr;
    std::int32_t savedCode_ = 0;
};

TEST_F(DecisionWord, FullReturnContextStoresDetailedWithoutTesting) {
    // The record is empty, which the table's "nothing" row shows needs no detailed return, so the
    // true result can come only from the context.
    GetConfigInfo()->SetReportingContext(2);
    EXPECT_TRUE(DecideDetailedReturn(1));
    EXPECT_EQ(Word(), 1u);
    // The test would have loaded the deductions; nothing was read.
    EXPECT_EQ(record_->deductions.loaded, 0);
}

TEST_F(DecisionWord, ReadingFollowsTheStoredWordOutsideFullContexts) {
    EXPECT_TRUE(IsDetailedReturn(2));  // the electronic return is always detailed
    // The stored word is still 0 and no full context has been set, so the answer is no.
    EXPECT_FALSE(IsDetailedReturn(1));
    GetConfigInfo()->SetReportingContext(3);
    EXPECT_TRUE(IsDetailedReturn(1));
    // Leaves the full context before the word is stored. With context 3 still set, the last check
    // would pass whatever the word held.
    GetConfigInfo()->SetReportingContext(1);
    const std::uint32_t one = 1;
    std::memcpy(record_->lead, &one, sizeof one);
    EXPECT_TRUE(IsDetailedReturn(1));
}

}  // namespace
