// Bank branches and towns: codes and labels stored trimmed and upper-cased, codes unique whatever
// their case, the place's sort rank, what a use by a receipt or a slip forbids, and the two printed
// lists read back by pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/bank_lists.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/record_fingerprint.h"
#include "framework/report_heading.h"
#include "framework/tests/bank_lists_fixture.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace bank_lists_test;
using namespace qor;

namespace {

// Drives the branch and town modules against a real database, set up again before each test, and
// checks them by the message number they return (0 when accepted) and by reading the tables back
// in SQL. A creation passes id 0 and receives its id in the record; a modification must also hand
// over the fingerprint that RechercherDonneesDetail() filled for the same row. Other tests capture
// the log, open a second workstation to compete for a code, or follow a list from its query
// through the report to the text or elements of its pages.
class Banques : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    // Must stay declared before the two modules, which are built on its data module and destroyed
    // before it.
    Poste poste;
    TdmAgencesBancaires agences{*poste.dm, Contexte()};
    TdmVillesBancaires villes{*poste.dm, Contexte()};

    // Creates a branch through the module, so trimming, upper case and rank are applied as for a
    // user's entry. The id returned is the one Enregistrer() wrote into the record.
    std::int64_t Agence(const char* code, const char* libelle, const char* lieu) {
        AgenceBancaire a{0, QString::fromUtf8(code), QString::fromUtf8(libelle), QString::fromLatin1(lieu)};
        EXPECT_EQ(agences.Enregistrer(a), 0);
        return a.id;
    }
};

}  // namespace

TEST(BanquesLieux, SortRankAndLabel) {
    struct Cas {
        const char* lieu;
        int rang;
        const char* libelle;
    };
    // M and D share rank 1, T has 2, and everything else, the empty place included, falls to 3. An
    // unknown place is its own label, trimmed: "X " gives "X".
    const Cas cas[] = {{"M", 1, "Métropole"}, {"D", 1, "DOM"}, {"T", 2, "TOM"}, {"E", 3, "Etranger"}, {"", 3, ""}, {"X ", 3, "X"}};
    for (const Cas& c : cas) {
        EXPECT_EQ(OrdreTri(QString::fromLatin1(c.lieu)), c.rang) << c.lieu;
        EXPECT_EQ(LibelleLieu(QString::fromLatin1(c.lieu)), QString::fromUtf8(c.libelle)) << c.lieu;
    }
}

TEST_F(Banques, BranchEntryChecksAndStoredValues) {
    // The id is kept for the last row of the table below, which modifies this branch.
    const auto id = Agence(" cl01 ", " credit lyonnais ", "T");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, '|', LIBELLE, '|', CODE_METROPOLE, '|', ORDRE_TRI) FROM AGENCES_BANCAIRES")),
              "CL01|CREDIT LYONNAIS|T|2");
    struct Cas {
        const char* nom;
        AgenceBancaire a;
        int message;
    };
    // The second row shows that the entry is put in upper case before it is compared: cl01 meets
    // the stored CL01. The last row saves that same code under its own id, so a branch is not
    // taken for a duplicate of itself.
    const Cas cas[] = {{"no code", {0, QStringLiteral("  "), QStringLiteral("X"), QStringLiteral("M")}, 81},
                       {"code of another, lower case", {0, QStringLiteral("cl01"), QStringLiteral("AUTRE"), QStringLiteral("M")}, 338},
                       {"no label", {0, QStringLiteral("BNP"), QStringLiteral(" "), QStringLiteral("M")}, 134},
                       {"its own code kept", {id, QStringLiteral("CL01"), QStringLiteral("LCL"), QStringLiteral("D")}, 0}};
    for (const Cas& c : cas) {
        // A copy is needed because the table is const and Enregistrer() writes into the record it
        // is given.
        AgenceBancaire a = c.a;
        // A modification saves what its dialog loaded.
        qor::EmpreinteEnregistrement chargee;
        if (a.id) agences.RechercherDonneesDetail(a.id, &chargee);
        EXPECT_EQ(agences.Enregistrer(a, a.id ? &chargee : nullptr), c.message) << c.nom;
    }
    // 'T' to 'D' moves the rank from 2 to 1.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(LIBELLE, '|', CODE_METROPOLE, '|', ORDRE_TRI) FROM AGENCES_BANCAIRES")),
              "LCL|D|1");
    // Still one row: the three refused creations left nothing, and the modification changed the
    // branch in place.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM AGENCES_BANCAIRES")), 1);
    Agence("SG", "SOCIETE GENERALE", "M");
    // The number given to the grid query is a filter, not the sort rank: LCL (D) and SG (M) both
    // have rank 1, yet 2 finds LCL alone. 0 lets both through.
    EXPECT_EQ(agences.DefinirRequeteGrilleVisu(0).size(), 2u);
    EXPECT_EQ(agences.DefinirRequeteGrilleVisu(1).size(), 1u);
    EXPECT_EQ(agences.DefinirRequeteGrilleVisu(3).size(), 0u);
    EXPECT_EQ(agences.DefinirRequeteGrilleVisu(2).front().libelle, "LCL");
}

