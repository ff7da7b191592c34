/*
 * Edits the free text notes of one CTAP in a form with a single text field. EditNotes copies a
 * CTAP's record into g_CurrentCTAPData, and EditNotesForCTAP takes its keys from that global and
 * the current period, so the copy must come first. The stored text is read, turned into screen
 * text and shown. The way back runs through form_exit, which converts and writes the text while
 * the form is closing.
 */
#include "screens/pages/return/NotesUI.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bustax/writeaccess.h"
#include "forms/forms.h"
#include "forms/spellcheck.h"
#include "helpers/kqerror.h"
#include "menus/listmenu.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/NotesDataAccess.h"
#include "sharedtypes/dates.h"
#include "winctl/boxes.h"

namespace {

constexpr int kNotesDialog = 4401;
constexpr long kNotesField = 4400;
// The screen's text holds a carriage return more than the stored text for each line.
constexpr int kNotesFieldWidth = static_cast<int>(2 * kNotesTextCapacity);

const fp_DIALOG_REGISTRATION kDialog{{kNotesDialog, "Notes", {{kNotesField, "Notes"}, {1, "OK"}, {2, "Cancel"}}}};

class NotesForm : public fp_FORM {
public:
    NotesForm(std::uint32_t periodId, std::uint16_t ctapNo, bool exists)
        : fp_FORM(kNotesDialog), text_(kNotesField, kNotesFieldWidth), period_(periodId), ctap_(ctapNo),
          exists_(exists) {
        takeover_key_in_form(VK_F7, "Spelling", 0, true);
    }

    void Show(const std::string& shown) { text_.set(shown); }

    // The form's one action: the spelling check of the text.
    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key == VK_F7) static_cast<void>(SpellCheckFields(this, kNotesField, 0));  // it shows what it found
        return 0;
    }

    // Any answer but 0 keeps the form open at the field named, so a text that is too long or could
    // not be written stays on the screen.
    long form_exit() override {
        // The length is measured after conversion, so the screen's extra carriage returns do not
        // count towards the capacity.
        const std::string stored = NotesTextFromScreen(text_.get());
        if (stored.size() > kNotesTextCapacity) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "^eThe notes are too long to be saved: at most %zu characters can be kept.\nPlease shorten "
                          "them.",
                          kNotesTextCapacity);
            (void)wp_messagebox("Notes", text);
            return kNotesField;
        }
        if (!WriteNotes(period_, ctap_, stored, exists_)) {
            (void)wp_messagebox("Notes", "^eThe notes could not be saved.");
            return kNotesField;
        }
        // From here on the record is there, and a further write through this form must say so.
        exists_ = true;
        return 0;
    }

private:
    fp_STRING_FIELD text_;
    std::uint32_t period_;
    std::uint16_t ctap_;
    bool exists_;
};

std::string CTAPLine(const ctap_datastruct& d) {
    const civil::CivilDate s = civil::ToCivil(d.ctap_start.GetDay());
    const civil::CivilDate e = civil::ToCivil(d.ctap_end.GetDay());
    char line[48];
    // Gives, for example, "01/04/2015 to 31/03/2016": 24 characters, the width SelectCTAPFromList
    // gives its menu.
    std::snprintf(line, sizeof line, "%2.2d/%2.2d/%4.4d to %2.2d/%2.2d/%4.4d", s.day, s.month, s.year, e.day, e.month,
                  e.year);
    return line;
}

}  // namespace

// The pointer returned is the list's own node, not a copy, so it holds only as long as the
// period's CTAP list does.
ctap_datastruct* SelectCTAPFromList() {
    MP_MENU menu;
    menu.title = "CTAP Selection";
    menu.headings = {"Select a CTAP..."};
    menu.width = 24;
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    std::vector<ctap_datastruct*> ctaps;
    for (ctap_datastruct* d = g_CTaxCurrency.ctap_data; d != nullptr; d = d->next) {
        // Each row carries its index in ctaps: the first row has 0, the second 1. The row must be
        // added before the pointer is, as the index is the size so far.
        menu.rows.push_back({CTAPLine(*d), static_cast<long>(ctaps.size()), {}});
        ctaps.push_back(d);
    }
    if (ctaps.empty()) return nullptr;
    (void)_open_menu2(&menu);  // a menu that cannot open answers MP_NOTOPEN below
    const int answer = _MpProc(&menu, 0);
    // The selected row is read before the menu is closed; anything but MP_CHOSEN counts as no
    // choice.
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    _MpClose(&menu);
    if (row == nullptr || row->data < 0 || static_cast<std::size_t>(row->data) >= ctaps.size()) return nullptr;
    return ctaps[static_cast<std::size_t>(row->data)];
}

int EditNotesForCTAP() {
    const std::uint32_t period = g_CTaxCurrency.period_id;
    const auto ctapNo = static_cast<std::uint16_t>(g_CurrentCTAPData.ctap_no);
    std::string stored;
    const NotesRead read = ReadNotes(period, ctapNo, &stored);
    if (read == NotesRead::Failed) {
        (void)wp_messagebox("Notes", "^eThe notes file could not be read.");
        return 1;
    }
    const bool exists = read == NotesRead::Found;
    // The offer depends on the record, not on its text: a CTAP with an empty stored note is not
    // offered earlier notes.
    if (!exists) {
        std::uint32_t fromPeriod = 0;
        std::uint16_t fromCtap = 0;
        const std::int32_t earlier =
            AccountPeriodHelper().GetPeriodNumber(&g_CTaxCurrency, g_CTaxCurrency.period_end.GetDay(), false);
        if (FindNotesToBringForward(period, ctapNo, earlier, &fromPeriod, &fromCtap)) {
            if (MessageBoxA(nullptr, "Bring forward previous notes ? ", "Notes", MB_YESNO | MB_DEFBUTTON2) == IDYES) {
                // A failed read may have left something in the text, so it is emptied and the form
                // starts blank.
                if (ReadNotes(fromPeriod, fromCtap, &stored) != NotesRead::Found) stored.clear();
            } else {
                stored.clear();
                wp_display("No notes to bring forward");
            }
        }
    }
    // exists stays false for notes brought forward: they are still a new record for this CTAP.
    NotesForm form(period, ctapNo, exists);
    form.open(true);
    form.Show(NotesTextForScreen(stored));
    if (write_access()) static_cast<void>(form.process());  // OK stored the notes; Cancel keeps what was stored
    return 1;
}

int EditNotes() {
    if (g_CTaxCurrency.ctap_data == nullptr) return 1;
    if (g_CTaxCurrency.ctap_data->next == nullptr) {
        g_CurrentCTAPData = *g_CTaxCurrency.ctap_data;
        return EditNotesForCTAP();
    }
    // With several CTAPs the list comes back after each edit, and a null choice ends the loop.
    while (ctap_datastruct* chosen = SelectCTAPFromList()) {
        g_CurrentCTAPData = *chosen;
        static_cast<void>(EditNotesForCTAP());  // always 1
    }
    return 1;
}
