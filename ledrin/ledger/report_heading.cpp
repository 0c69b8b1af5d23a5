#include "ledrin/ledger/report_heading.h"

#include <QStringList>

#include "framework/establishments.h"
#include "framework/globals.h"

namespace qor {

TEnTeteReference TEnTeteReference::Courant() {
    TEnTeteReference e;
    if (const TEtablissement* etab = EtablissementCourant) {
        e.academie = etab->LIB_ACADEMIE.trimmed();
        e.etablissement =
            QStringList{etab->ETABLISSEMENT_ID, etab->PATRONYME.trimmed(), etab->VILLE.trimmed()}
                .join(QLatin1Char(' '))
                .simplified();
    }
    e.exercice = AnneeExercice;
    e.dateTravail = DateTravail;
    return e;
}

QString MasqueMontantEtats() {
    return MasqueMontant.isEmpty() ? QStringLiteral("#,##0.00") : MasqueMontant;
}

}  // namespace qor
