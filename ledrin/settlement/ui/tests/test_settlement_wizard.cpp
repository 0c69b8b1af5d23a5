// The settlement wizard over the payments' small base: a new settlement with its bank file, whose
// "Terminer" waits for this run's print; paper orders in zone "T" without date nor folder; a folder
// gone at "Terminer", which leaves neither settlement nor file and says the printed papers are void;
// the settlements' tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/ui/settlement_window.h"
#include "ledrin/settlement/ui/settlement_wizard.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace payments_test;
using namespace qor::ledrin::settlement;

namespace {

// The menus the window brings to the main window's bar, each as "title: action, action, -".
QStringList menus(QWidget& w) {
    QStringList r;
    // Only menu bars that are direct children are read, so a bar belonging to some inner widget
    // would not be mixed in.
    for (QMenuBar* barre : w.findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        for (QAction* a : barre->actions()) {
            // An action placed straight on the bar opens no menu and is left out.
            if (!a->menu()) continue;
            QStringList actions;
            // A separator shows as "-", so an unexpected one changes the text being compared.
            for (QAction* b : a->menu()->actions()) actions << (b->isSeparator() ? QStringLiteral("-") : b->text());
            r << a->menu()->title() + QStringLiteral(": ") + actions.join(QStringLiteral(", "));
        }
    return r;
}

// The wizard and the settlements' window are widgets, which Qt allows only once an application
// object exists. SetUp therefore calls this before a test can build one.
void app() { qor::testing::EnsureApplication("test_settlement_wizard"); }

// The payments belong to this establishment, whereas the deposit account they are settled on
// belongs to 0750001A, the one the wizard is opened for.
const QString kCollege = QStringLiteral("0750002B");

// An internal line of the college due on the agency's deposit account, of mode `mode`.
void ligne(int paiement, int id, const char* montant, int mode) {
    // The rows of the payment itself use INSERT IGNORE because a split mandate calls this function
    // twice with the same `paiement`; the second call adds just its line.
    Sql(QStringLiteral("INSERT IGNORE INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                       "'0750002B', 'I', 2)")
            .arg(paiement));
    Sql(QStringLiteral("INSERT IGNORE INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)")
            .arg(paiement));
    // One arg() call replaces each %1 in the text: payment 2 gives operation 2, reference 'MANDAT
    // 2018 BORD 0007 2' and PAIEMENT_ID 2.
    Sql(QStringLiteral("INSERT IGNORE INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, "
                       "ECRCOD, PAIEMENT_ID, ETAT_ECRITURE) VALUES (%1, '0750002B', 10, 'MANDAT 2018 BORD 0007 %1', "
                       "'MD', %1, 'OK')")
            .arg(paiement));
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION, RIB, REFERENCE, MODE_PAIEMENT_ID) VALUES "
                       "(%1, %2, %3, 'N', 'O', 'B', %4, '2018-06-10', '10107000019999999999944', 'FACT %2', %5)")
            .arg(id)
            .arg(paiement)
            .arg(QString::fromLatin1(montant))
            .arg(Compte(kCollege, QStringLiteral("5151")))
            .arg(mode));
}

