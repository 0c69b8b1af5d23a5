/*
 * Gathers an establishment's pending revenues, mémoires, corrections and external invoices into
 * numbered orders on a new revenue slip. EditionBordereau drives the run: date check, transaction,
 * GenererBordereau, print callback, commit, with the outcome returned as an issue and a message.
 * GenererBordereau inserts the slip, lets four generators create orders and link items to them,
 * then updates the budget lines and renumbers the orders; both last steps find the items through
 * those links. The date check compares with DateDernierBordereau, which ConstruireArbreBordereaux
 * fills, so the tree has to be built first. The generators share prochainOrdre_, the next order
 * number of the current run.
 */
#include "pilvo/orders/revenue/revenue_slips.h"

#include <QLocale>
#include <exception>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "pilvo/orders/slip_rows.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;
// Bind names are given without the colon that marks them in the SQL text, so this one fills :ETAB.
const QString kETAB = QStringLiteral("ETAB");
// Debtor and reference written on an order that groups several items, in place of those of its
// first item.
const QString kDivers = QStringLiteral("DIVERS DEBITEURS");
const QString kRecap = QStringLiteral("CF. ETAT RECAPITULATIF");

// Passes a nullable text column on to an insert: NULL becomes a default db::Value instead of a
// text one, so a missing text is not turned into a text value.
db::Value texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? db::Value() : db::Value(f.AsString());
}

// A run of items that makes one order: what the order receives once its last item is known.
struct Lot {
    // -1 means that no run is open. The closing functions return at once on it, which covers both
    // the first row and a query without rows.
    std::int64_t ordre = -1;
    QString debiteur, reference;
    db::Value commentaire;
    Currency somme;
    // Sum of the invoices' own piece counts, used by fermerFactures; runs of mémoires and
    // corrections derive their pieces from nombre alone.
    int pieces = 0;
    // Number of items linked so far; 1 at closing time means the order keeps the details of its
    // single item.
    int nombre = 0;
};

}  // namespace

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid. The three functions below work the same way.
const QString& TexteDateTravailRecettes() {
    static const QString t =
        QStringLiteral("La date de travail ne doit pas être antérieure à la date du dernier ordre de recette.");
    return t;
}
const QString& TexteAucuneRecette() {
    static const QString t = QStringLiteral("Il n'y a aucune recette en attente d'édition.");
    return t;
}
// Shown when a database error code points to two generations meeting; other failures get
// TexteErreurRecettes and a log entry.
const QString& TexteConcurrenceRecettes() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de recettes car un autre utilisateur est en train de le faire. "
        "Pensez à rafraîchir votre affichage.");
    return t;
}
const QString& TexteErreurRecettes() {
    static const QString t = QStringLiteral(
        "Impossible de générer un nouveau bordereau de recettes : consultez le Log pour avoir plus de détails sur le "
        "problème rencontré.");
    return t;
}

// The datasets are given a pointer to the data module's connection, the same one connexion()
// returns for the generation, so the data module has to outlive their use.
TdmBordereauxRecette::TdmBordereauxRecette(TdmMain& dm, const SessionContext& session)
    : tqDetail(&dm.MyConnection()),
      tqGrilleVisu(&dm.MyConnection()),
      tqDate(&dm.MyConnection()),
      tqRecettedetail(&dm.MyConnection()),
      tqDetMontant(&dm.MyConnection()),
      tqDetMontantAttenue(&dm.MyConnection()),
      tqGrilleImput(&dm.MyConnection()),
      tqEditionOrdre(&dm.MyConnection()),
      tqEditionEtatRecap(&dm.MyConnection()),
      tqEditionEtatRecapConv(&dm.MyConnection()),
      tqEditionRecDef(&dm.MyConnection()),
      tqResteExtourne(&dm.MyConnection()),
      tqEditionListe(&dm.MyConnection()),
      dm_(dm),
      session_(session) {}

db::Connection& TdmBordereauxRecette::connexion() { return dm_.MyConnection(); }

// ---------------------------------------------------------------- tree and numbering

