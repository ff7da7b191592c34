#include "busobjects/AIALimitCalculation.h"

#include <algorithm>
#include <cstdio>

#include "recordstore/kqhelpers.h"
#include "taxdata/TaxRateTable.h"
#include "taxdata/daynumber.h"

namespace {

constexpr std::size_t kMostWindows = 3;

double Penny(double v) { return kqround(v, 2, 0); }

// The cap changes that fall after `start` and on or before `end`, in date order.
std::vector<taxdata::AiaCapRow> ChangesIn(long start, long end) {
    std::vector<taxdata::AiaCapRow> changes;
    for (const taxdata::AiaCapRow& row : taxdata::AiaCapRows())
        if (row.from > start && row.from <= end) changes.push_back(row);
    return changes;
}

std::string Money(double v) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", v < 0 ? -v : v);
    std::string s(digits);
    const std::size_t point = s.find('.');
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(point) - 3; i > 0; i -= 3) s.insert(std::size_t(i), ",");
    return std::string(v < 0 ? "-" : "") + "\u00a3" + s;
}

std::string LongDate(long day) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const taxdata::CivilDate c = taxdata::ToCivil(static_cast<std::int32_t>(day));
    return std::to_string(c.day) + " " + kMonths[c.month - 1] + " " + std::to_string(c.year);
}

}  // namespace

AIADetails CAIALimitCalculation::GetAIADetails(int /*businessType*/, long start, long end) const {
    AIADetails d;
    d.start = start;
    d.end = end;
    if (start <= 0 || end < start) return d;
    d.year_days = taxdata::YearOn(static_cast<std::int32_t>(start)) - start;
    std::vector<taxdata::AiaCapRow> changes = ChangesIn(start, end);
    // A CTAP is at most twelve months long, so it meets at most two changes; any more would be joined to the last
    // window rather than lost.
    if (changes.size() > kMostWindows - 1) changes.resize(kMostWindows - 1);
    d.straddles = !changes.empty();

    long from = start;
    for (std::size_t i = 0; i <= changes.size(); ++i) {
        AIAWindow w;
        w.start = from;
        w.end = i < changes.size() ? changes[i].from - 1 : end;
        w.cap = taxdata::AiaCapOn(static_cast<std::int32_t>(w.start));
        w.part_limit = Penny(w.cap * double(w.end - w.start + 1) / double(d.year_days));
        d.limit += w.part_limit;
        d.windows.push_back(w);
        from = w.end + 1;
    }
    d.limit = Penny(d.limit);
    for (AIAWindow& w : d.windows) w.spending_limit = d.limit;

    for (std::size_t i = 1; i < d.windows.size(); ++i) {
        const AIAWindow& before = d.windows[i - 1];
        const AIAWindow& after = d.windows[i];
        if (after.cap < before.cap) {
            // A fall: spending from the change on takes no more than the window's own part.
            d.windows[i].spending_limit = std::min(d.windows[i].spending_limit, after.part_limit);
            d.rules.push_back({int(i), int(i), after.part_limit});
        } else if (after.cap > before.cap && (changes[i - 1].holds_earlier_spending || before.cap == 0)) {
            // An increase that held earlier spending (or the allowance's start): spending before the change takes
            // no more than the limit would have been had the earlier cap run on to the CTAP's end.
            double kept = 0;
            for (std::size_t j = 0; j < i; ++j) kept += d.windows[j].part_limit;
            kept += before.cap * double(end - after.start + 1) / double(d.year_days);
            kept = Penny(kept);
            d.rules.push_back({0, int(i) - 1, kept});
            for (std::size_t j = 0; j < i; ++j)
                d.windows[j].spending_limit = std::min(d.windows[j].spending_limit, kept);
        }
    }
    return d;
}

double CAIALimitCalculation::GetAIALimit(int businessType, long start, long end) const {
    return GetAIADetails(businessType, start, end).limit;
}

double CAIALimitCalculation::GetAIACap(int /*businessType*/, long date) const {
    return taxdata::AiaCapOn(static_cast<std::int32_t>(date));
}

bool CAIALimitCalculation::GetStraddlesAIALimitChange(int /*businessType*/, long start, long end) const {
    return start > 0 && end >= start && !ChangesIn(start, end).empty();
}