// The tests drive the real wizard and window over a test database. Message boxes are answered and
// recorded by `boite`, prints go as PDF files to `impressions`, and bank files are written to
// `dossier`. SetUp rebuilds the data before each test, so a test may commit settlements or alter
// tables' rows freely.
class AssistantReglement : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // Comes before the statements below, which adapt the base it prepares.
        PreparerBase();
        Sql("DELETE FROM CALENDRIER_BDF");
        // The calendar is reduced to this one day, which is also the settlement date the bank file
        // tests enter.
        Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2018-06-18', 'O')");
        // The establishments' link to a deposit account is emptied before the accounts are
        // deleted, and set again once account 1 exists.
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, RIB, GUICHET_BDF, REMETTANT_BDF) "
            "VALUES (1, '0750001A', 'TRESOR', '30004 00001 00000000001 12', '75000', '123456')");
        // There is no WHERE: each establishment, the college included, settles on the agency's
        // account 1.
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        // The class is the first digit of the account's number, so 5151 gets class 5.
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        // The tests start without SEPA and expect a .BDF file; those that need SEPA switch it on
        // themselves, and TearDown leaves it on.
        Sql("UPDATE CONSTANTES SET SEPA = 'N'");
        // The join with the two-row subquery gives two rows per matching reference account, one
        // for PMECR and one for RGLMT.
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
            "COMPTES_REFERENCES_PLAN JOIN (SELECT 'PMECR' AS F UNION ALL SELECT 'RGLMT') f WHERE NUMERO = '5151'");
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (2, 'Autres'), (6, "
            "'Classe 6'), (7, 'Classe 7')");
        // Modes already in the base keep their label and just have their two classes forced, so
        // the tests can count on class 6 for a transfer on the spot and on class 2 for mode 62 in
        // both cases.
        Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) VALUES "
            "(66, 'VIREMENT', 6, 7), (62, 'NUMERAIRE', 2, 2) ON DUPLICATE KEY UPDATE CLASSEMENT_SUR_PLACE = "
            "VALUES(CLASSEMENT_SUR_PLACE), CLASSEMENT_EXTERNE = VALUES(CLASSEMENT_EXTERNE)");
        // Beneficiary 1 is the one that ligne() writes into the payments, so it is created before
        // the calls below.
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', 'O')");
        // The amounts that later checks rely on: 10 goes in the bank file, 30 + 30 = 60 on the
        // slip of other payments, and 70 is the whole awaiting total.
        ligne(1, 1, "10", 66);  // in the bank file
        ligne(2, 2, "30", 62);  // a split mandate paid otherwise: the slip of other payments
        ligne(2, 3, "30", 62);
        // From here the program's globals point at objects owned by this fixture. TearDown must
        // reset them, or they would outlive what they point to.
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(kCollege);
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        // A test for zone "T" overrides this before it builds its TdmReglement from `ctx`.
        ctx.codeMetropole = QLatin1Char('M');
        imprimer(true);
    }
    void TearDown() override {
        // Ends the unattended printing, whose settings name a folder that is deleted with this
        // fixture.
        qor::report::setHeadless(std::nullopt);
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
        Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    }
    // Chooses how the next prints end: true as if the documents had gone to paper, false as if the
    // preview had been closed without printing. It can be switched in the middle of a test.
    void imprimer(bool oui) { qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), oui}); }
    // Hidden files and subfolders are listed too, so a temporary file left behind by a failed or
    // finished settlement makes an exact comparison fail.
    QStringList contenu() const {
        return QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The pages as the tests meet them: 0 the mode, 1 the date and folder, 2 the documents, 3 the
    // result.
    int page(const TfrmAssistReglement& w) const { return w.pcReception->currentIndex(); }
    // The text of the prints written so far, blanks collapsed.
    QString imprime() const {
        QString texte;
        // The prints add up: a second click on btEditer adds its text to what the first one left,
        // in the order of the file names.
        for (const QString& f : QDir(impressions.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), impressions.filePath(f), QStringLiteral("-")});
            EXPECT_TRUE(p.waitForFinished(60000));
            texte += QString::fromUtf8(p.readAllStandardOutput());
        }
        return texte.simplified();
    }

    Poste poste;
    qor::SessionContext ctx = College();
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    // Declared after `boite` and so destroyed before it, since members die in reverse order: the
    // installed dialog is withdrawn while it still exists.
    qor::ScopedMessageDialog installee{boite};
    QTemporaryDir dossier, impressions;
};

}  // namespace

TEST_F(AssistantReglement, BankFileAfterThisRunsPrint) {
    TdmReglement dm(*poste.dm, ctx);
    // The arguments after the establishment ask for a new settlement (-1) on deposit account 1,
    // with 0 as the last number used, hence number 1 on the documents page.
    TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
    EXPECT_TRUE(w.ModeFichier());
    // The window is not shown in the tests, so isVisible() would be false for each widget.
    // isVisibleTo() tells whether the widget would appear if `w` did.
    EXPECT_FALSE(w.rbDisquette->isVisibleTo(&w)) << "the choice is zone T's";
    EXPECT_FALSE(w.grpModeReglement->isVisibleTo(&w));
    w.Suivant();
    ASSERT_EQ(page(w), 1);
    // The working date itself is refused, nothing is opened yet.
    w.edRepertoire->setText(dossier.path());
    w.Suivant();
    EXPECT_EQ(page(w), 1);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("La date de règlement doit être postérieure à la date de travail."));
    w.dtpReglement->setDate(QDate(2018, 6, 18));
    w.Suivant();
    ASSERT_EQ(page(w), 2);
    // The transaction is now open and the number drawn, but the settlement is not final until
    // btEndClick commits it.
    EXPECT_TRUE(dm.ReglementEnCours());
    EXPECT_EQ(dm.ReglementCourant().numero, 1) << "the number the documents print";
    EXPECT_TRUE(w.cbDocuments[4]->isChecked());
    EXPECT_FALSE(w.cbDocuments[4]->isEnabled()) << "a new settlement's documents must be printed";
    EXPECT_FALSE(w.btEnd->isEnabled());
    // Asking for the documents is not enough: the first preview ends without printing and must
    // leave btEnd disabled, the second one prints and enables it.
    imprimer(false);
    w.btEditerClick();
    EXPECT_FALSE(w.btEnd->isEnabled()) << "a preview closed unprinted";
    imprimer(true);
    w.btEditerClick();
    EXPECT_TRUE(w.btEnd->isEnabled());
    w.btEndClick();
    EXPECT_EQ(page(w), 3);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Le règlement est correctement effectué"));
    // Comparing the whole list checks two things: the file takes the name of the agency, not of
    // the college, and nothing else is left in the folder.
    EXPECT_EQ(contenu(), QStringList{QStringLiteral("0750001A.BDF")});
    EXPECT_EQ(Lignes("SELECT CONCAT(ETABLISSEMENT_ID, ' ', NUMERO) FROM REGLEMENTS"), "0750001A 1");
    // The settlement stamps the three lines, including the two of mode 62 that are not in the bank
    // file.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 3);
}

