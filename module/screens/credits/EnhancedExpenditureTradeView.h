#pragma once
// Pieces of the enhanced expenditure form that stand apart from its fields: the appearance flags its Apply button
// and trade picker take, the CTAP and trade pickers filled from the loaded period, and the R&D overview opened from
// the R&D row for the object in view.

#include <cstdint>

#include "busobjects/CapitalAllowances.h"
#include "computation/credits/EnhancedExpenditureTrades.h"
#include "forms/forms.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The forms library's appearance flags as the form uses them: available (0x208) and unavailable (0x104).
inline constexpr unsigned kFieldAvailable = 0x208;
inline constexpr unsigned kFieldUnavailable = 0x104;
// Applies appearance flags to a field: 0x8 makes it available, 0x4 greys it, 0x1 shows it, 0x2 hides it; the
// redraw bits (0x100, 0x200) have nothing to redraw here.
void SetFieldAppearance(fp_FIELD& field, unsigned flags);

// The CTAPs of the loaded period in the picker, the CTAP given chosen.
void FillCTAPPicker(fp_CTAPPICKER_FIELD& picker, CTAPNo ctap);
// "Not selected" and the trades carried on from `ctapStart` to `ctapEnd` that have figures to show.
void FillTradePicker(fp_MULTIPLETRADEPICKER_FIELD& picker, const PMCO_INT_REF& client,
                     const EnhancedExpenditureTrades& trades, long ctapStart, long ctapEnd);

// The R&D overview of a CTAP from the enhanced expenditure form. On a confirmed overview the R&D figures it gives
// for the trade (0: the business) go, rounded to whole pounds, into `target` (the object in view) and `values`;
// the CTAP's reconciliation, above-the-line credit and return record take its credits, the first two stored. False
// when the overview was cancelled or a store was refused (reported); nothing is taken then.
bool OpenEnhancedExpenditureRAndDOverview(CTAPNo ctap, long tradeId, CCapitalAllowances* target,
                                          double* rAndDCT600, double* rAndDAdjustment);
