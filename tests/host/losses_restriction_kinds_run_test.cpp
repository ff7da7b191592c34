// The restriction of losses brought forward (CTA 2010 Part 7ZA) on every kind of loss brought forward, not only the
// trading losses: capital losses (s.269ZBA, from 1 April 2020), management expenses (CTA 2009 s.1223), UK property
// losses (s.62(5)) and group relief for carried-forward losses (s.188CK(3)). All of them share one deductions
// allowance (5,000,000 a year, scaled for a shorter period, s.269ZR) and together take at most that allowance and
// half the qualifying profits above it (the relevant maximum, s.269ZD); what they may not take is carried forward.
// Each figure is keyed as a practitioner keys it (the gains and the group relief claim in a practice file of the
// company's own, the management expenses and property losses on their pages), and `compute --json`, the printed
// computation (row 14), the printed CT600 (row 10), the tagged computation (row 0) and the electronic return
// (schema 1.993 and HMRC's rules) state the same figures; where the restriction holds a loss back `compute` names
// the allowance and what is carried forward.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "printed_outputs.h"

namespace losses_restriction_kinds {

using namespace ctaxtest;
using json = nlohmann::json;

// A company's accounts: sales (turnover), interest received (a loan relationship) and property income.
json Accounts() {
    return json::array({{{"number", 1000}, {"description", "Sales"}, {"group", 312}},
                        {{"number", 2000}, {"description", "Cost of sales"}},
                        {{"number", 3000}, {"description", "Interest"}, {"group", 310}}});
}

// A period of a company: its dates, sales and interest, and more fields.
json Period(const std::string& start, const std::string& end, long long sales, long long interest,
            const json& extra = json::object()) {
    json p = {{"start", start}, {"end", end}, {"totals", {{"1000", sales}, {"3000", interest}}}};
    p.update(extra);
    // The first CTAP's declaration and return summary, so that its return may be made.
    if (!p.contains("ctaps")) p["ctaps"] = json::array({json::object()});
    p["ctaps"][0]["declaration"] = {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}};
    p["ctaps"][0]["summary"] = {
        {"repayment", "as computed"}, {"accounts", "return period"}, {"computations", "return period"}};
    return p;
}

json Company(const std::string& id, json periods, int businessType = 0) {
    json c = {{"id", id},
              {"name", id + " Ltd"},
              {"registered_name", id + " Limited"},
              {"company_number", "12345678"},
              {"tax_reference", "4567890123"},
              {"address", json::array({"1 High Street", "", "Ludlow", "", "", "SY8 1AP"})},
              {"incorporated", "2010-01-01"},
              {"trade_began", "2010-01-01"},
              {"accounts", Accounts()},
              {"periods", std::move(periods)}};
    if (businessType != 0) c["business_type"] = businessType;
    return c;
}

// A period's extra fields: its CTAP's chargeable gains `gained` beside capital losses brought forward of 8,000,000.
json GainsBesideLosses(long long gained) {
    return json{{"ctaps", json::array({{{"chargeable_gains", gained}, {"capital_losses_brought_forward", 8000000}}})}};
}

// A period's group relief entry with Beta Ltd for the year to 31/03/2024: a claim (`kind` 1, with the surrendering
// company's consent) or a surrender (2) of `amount` of trading losses.
json GroupReliefEntry(int kind, long long amount) {
    json e = {{"kind", kind},
              {"company", "Beta Ltd"},
              {"period_start", "2023-04-01"},
              {"period_end", "2024-03-31"},
              {"reference", json::array({"", "123456", "78901"})},
              {"amount", amount},
              {"analysis", {{"trading_losses", amount}}}};
    if (kind == 1) e["authorisation"] = {{"person", "Jane Smith"}, {"company", "Beta Ltd"}, {"status", "Director"}};
    return e;
}

// A period's extra fields: the group relief `entries`, with cost of sales of `costs`.
json WithGroupRelief(const json& entries, long long costs = 0) {
    json extra = {{"group_relief", entries}};
    if (costs != 0) extra["totals"] = {{"2000", -costs}};
    return extra;
}

