/*
 * Keeps filtered copies of chart records in memory for a later read, and finds out which chart a
 * client belongs to. A filter text is parsed into allowed values per column, the columns become
 * record offsets, and matching records are stored under the file handle. The order of calls is
 * fill, mark for the next call, take, and finally drop; a take without a fresh mark gets nothing.
 * The chart search is separate: it looks for the client number in the dvcp files of the database
 * folder.
 */
#include "bustaxaccounts/ChartDatabase.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "bustax/paths.h"
#include "bustaxaccounts/PostingCodes.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/knownlengths.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "ChartDatabase";

// Links a field name with the column name that filters use for it, and with the place of the value
// in the record. Every field here is a four-byte number, which the matching code relies on.
struct FixedField {
    const char* field;
    const char* column;
    int offset;
    int length;
};
// The fixed fields of the chart structure file.
constexpr FixedField kChartStructureFields[] = {
    {"f_record_type", "rec_type", 0, 4},
    {"f_bus_recno", "bus_recno", 4, 4},
    {"f_group", "group_id", 8, 4},
    {"f_sequence", "seq_no", 12, 4},
};

// Rows are complete record images. The flag lets a single take through and is cleared by it.
struct Cache {
    std::vector<std::string> rows;
    bool next_call = false;
};
// Entries are keyed by the handle's address and stay until dropped, so drop a cache before its
// file is closed: a later handle could get the same address.
std::map<KQ_FCB*, Cache>& Caches() {
    static std::map<KQ_FCB*, Cache> caches;
    return caches;
}
std::string g_lastError;

std::string UpperCode(std::string code) {
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    return code;
}

bool IsChartStructureFile(const char* name) {
    return name != nullptr && std::strlen(name) > 4 && strncasecmp(name, "dvcs", 4) == 0;
}

// Parses "col = 'n' AND ( col = 'm' OR col = 'k' )": each column with the set of values it may take.
bool ParseFilter(const char* filter, std::map<std::string, std::set<long>>* out) {
    std::vector<std::string> tokens;
    for (const char* p = filter; *p != '\0';) {
        if (std::isspace(static_cast<unsigned char>(*p))) { ++p; continue; }
        if (*p == '(' || *p == ')' || *p == '=') { tokens.emplace_back(1, *p++); continue; }
        if (*p == '\'') {
            const char* end = std::strchr(p + 1, '\'');
            if (end == nullptr) return false;
            // The quotes stay in the token so that test can tell a value from a bare word; it
            // strips them afterwards.
            tokens.emplace_back(p, end + 1);
            p = end + 1;
            continue;
        }
        const char* start = p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')' && *p != '=' &&
               *p != '\'')
            ++p;
        tokens.emplace_back(start, p);
    }
    std::size_t i = 0;
    // Reads one column = 'number' at the current token and moves on by three tokens only if it
    // succeeds. The number must fill the quotes, so '12a' is refused.
    auto test = [&](std::string* column, long* value) {
        if (i + 2 >= tokens.size() || tokens[i + 1] != "=" || tokens[i + 2].size() < 2 || tokens[i + 2][0] != '\'')
            return false;
        *column = tokens[i];
        const std::string text = tokens[i + 2].substr(1, tokens[i + 2].size() - 2);
        if (text.empty()) return false;
        char* end = nullptr;
        *value = std::strtol(text.c_str(), &end, 10);
        if (*end != '\0') return false;
        i += 3;
        return true;
    };
    while (i < tokens.size()) {
        std::string column;
        long value = 0;
        if (tokens[i] == "(") {
            ++i;
            std::string groupColumn;
            for (;;) {
                if (!test(&column, &value)) return false;
                // An OR group may test one column only, since the result is a single set of values
                // per column. "rec_type = '10' AND ( bus_recno = '0' OR bus_recno = '7' )" gives
                // {10} for rec_type and {0, 7} for bus_recno.
                if (!groupColumn.empty() && column != groupColumn) return false;
                groupColumn = column;
                (*out)[column].insert(value);
                if (i < tokens.size() && strcasecmp(tokens[i].c_str(), "OR") == 0) { ++i; continue; }
                break;
            }
            if (i >= tokens.size() || tokens[i] != ")") return false;
            ++i;
        } else {
            if (!test(&column, &value)) return false;
            if (out->count(column) != 0) return false;  // a column tested twice outside a group
            (*out)[column].insert(value);
        }
        if (i < tokens.size()) {
            if (strcasecmp(tokens[i].c_str(), "AND") != 0) return false;
            ++i;
        }
    }
    // A blank filter is refused; it would otherwise match every record.
    return !out->empty();
}

}  // namespace

