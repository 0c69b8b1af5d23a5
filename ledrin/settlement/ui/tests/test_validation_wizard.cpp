// The validation wizard over the payments' small base: the documents that gate "Suivant", the pages
// with nothing to print skipped both ways, the certificates numbered from the highest and given the
// same numbers after "Précédent", closing without validating (nothing left, and said), a second user
// held on the first page, and the validation window's tree after a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "db/testing/test_database.h"
#include "framework/commit_hook.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/ui/validation_window.h"
#include "ledrin/settlement/ui/validation_wizard.h"
#include "platform/report/report_output.h"

using namespace payments_test;
using namespace qor::ledrin::settlement;

namespace {

// Runs the validation wizard, the validation window and the re-edition dialog against a test
// database, calling their slots directly instead of clicking. The fixture prepares the base and
// the application's globals, scripts the message boxes and sends printed documents to a temporary
// folder as text dumps. A typical test inserts payments with interne or manuel, builds a
// TdmValidationPaiements, hands it to the wizard, then checks the tables, the dumps and the last
// message. The wizard's page index is the main state followed: 0 is the start, 1 the
// modifications, 2 the certificates, 3 the statements, 4 "Terminer" and 5 the result.
void app() { qor::testing::EnsureApplication("test_validation_wizard"); }

// The menus the window brings to the main window's bar, each as "title: action, action, -".
QStringList menus(QWidget& w) {
    QStringList r;
    // Only bars that are direct children of the window count; one nested deeper in another widget
    // would not be listed.
    for (QMenuBar* barre : w.findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        for (QAction* a : barre->actions()) {
            if (!a->menu()) continue;
            QStringList actions;
            for (QAction* b : a->menu()->actions()) actions << (b->isSeparator() ? QStringLiteral("-") : b->text());
            r << a->menu()->title() + QStringLiteral(": ") + actions.join(QStringLiteral(", "));
        }
    return r;
}

// A run over these three establishments holds one row each in W_FLAGS, which is why tests with a
// held flag expect 3 rows and not 1.
const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};
const QString kCollege = QStringLiteral("0750002B");

// Gives the database id of one of the college's accounts from its number, so the inserts below can
// refer to accounts without fixed ids.
long long cpt(const char* n) { return Compte(kCollege, QString::fromLatin1(n)); }

// Inserts the parent row that both kinds of payment need. ETAB_ID is read from the college's own
// row, so if that establishment were absent the SELECT would insert nothing and raise no error.
void paiement(int id, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT %1, '0750002B', "
                       "'%2', ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'")
            .arg(id)
            .arg(QString::fromLatin1(origine)));
}

// An internal payment on beneficiary 1 whose budget operation orders `fgrib`: a certificate when it
// is not the beneficiary's RIB; `motif` the reason of its lines.
void interne(int id, const char* fgrib, std::initializer_list<const char*> montants, const char* motif = "") {
    paiement(id, "I");
    // Beneficiary 1 is created in SetUp, so interne can be called only after that insert.
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    // The id serves as operation id, reference ('MDT 11'), order number and payment link at once.
    // The operation's own amount stays 0; the amounts under test are on the payment lines.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "BORD, NORD, FGRSOC, FGRIB, FGSEPA, PAIEMENT_ID, ETAT_ECRITURE, DATE_VALIDATION, "
                       "COMPTE_LIAISON_PAIEMENT_ID, MODPAI) VALUES (%1, '0750002B', 0, 'MDT %1', 'MD', '12', '%1', "
                       "'PAPETERIE', '%2', 'N', %1, 'OK', '2018-06-01', %3, 3)")
            .arg(id)
            .arg(QString::fromLatin1(fgrib))
            .arg(cpt("4011")));
    int n = 0;
    // Amounts travel as text into the SQL, so 30.00 is stored without passing through a binary
    // floating-point number. NULLIF turns the default empty reason into NULL.
    for (const char* m : montants)
        Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
                           "TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID, MOTIF) VALUES (%1, %2, %3, 'FACT', 'N', 'B', "
                           "'O', %4, NULLIF('%5', ''))")
                .arg(id * 10 + n++)
                .arg(id)
                .arg(QString::fromLatin1(m))
                .arg(cpt("5151"))
                .arg(QString::fromLatin1(motif)));
}

// A manual payment keeps its amount and accounts in PAIEMENTS_MANUELS and gets no row in
// LIGNES_PAIEMENTS here. It reuses the payment id as its own key, is paid from 5151 and has 4011
// as liaison account.
void manuel(int id, const char* montant) {
    paiement(id, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER) "
                       "VALUES (%1, %1, %2, 'MAN %1', 1, 'B', %3, %4, 'N')")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(cpt("5151"))
            .arg(cpt("4011")));
}

// The 23 digits read as blocks of 5, 5, 11 and 2: 30004 00001 00000000001 12. Tests that want a
// certificate order the same digits with another first block, such as 99999.
const char* const kRibBeneficiaire = "30004000010000000000112";

