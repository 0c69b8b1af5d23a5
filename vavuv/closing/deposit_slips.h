#pragma once
// The cheque deposit slips: the receipts flagged for a slip and on none yet are put, means reference
// by reference, on numbered slips of the means' capacity (a bank cheque slip also closes at a change
// of amount class or of bank category), inside the caller's transaction (the day's validation); the
// slips of the run are then printed, "A REPORTER" and "REPORT" carrying each category's running total
// from one page to the next. A slip can be printed again at any time.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::closing {

// A printed slip as the history lists it.
struct TBordereauEdite {
    std::int64_t id = 0;
    int numero = 0;
    QDateTime dateEdition;
    Currency montant;
};

// One receipt of a slip.
struct TRecetteBordereau {
    int numero = 0;
    Currency montant;
    QString tireur, banque, ville;
};

class TdmHistoBordereaux : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // The history's tabs: (caption, references) for each kind of the cash office's active receipt
    // means that print slips, in the order "Chèques postaux", "Chèques bancaires", "Cartes
    // bancaires", "Compte de dépôt".
    std::vector<std::pair<QString, QStringList>> Onglets();
    // The printed slips of those references, highest number first; the receipts of one slip.
    std::vector<TBordereauEdite> BordereauxEdites(const QStringList& references);
    std::vector<TRecetteBordereau> Recettes(std::int64_t bordereau);

    // Inside the caller's transaction.
    void CreerBordereaux();
    bool ExisteBordereaux() const { return !bordereaux_.empty(); }
    const std::vector<std::int64_t>& Bordereaux() const { return bordereaux_; }
    // The amount at and above which a receipt is of class 1, by the geographic code.
    static Currency Seuil(QChar codeMetropole);

    // Whether the slips show BIC and IBAN (CONSTANTES.SEPA) rather than the RIB.
    bool Sepa();
    // The slips' report, nullptr when they hold no receipt.
    std::unique_ptr<report::Report> Document(const std::vector<std::int64_t>& bordereaux, bool sepa);

  private:
    std::vector<std::int64_t> bordereaux_;
};

}  // namespace qor::vavuv::closing
