// Entry sheets of a cash office's receipts: the tree and the pending lines, the checks before an
// edition, the entries posted through the ledger (computed by hand below), the sheet, the lines
// attached and the receipts validated, all in the one transaction the wizard holds from the print;
// a second workstation holding the flag or a draft number refuses the posting with nothing written.
#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/receipts/posting/entry_sheets.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "ledrin/receivables/history/collection_history.h"

using namespace receipts_test;
using namespace qor::ledrin::posting;
using qor::Currency;

namespace {

// Both entries of an edition pass through this account: the first credits it and the second debits
// it with the same total, so a posted sheet leaves its balance unchanged (110.00 on both sides for
// DURAND).
constexpr long long kSuivi = 991006;    // 4718 of the college, the régie's follow-up account
// Entry lines for the annex are compared by account id in the tests, because the number 4718
// exists in both establishments (991006 here, 991022 there) and would not tell them apart.
constexpr long long kSupportA1 = 991007;  // 18503 of the college, the annex's account there
// The annex service 0750003C (separate accounts) and its accounts.
constexpr long long kAnnexeRegie = 991021, kAnnexeSuivi = 991022, kAnnexeProduit = 991023, kAnnexeTrsrv = 991024;

// The SQL texts of the fixture spell this code out again as a literal, so a change here has to be
// made in those statements too.
const char* const kAnnexe = "0750003C";

// Flattens the posted entries into one string, so that a single comparison checks draft numbers,
// line numbers, sides, accounts and amounts together. The filter on origin 'EN' keeps out the
// fixture's hand entry, draft 4 of origin 'OC'. With nothing posted the result is an empty string.
QString lignesEcritures(const QString& etablissement) {
    // "numero_brouillard:line debit/credit account amount" per line, in entry and line order.
    qor::db::Query q(&Connexion(),
                     QStringLiteral("SELECT E.NUMERO_BROUILLARD, L.NUMERO_LIGNE, G.NUMERO, L.DEBIT, "
                                    "CAST(COALESCE(L.DEBIT, L.CREDIT) AS DECIMAL(15, 2)), L.REFERENCE, "
                                    "E.ORIGINE FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID "
                                    "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                    "WHERE E.ETABLISSEMENT_ID = '%1' AND E.ORIGINE = 'EN' "
                                    "ORDER BY E.NUMERO_BROUILLARD, L.NUMERO_LIGNE")
                         .arg(etablissement));
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        // The side is read from which column is null, not from the amount: a line with a DEBIT
        // value is shown as D, and one whose DEBIT is null is shown as C with the amount taken
        // from CREDIT.
        const bool debit = !q.Fields(3).IsNull();
        // For the first line of DURAND's edition this gives "5:1 D 4632 110.00". The two decimals
        // come from the cast in the query; the annex test reads the columns without that cast and
        // sees 75.0000.
        r << QStringLiteral("%1:%2 %3 %4 %5")
                 .arg(q.Fields(0).AsInteger())
                 .arg(q.Fields(1).AsInteger())
                 .arg(debit ? QStringLiteral("D") : QStringLiteral("C"), q.Fields(2).AsString())
                 .arg(q.Fields(4).AsString());
        // The reference is checked here and left out of the returned text, so callers also verify
        // it for the lines they list. It carries the account number 4632 and the working date,
        // which ties this helper to the fixture's 15/06/2018.
        EXPECT_EQ(q.Fields(5).AsString(), QStringLiteral("FE.ZID. 4632 AU 15/06/2018"));
    }
    return r.join(QStringLiteral(" | "));
}

