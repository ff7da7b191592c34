// The accounts-production library's calls that connect a client to a chart and give it posting files: finding the
// client's chart, creating its posting files and adding a posting entry to its ledger.
//
// A client's posting code on a chart is the one the chart's posting-code file (dvcp<chart>.kql: u32 client
// number, the code) holds for it; a client without one there has no posting files on that chart. The ledger posting
// file and the business-tax posting file are "<chart><code>p.kql" and "bt<chart><code>.kql" in the posting folder.
#pragma once

#include <cstdint>
#include <string>

// Non-zero when the client is connected to a chart; its code (up to 4 characters) goes to `chartCode` (at least 5
// bytes).
int ap_find_client_chart(std::uint32_t clientNo, int mode, char* chartCode, int reserved1, int reserved2,
                         int reserved3);

// The client's posting code on the chart; empty when the chart holds none for it.
std::string ap_client_posting_code(std::uint32_t clientNo, const char* chartCode);

// Creates the client's posting files on the chart, the ledger's and the business-tax one, each only when it does
// not exist (files that exist are kept as they are). Non-zero on success, with the client number as the file's
// number in *fileNumber. 0 when the client has no posting code on the chart, a code holds anything but letters and
// digits, or a file cannot be created (reported by the record store).
int ap_new_post_file(std::uint32_t clientNo, const char* chartCode, int reserved, std::uint32_t* fileNumber);

// Adds a posting entry to the client's ledger posting file on the chart: the entry numbered one above the highest,
// belonging to the accounting period `hostValue` names (a period id), or to the client's latest accounting period
// when it is 0. Non-zero on success with the entry's number in *entry; 0 when the ledger file cannot be opened, the
// client has no accounting period, or the entry cannot be written.
int ap_new_post_entry_called_from_devu(std::uint32_t clientNo, const char* chartCode, std::uint32_t* entry,
                                       int reserved, int mode, std::uint32_t hostValue);
