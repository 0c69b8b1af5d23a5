// The hand entry of rejects on the history's data module: the debtor's last-collection pointer as the
// sequence rule needs it, the receivable of an adjustment reject in the receivables' series, the advance
// and entries of an advance reject and their cancellation, the due dates that accept rejects, and two
// workstations at once (two rejects of one collection; a reject while the other resumes the run).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/direct_debits/history/debit_history.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/connection.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;
using history::ModeRejet;
using history::TMsgRejet;
using qor::Currency;

namespace {

// The SQL literals below repeat this identifier as plain text, so a change here must be made there
// too.
const QString kCollege = QStringLiteral("0750002B");

// Base of the tests: it prepares the database, holds one workstation and a session context, and
// builds a debtor with two collections. A test then calls EnregistreRejet on the latest collection
// and reads the tables to see what was written. GoogleTest makes a new fixture for each test, so a
// context changed in one does not reach the next.
class Rejets : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM SACD_SANS_PJ");
        // With deposit account 2 an advance reject gives one entry; the shared account test
        // switches to 1 and expects two.
        Sql("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = 'B', COMPTE_DEPOT_ID = 2 WHERE ETABLISSEMENT_ID = '0750002B'");
    }
    // Puts back the account that the shared account test changes, so the change does not stay in
    // the database after it.
    void TearDown() override {
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 2 WHERE ETABLISSEMENT_ID = '0750002B'");
    }
    Poste poste;
    qor::SessionContext ctx = College();

    // A debtor with two collections: the one of March (before last) and the one of the latest due date.
    struct Cas {
        // `avant` and `dernier` are the two collections; `echeance` is the due date of the latest
        // one only.
        long long debiteur = 0, avant = 0, dernier = 0, echeance = 0;
    };
    // `montant`, `sequence` and `lancement` shape the latest collection only; the earlier one
    // stays at 30, sequence 'F', launched on 1 March 2018. `verse` is the debtor's advance
    // balance. A `genre` of "AJ" makes both due dates adjustments, and another value makes neither
    // one.
    Cas deuxPrelevements(const QString& genre, const QString& montant = QStringLiteral("45"), const QString& verse = QStringLiteral("0"),
                         const QString& sequence = QStringLiteral("R"), bool autreIban = false,
                         const QDate& lancement = QDate(2018, 6, 1)) {
        Cas c;
        Debiteur d(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
        d.verse = verse;
        c.debiteur = AjouterDebiteur(d);
        const long long mandat = Entier(QStringLiteral("SELECT MANDAT_SEPA_ID FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur));
        long long mandatAvant = mandat;
        // The offset gives the second mandate an id of its own, which the insert and the earlier
        // collection can both name.
        if (autreIban) {
            // The collection before last used the same bank under another IBAN.
            mandatAvant = mandat + 500000;
            Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, ORIGINE, "
                               "SIGNATURE, RUM, TITULAIRE_COMPTE, IBAN, BIC) VALUES (%1, %2, '2017-09-01', 'M', 'S', "
                               "'2017-09-01', 'RUMA', 'ARNAUD Jean', 'FR7630001007940000000000185', 'BDFEFRPPCCT')")
                    .arg(mandatAvant)
                    .arg(c.debiteur));
        }
        const long long e1 = AjouterEcheance(kCollege, QDate(2018, 3, 20), genre == QLatin1String("AJ") ? 1 : 0);
        c.echeance = AjouterEcheance(kCollege, QDate(2018, 6, 20), genre == QLatin1String("AJ") ? 1 : 0);
        Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'O', DATE_LANCEMENT = '2018-03-01' WHERE "
                           "ECHEANCE_PRELEVEMENT_ID = %1").arg(e1));
        Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'O', DATE_LANCEMENT = '%1' WHERE ECHEANCE_PRELEVEMENT_ID = %2")
                .arg(lancement.toString(Qt::ISODate))
                .arg(c.echeance));
        // Both ids are derived from the debtor's, so they are known without reading them back:
        // debtor 7 gets collections 900007 and 900008.
        c.avant = c.debiteur + 900000;
        c.dernier = c.debiteur + 900001;
        // Each `arg` fills the lowest marker left, wherever it occurs, so the order of the calls
        // matters. %2 gives both rows the same debtor, and %8 makes the calculated and collected
        // amounts of the latest one equal.
        Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                           "M_CALCULE, M_PRELEVE, TYPE_SEQUENCE) VALUES (%1, %2, %3, %4, 30, 30, 'F'), (%5, %2, %6, %7, %8, "
                           "%8, '%9')")
                .arg(c.avant)
                .arg(c.debiteur)
                .arg(e1)
                .arg(mandatAvant)
                .arg(c.dernier)
                .arg(c.echeance)
                .arg(mandat)
                .arg(montant, sequence));
        // The debtor must point to both collections: the latest is where the pointer starts, the
        // one before last is where a reject may move it back.
        Sql(QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = %1, PRELEVEMENT_AVDER_ID = %2 WHERE DEBITEUR_ID = %3")
                .arg(c.dernier)
                .arg(c.avant)
                .arg(c.debiteur));
        return c;
    }
    // Reads the pointer afresh from the database, so it shows what EnregistreRejet stored.
    long long pointeur(const Cas& c) {
        return Entier(QStringLiteral("SELECT PRELEVEMENT_DER_ID FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur));
    }
    // Checks the books over a connection of its own, apart from those the workstations use.
    void livres() { qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp()); }
};