// Every test starts from the same pending work: régie DURAND of 0750002B with one journal of two
// receipts and three lines, and régie MARTIN of 0750003C, authorised but without receipts until
// RegieAnnexe is called. The helpers are static and write through Sql, outside the transactions of
// the workstations under test.
class FichesEcritures : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // Rows that name others go first: entry lines before entries, sheets and receipts before
        // receptions, authorisations before régisseurs. The bounds at 991000 limit the deletion to
        // the ids used here and leave other rows of those shared tables in place.
        for (const char* s :
             {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM FICHES_ENCAISSEMENTS",
              "DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV", "DELETE FROM W_FLAGS",
              "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID >= 991000",
              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000", "DELETE FROM SACD_SUPPORTS WHERE SACD_ID = '0750003C'",
              "DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003C'",
              "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 991001",
              "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 991001"})
            Sql(QString::fromLatin1(s));
        // INSERT IGNORE because neither list of deletions in this fixture touches ETABLISSEMENTS:
        // the row may already be there from an earlier test, and a plain insert would then fail on
        // the duplicate.
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750003C', 3, '0750001A', 'SERVICE RESTAURATION', 'PARIS', 'O', 'O', 3)"));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                           "(991006, '0750002B', '4718', 'Suivi', '4'), (991007, '0750002B', '18503', 'Annexe', '1'), "
                           "(991021, '0750003C', '4632', 'Régie', '4'), (991022, '0750003C', '4718', 'Suivi', '4'), "
                           "(991023, '0750003C', '7067', 'Produits', '7'), (991024, '0750003C', '18599', 'Trésorerie', '1')"));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND'), (991002, 'MARTIN')"));
        // Authorisation 991001 links DURAND to the college and 991002 links MARTIN to the annex.
        // Receptions point to these ids, so it is through them that a receipt belongs to a régie
        // and an establishment.
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE) VALUES (991001, '0750002B', 'RR', 991001, 'O'), "
                           "(991002, '0750003C', 'RR', 991002, 'O')"));
        // Each authorisation brings the two accounts of the first entry: the régie account, which
        // is debited, and the follow-up account, which is credited. For DURAND they show up as
        // 4632 and 4718 in the expected lines.
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                           "COMPTE_SUIVI_ID) VALUES (991001, %1, %2), (991002, %3, %4)")
                .arg(kLiaison)
                .arg(kSuivi)
                .arg(kAnnexeRegie)
                .arg(kAnnexeSuivi));
        Creance(991101, "18CB200000010", 100, 60);
        Creance(991103, "18CB200000030", 100, 30);
        // Journal 1 of DURAND: receipt 1 of 60 on a receivable (41191); receipt 2 of 50, 30 on a
        // receivable (41191) and 20 without receivable (41192).
        Reception(991201, 991001, 1, "110");
        // The two receipts have states 'A' and 'M', and both are expected in the pending lines;
        // the state that blocks an edition is 'R', set later by the checks test. Their sum, 60 +
        // 50, matches the journal total of 110.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, "
                           "MONTANT, TIREUR, ETAT, DATE_SAISIE, COMPTE_CG_ID) VALUES (991301, 991201, 2, 1, 60, 'DUPONT', 'A', "
                           "'2018-06-10', %1), (991302, 991201, 2, 2, 50, 'ALBERT', 'M', '2018-06-11', %1)")
                .arg(kCaisse));
        // A line names either a receivable or an account, with the other column null. Those on a
        // receivable have no REFERENCE of their own either, so the account 41191 and the text "REF
        // 991101" seen in the grid must come from the receivable.
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, "
                           "COMPTE_CG_ID, MONTANT, REFERENCE, ETAT) VALUES (991401, 991301, 991101, NULL, 60, NULL, 'A'), "
                           "(991402, 991302, 991103, NULL, 30, NULL, 'A'), (991403, 991302, NULL, %1, 20, 'DON', 'M')")
                .arg(kCreances2));
        // The college already has draft 4: the posting takes 5 and 6.
        Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                           "ORIGINE, DATE_SAISIE) VALUES (991501, '0750002B', 'G', 4, 0, 'OC', '2018-06-01')"));
    }
    // The receipt lines go before the sheets and receipts they point to. One test also calls this
    // directly, between its cases, so it has to leave a state from which SetUp can run again.
    void TearDown() override {
        for (const char* s : {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM LIGNES_ENCAISSEMENTS",
                              "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_VAVUV",
                              "DELETE FROM RECEPTIONS_VAVUV", "DELETE FROM W_FLAGS"})
            Sql(QString::fromLatin1(s));
    }
    // The total is put into the SQL unquoted, so it must be written as a number. Nothing here
    // compares it with the receipts: a caller adds those itself and chooses a total to suit, such
    // as "15" for a single receipt of 15.
    static void Reception(long long id, long long habilitation, int journal, const char* total) {
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                           "TOTAL_JOURNAL) VALUES (%1, %2, %3, %4)")
                .arg(id)
                .arg(habilitation)
                .arg(journal)
                .arg(QString::fromLatin1(total)));
    }
    // The annex service's régie MARTIN with one receipt of 75 on its product account.
    static void RegieAnnexe(bool support = true, bool sansPj = true, bool trsrv = true) {
        // Each of the three switches leaves out one row the posting needs: this one the link from
        // the annex to its support, the next the annex's account at that support, the last the
        // TRSRV function. With all three in place the annex can be posted.
        if (support) Sql(QStringLiteral("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750003C', '0750002B')"));
        if (sansPj)
            Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID) VALUES ('0750003C', "
                               "'0750002B', %1)")
                    .arg(kSupportA1));
        if (trsrv) {
            // No id ties this reference account to the annex's own account 991024: the value they
            // share in the fixture is the number 18599. Changing it on one side alone would make
            // the annex look as if it had no TRSRV account.
            Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (991001, '18599')"));
            Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (991001, 'TRSRV')"));
        }
        // The journal number 1 is also DURAND's, without conflict: this reception hangs on
        // authorisation 991002, another régie of another establishment.
        Reception(991202, 991002, 1, "75");
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, "
                           "MONTANT, TIREUR, ETAT) VALUES (991303, 991202, 3, 1, 75, 'CANTINE', 'A')"));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, "
                           "MONTANT, REFERENCE, ETAT) VALUES (991404, 991303, %1, 75, 'REPAS', 'A')")
                .arg(kAnnexeProduit));
    }
    static qor::SessionContext Session() {
        qor::SessionContext s = College();
        s.agence = QString::fromLatin1(kAgence);
        return s;
    }
    // The wizard's course: the flag, the edition, the transaction opened for the print, the posting
    // and its commit, the flag given back. Returns the refusal's text, empty when posted.
    static QString Editer(Poste& p, const QString& etablissement, const QString& regisseur) {
        // A new data module is built on each call, so nothing read by an earlier edition or by the
        // test's own module is reused: a second call sees the database as the first one left it.
        TdmVisuEncFichesEcritures dm(*p.dm, Session());
        dm.Etablissement = etablissement;
        dm.NomRegisseur = regisseur;
        // Returns before the edition is opened, and without giving a flag back: after a refusal
        // this call has none of its own to release.
        if (!dm.PoserFlagGenAuto()) return QStringLiteral("déjà en cours");
        QString refus;
        try {
            // False means there is nothing to print. No transaction is opened in that case, but
            // the flag has been taken, so the code falls through to its release instead of
            // returning.
            if (!dm.OuvrirEdition()) {
                refus = QStringLiteral("vide");
            } else {
                // The guard lives in this block only. When Poster throws, Commit is skipped and
                // the guard is destroyed before the catch body runs, so the changes are already
                // undone when the refusal's text is read.
                qor::TransactionGuard trans(*p.dm);
                dm.Poster();
                trans.Commit();
            }
        } catch (const qor::EQorError& e) {
            // Errors of the EQorError family become the returned text, which lets a test check the
            // reason. An exception of another type leaves Editer and fails the test.
            refus = e.Message();
        }
        // Released after the transaction has ended, by commit or by rollback, so that another
        // workstation cannot take the flag while the entries are still uncommitted.
        dm.libereFlagGenAuto();
        return refus;
    }
};

