// The navigation panel: caption, CTAP picker and the tree of the return's pages.
#include "screens/navigation/NavigationPanel.h"

#include <cstdlib>
#include <cstring>

#include "bustaxaccounts/ChartAccounts.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "computation/CompDriverAccess.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "forms/format.h"
#include "screens/navigation/PageDispatcher.h"
#include "practice/paeh080.h"
#include "reporting/Reporting.h"
#include "bustaxperiod/SessionGlobals.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "winctl/loop.h"
#include "winctl/window.h"

namespace {

// The frame's menus follow the picker's CTAP, through the update the shell registers (none without the frame).
void UpdateMenusForBusinessType(bool loaded, std::int32_t ctapCode) {
    if (g_ClientFrameUpdates.update_menus_for_business_type != nullptr)
        g_ClientFrameUpdates.update_menus_for_business_type(loaded, ctapCode);
}

}  // namespace

// Populate builds the tree in one pass over these rows, so a parent's row must stand before its
// children's. A row whose parent is not in the tree yet becomes a root. Id 93 stands here twice,
// under 107 and under 108; the year rules in IsNodeHidden leave one of the two in view.
const std::vector<TreeviewNode> g_TreeviewNodes = {
    {100, "Vazivudi Rur", 0},
    {101, "CT600", 100},
    {1, "Company Information", 101},
    {2, "Summary", 101},
    {3, "Declaration", 101},
    {4, "Turnover", 101},
    {102, "Calculation", 101},
    {5, "Income", 102},
    {6, "Deductions and Reliefs", 102},
    {7, "Tax Calculation", 102},
    {8, "Reliefs and Deductions in Terms of Tax", 102},
    {9, "Coronavirus Support Schemes and Overpayments", 102},
    {63, "Calculation of Tax Outstanding or Overpaid", 102},
    {10, "Tax Reconciliation", 102},
    {11, "Indicators", 102},
    {12, "Enhanced Expenditure", 101},
    {13, "Claims for Capital Allowances", 101},
    {17, "Losses, Deficits and Excess Amounts", 101},
    {18, "Overpayments and Repayment Claims", 101},
    {20, "Loans To Participators by Close Companies (CT600A)", 101},
    {21, "Controlled Foreign Companies (CT600B)", 101},
    {22, "Group and Consortium (CT600C)", 101},
    {25, "Insurance (CT600D)", 101},
    {26, "Charities and CASCs (CT600E)", 101},
    {31, "Tonnage Tax Profits (CT600F)", 101},
    {103, "Corporate Venturing Scheme (CT600G)", 101},
    {32, "Investment Relief", 103},
    {33, "Relief for Losses", 103},
    {34, "Deferral Relief", 103},
    {35, "Northern Ireland (CT600G)", 101},
    {36, "Cross Border Royalty Payments (CT600H)", 101},
    {37, "Ring Fence Trades (CT600I)", 101},
    {38, "Disclosure of Tax Avoidance Schemes (CT600J)", 101},
    {39, "Restitution Tax (CT600K)", 101},
    {40, "Research and Development (CT600L)", 101},
    {104, "SA700", 100},
    {86, "Company Information", 104},
    {107, "Income", 104},
    {106, "Land and Property", 107},
    {91, "Trading Income", 107},
    {93, "Other Income", 107},
    {108, "Other Income", 107},
    {92, "Offshore Receipts / Intangible Property", 108},
    {93, "Other UK Income", 108},
    {87, "Income And Expenses", 106},
    {88, "Capital Allowances", 106},
    {89, "Premium on Lease", 106},
    {90, "Losses", 106},
    {94, "Calculate Tax", 104},
    {95, "Repayment Claim", 104},
    {96, "Daytime Telephone Number", 104},
    {97, "Tax Avoidance", 104},
    {99, "Additional Information", 104},
};

