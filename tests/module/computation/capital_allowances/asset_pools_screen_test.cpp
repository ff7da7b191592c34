// The asset pools screen over a loaded period (allowances held to their maxima, the AIA held to the CTAP's limit,
// the small-pool write-off, the merge of the motor pool, the layout by the CTAP's dates, saving CTAP by CTAP) and
// the AIA limits of the period with what each confirmation stores.
#include "../steps_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "busobjects/PeriodData.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/LogicalLock.h"
#include "screens/capital_allowances/menu/AssetPoolsDialogUI.h"
#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "records/client/AccountPeriodSetup.h"
#include "forms/FormHelper.h"
#include "screens/navigation/PageLaunchers.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using namespace poolsform;

// Each test follows one path: load a period, put figures into the stored period data with
// StorePools, play a keying script against a dialog, then check the results. Those are looked up
// in up to three places: the dialog's own fields, the stored record through Stored, and the
// session's results through Result(n). The three can differ on purpose, for example after a
// cancel.
class AssetPoolsScreenTest : public StepsFixture {
protected:
    // The write-access switch lives outside the fixture, so a test that ends early while access is
    // withdrawn would pass that state on to the next one. It is given back here before the base
    // class tears down.
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        StepsFixture::TearDown();
    }

    // Stores CTAP n's period data of trade 0 as worked out, after `edit` has set its figures.
    template <class Edit>
    void StorePools(int n, Edit edit) {
        // True when the chain holds a single CTAP. Stored works the flag out in the same way, and
        // the two must agree so that a test reads back the record it wrote.
        const bool single = g_CTaxCurrency.ctap_data->next == nullptr;
        // The record is read first and edited afterwards, so a figure that `edit` does not set
        // keeps what an earlier run or call stored. Tests that loop over cases therefore zero the
        // fields they key.
        CPeriodData d = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, n, 0, single);
        d.SetPflag('Y');
        d.SetSpflag('Y');
        edit(d);
        // A failed ASSERT returns from this helper only. The calling test carries on, with the
        // failure recorded.
        ASSERT_TRUE(d.EnsurePersisted());
    }
    // Goes back to GetPeriodData on each call, apart from the copies the dialog holds in
    // PeriodData(). Comparing the two shows whether a figure was merely keyed or also persisted.
    static CPeriodData Stored(int n) {
        const bool single = g_CTaxCurrency.ctap_data->next == nullptr;
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, n, 0, single);
    }
    static void FullYears() {
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->year_factor = 1.0;
    }
    // Runs the screen with a keying script; the dialog is kept for the checks.
    bool Run(CapitalAllowancesPooledDialog& dialog, const std::string& script) {
        // The agent is a member, so its transcript and failure can still be read after the run.
        // Each run replaces it, which means the checks see the latest run only. The scoped agent
        // answers the dialogs just until process() returns: true when the screen was confirmed,
        // false when it was cancelled or the script stopped short of that.
        agent_ = ua::ScriptAgent::FromText(script);
        ua::ScopedAgent scoped(agent_);
        return dialog.process();
    }
    CapitalAllowancesPooledDialog Dialog() {
        return CapitalAllowancesPooledDialog(&g_CTaxCurrency, g_CTaxCurrency.period_id,
                                             g_CTaxCurrency.period_start.GetDay());
    }
    ua::ScriptAgent agent_;
};

// ---- allowances held to their maxima ----

TEST_F(AssetPoolsScreenTest, AnFYAAboveItsMaximumComesBackAsTheMaximumAndBelowItIsMarked) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // Additions of 1,000 at 100% make 1,000 the highest FYA. Keying 1,500 comes back as 1,000
    // without a marker, 400 stands with "*" and the button that restores the maximum enabled, and
    // 1,000 is the maximum itself, so neither appears.
    StorePools(1, [](CPeriodData& d) { d.SetGp_add_fya100(1000), d.SetGp_fya100(1000); });
    struct Case {
        double keyed, shown;
        const char* marker;
        bool button;
    } cases[] = {{1500, 1000, "", false}, {400, 400, "*", true}, {1000, 1000, "", false}};
    for (const Case& c : cases) {
        CapitalAllowancesPooledDialog dialog(&g_CTaxCurrency, g_CTaxCurrency.period_id, Day(2023, 1, 1));
        // Keying 4133 after 4152 makes the cursor leave the FYA before OK, so the cut happens on
        // leaving the field and no question follows. The next test presses OK from the FYA itself
        // and does get the question.
        EXPECT_TRUE(Run(dialog, "set 4152 = " + std::to_string(int(c.keyed)) + "\nset 4133 = 0\nok\n")) << c.keyed;
        EXPECT_DOUBLE_EQ(dialog.Money(4152), c.shown) << c.keyed;
        EXPECT_EQ(dialog.Marker(4153), c.marker) << c.keyed;
        EXPECT_EQ(dialog.Field(4162)->is_enabled(), c.button) << c.keyed;
        EXPECT_DOUBLE_EQ(Stored(1).GetGp_fya100(), c.shown) << c.keyed;
        EXPECT_FALSE(agent_.transcript().Contains("Do you want to continue?")) << c.keyed;
    }
}

