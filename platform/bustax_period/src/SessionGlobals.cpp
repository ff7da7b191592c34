#include "bustaxperiod/SessionGlobals.h"

totals_block* acc_block = nullptr;

KQ_FCB* dvca_fcb = nullptr;
char* dvca_key = nullptr;
char* dvca_rec = nullptr;

KQ_FCB* dvcs_fcb = nullptr;
char* dvcs_key = nullptr;
char* dvcs_rec = nullptr;
int dvcs_open = 0;

char posting_path[260] = {};

int g_Version2Client = 0;

long fy1end = 0;
