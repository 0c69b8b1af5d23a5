// The generation of revenue slips on seeded items: runs of mémoires, corrections and external
// invoices, input revenues on reversal orders, the counters each line moves, the numbering in the
// budget's order across slips, the earlier totals, the frame's rollbacks, and two users at once.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "pilvo/orders/tests/slips_fixture.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::orders;
using namespace qor::pilvo::orders::testing;

namespace {

// Budget of 0750001A, lines in the nomenclature's order 1 < 2 < 4 < 3:
//   1 AP (G, 1) 7067    2 AP (G, 1) 7068    3 SRH (S, 1) 7067    4 VS (G, 2) 7067
void CreerBudget() {
    CreerNomenclature({"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                       "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "CLIENTS_MEMOIRE",
                       "FACTURES_EXT", "RECEPTIONS", "ORDRES_RECETTES", "BORDEREAUX", "REJETS"});
    Sql("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_EN_COURS, RECETTES_EN_COURS_EXTOURNE) "
        "VALUES (1, 11, 1, 1000, 500), (2, 11, 2, 1000, 500), (3, 13, 1, 1000, 500), (4, 12, 1, 1000, 500)");
}

// The defaults, edited "O" and no revenue issued beforehand "N", make a mémoire that the
// generation takes. The id also serves as number and in the reference, so id 3 comes back as CMD3
// in the expected orders. Client 1 is expected as DUPONT and client 2 as MARTIN.
void Memoire(int id, int imputation, const char* montant, int client = 1, const char* edition = "O",
             const char* prealable = "N") {
    db::Run(Base(),
            QStringLiteral("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, CLIENT_MEMOIRE_ID, "
                           "IMPUTATION_ID, EDITION, RECETTE_PREALABLE) VALUES (:ID, '0750001A', :N, :C, :M, :CL, :I, :E, :P)"),
            {{"ID", id}, {"N", id}, {"C", QStringLiteral("CMD%1").arg(id)}, {"M", M(montant)}, {"CL", client},
             {"I", imputation}, {"E", QString::fromLatin1(edition)}, {"P", QString::fromLatin1(prealable)}});
}

// A correction carries no budget line of its own: the cases expect it to move the counters of its
// mémoire's line, so the mémoire must be inserted with the right line. The id is bound a second
// time as ID2 for NUMERO.
void Rectif(int id, int memoire, const char* montant) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, "
                           "EDITION, RECETTE_PREALABLE) VALUES (:ID, :ME, :ID2, :M, '0750001A', 'O', 'N')"),
            {{"ID", id}, {"ME", memoire}, {"ID2", id}, {"M", M(montant)}});
}

// One budget line of an invoice or input revenue. For an invoice or an X revenue, a line with a
// reversal order and "N" is expected in the reversal counters, while "O" (beyond the reversal)
// sends it to the ordinary ones.
struct Ligne {
    int imputation;
    const char* montant;
    int extourne = 0;  // reversal revenue order drawn on, 0 none
    const char* depassement = "N";
};

// Shared by invoice lines and revenue lines, because both go into RECETTES_IMPUTATIONS and need
// distinct ids. It is set back to 1 for a new case of the table, where the tables start again too.
int gLigne = 1;
void Lignes(const char* colonne, int item, const std::vector<Ligne>& lignes) {
    // The owning column's name is spliced into the text because SQL cannot bind a column name; the
    // other owner column is left unset. An extourne of 0 is bound as null, not as 0, so that the
    // line refers to no reversal order.
    for (const Ligne& l : lignes)
        db::Run(Base(),
                QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, %1, IMPUTATION_ID, MONTANT, "
                               "RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES (:ID, :IT, :I, :M, :E, :D)")
                    .arg(QString::fromLatin1(colonne)),
                {{"ID", gLigne++}, {"IT", item}, {"I", l.imputation}, {"M", M(l.montant)},
                 {"E", l.extourne ? db::Value(l.extourne) : db::Value()}, {"D", QString::fromLatin1(l.depassement)}});
}

