#pragma once
// The stops of an expense's road through both programs, each as the user's window drives its data
// module: the budget program commits on budget lines, liquidates, mandates and prints the slip, and
// sends the entries set into the transfer folder; general accounting receives it, the accountant
// confirms each mandate as the reception window does and validates them into entries, receives their
// payments, validates them and settles them by a SEPA credit-transfer file. The scenario test and the
// benchmark run these same functions; the checks are theirs. A stop its module refuses raises
// EQorError naming the document and the module's message.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/settlement/settlements.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/text/currency.h"
#include "road/support/workstation.h"

namespace qor::road {

// One line of an expense: its budget line and amount.
struct LigneDepense {
    int imputation = 0;
    Currency montant;
};

// One expense of the road: the commitment typed for a supplier over its budget lines, then liquidated
// whole on the supplier's invoice.
struct Depense {
    QString numero;     // the commitment's number, unique in the establishment
    QString reference;  // the commitment's and the liquidation's object
    std::int64_t fournisseurId = -1;
    QString facture;  // the invoice the liquidation names
    std::vector<LigneDepense> lignes;

    Currency Total() const;
};

// Each expense saved as the commitment dialog saves it (each in its own transaction); the
// commitments' ids in the expenses' order.
std::vector<std::int64_t> Engager(Poste& ordonnateur, const std::vector<Depense>& depenses);

// Each commitment liquidated whole as the liquidation dialog saves it, on its expense's lines; the
// liquidations' ids in the expenses' order.
std::vector<std::int64_t> Liquider(Poste& ordonnateur, const std::vector<Depense>& depenses,
                                   const std::vector<std::int64_t>& engagements);

// The mandating run over the liquidations of the road's day: one slip, one mandate per service and
// account. Anything but a slip made raises.
pilvo::mandating::TResultatMandatement Mandater(Poste& ordonnateur);

// The whole slip (slip, mandates, journal) printed from its preview into `dossier`, which marks the
// mandates printed; the PDF's path.
QString ImprimerBordereau(Poste& ordonnateur, std::int64_t bordereauId, const QString& dossier);

// The entries set written into `dossierDbf` and zipped into the transfer folder: its number and zip.
struct EnvoiEcritures {
    int numero = 0;
    QString zip;
};
EnvoiEcritures Envoyer(Poste& ordonnateur, const QString& dossierDbf, const QString& dossierTransfert);

// General accounting's reception of the set waiting in the transfer folder, unzipped into `travail`,
// in one transaction. A set the first page refuses raises with its reason.
ledrin::budget_exchange::BilanReception Recevoir(Poste& comptable, const QString& dossierTransfert,
                                                 const QString& travail);

// Each received mandate of the slip `numeroBordereau` opened and saved "OK" as the accountant does in
// the waiting entries' window, the accounts the reception left empty chosen as its combos propose;
// how many were saved.
int Confirmer(Poste& comptable, int numeroBordereau);

// The automatic entries' validation run: empty when it wrote the entries, else what it tells.
QString ValiderEcritures(Poste& comptable);

// The payments' reception wizard run over the agency: one payment per mandate.
void RecevoirPaiements(Poste& comptable);

// The suppliers of the slip's mandates are known to the bank by their RIB only: the accountant
// completes each one's payee with the supplier's IBAN and BIC (SEPA) before validating, as a transfer
// file needs them.
void CompleterIbanBeneficiaires(Poste& comptable, int numeroBordereau);

// The payments' validation run: its moment, which names the validated payments.
QDateTime ValiderPaiements(Poste& comptable);

// What the demonstration leaves to the accountant before a SEPA settlement: the payment account
// 5120 pays by file. The deposit account, its holder and the file's settings come with the
// demonstration itself.
void ParametrerReglementSepa(Poste& comptable);

// The settlement of deposit account 1 by a SEPA file written into `dossier`, presented the day after
// the road's.
ledrin::settlement::TdmReglement::Issue Regler(Poste& comptable, const QString& dossier);

}  // namespace qor::road