// Each row of the table is a scenario on a newly prepared base: its steps run in order on the
// latest collection, then the debtor's pointer, the recorded mark and the collection's flag are
// compared with the row.
TEST_F(Rejets, PointerMovesAsTheSequenceRuleNeedsThem) {
    struct Etape {
        ModeRejet mode;
        const char* etat;
    };
    // `etapes` are the calls to make in turn. `versAvant` and `rejet` describe the state after the
    // last of them, and a `rejet` of "-" means that no reject is left.
    struct Ligne {
        const char* nom;
        const char* sequence;
        bool autreIban;
        std::vector<Etape> etapes;
        bool versAvant;  // the pointer back on the collection before last
        const char* rejet;
    };
    // "A" moves the pointer back and "P" leaves it, except when the collection before last used
    // another IBAN and the latest is not a first one: "R" with a changed IBAN moves, "F" does not.
    // A modification gives the result of its new mark, so P then A ends moved and A then P ends
    // unmoved. A cancellation returns the pointer to the latest collection, also after a "P" that
    // had moved it.
    const std::vector<Ligne> table = {
        {"before settlement", "R", false, {{ModeRejet::Rejet, "A"}}, true, "A"},
        {"after settlement", "R", false, {{ModeRejet::Rejet, "P"}}, false, "P"},
        {"after, IBAN changed at the same bank", "R", true, {{ModeRejet::Rejet, "P"}}, true, "P"},
        {"after, first collection, IBAN changed", "F", true, {{ModeRejet::Rejet, "P"}}, false, "P"},
        {"P then A", "R", false, {{ModeRejet::Rejet, "P"}, {ModeRejet::Modification, "A"}}, true, "A"},
        {"A then P", "R", false, {{ModeRejet::Rejet, "A"}, {ModeRejet::Modification, "P"}}, false, "P"},
        {"A then A", "R", false, {{ModeRejet::Rejet, "A"}, {ModeRejet::Modification, "A"}}, true, "A"},
        {"A then cancelled", "R", false, {{ModeRejet::Rejet, "A"}, {ModeRejet::Annulation, ""}}, false, "-"},
        {"P then cancelled", "R", true, {{ModeRejet::Rejet, "P"}, {ModeRejet::Annulation, ""}}, false, "-"},
    };
    for (const Ligne& l : table) {
        SCOPED_TRACE(l.nom);
        PreparerBase();
        const Cas c = deuxPrelevements(QStringLiteral("AJ"), QStringLiteral("45"), QStringLiteral("0"),
                                       QString::fromLatin1(l.sequence), l.autreIban);
        history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
        for (const Etape& e : l.etapes) {
            const TMsgRejet m = dm.EnregistreRejet(e.mode, c.dernier, QString::fromLatin1(e.etat));
            // A step that fails ends the whole test, since the following steps build on the reject
            // it should have recorded.
            ASSERT_TRUE(m.enregistre) << m.texte.toStdString();
        }
        EXPECT_EQ(pointeur(c), l.versAvant ? c.avant : c.dernier);
        // MAX over an empty table still returns one row, holding NULL, which COALESCE turns into
        // "-". It reads the whole table, so it relies on a scenario leaving one reject at most.
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(MAX(AVANT_APRES_DDR), '-') FROM REJETS_PRELEVEMENTS")),
                  QString::fromLatin1(l.rejet));
        // The collection only knows that it was rejected: "O" for "A" and "P" alike, and null
        // again after a cancellation.
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(REJET, '-') FROM PRELEVEMENTS WHERE PRELEVEMENT_ID = %1").arg(c.dernier)),
                  QString::fromLatin1(l.rejet) == QLatin1String("-") ? QStringLiteral("-") : QStringLiteral("O"));
    }
    livres();
}

