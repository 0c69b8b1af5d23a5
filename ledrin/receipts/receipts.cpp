// Receipts and their lines. Every value reaches the server bound; every write runs under the guard,
// and every realised amount is read with a locking read in the transaction that rewrites it.
#include "ledrin/receipts/receipts.h"

#include <algorithm>
#include <unordered_map>

#include "framework/amount_decimals.h"
#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receipts {

namespace {

// Holds the receipts from the grid to the deletion, with the line rules and line writing shared
// with "pour ordre" receipts. The window edits an EditionLignes, made of the current lines and a
// queue of stored lines to delete; the save copies it, checks it under lock, writes it as sets,
// and adopts the copy after the commit. Each line carries what it counted when loaded, from which
// the checks work out what a change adds. The realised amount of a receivable is rewritten as a
// whole figure, so it must come from a read that locked its row first.
QString L(const char* s) { return QString::fromUtf8(s); }
db::Value idOuNul(std::int64_t id) { return id > 0 ? db::Value(static_cast<long long>(id)) : db::Value(); }
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The number of attempts in all: the fifth conflict in a row gives 240.
constexpr int kEssais = 5;

// A display read sees what the other workstations committed; inside a save it reads the save's own
// state.
void frais(TdmMain& dm) {
    if (!dm.InTransaction()) dm.RafraichirInstantane();
}

std::vector<ElementListe> liste(db::Query& q) {
    std::vector<ElementListe> r;
    // The third column is optional: the lists of agencies and towns select two, and their last
    // text stays empty.
    for (q.First(); !q.Eof(); q.Next())
        r.push_back({q.Fields(0).AsLargeInt(), q.Fields(1).AsString().trimmed(),
                     q.FieldCount() > 2 ? q.Fields(2).AsString().trimmed() : QString()});
    return r;
}

QStringList textes(db::Query& q) {
    QStringList r;
    // Left untrimmed, unlike the lists above: the texts come back as the base gives them.
    for (q.First(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
    return r;
}

}  // namespace

// ---- the lines being entered ----

void LigneEncaissement::CopierDe(const TLigneEncaissement& o) {
    SetEtat(isNew);
    SetID(o.ID());
    SetLigneEncaissementID(o.LIGNE_ENCAISSEMENT_ID());
    SetEncaissementID(o.ENCAISSEMENT_COMPTABLE_ID());
    SetCreanceID(o.CREANCE_ID());
    SetNumeroCreance(o.NumeroCreance());
    SetCreancePourOrdreID(o.CreancePourOrdreID());
    SetCompteCGID(o.COMPTE_CG_ID());
    SetNumeroCompte(o.NumeroCompte());
    SetMontant(o.MONTANT());
    SetMontantAffecte(o.MontantAffecte());
    SetRecetteExterne(o.RECETTE_EXTERNE());
    SetReference(o.REFERENCE());
    SetTropPercuID(o.TROP_PERCU_ID());
    SetAncienEtab(o.AncienEtab());
    SetVerifie(o.Verifie());
    SetCreanceIDInitial(o.CreanceIDInitial());
    SetCompteCGIDInitial(o.CompteCGIDInitial());
    SetMontantInitial(o.MontantInitial());
    // The state comes last, so the copy ends with the source's state whatever the setters before
    // it did.
    SetEtat(o.Etat());
}

void EditionLignes::Ajouter(LigneEncaissement ligne) {
    {
        // The queue searched from its end: the line removed last on that receivable (or, for a line
        // on an account, the account line removed last).
        auto rit = std::find_if(aSupprimer.rbegin(), aSupprimer.rend(), [&](const LigneEncaissement& q) {
            // The queue is compared on the receivable its row was stored on. Two account lines
            // match through 0 on both sides, so a new account line takes over a removed one's row
            // even on another account.
            return q.CreancePourOrdreID() == ligne.CREANCE_ID();
        });
        if (rit != aSupprimer.rend()) {
            // Entered again on the receivable it was stored on: the stored row comes back, so what it
            // counted is rewritten rather than given back and counted anew.
            const auto it = std::next(rit).base();
            // Copied before the erase, which invalidates the iterator.
            LigneEncaissement repris = *it;
            aSupprimer.erase(it);
            // Marked unchanged before the typed values go in, so that a change of state made by
            // the setters that follow can be seen at the end.
            repris.SetEtat(isUnchanged);
            repris.SetNumeroCreance(ligne.NumeroCreance());
            repris.SetCompteCGID(ligne.COMPTE_CG_ID());
            repris.SetNumeroCompte(ligne.NumeroCompte());
            repris.SetReference(ligne.REFERENCE());
            repris.SetMontant(ligne.MONTANT());
            repris.SetRecetteExterne(ligne.RECETTE_EXTERNE());
            // What the row counts in the base is its stored amount, and the checks must deduct
            // exactly that from the new one.
            repris.SetMontantAffecte(repris.MontantInitial());
            // Over a stored 40, an entry of 60 forces isModified so that the row gets rewritten;
            // an entry of 40 keeps the state the setters left.
            if (repris.MONTANT() != repris.MontantInitial() || repris.Etat() == isModified) repris.SetEtat(isModified);
            lignes.push_back(std::move(repris));
            return;
        }
    }
    // With no queued row to take over, the line gets the identifier 0, by which the save knows
    // that nothing of it is counted yet.
    ligne.SetLigneEncaissementID(0);
    lignes.push_back(std::move(ligne));
}

void EditionLignes::Modifier(std::size_t index, LigneEncaissement nouvelle) {
    if (index >= lignes.size()) return;
    LigneEncaissement& ancienne = lignes[index];
    // Both tests are needed: only a row which exists in the base has to be deleted there when the
    // line moves.
    const bool stockee = ancienne.LIGNE_ENCAISSEMENT_ID() != 0 && ancienne.Etat() != isNew;
    if (nouvelle.CREANCE_ID() != ancienne.CREANCE_ID()) {
        // Moved to another receivable (or to or from an account): the stored row goes through the
        // queue, the line becomes a new row.
        if (stockee) aSupprimer.push_back(ancienne);
        // A new row has counted nothing on its new receivable. When a stored line of 40 moves from
        // one receivable to another, the queue gives 40 back to the first and the whole amount is
        // counted on the second.
        nouvelle.SetEtat(isNew);
        nouvelle.SetLigneEncaissementID(0);
        nouvelle.SetMontantAffecte(Currency());
        nouvelle.SetMontantInitial(Currency());
    } else {
        // On the same receivable the stored figures are carried over, whatever the window passed:
        // they say how much of the new amount the base already counts.
        nouvelle.SetMontantAffecte(ancienne.MontantAffecte());
        nouvelle.SetMontantInitial(ancienne.MontantInitial());
        if (nouvelle.CREANCE_ID() != 0)
            aSupprimer.erase(std::remove_if(aSupprimer.begin(), aSupprimer.end(),
                                            [&](const LigneEncaissement& q) {
                                                return q.CreancePourOrdreID() == nouvelle.CREANCE_ID();
                                            }),
                             aSupprimer.end());
    }
    // Kept from the line being replaced: the deletion queue uses this value to find the receivable
    // the stored row counted on, which the edited fields may no longer name.
    nouvelle.SetCreancePourOrdreID(ancienne.CreancePourOrdreID());
    // A line edited by the user is held to the strict rule at the save: if its receivable has been
    // cancelled, the save is refused by name.
    nouvelle.SetVerifie(true);
    ancienne = std::move(nouvelle);
}

// A line that was never stored simply disappears; a stored one is queued first, since its row must
// be deleted and its amount given back. An index out of range changes nothing.
void EditionLignes::Supprimer(std::size_t index) {
    if (index >= lignes.size()) return;
    if (lignes[index].LIGNE_ENCAISSEMENT_ID() != 0 && lignes[index].Etat() != isNew) aSupprimer.push_back(lignes[index]);
    lignes.erase(lignes.begin() + static_cast<std::ptrdiff_t>(index));
}

// An empty list totals zero, so the ordinary save refuses it through the comparison with its
// positive amount.
Currency EditionLignes::Total() const {
    Currency t;
    for (const auto& l : lignes) t = t + l.MONTANT();
    return t;
}

// Tells whether another line of the document has the same number but for a higher two-digit start.
// For "220140007", a line on "230140007" answers true: both continue with "0140007" and 23 is
// above 22.
bool EditionLignes::ExisteCreancePlusRecente(std::size_t index) const {
    if (index >= lignes.size()) return false;
    const QString n = lignes[index].NumeroCreance().trimmed();
    // The length is tested before the fifth character is read. Numbers with anything but '4' there
    // are not concerned.
    if (n.size() < 5 || n.at(4) != QLatin1Char('4')) return false;
    for (const auto& l : lignes) {
        const QString m = l.NumeroCreance().trimmed();
        if (m.isEmpty()) continue;
        // The comparison is strict, so the line cannot match itself while the loop runs over the
        // whole list.
        if (m.mid(2) == n.mid(2) && m.left(2).toInt() > n.left(2).toInt()) return true;
    }
    return false;
}

// Returns the number of the first refusal, or 0. The caller supplies all the figures and no table
// is read, so the answer is only as fresh as they are; EcrireLignesDocument tests the remaining
// amount again under lock.
int ControlerMontantLigne(const ControleMontantLigne& c) {
    const Currency zero;
    if (c.modification) {
        // An amount lowered or kept needs nothing more from the receivable or from the receipt, so
        // only its sign is tested and the two limits below are skipped.
        if (c.montant <= c.montantAffecte) {
            if (c.montant <= zero) return 161;
            return 0;
        }
        if (c.montant <= zero) return 161;
        if (c.avecCreance) {
            // A stored line needs only its increase: from 40 to 60 it asks for 20 more of the
            // receivable. While the document is not stored the base counts none of it, and the
            // full 60 must still be available.
            const Currency besoin = c.documentStocke ? c.montant - c.montantAffecte : c.montant;
            if (c.resteARealiser < besoin) return 377;
        }
    } else {
        // The missing receivable is told before the amount, because the remaining amount tested
        // below means nothing without it.
        if (c.avecCreance && !c.creanceChoisie) return 342;
        if (c.montant <= zero) return 161;
        if (c.avecCreance && c.resteARealiser < c.montant - c.montantAffecte) return 377;
    }
    // The line may use its own previous share plus what is still undistributed: with 40 on the
    // line and 10 left, 50 passes and 51 gives 151. This limit holds for account lines too.
    if (c.montant > c.montantLigne + c.resteADistribuer) return 151;
    return 0;
}

// The first member is the answer, and the second is true only in the last case, where neither the
// origin nor the order settles it and the given `etat` is kept. Origin '2' with an order that is
// neither 'O' nor 'N', such as an empty one, falls there.
RecetteExterneLigne RegleRecetteExterne(const QString& origine, const QString& ordre, bool etat) {
    if (origine == QLatin1String("4")) return {true, false};
    if (origine == QLatin1String("2") && ordre == QLatin1String("O")) return {true, false};
    if (origine == QLatin1String("1") || origine == QLatin1String("3") || origine == QLatin1String("5"))
        return {false, false};
    if (origine == QLatin1String("2") && ordre == QLatin1String("N")) return {false, false};
    return {etat, true};
}

// ---- realised amounts ----

std::optional<Currency> LireMontantRealise(TdmMain& dm, std::int64_t creanceId, bool nonAnnulee) {
    // The lock lasts until the transaction ends, so the amount can be recomputed and written
    // without another save coming between. Nothing is returned when the receivable has no current
    // version or, with `nonAnnulee`, when that version is cancelled.
    auto q = db::OpenStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT C.MONTANT_REALISE FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
                       "AND V.ARCHIVE = 'N' WHERE C.CREANCE_ID = :c") +
            (nonAnnulee ? QStringLiteral(" AND V.ANNULEE = 'N'") : QString()) + QStringLiteral(" FOR UPDATE"),
        {{QStringLiteral("c"), I(creanceId)}});
    if (q->IsEmpty()) return std::nullopt;
    return q->Fields(0).AsCurrency();
}

