#pragma once
// The sections of the dimensional tagged computation: the base of every per-CTAP section, the cover sheet, the
// table of contents, the account analysis and the per-CTAP sections in the order the report adds them. A section
// whose content is not part of this version builds nothing, and the framework leaves it out of the document.

#include <string>

#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

// The note key of a CTAP's section: "CTAP" + the CTAP number + "." + the section key ("CTAP2.AnnualProfitsGains").
std::string MakeCTAPNoteKey(CTAPNo ctap, const std::string& sectionKey);

class CCorpTaxSectionCTAP : public CXBRLSection {
public:
    CCorpTaxSectionCTAP(const CCTAPEnumerationSupport& ctap, unsigned flagWord)
        : CXBRLSection(flagWord), ctap_(ctap) {}
    ~CCorpTaxSectionCTAP() override = default;
    void BuildContent(CXBRLReportContext* context) override = 0;
    CTAPNo GetCTAPNo() const { return ctap_.enumVal(); }

private:
    CCTAPEnumerationSupport ctap_;
};

// Company name, title and period.
class CCorpTaxSectionCoverSheet : public CXBRLSection {
public:
    CCorpTaxSectionCoverSheet() : CXBRLSection(3) {}
    void BuildContent(CXBRLReportContext* context) override;
};

// "Contents": the titles of the sections below it that print.
class CCorpTaxSectionTableOfContents : public CXBRLSection {
public:
    CCorpTaxSectionTableOfContents() : CXBRLSection(15) {}
    void BuildContent(CXBRLReportContext* context) override;
};

// The account analysis of one CTAP, or of every CTAP (-1).
class CCorpTaxSectionAccountAnalysis : public CXBRLSection {
public:
    explicit CCorpTaxSectionAccountAnalysis(int ctapNumber) : CXBRLSection(17), ctap_number_(ctapNumber) {}
    void BuildContent(CXBRLReportContext* context) override;
    int GetCTAPNumber() const { return ctap_number_; }

private:
    int ctap_number_;
};

#define CTAX_TAGGED_CTAP_SECTION(Name, Flag)                                               \
    class Name : public CCorpTaxSectionCTAP {                                              \
    public:                                                                                \
        static constexpr unsigned kFlagWord = Flag;                                        \
        explicit Name(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, Flag) {} \
        void BuildContent(CXBRLReportContext* context) override;                           \
    };

CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionSummary, 3)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionCorporationTaxChargeable, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDirectorLoans, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionTradeProfitLoss, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionLeasedExpensiveCars, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionCapitalAllowances, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionBuildingAllowances, 3)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionStructuresAndBuildingsAllowance, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDirectorsRemuneration, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionTradingLosses, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionNotes, 1)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionProfitGain, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionInvestmentIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeficitsNonTradeLoans, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionIntraGroupIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionLandBuildingsIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionPropertyLosses, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOverseasIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionUnfrankedIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOtherIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOtherLosses, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionChargeableGains, 1)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionIntangibleFixedAssetsNonTradingGains, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsTradeProfits, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsNonTradeProfits, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsAndReliefs, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAnnualProfitsGains, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionChargesPaid, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionTaxReliefsAndDeductions, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionShadowACTCalc, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAdvanceCorporationTax, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionManagementExpenses, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionIntangibleFixedAssetsLosses, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionNonCorporateDistributions, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionControlledForeignCompanies, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionLossesDeductionAllowance, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionWarnings, 1)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAboveTheLine, 0)

#undef CTAX_TAGGED_CTAP_SECTION

// The group relief notes: kind 1 claims, 2 surrenders, 3 claims to EUFT, 4 amounts of EUFT surrendered.
class CCorpTaxSectionGroupRelief : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    CCorpTaxSectionGroupRelief(const CCTAPEnumerationSupport& ctap, int kind, bool nonDimensional)
        : CCorpTaxSectionCTAP(ctap, kFlagWord), kind_(kind), non_dimensional_(nonDimensional) {}
    void BuildContent(CXBRLReportContext* context) override;
    int GetKind() const { return kind_; }
    bool IsNonDimensional() const { return non_dimensional_; }

private:
    int kind_;
    bool non_dimensional_;
};
