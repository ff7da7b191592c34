#pragma once
// Every record type shared by the module and the suite's stand-in libraries.

#include "sharedtypes/client.h"
#include "sharedtypes/ct600struct.h"
#include "sharedtypes/ctapcodes.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/dates.h"
#include "sharedtypes/perioddata.h"
#include "sharedtypes/recordkeys.h"
#include "sharedtypes/taxrates.h"
#include "sharedtypes/toolbar.h"
