#include "computation/UpdateCT600Values.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/FunctionalCurrency.h"
#include "btba/btba010.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/SessionGlobals.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/Assets.h"
#include "bustax/writeaccess.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/PoolBalancingByTrade.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/CTAPComputation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace {

double NotBelow0(double v) { return v < 0 ? 0.0 : v; }

// Returns of periods starting from 1 April 2015 are of the later form, which adds the life-assurance company's
// credit to the credits set against the tax.
bool UsesPostApril2015Return(const CT600Struct* r) {
    return r->company_information.ctap_start.GetDay() >= taxdata::DayNumber(2015, 4, 1);
}

// What the expenditure credit discharges of the CTAP's corporation tax (the notional tax brought forward before
// step 1, and step 1) and other liabilities (step 6).
double ExpenditureCreditSetOff(const ResearchAndDevelopmentReportInfo& info) {
    return info.GetNotionalTaxDischarged() + info.GetDischargedAgainstCorporationTax() +
           info.GetDischargedAgainstOtherLiabilities();
}

// The expenditure credit and notional tax the CTAP carries forward, as the bring forward of the next period reads
// them from the store, are those the steps give once the CTAP's liability is known: a credit brought forward and set
// against the tax is not carried forward again. Stored only when they differ, and only with write access (a
// computation without it leaves the stored figures); a failed store leaves the CTAP to be computed again.
bool KeepExpenditureCreditCarriedForward(CTAPNo ctap, const CT600Struct* returnRecord) {
    const counted_ptr<CAboveTheLine> atl =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, int(ctap), 0);
    if (!atl->EnsurePopulated(false)) return true;  // no figures: nothing carried forward
    const double credit = atl->GetExpenditureCreditCarriedForward();
    const double notional = atl->GetNotionalTaxCfwd();
    ApplyCorporationTaxLiability(*atl, returnRecord);
    if (atl->GetExpenditureCreditCarriedForward() == credit && atl->GetNotionalTaxCfwd() == notional) return true;
    if (!write_access()) return true;
    if (atl->EnsurePersisted()) return true;
    NoteComputationWriteFailed();
    return false;
}

// A return of a CTAP from 1 April 2015 keeps the expenditure credit's steps (and what they carry forward).
bool KeepsExpenditureCreditSteps(const CT600Struct* returnRecord) {
    return returnRecord->company_information.ctap_start.GetDay() >= taxdata::DayNumber(2015, 4, 1);
}

}  // namespace

