// The set-up the tests of a supplementary page of the return share: one CTAP (2021) loaded with its return record
// and the company's name, the report writer, the printed schedules and the filing library's written elements
// cleared around each test; the elements written looked up; a page's layout installed from the source tree,
// without the boxes a test leaves out.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../records/pages/pages_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqhelpers.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "useragent/agents.h"

class SupplementaryPageFixture : public PagesFixture {
protected:
    explicit SupplementaryPageFixture(std::string companyName) : company_name_(std::move(companyName)) {}

    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
        strncpy2(record_->company_information.company_name, company_name_.c_str(),
                 sizeof record_->company_information.company_name);
        rp_reset();
        rp_clearuserquit();
        ClearRequiredSchedules();
        Library().Clear();
        ua::SetAgent(&agent_);
    }
    void TearDown() override {
        ClearRequiredSchedules();
        lrd_reset();
        rp_reset();
        Library().Clear();
        PagesFixture::TearDown();
    }

    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    // The value of the element written last under the parent and name, or "-" when none was written.
    static std::string Element(const std::string& parent, const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.element == name && w.parent == parent) value = w.value;
        return value;
    }
    // How many elements were written under the parent.
    static int Under(const std::string& parent) {
        int n = 0;
        for (const auto& w : Library().Writes()) n += w.parent == parent;
        return n;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Installs the layout `file` of data/layouts without the lines of the boxes in `missing`.
    static void InstallLayout(const std::string& file, const std::vector<std::string>& missing = {}) {
        namespace fs = std::filesystem;
        const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
        const fs::path source = fs::path(GetDBPath()) / "layout-source";
        fs::create_directories(source);
        {
            std::ifstream in(fs::path(root != nullptr ? root : ".") / "data/layouts" / file);
            ASSERT_TRUE(in.good()) << file;
            std::ofstream out(source / file);
            for (std::string line; std::getline(in, line);) {
                bool dropped = false;
                for (const std::string& box : missing) dropped |= line.rfind("box " + box + " ", 0) == 0;
                if (!dropped) out << line << "\n";
            }
        }
        ASSERT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
    }

    CT600Struct* record_ = nullptr;
    ua::ScriptAgent agent_;

private:
    std::string company_name_;
};
