// Every CTAP of a dimensional tagged report carries its losses deduction allowance and controlled foreign
// companies records, each filled from its own CTAP; a wrapper failing for one CTAP leaves that CTAP's record empty
// and reported, and the other CTAPs whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sections_fixture.h"
#include "busobjects/ControlledForeignCompanies.h"
#include "busobjects/LossesDeductionAllowance.h"
#include "helpers/kqerror.h"
#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"

namespace {

using Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper;
using Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper;
using taggedtest::SectionsReport;

// What the test reads of a CTAP's two records while the report context still holds them.
struct Seen {
    // A missing record leaves this false and the fields below at their defaults, since the
    // callback in Collect returns before reading further.
    bool present = false;
    bool ownCTAP = false;
    double deductionAllowance = 0;
    std::size_t companies = 0;
    double cfcCharge = 0;
};

// The failure limits are static on the wrappers and outlive a test, so this class lifts them after
// every test, even one that stopped at a failed assertion.
class TaggedReportDataRecordsTest : public TaggedSectionsTest {
protected:
    void TearDown() override {
        ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(-1);
        CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(-1);
        TaggedSectionsTest::TearDown();
    }

    // Stores one company whose charge sits in amounts[6], the figure the tests read back as
    // cfc_charge_total. A failed ASSERT_TRUE returns from this helper only; the calling test
    // carries on.
    static void StoreCompany(CTAPNo ctap, double charge) {
        ControlledForeignCompaniesWrapper wrapper(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, ctap);
        Orba::Tax::Wrappers::ControlledForeignCompanyWrapper c;
        c.number = 1;
        c.texts[0] = "Offshore Ltd";
        c.texts[3] = "Other exemption";
        c.amounts[6] = charge;
        ASSERT_TRUE(wrapper.StoreCompany(c));
    }

    // Collects every CTAP of the period; `afterFirst` runs once the first CTAP's record was collected.
    std::map<CTAPNo, Seen> Collect(const std::function<void()>& afterFirst = {}) {
        // The callback fills this map by reference. Indexing it creates the entry even when a
        // record is missing, so its size counts the CTAPs that were collected.
        std::map<CTAPNo, Seen> seen;
        // The build function adds nothing, because the records are read in setUp, before it is
        // called.
        SectionsReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0, [](SectionsReport&, CXBRLSection*, CTAPNo) {});
        report.setUp = [&](CTAPReportData& d, CTAPNo ctap) {
            Seen& s = seen[ctap];
            s.present = d.lossesDeductionAllowance != nullptr && d.controlledForeignCompanies != nullptr;
            if (!s.present) return;
            // These compare pointers, not contents: each record must refer to the very CTAP and
            // return that the report's own data holds.
            s.ownCTAP = d.lossesDeductionAllowance->ctap == d.ctap && d.controlledForeignCompanies->ctap == d.ctap &&
                        d.lossesDeductionAllowance->return_record == d.returnRecord;
            s.deductionAllowance = d.lossesDeductionAllowance->deduction_allowance.values[3];
            s.companies = d.controlledForeignCompanies->cfc_list.size();
            s.cfcCharge = d.controlledForeignCompanies->cfc_charge_total;
            // At this point CTAP 1 is collected and CTAP 2 is not, so whatever afterFirst changes
            // takes effect from CTAP 2 on.
            if (ctap == CTAPNo_1 && afterFirst) afterFirst();
        };
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(report.Process(nullptr));
        return seen;
    }
};

TEST_F(TaggedReportDataRecordsTest, EachCTAPHasItsOwnRecords) {
    LoadTwoCTAPs();  // 2022, then 90 days of 2023
    // Only CTAP 2 gets a company, so a record filled from the wrong CTAP would show in the counts
    // of both.
    StoreCompany(CTAPNo_2, 1500.0);
    const std::map<CTAPNo, Seen> seen = Collect();
    ASSERT_EQ(seen.size(), 2u);
    const Seen& first = seen.at(CTAPNo_1);
    const Seen& second = seen.at(CTAPNo_2);
    ASSERT_TRUE(first.present);
    ASSERT_TRUE(second.present);
    EXPECT_TRUE(first.ownCTAP);
    EXPECT_TRUE(second.ownCTAP);
    EXPECT_DOUBLE_EQ(first.deductionAllowance, 5000000.0);
    // 5,000,000 * 90 / 365 is 1,232,876.712..., so the expected value also requires rounding to
    // two decimals.
    EXPECT_DOUBLE_EQ(second.deductionAllowance, 1232876.71);  // 90/365 of five million
    EXPECT_EQ(first.companies, 0u);
    EXPECT_EQ(second.companies, 1u);
    EXPECT_DOUBLE_EQ(second.cfcCharge, 1500.0);
}

TEST_F(TaggedReportDataRecordsTest, AWrapperFailingForOneCTAPLeavesTheOthersWhole) {
    LoadTwoCTAPs();
    // Both CTAPs have a company, so a count of 0 for the first can only come from the failure.
    StoreCompany(CTAPNo_1, 700.0);
    StoreCompany(CTAPNo_2, 1500.0);
    kq::ClearErrors();
    // The limits are set after the companies are stored, as StoreCompany uses the same wrapper
    // class, and before Collect, which reads CTAP 1 first.
    ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(0);
    CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(2);
    // Lifting both limits once CTAP 1 is collected confines the failure to that CTAP.
    const std::map<CTAPNo, Seen> seen = Collect([] {
        ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(-1);
        CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(-1);
    });
    ASSERT_EQ(seen.size(), 2u);  // the failing CTAP is still reported
    const Seen& first = seen.at(CTAPNo_1);
    const Seen& second = seen.at(CTAPNo_2);
    // A failed read still leaves a record object, only without figures, so the pointers are
    // expected to be set.
    ASSERT_TRUE(first.present);
    EXPECT_DOUBLE_EQ(first.deductionAllowance, 0.0);
    EXPECT_EQ(first.companies, 0u);
    EXPECT_DOUBLE_EQ(first.cfcCharge, 0.0);
    ASSERT_TRUE(second.present);
    EXPECT_DOUBLE_EQ(second.deductionAllowance, 1232876.71);
    EXPECT_EQ(second.companies, 1u);
    EXPECT_DOUBLE_EQ(second.cfcCharge, 1500.0);
    // The flags gather over all reports, so neither the order of the messages nor other errors
    // among them matter.
    bool cfcReported = false;
    bool allowanceReported = false;
    for (const kq::ErrorReport& r : kq::Errors()) {
        cfcReported |= r.message.find("Controlled foreign companies could not be read") != std::string::npos;
        allowanceReported |= r.message.find("losses deduction allowance could not be worked out") != std::string::npos;
    }
    EXPECT_TRUE(cfcReported);
    EXPECT_TRUE(allowanceReported);
}

TEST(TaggedReportDataRecordsRelease, ReleasingARecordFreesBothAndEmptiesIt) {
    CTAPReportData data;
    // The records are made with new because ReleaseCTAPReportData takes over freeing them; the
    // test must not delete them itself.
    data.lossesDeductionAllowance = new LossesDeductionAllowanceReportData(nullptr, nullptr, nullptr);
    data.controlledForeignCompanies = new ControlledForeignCompaniesData(nullptr, nullptr, nullptr);
    EXPECT_FALSE(data.IsEmpty());
    ReleaseCTAPReportData(data);
    EXPECT_TRUE(data.IsEmpty());
}

}  // namespace
