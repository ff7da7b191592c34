#pragma once
// The entries of the tagged computation and of the reports that share its report context, run from rows of the
// module's report table, and the form that chooses the CTAP of a tagged computation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

// Output words of a report row: report the current CTAP without asking; post the tax and refresh the data-mining
// record (report mode 3).
inline constexpr std::uint32_t kTaggedOutputCurrentCTAP = 0x58430003;
inline constexpr std::uint32_t kTaggedOutputPostAndMine = 0x58430002;
// The option-word bit the tagged computation sets.
inline constexpr std::uint32_t kTaggedOptionBit = 4;
inline constexpr const char* kCompaniesOnlyText = "Option available for limited companies only";

// The tagged computation: one CTAP or every CTAP (rows 0 and 16).
void RunTaggedComputationReport(RP_INIT_t* row);
// The tagged computation of the current CTAP, always dimensional (row 8).
void RunTaggedComputationForCurrentCTAP(RP_INIT_t* row);
// The reports that share the report context over every CTAP (rows 15, 17 and 18).
void RunLoansToParticipatorsReport(RP_INIT_t* row);
void RunGroupAndConsortiumReport(RP_INIT_t* row);
void RunStructuresAndBuildingsReport(RP_INIT_t* row);

class CXBRLReport;

// One run of a tagged report between the reporting wrapper's run brackets: the report is built, processed and
// destroyed. A build that fails (an invalid report context or any other exception) is reported and writes no
// output of the run; a null report builds nothing. False when the report failed or its outputs were not written.
[[nodiscard]] bool RunTaggedReport(RP_INIT_t* row, const std::function<std::unique_ptr<CXBRLReport>()>& build);

// True when the date is on or after legislation date 115 (the dimensional family).
bool UsesDimensionalTaxonomy(long date);

// The follow-up of the tagged computation: posting the tax, refreshing a CTAP's data-mining record and
// recomputing a CTAP's CT600 capital allowances. The entries call these; tests may replace them to watch.
struct TaggedComputationFollowUp {
    void (*writeTaxPostings)(G_CURRENCY* client, long ctapCode);
    // Refreshes the CTAP's record and, when it has a result record, notes the recalculation with its end date.
    void (*refreshDataMining)(std::uint32_t clientNo, std::int32_t ctapCode);
    void (*updateCapitalAllowances)(int ctapCode);
};
TaggedComputationFollowUp& GetTaggedComputationFollowUp();
// Back to the module's own follow-up.
void ResetTaggedComputationFollowUp();

inline constexpr int kSelectCtapDialog = 31088;
inline constexpr long kSelectCtapPicker = 50052;
inline constexpr long kSelectCtapGroupAll = 50053;

// "Corporation Tax Computation Print": the CTAP picker and "Group all Corporation Tax Accounting Periods".
class CCorpTaxReportSelectCtap : public fp_FORM {
public:
    CCorpTaxReportSelectCtap(const PMCO_INT_REF& client, long periodStart, long periodEnd);
    ~CCorpTaxReportSelectCtap() override;
    // Selects the CTAP when the picker holds more than one.
    void SetSelectedCTAP(CTAPNo ctap);
    CTAPNo GetSelectedCTAP() const;
    bool IsGroupAllTicked() const { return tick_.get(); }
    // The tick greys the picker while it is set.
    long field_pushed(long field, bool& flag) override;

    fp_CTAPPICKER_FIELD& Picker() { return picker_; }

private:
    fp_CTAPPICKER_FIELD picker_;
    fp_TICK_FIELD tick_;
};
