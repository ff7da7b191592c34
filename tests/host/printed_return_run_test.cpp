// What the printed CT600 (report row 10, read back with pdftotext's text beside it) and the electronic return state
// of figures keyed on the pages as a practitioner keys them: the associated companies of a CTAP's two financial
// years, the income tax repayable claimed as a repayment, the company's address with an empty line and the payee of
// a repayment. Every return made passes the return schema and the tax authority's business rules.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

namespace printed_return_test {

using namespace ctaxtest;
using json = nlohmann::json;

constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class PrintedReturnRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(UseTestGateway(dir_, config_, kDemoAgent, Write("password.txt", "Printed-Return-5531\n")), "");
    }
    // A keyed run of the client (with `more` options); the transcript follows its standard output.
    Result Keyed(const std::string& client, const std::string& keys, const std::string& more = "") {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        fs::remove(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " " + more + " --script " +
                        Q(Write(client + ".key", keys + "leave\n")) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    json Computed(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"][0] : json::object();
    }
    // The printed CT600 of the client's first CTAP (row 10), as the text beside its PDF.
    std::string Printed(const std::string& client) {
        const fs::path out = dir_ / ("ct600_" + client);
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(ReportFile(out, client + "-CT600-CTAP1", ".txt"));
    }
    // What the printed line of the box whose caption opens with `box` ("327 Number of ...") holds after its caption:
    // "" for a blank box, "(no box)" where the print has no such line.
    static std::string Box(const std::string& printed, const std::string& caption) {
        const std::size_t at = printed.find(caption);
        if (at == std::string::npos) return "(no box)";
        std::string rest = printed.substr(at + caption.size(), printed.find('\n', at) - at - caption.size());
        rest.erase(0, rest.find_first_not_of(' '));
        rest.erase(rest.find_last_not_of(' ') + 1);
        return rest;
    }
    // The client's electronic return made unattended (event 1005), after the return schema, the envelope schema and
    // every business rule have passed it; "" when it was not made.
    std::string Filed(const std::string& client, std::string* err = nullptr) {
        const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1005 --overwrite");
        if (err != nullptr) *err = r.err + r.out;
        if (r.code != 0 || r.out.empty()) return "";
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        if (!fs::exists(message)) return "";
        ExpectFileable(message, dir_.string(), written_);
        return Slurp(message);
    }
    fs::path config_;
};

// ---- Associated companies of the two financial years --------------------------------------------------------

// OLD05's year to 31 December 2014 (printed; a period before 1 April 2015 is not filed electronically): 90 days of FY2013 (main rate 23%, fraction 3/400) and 275 of FY2014 (21%,
// fraction 1/400), limits 300,000 and 1,500,000 a year in both; profits 66,600. Each year's limits are shared by that
// year's associated companies (the fractions differ), so where the two counts keyed differ the computation uses
// each, and boxes 327 and 328 state them, box 326 left blank; where they agree box 326 states the one count.
//   none in FY2013, four in FY2014: FY2013's 16,421.92 below its whole lower limit 73,972.60 (20%, 3,284.38);
//     FY2014's 50,178.08 against 300,000 / 5 x 275/365 = 45,205.48 and 226,027.40: marginal,
//     21% x 50,178.08 - 1/400 x (226,027.40 - 50,178.08) = 10,537.40 - 439.62 = 10,097.78; tax 13,382.16.
//   four and none: 3,345.41 + 10,035.62 = 13,381.03 (FY2013 marginal, 431.63 of relief).
TEST_F(PrintedReturnRunTest, EachFinancialYearsAssociatedCompaniesAreStatedWhereTheCountsDiffer) {
    const struct {
        const char* client;
        int first, second;
        const char* box326;
        const char* box327;
        const char* box328;
        double tax;  // the tax chargeable, 0 where the case does not check it
    } cases[] = {
        {"OLD05", 0, 4, "", "0", "4", 13382.16},
        {"OLD05", 4, 0, "", "4", "0", 13381.03},
        {"OLD05", 4, 4, "4", "", "", 13443.19},
        // BRIDGE02's calendar year 2023: FY2022 without limits, FY2023's shared by its associated companies.
        {"BRIDGE02", 0, 1, "", "0", "1", 0.0},
        {"BRIDGE02", 1, 0, "", "1", "0", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " " + std::to_string(c.first) + " and " + std::to_string(c.second));
        const Result keyed = Keyed(c.client, "page 7\nexpect form Tax Calculation\nset Associated companies = " +
                                                 std::to_string(c.first) +
                                                 "\nset Associated companies in the second year = " +
                                                 std::to_string(c.second) + "\nok\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const json ctap = Computed(c.client);
        EXPECT_EQ(ctap["associates_used_fy1"], c.first);
        EXPECT_EQ(ctap["associates_used_fy2"], c.second);
        if (c.tax > 0) EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), c.tax, 0.01);
        const std::string printed = Printed(c.client);
        EXPECT_EQ(Box(printed, "326 Number of associated companies in this period"), c.box326) << printed;
        EXPECT_EQ(Box(printed, "327 Number of associated companies in the first financial year"), c.box327);
        EXPECT_EQ(Box(printed, "328 Number of associated companies in the second financial year"), c.box328);

        // A period before 1 April 2015 is filed on paper: only the CT-2014 return's periods are filed here.
        if (std::string(c.client) == "OLD05") continue;
        const std::string xml = Filed(c.client);
        ASSERT_FALSE(xml.empty());
        const std::string associates = ElementText(xml, "AssociatedCompanies");
        EXPECT_EQ(ElementText(associates, "ThisPeriod"), *c.box326 != '\0' ? c.box326 : "(none)") << associates;
        EXPECT_EQ(ElementText(associates, "FirstYear"), *c.box327 != '\0' ? c.box327 : "(none)") << associates;
        EXPECT_EQ(ElementText(associates, "SecondYear"), *c.box328 != '\0' ? c.box328 : "(none)") << associates;
    }
}

