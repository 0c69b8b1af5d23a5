#pragma once
// The recapitulative sub-journal of a closed period of the cash office, for its receipts or for its
// expenses: one print of two sections, the journal of the period (one line per day holding documents
// of the side, the day's amount and the period's running total, and on the last line what the cash
// office handed over for the period and the balance left) and the period's amounts by nature. The
// printer makes two copies of it, each numbered from page 1; the preview shows it once. The history lists the
// side's periods and their days with their amounts. Nothing here writes; every amount is summed from
// the base's amounts. Outside a transaction the reads start from the latest committed data; inside
// the end of period's (on its connection) they see the period being closed.
//
// What was handed over for a period: on the receipts' side, the payments of receipts to the
// accounting officer (group 24) made on the period's days, and the end-of-period payment (61) made
// when the period closed; on the expenses' side, the end-of-period reimbursement (62). That
// end-of-period operation is still pending while the closing runs, lands in the next day validated
// afterwards, and belongs to the next period once that is closed: it is looked for in that order, so
// the print gives the same amount before and after the next period is closed.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text/currency.h"
#include "vavuv/closing/periodic_statements.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::closing {

// A node of the history tree: the root (niveau 0), a period (1) or one of its days (2).
struct TNoeudJourDiv {
    int niveau = 0;
    int numero = -1;            // the period's or the day's number
    std::int64_t id = -1;       // the period's key or the day's
    QDateTime date;             // the period's or the day's date
};

// A period of the tree with its days holding documents of the side, highest numbers first.
struct TPeriodeRecap {
    TNoeudJourDiv periode;
    std::vector<TNoeudJourDiv> jours;
};

// A row of the lists: a period with its documents' total (niveau 0), or one of its days with the
// day's total (niveaux 1 and 2).
struct TLigneJourDivRecap {
    std::int64_t periodeId = 0;
    int numeroPeriode = 0;
    QDateTime datePeriode;
    std::int64_t journeeId = 0;
    int numeroJournee = 0;
    QDateTime dateJournee;
    Currency montant;
};

struct TGrilleRecap {
    std::vector<TLigneJourDivRecap> lignes;
    Currency total;
};

// A nature of the side with the period's amount.
struct TNatureRecap {
    std::int64_t id = 0;
    QString code, libelle;
    Currency montant;
};

// "RECETTES" or "DEPENSES".
QString GenreRecap(int cote);

class TdmHistoJourDivRecap : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;
    using TApercu = std::function<void(report::Report&)>;

    // The side's periods holding documents of the side, each with those of its days.
    std::vector<TPeriodeRecap> ConstruireArbre(int cote);
    // The list of a node: the periods at the root, the period's days, the day; with their total.
    TGrilleRecap SelectVisuDetail(const TNoeudJourDiv& noeud, int cote);

    // Reads the period's print; true when it has at least one day and one nature to print.
    bool Preparer(std::int64_t periode, int cote);
    // After Preparer: what it read.
    const std::vector<TLigneJourDivRecap>& Jours() const { return jours_; }
    const std::vector<TNatureRecap>& Natures() const { return natures_; }
    Currency Transfert() const { return transfert_; }
    Currency Total() const;
    QDate PremierJour() const { return premier_; }
    QDate DernierJour() const { return dernier_; }

    // The period's print (read now); null when there is nothing to print.
    std::unique_ptr<report::Report> Document(std::int64_t periode, int cote);
    // Prints the period in the preview and returns whether printing completed; when there is
    // nothing to print says so (622) and returns false.
    bool Imprimer(std::int64_t periode, int cote, const TApercu& apercu);

  private:
    std::vector<TLigneJourDivRecap> jours_;
    std::vector<TNatureRecap> natures_;
    Currency transfert_;
    QDate premier_, dernier_;
    int numeroPeriode_ = 0;

    void instantane();
    std::vector<TLigneJourDivRecap> liste(int type, int cote, std::int64_t id, bool croissant);
    Currency lireTransfert(std::int64_t periode, int numero, int cote);
};

}  // namespace qor::vavuv::closing
