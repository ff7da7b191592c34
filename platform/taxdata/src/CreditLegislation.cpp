// The dated rules of the research and development credits and of the creative-industry reliefs: the rates of the
// expenditure credit, the payable credit of an SME, the start of each creative relief and the payable credit of the
// theatre, orchestra and museums reliefs. Every date is a numbered legislation date (LegislationDates.cpp); this file
// holds only the rate of each date.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"
#include "taxdata/RateChangeCollection.h"

namespace {

struct DatedRate {
    int date_id;
    double percent;
};

// The research and development expenditure credit, from each date.
constexpr DatedRate kATLCreditRates[] = {{150, 10.0}, {117, 11.0}, {127, 12.0}, {151, 13.0}, {152, 20.0}};

// The payable credit of a small or medium-sized company's surrendered R&D loss, from each date: 16% from the start of
// the scheme (1 April 2000), then from each numbered date.
constexpr double kSMEPayableCreditFirst = 16.0;
constexpr DatedRate kSMEPayableCreditRates[] = {{162, 14.0}, {153, 12.5}, {154, 11.0}, {155, 14.5}, {152, 10.0}};
constexpr std::int32_t kSMESchemeStart = taxdata::DayNumber(2000, 4, 1);

// The payable credit of the theatre, orchestra and museums and galleries reliefs, from each date: the other
// production's rate and the touring rate (the first row from the start of the reliefs).
struct CulturalRate {
    int date_id;  // 0: from the first relief's start
    double other;
    double touring;
};
constexpr CulturalRate kCulturalCreditRates[] = {{0, 20.0, 25.0}, {174, 45.0, 50.0}, {175, 40.0, 45.0}};

// The payable credit of the television and video games reliefs, one rate from their start.
constexpr double kTelevisionAndGamesCredit = 25.0;

std::int32_t DateOf(int id) { return CBusinessTaxLegislationDates::GetDate(id); }

bool OnOrAfter(std::int32_t date, int id) { return date != 0 && date >= DateOf(id); }

}  // namespace

double CBusinessTaxLegislation::GetATLCreditPercentage(std::int32_t date) {
    double rate = 0;
    for (const DatedRate& r : kATLCreditRates)
        if (date >= DateOf(r.date_id)) rate = r.percent;
    return rate;
}

int CBusinessTaxLegislation::GetDateIdIfPeriodStraddlesATLLegislationChange(std::int32_t start, std::int32_t end) {
    int id = -1;
    // The first rate is no change: before it there is no credit.
    for (const DatedRate& r : kATLCreditRates)
        if (r.date_id != kATLCreditRates[0].date_id && start < DateOf(r.date_id) && end >= DateOf(r.date_id))
            id = r.date_id;
    return id;
}

int CBusinessTaxLegislation::GetATLLegislationChangeDateId(std::int32_t start) {
    int id = -1;
    for (const DatedRate& r : kATLCreditRates)
        if (start >= DateOf(r.date_id)) id = r.date_id;
    return id;
}

bool CBusinessTaxLegislation::UseFilmEnhancedExpenditure(std::int32_t date) { return OnOrAfter(date, 156); }
bool CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(std::int32_t date) { return OnOrAfter(date, 157); }
bool CBusinessTaxLegislation::UseTheatreTaxCredit(std::int32_t date) { return OnOrAfter(date, 158); }
bool CBusinessTaxLegislation::UseChildrensProgrammingEnhancedExpenditure(std::int32_t date) {
    return OnOrAfter(date, 159);
}
bool CBusinessTaxLegislation::UseOrchestraEnhancedExpenditure(std::int32_t date) { return OnOrAfter(date, 160); }
bool CBusinessTaxLegislation::UseMuseumEnhancedExpenditure(std::int32_t date) { return OnOrAfter(date, 161); }

