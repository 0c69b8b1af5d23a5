// The authorisations' windows: the detail window's OK refused by its checks with nothing written, a
// modification saved, a copy another workstation saved meanwhile refused with OK disabled; the
// sending window writing the HABILREG set, zipping it into the folder and marking it sent.
#include <gtest/gtest.h>

#include <QTest>
#include <QPushButton>
#include <QDateEdit>

#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>

#include "framework/ui/entry_limit.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"
#include "ledrin/cash_office_rights/ui/habilreg_window.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/tests/support_application.h"

using namespace habilitations_test;

namespace {

// Qt needs a QApplication before a widget can be built, so SetUp calls this ahead of everything
// else in the fixture.
void app() { qor::testing::EnsureApplication("test_authorisation_windows"); }

// Chooses each side's authorisation and follow-up accounts, as the user would.
void Comptes(TfrmDetailHabilitation& w) {
    // findText matches the whole item text by default, so each string must equal the "number -
    // label" shown in the combo. The combos are filled from the chosen establishment's accounts:
    // called before an establishment is chosen, nothing would be found.
    for (auto [combo, ligne] : {std::pair{w.cbCptRecHabil, "4711 - Regie de recettes"},
                                std::pair{w.cbCptRecSuivi, "4712 - Suivi des recettes"},
                                std::pair{w.cbCptAvHabil, "4721 - Regie d avances"},
                                std::pair{w.cbCptAvSuivi, "4722 - Suivi des avances"}}) {
        const int i = combo->findText(QString::fromUtf8(ligne));
        // This assertion needs a function returning void, and it leaves only this helper: the
        // calling test goes on, with the remaining combos untouched, and its own btOKClick then
        // shows the consequence.
        ASSERT_GE(i, 0) << ligne;
        combo->setCurrentIndex(i);
    }
}

// Fixture of these tests. It adds to the database fixture a private temporary folder, a scripted
// message box that records what the windows tell the user, and the global pointers the list
// windows need. Tests drive a window through its public widgets, then compare the recorded message
// and the rows of the database.
class Fenetres : public HabilitationsBase {
  protected:
    // The order matters: the application first, then the base's data, then the temporary folder,
    // and at the end the message box and the main data module, which needs the base's SetUp to
    // have run.
    void SetUp() override {
        app();
        HabilitationsBase::SetUp();
        // Kept so that TearDown can give the process its former folder back; the environment is
        // shared by the tests that run after this one.
        ancienTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(racine.filePath(QStringLiteral("tmp"))));
        // QTemporaryDir creates only its root, so the "tmp" folder that TMPDIR now names has to be
        // made here.
        QDir().mkpath(racine.filePath(QStringLiteral("tmp")));
        // From here until TearDown the messages go to `boite`. A refusal therefore returns at once
        // to the test, which reads its text and kind with Last().
        portee = std::make_unique<ScopedMessageDialog>(boite);
        // ShowCreate takes a title and a mode but no data module, so the global one is set before
        // a test opens a list window.
        SetDmMain(a.dm.get());
    }
    // The globals are cleared first because they point at objects of the fixture and its base; the
    // message box is released while `boite` still exists; the base cleans up last.
    void TearDown() override {
        EtablissementsAccessibles = nullptr;
        SetDmMain(nullptr);
        portee.reset();
        qputenv("TMPDIR", ancienTmp);
        HabilitationsBase::TearDown();
    }
    // Saves a new mixed authorisation for kEtab and returns its identifier. Tests rely on its
    // contents: régisseur "ZZ FENETRE", object "RESTAURATION", one receipt nature (REPAS), one
    // expense nature (FOURN, maximum 50) and the means of payment CAI on the advances side.
    QString Creer() {
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Nouvelle(kEtab, QStringLiteral("ZZ FENETRE"));
        // An EXPECT and not an ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value: a failed save is reported, but the test goes on with whatever
        // identifier is returned.
        EXPECT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
        // The identifier is read after the save. It stays a string because most callers insert it
        // into SQL text; those calling Charger or Positionner convert it with toLongLong.
        return h->ID();
    }
    // The user reaches the agency and both establishments of the fixture (the shell's list).
    void AccesAuxEtablissements() {
        // INSERT IGNORE leaves a row that already exists as it is, so more than one test can call
        // this helper on the same database.
        Sql(QStringLiteral("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (99902, 'ZZ REGIES')"));
        Sql(QStringLiteral("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (99902, 'ZZ Regies')"));
        // The user's access rows are removed before being inserted again, so that exactly the
        // three below remain, whatever an earlier test left.
        Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99902"));
        // The rows go in as kEtab2, the agency, then kEtab, while the list test expects the
        // agency, kEtab, then kEtab2. The order seen on screen is therefore the program's and not
        // that of insertion.
        Sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (99902, '%1', 99902), "
                           "(99902, '0750001A', 99902), (99902, '%2', 99902)")
                .arg(kEtab2, kEtab));
        // Read after the rows are in place. The global then points at the fixture's own member,
        // which is why TearDown sets it back to null before the fixture is destroyed.
        etablissements.Initialize(99902);
        EtablissementsAccessibles = &etablissements;
    }
    // Target of the global EtablissementsAccessibles in the tests that call
    // AccesAuxEtablissements; in the others the global is left alone until TearDown.
    TEtablissements etablissements;
    // Made with the fixture, hence before SetUp changes TMPDIR, and removed with its contents when
    // the fixture is destroyed.
    QTemporaryDir racine;
    QByteArray ancienTmp;
    // Records the messages in order and gives the answers queued with QueueAnswer. It is declared
    // before `portee` so that it is destroyed after it.
    ScriptedMessageDialog boite;
    std::unique_ptr<ScopedMessageDialog> portee;
};

// Goes through the checks of OK in their order: establishment (99), object (23), amounts, accounts
// (12), means of payment (155). Each step corrects just what the previous message complained of,
// so the next message shows which check comes next. A check moved ahead of another would break the
// test.
TEST_F(Fenetres, CreationRefusedByItsChecksWritesNothing) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    THabilVavuv h;
    // An authorisation built directly receives its scale here, before the window works on it.
    // Those that come from Nouvelle or Lue are used in these tests without this call.
    h.SetBareme(&bareme);
    TfrmDetailHabilitation w(dm, h, mdCreation, Contexte());
    // Nothing to choose from before the establishment is chosen.
    EXPECT_EQ(w.cbEtab->currentIndex(), -1);
    EXPECT_EQ(w.cbCptRecHabil->count(), 0);
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(99));
    // The combo carries the establishment's identifier as item data, so the choice does not depend
    // on the label. Choosing it is what fills the account lists.
    w.cbEtab->setCurrentIndex(w.cbEtab->findData(kEtab));
    EXPECT_GT(w.cbCptRecHabil->count(), 0);
    // The régisseur and the grade are given together so that the missing object is the next thing
    // refused.
    w.cbRegisseur->setCurrentText(QStringLiteral("ZZ NOUVEAU"));
    w.edGrade->setText(QStringLiteral("Adjoint"));
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(23));  // no object
    w.edObjet->setText(QStringLiteral("CANTINE"));
    // The monthly receipts and the advance are told by their own words, on their own tab; any
    // other amount by the general one.
    struct Montant {
        // The field spoiled in this case; the two other amounts keep valid values.
        QLineEdit* champ;
        const char* saisi;
        const char* message;
        // Kind of box expected: mtCustom for the two amounts with words of their own, mtWarning
        // for the general message that quotes the text typed.
        TMsgDlgType genre;
    };
    // The texts are compared exactly, including the space that ends the message on monthly
    // receipts. Both a word and a negative number are tried on the two amounts that have their own
    // message.
    const Montant montants[] = {
        {w.edMontMoyMensRec, "mille", "Montant moyen mensuel des recettes incorrect ", mtCustom},
        {w.edMontMoyMensRec, "-100,00", "Montant moyen mensuel des recettes incorrect ", mtCustom},
        {w.edMontAvance, "-5,00", "Montant de l'avance incorrect !", mtCustom},
        {w.edMontAvance, "cent", "Montant de l'avance incorrect !", mtCustom},
        {w.edEncaisseMax, "mille", "Montant incorrect : mille", mtWarning},
    };
    for (const Montant& m : montants) {
        // The advance is read only for a type that has the advances side.
        (m.champ == w.edMontAvance ? w.rbMixte : w.rbRecettes)->setChecked(true);
        // All three amounts are made valid again on each turn, otherwise the text spoiled in the
        // previous case would be refused first and hide the one under test.
        w.edMontMoyMensRec->setText(QStringLiteral("1 000,00"));
        w.edMontAvance->setText(QStringLiteral("200,00"));
        w.edEncaisseMax->setText(QStringLiteral("500,00"));
        // Comes after the three resets, which would otherwise overwrite the faulty text.
        m.champ->setText(QString::fromUtf8(m.saisi));
        EXPECT_FALSE(w.btOKClick()) << m.saisi;
        EXPECT_EQ(boite.Last().text, QString::fromUtf8(m.message)) << m.saisi;
        EXPECT_EQ(boite.Last().kind, m.genre) << m.saisi;
        // The general message is not tied to a tab here, so the page is checked for the two other
        // fields only: page 1 for the monthly receipts, page 2 for the advance.
        if (m.champ != w.edEncaisseMax) {
            EXPECT_EQ(w.pcHabilitation->currentIndex(), m.champ == w.edMontMoyMensRec ? 1 : 2) << m.saisi;
        }
    }
    w.edMontMoyMensRec->setText(QStringLiteral("1 000,00"));
    // The last case left "mille" here and the type on receipts. With a valid amount the checks get
    // as far as the accounts.
    w.edEncaisseMax->setText(QStringLiteral("500,00"));
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(12));  // no account
    Comptes(w);
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(155));  // no means of payment
    // Counted once at the end: it covers all the refusals above, since a row written by one of
    // them would still be there.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0759901R'")), 0);
}

