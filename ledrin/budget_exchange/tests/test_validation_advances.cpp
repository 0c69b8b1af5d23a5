// The cash-office slips the validation wizard proposes for the reconstitution of the cashier's
// advance, and the choices it writes on their entries before the run.
#include <gtest/gtest.h>

#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmValidationEcritureAuto;

namespace {

// Registers a cash office of establishment 0750002B and ties it to its advance account. The depot
// flag alone decides whether COMPTE_DEPOT_ID holds an id or NULL.
void regie(long long id, const char* compte, bool depot) {
    // With the checks off for this session, the literal deposit account id 7 is accepted whether
    // or not such an account exists. Switching them back on does not recheck the rows already
    // inserted.
    Sql("SET SESSION foreign_key_checks = 0");
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "COMPTE_DEPOT_ID) VALUES (%1, '0750002B', 'AV', %2)")
            .arg(id)
            .arg(depot ? QStringLiteral("7") : QStringLiteral("NULL")));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) VALUES (%1, %2)")
            .arg(id)
            .arg(Compte(QString::fromLatin1(compte))));
    Sql("SET SESSION foreign_key_checks = 1");
}

// The id also builds the reference and the number: id 3 gives RG3 and FANUM 3. The four texts then
// fill %2 to %5 in the order slip, account, cashier, state, which is not the parameter order.
void depense(long long id, const char* c543, const char* bord, const char* etat, const char* regisseur = "REGISSEUR A") {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, MONTANT, REFECRIT, "
                       "ECRCOD, FANUM, BORD, C543, FGRSOC, ETAT_ECRITURE, REJET) VALUES (%1, '0750002B', 'A1', 100, "
                       "'RG%1', 'RG', %1, '%2', '%3', '%4', '%5', '')")
            .arg(id)
            .arg(QString::fromLatin1(bord), QString::fromLatin1(c543), QString::fromLatin1(regisseur),
                 QString::fromLatin1(etat)));
}

// Gives one id:choice pair per RG entry; a dash means NULL, so an entry never written stays
// distinct from one refused with N.
QString choix() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(OPERATION_BUDGETAIRE_ID, ':', COALESCE(RECONSTITUTION_AVANCE, '-')) "
                 "ORDER BY OPERATION_BUDGETAIRE_ID) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'RG'");
}

}  // namespace

TEST(Avances, ConfirmedSlipsOfACashOfficeWithADepositAccount) {
    PreparerBase();
    CreerCompte(QStringLiteral("54311"));
    CreerCompte(QStringLiteral("54312"));
    regie(901, "54311", true);
    regie(902, "54312", false);
    depense(1, "54311", "3", "OK");
    depense(2, "54311", "3", "OK");
    depense(3, "54311", "3", "");                 // undecided: not proposed, not written
    depense(4, "54312", "4", "OK");               // its cash office has no deposit account
    depense(5, "54311", "5", "OK", "REGISSEUR B");
    Poste poste;
    TdmValidationEcritureAuto dm(*poste.dm, College());
    auto avances = dm.ChargerAvancesRegisseurs();
    // Entries 1 and 2 share cashier, account and slip, so they merge into one proposal of 100 +
    // 100 = 200; entry 5 makes the second.
    ASSERT_EQ(avances.size(), 2u);
    EXPECT_EQ(avances[0].regisseur, "REGISSEUR A");
    EXPECT_EQ(avances[0].compte, "54311");
    EXPECT_EQ(avances[0].bordereau, "3");
    EXPECT_EQ(avances[0].montant, qor::Currency::fromUnits(200));
    EXPECT_TRUE(avances[0].reconstitution) << "proposed whatever is stored";
    EXPECT_EQ(avances[1].regisseur, "REGISSEUR B");
    // Only the first proposal is turned down; the second keeps its default, so entries 1 and 2 get
    // N and entry 5 gets O.
    avances[0].reconstitution = false;
    dm.EnregistrerReconstitutions(avances);
    EXPECT_EQ(choix(), "1:N,2:N,3:-,4:-,5:O");
    // Both tables are emptied entirely, not just of offices 901 and 902.
    Sql("DELETE FROM HABILITATIONS_REGIES_AVANCES");
    Sql("DELETE FROM HABILITATIONS_REGIES");
}
