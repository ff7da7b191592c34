#pragma once
// The confirmation after a return has been generated for filing (dialog 31065): "Your internet submission has
// been stored." with the corporation tax liability as the iXBRL accounts, the iXBRL computation and the CT600 give
// it, side by side. OK keeps the stored submission; Delete (or closing) asks for it to be removed.

#include <string>

#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
#include "forms/forms.h"

class wpc_LISTVIEW;

inline constexpr int kStoredReturnDialogId = 31065;
inline constexpr long kStoredReturnListView = 50041;

class CElectronicTaxReturnStored : public fp_FORM {
public:
    CElectronicTaxReturnStored(const OptionalAmount& accounts, const std::string& accountsUnit,
                               const OptionalAmount& computation, const std::string& computationUnit,
                               const OptionalAmount& ct600);
    ~CElectronicTaxReturnStored() override;
    // process() (from fp_FORM): true for OK, false for Delete or closing.

    // The text of a cell of the list's row: column 0 accounts, 1 computation, 2 CT600.
    std::string Cell(int column) const;

private:
    wpc_LISTVIEW* list_ = nullptr;
};
