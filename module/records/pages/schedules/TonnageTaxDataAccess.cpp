/*
 * Reads and stores the tonnage tax pages of a CTAP: the information page, the ship list with its
 * total, and the relevant shipping profits. The information and shipping pages lie as raw bytes in
 * the return record, so their functions copy a block out, work on it and copy it back, using a
 * file-wide image as the store's buffer and a cache per CTAP of the image last read. The ships
 * form a linked list owned by the return record. A loaded flag lets an unforced read skip the
 * file, and storing a block or a ship clears it so that the next read fetches the data again.
 */
#include "records/pages/schedules/TonnageTaxDataAccess.h"

#include <cstring>
#include <new>

#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kInfoSource = "TonnageTaxInfoDataAccess";
constexpr const char* kProfitsSource = "TonnageTaxProfitsDataAccess";
constexpr const char* kShippingSource = "RelevantShippingProfitsDataAccess";

// The information record's fields over an image, in the record's order (every field is stored as a number).
struct InfoTable {
    // The block's has_data and loaded members have no entry, so they are neither read from nor
    // written to the record; the functions below set them.
    explicit InfoTable(TonnageTaxInfoBlock& b)
        : rows{{6203, sizeof b.group_name, kFacNumber, b.group_name},
               {6204, sizeof b.representative_name, kFacNumber, b.representative_name},
               {6215, 2, kFacNumber, &b.group_election},
               {6216, 2, kFacNumber, &b.representative},
               {6217, 2, kFacNumber, &b.training_certificate},
               {6218, 2, kFacNumber, &b.company_limit},
               {6219, 2, kFacNumber, &b.group_limit},
               {6220, 2, kFacNumber, &b.offshore},
               {6221, 8, kFacNumber, &b.training_allowance_offset},
               {6222, 8, kFacNumber, &b.training_allowance_carried_forward},
               {6223, sizeof b.reference1, kFacNumber, b.reference1},
               {6224, sizeof b.reference2, kFacNumber, b.reference2},
               {6225, sizeof b.reference3, kFacNumber, b.reference3},
               {6226, 2, kFacNumber, &b.ships_not_registered},
               {6227, 2, kFacNumber, &b.flagging},
               {}} {}
    FAC_ROW rows[16];
};

// The row's sequence and next are left out: the sequence comes from the record's key, and the link
// has a meaning only in memory.
struct ShipTable {
    explicit ShipTable(TonnageTaxShipRow& r)
        : rows{{5800, sizeof r.name, kFacText, r.name},
               {5801, sizeof r.imo_number, kFacText, r.imo_number},
               {5802, sizeof r.interest, kFacText, r.interest},
               {5807, 4, kFacNumber, &r.gross_tonnage},
               {5803, 4, kFacNumber, &r.net_tonnage},
               {5804, 4, kFacNumber, &r.days_operated},
               {5805, 8, kFacNumber, &r.profits},
               {5808, 1, kFacNumber, &r.flagged},
               {5809, 1, kFacNumber, &r.first_time},
               {}} {}
    FAC_ROW rows[10];
};

struct ShippingTable {
    explicit ShippingTable(RelevantShippingProfitsBlock& b)
        : rows{{5900, 8, kFacNumber, &b.accounts_profit},
               {5901, 8, kFacNumber, &b.accounts_loss},
               {5902, 8, kFacNumber, &b.disposal_profit},
               {5903, 8, kFacNumber, &b.disposal_loss},
               {5904, 8, kFacNumber, &b.gross_dividends},
               {}} {}
    FAC_ROW rows[6];
};

// Working buffer shared by the calls for every CTAP. It is overwritten by the next read or write,
// so it must not be relied on to hold a certain CTAP's data between calls.
TonnageTaxInfoBlock g_infoImage{};
// Holds the image last read from the file for a CTAP. A write does not refresh it but clears the
// block's loaded flag, which keeps the outdated image from being used.
PerCTAPCache<TonnageTaxInfoBlock> g_infoCaches;
RelevantShippingProfitsBlock g_shippingImage{};
PerCTAPCache<RelevantShippingProfitsBlock> g_shippingCaches;

