// The sections of the printed basic computation from the chargeable gains to the profits chargeable: gains, the
// profits line, the deductions from non-trade profits and the deductions and reliefs, trading losses set against
// total profits, charges paid with the closing profits line, group relief, and the franked investment income
// workings with the associated-companies text.

#include <algorithm>
#include <string>

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/GroupCompanyText.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using namespace basic;

namespace {

std::string Caption(std::uint32_t id) { return CStringTableDEvu::GetString(id).str(); }

// The total profits as the sections above the profits line print them: the loan relationship profits less the
// deficit brought back from a later period they take (the total profits of the computation hold them whole).
double TotalProfitsPrinted(const ctap_datastruct& d, const CT600Struct* r) {
    return d.total_profits - DeficitBroughtBackTaken(r, d.loan_relationships);
}

// Prints the group relief lines unless this CTAP's are printed already; marks them printed.
void GroupReliefLinesOnce() {
    // The flag is set whether or not a line came out, so a CTAP without a record or without group
    // relief is not tried again by a later section. The sections share this one guard because
    // which of them reaches the closing profits line first depends on what is set off.
    if (!g_GroupReliefLinesPrinted) PrintGroupReliefLines();
    SetBasicReportFlag(true);
}

}  // namespace

// The start date itself counts. PrintChargesPaid uses this on the first day of the CTAP to decide
// whether every kind of donation gets its own total.
bool IsOnOrAfterCA2010LTDStartDate(fpw_DATE_VALUE date) { return date.GetDay() >= CDatesDEvu::CA2010LTDStartDate; }

// Prints from one of two sources. When the CTAP has capital assets gains, the figures of the
// computation are used and the function returns; otherwise they come from the capital asset
// collection, and nothing is printed if that holds no data for the CTAP or if both its gains and
// its losses are zero.
void PrintChargeableGains() {
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);
    const ctap_datastruct& d = g_CurrentCTAPData;
    if (HasCapitalAssetsGains(g_ComputeCTAPCode)) {
        Heading("CHARGEABLE GAINS");
        const double gains = d.gains_for_period;
        const double ofYear = d.capital_loss_for_period;
        // The losses brought forward the restriction of losses brought forward holds back are carried forward.
        const double heldBack = kqdoubcmp(d.capital_losses_held_back, 0.0) > 0 ? d.capital_losses_held_back : 0.0;
        // When losses are held back, only what the gains left after the year's own losses can
        // absorb counts, less the part held back. With gains 1,000, losses of the year 200,
        // brought forward 1,500 and held back 300, the room is 800 and the line shows 500. With
        // nothing held back the whole 1,500 is shown and the net may go negative.
        const double broughtForward =
            NonZero(heldBack) ? std::min(d.capital_losses_bf, std::max(0.0, gains - ofYear)) - heldBack
                              : d.capital_losses_bf;
        // A gain without losses needs no working, so it goes straight into the result column 1003.
        // With losses the gain stands one column further in, and only the net reaches 1003.
        if (!NonZero(ofYear) && !NonZero(broughtForward)) {
            rp_print("@Gross gains@%ulf\n", 1000, 1003, gains, kZeroSpec);
        } else {
            const char* label = "Less: ";
            double net = gains;
            if (NonZero(gains)) rp_print("@Gross gains@%ulf\n", 1000, 1002, gains, kBlankZeroSpec);
            // Only when all three amounts are present do the two losses move in to column 1001, so
            // that their sum can stand in 1002 under the gross gains. With one loss, or no gain,
            // the amounts stay in 1002 and no sum is needed.
            const bool subtotal = NonZero(gains) && NonZero(ofYear) && NonZero(broughtForward);
            const int column = subtotal ? 1001 : 1002;
            if (NonZero(ofYear)) {
                rp_print("@%sAllowable losses in year@%ulf\n", 1000, label, column, ofYear, kBlankZeroSpec);
                net -= ofYear;
                // The second loss line starts with spaces of the same length as "Less: ", so the
                // captions line up. If the year has no losses, the brought forward line carries
                // the "Less: " itself.
                label = "      ";
            }
            if (NonZero(broughtForward)) {
                rp_print("@%sLosses brought forward@%ulf\n", 1000, label, column, broughtForward, kBlankZeroSpec);
                net -= broughtForward;
            }
            if (subtotal) {
                SingleRule(1001);
                TotalLine(1002, -(ofYear + broughtForward), kBlankZeroSpec);
            }
            SingleRule(1002);
            // The result is floored at zero because an excess of losses is not a negative gain; it
            // is shown below as carried forward.
            TotalLine(1003, kqdoubcmp(net, 0.0) >= 0 ? net : 0.0, kZeroSpec);
            // Two cases leave losses over. With some held back, the amount is whatever was brought
            // forward and not used: 1,500 less 500 gives 1,000. Otherwise it is the negative net
            // turned round: gains 1,000 less losses of 200 and 1,500 gives 700.
            if (Below(net) || NonZero(heldBack)) {
                rp_print("@Losses carried forward@%ulf\n\n", 1000, 1002,
                         NonZero(heldBack) ? d.capital_losses_bf - broughtForward : -net, kNilSpec);
                DoubleRule(1002);
                NewLine();
            }
        }
        CReportingHelper::Blanklines(1);
        return;
    }
    CCapAssDataCollection* collection = GetCapAssDataCollection();
    if (collection == nullptr) return;
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_ComputeCTAPCode, false);
    CCapAssCTAPData* data = collection->GetCapAssCTAPData(ctapNo);
    if (data == nullptr) return;
    // Gross gains: the losses utilised are taken off below.
    const double gains = data->GetResults().gains;
    const double used = data->GetAllowableLosses();
    // The heading is printed after this test, so a CTAP with neither gains nor losses leaves no
    // empty section.
    if (!NonZero(gains) && !NonZero(used)) return;
    Heading("CHARGEABLE GAINS");
    if (!NonZero(used)) {
        rp_print("@Gross gains@%ulf\n", 1000, 1003, gains, kZeroSpec);
    } else if (!NonZero(gains)) {
        rp_print("@Gross gains@%ulf\n", 1000, 1002, gains, kZeroSpec);
    } else {
        rp_print("@Gross gains@%ulf\n", 1000, 1002, gains, kBlankZeroSpec);
        rp_print("@%sLosses utilised@%ulf\n", 1000, "Less: ", 1002, used, kBlankZeroSpec);
        SingleRule(1002);
        // Losses above the gains bring the result to zero, not below it. This branch prints no
        // carried forward line.
        const double net = gains - used;
        TotalLine(1003, kqdoubcmp(net, 0.0) >= 0 ? net : 0.0, kZeroSpec);
    }
}

