/*
 * Reads and writes the fixed-length company details record of a client. Both directions use the
 * same key layout and field offsets: ReadDetails fetches the raw record for the two public
 * readers, which cut their texts out of it, and StoreCompanyDetails builds a whole record and
 * updates or inserts it. Each call opens the file and closes it again, so no state is kept between
 * calls.
 */
#include "companyinfo/CompanyDetails.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "recordstore/kqhelpers.h"

namespace companyinfo {
namespace {

constexpr const char* kSource = "CompanyDetails.cpp";
constexpr int kKeyLength = kCompanyDetailsKeyLength;
// The fields adjoin: 5 + 123 = 128, 128 + 123 = 251, and the number ends at 272, where the
// reserved bytes start. Changing a width moves what follows and breaks existing files.
constexpr int kRegisteredAt = 5, kRegisteredWidth = 123;
constexpr int kTradingAt = 128, kTradingWidth = 123;
constexpr int kNumberAt = 251, kNumberWidth = 21;

// Used for both the search key and the first five bytes of the record, which have to be the same.
void PutKey(char* buffer, const PMCO_INT_REF& client) {
    buffer[0] = static_cast<char>(client.kind);
    std::memcpy(buffer + 1, &client.client_no, 4);
}

std::string Text(const char* rec, int at, int width) {
    // Must be larger than the widest field, 123 bytes.
    char value[128] = {};
    strncpy2(value, rec + at, width);  // stays within the field even when the stored text is not terminated
    return value;
}

// Reads the client's record into `rec` (kCompanyDetailsRecordLength bytes). False when there is none; `*sure`, when
// given, becomes false when the file cannot be opened or the read fails other than by finding no record.
bool ReadDetails(const PMCO_INT_REF& client, char* rec, bool* sure = nullptr) {
    KQ_FCB* fcb = bustax::OpenDataFile(kCompanyDetailsFile, kCompanyDetailsRecordLength, kKeyLength, false, kSource);
    if (fcb == nullptr) {
        // A data folder without the file holds no details; one that has it but cannot open it is unsure.
        std::error_code error;
        const std::filesystem::path file = std::filesystem::path(GetDBPath(0, nullptr, 0, 0)) / kCompanyDetailsFile;
        // A failure of the existence check itself also counts as unsure. *sure is never set to
        // true here, so the caller has to start it as true.
        if (sure != nullptr && (std::filesystem::exists(file, error) || error)) *sure = false;
        return false;
    }
    PutKey(fcb->key, client);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    const bool found = status == kBsOk;
    // Copied out because the record buffer belongs to the file block, which is closed below.
    if (found) std::memcpy(rec, fcb->rec, kCompanyDetailsRecordLength);
    else if (status != kBsKeyNotFound && sure != nullptr) *sure = false;
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

}  // namespace

std::optional<CompanyDetails> ReadCompanyDetails(const PMCO_INT_REF& client, bool* sure) {
    char rec[kCompanyDetailsRecordLength] = {};
    if (!ReadDetails(client, rec, sure)) return std::nullopt;
    return CompanyDetails{Text(rec, kRegisteredAt, kRegisteredWidth), Text(rec, kTradingAt, kTradingWidth),
                          Text(rec, kNumberAt, kNumberWidth)};
}

// Passes no sure flag, so a failed read looks the same as a client without a number.
std::string GetCompanyNumber(const PMCO_INT_REF& client) {
    char rec[kCompanyDetailsRecordLength] = {};
    return ReadDetails(client, rec) ? Text(rec, kNumberAt, kNumberWidth) : std::string();
}

bool StoreCompanyDetails(const PMCO_INT_REF& client, const char* registeredName, const char* tradingName,
                         const char* companyNumber) {
    const FileSpec spec = bustax::OneKeyFileSpec(kCompanyDetailsRecordLength,
                                                 {{0, 1, KeyType::Unsigned}, {1, 4, KeyType::Unsigned}});
    const int created = bustax::CreateDataFile(kCompanyDetailsFile, spec, false, kSource, 0);
    // The file is created without replacing, so finding it already there is the usual case and not
    // a failure.
    if (created != kBsOk && created != kBsFileAlreadyExists) return false;

    KQ_FCB* fcb =
        bustax::OpenDataFile(kCompanyDetailsFile, kCompanyDetailsRecordLength, kKeyLength, true, kSource, 1);
    if (fcb == nullptr) return false;
    PutKey(fcb->key, client);
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char*, bool) {
            // Clears the reserved bytes and the remains of longer earlier texts. All three texts
            // are replaced together, so a caller changing one must pass the other two as they
            // were.
            std::memset(fcb->rec, 0, kCompanyDetailsRecordLength);
            PutKey(fcb->rec, client);
            strncpy2(fcb->rec + kRegisteredAt, registeredName, kRegisteredWidth);
            strncpy2(fcb->rec + kTradingAt, tradingName, kTradingWidth);
            strncpy2(fcb->rec + kNumberAt, companyNumber, kNumberWidth);
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 1);
    return status == kBsOk;
}

}  // namespace companyinfo