// Takes away one condition at a time and expects a refusal: an older due date, a year that is not
// the current one, a due date that is not SEPA. Then come the resume, which the first reject
// closes, and an establishment without its payment account.
TEST_F(Rejets, OnlyTheLatestSepaDueDateOfTheCurrentYearTakesRejects) {
    const Cas c = deuxPrelevements(QStringLiteral("AJ"));
    history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
    EXPECT_TRUE(dm.RejetsPossibles(kCollege, QDate(2018, 6, 20)));
    EXPECT_FALSE(dm.RejetsPossibles(kCollege, QDate(2018, 3, 20)));
    // EnregistreRejet refuses by itself, without the caller having asked RejetsPossibles, and
    // reports it by a message of kind Avertissement.
    const TMsgRejet ancien = dm.EnregistreRejet(ModeRejet::Rejet, c.avant, QStringLiteral("A"));
    EXPECT_FALSE(ancien.enregistre);
    EXPECT_EQ(ancien.genre, TMsgRejet::Avertissement);
    // A copy that differs by this flag alone, on the same data, so the refusals below can only
    // come from the flag.
    qor::SessionContext precedent = ctx;
    precedent.exerciceCourant = false;
    history::TdmVisuHistoPrelevements dmPrecedent(*poste.dm, precedent);
    EXPECT_FALSE(dmPrecedent.RejetsPossibles(kCollege, QDate(2018, 6, 20)));
    EXPECT_FALSE(dmPrecedent.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A")).enregistre);
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'N' WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(c.echeance));
    EXPECT_FALSE(dm.RejetsPossibles(kCollege, QDate(2018, 6, 20)));
    // Covers both refused attempts above: neither left a row.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 0);
    // The resume is offered until the first reject.
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'O' WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(c.echeance));
    EXPECT_TRUE(dm.ReprisePossible(kCollege, QDate(2018, 6, 20)));
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("P")).enregistre);
    EXPECT_FALSE(dm.ReprisePossible(kCollege, QDate(2018, 6, 20)));
    // Missing accounts: told, nothing written.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_PAIEMENT = NULL WHERE ETABLISSEMENT_ID = '0750002B'");
    // The reject recorded just before is what this cancellation would remove. The count of 1
    // further down shows that it is still there.
    const TMsgRejet sansComptes = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
    // The account is put back before the results are looked at, so a failed expectation does not
    // leave the establishment without it.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_PAIEMENT = %1 WHERE ETABLISSEMENT_ID = '0750002B'")
            .arg(Compte(kCollege, QStringLiteral("5159"))));
    EXPECT_FALSE(sansComptes.enregistre);
    EXPECT_TRUE(sansComptes.texte.startsWith(QStringLiteral("Traitement impossible.")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 1);
}