class LossesRestrictionKindsRunTest : public DataFolderTest {
protected:
    void Import(const json& clients) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("kinds.json", json{{"clients", clients}}.dump())));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The first CTAP of the client's period ending `end` as `compute --json` gives it.
    json Computed(const std::string& id, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << r.out << r.err;
            return json::object();
        }
        return j["ctaps"][0];
    }
    // A figure of the CTAP ("a.b" within an object); NaN when it is not there.
    static double Figure(const json& ctap, const std::string& path) {
        const json* at = &ctap;
        for (std::size_t from = 0;;) {
            const std::size_t dot = path.find('.', from);
            const std::string key = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            if (!at->is_object() || !at->contains(key)) return std::nan("");
            at = &(*at)[key];
            if (dot == std::string::npos) break;
            from = dot + 1;
        }
        return at->is_number() ? at->get<double>() : std::nan("");
    }
    // What `compute` names as held back: the lines of `reliefs_limited`.
    static std::string Limited(const json& ctap) {
        std::string said;
        if (ctap.contains("reliefs_limited"))
            for (const json& line : ctap["reliefs_limited"]) said += line.get<std::string>() + "\n";
        return said;
    }
    // What the client's period ending `end` says as it opens: its client warnings.
    std::string Opening(const std::string& id, const std::string& end) {
        return Ctax("run " + Q(dir_) + " --client " + id + " --period " + end).err;
    }
    // Runs the keys on the client's period ending `end`; the transcript and what was said. A client whose profits
    // are above the deductions allowance with losses brought forward opens with the loss restriction's warning
    // (read first, and ticked not to be shown again for the CTAP), a large company with the instalments' one.
    std::string Keyed(const std::string& id, const std::string& end, const std::string& keys) {
        const std::string opened = Opening(id, end);
        std::string noted;
        if (opened.find("opened with client warnings") != std::string::npos) {
            noted = "expect form Client Warnings\n";
            if (opened.find("Loss restriction may be applicable") != std::string::npos)
                noted += "dblclick Warnings = Loss restriction may be applicable\nexpect form Loss restriction\n"
                         "tick Do not show this warning again for this CTAP\nok\n";
            noted += "ok\n";
        }
        const fs::path transcript = dir_.string() + "_" + id + "_keys.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --period " + end + " --script " +
                              Q(Write(id + ".key", noted + keys)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript) + r.err + r.out;
    }
    // The output of report row `row` for the client's period ending `end` (PrintedReport).
    std::string Report(const std::string& id, const std::string& end, int row, const std::string& part,
                       const std::string& extension) {
        return PrintedReport(dir_, dir_ / (id + "_row" + std::to_string(row)), id, "--period " + end, row, part,
                             extension);
    }
    static double LineFigure(const std::string& text, const std::string& caption) {
        return PrintedLineFigure(text, caption);
    }
    // The client's electronic return, checked with schema 1.993 and HMRC's rules (those of what is attached on
    // filing aside).
    std::string CheckedReturn(const std::string& id, const std::string& end) {
        // The return made for viewing (the options form's defaults, the print form's tick 10004 cleared): the .xml
        // file the return viewer leaves in the folder's Temp.
        fs::remove_all(dir_ / "Temp");
        // The instalments' warning of a large company stands as the return is made too, on a Client Warnings form
        // of its own, read and closed before the print form.
        const bool instalments =
            Opening(id, end).find("Quarterly Instalment payments required") != std::string::npos;
        Keyed(id, end,
              std::string("menu 11878\nchoose 61101 = #3\nok\n") +
                  (instalments ? "expect form Client Warnings\nok\n" : "") +
                  "answer HTML file\nuntick 10004\nok\nexpect form CT600 Return Viewer\npush Close\nleave\n");
        std::vector<fs::path> xmls;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
                if (e.path().extension() == ".xml") xmls.push_back(e.path());
        EXPECT_EQ(xmls.size(), 1u);
        if (xmls.size() != 1u) return "";
        ExpectFileable(xmls[0], dir_.string() + "_" + id, written_, std::multiset<std::string>{"9113", "9965"});
        return Slurp(xmls[0]);
    }
    static double ReturnFigure(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? std::nan("") : std::stod(text);
    }
    // The profits chargeable and the one figure held back (box `box`, the return's `element`) stated alike by the
    // printed computation (its line `caption`), the printed CT600, the tagged computation and the return. The
    // client's latest period.
    void ExpectEveryOutput(const std::string& id, const std::string& end, double profits, const std::string& box,
                           const std::string& element, const std::string& caption, double taken) {
        SCOPED_TRACE(id);
        const std::string computation = Report(id, end, 14, "Computation", ".txt");
        if (!caption.empty()) EXPECT_NEAR(std::fabs(LineFigure(computation, caption)), taken, 0.5) << computation;
        const double chargeable = std::isnan(LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX"))
                                      ? LineFigure(computation, "Profits chargeable to corporation tax")
                                      : LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX");
        EXPECT_NEAR(chargeable, profits, 0.5) << computation;
        const std::string printed = Report(id, end, 10, "CT600", ".pdf");
        EXPECT_NEAR(LineFigure(printed, "\n" + box + " "), taken, 0.5) << "printed box " << box << "\n" << printed;
        EXPECT_NEAR(LineFigure(printed, "\n315 "), profits, 0.5) << "printed box 315\n" << printed;
        const std::string tagged = Report(id, end, 0, "Tagged", ".xhtml");
        EXPECT_NE(tagged.find(Grouped(taken, false)), std::string::npos) << "row 0 states " << taken;
        const std::string xml = CheckedReturn(id, end);
        EXPECT_NEAR(ReturnFigure(xml, element), taken, 0.5) << element;
        EXPECT_NEAR(ReturnFigure(xml, "ChargeableProfits"), profits, 0.5) << "the return's profits chargeable";
    }
};

