/*
 * Reads, saves, prints and validates the rectificatifs of an establishment's mémoires. A
 * rectificatif holds a full set of service quantities, based on the mémoire or on an earlier
 * rectificatif, with its new total and the difference from that base. EDITION drives its life:
 * blank at creation, 'N' once printed, 'O' once validated, and saving or deleting is refused from
 * 'N' on. Enregistrer, Supprimer and Valider run their work through a retry loop: the lower writes
 * throw EDBMAJCumul to be tried again and EDBMAJImpossible to stop. Editer holds its own
 * transaction around the printing. The grid and the two reports read from datasets that stay open
 * in the object.
 */
#include "pilvo/revenues/rectificatifs/rectificatifs.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "pilvo/revenues/edition_flag.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::rectificatifs {

using T = QString;

namespace textes {
// Each text is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const QString& RectificatifCree() {
    static const QString t = T("Un rectificatif vient d'être créé par un autre utilisateur sur ce mémoire.Choisissez un "
                               "autre mémoire ou annulez votre saisie");
    return t;
}
const QString& EditesNonValides() {
    static const QString t =
        T("Certains rectificatifs ont été édités mais ne sont pas encore validés. Il est donc impossible d'ajouter ce "
          "rectificatif. Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
const QString& EditeEntreTemps() {
    static const QString t = T("Impossible de modifier ce rectificatif car il vient d'être édité par un autre utilisateur. "
                               "Pensez à rafraîchir votre affichage.");
    return t;
}
const QString& EditionImpossible() {
    static const QString t = T("Impossible d'imprimer les rectificatifs.");
    return t;
}
const QString& EditionOccupee() {
    static const QString t = T("Impossible d'imprimer les rectificatifs car un autre utilisateur est en train de le faire. "
                               "Pensez à rafraîchir votre affichage.");
    return t;
}
}  // namespace textes

namespace {

// The edition's flag of the establishment: one user prints the corrections at a time.
const char* const kFlagEdition = "RECTIFS";

// The user's three restrictions on the mémoire's budget line I.
const char* const kVisibilite =
    " EXISTS (SELECT 1 FROM SERVICE_RESTRICTION VS WHERE VS.SERVICE_ID = I.SERVICE_ID AND VS.RESTRICTION_SERVICE_ID = :VIS_S) "
    "AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION VD WHERE VD.DOMAINE_ID = I.DOMAINE_ID "
    "AND VD.RESTRICTION_DOMAINE_ID = :VIS_D)) "
    "AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION VA WHERE VA.ACTIVITE_ID = I.ACTIVITE_ID "
    "AND VA.RESTRICTION_ACTIVITE_ID = :VIS_A)) ";

const char* const kColonnesListe =
    "SELECT R.RECTIFS_MEMOIRE_ID, R.MEMOIRE_ID, COALESCE(R.BASE_RECTIFS_MEMOIRE_ID, 0), R.NUMERO, M.NUMERO, R.MONTANT, "
    "R.NOUVEAU_MONTANT, CL.NOM, R.EDITION, R.DATE_SAISIE FROM RECTIFS_MEMOIRE R "
    "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
    "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID ";

// Reads the current row without moving the query. A baseId of 0 means that the rectificatif starts
// from the mémoire itself.
TRectificatifListe lireListe(db::Query& q) {
    TRectificatifListe r;
    r.id = q.Fields(0).AsLargeInt();
    r.memoireId = q.Fields(1).AsLargeInt();
    r.baseId = q.Fields(2).AsLargeInt();
    r.numero = q.Fields(3).AsInteger();
    r.numeroMemoire = q.Fields(4).AsInteger();
    r.montant = q.Fields(5).AsCurrency();
    r.nouveauMontant = q.Fields(6).AsCurrency();
    r.client = q.Fields(7).AsString().trimmed();
    r.edition = q.Fields(8).AsString();
    r.dateSaisie = q.Fields(9).AsDate();
    return r;
}

// std::int64_t is long on some platforms and long long on others; this gives the bound values one
// type.
long long L(std::int64_t v) { return static_cast<long long>(v); }

}  // namespace

TdmRectificatifs::TdmRectificatifs(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : tqGrilleVisu(&dm.MyConnection()), tqListeRectificatifs(&dm.MyConnection()), tqDocRectificatifs(&dm.MyConnection()), dm_(dm), session_(session), restrictions_(restrictions) {}

// Opens the rows that the printed document reads, one per service of each requested rectificatif.
// The restrictions and the establishment apply as well, so an id the user may not see yields no
// row.
void TdmRectificatifs::SelectionnerDocuments(const std::vector<std::int64_t>& ids) {
    db::NamedValues v = visibilite();
    QStringList noms;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // One named parameter per id: two ids give ":ID0, :ID1", with the values bound separately
        // and not written into the statement.
        noms << QStringLiteral(":ID%1").arg(i);
        v.push_back({QStringLiteral("ID%1").arg(i), L(ids[i])});
    }
    // An empty list would give "IN ()", which is not valid SQL; "IN (NULL)" is valid and matches
    // no row.
    if (noms.isEmpty()) noms << T("NULL");
    tqDocRectificatifs.Close();
    // The aliases are the names the document's texts ask for. When the base lacks the service, the
    // sub-select finds no row and NOMBREPRECEDENT is null, which the document takes as a new
    // service. MONTANTPRECEDENT comes from the base rectificatif, or from the mémoire when there
    // is none. Sorting by mémoire and rectificatif number keeps the rows of one document together,
    // as its page group requires.
    tqDocRectificatifs.SetSQL(
        T("SELECT R.RECTIFS_MEMOIRE_ID, R.NUMERO AS RNUMERO, M.NUMERO, CL.NOM, CL.ADRESSE, CL.CODE_POSTAL, CL.VILLE, "
          "CL.REFERENCE, CL.IDENTIFIANT, CL.DEMATERIALISE, M.COMMANDE, M.SERVICE AS SERVICEMEMOIRE, "
          "M.CODE AS SERVICECODEMEMOIRE, P.NOM AS PRESTATION, P.COUT_UNITAIRE, RP.NOMBRE, "
          "CASE WHEN R.BASE_RECTIFS_MEMOIRE_ID IS NULL THEN (SELECT MP.NOMBRE FROM MEMOIRES_PRESTATIONS MP "
          "WHERE MP.MEMOIRE_ID = M.MEMOIRE_ID AND MP.PRESTATION_ID = RP.PRESTATION_ID) "
          "ELSE (SELECT BP.NOMBRE FROM RECTIFS_PRESTATIONS BP WHERE BP.RECTIFS_MEMOIRE_ID = R.BASE_RECTIFS_MEMOIRE_ID "
          "AND BP.PRESTATION_ID = RP.PRESTATION_ID) END AS NOMBREPRECEDENT, "
          "COALESCE(B.NOUVEAU_MONTANT, M.MONTANT) AS MONTANTPRECEDENT, R.MONTANT AS MONTANTDIFFERENTIEL "
          "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
          "JOIN RECTIFS_PRESTATIONS RP ON RP.RECTIFS_MEMOIRE_ID = R.RECTIFS_MEMOIRE_ID "
          "JOIN PRESTATIONS P ON P.PRESTATION_ID = RP.PRESTATION_ID "
          "LEFT JOIN RECTIFS_MEMOIRE B ON B.RECTIFS_MEMOIRE_ID = R.BASE_RECTIFS_MEMOIRE_ID "
          "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE M.ETABLISSEMENT_ID = :ETAB AND R.RECTIFS_MEMOIRE_ID IN (") +
        noms.join(T(", ")) + T(") AND") + T::fromLatin1(kVisibilite) + T("ORDER BY M.NUMERO, R.NUMERO, P.NOM"));
    db::Bind(tqDocRectificatifs, v);
    tqDocRectificatifs.Open();
}

// Gives the three restrictions that kVisibilite expects, plus the establishment. The statements
// bound with it contain all four placeholders; those that need fewer, such as PlageDates, build
// their own list.
db::NamedValues TdmRectificatifs::visibilite() const {
    return {{T("VIS_S"), restrictions_.service}, {T("VIS_D"), restrictions_.domaine},
            {T("VIS_A"), restrictions_.activite}, {T("ETAB"), session_.etablissementId}};
}

// The lines are converted to the mémoire's line type so that a rectificatif is totalled by the
// same function as a mémoire. Their difference then comes from one calculation rule.
Currency TdmRectificatifs::Total(const std::vector<TLigneRectificatif>& lignes, int decimales) {
    std::vector<TLigneMemoire> l(lignes.begin(), lignes.end());
    return revenues::TotalMemoire(l, decimales);
}

// ---- reading ----

std::vector<std::pair<std::int64_t, QString>> TdmRectificatifs::PrestationsOffertes() {
    std::vector<std::pair<std::int64_t, QString>> r;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT PRESTATION_ID, NOM FROM PRESTATIONS ORDER BY NOM"));
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString());
    return r;
}

