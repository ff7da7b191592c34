#include "practice/links.h"
#include "practice/documents.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "bustax/paths.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "sharedtypes/toolbar.h"

namespace {

std::vector<PracticeLinkCall> g_calls;
std::set<int> g_withdrawn;
std::string g_newClient;
std::vector<TransmissionRecord> g_transmissions;

struct KnownLink {
    int link;
    const char* library;
    const char* function;
};
// The module links the corporation-tax module reaches, with the library and function each names.
constexpr KnownLink kLinks[] = {
    {2465, "pmlosses.dll", "LossesModule"},
    {1051, "pmdirect.dll", "DirectorsModule"},
    {2202, "pm648.dll", "Authority648Report"},
    {2364, "pm648.dll", "Authority648Options"},
};

const KnownLink* FindLink(int link) {
    for (const KnownLink& k : kLinks)
        if (k.link == link) return &k;
    return nullptr;
}

void Record(int link, const char* function, const void* block, std::size_t size, std::int32_t value = 0) {
    PracticeLinkCall call;
    call.link = link;
    call.function = function;
    if (block != nullptr && size > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(block);
        call.block.assign(bytes, bytes + size);
    }
    call.instance = kq_getinstance();
    call.value = value;
    g_calls.push_back(std::move(call));
}

}  // namespace

namespace practice {
const std::vector<PracticeLinkCall>& LinkCalls() { return g_calls; }
void ClearLinkCalls() { g_calls.clear(); }
void SetLinkAvailable(int link, bool available) {
    if (available) g_withdrawn.erase(link);
    else g_withdrawn.insert(link);
}
void SetNewClientAnswer(const std::string& visibleId) { g_newClient = visibleId; }
const std::vector<TransmissionRecord>& Transmissions() { return g_transmissions; }
void ClearTransmissions() { g_transmissions.clear(); }
}  // namespace practice

PM_CHECK_BLACK_BOX::PM_CHECK_BLACK_BOX(int link, void*) : link_(link) {
    if (const KnownLink* k = FindLink(link)) {
        known_ = true;
        library_ = k->library;
        function_ = k->function;
    }
}

bool PM_CHECK_BLACK_BOX::OK(bool, bool) const { return known_ && g_withdrawn.count(link_) == 0; }

SDM_DLL_LINK::SDM_DLL_LINK(const std::string& library) : library_(library) {}

int SDM_DLL_LINK::call_link(const std::string& function, const void* block, std::size_t size) {
    for (const KnownLink& k : kLinks) {
        if (library_ == k.library && function == k.function) {
            Record(k.link, k.function, block, size);
            return 0;
        }
    }
    return -1;
}

int sdco004_call_DLL(int module, void* block) {
    Record(module, "sdco004_call_DLL", nullptr, 0);
    if (module == documentstore::kChooseDocuments)
        documentstore::ChooseDocuments(static_cast<CommunicationTrackingRequest*>(block));
    else if (module == documentstore::kFetchDocument)
        documentstore::FetchDocument(static_cast<CommunicationTrackingFetch*>(block));
    return 0;
}

int pmco051_help_about(void*, void*, void*, void*) {
    Record(0, "pmco051_help_about", nullptr, 0);
    return 0;
}

int pmgl006_new_client(int, char* visibleId, int size, int, int) {
    Record(0, "pmgl006_new_client", nullptr, 0);
    if (visibleId == nullptr || size <= 0) return 0;
    visibleId[0] = '\0';
    if (g_newClient.empty()) return 0;
    strncpy2(visibleId, g_newClient.c_str(), size);
    return 1;
}

int CheckClientStatus(std::uint32_t clientNo, int, const char*, int) {
    Record(0, "CheckClientStatus", &clientNo, sizeof clientNo);
    return 0;
}

void ClientAccountFunction(PMCO_INT_REF client, const RP_SESSIONDATA*, int, long periodEnd) {
    Record(0, "ClientAccountFunction", &client, sizeof client, static_cast<std::int32_t>(periodEnd));
}

