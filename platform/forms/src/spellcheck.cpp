/*
 * Collects the text of a range of string fields on a form, splits it into words and shows those
 * absent from a word list in a message box. The list is read from disk and sorted afresh on each
 * check, because the lookup is a binary search. A path set beforehand replaces the system lists
 * altogether, with no fallback to them if it cannot be read.
 */
#include "forms/spellcheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "forms/forms.h"
#include "winctl/boxes.h"

namespace {

// The system's word lists, the British one first (scripts/setup installs it).
constexpr const char* kSystemWordLists[] = {"/usr/share/dict/british-english", "/usr/share/dict/words"};
std::string g_wordList;

// Bytes from 0x80 up count as letters, so a multi-byte UTF-8 character does not split a word.
bool IsLetter(unsigned char c) { return std::isalpha(c) != 0 || c >= 0x80; }

std::string Lower(std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Needs `words` sorted and `word` non-empty. Only a capitalised word gets a second try in lower
// case: "The" matches "the", but "paris" does not match "Paris".
bool Known(const std::string& word, const std::vector<std::string>& words) {
    if (std::binary_search(words.begin(), words.end(), word)) return true;
    return std::isupper(static_cast<unsigned char>(word[0])) != 0 &&
           std::binary_search(words.begin(), words.end(), Lower(word));
}

// Decides whether a word is looked up at all: "A4" and "VAT" are passed over, "Vat" and the single
// letter "A" are not.
bool Checked(const std::string& word) {
    bool lower = false;
    for (unsigned char c : word) {
        if (std::isdigit(c) != 0) return false;
        if (std::islower(c) != 0 || c >= 0x80) lower = true;
    }
    return lower || word.size() == 1;
}

bool LoadWords(std::vector<std::string>* words) {
    std::ifstream in;
    if (!g_wordList.empty()) {
        in.open(g_wordList);
    } else {
        for (const char* path : kSystemWordLists) {
            in.open(path);
            if (in) break;
            // Resets the failure before the next path is tried. If no path opens, the stream still
            // tests good below, and the empty list is what makes the function return false.
            in.clear();
        }
    }
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) words->push_back(line);
    }
    std::sort(words->begin(), words->end());
    return !words->empty();
}

}  // namespace

void SetSpellingWordList(const std::string& path) { g_wordList = path; }

std::vector<std::string> UnknownWords(const std::string& text, const std::vector<std::string>& words) {
    std::vector<std::string> unknown;
    std::set<std::string> seen;
    std::size_t i = 0;
    while (i < text.size()) {
        // A word: letters and digits, with apostrophes between letters.
        if (!IsLetter(static_cast<unsigned char>(text[i])) && std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size()) {
            const auto c = static_cast<unsigned char>(text[end]);
            if (IsLetter(c) || std::isdigit(c) != 0) {
                // An apostrophe stays only when a letter follows: "don't" is one word, "dogs'"
                // ends at the "s".
                ++end;
            } else if (c == '\'' && end + 1 < text.size() && IsLetter(static_cast<unsigned char>(text[end + 1]))) {
                ++end;
            } else {
                break;
            }
        }
        const std::string word = text.substr(i, end - i);
        i = end;
        // Repeats are matched by exact case, so "Teh" and "teh" are both listed, in order of first
        // appearance.
        if (!Checked(word) || Known(word, words) || !seen.insert(word).second) continue;
        unknown.push_back(word);
    }
    return unknown;
}

// Returns the number of distinct unknown words, 0 when there are none, or -1 when the check could
// not run. A `lastField` of 0 means just `firstField`.
int SpellCheckFields(fp_FORM* form, long firstField, long lastField) {
    if (form == nullptr) return -1;
    if (lastField == 0) lastField = firstField;
    std::string text;
    bool any = false;
    for (long id = firstField; id <= lastField; ++id) {
        const auto* field = dynamic_cast<const fp_STRING_FIELD*>(form->find_field(id));
        if (field == nullptr) continue;
        any = true;
        text += field->get();
        // Keeps the last word of one field from joining the first of the next.
        text += '\n';
    }
    if (!any) return -1;
    std::vector<std::string> words;
    if (!LoadWords(&words)) {
        (void)wp_messagebox("Spelling", "^eThe spelling check cannot be run: no word list could be read.");
        return -1;
    }
    const std::vector<std::string> unknown = UnknownWords(text, words);
    if (unknown.empty()) {
        (void)wp_messagebox("Spelling", "The spelling check is complete.");
        return 0;
    }
    std::string message = "These words are not in the dictionary:";
    for (const std::string& w : unknown) message += "\n" + w;
    (void)wp_messagebox("Spelling", message.c_str());
    return static_cast<int>(unknown.size());
}
