/*
 * Runs two modal forms over the leased car records: a list of the client's cars with their total
 * add back, and a details form for one car. EditLeasedExpensiveCars opens the file, fills the list
 * and runs it. Adding or selecting a row passes a LeaseDetails copy to RunLeaseDetailsForm, whose
 * handlers recalculate the add back as fields are left. Edits stay in the list rows and
 * g_rowDetails, which must keep the same order, until SaveLeasedCarList rebuilds the records from
 * them. That happens on confirmation, and also when the period tick is changed, because the list
 * is then read again from the file.
 */
#include "screens/schedules/leased_cars/LeasedExpensiveCars1101.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "busobjects/MultipleTrade.h"
#include "cardatabase/CarDatabase.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/format.h"
#include "forms/oldforms.h"
#include "recordstore/kqhelpers.h"
#include "screens/schedules/ListViewStyle.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::Wrappers::CarDatabaseForm;
using Orba::Tax::Wrappers::VehicleFuelTypes;

constexpr const char* kWarning = "Warning";

// ---- Lease details form (27001) ---------------------------------------------------------------------------------

constexpr int kDetailsDialog = 27001;
constexpr long kDescription = 27002;
constexpr long kStart = 27003;
constexpr long kEnd = 27004;
constexpr long kRetailPrice = 27005;
constexpr long kRental = 27006;
constexpr long kAddBack = 27007;
constexpr long kMakeModel = 27019;
constexpr long kFuelType = 27021;
constexpr long kCO2 = 27023;
constexpr long kTradeName = 27027;
constexpr long kTradeLabel = 27026;

long StartHandler(long field, long word, int event);
long EndHandler(long field, long word, int event);
long RecalculationHandler(long field, long word, int event);
long CarDatabaseBrowse(long field, long word, int event);
long FuelTypeBrowse(long field, long word, int event);
long TradeSelection(long field, long word, int event);
long ValidateLeaseDetails();

// Ties each control to its type, handler, length and flags. The add back is protected: it is
// filled by loading a car and by Recalculate, not by typing.
fp_FIELDDEF g_detailRows[] = {
    {FPT_TEXT, nullptr, nullptr, kLeasedCarDescriptionLength, 0, kDescription},
    {FPT_DATE, StartHandler, nullptr, 15, 0, kStart},
    {FPT_DATE, EndHandler, nullptr, 15, 0, kEnd},
    {FPT_MONEY, RecalculationHandler, nullptr, 20, 0, kRetailPrice},
    {FPT_MONEY, RecalculationHandler, nullptr, 20, 0, kRental},
    {FPT_MONEY, nullptr, nullptr, 20, FP_FLAG_PROTECT, kAddBack},
    {FPT_TEXT, CarDatabaseBrowse, nullptr, kLeasedCarMakeModelLength, 0, kMakeModel},
    {FPT_TEXT, FuelTypeBrowse, nullptr, 31, 0, kFuelType},
    {FPT_TEXT, RecalculationHandler, nullptr, 4, 0, kCO2},
    {FPT_LIST, TradeSelection, nullptr, 256, 0, kTradeName},
};
// The row count comes from the array itself, so a field added to g_detailRows needs no change
// here.
fp_FORMDEF g_detailsForm{kDetailsDialog, g_detailRows, static_cast<int>(sizeof g_detailRows / sizeof g_detailRows[0]),
                         ValidateLeaseDetails, nullptr};

const fp_DIALOG_REGISTRATION kDetailsDialogTable{{kDetailsDialog,
                                                  "Edit Lease Details",
                                                  {{27014, "Leased Car", fp_CONTROL_KIND::Group},
                                                   {kDescription, "Description"},
                                                   {kStart, "Start of lease"},
                                                   {kEnd, "End of lease"},
                                                   {kRetailPrice, "Retail price"},
                                                   {kRental, "Total rental payments in this period"},
                                                   {kAddBack, "Individual add back (for this CTAP)"},
                                                   {27025, "Car Details", fp_CONTROL_KIND::Group},
                                                   {kMakeModel, "Make/Model"},
                                                   {kFuelType, "Fuel Type"},
                                                   {kCO2, "Carbon dioxide (CO2) emissions"},
                                                   {27024, "gms of CO2/km", fp_CONTROL_KIND::Static},
                                                   {kTradeLabel, "Trade name", fp_CONTROL_KIND::Static},
                                                   {kTradeName, "Trade name"}}}};