// Capital losses brought forward (CTA 2010 s.269ZBA, for periods from 1 April 2020): the gains take at most what
// the deductions allowance and half the profits above it leave, the trading losses brought forward sharing the one
// allowance with them. Corporation tax at 25% (FY2023, profits above 250,000).
// - GAINS24, year to 31/03/2024: gains 10,000,000, capital losses brought forward 8,000,000. Relevant maximum
//   5,000,000 + 50% x (10,000,000 - 5,000,000) = 7,500,000 set against the gains; 2,500,000 chargeable, 500,000
//   carried forward; tax 625,000 (not 2,000,000 and 500,000 with every loss taken).
// - SHARED24: the same gains and losses beside trade profits of 2,000,000 and trading losses brought forward of
//   2,000,000. Qualifying profits 12,000,000; relevant maximum 5,000,000 + 50% x 7,000,000 = 8,500,000 for every
//   loss brought forward together. The trade's own profits take the 2,000,000 of trading losses first, leaving
//   6,500,000 for the capital losses: 3,500,000 of gains chargeable (not 2,000,000), 1,500,000 carried forward;
//   tax 875,000.
// - HALF24, six months 1/10/2023 to 31/03/2024 (183 days): allowance 5,000,000 x 183/365 = 2,506,849.32; relevant
//   maximum 2,506,849.32 + 50% x (10,000,000 - 2,506,849.32) = 2,506,849.32 + 3,746,575.34 = 6,253,424.66 taken;
//   3,746,575.34 chargeable, 8,000,000 - 6,253,424.66 = 1,746,575.34 carried forward: held back to the pound,
//   1,746,575 carried forward and 3,746,575 chargeable.
// - SMALL24: gains 3,000,000 (below the allowance): all 3,000,000 of the 8,000,000 taken, nothing chargeable,
//   5,000,000 carried forward.
// - OLD20, year to 31/03/2020 (before s.269ZBA, FA 2020 Sch 4 para 42): every loss the gains take, 2,000,000
//   chargeable, nothing carried forward, nothing said.
TEST_F(LossesRestrictionKindsRunTest, CapitalLossesShareTheDeductionsAllowance) {
    json shared = GainsBesideLosses(10000000);
    shared["trading_losses_brought_forward"] = 2000000;
    const json nextYear = {{"ctaps", json::array({{{"chargeable_gains", 1000000}}})}};
    Import(json::array(
        {Company("GAINS24", json::array({Period("2023-04-01", "2024-03-31", 0, 0, GainsBesideLosses(10000000)),
                                         Period("2024-04-01", "2025-03-31", 0, 0, nextYear)})),
         Company("SHARED24", json::array({Period("2023-04-01", "2024-03-31", 2000000, 0, shared)})),
         Company("HALF24", json::array({Period("2023-10-01", "2024-03-31", 0, 0, GainsBesideLosses(10000000))})),
         Company("SMALL24", json::array({Period("2023-04-01", "2024-03-31", 0, 0, GainsBesideLosses(3000000))})),
         Company("OLD20", json::array({Period("2019-04-01", "2020-03-31", 0, 0, GainsBesideLosses(10000000))}))}));
    const struct {
        const char* id;
        const char* end;
        double chargeable, carried, held;
    } cases[] = {{"GAINS24", "2024-03-31", 2500000, 500000, 500000},
                 {"SHARED24", "2024-03-31", 3500000, 1500000, 1500000},
                 {"HALF24", "2024-03-31", 3746575, 1746575, 1746575},
                 {"SMALL24", "2024-03-31", 0, 5000000, 0},
                 {"OLD20", "2020-03-31", 2000000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = Computed(c.id, c.end);
        EXPECT_NEAR(Figure(ctap, "capital_losses_bf"), 8000000, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "net_chargeable_gains"), c.chargeable, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "pcct"), c.chargeable, 0.5) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "capital_losses_cf"), c.carried, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "losses_brought_forward.capital_losses_held_back"), c.held, 0.01);
        // Named where the restriction holds some back, with the allowance and what is carried forward.
        const std::string said = Limited(ctap);
        if (c.held > 0) {
            EXPECT_NE(said.find("capital losses brought forward of £8,000,000.00"), std::string::npos) << said;
            EXPECT_NE(said.find("deductions allowance"), std::string::npos) << said;
            EXPECT_NE(said.find("s.269ZBA"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find("capital losses"), std::string::npos) << said;
        }
    }
    EXPECT_NEAR(Figure(Computed("GAINS24", "2024-03-31"), "corporation_tax"), 625000, 0.01);
    const json sharedCtap = Computed("SHARED24", "2024-03-31");
    EXPECT_NEAR(Figure(sharedCtap, "corporation_tax"), 875000, 0.01);
    EXPECT_NEAR(Figure(sharedCtap, "trading_losses_cf"), 0, 0.01);
    // Every output: the net chargeable gains (box 220) and the profits chargeable.
    ExpectEveryOutput("GAINS24", "2024-03-31", 2500000, "220", "NetChargeableGains", "", 2500000);
    // The 500,000 held back crosses Edit > Bring Forward: the next year's gains of 1,000,000 (below the allowance)
    // take all of it, 500,000 chargeable, nothing carried forward.
    Keyed("GAINS24", "2025-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const json next = Computed("GAINS24", "2025-03-31");
    EXPECT_NEAR(Figure(next, "capital_losses_bf"), 500000, 0.01) << next.dump();
    EXPECT_NEAR(Figure(next, "net_chargeable_gains"), 500000, 0.01) << next.dump();
    EXPECT_NEAR(Figure(next, "capital_losses_cf"), 0, 0.01) << next.dump();
}

// A period across 1 April 2020 (FA 2020 Sch 4 paras 42-44): the part before 1 April 2020 and the part from it take
// the gains accruing in each as separate periods, the losses brought forward set first against the earlier part's
// gains without restriction; only those set against the gains accruing from 1 April 2020 are restricted (s.269ZBA
// applied to the later part as a period of its own), its deductions allowance the period's apportioned by the days
// from 1 April 2020. The gains accruing before 1 April 2020 (less the losses accruing then) are stated in the
// practice file. Corporation tax at 19% (FY2019 and FY2020 alike).
// - ACROSS20, year 1/10/2019 to 30/09/2020 (366 days, 183 of them from 1 April 2020): gains 12,000,000 of which
//   2,000,000 accrued before 1 April 2020, capital losses brought forward 9,000,000. The earlier 2,000,000 take
//   2,000,000 without restriction; the later 10,000,000: allowance 5,000,000 x 183/366 = 2,500,000, at most
//   2,500,000 + 50% x (10,000,000 - 2,500,000) = 6,250,000 of the 7,000,000 left. 8,250,000 taken (box 215),
//   750,000 carried forward, 3,750,000 chargeable (box 220), tax 712,500 (not 3,000,000 and 570,000).
// - ACRNIL20: the same with nil stated before 1 April 2020: all 12,000,000 later, at most 2,500,000 + 50% x
//   9,500,000 = 7,250,000 taken, 1,750,000 carried forward, 4,750,000 chargeable, tax 902,500.
// - ACRALL20: all 12,000,000 stated before 1 April 2020: the 9,000,000 taken whole, 3,000,000 chargeable,
//   nothing carried forward or said.
// - ACRLOW20: gains 4,000,000 of which 1,000,000 before: the later 3,000,000 are above the later part's allowance of
//   2,500,000: at most 2,500,000 + 250,000 = 2,750,000 of the 8,000,000 left; 3,750,000 taken, 250,000 chargeable,
//   5,250,000 carried forward.
// - AFTER21, year from 1/04/2020 (wholly after): gains 12,000,000, 9,000,000 brought forward: allowance
//   5,000,000, at most 5,000,000 + 3,500,000 = 8,500,000, 3,500,000 chargeable, 500,000 carried forward.
// - BEFORE20, year to 31/03/2020 (wholly before): the 9,000,000 taken whole, 3,000,000 chargeable.
TEST_F(LossesRestrictionKindsRunTest, APeriodAcrossFirstAprilTwentyTwentyRestrictsOnlyTheLaterGains) {
    const auto across = [](long long gains, long long before) {
        json extra = GainsBesideLosses(gains);
        extra["ctaps"][0]["capital_losses_brought_forward"] = 9000000;
        extra["ctaps"][0]["gains_before_1_april_2020"] = before;
        return extra;
    };
    json wholly = GainsBesideLosses(12000000);
    wholly["ctaps"][0]["capital_losses_brought_forward"] = 9000000;
    Import(json::array(
        {Company("ACROSS20", json::array({Period("2019-10-01", "2020-09-30", 0, 0, across(12000000, 2000000))})),
         Company("ACRNIL20", json::array({Period("2019-10-01", "2020-09-30", 0, 0, across(12000000, 0))})),
         Company("ACRALL20", json::array({Period("2019-10-01", "2020-09-30", 0, 0, across(12000000, 12000000))})),
         Company("ACRLOW20", json::array({Period("2019-10-01", "2020-09-30", 0, 0, across(4000000, 1000000))})),
         Company("AFTER21", json::array({Period("2020-04-01", "2021-03-31", 0, 0, wholly)})),
         Company("BEFORE20", json::array({Period("2019-04-01", "2020-03-31", 0, 0, wholly)}))}));
    const struct {
        const char* id;
        const char* end;
        double chargeable, carried, tax;
    } cases[] = {{"ACROSS20", "2020-09-30", 3750000, 750000, 712500}, {"ACRNIL20", "2020-09-30", 4750000, 1750000, 902500},
                 {"ACRALL20", "2020-09-30", 3000000, 0, 570000},      {"ACRLOW20", "2020-09-30", 250000, 5250000, 47500},
                 {"AFTER21", "2021-03-31", 3500000, 500000, 665000},  {"BEFORE20", "2020-03-31", 3000000, 0, 570000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = Computed(c.id, c.end);
        EXPECT_NEAR(Figure(ctap, "capital_losses_bf"), 9000000, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "net_chargeable_gains"), c.chargeable, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "pcct"), c.chargeable, 0.5) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "capital_losses_cf"), c.carried, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "corporation_tax"), c.tax, 0.01) << ctap.dump();
        // Named where held back; a period across 1 April 2020 with the split worked names no missing figure.
        const std::string said = Limited(ctap);
        EXPECT_EQ(said.find("do not tell apart"), std::string::npos) << said;
        if (c.carried > 0 && std::string(c.end) == "2020-09-30")
            EXPECT_NE(said.find("across 1 April 2020"), std::string::npos) << said;
        if (c.carried == 0) EXPECT_EQ(said.find("capital losses"), std::string::npos) << said;
    }
    const std::string said = Limited(Computed("ACROSS20", "2020-09-30"));
    for (const char* shown : {"capital losses brought forward of £9,000,000.00", "FA 2020 Sch 4 para 44",
                              "the gains accruing before that date (£2,000,000.00) take £2,000,000.00 without "
                              "restriction",
                              "those from it (£10,000,000.00) at most the deductions allowance of £2,500,000.00 for "
                              "the 183 of the 366 days from 1 April 2020",
                              "£6,250,000.00 is set against them and £750,000.00 is carried forward"})
        EXPECT_NE(said.find(shown), std::string::npos) << shown << "\n" << said;
    // Every output: the losses set against the gains (row 14's line, box 215) and the profits chargeable, and box
    // 220 and the losses carried forward in the return and row 14; the return passes schema 1.993 and HMRC's rules.
    ExpectEveryOutput("ACROSS20", "2020-09-30", 3750000, "215", "AllowableLosses", "Losses brought forward", 8250000);
    EXPECT_NEAR(ReturnFigure(CheckedReturn("ACROSS20", "2020-09-30"), "NetChargeableGains"), 3750000, 0.5);
    EXPECT_NEAR(LineFigure(Report("ACROSS20", "2020-09-30", 14, "Computation", ".txt"), "Losses carried forward"),
                750000, 0.5);
    ExpectEveryOutput("BEFORE20", "2020-03-31", 3000000, "215", "AllowableLosses", "Losses brought forward", 9000000);
}

