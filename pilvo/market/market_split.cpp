/*
 * Builds a document's split from dataset rows, copies, totals and searches it, and checks its
 * lines against the forecast threshold. Both loaders empty the list and pass each row through
 * ajouterLigne, so a line starts with no bound and no accepted overrun; the loader with a
 * reference then sets the bound. ControleSeuils runs ControleSeuil line by line, which asks the
 * given TdmAffectationMarche what is still available. An accepted overrun is kept on the line, so
 * checking that line again does not ask again.
 */
#include "pilvo/market/market_split.h"

#include "framework/message_dialog.h"
#include "pilvo/market/market_assignment.h"

namespace qor::pilvo::market {

namespace {

// Only trailing spaces go: "O  " gives "O", and a text of spaces gives an empty one. The forecast
// flag is compared exactly, so a padded "O" would pass for a line off the forecast.
QString sansBlancsFinaux(const QString& texte) {
    qsizetype n = texte.size();
    while (n > 0 && texte.at(n - 1).isSpace()) --n;
    return texte.left(n);
}

}  // namespace

void TLigneAffectationMarche::Assign(const TItem& source) {
    // The pointer form of the cast gives null for another class instead of throwing, which leaves
    // that case to the base class.
    const auto* ligne = dynamic_cast<const TLigneAffectationMarche*>(&source);
    if (ligne == nullptr) {
        TItem::Assign(source);
        return;
    }
    FID = ligne->FID;
    FNomenclatureMarcheId = ligne->FNomenclatureMarcheId;
    FRubriqueMarcheId = ligne->FRubriqueMarcheId;
    FProcedureAchatId = ligne->FProcedureAchatId;
    FEPCP = ligne->FEPCP;
    FMontant = ligne->FMontant;
    FMontantReference = ligne->FMontantReference;
    // The acceptance travels with the copy, so a copied line that was accepted passes
    // ControleSeuil without a new question.
    FDepassementAccepte = ligne->FDepassementAccepte;
}

// Goes through Assign, so a new field has to be added there to reach the copies.
std::unique_ptr<TLigneAffectationMarche> TLigneAffectationMarche::Copier() const {
    auto copie = std::make_unique<TLigneAffectationMarche>();
    copie->Assign(*this);
    return copie;
}

bool TLigneAffectationMarche::ControleSeuil(TdmAffectationMarche& dm, const QString& type, std::int64_t documentId) {
    if (FEPCP != QLatin1String("O") || FDepassementAccepte) return true;
    const Currency disponible = dm.GetDisponibleSeuil(FRubriqueMarcheId, FProcedureAchatId, documentId, type);
    // Reaching the limit exactly is allowed: with 1000 available, 1000 passes and 1000.01 does
    // not.
    if (FMontant <= disponible) return true;
    const QString rubrique = dm.GetLibelleRubrique(FRubriqueMarcheId);
    const QString procedure = dm.GetLibelleProcedure(FProcedureAchatId);
    if (dm.UtilisateurSpecial()) {
        const int reponse = MessageDlgQOR(QStringLiteral("ATTENTION :Dépassement du seuil prévu dans l'E.P.A. \r"
                                                         "pour la rubrique : ") +
                                              rubrique + QStringLiteral("\ret la procédure : ") + procedure,
                                          mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0);
        // Cancelling leaves the flag unset, so the next check asks again.
        if (reponse != mrOk) return false;
        FDepassementAccepte = true;
        return true;
    }
    MessageDlgQOR(QStringLiteral("Vous n'êtes pas autorisé à dépasser le seuil prévu dans l'E.P.A. \r(rubrique : ") +
                      rubrique + QStringLiteral("\r procédure : ") + procedure + QStringLiteral(")"),
                  mtWarning, mbOKOnly, 0);
    return false;
}

TAffectationMarche::TAffectationMarche() : TItemList(TItemClass::Of<TLigneAffectationMarche>()) {}

TLigneAffectationMarche& TAffectationMarche::Ajouter() { return static_cast<TLigneAffectationMarche&>(Add()); }

void TAffectationMarche::AjouterCopie(const TAffectationMarche& source) {
    for (int i = 0; i < source.Count(); ++i) AddItem(source.GetLigne(i).Copier());
}

// Reads the current row without moving the dataset; the loaders do the advancing.
TLigneAffectationMarche& TAffectationMarche::ajouterLigne(db::Dataset& lignes) {
    TLigneAffectationMarche& l = Ajouter();
    l.SetNomenclatureMarcheId(lignes.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsLargeInt());
    l.SetRubriqueMarcheId(lignes.FieldByName(QStringLiteral("Rubrique_marche_id")).AsLargeInt());
    l.SetProcedureAchatId(lignes.FieldByName(QStringLiteral("Procedure_achat_id")).AsLargeInt());
    l.SetEPCP(sansBlancsFinaux(lignes.FieldByName(QStringLiteral("EPCP")).AsString()));
    l.SetMontant(lignes.FieldByName(QStringLiteral("Montant")).AsCurrency());
    l.SetMontantReference(Currency::fromUnits(-1));
    l.SetDepassementAccepte(false);
    return l;
}

void TAffectationMarche::ChargerDepuis(db::Dataset& lignes) {
    Clear();
    for (; !lignes.Eof(); lignes.Next()) ajouterLigne(lignes);
}

void TAffectationMarche::ChargerAvecReference(db::Dataset& lignes, db::Dataset& reference) {
    Clear();
    lignes.First();
    reference.First();
    while (!lignes.Eof() && !reference.Eof()) {
        // Read the bound first: with one dataset for both, the row is the same.
        const Currency borne = reference.FieldByName(QStringLiteral("Montant")).AsCurrency();
        ajouterLigne(lignes).SetMontantReference(borne);
        lignes.Next();
        // With one dataset for both, a second Next would skip every other row, loading rows 1, 3,
        // 5 and so on.
        if (&reference != &lignes) reference.Next();
    }
}

Currency TAffectationMarche::GetTotal() const {
    Currency total;
    for (int i = 0; i < Count(); ++i) total += GetLigne(i).Montant();
    return total;
}

// Sums the bounds as stored, -1 included, so the result is a real total when the lines come from
// ChargerAvecReference.
Currency TAffectationMarche::GetTotalReference() const {
    Currency total;
    for (int i = 0; i < Count(); ++i) total += GetLigne(i).MontantReference();
    return total;
}

bool TAffectationMarche::ControleSeuils(TdmAffectationMarche& dm, const QString& type, std::int64_t documentId) {
    // Lines accepted before a refusal keep their acceptance, so a new run does not ask about them
    // again.
    for (int i = 0; i < Count(); ++i)
        if (!GetLigne(i).ControleSeuil(dm, type, documentId)) return false;
    return true;
}

int TAffectationMarche::ChercherLigne(std::int64_t rubriqueId, std::int64_t procedureId, const QString& epcp) const {
    for (int i = 0; i < Count(); ++i) {
        const TLigneAffectationMarche& l = GetLigne(i);
        if (l.RubriqueMarcheId() == rubriqueId && l.ProcedureAchatId() == procedureId && l.EPCP() == epcp) return i;
    }
    return -1;
}

}  // namespace qor::pilvo::market
