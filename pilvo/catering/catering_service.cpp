/*
 * Keeps the budget of one establishment's meals service in memory: revenues shared over operating
 * charges, other revenues, expenses, and their imputations to a domain and activity. Charger reads
 * the stored rows into working tables, the write and delete methods edit these, Recalculer derives
 * charge amounts, totals and the recap, and Enregistrer writes the result in one transaction if
 * the stored version is still the one loaded. A line holds its working values v beside an optional
 * budget copy b, which the edits leave alone. Tables are sorted again after a write, so callers
 * must go on with the index it returns.
 */
#include "pilvo/catering/catering_service.h"

#include <algorithm>
#include <map>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor::pilvo::catering {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

// Lets an optional text reach the database as NULL instead of an empty string.
db::Value texteOuNull(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }

// Texts are trimmed as they are read, so codes and labels can be compared and used as keys without
// their padding.
QString texte(db::Query& r, const char* colonne) { return r.FieldByName(QString::fromLatin1(colonne)).AsString().trimmed(); }
int entier(db::Query& r, const char* colonne) { return r.FieldByName(QString::fromLatin1(colonne)).AsInteger(); }
std::int64_t id(db::Query& r, const char* colonne) { return r.FieldByName(QString::fromLatin1(colonne)).AsLargeInt(); }
Currency montant(db::Query& r, const char* colonne) { return r.FieldByName(QString::fromLatin1(colonne)).AsCurrency(); }
// Any DRAVO other than N, an empty one included, makes the row a budget copy; a working row has to
// carry the letter itself.
bool copieBudget(db::Query& r) { return texte(r, "DRAVO").toUpper() != QLatin1String("N"); }

// The share of a stored row: an amount per unit when its amount is set, else a rate when its rate is.
TPart partLue(Currency mt, Currency taux) {
    // The amount wins when both columns are set: 2.50 with a rate of 40 is read as 2.50 per unit.
    // Two zeros give an empty share, which is also the pair the save writes for an empty one.
    if (!mt.isZero()) return TPart{TypePart::Montant, mt};
    if (!taux.isZero()) return TPart{TypePart::Taux, taux};
    return {};
}

// Labels and codes count as equal whatever their case or outer spaces, so "Gaz " matches "gaz".
bool memeTexte(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

}  // namespace

// An empty share gives an empty text rather than a zero, and only a rate carries the percent sign.
QString TextePart(const TPart& part, int decimales) {
    if (part.Vide()) return {};
    const QString t = formatAmount(part.valeur, decimales);
    return part.type == TypePart::Taux ? t + QStringLiteral(" %") : t;
}

TdmSRH::TdmSRH(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// ---- loading ----

void TdmSRH::Charger(bool calculer) {
    // The service row comes first because the other queries filter on its identifier.
    // Compatibility rules are read even when the establishment has no service. serie_ is not reset
    // here, so serial numbers keep growing from one load to the next.
    LireSRH();
    ChargerCompatibilites();
    recRat_.clear();
    recAut_.clear();
    depChg_.clear();
    depAut_.clear();
    imp_.clear();
    charges_.clear();
    recettesSupprimees_.clear();
    depensesSupprimees_.clear();
    imputationsSupprimees_.clear();
    // A snapshot taken before the load would bring back imputations of the old tables if it were
    // cancelled afterwards.
    instantane_.reset();
    if (ExisteService()) {
        auto r = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT SRH_CHGFCT_ID, LIBELLE FROM SRH_CHGFCT WHERE SRH_ID = :SRH AND "
                                                  "DRAVO = 'N' AND TYPE_CHGFCT = 1 ORDER BY INDEX_CHG, SRH_CHGFCT_ID"),
                                   {{"SRH", srhId_}});
        // The shared charges must be known before the revenues: their number sizes each line's
        // parts and their order gives the column of each share.
        for (r->First(); !r->Eof(); r->Next()) charges_.push_back({id(*r, "SRH_CHGFCT_ID"), texte(*r, "LIBELLE")});
        ChargerRecettes();
        ChargerDepenses();
        ChargerImputations();
    }
    if (calculer) Recalculer();
}

// Falls back to -1, no calculation flag and version 0 when the establishment has no row. With
// several rows the lowest SRH_ID is taken.
void TdmSRH::LireSRH() {
    srhId_ = -1;
    calcCnmpr_ = false;
    version_ = 0;
    auto r = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT SRH_ID, CALC_CNMPR, VERSION_SAISIE FROM SRH WHERE ETABLISSEMENT_ID = :E "
                                              "ORDER BY SRH_ID LIMIT 1"),
                               {{"E", session_.etablissementId}});
    if (r->IsEmpty()) return;
    srhId_ = id(*r, "SRH_ID");
    calcCnmpr_ = texte(*r, "CALC_CNMPR").left(1).toUpper() == QLatin1String("O");
    // Enregistrer compares this version with the stored one to detect a save made by someone else
    // since the load.
    version_ = id(*r, "VERSION_SAISIE");
}

// Reads both kinds of revenue in one pass, then the shares. The query sorts working rows before
// budget copies, so a copy finds its working line already in place; one without a partner is
// dropped.
void TdmSRH::ChargerRecettes() {
    auto r = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT R.SRH_RECETTE_ID, R.TYPE_RECETTE, R.LIBELLE, R.CREDNOU, R.NBRREPASJOUR, R.NBRJOURS, R.PRIXUNIT, "
                       "R.NOMBRE, R.MONTANT, D.CODE AS DOMAINE, A.CODE AS ACTIVITE, CR.NUMERO AS COMPTE, R.INDEX_ID, R.DRAVO "
                       "FROM SRH_RECETTES R LEFT JOIN DOMAINES D ON D.DOMAINE_ID = R.DOMAINE_ID "
                       "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = R.ACTIVITE_ID "
                       "LEFT JOIN COMPTES C ON C.COMPTE_ID = R.COMPTE_ID "
                       "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE R.SRH_ID = :SRH ORDER BY R.DRAVO <> 'N', R.INDEX_ID, R.SRH_RECETTE_ID"),
        {{"SRH", srhId_}});
    // Working lines by their pairing index; a line created here (index 0) has no budget copy.
    std::map<std::int64_t, std::pair<TTable, std::size_t>> parIndex;
    // Holds positions in recRat_, as parIndex does, so neither table may be sorted before the
    // shares are attached.
    std::map<std::int64_t, std::size_t> ratParId;
    const std::size_t n = charges_.size();
    for (r->First(); !r->Eof(); r->Next()) {
        // Type A goes to the other revenues; every other type is treated as a revenue with meals
        // and shares.
        const bool rationnaire = texte(*r, "TYPE_RECETTE").toUpper() != QLatin1String("A");
        const std::int64_t index = id(*r, "INDEX_ID");
        if (rationnaire) {
            TValeursRecRat v;
            v.typeRecette = texte(*r, "TYPE_RECETTE").toUpper();
            v.libelle = texte(*r, "LIBELLE");
            v.nbRepasJour = entier(*r, "NBRREPASJOUR");
            v.nbJours = entier(*r, "NBRJOURS");
            v.prixUnit = montant(*r, "PRIXUNIT");
            v.nombre = entier(*r, "NOMBRE");
            v.montant = montant(*r, "MONTANT");
            v.domaine = texte(*r, "DOMAINE");
            v.activite = texte(*r, "ACTIVITE");
            v.compte = texte(*r, "COMPTE");
            // One empty share for each shared charge, so parts[k] lines up with charges_[k] even
            // where no share is stored.
            v.parts.assign(n, TPart{});
            if (!copieBudget(*r)) {
                recRat_.push_back({v, std::nullopt, id(*r, "SRH_RECETTE_ID"), ++serie_});
                ratParId[recRat_.back().id] = recRat_.size() - 1;
                // Index 0 means unpaired. It must stay out of the map, or unrelated lines would
                // all meet under the same key.
                if (index > 0) parIndex[index] = {TTable::RecRat, recRat_.size() - 1};
            } else if (auto p = parIndex.find(index); index > 0 && p != parIndex.end() && p->second.first == TTable::RecRat) {
                recRat_[p->second.second].b = v;
            }
        } else {
            // Same pairing as above, but the table kept in parIndex must match as well, so that a
            // copy is not attached to a line of the other kind.
            TValeursRecAut v;
            v.libelle = texte(*r, "LIBELLE");
            v.credNou = texte(*r, "CREDNOU").toUpper();
            v.montant = montant(*r, "MONTANT");
            v.domaine = texte(*r, "DOMAINE");
            v.activite = texte(*r, "ACTIVITE");
            v.compte = texte(*r, "COMPTE");
            if (!copieBudget(*r)) {
                recAut_.push_back({v, std::nullopt, id(*r, "SRH_RECETTE_ID"), ++serie_});
                if (index > 0) parIndex[index] = {TTable::RecAut, recAut_.size() - 1};
            } else if (auto p = parIndex.find(index); index > 0 && p != parIndex.end() && p->second.first == TTable::RecAut) {
                recAut_[p->second.second].b = v;
            }
        }
    }
    // The shares: the working ones of each working revenue, the budget ones beside them.
    std::map<std::int64_t, std::size_t> colonne;
    // Maps a charge identifier to its column in parts, which follows the order of charges_ and not
    // that of the share rows.
    for (std::size_t k = 0; k < n; ++k) colonne[charges_[k].id] = k;
    auto p = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT P.SRH_RECETTE_ID, P.SRH_CHGFCT_ID, P.MONTANT, P.TAUX, P.DRAVO FROM "
                                              "SRH_RECETTES_CHGFCT P JOIN SRH_RECETTES R ON R.SRH_RECETTE_ID = "
                                              "P.SRH_RECETTE_ID WHERE R.SRH_ID = :SRH AND R.DRAVO = 'N'"),
                               {{"SRH", srhId_}});
    for (p->First(); !p->Eof(); p->Next()) {
        const auto l = ratParId.find(id(*p, "SRH_RECETTE_ID"));
        const auto k = colonne.find(id(*p, "SRH_CHGFCT_ID"));
        // Shares of a charge that is not among the shared ones, or of a revenue that was not
        // loaded with shares, have no column to go to.
        if (l == ratParId.end() || k == colonne.end()) continue;
        TLigneRecRat& ligne = recRat_[l->second];
        const TPart part = partLue(montant(*p, "MONTANT"), montant(*p, "TAUX"));
        // Budget shares hang on the working revenue's identifier and are told apart by their own
        // DRAVO. They are kept only if the revenue itself has a budget copy.
        if (!copieBudget(*p)) ligne.v.parts[k->second] = part;
        else if (ligne.b) ligne.b->parts[k->second] = part;
    }
    // Sorting comes last because the maps above hold positions that it makes stale.
    Trier(TTable::RecRat);
    Trier(TTable::RecAut);
}

