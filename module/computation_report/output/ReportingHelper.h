#pragma once
// The font group a print runs with: set up for a report status, and stored in the user's section of KQ.INI as
// "FontGroup" = "number,name".

#include <string>

#include "reportwriter/rp.h"

// The longest "FontGroup" value kept (the read buffer holds 39 bytes with the terminator).
inline constexpr int kFontGroupValueSize = 39;

class CReportingHelper {
public:
    // The font group of a report status into the block: 1 (draft) "Draft" number 2, otherwise "Final" number 1.
    static void SetupFontGroup(int reportStatus, RP_INIT_t* block);
    // Writes "number,name" (name cut to fit the value's width) as "FontGroup" of the section. False when KQ.INI
    // cannot be opened or written.
    [[nodiscard]] static bool WriteFontGroupToKQINI(const char* section, int number, const char* name);
};

// The user's KQ.INI section of the session's report writer ("RPUSER-<staff>").
std::string ReportUserSection();
