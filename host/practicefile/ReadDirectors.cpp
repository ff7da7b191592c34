/*
 * Reads a company's directors and a period's analysed remuneration totals from JSON into
 * ClientSpec and PeriodSpec, refusing bad input with a message that carries its JSON path. A
 * missing list is no error: the reader returns true and adds nothing. ReadDirectors and
 * ReadDirectorAnalysis check what can be seen within their own list, such as ranges and
 * duplicates. Whether an analysed total names a listed director needs both lists, so
 * CheckDirectorAnalysis has to run once directors and periods are both in the ClientSpec.
 */
#include "practicefile/Readers.h"

#include "bustax/validation.h"

namespace host::practicefile {

namespace {

// The fields of a director and of an analysed total.
const std::initializer_list<const char*> kDirectorFields = {"name", "ni_number", "appointed", "resigned",
                                                            "analysis_id", "order"};
// ReadDirectorAnalysis hands this list to OnlyFields, so a field newly read there has to be added
// here too, or files that use it are refused.
const std::initializer_list<const char*> kDirectorAnalysisFields = {"account", "kind", "director", "total"};

}  // namespace

bool ReadDirectors(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto ds = j.find("directors"); ds != j.end()) {
        if (!ds->is_array() || ds->size() > 30) return c.Fail(path + ".directors", "must be a list of at most 30");
        std::set<std::uint32_t> ids;
        for (size_t k = 0; k < ds->size(); ++k) {
            const std::string dp = path + ".directors[" + std::to_string(k) + "]";
            const json& d = (*ds)[k];
            if (!d.is_object()) return c.Fail(dp, "must be an object");
            if (!OnlyFields(c, d, dp, kDirectorFields)) return false;
            DirectorSpec director;
            // Without an analysis_id a director takes its place in the list counted from 1, so the
            // third gets 3. Ids start at 1 because the analysis uses 0 for no director.
            long long id = static_cast<long long>(k + 1), order = 0;
            if (!Text(c, d, dp, "name", &director.name, true, 32) ||
                !Text(c, d, dp, "ni_number", &director.ni_number, false, 13) ||
                !Date(c, d, dp, "appointed", &director.appointed, false) ||
                !Date(c, d, dp, "resigned", &director.resigned, false) ||
                !Integer(c, d, dp, "analysis_id", &id, false, 1, 999999) ||
                !Integer(c, d, dp, "order", &order, false, 0, 999999))
                return false;
            if (!CValidation::ValidateNINumber(director.ni_number))
                return c.Fail(dp + ".ni_number", "is not a National Insurance number (two letters, six digits and a "
                                                 "letter A to D, as QQ123456C)");
            // A date of 0 stands for one not given, so the order is tested only when both are
            // present; resigning on the day of appointment passes.
            if (director.resigned != 0 && director.appointed != 0 && director.resigned < director.appointed)
                return c.Fail(dp + ".resigned", "is before the director was appointed");
            director.analysis_id = static_cast<std::uint32_t>(id);
            director.order = static_cast<std::int32_t>(order);
            // Default and stated ids share one set: if the first director states 2 and the second
            // states none, the second falls back to 2 and is refused here.
            if (!ids.insert(director.analysis_id).second)
                return c.Fail(dp + ".analysis_id", "is given to another director of the company");
            out->directors.push_back(director);
        }
    }
    return true;
}

bool ReadDirectorAnalysis(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto da = p.find("director_analysis"); da != p.end()) {
        if (!da->is_array()) return c.Fail(pp + ".director_analysis", "must be a list");
        for (size_t k = 0; k < da->size(); ++k) {
            const std::string dp = pp + ".director_analysis[" + std::to_string(k) + "]";
            const json& d = (*da)[k];
            if (!d.is_object()) return c.Fail(dp, "must be an object");
            if (!OnlyFields(c, d, dp, kDirectorAnalysisFields)) return false;
            long long account = 0, kind = 0, director = 0;
            DirectorAnalysisSpec a;
            if (!Integer(c, d, dp, "account", &account, true, 1, 999999) ||
                !Integer(c, d, dp, "kind", &kind, true, 1, 4) ||
                !Integer(c, d, dp, "director", &director, false, 0, 999999) ||
                !Amount(c, d, dp, "total", &a.total))
                return false;
            bool remunerationAccount = false;
            // The refusal below spells out these same eight numbers, so the two lists have to be
            // changed together.
            for (std::uint32_t n : {43u, 151u, 185u, 220u, 254u, 310u, 344u, 388u})
                remunerationAccount = remunerationAccount || n == static_cast<std::uint32_t>(account);
            if (!remunerationAccount)
                return c.Fail(dp + ".account",
                              "is not a directors' remuneration account (43, 151, 185, 220, 254, 310, 344, 388)");
            a.account = static_cast<std::uint32_t>(account);
            a.kind = static_cast<std::uint32_t>(kind);
            a.director = static_cast<std::uint32_t>(director);
            // Account, kind and director together form the key: account 43, kind 1 may appear for
            // director 0 and again for director 2, but not twice for director 2. The scan comes
            // before push_back, so an entry is not compared with itself.
            for (const DirectorAnalysisSpec& other : spec->director_analysis)
                if (other.account == a.account && other.kind == a.kind && other.director == a.director)
                    return c.Fail(dp, "the account, kind and director are given twice");
            spec->director_analysis.push_back(a);
        }
    }
    return true;
}

bool ReadAccountsDates(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (!Date(c, p, pp, "date_laid_before_agm", &spec->date_laid_before_agm, false) ||
        !Date(c, p, pp, "date_approved_by_directors", &spec->date_approved_by_directors, false))
        return false;
    // Presence is tested apart from the amount, so that a stated 0 sets the flag and stays
    // distinct from a missing field.
    if (p.contains("directors_remuneration_in_accounts")) {
        if (!Amount(c, p, pp, "directors_remuneration_in_accounts", &spec->directors_remuneration_in_accounts))
            return false;
        spec->has_directors_remuneration_in_accounts = true;
    }
    return true;
}

// An analysed total belongs to a listed director or to none (0).
bool CheckDirectorAnalysis(Check& c, const std::string& path, const ClientSpec& client) {
    for (size_t p = 0; p < client.periods.size(); ++p) {
        const auto& analysis = client.periods[p].director_analysis;
        for (size_t k = 0; k < analysis.size(); ++k) {
            if (analysis[k].director == 0) continue;
            bool known = false;
            // The match is on analysis_id, not on the place in the list, so a director who stated
            // 7 is found by 7 wherever it stands.
            for (const DirectorSpec& d : client.directors) known = known || d.analysis_id == analysis[k].director;
            if (!known)
                return c.Fail(path + ".periods[" + std::to_string(p) + "].director_analysis[" + std::to_string(k) +
                                  "].director",
                              "names no director of the company");
        }
    }
    return true;
}
}  // namespace host::practicefile