// These ids are hidden for business types other than 8004, and their pages get the no-data image.
// The list also holds ids without a row in g_TreeviewNodes, such as 80 to 85, 98 and 105.
const std::vector<std::int32_t> g_SA700NodeIds = {104, 105, 106, 107, 108, 80, 81, 82, 83, 84, 85, 86, 87,
                                                  88,  89,  90,  91,  92,  93, 94, 95, 96, 97, 98, 99};

namespace {

// Owned here and made on the first call of GetCorporationTaxTreeviewPanel. Code that must not
// bring the panel into being asks CorporationTaxTreeviewPanelExists first.
std::unique_ptr<CorporationTaxTreeviewPanel> g_CorporationTaxTreeviewPanel;

// The code form of a CTAP, as g_CurrentCTAPCode holds it and GetCT600StructForCTAP and the menu
// update take it.
std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

bool IsSA700Node(std::int32_t id) {
    for (std::int32_t n : g_SA700NodeIds)
        if (n == id) return true;
    return false;
}

// Depth-first, a node's children before its next sibling.
wp::TreeNode* FindIn(const std::vector<std::unique_ptr<wp::TreeNode>>& nodes, std::int32_t id) {
    // With an id that occurs twice, the first match wins. The pointer returned belongs to the tree
    // and dies when Populate clears the roots, so it must not be kept across a refresh.
    for (const auto& node : nodes) {
        if (node->param == id) return node.get();
        if (wp::TreeNode* found = FindIn(node->children, id)) return found;
    }
    return nullptr;
}

// Compares with half of 0.01, so that a tiny remainder of floating-point arithmetic does not count
// as an amount: 0.004 gives false, 0.01 gives true. Negative amounts give false.
bool Positive(double amount) { return amount > 0.005; }

bool HasText(const char* text) { return text[0] != '\0'; }

// The keying verb `page ID` while the panel's windows exist.
bool OpenPageForScript(long page) {
    const G_CURRENCY& client = g_CTaxCurrency;
    // Ids from 100 up are the tree's groups and have no page to run. The id is not looked up in
    // the tree, so a number in range goes to RunSection even when its node is hidden.
    if (client.ct600 == nullptr || page < 1 || page > 99) return false;
    CorporationTaxTreeviewPanel* panel = GetCorporationTaxTreeviewPanel();
    const CTAPNo ctap = panel->GetSelectedCTAP();
    // Taken before the page runs, because BringForwardAgainAfterChange needs the figures as they
    // stood beforehand to tell whether the page changed them.
    const std::string carried = FiguresCarriedForwardByLoadedPeriod();
    SectionRunContext context(client.client_ref, client.period_id, ctap);
    (void)context.RunSection(static_cast<std::int32_t>(page), nullptr, client.period_start, ctap);
    // A page that changed what the period carries forward brings the later periods forward again from it.
    BringForwardAgainAfterChange(carried);
    // The page may have gained or lost data, so the tree is built anew for its images, with the
    // page's node selected. The answer is true once the page was started, whatever RunSection
    // returned.
    panel->RefreshTree(static_cast<std::int32_t>(page));
    return true;
}

// One node of the tree as the verbs "where" and "pages" show it: a page with its id and "(has data)" when its
// state says so, a group by its caption; `whole` goes into collapsed groups too, else they end in "...".
void DescribeNode(const wp::TreeNode& node, int depth, bool whole, std::string* out) {
    const std::int32_t id = static_cast<std::int32_t>(node.param);
    // Two spaces of margin and two more for each level: the root is indented by 2, a page at depth
    // 2 by 6.
    std::string line(static_cast<size_t>(depth) * 2 + 2, ' ');
    const bool page = id >= 1 && id <= 99;
    if (page) {
        std::string number = std::to_string(id);
        // Pads a one-digit id to two columns, so that the captions of pages 7 and 12 line up.
        if (number.size() < 2) number.insert(0, 1, ' ');
        line += number + "  " + node.text;
        // The state is the image index that Populate stored, so this shows the data as of the last
        // rebuild and does not read the return again.
        if (node.state == kImageHasData) line += "  (has data)";
    } else {
        line += node.text;
        if (!whole && !node.expanded && !node.children.empty()) line += " ...";
    }
    *out += line + '\n';
    // Unless the whole tree is asked for, the children of a collapsed group are left out together
    // with all that lies below them.
    if (whole || node.expanded)
        for (const auto& child : node.children) DescribeNode(*child, depth + 1, whole, out);
}

std::string DescribeTree(bool whole) {
    std::string out = whole ? "Pages (page ID opens one; \"(has data)\": the page holds data):\n"
                            : "Pages (page ID opens one; \"pages\" lists them all):\n";
    const wp::TreeModel* model = wp_tree(GetNavigationTreeWindow());
    if (model == nullptr || model->roots.empty()) return out + "  (none)\n";
    for (const auto& root : model->roots) DescribeNode(*root, 0, whole, &out);
    return out;
}

// The verb "where": the client, its period, the picker's CTAP and the tree as it stands.
std::string DescribeWhere() {
    const G_CURRENCY& client = g_CTaxCurrency;
    // The name fields are fixed-size arrays; strnlen stops at the array's end should the text fill
    // it without a terminator.
    std::string out = "Client: " + std::string(client.visible_id, strnlen(client.visible_id, sizeof client.visible_id)) +
                      "  " + std::string(client.name, strnlen(client.name, sizeof client.name)) + '\n';
    out += "Accounting period: " + fp::FormatDate(static_cast<long>(client.period_start.GetDay())) + " to " +
           fp::FormatDate(static_cast<long>(client.period_end.GetDay())) + '\n';
    CorporationTaxTreeviewPanel* panel = GetCorporationTaxTreeviewPanel();
    const wp::ComboModel* combo = wp_combo(panel->Picker().window);
    if (combo == nullptr || combo->entries.empty()) {
        out += "CTAP: the period has none\n";
    } else {
        // No selection (-1) counts as the first entry, the same rule as in GetSelectedCTAP, so the
        // text names the CTAP the pages work on.
        const int at = combo->selected >= 0 ? combo->selected : 0;
        std::string dates = combo->entries[static_cast<size_t>(at)].text;
        // An entry reads "2: start - end" as FillCTAPList wrote it. The number is cut off at the
        // first ": " because the line below gives it as "2 of 3".
        if (const size_t colon = dates.find(": "); colon != std::string::npos) dates = dates.substr(colon + 2);
        out += "CTAP: " + std::to_string(at + 1) + " of " + std::to_string(combo->entries.size()) + ", " + dates +
               " (the CTAP the pages and reports work on)\n";
    }
    return out + DescribeTree(false);
}

std::string DescribePages() { return DescribeTree(true); }

}  // namespace