void EcrireMontantRealise(TdmMain& dm, std::int64_t creanceId, Currency montant) {
    // The figure replaces the stored one rather than adding to it, so it must come from an amount
    // read under lock in the same transaction; otherwise another save's contribution would be
    // overwritten.
    db::Run(dm.MyConnection(), QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = :m WHERE CREANCE_ID = :c"),
            {{QStringLiteral("m"), montant}, {QStringLiteral("c"), I(creanceId)}});
}

// ---- the module ----

TdmEncaissements::TdmEncaissements(TdmMain& dm, const SessionContext& ctx)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), ctx_(ctx) {
    // A null amount shows as an empty cell, not as a zero.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
}

bool TdmEncaissements::droitEcriture() const {
    return !ctx_.user || ctx_.user->GetNiveauAcces(QStringLiteral("ActionEncaissementsSaisie")) == fmReadWrite;
}

void TdmEncaissements::DefinirRequeteGrilleVisu(const FiltreEncaissements& f) {
    Lecture(dm_,
            "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
            "l'alimentation de la grille de visualisation des encaissements",
            "TdmEncaissements.DefinirRequeteGrilleVisu", [&] {
                // Kept before the query is built, so it holds the requested filter even when the
                // opening fails.
                filtre_ = f;
                frais(dm_);
                // The %1 is the place of the index hint, filled or emptied just below. The pending
                // test is part of the base text, so validated receipts stay out under every
                // selection.
                QString sql = QStringLiteral(
                    "SELECT E.ENCAISSEMENT_COMPTABLE_ID, ET.ETABLISSEMENT_ID, E.NUMERO, E.TIREUR, E.MONTANT, "
                    "E.COMPTE_CG_ID, "
                    "G.NUMERO AS NUMERO_COMPTE, E.DATE_SAISIE, G.ETABLISSEMENT_ID AS ETAB_COMPTE, "
                    "E.NUMERO_CHEQUE "
                    "FROM ENCAISSEMENTS_COMPTABLES E %1 JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                    "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID WHERE E.DATE_VALIDATION IS NULL");
                // By number, the pending receipts' index gives each page in order, without a sort; the server
                // does not always see it on a table just filled.
                sql = sql.arg(f.tri == 0 ? QStringLiteral("FORCE INDEX (IX_ENCAISSEMENTS_COMPTABLES_ATTENTE)")
                                         : QString());
                // The conditions are built first and their values kept aside, because the
                // parameters can be set only once the complete text has been given to the query.
                std::vector<std::pair<QString, db::Value>> valeurs;
                // A choice left blank widens the search rather than emptying it for the account,
                // the drawer, the amount and the establishment. The cheque number is compared
                // whatever the text, and an unknown selection adds no condition.
                switch (f.selection) {
                    case 1:
                        if (f.compteId >= 1) {
                            sql += QStringLiteral(" AND E.COMPTE_CG_ID = :compte");
                            valeurs.emplace_back(QStringLiteral("compte"), I(f.compteId));
                        }
                        break;
                    case 2:
                        if (!f.texte.isEmpty()) {
                            // Both sides are in capitals. The save stores the drawer in capitals
                            // too, and a drawer stored otherwise is still found.
                            sql += QStringLiteral(" AND UPPER(E.TIREUR) = :texte");
                            valeurs.emplace_back(QStringLiteral("texte"), f.texte.toUpper());
                        }
                        break;
                    case 3:
                        if (f.texte.trimmed().isEmpty()) {
                            sql += QStringLiteral(" AND E.MONTANT >= 0");
                        } else {
                            // A text that is no amount finds nothing.
                            if (const auto v = MontantSaisi(f.texte)) {
                                sql += QStringLiteral(" AND E.MONTANT = :montant");
                                valeurs.emplace_back(QStringLiteral("montant"), *v);
                            } else {
                                sql += QStringLiteral(" AND 1 = 0");
                            }
                        }
                        break;
                    case 4:
                        if (!f.texte.isEmpty()) {
                            sql += QStringLiteral(" AND ET.ETABLISSEMENT_ID = :texte");
                            valeurs.emplace_back(QStringLiteral("texte"), f.texte);
                        }
                        break;
                    case 5:
                        sql += QStringLiteral(" AND E.NUMERO_CHEQUE = :texte");
                        valeurs.emplace_back(QStringLiteral("texte"), f.texte);
                        break;
                    default:
                        break;
                }
                // This comes on top of the selection: the user's establishments narrow any search,
                // and an empty list narrows nothing.
                if (!f.etablissementsUtilisateur.isEmpty()) {
                    QStringList noms;
                    for (int i = 0; i < f.etablissementsUtilisateur.size(); ++i) {
                        noms << QStringLiteral(":etab%1").arg(i);
                        valeurs.emplace_back(QStringLiteral("etab%1").arg(i), f.etablissementsUtilisateur[i]);
                    }
                    sql += QStringLiteral(" AND ET.ETABLISSEMENT_ID IN (") + noms.join(QLatin1Char(',')) +
                           QLatin1Char(')');
                }
                std::vector<db::OrderKey> ordre;
                if (f.tri == 1)
                    ordre = {{QStringLiteral("ETAB_COMPTE")},
                             {QStringLiteral("NUMERO_COMPTE")},
                             {QStringLiteral("NUMERO")}};
                else if (f.tri == 2)
                    ordre = {{QStringLiteral("TIREUR")}, {QStringLiteral("NUMERO")}};
                else
                    ordre = {{QStringLiteral("NUMERO")}};
                // The identifier closes every order, so rows with equal keys, such as two receipts
                // of one drawer, keep a fixed place and no page repeats or skips one.
                ordre.push_back({QStringLiteral("ENCAISSEMENT_COMPTABLE_ID")});
                qrGrilleVisu.Close();
                qrGrilleVisu.SetSQL(sql, ordre);
                // Done after SetSQL, which brings the names, and before Open, which needs the
                // values.
                for (const auto& [nom, valeur] : valeurs) qrGrilleVisu.ParamByName(nom).SetValue(valeur);
                qrGrilleVisu.Open();
            });
}

int TdmEncaissements::LongueurColonne(const QString& table, const QString& colonne) {
    // The qualified name is needed: inside the class the plain name would find this method instead
    // of the framework's function.
    return qor::LongueurColonne(dm_.MyConnection(), table, colonne);
}

QStringList TdmEncaissements::RechercherTireur() {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                   "l'alimentation de la liste des tireurs.",
                   "TdmEncaissements.RechercherTireur", [&] {
                       frais(dm_);
                       // Only pending receipts are read, as in the grid, so each drawer offered
                       // has at least one receipt there before the other filters apply.
                       auto q = db::OpenStatement(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT DISTINCT TIREUR FROM ENCAISSEMENTS_COMPTABLES WHERE "
                                          "DATE_VALIDATION IS NULL ORDER BY TIREUR"));
                       return textes(*q);
                   });
}

