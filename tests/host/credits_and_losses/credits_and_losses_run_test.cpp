// A trading loss relieved once, whatever relieves it, and stated alike by `ctax compute`, the printed CT600 and the
// electronic return:
// - the SME payable R&D credit is worked on the loss that may be surrendered for it (CTA 2009 ss.1055-1056): the
//   loss less the relief it has or could have against the period's total profits, what is carried back and what is
//   surrendered as group relief; the credit's screen refuses more, naming the most, and keeps nothing;
// - the loss that may be surrendered as group relief (CTA 2010 s.99) is the loss less what its own claims set against
//   the period's profits or carry back, and less what is surrendered for a credit (CTA 2009 s.1062): box 785, the
//   return's maximum available for surrender and the computation's loss for group relief are that one figure;
// - a loss carried back into a period partly within the 12 months is one figure in pence on both periods;
// - a loss carried back between the CTAPs of a long period is printed and tagged as the computation relieves it:
//   carried back in the CTAP that makes it, brought back in the earlier one, carried forward once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../demo_trades.h"
#include "credits_and_losses_fixture.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// Each figure row 0 tags with `element` in a context whose name holds `context`, as printed ("-" is nil: 0).
std::vector<double> TaggedFigures(const std::string& xhtml, const std::string& element, const std::string& context) {
    std::vector<double> figures;
    const std::string name = "name=\"ct-comp:" + element + "\"";
    for (std::size_t at = xhtml.find(name); at != std::string::npos; at = xhtml.find(name, at + 1)) {
        const std::size_t end = xhtml.find('>', at);
        const std::string tag = xhtml.substr(at, end - at);
        const std::size_t ref = tag.find("contextRef=\"");
        if (ref == std::string::npos ||
            tag.substr(ref, tag.find('"', ref + 12) + 1 - ref).find(context) == std::string::npos)
            continue;
        std::string digits;
        for (std::size_t k = end + 1; k < xhtml.size() && xhtml[k] != '<'; ++k)
            if (std::isdigit(static_cast<unsigned char>(xhtml[k])) || xhtml[k] == '.') digits += xhtml[k];
        figures.push_back(digits.empty() ? 0.0 : std::stod(digits));
    }
    return figures;
}

class CreditsAndLossesRunTest : public credits_and_losses::CreditsAndLossesTest {
protected:
    // The demo with only SMALL04, its periods given as (start, end, sales, costs, bank interest, group relief).
    struct Period {
        const char* start;
        const char* end;
        int sales, costs, interest;
        json groupRelief;
    };
    // The demo with only the client `id`, changed by `change`, imported; the commands then name that client.
    void ImportClient(const std::string& id, const std::function<void(json&)>& change) {
        json client = DemoClient(id);
        change(client);
        client_ = id;
        ASSERT_NO_FATAL_FAILURE(ImportPractice(PracticeOf(client)));
    }
    void Import(const std::vector<Period>& periods) {
        ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [&periods](json& client) { client["periods"] = Periods(periods); }));
    }
    static json Periods(const std::vector<Period>& periods) {
        json list = json::array();
        for (const Period& p : periods) {
            json period = {{"start", p.start},
                           {"end", p.end},
                           {"totals", {{"1000", p.sales}, {"2000", -p.costs}, {"4000", p.interest}}},
                           {"postings", json::array()}};
            if (!p.groupRelief.is_null()) period["group_relief"] = p.groupRelief;
            period["ctaps"] = json::array({{{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}},
                                            {"summary",
                                             {{"repayment", "as computed"},
                                              {"accounts", "return period"},
                                              {"computations", "return period"}}}}});
            // A company that surrenders group relief is part of a group (box 105).
            if (!p.groupRelief.is_null()) period["ctaps"][0]["summary"]["part_of_group_not_small"] = true;
            list.push_back(period);
        }
        return list;
    }
    // The two computed CTAPs of the client's 18-month period (the last), CTAP 1 first; empty when not two.
    json LongPeriodCtaps(const std::string& client = "SMALL04") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].size() != 2) {
            ADD_FAILURE() << r.out;
            return json::array();
        }
        return j["ctaps"];
    }
    // Row 14 of SMALL04's 18-month period to 30 June 2022 parted at CTAP 2's heading: CTAP 1's text, then CTAP 2's.
    std::pair<std::string, std::string> PrintedLongPeriod() {
        const std::string printed = Printed("", 14, "Computation", ".txt");
        const std::size_t split = printed.find("Corporation tax accounting period 1 January 2022 to 30 June 2022");
        if (split == std::string::npos) {
            ADD_FAILURE() << printed;
            return {};
        }
        return {printed.substr(0, split), printed.substr(split)};
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : -1.0;
    }
    // The R&D overview of page 12 with the SME's R&D enhanced expenditure and the payable credit keyed.
    static std::string CreditKeys(const std::string& credit) {
        return "page 12\npush 20056\nset 39907 = 100,000\nset 39902 = 230,000\nset 39903 = " + credit + "\nok\n";
    }
    // The figure of a printed box: the figure just after its number where the box stands in a row of boxes
    // ("780  0   785  30,000"), else the figure at the end of its line ("L62 caption ... 50,000.00"); -1 when the box
    // is not printed.
    static double BoxFigure(const std::string& printed, const std::string& box) {
        const auto number = [](std::string token) {
            std::string digits;
            for (char c : token)
                if (c != ',') digits += c;
            return !digits.empty() && digits.find_first_not_of("0123456789.") == std::string::npos ? std::stod(digits)
                                                                                                   : -1.0;
        };
        for (std::size_t at = printed.find(box + " "); at != std::string::npos; at = printed.find(box + " ", at + 1)) {
            if (at > 0 && printed[at - 1] != ' ' && printed[at - 1] != '\n') continue;
            const std::size_t eol = printed.find('\n', at);
            const std::string rest = printed.substr(at + box.size(), eol - at - box.size());
            const std::size_t from = rest.find_first_not_of(' ');
            if (from == std::string::npos) continue;
            const double next = number(rest.substr(from, rest.find(' ', from) - from));
            if (next >= 0) return next;
            return number(rest.substr(rest.find_last_of(' ') + 1));
        }
        return -1.0;
    }
    double PrintedBox785() { return BoxFigure(Printed("", 10, "CT600", ".pdf"), "785"); }
    // The electronic return of SMALL04's last period: its maximum of trading losses available for surrender (-1 when
    // not sent); the return meets the schemas and breaks none of the rules but those of what is attached on filing.
    double ReturnedSurrenderMaximum() {
        const std::string xml = CheckedReturn();
        if (xml.empty()) return -2.0;
        const std::size_t trades = xml.find("<LossesOfTradesUK>");
        if (trades == std::string::npos) return -1.0;
        const std::string section = xml.substr(trades, xml.find("</LossesOfTradesUK>", trades) - trades);
        const std::string text = ElementText(section, "SurrenderMaximum");
        return text == "(none)" ? -1.0 : std::stod(text);
    }
    // Box 785, the return's maximum and the computation's loss for group relief: one figure.
    void ExpectSurrenderMaximum(double expected) {
        EXPECT_NEAR(Figure(Computed(), "loss_for_group_relief"), expected, 0.005) << "compute --json";
        EXPECT_NEAR(PrintedBox785(), expected, 0.005) << "printed box 785";
        EXPECT_NEAR(ReturnedSurrenderMaximum(), expected, 0.005) << "the return's SurrenderMaximum";
    }
};

// A surrender of 30,000 of the loss to Beta Ltd as group relief, in the practice file.
json SurrenderToBeta(int amount) {
    return json::array({{{"kind", 2},
                         {"company", "Beta Ltd"},
                         {"period_start", "2022-01-01"},
                         {"period_end", "2022-12-31"},
                         {"reference", {"123", "A4567", "X890"}},
                         {"amount", amount},
                         {"analysis", {{"trading_losses", amount}}}}});
}