// The debtor holds an accent, an apostrophe, double quotes and the text O.MONTANT, which looks
// like a column; the expected orders want it back unchanged. Nothing here checks that montant
// equals the sum of the lines, so a new case must keep them equal itself. A null origine leaves
// ORIGINE null, which is not the same as "X".
void Saisie(int id, const char* montant, std::vector<Ligne> lignes, const char* origine = nullptr, int pieces = 1) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, REFERENCE, DEBITEUR, NB_PIECES, "
                           "MONTANT, ORIGINE, COMMENTAIRE) VALUES (:ID, '0750001A', :R, 'L''ÉLÈVE \"O.MONTANT\"', :P, :M, :O, 'note')"),
            {{"ID", id}, {"R", QStringLiteral("REF%1").arg(id)}, {"P", pieces}, {"M", M(montant)},
             {"O", origine ? db::Value(QString::fromLatin1(origine)) : db::Value()}});
    // The lines go in after their revenue, since they refer to its id.
    Lignes("RECETTE_SAISIE_ID", id, lignes);
}

// Debtor, reference and comment derive from the id (CLIENT4, F4, com4), so an expected order shows
// which invoice it came from. cl4 is part of what groups E invoices. Reception 1 lets the invoice
// through; the case with reception 2 expects it to wait.
void Facture(int id, const char* montant, int pieces, const char* cl4, std::vector<Ligne> lignes, int reception = 1) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, COMPTE_CL4, "
                           "RECEPTION_ID, NB_PIECES, COMMENTAIRE) VALUES (:ID, '0750001A', :N, :M, :D, :CL, :R, :P, :C)"),
            {{"ID", id}, {"N", QStringLiteral("F%1").arg(id)}, {"M", M(montant)}, {"D", QStringLiteral("CLIENT%1").arg(id)},
             {"CL", QString::fromLatin1(cl4)}, {"R", reception}, {"P", pieces}, {"C", QStringLiteral("com%1").arg(id)}});
    Lignes("FACTURE_EXT_ID", id, lignes);
}

// The orders of a slip as "number origin debtor|reference amount pieces/modified comment", by number.
QStringList Ordres(std::int64_t bordereau) {
    // The sort is needed because the result is compared as a list, position by position. Numbers
    // run on across slips, so the first one is not always 1.
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT NUMERO, ORIGINE, DEBITEUR, REFERENCE, MONTANT, NB_PIECES, "
                                              "NB_PIECES_MODIFIE, COMMENTAIRE FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B "
                                              "ORDER BY NUMERO"),
                               {{"B", bordereau}});
    QStringList l;
    // An order without a comment still gets the separating space, which is why expected texts such
    // as "4/4 " end with a blank.
    for (q->First(); !q->Eof(); q->Next())
        l << QStringLiteral("%1 %2 %3|%4 %5 %6/%7 %8")
                 .arg(q->FieldByName("NUMERO").AsString(), q->FieldByName("ORIGINE").AsString(),
                      q->FieldByName("DEBITEUR").AsString(), q->FieldByName("REFERENCE").AsString(),
                      q->FieldByName("MONTANT").AsCurrency().toString(2), q->FieldByName("NB_PIECES").AsString(),
                      q->FieldByName("NB_PIECES_MODIFIE").AsString(), q->FieldByName("COMMENTAIRE").AsString());
    return l;
}

// The four revenue counters of a budget line: "gross/pending reversal-gross/reversal-pending". The
// items a case inserts count in the pending ones (the base's triggers) and the generation moves what
// it orders to the gross ones: pending ends at its start plus what is still waiting.
QString Compteurs(int imputation) {
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT RECETTES_BRUTES, RECETTES_EN_COURS, RECETTES_BRUTES_EXTOURNE, "
                                              "RECETTES_EN_COURS_EXTOURNE FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                               {{"I", imputation}});
    return QStringLiteral("%1/%2 %3/%4")
        .arg(q->FieldByName("RECETTES_BRUTES").AsCurrency().toString(2),
             q->FieldByName("RECETTES_EN_COURS").AsCurrency().toString(2),
             q->FieldByName("RECETTES_BRUTES_EXTOURNE").AsCurrency().toString(2),
             q->FieldByName("RECETTES_EN_COURS_EXTOURNE").AsCurrency().toString(2));
}

