#include "practicefile/Readers.h"

#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "practicefile/AccountGroups.h"

namespace host::practicefile {

namespace {

// The fields of an account, of an account's analysis and of its narratives.
const std::initializer_list<const char*> kAccountFields = {"number", "description", "group"};
const std::initializer_list<const char*> kAccountAnalysisFields = {"account", "analysed_postings", "narratives"};
const std::initializer_list<const char*> kAnalysisNarrativeFields = {"text", "amount", "disallowed", "trade", "ctap"};

}  // namespace

bool ReadAccounts(Check& c, const json& j, const std::string& path, ClientSpec* out, std::set<std::uint32_t>* numbers) {
    const auto accounts = j.find("accounts");
    if (accounts == j.end()) return c.Fail(path, "missing field \"accounts\"");
    if (!accounts->is_array()) return c.Fail(path + ".accounts", "must be a list");
    for (size_t i = 0; i < accounts->size(); ++i) {
        const std::string ap = path + ".accounts[" + std::to_string(i) + "]";
        const json& a = (*accounts)[i];
        if (!a.is_object()) return c.Fail(ap, "must be an object");
        if (!OnlyFields(c, a, ap, kAccountFields)) return false;
        AccountSpec spec;
        long long number = 0, group = 0;
        if (!Integer(c, a, ap, "number", &number, true, 1, 999999) ||
            !Text(c, a, ap, "description", &spec.description, true, 60) ||
            !Integer(c, a, ap, "group", &group, false, 0, 999))
            return false;
        if (group != 0 && kGroups.count(static_cast<int>(group)) == 0)
            return c.Fail(ap + ".group", "unknown account group " + std::to_string(group));
        spec.number = static_cast<std::uint32_t>(number);
        spec.group = static_cast<std::int32_t>(group);
        if (!numbers->insert(spec.number).second)
            return c.Fail(ap + ".number", "account " + std::to_string(number) + " is listed twice");
        out->accounts.push_back(spec);
    }
    return true;
}

bool ReadAccountAnalysis(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                         PeriodSpec* spec) {
    if (auto aa = p.find("account_analysis"); aa != p.end()) {
        if (!aa->is_array()) return c.Fail(pp + ".account_analysis", "must be a list");
        const long long ctapCount = CountCTAPs(spec->start, spec->end);
        for (size_t k = 0; k < aa->size(); ++k) {
            const std::string ap = pp + ".account_analysis[" + std::to_string(k) + "]";
            const json& a = (*aa)[k];
            if (!a.is_object()) return c.Fail(ap, "must be an object");
            if (!OnlyFields(c, a, ap, kAccountAnalysisFields)) return false;
            AccountAnalysisSpec analysis;
            long long account = 0;
            if (!Integer(c, a, ap, "account", &account, true, 1, 999999) ||
                !Boolean(c, a, ap, "analysed_postings", &analysis.analysed_postings))
                return false;
            if (numbers.count(static_cast<std::uint32_t>(account)) == 0)
                return c.Fail(ap + ".account", "account " + std::to_string(account) + " is not in the client's chart");
            analysis.account = static_cast<std::uint32_t>(account);
            for (const AccountAnalysisSpec& other : spec->account_analysis)
                if (other.account == analysis.account && other.analysed_postings == analysis.analysed_postings)
                    return c.Fail(ap + ".account", "the account's analysis is given twice in the period");
            if (auto ns = a.find("narratives"); ns != a.end()) {
                if (!ns->is_array()) return c.Fail(ap + ".narratives", "must be a list");
                for (size_t m = 0; m < ns->size(); ++m) {
                    const std::string np = ap + ".narratives[" + std::to_string(m) + "]";
                    const json& n = (*ns)[m];
                    if (!n.is_object()) return c.Fail(np, "must be an object");
                    if (!OnlyFields(c, n, np, kAnalysisNarrativeFields)) return false;
                    AccountAnalysisNarrativeSpec narrative;
                    long long trade = 0, ctap = 0;
                    if (!Text(c, n, np, "text", &narrative.text, true, kAccountAnalysisTextBytes) ||
                        !Amount(c, n, np, "amount", &narrative.amount) ||
                        (n.contains("disallowed") && !Amount(c, n, np, "disallowed", &narrative.disallowed)) ||
                        !Integer(c, n, np, "trade", &trade, false, 0, 9999) ||
                        !Integer(c, n, np, "ctap", &ctap, false, 0, ctapCount))
                        return false;
                    // A total's narratives belong to the whole total; only a posting is tied to a trade or CTAP.
                    if (!analysis.analysed_postings && (n.contains("trade") || n.contains("ctap")))
                        return c.Fail(np + (n.contains("trade") ? ".trade" : ".ctap"),
                                      "only a narrative of analysed postings belongs to a trade or a CTAP");
                    narrative.trade = static_cast<std::uint32_t>(trade);
                    narrative.ctap = static_cast<std::uint32_t>(ctap);
                    analysis.narratives.push_back(narrative);
                }
            }
            spec->account_analysis.push_back(analysis);
        }
    }
    return true;
}
}  // namespace host::practicefile
