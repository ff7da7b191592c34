// Rounding functions of the shared business-tax library.
#pragma once

class BTSHFunctions {
public:
    // To whole pounds, to the nearest; halves away from zero (2.5 gives 3, -2.5 gives -3). Decimal halves are judged
    // as written (1234.5 is a half although computed values carry binary noise).
    static double round(double value);
    // To the penny, likewise (2.675 gives 2.68, -1.005 gives -1.01).
    static double round2(double value);
};