// Reads the tree before and after one edition. Nodes are addressed by position: 1 is the régie, 2
// its pending lines, 3 the parent of its edited sheets, and a first sheet is appended at 4.
TEST_F(FichesEcritures, TreeShowsEachRegieWithItsPendingLinesAndEditedSheets) {
    Poste p;
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    std::vector<TNoeudFE> arbre = dm.ConstruireArbre();
    ASSERT_EQ(arbre.size(), 4u);
    EXPECT_EQ(arbre[1].libelle, QStringLiteral("Régie 0750002B - DURAND"));
    EXPECT_EQ(arbre[2].type, 2);
    GrilleFE attente = dm.OuvrirGrille(arbre[2]);
    // Two receipts give three lines, since receipt 2 is split between a receivable (30) and an
    // account (20): 60 + 30 + 20 = 110.
    ASSERT_EQ(attente.lignes.size(), 3u);
    EXPECT_EQ(attente.total, Currency::fromUnits(110));
    // Ordered by account, then receipt: the line without receivable carries its own account, marked.
    EXPECT_EQ(attente.lignes[0].numeroCompte, QStringLiteral("41191"));
    EXPECT_EQ(attente.lignes[2].numeroCompte, QStringLiteral("41192"));
    EXPECT_EQ(attente.lignes[2].marqueur, 1);
    EXPECT_EQ(attente.lignes[2].reference, QStringLiteral("DON"));
    EXPECT_EQ(attente.lignes[0].reference, QStringLiteral("REF 991101"));

    // The edition runs through a module of its own while dm stays open. The tree must therefore be
    // built again before its nodes are used, which also shows that dm does not go on showing what
    // it read first.
    ASSERT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QString());
    arbre = dm.ConstruireArbre();
    ASSERT_EQ(arbre.size(), 5u);
    EXPECT_EQ(arbre[4].libelle, QStringLiteral("FE n°1"));
    // The parent is an index into the same vector, so the sheet hangs under node 3.
    EXPECT_EQ(arbre[4].parent, 3);
    EXPECT_TRUE(dm.OuvrirGrille(arbre[2]).lignes.empty()) << "posted receipts leave the pending node";
    const GrilleFE fiche = dm.OuvrirGrille(arbre[4]);
    EXPECT_EQ(fiche.lignes.size(), 3u);
    EXPECT_EQ(fiche.total, Currency::fromUnits(110));
    // On the régie's node the grid returns sheets in listeFiches rather than receipt lines, and
    // its total adds up those sheets: one sheet of 110 here.
    const GrilleFE regie = dm.OuvrirGrille(arbre[1]);
    ASSERT_EQ(regie.listeFiches.size(), 1u);
    EXPECT_EQ(regie.total, Currency::fromUnits(110));
    // A reprint reads the sheet's lines and writes nothing.
    EXPECT_TRUE(dm.OuvrirReedition(arbre[4].fiche));
    EXPECT_EQ(dm.LignesImpression().size(), 3u);
}

