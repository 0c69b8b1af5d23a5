// The templates' list: "STANDARD" is only viewed (Modifier and Supprimer disabled on it); a new
// template becomes the current row, a duplicate code keeps the dialog open (384), a used one is
// kept on deletion (359), an unused one removed after the question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/message_catalogue.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/typed_memo.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/ui/letter_templates_window.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::reminders;

namespace {

void app() { qor::testing::EnsureApplication("test_letter_templates_window"); }

// Each test gets its own workstation `poste` and a scripted message dialog that answers from a
// queue, so no question waits for a user. The window and dialog tests below reach modal dialogs
// through executors that run in place of the real ones.
class Modeles : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // STANDARD alone survives from one test to the next, so a list opened at the start has one
        // row and `Liste().back()` is the template a test has added.
        Sql(QStringLiteral("DELETE FROM LETTRES_RELANCES WHERE LIBELLE <> 'STANDARD'"));
        qor::SetDmMain(poste.dm.get());
    }
    // The global pointer is cleared before `poste`, which owns the module, is destroyed with the
    // fixture; otherwise it would dangle between tests.
    void TearDown() override { qor::SetDmMain(nullptr); }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // Built from `boite`, so it must stay declared after it; members are destroyed in reverse
    // order, which ends the installation before the dialog goes.
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(Modeles, StandardIsOnlyViewedAndTheDialogKeepsItsRefusals) {
    TfrmVisuRelanceAmiable w(*poste.dm, qor::fmReadWrite);
    // A child window of the main window on the list template, one visible column.
    EXPECT_NE(qobject_cast<qor::MergingChildWindow*>(&w), nullptr);
    EXPECT_EQ(w.HelpContext(), 10350);
    EXPECT_EQ(w.VisuOptions(), 0);
    EXPECT_EQ(w.dsGrilleVisu->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type de relance"));
    EXPECT_TRUE(w.DBGrid_VisuListe->isColumnHidden(0));
    ASSERT_EQ(w.NombreLignes(), 1);
    EXPECT_EQ(w.Libelle(0), "STANDARD");
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
    bool ouvert = false;
    w.SetExecuteur([&](TfrmDetailRelanceAmiable&) {
        ouvert = true;
        return 0;
    });
    // Called directly, past the disabled actions: the methods themselves must not open the detail
    // dialog on STANDARD.
    w.Modifier();
    w.Supprimer();
    EXPECT_FALSE(ouvert);

    std::vector<QString> vus;
    // Three saves from one dialog. "standard" collides with "STANDARD" despite the case (384), two
    // blanks count as no code (358), and RAPPEL is accepted. `vus` therefore ends as 384 then 358.
    w.SetExecuteur([&](TfrmDetailRelanceAmiable& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Création d'une relance"));
        f.edLibelle->setText(QStringLiteral("standard"));
        EXPECT_FALSE(f.Enregistrer());
        vus.push_back(boite.Last().text);
        f.edLibelle->setText(QStringLiteral("  "));
        EXPECT_FALSE(f.Enregistrer());
        vus.push_back(boite.Last().text);
        f.edLibelle->setText(QStringLiteral("RAPPEL"));
        f.edTexte->setPlainText(QStringLiteral("Merci de régler."));
        // Queued only before the save that succeeds, because the print question follows a
        // successful save; the two refusals never reach it.
        boite.QueueAnswer(qor::mrNo);
        EXPECT_TRUE(f.Enregistrer());
        return static_cast<int>(QDialog::Accepted);
    });
    w.Ajouter();
    EXPECT_EQ(vus, (std::vector<QString>{poste.dm->GetMessageTexte(384), poste.dm->GetMessageTexte(358)}));
    ASSERT_EQ(w.NombreLignes(), 2);
    EXPECT_EQ(w.LigneCourante(), 1);
    EXPECT_EQ(w.Libelle(1), "RAPPEL");
    EXPECT_TRUE(w.ActionModifier->isEnabled());

    // Used by a printed reminder: kept after the question.
    const auto id = w.Liste().back().id;
    const auto creance = Entier(QStringLiteral("SELECT GEN_ID()"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID) VALUES (%1, '0750002B')").arg(creance));
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance 1')"));
    // `arg(creance)` fills both `%1`, so the edition and the receivable share one id, and
    // `arg(id)` fills `%2`. The LETTRE_RELANCE_ID written here is what makes the template count as
    // used.
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                       "LETTRE_RELANCE_ID) VALUES (%1, %1, 1, %2)").arg(creance).arg(id));
    boite.QueueAnswer(qor::mrYes);
    w.Supprimer();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(359));
    EXPECT_EQ(w.NombreLignes(), 2);
    // Removes the one reference to the template, so the same deletion, confirmed the same way, now
    // succeeds and the current row falls back to STANDARD at 0.
    Sql(QStringLiteral("DELETE FROM EDITIONS_CONTENTIEUX WHERE EDITION_CONTENTIEUX_ID = %1").arg(creance));
    boite.QueueAnswer(qor::mrYes);
    w.Supprimer();
    EXPECT_EQ(w.NombreLignes(), 1);
    EXPECT_EQ(w.LigneCourante(), 0);

    // The template previewed in the letter; gone meanwhile: message 360.
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) { ++apercus; });
    w.Imprimer();
    EXPECT_EQ(apercus, 1);
    const auto standard = w.Liste().front().id;
    // The row is renumbered behind the window's back: the list still holds the old id, so the
    // print finds no template and the preview count stays at 1.
    Sql(QStringLiteral("UPDATE LETTRES_RELANCES SET LETTRE_RELANCE_ID = LETTRE_RELANCE_ID + 1000000 WHERE LETTRE_RELANCE_ID = %1")
            .arg(standard));
    w.Imprimer();
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(360));
    // STANDARD is not recreated by `SetUp`, so its id has to be put back here or the shift would
    // remain in the database for later tests.
    Sql(QStringLiteral("UPDATE LETTRES_RELANCES SET LETTRE_RELANCE_ID = %1 WHERE LETTRE_RELANCE_ID = %2").arg(standard).arg(standard + 1000000));

    TfrmVisuRelanceAmiable lecture(*poste.dm, qor::fmReadOnly);
    EXPECT_FALSE(lecture.ActionAjouter->isVisible());
    EXPECT_TRUE(lecture.ActionVisualiser->isEnabled());
}

