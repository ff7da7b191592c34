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
// Record file botrlos2.kql (104-byte records) holds the further reliefs of the same CTAP and trade under the same
// 16-byte key; a client whose losses never use them has no record there, and existing botrloss.kql files read as
// they always did:
//    16 double loss brought back into the CTAP from a later period
//    24 double loss of the CTAP carried back to an earlier period
//    32 double loss unavailable to carry forward
//    40 double utilised against investment income   | 48 double utilised against non-trading income
//    56 double brought forward surrendered to group companies
//    64 double brought forward utilised against the income of the client's other trades
//    72 double overridden utilisation against this trade's profit: before 1 April 2017 | 80 from 1 April 2017
//    88 u8 1 when that utilisation is overridden | 89 u8 1 when no claim is made against total profits
//    90 14 bytes reserved (0)
// A missing file or record reads as all zeros.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCorpTradingLossesFile = "botrloss.kql";
inline constexpr int kCorpTradingLossesRecordLength = 120;
inline constexpr int kCorpTradingLossesKeyLength = 16;  // {client, period id, CTAP, trade}
inline constexpr const char* kCorpTradingLossesReliefsFile = "botrlos2.kql";
inline constexpr int kCorpTradingLossesReliefsRecordLength = 104;
inline constexpr int kCorpTradingLossesReliefsKeyLength = 16;  // as the losses file's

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

    // Names the losses pages use for the same figures.
    double GetLessUtilizedAginstTradingIncome() const { return used_; }
    double GetLessUtilizedAgainstTradingIncomePre2017() const { return used_override_pre_; }
    double GetLessUtilizedAgainstTradingIncomePost2017() const { return used_override_post_; }
    bool GetLessUtilizedAgainstTradingIncomeOverridden() const { return used_overridden_; }
    // Overrides the utilisation against this trade's profit with its two parts.
    void SetLessUtilizedAgainstTradingIncomeOverride(double pre2017, double post2017) {
        used_override_pre_ = pre2017;
        used_override_post_ = post2017;
        used_overridden_ = true;
    }
    void ClearLessUtilizedAgainstTradingIncomeOverride() {
        used_override_pre_ = used_override_post_ = 0;
        used_overridden_ = false;
    }

    // The further reliefs (botrlos2.kql).
    double GetBroughtBack() const { return brought_back_; }
    void SetBroughtBack(double v) { brought_back_ = v; }
    double GetLossCarriedBack() const { return carried_back_; }
    void SetLossCarriedBack(double v) { carried_back_ = v; }
    double GetLessUnavailableToCarryForward() const { return unavailable_; }
    void SetLessUnavailableToCarryForward(double v) { unavailable_ = v; }
    double GetLessUtilizedAgainstInvestIncome() const { return against_investment_; }
    void SetLessUtilizedAgainstInvestIncome(double v) { against_investment_ = v; }
    double GetLessUtilizedAgainstNonTradeIncome() const { return against_non_trade_; }
    void SetLessUtilizedAgainstNonTradeIncome(double v) { against_non_trade_ = v; }
    double GetLessBfwdSurrenderedToGroup() const { return bf_surrendered_; }
    void SetLessBfwdSurrenderedToGroup(double v) { bf_surrendered_ = v; }
    double GetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome() const { return bf_other_trades_; }
    void SetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome(double v) { bf_other_trades_ = v; }
    bool GetNoS393AClaim() const { return no_claim_; }
    void SetNoS393AClaim(bool v) { no_claim_ = v; }

    double GetAmountToCarryForward() const { return cf_; }
    double GetAmountToCarryForwardPre2017() const { return cf_pre_; }
    double GetAmountToCarryForwardPost2017() const { return cf_post_; }
    bool GetAmountToCarryForwardOverridden() const { return cf_overridden_; }
    // Enters the amount to carry forward (and its parts) as the user's: CalculateAmountToCarryForward then
    // leaves it alone.
    void SetAmountToCarryForwardOverride(double total, double pre2017, double post2017);
    // Sets the amount to carry forward (and its parts) as worked out, not as the user's.
    void SetAmountToCarryForward(double total, double pre2017, double post2017) {
        cf_ = total;
        cf_pre_ = pre2017;
        cf_post_ = post2017;
    }

    // Works out the amount to carry forward of a CTAP from `start` to `end` (day numbers), unless it is
    // overridden:
    //   the losses brought forward less those utilised against the trade's profit (the utilised amount is
    //   taken from the part before 1 April 2017 first), plus the loss of the CTAP (a negative trading result)
    //   less what was set against other trades' income, against total profits and surrendered to the group.
    //   What is left of the CTAP's own loss falls before 1 April 2017 for losses legislation type 0, from
    //   that date for type 2, and for type 1 (a CTAP straddling it) is shared by days. Nothing is below 0.
    void CalculateAmountToCarryForward(long start, long end);

    // Stores the object (insert or update), creating the file when it does not exist; the further reliefs go to
    // their own file when any is set or a record of theirs was read. False when the record store refuses (reported
    // by it).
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
    double brought_back_ = 0, carried_back_ = 0, unavailable_ = 0, against_investment_ = 0, against_non_trade_ = 0;
    double bf_surrendered_ = 0, bf_other_trades_ = 0, used_override_pre_ = 0, used_override_post_ = 0;
    bool used_overridden_ = false, no_claim_ = false;
    bool reliefs_found_ = false;  // the object was read with a record of botrlos2.kql

    bool HasReliefs() const;
    void DecodeLosses(const unsigned char* record);
    void DecodeReliefs(const unsigned char* record);
};

// While a hold lives, the trading-losses records the objects store are kept in memory, and the objects made while it
// lives read them from there: a computation that works a record out in several steps (the CTAPs computed while the
// return is read, each trade's run, the whole return computed again) then writes only the record it ends with, and a
// command stopped part-way leaves each record as it was. Holds nest; Store() of the outermost writes the records kept
// (a record already as kept is not written again) and is false when the record store refused one (reported by it).
// A hold ended without Store() stores what it kept.
class CCorpTradingLossesHold {
public:
    CCorpTradingLossesHold();
    ~CCorpTradingLossesHold();
    CCorpTradingLossesHold(const CCorpTradingLossesHold&) = delete;
    CCorpTradingLossesHold& operator=(const CCorpTradingLossesHold&) = delete;
    [[nodiscard]] bool Store();

private:
    bool ended_ = false;
};

// Changes whenever a record is kept by a hold or the kept records are stored: with the losses file's write generation,
// it tells when figures worked out from the records must be worked out again.
std::uint64_t CorpTradingLossesHeldGeneration();
