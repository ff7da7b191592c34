#pragma once

#include <cstdint>
#include <string>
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
// when the overview was cancelled or a store was refused (reported); nothing is taken then. `companySize` is the
// size the form shows, which decides whether the qualifying expenditure earns the expenditure credit.
// What the person is told when an SME's R&D claim lacks one of its two figures: qualifying expenditure (box 659)
// without enhanced expenditure (box 660) gives no deduction; from 1 April 2023 box 660 goes only with box 659.
// Empty when nothing is missing or the company is not an SME.
std::string SMEClaimWarning(std::int16_t companySize, double qualifying, double enhanced, std::int32_t ctapStart);

// `figuresKeptInView` says whether the view keeps the R&D enhanced expenditure and its adjustment (a company of one
// trade, or a trade of several with figures of its own chosen): where it does not (the business total of several
// trades, which adds up its trades' figures) the overview shows them display only, and they are keyed with a trade
// chosen.
bool OpenEnhancedExpenditureRAndDOverview(CTAPNo ctap, long tradeId, CCapitalAllowances* target,
                                          std::int16_t companySize, bool figuresKeptInView, double* rAndDCT600,
                                          double* rAndDAdjustment);
