#pragma once
// The statements of the purchase forecast ("Commande Publique"): the forecast statement of a version
// in its four kinds ("T" the version in preparation, "P" the validated one, "A" an archived one, "R"
// the recap of what was used), the comparative table with its recap over every procedure, and the
// expense breakdown. Each is computed from the base into rows held in memory, then laid out as a
// report of platform/report; nothing is written.
//
// A forecast statement has one row per heading and one column per purchase procedure of the
// establishment (seven at most; an eighth procedure's amounts count only in the row's total). The
// category totals add the amounts themselves, so a negative cell counts as negative.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::procurement_forecast {

// The establishment's procedures in id order, padded with "0" to seven entries.
struct TTableProcedures {
    QStringList ids, libelles, abreges;
};

// One row of the forecast statement.
struct TLigneEtatPrev {
    QString categorie;        // "Fournitures", "Services", "Travaux" (empty for another letter)
    QString libelleRubrique;  // code " - " label
    std::array<std::optional<Currency>, 7> procedures;  // none: the heading has no line there
    Currency total;
};

// One row of the comparative table's recap (a heading over every procedure).
struct TLigneRecapTC {
    QString categorie, rubrique;
    Currency previsionnel, engage, engageNP, liquide, liquideNP, mandate, mandateNP, disponible, total;
};

// One row of the expense breakdown: blank cells are absent.
struct TLigneVentilation {
    std::optional<Currency> previsionnel, engage, liquide, mandate, reverse, disponible;
};

class TdmEditionCommandePublique : public TCDataModule {
  public:
    TdmEditionCommandePublique(TdmMain& dm, const SessionContext& session);
    ~TdmEditionCommandePublique() override;

    db::Query& qrImpEP;
    db::Query& qrImpTC;

    // Opens the lines in the sort's order (0 category, heading, procedure; 1 heading, procedure;
    // 2 procedure, heading; 3 procedure id, category, heading, and then also qrImpTC by category,
    // heading, procedure).
    void RequeteImpEtatPrev(const TRequeteLignes& requete, int tri, std::int64_t version);
    void ChargerListeProcedures();
    const TTableProcedures& Procedures() const { return procedures_; }

    // The rows of the forecast statement from qrImpEP ("R": amount used on and outside the forecast,
    // other kinds: the forecast amount).
    std::vector<TLigneEtatPrev> remplirPipelineEtatPrev(const QString& type);
    // "Pour la catégorie : Travaux, trié par catégorie." and the like, from the last line read.
    QString InitSousTitre(int tri, int selection) const;
    static QString Titre(const QString& type, const QString& libelleVersion);
    // The titles of the seven procedure columns: procedure n's short label (its label when it has
    // none) over column n, whose amounts are its own; past the establishment's procedures, the form's
    // titles ("MAPNF", "MAPA+PA", "MAPA+PF", "MAPFO", "Groupements" over "commandes", "Procédure 1",
    // "Procédure 2").
    static QStringList TitresProcedures(const TTableProcedures& procedures);

    // The forecast statement laid out (all its reads on one snapshot).
    std::unique_ptr<report::Report> InitialiseEtatPrev(const TRequeteLignes& requete, const QString& type,
                                                       const QString& libelleVersion, std::int64_t version, int tri,
                                                       int selection, const TEntetePage& entete);

    // The comparative table and its recap (null when the selection is one procedure: the notes then
    // close the table itself).
    struct TableauComparatif {
        std::unique_ptr<report::Report> tableau, recap;
    };
    TableauComparatif InitialiseTabComp(const TRequeteLignes& requete, int selection, std::int64_t version,
                                        const TEntetePage& entete);
    std::vector<TLigneRecapTC> remplirPipelineRecapTabComp();

    // The expense breakdown: the seven rows, and the report.
    std::array<TLigneVentilation, 7> remplirPipelineVentDepenses(std::int64_t version);
    std::unique_ptr<report::Report> InitialiseVentDep(std::int64_t version, const TEntetePage& entete);

    // The text with every character dropped but digits, letters a-z, A-Z and ".".
    static QString EpureChaineFormateeBis(const QString& texte);

  private:
    TdmMain& main_;
    SessionContext session_;
    TTableProcedures procedures_;
    QString categorieCourante_, rubriqueCourante_, procedureCourante_;

    db::Connection& c() { return main_.MyConnection(); }
    Currency sommeVentilation(const QString& sql);
    // The amounts of a statement giving (range, mandated, amount) rows: ranges 0 to 2, then mandated.
    std::array<Currency, 6> sommesParTranche(const QString& sql);
};

}  // namespace qor::pilvo::procurement_forecast