// The same period without its earlier gains stated: its figures do not tell the gains apart, so the gains take the
// losses whole and `compute` says what the restriction would hold back were every gain to accrue from 1 April 2020,
// and where the figure is stated.
// - ACRUNS20, year 1/10/2019 to 30/09/2020: gains 10,000,000, capital losses brought forward 8,000,000: all taken,
//   2,000,000 chargeable, nothing carried forward; tax 19% x 2,000,000 = 380,000. Were every gain to accrue from
//   1 April 2020, the whole period's allowance 5,000,000 would leave 5,000,000 + 50% x 5,000,000 = 7,500,000 and
//   500,000 would be carried forward: said.
TEST_F(LossesRestrictionKindsRunTest, APeriodAcrossFirstAprilTwentyTwentyWithoutTheSplitSaysWhatTheRestrictionReaches) {
    Import(json::array(
        {Company("ACRUNS20", json::array({Period("2019-10-01", "2020-09-30", 0, 0, GainsBesideLosses(10000000))}))}));
    const json across = Computed("ACRUNS20", "2020-09-30");
    EXPECT_NEAR(Figure(across, "net_chargeable_gains"), 2000000, 0.01) << across.dump();
    EXPECT_NEAR(Figure(across, "capital_losses_cf"), 0, 0.01) << across.dump();
    EXPECT_NEAR(Figure(across, "losses_brought_forward.capital_losses_held_back"), 0, 0.01) << across.dump();
    EXPECT_NEAR(Figure(across, "corporation_tax"), 380000, 0.01) << across.dump();
    const std::string said = Limited(across);
    for (const char* shown : {"£8,000,000.00 of capital losses brought forward is set against the gains in full",
                              "deductions allowance of £5,000,000.00",
                              "would leave £7,500,000.00 for them (CTA 2010 s.269ZBA) and £500,000.00 would be "
                              "carried forward",
                              "state the gains accruing before 1 April 2020 on Chargeable Gains Totals"})
        EXPECT_NE(said.find(shown), std::string::npos) << shown << "\n" << said;
}