TEST_F(AssetPoolsScreenTest, OKStraightFromAnFYAKeyedTooHighCutsItBackAndAsks) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StorePools(1, [](CPeriodData& d) { d.SetGp_add_fya100(1000), d.SetGp_fya100(1000); });
    {
        CapitalAllowancesPooledDialog dialog(&g_CTaxCurrency, g_CTaxCurrency.period_id, Day(2023, 1, 1));
        // 'N' keeps the form open on the field with the cut-back value; the run then cancels.
        EXPECT_FALSE(Run(dialog, "set 4152 = 1500\nok\nanswer No\nexpect field 4152 = 1000\ncancel\nanswer Yes\n"));
        // The streamed text is evaluated only when the check fails, so the failure is read only
        // when there is one.
        EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
        EXPECT_TRUE(agent_.transcript().Contains("Warning"));
        EXPECT_TRUE(agent_.transcript().Contains("Changes have be made to the WDA and/or FYA values"));
    }
    CapitalAllowancesPooledDialog dialog(&g_CTaxCurrency, g_CTaxCurrency.period_id, Day(2023, 1, 1));
    EXPECT_TRUE(Run(dialog, "set 4152 = 1500\nok\nanswer Yes\n"));
    // The record held 1,000 before the run as well, so this check shows that the keyed 1,500 did
    // not reach the store.
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_fya100(), 1000);
}

TEST_F(AssetPoolsScreenTest, AWDAAboveItsMaximumStaysMarkedAndNeverAsks) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // The b/f is stored with its override flag, the pair that ticking 4159 and keying 4112
    // produces on the screen. At 18% the maximum WDA is 1,800. The 9,000 keyed below is far above
    // that, yet it is kept and marked, unlike an FYA, which is cut.
    StorePools(1, [](CPeriodData& d) { d.SetGp_wdv_bf(10000), d.SetOverride_gp_wdvbf(1); });
    auto dialog = Dialog();
    EXPECT_TRUE(Run(dialog, "set 4127 = 9000\nok\n"));
    EXPECT_DOUBLE_EQ(dialog.Money(4127), 9000);
    EXPECT_EQ(dialog.Marker(4108), "*");
    EXPECT_TRUE(dialog.Field(4163)->is_enabled());
    EXPECT_FALSE(agent_.transcript().Contains("Do you want to continue?"));
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 9000);
    // Max. WDA puts the maximum (18% of 10,000) back.
    auto again = Dialog();
    EXPECT_TRUE(Run(again, "push 4163\nok\n"));
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 1800);
    EXPECT_EQ(again.Marker(4108), "");
}

// ---- the AIA held to the CTAP's limit ----

