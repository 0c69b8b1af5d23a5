/*
 * Turns an establishment's pending reversals into numbered orders on a new slip, and lists,
 * filters, prints and extracts those already issued. Generation runs in one transaction: the slip
 * row is inserted, its orders are created and linked, the caller's print callback runs, and the
 * commit follows a successful print. The reading side rests on one FROM clause and one condition
 * builder, which return SQL text together with the values to bind, so grid, printed list and
 * extractions select the same reversals. The list query is shared state: it must be prepared in
 * the matching general or market form before an extraction or the market list opens it.
 */
#include "pilvo/orders/reversal/reversal_slips.h"

#include <QLocale>
#include <QRegularExpression>

#include "framework/exceptions.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/transaction_guard.h"
#include "pilvo/orders/slip_rows.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::reversal {

namespace {

using T = QString;
// Name of the establishment parameter, written `:ETAB` in the SQL texts. A query that uses it must
// also be given this value.
const QString kETAB = QStringLiteral("ETAB");
const QChar kEspaceInsecable(0x00A0);
// These three messages are shared by the XML and dBase extractions, so the window tells the same
// thing whichever format was asked for.
const QString kSucces = QStringLiteral("Les reversements ont été extraits avec succès.");
const QString kDisque = QStringLiteral("Espace disque insuffisant");
const QString kImpossible = QStringLiteral("Création de fichier impossible.Extraction non effectuée");

// Closes the dataset if it is open and does nothing otherwise, so it can be called both before a
// query is rewritten and from an error handler that does not know how far the query got.
void fermer(db::Dataset& q) {
    if (q.Active()) q.Close();
}

// Reads a column as trimmed text, null giving an empty string. Callers therefore cannot tell a
// null from a blank value, which suits labels and exported text.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(T::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// Joins a code and its label, so code 011 with label Achats gives "011 - Achats". The code
// decides: when it is empty, as for a budget line without domain, the result is empty and no lone
// dash appears.
QString codeLibelle(db::Dataset& q, const char* code, const char* libelle) {
    const QString c = texte(q, code);
    return c.isEmpty() ? QString() : c + T(" - ") + texte(q, libelle);
}

// An order counts as rejected when REJET_ID holds a value other than 0; null and 0 both mean not
// rejected. The query being read must select REJET_ID.
bool rejete(db::Dataset& q) {
    const db::Field& f = q.FieldByName(T("REJET_ID"));
    return !f.IsNull() && f.AsLargeInt() != 0;
}

// Spells out the one-letter category of a market heading. Another letter, or none, gives an empty
// string, which the XML extraction leaves out and the dBase one writes as an empty field.
QString categorie(const QString& c) {
    if (c == QLatin1String("F")) return T("Fournitures");
    if (c == QLatin1String("S")) return T("Services");
    if (c == QLatin1String("T")) return T("Travaux");
    return {};
}

// The issued reversals: order, slip, budget line with its service and account, supplier; the domain
// and activity by left joins, so that a line without them is still listed (its codes empty).
const QString kEmis = QStringLiteral(
    " FROM REVERSEMENTS R"
    " JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID"
    " JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID AND B.ORIGINE = 'RV'"
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID"
    " JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID"
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID"
    " JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"
    " LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID"
    " LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID");

// The ORDER BY for a sort code, with a leading space so that it can be appended directly. An
// unknown code gives an empty string: the grid then has no set order, while the printed list falls
// back to slip and order number. Both callers use SELECT DISTINCT, so a column added here must
// also stand in their select lists, as the present ones do.
QString tri(int t) {
    switch (t) {
        case trFournisseur: return T(" ORDER BY F.RAISON_SOCIALE");
        case trMontant: return T(" ORDER BY R.MONTANT");
        case trCompte: return T(" ORDER BY COREF.NUMERO");
        case trOrdre: return T(" ORDER BY O.NUMERO");
        case trServiceCompte: return T(" ORDER BY SREF.CODE, COREF.NUMERO");
        default: return {};
    }
}

// Common end of a failed extraction. The query is closed first so that a later attempt can prepare
// it again, then the exception's text is compared with the one the calling format uses for a
// failed write. A match gives the disk space message without logging; another text is logged as a
// warning and gives the general failure message.
TResultatExtraction echec(TdmMain& dm, db::Query& q, const std::exception& e, const char* disquePlein,
                          const QString& tag) {
    fermer(q);
    const QString t = QString::fromUtf8(e.what()).trimmed();
    if (t == QString::fromUtf8(disquePlein)) return {false, kDisque};
    dm.Log('W', T("PILVO : ") + t, tag);
    return {false, kImpossible};
}

}  // namespace

// The text is built on the first call and kept for the life of the program, so the returned
// reference stays valid for the callers.
const QString& TexteAucunReversement() {
    static const QString t = QStringLiteral("Il n'y a aucun reversement en attente d'édition.");
    return t;
}
const QString& TexteConcurrenceReversements() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de reversement car un autre utilisateur est en train de le faire. "
        "Pensez à rafraîchir votre affichage.");
    return t;
}
const QString& TexteErreurReversements() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de reversement : consultez le Log pour avoir plus de détails sur le "
        "problème rencontré.");
    return t;
}

// The four datasets are tied to the main data module's connection, the same one `connexion()`
// returns. Queries opened while a generation is running therefore see its rows before they are
// committed.
TdmBordereauxReversement::TdmBordereauxReversement(TdmMain& dm, const SessionContext& session)
    : tqDetail(&dm.MyConnection()),
      tqGrilleVisu(&dm.MyConnection()),
      tqEditionOrdre(&dm.MyConnection()),
      tqEditionListe(&dm.MyConnection()),
      dm_(dm),
      session_(session) {}

db::Connection& TdmBordereauxReversement::connexion() { return dm_.MyConnection(); }

// Tells whether the establishment's EPCP flag is 'O'. A missing establishment or another flag
// value gives false; a database error is not caught here and reaches the caller.
bool TdmBordereauxReversement::SuiviEPCP() {
    return db::Exists(connexion(),
                      T("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB AND EPCP = 'O'"),
                      {{kETAB, session_.etablissementId}});
}

// ---------------------------------------------------------------- tree, numbering, generation

TNoeudArbre TdmBordereauxReversement::ConstruireArbreBordereaux() {
    // Builds the slip tree: the pending node first, then the slips from newest to oldest. The
    // query joins the orders, so a slip without orders has no node, and the amount shown is the
    // sum of its orders, rejected ones included.
    TNoeudArbre racine;
    racine.libelle = T("Bordereaux de Reversement");
    try {
        auto q = db::OpenStatement(
            connexion(),
            T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT, SUM(O.MONTANT) AS MONTANT "
              "FROM BORDEREAUX B JOIN ORDRES_REVERSEMENT O ON O.BORDEREAU_ID = B.BORDEREAU_ID "
              "WHERE B.ETABLISSEMENT_ID = :ETAB AND B.ORIGINE = 'RV' "
              "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT ORDER BY B.NUMERO"),
            {{kETAB, session_.etablissementId}});
        // The locale is fixed to French so that the dates in the labels do not depend on the
        // workstation's settings.
        const QLocale fr(QLocale::French, QLocale::France);
        for (q->First(); !q->Eof(); q->Next()) {
            TNoeudArbre n;
            // The label joins the slip number, its mandate date and a state. The state depends on
            // DATE_EDITION alone: null reads as still to be printed.
            n.libelle = q->FieldByName(T("NUMERO")).AsString() + T(" du ") +
                        fr.toString(q->FieldByName(T("DATE_MANDATEMENT")).AsDate(), T("dd/MM/yyyy")) +
                        (q->FieldByName(T("DATE_EDITION")).IsNull() ? T(" (A éditer)") : T(" (Edité)"));
            n.noeud = orders::TNoeudBordereau(q->FieldByName(T("BORDEREAU_ID")).AsLargeInt(),
                                              q->FieldByName(T("MONTANT")).AsCurrency());
            // Rows arrive in ascending number and each goes to the front, which reverses them:
            // slips 1, 2 and 3 end up as 3, 2, 1.
            racine.enfants.insert(racine.enfants.begin(), std::move(n));
        }
    } catch (const std::exception&) {
        // The error stops here, so the nodes already built are kept and the pending node below is
        // still added.
        dm_.Log('I', T("PILVO : Erreur lors de la création de l'arbre des bordereaux"),
                T("TdmBordereauxReversement.ConstruireArbreBordereaux"));
    }
    // Inserted last but at the front, so that child 0 is the pending node even when there are no
    // slips or the query failed. Its id -1 tells it apart from a real slip.
    TNoeudArbre attente;
    attente.libelle = T("En attente d'édition");
    attente.noeud = orders::TNoeudBordereau(-1, Currency());
    racine.enfants.insert(racine.enfants.begin(), std::move(attente));
    return racine;
}

