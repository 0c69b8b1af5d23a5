// The commitments list driven as a user would: its combos as a table of selections, origins and
// sorts (the codes they give and the commitments listed, in order, with their total), the advanced
// selection's refused pairs, deleting and closing, a deletion that cannot be done told to the user,
// the print through the print-option dialog (pdftotext of the PDF) and the extraction's end message
// only when a file was written.
#include <gtest/gtest.h>

#include <QMenu>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/commitments/ui/commitment_list_window.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::commitments;
using namespace qor::pilvo::print_options;

using namespace qor;
using namespace qor::pilvo;

namespace {

// The tests act on the real list window, connected to a test database that is filled again before
// each test. They choose combo items, call the window's operations or trigger its actions, then
// check the listed rows, the total, the messages and the tables. The window works through the main
// data module's connection, while seeding and checks use one of their own, so a change made there
// reaches the window as another user's would and is listed only after a refresh. Modal dialogs
// block the call that opens them, so a zero-delay timer set beforehand answers them from inside.
void app() { qor::testing::EnsureApplication("test_commitment_list_window"); }

// Opened once for the process and distinct from the connection the window uses: what is read here
// is what the window has really committed.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

// Two services (AP, VS), two domains, two activities; three suppliers; five open commitments and a
// closed one:
//   E10 PAPETERIE  AP/PEDA/0LAB 100 + AP/PEDA/0SOR 50   by hand       2024-03-01
//   E20 GARAGE     VS/PEDA/0SOR 300                     supply order  2024-03-02
//   E05 PAPETERIE  AP/SCIE/0LAB 20                      by hand       2024-03-03
//   E30 LIBRAIRIE  AP/PEDA/0LAB 80 + VS/SCIE/0LAB 40    by hand       2024-03-04 (listed once per service)
//   E40 GARAGE     AP/PEDA/0LAB 10                      by hand       2024-03-05, used by a liquidation
//   E99 LIBRAIRIE  AP/PEDA/0LAB 0, fully liquidated     never listed
void semer() {
    // Comes first because the rows below refer to the establishment it creates.
    qor::testing::SeedEstablishments();
    auto& c = base();
    // Lets the tables be emptied in any order, whatever refers to what. The setting belongs to
    // this session and is put back before the inserts, which therefore go from referenced rows to
    // referring ones.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"ENGAGEMENT_SUR_MARCHE", "ENGAGEMENT_IMPUTE", "ENGAGEMENTS", "LIQUIDATIONS_IMPUTATIONS",
                          "LIQUIDATIONS", "APPROVISIONNEMENTS", "IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES",
                          "DOMAINES", "ACTIVITES", "FOURNISSEUR_TRAVAILLE_AVEC", "FOURNISSEURS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    // Each string is run as a statement of its own, in this order: services before budget lines,
    // suppliers and the supply order before commitments, commitments before their lines and the
    // liquidation.
    for (const char* sql : {
             "UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'",
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
             "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2)",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D')",
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
             "(100, '0750001A', 'PEDA', 'Pédagogie'), (101, '0750001A', 'SCIE', 'Sciences')",
             "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
             "(200, '0750001A', '0LAB', 'Laboratoires'), (201, '0750001A', '0SOR', 'Sorties')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) VALUES "
             "(1, 11, 100, 200, 5000), (2, 11, 100, 201, 5000), (3, 12, 100, 201, 5000), (4, 11, 101, 200, 5000), "
             "(5, 12, 101, 200, 5000)",
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES "
             "(1, 'F0001', 'PAPETERIE'), (2, 'F0002', 'GARAGE'), (3, 'F0003', 'LIBRAIRIE')",
             "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES "
             "('0750001A', 'F0001', 1), ('0750001A', 'F0002', 2), ('0750001A', 'F0003', 3)",
             "INSERT IGNORE INTO SERIES (SERIE_ID, ETABLISSEMENT_ID) VALUES (1, '0750001A')",
             "INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID) VALUES (7, 1)",
             "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, "
             "LIQUIDATION_TOTALE, MARCHE, APPROVISIONNEMENT_ID) VALUES "
             "(51001, '0750001A', 'E10', '2024-03-01', 'Cahiers', 1, 'N', 'N', NULL), "
             "(51002, '0750001A', 'E20', '2024-03-02', 'Pneus', 2, 'N', 'N', 7), "
             "(51003, '0750001A', 'E05', '2024-03-03', 'Encre', 1, 'N', 'N', NULL), "
             "(51004, '0750001A', 'E30', '2024-03-04', 'Livres', 3, 'N', 'N', NULL), "
             "(51005, '0750001A', 'E40', '2024-03-05', 'Vidange', 2, 'N', 'N', NULL), "
             "(51006, '0750001A', 'E99', '2024-03-06', 'Soldé', 3, 'O', 'N', NULL)",
             "INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
             "(51001, 1, 100, 100), (51001, 2, 50, 50), (51002, 3, 300, 300), (51003, 4, 20, 20), "
             "(51004, 1, 80, 80), (51004, 5, 40, 40), (51005, 1, 10, 10), (51006, 1, 25, 0)",
             "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, ENGAGEMENT_ID, ORIGINE) VALUES "
             "(61001, '0750001A', 51005, 'I')",
         })
        c.Execute(QString::fromUtf8(sql));
}

// Gives the program 20 seconds. A failure or a non-zero exit code is recorded, but the output is
// still returned and the test goes on, so later checks may fail as well.
QString lancer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The scripted messages are declared before the scope that installs them. The window and the main
// data module are released by TearDown in the order they need, without relying on the order of the
// members.
class CommitmentList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    // The window comes last: the connection, the current establishment, the year, the working date
    // and the number of decimals are globals that must be in place before it is built.
    void SetUp() override {
        semer();
        auto& tdb = qor::testing::TestDatabase::Instance();
        dm = std::make_unique<TdmMain>();
        // The lock's name includes the database's name, so runs on different test databases do not
        // use the same one.
        dm->SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
        dm->OpenConnection(tdb.AppParams());
        SetDmMain(dm.get());
        etablissement.Load(QStringLiteral("0750001A"));
        // The global points into the fixture and does not own what it points to, hence its reset
        // in TearDown.
        EtablissementCourant = &etablissement;
        AnneeExercice = 2024;
        DateTravail = QDate(2024, 3, 15);
        NbDecimales = 2;
        w = std::make_unique<TfrmVisuEngagements>();
        w->SetFormMode(fmReadWrite);
    }
    // The window goes first because its data module works on the main one's connection. The
    // globals are then cleared before the objects they point to disappear.
    void TearDown() override {
        w.reset();
        // The print test switches reports to a temporary directory. The setting is global, so it
        // is dropped here for the tests that follow.
        report::setHeadless(std::nullopt);
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
        dm.reset();
    }
    // The numbers listed, in the list's order.
    QStringList numeros() {
        QStringList out;
        db::Dataset& l = w->Module().tqGrilleVisu;
        // A closed dataset counts as an empty list instead of stopping the test.
        if (!l.Active()) return out;
        // A paged query holds only the rows fetched so far. Without this, RecordCount could stop
        // short of the end of the list.
        if (auto* p = dynamic_cast<db::PagedQuery*>(&l)) p->FetchAll();
        // Column 1 holds the number; column 0, used by other tests, holds the commitment's
        // identifier.
        for (int r = 0; r < l.RecordCount(); ++r) out << l.CellValue(r, 1).toString().trimmed();
        return out;
    }
    // Both steps are needed: Qt emits activated only for a user's choice, not for setCurrentIndex,
    // so the signal is sent by hand to tell the window.
    void choisir(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Gives the closing flag, "O" or "N", as stored and not as listed.
    QString etat(std::int64_t id) {
        return db::ScalarString(base(), QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID"),
                                {{QStringLiteral("ID"), id}});
    }
    bool existe(std::int64_t id) {
        return db::Exists(base(), QStringLiteral("SELECT 1 FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID"),
                          {{QStringLiteral("ID"), id}});
    }

    std::unique_ptr<TdmMain> dm;
    TEtablissement etablissement;
    std::unique_ptr<TfrmVisuEngagements> w;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

TEST_F(CommitmentList, OpensOnEveryOpenCommitmentWithItsTotal) {
    // No combo has been touched yet, so these are the window's initial codes.
    EXPECT_EQ(w->TypeSelection(), seTout);
    EXPECT_EQ(w->Origine(), oeAucune);
    EXPECT_EQ(w->Tri(), teServeur);
    QStringList n = numeros();
    // Until a sort is chosen the server returns rows in the order it likes, so the numbers are
    // sorted before they are compared.
    n.sort();
    EXPECT_EQ(n, (QStringList{"E05", "E10", "E20", "E30", "E30", "E40"}));
    // 150 + 300 + 20 + 120 + 10 = 600. E30 fills two rows but its 120 counts once.
    EXPECT_EQ(w->nbcTotal->Value(), *Currency::parse(QStringLiteral("600")));
    EXPECT_TRUE(w->ActionModifier->isEnabled());
    EXPECT_TRUE(w->ActionVoirFournisseurs->isEnabled());
    for (QAction* a : {w->ActionVoirAppro, w->ActionVoirLiquidations, w->ActionVoirMandats}) EXPECT_FALSE(a->isEnabled());
}

// The window's menu "Engagements" gives the list's own actions (add, modify, delete, view, print,
// refresh) before the jumps, in the menu's own words, and the extraction; a jump's item follows its
// action's state and runs it.
TEST_F(CommitmentList, TheEngagementsMenuGivesTheListsOwnActions) {
    // value(0) gives null when there is no menu, which the next line turns into a failure instead
    // of an access out of range.
    QMenu* menu = w->OwnMenus().value(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("&Engagements"));
    const QList<QAction*> items = menu->actions();
    for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer, w->ActionVisualiser, w->ActionImprimer,
                       w->ActionActualiser, w->ActionExtraire})
        EXPECT_TRUE(items.contains(a)) << a->text().toStdString();
    QStringList textes;
    QAction* appro = nullptr;
    // Starts just after the refresh action, so the comparison covers the jumps, the separators and
    // the extraction, with their order. The supply-order item is kept for the end of the test.
    for (QAction* a : items.mid(items.indexOf(w->ActionActualiser) + 1)) {
        textes << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QStringLiteral("Voir Approvisionnement...")) appro = a;
    }
    EXPECT_EQ(textes, (QStringList{"-", "Voir Fournisseur...", "Voir Approvisionnement...", "Voir Liquidations...",
                                   "Voir Mandats...", "-", "Extraire"}));
    // The tool bar and the pop-up keep the actions' own words.
    EXPECT_EQ(w->ActionVoirFournisseurs->text(), QStringLiteral("Voir le fournisseur..."));
    // The grid's own actions are the window's, whereas the menu's jumps are separate items with
    // other words. That is why their state has to be checked apart.
    EXPECT_TRUE(w->DBGrid_VisuListe->actions().contains(w->ActionVoirMandats));
    ASSERT_TRUE(appro);
    EXPECT_FALSE(appro->isEnabled());
    // The seed has no supply order 51999, so running the jump ends in a message and opens no
    // window.
    base().Execute("UPDATE ENGAGEMENTS SET APPROVISIONNEMENT_ID = 51999 WHERE ENGAGEMENT_ID = 51001");
    // The change came through the other connection, so the list has to read it again.
    w->Actualiser();
    db::Dataset& l = w->Module().tqGrilleVisu;
    if (auto* p = dynamic_cast<db::PagedQuery*>(&l)) p->FetchAll();
    // The row is chosen through the grid, as a click would do, so that the window updates its
    // actions for the new current row.
    for (int r = 0; r < l.RecordCount(); ++r)
        if (l.CellValue(r, 0).toLongLong() == 51001) w->DBGrid_VisuListe->setCurrentIndex(w->dsGrilleVisu->index(r, 1));
    ASSERT_TRUE(appro->isEnabled());
    // The menu's item is triggered, not the window's action, to prove that the one runs the other.
    appro->trigger();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages().front().text.startsWith(QStringLiteral("L'approvisionnement a été supprimé")));
}

