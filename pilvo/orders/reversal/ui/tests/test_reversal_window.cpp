// The reversal orders window over real reversals, printed headless: "Editer" with the preview closed
// unprinted keeps nothing, printed commits the slip once; a read-only level writes nothing; an
// opening on a supplier lists that supplier's orders, one the selection does not list warns and
// closes the window; the advanced selection filters the grid with bound values and names its
// conditions in the printed list's head; a procurement establishment prints the market list it chooses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QStringDecoder>
#include <QtTest/QTest>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/expenses/mandating/tests/documents_fixture.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "pilvo/orders/reversal/ui/reversal_window.h"
#include "pilvo/testing/recorded_messages.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::reversal;
using qor::pilvo::orders::TfrmVisuBordereauxOrdres;

namespace {

// Opened by the first call and kept until the program ends. The fixture seeds through it and the
// checks read back through it.
db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
// The statements hold accented labels written in UTF-8, such as 'Activités pédagogiques', which a
// Latin-1 conversion would garble.
void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }
// Gives the first column of the first row. No row and a NULL both come back as an empty string, so
// a check cannot tell them apart.
QString Texte(const char* sql) {
    auto q = db::OpenStatement(Base(), QString::fromUtf8(sql));
    return q->IsEmpty() || q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString();
}

using qor::pilvo::pilvo_test::Messages;

// The seed is two waiting reversals of one supplier, 18.50 and 6.00, on the same service and
// account. Generating a slip from it therefore gives one slip, two orders and a total of 24.50,
// figures that many checks below rely on. Printed files land in dossier, which is new for each
// test.
class FenetreReversements : public ::testing::Test {
  protected:
    // Runs once, before the first test: widgets cannot be built without an application object, and
    // the seed below refers to establishment 0750001A.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_reversal_window");
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        // With the checks off, the tables can be emptied in any order. The setting belongs to the
        // connection, and it is switched back on before the inserts so that the seed itself is
        // checked.
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                              "REVERSEMENTS", "ORDRES_REVERSEMENT", "REVERSEMENT_SUR_MARCHE", "BORDEREAUX", "REJETS",
                              "NOMENCLATURES_MARCHES", "RUBRIQUES_MARCHES", "PROCEDURES_ACHATS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Removes just the two suppliers inserted below and leaves other rows of the table alone.
        Sql("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID IN (1, 2)");
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        // The order matters: a row may refer only to rows already there, so the references come
        // first, then the service and the account, the allocation that joins them, the suppliers
        // and at last the reversals.
        for (const char* s : {
                 "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                 "ORDRE) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1)",
                 "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D')",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                 "(6061, '6061', 'Fournitures', 'D')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6061, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (1, 11, 1)",
                 "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, 'RV001A', 'PAPETERIE "
                 "DUPONT'), (2, 'RV002B', 'INFORMATIQUE MARTIN')",
                 "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, "
                 "NB_PIECES) VALUES (1, '0750001A', 1, 18.50, 1, 1), (2, '0750001A', 1, 6.00, 1, 1)",
             })
            Sql(s);
        // Has to exist before Ouvrir is called, which builds the window's data module on
        // state->dm.
        state = std::make_unique<qor::testing::ProgramState>();
        // Sends reports to PDF files in dossier without a screen. The flag plays the user's answer
        // to the preview: true prints, false closes it unprinted.
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    }
    void TearDown() override {
        // Put back here and not in the tests that set it, because a failed ASSERT leaves a test
        // early and would hand 'O' on to the next one.
        Sql("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
        report::setHeadless(std::nullopt);
        // The window goes before the program state, since its data module was built on state->dm.
        fenetre.reset();
        state.reset();
    }
    // Calls the constructor directly instead of ShowCreate, so that the fixture owns the window
    // and chooses its context and level. A window already open is replaced, and destroyed once the
    // new one has been built.
    void Ouvrir(const QString& contexte, int niveau) {
        fenetre = std::make_unique<TfrmVisuBordereauxReversement>(
            contexte, niveau, std::make_unique<TdmBordereauxReversement>(*state->dm, state->Context()));
    }
    // Follows the user's path: fill the tree, stand on the first node under the root, ask for the
    // edition. The tree has to be filled first, as topLevelItem(0) is null on an empty one.
    void Editer() {
        fenetre->RefreshDataDocuments(-2);
        fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
        fenetre->EditionBordereau();
    }
    // Reads as slips/orders/reversals still without an order. The seed gives 0/0/2, and a slip
    // kept with both reversals gives 1/2/0.
    QString Etat() {
        return Texte("SELECT CONCAT((SELECT COUNT(*) FROM BORDEREAUX), '/', (SELECT COUNT(*) FROM ORDRES_REVERSEMENT), "
                     "'/', (SELECT COUNT(*) FROM REVERSEMENTS WHERE ORDRE_REVERSEMENT_ID IS NULL))");
    }
    int Pdfs() const { return static_cast<int>(QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}).size()); }

    // Declared before fenetre, so that the window is destroyed first even if TearDown has not
    // reset them.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuBordereauxReversement> fenetre;
    QTemporaryDir dossier;
    // Collects the texts of the message dialogs while a ScopedMessageDialog is in place, which
    // lets a test demand an exact message or none.
    Messages messages;
};

