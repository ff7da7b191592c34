// The "Remuneration Details" screen: the PAYE district and reference and the date the accounts were laid.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "forms/oldforms.h"
#include "menus/listmenu.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "sharedtypes/perioddata.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

constexpr const char* kSource = "DirectorsRemunerationUI";
constexpr int kDialog = 9001;
constexpr long kCompanyName = 9010;
constexpr long kPayeDistrict = 9012;
constexpr long kPayeReference = 9013;
constexpr long kAccountsFrom = 9017;
constexpr long kAccountsTo = 9019;
constexpr long kRemunerationClaimed = 9021;
constexpr long kDateLaid = 9023;
constexpr long kOptionBeforeAGM = 9025;
constexpr long kOptionApproved = 9026;
constexpr long kOptionKeyed = 9027;
// Serves both as the length of the district field and as the limit to which texts are cut before
// they are put in it.
constexpr int kDistrictTextWidth = 30;
// The last piece FormatPayeDistrictLine reads starts at byte 297 and is 4 bytes long, so it ends
// exactly at 301.
constexpr int kDistrictRecordLength = 301;
constexpr int kDistrictKeyLength = 31;

constexpr const char* kInvalidDistrict =
    "Invalid entry. Your changes will be rejected.\nYou must enter the 3 digit code of the district\n\n"
    "If you do not know the 3 digit code, enter 000 and the name of your district";

long PayeDistrictFieldHandler(long field, long word, int event);
long DateLaidOptionHandler(long field, long word, int event);
long SaveOnConfirm();

// The three ticks share one handler, which makes them act as a single choice. The date field is
// not protected here; ShowDateLaidOption enables or disables it to suit the option.
fp_FIELDDEF g_rows[] = {
    {FPT_TEXT, nullptr, nullptr, 120, FP_FLAG_PROTECT, kCompanyName},
    {FPT_TEXT, PayeDistrictFieldHandler, nullptr, kDistrictTextWidth, 0, kPayeDistrict},
    {FPT_TEXT, nullptr, nullptr, 15, 0, kPayeReference},
    {FPT_DATE, nullptr, nullptr, 15, FP_FLAG_PROTECT, kAccountsFrom},
    {FPT_DATE, nullptr, nullptr, 15, FP_FLAG_PROTECT, kAccountsTo},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kRemunerationClaimed},
    {FPT_DATE, nullptr, nullptr, 15, 0, kDateLaid},
    {FPT_TICK, DateLaidOptionHandler, nullptr, 1, 0, kOptionBeforeAGM},
    {FPT_TICK, DateLaidOptionHandler, nullptr, 1, 0, kOptionApproved},
    {FPT_TICK, DateLaidOptionHandler, nullptr, 1, 0, kOptionKeyed},
};
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), SaveOnConfirm, nullptr};

const fp_DIALOG_REGISTRATION kDialogTable{{kDialog,
                                           "Remuneration Details",
                                           {{-1, "Company name", fp_CONTROL_KIND::Group},
                                            {kCompanyName, "Company name"},
                                            {-1, "Trading period details", fp_CONTROL_KIND::Group},
                                            {kPayeDistrict, "PAYE district"},
                                            {kPayeReference, "PAYE reference"},
                                            {-1, "Accounts for the period", fp_CONTROL_KIND::Group},
                                            {kAccountsFrom, "From"},
                                            {kAccountsTo, "To"},
                                            {-1, "Remuneration claimed", fp_CONTROL_KIND::Group},
                                            {kRemunerationClaimed, "Remuneration claimed"},
                                            {-1, "Date accounts laid", fp_CONTROL_KIND::Group},
                                            {kDateLaid, "Date accounts laid"},
                                            {kOptionBeforeAGM, "Date laid before AGM"},
                                            {kOptionApproved, "Date approved by directors"},
                                            {kOptionKeyed, "Vazivudi Rur Date Laid"}}}};

std::int32_t ItemDate(std::uint32_t item) {
    std::int32_t day = 0;
    (void)GetFvbbData(g_CTaxCurrency.period_id, item, &day, sizeof day, 0, 3, 0);  // absent: no date
    return day;
}

