// The group relief claim data of a client (`GroupReliefClaim`): for one client, period and CTAP, the other
// companies of the group that the company claims group relief from or surrenders it to, by kind (claims to group
// relief, surrenders as group relief, claims to and surrenders of eligible unrelieved foreign tax), with the
// analysis of the losses surrendered by type of loss.
//
// This version keeps the claims in the process: `Store` puts one kind of one CTAP in place of what was there,
// `Forget` drops everything. The data flags, the totals and the analysis totals are worked out from the rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sharedtypes/dalconnect.h"
#include "sharedtypes/recordkeys.h"

namespace Orba::Tax::DAL::Wrappers {

class GroupReliefClaim {
public:
    enum GroupReliefType : std::int32_t { None = 0, Claim = 1, Surrender = 2, EUFTClaim = 3, EUFTSurrender = 4 };

    // One other company of the claims table.
    struct GroupReliefRow {
        std::string companyName;
        std::int32_t periodStart = 0;  // day numbers
        std::int32_t periodEnd = 0;
        std::string reference1;
        std::string reference2;
        std::string reference3;
        double currentYearAmount = 0.0;
        double broughtForwardAmount = 0.0;
    };
    // One company of the analysis of the losses surrendered: 0 to 8 the current year's trading losses total,
    // trading losses NI, excess non-trade capital allowances, non-trading losses on intangible fixed assets,
    // non-trading deficit on loan relationships, excess charges, excess property losses, excess management
    // expenses and total; 9 the brought-forward trading losses total, 10 loan relationships deficit, 11 property
    // losses, 12 excess management expenses, 13 non-trading loss on fixed assets, 14 brought-forward total,
    // 15 brought-forward trading losses NI.
    struct SurrenderDetailsRow {
        std::string companyName;
        std::array<double, 16> amounts{};
    };
    // What is kept of one kind of one CTAP.
    struct KindData {
        std::vector<GroupReliefRow> rows;
        std::vector<SurrenderDetailsRow> details;
    };

    // ctapCode: 6, 7, 13 or 14 for CTAPs 1 to 4.
    GroupReliefClaim(const PMCO_INT_REF& client, std::uint32_t periodId, long ctapCode, const IDALConnect& connection);

    // (current-year data present, brought-forward data present).
    std::pair<bool, bool> GetGroupReliefDataFlags(GroupReliefType type) const;
    std::vector<GroupReliefRow> GetGroupReliefTable(GroupReliefType type) const;
    // (current-year total, brought-forward total) of the claims table.
    std::pair<double, double> GetGroupReliefTotals(GroupReliefType type) const;
    std::vector<SurrenderDetailsRow> GetSurrenderDetailsTable(GroupReliefType type) const;
    // The sixteen totals of the analysis, in the order of its rows.
    SurrenderDetailsRow GetSurrenderDetailsTotals(GroupReliefType type) const;

    static void Store(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode, GroupReliefType type,
                      KindData data);
    static void Forget();

private:
    const KindData* Find(GroupReliefType type) const;

    std::uint32_t client_no_;
    std::uint32_t period_id_;
    long ctap_code_;
};

}  // namespace Orba::Tax::DAL::Wrappers