// The first half saves a modification through the window and reads it back from the table. The
// second half opens a fresh copy, changes the row behind its back and expects the save to be
// refused.
TEST_F(Fenetres, ModificationSavedThenACopyChangedMeanwhileRefused) {
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    THabilVavuv h;
    h.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
    {
        // The inner block destroys this window before the second copy is loaded and shown.
        TfrmDetailHabilitation w(dm, h, mdModification, Contexte());
        EXPECT_EQ(w.edObjet->text(), "RESTAURATION");
        EXPECT_TRUE(w.rbMixte->isChecked());
        w.edObjet->setText(QStringLiteral("RESTAURATION SCOLAIRE"));
        // Chosen before OK because its checks refuse an authorisation without accounts, as the
        // creation test shows with message 12.
        Comptes(w);
        EXPECT_TRUE(w.btOKClick()) << boite.Last().text.toStdString();
    }
    EXPECT_EQ(Texte(QStringLiteral("SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "RESTAURATION SCOLAIRE");

    // A separate object, loaded after the first save: it starts from what the database now holds
    // and not from what the first window left in `h`.
    THabilVavuv copie;
    copie.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), copie));
    TfrmDetailHabilitation w(dm, copie, mdModification, Contexte());
    // The accounts saved are the ones shown.
    EXPECT_EQ(w.cbCptAvSuivi->currentText(), "4722 - Suivi des avances");
    // Plays the other workstation. It must come after Charger: run earlier, "FOYER" would be part
    // of the copy and the save would have nothing to object to.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET OBJET = 'FOYER' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    // The field typed here is not the one changed in the database, so the refusal does not depend
    // on both sides touching the same field.
    w.edGrade->setText(QStringLiteral("Attaché"));
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(229));
    // With OK disabled the stale copy cannot be sent again; the authorisation has to be reopened.
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_EQ(Texte(QStringLiteral("SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), "FOYER");
}

// Two workstations open the same authorisation; A saves first. B's save, whatever A changed (the
// object, the régisseur's grade), is refused with message 229 and OK disabled, writing nothing, B's
// window keeping what was typed; opened again, B's save goes through and keeps A's change.
TEST_F(Fenetres, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    const QString id = Creer();
    // Two data modules built on two different main modules, so that A's save reaches B through the
    // database and not through a shared object.
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    using W = TfrmDetailHabilitation;
    // One row per change made by A: how A makes it, the query that reads it back and its expected
    // value, then the field and the text B uses. In the second case A's change lies in REGISSEURS
    // and not in the authorisation's own row, and B must be refused all the same.
    const struct {
        const char* quoi;
        std::function<void(W&)> a;
        // Holds a %1 that the loop replaces with the authorisation's identifier.
        const char* lecture;
        const char* attendu;
        std::function<QLineEdit*(W&)> champB;  // what B types, in another field
        const char* texteB;
    } cas[] = {
        {"the object", [](W& w) { w.edObjet->setText(QStringLiteral("RESTAURATION SCOLAIRE")); },
         "SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1", "RESTAURATION SCOLAIRE",
         [](W& w) { return w.edGrade; }, "Attaché"},
        {"the régisseur's grade", [](W& w) { w.edGrade->setText(QStringLiteral("Secrétaire")); },
         "SELECT R.GRADE FROM REGISSEURS R JOIN HABILITATIONS_REGIES H ON H.REGISSEUR_ID = R.REGISSEUR_ID WHERE "
         "H.HABILITATION_VAVUV_ID = %1",
         "Secrétaire", [](W& w) { return w.edObjet; }, "FOYER"},
    };
    // Gives the scale, then loads, and returns Charger's result so that the caller can assert on
    // it: a fatal assertion could not be used inside a lambda that returns a value.
    const auto charger = [&](TdmVisuHabilitation& dm, THabilVavuv& h) {
        h.SetBareme(&bareme);
        return dm.Charger(id.toLongLong(), h);
    };
    // The cases share one authorisation and follow on from each other. The first ends with the
    // object "RESTAURATION SCOLAIRE" and the grade "Attaché"; the second replaces the grade with
    // "Secrétaire", then the object with "FOYER".
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        const QString lecture = QString::fromUtf8(k.lecture).arg(id);
        THabilVavuv ha, hb;
        ASSERT_TRUE(charger(dmA, ha));
        // Both copies are read before either is saved; this is what makes B's copy out of date
        // once A's save has gone through.
        ASSERT_TRUE(charger(dmB, hb));
        {
            W wa(dmA, ha, mdModification, Contexte());
            W wb(dmB, hb, mdModification, Contexte());
            k.a(wa);
            Comptes(wa);
            // Fatal on failure: if A saved nothing, B's copy would still be current and the
            // refusal expected below would mean nothing.
            ASSERT_TRUE(wa.btOKClick()) << boite.Last().text.toStdString();
            // Typed after A's save, but into a window opened before it: what counts is when the
            // copy was read and not when the user typed.
            k.champB(wb)->setText(QString::fromUtf8(k.texteB));
            Comptes(wb);
            EXPECT_FALSE(wb.btOKClick());
            EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(229));
            EXPECT_FALSE(wb.btOK->isEnabled());
            EXPECT_EQ(k.champB(wb)->text(), QString::fromUtf8(k.texteB));
            // A's value is still in the database, so B's refused attempt did not put its older one
            // back.
            EXPECT_EQ(Texte(lecture), QString::fromUtf8(k.attendu));
            // The refused save must have closed its transaction. Left open, it could keep locks on
            // the server for as long as B's window stays on screen.
            EXPECT_FALSE(b.dm->InTransaction());
        }
        // Opened again, B's window shows A's change and its save goes through.
        THabilVavuv hb2;
        // Read into a new object: `hb` still holds the state from before A's save.
        ASSERT_TRUE(charger(dmB, hb2));
        W wb(dmB, hb2, mdModification, Contexte());
        // What B typed earlier is not shown, which confirms that nothing of the refused attempt
        // reached the database.
        EXPECT_EQ(k.champB(wb)->text() == QString::fromUtf8(k.texteB), false);
        k.champB(wb)->setText(QString::fromUtf8(k.texteB));
        Comptes(wb);
        EXPECT_TRUE(wb.btOKClick()) << boite.Last().text.toStdString();
        // B's save writes the authorisation again, and A's value survives because it was part of
        // the copy just read.
        EXPECT_EQ(Texte(lecture), QString::fromUtf8(k.attendu));
    }
    // The object B saved in the last case; A's own object from the first case was replaced by this
    // accepted save.
    EXPECT_EQ(Texte(QStringLiteral("SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), "FOYER");
}

// Every amount of the window typed "99,995" in a two-decimal year keeps 99.99; a third decimal the field
// did not filter (set by the program) is refused by the save, naming the amount, and nothing is written.
TEST_F(Fenetres, AmountsKeepTheYearsDecimals) {
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    // Reads the five stored amounts as one string, so that a single comparison covers them all.
    // The order is monthly receipts, maximum cash, cash float, monthly expenses, advance.
    // CONCAT_WS skips a NULL, so a missing amount would shorten the string and fail the
    // comparison.
    const QString stocke = QStringLiteral(
        "SELECT CONCAT_WS('|', R.RECETTES_MENSUELLES, R.ENCAISSE_MAX, R.FONDS_CAISSE_MAX, A.DEPENSES_MENSUELLES, A.AVANCE) "
        "FROM HABILITATIONS_REGIES_RECETTES R JOIN HABILITATIONS_REGIES_AVANCES A ON A.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "WHERE R.HABILITATION_VAVUV_ID = %1").arg(id);
    {
        THabilVavuv h;
        h.SetBareme(&bareme);
        ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
        TfrmDetailHabilitation w(dm, h, mdModification, Contexte());
        Comptes(w);
        // A mixed cash office keeps no cash float of its own: that field stays at zero.
        for (TNombreCurrency* e : {w.edMontMoyMensRec, w.edEncaisseMax, w.edMontMoyMensDep, w.edMontAvance}) {
            // Simulates typing, so the field's own filter is at work. The last 5 of "99,995" does
            // not get in: the value is cut to 99.99, where rounding would have given 100.00.
            qor::testing::TaperMontant(e, QStringLiteral("99,995"));
            EXPECT_EQ(e->GetValue(), qor::testing::Amount("99.99")) << e->objectName().toStdString();
        }
        ASSERT_TRUE(w.btOKClick()) << boite.Last().text.toStdString();
    }
    // Four amounts at 99.99 and the cash float at zero; the columns return four decimals, hence
    // "99.9900".
    EXPECT_EQ(Texte(stocke), "99.9900|99.9900|0.0000|99.9900|99.9900");

    // Pairs each amount field, as a pointer to member, with the name its refusal must quote.
    // Pointers to members let the table be applied to a new window on each turn.
    const struct {
        TNombreCurrency* TfrmDetailHabilitation::*champ;
        const char* nom;
    } champs[] = {
        {&TfrmDetailHabilitation::edMontMoyMensRec, "Montant moyen mensuel des recettes"},
        {&TfrmDetailHabilitation::edEncaisseMax, "Montant encaisse maximum"},
        {&TfrmDetailHabilitation::edMontMoyMensDep, "Montant moyen mensuel des dépenses"},
        {&TfrmDetailHabilitation::edMontAvance, "Montant de l'avance"},
    };
    // The authorisation is loaded again for each field, so that exactly one amount is faulty and
    // the name in the message can only be that one's.
    for (const auto& c : champs) {
        THabilVavuv h;
        h.SetBareme(&bareme);
        ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
        TfrmDetailHabilitation w(dm, h, mdModification, Contexte());
        Comptes(w);
        (w.*c.champ)->setText(QStringLiteral("99,995"));
        EXPECT_FALSE(w.btOKClick()) << c.nom;
        // The expected sentence is built from the amount's name, so the comparison also proves
        // that the right amount is blamed.
        EXPECT_EQ(boite.Last().text, qor::testing::RefusDecimales(QString::fromUtf8(c.nom))) << c.nom;
        // The stored string is the one left by the accepted save above: a refusal over one amount
        // must not let the other fields through.
        EXPECT_EQ(Texte(stocke), "99.9900|99.9900|0.0000|99.9900|99.9900") << c.nom;
    }
    // An expense nature's maximum, typed in the nature dialog, is saved with the authorisation.
    THabilVavuv h;
    h.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
    // Checked first because Nature(0) is read on the next line.
    ASSERT_GT(h.NaturesDepenses().Count(), 0);
    // Set on the object and not typed, so no entry field can drop the third decimal before the
    // save sees it.
    h.NaturesDepenses().Nature(0).SetMONTANT_MAX(qor::testing::Amount("99.995"));
    // Called on the data module without a window: the refusal of a third decimal thus belongs to
    // the save itself, and its text comes back in the result.
    const Enregistrement r = dm.Enregistrer(h, mdModification);
    EXPECT_EQ(r.texte, qor::testing::RefusDecimales(QStringLiteral("Maximum autorisé")));
    // Looks for amounts with more than two decimals: a stored 99.9950 would differ from its
    // rounded value 100.00 and be counted.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NATURES_DEPENSES WHERE MONTANT_MAX <> ROUND(MONTANT_MAX, 2)")), 0);
}

// Changing the type of an authorisation already sent warns that a receipts (or advances) cash office
// becomes a mixed one; one not sent yet, or shown with its own type again, says nothing.
TEST_F(Fenetres, ChangingTheTypeOfASentAuthorisationWarns) {
    const QString id = Creer();
    // One state of the stored authorisation: its type, whether it has been sent, and the warning
    // expected when "mixed" is ticked.
    struct Cas {
        const char* type;
        const char* transfere;
        const char* attendu;  // empty: no warning
    };
    // The carriage returns inside and at the end of the sentences are part of the text compared.
    // The last row repeats the first type with the sent flag at "N", so that flag alone makes the
    // difference.
    const Cas cas[] = {
        {"RR", "O", "Vous voulez transformer une Régie de Recette en une Régie de Recettes et d'Avances pour un régisseur "
                    "\rgérant une Régie de recettes. La durée et l'objet seront identiques. Sinon vous devez \rcréer une "
                    "régie et non pas modifier celle-ci. \r\r"},
        {"RA", "O", "Vous voulez transformer une Régie d'Avance en une Régie de Recettes et d'Avances pour un régisseur "
                    "\rgérant une Régie d'avance. La durée et l'objet seront identiques. Sinon vous devez \rcréer une "
                    "régie et non pas modifier celle-ci. \r\r"},
        {"RR", "N", ""},
    };
    for (const Cas& k : cas) {
        // Type and flag are put straight into the row and the authorisation is read again
        // afterwards, so a single record serves all cases. The window is never asked to save.
        Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TYPE_HABILITATION_ID = '%1', TRANSFERE = '%2' WHERE "
                           "HABILITATION_VAVUV_ID = %3")
                .arg(QLatin1String(k.type), QLatin1String(k.transfere), id));
        TdmVisuHabilitation dm(*a.dm, Contexte());
        THabilVavuv h;
        h.SetBareme(&bareme);
        ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
        TfrmDetailHabilitation w(dm, h, mdModification, Contexte());
        // Cleared after the window is built, so that the messages counted below come from the
        // change of type alone.
        boite.Clear();
        w.rbMixte->setChecked(true);
        if (*k.attendu) {
            ASSERT_EQ(boite.Messages().size(), 1u) << k.type;
            EXPECT_EQ(boite.Last().text, QString::fromUtf8(k.attendu)) << k.type;
            EXPECT_EQ(boite.Last().kind, mtWarning);
        } else {
            EXPECT_TRUE(boite.Messages().empty()) << k.type;
        }
        EXPECT_TRUE(w.rbMixte->isChecked()) << k.type;  // the type is applied after the warning
    }
}

// Sends one authorisation from start to finish: the window is prepared, pointed at a folder, and
// OK must leave the zip there and the sent mark in the database.
TEST_F(Fenetres, SendingWindowZipsTheSetAndMarksItSent) {
    const QString id = Creer();
    QTemporaryDir destination;
    TfrmTransfertHR w(*a.dm, Contexte(), -1, nullptr, id.toLongLong());
    w.Initialiser();
    EXPECT_EQ(w.Genre(), kGenreHabilreg);
    // Replaces the folder proposed by the window with one that belongs to the test and disappears
    // with it.
    w.edRepertoire()->setText(destination.path());
    w.btOKClick();
    // The authorisation's number is part of the zip's name, so it is read from the database before
    // the expected name can be built.
    const int numero =
        static_cast<int>(Entier(QStringLiteral("SELECT NUMERO FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)));
    // The expected name is composed from the kind, the establishment and number, the year 2018, a
    // zero and the extension. If the file is missing, the failure lists what the folder does
    // contain.
    EXPECT_TRUE(QFile::exists(QDir(destination.path())
                                  .filePath(NomZipTransfert(kGenreHabilreg, PartieEtablissementRegie(kEtab, numero), 2018, 0,
                                                            QStringLiteral(".zip")))))
        << QDir(destination.path()).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Texte(QStringLiteral("SELECT TRANSFERE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), "O");
}

// Takes the change of régisseur through a refused and an accepted entry, then reopens the dialog
// on the saved authorisation to see the recorded change.
TEST_F(Fenetres, ChangeOfRegisseurDialog) {
    const QString id = Creer();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    THabilVavuv h;
    h.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
    TfrmDetailMutation w(dm, h, Contexte());
    EXPECT_EQ(w.edOldNom->text(), "ZZ FENETRE");
    // A name longer than the set sends it is stopped at its width, with a word.
    QTest::keyClicks(w.cbNewNom->lineEdit(), QStringLiteral("MME MARIE-CHRISTINE DE LA FONTAINE"));
    // The name typed has 34 characters; the first 30 end at "FONT", and the final "AINE" is not
    // accepted. It is sent as key strokes because the limit under test concerns typing.
    EXPECT_EQ(w.cbNewNom->currentText(), QStringLiteral("MME MARIE-CHRISTINE DE LA FONT"));
    // The limit is looked up on the combo's line edit and may be absent, hence the null test
    // before its notice is read.
    const TLimiteSaisie* limite = TLimiteSaisie::De(w.cbNewNom->lineEdit());
    EXPECT_TRUE(limite && limite->Avis() == QStringLiteral("Le nom du régisseur est limité à 30 caractères."));
    // The present régisseur's own name: a change towards the same person is refused with message
    // 241.
    w.cbNewNom->setCurrentText(QStringLiteral("ZZ FENETRE"));
    w.edNewGrade->setText(QStringLiteral("Adjoint"));
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(241));
    w.cbNewNom->setCurrentText(QStringLiteral("ZZ SUIVANT"));
    EXPECT_TRUE(w.btOKClick());
    // Follows the previous-régisseur link of the authorisation: the accepted change moved the old
    // holder there and did not lose the name.
    EXPECT_EQ(Texte(QStringLiteral("SELECT P.NOM FROM HABILITATIONS_REGIES H JOIN REGISSEURS P ON P.REGISSEUR_ID = "
                                   "H.REGISSEUR_PRECEDENT_ID WHERE H.HABILITATION_VAVUV_ID = %1").arg(id)),
              "ZZ FENETRE");
    // The accepted change also shows in the authorisation's documents, as the entry "70 A".
    EXPECT_TRUE(Documents(id).contains(QStringLiteral("70 A")));
    // What changes hands is shown and not edited; opened again, the dialog shows the recorded change.
    THabilVavuv apres;
    apres.SetBareme(&bareme);
    // Loaded into a new object, so the second dialog can show only what was really written.
    ASSERT_TRUE(dm.Charger(id.toLongLong(), apres));
    TfrmDetailMutation encore(dm, apres, Contexte());
    for (QLineEdit* e : {encore.edEtablissement, encore.edObjet, encore.edType, encore.edOldNom}) EXPECT_FALSE(e->isEnabled());
    EXPECT_EQ(encore.edEtablissement->text(), "COLLEGE DES REGIES");
    EXPECT_EQ(encore.edObjet->text(), "RESTAURATION");
    EXPECT_EQ(encore.edOldNom->text(), "ZZ FENETRE");
    EXPECT_EQ(encore.cbNewNom->currentText(), "ZZ SUIVANT");
    EXPECT_EQ(encore.edNewGrade->text(), "Adjoint");
    // The test never set a date in the first dialog, so the one recorded is the working date it
    // proposed.
    EXPECT_EQ(encore.dtpDateMutation->date(), Contexte().dateTravail);
    EXPECT_EQ(encore.btAide->text(), "Aide");
}

// The closing list shows the transferred authorisation; its closing date, then its validation once
// the closing documents are printed; a validated closing leaves the list.
TEST_F(Fenetres, ClosingListEntersTheDateThenValidates) {
    // Calls the list's own methods without its dialogs: closing date, refused validation,
    // documents printed, accepted validation.
    const QString id = Creer();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    // The window depends on program-wide state: the current establishment, the year and the
    // working date are set before ShowCreate. `courant` is a local, so the global must be cleared
    // before the test returns.
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    auto* w = TfrmVisuCloture::ShowCreate(QStringLiteral("Clôture de régie"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    // Cloturer and Valider are given no identifier: they act on the row selected here.
    w->Positionner(id.toLongLong());
    ASSERT_TRUE(w->Cloturer(QDate(2018, 6, 30)).Ok());
    EXPECT_FALSE(w->Valider().Ok());  // documents 71 and 80 not printed
    // Marks all the authorisation's documents as printed, which is the state the validation waits
    // for.
    Sql(QStringLiteral("UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    // The list is read again and the row selected again before Valider, since the reload rebuilds
    // the rows it works from.
    w->RefreshData();
    w->Positionner(id.toLongLong());
    ASSERT_TRUE(w->Valider().Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT VALIDATION_CLOTURE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "O");
    w->close();
    // The test deletes the window returned by ShowCreate, and does so while `courant` is still
    // alive.
    delete w;
    EtablissementCourant = nullptr;
}

}  // namespace

#include "framework/tools.h"
#include "ledrin/cash_office_rights/ui/closing_wizard.h"

namespace {

// The validation wizard: not shown before the closing documents are printed (65); its second page
// shows each side's account from its own part, "Suivant" refused while the advance account shows a
// debit (68); once balanced, "Terminer" validates.
TEST_F(Fenetres, ClosingWizardChecksDocumentsThenBalances) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ ASSISTANT"));
    // The two sides receive different accounts, index 4 (4711) for receipts and index 6 (4721) for
    // advances, so that a page showing one side's account for the other would be noticed.
    h->Recette().CompteHabilitation().SetID(QString::number(Compte(kEtab, 4)));
    h->Avance().CompteHabilitation().SetID(QString::number(Compte(kEtab, 6)));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    const QString id = h->ID();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    // The flag was written straight to the table and the closing then changes the record again;
    // after each step the object is read anew so that it matches the database.
    h = Lue(dm, id);
    ASSERT_TRUE(dm.Cloturer(*h, Contexte().dateTravail).Ok());
    h = Lue(dm, id);
    {
        // This first wizard lives in its own block. It is never shown: the test calls the check
        // that precedes the display.
        TfrmAssistValidCloture w(dm, *h);
        EXPECT_FALSE(w.ControlePage0());
        EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(65));
    }
    // `h` is not read again after this update, yet the next wizard passes its first check: the
    // state of the documents comes from the database and not from the object.
    Sql(QStringLiteral("UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS) VALUES (99701, '%1', 'G')").arg(kEtab));
    // A balanced entry: 40 debited to the advance account 4721, 40 credited to another account.
    // The advance account alone is thus left with a debit of 40, and the receipts account has no
    // line at all.
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT) "
                       "VALUES (99701, 99701, %1, 1, 40, 0), (99702, 99701, %2, 2, 0, 40)")
            .arg(Compte(kEtab, 6)).arg(Compte(kEtab, 1)));
    TfrmAssistValidCloture w(dm, *h);
    ASSERT_TRUE(w.ControlePage0());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(w.gbRecette.compte->text(), "4711 - Regie de recettes");
    // No line touches 4711, so the receipts side already counts as balanced and only the advance
    // can block the step.
    EXPECT_TRUE(w.gbRecette.solde->isChecked());
    EXPECT_EQ(w.gbAvance.compte->text(), "4721 - Regie d avances");
    EXPECT_TRUE(w.gbAvance.debiteur->isChecked());
    EXPECT_EQ(w.gbAvance.montantDebiteur->text(), MontantToStr(Currency::fromUnits(40)));
    w.btNextClick();
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(68));
    EXPECT_EQ(w.pcReception->currentIndex(), 1);

    // Moves the credit onto the advance account as well: 40 in debit and 40 in credit give a
    // balance of zero.
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET COMPTE_CG_ID = %1 WHERE LIGNE_ECRITURE_ID = 99702").arg(Compte(kEtab, 6)));
    // Leaving the page and coming back makes the wizard compute the balances again; the ones
    // displayed date from before the update.
    w.btPreviousClick();
    w.btNextClick();
    EXPECT_TRUE(w.gbAvance.solde->isChecked());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    w.btEndClick();
    // The final click both writes the validation and moves to the last page; the query below
    // checks the written part.
    EXPECT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_EQ(Texte(QStringLiteral("SELECT VALIDATION_CLOTURE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "O");
    // The lines go before the entry they belong to.
    Sql(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_ID = 99701"));
    Sql(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID = 99701"));
}

}  // namespace

#include "platform/report/report.h"

namespace {

// "Imprimer..." of the list previews the current authorisation's sheet; read-only access prints too.
// The list shows the authorisations of the establishment chosen in "&Sélectionner" (the user's
// establishments, agency first), of the type chosen below it; "Supprimer" on a row already sent to
// the cash office tells message 72 and opens nothing; a detail that cannot be shown is logged.
TEST_F(Fenetres, ListChoosesTheEstablishmentAndNeverDeletesATransferredOne) {
    AccesAuxEtablissements();
    // Each log call becomes one string "level|text|detail", so that the level, the words and the
    // origin can be checked together.
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    // Runs its function when the test's scope ends, including when a fatal assertion returns
    // early. The dialog runner and the log hold references to locals of this test, so they must
    // not outlive it.
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] {
        SetExecuteurDialogue({});
        a.dm->SetLog([](char, const QString&, const QString&) {});
        Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99902"));
    }};
    const QString premiere = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto autre = Nouvelle(kEtab2, QStringLiteral("ZZ AUTRE"));
    ASSERT_TRUE(dm.Enregistrer(*autre, mdCreation).Ok());
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(premiere));
    int dialogues = 0;
    // Stands in for the display of dialogs: it counts the request and answers as if the user had
    // cancelled.
    SetExecuteurDialogue([&](QDialog&) {
        ++dialogues;
        return QDialog::Rejected;
    });

    auto* w = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitation de régie"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lbSelection->text(), QString::fromUtf8("&Sélectionner"));
    ASSERT_EQ(w->cbSelection->count(), 3);
    EXPECT_TRUE(w->cbSelection->itemText(0).startsWith(QStringLiteral("0750001A - LYCEE AGENCE")));
    EXPECT_EQ(w->cbSelection->itemData(1).toString(), kEtab);
    EXPECT_EQ(w->cbTri->itemText(0), QStringLiteral("L'ensemble"));
    EXPECT_EQ(w->Etablissement(), QStringLiteral("0750001A"));
    EXPECT_FALSE(w->ActionSupprimer->isEnabled());  // nothing in the agency
    // Joins the régisseur column (1) of all rows, so one comparison checks both which
    // authorisations are listed and that there are no others.
    const auto regisseurs = [&] {
        QStringList r;
        for (int i = 0; i < w->DBGrid_VisuListe->model()->rowCount(); ++i)
            r << w->DBGrid_VisuListe->model()->index(i, 1).data().toString();
        return r.join(QLatin1Char(','));
    };
    w->cbSelection->setCurrentIndex(2);
    EXPECT_EQ(regisseurs(), QStringLiteral("ZZ AUTRE"));
    // The authorisation of kEtab2 is a mixed one, so filtering on receipts leaves the list empty.
    w->cbTri->setCurrentIndex(w->cbTri->findText(QStringLiteral("Régie de recettes")));
    EXPECT_EQ(regisseurs(), QString());
    // Back to all types before the establishment changes, otherwise the filter would also hide the
    // other mixed authorisation.
    w->cbTri->setCurrentIndex(0);

    w->cbSelection->setCurrentIndex(1);
    EXPECT_EQ(regisseurs(), QStringLiteral("ZZ FENETRE"));
    // The selected row carries the sent flag, so the action stops at the message: the dialog
    // counter stays at zero and the record remains.
    w->ActionSupprimer->trigger();
    EXPECT_EQ(dialogues, 0);
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(72));
    EXPECT_EQ(boite.Last().kind, mtInformation);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(premiere)), 1);

    // The detail cannot be prepared: logged, nothing told.
    const std::size_t messages = boite.Messages().size();
    // From now on displaying a dialog throws. The list has to catch the exception in its own
    // action, since it would otherwise escape through Qt's signal handling.
    SetExecuteurDialogue([&](QDialog&) -> int { throw std::runtime_error("fenetre perdue"); });
    // The flag is taken back so that the deletion gets past the check of message 72 and reaches
    // the dialog.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'N' WHERE HABILITATION_VAVUV_ID = %1").arg(premiere));
    // Reloads the list so that the actions work on the flag just changed.
    w->ActionActualiser->trigger();
    w->ActionModifier->trigger();
    w->ActionSupprimer->trigger();
    EXPECT_EQ(boite.Messages().size(), messages);
    // Keeps the lines that contain both the sentence and the exception's text. Exactly two are
    // expected, in the order of the clicks, and their endings tell Modify from Delete.
    EXPECT_EQ(journal.filter(QString::fromUtf8("d'une habilitation de régie|fenetre perdue TfrmVisuHabilitation.")),
              (QStringList{QString::fromUtf8("I|LEDRIN : Erreur lors de l'affichage de la fiche détail d'une habilitation de "
                                             "régie|fenetre perdue TfrmVisuHabilitation.Modify"),
                           QString::fromUtf8("I|LEDRIN : Erreur lors de l'affichage de la fiche détail d'une habilitation de "
                                             "régie|fenetre perdue TfrmVisuHabilitation.Delete")}));
    w->close();
    delete w;
}

// A new authorisation's "Etablissement": choosing another one gives its régisseurs, accounts and
// services and starts its means and natures again empty. The four lists show their columns.
TEST_F(Fenetres, DetailChangesOfEstablishmentAndShowsItsListsInColumns) {
    AccesAuxEtablissements();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ CHOIX"));
    {
        TfrmDetailHabilitation w(dm, *h, mdCreation, Contexte());
        EXPECT_TRUE(w.cbEtab->isEnabled());
        w.cbEtab->setCurrentIndex(w.cbEtab->findData(kEtab));
        // Item data holds the account's identifier. Comparing identifiers proves that the accounts
        // are those of this establishment, even if another one uses the same numbers and labels.
        EXPECT_EQ(w.cbCptRecHabil->itemData(0).toString(), QString::number(Compte(kEtab, 4)));
        EXPECT_EQ(h->Etablissement().ETABLISSEMENT_ID, kEtab);
        // Nouvelle supplies means of payment, as the saved authorisation shows at the end of this
        // test; none are left here once the establishment has been chosen in the creation window.
        ASSERT_EQ(h->MoyenReglements().Count(), 0);
        // What was entered for the first establishment.
        TMoyenReglement& m = h->MoyenReglements().AddMoyenReglement();
        m.CreerCompte().SetID(QString::number(Compte(kEtab, 1)));
        m.SetCODE(QStringLiteral("CAI"));
        m.SetUTILISABLE(QStringLiteral("O"));
        m.SetAVANCE_RECETTE(QStringLiteral("RRA"));
        h->NaturesRecettes().AddNature().SetUTILISABLE(QLatin1Char('O'));
        // The entries were added to the object behind the window's back, so its lists have to be
        // redrawn by hand.
        w.AfficherMoyensReglement();
        w.AfficherNatures();
        ASSERT_EQ(w.lvMoyRegRec->count(), 1);
        w.cbRegisseur->setCurrentText(QStringLiteral("ZZ CHOIX"));
        w.edRegSupl->setText(QStringLiteral("ZZ ADJOINT"));

        Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 99802"));
        // Inserted before the establishment changes, because that change is what fills the list of
        // services.
        Sql(QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                           "(99802, '%1', 'ZZS', 'Service du lycee')")
                .arg(kEtab2));
        w.cbEtab->setCurrentIndex(w.cbEtab->findData(kEtab2));
        EXPECT_EQ(h->Etablissement().ETABLISSEMENT_ID, kEtab2);
        EXPECT_EQ(w.cbCptRecHabil->itemData(0).toString(), QString::number(Compte(kEtab2, 4)));
        EXPECT_GE(w.cbService->findText(QStringLiteral("ZZS - Service du lycee")), 0);
        // One sum for the three collections: zero is possible only if all are empty.
        EXPECT_EQ(h->MoyenReglements().Count() + h->NaturesRecettes().Count() + h->NaturesDepenses().Count(), 0);
        // The object being empty is not enough: the four lists on screen must have been redrawn
        // too.
        for (ListeColonnes* lv : {w.lvMoyRegRec, w.lvMoyRegAv, w.lvNatRec, w.lvNatDep}) EXPECT_EQ(lv->count(), 0);
        EXPECT_TRUE(w.cbRegisseur->currentText().isEmpty());
        EXPECT_TRUE(w.edRegSupl->text().isEmpty());
        Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 99802"));
    }

    const QString id = Creer();
    auto lue = Lue(dm, id);
    // The second half uses a saved authorisation in view mode, where the establishment is shown
    // but can no longer be changed.
    TfrmDetailHabilitation w(dm, *lue, mdVisualisation, Contexte());
    EXPECT_EQ(w.cbEtab->currentData().toString(), kEtab);
    EXPECT_FALSE(w.cbEtab->isEnabled());
    // Reads the first n columns of a row or of the header, which the tree widget also represents
    // as an item.
    const auto colonnes = [](const QTreeWidgetItem* l, int n) {
        QStringList r;
        for (int c = 0; c < n; ++c) r << l->text(c);
        return r;
    };
    const QStringList titres{QStringLiteral("Code"), QString::fromUtf8("Libellé"), QStringLiteral("Compte")};
    for (ListeColonnes* lv : {w.lvMoyRegRec, w.lvMoyRegAv, w.lvNatRec}) EXPECT_EQ(colonnes(lv->headerItem(), 3), titres);
    EXPECT_EQ(colonnes(w.lvNatDep->headerItem(), 4), titres + QStringList{QString::fromUtf8("Autorisé")});
    ASSERT_EQ(w.lvNatDep->count(), 1);
    // The fourth column is the maximum per operation, shown as a formatted amount and aligned to
    // the right.
    EXPECT_EQ(colonnes(w.lvNatDep->item(0), 4),
              (QStringList{QStringLiteral("FOURN"), QStringLiteral("Fournitures"), QStringLiteral("6068"),
                           MontantToStr(Currency::fromUnits(50))}));
    EXPECT_TRUE(w.lvNatDep->item(0)->textAlignment(3) & Qt::AlignRight);
    ASSERT_EQ(w.lvNatRec->count(), 1);
    EXPECT_EQ(colonnes(w.lvNatRec->item(0), 3), (QStringList{QStringLiteral("REPAS"), QStringLiteral("Repas"), QStringLiteral("7067")}));
    ASSERT_EQ(w.lvMoyRegAv->count(), 1);
    EXPECT_EQ(colonnes(w.lvMoyRegAv->item(0), 3), (QStringList{QStringLiteral("CAI"), QStringLiteral("Caisse"), QStringLiteral("5311")}));
}

// A save the server refuses for a reason of its own: rolled back whole, the user told to read the
// log, the server's words in the log only.
TEST_F(Fenetres, ASaveTheServerRefusesIsLoggedAndToldInFrench) {
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    // The trigger is set through a separate administrator connection, leaving the application's
    // connection with its usual rights.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Makes the server itself reject the update: the window's checks pass and the failure comes in
    // the middle of the save.
    admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_HABILITATION BEFORE UPDATE ON HABILITATIONS_REGIES FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
    // Declared after `admin` and `journal`, hence destroyed before them: the trigger can still be
    // dropped, and the log is detached while its target exists.
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] {
        admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_HABILITATION"));
        a.dm->SetLog([](char, const QString&, const QString&) {});
    }};
    TfrmDetailHabilitation w(dm, *h, mdModification, Contexte());
    w.edObjet->setText(QStringLiteral("RESTAURATION SCOLAIRE"));
    Comptes(w);
    EXPECT_FALSE(w.btOKClick());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Impossible de valider l'habilitation de régie. Consultez le journal de "
                                                   "l'application pour en savoir plus."));
    EXPECT_EQ(boite.Last().kind, mtWarning);
    // Filters on the method named in the log line, so other entries written during the test do not
    // count.
    const QStringList lignes = journal.filter(QStringLiteral("TfrmDetailHabilitation.ValiderSaisie"));
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(lignes.at(0).startsWith(QString::fromUtf8("I|LEDR : Impossible de valider la saisie de l'habilitation de "
                                                          "régie -> ")));
    EXPECT_TRUE(lignes.at(0).contains(QStringLiteral("refus du serveur")));
    // Unlike the refusal for a stale copy (229), OK stays available: the same entry can be tried
    // again once the server accepts it.
    EXPECT_TRUE(w.btOK->isEnabled());
    // The object typed in the window was not kept: the row still has its original text.
    EXPECT_EQ(Texte(QStringLiteral("SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "RESTAURATION");
}

TEST_F(Fenetres, ListPrintsTheCurrentSheet) {
    const QString id = Creer();
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    auto* w = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitations"), fmReadOnly);
    ASSERT_NE(w, nullptr);
    w->Positionner(id.toLongLong());
    // The transfer flag reads "Non", the raw one hidden.
    EXPECT_EQ(w->DBGrid_VisuListe->model()->index(0, 6).data().toString(), "Non");
    EXPECT_TRUE(w->DBGrid_VisuListe->horizontalHeader()->isSectionHidden(5));
    EXPECT_EQ(w->DBGrid_VisuListe->model()->headerData(6, Qt::Horizontal).toString(), "Indication de transfert");
    EXPECT_TRUE(w->ActionImprimer->isEnabled());
    QString imprime;
    // Receives the report in place of a preview on screen, so the test can tell which document was
    // prepared.
    w->apercuFiche = [&](report::Report& r) { imprime = r.documentName(); };
    w->ActionImprimer->trigger();
    EXPECT_EQ(imprime, "Habilitation de vavuv");
    w->close();
    delete w;
    EtablissementCourant = nullptr;
}

}  // namespace

namespace {

// "Valider..." of the closing list: 62 without a closing date; with one, the wizard shown once its
// documents are printed (65 before).
TEST_F(Fenetres, ClosingListValidateOpensTheWizard) {
    const QString id = Creer();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    QStringList dialogues;
    // The former runner is returned and put back further down; the lambda in between records the
    // title of each dialog requested.
    const auto ancien = SetExecuteurDialogue([&](QDialog& d) {
        dialogues << d.windowTitle();
        return QDialog::Rejected;
    });
    auto* w = TfrmVisuCloture::ShowCreate(QStringLiteral("Clôture de régie"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->Positionner(id.toLongLong());
    // The action is available even without a closing date: the missing date is found on the click
    // and told with message 62.
    ASSERT_TRUE(w->ActionValiderCloture->isEnabled());
    w->ActionValiderCloture->trigger();
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(62));
    ASSERT_TRUE(w->Cloturer(QDate(2018, 6, 30)).Ok());
    w->RefreshData();
    w->Positionner(id.toLongLong());
    w->ActionValiderCloture->trigger();
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(65));
    // Covers both attempts above: neither the missing date nor the unprinted documents let a
    // dialog through.
    EXPECT_TRUE(dialogues.isEmpty());
    Sql(QStringLiteral("UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    // The list is not refreshed after the documents are marked: their state is read at the moment
    // of the click.
    w->ActionValiderCloture->trigger();
    EXPECT_EQ(dialogues, QStringList{QString::fromUtf8("Validation de clôture de régie")});
    SetExecuteurDialogue(ancien);
    w->close();
    delete w;
    EtablissementCourant = nullptr;
}

// The closing-date dialog shows what is being closed; a date before the working date is refused (58)
// before any confirmation is asked, and nothing is written.
TEST_F(Fenetres, ClosingDateDialogShowsTheAuthorisationAndChecksTheDateFirst) {
    const QString id = Creer();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    QStringList vus;
    std::size_t messages = 0;
    // Plays the user inside the dialog: it notes the fields, sets a date one day too early and
    // presses OK. A real dialog would block here waiting for input.
    const auto ancien = SetExecuteurDialogue([&](QDialog& d) {
        for (const char* nom : {"edtEtablissement", "edtRegisseur", "edtObjet", "edtType"}) {
            auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(nom));
            // A field that can be edited is noted with a suffix, so the comparisons on the
            // régisseur and the object also prove that they are locked.
            if (e) vus << e->text() + (e->isEnabled() ? QStringLiteral(" (modifiable)") : QString());
        }
        auto* date = d.findChild<QDateEdit*>(QStringLiteral("dtpDate"));
        if (date) date->setDate(Contexte().dateTravail.addDays(-1));
        auto* aide = d.findChild<QPushButton*>(QStringLiteral("btAide"));
        if (aide) vus << aide->text();
        // Counted just before OK, so that the difference measures what that click alone displayed.
        messages = boite.Messages().size();
        for (auto* bouton : d.findChildren<QPushButton*>())
            if (bouton->text() == QLatin1String("OK")) bouton->click();
        return QDialog::Rejected;
    });
    auto* w = TfrmVisuCloture::ShowCreate(QString::fromUtf8("Clôture de régie"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->Positionner(id.toLongLong());
    w->ActionModifier->trigger();
    SetExecuteurDialogue(ancien);
    // Four fields and the help button. A child missing under its expected name is skipped above,
    // and this count reveals it before the entries are read by index.
    ASSERT_EQ(vus.size(), 5);
    EXPECT_TRUE(vus[0].startsWith(kEtab + QStringLiteral(" - "))) << vus[0].toStdString();
    EXPECT_EQ(vus[1], "ZZ FENETRE");
    EXPECT_EQ(vus[2], "RESTAURATION");
    EXPECT_EQ(vus[4], "Aide");
    EXPECT_EQ(boite.Messages().size(), messages + 1);  // the refusal only, no confirmation
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(58));
    // COALESCE turns a NULL date into a word, so that "no date" can be compared as text.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(DATE_CLOTURE, 'aucune') FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "aucune");
    w->close();
    delete w;
    EtablissementCourant = nullptr;
}

// "&Modifier..." of the closing list on a closing another workstation validated since the list was read:
// message 63 and no date dialog; once refreshed the row is gone. The list's hidden columns and the
// establishment chosen are those of its selection box.
TEST_F(Fenetres, ClosingListRefusesAClosingValidatedMeanwhile) {
    const QString id = Creer();
    // A closing with its date entered but not yet validated, which is the state in which it can
    // still be modified from the list.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O', DATE_CLOTURE = '2018-06-30', "
                       "VALIDATION_CLOTURE = 'N' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    QStringList dialogues;
    const auto ancien = SetExecuteurDialogue([&](QDialog& d) {
        dialogues << d.windowTitle();
        return QDialog::Rejected;
    });
    auto* w = TfrmVisuCloture::ShowCreate(QString::fromUtf8("Clôture de régie"), fmReadWrite);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cbSelection->currentData().toString(), kEtab);
    w->Positionner(id.toLongLong());
    EXPECT_EQ(w->DBGrid_VisuListe->model()->headerData(0, Qt::Horizontal).toString(), "Habilitation_id");
    EXPECT_TRUE(w->DBGrid_VisuListe->horizontalHeader()->isSectionHidden(6));
    ASSERT_TRUE(w->ActionModifier->isEnabled());
    // Plays the other workstation, after the list has been read: the row on screen and its enabled
    // action are now out of date.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET VALIDATION_CLOTURE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    w->ActionModifier->trigger();
    EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(63));
    EXPECT_TRUE(dialogues.isEmpty());
    // The test did not ask for a reload: the refused action refreshed the list itself, and the
    // validated closing dropped out.
    EXPECT_EQ(w->DBGrid_VisuListe->model()->rowCount(), 0);
    SetExecuteurDialogue(ancien);
    w->close();
    delete w;
    EtablissementCourant = nullptr;
}

// The closing list offers only what it does: "&Modifier..." and "&Valider..." in its menu, the grid's
// pop-up menu and the tool bar, shown in read-write access only; "Visualiser..." and "Imprimer..." never.
TEST_F(Fenetres, ClosingListOffersOnlyItsOwnActions) {
    const QString id = Creer();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O', DATE_CLOTURE = '2018-06-30', "
                       "VALIDATION_CLOTURE = 'N' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    // A new window for each access mode, since the mode is given at its creation. What the menu
    // contains is the same in both; what is visible and enabled follows the mode.
    for (const TFormMode mode : {fmReadWrite, fmReadOnly}) {
        SCOPED_TRACE(mode == fmReadWrite ? "read-write" : "read-only");
        auto* w = TfrmVisuCloture::ShowCreate(QString::fromUtf8("Clôture de régie"), mode);
        ASSERT_NE(w, nullptr);
        w->Positionner(id.toLongLong());
        const bool rw = mode == fmReadWrite;
        EXPECT_EQ(w->HelpContext(), 730);
        const QList<QAction*> popup = w->DBGrid_VisuListe->actions();
        EXPECT_TRUE(popup.contains(w->ActionValiderCloture));
        EXPECT_TRUE(popup.contains(w->ActionModifier));
        EXPECT_FALSE(popup.contains(w->ActionVisualiser));
        EXPECT_FALSE(popup.contains(w->ActionImprimer));
        // Hidden and disabled in both modes: an action merely hidden could still be triggered by
        // its shortcut.
        for (QAction* mort : {w->ActionVisualiser, w->ActionImprimer}) {
            EXPECT_FALSE(mort->isVisible());
            EXPECT_FALSE(mort->isEnabled());
        }
        EXPECT_EQ(w->ActionValiderCloture->isVisible(), rw);
        EXPECT_EQ(w->ActionValiderCloture->isEnabled(), rw);
        EXPECT_EQ(w->ActionModifier->isVisible(), rw);
        EXPECT_EQ(w->ActionModifier->isEnabled(), rw);
        w->close();
        delete w;
    }
    EtablissementCourant = nullptr;
}

}  // namespace

namespace {

// The advances' authorised service: the pseudo-service first (saved as none), the establishment's
// services after; one chosen is saved, a code no service has is refused (15).
TEST_F(Fenetres, ServiceChosenIsSavedAndAnUnknownOneRefused) {
    Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 99801"));
    Sql(QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                       "(99801, '%1', 'ABC', 'Cantine')").arg(kEtab));
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    THabilVavuv h;
    h.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), h));
    {
        TfrmDetailHabilitation w(dm, h, mdModification, Contexte());
        // The pseudo-service and the one inserted above. It is fatal because item 1 is read and
        // later selected.
        ASSERT_EQ(w.cbService->count(), 2);
        EXPECT_EQ(w.cbService->currentText(), " - Tous les services");
        EXPECT_EQ(w.cbService->itemText(1), "ABC - Cantine");
        Comptes(w);
        // Writes free text into the editable combo without choosing an item, as a user could;
        // "ZZZ" is the code of no service.
        w.cbService->setEditText(QStringLiteral("ZZZ - Inconnu"));
        EXPECT_FALSE(w.btOKClick());
        EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(15));
        w.cbService->setCurrentIndex(1);
        ASSERT_TRUE(w.btOKClick()) << boite.Last().text.toStdString();
    }
    // The row stores the reference of the service and not its code.
    EXPECT_EQ(Entier(QStringLiteral("SELECT SERVICE_REFERENCE_ID FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              99801);
    THabilVavuv lue;
    lue.SetBareme(&bareme);
    ASSERT_TRUE(dm.Charger(id.toLongLong(), lue));
    TfrmDetailHabilitation w(dm, lue, mdModification, Contexte());
    EXPECT_EQ(w.cbService->currentText(), "ABC - Cantine");
    // The link is emptied before the service it points to is deleted.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES_AVANCES SET SERVICE_REFERENCE_ID = NULL WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 99801"));
}

}  // namespace

namespace {

// A temporary authorisation ended before the working date opens locked for modification: only its
// end date (and viewing) is open; moving the end past the working date unlocks the window.
TEST_F(Fenetres, ExpiredTemporaryAuthorisationOpensLocked) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ EXPIREE"));
    // A period of nine days: 1 June plus 9 gives 10 June, which lies before the working date.
    h->SetDuree(9);
    h->SetPeriode(QDate(2018, 6, 1), QDate(2018, 6, 10));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    THabilVavuv lue;
    lue.SetBareme(&bareme);
    // Saved and read again, so the lock is judged on a stored authorisation as it is when a user
    // opens it.
    ASSERT_TRUE(dm.Charger(h->ID().toLongLong(), lue));
    TfrmDetailHabilitation w(dm, lue, mdModification, Contexte());
    ASSERT_TRUE(w.VerrouExpire());
    EXPECT_FALSE(w.edObjet->isEnabled());
    EXPECT_FALSE(w.edGrade->isEnabled());
    EXPECT_FALSE(w.dtpDateDebut->isEnabled());
    EXPECT_TRUE(w.dtpDateFin->isEnabled());
    EXPECT_FALSE(w.edMontAvance->isEnabled());
    // The list can still be consulted while its command to add an entry is closed.
    EXPECT_FALSE(w.actMoyRec.ajouter->isEnabled());
    EXPECT_TRUE(w.lvMoyRegRec->isEnabled());
    // 1 July is no longer behind the working date. The lock is lifted at once by the change in the
    // field, without a save, and the fields and commands checked above open again.
    w.dtpDateFin->setDate(QDate(2018, 7, 1));
    EXPECT_FALSE(w.VerrouExpire());
    EXPECT_TRUE(w.edObjet->isEnabled());
    EXPECT_TRUE(w.edMontAvance->isEnabled());
    EXPECT_TRUE(w.actMoyRec.ajouter->isEnabled());
}

}  // namespace

