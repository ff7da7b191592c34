// Postings keyed through `ctax run --script` reach the computation of the next `ctax compute --json` exactly as the
// same postings imported by `ctax import` do; Update Profits posts keyed turnover into the ledger's totals.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using namespace ctaxtest;

// The company of these tests with its period's `postings` (",\"postings\":[...]" or nothing); `totals` false leaves
// the ledger without account totals.
std::string Company(const std::string& postings, bool totals = true) {
    // Both optional parts bring their own leading comma, so leaving either out still gives valid
    // JSON: Company("") has totals and no postings, Company("", false) has neither. In the totals
    // income is positive and cost negative: sales 90000, entertaining -8000.
    return R"({"clients":[{"id":"POST01","name":"Post Ltd","accounts":[{"number":1000,"description":"Sales"},)"
           R"({"number":3300,"description":"Entertaining"}],)"
           R"("periods":[{"start":"2023-04-01","end":"2024-03-31")" +
           std::string(totals ? R"(,"totals":{"1000":90000,"3300":-8000})" : "") + postings + "}]}]}";
}

// A specific posting of 3,500 client entertaining keyed on the open page 43, left with OK and the module left.
constexpr const char* kKeyedEntertaining =
    "select Categories = Posting categories/Trade Expenses Disallowed/Specific posting\n"
    "push 1505\n"
    "set Description = Client entertaining\n"
    "set Amount = 3,500\n"
    "choose Expense Type = Depreciation\n"
    "ok\n"
    "ok\n"
    "leave\n";
// The same posting as the practice file gives it.
constexpr const char* kImportedEntertaining =
    R"(,"postings":[{"type":3,"amount":3500,"description":"Client entertaining"}])";

// Compares two routes to the same figures: a posting keyed by script into the data folder, and the
// same posting imported into a second folder. Each step is a separate `ctax` process, so the only
// thing that carries from keying to computing is what the folder has stored. A test first imports
// its company, takes a computation as the starting point where it needs one, keys, and computes
// again; whole `ctaps` lists are then compared, or the rise in trading profit is.
class PostingsRunTest : public DataFolderTest {
protected:
    // Returns the transcript followed by standard error, so that one string shows both what the
    // windows did and why the run failed; the exit code goes out through `code`, which must not be
    // null.
    std::string RunScript(const fs::path& folder, const std::string& keys, int* code) {
        const fs::path script = Write("postings.key", keys);
        const fs::path transcript = dir_.string() + "_postings_transcript.txt";
        const Result r = Ctax("run " + Q(folder) + " --client POST01 --script " + Q(script) + " --transcript " +
                              Q(transcript));
        *code = r.code;
        // If the run wrote no transcript the stream does not open, nothing is copied, and the
        // result is the error text alone.
        std::ifstream in(transcript);
        std::stringstream s;
        s << in.rdbuf();
        // The name is the same for each run of a test; removing the file keeps a later run that
        // writes none from being read as the earlier one.
        fs::remove(transcript);
        return s.str() + r.err;
    }
    json Compute(const fs::path& folder) {
        const Result r = Ctax("compute " + Q(folder) + " --client POST01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        // Output that is not JSON makes the parser throw, which gtest reports as a failure of the
        // test. Only the `ctaps` list is kept, so nothing else in the output takes part in the
        // comparisons.
        return json::parse(r.out)["ctaps"];
    }
    // Runs the keying script on the data folder, which must end normally, and computes again; `transcript` gets
    // what the person saw.
    json KeyAndCompute(const std::string& keys, std::string* transcript) {
        int code = -1;
        *transcript = RunScript(dir_, keys, &code);
        // Not fatal, and it cannot be in a function that returns a value: the computation still
        // runs and the caller's own checks add to the report.
        EXPECT_EQ(code, 0) << *transcript;
        return Compute(dir_);
    }
    // The trading profit of the one CTAP rose by `rise`.
    static void ExpectProfitRise(const json& before, const json& after, double rise, const std::string& transcript) {
        // The sizes must agree before element 0 is read from both lists; on a mismatch the ASSERT
        // leaves this helper, not the calling test.
        ASSERT_EQ(after.size(), before.size());
        // Only the first CTAP is compared, and by difference, so the test need not know what the
        // profit was to begin with. The comparison allows for the last few bits of rounding in the
        // subtraction.
        EXPECT_DOUBLE_EQ(after[0]["sch_d_case1"].get<double>() - before[0]["sch_d_case1"].get<double>(), rise)
            << transcript;
    }
    // The computation of the practice imported into a new data folder of its own.
    json ComputeImported(const std::string& practice) {
        const fs::path other = dir_.string() + "_imported";
        written_.push_back(other);
        const Result made = Ctax("init " + Q(other));
        // The import runs only when the folder was made; otherwise the failed `init` result stands
        // in for it, so the one check below covers both steps.
        const Result imported =
            made.code == 0 ? Ctax("import " + Q(other) + " " + Q(Write("imported.json", practice))) : made;
        if (imported.code != 0) {
            // Records the failure without an ASSERT, which a function returning a value cannot
            // use. The null JSON handed back then differs from any real list of CTAPs, so the
            // caller's comparison fails too.
            ADD_FAILURE() << "the practice was not imported: " << imported.err;
            return json();
        }
        return Compute(other);
    }
};

TEST_F(PostingsRunTest, AKeyedSpecificPostingComputesAsTheSameImportedPosting) {
    // The company goes in without any posting, so the one keyed below is the only one it has.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("keyed.json", Company("")))).code, 0);
    const json before = Compute(dir_);
    std::string t;
    // The expected form is checked before any key goes to it: the shared script that follows
    // relies on page 43 being open.
    const json keyed = KeyAndCompute("page 43\nexpect form Posting\n" + std::string(kKeyedEntertaining), &t);

    // The keyed posting chooses an Expense Type and the imported one gives none, so equality also
    // shows that this choice does not move the figures.
    EXPECT_EQ(keyed, ComputeImported(Company(kImportedEntertaining)));
    // Without this, the test would pass if both routes simply ignored the posting.
    EXPECT_NE(keyed, before) << "the keyed posting changed the computation";
}

TEST_F(PostingsRunTest, AKeyedPropertyExpenseComputesAsTheSameImportedPosting) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("keyed.json", Company("")))).code, 0);
    std::string t;
    // The tick matters: it is the keyed counterpart of the type 5 posting imported below, which
    // has no field for it. The next test keys the same expense without the tick and gets a loss to
    // carry forward.
    const json keyed = KeyAndCompute("page 43\n"
                                     "select Categories = Posting categories/Property Expenses/Specific posting\n"
                                     "push 1505\n"
                                     "set Description = Repairs\n"
                                     "set Amount = 1,200\n"
                                     "tick For the trade\n"
                                     "ok\n"
                                     "ok\n"
                                     "leave\n",
                                     &t);

    EXPECT_EQ(keyed, ComputeImported(Company(R"(,"postings":[{"type":5,"amount":1200,"description":"Repairs"}])")))
        << t;
}