// Turns a tick's id into the option number kept in the record. Any other field gives 0, which
// ShowDateLaidOption ignores.
int OptionOfField(long field) {
    switch (field) {
        case kOptionBeforeAGM: return 1;
        case kOptionApproved: return 2;
        case kOptionKeyed: return 3;
        default: return 0;
    }
}

// Shows the option: its radio button chosen, the others cleared, and the date that goes with it.
void ShowDateLaidOption(int option, std::int32_t keyedDate, bool fromRecord) {
    // An option outside 1 to 3, such as a record with none chosen, leaves the ticks and the date
    // as they are.
    if (option < 1 || option > 3) return;
    fp_setcheckbox(&g_form, kOptionBeforeAGM, option == 1 ? 1 : 0);
    fp_setcheckbox(&g_form, kOptionApproved, option == 2 ? 1 : 0);
    fp_setcheckbox(&g_form, kOptionKeyed, option == 3 ? 1 : 0);
    // Only option 3 lets the person key a date. Loading a record shows its stored date, while
    // pressing the button starts from 0, so a date shown for another option is not carried over as
    // if it had been keyed.
    if (option == 3) {
        fp_pokeinteger(&g_form, kDateLaid, fromRecord ? keyedDate : 0);
        fp_enablefield(&g_form, kDateLaid, 1);
    } else {
        // For options 1 and 2 the date comes from the client's period items and the field is
        // locked, so the two cannot drift apart on the screen.
        fp_pokeinteger(&g_form, kDateLaid,
                       ItemDate(option == 1 ? kItemDateLaidBeforeAGM : kItemDateApprovedByDirectors));
        fp_disablefield(&g_form, kDateLaid, 1, 0);
    }
}

std::int32_t DateOfField(long id) {
    fp_FORM* form = fp_formobject(&g_form);
    // The cast gives null when the field is missing or is not a date field, and the date is then
    // 0.
    auto* field = form != nullptr ? dynamic_cast<fp_DATE_FIELD*>(form->find_field(id)) : nullptr;
    return field != nullptr ? field->get().day : 0;
}

// The reverse of ShowDateLaidOption: reads the ticks back as an option number, with 0 when none is
// set.
int ChosenOption() {
    if (fp_getcheckbox(&g_form, kOptionBeforeAGM) != 0) return 1;
    if (fp_getcheckbox(&g_form, kOptionApproved) != 0) return 2;
    if (fp_getcheckbox(&g_form, kOptionKeyed) != 0) return 3;
    return 0;
}

long DateLaidOptionHandler(long field, long, int event) {
    // Other events must not get through, because showing option 3 again would wipe the date
    // already keyed.
    if (event != FP_EXIT_PUSHED) return 0;
    ShowDateLaidOption(OptionOfField(field), 0, false);
    return 0;
}

// Lays out the current record as code, short text and name. Each buffer is zeroed and one byte
// longer than what is copied into it, so the pieces end properly even when the record's bytes hold
// no terminator. The code comes first because callers take the first three characters of the line
// as the district code.
std::string FormatPayeDistrictLine(const KQ_FCB* districts) {
    char code[5] = {};
    std::memcpy(code, districts->rec, 4);
    char name[293] = {};
    std::memcpy(name, districts->rec + 4, sizeof name - 1);
    char shortText[5] = {};
    std::memcpy(shortText, districts->rec + 297, 4);
    return std::string(code) + " " + shortText + " " + name;
}

// Opens the district file for reading. Null means it could not be opened; otherwise the caller
// must close it with _btclose.
KQ_FCB* OpenPayeDistrictFile() {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kDistrictRecordLength, kDistrictKeyLength, GetDBPath(), "dvar0502.kql", owner,
                kBtModeReadOnly, kSource, __LINE__, 0) != kBsOk)
        return nullptr;
    return fcb;
}

