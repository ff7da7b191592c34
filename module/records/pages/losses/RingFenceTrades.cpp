#include "records/pages/losses/RingFenceTrades.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

struct RateChange {
    int legislationId;
    double before;  // rate on the days before the date
    double from;    // rate from the date on
};

// In the order rule 2 tests them: the latest change first.
constexpr RateChange kChanges[] = {
    {kSupplementaryChargeDate10, 0.20, 0.10},
    {kSupplementaryChargeDate20Again, 0.32, 0.20},
    {kSupplementaryChargeDate32, 0.20, 0.32},
    {kSupplementaryChargeDate20, 0.10, 0.20},
};

long Date(int id) { return static_cast<long>(CBusinessTaxLegislationDates::GetDate(id)); }

}  // namespace

bool RingFenceTrades::GetIsCT600IDataPresent(double ringFencedProfitsIncluded, const DVAR1350_TLD_CT600_RFT* record) {
    if (Above0(ringFencedProfitsIncluded)) return true;
    if (record == nullptr) return false;
    return Above0(record->profits) || Above0(record->losses) || Above0(record->ring_fence_corporation_tax) ||
           record->asset_acquired_this_period != 0 || record->asset_disposed_this_period != 0 ||
           record->asset_acquired_previous_period != 0 || record->asset_disposed_previous_period != 0;
}

bool RingFenceTrades::IsAPPeriodValid(const CStartAndEndDates& period) const {
    return period.GetStartDate() < period.GetOriginEndDate();
}

double RingFenceTrades::GetNetProfTax(const CStartAndEndDates& period, double netProfits) const {
    if (!IsAPPeriodValid(period)) return kqround(0.0, 2, 0);
    bool change = false;
    for (int id : {kSupplementaryChargeDate20, kSupplementaryChargeDate32, kSupplementaryChargeDate20Again,
                   kSupplementaryChargeDate10})
        change = change || period.InRange(Date(id));
    const double tax = change ? GetNetProfTaxRule2(period, netProfits) : GetNetProfTaxRule1(period, netProfits);
    return kqround(tax, 2, 0);
}

double RingFenceTrades::GetNetProfTaxRule1(const CStartAndEndDates& period, double netProfits) const {
    // Each date is the first day of its rate: an end date before it is still charged at the rate before.
    const long end = period.GetEndDate();
    double rate = 0.10;
    if (end >= Date(kSupplementaryChargeDate10)) rate = 0.10;
    else if (end >= Date(kSupplementaryChargeDate20Again)) rate = 0.20;
    else if (end >= Date(kSupplementaryChargeDate32)) rate = 0.32;
    else if (end >= Date(kSupplementaryChargeDate20)) rate = 0.20;
    return netProfits * rate;
}

double RingFenceTrades::GetNetProfTaxRule2(const CStartAndEndDates& period, double netProfits) const {
    if (!IsAPPeriodValid(period)) return 0.0;
    const long start = period.GetStartDate();
    const long end = period.GetEndDate();
    for (const RateChange& c : kChanges) {
        const long date = Date(c.legislationId);
        if (!period.InRange(date)) continue;
        // The days before the first day of the new rate are charged at the old one, the rest at the new.
        const double total = static_cast<double>(end - start + 1);
        const double before = static_cast<double>(date - start);
        const double after = total - before;
        return kqround(before * netProfits / total, 0, 2) * c.before + kqround(after * netProfits / total, 0, 2) * c.from;
    }
    return 0.0;
}

double CalculateSupplementaryCharge(double netProfits, std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return 0.0;
    const CStartAndEndDates period(result->ctap_start.GetDay(), result->ctap_end.GetDay());
    return RingFenceTrades().GetNetProfTax(period, netProfits);
}

double CalculateSupplementaryCharge(double netProfits) {
    return CalculateSupplementaryCharge(netProfits, g_ComputeCTAPCode);
}
