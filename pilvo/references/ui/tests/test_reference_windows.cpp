// The reference lists' windows driven as a user would: what each list allows on which row, creating
// through the dialog with a refused code kept in the dialog, the characters the code edit drops,
// the fixed start of a subdivision, deleting with the restrictions, the seventh procedure, the
// application parameters' refusals and the establishment window after a failed save.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/references/ui/accounts_window.h"
#include "pilvo/references/ui/application_parameters_window.h"
#include "pilvo/references/ui/establishment_parameters_window.h"
#include "pilvo/references/ui/procurement_heading_dialog.h"
#include "pilvo/references/ui/reference_dialog.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/references/ui/register_reference_windows.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::references;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_reference_windows"); }

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

int compte(const QString& sql) { return static_cast<int>(db::ScalarInteger(base(), sql)); }

class ReferenceWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        auto& c = base();
        c.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "COMPTES", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES",
                              "NOMENCLATURES_MARCHES", "PROCEDURES_ACHATS", "PROFILS_POUR_DOMAINES", "OPERATIONS_BI",
                              "OPERATIONS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID >= 101");
        c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID >= 101");
        c.Execute("SET FOREIGN_KEY_CHECKS = 1");
        c.Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0750001A', 'I')");
        c.Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'P')");
        c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                  "PREDEFINI) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 'O')");
        c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D')");
        c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES "
                  "(1, '0750001A', '0', 'Domaine général', 'O'), (3, '0750001A', 'SCI', 'Sciences', 'N'), "
                  "(4, '0750001A', 'LIBRE', 'Libre', 'N')");
        c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, SUBDIVISION, PREDEFINI) VALUES "
                  "(1, '0750001A', '0ABCD', 'Racine', 'N', 'O'), (2, '0750001A', '0CAP-', 'Capital', 'N', 'O'), "
                  "(3, '0750001A', '0VOY', 'Voyages', 'N', 'N')");
        c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID) VALUES (1, 11, 3, 1)");
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override { state.reset(); }

    template <class T>
    std::unique_ptr<T> open(TFormMode mode = fmReadWrite, TVisuOptions options = voAtteindre) {
        auto w = std::make_unique<T>();
        w->SetFormMode(mode);
        w->SetVisuOptions(options);
        return w;
    }
    // Runs the steps, one per modal dialog as it shows (a refused OK shows the same dialog again).
    void onDialogs(std::vector<std::function<void(QDialog&)>> steps) {
        auto remaining = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(steps));
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [this, remaining, tick] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || remaining->empty()) {
                if (!remaining->empty()) QTimer::singleShot(10, *tick);
                return;
            }
            auto step = remaining->front();
            remaining->erase(remaining->begin());
            ++dialogs;
            step(*d);
            if (!remaining->empty()) QTimer::singleShot(10, *tick);
        };
        QTimer::singleShot(0, *tick);
    }
    static void type(QDialog& d, const char* edit, const QString& text) {
        auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(edit));
        ASSERT_NE(e, nullptr) << edit;
        e->clear();
        // Qt's key simulation knows only ASCII keys: an accented text is put in as a paste would.
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->setText(text);
    }
    static void ok(QDialog& d) {
        auto* t = dynamic_cast<TfrmCModeleDetail*>(&d);
        ASSERT_NE(t, nullptr);
        QTest::mouseClick(t->btOk, Qt::LeftButton);
    }
    static void cancel(QDialog& d) { d.reject(); }
    static void select(TfrmVisuReference& w, int row) {
        w.DBGrid_VisuListe->setCurrentIndex(w.dsGrilleVisu->index(row, 2));
    }

    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
    int dialogs = 0;
};

}  // namespace

// Per row of the domains and activities: what the actions allow.
TEST_F(ReferenceWindows, WhatTheListsAllowOnEachRow) {
    auto domaines = open<TfrmVisuDomaines>();
    EXPECT_EQ(domaines->windowTitle(), QStringLiteral("Domaines"));
    const struct {
        int row;
        bool modifier;
    } d[] = {{0, false} /* predefined */, {1, true} /* LIBRE */, {2, false} /* used */};
    for (const auto& c : d) {
        select(*domaines, c.row);
        EXPECT_EQ(domaines->ActionModifier->isEnabled(), c.modifier) << c.row;
        EXPECT_EQ(domaines->ActionSupprimer->isEnabled(), c.modifier) << c.row;
        EXPECT_TRUE(domaines->ActionVisualiser->isEnabled());
        EXPECT_TRUE(domaines->ActionAjouter->isEnabled());
    }
    // Read-only rights: the free domain is only viewed.
    auto lecture = open<TfrmVisuDomaines>(fmReadOnly);
    select(*lecture, 1);
    EXPECT_FALSE(lecture->ActionAjouter->isEnabled());
    EXPECT_FALSE(lecture->ActionModifier->isEnabled());
    EXPECT_TRUE(lecture->ActionVisualiser->isEnabled());
    lecture.reset();
    auto activites = open<TfrmVisuActivites>(fmReadWrite, voSelectionner | voAtteindre);
    const struct {
        int row;
        bool modifier, subdiviser;
    } a[] = {{0, false, true} /* 0ABCD, predefined and used */, {1, false, false} /* 0CAP- */, {2, true, false}};
    for (const auto& c : a) {
        select(*activites, c.row);
        EXPECT_EQ(activites->ActionModifier->isEnabled(), c.modifier) << c.row;
        EXPECT_EQ(activites->ActionSubdiviser->isEnabled(), c.subdiviser) << c.row;
    }
    // One menu of its own, enabled, "Subdiviser" in it: never the template's disabled one beside it.
    ASSERT_EQ(activites->OwnMenus().size(), 1);
    EXPECT_TRUE(activites->OwnMenus().first()->isEnabled());
    EXPECT_TRUE(activites->OwnMenus().first()->actions().contains(activites->ActionSubdiviser));
    // "Liée à l'établissement" keeps the codes starting with 0.
    activites->cbSelection->setCurrentIndex(2);
    EXPECT_EQ(activites->Module().QueryActivites.RecordCount(), 0);
    activites->cbSelection->setCurrentIndex(1);
    EXPECT_EQ(activites->Module().QueryActivites.RecordCount(), 3);
}

