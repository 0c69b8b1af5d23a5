#pragma once
// The import of the pupils and their financially responsible persons (TdmAssistRecepResponsables):
// the export "ExportXML_QOR_<code>.zip" of the student-records system, of which only "<code>.xml" is
// read (bounded in size, in memory; a zip holding an entry that is no bare file name is refused), the
// document parsed without any document type (a DOCTYPE is refused) and without entity expansion (the
// texts' HTML references are decoded by DecoderTexteXML), read into the work tables of this
// connection only (two users importing at once never mix their rows), then written into the real
// tables in one transaction. No widgets.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>

#include "framework/receptions.h"
#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::import {

// The HTML references of a text decoded: Latin-1 names, then the second table, then "#" and a
// decimal number; a reference still open at the end is dropped; an unknown name gives nothing.
QString DecoderTexteXML(const QString& texte);

// What a reading found.
struct LectureResponsables {
    int eleves = 0, responsables = 0;
    bool sansResponsable = false, sansQualite = false, categories = false;
};

class TdmAssistRecepResponsables : public TdmReceptions {
  public:
    TdmAssistRecepResponsables(TdmMain& dm, const SessionContext& ctx);

    // The establishments of the user's ACCEDE collecting by direct debit in general accounting.
    std::vector<std::pair<QString, QString>> Etablissements();
    // True when a full reception is due; a failed read is logged and raised (never taken for "no").
    bool TestReceptDeb(const QString& etablissement);
    bool EstSACD(const QString& etablissement);
    // The establishment manages income categories (CATEGORIE_REVENU "O").
    bool CategoriesGerees(const QString& etablissement);
    QString LireSupportSACD(const QString& etablissement);
    // The code the file is named after: the support's for an annex with separate accounts.
    QString CodeFichier(const QString& etablissement);
    // The zip's path in the folder; EQorError "Le fichier de transfert est introuvable en <folder>."
    // when missing.
    QString CheminZip(const QString& dossier, const QString& code);

    // Reads the zip's "<code>.xml" into this connection's work tables in one transaction (emptied
    // first). Refusals raise EQorError with their message; nothing stays of a refused reading.
    LectureResponsables ReceptionXML(const QString& zip, const QString& etablissement, bool categories,
                                     const QString& code);
    // Writes the work tables into the establishment's debtors, pupils, mandates (and categories and
    // tariffs when they are managed) in one transaction, then empties them. True when the
    // establishment had debtors before.
    bool Executer(const QString& etablissement, bool categories);

    // The largest size of the XML file read (bytes).
    qint64 tailleMax = qint64(64) << 20;

  private:
    std::int64_t premierNouveauDebiteur_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t rechercherDebiteur(const QString& etablissement, const QString& nom, const QString& prenom,
                                    const QString& a1, const QString& a2, const QString& cp, const QString& ville,
                                    const QString& iban, std::int64_t& mandat);
    int obtenirCategorie(const QString& code, const QString& libelle, const QString& etablissement);
    void nouveauMandat(std::int64_t debiteur, const QString& titulaire, const QString& iban, const QString& bic);
};

}  // namespace qor::ledrin::direct_debits::import