std::vector<ElementListe> TdmEncaissements::RechercherComptes() {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                   "l'alimentation de la liste des comptes.",
                   "TdmEncaissements.RechercherComptes", [&] {
                       frais(dm_);
                       // The list covers the accounts of all receipts, validated ones included, so
                       // a choice here can leave the grid empty. The establishment is put before
                       // the number since two establishments may use the same one, and ORDER BY 2
                       // sorts on that joined text.
                       auto q = db::OpenStatement(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, CONCAT(G.ETABLISSEMENT_ID, ' - ', "
                                          "G.NUMERO) AS NUMERO, G.LIBELLE "
                                          "FROM ENCAISSEMENTS_COMPTABLES E JOIN COMPTES_CG G ON "
                                          "G.COMPTE_CG_ID = E.COMPTE_CG_ID ORDER BY 2"));
                       return liste(*q);
                   });
}

std::vector<ElementListe> TdmEncaissements::RechercherComptesDetail(const QString& etablissementId, int* etabId) {
    return Lecture(
        dm_,
        "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
        "de la liste des comptes pour l'écran de détail.",
        "TdmEncaissements.RechercherComptesDetail", [&] {
            frais(dm_);
            const db::NamedValues v{{QStringLiteral("e"), etablissementId}};
            // The movements table links accounts to the establishment and may do so by several
            // rows, hence DISTINCT. Only accounts of class 5 are offered.
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G "
                               "JOIN COMPTES_MOUVEMENTES M ON M.COMPTE_CG_ID = G.COMPTE_CG_ID "
                               "JOIN ETABLISSEMENTS E ON E.ETAB_ID = M.ETAB_ID AND E.ETABLISSEMENT_ID = :e "
                               "WHERE G.CLASSE = 5 ORDER BY G.NUMERO"),
                v);
            // The numeric key is read only for a caller which asks for it by passing a pointer;
            // the list is the same either way.
            if (etabId)
                *etabId = static_cast<int>(db::ScalarInteger(
                    dm_.MyConnection(),
                    QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"), v));
            return liste(*q);
        });
}

QStringList TdmEncaissements::RechercherCheque() {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                   "l'alimentation de la liste des chèques.",
                   "TdmEncaissements.RechercherCheque", [&] {
                       frais(dm_);
                       // Receipts without a cheque number are left out, so the list has no blank
                       // entry.
                       auto q = db::OpenStatement(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT DISTINCT NUMERO_CHEQUE FROM ENCAISSEMENTS_COMPTABLES WHERE "
                                          "DATE_VALIDATION IS NULL "
                                          "AND NUMERO_CHEQUE <> '' ORDER BY NUMERO_CHEQUE"));
                       return textes(*q);
                   });
}

std::vector<ElementListe> TdmEncaissements::RechercherAgencesBancaires() {
    return Lecture(
        dm_,
        "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
        "de la liste des agences bancaires.",
        "TdmEncaissements.RechercherAgencesBancaires", [&] {
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT AGENCE_BANCAIRE_ID, LIBELLE FROM AGENCES_BANCAIRES ORDER BY LIBELLE"));
            return liste(*q);
        });
}

std::vector<ElementListe> TdmEncaissements::RechercherVillesBancaires() {
    return Lecture(
        dm_,
        "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
        "de la liste des villes bancaires.",
        "TdmEncaissements.RechercherVillesBancaires", [&] {
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT VILLE_BANCAIRE_ID, LIBELLE FROM VILLES_BANCAIRES ORDER BY LIBELLE"));
            return liste(*q);
        });
}

bool TdmEncaissements::RechercherExistanceAgenceBancaire(const QString& libelle) {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de recherche si l'agence bancaire "
                   "existe déjà dans la base.",
                   "TdmEncaissements.RechercherExistanceAgenceBancaire", [&] {
                       // The typed label is trimmed and put in capitals and the stored one put in
                       // capitals, so "Centre" and " CENTRE " count as the same agency.
                       return db::Exists(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT 1 FROM AGENCES_BANCAIRES WHERE UPPER(LIBELLE) = :l"),
                           {{QStringLiteral("l"), libelle.trimmed().toUpper()}});
                   });
}

bool TdmEncaissements::RechercherExistanceVilleBancaire(const QString& libelle) {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de recherche si la ville bancaire "
                   "existe déjà dans la base.",
                   "TdmEncaissements.RechercherExistanceVilleBancaire", [&] {
                       // Compared as for the agencies: capitals on both sides, outer spaces
                       // removed from the typed label.
                       return db::Exists(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT 1 FROM VILLES_BANCAIRES WHERE UPPER(LIBELLE) = :l"),
                           {{QStringLiteral("l"), libelle.trimmed().toUpper()}});
                   });
}

std::optional<QString> TdmEncaissements::ControlerCompteBordereauCheque(std::int64_t compteId) {
    return Lecture(
        dm_,
        "LEDRIN : Erreur lors de la construction de la requête de contrôle du compte du bordereau chèque.",
        "TdmEncaissements.ControlerCompteBordereauCheque", [&]() -> std::optional<QString> {
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral(
                    "SELECT TYPE_BORDEREAU FROM BORDEREAUX_CHEQUES WHERE COMPTE_CG_ID = :c LIMIT 1"),
                {{QStringLiteral("c"), I(compteId)}});
            // No slip for this account and a slip whose type is empty are different answers: the
            // first gives no value, the second an empty text.
            if (q->IsEmpty()) return std::nullopt;
            return q->Fields(0).AsString().trimmed();
        });
}

std::optional<std::pair<QString, QString>> TdmEncaissements::RechercherDerniereAgenceTireur(const QString& tireur) {
    // The latest receipt is the one with the highest identifier among those marked for a slip. The
    // inner joins need both an agency and a town, so a receipt missing one is passed over in
    // favour of an older complete one. The drawer is compared as given, without the trimming and
    // capitals the save applies.
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT A.LIBELLE, V.LIBELLE FROM ENCAISSEMENTS_COMPTABLES E "
        "JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = E.AGENCE_BANCAIRE_ID "
        "JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = E.VILLE_BANCAIRE_ID "
        "WHERE E.TIREUR = :t AND E.BORDEREAU = 'O' ORDER BY E.ENCAISSEMENT_COMPTABLE_ID DESC LIMIT 1"),
        {{QStringLiteral("t"), tireur}});
    if (q->IsEmpty()) return std::nullopt;
    return std::make_pair(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
}

