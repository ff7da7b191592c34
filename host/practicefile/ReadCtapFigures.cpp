/*
 * Reads the "ctaps" list of a period into one CtapFiguresSpec for each entry and fills in
 * structure allowances the file leaves out. ReadCtaps is the way in: it takes the period's dates
 * from the spec, so these must be set first, derives each CTAP's own dates and hands them to
 * ReadCtapFigures, which passes the nested parts to the smaller readers. Those dates decide the
 * credit rates, the structures' allowances and whether gains can be split. An entry joins the
 * period only once all its checks have passed, and the first failure ends the read.
 */
#include "practicefile/Readers.h"

#include <algorithm>
#include <cmath>

#include "btba/StructureRules.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace host::practicefile {

namespace {

// The declaration of a CTAP's return: who signs it (2 to 56 characters), in what capacity (2 to 40), and its
// date: a date given, left blank, or else the day the return is printed.
bool ReadDeclarationAnswers(Check& c, const json& j, const std::string& path, CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, {"name", "status", "date", "leave_date_blank"})) return false;
    CTAPDeclarationAnswers& d = out->declaration;
    if (!Text(c, j, path, "name", &d.name, true, 56) || !Text(c, j, path, "status", &d.status, true, 40)) return false;
    // The upper limits are checked by Text, the lower ones here. The count is of characters, so a
    // single accented letter is still too short although it takes two bytes in UTF-8.
    if (Utf8Length(d.name) < 2) return c.Fail(path + ".name", "must have at least 2 characters");
    if (Utf8Length(d.status) < 2) return c.Fail(path + ".status", "must have at least 2 characters");
    bool blank = false;
    if (!Date(c, j, path, "date", &d.date, false) || !Boolean(c, j, path, "leave_date_blank", &blank)) return false;
    // Zero means no date was given. Refusing both answers together here means the choice below
    // cannot hide a date behind a blank.
    if (blank && d.date != 0) return c.Fail(path + ".date", "a date cannot be given when it is left blank");
    // With leave_date_blank true the choice is blank; with only a date it is given; with neither,
    // the printing day is used.
    d.date_choice = blank ? kDeclarationDateBlank : d.date != 0 ? kDeclarationDateGiven : kDeclarationDatePrinted;
    out->has_declaration = true;
    return true;
}

// What is attached to the return ("return period", "different period" or "none") and, for none, the reason: its
// position in the schema's list (accounts 1-7, computations 1-6), the text the "other" reason needs.
bool ReadAttachmentAnswer(Check& c, const json& j, const std::string& path, const char* name, const char* reasonName,
                          const char* textName, long long reasons, ReturnAttachment* attachment,
                          std::uint16_t* reason, std::string* text) {
    // This text stands when the field is absent, so by default the attachment is for the return
    // period.
    std::string kind = "return period";
    if (!Text(c, j, path, name, &kind, false, 20)) return false;
    if (kind == "return period") *attachment = ReturnAttachment::ReturnPeriod;
    else if (kind == "different period") *attachment = ReturnAttachment::DifferentPeriod;
    else if (kind == "none") *attachment = ReturnAttachment::None;
    else return c.Fail(path + "." + name, "must be \"return period\", \"different period\" or \"none\"");
    // Positions in the file start at 1, so 0 is left to mean that no reason was given. The reason
    // is required exactly when the attachment is "none".
    long long position = 0;
    if (!Integer(c, j, path, reasonName, &position, *attachment == ReturnAttachment::None, 1, reasons) ||
        !Text(c, j, path, textName, text, false, 255))
        return false;
    // A reason or a text beside an attachment would contradict it: "different period" with reason
    // 2 is refused.
    if (*attachment != ReturnAttachment::None && (position != 0 || !text->empty()))
        return c.Fail(path + "." + reasonName, std::string("is given only when ") + name + " is \"none\"");
    // Position 6 is the one that needs a text in both lists. A text with another position, say 3,
    // is accepted and kept.
    if (position == 6 && text->empty()) return c.Fail(path + "." + textName, "the reason given needs its text");
    *reason = static_cast<std::uint16_t>(position);
    return true;
}

