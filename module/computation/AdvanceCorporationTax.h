#pragma once
// Advance corporation tax (ACT) and shadow ACT set against a CTAP's corporation tax (DoACT, CTAPComputation.h).

// The percentage of profits chargeable that ACT set-off may reach in a financial year: 25.0 up to 1992, 22.5 for
// 1993 and 20.0 for every later year.
double GetACTLimit(long financialYear);
