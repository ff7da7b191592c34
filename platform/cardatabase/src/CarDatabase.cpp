/*
 * Loads the vehicle table, caches it per data folder, and offers it and the fuel types as pick
 * lists. Both forms hold no more than an index: TrySelect or ShowDialog sets it, and the getters
 * resolve it afresh at each call. CarDatabaseForm resolves it against the list of the current data
 * folder, so its index has a meaning only together with that list.
 */
#include "cardatabase/CarDatabase.h"

#include <strings.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "base/boundedread.h"
#include "bustax/paths.h"
#include "menus/listmenu.h"
#include "recordstore/kqerror.h"

namespace Orba::Tax::Wrappers {

namespace {

constexpr const char* kSource = "CarDatabase";
constexpr const char* kTableFile = "vehicles.tsv";

// The position in this array is the fuel type index used in the table file and in the built-in
// vehicles, so the order must not change: 4 is a plug-in hybrid, 5 is electric.
const char* const kFuelTypeNames[kFuelTypeCount] = {
    "Petrol", "Diesel", "Hybrid (petrol)", "Hybrid (diesel)", "Plug-in hybrid",
    "Electric", "LPG or bi-fuel", "Hydrogen", "Other"};

std::vector<CCarsDBVehicle_DefaultDAO> BuiltIn() {
    return {{"Arden", "City 1.2", 0, 104.0},          {"Arden", "Tourer 2.0 TD", 1, 139.5},
            {"Harrow", "Saloon 2.5", 0, 186.2},       {"Harrow", "Executive 3.0 TD", 1, 172.0},
            {"Kestrel", "Estate 2.0", 0, 153.9},      {"Kestrel", "Estate 2.0 PHEV", 4, 38.0},
            {"Lindon", "Coupe 4.4", 0, 245.7},        {"Lindon", "Volt", 5, 0.0},
            {"Marsh", "Hatch 1.6 Hybrid", 2, 92.3},   {"Marsh", "Van 2.2 TD", 1, 199.0}};
}

// Reads the data folder's table; the built-in one when there is none.
std::vector<CCarsDBVehicle_DefaultDAO> Load(const std::string& folder) {
    const std::string path = folder + "/" + kTableFile;
    std::string text, error;
    // The built-in vehicles stand in only when the file cannot be read. A file that reads well but
    // has no valid line gives an empty list.
    if (!kq::ReadBoundedFile(path, kq::InputLimit(), &text, &error)) return BuiltIn();
    std::vector<CCarsDBVehicle_DefaultDAO> vehicles;
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number in the message matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Files with Windows line endings leave a carriage return here, which would otherwise make
        // the CO2 figure fail its end-of-text check.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        // An empty cell after a last tab is not produced by getline. A line ending in a tab after
        // the fuel type therefore has three cells and is refused, while one with a tab after the
        // CO2 figure still has four and is accepted.
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        char* end = nullptr;
        const long fuel = cells.size() == 4 ? std::strtol(cells[2].c_str(), &end, 10) : -1;
        // The whole cell must be a number: for "1x" the end pointer stops at the x and the line is
        // refused, and an empty cell leaves it at the start.
        const bool fuelOk = cells.size() == 4 && end != cells[2].c_str() && *end == '\0' && fuel >= 0 &&
                            fuel < kFuelTypeCount;
        const double co2 = fuelOk ? std::strtod(cells[3].c_str(), &end) : -1.0;
        // When fuelOk is false the test stops there, which keeps cells[3] from being touched on a
        // short line. The negated comparison refuses NaN as well as negative figures. An empty
        // model is allowed, an empty make is not.
        if (!fuelOk || end == cells[3].c_str() || *end != '\0' || !(co2 >= 0.0) || cells[0].empty()) {
            const std::string message =
                std::string(kTableFile) + " line " + std::to_string(number) +
                ": expected make, model, fuel type 0-8 and CO2 g/km separated by tabs; the line is left out";
            _exgen_error(9002, message.c_str(), 0, kSource, __LINE__);
            continue;
        }
        vehicles.emplace_back(cells[0], cells[1], static_cast<int>(fuel), co2);
    }
    return vehicles;
}

std::string MakeAndModel(const CCarsDBVehicle_DefaultDAO& v) { return v.GetMake() + ", " + v.GetModel(); }

}  // namespace