TNoeudArbre TdmBordereauxRecette::ConstruireArbreBordereaux() {
    // The tree lists the pending node first, then the slips from the highest number down. As a
    // side effect the date of the highest-numbered slip goes to DateDernierBordereau, for
    // ControlerDateTravail.
    TNoeudArbre racine;
    racine.libelle = QStringLiteral("Bordereaux de Recettes");
    // Reset before reading, so that an establishment without slips leaves an invalid date, which
    // the date check accepts.
    DateDernierBordereau = QDate();
    try {
        // The inner join leaves out slips that have no order: they get no node and do not count
        // for the last date. The sum gives the slip's total over its orders.
        auto q = db::OpenStatement(
            connexion(),
            T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT, SUM(O.MONTANT) AS MONTANT "
              "FROM BORDEREAUX B JOIN ORDRES_RECETTES O ON O.BORDEREAU_ID = B.BORDEREAU_ID "
              "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'RC' "
              "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, B.DATE_MANDATEMENT ORDER BY B.NUMERO"),
            {{kETAB, session_.etablissementId}});
        const QLocale fr(QLocale::French, QLocale::France);
        for (q->First(); !q->Eof(); q->Next()) {
            TNoeudArbre n;
            const QDate date = q->FieldByName(T("DATE_MANDATEMENT")).AsDate();
            // A NULL DATE_EDITION is what marks a slip as still to be printed. The date in the
            // label is DATE_MANDATEMENT, the one the date check also uses.
            n.libelle = q->FieldByName(T("NUMERO")).AsString() + T(" du ") + fr.toString(date, T("dd/MM/yyyy")) +
                        (q->FieldByName(T("DATE_EDITION")).IsNull() ? T(" (A éditer)") : T(" (Edité)"));
            n.noeud = TNoeudBordereau(q->FieldByName(T("BORDEREAU_ID")).AsLargeInt(),
                                      q->FieldByName(T("MONTANT")).AsCurrency());
            // Rows arrive by ascending number and go in at the front, so slips 1, 2, 3 end up as
            // 3, 2, 1.
            racine.enfants.insert(racine.enfants.begin(), std::move(n));
            // Overwritten on each row; because of the ORDER BY, the value left after the loop
            // belongs to the highest number, which need not be the latest date.
            DateDernierBordereau = date;
        }
    } catch (const std::exception&) {
        // The error stops here: the caller still gets a tree with the slips read before the
        // failure and the pending node.
        dm_.Log('I', T("PILVO : Erreur lors de la création de l'arbre des bordereaux"),
                T("TdmBordereauxRecette.ConstruireArbreBordereaux"));
    }
    TNoeudArbre attente;
    attente.libelle = QStringLiteral("En attente d'édition");
    // The id -1 cannot be mistaken for a stored slip and stands for the items not yet on one.
    // Inserted last at the front, this node ends up above the slips.
    attente.noeud = TNoeudBordereau(-1, Currency());
    racine.enfants.insert(racine.enfants.begin(), std::move(attente));
    return racine;
}

