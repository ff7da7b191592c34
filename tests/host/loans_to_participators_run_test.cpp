// Loans to participators through the host: the practice file's loans reach the tagged computation's loans note and
// the summary's tax on loans, bad loans are refused with their place and the folder unchanged, a re-import without
// them drops them, and bringing a period forward carries the loans still outstanding into the next period.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "busobjects/CorpLoan.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"
#include "taxdata/daynumber.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class LoansToParticipatorsRunTest : public DataFolderTest {
protected:
    void TearDown() override {
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // The demo's client `id` alone, its periods given the loans by index.
    json Client(const std::string& id, const std::vector<json>& loansByPeriod) const {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == id) client = c;
        for (std::size_t i = 0; i < loansByPeriod.size() && i < client["periods"].size(); ++i)
            if (!loansByPeriod[i].is_null()) client["periods"][i]["loans_to_participators"] = loansByPeriod[i];
        demo["clients"] = json::array({client});
        return demo;
    }
    Result Import(const json& practice) {
        return Ctax("import " + Q(dir_) + " " + Q(Write("loans.json", practice.dump())));
    }
    // The text and the document of the tagged computation of the client's last period.
    void RunComputation(const std::string& id, std::string* text, std::string* document) {
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --event 1001 --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        *text = Slurp(out / (id + "-TaggedComputation-CTAP1.txt"));
        *document = Slurp(out / (id + "-TaggedComputation-CTAP1.xhtml"));
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

const json kAcmeLoans = json::array({
    {{"name", "Jane <Smith> & Co"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 10000}},
    {{"name", "Carl Other"},
     {"date", "2021-05-01"},
     {"brought_forward", 3000},
     {"after_9_months", {{"repaid", 500}, {"date", "2025-03-01"}}}},
});

TEST_F(LoansToParticipatorsRunTest, ADirectorsLoanOf2023GivesTheNoteAt33Point75PercentAndTheSummarysTax) {
    ASSERT_EQ(Import(Client("ACME01", {kAcmeLoans})).code, 0);
    std::string text, document;
    ASSERT_NO_FATAL_FAILURE(RunComputation("ACME01", &text, &document));
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    EXPECT_TRUE(Has(text, "2 LOANS TO PARTICIPATORS AND ASSOCIATES")) << text;
    EXPECT_TRUE(Has(text, "Note 2 - Loans to Participators and")) << text;
    // 10,000 at 33.75%. The 500 repaid on the loan of 2021 brought forward is relief for 2021's period (at its
    // 32.5%, 162.50), not for this one: the tax stays 3,375.00, and the computation says where the relief goes.
    EXPECT_TRUE(Has(text, "\u00a310,000.00 x 33.75%")) << text;
    EXPECT_TRUE(Has(text, "\u00a33,375.00")) << text;
    EXPECT_FALSE(Has(text, "\u00a3500.00 x 32.5%")) << text;
    EXPECT_FALSE(Has(text, "\u00a33,212.50")) << text;
    EXPECT_TRUE(Has(text, "Tax payable on loans to participators")) << text;
    const Result computed = Ctax("compute " + Q(dir_) + " --client ACME01");
    EXPECT_TRUE(Has(computed.out,
                    "the relief of \u00a3162.50 on Carl Other's loan of 01/05/2021 (\u00a3500.00 repaid, "
                    "released or written off by 01/03/2025, at 32.50%) is given for the period the loan "
                    "was made in"))
        << computed.out;
    // The name is escaped in the document and the contexts are numbered, never named after the participant.
    EXPECT_TRUE(Has(document, "Jane &lt;Smith&gt; &amp; Co")) << document;
    EXPECT_TRUE(Has(document, "_Loan1\"")) << document;
    EXPECT_TRUE(Has(document, "_Loan2\"")) << document;
    EXPECT_FALSE(Has(document, "Jane_")) << document;
    const fs::path xhtml = Write("acme.xhtml", document);
    EXPECT_EQ(std::system(("xmllint --noout " + Q(xhtml) + " 2>/dev/null").c_str()), 0);

    // The report of the loans alone prints the same note.
    const Result report = Ctax("report " + Q(dir_) + " --client ACME01 --row 15 --out " + Q(dir_ / "row15"));
    ASSERT_EQ(report.code, 0) << report.err << report.out;
    EXPECT_TRUE(Has(Slurp(dir_ / "row15" / "ACME01-LoansToParticipators.txt"), "LOANS TO PARTICIPATORS AND ASSOCIATES"));

    // Imported again without loans, the client has none left.
    ASSERT_EQ(Import(Client("ACME01", {})).code, 0);
    ASSERT_NO_FATAL_FAILURE(RunComputation("ACME01", &text, &document));
    EXPECT_FALSE(Has(text, "LOANS TO PARTICIPATORS")) << text;
    EXPECT_FALSE(Has(text, "Tax payable on loans to participators")) << text;
}

// What the loans reach: the computation's figures (the tax payable takes in the tax on the loans, box 480) and the
// loans to participators report (row 15).
std::string LoanOutputs(const fs::path& dir, const fs::path& out) {
    fs::remove_all(out);
    const Result computed = Ctax("compute " + Q(dir) + " --client ACME01 --json");
    EXPECT_EQ(computed.code, 0) << computed.err;
    const Result r = Ctax("report " + Q(dir) + " --client ACME01 --row 15 --out " + Q(out));
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    return computed.out + Slurp(out / "ACME01-LoansToParticipators.txt");
}

TEST_F(LoansToParticipatorsRunTest, ALoanKeyedOnThePagePrintsAsThePracticeFilesLoanDoes) {
    const json loan = json::array({{{"name", "Jane Smith"}, {"director", true}, {"date", "2023-06-01"},
                                    {"advanced", 10000}}});
    ASSERT_EQ(Import(Client("ACME01", {loan})).code, 0);
    const std::string fromFile = LoanOutputs(dir_, dir_ / "file");
    // 10,000 made in June 2023 at 33.75%: 3,375.00 of tax on the loans (box A3), in the tax payable (box 480).
    EXPECT_TRUE(Has(fromFile, "\u00a33,375.00")) << fromFile;
    EXPECT_TRUE(Has(fromFile, "Jane Smith")) << fromFile;

    ASSERT_EQ(Import(Client("ACME01", {})).code, 0);
    const fs::path keys = Write("loan.key",
                                "page 20\n"
                                "expect form Loans to Participators by Close Companies (CT600A)\n"
                                "set Participator or associate = Jane Smith\n"
                                "tick Director\n"
                                "set Date the loan was made = 01/06/2023\n"
                                "set Made in the period and outstanding at its end = 10,000\n"
                                "expect field Tax chargeable on loans (A20) = 3375\n"
                                "ok\nleave\n");
    const Result keyed = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keys));
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_EQ(LoanOutputs(dir_, dir_ / "keyed"), fromFile);

    // Opened again, the loan is there to change: cleared before the period's end instead, it bears no tax.
    const fs::path change = Write("change.key",
                                  "menu 40008\n"
                                  "expect field Participator or associate = Jane Smith\n"
                                  "set Made in the period and outstanding at its end = 0\n"
                                  "set Made and repaid, released or written off in the period = 10000\n"
                                  "expect field Tax chargeable on loans (A20) = 0\n"
                                  "ok\nleave\n");
    ASSERT_EQ(Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(change)).code, 0);
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("ACME01", &client));
    const auto loans = busobjects::GetCorpLoan(PMCO_INT_REF{kClientKindCompany, client.client_no},
                                               client.period_ids.back(), 1);
    EXPECT_TRUE(loans->GetReleasedDuringReturnPeriod());
    EXPECT_DOUBLE_EQ(loans->GetCorpLoansTotals().GetTaxDue(0), 0);
    kq::SetDataFolder("");
}

