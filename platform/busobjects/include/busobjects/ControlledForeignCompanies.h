// The controlled foreign companies of a client's CTAP and the bank levy (the managed CT600B wrapper): it keeps the
// companies, works out their totals and shows its own screens.
//
// Record file bocfc.kql in the data folder (1100-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP (CTAPNo_1 .. CTAPNo_4) | 12 u32 company number
//    16 char[256] name of the CFC | 272 char[256] territory | 528 char[256] exemption due (an exemption name)
//   784 char[256] the company's own exemption description | 1040 seven doubles: percentage of apportioned profits
//   and creditable tax, chargeable profits, tax on chargeable profits, creditable tax, reliefs in terms of tax,
//   ACT as restricted, tax chargeable | 1096 u8 first-period election (company number 0 only)
//  1097 u8 1 when the company's exemption is claimed under Chapter 9 | 1098 u8 1 when it is an entity-level
//   exemption (companies only; 0 in records written before they were kept)
//   key 0 = {client, period, CTAP, company number}, unique.
// Company number 0 is the CTAP's own record: its first amount is the bank levy and its byte at 1096 the
// first-period election. Companies are numbered from 1. A missing file holds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr const char* kControlledForeignCompaniesFile = "bocfc.kql";
inline constexpr int kControlledForeignCompaniesRecordLength = 1100;

namespace Orba::Tax::Wrappers {

// One company as the list gives it: four texts, seven amounts, its own exemption description and two flags. The
// country (the member of the tagged contexts' country dimension) is not kept in the file: it reads empty.
struct ControlledForeignCompanyWrapper {
    std::uint32_t number = 0;
    std::string texts[4];        // name, territory, country, exemption due
    double amounts[7] = {};
    std::string exemption_description;
    std::uint8_t chapter9_claim = 0;
    std::uint8_t entity_level_exemption = 0;
};

class ControlledForeignCompaniesWrapper {
public:
    ControlledForeignCompaniesWrapper(std::uint32_t clientNo, std::uint32_t periodId, CTAPNo ctap);

    double GetBankLevy() const;
    bool GetIsFirstPeriod() const;
    // Fills `list` with the CTAP's companies in number order; `refresh` reads them again from the file. The count.
    int GetControlledForeignCompaniesList(std::vector<ControlledForeignCompanyWrapper>& list, bool refresh);
    // The exemption name under which a company may give a description of its own.
    static std::string GetOtherExemptionDescription();
    double GetTaxOnChargeableProfitsTotal();
    double GetCreditableTaxTotal();
    double GetReliefsTotal();
    double GetACTTotal();
    double GetCFCChargeTotal();

    // Shows the wrapper's own page of the CTAP's companies, where a person adds, changes and removes companies and
    // keys the bank levy; the two numbers are the page's. True when the page was confirmed.
    bool ShowControlledForeignCompanies(int first, int second);

    // The page's dialog and field ids; the seven amounts are numbered from kFirstAmount in the list's order.
    static constexpr int kDialogId = 4495;
    static constexpr long kCompany = 4496;
    static constexpr long kName = 4497;
    static constexpr long kTerritory = 4498;
    static constexpr long kExemption = 4499;
    static constexpr long kOwnDescription = 4500;
    static constexpr long kFirstAmount = 4501;
    static constexpr long kChapter9Claim = 4508;
    static constexpr long kEntityLevel = 4509;
    static constexpr long kStore = 4510;
    static constexpr long kRemove = 4511;
    static constexpr long kBankLevy = 4512;
    static constexpr long kFirstPeriod = 4513;

    // For tests: the read after `reads` more reads of any wrapper (a total, the list, the CTAP's figures or the
    // page) throws std::runtime_error, as the managed wrapper does when its store fails; a negative count never.
    static void FailAfterReadsForTesting(int reads);

    // Stores (inserts or replaces) a company (number above 0); false when the store refuses or the number is 0.
    [[nodiscard]] bool StoreCompany(const ControlledForeignCompanyWrapper& company);
    // Removes a company; true when it is gone.
    [[nodiscard]] bool RemoveCompany(std::uint32_t number);
    // Stores the CTAP's bank levy and first-period election.
    [[nodiscard]] bool StoreCTAPFigures(double bankLevy, bool firstPeriod);

private:
    void Load();
    double Column(int index);
    static void CountRead();

    std::uint32_t client_;
    std::uint32_t period_;
    std::uint32_t ctap_;
    double bank_levy_ = 0.0;
    bool first_period_ = false;
    bool loaded_ = false;
    std::vector<ControlledForeignCompanyWrapper> companies_;
};

}  // namespace Orba::Tax::Wrappers
