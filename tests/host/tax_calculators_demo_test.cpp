// The corporation-tax calculator over every demo company, and the research and development expenditure credit note
// of the tagged computation launched by the practice manager. After `ctax compute --json`, the client loaded in this
// process gives, CTAP by CTAP, the corporation tax chargeable and the marginal relief that the computation printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "busobjects/AboveTheLine.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "demo_calculators_fixture.h"

namespace {

using namespace ctaxtest;

using TaxCalculatorsDemoTest = DemoCalculatorsTest;

TEST_F(TaxCalculatorsDemoTest, TheChargeAndMarginalReliefAreTheComputations) {
    // The checks sit in the callback, which runs once for each CTAP and sets the calculator's
    // result against the printed JSON of the same CTAP.
    const int seen = ForEachComputedCTAP([](const ComputedCTAP& c) {
        CorpTaxCalcCorporationTax calc(&g_CTaxCurrency, c.ctap, c.return_record);
        calc.Calculate();
        // With a non-zero ncd_override the charge to compare is held in s13aa_amount, not in
        // corporation_tax_chargeable.
        const double charge = calc.ncd_override != 0 ? calc.s13aa_amount : calc.corporation_tax_chargeable;
        EXPECT_NEAR(charge, c.figures["ct_chargeable"].get<double>(), 0.01);
        // The calculator keeps the relief in two pairs of amounts, while the JSON gives one
        // figure, so all four are added before comparing.
        const double relief = calc.marginal_relief[0] + calc.marginal_relief[1] +
                              calc.non_ring_fence_marginal_relief[0] + calc.non_ring_fence_marginal_relief[1];
        EXPECT_NEAR(relief, c.figures["marginal_relief"].get<double>(), 0.01);
    });
    // Without a CTAP the callback would never run and the test would pass having compared nothing.
    EXPECT_GT(seen, 0);
}

TEST_F(TaxCalculatorsDemoTest, TheLaunchedComputationShowsTheExpenditureCreditNote) {
    host::ClientSummary acme;
    ASSERT_TRUE(host::FindClient("ACME01", &acme));
    // Loading comes before Store, which is keyed by the client_ref and period_id of the global
    // g_CTaxCurrency.
    Load(acme);
    AboveTheLineFigures f;
    // The three bands add up to 10,000 + 60,000 + 30,000 = 100,000, a total that is not stored
    // itself but is looked for in the document at the end.
    f.QualifyingExpenditurePreApril2015 = 10000;
    f.QualifyingExpenditurePreApril2020 = 60000;
    f.QualifyingExpenditurePostApril2020 = 30000;
    f.AboveTheLineTaxCredit = 20000;
    AboveTheLineReportFigures r;
    r.ExpenditureCreditCarriedForward = 1500;
    r.ShouldPrintReport = true;
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f, r));
    // The client is let go here before the run opens it again from the folder, so the note can
    // only come from what Store saved.
    ReleaseLoadedClient();

    const fs::path out = dir_ / "out";
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --out " + Q(out));
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<fs::path> documents;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".xhtml") documents.push_back(e.path());
    // Fatal, because documents[0] is read next and must exist; files with other extensions in the
    // folder are ignored.
    ASSERT_EQ(documents.size(), 1u) << run.out;
    const std::string document = Slurp(documents[0]);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    // A valid document could still lack the note, so its heading and two of its tag names are
    // looked for separately.
    EXPECT_NE(document.find(" RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT"), std::string::npos);
    EXPECT_NE(document.find("AmountOfRDExpenditureCredit"), std::string::npos);
    EXPECT_NE(document.find("PayableRDCreditCalculationAmountCarriedForwardToNextAP"), std::string::npos);
    EXPECT_NE(document.find("100,000.00"), std::string::npos);
}

}  // namespace
