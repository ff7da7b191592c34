/*
 * Keeps quarterly instalment figures in a map held in memory for the life of the process, keyed by
 * client kind, client number, period and CTAP code. Store replaces what a key held, and reading
 * hands back a copy, or default figures where nothing was stored. Forget empties the map for all
 * clients.
 */
#include "busobjects/QuarterlyInstalmentTaxCalculation.h"

#include <cmath>
#include <map>
#include <tuple>

namespace Orba::Tax::DAL::Wrappers {

namespace {
using Key = std::tuple<std::uint8_t, std::uint32_t, long, int>;
std::map<Key, CQuarterlyInstalmentTaxCalculation>& Kept() {
    static std::map<Key, CQuarterlyInstalmentTaxCalculation> kept;
    return kept;
}
}  // namespace

CQuarterlyInstalmentTaxCalculation CQuarterlyInstalmentTaxCalculation::ReadQuarterlyInstalmentTaxCalculation(
    const PMCO_INT_REF& client, long periodId, int ctapCode) {
    const auto it = Kept().find(Key{std::uint8_t{client.kind}, std::uint32_t{client.client_no}, periodId, ctapCode});
    return it == Kept().end() ? CQuarterlyInstalmentTaxCalculation{} : it->second;
}

void CQuarterlyInstalmentTaxCalculation::Store(const PMCO_INT_REF& client, long periodId, int ctapCode,
                                               const CQuarterlyInstalmentTaxCalculation& figures) {
    Kept()[Key{std::uint8_t{client.kind}, std::uint32_t{client.client_no}, periodId, ctapCode}] = figures;
}

void CQuarterlyInstalmentTaxCalculation::Forget() { Kept().clear(); }

// Associated-company counts go to the whole-number array, rounded with halves away from zero, so
// 2.5 becomes 3. Both arrays are indexed by the same figure number, and a number out of range is
// ignored.
void CQuarterlyInstalmentTaxCalculation::Set(Figure figure, double value) {
    if (figure < 0 || figure >= kFigureCount) return;
    if (figure == CurrentAssociatedCompaniesFirst || figure == CurrentAssociatedCompaniesSecond ||
        figure == ComparativeAssociatedCompaniesFirst || figure == ComparativeAssociatedCompaniesSecond)
        wholes_[figure] = static_cast<int>(std::lround(value));
    else
        reals_[figure] = value;
}

}  // namespace Orba::Tax::DAL::Wrappers
