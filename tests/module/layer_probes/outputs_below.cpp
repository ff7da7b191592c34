// Compiled as the outputs layer is: headers of its own layer and of the computation layer below are found.
#include "computation/CTAPComputation.h"
#include "outputs/computation_report/TodayDate.h"

int main() { return 0; }
