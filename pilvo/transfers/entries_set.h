#pragma once
// The entries set sent to general accounting (kind "ECRIT"): every accounting document of the
// establishment that the accountant takes up as an automatic entry (the mandates of the slips, the
// reversal mandates, the revenue orders with their invoices for services and external invoices, the
// reversal revenue orders, the reimputation certificates, the repayment orders and the reduction
// orders), the suppliers and third parties the mandates pay, the invoices for services and the
// external invoices, as eight dBase files of the work folder.
//
// A new set takes the next number of the establishment; its register row (TRANSFERTS_ECRITURES) and
// the stamps of exactly the documents written (their TRANSFERT_ECRITURE_ID) are made in the same
// transaction as the reading and the writing, so that a document goes in one set only. A set already
// sent is produced again from the documents stamped with its id, under its own number and date
// (reprise), without registering or stamping anything.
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

// The kind of the set and its files, in the order of the set.
QString TypeTransfertEcritures();
const QStringList& FichiersEcritures();

// One field of a file of the set: dBase type C, N, D or L, width and decimals.
struct TChampDBF {
    const char* nom;
    char type;
    int longueur;
    int decimales = 0;
};
// The fields of a file of the set (by its name, "TRECRI.DBF"...), in their order in the file.
const std::vector<TChampDBF>& ChampsFichier(const QString& fichier);

// "x" left-filled with spaces to n characters when shorter, as an SQL expression.
QString CompleterSQL(const QString& expression, int n, char remplissage = ' ');

enum class TIssueTransfert {
    Effectue,         // the set is written (and for a new one registered and committed)
    RienATransferer,  // nothing was pending any more: the concurrency text, nothing written
    Echec,            // an error: rolled back, `message` is what was logged
};

struct TResultatTransfert {
    TIssueTransfert issue = TIssueTransfert::Echec;
    int numero = -1;
    std::int64_t transfertId = -1;
    QString message;
};

// What the previous set of the work folder says of itself.
struct TTransfertPrecedent {
    QString etablissement;
    int exercice = 0;
    int numero = 0;
};

// A family of documents under a node of the transfers tree.
struct TNoeudOrigine {
    QString code;   // MD, MX, RC, RX, RP, RV, AR
    QString texte;  // "Mandats"...
    int nombre = 0;
};

// A node of the transfers tree: the pending documents (id -1) or a set sent.
struct TNoeudTransfert {
    std::int64_t id = -1;
    int numero = 0;
    QDate date;
    QString texte;  // "En attente", or number + " du " + date
    std::vector<TNoeudOrigine> familles;
};

// The titles of the detail list's shown columns, in order (the server trims a column name's leading
// blanks, so the grid takes them from here).
const QStringList& TitresEcritures();
// The families in the tree's order, with their texts.
const std::vector<std::pair<QString, QString>>& FamillesEcritures();
// The label of an origin letter of the detail list ("Liquidation Interne"...).
QString OrigineEnClair(const QString& lettre);
// The group label of an origin letter in the print ("Mandats", "Recettes"...).
QString GroupeImpression(const QString& lettre);

class TdmTransfertEcritures {
  public:
    TdmTransfertEcritures(TdmMain& dm, const SessionContext& session);
    ~TdmTransfertEcritures();
    TdmTransfertEcritures(const TdmTransfertEcritures&) = delete;
    TdmTransfertEcritures& operator=(const TdmTransfertEcritures&) = delete;

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

    // The folder the files are written into and read from.
    void FixerCheminDBF(const QString& dossier);
    const QString& CheminDBF() const { return dossier_; }
    void FermerTablesDBF();

    // The whole sending in one transaction: -1 a new set, else the id of the set to produce again.
    // Committed on success, rolled back on every other path; the files written by a failed attempt
    // are removed.
    TResultatTransfert Transferer(std::int64_t transfertId);

    // The steps, inside the caller's transaction. EcrireTransfert writes the eight files and, for a new
    // set, registers and stamps; it returns the set's number and raises on any failure.
    int EcrireTransfert(std::int64_t transfertId);
    bool ExisteEcrituresATransferer();
    std::int64_t CreerTransfert(int numero);
    // The id of the set last registered by EcrireTransfert (-1 for a reprise).
    std::int64_t DernierTransfertId() const { return dernierId_; }

    // True when the set of the work folder is received or holds no entry; otherwise false with its
    // establishment, exercise and number.
    bool LireTransfertPrecedent(TTransfertPrecedent& precedent);

    // ---- the transfers window's queries (read on one snapshot) ----
    // "En attente" first, then the establishment's sets from the highest number down, each with the
    // families that hold documents.
    std::vector<TNoeudTransfert> ConstruireArbreTransferts();
    std::unique_ptr<db::Query> VoirListeTransferts();
    // The documents of a set (or the pending ones, -1) of one family or of all ("TT").
    std::unique_ptr<db::Query> VoirListeEcrituresEnAttente(std::int64_t transfertId, const QString& famille);
    // The invoices for services (with their corrections) and the external revenues of a set or of the
    // pending documents, for the print.
    std::unique_ptr<db::Query> VoirMemoires(std::int64_t transfertId);
    std::unique_ptr<db::Query> VoirRecettesExternes(std::int64_t transfertId);
    // The reminder to send the budget first: the nomenclature is not the reference one and the
    // general accounts are kept elsewhere.
    bool RappelerTransfertBudget();

    // Tests: runs after the set is written, registered and stamped, before the commit.
    void SetAvantValidation(std::function<void()> f) { avantValidation_ = std::move(f); }

  private:
    struct Detenteurs;
    TdmMain& dm_;
    SessionContext session_;
    QString dossier_;
    std::int64_t dernierId_ = -1;
    std::function<void()> avantValidation_;

    db::Connection& conn();
    void log(const QString& texte, const QString& tag) const;
    void ecrireNumero(int numero, const QDate& date);
    void ecrireExercice();
    void ecrireEcritures(std::int64_t id, Detenteurs& d);
    void ecrireLignesExtournes(std::int64_t id);
    void ecrireFournisseurs(std::int64_t id);
    void ecrireTiers(std::int64_t id);
    void ecrireMemoires(std::int64_t id, Detenteurs& d);
    void ecrireFacturesExt(std::int64_t id, Detenteurs& d);
    void marquer(std::int64_t id, const Detenteurs& d);
    void supprimerFichiers() const;
};

}  // namespace qor::pilvo::transfers
