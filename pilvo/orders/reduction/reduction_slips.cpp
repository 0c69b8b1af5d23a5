/*
 * Turns an establishment's pending revenue reductions into numbered orders gathered on a slip,
 * then shows, prints and extracts them. EditionBordereau holds the transaction: GenererBordereau
 * inserts the slip, three generators create orders and link their source items, RenumeroterOrdres
 * settles the numbers, and the print callback runs before the commit. On the reading side,
 * Branches() gives one set of joins per kind of item, while condition() and valeursSelection()
 * build a filter and its parameters in step. DefinirRequeteEditionListe must run before an
 * extraction, which opens the query it leaves prepared. The detail lists share tqDetail, so
 * opening one closes the previous.
 */
#include "pilvo/orders/reduction/reduction_slips.h"

#include <QLocale>
#include <exception>
#include <set>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/transaction_guard.h"
#include "pilvo/orders/slip_rows.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;
// Parameter name behind the :ETAB placeholder; the two spellings must stay identical or the
// establishment is not bound.
const QString kETAB = QStringLiteral("ETAB");
const QString kDivers = QStringLiteral("DIVERS DEBITEURS");
// Also works as a marker: PreparerEditionBordereau finds the orders needing a mémoire statement by
// comparing UPPER(O.REFERENCE) with this text, so it must stay in capitals.
const QString kRecap = QStringLiteral("CF. ETAT RECAPITULATIF");

// Does nothing on a query already closed, so it can be called both before a query is redefined and
// from a catch block, where the query may or may not have been opened.
void fermer(db::Dataset& q) {
    if (q.Active()) q.Close();
}

// A null column reads as an empty string here; use valeurTexte when the null has to survive into
// another table.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString();
}

// Keeps a null as a null bound value, so that copying a column into an order does not turn a
// missing text into an empty one.
db::Value valeurTexte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? db::Value() : db::Value(f.AsString());
}

// A group of items that makes one order, filled in once its last item is known.
struct Groupe {
    // Stays at -1 until the group's order row exists; the generators and fermerGroupe read a
    // negative value as "no group open".
    std::int64_t ordre = -1;
    QString debiteur, reference, facture;
    // Comment of the group's first credit note; it reaches the order only if the group ends with a
    // single item.
    db::Value commentaire;
    Currency somme;
    // Sum of the pieces of the items, filled for credit notes only; corrections are counted
    // through nombre.
    int pieces = 0;
    int nombre = 0;
    // Once set, stays set for the rest of the group, so the reference cannot go back to a single
    // invoice number.
    bool plusieursFactures = false;
};

// Writes onto the order row what is known only after the group's last item: total, final debtor
// and reference, pieces. It must run before the group is reset and once more after the reading
// loop, otherwise the last order keeps no amount.
void fermerGroupe(db::Connection& c, const Groupe& g, std::int64_t bordereauId, bool avecPieces) {
    // Covers the call made on the first row read, when no group precedes it, and the final call
    // when nothing was read.
    if (g.ordre < 0) return;
    // A single item counts its own pieces, or 1 when pieces are not followed; several items add
    // one more. Three credit notes of 2 pieces each give 6 + 1 = 7, and three corrections give 3 +
    // 1 = 4.
    const int pieces = avecPieces ? (g.nombre == 1 ? g.pieces : g.pieces + 1) : (g.nombre == 1 ? 1 : g.nombre + 1);
    // With several items the comment is set to null, which also erases the first credit note's
    // comment written when the order was inserted. NB_PIECES and NB_PIECES_MODIFIE start out
    // equal.
    db::Run(c,
            T("UPDATE ORDRES_ANNUL_RECETTES SET DEBITEUR = :D, REFERENCE = :R, MONTANT = :M, COMMENTAIRE = :C, "
              "NB_PIECES = :P, NB_PIECES_MODIFIE = :PM WHERE ORDRE_ANNUL_RECETTE_ID = :ID AND BORDEREAU_ID = :B"),
            {{T("D"), g.debiteur},
             {T("R"), g.reference},
             {T("M"), g.somme},
             {T("C"), g.nombre == 1 ? g.commentaire : db::Value()},
             {T("P"), pieces},
             {T("PM"), pieces},
             {T("ID"), g.ordre},
             {T("B"), bordereauId}});
}

// The budget line of x, with its service, domain, activity and account.
QString imputation(const char* x) {
    // The argument is the column holding the budget line's identifier. The aliases I, S, SREF, D,
    // A, C, COREF and ORI are relied on by condition(), the criteria and the select lists, and O
    // must already be in the FROM clause because of the origin join. Service joins are inner, so a
    // row without a service is dropped, whereas a missing domain, activity or account leaves
    // nulls.
    return T(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ") + T::fromLatin1(x) +
           T(" JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
             "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
             "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
             "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
             "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
             "LEFT JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
             "LEFT JOIN ORIGINES_RECETTES ORI ON ORI.ORIGINE_RECETTE_ID = O.ORIGINE");
}

// Common start of the order queries: O is the reduction order and B its slip, the two aliases the
// appended joins and conditions count on.
const QString kOrdreBordereau =
    QStringLiteral(" FROM ORDRES_ANNUL_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID");

// One kind of source item: its number, shown as NUM in the grid, and the joins leading from an
// order to its budget line.
struct Branche {
    int numero;
    QString jointures;
};

// The order of the entries matters, since several queries pick them by position: 0 for entered
// reductions, 1 for mémoire corrections, 2 for credit notes. The item joins are inner, so a branch
// returns only orders that have items of its kind. A correction takes the budget line of its
// mémoire, and a credit note that of the invoice line it reduces.
const std::vector<Branche>& Branches() {
    static const std::vector<Branche> b = {
        {1, T(" JOIN ANNULS_RECETTES_SAISIES ARS ON ARS.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID") +
                imputation("ARS.IMPUTATION_ID")},
        {2, T(" JOIN RECTIFS_MEMOIRE R ON R.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
              "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID") +
                imputation("M.IMPUTATION_ID")},
        {3, T(" JOIN AVOIRS_EXT AV ON AV.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
              "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID") +
                imputation("RI.IMPUTATION_ID")},
    };
    return b;
}

// Restricts to slips already edited, so an order still waiting on an unedited slip does not appear
// in the grid or the list. It opens the WHERE clause to which condition() adds its " AND ...".
const QString kEmises = QStringLiteral(
    " WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'AR' AND B.DATE_EDITION IS NOT NULL");

// The criteria's placeholders are the order's own columns in every branch.
CritereList criteresReduction(const CritereList& criteres) {
    // Works on a copy: the caller's criteria keep their placeholders and can be reused.
    CritereList r = criteres;
    // Both texts of a criterion can carry placeholders, the compared expression as well as the
    // yes/no condition, hence the inner loop over the two.
    for (objCritereSelection& c : r)
        for (QString* t : {&c.expression, &c.conditionOuiNon}) {
            t->replace(T("<$$MONTANT$$>"), T("O.MONTANT"));
            t->replace(T("<$$DATE$$>"), T("B.DATE_EDITION"));
            t->replace(T("<$$REJET$$>"), T("O.REJET_ID"));
        }
    return r;
}

// Returns either nothing or a fragment beginning with " AND", so it can only be appended after an
// existing WHERE. Each placeholder written here needs its value from valeursSelection, under the
// same case and the same name.
QString condition(const TSelectionOrdres& s) {
    switch (s.type) {
        case slService: return T(" AND I.SERVICE_ID = :SELECTION");
        case slDomaine: return T(" AND I.DOMAINE_ID = :SELECTION");
        case slActivite: return T(" AND I.ACTIVITE_ID = :SELECTION");
        case slCompte: return T(" AND I.COMPTE_ID = :SELECTION");
        // Both bounds are excluded: valeursSelection widens the amount by a small margin on each
        // side, and an amount sitting exactly on a widened bound does not match.
        case slMontant: return T(" AND O.MONTANT > :MONTANT_MIN AND O.MONTANT < :MONTANT_MAX");
        case slDate: return T(" AND B.DATE_EDITION BETWEEN :DATE_DEBUT AND :DATE_FIN");
        // An origin outside the known range adds no condition and so selects every origin;
        // valeursSelection applies the same test and then binds nothing.
        case slOrigine: return s.origine >= orSaisie && s.origine <= orExterne ? T(" AND O.ORIGINE = :ORIGINE") : QString();
        // The clause itself is built by the revenue module's function, once the placeholders point
        // at the reduction order's columns. An empty clause means no restriction, and adding " AND
        // " alone would break the statement.
        case slAvancee: {
            const QString c =
                TdmBordereauxRecette::ConditionSelectionAvancee(s.conditions, criteresReduction(s.criteres), s.operateurs);
            return c.isEmpty() ? QString() : T(" AND ") + c;
        }
        default: return QString();
    }
}

QString origineExtraction(const QString& lettre) {
    const QString o = lettre.trimmed().toUpper();
    if (o == T("I")) return T("Saisie");
    if (o == T("M")) return T("Mémoires");
    if (o == T("E")) return T("Externe");
    return QString();
}

// Added after the account number in the document extraction; the DBF extraction writes the account
// without it.
const QChar kEspaceInsecable(0x00A0);
const QString kSucces = QStringLiteral("Les réductions de recettes ont été extraites avec succès.");
const QString kDisque = QStringLiteral("Espace disque insuffisant");
const QString kImpossible = QStringLiteral("Création de fichier impossible.Extraction non effectuée");

// Common end of a failed extraction. The caller passes the exact message that its writer raises
// for a failed write; a match gives the disk space message without logging, and anything else is
// logged under the caller's tag and reported as an impossible creation.
TResultatExtraction echec(TdmMain& dm, db::Query& q, const std::exception& e, const char* disquePlein,
                          const QString& tag) {
    // The exception may have come while rows were being read, so the query can still be open; left
    // so, it would stay open until its next use.
    fermer(q);
    const QString t = QString::fromUtf8(e.what()).trimmed();
    // Compares whole texts after trimming, so a change in the wording of the writer's message
    // would send this case to the general answer.
    if (t == QString::fromUtf8(disquePlein)) return {false, kDisque};
    dm.Log('W', T("PILVO : ") + t, tag);
    return {false, kImpossible};
}

}  // namespace

