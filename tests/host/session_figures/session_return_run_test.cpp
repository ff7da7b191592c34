// The electronic return made in the keying session that keyed its figures (Reports > Electronic Tax Return, `menu
// 11886`, as the README files from a keying script), and the Deductions and Reliefs (page 6) and Tax Calculation
// (page 7) pages opened in that session, against a fresh run over what the session stored: the return a fresh
// `ctax run --event 1005` makes, and the pages a fresh session opens. A keying stores its figures; whatever reads
// them afterwards in the same session states what a fresh run states.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../ctax_runner.h"
#include "../electronic_return_checks.h"
#include "session_figures.h"

namespace sessionreturn {

using namespace ctaxtest;
using namespace sessionfigures;

// The demo's ACME01 files for the year to 31 March 2024 as client 1: its return is kept as Internet/CT1_45382.
constexpr const char* kKeptReturn = "Internet/CT1_45382/CT1_45382.xml";

// The attended return as the README makes it: the options form's OK, the tagged computation written as a PDF, the
// return viewer closed, the stored return kept.
constexpr const char* kReturnInSession = "menu 11886\nok\nanswer PDF file\ncancel\nok\n";

// The pages that show the profits chargeable and the tax, each opened and left as it stands.
constexpr const char* kPagesShown = "page 6\nexpect form Deductions and Reliefs\ncancel\npage 7\ncancel\n";

struct Keying {
    const char* name;  // as the test's output names it
    const char* keys;  // from the first page or command to its close
};

void PrintTo(const Keying& k, std::ostream* os) { *os << k.name; }

// ACME01's profits chargeable are 171,831 (one CTAP, financial year 2023: main rate 25%, marginal relief 3/200 of
// what the profits fall short of 250,000): 42,957.75 - 1,172.535 = 41,785.21 of tax before any keying.
const Keying kKeyings[] = {
    // Management expenses of 50,000: 121,831 chargeable, 30,457.75 - 3/200 x 128,169 = 28,535.21.
    {"ManagementExpenses", "page 56\nexpect form Excess management expenses\nset 50115 = 50,000\nok\n"},
    {"GroupReliefClaimed",
     "page 22\nchoose Kind = Claim to group relief\nset Company name = Parent Ltd\n"
     "set Accounting period from = 01/04/2023\nset Accounting period to = 31/03/2024\n"
     "set Tax reference part 2 = 12345\nset Tax reference part 3 = 67890\n"
     "set Amount claimed or surrendered = 30,000\nset Trading losses = 30,000\nset Authorised person = Ann Jones\n"
     "set Authorising company = Parent Ltd\nset Status of the authorised person = Director\nok\n"},
    {"IntangiblesLoss", "page 76\nexpect form Non-Trading Intangible Fixed Assets\nset Amount Incurred = 40,000\nok\n"},
    // Ring fence profits of the whole 171,831: the ring fence rates (30%, marginal relief 11/400) in place of 25%.
    {"RingFenceAndBox320",
     "page 37\nexpect form Ring Fence Trades (CT600I)\nset Profits of ring fence trades = 171,831\nok\n"
     "page 6\nexpect form Deductions and Reliefs\nset 7933 = 171,831\nok\n"},
    {"Box320Alone", "page 6\nexpect form Deductions and Reliefs\nset 7933 = 100,000\nok\n"},
    {"LossBroughtBackOnPage45", "page 45\nexpect form Trading Losses\nset Loss brought back from a later period = 20,000\nok\n"},
    // Non-trading losses on intangible fixed assets of 25,000 arising, keyed on the losses page: 146,831 chargeable.
    {"LossesPage", "page 17\nexpect form Losses, Deficits and Excess Amounts\nset 11250 = 25,000\nok\n"},
    // A trade carried on overseas making 15,000: 186,831 chargeable.
    {"OverseasIncome",
     "page 5\npush Overseas Income\nexpect form Overseas Income\nchoose 22004 = #1\nselect 22005 = #1\n"
     "expect form Schedule DV Trade\nset 21610 = Branch in Lyon\nset 21605 = 15,000\nok\nok\nok\n"},
    {"UpdateProfits",
     "menu 29015\nexpect box Warning\nanswer yes\nexpect form Update Profits\nset Turnover = 100,000\nok\n"},
    {"LeasedExpensiveCar",
     "menu 20401\nexpect form Leased Expensive Cars\nselect 26002 = #1\nexpect form Edit Lease Details\n"
     "set Description = Director's saloon\nset Start of lease = 01/06/2019\nset Retail price = 60,000.00\n"
     "set Total rental payments in this period = 12,000.00\nok\nok\n"},
    {"EditLosses", "menu 40007\nset Loss brought back from a later period = 10,000\nok\n"},
    {"TwoPagesTogether",
     "page 56\nexpect form Excess management expenses\nset 50115 = 50,000\nok\n"
     "page 22\nchoose Kind = Claim to group relief\nset Company name = Parent Ltd\n"
     "set Accounting period from = 01/04/2023\nset Accounting period to = 31/03/2024\n"
     "set Tax reference part 2 = 12345\nset Tax reference part 3 = 67890\n"
     "set Amount claimed or surrendered = 30,000\nset Trading losses = 30,000\nset Authorised person = Ann Jones\n"
     "set Authorising company = Parent Ltd\nset Status of the authorised person = Director\nok\n"},
};

class SessionReturnRunTest : public TestGatewayDemoTest, public ::testing::WithParamInterface<Keying> {
protected:
    // Runs the keying script on ACME01 (credentials kept in the test's configuration folder); its transcript.
    std::string Keyed(const std::string& name, const std::string& script) {
        const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
        const fs::path transcript = dir_.string() + "_" + name + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name + ".key", script)) +
                              " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << name << ": " << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
};