TEST_F(LoansToParticipatorsRunTest, ThePageRefusesALoanItCannotKeepAndCancelKeepsNothing) {
    ASSERT_EQ(Import(Client("ACME01", {})).code, 0);
    const fs::path keys = Write("bad.key",
                                "menu 40008\n"
                                "set Participator or associate = Jane Smith\n"
                                "set Date the loan was made = 01/06/2023\n"
                                "set Brought forward = 500\n"
                                "ok\n"
                                "expect box Loans to Participators by Close Companies (CT600A)\n"
                                "answer OK\n"
                                "cancel\nanswer Yes\nleave\n");
    const fs::path transcript = dir_.string() + "_bad.txt";
    written_.push_back(transcript);
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keys) + " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_TRUE(Has(t, "a loan made in the period is not brought forward into it")) << t;
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("ACME01", &client));
    EXPECT_FALSE(busobjects::GetCorpLoan(PMCO_INT_REF{kClientKindCompany, client.client_no},
                                         client.period_ids.back(), 1)
                     ->IsPopulated());
    kq::SetDataFolder("");
}

// The page opened while the loans' file cannot be read for want of permission says so through the read, and its own
// box does not call the file damaged; the loans are shown nowhere and kept as they were. The superuser reads every
// file: the page is then opened as "nobody", to whom the folder belongs but for the loans' file.
TEST_F(LoansToParticipatorsRunTest, ThePageOverAnUnreadableLoansFileNamesThePermissionNotDamage) {
    ASSERT_EQ(Import(Client("ACME01", {kAcmeLoans})).code, 0);
    const fs::path locked = dir_ / kCorpLoanParticipantsFile;
    ASSERT_TRUE(fs::exists(locked));
    const fs::path keys = Write("open.key", "page 20\nleave\n");
    const bool asNobody = ::geteuid() == 0;
    if (asNobody) {
        const Result reach = CtaxAs(true, {"--help"});
        if (reach.code == 126 || reach.code == 127) GTEST_SKIP() << "the user nobody cannot run " << CTAX_BINARY;
        ASSERT_EQ(::lchown(dir_.c_str(), 65534, 65534), 0);
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(locked.c_str(), 0, 0), 0);
        ASSERT_EQ(::chown(keys.c_str(), 65534, 65534), 0);
    }
    fs::permissions(locked, fs::perms::none);
    const Result r = CtaxAs(asNobody, {"run", dir_.string(), "--client", "ACME01", "--script", keys.string()});
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(Has(r.err, locked.string() + ": cannot be opened: Permission denied")) << r.err;
    EXPECT_TRUE(Has(r.err, "The loans to participators could not be read whole, so they are not shown.")) << r.err;
    EXPECT_FALSE(Has(r.err, "damaged")) << r.err;
    if (asNobody) {
        ASSERT_EQ(::lchown(dir_.c_str(), 0, 0), 0);
        for (const auto& e : fs::recursive_directory_iterator(dir_)) ASSERT_EQ(::lchown(e.path().c_str(), 0, 0), 0);
    }
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("ACME01", &client));
    std::vector<CorpLoanEntry> loans;
    ASSERT_TRUE(busobjects::ReadCorpLoans(PMCO_INT_REF{kClientKindCompany, client.client_no}, client.period_ids.back(),
                                          1, &loans));
    EXPECT_EQ(loans.size(), 2u);
    kq::SetDataFolder("");
}

