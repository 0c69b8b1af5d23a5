// The handover parameters: the declaration of the handover of the current establishment (reason,
// date and hour, accountants, representative, A.F.C.M. registration, years of the last financial
// accounts, numbers at which the budget entries stop), its checks in their fixed order, and the save
// that creates or updates the handover under way and sends back to "N" the documents it affects.
#pragma once

#include <functional>
#include <optional>

#include "framework/record_fingerprint.h"
#include "ledrin/closing/handover/handover_base.h"

namespace qor::ledrin::handover {

// The dialog's fields a refusal puts the focus on, and the tab holding them.
enum class ChampPassation {
    Heure, Minute, ComptableEntrant, GradeSortant, Gestionnaire, Representant, NoAfcm, DateRemise,
    DateJustifInventaire, DateDevCptTitres, DateAfcm, AnneeAcademie, AnneeCollectivite, AnneeJuge,
    DernierMandat, DernierBordMandat, DernierOrdreReversement, DernierBordReversement, DernierOrdreRecette,
    DernierBordRecette, DernierOrdreAnnulRec, DernierBordAnnulRec, Motif,
};
enum class OngletPassation { General, Autres };
OngletPassation OngletDuChamp(ChampPassation champ);

// What the dialog holds (texts as typed).
struct SaisiePassation {
    QChar motif = QLatin1Char('C');
    QDate dateRemise;
    QString heure = QStringLiteral("0"), minute = QStringLiteral("00");
    QDate dateJustifInventaire, dateDevCptTitres;
    QString comptableEntrant, gradeEntrant, gestionnaire, representant, gradeSortant;
    QString noAfcm;
    QDate dateAfcm;
    Currency garantieAfcm;
    QString anneeAcademie, anneeCollectivite, anneeJuge;
    QString avancement;
    // Mandate, its slip, reversal order, its slip, revenue order, its slip, cancellation, its slip.
    QString derniers[8];
};

struct RefusPassation {
    int message = 0;
    QString texte;
    ChampPassation champ = ChampPassation::Motif;
};

// What the checks need besides the fields.
struct ContexteControlePassation {
    QDate dateTravail;
    int anneeExercice = 0;
    bool sepa = false;
    bool estAgence = false;
    bool encaissementsTPEnAttente = false;
};

// The checks in their order; the first refusal, or none.
std::optional<RefusPassation> ControlerSaisiePassation(const SaisiePassation& s, const ContexteControlePassation& c);

struct ChargementPassation {
    int situation = -1;                 // isPassationEnCours
    std::int64_t passationId = 0;       // the handover under way loaded (0: a new one)
    bool motifVerrouille = false;       // a change of accountant is under way for the group
    bool numerosDepuisBase = false;     // the budget numbers come from the base and are not editable
    SaisiePassation saisie;
    // What the dialog shows of the handover, the manager and the agency, compared at the save.
    EmpreinteEnregistrement empreinte;
};

struct ResultatPassation {
    bool enregistre = false;
    std::optional<RefusPassation> refus;
};

class TdmParamPassation : public TdmPassationMod {
  public:
    TdmParamPassation(TdmMain& dm, const SessionContext& contexte, bool sepa = false);

    // -1 none; 30-32 one, the current establishment's; 20-22 another's, or several and the current
    // establishment has none or only a validated one; 10-12 several and the current one's unvalidated.
    // The units digit: 0 opening, 1 change of accountant, 2 change of map.
    int isPassationEnCours();
    // Online receipts of the current establishment not yet posted.
    bool Existe_EncTP_enAttente();

    ChargementPassation Charger();
    // The save of one validation (nothing at all with read-only access). `charge` is what the dialog
    // opened with: a handover declared or closed by another user since refuses the save whole.
    ResultatPassation Enregistrer(const ChargementPassation& charge, const SaisiePassation& saisie,
                                  bool lectureSeule = false);

    // Runs inside the save's transaction once the establishment is locked (tests interleave there).
    std::function<void()> sonde;

  private:
    bool sepa_;
    ResultatPassation enregistrer(const ChargementPassation& charge, const SaisiePassation& saisie);
    void reinitialiserEditions(std::int64_t passationId, const std::optional<TPassation>& avant,
                               const QString& representantAvant, const SaisiePassation& s, const QDateTime& date);
};

}  // namespace qor::ledrin::handover
