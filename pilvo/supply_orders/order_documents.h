#pragma once
// The supply orders' document states without widgets: entered, edited (CONFIRME 'N', printed), validated
// (CONFIRME 'O'). `TdmDocAppros::ValiderApprosEdites` turns every edited order of the establishment into
// what it commits: one commitment "<series code>-<number>" per order of a series with commitment (not an
// anticipated one), with its budget lines and split, then marks the orders validated. The edited orders
// are read with locking reads inside the one transaction, so two users validating at once never give
// an order two commitments: the second waits, then finds nothing left to validate. The commitments'
// triggers move the budget lines' and the suppliers' counters; the order's split already counts on the
// nomenclature, so the validation moves no counter itself.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "platform/db/query.h"

namespace qor::pilvo::supply_orders {

struct TResultatValidation {
    enum class Issue {
        Validee,     // committed (some commitments may have failed on a duplicate number: `echecs`)
        Incomplete,  // an anticipated order with MARCHE 'O' has no split: nothing written
        Occupee,     // another user is editing or validating the same orders (lock wait): nothing written
        Erreur,      // any other failure: nothing written
    };
    Issue issue = Issue::Erreur;
    int engagements = 0;  // commitments created
    int validees = 0;     // orders marked validated
    QStringList echecs;   // the numbers already used by a commitment; their orders stay edited
    // The orders ("BC - 3") holding one budget line on two lines: no commitment, they stay edited.
    QStringList imputationsDoubles;
    // The warning for the user; empty when everything went through.
    QString message;
};

// What a validation would do with the establishment's edited orders, read before asking the user.
struct TApercuValidation {
    int avecEngagement = 0;  // ordinary or reintegrated orders of a series with commitment
    int sansEngagement = 0;  // ordinary or reintegrated orders of a series without commitment
    int anticipes = 0;       // anticipated orders, which stay edited
    QStringList seriesSansEngagement;  // the codes of the series without commitment concerned
    int Total() const { return avecEngagement + sansEngagement + anticipes; }
    // The question put to the user before the validation.
    QString Question() const;
};

struct TResultatEdition {
    enum class Issue {
        Editee,       // printed and committed: numbers, regroupments and edition marks kept
        NonImprimee,  // nothing went out: everything rolled back
        Vide,         // no entered order to edit
        Incomplete,   // an anticipated order with MARCHE 'O' has no split: nothing written
        Occupee,      // another user holds the orders (lock wait): nothing written
        Erreur,
    };
    Issue issue = Issue::Erreur;
    int editees = 0;
    QString message;
};

// Prints the order forms of an edition (the rows of OuvrirBonsCommande, possibly none) and the supply
// sheets, and answers whether something went out (the preview's printingCompleted, or a printer).
// It runs inside the edition's transaction, which it must neither commit nor roll back.
using TImpressionEdition = std::function<bool(db::Dataset& bons, const std::map<long long, QString>& references)>;

// The supply sheets of one series of an edition: its code, the copies it asks (NB_EXEMPLAIRES) and each
// order's budget lines as the sheet prints them.
struct TFichesSerie {
    long long serieId = 0;
    QString code;
    int exemplaires = 1;
    std::map<long long, QStringList> imputations;
};
// One series' supply sheets: the rows of OuvrirFiches and what goes with them.
struct TLotFiches {
    std::unique_ptr<db::Query> lignes;
    TFichesSerie serie;
};
// Prints the supply sheets of every series of an edition, by series code, and answers whether some went
// out. Inside the edition's transaction, like TImpressionEdition.
using TImpressionFiches = std::function<bool(std::vector<TLotFiches>& lots)>;

class TdmDocAppros {
  public:
    TdmDocAppros(TdmMain& dm, const SessionContext& session);

    TResultatValidation ValiderApprosEdites();
    // Reads, without writing or locking, what ValiderApprosEdites would do with the edited orders now.
    TApercuValidation ApercuValidation();

