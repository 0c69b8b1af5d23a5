#pragma once
// The print of an outside application's payment file before its reception, "Reception paiements
// externes": one row per payment read (reference, amount, payee, account and bank), the total.
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/payments/payment_files.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

// `nbDecimales`: the year's decimals, by which a 240-character file's amounts are divided; `zone`
// the zone letter (abroad the bank identifier prints as read).
std::unique_ptr<report::Report> CreerEtatPaiementsExternes(const TPaiementsLus& lus, const TEntetePage& entete,
                                                           int nbDecimales, QChar zone);
// The amount of the i-th payment as it will be stored.
Currency MontantLu(const TPaiementsLus& lus, qsizetype i, int nbDecimales);

}  // namespace qor::ledrin::payments