// Cuts a text to at most `bytes` bytes without ending inside a character.
std::string CutText(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[n] is the first byte left out. In UTF-8 a byte of the form 10xxxxxx continues a
    // character, so the cut moves back to that character's start. "ab£" is 4 bytes; cut to 3,
    // text[3] is a continuation byte, n drops to 2 and "ab" is returned.
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Offers the districts in a menu and puts the chosen one in the field. If the file cannot be
// opened, or the person closes the menu without choosing, the field keeps its text.
void SelectPayeDistrict(long field) {
    KQ_FCB* fcb = OpenPayeDistrictFile();
    if (fcb == nullptr) return;
    MP_MENU menu;
    menu.title = "Select a PAYE district";
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    std::vector<std::string> codes;
    // The first three characters typed decide where the list begins: keying 419 starts it at the
    // first district whose key is not below that. Earlier districts are not listed.
    const std::string start = fp_getstring(&g_form, field).substr(0, 3);
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, start.c_str(), start.size());
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    // Stops at the first status other than OK, which includes the end of the file.
    while (status == kBsOk) {
        MP_ROW row;
        row.text = FormatPayeDistrictLine(fcb);
        // The row's data is the index its code is about to get in codes, so it must be taken
        // before the push_back below.
        row.data = static_cast<long>(codes.size());
        char code[5] = {};
        std::memcpy(code, fcb->rec, 4);
        codes.push_back(code);
        menu.rows.push_back(row);
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    if (_open_menu2(&menu) == 0) {
        if (_MpProc(&menu, 0) == MP_CHOSEN) {
            const MP_ROW* row = _MpSelectedRow(&menu);
            if (row != nullptr && row->data >= 0 && static_cast<std::size_t>(row->data) < codes.size()) {
                // Filling the menu has moved the file on past the chosen district, so its record
                // is fetched again by its code before the line is built.
                std::memset(fcb->key, 0, fcb->key_length);
                const std::string& code = codes[static_cast<std::size_t>(row->data)];
                std::memcpy(fcb->key, code.c_str(), code.size());
                if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 1) == kBsOk) {
                    fp_pokestring(&g_form, field, CutText(FormatPayeDistrictLine(fcb), kDistrictTextWidth).c_str());
                    fp_dispfield(&g_form, field);
                }
            }
        }
        // Reached only when the menu opened, whereas the file below is closed in either case.
        _MpClose(&menu);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
}

long PayeDistrictFieldHandler(long field, long, int event) {
    // Event 4 browses the districts first. What follows then treats the chosen line just like
    // typed text, since it too starts with the code.
    if (event == 4) SelectPayeDistrict(field);
    const std::string text = fp_getstring(&g_form, field);
    // ValidatePayeDistrictCode has already told the person what is wrong, so the handler just
    // clears the field.
    if (ValidatePayeDistrictCode(text.c_str()) != 0) {
        fp_clearform(&g_form, field, 1);
        return 0;
    }
    // The buffer has the size of the target and starts zeroed, so the memcpy replaces the whole of
    // the old district and leaves no old bytes behind a shorter text.
    char keyed[sizeof g_PeriodData.paye_district] = {};
    std::snprintf(keyed, sizeof keyed, "%s", text.c_str());
    std::memcpy(g_PeriodData.paye_district, keyed, sizeof keyed);
    KQ_FCB* districts = OpenPayeDistrictFile();
    const bool named = BuildTaxDistrictTextOpen(districts, false, true);
    // The handle is null when the file could not be opened, and there is then nothing to close.
    if (districts != nullptr) _btclose(&districts, kSource, __LINE__, 0);
    // Without a district text the field keeps what was typed.
    if (named) {
        fp_pokestring(&g_form, field, CutText(g_TaxDistrictText, kDistrictTextWidth).c_str());
        fp_dispfield(&g_form, field);
    }
    return 0;
}

// The size N is taken from the destination itself, so it must be a real array and not a pointer.
// At most N - 1 bytes are copied, which leaves room for the terminator, and CutText keeps the last
// character whole.
template <std::size_t N>
void CopyField(char (&to)[N], const std::string& from) {
    const std::string cut = CutText(from, N - 1);
    std::memcpy(to, cut.c_str(), cut.size());
    to[cut.size()] = '\0';
}

