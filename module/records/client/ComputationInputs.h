#pragma once
// What the computation reads that can change outside the record files: a generation that the readers of the return
// and page records and the computation itself advance, and that the computation compares to tell whether the
// figures of its last run over every CTAP still stand.

#include <cstdint>

// Something the computation reads changed outside the record files (a return record read, a page's working
// figures read anew, a CTAP computed on its own): the next run over every CTAP works every CTAP out again.
void NoteComputationInputsChanged();

// The generation NoteComputationInputsChanged advances.
std::uint64_t ComputationInputsGeneration();
