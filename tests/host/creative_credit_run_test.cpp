// The creative industry credit keyed where the tax reconciliation's "Edit" beside box 540 leads: the module's own
// credit form, which for a CTAP from 1 April 2019 holds the creative credits alone (the R&D overview keeps none).
//
// The law (CTA 2009 Parts 15 to 15E; film tax relief s.1201-1202 for expenditure before 1 April 2024): a company may
// surrender its available loss for a payable credit of 25% of it. The loss it may surrender is the lower of its
// trading loss, less what is or could be set against the period's other profits, and the additional deduction the
// relief gave; the loss surrendered is no longer carried forward. The credit is box 540 of the return, set against
// the tax and repaid beyond it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace {

using namespace ctaxtest;

class CreativeCreditRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs the keys on the client's period ending `end` (the last without one); the transcript joins the output.
    Result Keyed(const std::string& client, const std::string& end, const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + (end.empty() ? "" : " --period " + end) +
                        " --script " + Q(Write(name + ".key", keys)) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    nlohmann::json FirstCTAP(const std::string& client, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["ctaps"][0];
    }
    // Report row `row` of the period as text (a PDF through pdftotext), from the file whose name holds `part`.
    std::string Report(const std::string& client, const std::string& end, int row, const std::string& file) {
        const fs::path out = dir_ / ("row" + std::to_string(row));
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --period " + end + " --row " +
                              std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path found = out / file;
        if (!fs::exists(found)) return "(no " + file + ") " + r.out;
        if (found.extension() != ".pdf") return Slurp(found);
        const fs::path text = found.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(found) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    // The electronic return of the period made for viewing, as the return viewer leaves it.
    std::string ViewedReturn(const std::string& client, const std::string& end, fs::path* message) {
        fs::remove_all(dir_ / "Temp");
        const Result r = Keyed(client, end, "view",
                               "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n"
                               "expect form CT600 Return Viewer\npush Close\nleave\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
                if (e.path().extension() == ".xml") *message = e.path();
        return message->empty() ? "(no return)" : Slurp(*message);
    }
    // The schemas pass, and of the tax authority's rules only those of the attachments a return made for viewing
    // leaves out (the accounts, 9113, and the computation, 9965) are broken.
    void ExpectFileable(const fs::path& message) {
        EXPECT_EQ(SchemaErrors(message, dir_.string()), "");
        for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml", "_rules.xml"})
            written_.push_back(dir_.string() + made);
        int code = 0;
        EXPECT_EQ(BusinessRuleErrors(message, dir_.string() + "_rules.xml", &code),
                  (std::multiset<std::string>{"9113", "9965"}))
            << Slurp(dir_.string() + "_rules.xml");
    }
    static std::string BoxLine(const std::string& printed, const std::string& box) {
        const std::size_t at = printed.find("\n" + box + " ");
        return at == std::string::npos ? "(no box " + box + ")"
                                       : printed.substr(at + 1, printed.find('\n', at + 1) - at - 1);
    }
};

// The film's additional deduction, keyed on the creative enhanced expenditure form (the trade's adjustment and the
// return's figure alike).
std::string FilmDeduction(const std::string& amount) {
    return "page 12\npush 20054\nexpect form Creative enhanced expenditure\nset 20041 = " + amount +
           "\nset 20049 = " + amount + "\nok\nok\n";
}

// SMALL04's year to 31 December 2021 is a film company's: its trade lost 15,000 before a film additional deduction
// of 350,000, so its loss is 365,000 and it has no other profits. The loss it may surrender is the lower of the loss
// and the deduction: 350,000, for a credit of 25% = 87,500. Keyed 1p above it the credit is refused, naming the
// most, and set to it. The 350,000 surrendered is not carried forward: 15,000 is. The year to 31 December 2022,
// brought forward with Edit > Bring Forward, brings 15,000 (not 365,000) against its trading profit of 18,200.
TEST_F(CreativeCreditRunTest, AFilmCompanysLossIsSurrenderedForTheCreditAndNotCarriedForward) {
    ASSERT_EQ(Keyed("SMALL04", "2021-12-31", "deduction", FilmDeduction("350,000") + "leave\n").code, 0);
    EXPECT_DOUBLE_EQ(FirstCTAP("SMALL04", "2021-12-31")["sch_d_case1"].get<double>(), -365000.0);

    const Result keyed = Keyed("SMALL04", "2021-12-31", "credit",
                               "page 10\nexpect form Tax Reconciliation - R&D and Creative Tax Credit\npush 1169\n"
                               "expect form Tax Credit\nchoose 50264 = 25%\nset 4198 = 87,500.01\nok\nanswer OK\n"
                               "expect field 4198 = 87,500.00\nok\n"
                               "expect field 1163 = 87,500.00\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("The tax credit entered \u00A387500.01 is higher than the lower of the"),
              std::string::npos)
        << keyed.out;
    EXPECT_NE(keyed.out.find("Maximum Allowed \u00A387500.00"), std::string::npos) << keyed.out;

    const nlohmann::json year = FirstCTAP("SMALL04", "2021-12-31");
    EXPECT_DOUBLE_EQ(year["creatives_tax_credit"].get<double>(), 87500.0);
    EXPECT_DOUBLE_EQ(year["total_credits"].get<double>(), 87500.0);
    EXPECT_DOUBLE_EQ(year["second_credit_loss_surrendered"].get<double>(), 350000.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 15000.0);

    // The printed CT600 (row 10): box 540 and the credits' total; the tax is nil, so all of it is surplus.
    const std::string printed = Report("SMALL04", "2021-12-31", 10, "SMALL04-CT600-CTAP1-2021-12-31.pdf");
    for (const char* box : {"540", "545", "570", "605"})
        EXPECT_NE(BoxLine(printed, box).find("87,500.00"), std::string::npos) << BoxLine(printed, box);
    // Box 665, the film's additional deduction, as the return's CreativeEnhancedExpenditure.
    EXPECT_NE(BoxLine(printed, "665").find("350,000"), std::string::npos) << BoxLine(printed, "665");
    // The printed computation (row 14) and the tagged one (row 0): the credit and the loss given up for it.
    const std::string computation = Report("SMALL04", "2021-12-31", 14, "SMALL04-Computation-CTAP1-2021-12-31.pdf");
    EXPECT_NE(computation.find("(87,500.00)"), std::string::npos) << computation;
    EXPECT_NE(computation.find("(350,000)"), std::string::npos) << computation;
    const fs::path tagged = dir_ / "row0";
    EXPECT_NE(Report("SMALL04", "2021-12-31", 0, "SMALL04-TaggedComputation-CTAP1-2021-12-31.txt").find("(87,500.00)"),
              std::string::npos);
    const TaxonomyCheckResult check = CheckTaggedDocument(Slurp(tagged / "SMALL04-TaggedComputation-CTAP1-2021-12-31.xhtml"));
    EXPECT_TRUE(check.ok) << Describe(check);

    // The return: box 540, the surplus payable, and what HMRC's schema and rules say of it.
    fs::path message;
    const std::string xml = ViewedReturn("SMALL04", "2021-12-31", &message);
    EXPECT_EQ(ElementText(xml, "CreativeCredit"), "87500.00") << xml;
    EXPECT_EQ(ElementText(xml, "ResearchAndDevelopmentVaccineOrCreativeTaxCredit"), "87500.00");
    EXPECT_EQ(ElementText(xml, "SurplusResearchAndDevelopmentCreditsOrCreativeCreditPayable"), "87500.00");
    EXPECT_EQ(ElementText(xml, "CreativeEnhancedExpenditure"), "350000.00");
    ASSERT_FALSE(message.empty());
    ExpectFileable(message);

    // The credit shows again when the form is next opened.
    const Result again = Keyed("SMALL04", "2021-12-31", "again",
                               "page 10\nexpect field 1163 = 87,500.00\npush 1169\nexpect field 4198 = 87,500.00\n"
                               "cancel\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;

    // The next year brought forward: 15,000 comes in and the trade's 18,200 takes all of it.
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const Result brought = Keyed("SMALL04", "2022-12-31", "bring", "menu 11848\nanswer Yes\npush Close\nleave\n");
    ASSERT_NE(brought.out.find("Brought forward"), std::string::npos) << brought.out << brought.err;
    const nlohmann::json next = FirstCTAP("SMALL04", "2022-12-31");
    EXPECT_DOUBLE_EQ(next["trading_losses_bf"].get<double>(), 15000.0);
    EXPECT_DOUBLE_EQ(next["trading_losses_used"].get<double>(), 15000.0);
    EXPECT_DOUBLE_EQ(next["trading_losses_cf"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(next["creatives_tax_credit"].get<double>(), 0.0);
}

// ACME01 (1 April 2023 to 31 March 2024) made 170,631 before a film additional deduction of 520,631: a loss of
// 350,000, of which 1,200 is set against its other profits of 1,200 (CTA 2010 s.37). The loss it may surrender is
// 348,800 (below the deduction), so the most credit is 25% of it, 87,200: 87,500 (a quarter of the whole loss) is
// refused and set to 87,200, which leaves nothing of the loss to carry forward. A credit of 20% (the other rate the
// form offers) of 348,800 is 69,760; 20,000 at 20% gives up 100,000 of the loss, and 248,800 is carried forward.
TEST_F(CreativeCreditRunTest, TheLossSetAgainstOtherProfitsCannotAlsoBeSurrendered) {
    ASSERT_EQ(Keyed("ACME01", "", "deduction", FilmDeduction("520,631") + "leave\n").code, 0);
    const nlohmann::json before = FirstCTAP("ACME01", "2024-03-31");
    ASSERT_DOUBLE_EQ(before["sch_d_case1"].get<double>(), -350000.0);
    ASSERT_DOUBLE_EQ(before["loss_against_total_profits"].get<double>(), 1200.0);

    const Result refused = Keyed("ACME01", "", "refused",
                                 "page 10\npush 1169\nchoose 50264 = 25%\nset 4198 = 87,500\nok\nanswer OK\n"
                                 "expect field 4198 = 87,200.00\nok\nok\nleave\n");
    ASSERT_EQ(refused.code, 0) << refused.err << refused.out;
    EXPECT_NE(refused.out.find("Maximum Allowed \u00A387200.00"), std::string::npos) << refused.out;
    nlohmann::json year = FirstCTAP("ACME01", "2024-03-31");
    EXPECT_DOUBLE_EQ(year["creatives_tax_credit"].get<double>(), 87200.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 0.0);

    const Result lower = Keyed("ACME01", "", "lower",
                               "page 10\npush 1169\nchoose 50264 = 20%\nset 4198 = 69,760.01\nok\nanswer OK\n"
                               "expect field 4198 = 69,760.00\nset 4198 = 20,000\nok\nok\nleave\n");
    ASSERT_EQ(lower.code, 0) << lower.err << lower.out;
    year = FirstCTAP("ACME01", "2024-03-31");
    EXPECT_DOUBLE_EQ(year["creatives_tax_credit"].get<double>(), 20000.0);
    EXPECT_DOUBLE_EQ(year["second_credit_loss_surrendered"].get<double>(), 100000.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 248800.0);
}

// The practice file's `creative_credits` of a CTAP: the relief's additional deduction and the credit claimed on the
// loss surrendered for it. SMALL04's 2021 with the film figures above computes as keyed; a credit above its rate of
// the deduction is refused as the file is read, naming the most, and so is one above its rate of the loss, once the
// import has computed the CTAP (ACME01: 25% of 348,800 = 87,200), the data folder left as it was.
TEST_F(CreativeCreditRunTest, APracticeFileClaimsTheCreditWithinTheLoss) {
    nlohmann::json demo = nlohmann::json::parse(Slurp(Demo()));
    const auto Client = [&demo](const std::string& id, const nlohmann::json& credits) {
        nlohmann::json file = demo;
        file["clients"] = nlohmann::json::array();
        for (const nlohmann::json& c : demo["clients"])
            if (c["id"] == id) file["clients"].push_back(c);
        file["clients"][0]["periods"][0]["ctaps"][0]["creative_credits"] = credits;
        return file.dump();
    };
    const Result imported = Ctax("import " + Q(dir_) + " " +
                                 Q(Write("film.json", Client("SMALL04", {{{"relief", "film"},
                                                                           {"additional_deduction", 350000},
                                                                           {"credit", 87500}}}))));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const nlohmann::json year = FirstCTAP("SMALL04", "2021-12-31");
    EXPECT_DOUBLE_EQ(year["sch_d_case1"].get<double>(), -365000.0);
    EXPECT_DOUBLE_EQ(year["creatives_tax_credit"].get<double>(), 87500.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 15000.0);
    // The screen shows what the file gave.
    const Result shown = Keyed("SMALL04", "2021-12-31", "shown",
                               "page 10\nexpect field 1163 = 87,500.00\npush 1169\nexpect field 4198 = 87,500.00\n"
                               "expect field 50264 = 25%\ncancel\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;

    // Refused as the file is read: above 20% of the deduction (a film's loss chosen at 20%); a rate the relief does
    // not take (calendar 2021's theatre rate is 20% to 26 October and 45% after, 24.52% over the year); a relief
    // twice.
    ExpectImportRefused("deduction",
                        Client("SMALL04", {{{"relief", "film"}, {"additional_deduction", 1000}, {"credit", 200.01},
                                            {"rate", 20}}}),
                        "$.clients[0].periods[0].ctaps[0].creative_credits[0].credit: is more than 20% of the "
                        "additional deduction of 1000.00: at most 200.00");
    ExpectImportRefused("rate",
                        Client("SMALL04", {{{"relief", "theatre_main_rate"}, {"additional_deduction", 1000},
                                            {"rate", 25}}}),
                        "$.clients[0].periods[0].ctaps[0].creative_credits[0].rate: must be 24.52 for "
                        "theatre_main_rate (the rate the law gives the CTAP)");
    ExpectImportRefused("twice",
                        Client("SMALL04", {{{"relief", "film"}, {"additional_deduction", 1000}},
                                           {{"relief", "film"}, {"additional_deduction", 2000}}}),
                        "$.clients[0].periods[0].ctaps[0].creative_credits[1].relief: the relief is given twice");

    // Refused once computed: ACME01's loss of 350,000 less the 1,200 set against its other profits.
    const auto before = Snapshot(dir_);
    const Result over = Ctax("import " + Q(dir_) + " " +
                             Q(Write("over.json", Client("ACME01", {{{"relief", "film"},
                                                                     {"additional_deduction", 520631},
                                                                     {"credit", 87500}}}))));
    EXPECT_NE(over.code, 0);
    EXPECT_NE(over.err.find("client ACME01, the period ending 2024-03-31, CTAP 1: the film credit of 87500.00 is "
                            "more than 25% of the loss it may surrender (348800.00): at most 87200.00"),
              std::string::npos)
        << over.err;
    EXPECT_TRUE(Snapshot(dir_) == before) << "the data folder changed";
}

// ACME01 (1 April 2023 to 31 March 2024) with a film's additional deduction of 520,000 from the practice file: its
// trade's 170,631 becomes a loss of 349,369, of which 1,200 is set against its other profits (CTA 2010 s.37), so it
// may surrender 348,169 for at most 25% = 87,042.25. The credit of 87,000 keyed through box 540's Edit gives up
// 348,000 of the loss. The tax is nil, so the whole credit is surplus (box 570) and tax overpaid (box 605), and it is
// paid to the company as the payable creatives tax credit (box 885): a repayment is due (box 40). It is paid under
// its own box, so none of it is a repayment of corporation tax (box 865), as a payable R&D credit is not.
TEST_F(CreativeCreditRunTest, APayableCreditIsClaimedOnTheReturnAsARepayment) {
    nlohmann::json demo = nlohmann::json::parse(Slurp(Demo()));
    nlohmann::json file = demo;
    file["clients"] = nlohmann::json::array();
    for (const nlohmann::json& c : demo["clients"])
        if (c["id"] == "ACME01") file["clients"].push_back(c);
    file["clients"][0]["periods"][0]["ctaps"][0]["creative_credits"] = {
        {{"relief", "film"}, {"additional_deduction", 520000}}};
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("film520.json", file.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    ASSERT_DOUBLE_EQ(FirstCTAP("ACME01", "2024-03-31")["sch_d_case1"].get<double>(), -349369.0);

    const Result keyed = Keyed("ACME01", "", "credit87",
                               "page 10\npush 1169\nchoose 50264 = 25%\nset 4198 = 87,000\nok\nok\n"
                               "page 18\nexpect field Payable creative tax credit = 87,000.00\n"
                               "expect field Repayment of Corporation Tax = 0.00\ncancel\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;

    const nlohmann::json year = FirstCTAP("ACME01", "2024-03-31");
    EXPECT_DOUBLE_EQ(year["creatives_tax_credit"].get<double>(), 87000.0);
    EXPECT_DOUBLE_EQ(year["payable_creatives_tax_credit"].get<double>(), 87000.0);
    EXPECT_DOUBLE_EQ(year["payable_rd_tax_credit"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(year["repayment_of_corporation_tax"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(year["trading_losses_cf"].get<double>(), 169.0);  // 349,369 - 1,200 - 348,000

    const std::string printed = Report("ACME01", "2024-03-31", 10, "ACME01-CT600-CTAP1.pdf");
    for (const char* box : {"540", "570", "605", "885"})
        EXPECT_NE(BoxLine(printed, box).find("87,000.00"), std::string::npos) << BoxLine(printed, box);
    EXPECT_NE(BoxLine(printed, "40").find("X"), std::string::npos) << BoxLine(printed, "40");

    fs::path message;
    const std::string xml = ViewedReturn("ACME01", "2024-03-31", &message);
    EXPECT_EQ(ElementText(xml, "RepaymentsForThePeriodCoveredByThisReturn"), "<CreativeCredit>87000.00</CreativeCredit>")
        << xml;
    EXPECT_EQ(ElementText(xml, "SurplusResearchAndDevelopmentCreditsOrCreativeCreditPayable"), "87000.00");
    EXPECT_EQ(ElementText(ElementText(xml, "ReturnInfoSummary"), "ThisPeriod"), "yes") << xml;  // box 40
    ASSERT_FALSE(message.empty());
    ExpectFileable(message);
}

}  // namespace
