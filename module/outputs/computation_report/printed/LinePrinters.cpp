// The line printers and tests that the sections of the printed basic computation share: the count of the trade
// computation's deductions, the buildings-allowance figures, single lines, the account analysis table, rate texts
// and the tests of the tax calculation's blocks.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/PostingMasterCTAX.h"
#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "busobjects/CapitalAllowances.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/FinancialYears.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "outputs/computation_report/printed/TradeComputation.h"
#include "ncd/NCDAccountPeriod.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using namespace basic;

namespace {

// The legislation date from which no CTAP has buildings allowances.
constexpr int kBuildingsAllowancesEnd = 130;

double RoundPounds(double v) { return BTSHFunctions::round(v); }
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }

// The four-column set of the printed computation, made when no section has made it yet.
void SelectFourColumnSet() {
    // The handle alone proves nothing, as its set may have been destroyed since, so the set is
    // looked up before it is selected.
    if (!rp_setexists(g_MainSet)) MakeMainSet();
    rp_selectset(g_MainSet);
}

// A plain decimal of a rate: 19 as "19", 22.5 as "22.5", never in exponent notation.
std::string RateDecimal(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", rate);
    std::string s = text;
    // Zeros are stripped only behind a decimal point: "22.500000" becomes "22.5", and "20.000000"
    // becomes "20." and then "20". The point stops the loop before the zero that belongs to the
    // 20.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A negative rate too small for six decimals prints as "-0.000000" and is trimmed to "-0",
    // which would look odd in a rate text.
    return s == "-0" ? std::string("0") : s;
}

}  // namespace

int BasicCorporationTaxReport::PrintBPRALines(G_CURRENCY* client, ctap_datastruct* result) {
    // Cleared before the first return, so that answers 0 and 2 never leave the figures of an
    // earlier CTAP behind.
    std::memset(BPRATotals, 0, sizeof BPRATotals);
    std::memset(BPRAImprovements, 0, sizeof BPRAImprovements);
    if (result == nullptr) return 0;
    // This test comes before the look at the result record, so a CTAP ending on or after the date
    // answers 2 even if its record holds figures.
    if (result->ctap_end.GetDay() >= CBusinessTaxLegislationDates::GetDate(kBuildingsAllowancesEnd)) return 2;
    // Without a client the module cannot be asked, so the answer falls back to the result record.
    if (HasBuildingAllowanceFigures(result) || client == nullptr) return 0;
    // Only the low byte of the field is the CTAP number the module is asked for.
    const int ctap = static_cast<int>(result->ctap_no & 0xFF);
    // The module writes whole records into the two arrays. The check stops the build if an array
    // becomes shorter than its record, which would otherwise overwrite the memory behind it.
    static_assert(sizeof BPRATotals >= kBtbaTotalsSize && sizeof BPRAImprovements >= kBtbaRenovationSize);
    // A CTAP the module keeps no figures for leaves both records zero.
    static_cast<void>(btba010_get_totals(client->client_no, client->period_id, ctap, BPRATotals));
    static_cast<void>(btba010_get_BPRA_improvements(client->client_no, client->period_id, ctap, BPRAImprovements));
    return 1;
}

int BasicCorporationTaxReport::PrintCapitalAllowancesLines(G_CURRENCY* client, ctap_datastruct* result,
                                                           double profitOnDisposal, double secondAmount) {
    // The deductions list prints exactly these lines.
    return static_cast<int>(CollectTradeDeductionLines(client, result, profitOnDisposal, secondAmount).size());
}

// The label must be a writable buffer, as it is emptied in place; the trade computation passes
// g_AdjustmentPrefix itself. The caller adds the answer to its total, so the total is made of the
// rounded amounts that stand on the page.
double BasicCorporationTaxReport::PrintAdjustmentLine(char* label, const char* text, int column, double amount) {
    if (kqdoubcmp(amount, 0.0) == 0) return 0.0;
    const double rounded = RoundPounds(amount);
    if (!rp_setexists(g_FiveColumnSet)) MakeFiveColumnSet();
    rp_selectset(g_FiveColumnSet);
    rp_print("@%s@%s@%ulf\n", 1000, label != nullptr ? label : "", 1001, text != nullptr ? text : "", column, rounded,
             kBlankZeroSpec);
    // A group label heads only the first line of its group.
    if (label != nullptr) label[0] = '\0';
    // The sections go on printing in the four-column set, so it is put back before returning.
    SelectFourColumnSet();
    return rounded;
}

