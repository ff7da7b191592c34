// Services of the shared business-tax library that the module's report output uses.
//
// - CConfigInfo: the shared configuration object; its reporting context tells the suite's output side what kind of
//   report runs (0 none, 1 the CT600 print, 3 the internet-filing CT600). Kept for the process.
// - ReportIDToRPUGConverter: the document tracker's report id of a report-table index. Fixed table: index n (0 to
//   18) gives 7100 + n; any other index gives 0 (not tracked).
// - GetFileNameFromRef: the client's file name, that is its visible id from the client database DVAR1005.KQL
//   (28-byte records keyed by the visible id; the client number at byte 12), trailing blanks dropped.
// - FilePaths / ClearFilePaths: the three default output paths of a report (word processor, PDF, HTML).
// - CComputationOptions: the practice-wide computation options, kept in KQ.INI [REPORTS]: DATETIMESTAMP=1 puts the
//   preparation date and time into the page footer of the reports.
// - The month names of the shared library.
#pragma once

#include <cstdint>
#include <string>

#include "sharedtypes/recordkeys.h"

class CConfigInfo {
public:
    void SetReportingContext(int context) { context_ = context; }
    int GetReportingContext() const { return context_; }

    // The launch of the practice manager: the task (launch event id) and the CTAP (1 to 4, 0 for none) it names.
    // GetCLIEventID answers false when the launch carried no readable event id.
    [[nodiscard]] bool GetCLIEventID(int* event) const;
    int GetCLICTAP() const { return cli_ctap_; }
    // Clears the event so that the task runs once (the CTAP stays for the run).
    void ResetCLI() { cli_event_ = 0; }
    // Set by the host before the module starts: event (with its readability) and CTAP.
    void SetCLI(int event, bool readable, int ctap) {
        cli_event_ = event;
        cli_event_readable_ = readable;
        cli_ctap_ = ctap;
    }

private:
    int context_ = 0;
    int cli_event_ = 0;
    bool cli_event_readable_ = true;
    int cli_ctap_ = 0;
};
// The process's configuration object; null while the host withholds it.
CConfigInfo* GetConfigInfo();
// The host withholds the configuration (false) or gives it again (true). Given by default.
void SetConfigInfoAvailable(bool available);

// Whether the practice manager launched the module for one task; the host sets it with the launch.
bool BTLaunchedFromPM();
void SetBTLaunchedFromPM(bool launched);

class ReportIDToRPUGConverter {
public:
    static std::uint32_t Convert(int reportIndex);
};

// Writes the client's file name into out (size bytes with the terminator). True when the client key names a
// client of the client database; false (out emptied) otherwise.
bool GetFileNameFromRef(const PMCO_INT_REF* client, char* out, int size);

struct FilePaths {
    char word_processor[261];
    char pdf[261];
    char html[261];
};
void ClearFilePaths(FilePaths* paths);

class CComputationOptions {
public:
    // Reads the options afresh. True (a missing setting reads as off).
    bool Load();
    bool GetDateTimeStamp() const { return date_time_stamp_; }
    // Stores the setting in KQ.INI. False when the file cannot be written.
    static bool SaveDateTimeStamp(bool on);
    // Practice-wide: the computation shows no payment due dates (KQ.INI [REPORTS] SUPPRESSPAYMENTDUEDATE=1).
    bool GetSuppressPaymentDueDate() const { return suppress_payment_due_date_; }
    static bool SaveSuppressPaymentDueDate(bool on);
    // Practice-wide: the cover sheet shows no agent's details (KQ.INI [REPORTS] SUPPRESSAGENTDETAILS=1).
    bool GetSuppressAgentDetails() const { return suppress_agent_details_; }
    [[nodiscard]] static bool SaveSuppressAgentDetails(bool on);

private:
    bool date_time_stamp_ = false;
    bool suppress_payment_due_date_ = false;
    bool suppress_agent_details_ = false;
};

// "January" to "December" for 1 to 12; "" for any other number.
const char* GetMonthName(int month);
