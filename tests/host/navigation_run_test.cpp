// `ctax run --script` through the navigation: a page opened by its id, and the Autopilot from its menu command to
// its continue screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Practice.h"
#include "ctax_runner.h"
#include "base/datafolder.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

class NavigationRunTest : public DataFolderTest {
protected:
    std::string RunScript(const std::string& client, const std::string& keys, int* code) {
        const fs::path script = Write("nav.key", keys);
        const fs::path transcript = dir_.string() + "_nav_transcript.txt";
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(script) + " --transcript " +
                              Q(transcript));
        *code = r.code;
        std::ifstream in(transcript);
        std::stringstream s;
        s << in.rdbuf();
        fs::remove(script);
        fs::remove(transcript);
        return s.str();
    }
};

TEST_F(NavigationRunTest, APageOpensByItsIdAndTheAutopilotLeadsToItsContinueScreen) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    int code = -1;
    const std::string t = RunScript("ACME01",
                                    "page 1\nexpect form Company Information\ncancel\n"
                                    "menu 19030\nexpect form Company Information\nok\n"
                                    "expect form Summary\nok\nexpect form Declaration\nok\n"
                                    "expect form Turnover\nok\n"
                                    "expect form Income\nok\nexpect form Deductions and Reliefs\nok\n"
                                    "expect form Tax Calculation\nok\n"
                                    "expect form Reliefs and Deductions in Terms of Tax\nok\n"
                                    "expect form Coronavirus Support Schemes and Overpayments\nok\n"
                                    "expect form Calculation of Tax Outstanding or Overpaid\nok\n"
                                    "expect form Tax Reconciliation - R&D and Creative Tax Credit\nok\n"
                                    "expect form Indicators\nok\n"
                                    "expect form Enhanced Expenditure\nok\n"
                                    "expect form Claims for Capital Allowances\nok\n"
                                    "expect form Losses, Deficits and Excess Amounts\nok\n"
                                    "expect form Overpayments and Repayment Claims\nok\n"
                                    "expect form Continue with Autopilot?\nok\nanswer yes\nleave\n",
                                    &code);
    EXPECT_EQ(code, 0) << t;
    // Company information twice, the Summary and Declaration screens, the turnover, income, deductions and tax
    // calculation pages, the reliefs in terms of tax (page 8), the coronavirus support form, the tax outstanding
    // (63), the tax reconciliation (10), the indicators (11), the enhanced expenditure (12), the claims for capital
    // allowances (13), the losses page (17), the overpayments (18), a status line for each unbuilt main page, then
    // the continue screen.
    const size_t continueAt = t.find("Continue with Autopilot?");
    ASSERT_NE(continueAt, std::string::npos) << t;
    size_t count = 0;
    for (size_t at = t.find("This function is not available in this version."); at != std::string::npos && at < continueAt;
         at = t.find("This function is not available in this version.", at + 1))
        ++count;
    // Every page of the main return on the way has its screen.
    EXPECT_EQ(count, 0u) << t;
    EXPECT_NE(t.find("Are you sure you want to quit the CTSA Autopilot"), std::string::npos) << t;
    // The Autopilot ended at the question: no supplementary page opened after it.
    EXPECT_EQ(t.find("This function is not available in this version.", continueAt), std::string::npos) << t;
}

// The page actions the dispatcher opens: an option tree whose items open their screens, and the box 450 form whose
// relief is stored and shown again when the form is opened next.
TEST_F(NavigationRunTest, AnOptionTreeAndTheBox450FormOpenByTheirPageIds) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    int code = -1;
    const std::string t = RunScript("ACME01",
                                    "page 44\nexpect form Edit Menu\n"
                                    "dblclick Options = Postings/Income disallowed\n"
                                    "expect form Posting\ncancel\n"
                                    "dblclick Options = Capital Allowances\n"
                                    "cancel\n"
                                    "page 60\nexpect form Box 450\nset 24702 = 2,500.00\nok\n"
                                    "page 60\nexpect form Box 450\nexpect field 24702 = 2,500.00\ncancel\nleave\n",
                                    &code);
    EXPECT_EQ(code, 0) << t;
    // The item opened the postings window; the group row opened nothing.
    const size_t tree = t.find("Edit Menu");
    ASSERT_NE(tree, std::string::npos) << t;
    const size_t box = t.find("Box 450", tree);
    ASSERT_NE(box, std::string::npos) << t;
    const size_t postings = t.find("form \"Posting\" (1500) opened", tree);
    EXPECT_LT(postings, box) << t;
    EXPECT_EQ(t.find("form \"Posting\" (1500) opened", postings + 1), std::string::npos) << t;
    EXPECT_EQ(t.find("This function is not available in this version.", tree), std::string::npos) << t;
}

