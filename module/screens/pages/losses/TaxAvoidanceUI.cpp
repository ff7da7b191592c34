/*
 * Lets the user list, add, edit and delete the tax avoidance schemes of one company's accounting
 * period, and validates each entry. RunTaxAvoidanceListView builds the list form, which acquires a
 * shared container of schemes, shows those matching the picked CTAP, and saves and releases the
 * container when it is destroyed. Adding or editing opens a second form whose values reach the
 * container only if that form is confirmed. Rows carry raw pointers to the container's schemes, so
 * each change to the container is followed by a refill of the list.
 */
#include "screens/pages/losses/TaxAvoidanceUI.h"

#include <vector>

#include "bustax/DateFormatter.h"
#include "forms/forms.h"
#include "menus/listmenu.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/TaxAvoidanceDataAccess.h"
#include "apperiods/BusinessAccountingPeriods.h"
#include "screens/client/PageForms.h"
#include "screens/schedules/ListViewStyle.h"
#include "screens/pages/losses/TaxAvoidanceForms.h"
#include "windows/windows.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr const char* kListTitle = "Disclosure of Tax Avoidance Schemes (CT600J)";
constexpr const char* kEntryTitle = "Disclosable Tax Avoidance Schemes";
constexpr const char* kCheckCaption = "Tax Avoidance Schemes";
// 45 and 46 are the Windows virtual-key codes VK_INSERT and VK_DELETE; the list form takes both
// keys over and handles them in key_pressed.
constexpr unsigned long kInsertKey = 45;
constexpr unsigned long kDeleteKey = 46;

// The control numbers must match those the form classes bind their fields to. Number 2 is Windows'
// IDCANCEL; the list has no OK button because its changes are saved however it is left.
const fp_DIALOG_REGISTRATION kListDialog{{kTaxAvoidanceListDialog,
                                          kListTitle,
                                          {{1042, "Period details", fp_CONTROL_KIND::Group},
                                           {kTaxAvoidancePicker, "&Corporation Tax Accounting Period"},
                                           {kTaxAvoidanceList, "Schemes", fp_CONTROL_KIND::ListView},
                                           {kTaxAvoidanceAdd, "&Add"},
                                           {kTaxAvoidanceEdit, "&Edit"},
                                           {kTaxAvoidanceRemove, "&Remove"},
                                           {2, "C&lose"}}}};
const fp_DIALOG_REGISTRATION kEntryDialog{{kTaxAvoidanceEntryDialog,
                                           kEntryTitle,
                                           {{kTaxAvoidanceReference, "Scheme reference number"},
                                            {kTaxAvoidancePeriodEnd,
                                             "Accounting period in which the expected advantage arises"},
                                            {kTaxAvoidanceBrowse, "..."},
                                            {1, "OK"},
                                            {2, "Cancel"}}}};

// Gives an empty string when no positive end date is found, so the list shows a blank cell instead
// of a formatted zero date.
std::string EndText(std::uint32_t clientNo, std::uint32_t accountingPeriod) {
    const long end = AccountingPeriodEndOf(clientNo, accountingPeriod);
    return end > 0 ? DateFormatter::FormatDate(end) : std::string();
}

// The entry of one scheme, working on its own copy of the reference and the accounting period.
class TaxAvoidanceEdit_Corp : public CDataEntryTaxAvoidance {
public:
    TaxAvoidanceEdit_Corp(std::uint32_t clientNo, const std::string& reference, std::uint32_t accountingPeriod)
        : CDataEntryTaxAvoidance(kTaxAvoidanceEntryDialog),
          reference_(kTaxAvoidanceReference, static_cast<int>(kTaxAvoidanceReferenceLength)),
          period_end_(kTaxAvoidancePeriodEnd),
          browse_(kTaxAvoidanceBrowse),
          client_no_(clientNo),
          accounting_period_(accountingPeriod) {
        // The form is opened before its fields are filled, and the changed flag is cleared last,
        // so the starting values do not count as the user's edits.
        open(true);
        reference_.set(reference);
        const long end = AccountingPeriodEndOf(clientNo, accountingPeriod);
        if (end > 0) period_end_.set(end);
        set_form_data_changed(false);
    }

    std::string Reference() const { return reference_.get(); }
    std::uint32_t AccountingPeriod() const { return accounting_period_; }

