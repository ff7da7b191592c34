#pragma once
// The R&D flags of a CTAP's return record: whether the above-the-line data could be loaded and whether the R&D
// figures are usable (loaded, and the accounting period has a corporation-tax rate).

// Sets the CTAP's two flags and answers the loaded flag. Without `force` a CTAP whose data is already loaded answers
// true at once, without reading the business objects. False for a code that has no return record.
bool CT600ReadResearchAndDevelopment(int code, bool force);