// The year 2022 (payable credit 14.5%) makes a trading loss of 80,000 and has no other profits; 30,000 of it is
// surrendered as group relief. The loss left to surrender for the credit is 50,000 (s.1056), so the credit is at most
// 7,250: 11,600 (14.5% of the whole loss) is refused naming 7,250.00 and nothing is kept. 7,250 is taken: it gives
// up 50,000 of the loss, the group surrender stays 30,000 (all the credit leaves for group relief), and nothing is
// carried forward.
TEST_F(CreditsAndLossesRunTest, APayableCreditIsWorkedOnTheLossLeftByTheGroupSurrender) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 36500, 0, 0, json()},
                                    {"2022-01-01", "2022-12-31", 10000, 90000, 0, SurrenderToBeta(30000)}}));
    const json before = Computed();
    ASSERT_NEAR(Figure(before, "sch_d_case1"), -80000.0, 0.005);
    ASSERT_NEAR(Figure(before, "trading_losses_cf"), 50000.0, 0.005);

    const std::string refused = Keyed("", CreditKeys("11,600") + "answer OK\ncancel\nanswer Yes\ncancel\n");
    EXPECT_NE(refused.find("at most 7250.00 can be claimed"), std::string::npos) << refused;
    EXPECT_NE(refused.find("50000.00"), std::string::npos) << refused;
    const json unchanged = Computed();
    EXPECT_NEAR(Figure(unchanged, "rd_credit_loss_surrendered"), 0.0, 0.005) << "nothing kept";
    EXPECT_NEAR(Figure(unchanged, "trading_losses_cf"), 50000.0, 0.005) << "nothing kept";

    Keyed("", CreditKeys("7,250") + "ok\n");
    const json taken = Computed();
    EXPECT_NEAR(Figure(taken, "rd_credit_loss_surrendered"), 50000.0, 0.005);
    EXPECT_NEAR(Figure(taken, "trading_losses_cf"), 0.0, 0.005);
    // What may be surrendered as group relief is what the credit leaves: the 30,000 surrendered, on a return whose
    // CT600C is stated enclosed (box 105).
    ExpectSurrenderMaximum(30000.0);
}

// The credit keyed on the same visit as the adjustment that makes the loss: SMALL04's year 2022 (payable credit
// 14.5%) with accounts showing a profit of 50,000, keyed once on the R&D overview: qualifying expenditure 100,000,
// enhanced expenditure 230,000, the adjustment 130,000 (the enhancement, a loss of 50,000 - 130,000 = 80,000) and
// the credit. The limit counts the loss the form's adjustment makes (s.1055-1056): 14.5% of the lower of the loss
// left to surrender and the enhanced expenditure.
// - 11,600.01 is refused naming at most 11,600.00 (14.5% of 80,000), and nothing is kept;
// - with bank interest of 5,000 the loss could be set against it (s.37(3)(a)), leaving 75,000 to surrender: at most
//   10,875.00, so 11,600 is refused naming it;
// - no other profits: the 80,000 may be surrendered, so 11,600 is taken; it gives up the whole loss (nothing carried
//   forward) and is paid (box 875, the CT600L's L170).
TEST_F(CreditsAndLossesRunTest, APayableCreditKeyedWithTheAdjustmentThatMakesTheLossIsWorkedOnThatLoss) {
    const auto keys = [](const std::string& credit) {
        return "page 12\npush 20056\nset 39907 = 100,000\nset 39902 = 230,000\nset 39901 = 130,000\n"
               "set 39903 = " + credit + "\n";
    };
    const struct {
        const char* name;
        int interest;
        const char* credit;
        bool taken;
        const char* most;  // what the refusal names
    } cases[] = {
        {"a penny above", 0, "11,600.01", false, "at most 11600.00 can be claimed"},
        {"a loss that could be set against interest", 5000, "11,600", false, "at most 10875.00 can be claimed"},
        {"the whole loss", 0, "11,600", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 36500, 0, 0, json()},
                                        {"2022-01-01", "2022-12-31", 50000, 0, c.interest, json()}}));
        ASSERT_NEAR(Figure(Computed(), "sch_d_case1"), 50000.0, 0.005);
        if (!c.taken) {
            const std::string refused = Keyed("", keys(c.credit) + "ok\nanswer OK\ncancel\nanswer Yes\ncancel\n");
            EXPECT_NE(refused.find(c.most), std::string::npos) << refused;
            const json unchanged = Computed();
            EXPECT_NEAR(Figure(unchanged, "sch_d_case1"), 50000.0, 0.005) << "nothing kept";
            EXPECT_NEAR(Figure(unchanged, "rd_credit_loss_surrendered"), 0.0, 0.005) << "nothing kept";
            continue;
        }
        Keyed("", keys(c.credit) + "ok\nok\n");
        const json taken = Computed();
        EXPECT_NEAR(Figure(taken, "sch_d_case1"), -80000.0, 0.005);
        EXPECT_NEAR(Figure(taken, "rd_credit_loss_surrendered"), 80000.0, 0.005);
        EXPECT_NEAR(Figure(taken, "trading_losses_cf"), 0.0, 0.005);
        EXPECT_NEAR(Figure(taken, "payable_rd_tax_credit"), 11600.0, 0.005);
        EXPECT_NEAR(BoxFigure(Printed("", 10, "CT600", ".pdf"), "875"), 11600.0, 0.005);
        const std::string xml = CheckedReturn();
        EXPECT_EQ(ElementText(xml, "RandDPayableTaxCreditClaim"), "11600.00") << xml;
    }
}

// The loss that may be surrendered as group relief, case by case, read from the computation, the printed box 785 and
// the return alike:
// - a loss of 20,000 with 5,000 of interest: the claim against total profits takes 5,000, 15,000 may be surrendered;
// - the same with the claim declined: the whole 20,000;
// - a loss of 80,000 of which 50,000 is given up for a payable credit of 7,250: 30,000, whatever is surrendered.
TEST_F(CreditsAndLossesRunTest, TheLossAvailableForGroupReliefIsOneFigureEverywhere) {
    struct Case {
        const char* name;
        int sales, costs, interest;
        std::string keys;
        double expected;
    };
    const std::vector<Case> cases{
        {"claimed against the interest", 10000, 30000, 5000, "", 15000.0},
        {"claim declined", 10000, 30000, 5000,
         "menu 40007\nexpect form Trading Losses\nuntick Claim the loss against the total profits of the period\nok\n",
         20000.0},
        {"given up for the credit", 10000, 90000, 0, CreditKeys("7,250") + "ok\n", 30000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 36500, 0, 0, json()},
                                        {"2022-01-01", "2022-12-31", c.sales, c.costs, c.interest, json()}}));
        if (!c.keys.empty()) Keyed("", c.keys);
        ExpectSurrenderMaximum(c.expected);
    }
}

// A loss of 50,000 made in the year from 1 April 2022 goes back to the three months to 31 March 2022 (profits 4,000)
// and to the 275 days of 2021 within the 12 months (profits 36,501, of which 36,501 x 275/365 = 27,500.75 may take
// it): at most 31,500.75, in pence. Carried back whole, the loss period records 31,500.75 and carries 18,499.25
// forward; the earlier periods take 4,000 and 27,500.75: the same pence on both sides.
TEST_F(CreditsAndLossesRunTest, ALossCarriedBackIsOneFigureInPenceOnBothPeriods) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 36501, 0, 0, json()},
                                    {"2022-01-01", "2022-03-31", 4000, 0, 0, json()},
                                    {"2022-04-01", "2023-03-31", 10000, 60000, 0, json()}}));
    const std::string seen = Keyed("",
                                   "menu 40007\nset Loss carried back to the previous period = 40,000.00\nok\n"
                                   "answer OK\ncancel\n");
    EXPECT_NE(seen.find("at most 31500.75 can be carried back"), std::string::npos) << seen;

    Keyed("", "menu 40007\nset Loss carried back to the previous period = 31,500.75\nok\n");
    const json loss = Computed("2023-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 31500.75, 0.001);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 18499.25, 0.001);
    const json shortPeriod = Computed("2022-03-31");
    EXPECT_NEAR(Figure(shortPeriod, "losses_claimed_a"), 4000.0, 0.001);
    const json year = Computed("2021-12-31");
    EXPECT_NEAR(Figure(year, "losses_claimed_a"), 27500.75, 0.001);
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"),
                Figure(shortPeriod, "losses_claimed_a") + Figure(year, "losses_claimed_a"), 0.001)
        << "relieved once, in pence";
    // The loss period's figure stands once the period is computed again.
    const json again = Computed("2023-03-31");
    EXPECT_NEAR(Figure(again, "losses_claimed_b") + Figure(again, "trading_losses_cf"), 50000.0, 0.001);
}

