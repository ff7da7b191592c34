#pragma once
// The shared library's computation options form: twenty tick boxes that switch parts of a tax computation off, in
// two group boxes ("Configure Computation" and "Enhanced Computation"). A module derives its own form from it and
// binds the ticks to its options.

#include <array>

#include "forms/forms.h"

inline constexpr int kTaxComputationOptionsDialog = 31200;
inline constexpr long kTaxComputationOptionsFirstTick = 31201;  // the ticks are 31201 to 31220
inline constexpr int kTaxComputationOptionsTicks = 20;
inline constexpr long kTaxComputationOptionsConfigureGroup = 31221;
inline constexpr long kTaxComputationOptionsEnhancedGroup = 31222;

class CTaxComputationOptions : public fp_FORM {
public:
    CTaxComputationOptions();
    ~CTaxComputationOptions() override;

    // The tick of position 0 to 19, in the form's order.
    fp_TICK_FIELD& Tick(int index) { return *ticks_[static_cast<std::size_t>(index)]; }
    static long TickId(int index) { return kTaxComputationOptionsFirstTick + index; }

private:
    std::array<fp_TICK_FIELD*, kTaxComputationOptionsTicks> ticks_{};
};
