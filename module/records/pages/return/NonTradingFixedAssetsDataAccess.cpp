#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"

#include "busobjects/GroupReliefValues.h"
#include "bustax/writeaccess.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesLegislation.h"
#include "recordstore/kqhelpers.h"

namespace {
constexpr const char* kSource = "NonTradingFixedAssetsDataAccess";
}  // namespace

NonTradingFixedAssetsDataAccess::NonTradingFixedAssetsDataAccess(CTAPNo ctap)
    : ctap_(ctap),
      table_{{6933, 8, kFacNumber, &gains},
             {6934, 8, kFacNumber, &loss_bf},
             {6946, 8, kFacNumber, &loss_bf_pre},
             {6947, 8, kFacNumber, &loss_bf_post},
             {6945, 8, kFacNumber, &utilised_against_gains},
             {6950, 8, kFacNumber, &incurred_pre},
             {6951, 8, kFacNumber, &incurred_post},
             {6938, 8, kFacNumber, &utilised},
             {6939, 1, kFacNumber, &utilised_entered},
             {6935, 8, kFacNumber, &loss_cf},
             {6948, 8, kFacNumber, &loss_cf_pre},
             {6949, 8, kFacNumber, &loss_cf_post},
             {6952, 1, kFacNumber, &loss_cf_split_entered},
             {}} {}

std::int32_t NonTradingFixedAssetsDataAccess::code() const {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
}

int NonTradingFixedAssetsDataAccess::Read() {
    const int status = ReadPageRecord(kNonTradingFixedAssetsRecordType, code(), 0, table_, kSource);
    if (status != 0) {
        // A missing or damaged record gives no figures.
        gains = loss_bf = loss_bf_pre = loss_bf_post = utilised_against_gains = 0;
        incurred_pre = incurred_post = utilised = loss_cf = loss_cf_pre = loss_cf_post = 0;
        utilised_entered = loss_cf_split_entered = 0;
    }
    CheckBroughtForwardSplit();
    return status;
}

void NonTradingFixedAssetsDataAccess::CheckBroughtForwardSplit() {
    if (GetLossesLegislationTypeForCTAP(code()) == 0 || kqdoubcmp(loss_bf_pre + loss_bf_post, loss_bf) != 0) {
        loss_bf_pre = loss_bf;
        loss_bf_post = 0.0;
    }
}

bool NonTradingFixedAssetsDataAccess::Write() {
    if (!write_access())
        return bustax::ReportNoWriteAccess("the losses on non-trading intangible fixed assets", kSource, __LINE__);
    if (WritePageRecord(kNonTradingFixedAssetsRecordType, code(), 0, table_, kSource) == PageStore::Failed) return false;
    // The part of the loss brought forward that arose under the reformed rules may be surrendered to the group.
    return StoreBroughtForwardSurrenderable(code(), loss_bf_post,
                                            &CGroupReliefValues::GetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable,
                                            &CGroupReliefValues::SetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable);
}

void NonTradingFixedAssetsDataAccess::SetBroughtForward(int kind, double amount, double amountPre, double amountPost) {
    loss_bf = amount;
    if (kind == 1) {
        loss_bf_pre = amount;
        loss_bf_post = 0.0;
    } else {
        loss_bf_pre = amountPre;
        loss_bf_post = amountPost;
    }
}

void NonTradingFixedAssetsDataAccess::AdjustCarriedForwardSplit(int kind) {
    if (kqdoubcmp(loss_cf_pre + loss_cf_post, loss_cf) == 0) return;
    if (kind == 0) {
        loss_cf_pre = loss_cf;
        loss_cf_post = 0.0;
    } else if (kind == 2) {
        loss_cf_pre = 0.0;
        loss_cf_post = loss_cf;
    }
}
