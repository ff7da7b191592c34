#pragma once
// A client's two posting files in the posting folder: the ledger's, with each period's balances, and the business
// tax postings.

#include "Practice.h"

#include <cstdint>
#include <string>

namespace host::practicefile {

// The posting folder of the data folder; empty when its path is too long to name.
std::string PostingFolder();

// The client's posting files, made empty (a replaced client's emptied) and given each period's entry: its balances
// in the ledger, its postings in the business tax posting file. Entries are numbered by the period's place in the
// practice file, from 1.
[[nodiscard]] bool WritePostingFiles(const ClientSpec& c, std::uint32_t number, const std::string& postingCode,
                                     std::string* error);

}  // namespace host::practicefile
