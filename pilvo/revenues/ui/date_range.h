#pragma once
// The "Du"/"Au" dates beside the sort combo of the documents' list windows (mémoires, rectificatifs).
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>

namespace qor::pilvo::revenues {

// On the sort combo's line, right of it; shown only while the combo is.
void PlacerPlageDates(const QComboBox& tri, QLabel* lbDu, QDateEdit* deDu, QLabel* lbAu, QDateEdit* deAu);
// From the first to the last document's date, the end never before the working date; without
// documents both dates are the working date and nothing else can be chosen.
void InitialiserPlageDates(QDateEdit* deDu, QDateEdit* deAu, QDate premiere, QDate derniere, QDate travail);

}  // namespace qor::pilvo::revenues
