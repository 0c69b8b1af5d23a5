#pragma once
// The suppliers of the reversal mandates. The reversal set carries, for each provisional mandate,
// the supplier's name, address and bank details as general accounting knew them, not an id: each
// mandate record is matched against the known suppliers (same name, payment mode and bank key: the
// IBAN, or the RIB where the exercise's metropole code is "T"), or a new supplier is planned, under a
// "/NN" name when another supplier already bears the name. The planned suppliers are created at the
// end of the reception, in its transaction, and set on their mandates.
//
// Matching is by hashed name, so a set of thousands of mandates against tens of thousands of
// suppliers costs one pass over each.
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/exceptions.h"
#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::reversals {

// One supplier entry: a known supplier (id > 0) or one planned for a mandate record (id 0).
struct TFournisseurMandat {
    std::int64_t fournisseurId = 0;
    int modePaiementId = 0;  // 0 when none
    QString raisonSociale, adresse1, adresse2, codePostal, ville, telephone, telecopie, email, contact, commentaire,
        domiciliation, rib, sepa, bic, iban, vavuvAvance, alimentaire, dematerialise, identifiant;
    std::int64_t mandatExtourneId = 0;  // the reversal mandate waiting for this planned supplier
};

// A mandate record's supplier fields, as TRPREV.DBF gives them.
struct TFournisseurRecu {
    QString raisonSociale, rib, iban, bic, sepa, telephone, telecopie, ville, codePostal, adresse2, adresse1,
        domiciliation, contact, commentaire;
    int modePaiementId = 0;
};

// A homonym whose "/NN" name would pass the name's 30 characters (a hundredth one): refused, naming
// the supplier, before anything is written.
class EFournisseurHomonyme : public EQorError {
  public:
    using EQorError::EQorError;
};

// A planned supplier that cannot be created (a payment mode of the previous exercise that this one
// does not have): its text says why and what to check; the reception is not taken.
class EFournisseurExtourne : public EDBMAJImpossible {
  public:
    using EDBMAJImpossible::EDBMAJImpossible;
};

class TFournisseursExtourne {
  public:
    TFournisseursExtourne(TdmMain& dm, const SessionContext& contexte);

    // Replaces the list by every FOURNISSEURS row, in id order.
    void ChargerFournisseurs();
    // The supplier to use (> 0), or minus the position of the entry planned for it (<= 0); `nom`
    // comes back as the name the supplier bears or will bear.
    std::int64_t DetermineFournisseur(const TFournisseurRecu& recu, QString& nom);
    // The recording hands the mandate waiting for the planned entry `-reference`.
    void AttribuerMandat(std::int64_t reference, std::int64_t mandatExtourneId);
    // The planned entry's name holding this mandate; empty when none or once the list is freed.
    QString RaisonSocialeMandat(std::int64_t mandatExtourneId) const;
    // Inside the caller's transaction: creates each planned supplier (unless one of the same name,
    // payment mode and bank key exists by then), logs the creation with its bank details and sets it
    // on its mandate. The list is freed, also on failure.
    void MAJFourMandat();

    const std::vector<TFournisseurMandat>& Entrees() const { return entrees_; }
    int Planifies() const;

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::vector<TFournisseurMandat> entrees_;
    QHash<QString, std::vector<int>> parNom_;        // exact name -> positions
    QHash<QString, int> parNomNettoye_;              // trimmed name -> count
    QHash<QString, std::vector<int>> suffixes_;      // base of a "/NN" name (27 characters, trimmed) -> positions
    QHash<std::int64_t, int> parMandat_;             // reversal mandate -> its planned entry

    QString cleBancaire(const QString& rib, const QString& iban) const;
    bool memeCompte(const TFournisseurMandat& e, const TFournisseurRecu& r) const;
    void indexer(int position);
    std::int64_t planifier(const TFournisseurRecu& r, const QString& nom);
};

// The name padded with blanks to 27 characters and cut to 27, then "/" and the number on two digits.
QString NomSuffixe(const QString& nom, int numero);

}  // namespace qor::pilvo::reversals
