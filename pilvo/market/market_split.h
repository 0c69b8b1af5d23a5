#pragma once
// The split of one expense document over the procurement nomenclature: lines of (heading, procedure,
// forecast flag, amount), in the order they were entered, that add up to the document's amount. A
// line on the forecast ("O") may not take its pair beyond the validated forecast's threshold: a
// special profile may after confirming (the line then remembers it), any other user is refused.
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor::pilvo::market {

class TdmAffectationMarche;

class TLigneAffectationMarche : public TItem {
  public:
    TLigneAffectationMarche() = default;

    std::int64_t NomenclatureMarcheId() const { return FNomenclatureMarcheId; }
    std::int64_t RubriqueMarcheId() const { return FRubriqueMarcheId; }
    std::int64_t ProcedureAchatId() const { return FProcedureAchatId; }
    const QString& EPCP() const { return FEPCP; }
    Currency Montant() const { return FMontant; }
    // The amount of the source line that bounds this one; -1 for none.
    Currency MontantReference() const { return FMontantReference; }
    // The user already accepted this line's overrun of the forecast threshold.
    bool DepassementAccepte() const { return FDepassementAccepte; }

    void SetNomenclatureMarcheId(std::int64_t v) { FNomenclatureMarcheId = v; }
    void SetRubriqueMarcheId(std::int64_t v) { FRubriqueMarcheId = v; }
    void SetProcedureAchatId(std::int64_t v) { FProcedureAchatId = v; }
    void SetEPCP(const QString& v) { FEPCP = v; }
    void SetMontant(Currency v) { FMontant = v; }
    void SetMontantReference(Currency v) { FMontantReference = v; }
    void SetDepassementAccepte(bool v) { FDepassementAccepte = v; }

    // Every field copied from another line; EConvertError for another class.
    void Assign(const TItem& source) override;
    std::unique_ptr<TLigneAffectationMarche> Copier() const;

    // Passes a line off the forecast, an overrun already accepted, or an amount within what the
    // forecast still allows the document (`type` and `documentId` of a saved document, "" and -1 for
    // a new one). Beyond it a special user is asked and OK accepts (remembered); anyone else is told
    // he may not, and the line is refused.
    bool ControleSeuil(TdmAffectationMarche& dm, const QString& type, std::int64_t documentId);

  private:
    std::int64_t FNomenclatureMarcheId = 0;
    std::int64_t FRubriqueMarcheId = 0;
    std::int64_t FProcedureAchatId = 0;
    QString FEPCP;
    Currency FMontant;
    Currency FMontantReference;
    bool FDepassementAccepte = false;
};

class TAffectationMarche : public TItemList {
  public:
    TAffectationMarche();

    // An empty line appended.
    TLigneAffectationMarche& Ajouter();
    // A copy of every line of the source appended, in order.
    void AjouterCopie(const TAffectationMarche& source);
    // The split of the dataset's rows from the current one to its end (fields Nomenclature_Marche_id,
    // Rubrique_marche_id, Procedure_achat_id, EPCP, Montant); no bound, nothing accepted.
    void ChargerDepuis(db::Dataset& lignes);
    // The same from the first rows of both datasets, each line bounded by the reference's Montant at
    // the same position; stops with the shorter one. Both may be the same dataset.
    void ChargerAvecReference(db::Dataset& lignes, db::Dataset& reference);

    Currency GetTotal() const;
    Currency GetTotalReference() const;
    // Every line's control in order, stopping at the first refusal; true when all pass.
    bool ControleSeuils(TdmAffectationMarche& dm, const QString& type, std::int64_t documentId);
    // The first line with the same heading, procedure and forecast flag; -1 when none.
    int ChercherLigne(std::int64_t rubriqueId, std::int64_t procedureId, const QString& epcp) const;
    TLigneAffectationMarche& GetLigne(int index) const { return Item<TLigneAffectationMarche>(index); }

  private:
    TLigneAffectationMarche& ajouterLigne(db::Dataset& lignes);
};

}  // namespace qor::pilvo::market
