// Directors in the practice file: what the import refuses and keeps, and an adjustment to reconcile keyed through
// the module's menu with `ctax run --script` that a later run shows again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/datafolder.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "ctax_runner.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

// Works on the ACME01 client of the imported demo. A test that checks storage runs two scripts,
// each as its own `ctax run` on the same `dir_`: the first keys and leaves, the second opens the
// same menu, so what it shows has to come from the data folder. ImportDemo must come before the
// first script, as the scripts name a demo client.
class DirectorsRunTest : public DataFolderTest {
protected:
    // Hands the exit code back through `code`, which must not be null, and asserts nothing itself,
    // so the caller has to check it. The answer is the transcript with the run's error text after
    // it, which makes one string serve both for searching and as the failure message.
    std::string RunScript(const std::string& name, const std::string& text, int* code) {
        const fs::path script = Write(name, text);
        // The transcript lies beside the data folder, not inside it, and its name is built from
        // the script's: "adjust.key" gives `dir_` followed by "_adjust.key_transcript.txt". Two
        // runs in one test need different names, or they would share a transcript file.
        const fs::path transcript = dir_.string() + "_" + name + "_transcript.txt";
        written_.push_back(transcript);
        const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " +
                                Q(transcript));
        *code = run.code;
        return Slurp(transcript) + run.err;
    }
};

// Builds the practice file by joining text, so `directors` must be a whole JSON array and `period`
// either empty or members that start with their own comma, since it lands straight after the "end"
// date. With one client and one period, the paths in error messages start at `$.clients[0]` and
// `$.clients[0].periods[0]`.
std::string Client(const std::string& directors, const std::string& period = "") {
    return R"({"clients":[{"id":"D1","name":"Directors Ltd","accounts":[{"number":1000,"description":"Sales"}],)"
           R"("directors":)" +
           directors + R"(,"periods":[{"start":"2022-01-01","end":"2022-12-31")" + period + "}]}]}";
}

// The demo goes in first so that the folder holds records a refused import could disturb. All
// cases run in turn on that one folder.
TEST_F(DirectorsRunTest, BadDirectorsAreRefusedWholeAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    struct Case {
        const char* name;
        std::string text;
        // The path of the offending field and its message. Two of the National Insurance cases
        // give only the start of the message that the case of letters spells out.
        const char* expected;
    };
    // Each text is meant to break one rule only. The long name has 33 characters, one over the
    // limit; AB123456E is well formed but for its last letter; the repeated analysis id is
    // reported at the second director, index 1; and the last case uses account 43, not 1000, so
    // that the unknown director 9 is what gets refused.
    const Case cases[] = {
        {"unknown field", Client(R"([{"name":"ANNE","nino":"AB123456C"}])"),
         "$.clients[0].directors[0].nino: unknown field"},
        {"name longer than its field", Client(R"([{"name":"A NAME OF THIRTY-THREE CHARACTERS"}])"),
         "$.clients[0].directors[0].name: is longer than 32 characters"},
        {"no name", Client(R"([{"ni_number":"AB123456C"}])"), "$.clients[0].directors[0]: missing field \"name\""},
        {"NI number of letters", Client(R"([{"name":"ANNE","ni_number":"XYZ"}])"),
         "$.clients[0].directors[0].ni_number: is not a National Insurance number (two letters, six digits and a "
         "letter A to D, as QQ123456C)"},
        {"NI number of digits", Client(R"([{"name":"ANNE","ni_number":"123456789"}])"),
         "$.clients[0].directors[0].ni_number: is not a National Insurance number"},
        {"NI number ending in E", Client(R"([{"name":"ANNE","ni_number":"AB123456E"}])"),
         "$.clients[0].directors[0].ni_number: is not a National Insurance number"},
        {"resigned before appointed",
         Client(R"([{"name":"ANNE","appointed":"2022-05-01","resigned":"2022-04-01"}])"),
         "$.clients[0].directors[0].resigned: is before the director was appointed"},
        {"analysis id twice", Client(R"([{"name":"ANNE","analysis_id":3},{"name":"BOB","analysis_id":3}])"),
         "$.clients[0].directors[1].analysis_id: is given to another director"},
        {"analysis of another account",
         Client(R"([{"name":"ANNE"}])", R"(,"director_analysis":[{"account":1000,"kind":1,"total":-5}])"),
         "$.clients[0].periods[0].director_analysis[0].account: is not a directors' remuneration account"},
        {"analysis of an unknown director",
         Client(R"([{"name":"ANNE"}])", R"(,"director_analysis":[{"account":43,"kind":1,"director":9,"total":-5}])"),
         "$.clients[0].periods[0].director_analysis[0].director: names no director"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, c.text, c.expected);
}

// Imports with the command, then reads the director records directly in the test's own process.
TEST_F(DirectorsRunTest, DirectorsAreKeptInTheLedgersOrder) {
    const fs::path file = Write("directors.json", Client(R"([{"name":"ANNE SMITH","ni_number":"AB123456C",
        "appointed":"2022-03-01","order":2},{"name":"BOB JONES","analysis_id":7}])"));
    const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(r.code, 0) << r.err;
    // Points this process's record reads at the folder the import wrote, so it must come before
    // read_directors.
    kq::SetDataFolder(dir_.string());
    DIR_REC table[30] = {};
    // The client's number is the import's; read all clients' first slots through the only client there.
    int placed = 0;
    // Stops at the first client number whose read answers anything but 0, leaving `table` as that
    // read filled it. If none up to 99 does, `placed` stays 0 and the check for two directors ends
    // the test before the table is looked at.
    for (std::uint32_t client = 1; client < 100 && placed == 0; ++client)
        placed = CBT2021DataAccess::read_directors(table, PMCO_INT_REF{2, client}, 0, 999999, 30);
    // Reset before the assertions, because a failing ASSERT_EQ returns from the test at once and
    // would skip a reset placed after it.
    kq::SetDataFolder("");
    ASSERT_EQ(placed, 2);
    EXPECT_STREQ(table[0].name, "ANNE SMITH");
    EXPECT_STREQ(table[0].ni_number, "AB123456C");
    // Packed members are copied out before they are compared.
    const std::int32_t order = table[0].order_key;
    const std::uint32_t firstId = table[0].analysis_id, secondId = table[1].analysis_id;
    EXPECT_EQ(order, 2);
    // Anne's entry gives no analysis id and reads back as 1, while Bob's own 7 is kept.
    EXPECT_EQ(firstId, 1u);
    EXPECT_STREQ(table[1].name, "BOB JONES");
    EXPECT_EQ(secondId, 7u);
}

