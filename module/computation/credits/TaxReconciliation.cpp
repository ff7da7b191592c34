/*
 * Works out the tax reconciliation's dependent rows, stores a CTAP's rows and supplies its two
 * research credit rows. The credits meet the tax in a fixed order, so each payable row needs the
 * ones worked out before it. Saving goes from the reconciliation to the CTAP's result figures and
 * then the return record, stopping at the first refusal. The research rows come from the
 * reconciliation's own credits for a start before 1 April 2015, and from the credit the R&D report
 * discharges after that.
 */
#include "computation/credits/TaxReconciliation.h"

#include <algorithm>
#include <memory>

#include "computation/CTAPComputation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "taxdata/LegislationDates.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"

namespace {
double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) >= 0 ? v : 0.0; }

constexpr std::int32_t kApril2015 = taxdata::DayNumber(2015, 4, 1);

// The credit the CTAP's R&D report discharges (the report of a CTAP from 1 April 2019 or of an earlier one).
double TotalDischarged(CT600Struct* record, const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap) {
    // The CTAP's code, not its start date, picks the report class below; the base pointer lets
    // both answer the same call, and the report is freed on return.
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    std::unique_ptr<ResearchAndDevelopmentReportInfo> info;
    if (CTAPStartsOnOrAfter1April2019(code))
        info = std::make_unique<ResearchAndDevelopmentReportInfoPostApril2019>(record, period, client, long(periodId),
                                                                               ctap, 0);
    else
        info = std::make_unique<ResearchAndDevelopmentReportInfoPreApril2019>(record, period, client, long(periodId),
                                                                              ctap, 0);
    return info->GetTotalDischarged();
}
}  // namespace

void RecalculateTaxReconciliation(TaxReconciliationRows& r, bool postApril2015CT600) {
    // Credits are used in the order A, land and life, C. With T 100, A 60, LR 50, C 30 and P 0, A
    // leaves nothing payable, 10 of LR is payable, then all 30 of C, and the overpaid row is 40.
    // Each payable takes off the earlier ones, so no amount is paid out twice.
    const double t = r.taxPayable;
    const double a = r.researchVaccinesFilms;
    const double c = r.capitalAllowancesCredit;
    const double p = r.taxAlreadyPaid;
    r.researchPayable = NotBelowZero(a - t);
    double lr = r.landRemediation;
    if (postApril2015CT600) {
        // Added to the local copy only: landRemediation keeps its keyed value, so working the rows
        // out again does not count life assurance twice.
        lr += r.lifeAssurance;
        r.landAndLifeTotal = lr;
    }
    r.landOrLifePayable = NotBelowZero((a + lr) - (r.researchPayable + t));
    r.firstYearPayable = std::max(0.0, (a + lr + c) - (t + r.researchPayable + r.landOrLifePayable));
    r.taxOutstanding = std::max(0.0, t - (a + lr + p + c));
    r.taxOverpaid = std::max(0.0, (a + lr + c + p) - t);
}

bool SaveTaxReconciliation(CTAPNo ctap, CReconciliation& reconciliation, const TaxReconciliationRows& rows) {
    reconciliation.SetTotalSchedules(rows.landRemediation);
    reconciliation.SetResearchDevTaxCreditPayable(rows.researchPayable);
    reconciliation.SetCapAllowTaxCredit(rows.capitalAllowancesCredit);
    reconciliation.SetLandRemedTaxPay(rows.landOrLifePayable);
    reconciliation.SetTaxPaid(rows.taxAlreadyPaid);
    reconciliation.SetTaxOutstand(rows.taxOutstanding);
    reconciliation.SetTaxOverpaid(rows.taxOverpaid);
    reconciliation.SetTaxRefund(rows.groupRefunds);
    reconciliation.SetLifeAssuranceCompanyTaxCredit(rows.lifeAssurance);
    // The setters above have already changed the caller's object; a refusal here stops before the
    // result and return records are touched.
    if (!reconciliation.EnsurePersisted()) return false;

    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    // A CTAP without a result record skips this step and the save still goes on.
    if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) {
        result->reconciliation_figure = rows.taxAlreadyPaid;
        if (!GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency) ||
            !WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency))
            return false;
    }
    // Last, so that a refused store cannot leave the return ahead of the stored figures. The film,
    // vaccine and research credit is written here but not to the reconciliation above.
    if (CT600Struct* record = GetCT600StructForCTAP(code)) {
        CT600Reconciliation& r = record->reconciliation;
        r.ResearchDevTaxCredit = rows.researchVaccinesFilms;
        r.TotalSchedules = rows.landRemediation;
        r.ResearchDevCreditPayable = rows.researchPayable;
        r.LandRemediationPayable = rows.landOrLifePayable;
        r.TaxAlreadyPaid = rows.taxAlreadyPaid;
        r.TaxOutstanding = rows.taxOutstanding;
        r.TaxOverpaid = rows.taxOverpaid;
        r.TaxRefund = rows.groupRefunds;
        r.CapitalAllowancesTaxCredit = rows.capitalAllowancesCredit;
    }
    return true;
}

double ReconciliationResearchVaccinesFilmsCredit(CT600Struct* record, const CReconciliation& reconciliation,
                                                 const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                                 std::int32_t start) {
    // A start on 31 March 2015 takes this branch, one on 1 April 2015 the next.
    if (start < kApril2015)
        return EarlierReturnResearchAndDevelopmentCredit(reconciliation, client, long(periodId), ctap);
    return reconciliation.GetResearchDevTaxCredit(TotalDischarged(record, client, periodId, ctap));
}

double ReconciliationResearchCredit(CT600Struct* record, const CReconciliation& reconciliation,
                                    const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                    std::int32_t start) {
    // The earlier row adds two stored credits; the later one is the discharged figure alone, the
    // same one row 545 is worked from.
    if (start < kApril2015)
        return reconciliation.GetRAndDAndVaccTaxCreditPostLegislation() + reconciliation.GetAboveTheLineTaxCredit();
    return TotalDischarged(record, client, periodId, ctap);
}
