#pragma once
// The set of expenses paid before authorisation sent to the budget program (kind "DAOCG"): the
// waiting ECRITURES_DAO rows of the establishment as two dBase files of the work folder, QOR2742
// (the set number) and FDEPAO (one record per positive credit line of each DAO, by kind then
// validation date).
//
// A new set takes the next number of origin "AO" of the establishment, registers it in TRANSFERTS_CG
// and stamps exactly the DAO it wrote, each still waiting or the sending is refused as concurrent (a
// DAO without a positive credit line is not written, so it stays waiting). A set already sent is
// produced again from the DAO stamped with its id, under its own number, registering nothing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/budget_exchange/transfer_stamps.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
class Query;
}  // namespace db
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// The kind of the set and its files, in the order of the set.
QString TypeTransfertDAO();
const QStringList& FichiersDAO();

// One field of FDEPAO.DBF: dBase type C, N, D or L, width and decimals.
using TChampDAO = TChampJeu;
const std::vector<TChampDAO>& ChampsFdepao();

using TIssueTransfertDAO = TIssueJeuTransfert;

using TResultatTransfertDAO = TResultatJeuTransfert;

// What a previous set of the work folder says of itself when it was not received.
struct TDAOPrecedent {
    QString etablissement;
    int numero = 0;
};

// One node of the transfers tree: the waiting DAO (id -1) or one set, with the kinds it holds.
struct TNoeudTransfertDAO {
    std::int64_t transfertId = -1;
    int numero = 0;
    QDate date;
    bool diverses = false;
    bool menues = false;
    // "n° 3 du 12/06/2018"; empty for the waiting node.
    QString Texte() const;
};

// One DAO line of the window's lower list.
struct TLigneDAO {
    std::int64_t ecritureId = 0;
    QString type;  // "D" or "M"
    QDate dateValidation;
    QString compteNature, nature, service, commentaire, comptePaiement;
    Currency montant;
};

// "Un autre utilisateur est en train d'effectuer le transfert."
QString TexteTransfertDAOConcurrent();

class TdmTransfertDAO {
  public:
    TdmTransfertDAO(TdmMain& dm, const SessionContext& session);
    ~TdmTransfertDAO();
    TdmTransfertDAO(const TdmTransfertDAO&) = delete;
    TdmTransfertDAO& operator=(const TdmTransfertDAO&) = delete;

    // The folder the files are written into and read from.
    void FixerDossier(const QString& dossier);
    const QString& Dossier() const { return jeu_.Dossier(); }
    // Each file is written whole and closed once filled: nothing stays open.
    void FermerFichiers() {}

    // The whole sending in one transaction (-1: a new set, else the id of the set to produce again):
    // committed on success, rolled back on every other path; a failed attempt leaves no file.
    TResultatTransfertDAO Transferer(std::int64_t transfertId);
    // Inside the caller's transaction: writes the set and returns its number, or -1 when there is
    // nothing to send (logged; the window tells the user). Raises on any failure.
    int Transfert(std::int64_t transfertId);
    std::int64_t DernierTransfertId() const { return dernierId_; }

    // True when no waiting DAO of the establishment still lacks its account (or, petty, its nature).
    bool DAOToutesOK();
    // True when the set of the work folder is received (or holds no record); otherwise false with
    // its establishment and number. Raises (logged) when the files cannot be read.
    bool LirePrecedent(TDAOPrecedent& precedent);

    // The window's queries: the waiting node then the sets, newest first; the sets by number; the
    // DAO of a set (-1: the waiting ones) of one kind ('D', 'M', or 'T' for both), kind then date.
    std::vector<TNoeudTransfertDAO> ConstruireArbreTransferts();
    std::vector<TNoeudTransfertDAO> VoirListeTransferts();
    std::vector<TLigneDAO> VoirListeDAO(std::int64_t transfertId, QChar type);

    // Tests: runs once the set is written, registered and stamped, before the commit.
    void SetAvantValidation(std::function<void()> f) { avantValidation_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext session_;
    TJeuTransfertCG jeu_;
    std::int64_t dernierId_ = -1;
    std::function<void()> avantValidation_;

    db::Connection& conn();
    void log(char niveau, const QString& texte, const QString& tag) const;
};

}  // namespace qor::ledrin::budget_exchange