// Slip numbers run per establishment among slips of origin RC: with 41 as the highest, the next is
// 42. Nothing is reserved by reading it, so two generations can compute the same number.
int TdmBordereauxRecette::NumeroBordereauSuivant() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              T("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB "
                                                "AND ORIGINE = 'RC'"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

// The orders' numbers are unique per establishment (the table's key), whatever their slip.
int TdmBordereauxRecette::NumeroOrdreSuivant() {
    return static_cast<int>(db::ScalarInteger(connexion(),
                                              T("SELECT MAX(NUMERO) FROM ORDRES_RECETTES WHERE ETABLISSEMENT_ID = :ETAB"),
                                              {{kETAB, session_.etablissementId}})) +
           1;
}

bool TdmBordereauxRecette::ControlerDateTravail() const {
    // The same day as the last slip is accepted, the day before is refused. Without a known last
    // date there is nothing to compare and the check passes.
    return !DateDernierBordereau.isValid() || session_.dateTravail >= DateDernierBordereau;
}

// ---------------------------------------------------------------- generation

// Inside one generation the orders take consecutive numbers from the establishment's next one, read
// once: another generation that took the same numbers meanwhile meets the unique key.
int TdmBordereauxRecette::prendreNumero() { return prochainOrdre_ > 0 ? prochainOrdre_++ : NumeroOrdreSuivant(); }

std::int64_t TdmBordereauxRecette::GenererBordereau() {
    // Sets prochainOrdre_ back to 0 on every way out of GenererBordereau, exceptions included.
    // Otherwise a later call to prendreNumero would go on from a stale number instead of asking
    // the table.
    struct FinGeneration {
        int& n;
        ~FinGeneration() { n = 0; }
    } fin{prochainOrdre_};
    const std::int64_t id = dm_.GetNewId();
    const int numero = NumeroBordereauSuivant();
    // Read once for the whole run: if it is 118, the first order takes 118 and the counter moves
    // to 119, whichever generator asks next.
    prochainOrdre_ = NumeroOrdreSuivant();
    // The slip row goes in before its orders, which carry its id in BORDEREAU_ID.
    InsererBordereau(connexion(), session_, id, numero, "ORDRES_RECETTES", "RC");
    // The mémoires must come before the corrections, which are grouped by the order of their
    // mémoire and so need the links made in this same run.
    int n = GenererOrdresRecettesSaisies(id);
    n += GenererOrdresMemoires(id);
    n += GenererOrdresRectificatifs(id);
    n += GenererOrdresFacturesExt(id);
    // Needs all the items linked, since it reaches them through the slip's orders, and must run
    // once per slip because its updates are relative. Without any order it matches no budget line.
    MettreAJourImputations(id);
    // -1 tells EditionBordereau that nothing was pending. The slip row is already inserted at this
    // point, so the caller has to roll back.
    if (n <= 0) return -1;
    RenumeroterOrdres(id);
    return id;
}

// A new order on the slip with the next number; the run fills it once its last item is known.
std::int64_t TdmBordereauxRecette::nouvelOrdre(std::int64_t bordereauId, const QString& origine) {
    // Debtor, amount and pieces are left out here and written by fermerMemoires, so a run left
    // unclosed would keep an incomplete order.
    const std::int64_t id = dm_.GetNewId();
    db::Run(connexion(),
            T("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, ORIGINE) "
              "VALUES (:ID, :ETAB, :NUMERO, :B, :O)"),
            {{T("ID"), id},
             {kETAB, session_.etablissementId},
             {T("NUMERO"), prendreNumero()},
             {T("B"), bordereauId},
             {T("O"), origine}});
    return id;
}

// Links an item to its order. The item was read pending under a lock; finding it ordered here means
// another generation took it, which must never put it on two slips.
void TdmBordereauxRecette::lier(const char* table, const char* cle, std::int64_t item, std::int64_t ordre) {
    // The test on ORDRE_RECETTES_ID IS NULL makes the check and the link one atomic step: an item
    // already linked gives 0 updated rows instead of being moved to another order.
    const std::int64_t n =
        db::Run(connexion(),
                T("UPDATE ") + T::fromLatin1(table) + T(" SET ORDRE_RECETTES_ID = :O WHERE ") + T::fromLatin1(cle) +
                    T(" = :ID AND ORDRE_RECETTES_ID IS NULL"),
                {{T("O"), ordre}, {T("ID"), item}});
    // Thrown with code 1205, which EditionBordereau reports as a concurrent generation; the whole
    // slip is then rolled back, not just this item.
    if (n != 1)
        throw db::DbLockTimeout(1205, "HY000",
                             "item " + std::to_string(item) + " of " + table + " was ordered by another generation");
}

int TdmBordereauxRecette::GenererOrdresRecettesSaisies(std::int64_t bordereauId) {
    // One order per input revenue, without grouping. Revenues without any budget line are not read
    // and stay pending. FOR UPDATE holds the rows until the transaction ends, so this has to run
    // inside the one opened by EditionBordereau.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT RS.RECETTE_SAISIE_ID, RS.DEBITEUR, RS.REFERENCE, RS.MONTANT, RS.NB_PIECES, RS.COMMENTAIRE, "
          "EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS X WHERE X.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
          "AND X.RECETTE_EXTOURNE_ID IS NOT NULL) AS SUR_EXTOURNE "
          "FROM RECETTES_SAISIES RS WHERE RS.ETABLISSEMENT_ID = :ETAB AND RS.ORDRE_RECETTES_ID IS NULL "
          "AND EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID) "
          "ORDER BY RS.RECETTE_SAISIE_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = dm_.GetNewId();
        db::Run(connexion(),
                T("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, DEBITEUR, "
                  "REFERENCE, MONTANT, NB_PIECES, NB_PIECES_MODIFIE, ORIGINE, COMMENTAIRE) "
                  "VALUES (:ID, :ETAB, :NUMERO, :B, :D, :R, :M, :P, :PM, :O, :C)"),
                {{T("ID"), id},
                 {kETAB, session_.etablissementId},
                 {T("NUMERO"), prendreNumero()},
                 {T("B"), bordereauId},
                 {T("D"), texte(*q, "DEBITEUR")},
                 {T("R"), texte(*q, "REFERENCE")},
                 {T("M"), q->FieldByName(T("MONTANT")).AsCurrency()},
                 {T("P"), q->FieldByName(T("NB_PIECES")).AsInteger()},
                 {T("PM"), q->FieldByName(T("NB_PIECES")).AsInteger()},
                 {T("O"), q->FieldByName(T("SUR_EXTOURNE")).AsInteger() ? T("X") : T("I")},
                 {T("C"), texte(*q, "COMMENTAIRE")}});
        lier("RECETTES_SAISIES", "RECETTE_SAISIE_ID", q->FieldByName(T("RECETTE_SAISIE_ID")).AsLargeInt(), id);
        ++n;
    }
    return n;
}

