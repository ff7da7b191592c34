// Every service the tagged computation's follow-up calls has landed with its own subsystem.
#include "outputs/tagged/dimensional/PendingServices.h"