void UpdateCT600Values::UpdateReconciliation(CT600Struct* returnRecord, ctap_datastruct* result,
                                             double surrenderedTaxLoss) const {
    if (returnRecord == nullptr || result == nullptr) return;
    CT600Reconciliation& c = returnRecord->reconciliation;
    const double t = c.TaxPayable;
    const bool laterForm = UsesPostApril2015Return(returnRecord);
    // From the April 2015 return the creative credits (box 540) are kept apart from the R&D credit (box 530), but
    // they are set against the tax as it is and what the tax leaves of them is paid: the credits set against the
    // tax are the two together (box 545), and their surplus over the tax is the credit payable (box 570).
    const double creativeAll = CreativeCreditsTotal(c);
    const double creative = laterForm ? creativeAll : 0.0;
    const double d = c.ResearchDevTaxCredit + creative;
    const double l = c.TotalSchedules;
    const double i = c.CISDeductions;

    const double rdPayable = NotBelow0(d - t);
    c.ResearchDevCreditPayable = rdPayable;
    // The losses given up for the credits reduce the trading losses carried forward: the loss surrendered for the
    // R&D credit, the tax adjustment, and the loss behind the land-remediation credits (16% of it, so grossed up).
    c.SurrenderedTaxLoss = surrenderedTaxLoss;
    result->rd_credit_loss_surrendered = c.SurrenderedTaxLoss;
    result->second_credit_loss_surrendered = c.TaxAdjustment;
    c.GrossedUpScheduleCredits = (c.SchATaxCredit + c.SchDITaxCredit) * 100.0 / 16.0;
    result->land_remediation_loss_surrendered = c.GrossedUpScheduleCredits;

    double repayable = NotBelow0(d + i - t);
    if (repayable > i) repayable = i;
    c.IncomeTaxRepayable = repayable;

    c.TaxAlreadyPaid = result->reconciliation_figure;
    const double x = l + (laterForm ? c.LifeAssuranceCompanyTaxCredit : 0.0);
    // From the April 2015 return the expenditure credit set against the tax is not among the R&D credits.
    const double expenditureCredit = laterForm ? c.AboveTheLineTaxCredit : 0.0;
    const double balance = t - (d + x + i + expenditureCredit + c.TaxAlreadyPaid + c.CapitalAllowancesTaxCredit);
    if (kqdoubcmp(balance, 0.0) < 0) {
        c.TaxOverpaid = -balance;
        c.TaxOutstanding = 0.0;
    } else {
        c.TaxOutstanding = balance;
        c.TaxOverpaid = 0.0;
    }

    c.LandRemediationPayable = d + l - t >= l ? NotBelow0(l) : NotBelow0(d + l - t);

    // Both payable parts are worked out afresh: with no surplus, or no credit of their kind, none is payable.
    c.PayableFilmTaxCredit = 0.0;
    c.RAndDAndVaccCreditPayable = 0.0;
    if (rdPayable > 0) {
        const double v = c.RAndDAndVaccTaxCredit;
        const double f = creativeAll;
        // The payable creative credit (box 885): on the later return the part of the creative credits the surplus
        // holds (the payable R&D credit is the surplus beyond them); on the earlier one what the surplus holds
        // beyond the R&D, above-the-line and vaccine credits within it.
        const double film =
            laterForm ? (rdPayable < f ? rdPayable : f)
                      : NotBelow0(rdPayable - c.AboveTheLineTaxCredit - v - c.VaccineTaxCredit);
        if (v > 0 && f > 0) {
            c.RAndDAndVaccCreditPayable = rdPayable < v ? rdPayable : v;
            c.PayableFilmTaxCredit = film;
        } else if (f > 0) {
            c.PayableFilmTaxCredit = film;
        } else if (v > 0) {
            c.RAndDAndVaccCreditPayable = returnRecord->repayments.PayableResearchAndDevelopmentTaxCredit;
        }
    }
}

namespace {

// The result record keeps its restricted allowances in this order.
enum RestrictedKind { kEnterpriseZones = 0, kZeroEmissionGoodsVehicles = 1, kElectricChargePoints = 2,
                      kZeroEmissionCars = 3 };

double DoubleAt(const unsigned char* block, int offset) {
    double v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

const ap_data kNoPool{};

counted_ptr<CAssetCollection> RegisterOfPeriod() {
    return busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code,
                                          g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay(),
                                          false);
}

}  // namespace

double UpdateCT600Values::GetAllAllowances(const RestrictedAllowances& values) const {
    return values.pooled_allowance + values.non_pooled_allowance;
}

// The additions of the special-rate pool: those attracting no allowance and those on which the annual investment
// allowance is claimed. The pools hold every asset of the CTAP, individually treated assets having no additions
// of their own here.
// While the pools' additions are what the register gives (nobody edited them), the figures come from the register
// itself, which also holds the individually treated assets and tells long-life plant and cars apart.
double UpdateCT600Values::GetMachineryAndPlantOnLLA(const ctap_datastruct* result) const {
    const ap_data& s = result->special_pool != nullptr ? *result->special_pool : kNoPool;
    AssetPoolsCalculation pools;
    if (!pools.HasUserEditedSpecialPoolAddition(result, s.add, s.add_aia))
        return pools.CalculateMachineryAndPlantOnLLA(RegisterOfPeriod(), result);
    return kqround(s.add + s.add_aia, 0, 0);
}

double UpdateCT600Values::GetQualExpOnMachineryAndPlantOnOtherAssets(const ctap_datastruct* result) const {
    const ap_data& g = result->general_pool != nullptr ? *result->general_pool : kNoPool;
    AssetPoolsCalculation pools;
    if (!pools.HasUserEditedGeneralPoolAddition(result, g.add, g.add_aia))
        return pools.CalculateQualExpOnMachineryAndPlantOnOtherAssets(RegisterOfPeriod(), result);
    return kqround(g.add + g.add_aia, 0, 0);
}