// Returns 1 for a known field and 0 otherwise, ignoring case. The info is cleared first, so it is
// blank after a 0, and it may be null when the caller only asks whether the field exists.
int CICOREGetDbColumnInfoFromFixedFieldName(const char* fileName, const char* fieldName, CICORE_COLUMN_INFO* info) {
    if (info != nullptr) *info = CICORE_COLUMN_INFO{};
    if (!IsChartStructureFile(fileName) || fieldName == nullptr) return 0;
    for (const FixedField& f : kChartStructureFields)
        if (strcasecmp(f.field, fieldName) == 0) {
            if (info != nullptr) {
                strncpy2(info->column_name, f.column, sizeof info->column_name);
                info->offset = f.offset;
                info->length = f.length;
            }
            return 1;
        }
    return 0;
}

// Fills the cache for a handle and replaces the one it had. The new cache is not yet marked for
// use. On a filter that cannot be used it returns -1, sets the error text and leaves an existing
// cache alone.
int CICOREUsePrefillCacheEmulator2(KQ_FCB* fcb, const char* filter) {
    if (fcb == nullptr || filter == nullptr) {
        g_lastError = "No file or no filter for the prefill cache";
        return -1;
    }
    std::map<std::string, std::set<long>> tests;
    if (!ParseFilter(filter, &tests)) {
        g_lastError = std::string("The filter cannot be read: ") + filter;
        return -1;
    }
    std::vector<std::pair<int, std::set<long>>> byOffset;
    for (const auto& [column, values] : tests) {
        const FixedField* field = nullptr;
        for (const FixedField& f : kChartStructureFields)
            if (strcasecmp(f.column, column.c_str()) == 0) field = &f;
        if (field == nullptr) {
            g_lastError = "Unknown column in the filter: " + column;
            return -1;
        }
        byOffset.emplace_back(field->offset, values);
    }
    // A record passes if each tested column holds one of its allowed values: OR within a column,
    // AND between columns.
    auto matches = [&] {
        for (const auto& [offset, values] : byOffset) {
            std::uint32_t v = 0;
            std::memcpy(&v, fcb->rec + offset, 4);
            if (values.count(static_cast<long>(v)) == 0) return false;
        }
        return true;
    };
    const std::set<long>* types = nullptr;
    const std::set<long>* businesses = nullptr;
    for (const auto& [offset, values] : byOffset) {
        if (offset == 0) types = &values;
        if (offset == 4) businesses = &values;
    }
    Cache cache;
    int status = kBsOk;
    if (types != nullptr && businesses != nullptr && fcb->key_length >= 8) {
        // The file's key starts {record type, business}: read only the key ranges the filter names, in key order
        // (the sets are sorted), rather than the whole chart.
        for (long type : *types)
            for (long business : *businesses) {
                // Numbers outside 32 bits cannot occur in a key. Without this test the cast would
                // cut them down: 4294967306 would turn into 10 and fetch the wrong range.
                if (type < 0 || business < 0 || type > 0xFFFFFFFFL || business > 0xFFFFFFFFL) continue;
                const std::uint32_t t = static_cast<std::uint32_t>(type), b = static_cast<std::uint32_t>(business);
                std::memset(fcb->key, 0, fcb->key_length);
                std::memcpy(fcb->key, &t, 4);
                std::memcpy(fcb->key + 4, &b, 4);
                for (status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0); status == kBsOk;
                     status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
                    std::uint32_t rt = 0, rb = 0;
                    std::memcpy(&rt, fcb->rec, 4);
                    std::memcpy(&rb, fcb->rec + 4, 4);
                    // The records are in key order, so the first one outside the pair ends its
                    // range; the next pair starts with a seek of its own.
                    if (rt != t || rb != b) break;
                    if (matches()) cache.rows.emplace_back(fcb->rec, fcb->record_length);
                }
            }
    } else {
        // Without both leading key columns there is no range to seek, so the whole file is read
        // and tested record by record.
        for (status = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); status == kBsOk;
             status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0))
            if (matches()) cache.rows.emplace_back(fcb->rec, fcb->record_length);
    }
    // Stored even when no record matched. The reader then gets an empty cache, which is different
    // from having none.
    Caches()[fcb] = std::move(cache);
    g_lastError.clear();
    return 0;
}

