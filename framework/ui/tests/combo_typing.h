#pragma once
// Types into a typed combo as a user does: the combo emptied, then key by key ("\b" is Backspace),
// the queued re-selection run after each key. The keys go to the combo itself (where the keyboard
// focus of a combo is) or straight to its line edit. Then what the user sees: the text, the
// highlighted part, the caret and the selected item. Test code, header only; links Qt Test.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace qor::testing {

struct VueCombo {
    QString texte;
    QString surligne;
    int curseur = 0;
    int index = -1;
};

inline VueCombo VoirCombo(const QComboBox* c) {
    return {c->lineEdit()->text(), c->lineEdit()->selectedText(), c->lineEdit()->cursorPosition(), c->currentIndex()};
}

inline VueCombo TaperDansCombo(QComboBox* c, const QString& touches, bool dansLaLigne = false) {
    QWidget* cible = dansLaLigne ? static_cast<QWidget*>(c->lineEdit()) : c;
    c->setCurrentIndex(-1);
    c->lineEdit()->clear();
    for (const QChar t : touches) {
        if (t == QLatin1Char('\b')) QTest::keyClick(cible, Qt::Key_Backspace);
        else QTest::keyClicks(cible, QString(t));
        QApplication::processEvents();
    }
    return VoirCombo(c);
}

}  // namespace qor::testing