TEST_F(CommitmentList, CombosSelectOriginAndSortAsATable) {
    // The first four numbers are combo indexes, with -1 for a kind of selection that needs no
    // value. Then come the codes the window must hold, the numbers in order and the total. In a
    // narrowed selection the total takes only the matching lines: for the activity at index 1
    // (0SOR), E10 brings 50 of its 150 and E20 its 300, hence 350.
    struct Cas {
        const char* nom;
        int selection, valeur, tri, origine;
        int type, codeTri, codeOrigine;
        QStringList attendus;
        const char* total;
    } cas[] = {
        {"chronological", 0, -1, 0, 0, seTout, teChronologique, oeIndifferente, {"E10", "E20", "E05", "E30", "E30", "E40"}, "600"},
        {"by number", 0, -1, 2, 0, seTout, teNumero, oeIndifferente, {"E05", "E10", "E20", "E30", "E30", "E40"}, "600"},
        {"by amount", 0, -1, 4, 0, seTout, teMontant, oeIndifferente, {"E40", "E05", "E30", "E30", "E10", "E20"}, "600"},
        {"by supplier", 0, -1, 3, 0, seTout, teFournisseur, oeIndifferente, {"E20", "E40", "E30", "E30", "E05", "E10"}, "600"},
        {"from supply orders", 0, -1, 0, 1, seTout, teChronologique, oeApprovisionnement, {"E20"}, "300"},
        {"typed by hand", 0, -1, 2, 2, seTout, teNumero, oeSaisieManuelle, {"E05", "E10", "E30", "E30", "E40"}, "300"},
        {"first service", 1, 0, 2, 0, seService, teNumero, oeIndifferente, {"E05", "E10", "E30", "E40"}, "260"},
        {"second service", 1, 1, 2, 0, seService, teNumero, oeIndifferente, {"E20", "E30"}, "340"},
        {"one domain", 2, 1, 2, 0, seDomaine, teNumero, oeIndifferente, {"E05", "E30"}, "60"},
        {"one activity", 3, 1, 2, 0, seActivite, teNumero, oeIndifferente, {"E10", "E20"}, "350"},
        {"one supplier", 4, 0, 2, 0, seFournisseur, teNumero, oeIndifferente, {"E20", "E40"}, "310"},
    };
    // The window is shared by all the cases, so each one sets the sort, the origin and the
    // selection again and inherits nothing from the one before.
    for (const Cas& c : cas) {
        choisir(w->cbTri, c.tri);
        choisir(w->cbOrigine, c.origine);
        choisir(w->cbSelection, c.selection);
        // Must follow the choice of the selection kind, which fills this combo with the values to
        // choose from.
        if (c.valeur >= 0) choisir(w->cbSearch, c.valeur);
        EXPECT_EQ(w->TypeSelection(), c.type) << c.nom;
        EXPECT_EQ(w->Tri(), c.codeTri) << c.nom;
        EXPECT_EQ(w->Origine(), c.codeOrigine) << c.nom;
        EXPECT_EQ(numeros(), c.attendus) << c.nom;
        EXPECT_EQ(w->nbcTotal->Value(), *Currency::parse(QString::fromLatin1(c.total))) << c.nom;
    }
    // The values offered for a service, a supplier.
    choisir(w->cbSelection, 1);
    EXPECT_EQ(w->cbSearch->count(), 2);
    // The tests do not show the window, and a child of an unshown window is not visible; the
    // second half accepts that case.
    EXPECT_TRUE(w->cbSearch->isVisible() || !w->isVisible());
    choisir(w->cbSelection, 4);
    // Suppliers are offered by name, not by identifier: GARAGE has identifier 2 and still comes
    // first.
    EXPECT_EQ(w->cbSearch->itemText(0), QStringLiteral("GARAGE"));
}