// Loads charges and other expenses into lines of one type, told apart by the sign of idDep: charge
// 12 becomes -12, expense 12 stays 12. Imputations refer to their owner by that signed number, so
// the two identifier ranges may overlap.
void TdmSRH::ChargerDepenses() {
    auto c = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT SRH_CHGFCT_ID, LIBELLE, MONTANT, INDEX_CHG, DRAVO FROM SRH_CHGFCT WHERE "
                                              "SRH_ID = :SRH AND COALESCE(TYPE_CHGFCT, 0) <> 0 "
                                              "ORDER BY DRAVO <> 'N', INDEX_CHG, SRH_CHGFCT_ID"),
                               {{"SRH", srhId_}});
    std::map<std::int64_t, std::size_t> parIndex;
    for (c->First(); !c->Eof(); c->Next()) {
        const TValeursDep v{texte(*c, "LIBELLE"), montant(*c, "MONTANT")};
        const std::int64_t index = id(*c, "INDEX_CHG");
        if (!copieBudget(*c)) {
            const std::int64_t ident = id(*c, "SRH_CHGFCT_ID");
            // The owner key is negated while id keeps the stored identifier. Charges of type 0 are
            // left out by the query; their amount is calculated as F and written by
            // EnregistrerDepenses.
            depChg_.push_back({-ident, v, std::nullopt, ident, ++serie_});
            if (index > 0) parIndex[index] = depChg_.size() - 1;
        } else if (auto p = parIndex.find(index); index > 0 && p != parIndex.end()) {
            depChg_[p->second].b = v;
        }
    }
    auto d = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT SRH_DEPENSE_ID, LIBELLE, MONTANT, INDEX_ID, DRAVO FROM SRH_DEPENSES WHERE "
                                              "SRH_ID = :SRH ORDER BY DRAVO <> 'N', INDEX_ID, SRH_DEPENSE_ID"),
                               {{"SRH", srhId_}});
    // The expenses have their own index numbers. A leftover charge index would pair a copy with a
    // position in the wrong table.
    parIndex.clear();
    for (d->First(); !d->Eof(); d->Next()) {
        const TValeursDep v{texte(*d, "LIBELLE"), montant(*d, "MONTANT")};
        const std::int64_t index = id(*d, "INDEX_ID");
        if (!copieBudget(*d)) {
            const std::int64_t ident = id(*d, "SRH_DEPENSE_ID");
            depAut_.push_back({ident, v, std::nullopt, ident, ++serie_});
            if (index > 0) parIndex[index] = depAut_.size() - 1;
        } else if (auto p = parIndex.find(index); index > 0 && p != parIndex.end()) {
            depAut_[p->second].b = v;
        }
    }
    Trier(TTable::DepChg);
    Trier(TTable::DepAut);
}

// Rebuilds the signed owner in SQL: the COALESCE gives minus the charge identifier, or the expense
// identifier when the charge is NULL. Only imputations of working charges and expenses are read,
// budget copies after working rows.
void TdmSRH::ChargerImputations() {
    auto r = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT I.SRH_IMPUTATION_ID, COALESCE(-I.SRH_CHGFCT_ID, I.SRH_DEPENSE_ID) AS ID_DEP, "
                       "D.CODE AS DOMAINE, A.CODE AS ACTIVITE, I.MONTANT, I.INDEX_ID, I.DRAVO FROM SRH_IMPUTATIONS I "
                       "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = "
                       "I.ACTIVITE_ID WHERE I.SRH_CHGFCT_ID IN (SELECT SRH_CHGFCT_ID FROM SRH_CHGFCT WHERE SRH_ID = :SRH "
                       "AND DRAVO = 'N') OR I.SRH_DEPENSE_ID IN (SELECT SRH_DEPENSE_ID FROM SRH_DEPENSES WHERE SRH_ID = "
                       ":SRH AND DRAVO = 'N') ORDER BY I.DRAVO <> 'N', I.INDEX_ID, I.SRH_IMPUTATION_ID"),
        {{"SRH", srhId_}});
    // The owner is part of the key because two owners can use the same index number.
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> parIndex;  // (owner, index)
    for (r->First(); !r->Eof(); r->Next()) {
        const TValeursImp v{texte(*r, "DOMAINE"), texte(*r, "ACTIVITE"), montant(*r, "MONTANT")};
        const std::int64_t proprio = id(*r, "ID_DEP"), index = id(*r, "INDEX_ID");
        if (!copieBudget(*r)) {
            imp_.push_back({proprio, v, std::nullopt, id(*r, "SRH_IMPUTATION_ID"), ++serie_});
            if (index > 0) parIndex[{proprio, index}] = imp_.size() - 1;
        } else if (auto p = parIndex.find({proprio, index}); index > 0 && p != parIndex.end()) {
            imp_[p->second].b = v;
        }
    }
    TrierImputations();
}

// Orders by domain, then activity, over all owners together. The lines of one owner are therefore
// not contiguous, and ImputationsDe has to scan the whole table.
void TdmSRH::TrierImputations() {
    std::stable_sort(imp_.begin(), imp_.end(), [](const TLigneImp& a, const TLigneImp& b) {
        return std::pair(a.v.domaine, a.v.activite) < std::pair(b.v.domaine, b.v.activite);
    });
}

// ---- the working tables ----

