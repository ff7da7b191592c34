// The untagged notes of the non-dimensional tagged computation: the user's notes and the warnings of a CTAP, and the
// account analysis that follows every CTAP's sections.

#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "ncd/NCDAccountPeriod.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "records/client/Brokers.h"

namespace {
constexpr const char* kNCDWarningsFragment = "NonCorporateDistributionsWarnings";
}  // namespace

// ---- Notes ---------------------------------------------------------------------------------------------------------

void CCorpTaxSectionNotesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CorpTaxCalcNotes* notes = CTAPDataOf(report).notes;
    if (notes == nullptr || notes->has_notes == 0) return;
    StartNote(report, SectionKey::Notes, " Notes ", " - Notes");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(80, 17);
    // The framework escapes the text wherever it writes it.
    for (const std::string& line : notes->lines) table->CreateRow()->AddValue(0, line);
    table->CreateRow();
}

// ---- Warnings ------------------------------------------------------------------------------------------------------

void CCorpTaxSectionWarningsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcWarnings* warnings = data.warnings;
    // The option that switches the additions warning off leaves out the whole note.
    if (warnings == nullptr || report->OptionsModel.getSCAAW()) return;
    const bool additions = warnings->additions_warning != 0;
    const bool distributions = warnings->ncd_warnings != 0;
    if (!additions && !distributions && !tagged::HasUnallocatedAccounts(data.tradeProfitLoss)) return;
    StartNote(report, SectionKey::Warnings, " *** WARNINGS ***", " - Warnings");
    static_cast<void>(tagged::AddWarningsTables(*this, *warnings, data.tradeProfitLoss, additions, distributions,
                                                kNCDWarningsFragment));  // the tables stay in the section
}

void CCorpTaxSectionWarningsNonDimensional::PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) {
    if (name != kNCDWarningsFragment) return;
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&report->ClientRecord);
    CNCDCTAPData* data = period != nullptr ? period->Get(static_cast<int>(GetCTAPNo())) : nullptr;
    if (data == nullptr) return;  // the module's data went since the note was built
    // The note's heading stands for the memo's title; the printed computation's copy keeps its own.
    const bool suppressed = data->GetSuppressTitle();
    data->SetSuppressTitle(true);
    RunNCDWarningsMemo(data, context->GetRPInit());
    data->SetSuppressTitle(suppressed);
}

// ---- Account analysis ----------------------------------------------------------------------------------------------

void CCorpTaxSectionAccountAnalysisNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = CCorpTaxReportContextNonDimensional::GetReportContext(context);
    const AccountsExpenseTotalsSource& source = report->AccountsExpenses;
    if (!tagged::HasAccountAnalysis(source)) return;
    const std::string number = report->RegisterNote(SectionKey::AccountAnalysis);
    CreateSubHeading(number + " ACCOUNT ANALYSIS");
    SetSectionTitle("Note " + number + " - Account Analysis");
    const auto tradeName = [report](long id) {
        const CCorpTaxReportContextNonDimensional::Trade* trade = report->FindTrade(id);
        return trade != nullptr ? trade->GetName() : std::string();
    };
    // Trading CTAPs only: a selected total is apportioned over the period's trading days.
    static_cast<void>(tagged::AddAccountAnalysisTables(
        *this, source, ctap_number_, report->GetCTAPDayCounts(static_cast<CTAPNo>(ctap_number_), false), tradeName));
}
