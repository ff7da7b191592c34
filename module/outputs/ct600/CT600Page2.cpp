// Page 2 of the main return: turnover, income and chargeable gains.
#include "bustax/btshfunctions.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "taxdata/CTAPEnumerationSupport.h"

using namespace ct600pages;

namespace {

constexpr const char* kSource = "CT600Page2";
constexpr long kTurnover = 30035;
constexpr long kIncome = 30038;
constexpr long kGains = 30052;

// The position of an entry is the index that the matching fill function passes for that box, so an
// entry cannot be moved or inserted without changing the numbers there. In the three tables of
// this page, true marks the boxes that are filled for the detailed return only.
constexpr SectionBox kTurnoverBoxes[] = {{311, "Turnover", false}, {312, "Banks etc", true}};
// Positions do not follow the box numbers: 607 stands before 606, so the loan relationship profits
// go to index 3 and the deficit tick to index 4.
constexpr SectionBox kIncomeBoxes[] = {
    {603, "Profits", false},          {604, "Losses", false},
    {605, "Net Profits", false},      {607, "Profits and gains", false},
    {606, "Net Profits pick box", true}, {608, "Annuities", true},
    {609, "Overseas income DV", true}, {610, "Income ITAX Ded", true},
    {612, "Land income", false},      {611, "Non trading gains", true},
    {620, "Tonnage tax profits", true}, {613, "Other income", false},
    {615, "Income within SchD case VI", true},
};
constexpr SectionBox kGainsBoxes[] = {
    {614, "Gross gains", false},          {616, "Allowable losses", false}, {3615, "Net gains", false},
    {617, "Losses brought forward", true}, {618, "Non-trade deficits", true}, {619, "Profits before other", false},
};

// The record is found by the stored code, but the capital-assets collection and the case VI reader
// take the enumeration value, so the code is converted before either is asked.
CTAPNo CTAPNoOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code); }

double CaseVIIncome(std::int32_t code) { return GetScheduleDVIIncome(static_cast<int>(CTAPNoOf(code))); }

// Gross gains, allowable losses and net gains of the CTAP: the computation's when it holds chargeable-gains
// figures, else the capital-assets module's.
struct Gains {
    // The zeros are also the answer of GainsOf when neither source has data for the CTAP.
    double gross = 0.0;
    double losses = 0.0;
    double net = 0.0;
};
Gains GainsOf(const CT600Struct& r, std::int32_t code) {
    // The three figures are taken from one source together; mixing the record's gross gains with
    // the module's losses could give a net figure that does not follow from the two boxes above
    // it.
    if (HasCapitalAssetsGains(code))
        return {r.income.b.GrossChargeableGains, r.income.b.AllowableLosses, r.income.b.NetChargeableGains};
    Gains g;
    CCapAssDataCollection* collection = GetCapAssDataCollection();
    CCapAssCTAPData* data = collection != nullptr ? collection->GetCapAssCTAPData(CTAPNoOf(code)) : nullptr;
    if (data == nullptr) return g;
    g.gross = data->GetResults().gains;
    g.losses = data->GetAllowableLosses();
    g.net = data->GetNetChargeableGains();
    return g;
}

}  // namespace

// The CTAP comes from g_ComputeCTAPCode and not from a parameter, so it has to be set before the
// call. The result is true even when no record exists and no box is written.
bool FillCT600Page2Turnover(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return true;
    const CT600TurnoverFigures t = GetCT600Turnover(*r);
    // The return states the turnover in whole pounds; the accounts' share of a CTAP may hold pence.
    WriteMoneyBoxById(BTSHFunctions::round(t.OnReturn()), boxes, 0, fillMode, kTurnover, 30036, false);
    if (IsDetailedReturn(fillMode)) Tick(t.banks_etc != 0, boxes, 1, fillMode, kTurnover, 30037);
    return true;
}