// Two workstations open the same template; A saves first. B's save is refused with 229 and writes
// nothing, the dialog staying open with what B typed; B opens it again, types again and saves.
TEST_F(Modeles, TheLaterOfTwoSavesOfATemplateIsRefusedThenAcceptedAfterAReload) {
    Poste autre;
    // Each module works on its own workstation's connection, so the two saves really come from
    // separate sessions.
    TdmDetailRelanceAmiable dmA(*poste.dm), dmB(*autre.dm);
    using Saisie = std::function<void(TfrmDetailRelanceAmiable&)>;
    // The closure keeps only the pointer `t`, which is valid because the callers pass string
    // literals.
    const auto texte = [](const char* t) -> Saisie {
        return [t](TfrmDetailRelanceAmiable& f) { f.edTexte->setPlainText(QString::fromUtf8(t)); };
    };
    const Saisie code = [](TfrmDetailRelanceAmiable& f) { f.edLibelle->setText(QStringLiteral("RAPPEL2")); };
    const struct Cas {
        const char* quoi;
        Saisie a, b;
        const char* garde;  // what A changed that B's accepted save keeps, or nothing
    } cas[] = {
        {"both the text", texte("Merci de régler sous huit jours."), texte("Merci de régler."), nullptr},
        {"A the code, B the text", code, texte("Merci de régler."), "SELECT LIBELLE FROM LETTRES_RELANCES WHERE LIBELLE <> 'STANDARD'"},
    };
    // Code and text in one string, such as "RAPPEL|Veuillez payer.", so one comparison shows
    // whether either changed. It relies on there being a single template besides STANDARD.
    const auto etat = [] {
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', LIBELLE, TEXTE) FROM LETTRES_RELANCES WHERE LIBELLE <> 'STANDARD'"));
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        Sql(QStringLiteral("DELETE FROM LETTRES_RELANCES WHERE LIBELLE <> 'STANDARD'"));
        const auto id = Entier(QStringLiteral("SELECT GEN_ID()"));
        Sql(QStringLiteral("INSERT INTO LETTRES_RELANCES (LETTRE_RELANCE_ID, LIBELLE, TEXTE) VALUES (%1, 'RAPPEL', 'Veuillez payer.')")
                .arg(id));
        const QString avant = etat();
        // Both dialogs are opened before either saves, so they start from the same row and `b` is
        // out of date once `a` has written.
        TfrmDetailRelanceAmiable a(dmA, TfrmDetailRelanceAmiable::Modification, id);
        TfrmDetailRelanceAmiable b(dmB, TfrmDetailRelanceAmiable::Modification, id);
        k.a(a);
        boite.QueueAnswer(qor::mrNo);
        ASSERT_TRUE(a.Enregistrer());
        const QString apresA = etat();
        ASSERT_NE(apresA, avant);
        // Read after A's save: "RAPPEL2" in the second case, empty in the first. That second case
        // also shows that B is refused even though the two users changed different fields.
        const QString garde = k.garde ? Texte(QString::fromLatin1(k.garde)) : QString();
        k.b(b);
        const QString tape = b.edTexte->toPlainText();
        // Emptied so that the last message can only come from B's save.
        boite.Clear();
        EXPECT_FALSE(b.Enregistrer());
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(229));
        EXPECT_EQ(etat(), apresA);
        EXPECT_EQ(b.edTexte->toPlainText(), tape);
        EXPECT_FALSE(autre.dm->InTransaction());

        // Opened after A's save, so it loads RAPPEL2; B retypes only the text, and the save must
        // leave A's code in place.
        TfrmDetailRelanceAmiable encore(dmB, TfrmDetailRelanceAmiable::Modification, id);
        k.b(encore);
        boite.QueueAnswer(qor::mrNo);
        ASSERT_TRUE(encore.Enregistrer());
        EXPECT_NE(etat(), apresA);
        if (k.garde) {
            EXPECT_EQ(Texte(QString::fromLatin1(k.garde)), garde);
        }
        // A second save from the same dialog compares with what its first one wrote.
        encore.edTexte->setPlainText(QStringLiteral("Encore."));
        boite.QueueAnswer(qor::mrNo);
        EXPECT_TRUE(encore.Enregistrer());
    }
}

