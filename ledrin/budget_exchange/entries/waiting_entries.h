#pragma once
// The automatic entries waiting for the accountant: the pieces of their reference, the services they
// move, and the saving of a decision with its effects on the services' accounting movements and on
// the entries derived from the one decided (reversals, cancellations, re-imputations at any depth).
// No widgets: the windows pass account ids and show the warnings this module hands them.
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

class TdmVisuEcritureAttente {
  public:
    static const QString kImpossibleValider;  // "Impossible de valider la saisie. Consultez le journal..."

    TdmVisuEcritureAttente(TdmMain& dm, const SessionContext& ctx);
    ~TdmVisuEcritureAttente();
    const SessionContext& Contexte() const { return ctx_; }
    TdmMain& Main() { return dm_; }

    // A warning box (the window shows it; by default the main data module's).
    using Avertir = std::function<void(const QString&)>;
    void SetAvertissement(Avertir a) { avertir_ = std::move(a); }

    // ---- the list ----
    // The list text of a state: "En attente", "Confirmée", "Rejet comptable", "Rejet auto"; '' else.
    static QString TexteEtat(const QString& etat);
    // The label of a one-letter rejection reason ('' for none); "R" is "Pièce d'origine absente" for an
    // entry on a reversal's credit (`surExtourne`), "Pièce d'origine rejetée" otherwise.
    static QString LibelleMotif(QChar lettre, bool surExtourne = false);
    // The tab (0 to 6) that lists a kind; -1 for an unknown kind.
    static int Onglet(const QString& ecrcod);
    // The list's filter and order for a selection (0 all, 1 rejected, 2 confirmed, 3 waiting) and a
    // sort (0 order number, 1 nature account and service, 2 link account); the kinds come from the
    // tab. Values stay bound: ":etab" only.
    static QString ConditionsGrille(int selection, int tri, int onglet);

    // A column of a tab's list: the field, its caption (hidden columns have none), its width in
    // characters (0: the grid's choice) and its alignment ('L', 'R' or 'C').
    struct ColonneGrille {
        QString champ, titre;
        bool visible = true;
        int largeur = 0;
        char alignement = 'L';
    };
    // The columns of a tab, in the list query's order; the first one is the row's identifier (for
    // the re-imputations, the origin's), hidden.
    static std::vector<ColonneGrille> Colonnes(int onglet);
    // Re-reads the list of a tab for a selection and a sort, a page at a time; the tab becomes the
    // last opened. Every row is an entry of the establishment that no validation has dated; the
    // re-imputations' tab holds one row per group of lines of a certificate.
    void ChargerGrille(int selection, int tri, int onglet);
    db::PagedQuery& QueryGrille() { return *grille_; }
    int OngletCourant() const { return onglet_; }

    // ---- the print ----
    // Reads the entries to print: one page (0 to 6), or every page (−1) in page order, each row with
    // its group keys for the sort (COLUMN1 to COLUMN18). The statement is built from the pages' own
    // parts, whatever their text holds.
    void PreparerImpression(int selection, int tri, int page);
    db::Query& QueryImpression() { return *impression_; }
    // The selection's text as a print subtitle says it of a page ("Rejetés", "Rejetées"...).
    static QString TexteSelectionImprime(int selection, const QString& texte, int page);
    // The label of a kind in the print ("Mandats", "Recettes saisies"...).
    static QString LibelleCode(const QString& ecrcod);

    // ---- the account combos' lists: "number - label" lines, each carrying its COMPTE_CG_ID ----
    struct CompteCombo {
        std::int64_t id = -1;
        QString numero, libelle;
        QString Texte() const { return numero + QStringLiteral(" - ") + libelle; }
    };
    struct ListeComptes {
        std::vector<CompteCombo> comptes;
        int selection = -1;  // the item to select; -1 none
    };
    // The establishment's accounts whose number starts with the received one; `numeroCourant` (the
    // nature account of the list's row) is selected.
    ListeComptes ComptesNature(const QString& numeroRecu, const QString& numeroCourant);
    // The payment accounts; `modePaiement8`: the third party's payment mode, or the entry's when the
    // third party has none, is 8 (only a previous year's base lists them differently).
    ListeComptes ComptesPaiement(bool modePaiement8, const QString& numeroCourant);
    // What becomes of a confirmed mandate paid on that account (-1: none chosen) once validated: the
    // sentence the mandate's window shows under its payment account. The validation writes the
    // payment entry at once on an account for cheques and other means (5151...); on any other
    // (5120...) the payment waits to be received through "Réception des paiements".
    QString RoutePaiement(std::int64_t compte);
    static const QString kPaiementImmediat;  // "Validation : l'écriture de paiement est passée aussitôt..."
    static const QString kPaiementEnAttente;  // "Validation : le paiement attendra d'être reçu..."
    // The link accounts of a kind; for external revenues (RE, AE) `prefere` is selected too, the
    // later of the two in number order winning.
    ListeComptes ComptesLiaison(const QString& ecrcod, const QString& prefere, const QString& numeroCourant);

