#pragma once
// One warning of the electronic filing in a small modal form sized to its text. When the warning names a data-entry
// page, the form carries the link "Click here to go to the <screen> screen." that opens that page of the CTAP through
// the page dispatcher and then closes the form as through OK, so that the data can be corrected at once.

#include <cstdint>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kWarningDialogId = 31102;
inline constexpr long kWarningOkButton = 1;
inline constexpr long kWarningDescription = 20062;
inline constexpr long kWarningLink = 20060;

// The fields of the hideable link section.
extern const std::vector<long> g_WarningLinkFieldIds;

// The name of the screen a link may lead to, by page id of the page dispatcher (1-4, 18, 41, 79); null for none.
const char* WarningScreenName(int pageId);

// Extents in pixels of a text in the dialog font: the widest of its lines, and the first line's height times the
// number of lines (a line break starts a line).
struct TextExtent {
    int width = 0;
    int height = 0;
};
TextExtent MeasureTextLines(const std::string& text);

class ElectronicTaxReturnWarningUI : public fp_FORM {
public:
    // Opens the form for the CTAP with its title and message; page id 0 shows no link.
    ElectronicTaxReturnWarningUI(CTAPNo ctap, const std::string& title, const std::string& message, int pageId);
    ~ElectronicTaxReturnWarningUI() override;

    // Replaces the OK button's caption for this showing.
    void SetButtonText(const std::string& text);
    // process() (from fp_FORM): true when the form was closed through OK, which includes the close after a link
    // that opened its page.

    long field_pushed(long field, bool& flag) override;

    const std::string& LinkText() const { return link_text_; }
    int PageId() const { return page_id_; }
    bool LinkShown() const { return !section_.IsHidden(); }
    // Whether the link was followed and its page opened.
    bool LinkFollowed() const { return link_followed_; }

private:
    void SetUp();
    void LayOut();

    std::string title_text_;
    std::string message_;
    std::string link_text_;
    fp_STRING_FIELD description_;
    fp_LINK_FIELD link_;
    fp_BUTTON_FIELD ok_;
    CTAPNo ctap_;
    int page_id_;
    HideableFormSection section_;
    bool link_followed_ = false;
};