// The first script adds the adjustment, opens its row again to show it can be edited, cancels that
// form and closes the list with ok. The second only opens the list and cancels, so it keys nothing
// that could account for the text found.
TEST_F(DirectorsRunTest, AnAdjustmentKeyedThroughTheMenuIsShownAgainByTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    int code = -1;
    std::string transcript = RunScript("adjust.key",
                                       "menu 19027\n"
                                       "expect form Adjustments to Reconcile\n"
                                       "select 9203 = Click here to add adjustment\n"
                                       "expect form New Adjustment\n"
                                       "set Adjustment Description = Benefits in kind\n"
                                       "set Amount = 250.75\n"
                                       "ok\n"
                                       // the row's amount cell reads the whole pounds
                                       "dblclick 9203 = \u00a3251\n"
                                       "expect form Edit Adjustments\n"
                                       "cancel\n"
                                       "ok\n"
                                       "leave\n",
                                       &code);
    ASSERT_EQ(code, 0) << transcript;

    // Replaces the first transcript, which also holds the description because it was keyed there;
    // searching that one would prove nothing about storage.
    transcript = RunScript("again.key",
                           "menu 19027\n"
                           "expect form Adjustments to Reconcile\n"
                           "cancel\n"
                           "leave\n",
                           &code);
    ASSERT_EQ(code, 0) << transcript;
    EXPECT_NE(transcript.find("Benefits in kind"), std::string::npos) << transcript;
    // The 250.75 keyed is shown rounded to whole pounds, with zero pence.
    EXPECT_NE(transcript.find("\u00a3251.00"), std::string::npos) << transcript;
}

// Here the second script does the checking with its own `expect field` lines, so the test looks at
// the exit code and searches no transcript.
TEST_F(DirectorsRunTest, ThePAYEDetailsKeyedThroughTheMenuSurviveTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    int code = -1;
    std::string transcript = RunScript("details.key",
                                       "menu 19025\n"
                                       "expect form Remuneration Details\n"
                                       "set PAYE reference = 123/AB456\n"
                                       "tick 9027\n"
                                       "set 9023 = 15/07/2023\n"
                                       "ok\n"
                                       "leave\n",
                                       &code);
    // Fatal, since the second run has nothing to find if the first did not finish.
    ASSERT_EQ(code, 0) << transcript;
    transcript = RunScript("details2.key",
                           "menu 19025\n"
                           "expect form Remuneration Details\n"
                           "expect field PAYE reference = 123/AB456\n"
                           "expect field 9023 = 15/07/2023\n"
                           "cancel\n"
                           "leave\n",
                           &code);
    EXPECT_EQ(code, 0) << transcript;
}

}  // namespace
