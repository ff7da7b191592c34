// Edit > Bring Forward brings what the previous period carries forward now, and keeps the new period's own claims:
// the loss it carries back to earlier periods (CTA 2010 s.37(3)(b)) and the loss it brings back from a later period
// are its own, whatever the previous period brought back or carried back. Run into each period in turn, before and
// after a compute, after Edit > Losses and after page 45 changed the carry-back: every pound of a loss is relieved
// once or carried forward, and the returns (their schemas and HMRC's rules) agree.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "credits_and_losses_fixture.h"

namespace bring_forward_keeps_claims {

using namespace credits_and_losses;

// SMALL04's four periods (a year end moved from 30 September to 31 March):
// - P1, 1 April 2022 to 30 September 2022: sales 20,000;
// - P2, 1 October 2022 to 31 March 2023: sales 10,000;
// - P3, the year to 31 March 2024: sales 10,000, costs 40,000: a trading loss of 30,000;
// - P4, the year to 31 March 2025: sales 50,000.
constexpr const char* kP1 = "2022-09-30";
constexpr const char* kP2 = "2023-03-31";
constexpr const char* kP3 = "2024-03-31";
constexpr const char* kP4 = "2025-03-31";

class BringForwardKeepsClaimsRunTest : public CreditsAndLossesTest {
protected:
    void ImportFourPeriods() {
        ASSERT_NO_FATAL_FAILURE(ImportSmall({{"2022-04-01", kP1, 20000, 0, 0},
                                             {"2022-10-01", kP2, 10000, 0, 0},
                                             {"2023-04-01", kP3, 10000, 40000, 0},
                                             {"2024-04-01", kP4, 50000, 0, 0}},
                                            true));
    }
    // What each period holds of the loss of 30,000: what P1 and P2 bring back, what P3 carries back and forward, and
    // (when P4 was brought forward) what P4 brings forward and is chargeable on.
    struct Held {
        double p1_back, p2_back, p3_carried_back, p3_forward;
        double p4_forward = -1, p4_chargeable = -1;  // -1: not checked
    };
    void ExpectHeld(const Held& h) {
        const json p1 = Computed(kP1), p2 = Computed(kP2), p3 = Computed(kP3);
        EXPECT_NEAR(Figure(p1, "losses_claimed_a"), h.p1_back, 0.005) << "P1 brings back";
        EXPECT_NEAR(Figure(p1, "pcct"), 20000 - h.p1_back, 0.005) << "P1 chargeable";
        EXPECT_NEAR(Figure(p2, "losses_claimed_a"), h.p2_back, 0.005) << "P2 brings back";
        EXPECT_NEAR(Figure(p2, "pcct"), 10000 - h.p2_back, 0.005) << "P2 chargeable";
        EXPECT_NEAR(Figure(p3, "losses_claimed_b"), h.p3_carried_back, 0.005) << "P3 carries back";
        EXPECT_NEAR(Figure(p3, "trading_losses_cf"), h.p3_forward, 0.005) << "P3 carries forward";
        // Every pound once: what the earlier periods bring back is what the loss year carries back, and the loss
        // year carries forward the rest.
        EXPECT_NEAR(Figure(p1, "losses_claimed_a") + Figure(p2, "losses_claimed_a"), Figure(p3, "losses_claimed_b"),
                    0.005);
        EXPECT_NEAR(Figure(p3, "losses_claimed_b") + Figure(p3, "trading_losses_cf"), 30000, 0.005);
        EXPECT_NEAR(Figure(p3, "losses_claimed_a"), 0, 0.005) << "P3 brings nothing back";
        if (h.p4_forward < 0) return;
        const json p4 = Computed(kP4);
        EXPECT_NEAR(Figure(p4, "trading_losses_bf"), h.p4_forward, 0.005) << "P4 brings forward";
        EXPECT_NEAR(Figure(p4, "pcct"), h.p4_chargeable, 0.005) << "P4 chargeable";
        EXPECT_NEAR(Figure(p4, "losses_claimed_b"), 0, 0.005) << "P4 carries nothing back";
    }
};

// Edit > Losses on P3 carries back 25,000 (s.37(3)(b)): the 12 months before P3 hold the whole of P2 and of P1, latest
// first: P2 takes 10,000 (nothing chargeable), P1 15,000 (20,000 - 15,000 = 5,000 chargeable), P3 carries forward
// 30,000 - 25,000 = 5,000. Edit > Bring Forward into P2, into the loss year P3 itself and into P4, without a compute
// between, keeps those claims (never 55,000 of relief from the loss of 30,000): P4 brings forward 5,000, chargeable
// on 50,000 - 5,000 = 45,000. Page 45 of P1 then brings back 5,000 in place of 15,000: P3 carries back 15,000 and
// forward 15,000, and P4 brought forward again takes the 15,000 P3 carries forward now: chargeable 35,000, tax
// 35,000 x 19% = 6,650 (not 45,000 x 19% = 8,550). Each period brought forward again in turn changes nothing, and
// the four returns state the same profits chargeable. (The checks between the steps compute the periods; the orders
// below take the same steps with no compute between.)
TEST_F(BringForwardKeepsClaimsRunTest, EveryPeriodBroughtForwardInTurnKeepsTheLossRelievedOnce) {
    ASSERT_NO_FATAL_FAILURE(ImportFourPeriods());
    for (const char* end : {kP1, kP2, kP3}) ASSERT_NO_FATAL_FAILURE(Compute(end));
    Keyed(kP3, "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 25,000\nok\n");
    {
        SCOPED_TRACE("Edit > Losses");
        ExpectHeld({15000, 10000, 25000, 5000});
    }

    const struct {
        const char* name;
        const char* end;     // the period keyed
        std::string script;  // what is keyed
        Held held;
    } steps[] = {
        {"brought forward into P2", kP2, kBringForward, {15000, 10000, 25000, 5000}},
        {"brought forward into the loss year", kP3, kBringForward, {15000, 10000, 25000, 5000}},
        {"brought forward into P4", kP4, kBringForward, {15000, 10000, 25000, 5000, 5000, 45000}},
        {"the loss year brought forward again", kP3, kBringForwardAgain, {15000, 10000, 25000, 5000, 5000, 45000}},
        {"page 45 of P1", kP1,
         "page 45\nexpect form Trading Losses\nset Loss brought back from a later period = 5,000\nok\n",
         {5000, 10000, 15000, 15000}},
        {"P4 brought forward again after page 45", kP4, kBringForwardAgain, {5000, 10000, 15000, 15000, 15000, 35000}},
        {"P2 brought forward again", kP2, kBringForwardAgain, {5000, 10000, 15000, 15000, 15000, 35000}},
        {"the loss year brought forward again after page 45", kP3, kBringForwardAgain,
         {5000, 10000, 15000, 15000, 15000, 35000}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Keyed(s.end, s.script);
        ExpectHeld(s.held);
    }
    EXPECT_NEAR(Figure(Computed(kP4), "ct_chargeable"), 6650, 0.005);

    const struct {
        const char* end;
        double chargeable;
    } returns[] = {{kP1, 15000}, {kP2, 0}, {kP3, 0}, {kP4, 35000}};
    for (const auto& r : returns) {
        SCOPED_TRACE(r.end);
        EXPECT_NEAR(Amount(FiledReturn(r.end), "ChargeableProfits"), r.chargeable, 0.005) << "box 315";
    }
}

// The same claims keyed in many orders, Edit > Bring Forward into each period in turn between them, each step
// followed by a compute of a period or by none. A save that changes what another period carries forward (Edit >
// Losses on P3 giving P1 and P2 their shares, page 45 of P1 sending 10,000 back to P3) and a bring forward (which
// stores what a period brings after its computation) mark that period changed since computed, so a bring forward
// from it computes it first: whatever the order, the last bring forward into P4 takes what P3 carries forward then.
// Edit > Losses carries back 25,000 and page 45 has P1 bring back 5,000 of it: P1 brings back 5,000, P2 10,000, P3
// carries back 15,000 and forward 15,000, and P4 is chargeable on 50,000 - 15,000 = 35,000, tax 35,000 x 19% =
// 6,650 (not the 45,000 and 8,550 of the 5,000 P3 carried forward before page 45). Every pound of the 30,000 once,
// and P4's return (schema 1.993, HMRC's rules) states it.
TEST_F(BringForwardKeepsClaimsRunTest, InEveryOrderWithAComputeOrNoneBetweenTheLastBringForwardTakesTheLossOnce) {
    ASSERT_NO_FATAL_FAILURE(ImportFourPeriods());
    for (const char* end : {kP1, kP2, kP3}) ASSERT_NO_FATAL_FAILURE(Compute(end));
    // Each order starts from this folder: the four periods imported, the first three computed.
    const fs::path start = dir_.string() + "_start";
    written_.push_back(start);
    fs::copy(dir_, start, fs::copy_options::recursive);

    // The steps: L Edit > Losses on P3 (25,000 carried back), F page 45 of P1 (5,000 brought back), Bn Edit > Bring
    // Forward into Pn, Cn a compute of Pn.
    const char* orders[] = {
        "L B2 B3 B4 F B4",   // page 45 after P4 was brought forward: P4 brought forward again, nothing computed
        "B2 B3 B4 L F B4",   // brought forward first (P4 takes the whole 30,000), the claims after
        "L B4 F B3 B4",      // the loss year brought forward between page 45 and P4
        "L C3 B4 F C1 B4",   // a compute between, of the period changed and of another
    };
    const std::string page45 =
        "page 45\nexpect form Trading Losses\nset Loss brought back from a later period = 5,000\nok\n";
    const std::string losses =
        "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 25,000\nok\n";
    const char* periods[] = {"", kP1, kP2, kP3, kP4};
    for (const std::string order : orders) {
        SCOPED_TRACE(order);
        fs::remove_all(dir_);
        fs::copy(start, dir_, fs::copy_options::recursive);
        std::set<std::string> broughtForward;
        std::istringstream steps(order);
        for (std::string step; steps >> step;) {
            const char* end = step.size() == 2 ? periods[step[1] - '0'] : "";
            if (step == "L")
                Keyed(kP3, losses);
            else if (step == "F")
                Keyed(kP1, page45);
            else if (step[0] == 'B')
                Keyed(end, broughtForward.insert(step).second ? kBringForward : kBringForwardAgain);
            else
                ASSERT_NO_FATAL_FAILURE(Compute(end));
        }
        ExpectHeld({5000, 10000, 15000, 15000, 15000, 35000});
        credentialsKept_ = false;  // the gateway's settings go with the folder
        const std::string xml = FiledReturn(kP4);
        EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 35000, 0.005) << "box 315";
        EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 6650, 0.005) << "box 440";
    }
}

