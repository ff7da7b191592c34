#include "practice/CorpPaymentsOnAccount.h"

#include <algorithm>
#include <vector>

#include "practice/paeh080.h"
#include "sharedtypes/dates.h"
#include "taxdata/DatesDataAccess.h"

namespace {

// The date `months` calendar months and `days` days after `from`; a day beyond the month's end is its last day.
std::int32_t MonthsAndDaysAfter(std::int32_t from, int months, int days) {
    const civil::CivilDate c = civil::ToCivil(from);
    const int total = c.year * 12 + (c.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    const int day = std::min<int>(c.day, civil::DaysInMonth(year, month));
    return civil::DayNumber(year, month, day) + days;
}

// Instalments at three-month intervals from `first` while they fall before `last`, then `last` itself.
std::vector<std::int32_t> Instalments(std::int32_t start, int firstMonths, int firstDays, std::int32_t last) {
    std::vector<std::int32_t> dates;
    for (int k = 0; k < 4; ++k) {
        const std::int32_t due = MonthsAndDaysAfter(start, firstMonths + 3 * k, firstDays);
        if (due >= last) break;
        dates.push_back(due);
    }
    dates.push_back(last);
    return dates;
}

}  // namespace

std::int32_t CCorpPaymentsOnAccount::GetDueDateForDates(std::int32_t start, std::int32_t end, int paymentType,
                                                        bool veryLarge) {
    if (start <= 0 || end < start) return 0;
    // The normal due date: nine months and one day after the CTAP's end.
    if (paymentType == 0) return MonthsAndDaysAfter(end, 9, 1);
    std::vector<std::int32_t> dates;
    if (paymentType >= 1 && paymentType <= 4) {
        if (veryLarge) {
            // The last falls 13 days into the CTAP's last month (the month that ends the day before end + 1).
            const std::int32_t lastMonth = MonthsAndDaysAfter(end + 1, -1, 0);
            dates = Instalments(start, 2, 13, lastMonth + 13);
        } else {
            dates = Instalments(start, 6, 13, MonthsAndDaysAfter(end, 3, 14));
        }
        const std::size_t index = static_cast<std::size_t>(paymentType - 1);
        return index < dates.size() ? dates[index] : 0;
    }
    if (paymentType >= 5 && paymentType <= 7) {
        // Ring-fence trades: a third 6 months and 13 days after the start, a third three months later, and the
        // last third 14 days after the end; an instalment that would fall on or after the last is not due.
        const std::int32_t last = end + 14;
        dates.clear();
        for (int k = 0; k < 2; ++k) {
            const std::int32_t due = MonthsAndDaysAfter(start, 6 + 3 * k, 13);
            if (due >= last) break;
            dates.push_back(due);
        }
        dates.push_back(last);
        const std::size_t index = static_cast<std::size_t>(paymentType - 5);
        return index < dates.size() ? dates[index] : 0;
    }
    return 0;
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
