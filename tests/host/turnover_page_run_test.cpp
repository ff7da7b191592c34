// The turnover page through the host: on the demo's ACME01 the page shows the turnover imported from the accounts,
// a keyed figure overrides it on the printed return and is shown as an override at the next run, and neither a
// figure that is not an amount nor a cancelled page stores anything.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TurnoverPageRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs the script for ACME01; the run's result with the transcript's text in `out`.
    Result Run(const std::string& name, const std::string& script) {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(s) + " --transcript " + Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    // The printed return's turnover box line, blanks squeezed.
    std::string PrintedTurnover() {
        const fs::path out = dir_ / "out";
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = out / "ACME01-CT600-CTAP1.pdf";
        const fs::path text = pdf.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        const std::string printed = Slurp(text);
        fs::remove(text);
        fs::remove_all(out);
        const std::size_t at = printed.find("145 Total turnover from trade");
        if (at == std::string::npos) return {};
        return std::regex_replace(printed.substr(at, printed.find('\n', at) - at), std::regex(" +"), " ");
    }
};

TEST_F(TurnoverPageRunTest, AKeyedTurnoverOverridesTheAccountsOnTheReturnAndIsShownAsAnOverride) {
    const std::string before = PrintedTurnover();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, "145 Total turnover from trade 850,000");

    const Result first = Run("first", "page 4\nexpect form Turnover\n"
                                      "expect field 5009 = Turnover value has been imported from accounts\n"
                                      "set 5007 = 100,000\nok\nleave\n");
    EXPECT_EQ(first.code, 0) << first.err << first.out;
    EXPECT_NE(PrintedTurnover().find("100,000"), std::string::npos) << PrintedTurnover();

    // The override is of the accounts' 850,000, printed eight wide.
    const Result second = Run("second", "page 4\nexpect field 5007 = 100,000.00\n"
                                        "expect field 5009 = Turnover value has been overridden from the accounts "
                                        "value of   850000\nok\nleave\n");
    EXPECT_EQ(second.code, 0) << second.err << second.out;
}

TEST_F(TurnoverPageRunTest, TextForAnAmountStopsTheScriptAndACancelledPageStoresNothing) {
    const std::string before = PrintedTurnover();
    const Result bad = Run("bad", "page 4\nset 5007 = a lot\nok\nleave\n");
    EXPECT_NE(bad.code, 0);
    EXPECT_NE((bad.out + bad.err).find("is not an amount"), std::string::npos) << bad.out << bad.err;
    EXPECT_EQ(PrintedTurnover(), before);

    const Result cancelled = Run("cancelled", "page 4\nset 5007 = 100,000\ncancel\nanswer Yes\nleave\n");
    EXPECT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    EXPECT_EQ(PrintedTurnover(), before);
}

}  // namespace
