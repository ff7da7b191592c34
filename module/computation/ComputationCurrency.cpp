#include "computation/ComputationCurrency.h"

bool EnsureComputationCurrentFromPage() { return true; }

bool EnsureComputationCurrentFromMenu() { return true; }
