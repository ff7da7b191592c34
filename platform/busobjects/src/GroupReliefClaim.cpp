#include "busobjects/GroupReliefClaim.h"

#include <map>
#include <tuple>

namespace Orba::Tax::DAL::Wrappers {

namespace {

using Key = std::tuple<std::uint32_t, std::uint32_t, long, std::int32_t>;

std::map<Key, GroupReliefClaim::KindData>& Claims() {
    static std::map<Key, GroupReliefClaim::KindData> claims;
    return claims;
}

bool IsSet(double amount) { return amount > 0.005 || amount < -0.005; }

}  // namespace

GroupReliefClaim::GroupReliefClaim(const PMCO_INT_REF& client, std::uint32_t periodId, long ctapCode,
                                   const IDALConnect&)
    : client_no_(client.client_no), period_id_(periodId), ctap_code_(ctapCode) {}

const GroupReliefClaim::KindData* GroupReliefClaim::Find(GroupReliefType type) const {
    const auto it = Claims().find(Key{client_no_, period_id_, ctap_code_, type});
    return it != Claims().end() ? &it->second : nullptr;
}

std::pair<bool, bool> GroupReliefClaim::GetGroupReliefDataFlags(GroupReliefType type) const {
    std::pair<bool, bool> flags{false, false};
    const KindData* data = Find(type);
    if (data == nullptr) return flags;
    for (const GroupReliefRow& row : data->rows) {
        flags.first = flags.first || IsSet(row.currentYearAmount);
        flags.second = flags.second || IsSet(row.broughtForwardAmount);
    }
    return flags;
}

std::vector<GroupReliefClaim::GroupReliefRow> GroupReliefClaim::GetGroupReliefTable(GroupReliefType type) const {
    const KindData* data = Find(type);
    return data != nullptr ? data->rows : std::vector<GroupReliefRow>{};
}

std::pair<double, double> GroupReliefClaim::GetGroupReliefTotals(GroupReliefType type) const {
    std::pair<double, double> totals{0.0, 0.0};
    if (const KindData* data = Find(type))
        for (const GroupReliefRow& row : data->rows) {
            totals.first += row.currentYearAmount;
            totals.second += row.broughtForwardAmount;
        }
    return totals;
}

std::vector<GroupReliefClaim::SurrenderDetailsRow> GroupReliefClaim::GetSurrenderDetailsTable(
    GroupReliefType type) const {
    const KindData* data = Find(type);
    return data != nullptr ? data->details : std::vector<SurrenderDetailsRow>{};
}

GroupReliefClaim::SurrenderDetailsRow GroupReliefClaim::GetSurrenderDetailsTotals(GroupReliefType type) const {
    SurrenderDetailsRow totals;
    if (const KindData* data = Find(type))
        for (const SurrenderDetailsRow& row : data->details)
            for (std::size_t i = 0; i < totals.amounts.size(); ++i) totals.amounts[i] += row.amounts[i];
    return totals;
}

void GroupReliefClaim::Store(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode, GroupReliefType type,
                             KindData data) {
    Claims()[Key{clientNo, periodId, ctapCode, type}] = std::move(data);
}

void GroupReliefClaim::Forget() { Claims().clear(); }

}  // namespace Orba::Tax::DAL::Wrappers
