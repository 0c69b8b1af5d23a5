#pragma once
// What the régisseur checks his cash office against: the situation of availabilities (every account
// that moved, its cumulatives and balances, printed by class) and the till count (notes and coins by
// denomination, stored and printed only when it equals the cash account's balance to the cent).
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}
namespace qor::db {
class Query;
}

namespace qor::vavuv::expenses {

struct CompteDispo {
    std::int64_t id = 0;
    int numero = 0;
    QString libelle;
    Currency debit, credit;
    Currency SoldeDebiteur() const;
    Currency SoldeCrediteur() const;
    QString Classe() const { return QString::number(numero).left(1); }
};

class TdmSituationDispo : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;
    ~TdmSituationDispo() override;
    // The list's grid query (COMPTE, DEBIT, CREDIT, SOLDE_DEBITEUR, SOLDE_CREDITEUR, the id first),
    // opened again on what others committed.
    db::Query& OuvrirGrille();
    // The cash office's accounts whose debit or credit is not 0, by number.
    std::vector<CompteDispo> ChargerComptes();
    // "SITUATION DES DISPONIBILITES au <date>", a sub-total per class and the total. An empty list
    // prints nothing: EQorError saying there is nothing to print.
    std::unique_ptr<report::Report> Document();

  private:
    std::unique_ptr<db::Query> grille_;
};

struct Numeraire {
    int id = 0;
    QString billetPiece;  // "B" note, "P" coin
    Currency valeur;
    QString expression;   // "EUR" or "TOM"
    QString libelleDevise;
    int nombre = -1;      // -1: never counted
};

class TdmSituationCaisse : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;
    // The denominations of the geographic code's currency (Pacific franc for "T"), highest first,
    // with the stored count.
    std::vector<Numeraire> OuvrirNumeraires();
    // The cash account's balance (the account of the active cash means), rounded to the year's decimals.
    Currency GetSoldeCompteCaisse();
    Currency GetTotalNumeraire();
    bool NumeraireEgalSolde();
    // Stores the count (denomination id -> number) in one transaction when its total equals the cash
    // balance read there under lock; else ECompteVavuv 483 and nothing written. A first count and a
    // later one are written alike, so two first counts at once leave one row per denomination.
    void Enregistrer(const std::map<int, int>& nombres);
    // "SITUATION DE LA CAISSE" from the stored count; nullptr when it does not equal the balance.
    std::unique_ptr<report::Report> Document();

    std::function<void()> avantEcriture;  // inside the save, once its check passed
};

}  // namespace qor::vavuv::expenses
