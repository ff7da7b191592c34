#pragma once
// The suite's tax-common library as the module sees it for electronic returns already generated: whether a CTAP
// has a stored return, the stored return's XML, and element texts read from such XML.
//
// A generated return is kept in the data folder as Internet/<name>/<name>.xml, where <name> is "CT", the client
// number, "_" and the CTAP's end date as a day number (the name the electronic return gives it). Statuses of
// transmission are kept by the transmission service, not here: a stored return answers "generated".

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

// The name of a CTAP's stored return: "CT<client number>_<CTAP end day number>".
std::string StoredReturnName(std::uint32_t clientNo, long ctapEnd);

// 0 no stored return, 1 generated. Return type 1 is the corporation tax return; other types have none.
int IsThereAnActiveReturn(const PMCO_INT_REF& client, long ctapEnd, int returnType);

// The stored return's XML; false (and `xml` emptied) when there is none or it cannot be read.
bool RetrieveStoredReturnXML(const PMCO_INT_REF& client, long ctapEnd, std::string* xml);

// The text of the element reached from the document's root element by the element names of `path` (local names,
// namespaces ignored; the first matching child at each step). False when the XML cannot be parsed or the path is
// missing; `text` then is empty.
bool FindXmlPathText(const std::string& xml, const std::vector<std::string>& path, std::string* text);