// What one run of the form keeps beside its fields.
struct DetailsRun {
    bool several_trades = false;
    // Holds the chosen trade while the form is open. It starts as the car's trade, may be
    // defaulted by SetUpTradePicker, and is copied back only on confirmation.
    std::int32_t trade_id = 0;
    std::vector<long> trade_ids;  // the trade of each entry of the trade field
} g_run;

// The field handlers do their work on these three exits only, so figures are not recalculated
// while the user is still typing.
bool IsLeaving(int event) { return event == FP_EXIT_LEFT || event == FP_EXIT_FORM || event == FP_EXIT_ACCEPT; }

// Gives the date as a day number. 0 stands for a blank date, and is also the result when the form
// is not open or the id is not a date field.
std::int32_t GetDate(long id) {
    fp_FORM* form = fp_formobject(&g_detailsForm);
    auto* field = form != nullptr ? dynamic_cast<fp_DATE_FIELD*>(form->find_field(id)) : nullptr;
    return field != nullptr ? field->get().day : 0;
}

void SetDate(long id, std::int32_t day) { fp_pokeinteger(&g_detailsForm, id, day); }

fp_COMBO_FIELD* TradeField() {
    fp_FORM* form = fp_formobject(&g_detailsForm);
    return form != nullptr ? dynamic_cast<fp_COMBO_FIELD*>(form->find_field(kTradeName)) : nullptr;
}

// A text cut to a fixed field's bytes at a character boundary.
std::string FitText(const std::string& text, std::size_t fieldBytes) {
    std::vector<char> buffer(fieldBytes);
    CopyLeasedCarText(buffer.data(), buffer.size(), text.c_str());
    // The result is read up to the first zero byte, so the copy has to leave a terminator inside
    // the buffer.
    return buffer.data();
}

void Warn(const char* text) { (void)MessageBoxA(nullptr, text, kWarning, MB_OKCANCEL | MB_ICONWARNING); }

// Algorithm of the car details: they apply under the CO2 rules, and are disabled and emptied otherwise.
void EnableCarDetails(bool apply) {
    for (long id : {kMakeModel, kFuelType, kCO2}) {
        if (apply) {
            fp_enablefield(&g_detailsForm, id, 1);
        } else {
            // Emptying the CO2 text makes ReadCO2Field return -1, so the next calculation no
            // longer uses a figure that has stopped applying. What was typed is lost: moving the
            // start date back enables the fields but does not refill them.
            fp_pokestring(&g_detailsForm, id, "");
            fp_disablefield(&g_detailsForm, id, 1, 0);
        }
    }
}

// Recalculates the add back from what the fields hold now. The argument is the field that caused
// the call and matters only for the rental check.
void Recalculate(long field) {
    const std::int32_t start = GetDate(kStart), end = GetDate(kEnd);
    const double price = fp_getmoney(&g_detailsForm, kRetailPrice);
    double rental = fp_getmoney(&g_detailsForm, kRental);
    const std::int32_t co2 = ReadCO2Field();
    // Writes the number back as it was understood, so a typed "012" becomes "12" and the user sees
    // the figure that is used.
    ShowCO2Field(co2);
    // The comparison is made only when the rental itself is the field being left. With a price of
    // 20000, a rental of 25000 is refused, while one equal to the price is kept.
    if (field == kRental && kqdoubcmp(rental, price) > 0) {
        Warn("The annual rental cannot exceed the retail price of the car.\nPlease enter the annual rental again.");
        // The local copy is zeroed along with the field, because the calculation below uses the
        // local one.
        rental = 0;
        fp_pokemoney(&g_detailsForm, kRental, 0.0);
    }
    fp_pokemoney(&g_detailsForm, kAddBack, CalculateLeasedCarDisallowance(start, end, price, rental, co2));
}

long StartHandler(long, long, int event) {
    if (!IsLeaving(event)) return 0;
    // Must come before Recalculate: a start date outside the CO2 rules empties the CO2 field, and
    // the calculation has to see it empty.
    EnableCarDetails(IsLeaseUnderCO2Rules(GetDate(kStart)));
    Recalculate(kStart);
    return 0;
}

long EndHandler(long, long, int event) {
    if (!IsLeaving(event)) return 0;
    const std::int32_t end = GetDate(kEnd);
    // A blank end is allowed and is not compared. An end on the start day also passes; with start
    // day 100, an end of 99 is cleared to 0.
    if (end != 0 && end < GetDate(kStart)) {
        Warn("The end of the lease cannot be before the lease started.\nEnter a valid date or leave the field blank.");
        SetDate(kEnd, 0);
    }
    Recalculate(kEnd);
    return 0;
}

