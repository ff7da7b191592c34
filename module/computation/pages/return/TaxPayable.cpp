#include "records/pages/return/TaxPayable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CoronavirusSupportSchemes.h"
#include "busobjects/MultipleTrade.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/GroupReliefSurrenderLimits.h"
#include "computation/ReliefCalculations.h"
#include "forms/format.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/daynumber.h"

CT600Deductions g_TaxPayableImage{};

namespace {

constexpr const char* kSource = "Deductions.cpp";
constexpr std::uint16_t kRecordType = 55;

PerCTAPCache<CT600Deductions> g_caches;

CT600Deductions& W() { return g_TaxPayableImage; }

double Floor(double v) { return v < 0 ? 0.0 : v; }
bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

// The community investment relief keyed on its page is kept under field 4113 so that it outlives the next read
// from the file.
const FAC_ROW g_table[] = {
    {4109, 2, kFacNumber, &W().DTRIncludesCarriedBack},
    {4102, 8, kFacNumber, &W().DoubleTaxationRelief},
    {4101, 8, kFacNumber, &W().DTRExcludingTrainingAllowance},
    {4100, 8, kFacNumber, &W().DTRBroughtBack},
    {4103, 4, kFacNumber, &W().UnderlyingRateRelief},
    {4104, 8, kFacNumber, &W().NetCorporationTaxLiability},
    {4105, 4, kFacNumber, &W().CT600ABoxCompleted},
    {4106, 8, kFacNumber, &W().TaxPayableOnLoansToParticipators},
    {4107, 8, kFacNumber, &W().CFCTaxPayable},
    {4108, 8, kFacNumber, &W().LegacyDeduction},
    {4110, 8, kFacNumber, &W().BankSurchargePayable},
    {4111, 8, kFacNumber, &W().BankLevyPayable},
    {4112, 8, kFacNumber, &W().CoronavirusOverpaymentsDue},
    {4113, 8, kFacNumber, &W().CommunityInvestmentRelief},
    {},
};

double DoubleAt(const unsigned char* bytes, std::size_t offset) {
    double v = 0.0;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// Figures of other pages' blocks kept as byte images of their records:
//   ring-fence section: 112 of the record the tax at the supplementary charge rate.

double InvestmentReliefTotal(const CT600Struct& r) { return r.investment_relief.total; }
double RingFenceTaxAtSupplementaryRate(const CT600Struct& r) { return DoubleAt(r.ring_fence_trades.record232.data, 112); }
// The restitution tax now payable (K35, box 527): the total restitution tax less the tax already withheld.
double RestitutionTaxNowPayable(const CT600Struct& r) { return RestitutionTaxBlockOf(r).k35; }

}  // namespace

double KeyedDoubleTaxationRelief(const CT600Struct& r) {
    const CT600Deductions& b = r.deductions;
    return r.tonnage_tax.training_allowance + b.DTRExcludingTrainingAllowance + b.DTRBroughtBack +
           r.schedule_c_part_3.EUFTClaimed;
}

double RingFenceSupplementaryCharge(const CT600Struct& r) { return r.ring_fence_trades.TaxAt10Percent; }

double RingFenceTaxAtSupplementaryChargeRate(const CT600Struct& r) { return RingFenceTaxAtSupplementaryRate(r); }

double CoronavirusOverpaymentsNowDue(double received, double entitlement, double alreadyAssessed,
                                     double otherOverpayments) {
    return kqround(received + otherOverpayments - (entitlement + alreadyAssessed), 2, 2);
}

CT600Deductions* TaxPayableCache(std::int32_t code) { return g_caches.For(code); }

const FAC_ROW* TaxPayableFieldTable() { return g_table; }

std::int32_t ReadDeductions(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600Deductions& b = r->deductions;
    CT600Deductions* cache = TaxPayableCache(code);
    const bool thirdEdition = !CTAPStartsBeforeLegislationDate(code);
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));

    // 1-2. The stored figures.
    if (b.loaded == 1) {
        if (cache != nullptr) W() = *cache;
    } else {
        ReadControlledForeignCompanies(code, false);
        CalculateTaxChargeable(code);
        ReadTonnageTaxInfo(code, false);
        ReadInvestmentRelief(code, false);
        ReadScheduleCPart3(code, false);
        std::memset(&b, 0, sizeof b);
        ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
        if (cache != nullptr) *cache = W();
    }
    b = W();
    b.loaded = 1;

    // 3. Marginal relief for ring fence trades.
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    CT600TaxCalculation& t = r->tax_calculation;
    b.MarginalReliefRingFence = result != nullptr ? result->marginal_relief : 0.0;
    t.corporation_tax_less_ring_fence_relief = t.corporation_tax - b.MarginalReliefRingFence;

    // 4. Loans to participators: the tax due on them and the tick of box A70 when the business objects hold the
    // CTAP's loans; otherwise both stay as stored.
    if (const counted_ptr<CCorpLoan> loans =
            busobjects::GetCorpLoan(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo);
        loans != nullptr && loans->IsPopulated()) {
        const CCorpLoanTotals totals = loans->GetCorpLoansTotals();
        b.TaxPayableOnLoansToParticipators = totals.GetTaxDue(0);
        b.CT600ABoxCompleted = totals.HasReliefAfter9Months() ? 1 : 0;
    }

    // 5-6. Corporation tax chargeable, investment relief and advance corporation tax.
    // Each year's tax and the marginal relief to the penny, so that the boxes of the return add up.
    t.corporation_tax_chargeable = GetCorporationTaxChargeableLines(&g_CTaxCurrency, ctapNo).chargeable;
    b.CVSInvestmentRelief = InvestmentReliefTotal(*r);
    b.AdvanceCorporationTax = result != nullptr ? result->act_set_off : 0.0;

    // 7-8. Reliefs in terms of tax, each no more than the tax left for it to relieve whenever that tax changes (a
    // loss carried back included): community investment relief against the tax chargeable less the investment
    // relief, double taxation relief (TIOPA 2010 s.42) against what the two leave. The figures keyed stay as kept
    // (the relief's parts, the community investment relief in the CTAP's cache), so that a higher tax takes more.
    const double chargeable = t.corporation_tax_chargeable;
    b.CommunityInvestmentRelief = Floor(std::min(b.CommunityInvestmentRelief, chargeable - b.CVSInvestmentRelief));
    b.DoubleTaxationRelief =
        Floor(std::min(KeyedDoubleTaxationRelief(*r),
                       chargeable - b.CVSInvestmentRelief - b.CommunityInvestmentRelief));
    b.TotalReliefsInTermsOfTax =
        b.AdvanceCorporationTax + b.DoubleTaxationRelief + b.CVSInvestmentRelief + b.CommunityInvestmentRelief;

    // 9-10. Income tax deducted and the net liability.
    b.IncomeTaxDeducted = result != nullptr ? IncomeTaxDeductedOf(*result) : 0.0;
    b.NetCorporationTaxLiability = Floor(t.corporation_tax_chargeable - b.TotalReliefsInTermsOfTax);

    // 11. CFC tax, bank levy and bank surcharge.
    CT600ControlledForeignCompanies& cfc = r->controlled_foreign_companies;
    const double cfcCharge = cfc.charge_total;
    b.CFCTaxPayable = Above0(cfcCharge) ? cfcCharge : 0.0;
    b.CFCBankLevyAndSurchargePayable = b.CFCTaxPayable;
    if (thirdEdition) {
        cfc.bank_levy = 0.0;
        if (Above0(b.BankLevyPayable)) b.CFCBankLevyAndSurchargePayable += b.BankLevyPayable;
    } else {
        b.BankLevyPayable = 0.0;
        const double levy = cfc.bank_levy;
        if (Above0(levy)) b.CFCBankLevyAndSurchargePayable += levy;
    }
    if (Above0(b.BankSurchargePayable)) b.CFCBankLevyAndSurchargePayable += b.BankSurchargePayable;

    // 12. Tax chargeable.
    const double supplementary = thirdEdition ? RingFenceTaxAtSupplementaryRate(*r) : RingFenceSupplementaryCharge(*r);
    b.TaxChargeable = b.NetCorporationTaxLiability + b.TaxPayableOnLoansToParticipators +
                      b.CFCBankLevyAndSurchargePayable + supplementary;

    // 13. The tick is 0 unless it is 1.
    if (b.UnderlyingRateRelief != 1) b.UnderlyingRateRelief = 0;

    // 14. Tax payable or income tax repayable.
    double& taxPayable = r->reconciliation.TaxPayable;
    if (kqdoubcmp(b.IncomeTaxDeducted, b.TaxChargeable) <= 0) {
        const bool nothingDeducted = RefreshCT600AfterPageSave(code);
        taxPayable = Floor(b.TaxChargeable - b.IncomeTaxDeducted - (nothingDeducted ? 0.0 : b.LegacyDeduction));
        b.IncomeTaxRepayable = 0.0;
    } else {
        taxPayable = 0.0;
        b.IncomeTaxRepayable = Floor(b.IncomeTaxDeducted - b.TaxChargeable);
    }

    // 15. The coronavirus overpayments now due, worked out from the four figures the business objects hold for the
    // CTAP (boxes 471 to 474); without them the stored figure stands. Worked out before the self-assessment, which
    // adds them.
    if (const counted_ptr<CCoronavirusSupportSchemesAndOverpayments> coronavirus =
            busobjects::GetCoronavirusSupportSchemesAndOverpayments(g_CTaxCurrency.client_ref,
                                                                    g_CTaxCurrency.period_id, ctapNo);
        coronavirus != nullptr && coronavirus->IsPopulated())
        b.CoronavirusOverpaymentsDue = CoronavirusOverpaymentsNowDue(
            coronavirus->GetCJRSAndJSSReceived(), coronavirus->GetCJRSAndJSSEntitlement(),
            coronavirus->GetCJRSAndJSSOverpayment(), coronavirus->GetJRBAndOTHOOverpayments());

    // 16. Self-assessment of tax payable (box 528), from the third edition on: the tax payable (525), the
    // coronavirus overpayments now due (526) and the restitution tax now payable (527).
    if (thirdEdition) {
        ReadRestitutionTax(code, true);
        r->reconciliation.TaxPayableIncludingRestitutionTax =
            taxPayable + b.CoronavirusOverpaymentsDue + RestitutionTaxNowPayable(*r);
    } else {
        // Before the third edition there is no restitution tax nor coronavirus scheme: the self-assessment is
        // the tax payable.
        r->reconciliation.TaxPayableIncludingRestitutionTax = taxPayable;
    }
    return 1;
}