// A branch used by a cash-office receipt only cannot be deleted, but can be changed while that
// receipt is on no cash-office slip; an accounting receipt on a slip forbids the change too.
TEST_F(Banques, BranchUseForbidsDeletionAndSlipForbidsChange) {
    struct Cas {
        const char* nom;
        const char* usage;  // what points to the branch (%1)
        int suppression, ouverture;
    };
    // Each usage is a list of statements separated by semicolons, with %1 standing for the branch
    // id. Slip number 0 counts as no slip: that receipt forbids the deletion (220) but leaves the
    // change open, while number 3 forbids both.
    const Cas cas[] = {
        {"unused", "", 0, 0},
        {"cash-office receipt", "INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, AGENCE_BANCAIRE_ID) VALUES (1, %1)", 220, 0},
        {"cash-office receipt on a slip",
         "INSERT INTO BORDEREAUX_CHEQUES_REGIES (BORDEREAU_CHEQUE_VAVUV_ID) VALUES (7); INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, "
         "AGENCE_BANCAIRE_ID, BORDEREAU_CHEQUE_VAVUV_ID) VALUES (1, %1, 7)",
         220, 221},
        {"receipt on slip number 0",
         "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
         "AGENCE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 0)",
         220, 0},
        {"receipt on a slip",
         "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
         "AGENCE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 3)",
         220, 221},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Every case starts again from a prepared base, since the inserts reuse fixed ids such as
        // 1 and 7.
        PreparerBase();
        const auto id = Agence("BNP", "BNP PARIBAS", "M");
        // The text is cut at the semicolons to run one statement at a time, so no value in the
        // table may contain one. Skipping empty parts lets the "unused" case run nothing.
        for (const QString& s : QString::fromLatin1(c.usage).arg(id).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Sql(s);
        // Only the call with true looks at the slips; with false the same branch opens whatever
        // uses it.
        EXPECT_EQ(agences.ControlerOuverture(id, true), c.ouverture);
        EXPECT_EQ(agences.ControlerOuverture(id, false), 0);
        AgenceBancaire a{id, QStringLiteral("BNP"), QStringLiteral("BNP NEUILLY"), QStringLiteral("M")};
        qor::EmpreinteEnregistrement chargee;
        agences.RechercherDonneesDetail(id, &chargee);
        // Saving gives the same verdict as opening for a change, so the rule holds even if the
        // slip appeared after the dialog was opened.
        EXPECT_EQ(agences.Enregistrer(a, &chargee), c.ouverture);
        // Deletion comes last because it succeeds for the unused branch; the count then tells a
        // deletion from a refusal that kept the row.
        EXPECT_EQ(agences.Supprimer(id), c.suppression);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM AGENCES_BANCAIRES")), c.suppression ? 1 : 0);
    }
    // An id that matches no branch is reported even when no change is intended.
    EXPECT_EQ(agences.ControlerOuverture(424242, false), 219);
}

TEST_F(Banques, TownsLikeBranchesWithTheirOwnMessages) {
    VilleBancaire v{0, QStringLiteral(" lyo "), QStringLiteral(" lyon "), };
    ASSERT_EQ(villes.Enregistrer(v), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, '|', LIBELLE) FROM VILLES_BANCAIRES")), "LYO|LYON");
    VilleBancaire doublon{0, QStringLiteral("Lyo"), QStringLiteral("LYON 2")};
    // A duplicate town has its own number, 331 where a branch gives 338, whereas a missing label
    // is 134 for both.
    EXPECT_EQ(villes.Enregistrer(doublon), 331);
    VilleBancaire vide{0, QStringLiteral("PAR"), QString()};
    EXPECT_EQ(villes.Enregistrer(vide), 134);
    // One receipt on a slip is enough to forbid both the deletion and the change of the town; v.id
    // was filled by the first save.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "VILLE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 2)").arg(v.id));
    EXPECT_EQ(villes.Supprimer(v.id), 222);
    EXPECT_EQ(villes.ControlerOuverture(v.id, true), 223);
    // The refused duplicate, the refused empty label and the refused deletion leave the single
    // town as it was.
    EXPECT_EQ(villes.DefinirRequeteGrilleVisu().size(), 1u);
}

// A modification given nothing of what its dialog loaded has nothing to compare: refused as a change
// by another user is (229), the stored row kept, for a branch as for a town.
TEST_F(Banques, AModificationWithoutWhatItsDialogLoadedIsRefused) {
    const auto agence = Agence("BNP", "BNP PARIBAS", "M");
    VilleBancaire ville{0, QStringLiteral("LYO"), QStringLiteral("LYON")};
    ASSERT_EQ(villes.Enregistrer(ville), 0);
    struct Cas {
        const char* nom;
        // Wrapping each save in a function lets branch and town go through the same loop, with the
        // fingerprint as the only thing that varies.
        std::function<int(qor::EmpreinteEnregistrement*)> enregistrer;
        const char* relu;
    };
    const Cas cas[] = {
        {"branch",
         [&](qor::EmpreinteEnregistrement* e) {
             // The label and the place both differ from the stored ones, so a save that went
             // through would show when the row is read again.
             AgenceBancaire a{agence, QStringLiteral("BNP"), QStringLiteral("BNP NEUILLY"), QStringLiteral("D")};
             return agences.Enregistrer(a, e);
         },
         "SELECT CONCAT(LIBELLE, '|', CODE_METROPOLE) FROM AGENCES_BANCAIRES"},
        {"town",
         [&](qor::EmpreinteEnregistrement* e) {
             VilleBancaire v{ville.id, QStringLiteral("LYO"), QStringLiteral("LYON 2")};
             return villes.Enregistrer(v, e);
         },
         "SELECT LIBELLE FROM VILLES_BANCAIRES"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString avant = Texte(QString::fromLatin1(c.relu));
        // A fingerprint that was never filled must be treated like a null pointer: there is
        // nothing in it to compare the row with.
        qor::EmpreinteEnregistrement jamaisChargee;
        EXPECT_EQ(c.enregistrer(nullptr), 229);
        EXPECT_EQ(c.enregistrer(&jamaisChargee), 229);
        EXPECT_EQ(Texte(QString::fromLatin1(c.relu)), avant);
        // A refusal must also close its transaction, or the next save on this connection would
        // start inside it.
        EXPECT_FALSE(poste.dm->InTransaction());
    }
}

// Two users create one code at once: one row, and the second is told the code is taken.
// A read or a write the base refuses leaves, as an information entry, the operation's text after the
// program's prefix and the cause, tagged with the module and the operation; the error goes on.
TEST_F(Banques, FailedOperationsAreLoggedWithTheirText) {
    // The rows are created while the tables still bear their names; their ids serve for the calls
    // that must fail later.
    const std::int64_t agence = Agence("BNP", "BNP PARIBAS", "M");
    VilleBancaire ville{0, QStringLiteral("PAR"), QStringLiteral("PARIS")};
    ASSERT_EQ(villes.Enregistrer(ville), 0);
    struct Ligne {
        char niveau;
        QString texte, tag;
    };
    std::vector<Ligne> journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) { journal.push_back({niveau, texte, tag}); });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Renaming waits for any transaction still using the tables. The ten-second limit makes a
    // forgotten one fail the test instead of hanging it.
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    // With both tables gone under their usual names, each read and write below is refused by the
    // server, which gives a real error to log.
    admin->Execute("RENAME TABLE AGENCES_BANCAIRES TO AGENCES_BANCAIRES_ABSENTES, VILLES_BANCAIRES TO VILLES_BANCAIRES_ABSENTES");
    // The destructor gives the tables their names back however the test ends, including when an
    // ASSERT leaves it early. The object is declared after admin and so destroyed before it, while
    // the connection is still open.
    struct Remise {
        db::Connection* admin;
        ~Remise() {
            admin->Execute("RENAME TABLE AGENCES_BANCAIRES_ABSENTES TO AGENCES_BANCAIRES, "
                           "VILLES_BANCAIRES_ABSENTES TO VILLES_BANCAIRES");
        }
    } remise{admin.get()};
    AgenceBancaire a{agence, QStringLiteral("BNP"), QStringLiteral("BNP PARIS"), QStringLiteral("M")};
    const QString prefixe = currentProgram().longLogPrefix;
    struct Cas {
        std::function<void()> faire;
        const char* texte;
        const char* tag;
    };
    // The tag does not always bear the name of the method called: Enregistrer() logs under
    // MettreAJourAgenceBancaire and Supprimer() under SupprimerAgenceBancaire or
    // SupprimerVilleBancaire.
    const Cas cas[] = {
        {[&] { (void)agences.DefinirRequeteGrilleVisu(0); },
         "Erreur lors de la construction de la requête de recherche des données  pour l'alimentation de la grille de "
         "visualisation des agences bancaires",
         "TdmAgencesBancaires.DefinirRequeteGrilleVisu"},
        {[&] { (void)agences.RechercherDonneesDetail(agence); },
         "Erreur lors de la construction de la requête de recherche des données  pour l'alimentation de l'écran de "
         "détail des agences bancaires",
         "TdmAgencesBancaires.RechercherDonneesDetail"},
        {[&] { (void)agences.RechercherExistanceCode(0, QStringLiteral("BNP")); },
         "Erreur lors de la construction de la requête de recherche du code.", "TdmAgencesBancaires.RechercherExistanceCode"},
        {[&] { (void)agences.Enregistrer(a); }, "Erreur lors de la mise à jour de l'agence bancaire sélectionnée : ",
         "TdmAgencesBancaires.MettreAJourAgenceBancaire"},
        {[&] { (void)agences.Supprimer(agence); }, "Erreur lors de la suppression de l'agence bancaire sélectionnée : ",
         "TdmAgencesBancaires.SupprimerAgenceBancaire"},
        {[&] { (void)villes.DefinirRequeteGrilleVisu(); },
         "Erreur lors de la construction de la requête de recherche des données  pour l'alimentation de la grille de "
         "visualisation des villes bancaires",
         "TdmVillesBancaires.DefinirRequeteGrilleVisu"},
        {[&] { (void)villes.Supprimer(ville.id); }, "Erreur lors de la suppression de la ville bancaire sélectionnée : ",
         "TdmVillesBancaires.SupprimerVilleBancaire"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tag);
        // Emptied for each case, so that the entry read below belongs to the call just made.
        journal.clear();
        // Logging must not swallow the error: the caller still receives it.
        EXPECT_ANY_THROW(c.faire());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().niveau, 'I');
        // Only the start of the entry is compared, because the cause that follows is worded by the
        // database.
        const QString attendu = prefixe + QString::fromUtf8(c.texte);
        EXPECT_TRUE(journal.back().texte.startsWith(attendu)) << journal.back().texte.toStdString();
        EXPECT_GT(journal.back().texte.size(), attendu.size());  // the cause follows
        EXPECT_EQ(journal.back().tag, QString::fromLatin1(c.tag));
    }
    // The data module belongs to the fixture and outlives journal, which the log function holds by
    // reference, so the function is taken off before the test returns.
    poste.dm->SetLog(nullptr);
}