// The account dialog follows the typed code: a charge or revenue account (6, 7) is no capital
// operation and takes its use; without an initial budget no revenue account is offered.
TEST_F(ReferenceWindows, TheAccountDialogFollowsTheTypedCode) {
    auto dm = TdmReferences::Acquerir(*state->dm, state->Context());
    const auto coche = [](TfrmDetailCompte& d) {
        for (int i = 0; i < 3; ++i)
            if (d.rbUtilisation[i]->isChecked()) return i;
        return -1;
    };
    const struct {
        bool budget;
        const char* code;
        int use;  // the checked item
        bool capital, capitalEnabled, useEnabled;
    } cases[] = {
        {true, "", 2, false, false, true},   {true, "6", 1, false, false, false}, {true, "7", 0, false, false, false},
        {true, "2", 2, true, true, true},    {false, "", 0, false, false, true},  {false, "6", 0, false, false, false},
        {false, "21", 0, true, true, true},
    };
    for (const auto& c : cases) {
        if (!c.budget) base().Execute("DELETE FROM OPERATIONS_BI");
        TfrmDetailCompte d(*dm);
        d.Preparer(ModeSaisie::Creation, -1, TCompteSaisi{});
        EXPECT_EQ(d.rbUtilisation[2]->isHidden(), !c.budget) << c.code;
        QTest::keyClicks(d.edCode, QString::fromLatin1(c.code));
        EXPECT_EQ(coche(d), c.use) << c.budget << c.code;
        EXPECT_EQ(d.cbOperationCapital->isChecked(), c.capital) << c.budget << c.code;
        EXPECT_EQ(d.cbOperationCapital->isEnabled(), c.capitalEnabled) << c.budget << c.code;
        EXPECT_EQ(d.rgTypeUtilisation->isEnabled(), c.useEnabled) << c.budget << c.code;
        EXPECT_FALSE(d.btOk->isEnabled()) << "no label yet";
        if (!c.budget) base().Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'P')");
    }
}

// The accounts' and services' own menus tell what they are for in the status bar.
TEST_F(ReferenceWindows, TheAccountsAndServicesMenusHaveTheirHints) {
    auto comptes = open<TfrmVisuComptes>();
    auto services = open<TfrmVisuServices>();
    ASSERT_EQ(comptes->OwnMenus().size(), 1);
    ASSERT_EQ(services->OwnMenus().size(), 1);
    EXPECT_EQ(comptes->OwnMenus().first()->menuAction()->statusTip(), QStringLiteral("Gestion des comptes"));
    EXPECT_EQ(services->OwnMenus().first()->menuAction()->statusTip(), QStringLiteral("Gestion des services"));
}

// The purchase procedure dialog's Help button opens the procedures' own help page.
TEST_F(ReferenceWindows, TheProcedureDialogsHelpButtonOpensItsPage) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost host(&zone, &outils, 4);
    std::vector<int> ouverts;
    host.SetHelpFunction([&](int contexte) { ouverts.push_back(contexte); });
    SetChildWindowHost(&host);
    auto dm = TdmReferences::Acquerir(*state->dm, state->Context());
    onDialogs({[&](QDialog& d) {
        auto* t = dynamic_cast<TfrmCModeleDetail*>(&d);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->HelpContext(), 109);
        t->btAide->click();
        cancel(d);
    }});
    QString code, libelle;
    EXPECT_EQ(SaisirProcAchat(*dm, ModeSaisie::Creation, false, libelle, code), mrCancel);
    EXPECT_EQ(ouverts, std::vector<int>{43});
    SetChildWindowHost(nullptr);
}

// A code refused on OK keeps the dialog open with what was typed; corrected, the domain is created and
// the list shows it.
TEST_F(ReferenceWindows, CreatingADomainAfterARefusedCode) {
    auto w = open<TfrmVisuDomaines>();
    QString typedAtSecondShow;
    onDialogs({[&](QDialog& d) {
                   type(d, "edNumero", QStringLiteral("sci"));
                   type(d, "edLib", QStringLiteral("Sciences physiques"));
                   ok(d);
               },
               [&](QDialog& d) {
                   typedAtSecondShow = d.findChild<QLineEdit*>("edLib")->text();
                   type(d, "edNumero", QStringLiteral("PHY"));
                   ok(d);
               }});
    w->ActionAjouter->trigger();
    EXPECT_EQ(box.Messages().at(0).text, QStringLiteral("Le code que vous avez saisi est déjà existant"));
    EXPECT_EQ(typedAtSecondShow, QStringLiteral("Sciences physiques"));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'PHY' AND LIBELLE = 'Sciences physiques' "
                     "AND PREDEFINI = 'N'"),
              1);
    EXPECT_EQ(w->Module().QueryDomaines.FieldByName("CODE").AsString(), QStringLiteral("PHY"));
}

// Keys outside the code's characters are dropped; a pasted one gets in and is refused by name.
TEST_F(ReferenceWindows, TheCodeEditDropsForbiddenKeysAndRefusesAPastedOne) {
    auto dm = TdmReferences::Acquerir(*state->dm, state->Context());
    QString typed;
    onDialogs({[&](QDialog& d) {
                   auto* code = d.findChild<QLineEdit*>("edNumero");
                   QTest::keyClicks(code, QStringLiteral("a*b"));
                   typed = code->text();
                   code->setText(QStringLiteral("A&B"));  // as a paste would put it
                   type(d, "edLib", QStringLiteral("Esperluette"));
                   ok(d);
               },
               [&](QDialog& d) { cancel(d); }});
    QString code, libelle;
    EXPECT_EQ(SaisirDomaine(*dm, ModeSaisie::Creation, -1, code, libelle), mrCancel);
    EXPECT_EQ(typed, QStringLiteral("AB"));
    EXPECT_EQ(box.Last().text, QStringLiteral("Les caractères suivants ne sont pas autorisés : &&"));
}

