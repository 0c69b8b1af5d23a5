// Régisseur receipts awaiting posting: their list for one establishment and régisseur, and the
// corrections that remove a line or a receipt: only what a line counted goes back to its
// receivable, the receipt's amount and its journal's total follow, a receipt changed or posted since
// it was read is refused with nothing changed.
#include <gtest/gtest.h>

#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/tests/support_receipts.h"

using namespace receipts_test;
using namespace qor::ledrin::cash_office;
using qor::Currency;

namespace {

class Regisseur : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        for (const char* s : {"DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
                              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000"})
            Sql(QString::fromLatin1(s));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND'), (991002, 'MARTIN')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE) VALUES (991001, '0750002B', 'RR', 991001, 'O'), "
                           "(991002, '0750002B', 'RR', 991002, 'O')"));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                           "TOTAL_JOURNAL) VALUES (991001, 991001, 1, 150), (991002, 991002, 1, 5)"));
        Creance(991101, "18CB200000010", 100, 60);  // its 'A' line of 60 counted
        Creance(991102, "18CB200000020", 100, 0);   // its 'R' line of 40 counted nowhere
        Creance(991103, "18CB200000030", 100, 50);  // the second receipt's 'A' line
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, MONTANT, TIREUR, ETAT, NUMERO_CHEQUE) VALUES "
                           "(991201, 991001, 2, %1, 1, 100, 'DUPONT', 'R', 'CH1'), "
                           "(991202, 991001, 2, %1, 2, 50, 'ALBERT', 'A', ''), "
                           "(991203, 991002, 2, %1, 1, 5, 'AUTRE', 'A', '')").arg(kCaisse));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, "
                           "MONTANT, ETAT) VALUES (991301, 991201, 991101, 60, 'A'), (991302, 991201, 991102, 40, 'R'), "
                           "(991303, 991202, 991103, 50, 'A')"));
    }
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_VAVUV"));
        Sql(QStringLiteral("DELETE FROM RECEPTIONS_VAVUV"));
    }
    static long long Total() {
        return static_cast<long long>(
            Texte(QStringLiteral("SELECT TOTAL_JOURNAL FROM RECEPTIONS_VAVUV WHERE RECEPTION_VAVUV_ID = 991001")).toDouble());
    }
    static QString Recu(long long id) {
        return Texte(QStringLiteral("SELECT CONCAT(ROUND(MONTANT), ETAT) FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = %1")
                         .arg(id));
    }
    Poste poste;
};

TEST_F(Regisseur, ListOfOneRegisseur) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    const auto liste = dm.DefinirRequeteGrilleVisu(QString::fromLatin1(kCollege), 991001, 1);
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].partieVersante, "ALBERT");  // by payer
    EXPECT_EQ(LibelleEtat(liste[1].etat), "A modifier");
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(QString::fromLatin1(kCollege), 991001, 0, QStringLiteral("CH1")).size(), 1u);
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(QStringLiteral("0750001A"), 991001).size(), 0u);
    EXPECT_TRUE(dm.ControlerEncaissement(991201, Currency::fromUnits(100)));
    EXPECT_FALSE(dm.ControlerEncaissement(991201, Currency::fromUnits(99)));
    EXPECT_EQ(dm.RechercherLignesEncaissement(991201).size(), 2u);
}

// Each removal: what the receivable keeps, the receipt left (amount and state), the journal total.
TEST_F(Regisseur, LineRemovedGivesBackOnlyWhatItCounted) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    struct Cas {
        long long ligne;
        int montantLu, message;
        long long creance, realise;
        const char* recu;
        long long total;
    };
    const Cas cas[] = {
        {991302, 39, 229, 991102, 0, "100R", 150},  // changed since read: nothing moves
        {991302, 40, 0, 991102, 0, "60A", 110},     // to correct: counted nowhere, nothing goes back
        {991301, 60, 0, 991101, 0, "0M", 50},       // admitted: its 60 go back
        {991301, 60, 219, 991101, 0, "0M", 50},     // gone
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(dm.SupprimerLigneEncaissement(c.ligne, Currency::fromUnits(c.montantLu)), c.message);
        EXPECT_EQ(Realise(c.creance), c.realise);
        EXPECT_EQ(Recu(991201), QString::fromLatin1(c.recu));
        EXPECT_EQ(Total(), c.total);
    }
    EXPECT_EQ(Realise(991103), 50);  // the other receipt untouched
}

TEST_F(Regisseur, ReceiptDeletedOrPosted) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET DATE_VALIDATION = '2018-06-20' WHERE ENCAISSEMENT_VAVUV_ID = 991202"));
    EXPECT_EQ(dm.SupprimerEncaissement(991202, Currency::fromUnits(50)), 276);
    EXPECT_EQ(dm.SupprimerLigneEncaissement(991303, Currency::fromUnits(50)), 276);
    EXPECT_EQ(Realise(991103), 50);
    EXPECT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(90)), 229);
    EXPECT_EQ(Total(), 150);
    ASSERT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(100)), 0);
    EXPECT_EQ(Realise(991101), 0);   // its admitted line given back
    EXPECT_EQ(Realise(991102), 0);   // its line to correct had counted nothing
    EXPECT_EQ(Total(), 50);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201")), 0);
    EXPECT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(100)), 219);
}

}  // namespace
