#pragma once
// The Northern Ireland trading page (CT600G NI) of a CTAP of the version-3 return: the split screen of the managed
// wrappers, opened over a whole-company record refreshed from the CTAP's return record first.

#include "taxdata/CTAPEnumerationSupport.h"

// Page id 35 and menu command 11910. A company without Northern Ireland trading activity is told to select it on
// the company information page, and the screen still opens. After the screen the CTAP's block is read again from
// the records. The screen's answer; false without a return record for the CTAP or when the whole-company record
// could not be stored (said).
bool ShowNorthernIrelandPage(CTAPNo ctap, long window1, long window2);
