/*
 * Turns one client object of the JSON input into a ClientSpec and gives up at the first value that
 * breaks a rule. ReadClient runs the steps in a fixed order; they share the Check that takes the
 * error, the path that tells the user which field is wrong, and the spec being filled. Optional
 * parts that are absent count as success and leave the spec as it was. After a failure the spec
 * keeps whatever was read up to then, so a caller must go by the result before using it.
 */
#include "practicefile/Readers.h"

#include <cctype>
#include <set>

namespace host::practicefile {

namespace {

// The fields of a client and of a transaction.
const std::initializer_list<const char*> kClientFields = {
    "id", "name", "business_type", "subtype", "company_number", "tax_reference", "tax_office", "registered_name",
    "trading_name", "chart", "posting_code", "incorporated", "trade_began", "trade_ended", "address", "accounts",
    "periods", "uitf40_adjustment", "trades", "transactions", "business_size", "directors", "agent", "chart_version",
    "uitf40_trade_allocations"};
const std::initializer_list<const char*> kTransactionFields = {"type", "date", "ctap_end", "amount"};

// The bytes each address line's field holds: three lines, town, county, postcode.
const size_t kAddressLineBytes[6] = {40, 40, 40, 25, 20, 8};

}  // namespace

bool ReadClient(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    std::set<std::uint32_t> numbers;  // the accounts of the client's chart
    // The chain stops at the first step that returns false. ReadAccounts has to run before
    // ReadPeriods, which takes the account numbers it collects, and each Check step sees the spec
    // as the steps before it left it, so moving one up could have it judge parts that are still
    // empty.
    return ReadClientDetails(c, j, path, out) && ReadAccounts(c, j, path, out, &numbers) &&
           ReadPeriods(c, j, path, numbers, out) && ReadUitf40Adjustment(c, j, path, out) &&
           ReadBusinessSizes(c, j, path, out) && ReadTrades(c, j, path, out) && CheckAssetTrades(c, path, *out) &&
           ReadUitf40TradeAllocations(c, j, path, out) && CheckPeriodTrades(c, path, *out) &&
           CheckStructureTrades(c, path, *out) && ReadTransactions(c, j, path, out) && ReadDirectors(c, j, path, out) &&
           CheckNarrativeTrades(c, path, *out) && CheckDirectorAnalysis(c, path, *out);
}

bool ReadClientDetails(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, kClientFields)) return false;
    if (!Text(c, j, path, "id", &out->id, true, 10) || !Text(c, j, path, "name", &out->name, true, 40)) return false;
    // Without the cast a byte above 127 could reach isalnum as a negative number, which is
    // undefined behaviour.
    for (char ch : out->id)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
            return c.Fail(path + ".id", "may hold only letters, digits, '-' and '_'");
    // The field is optional, so a client that does not give it stays at 8002, a company. The range
    // lets 8000 to 8005 through and the test after it leaves 8002, 8004 and 8005.
    long long type = 8002;
    if (!Integer(c, j, path, "business_type", &type, false, 8000, 8005)) return false;
    // 8000, 8001 and 8003 are the business types of the suite's other business-tax modules: such a client could
    // never be loaded here.
    if (type == 8000 || type == 8001 || type == 8003)
        return c.Fail(path + ".business_type",
                      "business type " + std::to_string(type) +
                          " belongs to another business-tax module; a company is 8002, an SA700 company 8004 and a "
                          "charity 8005");
    out->business_type = static_cast<std::int32_t>(type);
    long long subtype = 0;
    if (!Integer(c, j, path, "subtype", &subtype, false, 0, 9)) return false;
    out->subtype = static_cast<std::int32_t>(subtype);
    if (!Text(c, j, path, "company_number", &out->company_number, false, 20) ||
        !Text(c, j, path, "tax_reference", &out->tax_reference, false, 20) ||
        !Text(c, j, path, "tax_office", &out->tax_office, false, 3) ||
        !Text(c, j, path, "registered_name", &out->registered_name, false, 122) ||
        !Text(c, j, path, "trading_name", &out->trading_name, false, 122) ||
        !Text(c, j, path, "chart", &out->chart, false, 4) ||
        !Text(c, j, path, "posting_code", &out->posting_code, false, 3))
        return false;
    if (!AllOf(out->tax_reference, " -/"))
        return c.Fail(path + ".tax_reference", "digits only, with spaces, '-' or '/' between groups");
    // An empty office means none was given and passes; "123" passes, "12" fails on its length and
    // "12A" on its letter.
    if (!out->tax_office.empty() && (out->tax_office.size() != 3 || !AllOf(out->tax_office, "")))
        return c.Fail(path + ".tax_office", "must be three digits");
    if (!Date(c, j, path, "incorporated", &out->incorporated, false) ||
        !Date(c, j, path, "trade_began", &out->trade_began, false) ||
        !Date(c, j, path, "trade_ended", &out->trade_ended, false))
        return false;
    // Zero stands for a date not given, so the order is tested only when both are there. A trade
    // may begin and end on the same day.
    if (out->trade_began != 0 && out->trade_ended != 0 && out->trade_ended < out->trade_began)
        return c.Fail(path + ".trade_ended", "is before the trade began");
    // Text treats the chart as optional, so this is what refuses one that is still empty at this
    // point.
    if (out->chart.empty()) return c.Fail(path + ".chart", "must not be empty");
    // A version in the file can be only 1 or 2, so 0 in the spec means that none was given.
    long long chartVersion = 0;
    if (!Integer(c, j, path, "chart_version", &chartVersion, false, 1, 2)) return false;
    out->chart_version = static_cast<int>(chartVersion);
    // Both codes are changed in place through the pointers, so "ab1" is stored as "AB1". An empty
    // posting code has no characters to test and passes.
    for (std::string* code : {&out->chart, &out->posting_code})
        for (char& ch : *code) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                return c.Fail(path + (code == &out->chart ? ".chart" : ".posting_code"), "letters and digits only");
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    if (auto a = j.find("address"); a != j.end()) {
        if (!a->is_array() || a->size() > 6) return c.Fail(path + ".address", "must be a list of at most 6 lines");
        // The limit of 6 lines above keeps i inside kAddressLineBytes. Lines go by position: the
        // fourth is held to the town's 25 bytes even if it is meant as a street.
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string lp = path + ".address[" + std::to_string(i) + "]";
            if (!(*a)[i].is_string()) return c.Fail(lp, "must be a text");
            out->address.push_back((*a)[i].get<std::string>());
            if (!CheckText(c, lp, out->address.back(), kAddressLineBytes[i], kAddressLineBytes[i])) return false;
        }
    }
    // Zero means no agent, as a given one starts at 1; the upper limit is the largest signed
    // 32-bit number.
    long long agent = 0;
    if (!Integer(c, j, path, "agent", &agent, false, 1, 2147483647)) return false;
    out->agent = static_cast<std::uint32_t>(agent);
    return true;
}