TEST_F(AssistantReglement, PaperOrdersInZoneTAskNoDateNorFolder) {
    ctx.codeMetropole = QLatin1Char('T');
    TdmReglement dm(*poste.dm, ctx);
    TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
    EXPECT_TRUE(w.rbDisquette->isVisibleTo(&w));
    EXPECT_EQ(w.grpModeReglement->title(), QString::fromUtf8("Mode de règlement"));
    // Qt makes radio buttons with the same parent exclusive. Sharing the group box is what makes
    // checking rbDocuments below release rbDisquette.
    EXPECT_TRUE(w.rbDisquette->parentWidget() == w.grpModeReglement && w.rbDocuments->parentWidget() == w.grpModeReglement);
    w.rbDocuments->setChecked(true);
    EXPECT_FALSE(w.ModeFichier());
    w.Suivant();
    // One click goes from page 0 straight to page 2, since page 1 asks for nothing that paper
    // orders use.
    ASSERT_EQ(page(w), 2) << "no date nor folder in paper orders";
    EXPECT_TRUE(w.cbDocuments[4]->isEnabled()) << "optional in paper orders";
    // What a box stands for depends on the mode. In paper orders, 0 is the transfer orders and 1
    // the slip of settlements to make; with a bank file, 0 is the file's slip and 1 the Treasury
    // cheques.
    EXPECT_TRUE(w.cbDocuments[1]->isChecked()) << "the slip of settlements to make must go";
    EXPECT_FALSE(w.cbDocuments[1]->isEnabled());
    EXPECT_FALSE(w.cbDocuments[0]->isChecked());
    EXPECT_TRUE(w.cbDocuments[0]->isEnabled()) << "the orders are optional";
    w.cbDocuments[0]->setChecked(true);
    w.btEditerClick();
    // The label of class 6 is then read from the base and not written here, because SetUp adds it
    // with INSERT IGNORE, which keeps a label that was already there.
    const QString texte = imprime();
    EXPECT_TRUE(texte.contains(QStringLiteral("BORDEREAU DES REGLEMENTS A EFFECTUER PAR ") +
                               Texte(QStringLiteral("SELECT LIBELLE FROM CLASSEMENTS_REGLEMENTS WHERE "
                                                    "CLASSEMENT_REGLEMENT_ID = 6"))))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("ORDRE DE VIREMENT")));
    EXPECT_TRUE(texte.contains(QStringLiteral("DESTINATAIRE : TRESOR PUBLIC")));
    w.btEndClick();
    EXPECT_EQ(page(w), 3);
    // Paper orders write no file, yet the settlement is committed, as the next line checks.
    EXPECT_TRUE(contenu().isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
}

TEST_F(AssistantReglement, FolderGoneAtTheEndRollsBack) {
    TdmReglement dm(*poste.dm, ctx);
    TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
    // A subfolder is used so that it can be deleted while `dossier` stays, which lets contenu()
    // check afterwards that nothing was written or left there.
    const QString sous = dossier.filePath(QStringLiteral("transfert"));
    ASSERT_TRUE(QDir().mkpath(sous));
    w.Suivant();
    w.dtpReglement->setDate(QDate(2018, 6, 18));
    w.edRepertoire->setText(sous);
    w.Suivant();
    ASSERT_EQ(page(w), 2);
    w.btEditerClick();
    ASSERT_TRUE(w.btEnd->isEnabled());
    // The folder goes after page 1 has accepted it and the documents have been printed. The
    // failure thus falls inside "Terminer", with papers already out that must be declared void.
    ASSERT_TRUE(QDir(sous).removeRecursively());
    w.btEndClick();
    // The blanks at the end belong to the label's text and count in this exact comparison.
    EXPECT_EQ(w.lbResultat->text(), QStringLiteral("Le règlement n'est pas effectué            "));
    // Both sides are cut to 40 characters: the test fixes how the message begins and leaves the
    // rest free.
    EXPECT_EQ(boite.Messages().back().text.left(40),
              QString::fromUtf8("Les documents du règlement imprimés sont annulés").left(40));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    // The stamps were put on the payments when the documents page opened, so this shows that the
    // rollback removed them too, not just the settlement's row.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 0);
    EXPECT_TRUE(contenu().isEmpty());
}

