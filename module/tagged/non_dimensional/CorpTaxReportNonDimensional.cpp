/*
 * Builds the section tree of a tagged tax computation, either for one chosen CTAP or for those in
 * the client's list that can be collected. BuildSections adds the cover sheet and the contents,
 * then has context_ collect a CTAP before any of its sections is added, and takes the report date
 * from that CTAP's end. AddCTAPSections hangs a summary below the contents and the CTAP's other
 * sections below that summary. The hidden period tags come last, once context_ has done its
 * collecting.
 */
#include "tagged/non_dimensional/CorpTaxReportNonDimensional.h"

#include "bustaxperiod/AccountPeriod.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "tagged/TaggedReportConstants.h"
#include "tagged/TaggedReportDate.h"
#include "tagged/dimensional/CorpTaxReport.h"
#include "tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"
#include "tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

// A chosenCTAPCode of 0 means no single CTAP: BuildSections then walks the list. context_ is given
// the same code as chosen_.
CCorpTaxReportNonDimensional::CCorpTaxReportNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode)
    : CXBRLReport(kProductionSoftwareName, kNonDimensionalTaxonomyName, kNonDimensionalSchemaLocation),
      context_(client, chosenCTAPCode),
      chosen_(chosenCTAPCode) {
    // The prefix set for the elements is the one bound to the namespace on the next line; change
    // both together, or elements carry a prefix not declared here.
    SetElementPrefix(kNonDimensionalElementPrefix);
    AddNamespace(kNonDimensionalElementPrefix, kNonDimensionalNamespace);
}

CCorpTaxReportNonDimensional::~CCorpTaxReportNonDimensional() = default;

// Passes the global g_CTaxCurrency on with the date, not the copy of the client that context_
// holds.
void CCorpTaxReportNonDimensional::SetReportDate(const fpw_DATE_VALUE& date) { SetTaggedReportDate(&g_CTaxCurrency, date); }

void CCorpTaxReportNonDimensional::BuildSections() {
    SetReportTitle(kTaggedComputationTitle);
    AddSection(new CCorpTaxSectionCoverSheetNonDimensional());
    // Kept because the summaries and the account analysis are attached beneath it.
    CXBRLSection* contents = AddSection(new CCorpTaxSectionTableOfContentsNonDimensional());
    if (chosen_ != 0) {
        const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(chosen_, false);
        // The test for an invalid CTAP comes first, so context_ is never asked to collect one. If
        // either test fails, the report gets neither CTAP sections nor an account analysis.
        if (ctap != CTAPNo_Invalid && context_.CollectCTAPData(ctap)) {
            // Without a data record only the date is left unset; the sections are still added.
            if (const ctap_datastruct* result = GetCTAPDataForCTAP(chosen_); result != nullptr)
                SetReportDate(result->ctap_end);
            AddCTAPSections(ctap, contents);
            AddSubSection(contents, new CCorpTaxSectionAccountAnalysisNonDimensional(static_cast<std::int32_t>(ctap)));
        }
    } else {
        const ctap_datastruct* result = GetCTAPDataForCTAP(6);
        // Two cursors move in step, the CTAP number and its record in the linked list, and the
        // shorter of the two ends the loop.
        for (CCTAPEnumerationSupport ctap(CTAPNo_1); ctap.IsValid() && result != nullptr; ++ctap) {
            if (context_.CollectCTAPData(ctap.enumVal())) {
                SetReportDate(result->ctap_end);
                AddCTAPSections(ctap.enumVal(), contents);
            }
            // Advances even when the CTAP was not collected; otherwise the next CTAP would be
            // paired with the wrong record and take its end date.
            result = result->next;
        }
        // -1 stands in place of a CTAP number when none was chosen. This section is added even if
        // the loop collected nothing.
        AddSubSection(contents, new CCorpTaxSectionAccountAnalysisNonDimensional(-1));
    }
    context_.AddPeriodHiddenTags();
}

void CCorpTaxReportNonDimensional::AddCTAPSections(CTAPNo ctap, CXBRLSection* contents) {
    CXBRLSection* summary = AddSubSection(contents, new CCorpTaxSectionSummaryNonDimensional(ctap));
    auto add = [&](CXBRLSection* section) { AddSubSection(summary, section); };
    add(new CCorpTaxSectionCorporationTaxChargeableNonDimensional(ctap));
    add(new CCorpTaxSectionDirectorLoansNonDimensional(ctap));
    add(new CCorpTaxSectionTradeProfitLossNonDimensional(ctap));
    add(new CCorpTaxSectionLeasedExpensiveCarsNonDimensional(ctap));
    add(new CCorpTaxSectionCapitalAllowancesNonDimensional(ctap));
    add(new CCorpTaxSectionBuildingAllowancesNonDimensional(ctap));
    add(new CCorpTaxSectionDirectorsRemunerationNonDimensional(ctap));
    add(new CCorpTaxSectionTradingLossesNonDimensional(ctap));
    add(new CCorpTaxSectionNotesNonDimensional(ctap));
    add(new CCorpTaxSectionProfitGainNonDimensional(ctap));
    add(new CCorpTaxSectionInvestmentIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionDeficitsNonTradeLoansNonDimensional(ctap));
    add(new CCorpTaxSectionIntraGroupIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionLandBuildingsIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionPropertyLossesNonDimensional(ctap));
    add(new CCorpTaxSectionOverseasIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionUnfrankedIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionOtherIncomeNonDimensional(ctap));
    add(new CCorpTaxSectionOtherLossesNonDimensional(ctap));
    add(new CCorpTaxSectionChargeableGainsNonDimensional(ctap));
    add(new CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional(ctap));
    add(new CCorpTaxSectionDeductionsNonDimensional(ctap));
    add(new CCorpTaxSectionDeductionsAndReliefsNonDimensional(ctap));
    add(new CCorpTaxSectionAnnualProfitsGainsNonDimensional(ctap));
    add(new CCorpTaxSectionChargesPaidNonDimensional(ctap));
    add(new CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional(ctap));
    add(new CCorpTaxSectionShadowACTCalcNonDimensional(ctap));
    add(new CCorpTaxSectionAdvanceCorporationTaxNonDimensional(ctap));
    add(new CCorpTaxSectionManagementExpensesNonDimensional(ctap));
    add(new CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional(ctap));
    add(new CCorpTaxSectionNonCorporateDistributionsNonDimensional(ctap));
    // One group relief section for each kind from 1 to 4, so four in a row.
    for (std::uint32_t kind = 1; kind <= 4; ++kind) add(new CCorpTaxSectionGroupReliefNonDimensional(ctap, kind, false));
    add(new CCorpTaxSectionWarningsNonDimensional(ctap));
    add(new CCorpTaxSectionAboveTheLineNonDimensional(ctap));
}