// Besides printing the profits line, this sets the flags for set-off losses, charges and
// deductions. PrintLossesSetOff and PrintChargesPaid read them to decide who prints the closing
// line, so this has to run before them for the same CTAP.
void PrintProfits() {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    MakeMainSet();
    MakeHeadingSet();
    MakeFiveColumnSet();
    rp_selectset(g_MainSet);
    const ctap_datastruct& d = g_CurrentCTAPData;
    g_LossesSetOffPresent = d.loss_against_total_profits > 0.0;
    g_ChargesPresent = d.trade_charges + d.non_trade_charges > 0.0;
    // Cleared on each call, so a CTAP without a record, or with no deductions, does not inherit
    // the answer of the CTAP printed before it.
    g_DeductionsPresent = false;
    if (r != nullptr) {
        const CT600DeductionsAndReliefs& dr = r->deductions_and_reliefs;
        for (double v : {r->income.b.LossesAgainstInvestmentIncome, r->income.b.NonTradeDeficitsBroughtForward,
                         dr.CarriedForwardNonTradeDeficits, r->income.b.TradingLossesAgainstTotalProfits,
                         dr.UnquotedSharesLosses, dr.CVSLossRelief,
                         dr.ManagementExpenses, dr.InterestDistributions, dr.ScheduleALosses, dr.CapitalAllowances,
                         dr.NonTradeDeficits.GetVal(), dr.TradingLosses, dr.NonTradeCapitalAllowances,
                         dr.NonTradingLosses})
            if (v != 0.0) g_DeductionsPresent = true;
    }
    // With nothing to take off, this line is already the final one: it takes the closing caption,
    // shows the profits chargeable, has the group relief lines above it and is closed by a double
    // rule. Otherwise it is only the starting point for the sections that follow.
    const bool nothingSetOff = !g_LossesSetOffPresent && !g_ChargesPresent && !g_DeductionsPresent;
    std::string label = "PROFITS";
    if (nothingSetOff) {
        label = Caption(570);
        GroupReliefLinesOnce();
        // PrintGroupReliefLines selects other column sets and can return early when there is no
        // record, so the main set is chosen again before the profits line.
        rp_selectset(g_MainSet);
    }
    // Where the charges come off the total profits (before the losses reform), the trading income the profits hold
    // is before the trading charges it took: the charges paid below deduct them all.
    const double total = TotalProfitsPrinted(d, r);
    // For example, a total of 1,000 with 100 of trading charges used prints as 1,100 where the
    // charges come off total profits, and as 1,000 where they do not.
    const double profits = nothingSetOff                  ? d.pcct
                           : ChargesComeOffTotalProfits(d) ? total + d.trade_charges_used
                                                           : total;
    SingleRule(1003);
    rp_print("\n@%a%s@%a%ulf\n", 1000, kHeadingAttribute, label.c_str(), 1003, 10, profits, kNilSpec);
    if (nothingSetOff) {
        DoubleRule(1003);
        NewLine();
    }
}

