#pragma once
// The printed documents of a revenue or reduction slip: one page per order and imputation, the slip
// that lists them with the totals carried from the earlier slips (lines A to E) and the sentence that
// makes the orders executory, the recapitulative statements of the orders built from mémoires and
// from external invoices, and, for revenue slips, the definitive revenues drawn on reversal orders.
// A4 landscape, one document of several sections laid out one after the other.
//
// Every printed value, total and sentence is computed in code (exact Currency) from the slip's rows as
// the data module prepares them, before the reports are built; the first section's
// printingCompleted() stands for the whole document.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pilvo/expenses/mandating/mandate_documents.h"
#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::orders {

class TdmBordereauxRecette;
class TdmBordereauxReduction;

// The establishment block and the year's values are the ones every slip document of the budget
// program prints.
using mandating::TParametresMandatement;

// Reversal orders print as the reduction family does, with their own titles.
enum class TFamilleOrdres { Recette, Reduction, Reversement };

// Revenue orders are executory in the current exercise, and in the previous one while their slip
// was edited before that exercise ended.
bool OrdresExecutoires(const TParametresMandatement& p, const QDate& dateEditionBordereau);
QString TitreOrdre(TFamilleOrdres famille, bool executoire);
// The slip's closing sentence over its smallest and largest order numbers; empty for revenue orders
// that are not executory.
QString PhraseBordereau(TFamilleOrdres famille, bool executoire, int premier, int dernier);

// One row of the slip: an order on one of its imputations.
struct TLigneOrdre {
    QString debiteur;
    QDate emission;
    int noBordereau = 0, noOrdre = 0;
    QString imputation;  // "service - account"
    Currency montant;
    QString reference;
    QString avoir;            // a reversal's credit-note number
    int pieces = 0;           // the order's pieces, on each of its pages
    int piecesBordereau = 0;  // what the line adds to its slip's pieces: an order's count once
    bool surExtourne = false;  // entered on a reversal forecast
    bool chorus = false;       // a reversal whose supplier receives its documents through Chorus Pro
    QString commentaire;
};

struct TBordereauOrdres {
    TFamilleOrdres famille = TFamilleOrdres::Recette;
    int noBordereau = 0;
    QDate dateEdition;
    bool executoire = true;
    std::vector<TLigneOrdre> lignes;
    Currency totalBordereau;  // A
    int piecesBordereau = 0;
    Currency totalAnterieurs;  // B
    int piecesAnterieurs = 0;
    Currency totalRejets;  // D
    int piecesRejets = 0;
    int premier = 0, dernier = 0;  // order numbers
    Currency totalEmis() const { return totalBordereau + totalAnterieurs; }  // C
    int piecesEmis() const { return piecesBordereau + piecesAnterieurs; }
    Currency totalAdmis() const { return totalEmis() - totalRejets; }  // E: the pieces stay C's
    QString phrase() const { return PhraseBordereau(famille, executoire, premier, dernier); }
};

TBordereauOrdres ConstruireBordereauOrdres(const report::DataSource& ordres, TFamilleOrdres famille,
                                           const TParametresMandatement& p);
// A reversal slip from the reversal module's document rows (one per order).
TBordereauOrdres ConstruireBordereauReversements(const report::DataSource& ordres, const TParametresMandatement& p);

// One line of a recapitulative statement; `premiere` the first line of its order's statement.
struct TLigneEtat {
    int noOrdre = 0;
    QString numero, service, compte, tiers, reference, commentaire;
    Currency montant;
    QString prestation, nombre;
    Currency prixUnitaire, montantPrestation;
    bool avecPrestation = false;
    QString memoire;  // the mémoire (or invoice) number, even where the printed one is left blank
};
struct TEtatRecapitulatif {
    int noOrdre = 0;
    std::vector<TLigneEtat> lignes;
    Currency total;
};
// Mémoire statements: a mémoire listing several services counts once in its order's total; a
// value equal to the line above's is left blank from the second line on; the lines of one mémoire
// print on one page.
std::vector<TEtatRecapitulatif> ConstruireEtatsMemoires(const report::DataSource& rows, TFamilleOrdres famille);
std::vector<TEtatRecapitulatif> ConstruireEtatsExternes(const report::DataSource& rows, TFamilleOrdres famille);

struct TLigneRecetteDefinitive {
    bool premiere = false;
    QString debiteur, service, compte, bordereauOrdre;
    Currency montantDefinitif;
    int noOrdreExt = 0;
    QString refExt;
    Currency montantSurExtourne, reste;
};
// On a reprint the remainder is the reversal order's amount less what the slips up to the printed
// one realised on it (`realise`), not today's remainder.
std::vector<TLigneRecetteDefinitive> ConstruireRecettesDefinitives(const report::DataSource& rows, bool reedition,
                                                                   const std::function<Currency(int)>& realise);

