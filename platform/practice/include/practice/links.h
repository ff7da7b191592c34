// The practice manager's links to its own modules and the other modules of the suite that the corporation-tax
// module reaches: module links by number (losses 2465, directors 1051, the 64-8 authority 2202 and its options
// 2364), the corporation tax payments (2147), the about box, the new-client dialog, the client status check, the
// client account function, the client deletion functions and the transmission of electronic returns.
//
// None of them opens a screen or sends anything: each records what it received in a list that tests read
// (and the transmission also in the data folder's transmission log), and answers as an available module would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "practice/QuarterlyInstalmentPayments.h"
#include "sharedtypes/recordkeys.h"

struct kqdllctl;
struct RP_SESSIONDATA;

// One call that reached a link: the link number (0 for the calls that are not numbered links), the function
// name and a copy of the block it received.
struct PracticeLinkCall {
    int link = 0;
    std::string function;
    std::vector<std::uint8_t> block;
    // What the function read of the caller's state while it ran (the record store's current instance).
    void* instance = nullptr;
    std::int32_t value = 0;
};

namespace practice {
// The practice manager's directors module.
inline constexpr int kDirectorsLink = 1051;
const std::vector<PracticeLinkCall>& LinkCalls();
void ClearLinkCalls();
// Withdraws (false) or gives back a module link; every known link is available by default.
void SetLinkAvailable(int link, bool available);
// The visible id pmgl006_new_client answers ("" for a cancelled dialog, the default).
void SetNewClientAnswer(const std::string& visibleId);
// The screen a module link opens with the block it is handed (the suite's host sets them up); a link without one
// says on the status line that the practice manager keeps what it would show. An empty screen removes it.
using LinkScreen = std::function<void(const void* block, std::size_t size)>;
void SetLinkScreen(int link, LinkScreen screen);
}  // namespace practice

// Checks that a module link is available and gives its library and function names.
class PM_CHECK_BLACK_BOX {
public:
    PM_CHECK_BLACK_BOX(int link, void* reserved);
    // True when the link is known and available.
    bool OK(bool reportMissing, bool reserved) const;
    const std::string& library() const { return library_; }
    const std::string& function() const { return function_; }
    int link() const { return link_; }

private:
    int link_;
    bool known_ = false;
    std::string library_;
    std::string function_;
};

// Calls a function of a module link's library with a block.
class SDM_DLL_LINK {
public:
    explicit SDM_DLL_LINK(const std::string& library);
    // Hands the block (size bytes) to the function; 0, or -1 when the library has no such function.
    int call_link(const std::string& function, const void* block, std::size_t size);

private:
    std::string library_;
};

// The practice manager's module 2147 (corporation tax payments) and other numbered calls; 2365 and 2502 are
// Communication Tracking's (practice/documents.h: the block is a CommunicationTrackingRequest or a
// CommunicationTrackingFetch). 0.
int sdco004_call_DLL(int module, void* block);
// The about box. 0.
int pmco051_help_about(void*, void*, void*, void*);
// The new-client dialog: non-zero with the new client's visible id in `visibleId` (size bytes, terminated), 0
// when cancelled.
int pmgl006_new_client(int kind, char* visibleId, int size, int reserved, int flag);
// The client's status screen. 0.
int CheckClientStatus(std::uint32_t clientNo, int kind, const char* visibleId, int mode);

// The client account function of "kelvptcd.dll": records the client, the period end and the current instance.
void ClientAccountFunction(PMCO_INT_REF client, const RP_SESSIONDATA* session, int mode, long periodEnd);
// The corporation tax posting entry of "kelvptcd.dll": takes the rows of a CTAP list (33 bytes each, the list
// ended by a row of 33 zero bytes, at most 64 rows read) for the client, appends them to the client account's
// hand-over file in the data folder and records the call with the rows as its block. Nothing is kept for a null
// client or list.
inline constexpr std::size_t kClientAccountPostingRowSize = 33;
void WritePostingsToClientAccount(const PMCO_INT_REF* client, const RP_SESSIONDATA* session,
                                  const std::uint8_t* firstRow);
// The hand-overs kept in the data folder, oldest first: the client number and the rows with their end row.
struct ClientAccountHandOver {
    std::uint32_t client_no = 0;
    std::vector<std::uint8_t> rows;
};
namespace practice {
inline constexpr const char* kClientAccountPostingsFile = "ClientAccountPostings.dat";
std::vector<ClientAccountHandOver> ReadClientAccountHandOvers(const std::string& folder);
}  // namespace practice
// The client deletion functions of "dvarbtch.dll": record the call and the window procedure of the block.
void TidyMenu(kqdllctl* context);
void BulkDeleteBT(kqdllctl* context);

// The shared transmission of electronic returns: for one client (its external reference) or, with null, every
// client. Finds the return files of the data folder's "Internet" folder that belong to it, writes what would be
// sent to the transmission log ("Transmission.log" in the data folder) and marks nothing sent. True when the log
// was written.
[[nodiscard]] bool TransmitXML(const char* externalReference);
struct TransmissionRecord {
    std::string scope;  // the external reference, or "*" for every client
    std::vector<std::string> files;
};
namespace practice {
const std::vector<TransmissionRecord>& Transmissions();
void ClearTransmissions();
}  // namespace practice
// The client's external reference (its visible id); empty when the key names no client.
std::string pmcl001_int_to_ext(const PMCO_INT_REF& client);

// The managed wrappers' quarterly instalment payments form (`CalculateQuarterlyInstalmentPayments`) is declared in
// practice/QuarterlyInstalmentPayments.h.