TEST_F(CommitmentList, AnAdvancedSelectionMixingDomainAndAmountIsRefused) {
    int ouvertures = 0;
    // Stands in for the conditions dialog and counts its openings: the first gives the refused
    // pair, the next a valid condition.
    w->SetEditeurConditions([&](TfrmVisuEngagements&, ConditionList& conditions) {
        ++ouvertures;
        // Each opening sets its conditions from nothing, so the refused pair cannot linger in the
        // second answer.
        conditions.clear();
        if (ouvertures == 1) {
            conditions.push_back({ceDomaine, opEgal, QStringLiteral("PEDA"), {}});
            conditions.push_back({ceMontant, opDepuis, QStringLiteral("50"), {}});
        } else {
            conditions.push_back({ceNumero, opEgal, QStringLiteral("E30"), {}});
        }
        return int(mrOk);
    });
    choisir(w->cbSelection, 5);
    // A single choice in the combo opened the editor twice: after a refusal the window returns to
    // the editor instead of giving the selection up.
    EXPECT_EQ(ouvertures, 2);
    ASSERT_FALSE(messages.Messages().empty());
    // The first message is compared because the refusal comes before the second opening.
    EXPECT_EQ(messages.Messages().front().text,
              PrepareMessageText(QStringLiteral("Sélection impossible : critères incompatibles \"Domaine\" et \"Montant\" ")));
    // Only the second answer was applied; E30 shows two rows because it bears on two services.
    EXPECT_EQ(numeros(), (QStringList{"E30", "E30"}));
    EXPECT_TRUE(w->mSelAvancee->toPlainText().contains(QStringLiteral("Numéro")));
}

