#pragma once
// The disclosed tax avoidance schemes of a client's period (CT600J), kept as rows of record type 236 of the page
// table, one per scheme under the CTAP it belongs to, numbered from counter 3000 of the master sequence file. Held in
// memory by one shared container with a use count: the list screen, the CT600 production and the printed schedule
// acquire it for the length of their work and release it afterwards.

#include <cstdint>
#include <string>

#include "records/pages/losses/TaxAvoidanceBase.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr std::uint16_t kTaxAvoidanceRecordType = 236;
inline constexpr int kTaxAvoidanceSequence = 3000;
inline constexpr std::size_t kTaxAvoidanceReferenceWidth = 20;  // the stored text, terminator included
inline constexpr std::size_t kTaxAvoidanceReferenceLength = 8;  // what a scheme reference number holds

class TaxAvoidanceData_Corp : public TaxAvoidanceData_Base, public RecordStatus {
public:
    TaxAvoidanceData_Corp(const PMCO_INT_REF& client, std::uint32_t periodNumber, CTAPNo ctap)
        : TaxAvoidanceData_Base(client), period_number_(periodNumber), ctap_(ctap) {}
    ~TaxAvoidanceData_Corp() override = default;

    std::uint32_t GetPeriodNumber() const { return period_number_; }
    // The accounting period in which the expected advantage arises (the client's accounting-period id).
    std::uint32_t GetAccountingPeriod() const { return accounting_period_; }
    void SetAccountingPeriod(std::uint32_t id) { accounting_period_ = id; }
    CTAPNo GetCTAPNo() const { return ctap_; }
    bool IsFor(CTAPNo ctap, std::uint32_t periodNumber) const {
        return ctap == ctap_ && periodNumber == period_number_;
    }

private:
    std::uint32_t period_number_;
    std::uint32_t accounting_period_ = 0;
    CTAPNo ctap_;
};

class TaxAvoidanceDataAccess_Corp : public TaxAvoidanceDataAccess {
public:
    ~TaxAvoidanceDataAccess_Corp() override = default;
    int ReadAll(TaxAvoidanceContainer* container) override;
    // A scheme without a sequence number takes the next of the master sequence first. False for a null scheme, an
    // empty record (nothing written), a sequence number that could not be had or a refused store (reported).
    bool Write(TaxAvoidanceData_Base* scheme) override;
    int SaveAll(TaxAvoidanceContainer* container) override;
    // True when the row was found and deleted.
    bool Delete(TaxAvoidanceData_Base* scheme) override;
    // The failures of the last SaveAll (schemes not written or rows not deleted).
    int Failures() const { return failures_; }

private:
    int failures_ = 0;
};

class TaxAvoidanceContainer_Corp : public TaxAvoidanceContainer {
public:
    // Loads the stored schemes of the client's period.
    TaxAvoidanceContainer_Corp(const PMCO_INT_REF& client, std::uint32_t periodNumber);
    // Deletes every scheme.
    ~TaxAvoidanceContainer_Corp() override;
    bool Load() override;
    // Writes every change; false when a scheme could not be written or a row deleted (reported by the store).
    bool Save() override;
    std::uint32_t GetPeriodNumber() const { return period_number_; }
    TaxAvoidanceData_Corp* Scheme(std::size_t index) const;
    // Adds a scheme for the CTAP with the values given; unchanged when it has a sequence number, else new.
    TaxAvoidanceData_Corp* AddScheme(CTAPNo ctap, std::uint32_t accountingPeriod, const std::string& reference,
                                     std::uint32_t sequence);
    // Takes a scheme out and deletes it.
    void Discard(TaxAvoidanceData_Corp* scheme);

private:
    std::uint32_t period_number_;
    TaxAvoidanceDataAccess_Corp access_;
};

// The shared container: acquiring counts a holder and creates the container for the client and period, replacing
// one held for another client or period (the count then restarts at 1); releasing drops a holder and deletes the
// container with the last.
TaxAvoidanceContainer_Corp* AcquireTaxAvoidanceContainer(const PMCO_INT_REF& client, long periodNumber);
void ReleaseTaxAvoidanceContainer();
// The current container; without one the general error "DLL instances are out of sync" is raised and null answered.
TaxAvoidanceContainer_Corp* GetTaxAvoidanceContainer();
// The current use count (0 without a container).
int TaxAvoidanceContainerUseCount();

// Holds the shared container for a scope.
class TaxAvoidanceContainerHold {
public:
    TaxAvoidanceContainerHold(const PMCO_INT_REF& client, long periodNumber)
        : container_(AcquireTaxAvoidanceContainer(client, periodNumber)) {}
    ~TaxAvoidanceContainerHold() { ReleaseTaxAvoidanceContainer(); }
    TaxAvoidanceContainerHold(const TaxAvoidanceContainerHold&) = delete;
    TaxAvoidanceContainerHold& operator=(const TaxAvoidanceContainerHold&) = delete;
    TaxAvoidanceContainer_Corp* get() const { return container_; }

private:
    TaxAvoidanceContainer_Corp* container_;
};

// The end date of a client's accounting period by its id; 0 when the client has no such period.
long AccountingPeriodEndOf(std::uint32_t clientNo, std::uint32_t periodId);
// The id of the client's accounting period that ends on the date; 0 when none does.
std::uint32_t AccountingPeriodEndingOn(std::uint32_t clientNo, long endDate);