// ACME01 made large and loss-making (sales of 100,000) with 250,000 of qualifying expenditure: an expenditure credit
// of 50,000 at 20%, received by the trade, with no tax to discharge. Step 1 leaves all of it (box L62 = L15 - L40),
// step 3 holds it back without PAYE and NIC, and all of it is carried forward (box L150). The return, the printed
// CT600L and the printed computation (row 14) state the 50,000 carried forward; the tagged computation (row 0) tags
// the 50,000 as the credit, tags the 50,000 it carries forward, and tags nothing as applied against the tax, for
// nothing is.
TEST_F(CreditsAndLossesRunTest, ALossMakingLargeCompanysCreditCarriedForwardIsStatedOnEveryOutput) {
    ASSERT_NO_FATAL_FAILURE(ImportClient("ACME01", [](json& c) { c["periods"][0]["totals"]["1000"] = 100000; }));
    Keyed("", "page 12\ntick 1129\npush 20056\nset 39907 = 250,000\nok\nok\n", true);

    const std::string xml = CheckedReturn();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(ElementText(xml, "RDECarisingInThisAPlessRemainingCorporationTaxLiabilityAtStep1"), "50000.00") << xml;
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "50000.00") << xml;

    const std::string printed = Printed("", 10, "CT600", ".pdf");
    EXPECT_NEAR(BoxFigure(printed, "L62"), 50000.0, 0.005) << printed;
    EXPECT_NEAR(BoxFigure(printed, "L150"), 50000.0, 0.005) << printed;

    const std::string computation = Printed("", 14, "Computation", ".txt");
    const std::size_t carried = computation.find("Research and Development expenditure credit carried");
    ASSERT_NE(carried, std::string::npos) << computation;
    EXPECT_NE(computation.substr(carried, computation.find('\n', carried) - carried).find("50,000.00"),
              std::string::npos)
        << computation;

    const std::string tagged = Printed("", 0, "Tagged", ".xhtml");
    const std::size_t credit = tagged.find("name=\"ct-comp:AmountOfRDExpenditureCredit\"");
    ASSERT_NE(credit, std::string::npos) << tagged;
    EXPECT_NE(tagged.substr(credit, 400).find("50,000"), std::string::npos) << tagged.substr(credit, 400);
    EXPECT_EQ(tagged.find("PayableRDCreditCalculationAmountToBeAppliedInDischargingAnyCTLiabilityOfAP"),
              std::string::npos);
    EXPECT_EQ(tagged.find("PayableRDCreditCalculationNetValueOfSetOffAmount"), std::string::npos);
    // What it carries forward is the whole 50,000 the steps hold back (12,500 at step 2, 37,500 at step 3), as box
    // L150 states it, once.
    EXPECT_EQ(TaggedFigures(tagged, "PayableRDCreditCalculationAmountCarriedForwardToNextAP", "cfwd"),
              std::vector<double>{50000.0});
}

// A repayable period with an expenditure credit: ACME01 made large, its credit at 20% of the qualifying expenditure,
// the tax already paid keyed on the reconciliation (page 10). Step 1 sets the credit against the tax; what was paid
// beyond the tax the credit leaves is corporation tax overpaid and repaid (box 865); what step 1 leaves of the credit
// goes through steps 2 and 3: paid out (box 880) where the PAYE and NIC of the R&D workers cover it, else carried
// forward (box L150). The computation (compute), the printed computation (row 14), the tagged computation (row 0),
// the printed CT600 and the return state the one repayment: the computations' "CORPORATION TAX REPAYABLE" is box
// 865, with a Research and Development adjustment of nothing, for every credit set against the tax is the tax's.
// - 1,000,000 (a credit of 200,000) and 200,000 paid: the tax of 92,957.75 is discharged whole, 200,000 is repaid;
//   the 107,042.25 left is within the net value of 150,000, so step 2 holds nothing back, and without PAYE and NIC
//   step 3 carries it all forward;
// - the same with 500,000 of PAYE and NIC: the 107,042.25 is paid out, nothing carried forward;
// - 100,000 (a credit of 20,000): the credit discharges 20,000 of the tax, the rest is met from the 200,000 paid;
// - loss-making (sales of 100,000) with 250,000 (a credit of 50,000) and 10,000 paid: no tax, so the 10,000 is
//   repaid and no credit stands against the tax (no adjustment); steps 2 and 3 carry the 50,000 forward.
TEST_F(CreditsAndLossesRunTest, ARepayablePeriodWithAnExpenditureCreditRepaysTheReturnsFigureEverywhere) {
    struct Case {
        const char* name;
        int sales;  // 0: the demo's
        const char* expenditure;
        bool paye;
        const char* paid;
        double credit, taxPaid;
    };
    const std::vector<Case> cases{
        {"a credit above the tax", 0, "1,000,000", false, "200,000", 200000.0, 200000.0},
        {"the rest paid out", 0, "1,000,000", true, "200,000", 200000.0, 200000.0},
        {"a credit below the tax", 0, "100,000", false, "200,000", 20000.0, 200000.0},
        {"loss-making", 100000, "250,000", false, "10,000", 50000.0, 10000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));  // each case in a folder of its own
        ASSERT_NO_FATAL_FAILURE(ImportClient("ACME01", [&c](json& client) {
            if (c.sales != 0) client["periods"][0]["totals"]["1000"] = c.sales;
        }));
        Keyed("",
              std::string("page 12\ntick 1129\npush 20056\nset 39907 = ") + c.expenditure + "\nok\nok\n" +
                  (c.paye ? "page 71\ntab #3\nset 50219 = 500,000\nok\n" : "") + "page 10\nset 1158 = " + c.paid +
                  "\nok\n",
              true);

        // The figures of the law, from the tax before the credit (box 525).
        const json ctap = Computed("");
        const double tax = Figure(ctap, "tax_payable");
        if (c.credit == 200000.0) ASSERT_NEAR(tax, 92957.75, 0.005) << "25% of 371,831";
        const double discharged = std::min(c.credit, tax);
        const double repaid = c.taxPaid - (tax - discharged);
        const double left = c.credit - discharged;
        const double heldAtStep2 = std::max(0.0, left - c.credit * 0.75);
        const double payable = c.paye ? left - heldAtStep2 : 0.0;
        const double carried = left - payable;
        if (c.sales == 0) ASSERT_GT(tax, 0.0);

        EXPECT_NEAR(Figure(ctap, "research_and_development_credit"), discharged, 0.005) << "compute";
        EXPECT_NEAR(Figure(ctap, "repayment_of_corporation_tax"), repaid, 0.005) << "compute";
        EXPECT_NEAR(Figure(ctap, "payable_rd_expenditure_credit"), payable, 0.005) << "compute";

        const std::string xml = CheckedReturn();
        ASSERT_FALSE(xml.empty());
        const std::size_t repayments = xml.find("<RepaymentsForThePeriodCoveredByThisReturn>");
        ASSERT_NE(repayments, std::string::npos) << xml;
        const std::string section = xml.substr(repayments, xml.find("</RepaymentsForThePeriodCoveredByThisReturn>") -
                                                               repayments);
        const auto amount = [](const std::string& text) { return text == "(none)" ? 0.0 : std::stod(text); };
        EXPECT_NEAR(amount(ElementText(section, "CorporationTax")), repaid, 0.005) << section;
        EXPECT_NEAR(amount(ElementText(section, "RandDExpenditureCredit")), payable, 0.005) << section;
        EXPECT_NEAR(amount(ElementText(xml, "TotalCarriedForwardToNextAP")), carried, 0.005);

        const std::string printed = Printed("", 10, "CT600", ".pdf");
        EXPECT_NEAR(BoxFigure(printed, "865"), repaid, 0.005) << printed;
        EXPECT_NEAR(std::max(0.0, BoxFigure(printed, "880")), payable, 0.005);
        EXPECT_NEAR(std::max(0.0, BoxFigure(printed, "L150")), carried, 0.005);

        // Rows 14 and 0 end the tax lines with the same repayment; a credit set against the tax brings the
        // adjustment and the closing line, which is then the repayment.
        for (const auto& [row, text] : {std::pair<int, std::string>{14, Printed("", 14, "Computation", ".txt")},
                                        {0, Printed("", 0, "Tagged", ".txt")}}) {
            SCOPED_TRACE("row " + std::to_string(row));
            if (discharged > 0) {
                EXPECT_NEAR(LineFigure(text, "Research and Development adjustment"), 0.0, 0.005) << text;
                EXPECT_NEAR(LineFigure(text, "CORPORATION TAX REPAYABLE"), repaid, 0.005) << text;
            } else {
                EXPECT_EQ(text.find("Research and Development adjustment"), std::string::npos) << text;
                EXPECT_NEAR(LineFigure(text, "Tax repayable"), repaid, 0.005) << text;
            }
        }
        const std::string computation = Printed("", 14, "Computation", ".txt");
        const double printedPayable = LineFigure(computation, "Payable Research and Development expenditure credit");
        EXPECT_NEAR(std::isnan(printedPayable) ? 0.0 : printedPayable, payable, 0.005) << computation;
        const double printedCarried =
            LineFigure(computation, "Research and Development expenditure credit carried forward");
        EXPECT_NEAR(std::isnan(printedCarried) ? 0.0 : printedCarried, carried, 0.005) << computation;
        const std::string tagged = Printed("", 0, "Tagged", ".xhtml");
        const std::vector<double> carriedTags =
            TaggedFigures(tagged, "PayableRDCreditCalculationAmountCarriedForwardToNextAP", "cfwd");
        ASSERT_EQ(carriedTags.size(), carried > 0 ? 1u : 0u);
        if (carried > 0) EXPECT_NEAR(carriedTags[0], carried, 0.005);
    }
}

