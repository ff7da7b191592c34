// The CT600 print through the host: the selection form keyed by a script, the facsimile of a CTAP before the
// version-3 date with page 1 filled, the practice manager's launch that prints without the form and hands the tax
// to the client account, and a selection with nothing ticked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ctax_runner.h"
#include "practice/links.h"

namespace {

using namespace ctaxtest;

class CT600PrintTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    Result Print(const std::string& keys) {
        const fs::path script = Write("print.key", keys);
        return Ctax("report " + Q(dir_) + " --client OLD05 --row 5 --out " + Q(out_) + " --script " + Q(script));
    }
    fs::path out_;
};

TEST_F(CT600PrintTest, TheFormChoosesTheMainReturnAndTheFacsimilePrintsWithPageOneFilled) {
    const Result r = Print("answer PDF file\nexpect form Corporation Tax Self-Assessment Return Print\ntick 10003\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const fs::path pdf = out_ / "OLD05-CT600OldLayout-CTAP1.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << r.out;
    const fs::path text = pdf.string() + ".pdftotext";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::string printed = Slurp(text);
    fs::remove(text);
    // The printed form's page 1: its headings and numbered captions, the values beside them, dates as DD MM YYYY.
    for (const char* text : {"Company information", "1 Company name", "Oldfield Services", "30 from DD MM YYYY",
                             "01 01 2014", "35 to DD MM YYYY", "31 12 2014", "CT600 (2025) Version 3", "Page 1"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    EXPECT_EQ(printed.find("[12"), std::string::npos) << printed;
    // An interactive print is no launch of status 3: nothing goes to the client account.
    EXPECT_TRUE(practice::ReadClientAccountHandOvers(dir_.string()).empty());
}

// A return holding a 2002-form amount prints on the older form: every page's boxes are there to be filled, so the
// print fetches no box the form lacks and warns of none, and the tax calculation, reconciliation and the pages
// after them show their figures.
TEST_F(CT600PrintTest, TheOlderFormOfA2002AmountHasEveryBoxItsPagesFill) {
    const fs::path keys = Write("2002.key", "menu 19026\nset 1030 = 500\nok\nleave\n");
    ASSERT_EQ(Ctax("run " + Q(dir_) + " --client OLD05 --script " + Q(keys)).code, 0);
    const Result r = Print("answer PDF file\nexpect form Corporation Tax Self-Assessment Return Print\ntick 10003\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("Software - "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be retrieved"), std::string::npos) << r.err;
    const fs::path pdf = out_ / "OLD05-CT600OldLayout-CTAP1.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << r.out;
    const fs::path text = pdf.string() + ".pdftotext";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::string printed = Slurp(text);
    fs::remove(text);
    const std::size_t calculation = printed.find("CT600 page 7 - Tax calculation (continued)");
    const std::size_t reconciliation = printed.find("CT600 page 8 - Tax reconciliation");
    ASSERT_NE(calculation, std::string::npos) << printed;
    ASSERT_NE(reconciliation, std::string::npos) << printed;
    const std::string page7 = printed.substr(calculation, reconciliation - calculation);
    // The year's profits charged at 20% and the corporation tax of the CTAP (2014: the main rate's last years).
    for (const char* figure : {"Profits charged", "20.00%", "Corporation tax", "2014"})
        EXPECT_NE(page7.find(figure), std::string::npos) << figure << "\n" << page7;
    for (const char* page : {"CT600 page 9 - Indicators", "CT600 page 10 - Charges and allowances",
                             "CT600 page 11 - Losses, deficits and excess amounts", "CT600 page 12 - Repayments",
                             "CT600 page 13 - Bank details"})
        EXPECT_NE(printed.find(page), std::string::npos) << page;
    EXPECT_NE(printed.find("Box 96"), std::string::npos) << "the losses page has its boxes";
}

// Setup > Tax Return Options keeps the practice's choice of the return identification: OK keeps it, Cancel keeps
// what was there; every client of the practice then prints it.
TEST_F(CT600PrintTest, TheTaxReturnOptionsScreenKeepsThePracticesReturnIdentification) {
    const auto Keyed = [&](const std::string& keys) {
        const fs::path script = Write("options.key", keys);
        return Ctax("run " + Q(dir_) + " --client OLD05 --script " + Q(script));
    };
    const auto Kept = [&] { return Slurp(dir_ / "settings.reg"); };
    Result r = Keyed("menu 11901\nexpect form Tax Return Options\nexpect field Return identification = Client code\n"
                     "choose Return identification = Tax reference\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string kept = Kept();
    const auto at = kept.find("Tax Return Options]");
    ASSERT_NE(at, std::string::npos) << kept;
    EXPECT_NE(kept.find("\"ReturnID\"=dword:00000002", at), std::string::npos) << kept;

    r = Keyed("menu 11901\nexpect field Return identification = Tax reference\n"
              "choose Return identification = None\ncancel\nanswer Yes\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(Kept(), kept) << "Cancel keeps the choice kept before";
}

TEST_F(CT600PrintTest, NothingTickedSaysSoAndWritesNoFile) {
    const fs::path transcript = dir_.string() + "_transcript.txt";
    written_.push_back(transcript);
    const fs::path script = Write("none.key", "menu 11878\nok\nanswer PDF file\n"
                                              "expect form Corporation Tax Self-Assessment Return Print\n"
                                              "untick 10003\nuntick 10004\nok\nexpect box Nothing Selected\nanswer OK\ncancel\nanswer Yes\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client OLD05 --out " + Q(out_) + " --script " + Q(script) +
                          " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("Nothing has been selected for the return print"), std::string::npos) << t;
    EXPECT_NE(t.find("CT600 print has been cancelled"), std::string::npos) << t;
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_));

    const Result none = Print("answer PDF file\nuntick 10003\nuntick 10004\nok\n");
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_));

    // Without a script nobody chooses the pages: the run says why nothing was printed.
    const Result unattended = Ctax("report " + Q(dir_) + " --client OLD05 --row 5 --out " + Q(out_));
    EXPECT_EQ(unattended.code, 1);
    EXPECT_NE(unattended.err.find("nobody was there to choose"), std::string::npos) << unattended.err;
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_));
}

TEST_F(CT600PrintTest, TheLaunchPrintsWithoutTheFormAndHandsTheTaxToTheClientAccount) {
    const fs::path transcript = dir_.string() + "_launch.txt";
    written_.push_back(transcript);
    const Result r = Ctax("run " + Q(dir_) + " --client OLD05 --event 1004 --ctap 1 --out " + Q(out_) +
                          " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("Nothing Selected"), std::string::npos) << t;
    EXPECT_EQ(t.find("Corporation Tax Self-Assessment Return Print"), std::string::npos) << t;
    EXPECT_NE(t.find("Printing box 120"), std::string::npos) << t;
    const std::vector<ClientAccountHandOver> kept = practice::ReadClientAccountHandOvers(dir_.string());
    ASSERT_EQ(kept.size(), 1u) << t;
    ASSERT_EQ(kept[0].rows.size(), 66u);
    EXPECT_EQ(kept[0].rows[0], 15);
    std::uint32_t end = 0;
    std::memcpy(&end, &kept[0].rows[1], 4);
    EXPECT_NE(end, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(kept[0].rows.begin() + 33, kept[0].rows.end()), std::vector<std::uint8_t>(33, 0));
}

}  // namespace
