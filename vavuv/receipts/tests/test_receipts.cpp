// A régisseur's receipts: numbers (the first, after a gap, and two saved at once), an amount changed,
// a line moved from one receivable to another, a receivable still used by another receipt, a
// deletion that gives back every cumulative, the bank kept only for a slip, the refusals (on a slip,
// changed by another user) that write nothing, and two lines on one receivable saved at once.
#include <QProcess>
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/amount_decimals.h"
#include "framework/transaction_guard.h"
#include "vavuv/receipts/receipts.h"
#include "framework/tools.h"
#include "platform/report/report.h"
#include "vavuv/receptions/tests/support_creances.h"
#include "vavuv/receptions/tests/support_gui.h"

using namespace regies_test;
using namespace qor::vavuv::receipts;

namespace {

// Whole units only: fromUnits cannot give an amount with decimals, so the test on decimals builds
// its 99.995 with Currency::parse.
Currency M(int n) { return Currency::fromUnits(n); }
// Means of payment that SetUp inserts: kNum posts to account 531 and has slips off, kChq posts to
// 5112 and has them on. recette() picks the account from the same pair, so the two places must
// change together.
constexpr long long kNum = 993201, kChq = 993202;
constexpr long long kRepas = 993101, kCant = 993102;

// Fixture shared by the tests: two active means and three receivables of 100 each, numbered so
// that their last digit is also the last digit of their id (993301 to 993303). creance(n) relies
// on that match.
class Recettes : public CreancesBase {
  protected:
    // The base fixture goes first, because the rows inserted here refer to the cash office kRegie
    // and to the accounts that Compte() resolves.
    void SetUp() override {
        CreancesBase::SetUp();
        // The placeholders are not in the order of the columns: %3, the cash office, fills both
        // VAVUV_ID and VAVUV_RECETTE_ID, while %4 and %5 are the accounts of the cash and the
        // cheque means.
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                           "CODE, LIBELLE, EDITER_BORDEREAUX, ACTIF) VALUES (%1, %3, %3, %4, 'NUM', 'Numéraire', 'N', 'O'), "
                           "(%2, %3, %3, %5, 'CHQ', 'Chèques', 'O', 'O')")
                .arg(kNum).arg(kChq).arg(kRegie).arg(Compte(531)).arg(Compte(5112)));
        // A and B received with nothing collected, C with 30 collected by the accounting officer.
        for (const auto& [numero, realise] : {std::pair{"2018200000001", 0}, std::pair{"2018200000002", 0}, std::pair{"2018200000003", 30}})
            Sql(QStringLiteral("INSERT INTO CREANCES_REGIES (CREANCE_VAVUV_ID, VAVUV_ID, NATURE_RECETTE_VAVUV_ID, NUMERO, ORIGINE, MONTANT, "
                               "MONTANT_REALISE, MONTANT_REALISE_RECU) VALUES (%1, %2, %3, '%4', '2', 100, %5, %5)")
                    .arg(993300 + QString::fromLatin1(numero).right(1).toInt()).arg(kRegie).arg(kRepas).arg(QLatin1String(numero))
                    .arg(realise));
    }
    // Builds a line in its default state, Nouvelle, with no stored id. Both natures post to
    // account 700, so cumuls() shows a single credit whatever mix of natures a receipt has. Any
    // nature other than kRepas is given the code CANT.
    static TLigneRecette ligne(int montant, const QString& creance = QString(), long long nature = kRepas) {
        TLigneRecette l;
        l.montant = M(montant);
        l.numeroCreance = creance;
        l.natureRecetteId = nature;
        l.vavuvCompteId = Compte(700);
        l.code = nature == kRepas ? QStringLiteral("REPAS") : QStringLiteral("CANT");
        return l;
    }
    // A receipt not yet saved: its id is 0, which makes Enregistrer create it, and its amount
    // stays at zero because the save works it out from the lines.
    static TRecette recette(long long moyen = kNum) {
        TRecette r;
        r.moyenReglementId = moyen;
        r.vavuvCompteId = moyen == kNum ? Compte(531) : Compte(5112);
        r.tireur = QStringLiteral("DUPONT");
        return r;
    }
    // Saves through a module of its own, so nothing kept in one module (last line, hook, list
    // query) carries over to the next save. The returned receipt holds the id and number the save
    // gave it.
    TRecette enregistrer(std::vector<TLigneRecette> lignes, long long moyen = kNum) {
        TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
        TRecette r = recette(moyen);
        dm.Enregistrer(r, lignes, {});
        return r;
    }
    // Collected amount and used flag in one string: "65.0000O" is 65 collected on a receivable
    // that a receipt carries, "0.0000N" is nothing collected and no receipt on it.
    static QString creance(int n) {
        return Texte(QStringLiteral("SELECT CONCAT(MONTANT_REALISE, UTILISEE) FROM CREANCES_REGIES WHERE CREANCE_VAVUV_ID = %1").arg(993300 + n));
    }
    // Debit and credit of every account of the cash office that has moved, ordered by account
    // number, as "531:30.0000/0.0000". Untouched accounts are left out, so a comparison also fails
    // when a posting reaches an account it should not.
    static QString cumuls() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', DEBIT, '/', CREDIT) ORDER BY NUMERO) FROM REGIES_COMPTES "
                                    "WHERE VAVUV_ID = %1 AND (DEBIT <> 0 OR CREDIT <> 0)").arg(kRegie));
    }
};

}  // namespace

