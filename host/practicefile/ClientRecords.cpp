#include "practicefile/Writers.h"

#include "base/shown.h"
#include "btba/btba010.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/CorpLoan.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/Declaration.h"
#include "busobjects/GroupReliefClaim.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "busobjects/PeriodData.h"
#include "busobjects/UITF40Adjustment.h"
#include "bustax/assetfiles.h"
#include "bustax/clientindex.h"
#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxaccounts/PostingCodes.h"
#include "capassets/CGTDevuCalculation.h"
#include "companyinfo/CompanyDetails.h"
#include "ctax/transactions.h"
#include "helpers/kqhelpers.h"
#include "ncd/NCDAccountPeriod.h"
#include "practice/addressbook.h"
#include "practice/agent.h"
#include "practicefile/AccountGroups.h"
#include "practicefile/KeptCarryBacks.h"
#include "practicefile/PostingFiles.h"
#include "practicefile/RecordFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"

namespace host::practicefile {

namespace {

// The client's earlier records, file by file, and its client index entry (under `replacedId` when the import gives
// the client's id in another case).
[[nodiscard]] bool RemoveEarlierRecords(const ClientSpec& c, std::uint32_t number, const std::string& replacedId,
                                        const char* db, std::string* error) {
    const std::string chart = c.chart;
    // The client's earlier records go first: each file's range of the client's keys.
    const auto byNumber = [&](char* k) { std::memcpy(k, &number, 4); };
    const auto ofNumber = [&](const char* r) { return Word(r) == number; };
    const auto every = [](const char*) { return true; };
    // The files of the business objects and neighbouring modules: keyed by client kind and number, or by number.
    const auto kindAndNumber = [&](char* k) {
        k[0] = static_cast<char>(kClientKindCompany);
        std::memcpy(k + 1, &number, 4);
    };
    const auto ofKindAndNumber = [&](const char* r) {
        return static_cast<unsigned char>(r[0]) == kClientKindCompany && Word(r + 1) == number;
    };
    struct Range {
        const char* file;
        int recordLength;
        int keyLength;
        bool kindAndNumber;
    };
    // A file the record store knows by name, with the lengths its known-file table gives.
    const auto known = [](const char* file, bool kindAndNumber) {
        Range r{file, 0, 0, kindAndNumber};
        recordstore::KnownFileLengths(file, &r.recordLength, &r.keyLength);
        return r;
    };
    const Range ranges[] = {
        {taxdata::periodindex::kFileName, taxdata::periodindex::RecordLength(), taxdata::periodindex::KeyLength(),
         false},
        {kCompanyDetailsFile, kCompanyDetailsRecordLength, kCompanyDetailsKeyLength, true},
        // The practice manager's address book: an address the file no longer gives must not stay on the return.
        known(kAddressBookFile, true),
        {kCapAssResultsFile, kCapAssResultsRecordLength, kCapAssResultsKeyLength, true},
        {kNCDDataFile, kNCDDataRecordLength, kNCDDataKeyLength, true},
        {kBuildingsAllowancesFile, kBuildingsAllowancesRecordLength, kBuildingsAllowancesKeyLength, false},
        {kBuildingsAllowanceAssetsFile, kBuildingsAllowanceAssetsRecordLength, kBuildingsAllowanceAssetsKeyLength,
         false},
        {kStructuresAndBuildingsFile, kStructuresAndBuildingsRecordLength, kStructuresAndBuildingsKeyLength, false},
        {kCorpTradingLossesFile, kCorpTradingLossesRecordLength, kCorpTradingLossesKeyLength, false},
        {kCorpTradingLossesReliefsFile, kCorpTradingLossesReliefsRecordLength, kCorpTradingLossesReliefsKeyLength,
         false},
        {kBusinessSizeFile, kBusinessSizeRecordLength, kBusinessSizeKeyLength, false},
        // The trades, and the parts of the UITF40 adjustment allocated to them.
        {kMultipleTradeFile, kMultipleTradeRecordLength, kMultipleTradeKeyLength, false},
        {kTradeUITF40AllocationFile, kTradeUITF40AllocationRecordLength, kTradeUITF40AllocationKeyLength, false},
        {kTradeBuildingsAllowancesFile, kTradeBuildingsAllowancesRecordLength, kTradeBuildingsAllowancesKeyLength,
         false},
        // The period data of the client's CTAPs: pools brought forward that the new file no longer gives are gone.
        {kPeriodDataFile, kPeriodDataRecordLength, kPeriodDataKeyLength, false},
        {kPeriodPoolsDataFile, kPeriodPoolsDataRecordLength, kPeriodPoolsDataKeyLength, false},
        {kUITF40File, kUITF40RecordLength, kUITF40KeyLength, false},
        {kCorpLoanFile, kCorpLoanRecordLength, kCorpLoanKeyLength, false},
        {kCorpLoanParticipantsFile, kCorpLoanParticipantsRecordLength, kCorpLoanParticipantsKeyLength, false},
        {kGroupReliefClaimsFile, kGroupReliefClaimsRecordLength, kGroupReliefClaimsKeyLength, false},
        {kDeclarationFile, kDeclarationRecordLength, kDeclarationKeyLength, false},
        known(kClientTransactionsFile, true),
    };
    // A buildings-allowances file of an earlier data folder takes the current layout before its range is read.
    int deleted = btba010_upgrade_figures_file();
    for (const Range& r : ranges) {
        if (deleted != kBsOk) break;
        if (r.kindAndNumber)
            deleted = DeleteRange(db, r.file, r.recordLength, r.keyLength, kindAndNumber, ofKindAndNumber, every);
        else
            deleted = DeleteRange(db, r.file, r.recordLength, r.keyLength, byNumber, ofNumber, every);
    }
    // The shares of the accounts among the trades; a file of an earlier data folder is keyed without the director.
    if (deleted == kBsOk) {
        deleted = DeleteRange(db, kTradeAllocationFile, kTradeAllocationRecordLength, kTradeAllocationKeyLength,
                              byNumber, ofNumber, every);
        if (deleted != kBsOk)
            deleted = DeleteRange(db, kTradeAllocationFile, kTradeAllocationRecordLength,
                                  kTradeAllocationKeyLengthWithoutDirector, byNumber, ofNumber, every);
    }
    // The client's fixed asset register: its standing records in the chart's client asset file and their figures in
    // the individual-assets table under the chart and the client's period ids.
    if (deleted == kBsOk)
        deleted = DeleteRange(
            db, bustax::ClientAssetFileName(chart.c_str()), kClientAssetRecordLength, kClientAssetKeyLength,
            [&](char* k) {
                std::memcpy(k, &kAssetRecordKind, 4);
                std::memcpy(k + 4, &number, 4);
            },
            [&](const char* r) { return Word(r) == kAssetRecordKind && Word(r + 4) == number; }, every);
    if (deleted == kBsOk) {
        char chartKey[5] = {};
        strncpy2(chartKey, chart.c_str(), sizeof chartKey);
        const std::uint32_t firstPeriod = number * 100;
        deleted = DeleteRange(
            db, kAssetPeriodTableFile, kAssetPeriodTableRecordLength, kAssetPeriodTableKeyLength,
            [&](char* k) {
                std::memcpy(k, chartKey, sizeof chartKey);
                std::memcpy(k + 5, &firstPeriod, 4);
            },
            [&](const char* r) {
                return std::memcmp(r, chartKey, sizeof chartKey) == 0 && Word(r + 5) >= firstPeriod &&
                       Word(r + 5) < firstPeriod + 100;
            },
            every);
    }
    if (deleted == kBsOk) deleted = DeleteClientChartRecords(chart.c_str(), number);
    if (deleted == kBsOk)
        deleted = DeleteRange(db, postingcodes::FileName(chart), postingcodes::RecordLength(),
                              postingcodes::KeyLength(), byNumber, ofNumber, every);
    if (deleted == kBsOk) {
        taxdata::clientdetails::UseFile file(nullptr, kBtModeNormal, kSource);
        if (file.get() != nullptr)
            deleted = taxdata::clientdetails::DeleteClient(file.get(), number, kSource, __LINE__);
        else if (file.status() != kBsFileNotFound)
            deleted = file.status();
    }
    // The client index entry under the client's id (as it was, when the import gives it in another case).
    if (deleted == kBsOk) deleted = clientindex::Remove(replacedId.empty() ? c.id : replacedId, number);
    if (deleted != kBsOk) {
        // A file the system would not let the import open or write names the cause: the status would only say
        // "input/output error".
        const bool named = !recordstore::FirstStorageFailure().empty() || !recordstore::LastWriteFailure().empty();
        *error = WithWriteFailure("cannot remove the earlier records of " + c.id +
                                  (named ? std::string() : std::string(" (") + recordstore::StatusText(deleted) + ")"));
        return false;
    }
    return true;
}

// The client's own records: the client index and business record, name, address, agent, chart accounts and
// mappings, posting code, company details and client details.
[[nodiscard]] bool WriteClientDetails(const ClientSpec& c, std::uint32_t number, const char* code, std::string* error) {
    const PMCO_INT_REF ref{kClientKindCompany, number};
    const std::string chart = c.chart;
    int status = WriteClientDatabaseRecord(c.id.c_str(), number, 1, 0);
    if (status == kBsOk) status = WriteClientBusinessType(number, c.business_type, c.subtype);
    if (status != kBsOk) {
        *error = "cannot write the client index for " + c.id;
        return false;
    }
    if (!taxdata::bo::SetBusinessName(ref, c.name.c_str())) {
        *error = "cannot write the name of " + c.id;
        return false;
    }
    if (!c.address.empty()) {
        unsigned char record[kAddressRecordSize] = {};
        const int offsets[6] = {0, 41, 82, 123, 149, 170};
        const int widths[6] = {41, 41, 41, 26, 21, 9};
        for (size_t i = 0; i < c.address.size() && i < 6; ++i)
            strncpy2(reinterpret_cast<char*>(record) + offsets[i], c.address[i].c_str(), widths[i]);
        if (WriteAddressBookEntry(number, 16, 0, record) != kBsOk) {
            *error = "cannot write the address of " + c.id;
            return false;
        }
    }
    // The practice's agent acting for the company; a company the file gives none has none.
    if (!SetClientPmAgent(ref, c.agent, error)) {
        *error = c.id + ": " + *error;
        return false;
    }

    // Chart: the chart-level markers of every group, then the client's own accounts and mappings.
    status = EnsureChartGroupMarkers(chart.c_str(), 10, std::vector<int>(kGroups.begin(), kGroups.end()));
    std::map<int, std::vector<BT_ORBA_ACCOUNT>> groups;
    for (size_t i = 0; i < c.accounts.size() && status == kBsOk; ++i) {
        const AccountSpec& a = c.accounts[i];
        status = WriteChartAccount(chart.c_str(), number, a.number, a.sub_account, a.description.c_str());
        if (a.group != 0) groups[a.group].push_back(BT_ORBA_ACCOUNT{a.number, a.sub_account, 0, 0});
    }
    const std::uint32_t recordType = c.subtype == 1 ? 11 : 10;
    for (auto it = groups.begin(); it != groups.end() && status == kBsOk; ++it)
        status = WriteChartGroupMapping(chart.c_str(), recordType, number, it->first, it->second.data(),
                                        static_cast<int>(it->second.size()));
    if (status != kBsOk) {
        *error = WithWriteFailure("cannot write the chart accounts of " + c.id + " (" +
                                  recordstore::StatusText(status) + ")");
        return false;
    }
    status = postingcodes::Write(chart, number, code);
    if (status != kBsOk) {
        *error = "cannot write the posting code of " + c.id;
        return false;
    }

    // The company details: its name as registered, trading name and registration number.
    if ((!c.registered_name.empty() || !c.trading_name.empty() || !c.company_number.empty()) &&
        !companyinfo::StoreCompanyDetails(ref, c.registered_name.c_str(), c.trading_name.c_str(),
                                          c.company_number.c_str())) {
        *error = "cannot write the company details of " + c.id;
        return false;
    }
    // The client's details: the tax reference as the practice keeps it, and the company's dates (its first period's
    // start, and the dates of incorporation and of the trade when given).
    {
        namespace clientdetails = taxdata::clientdetails;
        clientdetails::UseFile file(nullptr, kBtModeNormal, kSource);
        if (file.get() == nullptr) {
            *error = WithWriteFailure("cannot open the client details of " + c.id + " (" +
                                      recordstore::StatusText(file.status()) + ")");
            return false;
        }
        if (!c.tax_reference.empty()) {
            char reference[clientdetails::kTaxReference.width] = {};
            strncpy2(reference, c.tax_reference.c_str(), sizeof reference);
            const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, reference), {}};
            if (clientdetails::StoreFields(file.get(), number, clientdetails::kTaxDetailsKind, rows, true, kSource,
                                           __LINE__) != kBsOk) {
                *error = "cannot write the tax reference of " + c.id;
                return false;
            }
        }
        clientdetails::Dates dates;
        dates.trade_begun = static_cast<std::uint32_t>(c.trade_began);
        dates.trade_ended = static_cast<std::uint32_t>(c.trade_ended);
        dates.incorporated = static_cast<std::uint32_t>(c.incorporated);
        dates.first_period_start = static_cast<std::uint32_t>(c.periods.front().start);
        std::vector<FAC_ROW> rows = clientdetails::DatesFields(dates);
        if (clientdetails::StoreFields(file.get(), number, clientdetails::kDatesKind, rows.data(), true, kSource,
                                       __LINE__) != kBsOk) {
            *error = "cannot write the company dates of " + c.id;
            return false;
        }
    }
    return true;
}

