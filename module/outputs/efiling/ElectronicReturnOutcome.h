#pragma once
// What an electronic-return command came to, noted on the way for the caller that ran it unattended
// (`ctax::LastElectronicReturn`).

#include <string>

#include "ctax/efiling.h"

// A new electronic-return command starts: the last outcome is forgotten.
void BeginElectronicReturnOutcome();
// A message that stops the return (shown to the person as well, by the caller).
void NoteElectronicReturnReason(const std::string& text);
// A warning a test return is written with: kept, written to the run's transcript.
void NoteElectronicReturnWarning(const std::string& text);
// The return was kept whole under `path`.
void NoteElectronicReturnKept(const std::string& path);
