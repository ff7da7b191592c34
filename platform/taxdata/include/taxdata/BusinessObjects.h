// Business objects of the taxation rules that the module asks for per client, period and CTAP: the exchange
// rate of a CTAP, the business name of a client and the data flags of a CTAP.
//
// They are kept in the business-object store dvbo0100.kql in the data folder (64-byte records, key 15 bytes:
// {u8 client kind, u32 client number, u32 period id, u32 CTAP number, u16 object type}; data area from byte 15):
//   object type 1, exchange rate of the CTAP: field 1 the rate (double, units of the posting currency per pound)
//   object type 2, data flags of the CTAP: field 1 client in use (u8), field 2 the creative-industries upgrade
//   seen (u8), field 3 the above-the-line tax credit version-3 upgrade seen (u8)
//   object type 3, the client's names (period 0, CTAP 0): field 2 the business name (text 41)
//   object type 4, the default functional-currency note of the CTAP's exchange rate: field 2 the note (text 41)
//   object types 5 and 6, the client's second and third business name lines; 7 the trading prefix ("T/A "); 8, 9
//   and 10 the three trade name lines (period 0, CTAP 0): field 2 the text (text 41)
// A missing store or record reads as zeros and empty texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "companyinfo/CompanyDetails.h"
#include "sharedtypes/recordkeys.h"

namespace taxdata::bo {
inline constexpr const char* kStoreFile = "dvbo0100.kql";
// Creates the store (replace: recreate it empty). Record-store status.
int CreateStore(bool replace);
}  // namespace taxdata::bo

class CExchangeRate {
public:
    CExchangeRate() = default;
    explicit CExchangeRate(double rate, std::string defaultNote = {})
        : rate_(rate), default_note_(std::move(defaultNote)) {}
    double GetExchangeRate() const { return rate_; }
    // The note on the functional currency that the return carries by default; empty when none is kept.
    const std::string& GetDefaultNote() const { return default_note_; }

private:
    double rate_ = 0.0;
    std::string default_note_;
};

// The business name in its full form: up to three name lines (the first is the business name), the trading
// prefix and up to three trade name lines.
struct BusinessNameLines {
    std::string name[3];
    std::string trading_prefix;
    std::string trade[3];
};

// The prefix written before the first trading name: "Trading as", "T/A" or none.
enum TRADING_PREFIX_TYPE : int { TradingPrefix_TradingAs = 0, TradingPrefix_TA = 1, TradingPrefix_None = 2 };

class CBusinessName {
public:
    // A name given as one text: the full name lines are not valid.
    explicit CBusinessName(std::string text) : full_name_valid_(false) {
        lines_.name[0] = std::move(text);
        full_[0] = lines_.name[0];
    }
    // The kept name lines; `fullName`, when not empty, is the client's full name (its name as registered), which
    // is then the whole of the first full-name part, the other two parts being empty; otherwise the full name is
    // the name lines themselves.
    explicit CBusinessName(BusinessNameLines lines, std::string fullName = {}) : lines_(std::move(lines)) {
        if (!fullName.empty()) {
            full_[0] = std::move(fullName);
        } else {
            for (int i = 0; i < 3; ++i) full_[i] = lines_.name[i];
        }
        full_name_valid_ = !full_[0].empty() || !full_[1].empty() || !full_[2].empty();
    }
    // The business name (the first name line).
    const std::string& GetText() const { return lines_.name[0]; }
    // True when the full name was kept: the client's full name, or at least one name line not empty.
    bool GetIsFullNameValid() const { return full_name_valid_; }
    // The kept prefix as its type: "0" or "Trading as" gives TradingAs, "1" or "T/A" gives TA (blanks and case
    // aside), anything else None.
    TRADING_PREFIX_TYPE GetFullApPrefix() const;
    const std::string& GetFullBusName1() const { return full_[0]; }
    const std::string& GetFullBusName2() const { return full_[1]; }
    const std::string& GetFullBusName3() const { return full_[2]; }
    const std::string& GetTradingPrefix() const { return lines_.trading_prefix; }
    const std::string& GetFullTradeName1() const { return lines_.trade[0]; }
    const std::string& GetFullTradeName2() const { return lines_.trade[1]; }
    const std::string& GetFullTradeName3() const { return lines_.trade[2]; }

private:
    BusinessNameLines lines_;
    std::string full_[3];
    bool full_name_valid_ = true;
};