// An empty optional says that the service no longer exists, which a caller must tell apart from a
// service that costs 0.
std::optional<Currency> TdmRectificatifs::CoutUnitaire(std::int64_t prestationId) {
    auto q = db::OpenStatement(dm_.MyConnection(), T("SELECT COUT_UNITAIRE FROM PRESTATIONS WHERE PRESTATION_ID = :P"),
                               {{T("P"), L(prestationId)}});
    if (q->Eof()) return std::nullopt;
    return q->Fields(0).AsCurrency();
}

TdmRectificatifs::TLigneBudgetaire TdmRectificatifs::LigneDuMemoire(std::int64_t memoireId) {
    TLigneBudgetaire l;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID FROM MEMOIRES M "
                                 "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID WHERE M.MEMOIRE_ID = :M"),
                               {{T("M"), L(memoireId)}});
    // An unknown mémoire gives the line with its default values.
    if (q->Eof()) return l;
    // A budget line may have no domain, activity or account; -1 stands for such a null.
    const auto id = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
    l.serviceId = id(0);
    l.domaineId = id(1);
    l.activiteId = id(2);
    l.compteId = id(3);
    return l;
}

// Lists the mémoires that can receive a rectificatif: they have a revenue order that was not
// rejected, and their latest rectificatif is not still waiting for an order of its own. A latest
// one whose amount is 0 does not block. For example, if number 1 is on an order and number 2 is on
// none with 20.00, the mémoire is left out; with 0 for number 2 it is offered. The last column is
// the id of the latest rectificatif, or 0 for none.
std::vector<TMemoireEligible> TdmRectificatifs::MemoiresEligibles() {
    std::vector<TMemoireEligible> r;
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        T("SELECT M.MEMOIRE_ID, M.NUMERO, CL.NOM, COALESCE((SELECT R.RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE R "
          "WHERE R.MEMOIRE_ID = M.MEMOIRE_ID ORDER BY R.NUMERO DESC LIMIT 1), 0) FROM MEMOIRES M "
          "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = M.ORDRE_RECETTES_ID AND O.REJET_ID IS NULL "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
          "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE M.ETABLISSEMENT_ID = :E AND EXISTS (SELECT 1 FROM SERVICE_RESTRICTION VS WHERE VS.SERVICE_ID = I.SERVICE_ID "
          "AND VS.RESTRICTION_SERVICE_ID = :S) AND NOT EXISTS (SELECT 1 FROM RECTIFS_MEMOIRE R WHERE R.MEMOIRE_ID = M.MEMOIRE_ID "
          "AND R.NUMERO = (SELECT MAX(R2.NUMERO) FROM RECTIFS_MEMOIRE R2 WHERE R2.MEMOIRE_ID = M.MEMOIRE_ID) "
          "AND R.ORDRE_RECETTES_ID IS NULL AND R.ORDRE_ANNUL_RECETTE_ID IS NULL AND R.MONTANT <> 0) ORDER BY M.NUMERO"),
        {{T("E"), session_.etablissementId}, {T("S"), restrictions_.service}});
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsInteger(), q->Fields(2).AsString().trimmed(),
                     q->Fields(3).AsLargeInt()});
    return r;
}

std::int64_t TdmRectificatifs::DernierRectificatifTransmis(std::int64_t memoireId, std::int64_t /*dernierId*/) {
    // The latest correction so carried is the latest one itself when it is; the highest number
    // among those carried otherwise.
    return db::ScalarInteger(dm_.MyConnection(),
                             T("SELECT R.RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE R "
                               "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = R.ORDRE_RECETTES_ID "
                               "LEFT JOIN ORDRES_ANNUL_RECETTES OA ON OA.ORDRE_ANNUL_RECETTE_ID = R.ORDRE_ANNUL_RECETTE_ID "
                               "WHERE R.MEMOIRE_ID = :M AND ((R.ORDRE_RECETTES_ID IS NOT NULL AND O.REJET_ID IS NULL) "
                               "OR (R.ORDRE_ANNUL_RECETTE_ID IS NOT NULL AND OA.REJET_ID IS NULL)) "
                               "ORDER BY R.NUMERO DESC LIMIT 1"),
                             {{T("M"), L(memoireId)}}, 0);
}