// Like the texts below, a function-local static: built on the first call, and the returned
// reference stays valid until the program ends.
const QString& TexteAucuneReduction() {
    static const QString t = QStringLiteral("Il n'y a aucune réduction de recettes en attente d'édition.");
    return t;
}
const QString& TexteConcurrenceReductions() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de réductions de recettes car un autre utilisateur est en train de "
        "le faire. Pensez à rafraîchir votre affichage.");
    return t;
}
const QString& TexteErreurReductions() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de réductions de recettes : consultez le Log pour avoir plus de "
        "détails sur le problème rencontré.");
    return t;
}
// Carried by the exception that stops the generation when a credit note's invoice has no revenue
// order.
const QString& TexteFactureNonEditee() {
    static const QString t = QStringLiteral("Ordre de recette de facture non édité.");
    return t;
}

// The queries all run on the main module's connection, the one connexion() returns, so they take
// part in the transaction opened by EditionBordereau. They are built from the parameter because
// members are initialised in their declaration order, whatever the order written here.
TdmBordereauxReduction::TdmBordereauxReduction(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisu(&dm.MyConnection()),
      tqDate(&dm.MyConnection()),
      tqEditionListe(&dm.MyConnection()),
      tqEditionOrdre(&dm.MyConnection()),
      tqEditionEtatRecap(&dm.MyConnection()),
      tqEditionEtatRecapConv(&dm.MyConnection()),
      tqDetail(&dm.MyConnection()),
      tqReductionDetail(&dm.MyConnection()),
      dm_(dm),
      session_(session) {}

db::Connection& TdmBordereauxReduction::connexion() { return dm_.MyConnection(); }

// ---------------------------------------------------------------- tree and numbering

TNoeudArbre TdmBordereauxReduction::ConstruireArbreBordereaux() {
    // Children are inserted at the front while the slips are read by ascending number, which shows
    // the latest first. Slips 1, 2 and 3 give: waiting node, 3, 2, 1.
    TNoeudArbre racine;
    racine.libelle = QStringLiteral("Bordereaux Réductions Recettes");
    try {
        // The inner join leaves out a slip that has no order, and the sum covers rejected orders
        // too.
        auto q = db::OpenStatement(
            connexion(),
            T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT, SUM(O.MONTANT) AS MONTANT "
              "FROM BORDEREAUX B JOIN ORDRES_ANNUL_RECETTES O ON O.BORDEREAU_ID = B.BORDEREAU_ID "
              "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'AR' "
              "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT ORDER BY B.NUMERO"),
            {{kETAB, session_.etablissementId}});
        const QLocale fr(QLocale::French, QLocale::France);
        for (q->First(); !q->Eof(); q->Next()) {
            TNoeudArbre n;
            // The date shown is DATE_MANDATEMENT; DATE_EDITION only decides between the two
            // suffixes.
            n.libelle = q->FieldByName(T("NUMERO")).AsString() + T(" du ") +
                        fr.toString(q->FieldByName(T("DATE_MANDATEMENT")).AsDate(), T("dd/MM/yyyy")) +
                        (q->FieldByName(T("DATE_EDITION")).IsNull() ? T(" (A éditer)") : T(" (Edité)"));
            n.noeud = TNoeudBordereau(q->FieldByName(T("BORDEREAU_ID")).AsLargeInt(),
                                      q->FieldByName(T("MONTANT")).AsCurrency());
            racine.enfants.insert(racine.enfants.begin(), std::move(n));
        }
    } catch (const std::exception&) {
        // The failure stops here: the tree is still returned, with the slips read so far and the
        // waiting node.
        dm_.Log('I', T("PILVO : Erreur lors de la création de l'arbre des bordereaux"),
                T("TdmBordereauxReduction.ConstruireArbreBordereaux"));
    }
    // Inserted last so that it comes first, and added even when reading the slips failed.
    TNoeudArbre attente;
    attente.libelle = QStringLiteral("En attente d'édition");
    racine.enfants.insert(racine.enfants.begin(), std::move(attente));
    return racine;
}

// Slips number separately for the origin 'AR' within the establishment. The number is read, not
// reserved: another session can obtain the same one, and a duplicate key error is then reported by
// EditionBordereau as a concurrent generation.
int TdmBordereauxReduction::NumeroBordereauSuivant() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              T("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                                "AND ORIGINE = 'AR'"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

// Numbers run across all the establishment's reduction orders, not per slip. Because the maximum
// includes the rows just inserted on this connection, it has to be asked again for each new order.
// RenumeroterOrdres also relies on the maximum ignoring negative numbers.
int TdmBordereauxReduction::NumeroOrdreSuivant() {
    return static_cast<int>(db::ScalarInteger(
               connexion(), T("SELECT MAX(NUMERO) FROM ORDRES_ANNUL_RECETTES WHERE ETABLISSEMENT_ID = :ETAB"),
               {{kETAB, session_.etablissementId}})) +
           1;
}

// ---------------------------------------------------------------- generation

std::int64_t TdmBordereauxReduction::GenererBordereau() {
    // Runs inside the caller's transaction and commits nothing itself. The slip row goes in first
    // because each order stores its identifier.
    const std::int64_t id = dm_.GetNewId();
    const int numero = NumeroBordereauSuivant();
    InsererBordereau(connexion(), session_, id, numero, "ORDRES_ANNUL_RECETTES", "AR");
    int n = GenererOrdresReductionsSaisies(id);
    n += GenererOrdresRectificatifs(id);
    n += GenererOrdreAvenant(id);
    // The slip row is already inserted at this point, so a caller receiving -1 must leave the
    // transaction uncommitted or an empty slip would remain.
    if (n <= 0) return -1;
    // Must follow the three generators, since it reorders the whole block of numbers they handed
    // out.
    RenumeroterOrdres(id);
    return id;
}

namespace {

// A new order on the slip; an item found ordered by another generation meanwhile is never put on
// two slips: that is the other user's generation, told as such.
void lier(db::Connection& c, const char* table, const char* cle, std::int64_t item, std::int64_t ordre) {
    // The test on a null order inside the UPDATE makes the check and the link one operation: an
    // item linked by someone else since it was read gives zero rows changed rather than a silent
    // move to this order.
    const std::int64_t n = db::Run(c,
                                   T("UPDATE ") + T::fromLatin1(table) + T(" SET ORDRE_ANNUL_RECETTE_ID = :O WHERE ") +
                                       T::fromLatin1(cle) + T(" = :ID AND ORDRE_ANNUL_RECETTE_ID IS NULL"),
                                   {{T("O"), ordre}, {T("ID"), item}});
    // Raised as error 1205, the code of a lock wait timeout, so that EditionBordereau answers with
    // the same concurrency message as for a real one.
    if (n != 1)
        throw db::DbLockTimeout(1205, "HY000",
                                "item " + std::to_string(item) + " of " + table + " was ordered by another generation");
}

}  // namespace

// Makes one order per entry, without grouping, and returns how many were created so that
// GenererBordereau can tell an empty slip.
int TdmBordereauxReduction::GenererOrdresReductionsSaisies(std::int64_t bordereauId) {
    // FOR UPDATE locks the entries read until the transaction ends, so a second generation waits
    // for them or times out. The order by identifier makes the provisional numbering repeatable.
    auto q = db::OpenStatement(connexion(),
                               T("SELECT ANNUL_RECETTE_SAISIE_ID, DEBITEUR, REFERENCE, MONTANT, NB_PIECES, COMMENTAIRE "
                                 "FROM ANNULS_RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :ETAB AND "
                                 "ORDRE_ANNUL_RECETTE_ID IS NULL ORDER BY ANNUL_RECETTE_SAISIE_ID FOR UPDATE"),
                               {{kETAB, session_.etablissementId}});
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = dm_.GetNewId();
        // The entry already holds all the order needs, so the row is written complete here, unlike
        // the grouped orders that fermerGroupe finishes. Missing texts stay null, and the entry's
        // pieces go into both the original and the modifiable count.
        db::Run(connexion(),
                T("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
                  "DEBITEUR, REFERENCE, MONTANT, NB_PIECES, NB_PIECES_MODIFIE, ORIGINE, COMMENTAIRE) "
                  "VALUES (:ID, :ETAB, :NUMERO, :B, :D, :R, :M, :P, :PM, 'I', :C)"),
                {{T("ID"), id},
                 {kETAB, session_.etablissementId},
                 {T("NUMERO"), NumeroOrdreSuivant()},
                 {T("B"), bordereauId},
                 {T("D"), valeurTexte(*q, "DEBITEUR")},
                 {T("R"), valeurTexte(*q, "REFERENCE")},
                 {T("M"), q->FieldByName(T("MONTANT")).AsCurrency()},
                 {T("P"), q->FieldByName(T("NB_PIECES")).AsInteger()},
                 {T("PM"), q->FieldByName(T("NB_PIECES")).AsInteger()},
                 {T("C"), valeurTexte(*q, "COMMENTAIRE")}});
        // Done after the insert so that the identifier written on the entry is that of an existing
        // order.
        lier(connexion(), "ANNULS_RECETTES_SAISIES", "ANNUL_RECETTE_SAISIE_ID",
             q->FieldByName(T("ANNUL_RECETTE_SAISIE_ID")).AsLargeInt(), id);
        ++n;
    }
    return n;
}

