/*
 * Reads clients back out of the data folder: who they are, which chart and periods they have, and
 * which record files hold their data. The client index gives ids and numbers, and the number leads
 * to the rest: the chart through the posting-code files, the periods through the accounting-period
 * index. Full summaries come together in Summarise from charts and periods gathered beforehand,
 * while the key-only listings fill in just id, number and chart, which is enough to name a
 * client's files. The order of DataFolderCharts decides which chart a client gets when several
 * hold it.
 */
#include "Practice.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "bustax/clientindex.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxaccounts/PostingCodes.h"
#include "helpers/kqhelpers.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "practicefile/ImportIndex.h"
#include "practicefile/ImportPlan.h"
#include "practicefile/PostingFiles.h"
#include "practicefile/RecordFiles.h"
#include "recordstore/changes.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodIndex.h"

namespace host {

using namespace practicefile;

namespace {
// The lambda takes an unsigned char because std::toupper is undefined for a negative char, which a
// byte above 0x7F can be.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return text;
}
}  // namespace

// The posting codes of a chart's clients, by client number, in upper case.
std::map<std::uint32_t, std::string> ChartPostingCodes(const std::string& chart) {
    std::map<std::uint32_t, std::string> codes = postingcodes::ReadAll(chart);
    for (auto& [number, code] : codes) code = Upper(code);
    return codes;
}

// Upper case as in ChartPostingCodes, so both ways of getting a code build the same posting file
// names.
std::string ChartPostingCode(const std::string& chart, std::uint32_t clientNo) {
    return Upper(postingcodes::Find(chart, clientNo));
}

// The set gives the charts in name order and merges file names that differ only in case.
// ClientCharts, ImportedClientKeys and FindClient take the first chart that holds a client, so
// they rely on this order to agree.
std::vector<std::string> practicefile::DataFolderCharts() {
    std::set<std::string> charts;
    for (std::string name : recordstore::FolderFileNames(GetDBPath())) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
        // More than 8 characters leaves at least one for the chart between the prefix and the
        // extension: "dvcpab01.kql" has 12, so the 4 from position 4 give "AB01".
        if (name.size() > 8 && name.compare(0, 4, "DVCP") == 0 && name.compare(name.size() - 4, 4, ".KQL") == 0)
            charts.insert(name.substr(4, name.size() - 8));
    }
    return std::vector<std::string>(charts.begin(), charts.end());
}