std::vector<TLigneRectificatif> TdmRectificatifs::lignesDe(std::int64_t memoireId, std::int64_t rectificatifId) {
    // Picks the source by the id: a positive one reads the rectificatif's quantities, otherwise
    // the mémoire's own. Both statements return the same columns in the same order, so a single
    // loop reads either.
    auto q = rectificatifId > 0
                 ? db::OpenStatement(dm_.MyConnection(),
                                     T("SELECT L.PRESTATION_ID, L.NOMBRE, P.COUT_UNITAIRE, P.NOM FROM RECTIFS_PRESTATIONS L "
                                       "JOIN PRESTATIONS P ON P.PRESTATION_ID = L.PRESTATION_ID "
                                       "WHERE L.RECTIFS_MEMOIRE_ID = :ID ORDER BY P.NOM"),
                                     {{T("ID"), L(rectificatifId)}})
                 : db::OpenStatement(dm_.MyConnection(),
                                     T("SELECT L.PRESTATION_ID, L.NOMBRE, P.COUT_UNITAIRE, P.NOM FROM MEMOIRES_PRESTATIONS L "
                                       "JOIN PRESTATIONS P ON P.PRESTATION_ID = L.PRESTATION_ID "
                                       "WHERE L.MEMOIRE_ID = :ID ORDER BY P.NOM"),
                                     {{T("ID"), L(memoireId)}});
    std::vector<TLigneRectificatif> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneRectificatif l;
        l.prestationId = q->Fields(0).AsLargeInt();
        l.nombre = q->Fields(1).AsCurrency();
        l.coutUnitaire = q->Fields(2).AsCurrency();
        l.nom = q->Fields(3).AsString();
        // The lines start out as unchanged. EtatPourCreation keeps this, as the lines it loads are
        // the base itself; EtatDuRectificatif replaces it with the base's quantities.
        l.nombrePrecedent = l.nombre;
        r.push_back(l);
    }
    return r;
}

// Prepares the starting point of a new rectificatif: the latest one carried by an order that was
// not rejected, or the mémoire when there is none. The total and the lines must come from the same
// source, or the difference computed on saving would mix two states.
TEtatRectificatif TdmRectificatifs::EtatPourCreation(std::int64_t memoireId) {
    TEtatRectificatif e;
    e.memoireId = memoireId;
    e.baseId = DernierRectificatifTransmis(memoireId, -1);
    // From a rectificatif the corrected total NOUVEAU_MONTANT is taken, not MONTANT, which holds
    // just its difference.
    e.totalPrecedent =
        e.baseId > 0
            ? db::ScalarCurrency(dm_.MyConnection(), T("SELECT NOUVEAU_MONTANT FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = :R"),
                                 {{T("R"), L(e.baseId)}})
            : db::ScalarCurrency(dm_.MyConnection(), T("SELECT MONTANT FROM MEMOIRES WHERE MEMOIRE_ID = :M"),
                                 {{T("M"), L(memoireId)}});
    e.lignes = lignesDe(memoireId, e.baseId);
    return e;
}

// Reloads a saved rectificatif with the base it was created from, which may no longer be the
// latest one. The previous total comes from that base.
TEtatRectificatif TdmRectificatifs::EtatDuRectificatif(std::int64_t rectificatifId) {
    TEtatRectificatif e;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT R.MEMOIRE_ID, COALESCE(R.BASE_RECTIFS_MEMOIRE_ID, 0), COALESCE(B.NOUVEAU_MONTANT, M.MONTANT) "
                                 "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                                 "LEFT JOIN RECTIFS_MEMOIRE B ON B.RECTIFS_MEMOIRE_ID = R.BASE_RECTIFS_MEMOIRE_ID "
                                 "WHERE R.RECTIFS_MEMOIRE_ID = :R"),
                               {{T("R"), L(rectificatifId)}});
    // An unknown id returns the default state; ModifierRectificatif recognises it by its negative
    // memoireId.
    if (q->Eof()) return e;
    e.memoireId = q->Fields(0).AsLargeInt();
    e.baseId = q->Fields(1).AsLargeInt();
    e.totalPrecedent = q->Fields(2).AsCurrency();
    // With a baseId of 0, lignesDe falls back to the lines of the mémoire, so both kinds of base
    // are handled here.
    const std::vector<TLigneRectificatif> base = lignesDe(e.memoireId, e.baseId);
    e.lignes = lignesDe(e.memoireId, rectificatifId);
    for (TLigneRectificatif& l : e.lignes) {
        // Starts from "not in the base" and corrects it on a match. If the base has 4 of one
        // service and the rectificatif has 6 of it and 1 of another, the first line gets 4 and
        // ajoutee false, the second 0 and ajoutee true.
        l.nombrePrecedent = Currency();
        l.ajoutee = true;
        for (const TLigneRectificatif& b : base)
            if (b.prestationId == l.prestationId) {
                l.nombrePrecedent = b.nombre;
                l.ajoutee = false;
            }
    }
    return e;
}

std::vector<TRectificatifListe> TdmRectificatifs::Liste() {
    std::vector<TRectificatifListe> r;
    // COALESCE is needed because comparing a null EDITION with 'O' gives null, not true, and would
    // drop the row.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T::fromLatin1(kColonnesListe) +
                                   T("WHERE M.ETABLISSEMENT_ID = :ETAB AND COALESCE(UPPER(R.EDITION), '') <> 'O' AND") +
                                   T::fromLatin1(kVisibilite) + T("ORDER BY M.NUMERO, R.NUMERO"),
                               visibilite());
    for (q->First(); !q->Eof(); q->Next()) r.push_back(lireListe(*q));
    return r;
}

