/*
 * Reads a period's optional list of postings into the PeriodSpec, refusing at the first fault with
 * the JSON path of the field at fault. Each posting is checked field by field, then against the
 * period's dates and the chart's account numbers, and is appended only once it has passed them
 * all.
 */
#include "practicefile/Readers.h"

namespace host::practicefile {

namespace {

// The fields of a posting.
const std::initializer_list<const char*> kPostingFields = {"type", "amount", "description", "date", "account",
                                                            "expense_type"};

}  // namespace

// The period's start and end must already be in spec, since posting dates are tested against them.
// A missing list is accepted and adds nothing. After a refusal spec still holds the postings
// accepted before it.
bool ReadPostings(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                  PeriodSpec* spec) {
    if (auto ps = p.find("postings"); ps != p.end()) {
        if (!ps->is_array()) return c.Fail(pp + ".postings", "must be a list");
        for (size_t k = 0; k < ps->size(); ++k) {
            const std::string kp = pp + ".postings[" + std::to_string(k) + "]";
            const json& q = (*ps)[k];
            if (!q.is_object()) return c.Fail(kp, "must be an object");
            if (!OnlyFields(c, q, kp, kPostingFields)) return false;
            PostingSpec posting;
            long long type = 0, account = 0, expenseType = 0;
            if (!Integer(c, q, kp, "type", &type, true, 1, 18) || !Amount(c, q, kp, "amount", &posting.amount) ||
                !Text(c, q, kp, "description", &posting.description, false, 60) ||
                !Date(c, q, kp, "date", &posting.date, false) ||
                !Integer(c, q, kp, "account", &account, false, 0, 999999) ||
                !Integer(c, q, kp, "expense_type", &expenseType, false, 0, 255))
                return false;
            // Only the expense postings (disallowed, allowable and the UITF40 kind) choose an expense type.
            if (expenseType != 0 && type != 3 && type != 10 && type != 16)
                return c.Fail(kp + ".expense_type", "is given only for posting types 3, 10 and 16");
            posting.expense_type = static_cast<std::int32_t>(expenseType);
            // Both ends of the period count as inside: for days 100 to 200, day 200 passes and 201
            // is refused. Date 0 means none was given and skips the test.
            if (posting.date != 0 && (posting.date < spec->start || posting.date > spec->end))
                return c.Fail(kp + ".date", "falls outside the period");
            // A posting to an account the chart lacks would be counted under no account of the accounts.
            if (account != 0 && numbers.count(static_cast<std::uint32_t>(account)) == 0)
                return c.Fail(kp + ".account", "account " + std::to_string(account) + " is not in the client's chart");
            // The ranges asked of Integer above let these values fit the narrower types.
            posting.type = static_cast<std::uint32_t>(type);
            posting.account = static_cast<std::uint32_t>(account);
            spec->postings.push_back(posting);
        }
    }
    return true;
}
}  // namespace host::practicefile
