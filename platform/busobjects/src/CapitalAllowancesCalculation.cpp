#include "busobjects/CapitalAllowancesCalculation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "busobjects/CapitalAllowances.h"
#include "busobjects/HybridRateCalculation.h"
#include "store.h"

namespace {

// The rate for the CTAP's days (a hybrid rate, rounded up to two decimal places as the law has it, when the CTAP
// straddles a change of rate) times the CTAP's part of a year.
double YearlyRateForCTAP(long start, long end, bool special) {
    if (start <= 0 || end < start) return 0.0;
    const long days = end - start + 1;
    CHybridRateCalculation rate;
    rate.Initialise(start, end, special ? CHybridRateCalculation::kSpecialRate : CHybridRateCalculation::kMainRate, 0);
    const double partOfYear = std::min(1.0, double(days) / 365.0);
    return rate.CalculateHybridPercentage() * partOfYear / 100.0;
}

busobjects::detail::Layout SizeLayout() {
    return busobjects::detail::Layout{kBusinessSizeFile, kBusinessSizeRecordLength, {0, 4, 0, 0}, {4, 4, 0, 0}, 2};
}

}  // namespace

double CWDACalculation::CalculateWDV(double wdvBf, double addAIA, double /*addFYA100*/, double /*addFYA*/,
                                     double /*addFYA40*/, double add, double aia, double /*fya100*/,
                                     double /*fya*/, double /*fya40*/, double disp, double writeOffSmallPool) {
    return wdvBf + add + addAIA - aia - disp - writeOffSmallPool;
}

double CWDACalculation::CalculateWDA(double value, int /*transitionStatus*/, long start, long end,
                                     bool /*patentOrLicence*/, int /*businessType*/, int rateChangeType) {
    if (!(value > 0.0)) return 0.0;
    // Rate-change type 2: an asset whose allowances run at the special rate.
    return value * YearlyRateForCTAP(start, end, rateChangeType == 2);
}

double CWDACalculation::CalculatePeriodWDASpecialPool(long start, long end, double addAIA, double /*addFYA100*/,
                                                      double aia, double /*fya100*/, double wdvBf, double add,
                                                      double disp, double fromLLP, double writeOffSmallPool,
                                                      int /*businessType*/) {
    const double value = wdvBf + fromLLP + add + addAIA - aia - disp - writeOffSmallPool;
    if (!(value > 0.0)) return 0.0;
    return value * YearlyRateForCTAP(start, end, true);
}

double CCapitalAllowancesCalculation::CalculateOPMWDA(double generalWDA, double fya, double fya40, double fya100,
                                                      double specialWDA, double specialFYA100,
                                                      double generalWriteOff, double specialWriteOff,
                                                      double generalAIA, double specialAIA, double shortLifeAIA) {
    return generalWDA + fya + fya40 + fya100 + specialWDA + specialFYA100 + generalWriteOff + specialWriteOff +
           generalAIA + specialAIA + shortLifeAIA;
}

int readBusinessSizeForClientAndDate(std::uint32_t clientNo, long date) {
    int size = 0;
    const std::uint32_t key[2] = {clientNo, 0};
    busobjects::detail::ForEachRecord(SizeLayout(), key, 4, [&](const unsigned char* r) {
        std::uint32_t from;
        std::int32_t s;
        std::memcpy(&from, r + 4, 4);
        std::memcpy(&s, r + 8, 4);
        if (long(from) <= date) size = s;  // key order: the latest date on or before `date` wins
    });
    return size;
}

std::vector<BusinessSizeFrom> readBusinessSizesForClient(std::uint32_t clientNo) {
    std::vector<BusinessSizeFrom> sizes;
    const std::uint32_t key[2] = {clientNo, 0};
    busobjects::detail::ForEachRecord(SizeLayout(), key, 4, [&](const unsigned char* r) {
        std::uint32_t from;
        std::int32_t s;
        std::memcpy(&from, r + 4, 4);
        std::memcpy(&s, r + 8, 4);
        sizes.push_back({static_cast<long>(from), s});
    });
    return sizes;
}

bool removeBusinessSizeForClientFromDate(std::uint32_t clientNo, long from) {
    const std::uint32_t key[2] = {clientNo, static_cast<std::uint32_t>(from)};
    return busobjects::detail::DeleteRecord(SizeLayout(), key);
}

std::int16_t CompanySizeOfBusinessSize(int businessSize) {
    switch (businessSize) {
        case 1: return kCompanySizeSmall;
        case 2: return kCompanySizeMedium;
        case 3: return kCompanySizeLarge;
        default: return 0;
    }
}

bool writeBusinessSizeForClientFromDate(std::uint32_t clientNo, long from, int size) {
    unsigned char r[kBusinessSizeRecordLength] = {};
    const std::uint32_t f = static_cast<std::uint32_t>(from);
    const std::int32_t s = size;
    std::memcpy(r, &clientNo, 4);
    std::memcpy(r + 4, &f, 4);
    std::memcpy(r + 8, &s, 4);
    return busobjects::detail::StoreRecord(SizeLayout(), r, r);
}
