#pragma once
// Internal revenues (RECETTES_SAISIES) and the revenue budget lines they are split over
// (RECETTES_IMPUTATIONS): the list of the revenues waiting for their revenue order, the check of an
// entry, and the saves. A revenue is editable until a revenue order carries it (ORDRE_RECETTES_ID
// set); rows of ORIGINE "X" belong to the external revenues and are never listed here.
//
// Visibility: a revenue is hidden from a user when one of its lines has a service, a domain or an
// activity outside his restrictions (a line without domain or activity never hides it on that level).
// The waiting revenues' lines count in their budget lines' RECETTES_EN_COURS through the database's
// triggers; this module only writes the documents.
//
// AjouterRecInt, ModifierRecInt, SupprimerRecInt and EstSurOrdre write or read inside the caller's
// transaction; Enregistrer and Supprimer are the frames that open, retry and close it.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/revenues/revenue_lines.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

// The selection kinds of the list.
enum TSelectionRecette : int {
    srTout = 0,
    srService = 1,
    srDomaine = 2,
    srActivite = 3,
    srCompte = 4,
    srDebiteur = 5,
    srAvancee = 6,
};
// The orders of the list.
enum TOrdreRecette : int { orChronologique = 0, orServiceCompte = 1, orCompte = 2, orDebiteur = 3, orMontant = 4 };

// One row of the list: a revenue's lines on one service and one account.
struct TRecetteListee {
    std::int64_t recetteId = -1;
    int serviceId = -1, compteId = -1;
    QDate dateSaisie;
    QString codeService;  // service code "-" account number
    Currency montant;     // the group's lines
    QString debiteur, reference, commentaire;
    int nbPieces = 0;
    Currency montantRecette;  // the revenue's own amount
};

// What the entry dialog holds besides the lines.
struct TSaisieRecette {
    QString debiteur, reference, commentaire;
    Currency montant;
    int nbPieces = 0;
};

// One value of the selection combo: the text shown and the id it carries.

enum class IssueEnregistrement {
    Sauvee,
    SurOrdre,  // the revenue went on a revenue order meanwhile: nothing written, the dialog stays open
    Refusee,   // the save loop gave up: its message, the dialog disables OK
    Invalide,  // an amount beyond the year's decimals (the message names it): nothing written, the dialog stays open
};
struct TResultatEnregistrement {
    IssueEnregistrement issue = IssueEnregistrement::Refusee;
    QString message;
    std::int64_t recetteId = -1;
};

class TdmRecettes {
  public:
    TdmRecettes(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // ---- the list ----
    // Rebuilds and reads the list: kind, value (ids as text; "-1" matches nothing; an empty value of
    // kind domain or activity lists the lines without one), the advanced conditions for kind 6, and
    // the order. The clause is kept for the print; every value is a bound parameter.
    // The rows are read into tqGrilleVisu (RECETTE_SAISIE_ID first, for the list window) and Liste().
    void PreparerListe(int selection, const QString& valeur, const ConditionList& conditions, int ordre);
    db::Query tqGrilleVisu;
    const std::vector<TRecetteListee>& Liste() const { return liste_; }
    // The criteria of the advanced selection (the program's own SQL over aliases RS, I, SR, C, CR).
    static const CritereList& Criteres();
    // The print: one row per line, same rows and kept clause.
    struct TLigneEdition {
        std::int64_t recetteId = -1;
        QDate dateSaisie;
        QString codeService, codeDomaine, codeActivite, codeCompte, debiteur, reference, commentaire;
        Currency montant, montantRecette;
        int nbPieces = 0;
    };
    // Opens tqEdition over the print's rows (RECETTE_SAISIE_ID first, one per budget line, the same
    // selection and order as the list's last refresh); Edition() reads them.
    void PreparerEdition();
    db::Query tqEdition;
    std::vector<TLigneEdition> Edition();
    std::vector<TValeurSelection> ValeursSelection(int selection);
    // The distinct debtors of the establishment's revenues, alphabetical.
    QStringList Debiteurs();
    // How many characters the columns of a revenue's texts hold (REFERENCE, DEBITEUR, COMMENTAIRE;
    // 0 when unknown), at most `plafond` when above 0, so that no edit takes more than is stored.
    int LongueurColonne(const QString& colonne, int plafond = 0);

    // The current row (an index into Liste(), -1 when empty) and its revenue.
    int courant = -1;
    std::int64_t GetRecetteCourante() const;
    void Positionner(std::int64_t recetteId);
    // -1 list empty; 2 the current revenue is gone; 1 it changed; 0 unchanged. The fresh row is kept.
    int InfosRecetteCourantInchangees();
    const TRecetteListee& InfosRecette() const { return infos_; }

    // ---- reading and writing one revenue ----
    bool EstSurOrdre(std::int64_t recetteId);
    int ChargerLignesImputationRecette(std::int64_t recetteId, budget::TImputationList& lignes);
    // The entry's check: empty when it may be saved, else the message (the first failing rule).
    static QString ControlerSaisie(const TSaisieRecette& saisie, const budget::TImputationList& lignes);
    std::int64_t AjouterRecInt(const TSaisieRecette& saisie, const budget::TImputationList& lignes);
    void ModifierRecInt(std::int64_t recetteId, const TSaisieRecette& saisie, const budget::TImputationList& lignes);
    void SupprimerRecInt(std::int64_t recetteId);

    // The save frames: mode 0 creates, 1 modifies `recetteId`; three attempts.
    TResultatEnregistrement Enregistrer(int mode, std::int64_t recetteId, const TSaisieRecette& saisie,
                                        const budget::TImputationList& lignes);
    // Deletes the revenue (refused when on an order), then cleans the emptied revenue budget lines.
    TResultatEnregistrement Supprimer(std::int64_t recetteId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    std::vector<TRecetteListee> liste_;
    TRecetteListee infos_;
    QString clause_;              // the kept selection clause (text of the program's own)
    db::NamedValues valeurs_;     // its values
    QString ordre_;
    ConditionList conditions_;
    // What the dialog loaded of the revenue it modifies (its row and lines), compared under lock by the save.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;

    QString visibilite() const;
    db::NamedValues valeursVisibilite() const;
    void insererLignes(std::int64_t recetteId, const budget::TImputationList& lignes);
    std::int64_t ajouterRecInt(const TSaisieRecette& saisie, const budget::TImputationList& lignes);
    void modifierRecInt(std::int64_t recetteId, const TSaisieRecette& saisie, const budget::TImputationList& lignes);
};

// The texts the revenue frames show.
const QString& TexteRecetteSurOrdre();
// The refusal of deleting a revenue a revenue order carries.
const QString& TexteRecetteSurOrdreSuppression();

}  // namespace qor::pilvo::revenues
