// Every page the navigation tree offers for a CT600 client, keyed as a practitioner first tries it (one figure or
// tick on the page, or on the form its button opens) on the demo's ACME01, then the test return made unattended
// (`ctax run DIR --client ACME01 --event 1005`): each return meets the return and envelope schemas and breaks none of
// the tax authority's business rules, and states what was keyed where the return has a place for it.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace everypage {

using namespace ctaxtest;

struct PageCase {
    const char* name;     // the page, as the test's output names it
    const char* keys;     // the keying, from opening the page to closing it
    const char* element;  // an element of the return that states the figure ("" when the return has no place)
    const char* value;    // text it holds
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const PageCase kPages[] = {
    {"CompanyInformation", "page 1\ntick 19013\nok\n", "", ""},
    {"Summary", "page 2\ntick 4868\nok\n", "", ""},
    {"Declaration", "page 3\nset 4908 = John Brown\nok\n", "Name", "John Brown"},
    {"Turnover", "page 4\nset 5007 = 860,004\nok\n", "Total", "860004.00"},
    {"DeductionsAndReliefs", "page 6\nset 7933 = 1,006\nok\n", "", ""},
    {"TaxCalculation", "page 7\nset 7841 = 1\nok\n", "", ""},
    {"ReliefsInTermsOfTax", "page 8\nset 21481 = 1,008\nok\n", "CommunityInvestmentRelief", "1008.00"},
    {"CoronavirusSupport", "page 9\nset 20111 = 1,009\nok\n", "CJRSoverpaymentsNowDue", "1009.00"},
    {"TaxOutstanding", "page 63\nset 21514 = 1,063\nok\n", "DeductedIncomeTax", "1063.00"},
    {"TaxReconciliation", "page 10\nset 1158 = 1,010\nok\n", "", ""},
    {"Indicators", "page 11\ntick 8307\nok\n", "", ""},
    // Land remediation: the additional 50% of 2,024 spent taken off the profits, with the 150% the return claims.
    {"EnhancedExpenditure", "page 12\nset 1137 = 1,012\nset 1136 = 3,036\nok\n", "LandRemediationEnhancedExpenditure",
     "3036.00"},
    {"Losses", "page 17\nset 11115 = 1,017\nok\n", "", ""},
    {"Repayments", "page 18\nset 21272 = 100\nok\n", "", ""},
    {"LoansToParticipators",
     "page 20\nset Participator or associate = Jane Smith\ntick Director\nset Date the loan was made = 01/06/2023\n"
     "set Made in the period and outstanding at its end = 10,020\nok\n",
     "LoansToParticipators", ""},
    {"ControlledForeignCompanies",
     "page 21\nset Name of the controlled foreign company = Alpha SA\nset Territory of residence = France\n"
     "set Percentage of apportioned profits and creditable tax = 100\nset Chargeable profits = 4,000\n"
     "set Tax on chargeable profits = 1,000\nset Tax chargeable = 1,000\npush Store company\nok\n",
     "", ""},
    {"GroupAndConsortium",
     "page 22\nchoose Kind = Claim to group relief\nset Company name = Parent Ltd\n"
     "set Accounting period from = 01/04/2023\nset Accounting period to = 31/03/2024\n"
     "set Tax reference part 2 = 12345\nset Tax reference part 3 = 67890\n"
     "set Amount claimed or surrendered = 1,022\nset Trading losses = 1,022\nset Authorised person = Ann Jones\n"
     "set Authorising company = Parent Ltd\nset Status of the authorised person = Director\nok\n",
     "GroupRelief", "1022.00"},
    {"Charities", "page 26\nset 10710 = XR12345\nset 10712 = 1012345\ntick 10714\ntick 10715\nok\n", "RepaymentReference",
     "XR12345"},
    {"Insurance", "page 25\ntick 10607\nok\n", "Insurance", "<Declaration>yes</Declaration>"},
    // The tonnage tax information the return must give with its ships (no group election, no training certificate,
    // the company met its limit, ships not registered not applicable, no offshore activities) and a ship of 1,000 net
    // tons operated all year: 365 days at 60p a day for each 100 tons, 2,190.00 (FA 2000 Sch 22 para 4).
    {"Tonnage",
     "page 31\ntick 24616\ntick 24619\ntick 24620\ntick 24628\ntick 24630\ntab #3\npush Add\n"
     "set 24401 = Ardent\nset 24402 = 9074729\nset 24403 = O\nset 24414 = 1500\nset 24404 = 1000\n"
     "set 24405 = 366\nset 1017 = 2,196.00\nok\nok\n",
     "NumberDays", "366"},
    {"CrossBorderRoyalties",
     "page 36\nselect 30101 = #1\nset 30204 = Lyon Patents SA\nset 30205 = 12 Rue de la Paix\n"
     "set 30207 = Lyon\nset 30208 = France\nset 30209 = 69001\nset 30211 = 10000\n"
     "set 30212 = France UK convention\nset 30213 = 20\nset 30216 = Patent royalty\nok\nok\n",
     "RecipientName", "Lyon Patents SA"},
    {"RingFenceTrades", "page 37\nset 6917 = 1,037\nok\n", "", ""},
    {"AvoidanceSchemes", "page 38\npush Add\nset 1044 = 40123456\npush 1049\nchoose #1\nok\nok\n", "ReferenceNumber",
     "40123456"},
    {"RestitutionTax", "page 39\nset 20090 = 1,039\nok\n", "RestitutionTax", ""},
    {"ResearchAndDevelopment", "page 40\nset 39907 = 10,040\nok\n", "", ""},
};

class EveryPageReturnRunTest : public TestGatewayDemoTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EveryPageReturnRunTest, AFigureKeyedOnThePageMakesAReturnTheTaxAuthorityAccepts) {
    const PageCase& c = GetParam();
    const fs::path transcript = dir_.string() + "_keyed.txt";
    written_.push_back(transcript);
    const Result keyed = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                              Q(Write("page.key", std::string(c.keys) + "leave\n")) + " --transcript " + Q(transcript));
    ASSERT_EQ(keyed.code, 0) << keyed.err << Slurp(transcript);

    const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
    const Result made = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    ASSERT_EQ(made.code, 0) << made.err << made.out << Slurp(transcript);
    const fs::path message = made.out.substr(0, made.out.find('\n'));
    ExpectFileable(message, dir_.string(), written_);
    if (*c.element != '\0') {
        const std::string xml = Slurp(message);
        const std::string text = ElementText(xml, c.element);
        EXPECT_NE(text, "(none)") << c.element << " is not in the return";
        EXPECT_NE(text.find(c.value), std::string::npos) << c.element << ": " << text;
    }
}

std::string TestName(const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Pages, EveryPageReturnRunTest, ::testing::ValuesIn(kPages), TestName);

}  // namespace everypage