TEST_F(FenetreReversements, EditerKeepsOnlyAPrintedSlipAndReadOnlyWritesNothing) {
    ScopedMessageDialog scoped(messages);
    // Level 1 is the read-only one: the edition is asked for all the same and must leave the two
    // reversals waiting.
    Ouvrir(QStringLiteral("PILVO"), 1);
    Editer();
    EXPECT_EQ(Etat(), QStringLiteral("0/0/2"));

    Ouvrir(QStringLiteral("PILVO"), 3);
    // Level 3 may write, but the preview is now closed unprinted. The slip and its orders have to
    // be given up together, hence 0/0/2 again and no PDF.
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    Editer();
    EXPECT_EQ(Etat(), QStringLiteral("0/0/2"));
    EXPECT_EQ(Pdfs(), 0);
    // The same window tries again, which also shows that the refused edition left it usable. Both
    // reversals go on one slip, each with its own order, and a single PDF holds the documents.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    Editer();
    EXPECT_EQ(Etat(), QStringLiteral("1/2/0"));
    EXPECT_EQ(Pdfs(), 1);
    // After the edition the tree stands on the new slip, whose text starts with its number.
    EXPECT_TRUE(fenetre->tvMaitre->currentItem()->text(0).startsWith(QStringLiteral("1 du ")));
    // Neither the refused edition nor the completed one may leave a transaction open, or later
    // work would join it.
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

TEST_F(FenetreReversements, OpeningOnASupplier) {
    ScopedMessageDialog scoped(messages);
    TdmBordereauxReversement dm(*state->dm, state->Context());
    // The orders are made through the data module, with a callback that answers "printed" at once,
    // so that nothing here depends on the window's own edition.
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    Ouvrir(QStringLiteral("PILVO"), 3);
    // SetOuverture only states what to open on; AppliquerOuverture carries it out and tells
    // whether it could.
    fenetre->SetOuverture(TfrmVisuBordereauxOrdres::UnFournisseur, QStringLiteral("PAPETERIE DUPONT"));
    EXPECT_TRUE(fenetre->AppliquerOuverture());
    EXPECT_EQ(fenetre->PageCourante(), TfrmVisuBordereauxOrdres::PageListe);
    // Both orders belong to this supplier: 18.50 + 6.00 = 24.50.
    EXPECT_EQ(fenetre->edTotalgrille->text(), QStringLiteral("24.50"));
    EXPECT_TRUE(messages.textes.isEmpty());

    // This supplier exists in the table but has no order, so the selection does not list it. The
    // result must be false, with exactly one warning that names it.
    fenetre->SetOuverture(TfrmVisuBordereauxOrdres::UnFournisseur, QStringLiteral("INFORMATIQUE MARTIN"));
    EXPECT_FALSE(fenetre->AppliquerOuverture());
    EXPECT_EQ(messages.textes, QStringList{QStringLiteral("Pas de reversement à afficher pour INFORMATIQUE MARTIN")});
}

// The advanced selection, through its dialog: each condition's value reaches the server bound (a
// quote in it matches nothing), the list page's memo names the conditions, a cancelled dialog keeps
// the last conditions, and the printed list heads its page with them.
TEST_F(FenetreReversements, TheAdvancedSelectionFiltersTheGridWithBoundValues) {
    ScopedMessageDialog scoped(messages);
    // Adds a second account and, on it, a reversal of 40.00 from the other supplier with a
    // credit-note number. The three orders of 18.50, 6.00 and 40.00 then differ enough for each
    // condition below to separate them.
    Sql("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6063, '6063', 'Petit équipement', 'D')");
    Sql("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (2, 6063, '0750001A')");
    Sql("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (2, 11, 2)");
    Sql("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, NB_PIECES, "
        "NO_FACTURE) VALUES (3, '0750001A', 2, 40.00, 2, 1, 'AV-77')");
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    // Asked for with the module's own setting, as the window does, so that a position in this list
    // matches the button of the same criterion in the dialog.
    const CritereList criteres = fenetre->Module().CriteresSelection(fenetre->Module().SuiviEPCP());
    // The entry is looked up by its code, not by its place in the combo; -1 left in place means it
    // was not found, and the check below stops the test.
    int avancee = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srAvancee) avancee = i;
    ASSERT_GE(avancee, 0);

    const auto choisir = [&](const std::function<void(TfrmAdage&)>& script) {
        // Changing the index opens a modal dialog and returns only once it is closed. The script
        // is therefore queued beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [script] {
            auto* d = qobject_cast<TfrmAdage*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Sélection avancée des ordres de reversements"));
            script(*d);
        });
        // Going through entry 0 makes the next call a real change of index. Setting the index the
        // combo already has emits no signal, so from the second case on the dialog would not open.
        fenetre->cbSelection->setCurrentIndex(0);
        fenetre->cbSelection->setCurrentIndex(avancee);
    };
    // Finds the criterion by its label and the operator by its code, which is also its button's
    // id. The value then goes to the input that suits the criterion: the amount edit, the
    // whole-number edit, or the editable combo for the others.
    const auto condition = [&criteres](TfrmAdage& d, const char* critere, int operateur, const char* valeur) {
        // The one condition is replaced: modified when there is one, else added.
        if (d.grille->rowCount() > 0) {
            // The modify action works on the grid's current row, so a cell of it has to be made
            // current first.
            d.grille->setCurrentCell(0, 0);
            d.actModifier->trigger();
        } else {
            d.actAjouter->trigger();
        }
        for (std::size_t i = 0; i < criteres.size(); ++i)
            if (criteres[i].libelle == QString::fromUtf8(critere)) d.rgCriteres->button(static_cast<int>(i))->click();
        d.rgOperateurs->button(operateur)->click();
        if (QString::fromUtf8(critere) == QStringLiteral("Montant"))
            d.edMontant1->SetValue(mandating_test::M(valeur));
        else if (QString::fromUtf8(critere) == QStringLiteral("Numéro"))
            d.seEntier1->setValue(QString::fromUtf8(valeur).toInt());
        else
            d.cbValeur1->setEditText(QString::fromUtf8(valeur));
        // Confirms this one condition; the caller still has to confirm the dialog itself with
        // btOk.
        d.btOkEdition->click();
    };
    // lignes and total are the row count and the sum the grid must show once the condition is
    // applied to the three orders.
    struct Cas {
        const char* critere;
        int operateur;
        const char* valeur;
        int lignes;
        const char* total;
    };
    // From 10.00 upwards, 18.50 and 40.00 remain, which makes 58.50; numbers up to 2 keep the
    // first two orders, 24.50; accounts starting with 6061 leave out the order on 6063. "av-77"
    // finds AV-77, so case does not count. The value with quotes is compared as plain text and
    // equals no supplier, whereas pasted into the statement it would have let rows through.
    for (const Cas& c : {Cas{"Fournisseur", opEgal, "INFORMATIQUE MARTIN", 1, "40.00"},
                         Cas{"Fournisseur", opEgal, "X' OR '1'='1", 0, "0.00"},
                         Cas{"Compte", opCommencePar, "6061", 2, "24.50"},
                         Cas{"Montant", opDepuis, "10.00", 2, "58.50"},
                         Cas{"N° Avoir", opEgal, "av-77", 1, "40.00"},
                         Cas{"Numéro", opJusqua, "2", 2, "24.50"}}) {
        // The cases share the checks below, so a failure has to say which value it belongs to.
        SCOPED_TRACE(c.valeur);
        choisir([&](TfrmAdage& d) {
            condition(d, c.critere, c.operateur, c.valeur);
            d.btOk->click();
        });
        EXPECT_FALSE(fenetre->mSelAvancee->isHidden());
        EXPECT_TRUE(fenetre->mSelAvancee->toPlainText().contains(QString::fromUtf8(c.critere)))
            << fenetre->mSelAvancee->toPlainText().toStdString();
        EXPECT_EQ(fenetre->DBGrid_VisuListe->model()->rowCount(), c.lignes);
        EXPECT_EQ(fenetre->edTotalgrille->text(), QString::fromLatin1(c.total));
    }
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();

    // The printed list of the last selection (orders 1 and 2) names it in its head.
    for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.pdf")})) QFile::remove(dossier.filePath(f));
    fenetre->ActionEditionListeExecute();
    const QStringList pdfs = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")});
    // The folder was emptied just before the printing, so this one file can only be the list.
    ASSERT_EQ(pdfs.size(), 1);
    // simplified() folds line breaks and runs of spaces into single spaces. That is why the label,
    // written with two spaces after its colon in the window's selections, is looked for below with
    // one.
    const QString texte = mandating_test::PdfPages(dossier.filePath(pdfs.front())).join(QLatin1Char('\f')).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("Sélection avancée : Numéro"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL 24.50")));
    // The last condition stops at number 2, so order 3 and its supplier must be absent from the
    // page.
    EXPECT_FALSE(texte.contains(QStringLiteral("INFORMATIQUE MARTIN")));
    EXPECT_FALSE(state->dm->InTransaction());
}
// An establishment that follows the procurement forecast chooses the market list when it prints:
// the split reversal's two shares under their headings; a selection on a domain offers the general
// list only; giving the choice up prints nothing.
TEST_F(FenetreReversements, AProcurementEstablishmentPrintsTheMarketListItChooses) {
    ScopedMessageDialog scoped(messages);
    // Set before Ouvrir, because the window reads it once, when it is built.
    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    // Reversal 1, of 18.50, is split into 11.10 on R01 and 7.40 on R02, while reversal 2 has no
    // share. The market list therefore totals 18.50 and the general list 24.50, which tells the
    // two apart.
    for (const char* s : {
             "INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
             "(1, '0750001A', 'R01', 'Papeterie', 'F'), (2, '0750001A', 'R02', 'Maintenance', 'S')",
             "INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
             "(1, '0750001A', 'MAPA', 'Procédure adaptée')",
             "INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
             "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1), (2, '0750001A', 2, 1)",
             "UPDATE REVERSEMENTS SET MARCHE = 'O' WHERE REVERSEMENT_ID = 1",
             "INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
             "(1, 1, 'O', 11.10), (1, 2, 'N', 7.40)",
         })
        Sql(s);
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    using qor::pilvo::print_options::TfrmImpDepensesEPCP;
    // Empties the folder, queues a script for the choice dialog, prints, and returns the text of
    // the PDF. An empty string means that nothing was printed.
    const auto imprimer = [&](const std::function<void(TfrmImpDepensesEPCP&)>& script) {
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.pdf")})) QFile::remove(dossier.filePath(f));
        // Proves that the script ran: an empty result alone would not tell a cancelled dialog from
        // one that did not open. It is shared, so that a timer firing after this call has returned
        // still finds it alive.
        const auto vu = std::make_shared<bool>(false);
        QTimer::singleShot(0, [script, vu] {
            auto* d = qobject_cast<TfrmImpDepensesEPCP*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            *vu = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Impression des reversements"));
            script(*d);
        });
        fenetre->ActionEditionListeExecute();
        EXPECT_TRUE(*vu);
        const QStringList pdfs = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")});
        return pdfs.isEmpty() ? QString()
                              : mandating_test::PdfPages(dossier.filePath(pdfs.front())).join(QLatin1Char('\f')).simplified();
    };
    const QString marche = imprimer([](TfrmImpDepensesEPCP& d) {
        // Item 0 is the general list and item 1 the market list, which must be open to choice as
        // no domain or activity is selected.
        ASSERT_EQ(d.Items().size(), 2);
        EXPECT_TRUE(d.Items().at(1)->isEnabled());
        d.Items().at(1)->click();
        d.btOK->click();
    });
    EXPECT_TRUE(marche.contains(QStringLiteral("AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES"))) << marche.toStdString();
    EXPECT_TRUE(marche.contains(QStringLiteral("R01 Papeterie MAPA O 11.10")));
    EXPECT_TRUE(marche.contains(QStringLiteral("R02 Maintenance MAPA N 7.40")));
    EXPECT_TRUE(marche.contains(QStringLiteral("TOTAL 18.50")));

    // Only OK is clicked. The general list comes up preselected even though the market list was
    // printed just before, because ChoisirListe starts from the general form each time.
    const QString general = imprimer([](TfrmImpDepensesEPCP& d) { d.btOK->click(); });
    EXPECT_TRUE(general.contains(QStringLiteral("LISTE DES ORDRES DE REVERSEMENTS"))) << general.toStdString();
    EXPECT_TRUE(general.contains(QStringLiteral("TOTAL 24.50")));

    // On a cancel ChoisirListe returns false, and the printing must stop before any file is
    // written.
    EXPECT_TRUE(imprimer([](TfrmImpDepensesEPCP& d) { d.btAnnuler->click(); }).isEmpty());

    // On one account: the market list's selection line reads "Compte : ", the general list's "Compte ".
    int compte = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srCompte) compte = i;
    ASSERT_GE(compte, 0);
    fenetre->cbSelection->setCurrentIndex(compte);
    ASSERT_GT(fenetre->cbSearch->count(), 0);
    fenetre->cbSearch->setCurrentIndex(0);
    // Read from the combo instead of being written here, so that the checks follow whatever form
    // the combo gives the account. It is simplified like the PDF text it is compared with.
    const QString valeur = fenetre->cbSearch->currentText().simplified();
    // The two wordings come from the two labels of the account's entry in Selections(): the same
    // selection is printed twice, and only the kind of list changes.
    const QString marcheCompte = imprimer([](TfrmImpDepensesEPCP& d) {
        d.Items().at(1)->click();
        d.btOK->click();
    });
    EXPECT_TRUE(marcheCompte.contains(QStringLiteral("Compte : ") + valeur)) << marcheCompte.toStdString();
    const QString generalCompte = imprimer([](TfrmImpDepensesEPCP& d) { d.btOK->click(); });
    EXPECT_TRUE(generalCompte.contains(QStringLiteral("Compte ") + valeur)) << generalCompte.toStdString();
    EXPECT_FALSE(generalCompte.contains(QStringLiteral("Compte : ") + valeur));

    int domaine = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srDomaine) domaine = i;
    fenetre->cbSelection->setCurrentIndex(domaine);
    imprimer([](TfrmImpDepensesEPCP& d) {
        // A market button that is disabled and one that is not there at all both count as not
        // offered.
        bool marcheOfferte = false;
        for (QRadioButton* b : d.Items())
            if (b->text().contains(QStringLiteral("marchés")) && b->isEnabled()) marcheOfferte = true;
        EXPECT_FALSE(marcheOfferte);
        d.btAnnuler->click();
    });
    EXPECT_FALSE(state->dm->InTransaction());
}

