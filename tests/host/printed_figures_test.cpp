// What a practitioner reads in the printed outputs is the computation's, to the letter: the tagged computation's
// text of every demo company (and of the advance corporation tax and R&D expenditure credit notes) is UTF-8 with no
// label run into its figure or note; the printed CT600, the tagged computation and `compute` give one figure each
// for a group surrender, the self-assessment of a CTAP before April 2015, a year under the non-corporate
// distribution rules and a marginal relief across two financial years; the structures of a company of several
// trades are listed on row 18 and a trade's loss no claim uses (or a ceased trade's, unavailable to carry forward) is
// summed up on row 14; the printed tax calculation of the distribution years adds up as its captions say.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Small companies of their own: a sales account and a costs account make the trading result.
json Company(const std::string& id, const std::string& start, const std::string& end, double sales,
             const json& extra = json::object()) {
    json period = {{"start", start}, {"end", end}, {"totals", {{"1000", sales}, {"2000", 0}}}};
    for (const auto& [key, value] : extra.items()) period[key] = value;
    return {{"id", id},
            {"name", id + " Ltd"},
            {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}},
                                      {{"number", 2000}, {"description", "Costs"}}})},
            {"periods", json::array({period})}};
}

class PrintedFiguresTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    void Import(const json& clients) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("clients.json", json{{"clients", clients}}.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void Keyed(const std::string& client, const std::string& name, const std::string& keys) {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write(name, keys)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"][0] : json::object();
    }
    std::string ComputeText(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    // The files a print of the row wrote, by extension (".txt", ".pdf", ".xhtml").
    std::map<std::string, fs::path> Print(const std::string& client, int row) {
        const fs::path out = out_ / (client + "_" + std::to_string(row));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row " + std::to_string(row) +
                              " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << client << " row " << row << ": " << r.err;
        std::map<std::string, fs::path> files;
        for (const auto& entry : fs::directory_iterator(out)) files[entry.path().extension().string()] = entry.path();
        return files;
    }
    static std::string PdfText(const fs::path& pdf) {
        const fs::path text = pdf.string() + ".layout";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    // The printed line of a CT600 box: "NNN caption ... figure".
    static std::string BoxLine(const std::string& printed, const std::string& box) {
        const std::regex line("(^|\n) *" + box + " [^\n]*");
        std::smatch m;
        return std::regex_search(printed, m, line) ? m.str() : "(no box " + box + ")";
    }
    // The last figure of a line, "1,234.56" or "(1,234)" as a number; NAN without one.
    static double LastFigure(const std::string& line) {
        static const std::regex figure("\\(?[0-9][0-9,]*(\\.[0-9][0-9])?\\)?");
        double found = NAN;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), figure); it != std::sregex_iterator(); ++it) {
            std::string digits;
            for (char c : it->str())
                if (c != ',' && c != '(' && c != ')') digits += c;
            found = std::stod(digits) * (it->str()[0] == '(' ? -1 : 1);
        }
        return found;
    }
    static std::string LineWith(const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return "(no " + label + ")";
        const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        return text.substr(start, text.find('\n', at) - start);
    }
    fs::path out_;
};

// A label run into its figure or note number: two letters of a word and then a digit (or a bracketed figure) with
// nothing between ("Qualifying expenditure1,000,000.00", "relationships4"). A section reference ("s455") has one.
std::vector<std::string> RunIns(const std::string& text) {
    static const std::regex runIn("[a-z]{2}\\(?[0-9]");
    std::vector<std::string> found;
    std::size_t at = 0;
    for (std::size_t end = text.find('\n'); at < text.size(); at = end + 1, end = text.find('\n', at)) {
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (std::regex_search(line, runIn)) found.push_back(line);
    }
    return found;
}