TEST_F(AssistantReglement, TheTreeOffersToSettleWhatAwaits) {
    TfrmVisuReglement f;
    EXPECT_EQ(menus(f).join(QLatin1Char('\n')).toStdString(),
              "Règlement: &Actualiser, &Imprimer, &Effectuer le règlement...")
        << "one menu, the template's";
    // With -1 the tree selects the node of the awaiting payments; with a settlement's id, as
    // further down, it selects that settlement.
    f.Rafraichir(QStringLiteral("0750001A"), -1);
    ASSERT_NE(f.tvMaitre->currentItem(), nullptr);
    EXPECT_EQ(f.tvMaitre->currentItem()->text(0), "en attente");
    EXPECT_TRUE(f.ActionEffectuerReglement->isEnabled());
    EXPECT_EQ(f.lbValeurTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(70)));
    TdmReglement dm(*poste.dm, ctx);
    // Settles through the data module without the wizard. Paper mode needs neither a folder nor a
    // date here.
    TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = TModeReglement::Papier;
    const auto issue = dm.ExecuterReglement(d);
    f.Rafraichir(QStringLiteral("0750001A"), issue.reglement.id);
    // The request gave no settlement date, and the node shows the 15th, the working date.
    EXPECT_EQ(f.tvMaitre->currentItem()->text(0), QString::fromUtf8("n° 1 du 15/06/2018"));
    // A redo asks first; "Non" leaves everything as it was.
    boite.QueueAnswer(qor::mrNo);
    f.ActionEffectuerReglementExecute();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
    f.Rafraichir(QStringLiteral("0750001A"), -1);
    EXPECT_FALSE(f.ActionEffectuerReglement->isEnabled()) << "nothing left to settle";
}

// The slip of the bank file counts and adds up what the file pays and the base stamps; the other
// payments of a split mandate are each on their slip with their own amount.
TEST_F(AssistantReglement, TheSlipCountsWhatTheFileAndTheBasePay) {
    TdmReglement dm(*poste.dm, ctx);
    TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
    w.Suivant();
    w.dtpReglement->setDate(QDate(2018, 6, 18));
    w.edRepertoire->setText(dossier.path());
    w.Suivant();
    ASSERT_EQ(page(w), 2);
    EXPECT_TRUE(w.cbDocuments[0]->isChecked()) << "the file's slip must go with it";
    EXPECT_FALSE(w.cbDocuments[1]->isChecked()) << "no Treasury cheque";
    w.btEditerClick();
    ASSERT_TRUE(w.btEnd->isEnabled());
    w.btEndClick();
    ASSERT_EQ(contenu(), QStringList{QStringLiteral("0750001A.BDF")});
    QFile f(dossier.filePath(QStringLiteral("0750001A.BDF")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // The last 12 characters of the file hold its total in cents: 1000 for a payment of 10.00.
    // Text that is not a number would give 0 and fail the comparison below.
    const long long centimes = octets.right(12).toLongLong();
    // Restricted to mode 66, as the two stamped lines of mode 62 are paid outside the file: 10 is
    // expected, not 70.
    const qor::Currency base = qor::Currency::fromUnits(Entier(
        "SELECT SUM(l.MONTANT) FROM LIGNES_PAIEMENTS l WHERE l.REGLEMENT_ID IS NOT NULL AND l.MODE_PAIEMENT_ID = 66"));
    // A Currency holds ten-thousandths, so one cent is 100 raw units: 1000 x 100 = 100000, the raw
    // value of 10.
    EXPECT_EQ(centimes * 100, base.raw()) << "the file's total is the base's";
    const QString texte = imprime();
    // Filled with zeros to 17 characters as on the slip, then collapsed in the same way as the
    // text from imprime().
    const QString cumul = qor::MontantToStr(base).rightJustified(17, QLatin1Char('0')).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("20 00000001 18.06.18 ") + cumul)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("BORDEREAU DES AUTRES PAIEMENTS")));
    // The two halves of the split mandate, 30 + 30 = 60, are added up on this slip, apart from the
    // file's 10.
    EXPECT_TRUE(texte.contains(QStringLiteral("** Total ** ") + qor::MontantToStr(qor::Currency::fromUnits(60)).simplified()))
        << texte.toStdString();
}