// The first user inserts CIC and has not committed when the second, in another thread, saves
// "cic". The second must end with message 338, the ordinary one for a code already taken, and not
// with a database error.
TEST_F(Banques, TwoUsersCreateOneCode) {
    // The second user needs a workstation of its own: the save has to run on another connection,
    // outside the transaction opened below.
    Poste autre;
    TdmAgencesBancaires deux(*autre.dm, Contexte());
    // -1 is not an answer expected of Enregistrer(), so it would show that the thread never stored
    // its result.
    int message = -1;
    {
        qor::TransactionGuard trans(*poste.dm);
        qor::db::Run(poste.dm->MyConnection(),
                     QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE) VALUES (5, 'CIC', 'CIC')"));
        std::thread t([&] {
            AgenceBancaire a{0, QStringLiteral("cic"), QStringLiteral("CIC LYON"), QStringLiteral("M")};
            message = deux.Enregistrer(a);
        });
        // Leaves the thread time to reach its save while the first row is still uncommitted. If it
        // is slower than that, it finds the committed row and the expected message is the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The commit has to come before the join: the thread may be waiting for the lock this
        // transaction holds, and joining first would make each wait for the other. message is read
        // only after the join.
        trans.Commit();
        t.join();
    }
    EXPECT_EQ(message, 338);
    // GROUP_CONCAT gathers every label, so a second row would show up beside the first.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(LIBELLE) FROM AGENCES_BANCAIRES")), "CIC");
}