namespace {

// Provides the aliases used by the filters, the sorts and the columns of the statements below; it
// must follow a FROM that defines M. Account, domain, activity and client are outer joins, so a
// mémoire without one of them is kept.
const char* const kJointuresImputation =
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID ";

// The selection's condition on a correction R of mémoire M and budget line I; its values join `v`.
QString conditionSelection(const TSelectionRectificatifs& s, db::NamedValues& v, bool parLigne) {
    using namespace revenues;
    // The two lists offer the same selections in the same order.
    static_assert(int{srEnsemble} == smEnsemble && int{srClient} == smClient && int{srPrestation} == smPrestation &&
                  int{srServiceCompte} == smServiceCompte && int{srDomaine} == smDomaine && int{srActivite} == smActivite);
    // The shared builder adds its values to v and writes its condition for the alias R. For a
    // choice by service there are two forms: per line, only that service's rows stay; per
    // rectificatif, EXISTS keeps one that contains the service without repeating it. The assertion
    // above allows the selection code to be passed on unchanged.
    return ConditionSelectionDocuments(
        {s.selection, s.id, s.du, s.au, s.tri},
        parLigne ? T("AND RP.PRESTATION_ID = :SEL ")
                 : T("AND EXISTS (SELECT 1 FROM RECTIFS_PRESTATIONS SP WHERE SP.RECTIFS_MEMOIRE_ID = R.RECTIFS_MEMOIRE_ID "
                     "AND SP.PRESTATION_ID = :SEL) "),
        T("R"), "udmRectificatifs", v);
}

// The rectificatif's id closes each sort, so that the lines of one rectificatif stay contiguous,
// as the printed list needs for its first lines and totals. By line, the service's name then
// orders them inside it.
QString ordreSelection(int tri, bool parLigne) {
    const QString fin = parLigne ? T(", P.NOM") : QString();
    switch (tri) {
        case trNumero: return T("ORDER BY M.NUMERO, R.NUMERO, R.RECTIFS_MEMOIRE_ID") + fin;
        case trImputation: return T("ORDER BY SR.CODE, CR.NUMERO, A.CODE, D.CODE, M.NUMERO, R.NUMERO, R.RECTIFS_MEMOIRE_ID") + fin;
        case trClient: return T("ORDER BY CL.NOM, M.NUMERO, R.NUMERO, R.RECTIFS_MEMOIRE_ID") + fin;
        // An unknown sort is refused at once rather than returning rows in an undefined order.
        default: throw EQorError(T("La valeur de >") + QString::number(tri) + T("< n'est pas gérée dans udmRectificatifs."));
    }
}

}  // namespace

// Opens the grid with one row per rectificatif not yet validated. The dataset stays open, and
// InfosRectificatifCourantInchangees later compares its current row with the database.
void TdmRectificatifs::PreparerListe(const TSelectionRectificatifs& selection) {
    db::NamedValues v = visibilite();
    // This call also adds its values to v, so it must come before the binding. The amount below
    // for a choice by service reuses the :SEL of that condition.
    const QString condition = conditionSelection(selection, v, false);
    // By a service, a correction's amount is what that service's corrected line comes to.
    const QString montant =
        selection.selection == srPrestation
            ? T("(SELECT COALESCE(SUM(ROUND(SP.NOMBRE * SPP.COUT_UNITAIRE, :DEC)), 0) FROM RECTIFS_PRESTATIONS SP "
                "JOIN PRESTATIONS SPP ON SPP.PRESTATION_ID = SP.PRESTATION_ID "
                "WHERE SP.RECTIFS_MEMOIRE_ID = R.RECTIFS_MEMOIRE_ID AND SP.PRESTATION_ID = :SEL)")
            : T("R.NOUVEAU_MONTANT");
    // :DEC appears in the statement only for a choice by service, so it is bound only then. In
    // that case a rectificatif of 200.00 with 3 units at 10.50 of the chosen service shows 31.50.
    if (selection.selection == srPrestation) v.push_back({T("DEC"), TdmMain::GetNbDecimales()});
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(
        T("SELECT R.RECTIFS_MEMOIRE_ID, CONCAT(M.NUMERO, ' - ', R.NUMERO) AS NUMERO, SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, ") +
        montant +
        T(" AS MONTANT, CL.NOM AS CLIENT, CASE UPPER(COALESCE(R.EDITION, '')) WHEN 'N' THEN 'A valider' "
          "WHEN 'O' THEN 'Validé   ' WHEN '' THEN '' ELSE 'A éditer' END AS ETAT, R.EDITION "
          "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID ") +
        T::fromLatin1(kJointuresImputation) + T("WHERE M.ETABLISSEMENT_ID = :ETAB AND COALESCE(UPPER(R.EDITION), '') <> 'O' AND") +
        T::fromLatin1(kVisibilite) + condition + ordreSelection(selection.tri, false));
    db::Bind(tqGrilleVisu, v);
    tqGrilleVisu.Open();
}

// Opens the rows of the printed list, one per service. When a service is chosen, only its lines
// are returned, which is why the list can then total lines instead of using the corrected total.
void TdmRectificatifs::SelectionnerListe(const TSelectionRectificatifs& selection) {
    db::NamedValues v = visibilite();
    const QString condition = conditionSelection(selection, v, true);
    tqListeRectificatifs.Close();
    // RECTIFS_MEMOIRE_ID must stay the first column, because the list finds a rectificatif's first
    // line by reading column 0. NOMBREPRECEDENT is null for a service that the base did not have,
    // and the list leaves its old figures empty.
    tqListeRectificatifs.SetSQL(
        T("SELECT R.RECTIFS_MEMOIRE_ID, M.NUMERO AS MNUMERO, R.NUMERO AS RNUMERO, SR.CODE AS SRCODE, D.CODE AS DOCODE, "
          "A.CODE AS ACCODE, CR.NUMERO AS COMPTE, CL.NOM, M.COMMANDE, M.SERVICE AS SERVICEMEMOIRE, R.DATE_SAISIE, "
          "P.NOM AS PRESTATION, P.COUT_UNITAIRE, RP.NOMBRE, "
          "CASE WHEN COALESCE(R.BASE_RECTIFS_MEMOIRE_ID, 0) = 0 THEN (SELECT MP.NOMBRE FROM MEMOIRES_PRESTATIONS MP "
          "WHERE MP.MEMOIRE_ID = M.MEMOIRE_ID AND MP.PRESTATION_ID = RP.PRESTATION_ID) "
          "ELSE (SELECT BP.NOMBRE FROM RECTIFS_PRESTATIONS BP WHERE BP.RECTIFS_MEMOIRE_ID = R.BASE_RECTIFS_MEMOIRE_ID "
          "AND BP.PRESTATION_ID = RP.PRESTATION_ID) END AS NOMBREPRECEDENT, R.NOUVEAU_MONTANT "
          "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID ") +
        T::fromLatin1(kJointuresImputation) +
        T("JOIN RECTIFS_PRESTATIONS RP ON RP.RECTIFS_MEMOIRE_ID = R.RECTIFS_MEMOIRE_ID "
          "JOIN PRESTATIONS P ON P.PRESTATION_ID = RP.PRESTATION_ID "
          "WHERE M.ETABLISSEMENT_ID = :ETAB AND COALESCE(UPPER(R.EDITION), '') <> 'O' AND") +
        T::fromLatin1(kVisibilite) + condition + ordreSelection(selection.tri, true));
    db::Bind(tqListeRectificatifs, v);
    tqListeRectificatifs.Open();
}

