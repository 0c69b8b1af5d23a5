// The developments of the inactive-value accounts (functions "TVALP" and "TVALC"): the tickets on
// hand, one line per nature and series with their number and unit value, whose amounts must add up
// to the account's debit balance; one statement per account, its pages numbered from 1 each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

#include "framework/report_heading.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::developments {

// One ticket line in memory; `Montant` is always Nombre x ValeurUnitaire. `Etat` as TOperationDev's.
struct TOperationDevTitre {
    std::int64_t LigneDeveloppementTitreId = -1;
    QString Nature;
    int Nombre = 0;
    Currency ValeurUnitaire;
    Currency Montant;
    std::uint8_t Etat = 0;
};

// A ticket line's amount: exact, the number times the unit value.
Currency MontantTitre(int nombre, Currency valeurUnitaire);
// The ticket dialog's checks: 469 (no nature), 518 (number not strictly positive); 0 when sound.
int ControlerTicket(const QString& nature, int nombre);

enum class OngletDevTitre { Saisie, Document };

struct CompteDevTitre {
    std::int64_t compteId = 0;
    QString numero, libelle;
    Currency debit, credit;
    Currency totalTitres;
    bool developpe = false;
    bool edite = false;
    QString etat;  // "Oui" or empty
    Currency Solde() const { return handover::CalculerSolde(0, debit, credit); }
};

struct LigneEditionTitre {
    std::int64_t compteId = 0;
    QString numero, libelle;
    QString nature;
    int nombre = 0;
    Currency valeurUnitaire, montant;
};

struct OptionsEtatTitre {
    QDate date;
    bool signatures = true;  // the "Vu et Vérifié" and accountant blocks (documents only)
    QString ordonnateur;
};

struct ResultatDevTitre {
    bool enregistre = false;
    int message = 0;  // 240 saved by another user since the read, 510 the total is not the debit balance
    QString texte;
};

// The statement: a group per account on its own pages numbered from 1, "TOTAL EGAL AU SOLDE DEBITEUR
// DU COMPTE" at its end.
std::unique_ptr<report::Report> CreerEtatDevTitres(const std::vector<LigneEditionTitre>& lignes,
                                                   const OptionsEtatTitre& options, const TEntetePage& entete);

class TdmEtatDevSoldeCompteTitre : public handover::TdmPassationMod {
  public:
    TdmEtatDevSoldeCompteTitre(TdmMain& dm, const SessionContext& contexte, int origine = 1);

    std::int64_t CompteCourant = 0;
    int Origine = 1;

    // The accounts with a debit balance (credit or nil ones are never listed), after the title check
    // in its own short transaction; the document tab only those whose tickets make the balance.
    std::vector<CompteDevTitre> SelectionnerComptes(OngletDevTitre onglet);
    std::vector<TOperationDevTitre> ChargerOperations(bool verrouiller = false);
    // In one transaction: the account locked, the lines read again against `lues` (240), the debit
    // balance read again against the lines' total (510), then the lines by state; the development is
    // created at the first save and kept when its lines are deleted. On refusal the lines stay.
    ResultatDevTitre EnregistrerOperations(std::vector<TOperationDevTitre>& lignes,
                                           const std::vector<TOperationDevTitre>& lues);
    QDate DateEtat(int origine);
    std::vector<LigneEditionTitre> SelectionnerEdition(bool seul);
    // 509 when nothing is left to print; the flag once printing completed, for each development still
    // agreeing with its account.
    int Editer(bool seul, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);

  private:
    std::vector<CompteDevTitre> lireComptes(bool document, std::int64_t seulCompte = 0);
};

}  // namespace qor::ledrin::developments