namespace {

// Closes a run of mémoires or corrections: one item keeps its debtor and reference and counts one
// piece; several count one more piece for the recapitulative statement.
void fermerMemoires(db::Connection& c, const Lot& lot) {
    // Called at each change of key and once after the loop, so it must accept a run that was never
    // opened.
    if (lot.ordre < 0) return;
    // One item gives 1 piece, three items give 4.
    const int pieces = lot.nombre == 1 ? 1 : lot.nombre + 1;
    db::Run(c,
            QStringLiteral("UPDATE ORDRES_RECETTES SET DEBITEUR = :D, REFERENCE = :R, MONTANT = :M, NB_PIECES = :P, "
                           "NB_PIECES_MODIFIE = :PM WHERE ORDRE_RECETTES_ID = :ID"),
            {{QStringLiteral("D"), lot.debiteur},
             {QStringLiteral("R"), lot.reference},
             {QStringLiteral("M"), lot.somme},
             {QStringLiteral("P"), pieces},
             {QStringLiteral("PM"), pieces},
             {QStringLiteral("ID"), lot.ordre}});
}

}  // namespace

int TdmBordereauxRecette::GenererOrdresMemoires(std::int64_t bordereauId) {
    // Groups mémoires by service and account. The loop compares a row only with the one before it,
    // so the ORDER BY must start with the same two columns, or one group would be split over
    // several orders.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT M.MEMOIRE_ID, M.COMMANDE, M.MONTANT, C.NOM, I.SERVICE_ID, I.COMPTE_ID FROM MEMOIRES M "
          "LEFT JOIN CLIENTS_MEMOIRE C ON C.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
          "WHERE M.ETABLISSEMENT_ID = :ETAB AND M.ORDRE_RECETTES_ID IS NULL AND UPPER(M.EDITION) = 'O' "
          "AND UPPER(M.RECETTE_PREALABLE) = 'N' ORDER BY I.SERVICE_ID, I.COMPTE_ID, M.MEMOIRE_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    Lot lot;
    QString service, compte;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString s = q->FieldByName(T("SERVICE_ID")).AsString();
        const QString c = q->FieldByName(T("COMPTE_ID")).AsString();
        // For amounts 10 and 20 on one service and account, then 5 on another account, two orders
        // result: 30 under the grouped debtor with 3 pieces, and 5 under its own debtor with 1
        // piece.
        if (lot.ordre < 0 || s != service || c != compte) {
            fermerMemoires(connexion(), lot);
            // Starts from an empty run, so neither the sum nor the item count carries over to the
            // next order.
            lot = Lot();
            lot.ordre = nouvelOrdre(bordereauId, T("M"));
            lot.debiteur = q->FieldByName(T("NOM")).AsString();
            lot.reference = q->FieldByName(T("COMMANDE")).AsString();
            service = s;
            compte = c;
            ++n;
        } else {
            // From the second item on, the first one's debtor and reference are replaced, even if
            // the debtor happens to be the same.
            lot.debiteur = kDivers;
            lot.reference = kRecap;
        }
        // Linked before being added to the sum: if the item was taken meanwhile, the exception
        // leaves here and no total is written.
        lier("MEMOIRES", "MEMOIRE_ID", q->FieldByName(T("MEMOIRE_ID")).AsLargeInt(), lot.ordre);
        lot.somme = lot.somme + q->FieldByName(T("MONTANT")).AsCurrency();
        ++lot.nombre;
    }
    // The last run has no following row to close it.
    fermerMemoires(connexion(), lot);
    return n;
}

