// The non-trading income sections of the printed basic computation: loan relationships, investment income,
// overseas income, other income, income taxed at source, intra-group income and UK land and buildings.

#include <cstddef>
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/CapitalAllowances.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationSteps.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/FactorCalculation.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRatesDataAccess.h"

using namespace basic;

namespace {

constexpr std::int32_t kFirstCTAPCode = 6;

// Copies the bytes rather than casting a pointer, because the block is a plain byte array and the
// offset need not be aligned for a double. An offset whose eight bytes would run past the block
// gives 0.
template <std::size_t N>
double BlockDouble(const CT600Bytes<N>& block, std::size_t offset) {
    double v = 0.0;
    if (offset + sizeof v <= N) std::memcpy(&v, block.data + offset, sizeof v);
    return v;
}
// An offset outside the block reads as 0, which the caller takes as a flag that is not set.
template <std::size_t N>
std::uint8_t BlockByte(const CT600Bytes<N>& block, std::size_t offset) {
    return offset < N ? block.data[offset] : 0;
}

// The Schedule D case VI page image (ScheduleDVIRecord): losses brought forward, unavailable to carry forward,
// carried forward and utilised, and the flag that the utilised amount is given.
constexpr std::size_t kOtherLossesBroughtForward = offsetof(ScheduleDVIRecord, brought_forward),
                      kOtherLossesUnavailable = offsetof(ScheduleDVIRecord, unavailable),
                      kOtherLossesCarriedForward = offsetof(ScheduleDVIRecord, carried_forward),
                      kOtherLossesUtilised = offsetof(ScheduleDVIRecord, utilised),
                      kOtherLossesUtilisedGiven = offsetof(ScheduleDVIRecord, utilised_given);

// The share of a period's amount that belongs to the CTAP; factorType chooses between the share by
// trading days and the share by period.
double Factor(const ctap_datastruct& result, int factorType) {
    return CTaxBusinessObjectBroker::GetFactorCalculation(result.row_factor, result.trading_days_fraction,
                                                          GetCTAPExchangeRate(), factorType)
        .CalculateFactor();
}

int CTAPNumber(std::int32_t code) {
    return static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false));
}

// Null stands both for no client and for a client without posting data, so the sections need a
// single test before they print.
CPostingMasterCTAX* Master(G_CURRENCY* client) { return client != nullptr ? client->posting_master : nullptr; }

// Prints one overseas trade or overseas land and property row; returns what the row adds to the section total.
double PrintScheduleDVTradeRow(const ScheduleDVTradeRow& row) {
    rp_selectset(g_MainSet);
    rp_print("%a%s\n", 10, row.description);
    rp_selectset(g_FiveColumnSet);
    const double amount = row.profit_or_loss;
    const double bf = row.loss_brought_forward;
    rp_print(Below(amount) ? "@Loss" : "@Profit", 1000);
    double added = 0.0;
    // A profit with no loss brought forward is its own result and goes straight to the outer
    // column. Anything else is worked out in 1002 first.
    if (Above(amount) && !NonZero(bf)) {
        TotalLine(1003, amount, kBlankZeroSpec);
        added = amount;
    } else {
        TotalLine(1002, amount, kBlankZeroSpec);
        rp_print("@Loss b/f", 1000);
        if (NonZero(bf))
            TotalLine(1002, -bf, kBlankZeroSpec);
        else
            rp_print("@-\n", 1002);
        SingleRule(1002);
        rp_print("@\n", 1000);
        // A profit of 500 with 200 brought forward leaves 300, which goes to 1003 and into the
        // section total. With 800 brought forward the -300 is shown as a loss carried forward and
        // adds nothing, so one row's loss does not reduce the income of the others.
        const double net = amount - bf;
        if (Below(net)) {
            rp_print("@Loss c/f", 1000);
            TotalLine(1002, net, kBlankZeroSpec);
        } else {
            TotalLine(1003, net, kBlankZeroSpec);
            added = net;
        }
    }
    rp_print("@\n", 1000);
    return added;
}

}  // namespace