class BordereauxRecette : public ::testing::Test {
  protected:
    void SetUp() override {
        // The cases reuse the same item ids, so they depend on the tables starting afresh here.
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmBordereauxRecette>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on the state's own module and context, so it goes first; the
        // reverse order would leave it referring to destroyed objects.
        dm.reset();
        state.reset();
    }
    // Generates and prints (commits) a slip.
    std::int64_t Generer() {
        // The tree is built before the generation, as it is on the screen's path. The callback
        // stands for the preview and its true means printed, which is what makes the slip stay. A
        // wrong outcome is recorded without stopping, so a caller that goes on to use the id has
        // to check it.
        dm->ConstruireArbreBordereaux();
        const TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
        EXPECT_EQ(r.issue, TIssueGeneration::Cree) << r.message.toStdString();
        return r.bordereauId;
    }
    // Declared before dm so that it is also destroyed after it if TearDown has not run.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmBordereauxRecette> dm;
};

// The runs of one generation, each with the orders it gives (by number) and the counters it moves.
struct Cas {
    const char* nom;
    // Run after SetUp, on an empty base, so a case must insert all the items it needs.
    std::function<void()> items;
    QStringList ordres;
    // Budget lines not listed here go unchecked; list a line, even with its starting values, to
    // prove that it did not move.
    std::vector<std::pair<int, const char*>> compteurs;
    int enAttente = 0;  // items of every kind left pending
};