std::int32_t WriteDeductions(std::int32_t code, bool recompute) {
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    bool pools = true;
    if (recompute) {
        if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) {
            batch_corp_tax(&g_CTaxCurrency, result, false);
            // The page itself is still stored when the period record or a pool record was not.
            if (!GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency)) pools = false;
            if (!WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency)) pools = false;
        }
    }
    W() = r->deductions;
    // A community investment relief the last read limited to the tax keeps the figure keyed: a higher tax later
    // takes more of it. A figure changed since (one below the limit keyed on the page) is stored as it is.
    if (const CT600Deductions* kept = TaxPayableCache(code); kept != nullptr && r->deductions.loaded == 1) {
        const double limited = Floor(std::min(kept->CommunityInvestmentRelief,
                                              r->tax_calculation.corporation_tax_chargeable - r->deductions.CVSInvestmentRelief));
        if (kqdoubcmp(limited, kept->CommunityInvestmentRelief) < 0 &&
            kqdoubcmp(r->deductions.CommunityInvestmentRelief, limited) == 0)
            W().CommunityInvestmentRelief = kept->CommunityInvestmentRelief;
    }
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (IsStored(op)) r->deductions.loaded = 0;
    return op == PageStore::Failed || !pools ? 0 : 1;
}

bool Box450WithinLimit(std::int32_t code, double total) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const CT600Deductions& b = r->deductions;
    const double limit =
        r->tax_calculation.corporation_tax_chargeable - (b.CVSInvestmentRelief + b.CommunityInvestmentRelief);
    return kqdoubcmp(total, limit) < 1;
}

