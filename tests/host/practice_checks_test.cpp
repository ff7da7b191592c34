// The practice file is checked whole before anything is written: a figure that would be read wrongly, a misspelt
// field, a text that would be cut, a date or period the module cannot take, a key or a trade id given twice are refused with
// their place in the file, and the data folder is left as it was. Input files have a size limit, and `ctax run`
// refuses what it cannot honour.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// One company with one account and one period; `fields` goes into the client, `period` into its period.
std::string Client(const std::string& fields, const std::string& period,
                   const std::string& dates = R"("start":"2022-01-01","end":"2022-12-31")") {
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // `fields` begins with a name. If so the default is left out; otherwise the object would hold
    // the key twice and be refused for that instead. A name placed later in `fields` is not
    // noticed.
    const std::string name = fields.rfind("\"name\":", 0) != 0 ? R"("name":"X",)" : "";
    // The pieces are joined as they stand, so the caller supplies the commas: `fields` must end
    // with one and `period` must begin with one, or both may be empty.
    return R"({"clients":[{"id":"X1",)" + name + R"("accounts":[{"number":1000,"description":"Sales"}],)" + fields +
           R"("periods":[{)" + dates + period + "}]}]}";
}

// `n` counts copies, not bytes: 21 copies of a two-byte letter make 42 bytes. Zero or less gives
// an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `name` tells the cases apart when one fails, `text` is the whole practice file, and `expected`
// is the place in the file with the message, often only its first words.
struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

// The demo practice is imported first, so each refused file meets a data folder that already holds
// clients. Tests build small practice files that are wrong in one respect, mostly through Client,
// and hand them to ExpectImportRefused; some also import a file lying exactly on the limit, to pin
// the accepted side. Shell is for the command lines that need a pipe or an environment variable.
class PracticeChecksTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    void ExpectAllRefused(const std::vector<Case>& cases) {
        for (const Case& c : cases) ExpectImportRefused(c.name, c.text, c.expected);
    }
    // Runs a shell command line with `ctax` as $CTAX; the exit code and standard error.
    Result Shell(const std::string& line) {
        const std::string err = dir_.string() + "_shell.err";
        written_.push_back(err);
        // The parentheses make one group of the line, so the redirections cover every command of a
        // pipeline. Exporting CTAX lets the line start the program by name, with settings such as
        // CTAX_INPUT_LIMIT put in front for that run alone.
        const std::string cmd =
            "CTAX='" + std::string(CTAX_BINARY) + "'; export CTAX; (" + line + ") >/dev/null 2>'" + err + "'";
        const int status = std::system(cmd.c_str());
        Result r;
        // The value from `system` is a wait status and not the exit code itself. A shell that did
        // not end normally gives -1, which cannot be taken for the 1 of a refusal. For a pipeline
        // the code is that of its last command, here `ctax`.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = Slurp(err);
        return r;
    }
};