bool TdmSRH::EstChargeRepartie(std::int64_t chargeId) const {
    // Expects the plain identifier of the charge, not the negated idDep of its line.
    return std::any_of(charges_.begin(), charges_.end(), [&](const TChargeRepartie& c) { return c.id == chargeId; });
}

int TdmSRH::NombreLignes(TTable t) const {
    switch (t) {
        case TTable::RecRat: return static_cast<int>(recRat_.size());
        case TTable::RecAut: return static_cast<int>(recAut_.size());
        case TTable::DepChg: return static_cast<int>(depChg_.size());
        case TTable::DepAut: return static_cast<int>(depAut_.size());
    }
    return 0;
}

// The sorts are stable, so lines with equal keys keep their order. Any position taken before the
// call may be wrong after it.
void TdmSRH::Trier(TTable t) {
    switch (t) {
        case TTable::RecRat:
            std::stable_sort(recRat_.begin(), recRat_.end(), [](const TLigneRecRat& a, const TLigneRecRat& b) {
                // Types sort in descending order, which puts E before C; labels ascend within a
                // type.
                if (a.v.typeRecette != b.v.typeRecette) return a.v.typeRecette > b.v.typeRecette;
                return a.v.libelle < b.v.libelle;
            });
            break;
        case TTable::RecAut:
            std::stable_sort(recAut_.begin(), recAut_.end(),
                             [](const TLigneRecAut& a, const TLigneRecAut& b) { return a.v.libelle < b.v.libelle; });
            break;
        case TTable::DepChg:
        case TTable::DepAut: {
            auto& v = t == TTable::DepChg ? depChg_ : depAut_;
            std::stable_sort(v.begin(), v.end(), [](const TLigneDep& a, const TLigneDep& b) { return a.v.libelle < b.v.libelle; });
            break;
        }
    }
}

namespace {
// Finds a line again after a sort. Labels may repeat and new lines all have the id -1, so the
// serial number is the only reliable mark. Returns -1 when it is absent.
template <class L>
int indexSerie(const std::vector<L>& v, std::int64_t serie) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].serie == serie) return static_cast<int>(i);
    return -1;
}
}  // namespace

// A negative ligne adds a line, otherwise the values of that line are replaced while its budget
// copy, id and serial number stay. Returns the position after sorting; an index past the end
// throws through at().
int TdmSRH::EcrireLigne(int ligne, const TValeursRecRat& valeurs) {
    TValeursRecRat v = valeurs;
    // Brings the shares to one for each shared charge, whatever the caller passed; missing ones
    // are empty and extra ones are cut off.
    v.parts.resize(charges_.size());
    if (ligne < 0) recRat_.push_back({v, std::nullopt, -1, ++serie_});
    else recRat_.at(static_cast<std::size_t>(ligne)).v = v;
    // The serial number has to be taken before the sort, while ligne still points at the line. For
    // a new line it is the value serie_ has just reached.
    const std::int64_t serie = ligne < 0 ? serie_ : recRat_[static_cast<std::size_t>(ligne)].serie;
    Trier(TTable::RecRat);
    return indexSerie(recRat_, serie);
}

int TdmSRH::EcrireLigne(int ligne, const TValeursRecAut& v) {
    if (ligne < 0) recAut_.push_back({v, std::nullopt, -1, ++serie_});
    else recAut_.at(static_cast<std::size_t>(ligne)).v = v;
    const std::int64_t serie = ligne < 0 ? serie_ : recAut_[static_cast<std::size_t>(ligne)].serie;
    Trier(TTable::RecAut);
    return indexSerie(recAut_, serie);
}

// Serves both expense tables; any t other than DepChg falls to the other expenses. idDep matters
// only for a new line, where it must be a fresh positive number such as NouvelIdDepense gives,
// since the save uses it as the row's identifier.
int TdmSRH::EcrireLigne(TTable t, int ligne, std::int64_t idDep, const TValeursDep& v) {
    auto& table = t == TTable::DepChg ? depChg_ : depAut_;
    if (ligne < 0) {
        if (t == TTable::DepChg) return -1;  // charges come from the budget preparation only
        table.push_back({idDep, v, std::nullopt, -1, ++serie_});
    } else {
        table.at(static_cast<std::size_t>(ligne)).v = v;
    }
    const std::int64_t serie = ligne < 0 ? serie_ : table[static_cast<std::size_t>(ligne)].serie;
    Trier(t);
    return indexSerie(table, serie);
}

// Out-of-range indexes are refused here, which lets SupprimerLigne use the index unchecked
// afterwards.
bool TdmSRH::PeutSupprimer(TTable t, int ligne) const {
    if (ligne < 0 || ligne >= NombreLignes(t)) return false;
    const auto i = static_cast<std::size_t>(ligne);
    // The budget-preparation copy of a line stays as received and must keep its working line.
    switch (t) {
        case TTable::RecRat: return !recRat_[i].b.has_value();
        case TTable::RecAut: return !recAut_[i].b.has_value();
        case TTable::DepChg: return false;
        case TTable::DepAut: return !depAut_[i].b.has_value();
    }
    return false;
}

// Removes the line from memory at once and notes its identifier for the next save. The database is
// not touched here.
bool TdmSRH::SupprimerLigne(TTable t, int ligne) {
    if (!PeutSupprimer(t, ligne)) return false;
    const auto i = static_cast<std::size_t>(ligne);
    switch (t) {
        case TTable::RecRat:
            // A line that was never stored has no row to delete, so it leaves no trace in the
            // list.
            if (recRat_[i].id > 0) recettesSupprimees_.push_back(recRat_[i].id);
            recRat_.erase(recRat_.begin() + ligne);
            break;
        case TTable::RecAut:
            if (recAut_[i].id > 0) recettesSupprimees_.push_back(recAut_[i].id);
            recAut_.erase(recAut_.begin() + ligne);
            break;
        case TTable::DepAut: {
            // Copied before the erase, since the line it comes from is about to disappear.
            const std::int64_t proprio = depAut_[i].idDep;
            if (depAut_[i].id > 0) depensesSupprimees_.push_back(depAut_[i].id);
            // Its imputations go with it (the stored ones with the expense, at the save).
            imp_.erase(std::remove_if(imp_.begin(), imp_.end(), [&](const TLigneImp& l) { return l.idDep == proprio; }),
                       imp_.end());
            depAut_.erase(depAut_.begin() + ligne);
            break;
        }
        case TTable::DepChg: return false;
    }
    return true;
}

// ligneCourante excludes the line being edited, so that it does not clash with its own label. With
// -1, as for a new line, the whole table is compared.
bool TdmSRH::LibelleExiste(TTable t, const QString& libelle, int ligneCourante) const {
    auto cherche = [&](const auto& table) {
        for (std::size_t k = 0; k < table.size(); ++k)
            if (static_cast<int>(k) != ligneCourante && memeTexte(table[k].v.libelle, libelle)) return true;
        return false;
    };
    switch (t) {
        case TTable::RecRat: return cherche(recRat_);
        case TTable::RecAut: return cherche(recAut_);
        case TTable::DepChg: return cherche(depChg_);
        case TTable::DepAut: return cherche(depAut_);
    }
    return false;
}

// The identifier is drawn when the expense is created, not at the save, so that imputations can
// refer to it before it has a row.
std::int64_t TdmSRH::NouvelIdDepense() { return dm_.GetNewId(); }

// ---- imputations ----

std::vector<int> TdmSRH::ImputationsDe(std::int64_t idDep) const {
    // Returns positions in imp_, in its sorted order. They hold only until the next write or
    // removal of an imputation.
    std::vector<int> r;
    for (std::size_t k = 0; k < imp_.size(); ++k)
        if (imp_[k].idDep == idDep) r.push_back(static_cast<int>(k));
    return r;
}

Currency TdmSRH::TotalImputations(std::int64_t idDep) const {
    Currency t;
    for (const TLigneImp& l : imp_)
        if (l.idDep == idDep) t += l.v.montant;
    return t;
}

