// The practice's tax return options: what the return-identification box of a printed return holds. Kept in the
// settings file under the product's key "Tax Return Options" (DWORD "ReturnID"), one choice for the whole practice.
#pragma once

#include <cstdint>

class CTaxReturnOptions {
public:
    // The choices of the return identification.
    static constexpr std::uint32_t kReturnIdNone = 0;
    static constexpr std::uint32_t kReturnIdClientCode = 1;
    static constexpr std::uint32_t kReturnIdTaxReference = 2;
    // A practice that never chose prints the client's code.
    static constexpr std::uint32_t kDefaultReturnId = kReturnIdClientCode;

    // Reads the options kept; a practice without them keeps the defaults. False only when the settings file holds
    // a value of the wrong type, which leaves the defaults in place.
    [[nodiscard]] bool Load();
    // Keeps the options; false when the settings file could not be written.
    [[nodiscard]] bool Save() const;

    std::uint32_t GetReturnID() const { return return_id_; }
    void SetReturnID(std::uint32_t id) { return_id_ = id; }

private:
    std::uint32_t return_id_ = kDefaultReturnId;
};