// An 18-month period from 1 January 2021: CTAP 1 the year 2021 (365 days), CTAP 2 January to June 2022 (181 days).
// Sales of 54,600 and bank interest of `interest` are apportioned by days (365/546 and 181/546); a structures
// allowance of 40,000 in CTAP 2 (and in CTAP 1 too when `ownLossInFirst`) makes its loss. CTAP 2's loss is carried
// back to CTAP 1, the CTAP within the 12 months before it (s.37(3)(b)), keyed on CTAP 2 as a loss carried back or on
// CTAP 1 as a loss brought back, and relieved once:
// - CTAP 1 of 36,500 profit, no interest: CTAP 2's loss of 21,900 (18,100 - 40,000) all goes back; CTAP 1's profits
//   chargeable fall to 14,600, and nothing is carried forward;
// - interest of 10,920 (7,300 and 3,620) and a loss in each CTAP: CTAP 1's own loss of 3,500 takes its interest first
//   (s.37(3)(a)), leaving 3,800, all CTAP 2's loss can take there. CTAP 2's loss of 21,900 takes its own interest of
//   3,620 (s.37(3)(a)) before it goes back; 3,800 goes back, and 14,480 is carried forward (s.45), by CTAP 2 alone.
// Row 14 prints the carried-back line in CTAP 2's summary of trading losses and the loss brought back in CTAP 1's,
// row 0 tags the loss carried back and the loss brought back, and each CTAP's printed CT600 and `compute` agree.
TEST_F(CreditsAndLossesRunTest, ALossCarriedBackBetweenTheCTAPsOfALongPeriodIsPrintedAsItIsRelieved) {
    struct Case {
        const char* name;
        int interest;
        bool ownLossInFirst;
        bool keyedOnSecond;
        double back, firstChargeable, firstOwnLoss, secondAgainstOwn, carriedForward;
    };
    const std::vector<Case> cases{
        {"keyed on CTAP 2", 0, false, true, 21900.0, 14600.0, 0.0, 0.0, 0.0},
        {"keyed on CTAP 1", 0, false, false, 21900.0, 14600.0, 0.0, 0.0, 0.0},
        {"after each CTAP's claim against its interest, keyed on CTAP 2", 10920, true, true, 3800.0, 0.0, 3500.0,
         3620.0, 14480.0},
        {"after each CTAP's claim against its interest, keyed on CTAP 1", 10920, true, false, 3800.0, 0.0, 3500.0,
         3620.0, 14480.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto allowance = [](bool given) {
            return given ? json{{"buildings_allowances", {{"structures_allowance", 40000}}}} : json::object();
        };
        ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [&](json& client) {
            client["periods"] = json::array({{{"start", "2021-01-01"},
                                              {"end", "2022-06-30"},
                                              {"totals", {{"1000", 54600}, {"4000", c.interest}}},
                                              {"postings", json::array()},
                                              {"ctaps", json::array({allowance(c.ownLossInFirst), allowance(true)})}}});
        }));
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.2f", c.back);
        Keyed("", c.keyedOnSecond
                      ? std::string("ctap 2\nmenu 40007\nset Loss carried back to the previous period = ") + amount +
                            "\nok\n"
                      : std::string("menu 40007\nset Loss brought back from a later period = ") + amount + "\nok\n");

        const json ctaps = LongPeriodCtaps();
        ASSERT_EQ(ctaps.size(), 2u);
        EXPECT_NEAR(Figure(ctaps[0], "losses_claimed_a"), c.back, 0.005);
        EXPECT_NEAR(Figure(ctaps[0], "pcct"), c.firstChargeable, 0.005);
        EXPECT_NEAR(Figure(ctaps[0], "trading_losses_cf"), 0.0, 0.005);
        EXPECT_NEAR(Figure(ctaps[1], "sch_d_case1"), -21900.0, 0.005);
        EXPECT_NEAR(Figure(ctaps[1], "trading_losses_cf"), c.carriedForward, 0.005);

        // Row 14, CTAP by CTAP.
        const auto [first, second] = PrintedLongPeriod();
        ASSERT_FALSE(second.empty());
        EXPECT_NEAR(LineFigure(first, "Losses carried back from later years"), -c.back, 0.005) << first;
        EXPECT_NEAR(LineFigure(first, "PROFITS CHARGEABLE TO CORPORATION TAX"), c.firstChargeable, 0.005) << first;
        if (c.ownLossInFirst) {
            // CTAP 1's own loss and the loss brought back are both set against its profits: none of it goes on.
            EXPECT_NEAR(LineFigure(first, "Loss brought back"), c.back, 0.005) << first;
            EXPECT_NEAR(LineFigure(first, "  current year"), -(c.firstOwnLoss + c.back), 0.005) << first;
            EXPECT_NEAR(LineFigure(first, "Losses carried forward"), 0.0, 0.005) << first;
        } else {
            EXPECT_EQ(first.find("Losses carried forward"), std::string::npos) << first;
        }
        EXPECT_NEAR(LineFigure(second, "\nTrading loss "), 21900.0, 0.005) << second;
        EXPECT_NEAR(LineFigure(second, "  current year"), -c.secondAgainstOwn, 0.005) << second;
        EXPECT_NEAR(LineFigure(second, "  carried back"), -c.back, 0.005) << second;
        EXPECT_NEAR(LineFigure(second, "Losses carried forward"), c.carriedForward, 0.005) << second;

        // Row 0 of each CTAP.
        const std::string taggedFirst = Printed("", 0, "Tagged", ".xhtml", " --ctap 1");
        EXPECT_EQ(TaggedFigures(taggedFirst, "LossesBroughtForwardOrFromLaterPeriod", "fy_2021-12-31"),
                  std::vector<double>{c.back});
        for (double f : TaggedFigures(taggedFirst, "BalanceOfLossesBroughtForwardCarriedForward", "cfwd_2021-12-31"))
            EXPECT_NEAR(f, 0.0, 0.005) << "CTAP 1 carries nothing forward";
        const std::string taggedSecond = Printed("", 0, "Tagged", ".xhtml", " --ctap 2");
        EXPECT_EQ(TaggedFigures(taggedSecond, "LossesCarriedBack", "fy_2022-06-30"), std::vector<double>{c.back});
        EXPECT_EQ(TaggedFigures(taggedSecond, "BalanceOfLossesBroughtForwardCarriedForward", "cfwd_2022-06-30\""),
                  std::vector<double>{c.carriedForward});

        // Each CTAP's printed return: CTAP 1 sets its own loss and the one brought back against its profits (box
        // 275, box 280 marked), CTAP 2's loss less its claims is what it has left (box 785).
        const std::string returnFirst = Printed("", 10, "CT600", ".pdf", " --ctap 1");
        EXPECT_NEAR(BoxFigure(returnFirst, "275"), c.firstOwnLoss + c.back, 0.005) << returnFirst;
        EXPECT_NEAR(BoxFigure(returnFirst, "315"), c.firstChargeable, 0.005) << returnFirst;
        const std::size_t marked = returnFirst.find("280 Put an");
        ASSERT_NE(marked, std::string::npos) << returnFirst;
        const std::string line280 = returnFirst.substr(marked, returnFirst.find('\n', marked) - marked);
        EXPECT_EQ(line280.back(), 'X') << line280;
        const std::string returnSecond = Printed("", 10, "CT600", ".pdf", " --ctap 2");
        EXPECT_NEAR(BoxFigure(returnSecond, "275"), c.secondAgainstOwn, 0.005) << returnSecond;
        EXPECT_NEAR(BoxFigure(returnSecond, "780"), 21900.0, 0.005) << returnSecond;
        EXPECT_NEAR(BoxFigure(returnSecond, "785"), c.carriedForward, 0.005) << returnSecond;
    }
}