void PrintNonTradeDeductions() {
    CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return;
    (void)ReadDeductionsAndReliefs(g_ComputeCTAPCode);  // a page that cannot be read keeps the block as it stands
    // The printing comes after the page has been read, since it works from whatever the block in
    // the record holds by then.
    basic::PrintDeductions(*r);
}

// Prints up to two blocks from the record: the amounts set specifically against certain profits,
// then the general deductions and reliefs. It also marks which trading losses it has shown, and
// PrintLossesSetOff relies on those marks to avoid printing them twice, so it belongs before that
// function.
void basic::PrintDeductions(const CT600Struct& record) {
    const CT600Struct* r = &record;
    const CT600DeductionsAndReliefs& dr = r->deductions_and_reliefs;
    const double lossesAgainstInvestment = r->income.b.LossesAgainstInvestmentIncome;
    const double lossesAgainstNonTrade = r->income.b.TradingLossesAgainstTotalProfits;
    const double deficitsAgainstNonTrade = r->income.b.NonTradeDeficitsBroughtForward;
    const double deficitsAgainstTrade = dr.CarriedForwardNonTradeDeficits;
    bool any = false;
    for (double v : {lossesAgainstInvestment, lossesAgainstNonTrade, deficitsAgainstNonTrade, deficitsAgainstTrade,
                     dr.UnquotedSharesLosses,
                     dr.ManagementExpenses, dr.CVSLossRelief, dr.InterestDistributions, dr.ScheduleALosses,
                     dr.CapitalAllowances, dr.NonTradeDeficits.GetVal(), dr.TradingLosses,
                     dr.NonTradeCapitalAllowances, dr.NonTradingLosses, dr.RingFencedProfitsIncluded})
        if (NonZero(v)) any = true;
    // Leaves before any heading or blank line is printed when each amount is zero.
    if (!any) return;
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);

    // The number of amounts picks the layout. A single one goes straight into the outer column
    // 1003; two or more are listed in 1002 and ruled off.
    int k = 0;
    for (double v : {lossesAgainstInvestment, lossesAgainstNonTrade, deficitsAgainstNonTrade, deficitsAgainstTrade})
        if (NonZero(v)) ++k;
    if (k >= 1) Heading("DEDUCTIONS SPECIFICALLY FROM NON-TRADE PROFITS");
    const int firstColumn = k < 2 ? 1003 : 1002;
    if (NonZero(lossesAgainstInvestment))
        rp_print("@Trading losses b/fwd against investment@%ulf\n", 1000, firstColumn, -lossesAgainstInvestment,
                 kZeroSpec);
    if (NonZero(lossesAgainstNonTrade))
        rp_print("@Trading losses b/fwd against non trade@%ulf\n", 1000, firstColumn, -lossesAgainstNonTrade,
                 kZeroSpec);
    if (NonZero(deficitsAgainstNonTrade))
        rp_print("@Non-trade deficits b/fwd against non trade@%ulf\n", 1000, firstColumn, -deficitsAgainstNonTrade,
                 kZeroSpec);
    if (NonZero(deficitsAgainstTrade))
        rp_print("@Non-trade deficits b/fwd against trade@%ulf\n", 1000, firstColumn, -deficitsAgainstTrade,
                 kZeroSpec);
    if (k >= 2) SingleRule(1002);

    // The second block depends on there being profits left to deduct from. When there are none,
    // the function ends here, without the closing blank line either.
    if (!Above(dr.ProfitsBeforeOtherDeductionsAndReliefs)) return;
    // The same layout choice as above, but the heading and the total too appear only from two
    // amounts upwards. A single deduction stands in 1003 and serves as its own total.
    int m = 0;
    for (double v : {dr.UnquotedSharesLosses, dr.CVSLossRelief, dr.ManagementExpenses, dr.NonTradingLosses,
                     dr.InterestDistributions, dr.ScheduleALosses, dr.CapitalAllowances, dr.NonTradeDeficits.GetVal(),
                     dr.TradingLosses, dr.NonTradeCapitalAllowances, dr.RingFencedProfitsIncluded})
        if (NonZero(v)) ++m;
    const int column = m < 2 ? 1003 : 1002;
    if (m >= 2) Heading("DEDUCTIONS AND RELIEFS");
    // Skips zero amounts and prints the rest negated, as the record holds deductions as positive
    // figures.
    const auto line = [column](const char* format, double amount) {
        if (NonZero(amount)) rp_print(format, 1000, column, -amount, kZeroSpec);
    };
    line("@Losses on unquoted shares@%ulf\n", dr.UnquotedSharesLosses);
    line("@CVS Loss Relief@%ulf\n", dr.CVSLossRelief);
    line("@Management expenses@%ulf\n", dr.ManagementExpenses);
    line("@Interest distributions@%ulf\n", dr.InterestDistributions);
    line("@Property losses@%ulf\n", dr.ScheduleALosses);
    line("@Capital allowances@%ulf\n", dr.CapitalAllowances);
    line("@Non-trade deficits of this period@%ulf\n", dr.NonTradeDeficits.GetVal());
    // The trading losses in the record include those carried back from later years, so the two are
    // separated here. With 500 in the record and 200 carried back, the lines show 300 and 200.
    const double carriedBack = g_CurrentCTAPData.losses_claimed_a;
    if (NonZero(dr.TradingLosses)) {
        line("@Current year trading losses@%ulf\n", dr.TradingLosses - carriedBack);
        // Set even when the whole amount was carried back and the line above printed nothing, so
        // PrintLossesSetOff does not add a current year line of its own.
        g_CurrentYearLossesPrinted = true;
    }
    line("@Non-trading losses on intangible fixed assets@%ulf\n\n", dr.NonTradingLosses);
    // This loss has a flag of its own because it can be present while the current year loss is
    // not. Whichever section prints it first sets the flag and the other leaves it out.
    if (Above(carriedBack) && !g_LossesCarriedBackPrinted) {
        rp_print("@Losses carried back from later years@%ulf\n", 1000, column, -carriedBack, kZeroSpec);
        g_LossesCarriedBackPrinted = true;
    }
    line("@Non-trade capital allowances@%ulf\n", dr.NonTradeCapitalAllowances);
    if (m >= 2) {
        SingleRule(1002);
        // The total is worked out by the shared helper from the record and the CTAP data, not by
        // adding up the lines printed above.
        TotalLine(1003, -GetTotalLossesAndDeductions(r, &g_CurrentCTAPData), kZeroSpec);
    }
    CReportingHelper::Blanklines(1);
}

