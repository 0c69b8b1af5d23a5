#pragma once
// The history of the direct debits (TdmVisuHistoPrelevements): the tree of the establishments and
// their due dates, the sums and the collections of a due date, and the hand entry of a collection's
// reject, its change and its cancellation. A reject is one transaction that reads again, under lock,
// the collection, its debtor and its reject before it writes: the collection's REJET flag, the
// debtor's last-collection pointer the sequence rule reads, the REJETS_PRELEVEMENTS row, and either a
// receivable of the amount rejected (an adjustment due date, numbered by the receivables' own series)
// or the advance taken back with its draft entries (an advance due date). No widgets.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::history {

// A node of the tree: the root (empty establishment), an establishment, or one of its due dates.
struct TNoeudPrelvt {
    QString etablissement, nom;
    QDate reglement;  // invalid for the root and establishment nodes
    bool sepa = false, ajustement = false;
    // "dd/MM/yyyy" followed by " Ajust" for an adjustment due date.
    QString Texte() const;
};

// A sum of the root or establishment levels: one due date's collections.
struct SommeEcheance {
    QString etablissement;
    QDate reglement;
    QString avanceAjust;
    Currency montant;
};

// A collection of a due date as the grid shows it.
struct LigneHistorique {
    std::int64_t prelevementId = 0, debiteurId = 0, mandatId = 0, rejetId = -1, creanceId = -1;
    QString rejet;  // "A", "P" or empty
    QString debiteur, numero, titulaire, compte, domiciliation, rum;
    Currency montant;
    QString annuleAvanceOk, typeSequence;
    // "Avt DDR", "Aps DDR" or empty.
    QString LibelleRejet() const;
};

// What the reject dialog shows of the collection.
struct TDetailPrelvt {
    QString etablissement, nomEtablissement;
    std::int64_t prelevementId = 0, debiteurId = 0;
    QDate reglement, lancement;
    QString avanceAjust;
    QString numeroDebiteur, nomDebiteur;  // the grid's text split at its first " - ", the name cut to 30
    QString titulaire;
    Currency montant;
    QString etatAvant, etatApres;
    std::int64_t rejetId = -1, creanceId = -1;
    QString annuleAvanceOk;
    QChar sequence;  // 'R' or 'F'
};

struct TMsgRejet {
    enum Genre { Aucun, Information, Avertissement } genre = Aucun;
    QString texte;
    bool enregistre = false;  // false: refused, nothing written
};

enum class ModeRejet { Rejet = 0, Modification = 1, Annulation = 3 };

class TdmVisuHistoPrelevements {
  public:
    TdmVisuHistoPrelevements(TdmMain& dm, const SessionContext& ctx);

    // The due dates with a collection of the establishments of general accounting the user may access,
    // by establishment, settlement date latest first; read on one snapshot.
    std::vector<TNoeudPrelvt> ConstruireArbre();
    // The root's (empty establishment) or an establishment's sums, and their total.
    std::vector<SommeEcheance> OuvrirSommes(const QString& etablissement, Currency& total);
    // The collections of a due date by debtor name and first name; `rejetExiste` when one is rejected.
    std::vector<LigneHistorique> OuvrirEcheance(const QString& etablissement, const QDate& reglement, Currency& total,
                                                bool& rejetExiste);
    // Rejects may be entered on the due date: the establishment's latest with a collection, a SEPA
    // one, in the current exercise.
    bool RejetsPossibles(const QString& etablissement, const QDate& reglement);
    // The run of the due date may be resumed: rejects possible and none entered.
    bool ReprisePossible(const QString& etablissement, const QDate& reglement);
    TDetailPrelvt Detail(const QString& etablissement, const QDate& reglement, const LigneHistorique& ligne);

    // Records a reject (state "A" or "P"), its change or its cancellation in one transaction; the
    // message to show afterwards. `avantValidation` (tests) runs just before the commit.
    TMsgRejet EnregistreRejet(ModeRejet mode, std::int64_t prelevementId, const QString& etatApres,
                              const std::function<void()>& avantValidation = {});

    // ---- reads the recording uses ----
    Currency GetAvanceDebiteur(std::int64_t debiteurId);
    // 'I' when the IBAN of this collection's mandate differs from the one of the debtor's collection
    // before last at the same BIC; 'A' otherwise.
    QChar GetIndicateurCompte(std::int64_t debiteurId, std::int64_t prelevementId);
    // The reference as the grid shows it: its first "++" removed, then the first occurrence of the ICS.
    static QString RumAffichee(const QString& rum, const QString& ics);

    run::TdmAssistPrelevement& Run() { return run_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    run::TdmAssistPrelevement run_;
    std::map<QString, run::TEtabAPrelever> etabs_;

    const run::TEtabAPrelever& etab(const QString& code);
    void enregistreAnnuleRejet(std::int64_t prelevementId, std::int64_t debiteurId, QChar sequence,
                               const QString& apres, const QString& avant);
    void modificationAvanceDebiteur(bool soustraire, std::int64_t debiteurId, Currency montant, const QDate& lancement);
    // The entries of an advance reject (or of its cancellation, the amount negative): the entry in
    // the establishment, and the one in the deposit holder when another holds it (`depot`, else 0).
    std::int64_t ecrituresRejet(const run::TEtabAPrelever& e, Currency montant, const QString& libelle, std::int64_t& depot);
    bool ecritureSubsiste(std::int64_t ecriture, std::int64_t compteDebit, std::int64_t compteCredit, Currency montant);
};

}  // namespace qor::ledrin::direct_debits::history
