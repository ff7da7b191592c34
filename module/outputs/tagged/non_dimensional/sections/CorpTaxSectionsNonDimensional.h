#pragma once
// The per-CTAP sections of the non-dimensional tagged computation other than the summary, in the order the report
// adds them under the summary, and the account analysis that follows every CTAP. A section decides in its own build
// whether it prints; one whose content is not part of this version checks its context and prints nothing.

#include <cstdint>
#include <string>

#include "btba/btba010.h"
#include "reportwriter/rp.h"

#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCapitalAllowancesNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCorporationTaxChargeableNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionTradeProfitLossNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionTradingLossesNonDimensional.h"

#define CTAX_NON_DIMENSIONAL_SECTION(Name, Flag)                                         \
    class Name : public CCorpTaxSectionCTAPNonDimensional {                              \
    public:                                                                              \
        static constexpr unsigned kFlagWord = Flag;                                      \
        explicit Name(const CTAPNo& ctap) : CCorpTaxSectionCTAPNonDimensional(ctap, Flag) {} \
        void BuildContent(CXBRLReportContext* context) override;                         \
    };

CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionDirectorLoansNonDimensional, 0)
// The schedule of leased expensive cars; its totals are tagged under `GetLeasedCarsTagName` (code 4): the property
// company's element, the empty name for any other client.
class CCorpTaxSectionLeasedExpensiveCarsNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionLeasedExpensiveCarsNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;
    static std::string GetLeasedCarsTagName(int code, const CCorpTaxReportContextNonDimensional& report);
};
// The building allowances note: registered and titled here, printed by the buildings-allowance module into the
// fragment "BuildAllow" with the note's heading and the id of the CTAP's year context.
class CCorpTaxSectionBuildingAllowancesNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 3;
    explicit CCorpTaxSectionBuildingAllowancesNonDimensional(const CTAPNo& ctap);
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;
    // True when the buildings-allowance module supplies the CTAP's agricultural figures (the result record does not
    // hold them).
    bool ModuleSuppliesAgriculturalFigures(CXBRLReportContext* context);
    const BTBA_REPORT_PARAMETERS& GetReportParameters() const { return parameters_; }
    const std::string& GetHeadingText() const { return heading_; }
    const std::string& GetContextIdText() const { return context_id_; }

private:
    BTBA_REPORT_PARAMETERS parameters_{};
    RP_SESSIONDATA session_{};
    std::string heading_;
    std::string context_id_;
};
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionDirectorsRemunerationNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionNotesNonDimensional, 1)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionProfitGainNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionInvestmentIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionDeficitsNonTradeLoansNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionIntraGroupIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionLandBuildingsIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionPropertyLossesNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionOverseasIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionUnfrankedIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionOtherIncomeNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionOtherLossesNonDimensional, 0)
// A section whose content is another module's report, printed where the framework reaches its fragment.
#define CTAX_NON_DIMENSIONAL_FRAGMENT_SECTION(Name, Flag)                                \
    class Name : public CCorpTaxSectionCTAPNonDimensional {                              \
    public:                                                                              \
        static constexpr unsigned kFlagWord = Flag;                                      \
        explicit Name(const CTAPNo& ctap) : CCorpTaxSectionCTAPNonDimensional(ctap, Flag) {} \
        void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override; \
        void BuildContent(CXBRLReportContext* context) override;                         \
    };
CTAX_NON_DIMENSIONAL_FRAGMENT_SECTION(CCorpTaxSectionChargeableGainsNonDimensional, 1)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionDeductionsNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionDeductionsAndReliefsNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionAnnualProfitsGainsNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionChargesPaidNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionShadowACTCalcNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionAdvanceCorporationTaxNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionManagementExpensesNonDimensional, 0)
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional, 0)
CTAX_NON_DIMENSIONAL_FRAGMENT_SECTION(CCorpTaxSectionNonCorporateDistributionsNonDimensional, 0)
#undef CTAX_NON_DIMENSIONAL_FRAGMENT_SECTION
// The warnings note; the non-corporate distributions module prints its warnings into the fragment
// "NonCorporateDistributionsWarnings".
class CCorpTaxSectionWarningsNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 1;
    explicit CCorpTaxSectionWarningsNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;
};
CTAX_NON_DIMENSIONAL_SECTION(CCorpTaxSectionAboveTheLineNonDimensional, 0)

#undef CTAX_NON_DIMENSIONAL_SECTION

// One kind of group relief of the CTAP: 1 claims, 2 surrenders, 3 claims to EUFT, 4 EUFT surrendered. With
// `ignoreOptions` the section shows even while the options suppress group relief (the group-and-consortium report).
class CCorpTaxSectionGroupReliefNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    CCorpTaxSectionGroupReliefNonDimensional(const CTAPNo& ctap, std::uint32_t kind, bool ignoreOptions)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord), kind_(kind), ignore_options_(ignoreOptions) {}
    void BuildContent(CXBRLReportContext* context) override;
    std::uint32_t GetKind() const { return kind_; }
    bool IgnoresOptions() const { return ignore_options_; }
    // The element of the kind at the index: 0 the tuple, 1 the other company's name, 2 its accounting period, 3 its
    // tax reference, 4 the amount, 5 the total; 15 to 22 the totals of a surrender's losses-available table. Empty
    // (no tag) for any other kind or index.
    std::string GetTagName(int index) const;

private:
    void AddClaimsTable(CCorpTaxReportContextNonDimensional* report, const CTAPReportDataNonDimensional& data,
                        const GroupReliefData& relief);
    void AddLossesAvailableTable(CCorpTaxReportContextNonDimensional* report, const CTAPReportDataNonDimensional& data,
                                 const GroupReliefData& relief);

    std::uint32_t kind_;
    bool ignore_options_;
};

// The account analysis of one CTAP, or of every CTAP (-1), after the CTAPs' sections.
class CCorpTaxSectionAccountAnalysisNonDimensional : public CXBRLSection {
public:
    static constexpr unsigned kFlagWord = 17;
    explicit CCorpTaxSectionAccountAnalysisNonDimensional(std::int32_t ctapNumber)
        : CXBRLSection(kFlagWord), ctap_number_(ctapNumber) {}
    void BuildContent(CXBRLReportContext* context) override;
    std::int32_t GetCTAPNumber() const { return ctap_number_; }

private:
    std::int32_t ctap_number_;
};
