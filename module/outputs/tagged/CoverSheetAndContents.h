#pragma once
// The cover sheet and the table of contents of a tagged computation, shared by both families. The cover sheet
// prints the company's names and trading names, its tax district and reference, the period the report covers and,
// at the foot of the page, the agent's name and address, placed by the current user's fly-sheet settings; it
// carries no tags. The contents list every titled section below the contents section, depth first, each with
// "Page " and the page where it starts.

#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"
#include "xbrl/XBRL.h"

namespace tagged {

// What the cover sheet shows of a report.
struct CoverSheetRequest {
    PMCO_INT_REF client{};      // the client key
    long start = 0;             // the report's first day (day number)
    long end = 0;               // the report's last day
    bool suppressed = false;    // the report's option: no cover sheet
    bool agentSuppressed = false;  // no agent block (the report's own and the practice-wide option, as it asks)
};

// The tax district's line: caption 115, then the name alone for the codes "IND", "PAR", "EMP" and "TRU", else the
// code and the name; the code alone when there is no name; empty when there is neither.
std::string TaxDistrictLine(const std::string& code, const std::string& name);

// "from <d> <Month> <yyyy> to <d> <Month> <yyyy>" of two day numbers.
std::string PeriodText(long start, long end);

// The agent block: the name of the client's agent (the practice manager's) and the non-empty lines of its address,
// each read up to its first NUL or its field's width. Empty when the client has no agent; an agent that cannot be
// read is reported and gives no lines.
std::vector<std::string> AgentLines(const PMCO_INT_REF& client);

// True when the practice-wide computation options suppress the agent's details.
bool PracticeSuppressesAgentDetails();

// Fills the cover sheet's tables in `section`: the names block, the period block and, unless suppressed, the
// agent block printed at the base of the page. Nothing when the request is suppressed.
void BuildCoverSheet(CXBRLSection& section, const CoverSheetRequest& request);

// Fills the contents of `section`: the heading "Contents" and, for every titled section below it (depth first, in
// the order added), an empty row and a row with the title and "Page " and its page. Nothing when suppressed.
void BuildTableOfContents(CXBRLSection& section, bool suppressed);

}  // namespace tagged
