#include "Practice.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax/transactions.h"
#include "practicefile/RecordFiles.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/PeriodPools.h"

namespace host {

using namespace practicefile;

namespace {

// The data folder's own record files.
const char* const kDataFiles[] = {"dvar1350.kql",  taxdata::periodindex::kFileName, taxdata::clientdetails::kFileName,
                                  taxdata::periodpools::kFileName, "dvar1205.kql", "dvar1000.kql", "dvar3000.kql",
                                  "dvar1325.kql",  "dvar3101.kql", "dvar1460.kql", kClientTransactionsFile,
                                  "DVAR1005.KQL",  "dvar1201.kql", "dvar1008.kql", "dvar1009.kql", "dvar1001.kql",
                                  "dvar1003.kql",  "dvar0503.kql"};

}  // namespace

std::vector<std::string> InitRecordFiles() {
    std::vector<std::string> files(std::begin(kDataFiles), std::end(kDataFiles));
    files.push_back(taxdata::bo::kStoreFile);
    return files;
}

bool IsDataFolder(const std::string& folder) {
    return std::filesystem::exists(std::filesystem::path(folder) / "KQ.INI");
}

bool InitDataFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "postings", ec);
    if (ec) {
        *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    const fs::path ini = fs::path(folder) / "KQ.INI";
    if (!fs::exists(ini)) {
        std::ofstream out(ini);
        // ctax plays the practice manager: its client-services link is on, so the module takes each client's address
        // and company number from the practice's records.
        out << "[CTAX]\nPOSTINGPATH=postings\n\n[PRACTICE]\nCLIENTSERVICES=1\n";
        if (!out) {
            *error = "cannot write " + ini.string();
            return false;
        }
    }
    kq::SetDataFolder(folder);
    for (const char* f : kDataFiles)
        if (!Ensure(GetDBPath(), f, error)) return false;
    const int status = taxdata::bo::CreateStore(false);
    if (status != kBsOk && status != kBsFileAlreadyExists) {
        *error = "cannot create the business-object store";
        return false;
    }
    if (!kq::registry::KeyExists(kq::registry::kProductRoot) &&
        !kq::registry::SetString(kq::registry::kProductRoot, "DataFolder", folder)) {
        *error = "cannot write the settings file";
        return false;
    }
    return true;
}

}  // namespace host