#include <QMenu>

namespace {

// Each list's own menu, titled as the window's and holding its commands: the authorisations with the
// template's and the transfer of a cashier; the closings only what a closing offers.
TEST_F(Fenetres, EachListHasItsOwnMenu) {
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    auto* habilitations = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitation de régie"), fmReadWrite);
    auto* clotures = TfrmVisuCloture::ShowCreate(QStringLiteral("Clôture de régie"), fmReadWrite);
    ASSERT_TRUE(habilitations && clotures);
    struct Cas {
        // The base class common to both windows, which lets one loop check their menus.
        ListWindowBase* liste;
        const char* titre;
        // The actions the menu must hold and those it must not. Both are compared as pointers, so
        // an action with the same caption from elsewhere would not count.
        QList<QAction*> offertes, absentes;
    };
    const Cas cas[] = {
        {habilitations, "Habilitation de régie",
         {habilitations->ActionAjouter, habilitations->ActionModifier, habilitations->ActionSupprimer,
          habilitations->ActionVisualiser, habilitations->ActionImprimer, habilitations->ActionActualiser,
          habilitations->ActionMuter},
         {}},
        {clotures, "Clôture de régie", {clotures->ActionModifier, clotures->ActionValiderCloture, clotures->ActionActualiser},
         {clotures->ActionAjouter, clotures->ActionSupprimer, clotures->ActionVisualiser, clotures->ActionImprimer}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        // Fatal, since the first menu is taken on the next line.
        ASSERT_FALSE(c.liste->OwnMenus().isEmpty());
        const QMenu* menu = c.liste->OwnMenus()[0];
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.titre));
        EXPECT_TRUE(menu->isEnabled());
        for (QAction* x : c.offertes) EXPECT_TRUE(menu->actions().contains(x)) << x->text().toStdString();
        for (QAction* x : c.absentes) EXPECT_FALSE(menu->actions().contains(x)) << x->text().toStdString();
    }
    habilitations->close();
    clotures->close();
    EtablissementCourant = nullptr;
}

}  // namespace

