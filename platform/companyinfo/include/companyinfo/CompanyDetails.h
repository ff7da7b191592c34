// Company details that the business-object model and the practice manager keep for a client company: its name as
// registered, its trading name and its company registration number. The business name itself is the business
// objects' (object type 3 of dvbo0100.kql, CTaxBusinessObjectBroker::GetName), which read these details to make
// the client's names of them (taxdata::bo::GetName, GetCompanyBusinessName): this library knows only the record.
//
// Record file bocoinfo.kql in the data folder (300-byte records, packed, little-endian), one record per client;
// the host's import fills it:
//       0 u8 client kind (2) | 1 u32 client number
//       5 char[123] the company's name as registered (UTF-8, NUL-ended)
//     128 char[123] the trading name (UTF-8, NUL-ended)
//     251 char[21] the company registration number (UTF-8, NUL-ended)
//     272 28 bytes reserved (0)
//   key 0 = {client kind, client number}, unique.
// A missing file or record holds no details: the names and the number read as empty.
#pragma once

#include <optional>
#include <string>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCompanyDetailsFile = "bocoinfo.kql";
inline constexpr int kCompanyDetailsRecordLength = 300;
inline constexpr int kCompanyDetailsKeyLength = 5;  // {client kind, client number}

// The business name of a company with its name forms. Texts are UTF-8.
class CCompanyBusinessName {
public:
    CCompanyBusinessName(std::string registered, std::string business, std::string trading)
        : registered_(std::move(registered)), business_(std::move(business)), trading_(std::move(trading)) {}
    virtual ~CCompanyBusinessName() = default;

    // The name as registered: the preferred form on the return (empty when not known).
    virtual std::string GetRegisteredName() const { return registered_; }
    // The client's business name: the fall-back form.
    virtual std::string GetBusinessName() const { return business_; }
    std::string GetTradingName(int /*reserved*/, bool /*reserved*/) const { return trading_; }

private:
    std::string registered_;
    std::string business_;
    std::string trading_;
};

namespace companyinfo {

// A client's company details as kept.
struct CompanyDetails {
    std::string registered_name;  // the company's name as registered
    std::string trading_name;
    std::string company_number;
};

// The client's company details; none when no record is kept. `*sure`, when given, becomes false when the details
// could not be read (a missing file or record is no failure). The business name and the names made of it and of
// these (the client's full name, CCompanyBusinessName) are the business objects' (taxdata/BusinessObjects.h).
std::optional<CompanyDetails> ReadCompanyDetails(const PMCO_INT_REF& client, bool* sure = nullptr);

// The company registration number of the client key; empty when none is kept.
std::string GetCompanyNumber(const PMCO_INT_REF& client);

// Stores the company details of a client (insert or replace), creating the file when it does not exist. Texts
// longer than their fields are cut at a character boundary. False when the record store refuses (reported by it).
[[nodiscard]] bool StoreCompanyDetails(const PMCO_INT_REF& client, const char* registeredName, const char* tradingName,
                         const char* companyNumber);

}  // namespace companyinfo
