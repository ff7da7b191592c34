// Corporation trading losses of one trade in one CTAP (the business object `CCorpTradingLosses`): the losses
// brought forward with their parts that arose before and from 1 April 2017, the trade's result for the CTAP,
// the reliefs taken from it and the losses carried forward.
//
// Record file botrloss.kql in the data folder (120-byte records, packed, little-endian), one record per client,
// period, CTAP number and trade; the host's import and the losses pages fill it, the computation writes the
// brought-forward amounts:
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) | 12 u32 trade id (0 for a single trade)
//    16 double brought forward: total        | 24 double brought forward: before 1 April 2017
//    32 double brought forward: from 1 April 2017
//    40 double trading result of the CTAP (a profit positive, a loss negative)
//    48 double losses brought forward utilised against this trade's profit
//    56 double loss set against the income of the client's other trades
//    64 double loss utilised against total profits
//    72 double loss surrendered to group companies
//    80 double amount to carry forward: total | 88 before 1 April 2017 | 96 from 1 April 2017
//   104 u8 1 when the amount to carry forward is entered by the user (overridden) | 105 7 bytes reserved (0)
//   112 double losses arising in the CTAP (a multiple-trade client's trade: the loss not used against other trades)
//   key 0 = {client, period id, CTAP number, trade id}, unique.
// A missing file or record reads as all zeros.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCorpTradingLossesFile = "botrloss.kql";
inline constexpr int kCorpTradingLossesRecordLength = 120;

class CCorpTradingLosses {
public:
    // Reads the record of the client, period, CTAP number and trade (zeros when there is none).
    CCorpTradingLosses(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId);

    double GetBroughtForward() const { return bf_; }
    double GetBroughtForwardPre2017() const { return bf_pre_; }
    double GetBroughtForwardPost2017() const { return bf_post_; }
    void SetBroughtForward(double v) { bf_ = v; }
    void SetBroughtForwardPre2017(double v) { bf_pre_ = v; }
    void SetBroughtForwardPost2017(double v) { bf_post_ = v; }

    double GetTradingProfitLoss() const { return result_; }
    void SetTradingProfitLoss(double v) { result_ = v; }
    double GetUtilisedAgainstTradingProfit() const { return used_; }
    void SetUtilisedAgainstTradingProfit(double v) { used_ = v; }
    double GetLessUtilisedAgainstOtherMultipleTradesIncome() const { return other_trades_; }
    void SetLessUtilisedAgainstOtherMultipleTradesIncome(double v) { other_trades_ = v; }
    double GetLessUtilizedAgainstTotalProfits() const { return total_profits_; }
    void SetLessUtilizedAgainstTotalProfits(double v) { total_profits_ = v; }
    double GetSurrenderedToGroup() const { return surrendered_; }
    double GetLossesArisingInTheCTAP() const { return arising_; }
    void SetLossesArisingInTheCTAP(double v) { arising_ = v; }
    void SetSurrenderedToGroup(double v) { surrendered_ = v; }

    double GetAmountToCarryForward() const { return cf_; }
    double GetAmountToCarryForwardPre2017() const { return cf_pre_; }
    double GetAmountToCarryForwardPost2017() const { return cf_post_; }
    bool GetAmountToCarryForwardOverridden() const { return cf_overridden_; }
    // Enters the amount to carry forward (and its parts) as the user's: CalculateAmountToCarryForward then
    // leaves it alone.
    void SetAmountToCarryForwardOverride(double total, double pre2017, double post2017);

    // Works out the amount to carry forward of a CTAP from `start` to `end` (day numbers), unless it is
    // overridden:
    //   the losses brought forward less those utilised against the trade's profit (the utilised amount is
    //   taken from the part before 1 April 2017 first), plus the loss of the CTAP (a negative trading result)
    //   less what was set against other trades' income, against total profits and surrendered to the group.
    //   What is left of the CTAP's own loss falls before 1 April 2017 for losses legislation type 0, from
    //   that date for type 2, and for type 1 (a CTAP straddling it) is shared by days. Nothing is below 0.
    void CalculateAmountToCarryForward(long start, long end);

    // Stores the object (insert or update), creating the file when it does not exist. False when the record
    // store refuses (reported by it).
    [[nodiscard]] bool EnsurePersisted();
    [[nodiscard]] bool Save() { return EnsurePersisted(); }

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    long trade_id_;
    double bf_ = 0, bf_pre_ = 0, bf_post_ = 0;
    double result_ = 0, used_ = 0, other_trades_ = 0, total_profits_ = 0, surrendered_ = 0;
    double cf_ = 0, cf_pre_ = 0, cf_post_ = 0;
    double arising_ = 0;
    bool cf_overridden_ = false;
};
