// The receivables a line may settle, and the "pour ordre" receipts, whose lines count in the
// realised amounts exactly as a receipt's.
#include <gtest/gtest.h>

#include "ledrin/receipts/pour_ordre.h"
#include "ledrin/receipts/receipt_lines.h"
#include "ledrin/receipts/receipts.h"
#include "support_receipts.h"

using namespace receipts_test;
using qor::Currency;
using namespace qor::ledrin::receipts;

namespace {

Currency E(int euros) { return Currency::fromUnits(euros); }

// Builds a line as a user would enter it, with no line id and no initial amount. A test that needs
// a stored line sets both or reads one back from the base.
LigneEncaissement Ligne(long long creance, const char* numero, int montant) {
    LigneEncaissement l;
    l.SetCreanceID(creance);
    l.SetNumeroCreance(QString::fromLatin1(numero));
    // The same account whatever the receivable, even for 991203, whose own account is kCaisse.
    l.SetCompteCGID(kCreances);
    l.SetMontant(E(montant));
    return l;
}

class Lignes : public ::testing::Test {
  protected:
    // One receivable is open, one has nothing left to settle, and one sits on kCaisse, the account
    // the tests use as the receipt's origin.
    void SetUp() override {
        PreparerBase();
        Creance(991201, "18CB200000010", 100);
        Creance(991202, "18CB200000020", 100, 100);  // fully realised elsewhere
        Creance(991203, "18CB200000030", 100, 0, kCaisse);
    }
    Poste poste;
    TdmLignesEncaissement lignes{*poste.dm, College()};

