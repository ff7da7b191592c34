/*
 * Runs the tonnage tax window: a container with an information page, a relevant shipping profits
 * page and a ship list page whose rows are edited in their own dialog. Each page has its own CTAP
 * picker and keeps the CTAPs worked on in a map, so moving between periods stores nothing. Records
 * and file are written only when Run ends with OK and calls SavePage on the three pages in turn.
 * Captions, box numbers and some fields follow the CTAP's start date, in a version-3 or an earlier
 * edition. The information page's exit checks ask the container what the other two pages hold.
 */
#include "screens/pages/schedules/TonnageTaxUI.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "forms/FormHelper.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "screens/client/PageForms.h"
#include "screens/schedules/ListViewStyle.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr unsigned kKeyF1 = 0x70;
constexpr unsigned kKeyF1Modified = 0x30070;
constexpr unsigned kKeyF8 = 0x77;
constexpr const char* kHelpName = "kelvctax";

// ---- Information page controls ----
constexpr long kInfoPicker = 24673;
// These two ticks and the representative tick have members of their own and are not in
// kAnswerTicks, so TickField looks for them before it searches the table.
constexpr long kGroupYes = 24615;
constexpr long kGroupNo = 24616;
constexpr long kGroupName = 24640;
constexpr long kRepresentativeName = 24611;
constexpr long kRepresentativeTick = 24617;
constexpr long kReference1 = 24670;
constexpr long kReference2 = 24671;
constexpr long kReference3 = 24672;
constexpr long kTrainingOffset = 24648;
constexpr long kTrainingCarriedForward = 24649;
// The answer ticks in the page state's order.
constexpr long kAnswerTicks[15] = {24618, 24619, 24620, 24621, 24622, 24623, 24624, 24625,
                                   24626, 24627, 24628, 24632, 24633, 24629, 24630};
// The groups below lie in kAnswerTicks at 0-1 training, 2-4 company limit, 5-7 group limit, 8-10
// ships not registered, 11-12 flagging and 13-14 offshore. The flagging ids come before the
// offshore ones although their numbers are higher, so an index cannot be worked out from an id:
// 24629 is at 13, not 11.
constexpr long kTrainingYes = 24618, kTrainingNo = 24619;
// In the three-way groups the order is Yes, No, Not applicable. field_exit recognises a group by
// the range from its first id to its last, so the ids of a group must stay consecutive.
constexpr long kCompanyLimit[3] = {24620, 24621, 24622};
constexpr long kGroupLimit[3] = {24623, 24624, 24625};
constexpr long kShipsNotRegistered[3] = {24626, 24627, 24628};
constexpr long kFlaggingYes = 24632, kFlaggingNo = 24633;
constexpr long kOffshoreYes = 24629, kOffshoreNo = 24630;

// The return's rule on the flagging condition (F35A/F35B), said where it is answered.
constexpr const char* kFlaggingNeedsShipsNotRegistered =
    "Boxes F35A or F35B must not be completed unless F30A is Yes: answer the flagging condition only when ships not "
    "registered for the first time is Yes.";

// ---- Relevant shipping profits controls ----
constexpr long kShippingPicker = 24226;
// In the order accounts profit, accounts loss, disposal profit, disposal loss, gross dividends.
// ApplyPairs relies on 0 and 1, and 2 and 3, being the two sides of one figure; LoadCTAP and
// SavePage use the same positions for the record.
constexpr long kShippingFields[5] = {24200, 24201, 24202, 24203, 24204};

// ---- Ship list controls ----
constexpr long kShipsPicker = 24318;
constexpr long kShipsList = 24309;
constexpr long kShipsTotal = 24308;
constexpr long kShipsBoxLabel = 1015;
constexpr long kAddShip = 24307;
constexpr long kEditShip = 24305;
constexpr long kDeleteShip = 24306;

// ---- Qualifying ship dialog ----
constexpr long kShipName = 24401;
constexpr long kShipImo = 24402;
constexpr long kShipInterest = 24403;
constexpr long kShipGross = 24414;
constexpr long kShipNet = 24404;
constexpr long kShipDays = 24405;
constexpr long kShipProfits = 1017;
constexpr long kShipFlagged = 24406;
constexpr long kShipFirstTime = 24417;

const fp_DIALOG_REGISTRATION kContainerDialog{
    {kTonnageTaxTabbedDialog, "Tonnage Tax Profits (CT600F)", {{24001, "Tabs", fp_CONTROL_KIND::Static}, {1, "OK"}, {2, "Cancel"}}}};

// The captions registered here are the version-3 ones. ApplyEdition sets the texts again by
// control id for the edition of the CTAP shown, so a changed caption or id has to be changed in
// its table too.
const fp_DIALOG_REGISTRATION kInfoDialog{
    {kTonnageTaxInfoDialog,
     "Tonnage Tax Information",
     {{kInfoPicker, "&Corporation Tax Accounting Period"},
      {24635, "The company was a party to a Tonnage Tax group election", fp_CONTROL_KIND::Static},
      {kGroupYes, "Group election: Yes"},
      {kGroupNo, "Group election: No"},
      {24636, "Name of Tonnage Tax group of which the company was a member at the AP end", fp_CONTROL_KIND::Static},
      {kGroupName, "Name of Tonnage Tax group"},
      {24650, "Name of representative company", fp_CONTROL_KIND::Static},
      {kRepresentativeName, "Representative company"},
      {kRepresentativeTick, "Company is the representative"},
      {24651, "Representative's tax reference", fp_CONTROL_KIND::Static},
      {kReference1, "Tax reference part 1"},
      {kReference2, "Tax reference part 2"},
      {kReference3, "Tax reference part 3"},
      {24631, "The company or group was covered by a training certificate", fp_CONTROL_KIND::Static},
      {24618, "Training certificate: Yes"},
      {24619, "Training certificate: No"},
      {24610, "The company met the prescribed limit on chartered-in tonnage", fp_CONTROL_KIND::Static},
      {24620, "Company limit: Yes"},
      {24621, "Company limit: No"},
      {24622, "Company limit: Not applicable"},
      {24638, "The group met the prescribed limit on chartered-in tonnage", fp_CONTROL_KIND::Static},
      {24623, "Group limit: Yes"},
      {24624, "Group limit: No"},
      {24625, "Group limit: Not applicable"},
      {24641, "Ships not registered in a Member State's register for the first time", fp_CONTROL_KIND::Static},
      {24626, "Ships not registered: Yes"},
      {24627, "Ships not registered: No"},
      {24628, "Ships not registered: Not applicable"},
      {24642, "The company or group satisfied the flagging condition", fp_CONTROL_KIND::Static},
      {24632, "Flagging condition: Yes"},
      {24633, "Flagging condition: No"},
      {24639, "The company is subject to the special rules for offshore activities", fp_CONTROL_KIND::Static},
      {24629, "Offshore special rules: Yes"},
      {24630, "Offshore special rules: No"},
      {24645, "The amount of training allowance to be offset against the Corporation Tax liability",
       fp_CONTROL_KIND::Static},
      {kTrainingOffset, "Training allowance offset"},
      {24646, "The amount of training allowance to be carried forward", fp_CONTROL_KIND::Static},
      {kTrainingCarriedForward, "Training allowance carried forward"},
      {24653, "F10", fp_CONTROL_KIND::Static},
      {24659, "F45", fp_CONTROL_KIND::Static},
      {24660, "F50", fp_CONTROL_KIND::Static}}}};

