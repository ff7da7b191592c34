// Communication Tracking: the practice manager's store of each client's documents (accounts, computations, letters)
// as the document-tracking library "dvarsdc" gives it through `sdco004_call_DLL`: call 2365 chooses documents of a
// client (or, for a look-up, lists every document that fits the request) and call 2502 makes a stored document
// available as a local file.
//
// The stand-in keeps the store in the data folder: the files under "Documents/", each in a folder named by its
// number under the name it was added with, reduced to letters, digits, '.', '-' and '_' (its stored name, the store
// reference, is "<number>-<that name>"), and one line per document in
// "Documents/index.txt" (fields separated by tabs: number, client number, template code in hexadecimal, category,
// status, the time stamp's day number and half-seconds, the end of the period it belongs to as a day number or 0,
// the stored name and the name the document was added under; the lines in the order of their numbers, the file only
// ever appended to, a last line that no '\n' ends being one a kill cut short, which no reader takes); beside it, in
// "Documents/byclient/", each client's list of where its lines are in the index, so that a client's documents are
// found without reading every client's. The person choosing (call 2365 without the look-up
// flag) is the session's UserAgent at a chooser titled "Communication Tracking".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/lbwstring.h"
#include "practice/datamining.h"
#include "sharedtypes/recordkeys.h"

// A document template's key: its kind and its code.
struct PMCO_TEMPLATE_KEY {
    std::uint8_t kind = 0;
    std::uint32_t code = 0;
};

// One document of Communication Tracking, as call 2365 lists it.
struct CommunicationTrackingDocument {
    cLBW_STRING local_path;            // the document's file name as it was added (a path for a local document)
    PMCO_INT_REF client_key{};         // client number 0: no document
    std::uint16_t status = 0;          // 3: final
    PMCO_TEMPLATE_KEY template_key{};  // the template the document was made from
    std::uint16_t category_kind = 0;
    std::uint32_t category = 0;
    PMCO_TIMESTAMP time_stamp{};       // a later stamp is a more recent version
    std::uint16_t reserved = 0;
    cLBW_STRING store_reference;       // empty when the document is already a local file
};

// The block of call 2365.
struct CommunicationTrackingRequest {
    cLBW_STRING visible_id;                   // the client's visible id
    std::vector<PMCO_INT_REF> keys;           // not used by the choosers
    std::uint16_t request_kind = 0;           // 4 accounts or computations, 0 any
    char template_key_kind = 0;               // '^': only documents of `template_code` (when not 0)
    std::uint32_t template_code = 0;
    std::uint32_t categories[15] = {};        // the categories taken; all 0: any
    std::uint32_t date = 0;                   // a period's end: documents of that period (and of none)
    std::uint32_t reserved1 = 0;
    std::uint8_t reserved2 = 0;
    std::uint8_t reserved3 = 0;
    std::vector<CommunicationTrackingDocument> results;  // filled by the call
    std::uint8_t look_up = 0;                 // 1: every document that fits, without asking anyone
};

// The block of call 2502.
struct CommunicationTrackingFetch {
    std::uint32_t kind = 2;
    cLBW_STRING store_reference;  // in
    cLBW_STRING local_path;       // out: empty when the store holds no such document
};

namespace documentstore {

inline constexpr int kChooseDocuments = 2365;
inline constexpr int kFetchDocument = 2502;

struct StoredDocument {
    std::uint32_t number = 0;
    std::uint32_t client_no = 0;
    std::uint32_t template_code = 0;
    std::uint32_t category = 0;
    std::uint16_t status = 0;
    PMCO_TIMESTAMP time_stamp{};
    std::int32_t period_end = 0;
    std::string stored_name;  // the store reference: "<number>-<safe name>"
    std::string name;         // the name it was added under
};

// Whether `a` is a more recent version than `b`: a later time stamp, or the same stamp and added after it (stamps
// are to two seconds; the store's numbers follow the order of addition).
bool NewerThan(const StoredDocument& a, const StoredDocument& b);
// What a document is added with besides its file.
struct NewDocument {
    std::uint32_t client_no = 0;
    std::uint32_t template_code = 0;
    std::uint32_t category = 0;
    std::uint16_t status = 3;
    PMCO_TIMESTAMP time_stamp{};  // day 0: the time now
    std::int32_t period_end = 0;
};

// The store's folder in the data folder.
std::string StoreFolder();
// Copies a regular file into the store and lists it; the file is in the store whole with its line, or not at all.
// False with the reason (no such file, not a regular file, a name with control characters, the store unreadable or
// not writable) and the store unchanged.
[[nodiscard]] bool Add(const NewDocument& document, const std::string& file, StoredDocument* added,
                       std::string* error);
// A file to add and what it is added with; or, where `file` is empty, the bytes of `text` added as a file named
// `name` (no file of its own made first).
struct NewFile {
    NewDocument document;
    std::string file;
    std::string name;
    std::string text;
};
// Adds the files as Add does, all or none: every file in the store whole with its line, or the store unchanged
// (a kill part way leaves each line written with its file whole, and the store readable). The index is appended to
// once for all of them, in time that grows with what is added, not with the store. `added` gets the documents in the
// order of `files`.
[[nodiscard]] bool AddAll(const std::vector<NewFile>& files, std::vector<StoredDocument>* added, std::string* error);
// The documents of the store (of one client when `client_no` is not 0), in the order added. False with the reason
// when the index cannot be read.
[[nodiscard]] bool List(std::uint32_t client_no, std::vector<StoredDocument>* documents, std::string* error);
// The documents of each of `clients` (every one of them a key of `documents`), in the order added: read through the
// clients' lists, not the documents of every client (a store whose index was made before the lists is read whole
// until its next addition makes them). False with the reason when the index or a list cannot be read.
[[nodiscard]] bool ListOfClients(const std::vector<std::uint32_t>& clients,
                                 std::map<std::uint32_t, std::vector<StoredDocument>>* documents, std::string* error);
// The path of a stored name in the store: empty unless the name is a plain file name of a document of the store.
std::string PathOf(const std::string& stored_name);
// The path of the file of a document the store listed: empty when it is not there.
std::string PathOf(const StoredDocument& listed);

// What the store's readers read since the count was last cleared (tests): bytes of the index and of the clients'
// lists, and lines of the index taken apart.
struct ReadCount {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
};
ReadCount IndexReads();
void ClearIndexReads();

// Call 2365 and call 2502 of `sdco004_call_DLL` (practice/links.h dispatches them here). How many fetches ran
// since the count was last cleared (tests).
void ChooseDocuments(CommunicationTrackingRequest* request);
void FetchDocument(CommunicationTrackingFetch* fetch);
int FetchCount();
void ClearFetchCount();

}  // namespace documentstore