// The Summary page of a CTAP's return.
bool ReadSummaryAnswers(Check& c, const json& j, const std::string& path, CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"repayment", "estimated_figures", "more_than_one_return", "part_of_group_not_small", "accounts",
                     "no_accounts_reason", "no_accounts_reason_text", "computations", "no_computations_reason",
                     "no_computations_reason_text"}))
        return false;
    CTAPSummaryAnswers& s = out->summary;
    // An absent answer falls through to kRepaymentAsComputed, the same as writing "as computed".
    std::string repayment = "as computed";
    if (!Text(c, j, path, "repayment", &repayment, false, 20)) return false;
    if (repayment == "yes") s.repayment = kRepaymentClaimed;
    else if (repayment == "no") s.repayment = kRepaymentNotClaimed;
    else if (repayment == "as computed") s.repayment = kRepaymentAsComputed;
    else return c.Fail(path + ".repayment", "must be \"yes\", \"no\" or \"as computed\"");
    // Each attachment question brings its own field names and its own number of reasons, 7 for
    // accounts and 6 for computations. Both write straight into the summary, so after a failure it
    // may be half filled.
    if (!Boolean(c, j, path, "estimated_figures", &s.estimated_figures) ||
        !Boolean(c, j, path, "more_than_one_return", &s.more_than_one_return) ||
        !Boolean(c, j, path, "part_of_group_not_small", &s.part_of_group_not_small) ||
        !ReadAttachmentAnswer(c, j, path, "accounts", "no_accounts_reason", "no_accounts_reason_text", 7, &s.accounts,
                              &s.no_accounts_reason, &s.no_accounts_reason_text) ||
        !ReadAttachmentAnswer(c, j, path, "computations", "no_computations_reason", "no_computations_reason_text", 6,
                              &s.computations, &s.no_computations_reason, &s.no_computations_reason_text))
        return false;
    out->has_summary = true;
    return true;
}

// The payable credit rate the law gives a relief over the CTAP (theatre, orchestra and museums by the law's dates,
// television and video games 25%); 0 for film, whose rate is 20 or 25.
double LawCreditRate(int relief, long ctapStart, long ctapEnd) {
    // The relief is used as an index without a check, so the caller must have matched it to a
    // known name first.
    return CReconciliation::LawsCreditPercent(kCreativeReliefSectors[relief], static_cast<std::int32_t>(ctapStart),
                                              static_cast<std::int32_t>(ctapEnd));
}

