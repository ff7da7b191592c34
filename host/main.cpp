// ctax: the host program around the corporation-tax module.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "recordstore/btrieve.h"

namespace {

int Dispatch(const std::string& command, const std::vector<std::string>& args, const std::string& selfPath) {
    if (command == "init") return host::CmdInit(args);
    if (command == "import") return host::CmdImport(args);
    if (command == "clients") return host::CmdClients(args);
    if (command == "run") return host::CmdRun(args);
    if (command == "compute") return host::CmdCompute(args);
    if (command == "report") return host::CmdReport(args);
    if (command == "demo") return host::CmdDemo(args, selfPath);
    std::cerr << "ctax: unknown command \"" << command << "\" (ctax --help)\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        host::Usage("");
        return args.empty() ? 1 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string selfPath = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    const int code = Dispatch(command, args, selfPath);
    // Every record file closes before the process ends (its log goes into the file).
    recordstore::CloseAllFiles();
    if (std::getenv("CTAX_STORE_COUNTERS") != nullptr) {
        const recordstore::FileCounters c = recordstore::Counters();
        std::cerr << "record files: " << c.real_opens << " opened, " << c.cache_hits << " opens of open files, "
                  << c.missing_remembered << " opens of files known missing\n";
    }
    return code;
}
