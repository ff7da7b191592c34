/*
 * Supplies a body that ignores its arguments and posts nothing.
 */
#include "tagged/dimensional/PendingServices.h"

void WriteTaxPostingsToClientAccount(G_CURRENCY*, long) {}
