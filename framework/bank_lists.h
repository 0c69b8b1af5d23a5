#pragma once
// The bank branches (AGENCES_BANCAIRES) and bank towns (VILLES_BANCAIRES) of the cheques, one list
// each for the whole base. Codes and labels are stored trimmed and upper-cased, and codes are unique:
// two users creating one code at once end with one row and the other is told the code is taken. A
// branch or town that a receipt (accounting or cash-office) uses cannot be deleted; one on a
// remittance slip cannot be changed either. Both programs' windows (the accounting receipts' and the
// cash office's) work on these two modules. No widgets.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor {

class TdmMain;
struct TEntetePage;

struct AgenceBancaire {
    std::int64_t id = 0;  // 0: a new branch
    QString code, libelle, lieu;  // lieu: 'M', 'D', 'T', 'E' or empty
};

struct VilleBancaire {
    std::int64_t id = 0;
    QString code, libelle;
};

// The sort rank of a place: 1 for 'M' and 'D', 2 for 'T', 3 otherwise.
int OrdreTri(const QString& lieu);
// "Métropole", "DOM", "TOM", "Etranger"; any other value trimmed.
QString LibelleLieu(const QString& lieu);

// What the user may do on a branch or a town, by catalogue message (0: allowed).
class TdmAgencesBancaires {
  public:
    TdmAgencesBancaires(TdmMain& dm, const SessionContext& ctx);

    // 0 all, 1 to 4 only 'M', 'D', 'T', 'E'; by label then code.
    std::vector<AgenceBancaire> DefinirRequeteGrilleVisu(int selection);
    // `empreinte` (the dialog that will save it) receives what its save compares.
    std::optional<AgenceBancaire> RechercherDonneesDetail(std::int64_t id, EmpreinteEnregistrement* empreinte = nullptr);
    bool RechercherUtilisationAgence(std::int64_t id);
    bool RechercherAffectationAgence(std::int64_t id);
    bool RechercherExistanceCode(std::int64_t id, const QString& code);

    // Opening the dialog on a stored branch: 219 gone, 221 on a remittance slip (modification).
    int ControlerOuverture(std::int64_t id, bool modification);
    // OK of the dialog: 81 no code, 338 code taken, 134 no label; otherwise written (the new id set
    // in `a`). 338 too when another user created the code meanwhile. A modification with the dialog's
    // `empreinte`: 219 when another user deleted it, 229 when another changed it since the dialog
    // loaded it (brought up to date once written); 229 too for a modification given none, which has
    // nothing to compare.
    int Enregistrer(AgenceBancaire& a, EmpreinteEnregistrement* empreinte = nullptr);
    // 220 when used; otherwise deleted.
    int Supprimer(std::int64_t id);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool droitEcriture() const;
};

class TdmVillesBancaires {
  public:
    TdmVillesBancaires(TdmMain& dm, const SessionContext& ctx);

    std::vector<VilleBancaire> DefinirRequeteGrilleVisu();
    std::optional<VilleBancaire> RechercherDonneesDetail(std::int64_t id, EmpreinteEnregistrement* empreinte = nullptr);
    bool RechercherUtilisationVille(std::int64_t id);
    bool RechercherAffectationVille(std::int64_t id);
    bool RechercherExistanceCode(std::int64_t id, const QString& code);

    // 219 gone, 223 on a remittance slip (modification).
    int ControlerOuverture(std::int64_t id, bool modification);
    // 81 no code, 331 code taken, 134 no label; otherwise written. With `empreinte` as the branch's.
    int Enregistrer(VilleBancaire& v, EmpreinteEnregistrement* empreinte = nullptr);
    // 222 when used; otherwise deleted.
    int Supprimer(std::int64_t id);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool droitEcriture() const;
};

// "AGENCES BANCAIRES" (selection as the list's) and "VILLES BANCAIRES", portrait, on the one page
// header with its page number: the query and its report.
std::unique_ptr<db::Query> RechercherDonneesReportAgences(TdmMain& dm, int selection);
std::unique_ptr<db::Query> RechercherDonneesReportVilles(TdmMain& dm);
std::unique_ptr<report::Report> CreerEtatAgences(db::Dataset& donnees, const TEntetePage& entete);
std::unique_ptr<report::Report> CreerEtatVilles(db::Dataset& donnees, const TEntetePage& entete);

}  // namespace qor
