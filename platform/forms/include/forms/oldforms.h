// The older form calls: a form is a static table of field rows, opened with fp_openVV and run with fp_proceasy.
// The library gives each row a value the program reads and writes through the row's value pointer; after writing
// it, the program redisplays the field (fp_dispfield). The oldest forms (open_form, proc_form, close_form) keep
// the values in the program's own data, which each row points at.
#pragma once

#include "forms/forms.h"

// Row types of form tables.
constexpr int FPT_BUTTON = 0;   // a button, or an edit that browses
constexpr int FPT_TEXT = 1;     // value: char[width + 1]
constexpr int FPT_TICK = 2;     // value: int, 0 or 1
constexpr int FPT_MONEY = 3;    // value: double
constexpr int FPT_DATE = 4;     // value: long day number
constexpr int FPT_RATE = 5;     // value: double
constexpr int FPT_LIST = 6;     // value: int, the chosen line (-1 none)
constexpr int FPT_INTEGER = 7;  // value: long

// A field handler: (field id, word, event) -> 0 or the id of the field that takes the focus. The event is the exit
// code of forms.h (0 left, 1 form left, 2 pushed or ticked, 4 browse, 9 list pick).
using fp_FIELDHANDLER = long (*)(long field_id, long word, int event);
// The form-level exit check: 0 lets the form close, else the id of the field where it stays.
using fp_FORMEXIT = long (*)();
using fp_DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct fp_FIELDDEF {
    int type = FPT_TEXT;
    fp_FIELDHANDLER handler = nullptr;
    void* value = nullptr;  // set by the library while the form is open
    int width = 0;
    unsigned flags = 0;     // FP_FLAG_PROTECT, FP_FLAG_GREYED, FP_FLAG_SKIP, FP_FLAG_NO_NEGATIVES
    long id = 0;
    int decimals = 2;
};

struct fp_FORMDEF {
    int dialog_id = 0;
    fp_FIELDDEF* fields = nullptr;
    int count = 0;
    fp_FORMEXIT form_exit = nullptr;
    fp_DLGPROC dialog_proc = nullptr;
};

// A form handle of these calls is its table; 0 (null) names the current form (the one opened last).
using FP_FORMHANDLE = fp_FORMDEF*;

int fp_openVV(int modal, int instance, fp_FORMDEF* form);
int fp_openusinginstanceVV(int modal, HINSTANCE instance, fp_FORMDEF* form);
// Runs the current form until OK (non-zero, after the exit check) or Cancel (0).
int fp_proceasy(int reserved, long start_field);
int fp_proc(int reserved, long start_field);
// Closes the form opened last.
void fp_close();
FP_FORMHANDLE fp_currentform();
// The open form table (or open property-sheet page) of a dialog id, the one opened last when several are; null when
// no form of that id is open.
FP_FORMHANDLE fp_findform(int dialog_id);
int fp_isformopen(FP_FORMHANDLE form);
fp_FORM* fp_formobject(FP_FORMHANDLE form);
HWND fp_formwpid(FP_FORMHANDLE form);
HWND fp_fieldwpid(FP_FORMHANDLE form, long id);
// The row index of a field id, -1 when the table has none.
int fp_fieldid2arrayelement(FP_FORMHANDLE form, long id);

void fp_pokemoney(FP_FORMHANDLE form, long id, double value);
void fp_pokeinteger(FP_FORMHANDLE form, long id, long value);
void fp_pokestring(FP_FORMHANDLE form, long id, const char* text);
// A list field: adds an entry; chooses the entry with the text.
void fp_pushstring(FP_FORMHANDLE form, long id, const char* text);
void fp_pokeliststring(FP_FORMHANDLE form, long id, const char* text);
double fp_getmoney(FP_FORMHANDLE form, long id);
// A whole number, the day number of a date field, or the chosen line of a list field (-1 none); 0 otherwise.
long fp_getinteger(FP_FORMHANDLE form, long id);
std::string fp_getstring(FP_FORMHANDLE form, long id);
int fp_getcheckbox(FP_FORMHANDLE form, long id);
void fp_setcheckbox(FP_FORMHANDLE form, long id, int on);