bool FillCT600Page2Income(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const CT600IncomeBlockA& a = r->income.a;
    WriteMoneyBoxById(a.TradingProfits, boxes, 0, fillMode, kIncome, 30039, false);
    // Losses brought forward are stated only beside a trading profit. With a profit of 1,000 and
    // losses of 1,000 the net is 0, and the next condition still writes it because profit and
    // losses are equal; with no trading profit and no net profit, neither box is written.
    if (NonZero(a.TradingProfits))
        WriteMoneyBoxById(a.TradingLossesBroughtForward, boxes, 1, fillMode, kIncome, 30040, false);
    // Losses that take the whole trading profit leave a net profit of 0, which the return states too: box 165 is
    // required once box 155 is above 0.
    if (Positive(a.NetTradingProfits) ||
        (NonZero(a.TradingProfits) && Equal(a.TradingProfits, a.TradingLossesBroughtForward)))
        WriteMoneyBoxById(a.NetTradingProfits, boxes, 2, fillMode, kIncome, 30041, Positive(a.TradingProfits));
    if (Positive(a.LoanRelationshipProfits))
        WriteMoneyBoxById(a.LoanRelationshipProfits, boxes, 3, fillMode, kIncome, 30042, false);
    WriteMoneyBoxById(a.PropertyIncome, boxes, 8, fillMode, kIncome, 30047, false);
    WriteMoneyBoxById(a.OtherIncome, boxes, 11, fillMode, kIncome, 30050, false);
    // The boxes above belong to both kinds of return; a short return ends here, before the boxes
    // that only the detailed one has.
    if (!IsDetailedReturn(fillMode)) return true;
    Tick(a.NetOfDeficitCarriedBack != 0, boxes, 4, fillMode, kIncome, 30043);
    WriteMoneyBoxById(a.AnnualPayments, boxes, 5, fillMode, kIncome, 30044, false);
    WriteMoneyBoxById(a.NonExemptDividends, boxes, 6, fillMode, kIncome, 30045, false);
    WriteMoneyBoxById(a.IncomeTaxDeducted, boxes, 7, fillMode, kIncome, 30046, false);
    // This gain is kept in the record's own block for intangible assets, not in income block A
    // like its neighbours.
    WriteMoneyBoxById(r->non_trading_intangible_fixed_assets.gains, boxes, 9, fillMode, kIncome, 30048, false);
    WriteMoneyBoxById(a.TonnageTaxProfits, boxes, 10, fillMode, kIncome, 30049, false);
    // The chargeable-gains section asks the same helper when it decides whether box 235 is
    // required, so the two sections have to keep using one source for this income.
    WriteMoneyBoxById(CaseVIIncome(code), boxes, 12, fillMode, kIncome, 30051, false);
    return true;
}

bool FillCT600Page2ChargeableGains(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const Gains g = GainsOf(*r, code);
    WriteMoneyBoxById(g.gross, boxes, 0, fillMode, kGains, 30053, false);
    WriteMoneyBoxById(g.losses, boxes, 1, fillMode, kGains, 30054, false);
    // Box 220 prints beside boxes 210 and 215, 0 included; losses that take every gain make the return state the
    // net gains of 0 too.
    const double netGains = NonZero(g.net) ? g.net : 0.0;
    // The last argument is true only when losses equal gains that are not 0: gains of 5,000 with
    // losses of 5,000 pass true, while a CTAP with no gains and no losses passes false.
    WriteMoneyBoxById(netGains, boxes, 2, fillMode, kGains, 30055, Equal(g.gross, g.losses) && NonZero(g.gross));
    const CT600IncomeBlockA& a = r->income.a;
    // Box 235 is required once any of boxes 165 to 190 or 220 is above 0.
    const bool anyIncome = Positive(a.LoanRelationshipProfits) || Positive(a.NetTradingProfits) ||
                           Positive(a.AnnualPayments) ||
                           Positive(a.NonExemptDividends) || Positive(a.IncomeTaxDeducted) ||
                           Positive(a.PropertyIncome) || Positive(netGains) || Positive(CaseVIIncome(code));
    WriteMoneyBoxById(r->income.b.ProfitsBeforeOtherDeductions, boxes, 5, fillMode, kGains, 30058, anyIncome);
    // Indexes 3 and 4 are filled after index 5; the order of the calls does not matter, because
    // each names its own box.
    if (IsDetailedReturn(fillMode)) {
        WriteMoneyBoxById(r->income.b.LossesAgainstInvestmentIncome, boxes, 3, fillMode, kGains, 30056, false);
        WriteMoneyBoxById(r->income.b.NonTradeDeficitsBroughtForward, boxes, 4, fillMode, kGains, 30066, false);
    }
    return true;
}

// The boxes start zeroed and the array takes its size from the table, so each index used by the
// fill has its entry. The boxes are fetched before they are filled, in mode 1, the printed
// facsimile.
int FetchCT600Page2TurnoverBoxes() {
    TAXI_BOXDATA boxes[std::size(kTurnoverBoxes)] = {};
    FetchSection(kTurnoverBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page2Turnover(boxes, 1));
    return 0;
}

int FetchCT600Page2IncomeBoxes() {
    TAXI_BOXDATA boxes[std::size(kIncomeBoxes)] = {};
    FetchSection(kIncomeBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page2Income(boxes, 1));
    return 0;
}

int FetchCT600Page2ChargeableGainsBoxes() {
    TAXI_BOXDATA boxes[std::size(kGainsBoxes)] = {};
    FetchSection(kGainsBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page2ChargeableGains(boxes, 1));
    return 0;
}
