// Compiled as the outputs layer is: a header of the screens layer above it is not found.
#include "screens/navigation/PageDispatcher.h"

int main() { return 0; }