// The box labels 24211 to 24215 must keep consecutive ids in the order of the five amounts,
// because LoadCTAP writes them as 24211 + i.
const fp_DIALOG_REGISTRATION kShippingDialog{
    {kRelevantShippingProfitsDialog,
     "Relevant Shipping Profits",
     {{kShippingPicker, "&Corporation Tax Accounting Period"},
      {24210, "Relevant shipping profits", fp_CONTROL_KIND::Group},
      {24205, "Profit or loss as shown in the company's accounts", fp_CONTROL_KIND::Static},
      {24200, "Profit as shown in accounts"},
      {24201, "Loss as shown in accounts"},
      {24206, "Profit or loss shown in the company's accounts in respect of the disposal of Tonnage Profit assets",
       fp_CONTROL_KIND::Static},
      {24202, "Profit on disposal of tonnage tax assets"},
      {24203, "Loss on disposal of tonnage tax assets"},
      {24207, "The gross dividends qualifying as relevant shipping income", fp_CONTROL_KIND::Static},
      {24204, "Gross dividends"},
      {24211, "F55A", fp_CONTROL_KIND::Static},
      {24212, "F55B", fp_CONTROL_KIND::Static},
      {24213, "F60A", fp_CONTROL_KIND::Static},
      {24214, "F60B", fp_CONTROL_KIND::Static},
      {24215, "F65", fp_CONTROL_KIND::Static}}}};

// The list is registered without columns: they differ between the two editions, so LoadPage builds
// them for each CTAP.
const fp_DIALOG_REGISTRATION kShipsDialog{{kCompTonnageTaxProfitsDialog,
                                           "Computation of Tonnage Tax Profits",
                                           {{kShipsPicker, "&Corporation Tax Accounting Period"},
                                            {kShipsList, "Qualifying ships", fp_CONTROL_KIND::ListView},
                                            {kAddShip, "Add"},
                                            {kEditShip, "Edit"},
                                            {kDeleteShip, "Delete"},
                                            {kShipsTotal, "Total Tonnage Tax profits"},
                                            {kShipsBoxLabel, "F70", fp_CONTROL_KIND::Static}}}};

// The captions 24412, 24415 and 24416 are named separately from their fields so that EditShip can
// take caption and field away together for a CTAP of the earlier edition.
const fp_DIALOG_REGISTRATION kShipDialog{{kQualifyingShipDialog,
                                          "Details of qualifying ship",
                                          {{kShipName, "Name of ship"},
                                           {kShipImo, "IMO number"},
                                           {kShipInterest, "Interest in ship (O/F/T/G)"},
                                           {24412, "Gross tonnage", fp_CONTROL_KIND::Static},
                                           {kShipGross, "Gross tonnage"},
                                           {kShipNet, "Net tonnage"},
                                           {kShipDays, "Days operated"},
                                           {kShipProfits, "Tonnage Tax profits"},
                                           {24415, "Flagged in register of Member State", fp_CONTROL_KIND::Static},
                                           {kShipFlagged, "Flagged in register of Member State"},
                                           {24416, "Operated for first time in AP", fp_CONTROL_KIND::Static},
                                           {kShipFirstTime, "Operated for first time in AP"},
                                           {1, "OK"},
                                           {2, "Cancel"}}}};

// The pages key their maps by CTAP number, while the record and file calls take a code; this is
// the one place where the number is turned into the code. The load methods replace a missing
// selection by 1 before they call it.
std::int32_t CodeOf(int ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctap), false));
}

// Decided by the start day in the CTAP's own return record. Without a record the answer is false,
// and ApplyPairs then leaves profit and loss independent of each other.
bool UsesPostApril2015Return(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr &&
           CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(r->company_information.ctap_start.GetDay());
}

// Reads a fixed-size record field. The length stops at the field size, so a field filled to its
// last byte without a terminator is still read within its bounds: four bytes "ABCD" with size 4
// give "ABCD".
std::string TextOf(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

void FillPicker(fp_CTAPPICKER_FIELD& picker, int ctap) {
    FillCTAPPeriodCombo(CodeOf(ctap), picker);
}

// Opens the help at the page on show, by that page's dialog id. When the form is not a container,
// or has no current page, the form's own dialog id is used instead.
void Help(fp_FORM& container, bool modified) {
    fp_FORM_CONTAINER* c = dynamic_cast<fp_FORM_CONTAINER*>(&container);
    const fp_FORM* page = c != nullptr ? c->current_page() : nullptr;
    wp_help(container.window(), modified ? 1 : 0, kHelpName, page != nullptr ? page->dialog_id() : container.dialog_id());
}

}  // namespace

// ======================================================================================================================
// Tonnage tax information
// ======================================================================================================================

TonnageTaxInfoUI::TonnageTaxInfoUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kTonnageTaxInfoDialog),
      picker_(kInfoPicker, 0, 0, false),
      group_yes_(kGroupYes),
      group_no_(kGroupNo),
      group_name_(kGroupName, 24),
      representative_name_(kRepresentativeName, 29),
      representative_(kRepresentativeTick),
      reference1_(kReference1, 3),
      reference2_(kReference2, 5),
      reference3_(kReference3, 5),
      training_offset_(kTrainingOffset, 14, 2),
      training_carried_forward_(kTrainingCarriedForward, 14, 2),
      start_ctap_(ctap) {
    // Created in table order, so that answers_[i], kAnswerTicks[i] and the page state's ticks[i]
    // are the same answer throughout the page.
    for (long id : kAnswerTicks) answers_.push_back(std::make_unique<fp_TICK_FIELD>(id));
    // The controls of the representative company, shown only for the earlier edition. ApplyEdition
    // shows this section and hides the next one, or the reverse.
    representative_section_ = std::make_unique<HideableFormSection>(std::vector<long>{
        24211, 24650, 24611, 24617, 24663, 24654, 24651, 24670, 28017, 24671, 28018, 24672});
    // The ships not registered and flagging questions with their labels, shown only for the
    // version-3 edition.
    ships_section_ = std::make_unique<HideableFormSection>(std::vector<long>{
        24641, 24626, 28010, 24686, 24627, 28011, 24687, 24628, 28012, 24688, 24642, 24632, 28013, 24689, 24633, 28014,
        24690});
    // Choosing another CTAP is navigation, not an edit, so the picker must not mark the form as
    // changed.
    inhibit_form_data_changed_for_field(kInfoPicker);
    // F8 is claimed for the page so that it arrives in key_pressed, which clears the page.
    takeover_key_in_form(kKeyF8);
}

TonnageTaxInfoUI::~TonnageTaxInfoUI() {
    representative_section_->Uninitialise();
    ships_section_->Uninitialise();
}

long TonnageTaxInfoUI::PickerFieldId() { return kInfoPicker; }

// Finds the tick control of an id: the three ticks with members first, then the table. An id that
// is no tick gives null; the callers that use the result unchecked pass only ids from the limit
// groups, which are in the table.
fp_TICK_FIELD* TonnageTaxInfoUI::TickField(long id) {
    if (id == kGroupYes) return &group_yes_;
    if (id == kGroupNo) return &group_no_;
    if (id == kRepresentativeTick) return &representative_;
    for (std::size_t i = 0; i < 15; ++i)
        if (kAnswerTicks[i] == id) return answers_[i].get();
    return nullptr;
}

// An id that is no tick is ignored.
void TonnageTaxInfoUI::SetTick(long id, bool on) {
    if (fp_TICK_FIELD* t = TickField(id)) t->set(on);
}

// False for an id that is no tick, as for a tick that is off. The casts are there because
// TickField hands out a changeable pointer and so is not const; nothing is changed here.
bool TonnageTaxInfoUI::Tick(long id) const {
    return const_cast<TonnageTaxInfoUI*>(this)->TickField(id) != nullptr &&
           const_cast<TonnageTaxInfoUI*>(this)->TickField(id)->get();
}

// The order matters: the sections need the window that open creates, the picker must be filled
// before a CTAP can be selected in it, and LoadPage takes its CTAP from that selection.
void TonnageTaxInfoUI::InitialisePage() {
    if (!is_open()) open(true);
    representative_section_->Initialise(window());
    ships_section_->Initialise(window());
    FillPicker(picker_, start_ctap_);
    picker_.setSelectedCTAP(static_cast<int>(start_ctap_));
    LoadPage();
    for (fp_MONEY_FIELD* m : {&training_offset_, &training_carried_forward_}) {
        m->set_flag_show_currency(true);
        m->set_flag_no_negatives(true);
    }
}