// A subdivision keeps its root: what is typed goes after it, at most four characters.
TEST_F(ReferenceWindows, ASubdivisionKeepsItsRoot) {
    auto w = open<TfrmVisuActivites>();
    select(*w, 0);
    QString title, afterBackspace;
    onDialogs({[&](QDialog& d) {
        title = d.windowTitle();
        auto* code = d.findChild<QLineEdit*>("edNumero");
        code->end(false);
        QTest::keyClick(code, Qt::Key_Backspace);
        afterBackspace = code->text();
        QTest::keyClicks(code, QStringLiteral("x12345"));
        type(d, "edLib", QStringLiteral("Subdivision"));
        ok(d);
    }});
    w->ActionSubdiviser->trigger();
    EXPECT_EQ(title, QStringLiteral("Subdivision d'activité"));
    EXPECT_EQ(afterBackspace, QStringLiteral("0ABCD"));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '0ABCDX123' AND SUBDIVISION = 'O'"), 1);
}

TEST_F(ReferenceWindows, AStateActivityIsRefusedEvenWhenTheProposedCodeIsConfirmed) {
    auto dm = TdmReferences::Acquerir(*state->dm, state->Context());
    QString code = QStringLiteral("3AB"), libelle;
    std::int64_t id = -1;
    EXPECT_FALSE(TfrmVisuActivites::CreerActivite(*dm, code, libelle, id));
    EXPECT_EQ(box.Last().text, QStringLiteral("Le code activité doit commencer par les caractères 0, 1 ou 2"));
    code = QStringLiteral("1AB");
    libelle = QStringLiteral("Etat");
    onDialogs({[&](QDialog& d) { ok(d); }, [&](QDialog& d) { cancel(d); }});
    EXPECT_FALSE(TfrmVisuActivites::CreerActivite(*dm, code, libelle, id));
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision "
                                              "est possible dans ce cas."));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '1AB'"), 0);
}

// Deleting a domain takes it out of the restrictions; a user whose list still names others keeps it.
TEST_F(ReferenceWindows, DeletingADomainFromTheList) {
    auto& c = base();
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (101, 'U101'), (102, 'U102')");
    c.Execute("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'Profil')");
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_DOMAINE_ID) VALUES "
              "(101, '0750001A', 1, 7), (102, '0750001A', 1, 8)");
    c.Execute("INSERT INTO PROFILS_POUR_DOMAINES VALUES (7, 4), (8, 4), (8, 1)");
    auto w = open<TfrmVisuDomaines>();
    select(*w, 1);
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_TRUE(box.Messages().at(0).text.startsWith(QStringLiteral("Voulez-vous supprimer le domaine \"LIBRE\"")));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE DOMAINE_ID = 4"), 0);
    EXPECT_EQ(compte("SELECT IFNULL(RESTRICTION_DOMAINE_ID, 0) FROM ACCEDE WHERE UTILISATEUR_ID = 101"), 0);
    EXPECT_EQ(compte("SELECT IFNULL(RESTRICTION_DOMAINE_ID, 0) FROM ACCEDE WHERE UTILISATEUR_ID = 102"), 8);
    // The list came to the next row.
    EXPECT_EQ(w->Module().QueryDomaines.FieldByName("CODE").AsString(), QStringLiteral("SCI"));
}

TEST_F(ReferenceWindows, AddingProceduresStopsAtSeven) {
    for (int i = 1; i <= 6; ++i)
        db::Run(base(), "INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) "
                        "VALUES (:id, '0750001A', :c, :l)",
                {{"id", i}, {"c", QStringLiteral("P%1").arg(i)}, {"l", QStringLiteral("Procédure %1").arg(i)}});
    auto w = open<TfrmVisuProcAchat>();
    EXPECT_TRUE(w->ActionAjouter->isEnabled());
    onDialogs({[&](QDialog& d) {
        type(d, "edNumero", QStringLiteral("MAPA+"));
        type(d, "edLib", QStringLiteral("Procédure adaptée renforcée"));
        ok(d);
    }});
    w->ActionAjouter->trigger();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PROCEDURES_ACHATS"), 7);
    EXPECT_FALSE(w->ActionAjouter->isEnabled());
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_TRUE(w->ActionAjouter->isEnabled());
}

// The working date outside the exercise is asked; refused, the dialog stays and nothing changes.
TEST_F(ReferenceWindows, ApplicationParametersRefusals) {
    auto& c = base();
    db::Run(c, "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (101, 'BURSAR', :h)",
            {{"h", HashPassword(QStringLiteral("ANCIEN"))}});
    InstallerUtilisateurCourant(std::make_unique<TUser>(101, QStringLiteral("bursar")));
    const QDate avant = DateTravail;
    {
        // Before the exercise begins, the picker reaches back to today, in the previous year.
        TfrmParamAppli d(nullptr, QDate(2023, 12, 20));
        d.dtpDateSaisie->setDate(QDate(2023, 12, 20));
        ASSERT_EQ(d.dtpDateSaisie->date(), QDate(2023, 12, 20));
        box.QueueAnswer(mrCancel);
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_EQ(box.Last().text, QStringLiteral("La date de saisie n'appartient pas à l'exercice."));
        EXPECT_EQ(d.pcParametres->currentIndex(), 1);
    }
    {
        // A wrong old password: refused on OK, nothing written, the working date unchanged.
        TfrmParamAppli d(nullptr, QDate(2024, 6, 1));
        d.dtpDateSaisie->setDate(QDate(2024, 4, 2));
        d.edAncien->setText(QStringLiteral("faux"));
        d.edNouveau->setText(QStringLiteral("neuf"));
        d.edConfirmation->setText(QStringLiteral("neuf"));
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_EQ(box.Last().text, QStringLiteral("L'ancien mot de passe est incorrect."));
        EXPECT_EQ(DateTravail, avant);
        // The right one: the hash is stored and the date moves.
        d.edAncien->setText(QStringLiteral("ancien"));
        ASSERT_TRUE(d.ControlerEcran());
        d.Modifier();
        EXPECT_EQ(DateTravail, QDate(2024, 4, 2));
        EXPECT_TRUE(CheckPassword(QStringLiteral("NEUF"),
                                  db::ScalarString(c, "SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 101")));
    }
    {
        // The new password can be typed once the old one, left, is recognised (in small letters too);
        // the old one is then locked.
        TfrmParamAppli d(nullptr, QDate(2024, 6, 1));
        EXPECT_FALSE(d.edNouveau->isEnabled());
        EXPECT_FALSE(d.edConfirmation->isEnabled());
        d.edAncien->setText(QStringLiteral("faux"));
        Q_EMIT d.edAncien->editingFinished();
        EXPECT_FALSE(d.edNouveau->isEnabled());
        EXPECT_TRUE(d.edAncien->isEnabled());
        d.edAncien->setText(QStringLiteral("neuf"));
        Q_EMIT d.edAncien->editingFinished();
        EXPECT_TRUE(d.edNouveau->isEnabled());
        EXPECT_TRUE(d.edConfirmation->isEnabled());
        EXPECT_FALSE(d.edAncien->isEnabled());
    }
    DateTravail = avant;
    LibererUtilisateurCourant();
}

