// The document-tracking library's filing of a finished document in Communication Tracking ("dvarrpug"): a
// temporary document name to write the document under, and the call that files it in the client's documents
// (practice/documents.h). The store takes the file over: once filed, the temporary file is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

// The description of a document to file, 50 bytes on the suite's side.
struct CommunicationTrackingLogRecord {
    std::uint32_t size = 50;
    std::uint32_t document_kind = 0;  // the document's template, 0x58430007 an iXBRL tax computation
    PMCO_INT_REF client{};
    std::uint32_t source = 0;         // the module filing it (896 the corporation-tax module); not kept
    std::uint32_t period_end = 0;     // day number of the end of the period the document belongs to
    std::uint8_t reserved[29] = {};
};

// Gives a new temporary document name (an empty file made for it under "Temp/" of the data folder, its name
// ending ".html") in `buffer` of `size` bytes: non-zero then; 0 with an empty buffer when none can be made.
int rpug_get_temp_doc_fn(char* buffer, int size = 260);

// Files `file` in Communication Tracking for the record's client and period, in `category`, as final (status 3),
// and deletes the file once it is in the store. Non-zero when filed; 0 when the record or the file is missing or
// the store refused it (the file then stays where it is).
int rpug_log_doc_to_comm_tracking(const CommunicationTrackingLogRecord* record, const char* file, int category,
                                  int flag1, int flag2);

namespace doctracking {

// One call of rpug_log_doc_to_comm_tracking as it was made.
struct LoggedCall {
    CommunicationTrackingLogRecord record;
    std::string file;
    int category = 0;
    int flag1 = 0;
    int flag2 = 0;
    bool filed = false;
};

// The calls made since the log was last cleared (tests).
const std::vector<LoggedCall>& LoggedCalls();
void ClearLoggedCalls();

}  // namespace doctracking
