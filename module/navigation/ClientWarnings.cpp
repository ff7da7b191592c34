#include "navigation/ClientWarnings.h"

#include "winctl/boxes.h"

void RunClientWarningsScreen(const std::vector<std::string>& warnings) {
    std::string text;
    for (const std::string& w : warnings) text += w + "\n";
    if (!text.empty()) wp_messagebox("Client warnings", text.c_str());
}