// Widgets and Gadgets Ltd, two trades, in the 18-month period from 1 January 2021 (CTAP 1 the year 2021, CTAP 2
// January to June 2022): Widgets' sales of 54,600 and Gadgets' of 10,920, apportioned by days, give CTAP 1 profits
// of 36,500 and 7,300 and CTAP 2 18,100 and 3,620; a structures allowance of 40,000 in CTAP 2 (the first trade's)
// makes Widgets' loss of 21,900 there. The loss is set against CTAP 2's total profits, Gadgets' 3,620
// (s.37(3)(a)), and the other 18,280 is carried back to CTAP 1 (s.37(3)(b)), whose profits chargeable fall from 43,800
// to 25,520. Nothing of the loss is left: Widgets carries nothing forward (s.45) and nothing may be surrendered as
// group relief (box 785); row 0 tags the 18,280 carried back in Widgets' context.
TEST_F(CreditsAndLossesRunTest, ALossOfOneOfTwoTradesCarriedBackBetweenTheCTAPsOfALongPeriodIsLeftNowhereElse) {
    const json client = WidgetsAndGadgets(json::parse(R"([{"start": "2021-01-01", "end": "2022-06-30",
        "totals": {"1000": 54600, "1100": 10920},
        "ctaps": [{}, {"buildings_allowances": {"structures_allowance": 40000}}]}])"));
    client_ = "WIDG02";
    ASSERT_NO_FATAL_FAILURE(ImportPractice(PracticeOf(client)));
    Keyed("", "ctap 2\nmenu 40007\nset Loss carried back to the previous period = 18,280.00\nok\n", true);

    const json ctaps = LongPeriodCtaps("WIDG02");
    ASSERT_EQ(ctaps.size(), 2u);
    EXPECT_NEAR(Figure(ctaps[0], "losses_claimed_a"), 18280.0, 0.005);
    EXPECT_NEAR(Figure(ctaps[0], "pcct"), 25520.0, 0.005);
    EXPECT_NEAR(Figure(ctaps[1], "loss_against_total_profits"), 3620.0, 0.005);
    EXPECT_NEAR(Figure(ctaps[1], "trading_losses_cf"), 0.0, 0.005);
    EXPECT_NEAR(Figure(ctaps[1], "loss_for_group_relief"), 0.0, 0.005);

    const std::string tagged = Printed("", 0, "Tagged", ".xhtml", " --ctap 2");
    EXPECT_EQ(TaggedFigures(tagged, "LossesCarriedBack", "fy_2022-06-30_Trade1\""), std::vector<double>{18280.0});
    for (double f : TaggedFigures(tagged, "BalanceOfLossesBroughtForwardCarriedForward", "cfwd_2022-06-30"))
        EXPECT_NEAR(f, 0.0, 0.005) << "nothing is carried forward";

    const std::string returnFirst = Printed("", 10, "CT600", ".pdf", " --ctap 1");
    EXPECT_NEAR(BoxFigure(returnFirst, "275"), 18280.0, 0.005) << returnFirst;
    EXPECT_NEAR(BoxFigure(returnFirst, "315"), 25520.0, 0.005) << returnFirst;
    const std::string returnSecond = Printed("", 10, "CT600", ".pdf", " --ctap 2");
    EXPECT_NEAR(BoxFigure(returnSecond, "275"), 3620.0, 0.005) << returnSecond;
    EXPECT_NEAR(BoxFigure(returnSecond, "780"), 21900.0, 0.005) << returnSecond;
    EXPECT_NEAR(BoxFigure(returnSecond, "785"), 0.0, 0.005) << returnSecond;
}

// The year 2020 makes 20,000 of profit; the 18-month period after it has a structures allowance of 40,000 in each
// CTAP: CTAP 1 (the year 2021, 36,500 of the sales of 54,600 by days) a loss of 3,500, CTAP 2 (January to June 2022,
// 18,100) a loss of 21,900. CTAP 1's loss is carried back to 2020 (s.37(3)(b)), whose profits chargeable fall to
// 16,500; CTAP 2's has no profits before it within the 12 months to go to (CTAP 1 has none) and is carried forward
// whole (s.45). The carry-back of the period is CTAP 1's: row 14 and row 0 print it there only, and CTAP 2 carries
// forward its own loss and no less.
TEST_F(CreditsAndLossesRunTest, ALossOfALongPeriodsFirstCTAPCarriedBackIsPrintedInThatCTAPOnly) {
    const json allowance = {{"buildings_allowances", {{"structures_allowance", 40000}}}};
    ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [&](json& client) {
        client["periods"] = json::array(
            {{{"start", "2020-01-01"}, {"end", "2020-12-31"}, {"totals", {{"1000", 20000}}}, {"postings", json::array()}},
             {{"start", "2021-01-01"},
              {"end", "2022-06-30"},
              {"totals", {{"1000", 54600}}},
              {"postings", json::array()},
              {"ctaps", json::array({allowance, allowance})}}});
    }));
    Keyed("", "menu 40007\nset Loss carried back to the previous period = 3,500.00\nok\n");
    EXPECT_NEAR(Figure(Computed("2020-12-31"), "pcct"), 16500.0, 0.005);
    const json ctaps = LongPeriodCtaps();
    ASSERT_EQ(ctaps.size(), 2u);
    EXPECT_NEAR(Figure(ctaps[0], "trading_losses_cf"), 0.0, 0.005);
    EXPECT_NEAR(Figure(ctaps[1], "trading_losses_cf"), 21900.0, 0.005);

    const auto [first, second] = PrintedLongPeriod();
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(LineFigure(first, "  carried back"), -3500.0, 0.005) << first;
    EXPECT_NEAR(LineFigure(first, "Losses carried forward"), 0.0, 0.005) << first;
    EXPECT_EQ(second.find("carried back"), std::string::npos) << second;
    EXPECT_NEAR(LineFigure(second, "Losses carried forward"), 21900.0, 0.005) << second;

    EXPECT_EQ(TaggedFigures(Printed("", 0, "Tagged", ".xhtml", " --ctap 1"), "LossesCarriedBack", "fy_"),
              std::vector<double>{3500.0});
    const std::string taggedSecond = Printed("", 0, "Tagged", ".xhtml", " --ctap 2");
    EXPECT_TRUE(TaggedFigures(taggedSecond, "LossesCarriedBack", "fy_").empty());
    EXPECT_EQ(TaggedFigures(taggedSecond, "BalanceOfLossesBroughtForwardCarriedForward", "cfwd_2022-06-30\""),
              std::vector<double>{21900.0});
}

