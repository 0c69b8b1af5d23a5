#pragma once
// The cash office's collection history: one row per line of the receipts whose day was validated,
// with the day, the receipt period and the general journal that carry them. The user filters it by
// receivable, drawer, means, nature, day, period, cheque number or an advanced selection, and by the
// receivable's origin; he views a line's detail and prints the list. Nothing here writes: every
// chosen or typed value is a bound parameter and the list reads a page at a time.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/advanced_selection.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::vavuv::receipts {

// Selection kinds 0 to 8, origins 0 to 5 and sorts 0 to 5, by their combo index.
enum SelectionHistoRegie {
    shrTout = 0, shrCreance, shrTireur, shrMoyen, shrNature, shrJournee, shrPeriode, shrCheque, shrAvancee
};
enum OrigineHistoRegie { ohrTout = 0, ohrEleve, ohrRecette, ohrReversement, ohrRecetteExterne, ohrRecetteMemoire };
QStringList LibellesSelectionsHisto();
QStringList LibellesOriginesHisto();
QStringList LibellesTrisHisto();

struct CriteresHistoRegie {
    int selection = shrTout;
    QString valeur;  // kinds 1 to 7: the value chosen (means and natures by code)
    int origine = ohrTout;  // ignored with the advanced selection
    int tri = 0;
    ConditionList conditions;  // kind 8
};

// One row, as the list's columns name it.
struct LigneHistoRegie {
    std::int64_t recetteId = 0, ligneId = 0;
    int numero = 0, numeroJournee = 0;
    std::optional<int> numeroPeriode, numeroJournal;
    QString numeroCreance, nature, libelleNature, moyen, libelleMoyen, reference, tireur, recetteExterne,
        numeroCheque;
    QDate dateRecette, dateJournee, datePeriode, dateEdition;
    Currency montant;
};

// A value of a look-up list: what the selection keeps and what the box shows.
struct ValeurHisto {
    QString valeur, texte;
};

// The subtitle line of the print: the kind's label and the displayed value, the origin after it.
QString SousTitreHisto(int selection, const QString& valeurAffichee, int origine, const QString& libelleOrigine);

class TdmHistoEncaissements : public posting::TdmRegiesMod {
  public:
    TdmHistoEncaissements(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);

    // The look-up list of a kind (1 to 7), over the validated receipts of the cash office; receivable
    // numbers, days, periods and cheque numbers at most 10 characters shown, the others 30.
    std::vector<ValeurHisto> Valeurs(int selection);

    // The SELECT of the list without order (its columns named as LireLigneHisto reads them) and the
    // sort's order keys, unique together.
    QString TexteRequete(const CriteresHistoRegie& c, db::NamedValues& valeurs) const;
    static std::vector<db::OrderKey> OrdreTri(int tri);
    // The total of the selection's amounts, summed from its lines without the display columns (the
    // window's total), in the snapshot the list was last read in; and its statement.
    Currency Total(const CriteresHistoRegie& c);
    QString TexteTotal(const CriteresHistoRegie& c, db::NamedValues& valeurs) const;

    // The list of the window, a page at a time, opened on its first page from a fresh snapshot; the
    // same re-run in place on the window's own query.
    std::unique_ptr<db::PagedQuery> OuvrirHistorique(const CriteresHistoRegie& c);
    void OuvrirHistorique(db::PagedQuery& liste, const CriteresHistoRegie& c);
    // Every row of the selection in the sort's order (the print's rows).
    std::vector<LigneHistoRegie> Lignes(const CriteresHistoRegie& c);
    static LigneHistoRegie LireLigneHisto(db::Dataset& q);

    // The landscape list "HISTORIQUE DES ENCAISSEMENTS REGISSEURS au <working date>". EQorError
    // kRienAImprimer when the selection holds no row. `conditions`: the advanced selection's text.
    std::unique_ptr<report::Report> ImprimerHistorique(const CriteresHistoRegie& c, const QString& valeurAffichee,
                                                       const QString& libelleOrigine,
                                                       const QString& conditions = QString());
    static inline const QString kRienAImprimer = QStringLiteral("Aucun encaissement à imprimer.");

    // The advanced selection's criteria and operators, and the saved-selection identifier.
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }
    static inline const QString kGestion = QStringLiteral("HISTREGREC");

  private:
    CritereList criteres_;
    OperateurList operateurs_;
    QString avancee(const CriteresHistoRegie& c) const;
    // FROM and WHERE of the selection's validated lines, aliases R, O, J, M, L (N with `nature`, P
    // for a period's selection); its values added to `v`.
    QString texteSelection(const CriteresHistoRegie& c, bool nature, db::NamedValues& v) const;
    void lier(const CriteresHistoRegie& c, const QString& sql, const db::NamedValues& v,
              const std::function<void(const QString&, const db::Value&)>& f) const;
};

}  // namespace qor::vavuv::receipts
