#pragma once
// The reception of the reversal set (kind "EXTOURNE") in the first exercise after a close. The set
// is extracted (its two files only) and checked (exercise, establishment, emptiness, received
// records, numbering); each TRPREV.DBF record becomes a line of the working list with the service,
// the account and the admission state proposed in the new exercise and, for a mandate, its supplier
// matched or planned. The user refuses lines (kept for another budget) or chooses the account of an
// "OPC" line; the recording then writes, per admitted line, a reversal mandate or revenue order on
// its budget line of domain "OP-N-1" and activity "0CAP-" or "0PAR-", whose reversal budget grows by
// the amount. The end marks the admitted records received, by their position in the set, creates the
// planned suppliers, writes the flagged copy of the zip and commits; only then does the copy take the
// zip's place. Everything from the loading to the end is one transaction: any other way out rolls it
// back and leaves the zip as it was.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/receptions.h"
#include "pilvo/transfers/reversals/reversal_suppliers.h"
#include "platform/text/currency.h"

namespace qor {
class TransactionGuard;
class TCopieMarquee;
namespace db {
class Connection;
}
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::reversals {

QString TypeTransfertExtourne();
const QStringList& FichiersExtourne();

// One record of TRPREV.DBF.
struct TPrevisionnel {
    QString etsnum, servcode, ncmpte, exncmpte, fgrsoc, fgnum, fgadr1, fgadr2, fgcdp, fgvil, fgdomi, fgrib, fgsepa,
        fgbic, fgiban, fgcont, fgtel, fgfax, fglib, ecrcod, trref, fanum, bord, nord;
    Currency montant;
    int modpai = 0;
    bool deja = false;
};

// One line of the working list, in the set's order; `id` is the record's position from 1.
struct TLigneExtourne {
    QString ecrcodLib, raisonSociale;
    Currency montant;
    QString serviceRec, service, compte, etatLib;
    bool deja = false;
    int serviceId = 0;
    int compteId = -1;
    QString ecrcod, etat;
    std::int64_t fournisseurId = 0;
    QString etatOld, compteRec;
    int id = 0;
};

// "Admis", "A modifier", "Modifié", "Non admis" for "A", "AM", "M", "R".
QString LibelleEtat(const QString& etat);

// The checks of the first page: a refusal, or questions to ask (the answer decides).
struct TQuestionsExtourne {
    std::function<bool(const QString& question)> confirmer;  // Yes/No
};

class TdmAssistRecepExtourne : public TdmReceptions {
  public:
    TdmAssistRecepExtourne(TdmMain& dm, const SessionContext& contexte);
    ~TdmAssistRecepExtourne() override;

    void FixeCheminDBF(const QString& dossier) { dossier_ = dossier; }
    const QString& CheminDBF() const { return dossier_; }

    // Page 0: extracts the set's two files (nothing else) into the work folder and checks it; the
    // refusal's text, empty when the set may be received. Writes nothing to the base.
    QString Controler(const QString& zip, const TQuestionsExtourne& questions);
    const QString& EtabOrigine() const { return etabOrigine_; }
    int Numero() const { return numero_; }

    // Page 1: starts the reception's transaction (rolling back one left open) and builds the working
    // list; false with the refusal in Message() (a code other than MD or RC, a missing "OP-N-1",
    // "0CAP-" or "0PAR-", a hundredth homonym), the transaction then rolled back.
    bool ChargerExtourne();
    const QString& Message() const { return message_; }
    // The lines not received yet.
    std::vector<const TLigneExtourne*> Lignes() const;
    TLigneExtourne* Ligne(int id);
    // "A réceptionner dans un autre budget / Rappeler".
    void BasculerRefus(int id);
    // "Modifier compte PCG" on an "OPC" line: the chosen chart account; the line becomes "M".
    void ModifierCompte(int id, const QString& numero);
    bool ModificationComptePossible(int id) const;
    // The account dialog's choices: "number - label" of every chart account whose number begins with
    // `debut`, in number order, with the number apart.
    std::vector<std::pair<QString, QString>> ComptesProposes(const QString& debut);
    // No line in "A modifier".
    bool PeutContinuer() const;

    // Leaving page 1: the RECEPTIONS row and the reversal documents, in the transaction.
    void Enregistrer();
    std::int64_t ReceptionId() const { return receptionId_; }
    // Back from page 2: rolls back and reloads with the choices restored.
    bool Recharger();
    // "Terminer": marks the admitted records, creates the suppliers, writes the flagged copy of the
    // zip, commits, then puts the copy in place of the zip. Raises on any failure (rolled back, the
    // zip as it was). Returns what the user must be told when the copy could not take the zip's
    // place once committed (empty when it did).
    QString Terminer();
    // Any other way out.
    void Abandonner();
    bool TransactionOuverte() const { return static_cast<bool>(transaction_); }

    // The pieces, inside the transaction.
    int DetermineService(const QString& code, const QString& genre, bool& trouve);
    int DetermineCompte(const QString& numero, const QString& genre);
    int DetermineCompteNonReference(const QString& genre, const QString& service, const QString& numero);
    int CompteDeReference(int compteReferenceId);
    int DetermineImputation(int serviceId, int compteId, const QString& genre);
    void MAJImputation(int imputationId, Currency montant);
    int ReceptionExtourne(std::int64_t receptionId);
    void MajTransfert();
    void RestaurerChoix();

    // Page 2: the reception's documents as the transaction holds them (a planned supplier named);
    // empty when there is nothing to print ("Il n'y a pas de mandats ou d'ordres de recettes à éditer.").
    std::vector<std::unique_ptr<report::Report>> EditerListe();
    // The documents of the receptions numbered `numero` from `etabOrigine` as the base holds them,
    // to print them again from the history.
    std::vector<std::unique_ptr<report::Report>> EditerListe(int numero, const QString& etabOrigine);

    TFournisseursExtourne& Fournisseurs() { return fournisseurs_; }
    // Tests: runs just before the commit of Terminer.
    void SetAvantValidation(std::function<void()> f) { avantValidation_ = std::move(f); }

  private:
    QString dossier_, zip_, etabOrigine_, message_;
    int numero_ = 0, exercice_ = 0;
    std::vector<TPrevisionnel> enregistrements_;
    std::vector<TLigneExtourne> lignes_;
    std::vector<int> aMarquer_;  // positions (from 1) of the admitted records
    std::map<int, std::pair<QString, QString>> choix_;  // id -> state, account number
    int domaine_ = 0, activiteCap_ = 0, activitePar_ = 0;
    std::int64_t receptionId_ = 0;
    std::unique_ptr<TransactionGuard> transaction_;
    TFournisseursExtourne fournisseurs_;
    std::function<void()> avantValidation_;

    db::Connection& conn();
    void lireEnregistrements();
    void determinerLigne(TLigneExtourne& l);
    int referenceServiceDe(const QString& code);
    int insererCompte(int compteReferenceId);
    int nouveauNumero(const char* table);
    void verrouillerEtablissement();
    [[noreturn]] void erreurEcriture(const std::exception& e, const QString& prefixe, const QString& tag);
};

}  // namespace qor::pilvo::reversals