// Every section of row 0 of every demo company, and of a company with surplus ACT brought forward (2014) and one
// claiming the R&D expenditure credit: "£" is U+00A3 in the text, the PDF and the document, and no label meets its
// figure or note number.
TEST_F(PrintedFiguresTest, TheTaggedComputationIsUtf8AndNoLabelRunsIntoItsFigure) {
    json act = Company("ACT14", "2014-04-01", "2015-03-31", 50000, {{"advance_corporation_tax_brought_forward", 500}});
    ASSERT_NO_FATAL_FAILURE(Import(json::array({act})));
    ASSERT_NO_FATAL_FAILURE(Keyed("ACME01", "rd.key", "page 12\ntick 1129\npush 20056\nset 39907 = 100,000\nok\nok\nleave\n"));

    std::vector<std::string> seen;
    for (const char* client : {"ACME01", "BRIDGE02", "LONG03", "SMALL04", "OLD05", "GRANGE06", "TWIN07", "ACT14"}) {
        SCOPED_TRACE(client);
        const auto files = Print(client, 0);
        ASSERT_EQ(files.count(".txt") + files.count(".pdf") + files.count(".xhtml"), 3u);
        const std::string text = Slurp(files.at(".txt"));
        const std::string pdf = PdfText(files.at(".pdf"));
        const std::string document = Slurp(files.at(".xhtml"));
        for (const std::string* shown : {&text, &pdf, &document})
            EXPECT_EQ(shown->find(kReplacement), std::string::npos);
        EXPECT_EQ(RunIns(text), std::vector<std::string>{});
        EXPECT_EQ(RunIns(pdf), std::vector<std::string>{});
        seen.push_back(text);
    }
    // The two notes that printed the pound of the old character set, with their figures apart from the labels.
    const std::string& acme = seen[0];
    EXPECT_NE(acme.find("RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT"), std::string::npos) << acme;
    for (const char* label : {"Qualifying expenditure", "Corporation tax liability discharged for this period"})
        EXPECT_NE(LineWith(acme, label).find(std::string(label) + " "), std::string::npos) << LineWith(acme, label);
    const std::string& act14 = seen.back();
    const std::size_t note = act14.find("SUMMARY OF ADVANCE CORPORATION TAX");
    ASSERT_NE(note, std::string::npos) << act14;
    EXPECT_NE(act14.find("\u00a3", note), std::string::npos);
    // 500 of surplus ACT brought forward; 20% of the profits of 50,000 (10,000) allows all of it against tax.
    EXPECT_DOUBLE_EQ(LastFigure(LineWith(act14.substr(note), "Surplus ACT brought forward")), 500.0);
}

// The printed CT600 and the tagged computation give the computation's figures.
TEST_F(PrintedFiguresTest, ThePrintedBoxesAndTheTaggedComputationGiveTheComputationsFigures) {
    json surrender = Company("GRP01", "2023-04-01", "2024-03-31", 50000,
                             {{"group_relief", json::array({{{"kind", 2},
                                                             {"company", "Claimant Ltd"},
                                                             {"period_start", "2023-04-01"},
                                                             {"period_end", "2024-03-31"},
                                                             {"amount", 30000},
                                                             {"analysis", {{"trading_losses", 30000}}}}})}});
    json early = Company("PRE14", "2013-04-01", "2014-03-31", 40000);
    json ncd = Company("NCD05", "2004-04-01", "2005-03-31", 8000, {{"ctaps", json::array({{{"non_corporate_distributions", 8000}}})}});
    json straddle = Company("MR24", "2023-10-01", "2024-09-30", 123457);
    ASSERT_NO_FATAL_FAILURE(Import(json::array({surrender, early, ncd, straddle})));

    {
        // A company in profit (50,000) that surrenders 30,000 sets nothing off against its own profits: boxes 275
        // and 295 are 0, boxes 300 and 315 the profits, as the computation's profits chargeable.
        SCOPED_TRACE("GRP01");
        const double pcct = FirstCTAP("GRP01")["pcct"].get<double>();
        EXPECT_DOUBLE_EQ(pcct, 50000.0);
        const std::string printed = PdfText(Print("GRP01", 10).at(".pdf"));
        for (const char* box : {"275", "295"}) EXPECT_DOUBLE_EQ(LastFigure(BoxLine(printed, box)), 0.0) << BoxLine(printed, box);
        // Box 650's caption is the form's whole, so that the X a creatives claim puts there reads right.
        EXPECT_NE(printed.find("to a large company and/or for all creatives claims"), std::string::npos)
            << BoxLine(printed, "650");
        for (const char* box : {"300", "315"})
            EXPECT_DOUBLE_EQ(LastFigure(BoxLine(printed, box)), pcct) << BoxLine(printed, box);
    }
    {
        // FY2013, 40,000 at the small profits rate of 20%: 8,000, the tax payable and the self-assessment (box 528,
        // boxes 525 to 527 added: no restitution tax nor coronavirus scheme before the third edition).
        SCOPED_TRACE("PRE14");
        const std::string printed = PdfText(Print("PRE14", 10).at(".pdf"));
        EXPECT_DOUBLE_EQ(LastFigure(BoxLine(printed, "525")), 8000.0) << BoxLine(printed, "525");
        EXPECT_DOUBLE_EQ(LastFigure(BoxLine(printed, "528")), 8000.0) << BoxLine(printed, "528");
    }
    {
        // FY2004, profits of 8,000 all distributed to non-corporate shareholders: the starting rate gives 0, the
        // distribution rules 19% of 8,000 = 1,520, the higher. `compute` says how the year's tax was worked and the
        // tagged computation's summary charges that tax.
        SCOPED_TRACE("NCD05");
        const json ctap = FirstCTAP("NCD05");
        EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), 1520.0, 0.005);
        const std::string lines = ComputeText("NCD05");
        EXPECT_EQ(lines.find("at 0%"), std::string::npos) << lines;
        EXPECT_NE(lines.find("Tax FY2004 on 8,000 (non-corporate distributions)"), std::string::npos) << lines;
        const std::string text = Slurp(Print("NCD05", 0).at(".txt"));
        EXPECT_DOUBLE_EQ(LastFigure(LineWith(text, "CORPORATION TAX CHARGEABLE ")), 1520.0) << text;
        EXPECT_DOUBLE_EQ(LastFigure(LineWith(text, "Tax payable")), 1520.0) << text;
    }
    {
        // 1 October 2023 to 30 September 2024, profits 123,457 shared by days (183/366 each) between FY2023 and
        // FY2024, the upper limit 250,000 x 183/366 = 125,000 in each: the reliefs 3/200 x (125,000 - 61,728.50) =
        // 949.0725 and 3/200 x (125,000 - 61,727.50) = 949.0875, each to the penny (949.07 and 949.09), are
        // 1,898.16 in `compute`, on the printed CT600 (box 435) and on row 14 alike.
        SCOPED_TRACE("MR24");
        const json ctap = FirstCTAP("MR24");
        const double relief = ctap["marginal_relief"].get<double>();
        const std::string printed = PdfText(Print("MR24", 10).at(".pdf"));
        EXPECT_DOUBLE_EQ(LastFigure(BoxLine(printed, "435")), relief) << BoxLine(printed, "435");
        const std::string computation = Slurp(Print("MR24", 14).at(".txt"));
        double sum = 0;
        int years = 0;
        for (std::size_t at = computation.find("Less: Marginal relief"); at != std::string::npos;
             at = computation.find("Less: Marginal relief", at + 1), ++years)
            sum += LastFigure(computation.substr(at, computation.find('\n', at) - at));
        EXPECT_EQ(years, 2) << computation;
        EXPECT_NEAR(sum, relief, 0.001) << computation;
        EXPECT_NEAR(relief, 949.07 + 949.09, 0.001);
    }
}

