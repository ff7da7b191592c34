// Error reporting and the module log.
//
// Every report is written to the module log (kqlog) and kept in a process-wide list that tests can read.
// When a box hook is installed (the user-interface layer installs one), reports that the person should see are
// shown through it. Reporting never throws and never stops the caller: the caller carries on with what it has.
#pragma once

#include <functional>
#include <string>
#include <vector>

// General error: code (0 when none), message, 0, source file, line.
void _exgen_error(int code, const char* message, int reserved, const char* source_file, int line);

namespace kq {

enum class ErrorKind { General, RecordFile, BusinessTax };

struct ErrorReport {
    ErrorKind kind = ErrorKind::General;
    int code = 0;
    int sub_code = 0;
    std::string message;
    std::string source_file;  // as given by the caller
    int line = 0;
};

// Records a report: appends it to the list, writes it to the log and calls the box hook if one is installed.
void ReportError(const ErrorReport& report);

// What has been reported in this process since the last ClearErrors, oldest first.
std::vector<ErrorReport> Errors();
void ClearErrors();

// Called for every report; the user-interface layer shows a box through the person's agent. Pass {} to remove.
using ErrorBoxHook = std::function<void(const ErrorReport&)>;
void SetErrorBoxHook(ErrorBoxHook hook);

}  // namespace kq
