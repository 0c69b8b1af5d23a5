#pragma once
// The reception of the receivables: the CREANCES zip of the current receipts cash office found in the
// folder and exactly its three files extracted (through the transfer kit), the situation checked
// against the establishment, the cash office and its authorisation, no receipt on a receivable left
// waiting for its day's validation, every row read and checked; then, in one transaction that makes
// the waiting-receipt check again on the locked receivables, the cash office's receivables and due
// dates replaced whole by the set's, and the reception recorded. The zip is left as it came, so the
// same set may be received again.
#include <QString>
#include <functional>
#include <memory>

#include "framework/exceptions.h"
#include "platform/report/report.h"
#include "vavuv/posting/cash_office_posting.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/receptions/receivables_set.h"

namespace qor::vavuv::receptions {

// A receivable's nature the cash office may not collect: the text names it.
class EVavuvNonValide : public EQorError {
  public:
    using EQorError::EQorError;
};

inline const QString kPriseEnChargeFaite = QStringLiteral("La prise en charge des créances a été correctement effectuée.");
inline const QString kPriseEnChargeNonFaite = QStringLiteral("La prise en charge des créances n'a pas été effectuée.");

class TdmAssistantReceptionCreances : public posting::TdmRegiesMod {
  public:
    TdmAssistantReceptionCreances(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie, const QString& racineTransfert);
    ~TdmAssistantReceptionCreances() override;

    // Why the wizard may not open for that cash office (advances only); empty when it may.
    static QString RefusOuverture(const TVavuv& regie);
    // In a shared base, for a numbered cash office, the standard folder of the kind (created when
    // missing); otherwise empty.
    QString DossierParDefaut();

    // The page-0 check, in order: the zip and its files, the situation (364, 525, 526, 527), no
    // receipt waiting on a receivable, then every receivable read. ERefusReception or
    // ETransfertInvalide with the text to show; nothing is written.
    void ControlerPage0(const QString& dossier);
    // True when no receipt of the cash office that settles a receivable waits for its day.
    bool AucuneRecetteEnAttente();
    // The list of the receivables loaded (page 1).
    std::unique_ptr<report::Report> Imprimer();

    // The replacement, in one transaction. Raises (the previous receivables kept) on any failure:
    // EVavuvNonValide for a nature the cash office may not collect, ERefusReception when a receipt
    // on a receivable was entered meanwhile.
    void Executer();

    const std::vector<TObjetCADATE>& Situation() const { return situation_; }
    const CreancesJeu& Jeu() const { return jeu_; }
    const QString& Zip() const { return zip_; }
    void NettoyerTravail();

    // Testing: runs inside the writing transaction, before its own checks.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }
    // Told how far the replacement went: 1 once started, 15 and 30 once the former due dates and
    // receivables are gone, then 31 plus the index of each receivable's first row as it is written.
    void SetAvancement(std::function<void(int)> avancement) { avancement_ = std::move(avancement); }

  private:
    QString racine_;
    QString travail_;
    QString zip_;
    QString empreinte_;
    std::vector<TObjetCADATE> situation_;
    CreancesJeu jeu_;
    std::function<void()> avantEcriture_;
    std::function<void(int)> avancement_;

    bool recetteEnAttente(bool verrouiller);
};

}  // namespace qor::vavuv::receptions