    // ---- the current entry and the look-ups ----
    struct Operation {
        std::int64_t id = 0;
        QString ecrcod, servcode, fanum, etat;
        Currency montant, montantSurExtourne;
        std::optional<std::int64_t> liaison;
        bool validee = false;
        // What the detail windows show (MODPAIT: the payment mode of the third party paid in the
        // supplier's place, empty when there is none).
        std::optional<std::int64_t> nature, paiement;
        QString ncmpte, refecrit, trref, c543, fgnum, fgrsoc, fgrib, fgdomi, fgsepa, fgiban, fgbic, ftrsoc, ftrib,
            ftdomi, ftsepa, ftiban, ftbic, modpai, modpait, noFacture, dematerialise, disquetteBdf, paiementADifferer,
            destinataireAModifier, rejet, commentaire, frncert, fantnum;
    };
    // False when the entry is not found in the establishment.
    bool ChargerOperation(std::int64_t id);
    const Operation& Courante() const { return courante_; }
    QString GetFanum(std::int64_t id);
    // The number of an account ('' for none), and the number of the link account its first account
    // of that number designates ('' when either is missing).
    QString NumeroCompte(std::optional<std::int64_t> id);
    QString CompteLiaisonPropose(const QString& numeroNature);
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
    // stored) when it fails, the entry was validated meanwhile or a validation is under way.
    bool modifEcritureAuto(std::int64_t nature, std::int64_t liaison, const QString& commentaire, const QString& etat,
                           const QString& rejet);

    // ---- the detail windows' saves: each in a transaction of its own that re-tests, on the entry's
    // row locked, that no validation dated it meanwhile; nothing is stored unless `Enregistre` ----
    // `EnCours`: the establishment's generation flag "E" is held (a validation run, or the ledger's
    // session validation, is under way): nothing stored, kValidationEnCours warned, whether the flag
    // was there before the save began, came while it held the entry, or kept the entry locked.
    // `Modifiee`: another workstation changed the entry (or a line of the certificate) since the
    // window loaded it: nothing stored, the catalogue's words warned.
    enum class Resultat { Enregistre, ValideeAilleurs, Echec, EnCours, Modifiee };
    // MD (ChargerOperation first). ValideeAilleurs and Echec are warned (kValideeAilleurs,
    // kImpossibleValider, the error logged).
    Resultat EnregistrerMandat(std::int64_t nature, std::int64_t liaison, bool disquetteBdf,
                               bool destinataireAModifier, bool paiementADifferer, const QString& commentaire,
                               const QString& etat, const QString& rejet, std::int64_t paiement);
    // AO, RG and MX (ChargerOperation first).
    Resultat EnregistrerDAO(std::int64_t nature, std::int64_t liaison, const QString& commentaire,
                            const QString& etat, const QString& rejet);
    // What the accountant's own transaction found: the entry dated (or gone) meanwhile, under lock.
    bool DateeEntreTemps(std::int64_t id);
    // The establishment's flag "E" is held by a living workstation.
    bool ValidationEnCours();
    static const QString kValidationEnCours;  // "Impossible de modifier cette écriture automatique pendant..."

    // ---- re-imputations: a certificate's lines grouped by service and nature account ----
    struct GroupeReimputation {
        QString servcode, frncert, etat, ecrcod;
        std::optional<std::int64_t> nature;
        Currency somme;
        // For the window: a received account number of the lines, the nature account's number and
        // whether it is a heading with subdivisions.
        QString ncmpte, numero;
        bool subdivise = false;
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
    // A nature account the accountant gave a group in the certificate's dialog, kept until the save.
    struct ChangementCompte {
        QString servcode;
        std::optional<std::int64_t> ancien;
        std::int64_t nouveau = -1;
        QString frncert;
    };
    // The certificate's whole decision in one transaction: the dialog's account changes, then
    // modifEcritureReimputation on the groups read again after them. When the certificate was
    // validated meanwhile nothing at all is stored, the account changes included (warned).
    Resultat EnregistrerReimputation(const std::vector<ChangementCompte>& changements, const QString& ecrcod,
                                     const QString& fantnum, const QString& frncert, const QString& servcodeOrigine,
                                     const QString& rejet, const QString& etat, const QString& commentaire);
    // The first line of the group (kind, service, certificate, nature account; NULL matching NULL)
    // carries a validation date; false when no line matches.
    bool ReimputationEstValidee(const GroupeReimputation& g);
    // Gives the MR and RR lines of a certificate on that service and former nature account (none:
    // NULL) the new nature account. In the caller's transaction.
    void ModifierCompteReimputation(const QString& servcode, std::optional<std::int64_t> ancien,
                                    std::int64_t nouveau, const QString& frncert);

    // ---- the cascades (in the caller's transaction) ----
    // `etat` "RA" pushes "RA"/"R" down the entries derived from FANUM `fanum`; '' lifts it.
    void PropagerRejetMandat(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecette(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecetteMemoire(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerRejetRecetteExterne(const QString& etat, const QString& rejet, const QString& fanum);
    void PropagerLiaisonMandat(std::int64_t liaison, const QString& fanum, const QString& etatPrecedent);
    void PropagerLiaisonRecette(std::int64_t liaison, const QString& fanum);

  private:
    Resultat enCours();  // kValidationEnCours warned
    void mouvementService(const QString& usage, Currency montant, const QString& avant, const QString& apres);
    void propagerRejet(const QString& recursifs, const QString& touches, const QString& etat, const QString& fanum,
                       QSet<QString>& vus);
    void propagerLiaison(const QString& code, std::int64_t liaison, const QString& fanum, const QString& conditionEtat,
                         QSet<QString>& vus);
    Currency montantMouvement() const;

    ListeComptes listeComptes(const QString& sql, const db::NamedValues& valeurs,
                              const QStringList& selectionnes);

    TdmMain& dm_;
    SessionContext ctx_;
    Operation courante_;
    Avertir avertir_;
    std::unique_ptr<db::PagedQuery> grille_;
    std::unique_ptr<db::Query> impression_;
    int onglet_ = 0;
    // What the detail window loaded of its entry (ChargerOperation) or of its certificate's lines
    // (ChargerReimputation), compared under lock by the save before it writes.
    EmpreinteEnregistrement empreinte_, empreinteCertificat_;
    bool modifieeEntreTemps(const EmpreinteEnregistrement& e);  // warned when true
};

}  // namespace qor::ledrin::budget_exchange
