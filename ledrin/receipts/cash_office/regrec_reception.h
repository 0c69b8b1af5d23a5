#pragma once
// The reception of a cash office's receipts (the REGREC set: TRENC.DBF, TRLENC.DBF, REFTRE.DBF):
// the set loaded from the work folder, the checks that it belongs to the chosen establishment,
// cash office and exercise and follows the last journal received, the payment means and revenue
// natures checked against the authorisation, each line matched with its receivable of that
// establishment, then the receipts recorded as régisseur receipts awaiting posting in one
// transaction. The set is flagged received (CRADMIS 'R') in a copy of its zip that replaces it only
// once the transaction is committed. No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include <memory>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office {

struct LigneRegrec {
    QString etsnum, c545, canum, catrim, crref, crcl4, crext;
    int crnum = 0;
    QDate crdate;
    Currency crmont;
    QString etat = QStringLiteral("A");
    std::int64_t compteCgId = 0, creanceId = -1;
    QString origine;
};

struct RecuRegrec {
    QString etsnum, c545, crcl5, crresp, cradmis, crncheq;
    int crnum = 0;
    Currency crtot;
    QString etat = QStringLiteral("A");
    std::int64_t compteCgId = 0;
    QDate dateSaisie;  // the date of its last line
    std::vector<LigneRegrec> lignes;
};

struct ReferenceRegrec {
    bool presente = false;
    int exercice = 0, numero = 0;
    Currency total;
};

// The files of the set, as the zip holds them.
const QStringList& FichiersRegrec();

class TdmAssistRecepRecettesRegiss {
  public:
    TdmAssistRecepRecettesRegiss(TdmMain& dm, const SessionContext& ctx);

    // Receipts of the régisseur's receptions in the establishment still awaiting posting. A failing
    // count raises: the wizard then holds its page.
    int CompterEncaissementsNonValides(std::int64_t regisseurId, const QString& etablissementId);
    int NumeroJournalSuivant(std::int64_t regisseurId, const QString& etablissementId);
    // The cash office's number: REGIES by establishment and holder's name, else the authorisations of
    // a régisseur of that name (`parHabilitation`); -1 unless exactly one row.
    int NumVavuvSurPlace(const QString& etablissementId, const QString& regisseur, bool parHabilitation = false);
    // The account number of the régisseur's receipt authorisation in the establishment (kept as the
    // authorisation of the reception); empty when none.
    QString LireCompteHabilitation(std::int64_t regisseurId, const QString& etablissementId);

    // Loads the three files of the work folder: the receipts by number, each with its lines in file order.
    void ChargerTransfert(const QString& dossierTravail);
    // The checks once the set is loaded, in order: 0 when accepted; 364 a record of another
    // establishment, 365 of another cash office, 366 another exercise, 368 already received, -1 no
    // receipt at all (`texte` says why). `precedentManquant`: the journal does not follow the last one
    // received (367, the set is accepted all the same).
    int ControlerTransfert(const QString& etablissementId, std::int64_t regisseurId, int exercice, bool& precedentManquant,
                           QString& texte);
    // The payment means and revenue natures of the authorisation; false with the code refused.
    bool ControlerMoyensReglement(QString& codeRefuse);
    bool ControlerNatures(QString& codeRefuse);
    // Each line with its receivable of the establishment: a line that cannot be counted (unknown,
    // cancelled or pending receivable, more than what remains with the set's earlier admitted lines,
    // undetermined nature) and its receipt are 'R'. Each run judges every line afresh; with
    // `verrouiller` (inside the recording's transaction) the receivables are read with a locking read.
    void RapprocherCreances(const QString& etablissementId, bool verrouiller = false);
    // Records the reception in one transaction; the zip's flagged copy is written before the commit and
    // takes the zip's place after it. 0 done, 368 already received, 400 the set could not be flagged.
    // The lines are matched again there under the receivables' locks: what another user collected on
    // a receivable since the wizard matched them counts, and a line it leaves no room for is 'R'.
    int EnregistrerReception(const QString& etablissementId, const QString& dossierTravail, const QString& zip);

    // What the user is told of the lines matched that name a receivable the establishment does not
    // hold (they are recorded to correct, with the set's reference); empty when every number is known.
    QString AvisCreancesInconnues() const;

    const std::vector<RecuRegrec>& Recus() const { return recus_; }
    const ReferenceRegrec& Reference() const { return reference_; }
    Currency TotalRecus() const;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    std::int64_t habilitationId_ = 0;
    QString compteHabilitation_;
    std::vector<RecuRegrec> recus_;
    ReferenceRegrec reference_;
};

// The printed list of the set loaded, before it is received: one line per set line grouped by
// receipt (a receipt's own columns on its first line; a receipt without lines keeps one line), the
// chosen establishment and régisseur, the journal number, "Total général" the sum of the receipts'
// totals. The receipts are copied into the report.
std::unique_ptr<report::Report> CreerListeReception(const std::vector<RecuRegrec>& recus, const ReferenceRegrec& reference,
                                                    const TEntetePage& entete, const QString& etablissement,
                                                    const QString& regisseur);

}  // namespace qor::ledrin::cash_office