void UpdateCT600Values::UpdateLongLifeAssets(const ctap_datastruct* result, CT600Struct* returnRecord) const {
    CT600ChargesAndAllowances& c = returnRecord->charges_and_allowances;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const long cutover = CDatesDEvu::CA2008LTDStartDate;
    // The result record keeps the long-life pool's expenditure (f98), allowances (f96) and charges (f97).
    const double ownExpenditure = result->field_98;
    const double ownAllowances = result->field_96;
    const double ownCharges = result->field_97;
    // The trades' balancing allowances and charges apart, where the company's pool holds their net.
    const double specialAllowances = SpecialPoolAllowancesForReturn(&g_CTaxCurrency, result);
    const double specialCharges = SpecialPoolChargesForReturn(&g_CTaxCurrency, result);
    if (end < cutover) {
        c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets = ownExpenditure;
        c.MachineryAndPlantLongLifeCapitalAllowances = ownAllowances;
        c.MachineryAndPlantLongLifeBalancingCharges = ownCharges;
    } else if (start < cutover) {
        c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets = ownExpenditure + GetMachineryAndPlantOnLLA(result);
        c.MachineryAndPlantLongLifeCapitalAllowances = ownAllowances + specialAllowances;
        c.MachineryAndPlantLongLifeBalancingCharges = specialCharges + ownCharges;
    } else {
        c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets = GetMachineryAndPlantOnLLA(result);
        c.MachineryAndPlantLongLifeCapitalAllowances = specialAllowances;
        c.MachineryAndPlantLongLifeBalancingCharges = specialCharges;
    }
}

void UpdateCT600Values::UpdateCT600CapitalAllowances(int code) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    const ctap_datastruct* r = GetCTAPDataForCTAP(code);
    if (returnRecord == nullptr || r == nullptr) return;
    CT600ChargesAndAllowances& c = returnRecord->charges_and_allowances;

    c.ExpenditureOnMachineryWhereFYAIsClaimed = static_cast<std::int32_t>(r->fya_expenditure);
    c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets = GetQualExpOnMachineryAndPlantOnOtherAssets(r);
    c.CarsOutsideGeneralPoolBalancingCharges = r->motor_balancing_charges;
    UpdateLongLifeAssets(r, returnRecord);
    c.MachineryAndPlantOtherBalancingCharges = r->balancing_charges;
    c.CarsOutsideGeneralPoolCapitalAllowances = r->motor_balancing_allowances + r->motor_wda;
    c.MachineryAndPlantOtherCapitalAllowances = r->balancing_allowances + r->wda;

    // Industrial buildings: the result record's figures, or the buildings-allowance module's totals when it has
    // none; the other charges and allowances (agricultural buildings) follow the same source.
    c.IndustrialBuildingsAndStructuresBalancingCharges = r->iba_charges;
    c.IndustrialBuildingsAndStructuresCapitalAllowances = r->iba_allowances;
    bool fromModule = false;
    unsigned char totals[kBtbaTotalsSize] = {};
    if (kqdoubcmp(r->iba_charges, 0.0) == 0 && kqdoubcmp(r->iba_allowances, 0.0) == 0) {
        btba010_get_totals(g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.period_id, static_cast<int>(r->ctap_no), totals);
        c.IndustrialBuildingsAndStructuresBalancingCharges = DoubleAt(totals, kBtbaTotalsIndustrialCharges);
        c.IndustrialBuildingsAndStructuresCapitalAllowances = DoubleAt(totals, kBtbaTotalsIndustrialAllowances);
        fromModule = true;
    }
    if (kqdoubcmp(r->aba_charges, 0.0) != 0 || kqdoubcmp(r->aba_allowances, 0.0) != 0) {
        c.OtherChargesAndAllowancesBalancingCharges = r->aba_charges;
        c.OtherChargesAndAllowancesCapitalAllowances = r->aba_allowances;
    } else if (fromModule) {
        c.OtherChargesAndAllowancesBalancingCharges = DoubleAt(totals, kBtbaTotalsAgriculturalCharges);
        c.OtherChargesAndAllowancesCapitalAllowances = DoubleAt(totals, kBtbaTotalsAgriculturalAllowances);
    }

    const RestrictedAllowances* k = r->restricted_allowances;
    c.EnterpriseZonesCapitalAllowances = GetAllAllowances(k[kEnterpriseZones]);
    c.EnterpriseZonesBalancingCharges = k[kEnterpriseZones].charges;
    c.ZeroEmissionsGoodsVehiclesCapitalAllowances = GetAllAllowances(k[kZeroEmissionGoodsVehicles]);
    c.ZeroEmissionsGoodsVehiclesBalancingCharges = k[kZeroEmissionGoodsVehicles].charges;
    c.ElectricChargePointsAllowances = GetAllAllowances(k[kElectricChargePoints]);
    c.ElectricChargePointsCharges = k[kElectricChargePoints].charges;
    c.ZeroEmissionsCarsCapitalAllowances = GetAllAllowances(k[kZeroEmissionCars]);
    c.ZeroEmissionsCarsBalancingCharges = k[kZeroEmissionCars].charges;
}

