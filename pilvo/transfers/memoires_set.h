#pragma once
// The invoices-for-services set sent to the receipts side of general accounting (kind "MEMOIRE"):
// every invoice for services of the establishment carried by a revenue order, and every correction
// carried by a revenue or a reduction order, not sent yet, as RCMEMO.DBF (one record per document),
// NORCMEMO.DBF (the set's number) and EXERCICE.DBF.
//
// A new set takes the next number of the establishment and registers itself in
// TRANSFERTS_MEMOIRES_ENCTS; the documents it wrote, and only those, are stamped by id with the
// register row's id, in the same transaction as the reading and the writing. The sendings of one
// establishment are serialised, so that no document goes in two sets. A set already sent is written
// again from the documents stamped with its id, under its own number, changing nothing (reprise).
// An invoice or correction number too wide for its part of FMNUM refuses the whole sending.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::transfers {

QString TypeTransfertMemoires();
const QStringList& FichiersMemoires();

// FMNUM of an invoice (correction 0) or of a correction: the invoice number on five digits, the
// correction number on two; empty when a number does not fit its width.
QString NumeroFMNUM(int numeroMemoire, int numeroRectificatif);

enum class TIssueTransfertMemoires {
    Effectue,         // written (and for a new set registered, stamped and committed)
    RienATransferer,  // nothing waiting any more: another user sent it
    Refuse,           // a document cannot be written (its number too long): the message names it
    Echec,            // an error: rolled back, `message` is what was logged
};

struct TResultatTransfertMemoires {
    TIssueTransfertMemoires issue = TIssueTransfertMemoires::Echec;
    int numero = -1;
    std::int64_t transfertId = -1;
    int documents = 0;
    QString message;
};

// What the previous set of the work folder says of itself.
struct TMemoiresPrecedent {
    QString etablissement;
    int exercice = 0;
    int numero = 0;
};

// A row of the transfers list: the waiting documents (id -1) or a set sent.
struct TTransfertMemoiresListe {
    std::int64_t id = -1;
    int numero = 0;
    QDate date;
    int memoires = 0;
    int rectificatifs = 0;
};

class TdmTransfertMemoires {
  public:
    TdmTransfertMemoires(TdmMain& dm, const SessionContext& session);
    ~TdmTransfertMemoires();
    TdmTransfertMemoires(const TdmTransfertMemoires&) = delete;
    TdmTransfertMemoires& operator=(const TdmTransfertMemoires&) = delete;

    void FixeCheminDBF(const QString& dossier) { dossier_ = dossier; }
    const QString& CheminDBF() const { return dossier_; }

    // The whole sending in one journalled transaction: -1 a new set, else the id of the set to write
    // again. Committed on success, rolled back on every other path; the files of a failed attempt
    // are removed.
    TResultatTransfertMemoires Transferer(std::int64_t transfertId);

    // Inside the caller's transaction: writes the three files and, for a new set, registers and
    // stamps; the set's number. Raises on any failure (EDBMAJImpossible for a concurrent sending,
    // EDBRemonter for a number that does not fit).
    int EcrireTransfert(std::int64_t transfertId);
    bool ExisteDocumentsATransferer();
    std::int64_t DernierTransfertId() const { return dernierId_; }
    int DocumentsEcrits() const { return documents_; }

    // True when the set of the work folder is received or holds no document; otherwise false with
    // its establishment, exercise and number.
    bool LireTransfertPrecedent(TMemoiresPrecedent& precedent);

    // ---- the transfers window's queries ----
    // The waiting documents first (id -1), then the sets from the highest number down.
    std::vector<TTransfertMemoiresListe> ListeTransferts();
    // The documents of a set, or the waiting ones (-1), of one origin ("ME" invoices, "RM" corrections)
    // or both ("TT"): Numéro (the invoice number, " - " and the correction's for a correction),
    // Montant, Date, Nom du client, Référence client, in invoice then correction number order.
    std::unique_ptr<db::Query> Documents(std::int64_t transfertId, const QString& origine = QStringLiteral("TT"));

    // Tests: runs after the set is written, registered and stamped, before the commit.
    void SetAvantValidation(std::function<void()> f) { avantValidation_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString dossier_;
    std::int64_t dernierId_ = -1;
    int documents_ = 0;
    std::function<void()> avantValidation_;

    void supprimerFichiers() const;
};

}  // namespace qor::pilvo::transfers
