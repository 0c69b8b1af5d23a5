#pragma once
// "Pour ordre" receipts: the overpayments (TROP_PERCUS) whose amount the accounting officer
// distributes over lines on receivables or on accounts other than the origin account. Their lines are
// receipt lines (TROP_PERCU_ID set) and count in the receivables' realised amounts exactly as a
// receipt's do. No widgets.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/paged_query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receipts {

struct EncaissementPourOrdre {
    std::int64_t id = 0, compteId = 0;  // compteId: the origin account, 0 when none
    int numero = 0;
    QString etablissementId, patronyme, tireur, numeroCompte, libelleCompte;
    Currency montant;
    bool valide = false;  // posted by a validated daily receipt sheet: frozen
    std::vector<LigneChargee> lignes;  // by line id
    // The receipt's row and its lines as loaded: what its save compares with (229 when changed).
    EmpreinteEnregistrement empreinte;
};

class TdmEncaissementsPourOrdre {
  public:
    TdmEncaissementsPourOrdre(TdmMain& dm, const SessionContext& ctx);

    // Columns: TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, TIREUR, MONTANT, COMPTE_CG_ID, NUMERO_COMPTE,
    // A_LIGNES (not null when the receipt has a line). Selection 0: every general-accounting
    // establishment of the user's (`etablissementsUtilisateur`, none: all); 1: `etablissementId`.
    db::PagedQuery qrGrilleVisu;
    void DefinirRequeteGrilleVisu(int selection, const QString& etablissementId,
                                  const QStringList& etablissementsUtilisateur);
    std::optional<EncaissementPourOrdre> RechercherDonneesDetail(std::int64_t id);
    // The origin accounts offered: "TPET", or "TPAG" for the agency's own establishment.
    std::vector<ElementListe> RechercherComptesDetail(const QString& etablissementId);
    // The lines by line id, loaded unchanged.
    std::vector<LigneEncaissement> ListeLignesEncaissement(std::int64_t id);

    // The save: 281 gone, 276 validated since loaded (both first, read again under lock), 332 no
    // line, 161 no amount, 259 the lines below the amount (asked: `inferieurAccepte` answers it), 260
    // the lines above, 337 no drawer, a text for no origin account, 229 changed since loaded, then the
    // lines' refusals. The entry date becomes the working date. One transaction, committed only when
    // all passed. `charge` then stands for what the save left.
    Resultat Enregistrer(const EncaissementPourOrdre& saisie, EditionLignes& edition,
                         EncaissementPourOrdre& charge, bool inferieurAccepte);
    // 219 when gone, 276 when validated; 0 otherwise.
    int ControlerSuppression(std::int64_t id);
    // False when the line settles a receivable whose current version is cancelled (a line not
    // stored yet: its receivable's). Read fresh.
    bool ControlerAnnulationCreance(const LigneEncaissement& ligne);
    // Deletes the receipt and its lines, giving their amounts back (273 on a cancelled receivable).
    Resultat Supprimer(std::int64_t id);

    // The values the line window proposes for the next line.
    struct Memoire {
        QString etablissementId;
        MemoireLigne ligne;
    } memoire;

    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool droitEcriture() const;
};

}  // namespace qor::ledrin::receipts