void Terminate(TonnageTaxShipRow& row) {
    row.name[sizeof row.name - 1] = '\0';
    row.imo_number[sizeof row.imo_number - 1] = '\0';
    row.interest[sizeof row.interest - 1] = '\0';
}

// Keeps at most limit bytes of text, or N - 1 if that is less. With limit 3 and a field of 8
// bytes, CopyFixedText gets a size of 4: three bytes of text and the closing zero. The source is
// measured within N bytes, so it need not be terminated, but it must be at least N bytes long.
template <std::size_t N>
void CopyField(char (&to)[N], const char* from, std::size_t limit) {
    CopyFixedText(to, limit + 1 < N ? limit + 1 : N, std::string(from, strnlen(from, N)));
}

}  // namespace

// Clears the first size bytes of the target and then copies the text up to its first zero byte.
// Utf8Cut is given size - 1 as its limit, which leaves the last cleared byte as the terminator.
// Bytes beyond size are not touched.
void CopyFixedText(char* to, std::size_t size, const std::string& from) {
    if (to == nullptr || size == 0) return;
    std::memset(to, 0, size);
    const std::size_t n = recordstore::fac::Utf8Cut(from.data(), strnlen(from.data(), from.size()), size - 1);
    std::memcpy(to, from.data(), n);
}

// The return record keeps this block in three pieces: the lead bytes, an 8-byte training allowance
// and the rest. They are laid end to end over the block, so the three sizes together must not
// exceed the block's size, and a change to its layout must be matched in CT600TonnageTax.
TonnageTaxInfoBlock TonnageTaxInfoOf(const CT600Struct& r) {
    TonnageTaxInfoBlock b{};
    auto* bytes = reinterpret_cast<unsigned char*>(&b);
    const CT600TonnageTax& t = r.tonnage_tax;
    std::memcpy(bytes, t.information_lead, sizeof t.information_lead);
    std::memcpy(bytes + sizeof t.information_lead, &t.training_allowance, 8);
    std::memcpy(bytes + sizeof t.information_lead + 8, t.information_rest, sizeof t.information_rest);
    return b;
}

// The exact reverse of TonnageTaxInfoOf: both must split the block at the same offsets.
void SetTonnageTaxInfo(CT600Struct& r, const TonnageTaxInfoBlock& block) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    CT600TonnageTax& t = r.tonnage_tax;
    std::memcpy(t.information_lead, bytes, sizeof t.information_lead);
    std::memcpy(&t.training_allowance, bytes + sizeof t.information_lead, 8);
    std::memcpy(t.information_rest, bytes + sizeof t.information_lead + 8, sizeof t.information_rest);
}

// Copies the block's full size, so the data array in the return record must be at least that
// large.
RelevantShippingProfitsBlock RelevantShippingProfitsOf(const CT600Struct& r) {
    RelevantShippingProfitsBlock b{};
    std::memcpy(&b, r.tonnage_tax.relevant_shipping_profits.data, sizeof b);
    return b;
}

void SetRelevantShippingProfits(CT600Struct& r, const RelevantShippingProfitsBlock& block) {
    std::memcpy(r.tonnage_tax.relevant_shipping_profits.data, &block, sizeof block);
}

// Empties the working images and the caches only; the loaded flags lie in the return records and
// are not changed here.
void ResetTonnageTaxState() {
    g_infoImage = TonnageTaxInfoBlock{};
    g_infoCaches.ClearAll();
    g_shippingImage = RelevantShippingProfitsBlock{};
    g_shippingCaches.ClearAll();
}

// ---- Tonnage tax information ----------------------------------------------------------------------------------