    // Turns the receivables offered into a short text, the last two characters of the number and
    // what is left to realise: 18CB200000030 with 100 left gives "30=100". None offered gives an
    // empty string.
    QString Offertes(bool pourOrdre, const std::vector<LigneEncaissement>& file, const QStringList& numeros,
                     const LigneEncaissement* editee) {
        QStringList r;
        for (const auto& c : lignes.RechercherDonneesDetailCreances(pourOrdre, kCaisse, file, numeros, editee,
                                                                   QString::fromLatin1(kCollege)))
            r << c.numero.right(2) + QLatin1Char('=') + QString::number(c.ResteARealiser().toDouble());
        return r.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST_F(Lignes, ReceivablesOfferedToALine) {
    // A stored line of 60 on 10, which it realised up to 100 (40 was left before it).
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 100 WHERE CREANCE_ID = 991201"));
    // This stored line exists in memory alone: the id and the initial amount mark it as stored,
    // and no row is inserted. Its 60 is what the search can give back on a receivable with nothing
    // left, 100 - 100 + 60 = 60.
    LigneEncaissement stockee = Ligne(991201, "18CB200000010", 60);
    stockee.SetLigneEncaissementID(5);
    stockee.SetMontantInitial(E(60));
    LigneEncaissement autre = Ligne(991203, "18CB200000030", 10);
    struct Cas {
        const char* nom;
        bool pourOrdre;
        std::vector<LigneEncaissement> file;
        QStringList numeros;
        const LigneEncaissement* editee;
        const char* attendu;
    };
    // A receivable named in numeros is taken, unless the edited line is the one that uses it. A
    // stored line in file frees its receivable and its amount, but being used again wins over
    // that. In the last case 30 is refused because its account is the origin account, and 10 and
    // 20 have nothing left.
    const Cas cas[] = {
        {"new line: the open ones", false, {}, {}, nullptr, "30=100"},
        {"new line: one used by another line", false, {}, {QStringLiteral("18CB200000030")}, nullptr, ""},
        {"the line that uses it", false, {}, {QStringLiteral("18CB200000030")}, &autre, "30=100"},
        {"the stored line that realised it: its own amount back", false, {}, {QStringLiteral("18CB200000010")}, &stockee,
         "10=60 30=100"},
        {"queued stored line: available again with its amount back", false, {stockee}, {}, nullptr, "10=60 30=100"},
        {"queued but used again", false, {stockee}, {QStringLiteral("18CB200000010")}, nullptr, "30=100"},
        {"pour ordre: not on the origin account", true, {}, {}, nullptr, ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(Offertes(c.pourOrdre, c.file, c.numeros, c.editee), QString::fromLatin1(c.attendu)) << c.nom;
    // With its current version cancelled, the last open receivable goes too, although its 100 is
    // still unsettled.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991203"));
    EXPECT_EQ(Offertes(false, {}, {}, nullptr), QString());
}

TEST_F(Lignes, LiaisonAccountsByAuthorisation) {
    // PreparerBase does not touch these two tables, so rows left by an interrupted run are removed
    // first, authorisations before the reference accounts they name.
    Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 991000"));
    // These ids belong to the reference accounts and not to COMPTES_CG: 991001 here is 4632, and
    // has nothing to do with kBanque.
    Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (991001, '4632'), (991002, '41191')"));
    Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (991001, 'ENCET'), (991002, 'TPET')"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 991001 WHERE COMPTE_CG_ID = %1").arg(kLiaison));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 991002 WHERE COMPTE_CG_ID = %1").arg(kCreances));
    auto numeros = [&](bool pourOrdre) {
        QStringList r;
        for (const auto& c : lignes.RechercherCompteLiaison(QString::fromLatin1(kCollege), pourOrdre)) r << c.numero;
        return r.join(QLatin1Char(','));
    };
    EXPECT_EQ(numeros(false), "4632");
    // "Pour ordre" adds the account authorised by TPET to the one authorised by ENCET. The order
    // is that of text, which puts 41191 before 4632.
    EXPECT_EQ(numeros(true), "41191,4632");
    // Both authorised accounts belong to the college, so the same search for the agency finds
    // none.
    EXPECT_TRUE(lignes.RechercherCompteLiaison(QString::fromLatin1(kAgence), true).empty());
    TdmEncaissementsPourOrdre po(*poste.dm, College());
    // An ASSERT, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(po.RechercherComptesDetail(QString::fromLatin1(kCollege)).size(), 1u);
    EXPECT_EQ(po.RechercherComptesDetail(QString::fromLatin1(kCollege)).front().numero, "41191");
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = NULL WHERE COMPTE_CG_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 991000"));
}

// A "pour ordre" receipt's lines count in the realised amounts as a receipt's, through its save,
// a line moved, and its deletion; its own entry checks refuse before anything is written.
TEST_F(Lignes, PourOrdreLinesCountLikeReceiptLines) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR) VALUES "
                       "(991301, '0750002B', 1, 50, 'DURAND')"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    // The receipt as loaded is kept and handed back to each save, which compares it with the base
    // to notice a change made meanwhile.
    auto charge = dm.RechercherDonneesDetail(991301);
    ASSERT_TRUE(charge);
    EncaissementPourOrdre s = *charge;
    s.compteId = kCaisse;
    struct Refus {
        std::vector<LigneEncaissement> lignes;
        bool accepte;
        int message;
    };
    // The receipt is for 50. No line at all is refused even when the user accepts a difference
    // (332); 40 is refused until the user accepts it (259); 60 exceeds the amount and is refused
    // even so (260).
    const Refus refus[] = {{{}, true, 332}, {{Ligne(991201, "18CB200000010", 40)}, false, 259},
                           {{Ligne(991201, "18CB200000010", 60)}, true, 260}};
    for (const Refus& r : refus) {
        EditionLignes e;
        e.lignes = r.lignes;
        EXPECT_EQ(dm.Enregistrer(s, e, *charge, r.accepte).message, r.message);
    }
    EncaissementPourOrdre sansCompte = s;
    sansCompte.compteId = 0;
    EditionLignes e;
    e.Ajouter(Ligne(991201, "18CB200000010", 40));
    EXPECT_EQ(dm.Enregistrer(sansCompte, e, *charge, true).texte, QString::fromUtf8("Le compte d'origine doit être renseigné."));
    // Looked at after all four refusals: none of them left a line behind.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS")), 0);