// Two claims carry a loss back further than the 12 months, 3 years, latest period first:
// - a trade that ceased on 31 December 2024 after three years of 30,000 of profits, its last year a loss of 150,000
//   (s.39): every year takes 30,000, 90,000 goes back (the 12 months alone took 30,000) and 60,000 is left unrelieved
//   on the cessation, nothing carried forward;
// - a loss of 5,000,000 of the year 2021, ending within 1 April 2020 to 31 March 2022 (FA 2021 Sch 2), behind three
//   years of 1,500,000: 2020 takes 1,500,000 within the 12 months, and beyond them at most 2,000,000: 1,500,000 to
//   2019 and 500,000 to 2018, whose profits chargeable fall to 1,000,000; 1,500,000 is carried forward;
// - a trade ceasing on 31 December 2024 whose year to 30 June 2024 (366 days) makes a loss of 40,000, of which the
//   182 days from 1 January 2024 lie within the final 12 months: 40,000 x 182/366 = 19,890.71 may go beyond the 12
//   months (s.39(4)). The year to June 2023 takes 10,000 within them and the year to June 2022 (profits 30,000) the
//   19,890.71, leaving it 10,109.29 chargeable; the other 10,109.29 is carried forward.
// A penny more than the room is refused naming it.
TEST_F(CreditsAndLossesRunTest, ATerminalLossAndALossOfTheExtensionGoBackThreeYears) {
    const struct {
        std::vector<Period> periods;
        const char* ended;
        double back;
        std::vector<std::pair<const char*, double>> brought;  // each earlier year's end and what it takes
        double oldestChargeable, carriedForward, unrelieved;
    } cases[] = {
        {{{"2021-01-01", "2021-12-31", 30000, 0, 0, json()},
          {"2022-01-01", "2022-12-31", 30000, 0, 0, json()},
          {"2023-01-01", "2023-12-31", 30000, 0, 0, json()},
          {"2024-01-01", "2024-12-31", 10000, 160000, 0, json()}},
         "2024-12-31", 90000, {{"2023-12-31", 30000}, {"2022-12-31", 30000}, {"2021-12-31", 30000}}, 0, 0, 60000},
        {{{"2018-01-01", "2018-12-31", 1500000, 0, 0, json()},
          {"2019-01-01", "2019-12-31", 1500000, 0, 0, json()},
          {"2020-01-01", "2020-12-31", 1500000, 0, 0, json()},
          {"2021-01-01", "2021-12-31", 0, 5000000, 0, json()}},
         nullptr, 3500000, {{"2020-12-31", 1500000}, {"2019-12-31", 1500000}, {"2018-12-31", 500000}}, 1000000,
         1500000, 0},
        {{{"2021-07-01", "2022-06-30", 30000, 0, 0, json()},
          {"2022-07-01", "2023-06-30", 10000, 0, 0, json()},
          {"2023-07-01", "2024-06-30", 10000, 50000, 0, json()}},
         "2024-12-31", 29890.71, {{"2023-06-30", 10000}, {"2022-06-30", 19890.71}}, 10109.29, 10109.29, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [&c](json& client) {
            client["periods"] = Periods(c.periods);
            client["incorporated"] = "2017-06-01";
            client["trade_began"] = "2018-01-01";
            if (c.ended != nullptr) client["trade_ended"] = c.ended;
        }));
        char more[32], back[32], most[64];
        std::snprintf(more, sizeof more, "%.2f", c.back + 0.01);
        std::snprintf(back, sizeof back, "%.2f", c.back);
        std::snprintf(most, sizeof most, "at most %s can be carried back", back);
        const std::string seen = Keyed("", std::string("menu 40007\nset Loss carried back to the previous period = ") +
                                               more + "\nok\nanswer OK\ncancel\n");
        EXPECT_NE(seen.find(most), std::string::npos) << seen;
        Keyed("", std::string("menu 40007\nset Loss carried back to the previous period = ") + back + "\nok\n");
        const json loss = Computed(c.periods.back().end);
        EXPECT_NEAR(Figure(loss, "losses_claimed_b"), c.back, 0.005);
        EXPECT_NEAR(Figure(loss, "trading_losses_cf"), c.carriedForward, 0.005);
        EXPECT_NEAR(Figure(loss, "terminal_loss"), c.unrelieved, 0.005);
        for (const auto& [end, taken] : c.brought) EXPECT_NEAR(Figure(Computed(end), "losses_claimed_a"), taken, 0.005) << end;
        EXPECT_NEAR(Figure(Computed(c.brought.back().first), "pcct"), c.oldestChargeable, 0.005);
    }
}

// Two short periods ending within the year from 1 April 2020 share one cap of 2,000,000 beyond their 12 months (FA
// 2021 Sch 2), behind three years of 1,500,000 of profits:
// - January to June 2020 loses 2,500,000 and carries it back: 2019 takes 1,500,000 within its 12 months, 2018 the
//   other 1,000,000 beyond them;
// - July to December 2020 loses 3,000,000: its window runs from 1 July 2017, its 12 months from 1 July 2019. 2019 has
//   nothing left, 2018 has 500,000, 2017's 184 days 1,500,000 x 184/365 = 756,164.38, all beyond its 12 months, and
//   the window's cap has 1,000,000 left: at most 1,000,000 goes back (a penny more is refused naming it), 500,000 to
//   2018 and 500,000 to 2017, and 2,000,000 is carried forward.
// 2018 brings back both losses' shares, 1,500,000, and is left with nothing chargeable; 2017 is left with 1,000,000.
TEST_F(CreditsAndLossesRunTest, TwoShortPeriodsEndingInOneYearShareTheExtensionsCap) {
    ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [](json& client) {
        client["periods"] = Periods({{"2017-01-01", "2017-12-31", 1500000, 0, 0, json()},
                                     {"2018-01-01", "2018-12-31", 1500000, 0, 0, json()},
                                     {"2019-01-01", "2019-12-31", 1500000, 0, 0, json()},
                                     {"2020-01-01", "2020-06-30", 0, 2500000, 0, json()},
                                     {"2020-07-01", "2020-12-31", 0, 3000000, 0, json()}});
        client["incorporated"] = "2016-06-01";
        client["trade_began"] = "2017-01-01";
    }));
    Keyed("2020-06-30", "menu 40007\nset Loss carried back to the previous period = 2,500,000.00\nok\n");
    EXPECT_NEAR(Figure(Computed("2020-06-30"), "losses_claimed_b"), 2500000.0, 0.005);
    EXPECT_NEAR(Figure(Computed("2018-12-31"), "losses_claimed_a"), 1000000.0, 0.005);

    const std::string seen =
        Keyed("2020-12-31",
              "menu 40007\nset Loss carried back to the previous period = 1,000,000.01\nok\nanswer OK\ncancel\n");
    EXPECT_NE(seen.find("at most 1000000.00 can be carried back"), std::string::npos) << seen;
    Keyed("2020-12-31", "menu 40007\nset Loss carried back to the previous period = 1,000,000.00\nok\n");
    const json loss = Computed("2020-12-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 1000000.0, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 2000000.0, 0.005);
    const struct {
        const char* end;
        double broughtBack, chargeable;
    } years[] = {{"2019-12-31", 1500000, 0}, {"2018-12-31", 1500000, 0}, {"2017-12-31", 500000, 1000000}};
    for (const auto& y : years) {
        const json year = Computed(y.end);
        EXPECT_NEAR(Figure(year, "losses_claimed_a"), y.broughtBack, 0.005) << y.end;
        EXPECT_NEAR(Figure(year, "pcct"), y.chargeable, 0.005) << y.end;
    }
}