TEST_F(LoansToParticipatorsRunTest, BadLoansAreRefusedWithTheirPlaceAndTheFolderUnchanged) {
    const std::string at = "$.clients[0].periods[0].loans_to_participators[0]";
    const json good = {{"name", "Jane"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 1000}};
    const struct {
        const char* what;
        json change;
        std::string expected;
    } cases[] = {
        {"not a date", {{"date", "2023-02-30"}}, at + ".date: not a date (YYYY-MM-DD)"},
        {"negative", {{"advanced", -5}}, at + ".advanced: must not be negative"},
        {"no name", {{"name", nullptr}}, at + ": missing field \"name\""},
        {"empty name", {{"name", ""}}, at + ".name: must not be empty"},
        {"long name", {{"name", std::string(57, 'x')}}, at + ".name: is longer than 56 characters"},
        {"no date", {{"date", nullptr}}, at + ": missing field \"date\""},
        {"after the period", {{"date", "2024-04-01"}}, at + ".date: falls after the period's end (2024-03-31)"},
        {"made before, advanced", {{"date", "2023-03-31"}},
         at + ".advanced: a loan made before the period is brought forward, not advanced in it"},
        {"made in, brought forward", {{"brought_forward", 10}},
         at + ".brought_forward: a loan made in the period is not brought forward into it"},
        {"repaid too much", {{"within_9_months", {{"repaid", 800}}}, {"after_9_months", {{"released", 300}}}},
         at + ": repaid, released or written off more than the loan"},
        {"within too late", {{"within_9_months", {{"repaid", 10}, {"date", "2025-01-01"}}}},
         at + ".within_9_months.date: must fall after the CTAP's end (2024-03-31) and by 2024-12-31"},
        {"after too early",
         {{"after_9_months", {{"repaid", 10}, {"date", "2024-12-31"}}}},
         at + ".after_9_months.date: must fall later than nine months after the CTAP's end (after 2024-12-31)"},
        {"brought forward, repaid before the CTAP",
         {{"date", "2022-05-01"},
          {"advanced", nullptr},
          {"brought_forward", 1000},
          {"within_9_months", {{"repaid", 10}, {"date", "2023-03-01"}}}},
         at + ".within_9_months.date: must fall after the CTAP's end (2024-03-31) and by 2024-12-31, or within the "
              "CTAP (2023-04-01 to 2024-03-31)"},
        // A repayment or release without its date would be relieved and then refused by the return's schema (the
        // CT600A states the date of each): refused here, naming the loan and the field.
        {"repaid without its date", {{"within_9_months", {{"repaid", 100}}}},
         at + ".within_9_months: missing field \"date\": the loan to Jane made 2023-06-01 is repaid without the date "
              "of the repayment or release"},
        {"released without its date", {{"after_9_months", {{"released", 50}}}},
         at + ".after_9_months: missing field \"date\": the loan to Jane made 2023-06-01 is released without the date "
              "of the repayment or release"},
        {"unknown field", {{"amount", 1}}, at + ".amount: unknown field"},
        {"director not a flag", {{"director", "yes"}}, at + ".director: must be true or false"},
    };
    for (const auto& c : cases) {
        json loan = good;
        for (auto it = c.change.begin(); it != c.change.end(); ++it) {
            if (it.value().is_null()) loan.erase(it.key());
            else loan[it.key()] = it.value();
        }
        ExpectImportRefused(c.what, Client("ACME01", {json::array({loan})}).dump(), c.expected);
    }
    // A loan repaid to the penny is not refused.
    json whole = good;
    whole["within_9_months"] = {{"repaid", 999.99}, {"released", 0.01}, {"date", "2024-06-30"}};
    EXPECT_EQ(Import(Client("ACME01", {json::array({whole})})).code, 0);
}

