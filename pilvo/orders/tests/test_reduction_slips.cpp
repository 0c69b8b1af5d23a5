// The generation of reduction slips on seeded items: reduction entries, runs of negative
// corrections, credit notes gathered by their invoices' revenue order, numbers handed out from the
// top of the block, the refusal of a credit note on an unordered invoice; then the grid, the printed
// list and the extraction files agreeing on one slip.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/orders/reduction/reduction_slips.h"
#include "pilvo/orders/tests/slips_fixture.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

using namespace qor;
using namespace qor::pilvo::orders;
using namespace qor::pilvo::orders::testing;

namespace {

// Lines 1 AP 7067, 2 AP 7068, 3 SRH 7067, 4 VS 7067; revenue orders 501 and 502 already issued.
void CreerBudget() {
    // Sets up the tables that the helpers below fill. Tests rely on the fixed ids given here, so
    // changing one changes the expected orders.
    CreerNomenclature({"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                       "ANNULS_RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "CLIENTS_MEMOIRE",
                       "FACTURES_EXT", "AVOIRS_EXT", "RECEPTIONS", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES",
                       "BORDEREAUX", "REJETS"});
    // Service 11 is AP, 12 is VS and 13 is SRH; account 1 is 7067 and 2 is 7068. Ids and codes do
    // not sort alike: SRH (13) comes before VS (12) by code. Each line starts with gross revenues
    // of 100, the value that the counter check looks for later.
    Sql("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_BRUTES) VALUES (1, 11, 1, 100), "
        "(2, 11, 2, 100), (3, 13, 1, 100), (4, 12, 1, 100)");
    // These are the orders that mémoires, corrections and invoices point to through their `ordre`
    // argument.
    Sql("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES "
        "(501, '0750001A', 1, 100), (502, '0750001A', 2, 100)");
}

// Adds a reduction entry whose texts derive from its id, so an expected order shows which entry
// made it: id 3 gives DEB3, RED3 and note3.
void Saisie(int id, int imputation, const char* montant, int pieces = 1, const char* etab = "0750001A") {
    db::Run(Base(),
            QStringLiteral("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ETABLISSEMENT_ID, IMPUTATION_ID, "
                           "MONTANT, DEBITEUR, REFERENCE, NB_PIECES, COMMENTAIRE) VALUES (:ID, :E, :I, :M, :D, :R, :P, :C)"),
            {{"ID", id}, {"E", QString::fromLatin1(etab)}, {"I", imputation}, {"M", M(montant)},
             {"D", QStringLiteral("DEB%1").arg(id)}, {"R", QStringLiteral("RED%1").arg(id)}, {"P", pieces},
             {"C", QStringLiteral("note%1").arg(id)}});
}

// Adds a printed mémoire of 100 without prior revenue. An `ordre` of 0 is stored as NULL, meaning
// no revenue order yet. The number is the id, and the order text is CMD followed by it.
void Memoire(int id, int imputation, int client, int ordre) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, CLIENT_MEMOIRE_ID, "
                           "IMPUTATION_ID, EDITION, RECETTE_PREALABLE, ORDRE_RECETTES_ID) "
                           "VALUES (:ID, '0750001A', :N, :C, 100, :CL, :I, 'O', 'N', :O)"),
            {{"ID", id}, {"N", id}, {"C", QStringLiteral("CMD%1").arg(id)}, {"CL", client}, {"I", imputation},
             {"O", ordre ? db::Value(ordre) : db::Value()}});
}

// Adds a printed correction. A negative amount is a reduction. `prealable` set to "O" or a
// non-zero `ordreRecette` makes it one that reduction slips leave waiting.
void Rectif(int id, int memoire, const char* montant, const char* prealable = "N", int ordreRecette = 0) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, "
                           "EDITION, RECETTE_PREALABLE, ORDRE_RECETTES_ID) VALUES (:ID, :ME, :N, :M, '0750001A', 'O', :P, :O)"),
            {{"ID", id}, {"ME", memoire}, {"N", id}, {"M", M(montant)}, {"P", QString::fromLatin1(prealable)},
             {"O", ordreRecette ? db::Value(ordreRecette) : db::Value()}});
}

// An invoice on one budget line (its line has the invoice's id), ordered by `ordre` (0: none).
void Facture(int id, int imputation, int ordre) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, "
                           "ORDRE_RECETTES_ID) VALUES (:ID, '0750001A', :N, 100, :D, :O)"),
            {{"ID", id}, {"N", QStringLiteral("F%1").arg(id)}, {"D", QStringLiteral("CLIENT%1").arg(id)},
             {"O", ordre ? db::Value(ordre) : db::Value()}});
    // Giving the line the invoice's id lets Avoir take an invoice id and store it as
    // RECETTE_IMPUTATION_ID.
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
                           "VALUES (:ID, :F, :I, 100)"),
            {{"ID", id}, {"F", id}, {"I", imputation}});
}

