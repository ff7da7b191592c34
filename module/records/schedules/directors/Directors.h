#pragma once
// Directors' remuneration: the ledger's directors of the period, each CTAP's figures lines, the PAYE particulars
// page, the adjustments to reconcile, the CT600 directors' page and the memorandum of the printed computation.
//
// The lines (`DirectorFigures`) and the adjustments (`ReconcileAdjustment`) hang from the CTAP's return record
// (block `directors_remuneration`) and are released by `FreeDirectorsList` and `FreeReconcileAdjustments` when
// the return records are rebuilt.

#include <cstdint>

#include "bustaxaccounts/BT2021DataAccess.h"
#include "sharedtypes/ct600struct.h"

using DirectorFigures = CT600DirectorNode;
using ReconcileAdjustment = CT600DirectorsReconciliationRow;

// The ledger's directors of the loaded client and period, as the last ReadDirectorsSorted left them.
inline constexpr int kDirectorsTableSize = 30;
extern DIR_REC g_DirectorsTable[kDirectorsTableSize];

// The slot of a 12-slot client that stands for remuneration of directors not named.
inline constexpr int kUnspecifiedDirectorsSlot = 12;
// A 12-slot director slot's remuneration account, and the account of the unspecified directors (slot 12).
inline constexpr std::uint32_t DirectorSlotAccount(int slot) { return 335u + 6u * static_cast<std::uint32_t>(slot); }
// The eight directors' remuneration accounts of a version-2 chart, each analysed by kind and director.
// A director's remuneration of the period as keyed for a client without accounts production (Update Profits; a
// charity director's salary): page record 227, its CTAP code the director's analysis id, field 8200 (double).
inline constexpr std::uint16_t kDirectorRemunerationRecordType = 227;
inline constexpr std::uint32_t kDirectorRemunerationField = 8200;

inline constexpr std::uint32_t kDirectorsRemunerationAccounts[8] = {43, 151, 185, 220, 254, 310, 344, 388};

// The number of director slots of the loaded client: 30 for a version-2 chart, else 12.
int DirectorSlotCount();

// Refills g_DirectorsTable for the loaded client and period; sorted by order key for a version-2 chart (keys of 0
// last; equal keys keep the ledger's order).
void ReadDirectorsSorted();
// The order of the sort: 0 for equal order keys; a key of 0 goes after the other (+2 / -2); else the smaller first.
int CompareDirectorsBySortKey(const DIR_REC* left, const DIR_REC* right);

// Builds the CTAP's figures lines once per return record. 1.
int ReadDirectorsRemuneration(int code);
// The 12-slot and the version-2 readers behind it.
void ReadDirectorFiguresFromPostings(int code);
void ReadDirectorFiguresFromAccounts(int code);
// The average exchange rate the last reader used.
double GetDirectorsExchangeRate();
// Empties the directors' table and forgets the rate (the session's end).
void ResetDirectorsState();

// The directors' posting of a 12-slot slot (type 11, item slot + 1) of the selected business-tax entry.
struct DirectorPosting {
    bool exists = false;
    char description[61] = {};
    double bonus = 0;             // bonus, fee or commission
    double unpaid_this_year = 0;  // not paid by the statutory period
    double brought_forward = 0;   // unpaid brought forward
    double now_paid = 0;
};
// Reads the slot's posting. The status of the read: 0 found, 4 none (the posting then reads as all 0), another
// status when the posting file failed (also all 0).
int ReadDirectorPosting(int slot, DirectorPosting* out);

// Two sums of remuneration: salary and bonus (bonus, fee or commission).
class DirectorsRem {
public:
    DirectorsRem() = default;
    DirectorsRem(double salary, double bonus) : salary(salary), bonus(bonus) {}
    virtual ~DirectorsRem() = default;
    DirectorsRem(const DirectorsRem&) = default;
    DirectorsRem& operator=(const DirectorsRem&) = default;

    void Clear() { salary = bonus = 0; }
    void Round();
    bool IsSignificant() const { return salary >= 0.01 || bonus >= 0.01; }
    DirectorsRem operator+(const DirectorsRem& o) const { return {salary + o.salary, bonus + o.bonus}; }
    DirectorsRem operator-(const DirectorsRem& o) const { return {salary - o.salary, bonus - o.bonus}; }
    DirectorsRem& operator+=(const DirectorsRem& o) { salary += o.salary; bonus += o.bonus; return *this; }
    DirectorsRem& operator-=(const DirectorsRem& o) { salary -= o.salary; bonus -= o.bonus; return *this; }

    double salary = 0;
    double bonus = 0;
};

