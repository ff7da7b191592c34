#pragma once
// The rows of a note table of the non-dimensional tagged computation, as the income, losses, deductions and charges
// notes add them: a row with its label, amounts with their layouts, tags in one of the CTAP's contexts, rules and
// blank rows, and the comparisons with nil that decide which rows stand.

#include <string>

#include "recordstore/kqhelpers.h"
#include "xbrl/XBRL.h"

namespace notesnd {

inline bool IsNil(double amount) { return kqdoubcmp(amount, 0.0) == 0; }
inline bool IsAbove(double amount) { return kqdoubcmp(amount, 0.0) > 0; }
inline bool IsBelow(double amount) { return kqdoubcmp(amount, 0.0) < 0; }

class NoteRows {
public:
    explicit NoteRows(CXBRLTable* table) : table_(table) {}

    CXBRLTable* Table() const { return table_; }
    // A new row, with the label in the description column when it is not empty.
    CXBRLTableRow* Row(const std::string& label = {}, bool bold = false) const {
        CXBRLTableRow* row = table_->CreateRow();
        if (!label.empty()) {
            CXBRLDataValue* text = row->AddValue(0, label);
            if (bold) text->SetBold();
        }
        return row;
    }
    // An amount in a column of the row, printed with the layout.
    static CXBRLDataValue* Amount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
        CXBRLDataValue* value = row->AddValue(column, amount);
        value->SetUsingString(layout);
        return value;
    }
    // A labelled row holding one amount.
    CXBRLDataValue* Item(const std::string& label, int column, double amount, const CXBRLUsingString& layout) const {
        return Amount(Row(label), column, amount, layout);
    }
    // A row holding a single or a double rule in each of the columns.
    void Single(int column) const { Row()->AddValue(column, new CXBRLSingleLine()); }
    void Double(int column) const { Row()->AddValue(column, new CXBRLDoubleLine()); }
    void Singles(int first, int second) const {
        CXBRLTableRow* row = Row();
        row->AddValue(first, new CXBRLSingleLine());
        row->AddValue(second, new CXBRLSingleLine());
    }
    void Doubles(int first, int second) const {
        CXBRLTableRow* row = Row();
        row->AddValue(first, new CXBRLDoubleLine());
        row->AddValue(second, new CXBRLDoubleLine());
    }
    void Blank() const { table_->CreateRow(); }

private:
    CXBRLTable* table_;
};

// Tags a value with the element in the context, without a tuple.
inline CXBRLDataValue* Tag(CXBRLDataValue* value, const std::string& element, const CXBRLAttributes* attributes,
                           const CXBRLContext* context, bool flag) {
    value->SetTag(element, attributes, context, nullptr, flag);
    return value;
}

}  // namespace notesnd