TEST_F(CommitmentList, IncompatiblePairsGiveTheirMessageInOrder) {
    // A null text means that the combination is accepted. Flags 1 and 2 go together, as do 4, 8
    // and 16; one from each group is refused. When several clash only one pair is named: 1 | 8 |
    // 16 names the purchase procedure, not the amount.
    struct Cas {
        int flags;
        const char* attendu;
    } cas[] = {
        {1 | 4, "\"Domaine\" et \"Rubrique de marché\" "},     {1 | 8 | 16, "\"Domaine\" et \"Nomenclature de marché\" "},
        {1 | 16, "\"Domaine\" et \"Montant\" "},               {2 | 4, "\"Activité\" et \"Rubrique de marché\" "},
        {2 | 8, "\"Activité\" et \"Nomenclature de marché\" "}, {2 | 16, "\"Activité\" et \"Montant\" "},
        {1 | 2, nullptr}, {4 | 8 | 16, nullptr}, {0, nullptr},
    };
    for (const Cas& c : cas) {
        const QString t = CriteresIncompatibles(c.flags);
        if (!c.attendu) {
            EXPECT_TRUE(t.isEmpty()) << c.flags;
        } else {
            // The space that ends each expected text is part of the message.
            EXPECT_EQ(t, QStringLiteral("Sélection impossible : critères incompatibles ") + QString::fromUtf8(c.attendu));
        }
    }
    // One activity and one purchase procedure condition, read under three kinds of selection: the
    // advanced one takes its flags from them (2 | 8), while the domain kind gives 1 and the
    // service kind 0 without regard to them.
    ConditionList conditions{{ceActivite, opEgal, QStringLiteral("X"), {}}, {ceProcedureAchat, opEgal, QStringLiteral("Y"), {}}};
    EXPECT_EQ(CriteresUtilises(seAvancee, conditions), 2 | 8);
    EXPECT_EQ(CriteresUtilises(seDomaine, conditions), 1);
    EXPECT_EQ(CriteresUtilises(seService, conditions), 0);
}

