#pragma once
// The module's face for a host that enters it: the load-time entry, the module's entry and its results.

#include <cstdint>

#include "sharedtypes/toolbar.h"

// Results of KQCTAXWinMain (16 bits wide).
inline constexpr std::uint16_t kModuleEndNormal = 7003;
inline constexpr std::uint16_t kModuleEndOtherModule = 8000;
inline constexpr std::uint16_t kModuleEndSA700 = 8004;
inline constexpr std::uint16_t kModuleEndNoClient = 65535;

// Runs the module on the host's context block: loads the toolbar's client, runs the message loop until the person
// leaves and gives everything back. One of the results above.
std::uint16_t KQCTAXWinMain(const kqdllctl* context);
// The library's load-time entry: on process attach (reason 1) keeps the instance and registers the module's
// file and build date with the practice manager. Always 1.
int DllMain(void* instance, unsigned long reason, void* reserved);
