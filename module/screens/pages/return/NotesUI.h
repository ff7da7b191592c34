#pragma once
// The period notes: a free text per CTAP of the accounting period, kept in the notes file, with the offer to bring
// forward the notes of an earlier CTAP or period when a CTAP has none.

#include "sharedtypes/ctapdata.h"

// Menu command 11845: the notes of the period's only CTAP, or of each CTAP chosen from the CTAP list until the list
// is closed. 1.
int EditNotes();
// The CTAP list ("CTAP Selection"): the chosen CTAP's result record, or null when the list was closed.
ctap_datastruct* SelectCTAPFromList();
// The notes screen (form 4401) of the CTAP whose result record is in g_CurrentCTAPData. OK stores the text; a text
// too long for the notes record is never cut: it is refused with a message and the screen stays open. 1.
int EditNotesForCTAP();