// Offers the values found among the rectificatifs that the user can see and that are not
// validated, so a choice normally leads to at least one row. The common part starts at FROM, and
// each case puts its own columns in front and its grouping and sort behind.
std::vector<TValeurSelection> TdmRectificatifs::ValeursSelection(int selection) {
    const QString rectificatifs = T("FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID ") +
                                  T::fromLatin1(kJointuresImputation) +
                                  T("WHERE M.ETABLISSEMENT_ID = :ETAB AND COALESCE(UPPER(R.EDITION), '') <> 'O' AND") +
                                  T::fromLatin1(kVisibilite);
    QString sql;
    switch (selection) {
        case srClient:
            sql = T("SELECT DISTINCT CL.CLIENT_MEMOIRE_ID, CL.NOM ") + rectificatifs + T("AND CL.CLIENT_MEMOIRE_ID IS NOT NULL ORDER BY 2, 1");
            break;
        case srPrestation:
            // The common part serves here as a sub-query of ids, as the services hang on the
            // rectificatif's lines and not on the mémoire.
            sql = T("SELECT DISTINCT P.PRESTATION_ID, P.NOM FROM RECTIFS_PRESTATIONS RP JOIN PRESTATIONS P ON "
                    "P.PRESTATION_ID = RP.PRESTATION_ID WHERE RP.RECTIFS_MEMOIRE_ID IN (SELECT R.RECTIFS_MEMOIRE_ID ") +
                  rectificatifs + T(") ORDER BY 2, 1");
            break;
        case srServiceCompte:
            // Several budget lines can share a service and an account. Grouping gives one entry
            // for the pair, and the smallest budget line id stands for it. The padded parts keep
            // the texts in columns.
            sql = T("SELECT MIN(M.IMPUTATION_ID), CONCAT(") + revenues::CompleterDroiteSQL(T("SR.CODE"), 3) + T(", ' - ', ") +
                  revenues::CompleterDroiteSQL(T("COALESCE(SR.LIBELLE, '')"), 30) + T(", ' ¦ ', ") +
                  revenues::CompleterDroiteSQL(T("COALESCE(CR.NUMERO, '')"), 7) + T(", ' - ', COALESCE(CR.LIBELLE, '')) ") +
                  rectificatifs + T("GROUP BY I.SERVICE_ID, I.COMPTE_ID ORDER BY MIN(SR.SERVICE_REFERENCE_ID), MIN(CR.NUMERO)");
            break;
        case srDomaine:
            // As above, one budget line id stands for all those of the same domain; lines without
            // a domain are left out.
            sql = T("SELECT MIN(M.IMPUTATION_ID), MIN(CONCAT(D.CODE, ' - ', COALESCE(D.LIBELLE, ''))) AS TEXTE ") + rectificatifs +
                  T("AND I.DOMAINE_ID IS NOT NULL GROUP BY I.DOMAINE_ID ORDER BY TEXTE");
            break;
        case srActivite:
            sql = T("SELECT MIN(M.IMPUTATION_ID), MIN(CONCAT(A.CODE, ' - ', COALESCE(A.LIBELLE, ''))) AS TEXTE ") + rectificatifs +
                  T("AND I.ACTIVITE_ID IS NOT NULL GROUP BY I.ACTIVITE_ID ORDER BY TEXTE");
            break;
        // A selection that has no value to choose, or an unknown one, gives an empty list without
        // a query.
        default: return {};
    }
    std::vector<TValeurSelection> l;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, visibilite());
    for (q->First(); !q->Eof(); q->Next()) l.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    return l;
}

std::pair<QDate, QDate> TdmRectificatifs::PlageDates() {
    // MIN and MAX without GROUP BY return exactly one row even when nothing matches, with two
    // nulls, so the fields can be read without testing for the end.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT MIN(R.DATE_SAISIE), MAX(R.DATE_SAISIE) FROM RECTIFS_MEMOIRE R "
                                 "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID WHERE M.ETABLISSEMENT_ID = :ETAB "
                                 "AND COALESCE(UPPER(R.EDITION), '') <> 'O'"),
                               {{T("ETAB"), session_.etablissementId}});
    return {q->Fields(0).AsDate(), q->Fields(1).AsDate()};
}

std::vector<TRectificatifListe> TdmRectificatifs::Documents(EtatRectificatifs etat) {
    QString condition;
    switch (etat) {
        // Everything that is neither printed nor validated counts as to print, including null and
        // blanks. The conditions end with a space because ORDER BY is joined directly behind them.
        case EtatRectificatifs::AEditer: condition = T("AND COALESCE(UPPER(TRIM(R.EDITION)), '') NOT IN ('N', 'O') "); break;
        case EtatRectificatifs::Edites: condition = T("AND UPPER(R.EDITION) = 'N' "); break;
        case EtatRectificatifs::Valides: condition = T("AND UPPER(R.EDITION) = 'O' "); break;
        case EtatRectificatifs::Tous: break;
    }
    std::vector<TRectificatifListe> r;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T::fromLatin1(kColonnesListe) + T("WHERE M.ETABLISSEMENT_ID = :ETAB AND") +
                                   T::fromLatin1(kVisibilite) + condition + T("ORDER BY M.NUMERO, R.NUMERO"),
                               visibilite());
    for (q->First(); !q->Eof(); q->Next()) r.push_back(lireListe(*q));
    return r;
}

// Applies the user's restrictions, so a rectificatif out of sight is treated like a deleted one:
// both return the default record, which callers recognise by its negative id.
TRectificatifListe TdmRectificatifs::Lire(std::int64_t id) {
    db::NamedValues v = visibilite();
    v.push_back({T("ID"), L(id)});
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T::fromLatin1(kColonnesListe) + T("WHERE R.RECTIFS_MEMOIRE_ID = :ID AND M.ETABLISSEMENT_ID = :ETAB AND") +
                                   T::fromLatin1(kVisibilite),
                               v);
    return q->Eof() ? TRectificatifListe{} : lireListe(*q);
}