// P4 brought forward before the loss year's claims were keyed holds the whole 30,000 brought forward (chargeable on
// 50,000 - 30,000 = 20,000). The save that changes what P3 carries forward brings P4 forward again, in the same
// command, and says so: no Edit > Bring Forward into P4 follows, and nothing is computed between. Edit > Losses on
// P3 carrying back 25,000 (P2 10,000, P1 15,000) leaves 5,000 to carry forward: P4 brings forward 5,000, chargeable
// on 45,000, tax 45,000 x 19% = 8,550. Page 45 of P1 then brings back 5,000 in place of 15,000: P3 carries back
// 15,000 and forward 15,000, and P4 brings forward 15,000: chargeable 35,000, tax 6,650, what the plain chain gives
// (`InEveryOrder...` above: the claims keyed first, the periods brought forward after). Page 45 keyed on P1 before any
// bring forward into P4 reaches it the same way once P4 is brought forward after it. Every pound of the 30,000 once,
// and the returns state it.
TEST_F(BringForwardKeepsClaimsRunTest, ALaterPeriodBroughtForwardBeforeTheClaimsIsBroughtForwardAgainByTheirSaves) {
    ASSERT_NO_FATAL_FAILURE(ImportFourPeriods());
    const fs::path start = dir_.string() + "_start";
    written_.push_back(start);
    fs::copy(dir_, start, fs::copy_options::recursive);
    const std::string page45 =
        "page 45\nexpect form Trading Losses\nset Loss brought back from a later period = 5,000\nok\n";
    const std::string losses =
        "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 25,000\nok\n";

    // P2, P3 and P4 brought forward in turn first: P4 takes the whole loss.
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kP1, kP2, kP3, kP4}));
    ExpectHeld({0, 0, 0, 30000, 30000, 20000});

    std::string said = Keyed(kP3, losses);
    EXPECT_TRUE(Has(said, "The period ending 31/03/2025 was brought forward before the period before it changed, and "
                          "is brought forward again: trading losses 5,000.00 brought forward (before: trading "
                          "losses 30,000.00)"))
        << said;
    {
        SCOPED_TRACE("Edit > Losses on P3 after P4 was brought forward");
        ExpectHeld({15000, 10000, 25000, 5000, 5000, 45000});
        EXPECT_NEAR(Figure(Computed(kP4), "ct_chargeable"), 8550, 0.005);
    }
    said = Keyed(kP1, page45);
    EXPECT_TRUE(Has(said, "trading losses 15,000.00 brought forward (before: trading losses 5,000.00)")) << said;
    {
        SCOPED_TRACE("page 45 on P1 after P4 was brought forward");
        ExpectHeld({5000, 10000, 15000, 15000, 15000, 35000});
    }
    std::string xml = FiledReturn(kP4);
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 35000, 0.005) << "box 315";
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 6650, 0.005) << "box 440";

    // The claims keyed with P4 brought forward between them, and a compute of the loss year between: the same.
    fs::remove_all(dir_);
    fs::copy(start, dir_, fs::copy_options::recursive);
    Keyed(kP3, losses);
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kP1, kP2, kP3, kP4}));
    ExpectHeld({15000, 10000, 25000, 5000, 5000, 45000});
    ASSERT_NO_FATAL_FAILURE(Compute(kP3));
    Keyed(kP1, page45);
    ExpectHeld({5000, 10000, 15000, 15000, 15000, 35000});
    credentialsKept_ = false;  // the gateway's settings go with the folder
    xml = FiledReturn(kP4);
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 35000, 0.005) << "box 315";
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 6650, 0.005) << "box 440";
    EXPECT_NEAR(Amount(FiledReturn(kP1), "ChargeableProfits"), 15000, 0.005) << "box 315";
}