// Copies text into a fixed field of size bytes, terminator included, and cuts what does not fit.
// The field ends in a terminator unless size is 0, when nothing is written.
void CopyTextCut(char* field, std::size_t size, const std::string& text) {
    if (size == 0) return;
    // One byte is kept for the terminator. With size 4 and the UTF-8 text "abé" (4 bytes) n starts
    // at 3, which is the second byte of the é; the loop below steps back to 2 and "ab" is stored.
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Back off continuation bytes so that no character is split.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// ---- Page data ----

CTAPPageDataChecker::CTAPPageDataChecker(CTAPNo ctap) : ctap_(ctap), record_(GetCT600StructForCTAP(CodeOf(ctap))) {
    (void)LoadCT600DataAndRequiredPages(true);
}

// Answers from the return record of the checker's CTAP. Without a record no page has data except
// page 1, which counts as filled in any case and is therefore tested first.
bool CTAPPageDataChecker::PageHasData(std::int32_t pageId) const {
    if (pageId == 1) return true;
    if (record_ == nullptr) return false;
    const CT600Struct& r = *record_;
    const CT600Summary& s = r.summary;
    // For most supplementary pages the tree goes by the summary's flag that the page is required,
    // not by the figures on the page itself. The constructor has these flags worked out through
    // LoadCT600DataAndRequiredPages.
    auto required = [&](int page) { return s.supplementary_page_required[page] != 0; };
    switch (pageId) {
        case 2: {
            // One indicator above zero is enough to mark the summary page; the texts and the
            // supplementary page flags are looked at only when all of these are zero.
            const std::uint16_t shorts[] = {s.repayment_claimed,           s.repayment_earlier_period,
                                            s.more_than_one_return,        s.field_303,
                                            s.accounts_for_return_period,  s.accounts_for_different_period,
                                            s.accounts_in_pdf,             s.estimated_figures,
                                            s.group_not_small,             s.no_accounts_reason,
                                            s.computation_for_return_period, s.computation_for_different_period,
                                            s.no_computation_reason,       s.compensating_adjustment,
                                            s.sme_exemption,               s.disclosable_avoidance_schemes};
            for (std::uint16_t v : shorts)
                if (v > 0) return true;
            if (HasText(s.no_accounts_reason_text) || HasText(s.no_computation_reason_text)) return true;
            // CT600L's indicator and per-page field do not count.
            for (int page = 0; page < kPageL; ++page)
                if (s.supplementary_page_required[page] > 0 || s.supplementary_page_included[page] > 0) return true;
            return false;
        }
        case 3:
            // A day number of 0 means that no date is set. A declaration deliberately left undated
            // still counts through blank_date.
            return r.declaration.date.GetDay() > 0 || r.declaration.blank_date > 0 ||
                   HasText(r.declaration.declarant_name) || HasText(r.declaration.declarant_status);
        case 7: {
            const CT600TaxCalculation& t = r.tax_calculation;
            // Only keyed entries count here: the investment income must reach half a penny to pass
            // Positive, while a year or a number of associates counts from 1.
            return Positive(t.franked_investment_income) || t.fy1_year > 0 || t.fy2_year > 0 ||
                   t.fy1_associates > 0 || t.fy2_associates > 0;
        }
        case 20: return required(kPageA);
        case 21: return required(kPageB);
        case 22: return required(kPageC);
        case 25: return required(kPageD);
        case 26: return required(kPageE);
        case 31: return required(kPageF);
        // Pages 32 to 34 have no required flag and go by the has_data mark of their own part of
        // the record.
        case 32: return r.investment_relief.has_data != 0;
        case 33: return r.relief_for_losses_on_shares.has_data != 0;
        case 34: return r.deferral_relief.has_data != 0;
        // Either sign is enough, so the page shows as filled when it is required but still empty,
        // and also when it holds data without being required.
        case 35: return required(kPageG) || r.northern_ireland.has_data != 0;
        case 36: return required(kPageH);
        case 37: return required(kPageI);
        case 38: return required(kPageJ);
        case 39: return required(kPageK);
        case 40: return required(kPageL);
        default: return false;  // the other pages' figures are not shown by the tree in this build
    }
}

// ---- Tree ----

std::int32_t CorporationTaxTreeview::FindNode(std::int32_t nodeId) {
    // The answer is the id itself when the table has it, else 0, which no row uses. Hidden rows
    // and groups are found as well, as the test is on the table and not on the tree.
    for (const TreeviewNode& node : g_TreeviewNodes)
        if (node.id == nodeId) return nodeId;
    return 0;
}

// The order of the tests matters. Group ids such as 104 are also in g_SA700NodeIds, so the group
// test must come first for them to get the group image. The checker is asked only about what
// remains, so SA700 pages show no data whatever they hold.
unsigned CorporationTaxTreeview::GetNodeImage(std::int32_t nodeId, const CTAPPageDataChecker& checker) {
    if (nodeId == 100) return kImageNone;
    if (IsGroupNode(nodeId)) return kImageGroup;
    if (IsSA700Node(nodeId)) return kImageNoData;
    return checker.PageHasData(nodeId) ? kImageHasData : kImageNoData;
}

// Whether a row is left out of the tree. A group's children must be hidden by the same conditions
// as the group, since Populate would otherwise find no parent for them and add them as roots.
bool CorporationTaxTreeview::IsNodeHidden(const TreeviewNode& node, std::int32_t businessType) {
    // Reads the shared g_CurrentCTAPCode, which must already be that of the CTAP being shown;
    // Populate sets it before its loop.
    const bool beforeVersion3 = CTAPStartsBeforeLegislationDate(g_CurrentCTAPCode);
    const std::int32_t id = node.id;
    // These pages appear only for a CTAP that starts on or after the legislation date. The next
    // test is its opposite: group 103 and its pages 32 to 34 appear only before that date.
    if (id == 9 || id == 35 || id == 39 || id == 40) {
        if (beforeVersion3) return true;
    }
    if (id == 32 || id == 33 || id == 34 || id == 103) {
        if (!beforeVersion3) return true;
    }
    // Only business type 8004 sees the SA700 branch, and the year rules below apply to that type
    // alone.
    if (businessType != 8004) return IsSA700Node(id);
    const std::int32_t year = GetToolBar()->tax_year;
    // For tax year 2019, page 93 stands directly under 107 and group 108 is left out. For 2020 it
    // is the other way round, with 92 and 93 under 108. From 2021 group 106 and its four pages go
    // too.
    if (year >= 2020) {
        if (id == 93 && node.parent == 107) return true;
        if (year >= 2021 && (id == 106 || node.parent == 106)) return true;
    } else {
        if ((id == 108 && node.parent == 107) || node.parent == 108) return true;
    }
    return false;
}

// Rebuilds the whole tree for one CTAP, from the table, the client's business type and the CTAP's
// return record.
void CorporationTaxTreeview::Populate(CTAPNo ctap) {
    wp::TreeModel* model = wp_tree(window);
    if (model == nullptr) return;
    const std::int32_t businessType = BusinessTypeDataAccess::GetBusinessType(g_CTaxCurrency.visible_id);
    // Clearing destroys the nodes, so the selection, a plain pointer to one of them, is reset with
    // it. Any node pointer taken earlier is invalid from here on.
    model->roots.clear();
    model->selected = nullptr;
    g_CurrentCTAPCode = CodeOf(ctap);
    // One checker serves the whole loop, so the return's data and required pages are loaded once
    // per rebuild and not once per row.
    const CTAPPageDataChecker checker(ctap);
    for (const TreeviewNode& row : g_TreeviewNodes) {
        // Searches the part built so far; this is why the table lists parents first. The search
        // goes by id, and the root has no parent to look for.
        wp::TreeNode* parent = row.id == 100 ? nullptr : FindIn(model->roots, row.parent);
        if (IsNodeHidden(row, businessType)) continue;
        auto item = std::make_unique<wp::TreeNode>();
        // The root shows the loaded client's name in place of the table's caption.
        item->text = row.id == 100 ? std::string(g_CTaxCurrency.name, strnlen(g_CTaxCurrency.name, sizeof g_CTaxCurrency.name))
                                   : row.caption;
        item->param = row.id;
        item->state = GetNodeImage(row.id, checker);  // the state image index
        // A plain pointer is enough: each node is owned through a unique_ptr, so it keeps its
        // address when the vectors around it grow.
        item->parent = parent;
        if (parent != nullptr)
            parent->children.push_back(std::move(item));
        else
            model->roots.push_back(std::move(item));
    }
    // The root and its children open; deeper groups stay as they are.
    if (!model->roots.empty()) {
        model->roots.front()->expanded = true;
        for (auto& child : model->roots.front()->children) child->expanded = true;
    }
}

// Rebuilds the tree for the picker's CTAP and selects the given node; 0 selects none. The node is
// looked up after the rebuild, and if it is hidden now, nothing stays selected.
void CorporationTaxTreeview::Refresh(std::int32_t nodeId) {
    if (window == nullptr) return;
    Populate(GetSelectedTreeviewCTAP());
    if (nodeId != 0) {
        wp::TreeModel* model = wp_tree(window);
        if (wp::TreeNode* node = FindIn(model->roots, nodeId)) model->selected = node;
    }
}

bool CorporationTaxTreeview::OpenSelectedPage() {
    wp::TreeModel* model = wp_tree(window);
    if (model == nullptr || model->selected == nullptr) return false;
    // The id is copied out of the node here because the refresh after the page destroys the node.
    const std::int32_t id = FindNode(static_cast<std::int32_t>(model->selected->param));
    if (id == 0) return false;
    const G_CURRENCY& client = g_CTaxCurrency;
    const CTAPNo ctap = GetSelectedTreeviewCTAP();
    SectionRunContext context(client.client_ref, client.period_id, ctap);
    (void)context.RunSection(id, nullptr, client.period_start, ctap);
    // Rebuilds the tree so that the images follow what was keyed, and selects the page again.
    // Bringing the later periods forward is left to the caller, OpenSelectedNavigationPage.
    GetCorporationTaxTreeviewPanel()->RefreshTree(id);
    return true;
}

// ---- Picker ----

void CorporationTaxTreeviewCTAPPicker::FillCTAPList() {
    // Adds to the list without emptying it, so an existing list has to be cleared first, as the
    // panel's Refresh does.
    wp::ComboModel* combo = wp_combo(window);
    if (combo == nullptr) return;
    const G_CURRENCY& client = g_CTaxCurrency;
    PAEH_CTAP_DATES* rows = paeh080_get_ctap_dates(&client.client_ref, static_cast<std::uint32_t>(client.period_end.GetDay()),
                                                   static_cast<std::uint32_t>(client.period_start.GetDay()));
    if (rows != nullptr) {
        // The rows end at the first one whose start is 0. Entry i is CTAP i + 1, and the
        // index-to-CTAP conversion relies on that order.
        for (int i = 0; rows[i].start != 0; ++i) {
            char text[kPickerTextBytes];
            CopyTextCut(text, sizeof text,
                        std::to_string(i + 1) + ": " + fp::FormatDate(static_cast<long>(rows[i].start)) + " - " +
                            fp::FormatDate(static_cast<long>(rows[i].end)));
            combo->entries.push_back({text, 0});
        }
    }
    // The CTAP a run was started on (ctax run --ctap), when the period has it; else the first.
    const CConfigInfo* config = GetConfigInfo();
    const int asked = config != nullptr ? config->GetCLICTAP() : 0;
    // The asked number counts from 1: with three entries, 2 selects index 1, while 0 or 5 falls
    // back to index 0. An empty list has no selection (-1).
    combo->selected = combo->entries.empty() ? -1 : asked >= 1 && asked <= static_cast<int>(combo->entries.size()) ? asked - 1 : 0;
    paeh080_free_ctap_dates(rows);
}

CTAPNo CorporationTaxTreeviewCTAPPicker::GetSelectedCTAP() const {
    const wp::ComboModel* combo = wp_combo(window);
    // Without a combo or a selection the index is 0, so callers get the first CTAP and need no
    // case for "none".
    const int index = combo != nullptr && combo->selected >= 0 ? combo->selected : 0;
    return CCTAPEnumerationSupport::ComboIndexToCTAPNo(index, false);
}

// ---- Panel ----

void CorporationTaxTreeviewPanel::CreateWindows() {
    // Each control is made only when its handle is null, so a repeated call adds what is missing
    // and leaves the rest alone.
    HWND frame = wp_getparentwindow();
    bool created = false;
    if (caption_ == nullptr) {
        caption_ = CreateWindowExA(0, "Static", kNavigationCaptionText, 0, 0, 35, 180, 20, frame, nullptr, nullptr, nullptr);
        created = true;
    }
    if (picker_.window == nullptr) {
        picker_.window = CreateWindowExA(0, "ComboBox", "aecddf8c-fe49-4008-bc46-3d4e99a92006", 0, 200, 33, 200, 8,
                                         frame, nullptr, nullptr, nullptr);
        picker_.FillCTAPList();
        created = true;
    }
    if (tree_.window == nullptr) {
        tree_.window = CreateWindowExA(0, "SysTreeView32", "", 0, -1, 58, 400, 400, frame, nullptr, nullptr, nullptr);
        tree_.Populate(static_cast<CTAPNo>(1));
        created = true;
    }
    // Hooks up the script verbs only when a window was made. The CTAP handler captures this panel,
    // so it must be removed before the panel is destroyed; DestroyWindows does that.
    if (created) {
        wp_setpagehandler(&OpenPageForScript);
        wp_setctaphandler([this](long ctap) { return ChooseCTAPForScript(ctap); });
        wp_setplacedescribers(&DescribeWhere, &DescribePages);
    }
}

void CorporationTaxTreeviewPanel::DestroyWindows() {
    if (!HasWindows()) return;
    // Goes through the addresses of the handles, so that each one is set to null and CreateWindows
    // can make the control again.
    for (HWND* w : {&caption_, &picker_.window, &tree_.window}) {
        if (*w != nullptr) DestroyWindow(*w);
        *w = nullptr;
    }
    wp_setpagehandler(nullptr);
    wp_setctaphandler(nullptr);
    wp_setplacedescribers(nullptr, nullptr);
}

void CorporationTaxTreeviewPanel::Refresh() {
    if (wp::ComboModel* combo = wp_combo(picker_.window)) {
        combo->entries.clear();
        combo->selected = -1;
        picker_.FillCTAPList();
        const G_CURRENCY& client = g_CTaxCurrency;
        // Refilling has put the selection back to its default. The user's own choice is restored
        // only for the same client and period, and only while the list still has that index; a
        // client_no of 0 means nothing was chosen yet.
        if (chosen_.client_no == client.client_no && chosen_.period_id == client.period_id && chosen_.client_no != 0 &&
            chosen_.index < static_cast<int>(combo->entries.size()))
            combo->selected = chosen_.index;
    }
    // Must follow the picker, because the tree is built for the CTAP selected there.
    tree_.Refresh(0);
}

void CorporationTaxTreeviewPanel::RefreshTree(std::int32_t nodeId) { tree_.Refresh(nodeId); }

// Makes an entry the current CTAP; an index outside the list changes nothing. The selection is set
// first, since both the tree and the menus then read it back from the picker.
void CorporationTaxTreeviewPanel::SelectPickerEntry(int index) {
    wp::ComboModel* combo = wp_combo(picker_.window);
    if (combo == nullptr || index < 0 || index >= static_cast<int>(combo->entries.size())) return;
    combo->selected = index;
    // Kept with the client and period it belongs to, so that Refresh can restore it there and does
    // not carry it over to another period.
    chosen_ = Chosen{g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, index};
    RefreshTree(0);
    UpdateMenusForBusinessType(true, CodeOf(GetSelectedCTAP()));
}

// Returns an empty string on success, else the message to show. For CTAP 4 in a period with three
// it ends in "which has CTAPs 1 to 3".
std::string CorporationTaxTreeviewPanel::ChooseCTAPForScript(long ctap) {
    const wp::ComboModel* combo = wp_combo(picker_.window);
    const long has = combo != nullptr ? static_cast<long>(combo->entries.size()) : 0;
    if (ctap < 1 || ctap > has)
        return "CTAP " + std::to_string(ctap) + " is not a CTAP of the period, which has " +
               (has == 0 ? std::string("none") : has == 1 ? std::string("CTAP 1 only") : "CTAPs 1 to " + std::to_string(has));
    // The verb counts CTAPs from 1, the picker's entries from 0.
    SelectPickerEntry(static_cast<int>(ctap - 1));
    return {};
}

// Makes the panel object on demand but no windows; those come from CreateWindows.
CorporationTaxTreeviewPanel* GetCorporationTaxTreeviewPanel() {
    if (!g_CorporationTaxTreeviewPanel) g_CorporationTaxTreeviewPanel = std::make_unique<CorporationTaxTreeviewPanel>();
    return g_CorporationTaxTreeviewPanel.get();
}

bool CorporationTaxTreeviewPanelExists() { return g_CorporationTaxTreeviewPanel != nullptr; }

void DestroyCorporationTaxTreeviewPanel() {
    if (!g_CorporationTaxTreeviewPanel) return;
    // Comes before the reset because the script's CTAP handler still points to the panel until its
    // windows are taken down.
    g_CorporationTaxTreeviewPanel->DestroyWindows();
    g_CorporationTaxTreeviewPanel.reset();
}

CTAPNo GetSelectedTreeviewCTAP() {
    // With no panel, as in an unattended run, the CTAP is taken to be number 1, and asking does
    // not create the panel.
    if (!CorporationTaxTreeviewPanelExists()) return static_cast<CTAPNo>(1);
    return GetCorporationTaxTreeviewPanel()->GetSelectedCTAP();
}

void CreateNavigationPanelWindows() {
    // Unattended runs (the computation driver, the data-mining extract) show no panel.
    // Outside the host's frame window there is nowhere to show it.
    if (IsCompDriverRunning() || g_DataMiningRun || wp_getparentwindow() == nullptr) return;
    GetCorporationTaxTreeviewPanel()->CreateWindows();
}
// Takes down the windows but keeps the panel object, and with it the chosen CTAP, for when the
// windows are made again.
void DestroyNavigationPanelWindows() {
    if (CorporationTaxTreeviewPanelExists()) GetCorporationTaxTreeviewPanel()->DestroyWindows();
}
void DestroyNavigationPanel() { DestroyCorporationTaxTreeviewPanel(); }
void RefreshNavigationPanel() {
    if (CorporationTaxTreeviewPanelExists()) GetCorporationTaxTreeviewPanel()->Refresh();
}
void ResizeNavigationTree() {
    if (!CorporationTaxTreeviewPanelExists()) return;
    HWND tree = GetCorporationTaxTreeviewPanel()->Tree().window;
    HWND frame = wp_getparentwindow();
    if (tree == nullptr || frame == nullptr) return;
    RECT r{};
    GetClientRect(frame, &r);
    // Keeps the tree's top and right edge and fits the height to the frame, leaving 25 free at the
    // bottom. A client area starts at 0, so left is -1 and the width 401; with a bottom of 600 and
    // a top of 58 the height is 575 - 58 = 517.
    MoveWindow(tree, r.left - 1, tree->rect.top, 400 - (r.left - 1), (r.bottom - 25) - tree->rect.top, FALSE);
}
HWND GetNavigationCaptionWindow() {
    return CorporationTaxTreeviewPanelExists() ? GetCorporationTaxTreeviewPanel()->CaptionWindow() : nullptr;
}
HWND GetNavigationTreeWindow() {
    return CorporationTaxTreeviewPanelExists() ? GetCorporationTaxTreeviewPanel()->Tree().window : nullptr;
}
bool OpenSelectedNavigationPage() {
    if (!CorporationTaxTreeviewPanelExists()) return false;
    // The same bracket as in OpenPageForScript: the figures are noted before the page runs and
    // compared afterwards. When no page opened, the comparison finds them as they were.
    const std::string carried = FiguresCarriedForwardByLoadedPeriod();
    const bool opened = GetCorporationTaxTreeviewPanel()->Tree().OpenSelectedPage();
    BringForwardAgainAfterChange(carried);
    return opened;
}
