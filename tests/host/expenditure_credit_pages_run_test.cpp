// A large company's R&D expenditure credit keyed on the pages other than the enhanced expenditure page, through
// `ctax run --script`, followed to the printed CT600 and the electronic return: LONG03 (1 July 2022 to 31 December
// 2023, two CTAPs) is kept large by Edit > Business Size ("Large" on page 12 without that page ever being
// confirmed). Its claim is a large company's whatever page took it, and each CTAP's notional tax (CTA 2009 s.104N:
// the credit at the main rate) is worked at the rates of the CTAP's own days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

class ExpenditureCreditPagesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client LONG03 --script " + Q(Write(name + ".key", keys + "leave\n")) +
                        " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    // The electronic return of LONG03's second CTAP (1 July to 31 December 2023) of the period ending `period`, as
    // the return viewer makes it (computed first); its file in `*message`.
    std::string SecondCTAPReturn(fs::path* message, const std::string& period = "2023-12-31") {
        const std::string client = "LONG03 --period " + period;
        EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client " + client).code, 0);
        fs::remove_all(dir_ / "Temp");
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                              Q(Write("view.key", "ctap 2\nmenu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                                  "untick 10004\nok\nexpect form CT600 Return Viewer\npush Close\n"
                                                  "leave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp")) {
                const std::string text = e.path().extension() == ".xml" ? Slurp(e.path()) : "";
                if (text.find("<From>2023-07-01</From>") != std::string::npos) {
                    *message = e.path();
                    return text;
                }
            }
        ADD_FAILURE() << "no return for the CTAP from 1 July 2023";
        return "";
    }
    // The printed CT600 of the second CTAP as pdftotext gives it.
    std::string PrintedSecondCTAP() {
        const fs::path out = dir_ / "row10";
        const Result r = Ctax("report " + Q(dir_) + " --client LONG03 --ctap 2 --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = ReportFile(out, "LONG03-CT600-CTAP2", ".pdf");
        const fs::path text = pdf.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    static std::string BoxLine(const std::string& printed, const std::string& box) {
        const std::size_t at = printed.find("\n" + box + " ");
        return at == std::string::npos ? std::string("(no box " + box + ")")
                                       : printed.substr(at + 1, printed.find('\n', at + 1) - at - 1);
    }
    // The rules a return made for viewing breaks only for its attachments: the accounts (9113) and the
    // computation (9965).
    void ExpectFileableButForAttachments(const fs::path& message) {
        ExpectFileable(message, dir_.string(), written_, {"9113", "9965"});
    }
};

// 10,071 of qualifying expenditure keyed for CTAP 2 (wholly from 1 April 2023, at 20%: a credit of 2,014.20) on the
// credit's own page (page 71) or on the R&D overview of page 40: the return files the large company's claim (box
// 655, LargeCompanyClaim) with its CT600L credit, never an SME's claim (box 650) nor an SME's qualifying
// expenditure (box 659); the printed CT600 marks 655, not 650.
TEST_F(ExpenditureCreditPagesRunTest, ALargeCompanysCreditKeyedOnAnyPageIsFiledAsALargeCompanysClaim) {
    const struct {
        const char* page;
        const char* keys;
    } cases[] = {
        {"page 71", "ctap 2\npage 71\nset 50210 = 10,071\nok\n"},
        {"page 40", "ctap 2\npage 40\nset 39907 = 10,071\nok\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const Result r = Run("keyed", c.keys);
        ASSERT_EQ(r.code, 0) << r.err << r.out;

        fs::path message;
        const std::string xml = SecondCTAPReturn(&message);
        EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "2014.20") << xml;
        EXPECT_EQ(ElementText(xml, "LargeCompanyClaim"), "yes");
        EXPECT_EQ(ElementText(xml, "SMEclaim"), "(none)");
        EXPECT_EQ(ElementText(xml, "RAndDExpenditureSME"), "(none)");
        EXPECT_EQ(ElementText(xml, "CT600L"), "yes");
        ExpectFileableButForAttachments(message);

        const std::string printed = PrintedSecondCTAP();
        EXPECT_EQ(BoxLine(printed, "655").back(), 'X') << BoxLine(printed, "655");
        EXPECT_NE(BoxLine(printed, "650").back(), 'X') << BoxLine(printed, "650");
    }
}

// 500,000 of qualifying expenditure keyed on page 71 for CTAP 2 (1 July to 31 December 2023, wholly in FY2023): a
// credit of 20% = 100,000. Its notional tax (L55) is the credit at the main rate of the CTAP's days, 25%:
// 100,000 x 25% = 25,000.00 (not the whole period's 100,000 x (19% x 274 + 25% x 275) / 549 = 22,005.47), and the
// credit's net value (L60) 100,000 - 25,000 = 75,000.00. The return passes the schema and the rules.
TEST_F(ExpenditureCreditPagesRunTest, ACTAPsNotionalTaxIsAtTheRatesOfItsOwnDays) {
    const Result r = Run("keyed", "ctap 2\npage 71\nset 50210 = 500,000\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    fs::path message;
    const std::string xml = SecondCTAPReturn(&message);
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "100000.00") << xml;
    EXPECT_EQ(ElementText(xml, "CorporationTaxChargeOnRDECforThisAccountingPeriod"), "25000.00") << xml;
    EXPECT_EQ(ElementText(xml, "TotalRDECarisingInThisAPlessCorporationTaxChargeOnTheRDECforThisAP"), "75000.00");
    ExpectFileableButForAttachments(message);
}

// The figures the return carries forward are those Edit > Bring Forward brings into the next period. LONG03 made
// loss-making in CTAP 2 (1 July to 31 December 2023): 500,000 of qualifying expenditure (a credit of 100,000) and
// an enhanced expenditure adjustment of 600,000 keyed on page 12's R&D overview, and a period after it (calendar
// 2024). With no tax, step 1 discharges nothing; step 2 keeps the credit to its net value after notional tax at
// the CTAP's 25%, 75,000, carrying 100,000 - 75,000 = 25,000 forward (L65); step 3, with no PAYE and NIC keyed,
// carries the 75,000 forward. The next period's overview shows 75,000 and 25,000 brought forward.
TEST_F(ExpenditureCreditPagesRunTest, TheCarriedForwardFiguresOfTheReturnAreThoseBroughtForward) {
    json demo = json::parse(Slurp(Demo()));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "LONG03") company = c;
    json next = company["periods"][0];
    next.erase("assets");
    next.erase("ctaps");
    next["start"] = "2024-01-01";
    next["end"] = "2024-12-31";
    company["periods"].push_back(next);
    demo["clients"] = json::array({company});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("years.json", demo.dump()))).code, 0);
    const std::string first = " --period 2023-12-31", second = " --period 2024-12-31";

    Result r = Ctax("run " + Q(dir_) + " --client LONG03" + first + " --script " +
                    Q(Write("loss.key", "ctap 2\npage 12\nexpect field 1126 = 2: 01/07/2023 - 31/12/2023\n"
                                        "push 20056\nset 39907 = 500,000\nset 39901 = 600,000\nok\nok\nleave\n")));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    fs::path message;
    const std::string xml = SecondCTAPReturn(&message);
    EXPECT_EQ(ElementText(xml, "CorporationTaxChargeOnRDECforThisAccountingPeriod"), "25000.00") << xml;
    EXPECT_EQ(ElementText(xml, "Step2RestrictionCarriedForwardToNextAccountingPeriod"), "25000.00");
    EXPECT_EQ(ElementText(xml, "Step3RestrictionCarriedForwardToNextAP"), "75000.00");
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "100000.00");
    ExpectFileableButForAttachments(message);

    r = Ctax("run " + Q(dir_) + " --client LONG03" + second + " --script " +
             Q(Write("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n")));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Ctax("run " + Q(dir_) + " --client LONG03" + second + " --script " +
             Q(Write("shown.key", "page 12\npush 20056\nexpect field 39909 = 75,000.00\n"
                                  "expect field 39910 = 25,000.00\ncancel\ncancel\nleave\n")));
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

}  // namespace