int CICOREUsePrefillCacheForNextCall2(KQ_FCB* fcb) {
    auto it = Caches().find(fcb);
    if (it == Caches().end()) return -1;
    it->second.next_call = true;
    return 0;
}

int CICOREDropPrefillCacheEmulator2(KQ_FCB* fcb) { return Caches().erase(fcb) != 0 ? 0 : -1; }

// Clears the mark but keeps the rows, so the same cache can be marked and taken again. The pointer
// refers to the stored rows and holds until the cache is refilled or dropped.
const std::vector<std::string>* CICORETakePrefillCache(KQ_FCB* fcb) {
    auto it = Caches().find(fcb);
    if (it == Caches().end() || !it->second.next_call) return nullptr;
    it->second.next_call = false;
    return &it->second.rows;
}

// Returns how many charts hold the client, and copies the first one in alphabetical order. A
// result above 1 tells the caller that the choice was not unique. With none found the buffer is
// left empty.
int CICOREGetClientChart(unsigned clientNo, char* chartCode, int size) {
    if (chartCode != nullptr && size > 0) chartCode[0] = '\0';
    std::set<std::string> charts;
    const std::filesystem::path folder = GetDBPath(0, nullptr, 0, 0);
    for (const std::string& name : recordstore::FolderFileNames(folder.string())) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Prefix and extension take 8 characters, so a longer name is needed to leave a chart
        // code: "dvcpAB.kql" has 10 and yields "AB".
        if (lower.size() <= 8 || lower.compare(0, 4, "dvcp") != 0 || lower.compare(lower.size() - 4, 4, ".kql") != 0)
            continue;
        const std::string chart = name.substr(4, name.size() - 8);
        KQ_FCB* fcb = nullptr;
        if (recordstore::OpenKnownFile(&fcb, folder.c_str(), name.c_str(), owner, kBtModeReadOnly, kSource, __LINE__,
                                       0) != kBsOk)
            continue;
        postingcodes::SetKey(fcb, clientNo);
        // A chart counts if its file has a record under the client's key. Upper case in the set
        // makes names that differ only in case count as one chart.
        if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) charts.insert(UpperCode(chart));
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    if (!charts.empty() && chartCode != nullptr && size > 0) strncpy2(chartCode, charts.begin()->c_str(), size);
    return static_cast<int>(charts.size());
}

// The named chart is used if it is purely letters and digits and really holds the client; the
// answer is then 1, whatever other charts hold the client too. In all other cases the folder
// search decides.
int CICOREGetNamedClientChart(unsigned clientNo, const char* namedChart, char* chartCode, int size) {
    const std::string named = namedChart != nullptr ? UpperCode(namedChart) : std::string();
    const bool code = !named.empty() &&
                      std::all_of(named.begin(), named.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
    if (!code || !postingcodes::Holds(named, clientNo)) return CICOREGetClientChart(clientNo, chartCode, size);
    if (chartCode != nullptr && size > 0) strncpy2(chartCode, named.c_str(), size);
    return 1;
}

// The text belongs to the last fill of a cache, and a successful fill clears it. The pointer holds
// until the next fill changes the string.
const char* CICOREGetLastErrorText() { return g_lastError.c_str(); }