TEST_F(AssetPoolsScreenTest, ThePoolEditedLastIsCutBackToWhatTheLimitLeaves) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));  // limit 1,000,000
    StorePools(1, [](CPeriodData&) {});
    // The pool keyed first keeps its claim and the one keyed last gets the rest. In the first case
    // 1,000,000 less 900,000 leaves the special rate pool 100,000 of its 200,000; in the second
    // 1,000,000 less 300,000 leaves the main pool 700,000. In the third the main pool is itself
    // cut to the limit, so nothing remains for the 50.
    struct Case {
        const char* script;
        double main, special;
    } cases[] = {
        {"set 4171 = 900000\nset 4182 = 200000\nset 4133 = 0\nok\n", 900000, 100000},
        {"set 4182 = 300000\nset 4171 = 800000\nset 4133 = 0\nok\n", 700000, 300000},
        {"set 4171 = 1200000\nset 4182 = 50\nset 4133 = 0\nok\n", 1000000, 0},  // never below 0
        {"set 4171 = 900000\nset 4182 = 200000\nok\n", 900000, 100000},         // the pool keyed last, by OK
    };
    for (const Case& c : cases) {
        // The previous case saved its claims in this record. Without the reset they would open
        // with the next dialog and use up part of the limit before anything is keyed.
        StorePools(1, [](CPeriodData& d) { d.SetGp_aia(0), d.SetGp_add_aia(0), d.SetSp_aia(0), d.SetSp_add_aia(0); });
        auto dialog = Dialog();
        EXPECT_TRUE(Run(dialog, c.script)) << c.script;
        EXPECT_TRUE(agent_.transcript().Contains("Annual Investment Allowance")) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetGp_aia(), c.main) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetSp_aia(), c.special) << c.script;
        // The cut reaches the additions for the AIA as well as the AIA, so the two stay equal when
        // only the additions field was keyed.
        EXPECT_DOUBLE_EQ(Stored(1).GetSp_add_aia(), c.special) << c.script;
    }
}

TEST_F(AssetPoolsScreenTest, AnAcceptedAIAMovesTheAIAUsedByWhatThePoolKeeps) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StorePools(1, [](CPeriodData& d) { d.SetGp_aia(1000), d.SetGp_add_aia(1000); });
    // The CTAP's AIA used has to include the pool's 1,000 before the dialog opens, because it
    // moves by the difference: 1,000 - 1,000 + 4,000 gives 4,000. In the second run 4,000 - 4,000
    // + 3,000 gives 3,000.
    Result(1)->aia_used = 1000;
    auto dialog = Dialog();
    EXPECT_TRUE(Run(dialog, "set 4171 = 4000\nset 4133 = 0\nok\n"));
    EXPECT_DOUBLE_EQ(Result(1)->aia_used, 4000);
    // An AIA below its additions: the AIA used falls by what the pool gives up, the additions stay as keyed.
    auto lower = Dialog();
    EXPECT_TRUE(Run(lower, "set 4142 = 3000\nset 4133 = 0\nok\n"));
    EXPECT_DOUBLE_EQ(Result(1)->aia_used, 3000);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_add_aia(), 4000);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_aia(), 3000);
}

// An AIA above the additions it is claimed on is refused, naming both figures, whether its field is left for
// another or by OK; the cursor stays in it and nothing is stored until it is put right.
TEST_F(AssetPoolsScreenTest, AnAIAAboveItsAdditionsIsRefusedNamingBoth) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StorePools(1, [](CPeriodData&) {});
    // Fields 4171 and 4182 are the additions of the main and special rate pools, 4142 and 4180 the
    // AIA claimed on them. The cases cover leaving the field for another, leaving it by OK, the
    // special rate pool, and an AIA with no additions behind it.
    struct Case {
        const char* script;
        const char* told;
    } cases[] = {
        {"set 4171 = 1005\nset 4142 = 1009\nset 4133 = 0\n",
         "The AIA (General Pool) of 1,009.00 is more than the additions of 1,005.00"},
        {"set 4171 = 1005\nset 4142 = 1009\nok\n",
         "The AIA (General Pool) of 1,009.00 is more than the additions of 1,005.00"},
        {"set 4182 = 20\nset 4180 = 21\nok\n",
         "The AIA (Special rate pool) of 21.00 is more than the additions of 20.00"},
        {"set 4142 = 1\nok\n", "The AIA (General Pool) of 1.00 is more than the additions of 0.00"},
    };
    for (const Case& c : cases) {
        StorePools(1, [](CPeriodData& d) { d.SetGp_aia(0), d.SetGp_add_aia(0), d.SetSp_aia(0), d.SetSp_add_aia(0); });
        auto dialog = Dialog();
        // The script cannot get past the refused field, so process() returns false and the agent
        // reports a failure. The zeros stored before the run must still be there.
        EXPECT_FALSE(Run(dialog, c.script)) << c.script;
        ASSERT_TRUE(agent_.Failure().has_value()) << c.script;  // the cursor stayed in the AIA
        EXPECT_TRUE(agent_.transcript().Contains(c.told)) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetGp_aia(), 0) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetSp_aia(), 0) << c.script;
    }
    // Put right, it is taken: 1,005 of additions, 1,000 of AIA.
    auto dialog = Dialog();
    // The message has to be answered before the field takes a new value. An AIA below its
    // additions is allowed, so 5 of the 1,005 stays unclaimed.
    EXPECT_TRUE(Run(dialog, "set 4171 = 1005\nset 4142 = 1009\nok\nanswer OK\nset 4142 = 1000\nok\n"))
        << (agent_.Failure() ? agent_.Failure()->Message() : "");
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_add_aia(), 1005);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_aia(), 1000);
}