// A relief of the period's own keyed after a later period's carry-back reached it, on the first period the folder
// holds (which has no Edit > Bring Forward): SMALL04's year to 31 March 2023 with profits of 30,000 brings back
// 20,000 of the next year's loss of 30,000 (Edit > Losses): 10,000 chargeable. Its page 17 then keys 25,000 of
// intangibles loss arising in the year, set against its total profits first (CTA 2009 s.753): 30,000 - 25,000 =
// 5,000 is left for the loss brought back, so the save holds the carry-back to 5,000 and names the 15,000 that goes
// back: the loss year carries back 5,000 and forward 25,000, the earlier year is chargeable on nothing, and both
// returns pass.
TEST_F(BringForwardKeepsClaimsRunTest, AnOwnReliefKeyedOnTheFirstPeriodRefitsTheLaterCarryBack) {
    ASSERT_NO_FATAL_FAILURE(
        ImportSmall({{"2022-04-01", "2023-03-31", 30000, 0, 0}, {"2023-04-01", "2024-03-31", 10000, 40000, 0}}, true));
    Keyed("2024-03-31",
          "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 20,000\nok\n");
    ASSERT_NEAR(Figure(Computed("2023-03-31"), "pcct"), 10000, 0.005);

    const std::string said = Keyed(
        "2023-03-31", "page 17\nset Non-trading losses on intangible fixed assets arising = 25,000\nok\nanswer OK\n");
    EXPECT_TRUE(Has(said, "The loss carried back from the period ending 31/03/2024 is now 5000.00: 15000.00 goes "
                          "back to that period, which carries it forward"))
        << said;
    const json earlier = Computed("2023-03-31");
    EXPECT_NEAR(Figure(earlier, "losses_claimed_a"), 5000, 0.005);
    EXPECT_NEAR(Figure(earlier, "pcct"), 0, 0.005);
    const json loss = Computed("2024-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 5000, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 25000, 0.005);
    const std::string xml = FiledReturn("2023-03-31");
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), 25000, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    FiledReturn("2024-03-31");
}