int TdmBordereauxRecette::GenererOrdresRectificatifs(std::int64_t bordereauId) {
    // Groups corrections by the order that holds their mémoire, including orders created a moment
    // ago by GenererOrdresMemoires. Corrections of zero or negative amount, and those already tied
    // to a cancellation through ORDRE_ANNUL_RECETTE_ID, are left out.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT R.RECTIFS_MEMOIRE_ID, R.MONTANT, M.ORDRE_RECETTES_ID AS ORDRE_MEMOIRE, M.COMMANDE, C.NOM "
          "FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
          "LEFT JOIN CLIENTS_MEMOIRE C ON C.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE R.ETABLISSEMENT_ID = :ETAB AND R.ORDRE_RECETTES_ID IS NULL AND R.ORDRE_ANNUL_RECETTE_ID IS NULL "
          "AND UPPER(R.EDITION) = 'O' AND UPPER(R.RECETTE_PREALABLE) = 'N' AND R.MONTANT > 0 "
          "ORDER BY M.ORDRE_RECETTES_ID, R.RECTIFS_MEMOIRE_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    Lot lot;
    QString memoire;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString m = q->FieldByName(T("ORDRE_MEMOIRE")).AsString();
        if (lot.ordre < 0 || m != memoire) {
            fermerMemoires(connexion(), lot);
            lot = Lot();
            // Corrections get origin M like the mémoires, so the origin alone does not tell the
            // two apart.
            lot.ordre = nouvelOrdre(bordereauId, T("M"));
            lot.debiteur = q->FieldByName(T("NOM")).AsString();
            lot.reference = q->FieldByName(T("COMMANDE")).AsString();
            memoire = m;
            ++n;
        } else {
            lot.debiteur = kDivers;
            lot.reference = kRecap;
        }
        lier("RECTIFS_MEMOIRE", "RECTIFS_MEMOIRE_ID", q->FieldByName(T("RECTIFS_MEMOIRE_ID")).AsLargeInt(), lot.ordre);
        lot.somme = lot.somme + q->FieldByName(T("MONTANT")).AsCurrency();
        ++lot.nombre;
    }
    fermerMemoires(connexion(), lot);
    return n;
}

namespace {

void fermerFactures(db::Connection& c, const Lot& lot) {
    if (lot.ordre < 0) return;
    // Invoices bring their own piece counts: two with 2 and 3 pieces give 6, the extra one being
    // the recapitulative statement, while a single invoice with 3 keeps 3.
    const int pieces = lot.nombre == 1 ? lot.pieces : lot.pieces + 1;
    db::Run(c,
            QStringLiteral("UPDATE ORDRES_RECETTES SET DEBITEUR = :D, REFERENCE = :R, MONTANT = :M, COMMENTAIRE = :C, "
                           "NB_PIECES = :P, NB_PIECES_MODIFIE = :PM WHERE ORDRE_RECETTES_ID = :ID"),
            {{QStringLiteral("D"), lot.debiteur},
             {QStringLiteral("R"), lot.reference},
             {QStringLiteral("M"), lot.somme},
             {QStringLiteral("C"), lot.nombre == 1 ? lot.commentaire : db::Value(QString())},
             {QStringLiteral("P"), pieces},
             {QStringLiteral("PM"), pieces},
             {QStringLiteral("ID"), lot.ordre}});
}

}  // namespace

