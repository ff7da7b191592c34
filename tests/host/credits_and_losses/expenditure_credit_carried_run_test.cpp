// A large company's R&D expenditure credit used once across its periods (CTA 2009 s.104N): what step 1 sets against
// the period's corporation tax is not carried forward as well, and Edit > Bring Forward brings into the next period
// only what the period's return carries forward, however often it is run. Keyed on the credit's page (page 71) of
// LONG03 (1 July 2022 to 31 December 2023, two CTAPs, large), on the enhanced expenditure page's R&D form, the R&D
// entry or the tax reconciliation page, followed to `ctax compute --json`, the credit's entry in the next period and
// both electronic returns (the schema and HMRC's rules).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "credits_and_losses_fixture.h"

namespace {

using namespace ctaxtest;
using credits_and_losses::CreditsAndLossesTest;
using credits_and_losses::kBringForward;
using credits_and_losses::kBringForwardAgain;
using nlohmann::json;

constexpr const char* kRdecFirstYear = " --period 2023-12-31";
constexpr const char* kRdecSecondYear = " --period 2024-12-31";
// 500,000 of qualifying expenditure on CTAP 2 (1 July to 31 December 2023), on the credit's page.
constexpr const char* kRdecPage71 = "ctap 2\npage 71\nset 50210 = 500,000\nok\n";

class RdecCarriedRunTest : public CreditsAndLossesTest {
protected:
    // LONG03 with a period after it (calendar 2024, the accounts of the long period's), alone in a practice file.
    // With `bare`, 2024 has neither pools brought forward nor postings: the import then works out the long period's
    // pools from its assets (so 2023 takes its allowances) and Edit > Bring Forward carries them into 2024.
    fs::path Years(bool bare = false) {
        json company = DemoClient("LONG03");
        json next = company["periods"][0];
        next.erase("assets");
        if (bare) {
            next.erase("pools_brought_forward");
            next.erase("postings");
        }
        next["ctaps"] = json::array({company["periods"][0]["ctaps"][0]});
        next["ctaps"][0]["summary"].erase("more_than_one_return");
        next["start"] = "2024-01-01";
        next["end"] = "2024-12-31";
        company["periods"].push_back(next);
        return Write("years.json", PracticeOf(company).dump());
    }

    // A data folder of its own beside the test's, with the years imported.
    fs::path Folder(const std::string& name, bool bare = false) {
        const fs::path dir = dir_.string() + "_" + name;
        written_.push_back(dir);
        EXPECT_EQ(Ctax("init " + Q(dir)).code, 0);
        EXPECT_EQ(Ctax("import " + Q(dir) + " " + Q(Years(bare))).code, 0);
        return dir;
    }

    // Runs `keys` on LONG03's period; the transcript in *transcript when asked for.
    Result Keyed(const fs::path& dir, const char* period, const std::string& keys, std::string* transcript = nullptr) {
        const fs::path file = dir.string() + "_transcript.txt";
        written_.push_back(file);
        fs::remove(file);
        const Result r = Ctax("run " + Q(dir) + " --client LONG03" + period + " --script " +
                              Q(Write("keys.key", keys)) + " --transcript " + Q(file));
        if (transcript != nullptr) *transcript = Slurp(file);
        return r;
    }