const std::vector<CCarsDBVehicle_DefaultDAO>& CarDatabaseForm::Vehicles() {
    // Map entries do not move when others are added, so a returned list stays valid after the data
    // folder changes. A folder's file is not read again, so later edits to it do not show while
    // the program runs.
    static std::map<std::string, std::vector<CCarsDBVehicle_DefaultDAO>> byFolder;
    const std::string folder = GetDBPath(0, nullptr, 0, 0);
    auto it = byFolder.find(folder);
    if (it == byFolder.end()) it = byFolder.emplace(folder, Load(folder)).first;
    return it->second;
}

std::string CarDatabaseForm::GetFuelTypeName(int index) {
    return index >= 0 && index < kFuelTypeCount ? kFuelTypeNames[index] : "";
}

bool CarDatabaseForm::TrySelect(const std::string& makeAndModel) {
    if (makeAndModel.empty()) return false;
    const auto& vehicles = Vehicles();
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const std::string name = MakeAndModel(vehicles[i]);
        // Compares only as many characters as were asked for. With the built-in table "harrow, e"
        // passes over the Saloon and selects index 3, the Executive. When nothing matches, the
        // earlier selection stays.
        if (name.size() >= makeAndModel.size() &&
            strncasecmp(name.c_str(), makeAndModel.c_str(), makeAndModel.size()) == 0) {
            selected_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CarDatabaseForm::ShowDialog() {
    const auto& vehicles = Vehicles();
    MP_MENU menu;
    menu.title = "Car Database";
    menu.headings = {"Make\tModel\tFuel Type\tCO2 (g/km)"};
    menu.buttons = {{"&Select", 1}, {"&Cancel", 2}};
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const auto& v = vehicles[i];
        char co2[32];
        std::snprintf(co2, sizeof co2, "%.1f", v.GetCO2());
        // The row carries the vehicle's index as its data, which is how the choice is led back to
        // the list.
        menu.rows.push_back({v.GetMake() + "\t" + v.GetModel() + "\t" + GetFuelTypeName(v.GetFuelType()) + "\t" + co2,
                             static_cast<long>(i),
                             {}});
    }
    if (selected_ >= 0) menu.selected = selected_;
    _open_menu2(&menu);
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    // The index is copied out before the menu that owns the row is closed. Any answer other than a
    // choice gives -1, which leaves the earlier selection in place.
    const int picked = row != nullptr ? static_cast<int>(row->data) : -1;
    _MpClose(&menu);
    if (picked < 0) return false;
    selected_ = picked;
    return true;
}

const CCarsDBVehicle_DefaultDAO* CarDatabaseForm::GetSelectedVehicle() const {
    const auto& vehicles = Vehicles();
    // The range check covers a selection made against a longer list than that of the current data
    // folder.
    return selected_ >= 0 && static_cast<std::size_t>(selected_) < vehicles.size()
               ? &vehicles[static_cast<std::size_t>(selected_)]
               : nullptr;
}

std::string CarDatabaseForm::GetSelectedMake() const {
    const auto* v = GetSelectedVehicle();
    return v != nullptr ? v->GetMake() : "";
}

std::string CarDatabaseForm::GetSelectedModel() const {
    const auto* v = GetSelectedVehicle();
    return v != nullptr ? v->GetModel() : "";
}

// Without a selection this gives 0, which is also the index of petrol; GetSelectedVehicle tells
// the two cases apart.
int CarDatabaseForm::GetFuelType() const {
    const auto* v = GetSelectedVehicle();
    return v != nullptr ? v->GetFuelType() : 0;
}

bool VehicleFuelTypes::ShowDialog() {
    MP_MENU menu;
    menu.title = "Fuel Types";
    menu.headings = {"Fuel Type"};
    menu.buttons = {{"&Select", 1}, {"&Cancel", 2}};
    for (int i = 0; i < kFuelTypeCount; ++i) menu.rows.push_back({kFuelTypeNames[i], i, {}});
    _open_menu2(&menu);
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    const int picked = row != nullptr ? static_cast<int>(row->data) : -1;
    _MpClose(&menu);
    if (picked < 0) return false;
    selected_ = picked;
    return true;
}

// Before a pick *id becomes -1 and the name is empty.
std::string VehicleFuelTypes::GetSelectedFuel(int* id) const {
    if (id != nullptr) *id = selected_;
    return CarDatabaseForm::GetFuelTypeName(selected_);
}

}  // namespace Orba::Tax::Wrappers
