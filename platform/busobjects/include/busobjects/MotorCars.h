// Which assets are cars by their category: the register treats the assets of a motor category as cars, and so do
// the allowances.
#pragma once

#include <cstdint>

// Whether an asset category's description names motor vehicles: a car or motor vehicle as a whole word ("Motor
// vehicles", "Company cars"; not "Carpets" or "Scaffolding"). The register treats the assets of such a category as
// cars, and so do the allowances (docs/practice-format.md, `group` 317).
bool IsMotorGroupDescription(const char* description);

// Whether an asset is a car under the car rules of April 2009 by its category's description (above): bought on or
// after 1 April 2009, included in capital allowances, neither marked that the car rules do not apply to it nor a
// zero-emission goods vehicle.
bool IsCarOfMotorCategory(bool motorCategory, long purchaseDate, char excludeFlag, std::uint32_t additionalFlags);