// Reports > Transmit Internet Return > Selected client checks the stored returns first: one generated before
// version 11.9.0.0 whose computation holds chargeable gains is refused and nothing is transmitted.
TEST_F(NavigationRunTest, TheSelectedClientsTransmissionChecksTheStoredReturnsFirst) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    host::ClientSummary acme;
    for (const host::ClientSummary& c : host::ListClients())
        if (c.id == "ACME01") acme = c;
    kq::SetDataFolder("");
    ASSERT_EQ(acme.id, "ACME01");
    ASSERT_EQ(acme.periods.size(), 1u);
    const std::string name = "CT" + std::to_string(acme.client_no) + "_" + std::to_string(acme.periods[0].second);
    const fs::path folder = dir_ / "Internet" / name;
    fs::create_directories(folder);
    const auto store = [&](const char* version) {
        std::ofstream(folder / (name + ".xml"))
            << "<GovTalkMessage><GovTalkDetails><ChannelRouting><Channel><Version>" << version
            << "</Version></Channel></ChannelRouting></GovTalkDetails><Body><IRenvelope><CompanyTaxReturn>"
               "<CompanyTaxCalculation><ChargeableGains/></CompanyTaxCalculation></CompanyTaxReturn></IRenvelope>"
               "</Body></GovTalkMessage>";
    };
    const fs::path log = dir_ / "Transmission.log";

    store("11.8.9.9");
    int code = -1;
    std::string t = RunScript("ACME01", "menu 40016\nexpect box Invalid iXBRL Computation generated\nanswer ok\nleave\n",
                              &code);
    EXPECT_EQ(code, 0) << t;
    EXPECT_FALSE(fs::exists(log)) << t;

    store("12.0.0.0");
    t = RunScript("ACME01", "menu 40016\nleave\n", &code);
    EXPECT_EQ(code, 0) << t;
    EXPECT_EQ(t.find("Invalid iXBRL Computation generated"), std::string::npos) << t;
    ASSERT_TRUE(fs::exists(log)) << t;
    EXPECT_NE(Slurp(log).find("transmission for ACME01"), std::string::npos) << Slurp(log);
}

TEST_F(NavigationRunTest, PagesOutsideTheRangeStopTheScript) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    for (const char* page : {"0", "100"}) {
        int code = -1;
        const std::string t = RunScript("ACME01", std::string("page ") + page + "\n", &code);
        EXPECT_NE(t.find(std::string("page ") + page + " could not be opened"), std::string::npos) << t;
    }
}

// A company that pays by quarterly instalments (large even in its first year: profits above £10 million) is warned
// at client open, unless an instalment is recorded under its CTAP's end.
TEST_F(NavigationRunTest, ClientOpenListsTheWarningsThatApply) {
    const std::string company =
        R"({"id":"BIG01","name":"Big Ltd","accounts":[{"number":1000,"description":"Sales"}],)"
        R"("periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":12000000}}])";
    const struct {
        const char* name;
        std::string transactions;
        bool warned;
    } cases[] = {
        {"no instalments", "", true},
        {"an instalment under the CTAP's end",
         R"(,"transactions":[{"type":16,"date":"2023-10-14","ctap_end":"2024-03-31","amount":100000}])", false},
        {"a repayment only",
         R"(,"transactions":[{"type":15,"date":"2023-10-14","ctap_end":"2024-03-31","amount":100000}])", true},
    };
    for (const auto& c : cases) {
        const fs::path practice = Write("big.json", R"({"clients":[)" + company + c.transactions + "}]}");
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0) << c.name;
        int code = -1;
        const std::string script = c.warned ? "expect form Client Warnings\nok\nleave\n" : "leave\n";
        const std::string t = RunScript("BIG01", script, &code);
        EXPECT_EQ(code, 0) << c.name << ": " << t;
        EXPECT_EQ(t.find("Client Warnings") != std::string::npos, c.warned) << c.name << ": " << t;
        EXPECT_EQ(t.find("Quarterly Instalment payments required") != std::string::npos, c.warned)
            << c.name << ": " << t;
    }
}

}  // namespace
