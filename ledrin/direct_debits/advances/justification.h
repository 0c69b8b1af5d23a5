#pragma once
// The help to justify an establishment's advance account (TdmAssistJustification): the advances
// brought from earlier years, the year's advance collections (rejected ones left out), the receipts
// settled from advances, the year's refunds, the balance they give and the debtors' current advances
// (TOTAV), with the list behind each figure and the rules of the two footnotes. It only reads, each
// figure and list of one establishment on one snapshot. No widgets.
#include <QDate>
#include <QString>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::advances {

struct EtablissementJustification {
    QString code, patronyme, compteNumero, compteLibelle;
};

// A row of one of the lists: a debtor's amount (with its due date for the collections and refunds), or
// a receipt's line (its "pour ordre" receipt's number and validation date, reference, receivable).
struct LigneJustification {
    QDate date, validation;
    QString numero, nom, prenom, reference, creance;
    int encaissement = 0;
    Currency montant, echeancier;
    QString okPourPrelever;
    QString Debiteur() const { return numero + QStringLiteral(" - ") + nom + QLatin1Char(' ') + prenom; }
};

struct Justification {
    Currency soldeExAnt, prelevement, encaissement, remboursement, totav;
    std::vector<LigneJustification> listeSoldeExAnt, listePrelevement, listeEncaissement, listeRemboursement, listeAvance;
    Currency Solde() const { return soldeExAnt + prelevement - encaissement - remboursement; }
    // The recapitulation's footnote: the balance differs from TOTAV, exactly.
    bool NoteRecapitulatif() const { return Solde() != totav; }
    // The advances list's footnote: they differ once each is rounded to the year's decimals.
    bool NoteAvances(int decimales) const { return Solde().rounded(decimales) != totav.rounded(decimales); }
};

class TdmAssistJustification {
  public:
    TdmAssistJustification(TdmMain& dm, const SessionContext& ctx);
    // The establishments the user may access that keep general accounts and have an advance account,
    // collecting by direct debit or holding debtors.
    std::vector<EtablissementJustification> SelectEtablissement();
    Justification Calculer(const QString& etablissement);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::direct_debits::advances