// The printed CT600's tax calculation in the years of the non-corporate distribution rules adds up as its captions
// say (box 430 the total of the rows' tax, box 440 box 430 less box 435), each row's profits at its rate give its
// tax, and the boxes and `compute`'s lines are the computation's. Worked by hand (FY2004: starting rate 0% to
// 10,000, marginal relief 19/400 up to 50,000; small companies' rate 19%, relief 11/400 up to 1,500,000; the
// distribution rate 19%):
// - NCD05, 8,000 all distributed: the starting rate gives 0, the rules 8,000 at 19% = 1,520 (box 345), the total
//   (430) and the charge (440), no relief left (435);
// - NCDPART, 20,000 of which 15,000 distributed: without the rules 3,800 less 19/400 x (50,000 - 20,000) = 1,425,
//   2,375, an underlying rate of 11.875%; under them 15,000 at 19% = 2,850 (345) and 5,000 at 11.875% = 593.75
//   (360), 3,443.75 in 430 and 440;
// - NCDHIGH, 400,000 of which 100,000 distributed: 120,000 less 11/400 x (1,500,000 - 400,000) = 30,250, an
//   underlying rate of 22.4375%, above 19%: the rules do not apply, 430 is 120,000, 435 30,250 and 440 89,750;
// - NCDSTR, October 2005 to September 2006 (365 days, 182 in FY2005 and 183 in FY2006), 20,000 of which 15,000
//   distributed: FY2005's profits 20,000 x 182/365 = 9,972.60, its starting-rate limits 10,000 and 50,000 x 182/365
//   (4,986.30 and 24,931.51), its relief 19/400 x (24,931.51 - 9,972.60) = 710.55, its underlying rate
//   19% - 710.55 / 9,972.60 = 11.875%; FY2006 has no starting rate, no relief and no distribution rate, its profits
//   10,027.40 pay 19% = 1,905.21. The rules in FY2005 only, on the distributions of its days, 15,000 x 182/365 =
//   7,479.45 at 19% = 1,421.10 (345) and the rest 2,493.15 at 11.875% = 296.06 (360); 430 and 440 are 3,622.37. The
//   relief is FY2005's alone: shared with FY2006 by profits it would lower FY2006's rate below 19%.
TEST_F(PrintedFiguresTest, ThePrintedTaxCalculationOfTheDistributionYearsAddsUp) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array(
        {Company("NCD05", "2004-04-01", "2005-03-31", 8000, {{"ctaps", json::array({{{"non_corporate_distributions", 8000}}})}}),
         Company("NCDPART", "2004-04-01", "2005-03-31", 20000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 15000}}})}}),
         Company("NCDHIGH", "2004-04-01", "2005-03-31", 400000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 100000}}})}}),
         Company("NCDSTR", "2005-10-01", "2006-09-30", 20000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 15000}}})}})})));
    // The figure of a money box ("345   1,520.00"); 0 for a box left empty.
    const auto money = [](const std::string& printed, const std::string& box) {
        const std::regex figure("(^|[ \n])" + box + " +([0-9][0-9,]*\\.[0-9][0-9])");
        std::smatch m;
        if (!std::regex_search(printed, m, figure)) return 0.0;
        std::string digits;
        for (char c : m[2].str())
            if (c != ',') digits += c;
        return std::stod(digits);
    };
    // A row's profits and rate ("335   15,000   340 19.00%").
    const auto row = [](const std::string& printed, const std::string& profitBox, const std::string& rateBox,
                        double* profits, double* rate) {
        const std::regex line(profitBox + " +([0-9][0-9,]*) +" + rateBox + " +([0-9.]+)%");
        std::smatch m;
        if (!std::regex_search(printed, m, line)) return false;
        std::string digits;
        for (char c : m[1].str())
            if (c != ',') digits += c;
        *profits = std::stod(digits);
        *rate = std::stod(m[2].str());
        return true;
    };
    const struct {
        const char* id;
        double box345, box360, box395, box430, box435, box440;
    } cases[] = {
        {"NCD05", 1520, 0, 0, 1520, 0, 1520},
        {"NCDPART", 2850, 593.75, 0, 3443.75, 0, 3443.75},
        {"NCDHIGH", 120000, 0, 0, 120000, 30250, 89750},
        {"NCDSTR", 1421.10, 296.06, 1905.21, 3622.37, 0, 3622.37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = FirstCTAP(c.id);
        const std::string printed = PdfText(Print(c.id, 10).at(".pdf"));
        const double b430 = LastFigure(BoxLine(printed, "430")), b435 = LastFigure(BoxLine(printed, "435")),
                     b440 = LastFigure(BoxLine(printed, "440"));
        // The rows stand above box 430, whose caption names them.
        const std::size_t total = printed.find(BoxLine(printed, "430"));
        ASSERT_NE(total, std::string::npos) << printed;
        const std::string years = printed.substr(0, total);
        EXPECT_NEAR(b440, ctap["ct_chargeable"].get<double>(), 0.005) << BoxLine(printed, "440");
        EXPECT_NEAR(b430 - b435, b440, 0.005) << BoxLine(printed, "430") << "\n" << BoxLine(printed, "435");
        double rows = 0;
        const char* taxes[] = {"345", "360", "375", "395", "410", "425"};
        const char* profitBoxes[][2] = {{"335", "340"}, {"350", "355"}, {"365", "370"},
                                        {"385", "390"}, {"400", "405"}, {"415", "420"}};
        for (int k = 0; k < 6; ++k) {
            const double tax = money(years, taxes[k]);
            rows += tax;
            double profits = 0, rate = 0;
            if (row(years, profitBoxes[k][0], profitBoxes[k][1], &profits, &rate))
                // The profits are printed in whole pounds: their rate gives the tax within half a pound's tax.
                EXPECT_NEAR(profits * rate / 100, tax, rate / 200 + 0.005) << taxes[k];
        }
        EXPECT_NEAR(rows, b430, 0.005) << "box 430 is the total of the rows' tax";
        EXPECT_NEAR(money(years, "345"), c.box345, 0.005);
        EXPECT_NEAR(money(years, "360"), c.box360, 0.005);
        EXPECT_NEAR(money(years, "395"), c.box395, 0.005);
        EXPECT_NEAR(b430, c.box430, 0.005);
        EXPECT_NEAR(b435, c.box435, 0.005);
        EXPECT_NEAR(b440, c.box440, 0.005);
        // `compute`'s lines add up to its charge in the same way.
        const std::string lines = ComputeText(c.id);
        const double tax = LastFigure(LineWith(lines, "Corporation tax  "));
        const double relief = LastFigure(LineWith(lines, "Marginal relief  "));
        const double charge = LastFigure(LineWith(lines, "Corporation tax chargeable"));
        EXPECT_NEAR(tax - relief, charge, 0.005) << lines;
        EXPECT_NEAR(charge, ctap["ct_chargeable"].get<double>(), 0.005) << lines;
    }
}

