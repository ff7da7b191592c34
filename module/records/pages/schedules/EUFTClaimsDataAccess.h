#pragma once
// The two EUFT families of the group and consortium page (CT600C), which the group and consortium entry stores and
// this module only reads per CTAP: the EUFT the company surrenders (header record 105, one row 106 per claimant
// company) and the EUFT surrendered to it that it claims (Schedule C part 3: header 103, one row 104 per
// surrendering company). The readers fill the return record's blocks with the header, the rows' total and the
// data-present flag, and keep the rows of each CTAP in a list the session owns, replaced at every read.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kScheduleCPart3HeaderType = 103;
inline constexpr std::uint16_t kScheduleCPart3RowType = 104;
inline constexpr std::uint16_t kEUFTSurrenderHeaderType = 105;
inline constexpr std::uint16_t kEUFTSurrenderRowType = 106;

// One row: the other company, its accounting period, its tax reference in three parts and the amount (surrendered
// to it, or claimed from it).
struct EUFTCompanyRow {
    std::uint32_t sequence = 0;
    std::string name;
    std::int32_t period_start = 0;  // day numbers
    std::int32_t period_end = 0;
    std::string tax_reference[3];
    double amount = 0.0;
};

// The EUFT surrender block as the return record holds it.
struct EUFTSurrenderFigures {
    double total = 0.0;                 // the rows' amounts (AmountsOfEUFTSurrendered)
    std::uint32_t notice_of_consent = 0;
    std::uint32_t consent_to_be_attached = 0;  // NoticeOfConsentToBeAttached
    std::string consent_name;
    std::string consent_status;
    std::uint32_t stored_word = 0;
    std::uint8_t has_data = 0;
};
EUFTSurrenderFigures EUFTSurrenderOf(const CT600Struct& r);

// The Schedule C part 3 block as the return record holds it.
struct ScheduleCPart3Figures {
    std::string company_name;
    std::string tax_reference[3];
    std::int32_t period_start = 0;
    std::int32_t period_end = 0;
    double amounts[6] = {};
    double amounts_total = 0.0;
    double claimed = 0.0;  // the rows' amounts claimed (C3): CT600ScheduleCPart3::EUFTClaimed
    std::string consent_name;
    std::string consent_status;
    std::uint32_t stored_word = 0;
    std::uint32_t consent_to_be_attached = 0;
    std::uint8_t has_data = 0;
    std::uint8_t loaded = 0;
};
ScheduleCPart3Figures ScheduleCPart3Of(const CT600Struct& r);

// Declared with the page readers:
//   int ReadEUFTSurrender(int code, bool force);   header and rows at every call; 1.
//   int ReadScheduleCPart3(int code, bool force);  unless unforced and loaded: the company information and the
//                                                  declaration, then header and rows; 1.

// The rows the last read found for the CTAP; none before a read.
const std::vector<EUFTCompanyRow>& EUFTSurrenderRows(std::int32_t code);
const std::vector<EUFTCompanyRow>& ScheduleCPart3Rows(std::int32_t code);