// The creative industry reliefs of a CTAP: each relief once, its additional deduction, and a credit no more than its
// rate of the deduction (the loss surrendered for it is never more than the deduction).
bool ReadCreativeCredits(Check& c, const json& list, const std::string& path, long ctapStart, long ctapEnd,
                         CtapFiguresSpec* out) {
    if (!list.is_array()) return c.Fail(path, "must be a list");
    for (size_t k = 0; k < list.size(); ++k) {
        const std::string ip = path + "[" + std::to_string(k) + "]";
        const json& o = list[k];
        if (!o.is_object()) return c.Fail(ip, "must be an object");
        if (!OnlyFields(c, o, ip, {"relief", "additional_deduction", "credit", "rate"})) return false;
        std::string name;
        if (!Text(c, o, ip, "relief", &name, true, 40)) return false;
        CtapFiguresSpec::CreativeCredit credit;
        // -1 stays if no name matches, and must be refused before the relief is used as an index.
        credit.relief = -1;
        std::string names;
        // One pass both finds the relief and builds the list of names for the error message.
        for (int r = 0; r < kCreativeReliefCount; ++r) {
            if (name == kCreativeReliefNames[r]) credit.relief = r;
            names += std::string(r == 0 ? "" : ", ") + kCreativeReliefNames[r];
        }
        if (credit.relief < 0) return c.Fail(ip + ".relief", "must be one of " + names);
        // Only credits already accepted for this CTAP are searched, so the same relief may appear
        // again in another CTAP.
        for (const CtapFiguresSpec::CreativeCredit& other : out->creative_credits)
            if (other.relief == credit.relief) return c.Fail(ip + ".relief", "the relief is given twice");
        // The flag is what makes the deduction compulsory: a zero that is written out passes, a
        // missing figure does not.
        bool given = false;
        if (!OptionalAmount(c, o, ip, "additional_deduction", &credit.additional_deduction, &given)) return false;
        if (!given) return c.Fail(ip + ".additional_deduction", "is required");
        if (!OptionalAmount(c, o, ip, "credit", &credit.credit, nullptr)) return false;
        // Every relief but film takes the rate the law gives the CTAP's dates (theatre's touring productions,
        // orchestras and touring exhibitions the higher); film 20% or 25%.
        const double law = LawCreditRate(credit.relief, ctapStart, ctapEnd);
        // The starting value is what counts when the file gives no rate: the law's rate where
        // there is one, otherwise 25 for film.
        double rate = law > 0 ? law : 25.0;
        if (!OptionalAmount(c, o, ip, "rate", &rate, nullptr)) return false;
        // The margin forgives small differences in how the rate was written: against a law rate of
        // 25, 25.004 passes and 25.01 is refused.
        if (law > 0 && std::fabs(rate - law) >= 0.005)
            return c.Fail(ip + ".rate",
                          "must be " + CreativeRateText(law) + " for " + name + " (the rate the law gives the CTAP)");
        // Comparing doubles exactly works here because 20 and 25 have exact binary values.
        if (law == 0 && rate != 20 && rate != 25) return c.Fail(ip + ".rate", "must be 20 or 25");
        // The law's own rate is stored rather than the file's, so a difference forgiven above does
        // not reach the credit limit or later sums.
        credit.rate = law > 0 ? law : rate;
        // A percentage times pounds gives pence, which are rounded and then turned back into
        // pounds. At 20% on 1234.56 the product is 24691.2, so the most is 246.91.
        const double most = std::round(credit.rate * credit.additional_deduction) / 100.0;
        // The tiny margin keeps binary rounding from refusing a credit that equals the limit:
        // 246.91 passes in the example, 246.92 does not.
        if (credit.credit > most + 0.000001)
            return c.Fail(ip + ".credit",
                          "is more than " + CreativeRateText(credit.rate) + "% of the additional deduction of " +
                              AmountText(credit.additional_deduction) + ": at most " + AmountText(most));
        out->creative_credits.push_back(credit);
    }
    return true;
}