// The window's grid: the awaiting payments with their total, then the settlement's; the list of the
// node prints them per account with the totals; the root lists the settlements.
TEST_F(AssistantReglement, TheGridAndTheListShowTheNodesPayments) {
    TfrmVisuReglement f;
    f.Rafraichir(QStringLiteral("0750001A"), -1);
    // One row per line of payment and not per payment: the split mandate takes two of the three.
    ASSERT_EQ(f.Grille()->rowCount(), 3);
    EXPECT_TRUE(f.DBGrilleDetail->isColumnHidden(0)) << "no transfer number while awaiting";
    EXPECT_EQ(f.Grille()->item(0, 3)->text(), qor::MontantToStr(qor::Currency::fromUnits(10)));
    EXPECT_EQ(f.Grille()->item(0, 5)->text(), QStringLiteral("FACT 1"));
    EXPECT_EQ(f.lbValeurTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(70)));
    ASSERT_TRUE(f.ActionImprimer->isEnabled());
    f.ActionImprimerExecute();
    const QString texte = imprime();
    for (const QString& attendu :
         {QStringLiteral("PAIEMENTS EN ATTENTE DE REGLEMENT AU 15/06/2018"), QStringLiteral("Compte : 5151"),
          QStringLiteral("10107 00001 99999999999 44"),
          QStringLiteral("Total compte : ") + qor::MontantToStr(qor::Currency::fromUnits(70)).simplified(),
          QString::fromUtf8("Total général : ") + qor::MontantToStr(qor::Currency::fromUnits(70)).simplified()})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();

    TdmReglement dm(*poste.dm, ctx);
    TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = TModeReglement::Papier;
    const auto issue = dm.ExecuterReglement(d);
    f.Rafraichir(QStringLiteral("0750001A"), issue.reglement.id);
    EXPECT_EQ(f.Grille()->rowCount(), 3);
    EXPECT_FALSE(f.DBGrilleDetail->isColumnHidden(0));
    // Without arguments the refresh goes back to the root, whose grid has one row per settlement
    // instead of one per payment line.
    f.Rafraichir();
    ASSERT_EQ(f.Grille()->rowCount(), 1);
    EXPECT_EQ(f.Grille()->item(0, 0)->text(), QStringLiteral("0750001A"));
    EXPECT_FALSE(f.ActionImprimer->isEnabled()) << "the root prints nothing";
}

// Zone "T" opens on the agency's own way of settling.
TEST_F(AssistantReglement, ZoneTStartsFromTheAgencysSetting) {
    ctx.codeMetropole = QLatin1Char('T');
    for (const auto& [reglage, fichier] : std::vector<std::pair<const char*, bool>>{{"O", true}, {"N", false}}) {
        // Written before the wizard is built, since the choice is checked right after
        // construction, without a click.
        Sql(QStringLiteral("UPDATE AGENCES SET DISQUETTE_BDF = '%1'").arg(QString::fromLatin1(reglage)));
        TdmReglement dm(*poste.dm, ctx);
        TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
        EXPECT_EQ(w.ModeFichier(), fichier) << reglage;
        EXPECT_EQ(w.rbDisquette->isChecked(), fichier) << reglage;
        EXPECT_EQ(w.rbDocuments->isChecked(), !fichier) << reglage;
    }
}

