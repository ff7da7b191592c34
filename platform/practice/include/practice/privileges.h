// The practice manager's privileges of the member of staff signed on. Kept in the settings file under
// "Software\Kestrel Quorum\Practice Manager\Privileges": a DWORD "Byte<N>" withdraws privilege byte N when it is 0,
// a DWORD "AllowedToChangeReportOptions" of 0 withdraws the right to change report options, and a DWORD
// "AllowedToEditIXBRL" of 0 the right to edit iXBRL files. Everything is granted unless withdrawn.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kPrivilegeBytes = 256;
inline constexpr const char* kPrivilegesKey = "Software\\Kestrel Quorum\\Practice Manager\\Privileges";

// The privilege bytes (1 granted, 0 withdrawn), read afresh from the settings file at each call. The array stays
// valid until the next call.
const std::uint8_t* pmco004_get_privileges();

// Whether the member of staff may change report options.
bool allowed_to_change_report_options();
// Whether the member of staff may edit iXBRL files in the iXBRL editor (without it the editor is read only).
bool allowed_to_edit_ixbrl();

// Withdraws or grants a privilege byte / the report-options right in the settings file (tests, set-up). False when
// the settings file cannot be written.
bool SetPrivilegeByte(std::size_t index, bool granted);
bool SetAllowedToChangeReportOptions(bool allowed);
bool SetAllowedToEditIXBRL(bool allowed);
