/*
 * Fills lists in memory with the loaded client's account-group totals and business-tax postings
 * and hands them out by reference. LoadAll drives the work: the posting loaders go through
 * ReadPostings, which leaves the current record in the global `posting`, and a callback copies it
 * whole into by_type_ and, for types split by period, once more for each CTAP it falls in. Loaders
 * append, so lists must be emptied before a second load. The split works on posting.amount itself,
 * so the callbacks put the stored amount back after each CTAP. Whole copies keep the stored
 * amount; the CTAP copies are in sterling.
 */
#include "records/client/PostingMasterCTAX.h"

#include <cstring>

#include "records/client/PostingsHelperCTax.h"
#include "records/client/ReadAccountTotals.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/ClientCollections.h"
#include "records/client/ClientRecord.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

// The position of an id here is the position of its list in groups_, and the GetAccountGroup
// methods use those positions as fixed numbers: 303 is slot 2 and 319 is slot 14, because 302, 307
// to 309 and 318 have no slot. A change of order here must be made there too.
constexpr std::int32_t kGroupIds[16] = {300, 301, 303, 304, 305, 306, 310, 311,
                                        312, 313, 314, 315, 316, 317, 319, 320};

// Without an account period the count is 0, so no CTAP is visited and postings are loaded only in
// their whole form.
std::int32_t CTAPCount() {
    return g_CTaxCurrency.account_period != nullptr
               ? g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs()
               : 0;
}

// Walks the CTAP numbers from 1 to the count together with the result records of the chain.
template <class Visit>
void ForEachCTAP(ctap_datastruct* first, Visit visit) {
    // The walk ends at whichever comes first: the count, the end of the enumeration or the end of
    // the record chain. The visitor gets the count as well so that it can recognise the last CTAP,
    // which is reached only when the chain has a record for it.
    const std::int32_t count = CTAPCount();
    ctap_datastruct* record = first;
    for (CCTAPEnumerationSupport it; it.IsValid() && it.enumVal() <= count && record != nullptr;
         ++it, record = record->next)
        visit(static_cast<std::int32_t>(it.enumVal()), count, record);
}

}  // namespace

CPostingMasterCTAX::CPostingMasterCTAX(std::int32_t businessType, ctap_datastruct* firstCTAP)
    : first_ctap_(firstCTAP), business_type_(businessType) {
    // The chain and the business type must be set before this call, since the loaders read both.
    LoadAll();
}

CPostingMasterCTAX::~CPostingMasterCTAX() = default;

void CPostingMasterCTAX::ClearAll() {
    // Each map of postings by CTAP has to be in the list below: the loaders append, so a map left
    // out would hold its postings twice after SetCTAPChain. The chain pointer and the business
    // type are kept.
    for (PostingList& g : groups_) g.clear();
    for (PostingsByCTAP* m : {&type1_, &type2_, &type3_, &type4_, &type5_, &type6_, &type8_, &type10_, &type13_,
                              &type16_, &type18_})
        m->clear();
    by_type_.clear();
}

void CPostingMasterCTAX::ReloadAccountGroups() {
    // Emptied first because LoadAccountGroup appends. There is no charity test here, so a charity,
    // whose groups LoadAll leaves empty, gets them filled by this call.
    for (PostingList& g : groups_) g.clear();
    for (int i = 0; i < 16; ++i) LoadAccountGroup(kGroupIds[i], groups_[i]);
}

void CPostingMasterCTAX::SetCTAPChain(ctap_datastruct* firstCTAP) {
    // The new chain must be in place before LoadAll, which splits the postings over the records it
    // finds there.
    first_ctap_ = firstCTAP;
    ClearAll();
    LoadAll();
}

PostingList& CPostingMasterCTAX::GetAccountGroup300() { return groups_[0]; }
PostingList& CPostingMasterCTAX::GetAccountGroup301() { return groups_[1]; }
PostingList& CPostingMasterCTAX::GetAccountGroup303() { return groups_[2]; }
PostingList& CPostingMasterCTAX::GetAccountGroup304() { return groups_[3]; }
PostingList& CPostingMasterCTAX::GetAccountGroup305() { return groups_[4]; }
PostingList& CPostingMasterCTAX::GetAccountGroup306() { return groups_[5]; }
PostingList& CPostingMasterCTAX::GetAccountGroup310() { return groups_[6]; }
PostingList& CPostingMasterCTAX::GetAccountGroup311() { return groups_[7]; }
PostingList& CPostingMasterCTAX::GetAccountGroup312() { return groups_[8]; }