struct TDocumentOrdres {
    std::vector<std::unique_ptr<report::Report>> sections;
    std::shared_ptr<report::Document> document;
    report::Report& Principal() const { return *sections.front(); }
};

// The document from the slip's rows: the orders, the slip, then the statements with rows.
TDocumentOrdres MettreEnPageOrdres(TFamilleOrdres famille, const report::DataSource& ordres,
                                   const report::DataSource& memoires, const report::DataSource& externes,
                                   const report::DataSource* definitives, const TParametresMandatement& p,
                                   bool reedition, const std::function<Currency(int)>& realise);

// The order pages then the slip, from a slip already read (the reversal family's document).
TDocumentOrdres MettreEnPageBordereau(const TBordereauOrdres& bordereau, const TParametresMandatement& p);

// The document of one slip over the module's print queries (prepared and opened here, closed after).
TDocumentOrdres MettreEnPageBordereauRecettes(TdmBordereauxRecette& dm, std::int64_t bordereauId,
                                              const TParametresMandatement& p, bool reedition);
TDocumentOrdres MettreEnPageBordereauReductions(TdmBordereauxReduction& dm, std::int64_t bordereauId,
                                                const TParametresMandatement& p);

// The printed list of the issued orders (the list query's rows), in the order of the window's sort
// and closed, for the sorts that group, by a "TOTAL" per group (service then account, domain,
// activity, account, edition date or debtor). A rejected order prints its amounts in brackets and
// adds to no total; every total is computed here, exactly, from the lines it closes.
struct TListeOrdres {
    struct Ligne {
        int noBordereau = 0, noOrdre = 0;
        QString service, domaine, activite, compte, debiteur;
        QDate date;
        QString reference, origine;
        QString avoir;  // reversal: the credit-note number, printed on a second line
        int pieces = 0;
        Currency montant;       // the line's amount
        Currency montantOrdre;  // revenue: the order's amount ("MONTANT REC.")
        Currency reimpute;      // revenue: the reimputed amount, negative, 0 when none
        Currency net;           // revenue: the line's amount net of its reimputations
        bool reimputation = false;     // revenue: a reimputation line
        bool certificat = false;       // revenue: that reimputation is a certificate
        bool rejete = false;
        // What the line adds to the totals.
        Currency Apport(TFamilleOrdres famille) const;
    };
    int tri = 0;  // the window's sort index
    std::vector<Ligne> lignes;
    Currency total;  // without the rejected orders
    // The heading's local-authority line of a revenue or reduction list (LigneCollectivite); unset,
    // the establishment block's kind and label.
    std::optional<QString> collectivite;
};
// A revenue or reduction list's local-authority line: "REGION : " and the region when the
// establishment has one, else "DEPARTEMENT : " and the département, else the authority's kind.
QString LigneCollectivite(const QString& region, const QString& departement, const QString& type);
// From the revenue or reduction list query's rows (COLUMN3...), in the query's order.
TListeOrdres ConstruireListeOrdres(const report::DataSource& rows, TFamilleOrdres famille, int tri = 0);

// One group of the list: its level (0 outermost), its key as printed in its footer, its lines
// [premiere, derniere] and its total.
struct TGroupeListe {
    int niveau = 0;
    QString libelle;
    int premiere = 0, derniere = 0;
    Currency total;
};
// The group levels the sort gives: 0 (none), 1, or 2 (service then account).
int NiveauxListe(TFamilleOrdres famille, int tri);
// The groups in the order their footers print (an inner group's footer before its outer one's).
std::vector<TGroupeListe> GroupesListeOrdres(const TListeOrdres& liste, TFamilleOrdres famille);
std::unique_ptr<report::Report> CreerListeOrdres(const TListeOrdres& liste, TFamilleOrdres famille,
                                                 const QString& ligneCritere, const TParametresMandatement& p);

// "AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES": one row per market line of the
// reversal list's market rows; a rejected row prints its share in brackets and counts in no total.
// The reject column is left out when the list goes with a slip.
struct TListeMarcheReversements {
    struct Ligne {
        int noBordereau = 0, noOrdre = 0;
        QString service, compte;
        QDate date;          // the slip's edition date
        QString references;  // the reversal's reference
        QString debiteur, categorie, rubrique, procedure, epa;
        Currency montant;
        bool rejete = false;
    };
    int tri = 0;  // the window's sort: grouped by supplier, account, or service then account
    std::vector<Ligne> lignes;
    Currency total;       // the shares of the lines not rejected
    Currency totalTout;   // every line's share
};
TListeMarcheReversements ConstruireListeMarcheReversements(const report::DataSource& rows);
std::unique_ptr<report::Report> CreerListeMarcheReversements(const TListeMarcheReversements& liste,
                                                             const QString& ligneCritere, bool avecBordereau,
                                                             const TParametresMandatement& p);

}  // namespace qor::pilvo::orders