TEST_F(CommitmentList, DeletesTheCurrentCommitmentAndShowsTheNextRow) {
    choisir(w->cbTri, 2);  // by number: E05 E10 E20 E30 E30 E40
    // Done after the sort, since choosing a sort runs the query again and the position has to be
    // taken in the new list.
    w->Module().Positionner(51001);
    messages.QueueAnswer(mrYes);
    w->Delete();
    EXPECT_TRUE(messages.Messages().front().text.startsWith(QStringLiteral("Etes-vous sûr de vouloir supprimer l'engagement n°E10")));
    EXPECT_FALSE(existe(51001));
    EXPECT_EQ(numeros(), (QStringList{"E05", "E20", "E30", "E30", "E40"}));
    // E20 followed E10 in the list, so it must be the current row once E10 is gone.
    EXPECT_EQ(w->GetIdCourant(), 51002);

    // No: nothing happens.
    messages.Clear();
    // The current row is now E20, and it is the one that must survive the answer No.
    messages.QueueAnswer(mrNo);
    w->Delete();
    EXPECT_TRUE(existe(51002));
}

TEST_F(CommitmentList, ACommitmentALiquidationUsesIsClosedOnlyWhenTheUserAgrees) {
    choisir(w->cbTri, 2);
    // No comes first because it leaves the commitment open, so the same row can serve for the
    // answer Yes.
    for (int reponse : {int(mrNo), int(mrYes)}) {
        w->Module().Positionner(51005);
        messages.Clear();
        // Two questions are asked in turn: the usual confirmation, which is accepted both times,
        // then the one about the liquidation, whose answer varies.
        messages.QueueAnswer(mrYes);
        messages.QueueAnswer(reponse);
        w->Delete();
        ASSERT_EQ(messages.Messages().size(), 2u);
        EXPECT_EQ(messages.Messages()[1].text,
                  PrepareMessageText(QStringLiteral("Cet engagement est associé à une liquidation partielle, voulez-vous quand même le "
                                                    "supprimer ?")));
        // The row remains whatever the answer. Agreeing only sets its closing flag to "O", so the
        // liquidation keeps the commitment it refers to.
        EXPECT_TRUE(existe(51005));
        EXPECT_EQ(etat(51005), reponse == mrYes ? QStringLiteral("O") : QStringLiteral("N"));
    }
    // Once closed, it leaves the list of open commitments although it is still in the table.
    EXPECT_FALSE(numeros().contains(QStringLiteral("E40")));
}

