#pragma once
// The supplementary charge on ring-fence trades (CT600I): the charge on a period's net profits at the rate of the
// charge in force, the period split at a change of rate by days, and the test for whether the CTAP has anything to
// show on the page.

#include <cstdint>

#include "bustaxaccounts/StartAndEndDates.h"

struct DVAR1350_TLD_CT600_RFT;

// Legislation dates of the supplementary charge, each the first day of a new rate: 10% before the first, 20% from
// it, 32% from the second, 20% from the third and 10% again from the fourth.
inline constexpr int kSupplementaryChargeDate20 = 64;
inline constexpr int kSupplementaryChargeDate32 = 65;
inline constexpr int kSupplementaryChargeDate20Again = 66;
inline constexpr int kSupplementaryChargeDate10 = 67;

class RingFenceTrades {
public:
    RingFenceTrades() = default;
    ~RingFenceTrades() = default;

    // True when the ring fenced profits included (deductions page) are above 0, or the record's profits, losses or
    // ring-fence corporation tax included are above 0, or any of its four asset flags is set.
    static bool GetIsCT600IDataPresent(double ringFencedProfitsIncluded, const DVAR1350_TLD_CT600_RFT* record);

    // The supplementary charge on the period's net profits, to the penny; 0 for a period that does not start
    // before its origin end date. A period holding the first day of a new rate is split there by days (rule 2),
    // else the whole is charged at the rate in force on its end date (rule 1).
    double GetNetProfTax(const CStartAndEndDates& period, double netProfits) const;

protected:
    double GetNetProfTaxRule1(const CStartAndEndDates& period, double netProfits) const;
    double GetNetProfTaxRule2(const CStartAndEndDates& period, double netProfits) const;
    bool IsAPPeriodValid(const CStartAndEndDates& period) const;
};

// The supplementary charge on net profits for the CTAP of the code (its result record's dates); 0 without a result
// record.
double CalculateSupplementaryCharge(double netProfits, std::int32_t code);
// The same for the CTAP that readers and fillers work on (g_ComputeCTAPCode).
double CalculateSupplementaryCharge(double netProfits);
