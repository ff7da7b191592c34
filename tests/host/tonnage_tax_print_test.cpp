// Page F through the host: nine ships keyed on page 31 print eight on the facsimile's page 3 with the continuation
// sheet's total, and the ninth on the excess details schedule after it; without ships the page prints blank; a
// profit keyed as text stops the keying script, naming its line, and stores nothing.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TonnageTaxPrintTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // The keying script of page 31: the ships' tab and a ship per line of `ships`.
    Result Key(const std::string& ships) {
        const fs::path script = Write("ships.key", "page 31\ntab #3\n" + ships + "ok\n");
        return Ctax("run " + Q(dir_) + " --client OLD05 --script " + Q(script));
    }
    static std::string Ship(int k) {
        const std::string n = std::to_string(k);
        return "push Add\nset 24401 = Vessel " + n + "\nset 24402 = 912345" + n + "\nset 24404 = " + n +
               "00\nset 24405 = 365\nset 1017 = " + n + ",000.40\nok\n";
    }
    // Page F printed alone: its text.
    std::string PrintPageF(int* code) {
        const fs::path script = Write("print.key", "answer PDF file\nexpect form Corporation Tax Self-Assessment "
                                                   "Return Print\nuntick 10003\ntick 10009\nok\n");
        const Result r = Ctax("report " + Q(dir_) + " --client OLD05 --row 5 --out " + Q(out_) + " --script " +
                              Q(script));
        *code = r.code;
        const fs::path pdf = out_ / "OLD05-CT600OldLayout-CTAP1.pdf";
        if (!fs::exists(pdf)) return r.out + r.err;
        const fs::path text = pdf.string() + ".txt";
        if (std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()) != 0) return "";
        const std::string printed = Slurp(text);
        fs::remove(text);
        fs::remove(pdf);
        return printed;
    }
    fs::path out_;
};

TEST_F(TonnageTaxPrintTest, NineShipsKeyedPrintPageThreeWithTheContinuationTotalAndTheNinthOnTheSchedule) {
    std::string ships;
    for (int k = 1; k <= 9; ++k) ships += Ship(k);
    const Result keyed = Key(ships);
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    int code = -1;
    const std::string printed = PrintPageF(&code);
    ASSERT_EQ(code, 0) << printed;
    const std::size_t schedule = printed.find("Computation of Tonnage Tax Profits (Excess details only)");
    ASSERT_NE(schedule, std::string::npos) << printed;
    const std::string facsimile = printed.substr(0, schedule);
    EXPECT_NE(facsimile.find("CT600F page 3"), std::string::npos) << printed;
    EXPECT_NE(facsimile.find("Vessel 8"), std::string::npos) << printed;
    EXPECT_EQ(facsimile.find("Vessel 9"), std::string::npos) << printed;
    // Box 54: the total of the nine in whole pounds (45,004) less the first eight's unrounded profits.
    EXPECT_NE(facsimile.find("9,000.80"), std::string::npos) << printed;
    EXPECT_NE(facsimile.find("45,004.00"), std::string::npos) << printed;
    const std::string after = printed.substr(schedule);
    EXPECT_NE(after.find("Vessel 9"), std::string::npos) << after;
    EXPECT_NE(after.find("Total of continuation"), std::string::npos) << after;
    EXPECT_NE(after.find("\u00a39,000"), std::string::npos) << after;
}

TEST_F(TonnageTaxPrintTest, WithoutShipsThePagePrintsBlankAndAProfitKeyedAsTextStoresNothing) {
    int code = -1;
    std::string printed = PrintPageF(&code);
    ASSERT_EQ(code, 0) << printed;
    EXPECT_NE(printed.find("CT600F page 3"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Excess details only"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("45,004"), std::string::npos) << printed;

    const Result bad = Key("push Add\nset 24401 = Bad ship\nset 1017 = lots\nok\n");
    EXPECT_NE(bad.code, 0);
    EXPECT_NE((bad.out + bad.err).find("ships.key:5"), std::string::npos) << bad.out << bad.err;
    EXPECT_NE((bad.out + bad.err).find("is not an amount"), std::string::npos) << bad.out << bad.err;
    const std::string again = PrintPageF(&code);
    ASSERT_EQ(code, 0) << again;
    EXPECT_EQ(again.find("Bad ship"), std::string::npos) << again;
    EXPECT_EQ(again, printed) << "the report is as before";
}

}  // namespace