// Returns 2 when the rectificatif is gone or out of sight, 3 when it has been printed or
// validated, 1 when the grid shows another client or amount than the database, and 0 when they
// agree or the grid is not on that rectificatif. It also takes the snapshot that Enregistrer
// checks, so it must run before a modification is saved.
int TdmRectificatifs::InfosRectificatifCourantInchangees(std::int64_t id, int selection) {
    try {
        // What the dialog's save compares with, read first: a change made while loading is refused, never lost.
        empreinte_.Charger(dm_.MyConnection(),
                           {{T("SELECT * FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = :ID"), {{T("ID"), L(id)}}},
                            {T("SELECT * FROM RECTIFS_PRESTATIONS WHERE RECTIFS_MEMOIRE_ID = :ID ORDER BY PRESTATION_ID"),
                             {{T("ID"), L(id)}}}});
        // Remembers which rectificatif the snapshot belongs to; Enregistrer uses the snapshot only
        // for this id.
        empreinteId_ = id;
        const TRectificatifListe r = Lire(id);
        if (r.id < 0) return 2;
        const QString e = r.edition.trimmed().toUpper();
        if (e == T("N") || e == T("O")) return 3;
        // With the grid closed, empty or on another row, there is nothing displayed to compare.
        if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty() || tqGrilleVisu.Eof() ||
            tqGrilleVisu.FieldByName(T("RECTIFS_MEMOIRE_ID")).AsLargeInt() != id)
            return 0;
        // For a choice by service the grid's amount covers that service alone, so comparing it
        // with the whole total would report a change where there is none.
        const bool change = tqGrilleVisu.FieldByName(T("CLIENT")).AsString().trimmed() != r.client.trimmed() ||
                            (selection != srPrestation && tqGrilleVisu.FieldByName(T("MONTANT")).AsCurrency() != r.nouveauMontant);
        return change ? 1 : 0;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'un rectificatif"),
                                         QString::fromUtf8(e.what()) + T(" TdmRectificatifs.InfosRectificatifCourantInchangees"));
        // Logged here and passed on with its own type, so the caller can still tell the kinds of
        // database error apart.
        throw;
    }
}

// The locking read sees the latest committed state, not an older snapshot of the transaction. It
// belongs in the same transaction as the write it protects, which is how Enregistrer and Supprimer
// call it. A null EDITION does not match and counts as not printed.
bool TdmRectificatifs::EstEdite(std::int64_t id) {
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = :ID AND UPPER(EDITION) IN ('O', 'N') FOR UPDATE"),
                      {{T("ID"), L(id)}});
}

// Looks at the whole establishment, not at one mémoire: a single rectificatif printed but not
// validated is enough to hold back new ones.
bool TdmRectificatifs::ExisteRectifEditeNonValide() {
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :E AND UPPER(EDITION) = 'N' LOCK IN SHARE MODE"),
                      {{T("E"), session_.etablissementId}});
}

// A mémoire accepts a rectificatif when its others are validated. The second argument is the one
// to leave out of the test; Enregistrer passes -1 on creation, as the new one does not exist yet.
bool TdmRectificatifs::MemoireEstUtilisable(std::int64_t memoireId, std::int64_t sauf) {
    return !db::Exists(dm_.MyConnection(),
                       T("SELECT 1 FROM RECTIFS_MEMOIRE WHERE MEMOIRE_ID = :M AND RECTIFS_MEMOIRE_ID <> :S "
                         "AND COALESCE(UPPER(EDITION), '') <> 'O' LOCK IN SHARE MODE"),
                       {{T("M"), L(memoireId)}, {T("S"), L(sauf)}});
}

// ---- writes ----

void TdmRectificatifs::insererLignes(std::int64_t id, const std::vector<TLigneRectificatif>& lignes, const char* tag) {
    const QString detail = T::fromLatin1(tag);
    // Each service is read again under a shared lock, so that its cost cannot change between this
    // check and the end of the transaction. The total was calculated from the costs loaded
    // earlier, and a different cost would leave a total that does not match the lines.
    for (const TLigneRectificatif& l : lignes) {
        std::unique_ptr<db::Query> q;
        try {
            q = db::OpenStatement(dm_.MyConnection(),
                                  T("SELECT COUT_UNITAIRE FROM PRESTATIONS WHERE PRESTATION_ID = :P LOCK IN SHARE MODE"),
                                  {{T("P"), L(l.prestationId)}});
        } catch (const db::DbConflict&) {
            // A lock conflict may pass, so it becomes the type on which the save loop tries again;
            // the other failures here end the save.
            throw EDBMAJCumul(T("Erreur mise à jour cumul"));
        }
        if (q->IsEmpty()) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la vérification d'une prestation d'un rectificatif - Prestation supprimée"), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
        // Loaded at 12.50 and now at 13.00, for example: the save stops, because the user decided
        // on amounts that no longer hold.
        if (q->Fields(0).AsCurrency() != l.coutUnitaire) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la vérification d'une prestation d'un rectificatif - Coût unitaire modifié"), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
        try {
            // Stored at three decimals, the precision at which the document compares old and new
            // quantities.
            db::Run(dm_.MyConnection(),
                    T("INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (:R, :P, :N)"),
                    {{T("R"), L(id)}, {T("P"), L(l.prestationId)}, {T("N"), l.nombre.rounded(3)}});
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(T("Erreur mise à jour cumul"));
        } catch (const db::DbError& e) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la création d'une prestation d'un rectificatif - ") + QString::fromUtf8(e.what()), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
    }
}