// The window names its establishment whatever the caller's caption, gives its own hints, and tells
// a Visualiser over an empty grid.
TEST_F(FenetreReversements, CaptionHintsAndAnEmptyGridToView) {
    ScopedMessageDialog scoped(messages);
    // The orders were already cleared by SetUp, so without reversals the grid stays empty
    // throughout this test.
    Sql("DELETE FROM REVERSEMENTS");
    Ouvrir(QStringLiteral("PILVO"), 3);
    EXPECT_EQ(fenetre->windowTitle(), QStringLiteral("Documents de Reversement - 0750001A"));
    // The date strip writes its dates out in full.
    fenetre->edDateDebut->setDate(QDate(2024, 3, 15));
    EXPECT_EQ(fenetre->edDateDebut->displayFormat(), QStringLiteral("dddd d MMMM yyyy"));
    EXPECT_EQ(fenetre->edDateFin->displayFormat(), QStringLiteral("dddd d MMMM yyyy"));
    // Only the day number is checked, since the names of the day and the month depend on the
    // locale.
    EXPECT_TRUE(fenetre->edDateDebut->text().contains(QStringLiteral("15"))) << fenetre->edDateDebut->text().toStdString();
    EXPECT_EQ(fenetre->ActionEditionListe->statusTip(), QStringLiteral("Imprimer la liste des reversements"));
    EXPECT_EQ(fenetre->ActionEditionListe->toolTip(), QStringLiteral("Liste"));
    // This hint has no bar in textes(), and its whole text serves as the status tip.
    EXPECT_EQ(fenetre->ActionVisualiser->statusTip(), QStringLiteral("Visualiser un ordre de reversement"));
    EXPECT_EQ(fenetre->ActionExtraire->text(), QStringLiteral("&Extraire"));
    EXPECT_EQ(fenetre->ActionExtraire->statusTip(), QStringLiteral("Extraire la liste des reversements"));
    EXPECT_EQ(fenetre->ActionActualiser->statusTip(),
              QStringLiteral("Actualiser les informations concernant les documents de reversement"));
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageDocuments, false);
    EXPECT_EQ(fenetre->HelpContext(), 372);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    EXPECT_EQ(fenetre->HelpContext(), 3721);
    EXPECT_FALSE(fenetre->ActionVisualiser->isEnabled());
    // The action is disabled and could not be triggered from the screen, so its method is called
    // directly to reach the message kept for an empty grid.
    fenetre->ActionVisualiserExecute();
    EXPECT_EQ(messages.textes, QStringList({QStringLiteral("Pas d'ordre reversement à visualiser")}));
}