PostingList CPostingMasterCTAX::GetLoanRelationshipAccounts() {
    // Works on a copy, since appending to the list of group 310 itself would make it longer at
    // each call. The caller may change the result without touching the master's lists.
    PostingList accounts = GetAccountGroup310();
    if (GetPostingsForType(13).empty()) {
        const PostingList& taxedAtSource = GetAccountGroup311();
        accounts.insert(accounts.end(), taxedAtSource.begin(), taxedAtSource.end());
    }
    return accounts;
}
PostingList& CPostingMasterCTAX::GetAccountGroup313() { return groups_[9]; }
PostingList& CPostingMasterCTAX::GetAccountGroup314() { return groups_[10]; }
PostingList& CPostingMasterCTAX::GetAccountGroup315() { return groups_[11]; }
PostingList& CPostingMasterCTAX::GetAccountGroup316() { return groups_[12]; }
PostingList& CPostingMasterCTAX::GetAccountGroup317() { return groups_[13]; }
PostingList& CPostingMasterCTAX::GetAccountGroup319() { return groups_[14]; }
PostingList& CPostingMasterCTAX::GetAccountGroup320() { return groups_[15]; }

// The map's index operator adds an empty list for a CTAP without postings, so these getters never
// fail but may enlarge the map. Adding a list leaves references to the map's other lists valid.
PostingList& CPostingMasterCTAX::GetType1PostingsForCTAP(std::int32_t c) { return type1_[c]; }
PostingList& CPostingMasterCTAX::GetType3PostingsForCTAP(std::int32_t c) { return type3_[c]; }
PostingList& CPostingMasterCTAX::GetType4PostingsForCTAP(std::int32_t c) { return type4_[c]; }
PostingList& CPostingMasterCTAX::GetType5PostingsForCTAP(std::int32_t c) { return type5_[c]; }
PostingList& CPostingMasterCTAX::GetType8PostingsForCTAP(std::int32_t c) { return type8_[c]; }
PostingList& CPostingMasterCTAX::GetType10PostingsForCTAP(std::int32_t c) { return type10_[c]; }
PostingList& CPostingMasterCTAX::GetType16PostingsForCTAP(std::int32_t c) { return type16_[c]; }
PostingList& CPostingMasterCTAX::GetType18PostingsForCTAP(std::int32_t c) { return type18_[c]; }
PostingList& CPostingMasterCTAX::GetType13PostingsForCTAP(std::int32_t c) { return type13_[c]; }
PostingList& CPostingMasterCTAX::GetType6PostingsForCTAP(std::int32_t c) { return type6_[c]; }
PostingList& CPostingMasterCTAX::GetType2PostingsForCTAP(std::int32_t c) { return type2_[c]; }

PostingList& CPostingMasterCTAX::GetPostingsForType(std::int32_t postingType) {
    // Types outside the list below share the entry at index -1, which no loader fills, so the
    // caller gets an empty list rather than a failure.
    std::int32_t index = -1;
    switch (postingType) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 13: case 15:
        case 16: case 18:
            index = postingType;
            break;
        default: break;
    }
    return GetPostingsByTypeIndex(index);
}

PostingList& CPostingMasterCTAX::GetPostingsByTypeIndex(std::int32_t index) { return by_type_[index]; }

// Appends to whatever the lists hold, so they must be empty on entry. Types 1, 3, 4, 5, 8, 10, 16
// and 18 are shared out by apportionment, types 2, 6 and 13 by date, and type 11 is not split at
// all.
void CPostingMasterCTAX::LoadAll() {
    if (!IsCharity(business_type_))
        for (int i = 0; i < 16; ++i) LoadAccountGroup(kGroupIds[i], groups_[i]);
    LoadApportionedPostings(1, type1_, by_type_);
    LoadApportionedPostings(3, type3_, by_type_);
    LoadApportionedPostings(4, type4_, by_type_);
    LoadApportionedPostings(5, type5_, by_type_);
    LoadApportionedPostings(8, type8_, by_type_);
    LoadApportionedPostings(10, type10_, by_type_);
    LoadDirectorsPostings(by_type_);
    LoadApportionedPostings(16, type16_, by_type_);
    LoadApportionedPostings(18, type18_, by_type_);
    LoadDatedPostings(2, type2_, by_type_);
    LoadDatedPostings(13, type13_, by_type_);
    LoadDatedPostings(6, type6_, by_type_);
    // Type 15 is kept whole only. The dated loader needs a map to be passed but returns before
    // filling it for this type, so a local one serves.
    PostingsByCTAP none;
    LoadDatedPostings(15, none, by_type_);
}