// A refused save keeps the window open with what was typed, and never reports success; the next OK
// saves.
TEST_F(ReferenceWindows, EstablishmentWindowAfterAFailedSave) {
    auto& c = base();
    c.Execute("UPDATE ETABLISSEMENTS SET SIRET = '73282932000074', COLLECTIVITE_ID = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("INSERT IGNORE INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (1, 'EDUCATION NATIONALE', 'MEN')");
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER IF EXISTS TEST_REFUSE_MINISTERE");
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TRIGGER TEST_REFUSE_MINISTERE BEFORE INSERT ON MINISTERE FOR EACH ROW "
              "BEGIN IF NEW.LIBELLE = 'REFUSE' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus'; END IF; END");
    TfrmEtablissement w(3);
    ASSERT_TRUE(w.btOk->isVisible() || !w.btOk->isHidden());
    w.edAutre->setText(QStringLiteral("METROPOLE"));
    w.cbCollectivite->setEditText(QStringLiteral("GRAND PARIS"));
    w.edVille->setText(QStringLiteral("VERSAILLES"));
    w.cbMinistere->setEditText(QStringLiteral("REFUSE"));
    ASSERT_TRUE(w.ControlerEcran());
    w.SetModalResult(mrOk);
    w.Modifier();
    EXPECT_EQ(w.ModalResult(), mrNone);
    EXPECT_EQ(box.Last().text, QStringLiteral("Erreur de mise à jour de l'établissement 0750001A "));
    EXPECT_EQ(w.edVille->text(), QStringLiteral("VERSAILLES"));
    EXPECT_EQ(db::ScalarString(c, "SELECT VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("PARIS"));
    w.cbMinistere->setEditText(QStringLiteral("EDUCATION NATIONALE"));
    w.SetModalResult(mrOk);
    w.Modifier();
    EXPECT_EQ(w.ModalResult(), mrOk);
    EXPECT_EQ(db::ScalarString(c, "SELECT VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("VERSAILLES"));
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER IF EXISTS TEST_REFUSE_MINISTERE");
    c.Execute("UPDATE ETABLISSEMENTS SET VILLE = 'PARIS' WHERE ETABLISSEMENT_ID = '0750001A'");
}

// The structure tab shows the annexes of a principal budget, or the principal budget of an annex; one
// that cannot be found is told on opening, and the window still opens.
TEST_F(ReferenceWindows, EstablishmentWindowShowsTheOtherBudgetsOfItsStructure) {
    auto& c = base();
    const int structure = compte("SELECT IFNULL(TYPE_STRUCTURE, 1) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("DELETE FROM BUDGETS_ANNEXES WHERE BUDGET_PRINCIPAL = '0750001A' OR BUDGET_ANNEXE = '0750001A'");
    c.Execute("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750001A'");
    {
        const int avant = static_cast<int>(box.Messages().size());
        TfrmEtablissement w(3);
        ASSERT_EQ(static_cast<int>(box.Messages().size()), avant + 1);
        EXPECT_EQ(box.Last().text, QStringLiteral("Les budgets annexes associés sont introuvables"));
        EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("grAnnexes"))->rowCount(), 0);
    }
    c.Execute("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL, PATRONYME_PRINCIPAL, ACTIVITE_LIBELLE) "
              "VALUES ('0750901Z', '0750001A', 'LYCEE TEST', 'Restauration')");
    {
        const int avant = static_cast<int>(box.Messages().size());
        TfrmEtablissement w(3);
        EXPECT_EQ(static_cast<int>(box.Messages().size()), avant);
        auto* grille = w.findChild<QTableWidget*>(QStringLiteral("grAnnexes"));
        ASSERT_EQ(grille->rowCount(), 1);
        EXPECT_EQ(grille->item(0, 0)->text(), QStringLiteral("0750901Z"));
        EXPECT_EQ(grille->item(0, 1)->text(), QStringLiteral("Restauration"));
    }
    c.Execute("UPDATE BUDGETS_ANNEXES SET BUDGET_ANNEXE = '0750001A', BUDGET_PRINCIPAL = '0750901Z' "
              "WHERE BUDGET_ANNEXE = '0750901Z'");
    c.Execute("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 3 WHERE ETABLISSEMENT_ID = '0750001A'");
    {
        TfrmEtablissement w(3);
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("edPrincipalNumero"))->text(), QStringLiteral("0750901Z"));
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("edPrincipalNom"))->text(), QStringLiteral("LYCEE TEST"));
    }
    c.Execute("DELETE FROM BUDGETS_ANNEXES WHERE BUDGET_ANNEXE = '0750001A'");
    {
        TfrmEtablissement w(3);
        EXPECT_EQ(box.Last().text, QStringLiteral("Code et libellé du budget principal introuvable"));
    }
    c.Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(structure));
}

