// The users-and-profiles window and its dialogs, driven as the administrator would: bad input, the
// all-or-nothing gift of accesses, failures shown through the application-wide handler, the profile
// dialog's transaction, the neighbour selected after a deletion, and the users report as a PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <deque>

#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "platform/report/report_output.h"
#include "torvane/rights/tests/support_rights.h"
#include "torvane/rights/users_report.h"
#include "torvane/rights/ui/profile_dialog.h"
#include "torvane/rights/ui/restriction_dialogs.h"
#include "torvane/rights/ui/user_dialog.h"
#include "torvane/rights/ui/users_profiles_window.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::torvane::rights;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// Widgets cannot be built before a QApplication exists, so the fixture calls this once, ahead of
// its first test.
void app() { qor::testing::EnsureApplication("test_users_profiles_window"); }

// Replaces what would wait for a person: message boxes are recorded and answered from a queue, and
// each dialog is handed to script instead of being run modally. Every test starts from a reset
// base with the same three users and two profiles. The replaced hooks are global, so TearDown has
// to put them back for the next test.
class Fenetre : public ::testing::Test {
protected:
    // Declared before scope, which is built on it, so that it is destroyed after it.
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<Poste> poste;
    std::vector<QString> erreurs;  // what reached the application-wide handler
    ApplicationErrorHandler ancien;
    // Plays the person in front of each dialog that opens; its return value is taken as the
    // dialog's result. When it is empty, the dialog counts as cancelled.
    std::function<int(QDialog&)> script;

    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        ResetRightsBase();
        // Profile 11 is predefined and 12 is not, which decides whether an access may take a
        // restriction.
        sql(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI) VALUES (11, 'Agent', 'O'), (12, 'Gestion', 'N')"));
        sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (21, 'ALAIN'), (22, 'BRUNO'), (23, 'CLAIRE')"));
        // ALAIN gets the ordinary profile and BRUNO the predefined one. CLAIRE has no access at
        // all, which the tests on giving accesses and on the report rely on.
        sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (21, '0750001U', 12), "
                           "(22, '0750001U', 11)"));
        poste = std::make_unique<Poste>();
        SetDmMain(poste->dm.get());
        // Keeps the error texts for the tests to check; the previous handler is kept to be
        // restored in TearDown.
        ancien = SetApplicationErrorHandler([this](std::exception_ptr e) { erreurs.push_back(ExceptionText(e)); });
        SetExecuteurDialogue([this](QDialog& d) { return script ? script(d) : int(QDialog::Rejected); });
    }
    // Runs before the members are destroyed, so the global data module pointer is cleared while
    // poste still exists. The headless report setting is reset here too, although only the PDF
    // test sets it.
    void TearDown() override {
        SetExecuteurDialogue({});
        SetApplicationErrorHandler(ancien);
        SetDmMain(nullptr);
        report::setHeadless(std::nullopt);
    }
    // Takes its data module from the one set with SetDmMain at that moment, then gets full access
    // and an initial password, without which creating a user fails.
    std::unique_ptr<TfrmVisuProfils> ouvrir() {
        auto w = std::make_unique<TfrmVisuProfils>();
        w->SetFormMode(fmReadWrite);
        w->SetVisuOptions(voSelectionner);
        w->Module().SetMotDePasseInitial([] { return kInitial; });
        return w;
    }
    // Looks for the exact tab text; when no tab has it, the current user simply stays selected.
    void choisirUser(TfrmVisuProfils& w, const QString& nom) {
        for (int i = 0; i < w.tsUsers->count(); ++i)
            if (w.tsUsers->tabText(i) == nom) w.ChoisirUser(i);
    }
    // Types `nom` in the user dialog and presses OK: QDialog::Accepted once saved, 0 while it stays open.
    static int nomSaisi(QDialog& d, const QString& nom) {
        // The cast is unchecked: the script must be used only where the window opens the user
        // dialog.
        auto& u = static_cast<TfrmDetailUser&>(d);
        u.edNom->setText(nom);
        u.Valider();
        return u.result();
    }
    // Compares the whole text, not a part of it, over all messages since the last Clear.
    bool montre(const QString& texte) const {
        for (const auto& m : messages.Messages())
            if (m.text == texte) return true;
        return false;
    }
};

}  // namespace