TEST_F(PracticeChecksTest, AccountNumbersOfTotalsAreExactDecimalNumbersOfTheChart) {
    const std::string totals = "$.clients[0].periods[0].totals.";
    // Many of these keys are 1000 to a lenient reader: "01000", "1e3", "1000.0" and "0x3e8" all
    // have that value in some notation. Account 1000 is in the chart, so such a reader would
    // accept them silently. 0 and 1000000 are plain numbers but are refused as well.
    std::vector<Case> cases;
    // 4294968296 is 1000 more than 2^32: read into 32 bits it would be account 1000.
    for (const char* key : {"4294968296", " +1000", "+1000", "01000", "1000 ", "-1000", "1e3", "1000.0", "0x3e8",
                            "0", "1000000", ""})
        cases.push_back({key, Client("", std::string(R"(,"totals":{")") + key + R"(":5})"),
                         totals + key + ": not an account number"});
    // A proper number gets past the first check and fails the second, with a message of its own,
    // because the client's only account is 1000.
    cases.push_back({"not in the chart", Client("", R"(,"totals":{"2000":5})"),
                     totals + "2000: account 2000 is not in the client's chart"});
    ExpectAllRefused(cases);
}

TEST_F(PracticeChecksTest, UnknownFieldsAreRefusedAtEveryLevel) {
    // Client writes an accounts list itself, so a case with a faulty account cannot use it: the
    // second list would be refused as a repeated key. This helper leaves accounts and periods to
    // the case.
    const auto practice = [](const std::string& client) {
        return R"({"clients":[{"id":"X1","name":"X",)" + client + "}]}";
    };
    // This piece and the period below are left open, so a case can add a field before it closes
    // the object and the list.
    const std::string account = R"("accounts":[{"number":1000,"description":"Sales")";
    const std::string period = R"("periods":[{"start":"2022-01-01","end":"2022-12-31")";
    // The place ends with the misspelt key itself. In the last case the key holds a control
    // character, and the message must show it as an escape, not send it raw to the terminal.
    ExpectAllRefused({
        {"top level", R"({"clients":[],"client":[]})", "$.client: unknown field"},
        {"client", Client(R"("adress":["1 High St"],)", ""), "$.clients[0].adress: unknown field"},
        {"period", Client("", R"(,"trading_loses_brought_forward":5000)"),
         "$.clients[0].periods[0].trading_loses_brought_forward: unknown field"},
        {"account", practice(account + R"(,"grup":305}],)" + period + "}]"),
         "$.clients[0].accounts[0].grup: unknown field"},
        {"posting", Client("", R"(,"postings":[{"type":3,"amount":5,"acount":1000}])"),
         "$.clients[0].periods[0].postings[0].acount: unknown field"},
        {"trade", Client(R"("trades":[{"id":1,"name":"T","begin":"2020-01-01"}],)", ""),
         "$.clients[0].trades[0].begin: unknown field"},
        {"transaction",
         Client(R"("transactions":[{"type":16,"date":"2022-10-14","ctap_end":"2022-12-31","amount":5,"note":"x"}],)",
                ""),
         "$.clients[0].transactions[0].note: unknown field"},
        {"control character in the key", Client("", ",\"x\\u0001\":1"), "$.clients[0].periods[0].x\\u0001: unknown field"},
    });
}

TEST_F(PracticeChecksTest, AmountsAreFiniteAndAtMostTenTrillion) {
    // The limit is 10^13 in either direction. Near that size neighbouring doubles lie about 0.002
    // apart, so the case that is one penny over is still a different number from the limit and can
    // be told from it.
    const std::string p = "$.clients[0].periods[0].";
    ExpectAllRefused({
        {"total of 1e308", Client("", R"(,"totals":{"1000":1e308})"),
         p + "totals.1000: must be an amount from -10000000000000 to 10000000000000"},
        {"total just past the limit", Client("", R"(,"totals":{"1000":-10000000000000.01})"),
         p + "totals.1000: must be an amount"},
        {"total as text", Client("", R"(,"totals":{"1000":"5"})"), p + "totals.1000: must be an amount"},
        {"posting", Client("", R"(,"postings":[{"type":3,"amount":-1e300}])"), p + "postings[0].amount: must be"},
        {"losses brought forward", Client("", R"(,"trading_losses_brought_forward":1e14)"),
         p + "trading_losses_brought_forward: must not be more than 10000000000000"},
        {"capital gains", Client("", R"(,"ctaps":[{"chargeable_gains":2e13}])"),
         p + "ctaps[0].chargeable_gains: must not be more than"},
        {"UITF40 adjustment", Client(R"("uitf40_adjustment":-1e15,)", ""), "$.clients[0].uitf40_adjustment: must be"},
        {"transaction",
         Client(R"("transactions":[{"type":16,"date":"2022-10-14","ctap_end":"2022-12-31","amount":1e20}],)", ""),
         "$.clients[0].transactions[0].amount: must be"},
        // Past a double's range the reader itself refuses the number.
        {"1e400", Client("", R"(,"totals":{"1000":1e400})"), "$: not valid JSON (number overflow"},
    });
}

TEST_F(PracticeChecksTest, NamesAndAddressLinesAreWholeTextsThatFitTheirRecords) {
    const std::string e = "\xC3\xA9";  // é: two bytes of UTF-8
    // A text has to pass two measures, characters and UTF-8 bytes. 41 plain letters fail the
    // first; 21 accented ones are well under 40 characters but take 42 bytes and fail the second.
    // The fourth address line and the sixth have smaller limits, 25 and 8. The NUL is written as a
    // JSON escape, so it appears only once the file is parsed.
    ExpectAllRefused({
        {"NUL in the name", Client(R"("name":"Acme\u0000 Holdings",)", ""),
         "$.clients[0].name: must not hold a NUL character"},
        {"NUL in an address line", Client(R"("address":["1 High St\u0000Flat 2"],)", ""),
         "$.clients[0].address[0]: must not hold a NUL character"},
        {"address line of 41 characters", Client(R"("address":[")" + Repeat("a", 41) + R"("],)", ""),
         "$.clients[0].address[0]: is longer than 40 characters"},
        {"accented address line", Client(R"("address":["x", ")" + Repeat(e, 21) + R"("],)", ""),
         "$.clients[0].address[1]: takes 42 bytes in UTF-8, more than the 40 its record holds"},
        {"town", Client(R"("address":["1","2","3",")" + Repeat("t", 26) + R"("],)", ""),
         "$.clients[0].address[3]: is longer than 25 characters"},
        {"postcode", Client(R"("address":["1","2","3","Leeds","","LS10 1ABC"],)", ""),
         "$.clients[0].address[5]: is longer than 8 characters"},
        {"seven lines", Client(R"("address":["1","2","3","4","5","6","7"],)", ""),
         "$.clients[0].address: must be a list of at most 6 lines"},
        {"name of 41 characters", Client(R"("name":")" + Repeat("n", 41) + R"(",)", ""),
         "$.clients[0].name: is longer than 40 characters"},
        {"accented name", Client(R"("name":")" + Repeat(e, 21) + R"(",)", ""),
         "$.clients[0].name: takes 42 bytes in UTF-8"},
    });
}

TEST_F(PracticeChecksTest, TextsAtTheirLimitsAreKeptWhole) {
    const std::string e = "\xC3\xA9";
    const std::string name = Repeat(e, 20);  // 20 characters, 40 bytes
    // Everything here sits exactly on its limit: a name of 40 bytes, a first line of 40 letters, a
    // town of 25, a postcode of 8 with its space, and a total of 10^13. One more of any of them is
    // refused in the tests above.
    const fs::path file = Write("whole.json", R"({"clients":[{"id":"W1","name":")" + name +
                                                  R"(","address":[")" + Repeat("a", 40) + R"(","","",")" +
                                                  Repeat("t", 25) + R"(","","LS10 1AB"],)" +
                                                  R"("accounts":[{"number":1000,"description":"Sales"}],)" +
                                                  R"("periods":[{"start":"2022-01-01","end":"2022-12-31",)" +
                                                  R"("totals":{"1000":10000000000000}}]}]})");
    const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(r.code, 0) << r.err;
    const json clients = json::parse(Ctax("clients " + Q(dir_) + " --json").out);
    // The loop checks nothing if W1 is absent, so the flag turns a missing client into a failure.
    bool found = false;
    for (const json& c : clients)
        if (c["id"] == "W1") {
            found = true;
            EXPECT_EQ(c["name"].get<std::string>(), name);
        }
    EXPECT_TRUE(found);
}

