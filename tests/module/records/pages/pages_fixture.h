// A loaded client with a return record and a result record per CTAP and no business-tax postings (so that a
// computation run leaves the figures a test puts into the result records), the pages' module-wide state cleared,
// and helpers to read and put page records and to run keying scripts.
#pragma once

#include "../../computation/computation_fixture.h"

#include <cstdlib>
#include <string>

#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ModuleFiles.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "recordstore/kqini.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "winctl/window.h"

class PagesFixture : public ComputationFixture {
protected:
    void SetUp() override {
        ComputationFixture::SetUp();
        ResetCompanyInformationState();
        ResetIncomeState();
        ResetSummaryState();
        g_PeriodData = PERIOD_DATA{};
    }

    void TearDown() override {
        ua::SetAgent(nullptr);
        wp_destroyall();
        ResetCompanyInformationState();
        ResetIncomeState();
        ResetSummaryState();
        g_PeriodData = PERIOD_DATA{};
        ComputationFixture::TearDown();
    }

    // A period of one CTAP (2021) or two (18 months from 1 January 2021); codes 6 and 7.
    // The module's files are open, as while the module runs.
    void LoadOneCTAP() {
        LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        WithoutPostings();
        OpenModuleFiles();
    }
    void LoadTwoCTAPs() {
        LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
        WithoutPostings();
        OpenModuleFiles();
    }

    // Does a record of the type exist for the CTAP code; `fields` (when given) receives its fields.
    static bool RecordExists(std::uint16_t type, std::int32_t code, const FAC_ROW* fields = nullptr) {
        static const FAC_ROW none[] = {{}};
        return ReadPageRecord(type, code, 0, fields != nullptr ? fields : none, "test") == kBsOk;
    }

    // Stores one page record with the fields given (not through any page).
    static void PutRecord(std::uint16_t type, std::int32_t code, const FAC_ROW* fields) {
        ASSERT_TRUE(IsStored(WritePageRecord(type, code, 0, fields, "test")));
    }

    // The path of the small page layout kept with the report writer.
    static std::string TestLayoutPath() {
        const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
        return std::string(root != nullptr ? root : ".") + "/platform/reportwriter/layouts/income_test.layout";
    }
};
