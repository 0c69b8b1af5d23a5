#pragma once
// A throw-away installation root for the installer's tests: its own mount table (local disks and
// network mounts), its own registry stores, and helpers to put files on its units.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>

#include "platform/file/whole_file.h"
#include "quentar/base/installation.h"

namespace qor::quentar::testing {

class RacineEssai {
  public:
    RacineEssai() : installation(dir.path()) { QDir().mkpath(dir.path() + "/proc/self"); ecrireTable(); }
    // A local file system mounted at `point` (the root "/" is always there as C:).
    void AjouterLocal(const QString& point) {
        lignes += QStringLiteral("40 1 8:2 / %1 rw - ext4 /dev/sdb1 rw\n").arg(point);
        QDir().mkpath(installation.CheminSysteme(point));
        ecrireTable();
    }
    // A network mount: `source` "//server/share" (cifs) or "server:/export" (nfs).
    void AjouterReseau(const QString& point, const QString& source, const QString& type = "cifs") {
        lignes += QStringLiteral("50 1 0:50 / %1 rw,relatime - %2 %3 rw\n").arg(point, type, source);
        QDir().mkpath(installation.CheminSysteme(point));
        ecrireTable();
    }
    // Writes a file given in unit form ("F:\a\b.txt").
    void Ecrire(const QString& cheminUnite, const QByteArray& octets) const {
        const QString local = installation.Resoudre(cheminUnite);
        QDir().mkpath(QFileInfo(local).path());
        file::WriteWholeFile(local, {octets});
    }
    QByteArray Lire(const QString& cheminUnite) const {
        QFile f(installation.Resoudre(cheminUnite));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Existe(const QString& cheminUnite) const {
        const QString l = installation.Resoudre(cheminUnite);
        return !l.isEmpty() && QFileInfo::exists(l);
    }

    QTemporaryDir dir;
    Installation installation;

  private:
    QString lignes = QStringLiteral("30 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                    "31 30 0:5 / /proc rw - proc proc rw\n"
                                    "32 30 0:6 / /run rw - tmpfs tmpfs rw\n");
    void ecrireTable() {
        file::WriteWholeFile(dir.path() + "/proc/self/mountinfo", {lignes.toUtf8()});
    }
};

}  // namespace qor::quentar::testing