TEST_F(PracticeChecksTest, OtherModulesBusinessTypesAreRefused) {
    // These three lie inside the accepted range of 8000 to 8005 and are still refused, with a
    // message different from the one for 8006, which is out of the range.
    std::vector<Case> cases;
    for (const char* type : {"8000", "8001", "8003"})
        cases.push_back({type, Client(std::string(R"("business_type":)") + type + ",", ""),
                         std::string("$.clients[0].business_type: business type ") + type +
                             " belongs to another business-tax module"});
    cases.push_back({"out of range", Client(R"("business_type":8006,)", ""),
                     "$.clients[0].business_type: must be from 8000 to 8005"});
    ExpectAllRefused(cases);
}

TEST_F(PracticeChecksTest, DatesAreStrictAndAPeriodRunsForAtMostTwoYears) {
    // The near misses aim at lenient parsing: "2012-05-+4" has the right length and its dashes in
    // the right places, 2011 has no 29 February, and the last date begins with full-width digits
    // that only look like a 2 and a 0.
    std::vector<Case> cases;
    for (const char* date : {"2012-05-+4", "2012-05- 4", "+012-05-14", "2012-5-14", "2012-05-140", "2012/05/14",
                             "2012-02-30", "2011-02-29", "2012-00-10", "２０12-05-14"})
        cases.push_back({date, Client(std::string(R"("incorporated":")") + date + R"(",)", ""),
                         "$.clients[0].incorporated: not a date (YYYY-MM-DD)"});
    // Puts its own dates in place of Client's default pair; nothing else in the file is at fault.
    const auto period = [](const char* start, const char* end) {
        return Client("", "", std::string(R"("start":")") + start + R"(","end":")" + end + "\"");
    };
    // The last day allowed is the one before the second anniversary: from 2021-01-01 that is
    // 2022-12-31, so an end on the anniversary itself, the next case, is already a day too long.
    cases.push_back({"two years and two days", period("2021-01-01", "2023-01-02"),
                     "$.clients[0].periods[0].end: a period runs for at most two years (to 2022-12-31)"});
    cases.push_back({"two years and a day", period("2021-01-01", "2023-01-01"),
                     "$.clients[0].periods[0].end: a period runs for at most two years"});
    // 2022 has no 29 February, so the two years end on the 28th, and 1 March is one day over.
    cases.push_back({"from 29 February", period("2020-02-29", "2022-03-01"),
                     "$.clients[0].periods[0].end: a period runs for at most two years (to 2022-02-28)"});
    // Counting 730 days would give the wrong end here, because the period contains 29 February
    // 2020: the limit goes by the calendar and falls on 2021-02-28.
    cases.push_back({"over a leap day", period("2019-03-01", "2021-03-01"),
                     "$.clients[0].periods[0].end: a period runs for at most two years (to 2021-02-28)"});
    ExpectAllRefused(cases);

    // Exactly two years passes, through a leap year and from 29 February.
    for (const auto& [start, end] : {std::pair{"2019-03-01", "2021-02-28"}, std::pair{"2020-02-29", "2022-02-28"}}) {
        const fs::path file = Write("two.json", period(start, end));
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        // Not fatal, so that both pairs are tried; the message says which one failed.
        EXPECT_EQ(r.code, 0) << start << " to " << end << ": " << r.err;
    }
}

TEST_F(PracticeChecksTest, AKeyGivenTwiceInOneObjectIsRefused) {
    // The place names the repeated key with the index of its own client: in the fourth case the
    // fault is in clients[1], although clients[0] lacks a name. So the repeat is found before the
    // fields are checked. For the 100 nested lists the place has 64 steps, which is the 65th list
    // and the first beyond the limit.
    ExpectAllRefused({
        {"client id", R"({"clients":[{"id":"X1","id":"X2","name":"X"}]})",
         "$.clients[0].id: the key is given twice in one object"},
        {"account total", Client("", R"(,"totals":{"1000":5,"1000":6})"),
         "$.clients[0].periods[0].totals.1000: the key is given twice in one object"},
        {"top level", R"({"clients":[],"clients":[]})", "$.clients: the key is given twice in one object"},
        {"second client", R"({"clients":[{"id":"A"},{"id":"B","name":"b","name":"c"}]})",
         "$.clients[1].name: the key is given twice in one object"},
        // The same key in two objects is no fault: the file is refused only for what follows.
        {"same key in two objects", R"({"clients":[{"id":"A"},{"id":"B"}]})", "$.clients[0]: missing field \"name\""},
        {"nested too deep", Repeat("[", 100) + Repeat("]", 100), "$" + Repeat("[0]", 64) + ": nested more than 64 levels deep"},
        {"not JSON", R"({"clients":[]} x)", "$: not valid JSON (at byte"},
    });
}

// A trade id names one trade of the company: given to two, it is refused at the second, before anything that names
// the trade is looked at.
TEST_F(PracticeChecksTest, ATradeIdGivenTwiceIsRefusedAtTheId) {
    // The asset names trade 1, which two trades claim in the first case. The expected place is the
    // second trade's id, not the asset that refers to it.
    const std::string asset = R"(,"assets":[{"group":100,"number":1,"description":"Press","purchased":"2022-04-01",)"
                              R"("price":12000,"pool":"M","trade":1}])";
    // The message points back to the first holder of the id, wherever it stands: in the second
    // case that is trades[0], two places earlier, with an unrelated trade between them.
    ExpectAllRefused({
        {"two trades 1",
         Client(R"("trades":[{"id":1,"name":"Widgets"},{"id":1,"name":"Gadgets"}],)", asset),
         "$.clients[0].trades[1].id: is given to another trade of the company (trades[0], \"Widgets\")"},
        {"the third as the first",
         Client(R"("trades":[{"id":7,"name":"Widgets"},{"id":2,"name":"Gadgets"},{"id":7,"name":"Gizmos"}],)", ""),
         "$.clients[0].trades[2].id: is given to another trade of the company (trades[0], \"Widgets\")"},
    });
    // Ids of their own are taken.
    const fs::path file = Write("trades.json", Client(R"("trades":[{"id":1,"name":"Widgets"},{"id":2,"name":"Gadgets"}],)", ""));
    const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PracticeChecksTest, IdsDifferIgnoringCaseUnlessTheClientIsReplaced) {
    // Counted before the import: replacing a client leaves the number unchanged, while adding one
    // beside it would raise it by one.
    const size_t before = json::parse(Ctax("clients " + Q(dir_) + " --json").out).size();
    // "acme01" is the demo's ACME01: it replaces it under the new spelling rather than standing beside it.
    const fs::path file = Write("acme.json", R"({"clients":[{"id":"acme01","name":"Acme Again",)"
                                             R"("accounts":[{"number":1000,"description":"Sales"}],)"
                                             R"("periods":[{"start":"2023-04-01","end":"2024-03-31"}]}]})");
    const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(r.code, 0) << r.err;
    const json clients = json::parse(Ctax("clients " + Q(dir_) + " --json").out);
    EXPECT_EQ(clients.size(), before);
    // Both spellings are counted, so the test fails if the old one is still there, if both are, or
    // if neither is.
    int acme = 0;
    for (const json& c : clients)
        if (c["id"] == "acme01" || c["id"] == "ACME01") {
            ++acme;
            EXPECT_EQ(c["id"], "acme01");
            EXPECT_EQ(c["name"], "Acme Again");
        }
    EXPECT_EQ(acme, 1);
    // Two spellings of one id in one file are one client given twice.
    ExpectImportRefused("twice in the file",
                        R"({"clients":[{"id":"Z9","name":"A","accounts":[],"periods":[{"start":"2022-01-01",)"
                        R"("end":"2022-12-31"}]},{"id":"z9","name":"B","accounts":[],"periods":[{"start":)"
                        R"("2022-01-01","end":"2022-12-31"}]}]})",
                        "$.clients[1].id: duplicate client id \"z9\"");
}

TEST_F(PracticeChecksTest, AReimportOnAnotherChartIsRefused) {
    // "Acme01" is matched to the stored ACME01 without regard to case, so this is a re-import and
    // not a new client. The message uses the stored spelling of the id and shows the chart code in
    // capitals.
    ExpectImportRefused("another chart",
                        R"({"clients":[{"id":"Acme01","name":"Acme","chart":"othr",)"
                        R"("accounts":[{"number":1000,"description":"Sales"}],)"
                        R"("periods":[{"start":"2023-04-01","end":"2024-03-31"}]}]})",
                        "$.clients[0].chart: client ACME01 is on chart ELTD in the data folder and cannot be moved "
                        "to chart OTHR");
    // The client still computes as before.
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01").code, 0);
}

TEST_F(PracticeChecksTest, InputsLargerThanTheLimitAreRefused) {
    // A sparse file a byte past 256 MB: its size alone refuses it, nothing is read.
    const fs::path big = Write("big.json", "");
    // Growing the empty file sets its length to 268,435,457 bytes without writing them, so the
    // test costs hardly any disk space or time.
    fs::resize_file(big, std::uintmax_t{256} * 1024 * 1024 + 1);
    const Result r = Ctax("import " + Q(dir_) + " " + Q(big));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(big.string() + ": is larger than 256 MB"), std::string::npos) << r.err;

    // Taken after the large file is written, so what the cases below are compared with is the
    // folder as they find it.
    const auto before = Snapshot(dir_);
    const std::string d = Q(dir_);
    // A device or a pipe has no size to look up in advance, so these inputs can be refused only by
    // counting while reading. The environment variable lowers the limit to 100,000 bytes so that
    // the count is reached quickly. `yes` repeats its line for as long as someone reads, so a
    // reader without a limit would not finish.
    const struct {
        const char* name;
        std::string line;
        const char* expected;
    } cases[] = {
        {"/dev/zero as a practice file", "CTAX_INPUT_LIMIT=100000 $CTAX import " + d + " /dev/zero",
         "/dev/zero: is larger than 100000 bytes"},
        {"an endless pipe as a practice file",
         "yes '{\"clients\":[' | CTAX_INPUT_LIMIT=100000 $CTAX import " + d + " /dev/stdin",
         "/dev/stdin: is larger than 100000 bytes"},
        {"a folder as a practice file", "$CTAX import " + d + " " + d, "is a folder"},
        {"/dev/zero as a keying script", "CTAX_INPUT_LIMIT=100000 $CTAX run " + d + " --client ACME01 --script /dev/zero",
         "keying file /dev/zero is larger than 100000 bytes"},
        {"an endless pipe as a keying script",
         "yes 'menu 11842' | CTAX_INPUT_LIMIT=100000 $CTAX run " + d + " --client ACME01 --script /dev/stdin",
         "keying file /dev/stdin is larger than 100000 bytes"},
        {"a folder as a keying script", "$CTAX run " + d + " --client ACME01 --script " + d, "is a folder"},
    };
    for (const auto& c : cases) {
        const Result s = Shell(c.line);
        EXPECT_EQ(s.code, 1) << c.name << ": " << s.err;
        EXPECT_NE(s.err.find(c.expected), std::string::npos) << c.name << ": " << s.err;
        // This text would mean that the input had been read until memory ran out, and not stopped
        // at the limit.
        EXPECT_EQ(s.err.find("bad_alloc"), std::string::npos) << c.name;
    }
    // One comparison after the loop covers all the cases. With EXPECT_TRUE a difference does not
    // print both snapshots.
    EXPECT_TRUE(Snapshot(dir_) == before);
}

