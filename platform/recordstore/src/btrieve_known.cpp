// The suite's record files whose layouts the store knows, so that a new data folder can be given any of them.
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "btrieve_internal.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"

namespace recordstore {

namespace {

KeySegment U(std::uint16_t offset, std::uint16_t length) { return {offset, length, KeyType::Unsigned}; }
KeySegment B(std::uint16_t offset, std::uint16_t length) { return {offset, length, KeyType::Bytes}; }

KeySpec Key(bool duplicates, std::initializer_list<KeySegment> segments) {
    KeySpec key;
    key.duplicates = duplicates;
    for (const KeySegment& s : segments) key.segments[key.segment_count++] = s;
    return key;
}
KeySpec Unique(std::initializer_list<KeySegment> segments) { return Key(false, segments); }
KeySpec Dups(std::initializer_list<KeySegment> segments) { return Key(true, segments); }

FileSpec File(std::uint16_t record_length, std::initializer_list<KeySpec> keys) {
    FileSpec spec;
    spec.record_length = record_length;
    for (const KeySpec& k : keys) spec.keys[spec.key_count++] = k;
    return spec;
}

// Names with "<chart>" stand for the chart code; "<chart><postingcode>p.kql" is a posting file.
const std::vector<KnownFile>& Table() {
    static const std::vector<KnownFile> table = {
        // Page data table: {u16 record type, u32 client, u32 period id, u32 CTAP code, u32 sequence}.
        {"dvar1350.kql", File(2018, {Unique({U(0, 2), U(2, 4), U(6, 4), U(10, 4), U(14, 4)})})},
        // Accounting-period index: key 0 {u32 client, u32 date, u16 kind}; key 1 the period number.
        {"dvar1202.kql", File(14, {Unique({U(0, 4), U(4, 4), U(8, 2)}), Dups({U(10, 4)})})},
        // Client data file: {u32 client, u32 record kind, u32, u32}.
        {"dvar1203.kql", File(16400, {Unique({U(0, 4), U(4, 4), U(8, 4), U(12, 4)})})},
        // Period-pools file: {u32 period id, u16 record code, u32 trade}.
        {"dvar1204.kql", File(1010, {Unique({U(0, 4), U(4, 2), U(6, 4)})})},
        // Notes: {u16 2, u16 1, u32 period id, u16 CTAP number}.
        {"dvar1205.kql", File(16010, {Unique({U(0, 2), U(2, 2), U(4, 4), U(8, 2)})})},
        // Master sequence counters: {u16 sequence kind}.
        {"dvar1000.kql", File(1002, {Unique({U(0, 2)})})},
        // Report options: {u32 record type, u16 user number}.
        {"dvar3000.kql", File(512, {Unique({U(0, 4), U(4, 2)})})},
        // Leased cars: {u16 kind, u32 client, u32 period id, u16 0, u32 car}.
        {"dvar1325.kql", File(1040, {Unique({U(0, 2), U(2, 4), U(6, 4), U(10, 2), U(12, 4)})})},
        // Individual assets: {chart code text (5), u32 period id, u32 group, u32 asset}.
        {"dvar3101.kql", File(1017, {Unique({B(0, 5), U(5, 4), U(9, 4), U(13, 4)})})},
        // Data-mining table: {u32 kind, u8 client key kind, u32 client, u32 date, u32 0}.
        {"dvar1460.kql", File(4119, {Unique({U(0, 4), U(4, 1), U(5, 4), U(9, 4), U(13, 4)})})},
        // Client transactions: {u8 client key kind, u32 client, ...}; key 2 {kind, client, owner key, type}.
        {"dvar4002.kql", File(1042, {Dups({U(0, 1), U(1, 4), U(5, 4), U(13, 1)}),
                                     Dups({U(0, 1), U(1, 4), U(13, 1), U(5, 4)}),
                                     Dups({U(0, 1), U(1, 4), U(14, 4), U(13, 1)})})},
        // Client database: the visible id (11 characters and the terminator); the client number follows at byte 12,
        // so the key must not reach into it (callers pass a 15-byte key buffer).
        {"dvar1005.kql", File(28, {Unique({B(0, 12)})})},
        // Assets (client details): the key starts with the client number.
        {"dvar1201.kql", File(61, {Unique({U(0, 4), B(4, 39)})})},
        // Users: the user number.
        {"dvar0000.kql", File(195, {Unique({U(0, 4)})})},
        // Tax districts: the district code text.
        {"dvar0502.kql", File(301, {Unique({B(0, 4)})})},
        // Chart account descriptions.
        {"dvar0503.kql", File(1051, {Unique({B(0, 35)})})},
        // Address book and its links; older address table and client-to-address index.
        {"dvar1008.kql", File(4604, {Unique({B(0, 16)})})},
        {"dvar1009.kql", File(275, {Unique({B(0, 11)})})},
        {"dvar1001.kql", File(225, {Unique({U(0, 4)})})},
        {"dvar1003.kql", File(56, {Unique({U(0, 4), U(4, 2)})})},
        // Facsimile layouts: {u16 layout number, u16 record number}.
        {"ctxlrdw.kql", File(14, {Unique({U(0, 2), U(2, 2)})})},
        // Chart accounts: {u32 record kind, u32, u32}.
        {"dvca<chart>.kql", File(1036, {Unique({U(0, 4), U(4, 4), U(8, 4)})})},
        // Chart structure: {u32 record kind, u32 client, u32 account, u32}.
        {"dvcs<chart>.kql", File(1040, {Unique({U(0, 4), U(4, 4), U(8, 4), U(12, 4)})})},
        // Posting codes: {u32 client}.
        {"dvcp<chart>.kql", File(8, {Unique({U(0, 4)})})},
        // Client assets: key 0 {kind, client, group, asset, u32, u16}; key 1 {client, group, asset, kind, u32, u16}.
        {"dvcf<chart>.kql", File(540, {Unique({U(0, 4), U(4, 4), U(8, 4), U(12, 4), U(16, 4), U(20, 2)}),
                                       Unique({U(4, 4), U(8, 4), U(12, 4), U(0, 4), U(16, 4), U(20, 2)})})},
        // Ledger posting file: key 0 {entry word, posting number}; keys 1-4 by debit and credit account.
        {"<chart><postingcode>p.kql", File(4136, {Unique({U(0, 4), U(4, 4)}), Dups({U(0, 4), U(8, 4)}),
                                                  Dups({U(0, 4), U(8, 4), U(12, 4)}), Dups({U(0, 4), U(16, 4)}),
                                                  Dups({U(0, 4), U(16, 4), U(20, 4)})})},
    };
    return table;
}

bool AllAlnum(const std::string& text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

constexpr std::size_t kMaxCodeChars = 8;  // chart code and posting code together stay short

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void KnownFileLengths(const char* name, int* record, int* key) {
    *record = 0;
    *key = 0;
    const KnownFile* known = FindKnownFile(name);
    if (known == nullptr) return;
    *record = known->spec.record_length;
    for (int k = 0; k < known->spec.key_count; ++k) {
        int length = 0;
        for (int s = 0; s < known->spec.keys[k].segment_count; ++s) length += known->spec.keys[k].segments[s].length;
        if (length > *key) *key = length;
    }
}

int KnownRecordLength(const char* name) {
    int record = 0;
    int key = 0;
    KnownFileLengths(name, &record, &key);
    return record;
}

int KnownKeyLength(const char* name) {
    int record = 0;
    int key = 0;
    KnownFileLengths(name, &record, &key);
    return key;
}

int OpenKnownFile(KQ_FCB** fcb, const char* folder, const char* name, const char* owner, int mode, const char* source,
                  int line, int report) {
    int record = 0;
    int key = 0;
    KnownFileLengths(name, &record, &key);
    return _btopen(fcb, 0, 0, record, key, folder, name, owner, mode, source, line, report);
}

const KnownFile* FindKnownFile(const char* name) {
    if (name == nullptr) return nullptr;
    const std::string want = detail::Lower(name);
    const auto& table = Table();
    for (const KnownFile& f : table)
        if (std::strchr(f.name, '<') == nullptr && want == f.name) return &f;
    // dvca<chart>.kql and its siblings: a prefix, a chart code of letters and digits, ".kql".
    for (const KnownFile& f : table) {
        const std::string pattern = f.name;
        const std::size_t open = pattern.find("<chart>");
        if (open == std::string::npos || open == 0) continue;
        const std::string prefix = pattern.substr(0, open);
        const std::string suffix = pattern.substr(open + 7);
        if (want.size() <= prefix.size() + suffix.size() || want.compare(0, prefix.size(), prefix) != 0 ||
            !EndsWith(want, suffix))
            continue;
        const std::string code = want.substr(prefix.size(), want.size() - prefix.size() - suffix.size());
        if (code.size() <= kMaxCodeChars && AllAlnum(code)) return &f;
    }
    // Posting files: chart code and posting code, then "p.kql".
    if (EndsWith(want, "p.kql")) {
        const std::string codes = want.substr(0, want.size() - 5);
        if (codes.size() >= 2 && codes.size() <= 2 * kMaxCodeChars && AllAlnum(codes))
            for (const KnownFile& f : table)
                if (f.name[0] == '<') return &f;
    }
    return nullptr;
}

int KnownFileCount() { return int(Table().size()); }

const KnownFile& KnownFileAt(int index) { return Table().at(std::size_t(index)); }

int CreateKnownFile(const char* folder, const char* file_name, const char* owner, bool replace) {
    const KnownFile* known = FindKnownFile(file_name);
    if (known == nullptr) return kBsInvalidFileName;
    return _btcreate(folder, file_name, known->spec, owner, replace, "recordstore", __LINE__, 0);
}

}  // namespace recordstore