TEST_F(BordereauxRecette, RunsOfItemsMakeTheirOrdersAndMoveEachLineOnce) {
    const std::vector<Cas> cas = {
        {"three mémoires on one service and account, a fourth on another",
         [] {
             // Mémoires 1 to 3 share a budget line and so one order, although the clients differ.
             // An order of several items takes the collective debtor and reference and counts one
             // piece more than its items: 3 + 1 = 4. A lone item keeps its own debtor, reference
             // and piece count.
             Memoire(1, 1, "10.00");
             Memoire(2, 1, "20.00", 2);
             Memoire(3, 1, "30.50");
             Memoire(4, 2, "7.00", 2);
         },
         {"1 M DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 60.50 4/4 ", "2 M MARTIN|CMD4 7.00 1/1 "},
         {{1, "60.50/1000.00 0.00/500.00"}, {2, "7.00/1000.00 0.00/500.00"}}},
        {"mémoires not edited or with a revenue issued beforehand stay pending",
         [] {
             Memoire(1, 1, "10.00", 1, "N");
             Memoire(2, 1, "20.00", 1, "O", "O");
             Memoire(3, 4, "5.00");
         },
         {"1 M DUPONT|CMD3 5.00 1/1 "},
         {{1, "0.00/1010.00 0.00/500.00"}, {4, "5.00/1000.00 0.00/500.00"}},
         2},
        {"two corrections of mémoires on one order; corrections of 0 and below stay pending",
         [] {
             Memoire(1, 2, "10.00");
             Memoire(2, 2, "10.00", 2);
             // both ordered on an earlier order (set here by hand: their 20.00 stays in the pending counter)
             Sql("UPDATE MEMOIRES SET ORDRE_RECETTES_ID = 999");
             // 3.00 + 4.00 make one order of 7.00 with 2 + 1 pieces.
             Rectif(1, 1, "3.00");
             Rectif(2, 2, "4.00");
             Rectif(3, 1, "0.00");
             Rectif(4, 2, "-2.00");
         },
         {"1 M DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 7.00 3/3 "},
         {{2, "7.00/1020.00 0.00/500.00"}},
         2},
        {"E invoices on one service, account and class-4 account; T invoices one order each; "
         "an unconfirmed reception waits",
         [] {
             // Invoices 1 and 2 agree on service, account and class-4 account, so they join:
             // 150.00, with 2 + 3 + 1 = 6 pieces. Invoice 3 differs by its class-4 account alone
             // and gets its own order.
             Facture(1, "100.00", 2, "4111", {{3, "100.00"}});
             Facture(2, "50.00", 3, "4111", {{3, "50.00"}});
             Facture(3, "40.00", 1, "4112", {{3, "40.00"}});
             Facture(4, "30.00", 1, "4111", {{4, "30.00", 7, "N"}});
             Facture(5, "20.00", 2, "4111", {{4, "20.00", 7, "O"}});
             Facture(6, "99.00", 1, "4111", {{3, "99.00"}}, 2);
         },
         {"1 T CLIENT4|F4 30.00 1/1 com4", "2 T CLIENT5|F5 20.00 2/2 com5",
          "3 E DIVERS DEBITEURS|CF. ETAT RECAPITULATIF 150.00 6/6 ", "4 E CLIENT3|F3 40.00 1/1 com3"},
         {{3, "190.00/1099.00 0.00/500.00"}, {4, "20.00/1000.00 30.00/500.00"}},
         1},
        {"an invoice whose lines fall on two budget lines joins one order, each line moving its own counters",
         [] {
             Facture(1, "9.00", 1, "4111", {{3, "4.00"}, {1, "5.00", 7, "N"}});
             Facture(2, "1.00", 1, "4111", {{3, "1.00"}});
         },
         {"1 T CLIENT1|F1 9.00 1/1 com1", "2 E CLIENT2|F2 1.00 1/1 com2"},
         {{1, "0.00/1000.00 5.00/500.00"}, {3, "5.00/1000.00 0.00/500.00"}}},
        {"input revenues: a line on a reversal order makes X; on an X revenue, lines within or beyond the "
         "reversal move their own counters; two identical lines move twice",
         [] {
             Saisie(1, "30.00", {{1, "10.00", 7}, {1, "20.00"}});
             Saisie(2, "12.00", {{2, "5.00", 7, "N"}, {2, "7.00", 7, "O"}}, "X", 2);
             Saisie(3, "10.00", {{4, "5.00"}, {4, "5.00"}});
             // A revenue without any budget line gets no order and is the one left pending.
             Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, MONTANT) VALUES (4, '0750001A', 1)");
         },
         {"1 X L'ÉLÈVE \"O.MONTANT\"|REF1 30.00 1/1 note", "2 X L'ÉLÈVE \"O.MONTANT\"|REF2 12.00 2/2 note",
          "3 I L'ÉLÈVE \"O.MONTANT\"|REF3 10.00 1/1 note"},
         {{1, "30.00/1000.00 0.00/500.00"}, {2, "7.00/1000.00 5.00/500.00"}, {4, "10.00/1000.00 0.00/500.00"}},
         1},
        {"an order on a later service is numbered after one built later on an earlier service",
         [] {
             Saisie(1, "8.00", {{3, "8.00"}});   // SRH (S): last
             Memoire(1, 4, "6.00");              // VS (G, 2)
             Facture(1, "4.00", 1, "4111", {{2, "4.00"}});  // AP (G, 1) 7068
             Saisie(2, "2.00", {{3, "1.00"}, {1, "1.00"}});  // lowest line AP 7067: first
         },
         {"1 I L'ÉLÈVE \"O.MONTANT\"|REF2 2.00 1/1 note", "2 E CLIENT1|F1 4.00 1/1 com1",
          "3 M DUPONT|CMD1 6.00 1/1 ", "4 I L'ÉLÈVE \"O.MONTANT\"|REF1 8.00 1/1 note"},
         {{3, "9.00/1000.00 0.00/500.00"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The framework has already run SetUp once for the whole test, so that set is released
        // before a fresh one is made for the case. The framework's own TearDown releases the last
        // one.
        TearDown();
        SetUp();
        gLigne = 1;
        c.items();
        const std::int64_t b = Generer();
        // Stops the test here, since Generer only records its failure and the queries below would
        // run on a slip that does not exist.
        ASSERT_NE(b, -1);
        EXPECT_EQ(Ordres(b), c.ordres);
        for (const auto& [imputation, attendu] : c.compteurs)
            EXPECT_EQ(Compteurs(imputation), QString::fromLatin1(attendu)) << "line " << imputation;
        // Counts over the four item kinds together, so a case states one total and not which kind
        // is waiting.
        EXPECT_EQ(Entier("SELECT (SELECT COUNT(*) FROM MEMOIRES WHERE ORDRE_RECETTES_ID IS NULL) + "
                         "(SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE ORDRE_RECETTES_ID IS NULL) + "
                         "(SELECT COUNT(*) FROM FACTURES_EXT WHERE ORDRE_RECETTES_ID IS NULL) + "
                         "(SELECT COUNT(*) FROM RECETTES_SAISIES WHERE ORDRE_RECETTES_ID IS NULL)"),
                  c.enAttente);
        // The slip's total is its orders'; every item's order is on it.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_RECETTES O WHERE O.BORDEREAU_ID = :B AND O.MONTANT <> "
                         "COALESCE((SELECT SUM(MONTANT) FROM MEMOIRES WHERE ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID), 0) + "
                         "COALESCE((SELECT SUM(MONTANT) FROM RECTIFS_MEMOIRE WHERE ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID), 0) + "
                         "COALESCE((SELECT SUM(MONTANT) FROM FACTURES_EXT WHERE ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID), 0) + "
                         "COALESCE((SELECT SUM(MONTANT) FROM RECETTES_SAISIES WHERE ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID), 0)",
                         {{"B", b}}),
                  0);
    }
}