void WritePostingsToClientAccount(const PMCO_INT_REF* client, const RP_SESSIONDATA*, const std::uint8_t* firstRow) {
    if (client == nullptr || firstRow == nullptr) return;
    constexpr std::size_t kMaxRows = 64;
    const std::uint8_t zero[kClientAccountPostingRowSize] = {};
    std::vector<std::uint8_t> rows;
    for (std::size_t n = 0; n < kMaxRows; ++n) {
        const std::uint8_t* row = firstRow + n * kClientAccountPostingRowSize;
        rows.insert(rows.end(), row, row + kClientAccountPostingRowSize);
        if (std::memcmp(row, zero, sizeof zero) == 0) break;
    }
    Record(0, "WritePostingsToClientAccount", rows.data(), rows.size(), static_cast<std::int32_t>(client->client_no));
    const std::filesystem::path file = std::filesystem::path(GetDBPath()) / practice::kClientAccountPostingsFile;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::uint32_t header[2] = {client->client_no, static_cast<std::uint32_t>(rows.size())};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    out.flush();
    if (!out) _exgen_error(0, "The client account could not keep the corporation tax postings", 0, "links.cpp", __LINE__);
}

std::vector<ClientAccountHandOver> practice::ReadClientAccountHandOvers(const std::string& folder) {
    std::vector<ClientAccountHandOver> all;
    std::ifstream in(std::filesystem::path(folder) / kClientAccountPostingsFile, std::ios::binary);
    std::uint32_t header[2] = {};
    while (in.read(reinterpret_cast<char*>(header), sizeof header)) {
        // A hand-over cut short (a full disk) ends the list.
        if (header[1] > 64 * kClientAccountPostingRowSize) break;
        ClientAccountHandOver one;
        one.client_no = header[0];
        one.rows.resize(header[1]);
        if (!in.read(reinterpret_cast<char*>(one.rows.data()), static_cast<std::streamsize>(one.rows.size()))) break;
        all.push_back(std::move(one));
    }
    return all;
}

void TidyMenu(kqdllctl* context) {
    Record(0, "TidyMenu", context, context != nullptr ? sizeof *context : 0);
}
void BulkDeleteBT(kqdllctl* context) {
    Record(0, "BulkDeleteBT", context, context != nullptr ? sizeof *context : 0);
}

std::string pmcl001_int_to_ext(const PMCO_INT_REF& client) {
    char id[13] = {};
    if (!GetFileNameFromRef(&client, id, sizeof id)) return {};
    return id;
}

bool TransmitXML(const char* externalReference) {
    namespace fs = std::filesystem;
    TransmissionRecord record;
    record.scope = externalReference != nullptr ? externalReference : "*";
    const fs::path folder = fs::path(GetDBPath()) / "Internet";
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".xml") continue;
            if (externalReference != nullptr && name.rfind(std::string(externalReference) + "-", 0) != 0 &&
                name.rfind(std::string(externalReference) + ".", 0) != 0)
                continue;
            record.files.push_back(name);
        }
    }
    std::sort(record.files.begin(), record.files.end());
    g_transmissions.push_back(record);
    std::ofstream log(fs::path(GetDBPath()) / "Transmission.log", std::ios::app);
    if (!log) return false;
    log << "transmission for " << (externalReference != nullptr ? externalReference : "every client") << ": ";
    if (record.files.empty()) log << "no return files";
    for (std::size_t i = 0; i < record.files.size(); ++i) log << (i ? ", " : "") << record.files[i];
    log << "; nothing sent\n";
    log.flush();
    return static_cast<bool>(log);
}

bool CalculateQuarterlyInstalmentPayments(PMCO_INT_REF* client, std::int32_t value) {
    Record(0, "CalculateQuarterlyInstalmentPayments", client, client != nullptr ? sizeof *client : 0, value);
    return true;
}
