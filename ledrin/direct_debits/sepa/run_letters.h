#pragma once
// The letters of a direct-debit run, one a page, from its lines in memory: the refund letters to the
// debtors not collected who have an amount to refund, and the information letters to the debtors
// whose amount to collect differs from their schedule. Both carry the sender block of the agency the
// user works in and the remitting establishment's creditor identifier.
#include <QDate>
#include <cstdint>
#include <functional>
#include <memory>

#include "ledrin/direct_debits/sepa/run_execution.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::sepa {

// The sender of the letters: the establishment chosen at login.
struct ExpediteurLettres {
    QString nom, adresse1, adresse2, codePostal, ville, telephone, fax, email, comptable;
    // The sender block, line by line: "Agence Comptable :", the name, the address, the telephone and
    // fax when known, the e-mail when known.
    QString Bloc() const;
};
ExpediteurLettres LireExpediteurLettres(db::Connection& connexion, const QString& etablissement);

// The text of a debtor's pupils (the run's GetElevesDebiteur).
using ElevesDebiteur = std::function<QString(std::int64_t debiteurId)>;

// One letter per debtor not collected whose amount to refund, rounded, is not 0; null when none.
std::unique_ptr<report::Report> CreerLettresRemboursement(const ExpediteurLettres& x, const PlanPrelevement& plan,
                                                          const QDate& dateTravail, const ElevesDebiteur& eleves);
// One letter per debtor to collect whose amount differs from his schedule; null when none.
std::unique_ptr<report::Report> CreerLettresInformation(const ExpediteurLettres& x, const PlanPrelevement& plan,
                                                        const QDate& dateTravail, const ElevesDebiteur& eleves);

}  // namespace qor::ledrin::direct_debits::sepa
