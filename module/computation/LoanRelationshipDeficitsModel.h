#pragma once
// The non-trading loan-relationship deficits of the current CTAP (the one g_ComputeCTAPCode names).

class CLoanRelationshipDeficitsModel {
public:
    // Reads the CTAP's result record and the deficit figures of its return record.
    CLoanRelationshipDeficitsModel();
    // The deficits available: the CTAP's own deficit (a negative loan-relationship result), the deficit brought
    // forward and the deficit brought back from later periods.
    double GetTotalDeficits() const { return deficit_ + brought_forward_ + brought_back_; }

private:
    double deficit_ = 0;
    double brought_forward_ = 0;
    double brought_back_ = 0;
};