// The facts of a tagged document: element name (prefix dropped), context and printed text, in document order.
struct Fact {
    std::string name, context, text;
};
std::vector<Fact> FactsOf(const std::string& document) {
    static const std::regex tag("<ix:nonFraction([^>]*)>([^<]*)<");
    static const std::regex name("name=\"[^\":]*:([^\"]*)\"");
    static const std::regex context("contextRef=\"([^\"]*)\"");
    std::vector<Fact> facts;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1].str();
        std::smatch n, c;
        if (std::regex_search(attributes, n, name) && std::regex_search(attributes, c, context))
            facts.push_back({n[1].str(), c[1].str(), (*it)[2].str()});
    }
    return facts;
}

// The tagged computation (row 0) of the years of the non-corporate distribution rules (ICTA 1988 s.13AB, financial
// years 2004 and 2005) charges the higher tax the rules give, as `compute` does: its summary, its note's lines and
// total and its one fact of the charge agree, and the document passes the taxonomy check. Worked by hand:
// - NCD05, to 31 March 2005, 8,000 all distributed: the starting rate gives 0 (S13AB), the rules 8,000 at 19% =
//   1,520.00 and the rest, nothing, at the underlying 0% (S13AA): 1,520.00;
// - NCD06, to 31 March 2006 (the rules' last day), 40,000 of which 16,000 distributed: without the rules 7,600 less
//   19/400 x (50,000 - 40,000) = 475, 7,125.00 (S13AB), an underlying rate of 19% - 475/40,000 = 17.8125%; under them
//   16,000 at 19% = 3,040.00 and 24,000 at 17.8125% = 4,275.00, 7,315.00 (S13AA), the charge.
TEST_F(PrintedFiguresTest, TheTaggedComputationOfTheDistributionYearsChargesTheHigherTax) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array(
        {Company("NCD05", "2004-04-01", "2005-03-31", 8000, {{"ctaps", json::array({{{"non_corporate_distributions", 8000}}})}}),
         Company("NCD06", "2005-04-01", "2006-03-31", 40000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 16000}}})}})})));
    const struct {
        const char* id;
        double ordinary, charge;
        std::vector<double> lines;  // the tax of the rules' lines
    } cases[] = {{"NCD05", 0, 1520, {1520, 0}}, {"NCD06", 7125, 7315, {3040, 4275}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR(FirstCTAP(c.id)["ct_chargeable"].get<double>(), c.charge, 0.005);
        const auto files = Print(c.id, 0);
        const std::string text = Slurp(files.at(".txt"));
        const std::string document = Slurp(files.at(".xhtml"));
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);

        EXPECT_NEAR(LastFigure(LineWith(text, "CORPORATION TAX CHARGEABLE ")), c.charge, 0.005) << text;
        EXPECT_NEAR(LastFigure(LineWith(text, "Tax payable")), c.charge, 0.005) << text;
        const std::size_t at = text.find("1 CORPORATION TAX CHARGEABLE");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string note = text.substr(at, text.find("\n2 ", at) - at);
        std::vector<double> lines;
        double sum = 0;
        for (std::size_t line = note.find("profits @"); line != std::string::npos; line = note.find("profits @", line + 1)) {
            lines.push_back(LastFigure(note.substr(line, note.find('\n', line) - line)));
            sum += lines.back();
        }
        EXPECT_EQ(lines, c.lines) << note;
        EXPECT_NEAR(LastFigure(LineWith(note, "under S13AA")), sum, 0.005) << note;
        EXPECT_NEAR(LastFigure(LineWith(note, "under S13AB")), c.ordinary, 0.005) << note;
        // The note's total, after the higher charge is taken, is the charge.
        const std::size_t total = note.rfind("Use higher amount");
        ASSERT_NE(total, std::string::npos) << note;
        EXPECT_NEAR(LastFigure(note.substr(total)), c.charge, 0.005) << note;

        // The charge's facts (the summary's and the note's, one fact stated twice) and the liability's are the charge.
        int charged = 0;
        for (const Fact& f : FactsOf(document)) {
            if (f.name != "CalculationOfCTLiabilityCTChargeable" && f.name != "CalculationOfCTLiabilityCTLiability")
                continue;
            charged += f.name == "CalculationOfCTLiabilityCTChargeable" ? 1 : 0;
            EXPECT_NEAR(LastFigure(f.text), c.charge, 0.005) << f.name << " " << f.context;
        }
        EXPECT_GE(charged, 1) << document;
    }
}