// One CTAP's figures of the neighbouring modules.
bool ReadCtapFigures(Check& c, const json& j, const std::string& path, long ctapStart, long ctapEnd,
                     CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"chargeable_gains", "allowable_losses", "capital_losses_brought_forward",
                     "gains_before_1_april_2020",
                     "non_corporate_distributions", "buildings_allowances", "structures_and_buildings", "declaration",
                     "summary", "notes", "trade_buildings_allowances", "northern_ireland",
                     "trading_losses_claimed_against_total_profits",
                     "loan_relationship_deficits_claimed_against_total_profits", "creative_credits"}))
        return false;
    // Credits need both of the CTAP's dates, since the rate may depend on them.
    if (auto cc = j.find("creative_credits");
        cc != j.end() && !ReadCreativeCredits(c, *cc, path + ".creative_credits", ctapStart, ctapEnd, out))
        return false;
    if (auto tb = j.find("trade_buildings_allowances"); tb != j.end()) {
        const std::string tp = path + ".trade_buildings_allowances";
        if (!tb->is_array()) return c.Fail(tp, "must be a list");
        for (size_t k = 0; k < tb->size(); ++k) {
            const std::string ip = tp + "[" + std::to_string(k) + "]";
            const json& t = (*tb)[k];
            if (!t.is_object()) return c.Fail(ip, "must be an object");
            BuildingsAllowanceFigures b;
            // The table ties each field name to its place in b, so one loop reads them all. A new
            // figure has to be added both here and in the OnlyFields list below, or it would be
            // refused or go unread.
            const struct {
                const char* name;
                double* value;
            } figures[] = {{"industrial_allowances", &b.industrial_allowances},
                           {"industrial_charges", &b.industrial_charges},
                           {"agricultural_allowances", &b.agricultural_allowances},
                           {"agricultural_charges", &b.agricultural_charges},
                           {"renovation_allowance", &b.renovation_allowance},
                           {"renovation_improvements", &b.renovation_improvements}};
            if (!OnlyFields(c, t, ip,
                            {"trade", "industrial_allowances", "industrial_charges", "agricultural_allowances",
                             "agricultural_charges", "renovation_allowance", "renovation_improvements"}))
                return false;
            long long trade = 0;
            if (!Integer(c, t, ip, "trade", &trade, true, 1, 9999)) return false;
            for (const auto& f : figures)
                if (!OptionalAmount(c, t, ip, f.name, f.value, nullptr)) return false;
            // Each trade may have one entry in a CTAP, so that its figures are not held twice
            // under the same number.
            for (const auto& [id, unused] : out->trade_buildings)
                if (id == static_cast<std::uint32_t>(trade)) return c.Fail(ip + ".trade", "the trade is given twice");
            out->trade_buildings.emplace_back(static_cast<std::uint32_t>(trade), b);
        }
    }
    if (auto sb = j.find("structures_and_buildings"); sb != j.end()) {
        const std::string sp = path + ".structures_and_buildings";
        if (!sb->is_array()) return c.Fail(sp, "must be a list");
        for (size_t k = 0; k < sb->size(); ++k) {
            StructuresAndBuildingsDetailsWrapper structure;
            if (!ReadStructure(c, (*sb)[k], sp + "[" + std::to_string(k) + "]", ctapEnd, &structure)) return false;
            // The number comes from the place in the list, starting at 1, so reordering the
            // structures in the file renumbers them.
            structure.building_number = static_cast<std::uint32_t>(k + 1);
            out->structures.push_back(std::move(structure));
        }
    }
    if (auto n = j.find("notes"); n != j.end()) {
        const std::string np = path + ".notes";
        if (!n->is_array()) return c.Fail(np, "must be a list of lines of text");
        // Each line takes its own bytes and one more in the note record.
        const size_t capacity = CTAPNotesCapacity();
        // CheckText holds a single line to the whole capacity; this running total holds all the
        // lines together. With a capacity of 100, lines of 60 and 39 bytes take 61 + 40 = 101 and
        // are refused. An empty line still costs one byte.
        size_t stored = 0;
        for (size_t k = 0; k < n->size(); ++k) {
            const std::string lp = np + "[" + std::to_string(k) + "]";
            if (!(*n)[k].is_string()) return c.Fail(lp, "must be a line of text");
            const std::string line = (*n)[k].get<std::string>();
            if (!CheckText(c, lp, line, capacity, capacity)) return false;
            stored += line.size() + 1;
            if (stored > capacity)
                return c.Fail(lp, "the notes run past the " + std::to_string(capacity) + " bytes their record holds");
            out->notes.push_back(line);
        }
    }
    if (auto d = j.find("declaration"); d != j.end() && !ReadDeclarationAnswers(c, *d, path + ".declaration", out))
        return false;
    if (auto s = j.find("summary"); s != j.end() && !ReadSummaryAnswers(c, *s, path + ".summary", out))
        return false;
    if (auto ni = j.find("northern_ireland"); ni != j.end()) {
        const std::string np = path + ".northern_ireland";
        if (!ni->is_object()) return c.Fail(np, "must be an object");
        CTAPNorthernIrelandAnswers& a = out->northern_ireland;
        if (!OnlyFields(c, *ni, np, {"trading_activity", "sme", "employer", "special_circumstances"}) ||
            !Boolean(c, *ni, np, "trading_activity", &a.trading_activity) || !Boolean(c, *ni, np, "sme", &a.sme) ||
            !Boolean(c, *ni, np, "employer", &a.employer) ||
            !Boolean(c, *ni, np, "special_circumstances", &a.special_circumstances))
            return false;
        // The flag goes up whenever the object is there, even an empty one, in which case the
        // answers keep their initial values.
        out->has_northern_ireland = true;
    }
    // Gains, losses and losses brought forward share has_gains, so giving any one of them marks
    // the group as given. This relies on OptionalAmount leaving the flag alone for an absent
    // figure. The two claims at the end pass no flag, so nothing here records whether they were
    // given.
    if (!OptionalAmount(c, j, path, "chargeable_gains", &out->chargeable_gains, &out->has_gains) ||
        !OptionalAmount(c, j, path, "allowable_losses", &out->allowable_losses, &out->has_gains) ||
        !OptionalAmount(c, j, path, "capital_losses_brought_forward", &out->capital_losses_brought_forward,
                        &out->has_gains) ||
        !OptionalAmount(c, j, path, "gains_before_1_april_2020", &out->gains_before_april_2020,
                        &out->has_gains_before_april_2020) ||
        !OptionalAmount(c, j, path, "non_corporate_distributions", &out->non_corporate_distributions,
                        &out->has_distributions) ||
        !OptionalAmount(c, j, path, "trading_losses_claimed_against_total_profits",
                        &out->trading_losses_claimed_against_total_profits, nullptr) ||
        !OptionalAmount(c, j, path, "loan_relationship_deficits_claimed_against_total_profits",
                        &out->loan_relationship_deficits_claimed_against_total_profits, nullptr))
        return false;
    // This has to follow the reads above, because the limit is worked out from the gains and
    // losses they store.
    if (out->has_gains_before_april_2020) {
        // Only a CTAP across 1 April 2020 splits its gains at that date, and the part is of its gains less losses.
        const long commencement = taxdata::DayNumber(2020, 4, 1);
        // A CTAP from 1 January to 31 December 2020 passes. One that begins on 1 April 2020 or
        // ends on 31 March 2020 lies wholly on one side and is refused; ending on 1 April itself
        // is enough.
        if (ctapStart >= commencement || ctapEnd < commencement)
            return c.Fail(path + ".gains_before_1_april_2020",
                          "is given only for a CTAP that begins before 1 April 2020 and ends on or after it");
        // Gains of 10,000 and losses of 4,000 allow at most 6,000. When the losses are larger the
        // limit is zero, not a negative amount.
        const double most = std::max(0.0, out->chargeable_gains - out->allowable_losses);
        if (out->gains_before_april_2020 > most + 0.000001)
            return c.Fail(path + ".gains_before_1_april_2020",
                          "is a part of the CTAP's chargeable gains less its allowable losses: at most " +
                              AmountText(most));
    }
    if (auto b = j.find("buildings_allowances"); b != j.end()) {
        const std::string bp = path + ".buildings_allowances";
        if (!b->is_object()) return c.Fail(bp, "must be an object");
        // The pointers lead straight into the CTAP's spec, and all the figures raise the one flag
        // has_buildings. As with the trades' table, a name must stand in both lists.
        const struct {
            const char* name;
            double* value;
        } figures[] = {{"industrial_allowances", &out->industrial_allowances},
                       {"industrial_charges", &out->industrial_charges},
                       {"agricultural_allowances", &out->agricultural_allowances},
                       {"agricultural_charges", &out->agricultural_charges},
                       {"renovation_allowance", &out->renovation_allowance},
                       {"renovation_improvements", &out->renovation_improvements},
                       {"structures_allowance", &out->structures_allowance},
                       {"structures_qualifying_expenditure", &out->structures_qualifying_expenditure},
                       {"industrial_wdv_brought_forward", &out->industrial_wdv_brought_forward},
                       {"industrial_wdv_carried_forward", &out->industrial_wdv_carried_forward},
                       {"agricultural_wdv_brought_forward", &out->agricultural_wdv_brought_forward},
                       {"agricultural_wdv_carried_forward", &out->agricultural_wdv_carried_forward}};
        if (!OnlyFields(c, *b, bp,
                        {"industrial_allowances", "industrial_charges", "agricultural_allowances",
                         "agricultural_charges", "renovation_allowance", "renovation_improvements",
                         "structures_allowance", "structures_qualifying_expenditure", "industrial_wdv_brought_forward",
                         "industrial_wdv_carried_forward", "agricultural_wdv_brought_forward",
                         "agricultural_wdv_carried_forward"}))
            return false;
        for (const auto& f : figures)
            if (!OptionalAmount(c, *b, bp, f.name, f.value, &out->has_buildings)) return false;
    }
    return true;
}

}  // namespace