    // Edits the entered orders `ids` (all the establishment's entered orders when empty) in one
    // transaction: numbers, regroupments, the print, then the edition marks, committed only when
    // `imprimer` answers that something was printed, rolled back otherwise.
    // When there is no order form or the forms went out, `fiches` prints each series' supply sheets
    // (ordinary and received orders, by series code); the edition commits when anything went out.
    TResultatEdition EditerApprosSaisis(const QList<long long>& ids, const TImpressionEdition& imprimer,
                                        const TImpressionFiches& fiches = {});

    // Gives the next numbers of their series to the listed entered orders of the kind ('A' anticipated
    // ANTICIPE 'O', 'N' the others) still without one, after the highest number the series' orders of
    // that kind hold. Inside the caller's transaction.
    void AttributionNumeros(QChar kind, const QList<long long>& ids);
    // One new REGROUP_ID per order form: an anticipated order alone; ordinary orders with BON 'O'
    // sharing supplier number, series, ESTIME, PAYE, message, delivery point and service code together.
    void Regrouper(const QList<long long>& ids);
    // The order-form rows (one per article line) of the unconfirmed orders `ids`, or, for "REEDITION",
    // of the regroupments `ids`, by regroupment, series, number, order, line.
    std::unique_ptr<db::Query> OuvrirBonsCommande(const QString& kind, const QList<long long>& ids);
    // The supply-sheet rows (one per article line) of the ordinary and received orders: for "EDITION"
    // the unconfirmed orders of series `serie` among `ids` (all when empty), otherwise the orders `ids`;
    // by series code, number, line. Besides the order form's columns: NB_Exemplaires, CodeOperation.
    std::unique_ptr<db::Query> OuvrirFiches(const QString& kind, const QList<long long>& ids, long long serie = 0);
    // The budget lines of one order: CODESERVICE, CODEDOMAINE, CODEACTIVITE, MONTANT, by the three codes.
    std::unique_ptr<db::Query> OuvrirImputations(long long approId);
    // The budget lines of every order of `fiches` as the supply sheet prints them ("AP  PEDA  0LAB  20.00").
    std::map<long long, QStringList> LireImputations(db::Dataset& fiches);
    // The establishment's contacts, SIRET, main budget (annex), zone; its invoice copies in `nbFactures`.
    TCoordonneesEtablissement LireCoordonnees(int* nbFactures = nullptr);
    // The orders of a node of the documents tree: 0 edited and validated, 1 entered, 2 edited,
    // 3 validated. Columns: APPROVISIONNEMENT_ID, REGROUP_ID, Numero ("BC - 12", " (ant.)"), Service,
    // Montant, Bon ("Oui"), Etat, Fournisseur, Reference; by series code then id.
    std::unique_ptr<db::Query> OuvrirDocuments(int noeud);

    // Some order of the node (as OuvrirDocuments) is anticipated, marked on market and without its split.
    bool InfosMarcheIncompletes(int noeud);

    // " 12/13/14": the numbers of a regroupment's orders, by id, after one blank.
    QString MiseEnFormeReference(long long regroupId);

    static QString TexteDoublons() {
        return QStringLiteral("Des engagements issus d'approvisionnements n'ont pas été créés, des numéros "
                              "d'engagements identiques existent déjà.");
    }
    static QString TexteImputationsDoubles(const QStringList& appros) {
        return (appros.size() == 1 ? QStringLiteral("L'approvisionnement %1 n'a pas été validé : il porte deux lignes "
                                                     "d'imputation sur une même ligne budgétaire.")
                                   : QStringLiteral("Les approvisionnements %1 n'ont pas été validés : chacun porte deux "
                                                    "lignes d'imputation sur une même ligne budgétaire."))
            .arg(appros.join(QStringLiteral(", ")));
    }
    static QString TexteIncomplet() {
        return QStringLiteral("La saisie des informations sur marchés des approvisionnements anticipés est incomplète.");
    }

  private:
    TdmMain& dm_;
    SessionContext session_;
};

}  // namespace qor::pilvo::supply_orders
