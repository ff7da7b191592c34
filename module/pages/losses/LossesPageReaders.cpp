#include "pages/losses/LossesPageReaders.h"

bool ReadSummary(std::int32_t /*code*/) { return true; }
int ReadTurnover(int /*code*/) { return 1; }
int ReadLosses(int /*code*/, bool /*force*/) { return 1; }
int ReadCrossBorderRoyalties(int /*code*/, bool /*force*/) { return 1; }
int ReadRingFenceTrades(int /*code*/, bool /*force*/) { return 1; }
int ReadExcessCharges(int /*code*/) { return 1; }
int ReadScheduleCPart3(int /*code*/, bool /*force*/) { return 1; }
