// The group relief claim data of a client (`GroupReliefClaim`): for one client, period and CTAP, the other
// companies of the group that the company claims group relief from or surrenders it to, by kind (claims to group
// relief, surrenders as group relief, claims to and surrenders of eligible unrelieved foreign tax), with the
// analysis of the losses surrendered by type of loss. The data flags, the totals and the analysis totals are
// worked out from the rows.
//
// Record file bogrclm.kql in the data folder (280-byte records, packed, little-endian), one record a line:
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP code (6, 7, 13, 14) | 12 u32 line number (from 1)
//    16 u8 kind (1-4) | 17 u8 line type (1 a company of the claims table, 2 a company of the analysis) | 18 2 bytes 0
//    20 char[56] company name (UTF-8, NUL-padded) | 76 i32 the company's period start | 80 i32 its end (day numbers)
//    84 char[16] reference part 1 | 100 char[16] part 2 | 116 char[16] part 3 (each NUL-terminated)
//   132 double current-year amount | 140 double brought-forward amount (claims table)
//   148 sixteen doubles, the analysis amounts in the order of `SurrenderDetailsRow` (analysis)
//   276 4 bytes 0
//   key 0 = {client, period id, CTAP code, line number}, unique. Lines are read in line-number order.
// A missing file holds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sharedtypes/dalconnect.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kGroupReliefClaimsFile = "bogrclm.kql";
inline constexpr int kGroupReliefClaimsRecordLength = 280;
inline constexpr int kGroupReliefClaimsKeyLength = 16;
inline constexpr int kGroupReliefCompanyNameBytes = 56;
inline constexpr int kGroupReliefReferencePartBytes = 15;  // and the terminator

// The other company's tax reference as the return takes it: parts 2 and 3 joined, as keyed (part 1, the office, is
// the printed form's alone). The return's page keeps at most 4 characters of part 1 and 6 of parts 2 and 3; the
// return takes 8 to 20 letters and digits. Empty when the reference can be filed as keyed (or none is keyed: whether
// one is needed is asked before the return is made), else why not.
// Part `number` (1 to 3) of the reference alone: empty when it is letters and digits within its field.
inline std::string GroupReliefReferencePartProblem(int number, const std::string& part) {
    const std::string which = "part " + std::to_string(number) + " of the tax reference";
    for (const char c : part)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return which + " holds other than letters and digits";
    const std::size_t width = number == 1 ? 4 : 6;
    if (part.size() > width)
        return which + " is longer than the " + std::to_string(width) + " characters the return's page keeps";
    return {};
}
inline std::string GroupReliefReferenceProblem(const std::string& part1, const std::string& part2,
                                               const std::string& part3) {
    if (part1.empty() && part2.empty() && part3.empty()) return {};
    const std::string* parts[3] = {&part1, &part2, &part3};
    for (int k = 0; k < 3; ++k)
        if (std::string wrong = GroupReliefReferencePartProblem(k + 1, *parts[k]); !wrong.empty()) return wrong;
    const std::size_t joined = part2.size() + part3.size();
    if (joined < 8 || joined > 20)
        return "the tax reference the return takes (parts 2 and 3 together, " + std::to_string(joined) +
               " characters) is not 8 to 20 letters and digits";
    return {};
}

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

    // ctapCode: 6, 7, 13 or 14 for CTAPs 1 to 4. Reads the CTAP's lines; a file that cannot be read throws
    // std::runtime_error, as the managed wrapper does when its store fails.
    GroupReliefClaim(const PMCO_INT_REF& client, std::uint32_t periodId, long ctapCode, const IDALConnect& connection);

    // (current-year data present, brought-forward data present).
    std::pair<bool, bool> GetGroupReliefDataFlags(GroupReliefType type) const;
    std::vector<GroupReliefRow> GetGroupReliefTable(GroupReliefType type) const;
    // (current-year total, brought-forward total) of the claims table.
    std::pair<double, double> GetGroupReliefTotals(GroupReliefType type) const;
    std::vector<SurrenderDetailsRow> GetSurrenderDetailsTable(GroupReliefType type) const;
    // The sixteen totals of the analysis, in the order of its rows.
    SurrenderDetailsRow GetSurrenderDetailsTotals(GroupReliefType type) const;

    // Puts one kind of one CTAP in place of what was kept of it. False when the store refuses.
    [[nodiscard]] static bool Store(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode,
                                    GroupReliefType type, KindData data);
    // Puts every kind of one CTAP in place of everything kept of the CTAP (kinds left out keep nothing).
    [[nodiscard]] static bool StoreCTAP(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode,
                                        const std::map<GroupReliefType, KindData>& kinds);
    // Drops every line kept in the data folder.
    static void Forget();

private:
    const KindData* Find(GroupReliefType type) const;

    std::map<GroupReliefType, KindData> kinds_;
};

}  // namespace Orba::Tax::DAL::Wrappers
