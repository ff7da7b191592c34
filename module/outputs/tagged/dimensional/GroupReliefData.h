#pragma once
// The group relief of one CTAP and one kind, as the group relief reports and sections show it: the rows of the
// client's group relief claim data of that kind (claims to or surrenders of group relief, claims to or surrenders
// of eligible unrelieved foreign tax), the analysis of the losses surrendered by type of loss, and their totals.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

// The kinds of group relief.
inline constexpr std::uint32_t kGroupReliefClaim = 1;
inline constexpr std::uint32_t kGroupReliefSurrender = 2;
inline constexpr std::uint32_t kGroupReliefEUFTClaim = 3;
inline constexpr std::uint32_t kGroupReliefEUFTSurrender = 4;

// One other company of the claims table.
struct GroupReliefLine {
    std::string companyName;  // without a leading "(LEGACY)"
    fpw_DATE_VALUE periodStart{};
    fpw_DATE_VALUE periodEnd{};
    std::string reference;  // part 1 + " / " + part 2 + " " + part 3
    double currentYearAmount = 0.0;
    double broughtForwardAmount = 0.0;
};

// One company of the analysis of the losses surrendered. The amounts in the order the claim data give them: 0 to
// 8 the current year (8 its total), 9 brought-forward trading losses total, 10 loan relationships deficit,
// 11 property losses, 12 excess management expenses, 13 non-trading loss on fixed assets, 14 brought-forward
// total, 15 brought-forward trading losses NI.
struct SurrenderDetailsLine {
    std::string companyName;
    std::array<double, 16> amounts{};
};

class GroupReliefData {
public:
    // Keeps the pointers (not owned).
    GroupReliefData(G_CURRENCY* client, CCTAP* ctap) : client_record(client), ctap(ctap) {}

    // Fills the record for one kind from the group relief claim data of the client, period and CTAP. The kind
    // stays 0 when the data hold nothing of it. Whatever the claim data raise passes to the caller.
    void Load(std::uint32_t kind);

    bool HasCurrentYearData() const { return hasCurrentYearData; }
    bool HasBroughtForwardData() const { return hasBroughtForwardData; }
    double GetExcessChargesTotal() const { return detailTotals[5]; }
    double GetExcessPropertyLossesTotal() const { return detailTotals[6]; }
    double GetExcessManagementExpensesTotal() const { return detailTotals[7]; }
    double GetGrandTotal() const { return detailTotals[8]; }

    // The name without one leading "(LEGACY)" (exact case); nothing else changes.
    static std::string StripLegacyPrefix(std::string name);

    G_CURRENCY* client_record;
    CCTAP* ctap;
    std::int32_t kind = 0;
    bool hasBroughtForwardData = false;
    bool hasCurrentYearData = false;
    std::vector<GroupReliefLine> claimLines;
    std::vector<SurrenderDetailsLine> surrenderDetailLines;
    double currentYearTotal = 0.0;
    double broughtForwardTotal = 0.0;
    // Current year: trading losses total, trading losses NI, excess non-trade capital allowances, non-trading
    // losses on intangible fixed assets, non-trading loan-relationship deficit, excess charges, excess property
    // losses, excess management expenses, total; brought forward: trading losses total, trading losses NI, loan
    // relationships deficit, property losses, excess management expenses, non-trading loss on fixed assets, total.
    std::array<double, 16> detailTotals{};
    bool hasCurrentYearDetail = false;
    bool hasBroughtForwardDetail = false;
};
