#pragma once
// The printed list "BENEFICIAIRES": one block per beneficiary (establishment, number, name, address,
// payment mode and bank account), its turnovers when one establishment is chosen, and, when asked, a
// line per payee.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/payments/beneficiaries.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

struct TImpressionBeneficiaires {
    QString etablissement;       // empty: "Tout"
    QString ligneEtablissement;  // the chosen establishment's line "code - name"
    int selection = 0;           // 1 all, 2 with a turnover with the authorising officer, 3 with manual payments
    int tri = 0;
    bool destinataires = false;
    QChar zone = QLatin1Char(' ');  // the installation's zone letter: "E" keeps a RIB as stored
};

// Null when the selection has no beneficiary.
std::unique_ptr<report::Report> CreerListeBeneficiaires(TdmBeneficiaire& dm, const TEntetePage& entete,
                                                        const TImpressionBeneficiaires& choix);

}  // namespace qor::ledrin::payments