const char* Box450LimitMessage(std::int32_t code) {
    return CTAPStartsBeforeLegislationDate(code)
               ? "Box 73 must not be greater than Box 70 minus (the sum of Boxes 71 and 72)"
               : "Box 450 must not be greater than Box 440 minus Box 445";
}

std::vector<std::string> SurrendersAboveAvailable(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return {};
    // Each kind surrendered as group relief no more than the amount available to surrender (a trading loss what
    // the period's own claims leave of it, the second group's amounts what is beyond the gross profits, losses
    // carried forward the part from 1 April 2017 the period leaves).
    // The second group's amounts are held to what is available by the computation (CTA 2010 s.105): those are said
    // apart (HeldSurrenders), not refused.
    static_cast<void>(ReadGroupRelief(code));
    static_cast<void>(ReadLosses(code));  // always 1
    std::vector<SurrenderLimit> refused;
    for (const SurrenderLimit& l : GroupReliefSurrenderLimits(*r, *result, CTAPStartsBeforeLegislationDate(code)))
        if (!l.held) refused.push_back(l);
    return SurrenderAboveAvailableWarnings(refused);
}

namespace {

// The restriction of losses brought forward as a warning names it: the allowance and the most it lets the losses take.
std::string HeldBackBy(const BroughtForwardRestriction& b, const char* sections) {
    return "what the deductions allowance of " + fp::FormatMoney(b.allowance, 2, true) +
           " and half the profits above it (at most " + fp::FormatMoney(b.relevant_maximum, 2, true) +
           " for every loss brought forward together; CTA 2010 " + sections + ")";
}

// The losses brought forward of each kind that the restriction of losses brought forward holds back, named with what
// is taken and what is carried forward.
void SayBroughtForwardHeldBack(const ctap_datastruct& result, const CT600Struct& r, std::vector<std::string>& said) {
    const auto pounds = [](double v) { return fp::FormatMoney(v, 2, true); };
    const auto say = [&](const char* what, double broughtForward, double taken, BroughtForwardKind kind,
                         const char* sections, const char* against) {
        said.push_back(std::string(what) + " brought forward of " + pounds(broughtForward) + " are more than " +
                       HeldBackBy(BroughtForwardRestrictionOf(kind, result, r), sections) + " leaves for them; " +
                       pounds(taken) + " " + against + " and " + pounds(Floor(broughtForward - taken)) +
                       " is carried forward");
    };
    const bool across = CapitalLossRestrictionReachOf(result) == CapitalLossRestrictionReach::FromFirstApril2020;
    const double capitalTaken = CapitalLossesBroughtForwardUsed(result);
    if (kqdoubcmp(result.capital_losses_held_back, 0.0) > 0 && across) {
        // A CTAP across 1 April 2020 with its earlier gains stated: each part's gains and what they take.
        const double profits = Floor(result.total_profits) +
                               std::min(Floor(GetUtilisedAgainstTradingIncome(&result, &r)), Floor(result.sch_d_case1)) +
                               capitalTaken;
        const CapitalLossesAcrossFirstApril2020 c = CapitalLossesAcrossFirstApril2020Of(result, r, profits);
        const long end = result.ctap_end.GetDay();
        const long days = end - result.ctap_start.GetDay() + 1, later = end - taxdata::DayNumber(2020, 4, 1) + 1;
        said.push_back("capital losses brought forward of " + pounds(Floor(result.capital_losses_bf)) +
                       ": the period runs across 1 April 2020 (FA 2020 Sch 4 para 44); the gains accruing before that "
                       "date (" + pounds(c.gains_before) + ") take " + pounds(c.taken_before) +
                       " without restriction, those from it (" + pounds(c.gains_from) + ") at most the deductions "
                       "allowance of " + pounds(c.allowance) + " for the " + std::to_string(later) + " of the " +
                       std::to_string(days) + " days from 1 April 2020 and half the gains above it (CTA 2010 "
                       "s.269ZBA): " + pounds(Floor(capitalTaken - c.taken_before)) + " is set against them and " +
                       pounds(Floor(result.capital_losses_bf - capitalTaken)) + " is carried forward");
    } else if (kqdoubcmp(result.capital_losses_held_back, 0.0) > 0) {
        say("capital losses", Floor(result.capital_losses_bf), capitalTaken, BroughtForwardKind::Capital, "s.269ZBA",
            "is set against the gains");
    }
    // A CTAP across 1 April 2020 without its earlier gains stated: the restriction reaches only the deductions from
    // the gains accruing from that date, which its figures do not tell apart, so its gains take the losses whole;
    // said where gains all accruing from that date would have some held back.
    if (across && result.gains_before_april_2020_stated == 0 && kqdoubcmp(capitalTaken, 0.0) > 0) {
        const BroughtForwardRestriction b = BroughtForwardRestrictionOf(BroughtForwardKind::Capital, result, r);
        const double room = Floor(b.room);
        if (b.reaches && kqdoubcmp(capitalTaken, room) > 0)
            said.push_back(pounds(capitalTaken) +
                           " of capital losses brought forward is set against the gains in full: the period runs "
                           "across 1 April 2020 and the restriction "
                           "reaches only the gains accruing from that date (FA 2020 Sch 4 para 44), which the "
                           "period's figures do not tell apart from the earlier ones; were every gain to accrue "
                           "from 1 April 2020, the deductions allowance of " +
                           pounds(b.allowance) + " and half the profits above it would leave " + pounds(room) +
                           " for them (CTA 2010 s.269ZBA) and " + pounds(Floor(capitalTaken - room)) +
                           " would be carried forward; state the gains accruing before 1 April 2020 on Chargeable "
                           "Gains Totals for the restriction to be worked out");
    }
    // A kind whose use is keyed is the user's; one the room did not bound took all the profits let it.
    const auto bound = [&](BroughtForwardKind kind, double broughtForward, double taken) {
        const BroughtForwardRestriction b = BroughtForwardRestrictionOf(kind, result, r);
        return b.reaches && kqdoubcmp(broughtForward, taken) > 0 && kqdoubcmp(taken, b.room) >= 0;
    };
    const CT600ManagementExpenses& m = r.management_expenses;
    const double expenses = ManagementExpensesBroughtForwardUsed(r);
    if (m.utilised_overridden != 1 && bound(BroughtForwardKind::ManagementExpenses, Floor(m.bf_total), expenses))
        say("management expenses", Floor(m.bf_total), expenses, BroughtForwardKind::ManagementExpenses,
            "s.269ZB; CTA 2009 s.1223", "is taken (box 245)");
    const CT600ScheduleALossesRecord& p = r.schedule_a_losses.record;
    const double property = PropertyLossesBroughtForwardUsed(result, r);
    if (p.utilisation_kept != 1 && bound(BroughtForwardKind::Property, Floor(p.brought_forward), property))
        say("UK property losses", Floor(p.brought_forward), property, BroughtForwardKind::Property,
            "s.62(5), s.269ZB", "is taken (box 250)");
}

// The second group's amounts surrendered as keyed above what is beyond the gross profits: the computation surrenders
// only what is available, and says so.
std::vector<std::string> HeldSurrenders(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return {};
    static_cast<void>(ReadGroupRelief(code));
    static_cast<void>(ReadLosses(code));  // always 1
    const std::array<double, 4> keyed = KeyedSecondGroupSurrenders(code);
    std::vector<SurrenderLimit> held;
    for (const SurrenderLimit& l :
         GroupReliefSurrenderLimits(*r, *result, CTAPStartsBeforeLegislationDate(code), &keyed))
        if (l.held) held.push_back(l);
    return SurrenderAboveAvailableWarnings(held);
}

}  // namespace