void UpdateCT600Values::UpdateCT600Reconciliation(int code) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    ctap_datastruct* r = GetCTAPDataForCTAP(code);
    if (returnRecord == nullptr) return;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    const counted_ptr<CReconciliation> reconciliation = busobjects::GetReconciliation(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, int(ctap), GetCTAPStartDate(code), GetCTAPEndDate(code),
        0);
    // The pages the reconciliation depends on run computation steps when they are read; within a computation (whose
    // profits step refreshes the reconciliation) the figures are taken as they stand, so that the steps do not run
    // again inside the one in hand.
    if (!IsCTAPComputationRunning()) {
        ReadRingFenceTrades(code, false);
        ReadDeductions(code);
        ReadIncome(code);
        ReadDeductionsAndReliefs(code);
    }
    UpdateReconciliation(returnRecord, r, reconciliation->GetSurrTaxLoss());
}

void RefreshCT600TaxReconciliation(int code) {
    if (GetCT600StructForCTAP(code) == nullptr) return;
    static_cast<void>(ReadDeductions(code));  // answers 1 whatever it finds
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    const UpdateCT600Values update;
    update.UpdateCT600ReconciliationFromBusinessObject(
        code, busobjects::GetReconciliation(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, int(ctap),
                                            GetCTAPStartDate(code), GetCTAPEndDate(code), 0));
    update.UpdateCT600Reconciliation(code);
}

bool SettleExpenditureCreditCarriedForward(int code) {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr || !KeepsExpenditureCreditSteps(returnRecord)) return true;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    const counted_ptr<CAboveTheLine> atl =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, int(ctap), 0);
    if (!ClaimsExpenditureCredit(*atl)) return true;
    returnRecord->deductions.loaded = 0;
    static_cast<void>(ReadDeductions(code));  // answers 1 whatever it finds
    return KeepExpenditureCreditCarriedForward(ctap, returnRecord);
}

bool BringExpenditureCreditIntoNextCTAP(int code) {
    const int ctap = int(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    const counted_ptr<CAboveTheLine> next =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap + 1, 0);
    const bool held = next->EnsurePopulated(false);
    const double credit = next->GetPrevExpenditureCreditCfwd(0);
    const double notional = next->GetPrevNotionalTaxCfwd(0);
    if (kqdoubcmp(next->GetBfwdExpenditureCredit(), credit) == 0 && kqdoubcmp(next->GetNotionalTaxBfwd(), notional) == 0)
        return true;
    if (!held && credit == 0.0 && notional == 0.0) return true;
    if (!write_access()) return true;  // a computation without write access leaves the stored figures
    next->SetBfwdExpenditureCredit(credit);
    next->SetNotionalTaxBfwd(notional);
    if (next->EnsurePersisted()) return true;
    NoteComputationWriteFailed();
    return false;
}

