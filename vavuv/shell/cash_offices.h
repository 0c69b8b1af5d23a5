#pragma once
// The cash offices a user may open and what each has received from the accounting officer: the list
// offered at the choice of the cash office, the current cash office (TVavuv) as its row gives it, its
// authorisation type and account numbers, its means printed on slips, its moved accounts, its periods
// still open; the access level Vavuv gives an action, and the year's rules of the start (working
// date, exercise state).
#include <QDate>
#include <QString>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TUser;
}  // namespace qor

namespace qor::vavuv {

// The current cash office, one per run.
struct TVavuv {
    int VAVUV_ID = 0;
    int NUMERO = 0;
    QDate DATE_HABILITATION, DATE_DEB_HABILITATION, DATE_FIN_HABILITATION;
    int DUREE = 0;
    QString OBJET, REGISSEUR, SUPPLEANT;
    Currency CAUTION, INDEMNITE;
    bool cloturee = false;
    QString ETABLISSEMENT_ID, PATRONYME, VILLE, academie;
    bool comptaGenerale = false, comptaBudgetaire = false;
    // Set by selectTypeHabilVavuv: 0 receipts, 1 advances, 2 both, 3 none.
    int typeHabilitation = 3;
    QString compteAvance = QStringLiteral(" ");
    QString compteRecette;

    bool Courante() const { return !ETABLISSEMENT_ID.isEmpty(); }
    // "<establishment> - <régisseur>": the choice's line and status-bar panel 0.
    QString Libelle() const { return ETABLISSEMENT_ID + QStringLiteral(" - ") + REGISSEUR; }
};

// The current cash office of the run (empty until chosen).
TVavuv& RegieCourante();

// One line of the choice of the cash office.
struct RegieOfferte {
    int vavuvId = 0;
    QString regisseur;
    QString etablissement;
    QString Libelle() const { return etablissement + QStringLiteral(" - ") + regisseur; }
};

// What selectTypeHabilVavuv tells.
struct TypeHabilitation {
    bool recue = false;  // a means of payment and at least one side
    int type = 3;
    QString compteAvance = QStringLiteral(" ");
    QString compteRecette;
};

class TdmRegies {
  public:
    TdmRegies(TdmMain& dm, const SessionContext& ctx);

    // The open cash offices the user may open, by establishment then régisseur: those of the
    // establishments he reaches without cash-office restriction, and those his restriction lists;
    // in both, his profile there grants a line of the cash-office module.
    std::vector<RegieOfferte> SelectVavuv(int utilisateurId);
    // The cash office's row with its establishment; false when it is gone.
    bool Charger(int vavuvId, TVavuv& regie);
    TypeHabilitation selectTypeHabilVavuv(int vavuvId);
    bool ExisteMoyenReglementBordereau(int vavuvId);
    bool existeCompteMouvementer(int vavuvId);
    bool PeriodeRecettesNonDepassee(int vavuvId);
    bool PeriodeAvancesNonDepassee(int vavuvId);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

// The access level Vavuv gives an action: read-write for a right of level 1, read-only for level 0
// and for an action absent from the rights, none for any other level.
TFormMode NiveauAccesVavuv(const TUser* user, const QString& action);

// The working date: with state "C" today, or 31/12 of the year once today is past it; with any
// other state today, or the last day of February of the next year once today is past it.
QDate DateDeTravailVavuv(const QDate& today, int annee, const QString& etatExercice);

}  // namespace qor::vavuv