// Opened from the general-accounting program, the list page extracts as soon as it lists an order.
TEST_F(FenetreReversements, LedrinExtractsTheList) {
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    // The access level is the read-only one. Extracting writes nothing to the database, so it must
    // still be offered.
    Ouvrir(QStringLiteral("LEDRIN"), 1);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    EXPECT_TRUE(fenetre->ActionExtraire->isVisible());
    EXPECT_TRUE(fenetre->ActionExtraire->isEnabled());
    // Choosing a node of the Documents page disables it until the list is shown again.
    fenetre->RefreshDataDocuments(-2);
    ASSERT_NE(fenetre->tvMaitre->topLevelItem(0), nullptr);
    // Only the Documents page's selection changes here; the orders are still in the database,
    // which is why showing the list again is enough to bring the action back.
    fenetre->SelectionnerNoeud(fenetre->tvMaitre->topLevelItem(0));
    EXPECT_FALSE(fenetre->ActionExtraire->isEnabled());
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    EXPECT_TRUE(fenetre->ActionExtraire->isEnabled());
    // Deleted behind the window's back: the action can go off only if the refresh reads the list
    // again and finds it empty.
    Sql("DELETE FROM ORDRES_REVERSEMENT");
    fenetre->ActionActualiserExecute();
    EXPECT_FALSE(fenetre->ActionExtraire->isEnabled());
}