void UpdateCT600Values::UpdateCT600ReconciliationFromBusinessObject(
    int code, const counted_ptr<CReconciliation>& reconciliation) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr || reconciliation == nullptr) return;
    // A theatre, orchestra or museums credit is computed and filed at the rate the law gives the CTAP, whatever rate
    // was stored with it.
    CReconciliation held = *reconciliation;
    held.TakeLawsCreditRates(static_cast<std::int32_t>(GetCTAPStartDate(code)),
                             static_cast<std::int32_t>(GetCTAPEndDate(code)));
    const CReconciliation& b = held;
    CT600Reconciliation& c = returnRecord->reconciliation;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);

    // 1. The R&D credit: the above-the-line and the SME's payable credits before April 2015, else what is left of the
    // R&D credits once they have discharged other liabilities; from April 2015 the expenditure credit set against the
    // tax and other liabilities is a credit of its own.
    double expenditureCreditSetOff = 0.0;
    if (returnRecord->company_information.ctap_start.GetDay() < taxdata::DayNumber(2015, 4, 1)) {
        c.ResearchDevTaxCredit = EarlierReturnResearchAndDevelopmentCredit(b, g_CTaxCurrency.client_ref,
                                                                           long(g_CTaxCurrency.period_id), ctap);
    } else if (CTAPStartsOnOrAfter1April2019(code)) {
        const ResearchAndDevelopmentReportInfoPostApril2019 info(returnRecord, g_CTaxCurrency.account_period,
                                                                 g_CTaxCurrency.client_ref,
                                                                 long(g_CTaxCurrency.period_id), ctap, 0);
        c.ResearchDevTaxCredit = b.GetResearchDevTaxCredit(info.GetRAndDCreditRemaining());
        expenditureCreditSetOff = ExpenditureCreditSetOff(info);
        // A store refused has been reported, and the CTAP left to be computed again.
        static_cast<void>(KeepExpenditureCreditCarriedForward(ctap, returnRecord));
    } else {
        const ResearchAndDevelopmentReportInfoPreApril2019 info(returnRecord, g_CTaxCurrency.account_period,
                                                                g_CTaxCurrency.client_ref,
                                                                long(g_CTaxCurrency.period_id), ctap, 0);
        c.ResearchDevTaxCredit = b.GetResearchDevTaxCredit(info.GetRAndDCreditRemaining());
        expenditureCreditSetOff = ExpenditureCreditSetOff(info);
        // A store refused has been reported, and the CTAP left to be computed again.
        static_cast<void>(KeepExpenditureCreditCarriedForward(ctap, returnRecord));
    }

    // 2. The figures of the business objects.
    c.TotalSchedules = b.GetTotalSchedules();
    c.LandRemediationPayable = b.GetLandRemedTaxPay();
    if (const ctap_datastruct* r = GetCTAPDataForCTAP(code)) c.TaxAlreadyPaid = r->reconciliation_figure;
    c.TaxOutstanding = b.GetTaxOutstand();
    c.TaxOverpaid = b.GetTaxOverpaid();
    c.TaxRefund = b.GetTaxRefund();
    c.RAndDAndVaccTaxCredit = b.GetRAndDAndVaccTaxCredit() + b.GetRAndDAndVaccTaxCreditPostLegislation();
    c.CISDeductions = b.GetCISDed();
    c.SchATaxCredit = b.GetSchATaxCredit();
    c.SchDITaxCredit = b.GetSchDITaxCredit();
    c.TaxAdjustment = b.GetTaxAdjustment();
    CT600CreditPair* pairs[kCreativeSectorCount] = {
        &c.Film,       &c.Drama,      &c.Documentary,     &c.Animation, &c.Television,      &c.ChildrensProgramming,
        &c.VideoGames, &c.TheatreTouring, &c.TheatreMainRate, &c.Orchestra, &c.PermanentMuseum, &c.TouringMuseum};
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        pairs[s]->TaxCredit = b.GetTaxCredit(CreativeSector(s));
        pairs[s]->PayableCreditRate = b.GetPayableCreditRate(CreativeSector(s));
    }
    c.VaccineTaxCredit = b.GetVaccineTaxCredit();
    c.LifeAssuranceCompanyTaxCredit = b.GetLifeAssuranceCompanyTaxCredit();
    c.RAndDTaxCreditsSurrenderedToCompany = b.GetResearchAndDevelopmentTaxCreditsSurrenderedToTheCompany();
    c.AboveTheLineTaxCredit = b.GetAboveTheLineTaxCredit() + expenditureCreditSetOff;
    c.CapitalAllowancesTaxCredit = GetCTAPEndDate(code) >= CDatesDEvu::CA2008LTDStartDate ? b.GetCapAllowTaxCredit() : 0.0;

    // 3. Taken from the business objects.
    c.FromBusinessObjects = 1;
}

void UpdateCT600Values::UpdateCT600CapAllowancesClaimsFromBusinessObject(
    int code, const counted_ptr<CClaimsForCapitalAllowances>& claims) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr) return;
    CT600ChargesAndAllowances& c = returnRecord->charges_and_allowances;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    unsigned char renovation[kBtbaRenovationSize] = {};
    btba010_get_BPRA_improvements(g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.period_id, int(ctap), renovation);
    c.BusinessPremisesRenovationCapitalAllowances =
        DoubleAt(renovation, kBtbaRenovationImprovements) + DoubleAt(renovation, kBtbaRenovationAllowance);
    c.BusinessPremisesRenovationBalancingCharges =
        claims != nullptr && claims->IsPopulated() && !(c.BusinessPremisesRenovationCapitalAllowances > 0)
            ? claims->GetBusinessPremisesRenovationBC()
            : 0.0;
}

