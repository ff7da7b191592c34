/*
 * Keeps the cross-border royalty rows of a CTAP, one page record per row, and lists them in the
 * CTAP's return record. Reading walks the loaded period's rows through a RowMap, works out the tax
 * deducted and links copies into the block, once until a forced read. Saving and deleting go
 * straight to the table and leave the block's loaded flag alone, so a caller that wants the list
 * to show them reads again with `force`.
 */
#include "records/pages/losses/CrossBorderRoyalties.h"

#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kSource = "CrossBorderRoyaltiesUI";

// The row's field map over a node: every text zero-ended within its width.
struct RowMap {
    CT600CrossBorderRoyaltyNode node{};
    FAC_ROW map[13];
    RowMap() {
        CT600CrossBorderRoyaltyNode& n = node;
        // The sequence and the tax deducted have no row here: the first is part of the record key
        // and the second is worked out after each read.
        const FAC_ROW rows[13] = {{6922, sizeof n.recipient_name, kFacText, n.recipient_name},
                                  {6923, sizeof n.address_line1, kFacText, n.address_line1},
                                  {6924, sizeof n.address_line2, kFacText, n.address_line2},
                                  {6925, sizeof n.address_line3, kFacText, n.address_line3},
                                  {6926, sizeof n.address_line4, kFacText, n.address_line4},
                                  {6927, sizeof n.postcode, kFacText, n.postcode},
                                  {6933, 4, kFacNumber, &n.agreement_kind},
                                  {6928, sizeof n.agreement, kFacText, n.agreement},
                                  {6929, sizeof n.royalty_type, kFacText, n.royalty_type},
                                  {6930, 8, kFacNumber, &n.gross_amount},
                                  {6931, 8, kFacNumber, &n.rate},
                                  {6932, sizeof n.notes, kFacText, n.notes},
                                  {}};
        std::memcpy(map, rows, sizeof map);
    }
    // The map holds pointers into this object's own node, so a copied map would still read and
    // write the node of the original.
    RowMap(const RowMap&) = delete;
    RowMap& operator=(const RowMap&) = delete;
};

}  // namespace

void FreeCrossBorderRoyalties(CT600CrossBorderRoyalties& block) {
    while (block.rows != nullptr) {
        // The next pointer is taken before its node is deleted. The list ends as null, so a second
        // call does nothing.
        CT600CrossBorderRoyaltyNode* next = block.rows->next;
        delete block.rows;
        block.rows = next;
    }
}

// The rate is a percentage and the result is not rounded: 1000 at 20 gives 200.
double CrossBorderRoyaltyTaxDeducted(double gross, double rate) { return gross * rate / 100.0; }

bool ReadCrossBorderRoyaltyRows(std::int32_t code, std::vector<CT600CrossBorderRoyaltyNode>& rows) {
    RowMap row;
    return ForEachPageRowOfPeriod(
        g_CTaxCurrency.period_id, kCrossBorderRoyaltyRecordType, code, row.map,
        [&](const PageKeyParts& key) {
            // Copied because the walk reads the next record into the same node. Rows are added to
            // whatever the vector already holds, and those read before a failure stay in it.
            CT600CrossBorderRoyaltyNode node = row.node;
            node.sequence = key.sequence;
            node.tax_deducted = CrossBorderRoyaltyTaxDeducted(node.gross_amount, node.rate);
            node.next = nullptr;
            rows.push_back(node);
            return true;
        },
        kSource);
}

bool SaveCrossBorderRoyaltyRow(CT600CrossBorderRoyaltyNode& row, std::int32_t code) {
    RowMap map;
    // The texts are ended in this copy, so the caller's row is changed only by receiving a
    // sequence.
    map.node = row;
    map.node.next = nullptr;
    // Every text ends within its width whatever the caller left in it.
    map.node.recipient_name[sizeof map.node.recipient_name - 1] = '\0';
    map.node.address_line1[sizeof map.node.address_line1 - 1] = '\0';
    map.node.address_line2[sizeof map.node.address_line2 - 1] = '\0';
    map.node.address_line3[sizeof map.node.address_line3 - 1] = '\0';
    map.node.address_line4[sizeof map.node.address_line4 - 1] = '\0';
    map.node.postcode[sizeof map.node.postcode - 1] = '\0';
    map.node.agreement[sizeof map.node.agreement - 1] = '\0';
    map.node.royalty_type[sizeof map.node.royalty_type - 1] = '\0';
    map.node.notes[sizeof map.node.notes - 1] = '\0';
    // Sequence 0 marks a row not stored before. The new number is put into the caller's row before
    // the store, so trying again after a failure uses the same number.
    if (row.sequence == 0) {
        const std::uint32_t next = NextMasterSequenceNumber(kCrossBorderRoyaltySequence);
        if (next == 0) return false;  // reported by the sequence file
        row.sequence = next;
    }
    // The same map serves for update and insert. Because neverDelete is true, a stored row is not
    // removed by saving it empty; that takes DeleteCrossBorderRoyaltyRow.
    const PageStore op = StorePageRecordOfPeriod(g_CTaxCurrency.period_id, kCrossBorderRoyaltyRecordType, code,
                                                 row.sequence, map.map, map.map, true, kSource);
    // A row of nothing at all is not stored, which is no failure.
    return op != PageStore::Failed;
}

bool DeleteCrossBorderRoyaltyRow(std::int32_t code, std::uint32_t sequence) {
    // A row without a sequence was never stored, so there is nothing to delete.
    if (sequence == 0) return true;
    return DeletePageRow(kCrossBorderRoyaltyRecordType, code, sequence, kSource);
}

int ReadCrossBorderRoyalties(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600CrossBorderRoyalties& block = r->cross_border_royalties;
    if (!force && block.loaded == 1) return 1;
    // The old nodes go before the reload, so a forced read neither leaks nor repeats them.
    // Pointers a caller kept into the old list are invalid from here on.
    FreeCrossBorderRoyalties(block);
    block.loaded = 1;
    std::vector<CT600CrossBorderRoyaltyNode> rows;
    // A scan that fails part way has been reported by the store; the rows read so far are listed.
    static_cast<void>(ReadCrossBorderRoyaltyRows(code, rows));
    // `tail` points at the link to fill next, first the head and then each new node's `next`,
    // which keeps the rows in key order without a special case for an empty list.
    CT600CrossBorderRoyaltyNode** tail = &block.rows;
    for (const CT600CrossBorderRoyaltyNode& row : rows) {
        *tail = new CT600CrossBorderRoyaltyNode(row);
        tail = &(*tail)->next;
    }
    return 1;
}