// Each invoice is read once, on its first line's budget line, flagged T when any of its lines draws
// on a reversal revenue order: an invoice never joins two orders.
int TdmBordereauxRecette::GenererOrdresFacturesExt(std::int64_t bordereauId) {
    // Joining on the lowest line id gives one row per invoice, where a plain join would repeat it
    // for each line and count its amount several times. Invoices without a line or without a
    // confirmed reception stay pending.
    auto q = db::OpenStatement(
        connexion(),
        T("SELECT F.FACTURE_EXT_ID, I.SERVICE_ID, I.COMPTE_ID, F.DEBITEUR, F.NUMERO, F.MONTANT, F.NB_PIECES, "
          "COALESCE(F.COMPTE_CL4, '') AS COMPTE_CL4, F.COMMENTAIRE, "
          "CASE WHEN EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS X WHERE X.FACTURE_EXT_ID = F.FACTURE_EXT_ID "
          "AND X.RECETTE_EXTOURNE_ID IS NOT NULL) THEN 'T' ELSE 'E' END AS DRAPEAU "
          "FROM FACTURES_EXT F JOIN RECEPTIONS RC ON RC.RECEPTION_ID = F.RECEPTION_ID AND UPPER(RC.CONFIRME) = 'O' "
          "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = (SELECT MIN(Y.RECETTE_IMPUTATION_ID) "
          "FROM RECETTES_IMPUTATIONS Y WHERE Y.FACTURE_EXT_ID = F.FACTURE_EXT_ID) "
          "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID "
          "WHERE F.ETABLISSEMENT_ID = :ETAB AND F.ORDRE_RECETTES_ID IS NULL "
          "ORDER BY DRAPEAU, I.SERVICE_ID, I.COMPTE_ID, COMPTE_CL4, F.FACTURE_EXT_ID FOR UPDATE"),
        {{kETAB, session_.etablissementId}});
    int n = 0;
    Lot lot;
    QString cle;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString drapeau = q->FieldByName(T("DRAPEAU")).AsString();
        // The separator keeps different pairs apart: service 1 with account 23 gives 1|23 and
        // service 12 with account 3 gives 12|3, which would both read 123 without it.
        const QString c = q->FieldByName(T("SERVICE_ID")).AsString() + QLatin1Char('|') +
                          q->FieldByName(T("COMPTE_ID")).AsString() + QLatin1Char('|') +
                          q->FieldByName(T("COMPTE_CL4")).AsString();
        // An invoice flagged T opens its own order even when its key equals the previous one. The
        // sort puts E before T, so an E invoice cannot follow a T one and join its order.
        if (lot.ordre < 0 || drapeau == T("T") || c != cle) {
            fermerFactures(connexion(), lot);
            lot = Lot();
            lot.commentaire = texte(*q, "COMMENTAIRE");
            lot.ordre = dm_.GetNewId();
            // Inserted here rather than through nouvelOrdre because this order also takes a
            // comment; the flag E or T becomes its origin.
            db::Run(connexion(),
                    T("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, ORIGINE, "
                      "COMMENTAIRE) VALUES (:ID, :ETAB, :NUMERO, :B, :O, :C)"),
                    {{T("ID"), lot.ordre},
                     {kETAB, session_.etablissementId},
                     {T("NUMERO"), prendreNumero()},
                     {T("B"), bordereauId},
                     {T("O"), drapeau},
                     {T("C"), lot.commentaire}});
            lot.debiteur = q->FieldByName(T("DEBITEUR")).AsString();
            lot.reference = q->FieldByName(T("NUMERO")).AsString();
            cle = c;
            ++n;
        } else {
            lot.debiteur = kDivers;
            lot.reference = kRecap;
        }
        lier("FACTURES_EXT", "FACTURE_EXT_ID", q->FieldByName(T("FACTURE_EXT_ID")).AsLargeInt(), lot.ordre);
        lot.somme = lot.somme + q->FieldByName(T("MONTANT")).AsCurrency();
        lot.pieces += q->FieldByName(T("NB_PIECES")).AsInteger();
        ++lot.nombre;
    }
    fermerFactures(connexion(), lot);
    return n;
}

