#pragma once
// The group relief of one CTAP and one kind, as the group relief reports and sections show it: the rows of the
// client's group relief claim data of that kind (claims to or surrenders of group relief, claims to or surrenders
// of eligible unrelieved foreign tax) and their totals.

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

class GroupReliefData {
public:
    // One other company's claim or surrender.
    struct ClaimRow {
        std::string name;           // the other company's name
        fpw_DATE_VALUE periodStart; // the other company's accounting period
        fpw_DATE_VALUE periodEnd;
        std::string reference;
        double amount = 0.0;
    };
    // The losses surrendered to one company, by type of loss: trading losses total, trading losses NI, excess
    // non-trade capital allowances, non-trading losses on intangible fixed assets, non-trading loan-relationship
    // deficit, excess charges, excess property losses, excess management expenses, total, and further columns.
    struct SurrenderDetailRow {
        std::string name;
        std::array<double, 16> amounts{};
    };

    // Keeps the pointers (not owned).
    GroupReliefData(G_CURRENCY* client, CCTAP* ctap) : client_record(client), ctap(ctap) {}

    // Fills the record from the group relief claim data of the client, period and CTAP. The kind stays 0 and the
    // lists empty when the data hold nothing of the kind. False when the data could not be read (the record is
    // left empty).
    [[nodiscard]] bool Load(std::uint32_t kind);

    // Entry 8 of the detail totals (excess management expenses) and entry 9 (the total column).
    double GetExcessManagementExpensesTotal() const { return detailTotals[8]; }
    double GetGrandTotal() const { return detailTotals[9]; }

    G_CURRENCY* client_record;
    CCTAP* ctap;
    std::uint32_t kind = 0;
    std::vector<ClaimRow> claimRows;
    std::vector<SurrenderDetailRow> surrenderDetailRows;
    double claimedTotal = 0.0;
    std::array<double, 16> detailTotals{};
};
