// Shared between the report writer's page model and its outputs.
#pragma once

#include <cstring>
#include <string>

#include "reportwriter/rp.h"

namespace rp {

// Ends the pending line (always) / only when something was printed into it.
void EmitPending();
void FlushPendingIfUsed();
// Ends the report's last page and notes its last page number.
void EndReportPages();
// A new page model for the block; the block of the open report; forgetting it after the close.
void BeginReport(RP_INIT_t* block);
RP_INIT_t* Block();
void AfterClose();
void ResetState();
void ResetOutputs();

// UTF-8 and code points.
std::u32string Decode(const std::string& text);
std::string Encode(const std::u32string& text);
// "%-20.5s" and the like, with width and precision counted in characters.
std::string FormatTextSpec(const std::string& spec, const char* text);

}  // namespace rp