TEST_F(PostingsRunTest, AKeyedPropertyLossThatNothingAbsorbsIsCarriedForwardOnce) {
    // Without totals, and the expense not the trade's, the company has no profit to set the loss against.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("keyed.json", Company("", false)))).code, 0);
    std::string t;
    // The same keys as in the test before, less the tick.
    const json keyed = KeyAndCompute("page 43\n"
                                     "select Categories = Posting categories/Property Expenses/Specific posting\n"
                                     "push 1505\n"
                                     "set Description = Repairs\n"
                                     "set Amount = 1,200\n"
                                     "ok\n"
                                     "ok\n"
                                     "leave\n",
                                     &t);
    // Element 0 is read next, so the list must hold exactly the one CTAP.
    ASSERT_EQ(keyed.size(), 1u) << t;
    // With no income the net figure is 0 - 1,200 = -1200, and since nothing absorbs it the whole
    // 1,200 is carried forward, there as a positive amount.
    EXPECT_DOUBLE_EQ(keyed[0]["sch_a_losses_cf"].get<double>(), 1200) << t;
    EXPECT_DOUBLE_EQ(keyed[0]["sch_a_net"].get<double>(), -1200) << t;
    // The loss the window stored is counted once however often the period is computed again.
    EXPECT_EQ(Compute(dir_), keyed);
}

TEST_F(PostingsRunTest, AKeyedMiscellaneousLossComputesAsTheSameImportedPosting) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("keyed.json", Company("")))).code, 0);
    // Kept for the last check, which proves that the loss moved the figures at all.
    const json before = Compute(dir_);
    int code = -1;
    // The minus sign is keyed in front of an amount with a thousands comma and must arrive as the
    // -2500 that the import gives as a plain number.
    const std::string t = RunScript(dir_,
                                    "page 43\n"
                                    "select Categories = Posting categories/Miscellaneous Income/Specific posting\n"
                                    "push 1505\n"
                                    "set Description = Sublet loss\n"
                                    "set Amount = -2,500\n"
                                    "ok\n"
                                    "ok\n"
                                    "leave\n",
                                    &code);
    EXPECT_EQ(code, 0) << t;
    const json keyed = Compute(dir_);

    const fs::path other = dir_.string() + "_imported";
    written_.push_back(other);
    // The second folder needs its own `init` before it can take an import.
    ASSERT_EQ(Ctax("init " + Q(other)).code, 0);
    const std::string posting = R"(,"postings":[{"type":1,"amount":-2500,"description":"Sublet loss"}])";
    ASSERT_EQ(Ctax("import " + Q(other) + " " + Q(Write("imported.json", Company(posting)))).code, 0);
    EXPECT_EQ(keyed, Compute(other)) << t;
    EXPECT_NE(keyed, before) << t;
}