// A SEPA settlement through the wizard: its slip counts the file's transfers, and the file passes
// the pain.001.001.03 schema.
TEST_F(AssistantReglement, SepaFileThroughTheWizardPassesTheSchema) {
    Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    Sql("DELETE FROM TENEURS_COMPTES");
    Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (1, 'DRFIP PARIS', '0750090', "
        "'FR1420041010050500013M02606')");
    Sql("UPDATE COMPTES_DEPOTS SET IBAN = 'FR7610071750000000100012345', TENEUR_ID = 1");
    // Each line gets bank details, the two of mode 62 included. The slip and the file still count
    // one transfer, so the mode decides what goes in the file.
    Sql("UPDATE LIGNES_PAIEMENTS SET IBAN = 'FR7630006000011234567890189', BIC = 'BNPAFRPPXXX', SEPA = 'O'");
    TdmReglement dm(*poste.dm, ctx);
    TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
    w.Suivant();
    // If the first page refuses, the last message is shown as the reason. The test for an empty
    // list is needed because back() on one is undefined.
    ASSERT_EQ(page(w), 1) << (boite.Messages().empty() ? std::string() : boite.Messages().back().text.toStdString());
    w.dtpReglement->setDate(QDate(2018, 6, 18));
    w.edRepertoire->setText(dossier.path());
    w.Suivant();
    ASSERT_EQ(page(w), 2);
    EXPECT_EQ(w.lbDocuments[0]->text(), QStringLiteral("Bordereau de transmission d'un fichier de SCT"));
    EXPECT_TRUE(w.cbDocuments[0]->isChecked());
    w.btEditerClick();
    ASSERT_TRUE(w.btEnd->isEnabled());
    w.btEndClick();
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Le règlement est correctement effectué"));
    const QStringList fichiers = contenu();
    ASSERT_EQ(fichiers.size(), 1) << fichiers.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(fichiers[0].startsWith(QStringLiteral("Virements_0750001A_001_"))) << fichiers[0].toStdString();
    const QString texte = imprime();
    // The holder's code is printed with its seven digits, 0750090, and the settlement's number 1
    // is filled to "001".
    EXPECT_TRUE(texte.contains(QStringLiteral("REFERENCE DE LA REMISE : 1D0750090-QOR18-0750001A-001"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("SCT 00000001 18.06.18 ") +
                               qor::MontantToStr(qor::Currency::fromUnits(10)).rightJustified(17, QLatin1Char('0')).simplified()))
        << texte.toStdString();
    const QString xsd =
        QStringLiteral("/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.001.001.03.xsd");
    // A missing schema counts as a failure and not as a skipped test, so the check cannot silently
    // stop running. The return also leaves out the redo below.
    if (!QFile::exists(xsd)) {
        ADD_FAILURE() << "the pain.001.001.03 schema is not installed: the schema check did not run";
        return;
    }
    QProcess p;
    // xmllint reports its errors on standard error. Merging the channels brings them into the
    // message shown when the exit code is not 0.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, dossier.filePath(fichiers[0])});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    // Returns the text of each `balise` element in file order. The pattern takes an opening tag
    // without prefix or attributes and text without a nested element, which is enough for the
    // simple values read here.
    const auto lire = [&](const QString& nom, const char* balise) {
        QFile f(dossier.filePath(nom));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        QStringList valeurs;
        const QRegularExpression e(QStringLiteral("<%1>([^<]*)</%1>").arg(QString::fromLatin1(balise)));
        for (auto it = e.globalMatch(xml); it.hasNext();) valeurs << it.next().captured(1);
        return valeurs;
    };
    EXPECT_EQ(lire(fichiers[0], "NbOfTxs"), QStringList{QStringLiteral("1")});
    // Read before the redo, which leaves a single file in the folder: after it, the first one can
    // no longer be opened.
    const QStringList msgId = lire(fichiers[0], "MsgId"), bouts = lire(fichiers[0], "EndToEndId");

    // Redone: a new counter of the day in its message id, the same transfer ids.
    const std::int64_t id = Entier("SELECT REGLEMENT_ID FROM REGLEMENTS");
    // This time the settlement's own id and its number 1 are passed, so the wizard reopens it and
    // the count at the end is still one.
    TfrmAssistReglement refaire(dm, QStringLiteral("0750001A"), id, 1, 1);
    refaire.Suivant();
    refaire.dtpReglement->setDate(QDate(2018, 6, 18));
    refaire.edRepertoire->setText(dossier.path());
    refaire.Suivant();
    ASSERT_EQ(page(refaire), 2);
    EXPECT_FALSE(refaire.cbDocuments[0]->isChecked()) << "a redo's documents are optional";
    // A redo can be finished without printing, whereas a new settlement waits for btEditerClick.
    EXPECT_TRUE(refaire.btEnd->isEnabled());
    refaire.btEndClick();
    const QStringList apres = contenu();
    // Still one file: the redo's has taken the place of the first.
    ASSERT_EQ(apres.size(), 1) << apres.join(QLatin1Char(' ')).toStdString();
    const QStringList msgId2 = lire(apres[0], "MsgId");
    // Both lists are checked for their size first, since the lines below read index 0.
    ASSERT_EQ(msgId.size(), 1);
    ASSERT_EQ(msgId2.size(), 1);
    EXPECT_TRUE(msgId[0].contains(QStringLiteral("-001-"))) << msgId[0].toStdString();
    EXPECT_TRUE(msgId2[0].contains(QStringLiteral("-002-"))) << msgId2[0].toStdString();
    EXPECT_EQ(lire(apres[0], "EndToEndId"), bouts);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
}

// Two users settle one deposit account through the wizard: the second, on its documents page while
// the first holds the settlement, is refused and stores nothing; the first commits with its file.
TEST_F(AssistantReglement, TwoUsersOneSettles) {
    // A second post with its own data module, so the two wizards work as separate users. The first
    // wizard uses this one, the second the fixture's `poste`.
    Poste autre;
    TdmReglement dm1(*autre.dm, ctx);
    TdmReglement dm2(*poste.dm, ctx);
    QTemporaryDir dossier2;
    TfrmAssistReglement w1(dm1, QStringLiteral("0750001A"), -1, 1, 0);
    TfrmAssistReglement w2(dm2, QStringLiteral("0750001A"), -1, 1, 0);
    // Both wizards reach page 1 before either opens a settlement, so neither has been warned of
    // the other.
    for (auto* w : {&w1, &w2}) {
        w->Suivant();
        w->dtpReglement->setDate(QDate(2018, 6, 18));
    }
    w1.edRepertoire->setText(dossier.path());
    w2.edRepertoire->setText(dossier2.path());
    w1.Suivant();
    ASSERT_EQ(page(w1), 2);
    ASSERT_TRUE(dm1.ReglementEnCours());
    // Everything runs in one thread, so the first wizard cannot finish while this call waits. The
    // refusal has to come back by itself, with the first settlement still open.
    w2.Suivant();
    EXPECT_FALSE(dm2.ReglementEnCours());
    EXPECT_EQ(boite.Messages().back().text, qor::dmMain()->GetMessageTexte(240));
    EXPECT_FALSE(w2.btEnd->isEnabled());
    EXPECT_FALSE(w2.btEditer->isEnabled());
    w1.btEditerClick();
    w1.btEndClick();
    EXPECT_EQ(w1.lbResultat->text(), QString::fromUtf8("Le règlement est correctement effectué"));
    // Queued before reject(), which asks for confirmation; the scripted dialog must have its
    // answer ready by then.
    boite.QueueAnswer(qor::mrYes);
    w2.reject();
    EXPECT_EQ(Lignes("SELECT CONCAT(ETABLISSEMENT_ID, ' ', NUMERO) FROM REGLEMENTS"), "0750001A 1");
    EXPECT_EQ(contenu(), QStringList{QStringLiteral("0750001A.BDF")});
    // The refused user's folder must stay empty, hidden files included.
    EXPECT_TRUE(QDir(dossier2.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The first page refuses a deposit account without its Banque de France codes, or a SEPA settlement
// without its account holder; nothing is opened nor stored.
TEST_F(AssistantReglement, MissingBankOrHolderDataStopsTheFirstPage) {
    // A case is the statement that spoils one piece of data, the SEPA setting it applies to, and
    // the message expected on page 0.
    struct Cas {
        const char* sql;
        const char* sepa;
        QString texte;
    } cas[] = {
        {"UPDATE COMPTES_DEPOTS SET GUICHET_BDF = NULL", "N", qor::dmMain()->GetMessageTexte(200)},
        {"UPDATE COMPTES_DEPOTS SET REMETTANT_BDF = ''", "N", qor::dmMain()->GetMessageTexte(200)},
        {"UPDATE COMPTES_DEPOTS SET TENEUR_ID = NULL", "O",
         QString::fromUtf8("Vous devez renseigner ou compléter les informations du teneur de compte.")},
        // The holder's IBAN with a wrong check key (the right one ends in 06).
        {"UPDATE TENEURS_COMPTES SET IBAN = 'FR1420041010050500013M02607'", "O",
         QString::fromUtf8("Vous devez renseigner ou compléter les informations du teneur de compte.")},
    };
    Sql("DELETE FROM TENEURS_COMPTES");
    Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (1, 'DRFIP PARIS', '0750090', "
        "'FR1420041010050500013M02606')");
    for (const Cas& c : cas) {
        // Repairs the account first, so that the case's own statement is the one thing wrong with
        // it. The holder's IBAN is not repaired here, so the case that spoils it has to remain the
        // last.
        Sql("UPDATE COMPTES_DEPOTS SET GUICHET_BDF = '75000', REMETTANT_BDF = '123456', TENEUR_ID = 1");
        Sql(QString::fromLatin1(c.sql));
        Sql(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(QString::fromLatin1(c.sepa)));
        TdmReglement dm(*poste.dm, ctx);
        TfrmAssistReglement w(dm, QStringLiteral("0750001A"), -1, 1, 0);
        // The refusal comes on leaving page 0, before a date or folder is asked for.
        w.Suivant();
        EXPECT_EQ(page(w), 0) << c.sql;
        ASSERT_FALSE(boite.Messages().empty());
        EXPECT_EQ(boite.Messages().back().text, c.texte) << c.sql;
        EXPECT_FALSE(dm.ReglementEnCours());
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
}

// The settling action is offered in read-write access only, printing in read-only too; its menu item
// reads with its dots, its tool button without.
TEST_F(AssistantReglement, SettlingOfferedInReadWriteAccessOnly) {
    QMainWindow principale;
    auto* zone = new QMdiArea(&principale);
    principale.setCentralWidget(zone);
    qor::MdiChildWindowHost hote(zone, principale.addToolBar(QStringLiteral("principale")), 5);
    // ShowCreate and FindChildWindow work through this host, so it must be set before the loop.
    qor::SetChildWindowHost(&hote);
    for (const qor::TFormMode mode : {qor::fmReadOnly, qor::fmReadWrite}) {
        TfrmVisuReglement::ShowCreate(QString::fromUtf8("Règlement"), mode);
        auto* f = qor::FindChildWindow<TfrmVisuReglement>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ActionEffectuerReglement->isVisible(), mode == qor::fmReadWrite) << mode;
        EXPECT_TRUE(f->ActionImprimer->isVisible()) << mode;
        EXPECT_EQ(f->ActionEffectuerReglement->text(), QString::fromUtf8("&Effectuer le règlement..."));
        // Qt derives both the icon text and the tooltip from text() when none is set, dropping the
        // "&" and the final dots.
        EXPECT_EQ(f->ActionEffectuerReglement->iconText(), QString::fromUtf8("Effectuer le règlement"));
        EXPECT_EQ(f->ActionEffectuerReglement->toolTip(), QString::fromUtf8("Effectuer le règlement"));
        zone->closeAllSubWindows();
        // No event loop runs here, so a window due for deferred deletion would stay alive. Sending
        // these events now lets the second round find its own window and not the read-only one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The host is a local variable, so the global pointer is cleared before it goes out of scope.
    qor::SetChildWindowHost(nullptr);
}

// A check before the settlement that the server cannot read (here a table it lost) is told in the
// program's words, message 196, the server's in the log only; no wizard opens.
TEST_F(AssistantReglement, AFailedCheckShowsTheProgramsWords) {
    const struct {
        // `table` is the one taken away, `tag` the log entry of the check that reads it.
        const char* table;
        const char* tag;
    } cas[] = {{"FONCTION_COMPTE", "TdmReglement.ExisteOrdreNonEdite"},
               {"PAIEMENTS_EXTERNES", "TdmReglement.ExistePtsAttenteValidation"}};
    // The tables are renamed through a separate connection, not the one the window works with. It
    // is opened outside the loop because the guard in each round refers to it.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.table);
        TfrmVisuReglement f;
        f.Rafraichir(QStringLiteral("0750001A"), -1);
        // The window is filled and its action enabled while the table is still there, so the
        // failure can only come from the checks made by the click.
        ASSERT_TRUE(f.ActionEffectuerReglement->isEnabled());
        const QString table = QString::fromLatin1(c.table);
        admin->Execute(QStringLiteral("RENAME TABLE %1 TO ZZ_%1").arg(table));
        // Gives the table its name back when the round ends, also when a failed ASSERT leaves the
        // test early; otherwise the base would stay without it.
        struct Fin {
            std::unique_ptr<qor::db::Connection>& admin;
            QString table;
            ~Fin() { admin->Execute(QStringLiteral("RENAME TABLE ZZ_%1 TO %1").arg(table)); }
        } fin{admin, table};
        // Emptied so that the words found below come from this click and not from an earlier
        // round.
        poste.log.clear();
        const auto avant = boite.Messages().size();
        f.ActionEffectuerReglement->trigger();
        // Exactly one more message: the failed check is told once, and no second question or error
        // follows it.
        ASSERT_EQ(boite.Messages().size(), avant + 1);
        EXPECT_EQ(boite.Messages().back().text, qor::dmMain()->GetMessageTexte(196));
        QStringList journal;
        for (const auto& l : poste.log)
            if (l.tag == QString::fromLatin1(c.tag)) journal << l.texte;
        // The server names the table it could not find. Case is ignored because servers may report
        // table names in lower case.
        EXPECT_TRUE(journal.join(QLatin1Char('\n')).contains(table, Qt::CaseInsensitive))
            << "the server's words in the log: " << journal.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
}