// Adds a credit note on an invoice made by Facture, which must exist first. Its amount is
// positive, unlike a correction's. Reception 1 is the confirmed one and 2 the unconfirmed one.
void Avoir(int id, int facture, const char* montant, int pieces = 1, int reception = 1) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, NUMERO, RECETTE_IMPUTATION_ID, MONTANT, RECEPTION_ID, "
                           "NB_PIECES, COMMENTAIRE) VALUES (:ID, :N, :L, :M, :R, :P, :C)"),
            {{"ID", id}, {"N", id}, {"L", facture}, {"M", M(montant)}, {"R", reception}, {"P", pieces},
             {"C", QStringLiteral("av%1").arg(id)}});
}

// Gives a slip's orders by number, as in "1 I DEB3|RED3 9.00 1/1 note3": number, origin, debtor,
// reference, amount, pieces, modified pieces, comment. An order without comment ends with a space,
// which the expected texts must keep.
QStringList Ordres(std::int64_t bordereau) {
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT NUMERO, ORIGINE, DEBITEUR, REFERENCE, MONTANT, NB_PIECES, "
                                              "NB_PIECES_MODIFIE, COMMENTAIRE FROM ORDRES_ANNUL_RECETTES WHERE BORDEREAU_ID = :B "
                                              "ORDER BY NUMERO"),
                               {{"B", bordereau}});
    QStringList l;
    for (q->First(); !q->Eof(); q->Next())
        l << QStringLiteral("%1 %2 %3|%4 %5 %6/%7 %8")
                 .arg(q->FieldByName("NUMERO").AsString(), q->FieldByName("ORIGINE").AsString(),
                      q->FieldByName("DEBITEUR").AsString(), q->FieldByName("REFERENCE").AsString(),
                      q->FieldByName("MONTANT").AsCurrency().toString(2), q->FieldByName("NB_PIECES").AsString(),
                      q->FieldByName("NB_PIECES_MODIFIE").AsString(), q->FieldByName("COMMENTAIRE").AsString());
    return l;
}

// Counts the items of the three tables that have no reduction order, whatever the reason. Another
// establishment's entries and positive corrections count too, so the result need not be zero after
// a successful generation.
std::int64_t EnAttente() {
    return Entier("SELECT (SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES WHERE ORDRE_ANNUL_RECETTE_ID IS NULL) + "
                  "(SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE ORDRE_ANNUL_RECETTE_ID IS NULL) + "
                  "(SELECT COUNT(*) FROM AVOIRS_EXT WHERE ORDRE_ANNUL_RECETTE_ID IS NULL)");
}

// Gives each test a new budget, a program state and a reduction module, and records the log. Tests
// add their items through the helpers above and then generate.
class BordereauxReduction : public ::testing::Test {
  protected:
    // The tables are created before the program state, and the state before the module built on
    // it.
    void SetUp() override {
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        // Each entry is kept as "text|tag"; the leading character is dropped. The callback writes
        // to this fixture, which therefore has to outlive the state.
        state->dm->SetLog([this](char, const QString& texte, const QString& tag) { logs << texte + QLatin1Char('|') + tag; });
        dm = std::make_unique<TdmBordereauxReduction>(*state->dm, state->Context());
    }
    // Reverse order of SetUp: the module was built on the state's data module, so it goes first.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Generates with an accepted print and returns the slip's id. The check is EXPECT because
    // gtest's ASSERT macros return without a value and do not compile in a function that returns
    // one; a caller therefore still gets an id after a failure.
    std::int64_t Generer() {
        const TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
        EXPECT_EQ(r.issue, TIssueGeneration::Cree) << r.message.toStdString();
        return r.bordereauId;
    }
    // Declared before dm, so that it would also be destroyed after it if TearDown did not run.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmBordereauxReduction> dm;
    QStringList logs;
};

// One row of the table test below: the items to insert, the orders expected from them and how many
// items must remain.
struct Cas {
    const char* nom;
    // A function and not ready data, since the inserts must wait until the base has been recreated
    // for this case.
    std::function<void()> items;
    QStringList ordres;
    // Left at 0 by a case in which every item is ordered.
    int enAttente = 0;
};

}  // namespace