    // Browse offers the client's accounting periods by end date. Each row's data holds the
    // period's id, so the choice is stored by id and the date field is then set from it.
    long field_pushed(long field, bool&) override {
        if (field != kTaxAvoidanceBrowse) return 0;
        if (client_no_ == 0) {
            wp_messagebox("ORBA Vazivudi Rur", "Please pick a client to receive the distribution first");
            return 0;
        }
        MP_MENU menu;
        menu.title = "Accounting Periods";
        menu.headings = {"Period end"};
        menu.buttons = {{"&Select", 1}, {"&Close", 2}};
        fvex_BAP p;
        for (bool more = fvex_BAP_FCB::first_by_client(client_no_, &p); more; more = fvex_BAP_FCB::next_by_client(&p))
            menu.rows.push_back(MP_ROW{DateFormatter::FormatDate(p.end), static_cast<long>(p.id), {}});
        if (_open_menu2(&menu) != 0) return 0;
        if (_MpProc(&menu, 0) == MP_CHOSEN)
            if (const MP_ROW* row = _MpSelectedRow(&menu)) {
                accounting_period_ = static_cast<std::uint32_t>(row->data);
                period_end_.set(AccountingPeriodEndOf(client_no_, accounting_period_));
                // The date was set by code and not typed, so the form is told explicitly that its
                // data has changed.
                set_form_data_changed(true);
            }
        _MpClose(&menu);
        return 0;
    }

    // The end date shown names the accounting period that ends on it.
    long form_exit() override {
        // A typed date does not update accounting_period_ by itself, so the two are reconciled
        // here. If they still agree, the stored id is kept without a new lookup; if the date was
        // cleared, the id becomes 0 and the check below asks for a date.
        const long end = period_end_.get().day;
        if (end != AccountingPeriodEndOf(client_no_, accounting_period_))
            accounting_period_ = end > 0 ? AccountingPeriodEndingOn(client_no_, end) : 0;
        const TaxAvoidanceEntryCheck check = CheckTaxAvoidanceEntry(reference_.get(), accounting_period_, end);
        if (check.message.empty()) return 0;
        wp_messagebox(kCheckCaption, check.message.c_str());
        // The result is the number of the field at fault, or 0 when the entry passes.
        return check.field;
    }

private:
    fp_STRING_FIELD reference_;
    fp_DATE_FIELD period_end_;
    fp_BUTTON_FIELD browse_;
    std::uint32_t client_no_;
    // Zero means no accounting period. It can lag behind a typed date until form_exit runs, so
    // callers read it only after process() has succeeded.
    std::uint32_t accounting_period_;
};

