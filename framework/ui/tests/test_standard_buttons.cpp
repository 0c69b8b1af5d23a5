/*
 * Builds the standard buttons inside real QDialogs, clicks them in code and compares the dialog's
 * result, and in the second test its visibility, with a table of cases. The first test covers a
 * dialog that leaves the click alone; the second adds and removes a handler of the dialog on the
 * button's clicked signal. Each case gets a fresh dialog, so no result or connection carries over
 * to the next.
 */
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QDialog>

#include "framework/message_dialog.h"
#include "framework/ui/standard_buttons.h"

using namespace qor;

TEST(StandardButtons, CaptionsResultsAndTheDialogTheyClose) {
    qor::testing::EnsureApplication();
    struct Case {
        // A factory rather than a ready button, since each one needs the dialog of its own pass as
        // parent; that dialog then deletes it.
        std::function<TBoutonStandard*(QWidget*)> make;
        QString caption;
        int result;
    } cases[] = {
        {[](QWidget* p) { return new TBoutonAide(p); }, QString::fromUtf8(ButtonInfoOf(mbHelp).caption), mrNone},
        {[](QWidget* p) { return new TBoutonAnnuler(p); }, QString::fromUtf8(ButtonInfoOf(mbCancel).caption), mrCancel},
        {[](QWidget* p) { return new TBoutonAppliquer(p); }, "Appliquer", mrNone},
        {[](QWidget* p) { return new TBoutonFermer(p); }, "Fermer", mrCancel},
        {[](QWidget* p) { return new TBoutonOK(p); }, QString::fromUtf8(ButtonInfoOf(mbOK).caption), mrOk},
        {[](QWidget* p) { return new TBoutonPrecedent(p); }, "Précédent", mrNone},
        {[](QWidget* p) { return new TBoutonSuivant(p); }, "Suivant", mrNone},
        {[](QWidget* p) { return new TBoutonTerminer(p); }, "Terminer", mrOk},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        TBoutonStandard* b = c.make(&dialog);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->ModalResult(), c.result);
        EXPECT_TRUE(b->toolTip().isEmpty());
        // A new QDialog already has result 0, the same as Rejected, so -1 marks a result nobody
        // has set. After the click, TBoutonAide (mrNone) must leave -1, while TBoutonFermer must
        // put mrCancel there.
        dialog.setResult(-1);
        b->click();
        EXPECT_EQ(dialog.result(), c.result == mrNone ? -1 : c.result) << c.caption.toStdString();
    }
}

// A dialog that handles its OK itself (its checks) is closed by its handler alone: a refusal keeps
// it open on what was typed; an OK nobody handles still closes with its result.
TEST(StandardButtons, AResultClosesOnlyADialogThatDoesNotHandleTheClickItself) {
    qor::testing::EnsureApplication();
    enum class Gestion { Aucune, Refuse, Accepte };
    const struct {
        Gestion gestion;
        bool ouvert;
        int resultat;
    } cases[] = {
        {Gestion::Aucune, false, mrOk},
        {Gestion::Refuse, true, -1},
        {Gestion::Accepte, false, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gestion));
        QDialog dialog;
        auto* ok = new TBoutonOK(&dialog);
        int controles = 0;
        if (c.gestion != Gestion::Aucune)
            QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
                ++controles;
                if (c.gestion == Gestion::Accepte) dialog.accept();
            });
        dialog.show();
        dialog.setResult(-1);
        ok->click();
        EXPECT_EQ(dialog.isVisible(), c.ouvert);
        EXPECT_EQ(dialog.result(), c.resultat);
        // Shows that the handler really ran, once: without it, a click that was lost would also
        // leave the Refuse case open at -1.
        EXPECT_EQ(controles, c.gestion == Gestion::Aucune ? 0 : 1);
    }
    // The dialog's handler taken off, the button closes with its result again.
    QDialog dialog;
    auto* ok = new TBoutonOK(&dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [] {});
    // A lambda can't be named to disconnect it; the null slot removes whatever links this signal
    // to the dialog, which is the receiver given to connect.
    QObject::disconnect(ok, &QPushButton::clicked, &dialog, nullptr);
    dialog.show();
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
}
