#pragma once
// The deletion of an establishment's financial statement (compte financier) when its work must start
// again: its rows in the year's base and, for an establishment without budget accounts, the
// financial-statement database the link wizard restored for it. The rows go in one transaction; the
// database file is put aside first and removed only once the rows are committed, put back otherwise.
#include <QString>
#include <functional>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "torvane/shell/administration.h"

namespace qor::torvane::wizards {

// The folder of an establishment's imported financial-statement database: the transfer root +
// "vure/" + its code in lower case + "/".
QString DossierVureEtablissement(const QString& racine, const QString& etablissement);
inline const QString kBaseVureImportee = QStringLiteral("pilvovure.gdb");

class TdmAssistSuppCompteFin {
public:
    TdmAssistSuppCompteFin(TdmMain& dm, const SessionContext& session);
    ~TdmAssistSuppCompteFin();

    // The establishments keeping general accounts that have a financial statement.
    db::Query& ListeEtablissements();
    QString Etablissement, Dossier;

    // Nobody else works on the base; else message 717 shown, false.
    bool PersonneConnecte();
    // No globally edited piece of the establishment waits to be edited.
    bool PiecesGlobalesEditees();
    // The rows, then the imported database, as above. Refused (EDBRemonter) when another connection
    // works on the base; a failure of the rows rolls them back and leaves the file in place.
    void SupprimerCompteFinancier();

    // Between the deletions and the commit (tests make the commit fail there).
    std::function<void()> avantValidation;

private:
    void SupprimerDonnees();
    TdmMain& dm_;
    TdmAdministration admin_;
    db::Query qrEtablissements_;
};

}  // namespace qor::torvane::wizards
