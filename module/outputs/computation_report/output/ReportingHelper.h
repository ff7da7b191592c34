#pragma once
// The font group a print runs with is kept in the user's section of KQ.INI as "FontGroup" = "number,name"; the
// helpers that set it up and write it are the reporting library's (reportwriter/ReportingHelper.h).

#include <string>

#include "reportwriter/ReportingHelper.h"

// The user's KQ.INI section of the session's report writer ("RPUSER-<staff>").
std::string ReportUserSection();