// Puts the page into the edition given by earlier_, which LoadPage must therefore set first. It
// changes captions, box numbers and visible sections only, never the answers, and it runs on each
// load because neighbouring CTAPs may fall on different sides of the legislation date.
void TonnageTaxInfoUI::ApplyEdition() {
    // One control with its wording in either edition; every caption in the table is written on
    // each call, so nothing of the other edition is left behind.
    struct Caption {
        long id;
        const char* version3;
        const char* earlier;
    };
    static const Caption kCaptions[] = {
        {24635, "The company was a party to a Tonnage Tax group election", "Company party to a tonnage tax group election"},
        {24636, "Name of Tonnage Tax group of which the company was a member at the AP end",
         "Name of tonnage tax group of which company was a member"},
        {24653, "F10", "F2"},
        {24631, "The company or group was covered by a training certificate", "Company covered by a training certificate"},
        {24610, "The company met the prescribed limit on chartered-in tonnage", "Company met 75% limit on tonnage"},
        {24638, "The group met the prescribed limit on chartered-in tonnage", "Group met 75% limit on tonnage"},
        {24639, "The company is subject to the special rules for offshore activities", "Company subject to special rules"},
        {24645, "The amount of training allowance to be offset against the Corporation Tax liability",
         "Training allowance offset (incl box 61 figure)"},
        {24659, "F45", "F8"},
        {24646, "The amount of training allowance to be carried forward", "Training allowance to carry forward"},
        {24660, "F50", "F9"},
    };
    for (const Caption& c : kCaptions) set_control_text(c.id, earlier_ ? c.earlier : c.version3);
    // The per-answer box numbers of the version-3 form, and the single box numbers of the earlier one.
    static const long kPerAnswer[] = {28000, 24674, 28001, 24675, 28002, 24678, 28003, 24679, 28004, 24680, 28005,
                                      24681, 28006, 24682, 28007, 24683, 28008, 24684, 28009, 24685, 28015, 24691,
                                      28016, 24692};
    // Shown exactly when the per-answer numbers are hidden, so the two sets never stand on the
    // page together.
    static const long kSingle[] = {24677, 24676, 24664, 24655, 24665, 24656, 24666, 24657, 24667, 24658};
    for (long id : kPerAnswer) show_field(id, !earlier_);
    for (long id : kSingle) show_field(id, earlier_);
    if (earlier_) {
        representative_section_->Show();
        ships_section_->Hide();
    } else {
        representative_section_->Hide();
        ships_section_->Show();
    }
}

// The name and the three reference parts describe a representative other than the company itself,
// so they can be entered only while the tick is off. Their text is kept when they are disabled.
void TonnageTaxInfoUI::EnableRepresentative() {
    const bool on = !representative_.get();
    representative_name_.enable(on);
    reference1_.enable(on);
    reference2_.enable(on);
    reference3_.enable(on);
}

// Both training allowance amounts are open only under offshore Yes, the same answer under which
// form_exit insists on an offset above 0.
void TonnageTaxInfoUI::EnableTrainingAllowance() {
    const bool on = Tick(kOffshoreYes);
    training_offset_.enable(on);
    training_carried_forward_.enable(on);
}

// The group limit and the company limit are alternatives: with a group election the group's name
// and limit are open and the company's limit is locked, without one the reverse. Only the enabling
// changes here; field_exit also adjusts the answers when the user makes the choice.
void TonnageTaxInfoUI::EnableGroupAnswers(bool group) {
    group_name_.enable(group);
    for (long id : kGroupLimit) TickField(id)->enable(group);
    for (long id : kCompanyLimit) TickField(id)->enable(!group);
}

// Shows the CTAP selected in the picker. A CTAP already visited comes back from states_ with the
// user's unsaved changes; a new one is read from file into its record and turned into a page
// state. ctap_ is moved here, so whatever is on the page must be captured before this is called.
void TonnageTaxInfoUI::LoadPage() {
    ctap_ = picker_.getSelectedCTAP();
    // With nothing selected the page falls back to the first CTAP, which keeps ctap_ a usable map
    // key.
    if (ctap_ <= 0) ctap_ = 1;
    const std::int32_t code = CodeOf(ctap_);
    earlier_ = CTAPStartsBeforeLegislationDate(code);
    ApplyEdition();
    const auto found = states_.find(ctap_);
    TonnageTaxInfoPageState s;
    if (found != states_.end()) {
        s = found->second;
    } else {
        static_cast<void>(ReadTonnageTaxInfo(code, false));  // always 1
        // Stays all zero when the CTAP has no record, which gives empty texts and amounts. 0 is
        // also the code SavePage writes for a question without an answer.
        TonnageTaxInfoBlock b{};
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) b = TonnageTaxInfoOf(*r);
        s.group_election_yes = b.group_election == kTTGroupElectionYes;
        s.group_election_no = b.group_election == kTTGroupElectionNo;
        s.group_name = TextOf(b.group_name, sizeof b.group_name);
        s.representative_name = TextOf(b.representative_name, sizeof b.representative_name);
        s.representative = b.representative == kTTRepresentative;
        s.reference1 = TextOf(b.reference1, sizeof b.reference1);
        s.reference2 = TextOf(b.reference2, sizeof b.reference2);
        s.reference3 = TextOf(b.reference3, sizeof b.reference3);
        // Parallel to the words array below, and both follow kAnswerTicks: tick i is on when
        // words[i] equals codes[i]. A company_limit holding kTTCompanyLimitNo, for instance, turns
        // on ticks[3], which is control 24621. An answer moved in one array has to be moved in all
        // three.
        const std::uint16_t codes[15] = {kTTTrainingYes,
                                         kTTTrainingNo,
                                         kTTCompanyLimitYes,
                                         kTTCompanyLimitNo,
                                         kTTCompanyLimitNotApplicable,
                                         kTTGroupLimitYes,
                                         kTTGroupLimitNo,
                                         kTTGroupLimitNotApplicable,
                                         kTTShipsNotRegisteredYes,
                                         kTTShipsNotRegisteredNo,
                                         kTTShipsNotRegisteredNotApplicable,
                                         kTTFlaggingYes,
                                         kTTFlaggingNo,
                                         kTTOffshoreYes,
                                         kTTOffshoreNo};
        const std::uint16_t words[15] = {b.training_certificate, b.training_certificate, b.company_limit,
                                         b.company_limit,        b.company_limit,        b.group_limit,
                                         b.group_limit,          b.group_limit,          b.ships_not_registered,
                                         b.ships_not_registered, b.ships_not_registered, b.flagging,
                                         b.flagging,             b.offshore,             b.offshore};
        for (int i = 0; i < 15; ++i) s.ticks[i] = words[i] == codes[i];
        s.training_allowance_offset = b.training_allowance_offset;
        s.training_allowance_carried_forward = b.training_allowance_carried_forward;
    }
    // From here on both sources take the same path, so a stored CTAP and a revisited one are shown
    // alike.
    group_yes_.set(s.group_election_yes);
    group_no_.set(s.group_election_no);
    group_name_.set(s.group_name);
    representative_name_.set(s.representative_name);
    representative_.set(s.representative);
    reference1_.set(s.reference1);
    reference2_.set(s.reference2);
    reference3_.set(s.reference3);
    for (int i = 0; i < 15; ++i) answers_[static_cast<std::size_t>(i)]->set(s.ticks[i]);
    training_offset_.set(s.training_allowance_offset);
    training_carried_forward_.set(s.training_allowance_carried_forward);
    // A CTAP shown for the first time is put into states_ as the controls give it back, so it
    // counts as visited from now on.
    if (found == states_.end()) CaptureState();
    // Setting a value does not adjust the fields that depend on it, so the enabling is derived
    // again from the answers just loaded.
    EnableRepresentative();
    EnableTrainingAllowance();
    // Only the version-3 edition links the limits to the group election. With neither answer
    // ticked the fields keep the enabling they had.
    if (!earlier_) {
        if (group_yes_.get()) EnableGroupAnswers(true);
        else if (group_no_.get()) EnableGroupAnswers(false);
    }
}