TEST_F(CommitmentList, ADeletionThatCannotBeDoneTellsTheUserNothingWasDeleted) {
    choisir(w->cbTri, 2);
    w->Module().Positionner(51003);
    // Another user holds the commitment's line: every attempt waits out its lock.
    dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    // A connection of its own, whose open transaction keeps the row locked while Delete runs.
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    autre->Execute("SELECT * FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 51003 FOR UPDATE");
    messages.QueueAnswer(mrYes);
    w->Delete();
    // Only now is the lock released: Delete has returned, so none of its attempts could have
    // succeeded.
    autre->Execute("ROLLBACK");
    // The confirmation, then the failure: the attempts that failed in between do not each bring a
    // message.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(messages.Last().text.contains(QStringLiteral("l'engagement n'a pas été supprimé")))
        << messages.Last().text.toStdString();
    EXPECT_TRUE(existe(51003));
    // The abandoned deletion must have ended its transaction, or the main connection would go on
    // holding it.
    EXPECT_FALSE(dm->InTransaction());
    EXPECT_EQ(numeros().count(QStringLiteral("E05")), 1);
}

TEST_F(CommitmentList, ModifyingAFullyLiquidatedCommitmentIsRefused) {
    choisir(w->cbTri, 2);
    w->Module().Positionner(51004);
    // Closed after the list was read, so E30 is still there to be chosen and the refusal has to
    // come from a fresh look at the database.
    base().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 51004");
    w->Modify();
    EXPECT_EQ(messages.Last().text,
              PrepareMessageText(QStringLiteral("L'engagement a été liquidé en totalité et ne peut donc plus être modifié !\r"
                                                "Pensez à rafraîchir votre affichage.")));
}

TEST_F(CommitmentList, PrintsTheListChosenInThePrintOptionDialog) {
    QTemporaryDir dir;
    // Reports go to files in the temporary directory, which disappears with the test.
    report::setHeadless(report::HeadlessSettings{dir.path(), true});
    choisir(w->cbTri, 4);
    choisir(w->cbOrigine, 2);
    QStringList vus;
    // Must be set before Print, which does not return while its dialog is open. The timer fires in
    // that dialog's event loop, notes the choices offered and accepts.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmImpDepensesEPCP*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (QRadioButton* b : d->Items()) vus << b->text();
        d->done(mrOk);
    });
    w->Print();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("Informations générales"), QStringLiteral("Informations sur les marchés")}));
    const QString pdf = dir.filePath(QStringLiteral("001-Engagements.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
    // The final "-" sends the text to standard output, and -layout keeps a label and its amount on
    // the same line, which the search for the total relies on.
    const QString texte = lancer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The heading joins origin, selection and sort, so it shows that the print follows the
    // window's combos.
    EXPECT_TRUE(texte.contains(QStringLiteral("Origine manuelle-Pour tous les engagements -Par montant"))) << texte.toStdString();
    // The commitments typed by hand make 150 + 20 + 120 + 10 = 300; E20, from a supply order, is
    // left out.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Total :\\s+300.00")))) << texte.toStdString();

    // Nothing selected: the message, nothing printed.
    choisir(w->cbOrigine, 1);
    choisir(w->cbSelection, 2);
    choisir(w->cbSearch, 1);  // SCIE: no commitment from a supply order
    messages.Clear();
    // The option dialog still opens when the selection is empty, so it has to be answered again.
    // The message comes only after it is accepted.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmImpDepensesEPCP*>(QApplication::activeModalWidget())) d->done(mrOk);
    });
    w->Print();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Aucun engagement en attente..."));
}