TEST_F(LoansToParticipatorsRunTest, EachLoanIsKeptUnderTheCTAPThatHoldsItsDate) {
    // LONG03's period of eighteen months: CTAP 1 to 30 June 2023, CTAP 2 to 31 December 2023.
    const json loans = json::array({
        {{"name", "Early"}, {"director", true}, {"date", "2022-08-01"}, {"advanced", 1000},
         {"within_9_months", {{"repaid", 100}, {"date", "2023-09-01"}}}},
        {{"name", "Late"}, {"date", "2023-08-01"}, {"advanced", 2000}},
        {{"name", "Older"}, {"date", "2020-01-01"}, {"brought_forward", 300}},
    });
    ASSERT_EQ(Import(Client("LONG03", {loans})).code, 0);
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("LONG03", &client));
    const PMCO_INT_REF ref{kClientKindCompany, client.client_no};
    const std::uint32_t period = client.client_no * 100 + 1;
    const auto first = busobjects::GetCorpLoan(ref, period, 1);
    const auto second = busobjects::GetCorpLoan(ref, period, 2);
    ASSERT_EQ(first->GetParticipants().size(), 2u);
    EXPECT_EQ(first->GetParticipants()[0]->GetName(), "Early");
    EXPECT_EQ(first->GetParticipants()[1]->GetName(), "Older");
    EXPECT_EQ(first->GetCTAPEndDate(), taxdata::DayNumber(2023, 6, 30));
    // 1,000 at 33.75% less 100 repaid: 303.75.
    EXPECT_DOUBLE_EQ(first->GetCorpLoansTotals().GetTaxDue(0), 303.75);
    ASSERT_EQ(second->GetParticipants().size(), 1u);
    EXPECT_EQ(second->GetParticipants()[0]->GetName(), "Late");
    EXPECT_DOUBLE_EQ(second->GetCorpLoansTotals().GetTaxDue(0), 675);
    kq::SetDataFolder("");

    // The repayment window follows the loan's CTAP: within nine months of 30 June 2023, not of the period's end.
    json late = loans;
    late[0]["within_9_months"]["date"] = "2024-04-01";
    ExpectImportRefused("within the period's window only", Client("LONG03", {late}).dump(),
                        "$.clients[0].periods[0].loans_to_participators[0].within_9_months.date: must fall after the "
                        "CTAP's end (2023-06-30) and by 2024-03-31");
}