    // 2024's credit brought forward as its R&D form shows it: the expenditure credit (L20) and the notional tax (L5).
    void ExpectBroughtForward(const fs::path& dir, const std::string& credit, const std::string& notional) {
        const Result r = Keyed(dir, kRdecSecondYear,
                               "page 12\npush 20056\nexpect field 39909 = " + credit + "\nexpect field 39910 = " +
                                   notional + "\ncancel\ncancel\nleave\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out;
    }

    // The figures of a period's CTAPs as `ctax compute --json` prints them.
    json Computed(const fs::path& dir, const char* period) {
        const Result r = Ctax("compute " + Q(dir) + " --client LONG03" + period + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"] : json::array();
    }

    // The electronic return of LONG03's CTAP starting `from` of the period ending `period`, as the return viewer
    // makes it for the CTAP chosen in the navigation panel (`ctap`); its file in `*message`.
    std::string RdecReturn(const fs::path& dir, const std::string& period, int ctap, const std::string& from,
                           fs::path* message) {
        const std::string client = "LONG03 --period " + period;
        EXPECT_EQ(Ctax("compute " + Q(dir) + " --client " + client).code, 0);
        fs::remove_all(dir / "Temp");
        const Result r = Ctax("run " + Q(dir) + " --client " + client + " --script " +
                              Q(Write("view.key", "ctap " + std::to_string(ctap) +
                                                      "\nmenu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                                      "untick 10004\nok\nexpect form CT600 Return Viewer\n"
                                                      "push Close\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (fs::exists(dir / "Temp"))
            for (const auto& e : fs::directory_iterator(dir / "Temp")) {
                const std::string text = e.path().extension() == ".xml" ? Slurp(e.path()) : "";
                if (text.find("<From>" + from + "</From>") != std::string::npos) {
                    *message = e.path();
                    return text;
                }
            }
        ADD_FAILURE() << "no return for the CTAP from " << from;
        return "";
    }

    // The expected figures of 2024 once `credit` comes in (53,768.00 unless given): 62,447.00 of tax, of which the
    // credit takes all it can at step 1, leaving the rest to pay (8,679.00 after 53,768.00).
    static void Expect2024(const json& ctaps, double credit = 53768.0) {
        ASSERT_EQ(ctaps.size(), 1u) << ctaps;
        const json& ctap = ctaps[0];
        EXPECT_NEAR(ctap["tax_payable"].get<double>(), 62447.0, 0.005) << ctap;
        EXPECT_NEAR(ctap["research_and_development_credit"].get<double>(), credit, 0.005) << ctap;
        EXPECT_NEAR(ctap["tax_outstanding"].get<double>(), 62447.0 - credit, 0.005) << ctap;
    }
};

// LONG03 with a period after it (calendar 2024, the accounts of the long period's). 500,000 of qualifying expenditure
// on CTAP 2 (1 July to 31 December 2023): a credit of 20% = 100,000, a receipt of the trade. Step 1 sets 46,232.00
// of it against the CTAP's corporation tax (184,928 at 25%, L45), leaving 53,768.00; the credit's net value after
// notional tax at 25% is 75,000, above what is left, so step 2 withholds no notional tax, and step 3 (no PAYE and NIC
// keyed) carries the 53,768.00 forward (L150). Edit > Bring Forward brings in those 53,768.00 and no more, however
// often it is run: no notional tax (L5) and a credit of 53,768.00 (L20). 2024's corporation tax of 62,447.00 takes
// them at step 1 and 62,447.00 - 53,768.00 = 8,679.00 is left to pay; 2024 carries nothing on. 100,000 of credit
// used once: 46,232.00 + 53,768.00.
TEST_F(RdecCarriedRunTest, TheCreditLeftAfterStep1IsAllThatIsBroughtForward) {
    const fs::path dir = Folder("years");
    Result r = Keyed(dir, kRdecFirstYear, std::string(kRdecPage71) + "leave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    fs::path message;
    const std::string xml = RdecReturn(dir, "2023-12-31", 2, "2023-07-01", &message);
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "100000.00") << xml;
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "46232.00") << xml;
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "53768.00") << xml;
    ExpectFileable(message, dir.string(), written_, {"9113", "9965"});

    for (const char* keys : {kBringForward, kBringForwardAgain}) {
        SCOPED_TRACE(keys);
        r = Keyed(dir, kRdecSecondYear, keys);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        ExpectBroughtForward(dir, "53,768.00", "0.00");
        Expect2024(Computed(dir, kRdecSecondYear));
    }
    fs::path later;
    const std::string laterXml = RdecReturn(dir, "2024-12-31", 1, "2024-01-01", &later);
    EXPECT_EQ(ElementText(laterXml, "TotalCarriedForwardToNextAP"), "(none)") << laterXml;
    ExpectFileable(later, dir.string() + "_2024", written_, {"9113", "9965"});
}

// The session that keys the credit works with it at once: the page-71 save leaves the CTAP to be computed again and
// the client is read again, so the Tax Calculation page of CTAP 2 shows the profits with the credit's receipt in them
// (184,928, tax 46,232.00) and not the figures worked out before it was keyed (84,928 and 20,615.51 after marginal
// relief). A page that then computes CTAP 1 alone (the Tax Calculation page confirmed) does not mark the period
// computed with what CTAP 2 carried forward before step 1 took the tax, and a later session that opens the period
// computes it whole: Edit > Bring Forward brings in the 53,768.00 that step 1 leaves, not the 25,000 of notional tax
// and 75,000 of credit the page stored before the computation.
TEST_F(RdecCarriedRunTest, TheSessionThatKeysTheCreditComputesWithIt) {
    const fs::path dir = Folder("session");
    const json before = Computed(dir, kRdecFirstYear);
    std::string t;
    Result r = Keyed(dir, kRdecFirstYear,
                     std::string(kRdecPage71) +
                         "page 7\nexpect field 8009 = 184,928.00\nexpect field 17947 = 46,232.00\ncancel\n"
                         "ctap 1\npage 7\nok\nctap 2\npage 7\nexpect field 17947 = 46,232.00\ncancel\nleave\n",
                     &t);
    ASSERT_EQ(r.code, 0) << r.err << r.out << t;
    // A later session that opens the period and leaves it.
    r = Keyed(dir, kRdecFirstYear, "leave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Keyed(dir, kRdecSecondYear, kBringForward, &t);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(t.find("has not been computed"), std::string::npos) << t;
    ExpectBroughtForward(dir, "53,768.00", "0.00");
    Expect2024(Computed(dir, kRdecSecondYear));
    // The credit keyed changed CTAP 2 alone; the period computed afresh gives what the session left.
    const json after = Computed(dir, kRdecFirstYear);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NEAR(after[1]["research_and_development_credit"].get<double>(), 46232.0, 0.005) << after[1];
}

// The credit keyed into a period computed before, and Edit > Bring Forward run straight after, without a computation
// between: on page 71, as the qualifying expenditure of page 12's R&D form (company size Large), on the R&D entry
// (Edit > Research and Development) and through the tax reconciliation page's R&D button. Each brings in what keying,
// computing and then bringing forward brings in (53,768.00 and no notional tax; 2024 the same figures to the last),
// and running it twice changes nothing.
TEST_F(RdecCarriedRunTest, ACreditBroughtForwardStraightAfterItIsKeyedIsWhatStep1Leaves) {
    const fs::path reference = Folder("reference");
    ASSERT_EQ(Keyed(reference, kRdecFirstYear, std::string(kRdecPage71) + "leave\n").code, 0);
    ASSERT_EQ(Ctax("compute " + Q(reference) + " --client LONG03" + kRdecFirstYear).code, 0);
    ASSERT_EQ(Keyed(reference, kRdecSecondYear, kBringForward).code, 0);
    const json expected = Computed(reference, kRdecSecondYear);
    ASSERT_NO_FATAL_FAILURE(Expect2024(expected));

    const struct {
        const char* route;
        const char* keys;
    } keyings[] = {
        {"page71", "ctap 2\npage 71\nset 50210 = 500,000\nok\nleave\n"},
        {"page12", "ctap 2\npage 12\ntick 1129\npush 20056\nset 39907 = 500,000\nok\nok\nleave\n"},
        {"entry", "ctap 2\nmenu 39998\nset 39907 = 500,000\nok\nleave\n"},
        {"page10", "ctap 2\npage 10\npush 1167\nset 39907 = 500,000\nok\nok\nleave\n"},
    };
    for (const auto& k : keyings) {
        SCOPED_TRACE(k.route);
        const fs::path dir = Folder(k.route);
        ASSERT_EQ(Ctax("compute " + Q(dir) + " --client LONG03" + kRdecFirstYear).code, 0);
        Result r = Keyed(dir, kRdecFirstYear, k.keys);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        for (const char* keys : {kBringForward, kBringForwardAgain}) {
            SCOPED_TRACE(keys);
            std::string t;
            r = Keyed(dir, kRdecSecondYear, keys, &t);
            ASSERT_EQ(r.code, 0) << r.err << r.out;
            EXPECT_EQ(t.find("has not been computed"), std::string::npos) << t;
            EXPECT_NE(t.find("Above the Line | Brought forward"), std::string::npos) << t;
            ExpectBroughtForward(dir, "53,768.00", "0.00");
            EXPECT_EQ(Computed(dir, kRdecSecondYear), expected);
        }
    }
}

// A keying of the credit stopped (as a kill stops it) once its figures were stored and before the computation after
// it: the next command stores the figures whole, and the period is left as changed since it was computed, holding
// what the R&D entry stores as carried forward before step 1 (25,000 of notional tax, 75,000 of credit). Edit > Bring
// Forward computes the period itself, as a computation would, says so and brings in the 53,768.00 step 1 leaves; run
// again, it has nothing to compute and changes nothing; 2024's return passes the schema and HMRC's rules. Where the
// period cannot be computed (another session has it open) the run says so and brings nothing, until it can.
TEST_F(RdecCarriedRunTest, ABringForwardComputesAPeriodLeftChangedSinceItWasComputed) {
    const fs::path reference = Folder("reference");
    ASSERT_EQ(Keyed(reference, kRdecFirstYear, std::string(kRdecPage71) + "leave\n").code, 0);
    ASSERT_EQ(Ctax("compute " + Q(reference) + " --client LONG03" + kRdecFirstYear).code, 0);
    ASSERT_EQ(Keyed(reference, kRdecSecondYear, kBringForward).code, 0);
    const json expected = Computed(reference, kRdecSecondYear);

    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the period held by another session" : "the period free");
        const fs::path dir = Folder(held ? "held" : "free");
        const auto locks = [&dir] {
            std::set<std::string> names;
            if (fs::exists(dir / "locks"))
                for (const auto& e : fs::directory_iterator(dir / "locks")) names.insert(e.path().string());
            return names;
        };
        const std::set<std::string> imported = locks();
        ASSERT_EQ(Ctax("compute " + Q(dir) + " --client LONG03" + kRdecFirstYear).code, 0);
        // The lock file of the long period: the one its computation added.
        std::string periodLock;
        for (const std::string& name : locks())
            if (imported.count(name) == 0) periodLock = name;
        ASSERT_FALSE(periodLock.empty());
        Result r;
        {
            ScopedEnv stop("CTAX_TEST_STOP_AT_COMMIT_STEP", "2");
            r = Keyed(dir, kRdecFirstYear, "ctap 2\nmenu 39998\nset 39907 = 500,000\nok\nleave\n");
        }
        ASSERT_EQ(r.code, 128 + SIGKILL) << r.err << r.out;
        r = Ctax("clients " + Q(dir));
        EXPECT_NE(r.err.find("they have now been stored whole"), std::string::npos) << r.err;

        std::string t;
        if (held) {
            const int fd = ::open(periodLock.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            {
                ScopedEnv wait("CTAX_LOCK_WAIT_MS", "200");
                r = Keyed(dir, kRdecSecondYear, kBringForward, &t);
            }
            ::close(fd);
            ASSERT_EQ(r.code, 0) << r.err << r.out;
            EXPECT_NE(t.find("has changed since it was computed and could not be computed again"), std::string::npos)
                << t;
            EXPECT_EQ(t.find("Above the Line"), std::string::npos) << t;
            ExpectBroughtForward(dir, "0.00", "0.00");
        }
        r = Keyed(dir, kRdecSecondYear, kBringForward, &t);  // a refused run left the period not brought forward
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(t.find("Previous period (ending  31/12/2023) | Computed again"), std::string::npos) << t;
        ExpectBroughtForward(dir, "53,768.00", "0.00");
        EXPECT_EQ(Computed(dir, kRdecSecondYear), expected);

        r = Keyed(dir, kRdecSecondYear, kBringForwardAgain, &t);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_EQ(t.find("Computed again"), std::string::npos) << t;
        ExpectBroughtForward(dir, "53,768.00", "0.00");
        EXPECT_EQ(Computed(dir, kRdecSecondYear), expected);
        if (held) continue;
        fs::path message;
        const std::string xml = RdecReturn(dir, "2023-12-31", 2, "2023-07-01", &message);
        EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "46232.00") << xml;
        EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "53768.00") << xml;
        ExpectFileable(message, dir.string(), written_, {"9113", "9965"});
        fs::path later;
        const std::string laterXml = RdecReturn(dir, "2024-12-31", 1, "2024-01-01", &later);
        EXPECT_EQ(ElementText(laterXml, "TotalCarriedForwardToNextAP"), "(none)") << laterXml;
        ExpectFileable(later, dir.string() + "_2024", written_, {"9113", "9965"});
    }
}

// 500,000 of qualifying expenditure keyed on CTAP 1 (1 July 2022 to 30 June 2023): a credit of 100,000, a receipt of
// the trade, so that CTAP 1's profits are 168,472 + 100,000 = 268,472 and its tax 55,025.72 (274 days at 19% and 91
// at 25%, no marginal relief). Step 1 sets 55,025.72 of the credit against it, leaving 44,974.28; the credit's net
// value after notional tax (100,000 less 20,495.90 at the CTAP's 20.49590% = 79,504.10) is above what is left, so
// step 2 withholds nothing and step 3 carries 44,974.28 forward (L150). CTAP 2 (1 July to 31 December 2023) brings in
// those 44,974.28 and not the 79,504.10 of credit and 20,495.90 of notional tax the page works out before step 1:
// step 1 sets them against its 20,615.51 of tax, which leaves nothing to pay, and it carries 24,358.77 forward, what
// Edit > Bring Forward brings into 2024 (no notional tax); 2024's 62,447.00 of tax takes them at step 1 and
// 38,088.23 is left to pay. 100,000 of credit used once: 55,025.72 + 20,615.51 + 24,358.77. The same whichever CTAP's
// page is saved first (CTAP 2's page holding figures before CTAP 1's credit is keyed, or saved again after it), and
// a second computation changes nothing.
TEST_F(RdecCarriedRunTest, ACreditKeyedOnTheFirstCTAPComesIntoTheSecondAsStep1LeavesIt) {
    const struct {
        const char* name;
        const char* keys;
    } keyings[] = {
        {"first", "ctap 1\npage 71\nset 50210 = 500,000\nok\nleave\n"},
        {"second-first", "ctap 2\npage 71\nok\nctap 1\npage 71\nset 50210 = 500,000\nok\nleave\n"},
        {"second-after", "ctap 1\npage 71\nset 50210 = 500,000\nok\nctap 2\npage 71\nok\nleave\n"},
    };
    for (const auto& k : keyings) {
        SCOPED_TRACE(k.name);
        const fs::path dir = Folder(k.name);
        Result r = Keyed(dir, kRdecFirstYear, k.keys);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        const json ctaps = Computed(dir, kRdecFirstYear);
        ASSERT_EQ(ctaps.size(), 2u) << ctaps;
        EXPECT_NEAR(ctaps[0]["tax_payable"].get<double>(), 55025.72, 0.005) << ctaps[0];
        EXPECT_NEAR(ctaps[0]["research_and_development_credit"].get<double>(), 55025.72, 0.005) << ctaps[0];
        EXPECT_NEAR(ctaps[1]["tax_payable"].get<double>(), 20615.51, 0.005) << ctaps[1];
        EXPECT_NEAR(ctaps[1]["research_and_development_credit"].get<double>(), 20615.51, 0.005) << ctaps[1];
        EXPECT_NEAR(ctaps[1]["tax_outstanding"].get<double>(), 0.0, 0.005) << ctaps[1];
        EXPECT_EQ(Computed(dir, kRdecFirstYear), ctaps);  // computed again: the same figures

        fs::path first;
        const std::string firstXml = RdecReturn(dir, "2023-12-31", 1, "2022-07-01", &first);
        EXPECT_EQ(ElementText(firstXml, "RDECclaimForThisAccountingPeriod"), "100000.00") << firstXml;
        EXPECT_EQ(ElementText(firstXml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "55025.72") << firstXml;
        EXPECT_EQ(ElementText(firstXml, "TotalCarriedForwardToNextAP"), "44974.28") << firstXml;
        ExpectFileable(first, dir.string(), written_, {"9113", "9965"});
        fs::path second;
        const std::string secondXml = RdecReturn(dir, "2023-12-31", 2, "2023-07-01", &second);
        EXPECT_EQ(ElementText(secondXml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "20615.51")
            << secondXml;
        EXPECT_EQ(ElementText(secondXml, "TotalCarriedForwardToNextAP"), "24358.77") << secondXml;
        ExpectFileable(second, dir.string() + "_ctap2", written_, {"9113", "9965"});

        r = Keyed(dir, kRdecSecondYear, kBringForward);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        ExpectBroughtForward(dir, "24,358.77", "0.00");
        Expect2024(Computed(dir, kRdecSecondYear), 24358.77);  // 38,088.23 left to pay
    }
}

// The credit cut after it was brought forward: 500,000 of expenditure keyed on CTAP 1 brings 24,358.77 into 2024,
// as above. CTAP 1's expenditure is then keyed as 73,726: a credit of 20% = 14,745.20, a receipt of the trade, and
// CTAP 1's corporation tax on its 168,472 + 14,745 = 183,217 of profits (well above 14,745.20 at any rate of the
// period) takes the whole of it at step 1: nothing goes on to CTAP 2, nothing is carried forward. Edit > Bring
// Forward run again into 2024 brings the credit as nothing (no credit, no notional tax): 2024's 62,447.00 of tax is
// left whole to pay, never 62,447.00 - 24,358.77; its return passes the schema and HMRC's rules.
TEST_F(RdecCarriedRunTest, ACreditAllUsedInTheFirstCTAPAfterItWasCutIsBroughtForwardAsNothing) {
    const fs::path dir = Folder("cut");
    Result r = Keyed(dir, kRdecFirstYear, "ctap 1\npage 71\nset 50210 = 500,000\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Keyed(dir, kRdecSecondYear, kBringForward);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    ExpectBroughtForward(dir, "24,358.77", "0.00");

    r = Keyed(dir, kRdecFirstYear, "ctap 1\npage 71\nset 50210 = 73,726\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json first = Computed(dir, kRdecFirstYear);
    ASSERT_EQ(first.size(), 2u) << first;
    EXPECT_NEAR(first[0]["research_and_development_credit"].get<double>(), 14745.20, 0.005) << first[0];
    EXPECT_GT(first[0]["tax_payable"].get<double>(), 14745.20) << first[0];
    EXPECT_NEAR(first[1]["research_and_development_credit"].get<double>(), 0.0, 0.005) << first[1];
    fs::path message;
    const std::string xml = RdecReturn(dir, "2023-12-31", 1, "2022-07-01", &message);
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "14745.20") << xml;
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "14745.20") << xml;
    EXPECT_NEAR(Amount(xml, "TotalCarriedForwardToNextAP"), 0.0, 0.005) << xml;
    ExpectFileable(message, dir.string(), written_, {"9113", "9965"});

    std::string said;
    r = Keyed(dir, kRdecSecondYear, kBringForwardAgain, &said);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(said.find("Above the Line | Nothing to bring forward"), std::string::npos) << said;
    ExpectBroughtForward(dir, "0.00", "0.00");
    Expect2024(Computed(dir, kRdecSecondYear), 0.0);
    fs::path laterMessage;
    const std::string laterXml = RdecReturn(dir, "2024-12-31", 1, "2024-01-01", &laterMessage);
    EXPECT_EQ(ElementText(laterXml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "(none)") << laterXml;
    ExpectFileable(laterMessage, dir.string() + "_2024", written_, {"9113", "9965"});
}

}  // namespace

namespace {

// The same credit where 2023 takes its capital allowances (the pools worked out from the assets) and 2024 has no
// disallowed entertaining: CTAP 2's profits are 174,418, its tax at 25% 43,604.50, all set off at step 1, leaving
// 56,395.50 (the net value after notional tax, 75,000, is more: nothing withheld at step 2), carried forward. Edit >
// Bring Forward brings those 56,395.50 into 2024, whose tax is 61,401.84 (profits 245,856 at 25% = 61,464.00 less
// marginal relief of (250,000 - 245,856) x 3/200 = 62.16), so 61,401.84 - 56,395.50 = 5,006.34 is left to pay:
// 43,604.50 + 56,395.50 = 100,000 used once.
TEST_F(RdecCarriedRunTest, TheCreditLeftAfterStep1ComesInWhereTheYearTakesItsAllowances) {
    const fs::path dir = Folder("bare", true);
    ASSERT_EQ(Keyed(dir, kRdecFirstYear, std::string(kRdecPage71) + "leave\n").code, 0);
    const json long03 = Computed(dir, kRdecFirstYear);
    ASSERT_EQ(long03.size(), 2u) << long03;
    EXPECT_NEAR(long03[1]["tax_payable"].get<double>(), 43604.50, 0.005) << long03[1];
    EXPECT_NEAR(long03[1]["research_and_development_credit"].get<double>(), 43604.50, 0.005) << long03[1];
    EXPECT_NEAR(long03[1]["tax_outstanding"].get<double>(), 0.0, 0.005) << long03[1];
    for (const char* keys : {kBringForward, kBringForwardAgain}) {
        const Result r = Keyed(dir, kRdecSecondYear, keys);
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        ExpectBroughtForward(dir, "56,395.50", "0.00");
        const json year = Computed(dir, kRdecSecondYear);
        ASSERT_EQ(year.size(), 1u) << year;
        EXPECT_NEAR(year[0]["tax_payable"].get<double>(), 61401.84, 0.005) << year[0];
        EXPECT_NEAR(year[0]["research_and_development_credit"].get<double>(), 56395.50, 0.005) << year[0];
        EXPECT_NEAR(year[0]["tax_outstanding"].get<double>(), 5006.34, 0.005) << year[0];
    }
}

}  // namespace