int ReadTonnageTaxInfo(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    TonnageTaxInfoBlock block = TonnageTaxInfoOf(*r);
    TonnageTaxInfoBlock* cache = g_infoCaches.For(code);
    // On this path the fields are filled again from the cache. A change made only in the return
    // record is therefore overwritten by an unforced read while loaded is 1; it has to be stored
    // first. Without a cache entry the file is read every time.
    if (!force && block.loaded == 1 && cache != nullptr) {
        g_infoImage = *cache;
    } else {
        g_infoImage = TonnageTaxInfoBlock{};
        block = TonnageTaxInfoBlock{};
        InfoTable table(g_infoImage);
        // A result of 0 means that the record was read. Only then are the cache and the loaded
        // flag set, so a CTAP without a record is looked up again at each call.
        if (ReadPageRecord(kTonnageTaxInfoType, code, 0, table.rows, kInfoSource) == 0) {
            if (cache != nullptr) *cache = g_infoImage;
            block.loaded = 1;
        } else {
            // Drops whatever an unsuccessful read may have left in the shared image.
            g_infoImage = TonnageTaxInfoBlock{};
        }
    }
    if (block.loaded == 1) {
        // Copied member by member because the image's own has_data and loaded do not come from the
        // record; the block's loaded flag must survive.
        const TonnageTaxInfoBlock& i = g_infoImage;
        block.group_election = i.group_election;
        block.representative = i.representative;
        block.training_certificate = i.training_certificate;
        block.company_limit = i.company_limit;
        block.group_limit = i.group_limit;
        block.offshore = i.offshore;
        block.ships_not_registered = i.ships_not_registered;
        block.flagging = i.flagging;
        CopyField(block.group_name, i.group_name, 24);
        CopyField(block.representative_name, i.representative_name, 29);
        CopyField(block.reference1, i.reference1, 3);
        CopyField(block.reference2, i.reference2, 5);
        CopyField(block.reference3, i.reference3, 5);
        block.training_allowance_offset = i.training_allowance_offset;
        block.training_allowance_carried_forward = i.training_allowance_carried_forward;
    }
    // Worked out afresh from the eight words and the group name. The representative's name, the
    // references and the two training allowance amounts do not count: a record with nothing but an
    // allowance of 100 is loaded yet has has_data 0.
    block.has_data = 0;
    for (std::uint16_t word : {block.group_election, block.representative, block.training_certificate,
                               block.company_limit, block.group_limit, block.offshore, block.ships_not_registered,
                               block.flagging})
        if (word != 0) block.has_data = 1;
    if (block.group_name[0] != '\0') block.has_data = 1;
    SetTonnageTaxInfo(*r, block);
    return 1;
}

bool WriteTonnageTaxInfo(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    TonnageTaxInfoBlock block = TonnageTaxInfoOf(*r);
    // The store works on the shared image, so the block copied from the return record stays intact
    // for putting back below.
    g_infoImage = block;
    g_infoImage.has_data = 0;
    g_infoImage.loaded = 0;
    InfoTable table(g_infoImage);
    const PageStore op = WritePageRecord(kTonnageTaxInfoType, code, 0, table.rows, kInfoSource);
    g_infoImage = TonnageTaxInfoBlock{};
    // Clearing loaded sends the next read to the file, which also renews the cache. An outcome
    // that is neither stored nor failed leaves the flag alone and still returns true.
    if (IsStored(op)) {
        block.loaded = 0;
        SetTonnageTaxInfo(*r, block);
    }
    return op != PageStore::Failed;
}

// ---- Computation of tonnage tax profits --------------------------------------------------------------------------

double TonnageTaxShipsTotal(const TonnageTaxShipRow* ships) {
    // The profits are added unrounded and rounded once at the end: for two ships with 10.40 each,
    // kqround gets 20.80, not two amounts already rounded. An empty list gives a sum of 0.
    double sum = 0;
    for (const TonnageTaxShipRow* s = ships; s != nullptr; s = s->next) sum += s->profits;
    return kqround(sum, 0, 1);
}

