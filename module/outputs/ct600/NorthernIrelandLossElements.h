#pragma once
// The three Northern Ireland group-relief amounts of the losses page in the electronic return, under
// "NorthernIrelandInformation".

#include "reportwriter/taxi.h"

// For the CTAP of g_ComputeCTAPCode: the losses block's Northern Ireland losses used against rest-of-UK profits,
// Northern Ireland losses used against Northern Ireland profits and rest-of-UK losses used against Northern Ireland
// profits, as "NIagainstUK", "NIagainstNI" and "UKagainstNI" in this order, each only when not zero. The boxes are
// not used (the amounts have no printed box); fill mode 1 writes nothing. True.
bool WriteNorthernIrelandLossElements(TAXI_BOXDATA* boxes, int fillMode);