// Every line of the slip's items moves its amount once (two identical lines of one item are two
// moves): the lines are listed by their own key and added up per budget line, then each budget line
// gets one relative update of its counters.
void TdmBordereauxRecette::MettreAJourImputations(std::int64_t bordereauId) {
    // Moves amounts from the pending counters to the gross ones, ordinary and reversal apart. A
    // revenue of origin X with a line of 80 within the reversal and one of 20 beyond it adds 80 to
    // the reversal counter and 20 to the ordinary one, and takes the same amounts off the matching
    // pending counters.
    db::Run(connexion(),
            T("UPDATE IMPUTATIONS I JOIN ("
              "SELECT L.IMPUTATION_ID, SUM(L.ORDINAIRE) AS ORDINAIRE, SUM(L.EXTOURNE) AS EXTOURNE FROM ("
              // input revenues: all lines of an ordinary one; of one on a reversal order, the lines
              // beyond the reversal amount are ordinary and those within it reversal
              "SELECT RI.RECETTE_IMPUTATION_ID AS CLE, RI.IMPUTATION_ID, "
              "CASE WHEN COALESCE(UPPER(RS.ORIGINE), '') <> 'X' OR UPPER(RI.DEPASSEMENT) = 'O' THEN RI.MONTANT ELSE 0 END "
              "AS ORDINAIRE, "
              "CASE WHEN UPPER(RS.ORIGINE) = 'X' AND UPPER(RI.DEPASSEMENT) = 'N' THEN RI.MONTANT ELSE 0 END AS EXTOURNE "
              "FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
              "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID WHERE O.BORDEREAU_ID = :B1 "
              "UNION ALL SELECT M.MEMOIRE_ID, M.IMPUTATION_ID, M.MONTANT, 0 FROM MEMOIRES M "
              "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = M.ORDRE_RECETTES_ID WHERE O.BORDEREAU_ID = :B2 "
              "UNION ALL SELECT R.RECTIFS_MEMOIRE_ID, M.IMPUTATION_ID, R.MONTANT, 0 FROM RECTIFS_MEMOIRE R "
              "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
              "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = R.ORDRE_RECETTES_ID WHERE O.BORDEREAU_ID = :B3 "
              // external invoices: without reversal, or beyond it, ordinary; within it, reversal
              "UNION ALL SELECT RI.RECETTE_IMPUTATION_ID, RI.IMPUTATION_ID, "
              "CASE WHEN RI.RECETTE_EXTOURNE_ID IS NULL OR UPPER(RI.DEPASSEMENT) = 'O' THEN RI.MONTANT ELSE 0 END, "
              "CASE WHEN RI.RECETTE_EXTOURNE_ID IS NOT NULL AND UPPER(RI.DEPASSEMENT) = 'N' THEN RI.MONTANT ELSE 0 END "
              "FROM RECETTES_IMPUTATIONS RI JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
              "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = F.ORDRE_RECETTES_ID WHERE O.BORDEREAU_ID = :B4"
              ") L GROUP BY L.IMPUTATION_ID) S ON S.IMPUTATION_ID = I.IMPUTATION_ID "
              "SET I.RECETTES_BRUTES = I.RECETTES_BRUTES + S.ORDINAIRE, "
              "I.RECETTES_EN_COURS = I.RECETTES_EN_COURS - S.ORDINAIRE, "
              "I.RECETTES_BRUTES_EXTOURNE = I.RECETTES_BRUTES_EXTOURNE + S.EXTOURNE, "
              "I.RECETTES_EN_COURS_EXTOURNE = I.RECETTES_EN_COURS_EXTOURNE - S.EXTOURNE"),
            {{T("B1"), bordereauId}, {T("B2"), bordereauId}, {T("B3"), bordereauId}, {T("B4"), bordereauId}});
}