// The gains before 1 April 2020 keyed on Chargeable Gains Totals as a practitioner keys them: the period's totals
// (gain 12,000,000, brought forward 9,000,000) and, ticked as stated, 2,000,000 before 1 April 2020: the figures of
// ACROSS20 above (3,750,000 chargeable, 750,000 carried forward); the form opens with them again. More than the
// period's gains less its losses is refused, naming the most; a year wholly after 1 April 2020 has no such figure.
TEST_F(LossesRestrictionKindsRunTest, TheGainsBeforeFirstAprilTwentyTwentyAreKeyedOnChargeableGainsTotals) {
    Import(json::array({Company("ACRKEY20", json::array({Period("2019-10-01", "2020-09-30", 0, 0)})),
                        Company("AFTKEY21", json::array({Period("2020-04-01", "2021-03-31", 0, 0)}))}));
    const std::string open = "menu 40001\nexpect form Chargeable Gains Totals\n";
    const std::string refused = Keyed("ACRKEY20", "2020-09-30",
                                      open + "tick 21280\nset 1061 = 12,000,000\nset 1058 = 9,000,000\n"
                                             "tick 21281\nset 21282 = 12,000,001\nok\n"
                                             "expect box Chargeable Gains Totals\nanswer OK\ncancel\nanswer Yes\n"
                                             "leave\n");
    EXPECT_NE(refused.find("at most £12000000.00"), std::string::npos) << refused;
    EXPECT_NEAR(Figure(Computed("ACRKEY20", "2020-09-30"), "net_chargeable_gains"), 0, 0.01);
    Keyed("ACRKEY20", "2020-09-30",
          open + "tick 21280\nset 1061 = 12,000,000\nset 1058 = 9,000,000\ntick 21281\nset 21282 = 2,000,000\n"
                 "ok\nleave\n");
    const json ctap = Computed("ACRKEY20", "2020-09-30");
    EXPECT_NEAR(Figure(ctap, "net_chargeable_gains"), 3750000, 0.01) << ctap.dump();
    EXPECT_NEAR(Figure(ctap, "capital_losses_cf"), 750000, 0.01) << ctap.dump();
    EXPECT_NEAR(Figure(ctap, "corporation_tax"), 712500, 0.01) << ctap.dump();
    EXPECT_NEAR(Figure(ctap, "gains_before_1_april_2020"), 2000000, 0.01) << ctap.dump();
    Keyed("ACRKEY20", "2020-09-30",
          open + "expect field 21281 = ticked\nexpect field 21282 = 2,000,000.00\ncancel\nleave\n");
    const Result after = Ctax("run " + Q(dir_) + " --client AFTKEY21 --period 2021-03-31 --script " +
                              Q(Write("AFTKEY21.key", open + "tick 21281\nleave\n")));
    EXPECT_NE(after.code, 0) << after.out;
    EXPECT_NE((after.err + after.out).find("21281"), std::string::npos) << after.err << after.out;
    // A practice file gives the figure only for a CTAP across 1 April 2020, and no more than its gains less losses.
    json wholly = GainsBesideLosses(1000);
    wholly["ctaps"][0]["gains_before_1_april_2020"] = 500;
    json over = GainsBesideLosses(1000);
    over["ctaps"][0]["allowable_losses"] = 400;
    over["ctaps"][0]["gains_before_1_april_2020"] = 601;
    for (const auto& [period, said] :
         {std::pair{Period("2020-04-01", "2021-03-31", 0, 0, wholly), std::string("begins before 1 April 2020")},
          std::pair{Period("2019-10-01", "2020-09-30", 0, 0, over), std::string("at most 600")}}) {
        const Result r = Ctax("import " + Q(dir_) + " " +
                              Q(Write("refused.json",
                                      json{{"clients", json::array({Company("REFUSED", json::array({period}))})}}
                                          .dump())));
        EXPECT_NE(r.code, 0) << r.out;
        EXPECT_NE((r.err + r.out).find("gains_before_1_april_2020"), std::string::npos) << r.err << r.out;
        EXPECT_NE((r.err + r.out).find(said), std::string::npos) << r.err << r.out;
    }
}