// Writes the rectificatif and then its lines. It opens no transaction of its own: the caller must
// hold one, with the mémoire locked and the checks done, as Enregistrer does.
std::int64_t TdmRectificatifs::AjouterRectificatif(const TEtatRectificatif& base, Currency nouveauTotal,
                                                   const std::vector<TLigneRectificatif>& lignes) {
    auto& c = dm_.MyConnection();
    const int d = session_.nbDecimales;
    const Currency nouveau = ArrondirMontant(d, nouveauTotal);
    // Both totals are rounded before the subtraction, so the stored difference is exactly the gap
    // between two printable amounts: 162.50 after 200.00 gives -37.50.
    const Currency difference = ArrondirMontant(d, nouveau - ArrondirMontant(d, base.totalPrecedent));
    const std::int64_t id = dm_.GetNewId();
    try {
        // Numbers run per mémoire, starting at 1. Two creations reading at the same moment would
        // get the same number, which is why the mémoire is locked beforehand.
        const std::int64_t numero =
            db::ScalarInteger(c, T("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM RECTIFS_MEMOIRE WHERE MEMOIRE_ID = :M AND ETABLISSEMENT_ID = :E"),
                              {{T("M"), L(base.memoireId)}, {T("E"), session_.etablissementId}});
        // A base of 0 is written as null, the form the joins and the document's CASE test for.
        // EDITION starts blank, which puts the rectificatif among those to print.
        db::Run(c,
                T("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, "
                  "BASE_RECTIFS_MEMOIRE_ID, DATE_SAISIE, EDITION, RECETTE_PREALABLE, ETABLISSEMENT_ID) "
                  "VALUES (:ID, :M, :N, :MT, :NM, :B, :DS, '  ', 'N', :E)"),
                {{T("ID"), L(id)},
                 {T("M"), L(base.memoireId)},
                 {T("N"), L(numero)},
                 {T("MT"), difference},
                 {T("NM"), nouveau},
                 {T("B"), base.baseId > 0 ? db::Value(L(base.baseId)) : db::Value()},
                 {T("DS"), session_.dateTravail},
                 {T("E"), session_.etablissementId}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Erreur mise à jour cumul"));
    } catch (const db::DbDuplicateKey&) {
        // The number was taken by someone else in the meantime. It is worth trying again, since
        // the next attempt reads the highest number afresh.
        throw EDBMAJCumul(T("Numéro de rectificatif dupliqué"));
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la création d'un rectificatif - ") + QString::fromUtf8(e.what()),
                                         T("TdmRectificatifs.AjouterRectificatif"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    // After the main row, so that the lines refer to a rectificatif that exists.
    insererLignes(id, lignes, "TdmRectificatifs.AjouterRectificatif");
    return id;
}

// Replaces the lines and the two amounts; the number, the base, the date and the state stay as
// they were. The caller must have checked in the same transaction that the rectificatif is not
// printed.
void TdmRectificatifs::ModifierRectificatif(std::int64_t id, Currency nouveauTotal,
                                            const std::vector<TLigneRectificatif>& lignes) {
    auto& c = dm_.MyConnection();
    // The difference is against the state the correction started from, kept with it.
    const TEtatRectificatif base = EtatDuRectificatif(id);
    // The rectificatif was deleted in the meantime; trying again would not bring it back, so the
    // error is the final kind.
    if (base.memoireId < 0) throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    const int d = session_.nbDecimales;
    const Currency nouveau = ArrondirMontant(d, nouveauTotal);
    const Currency difference = ArrondirMontant(d, nouveau - ArrondirMontant(d, base.totalPrecedent));
    try {
        // Lines are deleted and written again as a whole, so a service the user removed disappears
        // without having to compare the old and new lists.
        db::Run(c, T("DELETE FROM RECTIFS_PRESTATIONS WHERE RECTIFS_MEMOIRE_ID = :R"), {{T("R"), L(id)}});
        db::Run(c, T("UPDATE RECTIFS_MEMOIRE SET MONTANT = :MT, NOUVEAU_MONTANT = :NM WHERE RECTIFS_MEMOIRE_ID = :R"),
                {{T("MT"), difference}, {T("NM"), nouveau}, {T("R"), L(id)}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Erreur mise à jour cumul"));
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la modification d'un rectificatif - ") + QString::fromUtf8(e.what()),
                                         T("TdmRectificatifs.ModifierRectificatif"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    insererLignes(id, lignes, "TdmRectificatifs.ModifierRectificatif");
}

// Removes the lines before the row they refer to. The state is not checked here: Supprimer does it
// first, in the same transaction.
void TdmRectificatifs::SupprimerRectificatif(std::int64_t id) {
    try {
        db::Run(dm_.MyConnection(), T("DELETE FROM RECTIFS_PRESTATIONS WHERE RECTIFS_MEMOIRE_ID = :R"), {{T("R"), L(id)}});
        db::Run(dm_.MyConnection(), T("DELETE FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = :R"), {{T("R"), L(id)}});
    } catch (const db::DbError&) {
        // Database errors here are turned into the type that the loop retries.
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    }
}

// ---- the frames ----

TResultatRectificatif TdmRectificatifs::Enregistrer(int mode, std::int64_t id, const TEtatRectificatif& etat,
                                                   const std::vector<TLigneRectificatif>& lignes) {
    // Mode 0 creates from the given state; another mode modifies the rectificatif id, for which
    // the state is not used, since its base is read again. Quantities are checked first, the total
    // is calculated from the lines, and the rest runs inside the retry loop.
    TResultatRectificatif r;
    // A negative quantity would reduce the mémoire by more than it billed: each line is bounded
    // before anything is written.
    for (const TLigneRectificatif& l : lignes) {
        // An empty text means that the quantity is accepted.
        r.message = revenues::RefusNombrePrestation(l.nombre);
        if (!r.message.isEmpty()) {
            r.issue = IssueRectificatif::Refuse;
            return r;
        }
    }
    // Set just before a deliberate refusal is thrown and read after the loop. It separates a
    // refusal, which has a message of its own, from a failure to save.
    QString refus;
    // A modification returns the id it received; a creation replaces it inside the loop, and a
    // repeated attempt replaces it again.
    std::int64_t cree = id;
    const Currency total = Total(lignes, session_.nbDecimales);
    // The function passed in can run up to three times, so it repeats its locks and checks on each
    // attempt and relies on nothing read before.
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (mode == 0) {
                // The mémoire is locked first: two users adding to it queue here, and the second one
                // sees the first one's correction.
                db::Exists(dm_.MyConnection(), T("SELECT 1 FROM MEMOIRES WHERE MEMOIRE_ID = :M FOR UPDATE"),
                           {{T("M"), L(etat.memoireId)}});
                // Tested after the lock, so a rectificatif that another user has just added is
                // seen. The mémoire's own case comes first because its message is the more precise
                // one.
                if (!MemoireEstUtilisable(etat.memoireId, -1))
                    refus = textes::RectificatifCree();
                else if (ExisteRectifEditeNonValide())
                    refus = textes::EditesNonValides();
                // Thrown and not returned: leaving the function normally would count as a
                // successful save.
                if (!refus.isEmpty()) throw EDBMAJImpossible(refus);
                cree = AjouterRectificatif(etat, total, lignes);
            } else {
                // Checked before the comparison with the snapshot, as printing also changes the
                // row and would otherwise give the general message instead of this one.
                if (EstEdite(id)) {
                    refus = textes::EditeEntreTemps();
                    throw EDBMAJImpossible(refus);
                }
                // Another workstation's change since the dialog loaded the rectificatif is never overwritten.
                // One it did not load has nothing to compare: refused the same way.
                EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), empreinteId_ == id ? &empreinte_ : nullptr);
                ModifierRectificatif(id, total, lignes);
            }
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailRectificatif.ValiderSaisie")); });
    if (sv.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueRectificatif::Sauve;
        r.id = cree;
    } else if (!refus.isEmpty()) {
        r.issue = IssueRectificatif::Refuse;
        r.message = refus;
    } else {
        // Reached when the attempts ran out or an error stopped the save without a refusal of
        // ours; the user is told to reload.
        r.issue = IssueRectificatif::Echoue;
        r.message = T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas "
                      "être sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage");
    }
    return r;
}

TResultatRectificatif TdmRectificatifs::Supprimer(std::int64_t id) {
    TResultatRectificatif r;
    // Set inside the loop, it lets the code below tell a refusal due to printing from another
    // failure.
    bool edite = false;
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (EstEdite(id)) {
                edite = true;
                // The text stays empty because the message for the user is chosen after the loop
                // from the flag.
                throw EDBMAJImpossible(QString());
            }
            SupprimerRectificatif(id);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmRectificatifs.Delete")); });
    // The id is given back whatever the outcome.
    r.id = id;
    if (sv.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueRectificatif::Sauve;
    } else if (edite) {
        r.issue = IssueRectificatif::Refuse;
        r.message = T("Ce rectificatif a été édité et/ou validé et ne peut donc pas être supprimé. Pensez à rafraîchir vos données.");
    } else {
        r.message = sv.message;
    }
    return r;
}

// Prints the waiting rectificatifs and marks them as printed, as one unit. The order matters: take
// the flag, open the transaction, lock the rows, set their state, call imprimer, then commit. The
// callback runs inside the transaction and the locks last as long as it does; returning false
// cancels the change of state.
TResultatEditionRectificatifs TdmRectificatifs::Editer(const std::function<bool(const std::vector<std::int64_t>&)>& imprimer) {
    TResultatEditionRectificatifs r;
    const QString etab = session_.etablissementId;
    // Declared outside the block that holds the transaction, so it is destroyed after it: the flag
    // covers the commit or the rollback as well.
    const revenues::TFlagEdition flag(dm_, etab, T::fromLatin1(kFlagEdition));
    if (!flag.Pose()) {
        r.issue = IssueEditionRectificatifs::Occupee;
        r.message = textes::EditionOccupee();
        return r;
    }
    // Whatever fails below, the guard rolls the states back: nothing unprinted is kept.
    const auto echec = [&](const QString& cause) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de l'édition des documents rectificatifs - ") + cause,
                                         T("TfrmRectificatifs.ActionEditionRectificatifsExecute"));
        return TResultatEditionRectificatifs{IssueEditionRectificatifs::Echouee, textes::EditionImpossible() + T("\r") + cause,
                                             {}};
    };
    try {
        TransactionGuard transaction(dm_);
        auto& c = dm_.MyConnection();
        db::NamedValues v = visibilite();
        // FOR UPDATE locks the chosen rows until the transaction ends, so nobody can modify or
        // delete them between this reading and the printing. Null and blank states count as
        // waiting.
        auto q = db::OpenStatement(c,
                                   T("SELECT R.RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                                     "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID WHERE R.ETABLISSEMENT_ID = :ETAB "
                                     "AND COALESCE(UPPER(R.EDITION), '') NOT IN ('N', 'O') AND") +
                                       T::fromLatin1(kVisibilite) + T("ORDER BY M.NUMERO, R.NUMERO FOR UPDATE"),
                                   v);
        for (q->First(); !q->Eof(); q->Next()) r.rectificatifs.push_back(q->Fields(0).AsLargeInt());
        // With nothing waiting, imprimer is not called and a message explains why; no state has
        // been changed yet.
        if (r.rectificatifs.empty()) {
            r.message = T("Il n'y a aucun rectificatif en attente d'édition.");
            return r;
        }
        // Exactly the corrections printed change state, by id: what this user does not see stays.
        for (const std::int64_t id : r.rectificatifs)
            db::Run(c, T("UPDATE RECTIFS_MEMOIRE SET EDITION = 'N' WHERE RECTIFS_MEMOIRE_ID = :R"), {{T("R"), L(id)}});
        if (!imprimer(r.rectificatifs)) {
            r.issue = IssueEditionRectificatifs::NonImprimee;
            // The ids are cleared so that the caller does not take them for printed; leaving
            // without a commit undoes their state.
            r.rectificatifs.clear();
            return r;
        }
        // Committed only once the printing has reported success, so a rectificatif is not marked
        // as printed when it was not.
        transaction.Commit();
        r.issue = IssueEditionRectificatifs::Editee;
        return r;
    } catch (const db::DbConflict&) {
        // A lock wait or a deadlock: another user is printing the same corrections.
        return TResultatEditionRectificatifs{IssueEditionRectificatifs::Occupee, textes::EditionOccupee(), {}};
    } catch (const db::DbDuplicateKey&) {
        return TResultatEditionRectificatifs{IssueEditionRectificatifs::Occupee, textes::EditionOccupee(), {}};
    } catch (const EQorError& e) {
        // Handled apart from the standard exceptions to use the text given by Message().
        return echec(e.Message());
    } catch (const std::exception& e) {
        return echec(QString::fromUtf8(e.what()));
    }
}

// Validates in one go the printed rectificatifs of the establishment, which frees their mémoires
// for a new rectificatif. The outcome goes into the result, except for a lost connection, which is
// passed on.
TResultatRectificatif TdmRectificatifs::Valider() {
    TResultatRectificatif r;
    const auto journal = [this](const QString& cause) {
        dm_.ServerLogClient().AddMsgInfo(T("Erreur lors de la validation des documents rectificatifs - ") + cause,
                                         T("TfrmRectificatifs.ActionVAlidationRectificatifsExecute"));
    };
    try {
        const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
            dm_, 3,
            [&] {
                try {
                    // The filter on 'N' leaves blank ones untouched, so what was not printed
                    // cannot be validated. Finding none to update is not an error.
                    db::Run(dm_.MyConnection(),
                            T("UPDATE RECTIFS_MEMOIRE SET EDITION = 'O' WHERE ETABLISSEMENT_ID = :E AND UPPER(EDITION) = 'N'"),
                            {{T("E"), session_.etablissementId}});
                } catch (const db::DbConflict&) {
                    // A conflict with another user's lock is turned into the type that the loop
                    // retries.
                    throw EDBMAJCumul(T("Erreur mise à jour cumul"));
                }
            },
            journal);
        if (sv.issue == IssueSauvegarde::Sauvee) {
            r.issue = IssueRectificatif::Sauve;
            return r;
        }
        r.issue = IssueRectificatif::Echoue;
        // Attempts used up by another user's concurrent edition or validation.
        if (sv.issue == IssueSauvegarde::Epuisee) {
            r.message = T("Impossible de valider les rectificatifs édités car un autre utilisateur est en train de le faire. "
                          "Pensez à rafraîchir votre affichage.");
        } else {
            // The cause goes to the log, while the user gets a general message.
            journal(sv.message);
            r.message = T("Impossible de valider les rectificatifs édités.");
        }
    } catch (const db::DbConnectionLost&) {
        // Must stand before the general handler, which would otherwise turn a lost connection into
        // an ordinary failed validation.
        throw;
    } catch (const std::exception&) {
        // Logged by the loop; the transaction is rolled back.
        r.issue = IssueRectificatif::Echoue;
        r.message = T("Impossible de valider les rectificatifs édités.");
    }
    return r;
}

}  // namespace qor::pilvo::rectificatifs