long RecalculationHandler(long field, long, int event) {
    if (IsLeaving(event)) Recalculate(field);
    return 0;
}

// Lets the user pick a car from the database and copies its make and model, fuel type and CO2
// figure into the form. Dismissing the dialog leaves the three fields as they were.
long CarDatabaseBrowse(long field, long, int event) {
    if (event != 4) return 0;
    CarDatabaseForm database;
    (void)database.TrySelect(fp_getstring(&g_detailsForm, kMakeModel));  // no match: nothing pre-selected
    if (!database.ShowDialog()) return field;
    // Make and model share one field, joined by a comma and a space, and are cut to the length the
    // record can hold.
    fp_pokestring(&g_detailsForm, kMakeModel,
                  FitText(database.GetSelectedMake() + ", " + database.GetSelectedModel(), kLeasedCarMakeModelLength)
                      .c_str());
    fp_pokestring(&g_detailsForm, kFuelType, CarDatabaseForm::GetFuelTypeName(database.GetFuelType()).c_str());
    const auto* vehicle = database.GetSelectedVehicle();
    // With no vehicle selected, -1 empties the CO2 field rather than leaving the figure of the
    // previous car.
    ShowCO2Field(vehicle != nullptr ? static_cast<std::int32_t>(vehicle->GetCO2()) : -1);
    // Values set by code do not pass through the exit handlers here, so the add back is refreshed
    // directly. Passing kCO2 keeps the rental check out of it.
    Recalculate(kCO2);
    return 0;
}

long FuelTypeBrowse(long field, long, int event) {
    if (event != 4) return 0;
    VehicleFuelTypes fuels;
    if (fuels.ShowDialog()) fp_pokestring(&g_detailsForm, kFuelType, fuels.GetSelectedFuel().c_str());
    return field;
}

// Turns the chosen entry's position into a trade id through g_run.trade_ids. A position outside
// that list leaves the earlier choice in place.
long TradeSelection(long, long, int event) {
    if (event != FP_EXIT_CHOICE) return 0;
    const fp_COMBO_FIELD* combo = TradeField();
    const int index = combo != nullptr ? combo->get_index() : -1;
    if (index >= 0 && static_cast<std::size_t>(index) < g_run.trade_ids.size())
        g_run.trade_id = static_cast<std::int32_t>(g_run.trade_ids[static_cast<std::size_t>(index)]);
    return 0;
}

// Returns 0 when the details may be accepted, otherwise the id of the trade field. A trade is
// demanded only from clients with several; this also catches a car whose trade could not be found,
// since its trade field was left empty.
long ValidateLeaseDetails() {
    const fp_COMBO_FIELD* combo = TradeField();
    if (g_run.several_trades && (combo == nullptr || combo->get_index() < 0)) {
        (void)MessageBoxA(nullptr, "An associated trade must be selected before the car\ndetails can be saved.",
                          kWarning, MB_OK | MB_ICONWARNING);
        return kTradeName;
    }
    return 0;
}

// An empty result means that no trade has this id; SetUpTradePicker relies on that to detect a
// missing trade.
std::string TradeName(const std::vector<CMultipleTrade>& trades, long id) {
    for (const CMultipleTrade& t : trades)
        if (t.GetMultipleTradeId() == id) return t.GetName();
    return {};
}

