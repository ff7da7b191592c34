// The leased expensive cars list screen and the lease details form, driven by keying scripts.
#include "../../computation/steps_fixture.h"
#include "leased_cars_store.h"

#include "busobjects/MultipleTrade.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "forms/oldforms.h"
#include "screens/schedules/leased_cars/LeasedExpensiveCars1101.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// A script agent that notes what the list screen showed each time it waited for the person.
class WatchingAgent : public ua::ScriptAgent {
public:
    explicit WatchingAgent(ua::ScriptAgent script) : ua::ScriptAgent(std::move(script)) {}
    ua::Action NextFormAction(const ua::FormView& form) override {
        // The rows are copied from the live list control and not from the FormView. The copy
        // outlives the form, so the tests can read the rows after Run has returned; with no list
        // model the earlier copy stays.
        if (form.dialog_id == 26000)
            if (const wp::ListViewModel* l = wp_listview(GetDlgItem(fp_formwpid(fp_currentform()), 26002))) list = *l;
        if (form.dialog_id == 27001) details = form;
        return ua::ScriptAgent::NextFormAction(form);
    }
    wp::ListViewModel list;  // the list as last shown
    ua::FormView details;    // the lease details form as last shown
};

// The tests store cars in the file, run a screen with a script, then read back what was kept. The
// agent of the last run stays in agent_ for its rows, boxes and failure.
class LeasedCarsScreenTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2021, 4, 6), Day(2022, 4, 5));
        g_CTaxCurrency.business_type = 8002;
        // The flag has to be set before this runs, which is why the derived fixture clears it
        // first and then calls this SetUp.
        if (with_sequence_file_) {
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        }
    }
    void TearDown() override {
        // Drops the shared car list, whose loaded flag would otherwise carry over into the next
        // test.
        ResetLeasedCars();
        wp_destroyall();
        StepsFixture::TearDown();
    }

    // True when the list was closed by an ok that saved, false after cancel. A refused save does
    // not end the run: the screen stays open and goes on taking steps.
    bool Run(const std::string& script) {
        agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(script, "cars.key"));
        ua::ScopedAgent scoped(*agent_);
        return EditLeasedExpensiveCars();
    }
    std::string Failure() const { return agent_->Failure() ? agent_->Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_->transcript().Of(ua::EntryKind::Box); }
    // Row 0 is the prompt row, so the cars start at 1. These are the rows last shown before the
    // closing step, and cars hidden by the tick are not among them.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < agent_->list.rows.size(); ++i) out.push_back(agent_->list.RowText(i));
        return out;
    }
    // The cars of the file, in car-number order, read afresh.
    static std::vector<LeasedCarRecord> FileCars() {
        std::vector<LeasedCarRecord> out;
        // ReadLeasedCars does nothing while the list is loaded, so the flag is cleared to force a
        // read of what was really stored.
        GetLeasedCarList()->loaded = 0;
        EXPECT_TRUE(OpenLeasedCarsFile());
        EXPECT_EQ(ReadLeasedCars(), 1);
        // Copies whole records, so they outlast the list. Their next pointers still lead into the
        // shared list; go by the order of the vector.
        for (const LeasedCarRecord* c = GetLeasedCarList()->cars; c != nullptr; c = c->next) out.push_back(*c);
        CloseLeasedCarsFile();
        return out;
    }

    std::unique_ptr<WatchingAgent> agent_;
    bool with_sequence_file_ = true;
};

// Without the master sequence file no new car can be numbered.
class LeasedCarsWithoutNumbersTest : public LeasedCarsScreenTest {
protected:
    void SetUp() override {
        with_sequence_file_ = false;
        LeasedCarsScreenTest::SetUp();
    }
};

