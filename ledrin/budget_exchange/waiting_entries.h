#pragma once
// The automatic entries waiting for the accountant: the pieces of their reference, the services they
// move, and the saving of a decision with its effects on the services' accounting movements and on
// the entries derived from the one decided (reversals, cancellations, re-imputations at any depth).
// No widgets: the windows pass account ids and show the warnings this module hands them.
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

class TdmVisuEcritureAttente {
  public:
    static const QString kImpossibleValider;  // "Impossible de valider la saisie. Consultez le journal..."

    TdmVisuEcritureAttente(TdmMain& dm, const SessionContext& ctx);

    // A warning box (the window shows it; by default the main data module's).
    using Avertir = std::function<void(const QString&)>;
    void SetAvertissement(Avertir a) { avertir_ = std::move(a); }

    // ---- the list ----
    // The list text of a state: "En attente", "Confirmée", "Rejet comptable", "Rejet auto"; '' else.
    static QString TexteEtat(const QString& etat);
    // The tab (0 to 6) that lists a kind; -1 for an unknown kind.
    static int Onglet(const QString& ecrcod);
    // The list's filter and order for a selection (0 all, 1 rejected, 2 confirmed, 3 waiting) and a
    // sort (0 order number, 1 nature account and service, 2 link account); the kinds come from the
    // tab. Values stay bound: ":etab" only.
    static QString ConditionsGrille(int selection, int tri, int onglet);

    // ---- the current entry and the look-ups ----
    struct Operation {
        std::int64_t id = 0;
        QString ecrcod, servcode, fanum, etat;
        Currency montant, montantSurExtourne;
        std::optional<std::int64_t> liaison;
        bool validee = false;
    };
    // False when the entry is not found in the establishment.
    bool ChargerOperation(std::int64_t id);
    const Operation& Courante() const { return courante_; }
    QString GetFanum(std::int64_t id);
    bool EstValidee(std::int64_t id);
    QString GetLibelleService(const QString& servcode, const QString& ecrcod);
    // CREDITS_COMPTABLE − MOUVEMENTS_COMPTABLE of an expense service as an amount; "0" else.
    QString GetDisponibleService(const QString& servcode, const QString& ecrcod);
    std::int64_t GetServiceId(const QString& servcode, const QString& usage, const QString& etablissement);
    static Currency MontantHorsExtourne(Currency surExtourne, Currency montant);
    static QString ExtraireBordereau(const QString& ecrcod, const QString& refecrit);
    static QString ExtraireMandat(const QString& refecrit);
    static QString ExtraireOrdre(const QString& refecrit);
    // Use of a kind's service code: "D" expense, "R" revenue.
    static QString Usage(const QString& ecrcod);

    // ---- saving a decision on the current entry (ChargerOperation first). Accounts: -1 none ----
    // MD, in the caller's transaction.
    void modifEcritureMandat(std::int64_t nature, std::int64_t liaison, bool disquetteBdf, bool destinataireAModifier,
                             bool paiementADifferer, const QString& commentaire, const QString& etat,
                             const QString& rejet, std::int64_t paiement);
    // AO, RG and MX, in the caller's transaction.
    void modifEcritureDAO(std::int64_t nature, std::int64_t liaison, const QString& commentaire, const QString& etat,
                          const QString& rejet);
    // RV, RC, RM, RE, AR, AM, AE and RX, in a transaction of its own; false (logged, warned, nothing
    // stored) when it fails.
    bool modifEcritureAuto(std::int64_t nature, std::int64_t liaison, const QString& commentaire, const QString& etat,
                           const QString& rejet);

    // ---- re-imputations: a certificate's lines grouped by service and nature account ----
    struct GroupeReimputation {
        QString servcode, frncert, etat, ecrcod;
        std::optional<std::int64_t> nature;
        Currency somme;
    };
    // The lines of `ecrcod` ("MR" or "RR") derived from `fantnum` under that certificate.
    std::vector<GroupeReimputation> ChargerReimputation(const QString& ecrcod, const QString& fantnum,
                                                        const QString& frncert);
    // Saves the decision on every group, moving the new services and the origin's service
    // (`servcodeOrigine`) and cascading a rejection; false (warned, nothing changed) when the
    // certificate was validated meanwhile. In the caller's transaction.
    bool modifEcritureReimputation(const std::vector<GroupeReimputation>& groupes, const QString& servcodeOrigine,
                                   const QString& rejet, const QString& etat, const QString& commentaire);
    static const QString kValideeAilleurs;  // "Impossible de modifier cette écriture automatique car ..."

    // ---- the cascades (in the caller's transaction) ----
    // `etat` "RA" pushes "RA"/"R" down the entries derived from FANUM `fanum`; '' lifts it.
    void PropagerRejetMandat(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecette(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecetteMemoire(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecetteExterne(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerLiaisonMandat(std::int64_t liaison, const QString& fanum, const QString& etatPrecedent);
    void PropagerLiaisonRecette(std::int64_t liaison, const QString& fanum);

  private:
    void mouvementService(const QString& usage, Currency montant, const QString& avant, const QString& apres);
    void propagerRejet(const QString& recursifs, const QString& touches, const QString& etat, const QString& fanum,
                       QSet<QString>& vus);
    void propagerLiaison(const QString& code, std::int64_t liaison, const QString& fanum, const QString& conditionEtat,
                         QSet<QString>& vus);
    Currency montantMouvement() const;

    TdmMain& dm_;
    SessionContext ctx_;
    Operation courante_;
    Avertir avertir_;
};

}  // namespace qor::ledrin::budget_exchange