// The change of régisseur: a name typed in small letters comes in capitals; each refusal gives the
// focus to the field to correct, its text selected.
TEST_F(Fenetres, ChangeOfRegisseurFocusesTheRefusedField) {
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    TfrmDetailMutation w(dm, *h, Contexte());
    w.show();
    QApplication::setActiveWindow(&w);
    // Keyboard focus exists only in an active window, so the test waits for it; without this the
    // focus checks below would have no focused widget to look at.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(w.cbNewNom->lineEdit(), QStringLiteral("zz minuscule"));
    EXPECT_EQ(w.cbNewNom->currentText(), QStringLiteral("ZZ MINUSCULE"));
    w.edNewGrade->setText(QStringLiteral("Adjoint"));
    struct Cas {
        QDate date;
        QString nom;
        int message;
        QWidget* champ;
    };
    // Each row has exactly one fault: a date one day before the working date, an empty name, then
    // the present régisseur's own name.
    const Cas cas[] = {
        {Contexte().dateTravail.addDays(-1), QStringLiteral("ZZ MINUSCULE"), 225, w.dtpDateMutation},
        {Contexte().dateTravail, QString(), 226, w.cbNewNom},
        {Contexte().dateTravail, QStringLiteral("ZZ FENETRE"), 241, w.cbNewNom},
    };
    for (const Cas& c : cas) {
        // Focus is first placed on a field that no case refuses, so that finding it on the
        // expected one proves the refusal moved it.
        w.edNewGrade->setFocus();
        w.dtpDateMutation->setDate(c.date);
        w.cbNewNom->setCurrentText(c.nom);
        // The button itself is clicked, so the dialog's way of closing is part of the test: an
        // accepted entry would change result().
        w.btOK->click();
        EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(c.message)) << c.message;
        EXPECT_EQ(boite.Last().kind, mtWarning) << c.message;
        // A combo may give the focus to its inner line edit, so a focused child of the expected
        // widget counts as well.
        EXPECT_EQ(QApplication::focusWidget() == c.champ || c.champ->isAncestorOf(QApplication::focusWidget()), true)
            << c.message;
        if (c.champ == w.cbNewNom) {
            // The whole name must be selected. In the empty-name case the selection is empty too.
            EXPECT_EQ(w.cbNewNom->lineEdit()->selectedText(), c.nom) << c.message;
        }
    }
    // Still zero after three refusals: the dialog was neither accepted nor closed.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT R.NOM FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = "
                                   "H.REGISSEUR_ID WHERE H.HABILITATION_VAVUV_ID = %1").arg(id)),
              "ZZ FENETRE");
}

