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

class TdmHistoriqueOp {
  public:
    // Opens its own maintenance connection and creates the history base when it is missing;
    // raises "Une erreur est survenue lors de la création de la base qor_svg." after logging why.
    explicit TdmHistoriqueOp(TdmMain& dm);
    ~TdmHistoriqueOp();

    void AjouterOperation(const QString& base, QChar type, qint64 taille, const QString& comment, bool empDefaut,
                          const QString& image, const QDateTime& date);
    // Keeps the 30 most recent backups of `base`; an older one made on this computer loses its
    // archive too, when that is a regular ".mbk" file named after `pref`. Failures are logged only.
    void Epuration(const QString& base, const QString& pref);
    // selection 0 all, 1 backups, 2 restores; tri 0 newest first, 1 by comment.
    std::vector<Operation> ChargerListe(const QString& base, int selection, int tri);

    static constexpr int kConservees = 30;

  private:
    TdmMain& dm_;
    std::unique_ptr<db::Connection> conn_;
};

}  // namespace qor::mirelo