namespace {

// Inserts only the skeleton of a grouped order, because its items need an identifier to link to
// before the totals are known. Debtor, reference, amount and pieces stay unset until fermerGroupe
// runs on the same group.
std::int64_t nouvelOrdreReduction(TdmMain& dm, db::Connection& c, const QString& etab, int numero,
                                  std::int64_t bordereauId, const char* origine, const db::Value& commentaire) {
    const std::int64_t id = dm.GetNewId();
    db::Run(c,
            T("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
              "ORIGINE, COMMENTAIRE) VALUES (:ID, :ETAB, :NUMERO, :B, :O, :C)"),
            {{T("ID"), id},
             {T("ETAB"), etab},
             {T("NUMERO"), numero},
             {T("B"), bordereauId},
             {T("O"), T::fromLatin1(origine)},
             {T("C"), commentaire}});
    return id;
}

}  // namespace

// Consecutive corrections of mémoires carried by one revenue order make one reduction order; those
// whose mémoire has no revenue order make one group of their own.
int TdmBordereauxReduction::GenererOrdresRectificatifs(std::int64_t bordereauId) {
    // Only negative corrections are read, and their sign is turned so that the order's amount is
    // positive. The first sort key is the mémoire's revenue order: a group is a run of equal keys,
    // so another sort would split one group into several orders.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT R.RECTIFS_MEMOIRE_ID, -R.MONTANT AS MONTANT, M.ORDRE_RECETTES_ID AS ORDRE_MEMOIRE, M.COMMANDE, C.NOM "
          "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
          "LEFT JOIN CLIENTS_MEMOIRE C ON C.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE R.ETABLISSEMENT_ID = :ETAB AND R.ORDRE_ANNUL_RECETTE_ID IS NULL AND R.ORDRE_RECETTES_ID IS NULL "
          "AND UPPER(R.EDITION) = 'O' AND UPPER(R.RECETTE_PREALABLE) = 'N' AND R.MONTANT < 0 "
          "ORDER BY M.ORDRE_RECETTES_ID, R.RECTIFS_MEMOIRE_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    Groupe g;
    QString cle;
    for (q->First(); !q->Eof(); q->Next()) {
        const db::Field& om = q->FieldByName(T("ORDRE_MEMOIRE"));
        // A null key becomes "-", which no identifier can equal, so corrections without a revenue
        // order fall together. Keys null, null, 7, 7, 9 make three orders.
        const QString c = om.IsNull() ? T("-") : om.AsString();
        if (g.ordre < 0 || c != cle) {
            // Closes the group that ends here, before the next line wipes its sums.
            fermerGroupe(connexion(), g, bordereauId, false);
            g = Groupe();
            g.ordre = nouvelOrdreReduction(dm_, connexion(), session_.etablissementId, NumeroOrdreSuivant(), bordereauId,
                                           "M", db::Value());
            // A group of one keeps its client's name and its command as reference; both are
            // replaced as soon as a second correction joins.
            g.debiteur = texte(*q, "NOM");
            g.reference = texte(*q, "COMMANDE");
            cle = c;
            ++n;
        } else {
            // Applied from the second correction on, even when the client is the same. The
            // reference set here is also what makes the order appear in the mémoire statement.
            g.debiteur = kDivers;
            g.reference = kRecap;
        }
        lier(connexion(), "RECTIFS_MEMOIRE", "RECTIFS_MEMOIRE_ID", q->FieldByName(T("RECTIFS_MEMOIRE_ID")).AsLargeInt(),
             g.ordre);
        // Amounts were already turned positive by the query: corrections of -50, -30 and -20 make
        // an order of 100, closed with 3 + 1 = 4 pieces.
        g.somme += q->FieldByName(T("MONTANT")).AsCurrency();
        ++g.nombre;
    }
    // The last group has no following row to close it. The false argument makes the pieces come
    // from the number of corrections.
    fermerGroupe(connexion(), g, bordereauId, false);
    return n;
}

// Credit notes whose invoices share a revenue order make one reduction order, read invoice by
// invoice: the order keeps its invoice's number while every note is on that invoice and becomes
// "CF. ETAT RECAPITULATIF" from the first note on another one. A note whose invoice has no revenue
// order comes first in the reading and stops the whole generation.
int TdmBordereauxReduction::GenererOrdreAvenant(std::int64_t bordereauId) {
    // Takes only credit notes whose reception is confirmed. The sort by revenue order, then
    // invoice, holds both the grouping and the reference logic together, and MySQL puts null
    // revenue orders first, so a missing one is met before any note is linked.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT AV.AVOIR_EXT_ID, AV.NUMERO, AV.MONTANT, AV.NB_PIECES, AV.COMMENTAIRE, F.FACTURE_EXT_ID, "
          "F.DEBITEUR, F.NUMERO AS NUMERO_FACTURE, F.ORDRE_RECETTES_ID FROM AVOIRS_EXT AV "
          "JOIN RECEPTIONS RC ON RC.RECEPTION_ID = AV.RECEPTION_ID AND UPPER(RC.CONFIRME) = 'O' "
          "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
          "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
          "WHERE F.ETABLISSEMENT_ID = :ETAB AND AV.ORDRE_ANNUL_RECETTE_ID IS NULL "
          "ORDER BY F.ORDRE_RECETTES_ID, F.FACTURE_EXT_ID, AV.AVOIR_EXT_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    Groupe g;
    std::int64_t cle = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const db::Field& ordreFacture = q->FieldByName(T("ORDRE_RECETTES_ID"));
        // The log entry names the credit note concerned, as the exception's text does not say
        // which one it is.
        if (ordreFacture.IsNull()) {
            dm_.Log('I',
                    T("PILVO : L'ordre de recette correspondant à la facture n'a pas été édité. (avoir n° ") +
                        texte(*q, "NUMERO") + T(")"),
                    T("TdmBordereauxReduction.GenererOrdreAvenant"));
            // Leaves before EditionBordereau can commit, so the orders already made from entries
            // and corrections in this run are given up too, not just the credit notes.
            throw EGenerationImpossible(TexteFactureNonEditee());
        }
        const std::int64_t ordre = ordreFacture.AsLargeInt();
        const QString facture = texte(*q, "NUMERO_FACTURE");
        if (g.ordre < 0 || ordre != cle) {
            fermerGroupe(connexion(), g, bordereauId, true);
            g = Groupe();
            // Read before the order is inserted because the insert writes it; fermerGroupe later
            // keeps it for a single note and clears it otherwise.
            g.commentaire = valeurTexte(*q, "COMMENTAIRE");
            g.ordre = nouvelOrdreReduction(dm_, connexion(), session_.etablissementId, NumeroOrdreSuivant(), bordereauId,
                                           "E", g.commentaire);
            g.debiteur = texte(*q, "DEBITEUR");
            g.facture = facture;
            // The reference follows the number of notes and invoices. One note A1 on invoice F12
            // gives "F12/A1", a second note on F12 gives "F12", and a note on F13 gives the
            // recapitulative text.
            g.reference = facture + T("/") + texte(*q, "NUMERO");
            cle = ordre;
            ++n;
        } else {
            g.debiteur = kDivers;
            // The comparison is with the group's first invoice, whose number g.facture keeps
            // throughout. The flag is needed because the reference is recomputed on every
            // following row.
            if (facture != g.facture) g.plusieursFactures = true;
            g.reference = g.plusieursFactures ? kRecap : g.facture;
        }
        lier(connexion(), "AVOIRS_EXT", "AVOIR_EXT_ID", q->FieldByName(T("AVOIR_EXT_ID")).AsLargeInt(), g.ordre);
        g.somme += q->FieldByName(T("MONTANT")).AsCurrency();
        // Credit notes carry their own piece counts, which fermerGroupe uses because it is called
        // with true for these groups.
        g.pieces += q->FieldByName(T("NB_PIECES")).AsInteger();
        ++g.nombre;
    }
    fermerGroupe(connexion(), g, bordereauId, true);
    return n;
}