bool ReadUitf40Adjustment(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto u = j.find("uitf40_adjustment"); u != j.end()) {
        if (!Amount(c, j, path, "uitf40_adjustment", &out->uitf40_adjustment)) return false;
        // The flag tells an adjustment given as zero from one that is absent.
        out->has_uitf40_adjustment = true;
    }
    return true;
}

bool ReadBusinessSizes(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto bs = j.find("business_size"); bs != j.end()) {
        if (!bs->is_array()) return c.Fail(path + ".business_size", "must be a list");
        for (size_t k = 0; k < bs->size(); ++k) {
            const std::string sp = path + ".business_size[" + std::to_string(k) + "]";
            if (!(*bs)[k].is_object()) return c.Fail(sp, "must be an object");
            long from = 0;
            long long size = 0;
            if (!OnlyFields(c, (*bs)[k], sp, {"from", "size"}) || !Date(c, (*bs)[k], sp, "from", &from, true) ||
                !Integer(c, (*bs)[k], sp, "size", &size, true, 1, 3))
                return false;
            // Entries may come in any date order and are kept in the file's order; only a repeated
            // date is refused, since it would leave two sizes for one day.
            for (const auto& [earlier, unused] : out->business_sizes)
                if (earlier == from) return c.Fail(sp + ".from", "the list gives this date twice");
            out->business_sizes.emplace_back(from, static_cast<int>(size));
        }
    }
    return true;
}

// Entries are kept in the file's order and are not compared with each other, so two equal
// transactions both count.
bool ReadTransactions(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto ts = j.find("transactions"); ts != j.end()) {
        if (!ts->is_array()) return c.Fail(path + ".transactions", "must be a list");
        for (size_t k = 0; k < ts->size(); ++k) {
            const std::string tp = path + ".transactions[" + std::to_string(k) + "]";
            const json& t = (*ts)[k];
            if (!t.is_object()) return c.Fail(tp, "must be an object");
            if (!OnlyFields(c, t, tp, kTransactionFields)) return false;
            TransactionSpec transaction;
            long long type = 0;
            if (!Integer(c, t, tp, "type", &type, true, 1, 255) || !Date(c, t, tp, "date", &transaction.date, true) ||
                !Date(c, t, tp, "ctap_end", &transaction.ctap_end, true) ||
                !Amount(c, t, tp, "amount", &transaction.amount))
                return false;
            transaction.type = static_cast<std::uint32_t>(type);
            out->transactions.push_back(transaction);
        }
    }
    return true;
}

}  // namespace host::practicefile
