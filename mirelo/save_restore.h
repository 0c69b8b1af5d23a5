#pragma once
// Backup, restore (and initialisation) and deletion of the current base.
#include <QDateTime>
#include <QString>
#include <functional>

#include "mirelo/mirelo_main.h"

namespace qor::mirelo {

struct TSauvInfos {
    QString chemin;
    QDateTime date;
    QString commentaire;
};

// The year a list entry is for: the year its base's name ("qor2018"), else its section ("ANNEE2018"),
// else its archives' prefix ("QOR2018") carries; 0 when none does.
int AnneeDeLEntree(const TListBase& b);

// The folder the backup and restore windows propose for a base's archives when the server is another
// computer: "Zuverov/Svg/<BASE>" under the user's home (the workstation's own disk), as it is typed
// back into the history's default-location flag.
QString DossierParDefaut(const QString& base);
// Whether an archive's folder is that default folder of the base (letter case aside) and the server
// is not "localhost": the history's EMPDEFAUT "O".
bool EmplacementParDefaut(const QString& dossier, const QString& base, const QString& serveur);

class TdmSauvRest {
  public:
    explicit TdmSauvRest(TdmMain& dm);

    // Saves the current base into folder/PREF_yyyyMMdd_hhmmss.mbk (owner-only); returns its path.
    // Raises "Une erreur est survenue lors de la sauvegarde." after logging the cause.
    QString Sauvegarde(const QString& dossier, const QString& description);
    // Replaces the current base by the archive's dump: adapted to this server when an older one made
    // it (AdaptationsDump; a 5.0 server's routines made in latin1), checked whole, loaded once into
    // BASE_rst, its routines, triggers and views judged against the suite's own, then its tables
    // moved under BASE in one statement (the old ones aside into BASE_anc, dropped after) and its
    // objects made again there; the base's account gets the year's own rights. Raises "Une erreur
    // est survenue lors de la restauration." after logging the cause; on any failure before the
    // rights, BASE holds the old base whole.
    void Restauration(const QString& archive, bool enregistrer);
    // The restore and the deletion as the main window runs them: only once no other connection
    // works on the base, `reessayer` being the Retry/Cancel question asked meanwhile. False when
    // cancelled, nothing changed. `debut` runs once the base is free, just before the restore.
    bool RestaurerSeul(const QString& archive, const std::function<bool()>& reessayer,
                       const std::function<void()>& debut = {});
    bool SupprimerSeul(const std::function<bool()>& reessayer);
    bool InfosSauvegarde(const QString& archive, TSauvInfos& infos);
    // Drops the base and its account. Raises "Une erreur est survenue lors de la suppression de la base.".
    void SupprimeBase(const QString& base, const QString& compte);

    // A dump still running after this time is killed (10 minutes).
    void SetDelaiSauvegarde(int ms) { delaiDump_ = ms; }

  private:
    TdmMain& dm_;
    int delaiDump_ = 600000;

    [[noreturn]] void echec(const QString& cause, const QString& detail, const QString& message);
    bool archiveValide(const QString& archive, QString& entree, QDateTime* date, QString* commentaire);
    bool charger(const std::function<TdmMain::Alimentation(QByteArray&)>& source, QString& sortie);
};

}  // namespace qor::mirelo