// The trade field: for a client with several trades, the period's trades (and the car's own, when it is no
// longer one of them), the car's trade chosen, or the first trade for a car without one.
void SetUpTradePicker(bool severalTrades, std::int32_t* tradeId) {
    // Cleared before the early return, so that for a client without several trades there is no
    // entry left to map and the trade id stays as it was.
    g_run.trade_ids.clear();
    fp_COMBO_FIELD* combo = TradeField();
    if (!severalTrades || combo == nullptr) {
        fp_appearance(&g_detailsForm, kTradeLabel, 2, 2);
        fp_appearance(&g_detailsForm, kTradeName, 2, 2);
        return;
    }
    fp_appearance(&g_detailsForm, kTradeName, 1, 2);
    fp_enablefield(&g_detailsForm, kTradeName, 1);
    combo->clear();
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    std::vector<CMultipleTrade> trades =
        CMultipleTrade::ReadTrades(client, g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
    // Looks for the car's trade among all the client's trades when the period's list lacks it.
    // With trades 3 and 5 in the period and a car on trade 8, the field offers 3, 5 and 8, so
    // editing the car does not force another trade on it.
    if (*tradeId > 0 && TradeName(trades, *tradeId).empty()) {
        const std::string name = TradeName(CMultipleTrade::ReadTrades(client), *tradeId);
        if (!name.empty()) trades.emplace_back(*tradeId, name, 0, 0);
    }
    // Both lists are filled in the same pass because TradeSelection uses an entry's position in
    // the field as the index into trade_ids.
    for (const CMultipleTrade& t : trades) {
        combo->add_mapping(t.GetName(), t.GetMultipleTradeId());
        g_run.trade_ids.push_back(t.GetMultipleTradeId());
    }
    // The default is written through the pointer into g_run, so it is saved even if the user never
    // touches the trade field.
    if (*tradeId <= 0 && !trades.empty()) *tradeId = static_cast<std::int32_t>(trades.front().GetMultipleTradeId());
    if (*tradeId > 0) (void)combo->set(*tradeId);  // an unknown trade leaves the field empty
}

// ---- List screen (26000) --------------------------------------------------------------------------------------------

constexpr int kListDialog = 26000;
constexpr long kListView = 26002;
constexpr long kTotal = 26004;
constexpr long kSelect = 26005;
constexpr long kDelete = 26006;
constexpr long kShowPeriodDataOnly = 26008;
constexpr const char* kPromptRow = "Click here to add information";

long OnSelectLeasedCar(long field, long word, int event);
long OnDeleteLeasedCar(long field, long word, int event);
long OnShowPeriodDataOnlyToggled(long field, long word, int event);
long SaveOnConfirm();
LRESULT LeasedCarListDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The list view has no row here: its content is not a form field and is reached through ListView
// and ListModel.
fp_FIELDDEF g_listRows[] = {
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kTotal},
    {FPT_BUTTON, OnSelectLeasedCar, nullptr, 0, 0, kSelect},
    {FPT_BUTTON, OnDeleteLeasedCar, nullptr, 0, 0, kDelete},
    {FPT_TICK, OnShowPeriodDataOnlyToggled, nullptr, 1, 0, kShowPeriodDataOnly},
};
fp_FORMDEF g_listForm{kListDialog, g_listRows, static_cast<int>(sizeof g_listRows / sizeof g_listRows[0]),
                      SaveOnConfirm, LeasedCarListDialogProc};

const fp_DIALOG_REGISTRATION kListDialogTable{{kListDialog,
                                               "Leased Expensive Cars",
                                               {{26001, "Leased expensive cars", fp_CONTROL_KIND::Group},
                                                {kListView, "Cars", fp_CONTROL_KIND::ListView},
                                                {kTotal, "Total trading profit add back"},
                                                {kSelect, "Select"},
                                                {kDelete, "Delete"},
                                                {kShowPeriodDataOnly, "Show only account &period data"}}}};

// What a car row holds beside its cells: the figures it shows and what the columns do not show.
struct LeasedCarRowDetails {
    LeaseDetails car;
};
std::vector<LeasedCarRowDetails> g_rowDetails;  // item i belongs to row i + 1

// Column indexes, found at set-up.
struct Columns {
    // A trade index of -1 means that there is no trade column. The other defaults fit that layout,
    // and InsertColumns sets them again as it adds the columns.
    int trade = -1, description = 0, start = 1, end = 2, price = 3, rental = 4, co2 = 5, add_back = 6;
} g_columns;
bool g_severalTrades = false;
// All the client's trades, not just those of the period, so that a car on a trade outside the
// period still shows its name.
std::vector<CMultipleTrade> g_allTrades;

HWND ListView() { return GetDlgItem(fp_formwpid(&g_listForm), static_cast<int>(kListView)); }
wp::ListViewModel* ListModel() { return wp_listview(ListView()); }

// Two decimals and no thousands separator: 1234.5 is shown as £1234.50.
std::string MoneyCell(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "\u00a3%.2f", v);
    return text;
}

std::string CO2Cell(std::int32_t co2) { return co2 >= 0 ? std::to_string(co2) : std::string(); }

void SetCells(int row, const LeaseDetails& car) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    // The cell is left blank for a car without a trade, and also when its trade id is not among
    // the client's trades.
    if (g_columns.trade >= 0) list.set_cell(row, g_columns.trade, car.trade_id > 0 ? TradeName(g_allTrades, car.trade_id) : "");
    list.set_cell(row, g_columns.description, car.description);
    list.set_cell(row, g_columns.start, fp::FormatDate(car.start));
    list.set_cell(row, g_columns.end, fp::FormatDate(car.end));
    list.set_cell(row, g_columns.price, MoneyCell(car.retail_price));
    list.set_cell(row, g_columns.rental, MoneyCell(car.rental));
    list.set_cell(row, g_columns.co2, CO2Cell(car.co2));
    list.set_cell(row, g_columns.add_back, MoneyCell(car.add_back));
}