// A procurement establishment's new slip, once committed, and a reprinted one are followed by the
// market list of that slip; another establishment's are not.
TEST_F(FenetreReversements, AProcurementEstablishmentsSlipIsFollowedByItsMarketList) {
    ScopedMessageDialog scoped(messages);
    // The market data is in place from the start while the establishment is still at 'N'. The
    // first half thus shows that the setting decides, not the presence of a share.
    for (const char* s : {
             "INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
             "(1, '0750001A', 'R01', 'Papeterie', 'F')",
             "INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
             "(1, '0750001A', 'MAPA', 'Procédure adaptée')",
             "INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
             "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1)",
             "UPDATE REVERSEMENTS SET MARCHE = 'O' WHERE REVERSEMENT_ID = 1",
             "INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
             "(1, 1, 'O', 18.50)",
         })
        Sql(s);
    // Oldest file first: QDir::Time sorts the newest first and Reversed turns that round, so the
    // last text is that of the last file printed.
    const auto textes = [&] {
        QStringList t;
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
            t << mandating_test::PdfPages(dossier.filePath(f)).join(QLatin1Char('\f')).simplified();
        return t;
    };
    // Called between the steps, so that the files counted after each one come from that step
    // alone.
    const auto vider = [&] {
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.pdf")})) QFile::remove(dossier.filePath(f));
    };
    // Counts the market lists among the texts. The heading and the share's line must be in the
    // same file, so a list without its share does not count.
    const auto marche = [](const QStringList& t) {
        int n = 0;
        for (const QString& x : t)
            if (x.contains(QStringLiteral("AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES")) &&
                x.contains(QStringLiteral("R01 Papeterie MAPA O 18.50")))
                ++n;
        return n;
    };

    // Not a procurement establishment: the slip's documents alone.
    Ouvrir(QStringLiteral("PILVO"), 3);
    Editer();
    EXPECT_EQ(Etat(), QStringLiteral("1/2/0"));
    EXPECT_EQ(marche(textes()), 0);
    vider();

    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    // A reversal without any market share, to be put on the same slip as reversal 1.
    Sql("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, NB_PIECES, "
        "MARCHE) VALUES (3, '0750001A', 2, 4.00, 1, 1, 'N')");
    // Reversal 1 is taken off its order so that it waits again. The next slip then takes reversals
    // 1 and 3, and reversal 2 stays on the first.
    Sql("UPDATE REVERSEMENTS SET ORDRE_REVERSEMENT_ID = NULL WHERE REVERSEMENT_ID = 1");
    // Removes the order that no reversal points to any more. The NULLs have to be kept out of the
    // inner list: NOT IN against a list that holds a NULL is never true, and no order would be
    // deleted.
    Sql("DELETE FROM ORDRES_REVERSEMENT WHERE ORDRE_REVERSEMENT_ID NOT IN (SELECT ORDRE_REVERSEMENT_ID FROM REVERSEMENTS "
        "WHERE ORDRE_REVERSEMENT_ID IS NOT NULL)");
    // Opened anew, because the window above read the setting while it was still 'N'.
    Ouvrir(QStringLiteral("PILVO"), 3);
    Editer();
    ASSERT_EQ(Texte("SELECT COUNT(*) FROM BORDEREAUX"), QStringLiteral("2"));
    QStringList t = textes();
    // Two files are expected, the slip's documents and then its market list.
    ASSERT_EQ(t.size(), 2) << t.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(marche(t), 1);
    // The slip carries 18.50 and 4.00, but the 4.00 has no share: the market list totals 18.50,
    // not 22.50.
    EXPECT_TRUE(t.back().contains(QStringLiteral("TOTAL 18.50"))) << t.back().toStdString();
    EXPECT_FALSE(state->dm->InTransaction());
    vider();

    // The reprint of that slip: its documents then its market list; nothing is kept.
    fenetre->RefreshDataDocuments(-2);
    QTreeWidgetItem* racine = fenetre->tvMaitre->topLevelItem(0);
    QTreeWidgetItem* nouveau = nullptr;
    // The slip is found by the number its text starts with; the space after the 2 keeps out a
    // number such as 20.
    for (int i = 0; i < racine->childCount(); ++i)
        if (racine->child(i)->text(0).startsWith(QStringLiteral("2 "))) nouveau = racine->child(i);
    ASSERT_NE(nouveau, nullptr);
    fenetre->tvMaitre->setCurrentItem(nouveau);
    fenetre->ActionReEditionExecute();
    t = textes();
    // The folder was emptied after the first printing, so both files come from the reprint, which
    // again adds the market list of this slip.
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(marche(t), 1);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

}  // namespace

