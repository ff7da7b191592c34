#include <gtest/gtest.h>

#include <memory>

#include "computation/UpdateCT600Values.h"
#include "taxdata/daynumber.h"

namespace {

struct Records {
    std::unique_ptr<CT600Struct> ret = std::make_unique<CT600Struct>();
    ctap_datastruct result{};
    Records() {
        *ret = CT600Struct{};
        ret->company_information.ctap_start.SetDay(taxdata::DayNumber(2023, 4, 1));
    }
    CT600Reconciliation& C() { return ret->reconciliation; }
    void Update(double surrendered = 0) { UpdateCT600Values().UpdateReconciliation(ret.get(), &result, surrendered); }
};

TEST(UpdateReconciliation, AnRAndDCreditAboveTheTaxIsPaidOutAndOverpays) {
    Records r;
    r.C().TaxPayable = 10000;
    r.C().ResearchDevTaxCredit = 12000;
    r.C().TaxOutstanding = 555;  // left from before
    r.Update(300);
    EXPECT_DOUBLE_EQ(r.C().ResearchDevCreditPayable, 2000);
    EXPECT_DOUBLE_EQ(r.C().TaxOutstanding, 0);
    EXPECT_DOUBLE_EQ(r.C().TaxOverpaid, 2000);
    EXPECT_DOUBLE_EQ(r.C().SurrenderedTaxLoss, 300);
    EXPECT_DOUBLE_EQ(r.C().IncomeTaxRepayable, 0);
    EXPECT_DOUBLE_EQ(r.C().LandRemediationPayable, 0);
}

TEST(UpdateReconciliation, TaxAlreadyPaidAndDeductionsLeaveTheTaxOutstanding) {
    Records r;
    r.C().TaxPayable = 10000;
    r.C().CISDeductions = 1500;
    r.result.reconciliation_figure = 4000;
    r.C().SchATaxCredit = 8;
    r.C().SchDITaxCredit = 8;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().TaxAlreadyPaid, 4000);
    EXPECT_DOUBLE_EQ(r.C().TaxOutstanding, 4500);
    EXPECT_DOUBLE_EQ(r.C().TaxOverpaid, 0);
    EXPECT_DOUBLE_EQ(r.C().GrossedUpScheduleCredits, 100);
    EXPECT_DOUBLE_EQ(r.C().ResearchDevCreditPayable, 0);
    // Deductions above the tax are repaid, but never more than were deducted.
    r.C().TaxPayable = 500;
    r.C().ResearchDevTaxCredit = 300;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().IncomeTaxRepayable, 1300);
    r.C().TaxPayable = 0;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().IncomeTaxRepayable, 1500);
}

TEST(UpdateReconciliation, LifeAssuranceCreditCountsOnlyOnTheLaterReturn) {
    Records r;
    r.C().TaxPayable = 1000;
    r.C().LifeAssuranceCompanyTaxCredit = 400;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().TaxOutstanding, 600);
    r.ret->company_information.ctap_start.SetDay(taxdata::DayNumber(2014, 4, 1));
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().TaxOutstanding, 1000);
}

TEST(UpdateReconciliation, CreditsPayableSplitBetweenRAndDAndCreativeReliefs) {
    Records r;
    r.C().TaxPayable = 1000;
    r.C().ResearchDevTaxCredit = 6000;  // 5,000 payable
    r.C().RAndDAndVaccTaxCredit = 3000;
    r.C().Film.TaxCredit = 2000;
    r.C().AboveTheLineTaxCredit = 500;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().RAndDAndVaccCreditPayable, 3000);
    // From the April 2015 return the film credit (box 540) stands apart from the R&D credit (box 530): the two,
    // 8,000, against the tax of 1,000 leave 7,000 payable, which holds the film credit whole.
    EXPECT_DOUBLE_EQ(r.C().PayableFilmTaxCredit, 2000);
    // Without creative credits the R&D payable is the repayment page's.
    r.C().Film.TaxCredit = 0;
    r.ret->repayments.PayableResearchAndDevelopmentTaxCredit = 4200;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().RAndDAndVaccCreditPayable, 4200);
}

TEST(UpdateReconciliation, LandRemediationCreditPayable) {
    Records r;
    r.C().TaxPayable = 1000;
    r.C().TotalSchedules = 700;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().LandRemediationPayable, 0);  // all of it goes against the tax
    r.C().ResearchDevTaxCredit = 800;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().LandRemediationPayable, 500);
    r.C().ResearchDevTaxCredit = 5000;
    r.Update();
    EXPECT_DOUBLE_EQ(r.C().LandRemediationPayable, 700);
}

// The losses given up for the credits reach the result record, where the trading-loss step takes them off the
// losses carried forward; figures left there from an earlier pass are replaced.
TEST(UpdateReconciliation, LossesGivenUpForCreditsGoToTheResultRecord) {
    Records r;
    r.result.rd_credit_loss_surrendered = 999;
    r.result.second_credit_loss_surrendered = 999;
    r.result.land_remediation_loss_surrendered = 999;
    r.C().TaxAdjustment = 1250;
    r.C().SchATaxCredit = 160;
    r.C().SchDITaxCredit = 320;
    r.Update(4000);
    EXPECT_DOUBLE_EQ(r.C().SurrenderedTaxLoss, 4000);
    EXPECT_DOUBLE_EQ(r.result.rd_credit_loss_surrendered, 4000);
    EXPECT_DOUBLE_EQ(r.result.second_credit_loss_surrendered, 1250);
    EXPECT_DOUBLE_EQ(r.C().GrossedUpScheduleCredits, 3000);  // 480 is 16% of 3,000
    EXPECT_DOUBLE_EQ(r.result.land_remediation_loss_surrendered, 3000);

    r.C().TaxAdjustment = 0;
    r.C().SchATaxCredit = 0;
    r.C().SchDITaxCredit = 0;
    r.Update(0);
    EXPECT_DOUBLE_EQ(r.result.rd_credit_loss_surrendered, 0);
    EXPECT_DOUBLE_EQ(r.result.second_credit_loss_surrendered, 0);
    EXPECT_DOUBLE_EQ(r.result.land_remediation_loss_surrendered, 0);
}

TEST(UpdateReconciliation, NullRecordsChangeNothing) {
    Records r;
    r.C().TaxPayable = 1000;
    UpdateCT600Values().UpdateReconciliation(r.ret.get(), nullptr, 500);
    EXPECT_DOUBLE_EQ(r.C().SurrenderedTaxLoss, 0);
    EXPECT_DOUBLE_EQ(r.C().TaxOutstanding, 0);
    UpdateCT600Values().UpdateReconciliation(nullptr, &r.result, 500);
    EXPECT_DOUBLE_EQ(r.result.rd_credit_loss_surrendered, 0);
}

}  // namespace