namespace {

// A change made by the administrator for the time of a test, undone at its end.
struct Panne {
    // A connection of its own, open as long as the object lives, so the undoing does not depend on
    // the application's connections.
    std::unique_ptr<qor::db::Connection> admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // The statement that undoes the change, run by the destructor even when an assertion ends the
    // test early.
    QString defaire;
    Panne(const QString& faire, QString undo) : defaire(std::move(undo)) {
        // Renaming a table or creating a trigger waits for other connections to finish with that
        // table. The limit of ten seconds turns an endless wait into a failure.
        admin->Execute(QStringLiteral("SET SESSION lock_wait_timeout = 10"));
        admin->Execute(faire);
    }
    // An object declared after this one in the same block is destroyed earlier, so windows
    // declared below it close before the table or trigger is restored.
    ~Panne() { admin->Execute(defaire); }
};

}  // namespace

// The scale cannot be read: logged and told, and the list opens all the same. The régisseurs cannot
// be read: logged and told, the change of régisseur opens with no line to choose.
TEST_F(Fenetres, AReadTheServerFailsIsLoggedAndToldAndTheWindowStillOpens) {
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] { a.dm->SetLog([](char, const QString&, const QString&) {}); }};
    // Created while all tables still have their names; the save could not work afterwards.
    const QString id = Creer();
    {
        Panne panne(QStringLiteral("RENAME TABLE CAUTION_INDEMNITE TO ZZ_CAUTION_INDEMNITE"),
                    QStringLiteral("RENAME TABLE ZZ_CAUTION_INDEMNITE TO CAUTION_INDEMNITE"));
        auto* w = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitation de régie"), fmReadWrite);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(boite.Last().text, QString::fromUtf8("Erreur lors de la lecture du tableau de réglementation comptable."));
        EXPECT_EQ(boite.Last().kind, mtError);
        const QStringList lignes = journal.filter(QStringLiteral("TdmVisuHabilitation.GetRegCompt"));
        ASSERT_EQ(lignes.size(), 1);
        EXPECT_TRUE(lignes.at(0).startsWith(
            QString::fromUtf8("W|LEDRIN : Impossible de lire le tableau de règlementation comptable ! ")));
        // Compared without regard to case because the server may report table names in small
        // letters.
        EXPECT_TRUE(lignes.at(0).contains(QStringLiteral("caution_indemnite"), Qt::CaseInsensitive)) << lignes.at(0).toStdString();
        w->close();
        delete w;
    }
    {
        // The authorisation types cannot be read: logged, nothing told, the list opens with "L'ensemble" alone.
        Panne panne(QStringLiteral("RENAME TABLE TYPE_HABILITATIONS TO ZZ_TYPE_HABILITATIONS"),
                    QStringLiteral("RENAME TABLE ZZ_TYPE_HABILITATIONS TO TYPE_HABILITATIONS"));
        // Taken just before the list opens: an unchanged count proves that this failure is logged
        // without a message to the user.
        const std::size_t dits = boite.Messages().size();
        auto* w = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitation de régie"), fmReadWrite);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(boite.Messages().size(), dits);
        ASSERT_EQ(w->cbTri->count(), 1);
        EXPECT_EQ(w->cbTri->itemText(0), QStringLiteral("L'ensemble"));
        const QStringList lignes = journal.filter(QStringLiteral("TdmVisuHabilitation.RemplirValeursSelection"));
        ASSERT_EQ(lignes.size(), 1);
        EXPECT_TRUE(lignes.at(0).startsWith(
            QString::fromUtf8("I|LEDRIN : impossible de remplir la Combo de sélection dans VisuHabilitation")));
        w->close();
        delete w;
    }
    TdmVisuHabilitation dm(*a.dm, Contexte());
    // The authorisation is read before its régisseurs' table is renamed, so the failure concerns
    // only the dialog's own list.
    auto h = Lue(dm, id);
    {
        Panne panne(QStringLiteral("RENAME TABLE REGISSEURS TO ZZ_REGISSEURS"),
                    QStringLiteral("RENAME TABLE ZZ_REGISSEURS TO REGISSEURS"));
        TfrmDetailMutation w(dm, *h, Contexte());
        EXPECT_EQ(boite.Last().text, QString::fromUtf8("Erreur lors de la réception des régisseurs."));
        EXPECT_EQ(boite.Last().kind, mtError);
        EXPECT_EQ(w.cbNewNom->count(), 0);
        const QStringList lignes = journal.filter(QStringLiteral("TdmVisuHabilitation.GetRegisseurs"));
        ASSERT_EQ(lignes.size(), 1);
        EXPECT_TRUE(lignes.at(0).startsWith(QString::fromUtf8("W|LEDRIN : Erreur lors de la sélection des régisseurs ! ")));
    }
}

