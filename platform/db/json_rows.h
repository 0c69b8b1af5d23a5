#pragma once
// A set of rows sent to the server as one bound value: a JSON array of arrays, one array a row, that
// the statement reads back as a table with JSON_TABLE. A batch of any size then goes in one statement
// of one text (kept prepared by the connection), every value still bound, never pasted into the text:
//   INSERT INTO T (A, B) SELECT J.A, J.B FROM JSON_TABLE(:ROWS, '$[*]' COLUMNS (A BIGINT PATH '$[0]',
//   B DECIMAL(30,4) PATH '$[1]')) J
// Amounts travel as their exact decimal text, integers as their digits, texts escaped, a null as null.
// Give a JSON_TABLE column a type wider than its target's, so that a value the target cannot hold is
// refused by the write itself (strict mode) rather than cut by the conversion.
#include <QString>
#include <initializer_list>

#include "platform/db/value.h"

namespace qor::db {

class JsonRows {
public:
    // Appends a row of these values (an integer, an amount, a text, a date, a time, a flag or null).
    void Add(std::initializer_list<Value> row);
    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The bound value of the whole set: "[[...],[...]]".
    QString Text() const;

private:
    QString text_;
    int count_ = 0;
};

}  // namespace qor::db
