#include "framework/session_context.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/user.h"

namespace qor {

SessionContext CurrentSessionContext() {
    SessionContext s;
    if (EtablissementCourant) {
        s.etablissementId = EtablissementCourant->ETABLISSEMENT_ID;
        s.agence = EtablissementCourant->AGENCE_ID;
        s.typeStructure = EtablissementCourant->TYPE_STRUCTURE;
    }
    s.user = UtilisateurCourant;
    s.login = UtilisateurCourant ? UtilisateurCourant->NomLogin() : NomUtilisateur;
    s.anneeExercice = AnneeExercice;
    s.nbDecimales = NbDecimales;
    s.dateTravail = DateTravail;
    s.exerciceCourant = ExerciceCourant;
    s.nomenclatureReference = NomenclatureReference;
    s.codeMetropole = CodeMetropole;
    s.euro = GlobalEuro;
    return s;
}

}  // namespace qor
