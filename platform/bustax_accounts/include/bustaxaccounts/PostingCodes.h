#pragma once
// A chart's posting-code file dvcp<chart>.kql: the one place that knows its layout. Every reader and writer of a
// client's posting code (client loading, the account totals, the computation driver, the accounts-production calls,
// the import and the host's client list) goes through it.
//
//   8-byte records: 0 u32 client number (the key) | 4 the posting code, up to 4 characters, NUL-padded
//
// A client without a record on a chart has no posting files on that chart.

#include <cstdint>
#include <map>
#include <string>

struct KQ_FCB;

namespace postingcodes {

inline constexpr std::size_t kMaxCodeLength = 4;

// "dvcp<chart>.kql".
std::string FileName(const std::string& chart);
// The file's record length and key length, from the store's known-file table.
int RecordLength();
int KeyLength();

// Opens the chart's posting-code file in the data folder with those lengths. Status as _btopen; *fcb is null on
// failure.
[[nodiscard]] int Open(KQ_FCB** fcb, const std::string& chart, int mode, const char* source, int line, int report = 0);

// The posting code a record holds, read up to its first NUL (at most 4 characters), as stored.
std::string Decode(const char* record);
// Puts a client's record into a record buffer of the file's record length (zero-filled first).
void Encode(std::uint32_t client, const std::string& code, char* record, int length);
// Puts a client number into the key buffer of an open file (zero-filled first).
void SetKey(KQ_FCB* fcb, std::uint32_t client);

// The client's posting code on the chart, as stored; empty when the chart holds none for it or its file is missing.
std::string Find(const std::string& chart, std::uint32_t client);
// The same through a file already open.
std::string Find(KQ_FCB* fcb, std::uint32_t client);
// The client's record through a file already open: true with its code (as stored, perhaps empty) when there is one.
bool Lookup(KQ_FCB* fcb, std::uint32_t client, std::string* code);
// The greatest client number of the chart's file and its code, by one get of the last key: false when the file holds
// no record or is missing (*status, when given, kBsOk then, or what the file could not be read with).
bool Last(const std::string& chart, std::uint32_t* client, std::string* code, int* status = nullptr);
// True when the chart holds a record for the client (whatever its code).
bool Holds(const std::string& chart, std::uint32_t client);
// Every client's posting code on the chart, by client number; empty when the file is missing.
std::map<std::uint32_t, std::string> ReadAll(const std::string& chart);
// Gives the client its posting code on the chart (replacing the one it had). Status as the store's.
[[nodiscard]] int Write(const std::string& chart, std::uint32_t client, const std::string& code);

}  // namespace postingcodes
