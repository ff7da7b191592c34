/*
 * Reads a client's accounting periods from JSON in file order and builds one PeriodSpec for each.
 * ReadPeriods drives the work: it checks the dates first, then runs the readers for totals,
 * losses, tax figures and the other parts, and appends the finished period to the ClientSpec.
 * State carried between periods is the previous start and end, which the date and loss checks use,
 * and the list of periods already accepted, which ReadAssets receives. The first failure ends the
 * reading, leaving earlier periods in the output.
 */
#include "practicefile/Readers.h"

#include "taxdata/LegislationDates.h"
#include "taxdata/TaxRateTable.h"
#include "taxdata/daynumber.h"

namespace host::practicefile {

namespace {

// The fields of a period.
const std::initializer_list<const char*> kPeriodFields = {
    "start", "end", "totals", "postings", "trading_losses_brought_forward", "trading_losses_brought_forward_pre_2017",
    "advance_corporation_tax_paid", "advance_corporation_tax_brought_forward", "ctaps", "assets",
    "pools_brought_forward", "director_analysis", "date_laid_before_agm", "date_approved_by_directors",
    "directors_remuneration_in_accounts", "account_analysis", "loans_to_participators", "group_relief",
    "trade_allocations", "trade_losses_brought_forward", "associated_companies"};

// An account number as a key of `totals`: the account's number written out in decimal, as `accounts` gives it: no
// sign, space or leading zero, and no number that would wrap round to another account's.
bool AccountKey(const std::string& key, std::uint32_t* number) {
    // At most six digits keeps the value within 999999, far below the limit of 32 bits. Refusing a
    // leading zero rules out 0 itself and stops "043" and "43" from naming the same account twice.
    if (key.empty() || key.size() > 6 || key[0] == '0') return false;
    std::uint32_t value = 0;
    for (char ch : key) {
        if (ch < '0' || ch > '9') return false;
        // Digits are taken from the left: "151" goes through 1 and 15 to 151.
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    }
    *number = value;
    return true;
}

// The last day of a period of two years from `start`: the day before the same date two years on (for a start on
// 29 February, the day before 1 March).
long LastDayOfTwoYears(long start) {
    // A start on 1 April 2015 gives 31 March 2017.
    const taxdata::CivilDate d = taxdata::ToCivil(static_cast<std::int32_t>(start));
    const int year = d.year + 2;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 29 February 2016 has no matching date in 2018, so the day before 1 March is taken: 28
    // February 2018.
    if (d.month == 2 && d.day == 29 && !leap) return taxdata::DayNumber(year, 3, 1) - 1;
    return taxdata::DayNumber(year, d.month, d.day) - 1;
}

}  // namespace

// The set of numbers holds the accounts that keys and entries may refer to, so the client's chart
// has to be known before this is called. Unlike the optional parts of a period, the list itself is
// required and may not be empty.
bool ReadPeriods(Check& c, const json& j, const std::string& path, const std::set<std::uint32_t>& numbers,
                 ClientSpec* out) {
    const auto periods = j.find("periods");
    if (periods == j.end()) return c.Fail(path, "missing field \"periods\"");
    if (!periods->is_array() || periods->empty()) return c.Fail(path + ".periods", "must be a list of periods");
    // Zero means that no period came before, which frees the first one from following on from
    // another.
    long previousEnd = 0, previousStart = 0;
    for (size_t i = 0; i < periods->size(); ++i) {
        const std::string pp = path + ".periods[" + std::to_string(i) + "]";
        const json& p = (*periods)[i];
        if (!p.is_object()) return c.Fail(pp, "must be an object");
        if (!OnlyFields(c, p, pp, kPeriodFields)) return false;
        PeriodSpec spec;
        // The dates come before the other readers because several of them use spec.start and
        // spec.end, for instance to count CTAPs.
        if (!ReadPeriodDates(c, p, pp, previousEnd, &spec)) return false;
        // The start of the period before is saved before previousStart is overwritten;
        // ReadLossesBroughtForward would otherwise be given the current period's own start.
        const long previousPeriodStart = previousStart;
        previousEnd = spec.end;
        previousStart = spec.start;
        if (!ReadTotals(c, p, pp, numbers, &spec) || !ReadPostings(c, p, pp, numbers, &spec) ||
            !ReadLossesBroughtForward(c, p, pp, previousPeriodStart, &spec) || !ReadTaxFigures(c, p, pp, &spec) ||
            !ReadCtaps(c, p, pp, &spec) || !ReadPoolsBroughtForward(c, p, pp, &spec) ||
            !ReadAssets(c, p, pp, out->periods, &spec) || !ReadDirectorAnalysis(c, p, pp, &spec) ||
            !ReadAccountAnalysis(c, p, pp, numbers, &spec) || !ReadLoansToParticipators(c, p, pp, &spec) ||
            !ReadTradeAllocations(c, p, pp, &spec) || !ReadTradeLossesBroughtForward(c, p, pp, &spec) ||
            !ReadPeriodGroupRelief(c, p, pp, &spec) || !ReadAccountsDates(c, p, pp, &spec))
            return false;
        // Appended last, so that ReadAssets saw only the earlier periods in out->periods.
        out->periods.push_back(spec);
    }
    return true;
}

bool ReadPeriodDates(Check& c, const json& p, const std::string& pp, long previousEnd, PeriodSpec* spec) {
    if (!Date(c, p, pp, "start", &spec->start, true) || !Date(c, p, pp, "end", &spec->end, true)) return false;
    if (spec->end < spec->start) return c.Fail(pp + ".end", "ends before it starts");
    if (spec->end > LastDayOfTwoYears(spec->start))
        return c.Fail(pp + ".end", "a period runs for at most two years (to " +
                                       IsoDate(LastDayOfTwoYears(spec->start)) + ")");
    // Periods must join without gap or overlap: after one that ends on 31 March 2016 the next has
    // to start on 1 April 2016.
    if (previousEnd != 0 && spec->start != previousEnd + 1)
        return c.Fail(pp + ".start", "must be the day after the previous period's end");
    // A period reaching a financial year without tax rates could only be taxed at 0%.
    if (!taxdata::TaxRatesCoverDays(static_cast<std::int32_t>(spec->start), static_cast<std::int32_t>(spec->end))) {
        const int first = taxdata::FirstFinancialYearWithRates();
        // The year named in the message is that of the period's first day.
        const int reached = taxdata::FinancialYearOf(static_cast<std::int32_t>(spec->start));
        return c.Fail(pp + ".start", "reaches financial year " + std::to_string(reached) +
                                         ", which has no tax rates; the earliest financial year supported is " +
                                         std::to_string(first) + " (from 1 April " + std::to_string(first) + ")");
    }
    return true;
}

bool ReadTotals(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                PeriodSpec* spec) {
    if (auto t = p.find("totals"); t != p.end()) {
        if (!t->is_object()) return c.Fail(pp + ".totals", "must map account numbers to amounts");
        for (auto it = t->begin(); it != t->end(); ++it) {
            const std::string tp = pp + ".totals." + KeyOf(it.key());
            std::uint32_t number = 0;
            // The key's form is settled before the chart is searched, so number holds a proper
            // value by then.
            if (!AccountKey(it.key(), &number))
                return c.Fail(tp, "not an account number (digits only, without sign, space or leading zero, "
                                  "1 to 999999)");
            if (numbers.count(number) == 0)
                return c.Fail(tp, "account " + KeyOf(it.key()) + " is not in the client's chart");
            double total = 0;
            // The amount is looked up under the key as written, but stored under the parsed
            // number.
            if (!Amount(c, *t, pp + ".totals", it.key().c_str(), &total)) return false;
            spec->totals[number] = total;
        }
    }
    return true;
}

// Splits the losses brought forward into a whole and the part from before 1 April 2017. A stated
// part is checked against the whole; without one, the part is worked out from the dates as either
// all of the whole or nothing.
bool ReadLossesBroughtForward(Check& c, const json& p, const std::string& pp, long previousPeriodStart,
                              PeriodSpec* spec) {
    const long reform = taxdata::DayNumber(2017, 4, 1);
    bool hasPre = false;
    if (!OptionalAmount(c, p, pp, "trading_losses_brought_forward", &spec->losses_brought_forward,
                        &spec->has_losses_brought_forward) ||
        !OptionalAmount(c, p, pp, "trading_losses_brought_forward_pre_2017",
                        &spec->losses_brought_forward_pre_2017, &hasPre))
        return false;
    if (hasPre) {
        const std::string prePath = pp + ".trading_losses_brought_forward_pre_2017";
        if (!spec->has_losses_brought_forward) return c.Fail(prePath, "needs trading_losses_brought_forward");
        if (spec->losses_brought_forward_pre_2017 > spec->losses_brought_forward)
            return c.Fail(prePath, "is more than the trading losses brought forward");
        // A period starting on 1 January 2017 with 5000 brought forward may state the earlier part
        // only as 5000. Later starts may state less.
        if (spec->start <= reform && spec->losses_brought_forward_pre_2017 != spec->losses_brought_forward)
            return c.Fail(prePath, "a period starting by 1 April 2017 brings forward only earlier losses");
    } else {
        // Losses brought forward to a start on or before 1 April 2017 all arose before it; into a later period
        // they are later losses only when the CTAP before it lay wholly after that date (the last CTAP of the
        // period listed before, or a year back when none is).
        const bool afterReform =
            spec->start > reform && CBusinessTaxLegislation::GetLossesLegislationTypeOfPreviousCTAP(
                                       static_cast<std::int32_t>(spec->start),
                                       static_cast<std::int32_t>(previousPeriodStart)) == 2;
        // With 5000 brought forward this gives 0 when the CTAP before counts as later, and 5000
        // otherwise.
        spec->losses_brought_forward_pre_2017 = afterReform ? 0.0 : spec->losses_brought_forward;
    }
    return true;
}

bool ReadTaxFigures(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    // Advance corporation tax: paid only for distributions up to the day ACT ended, and kept for a period of
    // one CTAP, whose figures the period record holds.
    bool hasActPaid = false, hasActBroughtForward = false;
    if (!OptionalAmount(c, p, pp, "advance_corporation_tax_paid", &spec->act_paid, &hasActPaid) ||
        !OptionalAmount(c, p, pp, "advance_corporation_tax_brought_forward", &spec->act_brought_forward,
                        &hasActBroughtForward))
        return false;
    // A stated 0 is accepted after the cut-off, since nothing was paid.
    if (hasActPaid && spec->act_paid != 0 && spec->start > CDatesDEvu::ACTCutOffDate)
        return c.Fail(pp + ".advance_corporation_tax_paid", "advance corporation tax ended on 5 April 1999");
    // The accepted range begins at 0, so -1 can mark a number that was not given and keep it apart
    // from a stated 0.
    long long associated = -1;
    if (!Integer(c, p, pp, "associated_companies", &associated, false, 0, 999)) return false;
    spec->associated_companies = static_cast<int>(associated);
    // The CTAP test goes by the flags, not the amounts. When both fields are given, the message
    // names the one for tax paid.
    if ((hasActPaid || hasActBroughtForward) && CountCTAPs(spec->start, spec->end) != 1) {
        const char* field = hasActPaid ? ".advance_corporation_tax_paid" : ".advance_corporation_tax_brought_forward";
        return c.Fail(pp + field, "advance corporation tax is kept only for a period of one CTAP");
    }
    return true;
}
}  // namespace host::practicefile
