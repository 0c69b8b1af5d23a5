#pragma once
// The built-in actions of the catalogue's InterBase packages, on this workstation's tools:
// "RESTAUREDB [-U user] [-PA password] [-P size] [-R] [-O] [/USEZAVORA] [/UNST] backup base [name]"
// and "CREERUTIL user password [/UNST]". "/UNST" lists the base or user in the entry's uninstall files
// ("ListGDB.dat", "ListUtil.dat"), for the removal of the package.
#include <functional>

#include "quentar/interbase/ib_manager.h"
#include "quentar/run/installation_run.h"

namespace qor::quentar::run {

struct HooksInterBase {
    // The tools' manager before each run (its progress and error windows).
    std::function<void(interbase::TIbManager&)> preparer;
    // The registration of a restored base for the backup tool; raises on failure.
    std::function<void(const TParamInstall&, catalogue::TAppliTarsk&, const QString& code, bool useZavora,
                       const QString& motDePasse, const QString& utilisateur, const QString& chemin)>
        enregistrerBase;
    // The warning the run shows and goes on after.
    std::function<void(const QString&)> avertissement;
};

ActionsInterBase ActionsPaquets(TSessionInstallation& session, HooksInterBase hooks);

// The tools' manager for the InterBase server of the parameter set (this workstation's for a
// standalone installation), with SYSDBA's secret and the security base set. Raises Echec.
std::unique_ptr<interbase::TIbManager> ManagerInterBase(const Installation& installation, const TParamInstall& param,
                                                        catalogue::TypeInstall type);

// Adds a value to a sorted list file without duplicates (one value per line).
void AjouterAListe(const QString& fichier, const QString& valeur);

}  // namespace qor::quentar::run
