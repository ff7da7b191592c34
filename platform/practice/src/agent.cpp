/*
 * Keeps agents in one keyed file and, in another, the link from a client to its agent.
 * Constructing a PM_AGENT follows the link to the agent record and holds the outcome in the
 * object, so its getters answer from memory and do not see later writes. In the other direction,
 * WritePmAgent packs an agent into a fixed-layout record, and SetClientPmAgent stores a link only
 * after finding the agent, so an agent must be written before a client can be given it. Reads
 * report a status, while the two writers return a bool and an optional message.
 */
#include "practice/agent.h"

#include <cstring>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "agent";

// Where each field lies in an agent record.
constexpr std::size_t kIdAt = 0;
// The name has the bytes from 4 up to the address at 45, which is 41 with its NUL.
constexpr std::size_t kNameAt = 4;
constexpr std::size_t kAddressAt = 45;
constexpr std::size_t kGuidAt = 226;
constexpr std::size_t kEmailAt = 293;
constexpr std::size_t kMainEmailAt = 549;
constexpr int kAgentKeyLength = 4;
// Three bytes follow the main e-mail to complete the record, and WritePmAgent leaves them zero.
static_assert(kMainEmailAt + kPmAgentEmailBytes + 3 == kPmAgentRecordLength);
// The address struct must fill 226 - 45 = 181 bytes exactly, because the constructor copies that
// stretch of the record straight into it.
static_assert(kAddressAt + sizeof(DVARADDR_ADDRESS) == kGuidAt);

// And in a client agent record.
constexpr std::size_t kClientKindAt = 0;
constexpr std::size_t kClientNumberAt = 1;
// The agent id comes right after the five key bytes and is not part of the key, so giving a client
// another agent replaces its record instead of adding a second one.
constexpr std::size_t kClientAgentAt = 5;
constexpr int kClientKeyLength = 5;

// Fields can lie at odd offsets, such as the agent id at 5, so they are copied instead of being
// read through a cast pointer.
std::uint32_t U32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

void PutU32(char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Reads the record of `key` from a file of the data folder: kBsOk with the record, kPmAgentNone when the file or
// the record is not there, else the store's status.
int ReadOne(const char* file, int recordLength, int keyLength, const char* key, char* record) {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, recordLength, keyLength, GetDBPath(0, nullptr, 0, 0), file, owner,
                               kBtModeReadOnly, kSource, __LINE__, 0);
    // A file that does not exist yet counts as having no such record, so callers need no separate
    // case before the first write.
    if (opened == kBsFileNotFound) return kPmAgentNone;
    if (opened != kBsOk) return opened;
    std::memcpy(fcb->key, key, static_cast<std::size_t>(keyLength));
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    // The caller's buffer changes only on kBsOk, and it must hold recordLength bytes.
    if (status == kBsOk) std::memcpy(record, fcb->rec, static_cast<std::size_t>(recordLength));
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound) return kPmAgentNone;
    return status;
}

// Inserts or replaces the record under its key.
int StoreOne(const char* file, const FileSpec& spec, int keyLength, const char* record) {
    // A file that can be neither opened nor created is reported as kBsFileNotFound, whatever the
    // cause.
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(file, spec, keyLength, kSource);
    if (fcb == nullptr) return kBsFileNotFound;
    std::memcpy(fcb->rec, record, spec.record_length);
    const int status = recordstore::UpdateOrInsertBuffer(fcb, keyLength, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

FileSpec AgentsSpec() {
    return bustax::OneKeyFileSpec(kPmAgentRecordLength, {KeySegment{0, 4, KeyType::Unsigned}});
}

// The two segments mirror ClientKey: the kind byte, then the client number at offset 1. They must
// change together with the kClient offsets.
FileSpec ClientAgentsSpec() {
    return bustax::OneKeyFileSpec(kPmClientAgentRecordLength,
                                  {KeySegment{0, 1, KeyType::Unsigned}, KeySegment{1, 4, KeyType::Unsigned}});
}

void ClientKey(const PMCO_INT_REF& client, char* key) {
    key[kClientKindAt] = static_cast<char>(client.kind);
    PutU32(key + kClientNumberAt, client.client_no);
}

// A text into its field, when it fits with its NUL; texts are never cut.
bool PutText(char* record, std::size_t at, std::size_t width, const std::string& text, const char* what,
             std::string* error) {
    // A 41-byte field takes at most 40 characters, leaving one byte for the NUL. A text with a NUL
    // inside is refused as well, since copying from c_str would stop there and lose the rest.
    if (text.size() >= width || text.find('\0') != std::string::npos) {
        if (error != nullptr)
            *error = std::string("the agent's ") + what + " does not fit its " + std::to_string(width - 1) + " bytes";
        return false;
    }
    strncpy2(record + at, text.c_str(), static_cast<int>(width));
    return true;
}

void Fail(std::string* error, const std::string& message, int status) {
    if (error != nullptr) *error = message + " (" + recordstore::StatusText(status) + ")";
}

}  // namespace

// The search for the NUL stops at width, so a field filled to its last byte yields all width
// characters instead of running into its neighbour.
std::string PmFieldText(const char* field, std::size_t width) {
    if (field == nullptr) return {};
    const void* nul = std::memchr(field, '\0', width);
    const std::size_t length = nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char*>(nul) - field);
    return std::string(field, length);
}

