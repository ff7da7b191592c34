// A loaded client with one CTAP for the printed computation's sections: the run's globals set for the CTAP, a
// report started afresh, and the printed lines read back.
#pragma once

#include "../../computation/steps_fixture.h"

#include <string>
#include <vector>

#include "basic_computation_run.h"
#include "records/client/CTAPAccessors.h"
#include "reportwriter/rp.h"

class BasicSectionsTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        rp_reset();
    }
    void TearDown() override {
        basic::DestroySets();
        rp_reset();
        StepsFixture::TearDown();
    }

    // One CTAP from `start` to `end` whose figures are apportioned whole to it.
    void LoadCTAP(long start, long end) {
        LoadOneCTAP(start, end);
        Result(1)->row_factor = 1.0;
        Result(1)->trading_days_fraction = 1.0;
        Result(1)->period_share = 1.0;
        Result(1)->ctap_start.SetDay(static_cast<std::int32_t>(start));
        Result(1)->ctap_end.SetDay(static_cast<std::int32_t>(end));
    }

    // The run's globals for the first CTAP, from its result record as it now stands.
    static void Begin() { ctaxtest::BeginBasicCTAP(*Result(1), 1); }

    static std::vector<std::string> Lines() { return ctaxtest::PrintedLines(); }
    static std::string Text() {
        std::string all;
        for (const std::string& l : Lines()) all += l + "\n";
        return all;
    }
    static CT600Struct& Return() { return *GetCT600StructForCTAP(6); }

    // A business-tax posting with a description, in the CTAP.
    void Post(std::uint32_t type, double amount, const char* description, long date,
              std::uint32_t kind = kPostingKindSpecific, std::int32_t tag = 0) {
        POSTING p{};
        p.kind = kind;
        p.entry = kBtEntry;
        p.posting_type = type;
        p.number = ++number_ + 100;
        p.amount = amount;
        p.date = static_cast<std::uint32_t>(date);
        p.tag = tag;
        std::snprintf(p.description, sizeof p.description, "%s", description);
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }
};
