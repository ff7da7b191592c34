// The tax-avoidance scheme classes: one disclosed scheme (its client, reference and sequence number, with the status
// of its record), the container of a client's schemes and the data access implemented over the record file
// (TaxAvoidanceDataAccess.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

// The state of a record held in memory against its stored copy.
class RecordStatus {
public:
    enum Status { New, Unchanged, Edited, Deleted };
    virtual ~RecordStatus() = default;
    Status GetStatus() const { return status_; }
    void SetStatus(Status status) { status_ = status; }
    bool IsNew() const { return status_ == New; }
    bool IsDeleted() const { return status_ == Deleted; }
    // Not marked for deletion.
    bool IsValid() const { return status_ != Deleted; }
    // Marks an edit; a new record stays new.
    void MarkEdited() {
        if (status_ != New) status_ = Edited;
    }

private:
    Status status_ = New;
};

class TaxAvoidanceData_Base {
public:
    explicit TaxAvoidanceData_Base(const PMCO_INT_REF& client) : client_(client) {}
    virtual ~TaxAvoidanceData_Base() = default;
    const PMCO_INT_REF& GetClient() const { return client_; }
    const std::string& GetRef() const { return ref_; }
    void SetRef(const std::string& ref) { ref_ = ref; }
    std::uint32_t GetSequenceNumber() const { return sequence_; }
    void SetSequenceNumber(std::uint32_t sequence) { sequence_ = sequence; }

private:
    PMCO_INT_REF client_;
    std::string ref_;
    std::uint32_t sequence_ = 0;
};

// The schemes of a client, in the order they were added. The container owns what it holds only as far as its
// deriving class deletes them; Remove hands the scheme back to the caller.
class TaxAvoidanceContainer {
public:
    explicit TaxAvoidanceContainer(const PMCO_INT_REF& client) : client_(client) {}
    virtual ~TaxAvoidanceContainer() = default;
    TaxAvoidanceContainer(const TaxAvoidanceContainer&) = delete;
    TaxAvoidanceContainer& operator=(const TaxAvoidanceContainer&) = delete;

    virtual bool Load() = 0;
    virtual bool Save() = 0;

    std::size_t Size() const { return items_.size(); }
    // The scheme at the index into `out`; false (out null) beyond the last.
    bool Get(std::size_t index, TaxAvoidanceData_Base*& out) const {
        out = index < items_.size() ? items_[index] : nullptr;
        return out != nullptr;
    }
    void Add(TaxAvoidanceData_Base* scheme) {
        if (scheme != nullptr) items_.push_back(scheme);
    }
    // Takes the scheme out of the container (not deleted); false when it is not held.
    bool Remove(TaxAvoidanceData_Base* scheme);
    const PMCO_INT_REF& GetClient() const { return client_; }

protected:
    std::vector<TaxAvoidanceData_Base*>& Items() { return items_; }

private:
    PMCO_INT_REF client_;
    std::vector<TaxAvoidanceData_Base*> items_;
};

class TaxAvoidanceDataAccess {
public:
    virtual ~TaxAvoidanceDataAccess() = default;
    // Adds the stored schemes to the container; the number read.
    virtual int ReadAll(TaxAvoidanceContainer* container) = 0;
    virtual bool Write(TaxAvoidanceData_Base* scheme) = 0;
    // Writes every scheme of the container and deletes those marked for deletion; the number of entries visited.
    virtual int SaveAll(TaxAvoidanceContainer* container) = 0;
    virtual bool Delete(TaxAvoidanceData_Base* scheme) = 0;
};