// Works like EcrireLigne: negative adds, otherwise only the values change and the owner stays. The
// returned position is the one after sorting.
int TdmSRH::EcrireImputation(int ligne, std::int64_t idDep, const TValeursImp& v) {
    if (ligne < 0) imp_.push_back({idDep, v, std::nullopt, -1, ++serie_});
    else imp_.at(static_cast<std::size_t>(ligne)).v = v;
    const std::int64_t serie = ligne < 0 ? serie_ : imp_[static_cast<std::size_t>(ligne)].serie;
    TrierImputations();
    return indexSerie(imp_, serie);
}

// The identifier must be noted before the erase, because l refers into the vector.
void TdmSRH::SupprimerImputation(int ligne) {
    const TLigneImp& l = imp_.at(static_cast<std::size_t>(ligne));
    if (l.id > 0) imputationsSupprimees_.push_back(l.id);
    imp_.erase(imp_.begin() + ligne);
}

// An owner may carry a given domain and activity pair once; the same pair under another owner is
// not a duplicate.
bool TdmSRH::ImputationExiste(std::int64_t idDep, const QString& domaine, const QString& activite, int ligneCourante) const {
    for (std::size_t k = 0; k < imp_.size(); ++k)
        if (static_cast<int>(k) != ligneCourante && imp_[k].idDep == idDep && memeTexte(imp_[k].v.domaine, domaine) &&
            memeTexte(imp_[k].v.activite, activite))
            return true;
    return false;
}

// Starts an edit that can be undone. Both lists are copied together: with the lines restored but
// not the removal list, a cancelled deletion would still reach the database at the next save.
void TdmSRH::DebuterImputations() { instantane_ = std::make_pair(imp_, imputationsSupprimees_); }
void TdmSRH::ValiderImputations() { instantane_.reset(); }
// Without a snapshot this does nothing, so a second cancel or one after ValiderImputations leaves
// the tables as they are.
void TdmSRH::AnnulerImputations() {
    if (!instantane_) return;
    imp_ = std::move(instantane_->first);
    imputationsSupprimees_ = std::move(instantane_->second);
    instantane_.reset();
}

// ---- calculation ----

bool TdmSRH::CalculerCharges() {
    // Adds up each shared charge over the revenues and writes the unrounded sums over the amounts
    // in depChg_. Charges outside charges_ keep their typed amount. Returns true when the rates of
    // every revenue total exactly 100, which also holds when there are no revenues.
    std::vector<Currency> totaux(charges_.size());
    bool plein = true;
    for (const TLigneRecRat& l : recRat_) {
        Currency taux;
        for (std::size_t k = 0; k < charges_.size() && k < l.v.parts.size(); ++k) {
            const TPart& p = l.v.parts[k];
            if (p.Vide()) continue;
            if (p.type == TypePart::Taux) {
                taux += p.valeur;
                // A rate takes its part of the revenue: 1000 at 60 gives 600.
                totaux[k] += l.v.montant.multipliedBy(p.valeur).dividedBy(100);
            } else {
                // An amount is per unit and is multiplied by nombre: 2.50 for 400 units gives
                // 1000. It adds nothing to the rate total.
                totaux[k] += p.valeur * l.v.nombre;
            }
        }
        // One revenue below full rate is enough: rates of 60 and 25 total 85 and switch off the
        // rounding correction in Recalculer. A revenue shared only by amounts totals 0 and does
        // the same.
        if (taux != Currency::fromUnits(100)) plein = false;
    }
    for (std::size_t k = 0; k < charges_.size(); ++k) {
        auto ligne = std::find_if(depChg_.begin(), depChg_.end(),
                                  [&](const TLigneDep& d) { return d.idDep == -charges_[k].id; });
        // Stopping here keeps a charge's share from silently vanishing from the totals when it has
        // no line to receive it.
        if (ligne == depChg_.end())
            throw EQorError(QStringLiteral("Mise à jour du montant de la charge ") + charges_[k].Colonne() +
                            QStringLiteral(" impossible"));
        ligne->v.montant = totaux[k];
    }
    return plein;
}

Currency TauxMaximum() { return Currency::fromUnits(100); }

// Returns the first reason for refusal, or an empty text when the shares are acceptable. Bounds
// are inclusive, so 0 and 100 pass.
QString RefusParts(const std::vector<TPart>& parts) {
    Currency taux;
    for (const TPart& p : parts) {
        if (p.type == TypePart::Taux && (p.valeur < Currency() || p.valeur > TauxMaximum()))
            return q("Le taux d'une charge de fonctionnement doit être compris entre 0 et 100 %.");
        if (p.type == TypePart::Montant && p.valeur < Currency())
            return q("Le montant d'une charge de fonctionnement doit être positif ou nul.");
        if (p.type == TypePart::Taux) taux += p.valeur;
    }
    // Only rates are summed: 60 and 50 are refused though each is valid alone, while amounts per
    // unit do not count towards the limit.
    if (taux > TauxMaximum()) return q("La somme des Taux des charges de fonctionnement ne peut être supérieur à 100%.");
    return {};
}

// Refreshes everything derived from the working tables and must be called after edits, before
// totals, charge amounts or the recap are read. CalculerCharges runs first because the sums below
// use the amounts it leaves in depChg_.
const TTotaux& TdmSRH::Recalculer() {
    const int n = session_.nbDecimales;
    TTotaux t;
    t.tauxPlein = CalculerCharges();
    for (const TLigneRecRat& l : recRat_) {
        t.R += l.v.montant;
        if (l.b) t.bR += l.b->montant;
        t.M += l.v.Repas();
    }
    // A working line whose credNou does not start with O, an empty one included, counts in HCN; a
    // budget copy with an empty credNou enters neither total.
    for (const TLigneRecAut& l : recAut_) {
        (l.v.credNou.startsWith(QLatin1Char('O')) ? t.CN : t.HCN) += l.v.montant;
        if (l.b && !l.b->credNou.isEmpty()) (l.b->credNou.startsWith(QLatin1Char('O')) ? t.bCN : t.bHCN) += l.b->montant;
    }
    for (const TLigneDep& l : depChg_) {
        t.C += ArrondirMontant(n, l.v.montant);
        if (l.b) t.bC += ArrondirMontant(n, l.b->montant);
    }
    for (const TLigneDep& l : depAut_) {
        t.E += l.v.montant;
        if (l.b) t.bE += l.b->montant;
    }
    // The charges shared at full rate must add up to the revenues: the rounding difference goes to
    // the shared charge that rounding raised most (the first of equal ones; none when no rounding
    // raised). Only the shared charges are compared and given it: a global charge is typed as a
    // whole, never a share of the revenues, and would otherwise come back negated on a shared one.
    const auto partagee = [this](const TLigneDep& l) {
        return std::any_of(charges_.begin(), charges_.end(), [&](const TChargeRepartie& c) { return l.idDep == -c.id; });
    };
    // Sums the shared charges as rounded amounts, the figure that has to meet the revenues once
    // the rates are full.
    Currency partage;
    for (const TLigneDep& l : depChg_)
        if (partagee(l)) partage += ArrondirMontant(n, l.v.montant);
    int choisie = -1;
    // Suppose 10.02 is shared at 33, 33 and 34 to two decimals. The charges are 3.3066, 3.3066 and
    // 3.4068, rounded to 3.31, 3.31 and 3.41, which makes 10.03. Rounding raised the first two by
    // 0.0034 and the third by 0.0032, so the first is chosen and becomes 3.30.
    if (t.tauxPlein && partage != t.R) {
        Currency ecartMax;
        for (std::size_t k = 0; k < depChg_.size(); ++k) {
            if (!partagee(depChg_[k])) continue;
            // Must be measured while the amounts are still unrounded; the loop below overwrites
            // them.
            const Currency ecart = ArrondirMontant(n, depChg_[k].v.montant) - depChg_[k].v.montant;
            if (ecart > Currency() && (choisie < 0 || ecart > ecartMax)) {
                choisie = static_cast<int>(k);
                ecartMax = ecart;
            }
        }
    }
    // C is summed again from the final amounts, so it includes the correction given to the chosen
    // charge.
    t.C = Currency();
    for (std::size_t k = 0; k < depChg_.size(); ++k) {
        depChg_[k].v.montant = ArrondirMontant(n, depChg_[k].v.montant);
        // The gap is signed: R minus partage is -0.01 in the example above, which lowers the
        // charge.
        if (static_cast<int>(k) == choisie) depChg_[k].v.montant += t.R - partage;
        t.C += depChg_[k].v.montant;
    }
    // What the charges leave of the revenues becomes the food credit: 1000 in R, 200 in CN and 700
    // of charges give 500. It turns negative when the charges exceed both.
    t.F = t.R + t.CN - t.C;
    t.bF = t.bR + t.bCN - t.bC;
    // Average revenue per meal, HCN included; with no meals it is zero, which avoids dividing by
    // zero.
    t.P = t.M > 0 ? ArrondirMontant(n, (t.R + t.CN + t.HCN).dividedBy(t.M)) : Currency();
    totaux_ = t;
    // The recap reads totaux_, so the totals have to be stored before it is built.
    ConstruireRecap();
    return totaux_;
}