// The pending grid lists the lines in receipt order; the print and the posting group them by account.
TEST_F(FichesEcritures, PendingGridFollowsTheReceiptsWhileThePrintGroupsByAccount) {
    Poste p;
    // A third receipt is needed to tell the two orders apart. With the fixture's two, sorting by
    // receipt or by account gives the same list; receipt 3 on 41191 comes last in one order and
    // before the 41192 line in the other.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, "
                       "MONTANT, TIREUR, ETAT, COMPTE_CG_ID) VALUES (991305, 991201, 2, 3, 5, 'BERNARD', 'A', %1)")
            .arg(kCaisse));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, MONTANT, "
                       "ETAT) VALUES (991406, 991305, 991101, 5, 'A')"));
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    const std::vector<TNoeudFE> arbre = dm.ConstruireArbre();
    // Reduces each line to "receipt:account", the two sort keys, so the order can be compared as
    // one string.
    auto resume = [](const std::vector<LigneFE>& lignes) {
        QStringList r;
        for (const auto& l : lignes) r << QString::number(l.numeroEncaissement) + QLatin1Char(':') + l.numeroCompte;
        return r.join(QLatin1Char(' '));
    };
    // Receipt 2 keeps its two lines side by side here, 41191 then 41192, and receipt 3 follows. In
    // the print below, 3:41191 moves ahead of 2:41192 because the account is the first key.
    EXPECT_EQ(resume(dm.OuvrirGrille(arbre[2]).lignes), QStringLiteral("1:41191 2:41191 2:41192 3:41191"));
    dm.Etablissement = QStringLiteral("0750002B");
    dm.NomRegisseur = QStringLiteral("DURAND");
    // LignesImpression gives the lines loaded by the edition, so OuvrirEdition has to succeed
    // first, with the establishment and the régisseur's name set before it.
    ASSERT_TRUE(dm.OuvrirEdition());
    EXPECT_EQ(resume(dm.LignesImpression()), QStringLiteral("1:41191 2:41191 3:41191 2:41192"));
}

