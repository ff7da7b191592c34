/*
 * Keeps one file-private counter, starting at 0, that each noted change raises by 1.
 */
#include "records/client/ComputationInputs.h"

namespace {

std::uint64_t g_inputsGeneration = 0;

}  // namespace

void NoteComputationInputsChanged() { ++g_inputsGeneration; }

std::uint64_t ComputationInputsGeneration() { return g_inputsGeneration; }
