#pragma once
// The navigation panel on the left of the host's frame window, under the toolbar: a caption, the CTAP picker and
// the tree of the return's pages. The picker's CTAP is the CTAP that pages, reports and commands work on. The
// panel's windows exist only while a client is loaded and usable; while they exist the keying verb `page ID`
// opens a page through the page dispatcher.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

struct CT600Struct;

inline constexpr const char* kNavigationCaptionText = "Corporation Tax Accounting Period";
inline constexpr int kPickerTextBytes = 40;

// One row of the tree's node table: ids 1-99 are pages, 100-108 groups; parent 0 is the root level.
struct TreeviewNode {
    std::int32_t id;
    const char* caption;
    std::int32_t parent;
};
extern const std::vector<TreeviewNode> g_TreeviewNodes;
extern const std::vector<std::int32_t> g_SA700NodeIds;

// State images of the tree's nodes.
inline constexpr unsigned kImageNone = 0;
inline constexpr unsigned kImageGroup = 1;
inline constexpr unsigned kImageNoData = 6;
inline constexpr unsigned kImageHasData = 8;

// Whether a page of a CTAP holds data, for the tree's state images. Building it loads the CTAP's supplementary
// pages and sets the required-page indicators (the current-CTAP code must name the CTAP).
class CTAPPageDataChecker {
public:
    explicit CTAPPageDataChecker(CTAPNo ctap);
    bool PageHasData(std::int32_t pageId) const;

private:
    CTAPNo ctap_;
    const CT600Struct* record_;
};

class CorporationTaxTreeview {
public:
    void Populate(CTAPNo ctap);
    // Rebuilds for the picker's CTAP and, for a node id other than 0, selects that node again.
    void Refresh(std::int32_t nodeId);
    static std::int32_t FindNode(std::int32_t nodeId);
    static bool IsGroupNode(std::int32_t nodeId) { return nodeId >= 100 && nodeId <= 108; }
    static unsigned GetNodeImage(std::int32_t nodeId, const CTAPPageDataChecker& checker);
    // Whether the row is hidden for a client of the business type (the current-CTAP code names the CTAP).
    static bool IsNodeHidden(const TreeviewNode& node, std::int32_t businessType);
    // Opens the page of the selected node; false when no node of the table is selected.
    bool OpenSelectedPage();
    HWND window = nullptr;
};

class CorporationTaxTreeviewCTAPPicker {
public:
    void FillCTAPList();
    CTAPNo GetSelectedCTAP() const;
    HWND window = nullptr;
};

class CorporationTaxTreeviewPanel {
public:
    void CreateWindows();
    void DestroyWindows();
    // Refills the picker and rebuilds the tree. The CTAP chosen stays while the same client's period is loaded again;
    // else the first (or the CTAP the run was started on) is chosen.
    void Refresh();
    void RefreshTree(std::int32_t nodeId);
    CTAPNo GetSelectedCTAP() const { return picker_.GetSelectedCTAP(); }
    // Chooses a CTAP in the picker (by its position from 0), as the person would: the tree and menus follow.
    void SelectPickerEntry(int index);
    HWND CaptionWindow() const { return caption_; }
    CorporationTaxTreeview& Tree() { return tree_; }
    CorporationTaxTreeviewCTAPPicker& Picker() { return picker_; }
    bool HasWindows() const { return caption_ != nullptr || picker_.window != nullptr || tree_.window != nullptr; }

    // The keying verb "ctap K": the reason CTAP K cannot be chosen, empty when chosen.
    std::string ChooseCTAPForScript(long ctap);

private:
    // The CTAP chosen in the picker, with the client and period it was chosen for.
    struct Chosen {
        std::uint32_t client_no = 0;
        std::uint32_t period_id = 0;
        int index = 0;
    };
    Chosen chosen_;
    HWND caption_ = nullptr;
    CorporationTaxTreeviewCTAPPicker picker_;
    CorporationTaxTreeview tree_;
};

CorporationTaxTreeviewPanel* GetCorporationTaxTreeviewPanel();
bool CorporationTaxTreeviewPanelExists();
void DestroyCorporationTaxTreeviewPanel();
// The picker's CTAP; CTAP 1 when the panel has no picker.
CTAPNo GetSelectedTreeviewCTAP();

// Copies text into a fixed field of `size` bytes, zero-ended, cut at a whole UTF-8 character.
void CopyTextCut(char* field, std::size_t size, const std::string& text);

// The shell's calls.
void CreateNavigationPanelWindows();
void DestroyNavigationPanelWindows();
void DestroyNavigationPanel();
void RefreshNavigationPanel();
void ResizeNavigationTree();
HWND GetNavigationCaptionWindow();
HWND GetNavigationTreeWindow();
bool OpenSelectedNavigationPage();
