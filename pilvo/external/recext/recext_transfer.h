#pragma once
// The sending of the conventions, amendments and instalments carried by an order as a numbered
// "RECEXT" set: TRRECEXT.DBF (header), FRECEXT.DBF (one record per convention or amendment), FECHE.DBF
// (their instalments), written into the work folder for the sending template to zip. A new transfer
// takes its number inside its transaction (one more than the establishment's highest RECEXT number,
// under the register's unique key) and marks what it sends; the rows are locked when read, so a second
// user sending at once finds nothing left. A redo rewrites the files of a former transfer from the
// rows it marked, under its own number, without a new register row. Every convention key is checked
// before anything is written.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
class Query;
}
}  // namespace qor

namespace qor::pilvo::external {

// One convention (amendment 0) or amendment of a set.
struct TLigneRecExt {
    std::int64_t conventionId = 0, avenantId = 0;
    QString convention;
    int avenant = 0;
    Currency montant;
    QString reference, imputation, compte4, debiteur, adresse, codePostal, ville;
    bool fin = false;
};

// One instalment of a convention or amendment.
struct TEcheanceRecExt {
    QDate date;
    Currency montant;
};

// A node of the tree: the root, the set awaiting transfer, or one former transfer.
struct TNoeudTRF {
    int genre = 0;  // 0 root, 1 awaiting, 2 one transfer
    QDate date;
    int numero = 0;
    std::int64_t id = -1;
    QString Titre() const;
};

class TdmVisuTransfertRecExt {
  public:
    TdmVisuTransfertRecExt(TdmMain& dm, const SessionContext& contexte);

    static const QStringList& Fichiers();  // TRRECEXT.DBF, FRECEXT.DBF, FECHE.DBF
    // The convention key: the number right-trimmed, padded to 6, then the two-digit amendment (none
    // for 0), "00" when the result has exactly 6 characters. Empty when it would not hold in 8.
    static QString NumeroConvention(const QString& numero, int avenant);

    std::vector<TNoeudTRF> RemplirArbre();
    // The set awaiting transfer (transfertId < 0) or that of a former transfer.
    std::vector<TLigneRecExt> Ensemble(std::int64_t transfertId);
    // The set a print lists: the same, but an ending amendment of 0 awaiting is printed only once a
    // revenue order carries it.
    std::vector<TLigneRecExt> EnsembleEdition(std::int64_t transfertId);
    // A convention's own instalments (amendment 0) or an amendment's, by date.
    std::vector<TEcheanceRecExt> Echeances(const TLigneRecExt& ligne);

    // Writes the set's files into `dossier`: a new transfer (transfertId < 0) or the redo of one; the
    // transfer number. Raises EDBMAJImpossible with the refusal ("Un autre utilisateur est en train
    // d'effectuer le transfert." when nothing is left to send, a convention key that cannot hold in 8
    // characters), nothing written to the base.
    int EffectuerTransfert(const QString& dossier, std::int64_t transfertId);

    // Tests: runs inside the transfer's transaction, before the set is read.
    void SetAvantLecture(std::function<void()> f) { avantLecture_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::function<void()> avantLecture_;

    db::Connection& conn();
    // `edition`: the awaiting print's set, whose ending amendments of 0 must also carry a revenue order.
    std::vector<TLigneRecExt> lire(std::int64_t transfertId, bool verrou, bool edition = false);
    std::unique_ptr<db::Query> echeances(const TLigneRecExt& ligne);
};

}  // namespace qor::pilvo::external
