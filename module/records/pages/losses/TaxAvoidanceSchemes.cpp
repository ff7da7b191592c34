#include "records/pages/losses/TaxAvoidanceSchemes.h"

#include <utility>

namespace {
TaxAvoidanceSchemeSource& Source() {
    static TaxAvoidanceSchemeSource source;
    return source;
}
}  // namespace

std::vector<TaxAvoidanceScheme> TaxAvoidanceSchemesOf(const PMCO_INT_REF& client, std::uint32_t periodId) {
    return Source() ? Source()(client, periodId) : std::vector<TaxAvoidanceScheme>{};
}

void SetTaxAvoidanceSchemeSource(TaxAvoidanceSchemeSource source) { Source() = std::move(source); }