// Prints the trading losses set against total profits that PrintDeductions has not already shown,
// then the profits line that fits what is still to come: an intermediate one if charges follow,
// the final one if neither charges nor deductions are present. With deductions but no charges, the
// closing line is left to PrintChargesPaid.
void PrintLossesSetOff() {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);
    const ctap_datastruct& d = g_CurrentCTAPData;
    if (!Above(d.loss_against_total_profits)) return;
    // When the period has its own trading loss as well as losses from later years, the amounts are
    // listed unsigned in the inner column 1002. Otherwise the amount stands in 1003 as a
    // deduction, with a minus sign.
    const bool positive = Below(d.sch_d_case1) && NonZero(d.losses_claimed_a);
    const int column = positive ? 1002 : 1003;
    const double sign = positive ? 1.0 : -1.0;
    double used = 0.0;
    const double beforeDeductions = r != nullptr ? r->deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs : 0.0;
    const double propertyLosses = r != nullptr ? r->deductions_and_reliefs.ScheduleALosses : 0.0;
    const double total = TotalProfitsPrinted(d, r);
    if (Below(d.sch_d_case1) && Above(beforeDeductions - d.loss_against_total_profits) &&
        Above(total - propertyLosses) && !g_CurrentYearLossesPrinted) {
        // The loss used cannot exceed the profits it is set against. A trading result of -700
        // against total profits of 500 uses 500; a result of -300 uses 300.
        used = -d.sch_d_case1 > total ? total : -d.sch_d_case1;
        rp_print("@Current year trading losses@%ulf\n", 1000, column, sign * used, kBlankZeroSpec);
        g_CurrentYearLossesPrinted = true;
    }
    if (Above(d.losses_claimed_a) && !g_LossesCarriedBackPrinted) {
        // Losses from later years can take only what the current year loss has left. With total
        // profits of 1,000, a current year loss of 700 and 400 claimed from later years, 300 is
        // printed.
        const double left = total - used;
        const double amount = left > d.losses_claimed_a ? d.losses_claimed_a : left;
        rp_print("@Losses carried back from later years@%ulf\n", 1000, column, sign * amount, kZeroSpec);
        g_LossesCarriedBackPrinted = true;
    }
    // Charges are still to be deducted, so the line here is the profits before charges and group
    // relief. The group relief lines and the closing line are left to PrintChargesPaid.
    if (g_ChargesPresent) {
        SingleRule(1003);
        rp_print("\n@%a%s@%ulf\n", 1000, kHeadingAttribute, Caption(569).c_str(), 1003,
                 r != nullptr ? r->deductions_and_reliefs.ProfitsBeforeChargesAndGroupRelief : 0.0, kZeroSpec);
        return;
    }
    // Group relief has to appear above the closing line. If deductions are present the lines are
    // printed now, and PrintChargesPaid finds them marked and adds only the closing line.
    GroupReliefLinesOnce();
    if (!g_DeductionsPresent) {
        rp_selectset(g_MainSet);
        rp_gotocolumn(1000);
        SingleRule(1003);
        rp_print("\n@%a%s@%ulf\n", 1000, kHeadingAttribute, Caption(570).c_str(), 1003,
                 r != nullptr ? r->income.b.ProfitsBeforeOtherDeductions : 0.0, kNilSpec);
        DoubleRule(1003);
        NewLine();
    }
}