// A file that cannot be opened gives an empty string, so the checks for expected text fail instead
// of stopping the test.
QString lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class AssistantValidation : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // The account class is the first digit of the number: 5151 goes to class 5 and 4011 to
        // class 4.
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        Sql(QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, "
                           "RAISON_SOCIALE, ORIGINE, MODE_PAIEMENT_ID, RIB, IBAN, BIC, SEPA, DOMICILIATION) VALUES (1, "
                           "'0750002B', 'F00001', 'PAPETERIE', 'O', 3, '%1', 'FR7630004000010000000000112', 'BNPAFRPP', "
                           "'N', 'BNP PARIS')")
                .arg(QString::fromLatin1(kRibBeneficiaire)));
        // An older certificate of the college: the run's go on from it.
        interne(5, "99999000010000000000112", {"1.00"});
        Sql("UPDATE LIGNES_PAIEMENTS SET NUMERO_CERTIFICAT = 7, DATE_VALIDATION = '2018-05-01', REGLEMENT = 'N' WHERE PAIEMENT_ID = 5");
        // The globals are set for each test, after the base is ready, because the establishment is
        // loaded from it. The working date of 15 June 2018 is the day expected later in node names
        // and documents.
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(kCollege);
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        // The second setting tells whether the preview ends in a print. It starts as true, so a
        // test prints unless it calls printFromPreview(false).
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    }
    // Runs before the fixture's members are destroyed, so the globals stop pointing at
    // etablissement and poste while both still exist. The flags are deleted so that a test stopped
    // halfway cannot hold back the next one.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
        Sql("DELETE FROM W_FLAGS");
    }
    // The documents printed so far, by their text dumps' names.
    QStringList imprimes() const {
        return QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Returns the first dump, in name order, whose file name contains the given text, case
    // included, or an empty string when none does.
    QString dump(const QString& nom) const {
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            if (f.contains(nom)) return lire(dossier.filePath(f));
        return QString();
    }
    // Changes only the outcome of the next previews; the output folder stays the same, so earlier
    // dumps remain readable.
    void printFromPreview(bool imprimer) {
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), imprimer});
    }
    int page(TfrmAssistValidationPaiements& w) const { return w.pcReception->currentIndex(); }

    Poste poste;
    qor::TEtablissement etablissement;
    // The order of these two members matters: installee holds a reference to boite, so boite must
    // be built before it and destroyed after it.
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(AssistantValidation, NothingToPrintSkipsThePagesBothWays) {
    // The ordered RIB is the beneficiary's own, so the payment calls for neither a modification
    // list nor a certificate, and without a manual payment there is no statement either.
    interne(10, kRibBeneficiaire, {"100.00"});
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements w(dm);
    EXPECT_EQ(page(w), 0);
    w.Suivant();
    EXPECT_EQ(page(w), 4) << "no modification, no certificate, no statement";
    EXPECT_TRUE(w.FlagPose());
    EXPECT_TRUE(dm.ValidationEnCours());
    // Going back must skip the same three empty pages, from 4 straight to 0, and the wizard must
    // then be able to start again from there.
    w.Precedent();
    EXPECT_EQ(page(w), 0) << "skipped backward too";
    w.Suivant();
    ASSERT_EQ(page(w), 4);
    w.btEndClick();
    EXPECT_EQ(page(w), 5);
    EXPECT_EQ(w.lbNbReglements->text(), QString::fromUtf8("Il y a 1 règlements en attente."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 10 AND DATE_VALIDATION IS NOT NULL"), 1);
    // The flag is already gone while the wizard and its module are still alive, so "Terminer"
    // releases it and not a destructor.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0) << "the flag released";
}

TEST_F(AssistantValidation, DocumentsGateTheWayAndCertificatesKeepTheirNumbers) {
    // A split payment whose payee is not the ordered one (an opposition), another one paid as
    // ordered, a manual payment on a liaison account justified by payment orders.
    interne(11, "99999000010000000000112", {"30.00", "30.00"}, "OP");
    interne(12, "88888000010000000000112", {"12.00"});
    interne(13, kRibBeneficiaire, {"5.00"});
    manuel(20, "10.00");
    // Gives 4011, the liaison account used by manuel, the function PMLON. The statement page is
    // expected to list the account as justified by payment orders.
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements w(dm);
    w.Suivant();
    ASSERT_EQ(page(w), 1);
    EXPECT_FALSE(w.btNext->isEnabled()) << "the list must be printed first";
    // The same button is pressed twice, first with the preview closed unprinted and then printed,
    // to show that printing itself opens the way.
    printFromPreview(false);
    w.btEditModificationsClick();
    EXPECT_FALSE(w.btNext->isEnabled()) << "a preview closed unprinted does not open the way";
    printFromPreview(true);
    w.btEditModificationsClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    const QString liste = dump(QStringLiteral("modifi"));
    EXPECT_TRUE(liste.contains(QStringLiteral("PAIEMENTS INTERNES MODIFIES"))) << liste.toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("Opposition")));

    w.Suivant();
    ASSERT_EQ(page(w), 2);
    EXPECT_FALSE(w.btNext->isEnabled());
    // Unprinted certificates give their numbers back: the run starts again.
    printFromPreview(false);
    w.btEditCertificatsClick();
    EXPECT_FALSE(w.btNext->isEnabled());
    EXPECT_TRUE(w.btEditCertificats->isEnabled());
    EXPECT_TRUE(dm.ValidationEnCours());
    // Number 7 belongs to the older line of SetUp, so anything above it could only come from this
    // run. None may remain after the unprinted preview.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE NUMERO_CERTIFICAT > 7"), 0);
    printFromPreview(true);
    w.btEditCertificatsClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    // The reverse of the unprinted case: once printed, the numbers are settled, and the button
    // closes so that the same papers are not issued twice. Only going back reopens it.
    EXPECT_FALSE(w.btEditCertificats->isEnabled()) << "numbered certificates print once";
    const QString certificats = dump(QStringLiteral("Certificats"));
    EXPECT_TRUE(certificats.contains(QString::fromUtf8("CERTIFICAT DU COMPTABLE N°"))) << certificats.toStdString();
    EXPECT_TRUE(certificats.contains(QStringLiteral("article 37"))) << "the opposition's note";
    EXPECT_TRUE(certificats.contains(QStringLiteral("30004 00001 00000000001 12"))) << "the RIB in four blocks";
    ASSERT_TRUE(dm.ValidationEnCours());

    w.Suivant();
    ASSERT_EQ(page(w), 3);
    EXPECT_TRUE(w.btNext->isEnabled()) << "the statements are optional";
    w.btEtatsDecompteClick();
    const QString decomptes = dump(QStringLiteral("Etats_de_"));
    EXPECT_TRUE(decomptes.contains(QStringLiteral("JUSTIFIES PAR ORDRES DE PAIEMENT")))
        << imprimes().join(QLatin1Char(' ')).toStdString() << "\n" << decomptes.toStdString();
    EXPECT_TRUE(decomptes.contains(QStringLiteral("RECAPITULATIF PAR COMPTE")));

    // Back to the certificates: printed again, under the same numbers.
    w.Precedent();
    ASSERT_EQ(page(w), 2);
    EXPECT_FALSE(w.btNext->isEnabled());
    EXPECT_EQ(boite.Messages().back().text.left(40),
              QString::fromUtf8("Les certificats du comptable imprimés sont annulés").left(40))
        << "the printed papers are void";
    w.btEditCertificatsClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    // Two steps are needed here, as the statements page 3 is not empty in this test and comes
    // before "Terminer".
    w.Suivant();
    w.Suivant();
    ASSERT_EQ(page(w), 4);
    w.btEndClick();
    ASSERT_EQ(page(w), 5);
    EXPECT_TRUE(w.Valide());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE DATE_VALIDATION IS NULL"), 0);
    EXPECT_EQ(Lignes("SELECT CONCAT(LIGNE_PAIEMENT_ID, ':', COALESCE(NUMERO_CERTIFICAT, '-'), ':', RIB) FROM "
                     "LIGNES_PAIEMENTS WHERE PAIEMENT_ID > 10 ORDER BY 1")
                  .toStdString(),
              "110:8:30004000010000000000112\n111:8:30004000010000000000112\n120:9:30004000010000000000112\n"
              "130:-:30004000010000000000112");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

TEST_F(AssistantValidation, ClosingOnTheCertificatesLeavesNothingAndSaysSo) {
    interne(11, "99999000010000000000112", {"30.00"});
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    {
        // The wizard lives in an inner block so that the checks below see the base after it has
        // been destroyed, with nothing left for it to undo.
        TfrmAssistValidationPaiements w(dm);
        w.Suivant();
        // The test is about the certificates page, so it accepts a modifications page before it
        // and prints the list if there is one.
        if (page(w) == 1) {
            w.btEditModificationsClick();
            w.Suivant();
        }
        ASSERT_EQ(page(w), 2);
        w.btEditCertificatsClick();
        ASSERT_TRUE(w.btNext->isEnabled());
        // Closing asks for a confirmation, so the answer must be queued before reject is called.
        boite.QueueAnswer(qor::mrYes);
        w.reject();
    }
    // The notice that the papers are void comes last, after the confirmation question.
    EXPECT_EQ(boite.Messages().back().text.left(40),
              QString::fromUtf8("Les certificats du comptable imprimés sont annulés").left(40));
    // Both the certificate number and the stored RIB must be back to NULL, which the query shows
    // as dashes.
    EXPECT_EQ(Lignes("SELECT CONCAT(COALESCE(NUMERO_CERTIFICAT, '-'), ':', COALESCE(RIB, '-')) FROM LIGNES_PAIEMENTS "
                     "WHERE PAIEMENT_ID = 11")
                  .toStdString(),
              "-:-")
        << "no number, no snapshot";
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL AND PAIEMENT_ID = 11"), 0);
}

TEST_F(AssistantValidation, ASecondUserStaysOnTheFirstPage) {
    interne(11, "99999000010000000000112", {"30.00"});
    TdmValidationPaiements premier(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements a(premier);
    a.Suivant();
    // Being past page 0 shows that the first wizard has started its validation, without which the
    // second would have nothing to be refused for.
    ASSERT_GE(page(a), 1);
    // A second Poste stands for another workstation. Both wizards share the scripted message box,
    // so the last message is the one raised by b.
    Poste autre;
    TdmValidationPaiements second(*autre.dm, College(), kTous);
    TfrmAssistValidationPaiements b(second);
    b.Suivant();
    EXPECT_EQ(page(b), 0);
    EXPECT_FALSE(b.btNext->isEnabled());
    EXPECT_EQ(boite.Messages().back().text,
              QString::fromUtf8("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer."));
    EXPECT_FALSE(second.ValidationEnCours());
}

// The server refuses the snapshot of the payees' bank data: the first page stays, with the error
// message, and nothing is left open.
TEST_F(AssistantValidation, ARefusedSnapshotIsAnError) {
    interne(11, "99999000010000000000112", {"30.00"});
    // The trigger is created through an administrator's connection, apart from the workstation's
    // own, and after the payment is in place. From then on any update of a payment line fails.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_INSTANTANE BEFORE UPDATE ON LIGNES_PAIEMENTS FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
    // Drops the trigger even when an ASSERT leaves the test early; otherwise it would make every
    // later test that updates payment lines fail. Being declared before dm and w, fin is destroyed
    // after them, once the wizard and module have let go of the table.
    struct Fin {
        std::unique_ptr<qor::db::Connection>& admin;
        ~Fin() { admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_INSTANTANE")); }
    } fin{admin};
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements w(dm);
    w.Suivant();
    EXPECT_EQ(page(w), 0);
    EXPECT_FALSE(w.btNext->isEnabled());
    // Stops the test before back() is called on an empty list, which would be undefined behaviour.
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Messages().back().text, poste.dm->GetMessageTexte(196));
    EXPECT_EQ(boite.Messages().back().kind, qor::mtError);
    EXPECT_FALSE(dm.ValidationEnCours());
}

// One menu, the template's, under the window's name; the tree's pop-up lists the same.
TEST_F(AssistantValidation, TheWindowHasOneMenu) {
    TfrmVisuValidPaiements f;
    // The comparison is made on UTF-8 text, accents and mnemonic signs included. The trailing dash
    // is a separator that closes the menu.
    EXPECT_EQ(menus(f).join(QLatin1Char('\n')).toStdString(),
              "Validation des paiements: &Actualiser, &Valider, &Rééditer, -");
    QStringList popup;
    for (QAction* a : f.tvMaitre->actions()) popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(popup.join(QStringLiteral(", ")).toStdString(), "&Actualiser, &Valider, &Rééditer, -");
}

TEST_F(AssistantValidation, TheWindowShowsTheNewRunFirst) {
    interne(10, kRibBeneficiaire, {"100.00"});
    TfrmVisuValidPaiements f;
    f.SetEtablissements(kTous);
    // A pending node is asked for with the flag true and a null date; a run's node with false and
    // the run's date and time.
    f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, true, QDateTime());
    EXPECT_EQ(f.tvMaitre->currentItem()->text(0), "en attente");
    EXPECT_TRUE(f.ActionValider->isEnabled());
    EXPECT_EQ(f.Grille()->rowCount(), 1);
    // Executer makes the whole run without the wizard's pages and returns its date and time, the
    // key by which the window, the dialog and the lists find that run again.
    const QDateTime run = f.dmValidationPaiements().Executer();
    f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, false, run);
    EXPECT_EQ(f.tvMaitre->currentItem()->text(0), QString::fromUtf8("validés le 15/06/2018")) << "the day only";
    EXPECT_FALSE(f.ActionValider->isEnabled());
    EXPECT_TRUE(f.ActionReprendreValidation->isEnabled());
    // The pending node still exists after the run but has no row left, so "Valider" must be
    // disabled there too, for want of payments.
    f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, true, QDateTime());
    EXPECT_EQ(f.Grille()->rowCount(), 0);
    EXPECT_FALSE(f.ActionValider->isEnabled()) << "nothing pending";
    // A run that no longer exists falls back to the root.
    f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, false, run.addDays(-3));
    EXPECT_EQ(f.tvMaitre->currentItem()->text(0), "Global");
}

