#pragma once
// Deep copies of the client's chain of return records for results that outlive the loaded client, and their
// release.

#include <cstddef>
#include <vector>

#include "sharedtypes/sharedtypes.h"

// Empties `out`, then appends a copy of each return record of the client record's chain, in chain order. Each
// copy owns copies of the record's row lists (group relief surrendered, the four Schedule D Case V lists) and holds
// no pointer into live data: the chain link and the heads of lists that are not copied are cleared. A record or row
// that cannot be allocated is reported (9001, 283) and left out; the rows around a missing row are linked to each
// other.
void CopyCT600StructChain(std::vector<CT600Struct*>& out);
// The same from a given chain.
void CopyCT600StructChain(const CT600Struct* first, std::vector<CT600Struct*>& out);
// Frees every row of every copied list of each element, then the element. The vector keeps its entries; its
// owner clears it.
void FreeCT600StructChain(std::vector<CT600Struct*>& copies);

namespace ct600helper {
// The allocation the copies use (zero-filled tracked blocks, freed with _kqbc_free_struct); tests replace it to
// make an allocation fail. Null puts the normal one back.
using Allocator = void* (*)(std::size_t size, const char* sourceFile, int line);
void SetAllocatorForTesting(Allocator allocator);
}  // namespace ct600helper
