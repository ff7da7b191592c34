// The shared business-tax library's progress window of a long run: a two-column list (item, status) that the run
// fills line by line, and two push buttons, "Print" and "Close". The run disables the buttons while it works and
// enables them when it ends; then the person reads the list, may print (the print operation, which a derived window
// gives), and closes the window.
//
// Form 2770: list view 2773 (columns "Item" and "Status"), button 2771 "Print", button 2772 "Close".
#pragma once

#include <string>

#include "base/lbwstring.h"
#include "forms/forms.h"

class wpc_LISTVIEW;

class CProgressDialog : public fp_FORM {
public:
    static constexpr int kDialogId = 2770;
    static constexpr long kPrintButton = 2771;
    static constexpr long kCloseButton = 2772;
    static constexpr long kListView = 2773;

    CProgressDialog();
    ~CProgressDialog() override;

    long field_exit(long field, unsigned long* key, int exit_code, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    // The print operation of the Print button; the base prints nothing.
    virtual void Print();

    // Adds a line to the list: the item and its status (an empty status column for an empty text).
    void AddToBFwdListView(const cLBW_STRING& item, const cLBW_STRING& status);
    // Runs the window modally until the person closes it.
    void Process();

    // The list's lines, for what the run showed.
    int LineCount() const;
    std::string LineItem(int row) const;
    std::string LineStatus(int row) const;

    fp_BUTTON_FIELD print_button{kPrintButton};
    fp_BUTTON_FIELD close_button{kCloseButton};

private:
    wpc_LISTVIEW* list_ = nullptr;
};