// ---- Income tax repayable -------------------------------------------------------------------------------------

// ACME01's year to 31 March 2024 made loss-making (its sales at nil): no corporation tax, so income tax of 2,000
// deducted from its income (page 63) is all repayable: box 520 2,000.00, claimed as the repayment of income tax
// (box 870, which HMRC's rule holds equal to box 520) with box 40 ("A repayment is due for this return period").
// The profitable year beside it (the demo's 41,785.21 of tax, 500 deducted) repays nothing: box 525 41,285.21.
TEST_F(PrintedReturnRunTest, IncomeTaxRepayableIsClaimedInBox870WithBox40) {
    const struct {
        const char* name;
        bool lossMaking;
        const char* deducted;
        const char* box520;
        const char* box870;
        bool box40;
    } cases[] = {
        {"loss-making", true, "2,000", "2,000.00", "2,000.00", true},
        {"profitable", false, "500", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json practice = json::parse(std::ifstream(Demo()));
        if (c.lossMaking)
            for (json& client : practice["clients"])
                if (client["id"] == "ACME01") client["periods"][0]["totals"]["1000"] = 0;
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("acme.json", practice.dump()))).code, 0);
        const Result keyed =
            Keyed("ACME01", std::string("page 63\nexpect form Calculation of Tax Outstanding or Overpaid\n"
                                        "set 21514 = ") + c.deducted + "\nok\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const json ctap = Computed("ACME01");
        if (c.lossMaking) {
            ASSERT_DOUBLE_EQ(ctap["ct_chargeable"].get<double>(), 0.0) << ctap.dump(2);
            EXPECT_DOUBLE_EQ(ctap["income_tax_repayable"].get<double>(), 2000.0);
        } else {
            EXPECT_NEAR(ctap["tax_payable"].get<double>(), 41285.21, 0.005);
        }

        const std::string printed = Printed("ACME01");
        // A box of nothing repayable is blank or 0.00.
        const auto none = [](const std::string& box) { return box.empty() || box == "0.00"; };
        const std::string box520 = Box(printed, "520 Income Tax repayable to the company");
        EXPECT_TRUE(box520 == c.box520 || (*c.box520 == '\0' && none(box520))) << box520;
        const std::string box870 = Box(printed, "870 Repayment of Income Tax");
        EXPECT_TRUE(box870 == c.box870 || (*c.box870 == '\0' && none(box870))) << box870;
        EXPECT_EQ(Box(printed, "40 A repayment is due for this return period"), c.box40 ? "X" : "") << printed;

        const std::string xml = Filed("ACME01");
        ASSERT_FALSE(xml.empty());
        const std::string repayments = ElementText(xml, "RepaymentsForThePeriodCoveredByThisReturn");
        EXPECT_EQ(ElementText(repayments, "IncomeTax"), c.lossMaking ? "2000.00" : "(none)") << xml;
        EXPECT_EQ(ElementText(ElementText(xml, "ReturnInfoSummary"), "ThisPeriod"), c.box40 ? "yes" : "(none)");
    }

    // A year before April 2015 alike (printed; it is filed on paper): OLD05's tax of 13,320.00 (20% of 66,600) with
    // income tax of 15,000 deducted leaves 1,680.00 repayable, claimed in box 870 with box 40.
    const Result old = Keyed("OLD05", "page 63\nexpect form Calculation of Tax Outstanding or Overpaid\n"
                                      "set 21514 = 15,000\nok\n");
    ASSERT_EQ(old.code, 0) << old.err << old.out;
    const std::string printed = Printed("OLD05");
    EXPECT_EQ(Box(printed, "520 Income Tax repayable to the company"), "1,680.00") << printed;
    EXPECT_EQ(Box(printed, "870 Repayment of Income Tax"), "1,680.00");
    EXPECT_EQ(Box(printed, "40 A repayment is due for this return period"), "X");
}

