#pragma once
// The deferred tax screens of the loaded period (Edit > Deferred Tax). Each works its block out afresh when it opens
// and stores it when the person confirms; a store the record store refuses is reported and the screen stays open.
// Each answers whether the person confirmed.

bool EditAcceleratedCapitalAllowances();
bool EditShortTermTimingDifferences();
bool EditReconciliationOfTaxCharge();
