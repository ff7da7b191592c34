#pragma once
// The session's posting master: the computation's view of the loaded client's accounts. It gathers, once per
// load, the sixteen account groups of the trial balance and the business-tax postings of the chosen entry by
// posting type, whole and apportioned to each CTAP (converted to sterling where the client posts in another
// currency), and hands them out by reference. The client record owns one; readers must not keep references past
// the next reload or deletion.

#include <cstdint>
#include <map>
#include <vector>

#include "postings/PostingMaster.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/postings.h"

using PostingList = std::vector<POSTING>;
using PostingsByCTAP = std::map<std::int32_t, PostingList>;

class CPostingMasterCTAX : public CPostingMaster {
public:
    // Stores the business type and the first CTAP's result record and loads everything (LoadAll). The client
    // record, the account totals, the account-group table, the posting files and the CTAP chain must be ready.
    CPostingMasterCTAX(std::int32_t businessType, ctap_datastruct* firstCTAP);
    ~CPostingMasterCTAX() override;

    // Empties every list and map.
    virtual void ClearAll();
    // Empties the sixteen account-group lists and loads them again, whatever the business type.
    virtual void ReloadAccountGroups();
    // Points the master at a new CTAP chain: clears and loads everything again.
    virtual void SetCTAPChain(ctap_datastruct* firstCTAP);

    virtual PostingList& GetAccountGroup300();
    virtual PostingList& GetAccountGroup301();
    virtual PostingList& GetAccountGroup303();
    virtual PostingList& GetAccountGroup304();
    virtual PostingList& GetAccountGroup305();
    virtual PostingList& GetAccountGroup306();
    virtual PostingList& GetAccountGroup310();
    virtual PostingList& GetAccountGroup311();
    virtual PostingList& GetAccountGroup312();
    virtual PostingList& GetAccountGroup313();
    virtual PostingList& GetAccountGroup314();
    virtual PostingList& GetAccountGroup315();
    virtual PostingList& GetAccountGroup316();
    virtual PostingList& GetAccountGroup317();
    virtual PostingList& GetAccountGroup319();
    virtual PostingList& GetAccountGroup320();

    // The accounts that stand for the loan-relationship postings of a period that has none: those of group 310,
    // then those of group 311 (loan relationships taxed at source) unless taxed-at-source postings (type 13) stand
    // for them. Credits and debits alike, each with its total.
    PostingList GetLoanRelationshipAccounts();

    // The postings of a type that fall into CTAP 1-4 (created empty when absent).
    virtual PostingList& GetType1PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType3PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType4PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType5PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType8PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType10PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType16PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType18PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType13PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType6PostingsForCTAP(std::int32_t ctap);
    virtual PostingList& GetType2PostingsForCTAP(std::int32_t ctap);

    // Every posting of a type as it stands in the posting file; an unknown type gives an empty list.
    virtual PostingList& GetPostingsForType(std::int32_t postingType);
    virtual PostingList& GetPostingsByTypeIndex(std::int32_t index);

    void LoadAll();
    void LoadAccountGroup(std::int32_t groupId, PostingList& list);
    void LoadApportionedPostings(std::int32_t postingType, PostingsByCTAP& byCTAP, std::map<std::int32_t, PostingList>& byType);
    void LoadDatedPostings(std::int32_t postingType, PostingsByCTAP& byCTAP, std::map<std::int32_t, PostingList>& byType);
    void LoadDirectorsPostings(std::map<std::int32_t, PostingList>& byType);
    // The amount in sterling: unchanged for a sterling client or a specific posting (kind 3), else divided by the
    // first CTAP's exchange rate (1.0 when there is none above 0).
    double ToSterling(int foreignCurrency, double amount, std::uint32_t kind) const;

private:
    void ReadPostings(std::int32_t postingType, void (*)(CPostingMasterCTAX&, std::int32_t, void*), void* context);

    ctap_datastruct* first_ctap_;
    std::int32_t business_type_;
    PostingList groups_[16];
    PostingsByCTAP type1_, type2_, type3_, type4_, type5_, type6_, type8_, type10_, type13_, type16_, type18_;
    std::map<std::int32_t, PostingList> by_type_;
};