// Prints the table of charges and then, where no earlier section has done so, the closing profits
// line. The charges come from the current CTAP data while the record and the postings are looked
// up by code, so both must refer to the same CTAP. Without a client nothing is printed, the
// closing line included.
void PrintChargesPaid(G_CURRENCY* client, std::int32_t code) {
    MakeChargesSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);
    if (client == nullptr) return;
    const ctap_datastruct& d = g_CurrentCTAPData;
    const CPeriodData period =
        GetPeriodData(client->client_ref, client->period_id, static_cast<int>(d.ctap_no), 0,
                      HasSingleCTAP(client->client_ref, client->period_start.GetDay(), client->period_end.GetDay()));
    const double broughtForward = period.GetTradingChargesBroughtForward();
    const double arising = d.trade_charges + d.non_trade_charges;
    const double ukCharitable = d.trade_charges_kind0 + d.non_trade_charges_kind0;
    const double nonUkCharitable = d.trade_charges_kind1 + d.non_trade_charges_kind1;
    // Other charges are the remainder after the kinds with a figure of their own. Of 1,000
    // arising, with 400 UK charitable, 100 non-UK and 100 in kinds 3 to 5, 400 is left, so a
    // charge that belongs to no other kind ends up here.
    const double otherCharges =
        arising - ukCharitable - nonUkCharitable - d.charges_kind3 - d.charges_kind4 - d.charges_kind5;
    const CT600Struct* r = GetCT600StructForCTAP(code);

    // Charges brought forward are enough to print the table, even if none arose in the period.
    if (Above(arising) || Above(broughtForward)) {
        rp_selectset(g_HeadingSet);
        rp_print("\n%aCHARGES PAID\n", kHeadingAttribute);
        rp_selectset(g_MainSet);
        rp_print("@%a£@%a£\n", 1002, kHeadingAttribute, 1003, kHeadingAttribute);
        if (Above(arising) && client->posting_master != nullptr) {
            // CTAPs starting before this date get a total only for the kinds marked as always
            // having one. Later ones get a total for each kind that has postings.
            const bool totals = IsOnOrAfterCA2010LTDStartDate(d.ctap_start);
            struct Pass {
                std::int32_t kind;
                const char* total;
                double amount;
                bool always;
            };
            // The order of the rows is the order of printing, not the order of the kinds. Each
            // kind is matched against the tag of a posting, so a posting with a tag missing from
            // this table would not be listed.
            const Pass passes[] = {
                {1, "@Total Non-UK charitable donations@%ulf\n", nonUkCharitable, false},
                {0, "@Total UK charitable donations@%ulf\n", ukCharitable, false},
                {5, "@Total donations to UK CASC@%ulf\n", d.charges_kind5, false},
                {2, "@Total other charges@%ulf\n", otherCharges, true},
                {3, "@Total other donations@%ulf\n", d.charges_kind3, true},
                {4, "@Total UK donations@%ulf\n", d.charges_kind4, false},
            };
            const PostingList& postings = client->posting_master->GetType2PostingsForCTAP(
                static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false)));
            for (const Pass& pass : passes) {
                bool printed = false;
                for (const POSTING& p : postings) {
                    if (p.tag != pass.kind) continue;
                    rp_print("@%s@%ulf\n", 1000, p.description, 1002, Round(p.amount), kBlankZeroSpec);
                    printed = true;
                }
                // A kind without postings prints nothing, not even its total.
                if (!printed) continue;
                SingleRule(1002);
                NewLine();
                if (pass.always || totals) {
                    // The total comes from the CTAP data and not from the postings just listed,
                    // which are rounded one by one, so it does not depend on that rounding.
                    rp_print(pass.total, 1000, 1002, pass.amount, kBlankZeroSpec);
                    SingleRule(1002);
                    rp_print("\n\n");
                }
            }
        }
        // Each heading within its own amount column.
        rp_print("@%a%s@%a%s\n\n", 1002, kHeadingAttribute, WrapToColumn("Trading Charges", kAmountWidth).c_str(), 1003,
                 kHeadingAttribute, WrapToColumn("Non Trading Charges", kAmountWidth).c_str());
        // Only trading charges are brought forward, so the non-trading column shows a dash.
        if (Above(broughtForward))
            rp_print("@Brought forward@%ulf@%ulf\n", 1000, 1002, broughtForward, kZeroSpec, 1003, 0.0, kDashSpec);
        if (Above(d.trade_charges) || Above(d.non_trade_charges))
            rp_print("@Arising@%ulf@%ulf\n", 1000, 1002, d.trade_charges, kZeroSpec, 1003, d.non_trade_charges,
                     kZeroSpec);
        if (r != nullptr) {
            const ChargesRelieved relieved = ChargesRelievedOf(d, r->deductions_and_reliefs.QualifyingDonations);
            rp_print("@Less: Utilised@%ulf@%ulf\n", 1000, 1002, -relieved.trade, kZeroSpec, 1003, -relieved.non_trade,
                     kZeroSpec);
        }
        // The surrender to the group is the mirror case: it is taken from the non-trading column,
        // and the trading column shows the dash.
        if (r != nullptr && Above(r->group_relief_surrendered.excess_charges)) {
            rp_print("@Less: Surrendered to group@%ulf@%ulf", 1000, 1002, 0.0, kDashSpec, 1003,
                     -r->group_relief_surrendered.excess_charges, kBlankZeroSpec);
            NewLine();
        }
        rp_print("@Unavailable for carry forward@%ulf@%ulf", 1000, 1002, d.trade_charges_excess_post, kZeroSpec, 1003,
                 d.charges_unrelieved, kZeroSpec);
        NewLine();
        SingleRule(1002);
        SingleRule(1003);
        NewLine();
        // The non-trading column is a fixed zero: unrelieved non-trading charges were shown as
        // unavailable on the line above, and only trading charges are carried forward.
        rp_print("@Available for carry forward@%ulf@%ulf\n", 1000, 1002, d.trade_charges_cf, kNilSpec, 1003, 0.0,
                 kNilSpec);
        DoubleRule(1002);
        DoubleRule(1003);
        NewLine();
    }
    // The closing line falls to this function when charges arose or deductions were found. If
    // nothing was set off, PrintProfits has closed the section already, and if only losses were,
    // PrintLossesSetOff has.
    if (Above(arising) || g_DeductionsPresent) {
        GroupReliefLinesOnce();
        rp_selectset(g_MainSet);
        rp_gotocolumn(1000);
        rp_print("\n@%aPROFITS CHARGEABLE TO CORPORATION TAX@%ulf\n", 1000, kHeadingAttribute, 1003, d.pcct, kNilSpec);
        DoubleRule(1003);
        rp_print("\n\n\n");
    } else if (!g_GroupReliefLinesPrinted) {
        SingleRule(1003);
        NewLine();
        GroupReliefLinesOnce();
    }
    CReportingHelper::Blanklines(1);
}

