#pragma once
// The close of an entry dialog as its user meets it (TAbandonSaisie), one way of closing at a time:
// untouched, the dialog closes at once without a question; with something typed it asks, "Non" by
// default; "Non" keeps the entry as typed, "Oui" (asked again) closes it. Test code, header only;
// links Qt Test and GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <optional>

#include "framework/message_dialog.h"
#include "framework/ui/entry_abandon.h"

namespace qor::testing {

// The three ways a user closes a dialog.
enum class Fermeture { CaseDeFermeture, Echap, Annuler };
inline constexpr Fermeture kFermetures[] = {Fermeture::CaseDeFermeture, Fermeture::Echap, Fermeture::Annuler};

inline const char* NomFermeture(Fermeture f) {
    switch (f) {
        case Fermeture::CaseDeFermeture: return "close box";
        case Fermeture::Echap: return "Escape";
        case Fermeture::Annuler: return "Annuler";
    }
    return "";
}

struct DialogueSaisi {
    QDialog& dialogue;
    QWidget* champ;                 // where Escape is pressed
    std::function<void()> annuler;  // clicks its "Annuler"
    std::function<void()> taper;    // types an entry, as the user does
    std::function<void()> gardee;   // expects that entry still there
};

inline void Fermer(const DialogueSaisi& d, Fermeture f) {
    switch (f) {
        case Fermeture::CaseDeFermeture: d.dialogue.close(); break;
        case Fermeture::Echap: QTest::keyClick(d.champ, Qt::Key_Escape); break;
        case Fermeture::Annuler: d.annuler(); break;
    }
}

inline void ExpectClosingAsksFirst(const DialogueSaisi& d, Fermeture f, ScriptedMessageDialog& box) {
    SCOPED_TRACE(NomFermeture(f));
    d.dialogue.show();
    QApplication::setActiveWindow(&d.dialogue);
    box.Clear();
    Fermer(d, f);
    EXPECT_FALSE(d.dialogue.isVisible()) << "untouched: closed at once";
    EXPECT_TRUE(box.Messages().empty());
    d.dialogue.show();
    d.taper();
    box.QueueAnswer(mrNo);
    Fermer(d, f);
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, PrepareMessageText(TAbandonSaisie::Question()));
    EXPECT_EQ(box.Last().defaultButton, std::optional<TMsgDlgBtn>(mbNo));
    EXPECT_TRUE(d.dialogue.isVisible());
    d.gardee();
    box.QueueAnswer(mrYes);
    Fermer(d, f);
    EXPECT_FALSE(d.dialogue.isVisible());
    EXPECT_EQ(box.Messages().size(), 2u);
}

}  // namespace qor::testing