// Adds the row and its details together; doing only one would shift every later lookup by row
// number. The car number travels as the row's data, with -1 for a car that has no number yet.
void AppendLeasedCarRow(const LeaseDetails& car, LPARAM carNo) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    const int row = list.insert_row("", carNo);
    SetCells(row, car);
    g_rowDetails.push_back({car});
}

void UpdateLeasedCarRow(int row, const LeaseDetails& car) {
    SetCells(row, car);
    // Row 0 is the prompt, so row 1 uses item 0. The caller must pass a car row, as SelectedCarRow
    // ensures.
    g_rowDetails[static_cast<std::size_t>(row - 1)] = {car};
}

// The rows' add backs: every row when the setting is not 1, else the rows that count for the period.
double SumListedAddBacks(std::uint32_t setting) {
    double total = 0;
    for (const LeasedCarRowDetails& d : g_rowDetails)
        if (setting != 1 || LeasedCarCountsForPeriod(d.car.start, d.car.end)) total += d.car.add_back;
    return total;
}

void ShowTotal() {
    // Uses the tick as shown on the screen, not the stored setting. A car just added outside the
    // period therefore stays listed but is left out of the total while the tick is on.
    fp_pokemoney(&g_listForm, kTotal, SumListedAddBacks(static_cast<std::uint32_t>(fp_getcheckbox(&g_listForm, kShowPeriodDataOnly))));
}

void ClearLeasedCarListView() {
    // Rows, row data and columns go together, because FillLeasedCarList inserts all of them afresh
    // and would otherwise add a second set of columns.
    if (wp::ListViewModel* l = ListModel()) {
        l->rows.clear();
        l->row_data.clear();
        l->columns.clear();
        l->selected = -1;
    }
    g_rowDetails.clear();
}

void InsertColumns() {
    wpc_LISTVIEW list;
    list.attach(ListView());
    int column = 0;
    g_columns = Columns{};
    // With several trades every later column moves one to the right: trade is 0, description 1,
    // start 2, and so on up to add back at 7. Without them description is 0 and add back 6.
    if (g_severalTrades) {
        list.insert_column(column, "Trade Name", 150);
        g_columns.trade = column++;
    }
    list.insert_column(column, "Description", g_severalTrades ? 90 : 240);
    g_columns.description = column++;
    const struct {
        const char* heading;
        int width;
        int* index;
    } rest[] = {{"Start of Lease", 80, &g_columns.start},  {"End of Lease", 80, &g_columns.end},
                {"Retail Price", 72, &g_columns.price},    {"Yearly Price", 72, &g_columns.rental},
                {"CO2 (g/km)", 72, &g_columns.co2},        {"Add Back", 80, &g_columns.add_back}};
    // Stores each position through the pointer, so SetCells finds the column whichever layout was
    // built.
    for (const auto& c : rest) {
        list.insert_column(column, c.heading, c.width);
        *c.index = column++;
    }
}

LeaseDetails FromCar(const LeasedCarRecord& car) {
    LeaseDetails d;
    d.description = car.description;
    d.start = car.lease_start;
    d.end = car.lease_end;
    d.retail_price = car.retail_price;
    d.rental = car.rental;
    d.co2 = car.co2;
    d.make_model = car.make_model;
    d.fuel_type = car.fuel_type;
    d.trade_id = car.trade_id;
    // Worked out anew from the lease figures, so the list does not depend on the add back stored
    // in the record.
    d.add_back = CalculateLeasedCarDisallowance(d.start, d.end, d.retail_price, d.rental, d.co2);
    return d;
}

// Fills the list from the module's car list: false when the cars could not be read.
bool FillLeasedCarList() {
    // Reading comes first, so a failure leaves the rows on the screen untouched.
    if (ReadLeasedCars() < 0) return false;
    const std::uint32_t setting = ReadShowPeriodDataOnly();
    ClearLeasedCarListView();
    InsertColumns();
    SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    wpc_LISTVIEW list;
    list.attach(ListView());
    (void)list.insert_row(kPromptRow, 0);  // row 0: the prompt row, which carries no car
    for (const LeasedCarRecord* car = GetLeasedCarList()->cars; car != nullptr; car = car->next)
        if (setting != 1 || LeasedCarCountsForPeriod(car->lease_start, car->lease_end))
            AppendLeasedCarRow(FromCar(*car), static_cast<LPARAM>(car->car_no));
    // The tick has to be set before ShowTotal, which reads it to decide which rows count.
    fp_setcheckbox(&g_listForm, kShowPeriodDataOnly, setting == 1 ? 1 : 0);
    ShowTotal();
    return true;
}