std::optional<Encaissement> TdmEncaissements::RechercherDonneesDetail(std::int64_t id) {
    return Lecture(
        dm_,
        "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
        "de l'écran de détail des encaissements",
        "TdmEncaissements.RechercherDonneesDetail", [&]() -> std::optional<Encaissement> {
            frais(dm_);
            // The account, the agency and the town are left joined, so a receipt missing one still
            // opens. The establishment is joined strictly, because its code is part of what is
            // loaded.
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral(
                    "SELECT E.NUMERO, E.MONTANT, E.TIREUR, G.NUMERO, G.LIBELLE, E.BORDEREAU, "
                    "E.AGENCE_BANCAIRE_ID, A.LIBELLE, "
                    "E.VILLE_BANCAIRE_ID, V.LIBELLE, ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.NUMERO_CHEQUE "
                    "FROM ENCAISSEMENTS_COMPTABLES E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                    "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID "
                    "LEFT JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = E.AGENCE_BANCAIRE_ID "
                    "LEFT JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = E.VILLE_BANCAIRE_ID "
                    "WHERE E.ENCAISSEMENT_COMPTABLE_ID = :id"),
                {{QStringLiteral("id"), I(id)}});
            if (q->IsEmpty()) return std::nullopt;
            Encaissement e;
            e.id = id;
            e.numero = q->Fields(0).AsInteger();
            e.montant = q->Fields(1).AsCurrency();
            e.tireur = q->Fields(2).AsString().trimmed();
            e.numeroCompte = q->Fields(3).AsString().trimmed();
            e.libelleCompte = q->Fields(4).AsString().trimmed();
            e.aEditer = q->Fields(5).AsString() == QLatin1String("O");
            // Null becomes 0, and the save turns 0 back into null through idOuNul, so an agency
            // left empty stays empty over a load and a save.
            e.agenceId = q->Fields(6).IsNull() ? 0 : q->Fields(6).AsLargeInt();
            e.agence = q->Fields(7).AsString().trimmed();
            e.villeId = q->Fields(8).IsNull() ? 0 : q->Fields(8).AsLargeInt();
            e.ville = q->Fields(9).AsString().trimmed();
            e.etablissementId = q->Fields(10).AsString();
            e.compteId = q->Fields(11).AsLargeInt();
            e.numeroCheque = q->Fields(12).AsString().trimmed();
            // Only the key figures of each line are kept here. The lines the user edits come from
            // ListeLignesEncaissement, read separately.
            for (const auto& l : ListeLignesEncaissement(id))
                e.lignes.push_back(
                    {l.LIGNE_ENCAISSEMENT_ID(), l.CREANCE_ID(), l.COMPTE_CG_ID(), l.MONTANT()});
            // Uses the same readings as the comparison in the save. They cover whole rows, so a
            // change to a column which is not loaded above counts as well.
            e.empreinte.Charger(dm_.MyConnection(), LecturesDocument(false, id));
            return e;
        });
}

std::vector<LigneEncaissement> TdmEncaissements::ListeLignesEncaissement(std::int64_t id) {
    return Lecture(dm_, "LEDR : Erreur à la lecture des lignes d'Encaissements",
                   "TdmEncaissements.ListeLignesEncaissement",
                   [&] { return LireLignesDocument(dm_, false, id); });
}

// Gives the two readings a fingerprint is made of, the document's row and its lines. The load, the
// comparison and the reading after the save must share them, or an untouched receipt would appear
// changed.
LecturesEnregistrement LecturesDocument(bool pourOrdre, std::int64_t documentId) {
    const db::NamedValues v{{QStringLiteral("id"), I(documentId)}};
    // The same table holds the lines of both kinds of document; the kind decides which column
    // links a line to its owner.
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    // The lines but the annex statements' marks (written by their edition, never by a receipt's save)
    // and the sort keys the base's triggers copy from other tables.
    return {{pourOrdre ? QStringLiteral("SELECT * FROM TROP_PERCUS WHERE TROP_PERCU_ID = :id")
                       : QStringLiteral("SELECT * FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :id"),
             v},
            {QStringLiteral("SELECT LIGNE_ENCAISSEMENT_ID, CREANCE_ID, VERSION_CREANCE_ID, RECETTE_EXTERNE, FICHE_ETAB_ID, "
                            "FICHE_AGENCE_ID, ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_VAVUV_ID, ENCAISSEMENT_TP_ID, ETAT, "
                            "COMPTE_CG_ID, MONTANT, REFERENCE, TROP_PERCU_ID, TRANSFERT_CG_ID, OLDETAB, DEBITEUR_ID FROM "
                            "LIGNES_ENCAISSEMENTS WHERE ") +
                 colonne + QStringLiteral(" = :id ORDER BY LIGNE_ENCAISSEMENT_ID"),
             v}};
}

// Reads the stored lines in the form the window edits. A line on a receivable shows the account
// and the reference of the current version, not those stored in its own row, while a line on an
// account shows its own.
std::vector<LigneEncaissement> LireLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId) {
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    std::vector<LigneEncaissement> r;
    auto q = db::OpenStatement(dm.MyConnection(), QStringLiteral(
        "SELECT L.LIGNE_ENCAISSEMENT_ID, L.CREANCE_ID, C.NUMERO, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN G.NUMERO ELSE GV.NUMERO END, L.MONTANT, L.RECETTE_EXTERNE, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END "
        "FROM LIGNES_ENCAISSEMENTS L LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID "
        "LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "WHERE L.") + colonne + QStringLiteral(" = :id ORDER BY L.LIGNE_ENCAISSEMENT_ID"),
        {{QStringLiteral("id"), I(documentId)}});
    for (q->First(); !q->Eof(); q->Next()) {
        LigneEncaissement l;
        // 0 stands for no receivable from here on, and the editing and the save both tell account
        // lines by it.
        const std::int64_t creance = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
        l.SetLigneEncaissementID(q->Fields(0).AsLargeInt());
        if (pourOrdre) {
            l.SetTropPercuID(documentId);
        } else {
            l.SetAncienEtab(QString());
            l.SetEncaissementID(documentId);
        }
        // Two copies of one value: CREANCE_ID follows what the user chooses, while this one keeps
        // the receivable the stored row counts on.
        l.SetCreancePourOrdreID(creance);
        l.SetCreanceID(creance);
        l.SetNumeroCreance(q->Fields(2).AsString().trimmed());
        l.SetCompteCGID(q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt());
        l.SetNumeroCompte(q->Fields(4).AsString().trimmed());
        l.SetMontant(q->Fields(5).AsCurrency());
        // The amount starts three times equal: the one the user may change, the part already
        // counted, and the stored one. The checks and the giving back depend on the last two
        // staying behind when the first moves.
        l.SetMontantAffecte(q->Fields(5).AsCurrency());
        l.SetMontantInitial(q->Fields(5).AsCurrency());
        l.SetCreanceIDInitial(creance);
        l.SetCompteCGIDInitial(l.COMPTE_CG_ID());
        l.SetRecetteExterne(q->Fields(6).AsString() == QLatin1String("O"));
        l.SetReference(q->Fields(7).AsString().trimmed());
        // Set after all the other setters: a line that has just been read must start as unchanged,
        // otherwise the next save would rewrite it without need.
        l.SetEtat(isUnchanged);
        r.push_back(std::move(l));
    }
    return r;
}

bool LigneDocumentSurCreanceAnnulee(TdmMain& dm, bool pourOrdre, std::int64_t documentId) {
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    // Lines on accounts have no receivable and drop out of the join, so they cannot block a
    // deletion. Only the current version counts: an archived version marked as cancelled is
    // ignored.
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = "
                                     "L.CREANCE_ID AND V.ARCHIVE = 'N' WHERE L.") +
                          colonne + QStringLiteral(" = :id AND V.ANNULEE = 'O'"),
                      {{QStringLiteral("id"), I(documentId)}});
}

void SupprimerLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId) {
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    // Must come first: the amounts to give back are summed from the rows which the next statement
    // removes. Both belong to the caller's transaction, since neither is committed here.
    RendreMontantsLignes(dm, pourOrdre, documentId);
    db::Run(dm.MyConnection(), QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE ") + colonne + QStringLiteral(" = :id"),
            {{QStringLiteral("id"), I(documentId)}});
}

