// Every form the program builds, walked through its dialog table: no title or caption is a placeholder ("Field 4809",
// a bare number), and each caption's accelerator marks read as a person reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Commands.h"
#include "bustaxdialogs/DirectorsScreen.h"
#include "forms/forms.h"

namespace fs = std::filesystem;

namespace {

// The host's run reaches every command and page of the module, so every form's table is linked in with it.
[[maybe_unused]] int (*const kLinksTheWholeModule)(const std::vector<std::string>&) = &host::CmdRun;

// How many dialog tables the sources register (one static registration object each).
size_t RegistrationsInSources() {
    static const std::regex registration(R"(\bconst\s+fp_DIALOG_REGISTRATION\s+\w+)");
    size_t count = 0;
    for (const char* folder : {"module", "platform"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(CTAX_SOURCE_DIR) / folder)) {
            if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            count += static_cast<size_t>(std::distance(std::sregex_iterator(s.begin(), s.end(), registration),
                                                       std::sregex_iterator()));
        }
    return count;
}

bool IsPlaceholder(const std::string& caption) {
    static const std::regex placeholder(R"(^\s*(field\s*)?\d+\s*$)", std::regex::icase);
    return std::regex_match(caption, placeholder);
}

TEST(FormCaptionsTest, NoBuiltFormHasAPlaceholderCaption) {
    // Used here, so that the linker keeps the host's commands and the screens only they open (the practice
    // manager's directors screen) with their dialog tables.
    volatile const void* linked[] = {reinterpret_cast<const void*>(&host::CmdRun),
                                     reinterpret_cast<const void*>(&RunDirectorsScreen)};
    (void)linked;
    const std::vector<const fp_DIALOG*> dialogs = fp_registereddialogs();
    // The walk covers every table the sources register (each under its own dialog id).
    std::set<int> ids;
    for (const fp_DIALOG* d : dialogs) ids.insert(d->id);
    EXPECT_EQ(ids.size(), dialogs.size());
    std::string listed;
    for (int id : ids) listed += " " + std::to_string(id);
    EXPECT_GE(dialogs.size(), RegistrationsInSources()) << "registered:" << listed;
    // Among them the Summary page, whose tick 4809 has no control of its own and so no row.
    const fp_DIALOG* summary = fp_finddialog(4800);
    ASSERT_NE(summary, nullptr);
    for (const fp_CONTROL& c : summary->controls) EXPECT_NE(c.id, 4809) << c.caption;

    for (const fp_DIALOG* d : dialogs) {
        EXPECT_FALSE(IsPlaceholder(d->title)) << "dialog " << d->id << " title \"" << d->title << "\"";
        for (const fp_CONTROL& c : d->controls) {
            // A static may show a box number ("73" beside a box); a field's caption is never a bare number.
            const bool placeholder = c.kind == fp_CONTROL_KIND::Static ? c.caption.find_first_of("Ff") != std::string::npos &&
                                                                             IsPlaceholder(c.caption)
                                                                       : IsPlaceholder(c.caption);
            EXPECT_FALSE(placeholder)
                << "dialog " << d->id << " (" << d->title << "), control " << c.id << ": \"" << c.caption << "\"";
            // No caption ends in a dangling mark (an odd run of '&' at its end marks nothing).
            const size_t kept = c.caption.find_last_not_of('&');
            const size_t trailing = kept == std::string::npos ? c.caption.size() : c.caption.size() - kept - 1;
            EXPECT_EQ(trailing % 2, 0u) << "dialog " << d->id << ", control " << c.id << ": \"" << c.caption << "\"";
        }
    }
}

TEST(FormCaptionsTest, ThePlaceholderShapeIsRecognised) {
    for (const char* bad : {"Field 4809", "field 12", "4809", " Field  7 "}) EXPECT_TRUE(IsPlaceholder(bad)) << bad;
    for (const char* good : {"Fields of 4809", "For ret&urn period", "Box 450", "Field"})
        EXPECT_FALSE(IsPlaceholder(good)) << good;
}

}  // namespace