// The heading dialog needs the shared module; a code typed with a blank and in small letters is
// cleaned; a code created twice keeps the dialog open with the warning.
TEST_F(ReferenceWindows, ProcurementHeadingDialog) {
    base().Execute("DELETE FROM RUBRIQUES_MARCHES");
    QString code, libelle, categorie;
    EXPECT_EQ(SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie), mrCancel);
    auto dm = TdmRubriqueMarche::Acquerir(*state->dm, state->Context());
    QString tape;
    onDialogs({[&](QDialog& d) {
        auto* c = d.findChild<QLineEdit*>("EdCode");
        QTest::keyClicks(c, QStringLiteral(" ab"));
        tape = c->text();
        type(d, "EdCode", QStringLiteral("FOUR1"));
        type(d, "edLibelle", QStringLiteral("Fournitures"));
        ok(d);
    }});
    EXPECT_EQ(SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie), mrOk);
    EXPECT_EQ(tape, QStringLiteral("AB"));
    EXPECT_EQ(categorie, QStringLiteral("F"));
    int montrees = 0;
    onDialogs({[&](QDialog& d) {
                   type(d, "EdCode", QStringLiteral("FOUR1"));
                   type(d, "edLibelle", QStringLiteral("Encore"));
                   ok(d);
                   ++montrees;
               },
               [&](QDialog& d) {
                   ++montrees;  // still open after the refusal
                   cancel(d);
               }});
    code.clear();
    EXPECT_EQ(SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie), mrCancel);
    EXPECT_EQ(montrees, 2);
    EXPECT_EQ(box.Last().text, QStringLiteral("Cette rubrique existe déjà..."));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE CODE = 'FOUR1'"), 1);
}

// Two workstations on one heading: the other's change between this dialog's load and its OK is
// kept, the OK refused with the dialog open on what was typed; loaded again, the save goes through.
TEST_F(ReferenceWindows, ProcurementHeadingChangedByAnotherUserIsNotOverwritten) {
    base().Execute("DELETE FROM RUBRIQUES_MARCHES");
    auto dm = TdmRubriqueMarche::Acquerir(*state->dm, state->Context());
    dm->EnTransaction([&] { return dm->AjouterRubriqueMarche(QStringLiteral("BUR1"), QStringLiteral("Bureau"), QStringLiteral("F")) != -1; });
    dm->OuvrirGrille(0, 0, QString());
    TdmMain autrePoste;
    autrePoste.SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
    autrePoste.OpenConnection(TestDatabase::Instance().AppParams());
    TdmRubriqueMarche autre(autrePoste, state->Context());
    const auto libelleStocke = [] {
        return db::ScalarString(base(), "SELECT LIBELLE FROM RUBRIQUES_MARCHES WHERE CODE = 'BUR1'");
    };
    QString apresRefus;
    onDialogs({[&](QDialog& d) {
                   type(d, "edLibelle", QStringLiteral("Mon libellé"));
                   EmpreinteEnregistrement chargee;
                   autre.ChargerRubrique(QStringLiteral("BUR1"), chargee);
                   autre.EnTransaction([&] {
                       autre.ModifierRubriqueMarche(QStringLiteral("BUR1"), QStringLiteral("Son libellé"), &chargee);
                       return true;
                   });
                   ok(d);
               },
               [&](QDialog& d) {
                   apresRefus = d.findChild<QLineEdit*>("edLibelle")->text();
                   cancel(d);
               }});
    QString code, libelle, categorie;
    EXPECT_EQ(SaisirRubriqueMarche(ModeSaisie::Modification, code, libelle, categorie), mrCancel);
    EXPECT_EQ(box.Last().text, EEnregistrementModifie::Texte());
    EXPECT_EQ(apresRefus, QStringLiteral("Mon libellé"));
    EXPECT_EQ(libelleStocke(), QStringLiteral("Son libellé"));
    // The dialog opened again shows the other's label and saves over it.
    QString montre;
    onDialogs({[&](QDialog& d) {
        montre = d.findChild<QLineEdit*>("edLibelle")->text();
        type(d, "edLibelle", QStringLiteral("Mon libellé"));
        ok(d);
    }});
    EXPECT_EQ(SaisirRubriqueMarche(ModeSaisie::Modification, code, libelle, categorie), mrOk);
    EXPECT_EQ(montre, QStringLiteral("Son libellé"));
    EXPECT_EQ(libelleStocke(), QStringLiteral("Mon libellé"));
}

// A creation the server refuses for another reason than a duplicate says what failed, not "existe
// déjà", and the dialog stays open with what was typed.
TEST_F(ReferenceWindows, ProcurementHeadingDialogSaysWhatFailed) {
    base().Execute("DELETE FROM RUBRIQUES_MARCHES");
    const QString nom = QStringLiteral("`") + TestDatabase::Instance().Name() + QStringLiteral("`");
    TestDatabase::Instance().ConnectAdmin()->Execute(
        QStringLiteral("CREATE TRIGGER ") + nom + QStringLiteral(".T_REFUS_RUBRIQUE BEFORE INSERT ON ") + nom +
        QStringLiteral(".RUBRIQUES_MARCHES FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rubrique refusee'"));
    auto dm = TdmRubriqueMarche::Acquerir(*state->dm, state->Context());
    QString apresRefus;
    onDialogs({[&](QDialog& d) {
                   type(d, "EdCode", QStringLiteral("FOUR1"));
                   type(d, "edLibelle", QStringLiteral("Fournitures"));
                   ok(d);
               },
               [&](QDialog& d) {
                   apresRefus = d.findChild<QLineEdit*>("edLibelle")->text();
                   cancel(d);
               }});
    QString code, libelle, categorie;
    const int r = SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie);
    TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TRIGGER T_REFUS_RUBRIQUE");
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(apresRefus, QStringLiteral("Fournitures"));
    ASSERT_FALSE(box.Messages().empty());
    const QString texte = box.Last().text;
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Erreur à la création de la rubrique : "))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("rubrique refusee"))) << texte.toStdString();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM RUBRIQUES_MARCHES"), 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// Between the list and Modifier another user changed the domain: the user is asked whether to edit
// the new values (No leaves everything); another user started using it: only the message.
TEST_F(ReferenceWindows, ModifyingADomainAnotherUserChangedOrUsed) {
    auto w = open<TfrmVisuDomaines>();
    select(*w, 1);  // LIBRE
    base().Execute("UPDATE DOMAINES SET LIBELLE = 'Libre renommé' WHERE DOMAINE_ID = 4");
    box.QueueAnswer(mrNo);
    w->ActionModifier->trigger();
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Le domaine \"LIBRE\" a été modifié")))
        << box.Last().text.toStdString();
    EXPECT_EQ(dialogs, 0);

    // Yes: the dialog shows the new label, and the change is written.
    QString montre;
    onDialogs({[&](QDialog& d) {
        montre = d.findChild<QLineEdit*>("edLib")->text();
        type(d, "edLib", QStringLiteral("Libre choix"));
        ok(d);
    }});
    select(*w, 1);
    base().Execute("UPDATE DOMAINES SET LIBELLE = 'Libre renommé deux' WHERE DOMAINE_ID = 4");
    box.QueueAnswer(mrYes);
    w->ActionModifier->trigger();
    EXPECT_EQ(montre, QStringLiteral("Libre renommé deux"));
    EXPECT_EQ(db::ScalarString(base(), "SELECT LIBELLE FROM DOMAINES WHERE DOMAINE_ID = 4"), QStringLiteral("Libre choix"));

    select(*w, 1);
    base().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID) VALUES (2, 11, 4)");
    box.Clear();
    w->ActionModifier->trigger();
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Le domaine \"LIBRE\" a été utilisé par un autre utilisateur")))
        << box.Last().text.toStdString();
}

