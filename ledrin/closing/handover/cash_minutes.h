// The cash and portfolio minutes: the denominations of the zone bound to the dialog's count fields by
// value, the count saved only when it equals the cash balance read again inside the save's
// transaction, the active values typed by the user, the inactive values read from the ledger, and the
// flag of the handover under way set once printing completed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <functional>
#include <memory>

#include "framework/report_heading.h"
#include "framework/record_fingerprint.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::handover {

// One denomination of the zone, with the establishment's stored count (none: no PVCAISSE row).
struct Numeraire {
    std::int64_t numeraireId = 0;
    QChar billetPiece;
    Currency valeurUnitaire;
    std::optional<int> nombre;
    QString devise;
    QString suffixe;  // the count field it fills ("500" ... "001"; Pacific francs "10000" ... "1")
};

// An active value in memory; `etat` 0 new, 1 deleted, 2 modified, 3 unchanged.
struct TValeurActive {
    std::uint8_t etat = 0;
    Currency montant;
    std::int64_t valeurActiveId = 0;
    QString libelle;
    void SetLibelle(const QString& l) {
        if (l != libelle && etat != 0) etat = 2;
        libelle = l;
    }
    void SetMontant(Currency m) {
        if (m != montant && etat != 0) etat = 2;
        montant = m;
    }
};

struct TValeurInactive {
    QString etablissementId, libelle, numero;
    std::int64_t compteId = 0;
    Currency montant;
};

// A count of the dialog: the denomination, the number counted, and whether it was stored at the load.
struct CompteNumeraire {
    std::int64_t numeraireId = 0;
    int nombre = 0;
    bool stocke = false;
};

struct ResultatPVCaisse {
    bool enregistre = false;
    int message = 0;  // 483 the count differs from the balance, 240 another user saved meanwhile
    QString texte;
    Currency solde;   // the balance read inside the save
};

// The count fields of each zone, by value: the euro's fifteen, the Pacific franc's eleven.
QString SuffixeEuro(Currency valeur);
QString SuffixeFranc(Currency valeur);
// An active value's checks: 570 an empty label, 571 an amount not above 0; 0 accepted.
int ControlerValeurActive(const QString& libelle, Currency montant);

// What the printed minutes show.
struct EditionPVCaisse {
    QString titre, sousTitre, comptable;
    QDate date;
    bool franc = false;
    bool quantites = true;       // hidden at an attached establishment without a change of map
    bool numeraireAgence = false;  // "Numéraire détaillé dans la caisse de l'agence comptable"
    bool solde531 = false;         // the agency's own minutes: "Solde des comptes 531"
    bool signatures = false;
    QString ville, chefEtablissement;
    std::vector<Numeraire> numeraires;
    std::vector<std::pair<QString, Currency>> etablissements;  // "id - name" and its 531 balance
    std::vector<TValeurActive> actives;
    std::vector<TValeurInactive> inactives;
    Currency soldePCHAR;
};

std::unique_ptr<report::Report> CreerEtatPVCaisse(const EditionPVCaisse& e, const TEntetePage& entete);

class TdmPVCaisse : public TdmPassationMod {
  public:
    using TdmPassationMod::TdmPassationMod;

    // The scope for the dialog's origin (0 ordinary document; 0, 1 or 2 for a handover, by motive).
    int Portee(int origine);
    // The zone's denominations, highest first. A denomination no count field takes is refused: its
    // text names them (the dialog does not open).
    std::vector<Numeraire> OuvrirNumeraires(QString* refus = nullptr);
    std::vector<TValeurActive> ChargerValeursActives();
    // The save: the counts (a count stored by another user since the load refuses it, 240), the active values by state; the cash balance of the
    // scope read again under lock must equal the count.
    ResultatPVCaisse Enregistrer(int portee, const std::vector<CompteNumeraire>& comptes,
                                 std::vector<TValeurActive>& valeurs);
    std::vector<TValeurInactive> ChargerValeursInactives(const QString& etab, const QString& fonction);
    Currency SoldeCrediteurPCHAR();
    QString NomComptableAgence(const QString& agenceId);
    // Scope 0 prints only a count equal to the cash of the agency's establishments.
    bool PeutImprimer(int portee);
    void ApresImpression(bool imprime);
    // Prints the minutes (false, nothing printed, when scope 0 disagrees with the cash: message 511).
    bool Imprimer(int origine, int portee, const TEntetePage& entete, const ledger::TApercu& apercu,
                  bool* imprime = nullptr);

    // What the dialog shows of the counts and the active values when it loads them: a change another
    // workstation saved since refuses the next save (240).
    void MemoriserChargement();

    // Runs inside the save's transaction once the establishment is locked.
    std::function<void()> sonde;

  private:
    EmpreinteEnregistrement empreinte_;
};

}  // namespace qor::ledrin::handover