// The supplier column takes the width the other columns leave, never less than 64 pixels.
TEST_F(FenetreReversements, TheSupplierColumnTakesTheSpareWidth) {
    ScopedMessageDialog scoped(messages);
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    QTableView* g = fenetre->DBGrid_VisuListe;
    int fournisseur = -1, autres = 0, visibles = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        // Hidden columns take no width on the screen, so they are left out here and in the sum
        // below.
        if (g->isColumnHidden(c)) continue;
        if (g->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Fournisseur")) fournisseur = c;
    }
    ASSERT_GE(fournisseur, 0);
    // A fixed width makes the result computable. It has to be set before the adjustment, which
    // shares out the width the grid has at that moment.
    g->resize(1200, g->height());
    fenetre->AjusterColonneDebiteur();
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) {
            ++visibles;
            if (c != fournisseur) autres += g->columnWidth(c);
        }
    // visibles counts the supplier column too. With 6 visible columns, of which the other five
    // take 700 pixels, the expected width is 1200 - 700 - 6 - 29 = 465.
    EXPECT_EQ(g->columnWidth(fournisseur), 1200 - autres - visibles - 29);
}

// The window menu leaves Editer and Imprimer out, each entry carries its action's hint; the tool
// bar and the grid's pop-up separate their groups.
TEST_F(FenetreReversements, TheMenuToolBarAndPopUpAreTheReversalWindows) {
    ScopedMessageDialog scoped(messages);
    Ouvrir(QStringLiteral("PILVO"), 3);
    const QList<QMenu*> menus = fenetre->OwnMenus();
    ASSERT_EQ(menus.size(), 1);
    QStringList entrees, bulles;
    for (QAction* a : menus.first()->actions()) {
        entrees << a->text();
        bulles << a->statusTip();
    }
    // An exact comparison, order included, so an entry added to the menu fails here as surely as
    // one that is lost.
    EXPECT_EQ(entrees, (QStringList{"&Rééditer...", "&Visualiser...", "&Extraire", "&Actualiser"}));
    EXPECT_EQ(bulles.at(3), QStringLiteral("Actualiser les informations concernant les documents de reversement"));
    // Separators are written as a bar, so that the comparison covers the grouping as well as the
    // actions and their order.
    QStringList barre;
    for (QAction* a : fenetre->ToolBarActions()) barre << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(barre, (QStringList{"|", "&Editer...", "&Rééditer...", "|", "&Visualiser...", "|", "&Imprimer...", "|",
                                  "&Extraire", "|", "&Actualiser"}));
    QStringList popup;
    for (QAction* a : fenetre->DBGrid_VisuListe->actions()) popup << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(popup, (QStringList{"&Visualiser...", "&Imprimer...", "|", "&Extraire", "|", "&Actualiser"}));
}