    // Below the amount, once the user said yes.
    ASSERT_TRUE(dm.Enregistrer(s, e, *charge, true).Ok());
    EXPECT_EQ(Realise(991201), 40);
    EXPECT_EQ(Texte(QStringLiteral("SELECT COMPTE_CG_ID FROM TROP_PERCUS")).toLongLong(), kCaisse);
    // Moved to another receivable.
    charge = dm.RechercherDonneesDetail(991301);
    EditionLignes m;
    m.Charger(dm.ListeLignesEncaissement(991301));
    // Replaces the stored line in the edition alone; the base does not change until the save.
    m.Modifier(0, Ligne(991203, "18CB200000030", 50));
    Creance(991204, "18CB200000040", 100, 0, kCaisse);
    // The account compared is the receivable's own, kCaisse, and not the one the line carries,
    // which Ligne sets to kCreances.
    EXPECT_EQ(dm.Enregistrer(s, m, *charge, true).texte,
              QString::fromUtf8("Le compte de la créance 18CB200000030 est identique au compte de l'encaissement."));
    m.Modifier(0, Ligne(991204, "18CB200000040", 50));
    // 991204 is also on kCaisse, so the receipt has to move to another account for this save to
    // pass.
    s.compteId = kBanque;
    ASSERT_TRUE(dm.Enregistrer(s, m, *charge, true).Ok());
    // Moving the line takes its 40 off the first receivable and puts the new 50 on the second, in
    // one save.
    EXPECT_EQ(Realise(991201), 0);
    EXPECT_EQ(Realise(991204), 50);
    EXPECT_EQ(Realise(991204), Compte(991204));
    // Another user changed it meanwhile: refused.
    charge = dm.RechercherDonneesDetail(991301);
    // The receipt's own row is left alone: a change to one of its lines is enough for the save to
    // be refused.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 49"));
    EXPECT_EQ(dm.Enregistrer(s, m, *charge, true).message, 229);
    // Puts back the 50 that is counted on 991204, so that the deletion can bring its realised
    // amount to exactly 0.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 50"));
    // Deleted: every amount goes back.
    EXPECT_EQ(dm.ControlerSuppression(991301), 0);
    ASSERT_TRUE(dm.Supprimer(991301).Ok());
    EXPECT_EQ(Realise(991204), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TROP_PERCUS")), 0);
    // The same check gave 0, deletion allowed, while the receipt existed; once it is gone the
    // answer is 219.
    EXPECT_EQ(dm.ControlerSuppression(991301), 219);
}

// A "pour ordre" receipt posted by a validated daily receipt sheet is frozen: it leaves the list and
// every write refuses it (276) with nothing changed; a save stamps the working date as its entry date.
TEST_F(Lignes, ValidatedPourOrdreReceiptIsFrozen) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR) VALUES "
                       "(991311, '0750002B', 1, 40, 'DURAND'), (991312, '0750002B', 2, 30, 'MARTIN')"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    auto charge = dm.RechercherDonneesDetail(991311);
    ASSERT_TRUE(charge);
    EXPECT_FALSE(charge->valide);
    EncaissementPourOrdre s = *charge;
    s.compteId = kCaisse;
    EditionLignes e;
    e.Ajouter(Ligne(991201, "18CB200000010", 40));
    // The lines equal the amount, 40 for 40, so the save passes without the user accepting a
    // difference.
    ASSERT_TRUE(dm.Enregistrer(s, e, *charge, false).Ok());
    // The date is the session's working date set in College(), not today's.
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_SAISIE FROM TROP_PERCUS WHERE TROP_PERCU_ID = 991311")), "2018-06-15");

