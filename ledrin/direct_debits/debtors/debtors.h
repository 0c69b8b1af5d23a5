#pragma once
// The debtors of the direct debits (DEBITEURS), the pupils in their charge (ELEVES) and the versions of
// their SEPA mandates (MANDATS_SEPA): the data module the debtor windows read and write through. A
// debtor, his pupils and his mandate rows change together in one transaction (`Enregistrer`), which
// compares under lock the debtor's row, his pupils and his mandate rows with what the window loaded
// and refuses the save when another workstation or a run changed any of them meanwhile. No widgets:
// the windows pass what the user typed and a function that asks the user the questions of a save.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/business_objects_direct_debits.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::debtors {

// The framework's debtor, copyable so that a window can keep the debtor as loaded beside the one
// being typed.
class FicheDebiteur : public TDebiteur {
  public:
    FicheDebiteur() = default;
    FicheDebiteur(std::int64_t id, const QString& numero, Currency avancesExAnt, const QString& prenom,
                  const QString& nom)
        : TDebiteur(id, numero, avancesExAnt, prenom, nom) {}
    FicheDebiteur(const FicheDebiteur& o) : TDebiteur() {
        CopierDe(o);
        DATE_MAJ = o.DATE_MAJ;
    }
    FicheDebiteur& operator=(const FicheDebiteur& o) {
        if (this != &o) {
            CopierDe(o);
            DATE_MAJ = o.DATE_MAJ;
        }
        return *this;
    }
    ~FicheDebiteur() override = default;
    void CopierDe(const TDebiteur& o);
    // The day of the last save, as loaded (the save writes the working date itself); invalid: none.
    QDate DATE_MAJ;
};

// A pupil in memory (ELEVE_ID -1 while not stored).
struct TEleve {
    std::int64_t ELEVE_ID = -1;
    QString NOM, PRENOM, NUMERO, QUALITE_ELEVE_ID;
    int CATEGORIE_REVENU_ID = -1;
};
using TEleves = std::vector<TEleve>;

// A mandate row.
struct TMandatSEPA {
    std::int64_t MANDAT_SEPA_ID = 0;
    QString ETAT, ORIGINE, RUM, TITULAIRE_COMPTE, IBAN, BIC;
    QDate SIGNATURE, DATE_MANDAT_SEPA, DATE_UTILISATION, DATE_MAJ;
};

// The debtor's number from a value of GEN_ID_DEBITEUR(): five digits (never cut) and the check letter.
QString NumeroDebiteur(std::int64_t valeur);
// The mandate reference: the ICS, the date as yyyymmdd, "SRH" and the debtor number; "++" in front for
// a migrated debtor.
QString ConstruireRUM(const QString& ics, const QDate& date, const QString& numeroDebiteur, bool migre);
// The condition on a receivable C and its version V that makes it one collected by direct debit in
// the establishment bound as :e (school fees, current and not cancelled, not held back).
const QString& ConditionCreanceSoumise();
// A pupil number as stored: left-padded with "0" to 5 characters.
QString NumeroEleve(const QString& saisi);

// The refusal of a deletion while the debtor's mandate is in force.
QString MessageMandatEnCours();
// The refusal of a modification when the debtor, his pupils or his mandates changed since the window
// loaded him.
QString MessageDebiteurModifie();
// The refusal of a mandate whose reference is already that of a mandate in force.
QString MessageRUMEnVigueur(const QString& rum);
// What a save of the debtor rewrites: his row, his pupils and his mandate rows.
LecturesEnregistrement LecturesDebiteur(std::int64_t debiteurId);

// The mandate state the detail window chose.
enum class EtatChoisi { Signe = 0, Migre = 1, SansMandat = 2 };

// What the detail window saves: the debtor (new when `nouveau`), his pupils, the mandate as typed.
struct SaisieDebiteur {
    bool nouveau = false;
    FicheDebiteur debiteur;  // id and number drawn for a new one
    TEleves eleves;
    EtatChoisi etat = EtatChoisi::SansMandat;
    QDate signature, migration;
    QString rum, titulaire, iban, bic;
};

// The debtor list's statement in parts, every value bound: the list and the extraction of the
// mandates' history compose theirs from them (never by editing a statement's text).
struct RequeteListe {
    QString colonnes, jointures, condition, ordre;
    db::NamedValues valeurs;
};
// Selection kinds 0-9 and sorts 0-2 of the list.
RequeteListe ComposerListe(const QString& etablissement, int selection, const QString& valeur, int tri);

class TdmDebiteurs {
  public:
    TdmDebiteurs(TdmMain& dm, const SessionContext& ctx);
    TdmMain& Main() { return dm_; }

