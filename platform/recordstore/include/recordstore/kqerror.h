// Error reporting of the record store: the general reports and the module log come from the helpers below it;
// record-file errors, which name a control block's file and status, are the record store's own.
#pragma once

#include "helpers/kqerror.h"

struct KQ_FCB;

// Record-file error: code (0 when none), the control block (may be null), 0, source file, line. The message names
// the file, the last operation and its status.
void _exbt_error(int code, KQ_FCB* fcb, int reserved, const char* source_file, int line);