// Takes the whole page into states_ under ctap_, replacing an earlier capture. It must run while
// ctap_ is still the CTAP on show, so before LoadPage.
void TonnageTaxInfoUI::CaptureState() {
    TonnageTaxInfoPageState s;
    s.group_election_yes = group_yes_.get();
    s.group_election_no = group_no_.get();
    s.group_name = group_name_.get();
    s.representative_name = representative_name_.get();
    s.representative = representative_.get();
    s.reference1 = reference1_.get();
    s.reference2 = reference2_.get();
    s.reference3 = reference3_.get();
    for (int i = 0; i < 15; ++i) s.ticks[i] = answers_[static_cast<std::size_t>(i)]->get();
    s.training_allowance_offset = training_offset_.get();
    s.training_allowance_carried_forward = training_carried_forward_.get();
    states_[ctap_] = std::move(s);
}

// Stores every CTAP visited in this window, not just the one on show; CTAPs never selected are not
// written. A failed write is remembered in the result and the remaining CTAPs are still tried.
bool TonnageTaxInfoUI::SavePage() {
    CaptureState();
    bool ok = true;
    for (const auto& [ctap, state] : states_) {
        const auto& s = state;  // a plain reference, which the lambda below may capture
        const std::int32_t code = CodeOf(ctap);
        CT600Struct* r = GetCT600StructForCTAP(code);
        // A CTAP without a return record has nowhere to put the answers and is passed over without
        // counting as a failure.
        if (r == nullptr) continue;
        // Starts from the block as the record holds it, so that anything the page does not set is
        // carried over unchanged.
        TonnageTaxInfoBlock b = TonnageTaxInfoOf(*r);
        // Gives the code of the first tick that is on among count ticks starting at from, or 0
        // when none is. For the group limit, first(5, 3, group) looks at ticks 5 to 7; with only
        // tick 6 on it returns group[1], the No code.
        auto first = [&](int from, int count, const std::uint16_t* codes) -> std::uint16_t {
            for (int i = 0; i < count; ++i)
                if (s.ticks[from + i]) return codes[i];
            return 0;
        };
        b.group_election = s.group_election_yes ? kTTGroupElectionYes : s.group_election_no ? kTTGroupElectionNo : 0;
        b.representative = s.representative ? kTTRepresentative : 0;
        const std::uint16_t training[] = {kTTTrainingYes, kTTTrainingNo};
        const std::uint16_t company[] = {kTTCompanyLimitYes, kTTCompanyLimitNo, kTTCompanyLimitNotApplicable};
        const std::uint16_t group[] = {kTTGroupLimitYes, kTTGroupLimitNo, kTTGroupLimitNotApplicable};
        const std::uint16_t ships[] = {kTTShipsNotRegisteredYes, kTTShipsNotRegisteredNo,
                                       kTTShipsNotRegisteredNotApplicable};
        const std::uint16_t flagging[] = {kTTFlaggingYes, kTTFlaggingNo};
        const std::uint16_t offshore[] = {kTTOffshoreYes, kTTOffshoreNo};
        // The start positions and counts repeat the layout of kAnswerTicks and must be changed
        // together with it.
        b.training_certificate = first(0, 2, training);
        b.company_limit = first(2, 3, company);
        b.group_limit = first(5, 3, group);
        b.ships_not_registered = first(8, 3, ships);
        b.flagging = first(11, 2, flagging);
        b.offshore = first(13, 2, offshore);
        // The sizes include the terminator and are one above what the fields accept: 24 characters
        // of group name go into 25 bytes, 3 of the first reference part into 4.
        CopyFixedText(b.group_name, 25, s.group_name);
        CopyFixedText(b.representative_name, 30, s.representative_name);
        CopyFixedText(b.reference1, 4, s.reference1);
        CopyFixedText(b.reference2, 6, s.reference2);
        CopyFixedText(b.reference3, 6, s.reference3);
        b.training_allowance_offset = s.training_allowance_offset;
        b.training_allowance_carried_forward = s.training_allowance_carried_forward;
        // The write below is given only the code, so the block has to be in the record before it.
        SetTonnageTaxInfo(*r, b);
        if (!WriteTonnageTaxInfo(code)) ok = false;
    }
    return ok;
}

// Reacts to the picker and to pushed ticks. The picker is dealt with first because a change of
// CTAP counts however the field was left, while the tick rules apply only to a push. The tick
// rules keep each question to one answer and the dependent fields in step.
long TonnageTaxInfoUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kInfoPicker) {
        const int chosen = picker_.getSelectedCTAP();
        // Leaving the picker without a new choice must not reload the page; a selection of 0 or
        // less is ignored.
        if (chosen > 0 && chosen != ctap_) {
            // The capture goes under the old ctap_, which LoadPage then replaces; the other way
            // round the answers would land under the wrong CTAP.
            CaptureState();
            LoadPage();
        }
        return 0;
    }
    if (exitCode != FP_EXIT_PUSHED) return 0;
    // Clears the other ticks of a group once the field is on. Unticking returns early and leaves
    // the group with no answer, which is allowed at this point.
    auto exclusive = [&](std::initializer_list<long> group) {
        if (!Tick(field)) return;
        for (long id : group)
            if (id != field) SetTick(id, false);
    };
    if (field == kGroupYes && group_yes_.get()) {
        group_no_.set(false);
        group_name_.enable(true);
        for (long id : kGroupLimit) TickField(id)->enable(true);
        // A group election makes the company's own limit Not applicable, so that answer is set for
        // the user before the three ticks are locked.
        SetTick(kCompanyLimit[0], false);
        SetTick(kCompanyLimit[1], false);
        SetTick(kCompanyLimit[2], true);
        for (long id : kCompanyLimit) TickField(id)->disable();
    } else if (field == kGroupNo && group_no_.get()) {
        group_yes_.set(false);
        group_name_.disable();
        for (long id : kGroupLimit) TickField(id)->disable();
        for (long id : kCompanyLimit) TickField(id)->enable(true);
        // A group name makes no sense without an election, so it is emptied as well as disabled.
        group_name_.set("");
    } else if (field == kRepresentativeTick) {
        EnableRepresentative();
    } else if (field == kTrainingYes || field == kTrainingNo) {
        exclusive({kTrainingYes, kTrainingNo});
    } else if (field >= kCompanyLimit[0] && field <= kCompanyLimit[2]) {
        exclusive({kCompanyLimit[0], kCompanyLimit[1], kCompanyLimit[2]});
    } else if (field >= kGroupLimit[0] && field <= kGroupLimit[2]) {
        exclusive({kGroupLimit[0], kGroupLimit[1], kGroupLimit[2]});
    } else if (field >= kShipsNotRegistered[0] && field <= kShipsNotRegistered[2]) {
        exclusive({kShipsNotRegistered[0], kShipsNotRegistered[1], kShipsNotRegistered[2]});
    } else if (field == kFlaggingYes || field == kFlaggingNo) {
        exclusive({kFlaggingYes, kFlaggingNo});
        // The other flagging tick was already cleared by exclusive, so taking this one back as
        // well leaves the condition unanswered. form_exit tests the rule again, because F30A can
        // be unticked after the flagging answer was given.
        if (Tick(field) && !Tick(kShipsNotRegistered[0])) {
            wp_messagebox("Tonnage Tax", kFlaggingNeedsShipsNotRegistered);
            SetTick(field, false);
        }
    } else if (field == kOffshoreYes) {
        SetTick(kOffshoreNo, false);
        // The allowance fields follow the Yes tick, so either offshore answer has to refresh them.
        EnableTrainingAllowance();
    } else if (field == kOffshoreNo) {
        SetTick(kOffshoreYes, false);
        EnableTrainingAllowance();
    }
    return 0;
}

