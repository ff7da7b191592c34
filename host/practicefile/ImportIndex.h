#pragma once
// The import's look-up file ctaxkeys.kql: what an import plans by and warns of, found by key rather than by reading
// every client of the folder. The one place that knows its layout; the import writes it inside its write batch, so
// a killed or refused import leaves it as it was.
//
//   48-byte records: 0 u8 kind | 1 text, 16 bytes, NUL-padded | 17 u32 client number | 21 kind's own fields
//   key 0 {kind, text, client}, key 1 {kind, client, text}, both unique
//
//   kind 0  a chart held whole: text the chart; 21 u32 distinct posting codes of the chart, 25 u32 distinct codes of
//           three digits, 29 u32 one more than the greatest client number of the chart's posting-code file when the
//           chart was last indexed (0: the file held none)
//   kind 1  a posting code: text the chart (4 bytes) and the code in upper case (4 bytes); the client holding it
//   kind 2  a tax reference: text its last ten digits; the client giving it, 21 the client's visible id (12 bytes)
//   kind 3  the tax references held whole (no text, no client)
//
// The chart's posting-code file (dvcp<chart>.kql) stays what the folder's clients are read from: a chart's records
// here are used only while its marker says the chart was indexed whole and the posting-code file's greatest client
// is still the one indexed; otherwise the chart's codes are read from the posting-code file, and the import indexes
// the chart again. A data folder made before this file has none, and its first import builds it from a scan.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Practice.h"

struct KQ_FCB;

namespace host::practicefile {

struct PlannedClient;

namespace importindex {

inline constexpr const char* kFileName = "ctaxkeys.kql";

// A chart's codes as the plan sees them: read from the index by key when it holds the chart in step with its
// posting-code file, else every code of the chart read once. Codes are compared in upper case.
class ChartCodes {
public:
    ChartCodes() = default;
    ChartCodes(const ChartCodes&) = delete;
    ChartCodes& operator=(const ChartCodes&) = delete;
    ~ChartCodes();

    // Reads what the chart needs (a few gets when indexed). Status kBsOk, or the failure of a read.
    [[nodiscard]] int Load(const std::string& chart);
    bool indexed() const { return index_ != nullptr; }
    // Whether the failure of Load was the look-up file's own (it could not be opened), not the chart's.
    bool IndexFailed() const { return index_failed_; }

    // The code the client holds on the chart before the import (as stored, upper case; possibly empty): false when
    // the chart holds no record for it.
    bool Held(std::uint32_t client, std::string* code);
    // The client holding `code` now (0 when none): after the codes released and taken below.
    std::uint32_t Holder(const std::string& code);
    // The import replaces the client's code: it no longer counts as held by it.
    void Release(const std::string& code, std::uint32_t client);
    void Take(const std::string& code, std::uint32_t client);
    // Distinct codes the chart holds now (those released left out).
    std::size_t Count() const;
    // Every code of three digits is held.
    bool DigitsTaken() const;
    // The first code with letters, in the order of the codes from `*at` on (a position among all three-character
    // codes, digits before letters), that no client holds: where the codes held leave no gap before the greatest
    // held, that is the one after it. Empty when none is free; *at is left where the search stopped.
    std::string FreeLettered(std::uint32_t* at);

private:
    bool Used(const std::string& code);
    std::uint32_t IndexedHolder(const std::string& code, bool skipReleased);

    std::string chart_;
    // Read whole (not indexed): code -> client as today's map of the chart, and client -> code.
    std::map<std::string, std::uint32_t> used_;
    std::map<std::uint32_t, std::string> held_;
    // Indexed.
    KQ_FCB* index_ = nullptr;
    bool index_failed_ = false;
    KQ_FCB* codes_ = nullptr;
    std::uint32_t count_ = 0, digits_ = 0;
    std::map<std::string, std::uint32_t> taken_;
    std::set<std::pair<std::string, std::uint32_t>> released_;
    std::uint32_t freed_ = 0, freedDigits_ = 0;
    bool searchedFromGreatest_ = false, wrapped_ = false;
};

// Whether each chart of the plan is indexed whole and in step now (before the import writes): read before the
// import writes, handed to Update after.
std::map<std::string, bool> ChartsInStep(const std::vector<PlannedClient>& plan);

// Brings the index up to the import's writes, inside its write batch: the plan's clients' codes on a chart in
// step, or the chart indexed again from its posting-code file; the plan's clients' tax references, or every
// client's read when the references were never indexed whole. Status kBsOk or the failure of a write.
[[nodiscard]] int Update(const std::vector<PlannedClient>& plan, const std::map<std::string, bool>& inStep);

// The tax references (their last ten digits) that the clients of `ids` give with another client of the folder:
// the ids of the clients giving each, in id order. *indexed is false when the references were never indexed whole
// (nothing is answered then).
std::map<std::string, std::vector<std::string>> SharedWith(const std::vector<std::string>& ids, bool* indexed);

// The last ten digits of a reference as kept (an office prefix before it is not part of it).
std::string ReferenceDigits(const char* reference);

}  // namespace importindex
}  // namespace host::practicefile