double CBusinessTaxLegislation::CulturalPayableCreditPercent(bool touring, std::int32_t start, std::int32_t end) {
    if (start <= 0 || end < start) return 0.0;
    constexpr int count = static_cast<int>(std::size(kCulturalCreditRates));
    double weighted = 0.0;  // the rate's percent times its days
    for (int i = 0; i < count; ++i) {
        const CulturalRate& r = kCulturalCreditRates[i];
        const std::int32_t from = r.date_id == 0 ? start : std::max(start, DateOf(r.date_id));
        const std::int32_t to = i + 1 < count ? std::min(end, DateOf(kCulturalCreditRates[i + 1].date_id) - 1) : end;
        if (to >= from) weighted += (touring ? r.touring : r.other) * double(to - from + 1);
    }
    return std::round(weighted / double(end - start + 1) * 100.0) / 100.0;
}

double CBusinessTaxLegislation::TelevisionAndGamesPayableCreditPercent() { return kTelevisionAndGamesCredit; }

double CBusinessTaxLegislation::SMEPayableCreditPercent(std::int32_t date) {
    if (date < kSMESchemeStart) return 0.0;
    double rate = kSMEPayableCreditFirst;
    for (const DatedRate& r : kSMEPayableCreditRates)
        if (date >= DateOf(r.date_id)) rate = r.percent;
    return rate;
}

double CBusinessTaxLegislation::SMEPayableCreditPercent(std::int32_t start, std::int32_t end) {
    if (start <= 0 || end < start) return 0.0;
    // The days from which the rate changes, in order: the scheme's start and each numbered date. Each run of days
    // between them takes the rate of its first day.
    std::int32_t changes[std::size(kSMEPayableCreditRates) + 1] = {kSMESchemeStart};
    for (std::size_t i = 0; i < std::size(kSMEPayableCreditRates); ++i)
        changes[i + 1] = DateOf(kSMEPayableCreditRates[i].date_id);
    double weighted = 0.0;  // the rate's percent times its days
    std::int32_t from = start;
    while (from <= end) {
        std::int32_t to = end;
        for (std::int32_t change : changes)
            if (change > from && change - 1 < to) to = change - 1;
        weighted += SMEPayableCreditPercent(from) * double(to - from + 1);
        from = to + 1;
    }
    return weighted / double(end - start + 1);
}

bool CBusinessTaxLegislation::UseMergedRAndDScheme(std::int32_t periodStart) { return OnOrAfter(periodStart, 173); }
bool CBusinessTaxLegislation::IsCFCChargeUnderTIOPA(std::int32_t periodStart) { return OnOrAfter(periodStart, 176); }

bool CBusinessTaxLegislation::DoesSubContractedResearchApply(std::int32_t date) {
    return date != 0 && date < DateOf(163);
}

bool CBusinessTaxLegislation::DoesVaccineResearchApply(std::int32_t date, int size) {
    constexpr int kLargeCompany = 37;
    return date != 0 && date < DateOf(size == kLargeCompany ? 172 : 171);
}

CRateChangeCollection::CRateChangeCollection(RateChangeType kind) {
    if (kind == RateChangeType::SMEPayableCredit) {
        // The first rate runs from the start of the SME scheme (1 April 2000) as far as the records go.
        rows_.push_back(Row{kSMESchemeStart, kSMEPayableCreditFirst / 100.0});
        for (const DatedRate& r : kSMEPayableCreditRates) rows_.push_back(Row{DateOf(r.date_id), r.percent / 100.0});
    } else if (kind == RateChangeType::LargeCompanyCredit) {
        for (const DatedRate& r : kATLCreditRates) rows_.push_back(Row{DateOf(r.date_id), r.percent / 100.0});
    }
}

CRateChange CRateChangeCollection::GetRateChange(std::int32_t start, std::int32_t end) const {
    int inside = -1;
    int inForce = -1;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const Row& r = rows_[static_cast<std::size_t>(i)];
        if (start < r.date && end >= r.date) inside = i;
        if (r.date <= start) inForce = i;
    }
    const int at = inside >= 0 ? inside : inForce;
    if (at < 0) return CRateChange();
    const double before = at > 0 ? rows_[static_cast<std::size_t>(at - 1)].rate : 0.0;
    return CRateChange(rows_[static_cast<std::size_t>(at)].date, before, rows_[static_cast<std::size_t>(at)].rate);
}
