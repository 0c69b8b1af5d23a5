#pragma once
// The reception of the authorisation: the zip of the current cash office found in the folder and
// exactly its seven files extracted, the set read and checked whole, its identity and exercise, the
// cash office's state (start of period, nothing pending), the means still to settle; then, in one
// transaction that makes the state checks again on the locked cash office, the cash office's row,
// its two sides, its means of payment with their accounts, its natures and (outside a shared base)
// the establishment, the constants and the bank references. A first authorisation, an update and a
// closing each do their own part. Every reception is recorded with its zip and the digest of its
// files; the zip is left as it came, so the same set may be received again.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/exceptions.h"
#include "vavuv/posting/cash_office_posting.h"
#include "vavuv/receptions/habilitation_set.h"

namespace qor::vavuv::receptions {

// A check refused the reception: the text to show (a catalogue message when `Numero` is not 0).
class ERefusReception : public EQorError {
  public:
    ERefusReception(const QString& text, int numero = 0) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

// What a reception did.
enum class GenreReception { Premiere, MiseAJour, Cloture };

class TdmAssistReceptHR : public posting::TdmRegiesMod {
  public:
    // `racineTransfert`: the installation's transfer root (the TMP key).
    TdmAssistReceptHR(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie, const QString& racineTransfert);
    ~TdmAssistReceptHR() override;

    // The folder the wizard proposes: in a shared base, for a cash office with a number, the standard
    // folder of the kind (created when missing); otherwise empty.
    QString DossierParDefaut();

    // The page-0 check, in order: the folder, the zip, its files, the cash office, the exercise, the
    // set's values, the state of the cash office, the means to settle. ERefusReception or
    // ETransfertInvalide with the text to show; `confirmer` asks the user a question (false refuses).
    // True when the reception may go on; false when means are to be settled (MoyensASolder tells).
    bool ControlerPage0(const QString& dossier, const std::function<bool(const QString& question)>& confirmer);
    // The lines of the information box listing the means to settle; empty when none.
    QString MoyensASolder() const { return moyensASolder_; }

    // The reception, in one transaction; the state checks run again inside it on the locked cash
    // office. Raises (nothing written) on any failure.
    GenreReception Executer();
    // The information messages the reception leaves for the user (600, 601).
    const QStringList& Messages() const { return messages_; }

    const JeuHabilitation& Jeu() const { return jeu_; }
    const TETSREGIE& Ets() const { return ets_; }
    const QString& Zip() const { return zip_; }
    // The cash office as this reception leaves it (its type set from the set when it had none).
    const TVavuv& RegieRecue() const { return regie_; }
    // Removes the set's files from the work folder (the wizard's closing).
    void NettoyerTravail();

    // Testing: runs between the page-0 check and the writing transaction's own checks.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    QString racine_;
    QString travail_;
    QString zip_;
    QString empreinte_;
    JeuHabilitation jeu_;
    TETSREGIE ets_;
    QString moyensASolder_;
    QStringList messages_;
    std::function<void()> avantEcriture_;

    int numeroHabilitation();
    bool baseCommune() const { return regie_.comptaGenerale; }
    void controlerEtat(int type);
    QString referenceMoyen(const TFCL5& m);
    std::int64_t compteRegie(const QString& numero, bool creer);
    void ecrireRegie();
    void ecrireEtablissement();
    void ecrireBanques();
    void supprimerCreances();
    void ecrireCotes(int typeAvant, bool premiere);
    void synchroniserMoyens();
    void synchroniserNaturesRecettes();
    void synchroniserNaturesDepenses();
    void ecrireMoyen(const TFCL5& m, const QString& reference, bool insertion, std::int64_t id);
    void journaliser(GenreReception genre);
};

}  // namespace qor::vavuv::receptions
