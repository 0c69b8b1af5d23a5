/*
 * Supplies the payment-means dialog in two stages. The data module's methods run read queries on
 * the connection of the TdmMain they were given and return plain structures; three of them first
 * refresh the snapshot when no transaction is open. ComptesProposes and AutresMoyens then work in
 * memory on the authorisation's means: the first filters a list such as ComptesMoyens returns, the
 * second flattens the means into the form ControlerMoyen takes. Both recognise the edited means by
 * its address, so they must be given the object held in the authorisation's own list, not a copy.
 */
#include "ledrin/cash_office_rights/means.h"

#include "framework/bank_identifiers.h"
#include "framework/business_objects_cash_office.h"
#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// The side a means serves, as its AVANCE_RECETTE tells it.
bool sert(const TMoyenReglement& m, bool recettes) {
    // A mixed means serves both sides, so it counts as same-side whichever side is asked for.
    return m.IsMixte() || (recettes ? m.IsRecette() : m.IsAvance());
}
bool fonction(const TMoyenReglement& m, const char* f) {
    return m.Compte() && m.Compte()->HasFonction(QLatin1String(f));
}
bool depot(const TMoyenReglement& m) { return m.IsDepot(); }

}  // namespace

std::vector<CompteOffert> TdmVisuMoyensReglement::ComptesMoyens(const QString& etablissementId, long long habilitationId) {
    // Inside an open transaction the refresh is skipped and the query runs with that transaction
    // as it stands.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, A.AUTORISATION_ID, F.FONCTION_ID, "
        "EXISTS (SELECT 1 FROM MOYENS_REGLEMENT M WHERE M.COMPTE_CG_ID = C.COMPTE_CG_ID AND M.UTILISABLE = 'O' "
        "AND M.HABILITATION_VAVUV_ID <> :h) AS AILLEURS FROM COMPTES_CG C "
        "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID IN ('MRRRC', 'MRRAV') "
        "LEFT JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
        "WHERE C.ETABLISSEMENT_ID = :e ORDER BY C.NUMERO, C.LIBELLE, C.COMPTE_CG_ID, A.AUTORISATION_ID, F.FONCTION_ID"),
        {{QStringLiteral("e"), etablissementId}, {QStringLiteral("h"), habilitationId}});
    std::vector<CompteOffert> out;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString id = q->Fields(0).AsString().trimmed(), autorisation = q->Fields(3).AsString().trimmed();
        // The joins repeat an account once per side and function, and a new entry starts when the
        // id or the side changes. This relies on the ORDER BY keeping those rows together: an
        // account authorised for both sides with two functions gives four rows, folded into two
        // entries of two functions each. Dropping a sort column could split an entry.
        if (out.empty() || out.back().id != id || out.back().autorisation != autorisation)
            out.push_back({id, q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(), autorisation, {},
                           q->Fields(5).AsInteger() != 0});
        const QString f = q->Fields(4).AsString().trimmed();
        // The LEFT JOIN keeps an account that has no function; it is offered with an empty list.
        if (!f.isEmpty()) out.back().fonctions << f;
    }
    return out;
}

// Excludes accounts held by an authorisation other than `habilitationId`, so the one this
// authorisation already holds stays in the list. Accounts with a blank label are left out too.
std::vector<DepotLibre> TdmVisuMoyensReglement::ComptesDepotLibres(long long habilitationId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT D.COMPTE_DEPOT_ID, COALESCE(D.RIB, ''), COALESCE(D.IBAN, ''), COALESCE(D.BIC, ''), D.LIBELLE, "
        "COALESCE(D.TENEUR, ''), COALESCE(D.CCP_TRESOR, ''), COALESCE(D.MONTANT_MAX, 0), COALESCE(D.TENEUR_ID, 0) "
        "FROM COMPTES_DEPOTS D WHERE TRIM(COALESCE(D.LIBELLE, '')) <> '' "
        "AND NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE H.COMPTE_DEPOT_ID = D.COMPTE_DEPOT_ID "
        "AND H.HABILITATION_VAVUV_ID <> :h) "
        "AND NOT EXISTS (SELECT 1 FROM ETABLISSEMENTS E WHERE E.COMPTE_DEPOT_ID = D.COMPTE_DEPOT_ID) ORDER BY D.RIB"),
        {{QStringLiteral("h"), habilitationId}});
    std::vector<DepotLibre> out;
    for (q->First(); !q->Eof(); q->Next()) {
        // The type column may be empty, and at(0) needs at least one character; an empty value
        // becomes a null QChar.
        const QString ct = q->Fields(6).AsString().trimmed();
        out.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(),
                       q->Fields(2).AsString().trimmed(), q->Fields(3).AsString().trimmed(),
                       q->Fields(4).AsString().trimmed(), q->Fields(5).AsString().trimmed(),
                       ct.isEmpty() ? QChar() : ct.at(0), q->Fields(7).AsCurrency(),
                       static_cast<int>(q->Fields(8).AsInteger())});
    }
    return out;
}

