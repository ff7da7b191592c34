// Compiled as the records layer is: a header of the computation layer above it is not found.
#include "computation/CTAPComputation.h"

int main() { return 0; }