TEST_F(BordereauxRecette, SlipsAndOrdersNumberOnAndCarryTheEarlierTotals) {
    const TNoeudArbre vide = dm->ConstruireArbreBordereaux();
    // Fatal, because the next lines index the first child. Even with no slip the tree has its node
    // for pending items, marked by id -1.
    ASSERT_EQ(vide.enfants.size(), 1u);
    EXPECT_EQ(vide.enfants[0].libelle, QStringLiteral("En attente d'édition"));
    EXPECT_EQ(vide.enfants[0].noeud.BordereauID, -1);
    EXPECT_TRUE(dm->ControlerDateTravail());

    // Other families' and establishments' slips do not count.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES "
        "(900001, '0750001A', 7, 'AR'), (900002, '0750002B', 9, 'RC')");
    // Two accounts, so two orders: number 1 for 10.00 and number 2 for 5.00. The second slip's
    // totals below rest on them.
    Memoire(1, 1, "10.00");
    Memoire(2, 2, "5.00");
    const std::int64_t premier = Generer();
    EXPECT_EQ(Entier("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B", {{"B", premier}}), 1);
    // On a first slip the earlier totals are null rather than 0, while the count of rejected
    // pieces is 0. Both dates are the working date.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE BORDEREAU_ID = :B AND TOTAL_ANTERIEURS IS NULL "
                     "AND TOTAL_NB_PIECES_ANTERIEURS IS NULL AND TOTAL_REJETS IS NULL AND TOTAL_NB_PIECES_REJETS = 0 "
                     "AND DATE_EDITION = '2024-03-15' AND DATE_MANDATEMENT = '2024-03-15'",
                     {{"B", premier}}),
              1);

    // Order 2 of the first slip is rejected and its rejection put on a slip of rejections.
    Sql("INSERT INTO REJETS (REJET_ID, BORDEREAU_ID) VALUES (1, 900001)");
    // One slip has orders so far, so the number alone picks out the order. Raising its modified
    // pieces to 3 tells the two piece counts apart in the next slip's totals.
    Sql("UPDATE ORDRES_RECETTES SET REJET_ID = 1, NB_PIECES_MODIFIE = 3 WHERE NUMERO = 2");
    Memoire(3, 1, "1.00");
    const std::int64_t second = Generer();
    // Order numbers go on from the previous slip: 3, not 1.
    EXPECT_EQ(Ordres(second), QStringList{QStringLiteral("3 M DUPONT|CMD3 1.00 1/1 ")});
    auto q = db::OpenStatement(Base(),
                               QStringLiteral("SELECT NUMERO, TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS "
                                              "FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                               {{"B", second}});
    EXPECT_EQ(q->FieldByName("NUMERO").AsInteger(), 2);
    // 10.00 + 5.00: the rejected order still counts in the earlier total, and its 5.00 is given
    // apart in TOTAL_REJETS. The pieces use the modified count, 1 + 3 = 4; the original counts
    // would give 2.
    EXPECT_EQ(q->FieldByName("TOTAL_ANTERIEURS").AsCurrency(), M("15.00"));
    EXPECT_EQ(q->FieldByName("TOTAL_NB_PIECES_ANTERIEURS").AsInteger(), 4);
    EXPECT_EQ(q->FieldByName("TOTAL_REJETS").AsCurrency(), M("5.00"));

    const TNoeudArbre arbre = dm->ConstruireArbreBordereaux();
    ASSERT_EQ(arbre.libelle, QStringLiteral("Bordereaux de Recettes"));
    // The pending node comes first, then this establishment's two RC slips from newest to oldest.
    // The AR slip and the other establishment's are absent.
    ASSERT_EQ(arbre.enfants.size(), 3u);
    EXPECT_EQ(arbre.enfants[1].libelle, QStringLiteral("2 du 15/03/2024 (Edité)"));
    EXPECT_EQ(arbre.enfants[1].noeud.BordereauID, second);
    EXPECT_EQ(arbre.enfants[2].noeud.Montant, M("15.00"));
    EXPECT_EQ(dm->DateDernierBordereau, QDate(2024, 3, 15));
}

TEST_F(BordereauxRecette, TheFrameKeepsNothingUnlessPrinted) {
    // Nothing pending: no slip is left and its number stays free.
    dm->ConstruireArbreBordereaux();
    TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
    EXPECT_EQ(r.issue, TIssueGeneration::Aucune);
    EXPECT_EQ(r.message, QStringLiteral("Il n'y a aucune recette en attente d'édition."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);

    // Closing the preview without printing: every item pending again, no counter moved.
    Memoire(1, 1, "10.00");
    Saisie(1, "3.00", {{2, "3.00"}});
    // The items were inserted after the tree was built, so reaching the preview shows that the
    // generation reads them itself.
    r = dm->EditionBordereau([](std::int64_t) { return false; });
    EXPECT_EQ(r.issue, TIssueGeneration::NonImprime);
    // Neither count can be negative, so a sum of 0 proves both tables empty.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX") + Entier("SELECT COUNT(*) FROM ORDRES_RECETTES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE ORDRE_RECETTES_ID IS NULL"), 1);
    EXPECT_EQ(Compteurs(1), QStringLiteral("0.00/1010.00 0.00/500.00"));

    // A failure inside the generation is logged and told; nothing kept.
    r = dm->EditionBordereau([](std::int64_t) -> bool { throw std::runtime_error("imprimante absente"); });
    EXPECT_EQ(r.issue, TIssueGeneration::Erreur);
    EXPECT_EQ(r.message, TexteErreurRecettes());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 0);

    // Two generations were undone before this one, and the slip still gets number 1, so they used
    // up no number.
    const std::int64_t b = Generer();
    EXPECT_EQ(Entier("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B", {{"B", b}}), 1);

    // A working date before the newest slip's mandate date is refused before anything starts.
    Sql("UPDATE BORDEREAUX SET DATE_MANDATEMENT = '2024-03-20'");
    // With an item waiting, a refusal cannot be mistaken for the outcome where nothing is pending.
    Memoire(2, 1, "1.00");
    dm->ConstruireArbreBordereaux();
    EXPECT_FALSE(dm->ControlerDateTravail());
    r = dm->EditionBordereau([](std::int64_t) { return true; });
    EXPECT_EQ(r.issue, TIssueGeneration::DateRefusee);
    EXPECT_EQ(r.message,
              QStringLiteral("La date de travail ne doit pas être antérieure à la date du dernier ordre de recette."));
    // The one slip is that printed above; the refused generation added none.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
}

// Two users generate at once: the second meets the first's slip number, is told another user is
// generating, and keeps nothing; no number is used twice and no item sits on two slips.
TEST_F(BordereauxRecette, TwoUsersGeneratingAtOnce) {
    // The items sit on two budget lines, so the first user's slip must hold two orders.
    Memoire(1, 1, "10.00");
    Saisie(1, "3.00", {{2, "3.00"}});
    // A second program state with its own module plays the other user. It is declared before
    // dmAutre, which is built on it and so is destroyed first.
    qor::testing::ProgramState autre;
    TdmBordereauxRecette dmAutre(*autre.dm, autre.Context());

    std::int64_t premier = -1;
    TResultatGeneration second;
    // The helper fills premier and second by reference. A fatal failure inside it would just
    // return from the helper, so the macro is needed to stop the test here.
    ASSERT_NO_FATAL_FAILURE(GenererEnConcurrence(*state->dm, *dm, *autre.dm, dmAutre, premier, second));
    EXPECT_EQ(second.issue, TIssueGeneration::Concurrence);
    EXPECT_EQ(second.message, TexteConcurrenceRecettes());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    // The difference is 0 exactly when no order number occurs twice.
    EXPECT_EQ(Entier("SELECT COUNT(*) - COUNT(DISTINCT NUMERO) FROM ORDRES_RECETTES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B", {{"B", premier}}), 2);
    // Moved once; if both users had moved the 10.00, this would read 20.00/990.00.
    EXPECT_EQ(Compteurs(1), QStringLiteral("10.00/1000.00 0.00/500.00"));

    // The second user, trying again, finds nothing left.
    const TResultatGeneration encore = dmAutre.EditionBordereau([](std::int64_t) { return true; });
    EXPECT_EQ(encore.issue, TIssueGeneration::Aucune);
}

}  // namespace