// Bad input: the window's message, nothing stored.
TEST_F(Fenetre, BadInputIsRefusedWithItsMessageAndNothingIsStored) {
    auto w = ouvrir();
    struct Cas {
        const char* nom;
        std::function<void()> action;
        QString message;
        QString compte;
    };
    // Each case gives the action, the message it must bring and the count that must not move.
    const Cas cas[] = {
        {"empty user name",
         [&] {
             script = [](QDialog& d) {
                 EXPECT_EQ(nomSaisi(d, QStringLiteral("   ")), 0) << "the dialog stays open";
                 return int(QDialog::Rejected);
             };
             w->Add();
         },
         QStringLiteral("Vous devez saisir un nom d'utilisateur."), QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS")},
        {"empty profile name",
         [&] {
             script = [&](QDialog& d) {
                 auto& p = static_cast<TfrmDetailProfil&>(d);
                 p.edNom->setText(QStringLiteral(" "));
                 // Lines are granted before the refused OK, so the check on DONNE_ACCES below also
                 // proves that cancelling takes them back.
                 p.Accorder(true);
                 p.Valider();
                 EXPECT_EQ(p.result(), 0) << "the dialog stays open";
                 return int(QDialog::Rejected);
             };
             w->NouveauProfil();
         },
         QStringLiteral("Vous devez renseigner le nom du profil."), QStringLiteral("SELECT COUNT(*) FROM PROFILS")},
        {"empty authorisation",
         [&] {
             // ALAIN's profile is not predefined, so his access may take an authorisation.
             choisirUser(*w, QStringLiteral("ALAIN"));
             w->ChoisirAcces(0);
             ASSERT_TRUE(w->ActionAjouterRegie->isEnabled());
             script = [&](QDialog& d) {
                 auto& a = static_cast<TfrmDetailAutorisationVavuv&>(d);
                 // Nothing has been moved to the right-hand list, so this is an OK on an empty
                 // authorisation.
                 a.Valider();
                 EXPECT_EQ(a.result(), 0);
                 return int(QDialog::Rejected);
             };
             w->AjouterRestrictionRegie();
         },
         QStringLiteral("Sélectionnez au moins une régie avant de valider."),
         QStringLiteral("SELECT COUNT(*) FROM RESTRICTIONS_REGIES")},
    };
    for (const Cas& c : cas) {
        // Read just before the action and compared after it, so the check does not depend on how
        // many rows the base starts with.
        const QString avant = scalar(c.compte);
        messages.Clear();
        c.action();
        EXPECT_TRUE(montre(c.message)) << c.nom;
        EXPECT_EQ(scalar(c.compte), avant) << c.nom;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DONNE_ACCES")), QStringLiteral("0")) << c.nom;
    }
    // A transaction left open by a refused or cancelled dialog would show here.
    EXPECT_FALSE(poste->dm->InTransaction());
}

// A refused name keeps the user dialog open with what was typed and the focus on the name; the
// next name typed in the same dialog is saved and closes it.
TEST_F(Fenetre, ARefusedUserNameKeepsTheDialogOpenWithWhatWasTyped) {
    auto w = ouvrir();
    struct Cas {
        const char* quoi;
        QString saisi, message;
    };
    // BRUNO exists and is neither the new user nor ALAIN, so the same two refusals fit both adding
    // and modifying.
    const Cas refus[] = {
        {"empty", QStringLiteral("  "), QStringLiteral("Vous devez saisir un nom d'utilisateur.")},
        {"another user's", QStringLiteral("BRUNO"), QStringLiteral("Le nom d'utilisateur que vous avez saisi existe déjà.")},
    };
    struct Action {
        const char* quoi;
        std::function<void()> lancer;
        QString nouveau;
    };
    const Action actions[] = {
        {"Add", [&] { w->Add(); }, QStringLiteral("DAVID")},
        {"Modify", [&] { choisirUser(*w, QStringLiteral("ALAIN")); w->Modify(); }, QStringLiteral("ALBERT")},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.quoi);
        int ouvertures = 0;
        // Both refusals and the final valid name go through one opening of the dialog.
        script = [&](QDialog& d) {
            ++ouvertures;
            auto& u = static_cast<TfrmDetailUser&>(d);
            u.show();
            QApplication::setActiveWindow(&u);
            for (const Cas& c : refus) {
                SCOPED_TRACE(c.quoi);
                messages.Clear();
                // The focus is moved away first, so finding it on the name afterwards is the work
                // of the refusal.
                u.btOk->setFocus();
                EXPECT_EQ(nomSaisi(d, c.saisi), 0) << "the dialog stays open";
                EXPECT_TRUE(montre(c.message));
                EXPECT_EQ(u.edNom->text(), c.saisi);
                EXPECT_EQ(u.focusWidget(), u.edNom);
            }
            return nomSaisi(d, a.nouveau);
        };
        a.lancer();
        // A window that closed the dialog on a refusal and opened it again would count more than
        // one.
        EXPECT_EQ(ouvertures, 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS WHERE NOM = '") + a.nouveau + QLatin1Char('\'')),
                  QStringLiteral("1"));
        // The saved name is also the one on the current tab, for a new user as for a renamed one.
        EXPECT_EQ(w->tsUsers->tabText(w->tsUsers->currentIndex()), a.nouveau);
    }
    EXPECT_TRUE(erreurs.empty());
    EXPECT_FALSE(poste->dm->InTransaction());
}

