#include "practice/CorpPaymentsOnAccount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "practice/paeh080.h"
#include "sharedtypes/dates.h"
#include "taxdata/DatesDataAccess.h"

namespace {

bool IsMonthEnd(std::int32_t day) {
    const civil::CivilDate c = civil::ToCivil(day);
    return c.day == civil::DaysInMonth(c.year, c.month);
}

// The date `months` calendar months after `from` (before it for a negative count): the same day of the month, or
// the month's last day when it has no such day. With `keepMonthEnd`, a `from` on its month's last day gives the
// last day of the later month.
std::int32_t MonthsAfter(std::int32_t from, int months, bool keepMonthEnd = false) {
    const civil::CivilDate c = civil::ToCivil(from);
    const int total = c.year * 12 + (c.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    const int last = civil::DaysInMonth(year, month);
    const int day = keepMonthEnd && IsMonthEnd(from) ? last : std::min<int>(c.day, last);
    return civil::DayNumber(year, month, day);
}

// The CTAP runs twelve months exactly: it ends the day before the same date a year on.
bool TwelveMonths(std::int32_t start, std::int32_t end) { return MonthsAfter(start, 12) - 1 == end; }

// Instalments from `first`, each three months after the one before, while they fall before `last` (at most
// `most` - 1 of them), then `last` itself. A `first` on or after `last` leaves `last` alone.
std::vector<std::int32_t> Chain(std::int32_t first, std::int32_t last, int most) {
    std::vector<std::int32_t> dates;
    for (std::int32_t due = first; due < last && static_cast<int>(dates.size()) < most - 1;
         due = MonthsAfter(due, 3, true))
        dates.push_back(due);
    dates.push_back(last);
    return dates;
}

// A large company: the first instalment six months and 13 days from the start, the final three months and 14 days
// from the end.
std::vector<std::int32_t> LargeDates(std::int32_t start, std::int32_t end) {
    return Chain(MonthsAfter(start, 6) + 13, MonthsAfter(end, 3, true) + 14, 4);
}

// A very large company: the first instalment two months and 13 days from the start. The final instalment of a
// twelve-month CTAP falls three months after the third; that of a shorter one 14 days after the last day of the
// month before its last month when it ends on a month's last day, else 14 days after the same day of that month
// (that month's last day when it has no such day).
std::vector<std::int32_t> VeryLargeDates(std::int32_t start, std::int32_t end) {
    const std::int32_t first = MonthsAfter(start, 2) + 13;
    if (TwelveMonths(start, end)) {
        std::vector<std::int32_t> dates{first};
        for (int k = 1; k < 4; ++k) dates.push_back(MonthsAfter(dates.back(), 3, true));
        return dates;
    }
    const civil::CivilDate e = civil::ToCivil(end);
    const std::int32_t monthBefore = MonthsAfter(end, -1);  // the same day, or the month's last day
    std::int32_t last = 0;
    if (IsMonthEnd(end) || civil::ToCivil(monthBefore).day != e.day)
        last = civil::DayNumber(e.year, e.month, 1) - 1 + 14;
    else
        last = monthBefore + 14;
    return Chain(first, last, 4);
}

// The ring fence tax: the first instalment six months and 13 days from the start, one more three months after it,
// the final 14 days after the end.
std::vector<std::int32_t> RingFenceDates(std::int32_t start, std::int32_t end) {
    return Chain(MonthsAfter(start, 6) + 13, end + 14, 3);
}

}  // namespace

std::int32_t CCorpPaymentsOnAccount::GetDueDateForDates(std::int32_t start, std::int32_t end, int paymentType,
                                                        bool veryLarge) {
    if (start <= 0 || end < start) return 0;
    // The normal due date: nine months and one day after the CTAP's end.
    if (paymentType == 0) return MonthsAfter(end, 9, true) + 1;
    std::vector<std::int32_t> dates;
    std::size_t index = 0;
    if (paymentType >= 1 && paymentType <= 4) {
        dates = veryLarge ? VeryLargeDates(start, end) : LargeDates(start, end);
        index = static_cast<std::size_t>(paymentType - 1);
    } else if (paymentType >= 5 && paymentType <= 7) {
        dates = RingFenceDates(start, end);
        index = static_cast<std::size_t>(paymentType - 5);
    }
    return index < dates.size() ? dates[index] : 0;
}

std::int32_t CCorpPaymentsOnAccount::GetDueDate(const PMCO_INT_REF& client, long periodId, int ctapNo,
                                                int paymentType, bool veryLarge) {
    bool found = false;
    const long periodEnd = CDatesDataAccess::GetPeriodEndDate(periodId, &found);
    if (!found || periodEnd <= 0) return 0;
    const long periodStart = CDatesDataAccess::GetPeriodStart(client, periodEnd, &found);
    if (!found || periodStart <= 0) return 0;
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(periodEnd), static_cast<std::uint32_t>(periodStart));
    std::int32_t due = 0;
    for (const PAEH_CTAP_DATES* r = rows; r != nullptr && r->start != 0; ++r) {
        if (r->ctap_no != ctapNo) continue;
        due = GetDueDateForDates(static_cast<std::int32_t>(r->start), static_cast<std::int32_t>(r->end), paymentType,
                                 veryLarge);
        break;
    }
    paeh080_free_ctap_dates(rows);
    return due;
}