    // Validation is set straight in the base, as these tests run no daily receipt sheet.
    Sql(QStringLiteral("UPDATE TROP_PERCUS SET DATE_VALIDATION = '2018-06-16' WHERE TROP_PERCU_ID = 991311"));
    dm.DefinirRequeteGrilleVisu(0, QString(), {});
    dm.qrGrilleVisu.FetchAll();
    EXPECT_EQ(dm.qrGrilleVisu.RecordCount(), 1);  // only the other one
    EXPECT_TRUE(dm.RechercherDonneesDetail(991311)->valide);
    // Reloaded after the validation so that the copy matches the base; the refusal is then 276 for
    // the frozen receipt and not 229 for a change made meanwhile.
    charge = dm.RechercherDonneesDetail(991311);
    EditionLignes m;
    m.Charger(dm.ListeLignesEncaissement(991311));
    // A line of 30 on a receipt of 40, with the difference accepted, would pass the amount checks,
    // so the validation is what stops it.
    m.Modifier(0, Ligne(991201, "18CB200000010", 30));
    EXPECT_EQ(dm.Enregistrer(s, m, *charge, true).message, 276);
    EXPECT_EQ(dm.ControlerSuppression(991311), 276);
    EXPECT_EQ(dm.Supprimer(991311).message, 276);
    // The realised amount and the sum of the lines both keep the 40 saved before validation.
    EXPECT_EQ(Realise(991201), 40);
    EXPECT_EQ(Compte(991201), 40);
    // The freeze concerns one receipt: the other, not validated, may still be deleted.
    EXPECT_EQ(dm.ControlerSuppression(991312), 0);
}

// A line may be changed or removed only while its receivable's current version stands: the stored
// line answers for the receivable it is stored on, a line not stored yet for the one it names.
TEST_F(Lignes, LineOnACancelledReceivable) {
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR) VALUES "
                       "(991321, '0750002B', 1, 40, 'DURAND')"));
    TdmEncaissementsPourOrdre dm(*poste.dm, College());
    auto charge = dm.RechercherDonneesDetail(991321);
    EncaissementPourOrdre s = *charge;
    s.compteId = kCaisse;
    EditionLignes e;
    e.Ajouter(Ligne(991201, "18CB200000010", 40));
    ASSERT_TRUE(dm.Enregistrer(s, e, *charge, false).Ok());
    // Read back from the base so that it carries its stored id, unlike the new line below.
    const LigneEncaissement stockee = dm.ListeLignesEncaissement(991321).at(0);
    LigneEncaissement nouvelle = Ligne(991203, "18CB200000030", 10);
    // Names an account but no receivable, so no cancelled version can block it, whichever case
    // runs.
    LigneEncaissement sansCreance;
    sansCreance.SetCompteCGID(kLiaison);
    struct Cas {
        const char* annulee;  // the receivable whose version is cancelled, none when empty
        bool stockeeOk, nouvelleOk;
    };
    // Each case cancels one receivable and expects just the line on it to be blocked: cancelling
    // 991201 stops the stored line and leaves the new line on 991203 free.
    const Cas cas[] = {{"", true, true}, {"991201", false, true}, {"991203", true, false}};
    for (const Cas& c : cas) {
        // Lifts the previous case's cancellation, so that at most one receivable is cancelled at a
        // time.
        Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'N' WHERE CREANCE_ID >= 991000"));
        if (*c.annulee)
            Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = %1").arg(QString::fromLatin1(c.annulee)));
        EXPECT_EQ(dm.ControlerAnnulationCreance(stockee), c.stockeeOk) << c.annulee;
        EXPECT_EQ(dm.ControlerAnnulationCreance(nouvelle), c.nouvelleOk) << c.annulee;
        EXPECT_TRUE(dm.ControlerAnnulationCreance(sansCreance));
    }
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'N' WHERE CREANCE_ID >= 991000"));
}