// The transfer from the long-life pool, the override of the b/f and the pooled additions at 100% are kept through
// OK, the field keyed last included, and the screen opens on them again.
TEST_F(AssetPoolsScreenTest, TheTransferTheOverrideAndThePooledAdditionsReopenAsKeyed) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StorePools(1, [](CPeriodData&) {});
    struct Case {
        const char* script;
    } cases[] = {
        {"set 4173 = 1173\ntick 4159\nset 4112 = 5000\nset 4179 = 1179\nok\n"},  // 4179 keyed last
        {"set 4179 = 1179\ntick 4159\nset 4112 = 5000\nset 4173 = 1173\nok\n"},  // 4173 keyed last
    };
    for (const Case& c : cases) {
        // The override is cleared along with the amounts. Otherwise the second case could pass on
        // what the first one stored.
        StorePools(1, [](CPeriodData& d) {
            d.SetSp_fromLLP(0), d.SetPooled_additions_at_100_percent(0), d.SetOverride_gp_wdvbf(0), d.SetGp_wdv_bf(0);
        });
        auto dialog = Dialog();
        EXPECT_TRUE(Run(dialog, c.script)) << c.script << (agent_.Failure() ? agent_.Failure()->Message() : "");
        EXPECT_DOUBLE_EQ(Stored(1).GetSp_fromLLP(), 1173) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetPooled_additions_at_100_percent(), 1179) << c.script;
        EXPECT_EQ(Stored(1).GetOverride_gp_wdvbf(), 1) << c.script;
        EXPECT_DOUBLE_EQ(Stored(1).GetGp_wdv_bf(), 5000) << c.script;
        // A new dialog has none of the first one's field contents, so what it shows must have come
        // through the save. The amounts are compared as displayed, with thousands separators and
        // pence.
        auto again = Dialog();
        EXPECT_TRUE(Run(again, "expect field 4173 = 1,173.00\nexpect field 4179 = 1,179.00\n"
                               "expect field 4159 = ticked\nexpect field 4112 = 5,000.00\nok\n"))
            << c.script << (agent_.Failure() ? agent_.Failure()->Message() : "");
        // The special-rate pool takes the transfer: its c/f is the transfer less its WDA (6% of 1,173 = 70).
        EXPECT_DOUBLE_EQ(Stored(1).GetSp_wdvcf(), 1173 - 70) << c.script;
    }
}

TEST_F(AssetPoolsScreenTest, AnAIARowCutBackKeepsTheCursor) {
    // 1 April 2013 to 31 March 2014 does not straddle; 1 July 2012 to 30 June 2013 straddles 1 January 2013.
    LoadOneCTAP(Day(2012, 7, 1), Day(2013, 6, 30));
    StorePools(1, [](CPeriodData&) {});
    auto dialog = Dialog();
    // The script has no OK, and the cut-back row holds the cursor, so the step to 4133 cannot be
    // carried out and the run fails there.
    EXPECT_FALSE(Run(dialog, "set 4190 = 5000000\nset 4133 = 0\n"));
    ASSERT_TRUE(agent_.Failure().has_value());  // the row was cut back, the cursor stayed in it
    EXPECT_TRUE(agent_.transcript().Contains("window FY1"));
    EXPECT_EQ(dialog.AIARows(), 2);
    // The exact share depends on the days in each window, so only bounds are checked: less than
    // was keyed, but not nil. Field 4171 is the sum of the two rows and has to follow the cut.
    EXPECT_LT(dialog.Money(4190), 5000000);
    EXPECT_GT(dialog.Money(4190), 0);
    EXPECT_DOUBLE_EQ(dialog.Money(4171), dialog.Money(4190) + dialog.Money(4191));
}

