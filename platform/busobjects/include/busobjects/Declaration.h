// The business objects' declaration of one CTAP (`CDeclaration`): who signs the return, in what capacity, and how
// the return's date is given.
//
// Record file bodeclar.kql in the data folder (120-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 char[57] declarant's name (zero-ended UTF-8) | 69 char[41] declarant's status (zero-ended UTF-8)
//   110 u16 date choice (32 leave the date blank, 33 the date the return is printed, 34 the date given)
//   112 i32 the date given (day number, 0 none) | 116 4 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as an empty declaration (no name, no status, choice 0, no date).
#pragma once

#include <cstdint>
#include <string>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

inline constexpr const char* kDeclarationFile = "bodeclar.kql";
inline constexpr int kDeclarationRecordLength = 120;
inline constexpr int kDeclarationKeyLength = 12;  // {client, period id, CTAP}
inline constexpr int kDeclarationNameSize = 57;    // at most 56 bytes of text
inline constexpr int kDeclarationStatusSize = 41;  // at most 40 bytes of text

class CDeclaration : public CBusinessObjectBase {
public:
    CDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);

    const std::string& GetName() const { return name_; }
    const std::string& GetStatus() const { return status_; }
    short GetBlankDate() const { return blank_date_; }
    long GetDate() const { return date_; }
    // Texts longer than the record holds are cut at a character boundary when stored.
    void SetName(const std::string& name) { name_ = name; }
    void SetStatus(const std::string& status) { status_ = status; }
    void SetBlankDate(short choice) { blank_date_ = choice; }
    void SetDate(long date) { date_ = date; }
    // True when the CTAP's record was found.
    bool IsPopulated() const { return populated_; }

    // Stores the declaration (insert or replace), creating the file when it does not exist.
    [[nodiscard]] bool EnsurePersisted() override;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    std::string name_;
    std::string status_;
    short blank_date_ = 0;
    long date_ = 0;
    bool populated_ = false;
};

namespace busobjects {
counted_ptr<CDeclaration> GetDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
}  // namespace busobjects