// Entries match the period's CTAPs by position, so the list may be shorter than the number of
// CTAPs but not longer. To give figures for the second CTAP only, the first entry can be an empty
// object. A period without the field succeeds with nothing added.
bool ReadCtaps(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto cs = p.find("ctaps"); cs != p.end()) {
        if (!cs->is_array()) return c.Fail(pp + ".ctaps", "must be a list");
        const int count = CountCTAPs(spec->start, spec->end);
        if (cs->size() > static_cast<size_t>(count))
            return c.Fail(pp + ".ctaps", "the period has " + std::to_string(count) + " CTAP" +
                                             (count == 1 ? "" : "s"));
        // The size test above keeps k within these end dates, provided CountCTAPs and CTAPEndDates
        // agree on the same period.
        const std::vector<long> ctapEnds = CTAPEndDates(spec->start, spec->end);
        for (size_t k = 0; k < cs->size(); ++k) {
            CtapFiguresSpec figures;
            const std::string cp = pp + ".ctaps[" + std::to_string(k) + "]";
            // CTAPs follow each other without a gap: the first begins with the period, and if it
            // ends on 31 December 2020 the second begins on 1 January 2021.
            const long ctapStart = k == 0 ? spec->start : ctapEnds[k - 1] + 1;
            if (!ReadCtapFigures(c, (*cs)[k], cp, ctapStart, ctapEnds[k], &figures)) return false;
            // A structure given without an allowance takes the law's for the CTAP; the CTAP's allowance, unless the
            // file gives it, is then its structures'.
            bool workedOut = false;
            // The structures are changed in place, and the loop does not stop at the first one
            // worked out, since each may need its own allowance.
            for (StructuresAndBuildingsDetailsWrapper& s : figures.structures)
                if (WorkOutStructureAllowance(s, ctapStart, ctapEnds[k])) workedOut = true;
            // The test for the key comes first because reading a missing key from a const json is
            // undefined. ReadCtapFigures has already made sure that the value is an object.
            const json* given = (*cs)[k].contains("buildings_allowances") ? &(*cs)[k]["buildings_allowances"] : nullptr;
            // The CTAP's total is replaced only if at least one structure was worked out and the
            // file gives no total itself. If it gives the allowance, the expenditure is left alone
            // too.
            if (workedOut && (given == nullptr || !given->contains("structures_allowance"))) {
                double allowance = 0, expenditure = 0;
                // The sums take in every structure, including those whose allowance came from the
                // file, so the total covers the whole CTAP.
                for (const StructuresAndBuildingsDetailsWrapper& s : figures.structures) {
                    allowance += s.writing_down_allowance;
                    expenditure += s.qualifying_expenditure;
                }
                // The total is rounded to pence once, not structure by structure: two allowances
                // of 33.333 make 66.666 and are stored as 66.67.
                figures.structures_allowance = std::round(allowance * 100.0) / 100.0;
                // An expenditure written in the file is kept even when the allowance beside it is
                // worked out.
                if (given == nullptr || !given->contains("structures_qualifying_expenditure"))
                    figures.structures_qualifying_expenditure = std::round(expenditure * 100.0) / 100.0;
                // These totals did not come through OptionalAmount, so the flag has to be raised
                // here for them to count as given.
                figures.has_buildings = true;
            }
            // A later CTAP brings forward what the CTAP before it carries forward; a figure given here as well
            // would count those losses twice.
            if (k > 0 && figures.capital_losses_brought_forward > 0)
                return c.Fail(cp + ".capital_losses_brought_forward",
                              "only the period's first CTAP brings capital losses forward; a later CTAP takes "
                              "those the CTAP before it carries forward");
            // Adding the entry last keeps a refused CTAP out of the period, and keeps position k
            // in the spec equal to position k in the file if the list starts empty.
            spec->ctaps.push_back(figures);
        }
    }
    return true;
}
}  // namespace host::practicefile
