#pragma once
// The reception of the expenses paid before authorisation, from the accountant (kind "DAOCG") or from
// a cash office's régisseur (kind "REGDEP"): the set found in the transfer folder and checked against
// the establishment, the exercise and the register; then, in one transaction retried on a lock wait
// or a concurrent change, the RECEPTIONS row (origin "AO", or "RG" numbered régie × 1000 + set,
// unconfirmed) and one DAO row awaiting validation per expense line, with its budget-line share when
// the service code and account designate a valid line; a régie's DAO go on the régisseur supplier,
// found or created, whose bank details follow the set (each change logged and listed). The transaction is committed first;
// only then does the flagged zip take the received zip's place, so that a retry starts again from
// the set as received and a set is never flagged without its reception.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "framework/receptions.h"
#include "platform/db/value.h"
#include "platform/text/currency.h"

namespace qor::pilvo::transfers {

QString TypeTransfertDAOComptable();
const QStringList& FichiersDAOComptable();
QString TypeTransfertDAORegie();
const QStringList& FichiersDAORegie();

// The two kinds of set, as the wizard's first page offers them.
enum TGenreRecepDAO { grComptable = 0, grRegie = 1 };

// What DEPTRE.DBF and the first TRDEP.DBF record say of a régie's set.
struct TEnteteRegie {
    QString etsnum;
    int exercice = 0, regnum = 0, ntrcb = 0;
    bool sepa = false, reprise = false, deja = false;
    QString regreg, iban, bic, rib, c543;
    // The reception number: régie × 1000 + its set number.
    int Numero() const { return regnum * 1000 + ntrcb; }
};

// One TRLDEP.DBF line with the payee of its expense.
struct TDepenseRegie {
    QString servcode, compte, deplib, fgrsoc;
    Currency montant;
    QDate date;
};

// The régisseur supplier's name: "VAVUV ", the account, a blank and the head of the régisseur's name,
// at most 30 characters.
QString RaisonSocialeRegisseur(const QString& c543, const QString& regreg);

// One record of FDEPAO.DBF, as the reception uses it.
struct TDAORecue {
    QString etsnum, typdao, servcode, ncmpte, depnat, depmemo;
    Currency depmont, liqmont;
    QDate depdate;
    bool deja = false;
};

// The first column of the preview: the service code, " - " and the account (either alone).
QString ImputationDAO(const QString& servcode, const QString& compte);
// The kind a DAO record is stored under: "D" and "R" as they are, any other value "M".
QString TypeDAORecue(const QString& typdao);

struct TControleDAO {
    QString message;                  // the refusal shown; empty when the set may be received
    bool confirmerPrecedent = false;  // "Le précédent transfert n'a pas été réceptionné." to ask first
};

enum class TIssueReceptionDAO {
    Receptionnee,  // committed; the zip flagged, or else `zipMarque` false and `message` tells it
    Refusee,       // refused (message): rolled back, the set unchanged
};

struct TResultatReceptionDAO {
    TIssueReceptionDAO issue = TIssueReceptionDAO::Refusee;
    QString message;
    std::int64_t receptionId = 0;
    int dao = 0;
    bool zipMarque = false;
};

// One advance régie of the establishment the wizard offers.
struct TRegieDAO {
    int numero = 0;
    QString objet;
};

class TdmAssistRecepDAO : public TdmReceptions {
  public:
    TdmAssistRecepDAO(TdmMain& dm, const SessionContext& contexte);
    ~TdmAssistRecepDAO() override;

    // The work folder the set is extracted into.
    void FixerDossier(const QString& dossier) { dossier_ = dossier; }
    const QString& Dossier() const { return dossier_; }

    // The establishment's open advance régies (an authorisation with its advances part, not closed,
    // numbered), by number; none when they cannot be read (logged).
    std::vector<TRegieDAO> Rechercheregie();

    // The folder, the one zip of the kind extracted, its files, then the establishment, the received
    // mark, the register and the order of the sets.
    // For a régie's set, `regie` is the chosen régie (0: any régie's set found in the folder).
    TControleDAO Controler(const QString& dossierTransfert, int genre = grComptable, int regie = 0);
    const QString& Zip() const { return zip_; }
    int Genre() const { return genre_; }
    int Numero() const { return numero_; }
    const std::vector<TDAORecue>& Lignes() const { return lignes_; }
    const TEnteteRegie& EnteteRegie() const { return regie_; }
    const std::vector<TDepenseRegie>& Depenses() const { return depenses_; }
    // The greatest "RG" number of the régie's range (régie × 1000, exclusive, to + 1000); régie × 1000
    // when none.
    int DernierNumeroVavuv(int regnum);

    // Inside the caller's transaction: the régisseur supplier, found by name or created and linked to
    // the establishment, his account and bank details set from the set; its id.
    std::int64_t FournisseurRegisseur();
    // The bank-detail changes the last reception made on the régisseur supplier ("IBAN : old -> new").
    const QStringList& ChangementsRegisseur() const { return changements_; }
    int InsereDAOsRegisseur(std::int64_t receptionId, std::int64_t fournisseurId);

    // Inside the caller's transaction: one DAO (and its budget-line share) per record. A lock wait
    // raises EDBRetenter; the petty expenses need the supplier "00000A" (EDBMAJImpossible without).
    int InsereDAOsComptable(std::int64_t receptionId);

    // The reception run, up to three attempts.
    TResultatReceptionDAO Receptionner();

    // Tests: runs inside each attempt once the DAO are written, before the commit (1 for the first).
    void SetPendantReception(std::function<void(int tentative)> f) { pendant_ = std::move(f); }

  private:
    QString dossier_;
    QString zip_;
    int genre_ = grComptable;
    int numero_ = 0;
    std::vector<TDAORecue> lignes_;
    TEnteteRegie regie_;
    std::vector<TDepenseRegie> depenses_;
    QStringList changements_;
    std::map<std::pair<QString, QString>, std::int64_t> imputations_;
    std::function<void(int)> pendant_;

    void lireLignes();
    void lireRegie();
    TControleDAO controlerRegie(const QString& dossier, int regie);
    void insererDAO(std::int64_t receptionId, const QString& type, const db::Value& fournisseur, Currency montant,
                    const QString& nature, const QString& reference, const QString& commentaire, const QDate& date,
                    const QString& servcode, const QString& compte, Currency liquidation, bool marche);
    bool suitMarche();
    std::int64_t fournisseurDivers();
    std::int64_t imputation(const QString& servcode, const QString& compte);
};

}  // namespace qor::pilvo::transfers