// Callers in this file go through GroupReliefLinesOnce; calling this directly prints the lines
// again, as it neither checks nor sets the flag.
void PrintGroupReliefLines() {
    MakeMainSet();
    MakeHeadingSet();
    MakeWrappedSet();
    MakeFiveColumnSet();
    // This writes the normalised code back to the global, so sections printed afterwards work with
    // it as well.
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return;
    // The amounts stand at the outermost amount position: column 1004 of the five-column set.
    bool printed = false;
    const auto line = [&printed](const char* text, double amount) {
        if (!Above(amount)) return;
        rp_selectset(g_MainSet);
        rp_print("\n%a@%s", kHeadingAttribute, 1000, text);
        // Caption and amount share one printed line but come from different column sets. The
        // switch happens after the caption without a line break, and the amount then goes out in
        // the five-column set.
        rp_selectset(g_FiveColumnSet);
        rp_gotocolumn(1003);
        rp_print("@%ulf\n", 1004, -amount, kBlankZeroSpec);
        printed = true;
    };
    line("GROUP RELIEF", r->deductions_and_reliefs.GroupRelief);
    line("B/FWD GROUP RELIEF", r->deductions_and_reliefs.GroupReliefForCarriedForwardLosses);
    rp_selectset(g_MainSet);
    // The extra line break separates the group relief lines from what follows and is left out when
    // neither amount was positive.
    if (printed) NewLine();
}

