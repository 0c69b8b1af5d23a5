#pragma once
// The result of the external receipts' validation sent to the adult-education application: the
// receipts whose operation was validated or refused, accepted ones then refused ones, written as
// FACTURESR.DBF (one record each) and QORR.DBF (establishment, year, transfer number) into the folder
// the user chose, under a numbered register row TRANSFERTS_REC_EXT that marks every receipt it sent.
// A redo writes the files of an existing transfer again without marking anything.
//
// The selection, the numbering, the marking and the files make one transaction, opened when the
// accompanying list is printed (OuvrirEdition) and ended by Terminer (commit) or AbandonnerEdition.
// Both files are written under temporary names and take their own only once the transaction is
// committed: a transfer that fails leaves neither file nor register row, and the folder as it was.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TransactionGuard;
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// One receipt as the transfer reads it.
struct RecetteTessaly {
    std::int64_t id = 0, operationId = 0;
    QString etsnum, factn;
    std::int64_t avoir = 0;
    QDate redate;
    QString service, domaine, activite, compte7, compte4, bord, ordre;
    QString etat;    // the operation's ETAT_ECRITURE: "OK", "RC", "RA"
    QString mrefus;  // the refusal motive code
    QString crefus;  // the accountant's comment
    Currency montant;  // negated for a credit note
    QString debiteur, libelleRefus;
    int numeroTransfert = 0;
    QDate dateTransfert;
    bool extourne = false;
    bool acceptee() const { return etat == QLatin1String("OK"); }
};

// A stored transfer of the window's tree.
struct TransfertTessaly {
    std::int64_t id = -1;  // -1: the receipts waiting
    int numero = 0;
    QDate date;
    bool acceptees = false, refusees = false;  // it holds receipts of that kind
};

// A row of the window's list of receipts.
struct LigneRecetteTessaly {
    QString factn, avoir, bord, ordre, imputation, compte4, debiteur, etat;
    Currency montant;  // as stored
};

// The two files' names in the folder, in this order.
QStringList FichiersTessaly();

class TdmTessalyTransfert {
  public:
    TdmTessalyTransfert(TdmMain& dm, const SessionContext& ctx);
    ~TdmTessalyTransfert();

    // 'T' accepted and refused, 'A' accepted only, 'R' refused only.
    void SetFiltre(QChar filtre) { filtre_ = filtre; }
    QChar Filtre() const { return filtre_; }

    // The receipts of a new transfer (-1: validated or refused, not sent yet) or of the transfer to
    // redo, in the caller's transaction; the kinds the filter keeps.
    void SelectionnerRecettes(std::int64_t transfertId);
    const std::vector<RecetteTessaly>& Acceptees() const { return acceptees_; }
    const std::vector<RecetteTessaly>& Refusees() const { return refusees_; }

    // ---- the transaction held across the wizard's pages ----
    // Opens the transaction and selects; false (rolled back) when nothing is to be sent.
    bool OuvrirEdition(std::int64_t transfertId);
    bool EditionOuverte() const { return static_cast<bool>(transaction_); }
    void AbandonnerEdition();
    // Numbers and marks (a new transfer), writes both files under temporary names, commits, then puts
    // the files in place; the transfer's number. On any failure everything is rolled back, the
    // temporary files removed, and the error goes up.
    int Terminer(const QString& dossier, std::int64_t transfertId);

    // ---- inside the caller's transaction ----
    // A new register row (number max + 1 for the establishment, the working date) and the selected
    // receipts marked with it; its id. EQorError when another user sent one of them meanwhile.
    std::int64_t CreerTransfert(int& numero);
    // The two files of the selection under `noms` (FACTURESR then QORR, full paths).
    void EcrireFichiers(const QStringList& noms, int numero) const;
    // ---- the window's tree and lists (outside any transaction) ----
    // The waiting node first, then the establishment's transfers by number. A failure is logged and
    // raised again.
    std::vector<TransfertTessaly> ArbreTransferts();
    // The establishment's transfers, highest number first. A failure is logged and raised again.
    std::vector<TransfertTessaly> VoirListeTransferts();
    // The receipts of a transfer (-1: those waiting) of a kind ('T', 'A', 'R'), by invoice and credit
    // note; the filter becomes the list's kind.
    std::vector<LigneRecetteTessaly> VoirListeRecettesExternes(std::int64_t transfertId, QChar genre);

    // Number and date of a stored transfer.
    std::pair<int, QDate> LireTransfert(std::int64_t transfertId);

  private:
    std::vector<RecetteTessaly> selectionner(bool acceptees, std::int64_t transfertId);
    std::vector<TransfertTessaly> arbreTransferts();

    TdmMain& dm_;
    SessionContext ctx_;
    QChar filtre_ = QLatin1Char('T');
    std::vector<RecetteTessaly> acceptees_, refusees_;
    std::unique_ptr<TransactionGuard> transaction_;
};

// The accompanying list: the accepted part, then the refused part on a new page ("Pas de recette
// externe refusée" when there is none). `numero` 0: a new transfer (titled with the working date),
// else the transfer's number and date.
std::unique_ptr<report::Report> CreerEtatTessaly(const std::vector<RecetteTessaly>& acceptees,
                                                 const std::vector<RecetteTessaly>& refusees, QChar filtre,
                                                 int numero, const QDate& date, const TEntetePage& entete);

}  // namespace qor::ledrin::budget_exchange