// Empty fields are skipped, so the block closes up: a name with only line1 and line3 filled gives
// three lines with no gap.
std::vector<std::string> PmAgentBlockLines(const PM_AGENT_DTLS& details, const DVARADDR_ADDRESS& address) {
    std::vector<std::string> lines;
    const auto add = [&lines](std::string text) {
        if (!text.empty()) lines.push_back(std::move(text));
    };
    add(PmFieldText(details.name, sizeof details.name));
    add(PmFieldText(address.line1, sizeof address.line1));
    add(PmFieldText(address.line2, sizeof address.line2));
    add(PmFieldText(address.line3, sizeof address.line3));
    add(PmFieldText(address.line4, sizeof address.line4));
    add(PmFieldText(address.line5, sizeof address.line5));
    add(PmFieldText(address.line6, sizeof address.line6));
    return lines;
}

// The status tells two cases apart: kPmAgentNone when the client has no link, and kPmAgentMissing
// when the link names an agent that cannot be found. The fields are filled only on kBsOk.
PM_AGENT::PM_AGENT(const PMCO_INT_REF& client) {
    char key[kClientKeyLength] = {};
    ClientKey(client, key);
    char link[kPmClientAgentRecordLength] = {};
    status_ = ReadOne(kPmClientAgentsFile, kPmClientAgentRecordLength, kClientKeyLength, key, link);
    if (status_ != kBsOk) return;
    const std::uint32_t agentId = U32(link + kClientAgentAt);
    char record[kPmAgentRecordLength] = {};
    char agentKey[kAgentKeyLength] = {};
    PutU32(agentKey, agentId);
    status_ = ReadOne(kPmAgentsFile, kPmAgentRecordLength, kAgentKeyLength, agentKey, record);
    if (status_ == kPmAgentNone) status_ = kPmAgentMissing;  // the client names an agent that is not there
    if (status_ != kBsOk) return;
    details_.agent_id = U32(record + kIdAt);
    std::memcpy(details_.name, record + kNameAt, sizeof details_.name);
    std::memcpy(details_.guid, record + kGuidAt, sizeof details_.guid);
    std::memcpy(details_.email, record + kEmailAt, sizeof details_.email);
    std::memcpy(&address_, record + kAddressAt, sizeof address_);
    main_email_ = PmFieldText(record + kMainEmailAt, kPmAgentEmailBytes);
}

// The target is reset before the status is checked, so a caller that reuses a struct never sees an
// earlier agent's details after a failure. Passing null just asks for the status. The other two
// getters follow the same rule.
int PM_AGENT::get_details(PM_AGENT_DTLS* details) const {
    if (details == nullptr) return status_;
    *details = PM_AGENT_DTLS{};
    if (status_ == kBsOk) *details = details_;
    return status_;
}

int PM_AGENT::get_address(DVARADDR_ADDRESS* address) const {
    if (address == nullptr) return status_;
    *address = DVARADDR_ADDRESS{};
    if (status_ == kBsOk) *address = address_;
    return status_;
}

int PM_AGENT::get_main_Email(std::string* email) const {
    if (email == nullptr) return status_;
    email->clear();
    if (status_ == kBsOk) *email = main_email_;
    return status_;
}

