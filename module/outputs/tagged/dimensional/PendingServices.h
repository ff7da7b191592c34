#pragma once
// Services of other subsystems that the tagged computation's follow-up calls.

// The tax postings to the client account (code 0: every CTAP).
#include "outputs/computation_report/TaxPostings.h"
