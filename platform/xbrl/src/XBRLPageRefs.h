// Page references printed before the page of their section is known: while a report prints, such a reference
// prints a placeholder, and once every section has printed the placeholders in the report writer's page model are
// replaced by the pages, right-aligned in the placeholder's width.
#pragma once

#include <string>

class CXBRLSection;

namespace xbrlpagerefs {

// Starts collecting placeholders (a report begins to print).
void Begin();
// The placeholder of the section's page; empty when no report is printing.
std::string Placeholder(const CXBRLSection* section);
// Replaces every placeholder in the open report's pages and stops collecting.
void Resolve();

}  // namespace xbrlpagerefs