// Builds a two-sided table: revenues on the left, expenses on the right, each with its budget
// figure. The sides are filled one after the other and can differ in length.
void TdmSRH::ConstruireRecap() {
    const TTotaux& t = totaux_;
    recap_.clear();
    for (const TLigneRecRat& l : recRat_)
        recap_.push_back({l.v.libelle, l.v.montant, l.b ? l.b->montant : Currency(), {}, std::nullopt, std::nullopt});
    recap_.push_back({q("Autres recettes CN"), t.CN, t.bCN, {}, std::nullopt, std::nullopt});
    std::size_t ligne = 0;
    auto depense = [&](const QString& libelle, Currency mt, Currency b) {
        // The right side reuses the rows made for the revenues and adds rows once it runs past
        // them. Two revenues and the CN line make three rows; four charges and the food credit
        // need five, so the last two have an empty left side. The reference is taken after the
        // push, which may move the rows.
        if (ligne == recap_.size()) recap_.push_back({});
        TLigneRecap& r = recap_[ligne++];
        r.libDep = libelle;
        r.totDep = mt;
        r.bTotDep = b;
    };
    for (const TLigneDep& l : depChg_) depense(l.v.libelle, l.v.montant, l.b ? l.b->montant : Currency());
    depense(q("Crédit nourriture"), t.F, t.bF);
    // From here both sides are written together, so the following rows start below the longer
    // side.
    recap_.push_back({});
    recap_.push_back({q("Autres recettes"), t.HCN, t.bHCN, q("Autres dépenses"), t.E, t.bE});
    recap_.push_back({});
    recap_.push_back({q("Total recettes"), t.R + t.CN + t.HCN, t.bR + t.bCN + t.bHCN, q("Total dépenses"), t.C + t.F + t.E,
                      t.bC + t.bF + t.bE});
}

// Clears the imputed amounts of charges that have fallen to zero but keeps the lines with their
// domain and activity. Other expenses are not touched. It relies on the amounts left by the last
// Recalculer.
void TdmSRH::MettreAZeroImputations() {
    for (const TLigneDep& c : depChg_) {
        if (!c.v.montant.isZero()) continue;
        for (TLigneImp& l : imp_)
            if (l.idDep == c.idDep) l.v.montant = Currency();
    }
}

// Compares exactly, for charges only. A zero charge without imputations counts as complete, since
// both sides are zero.
bool TdmSRH::ImputationsIncompletes() const {
    return std::any_of(depChg_.begin(), depChg_.end(),
                       [&](const TLigneDep& c) { return TotalImputations(c.idDep) != c.v.montant; });
}

// ---- lists ----

std::vector<TCodeLibelle> TdmSRH::RequeteTypes() { return {{q("E"), q("Elève")}, {q("C"), q("Convives")}}; }

namespace {
// Reads by position: the query must select the code first and the label second.
std::vector<TCodeLibelle> lire(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    std::vector<TCodeLibelle> r;
    auto l = db::OpenStatement(c, sql, v);
    for (l->First(); !l->Eof(); l->Next()) r.push_back({l->Fields(0).AsString().trimmed(), l->Fields(1).AsString().trimmed()});
    return r;
}
}  // namespace

// An empty UTILISATION means the code serves both revenues and expenses; otherwise only codes of
// the asked side are listed. RequeteActivites follows the same rule.
std::vector<TCodeLibelle> TdmSRH::RequeteDomaines(bool recettes) {
    return lire(connexion(),
                QStringLiteral("SELECT CODE, LIBELLE FROM DOMAINES WHERE ETABLISSEMENT_ID = :E AND COALESCE(TRIM(UTILISATION), "
                               "'') IN ('', :U) ORDER BY CODE"),
                {{"E", session_.etablissementId}, {"U", recettes ? q("R") : q("D")}});
}

std::vector<TCodeLibelle> TdmSRH::RequeteActivites(bool recettes) {
    return lire(connexion(),
                QStringLiteral("SELECT CODE, LIBELLE FROM ACTIVITES WHERE ETABLISSEMENT_ID = :E AND "
                               "COALESCE(TRIM(UTILISATION), '') IN ('', :U) ORDER BY CODE"),
                {{"E", session_.etablissementId}, {"U", recettes ? q("R") : q("D")}});
}

// Lists reference accounts, which are not tied to an establishment; IdCompte finds the
// establishment's own account when the line is saved.
std::vector<TCodeLibelle> TdmSRH::RequeteComptes(bool rationnaire) {
    return lire(connexion(),
                rationnaire ? QStringLiteral("SELECT NUMERO, LIBELLE FROM COMPTES_REFERENCES WHERE NUMERO = '7062' OR "
                                             "NUMERO LIKE '744%' ORDER BY NUMERO")
                            : QStringLiteral("SELECT NUMERO, LIBELLE FROM COMPTES_REFERENCES WHERE NUMERO LIKE '7%' "
                                             "ORDER BY NUMERO"),
                {});
}

// ---- compatibility ----

void TdmSRH::ChargerCompatibilites() {
    // Turns each rule into text keys of the form use|domain|activity|account|, with an underscore
    // for a part left open. MotifIncompatibilite builds its keys the same way, so the two formats
    // must change together.
    compat_.clear();
    auto r = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT UTILISATION, DOMAINE, ACTIVITE, COMPTE FROM DOMAINES_ACTIVITES_COMPTES"));
    for (r->First(); !r->Eof(); r->Next()) {
        const QString u = texte(*r, "UTILISATION"), d = texte(*r, "DOMAINE"), a = texte(*r, "ACTIVITE");
        QString c = texte(*r, "COMPTE");
        // A rule without an account holds for all accounts and is stored under a star.
        if (c.isEmpty()) c = QStringLiteral("*");
        auto cle = [&](const QString& dd, const QString& aa, const QString& cc) {
            compat_.insert(u + QLatin1Char('|') + dd + QLatin1Char('|') + aa + QLatin1Char('|') + cc + QLatin1Char('|'));
        };
        const QString _ = QStringLiteral("_");
        // A rule is filed under its partial forms too, so the check can ask whether a domain, an
        // activity or an account is ruled at all before it looks for the exact combination.
        cle(d, _, _);
        cle(_, a, _);
        // The star and one-character accounts are not filed alone; the check stops its search for
        // an account alone at two characters as well.
        if (c.size() >= 2) cle(_, _, c);
        cle(_, a, c);
        cle(d, _, c);
        cle(d, a, c);
    }
}

