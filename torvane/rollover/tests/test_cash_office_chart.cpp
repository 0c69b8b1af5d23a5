// The national chart gives the cash offices the accounts they work on: a base on that chart offers
// its authorisations' natures and means the accounts the change of year then carries them on.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "platform/db/statement.h"
#include "torvane/rollover/tests/support_rollover.h"

using namespace qor;
using namespace qor::torvane::rollover::testing;

namespace {

// The demonstration base, on the national chart, made once for the suite.
const QString& BaseDeDemonstration() {
    static const QString base = [] {
        schema::CreateOptions avecDemo;
        avecDemo.demo = true;
        return qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("chartdemo"), avecDemo);
    }();
    return base;
}

std::string Texte(db::Connection& c, const QString& sql) { return valeur(c, sql).toStdString(); }

// The reference accounts holding an authorisation, as "number:code" in number order.
std::string Porteurs(db::Connection& c, const QString& codes) {
    return Texte(c, QStringLiteral("SELECT GROUP_CONCAT(CONCAT(P.NUMERO, ':', A.AUTORISATION_ID) ORDER BY P.NUMERO, "
                                    "A.AUTORISATION_ID) FROM AUTORISE_COMPTE A JOIN COMPTES_REFERENCES_PLAN P ON "
                                    "P.COMPTE_REFERENCE_ID = A.COMPTE_REFERENCE_ID WHERE A.AUTORISATION_ID IN (%1)")
                         .arg(codes));
}

}  // namespace

// Every nature and means of the demonstration's authorisations is on an account its kind may use:
// receipts "RRAG", expenses "RGDEP", a means the side (or both sides) of its authorisation.
TEST(DroitsDesRegies, ChaqueNatureEtMoyenDeLaDemoEstSurUnCompteAutorise) {
    auto c = ouvrir(BaseDeDemonstration());
    const char* autorise = "EXISTS (SELECT 1 FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                           "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = X.COMPTE_CG_ID AND A.AUTORISATION_ID = '%1')";
    const struct {
        const char* quoi;
        const char* table;
        const char* lignes;  // which rows of the table the case covers
        QStringList codes;   // every one needed
    } cas[] = {
        {"natures de recettes", "NATURES_RECETTES", "1", {"RRAG"}},
        {"natures de depenses", "NATURES_DEPENSES", "1", {"RGDEP"}},
        {"moyens des recettes", "MOYENS_REGLEMENT", "X.AVANCE_RECETTE = 'RR'", {"MRRRC"}},
        {"moyens des avances", "MOYENS_REGLEMENT", "X.AVANCE_RECETTE = 'RA'", {"MRRAV"}},
        {"moyens des deux", "MOYENS_REGLEMENT", "X.AVANCE_RECETTE = 'RRA'", {"MRRRC", "MRRAV"}},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        QStringList manque;
        for (const QString& code : k.codes) manque << QStringLiteral("NOT ") + QString::fromLatin1(autorise).arg(code);
        const QString de = QStringLiteral(" FROM %1 X WHERE %2").arg(QString::fromLatin1(k.table), QString::fromLatin1(k.lignes));
        EXPECT_GT(db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*)") + de), 0);
        EXPECT_EQ(valeur(*c, QStringLiteral("SELECT COUNT(*)") + de + QStringLiteral(" AND (") +
                                 manque.join(QStringLiteral(" OR ")) + QLatin1Char(')')),
                  "0");
    }
}

// What the cash-office program itself pays and collects on: every account of the chart its
// reference means of payment go to carries a means authorisation (cheques being cashed on the
// receipts side only), and the budget accounts of its demonstration expense natures carry "RGDEP".
TEST(DroitsDesRegies, LesComptesDuProgrammeDesRegiesSontAutorises) {
    auto c = ouvrir(BaseDeDemonstration());
    EXPECT_EQ(Texte(*c, "SELECT GROUP_CONCAT(DISTINCT CONCAT(P.NUMERO, ':', COALESCE((SELECT GROUP_CONCAT(A.AUTORISATION_ID "
                         "ORDER BY 1) FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID AND "
                         "A.AUTORISATION_ID LIKE 'MRR%'), '-')) ORDER BY P.NUMERO) FROM MOYENS_REGLEMENTS_REFERENCES M JOIN "
                         "COMPTES_REFERENCES_PLAN P ON P.NUMERO LIKE CONCAT(M.NUMERO, '%')"),
              "5112:MRRRC,512:MRRAV,MRRRC,5151:MRRAV,MRRRC,5311:MRRAV,MRRRC");
    // (a budget account the national chart does not list cannot carry anything).
    EXPECT_EQ(Texte(*c, "SELECT GROUP_CONCAT(DISTINCT CONCAT(P.NUMERO, ':', IF(EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE "
                        "A.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'RGDEP'), 'RGDEP', '-')) ORDER "
                        "BY P.NUMERO) FROM NATURES_DEPENSES_REGIES N JOIN COMPTES_REFERENCES_PLAN P ON P.NUMERO = "
                        "N.COMPTE_BUDGET"),
              "6066:RGDEP,6068:RGDEP");
}

// The chart's cash-office authorisations stay where a cash office works: the receipt natures on
// the dues and the products of class 7, the expense natures on class 6, the means on class 5; a
// base created anew (no demonstration) has them already.
TEST(DroitsDesRegies, LesAutorisationsDuPlanRestentDansLeursClasses) {
    auto c = ouvrir(qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("chartnue")));
    const struct {
        const char* code;
        const char* classes;
    } cas[] = {{"RRAG", "47"}, {"RGDEP", "6"}, {"MRRRC", "5"}, {"MRRAV", "5"}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.code);
        EXPECT_GT(db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*) FROM AUTORISE_COMPTE WHERE AUTORISATION_ID = '%1'")
                                            .arg(QString::fromLatin1(k.code))),
                  0);
        EXPECT_EQ(valeur(*c, QStringLiteral("SELECT COUNT(*) FROM AUTORISE_COMPTE A JOIN COMPTES_REFERENCES_PLAN P ON "
                                            "P.COMPTE_REFERENCE_ID = A.COMPTE_REFERENCE_ID WHERE A.AUTORISATION_ID = '%1' "
                                            "AND LOCATE(LEFT(P.NUMERO, 1), '%2') = 0")
                                 .arg(QString::fromLatin1(k.code), QString::fromLatin1(k.classes))),
                  "0");
    }
    // The receipts side alone takes the cheques being cashed.
    EXPECT_EQ(Porteurs(*c, QStringLiteral("'MRRRC', 'MRRAV'")),
              "5112:MRRRC,512:MRRAV,512:MRRRC,5151:MRRAV,5151:MRRRC,5311:MRRAV,5311:MRRRC");
}