void BasicCorporationTaxReport::PrintLossesCarriedForward(CCTAP* ctap, double carriedForward, double unavailable,
                                                          std::uint16_t column) {
    bool found = false;
    const long ended = CDatesDataAccess::GetDateTradeEnded(g_CTaxCurrency.client_ref, &found);
    bool ceased = false;
    if (found && ctap != nullptr) {
        // The trade ended on the last day of this CTAP, so nothing can go forward. With 5,000
        // carried forward, -5,000 is printed as unavailable and the closing line shows the 0 that
        // is left.
        if (ctap->GetEndDate() == ended) {
            ceased = true;
            unavailable = carriedForward;
        } else if (!ctap->IsInPeriod(ended) && ctap->GetEndDate() > ended) {
            // The trade ended before this CTAP began. The unavailable amount stays as the caller
            // gave it and only the caption changes.
            ceased = true;
        }
    }
    // With 5,000 carried forward and 2,000 unavailable, this prints -2,000 and the closing line
    // shows 3,000. An unavailable amount of zero or less prints no line and changes nothing.
    if (kqdoubcmp(unavailable, 0.0) > 0) {
        rp_print("@Losses unavailable to carry forward@%ulf\n", 1000, 1001, -unavailable, kZeroSpec);
        carriedForward -= unavailable;
    }
    rp_gotocolumn(column);
    rp_printIBM(1, -1, 1);
    rp_print("\n");
    rp_print(ceased ? "@Losses remaining@%ulf\n" : "@Losses carried forward@%ulf\n", 1000, static_cast<int>(column),
             carriedForward, kNilSpec);
    rp_gotocolumn(column);
    rp_printIBM(2, -1, 1);
    rp_print("\n");
}

void BasicCorporationTaxReport::PrintAccountAnalysisHeading(int /*first*/, int /*second*/, const char* title) {
    rp_print("@%a%s@%a%s@%a%s\n", 1000, 41, title != nullptr ? title : "", 1002, 50, "Amount", 1003, 50, "Disallowed");
    CReportingHelper::RuleOffColumns(1002, 1003);
    rp_print("@%a%s@%a%s\n", 1002, 50, "\u00a3", 1003, 50, "\u00a3");
    rp_flushlb();
}

void BasicCorporationTaxReport::PrintAccountAnalysisTable(int first, int second, const std::string& title,
                                                          const std::list<AccountAnalysisRow>& rows) {
    constexpr int kLinesForTheTable = 12;
    constexpr int kLinesForARow = 5;
    // With too little room the table starts on a new page, so that its heading does not stand at
    // the foot of a page without rows.
    if (rp_linesleft() < kLinesForTheTable) rp_throwpage();
    else rp_flushlb();
    // Selected after the possible page throw and before the heading, whose column numbers belong
    // to this set.
    SelectFourColumnSet();
    PrintAccountAnalysisHeading(first, second, title.c_str());
    double amount = 0.0;
    double disallowed = 0.0;
    for (const AccountAnalysisRow& row : rows) {
        // Asked before each row, while there is still room to close the page. The totals so far
        // are carried and not reset: after rows of 100 and 250 the page ends with 350 c/f, the
        // next opens with 350 b/f, and the final total still covers the whole table.
        if (rp_linesleft() <= kLinesForARow) {
            CReportingHelper::RuleOffColumns(1002, 1003);
            rp_print("@%s@%ulf@%ulf\n", 1000, "Amount c/f", 1002, amount, kZeroSpec, 1003, disallowed, kZeroSpec);
            CReportingHelper::DoubleRuleOffColumns(1002, 1003);
            // Asked again because the carried-forward lines may themselves have run on to a new
            // page, and throwing another would then leave that one nearly empty.
            if (rp_linesleft() <= kLinesForARow) rp_throwpage();
            PrintAccountAnalysisHeading(first, second, title.c_str());
            rp_print("@%s@%ulf@%ulf\n", 1000, "Amount b/f", 1002, amount, kZeroSpec, 1003, disallowed, kBlankZeroSpec);
        }
        rp_print("@%s@%ulf@%ulf\n", 1000, row.description.c_str(), 1002, row.amount, kZeroSpec, 1003, row.disallowed,
                 kBlankZeroSpec);
        amount += row.amount;
        disallowed += row.disallowed;
    }
    CReportingHelper::RuleOffColumns(1002, 1003);
    rp_print("@%ulf@%ulf\n", 1002, amount, kZeroSpec, 1003, disallowed, kZeroSpec);
    CReportingHelper::DoubleRuleOffColumns(1002, 1003);
}