class TaxAvoidanceListView_Corp : public CListviewTaxAvoidance {
public:
    TaxAvoidanceListView_Corp(const PMCO_INT_REF& client, std::uint32_t periodNumber, CTAPNo ctap)
        : CListviewTaxAvoidance(kTaxAvoidanceListDialog),
          picker_(kTaxAvoidancePicker, 0, 0, false),
          add_(kTaxAvoidanceAdd),
          edit_(kTaxAvoidanceEdit),
          remove_(kTaxAvoidanceRemove),
          client_(client),
          period_number_(periodNumber),
          ctap_(ctap),
          container_(AcquireTaxAvoidanceContainer(client, static_cast<long>(periodNumber))) {
        // Insert and Delete are claimed for the form so that they arrive in key_pressed.
        takeover_key_in_form(kInsertKey);
        takeover_key_in_form(kDeleteKey);
        // Choosing another CTAP only changes what is shown, so it must not mark the form as
        // changed.
        inhibit_form_data_changed_for_field(kTaxAvoidancePicker);
        FillCTAPPeriodCombo(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)),
                            picker_);
        open(true);
        // The list control is looked up through the form's window, so this has to come after
        // open().
        wpc_LISTVIEW list;
        list.attach(List());
        // Both columns are inserted at position 0, so the second pushes the first to the right:
        // the reference ends up in column 0 and the accounting period in column 1, the order in
        // which Fill writes the cells.
        list.insert_column(0, "Accounting Period", 221);
        list.insert_column(0, "Scheme Reference Number", 221);
        SetListViewExtendedStyle(List(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        picker_.setSelectedCTAP(static_cast<int>(ctap));
        Fill();
    }

    // Closed or cancelled, the changes are saved (so closing asks nothing); then the container is let go.
    ~TaxAvoidanceListView_Corp() override {
        // Saving must come before the release, as the container is not to be used afterwards. It
        // may be null, in which case there is nothing to save.
        if (container_ != nullptr && !container_->Save())
            wp_messagebox(kListTitle, "^eSome tax avoidance schemes could not be saved.");
        ReleaseTaxAvoidanceContainer();
    }
    // A copy would save and release the same container a second time.
    TaxAvoidanceListView_Corp(const TaxAvoidanceListView_Corp&) = delete;
    TaxAvoidanceListView_Corp& operator=(const TaxAvoidanceListView_Corp&) = delete;

    long field_pushed(long field, bool&) override {
        if (field == kTaxAvoidanceAdd) Add();
        else if (field == kTaxAvoidanceEdit) Edit();
        else if (field == kTaxAvoidanceRemove) Remove();
        return 0;
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kTaxAvoidancePicker && exitCode == FP_EXIT_CHOICE) {
            const int chosen = picker_.getSelectedCTAP();
            // Without a positive choice the previous CTAP stays in force and the list is simply
            // rebuilt for it. The container is not reloaded: it was acquired for the whole period,
            // and Fill does the filtering by CTAP.
            if (chosen > 0) ctap_ = static_cast<CTAPNo>(chosen);
            Fill();
        }
        return 0;
    }

    // Returns 1 for the two keys handled here and 0 for others. Delete gets here even while the
    // Remove button is disabled, so Remove checks the selection itself.
    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key == kInsertKey) Add();
        else if (key == kDeleteKey) Remove();
        else return 0;
        return 1;
    }

    // Handles only notifications from the scheme list. A selection change updates the buttons and
    // returns false, leaving the message unclaimed; a double-click edits the selected scheme, or
    // adds one when nothing is selected, and returns true.
    bool dialog_procedure(unsigned message, unsigned long, long lparam) override {
        if (message != WM_NOTIFY || lparam == 0) return false;
        const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
        if (hdr->idFrom != static_cast<UINT_PTR>(kTaxAvoidanceList)) return false;
        if (hdr->code == LVN_ITEMCHANGED) {
            EnableRowButtons(Selected() != nullptr);
            return false;
        }
        if (hdr->code != NM_DBLCLK) return false;
        if (Selected() != nullptr) Edit();
        else Add();
        return true;
    }

