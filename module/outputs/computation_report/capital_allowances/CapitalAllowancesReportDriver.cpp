#include "outputs/computation_report/capital_allowances/CapitalAllowancesReportDriver.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/MultipleTrade.h"
#include "btba/btba010.h"
#include "busobjects/PeriodData.h"
#include "computation/ComputationSteps.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/MultipleTradesHelper.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportOutputFile.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "forms/forms.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"

namespace {

constexpr const char* kSource = "CapitalAllowancesReportDriver.cpp";
constexpr const char* kCompletedNotStored = "Report completed; the net capital allowances were not stored";

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// A trade's part of a CTAP's report of a company with several trades: the trade's own pools in place of the
// company's summed ones, its name in the page heading, and the client's trade and period record as they were once
// the part is printed.
class TradePartOfReport {
public:
    TradePartOfReport(const CMultipleTrade& trade, const ctap_datastruct& result)
        : client_(g_CTaxCurrency), trade_(client_.trade_no), period_(g_PeriodData) {
        const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
        client_.trade_no = id;
        std::memcpy(&g_CurrentCTAPData, &result, sizeof g_CurrentCTAPData);
        general_ = result.general_pool != nullptr ? *result.general_pool : ap_data{};
        motor_ = result.motor_pool != nullptr ? *result.motor_pool : ap_data{};
        special_ = result.special_pool != nullptr ? *result.special_pool : ap_data{};
        g_CurrentCTAPData.general_pool = &general_;
        g_CurrentCTAPData.motor_pool = &motor_;
        g_CurrentCTAPData.special_pool = &special_;
        const CCTAPCollection* ctaps =
            client_.account_period != nullptr ? client_.account_period->GetCTAPCollection() : nullptr;
        const bool single = ctaps == nullptr || ctaps->GetNumberOfCTAPs() <= 1;
        LoadOneCTAPPoolsFromPeriodData(GetPeriodData(client_.client_ref, client_.period_id,
                                                     static_cast<int>(result.ctap_no), static_cast<long>(id), single),
                                       &client_, &g_CurrentCTAPData);
        SetCapitalAllowancesReportTrade("Trade: " + trade.GetName());
        SetCapitalAllowancesTableTrade(trade.GetName());
    }
    ~TradePartOfReport() {
        client_.trade_no = trade_;
        g_PeriodData = period_;
        SetCapitalAllowancesReportTrade(std::string());
        SetCapitalAllowancesTableTrade(std::string());
    }
    TradePartOfReport(const TradePartOfReport&) = delete;
    TradePartOfReport& operator=(const TradePartOfReport&) = delete;

private:
    G_CURRENCY& client_;
    std::uint32_t trade_;
    PERIOD_DATA period_;
    ap_data general_{};
    ap_data motor_{};
    ap_data special_{};
};

// The trades of a company with several that were carried on in the CTAP, in trade-id order; empty for a company
// with one trade.
std::vector<CMultipleTrade> TradesOfCTAP(const ctap_datastruct* result) {
    const G_CURRENCY& client = g_CTaxCurrency;
    if (result == nullptr || !MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref)) return {};
    return CMultipleTrade::ReadTrades(client.client_ref, result->ctap_start.GetDay(), result->ctap_end.GetDay());
}

// The report's table of each trade in turn, each headed by the trade's name: on pages of its own (`layout` kOwnPages,
// the report's pages, whose heading names the trade too), or each kept together with its heading (kKeptTogether,
// within another report); then the company's net allowances, the trades' together, stored as a company with one
// trade stores its own. Answers whether the additions on the asset records disagree with the trial balance, the
// company's as a whole.
enum class TradeTables { kOwnPages, kKeptTogether };
bool PrintReportOfEachTrade(const std::vector<CMultipleTrade>& trades, const ctap_datastruct& result,
                            TradeTables layout) {
    double net = 0.0;
    bool first = true;
    for (const CMultipleTrade& trade : trades) {
        if (rp_userquit() != 0) break;
        const TradePartOfReport part(trade, result);
        if (layout == TradeTables::kOwnPages && !first) rp_throwpage();
        first = false;
        std::optional<BufferedSection> kept;
        if (layout == TradeTables::kKeptTogether) kept.emplace();
        net += PrintCapitalAllowancesTable(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
    }
    std::memcpy(&g_CurrentCTAPData, &result, sizeof g_CurrentCTAPData);
    const bool disagree = AdditionsDisagreeWithTrialBalance(g_CTaxCurrency);
    static_cast<void>(StoreCapitalAllowancesNet(net));  // a refusal is reported, and the driver says so when done
    return disagree;
}

}  // namespace

