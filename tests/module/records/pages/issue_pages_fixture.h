// A loaded client with a return record and a result record per CTAP, the module's files open and no
// business-tax postings, for the deductions, tax and losses records.
#pragma once

#include "../../computation/computation_fixture.h"

#include <cstring>

#include "records/client/ModuleFiles.h"
#include "records/pages/framework/PageRecords.h"

class ReliefPagesFixture : public ComputationFixture {
protected:
    void SetUp() override {
        ComputationFixture::SetUp();
        OpenModuleFiles();
    }

    void LoadCTAPs(long start, long end, std::initializer_list<double> shares) {
        LoadComputationClient(start, end, shares);
        WithoutPostings();
    }

    static CT600Struct& Return(std::int32_t code) { return *GetCT600StructForCTAP(code); }

    // Profits before other deductions and reliefs as the income section last worked them out.
    static void SetIncomeProfits(std::int32_t code, double amount) {
        Return(code).income.a.loaded = 1;
        Return(code).income.b.loaded = 1;
        Return(code).income.b.ProfitsBeforeOtherDeductions = amount;
    }

    static void Put(std::uint16_t type, std::int32_t code, const FAC_ROW* fields) {
        ASSERT_TRUE(IsStored(WritePageRecord(type, code, 0, fields, "test")));
    }
    static bool Get(std::uint16_t type, std::int32_t code, const FAC_ROW* fields) {
        return ReadPageRecord(type, code, 0, fields, "test") == 0;
    }
};