// F8 empties the controls of the CTAP on show and marks the form as changed. The states held for
// other CTAPs are untouched, and the stored record changes only if the window is later saved.
long TonnageTaxInfoUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != kKeyF8) return 0;
    set_form_data_changed(true);
    for (fp_TICK_FIELD* t : {&group_yes_, &group_no_, &representative_}) t->set(false);
    for (auto& t : answers_) t->set(false);
    for (fp_STRING_FIELD* s : {&group_name_, &representative_name_, &reference1_, &reference2_, &reference3_}) s->set("");
    training_offset_.set(0);
    training_carried_forward_.set(0);
    return 0;
}

// Checks the CTAP on show and returns the id of the field to correct, or 0 when the page may be
// left. Answers that contradict each other are refused first; missing answers are asked for only
// when the window holds shipping profits or ships. CTAPs of the earlier edition are not checked.
long TonnageTaxInfoUI::form_exit() {
    if (earlier_ || container_ == nullptr) return 0;
    auto refuse = [](const char* text, long field) {
        wp_messagebox("Tonnage Tax", text);
        return field;
    };
    // Answers the return cannot carry, whatever else the page holds.
    if ((Tick(kFlaggingYes) || Tick(kFlaggingNo)) && !Tick(kShipsNotRegistered[0]))
        return refuse(kFlaggingNeedsShipsNotRegistered, kFlaggingYes);
    // Only Yes and No are refused from that date; Not applicable, or no answer at all, passes. A
    // period starting on 31/03/2022 may still carry either answer, one starting on 01/04/2022 may
    // not.
    if ((Tick(kShipsNotRegistered[0]) || Tick(kShipsNotRegistered[1])) &&
        GetCTAPStartDate(CodeOf(ctap_)) >= taxdata::DayNumber(2022, 4, 1))
        return refuse("If the return period starts on or after 01/04/2022, the ships not registered for the first time "
                      "(F30A Yes, F30B No) are not answered: tick Not applicable (F30C).",
                      kShipsNotRegistered[2]);
    // Without shipping profits and without ship rows the page may stay incomplete, so a company
    // outside tonnage tax is not held up by the questions below.
    if (!container_->HasRelevantShippingProfits() && !container_->HasShipRows()) return 0;
    if (!group_yes_.get() && !group_no_.get())
        return refuse("Please specify whether the company was a party to a Tonnage Tax group election.", kGroupYes);
    if (group_yes_.get() && group_name_.get().empty())
        return refuse("Please specify the Name of Tonnage Tax group which the company was a member at the AP end.",
                      kGroupName);
    if (group_yes_.get() && !Tick(kGroupLimit[0]) && !Tick(kGroupLimit[1]) && !Tick(kGroupLimit[2]))
        return refuse("Please specify whether the group met the prescribed limit on chartered-in tonnage?",
                      kGroupLimit[0]);
    if (Tick(kShipsNotRegistered[0]) && !Tick(kFlaggingYes) && !Tick(kFlaggingNo))
        return refuse("Please specify whether the company or group satisfied the flagging condition?", kFlaggingYes);
    // Compared through kqdoubcmp against 0, as the amounts are floating-point values; an offset
    // left empty or at 0 is refused.
    if (Tick(kOffshoreYes) && kqdoubcmp(training_offset_.get(), 0.0) <= 0)
        return refuse(
            "Please specify the amount of training allowance to be offset against the Corporation Tax liability.",
            kTrainingOffset);
    return 0;
}

// ======================================================================================================================
// Relevant shipping profits
// ======================================================================================================================

RelevantShippingProfitsUI::RelevantShippingProfitsUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kRelevantShippingProfitsDialog),
      picker_(kShippingPicker, 0, 0, false),
      fields_{fp_MONEY_FIELD(kShippingFields[0], 14, 2), fp_MONEY_FIELD(kShippingFields[1], 14, 2),
              fp_MONEY_FIELD(kShippingFields[2], 14, 2), fp_MONEY_FIELD(kShippingFields[3], 14, 2),
              fp_MONEY_FIELD(kShippingFields[4], 14, 2)},
      start_ctap_(ctap) {
    inhibit_form_data_changed_for_field(kShippingPicker);
    takeover_key_in_form(kKeyF8);
}

RelevantShippingProfitsUI::~RelevantShippingProfitsUI() = default;

long RelevantShippingProfitsUI::PickerFieldId() { return kShippingPicker; }

void RelevantShippingProfitsUI::InitialisePage() {
    if (!is_open()) open(true);
    for (fp_MONEY_FIELD& f : fields_) {
        f.set_flag_show_currency(true);
        f.set_flag_no_negatives(true);
    }
    FillPicker(picker_, start_ctap_);
    picker_.setSelectedCTAP(static_cast<int>(start_ctap_));
    LoadCTAP();
}

// A copy of the five amounts as they stand on the page, in the order of kShippingFields.
RelevantShippingProfitsUI::Amounts RelevantShippingProfitsUI::Shown() const {
    Amounts a;
    for (int i = 0; i < 5; ++i) a.v[i] = fields_[i].get();
    return a;
}

// Looks at the controls, so it answers for the CTAP this page shows, with changes not yet saved. A
// loss counts as much as a profit, since losses are entered as positive amounts in fields of their
// own.
bool RelevantShippingProfitsUI::HasRelevantShippingProfits() const {
    for (const fp_MONEY_FIELD& f : fields_)
        if (kqdoubcmp(f.get(), 0.0) > 0) return true;
    return false;
}

// Shows the selected CTAP with the captions of its edition. Amounts come from amounts_ once the
// CTAP has been visited and from file and record the first time; field_exit must put the page's
// amounts into the map before it calls this.
void RelevantShippingProfitsUI::LoadCTAP() {
    ctap_ = picker_.getSelectedCTAP();
    if (ctap_ <= 0) ctap_ = 1;
    const std::int32_t code = CodeOf(ctap_);
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    set_control_text(24205, earlier ? "Profit/loss as shown in accounts"
                                    : "Profit or loss as shown in the company's accounts");
    set_control_text(24206, earlier ? "Profit/loss with respect to tonnage tax assets"
                                    : "Profit or loss shown in the company's accounts in respect of the disposal of "
                                      "Tonnage Profit assets");
    set_control_text(24207, earlier ? "Gross dividends" : "The gross dividends qualifying as relevant shipping income");
    const char* labels[5] = {"F55A", "F55B", "F60A", "F60B", "F65"};
    // The earlier form has one box number for a profit and its loss, so F11 and F12 each appear
    // twice.
    const char* earlierLabels[5] = {"F11", "F11", "F12", "F12", "F13"};
    for (int i = 0; i < 5; ++i) set_control_text(24211 + i, earlier ? earlierLabels[i] : labels[i]);
    const auto found = amounts_.find(ctap_);
    Amounts a;
    if (found != amounts_.end()) {
        a = found->second;
    } else {
        static_cast<void>(ReadRelevantShippingProfits(code, false));  // always 1
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) {
            const RelevantShippingProfitsBlock b = RelevantShippingProfitsOf(*r);
            a.v[0] = b.accounts_profit;
            a.v[1] = b.accounts_loss;
            a.v[2] = b.disposal_profit;
            a.v[3] = b.disposal_loss;
            a.v[4] = b.gross_dividends;
        }
        amounts_[ctap_] = a;
    }
    for (int i = 0; i < 5; ++i) fields_[i].set(a.v[i]);
    ApplyPairs();
}