// Runs each case on a base of its own and compares the stored orders, the items left and the
// budget counters.
TEST_F(BordereauxReduction, ItemsMakeTheirOrdersNumberedByServiceAndAccount) {
    const std::vector<Cas> cas = {
        {"reduction entries, one order each, by service code then account; another establishment's waits",
         [] {
             // Inserted against the expected order: entry 1 is on SRH, entry 2 on AP 7068, entry 3
             // on AP 7067. Numbers 1 to 3 go to entries 3, 2 and 1, so they cannot come from the
             // insertion order.
             Saisie(1, 3, "5.00", 2);
             Saisie(2, 2, "7.00", 3);
             Saisie(3, 1, "9.00", 1);
             Saisie(4, 1, "1.00", 1, "0750002B");
         },
         {"1 I DEB3|RED3 9.00 1/1 note3", "2 I DEB2|RED2 7.00 3/3 note2", "3 I DEB1|RED1 5.00 2/2 note1"},
         1},
        {"three negative corrections of two mémoires of one revenue order, one of a mémoire without order; "
         "positive, prior-revenue and revenue-ordered corrections wait",
         [] {
             // Corrections 1, 2 and 3 share revenue order 501 and make one order of 3.00 + 4.00 +
             // 0.50 = 7.50. It has 4 pieces for three corrections, one more than its items.
             // Correction 4 stands alone, so it keeps its own debtor and reference and adds no
             // piece. Corrections 5, 6 and 7 are the three left waiting.
             Memoire(1, 4, 1, 501);
             Memoire(2, 4, 2, 501);
             Memoire(3, 1, 2, 0);
             Rectif(1, 1, "-3.00");
             Rectif(2, 2, "-4.00");
             Rectif(3, 1, "-0.50");
             Rectif(4, 3, "-2.00");
             Rectif(5, 1, "6.00");
             Rectif(6, 1, "-6.00", "O");
             Rectif(7, 2, "-6.00", "N", 502);
         },
         {"1 M MARTIN|CMD3 2.00 1/1 ", "2 M DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 7.50 4/4 "},
         3},
        {"one credit note; an unconfirmed reception's neither ordered nor blocking",
         [] {
             // Invoice 2 has no revenue order, which would stop the generation if note 8 took
             // part. Its reception is 2, so it is passed over and only counted as waiting. The
             // reference F1/7 joins the invoice's number and the note's.
             Facture(1, 3, 501);
             Facture(2, 1, 0);
             Avoir(7, 1, "12.00", 2);
             Avoir(8, 2, "3.00", 1, 2);
         },
         {"1 E CLIENT1|F1/7 12.00 2/2 av7"},
         1},
        {"two identical credit notes on one invoice; two notes on two invoices of one revenue order",
         [] {
             // Notes 7 and 8 share one invoice, so their order keeps the reference F1: 10.00 +
             // 10.00 = 20.00, with 1 + 2 + 1 = 4 pieces. Notes 9 and 10 are on two invoices of
             // revenue order 502, so the reference points to the statement: 4.00 + 5.00 = 9.00,
             // with 1 + 1 + 1 = 3 pieces.
             Facture(1, 3, 501);
             Facture(2, 1, 502);
             Facture(3, 2, 502);
             Avoir(7, 1, "10.00", 1);
             Avoir(8, 1, "10.00", 2);
             Avoir(9, 2, "4.00", 1);
             Avoir(10, 3, "5.00", 1);
         },
         {"1 E DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 9.00 3/3 ", "2 E DIVERS DEBITEURS|F1 20.00 4/4 "}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // gtest calls SetUp once per test, not once per case, so the loop renews the base itself;
        // otherwise the items and numbers of one case would run into the next. The recorded log is
        // not emptied.
        TearDown();
        SetUp();
        c.items();
        const std::int64_t b = Generer();
        // A failure here leaves the whole test, so the later cases are not run.
        ASSERT_NE(b, -1);
        EXPECT_EQ(Ordres(b), c.ordres);
        // Proves that the items not expected in an order were left alone, which the list of orders
        // cannot show.
        EXPECT_EQ(EnAttente(), c.enAttente);
        // Nothing moves the budget lines' counters.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS WHERE RECETTES_BRUTES <> 100 OR ANNULATIONS_RECETTES <> 0"), 0);
    }
}

// Goes from an empty base to a second slip, checking the tree, the slip's number, the orders'
// numbers and the totals carried over.
TEST_F(BordereauxReduction, NumbersRunOnAcrossSlipsAndTheTreeListsSlipsWithOrders) {
    // With no slip at all, the tree still has its node for the waiting items.
    const TNoeudArbre vide = dm->ConstruireArbreBordereaux();
    EXPECT_EQ(vide.libelle, QStringLiteral("Bordereaux Réductions Recettes"));
    ASSERT_EQ(vide.enfants.size(), 1u);
    EXPECT_EQ(vide.enfants[0].libelle, QStringLiteral("En attente d'édition"));

    // Nothing pending: no slip is left and its number stays free.
    TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
    // The print would have been accepted, so this outcome means that there was nothing to order.
    EXPECT_EQ(r.issue, TIssueGeneration::Aucune);
    EXPECT_EQ(r.message, QStringLiteral("Il n'y a aucune réduction de recettes en attente d'édition."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);

    // Revenue slips and other establishments' reduction slips do not count; the first has orders 1 to 7.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, DATE_MANDATEMENT) VALUES "
        "(900, '0750001A', 1, 'AR', '2024-02-01', '2024-02-01'), (901, '0750001A', 5, 'RC', NULL, NULL), "
        "(902, '0750002B', 8, 'AR', NULL, NULL)");
    // Seven orders of 1.00, the last with 2 modified pieces and the others with 1. The uneven
    // count tells a sum of pieces from a count of orders.
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, "
        "NB_PIECES_MODIFIE) VALUES (801, '0750001A', 1, 900, 1, 1), (802, '0750001A', 2, 900, 1, 1), "
        "(803, '0750001A', 3, 900, 1, 1), (804, '0750001A', 4, 900, 1, 1), (805, '0750001A', 5, 900, 1, 1), "
        "(806, '0750001A', 6, 900, 1, 1), (807, '0750001A', 7, 900, 1, 2)");
    // One entry each on SRH 7067, AP 7067 and AP 7068, again not in the order of their future
    // numbers.
    Saisie(1, 3, "5.00");
    Saisie(2, 1, "7.00");
    Saisie(3, 2, "9.00");
    const std::int64_t b = Generer();
    // The highest number that counts is slip 900's 1, which gives 2. Counting slip 901 would give
    // 6, and counting slip 902 would give 9.
    EXPECT_EQ(Entier("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B", {{"B", b}}), 2);
    // The orders' numbers carry on after 7 instead of starting again with the slip.
    EXPECT_EQ(Ordres(b), (QStringList{"8 I DEB2|RED2 7.00 1/1 note2", "9 I DEB3|RED3 9.00 1/1 note3",
                                      "10 I DEB1|RED1 5.00 1/1 note1"}));
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS, "
                                              "DATE_EDITION FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                               {{"B", b}});
    // Seven times 1.00, without the new slip's own 21.00.
    EXPECT_EQ(q->FieldByName("TOTAL_ANTERIEURS").AsCurrency(), M("7.00"));
    // 6 × 1 + 2 = 8. The seeded orders fill in only NB_PIECES_MODIFIE, so that is the column
    // summed.
    EXPECT_EQ(q->FieldByName("TOTAL_NB_PIECES_ANTERIEURS").AsInteger(), 8);
    // No order was rejected, and the total is then null and not zero.
    EXPECT_TRUE(q->FieldByName("TOTAL_REJETS").IsNull());
    EXPECT_EQ(q->FieldByName("DATE_EDITION").AsDate(), QDate(2024, 3, 15));

    const TNoeudArbre arbre = dm->ConstruireArbreBordereaux();
    // The waiting node and two slips; 901 and 902 are absent.
    ASSERT_EQ(arbre.enfants.size(), 3u);
    EXPECT_EQ(arbre.enfants[1].libelle, QStringLiteral("2 du 15/03/2024 (Edité)"));
    // 5.00 + 7.00 + 9.00.
    EXPECT_EQ(arbre.enfants[1].noeud.Montant, M("21.00"));
    // Slip 900 comes last because newer slips are listed first.
    EXPECT_EQ(arbre.enfants[2].noeud.BordereauID, 900);
}

