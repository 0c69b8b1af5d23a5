#pragma once
// The reception of the pay liquidations an outside payroll application leaves in a folder: pfc.dbf
// (the header: establishment and exercise) and pfcgf.dbf (one record per liquidation, up to five
// amount lines), any letter case. Every record is read and checked before anything is written (an
// unreadable amount or date refuses the pair). The recording is one transaction in the save loop: the
// RECEPTIONS row of origin "PY" with the files' digest (their content without the received flag, under
// a unique key, so the same files are never received twice, by one user or by two at once), one PAYES
// row per record and one PAYES_IMPUTATIONS row per line, with their rejection codes. The received flag
// ("R" in farv) is written into a whole copy of pfcgf.dbf beside it before the commit, and the copy
// takes the file's place only once the base committed.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/receptions.h"
#include "platform/text/currency.h"

namespace qor::pilvo::external {

// One record of pfcgf.dbf as read.
struct TPayeExterne {
    QString chapitreCompte, reference, fournisseur, partielle, origine, compteReglement, compteLiaison;
    Currency montants[5];
    QString codesGestion[5];
    int nbPieces = 0;
    QDate date;
    // The lines: the leading non-zero amounts (at most 5).
    int NombreLignes() const;
    QString Chapitre() const { return chapitreCompte.left(3); }
    QString Compte() const { return chapitreCompte.mid(3, 7).trimmed(); }
    // The supplier code as stored and looked up: a 5-character code gets a leading "0".
    QString NumeroFournisseur() const;
};

// "yymmdd" within 2000-2099; a null date for a blank text; nullopt-like invalid QDate with `ok` false
// for anything else.
QDate DatePaye(const QString& texte, bool& ok);

// What the folder's check answers: a refusal, or a question to ask (a flagged file never received).
struct TControlePaye {
    QString refus;
    bool confirmerDejaRecu = false;  // "Transfert déjà réceptionné." with OK and Cancel
};

class TdmAssistRecepLiqExt : public TdmReceptions {
  public:
    TdmAssistRecepLiqExt(TdmMain& dm, const SessionContext& contexte);
    ~TdmAssistRecepLiqExt() override;

    // The folder page: the files there, the header's establishment (letter case counts) and exercise,
    // some records, every record readable; files whose digest a reception holds are refused as
    // received; flagged files never received ask.
    TControlePaye ControlerDossier(const QString& dossier);
    const std::vector<TPayeExterne>& Payes() const { return payes_; }
    const QString& Empreinte() const { return empreinte_; }

    // Records the records read; the new RECEPTION_ID. Raises with the refusal, nothing stored and the
    // files as they were. `flagEcrit` tells whether the received flag reached the folder (false: the
    // base is committed, and the digest refuses the files anyway).
    std::int64_t Receptionner(bool& flagEcrit);

    // Tests: runs inside each attempt, after the RECEPTIONS row; before the flag is put in place.
    void SetApresReception(std::function<void()> f) { apresReception_ = std::move(f); }
    void SetAvantMarquage(std::function<void()> f) { avantMarquage_ = std::move(f); }

  private:
    QString dossier_, empreinte_;
    // The digest of pfcgf.dbf's bytes as they were checked: only those bytes are received and marked.
    QByteArray empreinteFichier_;
    std::vector<TPayeExterne> payes_;
    std::function<void()> apresReception_, avantMarquage_;

    int ligneBudgetaire(const QString& chapitre, const QString& compte, const QString& codeGestion);
};

}  // namespace qor::pilvo::external
