// Pages 6 and 7 of the main return: qualifying expenditure, losses, deficits and excess amounts, and repayments.
#include "btba/btba010.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "taxdata/LegislationDates.h"

using namespace ct600pages;

namespace {

// Fills three sections of the return for the CTAP in g_ComputeCTAPCode. Each Fetch function zeroes
// a box array, hands it with its section table to FetchSection and then runs the matching Fill
// function in mode 1. The Fill functions take amounts from the return record, and some from the
// asset register or freshly read pages, and write each by row index together with a parent and an
// element id. Row order in the tables and the literal indexes therefore have to change together. A
// missing record still returns true, with no box written.
constexpr const char* kSource = "CT600Page6";
constexpr long kExpenditure = 30152;
constexpr long kPaymentsMade = 30446;
constexpr long kLosses = 30157;
constexpr long kSmallRepayments = 30175;
constexpr long kRepayments = 30178;
// When the summary's repayment_claimed holds this value, the repayments section ends before any
// box is written.
constexpr std::uint16_t kNoRepayment = 23;

// The fill addresses these rows by position. The row with id 0 receives no amount but must stay,
// because indexes 2, 3 and 4 count past it.
constexpr SectionBox kExpenditureBoxes[] = {
    {3120, "Expenditure claimed", false},
    {0, "", false},
    {3121, "Designated environmentally friendly machine and plant", false},
    {3122, "Qualifying long-life expenditure", false},
    {3123, "Qualifying other expenditure", false},
};
// The rows flagged true are exactly those the fill writes only for a detailed return: 1, 4, 6, 10
// to 13, 15 and 16. Moving a row or changing its flag needs the matching change in the fill.
constexpr SectionBox kLossesBoxes[] = {
    {9170, "Trading losses Case I under S393", false},
    {9171, "Trading losses Case I under S393A", true},
    {9172, "Trading losses Case V under S393", false},
    {9173, "Non-trade deficits under S82", false},
    {9174, "Non-trade deficits under S83", true},
    {9175, "Schedule A losses under S392A", false},
    {9176, "Schedule A losses under S403", true},
    {9177, "Overseas property under S392B", false},
    {9178, "Losses Case VI under S396", false},
    {9179, "Capital losses under S163", false},
    {9180, "Excess under S29", true},
    {9181, "Excess charges under S403", true},
    {9182, "Excess non-trade capital allowances under S403A", true},
    {9183, "Excess S403", true},
    {9184, "Excess management expenses under S75(3)", false},
    {9185, "Excess management expenses under S403", true},
    {9186, "Excess interest distributions under S468(7)", true},
};
// Position, not the box number in the text, is the index the fill uses: Box 168 is row 5 and Box
// 144 is row 6. Rows 0 and 1 serve both kinds of return, and the flagged rows from 2 on only the
// detailed one.
constexpr SectionBox kRepaymentBoxes[] = {
    {10128, "Box  139", false}, {10129, "Box  140", false}, {10111, "Box  141", true}, {10112, "Box 142", true},
    {10114, "Box 143", true},   {10115, "Box 168", true},   {10122, "Box 144", true},  {10127, "Box 175", true},
    {10124, "Box 145", true},   {10125, "Box 146", true},   {10126, "Box 147", true},  {10123, "Box 148", true},
    {60880, "Box 880", true},
};

CTAPNo CTAPNoOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code); }

// The CTAP's capital losses arising: the losses page's when the computation holds chargeable-gains figures, else
// the capital-assets module's losses of the period.
double CapitalLossesArising(const CT600Struct& r, std::int32_t code) {
    if (HasCapitalAssetsGains(code)) return r.losses.CapitalLossesArising;
    CCapAssDataCollection* collection = GetCapAssDataCollection();
    CCapAssCTAPData* data = collection != nullptr ? collection->GetCapAssCTAPData(CTAPNoOf(code)) : nullptr;
    // With no collection, or no data for this CTAP, the losses count as zero, so the caller still
    // has an amount to write.
    return data != nullptr ? data->GetResults().losses_of_period : 0.0;
}

}  // namespace

// One amount that passes Positive is enough, and the search stops there. Trading losses arising
// are not among the amounts tested: a block holding only TradingLossesCaseIArising of 5,000 gives
// false, while 5,000 in ExcessChargesMaxAvail gives true.
bool LossesBlockHasData(const CT600Losses& l) {
    const double amounts[] = {l.TradingLossesCaseIMaxAvail,
                              l.NonTradeDeficitsOnLoanRelationshipsMaxAvail,
                              l.ScheduleALossesMaxAvail,
                              l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail,
                              l.ExcessNonTradeCapitalAllowancesMaxAvail,
                              l.ExcessChargesMaxAvail,
                              l.ExcessManagementExpensesMaxAvail,
                              l.NonTradingLossesOnIntangiableFixedAssetsArising,
                              l.NIGroupReliefNILossesAgainstRestOfUK,
                              l.NIGroupReliefNILossesAgainstNI,
                              l.NIGroupReliefRestOfUKLossesAgainstNI};
    for (double amount : amounts)
        if (Positive(amount)) return true;
    return false;
}