// The re-edition of a run prints its certificates under the numbers the run stored, and says when
// a run has nothing modified.
TEST_F(AssistantValidation, ReeditionPrintsTheRunsNumbers) {
    interne(11, "99999000010000000000112", {"30.00"});
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    // The run numbers the certificate itself: the older one is 7, so payment 11 gets 8.
    const QDateTime run = dm.Executer();
    TfrmEditionPaiementsValides d(dm, run);
    d.cbCertificats->setChecked(true);
    d.cbModifications->setChecked(true);
    // The dialog is never shown; its boxes are ticked and the slot called, which prints into the
    // temporary folder.
    d.btOKClick();
    const QString certificats = dump(QStringLiteral("Certificats"));
    EXPECT_TRUE(certificats.contains(QString::fromUtf8("CERTIFICAT DU COMPTABLE N°"))) << certificats.toStdString();
    const auto lignes = dm.ConstructionEtatCertificat(run);
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].numero, 8) << "the stored number";
    // Read after the reprint: a value of 9 would mean that printing again had numbered again.
    EXPECT_EQ(Entier("SELECT NUMERO_CERTIFICAT FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 11"), 8) << "not numbered again";
    // A later run without any change.
    interne(12, kRibBeneficiaire, {"5.00"});
    const QDateTime second = dm.Executer();
    TfrmEditionPaiementsValides e(dm, second);
    e.cbModifications->setChecked(true);
    e.btOKClick();
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("Aucun paiement modifié à éditer"));
}

