/*
 * Keeps the accounts flagged for online payment as an ordered list that is loaded from COMPTES_CG,
 * edited in memory and written back as a set of differences. Each entry carries a state, and the
 * edits change only that state or the list, never the database. The write reads the states and
 * skips unchanged entries. It leaves the list as it is, so the caller resets the states with
 * Enregistree once its transaction has committed. The last two queries supply the choices from
 * which a new entry can be built.
 */
#include "ledrin/parameters/liaison_accounts.h"

#include <algorithm>
#include <stdexcept>

#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

using Etat = TEtabCpte::Etat;

namespace {

// The establishment and the SACD it supports, as a condition on `colonne`.
QString DeLEtablissement(const QString& colonne) {
    // The condition names `:E` twice but callers bind it once, by name. An establishment that
    // supports no SACD matches itself alone.
    return colonne + QStringLiteral(" IN (SELECT :E UNION SELECT SACD_ID FROM SACD_SUPPORTS WHERE SUPPORT_ID = :E)");
}

}  // namespace

// Returns copies, so changing the result does not touch `entrees`.
std::vector<TEtabCpte> TListeComptesLiaison::Visibles() const {
    std::vector<TEtabCpte> r;
    for (const auto& e : entrees)
        if (e.etat != Etat::Supprime) r.push_back(e);
    return r;
}

bool TListeComptesLiaison::Contient(const QString& etablissementId, std::int64_t compteCgId) const {
    return std::any_of(entrees.begin(), entrees.end(), [&](const TEtabCpte& e) {
        return e.etat != Etat::Supprime && e.etablissementId == etablissementId && e.compteCgId == compteCgId;
    });
}

// Three outcomes are possible: a visible pair is refused, a removed one is revived, and an unknown
// one is inserted as new.
bool TListeComptesLiaison::Ajouter(const TEtabCpte& compte) {
    if (Contient(compte.etablissementId, compte.compteCgId)) return false;
    for (auto& e : entrees)
        if (e.etablissementId == compte.etablissementId && e.compteCgId == compte.compteCgId) {
            // Contient has already ruled out a visible match, so this entry is a stored one marked
            // removed. Its flag is still "O" in the database, so nothing remains to be written for
            // it.
            e.etat = Etat::Inchange;
            return true;
        }
    TEtabCpte n = compte;
    n.etat = Etat::Nouveau;
    // The binary search needs `entrees` sorted by Cle, which the load ensures and this insertion
    // preserves. With keys "A185" and "A187", a new "A186" goes between them.
    const auto ou = std::upper_bound(entrees.begin(), entrees.end(), n,
                                     [](const TEtabCpte& a, const TEtabCpte& b) { return a.Cle() < b.Cle(); });
    entrees.insert(ou, n);
    return true;
}

void TListeComptesLiaison::Retirer(const QString& etablissementId, std::int64_t compteCgId) {
    for (auto it = entrees.begin(); it != entrees.end(); ++it) {
        if (it->etablissementId != etablissementId || it->compteCgId != compteCgId || it->etat == Etat::Supprime) continue;
        // The database knows nothing of a new entry, so it can simply go. The erase invalidates
        // `it`, hence the return before the loop can advance.
        if (it->etat == Etat::Nouveau) entrees.erase(it);
        else it->etat = Etat::Supprime;
        return;
    }
}

void TListeComptesLiaison::Enregistree() {
    // Removed entries must go before the states are reset, otherwise they would reappear as stored
    // ones.
    entrees.erase(std::remove_if(entrees.begin(), entrees.end(), [](const TEtabCpte& e) { return e.etat == Etat::Supprime; }),
                  entrees.end());
    for (auto& e : entrees) e.etat = Etat::Inchange;
}

