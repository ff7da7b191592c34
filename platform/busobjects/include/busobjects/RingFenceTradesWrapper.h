// The suite's ring-fence trades page (CT600I): a screen of another module that keeps the page's record itself. It
// is given the client, period and CTAP, the tax payable figures of every CTAP of the period, the drill-down request
// it opens at, and the reader and writer of the CTAP's record (the record file's owner is the module). It shows the
// CTAP's figures as a form a person keys: the amounts of the ring-fence trades, the election flags, and what the
// charge works out to (display only, as last stored). OK stores what was keyed through the writer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace Orba::Tax::Wrappers {

// The tax payable figures of one CTAP as the ring-fence page reads them.
struct TaxPayableStructWrapper {
    double CorporationTax = 0.0;
    double MarginalReliefRingFence = 0.0;
    double CorporationTaxChargeable = 0.0;
    double TotalReliefsInTermsOfTax = 0.0;
    double NetCorporationTaxLiability = 0.0;
    double TaxChargeable = 0.0;
    double SupplementaryCharge = 0.0;
    double RingFencedProfitsIncluded = 0.0;
};

// The CTAP's record as the page keys it: the sixteen amounts in record order (pounds) and the four flags (1 yes).
struct RingFenceTradesFigures {
    double amounts[16] = {};
    std::int32_t flags[4] = {};
};

// How the page reaches the CTAP's record: `read` fills the figures (false when the record could not be read: the
// page says so and opens nothing); `write` stores what was keyed (false when the store refused it: the page says
// so and stays open with the figures keyed).
struct RingFenceTradesRecordAccess {
    std::function<bool(RingFenceTradesFigures*)> read;
    std::function<bool(const RingFenceTradesFigures&)> write;
};

class RingFenceTradesWrapper {
public:
    // Dialog and field ids of the page. The amounts' fields are numbered by their dictionary ids.
    static constexpr int kDialogId = 4490;
    static constexpr long kProfits = 6917;
    static constexpr long kLosses = 6918;
    static constexpr long kCostsRelated = 6919;
    static constexpr long kCostsSurrendered = 6920;
    static constexpr long kLossesBroughtForward = 6921;
    static constexpr long kRingFenceCorporationTax = 6940;
    static constexpr long kTaxUnderS501A = 6941;
    static constexpr long kFieldAllowance = 6942;
    static constexpr long kTotalDisallowedCosts = 6943;
    static constexpr long kAdjustedProfits = 6944;
    static constexpr long kDecommissioningAdjustment = 6945;
    static constexpr long kRevisedProfits = 6946;
    static constexpr long kDecommissioningReduction = 6947;
    static constexpr long kNetProfits = 6948;
    static constexpr long kTaxAtSupplementaryRate = 6949;
    static constexpr long kTradeLossArising = 6950;
    static constexpr long kAssetAcquiredThisPeriod = 6951;
    static constexpr long kAssetDisposedThisPeriod = 6952;
    static constexpr long kAssetAcquiredPreviousPeriod = 6953;
    static constexpr long kAssetDisposedPreviousPeriod = 6954;
    static constexpr long kSupplementaryChargeShown = 4491;  // the CTAP's charge as last computed, display only

    RingFenceTradesWrapper(long clientNo, long periodNo, int ctapNo);
    ~RingFenceTradesWrapper();

    void AddTaxPayable(int ctapNo, const TaxPayableStructWrapper& figures);
    void SetRecordAccess(RingFenceTradesRecordAccess access);
    // Shows the page; true when it was confirmed and what was keyed stored.
    bool ShowRingFenceTrades(long page, long field, long extra);

    // What the last page shown was given, for inspection.
    struct Shown {
        long client_no = 0;
        long period_no = 0;
        int ctap_no = 0;
        long page = 0, field = 0, extra = 0;
        std::map<int, TaxPayableStructWrapper> tax_payable;
    };
    static const Shown& LastShown();
    static int ShownCount();
    // ForgetShown clears the inspection.
    static void ForgetShown();
    // How many wrappers exist now (each one made is destroyed again).
    static int LiveCount();

private:
    Shown shown_;
    RingFenceTradesRecordAccess access_;
};

}  // namespace Orba::Tax::Wrappers
