// The iXBRL interop library as the electronic filing checks an attached document before it goes with a return: the
// document's taxonomy schema against a pattern, its facts by element and context, its meta tags, and the summary
// of a computation the product made. The document is read as data (no DTD, no entities, no network); a file that
// cannot be read, or a library treated as missing (SimulateMissingXbrlLibrary), gives empty texts and false.
//
// Element names are matched on their local name when given without a prefix ("TaxReference" matches
// "ct-comp:TaxReference"), on the qualified name otherwise. Dates are day numbers; a duration context matches when
// its end date is `to` and its start date is `from` or the day after it (a start given as the instant at the end
// of the day before, as the tax authority's computation facts name it).
#pragma once

#include <string>

// The schema reference of the document (the first link:schemaRef's xlink:href) fully matches the regular
// expression `pattern`. False with a text fit to show in `error` otherwise.
bool XbrlSanityCheck(const std::string& file, const std::string& pattern, std::string& error);
// The document carries a DOCTYPE that declares entities: such a document is never attached to a return, whatever
// the entities name (XbrlSanityCheck refuses it too).
bool XbrlDeclaresEntities(const std::string& file);
// The document's taxonomy reference (its schema reference); empty when it has none or cannot be read.
std::string GetTaxonomy(const std::string& file);
// The text of the first fact of the element (numeric or not), trimmed; empty when there is none.
std::string GetXbrlTagValue(const std::string& file, const std::string& element);
// The same, among the facts in an instant context of the day.
std::string GetXbrlTagValueForInstant(const std::string& file, const std::string& element, long date);
// The same, among the facts in a duration context from..to (see above).
std::string GetXbrlTagValueForPeriod(const std::string& file, const std::string& element, long from, long to);
// A fact of the element exists.
bool IsXbrlTagPresent(const std::string& file, const std::string& element);
// The content of the document's <meta name="..."> tag (name compared without regard to case); empty when none.
std::string GetMetaTagContent(const std::string& file, const std::string& name);

// What the library finds of a computation: the document's author (its "author" meta tag), the company's tax
// reference and name (the facts "TaxReference" or "DescriptorTaxReference", "CompanyName" or
// "DescriptorCompanyName"), and the taxonomy reference.
struct XBRL_COMP_VALIDATION_PARAMS {
    std::string author;
    std::string tax_reference;
    std::string company_name;
    std::string taxonomy;
};
// True when the file is an iXBRL computation: an XHTML document with an inline XBRL header whose schema reference
// is one of the tax authority's computation schemas; the block is filled as far as the file gives it (a fact that
// is not there leaves its text empty). Defined with the editor's export (XbrlEditor.cpp).
bool GetOrbaCompValidation(const std::string& file, XBRL_COMP_VALIDATION_PARAMS& params);
