// Entries keyed on their screens that the return or the law cannot take are refused with a box naming what is
// wrong, the run fails and nothing is kept: a structure's allowance above its expenditure, a controlled foreign
// company without a name or with a percentage outside 0 to 100, a director's National Insurance number of another
// form, a group company's tax reference the return cannot take, a structure from before the allowance or with a
// notional allowance above its cost, an amount past what the records hold. Looking at a stored company changes
// nothing; a National Insurance number is kept in capitals.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class KeyedRefusalsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs the keys for ACME01; what was seen (transcript and messages) goes into the result's output.
    Result Keyed(const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name + ".key", keys)) +
                        " --transcript " + Q(transcript));
        r.out += Slurp(transcript) + r.err;
        return r;
    }
    json FirstCTAP() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    // Each case's keys are refused with its box and the run fails; the data folder is as it was.
    void ExpectRefused(const std::string& name, const std::string& keys, const std::string& told) {
        SCOPED_TRACE(name);
        const auto before = Snapshot(dir_);
        const Result r = Keyed(name, keys);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(told), std::string::npos) << r.out;
        EXPECT_TRUE(Snapshot(dir_) == before) << "the data folder changed";
    }
};

TEST_F(KeyedRefusalsRunTest, AStructuresAllowanceAboveItsExpenditureOrWithoutAnyIsRefused) {
    const std::string open = "menu 30000\nexpect form Structures and Buildings Allowance\n"
                             "set Description = Warehouse\nset Date brought into use = 01/04/2022\n";
    ExpectRefused("above", open + "set Qualifying expenditure = 100,000\nset Writing-down allowance = 500,000\nok\n",
                  "Structure 1: the writing-down allowance of 500000.00 is more than Warehouse's qualifying "
                  "expenditure of 100000.00.");
    ExpectRefused("none", open + "set Writing-down allowance = 2,500\nok\n",
                  "Structure 1: the writing-down allowance of 2500.00 needs Warehouse's qualifying expenditure, which "
                  "is not keyed.");
}

