#include "outputs/efiling/ElectronicReturnOutcome.h"

#include "useragent/useragent.h"

namespace {

ctax::ElectronicReturnOutcome& Outcome() {
    static ctax::ElectronicReturnOutcome outcome;
    return outcome;
}

}  // namespace

const ctax::ElectronicReturnOutcome& ctax::LastElectronicReturn() { return Outcome(); }

void BeginElectronicReturnOutcome() {
    Outcome() = ctax::ElectronicReturnOutcome{};
    Outcome().attempted = true;
}

void NoteElectronicReturnReason(const std::string& text) {
    Outcome().attempted = true;
    Outcome().generated = false;
    Outcome().message_path.clear();
    Outcome().reasons.push_back(text);
}

void NoteElectronicReturnWarning(const std::string& text) {
    Outcome().warnings.push_back(text);
    ua::Agent().transcript().Add(ua::EntryKind::Note, "warning: " + text);
}

void NoteElectronicReturnKept(const std::string& path) {
    Outcome().generated = true;
    Outcome().message_path = path;
}