bool PrintCapitalAllowancesOfCTAP(const ctap_datastruct* result) {
    const std::vector<CMultipleTrade> trades = TradesOfCTAP(result);
    if (!trades.empty() && result != nullptr) return PrintReportOfEachTrade(trades, *result, TradeTables::kKeptTogether);
    const BufferedSection kept;
    return PrintCapitalAllowancesReport(nullptr, nullptr);
}

void RunCapitalAllowancesReport(RP_INIT_t* row, ctap_datastruct* result) {
    bool trading = true;
    rp_clearuserquit();
    if (row != nullptr && row->output_file[0] != '\0' &&
        DeleteReportOutputFile(rp_outputfolder(), row->output_file) == ReportFileDeletion::Refused)
        _exgen_error(0, (std::string("The old report file was left in place: ") + row->output_file).c_str(), 0,
                     kSource, __LINE__);
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) wrapper->BeginReport(row);
    // Each page opens with the company, the report's title and the CTAP's dates; each CTAP starts a page of its own.
    rp_throwpage();
    rp_setheader(PrintCapitalAllowancesReportHeader);
    rp_setpage(g_LastReportLastPage > 0 ? g_LastReportLastPage : 1);
    if (row != nullptr && (row->output_flags & kRpOutputShow) != 0) rp_initshow();
    else dsp("Report in progress...");
    const long start = result != nullptr ? result->ctap_start.GetDay() : 0;
    const long end = result != nullptr ? result->ctap_end.GetDay() : 0;
    if (wrapper != nullptr) wrapper->SetReportPeriod(7, g_CTaxCurrency.client_ref, start, end, 1);
    if (result != nullptr && g_CTaxCurrency.account_period != nullptr) {
        const CCTAP* ctap =
            g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(result->ctap_no));
        if (ctap != nullptr && !ctap->GetIsTrading()) trading = false;
    }
    const std::vector<CMultipleTrade> trades = TradesOfCTAP(result);
    double netAllowances = 0.0, balancingCharges = 0.0;
    const bool disagree = !trades.empty() && result != nullptr
                              ? PrintReportOfEachTrade(trades, *result, TradeTables::kOwnPages)
                              : PrintCapitalAllowancesReport(&netAllowances, &balancingCharges);
    // The buildings allowances of the CTAP (the structures and buildings, each with its allowance, and their total),
    // as the printed computation shows them after the table.
    if (result != nullptr && trades.empty() && rp_userquit() == 0 && !HasBuildingAllowanceFigures(result)) {
        RP_SESSIONDATA session{};
        const BTBA_REPORT_PARAMETERS parameters = MakeBuildingsAllowanceParameters(g_CTaxCurrency, &session);
        static_cast<void>(  // the number of lines printed
            btba010_report_core(&parameters, static_cast<int>(result->ctap_no & 0xFF),
                                result->building_allowances_flag == 'Y' ? 0 : 1));
    }
    if (disagree && trading) {
        if (wrapper != nullptr) wrapper->SetReportPeriod(8, g_CTaxCurrency.client_ref, start, end, 1);
        rp_bufferon(-1, 0);
        PrintWarningsHeading();
        PrintCapitalAllowancesAdditionsCheck();
        rp_bufferoff(0);
    }
    rp_throwpage();
    rp_setheader(nullptr);
    const bool stopped = rp_userquit() != 0;
    rp_clearuserquit();
    if (wrapper != nullptr) wrapper->EndReport();
    if (stopped) dsp("Report aborted");
    else if (!NetAllowancesStoredByLastReport()) dsp(kCompletedNotStored);
    else dsp("Report completed");
}