// Keeps profit and loss of a pair from both being filled on a post-April-2015 return: an amount
// above 0 clears and locks its partner, an amount of 0 opens it. A profit of 500 with a loss of
// 200 ends as 500 and 0, because the profit side is looked at first. Other returns may hold both
// sides.
void RelevantShippingProfitsUI::ApplyPairs() {
    if (!UsesPostApril2015Return(CodeOf(ctap_))) return;
    for (int pair : {0, 2}) {
        // Both sides take a turn as first, so the field locked by its partner stays locked while
        // the filled one is reopened by the partner's 0.
        for (int first : {pair, pair + 1}) {
            const int second = first == pair ? pair + 1 : pair;
            const int cmp = kqdoubcmp(fields_[first].get(), 0.0);
            if (cmp > 0) {
                fields_[second].set(0);
                fields_[second].disable();
            } else if (cmp == 0) {
                fields_[second].enable(true);
            }
        }
    }
}

long RelevantShippingProfitsUI::field_exit(long field, unsigned long*, int, bool&) {
    if (field == kShippingPicker) {
        const int chosen = picker_.getSelectedCTAP();
        if (chosen > 0 && chosen != ctap_) {
            amounts_[ctap_] = Shown();
            LoadCTAP();
        }
        return 0;
    }
    for (fp_MONEY_FIELD& f : fields_)
        if (f.id() == field) {
            // The rounded amount goes back into the field before the pairs are looked at, so the
            // comparison sees the same figure that will be saved.
            f.set(kqround(f.get(), 0, 2));
            ApplyPairs();
        }
    return 0;
}

long RelevantShippingProfitsUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key == kKeyF8) {
        set_form_data_changed(true);
        for (fp_MONEY_FIELD& f : fields_) f.set(0);
    }
    // Run after every key and not just F8: after a clear all five amounts are 0, and each locked
    // partner has to be opened again.
    ApplyPairs();
    return 0;
}

// Same pattern as the information page: the amounts on show join the map, then every visited CTAP
// with a record is updated and written, and one failure does not stop the rest.
bool RelevantShippingProfitsUI::SavePage() {
    amounts_[ctap_] = Shown();
    bool ok = true;
    for (const auto& [ctap, a] : amounts_) {
        const std::int32_t code = CodeOf(ctap);
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) continue;
        RelevantShippingProfitsBlock b = RelevantShippingProfitsOf(*r);
        b.accounts_profit = a.v[0];
        b.accounts_loss = a.v[1];
        b.disposal_profit = a.v[2];
        b.disposal_loss = a.v[3];
        b.gross_dividends = a.v[4];
        SetRelevantShippingProfits(*r, b);
        if (!WriteRelevantShippingProfits(code)) ok = false;
    }
    return ok;
}

// ======================================================================================================================
// Qualifying ship dialog
// ======================================================================================================================

DetailsOfQualifyingShipUI::DetailsOfQualifyingShipUI(int ctap)
    : fp_FORM(kQualifyingShipDialog),
      ctap_(ctap),
      name_(kShipName, 255),
      imo_(kShipImo, 19),
      interest_(kShipInterest, 80),
      gross_(kShipGross, 7, FP_FLAG_NO_NEGATIVES),
      net_(kShipNet, 7, FP_FLAG_NO_NEGATIVES),
      days_(kShipDays, 7, FP_FLAG_NO_NEGATIVES),
      profits_(kShipProfits, 14, 2, FP_FLAG_NO_NEGATIVES),
      flagged_(kShipFlagged, 80),
      first_time_(kShipFirstTime, 80) {
    // The values 1 to 4 are the positions in the letters OFTG plus one; EditShip converts in both
    // directions by that rule.
    interest_.add_mapping("O", 1);
    interest_.add_mapping("F", 2);
    interest_.add_mapping("T", 3);
    interest_.add_mapping("G", 4);
    // Yes is 1 and No is 2 in both combos, so the row's 0 or non-zero flag has to be translated
    // when it is loaded and stored.
    for (fp_COMBO_FIELD* yesNo : {&flagged_, &first_time_}) {
        yesNo->add_mapping("Yes", 1);
        yesNo->add_mapping("No", 2);
    }
    profits_.set_flag_show_currency(true);
    takeover_key_in_form(kKeyF8);
}

DetailsOfQualifyingShipUI::~DetailsOfQualifyingShipUI() = default;

// Refuses a ship that the return cannot carry: one without a name, or with days outside the
// accounting period. It returns the field to correct, or 0 when the dialog may close.
long DetailsOfQualifyingShipUI::form_exit() {
    std::string name = name_.get();
    // Only this local copy loses its leading blanks, for the test. A name made up of blanks
    // becomes empty, because the search finds nothing and the whole text is erased; an accepted
    // name is stored as typed.
    name.erase(0, name.find_first_not_of(" \t"));
    if (name.empty()) {
        wp_messagebox("Tonnage Tax", "Please enter the Name of ship: a qualifying ship without a name is not stored.");
        return kShipName;
    }
    // A ship's profit is worked out for each day it operated in the accounting period: the return carries from 1 day
    // to the days of the period, and a ship without them is not filed.
    const std::int32_t code = CodeOf(ctap_);
    const long start = GetCTAPStartDate(code), end = GetCTAPEndDate(code);
    // Both the first and the last day count: a period from day 1000 to day 1364 allows 1364 - 1000
    // + 1 = 365 days. When the dates are missing or reversed the limit is 366.
    const long most = start > 0 && end >= start ? end - start + 1 : 366;
    const long days = days_.get();
    if (days < 1 || days > most) {
        const std::string why = "Please enter the Days operated, from 1 to " + std::to_string(most) +
                                ", the days of the accounting period: the return cannot carry a qualifying ship "
                                "operated for " +
                                std::to_string(days) + " days.";
        wp_messagebox("Tonnage Tax", why.c_str());
        return kShipDays;
    }
    return 0;
}

// Loads the row into the dialog, runs it and writes the fields back only after OK, so on Cancel
// the caller's row is unchanged. The caller owns the row and keeps its place in the list; a null
// row gives false.
bool DetailsOfQualifyingShipUI::EditShip(TonnageTaxShipRow* row) {
    if (row == nullptr) return false;
    open(true);
    name_.set(TextOf(row->name, sizeof row->name));
    imo_.set(TextOf(row->imo_number, sizeof row->imo_number));
    const std::string letter = TextOf(row->interest, sizeof row->interest);
    static const char* kLetters = "OFTG";
    // The letter's offset in OFTG gives the combo value: T is at offset 2, so 3 is set. An empty
    // or unknown letter sets nothing.
    if (!letter.empty())
        if (const char* at = std::strchr(kLetters, letter[0]); at != nullptr && *at != '\0')
            interest_.set(static_cast<long>(at - kLetters) + 1);
    gross_.set(static_cast<long>(row->gross_tonnage));
    net_.set(static_cast<long>(row->net_tonnage));
    days_.set(static_cast<long>(row->days_operated));
    profits_.set(row->profits);
    // Any value other than 0 in the row shows as Yes, and it comes back as 1 when stored.
    flagged_.set(row->flagged != 0 ? 1 : 2);
    first_time_.set(row->first_time != 0 ? 1 : 2);
    // These three details belong to the version-3 return only. The window must already be open,
    // since its controls are what is taken away.
    if (CTAPStartsBeforeLegislationDate(CodeOf(ctap_)))
        FormHelper::ZapFields(window(), {24412, kShipGross, 24415, kShipFlagged, 24416, kShipFirstTime}, false);
    start_processing_at_field(kShipName);
    if (!process()) return false;
    CopyFixedText(row->name, sizeof row->name, name_.get());
    CopyFixedText(row->imo_number, sizeof row->imo_number, imo_.get());
    const long chosen = interest_.get();
    // Without a choice in the combo the row keeps the interest it had, including a letter the
    // combo does not know.
    if (chosen >= 1 && chosen <= 4) {
        row->interest[0] = kLetters[chosen - 1];
        row->interest[1] = '\0';
    }
    // The row holds unsigned numbers; a negative value becomes 0 here, because the plain
    // conversion would turn -1 into a very large one.
    auto whole = [](long v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); };
    // The gross tonnage cannot be entered for the earlier edition, so the row's own figure is left
    // alone.
    if (!CTAPStartsBeforeLegislationDate(CodeOf(ctap_))) row->gross_tonnage = whole(gross_.get());
    row->net_tonnage = whole(net_.get());
    row->days_operated = whole(days_.get());
    row->profits = profits_.get();
    row->flagged = flagged_.get() == 1 ? 1 : 0;
    row->first_time = first_time_.get() == 1 ? 1 : 0;
    return true;
}