// Two receptions of one régie under the same journal number (two régisseur rows of one name) are
// two receptions: the sheet records one, so the edition is refused; a line already on a sheet is
// neither shown pending nor posted again.
TEST_F(FichesEcritures, TwoReceptionsOfOneJournalAreRefusedAndALineOnASheetIsNotPostedAgain) {
    Poste p;
    // Same name, other id. The edition is asked for by establishment and name, so the receipts of
    // 991001 and 991003 fall into one selection although they belong to two authorisations.
    Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991003, 'DURAND')"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, TRANSFERE) VALUES (991003, '0750002B', 'RR', 991003, 'O')"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                       "COMPTE_SUIVI_ID) VALUES (991003, %1, %2)")
            .arg(kLiaison)
            .arg(kSuivi));
    // The journal number is 1 again, as for reception 991201. A check that compared journal
    // numbers alone would see one journal here; the two have to be told apart by their reception
    // ids.
    Reception(991204, 991003, 1, "15");
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT, "
                       "TIREUR, ETAT) VALUES (991306, 991204, 2, 1, 15, 'LEROY', 'A')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, MONTANT, "
                       "ETAT) VALUES (991407, 991306, %1, 15, 'A')")
            .arg(kCreances2));
    const QString college = QStringLiteral("0750002B"), durand = QStringLiteral("DURAND");
    {
        TdmVisuEncFichesEcritures dm(*p.dm, Session());
        dm.Etablissement = college;
        dm.NomRegisseur = durand;
        // This check returns the refusal's text and an empty string when all is well, the reverse
        // of the boolean checks, where true means the edition may go on.
        EXPECT_FALSE(dm.ControleReceptionUnique().isEmpty());
    }
    EXPECT_TRUE(Editer(p, college, durand).contains(QStringLiteral("plusieurs journaux")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'"), 0);
    // Refused as a whole: not even the lines of the first reception, which would be valid alone,
    // are attached to a sheet.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL"), 0);

    // The second reception's line is already on a sheet while its receipt is still pending.
    Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, NUMERO, TYPE, "
                       "RECEPTION_VAVUV_ID) VALUES (991601, '0750002B', '2018-06-14 10:00:00', 1, 'FE', 991201)"));
    // The receipt 991306 keeps a null validation date, so it still counts as pending. Its line is
    // what excludes it, because it already carries a sheet.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET FICHE_ETAB_ID = 991601 WHERE LIGNE_ENCAISSEMENT_ID = 991407"));
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    std::vector<TNoeudFE> arbre = dm.ConstruireArbre();
    ASSERT_GE(arbre.size(), 3u);
    // 110 and not 125: the line of 15 is left out. With it gone a single reception remains, which
    // is why the edition that was refused above now passes.
    EXPECT_EQ(dm.OuvrirGrille(arbre[2]).total, Currency::fromUnits(110));
    ASSERT_EQ(Editer(p, college, durand), QString());
    EXPECT_TRUE(lignesEcritures(college).startsWith(QStringLiteral("5:1 D 4632 110.00 | 5:2 C 4718 110.00")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID = 991601"), 1);
}

TEST_F(FichesEcritures, PostingWritesTheTwoEntriesTheSheetAttachesLinesAndValidatesReceipts) {
    Poste p;
    const QString caisse = QString::number(kCaisse);
    // Asked on kCaisse, the account both receipts were paid into. The same question is put again
    // after the posting and must then be answered true, so validating the receipts is what makes
    // them visible.
    EXPECT_FALSE(qor::ledrin::history::ExisteEncaissements(*p.dm, caisse)) << "pending receipts are not shown";
    ASSERT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QString());
    // Hand-computed: 60 + 30 on 41191, 20 on 41192, 110 in all.
    EXPECT_EQ(lignesEcritures(QStringLiteral("0750002B")),
              QStringLiteral("5:1 D 4632 110.00 | 5:2 C 4718 110.00 | 6:1 D 4718 110.00 | 6:2 C 41191 90.00 | "
                             "6:3 C 41192 20.00"));
    // Posted entries are still drafts: number 0 and no validation date. They get their final
    // numbers from the session validation at the end of this test.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN' AND VALEURS = 'G' AND NUMERO_ECRITURE = 0 "
                     "AND DATE_VALIDATION IS NULL AND DATE_SAISIE = '2018-06-15'"),
              2);
    // The last item is a comparison, printed as 1 when EDITION_ID differs from the sheet's own id,
    // since neither value is known in advance. DATE() drops the time of day, which depends on when
    // the test runs.
    EXPECT_EQ(Texte("SELECT CONCAT(TYPE, '/', NUMERO, '/', VALIDE, '/', RECEPTION_VAVUV_ID, '/', DATE(DATE_EDITION), '/', "
                    "EDITION_ID <> FICHE_ENCAISSEMENT_ID) FROM FICHES_ENCAISSEMENTS"),
              QStringLiteral("FE/1/O/991201/2018-06-15/1"));
    const QString fiche = Texte("SELECT FICHE_ENCAISSEMENT_ID FROM FICHES_ENCAISSEMENTS");
    // For each line: attached to the sheet (1), version of the receivable, agency sheet. The
    // version is filled for the two lines on a receivable and stays null for 991403, which has
    // none; a null is printed as '-'.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(LIGNE_ENCAISSEMENT_ID, ':', FICHE_ETAB_ID = " + fiche +
                    ", ':', COALESCE(VERSION_CREANCE_ID, '-'), ':', COALESCE(FICHE_AGENCE_ID, '-')) "
                    "ORDER BY LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS"),
              QStringLiteral("991401:1:991101:-,991402:1:991103:-,991403:1:-:-"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION = '2018-06-15'"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    // Posting moves amounts between accounts and marks the receipts, but the realised amount of
    // receivable 991101 must not grow by the 60 just posted.
    EXPECT_EQ(Realise(991101), 60) << "nothing is written on the receivables";
    // The balance's "Voir E&ncaissements" on the account the receipts were paid into.
    EXPECT_TRUE(qor::ledrin::history::ExisteEncaissements(*p.dm, caisse));

    // A second journal the same day: the next draft numbers and sheet 2.
    Reception(991203, 991001, 2, "15");
    // A new journal is accepted now because the receipts of journal 1 are validated and no longer
    // pending. Had they still been waiting, the two receptions would have been refused together.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT, "
                       "TIREUR, ETAT) VALUES (991304, 991203, 2, 1, 15, 'LEROY', 'A')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, MONTANT, "
                       "REFERENCE, ETAT) VALUES (991405, 991304, %1, 15, 'DON', 'A')")
            .arg(kCreances2));
    ASSERT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QString());
    // Drafts 7 and 8 follow on from 6. The check looks at the end of the string because the five
    // lines of the first edition still precede these.
    EXPECT_TRUE(lignesEcritures(QStringLiteral("0750002B"))
                    .endsWith(QStringLiteral("7:1 D 4632 15.00 | 7:2 C 4718 15.00 | 8:1 D 4718 15.00 | 8:2 C 41192 15.00")));
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM FICHES_ENCAISSEMENTS WHERE TYPE = 'FE'"),
              QStringLiteral("1,2"));
    // Everything is validated by now, so a third edition finds nothing to print and stops before
    // opening a transaction.
    EXPECT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QStringLiteral("vide"));

    // The session validation numbers the drafts, the hand entry and the posted ones in draft order.
    qor::ledrin::ledger::TdmAssistValidSession v(*p.dm, Session());
    // The session is validated at the working date, 15 June, which is also the entry date of the
    // drafts posted above.
    const auto r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    ASSERT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    // The hand entry, draft 4, takes number 1, and drafts 5 to 8 take 2 to 5. Listing by
    // ECRITURE_ID shows that the entries were numbered in the order they were created.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO_ECRITURE ORDER BY ECRITURE_ID) FROM ECRITURES WHERE ORIGINE = 'EN'"),
              QStringLiteral("2,3,4,5"));
}