void ShowError(const char* text) { (void)MessageBoxA(nullptr, text, "Leased Expensive Cars", MB_OK | MB_ICONERROR); }

// The cars deleted from the list, by number: they leave the file when the list is written (OK, or the tick that
// writes it), so that Cancel keeps them.
std::vector<std::uint32_t> g_deletedCars;

// A car added, changed or deleted: Cancel asks before it loses the change.
void MarkChanged() {
    if (fp_FORM* form = fp_formobject(&g_listForm)) form->set_form_data_changed(true);
}

// Writes the rows as the client's cars and the tick as the period's setting. A new row takes its car number
// here and keeps it, so that a save tried again writes the same car. False when anything could not be written;
// the rows stay as they are.
bool SaveLeasedCarList() {
    // Needs the list view to exist, because the car numbers are kept in its row data.
    wp::ListViewModel* l = ListModel();
    if (l == nullptr) return false;
    for (auto it = g_deletedCars.begin(); it != g_deletedCars.end();) {
        if (!DeleteLeasedCar(*it)) return false;
        // Each number is dropped as soon as its car is deleted, so after a failure part way a
        // second attempt carries on with those that remain.
        it = g_deletedCars.erase(it);
    }
    LeasedCarRecord* head = nullptr;
    // Points at the link to fill next, first head and then the last car's next, so the records
    // keep the order of the rows without a special case for the first one.
    LeasedCarRecord** tail = &head;
    bool numbered = true;
    // Starts at 1 to skip the prompt row. Three cars give rows 1 to 3, matched with details 0 to
    // 2.
    for (std::size_t row = 1; row < l->rows.size() && row - 1 < g_rowDetails.size(); ++row) {
        const LeaseDetails& d = g_rowDetails[row - 1].car;
        // A reference, so a number issued below is stored in the row itself and survives a failed
        // save.
        LPARAM& carNo = l->row_data[row];
        if (carNo <= 0) {
            const std::uint32_t issued = NextLeasedCarNumber();
            // 0 means that no number could be issued. The loop stops, and the records built so far
            // are released without replacing the module's list.
            if (issued == 0) {
                numbered = false;
                break;
            }
            carNo = static_cast<LPARAM>(issued);
        }
        auto* car = new LeasedCarRecord{};
        CopyLeasedCarText(car->description, sizeof car->description, d.description.c_str());
        car->lease_start = d.start;
        car->lease_end = d.end;
        car->retail_price = d.retail_price;
        car->rental = d.rental;
        car->add_back = d.add_back;
        car->car_no = static_cast<std::uint32_t>(carNo);
        CopyLeasedCarText(car->make_model, sizeof car->make_model, d.make_model.c_str());
        car->fuel_type = d.fuel_type;
        car->co2 = d.co2;
        car->trade_id = d.trade_id;
        *tail = car;
        tail = &car->next;
    }
    if (!numbered) {
        FreeLeasedCarRecords(head);
        return false;
    }
    // Hands the new chain over to the module's car list; it is not freed here afterwards.
    ReplaceLeasedCars(head);
    const bool setting =
        WriteShowPeriodDataOnly(static_cast<std::uint32_t>(fp_getcheckbox(&g_listForm, kShowPeriodDataOnly)));
    // Called on its own line so that the cars are written even if writing the setting failed. Both
    // must succeed for the save to count.
    const bool cars = WriteLeasedCars();
    // The file is what counts from here: the next reader takes the cars from it, hidden ones included.
    GetLeasedCarList()->loaded = 0;
    return setting && cars;
}

// Gives the selected row if it holds a car, or -1 for no selection, the prompt row, or an index
// beyond the rows. Callers can then use row - 1 as an index into g_rowDetails.
int SelectedCarRow() {
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || l->selected <= 0 || static_cast<std::size_t>(l->selected) >= l->rows.size()) return -1;
    return l->selected;
}

void AddLeasedCar() {
    LeaseDetails car;
    if (!RunLeaseDetailsForm(car, false) || car.IsEmpty()) return;
    // The -1 tells SaveLeasedCarList to issue a number, so a car that is added and then cancelled
    // uses none up.
    AppendLeasedCarRow(car, -1);
    MarkChanged();
    ShowTotal();
}