// ---- write-off and merge ----

TEST_F(AssetPoolsScreenTest, WritingOffAWholePoolMakesItsWDANil) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    FullYears();
    // The WDA of 144 is 18% of 800. Once the write-off takes the whole 800, no balance is left for
    // an allowance, so the stored 144 has to become 0.
    StorePools(1, [](CPeriodData& d) { d.SetGp_wdv_bf(800), d.SetOverride_gp_wdvbf(1), d.SetGp_wda(144); });
    auto dialog = Dialog();
    EXPECT_TRUE(Run(dialog, "tick 1194\nok\n"));
    EXPECT_DOUBLE_EQ(dialog.Money(1193), 800);
    EXPECT_DOUBLE_EQ(dialog.Money(4127), 0);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_write_off_small_pool_value(), 800);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 0);
    // Above the limit for the period the write-off is asked for; No leaves the pool as it was.
    StorePools(1, [](CPeriodData& d) { d.SetGp_wdv_bf(5000), d.SetGp_write_off_small_pool_value(0); });
    auto above = Dialog();
    EXPECT_TRUE(Run(above, "tick 1194\nanswer No\nok\n"));
    EXPECT_TRUE(agent_.transcript().Contains("small pool write-off is more than the limit"));
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_write_off_small_pool_value(), 0);
}

TEST_F(AssetPoolsScreenTest, MergingMovesTheMotorPoolIntoTheMainPool) {
    LoadOneCTAP(Day(2008, 7, 1), Day(2009, 6, 30));  // reaches the cut-off: the merge is offered
    StorePools(1, [](CPeriodData& d) {
        // The main pool's b/f becomes 10,000 + 3,000 = 13,000, and the motor pool's additions of
        // 500 move across separately. The b/f is taken over although it is marked as overridden.
        d.SetGp_wdv_bf(10000), d.SetOverride_gp_wdvbf(1), d.SetMp_wdv_bf(3000), d.SetMp_add(500);
    });
    auto dialog = Dialog();
    EXPECT_TRUE(Run(dialog, "tick 4154\nok\n"));
    EXPECT_TRUE(dialog.ShowsMotorPool());
    for (long id : {kMotor.bf, kMotor.add, kMotor.disp, kMotor.wda, kMotor.bchg, kMotor.cf})
        EXPECT_DOUBLE_EQ(dialog.Money(id), 0) << id;
    // The motor column stays visible after the merge, but its input fields are disabled, so
    // nothing can be keyed into a pool that has been emptied.
    for (long id : {kMotor.add, kMotor.disp, kMotor.wda, kAllDisposed}) EXPECT_FALSE(dialog.Field(id)->is_enabled());
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->wdv_bf, 13000);
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->add, 500);
    EXPECT_EQ(Result(1)->motor_pool->mergeassets, 1);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wdv_bf(), 13000);
    EXPECT_EQ(Stored(1).GetMp_mergeassets(), 1);
}

// ---- layout ----

struct LayoutCase {
    long start, end;
    bool special, motor;
    // Counts the rows for the windows of a CTAP that straddles a change of the AIA cap. A CTAP
    // under a single cap has 0 here, even though it shows an AIA.
    int rows;
};

class AssetPoolsLayoutTest : public AssetPoolsScreenTest {
protected:
    void Check(const LayoutCase& c) {
        LoadOneCTAP(c.start, c.end);
        StorePools(1, [](CPeriodData&) {});
        auto dialog = Dialog();
        // An empty script confirms nothing, so the run returns false. The dialog can still be
        // asked for the layout it chose from the dates.
        EXPECT_FALSE(Run(dialog, ""));
        EXPECT_EQ(dialog.ShowsSpecialPool(), c.special);
        EXPECT_EQ(dialog.ShowsMotorPool(), c.motor);
        EXPECT_EQ(dialog.AIARows(), c.rows);
        EXPECT_EQ(dialog.Field(kAIAText)->is_visible(), c.special);
        EXPECT_EQ(dialog.Field(kMain.aia)->is_visible(), c.special);
        EXPECT_EQ(dialog.Field(kMotor.wda)->is_visible(), c.motor);
        // With no motor column there is nowhere to key a motor pool, so both pools must carry the
        // merge flag in the session's results.
        if (!c.motor) {
            EXPECT_EQ(Result(1)->general_pool->mergeassets, 1);
            EXPECT_EQ(Result(1)->motor_pool->mergeassets, 1);
        }
        if (c.special) {
            EXPECT_NE(dialog.Marker(kAIAText).find("AIA limit in force"), std::string::npos);
        }
    }
};

