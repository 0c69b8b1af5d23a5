#pragma once
// What the cash-office tests share: workstations on the test base, an establishment of their own
// with one cash office holding one account per number of the nomenclature, and the reading helpers.
#include <gtest/gtest.h>

#include <memory>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "platform/db/statement.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/vavuv_program.h"

namespace regies_test {

using namespace qor;
using namespace qor::vavuv;

inline const QString kEtab = QStringLiteral("0759931V");
inline const QString kAgence = QStringLiteral("0759930V");
inline constexpr int kRegie = 99301;

inline db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const QString& texte) { Base().Execute(texte); }
inline QString Texte(const QString& texte) { return db::ScalarString(Base(), texte); }
inline long long Entier(const QString& texte) { return db::ScalarInteger(Base(), texte); }

struct Poste {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    Poste() {
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

inline SessionContext Contexte() {
    SessionContext s;
    s.etablissementId = kEtab;
    s.anneeExercice = 2018;
    s.nbDecimales = 2;
    s.dateTravail = QDate(2018, 6, 15);
    s.login = QStringLiteral("REGISSEUR");
    return s;
}

// The account id of number n of the fixture's cash office.
inline long long Compte(int numero) { return 993000000LL + numero; }

// Removes what day validations wrote for cash office `regie` (its entries and its days) and gives
// its operations back to the pending day, for the fixture to empty the cash office.
inline void EffacerValidations(int regie = kRegie) {
    Sql(QStringLiteral("DELETE L FROM LIGNES_ECRITURES_REGIES L JOIN ECRITURES_REGIES E ON E.ECRITURE_VAVUV_ID = "
                       "L.ECRITURE_VAVUV_ID WHERE E.VAVUV_ID = %1").arg(regie));
    Sql(QStringLiteral("DELETE FROM ECRITURES_REGIES WHERE VAVUV_ID = %1").arg(regie));
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(regie));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE VAVUV_ID = %1").arg(regie));
}

// Removes everything the tests made for the fixture's cash offices.
inline void ViderRegies(const QString& etab = kEtab) {
    const QString des = QStringLiteral("VAVUV_ID IN (SELECT VAVUV_ID FROM REGIES WHERE ETABLISSEMENT_ID = '%1')").arg(etab);
    Sql(QStringLiteral("DELETE FROM ECRITURES_COMPTES_REGIES WHERE OPERATION_VAVUV_ID IN (SELECT OPERATION_VAVUV_ID FROM "
                       "OPERATIONS_REGIES WHERE %1)").arg(des));
    Sql(QStringLiteral("DELETE FROM TYPE_OP_REG WHERE OPERATION_VAVUV_ID IN (SELECT OPERATION_VAVUV_ID FROM "
                       "OPERATIONS_REGIES WHERE %1)").arg(des));
    for (const char* t : {"OPERATIONS_REGIES", "MOYENS_REGLEMENTS_REGIES", "NATURES_RECETTES_REGIES", "NATURES_DEPENSES_REGIES",
                          "REGIES_RECETTES", "REGIES_AVANCES", "RECEPTIONS_HABILITATIONS_REGIES", "REGIES_COMPTES",
                          "PROFILS_POUR_REGIES"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), des));
    Sql(QStringLiteral("DELETE FROM REGIES WHERE ETABLISSEMENT_ID = '%1'").arg(etab));
}

// The fixture's establishment and its cash office kRegie ("M. TESTEUR", number 7), with its accounts.
inline void CreerRegie(int numero = 7, const QString& regisseur = QStringLiteral("M. TESTEUR")) {
    Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('%1')").arg(kAgence));
    Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, "
                       "COMPTA_BUD, TYPE_STRUCTURE) VALUES ('%1', 9930, '%1', 'AGENCE DES REGIES', 'LYON', 'O', 'O', 2), "
                       "('%2', 9931, '%1', 'COLLEGE DES REGIES', 'LYON', 'O', 'O', 1)")
            .arg(kAgence, kEtab));
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE) VALUES (%1, '%2', '%3', %4, 'N')")
            .arg(kRegie)
            .arg(kEtab, regisseur)
            .arg(numero));
    Sql(QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO) SELECT 993000000 + CAST(NUMERO AS INT), "
                       "%1, CAST(NUMERO AS INT) FROM NOMENCLATURE_REGIES").arg(kRegie));
}

inline TVavuv Regie() {
    Poste p;
    TVavuv r;
    TdmRegies(*p.dm, Contexte()).Charger(kRegie, r);
    return r;
}

class RegiesBase : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setCurrentProgram(vavuv::Program()); }
    void SetUp() override {
        ViderRegies();
        CreerRegie();
    }
    void TearDown() override { ViderRegies(); }
};

}  // namespace regies_test
