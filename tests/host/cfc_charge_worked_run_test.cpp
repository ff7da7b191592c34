// A controlled foreign company's charge follows its own figures on page 21 (TIOPA 2010 s.371BC(1)): the tax on the
// chargeable profits apportioned to the company (step 4) less the creditable tax, the reliefs in terms of tax and
// the ACT as restricted (step 5), never below nil. Left blank, "Tax chargeable" is worked out when the company is
// stored; keyed, it must be that figure, and one that does not fit (or reliefs above the tax) is refused naming the
// figure the company's figures give. The charge goes into the tax chargeable of `ctax compute`, the printed CT600
// and its CT600B (column B5J is B5F less B5G, B5H and B5I), the printed and tagged computations and the return,
// which passes HMRC's rule 9455.
#include <sstream>
#include <string>
#include <vector>

#include "law_cases.h"

namespace cfc_charge_worked {

using namespace lawcases;

// One company keyed on page 21 as a practitioner keys it, ending with `end` (the store, OK and so on).
std::string CompanyKeys(const std::string& charge, const std::string& creditable, const std::string& end) {
    return "page 21\nexpect form Controlled Foreign Companies (CT600B)\n"
           "set Name of the controlled foreign company = Offshore Widgets SA\n"
           "set Territory of residence = Ruritania\nset Exemption due = None\n"
           "set Percentage of apportioned profits and creditable tax = 60\n"
           "set Chargeable profits = 300,000\nset Tax on chargeable profits = 45,000\n"
           "set Creditable tax = " +
           creditable + "\n" + (charge.empty() ? std::string() : "set Tax chargeable = " + charge + "\n") + end;
}

class CfcChargeWorkedRunTest : public LawCaseRunTest {
protected:
    // SMALL04's year to 31 March 2024 with trading profits of 300,000: above the upper limit of 250,000, so 25%,
    // 75,000 of corporation tax.
    void SetUp() override {
        LawCaseRunTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 300000, 0, 0}}));
        ASSERT_NEAR(Figure(Computed("2024-03-31"), "ct_chargeable"), 75000, 0.005);
    }
};

// One CFC, 60% of its profits apportioned to the company: chargeable profits 300,000, tax on them 45,000 (25% of
// the 180,000 apportioned), creditable tax 12,000, the charge left blank. Step 5: 45,000 - 12,000 = 33,000, which
// the page shows once the company is stored; the tax chargeable is 75,000 + 33,000 = 108,000 in every output, and
// the return (B5J 33,000, B30 33,000, box 490 33,000) passes the schema and HMRC's rules, 9455 among them.
TEST_F(CfcChargeWorkedRunTest, AChargeLeftBlankIsWorkedFromThePagesFigures) {
    const Result keyed = Keyed("2024-03-31", CompanyKeys("", "12,000",
                                                         "push Store company\nexpect field Tax chargeable = "
                                                         "33,000.00\nok\nleave\n"));
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "ct_chargeable"), 75000, 0.005);
    EXPECT_NEAR(Figure(ctap, "tax_chargeable"), 108000, 0.005);
    EXPECT_TRUE(Has(ComputedText("2024-03-31"), "108,000.00")) << ComputedText("2024-03-31");

    const std::string ct600 = Printed("2024-03-31", 10, "CT600");
    EXPECT_TRUE(Has(Line(ct600, "490 "), "33,000.00")) << Line(ct600, "490 ");
    EXPECT_TRUE(Has(Line(ct600, "B30 "), "33,000.00")) << Line(ct600, "B30 ");
    // Page 3 of the CT600B: the company's row beneath "Column B5J is column B5F minus columns B5G, B5H and B5I",
    // its figures B5E to B5J.
    const std::size_t page3 = ct600.find("Column B5J is column B5F minus columns B5G, B5H and B5I.");
    ASSERT_NE(page3, std::string::npos) << ct600;
    std::vector<std::string> row;
    {
        const std::size_t at = ct600.find("\n1 ", page3);
        ASSERT_NE(at, std::string::npos) << ct600.substr(page3);
        std::istringstream words(ct600.substr(at + 1, ct600.find('\n', at + 1) - at - 1));
        for (std::string w; words >> w;) row.push_back(w);
    }
    EXPECT_EQ(row,
              (std::vector<std::string>{"1", "300,000.00", "45,000.00", "12,000.00", "0.00", "0.00", "33,000.00"}));
    EXPECT_TRUE(Has(Line(ct600, "510 "), "108,000.00")) << Line(ct600, "510 ");
    const std::string computation = Printed("2024-03-31", 14, "Computation");
    EXPECT_TRUE(Has(Line(computation, "Tax payable under s371BC TIOPA 2010"), "33,000.00")) << computation;
    EXPECT_TRUE(Has(computation, "108,000.00")) << computation;
    EXPECT_TRUE(Has(Printed("2024-03-31", 0, "TaggedComputation", ".xhtml"), "33,000"));

    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "TaxOnChargeable"), 45000, 0.005);
    EXPECT_NEAR(Amount(xml, "CreditableTax"), 12000, 0.005);
    EXPECT_NEAR(Amount(xml, "CFCchargeDue"), 33000, 0.005) << "B5J";
    EXPECT_NEAR(Amount(xml, "TotalCFCtaxChargeble"), 33000, 0.005) << "B30";
    EXPECT_NEAR(Amount(xml, "CFCtaxPayable"), 33000, 0.005) << "box 490";
    EXPECT_NEAR(Amount(xml, "TaxChargeable"), 108000, 0.005) << "box 510";
}

