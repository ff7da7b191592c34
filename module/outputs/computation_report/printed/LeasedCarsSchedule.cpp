// The schedule of leased expensive cars: the last section of a CTAP's printed computation, one row per car whose
// lease falls in the accounting period with the rule that restricts its rental and the rental disallowed.
#include <cstdio>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "helpers/kqhelpers.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "outputs/computation_report/printed/TradeComputation.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/DirectorsAndLeasedCars.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "reportwriter/rp.h"
#include "taxdata/CO2Limits.h"

using namespace basic;

namespace {

// The second figure of a row is its column's width. The description is wrapped to 20 and the
// restriction to 45 further down, so a width and its wrapping must change together. The all-zero
// row ends the table.
constexpr RP_COLUMN_ROW kCarsRows[] = {
    {1000, 20, 0, 0, 0, 1, 0, 0},
    {1001, 45, 0, 0, 0, 1, 0, 0},
    {1002, 12, 0, 0, 0, 2, 0, 0},
    {1003, 12, 0, 0, 0, 2, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr RP_COLUMN_ROW kTitleRows[] = {
    {0, 80, 0, 10, 10, 1, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// The handles outlive one print; 0 means that the set has not been made yet.
std::uint16_t g_CarsSet = 0;
std::uint16_t g_ScheduleTitleSet = 0;

// Replaces the set behind the handle. An existing set is destroyed first, so that repeated prints
// do not pile sets up, and it is deselected before that if it is the current one. A handle whose
// set is already gone is just overwritten.
void Remake(std::uint16_t& handle, const RP_COLUMN_ROW* rows) {
    if (handle != 0 && rp_setexists(handle)) {
        if (rp_currentset() == handle) rp_selectset(0);
        rp_destroyset(handle, 0);
    }
    handle = rp_columnset(0, rows, 0, 0, 2);
}

// Day and month carry no leading zero: 1 April 2020 gives "1/4/2020".
std::string DateText(long day) {
    int d = 0, m = 0, y = 0;
    int_to_date(day, &d, &m, &y);
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// Whether a car's lease falls in the period: it starts in the period, or started before it and had not ended
// before the period's start.
bool InSchedule(const LeasedCarRecord& car, long periodStart) {
    // Position 2 is a lease starting in the period and 1 a lease started before it. An end of 0
    // means no end date, so the lease still runs. If the period starts on day 1000, an earlier
    // lease ending on day 1000 is listed and one ending on day 999 is not.
    const int position = GetLeasePositionInPeriod(car.lease_start, car.lease_end);
    return position == 2 || (position == 1 && (car.lease_end == 0 || car.lease_end >= periodStart));
}

}  // namespace

std::string LeasedCarRestrictionText(std::int32_t businessType, std::int32_t leaseStart, std::int32_t co2,
                                     double retailPrice, double rental) {
    char text[256];
    // A car without a lease start goes by its CO2 figure if it has one; -1 stands for none and
    // sends it to the price rule below.
    if (IsLeaseUnderCO2Rules(leaseStart) || (leaseStart == 0 && co2 != -1)) {
        const double limit = CCO2Limits::ForDate(businessType, leaseStart).GetUpperLimit();
        // A car exactly on the limit is not restricted. With a limit of 110 and a rental of 4000,
        // 110 gives "110 g/km - no restriction" and 130 gives "130 g/km - £4000 x 0.15". A
        // negative figure has no value to show, so the text names the limit instead: ">110 g/km -
        // £4000 x 0.15".
        if (co2 >= 0 && co2 <= limit)
            std::snprintf(text, sizeof text, "%d g/km - no restriction", co2);
        else if (co2 < 0)
            std::snprintf(text, sizeof text, ">%d g/km - \u00a3%.0f x 0.15", static_cast<int>(limit), rental);
        else
            std::snprintf(text, sizeof text, "%d g/km - \u00a3%.0f x 0.15", co2, rental);
    } else {
        // The text only spells out the sum. With a threshold of 12000, a price of 20000 and a
        // rental of 6000 it reads £6000 - ((£12000 + 0.5 x (£20000 - £12000)) / £20000) x £6000,
        // which comes to 1200. The amount in the last column is worked out separately.
        const double threshold = GetLeasedCarPriceThreshold(leaseStart);
        std::snprintf(text, sizeof text,
                      "\u00a3%.0f - ((\u00a3%.0f + 0.5 x (\u00a3%.0f - \u00a3%.0f)) / \u00a3%.0f) x \u00a3%.0f", rental,
                      threshold, retailPrice, threshold, retailPrice, rental);
    }
    // snprintf may have cut the text inside a character.
    return BoundedLabel(text, sizeof text);
}

void BasicCorporationTaxReport::PrintLeasedExpensiveCarsSchedule(G_CURRENCY* client) {
    if (client == nullptr) return;
    if (!OpenLeasedCarsFile()) return;  // reported by the record store
    // A list that cannot be read holds no cars (reported by the record store).
    static_cast<void>(ReadLeasedCars());
    const long periodStart = client->period_start.GetDay();
    bool any = false;
    // A first pass over the list, so that a period without such cars prints no title and no empty
    // table.
    for (const LeasedCarRecord* car = GetLeasedCarList()->cars; car != nullptr; car = car->next)
        if (InSchedule(*car, periodStart)) any = true;
    if (any) {
        MakeMainSet();
        Remake(g_CarsSet, kCarsRows);
        Remake(g_ScheduleTitleSet, kTitleRows);
        rp_selectset(g_ScheduleTitleSet);
        rp_print("\n%aSCHEDULE OF LEASED EXPENSIVE CARS%a\n", 2, 0);
        // The cars are chosen by the client's whole period and not by CTAP, so with several CTAPs
        // the reader is told which dates the rows cover.
        if (client->account_period != nullptr && client->account_period->GetCTAPCollection()->GetNumberOfCTAPs() > 1) {
            const std::string text = "      This schedule relates to the entire company\n      period from " +
                                      DateText(periodStart) + " to " + DateText(client->period_end.GetDay()) + "\n";
            rp_print("%a%s%a\n\n", 2, text.c_str(), 0);
        }
        rp_selectset(g_CarsSet);
        rp_gotocolumn(1000);
        double total = 0;
        for (const LeasedCarRecord* car = GetLeasedCarList()->cars; car != nullptr; car = car->next) {
            if (!InSchedule(*car, periodStart)) continue;
            const std::string restriction = LeasedCarRestrictionText(client->business_type, car->lease_start, car->co2,
                                                                     car->retail_price, car->rental);
            // This call takes the CO2 figure last, while the text above takes it before the price.
            // Both are plain numbers, so the compiler would not notice a swap.
            const double disallowed = CalculateLeasedCarDisallowance(car->lease_start, car->lease_end,
                                                                     car->retail_price, car->rental, car->co2);
            const std::string description =
                WrapToColumn(BoundedLabel(car->description, kLeasedCarDescriptionLength), 20);
            // Each @ takes a column number from the arguments, and each %ulf an amount followed by
            // its format. The arguments must stay in exactly that order.
            rp_print("@%s@%s@%ulf\n", 1000, description.c_str(), 1001, WrapToColumn(restriction, 45).c_str(), 1002,
                     disallowed,
                     kZeroSpec);
            total += disallowed;
        }
        SingleRule(1002);
        rp_print("\n");
        rp_print("@%ulf\n", 1002, total, kNilSpec);
        DoubleRule(1002);
        rp_print("\n\n\n");
    }
    // Reached with or without cars, so that the file opened above is closed on both paths. A
    // return added in between would have to close it too.
    CloseLeasedCarsFile();
}