// Turns each account of the group that has a total into a POSTING holding that total, its
// description and the account's key. The other fields stay zero, among them the posting number and
// the date, so these entries can't be traced to a posting record.
void CPostingMasterCTAX::LoadAccountGroup(std::int32_t groupId, PostingList& list) {
    ACCOUNT_GROUP_ACCOUNTS accounts{};
    GetAccountGroupAccounts(static_cast<std::uint32_t>(groupId), &accounts);
    for (std::uint32_t i = 0; i < accounts.count && accounts.accounts != nullptr; ++i) {
        const BT_ORBA_ACCOUNT& key = accounts.accounts[i];
        const double total = GetAccountTotalForKey(&key);
        // Accounts without a total are left out, so an empty list means that the group has no
        // figures.
        if (kqdoubcmp(total, 0.0) == 0) continue;
        POSTING p{};
        p.amount = total;
        AccountDescriptions::GetAccountDescriptionCTax(g_CTaxCurrency.client_ref, g_CTaxCurrency.version2, &key,
                                                       g_CTaxCurrency.chart_code, p.description);
        p.account.account = key.account;
        p.account.sub_account = key.sub_account;
        p.account.word4 = key.word4;
        list.push_back(p);
    }
}

// Reads the postings of one type for the chosen entry and calls `each` after every record. The
// callback gets no record as an argument: it must take what it needs from the global `posting`
// before the next read replaces it. `context` is handed through unchanged, since a plain function
// pointer can't carry captures.
void CPostingMasterCTAX::ReadPostings(std::int32_t postingType, void (*each)(CPostingMasterCTAX&, std::int32_t, void*),
                                      void* context) {
    const std::uint32_t entry = g_CTaxCurrency.bt_posting_entry;
    // Opens the posting file on first use; later calls find it open.
    if (btpost_fcb == nullptr) FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    // Sets the key to this entry and type before the loop, which then reads on from there.
    if (btpost_key != nullptr) SetBusinessTaxPostingKey1(btpost_key, entry, static_cast<std::uint16_t>(postingType));
    while (GetNextPostingCTax(postingType, 0, static_cast<std::int32_t>(entry))) each(*this, postingType, context);
    // Marks the type as read for this entry once the loop has ended, even if it found no postings.
    if (g_CTaxCurrency.posting_entries != nullptr)
        if (CPostingEntry* e = g_CTaxCurrency.posting_entries->Get(entry))
            e->GetPostingCollection()->SetPostingRead(postingType, 1);
}

namespace {
// Carries the targets of a load through the untyped context pointer. It lives on the loader's
// stack, which is enough because ReadPostings makes its callbacks before it returns.
struct LoadContext {
    PostingsByCTAP* by_ctap;
    std::map<std::int32_t, PostingList>* by_type;
    ctap_datastruct* first;
};
}  // namespace

void CPostingMasterCTAX::LoadApportionedPostings(std::int32_t postingType, PostingsByCTAP& byCTAP,
                                                 std::map<std::int32_t, PostingList>& byType) {
    // Keeps each posting whole under its type, then a part for each CTAP it belongs to. With an
    // empty chain only the whole copy is made.
    LoadContext context{&byCTAP, &byType, first_ctap_};
    ReadPostings(postingType, [](CPostingMasterCTAX& self, std::int32_t type, void* c) {
        auto& ctx = *static_cast<LoadContext*>(c);
        POSTING whole{};
        whole.kind = posting.kind;
        whole.number = posting.number;
        whole.amount = posting.amount;
        std::memcpy(whole.description, posting.description, sizeof whole.description);
        whole.account.account = posting.account.account;
        whole.account.sub_account = posting.account.sub_account;
        whole.account.word4 = posting.account.word4;
        whole.trade_flag = posting.trade_flag;
        whole.use_posting_date = posting.use_posting_date;
        whole.trade_no = posting.trade_no;
        (*ctx.by_type)[type].push_back(whole);

        // Kept because ApportionPostingToCTAP overwrites posting.amount, and both the next CTAP
        // and the remainder start from the full figure.
        const double stored = posting.amount;
        double remainder = stored;
        const int foreign = CAccountTotalHelper::GetPostingCurrency();
        ForEachCTAP(ctx.first, [&](std::int32_t number, std::int32_t count, ctap_datastruct* record) {
            if (!IsPostingInCTAPApportioned(&posting, record)) return;
            ApportionPostingToCTAP(&posting, record);
            double amount = self.ToSterling(foreign, posting.amount, posting.kind);
            remainder -= amount;
            // The last CTAP takes what the shares leave over, so that the parts add up to the
            // posting: 1000 with shares 0.6667 and 0.3332 gives 666.70 and 333.20, and the
            // remaining 0.10 makes the second 333.30. For a converted amount this is skipped,
            // because the remainder would mix the stored currency with sterling. A posting that is
            // not in the last CTAP gets no correction.
            if (kqdoubcmp(remainder, 0.0) != 0 && number == count && (foreign == 0 || posting.kind == kPostingKindSpecific))
                amount += remainder;
            // Put back before the next CTAP is tried. Otherwise 1000 with shares 0.75 and 0.25
            // would give 750 and then 187.50 instead of 250.
            posting.amount = stored;
            POSTING part{};
            part.amount = amount;
            part.kind = posting.kind;
            part.number = posting.number;
            std::memcpy(part.description, posting.description, sizeof part.description);
            part.date = posting.date;
            part.account = posting.account;
            part.trade_flag = posting.trade_flag;
            part.not_trade = posting.not_trade;
            part.use_posting_date = posting.use_posting_date;
            part.trade_no = posting.trade_no;
            (*ctx.by_ctap)[number].push_back(part);
        });
    }, &context);
}