// Gives the smaller of the profits and the deficit: profits of 1,000 take 1,000 of a deficit of
// 1,500, but the whole of a deficit of 400. The relief therefore cannot turn the profits into a
// loss.
double basic::DeficitBroughtBackTaken(const CT600Struct* record, double loanRelationships) {
    if (record == nullptr || !Above(loanRelationships)) return 0.0;
    const double broughtBack = record->schedule_d_case_3.record.brought_back;
    if (!Above(broughtBack)) return 0.0;
    return kqdoubcmp(loanRelationships, broughtBack) < 0 ? loanRelationships : broughtBack;
}

// Lists the loan relationship lines from one of two sources, then takes off any deficit brought
// back and prints what is left. The layout depends on how many lines there are, on the sign of the
// total and on whether a deficit was set off.
void PrintNonTradingLoanRelationships(G_CURRENCY* client) {
    CPostingMasterCTAX* master = Master(client);
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    // Set before the early returns, so it matches the CTAP even when this section prints nothing;
    // PrintTaxedIncome reads it later.
    g_IsFirstCTAP = g_ComputeCTAPCode == kFirstCTAPCode ? 1 : 0;
    MakeMainSet();
    MakeHeadingSet();
    if (master == nullptr || result == nullptr) return;

    const int n = CTAPNumber(g_ComputeCTAPCode);
    // The test looks at type 8 postings in general, not those of this CTAP. If some exist but none
    // fall in this CTAP, the count is 0 and the section is left out instead of falling back to the
    // accounts.
    const bool fromPostings = !master->GetPostingsForType(8).empty();
    const PostingList& postings = master->GetType8PostingsForCTAP(n);
    const PostingList accounts = master->GetLoanRelationshipAccounts();
    const double factor = Factor(*result, CFactorCalculation::kTradingDaysShare);
    int count = 0;
    if (fromPostings) {
        count = static_cast<int>(postings.size());
    } else {
        // Accounts whose share is zero are not counted, so a set of empty accounts prints no
        // heading.
        for (const POSTING& a : accounts)
            if (NonZero(a.amount * factor)) ++count;
    }
    if (count < 1) return;

    Heading("PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS");
    const double broughtBack = r != nullptr ? r->schedule_d_case_3.record.brought_back : 0.0;
    double total = 0.0;
    if (fromPostings) {
        for (const POSTING& p : postings) {
            const double rounded = Round(p.amount);
            // A lone profit with no deficit brought back is its own total and stands in the total
            // column. In the other cases the lines stand in 1002, leaving 1003 for the total.
            const int column = count == 1 && Above(rounded) && !NonZero(broughtBack) ? 1003 : 1002;
            MoneyLine(p.description, column, rounded, kBlankZeroSpec);
            total += p.amount;
        }
    } else {
        for (const POSTING& a : accounts) {
            const int column = count == 1 && Above(a.amount) && !NonZero(broughtBack) ? 1003 : 1002;
            const double value = Round(a.amount) * factor;
            MoneyLine(a.description, column, value, kBlankZeroSpec);
            total += value;
        }
    }
    // A nil or negative result ends here under a double rule. The later blocks need a total above
    // zero, so they print nothing more for it.
    if (!Above(total)) {
        SingleRule(1002);
        NewLine();
        rp_gotocolumn(1002);
        rp_print("%ulf\n", total, kNilSpec);
        DoubleRule(1002);
        NewLine();
    }
    bool broughtBackPrinted = false;
    if (NonZero(broughtBack)) {
        // With lines adding up to 1,000 and 400 brought back, the section prints the subtotal
        // 1,000, then -400, and 600 remains for the total column. A single line already shows the
        // subtotal, so it is not repeated.
        const double amount = DeficitBroughtBackTaken(r, total);
        if (Above(amount)) {
            if (count > 1) {
                SingleRule(1002);
                NewLine();
                rp_gotocolumn(1002);
                rp_print("%ulf\n", total, kNilSpec);
            }
            rp_print("@Less losses brought back@%ulf\n", 1000, 1002, -amount, kZeroSpec);
            total -= amount;
            broughtBackPrinted = true;
        }
    }
    // A single line needs a total of its own just when a deficit was taken from it; otherwise it
    // already stands in 1003.
    if ((count > 1 && Above(total)) || (count == 1 && broughtBackPrinted && Above(total))) {
        SingleRule(1002);
        NewLine();
        TotalLine(1003, total, kZeroSpec);
    }
    CReportingHelper::Blanklines(1);
}

