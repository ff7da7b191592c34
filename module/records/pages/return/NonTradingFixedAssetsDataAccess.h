#pragma once
// The losses on non-trading intangible fixed assets of one CTAP of the loaded client and period: one record of the
// page data table (record type 234) with its thirteen fields. Build one on the stack for a CTAP, read or write it,
// and let it go; nothing is kept between objects.

#include <cstdint>

#include "recordstore/fac.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr std::uint16_t kNonTradingFixedAssetsRecordType = 234;

class NonTradingFixedAssetsDataAccess {
public:
    explicit NonTradingFixedAssetsDataAccess(CTAPNo ctap);
    NonTradingFixedAssetsDataAccess(const NonTradingFixedAssetsDataAccess&) = delete;
    NonTradingFixedAssetsDataAccess& operator=(const NonTradingFixedAssetsDataAccess&) = delete;
    virtual ~NonTradingFixedAssetsDataAccess() = default;

    // Loads the CTAP's record when there is one (the members stay 0 otherwise), then checks the split of the loss
    // brought forward: before the losses reform, or when the parts do not add up to the total, all of it arose
    // before 1 April 2017. The record store's status of the read (0 found, 4 missing).
    int Read();
    // Stores the members (a record left with no figure is deleted, none is created). Without write access nothing
    // is stored and the refusal is reported. False when nothing could be stored.
    [[nodiscard]] bool Write();

    // Kind 1: the whole amount arose before 1 April 2017; any other kind: the two parts given.
    void SetBroughtForward(int kind, double amount, double amountPre, double amountPost);
    // When the carried-forward parts do not add up to the total: kind 0 puts all of it before 1 April 2017, kind 2
    // all of it after; kind 1 leaves the split as keyed.
    void AdjustCarriedForwardSplit(int kind);

    CTAPNo ctap() const { return ctap_; }
    std::int32_t code() const;

    double gains = 0;
    double loss_bf = 0;
    double loss_bf_pre = 0;
    double loss_bf_post = 0;
    double utilised_against_gains = 0;
    double incurred_pre = 0;
    double incurred_post = 0;
    double utilised = 0;
    std::uint8_t utilised_entered = 0;
    double loss_cf = 0;
    double loss_cf_pre = 0;
    double loss_cf_post = 0;
    std::uint8_t loss_cf_split_entered = 0;

private:
    void CheckBroughtForwardSplit();
    CTAPNo ctap_;
    FAC_ROW table_[14];
};
