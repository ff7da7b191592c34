/*
 * Chooses the font group of a print from the report status, and writes a group to KQ.INI as one
 * value. The two steps are independent: the first fills the caller's block, the second takes
 * section, number and name from its caller.
 */
#include "computation_report/output/ReportingHelper.h"

#include <cstdio>
#include <cstring>

#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "suite/hostservices.h"

void CReportingHelper::SetupFontGroup(int reportStatus, RP_INIT_t* block) {
    if (block == nullptr) return;
    const bool draft = reportStatus == 1;
    block->font_group = draft ? 2 : 1;
    strncpy2(block->font_group_name, draft ? "Draft" : "Final", static_cast<int>(sizeof block->font_group_name));
}

bool CReportingHelper::WriteFontGroupToKQINI(const char* section, int number, const char* name) {
    if (section == nullptr || section[0] == '\0') return false;
    char value[kFontGroupValueSize] = {};
    // The number goes in whole and its length sets the room for the name: 2 gives "2," and leaves
    // 37 of the 39 bytes.
    const int prefix = std::snprintf(value, sizeof value, "%d,", number);
    if (prefix < 0 || prefix >= static_cast<int>(sizeof value)) return false;
    // The name is cut at a character boundary so that the value stays within its width.
    strncpy2(value + prefix, name != nullptr ? name : "", static_cast<int>(sizeof value) - prefix);
    char path[261];
    if (kqcomini_path(path, sizeof path) != 0) return false;
    KQ_INI* ini = kq_iniopen(path);
    if (ini == nullptr) return false;
    const int written = kq_iniwrite(ini, section, "FontGroup", value);
    // Closed before the result is judged, so that a failed write does not leave the file open.
    kq_iniclose(ini);
    return written == 0;
}

std::string ReportUserSection() {
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    return rp_getusersection(session.staff);
}
