// The supplies inventory: the class-3 accounts to justify, the justification lines of one account
// (justified outside the system by a global value "H", or here by quantity and unit value "G"), their
// save in one transaction, the lines the statement prints, and the flag of the handover under way.
#pragma once

#include <cstdint>
#include <vector>

#include <memory>

#include "framework/report_heading.h"
#include "framework/record_fingerprint.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::handover {

// One justification line in memory; `etat` the update state (0 new, 1 deleted, 2 modified, 3 unchanged).
struct TLignesJustif {
    std::int64_t inventaireId = -1;
    std::int64_t compteReferenceId = 0;
    QString numero, libelle, designation, observations;
    QChar typeJustif = QLatin1Char('H');
    Currency valeurGlobale;
    QString unite;
    Currency nombre, valeurUnitaire, valeurTotale;
    std::uint8_t etat = 0;
};

// A reference account the list offers, with the count of its lines.
struct CompteInventaire {
    std::int64_t compteReferenceId = 0;
    QString numero, libelle;
    int lignes = 0;
};

// A line of the printed statement.
struct LigneInventaireEdition {
    std::int64_t compteReferenceId = 0, inventaireId = 0;
    QString numero, designation, unite, observations;
    Currency nombre, valeurUnitaire, valeurGlobale;
};

struct ResultatInventaire {
    bool enregistre = false;
    int message = 0;  // 240: a line was deleted by another user
    QString texte;
};

// A "G" line's value: quantity times unit value, kept at four decimals, rounded to nearest.
Currency CalculerValeurTotale(Currency nombre, Currency valeurUnitaire);

// What the statement's signature blocks name (ordinary document only).
struct SignaturesInventaire {
    bool estAgence = false;
    QString ville, comptable, gestionnaire, chefEtablissement;
};

// The statement: a line per inventory line, "Total par compte" after each account's last line, the
// running total carried from page to page ("Report", "A Reporter"), "Total Général"; the signature
// blocks for an ordinary document (origin 1).
std::unique_ptr<report::Report> CreerEtatInventaire(const std::vector<LigneInventaireEdition>& lignes, int origine,
                                                    const QDate& date, const TEntetePage& entete,
                                                    const SignaturesInventaire& signatures);

class TdmInventaireAPPRO : public TdmPassationMod {
  public:
    using TdmPassationMod::TdmPassationMod;

    std::vector<CompteInventaire> DefinirRequeteGrilleVisu();
    std::vector<LigneInventaireEdition> RechercherDonnneesReport();
    bool RechercherExistanceInventaire(std::int64_t id);
    std::vector<TLignesJustif> ChargerLignesJustif(std::int64_t compteReferenceId);
    // Writes the lines by their state in one transaction; the lines of a deleted stored row are
    // refused whole (message 240). Only a committed save moves the lines' states; on any failure
    // the list is as it was, so the dialog keeps it.
    // The lines of the account last loaded are also compared with what they were at the load: a line
    // another workstation changed or added since refuses the save the same way.
    ResultatInventaire EnregistrerLignesJustif(std::vector<TLignesJustif>& lignes);
    // The working date for an ordinary document, the justification date of the handover under way.
    QDate DateInventaire(int origine);
    // Printed to the end: the flag of the handover under way.
    void MajFlagInventaire();
    // Prints through `apercu`; the flag only when printing completed.
    void Imprimer(int origine, const TEntetePage& entete, const SignaturesInventaire& signatures,
                  const ledger::TApercu& apercu, bool* imprime = nullptr);

  private:
    // The account whose lines the justification dialog loaded, and what they were then.
    std::int64_t compteCharge_ = -1;
    EmpreinteEnregistrement empreinte_;
};

}  // namespace qor::ledrin::handover
