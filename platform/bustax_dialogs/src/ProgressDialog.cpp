/*
 * Shows a two-column list of items and their status in a window. The constructor opens the window
 * and attaches the list, callers then add rows, and Process runs the form until it is closed; rows
 * can be read back by number.
 */
#include "bustaxdialogs/ProgressDialog.h"

#include "winctl/controls.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog(fp_DIALOG{
    CProgressDialog::kDialogId,
    "Progress",
    {
        {CProgressDialog::kListView, "Progress", fp_CONTROL_KIND::ListView},
        {CProgressDialog::kPrintButton, "Print"},
        {CProgressDialog::kCloseButton, "Close"},
    },
});

}  // namespace

CProgressDialog::CProgressDialog() : fp_FORM(kDialogId) {
    // The window is opened hidden because the list needs its handle to attach; it is shown once
    // the columns are in place.
    static_cast<void>(open_invisible(true));  // a window that cannot open shows nothing; its Process then cancels
    list_ = new wpc_LISTVIEW;
    if (list_->attach(window(), static_cast<int>(kListView))) {
        list_->insert_column(0, "Item", 240);
        list_->insert_column(1, "Status", 160);
    }
    show_form(1);
}

// The form owns the list object, which the constructor creates even if the window did not open.
CProgressDialog::~CProgressDialog() { delete list_; }

long CProgressDialog::field_exit(long field, unsigned long* key, int exit_code, bool& flag) {
    return fp_FORM::field_exit(field, key, exit_code, flag);
}

long CProgressDialog::field_pushed(long field, bool&) {
    if (field == kPrintButton) Print();
    // Close acts as OK, which ends the process() call running inside Process.
    if (field == kCloseButton) press_ok();
    return 0;
}

long CProgressDialog::form_exit() { return 0; }

void CProgressDialog::Print() {}

void CProgressDialog::AddToBFwdListView(const cLBW_STRING& item, const cLBW_STRING& status) {
    if (list_ == nullptr) return;
    // The item text creates the row in column 0, and the returned row number places the status
    // beside it.
    const int row = list_->insert_row(item.str());
    list_->set_cell(row, 1, status.str());
}

void CProgressDialog::Process() { static_cast<void>(process()); }  // closing by OK or Cancel alike ends the window

int CProgressDialog::LineCount() const { return list_ != nullptr ? list_->row_count() : 0; }
std::string CProgressDialog::LineItem(int row) const { return list_ != nullptr ? list_->get_cell(row, 0) : ""; }
std::string CProgressDialog::LineStatus(int row) const { return list_ != nullptr ? list_->get_cell(row, 1) : ""; }