namespace {

QString TextePdf(const std::unique_ptr<qor::report::Report>& etat) {
    // Laying out text needs a QGuiApplication, created here if the process has none. It is kept
    // until the process ends, and argc and argv are static because Qt goes on referring to them
    // after the constructor returns.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_bank_lists";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/etat.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    // simplified() turns each run of blanks and line breaks into one blank, so the columns of a
    // row can be searched as "BNP BNP PARIBAS Métropole" whatever their spacing on the page.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

qor::TEntetePage Entete() {
    qor::TEntetePage e;
    e.academie = QStringLiteral("Paris");
    e.exercice = 2018;
    e.etablissementId = kEtab;
    e.patronyme = QStringLiteral("COLLEGE DES BANQUES");
    e.dateTravail = QDate(2018, 6, 15);
    return e;
}

}  // namespace

TEST_F(Banques, BranchAndTownListsPrinted) {
    // Inserted directly, without the module, so the rank is given by hand and has to suit the
    // place: 1 for M, 2 for T.
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                       "(1, 'BNP', 'BNP PARIBAS', 'M', 1), (2, 'BRED', 'BRED NOUMEA', 'T', 2)"));
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'LYO', 'LYON')"));
    auto q = RechercherDonneesReportAgences(*poste.dm, 0);
    const QString a = TextePdf(CreerEtatAgences(*q, Entete()));
    EXPECT_TRUE(a.contains(QStringLiteral("AGENCES BANCAIRES")));
    EXPECT_TRUE(a.contains(QString::fromUtf8("BNP BNP PARIBAS Métropole"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("BRED BRED NOUMEA TOM")));
    EXPECT_TRUE(a.contains(QStringLiteral("Page"))) << a.toStdString();
    // A filter that leaves BNP out must still give a report that can be built and rendered.
    q = RechercherDonneesReportAgences(*poste.dm, 4);
    EXPECT_FALSE(TextePdf(CreerEtatAgences(*q, Entete())).contains(QStringLiteral("BNP")));
    q = RechercherDonneesReportVilles(*poste.dm);
    const QString v = TextePdf(CreerEtatVilles(*q, Entete()));
    EXPECT_TRUE(v.contains(QStringLiteral("VILLES BANCAIRES")));
    EXPECT_TRUE(v.contains(QStringLiteral("LYO LYON")));
}

