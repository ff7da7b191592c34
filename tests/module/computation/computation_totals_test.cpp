/*
 * Checks two kinds of total: directors' remuneration gathered from stored postings, and the
 * credits and deductions read from the return's reconciliation. The first needs postings written
 * and then the posting master built before it finds anything. The second works on the return
 * picked by g_ComputeCTAPCode, and the start date held in that return decides which credits count.
 */
#include <gtest/gtest.h>

#include "computation/CorporationTaxComputation.h"
#include "steps_fixture.h"

namespace {

class ComputationTotalsTest : public StepsFixture {
protected:
    // Element 4 feeds the first total and element 1 the second; the rising number keeps the
    // directors' postings apart.
    void AddDirector(double nowPaid, double notPaid) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 11;
        p.number = ++directors_;
        p.date = static_cast<std::uint32_t>(Day(2023, 6, 1));
        p.directors[4] = nowPaid;
        p.directors[1] = notPaid;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }
    std::uint32_t directors_ = 0;
};

TEST_F(ComputationTotalsTest, DirectorsRemunerationIsRoundedPerDirector) {
    LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    EXPECT_DOUBLE_EQ(GetPostingType11FirstTotal(&g_CTaxCurrency, 1.0), 0);  // no posting master yet
    AddDirector(1000.4, 250.5);
    AddDirector(2000.4, 0);
    BuildPostingMaster();
    // Rounding comes before adding: 1000.4 and 2000.4 give 3000, while their sum of 3000.8 would
    // round to 3001.
    EXPECT_DOUBLE_EQ(GetPostingType11FirstTotal(&g_CTaxCurrency, 1.0), 1000 + 2000);
    EXPECT_DOUBLE_EQ(GetPostingType11SecondTotal(&g_CTaxCurrency, 1.0), 251);
    // Half the period: each director's share is rounded on its own.
    EXPECT_DOUBLE_EQ(GetPostingType11FirstTotal(&g_CTaxCurrency, 0.5), 500 + 1000);
    EXPECT_DOUBLE_EQ(GetPostingType11FirstTotal(nullptr, 1.0), 0);
}

TEST_F(ComputationTotalsTest, CreditsAndDeductionsOfTheReconciliation) {
    LoadOneCTAP(Day(2014, 4, 1), Day(2015, 3, 31));
    g_ComputeCTAPCode = 6;
    CT600Reconciliation& c = Return()->reconciliation;
    c.CISDeductions = 100;
    c.ResearchDevTaxCredit = 200;
    c.TotalSchedules = 300;
    c.LifeAssuranceCompanyTaxCredit = 400;
    c.CapitalAllowancesTaxCredit = 500;
    Return()->company_information.ctap_start.SetDay(std::int32_t(Day(2014, 4, 1)));
    // The 400 is left out for this start date: 100 + 200 + 300 + 500 = 1100.
    EXPECT_DOUBLE_EQ(GetTaxCreditsAndDeductionsTotal(), 1100);
    // The later return counts the life-assurance company's credit.
    Return()->company_information.ctap_start.SetDay(std::int32_t(Day(2015, 4, 1)));
    EXPECT_DOUBLE_EQ(GetTaxCreditsAndDeductionsTotal(), 1500);
    // No return belongs to code 13 here, so the total is 0.
    g_ComputeCTAPCode = 13;
    EXPECT_DOUBLE_EQ(GetTaxCreditsAndDeductionsTotal(), 0);
    g_ComputeCTAPCode = 6;
}

}  // namespace
