// Whether this session may store business objects. Granted unless the settings file withdraws it, with the DWORD
// value "WriteAccess" set to 0 under the product's key "Software\Kestrel Quorum\Vazivudi Rur\Business Objects", or
// a test withdraws it. A business object asked to store itself without it stores nothing and reports so.
#pragma once

bool write_access();

namespace bustax {

// Withdraws write access from this process (true) or gives the settings file the say again (false).
void WithdrawWriteAccess(bool withdrawn);

// Reports that `what` was not stored for want of write access (source file and line of the caller). Answers false,
// the status of the write that did not happen.
[[nodiscard]] bool ReportNoWriteAccess(const char* what, const char* source_file, int line);

}  // namespace bustax
