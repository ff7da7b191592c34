// The car database of the suite's managed wrappers: a table of vehicles (make, model, fuel type index 0-8, CO2 in
// g/km as a double) offered as a pick list, and the list of the nine fuel types.
//
// The table is the file vehicles.tsv in the data folder (GetDBPath), one vehicle a line:
//     make <TAB> model <TAB> fuel type index <TAB> CO2 g/km
// Blank lines and lines starting with '#' are skipped. A line that is not in that form is reported with its
// number and left out. Without the file the database holds a small built-in table.
#pragma once

#include <string>
#include <vector>

namespace Orba::Tax::Wrappers {

inline constexpr int kFuelTypeCount = 9;

class CCarsDBVehicle_DefaultDAO {
public:
    CCarsDBVehicle_DefaultDAO() = default;
    CCarsDBVehicle_DefaultDAO(std::string make, std::string model, int fuelType, double co2)
        : make_(std::move(make)), model_(std::move(model)), fuel_type_(fuelType), co2_(co2) {}
    const std::string& GetMake() const { return make_; }
    const std::string& GetModel() const { return model_; }
    int GetFuelType() const { return fuel_type_; }
    double GetCO2() const { return co2_; }

private:
    std::string make_;
    std::string model_;
    int fuel_type_ = 0;
    double co2_ = 0;
};

// The vehicle pick list.
class CarDatabaseForm {
public:
    // The vehicles of the data folder's table (or the built-in one), read once per data folder.
    static const std::vector<CCarsDBVehicle_DefaultDAO>& Vehicles();
    // The fuel type's name; empty for an index outside 0-8.
    static std::string GetFuelTypeName(int index);

    // Pre-selects the first vehicle whose "make, model" begins with the text (case ignored); false when none.
    bool TrySelect(const std::string& makeAndModel);
    // Shows the list; true when the person picked a vehicle.
    bool ShowDialog();
    std::string GetSelectedMake() const;
    std::string GetSelectedModel() const;
    int GetFuelType() const;
    // The picked vehicle; null before a pick.
    const CCarsDBVehicle_DefaultDAO* GetSelectedVehicle() const;

private:
    int selected_ = -1;
};

// The fuel type pick list.
class VehicleFuelTypes {
public:
    // Shows the nine fuel types; true when the person picked one.
    bool ShowDialog();
    // The name of the fuel picked; its index into *id when given.
    std::string GetSelectedFuel(int* id = nullptr) const;

private:
    int selected_ = -1;
};

}  // namespace Orba::Tax::Wrappers
