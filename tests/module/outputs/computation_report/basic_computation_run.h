// Prints the sections of the printed basic computation for one CTAP in the run's order, with the globals set as the
// run of the printed computation sets them before each CTAP; and reads the printed lines back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "ncd/NCDMemos.h"
#include "records/client/Brokers.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace ctaxtest {

// Sets the globals of a CTAP as the run does before printing it: the CTAP's code, the first-CTAP flag, the copy
// of its result record and the per-CTAP flags cleared.
inline void BeginBasicCTAP(const ctap_datastruct& result, int ctapNo) {
    g_ComputeCTAPCode =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
    g_IsFirstCTAP = ctapNo == 1 ? 1 : 0;
    std::memcpy(&g_CurrentCTAPData, &result, sizeof result);
    SetBasicReportFlag(false);
    g_LossesCarriedBackPrinted = false;
    g_CurrentYearLossesPrinted = false;
}

// The sections from the non-trading income to the non-trade deficits memo, in the run's order (the trade
// computation, the directors' remuneration and the leased cars schedule are other sections). Answers the net
// amount of the tax calculation.
inline double PrintBasicSections(G_CURRENCY* client, CCTAP* ctap, RP_INIT_t* block) {
    const std::int32_t code = g_ComputeCTAPCode;
    PrintNonTradingLoanRelationships(client);
    PrintInvestmentIncome(client);
    PrintOverseasIncome();
    PrintOtherIncome(client);
    PrintTaxedIncome(client);
    PrintIntraGroupIncome();
    PrintLandAndBuildingsIncome(client);
    PrintChargeableGains();
    PrintProfits();
    PrintNonTradeDeductions();
    PrintLossesSetOff();
    PrintChargesPaid(client, code);
    PrintFrankedInvestmentIncome(ctap);
    const double net = PrintCorporationTaxChargeable(block);
    PrintShadowACTMemo();
    PrintManagementExpensesMemo();
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(client);
    const CNCDCTAPData* ncd = period != nullptr && ctap != nullptr ? period->GetCTAPData(ctap->GetCTAPNo()) : nullptr;
    RunUnderlyingRateOfTaxMemo(ncd, block);
    RunNonCorporateDistributionMemo(ncd, block);
    PrintComputationNotes(client->period_id);
    PrintNonTradeDeficitsMemo(client);
    return net;
}

// Every line printed so far, as plain text (headers and footers of pages included).
inline std::vector<std::string> PrintedLines() {
    std::vector<std::string> lines;
    rp_flushlb();
    const std::string text = rp_rendertext(rp_currentreport());
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t nl = text.find('\n', from);
        lines.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The column (1001 to 1003 of the main set) in which a right-justified text ending at `end` stands; 0 elsewhere.
inline int AmountColumn(std::size_t end) {
    switch (end) {
        case 52: return 1001;
        case 64: return 1002;
        case 76: return 1003;
        default: return 0;
    }
}

// The first line holding `label`, from `from` on; npos when none.
inline std::size_t FindLine(const std::vector<std::string>& lines, const std::string& label, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(label) != std::string::npos) return i;
    return std::string::npos;
}

// The column where the amount text stands on the line (0 when the line does not hold it at a column's edge).
inline int ColumnOf(const std::string& line, const std::string& amount) {
    const std::size_t at = line.rfind(amount);
    if (at == std::string::npos) return 0;
    // Positions count characters: rules are multi-byte characters.
    std::size_t end = 0;
    for (std::size_t i = 0; i < at + amount.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++end;
    return AmountColumn(end);
}

}  // namespace ctaxtest
