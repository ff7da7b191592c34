// An asset of the register whose buildings allowances the buildings-allowances module keeps, as a practice file
// marks it: the register lists it with "Y" under "BA?" and refuses to change it; a re-import without the mark frees
// it; a mark that is not true or false refuses the whole import.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class FixedAssetBuildingsAllowanceRunTest : public DataFolderTest {
protected:
    // The demo practice with BRIDGE02's asset 002/001 given `mark` as its buildings-allowance mark (none when null).
    fs::path Practice(const std::string& name, const json& mark) {
        json practice = json::parse(Slurp(Demo()));
        for (json& client : practice["clients"]) {
            if (client["id"] != "BRIDGE02") continue;
            for (json& period : client["periods"])
                for (json& asset : period["assets"])
                    if (asset["group"] == 2 && asset["number"] == 1 && !mark.is_null())
                        asset["buildings_allowance"] = mark;
        }
        return Write(name, practice.dump());
    }
    // Chooses the row of the list; `refused` answers the box that refuses the change, else the form is cancelled.
    Result Change(const std::string& row, bool refused) {
        const fs::path script = Write("change.txt", "menu 11844\npush A\nchoose " + row + "\n" +
                                                        (refused ? "answer OK\n" : "cancel\n") + "cancel\ncancel\nleave\n");
        const fs::path transcript = dir_ / "change.transcript";
        const Result r = Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(script) + " --transcript " +
                              Q(transcript));
        transcript_ = Slurp(transcript);
        return r;
    }
    std::string transcript_;
};

TEST_F(FixedAssetBuildingsAllowanceRunTest, AMarkedAssetIsListedAndNotChanged) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Practice("marked.json", true))).code, 0);
    Result r = Change("002/001", true);
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    // Its row: "Y" under "BA?" (the blank under "Exclude?" before it); none for the unmarked asset.
    EXPECT_NE(transcript_.find("002/001 Delivery van Y \xC2\xA3" "28,500."), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("002/002 Packing line \xC2\xA3" "64,000."), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("This asset has buildings allowance data and cannot be changed or deleted here."),
              std::string::npos)
        << transcript_;
    // The unmarked asset of the same category opens on the form.
    r = Change("002/002", false);
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(transcript_.find("cannot be changed or deleted here"), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("Change asset details"), std::string::npos) << transcript_;

    // Imported again without the mark: the asset is the register's again.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Practice("unmarked.json", json()))).code, 0);
    r = Change("002/001", false);
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(transcript_.find("cannot be changed or deleted here"), std::string::npos) << transcript_;
}

TEST_F(FixedAssetBuildingsAllowanceRunTest, AMarkThatIsNotTrueOrFalseRefusesTheImport) {
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Practice("bad.json", "yes")));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE((r.err + r.out).find(".buildings_allowance: must be true or false"), std::string::npos) << r.err << r.out;
    EXPECT_EQ(Ctax("clients " + Q(dir_)).out.find("BRIDGE02"), std::string::npos) << "nothing was imported";
}

}  // namespace