// Each deletion the server refuses is logged and told in its own words; nothing is deleted.
TEST_F(Fenetres, ADeletionTheServerRefusesTellsWhatItCouldNotDelete) {
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] { a.dm->SetLog([](char, const QString&, const QString&) {}); }};
    struct Cas {
        const char* table;
        int message;
        const char* journal;
    };
    // One table per case, with the number of the message shown and the beginning of the line
    // logged. The texts are compared exactly, down to the punctuation before the server's words.
    const Cas cas[] = {
        {"HABILITATIONS_REGIES_RECETTES", 69, "W|LEDRIN : Impossible de supprimer l'habilitation de régie de recettes ! : "},
        {"HABILITATIONS_REGIES_AVANCES", 70, "W|LEDRIN : Impossible de supprimer l'habilitation de régie d'avance ! : "},
        {"HABILITATIONS_REGIES", 71, "W|LEDRIN : Impossible de supprimer l'habilitation de régie de recettes ! : "},
        {"NATURES_RECETTES", 135, "W|LEDRIN : Impossible de supprimer la nature de recettes ! : "},
        {"NATURES_DEPENSES", 136, "W|LEDRIN : Impossible de supprimer la nature de dépenses ! "},
    };
    for (const Cas& c : cas) {
        // The authorisation of the previous case survived its refused deletion, so the data is
        // emptied before the next one is created.
        HabilitationsBase::Vider();
        journal.clear();
        const QString id = Creer();
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Lue(dm, id);
        // Blocks deletions in the one table of this case; the trigger is dropped at the end of
        // each turn, before the next one creates it again under the same name.
        Panne panne(QStringLiteral("CREATE TRIGGER ZZ_REFUS_SUPPRESSION BEFORE DELETE ON %1 FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'").arg(QLatin1String(c.table)),
                    QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_SUPPRESSION"));
        TfrmDetailHabilitation w(dm, *h, mdSuppression, Contexte());
        // Queued before the click, because the confirmation is asked and answered inside it.
        boite.QueueAnswer(mrYes);
        w.btOK->click();
        EXPECT_EQ(boite.Last().text, a.dm->GetMessageTexte(c.message)) << c.table;
        EXPECT_EQ(boite.Last().kind, mtError) << c.table;
        EXPECT_EQ(journal.filter(QStringLiteral("refus du serveur")),
                  QStringList{QString::fromUtf8(c.journal) + QStringLiteral("refus du serveur|")})
            << c.table;
        // The dialog has not closed: a refused deletion leaves the authorisation on screen.
        EXPECT_EQ(w.result(), 0) << c.table;
        // The joined query gives 1 only while the receipts row, the advances row and the receipt
        // nature are all present. Whatever had been deleted before the refusal must therefore have
        // been rolled back.
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES_RECETTES R JOIN HABILITATIONS_REGIES_AVANCES A "
                                        "ON A.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID JOIN NATURES_RECETTES N ON "
                                        "N.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID WHERE R.HABILITATION_VAVUV_ID = %1")
                             .arg(id)),
                  1)
            << c.table;
    }
}