// Whatever was keyed, the return made in the session states the profits and the tax (the whole tax calculation and
// the calculation of tax outstanding) that a fresh `--event 1005` states, and is fileable; pages 6 and 7 opened in the
// session show what a fresh session shows.
TEST_P(SessionReturnRunTest, TheReturnAndThePagesOfTheSessionStateWhatAFreshRunStates) {
    const Keying& k = GetParam();
    const std::string session = Keyed("session", std::string(k.keys) + kPagesShown + kReturnInSession + "leave\n");
    const fs::path kept = dir_ / kKeptReturn;
    ASSERT_TRUE(fs::is_regular_file(kept)) << session;
    const std::string inSession = Slurp(kept);
    ExpectFileable(kept, dir_.string() + "_session", written_);
    const std::size_t keyedUpTo = session.rfind("form \"Deductions and Reliefs\" (");

    const std::string fresh = Keyed("fresh", std::string(kPagesShown) + "leave\n");
    EXPECT_EQ(FormShown(session, "Deductions and Reliefs", keyedUpTo), FormShown(fresh, "Deductions and Reliefs"));
    const std::size_t seven = fresh.find("form \"", fresh.find("page 7"));
    ASSERT_NE(seven, std::string::npos) << fresh;
    const std::string seventh = fresh.substr(seven + 6, fresh.find('"', seven + 6) - seven - 6);
    EXPECT_EQ(FormShown(session, seventh, keyedUpTo), FormShown(fresh, seventh));

    const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
    const Result made = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    ASSERT_EQ(made.code, 0) << made.err << made.out;
    const std::string again = Slurp(made.out.substr(0, made.out.find('\n')));
    for (const char* part : {"CompanyTaxCalculation", "CalculationOfTaxOutstandingOrOverpaid", "ChargeableProfits"})
        EXPECT_EQ(ElementText(inSession, part), ElementText(again, part)) << part;
}

std::string TestName(const ::testing::TestParamInfo<Keying>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Keyings, SessionReturnRunTest, ::testing::ValuesIn(kKeyings), TestName);

// The figures worked by hand for the management expenses: the return made in the session, and the tagged computation
// made for it, state them.
TEST_F(SessionReturnRunTest, ManagementExpensesKeyedInTheSessionTakeTheirTaxOffTheReturn) {
    const std::string session =
        Keyed("session", std::string(kKeyings[0].keys) + kReturnInSession + "leave\n");
    const std::string xml = Slurp(dir_ / kKeptReturn);
    EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "121831.00") << session;
    EXPECT_EQ(ElementText(xml, "NetCorporationTaxChargeable"), "28535.21");
    // The tagged computation made for the return states the same profits chargeable.
    const std::string computation = Slurp(dir_ / "Internet" / "CT1_45382_computation.html");
    EXPECT_TRUE(computation.find("121,831") != std::string::npos || computation.find("121831") != std::string::npos)
        << "the computation made for the return does not state profits of 121,831";
}

}  // namespace sessionreturn