// Releases a figures list.
void FreeDirectorsList(CT600DirectorNode* head, bool version2);
// Releases an adjustments list.
void FreeReconcileAdjustments(CT600DirectorsReconciliationRow* head);
// Deep copies of both lists (null when the source is empty or memory runs out).
CT600DirectorNode* CopyDirectorsList(const CT600DirectorNode* head);
CT600DirectorsReconciliationRow* CopyReconcileAdjustments(const CT600DirectorsReconciliationRow* head);

// ---- The PAYE particulars (details block) ------------------------------------------------------------------------

// Page record of the details: the date accounts laid (field 2200) and which date it is (field 2201).
inline constexpr std::uint16_t kDirectorsDetailsRecordType = 76;
inline constexpr std::uint32_t kDateLaidField = 2200;
inline constexpr std::uint32_t kDateLaidOptionField = 2201;
// Accounts-production data items read by the directors' pages.
inline constexpr std::uint32_t kItemDateLaidBeforeAGM = 690;
inline constexpr std::uint32_t kItemDateApprovedByDirectors = 454;
inline constexpr std::uint32_t kItemDirectorsRemuneration = 8264;

// Fills the CTAP's details block once per return record (and again after a save). 1.
int ReadDirectorsRemunerationDetails(int code);
// Stores the block: the client's PAYE district and reference, and the period's page record of the date laid.
// 1 when stored; 0 when a write failed (reported by the record store; the block keeps what it holds).
[[nodiscard]] int WriteDirectorsRemunerationDetails(int code);
// The remuneration claimed of a 12-slot client: its directors' accounts rounded, account 407 left out.
double SumDirectorsRemunerationClaimed();
// Reads one accounts-production data item of the period into `buffer` of `size` bytes (a text is ended inside
// it). True when the item has a value. Nothing is read into a null buffer or a size of 0.
bool GetFvbbData(std::uint32_t periodId, std::uint32_t item, void* buffer, std::size_t size, int unused, int kind,
                 std::uint32_t subItem);

// The details screen of the CTAP; true when the person confirmed and what was keyed was stored.
bool EditDirectorsRemunerationDetails(int ctapNo);
// 1 when the first three characters of the text are not all digits (as far as the text goes), else 0.
int ValidatePayeDistrictCode(const char* text);

// ---- The adjustments to reconcile ---------------------------------------------------------------------------------

// Page record of one adjustment of the period: {75, client, period, 0, seq}; description 1700, amount 1701.
inline constexpr std::uint16_t kReconcileAdjustmentRecordType = 75;
// The master sequence counter that numbers the adjustments.
inline constexpr int kReconcileAdjustmentSequence = 23;

// Fills the CTAP's adjustments (the period's, in number order) and its two figures, on every call. 1; 0 when the
// adjustments could not be read (the CTAP then holds those read before the failure).
int ReadDirectorsReconciliation(int code);
// Stores every adjustment of the CTAP's list. 1 when all were stored, 0 when a write failed (reported).
[[nodiscard]] int WriteDirectorsReconciliation(int code);
// Deletes the adjustment's record; true also when there was none. False when the delete failed (reported).
[[nodiscard]] bool DeleteReconcileAdjustment(std::uint32_t seq);
// The remuneration posted to the directors of the current CTAP's lines.
double SumDirectorsRemunerationPosted();
// A new adjustment number; 0 when none could be had.
std::uint32_t NextReconcileAdjustmentNumber();

// The adjustments screen of the first CTAP; true when the person confirmed and the adjustments were stored.
bool EditDirectorsReconciliation();

// ---- The CT600 directors' remuneration page -----------------------------------------------------------------------

struct TAXI_BOXDATA;
inline constexpr int kDirectorsPageBoxCount = 66;
// The layout's box numbers in the order of the page's box array.
const long* DirectorsPageBoxNumbers();

// Fetches the page's boxes from the layout being printed (a box the layout lacks is reported and left empty) and
// fills them. 0.
int FetchDirectorsRemunerationBoxes();
// Fills the boxes for g_ComputeCTAPCode's CTAP and sets its three overflow flags. 1.
int FillDirectorsRemunerationPage(TAXI_BOXDATA* boxes);
int CountDirectorFigures(const CT600Struct& record);
int CountReconciliationRows(const CT600Struct& record);
int CountDirectorsWithDatesInPeriod(const CT600Struct& record);
void SetDirectorsPageOverflowFlags(CT600Struct& record);

// ---- The memorandum of the printed computation --------------------------------------------------------------------

// Prints the "DIRECTORS' REMUNERATION" section of the whole period into the report in progress: one line per
// director with the remuneration voted and not paid by the statutory period, then the totals.
void PrintDirectorsRemuneration(G_CURRENCY* client);
// The amount in whole pounds right-justified in 12 characters into `buffer` (at least 13 bytes), or
// "          -" when it is 0. `buffer`.
char* FormatMoneyOrDash(double value, char* buffer, std::size_t size);