private:
    HWND List() const { return GetDlgItem(window(), static_cast<int>(kTaxAvoidanceList)); }

    void EnableRowButtons(bool on) {
        edit_.enable(on);
        remove_.enable(on);
    }

    // Turns the selected row's data back into the scheme pointer Fill stored there. Null means no
    // list, no selection, or an index beyond the row data. The container owns the scheme, so the
    // caller must not delete it.
    TaxAvoidanceData_Corp* Selected() const {
        const wp::ListViewModel* l = wp_listview(List());
        if (l == nullptr || l->selected < 0 || static_cast<std::size_t>(l->selected) >= l->row_data.size())
            return nullptr;
        return reinterpret_cast<TaxAvoidanceData_Corp*>(l->row_data[static_cast<std::size_t>(l->selected)]);
    }

    // The valid schemes of the picker's CTAP; then Edit and Remove wait for a selection. `reselect` is chosen again
    // when it is still listed.
    void Fill(const TaxAvoidanceData_Corp* reselect = nullptr) {
        ClearListView(List());
        wpc_LISTVIEW list;
        list.attach(List());
        int found = -1;
        // A null container gives an empty list, because the condition is tested before Size() is
        // called.
        for (std::size_t i = 0; container_ != nullptr && i < container_->Size(); ++i) {
            TaxAvoidanceData_Corp* s = container_->Scheme(i);
            if (s == nullptr || !s->IsValid() || !s->IsFor(ctap_, period_number_)) continue;
            const int row = list.insert_row(s->GetRef(), reinterpret_cast<LPARAM>(s));
            list.set_cell(row, 1, EndText(client_.client_no, s->GetAccountingPeriod()));
            if (s == reselect) found = row;
        }
        EnableRowButtons(false);
        if (reselect != nullptr && list.row_count() > 0) {
            // If the scheme to reselect is no longer listed, found is still -1 and the first row
            // is selected instead.
            list.select(found >= 0 ? found : 0);
            EnableRowButtons(true);
        }
    }

    void Add() {
        if (container_ == nullptr) return;
        std::string reference;
        std::uint32_t period = 0;
        {
            // The entry form lives in its own block, so it is destroyed before the list is
            // refilled; the values are copied out first.
            TaxAvoidanceEdit_Corp entry(client_.client_no, {}, 0);
            if (!entry.process()) return;
            reference = entry.Reference();
            period = entry.AccountingPeriod();
        }
        static_cast<void>(container_->AddScheme(ctap_, period, reference, 0));
        // Nothing is reselected, so Edit and Remove stay disabled until the user picks a row.
        Fill();
    }

    void Edit() {
        TaxAvoidanceData_Corp* s = Selected();
        if (s == nullptr) return;
        {
            TaxAvoidanceEdit_Corp entry(client_.client_no, s->GetRef(), s->GetAccountingPeriod());
            // Cancelling leaves the scheme untouched, since the form has only changed its own
            // copies.
            if (!entry.process()) return;
            s->SetRef(entry.Reference());
            s->SetAccountingPeriod(entry.AccountingPeriod());
        }
        s->MarkEdited();
        Fill(s);
    }

    void Remove() {
        TaxAvoidanceData_Corp* s = Selected();
        if (s == nullptr || container_ == nullptr) return;
        const char answer = wp_promptbox("Confirm", "Are you sure you wish to delete this item?", WP_YESNO, WP_YESKEY, 0);
        if (answer != 'Y') return;
        // A new scheme is dropped from the container outright, while any other is kept and marked
        // deleted, so the change goes through the Save made when the form closes. After Discard
        // the pointer s must not be used; the refill also replaces the row that held it.
        if (s->IsNew())
            container_->Discard(s);
        else
            s->SetStatus(RecordStatus::Deleted);
        Fill();
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_BUTTON_FIELD add_;
    fp_BUTTON_FIELD edit_;
    fp_BUTTON_FIELD remove_;
    PMCO_INT_REF client_;
    std::uint32_t period_number_;
    CTAPNo ctap_;
    // Acquired in the constructor and given back through ReleaseTaxAvoidanceContainer, never
    // deleted here. It can be null, so each use is guarded.
    TaxAvoidanceContainer_Corp* container_;
};

}  // namespace

// Returns the first problem found, reference before date, with the field it belongs to; an empty
// message means the entry is acceptable. For example, "1234567" fails on length, "1234567A" on the
// digit test, and "12345678" goes on to the period check.
TaxAvoidanceEntryCheck CheckTaxAvoidanceEntry(const std::string& reference, std::uint32_t accountingPeriod,
                                              long periodEnd) {
    if (reference.empty()) return {"Reference Number must be completed", kTaxAvoidanceReference};
    if (reference.size() < kTaxAvoidanceReferenceLength)
        return {"Reference Number must be 8 characters long", kTaxAvoidanceReference};
    // The return states the scheme reference number the tax authority gave the scheme: eight digits.
    if (reference.find_first_not_of("0123456789") != std::string::npos)
        return {"Reference Number must be the scheme's 8-digit reference number", kTaxAvoidanceReference};
    // A zero id has two causes: no date was entered, or the date entered is not the end of an
    // accounting period of the company. periodEnd tells them apart, so each gets its own message.
    if (accountingPeriod == 0) {
        if (periodEnd == 0) return {"Account period end must be completed", kTaxAvoidancePeriodEnd};
        return {"The accounting period end date is not valid for a tax avoidance scheme: it must be the end of one "
                "of the company's accounting periods.",
                kTaxAvoidancePeriodEnd};
    }
    return {};
}

// The two unnamed arguments are ignored and the result is 1 however the list was left. Saving
// happens in the form's destructor, as this function returns.
long RunTaxAvoidanceListView(std::uint32_t clientNo, std::uint32_t periodNumber, long, long, CTAPNo ctap) {
    TaxAvoidanceListView_Corp list(PMCO_INT_REF{kClientKindCompany, clientNo}, periodNumber, ctap);
    static_cast<void>(list.process());  // closed or cancelled alike: the schemes are saved as the list goes
    return 1;
}