// A split internal payment whose second line was deferred at the first run and validated by a
// second, later run: each line stays with the run that validated it, in the window's tree and lists,
// and the first run's certificate is reprinted under its own date.
TEST_F(AssistantValidation, TheLinesOfASplitPaymentStayWithTheirRuns) {
    interne(13, "99999000010000000000112", {"30.00", "20.00"});
    Sql("UPDATE LIGNES_PAIEMENTS SET DIFFERER = 'O' WHERE LIGNE_PAIEMENT_ID = 131");
    TfrmVisuValidPaiements f;
    f.SetEtablissements(kTous);
    const QDateTime premier = f.dmValidationPaiements().Executer();
    Sql("UPDATE LIGNES_PAIEMENTS SET DIFFERER = 'N' WHERE LIGNE_PAIEMENT_ID = 131");
    // A copy of the session with a later working date gives the second run its own day, while the
    // window's module keeps 15 June.
    qor::SessionContext plusTard = College();
    plusTard.dateTravail = QDate(2018, 6, 20);
    TdmValidationPaiements second(*poste.dm, plusTard, kTous);
    const QDateTime run2 = second.Executer();
    ASSERT_GT(run2, premier);

    const struct {
        QDateTime run;
        const char* noeud;
        const char* montant;
    } runs[] = {{premier, "validés le 15/06/2018", "30.00"}, {run2, "validés le 20/06/2018", "20.00"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.noeud);
        f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, false, r.run);
        EXPECT_EQ(f.tvMaitre->currentItem()->text(0), QString::fromUtf8(r.noeud));
        qor::Currency total;
        // The total comes back through the second argument. It must be 30.00 and then 20.00;
        // selecting by payment instead of by line would give 50.00 and two rows.
        const auto lignes = f.dmValidationPaiements().DefinirRequeteGrilleVisu(r.run, total);
        ASSERT_EQ(lignes.size(), 1u);
        EXPECT_EQ(total.toString(2), r.montant);
        EXPECT_EQ(f.Grille()->rowCount(), 1);
    }

    TfrmEditionPaiementsValides d(f.dmValidationPaiements(), premier);
    d.cbCertificats->setChecked(true);
    d.btOKClick();
    const QString certificats = dump(QStringLiteral("Certificats"));
    EXPECT_TRUE(certificats.contains(QStringLiteral("Le 15/06/2018"))) << certificats.toStdString();
    // The later date may not appear anywhere in the reprint, so the line validated on 20 June has
    // not slipped into it.
    EXPECT_FALSE(certificats.contains(QStringLiteral("20/06/2018"))) << certificats.toStdString();
}