// ---- Refused where it is keyed ---------------------------------------------------------------------------------

// GRANGE06's address is held with an empty second line ("4 Grange Road", "", "York", "North Yorkshire", postcode
// YO1 7HH). Shown on the return (page 1), its lines are taken as the return has them, the empty one left out: the
// return is made (the CT-2014 return holds no address of the company), not refused "The address lines are not
// valid". So too with the first line empty.
TEST_F(PrintedReturnRunTest, AnAddressWithAnEmptyLineIsFiledWithoutIt) {
    const struct {
        const char* name;
        json address;
    } cases[] = {
        {"the second line empty", json::array({"4 Grange Road", "", "York", "North Yorkshire", "", "YO1 7HH"})},
        {"the first line empty", json::array({"", "4 Grange Road", "", "York", "", "YO1 7HH"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json practice = json::parse(std::ifstream(Demo()));
        for (json& client : practice["clients"])
            if (client["id"] == "GRANGE06") client["address"] = c.address;
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("grange.json", practice.dump()))).code, 0);
        const Result keyed =
            Keyed("GRANGE06", "page 1\nexpect form Company Information\nexpect field Address line 3 = " +
                                  c.address[2].get<std::string>() +
                                  "\ntick Show the address on the return\nok\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        std::string err;
        const std::string xml = Filed("GRANGE06", &err);
        EXPECT_FALSE(Has(err, "The address lines are not valid")) << err;
        ASSERT_FALSE(xml.empty()) << err;
        EXPECT_EQ(ElementText(ElementText(xml, "CompanyInformation"), "CompanyName"), "Grange Leisure Limited");
    }
}

// Page 79 takes a payee of a repayment only with what the return needs of it: the person authorised to receive it
// ("Authorise", the return's Recipient) and the nominee reference beside the address. Either missing is refused on
// the page, naming the field, and the page stays open at it; with both the payee is filed.
TEST_F(PrintedReturnRunTest, APayeeWithoutItsRecipientOrNomineeReferenceIsRefusedNamingTheField) {
    const std::string address = "set Address = 1 High Street\nset Address line 2 = Leeds\nset Postcode = LS1 4AB\n";
    const struct {
        const char* name;
        std::string keys;
        const char* field;  // the field the refusal names, or "" when the payee is taken
    } cases[] = {
        {"no Authorise", address + "set Nominee reference = NOM123\n", "Authorise"},
        {"no nominee reference", address + "set Authorise = Jane Payee\n", "Nominee reference"},
        {"nominee reference alone", "set Nominee reference = NOM123\n", "Authorise"},
        {"both", address + "set Authorise = Jane Payee\nset Nominee reference = NOM123\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = *c.field != '\0';
        const Result keyed = Keyed("ACME01", "page 79\nexpect form Overpayments and Repayment Claims\n" + c.keys +
                                                 "ok\n" + (refused ? "answer OK\ncancel\nanswer Yes\n" : ""));
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        EXPECT_EQ(Has(keyed.out, std::string("The payee of the repayment needs \"") + c.field + "\""), refused)
            << keyed.out;
        if (refused)
            EXPECT_TRUE(Has(keyed.out, std::string("stays at field ") +
                                           (std::string(c.field) == "Authorise" ? "1034 (Authorise)"
                                                                                : "1036 (Nominee reference)")))
                << keyed.out;
        const std::string xml = Filed("ACME01");
        ASSERT_FALSE(xml.empty());
        const std::string payee = ElementText(xml, "PaymentToPerson");
        if (refused) {
            EXPECT_EQ(payee, "(none)") << "nothing of the refused payee was kept";
        } else {
            EXPECT_EQ(ElementText(payee, "Recipient"), "Jane Payee");
            EXPECT_EQ(ElementText(payee, "NomineeReference"), "NOM123");
            EXPECT_EQ(ElementText(payee, "PostCode"), "LS1 4AB");
        }
    }
}

}  // namespace printed_return_test