// An 18-month period 1/12/2018 to 31/05/2020: its first CTAP (to 30/11/2019) is wholly before 1 April 2020, its
// second (1/12/2019 to 31/05/2020, 183 days, 61 of them from 1 April 2020) runs across it, and the gains before
// 1 April 2020 given for the second CTAP are its own. The first CTAP has no gains and carries its 9,000,000 of
// capital losses brought forward into the second; the second's gains 12,000,000, 2,000,000 of them before 1 April
// 2020. The second CTAP's allowance 5,000,000 x 183/365 = 2,506,849.32, its later part's 2,506,849.32 x 61/183 =
// 835,616.44; the later 10,000,000 take at most 835,616.44 + 50% x (10,000,000 - 835,616.44) = 5,417,808.22 of the
// 7,000,000 the earlier 2,000,000 leave: 1,582,191.78 held back, to the pound 1,582,192 carried forward;
// 3,000,000 + 1,582,192 = 4,582,192 chargeable, tax 19% 870,616.48.
TEST_F(LossesRestrictionKindsRunTest, TheSecondCTAPOfALongPeriodAcrossFirstAprilTwentyTwentyTakesItsOwnSplit) {
    json extra = {{"ctaps", json::array({{{"capital_losses_brought_forward", 9000000}},
                                         {{"chargeable_gains", 12000000}, {"gains_before_1_april_2020", 2000000}}})}};
    Import(json::array({Company("LONG20", json::array({Period("2018-12-01", "2020-05-31", 0, 0, extra)}))}));
    const Result r = Ctax("compute " + Q(dir_) + " --client LONG20 --period 2020-05-31 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.contains("ctaps") && j["ctaps"].size() == 2) << r.out;
    EXPECT_NEAR(Figure(j["ctaps"][0], "capital_losses_cf"), 9000000, 0.01) << j["ctaps"][0].dump();
    EXPECT_TRUE(std::isnan(Figure(j["ctaps"][0], "gains_before_1_april_2020"))) << j["ctaps"][0].dump();
    const json second = j["ctaps"][1];
    EXPECT_NEAR(Figure(second, "gains_before_1_april_2020"), 2000000, 0.01) << second.dump();
    EXPECT_NEAR(Figure(second, "capital_losses_bf"), 9000000, 0.01) << second.dump();
    EXPECT_NEAR(Figure(second, "net_chargeable_gains"), 4582192, 0.01) << second.dump();
    EXPECT_NEAR(Figure(second, "capital_losses_cf"), 1582192, 0.01) << second.dump();
    EXPECT_NEAR(Figure(second, "corporation_tax"), 870616.48, 0.01) << second.dump();
    EXPECT_NE(Limited(second).find("allowance of £835,616.44 for the 61 of the 183 days"), std::string::npos)
        << Limited(second);
}

// Management expenses brought forward (CTA 2009 s.1223) by an investment company, across Edit > Bring Forward:
// - 2022-23: 19,000,000 of expenses keyed on the management expenses page, no income: all carried forward.
// - 2023-24 (brought forward): interest of 30,000,000. Relevant maximum 5,000,000 + 50% x 25,000,000 = 17,500,000
//   taken (box 245); 12,500,000 chargeable (not 11,000,000), tax at 25% 3,125,000 (375,000 more); 1,500,000 carried
//   forward.
// - 2024-25 (brought forward): interest of 1,000,000, below the allowance: the 1,000,000 takes 1,000,000 of the
//   1,500,000, nothing chargeable, 500,000 carried forward.
TEST_F(LossesRestrictionKindsRunTest, ManagementExpensesBroughtForwardAreHeldToTheAllowanceAcrossTheYears) {
    Import(json::array({Company("MGTX", json::array({Period("2022-04-01", "2023-03-31", 0, 0),
                                                     Period("2023-04-01", "2024-03-31", 0, 30000000),
                                                     Period("2024-04-01", "2025-03-31", 0, 1000000)}),
                                8002)}));
    Keyed("MGTX", "2023-03-31",
          "page 56\nexpect form Excess management expenses\nset 50115 = 19,000,000\nok\nleave\n");
    EXPECT_NEAR(Figure(Computed("MGTX", "2023-03-31"), "losses_brought_forward.management_expenses_carried_forward"),
                19000000, 0.01);
    Keyed("MGTX", "2024-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const json year = Computed("MGTX", "2024-03-31");
    EXPECT_NEAR(Figure(year, "losses_brought_forward.management_expenses_brought_forward"), 19000000, 0.01);
    EXPECT_NEAR(Figure(year, "losses_brought_forward.management_expenses_deducted"), 17500000, 0.01) << year.dump();
    EXPECT_NEAR(Figure(year, "losses_brought_forward.management_expenses_carried_forward"), 1500000, 0.01);
    EXPECT_NEAR(Figure(year, "pcct"), 12500000, 0.01);
    EXPECT_NEAR(Figure(year, "corporation_tax"), 3125000, 0.01);
    const std::string said = Limited(year);
    EXPECT_NE(said.find("management expenses brought forward of £19,000,000.00"), std::string::npos) << said;
    EXPECT_NE(said.find("deductions allowance of £5,000,000.00"), std::string::npos) << said;
    EXPECT_NE(said.find("£1,500,000.00 is carried forward"), std::string::npos) << said;
    // The page shows the expenses the deductions take.
    Keyed("MGTX", "2024-03-31",
          "page 56\nexpect form Excess management expenses\nexpect field Less utilised = 17,500,000.00\n"
          "expect field Carried forward = 1,500,000.00\ncancel\nleave\n");
    ExpectEveryOutput("MGTX", "2024-03-31", 12500000, "245", "ManagementExpenses", "Expenses utilised", 17500000);

    Keyed("MGTX", "2025-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const json after = Computed("MGTX", "2025-03-31");
    EXPECT_NEAR(Figure(after, "losses_brought_forward.management_expenses_brought_forward"), 1500000, 0.01);
    EXPECT_NEAR(Figure(after, "losses_brought_forward.management_expenses_deducted"), 1000000, 0.01);
    EXPECT_NEAR(Figure(after, "losses_brought_forward.management_expenses_carried_forward"), 500000, 0.01);
    EXPECT_NEAR(Figure(after, "pcct"), 0, 0.01);
    EXPECT_EQ(Limited(after).find("management expenses"), std::string::npos) << Limited(after);
}

// UK property losses brought forward (CTA 2010 s.62(5)), keyed on the Property Losses page: 20,000,000 against trade
// profits of 30,000,000 (year to 31/03/2024). Relevant maximum 5,000,000 + 50% x 25,000,000 = 17,500,000 taken
// (box 250); 12,500,000 chargeable (not 10,000,000), 2,500,000 carried forward, named. The next year (brought
// forward, trade profits 1,000,000, below the allowance) takes 1,000,000 of the 2,500,000 and carries 1,500,000 on.
TEST_F(LossesRestrictionKindsRunTest, PropertyLossesBroughtForwardAreHeldToTheAllowance) {
    Import(json::array({Company("PROPX", json::array({Period("2023-04-01", "2024-03-31", 30000000, 0),
                                                      Period("2024-04-01", "2025-03-31", 1000000, 0)}))}));
    Keyed("PROPX", "2024-03-31",
          "page 57\nexpect form Property Losses\nset 47301 = 20,000,000\nset 47302 = 20,000,000\nok\nleave\n");
    const json year = Computed("PROPX", "2024-03-31");
    EXPECT_NEAR(Figure(year, "losses_brought_forward.property_losses_deducted"), 17500000, 0.01) << year.dump();
    EXPECT_NEAR(Figure(year, "losses_brought_forward.property_losses_carried_forward"), 2500000, 0.01);
    EXPECT_NEAR(Figure(year, "pcct"), 12500000, 0.01);
    EXPECT_NEAR(Figure(year, "corporation_tax"), 3125000, 0.01);
    const std::string said = Limited(year);
    EXPECT_NE(said.find("UK property losses brought forward of £20,000,000.00"), std::string::npos) << said;
    EXPECT_NE(said.find("£2,500,000.00 is carried forward"), std::string::npos) << said;
    ExpectEveryOutput("PROPX", "2024-03-31", 12500000, "250", "UKpropertyBusinessLosses", "Losses utilised",
                      17500000);

    Keyed("PROPX", "2025-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const json after = Computed("PROPX", "2025-03-31");
    EXPECT_NEAR(Figure(after, "losses_brought_forward.property_losses_brought_forward"), 2500000, 0.01);
    EXPECT_NEAR(Figure(after, "losses_brought_forward.property_losses_deducted"), 1000000, 0.01);
    EXPECT_NEAR(Figure(after, "losses_brought_forward.property_losses_carried_forward"), 1500000, 0.01);
    EXPECT_NEAR(Figure(after, "pcct"), 0, 0.01);
}

// Group relief for carried-forward losses (CTA 2010 s.188CK(3)) is a deduction of losses brought forward: a claim of
// 8,000,000 against trade profits of 10,000,000 (year to 31/03/2024) takes at most 5,000,000 + 50% x 5,000,000 =
// 7,500,000 (box 312), 2,500,000 chargeable (not 2,000,000), tax 625,000, with a warning naming the allowance. A
// claim of 3,000,000 (within the relevant maximum) is taken whole: 7,000,000 chargeable.
TEST_F(LossesRestrictionKindsRunTest, GroupReliefForCarriedForwardLossesIsHeldToTheAllowance) {
    const auto claim = [](long long broughtForward) {
        return json{{"group_relief",
                     json::array({{{"kind", 1},
                                   {"company", "Beta Ltd"},
                                   {"period_start", "2023-04-01"},
                                   {"period_end", "2024-03-31"},
                                   {"reference", json::array({"", "123456", "78901"})},
                                   {"amount", 0},
                                   {"brought_forward", broughtForward},
                                   {"analysis", {{"bf_trading_losses", broughtForward}}},
                                   {"authorisation",
                                    {{"person", "Jane Smith"}, {"company", "Beta Ltd"}, {"status", "Director"}}}}})}};
    };
    Import(json::array({Company("GRCF", json::array({Period("2023-04-01", "2024-03-31", 10000000, 0, claim(8000000))})),
                        Company("GRCFOK",
                                json::array({Period("2023-04-01", "2024-03-31", 10000000, 0, claim(3000000))}))}));
    const json held = Computed("GRCF", "2024-03-31");
    EXPECT_NEAR(Figure(held, "group_relief_carried_forward"), 7500000, 0.01) << held.dump();
    EXPECT_NEAR(Figure(held, "pcct"), 2500000, 0.01);
    EXPECT_NEAR(Figure(held, "corporation_tax"), 625000, 0.01);
    const std::string said = Limited(held);
    EXPECT_NE(said.find("group relief for carried-forward losses claimed of £8,000,000.00"), std::string::npos) << said;
    EXPECT_NE(said.find("deductions allowance of £5,000,000.00"), std::string::npos) << said;
    EXPECT_NE(said.find("£7,500,000.00 is taken (box 312)"), std::string::npos) << said;
    ExpectEveryOutput("GRCF", "2024-03-31", 2500000, "312", "GroupReliefForCarriedForwardLosses", "", 7500000);

    const json whole = Computed("GRCFOK", "2024-03-31");
    EXPECT_NEAR(Figure(whole, "group_relief_carried_forward"), 3000000, 0.01) << whole.dump();
    EXPECT_NEAR(Figure(whole, "pcct"), 7000000, 0.01);
    EXPECT_EQ(Limited(whole).find("group relief"), std::string::npos) << Limited(whole);
}

// A claim or surrender of group relief is stated on the CT600C, and the return carries that page whatever the print
// form's ticks: box 105 (CT600C enclosed) is ticked whenever the return states box 310, box 312 or the CT600C's
// parts, as HMRC's rules 9307 (the CT600C's parts need box 105) and 9372 and 9373 (box 310 and box 312 need it) ask.
// Each return is made for viewing with the print form's CT600C tick cleared, as a practitioner may leave it. Year to
// 31/03/2024, corporation tax at 19% to 50,000 of profits, marginal relief above:
// - CLAIM: trade profits 100,000, group relief claimed 30,000 (box 310): 70,000 chargeable;
// - SURR: a trading loss of 50,000 (costs 50,000) surrendered whole: nothing chargeable, nothing carried forward;
// - BOTH: the same loss surrendered beside interest of 100,000 and a claim of 30,000: 100,000 - 30,000 = 70,000
//   chargeable (the loss is the group's, none of it set against the interest);
// - NONE: trade profits 100,000 and no group relief: no CT600C, box 105 not stated.
TEST_F(LossesRestrictionKindsRunTest, GroupReliefReturnsStateTheirCT600CEnclosed) {
    json both = WithGroupRelief(json::array({GroupReliefEntry(2, 50000), GroupReliefEntry(1, 30000)}), 50000);
    both["totals"]["3000"] = 100000;
    Import(json::array(
        {Company("CLAIM", json::array({Period("2023-04-01", "2024-03-31", 100000, 0,
                                              WithGroupRelief(json::array({GroupReliefEntry(1, 30000)})))})),
         Company("SURR", json::array({Period("2023-04-01", "2024-03-31", 0, 0,
                                             WithGroupRelief(json::array({GroupReliefEntry(2, 50000)}), 50000))})),
         Company("BOTH", json::array({Period("2023-04-01", "2024-03-31", 0, 0, both)})),
         Company("NONE", json::array({Period("2023-04-01", "2024-03-31", 100000, 0)}))}));
    const struct {
        const char* id;
        double chargeable, claimed, surrendered;
    } cases[] = {{"CLAIM", 70000, 30000, 0}, {"SURR", 0, 0, 50000}, {"BOTH", 70000, 30000, 50000}, {"NONE", 100000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = Computed(c.id, "2024-03-31");
        EXPECT_NEAR(Figure(ctap, "pcct"), c.chargeable, 0.01) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 0, 0.01) << ctap.dump();
        const std::string xml = CheckedReturn(c.id, "2024-03-31");
        const bool group = c.claimed > 0 || c.surrendered > 0;
        EXPECT_EQ(ElementText(xml, "CT600C"), group ? "yes" : "(none)") << xml;
        EXPECT_EQ(xml.find("<GroupAndConsortium>") != std::string::npos, group) << xml;
        if (c.claimed > 0) EXPECT_NEAR(ReturnFigure(xml, "GroupRelief"), c.claimed, 0.005) << xml;
        else EXPECT_EQ(ElementText(xml, "GroupRelief"), "(none)");
    }
}

// The Summary page's CT600C choice "No" beside a claim or surrender of group relief: the claim is made, and the
// surrender consented to, only on the CT600C (FA 1998 Sch 18 paras 67 and 70), so the return carries the page
// whatever the choice, stating it enclosed (box 105), as HMRC's rules 9307, 9372 and 9373 ask; the page's save says
// so. Keyed on the Summary page as a practitioner does, the return made for viewing and checked. The figures are
// those of the cases above: CLAIM 100,000 - 30,000 = 70,000 chargeable, tax at 19% 13,300; SURR's loss of 50,000
// surrendered whole, nothing chargeable; NONE 100,000 chargeable and no CT600C, the choice said nothing of.
TEST_F(LossesRestrictionKindsRunTest, TheSummarysChoiceOfNoCT600CBesideGroupReliefStillStatesThePage) {
    Import(json::array(
        {Company("CLAIM", json::array({Period("2023-04-01", "2024-03-31", 100000, 0,
                                              WithGroupRelief(json::array({GroupReliefEntry(1, 30000)})))})),
         Company("SURR", json::array({Period("2023-04-01", "2024-03-31", 0, 0,
                                             WithGroupRelief(json::array({GroupReliefEntry(2, 50000)}), 50000))})),
         Company("NONE", json::array({Period("2023-04-01", "2024-03-31", 100000, 0)}))}));
    const struct {
        const char* id;
        double chargeable, claimed;
        bool group;
    } cases[] = {{"CLAIM", 70000, 30000, true}, {"SURR", 0, 0, true}, {"NONE", 100000, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string said = Keyed(c.id, "2024-03-31", "page 2\ntick 4835\nok\n" +
                                                               std::string(c.group ? "answer OK\n" : "") + "leave\n");
        EXPECT_EQ(said.find("includes the Group and consortium page (CT600C) whatever the choice of No") !=
                      std::string::npos,
                  c.group)
            << said;
        const json ctap = Computed(c.id, "2024-03-31");
        EXPECT_NEAR(Figure(ctap, "pcct"), c.chargeable, 0.01) << ctap.dump();
        const std::string xml = CheckedReturn(c.id, "2024-03-31");
        EXPECT_EQ(ElementText(xml, "CT600C"), c.group ? "yes" : "(none)") << xml;
        EXPECT_EQ(xml.find("<GroupAndConsortium>") != std::string::npos, c.group) << xml;
        if (c.claimed > 0) EXPECT_NEAR(ReturnFigure(xml, "GroupRelief"), c.claimed, 0.005) << xml;
    }
}

// The losses brought forward that Edit > Losses lets be keyed as utilised against the trade's profits (CTA 2010 s.45,
// s.45B) are held to what the restriction of losses brought forward lets every kind take together. The trade's
// losses come first; the management expenses brought forward (CTA 2009 s.1223) take what they leave.
// - 2022-23: a trading loss of 8,000,000 (costs), carried forward; 3,000,000 of management expenses, carried forward.
// - 2023-24 (brought forward): trade profits 10,000,000. Relevant maximum 5,000,000 + 50% x (10,000,000 -
//   5,000,000) = 7,500,000 for both kinds together. The trading losses utilised may be at most 7,500,000: 8,000,000
//   (all the losses, within the trade profits) and 7,500,000.01 are refused naming 7,500,000.00 and the deductions
//   allowance of 5,000,000.00, and nothing is kept.
//   Keyed 7,500,000: the management expenses have no room left (7,500,000 - 7,500,000), all 3,000,000 carried
//   forward; 500,000 of trading losses carried forward; 10,000,000 - 7,500,000 = 2,500,000 chargeable, tax at 25%
//   625,000.
//   Keyed 4,500,000: the management expenses take 7,500,000 - 4,500,000 = 3,000,000, all of them: 2,500,000
//   chargeable as before, 3,500,000 of trading losses carried forward, no management expenses.
// - The same with interest of 2,000,000 beside the trade (INTX): qualifying profits 12,000,000, relevant maximum
//   5,000,000 + 50% x 7,000,000 = 8,500,000, so the trade's profits may take all 8,000,000, and the management
//   expenses the 500,000 left: 12,000,000 - 8,500,000 = 3,500,000 chargeable, 2,500,000 of expenses carried forward.
TEST_F(LossesRestrictionKindsRunTest, TradingLossesKeyedOnEditLossesShareTheDeductionsAllowance) {
    const json lossYear = {{"totals", {{"2000", -8000000}}}};
    Import(json::array({Company("TRADX", json::array({Period("2022-04-01", "2023-03-31", 0, 0, lossYear),
                                                      Period("2023-04-01", "2024-03-31", 10000000, 0)})),
                        Company("INTX", json::array({Period("2022-04-01", "2023-03-31", 0, 0, lossYear),
                                                     Period("2023-04-01", "2024-03-31", 10000000, 2000000)}))}));
    const std::string used = "menu 40007\nexpect form Trading Losses\n"
                             "tick Amend the brought forward losses utilised against trading profits\n"
                             "set Brought forward losses utilised arising before 1 April 2017 = 0\n"
                             "set Brought forward losses utilised arising from 1 April 2017 = ";
    for (const char* id : {"TRADX", "INTX"}) {
        SCOPED_TRACE(id);
        Keyed(id, "2023-03-31",
              "page 56\nexpect form Excess management expenses\nset 50115 = 3,000,000\nok\nleave\n");
        Keyed(id, "2024-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
        const json year = Computed(id, "2024-03-31");
        ASSERT_NEAR(Figure(year, "trading_losses_bf"), 8000000, 0.01) << year.dump();
        ASSERT_NEAR(Figure(year, "losses_brought_forward.management_expenses_brought_forward"), 3000000, 0.01);
    }

    const std::string refused = Keyed("TRADX", "2024-03-31",
                                      used + "8,000,000\nok\nanswer OK\n"
                                             "set Brought forward losses utilised arising from 1 April 2017 = "
                                             "7,500,000.01\nok\nanswer OK\ncancel\nanswer Yes\nleave\n");
    for (const char* keyed : {"8000000.00", "7500000.01"})
        EXPECT_NE(refused.find(std::string("The brought forward losses utilised (") + keyed +
                               ") are more than the deductions allowance (5000000.00) and half the profits above it "
                               "let losses brought forward take (CTA 2010 s.269ZB): at most 7500000.00."),
                  std::string::npos)
            << refused;
    EXPECT_NEAR(Figure(Computed("TRADX", "2024-03-31"), "trading_losses_cf"), 0, 0.01) << "nothing kept";

    const struct {
        const char* id;
        const char* keyed;
        double tradingCarried, expensesTaken, expensesCarried, chargeable;
    } cases[] = {{"TRADX", "7,500,000", 500000, 0, 3000000, 2500000},
                 {"TRADX", "4,500,000", 3500000, 3000000, 0, 2500000},
                 {"INTX", "8,000,000", 0, 500000, 2500000, 3500000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.keyed);
        Keyed(c.id, "2024-03-31", used + c.keyed + "\nok\nleave\n");
        const json year = Computed(c.id, "2024-03-31");
        EXPECT_NEAR(Figure(year, "trading_losses_cf"), c.tradingCarried, 0.01) << year.dump();
        EXPECT_NEAR(Figure(year, "losses_brought_forward.management_expenses_deducted"), c.expensesTaken, 0.01);
        EXPECT_NEAR(Figure(year, "losses_brought_forward.management_expenses_carried_forward"), c.expensesCarried,
                    0.01);
        EXPECT_NEAR(Figure(year, "pcct"), c.chargeable, 0.01) << year.dump();
        EXPECT_NEAR(Figure(year, "corporation_tax"), c.chargeable * 0.25, 0.01);
    }
}

}  // namespace losses_restriction_kinds