// The result record's investment income decides whether the section appears, while the postings
// supply its lines.
void PrintInvestmentIncome(G_CURRENCY* client) {
    MakeMainSet();
    MakeHeadingSet();
    CPostingMasterCTAX* master = Master(client);
    if (master == nullptr || !NonZero(g_CurrentCTAPData.investment_income)) return;
    Heading("INVESTMENT INCOME");
    const PostingList& postings = master->GetPostingsForType(15);
    const int column = postings.size() == 1 ? 1003 : 1002;
    // These postings are fetched without naming a CTAP, so each is scaled to the CTAP's share:
    // 12,000 at a factor of 0.75 prints as 9,000.
    const double factor = Factor(g_CurrentCTAPData, CFactorCalculation::kPeriodShare);
    for (const POSTING& p : postings) MoneyLine(p.description, column, Round(p.amount * factor), kBlankZeroSpec);
    if (postings.size() > 1) {
        SingleRule(1002);
        // The total is the result record's figure, not the sum of the rounded lines, so it agrees
        // with the computation whatever the rounding did.
        TotalLine(1003, g_CurrentCTAPData.investment_income, kZeroSpec);
    }
    CReportingHelper::Blanklines(1);
}

// Fills the CTAP's overseas lists first, then walks them in the order trades, dividends, interest
// and patents, property. The code is normalised in the global itself, so the sections that follow
// see the normalised code too.
void PrintOverseasIncome() {
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    (void)ReadScheduleDVTrade(g_ComputeCTAPCode, 0);  // period 0 fills the CTAP's own list and answers null
    (void)ReadScheduleDVOverseasProperty(g_ComputeCTAPCode, 0);
    // These reads belong before the walks below, which follow the row lists hanging from the
    // return record.
    ReadScheduleDVDividend(g_ComputeCTAPCode);
    ReadScheduleDVInterestAndPatents(g_ComputeCTAPCode);
    MakeMainSet();
    MakeHeadingSet();
    MakeWrappedSet();
    MakeFiveColumnSet();
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    // The sets are made ahead of this return, so the five-column set exists for
    // PrintLandAndBuildingsIncome even when there is no overseas income.
    if (r == nullptr || CheckSchDVHeadingPrint() == 0) return;

    rp_selectset(g_MainSet);
    rp_print("\n%a@OVERSEAS INCOME\n", kHeadingAttribute, 1000);
    double total = 0.0;
    const CT600ScheduleDV& dv = r->schedule_d_case_5;
    for (const ScheduleDVTradeRow* row = dv.trade; row != nullptr; row = row->next) total += PrintScheduleDVTradeRow(*row);
    for (const ScheduleDVDividendRow* row = dv.dividends; row != nullptr; row = row->next) {
        rp_selectset(g_MainSet);
        // The dividend is shown before both foreign taxes: 850 received, 150 withheld and 100
        // underlying tax give 1,100.
        const double sum = row->net_dividend + row->withholding_tax + row->underlying_tax;
        rp_print("%a%s", 10, row->description);
        TotalLine(1002, sum, kBlankZeroSpec);
        rp_print("@\n", 1000);
        total += sum;
    }
    for (const ScheduleDVInterestRow* row = dv.interest_and_patents; row != nullptr; row = row->next) {
        rp_selectset(g_MainSet);
        // Interest and patent rows have no underlying tax, so 800 received and 200 withheld give
        // 1,000.
        const double sum = row->amount_received + row->withholding_tax;
        rp_print("%a%s", 10, row->description);
        TotalLine(1002, sum, kBlankZeroSpec);
        rp_print("@\n", 1000);
        total += sum;
    }
    // Property rows share the trades' layout and loss rule: a row that ends in a loss carried
    // forward adds 0 here.
    for (const ScheduleDVTradeRow* row = dv.overseas_property; row != nullptr; row = row->next)
        total += PrintScheduleDVTradeRow(*row);
    if (Above(total)) {
        // The total stands at the outermost amount position, whichever set the last row left selected.
        rp_selectset(g_FiveColumnSet);
        rp_gotocolumn(1003);
        rp_print("@%ulf\n\n", 1004, total, kBlankZeroSpec);
    }
    rp_selectset(g_MainSet);
}

