// The practice manager's related clients: the relationships a client has with other clients of the practice (a
// partner in a firm, a director, a member of a group), each of a kind and between a start and an end date.
//
// Record file pmrelc.kql in the data folder (24-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 related client number | 8 u16 relationship kind | 10 u16 index (tells apart two
//     relationships of one kind between the same clients) | 12 u32 start day number (0: open) | 16 u32 end day
//     number (0: open) | 20 4 bytes reserved (0)
//   key 0 = {client, related client, kind, index}, unique.
// A missing file holds no relationships.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kRelatedClientsFile = "pmrelc.kql";
inline constexpr int kRelatedClientsRecordLength = 24;
// The relationship kind of a company that is a partner in a firm.
inline constexpr std::int32_t kRelationshipPartnerInFirm = 16;

// The details of one relationship.
struct PM_RELC_DETAILS {
    std::uint32_t related_client_no = 0;
    std::int32_t kind = 0;
    long start_date = 0;  // day number, 0 = open
    long end_date = 0;    // day number, 0 = open
};

// What a relationship must be: of the kind (0: any kind) and, with `current_on` set, current on that day.
struct PM_RELC_CRITERIA {
    std::int32_t kind = 0;
    long current_on = 0;
};

// True when the relationship meets the criteria.
bool pmcl008_satisfies(const PM_RELC_DETAILS& details, const PM_RELC_CRITERIA& criteria);

class PM_RELATED_CLIENTS;

// One relationship of a list.
class PM_RELATED_CLIENT {
public:
    PM_RELATED_CLIENT(const PM_RELATED_CLIENTS* list, std::size_t at, const PM_RELC_DETAILS& details)
        : list_(list), at_(at), details_(details) {}
    void get_details(PM_RELC_DETAILS* details) const {
        if (details != nullptr) *details = details_;
    }
    // The next relationship of the list; null after the last.
    const PM_RELATED_CLIENT* get_next() const;

private:
    const PM_RELATED_CLIENTS* list_;
    std::size_t at_;
    PM_RELC_DETAILS details_;
};

// The relationships of a client, read when the list is made, in key order.
class PM_RELATED_CLIENTS {
public:
    explicit PM_RELATED_CLIENTS(const PMCO_INT_REF& client);
    PM_RELATED_CLIENTS(const PM_RELATED_CLIENTS&) = delete;
    PM_RELATED_CLIENTS& operator=(const PM_RELATED_CLIENTS&) = delete;
    // False when the relationships could not be read (a missing file is read as none).
    bool is_valid() const { return valid_; }
    // The first relationship; null when there is none.
    const PM_RELATED_CLIENT* get_first() const { return entries_.empty() ? nullptr : &entries_.front(); }

private:
    friend class PM_RELATED_CLIENT;
    bool valid_ = true;
    std::vector<PM_RELATED_CLIENT> entries_;
};

// Stores (inserts or replaces) a relationship of the client, creating the file when it does not exist. False when
// the record store refuses (reported by it), for client number 0 and for an end before the start.
[[nodiscard]] bool WriteRelatedClient(std::uint32_t clientNo, std::uint16_t index, const PM_RELC_DETAILS& details);
