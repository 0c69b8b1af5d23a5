// The suppliers of the reversal mandates, matched against the known suppliers or planned, as a table
// of cases: the same name, payment mode and bank key reuse the supplier; other bank details plan
// "<name padded to 27>/01", a third "/02"; the bank details of a "/01" supplier reuse it; in metropole
// "T" the RIB is the key; two records of one new supplier end as one supplier; a hundredth homonym is
// refused naming the supplier. The creation logs the bank details it created from.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "pilvo/transfers/reversals/reversal_suppliers.h"
#include "support_reversals.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

const QString kNom = QStringLiteral("PAPETERIE 947");

TFournisseurRecu Recu(const QString& nom, int mode, const char* iban, const char* rib = "") {
    TFournisseurRecu r;
    r.raisonSociale = nom;
    r.modePaiementId = mode;
    r.iban = QString::fromLatin1(iban);
    r.rib = QString::fromLatin1(rib);
    r.domiciliation = QStringLiteral("BANQUE 947");
    return r;
}

class FournisseursExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN, RIB) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A', 'RIB-A'), "
            "(947502, '94752', 'MEUBLES 947', 2, 'FR76M', 'RIB-M')");
    }
    Poste poste;
};

}  // namespace

TEST_F(FournisseursExtourne, MatchesOrPlansEachMandateSupplier) {
    struct Cas {
        const char* quoi;
        TFournisseurRecu recu;
        std::int64_t attendu;  // > 0 the supplier's id; <= 0 minus the planned entry's position
        QString nom;
    };
    TFournisseursExtourne f(*poste.dm, Etablissement());
    f.ChargerFournisseurs();
    const auto base = static_cast<std::int64_t>(f.Entrees().size());
    const QString suffixe1 = kNom.leftJustified(27, QLatin1Char(' ')) + QStringLiteral("/01");
    const QString suffixe2 = kNom.leftJustified(27, QLatin1Char(' ')) + QStringLiteral("/02");
    const std::vector<Cas> cas = {
        {"same name, mode and IBAN", Recu(kNom, 2, "FR76A"), 947501, kNom},
        {"another IBAN", Recu(kNom, 2, "FR76B"), -base, suffixe1},
        {"another mode", Recu(kNom, 3, "FR76A"), -(base + 1), suffixe2},
        {"the bank key of the planned /01", Recu(kNom, 2, "FR76B"), -(base + 2), suffixe1},
        {"a new name", Recu(QStringLiteral("NOUVEAU 947"), 2, "FR76N"), -(base + 3), QStringLiteral("NOUVEAU 947")},
        {"the same new supplier again", Recu(QStringLiteral("NOUVEAU 947"), 2, "FR76N"), -(base + 4),
         QStringLiteral("NOUVEAU 947")},
        {"a name with trailing blanks", Recu(QStringLiteral("MEUBLES 947  "), 2, "FR76X"), -(base + 5),
         QStringLiteral("MEUBLES 947").leftJustified(27, QLatin1Char(' ')) + QStringLiteral("/01")},
    };
    for (const Cas& c : cas) {
        QString nom;
        EXPECT_EQ(f.DetermineFournisseur(c.recu, nom), c.attendu) << c.quoi;
        EXPECT_EQ(nom, c.nom) << c.quoi;
    }
    EXPECT_EQ(f.Planifies(), 6);
    f.AttribuerMandat(-base, 94790001);
    EXPECT_EQ(f.RaisonSocialeMandat(94790001), suffixe1);

    // Created in the reception's transaction: the two planned "/01" and the two "NOUVEAU 947" give one
    // supplier each; the creations are logged with their bank details.
    {
        qor::TransactionGuard garde(*poste.dm);
        f.MAJFourMandat();
        garde.Commit();
    }
    EXPECT_TRUE(f.Entrees().empty());
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(RTRIM(RAISON_SOCIALE), ' ', MODE_PAIEMENT_ID, ' ', IBAN, ' ', ALIMENTAIRE, "
                    "DEMATERIALISE) ORDER BY RAISON_SOCIALE, MODE_PAIEMENT_ID SEPARATOR '|') FROM FOURNISSEURS WHERE "
                    "RAISON_SOCIALE LIKE '%947%' AND FOURNISSEUR_ID NOT IN (947501, 947502)")
                  .toStdString(),
              "MEUBLES 947                /01 2 FR76X NN|NOUVEAU 947 2 FR76N NN|PAPETERIE 947              /01 2 FR76B NN|"
              "PAPETERIE 947              /02 3 FR76A NN");
    int creations = 0;
    for (const LigneLog& l : poste.log)
        if (l.texte.contains(QStringLiteral("créé par la réception de l'extourne")) && l.texte.contains(QStringLiteral("IBAN")))
            ++creations;
    EXPECT_EQ(creations, 4);
}

