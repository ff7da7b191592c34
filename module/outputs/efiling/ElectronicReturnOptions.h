#pragma once
// The electronic return's options model as the CT600 driver uses it: the CTAP, the pages chosen and the
// generation of the return into the return viewer.

#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
