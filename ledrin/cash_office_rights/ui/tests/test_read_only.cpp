// A user whose profile gives the authorisations, the closing and the documents in read-only access:
// every data module write refuses him with nothing written (creation, modification, deletion,
// change of régisseur, closing date, validation, documents marked printed, the sending), and every
// window handler that writes opens nothing for him, even reached while its action stayed enabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/data_module.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/user.h"
#include "ledrin/cash_office_rights/documents/document_requests.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"

using namespace habilitations_test;

namespace {

// Called at the start of SetUp, before any window is built. The arguments are static because
// QApplication refers to them as long as it lives.
void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_read_only";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// The list windows with their handlers reachable.
struct Liste : TfrmVisuHabilitation {
    using TfrmVisuHabilitation::Add;
    using TfrmVisuHabilitation::Delete;
    using TfrmVisuHabilitation::Modify;
};
struct Clotures : TfrmVisuCloture {
    using TfrmVisuCloture::Modify;
};

// Prepares a reader with the lowest access level on three menu actions and an authorisation saved
// by the ordinary user, then photographs that authorisation so that each test can show it
// unchanged.
class LectureSeule : public HabilitationsBase {
  protected:
    void SetUp() override {
        app();
        HabilitationsBase::SetUp();
        TdmModeleModule::SetMainConnection(&a.dm->MyConnection());
        // Rows left by an interrupted run are removed first, because the two inserts into these
        // tables do not ignore duplicates. The user and the profile are inserted with IGNORE and
        // stay from one run to the next.
        Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99901"));
        Sql(QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 99901"));
        Sql(QStringLiteral("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (99901, 'ZZ LECTEUR')"));
        Sql(QStringLiteral("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (99901, 'ZZ Lecture des regies')"));
        Sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (99901, '%1', 99901)").arg(kEtab));
        Sql(QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 99901, LIGNE_MENU_ID, 0 "
                           "FROM LIGNES_MENUS WHERE NAME IN ('ActionHabilitation', 'ActionCloture', 'ActionDocumentsVavuv')"));
        lecteur = std::make_unique<TUser>(99901, QStringLiteral("zz lecteur"));
        lecteur->ChargerDroits(kEtab);
        // Checks the ground the tests stand on: if level 0 did not give read-only access, the
        // refusals below would prove nothing about it.
        ASSERT_EQ(lecteur->GetNiveauAcces(QStringLiteral("ActionHabilitation")), fmReadOnly);
        ctx = Contexte();
        // ctx holds a plain pointer to the user that lecteur owns, so lecteur must live as long as
        // ctx is used.
        ctx.user = lecteur.get();
        // An authorisation saved by a writer, transferred and with its closing date, to be refused to the reader.
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Nouvelle(kEtab, QStringLiteral("ZZ LU"));
        ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
        id = h->ID();
        avant = Etat();
    }
    void TearDown() override {
        // The executor installed by the window test captures one of its local variables by
        // reference, so it must not survive the test.
        SetExecuteurDialogue({});
        lecteur.reset();
        Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99901"));
        Sql(QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 99901"));
        HabilitationsBase::TearDown();
    }
    // What a refused write must leave as it was.
    QString Etat() {
        // One string, so that a single comparison covers the whole state. The count takes in every
        // authorisation and so reveals a creation or a deletion elsewhere. CONCAT_WS skips nulls:
        // a missing closing date is therefore shown as '-', while an authorisation without
        // documents simply ends earlier.
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', H.OBJET, H.TRANSFERE, COALESCE(H.DATE_CLOTURE, '-'), "
                                    "H.VALIDATION_CLOTURE, R.NOM, (SELECT COUNT(*) FROM HABILITATIONS_REGIES), "
                                    "(SELECT GROUP_CONCAT(CONCAT(DOCUMENT_VAVUV_ID, ETAT_ID) ORDER BY DOCUMENT_VAVUV_ID) "
                                    "FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID)) "
                                    "FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
                                    "WHERE H.HABILITATION_VAVUV_ID = %1").arg(id));
    }
    std::unique_ptr<TUser> lecteur;
    SessionContext ctx;
    // Identifier of the saved authorisation, and its last Etat(). The latter has to be taken again
    // after each change a test makes by SQL, or the final comparison would report the test's own
    // change.
    QString id, avant;
};