namespace instalments {

namespace {

double Pence(double amount) { return std::round(amount * 100.0) / 100.0 + 0.0; }

std::string Pounds(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::round(amount));
    std::string digits = text;
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    for (int at = static_cast<int>(digits.size()) - 3; at > static_cast<int>(first); at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return "\u00a3" + digits;
}

// `share` of the liability on each date (the last takes what is left), never more than is left.
std::vector<Instalment> Amounts(const std::vector<std::int32_t>& dates, double liability, double share) {
    std::vector<Instalment> out;
    double paid = 0;
    for (std::size_t k = 0; k < dates.size(); ++k) {
        const double left = Pence(liability - paid);
        const double amount = k + 1 == dates.size() ? left : std::min(Pence(liability * share), left);
        out.push_back({dates[k], amount});
        paid += amount;
    }
    return out;
}

constexpr std::int32_t kVeryLargeFrom = civil::DayNumber(2019, 4, 1);  // CTAPs starting on or after
constexpr std::int32_t kTenThousandFrom = civil::DayNumber(2000, 7, 1);  // CTAPs ending on or after

}  // namespace

double CTAPMonths(std::int32_t start, std::int32_t end) {
    if (start <= 0 || end < start) return 0;
    int whole = 0;
    while (MonthsAfter(start, whole + 1) - 1 <= end) ++whole;
    const std::int32_t spare = end - MonthsAfter(start, whole) + 1;
    return whole + std::round(spare / 30.0 * 100.0) / 100.0;
}

const char* CompanySizeName(CompanySize size) {
    switch (size) {
        case CompanySize::Large: return "Large";
        case CompanySize::VeryLarge: return "Very large";
        case CompanySize::NotLarge: break;
    }
    return "Not large";
}

std::string CompanySizeText(const InstalmentPlan& plan) {
    if (plan.size == CompanySize::NotLarge && plan.first_time) return "Not large (large for the first time)";
    return CompanySizeName(plan.size);
}

InstalmentPlan PlanQuarterlyInstalments(const InstalmentCompany& c) {
    InstalmentPlan plan;
    if (c.start <= 0 || c.end < c.start) {
        plan.reason = "The CTAP's dates are not known.";
        return plan;
    }
    // The thresholds are shared among the companies and cut down in proportion for a CTAP of less than a year.
    const double share = TwelveMonths(c.start, c.end) ? 1.0 : std::min(1.0, (c.end - c.start + 1) / 365.0);
    const double sharers = 1.0 + std::max(0, c.companies);
    plan.large_threshold = 1500000.0 * share / sharers;
    plan.first_time_limit = 10000000.0 * share / sharers;
    if (c.start >= kVeryLargeFrom) plan.very_large_threshold = 20000000.0 * share / sharers;
    plan.liability_limit = (c.end >= kTenThousandFrom ? 10000.0 : 5000.0) * share;
    plan.months = CTAPMonths(c.start, c.end);
    // How a threshold was shared and cut: "£1,500,000 x 184/365 / 2 companies = £378,082".
    const auto working = [&](double amount, double threshold) {
        std::string text = Pounds(amount);
        if (share < 1.0) text += " x " + std::to_string(c.end - c.start + 1) + "/365";
        if (sharers > 1.0)
            text += " / " + std::to_string(static_cast<int>(sharers)) + " companies";
        if (share < 1.0 || sharers > 1.0) text += " = " + Pounds(threshold);
        return text;
    };
    plan.threshold_working = working(1500000.0, plan.large_threshold);
    if (plan.very_large_threshold > 0) plan.very_large_working = working(20000000.0, plan.very_large_threshold);
    const double total = c.liability + c.ring_fence_liability;

    if (!(c.profits > plan.large_threshold)) {
        plan.reason = "Profits of " + Pounds(c.profits) + " are not above the large company threshold of " +
                      Pounds(plan.large_threshold) + ": the tax is due in one payment.";
        return plan;
    }
    if (!(total > plan.liability_limit)) {
        plan.reason = "A liability of " + Pounds(total) + " is not above " + Pounds(plan.liability_limit) +
                      ": the tax is due in one payment.";
        return plan;
    }
    if (plan.very_large_threshold > 0 && c.profits > plan.very_large_threshold) {
        plan.size = CompanySize::VeryLarge;
        plan.reason = "Profits of " + Pounds(c.profits) + " are above the very large company threshold of " +
                      Pounds(plan.very_large_threshold) +
                      ": the tax is due in quarterly instalments from the third month of the CTAP, whether or not "
                      "the company was large in the previous twelve months.";
    } else if (!c.large_before && !(c.profits > plan.first_time_limit)) {
        plan.first_time = true;
        plan.reason = "Large for the first time in twelve months with profits of " + Pounds(c.profits) +
                      ", not above " + Pounds(plan.first_time_limit) + ": the tax is due in one payment.";
        return plan;
    } else {
        plan.size = CompanySize::Large;
        plan.reason = "Profits of " + Pounds(c.profits) + " are above the large company threshold of " +
                      Pounds(plan.large_threshold) +
                      (c.large_before
                           ? ", and the company was large in the previous twelve months too: the tax is due in "
                             "quarterly instalments."
                           : ", and above " + Pounds(plan.first_time_limit) +
                                 ", so the company pays by quarterly instalments though it is large for the first "
                                 "time.");
    }
    if (plan.months <= 0) return plan;
    const std::vector<std::int32_t> dates = plan.size == CompanySize::VeryLarge ? VeryLargeDates(c.start, c.end)
                                                                                : LargeDates(c.start, c.end);
    if (c.liability > 0) plan.main = Amounts(dates, c.liability, 3.0 / plan.months);
    if (c.ring_fence_liability > 0)
        plan.ring_fence = Amounts(RingFenceDates(c.start, c.end), c.ring_fence_liability, 4.0 / plan.months);
    return plan;
}

}  // namespace instalments