// Posting for the annex writes in two establishments, so both must be flagged, and the accounts
// come from three places: the authorisation, the support's account for the annex and the annex's
// TRSRV account.
TEST_F(FichesEcritures, AnnexServicePostsInItsSupportAndTakesBothFlags) {
    Poste p;
    RegieAnnexe();
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    dm.Etablissement = QString::fromLatin1(kAnnexe);
    dm.NomRegisseur = QStringLiteral("MARTIN");
    // The order matters to this comparison: the edited establishment first, then its support.
    EXPECT_EQ(dm.EtablissementsEcrits(), QStringList({QStringLiteral("0750003C"), QStringLiteral("0750002B")}));
    // The support's flag held elsewhere refuses the whole, and leaves the annex's free.
    Poste autre;
    // A second workstation takes the 'E' flag on the college only. The annex itself is free, so
    // the refusal that follows can come from nothing but the support.
    ASSERT_TRUE(autre.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
    EXPECT_FALSE(dm.PoserFlagGenAuto());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750003C'"), 0);
    // The flag has to be given back before Editer, which would otherwise return "déjà en cours"
    // again.
    autre.dm->LibererFlag(QStringLiteral("0750002B"), QStringLiteral("E"));

    ASSERT_EQ(Editer(p, QString::fromLatin1(kAnnexe), QStringLiteral("MARTIN")), QString());
    // Support: debit the régie account, credit the annex's account; annex: debit its TRSRV account,
    // credit the follow-up account, then the distribution.
    qor::db::Query q(&Connexion(),
                     QStringLiteral("SELECT GROUP_CONCAT(CONCAT(E.ETABLISSEMENT_ID, ':', E.NUMERO_BROUILLARD, ':', "
                                    "L.NUMERO_LIGNE, ':', L.COMPTE_CG_ID, ':', COALESCE(L.DEBIT, -L.CREDIT)) "
                                    "ORDER BY E.ECRITURE_ID, L.NUMERO_LIGNE SEPARATOR ' ') FROM ECRITURES E "
                                    "JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID WHERE E.ORIGINE = 'EN'"));
    q.Open();
    // Credits are shown as negative amounts, so each entry can be seen to balance: 75 and -75,
    // three times. The college goes on from its draft 4 with 5, while the annex, which has no
    // draft yet, starts at 1. The follow-up account (%4) is credited in the annex's first entry
    // and debited in its second.
    EXPECT_EQ(q.Fields(0).AsString(),
              QStringLiteral("0750002B:5:1:%1:75.0000 0750002B:5:2:%2:-75.0000 0750003C:1:1:%3:75.0000 "
                             "0750003C:1:2:%4:-75.0000 0750003C:2:1:%4:75.0000 0750003C:2:2:%5:-75.0000")
                  .arg(kAnnexeRegie)
                  .arg(kSupportA1)
                  .arg(kAnnexeTrsrv)
                  .arg(kAnnexeSuivi)
                  .arg(kAnnexeProduit));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// A missing support, account of the annex at its support or TRSRV account refuses the posting
// naming it: nothing written, never a line without account.
TEST_F(FichesEcritures, AnnexServiceWithoutItsAccountsIsRefusedNamingWhatIsMissing) {
    // Each case switches off exactly one of the three rows, so the text expected in the refusal
    // can be due to that row alone.
    struct Cas {
        bool support, sansPj, trsrv;
        const char* attendu;
    };
    for (const Cas& c : {Cas{false, true, true, "pas d'établissement support"}, Cas{true, false, true, "SACD_SANS_PJ"},
                         Cas{true, true, false, "TRSRV"}}) {
        // The loop runs inside one test, where the framework calls SetUp once only. Without this
        // reset, RegieAnnexe would insert the same ids again in the second case and fail on
        // duplicates.
        TearDown();  // each case from the fixture as it starts
        SetUp();
        Poste p;
        RegieAnnexe(c.support, c.sansPj, c.trsrv);
        TdmVisuEncFichesEcritures dm(*p.dm, Session());
        dm.Etablissement = QString::fromLatin1(kAnnexe);
        dm.NomRegisseur = QStringLiteral("MARTIN");
        // The check is called directly here, as a screen can do before printing. Editer below does
        // not call it, so the second assertion shows that the edition refuses by itself with the
        // same reason.
        EXPECT_TRUE(dm.ControleComptes().contains(QString::fromUtf8(c.attendu))) << c.attendu;
        const QString refus = Editer(p, QString::fromLatin1(kAnnexe), QStringLiteral("MARTIN"));
        EXPECT_TRUE(refus.contains(QString::fromUtf8(c.attendu))) << refus.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION IS NOT NULL"), 0);
        // The flags are gone after a refusal too: Editer releases them on the way out, whatever
        // the outcome of the posting.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    }
}

// Checks are tested one at a time on the same module: each change to the data is undone or made
// harmless before the next, so that a refusal points to one cause. The module reads the database
// at each call, since it sees changes made after it was built.
TEST_F(FichesEcritures, ChecksRefuseLaterSessionsSheetsReceiptsToCorrectAndTwoJournals) {
    Poste p;
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    dm.Etablissement = QStringLiteral("0750002B");
    dm.NomRegisseur = QStringLiteral("DURAND");
    const QString college = dm.Etablissement, durand = dm.NomRegisseur;
    // The five checks first pass on the untouched fixture. Otherwise a later refusal could come
    // from the base data rather than from the row just added.
    EXPECT_TRUE(dm.ControleValidationSession(college));
    EXPECT_TRUE(dm.ControleEncaissementsAModifier());
    EXPECT_TRUE(dm.ControleDateFiches(college, durand));
    EXPECT_TRUE(dm.ControleReceptionUnique().isEmpty());
    EXPECT_TRUE(dm.ControleComptes().isEmpty());

    // 262: a session validated after the working date.
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                       "DATE_VALIDATION, ORIGINE) VALUES (991502, '0750002B', 'G', 0, 9, '2018-06-16', 'OC')"));
    EXPECT_FALSE(dm.ControleValidationSession(college));
    // Moves the validation from the 16th to the 15th to test the boundary: a later session is
    // refused, an equal date is not.
    Sql(QStringLiteral("UPDATE ECRITURES SET DATE_VALIDATION = '2018-06-15' WHERE ECRITURE_ID = 991502"));
    EXPECT_TRUE(dm.ControleValidationSession(college)) << "the working date itself is allowed";

    // 523: a sheet of the régie, or a daily sheet of the establishment, printed after the working date.
    Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, NUMERO, TYPE) "
                       "VALUES (991601, '0750002B', '2018-06-15 23:59:59', 1, 'FQE')"));
    // The last second of the working date is still accepted, so the comparison is on the day and
    // not on midnight of that day. At 08:00 the next morning the check refuses.
    EXPECT_TRUE(dm.ControleDateFiches(college, durand));
    Sql(QStringLiteral("UPDATE FICHES_ENCAISSEMENTS SET DATE_EDITION = '2018-06-16 08:00:00'"));
    EXPECT_FALSE(dm.ControleDateFiches(college, durand));
    // The same row becomes a sheet of DURAND's: it is now tied to him through reception 991201.
    // That is why the call for DURAND is refused and the one for MARTIN, in the same
    // establishment, is not.
    Sql(QStringLiteral("UPDATE FICHES_ENCAISSEMENTS SET TYPE = 'FE', RECEPTION_VAVUV_ID = 991201"));
    EXPECT_FALSE(dm.ControleDateFiches(college, durand));
    EXPECT_TRUE(dm.ControleDateFiches(college, QStringLiteral("MARTIN"))) << "another régie's sheet";
    Sql(QStringLiteral("DELETE FROM FICHES_ENCAISSEMENTS"));

    // 398: a receipt to correct.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET ETAT = 'R' WHERE ENCAISSEMENT_VAVUV_ID = 991302"));
    EXPECT_FALSE(dm.ControleEncaissementsAModifier());
    // Set back to 'M' so that the refusals below are due to the two journals and not to a receipt
    // waiting for correction.
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET ETAT = 'M' WHERE ENCAISSEMENT_VAVUV_ID = 991302"));

    // Receipts of two journals pending: refused before the print and at the posting.
    Reception(991203, 991001, 2, "15");
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT, "
                       "TIREUR, ETAT) VALUES (991304, 991203, 2, 1, 15, 'LEROY', 'A')"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, MONTANT, "
                       "ETAT) VALUES (991405, 991304, %1, 15, 'A')")
            .arg(kCreances2));
    // The text lists the journal numbers in ascending order, separated by a comma, so the user can
    // see which ones are mixed.
    EXPECT_TRUE(dm.ControleReceptionUnique().contains(QStringLiteral("journaux n° 1, 2")));
    EXPECT_TRUE(Editer(p, college, durand).contains(QStringLiteral("plusieurs journaux")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'"), 0);
    // No receipt of either journal is validated: the edition does not pick one journal and leave
    // the other waiting.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION IS NOT NULL"), 0);
}

// Two workstations: a session validation holding the flag refuses the edition ("déjà en cours"), and
// the edition holding it refuses the validation; a draft number held by a hand entry refuses the
// posting (240) with nothing kept.
TEST_F(FichesEcritures, SecondWorkstationRefusesWithNothingWritten) {
    // Each Poste brings its own data module, so the two behave as separate workstations: what one
    // has not committed is a conflict for the other, not a shared state.
    Poste p, autre;
    ASSERT_TRUE(autre.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
    // Editer stops at the flag here and returns its own text, before anything is read or printed.
    EXPECT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QStringLiteral("déjà en cours"));
    autre.dm->LibererFlag(QStringLiteral("0750002B"), QStringLiteral("E"));

    {
        TdmVisuEncFichesEcritures dm(*p.dm, Session());
        dm.Etablissement = QStringLiteral("0750002B");
        dm.NomRegisseur = QStringLiteral("DURAND");
        // Now the roles are reversed: the edition holds the flag and the session validation must
        // give way. Both use the same flag, which is what keeps a validation from numbering
        // entries in the middle of a posting.
        ASSERT_TRUE(dm.PoserFlagGenAuto());
        qor::ledrin::ledger::TdmAssistValidSession v(*autre.dm, Session());
        const auto r = v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
        EXPECT_FALSE(r.succes);
        EXPECT_TRUE(r.messageUtilisateur.contains(QStringLiteral("déjà en cours")));
        // A refused validation must not have numbered part of the drafts: the fixture's draft 4
        // still has number 0.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE NUMERO_ECRITURE > 0"), 0);
        dm.libereFlagGenAuto();
    }

    // A hand entry started before the edition holds draft 5, uncommitted.
    qor::ledrin::ledger::TdmEcritures saisie(*autre.dm, Session());
    // The hand entry takes the number after 4, which is also the one the edition will ask for. It
    // holds no establishment flag, so Editer gets past PoserFlagGenAuto and the conflict arises
    // only when the draft is inserted.
    saisie.DebuterCreation();
    saisie.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
    const QString refus = Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND"));
    // The name in brackets tells at which step the posting failed, and so that it was the draft
    // number and not the flag that refused.
    EXPECT_TRUE(refus.contains(QStringLiteral("[insertEcritureBrouillard]"))) << refus.toStdString();
    // Gives up the uncommitted entry, which frees draft 5. The counts below then concern what the
    // refused edition might have left, and the last edition of this test can take the number.
    saisie.AbandonnerSaisie();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    // Once the hand entry is gone, the same edition posts.
    EXPECT_EQ(Editer(p, QStringLiteral("0750002B"), QStringLiteral("DURAND")), QString());
}

// A line changed between the print and the end of the wizard: the posting is refused (240).
TEST_F(FichesEcritures, LineChangedAfterThePrintRefusesThePosting) {
    // Drives the module step by step instead of using Editer, which leaves no room between the
    // print and the posting for another user's change.
    Poste p;
    TdmVisuEncFichesEcritures dm(*p.dm, Session());
    dm.Etablissement = QStringLiteral("0750002B");
    dm.NomRegisseur = QStringLiteral("DURAND");
    ASSERT_TRUE(dm.OuvrirEdition());
    // Written outside the workstation's module, after the lines were loaded: the sheet was printed
    // with 20 on this line and a total of 110, while the table now says 25.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 25 WHERE LIGNE_ENCAISSEMENT_ID = 991403"));
    qor::TransactionGuard trans(*p.dm);
    // Poster must detect that the lines are no longer those printed and throw this exact type,
    // which callers can tell apart from other errors. The guard is left without a Commit, so
    // nothing of the attempt is kept.
    EXPECT_THROW(dm.Poster(), qor::EDBMAJDeadLock);
}

}  // namespace