// A SEPA payee under the ordered name whose IBAN or BIC is not the ordered one gets the accountant's
// certificate; with the ordered IBAN and BIC, none.
TEST_F(AssistantValidation, ASepaPayeesOtherAccountIsCertified) {
    // With SEPA set and no RIB, only the IBAN and BIC given in SetUp are left to compare with the
    // ordered ones.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET SEPA = 'O', RIB = NULL WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    // One difference at a time: payment 14 has another IBAN, ending in 999, payment 15 another
    // BIC, and payment 16 neither.
    const struct {
        int paiement;
        const char* iban;
        const char* bic;
        bool certifie;
    } cas[] = {{14, "FR7630004000010000000000999", "BNPAFRPP", true},
               {15, "FR7630004000010000000000112", "SOGEFRPP", true},
               {16, "FR7630004000010000000000112", "BNPAFRPP", false}};
    for (const auto& c : cas) {
        interne(c.paiement, "", {"10.00"});
        // The two texts are replaced in one pass, then the number takes the remaining marker %3.
        // FGRIB goes from the empty string passed to interne to NULL.
        Sql(QStringLiteral(
                "UPDATE OPERATIONS_BUDGETAIRES SET FGSEPA = 'O', FGRIB = NULL, FGIBAN = '%1', FGBIC = '%2' "
                "WHERE PAIEMENT_ID = %3")
                .arg(QString::fromLatin1(c.iban), QString::fromLatin1(c.bic))
                .arg(c.paiement));
    }
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    // Asked with a null date, the list covers the pending payments. It has to be read before the
    // run, which leaves nothing pending, and is then compared with the numbers the run stored.
    const auto attente = dm.ConstructionEtatCertificat(QDateTime());
    const QDateTime run = dm.Executer();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.paiement);
        EXPECT_EQ(std::count_if(attente.begin(), attente.end(),
                                [&](const auto& l) { return l.paiement == c.paiement; }),
                  c.certifie ? 1 : 0);
        // COALESCE counts a line without a number as 0, so the comparison returns 1 for a
        // certified line and 0 for the others.
        EXPECT_EQ(
            Entier(QStringLiteral(
                       "SELECT COALESCE(NUMERO_CERTIFICAT, 0) <> 0 FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID "
                       "= %1")
                       .arg(c.paiement)),
            c.certifie ? 1 : 0);
    }
    TfrmEditionPaiementsValides d(dm, run);
    d.cbCertificats->setChecked(true);
    d.btOKClick();
    const QString certificats = dump(QStringLiteral("Certificats"));
    // One heading each for payments 14 and 15. The older certificate 7 belongs to another date and
    // is not reprinted with this run.
    EXPECT_EQ(certificats.count(QString::fromUtf8("CERTIFICAT DU COMPTABLE N°")), 2)
        << certificats.toStdString();
}