// A name longer than its column is stopped at the column's width, and the dialog says so.
TEST_F(Fenetre, AUserNameLongerThanItsColumnIsStoppedWithAWord) {
    auto w = ouvrir();
    const QString limite = QStringLiteral("Le nom de l'utilisateur est limité à 30 caractères.");
    script = [&](QDialog& d) {
        auto& u = static_cast<TfrmDetailUser&>(d);
        // Sent as key presses, so that the field reacts as it does to a keyboard: the letters
        // become capitals and the last one, the "N" of "PIN", is not taken.
        QTest::keyClicks(u.edNom, QStringLiteral("jean-baptiste de la tour du pin"));  // 31 characters
        EXPECT_EQ(u.edNom->text(), QStringLiteral("JEAN-BAPTISTE DE LA TOUR DU PI"));
        const TLimiteSaisie* l = TLimiteSaisie::De(u.edNom);
        EXPECT_TRUE(l && l->Avis() == limite);
        EXPECT_EQ(u.edNom->toolTip(), QStringLiteral("30 caractères au plus"));
        // The shortened name is a valid one, so OK saves it and closes the dialog.
        u.Valider();
        return u.result();
    };
    w->Add();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE NOM LIKE 'JEAN%'")),
              QStringLiteral("JEAN-BAPTISTE DE LA TOUR DU PI"));
}

