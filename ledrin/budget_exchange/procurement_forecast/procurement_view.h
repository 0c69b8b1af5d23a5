#pragma once
// The public-procurement forecast of the establishment as general accounting received it: each
// heading's forecast, mandated amount and what remains, selected by category or heading, sorted by
// category or heading, and its print "ETAT PREVISIONNEL DE LA COMMANDE PUBLIQUE". Read only.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

struct LigneCommandePublique {
    long long id = 0;
    QString categorie, rubriqueLibelle, rubrique, libelle;
    Currency prevu, mandate, disponible;
};

class TdmVisuCommandePublique {
  public:
    enum Selection { Tout = 0, UneCategorie = 1, UneRubrique = 2 };
    enum Tri { ParCategorie = 0, ParRubrique = 1 };

    TdmVisuCommandePublique(TdmMain& dm, const SessionContext& ctx);

    // The values the selection offers: none for "Tout", the three categories, or each distinct
    // "<RUBRIQUE> - <LIBELLE>" by heading.
    QStringList RemplirValeursSelection(Selection selection);
    // The grid's rows for the selection and the value chosen (its index in RemplirValeursSelection),
    // and the print's rows (the same selection, by category). Raises EQorError "LEDRIN : Echec à la
    // lecture des nomenclatures de marchés. [...]." when the base cannot be read.
    void ExecReqGrilleVisu(Selection selection, int valeur, Tri tri);
    const std::vector<LigneCommandePublique>& Grille() const { return grille_; }
    const std::vector<LigneCommandePublique>& Impression() const { return impression_; }
    // "(version n°<n> votée par le CA le <date>)"; empty when it cannot be read.
    QString GetVersionTxt();

  private:
    std::vector<LigneCommandePublique> lire(const QString& condition, const db::NamedValues& valeurs,
                                            const QString& ordre);
    TdmMain& dm_;
    SessionContext ctx_;
    std::vector<QString> rubriques_;  // the headings behind the values of "Une rubrique"
    std::vector<LigneCommandePublique> grille_, impression_;
};

// The print of the forecast: a group per category, the version text in the heading.
std::unique_ptr<report::Report> CreerEtatCommandePublique(const std::vector<LigneCommandePublique>& lignes,
                                                          const QString& version, const TEntetePage& entete);

}  // namespace qor::ledrin::budget_exchange