// The allowance is for a structure whose construction was contracted on or after 29 October 2018: one acquired or
// in use before that day is refused at its date, and a notional allowance is never more than the structure's cost.
TEST_F(KeyedRefusalsRunTest, AStructureFromBeforeTheAllowanceOrANotionalAllowanceAboveItsCostIsRefused) {
    const std::string open = "menu 30000\nexpect form Structures and Buildings Allowance\n"
                             "set Description = Warehouse\nset Qualifying expenditure = 100,000\n";
    const std::string rule = ": the allowance is only for a structure whose contract for its construction was made "
                             "on or after 29 October 2018 (CAA 2001 s.270AA).";
    const struct {
        const char* name;
        std::string keys;
        std::string told;
    } cases[] = {
        {"acquired 2015",
         "set Date of acquisition = 01/01/2015\nset Date brought into use = 01/02/2015\nset Writing-down allowance = "
         "3,000\nok\n",
         "Structure 1: Warehouse was acquired on 1 January 2015, before 29 October 2018" + rule},
        {"acquired the day before",
         "set Date of acquisition = 28/10/2018\nset Date brought into use = 01/04/2022\nok\n",
         "Structure 1: Warehouse was acquired on 28 October 2018, before 29 October 2018" + rule},
        {"in use before, no acquisition date", "set Date brought into use = 01/02/2017\nok\n",
         "Structure 1: Warehouse was brought into use on 1 February 2017, before 29 October 2018, so its construction "
         "was contracted before that day" + rule},
        {"notional above the cost",
         "set Date brought into use = 01/04/2022\nset Notional writing-down allowance = 900,000\nok\n",
         "Structure 1: the notional writing-down allowance of 900000.00 is more than Warehouse's qualifying "
         "expenditure of 100000.00."},
        {"notional without a cost",
         "set Qualifying expenditure = 0\nset Notional writing-down allowance = 2,500\nok\n",
         "Structure 1: the notional writing-down allowance of 2500.00 needs Warehouse's qualifying expenditure, "
         "which is not given."},
    };
    for (const auto& c : cases) ExpectRefused(c.name, open + c.keys, c.told);
    // From 29 October 2018, and a notional allowance within the cost, the structure is kept.
    const Result kept = Keyed("kept", open + "set Date of acquisition = 29/10/2018\nset Date brought into use = "
                                             "01/04/2022\nset Notional writing-down allowance = 3,000\nok\nleave\n");
    EXPECT_EQ(kept.code, 0) << kept.out;
    const Result shown = Keyed("shown", "menu 30000\nexpect field Notional writing-down allowance = 3,000\n"
                                        "expect field Date of acquisition = 29/10/2018\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.out;
}

// An amount past what the records hold is refused once, naming its field; the run fails and nothing is kept.
TEST_F(KeyedRefusalsRunTest, AnAmountOutOfRangeIsRefusedOnceNamingItsField) {
    const std::string open = "menu 30000\nexpect form Structures and Buildings Allowance\n"
                             "set Description = Warehouse\nset Date brought into use = 01/04/2022\n";
    const char* const thens[] = {"ok\n", "set Writing-down allowance = 3,000\nok\n", "ok\nanswer OK\nok\n"};
    for (size_t k = 0; k < std::size(thens); ++k) {
        const std::string then = thens[k];
        const std::string keys = open + "set Qualifying expenditure = 999,999,999,999\n" + then;
        ExpectRefused("range" + std::to_string(k), keys,
                      "Money value entered out of range: Qualifying expenditure takes amounts from "
                      "-2,147,483,647.00 to 2,147,483,647.00, not 999,999,999,999.00.");
        const Result r = Keyed("once", keys);
        size_t said = 0;
        for (size_t at = r.out.find("box \"Error\": Money value entered out of range"); at != std::string::npos;
             at = r.out.find("box \"Error\": Money value entered out of range", at + 1))
            ++said;
        EXPECT_EQ(said, then.find("answer") == std::string::npos ? 1u : 2u) << r.out;
    }
}

// A National Insurance number is kept in capitals, however it was keyed.
TEST_F(KeyedRefusalsRunTest, ANationalInsuranceNumberIsKeptInCapitals) {
    for (const char* number : {"qq123456c", "Qq 12 34 56 c"}) {
        SCOPED_TRACE(number);
        const Result kept = Keyed("lower", std::string("menu 11873\nexpect form Directors\nset Name = Jane Smith\n"
                                                       "set National Insurance number = ") +
                                               number + "\nok\nleave\n");
        ASSERT_EQ(kept.code, 0) << kept.out;
        std::string upper = number;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const Result shown = Keyed("shown", "menu 11873\nexpect form Directors\nchoose Director = Jane Smith\n"
                                            "expect field National Insurance number = " + upper + "\ncancel\nleave\n");
        EXPECT_EQ(shown.code, 0) << shown.out;
    }
    // So is one a practice file gives.
    json demo = json::parse(std::ifstream(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json"));
    json acme;
    for (const json& c : demo["clients"])
        if (c["id"] == "ACME01") acme = c;
    acme["directors"] = json::array({{{"name", "John Smith"}, {"ni_number", "ab 12 34 56 d"}}});
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("ni.json", json({{"clients", {acme}}}).dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result shown = Keyed("imported", "menu 11873\nexpect form Directors\nchoose Director = John Smith\n"
                                           "expect field National Insurance number = AB 12 34 56 D\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.out;
}

TEST_F(KeyedRefusalsRunTest, AControlledForeignCompanyNeedsANameAndAPercentageOfAtMost100) {
    const json before = FirstCTAP();
    const std::string open = "menu 20020\nexpect form Controlled Foreign Companies (CT600B)\n";
    ExpectRefused("no name",
                  open + "set Territory of residence = Ruritania\n"
                         "set Percentage of apportioned profits and creditable tax = 100\n"
                         "set Chargeable profits = 30000\nset Tax chargeable = 6000\nok\n",
                  "Key the name of the controlled foreign company.");
    for (const char* percentage : {"101", "1,000"})
        ExpectRefused(std::string("percentage ") + percentage,
                      open + "set Name of the controlled foreign company = Offshore Widgets SA\n"
                             "set Percentage of apportioned profits and creditable tax = " +
                          percentage + "\nok\n",
                      "Percentage of apportioned profits and creditable tax must be from 0 to 100.");
    EXPECT_EQ(FirstCTAP()["tax_chargeable"], before["tax_chargeable"]);

    // A company stored, then chosen only to look at it: Cancel leaves at once, asking nothing.
    const Result stored = Keyed("stored", open + "set Name of the controlled foreign company = Exempt Holdings BV\n"
                                                 "set Territory of residence = Netherlands\n"
                                                 "set Exemption due = Excluded territories exemption\nok\nleave\n");
    ASSERT_EQ(stored.code, 0) << stored.out;
    const Result looked = Keyed("looked", open + "choose Company = #2\n"
                                                 "expect field Name of the controlled foreign company = "
                                                 "Exempt Holdings BV\ncancel\nleave\n");
    EXPECT_EQ(looked.code, 0) << looked.out;
    EXPECT_EQ(looked.out.find("Do you want to lose them"), std::string::npos) << looked.out;
}

TEST_F(KeyedRefusalsRunTest, ADirectorsNINumberHasTheFormOfOne) {
    for (const char* number : {"XYZ", "123456789", "AB123456E"})
        ExpectRefused(std::string("NI ") + number,
                      std::string("menu 11873\nexpect form Directors\nset Name = Jane Smith\n"
                                  "set National Insurance number = ") +
                          number + "\nok\n",
                      std::string("Jane Smith: \"") + number + "\" is not a National Insurance number");
    const Result kept = Keyed("good", "menu 11873\nexpect form Directors\nset Name = Jane Smith\n"
                                      "set National Insurance number = QQ 12 34 56 C\nok\nleave\n");
    EXPECT_EQ(kept.code, 0) << kept.out;
}

TEST_F(KeyedRefusalsRunTest, AGroupCompanysTaxReferenceIsOneTheReturnTakes) {
    const std::string open = "menu 20090\nexpect form Group and Consortium (CT600C)\n"
                             "choose Company = New company\nchoose Kind = Claim to group relief\n"
                             "set Company name = Beta Ltd\nset Accounting period from = 01/04/2023\n"
                             "set Accounting period to = 31/03/2024\nset Amount claimed or surrendered = 10,000.00\n";
    ExpectRefused("cut", open + "set Tax reference part 2 = ABCDEFGHIJ\nset Tax reference part 3 = 67890\nok\n",
                  "Beta Ltd: part 2 of the tax reference is longer than the 6 characters the return's page keeps.");
    ExpectRefused("punctuation", open + "set Tax reference part 2 = 12-34\nok\n",
                  "Beta Ltd: part 2 of the tax reference holds other than letters and digits.");
    ExpectRefused("short", open + "set Tax reference part 2 = 1234\nok\n",
                  "Company 1: the tax reference the return takes (parts 2 and 3 together, 4 characters) is not 8 to "
                  "20 letters and digits.");
}

}  // namespace
