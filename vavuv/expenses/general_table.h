#pragma once
// The cash office's one-page position at the working date ("Tableau général"): surety, availabilities
// (cash, current account, advices awaited), for each side of the authorisation the last and next
// regularisation dates, the float or advance planned and received and what is not yet regularised,
// and the control of what the office holds against what it received. And the blank entry sheets the
// régisseur fills by hand ("Documents de saisie"). Nothing here writes.
#include <QDate>
#include <QString>
#include <memory>

#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::expenses {

struct CoteTableau {
    bool montre = false;
    QDate derniere, prochaine;
    Currency prevu, recu, nonRegularise;
};

struct TableauGeneral {
    Currency cautionnement, caisse, compteCourant, avisAttendus;
    CoteTableau recettes, avances;
    // Computed from the amounts themselves: resources = float received + receipts not regularised
    // + advance received; uses = cash + current account + advices + expenses not regularised.
    Currency Ressources() const;
    Currency Emplois() const;
    bool Equilibre() const { return Ressources() == Emplois(); }
    Currency Regularisation() const;
    // "OK", or "OK avec régularisation" and the amount of the regularisation.
    QString LigneControle() const;
};

class TdmTableauGeneral : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;
    // "Caisse", "CompteCourant" or "AvisAttendus" (signed balances); 0 for another word.
    Currency GetDisponibilite(const QString& quoi);
    TableauGeneral Lire();
    // "SITUATION A LA DATE DU : <date>": the sides of the authorisation type, the availabilities and
    // the control line, every figure the one the dialog shows.
    std::unique_ptr<report::Report> Document(const TableauGeneral& t);
};

class TdmDocumentsdeSaisie : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;
    // The sheets the authorisation type allows: 0 receipts, 1 expenses, 2 both, 3 neither.
    static bool RecettesPermises(int type) { return type == 0 || type == 2; }
    static bool DepensesPermises(int type) { return type == 1 || type == 2; }
    // The chosen sheets (a sheet the type does not allow is left out), `exemplaires` copies each.
    std::unique_ptr<report::Report> Document(bool recettes, bool depenses, int exemplaires);
};

}  // namespace qor::vavuv::expenses
