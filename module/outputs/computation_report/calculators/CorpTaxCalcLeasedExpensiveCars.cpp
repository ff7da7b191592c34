/*
 * Lays out the cars whose lease falls in the accounting period as schedule rows with a printed
 * working and a disallowed amount. Calculate walks the loaded list twice, first to learn whether
 * there are such cars and then to build the rows, with one shared test for both. The working and
 * the amount are found separately from the same car fields, so a change to the rules must reach
 * both.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"

#include <cstdarg>
#include <cstdio>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/daynumber.h"

namespace {

// printf into a string sized for whatever the figures print as.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf, which only measures, uses up args, so the real print needs its own
    // copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

// The pound sign, UTF-8.
#define CTAX_POUND "\xC2\xA3"

std::string WorkingText(const LeasedCarRecord& car, double threshold) {
    // The price-based formula: a rental of 6,000, a price of 20,000 and a threshold of 12,000 give
    // 6,000 less 16,000 / 20,000 of 6,000, which is 1,200. A car with no lease start can come here
    // only when co2 is -1.
    if (!IsLeaseUnderCO2Rules(car.lease_start) && (car.lease_start != 0 || car.co2 == -1))
        return Format(CTAX_POUND "%.0f - ((" CTAX_POUND "%.0f + 0.5 x (" CTAX_POUND "%.0f - " CTAX_POUND
                                 "%.0f)) / " CTAX_POUND "%.0f) x " CTAX_POUND "%.0f",
                      car.rental, threshold, car.retail_price, threshold, car.retail_price, car.rental);
    const double upper =
        CTaxBusinessObjectBroker::GetCO2Limits(g_CTaxCurrency.business_type, car.lease_start).GetUpperLimit();
    const int limit = static_cast<int>(upper);
    // A negative co2 is shown as above the limit and restricted. With a limit of 110, exactly 110
    // has no restriction and 111 has 15%.
    if (car.co2 < 0) return Format(">%d g/km - " CTAX_POUND "%.0f x 0.15", limit, car.rental);
    if (car.co2 <= upper) return Format("%d g/km - no restriction", car.co2);
    return Format("%d g/km - " CTAX_POUND "%.0f x 0.15", car.co2, car.rental);
}

#undef CTAX_POUND

}  // namespace

void CorpTaxCalcLeasedExpensiveCars::Calculate() {
    has_cars = 0;
    untied.total = 0;
    if (client_record == nullptr) return;
    const bool opened = OpenLeasedCarsFile();
    // A list that cannot be read stays empty; a file that cannot be opened leaves the list as it is.
    if (opened && ReadLeasedCars() < 0) has_cars = 0;
    const LeasedCarList* list = GetLeasedCarList();
    const std::int32_t periodStart = client_record->period_start.GetDay();
    const std::int32_t periodEnd = client_record->period_end.GetDay();
    const auto fallsInPeriod = [periodStart](const LeasedCarRecord& car) {
        const int position = GetLeasePositionInPeriod(car.lease_start, car.lease_end);
        const bool running = car.lease_end == 0 || car.lease_end >= periodStart;
        // Position 1 also needs a lease that did not end before the period: with a start day of
        // 1000, an end of 999 is out, while 1000 and 0 (no end) are in.
        return position == 2 || (position == 1 && running);
    };
    for (const LeasedCarRecord* car = list != nullptr ? list->cars : nullptr; car != nullptr; car = car->next)
        if (fallsInPeriod(*car)) has_cars = 1;

    if (has_cars != 0) {
        const CAccountPeriod* period = client_record->account_period;
        number_of_ctaps =
            period != nullptr ? static_cast<std::uint32_t>(period->GetCTAPCollection()->GetNumberOfCTAPs()) : 0;
        if (number_of_ctaps > 1) {
            const civil::CivilDate s = civil::ToCivil(periodStart), e = civil::ToCivil(periodEnd);
            period_text = "      This schedule relates to the entire company\n      period from " +
                          Format("%d/%d/%d to %d/%d/%d\n", s.day, s.month, s.year, e.day, e.month, e.year);
        }
        // list cannot be null here, since has_cars is set only from inside a walk over it.
        for (const LeasedCarRecord* car = list->cars; car != nullptr; car = car->next) {
            if (!fallsInPeriod(*car)) continue;
            LeasedCarScheduleTable& table =
                car->trade_id == 0 ? untied : trade_tables[static_cast<std::uint32_t>(car->trade_id)];
            const double threshold = GetLeasedCarPriceThreshold(car->lease_start);
            LeasedCarScheduleRow row;
            row.description = car->description;
            row.working = WorkingText(*car, threshold);
            row.amount = CalculateLeasedCarDisallowance(car->lease_start, car->lease_end, car->retail_price,
                                                        car->rental, car->co2);
            table.total += row.amount;
            table.rows.push_back(std::move(row));
        }
    }
    // The rows own their strings, so the file can be closed now. A return added above must close
    // it too.
    if (opened) CloseLeasedCarsFile();
}