// Returns the message to show, or an empty text when the combination is allowed. It first asks
// which parts are ruled, then requires a rule that joins them. An expense, use D, without domain
// or activity throws instead of returning a message.
QString TdmSRH::MotifIncompatibilite(const QString& domaine, const QString& activite, const QString& u,
                                     const QString& compte) const {
    const QString _ = QStringLiteral("_");
    QString d = domaine.trimmed(), a = activite.trimmed();
    const QString c = compte.trimmed().isEmpty() ? _ : compte.trimmed();
    if (d.isEmpty()) {
        if (u == QLatin1String("D")) throw EQorError(q("Test DAC : le domaine est obligatoire en dépense"));
        d = _;
    }
    if (a.isEmpty()) {
        if (u == QLatin1String("D")) throw EQorError(q("Test DAC : l'activité est obligatoire en dépense"));
        a = _;
    }
    const QString montre = a;  // messages show the activity whole; keys know its first five characters
    if (a != _) a = a.left(5);
    // With neither domain nor activity there is nothing to compare, and the account alone is
    // accepted.
    if (d == _ && a == _) return {};
    auto cle = [&](const QString& dd, const QString& aa, const QString& cc) {
        return u + QLatin1Char('|') + dd + QLatin1Char('|') + aa + QLatin1Char('|') + cc + QLatin1Char('|');
    };
    // Each result is an underscore when the part is absent, R when some rule names it and N when
    // none does.
    const QString rD = d == _ ? _ : (ExisteCle(cle(d, _, _)) ? q("R") : q("N"));
    const QString rA = a == _ ? _ : (ExisteCle(cle(_, a, _)) ? q("R") : q("N"));
    // Accounts match by prefix, from the longest to two characters, so 7062 is ruled if a rule
    // names 7062, 706 or 70. A missing account stays N.
    QString rC = q("N");
    if (c != _)
        for (int l = static_cast<int>(c.size()); l >= 2; --l)
            if (ExisteCle(cle(_, _, c.left(l)))) {
                rC = q("R");
                break;
            }
    const QString guil = QStringLiteral("\"");
    // A ruled part cannot go with an unruled one: once a rule names the domain, the activity must
    // be named by one too, and the reverse.
    if (rD != _ && rA != _ && rD != rA)
        return q("Le domaine ") + guil + d + guil + q(" et l'activité ") + guil + montre + guil + q(" ne sont pas compatible.");
    // Only revenues compare the account this way, so a ruled domain or activity given without an
    // account is refused here.
    if (u == QLatin1String("R")) {
        if (rD != _ && rD != rC)
            return q("Le domaine ") + guil + d + guil + q(" et le compte ") + guil + c + guil + q(" ne sont pas compatible.");
        if (rA != _ && rA != rC)
            return q("L'activité ") + guil + montre + guil + q(" et le compte ") + guil + c + guil +
                   q(" ne sont pas compatible.");
    }
    // No rule names any of the parts, so nothing restricts their combination.
    if (rD != QLatin1String("R") && rA != QLatin1String("R") && rC != QLatin1String("R")) return {};
    // A rule with a star account settles the matter for any account. d or a may be an underscore
    // here, and the loader files those forms too.
    if (ExisteCle(cle(d, a, q("*")))) return {};
    // Beyond the star rule, an expense has no account prefix to try and is refused.
    if (u != QLatin1String("R"))
        return q("Le domaine ") + guil + d + guil + q(" et l'activité ") + guil + montre + guil + q(" ne sont pas compatible.");
    // Here the prefix goes down to one character: 7062 is tried as 7062, 706, 70 and 7 together
    // with the same domain and activity.
    if (c != _)
        for (int l = static_cast<int>(c.size()); l >= 1; --l)
            if (ExisteCle(cle(d, a, c.left(l)))) return {};
    return q("Le compte ") + guil + c + guil + q(" n'est pas compatible avec le domaine et/ou l'activité sélectionné(e).");
}

// Shows the reason in a modal warning and returns false. The exceptions of MotifIncompatibilite
// for incomplete expenses pass through to the caller.
bool TdmSRH::TesterCompatibilite(const QString& domaine, const QString& activite, const QString& utilisation,
                                 const QString& compte) const {
    const QString motif = MotifIncompatibilite(domaine, activite, utilisation, compte);
    if (motif.isEmpty()) return true;
    MessageDlgQOR(motif, mtWarning, mbOKOnly, 0);
    return false;
}