// Choosing "Un N° Avoir" shows its edit, emptied, and puts the focus in it.
TEST_F(FenetreReversements, TheCreditNoteSelectionFocusesItsEdit) {
    ScopedMessageDialog scoped(messages);
    Ouvrir(QStringLiteral("PILVO"), 3);
    // Qt gives the keyboard focus only within an active window, so this one has to be really shown
    // and activated. processEvents lets both take effect before the focus is moved.
    fenetre->show();
    fenetre->activateWindow();
    QApplication::processEvents();
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    int avoir = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srAvoir) avoir = i;
    ASSERT_GE(avoir, 0);
    // The focus starts on the combo, so finding it on the edit at the end proves that the
    // selection moved it.
    fenetre->cbSelection->setFocus();
    fenetre->cbSelection->setCurrentIndex(avoir);
    QApplication::processEvents();
    EXPECT_TRUE(fenetre->edTexte->isVisible());
    EXPECT_TRUE(fenetre->edTexte->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), fenetre->edTexte);
}

// Leaving the amount edit refreshes the list on the amount typed.
TEST_F(FenetreReversements, LeavingTheAmountRefreshesTheList) {
    ScopedMessageDialog scoped(messages);
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    Ouvrir(QStringLiteral("PILVO"), 3);
    // Shown and activated because the refresh under test hangs on a change of focus, which a
    // hidden window does not get.
    fenetre->show();
    fenetre->activateWindow();
    QApplication::processEvents();
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    int montant = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srMontant) montant = i;
    ASSERT_GE(montant, 0);
    fenetre->cbSelection->setCurrentIndex(montant);
    // The edit must hold the focus before the amount is set, or there would be no leaving it
    // further down.
    fenetre->edMontant->setFocus();
    QApplication::processEvents();
    fenetre->edMontant->setText(QStringLiteral("6.00"));
    fenetre->cbSelection->setFocus();  // leaves the amount
    QApplication::processEvents();
    // Of the orders of 18.50 and 6.00 only the second matches the amount typed.
    EXPECT_EQ(fenetre->DBGrid_VisuListe->model()->rowCount(), 1);
    EXPECT_EQ(fenetre->edTotalgrille->text(), QStringLiteral("6.00"));
}

