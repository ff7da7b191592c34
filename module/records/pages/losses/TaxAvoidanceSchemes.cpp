/*
 * Answers the schemes of a client's period as plain copies, taken from an installed source
 * function when there is one, otherwise by walking the shared container. The container is held
 * just for the walk, so the answered entries stay valid after it is released. An installed source
 * replaces the container entirely; the two are not merged.
 */
#include "records/pages/losses/TaxAvoidanceSchemes.h"

#include <utility>

#include "records/pages/losses/TaxAvoidanceDataAccess.h"

namespace {
TaxAvoidanceSchemeSource& Source() {
    // Built on first use, so a source can be installed during another unit's static
    // initialisation.
    static TaxAvoidanceSchemeSource source;
    return source;
}

// The schemes as the shared container holds them (with what a list screen open now has changed).
std::vector<TaxAvoidanceScheme> StoredSchemes(const PMCO_INT_REF& client, std::uint32_t periodId) {
    std::vector<TaxAvoidanceScheme> out;
    // Released on both ways out, including the early return without a container.
    const TaxAvoidanceContainerHold hold(client, static_cast<long>(periodId));
    if (hold.get() == nullptr) return out;
    for (std::size_t i = 0; i < hold.get()->Size(); ++i) {
        const TaxAvoidanceData_Corp* s = hold.get()->Scheme(i);
        if (s == nullptr) continue;
        TaxAvoidanceScheme scheme;
        scheme.ctap_code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(s->GetCTAPNo(), false));
        scheme.period_id = s->GetPeriodNumber();
        scheme.valid = s->IsValid();
        scheme.reference = s->GetRef();
        scheme.advantage_period_end = AccountingPeriodEndOf(client.client_no, s->GetAccountingPeriod());
        out.push_back(std::move(scheme));
    }
    return out;
}
}  // namespace

std::vector<TaxAvoidanceScheme> TaxAvoidanceSchemesOf(const PMCO_INT_REF& client, std::uint32_t periodId) {
    return Source() ? Source()(client, periodId) : StoredSchemes(client, periodId);
}

void SetTaxAvoidanceSchemeSource(TaxAvoidanceSchemeSource source) { Source() = std::move(source); }