// ======================================================================================================================
// Computation of tonnage tax profits
// ======================================================================================================================

CompTonnageTaxProfitsUI::CompTonnageTaxProfitsUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kCompTonnageTaxProfitsDialog),
      picker_(kShipsPicker, 0, 0, false),
      total_(kShipsTotal, 15, 0, FP_FLAG_PROTECT),
      add_(kAddShip),
      edit_(kEditShip),
      delete_(kDeleteShip),
      start_ctap_(ctap) {
    inhibit_form_data_changed_for_field(kShipsPicker);
    takeover_key_in_form(kKeyF8);
}

// The lists in the map are the page's own copies, separate from the chains in the return records,
// and are freed here whether or not they were saved.
CompTonnageTaxProfitsUI::~CompTonnageTaxProfitsUI() {
    for (auto& [ctap, list] : lists_) FreeTonnageTaxShips(list);
    FreeTonnageTaxShips(empty_);
}

long CompTonnageTaxProfitsUI::PickerFieldId() { return kShipsPicker; }

// Gives the head pointer itself, by reference, so that a deletion can relink the first row through
// it. A CTAP without an entry in the map gives empty_, which reads as an empty list; a new ship
// must therefore go through lists_[ctap_] and not through here.
TonnageTaxShipRow*& CompTonnageTaxProfitsUI::Shown() {
    const auto found = lists_.find(ctap_);
    if (found != lists_.end()) return found->second;
    return empty_;
}

void CompTonnageTaxProfitsUI::InitialisePage() {
    if (!is_open()) open(true);
    HWND list = GetDlgItem(window(), static_cast<int>(kShipsList));
    SetListViewExtendedStyle(list, 0x21);
    FillPicker(picker_, start_ctap_);
    picker_.setSelectedCTAP(static_cast<int>(start_ctap_));
    LoadPage();
}

// Rebuilds the whole list control for the selected CTAP, and is also used after a ship was added,
// changed or deleted. Stored ships are copied once into lists_; afterwards the copy is what is
// shown, so edits survive a change of CTAP and the return record stays as it was until SavePage.
void CompTonnageTaxProfitsUI::LoadPage() {
    ctap_ = picker_.getSelectedCTAP();
    if (ctap_ <= 0) ctap_ = 1;
    const std::int32_t code = CodeOf(ctap_);
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    wpc_LISTVIEW list;
    list.attach(GetDlgItem(window(), static_cast<int>(kShipsList)));
    list.clear();
    // The rows are cleared above and the columns here, as the editions have nine and six columns;
    // otherwise the new columns would join the old ones.
    if (wp::ListViewModel* model = wp_listview(GetDlgItem(window(), static_cast<int>(kShipsList))))
        model->columns.clear();
    struct Column {
        const char* heading;
        int width;
    };
    static const Column kVersion3[] = {{"Name of ship", 120},        {"IMO number", 75},
                                       {"Interest in ship", 80},     {"Gross tonnage", 85},
                                       {"Net tonnage", 75},          {"Days operated", 88},
                                       {"Tonnage Tax profits", 110}, {"Flagged in register of Member State", 190},
                                       {"Operated for first time in AP", 150}};
    static const Column kEarlier[] = {{"Name of ship", 120}, {"IMO number", 75},    {"Interest in ship", 80},
                                      {"Net tonnage", 75},   {"Days operated", 88}, {"Tonnage tax profits", 110}};
    int position = 0;
    if (earlier)
        for (const Column& c : kEarlier) list.insert_column(position++, c.heading, c.width);
    else
        for (const Column& c : kVersion3) list.insert_column(position++, c.heading, c.width);
    set_control_text(kShipsBoxLabel, earlier ? "F10" : "F70");
    // An entry with an empty list still counts as present. After the last ship of a CTAP is
    // deleted the stored ships are therefore not copied in again, and SavePage still handles the
    // CTAP.
    if (lists_.find(ctap_) == lists_.end()) {
        static_cast<void>(ReadTonnageTaxProfits(code, false));  // always 1
        const CT600Struct* r = GetCT600StructForCTAP(code);
        bool copied = true;
        // A copy and not the record's chain, because rows are changed and deleted here before the
        // user has decided on OK or Cancel.
        TonnageTaxShipRow* copy = r != nullptr ? CopyTonnageTaxShips(r->tonnage_tax.profits.ships, &copied) : nullptr;
        if (!copied) wp_messagebox("Tonnage Tax", "^eThere is not enough memory to show the ships of this period.");
        // An empty result makes no entry, so a CTAP that has no ships and gets none is not written
        // by SavePage.
        if (copy != nullptr) lists_[ctap_] = copy;
    }
    LPARAM index = 0;
    // Each row carries its position in the chain as its data, which SelectedRow reads back to find
    // the ship.
    for (const TonnageTaxShipRow* s = Shown(); s != nullptr; s = s->next, ++index) {
        const int row = list.insert_row(TextOf(s->name, sizeof s->name), index);
        int c = 1;
        list.set_cell(row, c++, TextOf(s->imo_number, sizeof s->imo_number));
        list.set_cell(row, c++, TextOf(s->interest, sizeof s->interest));
        // The running column number skips the columns the earlier edition lacks. The order of the
        // cells must match the column tables above.
        if (!earlier) list.set_cell(row, c++, std::to_string(s->gross_tonnage));
        list.set_cell(row, c++, std::to_string(s->net_tonnage));
        list.set_cell(row, c++, std::to_string(s->days_operated));
        char money[64];
        std::snprintf(money, sizeof money, "\u00a3%.2f", s->profits);
        list.set_cell(row, c++, money);
        if (!earlier) {
            list.set_cell(row, c++, s->flagged != 0 ? "Yes" : "No");
            list.set_cell(row, c++, s->first_time != 0 ? "Yes" : "No");
        }
    }
    total_.set(TonnageTaxShipsTotal(Shown()));
}

// Counts what the list control shows, so it answers for this page's own CTAP, unsaved ships
// included. No list model means no rows.
bool CompTonnageTaxProfitsUI::HasShipRows() const {
    const wp::ListViewModel* model =
        wp_listview(GetDlgItem(const_cast<CompTonnageTaxProfitsUI*>(this)->window(), static_cast<int>(kShipsList)));
    return model != nullptr && !model->rows.empty();
}

// Returns the ship's position in the chain, taken from the row's data, or -1 when nothing valid is
// selected.
int CompTonnageTaxProfitsUI::SelectedRow() const {
    const wp::ListViewModel* model =
        wp_listview(GetDlgItem(const_cast<CompTonnageTaxProfitsUI*>(this)->window(), static_cast<int>(kShipsList)));
    if (model == nullptr || model->selected < 0 || static_cast<std::size_t>(model->selected) >= model->row_data.size())
        return -1;
    return static_cast<int>(model->row_data[static_cast<std::size_t>(model->selected)]);
}

// Serves both the Edit button and a double click. It walks to the ship by position and lets the
// dialog change that row of the page's copy directly; after Cancel neither the list nor the
// changed mark is touched.
void CompTonnageTaxProfitsUI::EditSelectedShip() {
    const int position = SelectedRow();
    if (position < 0) return;
    TonnageTaxShipRow* node = Shown();
    for (int i = 0; i < position && node != nullptr; ++i) node = node->next;
    if (node == nullptr) return;
    DetailsOfQualifyingShipUI dialog(ctap_);
    if (!dialog.EditShip(node)) return;
    LoadPage();
    set_form_data_changed(true);
}