// Prints the other income postings, adds intangible gains and tonnage profits to a grand total,
// and closes with a memo of other losses. Without a return record the record's figures stay 0 and
// the memo is left out.
void PrintOtherIncome(G_CURRENCY* client) {
    MakeMainSet();
    MakeHeadingSet();
    CPostingMasterCTAX* master = Master(client);
    if (master == nullptr) return;
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const PostingList& postings = master->GetType1PostingsForCTAP(CTAPNumber(g_ComputeCTAPCode));
    const std::size_t n = postings.size();
    const double single = n == 1 ? Round(postings.front().amount) : 0.0;
    double lossesBf = 0, lossesCf = 0, unavailable = 0, utilised = 0, gains = 0, tonnage = 0;
    bool utilisedGiven = false;
    if (r != nullptr) {
        lossesBf = BlockDouble(r->schedule_d_case_6, kOtherLossesBroughtForward);
        unavailable = BlockDouble(r->schedule_d_case_6, kOtherLossesUnavailable);
        lossesCf = BlockDouble(r->schedule_d_case_6, kOtherLossesCarriedForward);
        utilised = BlockDouble(r->schedule_d_case_6, kOtherLossesUtilised);
        utilisedGiven = BlockByte(r->schedule_d_case_6, kOtherLossesUtilisedGiven) != 0;
        gains = r->non_trading_intangible_fixed_assets.gains;
        tonnage = r->income.a.TonnageTaxProfits;
    }
    // Losses brought or carried forward call for the full layout with its memo even when there is
    // no posting.
    const bool otherLosses = NonZero(lossesBf) || NonZero(lossesCf);

    // With neither postings nor losses, gains and tonnage profits are printed alone in the total
    // column. If they are not above zero either, nothing is printed.
    if (n == 0 && !otherLosses) {
        if (Above(gains) || Above(tonnage)) {
            rp_selectset(g_HeadingSet);
            rp_print("\n%aOTHER INCOME\n", kHeadingAttribute);
            rp_selectset(g_MainSet);
            if (Above(gains)) MoneyLine("Non trading gains on intangible fixed assets", 1003, gains, kBlankZeroSpec);
            if (Above(tonnage)) MoneyLine("Tonnage tax profits", 1003, tonnage, kBlankZeroSpec);
        }
        return;
    }

    Heading("OTHER INCOME");
    int column = 1002;
    // One positive posting with no losses beside it moves to the total column; a negative one
    // stays in 1002.
    if (n == 1 && !otherLosses && Above(single)) column = 1003;
    double total = 0.0;
    for (const POSTING& p : postings) {
        const double rounded = Round(p.amount);
        MoneyLine(p.description, column, rounded, kBlankZeroSpec);
        total += rounded;
    }
    if (n > 0) {
        SingleRule(1002);
        rp_print("\n@%ulf\n", column, total, kBlankZeroSpec);
    }
    if (Above(gains) || Above(tonnage)) {
        // Gains and tonnage profits enter the grand total but not `total`, because the memo below
        // uses `total` as the result of the postings alone. Postings of 1,000, gains of 300 and
        // tonnage profits of 200 show 1,500 in 1003.
        const double grand = total + gains + tonnage;
        if (Above(gains)) {
            rp_print("@%s@%ulf", 1000, "Non trading gains on intangible fixed assets", 1002, gains, kBlankZeroSpec);
            rp_flushlb();
        }
        if (Above(tonnage)) MoneyLine("Tonnage tax profits", 1002, tonnage, kBlankZeroSpec);
        rp_print("@%ulf", 1003, grand, kBlankZeroSpec);
    }
    // Income of the period takes the losses brought forward only as far as they go.
    const double used = utilisedGiven || (Above(total) && NonZero(lossesBf)) ? utilised : total;
    // The used amount is the record's when it is marked as given, or when there is income to set a
    // brought-forward loss against; otherwise it equals the total. A total of -300 with nothing
    // given thus prints 300 as arising and no utilised line, since the used amount is then below
    // zero.
    if (r != nullptr && (NonZero(lossesBf) || NonZero(total) || NonZero(used) || NonZero(unavailable) ||
                         NonZero(lossesCf))) {
        rp_lines(2);
        rp_print("%a@MEMO: ", kHeadingAttribute, 1000);
        rp_print("@Summary of other losses\n", 1000);
        if (NonZero(lossesBf)) MoneyLine("Loss brought forward", 1002, lossesBf, kBlankZeroSpec);
        if (Below(total)) rp_print("%s@%ulf\n", "Arising ", 1002, -total, kBlankZeroSpec);
        if (Above(used)) rp_print("%s@%ulf\n", "Losses utilised against other profit ", 1002, -used, kBlankZeroSpec);
        if (NonZero(unavailable))
            rp_print("%s@%ulf\n", "Unavailable to carry forward ", 1002, -unavailable, kBlankZeroSpec);
        SingleRule(1002);
        NewLine();
        // This is the record's own carried-forward figure, not a sum of the lines above, so the
        // memo follows the return.
        rp_print("%s@%ulf\n", "Loss carried forward ", 1002, lossesCf, kNilSpec);
        DoubleRule(1002);
        NewLine();
    }
    CReportingHelper::Blanklines(1);
}