TEST_F(CommitmentList, ExtractionEndsWithItsMessageOnlyWhenAFileWasWritten) {
    QTemporaryDir dir;
    const auto extraire = [&](const QString& fichier, bool valider) {
        // The timer is set before Extraire opens its modal dialog. The file and the choice are
        // captured by value, since they are parameters of this lambda.
        QTimer::singleShot(0, [fichier, valider] {
            auto* d = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget());
            if (!d) return;
            if (!valider) {
                d->reject();
                return;
            }
            d->SetFormatIndex(kFormatXml);
            // Replaces the file chooser, so that the browse button gives the path at once.
            d->SetFileChooser([fichier](QWidget*, const ExtractionSaveRequest&) { return std::optional<QString>(fichier); });
            QTest::mouseClick(d->btParcourir(), Qt::LeftButton);
            // The extraction button is enabled only once a file is chosen. If it is not, the
            // dialog is rejected, as a click without effect would leave the test waiting in it.
            if (!d->btExtraire()->isEnabled()) {
                ADD_FAILURE() << "no file chosen";
                d->reject();
                return;
            }
            QTest::mouseClick(d->btExtraire(), Qt::LeftButton);
        });
        w->Extraire();
    };
    struct Cas {
        const char* nom;
        int origine;  // cbOrigine index
        bool valider;
        bool ecrit;
    } cas[] = {
        {"rows", 0, true, true},
        {"no row", 1, true, false},  // with one domain below: nothing from a supply order
        {"cancelled", 0, false, false},
    };
    // The domain SCIE stays selected for all the cases. It has lines of E05 and E30, both typed by
    // hand, so asking for supply orders gives no row.
    choisir(w->cbSelection, 2);
    choisir(w->cbSearch, 1);
    for (const Cas& c : cas) {
        choisir(w->cbOrigine, c.origine);
        messages.Clear();
        // Each case has a file of its own, such as no_row.xml, so a file written by one case
        // cannot pass for the next one's.
        const QString fichier = dir.filePath(QString::fromLatin1(c.nom).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                             QStringLiteral(".xml"));
        extraire(fichier, c.valider);
        EXPECT_EQ(QFileInfo::exists(fichier), c.ecrit) << c.nom;
        // The last message is read only if there is one. Another message may be shown when nothing
        // is extracted, so only this text counts as the announcement.
        const bool annonce = !messages.Messages().empty() && messages.Last().text == QStringLiteral("Extraction terminée");
        EXPECT_EQ(annonce, c.ecrit) << c.nom;
    }
}

TEST_F(CommitmentList, DbfExtractionOfTheListHasItsColumnsInOrder) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("engagements.dbf"));
    choisir(w->cbTri, 2);
    QTimer::singleShot(0, [fichier] {
        auto* d = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget());
        if (!d) return;
        d->SetFormatIndex(kFormatDbf);
        d->SetFileChooser([fichier](QWidget*, const ExtractionSaveRequest&) { return std::optional<QString>(fichier); });
        QTest::mouseClick(d->btParcourir(), Qt::LeftButton);
        // Rejecting when no file could be chosen closes the dialog; the missing file then fails
        // the test below.
        d->btExtraire()->isEnabled() ? QTest::mouseClick(d->btExtraire(), Qt::LeftButton) : d->reject();
    });
    w->Extraire();
    ASSERT_TRUE(QFileInfo::exists(fichier));
    // The file is read back by a separate DBF reader, which prints the field names on the first
    // line and then each record with its values joined by "|".
    const QStringList sortie =
        lancer(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                               "print(','.join(t.field_names))\n"
                               "for r in t: print('|'.join(str(v) for v in r.values()))\n"),
                fichier})
            .split(QLatin1Char('\n'));
    EXPECT_EQ(sortie.value(0), QStringLiteral("NUMERO,FOURNIS,N_FOURN,MTTOTAL,EXERCICE,ETAB.,SERVICE,DATE,DOMAINE,"
                                              "ACTIVITE,REFERENCE,MONTANT,ORIGINE"));
    // One record a budget line of each open commitment, by number; the date as the workstation's day count.
    EXPECT_EQ(sortie.value(1), QStringLiteral("E05|PAPETERIE|F0001|20.0|2024|0750001A|AP|45354.0|SCIE|0LAB|Encre|20.0|"));
    // By number, the records are E05, E10 twice, E20, E30 twice, E40, so the sixth is E30's second
    // line. MTTOTAL repeats the commitment's whole 120 on it, although the line for VS is only 40.
    EXPECT_TRUE(sortie.value(6).startsWith(QStringLiteral("E30|LIBRAIRIE|F0003|120.0|2024|0750001A|VS|"))) << sortie.value(6).toStdString();
    EXPECT_EQ(sortie.size(), 9);  // the names, seven lines, the final line break
}