TEST_F(LoansToParticipatorsRunTest, BringingThePeriodForwardCarriesTheLoansStillOutstanding) {
    const json loans = json::array({
        {{"name", "Sam Small"}, {"director", true}, {"date", "2021-03-01"}, {"advanced", 2500},
         {"within_9_months", {{"repaid", 1000}, {"date", "2022-06-30"}}}},
        {{"name", "Repaid Whole"}, {"date", "2021-04-01"}, {"advanced", 100},
         {"within_9_months", {{"released", 100}, {"date", "2022-03-31"}}}},
    });
    ASSERT_EQ(Import(Client("SMALL04", {loans})).code, 0);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const fs::path script = Write("bf.key", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n");
    const fs::path transcript = dir_.string() + "_t.txt";
    written_.push_back(transcript);
    const fs::path out = dir_ / "out";
    const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script) +
                          " --transcript " + Q(transcript) + " --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string t = Slurp(transcript);
    EXPECT_TRUE(Has(t, "Loans to Participators | Brought forward")) << t;
    const std::string report = Slurp(ReportFile(out, "SMALL04-BringForward", ".txt"));
    EXPECT_TRUE(Has(report, "Loans to Participators")) << report;
    EXPECT_TRUE(Has(report, "Sam Small")) << report;
    EXPECT_TRUE(Has(report, "1,500")) << report;
    EXPECT_FALSE(Has(report, "Repaid Whole")) << report;

    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("SMALL04", &client));
    const PMCO_INT_REF ref{kClientKindCompany, client.client_no};
    const auto loan = busobjects::GetCorpLoan(ref, client.client_no * 100 + 2, 1);
    ASSERT_EQ(loan->GetParticipants().size(), 1u);
    EXPECT_EQ(loan->GetParticipants()[0]->GetName(), "Sam Small");
    EXPECT_TRUE(loan->GetParticipants()[0]->IsDirector());
    EXPECT_DOUBLE_EQ(loan->GetParticipants()[0]->GetBroughtForward().GetValue(), 1500);
    EXPECT_EQ(loan->GetCTAPEndDate(), taxdata::DayNumber(2022, 12, 31));
    EXPECT_FALSE(loan->RequiredCT600A());
}

}  // namespace

namespace {

// GRANGE06's loan of 15,000 made in October 2023, 5,000 of it repaid on 28 June 2024, after the period: the loans
// outstanding at the period's end are 15,000 as the CT600A and the return state them, in the report of the loans
// (row 15) and the tagged computation's note alike, and the repayment after the period stands on its own.
TEST_F(LoansToParticipatorsRunTest, TheLoansOutstandingAtThePeriodsEndAreTheCT600AsAndTheRepaymentStandsApart) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result r = Ctax("report " + Q(dir_) + " --client GRANGE06 --row 15 --out " + Q(dir_ / "row15"));
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text, document;
    ASSERT_NO_FATAL_FAILURE(RunComputation("GRANGE06", &text, &document));
    for (const std::string& printed : {Slurp(dir_ / "row15" / "GRANGE06-LoansToParticipators.txt"), text}) {
        // The participant's line of the loans table.
        std::string line;
        std::istringstream lines(printed);
        for (std::string l; std::getline(lines, l);)
            if (Has(l, "Tom Grange") && Has(l, "15,000")) line = l;
        ASSERT_FALSE(line.empty()) << printed;
        std::istringstream words(line.substr(line.find("Tom Grange") + 10));
        std::vector<std::string> figures;
        for (std::string w; words >> w;) figures.push_back(w);
        // Made in the CTAP, outstanding at its end, repaid within nine months after it.
        EXPECT_EQ(figures, (std::vector<std::string>{"15,000", "15,000", "5,000"})) << printed;
        EXPECT_TRUE(Has(printed, "\u00a35,000.00 x 33.75%")) << printed;  // the relief on the repayment
    }
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
}

}  // namespace

