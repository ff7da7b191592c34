#include "computation/InstalmentFinding.h"

#include "bustaxperiod/AccountPeriod.h"
#include "computation/CompDriver.h"
#include "computation/CorporationTaxComputation.h"
#include "practice/QuarterlyInstalmentPayments.h"
#include "sharedtypes/ClientAccountFigures.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "sharedtypes/client.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

// The company as the plan weighs it for one computed CTAP of the loaded client.
instalments::InstalmentCompany CompanyOf(const ctap_datastruct& r, bool largeBefore) {
    instalments::InstalmentCompany c;
    c.start = r.ctap_start.GetDay();
    c.end = r.ctap_end.GetDay();
    const std::int32_t code = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(static_cast<int>(r.ctap_no))));
    const CT600Struct* ret = GetCT600StructForCTAP(code);
    c.profits = r.pcct + (ret != nullptr ? ret->tax_calculation.franked_investment_income : 0.0);
    c.liability = GetCorporationTaxChargeableLines(&g_CTaxCurrency, static_cast<int>(r.ctap_no)).chargeable;
    c.companies = InstalmentThresholdCompaniesOf(r);
    c.large_before = largeBefore;
    return c;
}

// The comparative answer settled for the first CTAP of a period of a client.
struct SettledLargeBefore {
    std::uint32_t client_no = 0;
    std::uint32_t period_id = 0;
    bool large = false;
};
SettledLargeBefore g_settled;

bool SettledFor(const G_CURRENCY& client) {
    return g_settled.client_no != 0 && g_settled.client_no == client.client_ref.client_no &&
           g_settled.period_id == client.period_id;
}

bool EarlierPeriodOfLoadedClient() {
    G_CURRENCY probe{};
    probe.client_no = g_CTaxCurrency.client_ref.client_no;
    probe.client_ref = g_CTaxCurrency.client_ref;
    return AccountPeriodHelper().GetPeriodNumber(&probe, g_CTaxCurrency.period_end.GetDay(), true) > 0;
}

}  // namespace

InstalmentFinding FindInstalmentsOfCTAP(std::int32_t ctapCode) {
    InstalmentFinding f;
    const ctap_datastruct* r = GetCTAPDataForCTAP(ctapCode);
    if (r == nullptr || r->computed != 1) return f;
    bool kept = false;
    if (practice::StoredLargeBefore(g_CTaxCurrency.client_ref.client_no, static_cast<long>(g_CTaxCurrency.period_id),
                                    ctapCode, &kept)) {
        f.large_before = kept;
    } else {
        const ctap_datastruct* before = nullptr;
        for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr && c != r; c = c->next) before = c;
        if (before != nullptr && before->computed == 1) {
            // Large then means profits above that CTAP's own threshold, whatever its liability.
            const instalments::InstalmentCompany company = CompanyOf(*before, true);
            f.large_before = company.profits > instalments::PlanQuarterlyInstalments(company).large_threshold;
        } else if (SettledFor(g_CTaxCurrency)) {
            f.large_before = g_settled.large;
        } else {
            f.large_before = EarlierPeriodOfLoadedClient();
        }
    }
    f.plan = instalments::PlanQuarterlyInstalments(CompanyOf(*r, f.large_before));
    f.known = true;
    return f;
}

std::int32_t InstalmentAnswerOfReturn(std::int32_t ctapCode, const InstalmentFinding& finding) {
    const std::int32_t size = finding.ReturnSize();
    return CTAPStartsOnOrAfter1April2019(ctapCode) ? size : (size != 0 ? 1 : 0);
}

void SettleLargeBeforeOfFirstCTAP() {
    G_CURRENCY& loaded = g_CTaxCurrency;
    constexpr std::int32_t kFirstCTAP = 6;
    if (loaded.client_ref.client_no == 0 || SettledFor(loaded)) return;
    const ctap_datastruct* first = GetCTAPDataForCTAP(kFirstCTAP);
    if (first == nullptr || first->computed != 1 || !EarlierPeriodOfLoadedClient()) return;
    bool kept = false;
    if (practice::StoredLargeBefore(loaded.client_ref.client_no, static_cast<long>(loaded.period_id), kFirstCTAP,
                                    &kept))
        return;
    // Only where the answer changes the plan: a company not large now, or large whatever it was before, needs
    // no other period computed.
    instalments::InstalmentCompany company = CompanyOf(*first, true);
    const instalments::CompanySize largeBefore = instalments::PlanQuarterlyInstalments(company).size;
    company.large_before = false;
    if (instalments::PlanQuarterlyInstalments(company).size == largeBefore) return;

    PMCO_INT_REF client = loaded.client_ref;
    const std::uint32_t periodId = loaded.period_id;
    ClientAccountFigures figures;
    const bool known =
        CTaxCompDriver::GetClientAccountPreviousAPFigures(client, static_cast<long>(periodId), kFirstCTAP, figures);
    g_settled = {client.client_no, periodId, practice::LargeInComparativeCTAP(figures, known)};
}
