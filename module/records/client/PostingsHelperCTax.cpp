/*
 * Reads business-tax postings one at a time and works out how much of each belongs to a CTAP,
 * either by date or by apportionment. Callers first ask whether a posting is in the CTAP and then
 * call the matching amount function, which changes the posting in place. Postings of an account
 * total are summed again from the ledger by SumAccount, which keeps its result with the CTAP, so
 * the question and the amount cost one reading. The ledger line functions work on the current
 * record through the global orba_posting.
 */
#include "records/client/PostingsHelperCTax.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "PostingsHelperCTax";

// Keys of the kept totals: a dated sum and the apportioned sums by posting date use and type family.
int CacheMode(bool dated, std::uint8_t usePostingDates, std::int32_t postingType) {
    if (dated) return 1;
    // Without posting dates each type is shared by the same factor, so one kept total serves them
    // all.
    if (usePostingDates == 0) return 2;
    switch (postingType) {
        // These four types also require a trading share in the CTAP, so their dated totals can
        // differ from those of other types and are kept apart: with posting dates type 4 gives 3
        // and type 5 gives 4.
        case 3: case 4: case 10: case 16: return 3;
        default: return 4;
    }
}

bool SeveralCTAPs() { return g_CTaxCurrency.ctap_data != nullptr && g_CTaxCurrency.ctap_data->next != nullptr; }

bool IsZero(double v) { return kqdoubcmp(v, 0.0) == 0; }

// Finds the period object that has the same number as the result record. When there is none,
// SumAccount keeps nothing and its lines count as 0.
CCTAP* FindCCTAP(const ctap_datastruct* ctap) {
    if (g_CTaxCurrency.account_period == nullptr || ctap == nullptr) return nullptr;
    const std::int32_t number = GetCTAPNumberOfCTAPData(ctap);
    return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(number));
}

// Tests the line last unpacked, so UnpackORBAPosting must run first.
bool LeftOut() { return (orba_posting.flags & (kLedgerLineLeftOutA | kLedgerLineLeftOutB)) != 0; }

// Sums an account's ledger lines for one CTAP, with `lineAmount` deciding what each line
// contributes. A total already kept for the same entry, account and mode is returned without
// reading the ledger, so a rule that gives other figures needs its own mode.
template <class LineAmount>
double SumAccount(ctap_datastruct* ctap, const BT_ORBA_ACCOUNT* key, int mode, LineAmount lineAmount) {
    if (key == nullptr) return 0.0;
    CCTAP* cctap = FindCCTAP(ctap);
    const std::uint32_t entry = g_CTaxCurrency.posting_entry_no;
    if (cctap != nullptr) {
        bool found = false;
        if (CORBAAccount* kept = cctap->GetAccountTotals()->Get(entry, *key, &found, mode); found && kept != nullptr)
            return kept->GetTotal();
    }
    double total = 0.0;
    KQ_FCB* fcb = g_post_fcb;
    if (!IsZero(GetAccountTotalForKey(key)) && fcb != nullptr) {
        // Ledger records start with the entry number raised by 9999: entry 3 is looked up as
        // 10002.
        const std::uint32_t word = entry + 9999;
        // Without a sub-account the search matches on the account alone and so takes in the lines
        // of all its sub-accounts.
        const bool withSub = key->sub_account != 0;
        // Debit lines add, credit lines subtract, each with the line's share in the CTAP.
        for (int side = 0; side < 2; ++side) {
            const int keyNumber = side == 0 ? (withSub ? 2 : 1) : (withSub ? 4 : 3);
            const int accountWord = side == 0 ? 2 : 4;
            // Clearing the key leaves zeros after the part filled in, so the search starts at the
            // beginning of the account's lines.
            std::memset(fcb->key, 0, fcb->key_length);
            std::memcpy(fcb->key, &word, 4);
            std::memcpy(fcb->key + 4, &key->account, 4);
            if (withSub) std::memcpy(fcb->key + 8, &key->sub_account, 4);
            int status = _bt(kBtGetGreaterEqual, fcb, keyNumber, kSource, __LINE__, 0);
            while (status == kBsOk) {
                std::uint32_t words[6];
                std::memcpy(words, fcb->rec, sizeof words);
                // The first read may already land on another account, and later ones run past the
                // end of this one; both end the side here.
                if (words[0] != word || words[accountWord] != key->account ||
                    (withSub && words[accountWord + 1] != key->sub_account))
                    break;
                // Must come before the next read, since it unpacks the record just fetched.
                const double amount = lineAmount(cctap);
                // The line functions turn the sign of the stored amount, so a stored 200 makes the
                // total 200 lower for the debited account and 200 higher for the credited one.
                total += side == 0 ? amount : -amount;
                status = _bt(kBtGetNext, fcb, keyNumber, kSource, __LINE__, 0);
            }
        }
    }
    total = BTSHFunctions::round(total);
    // A zero result is kept too, which spares a second reading.
    if (cctap != nullptr) cctap->GetAccountTotals()->Add(entry, *key, total, mode);
    return total;
}

}  // namespace