long OnSelectLeasedCar(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedCarRow();
    if (row < 0) return 0;
    // Works on a copy: the row changes only when the form is confirmed. A car edited until it is
    // empty is ignored and keeps its old figures; removing it takes the Delete button.
    LeaseDetails car = g_rowDetails[static_cast<std::size_t>(row - 1)].car;
    if (RunLeaseDetailsForm(car, true) && !car.IsEmpty()) {
        UpdateLeasedCarRow(row, car);
        MarkChanged();
    }
    ShowTotal();
    return 0;
}

long OnDeleteLeasedCar(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedCarRow();
    if (row < 0) return 0;
    if (MessageBoxA(nullptr, CStringTableDEvu::GetString(510).c_str(), "Delete", MB_YESNO | MB_ICONWARNING) != IDYES)
        return 0;
    wp::ListViewModel* l = ListModel();
    // Has to be read before delete_row removes the row and its data.
    const LPARAM carNo = l->row_data[static_cast<std::size_t>(row)];
    // A car added since the last save has no number and is not in the file, so removing its row is
    // enough.
    if (carNo > 0) g_deletedCars.push_back(static_cast<std::uint32_t>(carNo));
    MarkChanged();
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.delete_row(row);
    g_rowDetails.erase(g_rowDetails.begin() + (row - 1));
    ShowTotal();
    return 0;
}

long OnShowPeriodDataOnlyToggled(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    // Saving comes first because refilling reads the cars from the file and would drop unsaved
    // rows. It also stores the new state of the tick, which FillLeasedCarList then reads back as
    // its filter.
    if (!SaveLeasedCarList()) {
        ShowError("The leased cars could not be saved. Nothing on the screen has been lost; try again or cancel.");
        return 0;
    }
    // The list is written whole: a Cancel from here has nothing to lose.
    if (fp_FORM* form = fp_formobject(&g_listForm)) form->set_form_data_changed(false);
    if (!FillLeasedCarList()) ShowError("The leased cars could not be read from the file.");
    return 0;
}

// The list form's confirmation step, where OK writes the cars. Returns 0 when all was written and
// otherwise a field id, with the rows kept for another attempt.
long SaveOnConfirm() {
    if (SaveLeasedCarList()) return 0;
    ShowError("The leased cars could not be saved. Nothing on the screen has been lost; try again or cancel.");
    return kTotal;
}

// Turns mouse clicks in the list view into actions: a click on the prompt row adds a car, and a
// double click on a car row does the same as the Select button.
LRESULT LeasedCarListDialogProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kListView)) return 0;
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr) return 0;
    if (hdr->code == NM_CLICK && l->selected == 0) {
        AddLeasedCar();
        return 0;
    }
    if (hdr->code == NM_DBLCLK && l->selected > 0) (void)OnSelectLeasedCar(kSelect, 0, FP_EXIT_PUSHED);
    return 0;
}

}  // namespace

// CO2, make, fuel type and trade are not considered: a form in which only those were filled still
// counts as empty, and AddLeasedCar adds no row for it.
bool LeaseDetails::IsEmpty() const {
    return description.empty() && start == 0 && end == 0 && kqdoubcmp(retail_price, 0.0) == 0 &&
           kqdoubcmp(rental, 0.0) == 0 && kqdoubcmp(add_back, 0.0) == 0;
}

