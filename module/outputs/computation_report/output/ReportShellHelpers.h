#pragma once
// One-line report printing and the iXBRL output selection of a report.

#include <cstdint>

// The column set that PrintReportLine prints in: the report's single column set. The name heading of the
// computation sets it; when it names no set, a single column of 80 characters is made for it.
extern std::uint16_t g_ReportLineSet;

// Prints the text (at most 255 bytes) as one line of the current report in the single column set; upper case when
// the report options ask for upper-case output (report option flag 16).
void PrintReportLine(const char* text);

// Runs the report of the table row with the index for iXBRL: the person chooses the output; the report is written
// as HTML to "Internet/<file name>" in the shared data folder and, when the person chose HTML, copied over the
// chosen file. False when cancelled, when the report writer refuses the iXBRL output, or when the old file cannot
// be deleted.
bool SelectIXBRLReportOutput(int index, const char* fileName);