// The slip's orders keep their block of numbers, handed out again in the budget nomenclature's order
// of each order's lowest budget line (service type, display order, code, account), then by id; an
// order without lines ranks last. One statement ranks and renumbers them all.
void TdmBordereauxRecette::RenumeroterOrdres(std::int64_t bordereauId) {
    // Must be read before the numbers are negated, or the minimum would be a negative number.
    // GenererBordereau calls this with at least one order on the slip.
    const std::int64_t premier = db::ScalarInteger(
        connexion(), T("SELECT MIN(NUMERO) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B"), {{T("B"), bordereauId}});
    // Out of the way first, so that no two orders hold one number in between.
    db::Run(connexion(), T("UPDATE ORDRES_RECETTES SET NUMERO = -NUMERO WHERE BORDEREAU_ID = :B"),
            {{T("B"), bordereauId}});
    // The inner ranking picks one budget line per order, the outer one ranks the orders from 1.
    // With orders 12, 13 and 14 ranked 2, 1 and 3, they become 13, 12 and 14: the first rank takes
    // the lowest number and the block is filled without gaps.
    db::Run(connexion(),
            T("UPDATE ORDRES_RECETTES U JOIN ("
              "SELECT P.ORDRE_RECETTES_ID, ROW_NUMBER() OVER (ORDER BY P.SANS_LIGNE, P.TS, P.SO, P.SC, P.CN, "
              "P.ORDRE_RECETTES_ID) AS RANG FROM ("
              "SELECT O.ORDRE_RECETTES_ID, CASE WHEN K.ORDRE_RECETTES_ID IS NULL THEN 1 ELSE 0 END AS SANS_LIGNE, "
              "K.TS, K.SO, K.SC, K.CN FROM ORDRES_RECETTES O LEFT JOIN ("
              "SELECT L.ORDRE_RECETTES_ID, SR.TYPE_SERVICE AS TS, SR.ORDRE AS SO, SR.CODE AS SC, CR.NUMERO AS CN, "
              "ROW_NUMBER() OVER (PARTITION BY L.ORDRE_RECETTES_ID ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, "
              "CR.NUMERO) AS PREMIERE FROM ("
              "SELECT O.ORDRE_RECETTES_ID, RI.IMPUTATION_ID FROM ORDRES_RECETTES O "
              "JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID WHERE O.BORDEREAU_ID = :B1 "
              "UNION ALL SELECT O.ORDRE_RECETTES_ID, M.IMPUTATION_ID FROM ORDRES_RECETTES O "
              "JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID WHERE O.BORDEREAU_ID = :B2 "
              "UNION ALL SELECT O.ORDRE_RECETTES_ID, M.IMPUTATION_ID FROM ORDRES_RECETTES O "
              "JOIN RECTIFS_MEMOIRE R ON R.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
              "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID WHERE O.BORDEREAU_ID = :B3 "
              "UNION ALL SELECT O.ORDRE_RECETTES_ID, RI.IMPUTATION_ID FROM ORDRES_RECETTES O "
              "JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID WHERE O.BORDEREAU_ID = :B4"
              ") L LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
              "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
              "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
              "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
              "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"
              ") K ON K.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID AND K.PREMIERE = 1 WHERE O.BORDEREAU_ID = :B5"
              ") P) R ON R.ORDRE_RECETTES_ID = U.ORDRE_RECETTES_ID SET U.NUMERO = :PREMIER + R.RANG - 1"),
            {{T("B1"), bordereauId},
             {T("B2"), bordereauId},
             {T("B3"), bordereauId},
             {T("B4"), bordereauId},
             {T("B5"), bordereauId},
             {T("PREMIER"), premier}});
}

// ---------------------------------------------------------------- the frame

TResultatGeneration TdmBordereauxRecette::EditionBordereau(const std::function<bool(std::int64_t)>& imprimer) {
    // Runs one generation from check to commit and reports database and standard exceptions
    // through the result instead of letting them out. DateDernierBordereau is not touched, so the
    // tree has to be rebuilt to take the new slip into account.
    TResultatGeneration r;
    if (!ControlerDateTravail()) {
        r.issue = TIssueGeneration::DateRefusee;
        r.message = TexteDateTravailRecettes();
        return r;
    }
    try {
        // Lives inside the try block: on an exception it is destroyed, and so rolls back, before a
        // handler runs, and the log call comes after the transaction.
        TransactionGuard garde(dm_);
        const std::int64_t id = GenererBordereau();
        if (id < 0) {
            r.issue = TIssueGeneration::Aucune;
            r.message = TexteAucuneRecette();
            return r;  // the guard rolls back: the slip row and its number go
        }
        // Printing happens before the commit, with the rows still locked, so the callback works on
        // uncommitted orders. A false result leaves without committing: the orders, links and
        // budget moves are undone and the items are pending again.
        if (!imprimer(id)) {
            r.issue = TIssueGeneration::NonImprime;
            return r;
        }
        garde.Commit();
        // Set after the commit, so that a failing commit goes to the handlers and no slip id is
        // reported for it.
        r.issue = TIssueGeneration::Cree;
        r.bordereauId = id;
    } catch (const db::DbError& e) {
        // A deadlock is the same meeting of two generations, seen by the server first.
        if (e.code() == 1205 || e.code() == 1062 || e.code() == 1213) {
            r.issue = TIssueGeneration::Concurrence;
            r.message = TexteConcurrenceRecettes();
        } else {
            dm_.Log('I', T("PILVO : Erreur à la génération d'un nouveau bordereau de recettes : ") + e.text(),
                    T("TfrmVisuBordereauxRecette.EditionBordereau"));
            r.issue = TIssueGeneration::Erreur;
            r.message = TexteErreurRecettes();
        }
    } catch (const std::exception& e) {
        dm_.Log('I', T("PILVO : Erreur à la génération d'un nouveau bordereau de recettes : ") + T::fromUtf8(e.what()),
                T("TfrmVisuBordereauxRecette.EditionBordereau"));
        r.issue = TIssueGeneration::Erreur;
        r.message = TexteErreurRecettes();
    }
    return r;
}

}  // namespace qor::pilvo::orders
