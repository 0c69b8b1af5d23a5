#pragma once
// Types a text into an amount field as a user does: enters it by the keyboard, types key by key over
// what it showed, and leaves it, so that the field's own filtering of the decimals takes part (the
// offscreen platform gives no focus to a window that is not shown: the two focus events are sent as
// the user's tabbing would). Test code, header only; links Qt Test.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace qor::testing {

inline void TaperMontant(QLineEdit* edit, const QString& texte) {
    QFocusEvent entree(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &entree);
    edit->selectAll();
    QTest::keyClicks(edit, texte);
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &sortie);
}

// The text of the shared check's refusal for a typed "99,995" in a two-decimal year.
inline QString RefusDecimales(const QString& nom, const char* montant = "99.995") {
    return QStringLiteral("%1 : « %2 » a plus de décimales que l'exercice n'en admet (2).")
        .arg(nom, QString::fromLatin1(montant));
}

}  // namespace qor::testing
