// The business objects' declaration of one CTAP's return (`CDeclaration`): who makes it, in what capacity, and
// which date it carries.
//
// Record file bodeclar.kql in the data folder (128-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 u16 date choice (32 leave the date blank, 33 the date the return is printed, 34 the date entered)
//    14 i32 the date entered (day number) | 18 name (57 bytes) | 75 status (41 bytes) | 116 12 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique. Texts are UTF-8, NUL-terminated within their fields.
// A missing file or record reads as an empty declaration (choice 0, no date, empty texts), not populated.
#pragma once

#include <cstdint>
#include <string>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kDeclarationFile = "bodeclar.kql";
inline constexpr int kDeclarationRecordLength = 128;
// The date choices.
inline constexpr std::int16_t kDeclarationChoiceBlank = 32;
inline constexpr std::int16_t kDeclarationChoicePrintDate = 33;
inline constexpr std::int16_t kDeclarationChoiceDateEntered = 34;

class CDeclaration {
public:
    CDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    bool IsPopulated() const { return populated_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetStatus() const { return status_; }
    std::int16_t GetBlankDate() const { return date_choice_; }
    long GetDate() const { return date_; }
    void SetName(const std::string& name) { name_ = name; }
    void SetStatus(const std::string& status) { status_ = status; }
    void SetBlankDate(std::int16_t choice) { date_choice_ = choice; }
    void SetDate(long date) { date_ = date; }
    // Stores the declaration under its CTAP (insert or replace); texts longer than their fields are cut at a
    // whole UTF-8 character. False when the record store refused.
    [[nodiscard]] bool EnsurePersisted() const;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    std::string name_;
    std::string status_;
    std::int16_t date_choice_ = 0;
    long date_ = 0;
    bool populated_ = false;
};

namespace busobjects {
counted_ptr<CDeclaration> GetDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
}  // namespace busobjects