// The highest number among the establishment's reversal slips plus one, or 1 when there are none.
// The ORIGINE filter keeps this series apart from the slips of other origins in the same table.
// Reading the maximum reserves nothing: two users may compute the same number, and
// `EditionBordereau` reports a duplicate key error as a concurrent generation.
int TdmBordereauxReversement::NumeroBordereauSuivant() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              T("SELECT COALESCE(MAX(NUMERO), 0) FROM BORDEREAUX WHERE "
                                                "ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'RV'"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

// Order numbers run on from one slip to the next instead of restarting: if the establishment's
// highest order is 41, the next slip begins at 42. With no order yet the result is 1.
int TdmBordereauxReversement::NumeroOrdreSuivant() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              T("SELECT COALESCE(MAX(O.NUMERO), 0) FROM ORDRES_REVERSEMENT O "
                                                "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                                                "WHERE B.ETABLISSEMENT_ID = :ETAB"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

// Inserts the slip, then its orders, and must run inside the caller's transaction. It returns -1
// when no reversal was pending, but the slip row has been inserted by then, so the caller has to
// roll back or an empty slip with a used number would remain.
std::int64_t TdmBordereauxReversement::GenererBordereau() {
    const std::int64_t id = dm_.GetNewId();
    const int numero = NumeroBordereauSuivant();
    // These totals are stored in the new slip and read back by its print query, so a reprint shows
    // the figures as they stood at generation. TA includes rejected orders, and TR adds up those
    // whose rejection is attached to a slip. With earlier orders of 100, 50 and 30, the 50 being
    // rejected on a slip, TA is 180 and TR is 50.
    try {
        // The earlier slips' totals; 0, not null, on the first slip.
        auto totaux = db::OpenStatement(
            connexion(),
            T("SELECT COALESCE(SUM(O.MONTANT), 0) AS TA, COALESCE(SUM(O.NB_PIECES), 0) AS TNA, "
              "COALESCE(SUM(CASE WHEN RJ.BORDEREAU_ID IS NOT NULL THEN O.MONTANT END), 0) AS TR "
              "FROM ORDRES_REVERSEMENT O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
              "LEFT JOIN REJETS RJ ON RJ.REJET_ID = O.REJET_ID "
              "WHERE B.ETABLISSEMENT_ID = :ETAB AND B.ORIGINE = 'RV' AND B.NUMERO < :NUMERO"),
            {{kETAB, session_.etablissementId}, {T("NUMERO"), numero}});
        // Edition and mandate dates both take the session's working date, so the slip counts as
        // printed from its insertion. That holds because `EditionBordereau` does not commit when
        // the printing fails. The count of rejected documents is stored as 0.
        db::Run(connexion(),
                T("INSERT INTO BORDEREAUX (BORDEREAU_ID, NUMERO, DATE_EDITION, DATE_MANDATEMENT, ORIGINE, "
                  "ETABLISSEMENT_ID, TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS, TOTAL_NB_PIECES_REJETS) "
                  "VALUES (:ID, :NUMERO, :DE, :DM, 'RV', :ETAB, :TA, :TNA, :TR, 0)"),
                {{T("ID"), id},
                 {T("NUMERO"), numero},
                 {T("DE"), session_.dateTravail},
                 {T("DM"), session_.dateTravail},
                 {kETAB, session_.etablissementId},
                 {T("TA"), totaux->FieldByName(T("TA")).AsCurrency()},
                 {T("TNA"), totaux->FieldByName(T("TNA")).AsLargeInt()},
                 {T("TR"), totaux->FieldByName(T("TR")).AsCurrency()}});
    } catch (const std::exception&) {
        // Logged with its own tag, then thrown again unchanged: `EditionBordereau` needs the
        // original exception to read the database error code.
        dm_.Log('I', T("PILVO : Erreur à la génération du bordereau."), T("TdmBordereauxReversement.GenererBordereau"));
        throw;
    }
    // Left outside the try block above, so a failure while creating the orders is logged by
    // `EditionBordereau` alone.
    return GenererOrdresReversement(id) > 0 ? id : -1;
}

// One order per pending reversal, numbered as they come by service code and account; each reversal
// is taken only while still pending, so that no order covers two reversals and none is taken twice.
int TdmBordereauxReversement::GenererOrdresReversement(std::int64_t bordereauId) {
    // FOR UPDATE locks the selected rows until the transaction ends, so a second generation waits
    // for them instead of reading them as pending. REVERSEMENT_ID closes the sort so that
    // reversals of the same service and account are numbered in a stable order. A null document
    // count is read as 0, ready for the order row.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT R.REVERSEMENT_ID, R.MONTANT, COALESCE(R.NB_PIECES, 0) AS NB_PIECES FROM REVERSEMENTS R "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
          "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID "
          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
          "JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "WHERE R.ETABLISSEMENT_ID = :ETAB AND R.ORDRE_REVERSEMENT_ID IS NULL "
          "ORDER BY SREF.CODE, COREF.NUMERO, R.REVERSEMENT_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    // Read once before the loop and then increased locally, which gives the slip consecutive
    // numbers: starting at 42, three reversals receive 42, 43 and 44.
    int numero = NumeroOrdreSuivant();
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t ordre = dm_.GetNewId();
        const std::int64_t reversement = q->FieldByName(T("REVERSEMENT_ID")).AsLargeInt();
        // The order must exist before the reversal is linked to it below. Its amount and document
        // count are copies, so the slip's totals come from the order rows and not from the
        // reversals.
        db::Run(connexion(),
                T("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, REJET_ID, BORDEREAU_ID, "
                  "NUMERO, MONTANT, NB_PIECES) VALUES (:ID, :ETAB, NULL, :B, :N, :M, :P)"),
                {{T("ID"), ordre},
                 {kETAB, session_.etablissementId},
                 {T("B"), bordereauId},
                 {T("N"), numero++},
                 {T("M"), q->FieldByName(T("MONTANT")).AsCurrency()},
                 {T("P"), q->FieldByName(T("NB_PIECES")).AsLargeInt()}});
        // Links the reversal and resets its modified document count to the original one, the
        // figure that the detail view and the lists read later. The null test in the WHERE clause
        // makes the row count tell whether the reversal was still free.
        const std::int64_t lies = db::Run(connexion(),
                                          T("UPDATE REVERSEMENTS SET ORDRE_REVERSEMENT_ID = :O, "
                                            "NB_PIECES_MODIFIE = COALESCE(NB_PIECES, 0) "
                                            "WHERE REVERSEMENT_ID = :R AND ORDRE_REVERSEMENT_ID IS NULL"),
                                          {{T("O"), ordre}, {T("R"), reversement}});
        // A count of 0 means that the reversal got an order in the meantime. Throwing leaves the
        // caller's transaction uncommitted, so the order just inserted does not remain without a
        // reversal.
        if (lies != 1) throw EConcurrence(T("Reversement déjà ordonnancé par un autre utilisateur"));
        ++n;
    }
    return n;
}

// Runs a whole generation and turns its outcome into an issue and a message for the window.
// Exceptions derived from `std::exception`, including those thrown by the print callback, end here
// as a result instead of reaching the caller.
TResultatGeneration TdmBordereauxReversement::EditionBordereau(const std::function<bool(std::int64_t)>& imprimer) {
    TResultatGeneration r;
    try {
        // Work is kept only if `Commit` is reached. The two early returns and the exceptions leave
        // this scope with the guard uncommitted.
        TransactionGuard garde(dm_);
        const std::int64_t id = GenererBordereau();
        if (id < 0) {
            r.issue = orders::TIssueGeneration::Aucune;
            r.message = TexteAucunReversement();
            return r;
        }
        // Printing comes before the commit, so a slip that was not printed is not kept and its
        // reversals stay pending. The callback must read the slip through the same connection,
        // since other connections do not see it yet. The message is left empty in this case.
        if (!imprimer(id)) {
            r.issue = orders::TIssueGeneration::NonImprime;
            return r;
        }
        garde.Commit();
        r.issue = orders::TIssueGeneration::Cree;
        // Set after the commit, so a result that carries a slip id refers to a slip that was
        // really saved; on the other paths it keeps its default.
        r.bordereauId = id;
    } catch (const db::DbError& e) {
        // MySQL codes: 1205 is a lock wait that timed out, 1062 a duplicate key and 1213 a
        // deadlock. The three can arise when two users generate at once, so they give the message
        // that suggests refreshing and are not logged. Other codes are logged and reported as an
        // error.
        if (e.code() == 1205 || e.code() == 1062 || e.code() == 1213) {
            r.issue = orders::TIssueGeneration::Concurrence;
            r.message = TexteConcurrenceReversements();
        } else {
            dm_.Log('I', T("PILVO : Erreur à la génération d'un nouveau bordereau de reversement : ") + e.text(),
                    T("TfrmVisuBordereauxReversement.EditionBordereau"));
            r.issue = orders::TIssueGeneration::Erreur;
            r.message = TexteErreurReversements();
        }
    } catch (const std::exception& e) {
        // Failures that carry no database code, such as an exception raised while printing, are
        // logged with their text and reported as a general error.
        dm_.Log('I', T("PILVO : Erreur à la génération d'un nouveau bordereau de reversement : ") + T::fromUtf8(e.what()),
                T("TfrmVisuBordereauxReversement.EditionBordereau"));
        r.issue = orders::TIssueGeneration::Erreur;
        r.message = TexteErreurReversements();
    }
    return r;
}

// ---------------------------------------------------------------- lists of the documents page

void TdmBordereauxReversement::VoirListeBordereaux() {
    // Fills `tqDetail` with the slips, newest first. That dataset is shared with the two lists
    // below, so it shows whichever was requested last, and it is closed before its SQL is
    // replaced. After a failure it stays closed and the error is only logged.
    fermer(tqDetail);
    try {
        tqDetail.SetSQL(T("SELECT B.BORDEREAU_ID, B.NUMERO AS Bordereau, B.DATE_MANDATEMENT AS Date, "
                          "SUM(O.MONTANT) AS Montant, CASE WHEN B.DATE_EDITION IS NULL THEN 'A éditer' "
                          "ELSE 'Edité' END AS Etat FROM BORDEREAUX B JOIN ORDRES_REVERSEMENT O "
                          "ON O.BORDEREAU_ID = B.BORDEREAU_ID WHERE B.ETABLISSEMENT_ID = :ETAB AND B.ORIGINE = 'RV' "
                          "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, B.DATE_EDITION ORDER BY B.NUMERO DESC"));
        db::Bind(tqDetail, {{kETAB, session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des bordereaux de l'établissement ") + session_.etablissementId,
                T("TdmBordereauxReversement.VoirListeBordereaux"));
    }
}

void TdmBordereauxReversement::VoirListeOrdres(std::int64_t bordereauId) {
    // Fills `tqDetail` with one slip's orders. Generation links one reversal to an order, so the
    // join gives one row per order; the supplier and account come from the reversal and the amount
    // from the order.
    fermer(tqDetail);
    try {
        tqDetail.SetSQL(T("SELECT O.ORDRE_REVERSEMENT_ID, O.NUMERO AS Ordre, COREF.NUMERO AS Compte, "
                          "F.RAISON_SOCIALE AS Fournisseur, O.MONTANT AS Montant FROM ORDRES_REVERSEMENT O "
                          "JOIN REVERSEMENTS R ON R.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID "
                          "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID "
                          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
                          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                          "JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                          "WHERE O.BORDEREAU_ID = :B AND R.ETABLISSEMENT_ID = :ETAB ORDER BY O.NUMERO"));
        db::Bind(tqDetail, {{T("B"), bordereauId}, {kETAB, session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I',
                T("PILVO : Erreur lors de la recherche des ordres de reversement d'un bordereau de l'établissement ") +
                    session_.etablissementId,
                T("TdmBordereauxReversement.VoirListeOrdres"));
    }
}

void TdmBordereauxReversement::VoirListeReversementsEnAttente() {
    // Fills `tqDetail` with the reversals awaiting an order. The joins, the filter and the sort
    // match those of `GenererOrdresReversement`, so the list shows what the next slip will take,
    // in the order in which it will be numbered. A change to one must be made to the other.
    fermer(tqDetail);
    try {
        tqDetail.SetSQL(T("SELECT R.REVERSEMENT_ID, CONCAT(SREF.CODE, ' - ', COREF.NUMERO) AS Imputation, "
                          "F.RAISON_SOCIALE AS Fournisseur, R.MONTANT AS Montant, R.DATE_SAISIE AS `Date de saisie` "
                          "FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
                          "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID "
                          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                          "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                          "JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                          "WHERE R.ETABLISSEMENT_ID = :ETAB AND R.ORDRE_REVERSEMENT_ID IS NULL "
                          "ORDER BY SREF.CODE, COREF.NUMERO, R.REVERSEMENT_ID"));
        db::Bind(tqDetail, {{kETAB, session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des reversements en attente de l'établissement ") +
                         session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeReversementsEnAttente"));
    }
}

// ---------------------------------------------------------------- the grid and its selections

// The selection's condition; every value reaches the server as a bound parameter.
QString TdmBordereauxReversement::conditions(const TSelectionReversements& s, db::NamedValues& v) const {
    // Adds the values to `v` as it writes the text, and the two must go together to the same
    // query. The aliases used are those of `kEmis`. The test `<> 0` also drops reversals without
    // an order, because comparing null with 0 is not true in SQL.
    v.push_back({kETAB, session_.etablissementId});
    QString c = T(" WHERE R.ETABLISSEMENT_ID = :ETAB AND R.ORDRE_REVERSEMENT_ID <> 0");
    // Shared by the selections on an identifier. The text comes from the selection combo; text
    // that is not a number reads as 0, so the search is then made on identifier 0 instead of being
    // left out.
    const auto identifiant = [&s, &v](const char* colonne) {
        v.push_back({T("SELECTION"), static_cast<long long>(s.valeur.trimmed().toLongLong())});
        return T(" AND ") + T::fromLatin1(colonne) + T(" = :SELECTION");
    };
    switch (s.type) {
        case srService: c += identifiant("I.SERVICE_ID"); break;
        case srDomaine: c += identifiant("I.DOMAINE_ID"); break;
        case srActivite: c += identifiant("I.ACTIVITE_ID"); break;
        case srCompte: c += identifiant("I.COMPTE_ID"); break;
        case srFournisseur: c += identifiant("R.FOURNISSEUR_ID"); break;
        case srMontant: {
            // An empty or unreadable amount counts as zero. The search covers a margin of 100 raw
            // currency units on either side, bounds included, so an amount that differs from the
            // typed one by a small fraction is still found.
            const QString t = s.valeur.trimmed();
            const Currency m = t.isEmpty() ? Currency() : readNumber(t).value_or(Currency());
            v.push_back({T("MONTANT_MIN"), m - Currency::fromRaw(100)});
            v.push_back({T("MONTANT_MAX"), m + Currency::fromRaw(100)});
            c += T(" AND R.MONTANT BETWEEN :MONTANT_MIN AND :MONTANT_MAX");
            break;
        }
        // BETWEEN keeps both bounds, so slips dated on the first or last day of the period are
        // included. The test is on DATE_EDITION, the column whose limits `LireBornesDates`
        // returns.
        case srDate:
            v.push_back({T("DATE_DEBUT"), s.debut});
            v.push_back({T("DATE_FIN"), s.fin});
            c += T(" AND B.DATE_EDITION BETWEEN :DATE_DEBUT AND :DATE_FIN");
            break;
        case srAvoir:
            // Both sides are put in upper case, so the typed text is found anywhere in the number
            // whatever its case: "av12" finds "2-AV123".
            v.push_back({T("AVOIR"), s.valeur.toUpper()});
            c += T(" AND INSTR(UPPER(COALESCE(R.NO_FACTURE, '')), :AVOIR) > 0");
            break;
        case srAvancee: {
            const QString a = ConditionSelectionAvancee(s);
            // Without a condition nothing is added, and the selection then covers the
            // establishment's issued reversals in full.
            if (a.isEmpty()) break;
            c += T(" AND ") + a;
            // The values, typed by their criteria, as the framework binds them on the same text.
            db::Query porteur(nullptr, a);
            // `porteur` has no connection and is not run. It holds the advanced clause so that the
            // framework can bind its parameters, whose names and values are then copied into `v`
            // for the real query.
            LierParametresSelection(porteur, s.conditions, s.criteres, s.operateurs);
            for (int i = 0; i < porteur.ParamCount(); ++i) v.push_back({porteur.Params(i).Name(), porteur.Params(i).GetValue()});
            break;
        }
        // The remaining types, such as the one that selects everything, add no condition beyond
        // the establishment and the existence of an order.
        default: break;
    }
    return c;
}

namespace {

// These two column expressions serve both as criteria in `CriteresSelection` and as the text that
// `jointuresAvancees` searches for. Their aliases come from `kJointuresMarche`, so the three have
// to change together.
const QString kRubrique = QStringLiteral("RU.CODE");
const QString kProcedure = QStringLiteral("PA.LIBELLE");

// Follows the market split to its nomenclature, heading and purchase procedure. The text must come
// after a table aliased RM. The left joins keep a split whose nomenclature has no heading or
// procedure.
const QString kJointuresMarche = QStringLiteral(
    " LEFT JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = RM.NOMENCLATURE_MARCHE_ID"
    " LEFT JOIN RUBRIQUES_MARCHES RU ON RU.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID"
    " LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID");

// The establishment's code inside a value list's constant text: the advanced-selection dialog runs
// those lists without parameters, so only a well-formed code goes in, and anything else lists nothing.

}  // namespace

// The advanced clause with its placeholders unfilled, or an empty string when another type of
// selection is active or no condition was entered. `conditions` binds the values.
QString TdmBordereauxReversement::ConditionSelectionAvancee(const TSelectionReversements& s) {
    if (s.type != srAvancee || s.conditions.empty()) return {};
    return ClauseSQL(s.conditions, s.criteres, s.operateurs);
}

// Adds the market tables only when a condition uses a heading or a procedure; otherwise the query
// would refer to unknown aliases or carry joins it does not need. It returns at the first such
// condition, so RM is joined once however many follow. A split reversal then gives several rows,
// which the callers' SELECT DISTINCT brings back to one.
QString TdmBordereauxReversement::jointuresAvancees(const TSelectionReversements& s) {
    for (const objConditionSelection& c : s.conditions) {
        // A condition whose index falls outside the criteria list is skipped, which keeps the
        // array access below within bounds.
        if (s.type != srAvancee || c.critere < 0 || c.critere >= static_cast<int>(s.criteres.size())) continue;
        const QString& e = s.criteres[static_cast<size_t>(c.critere)].expression;
        if (e.contains(kRubrique) || e.contains(kProcedure))
            return T(" LEFT JOIN REVERSEMENT_SUR_MARCHE RM ON RM.REVERSEMENT_ID = R.REVERSEMENT_ID AND RM.MONTANT <> 0") +
                   kJointuresMarche;
    }
    return {};
}

// Builds the criteria of the advanced selection. Their expressions use the aliases of `kEmis`, so
// they are valid only in queries built on it; the value lists are separate queries with aliases of
// their own.
CritereList TdmBordereauxReversement::CriteresSelection(bool epcp) const {
    // The establishment reaches every value list as a bound parameter.
    const QString etab = T(":ETAB");
    // Passed with each value list, since those texts contain `:ETAB` and are run later, apart from
    // the main query.
    const db::NamedValues valeurs{{T("ETAB"), session_.etablissementId}};
    const QString reversements = T(" FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID");
    // Limits a value list to reversals that have an order, so that it does not offer an account, a
    // supplier or a credit number found on pending ones alone.
    const QString ordonnes = T(" WHERE R.ETABLISSEMENT_ID = ") + etab + T(" AND R.ORDRE_REVERSEMENT_ID IS NOT NULL");
    const QString texte = T("1,2,3,4,5,6,7,10");
    CritereList c;
    AjouterCritere(c, T("Numéro"), T("O.NUMERO"), tdEntier, T("1,2,5,6,7"), tsEntier);
    AjouterCritere(c, T("Service"), T("SREF.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT SR.CODE, SR.LIBELLE") + reversements +
                       T(" JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                         "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = ") +
                       etab + T(" ORDER BY SR.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Domaine"), T("D.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT D.CODE, D.LIBELLE") + reversements +
                       T(" JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID WHERE R.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY D.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Activite"), T("A.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT A.CODE, A.LIBELLE") + reversements +
                       T(" JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE R.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY A.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Compte"), T("COREF.NUMERO"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT CR.NUMERO, CR.LIBELLE") + reversements +
                       T(" JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR "
                         "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID") +
                       ordonnes + T(" ORDER BY CR.NUMERO"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Fournisseur"), T("F.RAISON_SOCIALE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT F.RAISON_SOCIALE") + reversements +
                       T(" JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID") + ordonnes +
                       T(" ORDER BY F.RAISON_SOCIALE"),
                   T("#0"), QString(), valeurs);
    AjouterCritere(c, T("Montant"), T("R.MONTANT"), tdMontant, T("1,2,5,6,7"), tsMontant);
    // A yes or no criterion without a value list: its last argument supplies the SQL test, true
    // when the order carries a rejection.
    AjouterCritere(c, T("Ordre rejeté"), T("O.REJET_ID"), tdOuiNon, T("8,9"), tsAucune, QString(), QString(),
                   T("O.REJET_ID IS NOT NULL"));
    // Added only when the caller asks for market tracking. Their lists start from the split table
    // because `kJointuresMarche` needs the alias RM.
    if (epcp) {
        const QString marche = T(" FROM REVERSEMENT_SUR_MARCHE RM JOIN REVERSEMENTS R ON R.REVERSEMENT_ID = RM.REVERSEMENT_ID") +
                               kJointuresMarche + ordonnes;
        AjouterCritere(c, T("Rubrique de marché"), kRubrique, tdTexte, texte, tsListe,
                       T("SELECT DISTINCT RU.CODE, RU.LIBELLE") + marche + T(" AND RU.CODE IS NOT NULL ORDER BY RU.CODE"),
                       T("#0 - #1"), QString(), valeurs);
        AjouterCritere(c, T("Procédure d'achat"), kProcedure, tdTexte, T("1,2"), tsListe,
                       T("SELECT DISTINCT PA.LIBELLE") + marche + T(" AND PA.LIBELLE IS NOT NULL ORDER BY PA.LIBELLE"),
                       T("#0"), QString(), valeurs);
    }
    // Conditions refer to a criterion by its position, and this one moves: it is at index 8
    // without the two market criteria and at 10 with them. Conditions must therefore be used with
    // the list they were entered against, which is why the selection carries both.
    AjouterCritere(c, T("N° Avoir"), T("R.NO_FACTURE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT R.NO_FACTURE FROM REVERSEMENTS R") + ordonnes +
                       T(" AND COALESCE(R.NO_FACTURE, '') <> '' ORDER BY R.NO_FACTURE"),
                   T("#0"), QString(), valeurs);
    return c;
}

void TdmBordereauxReversement::DefinirRequeteGrilleVisu(const TSelectionReversements& s) {
    // Closes the grid's query and clears the total before anything can fail, so an error while
    // preparing or opening the new selection does not leave the previous rows or amount on show.
    fermer(tqGrilleVisu);
    TotalGrille = Currency();
    try {
        db::NamedValues v;
        const QString cond = conditions(s, v);
        // REVERSEMENT_ID in the select list keeps DISTINCT from merging two different reversals,
        // while still removing the repeats that the market joins cause. REJET_ID is there for the
        // total below.
        tqGrilleVisu.SetSQL(T("SELECT DISTINCT R.REVERSEMENT_ID, CASE WHEN O.REJET_ID IS NOT NULL THEN 'O' ELSE '' END "
                              "AS Rejet, O.NUMERO AS `N°Ordre `, B.NUMERO AS Bordereau, SREF.CODE AS Service, "
                              "COREF.NUMERO AS Compte, F.RAISON_SOCIALE AS Fournisseur, R.MONTANT AS Montant, "
                              "B.DATE_EDITION AS Date, O.REJET_ID") +
                            kEmis + jointuresAvancees(s) + cond + tri(s.tri));
        db::Bind(tqGrilleVisu, v);
        tqGrilleVisu.Open();
        // Walks through the whole result to add up the orders that are not rejected: rows of 100,
        // 40 and 25, the 40 being rejected, give 125. Each new selection pays for this full pass.
        for (tqGrilleVisu.First(); !tqGrilleVisu.Eof(); tqGrilleVisu.Next()) {
            const db::Field& r = tqGrilleVisu.FieldByName(T("REJET_ID"));
            if (r.IsNull() || r.AsLargeInt() <= 0) TotalGrille += tqGrilleVisu.FieldByName(T("Montant")).AsCurrency();
        }
        // Puts the cursor back on the first row, since the loop left it at the end.
        tqGrilleVisu.First();
    } catch (const std::exception&) {
        fermer(tqGrilleVisu);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des ordres de reversement"),
                T("TdmBordereauReversements.DefinirRequeteGrilleVisu"));
    }
}

// Fills the combo for selections made on an identifier; the other types return an empty list. The
// ID is returned as text and comes back as the selection's value, which `conditions` converts to a
// number. After a failure the lines already read are returned.
std::vector<TValeurSelection> TdmBordereauxReversement::RemplirValeursSelection(int type) {
    std::vector<TValeurSelection> r;
    QString sql;
    const QString base = T(" FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID ");
    switch (type) {
        case srService:
            // The three aliases are common to the variants, so one loop reads them all. TRI is
            // selected because the result is DISTINCT and is sorted on it: by code or account
            // number, or by name for suppliers.
            sql = T("SELECT DISTINCT S.SERVICE_ID AS ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS TEXTE, SR.CODE AS TRI") +
                  base +
                  T("JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                    "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = :ETAB");
            break;
        case srDomaine:
            sql = T("SELECT DISTINCT D.DOMAINE_ID AS ID, CONCAT(D.CODE, ' - ', D.LIBELLE) AS TEXTE, D.CODE AS TRI") + base +
                  T("JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID WHERE R.ETABLISSEMENT_ID = :ETAB");
            break;
        case srActivite:
            sql = T("SELECT DISTINCT A.ACTIVITE_ID AS ID, CONCAT(A.CODE, ' - ', A.LIBELLE) AS TEXTE, A.CODE AS TRI") +
                  base + T("JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE R.ETABLISSEMENT_ID = :ETAB");
            break;
        case srCompte:
            sql = T("SELECT DISTINCT C.COMPTE_ID AS ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS TEXTE, CR.NUMERO AS TRI") +
                  base +
                  T("JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID AND C.ETABLISSEMENT_ID = :ETAB2 JOIN COMPTES_REFERENCES CR "
                    "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = :ETAB "
                    "AND R.ORDRE_REVERSEMENT_ID IS NOT NULL");
            break;
        case srFournisseur:
            sql = T("SELECT DISTINCT F.FOURNISSEUR_ID AS ID, F.RAISON_SOCIALE AS TEXTE, F.RAISON_SOCIALE AS TRI") + base +
                  T("JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID WHERE R.ETABLISSEMENT_ID = :ETAB "
                    "AND R.ORDRE_REVERSEMENT_ID IS NOT NULL");
            break;
        default: return r;
    }
    try {
        db::NamedValues v{{kETAB, session_.etablissementId}};
        // The account query compares the establishment in two places under two parameter names, so
        // it needs this second value; the other texts do not contain it.
        if (type == srCompte) v.push_back({T("ETAB2"), session_.etablissementId});
        auto q = db::OpenStatement(connexion(), sql + T(" ORDER BY TRI"), v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->FieldByName(T("ID")).AsString().trimmed(), q->FieldByName(T("TEXTE")).AsString().trimmed()});
    } catch (const std::exception&) {
        dm_.Log('I', T("PILVO : Impossible de remplir la Combo de sélection dans VisubordereauReversement"),
                T("TdmvisubordereauReversement.RemplirValeursSelection"));
    }
    return r;
}

// Gives the first and last edition dates of slips that have orders, to bound a selection by date.
// For another type, or after an error, `lues` stays false and the dates stay invalid.
orders::TBornesDates TdmBordereauxReversement::LireBornesDates(int type) {
    orders::TBornesDates r;
    if (type != srDate) return r;
    try {
        auto q = db::OpenStatement(connexion(),
                                   T("SELECT MIN(B.DATE_EDITION) AS DMIN, MAX(B.DATE_EDITION) AS DMAX FROM BORDEREAUX B "
                                     "WHERE B.ETABLISSEMENT_ID = :ETAB AND B.ORIGINE = 'RV' AND EXISTS (SELECT 1 FROM "
                                     "ORDRES_REVERSEMENT O WHERE O.BORDEREAU_ID = B.BORDEREAU_ID)"),
                                   {{kETAB, session_.etablissementId}});
        // MIN and MAX without GROUP BY return one row even when there are no slips. `lues` then
        // becomes true with both fields null, so it means that the query succeeded and not that
        // dates were found.
        r.lues = true;
        r.min = q->FieldByName(T("DMIN")).AsDate();
        r.max = q->FieldByName(T("DMAX")).AsDate();
    } catch (const std::exception&) {
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des dates min et max des mandats"),
                T("TdmBordereauReversement.tqdate"));
    }
    return r;
}

// ---------------------------------------------------------------- detail and market split

std::optional<mandating::TDetailReversement> TdmBordereauxReversement::Reversedetail(std::int64_t reversementId) {
    // Reads one reversal with its order, its rejection and the mandate it comes from. These are
    // left joins, so a pending reversal or one without an original liquidation is still found,
    // with those parts empty. The slips table appears three times: B for the order's slip, BR for
    // the rejection's and BM for the original mandate's. That mandate is taken from the
    // liquidation line first and from the liquidation when the line has none.
    try {
        auto q = db::OpenStatement(
            connexion(),
            T("SELECT R.REVERSEMENT_ID, O.NUMERO AS NUMERO_ORDRE, B.NUMERO AS NUMERO_BORD, B.DATE_EDITION AS "
              "DATE_MANDATEMENT, O.REJET_ID, MR.LIBELLE AS LIBELLE_REJET, BR.DATE_EDITION AS DATE_EDITION_REJET, "
              "SREF.CODE AS SCODE, SREF.LIBELLE AS SLIB, D.CODE AS DCODE, D.LIBELLE AS DLIB, A.CODE AS ACODE, "
              "A.LIBELLE AS ALIB, COREF.NUMERO AS CCODE, COREF.LIBELLE AS CLIB, R.LIQUIDATION_IMPUTATION_ID, "
              "BM.NUMERO AS NUMERO_ORIG_BORD, L.NUMERO AS NUMERO_ORIG_LIQ, M.NUMERO AS NUMERO_ORIG_MANDAT, "
              "R.FOURNISSEUR_ID, R.MONTANT, R.DATE_SAISIE, R.NB_PIECES_MODIFIE, R.REFERENCE, R.MARCHE, R.COMMENTAIRE, "
              "R.NO_FACTURE FROM REVERSEMENTS R "
              "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
              "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
              "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
              "JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
              "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
              "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
              "LEFT JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID "
              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
              "LEFT JOIN REJETS RJ ON RJ.REJET_ID = O.REJET_ID "
              "LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID "
              "LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID "
              "LEFT JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
              "LEFT JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
              "LEFT JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
              "LEFT JOIN BORDEREAUX BM ON BM.BORDEREAU_ID = M.BORDEREAU_ID "
              "WHERE R.REVERSEMENT_ID = :ID AND R.ETABLISSEMENT_ID = :ETAB"),
            {{T("ID"), reversementId}, {kETAB, session_.etablissementId}});
        // An unknown id, or a reversal of another establishment, gives no value. So does a
        // database error below, which the log alone distinguishes.
        if (q->IsEmpty()) return std::nullopt;
        mandating::TDetailReversement d;
        d.numeroOrdre = texte(*q, "NUMERO_ORDRE");
        d.numeroBord = texte(*q, "NUMERO_BORD");
        d.dateMandatement = q->FieldByName(T("DATE_MANDATEMENT")).AsDate();
        d.libelleRejet = texte(*q, "LIBELLE_REJET");
        d.dateEditionRejet = q->FieldByName(T("DATE_EDITION_REJET")).AsDate();
        d.codeService = codeLibelle(*q, "SCODE", "SLIB");
        d.codeDomaine = codeLibelle(*q, "DCODE", "DLIB");
        d.codeActivite = codeLibelle(*q, "ACODE", "ALIB");
        d.compte = codeLibelle(*q, "CCODE", "CLIB");
        // The two missing references use different marks: 0 when there is no liquidation line, but
        // -1 further down when there is no supplier. Callers have to test each with its own value.
        const db::Field& li = q->FieldByName(T("LIQUIDATION_IMPUTATION_ID"));
        d.liquidationImputationId = li.IsNull() ? 0 : li.AsLargeInt();
        d.numeroOrigBord = texte(*q, "NUMERO_ORIG_BORD");
        d.numeroOrigLiq = texte(*q, "NUMERO_ORIG_LIQ");
        d.numeroOrigMandat = texte(*q, "NUMERO_ORIG_MANDAT");
        const db::Field& f = q->FieldByName(T("FOURNISSEUR_ID"));
        d.fournisseurId = f.IsNull() ? -1 : f.AsLargeInt();
        d.montant = q->FieldByName(T("MONTANT")).AsCurrency();
        d.dateSaisie = q->FieldByName(T("DATE_SAISIE")).AsDate();
        d.nbPiecesModifie = static_cast<int>(q->FieldByName(T("NB_PIECES_MODIFIE")).AsLargeInt());
        d.reference = texte(*q, "REFERENCE");
        d.marche = texte(*q, "MARCHE");
        d.commentaire = texte(*q, "COMMENTAIRE");
        d.noFacture = texte(*q, "NO_FACTURE");
        return d;
    } catch (const std::exception&) {
        dm_.Log('I', T("PILVO : Erreur lors de la recherche du détail des reversements"),
                T("TdmBordereauxReversement.Reversedetail"));
        return std::nullopt;
    }
}

// Returns the reversal's split by market nomenclature, sorted by nomenclature id so that the lines
// keep the same order at each reading. Lines with a zero amount are included here, whereas the
// selections and the market list leave them out. After an error the lines already read are
// returned and the failure is logged.
std::vector<mandating::TLigneMarcheReversement> TdmBordereauxReversement::LireInfosMarche(std::int64_t reversementId) {
    std::vector<mandating::TLigneMarcheReversement> r;
    try {
        auto q = db::OpenStatement(connexion(),
                                   T("SELECT RM.NOMENCLATURE_MARCHE_ID, RM.EPCP, RM.MONTANT, N.RUBRIQUE_MARCHE_ID, "
                                     "N.PROCEDURE_ACHAT_ID FROM REVERSEMENT_SUR_MARCHE RM JOIN NOMENCLATURES_MARCHES N "
                                     "ON N.NOMENCLATURE_MARCHE_ID = RM.NOMENCLATURE_MARCHE_ID "
                                     "WHERE RM.REVERSEMENT_ID = :ID ORDER BY RM.NOMENCLATURE_MARCHE_ID"),
                                   {{T("ID"), reversementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            mandating::TLigneMarcheReversement l;
            l.nomenclatureId = q->FieldByName(T("NOMENCLATURE_MARCHE_ID")).AsLargeInt();
            l.epcp = texte(*q, "EPCP");
            l.montant = q->FieldByName(T("MONTANT")).AsCurrency();
            l.rubriqueId = q->FieldByName(T("RUBRIQUE_MARCHE_ID")).AsLargeInt();
            l.procedureId = q->FieldByName(T("PROCEDURE_ACHAT_ID")).AsLargeInt();
            r.push_back(l);
        }
    } catch (const std::exception&) {
        dm_.Log('I', T("PILVO : Erreur lors du la recherche des marché pour un Reversement"),
                T("TdmBordereauxReversement.LireInfosMarche"));
    }
    return r;
}

// ---------------------------------------------------------------- documents, lists, extractions

void TdmBordereauxReversement::PreparerEditionBordereau(std::int64_t bordereauId) {
    // Prepares the slip's document without opening it, which is left to the caller. The sort by
    // order number sets the printed order, and the earlier totals are those stored in the slip at
    // generation.
    fermer(tqEditionOrdre);
    // CONCAT gives null as soon as one argument is null, so each part has its COALESCE and a
    // reference without a credit number still prints. The doubled backslash leaves `\n` in the SQL
    // text, which MySQL reads as a line break: the reference stands on one line and the number on
    // the next.
    tqEditionOrdre.SetSQL(
        T("SELECT F.RAISON_SOCIALE, B.DATE_EDITION AS DATE_SAISIE, B.NUMERO AS NO_BORDEREAU, O.NUMERO AS NO_ORDRE, "
          "SREF.CODE AS CODESERVICE, COREF.NUMERO AS COMPTE, R.MONTANT, "
          "CONCAT(COALESCE(R.REFERENCE, ''), '\\n', COALESCE(R.NO_FACTURE, '')) AS REF_NOAVOIR, R.DEMATERIALISE, "
          "R.REFERENCE, R.NO_FACTURE, O.NB_PIECES, B.DATE_EDITION, B.TOTAL_REJETS, B.TOTAL_NB_PIECES_REJETS, "
          "B.TOTAL_ANTERIEURS, B.TOTAL_NB_PIECES_ANTERIEURS, R.COMMENTAIRE") +
        kEmis + T(" WHERE O.BORDEREAU_ID = :B AND R.ETABLISSEMENT_ID = :ETAB ORDER BY O.NUMERO"));
    db::Bind(tqEditionOrdre, {{T("B"), bordereauId}, {kETAB, session_.etablissementId}});
}

// Prepares the list that is printed or extracted, without opening it. The general form gives one
// row per reversal and the market form one per split line: a reversal of 100 split into 60 and 40
// gives one row in the first and two in the second. The reader must expect the form chosen here,
// because the market columns exist only in that one.
void TdmBordereauxReversement::DefinirRequeteEditionListe(bool marche, const TSelectionReversements& s) {
    fermer(tqEditionListe);
    db::NamedValues v;
    QString cond = conditions(s, v);
    QString sql = T("SELECT DISTINCT B.NUMERO AS NO_BORDEREAU, O.NUMERO AS NO_ORDRE, SREF.CODE AS CODESERVICE, "
                    "A.CODE AS CODEACTIVITE, D.CODE AS CODEDOMAINE, COREF.NUMERO AS COMPTE, F.RAISON_SOCIALE AS "
                    "DEBITEUR, R.MONTANT, B.DATE_EDITION AS DATE_REVERSEMENT, R.REFERENCE, R.NB_PIECES_MODIFIE AS "
                    "NB_PIECES, O.REJET_ID, R.NO_FACTURE");
    QString jointures = kEmis;
    // The market form adds its own RM join just below. Adding this one as well would define the
    // alias twice and the server would refuse the query.
    if (!marche) jointures += jointuresAvancees(s);
    if (marche) {
        sql += T(", RU.CATEGORIE, RU.LIBELLE AS LIBELLERUBRIQUE, RU.CODE AS CODERUBRIQUE, PA.LIBELLE_ABREGE, RM.EPCP, "
                 "RM.MONTANT AS MontantMarche, RM.NOMENCLATURE_MARCHE_ID");
        // An inner join, unlike the one of the advanced selection: a reversal without a split, or
        // whose split lines are all zero, does not appear in the market list.
        jointures += T(" JOIN REVERSEMENT_SUR_MARCHE RM ON RM.REVERSEMENT_ID = R.REVERSEMENT_ID AND RM.MONTANT <> 0") +
                     kJointuresMarche;
        // A non-zero slip id narrows the market list to that slip, on top of the other conditions;
        // 0 leaves it open. The general form does not look at this id.
        if (s.bordereauId != 0) {
            cond += T(" AND O.BORDEREAU_ID = :BORDEREAU AND RM.NOMENCLATURE_MARCHE_ID IS NOT NULL");
            v.push_back({T("BORDEREAU"), s.bordereauId});
        }
    }
    // The reversal's id ends the select list so that DISTINCT keeps two reversals apart even if
    // their other columns agree.
    sql += T(", R.REVERSEMENT_ID") + jointures + cond;
    const QString ordre = tri(s.tri);
    // The order number settles ties in the chosen sort: by account, the text becomes " ORDER BY
    // COREF.NUMERO, O.NUMERO". Without a sort, the rows follow slip and order number. The ORDER BY
    // has to stay the last clause, since the next line extends it.
    sql += ordre.isEmpty() ? T(" ORDER BY B.NUMERO, O.NUMERO") : ordre + T(", O.NUMERO");
    if (marche) sql += T(", RM.NOMENCLATURE_MARCHE_ID");
    tqEditionListe.SetSQL(sql);
    db::Bind(tqEditionListe, v);
}

// Writes the prepared list as XML. `DefinirRequeteEditionListe` must have run first with the same
// `marche` value, otherwise the columns read in the market branch are not in the query.
TResultatExtraction TdmBordereauxReversement::extraireXml(const QString& fichier, bool marche) {
    db::Query& q = tqEditionListe;
    try {
        ExtractionDocument document(
            ExtractionEnvelope::ForModule(T("PILVO"), session_.etablissementId, session_.anneeExercice),
            T("REVERSEMENTS"), T("REVERSEMENTS"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement r = document.List().Add(T("REVERSEMENT"));
            r.AddText(T("REJET"), rejete(q) ? T("O") : T("N"));
            r.AddText(T("BORDEREAU"), texte(q, "NO_BORDEREAU"));
            r.AddText(T("ORDRE"), texte(q, "NO_ORDRE"));
            r.AddText(T("SERVICE"), texte(q, "CODESERVICE"));
            if (!marche) {
                r.AddText(T("DOMAINE"), texte(q, "CODEDOMAINE"));
                r.AddText(T("ACTIVITE"), texte(q, "CODEACTIVITE"));
            }
            // A no-break space ends the account number, so "6068" goes out as five characters. A
            // program that reads the file has to strip it before comparing accounts.
            r.AddText(T("COMPTE"), texte(q, "COMPTE") + kEspaceInsecable);
            r.AddText(T("DEBITEUR"), texte(q, "DEBITEUR"));
            // The general form exports the reversal's whole amount. The market form leaves it out
            // and gives the split line's amount instead, because the whole would be repeated on
            // each line of the same reversal.
            if (!marche) r.AddText(T("MONTANT"), formatAmount(q.FieldByName(T("MONTANT")).AsCurrency(), session_.nbDecimales));
            r.AddText(T("DATE"), MainQueries::ChampDateGetText(q.FieldByName(T("DATE_REVERSEMENT"))));
            r.AddText(T("REFERENCE"), texte(q, "REFERENCE"));
            if (!marche) {
                r.AddText(T("NBPJ"), texte(q, "NB_PIECES"));
                r.AddText(T("NO_FACTURE"), texte(q, "NO_FACTURE"));
            } else {
                const QString c = categorie(texte(q, "CATEGORIE"));
                // The element is omitted when there is no known category, so a reader of the file
                // must accept its absence; the elements after it are still written when empty.
                if (!c.isEmpty()) r.AddText(T("CATEGORIE"), c);
                r.AddText(T("CODE_RUBRIQUE"), texte(q, "CODERUBRIQUE"));
                r.AddText(T("RUBRIQUE"), texte(q, "LIBELLERUBRIQUE"));
                r.AddText(T("PROCEDURE"), texte(q, "LIBELLE_ABREGE"));
                r.AddText(T("EPA"), texte(q, "EPCP"));
                r.AddText(T("MONTANT_EPA"),
                          formatAmount(q.FieldByName(T("MontantMarche")).AsCurrency(), session_.nbDecimales));
            }
        }
        q.Close();
        // Saving comes after the last row has been read, so an error in the query or in a field
        // ends in the handler before the file is written.
        document.Save(fichier);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Erreur d'écriture dans le flux",
                     marche ? T("TdmBordereauxReversement.ExtractionMarcheExecute")
                            : T("TdmBordereauxReversement.ExtractionGeneExecute"));
    }
    return {true, kSucces};
}

TResultatExtraction TdmBordereauxReversement::ExtractionGeneExecute(const QString& fichier) {
    return extraireXml(fichier, false);
}
TResultatExtraction TdmBordereauxReversement::ExtractionMarcheExecute(const QString& fichier) {
    return extraireXml(fichier, true);
}
// Despite the name, no table is created at this point: the path is kept for the extraction that
// follows. Both forms share the same member, so the latest call decides where the next dBase
// extraction writes.
void TdmBordereauxReversement::CreerTableGeneDbf(const QString& fichier) { cheminDbf_ = CheminTableDbf(fichier); }
void TdmBordereauxReversement::CreerTableMarcheDbf(const QString& fichier) { cheminDbf_ = CheminTableDbf(fichier); }

// The table is built in memory and written once complete: a failure leaves the folder as it was.
TResultatExtraction TdmBordereauxReversement::extraireDbf(bool marche) {
    db::Query& q = tqEditionListe;
    // The records are filled by position, not by name. The order of these fields must match the
    // order of the writes in the loop below, and adding a field means adding its write at the same
    // place in the right branch.
    static const std::vector<dbf::DbfField> general{
        {T("ETABLIS"), 'C', 8, 0},   {T("EXERCICE"), 'N', 15, 0},  {T("REJET"), 'C', 1, 0},
        {T("BORDEREAU"), 'N', 15, 0}, {T("ORDRE"), 'N', 15, 0},    {T("SERVICE"), 'C', 6, 0},
        {T("DOMAINE"), 'C', 6, 0},   {T("ACTIVITE"), 'C', 9, 0},   {T("COMPTE"), 'C', 10, 0},
        {T("DEBITEUR"), 'C', 40, 0}, {T("MONTANT"), 'F', 15, 3},   {T("DATE"), 'D', 8, 0},
        {T("REFERENCE"), 'C', 30, 0}, {T("NBPJ"), 'N', 15, 0},     {T("NO_FACTURE"), 'C', 40, 0},
    };
    // The market layout drops domain, activity, document count and credit number, and ends with
    // the split columns. It shares its first six positions with the general layout, which is why
    // the loop writes them before branching.
    static const std::vector<dbf::DbfField> marcheChamps{
        {T("ETABLIS"), 'C', 8, 0},    {T("EXERCICE"), 'N', 5, 0},   {T("REJET"), 'C', 1, 0},
        {T("BORDEREAU"), 'N', 15, 0}, {T("ORDRE"), 'N', 15, 0},     {T("SERVICE"), 'C', 6, 0},
        {T("COMPTE"), 'C', 10, 0},    {T("DEBITEUR"), 'C', 40, 0},  {T("DATE"), 'D', 8, 0},
        {T("REFERENCE"), 'C', 30, 0}, {T("CATEGORIE"), 'C', 30, 0}, {T("C.RUBRIQUE"), 'C', 8, 0},
        {T("RUBRIQUE"), 'C', 30, 0},  {T("PROCEDURE"), 'C', 60, 0}, {T("EPA"), 'C', 10, 0},
        {T("MTEPA"), 'F', 15, 3},
    };
    try {
        // The path has to be set by one of the `CreerTable` methods first. Without it the
        // exception goes to the handler below, which logs it and returns the general failure
        // message.
        if (cheminDbf_.isEmpty()) throw std::runtime_error("Table DBF non créée");
        dbf::DbfTable t(marche ? marcheChamps : general, dbf::DbfLevel::DBase4);
        int c = 0;
        int r = 0;
        // Cuts the text to the width declared for the current column, then moves to the next: a
        // supplier name of 55 characters keeps its first 40. The row and column are captured by
        // reference, so the helpers follow the loop's position.
        const auto ecrire = [&t, &r, &c](const QString& v) {
            t.SetString(r, c, v.left(t.Field(c).length));
            ++c;
        };
        const auto date = [&t, &r, &c, &q]() {
            const db::Field& f = q.FieldByName(T("DATE_REVERSEMENT"));
            // A missing date is stored as null, but the column still advances; otherwise the
            // values after it would land one field too early.
            if (f.IsNull()) t.SetNull(r, c);
            else t.SetDate(r, c, f.AsDate());
            ++c;
        };
        const auto entier = [&t, &r, &c](std::int64_t v) { t.SetInteger(r, c++, v); };
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // A new record restarts the column count at 0, so a row does not depend on where the
            // previous one ended.
            r = t.AppendRecord();
            c = 0;
            ecrire(session_.etablissementId);
            entier(session_.anneeExercice);
            ecrire(rejete(q) ? T("O") : T("N"));
            entier(q.FieldByName(T("NO_BORDEREAU")).AsLargeInt());
            entier(q.FieldByName(T("NO_ORDRE")).AsLargeInt());
            ecrire(texte(q, "CODESERVICE"));
            if (!marche) {
                ecrire(texte(q, "CODEDOMAINE"));
                ecrire(texte(q, "CODEACTIVITE"));
                ecrire(texte(q, "COMPTE"));
                ecrire(texte(q, "DEBITEUR"));
                t.SetCurrency(r, c++, q.FieldByName(T("MONTANT")).AsCurrency());
                date();
                ecrire(texte(q, "REFERENCE"));
                entier(q.FieldByName(T("NB_PIECES")).AsLargeInt());
                ecrire(texte(q, "NO_FACTURE"));
            } else {
                ecrire(texte(q, "COMPTE"));
                ecrire(texte(q, "DEBITEUR"));
                date();
                ecrire(texte(q, "REFERENCE"));
                // Written even when the category is unknown, unlike in the XML, because skipping
                // it would shift the columns after it.
                ecrire(categorie(texte(q, "CATEGORIE")));
                ecrire(texte(q, "CODERUBRIQUE"));
                ecrire(texte(q, "LIBELLERUBRIQUE"));
                ecrire(texte(q, "LIBELLE_ABREGE"));
                ecrire(texte(q, "EPCP"));
                t.SetCurrency(r, c++, q.FieldByName(T("MontantMarche")).AsCurrency());
            }
        }
        q.Close();
        t.Save(cheminDbf_);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Fichier DBF invalide.",
                     marche ? T("TdmBordereauxReversement.ExtractionMarcheDbfExecute")
                            : T("TdmBordereauxReversement.ExtractionGeneDbfExecute"));
    }
    return {true, kSucces};
}

// Both need the path set beforehand and the list query prepared in the same form, general here and
// market below.
TResultatExtraction TdmBordereauxReversement::ExtractionGeneDbfExecute() { return extraireDbf(false); }
TResultatExtraction TdmBordereauxReversement::ExtractionMarcheDbfExecute() { return extraireDbf(true); }

// Prepares, reads and lays out one slip. The rows are gathered into `b` while the query is open,
// and the layout then works from that copy after it has been closed. It reads through the data
// module's connection, so it can lay out a slip whose transaction is still open.
orders::TDocumentOrdres MettreEnPageBordereauReversement(TdmBordereauxReversement& dm, std::int64_t bordereauId,
                                                         const orders::TParametresMandatement& p) {
    dm.PreparerEditionBordereau(bordereauId);
    dm.tqEditionOrdre.Open();
    const orders::TBordereauOrdres b =
        orders::ConstruireBordereauReversements(report::DatasetSource(dm.tqEditionOrdre), p);
    dm.tqEditionOrdre.Close();
    return orders::MettreEnPageBordereau(b, p);
}

// Turns the rows of the general list into printable lines with their total. Nothing is sorted
// here: the lines keep the order of the source, and `tri` is only recorded, so it should be the
// sort the query was prepared with.
orders::TListeOrdres ConstruireListeReversements(const report::DataSource& rows, int tri) {
    orders::TListeOrdres liste;
    liste.tri = tri;
    // Columns are looked up once by name, before the loop. The helper below treats a negative
    // index as a missing column and gives empty text, so a source that lacks a column still
    // produces its lines.
    const auto col = [&rows](const char* nom) { return rows.columnIndex(QString::fromLatin1(nom)); };
    const auto texte = [&rows](int r, int c) { return c < 0 || rows.isNull(r, c) ? QString() : rows.text(r, c).trimmed(); };
    const int bord = col("NO_BORDEREAU"), ordre = col("NO_ORDRE"), service = col("CODESERVICE"),
              domaine = col("CODEDOMAINE"), activite = col("CODEACTIVITE"), compte = col("COMPTE"),
              debiteur = col("DEBITEUR"), montant = col("MONTANT"), date = col("DATE_REVERSEMENT"),
              reference = col("REFERENCE"), pieces = col("NB_PIECES"), rejet = col("REJET_ID"),
              avoir = col("NO_FACTURE");
    for (int r = 0; r < rows.rowCount(); ++r) {
        orders::TListeOrdres::Ligne l;
        // Empty or unreadable text converts to 0, so a missing slip or order number shows as 0 and
        // does not stop the list.
        l.noBordereau = texte(r, bord).toInt();
        l.noOrdre = texte(r, ordre).toInt();
        l.service = texte(r, service);
        l.domaine = texte(r, domaine);
        l.activite = texte(r, activite);
        l.compte = texte(r, compte);
        l.debiteur = texte(r, debiteur);
        // A null amount or a missing column counts as zero. A reversal has no separate net amount
        // here, so the next line copies the same figure into `net`.
        l.montant = montant < 0 || rows.isNull(r, montant) ? Currency() : rows.currency(r, montant);
        l.net = l.montant;
        if (date >= 0 && !rows.isNull(r, date)) {
            // The source may deliver the date with or without a time. The time is dropped when
            // there is one, and a null leaves the line's date unset.
            const QVariant v = rows.value(r, date);
            l.date = v.metaType() == QMetaType::fromType<QDateTime>() ? v.toDateTime().date() : v.toDate();
        }
        l.reference = texte(r, reference);
        l.pieces = texte(r, pieces).toInt();
        // The same rule as in the extractions: an empty or zero REJET_ID means that the order is
        // not rejected.
        l.rejete = texte(r, rejet).toLongLong() != 0;
        l.avoir = texte(r, avoir);
        // The line itself decides what it adds to the total, given the family of the list. Its
        // rejection mark and amounts must therefore be set before this call, and the line must not
        // be moved into the list until after it.
        liste.total += l.Apport(orders::TFamilleOrdres::Reversement);
        liste.lignes.push_back(std::move(l));
    }
    return liste;
}

// Builds the market list from `tqEditionListe`, which must already be prepared in its market form,
// with the selection and sort wanted. The rows are read into `liste` before the query is closed,
// so the report does not depend on the dataset. `tri` is passed on to the report and does not
// change the order the query was given.
std::unique_ptr<report::Report> CreerListeMarche(TdmBordereauxReversement& dm, const QString& ligneCritere,
                                                 bool avecBordereau, const orders::TParametresMandatement& p,
                                                 int tri) {
    dm.tqEditionListe.Open();
    orders::TListeMarcheReversements liste =
        orders::ConstruireListeMarcheReversements(report::DatasetSource(dm.tqEditionListe));
    liste.tri = tri;
    dm.tqEditionListe.Close();
    return orders::CreerListeMarcheReversements(liste, ligneCritere, avecBordereau, p);
}

}  // namespace qor::pilvo::reversal