// Follows the receivable of an adjustment reject through three stages: creation with the next
// number, cancellation by a new version, and a second reject whose receivable is settled before
// the cancellation.
TEST_F(Rejets, AdjustmentRejectMakesTheNumberedReceivableAndItsCancellationCancelsIt) {
    // The session is in 2024 while the due dates are of 2018; the receivable is expected in 2024,
    // so its year comes from the session and not from the collection.
    ctx.anneeExercice = 2024;
    ctx.dateTravail = QDate(2024, 3, 12);
    const Cas c = deuxPrelevements(QStringLiteral("AJ"));
    const long long existante = AjouterCreance(QStringLiteral("00009"), QDate(2018, 1, 10), QStringLiteral("10"));
    // Sets where the series stands: after 1234 the first reject gets 1235, as in 24CB100012353,
    // and the second gets 1236, as in 24CB100012364. The number of a cancelled receivable is not
    // given out again.
    Sql(QStringLiteral("UPDATE CREANCES SET NUMERO_SAISIE = 1234 WHERE CREANCE_ID = %1").arg(existante));
    history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
    const TMsgRejet m = dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("P"));
    ASSERT_TRUE(m.enregistre);
    EXPECT_EQ(m.genre, TMsgRejet::Information);
    EXPECT_EQ(m.texte, QString::fromUtf8("Rejet enregistré : la créance correspondante a été générée : 24CB100012353"));
    // Joining through the CREANCE_ID of the reject also proves the link between the two. The
    // account is compared inside the query, which returns 1 on a match, so no generated id appears
    // in the expected text.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT C.NUMERO, C.NUMERO_SAISIE, C.ETABLISSEMENT_ID, C.ORIGINE, C.EXERCICE, V.MONTANT_TOTAL, "
                                    "V.REFERENCE, V.DEBITEUR, V.COMPTE_CG_ID = %1, V.NO_VERSION FROM CREANCES C JOIN "
                                    "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID JOIN REJETS_PRELEVEMENTS R ON "
                                    "R.CREANCE_ID = C.CREANCE_ID")
                         .arg(Compte(kCollege, QStringLiteral("5117")))),
              QString::fromUtf8("24CB100012353|1235|0750002B|1|2024|45.0000|Prélèvement rejeté|ARNAUD Jean|1|1"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);

    const TMsgRejet annule = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
    ASSERT_TRUE(annule.enregistre);
    EXPECT_EQ(annule.texte, QString::fromUtf8("Annulation du rejet enregistrée : la créance correspondante a été supprimée"));
    // Cancelling deletes no row: version 1 is archived and a version 2 marked as cancelled takes
    // its place.
    EXPECT_EQ(Lignes("SELECT V.NO_VERSION, V.ARCHIVE, V.ANNULEE FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = "
                     "V.CREANCE_ID WHERE C.NUMERO = '24CB100012353' ORDER BY V.NO_VERSION"),
              QStringLiteral("1|O|N\n2|N|O"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 0);

    // Rejected again, the receivable collected meanwhile: the reject goes, the receivable stays.
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A")).enregistre);
    // The amount collected reaches the receivable's total of 45, which makes it settled.
    Sql("UPDATE CREANCES C JOIN REJETS_PRELEVEMENTS R ON R.CREANCE_ID = C.CREANCE_ID SET C.MONTANT_REALISE = 45");
    const TMsgRejet soldee = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
    ASSERT_TRUE(soldee.enregistre);
    // Avertissement together with `enregistre` true: the reject was cancelled, and the warning is
    // only about the receivable that stays.
    EXPECT_EQ(soldee.genre, TMsgRejet::Avertissement);
    EXPECT_EQ(soldee.texte, QString::fromUtf8("La créance correspondant au rejet est soldée : sa suppression est impossible."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 0);
    // Looked up by number, because the reject row that linked to the receivable is gone by now.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID WHERE "
                     "C.NUMERO = '24CB100012364' AND V.ANNULEE = 'O'"),
              0);
}

