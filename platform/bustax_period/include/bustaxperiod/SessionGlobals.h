// Process-wide state of the shared business-tax library that the module sets and reads: the account totals
// block, the client chart's accounts and structure files, the posting folder, the version-2 chart flag and the
// end of the first financial year of the last split.
#pragma once

#include <cstdint>

struct KQ_FCB;

// The account totals block of the loaded client: a tracked allocation (_kqbc_init_struct) made by the account
// totals read and freed with _kqbc_free_struct. Null when none is held.
struct totals_block;
extern totals_block* acc_block;

// The client chart's accounts file dvca<chart>.kql, with its key and record buffers (those of the block).
extern KQ_FCB* dvca_fcb;
extern char* dvca_key;
extern char* dvca_rec;

// The client chart's structure file dvcs<chart>.kql; dvcs_open is 1 while it is open.
extern KQ_FCB* dvcs_fcb;
extern char* dvcs_key;
extern char* dvcs_rec;
extern int dvcs_open;

// The folder of the posting files (260 characters with the terminator).
extern char posting_path[260];

// Mirror of the client record's `version2`.
extern int g_Version2Client;

// 31 March that ends the first financial year of the last financial-year split (day number).
extern long fy1end;
