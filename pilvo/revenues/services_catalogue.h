#pragma once
// The services catalogue (PRESTATIONS), one for every establishment: names unique, unit costs zero or
// more. A service some mémoire or correction line bills ("used", in any establishment) keeps its name
// and cost and cannot be deleted. Its turnover in the establishment counts the quantities of the
// mémoires without correction and of the last correction of the others, at the current cost.
//
// The writes run inside the caller's transaction; Enregistrer and Supprimer are the frames with three
// attempts. Every value is a bound parameter.
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

struct TPrestation {
    std::int64_t id = -1;
    QString nom, conditionnement;
    Currency coutUnitaire;
    bool temporaire = false;
};

// The result of a catalogue save: saved (with the id), refused with a message (the dialog stays open;
// `desactiver` when OK must be disabled, after the save loop gave up).
struct TResultatPrestation {
    bool sauvee = false;
    std::int64_t id = -1;
    QString message;
    bool desactiver = false;
};

class TdmPrestations {
  public:
    TdmPrestations(TdmMain& dm, const SessionContext& session);

    // 0 every service, 1 permanent, 2 temporary; by name. Another index lists every service. The list
    // is read into tqGrilleVisu (PRESTATION_ID first, for the list window) and into Liste().
    void SelectionnerPrestations(int selection);
    db::Query tqGrilleVisu;
    const std::vector<TPrestation>& Liste() const { return liste_; }
    // The printed list's rows into tqListePrestations, same selection and order: the service's columns,
    // QUANTITE the quantities of its turnover in the establishment, UTILISEE 'O' when some line anywhere
    // bills it, else 'N'.
    void PreparerEdition(int selection);
    db::Query tqListePrestations;
    int courant = -1;
    std::int64_t IdPrestationCourante() const;
    void PositionnerPrestation(std::int64_t id);
    // -1 list empty; 2 the current service is gone; 1 its name, packaging or temporary flag changed;
    // 0 unchanged. The fresh row is kept.
    int InfosPrestationCourantInchangees();
    const TPrestation& Infos() const { return infos_; }
    // The service of that id; none (id -1) when it does not exist.
    TPrestation RechercheMemoirePrestation(std::int64_t id);
    // Every service by name, except those of `exclus` (the lines a mémoire holds already).
    std::vector<TPrestation> PrestationsAuChoix(const std::vector<std::int64_t>& exclus);

    std::int64_t AjouterPrestation(const TPrestation& p);
    void ModifierPrestation(const TPrestation& p);
    void SupprimerPrestation(std::int64_t id);
    bool PrestationADesMemoiresOuDesRectificatifs(std::int64_t id);
    // The summed quantities of the turnover (to be multiplied by the cost).
    Currency ChiffreAffairePrestation(std::int64_t id);

    // The entry's check: empty when it may be saved. `ligne`: a mémoire or correction line, whose
    // quantity is checked too.
    static QString ControlerSaisie(const TPrestation& p, bool ligne, Currency quantite);
    // Creates (id -1) or rewrites the service; a used service keeps its stored name and cost.
    // When the dialog loads the service it may rewrite: what its save compares, under lock, with the
    // base (another workstation's change since is refused, never overwritten).
    void ChargerEmpreinte(std::int64_t id);
    TResultatPrestation Enregistrer(const TPrestation& p);
    // Deletes it; refused when used or when the loop gives up.
    TResultatPrestation Supprimer(std::int64_t id);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::vector<TPrestation> liste_;
    TPrestation infos_;
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;
};

// A line amount: unit cost times quantity, rounded half away from zero to the exercise's decimals.
Currency MontantLigne(Currency coutUnitaire, Currency quantite, int decimales);

}  // namespace qor::pilvo::revenues
