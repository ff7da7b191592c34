#pragma once
// The client warnings check: what is missing or inconsistent in the loaded client's data. The checks are not in
// this build: the list of warnings is always empty, so the warnings screen never opens.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class CTaxClientWarningsCheck {
public:
    CTaxClientWarningsCheck(const G_CURRENCY* client, std::uint32_t periodId) : client_(client), period_(periodId) {}
    std::vector<std::string> GetClientWarnings() const { return {}; }

private:
    const G_CURRENCY* client_;
    std::uint32_t period_;
};

// Runs the client warnings screen with the list (never reached in this build).
void RunClientWarningsScreen(const std::vector<std::string>& warnings);