// Answers in order of gravity: an account held by another authorisation is reported before its
// type is looked at. ControlerMoyen turns AutreRegie and LibreAutreType into refusals and lets the
// other two values pass.
RibConnu TdmVisuMoyensReglement::EtatRib(const QString& rib, long long habilitationId, const QString& fonctionDepot) {
    // One account however its RIB was typed: compared in its stored form (blanks and case aside
    // for a row stored before that form).
    const QString forme = NormaliserIdentifiantBancaire(rib);
    // Nothing typed matches nothing, so no query is run.
    if (forme.isEmpty()) return RibConnu::Nouveau;
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const db::NamedValues v{{QStringLiteral("r"), forme}, {QStringLiteral("h"), habilitationId}};
    if (db::Exists(dm_.MyConnection(), QStringLiteral(
            "SELECT 1 FROM COMPTES_DEPOTS D JOIN HABILITATIONS_REGIES H ON H.COMPTE_DEPOT_ID = D.COMPTE_DEPOT_ID "
            "WHERE REPLACE(UPPER(D.RIB), ' ', '') = :r AND H.HABILITATION_VAVUV_ID <> :h"), v))
        return RibConnu::AutreRegie;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT COALESCE(CCP_TRESOR, '') FROM COMPTES_DEPOTS WHERE REPLACE(UPPER(RIB), ' ', '') = :r"),
        {{QStringLiteral("r"), forme}});
    // A type can be compared only when a single row matches; no row, or several, is answered as
    // Nouveau.
    if (q->RecordCount() != 1) return RibConnu::Nouveau;
    // "DEPCC" expects a stored "C", and any other function expects "T". A means with "DEPTR" whose
    // RIB is stored with "C" therefore gives LibreAutreType.
    const QString attendu = fonctionDepot == QLatin1String("DEPCC") ? QStringLiteral("C") : QStringLiteral("T");
    return q->Fields(0).AsString().trimmed() == attendu ? RibConnu::LibreMemeType : RibConnu::LibreAutreType;
}

std::vector<Teneur> TdmVisuMoyensReglement::Teneurs() {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT TENEUR_ID, LIBELLE, PREDEFINI FROM TENEURS_COMPTES ORDER BY LIBELLE, TENEUR_ID"));
    std::vector<Teneur> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({static_cast<int>(q->Fields(0).AsInteger()), q->Fields(1).AsString().trimmed(),
                       q->Fields(2).AsString().trimmed() == QLatin1String("O")});
    return out;
}

// MAX makes the query return one row even when the establishment has no deposit account, and
// COALESCE turns its null into 0.
int TdmVisuMoyensReglement::TeneurEtablissement(const QString& etablissementId) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), QStringLiteral(
        "SELECT COALESCE(MAX(D.TENEUR_ID), 0) FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D "
        "ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), etablissementId}}));
}

// Tests each account of the side against the other usable means and marks it taken or shareable.
// The result points into `comptes`, which must outlive it and must not be resized meanwhile.
std::vector<const CompteOffert*> ComptesProposes(const std::vector<CompteOffert>& comptes, const THabilVavuv& h,
                                                 const QString& cote, const TMoyenReglement* edite) {
    const bool recettes = cote == QLatin1String("MRRRC");
    const bool mixte = h.IsVavuvMixte();
    const TMoyenReglements& moyens = h.MoyenReglements();
    const QString compteEdite = edite && edite->Compte() ? edite->Compte()->ID() : QString();
    std::vector<const CompteOffert*> out;
    for (const CompteOffert& c : comptes) {
        if (c.autorisation != cote) continue;
        bool pris = false, partageable = false;
        for (int i = 0; i < moyens.Count(); ++i) {
            const TMoyenReglement& m = moyens.Moyen(i);
            // The edited means must not block its own account, and a means no longer usable frees
            // the one it held.
            if (&m == edite || !m.IsUtilisable()) continue;
            const bool memeCote = sert(m, recettes);
            const bool memeCompte = m.Compte() && m.Compte()->ID() == c.id;
            // Cash and deposit once per side (the other side of a mixed authorisation may share them).
            if ((c.A("CAISS") && fonction(m, "CAISS")) || (c.Depot() && depot(m))) {
                // In a mixed authorisation whose receipts hold cash on account A, the advance side
                // is offered A as shareable, while another cash account B is taken. When the
                // authorisation is not mixed, a deposit means blocks further deposit accounts on
                // either side, but cash on the other side blocks nothing here.
                if (memeCote || (!mixte && c.Depot())) pris = true;
                else if (mixte && memeCompte) partageable = true;
                else if (mixte) pris = true;
            }
            // These kinds are compared without regard to side, unlike cash and deposit above.
            for (const char* f : {"CHEQB", "CBD", "CBR", "CCPEN"})
                if (c.A(f) && fonction(m, f)) pris = true;
            if (memeCompte && memeCote) pris = true;
        }
        // The edited means' account and a shareable one are offered even when a means has marked
        // them as taken.
        if (c.id == compteEdite || partageable || !pris) {
            bool deja = false;
            // Accounts with the same number and label would show as identical lines, so the first
            // one in the order of `comptes` is kept.
            for (const CompteOffert* o : out) deja = deja || o->Ligne() == c.Ligne();
            if (!deja) out.push_back(&c);
        }
    }
    return out;
}

// Copies what the checks read, so they need no business objects. Deleted and unusable means stay
// in the list with their flags, and ControlerMoyen decides for each rule which of them count.
std::vector<AutreMoyen> AutresMoyens(const THabilVavuv& h, const TMoyenReglement* edite) {
    std::vector<AutreMoyen> out;
    const TMoyenReglements& moyens = h.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        const TMoyenReglement& m = moyens.Moyen(i);
        if (&m == edite) continue;
        AutreMoyen a;
        a.code = m.CODE();
        a.numeroCompte = m.Compte() ? m.Compte()->NUMERO() : QString();
        // Both the account and its function list may be null; the means is then passed on without
        // functions.
        if (m.Compte() && m.Compte()->Fonctions())
            for (int f = 0; f < m.Compte()->Fonctions()->Count(); ++f) {
                const QString code = m.Compte()->Fonctions()->Fonction(f).FONCTION_ID();
                if (!code.isEmpty()) a.fonctions << code;
            }
        a.utilisable = m.UTILISABLE() == QLatin1String("O");
        a.supprime = m.Etat() == isDeleted;
        out.push_back(a);
    }
    return out;
}

}  // namespace qor::ledrin::cash_office_rights
