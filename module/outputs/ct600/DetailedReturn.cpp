// The choice between the detailed and the short main return of a CTAP.
#include <cstdint>
#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

// The turnover record (record type 20): turnover keyed, turnover from the accounts, the overridden flag and the
// "BanksEtc" tick (banks, building societies and the like), then the loaded flag.
constexpr std::size_t kTurnoverBanksEtc = 8 + 8 + 4;
// The indicators record (record type 70): the quarterly-instalments, group-payment-arrangement and
// intangible-assets indicators (32-bit each), then the cross-border royalties indicator (16-bit).
constexpr std::size_t kIndicatorQuarterly = 0;
constexpr std::size_t kIndicatorGroupPayment = 4;
constexpr std::size_t kIndicatorIntangibles = 8;
// Follows three 32-bit indicators at 0, 4 and 8, hence 12; it is read as 16 bits, not 32.
constexpr std::size_t kIndicatorCrossBorder = 12;
// The cross-border royalties indicator's "yes".
constexpr std::uint16_t kCrossBorderRoyaltiesYes = 39;
// Company-information code of a company that must file the detailed return.
constexpr std::int32_t kDetailedCompanyKind = 19;
// Print-choice codes of page A.
constexpr std::uint16_t kPageAAlways = 1;
constexpr std::uint16_t kPageAWhenRequired = 3;

// Copies bytes out with memcpy, so the offset need not suit T's alignment. The static_assert
// compares only the whole array with T; the caller must see that offset plus size stays inside, as
// offset 12 with a 2-byte value needs at least 14 bytes.
template <typename T, std::size_t N>
T Read(const unsigned char (&bytes)[N], std::size_t offset) {
    static_assert(N >= sizeof(T));
    T value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The current form's tests go through kqdoubcmp, while the 2002-form branch uses a plain !=. Keep
// each branch to its own comparison.
bool NonZero(double amount) { return kqdoubcmp(amount, 0.0) != 0; }
bool Positive(double amount) { return kqdoubcmp(amount, 0.0) > 0; }

// The decision is kept as a 32-bit 1 or 0 at the start of the record's lead bytes. Without a
// record nothing is stored, though DecideDetailedReturn still returns its answer.
void StoreDecision(std::int32_t code, bool detailed) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const std::uint32_t word = detailed ? 1 : 0;
    std::memcpy(r->lead, &word, sizeof word);
}

}  // namespace