// The slip's block of numbers handed out again from its top, in descending order of each order's
// lowest (service code, account number), then identifier: the orders read in ascending imputation
// order.
void TdmBordereauxReduction::RenumeroterOrdres(std::int64_t bordereauId) {
    // The service code is padded to 10 characters so that services compare before accounts:
    // unpadded, "A1" with 706 gives "A1706", which would sort after "A10" with 6, "A106". COALESCE
    // is needed because CONCAT returns null as soon as one part is null. An order with several
    // items is placed by its lowest key, and the identifier settles ties.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT L.ORDRE_ANNUL_RECETTE_ID, MIN(CONCAT(RPAD(COALESCE(SR.CODE, ''), 10, ' '), COALESCE(CR.NUMERO, ''))) "
          "AS CLE FROM ("
          "SELECT O.ORDRE_ANNUL_RECETTE_ID, ARS.IMPUTATION_ID FROM ORDRES_ANNUL_RECETTES O "
          "JOIN ANNULS_RECETTES_SAISIES ARS ON ARS.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
          "WHERE O.BORDEREAU_ID = :B1 "
          "UNION ALL SELECT O.ORDRE_ANNUL_RECETTE_ID, M.IMPUTATION_ID FROM ORDRES_ANNUL_RECETTES O "
          "JOIN RECTIFS_MEMOIRE R ON R.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
          "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID WHERE O.BORDEREAU_ID = :B2 "
          "UNION ALL SELECT O.ORDRE_ANNUL_RECETTE_ID, RI.IMPUTATION_ID FROM ORDRES_ANNUL_RECETTES O "
          "JOIN AVOIRS_EXT AV ON AV.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
          "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID WHERE O.BORDEREAU_ID = :B3"
          ") L LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
          "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
          "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "GROUP BY L.ORDRE_ANNUL_RECETTE_ID ORDER BY CLE DESC, L.ORDRE_ANNUL_RECETTE_ID DESC"),
        {{T("B1"), bordereauId}, {T("B2"), bordereauId}, {T("B3"), bordereauId}});
    // The complete order is read into memory before any number changes.
    std::vector<std::int64_t> depuisLeHaut;
    for (q->First(); !q->Eof(); q->Next())
        depuisLeHaut.push_back(q->FieldByName(T("ORDRE_ANNUL_RECETTE_ID")).AsLargeInt());
    // The highest number in use, which belongs to this slip as its orders were the last created.
    // It has to be read before the sign change below, which hides these orders from the maximum.
    std::int64_t numero = NumeroOrdreSuivant() - 1;
    // Frees the whole block first, so that no order receives a number another order of the slip
    // still bears. Orders 41, 42 and 43 become -41, -42 and -43 for the time of the reassignment.
    db::Run(connexion(), T("UPDATE ORDRES_ANNUL_RECETTES SET NUMERO = -NUMERO WHERE BORDEREAU_ID = :B"),
            {{T("B"), bordereauId}});
    // The list runs from the highest key down while the number decreases, so the lowest imputation
    // ends with the lowest number. With 43 as the top and three orders, they receive 43, 42 and
    // 41.
    for (std::int64_t id : depuisLeHaut)
        db::Run(connexion(), T("UPDATE ORDRES_ANNUL_RECETTES SET NUMERO = :N WHERE ORDRE_ANNUL_RECETTE_ID = :ID"),
                {{T("N"), numero--}, {T("ID"), id}});
}

// ---------------------------------------------------------------- the frame

TResultatGeneration TdmBordereauxReduction::EditionBordereau(const std::function<bool(std::int64_t)>& imprimer) {
    // Generates and prints in one transaction, and always answers with a result for database
    // errors and standard exceptions rather than letting them through. The identifier is filled in
    // only when the slip was created.
    TResultatGeneration r;
    try {
        // Declared inside the try block, so it is destroyed on each early return and before a
        // catch block runs; the Commit below is the only one.
        TransactionGuard garde(dm_);
        const std::int64_t id = GenererBordereau();
        if (id < 0) {
            // Nothing was pending. Returning without a commit is what keeps the slip row inserted
            // by GenererBordereau from remaining.
            r.issue = TIssueGeneration::Aucune;
            r.message = TexteAucuneReduction();
            return r;
        }
        // Printing comes before the commit so that a slip whose printing fails or is refused is
        // not recorded. The callback must therefore read through this same connection to see the
        // new rows, and the locks last as long as it does.
        if (!imprimer(id)) {
            r.issue = TIssueGeneration::NonImprime;
            return r;
        }
        garde.Commit();
        // Set after the commit, so a commit that throws is reported as an error and not as a
        // created slip.
        r.issue = TIssueGeneration::Cree;
        r.bordereauId = id;
    } catch (const db::DbError& e) {
        // The MySQL codes for a lock wait timeout, a duplicate key and a deadlock: three ways two
        // simultaneous generations collide. They are answered by the concurrency text and are not
        // logged.
        if (e.code() == 1205 || e.code() == 1062 || e.code() == 1213) {
            r.issue = TIssueGeneration::Concurrence;
            r.message = TexteConcurrenceReductions();
        } else {
            dm_.Log('I', T("PILVO : Erreur à la génération d'un nouveau bordereau de réductions de recettes : ") + e.text(),
                    T("TfrmVisuBordereauxReduction.EditionBordereau"));
            r.issue = TIssueGeneration::Erreur;
            r.message = TexteErreurReductions();
        }
    } catch (const std::exception& e) {
        // Catches what is not a database error, such as a failure raised by the print callback.
        dm_.Log('I',
                T("PILVO : Erreur à la génération d'un nouveau bordereau de réductions de recettes : ") +
                    T::fromUtf8(e.what()),
                T("TfrmVisuBordereauxReduction.EditionBordereau"));
        r.issue = TIssueGeneration::Erreur;
        r.message = TexteErreurReductions();
    }
    return r;
}

// ---------------------------------------------------------------- grid, list and extraction