void FillDirectorsRemunerationDetailsForm(int code) {
    (void)ReadDirectorsRemunerationDetails(code);  // always 1
    const CT600Struct* record = GetCT600StructForCTAP(code);
    // With no record the form stays as it was opened.
    if (record == nullptr) return;
    const DirectorsRemunerationDetails& d = record->directors_remuneration.details;
    fp_pokestring(&g_form, kCompanyName, d.company_name);
    fp_pokestring(&g_form, kPayeDistrict, d.paye_district_text);
    fp_pokestring(&g_form, kPayeReference, d.paye_reference);
    fp_pokeinteger(&g_form, kAccountsFrom, d.accounts_from);
    fp_pokeinteger(&g_form, kAccountsTo, d.accounts_to);
    // Passing true makes option 3 show the stored date. For options 1 and 2 the stored date is not
    // used; the period items are read again.
    ShowDateLaidOption(d.date_laid_option, d.date_accounts_laid, true);
    fp_pokemoney(&g_form, kRemunerationClaimed, d.remuneration_claimed);
}

bool SaveDirectorsRemunerationDetailsForm(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return false;
    DirectorsRemunerationDetails& d = record->directors_remuneration.details;
    // The write takes its data from the record in memory, so the new values go in first. This copy
    // puts the old ones back if the write fails, and memory then does not claim something that was
    // not stored.
    const DirectorsRemunerationDetails before = d;
    // Only the fields the person can change are read back. The company name, the period dates and
    // the remuneration are protected and stay as loaded.
    d.date_laid_option = ChosenOption();
    d.date_accounts_laid = DateOfField(kDateLaid);
    const std::string district = fp_getstring(&g_form, kPayeDistrict);
    // The code is the start of the district text, so "419 ..." stores 419 as the code and the
    // whole text beside it.
    CopyField(d.paye_district_code, district.substr(0, 3));
    CopyField(d.paye_district_text, district);
    CopyField(d.paye_reference, fp_getstring(&g_form, kPayeReference));
    if (WriteDirectorsRemunerationDetails(code) == 1) return true;
    d = before;
    return false;
}

// Stores what the person confirms; a store that fails keeps the form open with everything keyed.
long SaveOnConfirm() {
    // 0 lets the form close, and the field id returned after a failure holds it open. The code
    // used is the one EditDirectorsRemunerationDetails set before running the form.
    if (SaveDirectorsRemunerationDetailsForm(g_CurrentCTAPCode)) return 0;
    (void)MessageBoxA(nullptr,
                      "The remuneration details could not be saved. Nothing on the screen has been lost; try again "
                      "or cancel.",
                      "Remuneration Details", MB_OK | MB_ICONERROR);
    return kPayeDistrict;
}

}  // namespace

// Returns 0 for an acceptable text and 1 after showing the warning. Only the first three
// characters are looked at, so "000 Northtown" passes and "12a" does not. A shorter text such as
// "12", an empty one and null pass as well.
int ValidatePayeDistrictCode(const char* text) {
    if (text == nullptr) return 0;
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) {
        // The cast is needed because isdigit is undefined for a negative char, which a byte above
        // 127 can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            (void)MessageBoxA(GetActiveWindow(), kInvalidDistrict, "WARNING:", MB_OK | MB_ICONWARNING);
            return 1;
        }
    }
    return 0;
}

bool EditDirectorsRemunerationDetails(int ctapNo) {
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    // ctapNo is an enumeration value, whereas the record functions take the code it converts to.
    // The global must be set before the form runs, because SaveOnConfirm takes no argument and
    // reads it from there.
    g_CurrentCTAPCode = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo), false));
    FillDirectorsRemunerationDetailsForm(g_CurrentCTAPCode);
    const bool confirmed = fp_proceasy(0, 0) != 0;  // the form's exit check stores what is confirmed
    fp_close();
    return confirmed;
}
