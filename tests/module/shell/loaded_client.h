#pragma once
// Gives back everything a loaded client holds in a test process, so that the next test loads into a clean module:
// the return and result chains, the account period, the client record's owned items, the account groups, the
// capital-assets collection, the module's files, the logical locks and the saved toolbar selection and period.
#include <cstring>

#include "bustaxperiod/AccountPeriod.h"  // the account period is deleted whole (its CTAPs with it)
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ReadAccountTotals.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "records/computation/ResultRecord.h"
#include "ctax/session.h"
#include "records/client/ClientReady.h"
#include "sharedtypes/toolbar.h"

namespace ctaxtest {

inline void ReleaseLoadedClient() { ctax::EndSession(); }

}  // namespace ctaxtest