// The tagged computation's summary of property losses splits each balance into the parts arising before and after
// 1 April 2017 that add up to it, as the property losses page does: a company whose rents of the year to 31 March
// 2024 fall 15,000 short of nothing else has a loss of 15,000 that nothing absorbs, all of it after the reform,
// carried forward: "Pre" NIL, "Post" 15,000, total 15,000, the facts alike.
TEST_F(PrintedFiguresTest, TheTaggedSummaryOfPropertyLossesSplitsTheBalanceCarriedForward) {
    json company = Company("PLOSS24", "2023-04-01", "2024-03-31", 0);
    company["accounts"].push_back({{"number", 3000}, {"description", "Rents"}, {"group", 306}});
    company["periods"][0]["totals"]["3000"] = -15000;
    ASSERT_NO_FATAL_FAILURE(Import(json::array({company})));
    EXPECT_DOUBLE_EQ(FirstCTAP("PLOSS24")["sch_a_losses_cf"].get<double>(), 15000.0);
    const auto files = Print("PLOSS24", 0);
    const std::string text = Slurp(files.at(".txt"));
    const std::string document = Slurp(files.at(".xhtml"));
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);

    const std::size_t at = text.find("SUMMARY OF PROPERTY LOSSES");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = LineWith(text.substr(at), "Losses carried forward");
    std::istringstream figures(line.substr(line.find("forward") + 7));
    std::string pre, post, total;
    figures >> pre >> post >> total;
    EXPECT_EQ(pre, "NIL") << line;
    EXPECT_EQ(post, "15,000") << line;
    EXPECT_EQ(total, "15,000") << line;

    std::map<std::string, double> balances;  // by the context's last part
    for (const Fact& f : FactsOf(document))
        if (f.name == "BalanceOfLossesBroughtForwardCarriedForward" && f.context.find("UKProperty") != std::string::npos &&
            f.context.find("cfwd") != std::string::npos) {
            const std::string part = f.context.find("PreLossReform") != std::string::npos    ? "pre"
                                     : f.context.find("PostLossReform") != std::string::npos ? "post"
                                                                                              : "total";
            balances[part] = f.text == "-" ? 0.0 : LastFigure(f.text);
        }
    EXPECT_EQ(balances, (std::map<std::string, double>{{"pre", 0.0}, {"post", 15000.0}, {"total", 15000.0}}));
}

