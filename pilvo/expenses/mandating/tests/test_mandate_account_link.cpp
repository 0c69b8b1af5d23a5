// The general accounts' link to the mandates: a general account finds the budget account of the same
// reference number that carries mandated liquidations of the establishment, never one whose
// liquidations wait for their mandate or belong to another establishment; and the establishment
// block the mandates print, read from the base.
#include <gtest/gtest.h>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/mandating/mandate_account_link.h"
#include "pilvo/expenses/mandating/mandate_documents.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

class LienCompte : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::SeedEstablishments();
        auto& c = Base();
        const QStringList sql{
            // The general chart's reference accounts come with the base; the budget chart's may too.
            "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
            "SELECT 55010 + ROW_NUMBER() OVER (ORDER BY NUMERO), '0750001A', MIN(COMPTE_REFERENCE_ID), NUMERO, "
            "'Compte' FROM COMPTES_REFERENCES_PLAN WHERE NUMERO IN ('4111', '6064', '6068') GROUP BY NUMERO",
            "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
            "(55021, '6068', 'Autres matières', 'D'), (55022, '6064', 'Fournitures', 'D')",
            "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) "
            "SELECT 55031, MIN(COMPTE_REFERENCE_ID), '0750001A' FROM COMPTES_REFERENCES WHERE NUMERO = '6068' UNION ALL "
            "SELECT 55032, MIN(COMPTE_REFERENCE_ID), '0750001A' FROM COMPTES_REFERENCES WHERE NUMERO = '6064' UNION ALL "
            "SELECT 55033, MIN(COMPTE_REFERENCE_ID), '0750002B' FROM COMPTES_REFERENCES WHERE NUMERO = '6068'",
            "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
            "ORDRE) VALUES (55041, '0750001A', 'AP55', 'Activités', 'G', 1)",
            "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (55051, 55041, 'D')",
            "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (55061, 55051, 55031), "
            "(55062, 55051, 55032), (55063, 55051, 55033)",
            // 6068: a mandated liquidation; 6064: one waiting for its mandate; 6068 of 0750002B: mandated.
            "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) VALUES (55071, '0750001A', "
            "55081), (55072, '0750001A', NULL), (55073, '0750002B', 55082)",
            "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
            "MONTANT) VALUES (55091, 55071, 55061, 10), (55092, 55072, 55062, 20), (55093, 55073, 55063, 30)"};
        for (const QString& s : sql) c.Execute(s);
    }
};

TEST_F(LienCompte, AGeneralAccountFindsTheBudgetAccountOfItsMandates) {
    struct Cas {
        const char* etablissement;
        const char* compteCg;
        const char* attendu;
    } cas[] = {
        {"0750001A", "55013", "6068 - "},  // mandated
        {"0750001A", "55012", ""},         // waiting for its mandate
        {"0750001A", "55011", ""},         // no budget account
        {"0750002B", "55013", "6068 - "},  // the other establishment's own budget account
        {"0750001A", "99999", ""},                        // unknown
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.compteCg);
        const QString libelle =
            CompteBudgetMandats(Base(), QString::fromLatin1(c.etablissement), QString::fromLatin1(c.compteCg));
        if (*c.attendu == 0) {
            EXPECT_TRUE(libelle.isEmpty()) << libelle.toStdString();
        } else {
            EXPECT_TRUE(libelle.startsWith(QString::fromUtf8(c.attendu))) << libelle.toStdString();
        }
    }
}

TEST_F(LienCompte, TheEstablishmentBlockIsReadFromTheBase) {
    Base().Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = 'M. DUPONT', ADRESSE1 = '8 rue du "
                                  "Havre', CODE_POSTAL = '75009' WHERE ETABLISSEMENT_ID = '0750001A'"));
    const TBlocEtablissement b =
        TBlocEtablissement::Lire(Base(), SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1));
    EXPECT_EQ(b.code, QStringLiteral("0750001A"));
    EXPECT_EQ(b.nom, QStringLiteral("LYCEE CONDORCET"));
    EXPECT_EQ(b.academie, QStringLiteral("Paris"));
    EXPECT_EQ(b.ordonnateur, QStringLiteral("M. DUPONT"));
    // No second address line: "postcode town" takes its place and the last line stays empty.
    EXPECT_EQ(b.LignesAdresse(), (QStringList{"8 rue du Havre", "75009 PARIS", ""}));
    EXPECT_TRUE(b.supportCode.isEmpty());
}

}  // namespace