void CPostingMasterCTAX::LoadDatedPostings(std::int32_t postingType, PostingsByCTAP& byCTAP,
                                           std::map<std::int32_t, PostingList>& byType) {
    // Unlike the apportioned loader, this one keeps no remainder: a posting with a date goes in
    // full to the CTAP that contains it, and only postings of an account total are worked out
    // afresh for each CTAP.
    LoadContext context{&byCTAP, &byType, first_ctap_};
    ReadPostings(postingType, [](CPostingMasterCTAX& self, std::int32_t type, void* c) {
        auto& ctx = *static_cast<LoadContext*>(c);
        POSTING whole{};
        whole.kind = posting.kind;
        whole.number = posting.number;
        whole.amount = posting.amount;
        std::memcpy(whole.description, posting.description, sizeof whole.description);
        whole.account = posting.account;
        whole.further_amounts[0] = posting.further_amounts[0];
        whole.further_amounts[1] = posting.further_amounts[1];
        whole.trade_flag = posting.trade_flag;
        whole.use_posting_date = posting.use_posting_date;
        (*ctx.by_type)[type].push_back(whole);
        if (type == 15) return;
        const int foreign = CAccountTotalHelper::GetPostingCurrency();
        const double stored = posting.amount;
        ForEachCTAP(ctx.first, [&](std::int32_t number, std::int32_t, ctap_datastruct* record) {
            if (!IsPostingInCTAPDated(&posting, record)) return;
            PostingAmountForCTAPDated(&posting, record);
            // Starts from the whole copy, so the further amounts and the description go along
            // unchanged; the further amounts are neither split nor converted.
            POSTING part = whole;
            part.amount = self.ToSterling(foreign, posting.amount, posting.kind);
            part.date = posting.date;
            part.not_trade = posting.not_trade;
            part.trade_no = posting.trade_no;
            // The callback shares one global record across the CTAPs, so the full amount has to be
            // back before the next test.
            posting.amount = stored;
            (*ctx.by_ctap)[number].push_back(part);
        });
    }, &context);
}

void CPostingMasterCTAX::LoadDirectorsPostings(std::map<std::int32_t, PostingList>& byType) {
    // Type 11 has its own loader because its content is the `directors` block. No amount is copied
    // and no CTAP split is made, so the context is the map itself rather than a LoadContext.
    ReadPostings(11, [](CPostingMasterCTAX&, std::int32_t, void* c) {
        auto& byTypeMap = *static_cast<std::map<std::int32_t, PostingList>*>(c);
        POSTING p{};
        p.number = posting.number;
        std::memcpy(p.description, posting.description, sizeof p.description);
        std::memcpy(p.directors, posting.directors, sizeof p.directors);
        p.trade_no = posting.trade_no;
        byTypeMap[11].push_back(p);
    }, &byType);
}

double CPostingMasterCTAX::ToSterling(int foreignCurrency, double amount, std::uint32_t kind) const {
    // A specific posting is taken as it stands even for a client with foreign postings.
    if (foreignCurrency == 0 || kind == kPostingKindSpecific) return amount;
    // The rate is units of the posting currency to the pound, hence the division: 1250 at 1.25
    // gives 1000. Starting at 1.0 also keeps a missing or zero rate from dividing by zero.
    double rate = 1.0;
    if (const CT600Struct* head = g_CTaxCurrency.ct600)
        if (kqdoubcmp(head->exchange_rate.exchange_rate, 0.0) > 0) rate = head->exchange_rate.exchange_rate;
    return amount / rate;
}
