#pragma once
// The budget set sent to general accounting (kind "BUDGET"): the working year, the establishment
// with its structure, every service of the establishment with the credits it holds and, when the
// establishment's general accounts are kept elsewhere, the service references themselves. The set
// is unnumbered: each sending replaces the previous zip and nothing is registered or stamped.
//
// Each file is the export of one query (the framework's ExportDBF), read inside one transaction so
// that the four files describe the same moment of the budget.
#include <QString>
#include <QStringList>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::transfers {

QString TypeTransfertBudget();
// The files of the set: "ETABLIS.DBF", "EXERCICE.DBF", "SERVICES.DBF", and "SERVICES_REFERENCES.DBF"
// when the establishment's general accounting is not kept in this installation.
QStringList FichiersBudget(bool avecReferences);

class TdmTransfertBudget {
  public:
    TdmTransfertBudget(TdmMain& dm, const SessionContext& session);

    // The establishment's COMPTA_GENE is "O": its general accounting is kept in this base, the
    // receiver knows the service references already.
    bool ComptaGeneraleIntegree();
    QStringList Fichiers() { return FichiersBudget(!ComptaGeneraleIntegree()); }

    // Writes the set into `dossier` inside the caller's transaction; raises on any failure.
    void EcrireBudget(const QString& dossier);
    void EcrireExercice(const QString& dossier);
    void EcrireEtablissement(const QString& dossier);
    void EcrireServices(const QString& dossier);
    void EcrireServicesReferences(const QString& dossier);

    // The whole writing in one journalled transaction: 0 when written (unnumbered set), -1 on a
    // failure (logged, rolled back, the files written so far removed).
    int Transferer(const QString& dossier);

  private:
    TdmMain& dm_;
    SessionContext session_;
};

}  // namespace qor::pilvo::transfers
