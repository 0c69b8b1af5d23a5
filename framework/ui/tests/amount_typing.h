#pragma once
// Types a text into an amount field as a user does, key by key over what the field showed, so that
// the field's own filtering of the decimals takes part (test code, header only; links Qt Test).
#include <QLineEdit>
#include <QTest>

namespace qor::testing {

inline void TaperMontant(QLineEdit* edit, const QString& texte) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texte);
}

// The text of the shared check's refusal for a typed "99,995" in a two-decimal year.
inline QString RefusDecimales(const QString& nom, const char* montant = "99.995") {
    return QStringLiteral("%1 : « %2 » a plus de décimales que l'exercice n'en admet (2).")
        .arg(nom, QString::fromLatin1(montant));
}

}  // namespace qor::testing