// Each certificate is headed by the identity block of its payment's establishment; an annex without
// documents is certified under its supporting establishment's code and name. The statements'
// recapitulation names its establishment and its date.
TEST_F(AssistantValidation, CertificatesAndRecapitulationCarryTheirHeadings) {
    interne(11, "99999000010000000000112", {"30.00"});
    interne(12, "99999000010000000000112", {"12.00"});
    // Moves payment 12 to the annex, the second establishment of the test, after interne has
    // created it under the college.
    Sql("UPDATE PAIEMENTS SET ETABLISSEMENT_ID = '0750003C', ETAB_ID = 3 WHERE PAIEMENT_ID = 12");
    Sql("UPDATE ETABLISSEMENTS SET ADRESSE1 = '12 RUE VOLTAIRE', ADRESSE2 = NULL, CODE_POSTAL = '75011' WHERE "
        "ETABLISSEMENT_ID IN ('0750002B', '0750003C')");
    manuel(20, "10.00");
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    const QDateTime run = dm.Executer();
    TfrmEditionPaiementsValides d(dm, run);
    d.cbCertificats->setChecked(true);
    d.cbDecomptes->setChecked(true);
    d.btOKClick();
    // A dump's line is an item's place, size and style, then its text; a page's texts in reading order.
    const auto pages = [](const QString& dump) {
        // Strips the five leading fields of a dump line, separated by blanks, and leaves the
        // item's text.
        static const QRegularExpression place(QStringLiteral("^\\s*(\\S+\\s+){5}"));
        QStringList r;
        for (const QString& p : dump.split(QStringLiteral("=== page "), Qt::SkipEmptyParts)) {
            QStringList textes;
            // The first piece of each page is the rest of its "=== page" marker, so it is dropped;
            // blank lines and those starting with "!!" are skipped. The line is taken by value
            // because remove changes it.
            for (QString ligne : p.split(QLatin1Char('\n')).mid(1))
                if (!ligne.trimmed().isEmpty() && !ligne.startsWith(QStringLiteral("!!")))
                    textes << ligne.remove(place).trimmed();
            r << textes.join(QLatin1Char('|'));
        }
        return r;
    };
    const QStringList certificats = pages(dump(QStringLiteral("Certificats")));
    ASSERT_EQ(certificats.size(), 2) << certificats.join(QLatin1Char('\n')).toStdString();
    // Page 1 is the annex's certificate, with the supporting establishment's code and name on one
    // item and the annex named below as "Budget annexe". Page 2 is the college's, with code and
    // name as separate items.
    const struct {
        const char* etablissement;
        const char* nom;
        const char* page;
    } attendus[] = {{"0750002B COLLEGE VOLTAIRE", "Budget annexe :|ANNEXE VOLTAIRE", "Page : 1"},
                    {"0750002B", "COLLEGE VOLTAIRE", "Page : 2"}};
    for (int i = 0; i < 2; ++i) {
        const QString& c = certificats[i];
        const auto& a = attendus[i];
        SCOPED_TRACE(c.toStdString());
        // Only the start is compared, as the body of the certificate follows the heading. A
        // vertical bar marks the passage from one printed item to the next.
        EXPECT_TRUE(c.startsWith(QString::fromUtf8("Ministère :|Etablissement  :|%1|Exercice : 2018|Académie :|%2|"
                                                   "Edité le : 15/06/2018|12 RUE VOLTAIRE|%3|75011 PARIS|")
                                     .arg(QString::fromLatin1(a.etablissement), QString::fromLatin1(a.nom),
                                          QString::fromLatin1(a.page))));
    }
    const QStringList decomptes = pages(dump(QStringLiteral("Etats_de_")));
    // Checks the count before page index 1 is read; the recapitulation is the second page, after
    // the statement itself.
    ASSERT_EQ(decomptes.size(), 2);
    // Account 4011 carries the 10.00 of manual payment 20 alone, so the account's total and the
    // general total are equal.
    EXPECT_TRUE(decomptes[1].contains(QStringLiteral("RECAPITULATIF PAR COMPTE|POUR L'ETABLISSEMENT :|0750002B|COLLEGE "
                                                     "VOLTAIRE|Total du compte|Montant|4011|Compte 4011|10.00|TOTAL|"
                                                     "10.00|Fait à PARIS|Le 15/06/2018")))
        << decomptes[1].toStdString();
}

// Each action's hint: the short text is the tool tip, the long one the status bar's.
TEST_F(AssistantValidation, TheActionsHintsGoToTheToolTipAndTheStatusBar) {
    TfrmVisuValidPaiements f;
    const struct {
        QAction* action;
        const char* bulle;
        const char* statut;
    } cas[] = {{f.ActionValider, "Valider", "Valider les paiements en attente"},
               {f.ActionReprendreValidation, "Rééditer", "Réédtier les documents des paiements déjà validés"},
               {f.ActionActualiser, "Actualiser", "Actualiser les informations concernant les validations de paiements"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.bulle);
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.bulle));
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.statut));
    }
}