void UpdateCT600Values::UpdateCT600CapAllowancesFromBusinessObject(
    int code, const counted_ptr<CCapitalAllowances>& allowances) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr || allowances == nullptr) return;
    const CCapitalAllowances& a = *allowances;
    CT600EnhancedExpenditure& e = returnRecord->enhanced_expenditure;
    // The size the page stored, or the company's business size: a claim keyed on another page (the credit's own
    // page, the R&D overview) is filed under the company's size as well.
    e.CompanySize = RAndDCompanySize(a.GetCompanySize(), static_cast<std::int32_t>(GetCTAPStartDate(code)));
    CT600EnhancedPair* pairs[kEnhancedSectorCount] = {
        &e.Films,      &e.Drama,          &e.Documentary,     &e.Animation, &e.Television,    &e.ChildrensProgramming,
        &e.VideoGames, &e.TheatreTouring, &e.TheatreMainRate, &e.Orchestra, &e.TouringMuseum, &e.PermanentMuseum};
    for (int s = 0; s < kEnhancedSectorCount; ++s) {
        pairs[s]->EnhancedExpenditure = a.GetEnhancedExpenditureCT600(EnhancedSector(s));
        pairs[s]->AdjDI = a.GetEnhancedExpenditureAdjDI(EnhancedSector(s));
    }
    e.LandRemEnhancedExpenditureCT600 = a.GetLandRemEnhancedExpenditureCT600();
    e.LandRemEnhancedExpenditureAdjDI = a.GetLandRemEnhancedExpenditureAdjDI();
    e.LandRemEnhancedExpenditureAdjSchA = a.GetLandRemEnhancedExpenditureAdjSchA();
    e.RAndDAndFilmsTotal = a.GetRAndDAndFilmsTotal();
    const long start = GetCTAPStartDate(code);
    const long end = GetCTAPEndDate(code);
    e.RAndD = a.GetRAndD(start, end);
    e.SubconResearchExpenditure = a.GetSubconResearchExpenditure(start, end);
    e.VaccineResearch = a.GetVaccineResearch(start, end);
    e.RAndDEnhancedExpenditureAdjDI = a.GetRAndDEnhancedExpenditureAdjDI();
    e.SubconResearchExpenditureAdjDI = a.GetSubconResearchExpenditureAdjDI();
    e.VaccineResearchDeductionAdjDI = a.GetVaccineResearchDeductionAdjDI();
}

void UpdateCT600Values::UpdateCT600ExchangeRateFromBusinessObject(int code,
                                                                  const counted_ptr<CExchangeRate>& rate) const {
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr) return;
    CT600ExchangeRate& x = returnRecord->exchange_rate;
    const double value = rate != nullptr ? rate->GetExchangeRate() : 0.0;
    x.exchange_rate = value > 0 ? value : 1.0;

    // The note belongs to a client whose accounts are kept in another currency.
    const std::string currency = GetPostingCurrencyCode();
    if (acc_block == nullptr || CAccountTotalHelper::GetPostingCurrency() == 0 || currency.empty() ||
        currency == "GBP")
        return;
    std::string note = rate != nullptr ? rate->GetDefaultNote() : std::string();
    if (note.empty()) {
        char fixed[16];
        std::snprintf(fixed, sizeof fixed, "%.4f", x.exchange_rate);
        note = "The annual accounts have been prepared in " + currency +
               ". The values as per the financial statements as calculated on the corporation tax computation "
               "report has been converted at an exchange rate of \u00A31.00GBP = " +
               fixed;
    }
    const std::size_t n = recordstore::fac::Utf8Cut(note.c_str(), note.size(), sizeof x.functional_currency_note - 1);
    std::memcpy(x.functional_currency_note, note.data(), n);
    x.functional_currency_note[n] = '\0';
}

void UpdateCT600Values::RefreshPostingCollectionWithConversionRate() const {
    ClientSetup(&g_CTaxCurrency).RefreshPostings();
}
