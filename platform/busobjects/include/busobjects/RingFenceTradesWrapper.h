// The suite's ring-fence trades page (CT600I): a screen of another module that keeps the page's records itself.
// It is given the client, period and CTAP, the tax payable figures of every CTAP of the period, and the drill-down
// request it opens at. The stand-in shows nothing: it keeps what it was given for inspection and answers what was
// set for it (false, the page cancelled, until something is set).
#pragma once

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

class RingFenceTradesWrapper {
public:
    RingFenceTradesWrapper(long clientNo, long periodNo, int ctapNo);
    ~RingFenceTradesWrapper();

    void AddTaxPayable(int ctapNo, const TaxPayableStructWrapper& figures);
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
    // What the page answers from now on; ForgetShown clears the inspection and the answer.
    static void SetAnswer(bool answer);
    static void ForgetShown();
    // How many wrappers exist now (each one made is destroyed again).
    static int LiveCount();

private:
    Shown shown_;
};

}  // namespace Orba::Tax::Wrappers