// To be called after the commit. It makes the saved lines the new starting point: their amounts
// become the counted ones, so a second save from the same window works out its differences from
// them.
void AdopterLignesEnregistrees(EditionLignes& edition, EditionLignes&& enregistrees) {
    for (auto& l : enregistrees.lignes) {
        l.SetEtat(isUnchanged);
        // The row now counts on the receivable it was saved with, which is where a later deletion
        // has to give its amount back.
        l.SetCreancePourOrdreID(l.CREANCE_ID());
        l.SetMontantAffecte(l.MONTANT());
        l.SetMontantInitial(l.MONTANT());
    }
    // The queued rows are gone from the base. Left in the queue, one could be taken up again by
    // Ajouter, and the next save would update a row that no longer exists.
    enregistrees.aSupprimer.clear();
    edition = std::move(enregistrees);
}

// ---- saving ----

namespace {

// A receivable as a save found it under lock: its current version's account, whether it is
// cancelled, its total, and its realised amount.
struct CreanceVerrouillee {
    std::int64_t compteId = 0;
    bool annulee = false;
    Currency total, realise;
};

// Each receivable's current version and realised amount, every row read with a locking read, in one
// statement; a receivable without a current version is absent. The set is read in the order of its
// keys, so two saves lock their common receivables in one order.
std::unordered_map<std::int64_t, CreanceVerrouillee> verrouillerCreances(TdmMain& dm, std::vector<std::int64_t> ids) {
    std::unordered_map<std::int64_t, CreanceVerrouillee> r;
    // Sorting gives the common order of locking; removing duplicates then works because equal
    // identifiers stand side by side.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Without receivables, as for a document with only account lines, no statement is sent and
    // nothing is locked.
    if (ids.empty()) return r;
    db::JsonRows cles;
    for (const auto id : ids) cles.Add({I(id)});
    // STRAIGHT_JOIN makes the server follow the written order of the tables, from the sorted keys
    // to the receivables and then their versions. Left to choose, it could start from another
    // table and lock the rows in another order.
    auto q = db::OpenStatement(dm.MyConnection(), QStringLiteral(
        "SELECT STRAIGHT_JOIN C.CREANCE_ID, V.COMPTE_CG_ID, V.ANNULEE, V.MONTANT_TOTAL, C.MONTANT_REALISE "
        "FROM JSON_TABLE(:ids, '$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J "
        "JOIN CREANCES C ON C.CREANCE_ID = J.ID "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' FOR UPDATE"),
        {{QStringLiteral("ids"), cles.Text()}});
    for (q->First(); !q->Eof(); q->Next())
        r.try_emplace(q->Fields(0).AsLargeInt(),
                      CreanceVerrouillee{q->Fields(1).AsLargeInt(), q->Fields(2).AsString() == QLatin1String("O"),
                                         q->Fields(3).AsCurrency(), q->Fields(4).AsCurrency()});
    return r;
}

// The realised amounts of a set of receivables ([receivable, amount] rows), in one statement.
void ecrireRealises(TdmMain& dm, const db::JsonRows& montants) {
    // Whole amounts are written, so each must come from a figure which verrouillerCreances read in
    // this transaction.
    db::Run(dm.MyConnection(),
            QStringLiteral("UPDATE CREANCES C JOIN JSON_TABLE(:montants, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', "
                           "M DECIMAL(30,4) PATH '$[1]')) J ON C.CREANCE_ID = J.ID SET C.MONTANT_REALISE = J.M"),
            {{QStringLiteral("montants"), montants.Text()}});
}

// A stored line of the document: its receivable (0: an account line) and amount.
struct LigneStockee {
    std::int64_t creanceId = 0;
    Currency montant;
};

// What a stored row counted on `creance`: its amount while it still stands on that receivable.
Currency montantStocke(const std::unordered_map<std::int64_t, LigneStockee>& stockees, std::int64_t ligneId,
                       std::int64_t creance) {
    // With a row of 40 stored on receivable 7, the answer is 40 for receivable 7 and zero for
    // receivable 9. A row that is not among the document's stored lines gives zero too, so nothing
    // is given back that the document never counted.
    const auto it = stockees.find(ligneId);
    return it != stockees.end() && it->second.creanceId == creance ? it->second.montant : Currency();
}

QString ouiNon(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// The columns of a line as JSON_TABLE reads them back, in the order lignesJson writes them; each type
// is wider than its column's, so that a value the column cannot hold is refused by the write itself.
const char* const kColonnesLigne =
    "'$[*]' COLUMNS (ID BIGINT PATH '$[0]', ENC BIGINT PATH '$[1]', TP BIGINT PATH '$[2]', CR BIGINT PATH '$[3]', "
    "CPT BIGINT PATH '$[4]', M DECIMAL(30,4) PATH '$[5]', EXT VARCHAR(100) PATH '$[6]', REF VARCHAR(4000) PATH '$[7]')";

void ajouterLigne(db::JsonRows& rows, const LigneEncaissement& l) {
    // The order of the values is the contract with kColonnesLigne, which reads them by position
    // from 0 to 7: a value added or moved here must change there as well. References without a
    // value go as null.
    rows.Add({I(l.LIGNE_ENCAISSEMENT_ID()), idOuNul(l.ENCAISSEMENT_COMPTABLE_ID()), idOuNul(l.TROP_PERCU_ID()),
              idOuNul(l.CREANCE_ID()), idOuNul(l.COMPTE_CG_ID()), l.MONTANT(), ouiNon(l.RECETTE_EXTERNE()),
              l.REFERENCE().trimmed()});
}

}  // namespace

// The lines of a receipt or of a "pour ordre" receipt, checked in list order, then the deletion
// queue; the first refusal ends the save (the caller's guard rolls back). The checks read every
// receivable under lock first, and the document's stored lines, in two statements; once every line
// passed, the rows are written as sets (the new lines in one insert, the changed ones in one update,
// the removed ones in one delete, the realised amounts in one update), whatever the number of lines.
Resultat EcrireLignesDocument(TdmMain& dm, bool pourOrdre, std::int64_t documentId, std::int64_t compteId,
                              EditionLignes& e) {
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    // Gathers the receivables the lines now name and those the queued rows were stored on, since
    // both kinds may have their amount rewritten. Repeated ones are removed by
    // verrouillerCreances.
    std::vector<std::int64_t> creances;
    for (const LigneEncaissement& l : e.lignes)
        if (l.CREANCE_ID() != 0) creances.push_back(l.CREANCE_ID());
    for (const LigneEncaissement& q : e.aSupprimer)
        if (q.CreancePourOrdreID() != 0) creances.push_back(q.CreancePourOrdreID());
    // A receipt's reads are logged with their own texts when the server fails them.
    const auto lecture = [&](const char* texte, const char* operation, auto&& lire) {
        // A "pour ordre" save runs the same read without the wrapper, whose texts speak of
        // ordinary receipts.
        return pourOrdre ? lire() : Lecture(dm, texte, operation, lire);
    };
    const auto verrouillees = lecture(
        "LEDRIN : Erreur lors de la construction de la requête pour le controle de la validité de la créance en "
        "paramètre.",
        "TdmEncaissements.ControlerMontantCreance", [&] { return verrouillerCreances(dm, std::move(creances)); });
    // Read from the base inside the transaction: what a row counted is taken from here for the
    // amounts to write, not from the figures the window kept.
    std::unordered_map<std::int64_t, LigneStockee> stockees;  // by line id
    std::unordered_map<std::int64_t, int> stockeesParCreance;
    {
        auto q = lecture(
            "LEDRIN : Erreur lors de la construction de la requête de recherche de l'existance de la ligne "
            "d'encaissement avec la même créance.",
            "TdmEncaissements.ControlerExistanceLigneCreance", [&] {
                return db::OpenStatement(dm.MyConnection(),
                                         QStringLiteral("SELECT LIGNE_ENCAISSEMENT_ID, CREANCE_ID, MONTANT FROM "
                                                        "LIGNES_ENCAISSEMENTS WHERE ") +
                                             colonne + QStringLiteral(" = :d"),
                                         {{QStringLiteral("d"), I(documentId)}});
            });
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t creance = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
            stockees[q->Fields(0).AsLargeInt()] = {creance, q->Fields(2).AsCurrency()};
            // Counts the stored rows on each receivable, so that a document which already holds
            // two on the same one is refused below.
            if (creance != 0) ++stockeesParCreance[creance];
        }
    }

    std::vector<LigneEncaissement*> nouvelles, modifiees;
    std::unordered_map<std::int64_t, Currency> realises;  // the realised amounts to write, by receivable
    std::vector<std::int64_t> ordreRealises;
    const auto ecrireRealise = [&](std::int64_t creance, Currency montant) {
        // The receivable enters the order list at its first amount only. A later amount for it
        // replaces the earlier one, so each receivable is written once, with its last figure.
        if (realises.insert_or_assign(creance, montant).second) ordreRealises.push_back(creance);
    };
    const auto rattacher = [&](LigneEncaissement& l) {
        if (pourOrdre) l.SetTropPercuID(documentId);
        else l.SetEncaissementID(documentId);
    };
    // An unchanged line joins neither set, so its row is left alone.
    const auto ecrire = [&](LigneEncaissement& l) {
        if (l.Etat() == isNew) nouvelles.push_back(&l);
        else if (l.Etat() == isModified) modifiees.push_back(&l);
    };
    for (std::size_t i = 0; i < e.lignes.size(); ++i) {
        LigneEncaissement& l = e.lignes[i];
        if (l.CREANCE_ID() == 0) {
            // A line on the document's own account would move the money back to where it comes
            // from, hence the refusal; the number depends on the kind of document.
            if (l.COMPTE_CG_ID() == compteId) return {pourOrdre ? 393 : 174, {}};
            rattacher(l);
            ecrire(l);
            continue;
        }
        // Looking only at the lines after this one is enough: a double standing earlier was
        // already met when that earlier line was checked.
        const bool doublon = std::any_of(e.lignes.begin() + static_cast<std::ptrdiff_t>(i) + 1, e.lignes.end(),
                                         [&](const LigneEncaissement& o) { return o.CREANCE_ID() == l.CREANCE_ID(); });
        const auto n = stockeesParCreance.find(l.CREANCE_ID());
        if (doublon || (n != stockeesParCreance.end() && n->second > 1)) return {279, {}};
        const QString numero = l.NumeroCreance();
        // The map was filled under lock at the start. A receivable without a current version is
        // absent from it and is refused with the same text as one on the document's account.
        const auto v = verrouillees.find(l.CREANCE_ID());
        if (v == verrouillees.end() || v->second.compteId == compteId)
            return {0, L("Le compte de la créance ") + numero + L(" est identique au compte de l'encaissement.")};
        const CreanceVerrouillee& c = v->second;
        // Only a line marked as checked, as Modifier marks it, is refused here. An untouched line
        // on a receivable cancelled since then goes on, and is left as stored further down.
        if (l.Verifie() && c.annulee) return {0, L("La créance ") + numero + L(" a été annulée.")};
        {
            // With a total of 100 and 80 realised, 30 of them by this line, raising it to 50
            // leaves 100 - (80 + 50 - 30) = 0 and passes, and 51 is refused. On a cancelled or
            // fully realised receivable both figures stay zero, so the line may keep its amount or
            // go down but not up.
            Currency total, realise;
            if (!c.annulee && c.realise < c.total) {
                total = c.total;
                realise = c.realise;
            }
            if (total - (realise + l.MONTANT() - l.MontantAffecte()) < Currency())
                return {0, L("Dépassement du reste à réaliser de la créance ") + numero};
        }
        rattacher(l);
        // A receivable stands once in the list: what this line makes of it is final until the queue.
        if (l.LIGNE_ENCAISSEMENT_ID() != 0) {
            if (c.annulee) continue;  // neither written nor counted
            const bool ecrit = l.Etat() != isUnchanged;
            // The new total takes out what the base counted for this row and adds the new amount:
            // 80 realised, 30 stored and 50 typed give 100. A row the base no longer has for this
            // receivable takes out nothing.
            const Currency ancien = montantStocke(stockees, l.LIGNE_ENCAISSEMENT_ID(), l.CREANCE_ID());
            ecrire(l);
            if (ecrit) ecrireRealise(l.CREANCE_ID(), c.realise - ancien + l.MONTANT());
        } else {
            ecrire(l);
            // A new line has no stored part, so its whole amount is added to the locked figure.
            ecrireRealise(l.CREANCE_ID(), c.realise + l.MONTANT());
        }
    }
    // The queue comes after the lines because it corrects their results: a receivable left by one
    // row may have been taken by another line in the same save.
    std::vector<std::int64_t> supprimees;
    for (const LigneEncaissement& q : e.aSupprimer) {
        const std::int64_t creance = q.CreancePourOrdreID();
        if (creance != 0) {
            // What the stored row counted goes back to the receivable it was stored on, cancelled or
            // not: the realised amount always equals the lines that remain.
            if (const auto v = verrouillees.find(creance); v != verrouillees.end()) {
                // Starts from the amount a line has just computed, if there is one. With 40
                // realised by the queued row and a new line of 60 on the same receivable, the
                // lines gave 100 and giving back 40 leaves 60; starting again from the locked 40
                // would lose the new line.
                const auto deja = realises.find(creance);
                const Currency realise = deja != realises.end() ? deja->second : v->second.realise;
                ecrireRealise(creance, realise - montantStocke(stockees, q.LIGNE_ENCAISSEMENT_ID(), creance));
            }
        }
        // Account lines are deleted as well, without any amount to give back.
        supprimees.push_back(q.LIGNE_ENCAISSEMENT_ID());
    }

    // From here on nothing refuses by number: all the checks are behind, and only an error from
    // the server can stop the writing.
    db::Connection& c = dm.MyConnection();
    if (!supprimees.empty()) {
        db::JsonRows cles;
        for (const auto id : supprimees) cles.Add({I(id)});
        // The condition on the document keeps the deletion to its own lines whatever the queue
        // holds, and a row already gone simply finds no match.
        db::Run(c, QStringLiteral("DELETE L FROM JSON_TABLE(:ids, '$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J "
                                  "JOIN LIGNES_ENCAISSEMENTS L ON L.LIGNE_ENCAISSEMENT_ID = J.ID WHERE L.") +
                       colonne + QStringLiteral(" = :d"),
                {{QStringLiteral("ids"), cles.Text()}, {QStringLiteral("d"), I(documentId)}});
    }
    if (!modifiees.empty()) {
        db::JsonRows lignes;
        for (const LigneEncaissement* l : modifiees) ajouterLigne(lignes, *l);
        // All the columns of the line are rewritten, references included, so a line may change its
        // account or its label and stay the same row.
        db::Run(c, QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS L JOIN JSON_TABLE(:lignes, ") +
                       QLatin1String(kColonnesLigne) +
                       QStringLiteral(") J ON L.LIGNE_ENCAISSEMENT_ID = J.ID SET L.ENCAISSEMENT_COMPTABLE_ID = J.ENC, "
                                      "L.TROP_PERCU_ID = J.TP, L.CREANCE_ID = J.CR, L.COMPTE_CG_ID = J.CPT, L.MONTANT = J.M, "
                                      "L.RECETTE_EXTERNE = J.EXT, L.REFERENCE = J.REF"),
                {{QStringLiteral("lignes"), lignes.Text()}});
    }
    if (!nouvelles.empty()) {
        // The new lines take their identifiers in list order, as one draw.
        const auto ids = NouveauxIdentifiants(dm, static_cast<int>(nouvelles.size()));
        db::JsonRows lignes;
        // The identifiers are put on the caller's lines, not on copies: after the commit the
        // window adopts them and knows its new lines as stored. After a rollback the caller must
        // drop these lines, as both saves do with their working copy.
        for (std::size_t k = 0; k < nouvelles.size(); ++k) {
            nouvelles[k]->SetLigneEncaissementID(ids[k]);
            ajouterLigne(lignes, *nouvelles[k]);
        }
        db::Run(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, "
                                  "TROP_PERCU_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT, RECETTE_EXTERNE, REFERENCE) "
                                  "SELECT ID, ENC, TP, CR, CPT, M, EXT, REF FROM JSON_TABLE(:lignes, ") +
                       QLatin1String(kColonnesLigne) + QStringLiteral(") J"),
                {{QStringLiteral("lignes"), lignes.Text()}});
    }
    // Empty when no line on a receivable was added, changed or removed; a save which touches only
    // accounts then leaves the receivables alone.
    if (!ordreRealises.empty()) {
        db::JsonRows montants;
        for (const auto creance : ordreRealises) montants.Add({I(creance), realises.at(creance)});
        ecrireRealises(dm, montants);
    }
    return {};
}

// Takes the document's lines off the realised amounts without deleting them. The lines are summed
// by receivable first, so two lines of 30 and 20 on one receivable realised at 80 give a single
// figure, 30. Run a second time with the lines still there, it would take them off twice.
void RendreMontantsLignes(TdmMain& dm, bool pourOrdre, std::int64_t documentId) {
    const QString colonne = pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID");
    const auto lire = [&] {
        return db::OpenStatement(dm.MyConnection(),
                                 QStringLiteral("SELECT CREANCE_ID, SUM(MONTANT) FROM LIGNES_ENCAISSEMENTS WHERE ") + colonne +
                                     QStringLiteral(" = :id AND CREANCE_ID IS NOT NULL GROUP BY CREANCE_ID"),
                                 {{QStringLiteral("id"), I(documentId)}});
    };
    auto s = pourOrdre ? lire()
                       : Lecture(dm,
                                 "LEDRIN : Erreur lors de la construction de la requête de recherche des données relatives "
                                 "à la somme des créances.",
                                 "TdmEncaissements.RechercherSommesCreances", lire);
    std::vector<std::pair<std::int64_t, Currency>> sommes;
    std::vector<std::int64_t> creances;
    for (s->First(); !s->Eof(); s->Next()) {
        sommes.emplace_back(s->Fields(0).AsLargeInt(), s->Fields(1).AsCurrency());
        creances.push_back(sommes.back().first);
    }
    // The sums are known before the locks are taken, because they tell which receivables to lock.
    const auto verrouillees = verrouillerCreances(dm, std::move(creances));
    db::JsonRows montants;
    for (const auto& [creance, somme] : sommes)
        if (const auto v = verrouillees.find(creance); v != verrouillees.end())
            montants.Add({I(creance), v->second.realise - somme});
    if (!montants.Empty()) ecrireRealises(dm, montants);
}

Resultat TdmEncaissements::ecrireLignes(std::int64_t encaissementId, std::int64_t compteId, EditionLignes& e) {
    // Fixes the kind of document: lines written through here are linked by
    // ENCAISSEMENT_COMPTABLE_ID.
    return EcrireLignesDocument(dm_, false, encaissementId, compteId, e);
}

// Creates the receipt when `s.id` is 0 and changes it otherwise. The tests that need no data come
// first; the rest is one transaction, started again in full after a conflict or a number already
// taken. `edition` and the fingerprint in `charge` move on only after the commit.
Resultat TdmEncaissements::Enregistrer(const SaisieEncaissement& s, EditionLignes& edition, Encaissement* charge) {
    if (!droitEcriture()) return {249, {}};
    if (s.montant <= Currency()) return {161, {}};
    // The lines must make up the amount exactly, with no shortfall to accept as there is for a
    // "pour ordre" receipt.
    if (edition.Total() != s.montant) return {313, {}};
    // An existing receipt cannot be saved without what the window loaded, since there would be
    // nothing to compare the stored one with.
    if (s.id != 0 && !charge) return {229, {}};
    for (int essai = 0;; ++essai) {
        EditionLignes travail = edition;  // the window's lines change only once the save committed
        Resultat r;
        try {
            TransactionGuard trans(dm_);
            try {
                // The receipt's amount and the amount of each line are tested before the first
                // write, and the refusal goes back as a text with code 0.
                ControlerDecimales(s.montant, ctx_, QStringLiteral("Montant"));
                for (const LigneEncaissement& l : travail.lignes)
                    ControlerDecimales(l.MONTANT(), ctx_, QStringLiteral("Montant de la ligne"));
            } catch (const EMontantDecimales& e) {
                return {0, e.Message()};
            }
            std::int64_t id = s.id;
            int numero = 0;
            // The two branches lead to the same point: an identifier and a number, with the
            // receipt's row written, on which the lines can then be saved.
            if (id != 0) {
                // The receipt under lock: still pending, on no printed slip, as the window read it.
                auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
                    "SELECT DATE_VALIDATION, TYPE_BORDEREAU, NUMERO FROM ENCAISSEMENTS_COMPTABLES "
                    "WHERE ENCAISSEMENT_COMPTABLE_ID = :id FOR UPDATE"), {{QStringLiteral("id"), I(id)}});
                // Gone or printed since the window opened: the user is told to refresh the list.
                if (q->IsEmpty()) return {281, {}};
                // A printed slip is told before a validation, so a receipt with both gives 280.
                if (!q->Fields(1).IsNull()) return {280, {}};
                if (!q->Fields(0).IsNull()) return {276, {}};
                // The number is read back rather than taken from the window, and the update below
                // leaves it as it is.
                numero = q->Fields(2).AsInteger();
                // The receipt and its lines as the window loaded them, whatever another user changed
                // (the drawer, the cheque, a line's reference as much as an amount).
                const bool modifie = Lecture(
                    dm_,
                    "LEDRIN : Erreur lors de la construction de la recherche de la cohérence des données de "
                    "l'encaissement",
                    "TdmEncaissements.ControlerCoherenceDonnees", [&] {
                        // The exception is caught inside the wrapped read and turned into an
                        // answer: a receipt changed by someone else is an ordinary refusal, not a
                        // failed read to be logged.
                        try {
                            charge->empreinte.Verifier(dm_.MyConnection());
                        } catch (const EEnregistrementModifie&) {
                            return true;
                        }
                        return false;
                    });
                if (modifie) return {229, {}};
                // Comes after the comparison, since it alters the row being compared. The number
                // and the establishment are not among the columns, so they stay those of the
                // creation.
                db::Run(dm_.MyConnection(), QStringLiteral(
                    "UPDATE ENCAISSEMENTS_COMPTABLES SET COMPTE_CG_ID = :cpt, VILLE_BANCAIRE_ID = :v, "
                    "AGENCE_BANCAIRE_ID = :a, MONTANT = :m, TIREUR = :t, BORDEREAU = :b, DATE_SAISIE = :d, "
                    "NUMERO_CHEQUE = :ch WHERE ENCAISSEMENT_COMPTABLE_ID = :id"),
                    {{QStringLiteral("cpt"), I(s.compteId)}, {QStringLiteral("v"), idOuNul(s.villeId)},
                     {QStringLiteral("a"), idOuNul(s.agenceId)}, {QStringLiteral("m"), s.montant},
                     {QStringLiteral("t"), s.tireur.trimmed().toUpper()},
                     {QStringLiteral("b"), s.aEditer ? QStringLiteral("O") : QStringLiteral("N")},
                     {QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("ch"), s.numeroCheque.trimmed()},
                     {QStringLiteral("id"), I(id)}});
            } else {
                // The receipts table links to the establishment by its numeric key, while the
                // window knows it by its code.
                const auto etab = db::ScalarInteger(
                    dm_.MyConnection(), QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                    {{QStringLiteral("e"), s.etablissementId}});
                // The number is drawn under the lock of the numbering row (made by the first receipt
                // if it is missing, the write locking it either way), so that the workstations creating
                // receipts at once queue for it instead of meeting one another's number; the locking
                // read sees the numbers committed while this one waited.
                db::Run(dm_.MyConnection(), QStringLiteral("INSERT INTO NUMEROTATION_ENCAISSEMENTS (CLE) VALUES (1) "
                                                           "ON DUPLICATE KEY UPDATE CLE = CLE"));
                // An empty table gives 0 and so the number 1; a highest number of 41 gives 42. The
                // maximum is taken over all receipts, validated ones included, so a number still
                // present is not given again.
                numero =
                    Lecture(dm_,
                            "LEDRIN : Erreur lors de la construction de la requête de recherche du numéro "
                            "maximum des encaissements.",
                            "TdmEncaissements.RechercherMaxNumeroEncaissement",
                            [&] {
                                return static_cast<int>(db::ScalarInteger(
                                    dm_.MyConnection(),
                                    QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM "
                                                   "ENCAISSEMENTS_COMPTABLES LOCK IN SHARE MODE")));
                            }) +
                    1;
                id = dm_.GetNewId();
                db::Run(dm_.MyConnection(), QStringLiteral(
                    "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                    "TIREUR, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID, NUMERO_CHEQUE, DATE_SAISIE) VALUES "
                    "(:id, :n, :etab, :cpt, :m, :t, :b, :a, :v, :ch, :d)"),
                    {{QStringLiteral("id"), I(id)}, {QStringLiteral("n"), numero}, {QStringLiteral("etab"), I(etab)},
                     {QStringLiteral("cpt"), I(s.compteId)}, {QStringLiteral("m"), s.montant},
                     {QStringLiteral("t"), s.tireur.trimmed().toUpper()},
                     {QStringLiteral("b"), s.aEditer ? QStringLiteral("O") : QStringLiteral("N")},
                     {QStringLiteral("a"), idOuNul(s.agenceId)}, {QStringLiteral("v"), idOuNul(s.villeId)},
                     {QStringLiteral("ch"), s.numeroCheque.trimmed()}, {QStringLiteral("d"), ctx_.dateTravail}});
            }
            // The lines are written once the receipt has its row and its identifier, to which each
            // of them is linked.
            r = ecrireLignes(id, s.compteId, travail);
            // Leaving without the commit undoes the receipt's own row as well, so a refused line
            // never leaves a receipt changed or created alone.
            if (!r.Ok()) return r;
            // Read in the transaction that wrote the rows, so it describes this save and not a
            // change made just after it. Without `charge` there is no fingerprint to keep up to
            // date.
            const QByteArray apres = charge ? charge->empreinte.Relire(dm_.MyConnection()) : QByteArray();
            trans.Commit();
            if (charge) charge->empreinte.Adopter(apres);
            // Both go back to the window, which knows neither for a new receipt.
            r.id = id;
            r.numero = numero;
        } catch (const db::DbDuplicateKey&) {
            // Another user took the number meanwhile: the next one.
            if (essai + 1 >= kEssais) return {240, {}};
            continue;
        } catch (const EConcurrence&) {
            // The failed attempt is already undone when this runs. The next one takes a new copy
            // of the lines and, for a new receipt, a new number and identifier.
            if (essai + 1 >= kEssais) return {240, {}};
            continue;
        } catch (const db::DbConflict&) {
            if (essai + 1 >= kEssais) return {240, {}};
            continue;
        } catch (const std::exception& e) {
            // Rolled back: the user is told the receipt is not saved, the server's words go to the log.
            dm_.Log(
                'I',
                L("LEDRIN : Erreur lors de la mise à jour des encaissements et des lignes d' encaissement.") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TfrmDetailEncaissement.MajEncaissement"));
            // An unexpected failure is not tried again, unlike the conflicts above. This handler
            // must stay last, because it would otherwise catch them too.
            return {240, {}};
        }
        // Stored: the lines now stand as the database holds them.
        AdopterLignesEnregistrees(edition, std::move(travail));
        return r;
    }
}

