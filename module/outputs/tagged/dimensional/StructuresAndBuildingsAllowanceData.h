#pragma once
// The structures and buildings allowance of one CTAP as the tagged computation shows it: the structures and
// buildings that the allowance's wrapper lists for the CTAP, and their totals by trade.

#include <cstdint>
#include <map>
#include <vector>

#include "btba/btba010.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;

class StructuresAndBuildingsAllowanceData {
public:
    // Keeps the pointers (not owned); the list and the totals empty.
    StructuresAndBuildingsAllowanceData(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), return_record(returnRecord), ctap(ctap) {}

    // Loads the CTAP's list and totals from the wrapper. False when the wrapper failed: the failure is reported and
    // the record is left empty, so that no half-read figures are printed or tagged.
    [[nodiscard]] bool Fill();

    // True when some structure was loaded.
    bool HasStructures() const { return !wda_totals.empty(); }
    // The structures of the trade, in list order.
    void GetStructuresForTrade(std::vector<StructuresAndBuildingsDetailsWrapper>& out, std::uint32_t tradeId) const;
    // The trade's totals; 0 for a trade without structures.
    double GetQualifyingExpenditureTotal(std::uint32_t tradeId) const { return Of(qualifying_expenditure_totals, tradeId); }
    double GetWDVBroughtForwardTotal(std::uint32_t tradeId) const { return Of(wdv_brought_forward_totals, tradeId); }
    double GetWDATotal(std::uint32_t tradeId) const { return Of(wda_totals, tradeId); }
    double GetNotionalWDATotal(std::uint32_t tradeId) const { return Of(notional_wda_totals, tradeId); }
    double GetWDVCarriedForwardTotal(std::uint32_t tradeId) const { return Of(wdv_carried_forward_totals, tradeId); }
    double GetDisposalProceedsTotal(std::uint32_t tradeId) const { return Of(disposal_proceeds_totals, tradeId); }

    G_CURRENCY* client_record = nullptr;
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    std::vector<StructuresAndBuildingsDetailsWrapper> structures;
    std::map<std::uint32_t, double> qualifying_expenditure_totals;
    std::map<std::uint32_t, double> wdv_brought_forward_totals;
    std::map<std::uint32_t, double> wda_totals;
    std::map<std::uint32_t, double> notional_wda_totals;
    std::map<std::uint32_t, double> wdv_carried_forward_totals;
    std::map<std::uint32_t, double> disposal_proceeds_totals;

private:
    static double Of(const std::map<std::uint32_t, double>& totals, std::uint32_t tradeId) {
        const auto it = totals.find(tradeId);
        return it != totals.end() ? it->second : 0.0;
    }
    void Clear();
};