// Periods of the older years give one figure in `compute`, on the printed computation (row 14), on the printed CT600
// (row 10) and in the tagged computation (row 0), and row 10 says such a period is printed on the current form.
// Worked by hand from the rates of each financial year (starting rate 0% to 10,000 with relief 19/400 up to 50,000
// in FY2002 to FY2005; small companies' rate 19% with relief 11/400 up to 1,500,000 to FY2006, 20% and 1/40 in
// FY2007, 21% and 7/400 from FY2008; main rate 30%, 28% from FY2008; limits shared by associated companies and cut
// by the days of a short period):
// - Y03, FY2002, 30,000: 5,700 less 19/400 x (50,000 - 30,000) = 950, charge 4,750;
// - Y04S, 1 January to 31 December 2004 across FY2003 and FY2004 (91 and 275 of 366 days, the same rates):
//   5,700 less 950, charge 4,750;
// - Y05, six months to 30 September 2004 (183 days), 12,000: the limit 50,000 x 183/365 = 25,068.49, relief
//   19/400 x (25,068.49 - 12,000) = 620.75, charge 2,280 - 620.75 = 1,659.25;
// - Y06, FY2005, 30,000 with one associated company: limits halved, 30,000 above the starting rate's 25,000 and
//   within the small companies' 150,000: 19%, 5,700, no relief;
// - Y08S, 1 October 2007 to 30 September 2008, 400,000 across FY2007 and FY2008 (183 days each of 366): 200,000
//   at 30% = 60,000 and 200,000 at 28% = 56,000; reliefs 1/40 x (750,000 - 200,000) = 13,750 and 7/400 x
//   (750,000 - 200,000) = 9,625, 23,375; charge 92,625;
// - Y10, FY2009, 400,000 with one associated company: 112,000 less 7/400 x (750,000 - 400,000) = 6,125, charge
//   105,875.
TEST_F(PrintedFiguresTest, EveryOutputOfAnOlderYearGivesTheComputationsFigures) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array(
        {Company("Y03", "2002-04-01", "2003-03-31", 30000), Company("Y04S", "2004-01-01", "2004-12-31", 30000),
         Company("Y05", "2004-04-01", "2004-09-30", 12000),
         Company("Y06", "2005-04-01", "2006-03-31", 30000, {{"associated_companies", 1}}),
         Company("Y08S", "2007-10-01", "2008-09-30", 400000),
         Company("Y10", "2009-04-01", "2010-03-31", 400000, {{"associated_companies", 1}})})));
    const struct {
        const char* id;
        double tax, relief, charge;
        int reliefLines;  // the years whose relief row 14 shows
    } cases[] = {
        {"Y03", 5700, 950, 4750, 1},          {"Y04S", 5700, 950, 4750, 2},
        {"Y05", 2280, 620.75, 1659.25, 1},    {"Y06", 5700, 0, 5700, 0},
        {"Y08S", 116000, 23375, 92625, 2},    {"Y10", 112000, 6125, 105875, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = FirstCTAP(c.id);
        EXPECT_NEAR(ctap["corporation_tax"].get<double>(), c.tax, 0.005);
        EXPECT_NEAR(ctap["marginal_relief"].get<double>(), c.relief, 0.005);
        EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), c.charge, 0.005);
        EXPECT_NEAR(ctap["tax_payable"].get<double>(), c.charge, 0.005);

        const std::string computation = Slurp(Print(c.id, 14).at(".txt"));
        EXPECT_NEAR(LastFigure(LineWith(computation, "Tax payable")), c.charge, 0.005) << computation;
        double relief = 0;
        int lines = 0;
        for (std::size_t at = computation.find("Less: Marginal relief"); at != std::string::npos;
             at = computation.find("Less: Marginal relief", at + 1), ++lines)
            relief += LastFigure(computation.substr(at, computation.find('\n', at) - at));
        EXPECT_EQ(lines, c.reliefLines) << computation;
        EXPECT_NEAR(relief, c.relief, 0.005) << computation;

        const std::string printed = PdfText(Print(c.id, 10).at(".pdf"));
        EXPECT_NEAR(LastFigure(BoxLine(printed, "430")), c.tax, 0.005) << BoxLine(printed, "430");
        EXPECT_NEAR(LastFigure(BoxLine(printed, "435")), c.relief, 0.005) << BoxLine(printed, "435");
        EXPECT_NEAR(LastFigure(BoxLine(printed, "440")), c.charge, 0.005) << BoxLine(printed, "440");
        EXPECT_NE(printed.find("Period before 1 April 2015, printed on the current form"), std::string::npos)
            << printed.substr(0, 400);
        EXPECT_EQ(printed.find("on or after 1 April 2015"), std::string::npos) << printed.substr(0, 400);

        const std::string tagged = Slurp(Print(c.id, 0).at(".txt"));
        EXPECT_NEAR(LastFigure(LineWith(tagged, "CORPORATION TAX CHARGEABLE ")), c.charge, 0.005) << tagged;
        EXPECT_NEAR(LastFigure(LineWith(tagged, "Tax payable")), c.charge, 0.005) << tagged;
    }
}