// Only writes to the log: it throws nothing of its own and answers nothing, so what becomes of the
// failed read is the caller's choice.
void JournaliserLecture(TdmMain& dm, const char* texte, const char* operation, const std::exception& e) {
    // A locking read that waited too long is another user's work, which the write answers with 240.
    if (dynamic_cast<const db::DbConflict*>(&e)) return;
    dm.Log('I', L(texte) + QString::fromUtf8(e.what()), QString::fromLatin1(operation));
}

std::optional<Currency> MontantSaisi(const QString& texte) {
    QString t = texte.trimmed();
    // Thousands may be typed or pasted with a plain, a no-break or a narrow no-break space. All
    // three are removed inside the text too, so "1 234" is read as "1234"; what is left must be a
    // decimal for a value to come back.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    return Currency::parseDecimal(t);
}

bool LigneSurCreanceNonAnnulee(TdmMain& dm, const LigneEncaissement& ligne) {
    // Refreshed outside a transaction, so that a cancellation committed by another user since the
    // last read is seen.
    if (!dm.InTransaction()) dm.RafraichirInstantane();
    // A stored line answers for the receivable it is stored on, a new one for the one it names.
    if (ligne.LIGNE_ENCAISSEMENT_ID() != 0 && ligne.Etat() != isNew)
        return !db::Exists(dm.MyConnection(), QStringLiteral(
            "SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID "
            "AND V.ARCHIVE = 'N' WHERE L.LIGNE_ENCAISSEMENT_ID = :l AND V.ANNULEE = 'O'"),
            {{QStringLiteral("l"), I(ligne.LIGNE_ENCAISSEMENT_ID())}});
    // A line on an account has no receivable that could be cancelled.
    if (ligne.CREANCE_ID() == 0) return true;
    return !db::Exists(dm.MyConnection(), QStringLiteral(
        "SELECT 1 FROM VERSIONS_CREANCES WHERE CREANCE_ID = :c AND ARCHIVE = 'N' AND ANNULEE = 'O'"),
        {{QStringLiteral("c"), I(ligne.CREANCE_ID())}});
}