namespace {

// GRANGE06's loan of 2 October 2023 (15,000, 5,000 repaid on 28 June 2024) is brought forward at 10,000 into the
// years to 31 March 2025 and 2026 with Edit > Bring Forward, and repaid on 30 June 2025, in the second of them. The
// repayment is keyed on that year's page 20 with its date. The loan's tax was charged for the year to 31 March
// 2024; the relief on its repayment (CTA 2010 s.458: 10,000 x 33.75% = 3,375.00, due nine months after 31 March
// 2026) is given for that year, so the later year's tax on loans stays 0.00, its return has no CT600A (HMRC's rules
// take its A45 and A70 only up to its own A20, nil here) and says where the relief goes, and the loan is not
// brought forward into the year to 31 March 2027. The practice file keying the same repayment gives the same.
class LoanRepaidInALaterYearTest : public LoansToParticipatorsRunTest {
protected:
    // GRANGE06 with its demo year and the three years after it (their figures the demo year's; no loans, group
    // relief or assets of their own); `laterLoans` the loans of the year to 31 March 2026.
    json FourYears(const json& laterLoans) const {
        json practice = Client("GRANGE06", {});
        json& client = practice["clients"][0];
        const json first = client["periods"][0];
        for (int year = 2024; year <= 2026; ++year) {
            json p = first;
            p.erase("loans_to_participators");
            p.erase("group_relief");
            p["start"] = std::to_string(year) + "-04-01";
            p["end"] = std::to_string(year + 1) + "-03-31";
            p["ctaps"] = json::array(
                {{{"declaration", first["ctaps"][0]["declaration"]}, {"summary", first["ctaps"][0]["summary"]}}});
            if (year == 2025 && !laterLoans.is_null()) p["loans_to_participators"] = laterLoans;
            client["periods"].push_back(p);
        }
        return practice;
    }
    std::string Keyed(const std::string& periodEnd, const std::string& script) {
        const fs::path transcript = dir_.string() + "_keyed.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client GRANGE06 --period " + periodEnd + " --script " +
                              Q(Write("keys.key", script)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    void BringForwardInto(const std::string& previousEnd, const std::string& end) {
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client GRANGE06 --period " + previousEnd).code, 0);
        const std::string t = Keyed(end, "menu 11848\nanswer Yes\npush Close\nleave\n");
        ASSERT_TRUE(Has(t, "row 15: Loans to Participators | Brought forward")) << t;
    }
    // The loans of the year to 31 March 2026 as kept.
    counted_ptr<CCorpLoan> LaterYearsLoans() {
        kq::SetDataFolder(dir_.string());
        host::ClientSummary client;
        EXPECT_TRUE(host::FindClient("GRANGE06", &client));
        counted_ptr<CCorpLoan> loans =
            busobjects::GetCorpLoan(PMCO_INT_REF{kClientKindCompany, client.client_no}, client.period_ids[2], 1);
        kq::SetDataFolder("");
        return loans;
    }
    // The later year's computation and its return, made and checked as the tax authority would.
    void ExpectRepaymentRelievedElsewhere(const std::string& label) {
        SCOPED_TRACE(label);
        const Result computed = Ctax("compute " + Q(dir_) + " --client GRANGE06 --period 2026-03-31");
        ASSERT_EQ(computed.code, 0) << computed.err;
        EXPECT_TRUE(Has(computed.out,
                        "the relief of \u00a33,375.00 on Tom Grange's loan of 02/10/2023 (\u00a310,000.00 "
                        "repaid, released or written off by 30/06/2025, at 33.75%) is given for the "
                        "period the loan was made in, by that period's return or a claim of its own: "
                        "it is not on this return"))
            << computed.out;
        const Result json = Ctax("compute " + Q(dir_) + " --client GRANGE06 --period 2026-03-31 --json");
        ASSERT_EQ(json.code, 0) << json.err;
        // No tax on loans beside the corporation tax, and the same words among the reliefs not taken as keyed.
        const nlohmann::json ctap = nlohmann::json::parse(json.out)["ctaps"][0];
        EXPECT_NEAR(ctap.value("tax_chargeable", -1.0), ctap.value("net_corporation_tax_liability", -2.0), 0.005);
        EXPECT_TRUE(Has(ctap["reliefs_limited"].dump(), "Tom Grange's loan of 02/10/2023")) << ctap.dump();
        const counted_ptr<CCorpLoan> loans = LaterYearsLoans();
        ASSERT_EQ(loans->GetParticipants().size(), 1u);
        EXPECT_DOUBLE_EQ(loans->GetParticipants()[0]->GetOutstandingAtEnd(), 0.0);
        const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
        EXPECT_DOUBLE_EQ(totals.GetTaxDue(0), 0.0);
        EXPECT_DOUBLE_EQ(totals.GetTotalOutstandingAtEnd(), 0.0);
        EXPECT_DOUBLE_EQ(totals.GetReliefAfter9Months(0), 0.0);
        EXPECT_DOUBLE_EQ(totals.GetReliefOnEarlierLoans(), 3375.0);
        EXPECT_FALSE(loans->RequiredCT600A());

        const Result made = Ctax("run " + Q(dir_) + " --client GRANGE06 --period 2026-03-31 --event 1005 --overwrite");
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_TRUE(Has(made.err, "Tom Grange's loan of 02/10/2023")) << made.err;
        const fs::path message = made.out.substr(0, made.out.find('\n'));
        ExpectFileable(message, dir_.string(), written_);
        const std::string xml = Slurp(message);
        EXPECT_FALSE(Has(xml, "<LoansToParticipators>")) << xml;
        EXPECT_FALSE(Has(xml, "CT600A")) << xml;
    }
    void SetUp() override {
        LoansToParticipatorsRunTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        LoansToParticipatorsRunTest::TearDown();
    }
    fs::path config_;
};

TEST_F(LoanRepaidInALaterYearTest, IsKeyedInItsYearAndRelievedForTheYearTheLoanWasMadeIn) {
    ASSERT_EQ(Import(FourYears(nullptr)).code, 0);
    ASSERT_EQ(UseTestGateway(dir_, config_, "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3",
                             Write("password.txt", "Gw-Sekr1t-4417\n")),
              "");
    ASSERT_NO_FATAL_FAILURE(BringForwardInto("2024-03-31", "2025-03-31"));
    ASSERT_NO_FATAL_FAILURE(BringForwardInto("2025-03-31", "2026-03-31"));
    // A loan made before the period is not cleared as made in it: the page says where the repayment goes.
    const std::string refused = Keyed("2026-03-31",
                                      "page 20\nset Made and repaid, released or written off in the "
                                      "period = 10,000\nok\nanswer OK\ncancel\nanswer Yes\n");
    EXPECT_TRUE(Has(refused, "key what was repaid, released or written off in the period as a repayment with its date"))
        << refused;
    // A date before the period is refused, naming the period.
    const std::string early = Keyed("2026-03-31",
                                    "page 20\nset Repaid after nine months = 10,000\n"
                                    "set Date of repayment after nine months = 30/06/2024\nok\n"
                                    "answer OK\ncancel\nanswer Yes\n");
    EXPECT_TRUE(Has(early,
                    "a repayment after nine months falls after 31/12/2026 (or within the period, 01/04/2025 "
                    "to 31/03/2026)"))
        << early;
    Keyed("2026-03-31",
          "page 20\n"
          "expect form Loans to Participators by Close Companies (CT600A)\n"
          "expect field Participator or associate = Tom Grange\n"
          "expect field Brought forward = 10,000.00\n"
          "set Repaid after nine months = 10,000\n"
          "set Date of repayment after nine months = 30/06/2025\n"
          "expect field Tax chargeable on loans (A20) = 0\n"
          "ok\nleave\n");
    ASSERT_NO_FATAL_FAILURE(ExpectRepaymentRelievedElsewhere("keyed"));
    // The year to 31 March 2027 brings nothing forward: the loan is repaid.
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client GRANGE06 --period 2026-03-31").code, 0);
    const std::string next = Keyed("2027-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    EXPECT_TRUE(Has(next, "row 15: Loans to Participators | Nothing to bring forward")) << next;

    // The same repayment in the practice file, on the loan as the bring forward left it.
    ASSERT_EQ(Import(FourYears(json::array({{{"name", "Tom Grange"},
                                             {"director", true},
                                             {"date", "2023-10-02"},
                                             {"brought_forward", 10000},
                                             {"after_9_months", {{"repaid", 10000}, {"date", "2025-06-30"}}}}})))
                  .code,
              0);
    ASSERT_NO_FATAL_FAILURE(ExpectRepaymentRelievedElsewhere("practice file"));
}

}  // namespace
