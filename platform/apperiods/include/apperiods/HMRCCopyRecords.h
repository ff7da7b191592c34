// The accounts production's records of its iXBRL accounts, as its library answers them: the group a business heads,
// whether a business accounting period is marked iXBRL finalised, and the period's "HMRC copy created" record.
//
// They are kept in the data folder's "APHMRCCopies.txt", one record a line, fields separated by blanks (the
// creator is the rest of its line); lines of other kinds, and lines that cannot be read, are passed over:
//   group <client number> <group business number>
//   finalised <business number> <period id> <flags> <finalised time>
//   copy <business number> <period end day number> <flags> <creation time> <creator>
// Times are seconds since 1 January 1970 (UTC).
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kHMRCCopyRecordsFile = "APHMRCCopies.txt";
// Flags of the finalised status and of the copy record.
inline constexpr std::uint32_t kBAPiXBRLFinalised = 2;
inline constexpr std::uint32_t kHMRCCopyExists = 8;
inline constexpr std::uint32_t kHMRCCopyLastSavedInternal = 0x10;

struct AP_HMRC_COPY_DETAILS {
    std::uint32_t flags = 0;
    std::uint64_t created = 0;
    std::string creator;
};

// The group business the client heads; false when it heads none.
bool ap_business_is_group_parent(std::uint32_t client, std::uint32_t* group);
// The finalised flags and time of a business accounting period; false when no record is kept for it.
bool ap_check_iXBRL_finalised_BAP_status(std::uint32_t business, std::uint32_t periodId, std::uint32_t* flags,
                                         std::uint64_t* finalised);
// The HMRC copy record of the business's period ending on the day; false when none can be read.
bool ap_check_HMRC_copy_details(std::uint32_t business, long periodEnd, AP_HMRC_COPY_DETAILS* details);
// Whether the records can be read: true when the file is read whole or is not there (no records). False, with the
// system's reason in `why`, when it is there but cannot be read (permission denied, an input/output error, a folder
// in its place): its records are then not known, which is not the same as none.
bool ap_HMRC_copy_records_readable(std::string* why);
// "dd/mm/yyyy hh:mm" of a time (UTC).
std::string ap_format_date_time(std::uint64_t seconds);
// The creation time and the creator: "dd/mm/yyyy hh:mm by <creator>" ("dd/mm/yyyy hh:mm" without one).
std::string ap_concat_staff_format(const AP_HMRC_COPY_DETAILS& details);
