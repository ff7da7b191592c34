/*
 * Checks three readers of a CTAP's result and return records: whether there is any figure for a
 * tax calculation, the total of the reliefs in terms of tax, and the total of the other tax
 * payable. The fixture loads one CTAP and keeps a pointer to its return. The tests write amounts
 * straight into those session records and then call the reader, so an amount stays in force until
 * the test overwrites it.
 */
#include <cstring>

#include "computation/CorporationTaxComputation.h"
#include "computation_fixture.h"

namespace {

class TaxFiguresTotals : public ComputationFixture {
protected:
    void SetUp() override {
        ComputationFixture::SetUp();
        LoadComputationClient(Day(2023, 4, 1), Day(2024, 3, 31), {1.0});
        // Both session codes name the CTAP whose return is fetched below; 6 is the first one,
        // which the tests reach as Result(1).
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        ret = GetCT600StructForCTAP(6);
    }
    void SetCFCBankLevy(double v) { ret->controlled_foreign_companies.bank_levy = v; }
    CT600Struct* ret = nullptr;
};

// Each figure on its own is enough for the tax calculation to have figures; figures the test does not look at
// (the double taxation relief excluding the training allowance, the bank levy) leave it without.
TEST_F(TaxFiguresTotals, EachTaxFigureCountsForTheTaxCalculation) {
    ctap_datastruct* r = Result(1);
    EXPECT_EQ(HasNoTaxCalculationFigures(r, ret), 1);
    // Without a return record the answer is 0, the same as when figures are found, although this
    // result record has none.
    EXPECT_EQ(HasNoTaxCalculationFigures(r, nullptr), 0);

    struct Case {
        const char* name;
        // Points into the live result or return record, so that the loop can set one figure, ask,
        // and clear it again before the next.
        double* figure;
    };
    const Case cases[] = {
        {"income tax deducted", &r->tax_calculation_figure},
        {"tax already paid", &r->reconciliation_figure},
        {"CIS deductions", &ret->reconciliation.CISDeductions},
        {"R&D credit", &ret->reconciliation.ResearchDevTaxCredit},
        {"land-remediation total", &ret->reconciliation.TotalSchedules},
        {"investment relief", &ret->investment_relief.total},
        {"training allowance", &ret->tonnage_tax.training_allowance},
        {"DTR brought back", &ret->deductions.DTRBroughtBack},
        {"EUFT claimed", &ret->schedule_c_part_3.EUFTClaimed},
        {"loans to participators", &ret->deductions.TaxPayableOnLoansToParticipators},
        {"CFC tax", &ret->deductions.CFCTaxPayable},
        {"further deduction", &ret->deductions.LegacyDeduction},
        {"supplementary charge", &ret->ring_fence_trades.TaxAt10Percent},
    };
    for (const Case& c : cases) {
        *c.figure = -0.5;  // a negative figure is a figure too
        EXPECT_EQ(HasNoTaxCalculationFigures(r, ret), 0) << c.name;
        *c.figure = 0.0;
    }
    ret->deductions.DTRExcludingTrainingAllowance = 500;
    ret->deductions.BankLevyPayable = 500;
    EXPECT_EQ(HasNoTaxCalculationFigures(r, ret), 1);
}

TEST_F(TaxFiguresTotals, ReliefsInTermsOfTaxLeaveOutACTAndCommunityInvestmentRelief) {
    ret->investment_relief.total = 1000;
    ret->tonnage_tax.training_allowance = 200;
    ret->deductions.DTRExcludingTrainingAllowance = 30;
    ret->deductions.DTRBroughtBack = 4;
    ret->schedule_c_part_3.EUFTClaimed = 0.5;
    ret->deductions.AdvanceCorporationTax = 70000;
    ret->deductions.CommunityInvestmentRelief = 80000;
    // This is 1,000 + 200 + 30 + 4 + 0.5. The relief excluding the training allowance counts here,
    // though it does not count in the test above.
    EXPECT_DOUBLE_EQ(GetTaxReliefsTotal(1), 1234.5);
    EXPECT_DOUBLE_EQ(GetTaxReliefsTotal(2), 0);  // no return record for a second CTAP
}

TEST_F(TaxFiguresTotals, OtherTaxPayableTakesTheLargerBankLevy) {
    ret->deductions.TaxPayableOnLoansToParticipators = 3375;
    ret->deductions.CFCTaxPayable = 1000;
    ret->ring_fence_trades.TaxAt10Percent = 200;
    ret->deductions.BankSurchargePayable = 30;
    ret->deductions.CFCBankLevyAndSurchargePayable = 99999;  // a sum of others, never counted itself
    EXPECT_DOUBLE_EQ(GetOtherTaxPayableTotal(1), 4605);

    struct Levies {
        double keyed, cfc, counted;
    };
    // The two levies are alternatives and are not added: 400 and 250 count as 400 in either order,
    // giving 5,005 with the 4,605 above. A keyed -10 beside 0 counts as 0, since 0 is the larger.
    for (const Levies& l : {Levies{400, 0, 400}, Levies{0, 250, 250}, Levies{400, 250, 400}, Levies{250, 400, 400},
                            Levies{-10, 0, 0}}) {
        ret->deductions.BankLevyPayable = l.keyed;
        SetCFCBankLevy(l.cfc);
        EXPECT_DOUBLE_EQ(GetOtherTaxPayableTotal(1), 4605 + l.counted) << l.keyed << " / " << l.cfc;
    }
    EXPECT_DOUBLE_EQ(GetOtherTaxPayableTotal(2), 0);
}

}  // namespace
