// The payable R&D tax credit of a small or medium-sized company at the rate the law gives the CTAP's dates (CTA 2009
// s.1058; HMRC's rate table): 16% of the surrendered loss from 1 April 2000, 14% from 1 August 2008, 12.5% from 1
// April 2011, 11% from 1 April 2012, 14.5% from 1 April 2014, 10% from 1 April 2023. One table gives the rate to the
// credit's form (the most that may be claimed) and to the loss the credit gives up, which `ctax compute` and the
// printed CT600 carry forward less it.
#include "law_cases.h"

namespace sme_payable_credit_rates {

using namespace lawcases;

class SMEPayableCreditRatesRunTest : public LawCaseRunTest {
protected:
    // SMALL04, trading from 2005, with a year before the R&D year (a profit of 40,000) and the R&D year itself: sales
    // 50,000 and costs 100,000, a loss of 50,000 before the R&D enhancement.
    void ImportYear(const std::string& start, const std::string& end, const std::string& before_start,
                    const std::string& before_end) {
        ASSERT_NO_FATAL_FAILURE(Import({{before_start, before_end, 50000, 10000, 0}, {start, end, 50000, 100000, 0}},
                                       [](json& client) {
                                           client["incorporated"] = "2005-01-01";
                                           client["trade_began"] = "2005-01-01";
                                       }));
    }
    // Page 12 keeps an R&D enhancement of 50,000 and R&D enhanced expenditure of 100,000 (box 660; the enhancement is
    // keyed, whatever the year's rate of deduction): the loss becomes 100,000. Page 10's R&D "Edit" opens the credit's form, where `credit` is keyed and the form left
    // with `leaving`.
    static std::string Keys(const std::string& credit, const std::string& leaving) {
        return "page 12\nset 4142 = 50,000\nset 4140 = 100,000\nok\npage 10\npush 1156\nset 4139 = " + credit +
               "\nok\n" + leaving;
    }
};

// Each year's loss of 100,000 is all R&D enhanced expenditure and there are no other profits of the year to set it
// against, so it may all be surrendered, for a credit of at most the year's rate of 100,000:
// - year to 31 March 2008 (16%, before the 14% of 1 August 2008): 16,000;
// - year to 31 March 2012 (12.5%): 12,500; at the 14% of the year before, the credit would have given up 89,285.71
//   of the loss and left 10,714.29 to carry forward;
// - year to 31 March 2014 (11%): 11,000.
// A penny more is refused naming the rate and the most, and nothing is kept; the most is taken and gives up the
// whole 100,000 (credit x 100/rate), nothing carried forward.
TEST_F(SMEPayableCreditRatesRunTest, EachYearsCreditIsHeldToItsRateAndGivesUpTheLossAtIt) {
    const struct {
        const char *start, *end, *before_start, *before_end;
        const char* rate;
        const char* most;  // as keyed
        const char* named;
    } cases[] = {
        {"2007-04-01", "2008-03-31", "2006-04-01", "2007-03-31", "16", "16,000", "16000.00"},
        {"2011-04-01", "2012-03-31", "2010-04-01", "2011-03-31", "12.5", "12,500", "12500.00"},
        {"2013-04-01", "2014-03-31", "2012-04-01", "2013-03-31", "11", "11,000", "11000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(ImportYear(c.start, c.end, c.before_start, c.before_end));
        const Result refused =
            Keyed(c.end, Keys(std::string(c.most) + ".01", "answer OK\ncancel\nanswer Yes\ncancel\nleave\n"));
        ASSERT_EQ(refused.code, 0) << refused.err << refused.out;
        EXPECT_TRUE(Has(refused.out, std::string("The payable tax credit rate is ") + c.rate + "/100")) << refused.out;
        EXPECT_TRUE(Has(refused.out, std::string("Maximum Allowed \xC2\xA3") + c.named)) << refused.out;
        json ctap = Computed(c.end);
        EXPECT_NEAR(Figure(ctap, "sch_d_case1"), -100000, 0.005) << "the enhancement kept";
        EXPECT_NEAR(Figure(ctap, "rd_credit_loss_surrendered"), 0, 0.005) << "no credit kept";
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 100000, 0.005) << "no credit kept";

        const Result taken = Keyed(c.end, Keys(c.most, "ok\nleave\n"));
        ASSERT_EQ(taken.code, 0) << taken.err << taken.out;
        ctap = Computed(c.end);
        EXPECT_NEAR(Figure(ctap, "sch_d_case1"), -100000, 0.005);
        EXPECT_NEAR(Figure(ctap, "rd_credit_loss_surrendered"), 100000, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 0, 0.005);
    }
}


// The credit claimed is paid, on the earlier return as on the later. A loss of 100,000, all R&D enhanced
// expenditure, with no tax to set the credit against:
// - year to 31 March 2012 (12.5%): a credit of 12,500 gives up the whole loss; the return sets it against the tax
//   (box 530 = 12,500; no tax, so box 570 = 12,500 - 0 = 12,500) and pays it (box 875 = 12,500), as the CT600L
//   claims it (L170 = 12,500);
// - year to 31 March 2016 (14.5%): a credit of 14,500 gives up the whole loss and is paid (box 875 = 14,500), the
//   later return's R&D credit (box 530) being the expenditure credit's, none here. A return for a CTAP starting
//   before 1 April 2015 is filed on paper (the tax authority takes the later return electronically only from then).
TEST_F(SMEPayableCreditRatesRunTest, TheCreditClaimedIsPaidOnTheEarlierReturnAsOnTheLater) {
    const struct {
        const char *start, *end, *before_start, *before_end, *credit;
        double paid, box530;
        bool filed;
    } cases[] = {
        {"2011-04-01", "2012-03-31", "2010-04-01", "2011-03-31", "12,500", 12500, 12500, false},
        {"2015-04-01", "2016-03-31", "2014-04-01", "2015-03-31", "14,500", 14500, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(ImportYear(c.start, c.end, c.before_start, c.before_end));
        const Result taken = Keyed(c.end, Keys(c.credit, "ok\nleave\n"));
        ASSERT_EQ(taken.code, 0) << taken.err << taken.out;
        const json ctap = Computed(c.end);
        EXPECT_NEAR(Figure(ctap, "tax_payable"), 0, 0.005);
        EXPECT_NEAR(Figure(ctap, "rd_credit_loss_surrendered"), 100000, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 0, 0.005);
        EXPECT_NEAR(Figure(ctap, "payable_rd_tax_credit"), c.paid, 0.005);
        EXPECT_NEAR(Figure(ctap, "repayment_of_corporation_tax"), 0, 0.005) << "a credit paid is no tax repaid";

        const std::string printed = Printed(c.end, 10, "CT600");
        const auto Box = [&printed](const std::string& box) { return PrintedLineFigure(Line(printed, box), box); };
        EXPECT_NEAR(Box("530"), c.box530, 0.005) << Line(printed, "530");
        EXPECT_NEAR(Box("570"), c.box530, 0.005) << Line(printed, "570");  // no tax: the credit is the surplus
        EXPECT_NEAR(Box("875"), c.paid, 0.005) << Line(printed, "875");
        EXPECT_NEAR(Box("L170"), c.paid, 0.005) << Line(printed, "L170");

        // The later return is filed (checked against the schema and HMRC's rules) with the credit in box 875; the
        // earlier one is filed on paper, whose boxes the print above gives.
        if (!c.filed) continue;
        const std::string xml = FiledReturn(c.end);
        EXPECT_NEAR(Amount(xml, "RandDTaxCredit"), c.paid, 0.005) << xml;
        EXPECT_NEAR(Amount(xml, "RandDPayableTaxCreditClaim"), c.paid, 0.005);
        EXPECT_NEAR(Amount(xml, "ResearchAndDevelopmentCredit"), c.box530, 0.005);
    }
}

}  // namespace sme_payable_credit_rates