// A credit note on an invoice that was never ordered stops everything: the other pending items
// stay pending, no slip and no number is used, and the log says which note.
TEST_F(BordereauxReduction, ACreditNoteOnAnUnorderedInvoiceKeepsNothing) {
    // The entry and note 7 could be ordered on their own. Only note 8, on an invoice without
    // revenue order and in the confirmed reception, is in the way. This shows that the refusal
    // covers the whole slip and not just the faulty item.
    Saisie(1, 3, "5.00");
    Facture(1, 3, 501);
    Facture(2, 1, 0);
    Avoir(7, 1, "12.00");
    Avoir(8, 2, "3.00");
    const TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
    EXPECT_EQ(r.issue, TIssueGeneration::Erreur);
    EXPECT_EQ(r.message, QStringLiteral("Impossible de générer un nouveau bordereau de réductions de recettes : consultez "
                                        "le Log pour avoir plus de détails sur le problème rencontré."));
    // Two entries in this order: the cause with the note's number, then the failure of the
    // generation as a whole. The user's message only refers to this log.
    EXPECT_EQ(logs, (QStringList{
                        "PILVO : L'ordre de recette correspondant à la facture n'a pas été édité. (avoir n° 8)|"
                        "TdmBordereauxReduction.GenererOrdreAvenant",
                        "PILVO : Erreur à la génération d'un nouveau bordereau de réductions de recettes : Ordre de recette "
                        "de facture non édité.|TfrmVisuBordereauxReduction.EditionBordereau"}));
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX") + Entier("SELECT COUNT(*) FROM ORDRES_ANNUL_RECETTES"), 0);
    // The entry and the two credit notes.
    EXPECT_EQ(EnAttente(), 3);

    // Closing the preview without printing keeps nothing either.
    Sql("DELETE FROM AVOIRS_EXT WHERE AVOIR_EXT_ID = 8");
    // With note 8 gone the generation would succeed, so the answer false is the only reason why
    // nothing is kept.
    EXPECT_EQ(dm->EditionBordereau([](std::int64_t) { return false; }).issue, TIssueGeneration::NonImprime);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);
    // The entry and note 7 are available for a later slip.
    EXPECT_EQ(EnAttente(), 2);
}

// Two users generate at once: the second is told another user is generating and keeps nothing.
TEST_F(BordereauxReduction, TwoUsersGeneratingAtOnce) {
    // A single item, so that a second slip made by mistake would show in the counts below.
    Saisie(1, 3, "5.00");
    // A second program state with a module of its own plays the other user on the same base.
    qor::testing::ProgramState autre;
    TdmBordereauxReduction dmAutre(*autre.dm, autre.Context());
    std::int64_t premier = -1;
    TResultatGeneration second;
    // A fatal failure inside a helper only returns from that helper; this macro stops the test as
    // well, before the two results are read.
    ASSERT_NO_FATAL_FAILURE(GenererEnConcurrence(*state->dm, *dm, *autre.dm, dmAutre, premier, second));
    EXPECT_EQ(second.issue, TIssueGeneration::Concurrence);
    EXPECT_EQ(second.message, TexteConcurrenceReductions());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    // The order belongs to the first user's slip, so the refused attempt took nothing from it.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_ANNUL_RECETTES WHERE BORDEREAU_ID = :B", {{"B", premier}}), 1);
}

