#pragma once
// The recalculation of a period's pools from the fixed asset register, trade by trade: the pools brought forward
// settled (from the previous period, keyed in the brought-forward figures dialog, or from the list of each trade's
// pools), the assets routed into the pools of each CTAP, the AIA allocated to the limit, first-year and
// writing-down allowances, the motor pool merged where the merge flag is set, each pool carried into the next CTAP
// and the results stored in each CTAP's period data.

#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/Assets.h"
#include "computation/capital_allowances/AssetPoolsPeriodData.h"
#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"

struct AssetPoolTotals;

// The written-down values one trade brings forward into the period.
class CPoolsBroughtForward {
public:
    CPoolsBroughtForward(long tradeId, std::string name, double general, double special, double motor)
        : trade_(tradeId), name_(std::move(name)), general_(general), special_(special), motor_(motor) {}
    long GetMultipleTradeID() const { return trade_; }
    const std::string& GetName() const { return name_; }
    double GetGeneralPool() const { return general_; }
    double GetSpecialPool() const { return special_; }
    double GetMotorPool() const { return motor_; }
    void SetGeneralPool(double v) { general_ = v; }
    void SetSpecialPool(double v) { special_ = v; }
    void SetMotorPool(double v) { motor_ = v; }

private:
    long trade_;
    std::string name_;
    double general_, special_, motor_;
};

// The brought-forward figures dialog of a company with one trade: the written-down values of the main, motor and
// special-rate pools brought forward into the period's first CTAP. The motor pool's field is left out once the
// pools are merged, the special-rate pool's for a period starting before it existed.
class CBroughtForwardFiguresDlg : public fp_FORM {
public:
    static constexpr int kDialogId = 2771;
    static constexpr long kGeneral = 2772;
    static constexpr long kMotor = 2773;
    static constexpr long kSpecial = 2774;
    static constexpr long kNote = 2775;

    CBroughtForwardFiguresDlg(long periodStart, bool merged, double general, double motor, double special,
                              bool workedOut, int businessType);
    // Runs the form; true when the person confirmed it. Cancelled, the values are the ones it was given.
    bool Show();
    double GetGeneralPoolBroughtForward() const { return general_; }
    double GetMotorPoolBroughtForward() const { return motor_; }
    double GetSpecialPoolBroughtForward() const { return special_; }
    long form_exit() override;

    fp_MONEY_FIELD general{kGeneral};
    fp_MONEY_FIELD motor{kMotor};
    fp_MONEY_FIELD special{kSpecial};

private:
    double general_, motor_, special_;
};

// The pools brought forward by each trade of a company with several, for editing before the recalculation.
class CPoolsBroughtForwardForm : public fp_FORM {
public:
    static constexpr int kDialogId = 2776;
    // Field ids of trade row i (0-based): main, special-rate and motor pools.
    static long GeneralField(int row) { return 27800 + 3 * row; }
    static long SpecialField(int row) { return 27801 + 3 * row; }
    static long MotorField(int row) { return 27802 + 3 * row; }

    // Shows the list; `proceed` is true when the person confirmed it. The list returned holds the values keyed
    // when confirmed, and is the list given when cancelled.
    static std::vector<CPoolsBroughtForward> ShowDialog(const PMCO_INT_REF& client,
                                                        const std::vector<CPoolsBroughtForward>& list,
                                                        bool specialApplies, bool motorApplies, bool& proceed);
    explicit CPoolsBroughtForwardForm(std::size_t rows);
    long form_exit() override;

    std::vector<std::unique_ptr<fp_MONEY_FIELD>> fields;
};

// The pool recalculation of the client's period for one trade (0 for a company with one trade). `recorded` tells
// whether the pools brought forward were handed to the bring-forward data. True when the pools of at least one CTAP
// were stored; false without write access, when the pools brought forward were not settled, and when a store
// failed. Given `inMemory`, the pools are worked out with or without write access and nothing is stored: each
// CTAP's period data goes into `inMemory` under its CTAP number, the period record and the CTAP records are left
// as they were, and the answer is true when the pools of at least one CTAP were worked out.
[[nodiscard]] bool RecalculateAssetPools(G_CURRENCY* client, std::uint32_t periodId, bool& recorded,
                                         std::int32_t trade, bool interactive,
                                         const std::vector<CPoolsBroughtForward>& tradePools, bool poolsReady,
                                         PoolsPeriodDataMap* inMemory = nullptr);
// The previous accounting period's id and its number of CTAPs; false without one.
bool PreviousAccountingPeriod(const G_CURRENCY* client, std::uint32_t* id, int* ctaps);
// Makes sure the pools of the current period and trade were worked out, asking the person first. False when they
// declined. Without write access, given `inMemory`, pools that need working out are worked out into it and nothing
// is stored (the person is told so); without it they cannot be worked out.
bool EnsurePoolsCalculated(G_CURRENCY* client, PoolsPeriodDataMap* inMemory = nullptr);
// What the person is told when the pools were worked out for the screen only.
inline constexpr const char* kPoolsWorkedInMemoryText =
    "The capital allowances pools have been worked out for this screen only: without write access they will not be "
    "saved.";
// CTAP 1's pools of the trade were not worked out from the assets, or (when the special-rate pool applies) their
// AIA not allocated.
bool PoolsNeedCalculating(std::int32_t trade, bool specialPoolApplicable, bool singleCTAP);

// The pools brought forward (the first CTAP's `wdv_bf` and the three working blocks): see the .cpp.
bool TakePoolsBroughtForwardFromPreviousPeriod(std::int32_t trade, ap_data& general, ap_data& special,
                                               ap_data& motor, ctap_datastruct* first, bool& changed,
                                               bool& poolsReady);
bool AskPoolsBroughtForward(bool interactive, std::int32_t trade, ctap_datastruct* first, double& general,
                            double& special, double& motor, bool takenFromPrevious, bool& poolsReady, bool& result,
                            bool& changed);
bool ApplyTradePoolsBroughtForward(std::int32_t trade, double& general, double& special, double& motor,
                                   bool& poolsReady, const std::vector<CPoolsBroughtForward>& tradePools);

// The AIA of a CTAP given to its pools: the special-rate pool first, then the main pool, then the main pool's
// 40-percent additions (what the AIA leaves of those takes 40%), within the CTAP's limit less the AIA of the other
// trades and of the assets treated on their own, and within the windows' rules on spending.
class AIAAllocator {
public:
    static void AllocateAIAToPools(int businessType, long ctapStart, long ctapEnd, ap_data* general,
                                   ap_data* special, ctap_datastruct* rec, double usedByOtherTrades,
                                   const AssetPoolTotals& totals, std::int32_t trade);
};

class TradePoolsBroughtForward {
public:
    // One entry per trade active in the period: what its pools carried forward out of the previous period's last
    // CTAP. Empty without a previous period.
    void ReadTradePoolsBroughtForward(std::vector<CPoolsBroughtForward>& list, const PMCO_INT_REF& client);
};

class TradePeriodTotals {
public:
    // The company's period record (trade 0) becomes the sum of its trades' records; the pools-worked-out and
    // AIA-allocated flags are 'Y' when any trade has them. False when the record could not be written.
    [[nodiscard]] bool SumTradePeriodRecords();
    void AddPeriodPools(PERIOD_DATA& total, const PERIOD_DATA& trade);
    void ClearPeriodPools(PERIOD_DATA& record);
};