// Shows each type 13 posting at its gross amount; how that is reached depends on the posting's
// kind.
void PrintTaxedIncome(G_CURRENCY* client) {
    MakeMainSet();
    MakeHeadingSet();
    CPostingMasterCTAX* master = Master(client);
    if (master == nullptr || client == nullptr || !Above(g_CurrentCTAPData.taxed_income)) return;
    Heading("INCOME FROM WHICH INCOME TAX HAS BEEN DEDUCTED");
    const PostingList& postings = master->GetType13PostingsForCTAP(CTAPNumber(g_ComputeCTAPCode));
    const int column = postings.size() == 1 ? 1003 : 1002;
    for (const POSTING& p : postings) {
        double value = 0.0;
        switch (p.kind) {
            case kPostingKindSpecific:
                // Two zero further amounts mean the posting is not split between slices. It is
                // then grossed up as a whole, at the rate found for its own date and the end of
                // the client's period.
                if (p.further_amounts[0] == 0.0 && p.further_amounts[1] == 0.0) {
                    const double rate = CTaxRatesDataAccess::get_tax_rate(p.date, client->period_end.GetDay());
                    value = Round(GrossUpAtRate(p.amount, rate));
                } else if (g_IsFirstCTAP != 0) {
                    value = GrossUpAtSliceRate(&g_CurrentCTAPData, 0, p.further_amounts[0]);
                } else {
                    value = GrossUpAtSliceRate(&g_CurrentCTAPData, 1, p.further_amounts[1]);
                }
                break;
            case kPostingKindLink:
                // Link postings are not grossed up, just rounded.
                value = Round(p.amount);
                break;
            case kPostingKindTotal:
                value = p.amount;
                break;
            default:
                // A posting of another kind prints no line, though it has already counted towards
                // the choice of column.
                continue;
        }
        MoneyLine(p.description, column, value, kBlankZeroSpec);
    }
    if (postings.size() > 1) {
        SingleRule(1002);
        NewLine();
        // Taken from the result record, as in the investment income section, and not added up from
        // the lines.
        TotalLine(1003, g_CurrentCTAPData.taxed_income, kZeroSpec);
    }
    CReportingHelper::Blanklines(1);
}

