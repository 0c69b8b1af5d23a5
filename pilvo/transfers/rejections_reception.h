#pragma once
// The reception of the accountant's rejections set (kind "REJET"): the set found in the transfer
// folder and checked against the establishment, the exercise and the register; then, in one
// transaction retried on a lock wait or a concurrent change, the RECEPTIONS row (origin "RJ"), one
// REJETS row per rejection (one per certificate for the re-imputations), each rejected document
// flagged with its rejection, the rejected invoices for services re-created awaiting edition, and
// the print of the slips. The transaction is committed only once the slips were printed; only then
// does the flagged zip take the received zip's place (a retry, or a preview closed without printing,
// starts again from the set as received).
#include <array>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/receptions.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::transfers {

QString TypeTransfertRejets();
// The files of the set, as the reception looks for them.
const QStringList& FichiersRejets();

// One record of TRREFUS.DBF, as the reception uses it.
struct TRejetRecu {
    QString etsnum, servcode, ncmpte, ecrcod, refecrit, ordvarec, refuse, commRejet, frncert, bord, nord;
    Currency montant;
    std::int64_t fanum = 0;
    bool deja = false;
};

// The number an order, a reversal or a certificate carries in a reference text: the digits after
// the reference's fixed text from `debut` (counted from 1), blanks around them ignored, the whole
// number read (a certificate may have five digits); 0 when there is none.
int NumeroDansReference(const QString& refecrit, int debut);

// The outcome of the page-1 checks.
struct TControleRejets {
    QString message;             // the refusal shown; empty when the set may be received
    bool confirmerPrecedent = false;  // "Le précédent transfert n'a pas été réceptionné." to ask first
};

enum class TIssueReceptionRejets {
    Receptionnee,  // committed; the zip flagged, or else `zipMarque` false and `message` tells it
    NonImprimee,   // the preview closed without printing: rolled back, the set unchanged
    Refusee,       // refused (message): rolled back, the set unchanged
};

struct TResultatReceptionRejets {
    TIssueReceptionRejets issue = TIssueReceptionRejets::Refusee;
    QString message;
    std::int64_t receptionId = 0;
    bool zipMarque = false;
};

class TdmAssistRecepRejets : public TdmReceptions {
  public:
    TdmAssistRecepRejets(TdmMain& dm, const SessionContext& contexte);
    ~TdmAssistRecepRejets() override;

    // The work folder the set is extracted into.
    void FixeCheminDBF(const QString& dossier) { dossier_ = dossier; }
    const QString& CheminDBF() const { return dossier_; }

    // Page 1: the folder, the one zip of the kind extracted, the files, the establishment, the
    // exercise, the received flag and the register, and the reassignments awaiting validation.
    TControleRejets Controler(const QString& dossierTransfert);
    const QString& Zip() const { return zip_; }
    const std::vector<TRejetRecu>& Rejets() const { return rejets_; }
    // The rejections as the viewer shows them, in the set's order: service, account, amount in the
    // amount format, reference, the reason's label ("Autre motif" for a code without one) and the
    // origin's label.
    std::vector<std::array<QString, 6>> LignesVisualisation();
    int Numero() const { return numero_; }

    // Inside the caller's transaction: the rejections of the set; true when an invoice for services
    // (RM) was rejected.
    bool TraiterRejets(std::int64_t receptionId);
    // Inside the caller's transaction: a new invoice for services awaiting edition for every invoice
    // of a rejected RM order, with its services.
    void RecreerMemoires();

    // The reception run: up to three attempts; `imprimer` prints the slips of the reception (inside
    // the transaction) and says whether the print completed.
    TResultatReceptionRejets Receptionner(const std::function<bool(std::int64_t receptionId)>& imprimer);

    bool ReimputationsSupprimees() const { return reimputationsSupprimees_; }
    bool ReimputationsRejetees() const { return reimputationsRejetees_; }

  private:
    QString dossier_;
    QString zip_;
    int numero_ = 0;
    int exercice_ = 0;
    std::vector<TRejetRecu> rejets_;
    bool reimputationsSupprimees_ = false;
    bool reimputationsRejetees_ = false;

    std::int64_t ExecuteQuery(const QString& sql, const db::NamedValues& valeurs, const QString& message);
    void lireRejets();
    void marquer(const char* table, const QString& condition, std::int64_t numero, std::int64_t rejet,
                 const QString& message, const QString& reference);
    void reimputations(const QString& genre, const QString& cle, std::int64_t rejet);
    void recreerMemoire(std::int64_t memoire);
    void compteursMandat(std::int64_t numeroLiquidation);
    void compteursReversement(int numeroOrdre);
};

}  // namespace qor::pilvo::transfers
