// Steps of the computation, passes of the capital allowances and saves of the loss pages whose own subsystems are
// not built yet. Each leaves every record as it found it; as each is built it moves to its own source file.
#include "computation/CTAPComputation.h"
#include "computation/GroupReliefPageSaves.h"

