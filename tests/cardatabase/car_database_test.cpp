// The car database: the data folder's vehicle table, its lines that are not in form, the pick list and the fuel
// types.
#include "../base/base_test_folder.h"

#include <fstream>

#include "cardatabase/CarDatabase.h"
#include "useragent/agents.h"

namespace {

using Orba::Tax::Wrappers::CarDatabaseForm;
using Orba::Tax::Wrappers::VehicleFuelTypes;

class CarDatabaseTest : public DataFolderTest {};

TEST_F(CarDatabaseTest, TheDataFolderTableIsReadAndLinesNotInFormAreLeftOut) {
    std::ofstream(folder_ / "vehicles.tsv") << "# make\tmodel\tfuel\tco2\n"
                                               "Orchard\tRunabout 1.0\t0\t99.5\n"
                                               "Orchard\tBroken\tpetrol\t120\n"  // fuel is no index
                                               "Orchard\tNine\t9\t120\n"         // no fuel type 9
                                               "Orchard\tShort\t1\n"             // no CO2
                                               "\n"
                                               "Quarry\tTruck 3.0\t1\t230.25\r\n";
    const auto& vehicles = CarDatabaseForm::Vehicles();
    ASSERT_EQ(vehicles.size(), 2u);
    EXPECT_EQ(vehicles[0].GetModel(), "Runabout 1.0");
    EXPECT_DOUBLE_EQ(vehicles[0].GetCO2(), 99.5);
    EXPECT_EQ(vehicles[1].GetMake(), "Quarry");
    EXPECT_EQ(vehicles[1].GetFuelType(), 1);
    EXPECT_DOUBLE_EQ(vehicles[1].GetCO2(), 230.25);
}

TEST_F(CarDatabaseTest, WithoutATableTheBuiltInOneIsOfferedAndAPickGivesTheVehicle) {
    ASSERT_FALSE(CarDatabaseForm::Vehicles().empty());
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("choose 153.9\ncancel\n", "cars.key");
    ua::ScopedAgent scoped(agent);
    CarDatabaseForm form;
    EXPECT_TRUE(form.TrySelect("kestrel, est"));
    ASSERT_TRUE(form.ShowDialog());
    ASSERT_NE(form.GetSelectedVehicle(), nullptr);
    EXPECT_EQ(form.GetSelectedMake() + ", " + form.GetSelectedModel(), "Kestrel, Estate 2.0");
    EXPECT_DOUBLE_EQ(form.GetSelectedVehicle()->GetCO2(), 153.9);
    // A list left without a pick keeps nothing new.
    VehicleFuelTypes fuels;
    EXPECT_FALSE(fuels.ShowDialog());
    EXPECT_EQ(fuels.GetSelectedFuel(), "");
    EXPECT_FALSE(agent.Failure().has_value());
}

TEST(FuelTypes, NineNamesAndNothingOutsideThem) {
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(CarDatabaseForm::GetFuelTypeName(i).empty()) << i;
    EXPECT_EQ(CarDatabaseForm::GetFuelTypeName(-1), "");
    EXPECT_EQ(CarDatabaseForm::GetFuelTypeName(9), "");
}

}  // namespace