namespace {

// Runs a program and returns its standard output, read as UTF-8. Arguments go as a list and not
// through a shell, so the XPath quotes and brackets need no escaping. A program that cannot start,
// or that takes over 60 seconds, fails the first check.
QString Executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a selection of the given type. Operators and criteria are filled in for every type,
// though the tests add conditions only to advanced ones; the position of a criterion in this list
// is what a condition refers to.
TSelectionOrdres Selection(int type, const QString& valeur = QString()) {
    TSelectionOrdres s;
    s.type = type;
    s.valeur = valeur;
    s.operateurs = CreerOperateurs();
    s.criteres = TdmBordereauxReduction::CriteresSelection(QStringLiteral("0750001A"));
    return s;
}

}  // namespace

// One slip: an entry of 12.50, an order of two corrections on two budget lines, an order of two
// identical credit notes, and a rejected order of one note of 12.51.
TEST_F(BordereauxReduction, GridListAndExtractionAgree) {
    // Amounts chosen to tell selections apart: 12.50 and 12.51 differ by one cent. All four orders
    // make 52.01, and 39.50 without the rejected one.
    Saisie(1, 1, "12.50");
    // The two mémoires share revenue order 501 but sit on different budget lines, VS 7067 and AP
    // 7068, so their corrections make one order with two lines.
    Memoire(1, 4, 1, 501);
    Memoire(2, 2, 2, 501);
    Rectif(1, 1, "-3.00");
    Rectif(2, 2, "-4.00");
    Facture(1, 3, 501);
    Facture(2, 3, 502);
    Avoir(7, 1, "10.00");
    Avoir(8, 1, "10.00");
    Avoir(9, 2, "12.51");
    const std::int64_t b = Generer();
    EXPECT_EQ(Ordres(b), (QStringList{"1 I DEB1|RED1 12.50 1/1 note1", "2 M DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 7.00 3/3 ",
                                      "3 E DIVERS DEBITEURS|F1 20.00 3/3 ", "4 E CLIENT2|F2/9 12.51 1/1 av9"}));
    Sql("INSERT INTO REJETS (REJET_ID) VALUES (1)");
    // Rejects the order of 12.51 after the generation. From here on it must be listed everywhere
    // but left out of the totals.
    Sql("UPDATE ORDRES_ANNUL_RECETTES SET REJET_ID = 1 WHERE NUMERO = 4");

    // Runs the grid for a selection and returns one text per order. The total is cleared first, so
    // that a value left by the previous selection cannot pass for a new one.
    const auto grille = [&](const TSelectionOrdres& s) {
        dm->TotalGrille = Currency();
        dm->DefinirRequeteGrilleVisu(s);
        QStringList l;
        EXPECT_TRUE(dm->tqGrilleVisu.Active());
        // The check above is not fatal, so an inactive dataset is left here before any of its rows
        // is read.
        if (!dm->tqGrilleVisu.Active()) return l;
        db::Dataset& q = dm->tqGrilleVisu;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("NO_ORDRE").AsString() + QLatin1Char(' ') + q.FieldByName("MONTANT").AsCurrency().toString(2) +
                     QLatin1Char(' ') + TdmBordereauxReduction::OrigineGrilleGetText(q.FieldByName("ORIGINE").AsString());
        return l;
    };
    // Runs the printed list for the same selection. Unlike the grid, this query is opened and
    // closed by the caller.
    const auto liste = [&](const TSelectionOrdres& s) {
        dm->DefinirRequeteEditionListe(s);
        dm->tqEditionListe.Open();
        Currency t;
        QStringList l;
        for (dm->tqEditionListe.First(); !dm->tqEditionListe.Eof(); dm->tqEditionListe.Next()) {
            db::Dataset& q = dm->tqEditionListe;
            l << q.FieldByName("COLUMN4").AsString() + QLatin1Char(' ') + q.FieldByName("COLUMN10").AsCurrency().toString(2);
            // COLUMN14 is filled for a rejected order. Its row stays in the list but not in the
            // sum: 52.01 - 12.51 = 39.50.
            if (q.FieldByName("COLUMN14").IsNull()) t += q.FieldByName("COLUMN10").AsCurrency();
        }
        dm->tqEditionListe.Close();
        return std::make_pair(l, t);
    };
    TSelectionOrdres externes = Selection(slOrigine);
    externes.origine = orExterne;
    // The origin is left at its default, which has to select the same orders as no selection at
    // all.
    TSelectionOrdres indifferente = Selection(slOrigine);
    // `total` serves the grid and the list alike. `grille` has one row per order, while `liste`
    // has one per credit note: order 3 appears once with 20.00 in the grid and twice with 10.00 in
    // the list.
    struct CasListe {
        const char* nom;
        TSelectionOrdres s;
        QStringList grille, liste;
        const char* total;
    } cas[] = {
        {"everything", Selection(slTout), {"1 12.50 Saisie", "2 7.00 Mémoires", "3 20.00 Externes", "4 12.51 Externes"},
         {"1 12.50", "2 7.00", "3 10.00", "3 10.00", "4 12.51"}, "39.50"},
        {"any origin", indifferente, {"1 12.50 Saisie", "2 7.00 Mémoires", "3 20.00 Externes", "4 12.51 Externes"},
         {"1 12.50", "2 7.00", "3 10.00", "3 10.00", "4 12.51"}, "39.50"},
        {"credit notes", externes, {"3 20.00 Externes", "4 12.51 Externes"}, {"3 10.00", "3 10.00", "4 12.51"}, "20.00"},
        {"12.50 to the cent", Selection(slMontant, "12.50"), {"1 12.50 Saisie"}, {"1 12.50"}, "12.50"},
        {"one service", Selection(slService, "12"), {"2 7.00 Mémoires"}, {"2 7.00"}, "7.00"},
    };
    for (const CasListe& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(grille(c.s), c.grille);
        // For the credit notes the grid shows 20.00 and 12.51 but totals 20.00, the second being
        // rejected.
        EXPECT_EQ(dm->TotalGrille, M(c.total));
        const auto [lignes, total] = liste(c.s);
        EXPECT_EQ(lignes, c.liste);
        EXPECT_EQ(total, M(c.total));
    }

    // An advanced condition: the debtor's value with a quote and a column name is only a value; a
    // condition of another version's criteria leaves the grid empty with a nil total, logged.
    TSelectionOrdres avancee = Selection(slAvancee);
    // 5 is the debtor's position in the criteria list, counted from 0.
    avancee.conditions.push_back({5, opAvecCaracteres, QStringLiteral("O'MONTANT"), QString()});  // "Débiteur"
    // grille also checks that the query opened, so the empty list means that no debtor matches and
    // not that the quote broke the text.
    EXPECT_EQ(grille(avancee), QStringList());
    // In lower case on purpose: the search finds DEB1 whatever the case.
    avancee.conditions[0].valeur1 = QStringLiteral("deb1");
    EXPECT_EQ(grille(avancee), QStringList{QStringLiteral("1 12.50 Saisie")});
    // The list has nine criteria, so position 99 matches none.
    avancee.conditions[0].critere = 99;
    // A non-zero value beforehand, so that the zero below shows a reset.
    dm->TotalGrille = M("5.00");
    // Called directly, because grille would report the inactive grid as a failure.
    dm->DefinirRequeteGrilleVisu(avancee);
    EXPECT_FALSE(dm->tqGrilleVisu.Active());
    EXPECT_EQ(dm->TotalGrille, Currency());
    // The whole log is compared, so this also shows that none of the selections before it logged
    // anything.
    EXPECT_EQ(logs, QStringList{QStringLiteral("PILVO : Erreur lors de la recherche des ordres de réductions de recettes|"
                                               "TdmBoredereauxReduction.DefinirRequeteGrilleVisu")});

    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("reductions.xml"));
    // Selects everything, the rejected order included; the XPath filters below need both kinds of
    // row.
    dm->DefinirRequeteEditionListe(Selection(slTout));
    TResultatExtraction r = dm->ExtractionReductionExecute(xml);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les réductions de recettes ont été extraites avec succès."));
    // 12.50 + 7.00 + 10.00 + 10.00. XPath computes a plain number, hence 39.5 without its final
    // zero.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("sum(//REDUCTION[REJET='N']/MONTANT)"), xml})
                  .trimmed(),
              QStringLiteral("39.5"));
    // The two notes of order 3 and the rejected one of order 4.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//REDUCTION[ORIGINE='Externe'])"), xml})
                  .trimmed(),
              QStringLiteral("3"));
    // Not trimmed, unlike the two results above: trimmed() would also remove the no-break space
    // this line looks for. The line feed is the one xmllint prints.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(//REDUCTION[1]/COMPTE)"), xml}),
              QStringLiteral("7067") + QChar(0x00A0) + QLatin1Char('\n'));

    dm->DefinirRequeteEditionListe(Selection(slTout));
    // Given the XML path, it leads to reductions.dbf in the same folder. It has to come before the
    // DBF extraction.
    dm->CreerTableDBF(xml);
    r = dm->ExtractionReductionDbfExecute();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // An independent reader opens the table. Values are turned into text so that any type fits in
    // JSON, and nulls stay null. The encoding matters for accented texts such as "Mémoires".
    const QJsonArray t = QJsonDocument::fromJson(
                             Executer(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-c"),
                                       QStringLiteral("import json,sys,dbfread\n"
                                                      "t=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                                                      "print(json.dumps([{k:(str(v) if v is not None else None) "
                                                      "for k,v in r.items()} for r in t]))"),
                                       dir.filePath(QStringLiteral("reductions.dbf"))})
                                 .toUtf8())
                             .array();
    // One row per credit note, as in the printed list. Fatal, because rows are indexed below.
    ASSERT_EQ(t.size(), 5);
    Currency total;
    for (const QJsonValue& v : t)
        if (v.toObject().value("REJET").toString() == QStringLiteral("N"))
            total += *Currency::parse(v.toObject().value("MONTANT").toString());
    EXPECT_EQ(total, M("39.50"));
    EXPECT_EQ(t[1].toObject().value("ORIGINE").toString(), QStringLiteral("Mémoires"));
    // The last row is order 4, so a rejected order is extracted with its mark and not left out.
    EXPECT_EQ(t[4].toObject().value("REJET").toString(), QStringLiteral("O"));
    EXPECT_EQ(t[0].toObject().value("COMPTE").toString(), QStringLiteral("7067"));  // the no-break space is the XML's only

    // The slip's document: rows add up to its orders; both statements list their items.
    dm->PreparerEditionBordereau(b);
    // PreparerEditionBordereau sets up this query and both statement queries, but each is opened
    // here.
    dm->tqEditionOrdre.Open();
    Currency document;
    int pieces = 0;
    for (dm->tqEditionOrdre.First(); !dm->tqEditionOrdre.Eof(); dm->tqEditionOrdre.Next()) {
        document += dm->tqEditionOrdre.FieldByName("COLUMN7").AsCurrency();
        pieces += dm->tqEditionOrdre.FieldByName("PIECES_BORDEREAU").AsInteger();
    }
    // Order 2 takes two rows and orders 1, 3 and 4 one each.
    EXPECT_EQ(dm->tqEditionOrdre.RecordCount(), 5);  // the corrections' order on two budget lines
    dm->tqEditionOrdre.Close();
    // 12.50 + 3.00 + 4.00 + 20.00 + 12.51. The slip's document includes the rejected order, unlike
    // the totals above.
    EXPECT_EQ(document, M("52.01"));
    // 1 + 3 + 3 + 1. Order 2's three pieces count once although it has two rows; counted on both,
    // they would give 11.
    EXPECT_EQ(pieces, 8);
    dm->tqEditionEtatRecap.Open();
    EXPECT_EQ(dm->tqEditionEtatRecap.RecordCount(), 2);
    // The first correction, entered as -3.00 and printed as a positive reduction.
    EXPECT_EQ(dm->tqEditionEtatRecap.FieldByName("COLUMN7").AsCurrency(), M("3.00"));
    dm->tqEditionEtatRecap.Close();
    dm->tqEditionEtatRecapConv.Open();
    // The two notes of order 3. Order 4 has a single note and needs no statement.
    EXPECT_EQ(dm->tqEditionEtatRecapConv.RecordCount(), 2);
    dm->tqEditionEtatRecapConv.Close();
}

// The reduction window's nine criteria: the revenue window's but the edition date; its services
// are those of the ordered reductions.
TEST_F(BordereauxReduction, TheAdvancedCriteriaAreTheReductionWindows) {
    // One ordered entry on AP, so that the list of services has exactly one value to offer.
    Saisie(1, 1, "12.50");
    Generer();
    const CritereList c = TdmBordereauxReduction::CriteresSelection(QStringLiteral("0750001A"));
    QStringList libelles;
    for (const objCritereSelection& x : c) libelles << x.libelle;
    // The order matters as much as the names, since conditions refer to criteria by position.
    EXPECT_EQ(libelles, (QStringList{"Numéro d'ordre", "Service", "Domaine", "Activite", "Compte", "Débiteur", "Montant",
                                     "Origine", "Ordre rejeté"}));
    // The establishment's code is bound, never written into a list's text.
    for (const objCritereSelection& x : c) EXPECT_FALSE(x.requeteValeurs.contains(QStringLiteral("0750001A"))) << x.libelle.toStdString();
    // Budget lines exist for SRH and VS too, but without an ordered reduction they are not
    // offered.
    QStringList services;
    for (const ValeurListe& v : TdmSelectionsAvancees().ValeursCritere(c[1])) services << v.valeur;
    EXPECT_EQ(services, QStringList{QStringLiteral("AP")});
    // The quoted text is taken whole as an establishment's code. No establishment has it, so the
    // list is empty; pasted into the query, it would have matched every row.
    EXPECT_TRUE(TdmSelectionsAvancees().ValeursCritere(TdmBordereauxReduction::CriteresSelection(QStringLiteral("0750001A' OR '1'='1"))[1])
                    .empty());
    TSelectionOrdres s = Selection(slAvancee);
    s.conditions.push_back({1, opEgal, QStringLiteral("AP"), QString()});
    dm->DefinirRequeteGrilleVisu(s);
    ASSERT_TRUE(dm->tqGrilleVisu.Active());
    EXPECT_EQ(dm->tqGrilleVisu.RecordCount(), 1);
    // Only the opening of the query is checked, not its rows: a column name unknown to it would
    // leave the grid inactive.
    s.conditions = {{3, opEgal, QStringLiteral("X"), QString()}};  // "Activite", on the grid's own alias
    dm->DefinirRequeteGrilleVisu(s);
    EXPECT_TRUE(dm->tqGrilleVisu.Active());
}

// The XML amount is the program's amount text: thousands grouped, the exercise's decimals.
TEST_F(BordereauxReduction, TheXmlAmountIsTheProgramsAmountText) {
    // Above one thousand, because a smaller amount would read the same with or without grouping.
    Saisie(1, 1, "1234.50");
    Generer();
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("reductions.xml"));
    dm->DefinirRequeteEditionListe(Selection(slTout));
    ASSERT_TRUE(dm->ExtractionReductionExecute(xml).ok);
    const QString montant =
        Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(//REDUCTION[1]/MONTANT)"), xml});
    // chopped(1) removes the line feed that xmllint adds.
    EXPECT_EQ(montant.chopped(1), formatAmount(M("1234.50"), 2));
    // Guards the check above, which would also pass if formatAmount stopped grouping thousands.
    EXPECT_NE(montant.chopped(1), QStringLiteral("1234.50"));
}

// Follows the detail list through its three uses, waiting items, a slip's orders and the slips,
// then reads the date bounds and the services to choose from.
TEST_F(BordereauxReduction, DetailListsBoundsAndSelectionValues) {
    Saisie(1, 1, "12.50");
    // No WHERE clause is needed, as there is a single entry. The three dates set in this test, 1,
    // 2 and 3 March, run in the order in which the rows are expected.
    Sql("UPDATE ANNULS_RECETTES_SAISIES SET DATE_SAISIE = '2024-03-01', NUMERO = 4");
    Memoire(1, 4, 1, 501);
    Rectif(1, 1, "-3.00");
    Sql("UPDATE RECTIFS_MEMOIRE SET DATE_SAISIE = '2024-03-02'");
    Facture(1, 3, 501);
    Avoir(7, 1, "10.00");
    Avoir(8, 1, "2.00", 1, 2);  // unconfirmed reception: not listed
    Sql("UPDATE RECEPTIONS SET DATE_RECEPTION = '2024-03-03'");
    // Opens tqDetail itself. The same dataset serves the next two lists, so its rows must be read
    // before the next call.
    dm->VoirListeRecettesEnAttente();
    QStringList attente;
    for (dm->tqDetail.First(); !dm->tqDetail.Eof(); dm->tqDetail.Next())
        attente << TdmBordereauxReduction::OrigineAttenteGetText(dm->tqDetail.FieldByName("ORIGINE").AsInteger()) +
                       QLatin1Char(' ') + dm->tqDetail.FieldByName("IMPUTATION").AsString() + QLatin1Char(' ') +
                       dm->tqDetail.FieldByName("MONTANT").AsCurrency().toString(2);
    // Signs differ by kind: the correction stored as -3.00 shows as 3.00, and the credit note
    // stored as 10.00 shows as -10.00.
    EXPECT_EQ(attente, (QStringList{"Réduc. Recette Saisie AP - 7067 12.50", "Rectif. Mémoire VS - 7067 3.00",
                                    "Avoir SRH - 7067 -10.00"}));
    const std::int64_t b = Generer();
    dm->VoirListeOrdres(b);
    QStringList ordres;
    for (dm->tqDetail.First(); !dm->tqDetail.Eof(); dm->tqDetail.Next())
        ordres << dm->tqDetail.FieldByName("NUMERO").AsString() + QLatin1Char(' ') +
                      dm->tqDetail.FieldByName("IMPUTATION").AsString();
    // By service code, so the credit note on SRH gets number 2, before the correction on VS.
    EXPECT_EQ(ordres, (QStringList{"1 AP - 7067", "2 SRH - 7067", "3 VS - 7067"}));
    // A slip without orders, dated later than the generated one, to tell the list of slips from
    // the date bounds.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
        "(900, '0750001A', 9, 'AR', '2024-05-01')");
    dm->VoirListeBordereaux();
    ASSERT_EQ(dm->tqDetail.RecordCount(), 1);  // the slip without orders is not listed
    // 12.50 + 3.00 + 10.00; the note of the unconfirmed reception is not in it.
    EXPECT_EQ(dm->tqDetail.FieldByName("MONTANT").AsCurrency(), M("25.50"));
    const TBornesDates d = dm->LireBornesDates(slDate);
    EXPECT_EQ(d.min, QDate(2024, 3, 15));
    // The date of slip 900: the bounds take in a slip that the list leaves out.
    EXPECT_EQ(d.max, QDate(2024, 5, 1));
    QStringList services;
    for (const TValeurSelection& v : dm->RemplirValeursSelection(slService)) services << v.id + QLatin1Char('=') + v.texte;
    // Sorted by code and not by id, so 13 comes before 12.
    EXPECT_EQ(services, (QStringList{"11=AP - Activités pédagogiques", "13=SRH - Restauration", "12=VS - Vie scolaire"}));
    // A failed grid query is logged without stopping the program, as an earlier test shows, so the
    // log is checked as well as the results.
    EXPECT_TRUE(logs.isEmpty()) << logs.join(QLatin1Char('\n')).toStdString();
}