// An advance is taken back whole or not at all. The test runs a balance below the amount and one
// equal to it, and cancels each reject afterwards to see whether the advance is given back.
TEST_F(Rejets, AdvanceRejectTakesTheAdvanceBackOnlyWhenItIsLeft) {
    struct Ligne {
        const char* nom;
        const char* verse;
        QDate lancement;
        const char* annule;
        int ecritures;
        const char* apres;  // AVANCES_EX_ANT|VERSE
    };
    // For a collection of 60, a balance of 50 is left as it is, with mark "N" and no entry; a
    // balance of 60 goes to 0, with mark "O" and one entry.
    const std::vector<Ligne> table = {
        {"balance 50 for 60", "50", QDate(2018, 6, 1), "N", 0, "0.0000|50.0000"},
        {"balance 60, launched this year", "60", QDate(2018, 6, 1), "O", 1, "0.0000|0.0000"},
    };
    for (const Ligne& l : table) {
        SCOPED_TRACE(l.nom);
        PreparerBase();
        const Cas c = deuxPrelevements(QStringLiteral("AV"), QStringLiteral("60"), QString::fromLatin1(l.verse),
                                       QStringLiteral("R"), false, l.lancement);
        history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
        const TMsgRejet m = dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A"));
        ASSERT_TRUE(m.enregistre);
        EXPECT_EQ(Texte("SELECT ANNULE_AVANCE_OK FROM REJETS_PRELEVEMENTS"), QString::fromLatin1(l.annule));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), l.ecritures);
        EXPECT_EQ(Lignes(QStringLiteral("SELECT AVANCES_EX_ANT, VERSE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur)),
                  QString::fromLatin1(l.apres));
        // With nothing taken back, the reject is still recorded, with a warning, and its
        // cancellation gives nothing back and writes no entry.
        if (l.ecritures == 0) {
            EXPECT_EQ(m.genre, TMsgRejet::Avertissement);
            const TMsgRejet annule = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
            EXPECT_EQ(annule.texte, QStringLiteral("Restitution automatique de l'avance impossible "));
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
        } else {
            // Sorting by debit puts the debit line first: 60 on account 4191, then 60 in credit on
            // another account. The leading 1 or 0 tells whether the line is on 4191.
            EXPECT_EQ(Lignes(QStringLiteral("SELECT L.COMPTE_CG_ID = %1, COALESCE(L.DEBIT, 0), COALESCE(L.CREDIT, 0), L.REFERENCE FROM LIGNES_ECRITURES L "
                                            "ORDER BY COALESCE(L.DEBIT, 0) DESC")
                                 .arg(Compte(kCollege, QStringLiteral("4191")))),
                      QStringLiteral("1|60.0000|0.0000|PA rej ARNAUD Jean\n0|0.0000|60.0000|PA rej ARNAUD Jean"));
            const TMsgRejet annule = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
            EXPECT_EQ(annule.texte, QString::fromUtf8("Annulation enregistrée : l'avance correspondante a été restituée"));
            EXPECT_EQ(Texte(QStringLiteral("SELECT VERSE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur)),
                      QStringLiteral("60.0000"));
            // The cancellation adds a second entry and keeps the first, and the debits and credits
            // of all lines together come to zero.
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 2);
            EXPECT_EQ(Texte("SELECT SUM(COALESCE(DEBIT, 0)) - SUM(COALESCE(CREDIT, 0)) FROM LIGNES_ECRITURES"), QStringLiteral("0.0000"));
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 0);
        livres();
    }
}

// An advance launched in 2017 is taken from AVANCES_EX_ANT and not from VERSE, so a VERSE of 100
// does not help when the other balance is below 60.
TEST_F(Rejets, AdvanceOfAnEarlierYearTakenBackFromTheAdvancesBrought) {
    const Cas c = deuxPrelevements(QStringLiteral("AV"), QStringLiteral("60"), QStringLiteral("100"), QStringLiteral("R"), false,
                                   QDate(2017, 12, 1));
    history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
    // Only 40 brought from the earlier year: never taken below nothing.
    Sql(QStringLiteral("UPDATE DEBITEURS SET AVANCES_EX_ANT = 40 WHERE DEBITEUR_ID = %1").arg(c.debiteur));
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A")).enregistre);
    EXPECT_EQ(Texte("SELECT ANNULE_AVANCE_OK FROM REJETS_PRELEVEMENTS"), QStringLiteral("N"));
    // This cancellation has to come first, since a collection that already has a reject cannot be
    // rejected again.
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString()).enregistre);
    Sql(QStringLiteral("UPDATE DEBITEURS SET AVANCES_EX_ANT = 70 WHERE DEBITEUR_ID = %1").arg(c.debiteur));
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A")).enregistre);
    // 70 - 60 leaves 10 in the advances brought, and VERSE keeps its 100.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT AVANCES_EX_ANT, VERSE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur)),
              QStringLiteral("10.0000|100.0000"));
}

