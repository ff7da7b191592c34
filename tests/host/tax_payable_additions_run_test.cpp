// What the self-assessment of tax payable adds to the tax payable (box 525), keyed on the pages as a practitioner
// keys them (`ctax run` with a keying script on the demo): the coronavirus support schemes' overpayments now due
// (page 9, boxes 471 to 474 and 526) and the restitution tax (page 39, charged at 45% of the restitution interest,
// boxes K20, K35 and 527). The printed CT600 (row 10, read with pdftotext) shows the boxes, box 528 adds them, the
// printed computation (row 14) ends on the same total, and the electronic return states them and passes the return
// schema and the tax authority's business rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class TaxPayableAdditionsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    void Key(const std::string& client, const std::string& script) {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                              Q(Write("keys_" + client + ".txt", script + "leave\n")));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    // The text of a report row for the client's first CTAP as pdftotext gives it.
    std::string Printed(const std::string& client, int row, const std::string& file) {
        const fs::path out = dir_ / ("out" + std::to_string(++prints_));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row " + std::to_string(row) +
                              " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = ReportFile(out, client + "-" + file + "-CTAP1", ".pdf");
        const fs::path text = out / "printed.txt";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0) << pdf;
        return Slurp(text);
    }
    // The figure ending the printed line that opens with the box's number ("" for a blank box, "(no box N)" when
    // no line opens with it).
    static std::string BoxFigure(const std::string& printed, const std::string& box) {
        std::size_t at = printed.find("\n" + box + " ");
        if (at == std::string::npos) at = printed.find("\n " + box + " ");
        if (at == std::string::npos) return "(no box " + box + ")";
        std::string line = printed.substr(at + 1, printed.find('\n', at + 1) - at - 1);
        line.erase(line.find_last_not_of(' ') + 1);
        const std::size_t gap = line.rfind("  ");
        if (gap == std::string::npos) return "";
        std::string figure = line.substr(gap + 2);
        figure.erase(0, figure.find_first_not_of(' '));
        return figure.find_first_of("0123456789") == 0 ? figure : "";
    }
    // The figure ending the printed line that holds `caption`; "(no CAPTION)" when none does.
    static std::string LineFigure(const std::string& printed, const std::string& caption) {
        const std::size_t at = printed.find(caption);
        if (at == std::string::npos) return "(no " + caption + ")";
        std::string line = printed.substr(at, printed.find('\n', at) - at);
        line.erase(line.find_last_not_of(' ') + 1);
        return line.substr(line.find_last_of(' ') + 1);
    }
    // The client's electronic return as the return viewer writes it, after the schemas and the business rules have
    // passed it (but for the attachments a return made for viewing leaves out: the accounts, 9113, and the
    // computation, 9965).
    std::string CheckedReturn(const std::string& client) {
        const std::vector<fs::path> xmls = ViewedReturnFiles(client);
        EXPECT_EQ(xmls.size(), 1u);
        if (xmls.empty()) return "";
        ExpectFileable(xmls[0], dir_.string(), written_, std::multiset<std::string>{"9113", "9965"});
        return Slurp(xmls[0]);
    }
    int prints_ = 0;
};

// ACME01 (1 April 2023 to 31 March 2024, one financial year), tax payable (box 525) 41,785.21.
constexpr double kAcmePayable = 41785.21;