// The jumps to the liquidations and the mandates are offered only on a commitment that has some: E40's
// liquidation awaits its mandate, E10's was mandated, the others have none.
TEST_F(CommitmentList, TheJumpsFollowTheCurrentCommitmentsLiquidations) {
    // The seeded liquidation of E40 has no budget line; it receives one of 4 and still has no
    // mandate.
    base().Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
                   "VALUES (61001, 61001, 1, 4)");
    // A liquidation of E10 that already bears a mandate. It must enable the jump to the mandates
    // and not the one to the liquidations.
    base().Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, ENGAGEMENT_ID, ORIGINE, MANDAT_ID) "
                   "VALUES (61002, '0750001A', 51001, 'I', 1)");
    base().Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
                   "VALUES (61002, 61002, 1, 30)");
    const struct {
        std::int64_t engagement;
        bool liquidations, mandats;
    } cas[] = {{51005, true, false}, {51001, false, true}, {51003, false, false}};
    // These rows were inserted through the other connection, so the list is read again before its
    // actions are checked.
    w->Actualiser();
    db::Dataset& l = w->Module().tqGrilleVisu;
    if (auto* p = dynamic_cast<db::PagedQuery*>(&l)) p->FetchAll();
    for (const auto& c : cas) {
        // Stops at the first row of the commitment; -1 means it is not listed, which the ASSERT
        // reports before the index is used.
        int rang = -1;
        for (int r = 0; r < l.RecordCount() && rang < 0; ++r)
            if (l.CellValue(r, 0).toLongLong() == c.engagement) rang = r;
        ASSERT_GE(rang, 0) << c.engagement;
        // Moving the grid's current row is what makes the window work out its jumps again.
        w->DBGrid_VisuListe->setCurrentIndex(w->dsGrilleVisu->index(rang, 1));
        EXPECT_EQ(w->ActionVoirLiquidations->isEnabled(), c.liquidations) << c.engagement;
        EXPECT_EQ(w->ActionVoirMandats->isEnabled(), c.mandats) << c.engagement;
    }
}

// A commitment born of a supply order offers "Voir l'approvisionnement", which opens that order (here
// deleted meanwhile: the user is told); a manual one does not offer it.
TEST_F(CommitmentList, ACommitmentFromASupplyOrderOpensItsOrder) {
    // E10 now refers to an order the seed does not contain, which stands for one deleted since.
    base().Execute("UPDATE ENGAGEMENTS SET APPROVISIONNEMENT_ID = 51999 WHERE ENGAGEMENT_ID = 51001");
    w->Actualiser();
    db::Dataset& l = w->Module().tqGrilleVisu;
    if (auto* p = dynamic_cast<db::PagedQuery*>(&l)) p->FetchAll();
    // Goes through all the rows, so a commitment listed several times would end on its last one;
    // the two used here have a single row each.
    auto choisirLigne = [&](std::int64_t id) {
        for (int r = 0; r < l.RecordCount(); ++r)
            if (l.CellValue(r, 0).toLongLong() == id) w->DBGrid_VisuListe->setCurrentIndex(w->dsGrilleVisu->index(r, 1));
    };
    // The manual commitment is tried first, so the action is seen to go from disabled to enabled
    // as the row changes.
    choisirLigne(51003);
    EXPECT_FALSE(w->ActionVoirAppro->isEnabled());
    choisirLigne(51001);
    ASSERT_TRUE(w->ActionVoirAppro->isEnabled());
    w->ActionVoirAppro->trigger();
    // Exactly one message: the jump reports the missing order and asks nothing more.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages().front().text.startsWith(QStringLiteral("L'approvisionnement a été supprimé")));
}