void fp_enablefield(FP_FORMHANDLE form, long id, int redraw);
void fp_disablefield(FP_FORMHANDLE form, long id, int redraw, int reserved);
void fp_fifset(FP_FORMHANDLE form, long id, unsigned bits);
void fp_fifclear(FP_FORMHANDLE form, long id, unsigned bits);
void fp_fiftoggle(FP_FORMHANDLE form, long id, unsigned bits);
// Appearance: 1 shows, 2 hides (258 too), 4 greys.
void fp_appearance(FP_FORMHANDLE form, long id, int appearance, int reserved);
// Shows the row's value again after the program wrote it.
void fp_dispfield(FP_FORMHANDLE form, long id);
// Empties count rows from the row with the id (all from there when count <= 0).
void fp_clearform(FP_FORMHANDLE form, long from_id, int count);
void fp_setfocus(FP_FORMHANDLE form, long id);
// As if the person pushed the button: its handler runs with event 2.
void fp_buttonclick(FP_FORMHANDLE form, long id, int reserved);
void* fp_getppffhandle();

// Window positions and sizing have no effect without a screen; the calls answer success.
int fp_load_position(FP_FORMHANDLE form, const char* application, const char* key);
int fp_save_position(FP_FORMHANDLE form, const char* application, const char* key);
int fp_resizable(FP_FORMHANDLE form, int on);
int fp_resizable_stretch(FP_FORMHANDLE form, long id, int on);
int fp_resizable_ralign(FP_FORMHANDLE form, long id, int on);
void fp_ES_READONLY_can_take_focus(bool on, bool redraw);
void fp_prsv_key_help(int on);

// Property sheets of old forms: pages in tabs, each a form table with an entry function called with the current
// page's id whenever it is shown.
struct fp_PROPSHEET {
    int dialog_id = 0;
    std::vector<fp_FORMDEF*> pages;
    int start_page = 0;  // the index of the page shown first (its entry function runs, not the first page's)
};
void fp_formentryfn_persist(fp_FORMDEF* page, std::function<long(long)> entry);
int fp_openpsVV(int modal, fp_PROPSHEET* sheet);
void fp_closeps();

// ---- The oldest forms ---------------------------------------------------------------------------------------------

using fpg_FIELDFN = long (*)(int field_number, int event);
using fpg_VALIDATE = long (*)();

// A row of the oldest form tables; data points at the program's own value: char[width + 1] for text, a one-character
// text for ticks ("Y" ticked), double for money, long for dates, int (chosen line) for lists.
struct fpg_FIELD {
    int width = 0;
    int kind = FPT_TEXT;
    unsigned flags = 0;
    fpg_FIELDFN on_entry = nullptr;
    fpg_FIELDFN on_exit = nullptr;
    fpg_FIELDFN lookup = nullptr;
    void* data = nullptr;
    long id = 0;
};

struct fpg_FORM {
    const char* name = "";
    int dialog_id = 0;
    fpg_FIELD* fields = nullptr;
    int count = 0;
    fpg_VALIDATE validate = nullptr;
};

constexpr int FPG_SAVE = -100;  // proc_form: the form was confirmed (the save key)
constexpr int FPG_ESCAPE = -1;  // proc_form: the form was left without saving

int open_form(fpg_FORM* form);
int proc_form(fpg_FORM* form, int start_mode);
void close_form(fpg_FORM* form);
// Field numbers count from 1.
void disp_field(fpg_FORM* form, int field_number);
void disp_overlap(fpg_FORM* form, int field_number);
void clear_form(fpg_FORM* form);
int field_changed(fpg_FORM* form, int field_number);
// The form object of an open oldest form, null when it is not open: what the program does to a field beyond its
// value (the entries of a choice box, showing or hiding it) goes through its fields by control id.
fp_FORM* fpg_formobject(fpg_FORM* form);