// The same two windows' loss periods keyed the other way round, the later first: April to September 2020 (A) and
// October 2020 to March 2021 (B), each a loss of 3,000,000, end within the year from 1 April 2020 and share one cap
// of 2,000,000 beyond their 12 months (FA 2021 Sch 2). B carries back 2,000,000 first; A's claim of 2,000,000 keyed
// after it still takes what the law gives the earlier loss first (CTA 2010 s.37; the earlier losses take the cap
// first): it is taken, and B's shares move to what A leaves within B's reach and the cap, B's claim cut to what they
// find (a box says so): every pound of the 6,000,000 lost is relieved once or carried forward.
// - Profits of 5,000,000 in the year to March 2019 and none in the year to March 2020: A's 12 months (the year to
//   March 2020) have nothing, and 2019 lies beyond them: A takes 2,000,000 of 2019, the whole cap (a penny more is
//   refused naming 2,000,000.00). B's 12 months (from 1 October 2019) have nothing and the cap has nothing left: B's
//   claim falls to 0. 2019 brings back 2,000,000 (3,000,000 chargeable); A carries forward 1,000,000, B 3,000,000.
// - Profits of 1,000,000 in each year to March 2018, 2019 and 2020: A takes 2020 (1,000,000, within its 12 months)
//   and 2019 (1,000,000 beyond them: 1,000,000 of the cap left). B's window runs from 1 October 2017: 2020 and 2019
//   have nothing left, 2018's 182 of 365 days from 1 October 2017 (1,000,000 x 182/365 = 498,630.14, all beyond B's
//   12 months) fit the cap left: B's claim is cut to 498,630.14, 2018 is chargeable on 501,369.86, and B carries
//   forward 2,501,369.86. Relieved 2,498,630.14 + carried forward 1,000,000 + 2,501,369.86 = 6,000,000.
TEST_F(CreditsAndLossesRunTest, TheEarlierLossKeyedAfterTheLaterTakesTheCapFirst) {
    const struct {
        std::vector<Period> profitYears;
        const char* most;    // a penny more than A's claim refused naming this; null: not tried
        const char* backB;   // B's claim once A is keyed, as the box names it
        std::vector<std::pair<const char*, double>> brought;  // each profit year's end, its loss brought back
        double chargeableOldest, forwardA, forwardB;
    } cases[] = {
        {{{"2018-04-01", "2019-03-31", 5000000, 0, 0, json()}, {"2019-04-01", "2020-03-31", 0, 0, 0, json()}},
         "2000000.00", "0.00", {{"2020-03-31", 0}, {"2019-03-31", 2000000}}, 3000000, 1000000, 3000000},
        {{{"2017-04-01", "2018-03-31", 1000000, 0, 0, json()},
          {"2018-04-01", "2019-03-31", 1000000, 0, 0, json()},
          {"2019-04-01", "2020-03-31", 1000000, 0, 0, json()}},
         nullptr, "498630.14", {{"2020-03-31", 1000000}, {"2019-03-31", 1000000}, {"2018-03-31", 498630.14}},
         501369.86, 1000000, 2501369.86},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backB);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));  // each case on a folder of its own
        std::vector<Period> periods = c.profitYears;
        periods.push_back({"2020-04-01", "2020-09-30", 0, 3000000, 0, json()});
        periods.push_back({"2020-10-01", "2021-03-31", 0, 3000000, 0, json()});
        ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [&periods](json& client) {
            client["periods"] = Periods(periods);
            client["incorporated"] = "2016-06-01";
            client["trade_began"] = periods.front().start;
        }));
        Keyed("2021-03-31", "menu 40007\nset Loss carried back to the previous period = 2,000,000.00\nok\n");
        EXPECT_NEAR(Figure(Computed("2021-03-31"), "losses_claimed_b"), 2000000.0, 0.005);

        if (c.most != nullptr) {
            const std::string seen = Keyed(
                "2020-09-30",
                "menu 40007\nset Loss carried back to the previous period = 2,000,000.01\nok\nanswer OK\ncancel\n");
            EXPECT_NE(seen.find(std::string("at most ") + c.most + " can be carried back"), std::string::npos) << seen;
        }
        const std::string moved =
            Keyed("2020-09-30", "menu 40007\nset Loss carried back to the previous period = 2,000,000.00\nok\n");
        EXPECT_NE(moved.find(std::string("The loss carried back from the period ending 31/03/2021 is now ") + c.backB),
                  std::string::npos)
            << moved;
        const json a = Computed("2020-09-30"), b = Computed("2021-03-31");
        EXPECT_NEAR(Figure(a, "losses_claimed_b"), 2000000.0, 0.005);
        EXPECT_NEAR(Figure(a, "trading_losses_cf"), c.forwardA, 0.005);
        EXPECT_NEAR(Figure(b, "trading_losses_cf"), c.forwardB, 0.005);
        EXPECT_NEAR(Figure(b, "losses_claimed_b"), std::stod(c.backB), 0.005);
        double relieved = 0.0;
        for (const auto& [end, taken] : c.brought) {
            const json year = Computed(end);
            EXPECT_NEAR(Figure(year, "losses_claimed_a"), taken, 0.005) << end;
            relieved += Figure(year, "losses_claimed_a");
        }
        EXPECT_NEAR(Figure(Computed(c.brought.back().first), "pcct"), c.chargeableOldest, 0.005);
        EXPECT_NEAR(relieved + Figure(a, "trading_losses_cf") + Figure(b, "trading_losses_cf"), 6000000.0, 0.005);
    }
}

// A trade that ceased on 31 March 2024 after three years of profits (73,000, 100,000 and 100,000 in the years to 31
// March 2021, 2022 and 2023), its last year in two periods of accounts: a loss of 160,000 from 1 April to 30
// September 2023 and one of 120,000 from 1 October 2023 to 31 March 2024. Both lie within the final 12 months, so
// both go back 3 years (CTA 2010 s.39): the earlier from 1 April 2020 (the whole year to 31 March 2021), the later
// from 1 October 2020 (182 of the 365 days of that year: 73,000 x 182/365 = 36,400). The earlier loss takes the
// profits first (s.37), latest first: 100,000 of 2023 and 60,000 of 2022. The later one then finds 40,000 left in
// 2022 and 36,400 in 2021: at most 76,400, and the year to 31 March 2021 keeps 73,000 - 36,400 = 36,600. The rest of
// the later loss, 43,600, is left unrelieved on the cessation.
class CeasedTradeLossesRunTest : public CreditsAndLossesRunTest {
protected:
    void ImportCeasedTrade() {
        ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [](json& client) {
            client["periods"] = Periods({{"2020-04-01", "2021-03-31", 73000, 0, 0, json()},
                                         {"2021-04-01", "2022-03-31", 100000, 0, 0, json()},
                                         {"2022-04-01", "2023-03-31", 100000, 0, 0, json()},
                                         {"2023-04-01", "2023-09-30", 0, 160000, 0, json()},
                                         {"2023-10-01", "2024-03-31", 0, 120000, 0, json()}});
            client["incorporated"] = "2019-06-01";
            client["trade_began"] = "2020-04-01";
            client["trade_ended"] = "2024-03-31";
        }));
    }
    // Keys the loss carried back from the period ending `end`; the transcript.
    std::string CarryBack(const std::string& end, const std::string& amount, bool refused = false) {
        return Keyed(end, "menu 40007\nset Loss carried back to the previous period = " + amount + "\nok\n" +
                              (refused ? "answer OK\ncancel\n" : ""));
    }
    // Each profit year's loss brought back and profits chargeable, and what each loss period carries back and
    // leaves unrelieved.
    struct Years {
        double broughtBack2021, chargeable2021, broughtBack2022, broughtBack2023;
        double earlierBack, laterBack, laterUnrelieved;
    };
    void ExpectYears(const Years& y) {
        const json y2021 = Computed("2021-03-31"), y2022 = Computed("2022-03-31"), y2023 = Computed("2023-03-31");
        EXPECT_NEAR(Figure(y2021, "losses_claimed_a"), y.broughtBack2021, 0.005);
        EXPECT_NEAR(Figure(y2021, "pcct"), y.chargeable2021, 0.005);
        EXPECT_NEAR(Figure(y2022, "losses_claimed_a"), y.broughtBack2022, 0.005);
        EXPECT_NEAR(Figure(y2022, "pcct"), 100000.0 - y.broughtBack2022, 0.005);
        EXPECT_NEAR(Figure(y2023, "losses_claimed_a"), y.broughtBack2023, 0.005);
        EXPECT_NEAR(Figure(y2023, "pcct"), 100000.0 - y.broughtBack2023, 0.005);
        const json earlier = Computed("2023-09-30"), later = Computed("2024-03-31");
        EXPECT_NEAR(Figure(earlier, "losses_claimed_b"), y.earlierBack, 0.005);
        EXPECT_NEAR(Figure(later, "losses_claimed_b"), y.laterBack, 0.005);
        EXPECT_NEAR(Figure(later, "terminal_loss"), y.laterUnrelieved, 0.005);
        // Every pound of the 280,000 lost is relieved once or left unrelieved on the cessation.
        EXPECT_NEAR(Figure(y2021, "losses_claimed_a") + Figure(y2022, "losses_claimed_a") +
                        Figure(y2023, "losses_claimed_a") + Figure(later, "terminal_loss") +
                        Figure(earlier, "trading_losses_cf") + Figure(earlier, "terminal_loss"),
                    280000.0, 0.005);
    }
    // The return of the year to 31 March 2021 as the return viewer writes it: it meets the schemas and HMRC's rules
    // and states the loss brought back and the profits chargeable.
    void ExpectReturnOf2021(double broughtBack, double chargeable) {
        fs::remove_all(dir_ / "Temp");
        const Result viewed = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2021-03-31 --script " +
                                   Q(Write("view.txt", "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                                       "untick 10004\nok\nexpect form CT600 Return Viewer\n"
                                                       "push Close\nleave\n")));
        EXPECT_EQ(viewed.code, 0) << viewed.err << viewed.out;
        std::vector<fs::path> xmls;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& f : fs::directory_iterator(dir_ / "Temp"))
                if (f.path().extension() == ".xml") xmls.push_back(f.path());
        ASSERT_EQ(xmls.size(), 1u);
        EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
        ExpectFileable(xmls[0], dir_.string(), written_, {"9113", "9965"});
        const std::string xml = Slurp(xmls[0]);
        EXPECT_NEAR(std::stod(ElementText(xml, "TradingLosses")), broughtBack, 0.005) << xml;
        EXPECT_NEAR(std::stod(ElementText(xml, "ChargeableProfits")), chargeable, 0.005) << xml;
    }
};