// Another workstation starts using the domain or activity while its dialog is open: the save finds the
// budget line under lock and writes nothing.
TEST_F(ReferenceWindows, AnElementUsedWhileItsDialogIsOpenIsNotModified) {
    struct Cas {
        const char* nom;
        std::function<void(const std::function<void(TfrmVisuReference&)>&)> avec;  // opens the list
        int rangee;
        const char* ligne;
        const char* message;
        const char* libelle;
    };
    const Cas cas[] = {
        {"domaine", [&](const auto& f) { f(*open<TfrmVisuDomaines>()); }, 1,
         "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID) VALUES (2, 11, 4)",
         "Le domaine \"LIBRE\" a été utilisé par un autre utilisateur",
         "SELECT LIBELLE FROM DOMAINES WHERE DOMAINE_ID = 4"},
        {"activité", [&](const auto& f) { f(*open<TfrmVisuActivites>()); }, 2,
         "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, ACTIVITE_ID) VALUES (3, 11, 3)",
         "L'activité \"0VOY\" a été utilisée par un autre utilisateur",
         "SELECT LIBELLE FROM ACTIVITES WHERE ACTIVITE_ID = 3"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString avant = db::ScalarString(base(), QString::fromLatin1(c.libelle));
        c.avec([&](TfrmVisuReference& w) {
            select(w, c.rangee);
            ASSERT_TRUE(w.ActionModifier->isEnabled());
            box.Clear();
            onDialogs({[&](QDialog& d) {
                base().Execute(QString::fromLatin1(c.ligne));  // the other workstation, committed at once
                type(d, "edLib", QStringLiteral("Nouveau libellé"));
                ok(d);
            }});
            w.ActionModifier->trigger();
            ASSERT_FALSE(box.Messages().empty());
            EXPECT_TRUE(box.Last().text.startsWith(QString::fromUtf8(c.message))) << box.Last().text.toStdString();
        });
        EXPECT_EQ(db::ScalarString(base(), QString::fromLatin1(c.libelle)), avant);
    }
}

// A budget line another workstation is adding on the domain or activity, not committed yet: the
// deletion waits for it and deletes nothing; once it is committed, the deletion is refused.
TEST_F(ReferenceWindows, AnElementAnotherWorkstationIsStartingToUseIsNotDeleted) {
    struct Cas {
        const char* nom;
        std::function<void(const std::function<void(TfrmVisuReference&)>&)> avec;  // opens the list
        int rangee;
        const char* ligne;
        const char* refus;
        const char* reste;
    };
    const Cas cas[] = {
        {"domaine", [&](const auto& f) { f(*open<TfrmVisuDomaines>()); }, 1,
         "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID) VALUES (2, 11, 4)",
         "Le domaine \"LIBRE\" ne peut être supprimé car il est utilisé",
         "SELECT COUNT(*) FROM DOMAINES WHERE DOMAINE_ID = 4"},
        {"activité", [&](const auto& f) { f(*open<TfrmVisuActivites>()); }, 2,
         "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, ACTIVITE_ID) VALUES (3, 11, 3)",
         "L'activité \"0VOY\" ne peut être supprimée car elle est utilisée",
         "SELECT COUNT(*) FROM ACTIVITES WHERE ACTIVITE_ID = 3"},
    };
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        c.avec([&](TfrmVisuReference& w) {
            select(w, c.rangee);
            ASSERT_TRUE(w.ActionSupprimer->isEnabled());
            base().Execute("START TRANSACTION");
            base().Execute(QString::fromLatin1(c.ligne));
            box.Clear();
            box.QueueAnswer(mrYes);
            w.ActionSupprimer->trigger();
            EXPECT_EQ(box.Last().text, QString::fromUtf8(c.refus));
            base().Execute("COMMIT");
            EXPECT_EQ(compte(QString::fromLatin1(c.reste)), 1);

            box.Clear();
            box.QueueAnswer(mrYes);
            w.ActionSupprimer->trigger();
            EXPECT_EQ(box.Last().text, QString::fromUtf8(c.refus));
            EXPECT_EQ(compte(QString::fromLatin1(c.reste)), 1);
        });
    }
}

// Two users giving one label to two domains at once: the second save waits for the first, and once
// the first is committed the label is refused.
TEST_F(ReferenceWindows, OneLabelSavedByTwoUsersAtOnceIsKeptByTheFirstOnly) {
    QStringList erreurs;
    const ApplicationErrorHandler avant =
        SetApplicationErrorHandler([&](std::exception_ptr e) { erreurs << ExceptionText(e); });
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    auto w = open<TfrmVisuDomaines>();
    const auto saisir = [&](bool refus) {
        std::vector<std::function<void(QDialog&)>> etapes{[](QDialog& d) {
            type(d, "edNumero", QStringLiteral("NEUF"));
            type(d, "edLib", QStringLiteral("partage"));
            ok(d);
        }};
        if (refus) etapes.push_back(cancel);  // the refused dialog shows again
        onDialogs(std::move(etapes));
        w->ActionAjouter->trigger();
    };
    // The other workstation is saving a domain labelled so, not committed yet.
    base().Execute("START TRANSACTION");
    base().Execute("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A' FOR UPDATE");
    base().Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES "
                   "(50, '0750001A', 'AUTRE', 'Partage', 'N')");
    saisir(false);
    EXPECT_EQ(erreurs.size(), 1);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'NEUF'"), 0);
    base().Execute("COMMIT");
    box.Clear();
    saisir(true);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Messages().front().text, QStringLiteral("Le libellé que vous avez saisi est déjà existant"));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'NEUF'"), 0);
    SetApplicationErrorHandler(avant);
}