// The record is read into a local buffer and dropped, as only the status matters: kBsOk when the
// agent exists, kPmAgentNone when it or the file does not.
int FindPmAgent(std::uint32_t agentId) {
    char record[kPmAgentRecordLength] = {};
    char key[kAgentKeyLength] = {};
    PutU32(key, agentId);
    return ReadOne(kPmAgentsFile, kPmAgentRecordLength, kAgentKeyLength, key, record);
}

bool WritePmAgent(const PmAgentSpec& agent, std::string* error) {
    // Id 0 is reserved, because SetClientPmAgent takes it to mean that the client has no agent.
    if (agent.agent_id == 0) {
        if (error != nullptr) *error = "the agent id must be above 0";
        return false;
    }
    if (agent.address.size() > 6) {
        if (error != nullptr) *error = "the agent's address has more than 6 lines";
        return false;
    }
    char record[kPmAgentRecordLength] = {};
    PutU32(record + kIdAt, agent.agent_id);
    // Line starts within the address: three lines of 41 bytes, then 26 and 21, put the last at
    // 170. They must agree with DVARADDR_ADDRESS, into which the constructor copies these bytes.
    constexpr std::size_t lineAt[6] = {0, 41, 82, 123, 149, 170};
    bool fits = PutText(record, kNameAt, kPmAgentNameBytes, agent.name, "name", error);
    // The first text that does not fit ends the loop and skips the fields below, so the error
    // names that one and no partial record is stored.
    for (std::size_t i = 0; fits && i < agent.address.size(); ++i)
        fits = PutText(record, kAddressAt + lineAt[i], kPmAgentAddressLineBytes[i] + 1, agent.address[i],
                       "address line", error);
    fits = fits && PutText(record, kGuidAt, kPmAgentGuidBytes, agent.guid, "GUID", error) &&
           PutText(record, kEmailAt, kPmAgentEmailBytes, agent.email, "e-mail", error) &&
           PutText(record, kMainEmailAt, kPmAgentEmailBytes, agent.main_email, "main e-mail", error);
    if (!fits) return false;
    const int status = StoreOne(kPmAgentsFile, AgentsSpec(), kAgentKeyLength, record);
    if (status == kBsOk) return true;
    Fail(error, "agent " + std::to_string(agent.agent_id) + " could not be stored", status);
    return false;
}

bool SetClientPmAgent(const PMCO_INT_REF& client, std::uint32_t agentId, std::string* error) {
    char key[kClientKeyLength] = {};
    ClientKey(client, key);
    // Removal does not check the agents file, so a link to an agent that no longer exists can
    // still be cleared.
    if (agentId == 0) {
        // No agent: the client's record goes, when there is one.
        KQ_FCB* fcb = nullptr;
        const int opened = _btopen(&fcb, 0, 0, kPmClientAgentRecordLength, kClientKeyLength,
                                   GetDBPath(0, nullptr, 0, 0), kPmClientAgentsFile, owner, kBtModeNormal, kSource,
                                   __LINE__, 0);
        if (opened == kBsFileNotFound) return true;
        if (opened != kBsOk) {
            Fail(error, "the clients' agents could not be opened", opened);
            return false;
        }
        std::memcpy(fcb->key, key, sizeof key);
        // The delete acts on the record this read has just found, so the read must come first. A
        // client without a record counts as success, because the wanted state already holds.
        int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
        if (status == kBsOk) status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
        else if (status == kBsKeyNotFound) status = kBsOk;
        _btclose(&fcb, kSource, __LINE__, 0);
        if (status == kBsOk) return true;
        Fail(error, "the client's agent could not be removed", status);
        return false;
    }
    // Looked up before anything is written, so that the link cannot name an unknown agent at the
    // time it is stored. An unreadable agents file also stops the change, with its own message.
    const int found = FindPmAgent(agentId);
    if (found == kPmAgentNone) {
        if (error != nullptr) *error = "agent " + std::to_string(agentId) + " is not one of the practice's agents";
        return false;
    }
    if (found != kBsOk) {
        Fail(error, "the practice's agents could not be read", found);
        return false;
    }
    char record[kPmClientAgentRecordLength] = {};
    // The record begins with the same five bytes ClientKey makes for searches, so the constructor
    // finds it again.
    std::memcpy(record, key, sizeof key);
    PutU32(record + kClientAgentAt, agentId);
    const int status = StoreOne(kPmClientAgentsFile, ClientAgentsSpec(), kClientKeyLength, record);
    if (status == kBsOk) return true;
    Fail(error, "the client's agent could not be stored", status);
    return false;
}
