#pragma once
// The three documents of a payment validation, laid out from the rows the data module reads: the
// list of modifications (internal lines, then external payments), the accountant's certificates (one
// per payment whose payee changed) and the settlement statements of the manual payments with their
// recapitulation per liaison account.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/settlement/payment_validation.h"
#include "platform/report/report.h"

namespace qor::ledrin::settlement {

// A RIB of 23 characters in four blocks (5, 5, 11, 2) when the installation is not abroad and the
// payment mode is set and is not 99; otherwise as stored.
QString FormaterRib(const QString& rib, int modePaiement, const QString& codeMetropole);
// An IBAN in groups of four characters.
QString FormaterIban(const QString& iban);

std::unique_ptr<report::Report> CreerListeModifications(const std::vector<TLignePaiementModifie>& internes,
                                                        const std::vector<TPaiementExterneModifie>& externes,
                                                        const TEntetePage& entete);
std::unique_ptr<report::Report> CreerEtatCertificat(const std::vector<TLigneCertificat>& lignes, const TEntetePage& entete,
                                                    const TContexteValidation& contexte);
std::unique_ptr<report::Report> CreerEtatDecompte(const std::vector<TLigneDecompte>& lignes, const TEntetePage& entete,
                                                  const TContexteValidation& contexte);

}  // namespace qor::ledrin::settlement