// Accepts a code only if exactly one activity of the establishment matches, open to the given use
// and with an empty SECTION. A database error is logged, shown and answered with false instead of
// being thrown.
bool TdmSRH::SeekActivite(const QString& code, const QString& utilisation) {
    dm_.ServerLogClient().AddMsgInfo(q("Cherche l'activité mise à jour"), q("TdmSRH.SeekActivite"));
    std::int64_t n = 0;
    try {
        n = db::ScalarInteger(connexion(),
                              QStringLiteral("SELECT COUNT(*) FROM ACTIVITES WHERE ETABLISSEMENT_ID = :E AND CODE = :C AND "
                                             "COALESCE(TRIM(UTILISATION), '') IN ('', :U) AND COALESCE(TRIM(SECTION), '') = ''"),
                              {{"E", session_.etablissementId}, {"C", code}, {"U", utilisation}});
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(QString::fromUtf8(e.what()), q("TdmSRH.SeekActivite"));
        MessageDlgQOR(q("[SeekActivite] Impossible d'aller chercher l'activité mise à jour"), mtError, mbOKOnly, 0);
        return false;
    }
    if (n >= 2) {
        MessageDlgQOR(q("[SeekActivite] Plusieurs activités trouvées..."), mtError, mbOKOnly, 0);
        return false;
    }
    if (n == 0) {
        MessageDlgQOR(q("Activité non autorisée"), mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

// ---- save ----

struct TdmSRH::Etat {
    // Holds everything a save attempt may change in memory. The totals and recap are not in it,
    // because they are computed before the copy is taken and the writes leave them alone.
    std::vector<TLigneRecRat> recRat;
    std::vector<TLigneRecAut> recAut;
    std::vector<TLigneDep> depChg, depAut;
    std::vector<TLigneImp> imp;
    std::vector<std::int64_t> recSupp, depSupp, impSupp;
    std::int64_t version;
};

TResultatSauvegarde TdmSRH::Enregistrer(QString& message) {
    // Without a service nothing is written, yet the caller is told the save succeeded.
    if (!ExisteService()) return TResultatSauvegarde::Enregistre;
    // Each revenue's shares are bounded before anything is written, whatever the dialog let through.
    for (const TLigneRecRat& l : recRat_) {
        message = RefusParts(l.v.parts);
        if (!message.isEmpty()) return TResultatSauvegarde::Erreur;
    }
    // Brings amounts and F up to date before they are written. It runs before the copy and outside
    // the try, so a refused save keeps the recalculated amounts and an error raised here goes
    // straight to the caller.
    Recalculer();
    // New lines receive their identifiers during the attempt: a refused one gives the window back
    // its tables as they were.
    const Etat avant{recRat_, recAut_, depChg_, depAut_, imp_, recettesSupprimees_, depensesSupprimees_, imputationsSupprimees_,
                     version_};
    auto restaurer = [&] {
        recRat_ = avant.recRat;
        recAut_ = avant.recAut;
        depChg_ = avant.depChg;
        depAut_ = avant.depAut;
        imp_ = avant.imp;
        recettesSupprimees_ = avant.recSupp;
        depensesSupprimees_ = avant.depSupp;
        imputationsSupprimees_ = avant.impSupp;
        version_ = avant.version;
    };
    try {
        TransactionGuard t(dm_, true);
        if (sonde_) sonde_();
        // FOR UPDATE locks the row until the transaction ends, so two saves cannot both read the
        // same version and both go on.
        const std::int64_t enBase = db::ScalarInteger(
            connexion(), QStringLiteral("SELECT VERSION_SAISIE FROM SRH WHERE SRH_ID = :SRH FOR UPDATE"), {{"SRH", srhId_}}, -1);
        // Leaves without a commit. Nothing in memory has changed yet, so there is nothing to
        // restore.
        if (enBase != version_) {
            message = EConcurrence::Texte();
            return TResultatSauvegarde::Concurrence;
        }
        // This call also deletes the removed revenues of the other kind, since both kinds share
        // one list and one table.
        EnregistrerRecettesRationnaires();
        EnregistrerAutresRecettes();
        EnregistrerDepenses();
        // Raising the version makes windows that loaded the old one fail the comparison above at
        // their next save.
        db::Run(connexion(), QStringLiteral("UPDATE SRH SET VERSION_SAISIE = VERSION_SAISIE + 1 WHERE SRH_ID = :SRH"),
                {{"SRH", srhId_}});
        t.Commit();
        // Follows only after the commit, so the window can save again without a reload. The
        // removal lists are likewise emptied only now: a failed attempt must be able to delete the
        // same rows on the next try.
        ++version_;
        recettesSupprimees_.clear();
        depensesSupprimees_.clear();
        imputationsSupprimees_.clear();
        return TResultatSauvegarde::Enregistre;
    } catch (const EConcurrence&) {
        // The new identifiers given to lines must be taken back; otherwise the next save would try
        // to update rows that were never inserted.
        restaurer();
        message = EConcurrence::Texte();
        return TResultatSauvegarde::Concurrence;
    } catch (const db::DbConflict&) {
        restaurer();
        message = EConcurrence::Texte();
        return TResultatSauvegarde::Concurrence;
    } catch (const db::DbConnectionLost&) {
        restaurer();
        // A lost connection is left to the caller, after the tables are restored. This handler has
        // to stay ahead of the general one, which would turn it into an ordinary save error.
        throw;
    } catch (const std::exception& e) {
        restaurer();
        message = q("Erreur lors de la sauvegarde du SRH.");
        dm_.ServerLogClient().AddMsgError(q("DRAVO : Erreur lors de la sauvegarde du SRH."),
                                          QString::fromUtf8(e.what()) + q(" TdmSRH.Enregistrer"));
        return TResultatSauvegarde::Erreur;
    }
}

// Finds the identifier of a code, leaving out codes reserved for the opposite side: callers pass D
// for revenues and R for imputations. An empty or unknown code gives NULL. Table and column names
// go into the SQL text itself, so they must be constants.
db::Value TdmSRH::IdCode(const QString& table, const QString& colonne, const QString& code, const QString& exclue) {
    if (code.isEmpty()) return {};
    const std::int64_t v = db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT MIN(%1) FROM %2 WHERE ETABLISSEMENT_ID = :E AND CODE = :C AND COALESCE(TRIM(UTILISATION), '') "
                       "<> :X")
            .arg(colonne, table),
        {{"E", session_.etablissementId}, {"C", code}, {"X", exclue}}, -1);
    return v > 0 ? db::Value(v) : db::Value();
}

// Goes in two steps, from the number to the reference account, then to the establishment's
// account. If either step yields no positive identifier, the line is stored without an account.
db::Value TdmSRH::IdCompte(const QString& numero) {
    if (numero.trimmed().isEmpty()) return {};
    const std::int64_t ref = db::ScalarInteger(
        connexion(), QStringLiteral("SELECT MIN(COMPTE_REFERENCE_ID) FROM COMPTES_REFERENCES WHERE NUMERO = :N"),
        {{"N", numero.trimmed()}}, -1);
    if (ref <= 0) return {};
    MainServices services(dm_, session_);
    const int c = services.CompteEtablissement(static_cast<int>(ref));
    return c > 0 ? db::Value(c) : db::Value();
}

// Writes the removals first, then each revenue followed by its shares, which need the revenue's
// identifier.
void TdmSRH::EnregistrerRecettesRationnaires() {
    if (!recettesSupprimees_.empty()) {
        db::NamedValues v;
        const QString in = db::InCondition(QStringLiteral("SRH_RECETTE_ID"), QStringLiteral("R"), recettesSupprimees_, v);
        db::Run(connexion(), QStringLiteral("DELETE FROM SRH_RECETTES_CHGFCT WHERE ") + in, v);
        // The shares are deleted before the revenues they point to. The SRH parameter is added
        // only now because the first statement does not use it.
        v.push_back({"SRH", srhId_});
        db::Run(connexion(), QStringLiteral("DELETE FROM SRH_RECETTES WHERE SRH_ID = :SRH AND ") + in, v);
    }
    std::map<QString, db::Value> domaines, activites, comptes;
    // Looks each distinct code up once for the whole save. A NULL result is remembered too, so an
    // unknown code is not queried again for every line.
    auto memo = [](std::map<QString, db::Value>& m, const QString& k, const std::function<db::Value()>& f) {
        auto i = m.find(k);
        if (i == m.end()) i = m.emplace(k, f()).first;
        return i->second;
    };
    for (TLigneRecRat& l : recRat_) {
        const db::Value compte = memo(comptes, l.v.compte, [&] { return IdCompte(l.v.compte); });
        const db::Value dom = memo(domaines, l.v.domaine,
                                   [&] { return IdCode(q("DOMAINES"), q("DOMAINE_ID"), l.v.domaine, q("D")); });
        const db::Value act = memo(activites, l.v.activite,
                                   [&] { return IdCode(q("ACTIVITES"), q("ACTIVITE_ID"), l.v.activite, q("D")); });
        const bool nouvelle = l.id <= 0;
        // The identifier is set in the working line itself, which is why Enregistrer keeps a copy
        // to go back to.
        if (nouvelle) l.id = dm_.GetNewId();
        const db::NamedValues v{{"ID", l.id},
                                {"SRH", srhId_},
                                {"LIB", l.v.libelle},
                                {"TYPE", l.v.typeRecette},
                                {"NBJ", l.v.nbJours},
                                {"NBR", l.v.nbRepasJour},
                                {"NB", l.v.nombre},
                                {"PU", l.v.prixUnit},
                                {"MT", l.v.montant},
                                {"DOM", dom},
                                {"ACT", act},
                                {"CPT", compte}};
        // Updates are limited to DRAVO N, so a budget copy is not overwritten. New rows take index
        // 0, which the loader reads as having no copy.
        db::Run(connexion(),
                nouvelle ? QStringLiteral("INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, LIBELLE, TYPE_RECETTE, NBRJOURS, "
                                          "NBRREPASJOUR, NOMBRE, PRIXUNIT, MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID) "
                                          "VALUES (:ID, :SRH, :LIB, :TYPE, :NBJ, :NBR, :NB, :PU, :MT, :DOM, :ACT, :CPT, 0)")
                         : QStringLiteral("UPDATE SRH_RECETTES SET LIBELLE = :LIB, TYPE_RECETTE = :TYPE, NBRJOURS = :NBJ, "
                                          "NBRREPASJOUR = :NBR, NOMBRE = :NB, PRIXUNIT = :PU, MONTANT = :MT, DOMAINE_ID = :DOM, "
                                          "ACTIVITE_ID = :ACT, COMPTE_ID = :CPT WHERE SRH_RECETTE_ID = :ID AND SRH_ID = :SRH "
                                          "AND DRAVO = 'N'"),
                v);
        for (std::size_t k = 0; k < charges_.size(); ++k) {
            // A line with fewer parts than there are charges is completed with empty shares.
            const TPart p = k < l.v.parts.size() ? l.v.parts[k] : TPart{};
            // One of the two columns is written as zero, so a share changed from rate to amount
            // leaves no old rate behind. An empty share writes zero in both.
            const Currency taux = p.type == TypePart::Taux ? p.valeur : Currency();
            const Currency mt = p.type == TypePart::Montant ? p.valeur : Currency();
            const db::NamedValues pv{{"REC", l.id}, {"CHG", charges_[k].id}, {"MT", mt}, {"TX", taux}};
            // A stored revenue's working share is updated; one it never had is added.
            const bool misAJour =
                !nouvelle && db::Run(connexion(),
                                     QStringLiteral("UPDATE SRH_RECETTES_CHGFCT SET MONTANT = :MT, TAUX = :TX WHERE "
                                                    "SRH_RECETTE_ID = :REC AND SRH_CHGFCT_ID = :CHG AND DRAVO = 'N'"),
                                     pv) > 0;
            if (misAJour) continue;
            db::NamedValues iv = pv;
            iv.push_back({"ID", dm_.GetNewId()});
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_CHGFCT_ID, SRH_RECETTE_ID, "
                                   "MONTANT, TAUX, INDEX_ID) VALUES (:ID, :CHG, :REC, :MT, :TX, 0)"),
                    iv);
        }
    }
}