bool TdmEncaissements::ControlerAnnulationCreance(const LigneEncaissement& ligne) {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la recherche de la validité de la créance de "
                   "la ligne d'encaissement",
                   "TdmEncaissements.ControlerAnnulationCreance",
                   [&] { return LigneSurCreanceNonAnnulee(dm_, ligne); });
}

int TdmEncaissements::ControlerSuppression(std::int64_t id) {
    return Lecture(dm_,
                   "LEDRIN : Erreur lors de la construction de la requête de contrôle concernant l'existance "
                   "de l'encaissement et de sa validité.",
                   "TdmEncaissements.ControlerExistanceEncaissement", [&] {
                       // This first look takes no lock and the receipt may change right after it;
                       // Supprimer repeats the tests on the locked row before it deletes.
                       frais(dm_);
                       auto q0 = db::OpenStatement(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT DATE_VALIDATION, TYPE_BORDEREAU FROM "
                                          "ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :id"),
                           {{QStringLiteral("id"), I(id)}});
                       // The first reason found is the one told: gone, then validated, then
                       // already on a printed slip.
                       if (q0->IsEmpty()) return 219;
                       if (!q0->Fields(0).IsNull()) return 276;
                       if (!q0->Fields(1).IsNull()) return 277;
                       return 0;
                   });
}

