#pragma once
// Keeping the computation current before a page or a menu command reads the results.

// Makes sure every CTAP's result record is computed before a page reads it. True when the results may be
// read. Until the computation of all CTAPs is in place every CTAP counts as current and the answer is true.
bool EnsureComputationCurrentFromPage();

// The same before a menu command; true likewise.
bool EnsureComputationCurrentFromMenu();