// With deposit account 1, the reject writes an entry in each of two establishments and keeps the
// ids of both. The test then removes one of them to see that the cancellation looks for these very
// entries.
TEST_F(Rejets, SharedDepositAccountGivesTwoEntriesAndACancellationChecksThemStill) {
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1 WHERE ETABLISSEMENT_ID = '0750002B'");
    const Cas c = deuxPrelevements(QStringLiteral("AV"), QStringLiteral("60"), QStringLiteral("60"));
    history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
    ASSERT_TRUE(dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("P")).enregistre);
    EXPECT_EQ(Lignes("SELECT ETABLISSEMENT_ID, COUNT(*) FROM ECRITURES GROUP BY ETABLISSEMENT_ID ORDER BY 1"),
              QStringLiteral("0750001A|1\n0750002B|1"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS WHERE ECRITURE_ID IS NOT NULL AND ECRITURE_DEPOT_ID IS NOT NULL"), 1);
    // Another draft of the same amount on the advance account does not stand for the reject's own.
    Sql("DELETE L FROM LIGNES_ECRITURES L JOIN REJETS_PRELEVEMENTS R ON R.ECRITURE_DEPOT_ID = L.ECRITURE_ID");
    // The lines go before their entry. The reject row still holds the id of the removed entry,
    // which is what both deletes join on.
    Sql("DELETE E FROM ECRITURES E JOIN REJETS_PRELEVEMENTS R ON R.ECRITURE_DEPOT_ID = E.ECRITURE_ID");
    const TMsgRejet annule = dm.EnregistreRejet(ModeRejet::Annulation, c.dernier, QString());
    // One of the two entries is missing, so nothing is given back: VERSE stays at 0, and the entry
    // that is left gets no counterpart.
    EXPECT_EQ(annule.texte, QStringLiteral("Restitution automatique de l'avance impossible "));
    EXPECT_EQ(Texte(QStringLiteral("SELECT VERSE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(c.debiteur)), QStringLiteral("0.0000"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 1);
}

// Makes two rejects of one collection overlap in a fixed order. The callback runs while the first
// call holds its lock; it starts the second call and returns once that call is seen waiting. The
// first then completes, and the second finds the reject already there.
TEST_F(Rejets, TwoWorkstationsRejectingOneCollectionRecordOneReject) {
    const Cas c = deuxPrelevements(QStringLiteral("AJ"));
    Poste autre;
    // Each side works through its own Poste, because row locks only make different connections
    // wait for each other.
    history::TdmVisuHistoPrelevements premier(*poste.dm, ctx), second(*autre.dm, ctx);
    TMsgRejet deuxieme;
    std::thread t;
    const TMsgRejet m = premier.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A"), [&] {
        t = std::thread([&] { deuxieme = second.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("P")); });
        // A third connection watches the lock wait, since the other two are both in the middle of
        // a call.
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT P.DEBITEUR_ID%FOR UPDATE")));
    });
    // The join comes before `deuxieme` is read, as the thread writes it, and before the ASSERT, as
    // leaving the test with a joinable thread would end the program.
    t.join();
    ASSERT_TRUE(m.enregistre);
    EXPECT_FALSE(deuxieme.enregistre);
    EXPECT_EQ(deuxieme.texte, QString::fromUtf8("Ce prélèvement a déjà été rejeté par un autre utilisateur."));
    // Only the first mark is stored, with one receivable, and the pointer moved back once: the
    // second call left no trace.
    EXPECT_EQ(Lignes("SELECT AVANT_APRES_DDR, COUNT(*) FROM REJETS_PRELEVEMENTS GROUP BY 1"), QStringLiteral("A|1"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CREANCES"), 1);
    EXPECT_EQ(pointeur(c), c.avant);
    livres();
}

// Same interlock as above, but the waiting side is a resumed run. Its plan was made before the
// reject and still lists the rejected collection, so the run has to notice the reject once it gets
// the lock.
TEST_F(Rejets, ARejectWhileTheOtherResumesTheRunRefusesTheResume) {
    const Cas c = deuxPrelevements(QStringLiteral("AJ"));
    QTemporaryDir dossier;
    Poste autre;
    run::TdmAssistPrelevement reprise(*autre.dm, ctx);
    sepa::PlanPrelevement p;
    p.type = run::TypeRun::Reprise;
    p.etab = reprise.OuvrirEtabAPrelever(kCollege);
    p.echeanceId = c.echeance;
    p.echeance = p.reglement = QDate(2018, 6, 20);
    p.dossier = dossier.path();
    p.aPrelever = reprise.LignesReprise(kCollege, QDate(2018, 6, 20));
    // The plan holds exactly the collection that is about to be rejected; without it the refusal
    // would prove nothing.
    ASSERT_EQ(p.aPrelever.size(), 1u);

    history::TdmVisuHistoPrelevements dm(*poste.dm, ctx);
    sepa::ResultatExecution r;
    std::thread t;
    // The reject keeps the collection locked until the run is seen waiting on its own SELECT with
    // FOR UPDATE, so the run reads the collections after the reject is stored.
    const TMsgRejet m = dm.EnregistreRejet(ModeRejet::Rejet, c.dernier, QStringLiteral("A"), [&] {
        t = std::thread([&] { r = sepa::ExecuterPrelevement(reprise, p, QDateTime(QDate(2018, 6, 15), QTime(9, 0))); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT PRELEVEMENT_ID FROM PRELEVEMENTS%FOR UPDATE")));
    });
    // The thread uses `r`, `p` and `reprise` by reference, so it must have ended before the result
    // is read and before they go out of scope.
    t.join();
    ASSERT_TRUE(m.enregistre);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QString::fromUtf8("Un prélèvement de cette échéance a été rejeté : sa reprise n'est plus possible."));
    // Hidden files are listed too, so a file under a name starting with a dot would also be
    // noticed. With the count below, it shows that the refused run left neither a file nor a
    // record of one.
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHIERS_PRELEVEMENTS"), 0);
    livres();
}

}  // namespace