// A long list: 57 ruled rows on a page, the 57th closing the page's table with its rule, and the
// summary closing the last page's.
TEST_F(Banques, LongTownListClosesEachPageOnItsFiftySeventhRow) {
    // The label is padded to three digits, VILLE 001 to VILLE 070, so that its text order is the
    // number order; the bare codes would put V10 before V2. Seventy towns fill one page of 57 and
    // leave 13 for the second.
    for (int i = 1; i <= 70; ++i)
        Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (%1, 'V%1', 'VILLE %2')")
                .arg(i)
                .arg(i, 3, 10, QLatin1Char('0')));
    auto q = RechercherDonneesReportVilles(*poste.dm);
    auto etat = CreerEtatVilles(*q, Entete());
    const auto document = etat->render();
    // ASSERT, because the loop below reads pages 0 and 1 and must not run on a shorter document.
    ASSERT_EQ(document->pageCount(), 2);
    // The horizontal rules across the table (145 mm, its whole width) on each page, and the
    // page of the 57th and of the last town.
    std::vector<std::vector<double>> regles(2);
    std::vector<int> bas57, basDernier;
    for (int p = 0; p < 2; ++p)
        for (const qor::report::Element& e : document->page(p).elements) {
            // Only flat lines as wide as the table are kept, which leaves out any shorter or
            // vertical line. Positions are floating-point millimetres, hence the tolerance of 0.01
            // instead of an equality.
            if (e.kind == qor::report::Element::Kind::Line && qAbs(e.rect.top() - e.rect.bottom()) < 0.01 &&
                qAbs(e.rect.width() - 145) < 0.01)
                regles[static_cast<std::size_t>(p)].push_back(e.rect.top());
            // The page is noted each time the label is met, so comparing with a list of one page
            // also proves that the town is printed once only.
            if (e.kind == qor::report::Element::Kind::Text && e.text == QStringLiteral("VILLE 057")) bas57.push_back(p);
            if (e.kind == qor::report::Element::Kind::Text && e.text == QStringLiteral("VILLE 070")) basDernier.push_back(p);
        }
    EXPECT_EQ(bas57, std::vector<int>{0});
    EXPECT_EQ(basDernier, std::vector<int>{1});
    EXPECT_EQ(regles[0].size(), 1u);  // under the 57th row
    EXPECT_EQ(regles[1].size(), 1u);  // the summary's
}