// The amount is tested before any column set is touched, so an empty section has no side effect.
// The test is for nonzero, so a negative amount prints as well.
void PrintIntraGroupIncome() {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || !NonZero(r->income.a.IntraGroupIncome)) return;
    MakeMainSet();
    MakeHeadingSet();
    rp_selectset(g_MainSet);
    rp_print("\n%aINTRA-GROUP INCOME\n", kHeadingAttribute);
    rp_print("@Intra-group Income@%ulf\n", 1000, 1003, Round(r->income.a.IntraGroupIncome), kBlankZeroSpec);
    CReportingHelper::Blanklines(1);
}

// Prints rent less expenses, then a memo that carries property losses from brought forward to
// carried forward. `rent` starts as the amount receivable and becomes the net result, and a
// negative net turns into the loss of the year for the memo.
void PrintLandAndBuildingsIncome(G_CURRENCY* client) {
    MakeMainSet();
    MakeHeadingSet();
    // The five-column set is the one an earlier section of the run made; made here when there is none.
    if (!rp_setexists(g_FiveColumnSet)) MakeFiveColumnSet();
    rp_selectset(g_MainSet);
    CPostingMasterCTAX* master = Master(client);
    if (client == nullptr || master == nullptr) return;
    const double rentReceivable = g_CurrentCTAPData.rents;
    double rent = rentReceivable;
    double lossOfYear = 0.0;
    const int ctapNo = CTAPNumber(g_ComputeCTAPCode);
    {
        // Brings the capital allowances in the return record up to date before the record is read
        // below; this order must stay. The inner scope releases the allowances object as soon as
        // both updates are done.
        const counted_ptr<CCapitalAllowances> allowances =
            busobjects::GetCapitalAllowances(client->client_ref, client->period_id, ctapNo);
        const UpdateCT600Values update;
        update.UpdateCT600CapAllowancesFromBusinessObject(g_ComputeCTAPCode, allowances);
        update.UpdateCT600CapitalAllowances(g_ComputeCTAPCode);
    }
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const PostingList& postings = master->GetType5PostingsForCTAP(ctapNo);
    const std::size_t n = postings.size();
    // A negative enhanced expenditure is no expense: it neither prints nor reduces the rent.
    double landRemediation = r != nullptr ? r->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA : 0.0;
    if (Below(landRemediation)) landRemediation = 0.0;

    // Expenses come off `rent` inside this block alone, so for subtype 1 the figures below work
    // with the rent receivable.
    if (client->subtype != 1 && (NonZero(rent) || n > 0)) {
        rp_selectset(g_HeadingSet);
        rp_print("\n%aINCOME FROM UK LAND AND BUILDINGS\n", kHeadingAttribute);
        rp_selectset(g_MainSet);
        rp_print("@Rent receivable@%ulf\n", 1000, 1002, rent, kZeroSpec);
        if (n > 0 || Above(landRemediation)) {
            const char* label = "Less: ";
            double expenses = 0.0;
            // The column number belongs to the five-column set, whose 1002 and 1003 stand where
            // the main set's 1001 and 1002 do. A single expense thus falls right under the rent.
            // Expenses of 2,000 and 500 stand one column further in, and their sum of 2,500 comes
            // under the rent.
            const int column = n >= 2 || Above(landRemediation) ? (n == 0 ? 1003 : 1002) : 1003;
            for (const POSTING& p : postings) {
                rp_selectset(g_FiveColumnSet);
                const double rounded = Round(p.amount);
                rp_print("@%s@%s@%ulf\n", 1000, label, 1001, p.description, column, rounded, kBlankZeroSpec);
                // Blanks of the same width as "Less: ", so the word appears on the first expense
                // and no other.
                label = "      ";
                // The main set is selected again after each row because the rule and the sum that
                // follow use its column numbers.
                rp_selectset(g_MainSet);
                expenses += rounded;
            }
            if (Above(landRemediation)) {
                rp_selectset(g_FiveColumnSet);
                rp_print("@%s@%s@%ulf\n", 1000, label, 1001, "Land remediation enhanced expenditure", column,
                         landRemediation, kBlankZeroSpec);
                rp_selectset(g_MainSet);
                expenses += landRemediation;
            }
            rent -= expenses;
            // A single item already stands in the rent's column and needs no sum.
            if (n >= 2 || (n == 1 && Above(landRemediation))) {
                SingleRule(1001);
                TotalLine(1002, expenses, kBlankZeroSpec);
            }
        }
    }

    const double utilised = r != nullptr ? r->deductions_and_reliefs.ScheduleALosses : 0.0;
    if (NonZero(rent) || n > 0 || NonZero(utilised)) {
        SingleRule(1002);
        // A net loss shows as 0 here and moves to the memo: rent of 1,000 with expenses of 1,600
        // prints 0, and 600 becomes the loss of the year.
        TotalLine(1003, kqdoubcmp(rent, 0.0) >= 0 ? rent : 0.0, kZeroSpec);
        CReportingHelper::Blanklines(1);
    }
    if (Below(rent)) lossOfYear = -rent;

    const double broughtForward = g_CurrentCTAPData.sch_a_losses_bf;
    if (r == nullptr || !(Above(broughtForward) || Above(lossOfYear))) return;
    rp_lines(2);
    rp_print("%a@MEMO: ", kHeadingAttribute, 1000);
    rp_print("@Property losses\n", 1000);
    if (Above(broughtForward)) rp_print("@Losses brought forward@%ulf\n", 1000, 1002, broughtForward, kBlankZeroSpec);
    if (Above(lossOfYear)) rp_print("@Losses in current year@%ulf\n", 1000, 1002, lossOfYear, kBlankZeroSpec);
    // Converts the two tax credits back into the amount of loss they used up: credits of 160 give
    // 160 * 100 / 16 = 1,000.
    const double adjustment = (r->reconciliation.SchDITaxCredit + r->reconciliation.SchATaxCredit) * 100.0 / 16.0;
    const double surrendered = r->schedule_a_losses.record.surrendered;
    const double bfSurrendered = r->schedule_a_losses.record.bf_surrendered;
    const double unavailable = r->schedule_a_losses.record.unavailable;
    if (NonZero(surrendered) || NonZero(utilised) || NonZero(adjustment) || NonZero(unavailable))
        rp_print("@Less:\n", 1000);
    bool surrenderPrinted = false;
    if (Above(surrendered)) {
        rp_print("@Losses surrendered to group@%ulf\n", 1000, 1002, surrendered, kBlankZeroSpec);
        // Both kinds of surrender are taken from the year's loss here, so the closing sum must not
        // subtract them again.
        lossOfYear -= surrendered;
        surrenderPrinted = true;
    }
    if (Above(bfSurrendered)) {
        rp_print("@Losses b/fwd surrendered to group@%ulf\n", 1000, 1002, bfSurrendered, kBlankZeroSpec);
        lossOfYear -= bfSurrendered;
        surrenderPrinted = true;
    }
    if (surrenderPrinted) NewLine();
    if (Above(utilised)) rp_print("@Losses utilised@%ulf\n", 1000, 1002, utilised, kBlankZeroSpec);
    if (Above(adjustment)) rp_print("@Land remediation adjustment@%ulf\n", 1000, 1002, adjustment, kBlankZeroSpec);
    if (Above(unavailable))
        rp_print("@Losses unavailable to carry forward@%ulf\n", 1000, 1002, unavailable, kBlankZeroSpec);
    SingleRule(1002);
    NewLine();
    // With 1,000 brought forward, 200 utilised, 100 unavailable and a loss of 600 of which 250 was
    // surrendered, this gives 1,000 - 200 - 100 + 350 = 1,050.
    const double carriedForward = broughtForward - utilised - adjustment - unavailable + lossOfYear;
    rp_print("@Losses carried forward@%ulf\n", 1000, 1002, carriedForward, kNilSpec);
    DoubleRule(1002);
    NewLine();
    CReportingHelper::Blanklines(1);
}