TListeComptesLiaison ChargerComptesTelepaiement(TdmMain& dm, const QString& etablissement) {
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_CG_ID, NUMERO, LIBELLE FROM COMPTES_CG WHERE "
                                              "TELEPAIEMENT = 'O' AND ") +
                                   DeLEtablissement(QStringLiteral("ETABLISSEMENT_ID")) +
                                   QStringLiteral(" ORDER BY ETABLISSEMENT_ID, NUMERO"),
                               {{QStringLiteral("E"), etablissement}});
    TListeComptesLiaison l;
    for (; !q->Eof(); q->Next())
        l.entrees.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsLargeInt(), q->Fields(2).AsString().trimmed(),
                             q->Fields(3).AsString().trimmed(), Etat::Inchange});
    // Sorted again with the comparison Ajouter uses, because the database may order text by other
    // rules than QString does.
    std::stable_sort(l.entrees.begin(), l.entrees.end(), [](const TEtabCpte& a, const TEtabCpte& b) { return a.Cle() < b.Cle(); });
    return l;
}

bool MajComptesTelepaiement(TdmMain& dm, const QString& etablissement, bool active, const TListeComptesLiaison& liste) {
    // Without a surrounding transaction the updates could stay while the rest of the save is
    // undone.
    if (!dm.InTransaction()) throw std::logic_error("liaison accounts are written inside the save's transaction");
    db::Connection& c = dm.MyConnection();
    if (!active) {
        db::Run(c, QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'N' WHERE TELEPAIEMENT = 'O' AND ") +
                       DeLEtablissement(QStringLiteral("ETABLISSEMENT_ID")),
                {{QStringLiteral("E"), etablissement}});
        return false;
    }
    bool ecrit = false;
    for (const auto& e : liste.entrees) {
        // An entry added then removed has left the list, and one removed then revived is
        // unchanged, so neither reaches an update.
        if (e.etat == Etat::Inchange) continue;
        const bool ajout = e.etat == Etat::Nouveau;
        // Checked again here: the account is still one the establishment may flag.
        const QString sql =
            QStringLiteral("UPDATE COMPTES_CG G SET G.TELEPAIEMENT = :T WHERE G.COMPTE_CG_ID = :C AND G.ETABLISSEMENT_ID = :X "
                           "AND ") +
            DeLEtablissement(QStringLiteral("G.ETABLISSEMENT_ID")) +
            (ajout ? QStringLiteral(" AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                                    "G.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'TP')")
                   : QString());
        // `|=` does not short-circuit, so each update runs even after an earlier one has changed a
        // row.
        ecrit |= db::Run(c, sql,
                         {{QStringLiteral("T"), ajout ? QStringLiteral("O") : QStringLiteral("N")},
                          {QStringLiteral("C"), e.compteCgId},
                          {QStringLiteral("X"), e.etablissementId},
                          {QStringLiteral("E"), etablissement}}) > 0;
    }
    return ecrit;
}

std::vector<TEtablissementCpte> EtablissementsLiaison(TdmMain& dm, const QString& etablissement) {
    // The establishment itself is returned whatever its COMPTA_GENE; that flag filters only the
    // SACD.
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E "
                                              "OR (COMPTA_GENE = 'O' AND ETABLISSEMENT_ID IN (SELECT SACD_ID FROM "
                                              "SACD_SUPPORTS WHERE SUPPORT_ID = :E)) ORDER BY ETABLISSEMENT_ID"),
                               {{QStringLiteral("E"), etablissement}});
    std::vector<TEtablissementCpte> r;
    for (; !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

std::vector<TObjCbComptes> ComptesOfferts(TdmMain& dm, const QString& etablissementChoisi, const TListeComptesLiaison& liste) {
    std::vector<std::int64_t> pris;
    // Accounts marked removed are not excluded, so they are offered again and Ajouter can revive
    // them.
    for (const auto& e : liste.entrees)
        if (e.etat != Etat::Supprime) pris.push_back(e.compteCgId);
    db::NamedValues v{{QStringLiteral("E"), etablissementChoisi}};
    const QString exclus = db::InCondition(QStringLiteral("G.COMPTE_CG_ID"), QStringLiteral("p"), pris, v);
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN "
                                              "AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND "
                                              "A.AUTORISATION_ID = 'TP' WHERE G.ETABLISSEMENT_ID = :E AND NOT (") +
                                   exclus + QStringLiteral(") ORDER BY G.NUMERO"),
                               v);
    std::vector<TObjCbComptes> r;
    for (; !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    return r;
}

}  // namespace qor::ledrin::parameters