// Boxes 471 to 474 keyed on page 9: box 526 is 471 and 474 less 472 and 473, and box 528 adds it to box 525; a
// CTAP that received just what it was due states box 526 at nil, as the rules ask once box 471 is stated.
TEST_F(TaxPayableAdditionsRunTest, CoronavirusOverpaymentsReachBoxes471To474And526And528) {
    ASSERT_DOUBLE_EQ(FirstCTAP("ACME01")["tax_payable"].get<double>(), kAcmePayable);
    struct Case {
        const char *received, *entitlement, *assessed, *other;
        const char *box471, *box474, *box526, *box528, *element526, *element528;
    } cases[] = {
        // 10,000 + 250 - (6,000 + 1,500) = 2,750; 41,785.21 + 2,750 = 44,535.21.
        {"10,000", "6,000", "1,500", "250", "10,000.00", "250.00", "2,750.00", "44,535.21", "2750.00", "44535.21"},
        // All received was due: nothing now due, box 526 stated at nil and box 528 with it.
        {"8,000", "8,000", "0", "0", "8,000.00", "0.00", "0.00", "41,785.21", "0.00", "41785.21"},
        // Only other overpayments (box 474): they are due in full; box 471 is stated at nil.
        {"0", "0", "0", "1,234.56", "0.00", "1,234.56", "1,234.56", "43,019.77", "1234.56", "43019.77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box526);
        Key("ACME01", std::string("page 9\nexpect form Coronavirus Support Schemes and Overpayments\n") +
                          "set 20108 = " + c.received + "\nset 20109 = " + c.entitlement + "\nset 20110 = " +
                          c.assessed + "\nset 20111 = " + c.other + "\nok\n");
        // The page reopens on what was keyed.
        Key("ACME01", std::string("page 9\nexpect field 20108 = ") + c.received + "\nexpect field 20111 = " +
                          c.other + "\ncancel\n");

        const std::string printed = Printed("ACME01", 10, "CT600");
        EXPECT_EQ(BoxFigure(printed, "471"), c.box471) << printed;
        EXPECT_EQ(BoxFigure(printed, "474"), c.box474);
        EXPECT_EQ(BoxFigure(printed, "526"), c.box526) << printed;
        EXPECT_EQ(BoxFigure(printed, "528"), c.box528);

        const std::string xml = CheckedReturn("ACME01");
        EXPECT_EQ(ElementText(xml, "CJRSoverpaymentsNowDue"), c.element526);
        EXPECT_EQ(ElementText(xml, "TaxPayable"), "41785.21");
        EXPECT_EQ(ElementText(xml, "TaxPayableIncludingRestitutionTax"), c.element528);
    }
}

// Restitution interest of 10,000 keyed on page 39: the law charges it at 45% (4,500), not at the main rate (25%,
// 2,500). Box 527 states the restitution tax now payable, box 528 adds it, the return encloses the CT600K (box
// 141), and the printed computation ends on box 528's total; with coronavirus overpayments of 2,750 as well, box
// 528 adds both.
TEST_F(TaxPayableAdditionsRunTest, RestitutionTaxIsChargedAt45PercentAndReachesBox527And528) {
    Key("ACME01", "page 39\nexpect form Restitution Tax (CT600K)\nset 20090 = 10,000\nok\n");
    Key("ACME01", "page 39\nexpect field 20090 = 10,000.00\nexpect field 20094 = 4,500.00\n"
                  "expect field 20106 = 4,500.00\ncancel\n");
    const std::string printed = Printed("ACME01", 10, "CT600");
    EXPECT_EQ(BoxFigure(printed, "527"), "4,500.00");
    EXPECT_EQ(BoxFigure(printed, "528"), "46,285.21");  // 41,785.21 + 4,500
    std::string xml = CheckedReturn("ACME01");
    EXPECT_NE(xml.find("<TaxRate>45.00</TaxRate><Tax>4500.00</Tax>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<RestitutionTaxNowPayable>4500.00</RestitutionTaxNowPayable>"), std::string::npos);
    EXPECT_NE(xml.find("<RestitutionTax>4500.00</RestitutionTax>"), std::string::npos);
    EXPECT_EQ(ElementText(xml, "CT600K"), "yes");
    EXPECT_EQ(ElementText(xml, "TaxPayableIncludingRestitutionTax"), "46285.21");

    Key("ACME01", "page 9\nset 20108 = 10,000\nset 20109 = 6,000\nset 20110 = 1,500\nset 20111 = 250\nok\n");
    xml = CheckedReturn("ACME01");
    EXPECT_EQ(ElementText(xml, "TaxPayableIncludingRestitutionTax"), "49035.21");  // 41,785.21 + 2,750 + 4,500
    const std::string computation = Printed("ACME01", 14, "Computation");
    EXPECT_EQ(LineFigure(computation, "Tax payable before restitution tax and overpayments"), "41,785.21")
        << computation;
    EXPECT_EQ(LineFigure(computation, "Coronavirus support scheme overpayments"), "2,750.00");
    EXPECT_EQ(LineFigure(computation, "Restitution tax"), "4,500.00");
    EXPECT_NE(computation.find("49,035.21"), std::string::npos) << computation;
}

// A CTAP over two financial years (BRIDGE02, the calendar year 2023): the interest is apportioned by days, 90 of 365
// to FY2022 and 275 to FY2023, each part at 45%; tax already withheld comes off the restitution tax now payable
// (box 527), not off the total (K20).
TEST_F(TaxPayableAdditionsRunTest, RestitutionTaxOverTwoFinancialYearsLessTheTaxWithheld) {
    const double payable = FirstCTAP("BRIDGE02")["tax_payable"].get<double>();
    Key("BRIDGE02", "page 39\nset 20090 = 10,000\nset 20098 = 1,000\nok\n");
    // 10,000 x 90/365 = 2,465.75, 2,466 at 45% = 1,109.70; 10,000 x 275/365 = 7,534.25, 7,534 at 45% = 3,390.30.
    Key("BRIDGE02", "page 39\nexpect field 20116 = 2,466\nexpect field 20120 = 1,109.70\n"
                    "expect field 20123 = 7,534\nexpect field 20125 = 3,390.30\nexpect field 20094 = 4,500.00\n"
                    "expect field 20106 = 3,500.00\ncancel\n");
    const std::string xml = CheckedReturn("BRIDGE02");
    EXPECT_EQ(ElementText(xml, "TotalRestitutionTax"), "4500.00");
    EXPECT_EQ(ElementText(xml, "RestitutionTaxNowPayable"), "3500.00");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", payable + 3500);
    EXPECT_EQ(ElementText(xml, "TaxPayableIncludingRestitutionTax"), expected);
    EXPECT_NE(xml.find("<RestitutionTax>3500.00</RestitutionTax>"), std::string::npos) << xml;
}

}  // namespace