// The server keeps a régisseur's row: the deletion of the authorisation goes through, and the user is
// told which row stayed.
TEST_F(Fenetres, ARegisseurTheServerKeepsDoesNotStopTheDeletion) {
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    Panne panne(QStringLiteral("CREATE TRIGGER ZZ_REFUS_REGISSEUR BEFORE DELETE ON REGISSEURS FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"),
                QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_REGISSEUR"));
    TfrmDetailHabilitation w(dm, *h, mdSuppression, Contexte());
    boite.QueueAnswer(mrYes);
    // Taken before the click, so the three messages counted below include the confirmation.
    const std::size_t avant = boite.Messages().size();
    w.btOK->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
    ASSERT_EQ(boite.Messages().size(), avant + 3);  // the confirmation, then both rows kept
    EXPECT_EQ(boite.Messages().at(avant + 1).text, a.dm->GetMessageTexte(298));
    EXPECT_EQ(boite.Messages().at(avant + 2).text, a.dm->GetMessageTexte(299));
    EXPECT_EQ(boite.Messages().at(avant + 2).kind, mtError);
    // Both the régisseur and the deputy supplied by Nouvelle are still in the table, matching the
    // two messages.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE NOM IN ('ZZ FENETRE', 'ZZ SUPPLEANT %1')").arg(kEtab)), 2);
}

namespace {

// The services are offered in the order of their reference, not of their code.
TEST_F(Fenetres, ServicesComeInTheOrderOfTheirReference) {
    Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID IN (99802, 99803)"));
    // The data tells the orders apart: by reference "ZZB" (99802) comes first, while sorting by
    // code or by label would put "AAA - Cantine" ahead.
    Sql(QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                       "(99802, '%1', 'ZZB', 'Internat'), (99803, '%1', 'AAA', 'Cantine')").arg(kEtab));
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[] { Sql(QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID IN (99802, 99803)")); }};
    const QString id = Creer();
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    TfrmDetailHabilitation w(dm, *h, mdModification, Contexte());
    ASSERT_EQ(w.cbService->count(), 3);
    EXPECT_EQ(w.cbService->itemText(1), "ZZB - Internat");
    EXPECT_EQ(w.cbService->itemText(2), "AAA - Cantine");
}

}  // namespace

#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The width a line edit needs to show the whole of its text, its frame and margins included.
int LargeurPourTexte(const QLineEdit& e) {
    QStyleOptionFrame opt;
    // Copies the widget's state, font and palette into the option, so the style measures this very
    // field; the frame's width is not part of it and is set just after.
    opt.initFrom(&e);
    opt.lineWidth = e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e);
    const QMargins m = e.textMargins() + e.contentsMargins();
    // The style adds its own frame to the text's width. The result can be compared directly with
    // the widget's outer width.
    return e.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt,
                           QSize(e.fontMetrics().horizontalAdvance(e.text()) + 4 + m.left() + m.right(), e.height()), &e)
        .width();
}

