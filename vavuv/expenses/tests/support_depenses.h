/*
 * Adds the rows that expense tests need to the cash office RegiesBase sets up. DepensesBase runs
 * the sequence around each test: clear leftovers, let the base build its office, then insert the
 * advance side. RegieTypee and RecevoirAvance are left out of that sequence, and a test calls them
 * itself when it needs the authorisation type or money in the till.
 */
#pragma once
// The advance side of the fixture's cash office: cash ("NUM") and bank card ("CB") means, three
// expense natures on account 600 (one inactive), an advance received in cash, and a supplier.
#include "framework/transaction_guard.h"
#include "vavuv/posting/cash_office_posting.h"
#include "vavuv/posting/tests/support_regies.h"

namespace depenses_test {

using namespace regies_test;

// Fixed ids let tests name the rows directly. A supplier id must stay at 993300000 or above, the
// range ViderDepenses deletes.
inline constexpr long long kNum = 993100001, kCarte = 993100002;
inline constexpr long long kFourn = 993200001, kLivres = 993200002, kAncienne = 993200003;
inline constexpr long long kFournisseur = 993300001;

// The fixture's cash office with the authorisation type its sides give.
inline TVavuv RegieTypee() {
    // The type is looked up through a connection rather than set by hand, so call this once the
    // fixture's rows are in.
    TVavuv r = Regie();
    Poste p;
    r.typeHabilitation = TdmRegies(*p.dm, Contexte()).selectTypeHabilVavuv(kRegie).type;
    return r;
}

inline void ViderDepenses() {
    const QString des = QStringLiteral("VAVUV_ID = %1").arg(kRegie);
    // Lines go before their expenses, since they are found only through them. Suppliers are not
    // tied to a cash office here, so they are recognised by id range or by a name beginning with
    // ESSAI.
    Sql(QStringLiteral("DELETE FROM LIGNES_DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID IN (SELECT DEPENSE_VAVUV_ID FROM "
                       "DEPENSES_REGIES WHERE %1)").arg(des));
    Sql(QStringLiteral("DELETE FROM DEPENSES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM REGIES_CAISSES WHERE %1").arg(des));
    Sql("DELETE FROM FOURNISSEURS_REGIES WHERE FOURNISSEUR_VAVUV_ID >= 993300000 OR RAISON_SOCIALE LIKE 'ESSAI%'");
}

// The advance received: `avance` in the till, and as much on the advance account.
inline void RecevoirAvance(TdmMain& dm, long long avance) {
    qor::vavuv::posting::TdmRegiesMod m(dm, Contexte(), Regie());
    TransactionGuard t(dm);
    // Both movements share one operation and one transaction, so the debit on 531 and the credit
    // on 543 stay equal: an advance of 1000 adds 1000 to each.
    const auto op = m.CreerOperation(12, 121, 0);
    m.MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(avance), op);
    m.MouvementerCompte(Compte(543), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(avance), op);
    t.Commit();
}

inline void CreerAvances() {
    // This 1000 is only the amount on record; no account moves until RecevoirAvance. The means
    // below use the cash office's id as the advance id too, hence %3 twice.
    Sql(QStringLiteral("INSERT INTO REGIES_AVANCES (VAVUV_ID, AVANCE) VALUES (%1, 1000)").arg(kRegie));
    Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_AVANCE_ID, "
                       "VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES "
                       "(%1, %3, %3, %4, 'NUMER', 'NUM', 'Numéraire'), (%2, %3, %3, %5, 'CARDEP', 'CB', 'Carte bancaire')")
            .arg(kNum)
            .arg(kCarte)
            .arg(kRegie)
            .arg(Compte(531))
            .arg(Compte(5159)));
    Sql(QStringLiteral("INSERT INTO NATURES_DEPENSES_REGIES (NATURE_DEPENSE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE, "
                       "MONTANT_MAX, ACTIF) VALUES (%1, %4, %5, 'FOURN', 'Fournitures', 80, 'O'), "
                       "(%2, %4, %5, 'LIVRES', 'Livres', 60, 'O'), (%3, %4, %5, 'ANCIEN', 'Ancienne', 10, 'N')")
            .arg(kFourn)
            .arg(kLivres)
            .arg(kAncienne)
            .arg(kRegie)
            .arg(Compte(600)));
    Sql(QStringLiteral("INSERT INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE) VALUES (%1, 'PAPETERIE MARTIN')")
            .arg(kFournisseur));
}

class DepensesBase : public RegiesBase {
  protected:
    void SetUp() override {
        // Clearing first as well as in TearDown removes what an interrupted run left, which would
        // collide with the fixed ids.
        ViderDepenses();
        RegiesBase::SetUp();
        CreerAvances();
    }
    void TearDown() override {
        ViderDepenses();
        RegiesBase::TearDown();
    }
};

}  // namespace depenses_test
