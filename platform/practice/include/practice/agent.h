// The practice manager's agents: the firm that acts for a client (its name and address, printed at the foot of a
// computation's cover sheet; its GUID, under which the gateway credentials of the electronic return are kept; its
// e-mail addresses), and which agent acts for which client.
//
// Agent file pmagent.kql (808-byte records, packed, little-endian; key 0: the agent id, unique):
//     0 u32 agent id | 4 name (41) | 45 address (181: the DVARADDR_ADDRESS image below) | 226 GUID (67)
//   293 e-mail (256) | 549 main e-mail (256) | 805 3 bytes reserved (0)
// Client agent file pmagclnt.kql (12-byte records; key 0 = {client kind, client number}, unique):
//     0 u8 client kind | 1 u32 client number | 5 u32 agent id | 9 3 bytes reserved (0)
// Texts are UTF-8, NUL-terminated within their fields (a field filled to its width ends there). Missing files hold
// no agents and no clients' agents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kPmAgentsFile = "pmagent.kql";
inline constexpr const char* kPmClientAgentsFile = "pmagclnt.kql";
inline constexpr int kPmAgentRecordLength = 808;
inline constexpr int kPmClientAgentRecordLength = 12;

inline constexpr int kPmAgentNameBytes = 41;
inline constexpr int kPmAgentGuidBytes = 67;
inline constexpr int kPmAgentEmailBytes = 256;

// Statuses of PM_AGENT besides the record store's own: the client has no agent; the client names an agent that
// the agent file does not hold (damaged data, never read as "no agent").
inline constexpr int kPmAgentNone = 4;
inline constexpr int kPmAgentMissing = 1004;

// An agent's details.
struct PM_AGENT_DTLS {
    char name[kPmAgentNameBytes];
    char guid[kPmAgentGuidBytes];    // the credentials' key, e.g. "{0F8FAD5B-D9CB-469F-A165-70867728950E}"
    char email[kPmAgentEmailBytes];  // the agent's e-mail for returns; may be empty
    std::uint32_t agent_id;
};

// An address as the practice manager hands it over: 181 bytes, three lines of 41 bytes, one of 26, one of 21 and
// one of 11, each a NUL-terminated text.
struct DVARADDR_ADDRESS {
    char line1[41];
    char line2[41];
    char line3[41];
    char line4[26];
    char line5[21];
    char line6[11];
};
static_assert(sizeof(DVARADDR_ADDRESS) == 181);
static_assert(offsetof(DVARADDR_ADDRESS, line4) == 123);
static_assert(offsetof(DVARADDR_ADDRESS, line5) == 149);
static_assert(offsetof(DVARADDR_ADDRESS, line6) == 170);

// The agent of a client, read from the data folder when the object is made.
class PM_AGENT {
public:
    explicit PM_AGENT(const PMCO_INT_REF& client);

    // 0 when the client has an agent; kPmAgentNone when it has none; kPmAgentMissing, or the record store's status
    // of a failed read, when the agent cannot be read.
    int status() const { return status_; }
    // Fill the record (zeroed first, whatever the status) with the agent's details or address; the status above.
    [[nodiscard]] int get_details(PM_AGENT_DTLS* details) const;
    [[nodiscard]] int get_address(DVARADDR_ADDRESS* address) const;
    // The agent's main e-mail address (the firm's own, where the details hold none); empty when it has none.
    [[nodiscard]] int get_main_Email(std::string* email) const;

private:
    int status_ = kPmAgentNone;
    PM_AGENT_DTLS details_{};
    DVARADDR_ADDRESS address_{};
    std::string main_email_;
};

// A text field of a record: the bytes up to the first NUL or the field's width, whichever comes first.
std::string PmFieldText(const char* field, std::size_t width);
// The agent's name and the non-empty lines of its address, in order: the agent block of a cover sheet.
std::vector<std::string> PmAgentBlockLines(const PM_AGENT_DTLS& details, const DVARADDR_ADDRESS& address);

// An agent as the practice's import keys it.
struct PmAgentSpec {
    std::uint32_t agent_id = 0;      // above 0
    std::string name;                // up to 40 bytes
    std::vector<std::string> address;  // up to six lines of 40, 40, 40, 25, 20 and 10 bytes
    std::string guid;                // up to 66 bytes
    std::string email;               // up to 255 bytes
    std::string main_email;          // up to 255 bytes
};
// The bytes each address line may hold.
inline constexpr std::size_t kPmAgentAddressLineBytes[6] = {40, 40, 40, 25, 20, 10};

// Whether the practice keeps the agent: 0 when it does, kPmAgentNone when it does not, else the record store's status
// of the failed read.
[[nodiscard]] int FindPmAgent(std::uint32_t agentId);

// Stores an agent (insert or replace), creating the file when needed. False, with `error` set, for an id of 0, a
// text that does not fit its field (texts are never cut) and a failed write.
[[nodiscard]] bool WritePmAgent(const PmAgentSpec& agent, std::string* error);
// Makes `agentId` the client's agent; 0 takes the client's agent away. False, with `error` set, when the agent file
// does not hold the agent and when a read or write fails.
[[nodiscard]] bool SetClientPmAgent(const PMCO_INT_REF& client, std::uint32_t agentId, std::string* error);
