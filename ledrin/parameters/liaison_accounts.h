// The liaison accounts of online payment: the general accounts of an establishment, or of a SACD
// it supports, whose receivables families may pay online (`COMPTES_CG.TELEPAIEMENT` "O"). Both
// parameter stores (the agency's and a paired establishment's) read and write them through these
// operations; their dialogs edit the list in memory and have it written with the rest of a save.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

// One liaison account in memory.
struct TEtabCpte {
    enum class Etat { Nouveau, Supprime, Inchange };
    QString etablissementId;
    std::int64_t compteCgId = 0;
    QString numero, libelle;
    Etat etat = Etat::Inchange;
    QString Cle() const { return etablissementId + numero; }
};

// The liaison accounts as a dialog edits them, by establishment then number. Removed stored
// entries stay, marked, until the save; grids show the others.
class TListeComptesLiaison {
  public:
    std::vector<TEtabCpte> entrees;

    std::vector<TEtabCpte> Visibles() const;
    // The pair is in the list and not removed.
    bool Contient(const QString& etablissementId, std::int64_t compteCgId) const;
    // Adds a pair; false when it is there already. A stored entry removed earlier comes back as it
    // was (it is then written neither way), so the grid shows the pair once.
    bool Ajouter(const TEtabCpte& compte);
    // Removes a pair: an entry added since the load goes at once, a stored one is marked removed.
    void Retirer(const QString& etablissementId, std::int64_t compteCgId);
    // Once the save is committed: added entries become stored ones, removed ones leave the list.
    // Until then the list keeps what remains to write, so that a save rolled back can be retried.
    void Enregistree();
};

struct TEtablissementCpte {
    QString id, libelle;
};
struct TObjCbComptes {
    std::int64_t compteCgId = 0;
    QString numero, libelle;
};

// The liaison accounts of `etablissement` and of the SACD it supports, by establishment and number.
TListeComptesLiaison ChargerComptesTelepaiement(TdmMain& dm, const QString& etablissement);

// Writes the flags inside the caller's transaction (refused outside one). `active`: every added
// entry gets "O", every removed one "N", each only on an account of `etablissement` or of a SACD
// it supports (an added one only when its reference account is authorised "TP"); true when at
// least one account changed. Not active: every "O" of those establishments becomes "N", whatever
// the list holds; false. The list itself is left for the caller to mark once committed.
bool MajComptesTelepaiement(TdmMain& dm, const QString& etablissement, bool active, const TListeComptesLiaison& liste);

// The establishments a liaison account may belong to: `etablissement` and the SACD it supports
// keeping general accounts, by id.
std::vector<TEtablissementCpte> EtablissementsLiaison(TdmMain& dm, const QString& etablissement);

// The accounts of `etablissementChoisi` authorised "TP" that the list does not hold yet, by number.
std::vector<TObjCbComptes> ComptesOfferts(TdmMain& dm, const QString& etablissementChoisi,
                                          const TListeComptesLiaison& liste);

}  // namespace qor::ledrin::parameters