TEST_F(Recettes, NumbersStartAtOneAndFollowTheHighest) {
    EXPECT_EQ(enregistrer({ligne(10)}).numero, 1);
    EXPECT_EQ(enregistrer({ligne(10)}).numero, 2);
    // Opens a gap: numbers 1 and 7 remain. The next receipt must take 8, the highest plus one, and
    // not fill in with 2 or count the receipts and take 3.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO = 7 WHERE VAVUV_ID = %1 AND NUMERO = 2").arg(kRegie));
    EXPECT_EQ(enregistrer({ligne(10)}).numero, 8);
    // Three receipts of 10 make 30 on each side. Renumbering the second one by hand has no effect
    // on the cumulatives.
    EXPECT_EQ(cumuls(), QStringLiteral("531:30.0000/0.0000,700:0.0000/30.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, AChangedAmountPostsTheDifferenceAndAMovedLineMovesItsReceivable) {
    TRecette r = enregistrer({ligne(100, QStringLiteral("2018200000001"))});
    EXPECT_EQ(creance(1), QStringLiteral("100.0000O"));
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    std::vector<TLigneRecette> lignes;
    // The account and the amount are those a list would show, and Charger answers false if the
    // stored receipt no longer has them. It also fills the fingerprint and the lines' initial
    // values that the save relies on.
    ASSERT_TRUE(dm.Charger(r.recetteId, Compte(531), M(100), r, lignes));
    ASSERT_EQ(lignes.size(), 1u);
    lignes[0].montant = M(120);
    lignes[0].numeroCreance = QStringLiteral("2018200000002");
    // The state is set by the caller, as the dialog would do. Charger's lines carry their former
    // amount and receivable beside the new ones, which is how the save knows what to take back
    // from the first receivable.
    lignes[0].etat = EtatLigne::Modifiee;
    dm.Enregistrer(r, lignes, {});
    EXPECT_EQ(r.montant, M(120));
    EXPECT_EQ(cumuls(), QStringLiteral("531:120.0000/0.0000,700:0.0000/120.0000"));
    // The entries of this one operation on account 531 must add up to its cumulative, 120, so that
    // the detail and the balance tell the same story after a change.
    EXPECT_EQ(Entier(QStringLiteral("SELECT SUM(MONTANT) FROM ECRITURES_COMPTES_REGIES WHERE OPERATION_VAVUV_ID = %1 AND VAVUV_COMPTE_ID = %2")
                         .arg(r.operationVavuvId).arg(Compte(531))),
              120);  // 100, then 20
    // The whole 100 leaves the first receivable, which no receipt carries any more, hence N. The
    // second receives 120 although it is worth 100: collecting more than the amount due is
    // accepted, and Reste() would then give zero.
    EXPECT_EQ(creance(1), QStringLiteral("0.0000N"));
    EXPECT_EQ(creance(2), QStringLiteral("120.0000O"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, AReceivableStaysUsedWhileAnotherReceiptCarriesIt) {
    TRecette premiere = enregistrer({ligne(20, QStringLiteral("2018200000003"))});
    enregistrer({ligne(15, QStringLiteral("2018200000003"))});
    // The 30 already there before any receipt is kept and added to, never replaced.
    EXPECT_EQ(creance(3), QStringLiteral("65.0000O"));  // 30 sent + 20 + 15
    const QString avant = cumuls();
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    // The account and amount are passed as listed, because the deletion checks them again on the
    // stored receipt before it takes anything back.
    dm.Supprimer(premiere.recetteId, Compte(531), M(20));
    // Only the deleted receipt's 20 goes: 65 - 20 = 45. The flag stays at O since the second
    // receipt still names this receivable.
    EXPECT_EQ(creance(3), QStringLiteral("45.0000O"));
    EXPECT_EQ(cumuls(), QStringLiteral("531:15.0000/0.0000,700:0.0000/15.0000"));
    // Guards against a deletion that does nothing: the cumulatives were at 35 before it and are at
    // 15 after.
    EXPECT_NE(cumuls(), avant);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, ADeletionGivesBackEveryCumulative) {
    const QString avant = cumuls();
    const QString a = creance(1), c = creance(3);
    // Three kinds of line in one receipt: on a receivable with nothing collected, on one with 30
    // already collected, and on none. The deletion has to undo each of them, 40 + 25 + 5 = 70.
    TRecette r = enregistrer({ligne(40, QStringLiteral("2018200000001")), ligne(25, QStringLiteral("2018200000003"), kCant), ligne(5)}, kChq);
    EXPECT_EQ(r.montant, M(70));
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    dm.Supprimer(r.recetteId, Compte(5112), M(70));
    EXPECT_EQ(cumuls(), avant);
    EXPECT_EQ(creance(1), a);
    // Back to 30 and N: the flag tells whether a receipt carries the receivable, not whether
    // something was collected on it.
    EXPECT_EQ(creance(3), QStringLiteral("30.0000N"));
    EXPECT_EQ(c, QStringLiteral("30.0000N"));
    // The operation created with the receipt goes as well, not just its entries and lines.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, TheBankIsKeptOnlyForASlip) {
    // IGNORE lets the test start even when an interrupted run has left these rows behind.
    Sql("INSERT IGNORE INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE) VALUES (993401, '99301', 'BANQUE')");
    Sql("INSERT IGNORE INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (993401, '99301', 'VILLE')");
    for (bool bordereau : {false, true}) {
        TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
        TRecette r = recette(kChq);
        // The same agency and town are given in both passes, so the flag alone decides whether
        // they are stored.
        r.bordereau = bordereau;
        r.agenceBancaireId = r.villeBancaireId = 993401;
        std::vector<TLigneRecette> lignes{ligne(10)};
        dm.Enregistrer(r, lignes, {});
        // COALESCE is needed because CONCAT gives NULL as soon as one argument is NULL: without it
        // the receipt saved with no bank could not be read as "N--".
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(BORDEREAU, COALESCE(AGENCE_BANCAIRE_ID, '-'), COALESCE(VILLE_BANCAIRE_ID, '-')) "
                                       "FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = %1").arg(r.recetteId)),
                  bordereau ? QStringLiteral("O993401993401") : QStringLiteral("N--"));
    }
    ViderCreances();
    Sql("DELETE FROM AGENCES_BANCAIRES WHERE AGENCE_BANCAIRE_ID = 993401");
    Sql("DELETE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = 993401");
}

TEST_F(Recettes, AReceiptOnASlipOrChangedByAnotherUserIsRefusedAndNothingWritten) {
    TRecette r = enregistrer({ligne(50, QStringLiteral("2018200000001"))}, kChq);
    const QString avant = cumuls() + creance(1);
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TRecette lue;
    std::vector<TLigneRecette> lignes;
    // This reading, at 50, is what the fingerprint in `lue` describes. It has to come before the
    // hook is set off, so that the other workstation's change falls between reading and saving.
    ASSERT_TRUE(dm.Charger(r.recetteId, Compte(5112), M(50), lue, lignes));
    lignes[0].montant = M(60);
    lignes[0].etat = EtatLigne::Modifiee;
    // The other workstation changes the receipt between the reading and the save.
    Poste autre;
    // Runs within dm.Enregistrer, once its transaction is open and before its checks. The other
    // workstation has its own connection and commits 55 there, so the checks made next on the
    // locked rows find a receipt that differs from the one read. A failed ASSERT in here leaves
    // only the lambda, not the test.
    dm.SetAvantEcriture([&] {
        TdmRecetteRegisseur dm2(*autre.dm, Contexte(), regie());
        TRecette r2;
        std::vector<TLigneRecette> l2;
        ASSERT_TRUE(dm2.Charger(r.recetteId, Compte(5112), M(50), r2, l2));
        l2[0].montant = M(55);
        l2[0].etat = EtatLigne::Modifiee;
        dm2.Enregistrer(r2, l2, {});
    });
    try {
        // Enregistrer writes into the receipt and the lines it is given, so it gets copies and the
        // values as read stay intact.
        TRecette copie = lue;
        std::vector<TLigneRecette> l = lignes;
        dm.Enregistrer(copie, l, {});
        ADD_FAILURE() << "saved over another user's change";
    } catch (const ERecetteRefusee& e) {
        EXPECT_EQ(e.Numero(), 240);
    }
    EXPECT_EQ(creance(1), QStringLiteral("55.0000O"));  // the other's save, not ours
    // The hook would otherwise remain on dm for the deletion below, while its Charger asks for an
    // amount of 50 that is now 55.
    dm.SetAvantEcriture({});
    // On a printed slip: neither changed nor deleted.
    Sql("INSERT IGNORE INTO BORDEREAUX_CHEQUES_REGIES (BORDEREAU_CHEQUE_VAVUV_ID) VALUES (993501)");
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET BORDEREAU_CHEQUE_VAVUV_ID = 993501 WHERE RECETTE_REGIE_ID = %1").arg(r.recetteId));
    const QString fige = cumuls() + creance(1);
    try {
        // The amount is the current one, 55. With the former 50 the receipt would count as changed
        // by another user, and the slip would not be the reason for the refusal.
        dm.Supprimer(r.recetteId, Compte(5112), M(55));
        ADD_FAILURE() << "deleted from a slip";
    } catch (const ERecetteRefusee& e) {
        EXPECT_EQ(e.Numero(), 280);
        EXPECT_EQ(e.Message(), QStringLiteral("Validation impossible : bordereau chèque déjà édité. Pensez à rafraîchir votre affichage"));
    }
    EXPECT_EQ(cumuls() + creance(1), fige);
    // The two snapshots differ by the other workstation's save, 50 to 55, which shows that the
    // strings compared do react to a write.
    EXPECT_NE(fige, avant);
    // The receipt lets go of the slip before the slip's row is deleted.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET BORDEREAU_CHEQUE_VAVUV_ID = NULL WHERE RECETTE_REGIE_ID = %1").arg(r.recetteId));
    Sql("DELETE FROM BORDEREAUX_CHEQUES_REGIES WHERE BORDEREAU_CHEQUE_VAVUV_ID = 993501");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, TwoReceiptsSavedAtOnceTakeDistinctNumbersAndBothCountOnTheirReceivable) {
    Poste autre;
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TRecette r = recette();
    std::vector<TLigneRecette> lignes{ligne(10, QStringLiteral("2018200000001"))};
    // Declared outside the hook so that its number can still be read once both saves are over.
    TRecette r2 = recette();
    // The other workstation saves its receipt, on the same receivable, between this one's start and
    // its number: this one meets the number taken and takes the next.
    dm.SetAvantEcriture([&] {
        TdmRecetteRegisseur dm2(*autre.dm, Contexte(), regie());
        std::vector<TLigneRecette> l2{ligne(15, QStringLiteral("2018200000001"))};
        dm2.Enregistrer(r2, l2, {});
    });
    dm.Enregistrer(r, lignes, {});
    // The inner save finishes first and takes 1, although the outer one had begun before it.
    EXPECT_EQ(r2.numero, 1);
    EXPECT_EQ(r.numero, 2);
    // 15 + 10: the second save must add to the collected amount as it stands when it writes.
    // Writing back a total computed from an earlier reading, 0 + 10, would lose the other
    // receipt's 15.
    EXPECT_EQ(creance(1), QStringLiteral("25.0000O"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recettes, ThePendingListCountsEachReceiptOnceInItsTotals) {
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    // Tried before any receipt exists, the only moment in this test when there is nothing to
    // print.
    try {
        dm.ImprimerRecettesEnAttente(true);
        ADD_FAILURE() << "an empty print";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucune recette à imprimer."));
    }
    // Two lines but one receipt of 50. This is the case that shows whether the receipt's amount is
    // counted once or once per line.
    enregistrer({ligne(30, QStringLiteral("2018200000001")), ligne(20, QString(), kCant)});
    enregistrer({ligne(40)}, kChq);
    enregistrer({ligne(10)});
    // Prints to a file and reads it back as text. The -layout option keeps a label and its amount
    // on the same text line, which ligneDe needs, and the final "-" sends the text to standard
    // output.
    const auto texte = [&](bool parMoyen) {
        auto rep = dm.ImprimerRecettesEnAttente(parMoyen, QStringLiteral("Tireur DUPONT"));
        const QString pdf = QDir(temp.path()).filePath(QStringLiteral("attente.pdf"));
        rep->printToPdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The text from a label to the end of its line, with the runs of spaces of the layout reduced
    // to one. A label that is not found gives an empty string, so the comparison fails and shows
    // what was expected.
    const auto ligneDe = [](const QString& t, const QString& debut) {
        const int i = t.indexOf(debut);
        return i < 0 ? QString() : t.mid(i, t.indexOf(QLatin1Char('\n'), i) - i).simplified();
    };
    const QString parMoyen = texte(true);
    EXPECT_TRUE(parMoyen.contains(QStringLiteral("RECETTES EN ATTENTE au 15/06/2018"))) << parMoyen.toStdString();
    EXPECT_TRUE(parMoyen.contains(QStringLiteral("Tireur DUPONT")));
    EXPECT_EQ(ligneDe(parMoyen, QStringLiteral("Total CHQ")), QStringLiteral("Total CHQ ") + qor::MontantToStr(M(40)));
    // Cash is 50 + 10 = 60. If the 50 were counted on each of its two lines this would read 110,
    // and the general total 150 instead of 100.
    EXPECT_EQ(ligneDe(parMoyen, QStringLiteral("Total NUM")), QStringLiteral("Total NUM ") + qor::MontantToStr(M(60)));
    EXPECT_EQ(ligneDe(parMoyen, QStringLiteral("Total général")), QStringLiteral("Total général ") + qor::MontantToStr(M(100)));
    const QString parNumero = texte(false);
    // Listed by number, the receipts are not grouped, so only the general total is printed.
    EXPECT_FALSE(parNumero.contains(QStringLiteral("Total NUM")));
    EXPECT_EQ(ligneDe(parNumero, QStringLiteral("Total général")), QStringLiteral("Total général ") + qor::MontantToStr(M(100)));
}

TEST_F(Recettes, TheDrawersLastBankIsLookedForOnlyInTheCashOfficesTheUserMayOpen) {
    // Two agencies, one for each cash office, so that the agency returned tells which receipt was
    // found. The town is the same for both and proves nothing here.
    Sql("INSERT IGNORE INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE) VALUES (993401, '99301', 'A'), (993402, '99302', 'B')");
    Sql("INSERT IGNORE INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (993401, '99301', 'V')");
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TRecette r = recette(kChq);
    r.tireur = QStringLiteral("MARTIN");
    r.bordereau = true;
    r.agenceBancaireId = r.villeBancaireId = 993401;
    std::vector<TLigneRecette> lignes{ligne(10)};
    dm.Enregistrer(r, lignes, {});
    // A later cheque of the same drawer in a cash office the user may not open.
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (99302, '%1', 'M. AUTRE', 8)").arg(kEtab));
    // Inserted directly, since the module only writes to its own cash office. The row has no date,
    // and its very high id places it after the receipt just saved.
    Sql("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, VAVUV_ID, NUMERO, TIREUR, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID) "
        "VALUES (999999999, 99302, 1, 'MARTIN', 'O', 993402, 993401)");
    std::int64_t agence = 0, ville = 0;
    ASSERT_TRUE(dm.DernierChequeTireur(QStringLiteral("MARTIN"), {kRegie}, agence, ville));
    EXPECT_EQ(agence, 993401);
    // The same call with the second cash office added finds the later cheque. This proves that the
    // previous answer came from the restriction and not from the row being impossible to find.
    ASSERT_TRUE(dm.DernierChequeTireur(QStringLiteral("MARTIN"), {kRegie, 99302}, agence, ville));
    EXPECT_EQ(agence, 993402);
    // An empty list means no cash office at all: it finds nothing instead of searching everywhere.
    EXPECT_FALSE(dm.DernierChequeTireur(QStringLiteral("MARTIN"), {}, agence, ville));
    EXPECT_FALSE(dm.DernierChequeTireur(QStringLiteral("DURAND"), {kRegie}, agence, ville));
    Sql("DELETE FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = 999999999");
    ViderCreances();
    Sql("DELETE FROM AGENCES_BANCAIRES WHERE AGENCE_BANCAIRE_ID IN (993401, 993402)");
    Sql("DELETE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = 993401");
}

// The receivables a line may take: those the other lines of the receipt hold are not offered, the
// edited line's own always is; what the dialog is about to take back (the edited stored line's and
// the removed lines' amounts) is not counted as collected; a stored line whose receivable a new
// reception removed still shows it, with nothing left to collect.
TEST_F(Recettes, TheReceivablesOfferedToALine) {
    // After this save the first receivable has 60 collected and the third 30 + 20 = 50. The
    // remainders expected below start from these figures.
    TRecette r = enregistrer({ligne(60, QStringLiteral("2018200000001")), ligne(20, QStringLiteral("2018200000003"), kCant)});
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    std::vector<TLigneRecette> lignes;
    ASSERT_TRUE(dm.Charger(r.recetteId, Compte(531), M(80), r, lignes));
    ASSERT_EQ(lignes.size(), 2u);
    // The order in which Charger returns the lines is not assumed: the line on the first
    // receivable is recognised by the last digit of its number. `1 - surA` gives the other one
    // because there are exactly two, as asserted just before.
    const int surA = lignes[0].numeroCreance.endsWith(QLatin1Char('1')) ? 0 : 1, surC = 1 - surA;
    // Each offer as the last digit of its number and what is left to collect, in the order
    // returned: "3:70.00" is the third receivable with 70 left.
    const auto offertes = [&](const std::vector<TLigneRecette>& l, int edite, const std::vector<TLigneRecette>& supprimees) {
        QStringList t;
        for (const CreanceOfferte& c : dm.OuvrirCreances(l, edite, supprimees))
            t << c.numero.right(1) + QLatin1Char(':') + qor::MontantToStr(c.Reste());
        return t.join(QLatin1Char(' '));
    };
    struct Cas {
        const char* nom;
        std::vector<TLigneRecette> lignes;
        int edite;
        std::vector<TLigneRecette> supprimees;
        const char* attendu;
    };
    // The dialog's lines once the one on the third receivable is removed; that line is then passed
    // among the removed ones, so its stored amount is taken off.
    std::vector<TLigneRecette> sansC = {lignes[static_cast<std::size_t>(surA)]};
    // A new line sees only the second receivable, the other two being held. Editing the first line
    // gives its 60 back: 100 - (60 - 60) = 100. Removing the other line gives its 20 back: 100 -
    // (50 - 20) = 70, while the first receivable is still held by the line that remains.
    const Cas cas[] = {
        {"a new line", lignes, -1, {}, "2:100.00"},
        {"the line on A edited", lignes, surA, {}, "1:100.00 2:100.00"},
        {"the line on C removed", sansC, -1, {lignes[static_cast<std::size_t>(surC)]}, "2:100.00 3:70.00"},
    };
    for (const Cas& c : cas) EXPECT_EQ(offertes(c.lignes, c.edite, c.supprimees), QLatin1String(c.attendu)) << c.nom;
    // A new reception took C away: the line on C still shows it, nothing left.
    Sql(QStringLiteral("UPDATE LIGNES_RECETTES_REGIES SET CREANCE_VAVUV_ID = NULL WHERE NUMERO_CREANCE = '2018200000003'"));
    Sql(QStringLiteral("DELETE FROM CREANCES_REGIES WHERE CREANCE_VAVUV_ID = 993303"));
    // `lignes` was read before the receivable went and still carries its number, which is enough
    // for a row of its own. That row has no amount behind it, so Reste() gives zero and not a
    // negative figure.
    EXPECT_EQ(offertes(lignes, surC, {}), QStringLiteral("2:100.00 3:0.00"));
}

// The list and the print keep to the list's filter: a means, a drawer, an amount, a cheque number.
TEST_F(Recettes, TheListKeepsToItsFilter) {
    // Numbered 1 to 3 in this order. Two share an amount and two share a means, so each filter
    // below keeps a different set.
    for (const auto& [tireur, montant, moyen, cheque] :
         {std::tuple{"DURAND", 10, kNum, ""}, std::tuple{"MARTIN", 25, kChq, "CH1"}, std::tuple{"ABEL", 10, kChq, "CH2"}}) {
        TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
        TRecette r = recette(moyen);
        r.tireur = QLatin1String(tireur);
        r.numeroCheque = QLatin1String(cheque);
        std::vector<TLigneRecette> l{ligne(montant)};
        dm.Enregistrer(r, l, {});
    }
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    const auto liste = [&](int type, const QString& valeur, int montant, int tri) {
        FiltreRecettes f;
        f.type = type;
        f.valeur = valeur;
        f.montant = M(montant);
        f.tri = tri;
        // The query belongs to dm, so the drawers are copied into a list here before another call
        // opens it again.
        qor::db::Query& q = dm.OuvrirListeRecettes(f);
        QStringList t;
        for (q.First(); !q.Eof(); q.Next()) t << q.FieldByName(QStringLiteral("TIREUR")).AsString();
        return t.join(QLatin1Char(','));
    };
    struct Cas {
        int type;
        const char* valeur;
        int montant, tri;
        const char* attendu;
    };
    // The sort by means puts CHQ before NUM, with the receipts of one means in number order. The
    // last case holds quotes and an OR: as a bound value it is just a drawer's name that no
    // receipt has, hence the empty list.
    const Cas cas[] = {{0, "", 0, 0, "DURAND,MARTIN,ABEL"}, {0, "", 0, 2, "ABEL,DURAND,MARTIN"}, {0, "", 0, 1, "MARTIN,ABEL,DURAND"},
                       {1, "CHQ", 0, 0, "MARTIN,ABEL"},    {2, "ABEL", 0, 0, "ABEL"},           {3, "", 10, 0, "DURAND,ABEL"},
                       {4, "CH1", 0, 0, "MARTIN"},          {2, "' OR '1'='1", 0, 0, ""}};
    for (const Cas& c : cas)
        EXPECT_EQ(liste(c.type, QLatin1String(c.valeur), c.montant, c.tri), QLatin1String(c.attendu)) << c.type << c.valeur;
    // Three receipts but two means: each means is offered once.
    EXPECT_EQ(dm.ValeursFiltre(1).size(), 2u);
    EXPECT_EQ(dm.ValeursFiltre(4).size(), 2u);  // the empty cheque number is not offered
    FiltreRecettes parMoyen;
    parMoyen.type = 1;
    parMoyen.valeur = QStringLiteral("CHQ");
    // The subtitle takes the value as shown to the user, code and label, and not the bare code
    // held by the filter.
    EXPECT_EQ(TdmRecetteRegisseur::SousTitre(parMoyen, QStringLiteral("CHQ - Chèques")), QStringLiteral("Moyen de règlement CHQ - Chèques"));
    auto etat = dm.ImprimerRecettesEnAttente(parMoyen, TdmRecetteRegisseur::SousTitre(parMoyen, QStringLiteral("CHQ")));
    // One row per receipt line: the two cheque receipts have one line each, and the cash one is
    // filtered out.
    EXPECT_EQ(etat->dataSource()->rowCount(), 2);
}

TEST_F(Recettes, WhatAnotherWorkstationDidMeanwhileRefusesTheSaveInTheProgramsWords) {
    // Between the list's opening and the save's write, another workstation: marks the receipts'
    // period exceeded (its day's validation), validates a day after this one's working date, is
    // closing the receipts' period (its transaction holds the side's row), or holds the account the
    // receipt posts to. Each is refused inside the save's transaction, told in the program's words,
    // and nothing is written.
    struct Cas {
        const char* nom;
        // The second parameter lets a case leave a transaction open after the hook returns. The
        // first two cases ignore it, as what they write has to be visible to the save and not held
        // under a lock.
        std::function<void(Poste&, std::unique_ptr<qor::TransactionGuard>&)> autre;
        QString attendu;
    };
    // Hides the fixture's regie() in this test, which is why the module is built with
    // this->regie() further down.
    const QString regie = QString::number(kRegie);
    const std::vector<Cas> cas{
        {"period exceeded",
         [&](Poste&, auto&) { Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = ") + regie); },
         QStringLiteral("Vous devez effectuer la fin de période de recettes.")},
        {"later day validated",
         [&](Poste&, auto&) {
             Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, DATE_JOURNEE, NUMERO_JOURNEE, VAVUV_ID, JD_EDITE) VALUES "
                                "(993601, '2018-06-16 10:00:00', 1, %1, 'O')").arg(kRegie));
         },
         QStringLiteral("La date de travail est antérieure à la date de dernière validation de journée. Dernière journée "
                        "validée : 16/06/2018.")},
        {"closing under way",
         [&](Poste& p, auto& garde) {
             // The guard is handed out uncommitted, so the row stays locked while the save runs.
             // The update writes the value 'N' that is already there: it is there for the lock,
             // not for the change.
             garde = std::make_unique<qor::TransactionGuard>(*p.dm);
             qor::db::Run(p.dm->MyConnection(), QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = ") + regie);
         },
         QStringLiteral("La régie est en cours de fin de période de recettes sur un autre poste : rien n'a été enregistré. "
                        "Veuillez recommencer plus tard.")},
        {"account held",
         [&](Poste& p, auto& garde) {
             garde = std::make_unique<qor::TransactionGuard>(*p.dm);
             // A reading FOR UPDATE is enough to hold account 531, the one a cash receipt posts
             // to.
             qor::db::OpenStatement(p.dm->MyConnection(),
                                    QStringLiteral("SELECT DEBIT FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1 FOR UPDATE").arg(Compte(531)));
         },
         QStringLiteral("La régie est en cours de fin de période, de validation de journée ou d'édition du journal général sur "
                        "un autre poste : rien n'a été enregistré. Veuillez recommencer plus tard.")},
    };
    // Two cases run into a lock that is not released during the save. InnoDB waits 50 seconds by
    // default; one second keeps the test short, and the setting touches only this workstation's
    // session.
    qor::db::Run(poste.dm->MyConnection(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const QString avant = cumuls() + creance(1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Poste autre;
        // Declared after `autre` so that it is destroyed first, while the connection its
        // transaction runs on still exists.
        std::unique_ptr<qor::TransactionGuard> garde;
        TdmRecetteRegisseur dm(*poste.dm, Contexte(), this->regie());
        dm.SetAvantEcriture([&] { c.autre(autre, garde); });
        TRecette r = recette();
        std::vector<TLigneRecette> lignes{ligne(10, QStringLiteral("2018200000001"))};
        try {
            dm.Enregistrer(r, lignes, {});
            ADD_FAILURE() << "saved";
        } catch (const qor::EQorError& e) {
            EXPECT_EQ(e.Message(), c.attendu);
        }
        // A refusal must not leave the transaction open on the workstation's connection, or the
        // next case would start inside it.
        EXPECT_FALSE(poste.dm->InTransaction());
        // Ends the other workstation's transaction before the clean-up: the update of
        // REGIES_RECETTES below would otherwise wait on the row that the closing case holds.
        garde.reset();
        EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = ") + regie), QStringLiteral("0"));
        EXPECT_EQ(cumuls() + creance(1), avant);
        // The flag and the validated day are put back after each case, since either one left in
        // place would refuse the next save for the wrong reason.
        Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = ") + regie);
        Sql(QStringLiteral("DELETE FROM JOURNEES WHERE VAVUV_ID = ") + regie);
    }
    // Once the other workstation is done, the same receipt goes through.
    enregistrer({ligne(10, QStringLiteral("2018200000001"))});
    EXPECT_EQ(creance(1), QStringLiteral("10.0000O"));
    qor::testing::ExpectBooksBalanced(Base());
}

// A line whose amount has more decimals than the year keeps is refused, naming it; nothing is written.
TEST_F(Recettes, ALineBeyondTheYearsDecimalsIsRefusedAndNothingWritten) {
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TRecette r = recette();
    // The first line is valid and the second is not, which shows that a receipt is refused as a
    // whole and its good lines are not kept.
    std::vector<TLigneRecette> lignes{ligne(10), ligne(0, QStringLiteral("2018200000001"))};
    // Currency itself can hold three decimals, so the refusal comes from the year's limit of two
    // and the amount is not rounded on the way.
    lignes[1].montant = *Currency::parse(QStringLiteral("99.995"));
    try {
        dm.Enregistrer(r, lignes, {});
        ADD_FAILURE() << "saved 99.995 in a two-decimal year";
    } catch (const qor::EMontantDecimales& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Montant de la ligne : « 99.995 » a plus de décimales que l'exercice n'en admet (2)."));
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    EXPECT_EQ(creance(1), QStringLiteral("0.0000N"));
}
