// The helpers (rounding, strings, dates, today, tracked allocation) live below the record store.
#pragma once

#include "helpers/kqhelpers.h"
