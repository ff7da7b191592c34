#include "taxdata/LegislationDates.h"
#include "taxdata/TaxRateTable.h"

#include <cmath>

#include <string>

#include "recordstore/kqerror.h"

namespace {

using taxdata::DayNumber;

struct LegislationDate {
    int id;
    std::int32_t date;
};

// Every numbered legislation date. docs/legislation-dates.md gives each one's meaning.
constexpr LegislationDate kLegislationDates[] = {
    {34, CDatesDEvu::CA2008LTDStartDate},  // annual investment allowance and special-rate pool (companies)
    {52, DayNumber(2014, 4, 1)},    // old expensive-car rules end for cars bought before April 2009
    {64, DayNumber(2006, 1, 1)},    // supplementary charge 10% -> 20%
    {65, DayNumber(2011, 3, 24)},   // supplementary charge 20% -> 32%
    {66, DayNumber(2015, 1, 1)},    // supplementary charge 32% -> 20%
    {67, DayNumber(2016, 1, 1)},    // supplementary charge 20% -> 10%
    {95, DayNumber(2010, 4, 1)},    // loans to participators: s455 CTA 2010 replaces s419 ICTA
    {115, DayNumber(2014, 4, 1)},   // dimensional tagged computation
    {117, DayNumber(2015, 4, 1)},   // version-3 CT600 pages
    {120, DayNumber(2017, 4, 1)},   // losses reform
    {124, DayNumber(2017, 4, 1)},   // losses reform: excess amounts split before / after
    {125, DayNumber(2020, 4, 1)},   // corporate capital loss restriction
    {126, DayNumber(2019, 4, 1)},   // quarterly instalments of very large companies
    {127, DayNumber(2018, 1, 1)},   // R&D expenditure credit 11% -> 12%
    {128, DayNumber(2018, 4, 1)},   // first-year tax credits end
    {129, DayNumber(2019, 4, 1)},   // quarterly instalments of very large companies (instalment size)
    {130, DayNumber(2017, 4, 1)},   // business premises renovation allowance ends (buildings allowances)
    {135, DayNumber(2016, 11, 23)}, // 100% FYA on electric vehicle charge points
    {150, DayNumber(2013, 4, 1)},   // R&D expenditure credit begins at 10%
    {151, DayNumber(2020, 4, 1)},   // R&D expenditure credit 12% -> 13%
    {152, DayNumber(2023, 4, 1)},   // R&D reform: expenditure credit 13% -> 20%, SME payable credit 14.5% -> 10%
    {153, DayNumber(2011, 4, 1)},   // SME R&D payable credit 14% -> 12.5%
    {154, DayNumber(2012, 4, 1)},   // SME R&D payable credit 12.5% -> 11%
    {155, DayNumber(2014, 4, 1)},   // SME R&D payable credit 11% -> 14.5%
    {156, DayNumber(2007, 1, 1)},   // film tax relief begins
    {157, DayNumber(2013, 4, 1)},   // television and animation tax reliefs begin
    {158, DayNumber(2014, 9, 1)},   // theatre tax relief begins
    {159, DayNumber(2015, 4, 1)},   // children's television tax relief begins
    {160, DayNumber(2016, 4, 1)},   // orchestra tax relief begins
    {161, DayNumber(2017, 4, 1)},   // museums and galleries exhibition tax relief begins
    {162, DayNumber(2008, 8, 1)},   // SME R&D enhanced deduction 150% -> 175% (the R&D credit's 2008 change)
    {163, DayNumber(2008, 4, 1)},   // large-company R&D enhanced deduction 125% -> 130%
    {171, DayNumber(2012, 4, 1)},   // vaccine research relief ends for small and medium-sized companies
    {172, DayNumber(2017, 4, 1)},   // vaccine research relief ends for large companies
    {173, DayNumber(2024, 4, 1)},   // merged R&D scheme: periods beginning on or after
    {174, DayNumber(2021, 10, 27)}, // theatre, orchestra and museums credits 20%/25% -> 45%/50%
    {175, DayNumber(2025, 4, 1)},   // theatre, orchestra and museums credits 45%/50% -> 40%/45%
    {176, DayNumber(2013, 1, 1)},   // controlled foreign companies: periods beginning on or after, charge under TIOPA
};

const LegislationDate* Find(int id) {
    for (const LegislationDate& d : kLegislationDates) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

constexpr int kLossesReformId = 120;

}  // namespace

std::int32_t CBusinessTaxLegislationDates::GetDate(int id) {
    if (const LegislationDate* d = Find(id)) return d->date;
    kq::ErrorReport report;
    report.kind = kq::ErrorKind::BusinessTax;
    report.message = "No legislation date is known for id " + std::to_string(id);
    report.source_file = "LegislationDates.cpp";
    report.line = __LINE__;
    kq::ReportError(report);
    return 0;
}

bool CBusinessTaxLegislationDates::HasDate(int id) { return Find(id) != nullptr; }

bool CBusinessTaxLegislationDates::DoesPeriodStraddleDate(int id, std::int32_t start, std::int32_t end) {
    const LegislationDate* d = Find(id);
    return d != nullptr && start < d->date && d->date <= end;
}

int CBusinessTaxLegislation::GetLossesLegislationType(std::int32_t start, std::int32_t end) {
    const std::int32_t reform = CBusinessTaxLegislationDates::GetDate(kLossesReformId);
    if (start >= reform) return 2;
    if (end >= reform) return 1;
    return 0;
}

void CBusinessTaxLegislation::GetLossesLegislationCTAPFractions(int type, std::int32_t start, std::int32_t end,
                                                                double* pre2017, double* post2017) {
    double pre = 0, post = 0;
    const double days = static_cast<double>(end) - static_cast<double>(start) + 1.0;
    if (days > 0) {
        if (type == 0) {
            pre = 1;
        } else if (type == 2) {
            post = 1;
        } else if (type == 1) {
            const std::int32_t reform = CBusinessTaxLegislationDates::GetDate(kLossesReformId);
            pre = static_cast<double>(reform - start) / days;
            if (pre < 0) pre = 0;
            if (pre > 1) pre = 1;
            post = 1 - pre;
        }
    }
    if (pre2017 != nullptr) *pre2017 = pre;
    if (post2017 != nullptr) *post2017 = post;
}

int CBusinessTaxLegislation::GetLossesLegislationTypeOfPreviousCTAP(std::int32_t periodStart,
                                                                   std::int32_t previousPeriodStart) {
    const std::int32_t end = periodStart - 1;
    std::int32_t start = previousPeriodStart;
    if (start <= 0 || start > end) {
        // A year back from the period's start; 29 February falls back to 28 February.
        const taxdata::CivilDate c = taxdata::ToCivil(periodStart);
        const int last = taxdata::DaysInMonth(c.year - 1, c.month);
        start = taxdata::DayNumber(c.year - 1, c.month, c.day <= last ? c.day : last);
    }
    // The last of the previous period's CTAPs.
    while (taxdata::YearOn(start) - 1 < end) start = taxdata::YearOn(start);
    return GetLossesLegislationType(start, end);
}

bool CBusinessTaxLegislation::TickBoxFilmsExpenditure(const double (&amounts)[12], std::int32_t /*ctapEnd*/) {
    for (double amount : amounts)
        if (amount != 0.0) return true;
    return false;
}

namespace {
std::int32_t g_postingDateWarningCutOff = taxdata::DayNumber(2008, 4, 1);
}  // namespace

std::int32_t CDatesDEvu::PostingDateWarningCutOffDate() { return g_postingDateWarningCutOff; }
void CDatesDEvu::SetPostingDateWarningCutOffDate(std::int32_t day) { g_postingDateWarningCutOff = day; }

namespace {
std::int32_t g_largeCompanyRAndDCutoff = taxdata::DayNumber(2002, 4, 1);
}  // namespace
std::int32_t CDatesDEvu::CutoffDate() { return g_largeCompanyRAndDCutoff; }
void CDatesDEvu::SetCutoffDate(std::int32_t day) { g_largeCompanyRAndDCutoff = day; }

double CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditPercentage(std::int32_t from, std::int32_t /*to*/) {
    if (from < CBusinessTaxLegislationDates::GetDate(128)) return 19.0;
    const taxdata::TaxRateRow* row = taxdata::FindTaxRateRow(from);
    const double mainRate = row != nullptr ? row->main_rate : 19.0;
    // Up to the next hundredth; the tolerance keeps an exact hundredth (18 x 2/3 = 12.00) where it is.
    return std::ceil(mainRate * 2.0 / 3.0 * 100.0 - 1e-7) / 100.0;
}

bool CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditStraddles(std::int32_t start, std::int32_t end) {
    return CBusinessTaxLegislationDates::DoesPeriodStraddleDate(128, start, end);
}

bool CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(std::int32_t start) {
    return start != 0 && start >= CBusinessTaxLegislationDates::GetDate(117);
}

double CBusinessTaxLegislation::GetExpensiveCarWDACap(std::int32_t purchaseDate) {
    // £3,000 a year for cars bought from 11 March 1992 (Finance Act 1992); the CO2 rules replaced the cap for cars
    // bought from 1 April 2009.
    if (purchaseDate >= CDatesDEvu::CA2009LTDStartDate) return 0.0;
    return 3000.0;
}

bool CBusinessTaxLegislation::GetAIARelevantForPeriod(std::int32_t /*businessType*/, std::int32_t start,
                                                      std::int32_t end) {
    if (start <= 0 || end < start) return false;
    return end >= CDatesDEvu::CA2008LTDStartDate;
}