// After a creation or a change the dialog asks 357 and previews the letter on Yes only; a save that
// fails on the server (another user holds the template past the lock time-out) keeps the dialog
// open with what was typed, says so in French and asks nothing.
TEST_F(Modeles, ASaveOffersToPrintTheLetterAndAFailureIsLogged) {
    TfrmVisuRelanceAmiable w(*poste.dm, qor::fmReadWrite);
    std::vector<QString> apercus;
    // Records the last message shown at the moment of the preview, which proves the question came
    // first.
    w.SetApercu([&](qor::report::Report&) { apercus.push_back(boite.Last().text); });
    // `apercus` is the running total expected after each case: Yes gives 1, No leaves 1, Yes gives
    // 2.
    const struct Cas {
        const char* quoi;
        int reponse;
        std::size_t apercus;
    } cas[] = {{"creation, Yes", qor::mrYes, 1}, {"modification, No", qor::mrNo, 1}, {"modification, Yes", qor::mrYes, 2}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // True in the first round only, when the list holds just STANDARD. Later rounds modify
        // RAPPEL, which became the current row when it was added.
        const bool creation = w.Liste().size() == 1;
        w.SetExecuteur([&](TfrmDetailRelanceAmiable& f) {
            f.edLibelle->setText(QStringLiteral("RAPPEL"));
            f.edTexte->setPlainText(QString::fromLatin1(k.quoi));
            boite.QueueAnswer(k.reponse);
            EXPECT_TRUE(f.Enregistrer());
            EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(poste.dm->GetMessageTexte(357)));
            return static_cast<int>(QDialog::Accepted);
        });
        if (creation) {
            w.Ajouter();
        } else {
            w.Modifier();
        }
        EXPECT_EQ(apercus.size(), k.apercus);
        EXPECT_EQ(Texte(QStringLiteral("SELECT TEXTE FROM LETTRES_RELANCES WHERE LIBELLE = 'RAPPEL'")),
                  QString::fromLatin1(k.quoi));
    }
    EXPECT_EQ(apercus.back(), qor::PrepareMessageText(poste.dm->GetMessageTexte(357))) << "previewed after the question";

    const auto id = w.Liste().back().id;
    Poste autre;
    // The update stays uncommitted, so this session holds the row's lock until the ROLLBACK below.
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(
        QStringLiteral("UPDATE LETTRES_RELANCES SET TEXTE = 'X' WHERE LETTRE_RELANCE_ID = %1").arg(id));
    // Shortens the wait to one second for this session only, so the blocked save fails quickly.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    TdmDetailRelanceAmiable dm(*poste.dm);
    TfrmDetailRelanceAmiable f(dm, TfrmDetailRelanceAmiable::Modification, id);
    f.edTexte->setPlainText(QStringLiteral("Bloqué"));
    boite.Clear();
    EXPECT_FALSE(f.Enregistrer());
    // Released before the assertions, since a failing ASSERT leaves the test at once.
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(boite.Messages().size(), 1u) << "the failure only, no question";
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(poste.dm->GetMessageTexte(qor::kMsgVerrouille)));
    // By default InnoDB undoes only the statement on a lock time-out, not the transaction, so the
    // save has to end the transaction itself.
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(f.edTexte->toPlainText(), QString::fromUtf8("Bloqué"));
}
