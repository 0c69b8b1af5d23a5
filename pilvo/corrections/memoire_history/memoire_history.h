#pragma once
// The history of invoices for services ("Historique des mémoires"), read only: the edited mémoires
// that went on a revenue order and the edited corrections (rectificatifs) of the current
// establishment entered in a date range, within the user's service, domain and activity restrictions,
// each flagged when the order that carries it was rejected; the lines of each for the print and the
// extraction, and one document's detail. Every value of a selection, the advanced conditions' too,
// is a bound parameter; an advanced condition applies to the output columns of the wrapped parts.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::memoire_history {

using revenues::TRestrictionsUtilisateur;
using revenues::TValeurSelection;

// The window's selection items, in order.
enum SelectionMemoires {
    seEnsemble = 0,
    seClient = 1,
    sePrestation = 2,
    seServiceCompte = 3,
    seDomaine = 4,
    seActivite = 5,
    seAvancee = 6,
};
// The sort items: 0 number, 1 imputation, 2 client, 3 entry date, 4 amount; -1 by document (extraction).
enum TriMemoires { trNumero = 0, trImputation = 1, trClient = 2, trDate = 3, trMontant = 4, trDocument = -1 };

struct TSelectionMemoires {
    int selection = seEnsemble;
    QString valeur;            // kinds 1 to 5: the id the search list's item carries
    ConditionList conditions;  // kind 6
    QDate debut, fin;
    int tri = trNumero;
};

// The rejection rule: a mémoire is rejected when its revenue order has a rejection; a correction
// when it has an order (revenue or cancellation) and the order that carries it has one.
bool EstRejete(const QString& type, bool rejet, std::optional<std::int64_t> ordreAnnulation,
               std::optional<std::int64_t> ordreRecettes);

// One row of the list.
struct TLigneHistMemoire {
    std::int64_t memoireId = -1;  // the mémoire's or the correction's id
    QString type;                 // "MEMOIRE" or "RECTIF_MEMOIRE"
    int mnumero = 0, rmnumero = 0;
    QDate dateSaisie;
    QString srcode, dcode, acode, cnumero, nom;
    Currency montant;
    bool rejete = false;
    QString Numero() const;  // "12", or "12 - 2" for a correction
};

// One line of a document, as the print and the extraction read it.
struct TLigneEditionMemoire {
    std::int64_t memoireId = -1;
    QString type;
    int mnumero = 0, rmnumero = 0;
    QDate dateSaisie;
    QString srcode, cnumero, acode, aclibelle, dcode, dolibelle, nom, commande, refService, prestation;
    Currency coutUnitaire, nombre, montant, montantMemoire;
    bool rejete = false;
};

// One line of the detail of a document.
struct TLigneDetailMemoire {
    int mnumero = 0, rmnumero = 0;
    QDate dateSaisie;
    QString srcode, libelleService, accode, aclibelle, docode, dolibelle, cnumero, libelleCompte, nom;
    std::int64_t clientId = -1;
    QString prestation, commande, service;
    Currency coutUnitaire, nombre, montant;
    std::optional<int> numeroOrdre, numeroBordereau;
    QDate dateEdition;
    std::optional<int> numeroAnnulation, numeroBordereauAnnulation;  // a correction's cancellation order
    QDate dateEditionAnnulation;
    QString motifRejet;
    QDate dateRejet;
    Currency montantMemoire;       // a mémoire's amount, a correction's new amount
    Currency montantRectificatif;  // a correction's signed amount
};

// The earliest and latest entry dates of the edited mémoires and corrections; none when either kind
// has none.
struct TPlageDates {
    QDate min, max;
    bool Vide() const { return !min.isValid() || !max.isValid(); }
};

class TdmHistMemoires {
  public:
    TdmHistMemoires(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // The advanced selection's criteria (their value lists bound to the establishment and the user).
    const CritereList& Criteres() const { return criteres_; }
    // Values of the criteria lists: the bound parameters their queries need.
    db::NamedValues ValeursCriteres() const;
    // A condition on "Montant" and one on "Prestation" cannot go together.
    bool CriteresIncompatibles(const ConditionList& conditions) const;

    void DefinirRequeteGrilleVisu(db::PagedQuery& q, const TSelectionMemoires& s);
    std::vector<TLigneHistMemoire> Liste(const TSelectionMemoires& s);
    // The print's and extraction's lines (tri -1: by document).
    std::vector<TLigneEditionMemoire> Edition(const TSelectionMemoires& s);
    std::vector<TValeurSelection> RemplirValeursSelection(int selection);
    std::vector<TLigneDetailMemoire> ChargerInfosMemoire(std::int64_t id);
    std::vector<TLigneDetailMemoire> ChargerInfosRectificatif(std::int64_t id);
    TPlageDates Dates();

  private:
    struct Requete {
        QString sql;
        db::NamedValues valeurs;
    };
    Requete requeteListe(const TSelectionMemoires& s) const;
    Requete requeteEdition(const TSelectionMemoires& s) const;
    db::NamedValues communs(const TSelectionMemoires& s) const;
    void ajouterAvancee(Requete& r, const TSelectionMemoires& s) const;
    std::vector<TLigneDetailMemoire> detail(std::int64_t id, bool rectificatif);

    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    CritereList criteres_;
};

// The selection line of the print.
QString LigneSelection(const QString& selection, const QString& valeur, const QString& tri, QDate debut, QDate fin,
                       const QString& conditions);

}  // namespace qor::pilvo::memoire_history