// A label another user gave a domain while this domain's dialog was open is refused by the save.
TEST_F(ReferenceWindows, ALabelTakenWhileTheDialogIsOpenIsRefusedBySave) {
    auto w = open<TfrmVisuDomaines>();
    select(*w, 1);  // LIBRE
    box.Clear();
    onDialogs({[](QDialog& d) {
        base().Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES "
                       "(51, '0750001A', 'AUTRE', 'Partage', 'N')");
        type(d, "edLib", QStringLiteral("partage"));
        ok(d);
    }});
    w->ActionModifier->trigger();
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, QStringLiteral("Le libellé que vous avez saisi est déjà existant"));
    EXPECT_EQ(db::ScalarString(base(), "SELECT LIBELLE FROM DOMAINES WHERE DOMAINE_ID = 4"), QStringLiteral("Libre"));
}

// Created from another window inside that window's transaction, a domain or a subdivision joins it:
// the caller's rollback takes it back. Alone, the creation commits on its own.
TEST_F(ReferenceWindows, CreationsOnTheFlyJoinTheCallersTransaction) {
    auto dm = TdmReferences::Acquerir(*state->dm, state->Context());
    const auto saisir = [&](const char* code, const char* libelle) {
        onDialogs({[code, libelle](QDialog& d) {
            auto* e = d.findChild<QLineEdit*>("edNumero");
            e->end(false);
            QTest::keyClicks(e, QString::fromLatin1(code));
            type(d, "edLib", QString::fromUtf8(libelle));
            ok(d);
        }});
    };
    QString code, libelle;
    std::int64_t id = -1;
    state->dm->StartTrans(true);
    saisir("PHY", "Physique");
    EXPECT_TRUE(TfrmVisuDomaines::CreerDomaine(*dm, code, libelle, id));
    code = QStringLiteral("0ABCD");
    libelle.clear();
    saisir("Z", "Subdivision jointe");
    EXPECT_TRUE(TfrmVisuActivites::SubdiviserActivite(*dm, code, libelle, id, QStringLiteral("A")));
    EXPECT_TRUE(state->dm->InTransaction());
    state->dm->Rollback();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'PHY'"), 0);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '0ABCDZ'"), 0);

    code.clear();
    libelle.clear();
    saisir("PHY", "Physique");
    EXPECT_TRUE(TfrmVisuDomaines::CreerDomaine(*dm, code, libelle, id));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE CODE = 'PHY'"), 1);
}

// Under the reference nomenclature a new service is special, its code "S" and five letters or digits;
// otherwise a general service's code is typed freely.
TEST_F(ReferenceWindows, ASpecialServiceCodeIsSAndFiveCharacters) {
    SessionContext reference = state->Context();
    reference.nomenclatureReference = true;
    TdmReferences dm(*state->dm, reference);
    QString atOpening, typed, afterBackspaces;
    onDialogs({[&](QDialog& d) {
        auto* e = d.findChild<QLineEdit*>("edNumero");
        atOpening = e->text();
        QTest::keyClicks(e, QStringLiteral("ab1-2x9z"));
        typed = e->text();
        for (int i = 0; i < 8; ++i) QTest::keyClick(e, Qt::Key_Backspace);
        afterBackspaces = e->text();
        QTest::keyClicks(e, QStringLiteral("nv1"));
        type(d, "edLib", QStringLiteral("Nouveau spécial"));
        ok(d);
    }});
    QString code, libelle, kind = QStringLiteral("S");
    ASSERT_EQ(SaisirService(dm, ModeSaisie::Creation, -1, code, libelle, kind), mrOk);
    EXPECT_EQ(atOpening, QStringLiteral("S"));
    EXPECT_EQ(typed, QStringLiteral("SAB12X"));
    EXPECT_EQ(afterBackspaces, QStringLiteral("S"));
    EXPECT_EQ(code, QStringLiteral("SNV1"));
    EXPECT_EQ(kind, QStringLiteral("S"));

    auto libre = TdmReferences::Acquerir(*state->dm, state->Context());
    onDialogs({[&](QDialog& d) {
        auto* e = d.findChild<QLineEdit*>("edNumero");
        atOpening = e->text();
        QTest::keyClicks(e, QStringLiteral("g12"));
        type(d, "edLib", QStringLiteral("Général douze"));
        ok(d);
    }});
    code.clear();
    libelle.clear();
    kind = QStringLiteral("G");
    ASSERT_EQ(SaisirService(*libre, ModeSaisie::Creation, -1, code, libelle, kind), mrOk);
    EXPECT_EQ(atOpening, QString());
    EXPECT_EQ(code, QStringLiteral("G12"));
}

// Services, domains and activities need the establishment's initial budget; the lists' captions end
// with the establishment's code.
TEST_F(ReferenceWindows, ReferenceListsFromTheMainWindow) {
    RegisterReferenceWindows();
    TMainForm form(pilvo::Program());
    const auto titres = [&] {
        QStringList t;
        for (QMdiSubWindow* w : form.MdiArea()->subWindowList()) t << w->widget()->windowTitle();
        return t;
    };
    base().Execute("DELETE FROM OPERATIONS_BI");
    const struct {
        const char* action;
        const char* refus;
    } sansBudget[] = {{"ActionServices", "Vous devez importer un budget pour pouvoir accéder aux services."},
                      {"ActionDomaines", "Vous devez importer un budget pour pouvoir accéder aux domaines."},
                      {"ActionActivites", "Vous devez importer un budget pour pouvoir accéder aux activités."}};
    for (const auto& c : sansBudget) {
        form.Executer(QString::fromLatin1(c.action));
        EXPECT_EQ(box.Last().text, QString::fromUtf8(c.refus));
        EXPECT_EQ(box.Last().kind, mtWarning);
    }
    EXPECT_TRUE(titres().isEmpty());
    base().Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'P')");
    for (const char* a : {"ActionServices", "ActionDomaines", "ActionActivites", "ActionComptes", "ActionProcAchat"})
        form.Executer(QString::fromLatin1(a));
    EXPECT_EQ(titres(), (QStringList{"Services de référence - 0750001A", "Domaines - 0750001A", "Activités - 0750001A",
                                     "Plan comptable - 0750001A", "Procédures d'achat"}));
    form.FermerFenetres();
}