// The company's directors as the accounts-production ledger lists them, replacing those it listed before.
[[nodiscard]] bool WriteDirectors(std::uint32_t clientNo, const std::vector<DirectorSpec>& directors) {
    std::vector<DIR_REC> slots;
    for (const DirectorSpec& d : directors) {
        DIR_REC r{};
        strncpy2(r.name, d.name.c_str(), sizeof r.name);
        strncpy2(r.ni_number, d.ni_number.c_str(), sizeof r.ni_number);
        r.commenced = static_cast<std::int32_t>(d.appointed);
        r.ceased = static_cast<std::int32_t>(d.resigned);
        r.analysis_id = d.analysis_id;
        r.order_key = d.order;
        slots.push_back(r);
    }
    return CBT2021DataAccess::ReplaceDirectors(clientNo, slots);
}

}  // namespace

[[nodiscard]] bool WriteClient(const ClientSpec& c, std::uint32_t number, const std::string& postingCode,
                 const std::string& replacedId, bool postingFilesWritten, std::string* error) {
    const char* db = GetDBPath();
    const PMCO_INT_REF ref{kClientKindCompany, number};
    char code[4] = {};
    strncpy2(code, postingCode.c_str(), sizeof code);
    const std::string chart = c.chart;

    for (const std::string& f : {"dvca" + chart + ".kql", "dvcs" + chart + ".kql", "dvcp" + chart + ".kql"})
        if (!Ensure(db, f, error)) return false;

    // The carry-backs keyed for a replaced client, which the file does not give, are kept through the replacement.
    KeptCarryBacks carryBacks;
    if (!replacedId.empty() && !ReadKeptCarryBacks(number, &carryBacks, error)) {
        *error = "client " + c.id + ": " + *error;
        return false;
    }
    if (!RemoveEarlierRecords(c, number, replacedId, db, error) || !WriteClientDetails(c, number, code, error))
        return false;

    // Posting files of the client: recreated empty, then given the periods' balances and postings.
    if (!postingFilesWritten && !WritePostingFiles(c, number, postingCode, error)) return false;
    // The ledger's directors and analyses of a replaced client go with it.
    bool ok = CBT2021DataAccess::RemoveClient(number) && accountanalysis::RemoveClient(number);
    for (size_t i = 0; i < c.periods.size() && ok; ++i) ok = WritePeriodRecords(c, number, db, i);
    // (A new client has nothing kept from before.)
    if (ok && !replacedId.empty() && !WriteKeptCarryBacks(c, number, carryBacks, error)) {
        *error = "client " + c.id + ": " + *error;
        return false;
    }
    for (const auto& [from, size] : c.business_sizes) {
        if (ok && !writeBusinessSizeForClientFromDate(number, from, size)) {
            *error = "cannot write the business size of " + c.id;
            return false;
        }
    }
    if (ok && c.chart_version != 0) {
        ChartHeader header;
        if (!ReadChartHeader(chart.c_str(), &header)) header = ChartHeader{};
        header.version = static_cast<std::uint32_t>(c.chart_version);
        if (WriteChartHeader(chart.c_str(), header) != kBsOk) {
            *error = "cannot write the header of chart " + chart;
            return false;
        }
    }
    for (const TradeSpec& t : c.trades) {
        if (ok && !Orba::Tax::DAL::Wrappers::CMultipleTrade::StoreTrade(
                      ref, Orba::Tax::DAL::Wrappers::CMultipleTrade(static_cast<long>(t.id), t.name, t.start, t.end))) {
            *error = "cannot write the trades of " + c.id;
            return false;
        }
    }
    for (const TransactionSpec& t : c.transactions) {
        if (!AddClientTransaction(ref, static_cast<std::uint32_t>(t.ctap_end), static_cast<std::uint8_t>(t.type),
                                  static_cast<std::uint32_t>(t.date), t.amount)) {
            *error = "cannot write the transactions of " + c.id;
            return false;
        }
    }
    if (ok && !WriteDirectors(number, c.directors)) {
        *error = "cannot write the directors of " + c.id;
        return false;
    }
    for (const auto& [ctapEnd, trade, amount] : c.uitf40_trade_allocations)
        if (ok && !Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation::StoreTradeUITF40Allocation(
                      ref, ctapEnd, {static_cast<long>(trade), amount})) {
            *error = "cannot write the UITF40 allocations of " + c.id;
            return false;
        }
    if (ok && c.has_uitf40_adjustment && !CUITF40AdjustmentCTax::StoreAdjustment(number, c.uitf40_adjustment)) {
        *error = "cannot write the UITF40 adjustment of " + c.id;
        return false;
    }
    if (!ok) *error = "cannot write the periods of " + c.id;
    return ok;
}

}  // namespace host::practicefile