// -1 means that no figure was given, which is different from a real 0. Blanks alone give -1, "120"
// gives 120, and text that does not start with a number gives 0.
std::int32_t ReadCO2Field() {
    const std::string text = fp_getstring(&g_detailsForm, kCO2);
    if (text.find_first_not_of(' ') == std::string::npos) return -1;
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

void ShowCO2Field(std::int32_t co2) {
    fp_pokestring(&g_detailsForm, kCO2, co2 >= 0 ? std::to_string(co2).c_str() : "");
}

// The reverse of GetFuelTypeName. A name that matches no type, including an empty one, falls back
// to index 0.
std::int32_t FindFuelTypeIndex(const std::string& name) {
    for (int i = 0; i < Orba::Tax::Wrappers::kFuelTypeCount; ++i)
        if (CarDatabaseForm::GetFuelTypeName(i) == name) return i;
    return 0;
}

// Runs the details form for one car. With load the fields start from the given details, otherwise
// they start unfilled. The details are changed only when the form is confirmed, so after a false
// return the caller's copy is as it was.
bool RunLeaseDetailsForm(LeaseDetails& details, bool load) {
    if (fp_openVV(1, 0, &g_detailsForm) != 0) return false;
    g_run = DetailsRun{};
    g_run.several_trades = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
    g_run.trade_id = details.trade_id;
    if (fp_FORM* form = fp_formobject(&g_detailsForm))
        for (long id : {kRetailPrice, kRental})
            if (fp_FIELD* f = form->find_field(id)) f->set_flag_no_negatives(true);
    for (long id : {kMakeModel, kFuelType, kCO2}) fp_enablefield(&g_detailsForm, id, 1);
    if (load) {
        fp_pokestring(&g_detailsForm, kDescription, details.description.c_str());
        SetDate(kStart, details.start);
        SetDate(kEnd, details.end);
        fp_pokemoney(&g_detailsForm, kRetailPrice, details.retail_price);
        fp_pokemoney(&g_detailsForm, kRental, details.rental);
        fp_pokemoney(&g_detailsForm, kAddBack, details.add_back);
        ShowCO2Field(details.co2);
    }
    // Decided from the start date now in the form, so it must follow the loading of the dates.
    const bool carDetails = IsLeaseUnderCO2Rules(GetDate(kStart));
    EnableCarDetails(carDetails);
    if (load && carDetails) {
        // Filled only after EnableCarDetails, which empties these fields when the lease is outside
        // the CO2 rules.
        fp_pokestring(&g_detailsForm, kMakeModel, details.make_model.c_str());
        fp_pokestring(&g_detailsForm, kFuelType, CarDatabaseForm::GetFuelTypeName(details.fuel_type).c_str());
        ShowCO2Field(details.co2);
    }
    // May replace a missing trade id in g_run with the first trade's, so it needs the id set
    // above.
    SetUpTradePicker(g_run.several_trades, &g_run.trade_id);

    const bool confirmed = fp_proceasy(0, 0) != 0;
    if (confirmed) {
        details.description = FitText(fp_getstring(&g_detailsForm, kDescription), kLeasedCarDescriptionLength);
        details.start = GetDate(kStart);
        details.end = GetDate(kEnd);
        details.retail_price = fp_getmoney(&g_detailsForm, kRetailPrice);
        details.rental = fp_getmoney(&g_detailsForm, kRental);
        details.co2 = ReadCO2Field();
        details.make_model = FitText(fp_getstring(&g_detailsForm, kMakeModel), kLeasedCarMakeModelLength);
        details.fuel_type = FindFuelTypeIndex(fp_getstring(&g_detailsForm, kFuelType));
        // Without several trades the id is set to 0, so a car confirmed then carries no trade even
        // if it had one before.
        details.trade_id = g_run.several_trades ? g_run.trade_id : 0;
        // The add back shown is the one the figures give: what the list shows and saves is what was keyed.
        details.add_back =
            CalculateLeasedCarDisallowance(details.start, details.end, details.retail_price, details.rental, details.co2);
    }
    // The fields are read through the open form, so closing comes after the last of them has been
    // copied.
    fp_close();
    g_run = DetailsRun{};
    return confirmed;
}

// Opens the file, runs the list and closes the file again on each path after a successful open.
// Returns true only when the list was confirmed; false does not mean that nothing was written,
// since changing the period tick saves at once.
bool EditLeasedExpensiveCars() {
    if (!OpenLeasedCarsFile()) {
        ShowError("The leased cars file could not be opened.");
        return false;
    }
    // Set before the list is filled, because InsertColumns and SetCells depend on both values.
    g_severalTrades = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
    g_allTrades = g_severalTrades ? CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref) : std::vector<CMultipleTrade>{};
    bool confirmed = false;
    g_deletedCars.clear();
    if (fp_openVV(1, 0, &g_listForm) == 0) {
        // A change of the tick is written at once: cancelling afterwards loses nothing.
        if (fp_FORM* form = fp_formobject(&g_listForm)) form->inhibit_form_data_changed_for_field(kShowPeriodDataOnly);
        if (FillLeasedCarList())
            confirmed = fp_proceasy(0, 0) != 0;
        else
            ShowError("The leased cars could not be read from the file.");
        // Done while the form is still open, since the list view is found through the form's
        // window.
        ClearLeasedCarListView();
        fp_close();
    }
    g_rowDetails.clear();
    g_allTrades.clear();
    g_deletedCars.clear();
    CloseLeasedCarsFile();
    return confirmed;
}