class CName {
public:
    explicit CName(std::string businessName) : business_(std::move(businessName)) {}
    explicit CName(BusinessNameLines lines, std::string fullName = {})
        : business_(std::move(lines), std::move(fullName)) {}
    CBusinessName GetBusinessName() const { return business_; }

private:
    CBusinessName business_;
};

class CBusinessObjectBase {
public:
    virtual ~CBusinessObjectBase() = default;
    // Writes the object to the store. True when written.
    [[nodiscard]] virtual bool EnsurePersisted() = 0;
};

class CDataFlags : public CBusinessObjectBase {
public:
    CDataFlags(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap, bool inUse,
               bool creativeIndustriesUpgrade = false, bool aboveTheLineVer3Upgrade = false)
        : client_(client),
          period_(periodId),
          ctap_(ctap),
          in_use_(inUse),
          creative_industries_upgrade_(creativeIndustriesUpgrade),
          above_the_line_ver3_upgrade_(aboveTheLineVer3Upgrade) {}
    bool GetClientIsInUse() const { return in_use_; }
    void SetClientIsInUse(bool inUse) { in_use_ = inUse; }
    // The user has been told of the 2014 changes to the creative-industries relief for this CTAP.
    bool GetCreativeIndustriesUpgrade() const { return creative_industries_upgrade_; }
    void SetCreativeIndustriesUpgrade(bool seen) { creative_industries_upgrade_ = seen; }
    // The user has been told of the version-3 change to the above-the-line tax credit for this CTAP.
    bool GetAboveTheLineTaxCreditVer3Upgrade() const { return above_the_line_ver3_upgrade_; }
    void SetAboveTheLineTaxCreditVer3Upgrade(bool seen) { above_the_line_ver3_upgrade_ = seen; }
    // Writes every flag. True when written.
    [[nodiscard]] bool EnsurePersisted() override;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_;
    std::uint32_t ctap_;
    bool in_use_;
    bool creative_industries_upgrade_;
    bool above_the_line_ver3_upgrade_;
};

namespace taxdata::bo {
CExchangeRate GetExchangeRate(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap);
bool SetExchangeRate(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap, double rate);
bool SetExchangeRateDefaultNote(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap,
                                const char* note);
// The client's names: the name lines of the store, with the company's name as registered (the company details,
// companyinfo) as the full name when one is kept. Read once a load; a change to either file is seen at once.
CName GetName(const PMCO_INT_REF& client);
// The company's name forms: as registered and trading (the company details) and the business name (the store's
// first name line); none when the client has neither a business name nor company details.
std::optional<CCompanyBusinessName> GetCompanyBusinessName(const PMCO_INT_REF& client);
[[nodiscard]] bool SetBusinessName(const PMCO_INT_REF& client, const char* name);
// Stores every line of the full business name (the first line is the business name). False when a write fails.
[[nodiscard]] bool SetBusinessNameLines(const PMCO_INT_REF& client, const BusinessNameLines& lines);
CDataFlags GetDataFlags(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap);
// Whether the loss-restriction warning of a CTAP (CTAP number 1 to 4) is suppressed: the user ticked not to see it
// again. Stored with write access only; false when refused.
bool GetSuppressReliefAllocationWarning(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap);
[[nodiscard]] bool SetSuppressReliefAllocationWarning(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                      std::uint32_t ctap, bool suppress);
}  // namespace taxdata::bo
