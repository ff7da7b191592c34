// The tonnage tax pages keyed through `ctax run --script` on the demo practice: the ships' profits reach box 620 of
// the printed return; a missing group election answer keeps the window open, Cancel stores nothing, and an amount
// keyed as text stops the script.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TonnageTaxRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& script) {
        const fs::path file = Write("tonnage.key", script);
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(file));
    }
    // The line of the tonnage tax profits (box 620 of the return's layout, printed as box 200 of the version-3
    // form) in the CT600 text of the report.
    std::string Box620() {
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const std::string text = Slurp(out / "ACME01-CT600-CTAP1.txt");
        const std::size_t at = text.find("Tonnage tax profits");
        EXPECT_NE(at, std::string::npos) << text;
        if (at == std::string::npos) return {};
        return text.substr(at, text.find('\n', at) - at);
    }
};

const char* const kShips =
    "tab #3\n"
    "push Add\n"
    "expect form Details of qualifying ship\n"
    "set 24401 = Ardent\n"
    "set 1017 = 1,200\n"
    "ok\n"
    "push Add\n"
    "set 24401 = Bold\n"
    "set 1017 = 800\n"
    "ok\n"
    "expect field 24308 = 2000\n";

TEST_F(TonnageTaxRunTest, TwoShipsReachBox620) {
    const std::string before = Box620();
    EXPECT_EQ(before.find("2,000"), std::string::npos) << before;
    const Result r = Run(std::string("page 31\nexpect form Tonnage Tax Profits (CT600F)\ntick 24616\n") + kShips +
                         "ok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string line = Box620();
    EXPECT_NE(line.find("2,000"), std::string::npos) << line;
}

TEST_F(TonnageTaxRunTest, WithoutTheGroupElectionAnswerTheWindowStaysOpenAndCancelStoresNothing) {
    const std::string before = Box620();
    const Result r = Run(std::string("page 31\n") + kShips +
                         "ok\n"
                         "expect box Tonnage Tax\n"
                         "answer OK\n"
                         "expect form Tonnage Tax Profits (CT600F)\n"
                         "cancel\n"
                         "answer Yes\n"
                         "leave\n");
    // The script's "expect box" lines hold only when the box and then the window came.
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Box620(), before);
}

TEST_F(TonnageTaxRunTest, AnAmountKeyedAsTextStopsTheScriptAndStoresNothing) {
    const std::string before = Box620();
    const Result r = Run("page 31\ntick 24616\ntab #3\npush Add\nset 24401 = Ardent\nset 1017 = lots\nok\nok\nleave\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find("is not an amount"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Box620(), before);
}

}  // namespace