TEST_F(AssetPoolsLayoutTest, BeforeTheAIANoSpecialRateColumnNorAIARows) {
    Check({Day(2007, 1, 1), Day(2007, 12, 31), false, true, 0});
}
TEST_F(AssetPoolsLayoutTest, ACTAPReachingTheMotorCutOffKeepsTheMotorColumn) {
    // The CTAP contains 1 April 2009 but no change of the AIA cap, so it has the motor column and
    // no window rows.
    Check({Day(2008, 7, 1), Day(2009, 6, 30), true, true, 0});
}
TEST_F(AssetPoolsLayoutTest, ACTAPStraddlingAChangeOfTheCapHasTwoRowsAndNoMotorColumn) {
    Check({Day(2012, 7, 1), Day(2013, 6, 30), true, false, 2});
}
TEST_F(AssetPoolsLayoutTest, ARecentYearHasOneAIARow) { Check({Day(2023, 1, 1), Day(2023, 12, 31), true, false, 0}); }

TEST_F(AssetPoolsScreenTest, FromACTAPWithTwoAIARowsToOneWithoutTheBlockMovesUp52) {
    // Eighteen months make two CTAPs. The first, to 30 June 2013, straddles 1 January 2013 and has
    // two rows; the second, July to December 2013, lies under one cap and has none.
    LoadComputationClient(Day(2012, 7, 1), Day(2013, 12, 31), {0.5, 0.5});
    StorePools(1, [](CPeriodData&) {});
    StorePools(2, [](CPeriodData&) {});
    auto dialog = Dialog();
    // The form is opened before the run so that its sizes can be taken while the first CTAP is
    // shown. The same window is measured again after the change.
    dialog.OpenForm();
    HWND w = dialog.fp_formwpid();
    ASSERT_EQ(dialog.AIARows(), 2);
    const FormRect form = FormHelper::FormSize(w);
    const FormRect box = FormHelper::ControlRect(w, kPoolsBox);
    const FormRect wda = FormHelper::ControlRect(w, kMain.wda);
    const FormRect ok = FormHelper::ControlRect(w, 1);
    // A row is 26 high and one of the resource's three is unused, which gives 368. Dropping the
    // other two takes off another 52: the form and the box shrink by that much, and the controls
    // below the rows move up by it.
    EXPECT_EQ(form.height, 394 - 26);  // three rows in the resource
    EXPECT_FALSE(Run(dialog, "choose 50126 = #2\n"));
    EXPECT_EQ(dialog.SelectedCTAP(), 2);
    EXPECT_EQ(dialog.AIARows(), 0);
    EXPECT_EQ(FormHelper::FormSize(w).height, form.height - 52);
    EXPECT_EQ(FormHelper::ControlRect(w, kPoolsBox).height, box.height - 52);
    EXPECT_EQ(FormHelper::ControlRect(w, kMain.wda).y, wda.y - 52);
    EXPECT_EQ(FormHelper::ControlRect(w, 1).y, ok.y - 52);
}

// ---- saving ----