    // A yes/no question to the user (warning); true for Yes.
    using Question = std::function<bool(const QString& texte)>;

    // ---- reading ----
    // Columns DEBITEUR_ID, NUMERO, LENOM, MONTANT_ECHEANCIER, TOTAV, OK_POUR_PRELEVER, NOM, PRENOM,
    // ETABLISSEMENT_ID, PATRONYME, AVANCES_EX_ANT; selection kinds 0-9 and sorts 0-2.
    db::Query& OuvrirListe(const QString& etablissement, int selection, const QString& valeur, int tri);
    // The debtor with his current mandate; nullopt when he is gone. `empreinte` (the window that will
    // save him) receives what his save compares, read before the rest.
    std::optional<FicheDebiteur> ChargerDetail(std::int64_t debiteurId, TMandatSEPA* mandat = nullptr,
                                               EmpreinteEnregistrement* empreinte = nullptr);
    std::int64_t GetNouveauNumero();
    void ChargerReferentiels(std::int64_t debiteurId, const QString& etablissement, TQualites& qualites,
                             TCategories& categories, TTarifsPrelev& tarifs, TEleves& eleves);
    // Rows other than "A" with a reference, newest first.
    std::vector<TMandatSEPA> OuvrirHistoriqueMandats(std::int64_t debiteurId);
    QString OuvrirICS(const QString& etablissement);
    bool IsMandatActifUtilise(std::int64_t debiteurId);
    // True when the debtor is gone or his paid, used or released advances differ from `charge`'s.
    bool CumulsModifies(const TDebiteur& charge, bool verrouiller = false);
    Currency GetTotalAvances(std::int64_t debiteurId);
    Currency ResteARealiserDebiteur(std::int64_t debiteurId, const QString& etablissement);
    bool ExisteEcheanceNonPrelevee(const QString& etablissement);
    // True when a receivable subject to direct debit, not fully collected, dated before `date`, carries
    // the number of one of the pupils. A failed read is logged and raised (never taken for "no").
    bool IsCreanceAnterieure(const QString& etablissement, const TEleves& eleves, const QDate& date);

    // ---- writing (in the caller's transaction) ----
    void InsererDebiteur(const TDebiteur& d);
    void ModifierDebiteur(const TDebiteur& d);
    // Refusals raise EQorError with their message ("Il existe déjà un élève avec le numéro ...").
    void EnregistrerEleves(std::int64_t debiteurId, const QString& etablissement, const TEleves& eleves,
                           const Question& question);
    void CreerMandat(std::int64_t debiteurId, EtatChoisi etat, const QDate& signature, const QDate& migration,
                     const QDate& utilisation, const QString& titulaire, const QString& iban, const QString& bic,
                     const QString& rum);
    // `charge`: the debtor as loaded with his current mandate.
    void MajMandat(const TMandatSEPA& courant, const TDebiteur& charge, EtatChoisi etat, const QString& rum,
                   const QString& titulaire, const QString& iban, const QString& bic, const QDate& utilisation,
                   const QDate& signature, const QDate& migration);

    // ---- one save, one transaction ----
    // The debtor, his pupils and his mandate; `charge` is the debtor and mandate as loaded
    // (modification), `empreinte` what ChargerDetail took of him, which a successful save brings up to
    // date. Refused, nothing written: EEnregistrementModifie (MessageDebiteurModifie) when his row, his
    // pupils or his mandates changed since (a run moving his advances among them), EQorError when a
    // pupil or the mandate reference refuses.
    void Enregistrer(const SaisieDebiteur& s, const TDebiteur* charge, const TMandatSEPA* mandatCharge,
                     const Question& question, EmpreinteEnregistrement* empreinte = nullptr);
    // The deletion with its checks (a mandate in force, direct debits, receipt lines, then the question
    // on a positive advance total), all made again under lock in the deletion's transaction; true when deleted.
    // `message` receives the refusal to show.
    bool SuppDebiteur(std::int64_t debiteurId, const Question& confirmer, QString& message);
    // Makes a version of the history the active mandate again, in one transaction. Refused
    // (EEnregistrementModifie, nothing written) when, under lock, the version is no longer the
    // debtor's newest one, is lapsed, or a direct debit used the mandate in force since the history
    // window showed it.
    void RappelerMandat(std::int64_t mandatId, std::int64_t debiteurId);
    // Run inside the recall's transaction between its checks and its first write (tests hold the
    // transaction there while another workstation acts).
    void SetAvantRappel(std::function<void()> f) { avantRappel_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    std::unique_ptr<db::Query> liste_;
    std::function<void()> avantRappel_;
};

}  // namespace qor::ledrin::direct_debits::debtors