Resultat TdmEncaissements::Supprimer(std::int64_t id) {
    if (!droitEcriture()) return {249, {}};
    try {
        TransactionGuard trans(dm_);
        // The row is locked before anything is tested, so a validation or a printing started
        // meanwhile has to wait for the end of this transaction.
        auto q = Lecture(
            dm_, "LEDRIN : Erreur lors de la construction de la requête de contrôle du bordereau chèque.",
            "TdmEncaissements.ControlerBordereauCheque", [&] {
                return db::OpenStatement(
                    dm_.MyConnection(),
                    QStringLiteral("SELECT DATE_VALIDATION, TYPE_BORDEREAU FROM ENCAISSEMENTS_COMPTABLES "
                                   "WHERE ENCAISSEMENT_COMPTABLE_ID = :id FOR UPDATE"),
                    {{QStringLiteral("id"), I(id)}});
            });
        if (q->IsEmpty()) return {219, {}};
        if (!q->Fields(0).IsNull()) return {276, {}};
        if (Lecture(dm_,
                    "LEDRIN : Erreur lors de la construction de la requête de contrôle concernant les "
                    "versions de "
                    "créance.",
                    "TdmEncaissements.ControlerVersionCreance",
                    [&] { return LigneDocumentSurCreanceAnnulee(dm_, false, id); }))
            return {273, {}};
        // On a slip the answer is 274 here, where the check made beforehand says 277, and it is
        // told only after the cancelled receivables.
        if (!q->Fields(1).IsNull()) return {274, {}};
        // Gives the amounts back and removes the lines; the receipt's own row follows, so no line
        // is left pointing at a missing receipt.
        SupprimerLignesDocument(dm_, false, id);
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :id"),
                {{QStringLiteral("id"), I(id)}});
        // Until this point the amounts given back and both deletions can still be undone together.
        trans.Commit();
    } catch (const EConcurrence&) {
        // A conflict is reported at once, without a new attempt: the user decides whether the
        // deletion still makes sense.
        return {240, {}};
    } catch (const db::DbConflict&) {
        return {240, {}};
    } catch (const std::exception& e) {
        // Rolled back, a refused commit included: nothing of the receipt is gone.
        dm_.Log('E',
                L("LEDRIN : Erreur lors de la suppression de l'encaissement  sélectionné : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TfrmVisuEncaissementsSaisie.Delete"));
        return {240, {}};
    }
    return {};
}

}  // namespace qor::ledrin::receipts
