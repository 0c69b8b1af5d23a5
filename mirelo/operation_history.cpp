#include "mirelo/operation_history.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/db/query.h"

namespace qor::mirelo {

TdmHistoriqueOp::TdmHistoriqueOp(TdmMain& dm) : dm_(dm) {
    const QString detail = QStringLiteral("TdmHistoriqueOp.CreBas");
    try {
        auto c = std::make_unique<db::Connection>();
        c->Open(dm_.ParametresMaintenance());
        // Several workstations may create it at once: IF NOT EXISTS makes that harmless, and an
        // existing history is never dropped.
        c->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS qor_svg CHARACTER SET latin1 COLLATE latin1_general_cs"));
        c->Execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS qor_svg.operations ("
            "OPERATION_ID int NOT NULL AUTO_INCREMENT PRIMARY KEY, BASE varchar(64) NOT NULL, VERSION varchar(10) NULL, "
            "OPERATION char(1) NOT NULL, `DATE` datetime NOT NULL, MACHINE varchar(25) NOT NULL, "
            "UTILISATEUR varchar(50) NOT NULL, IMAGE varchar(250) NOT NULL, EMPDEFAUT char(1) NOT NULL, "
            "COMMENT varchar(40) NULL, TAILLE int NOT NULL) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_general_cs"));
        c->Execute(QStringLiteral("USE qor_svg"));
        conn_ = std::move(c);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de la création de qor_svg : ") + QString::fromUtf8(e.what()), detail);
        throw MireloError(QStringLiteral("Une erreur est survenue lors de la création de la base qor_svg."));
    }
}

TdmHistoriqueOp::~TdmHistoriqueOp() = default;

void TdmHistoriqueOp::AjouterOperation(const QString& base, QChar type, qint64 taille, const QString& comment,
                                       bool empDefaut, const QString& image, const QDateTime& date) {
    db::Query q(conn_.get(),
                QStringLiteral("INSERT INTO operations (BASE, VERSION, OPERATION, `DATE`, MACHINE, UTILISATEUR, IMAGE, "
                               "EMPDEFAUT, COMMENT, TAILLE) VALUES (:base, '', :op, :d, :machine, :util, :image, :emp, "
                               ":comment, :taille)"));
    q.ParamByName(QStringLiteral("base")).SetAsString(base);
    q.ParamByName(QStringLiteral("op")).SetAsString(QString(type));
    q.ParamByName(QStringLiteral("d")).SetAsDateTime(date);
    q.ParamByName(QStringLiteral("machine")).SetAsString(TdmMain::NomMachine());
    q.ParamByName(QStringLiteral("util")).SetAsString(TdmMain::NomUtilisateur());
    q.ParamByName(QStringLiteral("image")).SetAsString(image);
    q.ParamByName(QStringLiteral("emp")).SetAsString(empDefaut ? QStringLiteral("O") : QStringLiteral("N"));
    q.ParamByName(QStringLiteral("comment")).SetAsString(comment);
    q.ParamByName(QStringLiteral("taille")).SetAsInteger(taille);
    q.ExecSQL();
}

void TdmHistoriqueOp::Epuration(const QString& base, const QString& pref) {
    try {
        db::Query q(conn_.get(), QStringLiteral("SELECT OPERATION_ID, MACHINE, IMAGE, TAILLE FROM operations "
                                                "WHERE OPERATION = 'B' AND BASE = :base ORDER BY OPERATION_ID"));
        q.ParamByName(QStringLiteral("base")).SetAsString(base);
        q.Open();
        struct Ligne {
            qint64 id;
            QString machine, image;
            qint64 taille;
        };
        std::vector<Ligne> lignes;
        for (q.First(); !q.Eof(); q.Next())
            lignes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsInteger()});
        const qsizetype trop = static_cast<qsizetype>(lignes.size()) - kConservees;
        for (qsizetype i = 0; i < trop; ++i) {
            const Ligne& l = lignes[static_cast<size_t>(i)];
            if (ArchiveDeCetteInstallation(l.image, l.machine, l.taille, pref)) {
                // Only the file the history names, reached through no link: a linked folder on the
                // recorded path could lead anywhere.
                const QString sur = CheminSousRacine(l.image, QFileInfo(l.image).absolutePath());
                if (!sur.isEmpty() && sur == QDir::cleanPath(QFileInfo(l.image).absoluteFilePath())) QFile::remove(sur);
            }
            db::Query d(conn_.get(), QStringLiteral("DELETE FROM operations WHERE OPERATION_ID = :id"));
            d.ParamByName(QStringLiteral("id")).SetAsInteger(l.id);
            d.ExecSQL();
        }
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("Erreur lors de l'épuration de l'historique des opérations : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoriqueOp.Epuration"));
    }
}

bool ArchiveDeCetteInstallation(const QString& image, const QString& machine, qint64 taille, const QString& pref) {
    if (machine != TdmMain::NomMachine() || pref.isEmpty()) return false;
    // Named as a backup of this installation names its archives...
    static const QRegularExpression horodatage(QStringLiteral("^_\\d{8}_\\d{6}\\.mbk$"));
    const QFileInfo fi(image);
    if (!fi.fileName().startsWith(pref) || !horodatage.match(fi.fileName().mid(pref.size())).hasMatch()) return false;
    // ...and still the file it wrote: a regular file (never a link) of the size it recorded. In a
    // folder shared by several workstations, the name of an archive gone may since name another
    // machine's.
    return !fi.isSymLink() && fi.isFile() && fi.size() == taille;
}

std::vector<Operation> TdmHistoriqueOp::ChargerListe(const QString& base, int selection, int tri) {
    QString sql = QStringLiteral("SELECT OPERATION_ID, OPERATION, `DATE`, COMMENT, VERSION, MACHINE, UTILISATEUR, IMAGE, "
                                 "TAILLE, BASE FROM operations WHERE UPPER(BASE) = UPPER(:base)");
    if (selection == 1) sql += QStringLiteral(" AND OPERATION = 'B'");
    if (selection == 2) sql += QStringLiteral(" AND OPERATION = 'R'");
    sql += tri == 1 ? QStringLiteral(" ORDER BY COMMENT") : QStringLiteral(" ORDER BY OPERATION_ID DESC");
    db::Query q(conn_.get(), sql);
    q.ParamByName(QStringLiteral("base")).SetAsString(base);
    q.Open();
    std::vector<Operation> r;
    for (q.First(); !q.Eof(); q.Next()) {
        Operation o;
        o.id = q.Fields(0).AsInteger();
        o.type = q.Fields(1).AsString();
        o.date = q.Fields(2).AsDateTime();
        o.comment = q.Fields(3).AsString();
        o.version = q.Fields(4).AsString();
        o.machine = q.Fields(5).AsString();
        o.utilisateur = q.Fields(6).AsString();
        o.image = q.Fields(7).AsString();
        o.taille = q.Fields(8).AsInteger();
        o.base = q.Fields(9).AsString();
        r.push_back(o);
    }
    return r;
}

}  // namespace qor::mirelo