namespace {

struct ClientEntry {
    std::string id;
    std::uint32_t number = 0;
};

// A client missing from `charts` keeps an empty chart, which ClientFiles and ClientPostingFiles
// answer with no files.
ClientSummary Summarise(const ClientEntry& entry, const std::map<std::uint32_t, std::string>& charts,
                        const std::vector<std::pair<long, std::uint32_t>>& periods) {
    ClientSummary s;
    s.id = entry.id;
    s.client_no = entry.number;
    const PMCO_INT_REF ref{kClientKindCompany, s.client_no};
    s.name = taxdata::bo::GetName(ref).GetBusinessName().GetText();
    s.business_type = BusinessTypeDataAccess::GetBusinessType(ref);
    // `periods` and `period_ids` grow in step: the same index in both means the same period. The
    // period index gives the end, so the start is asked for separately.
    for (const auto& [end, id] : periods) {
        s.periods.emplace_back(CDatesDataAccess::GetPeriodStart(ref, end), end);
        s.period_ids.push_back(id);
    }
    if (const auto it = charts.find(s.client_no); it != charts.end()) s.chart = it->second;
    return s;
}

// The chart of each client: the first chart, in name order, whose posting-code file holds the client.
std::map<std::uint32_t, std::string> ClientCharts() {
    std::map<std::uint32_t, std::string> charts;
    // emplace leaves an entry that is already there, so a client held by both AB and CD stays with
    // AB.
    for (const std::string& chart : DataFolderCharts())
        for (const auto& [number, code] : ChartPostingCodes(chart)) charts.emplace(number, chart);
    return charts;
}

// The periods of the accounting-period index (dvar1202.kql, key {client, end, kind}) from `client` on: end and
// period id of each kind-1 record, by client. `only` keeps to that one client.
std::map<std::uint32_t, std::vector<std::pair<long, std::uint32_t>>> ReadPeriods(std::uint32_t client, bool only) {
    // An index that does not open gives an empty map, which callers see as clients without
    // periods.
    std::map<std::uint32_t, std::vector<std::pair<long, std::uint32_t>>> out;
    namespace periodindex = taxdata::periodindex;
    KQ_FCB* fcb = nullptr;
    if (periodindex::Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return out;
    // Zero date and kind make the lowest key of `client`, so the first get lands on its earliest
    // record, or on the next client's if it has none. From client 0 the walk covers the whole
    // index.
    periodindex::SetDateKey(fcb, client, 0, 0);
    // With `only`, the first record of another client ends the walk, since the key puts one
    // client's records side by side. Key order also leaves each client's periods by ascending end
    // date.
    for (int st = _bt(kBtGetGreaterEqual, fcb, periodindex::kByDate, kSource, __LINE__, 0);
         st == kBsOk && (!only || periodindex::Decode(fcb->rec).client == client);
         st = _bt(kBtGetNext, fcb, periodindex::kByDate, kSource, __LINE__, 0)) {
        const periodindex::Record period = periodindex::Decode(fcb->rec);
        if (period.kind == periodindex::kAccountingPeriodKind)
            out[period.client].emplace_back(static_cast<long>(period.date), period.period_no);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return out;
}

}  // namespace

std::vector<std::pair<long, std::uint32_t>> practicefile::PeriodsOfClient(std::uint32_t number) {
    auto periods = ReadPeriods(number, true);
    const auto it = periods.find(number);
    return it == periods.end() ? std::vector<std::pair<long, std::uint32_t>>{} : it->second;
}

// Charts and periods are read once for the whole list and then looked up by number, instead of
// searching the files again for each client.
std::vector<ClientSummary> ListClients() {
    const recordstore::GetsAskedOnce walk;  // a get a client
    std::vector<ClientEntry> entries;
    for (const clientindex::Entry& e : clientindex::ReadAll()) entries.push_back({e.id, e.number});
    const auto charts = ClientCharts();
    const auto periods = ReadPeriods(0, false);
    // A named empty vector lets both arms of the conditional below be references, so no client's
    // periods are copied.
    static const std::vector<std::pair<long, std::uint32_t>> kNone;
    std::vector<ClientSummary> out;
    out.reserve(entries.size());
    for (const ClientEntry& e : entries) {
        const auto it = periods.find(e.number);
        out.push_back(Summarise(e, charts, it == periods.end() ? kNone : it->second));
    }
    return out;
}

// Name, business type and periods stay at their defaults, which spares reading those records for
// every client.
std::vector<ClientSummary> ListClientKeys() {
    const recordstore::GetsAskedOnce walk;
    const auto charts = ClientCharts();
    std::vector<ClientSummary> out;
    for (const clientindex::Entry& e : clientindex::ReadAll()) {
        ClientSummary s;
        s.id = e.id;
        s.client_no = e.number;
        if (const auto it = charts.find(s.client_no); it != charts.end()) s.chart = it->second;
        out.push_back(std::move(s));
    }
    return out;
}

// Finds the stored clients that an import would meet, matching ids in any case. Each chart is
// asked about a single client, so a small import need not read every posting code.
std::vector<ClientSummary> ImportedClientKeys(const Practice& practice) {
    std::vector<ClientSummary> out;
    std::set<std::string> seen;
    std::vector<std::string> charts;
    bool listed = false;
    for (const ClientSpec& c : practice.clients)
        for (const clientindex::Entry& e : clientindex::FindAnyCase(c.id)) {
            // Ids "ABC" and "Abc" in one import find the same index entries, and each entry is
            // listed once.
            if (!seen.insert(e.id).second) continue;
            ClientSummary s;
            s.id = e.id;
            s.client_no = e.number;
            // The client's chart: the first, in name order, whose posting-code file holds the client.
            if (!listed) charts = DataFolderCharts();
            // A flag, not an empty `charts`, marks the listing as done, so a folder without charts
            // is not read again for each client. An import that matches no stored client never
            // lists the folder.
            listed = true;
            for (const std::string& chart : charts)
                if (postingcodes::Holds(chart, e.number)) {
                    s.chart = chart;
                    break;
                }
            out.push_back(std::move(s));
        }
    return out;
}

int GreatestClientNumber(std::uint32_t* number) {
    // Every client the import writes has its business-type record (dvar1201.kql) beside its index entry, and its
    // periods in the period index (dvar1202.kql): both are keyed by the client number first, so their last keys
    // give the greatest number without a walk of the client index (keyed by id).
    *number = 0;
    int status = GreatestBusinessTypeClient(number);
    if (status != kBsOk) return status;
    namespace periodindex = taxdata::periodindex;
    KQ_FCB* fcb = nullptr;
    status = periodindex::Open(&fcb, kBtModeReadOnly, kSource, __LINE__);
    // Without a period index, the number from the business-type records stands.
    if (status == kBsFileNotFound) return kBsOk;
    if (status != kBsOk) return status;
    status = _bt(kBtGetLast, fcb, periodindex::kByDate, kSource, __LINE__, 0);
    if (status == kBsOk) *number = std::max(*number, periodindex::Decode(fcb->rec).client);
    _btclose(&fcb, kSource, __LINE__, 0);
    // An index without records answers the get with end of file, which is no failure here; any
    // other status goes to the caller.
    return status == kBsEndOfFile ? kBsOk : status;
}

std::vector<std::string> SharedTaxReferences(const Practice& practice) {
    std::vector<std::string> ids;
    for (const ClientSpec& c : practice.clients) ids.push_back(c.id);
    bool indexed = false;
    std::vector<std::string> shared;
    for (const auto& [reference, holders] : importindex::SharedWith(ids, &indexed)) {
        std::string names;
        // Three holders read "A, B and C" and two read "A and B": the last is joined by "and",
        // those between by a comma.
        for (std::size_t i = 0; i < holders.size(); ++i)
            names += (i == 0 ? "" : i + 1 == holders.size() ? " and " : ", ") + holders[i];
        shared.push_back("clients " + names + " share the tax reference " + reference);
    }
    return shared;
}

// A client without a posting code passes on an empty map, so its chart files are still listed but
// no posting files.
std::vector<std::string> ClientFiles(const ClientSummary& client) {
    std::map<std::uint32_t, std::string> codes;
    if (std::string code = ChartPostingCode(client.chart, client.client_no); !code.empty())
        codes.emplace(client.client_no, std::move(code));
    return ClientFiles(client, codes);
}

std::vector<std::string> ClientFiles(const ClientSummary& client, const std::map<std::uint32_t, std::string>& codes) {
    std::vector<std::string> files;
    if (client.chart.empty()) return files;
    for (const char* kind : {"dvca", "dvcs", "dvcp"})
        files.push_back(recordstore::RecordFilePath(GetDBPath(), (kind + client.chart + ".kql").c_str()));
    for (std::string& f : ClientPostingFiles(client, codes)) files.push_back(std::move(f));
    return files;
}

// `codes` is keyed by client number alone, so it must come from the client's own chart: another
// chart's code would name the wrong files.
std::vector<std::string> ClientPostingFiles(const ClientSummary& client,
                                           const std::map<std::uint32_t, std::string>& codes) {
    std::vector<std::string> files;
    if (client.chart.empty()) return files;
    if (const auto it = codes.find(client.client_no); it != codes.end()) {
        const std::string posting = PostingFolder();
        if (posting.empty()) return files;
        for (const std::string& name : {PostingFileName(client.chart.c_str(), it->second.c_str()),
                                        BusinessTaxPostingFileName(client.chart.c_str(), it->second.c_str())})
            files.push_back(recordstore::RecordFilePath(posting.c_str(), name.c_str()));
    }
    return files;
}

// False leaves *out untouched. The summary carries the id as the caller gave it, not as the index
// returned it.
bool FindClient(const std::string& id, ClientSummary* out) {
    clientindex::Entry indexed;
    if (!clientindex::Find(id, &indexed)) return false;
    ClientEntry entry{id, indexed.number};
    std::map<std::uint32_t, std::string> charts;
    char chart[16] = {};
    // Stopping at the first chart that holds the client makes the same choice as ClientCharts
    // without reading every chart's codes.
    for (const std::string& c : DataFolderCharts()) {
        const bool holds = postingcodes::Holds(c, entry.number);
        if (holds) {
            strncpy2(chart, c.c_str(), sizeof chart);
            charts[entry.number] = chart;
            break;
        }
    }
    const auto periods = ReadPeriods(entry.number, true);
    static const std::vector<std::pair<long, std::uint32_t>> kNone;
    const auto it = periods.find(entry.number);
    *out = Summarise(entry, charts, it == periods.end() ? kNone : it->second);
    return true;
}

}  // namespace host
