#pragma once
// The forms library's spelling check over a form's text fields. The words of the fields are looked up in the
// spelling word list: one word a line, the file SetSpellingWordList names, else the system's British word list
// (/usr/share/dict/british-english, else /usr/share/dict/words). A word is a run of letters (apostrophes inside it
// count; bytes of a UTF-8 character are letters); words with digits and words in capitals alone (references,
// abbreviations) are not checked, and a word with a capital first letter is also found in lower case. Nothing in
// the fields is changed: the words not found are listed in a message box titled "Spelling".

#include <string>
#include <vector>

class fp_FORM;

// Names the word list (empty: the system's).
void SetSpellingWordList(const std::string& path);

// The words of `text` not in `words` (a sorted list), each once, in the order they come.
std::vector<std::string> UnknownWords(const std::string& text, const std::vector<std::string>& words);

// Checks the text fields `firstField` to `lastField` of the form (lastField 0: `firstField` alone) and shows what it
// found: "The spelling check is complete." or the words not found. The number of words not found; -1 when no word
// list could be read (the box says so) or the form has no such field.
int SpellCheckFields(fp_FORM* form, long firstField, long lastField);
