#pragma once
// The deferred tax blocks worked out afresh from the accounts, the pools and the return records: the accelerated
// capital allowances and the reconciliation of the tax charge, each rebuilt in the first CTAP's return record from
// what is stored and what the chart and the computation give; and the effective tax rate the screens offer as the
// "Computed" rate. The calculations write nothing.

#include <cstdint>

#include "sharedtypes/ctapdata.h"

// Rebuilds the accelerated capital allowances block. False without a first CTAP's return record.
bool CalculateAcceleratedCapitalAllowances();
// The written-down values of the assets treated on their own (not pooled, not excluded) of the CTAP: brought
// forward and carried forward.
void SumNonPooledAssetWDV(double* broughtForward, double* carriedForward, const ctap_datastruct* ctap);
// Rebuilds the reconciliation of the tax charge. False without a first CTAP's return record.
bool CalculateReconciliationOfTaxCharge();
// The losses utilised over the CTAPs of the period (a positive sum).
double CalculateLossesUtilised();
// Minus the sum of the chart's tax charge accounts.
double GetAccountsTaxCharge();
// The amount brought forward of the first row of the CTAP's Schedule D Case V trade list; 0 without one.
double GetFirstScheduleDVTradeBroughtForward(std::int32_t ctapNo);
// The first CTAP's tax less marginal relief over its profits chargeable, as a percentage to 2 places; 0 when it has
// no profits chargeable.
double CalculateEffectiveTaxRate();
// R of the reconciliation: rounded to whole pounds as the record store rounds (kqround mode 2).
double RoundToPounds(double amount);
// The current tax charge: R(R(profit at the rate) + R(each of the eight effects)).
double CurrentTaxChargeOf(double profitAtRate, const double (&effects)[8]);