// The change of régisseur and the closing date, opened from their lists as the user opens them, show
// the whole of each read-only field: the type "Régie de recettes et d'avances", the establishment and
// an object of 60 letters.
TEST_F(Fenetres, TheChangeAndClosingDialogsShowTheirFieldsWhole) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ LARGEUR"));
    // Ends in wide letters so that the text needs a lot of room; the next line guards its length,
    // which a change of wording could alter unnoticed.
    h->SetOBJET(QStringLiteral("RESTAURATION SCOLAIRE ET HEBERGEMENT DES ELEVES DU LYCEE WWW"));
    ASSERT_EQ(h->OBJET().size(), 60);
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    const QString id = h->ID();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    AnneeExercice = 2018;
    DateTravail = Contexte().dateTravail;
    QStringList vus;
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] {
        SetExecuteurDialogue({});
        EtablissementCourant = nullptr;
    }};
    SetExecuteurDialogue([&](QDialog& d) {
        // A dialog gets its final layout when shown and its events are processed; widths read
        // earlier would not be those the user sees.
        d.show();
        QApplication::processEvents();
        vus << d.windowTitle();
        int lus = 0;
        for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
            if (!e->isReadOnly()) continue;
            ++lus;
            // An empty field would pass the width check without proving anything.
            EXPECT_FALSE(e->text().isEmpty()) << e->objectName().toStdString();
            EXPECT_GE(e->width(), LargeurPourTexte(*e))
                << d.windowTitle().toStdString() << " " << e->objectName().toStdString() << " " << e->text().toStdString();
        }
        // Guards against a loop that checked nothing: each of the two dialogs must have at least
        // three read-only fields.
        EXPECT_GE(lus, 3) << d.windowTitle().toStdString();
        return QDialog::Rejected;
    });
    auto* liste = TfrmVisuHabilitation::ShowCreate(QStringLiteral("Habilitation de régie"), fmReadWrite);
    ASSERT_NE(liste, nullptr);
    liste->Positionner(id.toLongLong());
    liste->ActionMuter->trigger();
    liste->close();
    delete liste;
    auto* clotures = TfrmVisuCloture::ShowCreate(QStringLiteral("Clôture de régie"), fmReadWrite);
    ASSERT_NE(clotures, nullptr);
    clotures->Positionner(id.toLongLong());
    clotures->ActionModifier->trigger();
    clotures->close();
    delete clotures;
    // Both dialogs were really opened, in this order. Without this check a disabled action would
    // let the test pass with no width measured.
    EXPECT_EQ(vus, QStringList({QStringLiteral("Saisie d'une mutation"), QString::fromUtf8("Saisie d'une clôture de régie")}));
}

}  // namespace