void FreeTonnageTaxShips(TonnageTaxShipRow* ships) {
    while (ships != nullptr) {
        TonnageTaxShipRow* next = ships->next;
        delete ships;
        ships = next;
    }
}

// Makes a copy that the caller owns and must free, with the sequences kept, so a copied ship still
// belongs to the same record. It is all or nothing: a failed allocation frees what was copied. A
// null result can also mean an empty list, and only ok tells the two apart.
TonnageTaxShipRow* CopyTonnageTaxShips(const TonnageTaxShipRow* ships, bool* ok) {
    if (ok != nullptr) *ok = true;
    TonnageTaxShipRow* head = nullptr;
    TonnageTaxShipRow** tail = &head;
    for (const TonnageTaxShipRow* s = ships; s != nullptr; s = s->next) {
        auto* copy = new (std::nothrow) TonnageTaxShipRow(*s);
        if (copy == nullptr) {
            FreeTonnageTaxShips(head);
            if (ok != nullptr) *ok = false;
            return nullptr;
        }
        Terminate(*copy);
        // The copied link still points into the source list. It must be cut before the copy joins
        // the chain, or freeing the chain after a later failure would run on into the source's
        // ships.
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

void FreeTonnageTaxShipList(CT600TonnageTaxProfits* block) {
    if (block == nullptr) return;
    FreeTonnageTaxShips(block->ships);
    block->ships = nullptr;
}

int ReadTonnageTaxProfits(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600TonnageTaxProfits& block = r->tonnage_tax.profits;
    // The list, total and has_data are left just as they are held, including changes not yet
    // stored.
    if (!force && block.loaded == 1) return 1;
    // Freed before the reset, which overwrites the pointer to the ships. Ship pointers obtained
    // before this read are invalid from here on.
    FreeTonnageTaxShipList(&block);
    block = CT600TonnageTaxProfits{};
    // Set before any row is read, so a CTAP without ships, or a list that ended early, also counts
    // as loaded and is read again only when forced or after a ship was stored.
    block.loaded = 1;
    // The header's total is worked out again from the rows; a missing header is no matter.
    double stored = 0;
    const FAC_ROW header[] = {{5806, 8, kFacNumber, &stored}, {}};
    static_cast<void>(ReadPageRecord(kTonnageTaxProfitsHeaderType, code, 0, header, kProfitsSource));
    TonnageTaxShipRow image{};
    ShipTable table(image);
    // Taken after the reset, so that the first row is linked straight into the emptied block.
    TonnageTaxShipRow** tail = &block.ships;
    const bool read = ForEachPageRowOfPeriod(
        g_CTaxCurrency.period_id, kTonnageTaxShipType, code, table.rows,
        [&](const PageKeyParts& key) {
            auto* row = new (std::nothrow) TonnageTaxShipRow(image);
            if (row == nullptr) return false;
            row->sequence = key.sequence;
            Terminate(*row);
            row->next = nullptr;
            row->reserved = 0;
            *tail = row;
            tail = &row->next;
            // Any ship record counts as data, even one without profits.
            block.has_data = 1;
            return true;
        },
        kProfitsSource);
    static_cast<void>(read);  // a damaged row ends the list; what was read stands
    block.total = TonnageTaxShipsTotal(block.ships);
    if (kqdoubcmp(block.total, 0.0) > 0) block.has_data = 1;
    return 1;
}

// Unlike the share relief lists, ships are not numbered here: each needs its sequence before the
// call, and one without makes the result false while the others are still stored. The total is
// written as the block holds it, so it must be brought up to date with TonnageTaxShipsTotal first.
bool WriteTonnageTaxProfits(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CT600TonnageTaxProfits& block = r->tonnage_tax.profits;
    bool ok = true;
    for (const TonnageTaxShipRow* s = block.ships; s != nullptr; s = s->next) {
        if (s->sequence == 0) {
            ok = false;  // never stored under sequence 0
            continue;
        }
        TonnageTaxShipRow image = *s;
        Terminate(image);
        ShipTable table(image);
        const PageStore op = WritePageRecord(kTonnageTaxShipType, code, s->sequence, table.rows, kProfitsSource);
        if (op == PageStore::Failed) ok = false;
        // One stored ship is enough to have the next read rebuild the list; that read frees the
        // rows walked here.
        if (IsStored(op)) block.loaded = 0;
    }
    double total = block.total;
    const FAC_ROW header[] = {{5806, 8, kFacNumber, &total}, {}};
    if (WritePageRecord(kTonnageTaxProfitsHeaderType, code, 0, header, kProfitsSource) == PageStore::Failed) ok = false;
    return ok;
}

// Works on the file only: the ship stays in the list in memory, and the stored total is not
// changed. Sequence 0 stands for a ship without a record, so there is nothing to delete and the
// result is true.
bool DeleteTonnageTaxShip(std::uint32_t sequence, std::int32_t code) {
    if (sequence == 0) return true;
    TonnageTaxShipRow image{};
    // The table keeps the addresses of image's members, so emptying image further down also
    // empties what the table hands to the store.
    ShipTable table(image);
    if (ReadPageRecord(kTonnageTaxShipType, code, sequence, table.rows, kProfitsSource) != 0) return true;
    // The emptied row is deleted by the single-record store.
    image = TonnageTaxShipRow{};
    return WritePageRecord(kTonnageTaxShipType, code, sequence, table.rows, kProfitsSource) != PageStore::Failed;
}

// ---- Relevant shipping profits ----------------------------------------------------------------------------------

int ReadRelevantShippingProfits(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    RelevantShippingProfitsBlock block = RelevantShippingProfitsOf(*r);
    RelevantShippingProfitsBlock* cache = g_shippingCaches.For(code);
    // Same rule as for the information page: while loaded is 1 an unforced read restores the
    // cached values over those in the return record.
    if (!force && block.loaded == 1 && cache != nullptr) {
        g_shippingImage = *cache;
    } else {
        block = RelevantShippingProfitsBlock{};
        g_shippingImage = RelevantShippingProfitsBlock{};
        ShippingTable table(g_shippingImage);
        if (ReadPageRecord(kRelevantShippingProfitsType, code, 0, table.rows, kShippingSource) == 0) {
            if (cache != nullptr) *cache = g_shippingImage;
            block.loaded = 1;
        } else {
            g_shippingImage = RelevantShippingProfitsBlock{};
        }
    }
    if (block.loaded == 1) {
        // The whole image is assigned, and its loaded member is 0 because the table has no entry
        // for it; the flag is therefore saved and put back.
        const std::uint8_t loaded = block.loaded;
        block = g_shippingImage;
        block.loaded = loaded;
    }
    // Each of the five amounts counts by itself: a profit of 100 and a loss of 100 still set the
    // flag, though they would cancel out in a sum.
    block.has_data = 0;
    for (double v : {block.accounts_profit, block.accounts_loss, block.disposal_profit, block.disposal_loss,
                     block.gross_dividends})
        if (kqdoubcmp(v, 0.0) != 0) block.has_data = 1;
    SetRelevantShippingProfits(*r, block);
    return 1;
}

bool WriteRelevantShippingProfits(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    RelevantShippingProfitsBlock block = RelevantShippingProfitsOf(*r);
    // Only the image is stripped of its flags and handed to the store; block keeps the return
    // record's values for the copy back.
    g_shippingImage = block;
    g_shippingImage.has_data = 0;
    g_shippingImage.loaded = 0;
    ShippingTable table(g_shippingImage);
    const PageStore op = WritePageRecord(kRelevantShippingProfitsType, code, 0, table.rows, kShippingSource);
    g_shippingImage = RelevantShippingProfitsBlock{};
    // As the cache still holds the values from before this store, loaded must drop to 0 or the
    // next unforced read would bring them back.
    if (IsStored(op)) {
        block.loaded = 0;
        SetRelevantShippingProfits(*r, block);
    }
    return op != PageStore::Failed;
}