TEST_F(PracticeChecksTest, RunRefusesWhatItCannotHonour) {
    const fs::path script = Write("script.keys", "menu 11842\n");
    // Cut to 16 bits, 99999 would become 34463 and 65536 in the next file would become 0. The
    // error must name the number as it was keyed.
    const fs::path wrapping = Write("wrap.keys", "menu 99999\n");
    const fs::path wide = Write("wide.keys", "menu 65536\n");
    // This id fits in 16 bits but is not on the menu, and it stands before a valid command: the
    // run must fail at the first line, not pass because the second works.
    const fs::path absent = Write("absent.keys", "menu 12345\nmenu 11842\n");
    // Ends with a space so that a case can append its options; the run against the held lock uses
    // it as it is.
    const std::string run = "run " + Q(dir_) + " --client ACME01 ";
    const struct {
        const char* name;
        std::string args;
        const char* expected;
    } cases[] = {
        {"transcript in a missing folder", run + "--script " + Q(script) + " --transcript " + Q(dir_ / "no" / "t.txt"),
         "--transcript: cannot write"},
        {"transcript is a folder", run + "--script " + Q(script) + " --transcript " + Q(dir_),
         "is a folder, not a file"},
        {"menu id past 16 bits", run + "--script " + Q(wrapping), "there is no menu command 99999"},
        {"menu id of 16 bits and more", run + "--script " + Q(wide), "there is no menu command 65536"},
        {"menu id the menu does not hold", run + "--script " + Q(absent), "there is no menu command 12345 on the menu"},
    };
    for (const auto& c : cases) {
        const Result r = Ctax(c.args);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.name << ": " << r.err;
    }
    // Another user holds ACME01's period (client 1, period id 101): the run that should load it says why it could
    // not, and fails.
    fs::create_directories(dir_ / "locks");
    // The file name is made of the client and period numbers given above. Close-on-exec keeps the
    // `ctax` process from inheriting the descriptor, so this test alone holds the lock.
    const int lock = ::open((dir_ / "locks" / "1-101.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    // `flock` belongs to the open file, so the other process, which opens the file for itself,
    // meets the lock as another user's would.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Has to run while the lock is held. Closing the descriptor right afterwards releases it, and
    // the last run of this test depends on that to load the same client.
    const Result held = Ctax(run);
    ::close(lock);
    EXPECT_EQ(held.code, 1) << held.err;
    EXPECT_NE(held.err.find("client ACME01 could not be loaded"), std::string::npos) << held.err;
    EXPECT_NE(held.err.find("This accounting period is in use by another user."), std::string::npos) << held.err;

    // The same run with a writable transcript ends normally and keeps it.
    const fs::path transcript = dir_.string() + "_transcript.txt";
    written_.push_back(transcript);
    // The same script and client as in the refused runs, so what made those fail was the
    // transcript path or the lock.
    const Result ok = Ctax(run + "--script " + Q(script) + " --transcript " + Q(transcript));
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(Slurp(transcript).find("menu 11842"), std::string::npos);
}

}  // namespace

namespace {

using namespace ctaxtest;

// Kept apart from the fixture above because its test ruins the data folder's client index; it
// imports the demo itself.
class DamagedIndexTest : public DataFolderTest {};

TEST_F(DamagedIndexTest, AnUnreadableClientIndexIsNotReportedAsAMissingClient) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    fs::path index;
    for (const auto& e : fs::directory_iterator(dir_)) {
        std::string name = e.path().filename().string();
        // Lowering the name finds the index whichever case it was written in. The cast to unsigned
        // char is needed because `tolower` is undefined for negative values.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "dvar1005.kql") index = e.path();
    }
    // Without a match the path stays empty, nothing would be damaged, and the checks below would
    // run against a sound index.
    ASSERT_FALSE(index.empty());
    // Replaces the whole content with one repeated byte: the file still exists and can be opened,
    // but it is no longer an index. The stream is a temporary, so it is flushed and closed at the
    // end of this statement, before `ctax` reads the file.
    std::ofstream(index, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
    for (const std::string command : {"compute", "run"}) {
        const Result r = Ctax(command + " " + Q(dir_) + " --client ACME01");
        EXPECT_EQ(r.code, 1) << command << ": " << r.err;
        std::string err = r.err;
        // The error is lowered as well, as it may give the file name in either case.
        for (char& ch : err) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(err.find("dvar1005.kql"), std::string::npos) << command << ": " << r.err;
        // Saying that there is no such client would send the user after a wrong id when the fault
        // lies in the file. The check after it makes sure that no computation was printed along
        // with the error.
        EXPECT_EQ(r.err.find("no client"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.out.find("Corporation tax"), std::string::npos) << command;
    }
}

}  // namespace