TEST_F(LectureSeule, DataModulesRefuseEveryWrite) {
    TdmVisuHabilitation dm(*a.dm, ctx);
    auto nouvelle = Nouvelle(kEtab, QStringLiteral("ZZ INTERDIT"));
    EXPECT_EQ(dm.Enregistrer(*nouvelle, mdCreation).message, 249);
    auto h = Lue(dm, id);
    // A real change in memory, so the save has something to write. After each refusal the
    // authorisation is read again, and the next attempt starts from the stored state.
    h->SetOBJET(QStringLiteral("AUTRE"));
    EXPECT_EQ(dm.Enregistrer(*h, mdModification).message, 249);
    h = Lue(dm, id);
    EXPECT_EQ(dm.Enregistrer(*h, mdSuppression).message, 249);
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    avant = Etat();
    h = Lue(dm, id);
    EXPECT_EQ(dm.Muter(*h, QStringLiteral("ZZ SUIVANT"), QStringLiteral("Adjoint"), ctx.dateTravail).message, 249);
    h = Lue(dm, id);
    EXPECT_EQ(dm.Cloturer(*h, ctx.dateTravail).message, 249);
    // Gives the validation a closing date to work on. It is written by SQL, since the reader's own
    // attempt to close was refused just before.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET DATE_CLOTURE = '2018-06-30' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    avant = Etat();
    h = Lue(dm, id);
    EXPECT_EQ(dm.ValiderCloture(*h).message, 249);

    TdmDocumentsVavuv docs(*a.dm, ctx);
    // This call reports a number, not a message: 0 for the two documents asked for. The sending
    // just below signals its refusal by an exception instead.
    EXPECT_EQ(docs.MarquerImprimes(id.toLongLong(), {docCreationMixte, docNomination}), 0);
    QTemporaryDir dossier;
    TdmTransfertHR envoi(*a.dm, ctx);
    EXPECT_THROW(envoi.Transferer(id.toLongLong(), dossier.path()), std::exception);
    EXPECT_EQ(Etat(), avant);
    // Etat() follows the authorisation named by id; this query looks for the refused creation by
    // the name Nouvelle was given.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = "
                                    "H.REGISSEUR_ID WHERE R.NOM = 'ZZ INTERDIT'")), 0);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(LectureSeule, WindowHandlersOpenNothing) {
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    // The windows are built without arguments, so the session reaches them through these globals.
    // They receive the same reader, establishment and working date as ctx.
    SetDmMain(a.dm.get());
    TEtablissement courant;
    courant.ETABLISSEMENT_ID = kEtab;
    EtablissementCourant = &courant;
    // A second TUser for the same reader: the global takes ownership of the one it is given, while
    // lecteur remains the fixture's.
    InstallerUtilisateurCourant(std::make_unique<TUser>(99901, QStringLiteral("zz lecteur")));
    UtilisateurCourant->ChargerDroits(kEtab);
    AnneeExercice = 2018;
    DateTravail = ctx.dateTravail;
    int dialogues = 0;
    // Counts every dialog a handler tries to open, and rejects it so that a failing test neither
    // blocks nor goes on to write.
    SetExecuteurDialogue([&](QDialog&) {
        ++dialogues;
        return QDialog::Rejected;
    });
    {
        Liste w;
        w.SetFormMode(fmReadOnly);
        w.Positionner(id.toLongLong());
        // Called directly through Liste, without passing by the actions: the handlers themselves
        // must refuse, whatever state the menu is in.
        w.Add();
        w.Modify();
        w.Delete();
        w.ActionMuterExecute();
        EXPECT_EQ(dialogues, 0);
        EXPECT_FALSE(w.ActionMuter->isEnabled());
    }
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    avant = Etat();
    {
        Clotures w;
        w.SetFormMode(fmReadOnly);
        w.Positionner(id.toLongLong());
        w.Modify();
        // Triggering a disabled action does nothing, so this line alone could pass without
        // reaching the handler; the two direct calls that follow check the refusal behind it.
        w.ActionValiderCloture->trigger();
        EXPECT_EQ(w.Cloturer(ctx.dateTravail).message, 249);
        EXPECT_EQ(w.Valider().message, 249);
        EXPECT_EQ(dialogues, 0);
    }
    EXPECT_EQ(Etat(), avant);
    // The windows were destroyed at the end of their blocks, so the globals they rely on can now
    // be released. EtablissementCourant pointed to a local variable and must not keep its address.
    LibererUtilisateurCourant();
    EtablissementCourant = nullptr;
    SetDmMain(nullptr);
}

}  // namespace