// A planned supplier whose payment mode the exercise lacks is not created: the reception stops with
// the mode named and what to check, the text alone under the reference nomenclature in metropolitan
// France; nothing is written.
TEST_F(FournisseursExtourne, APaymentModeTheYearLacksIsRefusedBeforeAnySupplierIsCreated) {
    const struct {
        const char* cas;
        bool nomenclatureReference;
        QChar metropole;
        bool conseil;  // "Vérifiez que les modes ..." follows
    } cas[] = {{"own nomenclature", false, QLatin1Char('M'), true},
               {"reference nomenclature overseas", true, QLatin1Char('D'), true},
               {"reference nomenclature in metropolitan France", true, QLatin1Char('M'), false}};
    const QString texte = QStringLiteral("Le mode de paiement 77 du fournisseur NOUVEAU 947 n'existe pas dans cet exercice.");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        qor::SessionContext contexte = Etablissement();
        contexte.nomenclatureReference = c.nomenclatureReference;
        contexte.codeMetropole = c.metropole;
        TFournisseursExtourne f(*poste.dm, contexte);
        f.ChargerFournisseurs();
        QString nom;
        ASSERT_LE(f.DetermineFournisseur(Recu(QStringLiteral("NOUVEAU 947"), 77, "FR76N"), nom), 0);
        qor::TransactionGuard garde(*poste.dm);
        try {
            f.MAJFourMandat();
            ADD_FAILURE() << "created";
        } catch (const EFournisseurExtourne& e) {
            EXPECT_EQ(e.Message(), c.conseil ? texte + QStringLiteral("\rVérifiez que les modes de paiement utilisés en N-1 "
                                                                      "existent en N.")
                                             : texte);
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM FOURNISSEURS WHERE RAISON_SOCIALE = 'NOUVEAU 947'"), 0);
    }
}

// In metropole "T" the RIB replaces the IBAN in every comparison.
TEST_F(FournisseursExtourne, MetropoleTComparesTheRib) {
    qor::SessionContext t = Etablissement();
    t.codeMetropole = QLatin1Char('T');
    TFournisseursExtourne f(*poste.dm, t);
    f.ChargerFournisseurs();
    QString nom;
    EXPECT_EQ(f.DetermineFournisseur(Recu(kNom, 2, "FR76-AUTRE", "RIB-A"), nom), 947501);
    EXPECT_LE(f.DetermineFournisseur(Recu(kNom, 2, "FR76A", "RIB-AUTRE"), nom), 0);
    EXPECT_TRUE(nom.endsWith(QStringLiteral("/01")));
}

// A hundredth homonym would need "/100", past the name's 30 characters: refused, naming the supplier.
TEST_F(FournisseursExtourne, AHundredthHomonymIsRefused) {
    Sql(QStringLiteral("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
                       "(947599, '94799', '%1', 2, 'FR76Z')")
            .arg(kNom.leftJustified(27, QLatin1Char(' ')) + QStringLiteral("/99")));
    TFournisseursExtourne f(*poste.dm, Etablissement());
    f.ChargerFournisseurs();
    QString nom;
    try {
        f.DetermineFournisseur(Recu(kNom, 2, "FR76NOUVEAU"), nom);
        FAIL() << "planned";
    } catch (const EFournisseurHomonyme& e) {
        EXPECT_TRUE(e.Message().contains(kNom)) << e.Message().toStdString();
    }
}
