/*
 * Turns the group relief claim data of one client, period and CTAP into display lines and totals.
 * Load first asks which halves, current year or brought forward, hold data, then copies the
 * company rows, and for the two group relief kinds also the analysis of losses. Lines are appended
 * and never cleared here, so one object serves one load.
 */
#include "outputs/tagged/dimensional/GroupReliefData.h"

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/GroupReliefClaim.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

using Orba::Tax::DAL::Wrappers::GroupReliefClaim;
using Orba::Tax::DAL::Wrappers::IDALConnect;

constexpr const char kLegacyPrefix[] = "(LEGACY)";

bool NotNil(double amount) { return kqdoubcmp(amount, 0.0) != 0; }

}  // namespace

// A name shorter than the prefix compares unequal and comes back whole. A space after the prefix
// stays: "(LEGACY) Acme" gives " Acme".
std::string GroupReliefData::StripLegacyPrefix(std::string name) {
    const std::string prefix = kLegacyPrefix;
    if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
    return name;
}

void GroupReliefData::Load(std::uint32_t wantedKind) {
    const long ctapCode =
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo());
    // The connection exists only while the claim is constructed; the queries below run on the
    // claim after it has gone.
    const GroupReliefClaim claim = [&] {
        const IDALConnect connection;
        return GroupReliefClaim(client_record->client_ref, client_record->period_id, ctapCode, connection);
    }();
    // A kind outside 1 to 4 is asked for as type 0.
    const auto type = static_cast<GroupReliefClaim::GroupReliefType>(wantedKind >= 1 && wantedKind <= 4 ? wantedKind
                                                                                                       : 0);
    const auto [currentYear, broughtForward] = claim.GetGroupReliefDataFlags(type);
    hasCurrentYearData = currentYear;
    hasBroughtForwardData = broughtForward;
    if (!currentYear && !broughtForward) return;
    kind = static_cast<std::int32_t>(wantedKind);

    for (const GroupReliefClaim::GroupReliefRow& row : claim.GetGroupReliefTable(type)) {
        if (!NotNil(row.currentYearAmount) && !NotNil(row.broughtForwardAmount)) continue;
        claimLines.push_back(GroupReliefLine{StripLegacyPrefix(row.companyName),
                                             fpw_DATE_VALUE::FromDay(row.periodStart),
                                             fpw_DATE_VALUE::FromDay(row.periodEnd),
                                             row.reference1 + " / " + row.reference2 + " " + row.reference3,
                                             row.currentYearAmount, row.broughtForwardAmount});
    }
    std::tie(currentYearTotal, broughtForwardTotal) = claim.GetGroupReliefTotals(type);

    hasCurrentYearDetail = false;
    hasBroughtForwardDetail = false;
    // The foreign tax kinds have no analysis by type of loss, so their detail totals stay zero.
    if (kind == static_cast<std::int32_t>(kGroupReliefEUFTClaim) ||
        kind == static_cast<std::int32_t>(kGroupReliefEUFTSurrender))
        return;
    for (const GroupReliefClaim::SurrenderDetailsRow& row : claim.GetSurrenderDetailsTable(type)) {
        surrenderDetailLines.push_back(SurrenderDetailsLine{StripLegacyPrefix(row.companyName), row.amounts});
        if (NotNil(row.amounts[8])) hasCurrentYearDetail = true;
        if (NotNil(row.amounts[14])) hasBroughtForwardDetail = true;
    }
    // The claim data hold the brought-forward trading losses NI last; the record keeps it second of the
    // brought-forward totals.
    const GroupReliefClaim::SurrenderDetailsRow totals = claim.GetSurrenderDetailsTotals(type);
    // Indexes 0 to 9 keep their place, 15 moves to 10, and 10 to 14 shift up by one. The
    // brought-forward total thus goes from 14 to 15, while the current-year total stays at 8,
    // where GetGrandTotal reads it.
    for (std::size_t i = 0; i <= 9; ++i) detailTotals[i] = totals.amounts[i];
    detailTotals[10] = totals.amounts[15];
    for (std::size_t i = 10; i <= 14; ++i) detailTotals[i + 1] = totals.amounts[i];
}
