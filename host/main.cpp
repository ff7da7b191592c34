// ctax: the host program around the corporation-tax module.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "Commands.h"
#include "DataFolderGuard.h"
#include "MineRun.h"
#include "base/datafolder.h"
#include "base/shown.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"

namespace {

// Standard error as a terminal may show it: what a message quotes from data (a name, a keying line) writes no
// control byte but a line break or a tab; any other is written as "\x1b".
class PrintableStreamBuf : public std::streambuf {
public:
    explicit PrintableStreamBuf(std::streambuf* target) : target_(target) {}

protected:
    int overflow(int ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const unsigned char c = static_cast<unsigned char>(ch);
        // A C1 control character (U+0080 to U+009F) is the UTF-8 lead byte 0xC2 and a byte 0x80 to 0x9F: the lead
        // byte waits for the next.
        if (lead_) {
            lead_ = false;
            if (c >= 0x80 && c <= 0x9F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                return Put(escaped) ? ch : traits_type::eof();
            }
            if (!Put("\xC2")) return traits_type::eof();
        }
        if (c == 0xC2) {
            lead_ = true;
            return ch;
        }
        if (kq::IsControlByte(c) && c != '\n' && c != '\t') return Put(kq::EscapedByte(c)) ? ch : traits_type::eof();
        return traits_type::eq_int_type(target_->sputc(static_cast<char>(c)), traits_type::eof()) ? traits_type::eof()
                                                                                                  : ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            // A run of bytes passed on as they are goes to the target at once (standard error is unbuffered: a
            // byte at a time would be a write each).
            std::streamsize run = 0;
            if (!lead_)
                while (done + run < n && Plain(static_cast<unsigned char>(s[done + run]))) ++run;
            if (run > 0) {
                const std::streamsize put = target_->sputn(s + done, run);
                done += put;
                if (put < run) return done;
                continue;
            }
            if (traits_type::eq_int_type(overflow(static_cast<unsigned char>(s[done])), traits_type::eof())) break;
            ++done;
        }
        return done;
    }
    // A byte overflow passes on unchanged.
    static bool Plain(unsigned char c) { return c != 0xC2 && (!kq::IsControlByte(c) || c == '\n' || c == '\t'); }
    int sync() override {
        if (lead_) {
            lead_ = false;
            if (!Put("\xC2")) return -1;
        }
        return target_->pubsync();
    }

private:
    bool Put(const std::string& text) {
        return target_->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
               static_cast<std::streamsize>(text.size());
    }
    std::streambuf* target_;
    bool lead_ = false;
};

int Dispatch(const std::string& command, const std::vector<std::string>& args, const std::string& selfPath) {
    if (command == "init") return host::CmdInit(args);
    if (command == "import") return host::CmdImport(args);
    if (command == "clients") return host::CmdClients(args);
    if (command == "run") return host::CmdRun(args);
    if (command == "compute") return host::CmdCompute(args);
    if (command == "report") return host::CmdReport(args);
    if (command == "mine") return host::CmdMine(args, selfPath);
    if (command == "mine-worker") return host::CmdMineWorker(args);
    if (command == "demo") return host::CmdDemo(args, selfPath);
    if (command == "credentials") return host::CmdCredentials(args);
    if (command == "docs") return host::CmdDocs(args);
    std::cerr << "ctax: unknown command \"" << kq::Quoted(command) << "\" (ctax --help)\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    PrintableStreamBuf printableErrors(std::cerr.rdbuf());
    std::streambuf* const errors = std::cerr.rdbuf(&printableErrors);
    struct RestoreErrors {
        std::streambuf* buffer;
        ~RestoreErrors() { std::cerr.rdbuf(buffer); }
    } restore{errors};
    // Client data is private by default: every folder and file the program makes is its owner's alone.
    kq::ShareNewFilesWithGroup(false);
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
    int code = 1;
    // Whatever goes wrong ends the command with one line saying so and exit code 1, never an abort.
    try {
        code = Dispatch(command, args, selfPath);
    } catch (const std::bad_alloc&) {
        std::cerr << "ctax: " << command << ": out of memory\n";
        code = 1;
    } catch (const std::exception& e) {
        std::cerr << "ctax: " << command << ": " << e.what() << "\n";
        code = 1;
    } catch (...) {
        std::cerr << "ctax: " << command << ": stopped by an unexpected error\n";
        code = 1;
    }
    // Every record file closes before the process ends (its log goes into the file).
    recordstore::CloseAllFiles();
    // A command that met a record file the system would not let it open, read or write never ends as a success,
    // even where it went on past it (each command says first what that failure stopped). A worker of `mine` tells
    // its parent each client's failure with the client's outcome.
    if (code == 0 && command != "mine-worker") {
        const std::string failed = host::StorageFailureText();
        if (!failed.empty()) {
            std::cerr << "ctax: " << command << ": " << failed << "\n";
            code = 1;
        }
    }
    host::NoteFilesWrittenByThisCommand();
    if (std::getenv("CTAX_STORE_COUNTERS") != nullptr) {
        const recordstore::FileCounters c = recordstore::Counters();
        const recordstore::OperationCounters o = recordstore::Operations();
        std::cerr << "record files: " << c.real_opens << " opened, " << c.cache_hits << " opens of open files, "
                  << c.missing_remembered << " opens of files known missing, " << recordstore::FolderReads()
                  << " folders read for their names\n"
                  << "record operations: " << o.gets << " gets, " << o.steps << " steps, " << o.writes
                  << " writes, " << o.bytes_written << " bytes written, " << o.files_written << " files written, "
                  << o.unchanged_writes << " updates that changed nothing\n";
        if (const long long charged = recordstore::TestWriteCharged(); charged >= 0)
            std::cerr << "write limit: " << charged << " bytes charged\n";
    }
    return code;
}