std::vector<std::string> ReliefLimitWarnings(std::int32_t code, bool surrenders) {
    std::vector<std::string> said;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return said;
    const auto pounds = [](double v) { return fp::FormatMoney(v, 2, true); };
    const auto above = [](double keyed, double taken) { return kqdoubcmp(keyed, taken) > 0; };
    // Group relief (box 310 and box 312): the claims as the Schedule C1 header holds them.
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    const double relievable = ReliefCalculations::GroupReliefRelievableOf(code, *r);
    // The ring fence profits take no group relief (CTA 2010 s.305): a claim they limit says so.
    const double ringFence = ReliefCalculations::RingFenceProfitsLeft(code, *r, d.TradingLosses);
    const std::string profits = above(ringFence, 0.0)
                                    ? "the profits other than the ring fence profits (" + pounds(ringFence) + ")"
                                    : "the profits";
    if (above(r->schedule_c_part_1.total_claimed, d.GroupRelief))
        said.push_back("group relief claimed of " + pounds(r->schedule_c_part_1.total_claimed) + " is more than " +
                       profits + " of " + pounds(relievable) + " it may relieve; " + pounds(d.GroupRelief) +
                       " is taken (box 310)");
    const ctap_datastruct* computed = GetCTAPDataForCTAP(code);
    const bool restrictionBinds = above(r->schedule_c_part_1.total_bf_claimed, d.GroupReliefForCarriedForwardLosses) &&
                                  computed != nullptr &&
                                  BroughtForwardRestrictionOf(BroughtForwardKind::Claims, *computed, *r).reaches &&
                                  !above(CarriedForwardClaimsOf(code).room_left, d.GroupReliefForCarriedForwardLosses);
    if (restrictionBinds)
        said.push_back("group relief for carried-forward losses claimed of " +
                       pounds(r->schedule_c_part_1.total_bf_claimed) + " is more than " +
                       HeldBackBy(BroughtForwardRestrictionOf(BroughtForwardKind::Claims, *computed, *r), "s.188CK(3), s.269ZB") +
                       " leaves for it; " + pounds(d.GroupReliefForCarriedForwardLosses) + " is taken (box 312)");
    else if (above(r->schedule_c_part_1.total_bf_claimed, d.GroupReliefForCarriedForwardLosses))
        said.push_back("group relief for carried-forward losses claimed of " +
                       pounds(r->schedule_c_part_1.total_bf_claimed) + " is more than " + profits + " of " +
                       pounds(Floor(relievable - d.GroupRelief)) + " it may relieve; " +
                       pounds(d.GroupReliefForCarriedForwardLosses) + " is taken (box 312)");
    // A loss brought back from a later period (box 160) takes only what the CTAP's own loss and its group relief
    // leave (CTA 2010 s.137(4)): a figure above it, kept from before, is named with what is taken.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code);
        result != nullptr && r->trading_losses.record.utilised_overridden == 0 &&
        above(result->losses_claimed_a, 0.0) && !Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        const double own =
            std::min(Floor(r->losses.TradingLossesCaseIArising - r->group_relief_surrendered.trading_losses),
                     Floor(d.TradingLosses));
        const double taken = Floor(d.TradingLosses - own);
        if (above(result->losses_claimed_a, taken))
            said.push_back("loss brought back from a later period of " + pounds(result->losses_claimed_a) +
                           " is more than the profits of " + pounds(taken) + " the period's own loss" +
                           (above(ringFence, 0.0) ? ", its ring fence profits" : "") + " and group relief leave it; " +
                           pounds(taken) + " is taken (box 160)");
    }
    // The deficits of later periods brought back (netted in box 170) take only what the CTAP's own reliefs, its
    // group relief and a loss brought back leave of its loan relationship profits (CTA 2009 s.463, s.463E(2)): a
    // figure above it, kept from before, is named with what is taken.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code);
        result != nullptr && DeficitsBroughtBackWorked(r->schedule_d_case_3)) {
        const double kept = std::min(Floor(r->schedule_d_case_3.record.brought_back), Floor(result->loan_relationships));
        const double taken = Floor(DeficitsBroughtBackNetted(r->schedule_d_case_3));
        if (above(kept, taken))
            said.push_back("deficit brought back from a later period of " +
                           pounds(r->schedule_d_case_3.record.brought_back) +
                           " is more than the loan relationship profits of " + pounds(taken) +
                           " the period's own reliefs, group relief and loss brought back leave it; " + pounds(taken) +
                           " is taken (box 170)");
    }
    // The losses and deficits brought forward claimed against total profits take none of the ring fence profits
    // (CTA 2010 s.304(1A); CTA 2009 s.463G): a claim they limit is named with what is taken.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr && above(ringFence, 0.0)) {
        const CarriedForwardClaims claims = CarriedForwardClaimsOf(code);
        const CarriedForwardClaims withoutRingFence =
            WorkOutCarriedForwardClaims(*result, *r,
                                        ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(
                                            ReliefCalculations::AFTER_TRADING_LOSSES, code));
        if (above(withoutRingFence.deficits, claims.deficits))
            said.push_back("deficits brought forward claimed against total profits of " +
                           pounds(r->schedule_d_case_3.record.bf_utilised_against_total_profits) + " are more than " +
                           profits + " leave for them; " + pounds(claims.deficits) + " is taken");
        if (above(withoutRingFence.trading_losses, claims.trading_losses))
            said.push_back("trading losses brought forward claimed against total profits of " +
                           pounds(r->trading_losses.record.claimed_against_total_profits) + " are more than " +
                           profits + " leave for them; " + pounds(claims.trading_losses) + " is taken");
    }
    if (computed != nullptr) SayBroughtForwardHeldBack(*computed, *r, said);
    if (surrenders)
        for (std::string& surrendered : SurrendersAboveAvailable(code)) said.push_back(std::move(surrendered));
    for (std::string& held : HeldSurrenders(code)) said.push_back(std::move(held));
    // Reliefs in terms of tax (boxes 445 and 450).
    const CT600Deductions& b = r->deductions;
    const double chargeable = r->tax_calculation.corporation_tax_chargeable;
    if (const CT600Deductions* kept = TaxPayableCache(code);
        kept != nullptr && above(kept->CommunityInvestmentRelief, b.CommunityInvestmentRelief))
        said.push_back("community investment relief of " + pounds(kept->CommunityInvestmentRelief) +
                       " is more than the tax of " + pounds(Floor(chargeable - b.CVSInvestmentRelief)) +
                       " it may relieve; " + pounds(b.CommunityInvestmentRelief) + " is taken (box 445)");
    if (above(KeyedDoubleTaxationRelief(*r), b.DoubleTaxationRelief))
        said.push_back("double taxation relief of " + pounds(KeyedDoubleTaxationRelief(*r)) +
                       " is more than the tax of " +
                       pounds(Floor(chargeable - b.CVSInvestmentRelief - b.CommunityInvestmentRelief)) +
                       " it may relieve; " + pounds(b.DoubleTaxationRelief) + " is taken (box 450)");
    // A loan of an earlier period repaid, released or written off: its relief (CTA 2010 s.458) is given for the
    // period the loan was made in, by that period's return or a claim of its own, never on this CTAP's CT600A.
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    if (const counted_ptr<CCorpLoan> loans =
            busobjects::GetCorpLoan(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo);
        loans != nullptr && loans->IsPopulated()) {
        for (const counted_ptr<CCorpLoanParticipant>& p : loans->GetParticipants())
            for (const CorpLoanEntry& e : p->GetLoans()) {
                const long ctapEnd = r->company_information.ctap_end.GetDay();
                if (CorpLoanLendsNothing(e, ctapEnd)) {
                    const double keyed = e.within_9_months.GetTotal() + e.after_9_months.GetTotal();
                    if (keyed > 0.005)
                        said.push_back(pounds(keyed) + " repaid, released or written off is keyed against " + e.name +
                                       "'s loan of " + fp::FormatDate(e.date_made) +
                                       ", of which nothing is brought forward into this period nor lent in it: it "
                                       "repays no loan, so no relief is given on it (CTA 2010 s.458) and the CT600A "
                                       "does not show it");
                    continue;
                }
                if (!CorpLoanMadeEarlier(e) && e.after_9_months.GetTotal() > 0.005 &&
                    !CorpLoanReliefDueNow(e.after_9_months, ctapEnd))
                    said.push_back(
                        "the relief of " +
                        pounds(e.after_9_months.GetTotal() * CorpLoanTaxRate(e.date_made)) + " on " +
                        e.name + "'s loan of " + fp::FormatDate(e.date_made) + " (" +
                        pounds(e.after_9_months.GetTotal()) + " repaid, released or written off on " +
                        fp::FormatDate(e.after_9_months.GetDate()) +
                        ") may not be given before " +
                        fp::FormatDate(CorpLoanReliefFrom(ctapEnd, e.after_9_months.GetDate())) +
                        ", nine months after the end of the accounting period it was made in (CTA 2010 s.458(5)): "
                        "the tax on the loan is due with this return");
                if (!CorpLoanMadeEarlier(e)) continue;
                const double repaid = e.within_9_months.GetTotal() + e.after_9_months.GetTotal();
                if (!(repaid > 0.005)) continue;
                const double rate = CorpLoanTaxRate(e.date_made);
                const double relief = CorpLoanReliefOnRepayments(e);
                const long date = std::max(e.within_9_months.GetDate(), e.after_9_months.GetDate());
                said.push_back("the relief of " + pounds(relief) + " on " + e.name + "'s loan of " +
                               fp::FormatDate(e.date_made) + " (" + pounds(repaid) + " repaid, released or written off" +
                               (date != 0 ? " by " + fp::FormatDate(date) : std::string()) + ", at " +
                               fp::FormatMoney(rate * 100.0, 2) + "%) is given for the period the loan was made in, "
                               "by that period's return or a claim of its own: it is not on this return");
            }
    }
    return said;
}
