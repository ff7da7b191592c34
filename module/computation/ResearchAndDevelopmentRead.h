#pragma once
// The R&D figures of a CTAP's return record (the above-the-line loaded flag and the figures-usable flag).
// Until the R&D figures are built the reader leaves the block as it is.

int CT600ReadResearchAndDevelopment(int code, bool force);
