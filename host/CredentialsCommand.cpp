// ctax credentials: the gateway credentials of a practice's agent, kept encrypted in the data folder. The password
// is read from the terminal without echo, or from standard input when that is not a terminal; never from an
// argument, and it is never printed.
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Practice.h"
#include "base/shown.h"
#include "electronicreturn/Credentials.h"

namespace host {
namespace {

int Say(const std::string& message) {
    std::cerr << "ctax: " << message << "\n";
    return 1;
}

// One line of standard input; without echo when it is a terminal.
bool ReadSecretLine(const std::string& prompt, std::string* line) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return false;
    }
    const bool got = static_cast<bool>(std::getline(std::cin, *line));
    if (terminal) {
        static_cast<void>(::tcsetattr(STDIN_FILENO, TCSANOW, &saved));  // the echo comes back in any case
        std::cerr << "\n";
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return got;
}

}  // namespace

int CmdCredentials(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return Usage("credentials");
    const std::string action = args[0];
    std::string folder;
    std::string agent;
    std::string user;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--agent" || a == "--user") && i + 1 < args.size()) {
            (a == "--agent" ? agent : user) = args[++i];
        } else if (a == "--password") {
            return Say("the password is never given as an argument: it is read from the terminal or standard input");
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            folder = a;
        } else {
            return Say("credentials: unexpected \"" + kq::Quoted(a) + "\" (ctax credentials --help)");
        }
    }
    if (folder.empty() || agent.empty()) return Say("credentials needs a data folder and --agent GUID");
    if (!IsDataFolder(folder)) return Say(folder + " is not a data folder (ctax init)");
    std::string error;
    // Opened as every command opens it: in a folder shared with a group the credentials are the group's.
    if (!OpenDataFolderShared(folder, &error)) return Say(error);
    if (action == "set") {
        if (user.empty()) return Say("credentials set needs --user ID");
        std::string password;
        if (!ReadSecretLine("Gateway password: ", &password) || password.empty())
            return Say("no password was given");
        const bool stored = credentials::Store(folder, agent, user, password, &error);
        std::fill(password.begin(), password.end(), '\0');
        if (!stored) return Say(error);
        std::cout << "The gateway credentials of agent " << agent << " are stored.\n";
        return 0;
    }
    if (action == "clear") {
        if (!credentials::Clear(folder, agent, &error)) return Say(error);
        std::cout << "The gateway credentials of agent " << agent << " are removed.\n";
        return 0;
    }
    if (action == "show") {
        std::string password;
        if (!credentials::Read(folder, agent, &user, &password, &error)) return Say(error);
        std::fill(password.begin(), password.end(), '\0');
        std::cout << "agent " << agent << ": user id " << user << ", password stored\n";
        return 0;
    }
    return Say("credentials: unknown action \"" + kq::Quoted(action) + "\" (set, clear or show)");
}

}  // namespace host