TEST_F(Fenetre, GivingAccessesIsAllOrNothingAndShowsTheWindowsMessage) {
    auto w = ouvrir();
    choisirUser(*w, QStringLiteral("CLAIRE"));
    // CLAIRE has no access yet, so both establishments are still available to her.
    ASSERT_EQ(w->lbEtabDispos->count(), 2);
    w->cbProfils->setCurrentIndex(w->cbProfils->findText(QStringLiteral("Gestion")));
    // Another administrator gives one of them meanwhile.
    sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (23, '0750001U', 11)"));
    // Asks for both establishments, one of which she has just received; the clash must also keep
    // the other from being written.
    w->DonnerAcces(true);
    EXPECT_TRUE(montre(QStringLiteral("Impossible de donner l'accès aux établissements sélectionnés.")));
    // One establishment alone, the one inserted above: the gift left nothing of its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(ETABLISSEMENT_ID) FROM ACCEDE WHERE UTILISATEUR_ID = 23")), kE1);
    EXPECT_TRUE(poste->logged(QStringLiteral("TORVANE : Erreur à l'ajout d'accès aux établissements sélectionnés")));
    // The lists show the base as it is now.
    EXPECT_EQ(w->lbEtabDispos->count(), 1);
    // Now only the establishment still missing is asked for, so the same action succeeds and makes
    // two with the other administrator's.
    w->DonnerAcces(true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ACCEDE WHERE UTILISATEUR_ID = 23")), QStringLiteral("2"));
    EXPECT_EQ(w->lbEtabDispos->count(), 0);
    EXPECT_FALSE(poste->dm->InTransaction());
}

// A failed save of the authorisation is rolled back and shown through the application-wide
// handler; the dialog stays open.
TEST_F(Fenetre, AFailedCashOfficeAuthorisationIsRolledBackShownAndKeepsTheDialogOpen) {
    auto w = ouvrir();
    choisirUser(*w, QStringLiteral("ALAIN"));
    w->ChoisirAcces(0);
    bool ouvert = false;
    script = [&](QDialog& d) {
        auto& a = static_cast<TfrmDetailAutorisationVavuv&>(d);
        // Takes all the cash offices, 502 among them, before that one disappears.
        a.Deplacer(true, true);
        // The accounts go before the cash office they belong to.
        sql(QStringLiteral("DELETE FROM REGIES_COMPTES WHERE VAVUV_ID = 502"));
        sql(QStringLiteral("DELETE FROM REGIES WHERE VAVUV_ID = 502"));  // gone behind its back
        a.Valider();
        // A result still at 0 means accept() was never reached. It is noted inside the script
        // because the dialog is gone once the action returns.
        ouvert = a.result() == 0;
        return int(QDialog::Rejected);
    };
    w->AjouterRestrictionRegie();
    EXPECT_TRUE(ouvert);
    ASSERT_EQ(erreurs.size(), 1u);
    // The set, its members and the link from the access must all be missing: any one of them left
    // would mean a save undone only in part.
    for (const char* t : {"RESTRICTIONS_REGIES", "PROFILS_POUR_REGIES", "ACCEDE WHERE RESTRICTION_VAVUV_ID IS NOT NULL"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), QStringLiteral("0")) << t;
    EXPECT_FALSE(poste->dm->InTransaction());
}

TEST_F(Fenetre, AddingAUserThatFailsOtherwiseThanOnItsNameIsShownNotOnlyLogged) {
    auto w = ouvrir();
    // An empty initial password makes the creation fail for a reason that has nothing to do with
    // the name.
    w->Module().SetMotDePasseInitial([] { return QString(); });
    script = [](QDialog& d) { return nomSaisi(d, QStringLiteral("DAVID")); };
    w->Add();
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(erreurs.size(), 1u);
    EXPECT_TRUE(erreurs[0].contains(QStringLiteral("MOT_DE_PASSE_INITIAL")));
    EXPECT_TRUE(poste->logged(QStringLiteral("TORVANE : Erreur à la création d'un nouvel utilisateur : ")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS WHERE NOM = 'DAVID'")), QStringLiteral("0"));

    // A duplicate name gets the window's own message instead.
    erreurs.clear();
    // The password is valid again, so the only thing wrong with the next attempt is the name.
    w->Module().SetMotDePasseInitial([] { return kInitial; });
    script = [](QDialog& d) { return nomSaisi(d, QStringLiteral("BRUNO")); };
    w->Add();
    // A duplicate name is an expected answer to the person, not an error for the application-wide
    // handler.
    EXPECT_TRUE(erreurs.empty());
    EXPECT_TRUE(montre(QStringLiteral("Le nom d'utilisateur que vous avez saisi existe déjà.")));
    // A new one is created and selected.
    script = [](QDialog& d) { return nomSaisi(d, QStringLiteral("DAVID")); };
    w->Add();
    EXPECT_EQ(w->tsUsers->tabText(w->tsUsers->currentIndex()), QStringLiteral("DAVID"));
}

TEST_F(Fenetre, ANewUserAndAResetPasswordTellWhereTheInitialPasswordIsSet) {
    const QString ou = QStringLiteral("A sa prochaine connexion, il saisira le mot de passe initial des utilisateurs, défini "
                                      "par la clé MOT_DE_PASSE_INITIAL du fichier secret de l'installation.");
    auto w = ouvrir();
    // Typed with blanks around it; the message checked below shows the name without them.
    script = [](QDialog& d) { return nomSaisi(d, QStringLiteral(" DAVID ")); };
    w->Add();
    EXPECT_TRUE(montre(QStringLiteral("L'utilisateur DAVID a été créé.\r") + ou));
    messages.Clear();
    // The answer has to be queued before the reset asks its question.
    messages.QueueAnswer(mrYes);
    // Works on the selected user, which is DAVID because a new user is selected after his
    // creation.
    w->RAZMotDePasse();
    EXPECT_TRUE(montre(QStringLiteral("Le mot de passe de l'utilisateur DAVID a été réinitialisé.\r") + ou));
    // Neither the message nor the log holds the password itself.
    for (const auto& m : messages.Messages()) EXPECT_FALSE(m.text.contains(kInitial));
}

TEST_F(Fenetre, AGreyedAccessItemSaysWhy) {
    auto w = ouvrir();
    // His profile is predefined, so adding is refused for that reason, while modifying is refused
    // because there is no restriction to modify.
    choisirUser(*w, QStringLiteral("BRUNO"));
    w->ChoisirAcces(0);
    const QString predefini = QStringLiteral("Le profil de cet accès est prédéfini : il ne prend pas de restriction.");
    EXPECT_FALSE(w->ActionAjouterRestriction->isEnabled());
    EXPECT_EQ(w->ActionAjouterRestriction->toolTip(), predefini);
    EXPECT_EQ(w->ActionAjouterRestriction->statusTip(), predefini);
    EXPECT_EQ(w->ActionAjouterRegie->toolTip(), predefini);
    EXPECT_EQ(w->ActionModifierRestriction->toolTip(), QStringLiteral("Cet accès n'a pas de restriction."));
    // On an access that takes one, the item is enabled with its own hint again.
    choisirUser(*w, QStringLiteral("ALAIN"));
    w->ChoisirAcces(0);
    // Checks that the reason given for BRUNO's access does not stay on an item that is enabled
    // again.
    EXPECT_TRUE(w->ActionAjouterRestriction->isEnabled());
    EXPECT_EQ(w->ActionAjouterRestriction->toolTip(), QStringLiteral("Ajouter restriction (services, domaines, activités)"));
    EXPECT_FALSE(w->ActionModifierRegie->isEnabled());
    EXPECT_EQ(w->ActionModifierRegie->statusTip(), QStringLiteral("Cet accès n'a pas de restriction de régie."));
}

TEST_F(Fenetre, ANewProfileLeavesNoTraceWhenCancelledOrNamedLikeAnother) {
    auto w = ouvrir();
    // The empty name stands for a plain cancel, "Gestion" for an OK refused as a duplicate and
    // then cancelled.
    for (const QString& nom : {QString(), QStringLiteral("Gestion")}) {
        script = [&](QDialog& d) {
            auto& p = static_cast<TfrmDetailProfil&>(d);
            p.Accorder(true);
            // The granted lines are already in the dialog's grid, although the cancel must take
            // them back.
            EXPECT_GT(p.grAutorisees->model()->rowCount(), 0);
            if (nom.isEmpty()) return int(QDialog::Rejected);
            p.edNom->setText(nom);
            p.Valider();
            EXPECT_EQ(p.result(), 0) << "the dialog stays open";
            EXPECT_EQ(p.edNom->text(), nom);
            return int(QDialog::Rejected);  // then cancelled
        };
        // Otherwise a message from one pass would be found in the next.
        messages.Clear();
        w->NouveauProfil();
        // The two profiles of the fixture: the row created for the new profile when the dialog
        // opened is gone.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROFILS")), QStringLiteral("2"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DONNE_ACCES")), QStringLiteral("0"));
        // The duplicate message must come in the second pass and must not come in the first.
        EXPECT_EQ(montre(QStringLiteral("Impossible d'ajouter ce profil, car il existe déjà.")), !nom.isEmpty());
    }
    // Confirmed: kept with its lines, and selected.
    script = [&](QDialog& d) {
        auto& p = static_cast<TfrmDetailProfil&>(d);
        // Chosen before the lines are granted, so that they can be looked for below by
        // NIVEAU_ACCES = 1.
        p.cbTypeAcces->setCurrentIndex(1);
        p.Accorder(true);
        // Another profile's name first: refused, the dialog keeps its lines for the next name.
        p.edNom->setText(QStringLiteral("Gestion"));
        p.Valider();
        EXPECT_EQ(p.result(), 0);
        p.edNom->setText(QStringLiteral("Nouveau"));
        p.Valider();
        // The refusal in between must not have ended the transaction, as the lines granted before
        // it are counted after the action.
        return p.result();
    };
    w->NouveauProfil();
    EXPECT_EQ(w->cbProfils->currentText(), QStringLiteral("Nouveau"));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM DONNE_ACCES WHERE NIVEAU_ACCES = 1")).toInt(), 0);
    EXPECT_FALSE(poste->dm->InTransaction());
}

TEST_F(Fenetre, DeletingUsersSelectsTheNeighbourAndAPredefinedProfileTakesNoRestriction) {
    auto w = ouvrir();
    ASSERT_EQ(w->tsUsers->count(), 3);
    // Once its full access is set, the window offers the first user's actions and arrows, and no View.
    EXPECT_TRUE(w->btDonnerTout->isEnabled());
    EXPECT_TRUE(w->ActionModifier->isEnabled());
    EXPECT_FALSE(w->ActionVisualiser->isVisible());
    choisirUser(*w, QStringLiteral("BRUNO"));
    w->ChoisirAcces(0);
    EXPECT_FALSE(w->ActionAjouterRestriction->isEnabled());  // predefined
    EXPECT_FALSE(w->ActionAjouterRegie->isEnabled());
    // Answers the confirmation of the deletion that follows; each deletion needs its own answer.
    messages.QueueAnswer(mrYes);
    w->Delete();
    // BRUNO stood in the middle: the user before him is selected, not the one after.
    EXPECT_EQ(w->tsUsers->tabText(w->tsUsers->currentIndex()), QStringLiteral("ALAIN"));
    EXPECT_TRUE(w->ActionAjouterRestriction->isEnabled());
    // ALAIN goes next and, with nobody before him, CLAIRE is selected; then she goes and no tab is
    // left.
    for (const char* attendu : {"CLAIRE", ""}) {
        messages.QueueAnswer(mrYes);
        w->Delete();
        // With no tab the current index is -1, which is turned into an empty text to compare with
        // the last expected value.
        EXPECT_EQ(w->tsUsers->currentIndex() < 0 ? QString() : w->tsUsers->tabText(w->tsUsers->currentIndex()),
                  QString::fromLatin1(attendu));
    }
    EXPECT_EQ(w->tsUsers->count(), 0);
    EXPECT_EQ(w->gbProfil->title(), QStringLiteral("Profil utilisateur"));
    EXPECT_FALSE(w->ActionModifier->isEnabled());
    EXPECT_FALSE(w->ActionRAZ->isEnabled());
    EXPECT_FALSE(w->btDonnerTout->isEnabled());
    // The accesses of the deleted users went with them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ACCEDE")), QStringLiteral("0"));
}

TEST_F(Fenetre, TheUsersReportAsAPdf) {
    // Gives both profiles some menu lines, so that the report has modules to list for their users.
    sql(QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES (12, 2002, 1), (12, 3001, 0), "
                       "(11, 2017, 0)"));
    sql(QStringLiteral("INSERT INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) VALUES (99)"));
    sql(QStringLiteral("UPDATE ACCEDE SET RESTRICTION_VAVUV_ID = 99 WHERE UTILISATEUR_ID = 21"));
    // IGNORE leaves a row that already has this key as it is instead of failing.
    sql(QStringLiteral("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)"));
    QTemporaryDir dossier;
    // The report is written into the temporary folder, which is removed at the end of the test.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    auto w = ouvrir();
    w->Print();
    const QStringList pdfs = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].endsWith(QStringLiteral("Utilisateurs_et_profils.pdf"))) << pdfs[0].toStdString();
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns as they are
    // on the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dossier.filePath(pdfs[0]), QStringLiteral("-")});
    // Fails after 20 seconds, and also when pdftotext could not be started.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* attendu : {"Administration QOR", "Exercice 2018", "Liste des utilisateurs par module",
                                "Liste des Modules et Etablissements par Utilisateur", "Comptabilité Générale", "Régie",
                                "0750001U - LYCEE UN", "ALAIN", "BRUNO", "Gestion", "Agent"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // The blanks before the total may vary with the layout; the total itself has to be 1.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Page : 1/\\s*1"))));
    EXPECT_FALSE(texte.contains(QStringLiteral("CLAIRE")));  // no access

    // Nothing to print.
    sql(QStringLiteral("DELETE FROM ACCEDE"));
    // Without accesses the same action gives a message instead of a report.
    w->Print();
    EXPECT_TRUE(montre(QStringLiteral("Aucune valeur à imprimer !")));
}