void BasicCorporationTaxReport::FormatPoundsText(std::string& out, double amount) {
    // Aligned to the left because the figure stands inside a text and must not bring a number
    // column's padding with it.
    out = left_align(format_pounds(convert_pounds(amount)));
}

// Builds texts such as "171,831 @ 19%". The answer is a reference to the caller's own string, so
// that the call can stand directly as an argument; it lasts only as long as that string.
const std::string& BasicCorporationTaxReport::FormatRateText(std::string& out, double amount, double rate) {
    std::string pounds;
    FormatPoundsText(pounds, amount);
    out = pounds + " @ " + RateDecimal(rate) + "%";
    return out;
}

void BasicCorporationTaxReport::PrintRateLine(int column, const std::string& text, double amount) {
    rp_print("@%s@%ulf\n", 1000, text.c_str(), column, amount, kPenceSpec);
}

bool BasicCorporationTaxReport::HasTaxOffsetFigures(const CT600Struct* r) {
    if (r == nullptr) return false;
    // Each figure is tested by itself and not as a sum, so a negative one cannot hide a positive
    // one. The last comes from g_CurrentCTAPData, so the record passed in must belong to the
    // active CTAP.
    for (double v : {r->investment_relief.total, r->tonnage_tax.training_allowance,
                     r->deductions.DTRExcludingTrainingAllowance, r->deductions.DTRBroughtBack,
                     r->schedule_c_part_3.EUFTClaimed, g_CurrentCTAPData.act_set_off})
        if (Positive(v)) return true;
    return false;
}

bool BasicCorporationTaxReport::HasOtherTaxPayableFigures(const CT600Struct* r) {
    if (r == nullptr) return false;
    const double cfcLevy = r->controlled_foreign_companies.bank_levy;
    // The larger of the two levy figures is enough, since the question is only whether either is
    // above zero: 0 and 300 give 300.
    const double levy = cfcLevy > r->deductions.BankLevyPayable ? cfcLevy : r->deductions.BankLevyPayable;
    for (double v : {r->deductions.TaxPayableOnLoansToParticipators, r->deductions.CFCTaxPayable,
                     r->ring_fence_trades.TaxAt10Percent, levy, r->deductions.BankSurchargePayable})
        if (Positive(v)) return true;
    return false;
}

bool BasicCorporationTaxReport::HasIncomeTaxFigures(const CT600Struct* r) {
    // Asked before the record is tested for null, so a CTAP without a return record can still
    // answer true from its own result.
    if (Positive(IncomeTaxDeductedOf(g_CurrentCTAPData))) return true;
    return r != nullptr && Positive(r->deductions.LegacyDeduction);
}

bool BasicCorporationTaxReport::HasTaxCreditFigures(const CT600Struct* r) {
    if (r == nullptr) return false;
    // The credits come as a list from TaxCalculationCredits; one of them above zero is enough.
    for (double v : TaxCalculationCredits(*r, g_CurrentCTAPData))
        if (Positive(v)) return true;
    return false;
}

bool BasicCorporationTaxReport::HasTaxCalculationAdjustments(const CT600Struct* r) {
    // With a null record only the income tax test can still answer true.
    return HasTaxOffsetFigures(r) || HasOtherTaxPayableFigures(r) || HasIncomeTaxFigures(r) || HasTaxCreditFigures(r);
}

void BasicCorporationTaxReport::SetupNCDInformation(CNCDAccountPeriod** period, CNCDCTAPData** ctapData) {
    CTaxLog log("SetupNCDInformation");
    // Both answers are cleared before the broker is asked, so a caller never reads an old pointer.
    // Either argument may be null when the caller does not want that answer.
    if (period != nullptr) *period = nullptr;
    if (ctapData != nullptr) *ctapData = nullptr;
    CNCDAccountPeriod* found = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    if (period != nullptr) *period = found;
    // The CTAP's data is reached through the period, so it stays null whenever the client has no
    // such period.
    if (found != nullptr && ctapData != nullptr) {
        const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_ComputeCTAPCode, false);
        *ctapData = found->GetCTAPData(static_cast<int>(ctap));
    }
}
