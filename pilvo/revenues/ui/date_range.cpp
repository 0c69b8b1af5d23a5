/*
 * Places the two dates of a documents list beside its sort combo and sets the range each accepts.
 * Both functions work only on the widgets they are given and keep no state.
 */
#include "pilvo/revenues/ui/date_range.h"

#include <initializer_list>

namespace qor::pilvo::revenues {

void PlacerPlageDates(const QComboBox& tri, QLabel* lbDu, QDateEdit* deDu, QLabel* lbAu, QDateEdit* deAu) {
    const int y = tri.y();
    const int h = tri.height();
    // right() is x + width - 1: a combo at 10, 200 wide, puts the label at 225. Each label is
    // sized before the next widget is placed from its edge.
    lbDu->move(tri.geometry().right() + 16, y + 4);
    lbDu->adjustSize();
    deDu->setGeometry(lbDu->geometry().right() + 6, y, 110, h);
    lbAu->move(deDu->geometry().right() + 12, y + 4);
    lbAu->adjustSize();
    deAu->setGeometry(lbAu->geometry().right() + 6, y, 110, h);
    for (QWidget* w : std::initializer_list<QWidget*>{lbDu, deDu, lbAu, deAu}) w->setVisible(!tri.isHidden());
}

void InitialiserPlageDates(QDateEdit* deDu, QDateEdit* deAu, QDate premiere, QDate derniere, QDate travail) {
    // The bounds first: a range left from the previous reading could refuse the new values.
    for (QDateEdit* d : {deDu, deAu}) d->clearMinimumDate(), d->clearMaximumDate();
    if (!premiere.isValid()) {
        for (QDateEdit* d : {deDu, deAu}) d->setDateRange(travail, travail), d->setDate(travail);
        return;
    }
    deDu->setDateRange(premiere, derniere);
    deDu->setDate(premiere);
    // With documents up to 10 March and a working date of 15 March, "Au" is 15 March while "Du"
    // stops at 10 March.
    const QDate fin = derniere > travail ? derniere : travail;
    deAu->setDateRange(premiere, fin);
    deAu->setDate(fin);
}

}  // namespace qor::pilvo::revenues