TEST_F(PostingsRunTest, DirectorsRemunerationNotPaidKeyedOnPage43IsAddedBack) {
    // Company cannot be used here, as the test needs a director and an account for the
    // remuneration. The period charges 5,000, enough to cover the 2,000 that is later keyed as
    // unpaid.
    const std::string company =
        R"({"clients":[{"id":"POST01","name":"Post Ltd","accounts":[{"number":1000,"description":"Sales"},)"
        R"({"number":335,"description":"Directors' remuneration"}],)"
        R"("directors":[{"name":"Jane Smith","ni_number":"AB123456C"}],)"
        R"("periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":90000,"335":-5000}}]}]})";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("company.json", company))).code, 0);
    const json before = Compute(dir_);
    std::string t;
    // The director is picked by the label in the list, number included. Checking for the Edit
    // Director form makes sure that the amount is not keyed into the page beneath.
    const json after = KeyAndCompute("page 43\n"
                                     "select Categories = Posting categories/Directors' Remuneration\n"
                                     "select Postings = 1. Jane Smith\n"
                                     "push 1503\n"
                                     "expect form Edit Director\n"
                                     "set 1616 = 2,000\n"
                                     "ok\n"
                                     "ok\n"
                                     "leave\n",
                                     &t);
    // Of the 5,000 charged, the 2,000 not paid is disallowed, so the trading profit rises by
    // exactly that.
    ExpectProfitRise(before, after, 2000.0, t);
}

TEST_F(PostingsRunTest, AClientWithoutPostingEntriesGetsThemAndComputesAKeyedPosting) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("company.json", Company("")))).code, 0);
    // The ledger and the business-tax posting file hold nothing: no entry, no line, no posting.
    std::vector<fs::path> files;
    // The paths are gathered before any file is changed, because SQLite may create journal files
    // in this same folder while it deletes.
    for (const auto& e : fs::directory_iterator(dir_ / "postings"))
        if (e.path().extension() == ".kql") files.push_back(e.path());
    // Stops the test if the folder is laid out differently, before rows are deleted from files it
    // does not mean to touch.
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& f : files) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(f.string().c_str(), &db), SQLITE_OK);
        // Deletes the rows but keeps the table, so the files still open as valid databases that
        // happen to be empty.
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM records", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the script runs, so that this process holds no handle on a file the `ctax`
        // process is about to write.
        sqlite3_close(db);
    }
    std::string t;
    // Two boxes with the same title come up one after the other, and both need a yes before page
    // 43 can be opened.
    const json keyed = KeyAndCompute("expect box Business Tax Posting Entry\n"
                                     "answer yes\n"
                                     "expect box Business Tax Posting Entry\n"
                                     "answer yes\n"
                                     "page 43\n" +
                                     std::string(kKeyedEntertaining),
                                     &t);

    // The new ledger holds no totals: the same company without totals, with the posting imported.
    EXPECT_EQ(keyed, ComputeImported(Company(kImportedEntertaining, false))) << t;
}

TEST_F(PostingsRunTest, UpdateProfitsRaisesTheTradingProfitByTheKeyedTurnover) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("company.json", Company("")))).code, 0);
    const json before = Compute(dir_);
    std::string t;
    // The warning has to be answered before the form appears, hence the order of the steps.
    const json after = KeyAndCompute("menu 29015\n"
                                     "expect box Warning\n"
                                     "answer yes\n"
                                     "expect form Update Profits\n"
                                     "set Turnover = 50,000\n"
                                     "ok\n"
                                     "leave\n",
                                     &t);
    // The keyed turnover adds to the 90,000 of sales already in the ledger: the profit goes up by
    // 50,000. Had it replaced the sales, the profit would have fallen by 40,000.
    ExpectProfitRise(before, after, 50000.0, t);

    // An unchanged OK posts nothing more.
    EXPECT_EQ(KeyAndCompute("menu 29015\nanswer yes\nexpect field Turnover = 50,000.00\nok\nleave\n", &t), after);
}

}  // namespace
