// The business objects' group-relief values of one CTAP (`CGroupReliefValues`): the company's profit and losses
// before group relief, which the group-relief pages of the other companies of its group read.
//
// Record file bogrprel.kql in the data folder (104-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 double profit without group relief | 20 double loss without group relief
//    28 double trading loss available | 36 non-trading deficit on loan relationships | 44 excess of property loss
//       over profit | 52 non-trading loss on intangible fixed assets | 60 excess non-trade capital allowances
//       | 68 excess charges over profits | 76 excess of management expenses over profit (doubles)
//    84 u8 1 when the values have been calculated | 85 3 bytes reserved (0)
//    88 double non-trading loan relationship deficit brought forward that arose on or after 1 April 2017 and may
//       be surrendered as group relief
//    96 double UK property business losses brought forward that arose on or after 1 April 2017 (surrenderable)
//   key 0 = {client, period id, CTAP number}, unique.
// Record file bogrpre2.kql (40-byte records) holds the further amounts brought forward that may be surrendered,
// under the same 12-byte key; a CTAP that never had them has no record there:
//    12 4 bytes reserved (0)
//    16 double trading losses brought forward that may be surrendered as group relief
//    24 double excess management expenses brought forward that may be surrendered as group relief
//    32 double non-trading losses on intangible fixed assets brought forward that arose on or after 1 April 2017
//       and may be surrendered as group relief (once reserved and 0: files written before it read as none)
// A missing file or record reads as zeros with the calculated flag clear.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

inline constexpr const char* kGroupReliefValuesFile = "bogrprel.kql";
inline constexpr int kGroupReliefValuesRecordLength = 104;
inline constexpr const char* kGroupReliefFurtherValuesFile = "bogrpre2.kql";
inline constexpr int kGroupReliefFurtherValuesRecordLength = 40;

class CGroupReliefValues : public CBusinessObjectBase {
public:
    CGroupReliefValues(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);

#define GROUP_RELIEF_VALUE(Name)                          \
    double Get##Name() const { return Name##_; }          \
    void Set##Name(double v) { Name##_ = v; }
    GROUP_RELIEF_VALUE(ProfitWithoutGroupRelief)
    GROUP_RELIEF_VALUE(LossWithoutGroupRelief)
    GROUP_RELIEF_VALUE(TradingLossMaxGR)
    GROUP_RELIEF_VALUE(NonTradingDeficitOnLoanGR)
    GROUP_RELIEF_VALUE(ExcessOfPropertyLossOverProfitGR)
    GROUP_RELIEF_VALUE(NonTradingLossOnFixedAssetsGR)
    GROUP_RELIEF_VALUE(ExcessNonTradeCapitalAllowancesGR)
    GROUP_RELIEF_VALUE(ExcessChargesOverProfitsGR)
    GROUP_RELIEF_VALUE(ExcessOfManagementExpOverProfitGR)
    GROUP_RELIEF_VALUE(BroughtForwardLoanRelationshipDeficitLossSurrenderable)
    GROUP_RELIEF_VALUE(BroughtForwardPropertyLossSurrenderable)
    GROUP_RELIEF_VALUE(BroughtForwardTradingLossSurrenderable)
    GROUP_RELIEF_VALUE(BroughtForwardExcessManagementExpensesSurrenderable)
    GROUP_RELIEF_VALUE(BroughtForwardNonTradingLossOnFixedAssetsSurrenderable)
#undef GROUP_RELIEF_VALUE
    int GetGroupReliefValuesCalculated() const { return calculated_; }
    void SetGroupReliefValuesCalculated(int v) { calculated_ = v != 0 ? 1 : 0; }

    // Stores the object (insert or update), creating the file when it does not exist.
    [[nodiscard]] bool EnsurePersisted() override;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    double ProfitWithoutGroupRelief_ = 0, LossWithoutGroupRelief_ = 0, TradingLossMaxGR_ = 0,
           NonTradingDeficitOnLoanGR_ = 0, ExcessOfPropertyLossOverProfitGR_ = 0, NonTradingLossOnFixedAssetsGR_ = 0,
           ExcessNonTradeCapitalAllowancesGR_ = 0, ExcessChargesOverProfitsGR_ = 0,
           ExcessOfManagementExpOverProfitGR_ = 0, BroughtForwardLoanRelationshipDeficitLossSurrenderable_ = 0,
           BroughtForwardPropertyLossSurrenderable_ = 0, BroughtForwardTradingLossSurrenderable_ = 0,
           BroughtForwardExcessManagementExpensesSurrenderable_ = 0,
           BroughtForwardNonTradingLossOnFixedAssetsSurrenderable_ = 0;
    int calculated_ = 0;
};

// The broker's accessor of the group-relief values.
CGroupReliefValues GetGroupReliefValues(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
