/*
 * Exports the working year, the establishment, its services and, where needed, the service
 * references as dBase files, each filled by one query through `exporter`. Transferer owns the
 * transaction: it opens the guard, lets EcrireBudget run the writers in turn and commits once the
 * last file is written. An exception in a writer ends the run, and the set's files are then
 * deleted so that no partial set stays in the folder. A caller of EcrireBudget alone must hold the
 * transaction itself.
 */
#include "pilvo/transfers/budget_set.h"

#include <QDir>
#include <QFile>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::pilvo::transfers {

namespace {

const QString kEtablis = QStringLiteral("ETABLIS.DBF");
const QString kExercice = QStringLiteral("EXERCICE.DBF");
const QString kServices = QStringLiteral("SERVICES.DBF");
const QString kReferences = QStringLiteral("SERVICES_REFERENCES.DBF");

// Writes the rows of one query as one file of the set (the file is replaced).
void exporter(TdmMain& dm, const QString& dossier, const QString& fichier, const QString& sql,
              const db::NamedValues& valeurs) {
    auto q = db::OpenStatement(dm.MyConnection(), sql, valeurs);
    const QString chemin = QDir(dossier).filePath(fichier);
    // A missing file only makes remove return false, which is ignored, so a first writing and a
    // replacement take the same path. The query is already open here: a refused statement raises
    // before the old file is touched.
    QFile::remove(chemin);
    ExportDBF(chemin, *q);
}

}  // namespace

QString TypeTransfertBudget() { return QStringLiteral("BUDGET"); }

QStringList FichiersBudget(bool avecReferences) {
    QStringList f{kEtablis, kExercice, kServices};
    if (avecReferences) f << kReferences;
    return f;
}

TdmTransfertBudget::TdmTransfertBudget(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

bool TdmTransfertBudget::ComptaGeneraleIntegree() {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                            {{QStringLiteral("ETAB"), session_.etablissementId}})
               .trimmed()
               .toUpper() == QLatin1String("O");
}

void TdmTransfertBudget::EcrireExercice(const QString& dossier) {
    exporter(dm_, dossier, kExercice, QStringLiteral("SELECT CAST(:EX AS SIGNED) AS ZEXERCICE"),
             {{QStringLiteral("EX"), session_.anneeExercice}});
}

void TdmTransfertBudget::EcrireEtablissement(const QString& dossier) {
    // TYPE_STRUCTURE 1 or 2 is sent as 1; every other value, NULL included, falls to the ELSE and
    // is sent as 3.
    exporter(dm_, dossier, kEtablis,
             QStringLiteral("SELECT ETABLISSEMENT_ID AS CODETABLIS, "
                            "CAST(CASE WHEN TYPE_STRUCTURE IN (1, 2) THEN 1 ELSE 3 END AS SIGNED) AS TYPESTRUC, "
                            "CAST(1 AS SIGNED) AS ETSVER "
                            "FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
             {{QStringLiteral("ETAB"), session_.etablissementId}});
}

void TdmTransfertBudget::EcrireServices(const QString& dossier) {
    // The establishment is tested on the reference, not on the service, and the inner join leaves
    // out a service without a reference.
    exporter(dm_, dossier, kServices,
             QStringLiteral("SELECT r.CODE AS SERNUM, s.UTILISATION AS SERDR, r.LIBELLE AS SERLIB, "
                            "s.CREDITS AS CREDISP "
                            "FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = "
                            "s.SERVICE_REFERENCE_ID WHERE r.ETABLISSEMENT_ID = :ETAB "
                            "ORDER BY s.UTILISATION, r.TYPE_SERVICE, r.ORDRE, r.CODE"),
             {{QStringLiteral("ETAB"), session_.etablissementId}});
}

void TdmTransfertBudget::EcrireServicesReferences(const QString& dossier) {
    exporter(dm_, dossier, kReferences,
             QStringLiteral("SELECT CODE AS SERVICE, LIBELLE, TYPE_SERVICE AS C_SERV, STOCK, PREDEFINI "
                            "FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :ETAB ORDER BY CODE"),
             {{QStringLiteral("ETAB"), session_.etablissementId}});
}

void TdmTransfertBudget::EcrireBudget(const QString& dossier) {
    EcrireExercice(dossier);
    EcrireEtablissement(dossier);
    EcrireServices(dossier);
    if (!ComptaGeneraleIntegree()) EcrireServicesReferences(dossier);
}

int TdmTransfertBudget::Transferer(const QString& dossier) {
    try {
        TransactionGuard garde(dm_);
        EcrireBudget(dossier);
        garde.Commit();
        return 0;
    } catch (const std::exception& e) {
        // The guard is local to the try block, so it is already destroyed here and this log entry
        // is written outside the abandoned transaction.
        dm_.Log('I', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                QStringLiteral("(TfrmTransfertBudget.EffectuerTransfert"));
        // All four names are tried without asking again whether the references belong to the set:
        // that question needs the database, which may be what failed.
        for (const QString& f : FichiersBudget(true)) QFile::remove(QDir(dossier).filePath(f));
        return -1;
    }
}

}  // namespace qor::pilvo::transfers