// A charge keyed that fits is taken; one that does not (40,000) is refused naming 33,000, as are reliefs above the
// tax on the profits (creditable tax 50,000 against 45,000: the charge cannot go below nil). Refused, nothing is
// stored and the tax chargeable stays 75,000.
TEST_F(CfcChargeWorkedRunTest, AChargeThatDoesNotFitTheFiguresIsRefusedNamingTheRightOne) {
    const struct {
        const char* charge;
        const char* creditable;
        const char* said;
    } refused[] = {{"40,000", "12,000",
                    "Tax chargeable \xC2\xA3"
                    "40,000.00 does not follow from the company's figures: the tax on "
                    "chargeable profits \xC2\xA3"
                    "45,000.00 less creditable tax \xC2\xA3"
                    "12,000.00, reliefs in terms "
                    "of tax \xC2\xA3"
                    "0.00 and ACT as restricted \xC2\xA3"
                    "0.00 is \xC2\xA3"
                    "33,000.00. Key "
                    "\xC2\xA3"
                    "33,000.00 or leave Tax chargeable blank."},
                   {"", "50,000",
                    "The creditable tax \xC2\xA3"
                    "50,000.00, reliefs in terms of tax \xC2\xA3"
                    "0.00 and ACT as "
                    "restricted \xC2\xA3"
                    "0.00 are more than the tax on chargeable profits \xC2\xA3"
                    "45,000.00: "
                    "together they may take it only to nil."}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.charge) + " / " + c.creditable);
        const Result r = Keyed("2024-03-31", CompanyKeys(c.charge, c.creditable,
                                                         "push Store company\nanswer OK\nok\nanswer OK\ncancel\n"
                                                         "answer Yes\nleave\n"));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_TRUE(Has(r.out, c.said)) << r.out;
        EXPECT_NEAR(Figure(Computed("2024-03-31"), "tax_chargeable"), 75000, 0.005);
    }
    const Result fits = Keyed("2024-03-31", CompanyKeys("33,000", "12,000", "ok\nleave\n"));
    ASSERT_EQ(fits.code, 0) << fits.err << fits.out;
    EXPECT_NEAR(Figure(Computed("2024-03-31"), "tax_chargeable"), 108000, 0.005);
}

// The charge's line of the detailed computation (row 14) and the tagged computation names the law it is charged
// under, by the start of the period: s.747 ICTA 1988 for a period beginning before 1 January 2013, TIOPA 2010 Part 9A
// (s.371BC) for one beginning on or after it. The calendar years 2012 and 2013 are each keyed with the company of
// the first case, whose charge is 45,000 - 12,000 = 33,000 whatever the year.
TEST_F(CfcChargeWorkedRunTest, TheChargesLineNamesTheLawOfThePeriodsStart) {
    const struct {
        const char* start;
        const char* end;
        const char* label;
        const char* other;
    } cases[] = {{"2012-01-01", "2012-12-31", "Tax payable under s747 ICTA 1988", "TIOPA"},
                 {"2013-01-01", "2013-12-31", "Tax payable under s371BC TIOPA 2010", "s747"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(Import({{c.start, c.end, 300000, 0, 0}}));
        const Result keyed = Keyed(c.end, CompanyKeys("", "12,000", "push Store company\nok\nleave\n"));
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string computation = Printed(c.end, 14, "Computation");
        EXPECT_TRUE(Has(Line(computation, c.label), "33,000.00")) << computation;
        EXPECT_FALSE(Has(computation, c.other)) << computation;
        const std::string tagged = Printed(c.end, 0, "TaggedComputation", ".xhtml");
        EXPECT_TRUE(Has(tagged, c.label)) << tagged;
    }
}

}  // namespace cfc_charge_worked
