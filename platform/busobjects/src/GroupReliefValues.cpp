#include "busobjects/GroupReliefValues.h"

#include <cstring>

#include "store.h"
#include "bustax/writeaccess.h"

namespace {

const busobjects::detail::Layout kLayout{
    kGroupReliefValuesFile, kGroupReliefValuesRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};

const busobjects::detail::Layout kFurtherLayout{
    kGroupReliefFurtherValuesFile, kGroupReliefFurtherValuesRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};
constexpr int kTradingLossSurrenderable = 16, kManagementExpensesSurrenderable = 24,
              kNonTradingFixedAssetsLossSurrenderable = 32;

constexpr int kBroughtForwardSurrenderable = 88, kBroughtForwardPropertySurrenderable = 96;

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client.client_no, period, std::uint32_t(ctap)};
    std::memcpy(key, words, 12);
}

}  // namespace

CGroupReliefValues::CGroupReliefValues(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo) {
    unsigned char key[12];
    unsigned char r[kGroupReliefValuesRecordLength];
    PackKey(key, client, periodId, ctapNo);
    unsigned char x[kGroupReliefFurtherValuesRecordLength];
    if (busobjects::detail::ReadRecord(kFurtherLayout, key, x)) {
        std::memcpy(&BroughtForwardTradingLossSurrenderable_, x + kTradingLossSurrenderable, 8);
        std::memcpy(&BroughtForwardExcessManagementExpensesSurrenderable_, x + kManagementExpensesSurrenderable, 8);
        std::memcpy(&BroughtForwardNonTradingLossOnFixedAssetsSurrenderable_,
                    x + kNonTradingFixedAssetsLossSurrenderable, 8);
    }
    if (!busobjects::detail::ReadRecord(kLayout, key, r)) return;
    double* values[] = {&ProfitWithoutGroupRelief_,          &LossWithoutGroupRelief_,
                        &TradingLossMaxGR_,                  &NonTradingDeficitOnLoanGR_,
                        &ExcessOfPropertyLossOverProfitGR_,  &NonTradingLossOnFixedAssetsGR_,
                        &ExcessNonTradeCapitalAllowancesGR_, &ExcessChargesOverProfitsGR_,
                        &ExcessOfManagementExpOverProfitGR_};
    int offset = 12;
    for (double* v : values) {
        std::memcpy(v, r + offset, 8);
        offset += 8;
    }
    calculated_ = r[84] != 0 ? 1 : 0;
    std::memcpy(&BroughtForwardLoanRelationshipDeficitLossSurrenderable_, r + kBroughtForwardSurrenderable, 8);
    std::memcpy(&BroughtForwardPropertyLossSurrenderable_, r + kBroughtForwardPropertySurrenderable, 8);
}

bool CGroupReliefValues::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the group relief values", "GroupReliefValues", __LINE__);
    unsigned char r[kGroupReliefValuesRecordLength] = {};
    PackKey(r, client_, period_id_, ctap_no_);
    const double values[] = {ProfitWithoutGroupRelief_,          LossWithoutGroupRelief_,
                             TradingLossMaxGR_,                  NonTradingDeficitOnLoanGR_,
                             ExcessOfPropertyLossOverProfitGR_,  NonTradingLossOnFixedAssetsGR_,
                             ExcessNonTradeCapitalAllowancesGR_, ExcessChargesOverProfitsGR_,
                             ExcessOfManagementExpOverProfitGR_};
    int offset = 12;
    for (double v : values) {
        std::memcpy(r + offset, &v, 8);
        offset += 8;
    }
    r[84] = static_cast<unsigned char>(calculated_);
    std::memcpy(r + kBroughtForwardSurrenderable, &BroughtForwardLoanRelationshipDeficitLossSurrenderable_, 8);
    std::memcpy(r + kBroughtForwardPropertySurrenderable, &BroughtForwardPropertyLossSurrenderable_, 8);
    if (!busobjects::detail::StoreRecord(kLayout, r, r)) return false;
    unsigned char key[12];
    PackKey(key, client_, period_id_, ctap_no_);
    unsigned char x[kGroupReliefFurtherValuesRecordLength] = {};
    const bool had = busobjects::detail::ReadRecord(kFurtherLayout, key, x);
    // A CTAP without these amounts keeps no record of them.
    if (!had && BroughtForwardTradingLossSurrenderable_ == 0 && BroughtForwardExcessManagementExpensesSurrenderable_ == 0 &&
        BroughtForwardNonTradingLossOnFixedAssetsSurrenderable_ == 0)
        return true;
    std::memset(x, 0, sizeof x);
    PackKey(x, client_, period_id_, ctap_no_);
    std::memcpy(x + kTradingLossSurrenderable, &BroughtForwardTradingLossSurrenderable_, 8);
    std::memcpy(x + kManagementExpensesSurrenderable, &BroughtForwardExcessManagementExpensesSurrenderable_, 8);
    std::memcpy(x + kNonTradingFixedAssetsLossSurrenderable, &BroughtForwardNonTradingLossOnFixedAssetsSurrenderable_, 8);
    return busobjects::detail::StoreRecord(kFurtherLayout, x, x);
}

CGroupReliefValues GetGroupReliefValues(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return CGroupReliefValues(client, periodId, ctapNo);
}
