#pragma once
// CT600F tonnage tax of a CTAP, kept in the page data table dvar1350.kql:
//   - the tonnage tax information (record 216): the group election, the representative, the yes/no answers and
//     the offshore training allowance;
//   - the computation of tonnage tax profits: a header (record 213) holding the total and one record per qualifying
//     ship (record 212, numbered from the master sequence, kind 180);
//   - the relevant shipping profits (record 214).
// Each reader fills its block of the CTAP's return record; the block of the profits owns the CTAP's ship list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kTonnageTaxShipType = 212;
inline constexpr std::uint16_t kTonnageTaxProfitsHeaderType = 213;
inline constexpr std::uint16_t kRelevantShippingProfitsType = 214;
inline constexpr std::uint16_t kTonnageTaxInfoType = 216;
inline constexpr int kTonnageTaxShipSequence = 180;

// The answer codes of the information record: one word per question, 0 when not answered.
enum TonnageTaxAnswer : std::uint16_t {
    kTTGroupElectionYes = 1,
    kTTGroupElectionNo = 2,
    kTTRepresentative = 3,
    kTTTrainingYes = 4,
    kTTTrainingNo = 5,
    kTTCompanyLimitYes = 6,
    kTTCompanyLimitNo = 7,
    kTTCompanyLimitNotApplicable = 8,
    kTTGroupLimitYes = 9,
    kTTGroupLimitNo = 10,
    kTTGroupLimitNotApplicable = 11,
    kTTOffshoreYes = 12,
    kTTOffshoreNo = 13,
    kTTShipsNotRegisteredYes = 20,
    kTTShipsNotRegisteredNo = 21,
    kTTShipsNotRegisteredNotApplicable = 22,
    kTTFlaggingYes = 23,
    kTTFlaggingNo = 24,
};

#pragma pack(push, 1)
// The information block as the return record holds it (105 bytes; the training allowance offset sits where the
// corporation tax figures read it).
struct TonnageTaxInfoBlock {
    char group_name[25];
    char representative_name[30];
    char reference1[4];
    char reference2[6];
    char reference3[6];
    std::uint16_t group_election;
    std::uint16_t representative;
    std::uint16_t training_certificate;
    std::uint16_t company_limit;
    std::uint16_t group_limit;
    std::uint16_t offshore;
    std::uint16_t ships_not_registered;
    std::uint16_t flagging;
    double training_allowance_offset;
    double training_allowance_carried_forward;
    std::uint8_t has_data;
    std::uint8_t loaded;
};

// The relevant shipping profits block (42 bytes): five amounts in pounds and the two flags.
struct RelevantShippingProfitsBlock {
    double accounts_profit;     // F55A / F11
    double accounts_loss;       // F55B / F11
    double disposal_profit;     // F60A / F12
    double disposal_loss;       // F60B / F12
    double gross_dividends;     // F65 / F13
    std::uint8_t has_data;
    std::uint8_t loaded;
};
#pragma pack(pop)
static_assert(offsetof(TonnageTaxInfoBlock, training_allowance_offset) == sizeof(CT600TonnageTax::information_lead));
static_assert(sizeof(TonnageTaxInfoBlock) ==
              sizeof(CT600TonnageTax::information_lead) + 8 + sizeof(CT600TonnageTax::information_rest));
static_assert(sizeof(RelevantShippingProfitsBlock) == sizeof(CT600TonnageTax::relevant_shipping_profits));

// One qualifying ship: a node of the CTAP's singly linked ship list.
struct TonnageTaxShipRow {
    std::uint32_t sequence;    // the record's sequence; 0 until the row is first stored
    char name[256];
    char imo_number[20];
    char interest[2];          // "O", "F", "T", "G" or empty
    std::uint32_t gross_tonnage;
    std::uint32_t net_tonnage;
    std::uint32_t days_operated;
    double profits;
    std::uint8_t flagged;      // 1 yes, 0 no
    std::uint8_t first_time;   // 1 yes, 0 no
    TonnageTaxShipRow* next;
    std::uint8_t reserved;
};

// The blocks as the CTAP's return record holds them, and their store back.
TonnageTaxInfoBlock TonnageTaxInfoOf(const CT600Struct& r);
void SetTonnageTaxInfo(CT600Struct& r, const TonnageTaxInfoBlock& block);
RelevantShippingProfitsBlock RelevantShippingProfitsOf(const CT600Struct& r);
void SetRelevantShippingProfits(CT600Struct& r, const RelevantShippingProfitsBlock& block);

// Copies UTF-8 text into a fixed field of `size` bytes: cut at a whole character, always zero-ended.
void CopyFixedText(char* to, std::size_t size, const std::string& from);

// Declared with the schedule readers:
//   int ReadTonnageTaxInfo(int code, bool force);             the information; a CTAP without a record stays unloaded
//   int ReadTonnageTaxProfits(int code, bool force);          the ship list and its total in whole pounds
//   int ReadRelevantShippingProfits(int code, bool force);    the five amounts

// Stores the CTAP's information block as record 216 (an emptied record is deleted, an empty one never created); a
// store clears the loaded flag. False when the store failed (reported by the record store).
[[nodiscard]] bool WriteTonnageTaxInfo(std::int32_t code);
// Stores every ship of the CTAP's list under its sequence, then the header with the total; a stored row clears the
// loaded flag. False when a store failed (reported) or a row has no sequence yet; the other rows are still stored.
[[nodiscard]] bool WriteTonnageTaxProfits(std::int32_t code);
// Removes the stored ship `sequence` of the CTAP. True when it was removed or was not stored; false when the
// delete failed (reported by the record store).
[[nodiscard]] bool DeleteTonnageTaxShip(std::uint32_t sequence, std::int32_t code);
// Stores the CTAP's relevant shipping profits as record 214; as WriteTonnageTaxInfo.
[[nodiscard]] bool WriteRelevantShippingProfits(std::int32_t code);

// The whole pounds of the ships' profits.
double TonnageTaxShipsTotal(const TonnageTaxShipRow* ships);
// A deep copy of a ship list (null when out of memory part-way: nothing is kept), and its release.
TonnageTaxShipRow* CopyTonnageTaxShips(const TonnageTaxShipRow* ships, bool* ok = nullptr);
void FreeTonnageTaxShips(TonnageTaxShipRow* ships);
// Releases the list the block holds (left empty).
void FreeTonnageTaxShipList(CT600TonnageTaxProfits* block);

// The record images and per-CTAP caches back to their start (the session's reset).
void ResetTonnageTaxState();
