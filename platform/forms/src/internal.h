// State shared by the parts of the forms library.
#pragma once

#include "forms/forms.h"

namespace fp::detail {

// The live forms, oldest first; fields join the newest.
std::vector<fp_FORM*>& Building();
// The container being built: forms built while it is set become its pages.
fp_FORM_CONTAINER*& BuildingContainer();

}  // namespace fp::detail