// The extraction dialog of a procurement establishment offers both kinds of information, the
// general one first, and writes the kind chosen; an advanced condition on a service kept under
// another selection locks it on the market information; an establishment without the procurement
// forecast has no choice and extracts the general information.
TEST_F(FenetreReversements, TheExtractionDialogOffersTheGeneralAndTheMarketInformation) {
    ScopedMessageDialog scoped(messages);
    TdmBordereauxReversement dm(*state->dm, state->Context());
    ASSERT_EQ(dm.EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    // What the dialog showed while it was open: whether it came up, whether the choice of
    // information was visible, and the enabled and checked state of each button, in the order of
    // the buttons.
    struct Vu {
        bool ouvert = false, groupe = false;
        QList<bool> actifs, coches;
    };
    const QString fichier = dossier.filePath(QStringLiteral("extraction.xml"));
    // Runs Extraire, clicks the information `choix` when it is >= 0, and returns the file written.
    const auto extraire = [&](int choix, Vu& vu) {
        // Removed first, so that a file found afterwards comes from this run and not from the one
        // before.
        QFile::remove(fichier);
        // Fires while ActionExtraireExecute waits on the modal dialog, so vu is filled by the time
        // that call returns.
        QTimer::singleShot(0, [&vu, choix, fichier] {
            auto* d = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget());
            if (!d) return;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Extraction des reversements"));
            vu.ouvert = true;
            vu.groupe = d->PnOptions()->isVisibleTo(d);
            for (QRadioButton* b : d->InformationButtons()) {
                vu.actifs << b->isEnabled();
                vu.coches << b->isChecked();
            }
            // With -1 the dialog's own proposal stands, which is what the runs without a choice
            // and with a locked choice need to show.
            if (choix >= 0) d->InformationButtons().at(choix)->click();
            d->SetFormatIndex(kFormatXml);
            // Replaces the system's file dialog, which a test cannot answer: the browse button
            // gets this fixed path at once.
            d->SetFileChooser([fichier](QWidget*, const ExtractionSaveRequest&) { return std::optional<QString>(fichier); });
            QTest::mouseClick(d->btParcourir(), Qt::LeftButton);
            // If the extract button stayed disabled, the modal dialog would remain open and the
            // test would hang, so it is dismissed in that case.
            d->btExtraire()->isEnabled() ? QTest::mouseClick(d->btExtraire(), Qt::LeftButton) : d->reject();
        });
        fenetre->ActionExtraireExecute();
        QFile f(fichier);
        if (!f.open(QIODevice::ReadOnly)) return QString();
        QStringDecoder utf16(QStringDecoder::Utf16);  // the extraction envelope's encoding
        return QString(utf16(f.readAll()));
    };

    // Not a procurement establishment: no choice, the general information.
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    Vu sans;
    const QString simple = extraire(-1, sans);
    EXPECT_TRUE(sans.ouvert);
    EXPECT_FALSE(sans.groupe);
    // The <DOMAINE element marks the general information here, as <CATEGORIE marks the market
    // information further down.
    EXPECT_TRUE(simple.contains(QStringLiteral("<DOMAINE"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("PAPETERIE DUPONT")));

    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
        "(1, '0750001A', 'R01', 'Papeterie', 'F')");
    Sql("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
        "(1, '0750001A', 'MAPA', 'Procédure adaptée')");
    Sql("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
        "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1)");
    Sql("UPDATE REVERSEMENTS SET MARCHE = 'O' WHERE REVERSEMENT_ID = 1");
    // The whole 18.50 of reversal 1 goes on heading R01, which gives the market extraction a row
    // to write.
    Sql("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
        "(1, 1, 'O', 18.50)");
    // A new window, since the one above was built while the establishment was still at 'N' and
    // would go on offering no choice.
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuBordereauxOrdres::PageListe, true);
    Vu general;
    const QString gene = extraire(0, general);
    EXPECT_TRUE(general.groupe);
    EXPECT_EQ(general.actifs, (QList<bool>{true, true}));
    // The general information is the one checked when the dialog opens.
    EXPECT_EQ(general.coches, (QList<bool>{true, false}));
    EXPECT_TRUE(gene.contains(QStringLiteral("<DOMAINE"))) << gene.toStdString();
    EXPECT_FALSE(gene.contains(QStringLiteral("<CATEGORIE")));
    Vu marches;
    const QString marche = extraire(1, marches);
    EXPECT_TRUE(marche.contains(QStringLiteral("<CATEGORIE>Fournitures"))) << marche.toStdString();
    EXPECT_FALSE(marche.contains(QStringLiteral("<DOMAINE")));

    // A condition on the service, kept while "Tout" is in force: locked on the market information.
    int avancee = -1;
    for (int i = 0; i < fenetre->cbSelection->count(); ++i)
        if (fenetre->cbSelection->itemData(i).toInt() == srAvancee) avancee = i;
    // true matches the establishment's new setting, so that positions in this list agree with the
    // buttons of the window's dialog.
    const CritereList criteres = fenetre->Module().CriteresSelection(true);
    QTimer::singleShot(0, [&criteres] {
        auto* d = qobject_cast<TfrmAdage*>(QApplication::activeModalWidget());
        if (!d) return;
        d->actAjouter->trigger();
        for (std::size_t i = 0; i < criteres.size(); ++i)
            if (criteres[i].libelle == QStringLiteral("Service")) d->rgCriteres->button(static_cast<int>(i))->click();
        d->rgOperateurs->button(opCommencePar)->click();
        d->cbValeur1->setEditText(QStringLiteral("AP"));
        d->btOkEdition->click();
        d->btOk->click();
        // If the dialog refused the condition it is still open; closing it lets the test fail on
        // its checks instead of hanging.
        if (d->isVisible()) d->reject();
    });
    // This change of entry opens the dialog that the queued script fills in.
    fenetre->cbSelection->setCurrentIndex(avancee);
    Vu avancee0;
    const QString sousAvancee = extraire(0, avancee0);
    EXPECT_TRUE(sousAvancee.contains(QStringLiteral("<DOMAINE"))) << "the advanced selection itself keeps the choice";
    EXPECT_EQ(avancee0.actifs, (QList<bool>{true, true}));
    // Back to "Tout" without touching the condition: it is no longer applied but stays stored,
    // which is the case conditionAnalytiqueHorsAvancee detects.
    fenetre->cbSelection->setCurrentIndex(0);
    Vu verrou;
    const QString verrouille = extraire(-1, verrou);
    // Neither button can be clicked and the market one is checked, although the run just before
    // had chosen the general information.
    EXPECT_EQ(verrou.actifs, (QList<bool>{false, false}));
    EXPECT_EQ(verrou.coches, (QList<bool>{false, true}));
    EXPECT_TRUE(verrouille.contains(QStringLiteral("<CATEGORIE>Fournitures"))) << verrouille.toStdString();
    EXPECT_FALSE(state->dm->InTransaction());
}