// Module 1 looks at the first text and module 3 at the second; the other one is ignored. So "5"
// alone gives "Oui" for module 1 and "Non" for module 3, while module 2 gives an empty text.
TEST(TexteRestriction, ByModule) {
    EXPECT_EQ(TexteRestriction(1, QStringLiteral("5"), QString()), QStringLiteral("Oui"));
    EXPECT_EQ(TexteRestriction(1, QString(), QStringLiteral("7")), QStringLiteral("Non"));
    EXPECT_EQ(TexteRestriction(3, QString(), QStringLiteral("7")), QStringLiteral("Oui"));
    EXPECT_EQ(TexteRestriction(3, QStringLiteral("5"), QString()), QStringLiteral("Non"));
    EXPECT_EQ(TexteRestriction(2, QStringLiteral("0"), QString()), QString());
}

// Two workstations open the same user, profile or access; B opens first, A saves first. B's save is
// refused with 229 and writes nothing, whatever A changed (A's values and rows stay), B's dialog
// staying open with what B typed; opened again, B's save goes through over A's.
TEST_F(Fenetre, ADetailChangedOnAnotherWorkstationIsNotOverwritten) {
    sql(QStringLiteral("INSERT INTO RESTRICTIONS_SERVICES (RESTRICTION_SERVICE_ID) VALUES (901)"));
    sql(QStringLiteral("INSERT INTO PROFILS_POUR_SERVICES (SERVICE_ID, RESTRICTION_SERVICE_ID) VALUES (601, 901)"));
    sql(QStringLiteral("INSERT INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) VALUES (902)"));
    sql(QStringLiteral("INSERT INTO PROFILS_POUR_REGIES (VAVUV_ID, RESTRICTION_VAVUV_ID) VALUES (501, 902)"));
    // ALAIN's access starts with both kinds of restriction, because the window offers to modify
    // one only where it exists.
    sql(QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = 901, RESTRICTION_VAVUV_ID = 902 WHERE UTILISATEUR_ID = 21"));
    const auto lignes = [] { return scalar(QStringLiteral("SELECT COUNT(*) FROM DONNE_ACCES WHERE PROFIL_ID = 12")); };
    // The common end of two queries; their first part refers to the access by the alias A.
    const QString acces = QStringLiteral(" FROM ACCEDE A WHERE A.UTILISATEUR_ID = 21 AND A.ETABLISSEMENT_ID = '0750001U'");
    struct Cas {
        const char* what;
        std::function<void(TfrmVisuProfils&)> ouvrir;       // the window's action, on ALAIN's access or "Gestion"
        std::function<int(QDialog&)> changeA, changeB;      // each ends with the dialog's OK
        std::function<QString()> etat;
        std::function<QString(const QString& apresA)> apresB;  // once B saved again
    };
    const auto nom = [](const char* n) {
        return [n](QDialog& d) { return nomSaisi(d, QLatin1String(n)); };
    };
    // Only one workstation grants lines, so an overwrite by the other would show in the number of
    // lines as well as in the name.
    const auto profil = [](const char* n, bool accorder) {
        return [n, accorder](QDialog& d) {
            auto& p = static_cast<TfrmDetailProfil&>(d);
            if (accorder) p.Accorder(true);
            p.edNom->setText(QLatin1String(n));
            p.Valider();
            return p.result();
        };
    };
    // The two workstations use different tabs, so a refusal must come even though they do not
    // touch the same lines.
    const auto sda = [](int onglet) {
        return [onglet](QDialog& d) {
            auto& r = static_cast<TfrmDetailRestrictionSDA&>(d);
            r.ChoisirOnglet(onglet);
            r.Deplacer(true, true);
            r.Valider();
            return r.result();
        };
    };
    const Cas cas[] = {
        {"the user's name", [](TfrmVisuProfils& w) { w.Modify(); }, nom("ALBERT"), nom("ALINE"),
         [] { return scalar(QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = 21")); },
         [](const QString&) { return QStringLiteral("ALINE"); }},
        {"the profile: its name, and lines another workstation granted", [](TfrmVisuProfils& w) { w.ModifierProfil(); },
         profil("Gestion A", true), profil("Gestion B", false),
         [&] { return scalar(QStringLiteral("SELECT LIBELLE FROM PROFILS WHERE PROFIL_ID = 12")) + QLatin1Char('|') + lignes(); },
         [&](const QString& a) { return QStringLiteral("Gestion B|") + a.section(QLatin1Char('|'), 1); }},
        {"the restrictions: services, then domains", [](TfrmVisuProfils& w) { w.ModifierRestriction(); }, sda(0), sda(1),
         [&] {
             // CONCAT_WS skips NULL, so without domains the state has no bar: "601,602,603" after
             // the first save, and "601,602,603|701,702" once the second goes through.
             return scalar(QStringLiteral("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(M.SERVICE_ID ORDER BY M.SERVICE_ID) FROM "
                                          "PROFILS_POUR_SERVICES M WHERE M.RESTRICTION_SERVICE_ID = A.RESTRICTION_SERVICE_ID), "
                                          "(SELECT GROUP_CONCAT(M.DOMAINE_ID ORDER BY M.DOMAINE_ID) FROM PROFILS_POUR_DOMAINES M "
                                          "WHERE M.RESTRICTION_DOMAINE_ID = A.RESTRICTION_DOMAINE_ID))") + acces);
         },
         [](const QString&) { return QStringLiteral("601,602,603|701,702"); }},
        {"the cash-office authorisation", [](TfrmVisuProfils& w) { w.ModifierRestrictionRegie(); },
         [](QDialog& d) {
             auto& a = static_cast<TfrmDetailAutorisationVavuv&>(d);
             // Clears the authorisation first, so that DURAND alone remains in it, whatever was
             // there.
             a.Deplacer(false, true);
             for (int i = 0; i < a.lbRegies->count(); ++i) a.lbRegies->item(i)->setSelected(a.lbRegies->item(i)->text() == QLatin1String("DURAND"));
             a.Deplacer(true, false);
             a.Valider();
             return a.result();
         },
         [](QDialog& d) {
             auto& a = static_cast<TfrmDetailAutorisationVavuv&>(d);
             a.Deplacer(true, true);
             a.Valider();
             return a.result();
         },
         [&] {
             // GROUP_CONCAT gives NULL when there are no rows; an empty text is returned instead.
             return scalar(QStringLiteral("SELECT COALESCE((SELECT GROUP_CONCAT(M.VAVUV_ID ORDER BY M.VAVUV_ID) FROM "
                                          "PROFILS_POUR_REGIES M WHERE M.RESTRICTION_VAVUV_ID = A.RESTRICTION_VAVUV_ID), '')") + acces);
         },
         [](const QString&) { return QStringLiteral("501,502"); }},
    };
    // The second workstation, with its own data module. It is declared before the windows that use
    // it and so outlives them.
    Poste autre;
    // ALAIN (21, renamed by the first case) on his access, and the profile "Gestion" (12).
    const auto choisir = [](TfrmVisuProfils& w) {
        // Found by id, since the first case changes the name on the tab; the profile below is
        // found by id for the same reason.
        for (int i = 0; i < w.tsUsers->count(); ++i)
            if (w.tsUsers->tabData(i).toInt() == 21) w.ChoisirUser(i);
        w.ChoisirAcces(0);
        w.cbProfils->setCurrentIndex(w.cbProfils->findData(QStringLiteral("12")));
    };
    const auto fenetre = [&](Poste& p) {
        // The window has to be built while its own workstation's data module is the global one;
        // the first is put back right after.
        SetDmMain(p.dm.get());
        auto w = ouvrir();
        SetDmMain(poste->dm.get());
        choisir(*w);
        return w;
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.what);
        // Each case opens two new windows, so neither holds anything read before the previous case
        // ended.
        auto a = fenetre(*poste), b = fenetre(autre);
        // If an action were greyed the dialog would not open and the case would test nothing.
        ASSERT_TRUE(b->ActionModifierRestriction->isEnabled());
        ASSERT_TRUE(b->ActionModifierRegie->isEnabled());
        ASSERT_GE(b->cbProfils->currentIndex(), 0);
        QString apresA;
        // Starts at -1 so that a dialog that never opened is not taken for one that stayed open,
        // which is 0.
        int resultatB = -1, montrees = 0;
        // The dialogs in the order they open, each to the next of these.
        std::deque<std::function<int(QDialog&)>> suite;
        script = [&](QDialog& d) {
            if (suite.empty()) return int(QDialog::Rejected);
            // Taken out of the queue before it runs, because it may open another dialog and add to
            // the queue itself.
            auto s = std::move(suite.front());
            suite.pop_front();
            return s(d);
        };
        // B's dialog is open (loaded) while A opens, changes and saves; then B saves.
        suite.push_back([&](QDialog& db) {
            suite.push_front([&](QDialog& da) {
                const int r = k.changeA(da);
                EXPECT_EQ(r, int(QDialog::Accepted));
                return r;
            });
            k.ouvrir(*a);
            // The state A has saved, which B's refused save must leave unchanged.
            apresA = k.etat();
            messages.Clear();
            suite.push_back([&](QDialog&) {
                // A refusal keeps B's dialog open: no dialog comes again.
                ++montrees;
                return int(QDialog::Rejected);
            });
            resultatB = k.changeB(db);
            return resultatB;
        });
        // Sets everything off: B's dialog opens, A's whole change happens inside it, and B's OK
        // comes last.
        k.ouvrir(*b);
        EXPECT_TRUE(montre(EEnregistrementModifie::Texte()));
        EXPECT_EQ(montrees, 0);
        EXPECT_EQ(resultatB, 0) << "the dialog stays open";
        EXPECT_EQ(k.etat(), apresA);
        EXPECT_FALSE(autre.dm->InTransaction());
        // The refusal is told by its own message and does not go through the application-wide
        // handler.
        EXPECT_TRUE(erreurs.empty());

        // Opened again, B's change goes through.
        b->RefreshData();
        choisir(*b);
        messages.Clear();
        // The entry that counts reopened dialogs is still waiting, and would be served before B's
        // change.
        suite.clear();
        suite.push_back([&](QDialog& d) { return k.changeB(d); });
        k.ouvrir(*b);
        EXPECT_FALSE(montre(EEnregistrementModifie::Texte()));
        // The expected state is worked out from A's: for the profile, "Gestion A|40" would have to
        // become "Gestion B|40", with A's lines kept.
        EXPECT_EQ(k.etat(), k.apresB(apresA));
        // The script refers to variables of this pass of the loop, so it must not outlive them.
        script = {};
    }
}
