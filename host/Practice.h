#pragma once
// A practice file (JSON, docs/practice-format.md): read, validated whole, and written into a data folder as the
// record files the module reads.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

struct AccountSpec {
    std::uint32_t number = 0;
    std::uint32_t sub_account = 0;
    std::string description;
    std::int32_t group = 0;  // 0: in no tax group
};

struct PostingSpec {
    std::uint32_t type = 0;
    double amount = 0;
    std::string description;
    long date = 0;
    std::uint32_t account = 0;
};

struct PeriodSpec {
    long start = 0;
    long end = 0;
    std::map<std::uint32_t, double> totals;  // account number -> total (credits positive)
    std::vector<PostingSpec> postings;
};

struct TradeSpec {
    std::uint32_t id = 0;
    std::string name;
    long start = 0;
    long end = 0;
};

struct ClientSpec {
    std::string id;
    std::string name;
    std::vector<std::string> address;
    std::string company_number;
    std::string tax_reference;
    std::int32_t business_type = 8002;
    std::int32_t subtype = 0;
    std::string chart = "ELTD";
    std::string posting_code;
    std::vector<AccountSpec> accounts;
    std::vector<PeriodSpec> periods;
    std::vector<TradeSpec> trades;
};

struct Practice {
    std::vector<ClientSpec> clients;
};

// Reads and validates a practice file. False with `error` as "FILE: PATH-IN-JSON: reason".
bool LoadPractice(const std::string& file, Practice* out, std::string* error);

// Creates an empty data folder (record files, posting folder, KQ.INI, settings file). False with a reason.
bool InitDataFolder(const std::string& folder, std::string* error);
// True when the folder looks like a data folder.
bool IsDataFolder(const std::string& folder);

// Adds or replaces the practice's clients in the data folder (which must be current: kq::SetDataFolder). False
// with a reason when a record cannot be written.
bool WritePractice(const Practice& practice, std::string* error);

// Clients of the data folder, in visible-id order.
struct ClientSummary {
    std::string id;
    std::string name;
    std::int32_t business_type = 0;
    std::uint32_t client_no = 0;
    std::vector<std::pair<long, long>> periods;  // start, end
    std::vector<std::uint32_t> period_ids;
    std::string chart;
    std::string posting_code;
};
std::vector<ClientSummary> ListClients();

// Day number <-> "YYYY-MM-DD".
std::string IsoDate(long day);
bool ParseIsoDate(const std::string& text, long* day);

}  // namespace host