namespace {

// The CTAP starts before a change of the cap on `change` and ends on or after it; false when the table of caps has
// no change on that day.
bool StraddlesCapChange(long start, long end, long change) {
    if (start <= 0 || end < start) return false;
    for (const taxdata::AiaCapRow& row : taxdata::AiaCapRows())
        if (row.from == change) return start < change && end >= change;
    return false;
}

std::string ShortDate(long day) {
    const taxdata::CivilDate c = taxdata::ToCivil(static_cast<std::int32_t>(day));
    char text[40];  // room for any int the date could hold, so the text is never cut
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", c.day, c.month, c.year);
    return text;
}

}  // namespace

bool CAIALimitCalculation::AdditionsAIASplitIntoThree(int /*businessType*/, long start, long end) const {
    return StraddlesCapChange(start, end, taxdata::DayNumber(2012, 4, 1)) &&
           StraddlesCapChange(start, end, taxdata::DayNumber(2013, 1, 1));
}

bool CAIALimitCalculation::DoesPeriodStraddle1stJan2013AIALimitChangeDate(long start, long end) const {
    return StraddlesCapChange(start, end, taxdata::DayNumber(2013, 1, 1));
}

bool CAIALimitCalculation::DoesPeriodStraddleApril2014AIALimitChangeDate(int /*businessType*/, long start,
                                                                          long end) const {
    // Companies' cap rose on 1 April 2014; the table holds the companies' dates.
    return StraddlesCapChange(start, end, taxdata::DayNumber(2014, 4, 1));
}

bool CAIALimitCalculation::DoesPeriodStraddle1stJan2016AIALimitChangeDate(long start, long end) const {
    return StraddlesCapChange(start, end, taxdata::DayNumber(2016, 1, 1));
}

bool CAIALimitCalculation::DoesPeriodStraddle1stJan2019AIALimitChangeDate(long start, long end) const {
    return StraddlesCapChange(start, end, taxdata::DayNumber(2019, 1, 1));
}

bool CAIALimitCalculation::DoesPeriodStraddle1stJan2022AIALimitChangeDate(long start, long end) const {
    // The fall once due on this day never took effect, so the table has no change there and no CTAP splits on it.
    return StraddlesCapChange(start, end, taxdata::DayNumber(2022, 1, 1));
}

bool CAIALimitCalculation::AdditionsAIASplitTwoFY(int businessType, long start, long end, std::string& first,
                                                  std::string& second) const {
    const AIADetails d = GetAIADetails(businessType, start, end);
    if (d.windows.size() != 2) return false;
    first = "to " + ShortDate(d.windows[0].end);
    second = "from " + ShortDate(d.windows[1].start);
    return true;
}

long CAIALimitCalculation::WindowDate(int businessType, long start, long end, int window, bool first) const {
    const AIADetails d = GetAIADetails(businessType, start, end);
    if (!d.straddles || window < 0 || std::size_t(window) >= d.windows.size()) return 0;
    return first ? d.windows[std::size_t(window)].start : d.windows[std::size_t(window)].end;
}

double CAIALimitCalculation::MaximumAllowance(const AIADetails& details, double available, double fy1, double fy2,
                                              double fy3) {
    if (!(available > 0)) return 0.0;
    double spent[kMostWindows] = {std::max(fy1, 0.0), std::max(fy2, 0.0), std::max(fy3, 0.0)};
    if (details.straddles) {
        for (const AIASpendingRule& rule : details.rules) {
            double together = 0;
            for (int i = rule.first; i <= rule.last && i < int(kMostWindows); ++i) together += spent[i];
            // Spending over the rule's limit is taken off the latest windows first; which window gives way does not
            // change the total.
            double over = together - rule.limit;
            for (int i = std::min(rule.last, int(kMostWindows) - 1); i >= rule.first && over > 0; --i) {
                const double cut = std::min(over, spent[i]);
                spent[i] -= cut;
                over -= cut;
            }
        }
    }
    return std::min(available, spent[0] + spent[1] + spent[2]);
}

std::string CAIALimitCalculation::GetNarrative(int businessType, long start, long end) const {
    const AIADetails d = GetAIADetails(businessType, start, end);
    std::string text;
    for (const AIAWindow& w : d.windows) {
        text += LongDate(w.start) + " to " + LongDate(w.end) + ": " + Money(w.cap) + " x " +
                std::to_string(w.end - w.start + 1) + "/" + std::to_string(d.year_days) + " = " + Money(w.part_limit) +
                "\n";
    }
    text += "AIA limit " + Money(d.limit) + "\n";
    for (const AIASpendingRule& r : d.rules) {
        text += "Spending from " + LongDate(d.windows[std::size_t(r.first)].start) + " to " +
                LongDate(d.windows[std::size_t(r.last)].end) + " takes at most " + Money(r.limit) + "\n";
    }
    return text;
}