// Judges the record as it stands, so the caller must first bring its blocks up to date, as
// NeedsDetailedReturn does. The second argument picks one of two rule sets; filmFlag matters only
// in the current form's set, once every other test there has failed.
bool DetailedReturnRequired(const CT600Struct& r, bool no2002FormAmounts, bool filmFlag) {
    const std::uint16_t banksEtc = Read<std::uint16_t>(r.turnover.data, kTurnoverBanksEtc);
    const CT600IncomeBlockA& ia = r.income.a;
    const CT600IncomeBlockB& ib = r.income.b;
    const CT600DeductionsAndReliefs& dr = r.deductions_and_reliefs;
    const CT600Deductions& d = r.deductions;
    const CT600Reconciliation& rec = r.reconciliation;
    const double overseasIncome = r.schedule_d_case_5.total;
    const double intangiblesGains = r.non_trading_intangible_fixed_assets.gains;
    const double supplementaryCharge = r.ring_fence_trades.TaxAt10Percent;

    // This branch returns on every path, so the indicator, repayment claim, company kind and page
    // tests further down do not apply to it.
    if (!no2002FormAmounts) {
        // The form for a return holding any of the 2002-form amounts: exact comparisons.
        const std::uint16_t choiceA = r.summary.supplementary_page_included[0];
        // Choice 1 is enough by itself, while choice 3 also needs the page's required flag. Choice
        // 3 with the flag at 0 falls through to the tests below, as does any other code.
        if (choiceA == kPageAAlways || (choiceA == kPageAWhenRequired && r.summary.supplementary_page_required[0] == 1))
            return true;
        if (banksEtc != 0) return true;
        // Not the same list as the current form's: intra-group income, management expenses, tax on
        // loans to participators and the maximum available losses are listed here only. Check both
        // lists when adding a figure.
        const double amounts[] = {
            overseasIncome, ia.IntraGroupIncome, intangiblesGains,
            ib.LossesAgainstInvestmentIncome, ib.TradingLossesAgainstTotalProfits, ib.NonTradeDeficitsBroughtForward,
            dr.CVSLossRelief, dr.ManagementExpenses, dr.InterestDistributions, dr.ScheduleALosses,
            dr.CapitalAllowances, dr.NonTradeDeficits.GetVal(), dr.NonTradingLosses, dr.GroupRelief,
            d.CVSInvestmentRelief, d.CommunityInvestmentRelief, d.DoubleTaxationRelief,
            d.TaxPayableOnLoansToParticipators, d.CFCTaxPayable, supplementaryCharge, d.LegacyDeduction,
            rec.ResearchDevTaxCredit, rec.TotalSchedules, rec.SurrenderedTaxLoss,
            r.losses.TradingLossesCaseIMaxAvail, r.losses.NonTradeDeficitsOnLoanRelationshipsMaxAvail,
            r.losses.ScheduleALossesMaxAvail, r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail,
            r.losses.ExcessNonTradeCapitalAllowancesMaxAvail, r.losses.ExcessChargesMaxAvail,
            r.losses.ExcessManagementExpensesMaxAvail,
        };
        // Figures are tested one at a time and never summed, so 100 and -100 cannot cancel out; a
        // negative figure counts like a positive one.
        for (double amount : amounts)
            if (amount != 0.0) return true;
        return false;
    }

    // The current form.
    if (banksEtc != 0) return true;
    // Annual payments, income tax deducted, advance corporation tax, the research, vaccine and
    // land remediation expenditure and the premises renovation figures are listed for this form
    // only.
    const double nonZero[] = {
        overseasIncome, ia.AnnualPayments, ia.IncomeTaxDeducted, intangiblesGains,
        ib.LossesAgainstInvestmentIncome, ib.TradingLossesAgainstTotalProfits, ib.NonTradeDeficitsBroughtForward,
        dr.CVSLossRelief, dr.InterestDistributions, dr.ScheduleALosses, dr.CapitalAllowances,
        dr.NonTradeDeficits.GetVal(), dr.NonTradingLosses, dr.GroupRelief,
        d.CVSInvestmentRelief, d.CommunityInvestmentRelief, d.DoubleTaxationRelief, d.AdvanceCorporationTax,
        d.CFCTaxPayable, supplementaryCharge,
        rec.ResearchDevTaxCredit, rec.TotalSchedules, rec.SurrenderedTaxLoss,
        r.enhanced_expenditure.RAndD, r.enhanced_expenditure.SubconResearchExpenditure,
        r.enhanced_expenditure.VaccineResearch, r.enhanced_expenditure.LandRemEnhancedExpenditureCT600,
        r.charges_and_allowances.BusinessPremisesRenovationCapitalAllowances,
        r.charges_and_allowances.BusinessPremisesRenovationBalancingCharges,
    };
    for (double amount : nonZero)
        if (NonZero(amount)) return true;
    // The credits that stay payable once the tax is met.
    double payableBalance = (rec.RAndDAndVaccTaxCredit + rec.TotalSchedules + rec.CapitalAllowancesTaxCredit) -
                            (rec.TaxPayable + rec.RAndDAndVaccCreditPayable + rec.LandRemediationPayable);
    // Credits of 500 + 0 + 200 against 300 + 100 + 0 leave 300 payable, which calls for the
    // detailed return. Credits of 200 against 300 give -100, taken as 0, which does not.
    if (kqdoubcmp(payableBalance, 0.0) < 0) payableBalance = 0.0;
    if (Positive(supplementaryCharge) || Positive(rec.CapitalAllowancesTaxCredit) || Positive(payableBalance))
        return true;
    // Any non-zero value counts in the first three indicators, but the last must equal 39: another
    // non-zero code there is not a yes.
    if (Read<std::int32_t>(r.indicators.data, kIndicatorQuarterly) != 0 ||
        Read<std::int32_t>(r.indicators.data, kIndicatorGroupPayment) != 0 ||
        Read<std::int32_t>(r.indicators.data, kIndicatorIntangibles) != 0 ||
        Read<std::uint16_t>(r.indicators.data, kIndicatorCrossBorder) == kCrossBorderRoyaltiesYes)
        return true;
    if (LossesBlockHasData(r.losses)) return true;
    const CT600RepaymentClaimFigures claims = GetCT600RepaymentClaims(r);
    if (NonZero(claims.surrendered) || NonZero(claims.stopped) || claims.joint_notice == 1 ||
        claims.joint_notice == 2)
        return true;
    if (r.company_information.company_kind == kDetailedCompanyKind) return true;
    // Pages B, C, D, F, G, H and I.
    for (int page : {1, 2, 3, 5, 6, 7, 8})
        if (r.summary.supplementary_page_required[page] != 0) return true;
    // Ring-fence profit counts even when page I's flag is not set; a negative figure does not. The
    // flags of pages A, E, J, K and L play no part in this form's choice.
    if (Positive(r.tax_calculation.ring_fence_fy1.profit) || Positive(r.tax_calculation.ring_fence_fy2.profit))
        return true;
    return filmFlag;
}

// The record passed in must be the one of g_ComputeCTAPCode, because the readers and the refresh
// work by that code while the rules look at the record itself. The refresh has to come before the
// rules: its answer selects the rule set.
bool NeedsDetailedReturn(CT600Struct* record) {
    if (record == nullptr) return false;
    const std::int32_t code = g_ComputeCTAPCode;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    static_cast<void>(ReadDeductionsAndReliefs(code));
    static_cast<void>(ReadDeductions(code));
    const CT600EnhancedExpenditure& e = record->enhanced_expenditure;
    // The figures are copied here, ahead of RefreshCT600AfterPageSave, so the film answer rests on
    // the expenditure as it stood before that refresh.
    const double creative[12] = {
        e.Films.EnhancedExpenditure,           e.Drama.EnhancedExpenditure,
        e.Documentary.EnhancedExpenditure,     e.Animation.EnhancedExpenditure,
        e.Television.EnhancedExpenditure,      e.ChildrensProgramming.EnhancedExpenditure,
        e.VideoGames.EnhancedExpenditure,      e.TheatreTouring.EnhancedExpenditure,
        e.TheatreMainRate.EnhancedExpenditure, e.Orchestra.EnhancedExpenditure,
        e.TouringMuseum.EnhancedExpenditure,   e.PermanentMuseum.EnhancedExpenditure,
    };
    // Without a result record the end day is passed as 0.
    const bool film = CBusinessTaxLegislation::TickBoxFilmsExpenditure(
        creative, result != nullptr ? result->ctap_end.GetDay() : 0);
    const bool no2002FormAmounts = RefreshCT600AfterPageSave(code);
    return DetailedReturnRequired(*record, no2002FormAmounts, film);
}

bool DecideDetailedReturn(int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    // In a full-return context the right-hand side is not evaluated, so the page reads and the
    // refresh in NeedsDetailedReturn do not run either.
    const bool detailed = IsFullReturnContext(fillMode) || NeedsDetailedReturn(GetCT600StructForCTAP(code));
    StoreDecision(code, detailed);
    return detailed;
}