// A CTAP without a return record counts as having no losses data.
bool LossesPageHasData(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr && LossesBlockHasData(r->losses);
}

bool FillCT600Page6QualifyingExpenditure(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // Both records are needed: the expenditure claimed comes from the return record, the CTAP's
    // dates and the plant marker from the result record.
    if (r == nullptr || result == nullptr) return true;
    const CT600ChargesAndAllowances& c = r->charges_and_allowances;
    const long p = kExpenditure;
    WriteMoneyBoxById(static_cast<double>(c.ExpenditureOnMachineryWhereFYAIsClaimed), boxes, 0, fillMode, p, 30153,
                      false);
    // The CTAP's own dates bound the register totals below, not the client period's dates, and the
    // end date also picks the form of the environmental entry.
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    // The result record only marks that the pools hold such plant; the amount comes from the register.
    const G_CURRENCY& client = g_CTaxCurrency;
    const double pooled =
        result->environmental_fya != 0
            ? CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssets(client.client_ref, client.chart_code, start,
                                                                         end)
            : 0.0;
    // Assets outside the pools are added whatever the marker says. With 4,000 pooled and 1,500 not
    // pooled the total is 5,500 when environmental_fya is set, and 1,500 when it is zero.
    const double environmental =
        pooled + CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(client.client_ref,
                                                                                client.chart_code, start, end);
    WriteMoneyBoxById(c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets, boxes, 3, fillMode, p, 30155, false);
    // Box 2 has two forms. A CTAP ending on or after the legislation date states the amount under
    // 30515, even if it began earlier; one ending before it states only yes or no under 30154.
    // Mode 1 takes the amount whatever the date.
    if (end >= CDatesDEvu::CA2008LTDStartDate || fillMode == 1)
        WriteMoneyBoxById(environmental, boxes, 2, fillMode, p, 30515, false);
    else
        WriteStringBoxById(Positive(environmental) ? "yes" : "no", boxes, 2, fillMode, p, 30154, false, 0);
    WriteMoneyBoxById(c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets, boxes, 4, fillMode, p, 30156, false);
    // The structures and buildings allowance's qualifying expenditure has no box on the page; the electronic
    // return places it with the details of payments made.
    StructuresAndBuildingsAllowanceWrapper sba(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id,
                                               g_CTaxCurrency.version2 != 0, g_CTaxCurrency.period_start.GetDay(),
                                               g_CTaxCurrency.period_end.GetDay());
    // The wrapper is built for the whole client period, so the CTAP has to be selected before
    // Populate, and the expenditure read after it.
    sba.SetSelectedCtapNo(static_cast<int>(CTAPNoOf(code)));
    sba.Populate();
    WriteMoneyBoxById(sba.GetQualifyingExpenditure(), nullptr, 0, fillMode, kPaymentsMade, 30457, false);
    return true;
}

// Writes the losses block in two groups: first the boxes common to both returns, then those of the
// detailed return. The amounts come from the record as it stands, except the capital losses, which
// may come from the capital-assets module.
bool FillCT600Page6LossesDeficitsAndExcessAmounts(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const CT600Losses& l = r->losses;
    const long p = kLosses;
    WriteMoneyBoxById(l.TradingLossesCaseIArising, boxes, 0, fillMode, p, 30158, false);
    WriteMoneyBoxById(l.TradingLossesCaseVArising, boxes, 2, fillMode, p, 30160, false);
    WriteMoneyBoxById(l.NonTradeDeficitsOnLoanRelationshipsArising, boxes, 3, fillMode, p, 30161, false);
    WriteMoneyBoxById(l.ScheduleALossesArising, boxes, 5, fillMode, p, 30163, false);
    WriteMoneyBoxById(l.OverseasPropertyBusinessLossesCaseVArising, boxes, 7, fillMode, p, 30165, false);
    WriteMoneyBoxById(l.LossesCaseVArising, boxes, 8, fillMode, p, 30166, false);
    WriteMoneyBoxById(CapitalLossesArising(*r, code), boxes, 9, fillMode, p, 30167, false);
    WriteMoneyBoxById(l.ExcessManagementExpensesArising, boxes, 14, fillMode, p, 30172, false);
    // A short return ends here with eight boxes written. An amount that both returns should carry
    // has to be written above this line.
    if (!IsDetailedReturn(fillMode)) return true;
    WriteMoneyBoxById(l.TradingLossesCaseIMaxAvail, boxes, 1, fillMode, p, 30159, false);
    WriteMoneyBoxById(l.NonTradeDeficitsOnLoanRelationshipsMaxAvail, boxes, 4, fillMode, p, 30162, false);
    WriteMoneyBoxById(l.ScheduleALossesMaxAvail, boxes, 6, fillMode, p, 30164, false);
    WriteMoneyBoxById(l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail, boxes, 11, fillMode, p, 30169, false);
    WriteMoneyBoxById(l.ExcessNonTradeCapitalAllowancesMaxAvail, boxes, 12, fillMode, p, 30170, false);
    WriteMoneyBoxById(l.ExcessChargesMaxAvail, boxes, 13, fillMode, p, 30171, false);
    WriteMoneyBoxById(l.ExcessManagementExpensesMaxAvail, boxes, 15, fillMode, p, 30173, false);
    WriteMoneyBoxById(l.NonTradingLossesOnIntangiableFixedAssetsArising, boxes, 10, fillMode, p, 30168, false);
    WriteMoneyBoxById(l.ExcessInterestDistributionsArising, boxes, 16, fillMode, p, 30174, false);
    return true;
}

