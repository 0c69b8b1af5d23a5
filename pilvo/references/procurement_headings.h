#pragma once
// The procurement headings (RUBRIQUES_MARCHES) of the establishment: a code (at most 8 characters,
// unique per establishment), a label and a category, "F" supplies, "S" services, "T" works. Crossed
// with the purchase procedures they form the nomenclature entries, so a heading an entry uses is not
// deleted. The heading list, the market line dialog and the forecast dialog share one module while
// any of them is open (Acquerir).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor::pilvo::references {

class TdmRubriqueMarche : public TCDataModule {
  public:
    TdmRubriqueMarche(TdmMain& dm, const SessionContext& session);
    ~TdmRubriqueMarche() override;

    // The module the windows of this session share; null when none holds it.
    static std::shared_ptr<TdmRubriqueMarche> Acquerir(TdmMain& dm, const SessionContext& session);
    static std::shared_ptr<TdmRubriqueMarche> Partage();

    db::Query& tqGrilleVisu;

    // The list (`filtre` 1: only `categorie`; `ordre` 0 category, code, label; 1 code, label; other: none).
    void OuvrirGrille(int filtre, int ordre, const QString& categorie);
    std::int64_t GetRubriqueIdCourante();
    void PositionnerRubrique(std::int64_t id);
    // The row to show after a deletion: the next one, the previous one after the last.
    void Suivant();

    std::int64_t GetRubriqueId(const QString& code);
    // A new heading of the establishment: its id; -1 when the code exists already (logged). Any other
    // database error is logged and raises EDBMAJImpossible "Erreur à la création de la rubrique : " with
    // the server's message.
    std::int64_t AjouterRubriqueMarche(const QString& code, const QString& libelle, const QString& categorie);
    // A heading as the base holds it now (`existe` false when none has that code), with what its
    // modification will compare remembered in `empreinte`.
    struct RubriqueLue {
        bool existe = false;
        QString libelle;
        QString categorie;
    };
    RubriqueLue ChargerRubrique(const QString& code, EmpreinteEnregistrement& empreinte);
    // Only the label changes, inside the caller's transaction. The heading must still be what
    // `chargee` holds (ChargerRubrique; null when nothing was loaded): EEnregistrementModifie (229)
    // otherwise, nothing written. EDBMAJImpossible "Mise à jour de la rubrique impossible" on failure.
    void ModifierRubriqueMarche(const QString& code, const QString& libelle, const EmpreinteEnregistrement* chargee);
    // EDBMAJImpossible "Suppression de la rubrique impossible" on failure (a nomenclature entry uses it).
    void SupprimerRubriqueMarche(std::int64_t id);
    // Some nomenclature entry uses the heading; false when the count itself fails (logged).
    bool rechercheNomenclature(std::int64_t id);

    bool EnTransaction(const std::function<bool()>& travail);

  private:
    TdmMain& main_;
    SessionContext session_;
};

// "F", "S", "T" for the combo's items 0, 1, 2; the item of a letter (-1 for another).
QString LettreCategorie(int index);
int IndexCategorie(const QString& lettre);

}  // namespace qor::pilvo::references
