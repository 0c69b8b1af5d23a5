#include "ledrin/ledger/session_validation_report.h"

#include "ledrin/ledger/session_validation.h"

namespace qor::ledrin::ledger {

std::unique_ptr<report::Report> CreerBrouillardValidation(TdmAssistValidSession& dm, QChar valeurs,
                                                          const TEntetePage& entete) {
    dm.ListeBrouillard(valeurs);
    TOptionsBrouillard options;
    options.valeurs = valeurs;
    options.titre = valeurs == QLatin1Char('I')
                        ? QStringLiteral("BROUILLARD DES ECRITURES DES VALEURS INACTIVES ")
                        : QStringLiteral("BROUILLARD DES ECRITURES DES VALEURS GENERALES ");
    options.exercice = QStringLiteral("Exercice : ");
    options.intituleCompte = QStringLiteral("INTITULE");
    // Each total is the sum of its own column over the printed lines: a list that could not be read
    // prints zero, never a total of lines it does not show.
    return CreerBrouillard(dm.qrBrouillard(), TColonnesBrouillard::Validation(), options, entete);
}

}  // namespace qor::ledrin::ledger
