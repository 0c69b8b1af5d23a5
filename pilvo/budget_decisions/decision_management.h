#pragma once
// The management of the decisions after their entry: validation (numbering, dating, attaching the
// pending operations and applying them to the voted credits), the editions for the board and for
// the control authorities, the board and authority results and the correction of a vote DBM's
// operation. The management session holds the kind's W_FLAGS flag ("O" authorising-officer
// decisions, "D" DBMs) from its opening to its end, and runs every action in one transaction of its
// own, committed only when the action's step answered 1 (a print completed, a wizard saved) and
// rolled back on every other path.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/budget_decisions/decision_edition.h"
#include "pilvo/budget_decisions/decision_manager.h"

namespace qor::pilvo::budget_decisions {

// The number a validation gives: a new decision takes the highest number of its sequence plus one
// (authorising-officer decisions apart, information and vote DBMs together); a vote DBM keeps its own.
int NumeroValidation(TDBMGestion& gestion, int nature, const TDBMInfos& infos);

// The validation routine, in the caller's transaction; raises on failure. Types 1 and 4 join or open
// the grouping of the type, 3 has no number, 2 exists since its first board edition.
void ValiderDBM(TDBMGestion& gestion, const TDBMInfos& infos, int numero, const QDate& date);

// After an authority agreement: prints the letter to the accounting officer and, once printed,
// validates. False when the letter was not printed or the validation failed.
bool ValiderDirectement(TDBMGestion& gestion, TdmDBMEdition& edition, int nature, const TDBMInfos& infos);

class TdmGestionDBM {
  public:
    TdmGestionDBM(TdmMain& dm, const SessionContext& session, int nature);
    ~TdmGestionDBM();

    int Nature() const { return nature_; }
    // "Décisions de l'ordonnateur" or "DBM".
    QString NomNature() const;
    QString LettreFlag() const { return nature_ == 0 ? QStringLiteral("O") : QStringLiteral("D"); }
    // Takes the flag in a short transaction of its own; false after telling the user that another
    // user holds it.
    bool PrendreFlag();
    bool FlagPris() const { return flag_; }

    TDBMGestion& Gestion() { return gestion_; }
    TdmDBMEdition& Edition() { return edition_; }
    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

    // Runs `etape` in a transaction: committed when it answers 1, rolled back otherwise. A refused
    // edition (EEditionDBM) is rolled back and told; any other exception is rolled back, logged as
    // "PILVO : " + `texte` under `tag`, and propagates. True when committed.
    bool Executer(const QString& texte, const QString& tag, const std::function<int()>& etape);

    // The actions of the management window; the dialogs come in as steps.
    using Etape = std::function<int(TDBMInfos&)>;
    bool Valider(TDBMInfos& infos, const Etape& assistant);
    // `controler` runs the imbalance checks of a vote DBM's first board edition, once the earlier
    // questions are answered; true stops the edition.
    bool EditerCA(TDBMInfos& infos, const std::function<bool()>& controler = {});
    bool EditerAC(TDBMInfos& infos);
    bool ResultatCA(TDBMInfos& infos, const Etape& assistant);
    // `assistant` saves the result into `infos`; an agreement "A" validates at once through the letter.
    bool ResultatAC(TDBMInfos& infos, const Etape& assistant);

    // A validated authorising-officer decision not yet printed for the board.
    bool ExisteDONonEditee();

  private:
    TdmMain& dm_;
    SessionContext session_;
    int nature_;
    TDBMGestion gestion_;
    TdmDBMEdition edition_;
    bool flag_ = false;
    void libererFlag();
};

}  // namespace qor::pilvo::budget_decisions
