// Shared pieces of the record-file tests: a temporary data folder and small record helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"

namespace rstest {

// Shorthand for one key segment; S and B differ from it in the key type alone. Key gathers
// segments into a key and Spec gathers keys into a file description, so a test can state a whole
// layout in one expression.
inline KeySegment U(std::uint16_t offset, std::uint16_t length) { return {offset, length, KeyType::Unsigned}; }
inline KeySegment S(std::uint16_t offset, std::uint16_t length) { return {offset, length, KeyType::Signed}; }
inline KeySegment B(std::uint16_t offset, std::uint16_t length) { return {offset, length, KeyType::Bytes}; }

// Segments are stored in the order listed; segment_count serves both as the next free index and as
// the final count.
inline KeySpec Key(bool duplicates, std::initializer_list<KeySegment> segments) {
    KeySpec key;
    key.duplicates = duplicates;
    for (const KeySegment& s : segments) key.segments[key.segment_count++] = s;
    return key;
}

inline FileSpec Spec(std::uint16_t record_length, std::initializer_list<KeySpec> keys) {
    FileSpec spec;
    spec.record_length = record_length;
    for (const KeySpec& k : keys) spec.keys[spec.key_count++] = k;
    return spec;
}

// The page data table's layout: 2018-byte records, the 18-byte key in five segments.
inline FileSpec PageSpec() { return Spec(2018, {Key(false, {U(0, 2), U(2, 4), U(6, 4), U(10, 4), U(14, 4)})}); }

using le::Put;
using le::Take;

// Packs a page key {type, client, period, ctap, sequence} at `out`.
inline void PageKey(char* out, std::uint16_t type, std::uint32_t client, std::uint32_t period, std::uint32_t ctap,
                    std::uint32_t sequence) {
    // The offsets repeat the five segments of PageSpec, 2 + 4 * 4 = 18 bytes, so `out` needs room
    // for that many and the two must change together.
    Put(out, 0, type);
    Put(out, 2, client);
    Put(out, 6, period);
    Put(out, 10, ctap);
    Put(out, 14, sequence);
}

// A path that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh data folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kqrs-XXXXXX").string();
        // mkdtemp replaces the six X's in place, hence the writable string. If it fails, path_
        // stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        // With an error_code, a failed removal is reported there instead of being thrown out of
        // the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same folder and remove it while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    const char* c_str() const { return path_.c_str(); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace rstest
