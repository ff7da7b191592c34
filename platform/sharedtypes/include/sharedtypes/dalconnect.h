// The connection to the suite's data-access layer that its managed wrappers take; nothing to open in this build.
#pragma once

namespace Orba::Tax::DAL::Wrappers {

class IDALConnect {};

}  // namespace Orba::Tax::DAL::Wrappers
