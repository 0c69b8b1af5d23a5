#pragma once
// The sets a cash office sends at the end of a period: its receipts (REGREC: REFTRE.DBF, TRENC.DBF,
// TRLENC.DBF) to the general-accounting program and its expenses (REGDEP: DEPTRE.DBF, TRDEP.DBF,
// TRLDEP.DBF) to the budget program, three dBase IV tables laid out as their receivers read them and
// zipped under the set's name. The set is written and zipped under a hidden name first, inside the
// closing's transaction; it takes its name only once that transaction is committed (a refused commit
// leaves no set), then the older sets of the cash office and kind go (never a later period's). The
// printed list of a set, the history's tree and grids. Nothing here writes the base.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/report.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor {
class TZipEnvoi;
}

namespace qor::vavuv::closing {

// One line of a period's documents with its document (the set's rows and the list's).
struct TLigneTransfert {
    int periode = 0;
    std::int64_t documentId = 0;
    int numero = 0;
    Currency montant;  // the document's
    QString tiers;     // the payer, or the supplier
    QDate date;
    bool bordereau = false;  // receipts: on a cheque deposit slip
    QString cheque;          // receipts
    QString moyen;           // the means of payment's code
    QString creance;         // receipts: the receivable's number; expenses: the service
    QString nature;          // the nature's code
    QString reference;       // receipts: the reference; expenses: the label
    Currency montantLigne;
    QString externe;       // receipts: the external-receipt flag
    QString compteBudget;  // expenses: the nature's budget account
};

// A node of the history's tree: the root (type 0, "Global") or a period (type 2).
struct TNoeudTransfert {
    int numero = 0;
    int type = 2;
    std::int64_t periodeId = 0;
    QDateTime date;
    Currency montant;  // the sum of its documents' lines
};

// A document of a period in the history's grid.
struct TDocumentTransfert {
    int numero = 0;
    QDateTime date;
    Currency montant;
};

// The "Trim." of a receivable number: its 13th character when it is 1, 2 or 3, else "0".
QString TrimestreCreance(const QString& creance);
// "RECETTES" or "DEPENSES".
QString TexteCote(int cote);

// A set written and zipped under a hidden name in its folder, waiting for the commit. Dropped without
// being installed, it leaves nothing.
class TEnvoiTransfert {
  public:
    ~TEnvoiTransfert();
    const QString& Nom() const { return nom_; }  // the set's name, "REGREC_..._18_4.zip"
    const QString& Destination() const { return destination_; }
    int Numero() const { return numero_; }
    int Lignes() const { return lignes_; }  // the rows of the line table
    // The earlier sets of the kind in the folder that putting this one in place removes, each with
    // whether its receiver recorded it (no value: its receiver is not in the suite).
    struct Retire {
        QString nom;
        std::optional<bool> recu;
    };
    const std::vector<Retire>& Retires() const { return retires_; }
    // What the sending's report says of them ("Le transfert précédent ... est retiré ..."), empty
    // when none is removed.
    QString CompteRendu() const;

  private:
    friend class TdmHistoTransfert;
    TEnvoiTransfert() = default;
    std::unique_ptr<TZipEnvoi> zip_;
    std::vector<Retire> retires_;
    QString nom_, destination_, genre_, partie_;
    int numero_ = 0, lignes_ = 0;
};

class TdmHistoTransfert : public posting::TdmRegiesMod {
  public:
    TdmHistoTransfert(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);
    ~TdmHistoTransfert() override;

    static QString Genre(int cote);               // REGREC, REGDEP
    // Whether the receiver recorded the side's set of period `numero` (the general-accounting
    // program's receptions of this cash office's receipts account in its own establishment, the
    // budget program's of number + 1000 × the cash office's number); no value when the
    // establishment does not keep that side's accounts in the suite.
    std::optional<bool> Receptionne(int numero, int cote);
    // Whether the receiver recorded the transfer numbered `transfert` (for the advances the period
    // number + 1000 × the cash office's number), whatever the establishment keeps.
    bool TransfertRecu(int transfert, int cote);
    static const QStringList& Fichiers(int cote);  // in the zip's order
    QString Partie() const;                        // the establishment, "_R" and the cash office's number

    // The period's lines with their documents, by document number then nature code (receipts) or
    // label (expenses). On the module's connection: inside the closing's transaction it sees the
    // period being closed.
    std::vector<TLigneTransfert> Selection(std::int64_t periode, int cote);
    int NumeroPeriode(std::int64_t periode, int cote);

    // Writes the period's three tables (`premierEnvoi` false: marked as a re-sending) and zips them
    // under a hidden name in `destination`. EQorError telling why when it cannot (a later period's set
    // in the folder, which a sending never replaces, is named); nothing is then left anywhere.
    std::unique_ptr<TEnvoiTransfert> Preparer(std::int64_t periode, int cote, bool premierEnvoi, const QString& destination);
    // Once the sending is committed: the zip takes the set's name, then the older sets of the cash
    // office and kind go. False (logged, the reason in DernierMessage) when it could not.
    bool Installer(TEnvoiTransfert& envoi);
    // A whole sending outside any transaction (the history's re-sending): false with the reason in
    // DernierMessage.
    bool EffectuerTransfert(std::int64_t periode, int cote, bool premierEnvoi, const QString& destination);
    const QString& DernierMessage() const { return message_; }

    // The printed list of the period's set; null when the period has no document. `reprise`: the
    // title says it is a re-sending.
    std::unique_ptr<report::Report> EditerTransfert(std::int64_t periode, int cote, bool reprise = false);

    // The history (read on a fresh snapshot): the side's periods holding document lines, highest
    // number first; the documents of one period, newest first.
    std::vector<TNoeudTransfert> ConstruireArbre(int cote);
    std::vector<TDocumentTransfert> Documents(std::int64_t periode, int cote);

    // Testing: runs once the set is zipped under its hidden name, before it is handed back.
    void SetApresEcriture(std::function<void()> hook) { apresEcriture_ = std::move(hook); }
    // Testing: the local work folder (the installation's by default).
    void SetDossierTravail(const QString& dossier) { travail_ = dossier; }

  private:
    QString message_;
    QString travail_;
    std::function<void()> apresEcriture_;
    void ecrireRecettes(const QString& dossier, const std::vector<TLigneTransfert>& lignes, int numero, bool premier);
    void ecrireDepenses(const QString& dossier, const std::vector<TLigneTransfert>& lignes, int numero, bool premier);
    QString dossierTravail() const;
    QString compteRegie(int cote);
};

}  // namespace qor::vavuv::closing