void PrintFrankedInvestmentIncome(CCTAP* ctap) {
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);
    PrintFrankedInvestmentIncomeWorkings(ctap);
    PrintAssociatedCompaniesText(ctap);
    // The associated companies text can leave the heading set selected, so the main set is
    // restored for the next section.
    rp_selectset(g_MainSet);
}

// Prints the profits and the franked investment income side by side for one or two financial
// years. Nothing is printed without a result, without slices or without positive profits
// chargeable.
void PrintFrankedInvestmentIncomeWorkings(CCTAP* ctap) {
    const ctap_datastruct* d = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (d == nullptr || d->fy_slices == nullptr || !Above(d->pcct)) return;
    const std::int32_t code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
    const bool old = CTAPStartsBeforeLegislationDate(code);
    const FinancialYearSlice& s1 = d->fy_slices[0];
    // The second slice is read before it is known whether there is a second financial year, so the
    // array must hold two entries even for a CTAP within one year, and its income should then be
    // zero.
    const FinancialYearSlice& s2 = d->fy_slices[1];
    if (!Above(s1.fii + s2.fii)) {
        rp_print("@%aMEMO: No franked investment income\n\n", 1000, kHeadingAttribute);
        return;
    }
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_HeadingSet);
    rp_print("%s\n", Caption(old ? 252 : 584).c_str());
    rp_selectset(g_MainSet);
    const char* fiiLabel = old ? "Franked investment income" : "Franked investment income and Exempt ABGH distributions";
    // A second year of zero means the CTAP lies within one financial year, so no apportioning is
    // shown and a single column is enough.
    if (d->fy2_year == 0) {
        rp_print("@Profit@%ulf\n", 1000, 1002, s1.profits, kZeroSpec);
        rp_print("@%s@%ulf\n", 1000, WrapToColumn(fiiLabel, kLabelWidth).c_str(), 1002, s1.fii, kZeroSpec);
        SingleRule(1002);
        NewLine();
        TotalLine(1002, s1.profits + s1.fii, kNilSpec);
        DoubleRule(1002);
        NewLine();
        return;
    }
    const std::string fy1 = "FY" + std::to_string(d->fy1_year);
    const std::string fy2 = "FY" + std::to_string(d->fy2_year);
    rp_print("@Financial year@%s@%s\n", 1000, 1001, fy1.c_str(), 1002, fy2.c_str());
    // Both end days belong to the CTAP, hence the added one. From 1 January to 31 December 2023
    // the difference is 364 and the length 365, so slices of 90 and 275 days print as 90/365 and
    // 275/365.
    const long ctapDays = static_cast<long>(d->ctap_end.GetDay()) - d->ctap_start.GetDay() + 1;
    const std::string days1 = std::to_string(s1.days) + "/" + std::to_string(ctapDays);
    const std::string days2 = std::to_string(s2.days) + "/" + std::to_string(ctapDays);
    rp_print("@Apportioned days@%s@%s\n", 1000, 1001, days1.c_str(), 1002, days2.c_str());
    NewLine();
    rp_print("@Profit (apportioned)@%ulf@%ulf\n", 1000, 1001, s1.profits, kZeroSpec, 1002, s2.profits, kZeroSpec);
    const std::string apportioned = std::string(fiiLabel) + " (apportioned)";
    rp_print("@%s@%ulf@%ulf\n", 1000, WrapToColumn(apportioned, kLabelWidth).c_str(), 1001, s1.fii, kZeroSpec, 1002,
             s2.fii, kZeroSpec);
    SingleRule(1001);
    SingleRule(1002);
    NewLine();
    // Each figure is rounded before the addition, so the foot is the sum of the rounded amounts.
    // If rounding is to whole pounds, 100.4 and 200.4 give 300, where rounding their sum would
    // give 301.
    rp_print("@%ulf@%ulf\n", 1001, Round(s1.profits) + Round(s1.fii), kNilSpec, 1002, Round(s2.profits) + Round(s2.fii),
             kNilSpec);
    DoubleRule(1001);
    DoubleRule(1002);
    NewLine();
}

