#pragma once
// The external receipts' transfer: the posted receipt lines of external revenues (RECETTE_EXTERNE
// 'O') not yet transferred, per establishment, numbered in TRANSFERTS_CG (origin 'ES'), and written
// as QORRCEXT.DBF (the set's identity) and FHCREXT.DBF (one record per line) for the outside
// application. Only lines posted on a sheet (FICHE_ETAB_ID set) are sent, of every kind of receipt.
//
// One transfer is one transaction: the number and the lines' transfer id are written when the
// accompanying report is prepared, the files are written under temporary names, the transaction is
// committed, and only then do the files take their names. A refused commit leaves no file and the
// lines pending. A transfer done again rewrites the same set with its own number and writes nothing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "platform/text/currency.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::external {

// Receipt kinds as the set numbers them.
enum GenreEncaissement { geComptable = 0, gePourOrdre = 1, geRegie = 2 };

// A node of the tree: an establishment (numero -1), its pending node (numero 0, transfertId -1) or a
// past transfer.
struct TNoeudTransfert {
    std::int64_t transfertId = -1;
    QString etablissementId, patronyme;
    int numero = -1;
    QDate date;
};

// One transferred line.
struct TEncTransfert {
    int numeroTransfert = 0;
    int genre = geComptable;
    QDate date;  // the sheet's edition date for an accounting receipt, the entry date otherwise
    int numeroEncaissement = 0;
    QString tireur;
    Currency montant;
    int numeroFiche = 0;  // 0 for the two other kinds
    QString facture;
    std::int64_t avoir = 0;
    int exercice = 0;
    std::int64_t ligneId = 0;
};

// A row of the detail grid: a transfer (levels 0 and 1) or a line (level 2).
struct LigneDetail {
    std::int64_t id = 0;
    QString etablissementId, numeroCreance, reference;
    int numero = 0, numeroFiche = 0;
    QDate date;
    Currency montant;
};

// A row of the printed list of a node.
struct LigneListe {
    int genre = geComptable;
    QString origine, numeroCreance, tireur, reference;
    int numeroEncaissement = 0;
    QDate date;
    Currency montant;
};

const QStringList& FichiersEncaissementsExternes();

// Another user numbered a transfer of the same establishment meanwhile (InsereTransfert's refusal):
// the wizard's 355, where a line held by another transfer is its 240.
class ENumeroTransfertPris : public EQorError {
public:
    using EQorError::EQorError;
};  // "QORRCEXT.DBF", "FHCREXT.DBF"

class TdmEncaissementsTransfert : public TdmReceptions {
public:
    TdmEncaissementsTransfert(TdmMain& dm, const SessionContext& contexte);

    // The establishments with pending posted lines and the transfers holding lines, by establishment
    // then number descending; each establishment is followed by its pending node.
    std::vector<TNoeudTransfert> ConstruireArbre();
    // Levels 0 and 1: the transfers ('ES', of the establishment at level 1) with their totals, latest
    // first. Level 2: the lines of the pending node or of the transfer.
    std::vector<LigneDetail> RechercherDetail(int niveau, const TNoeudTransfert& noeud, Currency& total);
    // The rows of the printed list of a node.
    std::vector<LigneListe> LignesListe(bool attente, const QString& etablissementId, std::int64_t transfertId);

    // Inside the caller's transaction: the lines to send (pending: numbered anew; else those of the
    // transfer, with its own number), each line's transfer id set. False when there is no line.
    // EDBMAJDeadLock "Ligne d'encaissement modifiée par un autre utilisateur. [MajLigneEnc]" when
    // another user's open transfer holds a line; the number taken meanwhile raises InsereTransfert's.
    bool PreparerTransfert(bool attente, const QString& etablissementId, std::vector<TEncTransfert>& liste, int& numero,
                           std::int64_t& transfertId);
    void MajLigneEnc(std::int64_t transfertId, std::int64_t ligneId);

    // Writes both files into `dossier` under the given names (the set's by default).
    static void EcrireTransfert(const QString& dossier, const QString& etablissementId, int exercice,
                                const std::vector<TEncTransfert>& liste,
                                const QStringList& noms = FichiersEncaissementsExternes());
};

// One run of the wizard: the transaction from the report to "Terminer".
class TransfertEncaissements {
public:
    TransfertEncaissements(TdmEncaissementsTransfert& dm, bool attente, QString etablissementId,
                           std::int64_t transfertId = -1, int numero = 0);
    ~TransfertEncaissements();
    TransfertEncaissements(const TransfertEncaissements&) = delete;
    TransfertEncaissements& operator=(const TransfertEncaissements&) = delete;

    // Starts the transaction and prepares the lines; false (rolled back) when there is none.
    bool Preparer();
    const std::vector<TEncTransfert>& Liste() const { return liste_; }
    int Numero() const { return numero_; }
    std::int64_t TransfertId() const { return transfertId_; }
    // Writes the set under temporary names, commits, then gives the files their names. Any failure
    // rolls back and leaves no file of this run in the folder.
    void Terminer(const QString& dossier);
    void Abandonner();

private:
    TdmEncaissementsTransfert& dm_;
    bool attente_;
    QString etablissementId_;
    std::int64_t transfertId_;
    int numero_;
    std::vector<TEncTransfert> liste_;
    std::unique_ptr<TransactionGuard> transaction_;
};

// "ENCAISSEMENTS RECETTES EXTERNES EN ATTENTE DE TRANSFERT" / "... TRANSFERES".
std::unique_ptr<report::Report> CreerListeEncaissements(const std::vector<LigneListe>& lignes, bool attente,
                                                        const QString& etablissementId, const QString& patronyme);
// "LISTE DES ENCAISSEMENTS REALISES AU " and the working date.
std::unique_ptr<report::Report> CreerRapportTransfert(const std::vector<TEncTransfert>& liste, const QString& etablissementId,
                                                      const QString& patronyme, const QDate& dateTravail);

}  // namespace qor::ledrin::external