// Removals were already done with the first kind of revenue. The type is fixed to A in the insert,
// the letter by which the loader recognises these rows.
void TdmSRH::EnregistrerAutresRecettes() {
    for (TLigneRecAut& l : recAut_) {
        const bool nouvelle = l.id <= 0;
        if (nouvelle) l.id = dm_.GetNewId();
        const db::NamedValues v{{"ID", l.id},
                                {"SRH", srhId_},
                                {"LIB", l.v.libelle},
                                {"CN", texteOuNull(l.v.credNou)},
                                {"MT", l.v.montant},
                                {"DOM", IdCode(q("DOMAINES"), q("DOMAINE_ID"), l.v.domaine, q("D"))},
                                {"ACT", IdCode(q("ACTIVITES"), q("ACTIVITE_ID"), l.v.activite, q("D"))},
                                {"CPT", IdCompte(l.v.compte)}};
        db::Run(connexion(),
                nouvelle ? QStringLiteral("INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, TYPE_RECETTE, LIBELLE, CREDNOU, "
                                          "MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID) VALUES (:ID, :SRH, 'A', :LIB, "
                                          ":CN, :MT, :DOM, :ACT, :CPT, 0)")
                         : QStringLiteral("UPDATE SRH_RECETTES SET LIBELLE = :LIB, CREDNOU = :CN, MONTANT = :MT, DOMAINE_ID = "
                                          ":DOM, ACTIVITE_ID = :ACT, COMPTE_ID = :CPT WHERE SRH_RECETTE_ID = :ID AND SRH_ID = "
                                          ":SRH AND DRAVO = 'N'"),
                v);
    }
}

// Writes in the order the references need: removed imputations, charges, the food credit, removed
// expenses, then the remaining expenses. Each owner's imputations follow its own row.
void TdmSRH::EnregistrerDepenses() {
    // The stored imputations removed in the window, whoever their owner was.
    if (!imputationsSupprimees_.empty()) {
        db::NamedValues v;
        db::Run(connexion(),
                QStringLiteral("DELETE FROM SRH_IMPUTATIONS WHERE DRAVO = 'N' AND ") +
                    db::InCondition(QStringLiteral("SRH_IMPUTATION_ID"), QStringLiteral("I"), imputationsSupprimees_, v),
                v);
    }
    for (const TLigneDep& c : depChg_) {
        // Only the amount of a charge is written. Minus idDep gives back the stored identifier.
        db::Run(connexion(),
                QStringLiteral("UPDATE SRH_CHGFCT SET MONTANT = :MT WHERE SRH_CHGFCT_ID = :ID AND SRH_ID = :SRH AND DRAVO = 'N'"),
                {{"MT", c.v.montant}, {"ID", -c.idDep}, {"SRH", srhId_}});
        EnregistrerImputations(c.idDep);
    }
    // Stores the calculated food credit in the charge of type 0, the type that the loader keeps
    // out of the charge table.
    db::Run(connexion(),
            QStringLiteral("UPDATE SRH_CHGFCT SET MONTANT = :F WHERE SRH_ID = :SRH AND DRAVO = 'N' AND TYPE_CHGFCT = 0"),
            {{"F", totaux_.F}, {"SRH", srhId_}});
    // Imputations go before the expenses that own them. They are deleted by owner because
    // SupprimerLigne drops them from memory without listing each one.
    if (!depensesSupprimees_.empty()) {
        db::NamedValues v;
        db::Run(connexion(),
                QStringLiteral("DELETE FROM SRH_IMPUTATIONS WHERE ") +
                    db::InCondition(QStringLiteral("SRH_DEPENSE_ID"), QStringLiteral("D"), depensesSupprimees_, v),
                v);
        db::NamedValues w{{"SRH", srhId_}};
        db::Run(connexion(),
                QStringLiteral("DELETE FROM SRH_DEPENSES WHERE SRH_ID = :SRH AND ") +
                    db::InCondition(QStringLiteral("SRH_DEPENSE_ID"), QStringLiteral("D"), depensesSupprimees_, w),
                w);
    }
    for (TLigneDep& d : depAut_) {
        const bool nouvelle = d.id <= 0;
        // Takes the number drawn at creation, since the imputations already use it as their owner.
        if (nouvelle) d.id = d.idDep;
        const db::NamedValues v{{"ID", d.id}, {"SRH", srhId_}, {"LIB", d.v.libelle}, {"MT", d.v.montant}};
        db::Run(connexion(),
                nouvelle ? QStringLiteral("INSERT INTO SRH_DEPENSES (SRH_DEPENSE_ID, SRH_ID, LIBELLE, MONTANT, INDEX_ID) "
                                          "VALUES (:ID, :SRH, :LIB, :MT, 0)")
                         : QStringLiteral("UPDATE SRH_DEPENSES SET LIBELLE = :LIB, MONTANT = :MT WHERE SRH_DEPENSE_ID = :ID "
                                          "AND SRH_ID = :SRH AND DRAVO = 'N'"),
                v);
        EnregistrerImputations(d.idDep);
    }
}

// Writes the lines of one owner, whose row must exist by then. The sign of idDep chooses the owner
// column: -12 fills SRH_CHGFCT_ID with 12 and leaves SRH_DEPENSE_ID NULL, while 12 does the
// reverse.
void TdmSRH::EnregistrerImputations(std::int64_t idDep) {
    const bool charge = idDep < 0;
    for (TLigneImp& l : imp_) {
        if (l.idDep != idDep) continue;
        const bool nouvelle = l.id <= 0;
        if (nouvelle) l.id = dm_.GetNewId();
        const db::NamedValues v{{"ID", l.id},
                                {"CHG", charge ? db::Value(-idDep) : db::Value()},
                                {"DEP", charge ? db::Value() : db::Value(idDep)},
                                {"DOM", IdCode(q("DOMAINES"), q("DOMAINE_ID"), l.v.domaine, q("R"))},
                                {"ACT", IdCode(q("ACTIVITES"), q("ACTIVITE_ID"), l.v.activite, q("R"))},
                                {"MT", l.v.montant}};
        // One owner column is NULL in each row, so the update compares with <=>, which treats two
        // NULLs as equal. With a plain = the condition would not hold and no row would be updated.
        db::Run(connexion(),
                nouvelle ? QStringLiteral("INSERT INTO SRH_IMPUTATIONS (SRH_IMPUTATION_ID, SRH_CHGFCT_ID, SRH_DEPENSE_ID, "
                                          "DOMAINE_ID, ACTIVITE_ID, MONTANT, INDEX_ID) VALUES (:ID, :CHG, :DEP, :DOM, :ACT, "
                                          ":MT, 0)")
                         : QStringLiteral("UPDATE SRH_IMPUTATIONS SET DOMAINE_ID = :DOM, ACTIVITE_ID = :ACT, MONTANT = :MT "
                                          "WHERE SRH_IMPUTATION_ID = :ID AND SRH_CHGFCT_ID <=> :CHG AND SRH_DEPENSE_ID <=> "
                                          ":DEP AND DRAVO = 'N'"),
                v);
    }
}

// ---- key filter ----

std::optional<QChar> FiltrerToucheCode(QChar touche, const QString& texteProduit, bool activite) {
    // Returns the key to insert, in upper case, or nothing to refuse it. Letters, digits, space,
    // hyphen, underscore and backspace pass.
    QChar c = touche;
    if (c.isLetterOrNumber()) c = c.toUpper();
    else if (!(c == QChar(0x08) || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')))
        return std::nullopt;
    // texteProduit is the text as it would stand after the key. An activity must begin with 0, 1
    // or 2, so a first key A is refused while B typed after 1 passes. Backspace is exempt, or a
    // wrong text could not be erased.
    if (activite && c != QChar(0x08)) {
        const QString t = texteProduit.toUpper();
        if (t.isEmpty() || !(t[0] == QLatin1Char('0') || t[0] == QLatin1Char('1') || t[0] == QLatin1Char('2')))
            return std::nullopt;
    }
    return c;
}

// Applies the key filter to a whole text, for instance "ab.1-c" gives "AB1-C". Backspaces are
// dropped, and the rule on an activity's first character is not applied here.
QString NettoyerCode(const QString& code) {
    QString r;
    for (QChar c : code)
        if (c != QChar(0x08))
            if (const auto k = FiltrerToucheCode(c, QString(), false)) r.append(*k);
    return r;
}

}  // namespace qor::pilvo::catering