// From April 2015: the associated companies that share the limits of a CTAP ending on or after 1 April 2023, and
// the 51% group companies that share the instalment thresholds, each under its own title.
namespace {
void PrintGroupAndAssociatedCompaniesText(const ctap_datastruct* d) {
    // Both conditions are needed: the CTAP must end late enough for associates to share the
    // limits, and at least one of its financial years must have an associate.
    const bool associates = AssociatedCompaniesShareLimits(d->ctap_end.GetDay()) &&
                            (d->associates_fy1 >= 1 || d->associates_fy2 >= 1);
    const std::int32_t group = GroupCompaniesOf(*d);
    // With neither kind of company to report, a single memo is printed, chosen by the start of the
    // CTAP.
    if (!associates && group < 1) {
        const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(d->ctap_start.GetDay());
        rp_print("%a%s", kHeadingAttribute, text.GetBasicReportMemo().c_str());
        return;
    }
    rp_selectset(g_HeadingSet);
    if (associates) {
        // The text is looked up by the fixed restart date and not by the start of the CTAP,
        // because a CTAP running from 1 January to 31 December 2023 ends under the new rules but
        // starts before them.
        const CGroupCompanyText text =
            CTaxBusinessObjectBroker::GetGroupCompanyText(CDatesDEvu::AssociatedCompaniesRestartDate);
        rp_print("%a%s", kHeadingAttribute, text.GetBasicReportTitle().c_str());
        rp_print("%s\n\n", FillIntegerText(text.GetBasicReportFY1Info().c_str(), d->fy1_year, d->associates_used_fy1).c_str());
        // The second year reuses the first year's text with the next year number, as financial
        // years follow one another. The number printed is the associates used, not the count that
        // was tested above.
        if (d->fy2_year != 0)
            rp_print("%s\n\n",
                     FillIntegerText(text.GetBasicReportFY1Info().c_str(), d->fy1_year + 1, d->associates_used_fy2).c_str());
    }
    // Not an alternative to the block above: a CTAP with both associates and group companies
    // prints both, each with its own title. The group count is given once, against the first
    // financial year.
    if (group >= 1) {
        const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(CDatesDEvu::GroupCompaniesStartDate);
        rp_print("%a%s", kHeadingAttribute, text.GetBasicReportTitle().c_str());
        rp_print("%s\n\n", FillIntegerText(text.GetBasicReportFY1Info().c_str(), d->fy1_year, group).c_str());
    }
    CReportingHelper::Blanklines(1);
}
}  // namespace

void PrintAssociatedCompaniesText(CCTAP* ctap) {
    const ctap_datastruct* d = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (d == nullptr) return;
    // The start of the CTAP decides which rules apply. From this date the group and associated
    // companies are handled separately; before it, the text below deals with associates alone.
    if (d->ctap_start.GetDay() >= CDatesDEvu::GroupCompaniesStartDate) {
        PrintGroupAndAssociatedCompaniesText(d);
        return;
    }
    const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(d->ctap_start.GetDay());
    // The business objects' texts are data: the title and memo print as they stand, and the first-year text takes
    // its two whole numbers through a formatter that knows no other conversion.
    if (d->associates_fy1 < 1 && d->associates_fy2 < 1) {
        rp_print("%a%s", kHeadingAttribute, text.GetBasicReportMemo().c_str());
        return;
    }
    rp_selectset(g_HeadingSet);
    rp_print("%a%s", kHeadingAttribute, text.GetBasicReportTitle().c_str());
    const std::string first = FillIntegerText(text.GetBasicReportFY1Info().c_str(), d->fy1_year, d->associates_used_fy1);
    rp_print("%s\n\n", first.c_str());
    if (d->fy2_year != 0) {
        const std::string second =
            FillIntegerText(text.GetBasicReportFY1Info().c_str(), d->fy1_year + 1, d->associates_used_fy2);
        rp_print("%s\n\n", second.c_str());
    }
    CReportingHelper::Blanklines(1);
}
