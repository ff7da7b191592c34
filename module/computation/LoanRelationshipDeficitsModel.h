#pragma once
// The non-trading loan-relationship deficits of one CTAP.

#include <cstdint>

class CLoanRelationshipDeficitsModel {
public:
    // Reads the result record of the CTAP of `code` (normalised) and the deficit figures of its return record.
    explicit CLoanRelationshipDeficitsModel(std::int32_t code);
    // The deficits available: the CTAP's own deficit (a negative loan-relationship result), the deficit brought
    // forward and the deficit brought back from later periods.
    double GetTotalDeficits() const { return deficit_ + brought_forward_ + brought_back_; }

private:
    double deficit_ = 0;
    double brought_forward_ = 0;
    double brought_back_ = 0;
};
