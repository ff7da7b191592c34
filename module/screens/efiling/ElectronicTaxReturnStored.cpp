/*
 * Fills a one-row list with the tax liability as three documents give it, one column each. The
 * constructor does all the work: it opens the form hidden, builds the list and only then shows the
 * form, so that the figures are in place when it appears. Cell reads the texts back from the list
 * control itself; the form keeps no copy of the amounts.
 */
#include "screens/efiling/ElectronicTaxReturnStored.h"

#include "winctl/controls.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog(fp_DIALOG{
    kStoredReturnDialogId,
    "Electronic Tax Return",
    {
        {31070, "Your internet submission has been stored.", fp_CONTROL_KIND::Static},
        {31071, "Corporation Tax Summary", fp_CONTROL_KIND::Group},
        {31072, "Tax liability as per the following documents are:", fp_CONTROL_KIND::Static},
        {kStoredReturnListView, "Tax liability", fp_CONTROL_KIND::ListView},
        {31073, "Click OK to continue", fp_CONTROL_KIND::Static},
        {31074, "Click Delete to remove submission", fp_CONTROL_KIND::Static},
    },
});

}  // namespace

CElectronicTaxReturnStored::CElectronicTaxReturnStored(const OptionalAmount& accounts, const std::string& accountsUnit,
                                                       const OptionalAmount& computation,
                                                       const std::string& computationUnit, const OptionalAmount& ct600)
    : fp_FORM(kStoredReturnDialogId) {
    static_cast<void>(open_invisible(true));  // a form that cannot open shows nothing and its process cancels
    list_ = new wpc_LISTVIEW;
    // When the list cannot be attached no columns or row are made, and the form is still shown
    // without figures.
    if (list_->attach(window(), static_cast<int>(kStoredReturnListView))) {
        list_->insert_column(0, "Accounts", 98);
        list_->insert_column(1, "Computation", 98);
        list_->insert_column(2, "CT600", 98);
        const int row = list_->insert_row("");
        list_->set_cell(row, 0, FormatTaxLiabilityCell(accounts, accountsUnit));
        list_->set_cell(row, 1, FormatTaxLiabilityCell(computation, computationUnit));
        list_->set_cell(row, 2, FormatTaxLiabilityCell(ct600, std::string()));
    }
    show_form(1);
}

// Defined here because the header only forward declares wpc_LISTVIEW, and delete needs the
// complete type.
CElectronicTaxReturnStored::~CElectronicTaxReturnStored() { delete list_; }

std::string CElectronicTaxReturnStored::Cell(int column) const {
    return list_ != nullptr && list_->row_count() > 0 ? list_->get_cell(0, column) : std::string();
}