// The revenue window's criteria but the edition date, over the reductions: services from the
// establishment's ordered reduction entries and mémoire corrections, domains, activities and accounts
// from the revenue services' lines that carry reductions, debtors from the edited reduction slips.
CritereList TdmBordereauxReduction::CriteresSelection(const QString& etablissement) {
    // The establishment reaches every value list as a bound parameter.
    const QString etab = T(":ETAB");
    const db::NamedValues valeurs{{T("ETAB"), etablissement}};
    const QString texte = T("1,2,3,4,5,6,7,10");
    // The %1 receives the join on one budget line column, so the same text serves domains,
    // activities and accounts. Only lines of revenue services with a nonzero reduction amount are
    // kept.
    const QString lignes = T(" JOIN IMPUTATIONS I ON I.%1 JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                             "AND UPPER(S.UTILISATION) = 'R' AND I.ANNULATIONS_RECETTES <> 0");
    const QString services = T(" JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                               "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID");
    CritereList c;
    // The expressions name the aliases set up by kOrdreBordereau and imputation(); renaming one
    // there breaks the advanced selection here.
    AjouterCritere(c, T("Numéro d'ordre"), T("O.NUMERO"), tdEntier, T("1,2,5,6,7"), tsEntier);
    // UNION removes a service found through both entries and corrections, and ORDER BY 1 sorts the
    // combined result by code.
    AjouterCritere(c, T("Service"), T("SREF.CODE"), tdTexte, texte, tsListe,
                   T("SELECT SR.CODE, SR.LIBELLE FROM ANNULS_RECETTES_SAISIES ARS JOIN IMPUTATIONS I "
                     "ON I.IMPUTATION_ID = ARS.IMPUTATION_ID") +
                       services + T(" WHERE ARS.ETABLISSEMENT_ID = ") + etab +
                       T(" AND ARS.ORDRE_ANNUL_RECETTE_ID IS NOT NULL UNION SELECT SR.CODE, SR.LIBELLE "
                         "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                         "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID") +
                       services + T(" WHERE R.ETABLISSEMENT_ID = ") + etab +
                       T(" AND R.ORDRE_ANNUL_RECETTE_ID IS NOT NULL ORDER BY 1"),
                   T("#0 - #1"), QString(), valeurs);
    // DISTINCT is needed because a domain comes back once per budget line using it; the same holds
    // for the activities and accounts below.
    AjouterCritere(c, T("Domaine"), T("D.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT DO.CODE, DO.LIBELLE FROM DOMAINES DO") +
                       lignes.arg(T("DOMAINE_ID = DO.DOMAINE_ID")) + T(" WHERE DO.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY DO.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Activite"), T("A.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT AC.CODE, AC.LIBELLE FROM ACTIVITES AC") +
                       lignes.arg(T("ACTIVITE_ID = AC.ACTIVITE_ID")) + T(" WHERE AC.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY AC.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Compte"), T("COREF.NUMERO"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT CR.NUMERO, CR.LIBELLE FROM COMPTES CO JOIN COMPTES_REFERENCES CR "
                     "ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID") +
                       lignes.arg(T("COMPTE_ID = CO.COMPTE_ID")) + T(" WHERE CO.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY CR.NUMERO"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Débiteur"), T("O.DEBITEUR"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT O.DEBITEUR FROM ORDRES_ANNUL_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                     "O.BORDEREAU_ID AND UPPER(B.ORIGINE) = 'AR' AND B.DATE_EDITION IS NOT NULL "
                     "WHERE B.ETABLISSEMENT_ID = ") +
                       etab + T(" ORDER BY O.DEBITEUR"),
                   T("#0"), QString(), valeurs);
    AjouterCritere(c, T("Montant"), T("O.MONTANT"), tdMontant, T("1,2,5,6,7"), tsMontant);
    AjouterCritere(c, T("Origine"), T("O.ORIGINE"), tdTexte, T("1,2"), tsListe,
                   T("SELECT ORIGINE_RECETTE_ID, LIBELLE FROM ORIGINES_RECETTES ORDER BY TRI"), T("#1"));
    // A yes/no criterion has no value to enter: the last argument is the condition that stands for
    // "rejected".
    AjouterCritere(c, T("Ordre rejeté"), T("O.REJET_ID"), tdOuiNon, T("8,9"), tsAucune, QString(), QString(),
                   T("O.REJET_ID IS NOT NULL"));
    return c;
}

// Any label other than the two tested, an empty one included, is shown as an entered reduction.
QString TdmBordereauxReduction::OrigineGrilleGetText(const QString& libelle) {
    if (libelle == T("Externes") || libelle == T("Mémoires")) return libelle;
    return T("Saisie");
}

// Gives the values for the placeholders condition() writes. The statement is passed in because the
// parameters of an advanced selection can only be found by reading them from it.
db::NamedValues TdmBordereauxReduction::valeursSelection(const TSelectionOrdres& s, const QString& sql) const {
    db::NamedValues v{{kETAB, session_.etablissementId}};
    switch (s.type) {
        case slService:
        case slDomaine:
        case slActivite:
        // Text that is not a whole number converts to 0 rather than failing.
        case slCompte: v.push_back({T("SELECTION"), static_cast<long long>(s.valeur.trimmed().toLongLong())}); break;
        case slMontant: {
            const QString t = s.valeur.trimmed();
            // An empty or unreadable amount is replaced by a default Currency, so the search still
            // runs.
            const Currency m = t.isEmpty() ? Currency() : readNumber(t).value_or(Currency());
            // Opens a range of 100 raw Currency units on each side, which the strict comparisons
            // in condition() need: without it no amount could be both above and below the same
            // value.
            v.push_back({T("MONTANT_MIN"), m - Currency::fromRaw(100)});
            v.push_back({T("MONTANT_MAX"), m + Currency::fromRaw(100)});
            break;
        }
        case slDate:
            v.push_back({T("DATE_DEBUT"), s.debut});
            v.push_back({T("DATE_FIN"), s.fin});
            break;
        case slOrigine: {
            // Indexed directly by the origin constant, so the letters must follow the order of
            // those constants and match the ones the generators store.
            static const char* const lettres[] = {"", "I", "M", "E"};
            if (s.origine >= orSaisie && s.origine <= orExterne)
                v.push_back({T("ORIGINE"), T::fromLatin1(lettres[s.origine])});
            break;
        }
        case slAvancee:
            if (!s.conditions.empty()) {
                // A query without a connection, used only to hold parameters:
                // LierParametresSelection fills it as it would a real one, and the values are then
                // copied out by name.
                db::Query porteur(nullptr, sql);
                LierParametresSelection(porteur, s.conditions, s.criteres, s.operateurs);
                for (int i = 0; i < porteur.ParamCount(); ++i) {
                    const db::Param& p = porteur.Params(i);
                    // Keeps the parameters of the advanced selection only; the establishment
                    // shares the statement but is already in the list.
                    if (p.Name().startsWith(QLatin1String("SELAV"))) v.push_back({p.Name(), p.GetValue()});
                }
            }
            break;
        default: break;
    }
    return v;
}

// Every order once, whatever the number of its items, with its own amount.
void TdmBordereauxReduction::DefinirRequeteGrilleVisu(const TSelectionOrdres& s) {
    fermer(tqGrilleVisu);
    try {
        QStringList blocs;
        // Grouping by order reduces its items to one row, with MIN choosing the lowest code when
        // they lie on different budget lines. O.MONTANT is read as it stands, not summed, so
        // several items do not multiply it.
        for (const Branche& b : Branches())
            blocs << T("SELECT O.ORDRE_ANNUL_RECETTE_ID AS ID, %1 AS NUM, O.REJET_ID AS REJET, B.NUMERO AS NO_BORDEREAU, "
                       "O.NUMERO AS NO_ORDRE, MIN(SREF.CODE) AS CodeService, MIN(COREF.NUMERO) AS COMPTE, "
                       "O.DEBITEUR AS DEBITEUR, O.MONTANT AS MONTANT, B.DATE_EDITION AS DATE_EDITION, "
                       "MIN(ORI.LIBELLE) AS ORIGINE, MIN(D.CODE) AS DOMAINE, MIN(A.CODE) AS ACTIVITE")
                             .arg(b.numero) +
                         kOrdreBordereau + b.jointures + kEmises + condition(s) + T(" GROUP BY O.ORDRE_ANNUL_RECETTE_ID");
        // A rejected order stays visible with its amount but counts 0 in MONTANT_TOTAL, the column
        // summed for the grid. Orders of 100 and 40, the second rejected, total 100.
        const QString sql = T("SELECT U.*, CASE WHEN COALESCE(U.REJET, 0) = 0 THEN U.MONTANT ELSE 0 END AS MONTANT_TOTAL "
                              "FROM (") +
                            blocs.join(T(" UNION ")) + T(") U");
        QStringList c;
        // Second part of the sorts on a single criterion: within equal values, rows follow the
        // slip then the order number.
        const QStringList suite{T("NO_BORDEREAU"), T("NO_ORDRE")};
        switch (s.tri) {
            case trServiceCompte: c = QStringList{T("CodeService"), T("COMPTE")} + suite; break;
            case trDomaine: c = QStringList{T("DOMAINE")} + suite; break;
            case trActivite: c = QStringList{T("ACTIVITE")} + suite; break;
            case trCompte: c = QStringList{T("COMPTE")} + suite; break;
            case trDate: c = QStringList{T("DATE_EDITION")} + suite; break;
            case trDebiteur: c = QStringList{T("DEBITEUR")} + suite; break;
            case trMontant: c = QStringList{T("MONTANT")} + suite; break;
            default: c = QStringList{T("NO_BORDEREAU"), T("NO_ORDRE"), T("CodeService"), T("COMPTE")};
        }
        // Added as last keys so that the sort leaves no ties and rows keep a fixed place from one
        // opening to the next.
        for (const QString& k : {T("NUM"), T("ID")})
            if (!c.contains(k)) c << k;
        std::vector<db::OrderKey> ordre;
        for (const QString& k : c) ordre.push_back({k, false});
        tqGrilleVisu.SetSQL(sql, ordre);
        // Values whose placeholder is not in the statement are skipped, which lets
        // valeursSelection return more than a given query uses.
        for (const db::NamedValue& v : valeursSelection(s, sql))
            if (db::Param* p = tqGrilleVisu.FindParam(v.name)) p->SetValue(v.value);
        tqGrilleVisu.Open();
        TotalGrille += tqGrilleVisu.Sum(T("MONTANT_TOTAL"));
    } catch (const std::exception&) {
        fermer(tqGrilleVisu);
        TotalGrille = Currency();
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des ordres de réductions de recettes"),
                T("TdmBoredereauxReduction.DefinirRequeteGrilleVisu"));
    }
}

// The list counts each order once (an order of corrections on its lowest budget line) and keeps
// every credit note as its own row, two identical notes included, so that its amounts add up to the
// grid's.
void TdmBordereauxReduction::DefinirRequeteEditionListe(const TSelectionOrdres& s) {
    fermer(tqEditionListe);
    // The COLUMNn names are a contract with both extractions, which read the rows by these names;
    // a column must keep its number when the query changes.
    const QString colonnes = T("B.NUMERO AS COLUMN3, O.NUMERO AS COLUMN4, MIN(SREF.CODE) AS COLUMN5, MIN(D.CODE) AS COLUMN6, "
                               "MIN(A.CODE) AS COLUMN7, MIN(COREF.NUMERO) AS COLUMN8, O.DEBITEUR AS COLUMN9, ");
    const QString fin = T(", B.DATE_EDITION AS COLUMN11, O.REFERENCE AS COLUMN12, O.NB_PIECES_MODIFIE AS COLUMN13, "
                          "O.REJET_ID AS COLUMN14, O.ORIGINE AS COLUMN15, ");
    const QString where = kEmises + condition(s);
    const std::vector<Branche>& b = Branches();
    // In a union the names come from the first SELECT, so the two others only have to keep the
    // same column order. The third block is not grouped and takes AV.MONTANT: an order of 80 made
    // of two notes of 40 gives two rows of 40. It reuses only the start of the shared columns,
    // since the MIN() calls belong to grouped blocks.
    QString sql = T("SELECT O.ORDRE_ANNUL_RECETTE_ID AS ID, 1 AS num, ") + colonnes + T("O.MONTANT AS COLUMN10") + fin +
                  T("'1' AS COLUMN16, 0 AS AVOIR") + kOrdreBordereau + b[0].jointures + where +
                  T(" GROUP BY O.ORDRE_ANNUL_RECETTE_ID UNION ALL SELECT O.ORDRE_ANNUL_RECETTE_ID, 2, ") + colonnes +
                  T("O.MONTANT") + fin + T("'2', 0") + kOrdreBordereau + b[1].jointures + where +
                  T(" GROUP BY O.ORDRE_ANNUL_RECETTE_ID UNION ALL SELECT O.ORDRE_ANNUL_RECETTE_ID, 3, ") +
                  colonnes.left(colonnes.indexOf(T("MIN(SREF.CODE)"))) +
                  T("SREF.CODE, D.CODE, A.CODE, COREF.NUMERO, O.DEBITEUR, AV.MONTANT") + fin +
                  T("F.NUMERO, AV.AVOIR_EXT_ID") + kOrdreBordereau + b[2].jointures + where;
    QString ordre;
    const QString suite = T("COLUMN3, COLUMN4");
    switch (s.tri) {
        case trServiceCompte: ordre = T("COLUMN5, COLUMN8, ") + suite; break;
        case trDomaine: ordre = T("COLUMN6, ") + suite; break;
        case trActivite: ordre = T("COLUMN7, ") + suite; break;
        case trCompte: ordre = T("COLUMN8, ") + suite; break;
        case trDate: ordre = T("COLUMN11, ") + suite; break;
        case trDebiteur: ordre = T("COLUMN9, ") + suite; break;
        case trMontant: ordre = T("COLUMN10, ") + suite; break;
        default: ordre = T("COLUMN3, COLUMN4, COLUMN5, COLUMN6");
    }
    // The kind, the order and the credit note end every sort, so that the rows of one order always
    // come out in the same sequence.
    sql += T(" ORDER BY ") + ordre + T(", num, ID, AVOIR");
    // The query is left prepared but closed; the extractions open it themselves.
    tqEditionListe.SetSQL(sql);
    for (const db::NamedValue& v : valeursSelection(s, sql))
        if (db::Param* p = tqEditionListe.FindParam(v.name)) p->SetValue(v.value);
}

// Prepares the three print queries of one slip without opening them. They are closed first because
// their statements are about to be replaced.
void TdmBordereauxReduction::PreparerEditionBordereau(std::int64_t bordereauId) {
    for (db::Query* q : {&tqEditionOrdre, &tqEditionEtatRecap, &tqEditionEtatRecapConv}) fermer(*q);
    // One row per order and budget line with that line's own amount; every row carries its order's
    // pieces, which the slip counts on the order's first row only: the rows add up to the orders.
    const QString tete = T("SELECT O.ORDRE_ANNUL_RECETTE_ID AS ORDRE_ID, O.DEBITEUR AS COLUMN1, B.DATE_EDITION AS COLUMN2, "
                           "B.NUMERO AS COLUMN3, O.NUMERO AS COLUMN4, SREF.CODE AS COLUMN5, COREF.NUMERO AS COLUMN6, ");
    const QString queue = T(", O.REFERENCE AS COLUMN10, O.NB_PIECES_MODIFIE AS PIECES, B.DATE_EDITION AS COLUMN12, "
                            "B.TOTAL_REJETS AS COLUMN13, B.TOTAL_NB_PIECES_REJETS AS COLUMN14, B.TOTAL_ANTERIEURS AS "
                            "COLUMN15, B.TOTAL_NB_PIECES_ANTERIEURS AS COLUMN16, O.COMMENTAIRE AS COLUMN17");
    // Grouped by code and account number, so items of one order on the same budget line merge into
    // one printed row.
    const QString groupe = T(" WHERE O.BORDEREAU_ID = :B GROUP BY O.ORDRE_ANNUL_RECETTE_ID, SREF.CODE, COREF.NUMERO");
    const std::vector<Branche>& b = Branches();
    // ROW_NUMBER marks the first row of each order. An order with 3 pieces on two budget lines
    // shows 3 on both rows in COLUMN11 but 3 then 0 in PIECES_BORDEREAU, so the slip adds up to 3.
    // The euro columns exist only for entered reductions; the two other blocks fill them with
    // nulls.
    tqEditionOrdre.SetSQL(
        T("SELECT U.*, U.PIECES AS COLUMN11, CASE WHEN ROW_NUMBER() OVER (PARTITION BY U.ORDRE_ID ORDER BY U.COLUMN5, "
          "U.COLUMN6) = 1 THEN U.PIECES ELSE 0 END AS PIECES_BORDEREAU FROM (") +
        tete + T("SUM(ARS.MONTANT) AS COLUMN7, MIN(EU.E_EMISSION) AS COLUMN8, MIN(EU.MONTANT_SAISIE) AS COLUMN9") + queue +
        kOrdreBordereau + b[0].jointures + T(" LEFT JOIN EUROS EU ON EU.EURO_ID = ARS.EURO_ID") + groupe +
        T(" UNION ALL ") + tete + T("-SUM(R.MONTANT), NULL, NULL") + queue + kOrdreBordereau + b[1].jointures + groupe +
        T(" UNION ALL ") + tete + T("SUM(AV.MONTANT), NULL, NULL") + queue + kOrdreBordereau + b[2].jointures + groupe +
        T(") U ORDER BY COLUMN4, COLUMN5, COLUMN6"));
    db::Bind(tqEditionOrdre, {{T("B"), bordereauId}});

    // Selects the orders by the reference GenererOrdresRectificatifs sets from a second correction
    // on, so an order with a single correction has no statement.
    tqEditionEtatRecap.SetSQL(
        T("SELECT O.NUMERO AS COLUMN1, M.NUMERO AS COLUMN2, R.NUMERO AS COLUMN3, SREF.CODE AS COLUMN4, "
          "COREF.NUMERO AS COLUMN5, -R.MONTANT AS COLUMN7, CL.NOM AS COLUMN8, M.COMMANDE AS COLUMN9") +
        kOrdreBordereau + b[1].jointures +
        T(" LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE O.BORDEREAU_ID = :B AND UPPER(O.REFERENCE) = :RECAP ORDER BY 1, 2, 3"));
    db::Bind(tqEditionEtatRecap, {{T("B"), bordereauId}, {T("RECAP"), kRecap}});

    // The credit notes of the orders that gather several.
    tqEditionEtatRecapConv.SetSQL(
        T("SELECT O.NUMERO AS COLUMN1, F.NUMERO AS COLUMN2, AV.NUMERO AS COLUMN3, SREF.CODE AS COLUMN4, "
          "COREF.NUMERO AS COLUMN5, -AV.MONTANT AS COLUMN7, F.DEBITEUR AS COLUMN8, AV.COMMENTAIRE AS COLUMN9") +
        kOrdreBordereau + b[2].jointures +
        T(" WHERE O.BORDEREAU_ID = :B AND (SELECT COUNT(*) FROM AVOIRS_EXT X "
          "WHERE X.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID) > 1 ORDER BY 1, 2, 3, AV.AVOIR_EXT_ID"));
    // The orders are found by counting their notes rather than by reference: two notes on one
    // invoice keep that invoice's number as reference, and a test on the recapitulative text would
    // miss them.
    db::Bind(tqEditionEtatRecapConv, {{T("B"), bordereauId}});
}

// Expects DefinirRequeteEditionListe to have set the statement and its parameters. The document is
// built in memory from the rows and saved only after the last one, so an error while reading
// leaves no call to Save.
TResultatExtraction TdmBordereauxReduction::ExtractionReductionExecute(const QString& fichier) {
    db::Query& q = tqEditionListe;
    try {
        ExtractionDocument document(
            ExtractionEnvelope::ForModule(T("PILVO"), session_.etablissementId, session_.anneeExercice),
            T("REDUCTIONS_RECETTES"), T("REDUCTIONS_RECETTES"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement r = document.List().Add(T("REDUCTION"));
            const db::Field& rejet = q.FieldByName(T("COLUMN14"));
            // Both a null and a 0 in the rejection column mean "not rejected", the rule the grid's
            // total follows as well.
            r.AddText(T("REJET"), !rejet.IsNull() && rejet.AsLargeInt() != 0 ? T("O") : T("N"));
            r.AddText(T("BORDEREAU"), texte(q, "COLUMN3"));
            r.AddText(T("ORDRE"), texte(q, "COLUMN4"));
            r.AddText(T("SERVICE"), texte(q, "COLUMN5"));
            r.AddText(T("DOMAINE"), texte(q, "COLUMN6"));
            r.AddText(T("ACTIVITE"), texte(q, "COLUMN7"));
            r.AddText(T("COMPTE"), texte(q, "COLUMN8") + kEspaceInsecable);
            r.AddText(T("DEBITEUR"), texte(q, "COLUMN9"));
            r.AddText(T("MONTANT"), formatAmount(q.FieldByName(T("COLUMN10")).AsCurrency(), session_.nbDecimales));
            r.AddText(T("DATE"), MainQueries::ChampDateGetText(q.FieldByName(T("COLUMN11"))));
            r.AddText(T("REFERENCE"), texte(q, "COLUMN12"));
            r.AddText(T("NBPJ"), texte(q, "COLUMN13"));
            const QString o = origineExtraction(texte(q, "COLUMN15"));
            // An unknown origin leaves the element out altogether instead of writing it empty.
            if (!o.isEmpty()) r.AddText(T("ORIGINE"), o);
        }
        q.Close();
        document.Save(fichier);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Erreur d'écriture dans le flux", T("TdmBordereauxReduction.ExtractionReductionExecute"));
    }
    return {true, kSucces};
}

// Only works out and remembers the path; the file is written at the end of
// ExtractionReductionDbfExecute, which refuses to run without it.
void TdmBordereauxReduction::CreerTableDBF(const QString& fichier) { cheminDbf_ = CheminTableDbf(fichier); }

TResultatExtraction TdmBordereauxReduction::ExtractionReductionDbfExecute() {
    // The writes below address these fields by position, from 0 to 14, so inserting or moving one
    // means renumbering them all.
    static const std::vector<dbf::DbfField> champs{
        {T("ETABLIS"), 'C', 8, 0},   {T("EXERCICE"), 'N', 15, 0}, {T("REJET"), 'C', 1, 0},
        {T("BORDEREAU"), 'N', 15, 0}, {T("ORDRE"), 'N', 15, 0},   {T("SERVICE"), 'C', 6, 0},
        {T("DOMAINE"), 'C', 6, 0},   {T("ACTIVITE"), 'C', 9, 0},  {T("COMPTE"), 'C', 10, 0},
        {T("DEBITEUR"), 'C', 40, 0}, {T("MONTANT"), 'N', 15, 3},  {T("DATE"), 'D', 8, 0},
        {T("REFERENCE"), 'C', 30, 0}, {T("NBPJ"), 'N', 15, 0},    {T("ORIGINE"), 'C', 30, 0},
    };
    db::Query& q = tqEditionListe;
    try {
        // Thrown inside the try block, so it ends in echec() like other failures: logged, and
        // answered as an impossible creation.
        if (cheminDbf_.isEmpty()) throw std::runtime_error("Table DBF non créée");
        dbf::DbfTable t(champs, dbf::DbfLevel::DBase4);
        // Cuts each text to its field's declared length before writing: a debtor of 50 characters
        // keeps its first 40.
        const auto ecrire = [&t](int r, int champ, const QString& v) { t.SetString(r, champ, v.left(t.Field(champ).length)); };
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = t.AppendRecord();
            ecrire(r, 0, session_.etablissementId);
            t.SetInteger(r, 1, session_.anneeExercice);
            const db::Field& rejet = q.FieldByName(T("COLUMN14"));
            ecrire(r, 2, !rejet.IsNull() && rejet.AsLargeInt() != 0 ? T("O") : T("N"));
            t.SetInteger(r, 3, q.FieldByName(T("COLUMN3")).AsLargeInt());
            t.SetInteger(r, 4, q.FieldByName(T("COLUMN4")).AsLargeInt());
            ecrire(r, 5, texte(q, "COLUMN5"));
            ecrire(r, 6, texte(q, "COLUMN6"));
            ecrire(r, 7, texte(q, "COLUMN7"));
            ecrire(r, 8, texte(q, "COLUMN8"));
            ecrire(r, 9, texte(q, "COLUMN9"));
            t.SetCurrency(r, 10, q.FieldByName(T("COLUMN10")).AsCurrency());
            // A missing date is written as a null field, since there is no date value to convert.
            if (q.FieldByName(T("COLUMN11")).IsNull()) t.SetNull(r, 11);
            else t.SetDate(r, 11, q.FieldByName(T("COLUMN11")).AsDate());
            ecrire(r, 12, texte(q, "COLUMN12"));
            t.SetInteger(r, 13, q.FieldByName(T("COLUMN13")).AsLargeInt());
            // Unlike the document extraction, an unknown origin is written here as an empty text,
            // because each record has the field.
            ecrire(r, 14, origineExtraction(texte(q, "COLUMN15")));
        }
        q.Close();
        t.Save(cheminDbf_);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Fichier DBF invalide.", T("TdmBordereauxReduction.ExtractionReductionDbfExecute"));
    }
    return {true, kSucces};
}

void TdmBordereauxReduction::DefinirRecettedetail(std::int64_t id) {
    fermer(tqReductionDetail);
    const std::vector<Branche>& b = Branches();
    // The three pieces of text frame what differs between the kinds: the entry date goes between
    // the first two, and columns 17 to 20 follow the second. The CASE expressions keep an absent
    // domain or activity null.
    const QString tete = T("SELECT O.ORDRE_ANNUL_RECETTE_ID AS column1, MR.LIBELLE AS Column2, B.NUMERO AS Column3, "
                           "O.NUMERO AS Column4, CONCAT(SREF.CODE, ' - ', SREF.LIBELLE) AS Column5, "
                           "CONCAT(COREF.NUMERO, ' - ', COREF.LIBELLE) AS Column6, CASE WHEN D.DOMAINE_ID IS NULL THEN "
                           "NULL ELSE CONCAT(D.CODE, ' - ', D.LIBELLE) END AS Column7, CASE WHEN A.ACTIVITE_ID IS NULL "
                           "THEN NULL ELSE CONCAT(A.CODE, ' - ', A.LIBELLE) END AS Column8, O.DEBITEUR AS Column9, "
                           "B.DATE_EDITION AS Column10, ");
    const QString milieu = T(" AS column11, ORI.LIBELLE AS column12, O.REFERENCE AS Column13, O.NB_PIECES_MODIFIE AS "
                             "column14, BR.DATE_EDITION AS Column15, O.MONTANT AS Column16, ");
    // Column15 is thus the edition date of the slip attached to the rejection, not that of the
    // order's own slip. Left joins keep an order that was never rejected.
    const QString rejet = T(" LEFT JOIN REJETS RJ ON RJ.REJET_ID = O.REJET_ID "
                            "LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID "
                            "LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID "
                            "WHERE O.ORDRE_ANNUL_RECETTE_ID = :REDUCTION_ID");
    try {
        // Only an entered reduction can lead back to the revenue it reduces, through columns 17 to
        // 19; 0 or -1 stand for "none". LIMIT 1 applies to the whole union, so an order gathering
        // several items still gives one row, showing one of its items.
        tqReductionDetail.SetSQL(
            tete + T("ARS.DATE_SAISIE") + milieu +
            T("COALESCE(ARS.RECETTE_IMPUTATION_ID, 0) AS Column17, COALESCE(OR_.NUMERO, -1) AS Column18, "
              "COALESCE(BO.NUMERO, -1) AS Column19, O.COMMENTAIRE AS Column20") +
            kOrdreBordereau + b[0].jointures +
            T(" LEFT JOIN RECETTES_IMPUTATIONS RL ON RL.RECETTE_IMPUTATION_ID = ARS.RECETTE_IMPUTATION_ID "
              "LEFT JOIN RECETTES_SAISIES RSO ON RSO.RECETTE_SAISIE_ID = RL.RECETTE_SAISIE_ID "
              "LEFT JOIN ORDRES_RECETTES OR_ ON OR_.ORDRE_RECETTES_ID = RSO.ORDRE_RECETTES_ID "
              "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = OR_.BORDEREAU_ID") +
            rejet + T(" UNION ") + tete + T("R.DATE_SAISIE") + milieu + T("-1, -1, -1, O.COMMENTAIRE") + kOrdreBordereau +
            b[1].jointures + rejet + T(" UNION ") + tete + T("NULL") + milieu + T("-1, -1, -1, O.COMMENTAIRE") +
            kOrdreBordereau + b[2].jointures + rejet + T(" LIMIT 1"));
        db::Bind(tqReductionDetail, {{T("REDUCTION_ID"), id}});
        tqReductionDetail.Open();
    } catch (const std::exception&) {
        fermer(tqReductionDetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des du détail un ordre de reduction de recettes"),
                T("TdmBordereauxRecettes.DefinirRecettedetail"));
    }
}

// ---------------------------------------------------------------- detail lists

void TdmBordereauxReduction::VoirListeBordereaux() {
    // tqDetail serves each of the detail lists, so the one shown before must be closed before its
    // statement is replaced.
    fermer(tqDetail);
    try {
        tqDetail.SetSQL(T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, SUM(O.MONTANT) AS MONTANT, B.DATE_EDITION "
                          "FROM BORDEREAUX B JOIN ORDRES_ANNUL_RECETTES O ON O.BORDEREAU_ID = B.BORDEREAU_ID "
                          "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'AR' "
                          "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, B.DATE_EDITION ORDER BY B.NUMERO DESC"));
        db::Bind(tqDetail, {{kETAB, session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des bordereaux de l'établissement ") + session_.etablissementId,
                T("TdmBordereauxReduction.VoirListeBordereaux"));
    }
}

// One row per order and budget line, each with the order's amount.
void TdmBordereauxReduction::VoirListeOrdres(std::int64_t bordereauId) {
    fermer(tqDetail);
    try {
        QStringList blocs;
        // UNION drops identical rows: an order whose three corrections share a budget line shows
        // once, while on two budget lines it shows twice. As each row has the order's whole
        // amount, the column must not be added up.
        for (const Branche& b : Branches())
            blocs << T("SELECT O.NUMERO AS NUMERO, CONCAT(SREF.CODE, ' - ', COREF.NUMERO) AS IMPUTATION, "
                       "O.DEBITEUR AS DEBITEUR, O.MONTANT AS MONTANT") +
                         kOrdreBordereau + b.jointures + T(" WHERE O.BORDEREAU_ID = :B");
        tqDetail.SetSQL(blocs.join(T(" UNION ")) + T(" ORDER BY 1, 2"));
        db::Bind(tqDetail, {{T("B"), bordereauId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I',
                T("PILVO : Erreur lors de la recherche des ordres de recettes d'un bordereau de l'établissement ") +
                    session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeOrdres"));
    }
}

// The codes are the ORIGINE values written by VoirListeRecettesEnAttente, in the same order as
// Branches().
QString TdmBordereauxReduction::OrigineAttenteGetText(int code) {
    switch (code) {
        case 1: return T("Réduc. Recette Saisie");
        case 2: return T("Rectif. Mémoire");
        case 3: return T("Avoir");
        default: return QString();
    }
}

// The items the next generation takes, chosen by its own rules, amounts shown positive.
void TdmBordereauxReduction::VoirListeRecettesEnAttente() {
    fermer(tqDetail);
    const QString imp = T("CONCAT(SR.CODE, ' - ', CR.NUMERO)");
    // Left joins keep an item whose budget line is incomplete; its IMPUTATION is then null, as
    // CONCAT gives null when one part is.
    const QString lignes = T(" LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                             "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                             "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                             "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");
    try {
        // The three WHERE clauses repeat those of the three generators and must change with them,
        // or the list would announce items the generation does not take. A credit note whose
        // invoice has no revenue order is listed too, although it stops the generation. The
        // numbers are cast to text to give the union one column type.
        tqDetail.SetSQL(
            T("SELECT 1 AS ORIGINE, CAST(ARS.NUMERO AS CHAR) AS NUMERO, ") + imp +
            T(" AS IMPUTATION, ARS.DEBITEUR AS DEBITEUR, ARS.MONTANT AS MONTANT, ARS.DATE_SAISIE AS DATE_SAISIE, "
              "ARS.ANNUL_RECETTE_SAISIE_ID AS CLE FROM ANNULS_RECETTES_SAISIES ARS "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ARS.IMPUTATION_ID") +
            lignes +
            T(" WHERE ARS.ETABLISSEMENT_ID = :E1 AND ARS.ORDRE_ANNUL_RECETTE_ID IS NULL "
              "UNION ALL SELECT 2, CAST(R.NUMERO AS CHAR), ") +
            imp +
            T(", CL.NOM, -R.MONTANT, R.DATE_SAISIE, R.RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE R "
              "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
              "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID") +
            lignes +
            T(" WHERE R.ETABLISSEMENT_ID = :E2 AND R.ORDRE_ANNUL_RECETTE_ID IS NULL AND R.ORDRE_RECETTES_ID IS NULL "
              "AND UPPER(R.EDITION) = 'O' AND UPPER(R.RECETTE_PREALABLE) = 'N' AND R.MONTANT < 0 "
              "UNION ALL SELECT 3, CAST(AV.NUMERO AS CHAR), ") +
            imp +
            T(", F.DEBITEUR, -AV.MONTANT, RC.DATE_RECEPTION, AV.AVOIR_EXT_ID FROM AVOIRS_EXT AV "
              "JOIN RECEPTIONS RC ON RC.RECEPTION_ID = AV.RECEPTION_ID AND UPPER(RC.CONFIRME) = 'O' "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
              "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID") +
            lignes +
            T(" WHERE F.ETABLISSEMENT_ID = :E3 AND AV.ORDRE_ANNUL_RECETTE_ID IS NULL "
              "ORDER BY DATE_SAISIE, ORIGINE, CLE"));
        db::Bind(tqDetail, {{T("E1"), session_.etablissementId},
                            {T("E2"), session_.etablissementId},
                            {T("E3"), session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I',
                T("PILVO : Erreur lors de la recherche des recettes en attente de l'établissement ") +
                    session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeRecettesEnAttente"));
    }
}

TBornesDates TdmBordereauxReduction::LireBornesDates(int type) {
    TBornesDates r;
    // Any other selection type returns the default bounds without a query, and lues tells the
    // caller whether a reading took place.
    if (type != slDate) return r;
    fermer(tqDate);
    try {
        tqDate.SetSQL(T("SELECT MIN(DATE_EDITION) AS DATE_MIN, MAX(DATE_EDITION) AS DATE_MAX FROM BORDEREAUX "
                        "WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(ORIGINE) = 'AR' AND DATE_EDITION IS NOT NULL"));
        db::Bind(tqDate, {{kETAB, session_.etablissementId}});
        tqDate.Open();
        // Set once the query has opened. MIN and MAX give one row even when no slip has been
        // edited, with nulls, so this flag does not prove that dates were found.
        r.lues = true;
        r.min = tqDate.FieldByName(T("DATE_MIN")).AsDate();
        r.max = tqDate.FieldByName(T("DATE_MAX")).AsDate();
    } catch (const std::exception&) {
        fermer(tqDate);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des dates min et max des mandats"),
                T("TdmBordereauxReduction.tqdate"));
    }
    return r;
}

// The services and accounts of the budget lines the establishment's reduction orders reach; the
// domains and activities of the establishment used by a budget line.
std::vector<TValeurSelection> TdmBordereauxReduction::RemplirValeursSelection(int type) {
    std::vector<TValeurSelection> r;
    QString sql;
    // Joins the three kinds of item and lets UNION remove repeats. Unlike kEmises it does not ask
    // for an edition date, so orders on slips not yet edited contribute their services and
    // accounts.
    const auto desOrdres = [](const QString& colonnes, const QString& tri) {
        QStringList blocs;
        for (const Branche& b : Branches())
            blocs << T("SELECT ") + colonnes + kOrdreBordereau + b.jointures +
                         T(" WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'AR'");
        return blocs.join(T(" UNION ")) + T(" ORDER BY ") + tri;
    };
    switch (type) {
        case slService:
            // The identifier has to be the one condition() compares, here I.SERVICE_ID, since the
            // chosen value comes back as the :SELECTION parameter.
            sql = desOrdres(T("S.SERVICE_ID AS ID, CONCAT(SREF.CODE, ' - ', SREF.LIBELLE) AS TEXTE"), T("TEXTE"));
            break;
        case slDomaine:
            // TRI is selected only to sort by code, as a SELECT DISTINCT should order by a column
            // it returns. A blank UTILISATION is accepted alongside 'R'.
            sql = T("SELECT DISTINCT D.DOMAINE_ID AS ID, CONCAT(D.CODE, ' - ', D.LIBELLE) AS TEXTE, D.CODE AS TRI "
                    "FROM DOMAINES D JOIN IMPUTATIONS I ON I.DOMAINE_ID = D.DOMAINE_ID WHERE D.ETABLISSEMENT_ID = :ETAB "
                    "AND COALESCE(TRIM(UPPER(D.UTILISATION)), '') IN ('R', '') ORDER BY TRI");
            break;
        case slActivite:
            sql = T("SELECT DISTINCT A.ACTIVITE_ID AS ID, CONCAT(A.CODE, ' - ', A.LIBELLE) AS TEXTE, A.CODE AS TRI "
                    "FROM ACTIVITES A JOIN IMPUTATIONS I ON I.ACTIVITE_ID = A.ACTIVITE_ID WHERE A.ETABLISSEMENT_ID = :ETAB "
                    "AND COALESCE(TRIM(UPPER(A.UTILISATION)), '') IN ('R', '') ORDER BY TRI");
            break;
        case slCompte:
            sql = desOrdres(T("C.COMPTE_ID AS ID, CONCAT(COREF.NUMERO, ' - ', COREF.LIBELLE) AS TEXTE"), T("TEXTE"));
            break;
        // Selection types without a list of values end here with an empty result and no query.
        default: return r;
    }
    try {
        auto q = db::OpenStatement(connexion(), sql, {{kETAB, session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->FieldByName(T("ID")).AsString(), q->FieldByName(T("TEXTE")).AsString()});
    } catch (const std::exception&) {
        // The failure is only logged; the caller receives the values read before it, possibly
        // none.
        dm_.Log('I', T("PILVO : Impossible de remplir la Combo de sélection dans VisubordereauxReduction"),
                T("TdmvisubordereauxReduction.RemplirValeursSelection"));
    }
    return r;
}

}  // namespace qor::pilvo::orders