// Two workstations modify one element of each list. B opens its dialog first; A opens the same
// element, saves and commits while B's dialog is still open; B's OK is then refused, under lock
// before anything is written, with the list's words, and A's change stays. B opens it again and
// saves over A's.
TEST_F(ReferenceWindows, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheElementIsOpenedAgain) {
    base().Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                   "PREDEFINI) VALUES (2, '0750001A', 'VE', 'Vie de l''élève', 'G', 'N')");
    base().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) "
                   "VALUES (1, '0750001A', 'P1', 'Procédure 1')");
    base().Execute("DELETE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 990001 OR NUMERO = '6999'");
    base().Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
                   "VALUES (990001, '6999', 'Compte libre', 'D')");
    using Fenetre = std::function<std::unique_ptr<TfrmModeleVisu>()>;
    const struct {
        const char* cas;
        Fenetre ouvrir;
        const char* code;
        const char* lecture;  // the label as the base holds it
        const char* message;  // B's refusal
    } cas[] = {
        {"domain", [this] { return std::unique_ptr<TfrmModeleVisu>(open<TfrmVisuDomaines>()); }, "LIBRE",
         "SELECT LIBELLE FROM DOMAINES WHERE DOMAINE_ID = 4",
         "Le domaine \"LIBRE\" a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."},
        {"activity", [this] { return std::unique_ptr<TfrmModeleVisu>(open<TfrmVisuActivites>()); }, "0VOY",
         "SELECT LIBELLE FROM ACTIVITES WHERE ACTIVITE_ID = 3",
         "L'activité \"0VOY\" a été modifiée par un autre utilisateur.\rPensez à rafraîchir les données."},
        {"service", [this] { return std::unique_ptr<TfrmModeleVisu>(open<TfrmVisuServices>()); }, "VE",
         "SELECT LIBELLE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 2",
         "Le service \"VE\" a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."},
        {"purchase procedure", [this] { return std::unique_ptr<TfrmModeleVisu>(open<TfrmVisuProcAchat>()); }, "P1",
         "SELECT LIBELLE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = 1",
         "La procédure d'achat \"P1\" a été modifiée par un autre utilisateur.\rPensez à rafraîchir les données."},
        {"account", [this] { return std::unique_ptr<TfrmModeleVisu>(open<TfrmVisuComptes>()); }, "6999",
         "SELECT LIBELLE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 990001",
         "Le compte a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        const QString code = QString::fromUtf8(k.code);
        // An establishment whose services it may modify.
        state->etablissement.TYPE_STRUCTURE = 1;
        auto a = k.ouvrir();
        // Workstation B: its own connection and module, the current one while its windows are made.
        auto posteB = std::make_unique<ProgramState>();
        posteB->etablissement.TYPE_STRUCTURE = 1;
        auto b = k.ouvrir();
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
        for (TfrmModeleVisu* w : {a.get(), b.get()}) w->edAtteindre->setText(code);
        box.Clear();
        onDialogs({[&](QDialog& d) {
            type(d, "edLib", QStringLiteral("Par B"));
            // A opens the same element while B's dialog is open, changes it and commits.
            onDialogs({[&](QDialog& da) {
                type(da, "edLib", QStringLiteral("Par A"));
                ok(da);
            }});
            a->ActionModifier->trigger();
            EXPECT_EQ(db::ScalarString(base(), QString::fromUtf8(k.lecture)), QStringLiteral("Par A"));
            ok(d);
        }});
        b->ActionModifier->trigger();
        EXPECT_EQ(dialogs, 2);
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(box.Last().text, QString::fromUtf8(k.message));
        EXPECT_FALSE(posteB->dm->InTransaction());
        EXPECT_EQ(db::ScalarString(base(), QString::fromUtf8(k.lecture)), QStringLiteral("Par A"));

        // Opened again on what A saved: B's change is written.
        box.Clear();
        onDialogs({[&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>("edLib")->text(), QStringLiteral("Par A"));
            type(d, "edLib", QStringLiteral("Par B"));
            ok(d);
        }});
        b->ActionModifier->trigger();
        EXPECT_EQ(box.Messages().size(), 0u) << box.Last().text.toStdString();
        EXPECT_EQ(db::ScalarString(base(), QString::fromUtf8(k.lecture)), QStringLiteral("Par B"));
        dialogs = 0;
        b.reset();
        a.reset();
        posteB.reset();
        // B's state going leaves no main module: A's is the program's again.
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
    }
}

// A renames the domain B has open and another domain takes its old code: B's save, which would
// write that code back, is told as the change it is, not as a code already used.
TEST_F(ReferenceWindows, ASaveOverARenamedElementIsToldAsAChangeNotAsAUsedCode) {
    auto a = open<TfrmVisuDomaines>();
    auto posteB = std::make_unique<ProgramState>();
    auto b = open<TfrmVisuDomaines>();
    SetDmMain(state->dm.get());
    EtablissementCourant = &state->etablissement;
    a->edAtteindre->setText(QStringLiteral("LIBRE"));
    b->edAtteindre->setText(QStringLiteral("LIBRE"));
    onDialogs({[&](QDialog& d) {
        type(d, "edLib", QStringLiteral("Par B"));
        onDialogs({[&](QDialog& da) {
            type(da, "edNumero", QStringLiteral("NEUF"));
            ok(da);
        }});
        a->ActionModifier->trigger();
        base().Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES "
                       "(5, '0750001A', 'LIBRE', 'Autre', 'N')");
        ok(d);
    }});
    b->ActionModifier->trigger();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text,
              QStringLiteral("Le domaine \"LIBRE\" a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."));
    EXPECT_EQ(db::ScalarString(base(), "SELECT CONCAT(CODE, '|', LIBELLE) FROM DOMAINES WHERE DOMAINE_ID = 4"),
              QStringLiteral("NEUF|Libre"));
    b.reset();
    a.reset();
    posteB.reset();
    SetDmMain(state->dm.get());
    EtablissementCourant = &state->etablissement;
}
