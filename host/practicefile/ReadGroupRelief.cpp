/*
 * Reads the group relief lines of a period from JSON, each into its own GroupReliefSpec that joins
 * the PeriodSpec only after passing its checks. ReadPeriodGroupRelief walks the list and hands
 * each entry to ReadGroupRelief, which passes an analysis by type of loss on to
 * ReadGroupReliefAnalysis. The kind, 1 to 4, decides which parts an entry may hold: an analysis
 * for 1 and 2, an authorisation for 1, and no brought-forward amount for 3 and 4. The period's
 * start and end must already be set, because they limit the CTAP number an entry may give.
 */
#include "practicefile/Readers.h"

#include <cmath>

#include "ctax/grouprelief.h"

namespace host::practicefile {

namespace {

// The analysis of a group relief line by type of loss: the current year's amounts and those brought forward, each
// 0 or more; the Northern Ireland part of the trading losses is a part of them. The two totals are worked out.
bool ReadGroupReliefAnalysis(Check& c, const json& j, const std::string& path,
                             Orba::Tax::DAL::Wrappers::GroupReliefClaim::SurrenderDetailsRow* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    // Field name and its place among the sixteen amounts; 8 and 14 are the totals.
    static const std::pair<const char*, std::size_t> kFields[] = {
        {"trading_losses", 0}, {"trading_losses_ni", 1}, {"excess_capital_allowances", 2},
        {"intangible_fixed_assets_losses", 3}, {"loan_relationships_deficit", 4}, {"excess_charges", 5},
        {"excess_property_losses", 6}, {"excess_management_expenses", 7}, {"bf_trading_losses", 9},
        {"bf_loan_relationships_deficit", 10}, {"bf_property_losses", 11}, {"bf_excess_management_expenses", 12},
        {"bf_intangible_fixed_assets_losses", 13}, {"bf_trading_losses_ni", 15}};
    // Keys are checked against the same table that drives the reading below, so a new kind of loss
    // needs one new row there, and also a place in the sums if it counts towards a total.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const auto& f : kFields) known = known || it.key() == f.first;
        if (!known) return c.Fail(path + "." + KeyOf(it.key()), "unknown field");
    }
    for (const auto& [name, at] : kFields)
        if (!OptionalAmount(c, j, path, name, &out->amounts[at], nullptr)) return false;
    // Amounts are compared as whole cents because sums of doubles drift: 0.1 + 0.2 is not exactly
    // 0.3, yet both round to 30.
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    if (cents(out->amounts[1]) > cents(out->amounts[0]))
        return c.Fail(path + ".trading_losses_ni", "is more than the trading losses it is a part of");
    if (cents(out->amounts[15]) > cents(out->amounts[9]))
        return c.Fail(path + ".bf_trading_losses_ni", "is more than the trading losses it is a part of");
    // The totals are rebuilt from the parts and cannot be given in the file, since neither 8 nor
    // 14 has a field name in the table.
    out->amounts[8] = 0;
    // Place 1 is left out because it is already inside place 0: trading losses of 1000, of which
    // 400 are Northern Ireland, and excess charges of 50 make 1050, not 1450.
    for (std::size_t i : std::initializer_list<std::size_t>{0, 2, 3, 4, 5, 6, 7}) out->amounts[8] += out->amounts[i];
    out->amounts[14] = 0;
    // Place 15 is left out for the same reason, being a part of place 9.
    for (std::size_t i : std::initializer_list<std::size_t>{9, 10, 11, 12, 13}) out->amounts[14] += out->amounts[i];
    return true;
}

// One company of the period's group relief: its kind, the CTAP it belongs to, its name, accounting period and tax
// reference, the amounts of the current year and brought forward, and the analysis of the losses.
bool ReadGroupRelief(Check& c, const json& j, const std::string& path, int ctapCount, GroupReliefSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"kind", "ctap", "company", "period_start", "period_end", "reference", "amount",
                     "brought_forward", "analysis", "authorisation"}))
        return false;
    // An entry that names no CTAP belongs to the first one.
    long long kind = 0, ctap = 1;
    long start = 0, end = 0;
    auto& row = out->row;
    if (!Integer(c, j, path, "kind", &kind, true, 1, 4) || !Integer(c, j, path, "ctap", &ctap, false, 1, ctapCount) ||
        !Text(c, j, path, "company", &row.companyName, true, kGroupReliefCompanyNameBytes) ||
        !Date(c, j, path, "period_start", &start, true) || !Date(c, j, path, "period_end", &end, true))
        return false;
    // Both dates may be the same day, which gives an accounting period of one day.
    if (end < start) return c.Fail(path + ".period_end", "falls before the period's start (" + IsoDate(start) + ")");
    out->kind = static_cast<int>(kind);
    out->ctap = static_cast<int>(ctap);
    row.periodStart = static_cast<std::int32_t>(start);
    row.periodEnd = static_cast<std::int32_t>(end);
    if (auto r = j.find("reference"); r != j.end()) {
        if (!r->is_array() || r->size() > 3) return c.Fail(path + ".reference", "must be a list of up to three texts");
        // The list was limited to three texts above, which keeps the index k inside this array. A
        // shorter list leaves the later parts as they were.
        std::string* parts[3] = {&row.reference1, &row.reference2, &row.reference3};
        for (std::size_t k = 0; k < r->size(); ++k) {
            const std::string at = path + ".reference[" + std::to_string(k) + "]";
            if (!(*r)[k].is_string()) return c.Fail(at, "must be a text");
            *parts[k] = (*r)[k].get<std::string>();
            if (!CheckText(c, at, *parts[k], kGroupReliefReferencePartBytes, kGroupReliefReferencePartBytes))
                return false;
        }
    }
    // This stands outside the block above, so the three parts are judged together even when no
    // reference was given. An empty answer means there is nothing to refuse.
    if (const std::string wrong = GroupReliefReferenceProblem(row.reference1, row.reference2, row.reference3);
        !wrong.empty())
        return c.Fail(path + ".reference", wrong);
    if (!OptionalAmount(c, j, path, "amount", &row.currentYearAmount, nullptr) ||
        !OptionalAmount(c, j, path, "brought_forward", &row.broughtForwardAmount, nullptr))
        return false;
    const bool euft = kind == 3 || kind == 4;
    // The field's presence is what counts, so even a stated 0 is refused for kinds 3 and 4.
    if (euft && j.contains("brought_forward"))
        return c.Fail(path + ".brought_forward",
                      "eligible unrelieved foreign tax is claimed for the current year only");
    if (auto a = j.find("analysis"); a != j.end()) {
        if (euft) return c.Fail(path + ".analysis", "only group relief (kinds 1 and 2) is analysed by type of loss");
        out->has_analysis = true;
        // The analysis row carries the company's name as well, so this has to come after the name
        // has been read into row.
        out->analysis.companyName = row.companyName;
        if (!ReadGroupReliefAnalysis(c, *a, path + ".analysis", &out->analysis)) return false;
    }
    if (auto a = j.find("authorisation"); a != j.end()) {
        const std::string at = path + ".authorisation";
        if (kind != 1) return c.Fail(at, "only a claim to group relief (kind 1) is authorised");
        if (!a->is_object()) return c.Fail(at, "must be an object");
        if (!OnlyFields(c, *a, at, {"person", "company", "status"}) ||
            !Text(c, *a, at, "person", &out->authorisation[0], true, 56) ||
            !Text(c, *a, at, "company", &out->authorisation[1], true, 56) ||
            !Text(c, *a, at, "status", &out->authorisation[2], true, 40))
            return false;
    }
    // What a surrender gives up comes off the company's losses by type: the analysis holds all of it.
    if (kind == 2) {
        const auto cents = [](double v) { return std::llround(v * 100.0); };
        // The comparison does not depend on has_analysis, so a surrender without an analysis goes
        // through it too. Types adding up to 600 + 400 match an amount of 1000.00, while 1000.01
        // differs by one cent and is refused.
        if (cents(out->analysis.amounts[8]) != cents(row.currentYearAmount))
            return c.Fail(path + ".analysis",
                          "the losses surrendered by type add up to " + AmountText(out->analysis.amounts[8]) +
                              ", not the amount surrendered (" + AmountText(row.currentYearAmount) + ")");
        if (cents(out->analysis.amounts[14]) != cents(row.broughtForwardAmount))
            return c.Fail(path + ".analysis", "the brought-forward losses surrendered by type add up to " +
                                                  AmountText(out->analysis.amounts[14]) +
                                                  ", not the amount brought forward (" +
                                                  AmountText(row.broughtForwardAmount) + ")");
    }
    return true;
}

}  // namespace

bool ReadPeriodGroupRelief(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto gr = p.find("group_relief"); gr != p.end()) {
        if (!gr->is_array()) return c.Fail(pp + ".group_relief", "must be a list");
        // One count serves the whole list, as each entry's CTAP number is held against the same
        // period.
        const int ctapCount = CountCTAPs(spec->start, spec->end);
        for (size_t k = 0; k < gr->size(); ++k) {
            GroupReliefSpec relief;
            if (!ReadGroupRelief(c, (*gr)[k], pp + ".group_relief[" + std::to_string(k) + "]", ctapCount, &relief))
                return false;
            spec->group_relief.push_back(relief);
        }
    }
    return true;
}
}  // namespace host::practicefile