// The first ok closes the lease form, the second tries to save the list and is refused with a box.
// Cancel then meets a list that still has the unsaved row, and so asks first.
TEST_F(LeasedCarsWithoutNumbersTest, ASaveThatCannotNumberANewCarKeepsTheScreenOpenWithItsRows) {
    EXPECT_FALSE(Run("select 26002 = #1\n"
                     "set Description = Pool car\n"
                     "set Retail price = 20000\n"
                     "ok\n"
                     "ok\n"
                     "answer OK\n"
                     "expect form Leased Expensive Cars\n"
                     "cancel\n"
                     "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(Rows().size(), 2u);  // the new row was still there after the refused save
    EXPECT_NE(Rows()[1].find("Pool car"), std::string::npos);
    // The refused save said so; the Cancel after it asked before losing the new row.
    const auto boxes = Boxes();
    // Counted from the end: the refusal is the last box but one, and the question asked on cancel
    // is the last.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_NE(boxes[boxes.size() - 2].find("The leased cars could not be saved."), std::string::npos)
        << boxes[boxes.size() - 2];
    EXPECT_NE(boxes.back().find("Changes have been made. Do you want to lose them?"), std::string::npos)
        << boxes.back();
    EXPECT_TRUE(FileCars().empty());
}

// Three cars: one that counts (1,000 by the price rules), one ended the day before the period (nothing) and one
// starting after the period (15% of 2,000 under the CO2 rules, shown but never counted).
void StoreThreeCars() {
    StoreLeasedCars({{1, Day(2005, 6, 1), 0, 20000, 5000, -1, 0, "Counts"},
                     {2, Day(2019, 5, 1), Day(2021, 4, 5), 30000, 4000, 200, 0, "Ended"},
                     {3, Day(2022, 5, 1), 0, 30000, 2000, 200, 0, "Later"}});
}

// The stored tick is set beforehand, so the screen opens with one car and 1,000.00. Unticking
// brings in the other rows and their amounts, 1,000 + 0 + 300, and the total becomes 1,300.00: it
// follows the rows shown, not only the cars that count.
TEST_F(LeasedCarsScreenTest, TheTickHidesCarsThatDoNotCountAndIsWrittenAtOnce) {
    StoreThreeCars();
    ASSERT_TRUE(OpenLeasedCarsFile());
    ASSERT_TRUE(WriteShowPeriodDataOnly(1));
    CloseLeasedCarsFile();
    EXPECT_FALSE(Run("expect form Leased Expensive Cars\n"
                     "expect field 26004 = 1,000.00\n"
                     "untick 26008\n"
                     "expect field 26004 = 1,300.00\n"
                     "cancel\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("Click here to add information", 0), 0u);
    // An empty cell stands for a lease with no end and for a CO2 figure not given; the last cell
    // is the add back of the car.
    EXPECT_NE(rows[1].find("Counts | 01/06/2005 |  | \u00a320000.00 | \u00a35000.00 |  | \u00a31000.00"),
              std::string::npos)
        << rows[1];
    EXPECT_NE(rows[2].find("Ended"), std::string::npos);
    EXPECT_NE(rows[3].find("Later | 01/05/2022 |  | \u00a330000.00 | \u00a32000.00 | 200 | \u00a3300.00"),
              std::string::npos)
        << rows[3];
    // The change of the tick was written although the screen was cancelled.
    ASSERT_TRUE(OpenLeasedCarsFile());
    EXPECT_EQ(ReadShowPeriodDataOnly(), 0u);
    CloseLeasedCarsFile();

    // Ticked again: only the car that counts has a row.
    EXPECT_FALSE(Run("tick 26008\nexpect field 26004 = 1,000.00\ncancel\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_NE(Rows()[1].find("Counts"), std::string::npos);
    EXPECT_EQ(FileCars().size(), 3u);  // hidden cars stay in the file
}

// The file has no cars, yet the seven columns are there. The style check asks for both bits of
// 0x21 and lets others be set.
TEST_F(LeasedCarsScreenTest, ASingleTradeClientHasNoTradeColumnAndAWideDescription) {
    EXPECT_FALSE(Run("cancel\n")) << Failure();
    const auto& columns = agent_->list.columns;
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].heading, "Description");
    EXPECT_EQ(columns[0].width, 240);
    EXPECT_EQ(columns[6].heading, "Add Back");
    EXPECT_EQ(agent_->list.extended_style & 0x21u, 0x21u);
}

// A car deleted leaves the file with OK only: Cancel asks, and with "Yes" the car stays. A new car deleted before OK
// never reaches the file.
TEST_F(LeasedCarsScreenTest, DeleteThenCancelKeepsTheCarAndDeleteThenOKRemovesIt) {
    // Delete asks for its own yes, and cancel for another because of the unsaved deletion. The
    // deletion waits for the list's ok, unlike that of an adjustment to reconcile, which stands
    // even after cancel.
    StoreThreeCars();
    EXPECT_FALSE(Run("select 26002 = Ended\n"
                     "push Delete\n"
                     "answer Yes\n"
                     "cancel\n"
                     "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(FileCars().size(), 3u);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Changes have been made. Do you want to lose them?"), std::string::npos) << boxes.back();

    // The new car is removed while it is only a row, so the ok has one stored car to delete, and
    // cars 1 and 3 remain.
    EXPECT_TRUE(Run("select 26002 = Ended\n"
                    "push Delete\n"
                    "answer Yes\n"
                    "select 26002 = #1\n"
                    "expect form Edit Lease Details\n"
                    "set Description = Temporary\n"
                    "set Start of lease = 01/06/2005\n"
                    "set Retail price = 20000\n"
                    "set Total rental payments in this period = 1000\n"
                    "ok\n"
                    "select 26002 = Temporary\n"
                    "push Delete\n"
                    "answer Yes\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto cars = FileCars();
    ASSERT_EQ(cars.size(), 2u);
    EXPECT_EQ(cars[0].car_no, 1u);
    EXPECT_EQ(cars[1].car_no, 3u);
}

// The add back is worked out again when the lease form closes: 2,500.55 x 8,000 / 40,000 = 500.11.
// The row is found by a description holding a pound sign, which must also come through the file
// unchanged.
TEST_F(LeasedCarsScreenTest, ACarAddedAndChangedIsWrittenOnOKWithWhatTheListShowed) {
    EXPECT_TRUE(Run("select 26002 = #1\n"
                    "set Description = Pool car \u00a3 one\n"
                    "set Start of lease = 01/06/2005\n"
                    "set Retail price = 20000\n"
                    "set Total rental payments in this period = 5000\n"
                    "ok\n"
                    "expect field 26004 = 1,000.00\n"
                    "dblclick 26002 = Pool car \u00a3 one\n"
                    "set Total rental payments in this period = 2500.55\n"
                    "ok\n"
                    "expect field 26004 = 500.11\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto cars = FileCars();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_STREQ(cars[0].description, "Pool car \u00a3 one");
    EXPECT_EQ(cars[0].lease_start, Day(2005, 6, 1));
    EXPECT_DOUBLE_EQ(cars[0].retail_price, 20000.0);
    EXPECT_DOUBLE_EQ(cars[0].rental, 2500.55);  // the pound sign of the cells does not change the amounts
    // The CO2 field was not keyed, which is stored as -1 and not as 0.
    EXPECT_EQ(cars[0].co2, -1);
    EXPECT_GT(cars[0].car_no, 0u);
}

// A refused end date is emptied and a refused rental goes to 0.00. Letters in the CO2 field read
// as 0, within the limit of 110, so the add back is 0.00; an empty field means not given and costs
// 15% of 4,000 = 600.00, the same as 111, one over the limit.
TEST_F(LeasedCarsScreenTest, LeaseDetailsChecksTheDatesTheRentalAndTheCO2Figure) {
    LeaseDetails car;
    agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(
        "set Start of lease = 01/05/2019\n"
        "set End of lease = 01/04/2019\n"
        "set Retail price = 40000\n"
        "answer OK\n"
        "expect field End of lease = \n"
        "set Total rental payments in this period = 50000\n"
        "set Retail price = 30000\n"
        "answer OK\n"
        "expect field Total rental payments in this period = 0.00\n"
        "set Total rental payments in this period = 4000\n"
        "set Carbon dioxide (CO2) emissions = abc\n"
        "set Retail price = 30000.01\n"
        "expect field Carbon dioxide (CO2) emissions = 0\n"
        "expect field Individual add back (for this CTAP) = 0.00\n"
        "set Carbon dioxide (CO2) emissions = \n"
        "set Retail price = 30000\n"
        "expect field Individual add back (for this CTAP) = 600.00\n"
        "set Carbon dioxide (CO2) emissions = 111\n"
        "ok\n",
        "details.key"));
    {
        // The agent is in force only inside these braces; the checks after them read what it
        // noted.
        ua::ScopedAgent scoped(*agent_);
        ASSERT_TRUE(RunLeaseDetailsForm(car, false)) << Failure();
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("The end of the lease cannot be before the lease started.\nEnter a valid date or leave the "
                            "field blank."),
              std::string::npos);
    EXPECT_NE(boxes[1].find("The annual rental cannot exceed the retail price of the car.\nPlease enter the annual "
                            "rental again."),
              std::string::npos);
    // The emptied end date comes out as 0, meaning no end.
    EXPECT_EQ(car.end, 0);
    EXPECT_EQ(car.co2, 111);
    EXPECT_DOUBLE_EQ(car.rental, 4000.0);
    EXPECT_DOUBLE_EQ(car.add_back, 600.0);
}

// 31 March 2009 is the last day of the price rules for a company, so the car details do not apply;
// 1 April turns them on. The vehicle picked with 153.9 fills in 153, cut and not rounded, along
// with its fuel type and fuller model name.
TEST_F(LeasedCarsScreenTest, CarDetailsFollowTheStartDateAndAPickedVehicleShowsWholeGrams) {
    // Before the CO2 rules the car details are disabled.
    LeaseDetails before;
    agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(
        "set Start of lease = 31/03/2009\nset Total rental payments in this period = 1000\ncancel\n", "details.key"));
    {
        ua::ScopedAgent scoped(*agent_);
        EXPECT_FALSE(RunLeaseDetailsForm(before, false));
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The last copy of the form is from just before the cancel step, with the start date already
    // taken in.
    for (const ua::FieldView& f : agent_->details.fields)
        if (f.id == 27019 || f.id == 27021 || f.id == 27023) {
            EXPECT_FALSE(f.enabled) << f.id;
            EXPECT_EQ(f.value, "") << f.id;
        }

    LeaseDetails car;
    agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(
        "set Start of lease = 01/04/2009\n"
        "set Total rental payments in this period = 1000\n"
        "set Make/Model = Kestrel, Estate\n"
        "press F4\n"
        "choose 153.9\n"
        "expect field Carbon dioxide (CO2) emissions = 153\n"
        "expect field Fuel Type = Petrol\n"
        "ok\n",
        "details.key"));
    {
        ua::ScopedAgent scoped(*agent_);
        ASSERT_TRUE(RunLeaseDetailsForm(car, false)) << Failure();
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The picked vehicle added " 2.0" to the name that was keyed.
    EXPECT_EQ(car.make_model, "Kestrel, Estate 2.0");
    EXPECT_EQ(car.co2, 153);
    EXPECT_EQ(car.fuel_type, 0);
    EXPECT_DOUBLE_EQ(car.add_back, 0.0);  // 153 is within the 160 g/km of April 2009
}

// The first ok is refused because no trade is chosen, and the form stays open for another try. The
// choice is made by name, while the car gets the number, 2 for Repairs.
TEST_F(LeasedCarsScreenTest, AClientWithSeveralTradesMustChooseOne) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
    LeaseDetails car;
    car.trade_id = 99;  // a trade the client no longer has: the field stays empty
    agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(
        "set Description = Van\n"
        "ok\n"
        "answer OK\n"
        "choose Trade name = Repairs\n"
        "ok\n",
        "details.key"));
    {
        ua::ScopedAgent scoped(*agent_);
        // The second argument is true here, where trades are stored, and false in the tests above,
        // which key no trade.
        ASSERT_TRUE(RunLeaseDetailsForm(car, true)) << Failure();
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("An associated trade must be selected before the car\ndetails can be saved."),
              std::string::npos);
    EXPECT_EQ(car.trade_id, 2);
}

}  // namespace
