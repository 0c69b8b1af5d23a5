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

// A line of the prints of what a reading will receive: the person, the pupil, its quality and new
// category (code " - " label), and in update mode the category it had.
struct LigneEdition {
    QString responsable, eleve, qualite, categorie, ancienne;
};

// A line of the print of the bank changes: the person, the pupil, the details the base knows and
// those of the file.
struct LigneBancaire {
    QString responsable, eleve, ancIban, ancBic, iban, bic;
};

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
    // In update mode (`miseAJour`, categories managed) a known pupil whose category code or label
    // differs from the file's is marked "M" with its old code, and keeps its known quality; a known
    // pupil's person, matched to that pupil's debtor, whose IBAN or BIC differs from those of the
    // debtor's current mandate is marked "M" with the known ones.
    LectureResponsables ReceptionXML(const QString& zip, const QString& etablissement, bool categories,
                                     const QString& code, bool miseAJour = false);
    // Writes the work tables into the establishment's debtors, pupils, mandates (and categories and
    // tariffs when they are managed) in one transaction, then empties them. True when the
    // establishment had debtors before.
    // In update mode only the known pupils marked "M" change category, and the persons marked "M" get
    // the file's bank details (on their current mandate, read again under lock: one in force is
    // never touched); then the tariffs are completed and the unused ones dropped; the debtors' other
    // details and the reception date stay as they are.
    bool Executer(const QString& etablissement, bool categories, bool miseAJour = false);

    // The lines to print from this connection's work tables, by person then pupil: every person and
    // pupil read, or in update mode only the pupils whose category changed.
    std::vector<LigneEdition> LignesEdition(bool changementsCategorie);
    // A pupil of the work tables is marked "M" (its category changes).
    bool ExisteChangementsCategorie();
    // A pupil of the work tables has a person marked "M" (its bank details change).
    bool ExisteChangementsBancaires();
    // The persons whose bank details change, by person then pupil, with their pupils.
    std::vector<LigneBancaire> LignesChangementsBancaires();
    // The debtor of the establishment's pupil of that number (0 when none) and the IBAN and BIC of
    // its current mandate (empty when none).
    std::int64_t LireBanqueEleve(const QString& numero, const QString& etablissement, QString& iban, QString& bic);

    // The largest size of the XML file read (bytes).
    qint64 tailleMax = qint64(64) << 20;

  private:
    std::int64_t premierNouveauDebiteur_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t rechercherDebiteur(const QString& etablissement, const QString& nom, const QString& prenom,
                                    const QString& a1, const QString& a2, const QString& cp, const QString& ville,
                                    const QString& iban, std::int64_t& mandat);
    int obtenirCategorie(const QString& code, const QString& libelle, const QString& etablissement);
    void viderTravail();
    // The missing tariffs (still to enter) of the pupils' pairs, then the unused tariffs and categories dropped.
    void completerTarifs(const QString& etablissement);
    void mettreAJourCategories(const QString& etablissement);
    // Update mode: the persons marked "M" get a mandate, or their current one changed (see appliquerBanque).
    void mettreAJourMandats(const QString& etablissement);
    // The file's bank details applied to the debtor's current mandate (none: a new one).
    void appliquerBanque(std::int64_t debiteur, std::int64_t mandat, const QString& titulaire, const QString& iban,
                         const QString& bic);
    void nouveauMandat(std::int64_t debiteur, const QString& titulaire, const QString& iban, const QString& bic);
};

}  // namespace qor::ledrin::direct_debits::import
