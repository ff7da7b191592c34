/*
 * Loads the structures of one CTAP through the allowance wrapper and adds up six of their amounts
 * by trade. Fill starts from an empty record, so calling it again replaces the figures instead of
 * adding to them. The list and the totals are filled or emptied together, and the getters read
 * whatever the last Fill left.
 */
#include "outputs/tagged/dimensional/StructuresAndBuildingsAllowanceData.h"

#include <exception>
#include <string>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"

namespace {
constexpr const char* kSource = "StructuresAndBuildingsAllowanceData.cpp";
}  // namespace

void StructuresAndBuildingsAllowanceData::Clear() {
    structures.clear();
    for (auto* totals : {&qualifying_expenditure_totals, &wdv_brought_forward_totals, &wda_totals,
                         &notional_wda_totals, &wdv_carried_forward_totals, &disposal_proceeds_totals})
        totals->clear();
}

bool StructuresAndBuildingsAllowanceData::Fill() {
    Clear();
    // A missing client or CTAP counts as success with nothing loaded; HasStructures tells this
    // apart from a filled record.
    if (client_record == nullptr || ctap == nullptr) return true;
    try {
        StructuresAndBuildingsAllowanceWrapper wrapper(client_record->client_ref.client_no, client_record->period_id,
                                                       client_record->version2 != 0,
                                                       client_record->period_start.GetDay(),
                                                       client_record->period_end.GetDay());
        wrapper.SetSelectedCtapNo(static_cast<int>(ctap->GetCTAPNo()));
        wrapper.Populate();
        wrapper.GetStructuresAndBuildingsList(structures);
        for (const StructuresAndBuildingsDetailsWrapper& s : structures) {
            // The first use of a trade id creates its total at 0, so two structures of one trade
            // with 100 and 50 give 150. The entry exists even when the amounts are 0, which
            // HasStructures relies on.
            qualifying_expenditure_totals[s.trade_id] += s.qualifying_expenditure;
            wdv_brought_forward_totals[s.trade_id] += s.wdv_brought_forward;
            wda_totals[s.trade_id] += s.writing_down_allowance;
            notional_wda_totals[s.trade_id] += s.notional_writing_down_allowance;
            wdv_carried_forward_totals[s.trade_id] += s.wdv_carried_forward;
            disposal_proceeds_totals[s.trade_id] += s.disposal_proceeds;
        }
    } catch (const std::exception& e) {
        _BusTaxError(0,
                     (std::string("The structures and buildings allowance could not be read: ") + e.what()).c_str(),
                     0, kSource, __LINE__);
        // The exception may come after the list or some totals were filled, so both are dropped.
        Clear();
        return false;
    }
    return true;
}

void StructuresAndBuildingsAllowanceData::GetStructuresForTrade(std::vector<StructuresAndBuildingsDetailsWrapper>& out,
                                                                std::uint32_t tradeId) const {
    // Emptying the output first means it must not be this object's own structures list, which
    // would be cleared before it is read.
    out.clear();
    for (const StructuresAndBuildingsDetailsWrapper& s : structures)
        if (s.trade_id == tradeId) out.push_back(s);
}