TEST_F(AssetPoolsScreenTest, AChangeOfCTAPSavesTheOneLeftAndCancelPersistsNothing) {
    LoadComputationClient(Day(2022, 7, 1), Day(2023, 12, 31), {0.5, 0.5});
    StorePools(1, [](CPeriodData& d) { d.SetGp_wdv_bf(10000), d.SetOverride_gp_wdvbf(1), d.SetGp_wda(1800); });
    StorePools(2, [](CPeriodData&) {});
    auto dialog = Dialog();
    // Choosing the second CTAP saves the first into the dialog's own period data, not into the
    // store. Cancelling afterwards leaves the stored 1,800 and the second CTAP's b/f of 0 alone,
    // while the dialog's copies show 10,000 - 500 = 9,500 carried over.
    EXPECT_FALSE(Run(dialog, "set 4127 = 500\nchoose 50126 = #2\ncancel\nanswer Yes\n"));
    EXPECT_DOUBLE_EQ(dialog.PeriodData().at(1).GetGp_wda(), 500);
    // CTAP 1's c/f changed, so CTAP 2's b/f, WDA and c/f followed it.
    EXPECT_DOUBLE_EQ(dialog.PeriodData().at(2).GetGp_wdv_bf(), 9500);
    const double wda2 = dialog.PeriodData().at(2).GetGp_wda();
    EXPECT_GT(wda2, 0);
    EXPECT_LT(wda2, 9500 * 0.18);  // a short CTAP
    EXPECT_DOUBLE_EQ(dialog.PeriodData().at(2).GetGp_wdvcf(), 9500 - wda2);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 1800);
    EXPECT_DOUBLE_EQ(Stored(2).GetGp_wdv_bf(), 0);

    auto kept = Dialog();
    // The same keying ended by OK persists both CTAPs, including the one that was no longer on the
    // screen.
    EXPECT_TRUE(Run(kept, "set 4127 = 500\nchoose 50126 = #2\nok\n"));
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 500);
    EXPECT_DOUBLE_EQ(Stored(2).GetGp_wdv_bf(), 9500);
    EXPECT_EQ(kept.title(), "Maintain Asset Pools");
}

TEST_F(AssetPoolsScreenTest, WithoutWriteAccessTheScreenShowsAndStoresNothing) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StorePools(1, [](CPeriodData& d) { d.SetGp_wdv_bf(10000), d.SetOverride_gp_wdvbf(1), d.SetGp_wda(1800); });
    // The value differs from the stored 1,800 on purpose. It tells a session put back to its own
    // figures from one merely reloaded from the store.
    Result(1)->general_pool->wda = 1750;  // what the session held before the screen
    bustax::WithdrawWriteAccess(true);
    agent_ = ua::ScriptAgent::FromText("set 4127 = 500\nok\n");
    ua::ScopedAgent scoped(agent_);
    OpenMaintainAssetPools(&g_CTaxCurrency);
    EXPECT_TRUE(agent_.transcript().Contains("write access"));
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(Stored(1).GetGp_wda(), 1800);
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->wda, 1750);  // the blocks back to what they held before the screen
}

// ---- AIA limits ----

class AssetAIALimitsTest : public AssetPoolsScreenTest {
protected:
    static PERIOD_DATA StoredPeriod() {
        // The record starts zeroed and the result of the read is ignored, so a flag and limit of 0
        // stand both for a record without an override and for no record at all.
        PERIOD_DATA p{};
        (void)BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &p,
                                                  g_CTaxCurrency.period_id, 0);
        return p;
    }
    void RunLimits(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script);
        ua::ScopedAgent scoped(agent_);
        EditAssetAIALimits();
    }
};

struct LimitCase {
    const char* script;
    std::int32_t override_flag;
    // The CTAP holds the limit in force, while the period record holds an amount only for an
    // override. Confirming the statutory 200,000 therefore gives 200,000 in the CTAP and 0 in the
    // period.
    double ctap_limit, period_limit;
};

class AssetAIALimitCasesTest : public AssetAIALimitsTest {
protected:
    void Check(const LimitCase& c) {
        LoadOneCTAP(Day(2017, 1, 1), Day(2017, 12, 31));  // statutory 200,000
        RunLimits(c.script);
        EXPECT_FALSE(agent_.transcript().Contains("CTAPs"));  // no leading message for one CTAP
        EXPECT_TRUE(agent_.transcript().Contains("200,000"));
        EXPECT_EQ(Result(1)->aia_limit_override, c.override_flag);
        EXPECT_DOUBLE_EQ(Result(1)->aia_limit, c.ctap_limit);
        const PERIOD_DATA p = StoredPeriod();
        EXPECT_EQ(p.aia_limit_override, c.override_flag);
        EXPECT_DOUBLE_EQ(p.aia_limit, c.period_limit);
    }
};

TEST_F(AssetAIALimitCasesTest, ALimitAboveTheStatutoryOneIsStoredAsAnOverride) {
    Check({"set AIA limit in force = 500000\nok\n", 1, 500000, 500000});
}
TEST_F(AssetAIALimitCasesTest, TheStatutoryLimitConfirmedStoresNoOverride) { Check({"ok\n", 0, 200000, 0}); }

