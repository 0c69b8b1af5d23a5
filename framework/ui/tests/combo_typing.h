#pragma once
// Types into a typed combo as a user does: the combo emptied, then key by key ("\b" is Backspace),
// the queued re-selection run after each key. The keys go to the combo itself (where the keyboard
// focus of a combo is) or straight to its line edit. Then what the user sees: the text, the
// highlighted part, the caret and the selected item. Test code, header only; links Qt Test and
// GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "db/testing/printers.h"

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

// The typing of a search combo over its own items, from the start of its last item's text: the first
// character finds the first item it starts, the rest highlighted; the second narrows; Backspace
// erases the second, then the first; the whole text typed finds that item.
inline void ExpectNarrowsAndErases(QComboBox* c) {
    ASSERT_GT(c->count(), 0);
    const QString item = c->itemText(c->count() - 1);
    ASSERT_GE(item.size(), 2);
    const auto premier = [c](const QString& debut) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(debut, Qt::CaseInsensitive)) return i;
        return -1;
    };
    const QString un = item.left(1), deux = item.left(2);
    struct Cas {
        QString touches;
        int index, curseur;
    };
    for (const Cas& k : {Cas{un, premier(un), 1}, Cas{deux, premier(deux), 2}, Cas{deux + QLatin1Char('\b'), premier(un), 1},
                         Cas{deux + QStringLiteral("\b\b"), -1, 0}}) {
        const VueCombo vue = TaperDansCombo(c, k.touches);
        const QString trace = c->objectName() + QLatin1Char(' ') + k.touches;
        EXPECT_EQ(vue.index, k.index) << trace.toStdString();
        EXPECT_EQ(vue.texte, k.index < 0 ? QString() : c->itemText(k.index)) << trace.toStdString();
        EXPECT_EQ(vue.curseur, k.curseur) << trace.toStdString();
        EXPECT_EQ(vue.surligne, vue.texte.mid(k.curseur)) << trace.toStdString();
    }
    const VueCombo entier = TaperDansCombo(c, item);
    EXPECT_EQ(entier.texte, item);
    EXPECT_EQ(c->itemText(entier.index), item);
}

}  // namespace qor::testing