// TWIN07 (Retail 209,800, Wholesale a loss of 115,100): with the claim against total profits declined row 14 names
// no loss "set off below" and sums the loss up, all of it carried forward; with a structure keyed, row 18 lists it.
TEST_F(PrintedFiguresTest, RowsOfACompanyOfSeveralTradesShowItsLossAndItsStructures) {
    // The trades' results with their losses added back add up to the trading profits, whether the loss is set off
    // below (the demo's claim) or not: 209,800 - 115,100 + 115,100 = 209,800; with the structure's allowance of
    // 2,254 keyed, Retail's 207,546 - 115,100 + 115,100 = 207,546.
    const auto tradesAddUp = [](const std::string& computation, const std::string& added, double expected) {
        const std::size_t at = computation.find("TRADING PROFITS OF THE TRADES");
        ASSERT_NE(at, std::string::npos) << computation;
        const std::string trades = computation.substr(at);
        const double retail = LastFigure(LineWith(trades, "Retail"));
        const double wholesale = LastFigure(LineWith(trades, "Wholesale"));
        const double back = LastFigure(LineWith(trades, added));
        const double total = LastFigure(LineWith(trades, "Trading profits"));
        EXPECT_DOUBLE_EQ(retail, expected) << trades;
        EXPECT_DOUBLE_EQ(wholesale, -115100.0) << trades;
        EXPECT_DOUBLE_EQ(back, 115100.0) << trades;
        EXPECT_DOUBLE_EQ(retail + wholesale + back, total) << trades;
        EXPECT_DOUBLE_EQ(total, expected) << trades;
    };
    tradesAddUp(Slurp(Print("TWIN07", 14).at(".txt")), "Add: Losses of the trades, set off below", 209800.0);
    ASSERT_NO_FATAL_FAILURE(Keyed("TWIN07", "decline.key",
                                  "menu 40007\nuntick Claim the loss against the total profits of the period\nok\nstop\n"));
    ASSERT_NO_FATAL_FAILURE(Keyed("TWIN07", "sba.key",
                                  "menu 30000\nexpect form Structures and Buildings Allowance\n"
                                  "set Description = Warehouse extension\nset Date brought into use = 01/04/2022\n"
                                  "set Qualifying expenditure = 100,000\nset Writing-down allowance = 2,254\nok\nleave\n"));
    const json ctap = FirstCTAP("TWIN07");
    EXPECT_DOUBLE_EQ(ctap["loss_against_total_profits"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(ctap["trading_losses_cf"].get<double>(), 115100.0);

    const std::string computation = Slurp(Print("TWIN07", 14).at(".txt"));
    EXPECT_EQ(computation.find("set off below"), std::string::npos) << computation;
    tradesAddUp(computation, "Add: Losses of the trades, not set off", 209800.0 - 2254.0);
    const std::size_t memo = computation.find("MEMO: Summary of trading losses");
    ASSERT_NE(memo, std::string::npos) << computation;
    EXPECT_DOUBLE_EQ(LastFigure(LineWith(computation.substr(memo), "Trading loss")), 115100.0);
    EXPECT_DOUBLE_EQ(LastFigure(LineWith(computation.substr(memo), "Losses carried forward")),
                     ctap["trading_losses_cf"].get<double>());

    const std::string structures = Slurp(Print("TWIN07", 18).at(".txt"));
    const std::string line = LineWith(structures, "Warehouse extension");
    EXPECT_NE(line.find("100,000"), std::string::npos) << structures;
    EXPECT_NE(line.find("2,254"), std::string::npos) << structures;
}

// A company of two trades whose second trade (Gadgets) ceases on 31 December 2023 with a loss of 128,000: a loss of a
// ceased trade cannot go forward, so what the claim against total profits does not take is unavailable to carry
// forward, and row 14 sums it up as a one-trade company's does. Worked by hand: with Retail's profits of 300,000 and
// the claim declined, none of the 128,000 is used and all of it is unavailable; with Retail's 50,000 and the claim
// made, 50,000 is set against the total profits (nothing chargeable) and 128,000 - 50,000 = 78,000 is unavailable.
// Nothing goes forward either way.
TEST_F(PrintedFiguresTest, RowFourteenSumsUpACeasedTradesLossUnavailableToCarryForward) {
    const auto company = [](const std::string& id, double retail) {
        return json{{"id", id},
                    {"name", id + " Ltd"},
                    {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}},
                                              {{"number", 2000}, {"description", "Gadget costs"}}})},
                    {"trades", json::array({{{"id", 1}, {"name", "Retail"}},
                                            {{"id", 2}, {"name", "Gadgets"}, {"end", "2023-12-31"}}})},
                    {"periods", json::array({{{"start", "2023-04-01"},
                                              {"end", "2024-03-31"},
                                              {"totals", {{"1000", retail}, {"2000", -128000}}},
                                              {"trade_allocations",
                                               json::array({{{"account", 1000}, {"trade", 1}, {"percent", 100}},
                                                            {{"account", 2000}, {"trade", 2}, {"percent", 100}}})}}})}};
    };
    ASSERT_NO_FATAL_FAILURE(Import(json::array({company("CEASED1", 300000), company("CEASED2", 50000)})));
    ASSERT_NO_FATAL_FAILURE(Keyed("CEASED1", "decline.key",
                                  "menu 40007\nuntick Claim the loss against the total profits of the period\nok\nstop\n"));
    const struct {
        const char* id;
        double used, unavailable, pcct;
    } cases[] = {{"CEASED1", 0, 128000, 300000}, {"CEASED2", 50000, 78000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = FirstCTAP(c.id);
        EXPECT_DOUBLE_EQ(ctap["loss_against_total_profits"].get<double>(), c.used);
        EXPECT_DOUBLE_EQ(ctap["terminal_loss"].get<double>(), c.unavailable);
        EXPECT_DOUBLE_EQ(ctap["trading_losses_cf"].get<double>(), 0.0);
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.pcct);

        const std::string computation = Slurp(Print(c.id, 14).at(".txt"));
        const std::size_t at = computation.find("MEMO: Summary of trading losses");
        ASSERT_NE(at, std::string::npos) << computation;
        const std::string memo = computation.substr(at);
        EXPECT_DOUBLE_EQ(LastFigure(LineWith(memo, "Trading loss")), 128000.0) << memo;
        EXPECT_DOUBLE_EQ(LastFigure(LineWith(memo, "current year")), -c.used) << memo;
        EXPECT_DOUBLE_EQ(LastFigure(LineWith(memo, "Losses unavailable to carry forward")), -c.unavailable) << memo;
        EXPECT_NE(LineWith(memo, "Losses carried forward").find("NIL"), std::string::npos) << memo;
        // A loss set off below is set off: a line naming one leads to the claim's line.
        if (computation.find("set off below") != std::string::npos)
            EXPECT_NE(computation.find("Current year trading losses"), std::string::npos) << computation;
    }
}
}  // namespace
