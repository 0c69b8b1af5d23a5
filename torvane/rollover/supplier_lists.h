#pragma once
// The supplier lists the change of year offers: the previous year's suppliers that share an account
// number (so that the bursar removes the duplicates before they are carried), and the new year's
// suppliers, tiers, beneficiaries and recipients whose bank details are not SEPA.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::torvane::rollover {

// The suppliers whose IBAN (both SEPA) or RIB (both not SEPA) another supplier has too, by account
// then number: NUMERO, RAISON_SOCIALE, COMPTE, MODE_PAIEMENT_ID.
std::unique_ptr<db::Query> RequeteFournisseursMemeCompte(db::Connection& ancienne);
// The suppliers (but "00000A") and the tiers paid for them whose RIB is not SEPA, by name then tiers.
std::unique_ptr<db::Query> RequeteFournisseursSansIban(db::Connection& nouvelle);
// The beneficiaries and their recipients whose RIB is not SEPA, by establishment, name, recipient.
std::unique_ptr<db::Query> RequeteBeneficiairesSansIban(db::Connection& nouvelle);

// "Basc - Fournisseurs meme compte": A4, an IBAN in groups of four.
std::unique_ptr<report::Report> CreerListeFournisseursMemeCompte(db::Dataset& lignes, const TEntetePage& entete);
// "Basc - Fournisseurs non SEPA " and "Basc - Beneficiaires non SEPA": landscape, a RIB split into
// bank, branch, account and key (but for payment mode 99); the beneficiaries' establishment printed
// when it changes and on each page's first row.
std::unique_ptr<report::Report> CreerListeFournisseursNonSepa(db::Dataset& lignes, const TEntetePage& entete);
std::unique_ptr<report::Report> CreerListeBeneficiairesNonSepa(db::Dataset& lignes, const TEntetePage& entete);

}  // namespace qor::torvane::rollover