// Handles the three buttons. All changes go to the page's own list for the CTAP on show, followed
// by a reload and the changed mark; the file is not touched before SavePage.
long CompTonnageTaxProfitsUI::field_pushed(long field, bool&) {
    if (field == kEditShip) {
        EditSelectedShip();
    } else if (field == kAddShip) {
        // Zero-initialised, so the new ship has sequence 0, the mark of a ship not yet numbered.
        // Until it is linked in it belongs to this branch, which deletes it if the dialog is
        // cancelled.
        auto* row = new (std::nothrow) TonnageTaxShipRow{};
        if (row == nullptr) {
            wp_messagebox("Tonnage Tax", "^eThere is not enough memory to add a ship.");
            return 0;
        }
        bool kept = false;
        {
            DetailsOfQualifyingShipUI dialog(ctap_);
            kept = dialog.EditShip(row);
        }
        if (!kept) {
            delete row;
            return 0;
        }
        // The index creates the CTAP's entry when it had no ships. The row is then hung on the
        // end, so the ships keep the order in which they were entered.
        TonnageTaxShipRow*& head = lists_[ctap_];
        TonnageTaxShipRow** tail = &head;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = row;
        LoadPage();
        set_form_data_changed(true);
    } else if (field == kDeleteShip) {
        const int position = SelectedRow();
        if (position < 0) return 0;
        if (MessageBoxA(nullptr, CStringTableDEvu::GetString(510).c_str(), "Delete", MB_YESNO | MB_ICONWARNING) !=
            IDYES)
            return 0;
        // Walks over the links and not the nodes, so the first ship needs no special case: for
        // position 0 the link is the list head, for position 2 it is the next pointer of the
        // second ship.
        TonnageTaxShipRow** link = &Shown();
        for (int i = 0; i < position && *link != nullptr; ++i) link = &(*link)->next;
        TonnageTaxShipRow* node = *link;
        if (node == nullptr) return 0;
        // Only a ship with a sequence number can be on file. The number is kept until SavePage, so
        // Cancel leaves the stored ship in place; a ship added in this window simply disappears.
        if (node->sequence != 0) pending_deletes_.push_back(node->sequence);
        *link = node->next;
        delete node;
        LoadPage();
        set_form_data_changed(true);
    }
    return 0;
}

// Nothing has to be captured before the switch, as every change to a ship is already in lists_.
long CompTonnageTaxProfitsUI::field_exit(long field, unsigned long*, int, bool&) {
    if (field == kShipsPicker) {
        const int chosen = picker_.getSelectedCTAP();
        if (chosen > 0 && chosen != ctap_) LoadPage();
    }
    return 0;
}

// Returns true only for a double click in the ship list, which acts as the Edit button; every
// other message is left to the normal handling.
bool CompTonnageTaxProfitsUI::dialog_procedure(unsigned message, unsigned long, long lparam) {
    if (message != WM_NOTIFY || lparam == 0) return false;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kShipsList) || hdr->code != NM_DBLCLK) return false;
    EditSelectedShip();
    return true;
}

// Stores the CTAPs held in lists_: deletions first, then numbers for new ships, then a fresh copy
// of the list and its total into the return record, then the file write. The page keeps its own
// lists, and a failure is noted in the result while the other CTAPs are still tried.
bool CompTonnageTaxProfitsUI::SavePage() {
    bool ok = true;
    for (auto& [ctap, list] : lists_) {
        const std::int32_t code = CodeOf(ctap);
        for (std::uint32_t sequence : pending_deletes_)
            if (!DeleteTonnageTaxShip(sequence, code)) ok = false;
        for (TonnageTaxShipRow* s = list; s != nullptr; s = s->next) {
            if (s->sequence != 0) continue;
            // Numbered in the page's list before it is copied, so the record's copy carries the
            // numbers too and the ship is not numbered a second time by a later save.
            s->sequence = NextMasterSequenceNumber(kTonnageTaxShipSequence);
            if (s->sequence == 0) ok = false;  // reported by the sequence file; the row stays unstored
        }
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) continue;
        bool copied = true;
        // The copy is made before the record's old list is freed: if memory runs out, the record
        // keeps its previous ships.
        TonnageTaxShipRow* copy = CopyTonnageTaxShips(list, &copied);
        if (!copied) {
            ok = false;
            continue;
        }
        FreeTonnageTaxShipList(&r->tonnage_tax.profits);
        // The record takes over the new copy and the page goes on owning its list, so the
        // destructor frees nothing the record still uses.
        r->tonnage_tax.profits.ships = copy;
        r->tonnage_tax.profits.total = TonnageTaxShipsTotal(copy);
        if (!WriteTonnageTaxProfits(code)) ok = false;
    }
    // Emptied only after the loop, since each CTAP in it goes through the same numbers.
    pending_deletes_.clear();
    return ok;
}

// ======================================================================================================================
// The tabbed window
// ======================================================================================================================

TonnageTaxTabbedUI::TonnageTaxTabbedUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap, int firstTab,
                                       long startField)
    : fp_TABBED_FORM(kTonnageTaxTabbedDialog),
      info_(periodId, periodStart, ctap),
      shipping_(periodId, periodStart, ctap),
      ships_(periodId, periodStart, ctap),
      period_id_(periodId),
      first_tab_(firstTab),
      ctap_(ctap) {
    // The information page needs the container for its exit checks; without one its form_exit lets
    // everything pass. The container is opened before the pages are initialised, and all three
    // pages are loaded at once, so the checks can draw on pages the user has not visited.
    info_.SetContainer(this);
    open(true);
    info_.InitialisePage();
    shipping_.InitialisePage();
    ships_.InitialisePage();
    // A start field of 0 means none was asked for, and the chosen page then opens on its CTAP
    // picker. Tab 2 is the shipping profits, tab 3 the ships, and any other number the information
    // page.
    if (startField != 0) {
        if (first_tab_ == 2) shipping_.start_processing_at_field(startField);
        else if (first_tab_ == 3) ships_.start_processing_at_field(startField);
        else info_.start_processing_at_field(startField);
    }
    takeover_key(kKeyF1);
    takeover_key(kKeyF1Modified);
    show_container(1);
    if (first_tab_ == 2) set_page(&shipping_, startField != 0 ? startField : RelevantShippingProfitsUI::PickerFieldId());
    else if (first_tab_ == 3) set_page(&ships_, startField != 0 ? startField : CompTonnageTaxProfitsUI::PickerFieldId());
    else set_page(&info_, startField != 0 ? startField : TonnageTaxInfoUI::PickerFieldId());
}

TonnageTaxTabbedUI::~TonnageTaxTabbedUI() = default;

// The container takes F1 for all pages and sets the key to 0 once the help was called, so it is
// not handled again. Other keys pass through unchanged.
long TonnageTaxTabbedUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key == kKeyF1 || key == kKeyF1Modified) {
        Help(*this, key == kKeyF1Modified);
        key = 0;
    }
    return 0;
}

// Cancel returns true without saving, since nothing has failed; false means that at least one page
// could not be stored completely.
bool TonnageTaxTabbedUI::Run() {
    if (!process()) return true;
    bool ok = info_.SavePage();
    // The call stands to the left of the && so that this page is saved even when the one before
    // failed; with the operands reversed a first failure would skip the rest.
    ok = shipping_.SavePage() && ok;
    ok = ships_.SavePage() && ok;
    if (!ok) wp_messagebox("Tonnage Tax", "^eThe tonnage tax pages could not all be saved.");
    return ok;
}

// Runs the window to its end and returns true for OK, Cancel and a failed store alike, so the
// result does not tell the caller whether anything was changed.
bool RunTonnageTaxTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF&, CTAPNo ctap,
                           int firstTab, long startField) {
    TonnageTaxTabbedUI window(periodId, periodStart, ctap, firstTab, startField);
    static_cast<void>(window.Run());  // a failed store has been said
    return true;
}