void CaptionLinkedPosting(POSTING& link) {
    // The ledger posting's narrative on one line, without its outer blanks.
    std::string text;
    // orba_posting may hold some other ledger posting, so its narrative is used only when the
    // numbers agree.
    if (link.account.account != 0 && orba_posting.posting_no == link.number) {
        // The length is bounded by the field, as a full one may have no terminator.
        text.assign(orba_posting.narrative, strnlen(orba_posting.narrative, sizeof orba_posting.narrative));
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
        const std::size_t first = text.find_first_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    // Falls back on the account's description when there is no usable narrative.
    if (text.empty() && link.account.account != 0) {
        char account[61] = {};
        if (AccountDescriptions::GetAccountDescriptionCTax(g_CTaxCurrency.client_ref, g_CTaxCurrency.version2,
                                                           &link.account, g_CTaxCurrency.chart_code, account))
            text = account;
    }
    // Cuts the text to the field's size and always terminates it.
    std::snprintf(link.description, sizeof link.description, "%s", text.c_str());
}

bool GetNextPostingCTax(std::int32_t postingType, std::int32_t selector, std::int32_t postingEntry) {
    if (!CPostingsHelper::GetNextPosting(&g_CTaxCurrency, postingType, selector, 1,
                                         static_cast<std::uint32_t>(postingEntry)))
        return false;
    // Only a link without a description gets a caption; one that has its own text keeps it.
    if (posting.kind == kPostingKindLink && posting.description[0] == '\0') CaptionLinkedPosting(posting);
    return true;
}

double LedgerLineAmountDated(CCTAP* ctap, std::uint8_t round) {
    UnpackORBAPosting();
    if (ctap == nullptr || LeftOut()) return 0.0;
    double amount = 0.0;
    if (orba_posting.date != 0) {
        // A line dated outside the CTAP adds nothing, so each CTAP counts only its own lines.
        if (ctap->IsInPeriod(orba_posting.date)) amount = -orba_posting.amount;
    } else if (ctap->GetCTAPNo() == CTAPNo_1) {
        // An undated line belongs to the first CTAP only.
        amount = -orba_posting.amount;
    }
    return round != 0 ? BTSHFunctions::round(amount) : amount;
}

double LedgerLineAmountApportioned(CCTAP* ctap, std::uint8_t round, std::uint8_t usePostingDates,
                                   std::int32_t postingType) {
    UnpackORBAPosting();
    if (ctap == nullptr || LeftOut()) return 0.0;
    double amount = 0.0;
    if (usePostingDates == 0) {
        // The line is rounded before the factor is applied: a stored -1000 with a factor of 0.25
        // gives 250. Its date plays no part.
        amount = BTSHFunctions::round(-orba_posting.amount) * ctap->GetTradingPeriodFactor();
    } else if (postingType == 3 || postingType == 4 || postingType == 10 || postingType == 16) {
        // For these types a CTAP without a trading share gets nothing, even when the line's date
        // falls in it.
        if (!IsZero(ctap->GetTradingPeriodFactor()) && ctap->IsInPeriod(orba_posting.date))
            amount = -orba_posting.amount;
    } else if (ctap->IsInPeriod(orba_posting.date)) {
        amount = -orba_posting.amount;
    }
    return round != 0 ? BTSHFunctions::round(amount) : amount;
}

double AccountTotalInCTAPDated(ctap_datastruct* ctap, const BT_ORBA_ACCOUNT* key, std::uint8_t roundEachLine) {
    return SumAccount(ctap, key, CacheMode(true, 0, 0),
                      [&](CCTAP* c) { return LedgerLineAmountDated(c, roundEachLine); });
}

double AccountTotalInCTAPApportioned(ctap_datastruct* ctap, const BT_ORBA_ACCOUNT* key, std::uint8_t usePostingDates,
                                     std::int32_t postingType, std::uint8_t roundEachLine) {
    return SumAccount(ctap, key, CacheMode(false, usePostingDates, postingType), [&](CCTAP* c) {
        return LedgerLineAmountApportioned(c, roundEachLine, usePostingDates, postingType);
    });
}

bool IsPostingInCTAPApportioned(POSTING* p, ctap_datastruct* ctap) {
    if (p == nullptr || ctap == nullptr || IsZero(p->amount)) return false;
    if (p->kind == kPostingKindTotal) {
        if (!SeveralCTAPs()) return true;
        // The sum is kept under the same mode that ApportionPostingToCTAP asks for next, so the
        // ledger is not read twice.
        return !IsZero(AccountTotalInCTAPApportioned(ctap, &p->account, p->use_posting_date,
                                                     static_cast<std::int32_t>(p->posting_type), 0));
    }
    // A specific posting with a date goes by that date whatever its use_posting_date says; the
    // other postings not set to use dates belong to each CTAP that has a share.
    const bool datedSpecific = p->kind == kPostingKindSpecific && p->date != 0;
    if (!datedSpecific && p->use_posting_date != 1) return !IsZero(ctap->period_share);
    switch (p->posting_type) {
        case 3: case 4: case 10: case 16: return !IsZero(ctap->period_share) && in_period(p->date, ctap);
        default: return in_period(p->date, ctap);
    }
}

void ApportionPostingToCTAP(POSTING* p, ctap_datastruct* ctap) {
    if (p == nullptr || ctap == nullptr) return;
    if (p->kind == kPostingKindTotal) {
        p->amount = AccountTotalInCTAPApportioned(ctap, &p->account, p->use_posting_date,
                                                  static_cast<std::int32_t>(p->posting_type), 0);
        // The ledger sum replaces the stored amount, so the sign for the posting type has to be
        // set again.
        CPostingsHelper::SetSign(static_cast<int>(p->posting_type), &p->amount);
    } else if (p->kind == kPostingKindLink && p->use_posting_date == 0) {
        // An undated share is a plain product: 1200 with a period share of 0.25 becomes 300. Links
        // that use posting dates and specific postings with a date match no branch and keep their
        // full amount.
        p->amount *= ctap->period_share;
    } else if (p->kind == kPostingKindSpecific && p->date == 0) {
        p->amount *= ctap->period_share;
    }
}

bool IsPostingInCTAPDated(POSTING* p, ctap_datastruct* ctap) {
    if (p == nullptr || ctap == nullptr || IsZero(p->amount)) return false;
    if (p->kind == kPostingKindTotal) {
        if (!SeveralCTAPs()) return true;
        return !IsZero(AccountTotalInCTAPDated(ctap, &p->account, 0));
    }
    // An undated posting goes to the first CTAP, as undated ledger lines do, so it is counted
    // once.
    if (p->date == 0) return GetCTAPNumberOfCTAPData(ctap) == 1;
    return in_period(p->date, ctap);
}

void PostingAmountForCTAPDated(POSTING* p, ctap_datastruct* ctap) {
    // Postings other than account totals, and totals when there is only one CTAP, keep the stored
    // amount.
    if (p == nullptr || ctap == nullptr || p->kind != kPostingKindTotal || !SeveralCTAPs()) return;
    p->amount = AccountTotalInCTAPDated(ctap, &p->account, 0);
    CPostingsHelper::SetSign(static_cast<int>(p->posting_type), &p->amount);
}