// The earlier loss keyed first, then the later one: 76,400.01 is refused naming 76,400.00 and 76,400 is taken. Keyed
// a second time, the claim is held to the same limit (its own shares are no other loss's): 90,000 is refused naming
// 76,400.00 and the years stay as they are; keyed lower, 40,000, it leaves 2022 first (latest first: 2022's 40,000,
// nothing of 2021, which is chargeable on its 73,000 again) and 80,000 unrelieved.
TEST_F(CeasedTradeLossesRunTest, ATerminalLossKeyedAgainIsHeldToTheSameLimit) {
    ASSERT_NO_FATAL_FAILURE(ImportCeasedTrade());
    CarryBack("2023-09-30", "160,000.00");
    const std::string penny = CarryBack("2024-03-31", "76,400.01", true);
    EXPECT_NE(penny.find("at most 76400.00 can be carried back"), std::string::npos) << penny;
    CarryBack("2024-03-31", "76,400.00");
    const Years taken{36400, 36600, 100000, 100000, 160000, 76400, 43600};
    ExpectYears(taken);

    const std::string again = CarryBack("2024-03-31", "90,000.00", true);
    EXPECT_NE(again.find("at most 76400.00 can be carried back"), std::string::npos) << again;
    ExpectYears(taken);
    ExpectReturnOf2021(36400, 36600);

    CarryBack("2024-03-31", "40,000.00");
    ExpectYears({0, 73000, 100000, 100000, 160000, 40000, 80000});
}

// The later loss keyed first takes its 120,000 latest first (100,000 of 2023 and 20,000 of 2022). The earlier loss
// keyed after it still takes what the law gives it first: 160,000 is taken (the room of the three years, 273,000, is
// not narrowed by the later loss's shares to 153,000), 100,000 of 2023 and 60,000 of 2022, and the later loss's
// shares move to what is left within its reach: 40,000 of 2022 and 36,400 of 2021, its claim cut to 76,400 with a box
// saying so. The years stand as when the earlier loss is keyed first: 2021 keeps 36,600. Keyed again, the earlier
// claim leaves everything as it is.
TEST_F(CeasedTradeLossesRunTest, TheEarlierTerminalLossKeyedAfterTheLaterTakesTheProfitsFirst) {
    ASSERT_NO_FATAL_FAILURE(ImportCeasedTrade());
    CarryBack("2024-03-31", "120,000.00");
    ExpectYears({0, 73000, 20000, 100000, 0, 120000, 0});

    const std::string moved = CarryBack("2023-09-30", "160,000.00");
    EXPECT_NE(moved.find("The loss carried back from the period ending 31/03/2024 is now 76400.00"), std::string::npos)
        << moved;
    const Years lawsOrder{36400, 36600, 100000, 100000, 160000, 76400, 43600};
    ExpectYears(lawsOrder);
    ExpectReturnOf2021(36400, 36600);

    const std::string again = CarryBack("2023-09-30", "160,000.00");
    EXPECT_EQ(again.find("is now"), std::string::npos) << again;
    ExpectYears(lawsOrder);
}


// A loss carried back into a previous period of two CTAPs (CTA 2010 s.37(3)(b), (6)): SMALL04's 15-month period from
// 1 April 2023 to 30 June 2024 (sales 457,000 over its 457 days: CTAP 1, the year to 31 March 2024, 366,000; CTAP 2,
// April to June 2024, 91,000), then a trading loss of 400,000 in the year to 30 June 2025, of which 366,000 is
// carried back on Edit > Losses. The 12 months before the loss-making CTAP run from 1 July 2023: all of CTAP 2 and
// 275 of CTAP 1's 366 days. CTAP 2 takes 91,000 first (latest first) and falls to 0; CTAP 1 takes the other 275,000,
// all of its profits for its days within the 12 months (366,000 x 275 / 366), and falls to 91,000. The loss period
// carries forward 34,000. Each CTAP shows what it brought back on its Trading Losses form, its printed computation
// (row 14) and its return (box 275, box 315), and the returns meet the schemas and rules.
TEST_F(CreditsAndLossesRunTest, ALossCarriedBackIntoAPreviousPeriodOfTwoCTAPsReachesEach) {
    ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL04", [](json& client) {
        client["periods"] = Periods({{"2023-04-01", "2024-06-30", 457000, 0, 0, json()},
                                     {"2024-07-01", "2025-06-30", 0, 400000, 0, json()}});
        // Each CTAP of the long period has its declaration.
        json& ctaps = client["periods"][0]["ctaps"];
        ctaps.push_back(ctaps[0]);
    }));
    const std::string earlier = " --period 2024-06-30";
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04" + earlier).code, 0);
    Keyed("", "menu 40007\nset Loss carried back to the previous period = 366,000.00\nok\n");
    const json loss = Computed("2025-06-30");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 366000.0, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 34000.0, 0.005);

    const Result r = Ctax("compute " + Q(dir_) + " --client SMALL04" + earlier + " --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json ctaps = json::parse(r.out)["ctaps"];
    ASSERT_EQ(ctaps.size(), 2u) << r.out;
    const struct {
        int ctap;
        double broughtBack, chargeable;
        const char* heading;
    } expected[] = {{1, 275000.0, 91000.0, "Corporation tax accounting period 1 April 2023 to 31 March 2024"},
                    {2, 91000.0, 0.0, "Corporation tax accounting period 1 April 2024 to 30 June 2024"}};
    const std::string printed = Printed("", 14, "Computation", ".txt", earlier);
    for (const auto& e : expected) {
        SCOPED_TRACE("CTAP " + std::to_string(e.ctap));
        const json& ctap = ctaps[static_cast<std::size_t>(e.ctap - 1)];
        EXPECT_NEAR(Figure(ctap, "losses_claimed_a"), e.broughtBack, 0.005);
        EXPECT_NEAR(Figure(ctap, "pcct"), e.chargeable, 0.005);
        const std::string ctapKey = "ctap " + std::to_string(e.ctap) + "\n";
        char amount[32];
        std::snprintf(amount, sizeof amount, "%.2f", e.broughtBack);
        const Result form = Ctax("run " + Q(dir_) + " --client SMALL04" + earlier + " --script " +
                                 Q(Write("form.txt", ctapKey + "menu 40007\nexpect form Trading Losses\n"
                                                     "expect field Loss brought back from a later period = " +
                                                     amount + "\ncancel\nleave\n")));
        EXPECT_EQ(form.code, 0) << form.err << form.out;
        // Row 14: the CTAP's part of the printed computation.
        const std::size_t at = printed.find(e.heading);
        ASSERT_NE(at, std::string::npos) << printed;
        const std::size_t next = e.ctap == 1 ? printed.find(expected[1].heading) : std::string::npos;
        const std::string part = printed.substr(at, next == std::string::npos ? std::string::npos : next - at);
        EXPECT_NEAR(LineFigure(part, "Losses carried back from later years"), -e.broughtBack, 0.005) << part;
        EXPECT_NEAR(LineFigure(part, "PROFITS CHARGEABLE TO CORPORATION TAX"), e.chargeable, 0.005) << part;
        // The CTAP's printed return.
        const std::string form10 = Printed("", 10, "CT600", ".pdf", earlier + " --ctap " + std::to_string(e.ctap));
        EXPECT_NEAR(BoxFigure(form10, "275"), e.broughtBack, 0.005) << form10;
        EXPECT_NEAR(BoxFigure(form10, "315"), e.chargeable, 0.005) << form10;
        // The CTAP's electronic return as the return viewer writes it.
        fs::remove_all(dir_ / "Temp");
        const Result viewed = Ctax("run " + Q(dir_) + " --client SMALL04" + earlier + " --script " +
                                   Q(Write("view.txt", ctapKey + "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                                       "untick 10004\nok\nexpect form CT600 Return Viewer\n"
                                                       "push Close\nleave\n")));
        EXPECT_EQ(viewed.code, 0) << viewed.err << viewed.out;
        std::vector<fs::path> xmls;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& f : fs::directory_iterator(dir_ / "Temp"))
                if (f.path().extension() == ".xml") xmls.push_back(f.path());
        ASSERT_EQ(xmls.size(), 1u);
        EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
        ExpectFileable(xmls[0], dir_.string(), written_, {"9113", "9965"});
        const std::string xml = Slurp(xmls[0]);
        EXPECT_NEAR(std::stod(ElementText(xml, "TradingLosses")), e.broughtBack, 0.005) << xml;
        EXPECT_EQ(ElementText(xml, "TradingLossesCarriedBack"), "yes") << xml;
        EXPECT_NEAR(std::stod(ElementText(xml, "ChargeableProfits")), e.chargeable, 0.005) << xml;
    }
}

}  // namespace
