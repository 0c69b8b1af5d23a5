/*
 * Connects to the base, refuses one whose exercise state begins with "A", and sets the global
 * working date. ContexteVavuv then copies the globals into a context, so it must be called after
 * ConnecterVavuv has succeeded.
 */
#include "vavuv/shell/start_checks.h"

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "vavuv/shell/vavuv_program.h"

namespace qor::vavuv {

bool ConnecterVavuv(TdmMain& dm) {
    if (!dm.Connecter()) {
        dm.RequestTerminate();
        return false;
    }
    const QString etat =
        db::ScalarString(dm.MyConnection(), QStringLiteral("SELECT EXERCICE FROM CONSTANTES")).trimmed().toUpper();
    if (etat.startsWith(QLatin1Char('A'))) {
        MessageDlgQOR(kExerciceAnterieur, mtWarning, mbOKOnly, 0);
        dm.RequestTerminate();
        return false;
    }
    // Reached only once the state is accepted; AnneeExercice must already hold the year.
    DateTravail = DateDeTravailVavuv(QDate::currentDate(), AnneeExercice, etat);
    return true;
}

// Reads the globals at the moment of the call; a working date changed later needs a new context.
SessionContext ContexteVavuv(const TVavuv& regie) {
    SessionContext s;
    s.etablissementId = regie.ETABLISSEMENT_ID;
    s.user = UtilisateurCourant;
    s.login = NomUtilisateur;
    s.anneeExercice = AnneeExercice;
    s.nbDecimales = NbDecimales;
    s.dateTravail = DateTravail;
    s.exerciceCourant = ExerciceCourant;
    s.nomenclatureReference = NomenclatureReference;
    s.codeMetropole = CodeMetropole;
    s.euro = GlobalEuro;
    return s;
}

}  // namespace qor::vavuv