// The same company's first period with bank interest of 10,000 (a loan relationship credit): total profits 30,000 +
// 10,000 = 40,000. The next year loses 30,000 in its trade and has a non-trading deficit of 15,000 (interest of
// -15,000); it carries back 20,000 of its loss (Edit > Losses) and 10,000 of its deficit (page 46): the first period
// is chargeable on 40,000 - 10,000 - 20,000 = 10,000. Its page 17 then keys 25,000 of intangibles loss arising in it,
// set against its total profits before any relief from a later period (CTA 2009 s.753; CTA 2010 s.37(3)(b); CTA 2009
// s.463): 40,000 - 25,000 = 15,000 is left. A later loss carried back is relieved before a later deficit: the loss
// takes 15,000 (5,000 goes back), and nothing is left for the deficit (all 10,000 goes back). The first period has
// no bring forward to run: the save itself refits both, naming each. The loss year carries back 15,000 of its loss
// and forward 15,000; back none of its deficit and forward all 15,000; the first period's box 170 is the whole 10,000
// of interest, box 265 25,000, chargeable on nothing; both returns pass.
TEST_F(BringForwardKeepsClaimsRunTest, AnOwnReliefKeyedOnTheFirstPeriodRefitsALaterLossAndDeficit) {
    ASSERT_NO_FATAL_FAILURE(ImportSmall(
        {{"2022-04-01", "2023-03-31", 30000, 0, 10000}, {"2023-04-01", "2024-03-31", 10000, 40000, -15000}}, true));
    Keyed("2024-03-31",
          "page 46\nexpect form Loan Relationship Losses\n"
          "set Deficit carried back to the previous period = 10,000\nok\n"
          "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 20,000\n"
          "ok\n");
    ASSERT_NEAR(Figure(Computed("2023-03-31"), "pcct"), 10000, 0.005);

    const std::string said = Keyed(
        "2023-03-31", "page 17\nset Non-trading losses on intangible fixed assets arising = 25,000\nok\nanswer OK\n");
    EXPECT_TRUE(Has(said,
                    "The loss carried back from the period ending 31/03/2024 is now 15000.00: 5000.00 goes "
                    "back to that period, which carries it forward"))
        << said;
    EXPECT_TRUE(Has(said,
                    "The deficit carried back from the period ending 31/03/2024 is now 0.00: 10000.00 goes "
                    "back to that period, which carries it forward"))
        << said;
    const json first = Computed("2023-03-31");
    EXPECT_NEAR(Figure(first, "losses_claimed_a"), 15000, 0.005);
    EXPECT_NEAR(Carried(first, "deficits_brought_back"), 0, 0.005);
    EXPECT_NEAR(Figure(first, "pcct"), 0, 0.005);
    const json loss = Computed("2024-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 15000, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 15000, 0.005);
    EXPECT_NEAR(Carried(loss, "deficits_carried_back"), 0, 0.005);
    EXPECT_NEAR(Carried(loss, "deficits_carried_forward"), 15000, 0.005);
    const std::string xml = FiledReturn("2023-03-31");
    EXPECT_NEAR(Amount(xml, "NonTradingLoanProfitsAndGains"), 10000, 0.005) << "box 170";
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), 25000, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    FiledReturn("2024-03-31");
}

}  // namespace bring_forward_keeps_claims
