// Compiled as the records layer is: a header of its own layer is found.
#include "records/computation/ResultRecord.h"

int main() { return 0; }