TEST_F(AssetAIALimitsTest, TwoCTAPsConfirmedThenCancelledKeepTheFirstCTAPsValues) {
    LoadComputationClient(Day(2017, 1, 1), Day(2018, 6, 30), {0.66, 0.34});
    // The first answer closes the leading message about the two CTAPs. The first form is then
    // confirmed with 500,000 and the second cancelled, which must not undo what the first
    // confirmation stored.
    RunLimits("answer OK\nset AIA limit in force = 500000\nok\ncancel\n");
    EXPECT_TRUE(agent_.transcript().Contains("This accounting period has 2 CTAPs"));
    EXPECT_EQ(Result(1)->aia_limit_override, 1);
    EXPECT_EQ(Result(2)->aia_limit_override, 0);
    const PERIOD_DATA p = StoredPeriod();
    EXPECT_EQ(p.aia_limit_override, 1);
    EXPECT_DOUBLE_EQ(p.aia_limit, 500000);
    EXPECT_EQ(g_CTaxCurrency.ctap_data, Result(1));  // the chain's head put back
}

TEST_F(AssetAIALimitsTest, ANegativeLimitIsRefusedOnTheField) {
    LoadOneCTAP(Day(2017, 1, 1), Day(2017, 12, 31));
    // The refusal leaves the cursor in the field, so the script fails at this point. Neither the
    // CTAP nor the period record may have taken the flag.
    RunLimits("set AIA limit in force = -1\nok\n");
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(Result(1)->aia_limit_override, 0);
    EXPECT_EQ(StoredPeriod().aia_limit_override, 0);
}

TEST_F(AssetAIALimitsTest, ALimitThatIsNotAnAmountIsRefusedOnTheField) {
    LoadOneCTAP(Day(2017, 1, 1), Day(2017, 12, 31));
    RunLimits("set AIA limit in force = abc\nok\n");
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(Result(1)->aia_limit_override, 0);
}

TEST_F(AssetAIALimitsTest, WithoutWriteAccessNothingIsStored) {
    LoadOneCTAP(Day(2017, 1, 1), Day(2017, 12, 31));
    bustax::WithdrawWriteAccess(true);
    RunLimits("set AIA limit in force = 500000\nok\n");
    bustax::WithdrawWriteAccess(false);
    EXPECT_TRUE(agent_.transcript().Contains("write access"));
    EXPECT_EQ(StoredPeriod().aia_limit_override, 0);
    EXPECT_DOUBLE_EQ(StoredPeriod().aia_limit, 0);
}

TEST_F(AssetAIALimitsTest, TheOptionListsLaunchTakesTheLockAndOpensNothingWhenItIsRefused) {
    LoadOneCTAP(Day(2017, 1, 1), Day(2017, 12, 31));
    const std::uint32_t key = g_CTaxCurrency.client_no;
    // The parent takes the lock before the fork, so the child asks for it as a separate process
    // and has to be refused.
    ASSERT_TRUE(CLogicalLock::GetLock(CLogicalLock::kClientLock, &key, 4));
    // Another holder: the lock is held by a second process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("set AIA limit in force = 500000\nok\n");
        ua::ScopedAgent scoped(agent);
        (void)RunPageLauncher(PageLaunch{"EditAssetAIALimits", {}, nullptr});
        // The child reports through its exit code, because a failed check in its copy of the
        // memory would not reach the parent. _exit ends it without running the exit handlers and
        // static destructors inherited from the test program.
        _exit(agent.transcript().Contains("AIA limit in force") ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the dialog opened without the lock";
    (void)CLogicalLock::ReleaseLock(0, CLogicalLock::kClientLock, &key, 4);
    // With the lock released the same launch must work, which shows that the lock was what stopped
    // the child. The amount differs from the child's 500,000, so the two runs cannot be confused.
    agent_ = ua::ScriptAgent::FromText("set AIA limit in force = 300000\nok\n");
    {
        ua::ScopedAgent scoped(agent_);
        (void)RunPageLauncher(PageLaunch{"EditAssetAIALimits", {}, nullptr});
    }
    EXPECT_EQ(Result(1)->aia_limit_override, 1);
    EXPECT_DOUBLE_EQ(StoredPeriod().aia_limit, 300000);
}

}  // namespace