// Reads the pages into the record, takes the repayment and claim figures from it, and writes the
// small-repayments entry for either return. The detailed return goes on to update the
// reconciliation and write the remaining boxes. Unlike the other fills here it can therefore
// change the record.
bool FillCT600Page7Repayments(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    // A page that cannot be read keeps what the record holds; the readers report their own failures. The claims
    // (the joint notice and the amounts it covers) are read with the repayments.
    static_cast<void>(ReadRepaymentClaims(code));
    static_cast<void>(ReadSummary(code));
    if (r->summary.repayment_claimed == kNoRepayment) return true;
    const CT600RepaymentFigures f = GetCT600Repayments(*r);
    const CT600RepaymentClaimFigures claims = GetCT600RepaymentClaims(*r);
    // Exactly one of the two entries is written. The tick needs both a CTAP starting before the
    // legislation date and a non-zero flag. An early CTAP with flag 1 gets the tick, the same CTAP
    // with flag 0 gets the amount, and a later CTAP gets the amount whatever its flag.
    if (!CTAPStartsBeforeLegislationDate(code) || f.do_not_repay_20_pounds == 0)
        WriteMoneyBoxById(f.do_not_repay_sums_of, boxes, 1, fillMode, kSmallRepayments, 30177, false);
    else
        Tick(true, boxes, 0, fillMode, kSmallRepayments, 30176);
    if (!IsDetailedReturn(fillMode)) return true;

    // PayableFilmTaxCredit is read straight from the reconciliation below, and
    // CalculateRepaymentDue works on the same record, so the update has to run before both.
    UpdateCT600Values().UpdateCT600Reconciliation(code);
    const long p = kRepayments;
    WriteMoneyBoxById(f.repayment_of_corporation_tax, boxes, 2, fillMode, p, 30179, false);
    WriteMoneyBoxById(f.repayment_of_income_tax, boxes, 3, fillMode, p, 30180, false);
    WriteMoneyBoxById(f.payable_rd_credit, boxes, 4, fillMode, p, 30181, false);
    WriteMoneyBoxById(r->reconciliation.PayableFilmTaxCredit, boxes, 5, fillMode, p, 30508, false);
    WriteMoneyBoxById(f.payable_land_or_life_credit, boxes, 6, fillMode, p, 30182, false);
    WriteMoneyBoxById(claims.surrendered, boxes, 8, fillMode, p, 30183, false);
    const long start = GetCTAPStartDate(code);
    const double firstYearPayable = CalculateRepaymentDue(*r, start);
    // The CTAP's start date, not its end date, decides whether row 12 (Box 880) is filled. For an
    // earlier CTAP the row is left alone and the payable credit is not asked for.
    if (CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(start))) {
        WriteMoneyBoxById(ResearchAndDevelopmentReportInfoOf(code, r)->GetPayableCredit(), boxes, 12, fillMode, p,
                          30546, false);
    }
    WriteMoneyBoxById(firstYearPayable, boxes, 7, fillMode, p, 30516, false);
    // The two notice boxes exclude each other: 1 ticks row 9, 2 ticks row 10, and any other value
    // ticks neither.
    Tick(claims.joint_notice == 1, boxes, 9, fillMode, p, 30184);
    Tick(claims.joint_notice == 2, boxes, 10, fillMode, p, 30185);
    WriteMoneyBoxById(claims.stopped, boxes, 11, fillMode, p, 30186, false);
    return true;
}

// The array takes its size from the table, so a row added there needs no change here. FetchSection
// runs before the fill writes its amounts into the same rows.
int FetchCT600Page6QualifyingExpenditureBoxes() {
    TAXI_BOXDATA boxes[std::size(kExpenditureBoxes)] = {};
    FetchSection(kExpenditureBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page6QualifyingExpenditure(boxes, 1));
    return 0;
}

// The fill gets mode 1, so IsDetailedReturn decides for that mode whether the flagged rows receive
// amounts.
int FetchCT600Page6LossesBoxes() {
    TAXI_BOXDATA boxes[std::size(kLossesBoxes)] = {};
    FetchSection(kLossesBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page6LossesDeficitsAndExcessAmounts(boxes, 1));
    return 0;
}

// This is more than a display step: the fill reads the repayment claims and summary pages again,
// and may update the reconciliation. The result is 0 even when the fill stops early because no
// repayment is claimed.
int FetchCT600Page7RepaymentsBoxes() {
    TAXI_BOXDATA boxes[std::size(kRepaymentBoxes)] = {};
    FetchSection(kRepaymentBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page7Repayments(boxes, 1));
    return 0;
}