// "Référence" takes the width the other columns leave, on the root, the pending node and a run's,
// and follows the window's width.
TEST_F(AssistantValidation, TheReferenceColumnTakesTheFreeWidth) {
    // A payee whose name is longer than a narrow column.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'PAPETERIE ET FOURNITURES SCOLAIRES' "
        "WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    interne(10, kRibBeneficiaire, {"100.00"});
    interne(11, kRibBeneficiaire, {"20.00"});
    TfrmVisuValidPaiements f;
    f.SetEtablissements(kTous);
    const QDateTime run = f.dmValidationPaiements().Executer();
    f.resize(1000, 500);
    // The window must be shown and its events processed before measuring, since Qt lays out the
    // header and viewport while handling them.
    f.show();
    QApplication::processEvents();
    QHeaderView* titres = f.DBGrilleDetail->horizontalHeader();
    // Free width of the grid: the viewport less its visible columns. Below zero the columns would
    // overflow and call for a horizontal scroll bar.
    const auto libre = [&] {
        int occupe = 0;
        for (int c = 0; c < titres->count(); ++c)
            if (!titres->isSectionHidden(c)) occupe += titres->sectionSize(c);
        return f.DBGrilleDetail->viewport()->width() - occupe;
    };
    // "Référence" is column 4 on the root and column 3 on the two other nodes, so the index goes
    // with each case.
    const struct {
        TfrmVisuValidPaiements::TGenre genre;
        bool attente;
        QDateTime date;
        int reference;
    } noeuds[] = {{TfrmVisuValidPaiements::TGenre::Racine, false, QDateTime(), 4},
                  {TfrmVisuValidPaiements::TGenre::Noeud, true, QDateTime(), 3},
                  {TfrmVisuValidPaiements::TGenre::Noeud, false, run, 3}};
    int nomsVus = 0;
    for (const auto& n : noeuds) {
        // Gives each case its own trace: 4 for the root, 13 for the pending node and 3 for the
        // run, the last two having the same column index.
        SCOPED_TRACE(n.reference + (n.attente ? 10 : 0));
        // The previous turn left the window at 1200, so each case starts again from 1000.
        f.resize(1000, 500);
        f.RafraichirArbre(n.genre, n.attente, n.date);
        QApplication::processEvents();
        ASSERT_EQ(f.Grille()->headerData(n.reference, Qt::Horizontal).toString(), QString::fromUtf8("Référence"));
        // "Destinataire", just before, shows its names whole.
        const int destinataire = n.reference - 1;
        ASSERT_EQ(f.Grille()->headerData(destinataire, Qt::Horizontal).toString(), QStringLiteral("Destinataire"));
        // The pending node is empty after the run, so its loop over names checks nothing. The sum,
        // tested at the end, proves that names were compared on at least one node.
        nomsVus += f.Grille()->rowCount();
        const QFontMetrics fm(f.DBGrilleDetail->font());
        for (int r = 0; r < f.Grille()->rowCount(); ++r)
            EXPECT_GT(titres->sectionSize(destinataire),
                      fm.horizontalAdvance(f.Grille()->index(r, destinataire).data().toString()))
                << f.Grille()->index(r, destinataire).data().toString().toStdString();
        const int avant = titres->sectionSize(n.reference);
        // The grid's width used up but for the room the template keeps for the vertical scroll bar.
        EXPECT_GE(libre(), 0) << "no horizontal scroll bar";
        EXPECT_LE(libre(), 40) << "no blank on the right";
        f.resize(1200, 500);
        QApplication::processEvents();
        // The window grew from 1000 to 1200, and the whole 200 must go to this column, the others
        // keeping their width.
        EXPECT_EQ(titres->sectionSize(n.reference), avant + 200);
        EXPECT_GE(libre(), 0);
        EXPECT_LE(libre(), 40);
    }
    EXPECT_GT(nomsVus, 0);
}

