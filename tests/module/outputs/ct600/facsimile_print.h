#pragma once
// The facsimile's pages printed as the report writer renders them.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bustax/paths.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"

// Prints one page of the facsimile from the layouts already installed: the text of each page, each ended by a form
// feed.
inline std::string PrintInstalledFacsimilePage(int page) {
    RP_INIT_t block{};
    g_CT600PrintSelection = CT600PrintSelection{};
    g_CT600PrintSelection.page[page] = true;
    PrintCT600Facsimile(&block, true);
    std::string text;
    for (const RpPage& p : rp_currentreport().pages) {
        RpReport one;
        one.pages.push_back(p);
        text += rp_rendertext(one) + "\f";
    }
    return text;
}

// Installs the page's layout from the source tree and prints the page.
inline std::string PrintFacsimilePage(int page, const char* layout) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    const fs::path source = fs::path(GetDBPath()) / "layout-source";
    fs::create_directories(source);
    fs::copy_file(fs::path(root != nullptr ? root : ".") / "data/layouts" / layout, source / layout,
                  fs::copy_options::overwrite_existing);
    if (lrd_installlayouts(source.c_str(), GetDBPath()) != 1) return "layouts not installed";
    return PrintInstalledFacsimilePage(page);
}
