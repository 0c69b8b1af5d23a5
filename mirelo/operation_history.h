#pragma once
// The history of backups and restores, kept in the server's own base "qor_svg" (created when
// missing, never dropped), and the purge that keeps the 30 most recent backups of each base.
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "mirelo/mirelo_main.h"

namespace qor::mirelo {

struct Operation {
    qint64 id = 0;
    QString base, type, comment, version, machine, utilisateur, image;
    QDateTime date;
    qint64 taille = 0;
};

// True when the archive a history row names was made by this installation, as the row recorded
// it: the row is this computer's, the file a regular file named `pref` + "_yyyyMMdd_hhmmss.mbk", of
// the recorded size. Another machine's archive is never this installation's to delete.
bool ArchiveDeCetteInstallation(const QString& image, const QString& machine, qint64 taille, const QString& pref);

class TdmHistoriqueOp {
  public:
    // Opens its own maintenance connection and creates the history base when it is missing;
    // raises "Une erreur est survenue lors de la création de la base qor_svg." after logging why.
    explicit TdmHistoriqueOp(TdmMain& dm);
    ~TdmHistoriqueOp();

    void AjouterOperation(const QString& base, QChar type, qint64 taille, const QString& comment, bool empDefaut,
                          const QString& image, const QDateTime& date);
    // Keeps the 30 most recent backups of `base` (its name as written, letter case included); an
    // older one loses its archive too when ArchiveDeCetteInstallation. Failures are logged only.
    void Epuration(const QString& base, const QString& pref);
    // The operations of `base`, its name matched without regard to letter case; selection 0 all,
    // 1 backups, 2 restores; tri 0 newest first, 1 by comment.
    std::vector<Operation> ChargerListe(const QString& base, int selection, int tri);

    static constexpr int kConservees = 30;

  private:
    TdmMain& dm_;
    std::unique_ptr<db::Connection> conn_;
};

}  // namespace qor::mirelo
