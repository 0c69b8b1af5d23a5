#pragma once
// The open receivables of a budget annex carried to another adult-education structure when GRETA
// merge: the export writes them to "CREANCES_EXP.dbf", zipped alone as "Creances_<code>.zip"; the
// import reads such a zip and creates the receivables, their first version and their last litigation
// step under the receiving establishment, in one transaction, as one reception "FG" from the
// exporting establishment (which forbids importing the same file twice into one receiver).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"

namespace qor::torvane::wizards {

inline const QString kFichierCreances = QStringLiteral("CREANCES_EXP.dbf");

// "Creances_" + establishment code + ".zip".
QString NomZipCreances(const QString& etablissement);

// The 16 fields of the export file, in their order.
std::vector<dbf::DbfField> ChampsCreancesExport();

// The invoice number read as an integer plus `increment`, left-padded with "0" to 6 characters (a
// longer result stays longer); a number that is not one is kept as it is.
QString IncrementerFacture(const QString& facture, std::int64_t increment);

// The increment as typed: digits only, from 0 to 900 000.
bool IncrementAccepte(const QString& texte);

// The file test of the import's selection page: an existing file named "creances_" + an 8-character
// code + ".zip" (21 characters, any case), whose code differs from the receiver's.
bool FichierImportAcceptable(const QString& chemin, const QString& recepteur);
// The exporting establishment's code in the file's name (characters 10 to 17, as typed).
QString CodeDuFichier(const QString& chemin);

class TdmAssistCreancesGRETA {
public:
    explicit TdmAssistCreancesGRETA(TdmMain& dm);
    ~TdmAssistCreancesGRETA();

    // The non-catering budget annexes keeping general accounts (`ETABLISSEMENT_ID`, `PATRONYME`).
    db::Query qrEtablissement;
    void PreparerEtablissements(bool avecCreancesSansCompta);

    // ---- export ----
    bool ExisteCreancesAExporter(const QString& etablissement);
    // Writes the receivables `ExisteCreancesAExporter` found into the zip in `dossier`, replacing it.
    bool Exporter(const QString& etablissement, const QString& dossier);

    // ---- import ----
    bool ImportDejaEffectue(const QString& recepteur, const QString& exportateur);
    bool ExisteCreancesEnAttente(const QString& etablissement);
    // Unzips the export file of `zip` into the work folder and reads it. Only an archive holding the
    // export file alone, under its bare name, is read; the refusal's text otherwise (empty: read, and
    // holding at least one receivable).
    QString OuvrirFichierImport(const QString& zip);
    // The warning of the first invoice number the increment would make too long or already used by
    // the receiver's external revenues; empty when none.
    QString ControlerNumerosFacture(const QString& recepteur, std::int64_t increment);
    // Creates the reception and the receivables of the file read, in one transaction; the file is
    // deleted once committed. Refused (EDBRemonter, nothing written) when the receiver already took
    // this exporter's file, still has pending receivables, or has no one-letter receipt letter.
    void Importer(const QString& recepteur, const QString& exportateur, std::int64_t increment, bool conversion);

    // ---- helpers ----
    std::int64_t DernierNumeroSaisie(const QString& etablissement, int origine);
    QString LettreEncaissements(const QString& etablissement);
    std::int64_t CompteCGID(const QString& etablissement, const QString& numero);

    // Called between the reading of the receiver's numbers and the first write (tests interleave a
    // second workstation there).
    std::function<void()> avantEcriture;

private:
    TdmMain& dm_;
    std::unique_ptr<db::Query> qrCreances_;
    std::unique_ptr<dbf::DbfTable> tbSource_;
};

}  // namespace qor::torvane::wizards