namespace {

// Once this workstation's next save has gone through, the server refuses it any new transaction
// (its registration in the commits' journal fails), until lifted.
struct RefusApresValidation {
    Poste& poste;
    std::unique_ptr<qor::db::Connection> admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    explicit RefusApresValidation(Poste& p) : poste(p) {}
    // The refusal begins only after a save has gone through, so the validation itself is committed
    // and the next transaction is the one that fails. Arm it just before the save in question: an
    // earlier one would set it off.
    void armer() {
        qor::DefinirApresValidation(*poste.dm, [this] {
            qor::DefinirApresValidation(*poste.dm, {});
            admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_TRANSACTION BEFORE INSERT ON W_TRANSACTIONS FOR "
                                          "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
        });
    }
    // IF EXISTS allows it to be called by the test and again by the destructor, or when the
    // trigger was never created.
    void lever() { admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_TRANSACTION")); }
    // Unhooks first, then drops the trigger, so a later save cannot create it again. This also
    // covers a test left early by an ASSERT.
    ~RefusApresValidation() {
        qor::DefinirApresValidation(*poste.dm, {});
        lever();
    }
};

}  // namespace

// The validation commits but the release of the flags cannot begin: the user is told, the wizard
// stays on "Terminer", which releases them once the server accepts; the run is not done twice.
TEST_F(AssistantValidation, AFailedReleaseOfTheFlagsIsToldAndTriedAgain) {
    interne(10, kRibBeneficiaire, {"100.00"});
    RefusApresValidation refus(poste);
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements w(dm);
    w.Suivant();
    ASSERT_EQ(page(w), 4);
    // Armed after page 4 is reached, because the steps leading there have saves of their own that
    // must not use up the hook.
    refus.armer();
    w.btEndClick();
    EXPECT_EQ(page(w), 4);
    ASSERT_FALSE(boite.Messages().empty());
    // The message starts with the general text 196 and ends with the reason in the application's
    // words; the server's own text stays out of it.
    EXPECT_TRUE(boite.Messages().back().text.startsWith(poste.dm->GetMessageTexte(196)))
        << boite.Messages().back().text.toStdString();
    EXPECT_TRUE(boite.Messages().back().text.endsWith(QString::fromUtf8("Transaction non effectuée")));
    EXPECT_FALSE(boite.Messages().back().text.contains(QStringLiteral("refus du serveur")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 10 AND DATE_VALIDATION IS NOT NULL"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 3) << "still held, one per establishment";
    EXPECT_TRUE(w.FlagPose());
    refus.lever();
    // The second press has only the flags left to release. The single 'PT' entry checked at the
    // end shows that the payments were not validated again.
    w.btEndClick();
    EXPECT_EQ(page(w), 5);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Validation des paiements correctement effectuée"));
    EXPECT_EQ(w.lbNbReglements->text(), QString::fromUtf8("Il y a 1 règlements en attente."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'PT'"), 1) << "validated once";
}

// Closing the wizard cannot release the flags either: the error is told and logged, the wizard
// closes, and the window's module releases them when it goes.
TEST_F(AssistantValidation, AFailedReleaseAtClosingIsToldAndLogged) {
    interne(10, kRibBeneficiaire, {"100.00"});
    RefusApresValidation refus(poste);
    {
        TdmValidationPaiements dm(*poste.dm, College(), kTous);
        {
            TfrmAssistValidationPaiements w(dm);
            w.Suivant();
            refus.armer();
            w.btEndClick();
            ASSERT_EQ(page(w), 4);
            // Emptied so that the error searched for below comes from the closing and not from the
            // failed release at "Terminer".
            poste.log.clear();
            boite.QueueAnswer(qor::mrYes);
            w.reject();
            EXPECT_EQ(w.result(), qor::mrCancel);
        }
        EXPECT_EQ(boite.Messages().back().text, poste.dm->GetMessageTexte(196));
        EXPECT_EQ(boite.Messages().back().kind, qor::mtError);
        EXPECT_TRUE(std::any_of(poste.log.begin(), poste.log.end(), [](const auto& l) {
            return l.niveau == 'E' && l.tag == QStringLiteral("TfrmAssistValidationPaiements.FormClose");
        }));
        // The module outlives the wizard and still holds the flags of the three establishments.
        EXPECT_TRUE(dm.FlagPose());
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 3);
        // Lifted before the module's block ends; its destructor needs a new transaction to delete
        // the flags.
        refus.lever();
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// A run refused at "Terminer" (a payment without its liaison account) is told in its words and
// logged as a failed validation; nothing is stored.
TEST_F(AssistantValidation, ARunRefusedAtTheEndIsLogged) {
    manuel(20, "10.00");
    // Takes away the liaison account that manuel had given, which the run requires of each
    // payment.
    Sql("UPDATE PAIEMENTS_MANUELS SET COMPTE_LIAISON_ID = NULL WHERE PAIEMENT_ID = 20");
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    TfrmAssistValidationPaiements w(dm);
    // The loop goes through the optional pages without printing and stops at a page that keeps
    // "Suivant" closed, so it cannot run forever; the ASSERT then tells whether page 4 was
    // reached.
    w.Suivant();
    while (page(w) < 4 && w.btNext->isEnabled()) w.Suivant();
    ASSERT_EQ(page(w), 4);
    poste.log.clear();
    w.btEndClick();
    const QString refus = QString::fromUtf8("Validation impossible : le paiement 20 n'a pas de compte de paiement ou de "
                                            "liaison.");
    EXPECT_EQ(boite.Messages().back().text, refus);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Une erreur est survenue ..."));
    // The log carries the same sentence as the message box, after a prefix that names the
    // operation, at level 'E'.
    EXPECT_TRUE(std::any_of(poste.log.begin(), poste.log.end(), [&](const auto& l) {
        return l.niveau == 'E' && l.tag == QStringLiteral("TfrmAssistValidationPaiements.Executer") &&
               l.texte == QString::fromUtf8("LEDRIN : Erreur lors de la validation des paiements en attente : ") + refus;
    }));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE DATE_VALIDATION IS NOT NULL"), 0);
    // Unlike a failed release, a refused run gives the flags back, and it does so while the wizard
    // is still open.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// A run made with the working date set back below an earlier run's is shown under its own day and
// node, after the later day's, and its certificate is reprinted under its day.
TEST_F(AssistantValidation, ARunUnderAWorkingDateSetBackKeepsItsNode) {
    interne(11, "99999000010000000000112", {"30.00"});
    TfrmVisuValidPaiements f;
    f.SetEtablissements(kTous);
    const QDateTime run15 = f.dmValidationPaiements().Executer();
    interne(12, "88888000010000000000112", {"12.00"});
    // The global changes for the second run only, and SetUp puts 15 June back before the next
    // test. The establishments are given to the window again before the run, which is then dated
    // 10 June.
    qor::DateTravail = QDate(2018, 6, 10);
    f.SetEtablissements(kTous);
    const QDateTime run10 = f.dmValidationPaiements().Executer();
    f.RafraichirArbre(TfrmVisuValidPaiements::TGenre::Noeud, false, run10);
    QTreeWidgetItem* racine = f.tvMaitre->topLevelItem(0);
    QStringList noeuds;
    for (int i = 0; i < racine->childCount(); ++i) noeuds << racine->child(i)->text(0);
    // Pending comes first, then the runs by day, latest first. The run made last is therefore at
    // index 2, as its day is the earlier one.
    EXPECT_EQ(noeuds.join(QLatin1Char('|')).toStdString(), "en attente|validés le 15/06/2018|validés le 10/06/2018");
    EXPECT_EQ(f.tvMaitre->currentItem(), racine->child(2));
    ASSERT_EQ(f.Grille()->rowCount(), 1);
    EXPECT_EQ(f.Grille()->item(0, 5)->text(), QStringLiteral("12"));
    TfrmEditionPaiementsValides d(f.dmValidationPaiements(), run10);
    d.cbCertificats->setChecked(true);
    d.btOKClick();
    const QString certificats = dump(QStringLiteral("Certificats"));
    EXPECT_TRUE(certificats.contains(QStringLiteral("Le 10/06/2018"))) << certificats.toStdString();
    // The earlier run's day must not appear, although that run was made first and holds the later
    // date.
    EXPECT_FALSE(certificats.contains(QStringLiteral("Le 15/06/2018"))) << certificats.toStdString();
    EXPECT_NE(run10, run15);
}
