/*
 * Turns pending lines of online receipts into numbered posting sheets and ledger entries, and
 * reads existing sheets back for a tree, a detail list and a reprint. `EditionFETP` drives a run:
 * its constructor checks, flags the establishments, opens a transaction, locks the receipts and
 * lets `preparer` create the sheets and stamp the lines; `Terminer` then books the entries and
 * commits. Until that commit the sheets exist inside the open transaction alone, and `liberer`
 * rolls it back and gives the flags back. `lignes` and `preparer` serve both a run and a reprint,
 * so a change to either touches both.
 */
#include "ledrin/online_payments/posting/posting_sheets.h"

#include <algorithm>
#include <map>

#include "framework/main_data_module.h"
#include "framework/user.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_posting {

namespace {

db::Value Id(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// A lock wait or a duplicate key meets another user's write: the run stops, named by its step.
void Lever(const db::DbError& e, const QString& texte) {
    // Any other database error makes this return normally, so each caller follows the call with a
    // bare `throw;` to pass the original error on.
    if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbConflict*>(&e)) throw EDBMAJDeadLock(texte);
}

// Refusal texts of a run; the constructor of `EditionFETP` throws them in `ERefusFETP`.
const QString k887 = QStringLiteral("Il existe des encaissements à modifier pour cet établissement ou ses éventuels budgets "
                                    "annexes.");
const QString k262 = QStringLiteral("Edition impossible. Il y a eu une validation de session à une date postérieure à la "
                                    "date de travail courante.");
const QString k523 = QStringLiteral("Edition impossible. Des fiches ont été éditées à une date postérieure à la date de "
                                    "travail courante.");
const QString kFlag = QStringLiteral("Une génération d'écritures ou validation de session est déjà en cours. Veuillez "
                                     "ré-essayer.");

// The receipts of the support E and of its annexes, as a condition on the receipt's establishment A.
const QString kDeEtSesAnnexes = QStringLiteral(
    "(A.ETABLISSEMENT_ID = :E OR EXISTS (SELECT 1 FROM SACD_SANS_PJ P WHERE P.SACD_ID = A.ETABLISSEMENT_ID AND "
    "P.ETABLISSEMENT_ID = :E))");

// `lignes` reads these columns by position, so adding or moving one means renumbering its reads.
// The aliases V, CC, CT and CJ are not joined here: the caller must append the join on V first,
// then `kJointuresComptes`, which uses V to find the credited account. S is the establishment
// owning the payment account, which may differ from the receipt's own, A.
const QString kColonnesLigne = QStringLiteral(
    "SELECT L.LIGNE_ENCAISSEMENT_ID, A.ETABLISSEMENT_ID, L.MONTANT, CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE "
    "V.REFERENCE END, CC.COMPTE_CG_ID, CC.NUMERO, CP.COMPTE_CG_ID, CP.NUMERO, CP.ETABLISSEMENT_ID, R.DATE_SAISIE, R.TIREUR, "
    "COALESCE(C.NUMERO, ''), CJ.COMPTE_CG_ID, CJ.NUMERO, CT.COMPTE_CG_ID, CT.NUMERO, R.NUMERO, A.PATRONYME, A.VILLE, "
    "COALESCE(V.VERSION_CREANCE_ID, 0), R.ENCAISSEMENT_TP_ID, S.PATRONYME, S.VILLE, R.ETAT "
    "FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_TP R ON R.ENCAISSEMENT_TP_ID = L.ENCAISSEMENT_TP_ID "
    "JOIN ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = R.COMPTE_CG_ID "
    "JOIN ETABLISSEMENTS S ON S.ETABLISSEMENT_ID = CP.ETABLISSEMENT_ID LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID ");

// The annex's own treasury-operation account: its account numbered as a 'TRSRV' reference account.
const QString kJointuresComptes = QStringLiteral(
    "LEFT JOIN COMPTES_CG CC ON CC.COMPTE_CG_ID = CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END "
    "LEFT JOIN (SELECT G.ETABLISSEMENT_ID, MIN(G.COMPTE_CG_ID) AS ID FROM COMPTES_CG G JOIN COMPTES_REFERENCES_PLAN RP ON "
    "RP.NUMERO = G.NUMERO JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = RP.COMPTE_REFERENCE_ID AND F.FONCTION_ID = "
    "'TRSRV' GROUP BY G.ETABLISSEMENT_ID) T ON T.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG CT ON "
    "CT.COMPTE_CG_ID = T.ID LEFT JOIN COMPTES_CG CJ ON CJ.COMPTE_CG_ID = A.COMPTE_ETJUM_ID ");

}  // namespace

// Sort key compared as plain text, so every part but the side is padded to a fixed width. Numbers
// are padded on the left: receipt 12 gives "   12", which sorts before "  100", whereas unpadded
// "100" would come before "12". The order is establishment, side, debit, credit, receipt, line;
// `Terminer` needs items of one sheet and one pair of accounts to be neighbours.
QString CleFicheTP(const TEditionFE& i) {
    return i.etablissement.leftJustified(8) + QString::number(i.cote) + i.debit.leftJustified(15) +
           i.credit.leftJustified(15) + QString::number(i.numeroEncaissement).rightJustified(5) +
           QString::number(i.ligne).rightJustified(20);
}

// One receipt line with what is needed to book it, as `lignes` reads it for both a run and a
// reprint.
struct TdmVisuFichesEcrituresTP::Ligne {
    // 0 stands for a NULL in the database: no version for a line without receivable, no
    // treasury-operation account where the establishment has none. `preparer` turns a version of 0
    // back into NULL when it writes.
    std::int64_t ligne = 0, creditId = 0, paiementId = 0, jumeleId = 0, trsrvId = 0, version = 0, encaissement = 0;
    QString etablissement, reference, credit, paiement, support, tireur, creance, jumele, trsrv, patronyme, ville,
        patronymeSupport, villeSupport, etat;
    Currency montant;
    QDate dateSaisie;
    int numero = 0;
    // True when the payment account belongs to another establishment than the receipt. Such a line
    // is booked twice, once on each side; an annex paid on its own account gives false and is
    // booked once.
    bool Annexe() const { return etablissement != support; }
};

TdmVisuFichesEcrituresTP::TdmVisuFichesEcrituresTP(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Builds the tree as a flat list in display order, where `parent` is an index into that same list.
// With one support having sheets of its own, the root is 0, the support 1, its waiting node 2, its
// sheets' node 3, and the sheets follow from 4 with parent 3. Nodes must therefore be appended,
// never inserted or sorted afterwards.
std::vector<TNoeudFE> TdmVisuFichesEcrituresTP::ConstruireArbre() try {
    // Inside a transaction, such as an open run, the reads stay in that transaction and the
    // snapshot is left alone.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::Connection& c = dm_.MyConnection();
    std::vector<TNoeudFE> arbre;
    TNoeudFE racine;
    racine.libelle = QStringLiteral("Fiche d'écritures TP");
    arbre.push_back(racine);
    // Without a user the value is -1, and the query's `:U < 0` then drops the access filter. With
    // one, access is tested on the support, so an annex shows through its support's right.
    const long long utilisateur = ctx_.user ? ctx_.user->UtilisateurId() : -1;
    auto q = db::OpenStatement(
        c, QStringLiteral("SELECT DISTINCT A.ETABLISSEMENT_ID, COALESCE(P.ETABLISSEMENT_ID, A.ETABLISSEMENT_ID) AS SUPPORT FROM "
                          "ENCAISSEMENTS_TP R JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_TP_ID = R.ENCAISSEMENT_TP_ID JOIN "
                          "ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID LEFT JOIN SACD_SANS_PJ P ON P.SACD_ID = A.ETABLISSEMENT_ID "
                          "WHERE :U < 0 OR EXISTS (SELECT 1 FROM ACCEDE X WHERE X.UTILISATEUR_ID = :U AND X.ETABLISSEMENT_ID = "
                          "COALESCE(P.ETABLISSEMENT_ID, A.ETABLISSEMENT_ID)) ORDER BY SUPPORT, A.ETABLISSEMENT_ID"),
        {{QStringLiteral("U"), db::Value(utilisateur)}});
    // The whole list is read before the loop opens one more query per establishment on the same
    // connection.
    std::vector<std::pair<QString, QString>> etabs;  // (support, establishment)
    for (; !q->Eof(); q->Next()) etabs.emplace_back(q->Fields(1).AsString().trimmed(), q->Fields(0).AsString().trimmed());
    QString support;
    int noeudSupport = -1;
    for (const auto& [s, e] : etabs) {
        // Rows come ordered by support, so a change of value is enough to open a new group;
        // without that order a support would appear several times.
        if (s != support) {
            support = s;
            TNoeudFE n;
            n.niveau = 1;
            n.libelle = s;
            n.etablissement = s;
            n.parent = 0;
            arbre.push_back(n);
            // Taken right after the append, while the support is still the last node.
            noeudSupport = static_cast<int>(arbre.size()) - 1;
            // The waiting node is added for every support met, even one whose lines are all on
            // sheets already. It carries the support's id, and `ChargerDetail` extends it to the
            // annexes.
            TNoeudFE attente;
            attente.niveau = 2;
            attente.libelle = QStringLiteral("En attente");
            attente.etablissement = s;
            attente.enAttente = true;
            attente.support = true;
            attente.parent = noeudSupport;
            arbre.push_back(attente);
        }
        auto f = db::OpenStatement(c, QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID, NUMERO, DATE_EDITION, EDITION_ID FROM "
                                                     "FICHES_ENCAISSEMENTS WHERE TYPE = 'FETP' AND ETABLISSEMENT_ID = :E ORDER "
                                                     "BY NUMERO DESC"),
                                   {{QStringLiteral("E"), e}});
        // An establishment that has receipts but no sheet yet gets no node of its own; its pending
        // lines show under the support's waiting node.
        if (f->Eof()) continue;
        TNoeudFE n;
        n.niveau = 2;
        n.etablissement = e;
        // The support's own sheets are marked (BP), those of an annex (BA).
        n.support = e == s;
        n.libelle = e + (n.support ? QStringLiteral(" (BP)") : QStringLiteral(" (BA)"));
        n.parent = noeudSupport;
        arbre.push_back(n);
        const int parent = static_cast<int>(arbre.size()) - 1;
        for (; !f->Eof(); f->Next()) {
            TNoeudFE fiche;
            fiche.niveau = 3;
            fiche.etablissement = e;
            fiche.fiche = f->Fields(0).AsLargeInt();
            fiche.numero = f->Fields(1).AsInteger();
            fiche.dateEdition = f->Fields(2).AsDateTime();
            // -1 marks a sheet stored without a run id, which cannot be confused with a real one
            // being looked up by `Reedition`.
            fiche.edition = f->Fields(3).IsNull() ? -1 : f->Fields(3).AsLargeInt();
            fiche.libelle = QStringLiteral("FE n° ") + QString::number(fiche.numero) + QStringLiteral(" éditée le ") +
                            fiche.dateEdition.date().toString(QStringLiteral("dd/MM/yyyy"));
            fiche.parent = parent;
            arbre.push_back(fiche);
        }
    }
    return arbre;
} catch (const std::exception& e) {
    // The function body is itself the `try` block, so its local variables are gone here and only
    // members can be used. The error is logged, then passed on to the caller.
    dm_.Log('E',
            QStringLiteral("LEDRIN : Erreur lors de la création de l'arbre des FE des encaissements des télépaiements : ") +
                QString::fromUtf8(e.what()),
            QStringLiteral("TdmVisuFichesEcrituresTP.ConstruireArbre"));
    throw;
}

// Fills one of the two lists according to the node: lines for a waiting node or a single sheet,
// sheets for the root, a support or an establishment. The three output pointers may be null. Rows
// are appended without clearing the list, while `total` is overwritten, with zero when nothing is
// found. The result tells whether a row was read.
bool TdmVisuFichesEcrituresTP::ChargerDetail(const TNoeudFE& noeud, std::vector<FicheDetailFE>* fiches,
                                             std::vector<LigneDetailFE>* lignesDetail, Currency* total) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::Connection& c = dm_.MyConnection();
    Currency somme;
    // Kept apart from the sum, since a zero total does not mean that there are no rows.
    bool vu = false;
    if (noeud.enAttente || noeud.niveau == 3) {
        // A sheet is searched in both columns of the line: an annex's line paid on its support's
        // account carries the annex's sheet in FICHE_ETAB_ID and the support's in FICHE_AGENCE_ID,
        // and must show under either.
        const QString filtre =
            noeud.enAttente
                ? QStringLiteral("L.FICHE_ETAB_ID IS NULL AND R.DATE_VALIDATION IS NULL AND ") + kDeEtSesAnnexes
                : QStringLiteral("(L.FICHE_ETAB_ID = :F OR L.FICHE_AGENCE_ID = :F)");
        db::NamedValues v{{QStringLiteral("E"), noeud.etablissement}};
        // Replaces the parameters instead of adding to them, because the filter of a sheet uses :F
        // and has no :E. Pending lines read the receivable's current version, lines on a sheet the
        // version stamped on them.
        if (!noeud.enAttente) v = {{QStringLiteral("F"), Id(noeud.fiche)}};
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT L.LIGNE_ENCAISSEMENT_ID, A.ETABLISSEMENT_ID, R.DATE_SAISIE, R.NUMERO, L.MONTANT, "
                           "COALESCE(C.NUMERO, ''), CP.NUMERO, CC.NUMERO, CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE "
                           "V.REFERENCE END, R.TIREUR FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_TP R ON "
                           "R.ENCAISSEMENT_TP_ID = L.ENCAISSEMENT_TP_ID JOIN ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID LEFT "
                           "JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = R.COMPTE_CG_ID LEFT JOIN CREANCES C ON C.CREANCE_ID = "
                           "L.CREANCE_ID LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND ") +
                (noeud.enAttente ? QStringLiteral("V.ARCHIVE = 'N' AND V.ANNULEE = 'N' ")
                                 : QStringLiteral("V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID ")) +
                QStringLiteral("LEFT JOIN COMPTES_CG CC ON CC.COMPTE_CG_ID = CASE WHEN L.CREANCE_ID IS NULL THEN "
                               "L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END WHERE ") +
                filtre +
                (noeud.enAttente ? QStringLiteral(" ORDER BY A.ETABLISSEMENT_ID, R.DATE_SAISIE, R.NUMERO")
                                 : QStringLiteral(" ORDER BY A.ETABLISSEMENT_ID, R.DATE_SAISIE DESC, R.TIREUR")),
            v);
        for (; !q->Eof(); q->Next()) {
            LigneDetailFE l;
            l.ligne = q->Fields(0).AsLargeInt();
            l.etablissement = q->Fields(1).AsString().trimmed();
            l.dateSaisie = q->Fields(2).IsNull() ? QDate() : q->Fields(2).AsDate();
            l.numeroEncaissement = q->Fields(3).AsInteger();
            l.montant = q->Fields(4).AsCurrency();
            l.creance = q->Fields(5).AsString().trimmed();
            // The accounts come from outer joins: a line whose account is missing is still listed,
            // with an empty number, although `lignes` would leave it out of a run.
            l.comptePaiement = q->Fields(6).IsNull() ? QString() : q->Fields(6).AsString().trimmed();
            l.compteLiaison = q->Fields(7).IsNull() ? QString() : q->Fields(7).AsString().trimmed();
            l.reference = q->Fields(8).IsNull() ? QString() : q->Fields(8).AsString().trimmed();
            l.tireur = q->Fields(9).AsString().trimmed();
            somme += l.montant;
            vu = true;
            if (lignesDetail) lignesDetail->push_back(l);
        }
    } else {
        QString filtre;
        db::NamedValues v;
        // A support's node covers its own sheets and those of its annexes, an establishment's node
        // its own alone, and the root adds no filter at all.
        if (noeud.niveau == 1) {
            filtre = QStringLiteral(" AND (F.ETABLISSEMENT_ID = :E OR EXISTS (SELECT 1 FROM SACD_SANS_PJ P WHERE P.SACD_ID = "
                                    "F.ETABLISSEMENT_ID AND P.ETABLISSEMENT_ID = :E))");
            v.push_back({QStringLiteral("E"), noeud.etablissement});
        } else if (noeud.niveau == 2) {
            filtre = QStringLiteral(" AND F.ETABLISSEMENT_ID = :E");
            v.push_back({QStringLiteral("E"), noeud.etablissement});
        }
        // A line counts in each sheet that bears it. An annex's line of 100.00 paid on its
        // support's account adds 100.00 to the annex's sheet and 100.00 to the support's, so a
        // total over both sheets holds 200.00.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT F.FICHE_ENCAISSEMENT_ID, F.ETABLISSEMENT_ID, F.NUMERO, F.DATE_EDITION, (SELECT "
                           "COALESCE(SUM(L.MONTANT), 0) FROM LIGNES_ENCAISSEMENTS L WHERE L.FICHE_ETAB_ID = "
                           "F.FICHE_ENCAISSEMENT_ID OR L.FICHE_AGENCE_ID = F.FICHE_ENCAISSEMENT_ID) FROM FICHES_ENCAISSEMENTS F "
                           "WHERE F.TYPE = 'FETP'") +
                filtre +
                (noeud.niveau == 0 ? QStringLiteral(" ORDER BY F.ETABLISSEMENT_ID DESC, F.NUMERO")
                                   : QStringLiteral(" ORDER BY F.ETABLISSEMENT_ID, F.NUMERO")),
            v);
        for (; !q->Eof(); q->Next()) {
            FicheDetailFE f;
            f.fiche = q->Fields(0).AsLargeInt();
            f.etablissement = q->Fields(1).AsString().trimmed();
            f.numero = q->Fields(2).AsInteger();
            f.dateEdition = q->Fields(3).AsDateTime();
            f.montant = q->Fields(4).AsCurrency();
            somme += f.montant;
            vu = true;
            if (fiches) fiches->push_back(f);
        }
    }
    if (total) *total = somme;
    return vu;
}

// Returns true when the run may go on. The comparison is strict: an entry validated on the working
// date itself does not block, one validated the day after does.
bool TdmVisuFichesEcrituresTP::ControlerValidationSession(const QString& etablissement) {
    // A general entry validated after the working date in an establishment a pending line is
    // related to (its receipt's, or its payment account's) forbids the run.
    return !db::Exists(
        dm_.MyConnection(),
        QStringLiteral("SELECT 1 FROM ECRITURES W WHERE W.VALEURS = 'G' AND W.DATE_VALIDATION > :D AND W.ETABLISSEMENT_ID = :X "
                       "AND EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_TP R ON R.ENCAISSEMENT_TP_ID = "
                       "L.ENCAISSEMENT_TP_ID JOIN ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID LEFT JOIN COMPTES_CG CP ON "
                       "CP.COMPTE_CG_ID = R.COMPTE_CG_ID WHERE L.FICHE_ETAB_ID IS NULL AND (A.ETABLISSEMENT_ID = :X OR "
                       "CP.ETABLISSEMENT_ID = :X))"),
        {{QStringLiteral("D"), ctx_.dateTravail}, {QStringLiteral("X"), etablissement}});
}

// True when no sheet was printed after the working date. DATE_EDITION has a time, so the limit is
// the last second of the day: a sheet printed at 15:00 on the working date passes, one printed the
// next morning blocks. The type is not filtered, so sheets other than 'FETP' count too.
bool TdmVisuFichesEcrituresTP::ControlerDateEdition(const QString& etablissement) {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = :E AND DATE_EDITION > :D"),
                       {{QStringLiteral("E"), etablissement},
                        {QStringLiteral("D"), QDateTime(ctx_.dateTravail, QTime(23, 59, 59))}});
}

// True when no unvalidated receipt of the support or of its annexes is in state 'R'. One such
// receipt in an annex is enough to hold back the whole run.
bool TdmVisuFichesEcrituresTP::ControlerEncaissementsAModifier(const QString& etablissement) {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS A ON A.ETAB_ID = R.ETAB_ID WHERE "
                                      "R.DATE_VALIDATION IS NULL AND R.ETAT = 'R' AND ") +
                           kDeEtSesAnnexes,
                       {{QStringLiteral("E"), etablissement}});
}

// The establishments whose flags a run must hold: the one asked for, even without lines, plus the
// annexes with bookable lines. Supports need no separate test, since the pending filter of
// `lignes` admits a payment account of the requested establishment or of the receipt's own, and
// both are already in the list.
QStringList TdmVisuFichesEcrituresTP::EtablissementsEcrits(const QString& etablissement) {
    QStringList r{etablissement};
    for (const Ligne& l : lignes(etablissement, -1))
        if (!r.contains(l.etablissement)) r << l.etablissement;
    // Gives the same order whatever the order of the lines.
    std::sort(r.begin(), r.end());
    return r;
}

// A negative `edition` selects the lines waiting to be booked, any other value the lines of that
// run. Both cases go through the same columns and joins, so a reprint rebuilds its items the way
// the run did.
std::vector<TdmVisuFichesEcrituresTP::Ligne> TdmVisuFichesEcrituresTP::lignes(const QString& etablissement,
                                                                              std::int64_t edition) {
    db::NamedValues v{{QStringLiteral("E"), etablissement}};
    QString version, filtre;
    if (edition < 0) {
        // While the line waits, its receivable's current version decides the credited account and
        // the reference. A receivable with no such version gives no account, and the line is left
        // out by the final condition.
        version = QStringLiteral("LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' AND "
                                 "V.ANNULEE = 'N' ");
        // An annex's receipt paid on the annex's own account goes through its support's run as the
        // annex's own line.
        filtre = QStringLiteral("L.FICHE_ETAB_ID IS NULL AND R.DATE_VALIDATION IS NULL AND (CP.ETABLISSEMENT_ID = :E OR "
                                "CP.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID) AND ") +
                 kDeEtSesAnnexes;
    } else {
        // A reprint follows the version `preparer` stamped on the line, so a later version of the
        // receivable does not alter a sheet already printed.
        version = QStringLiteral("LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID ");
        // Either side may ask for the reprint: the annex is found through the receipt, the support
        // through the payment account.
        filtre = QStringLiteral("(A.ETABLISSEMENT_ID = :E OR CP.ETABLISSEMENT_ID = :E) AND L.FICHE_ETAB_ID IN (SELECT "
                                "FICHE_ENCAISSEMENT_ID FROM FICHES_ENCAISSEMENTS WHERE EDITION_ID = :ED AND TYPE = 'FETP')");
        v.push_back({QStringLiteral("ED"), Id(edition)});
    }
    // A line whose credited account is missing, or an annex's line without its treasury-operation
    // accounts, cannot be booked: it waits.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               kColonnesLigne + version + kJointuresComptes + QStringLiteral("WHERE ") + filtre +
                                   QStringLiteral(" AND CC.COMPTE_CG_ID IS NOT NULL AND (A.ETABLISSEMENT_ID = "
                                                  "CP.ETABLISSEMENT_ID OR (CT.COMPTE_CG_ID IS NOT NULL AND CJ.COMPTE_CG_ID IS "
                                                  "NOT NULL)) ORDER BY A.ETABLISSEMENT_ID = CP.ETABLISSEMENT_ID, "
                                                  "A.ETABLISSEMENT_ID, L.LIGNE_ENCAISSEMENT_ID"),
                               v);
    std::vector<Ligne> r;
    for (; !q->Eof(); q->Next()) {
        // NULL becomes an empty text or 0. This happens normally for the two treasury-operation
        // accounts, which are required only where the payment account belongs to another
        // establishment.
        const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
        const auto entier = [&](int i) { return q->Fields(i).IsNull() ? std::int64_t(0) : q->Fields(i).AsLargeInt(); };
        Ligne l;
        l.ligne = entier(0);
        l.etablissement = texte(1);
        l.montant = q->Fields(2).AsCurrency();
        l.reference = texte(3);
        l.creditId = entier(4);
        l.credit = texte(5);
        l.paiementId = entier(6);
        l.paiement = texte(7);
        l.support = texte(8);
        l.dateSaisie = q->Fields(9).IsNull() ? QDate() : q->Fields(9).AsDate();
        l.tireur = texte(10);
        l.creance = texte(11);
        l.jumeleId = entier(12);
        l.jumele = texte(13);
        l.trsrvId = entier(14);
        l.trsrv = texte(15);
        l.numero = q->Fields(16).AsInteger();
        l.patronyme = texte(17);
        l.ville = texte(18);
        l.version = entier(19);
        l.encaissement = entier(20);
        l.patronymeSupport = texte(21);
        l.villeSupport = texte(22);
        l.etat = texte(23);
        r.push_back(l);
    }
    return r;
}

// Returns the id and number of the establishment's sheet in this run, creating it when `creer` is
// set. Without it a missing sheet gives {0, 0} and nothing is written, which is what a reprint
// needs.
std::pair<std::int64_t, int> TdmVisuFichesEcrituresTP::FicheEdition(const QString& etablissement, std::int64_t edition,
                                                                    const QDateTime& moment, bool creer) {
    db::Connection& c = dm_.MyConnection();
    auto q = db::OpenStatement(c, QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID, NUMERO FROM FICHES_ENCAISSEMENTS WHERE "
                                                 "ETABLISSEMENT_ID = :E AND EDITION_ID = :ED AND TYPE = 'FETP'"),
                               {{QStringLiteral("E"), etablissement}, {QStringLiteral("ED"), Id(edition)}});
    if (!q->Eof()) return {q->Fields(0).AsLargeInt(), q->Fields(1).AsInteger()};
    if (!creer) return {0, 0};
    // Sheets are numbered per establishment: after number 12 comes 13, and the first sheet gets 1.
    // Two runs could read the same maximum, hence the key that settles it on insert.
    const int numero = static_cast<int>(db::ScalarInteger(c,
                                                          QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM "
                                                                         "FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = :E AND "
                                                                         "TYPE = 'FETP'"),
                                                          {{QStringLiteral("E"), etablissement}})) +
                       1;
    const std::int64_t fiche = dm_.GetNewId();
    try {
        // The unique key on the number refuses a number another run holds.
        db::Run(c, QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, "
                                  "TYPE, NUMERO, VALIDE, EDITION_ID) VALUES (:ID, :E, :D, 'FETP', :N, 'O', :ED)"),
                {{QStringLiteral("ID"), Id(fiche)},
                 {QStringLiteral("E"), etablissement},
                 {QStringLiteral("D"), moment},
                 {QStringLiteral("N"), numero},
                 {QStringLiteral("ED"), Id(edition)}});
    } catch (const db::DbError& e) {
        // A number already taken becomes an `EDBMAJDeadLock` naming this step; other errors go on
        // unchanged through the `throw;` below.
        Lever(e, QStringLiteral("Fiche d'encaissement modifiée par un autre utilisateur. [insertFicheEncaissement]"));
        throw;
    }
    return {fiche, numero};
}

// Makes one item from an ordinary line and two from an annex's line paid by its support. With
// `ecrire` it also creates the sheets and stamps the lines, and so must run inside the caller's
// transaction. `filtre` limits the items returned, not what is written; a run passes it empty.
std::vector<TEditionFE> TdmVisuFichesEcrituresTP::preparer(const std::vector<Ligne>& lignes, std::int64_t edition,
                                                           const QDateTime& moment, bool ecrire, const QString& filtre) {
    // Remembers the sheet of each establishment, so that it is looked up or created once however
    // many lines it bears.
    std::map<QString, std::pair<std::int64_t, int>> fiches;
    const auto fiche = [&](const QString& etab) {
        auto it = fiches.find(etab);
        if (it == fiches.end()) it = fiches.emplace(etab, FicheEdition(etab, edition, moment, ecrire)).first;
        return it->second;
    };
    std::vector<TEditionFE> items;
    for (const Ligne& l : lignes) {
        TEditionFE base;
        base.dateEdition = moment.date();
        base.dateSaisie = l.dateSaisie;
        base.tireur = l.tireur;
        base.montant = l.montant;
        base.creance = l.creance;
        base.reference = l.reference;
        base.numeroEncaissement = l.numero;
        base.etat = l.etat;
        base.ligne = l.ligne;
        // Asked for before the branch because every line needs the sheet of its own establishment;
        // the support's sheet is fetched only for an annex's line.
        const auto propre = fiche(l.etablissement);
        TEditionFE a = base;
        a.fiche = propre.first;
        a.numeroFiche = propre.second;
        a.etablissement = l.etablissement;
        a.patronyme = l.patronyme;
        a.ville = l.ville;
        a.creditId = l.creditId;
        a.credit = l.credit;
        std::int64_t ficheSupport = 0;
        if (l.Annexe()) {
            // The annex's side: its own treasury-operation account pays the line.
            a.cote = 0;
            a.debitId = l.trsrvId;
            a.debit = l.trsrv;
            const auto sup = fiche(l.support);
            ficheSupport = sup.first;
            // The support's side of the same amount: the payment account is debited and the
            // annex's linked account credited. For 100.00, the support's sheet shows payment
            // account to linked account, and the annex's sheet shows treasury-operation account to
            // the account the line credits.
            TEditionFE s = base;
            s.fiche = sup.first;
            s.numeroFiche = sup.second;
            s.etablissement = l.support;
            s.patronyme = l.patronymeSupport;
            s.ville = l.villeSupport;
            s.debitId = l.paiementId;
            s.debit = l.paiement;
            s.creditId = l.jumeleId;
            s.credit = l.jumele;
            if (filtre.isEmpty() || s.etablissement == filtre) items.push_back(s);
        } else {
            a.debitId = l.paiementId;
            a.debit = l.paiement;
        }
        if (filtre.isEmpty() || a.etablissement == filtre) items.push_back(a);
        // A reprint stops here for each line; what follows changes the database.
        if (!ecrire) continue;
        std::int64_t n = 0;
        try {
            // The condition on FICHE_ETAB_ID makes the stamp a claim: a line already put on a
            // sheet is not overwritten. FICHE_AGENCE_ID stays NULL unless a support pays for an
            // annex, and the version is frozen for later reprints.
            n = db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET FICHE_ETAB_ID = :F, FICHE_AGENCE_ID = :S, "
                                       "VERSION_CREANCE_ID = :V WHERE LIGNE_ENCAISSEMENT_ID = :L AND FICHE_ETAB_ID IS NULL"),
                        {{QStringLiteral("F"), Id(propre.first)},
                         {QStringLiteral("S"), ficheSupport ? Id(ficheSupport) : db::Value()},
                         {QStringLiteral("V"), l.version ? Id(l.version) : db::Value()},
                         {QStringLiteral("L"), Id(l.ligne)}});
        } catch (const db::DbError& e) {
            Lever(e, QStringLiteral("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
            throw;
        }
        // No row updated means the line was taken or removed since it was read. Carrying on would
        // book an amount this run does not own, so the exception makes the run roll back.
        if (n == 0) throw EDBMAJDeadLock(QStringLiteral("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
    }
    // Brings the items of a sheet together by debit then credit account, the order that the print
    // and the grouping in `Terminer` both expect.
    std::stable_sort(items.begin(), items.end(),
                     [](const TEditionFE& x, const TEditionFE& y) { return CleFicheTP(x) < CleFicheTP(y); });
    return items;
}

// Rebuilds the items of an earlier run for one establishment without writing. The run's other side
// is computed too, then dropped by the filter. An establishment without a sheet in that run gives
// an empty list.
std::vector<TEditionFE> TdmVisuFichesEcrituresTP::Reedition(std::int64_t edition, const QString& etablissement) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DATE_EDITION FROM FICHES_ENCAISSEMENTS WHERE EDITION_ID = :ED AND TYPE = "
                                              "'FETP' AND ETABLISSEMENT_ID = :E"),
                               {{QStringLiteral("ED"), Id(edition)}, {QStringLiteral("E"), etablissement}});
    if (q->IsEmpty()) return {};
    // The stored date is reused, so the reprint bears the day of the original edition and not
    // today's.
    const QDateTime moment = q->Fields(0).AsDateTime();
    return preparer(lignes(etablissement, edition), edition, moment, false, etablissement);
}

// ---- one run ----

EditionFETP::EditionFETP(TdmVisuFichesEcrituresTP& dm, const QString& etablissement, const QDateTime& moment) : dm_(dm) {
    // If this constructor throws, the destructor does not run; that is why the `catch` below calls
    // `liberer` itself.
    TdmMain& main = dm_.dm_;
    // Work the caller left uncommitted is dropped here, so the run starts on a transaction of its
    // own.
    if (main.InTransaction()) main.Rollback();
    // A first pass before any flag or lock is taken, so that an ordinary refusal leaves nothing to
    // undo.
    if (!dm_.ControlerValidationSession(etablissement)) throw ERefusFETP(k262);
    if (!dm_.ControlerDateEdition(etablissement)) throw ERefusFETP(k523);
    if (!dm_.ControlerEncaissementsAModifier(etablissement)) throw ERefusFETP(k887);
    const QStringList etabs = dm_.EtablissementsEcrits(etablissement);
    // The flags of every establishment written in, all or none.
    posting::TdmFichesQuotidiennes drapeaux(main, dm_.ctx_);
    if (!drapeaux.PoserFlagGenAuto(etabs)) throw ERefusFETP(kFlag);
    // Recorded once the flags are held: `liberer` releases what is listed here, and must not
    // release flags belonging to another run.
    flags_ = etabs;
    try {
        trans_ = std::make_unique<TransactionGuard>(main);
        db::Connection& c = main.MyConnection();
        // The receipts first, locked as a correction locks them: none changes until the run ends.
        db::OpenStatement(c, QStringLiteral("SELECT R.ENCAISSEMENT_TP_ID FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS A ON "
                                            "A.ETAB_ID = R.ETAB_ID WHERE R.DATE_VALIDATION IS NULL AND ") +
                                 kDeEtSesAnnexes + QStringLiteral(" FOR UPDATE"),
                          {{QStringLiteral("E"), etablissement}});
        // Checked again now that nothing can change them.
        if (!dm_.ControlerValidationSession(etablissement)) throw ERefusFETP(k262);
        if (!dm_.ControlerDateEdition(etablissement)) throw ERefusFETP(k523);
        if (!dm_.ControlerEncaissementsAModifier(etablissement)) throw ERefusFETP(k887);
        // Read again under the locks, since the list used for the flags was read before them.
        const auto lignes = dm_.lignes(etablissement, -1);
        // An annex whose first bookable line appeared in between has no flag held by this run. The
        // run is refused with the "already in progress" text, and a new attempt will include it.
        for (const auto& l : lignes)
            if (!flags_.contains(l.etablissement)) throw ERefusFETP(kFlag);
        // With nothing to book no sheet is created and the run stays open with no items;
        // `Terminer` would then commit without writing an entry.
        if (!lignes.empty()) {
            edition_ = main.GetNewId();
            items_ = dm_.preparer(lignes, edition_, moment, true, QString());
            // Receipts are collected from the lines kept, for `Terminer` to date them.
            for (const auto& l : lignes) encaissements_.insert(l.encaissement);
        }
    } catch (...) {
        liberer();
        throw;
    }
}

EditionFETP::~EditionFETP() { liberer(); }

// False means that the flags could not be released; the rollback itself has been done by then.
bool EditionFETP::Abandonner() { return liberer(); }

// Shared by cancelling, destruction and a failed constructor, and may be called repeatedly: once
// the flags are handed over, later calls return true at once.
bool EditionFETP::liberer() {
    // Must come first: the flags are released in a transaction of their own, which can start only
    // after the run's has ended and its row locks are gone.
    trans_.reset();  // rolls back unless committed
    if (flags_.isEmpty()) return true;
    // Emptied before the attempt, so a failed release is not tried again by the destructor.
    const QStringList flags = std::exchange(flags_, {});
    // The destructor comes through here, so a standard exception is logged and reported as false
    // instead of being thrown.
    try {
        TransactionGuard t(dm_.dm_);
        posting::TdmFichesQuotidiennes drapeaux(dm_.dm_, dm_.ctx_);
        drapeaux.libereFlagGenAuto(flags);
        t.Commit();
    } catch (const std::exception& e) {
        // The message depends on whether `Terminer` had started, not on whether it succeeded.
        if (generation_)
            dm_.dm_.Log('E', QStringLiteral("LEDRIN : Erreur lors de la génération des écritures : ") + QString::fromUtf8(e.what()),
                        QStringLiteral("TfrmAssistValidFichesEcrituresTP.Executer"));
        else
            dm_.dm_.Log('E',
                        QStringLiteral("LEDRIN : Erreur lors de l'annulation de la génération des écritures : ") +
                            QString::fromUtf8(e.what()),
                        QStringLiteral("TfrmAssistValidFichesEcrituresTP.btCancelClick"));
        return false;
    }
    return true;
}

// Books the prepared items, dates the receipts and commits everything the run wrote since its
// constructor. Sheets, line stamps, entries and dates thus appear together or not at all. The
// flags stay held until `Abandonner` or the destructor.
void EditionFETP::Terminer() {
    // A second call does nothing, whether the first one committed or failed; a failed run has to
    // be built anew.
    if (termine_ || !trans_) return;
    generation_ = true;
    TdmMain& main = dm_.dm_;
    try {
        // One ledger module and one running draft number per establishment, because an annex's
        // line writes entries in two of them.
        std::map<QString, std::unique_ptr<ledger::TdmEcritures>> modules;
        std::map<QString, int> numeros;
        const QString date = dm_.ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"));
        // `i` moves from group to group, not item by item. Items of 10.00 and 20.00 on the same
        // sheet and accounts followed by 5.00 on another credit account give two entries, 30.00
        // and 5.00.
        for (std::size_t i = 0; i < items_.size();) {
            // One entry per run of items on one pair of accounts.
            const TEditionFE& premier = items_[i];
            Currency total;
            std::size_t j = i;
            // Compares neighbours only, so it relies on the sort made by `preparer`. The sheet is
            // part of the test because the reference of the entry names a single sheet.
            for (; j < items_.size() && items_[j].debitId == premier.debitId && items_[j].creditId == premier.creditId &&
                   items_[j].fiche == premier.fiche;
                 ++j)
                total += items_[j].montant;
            auto& module = modules[premier.etablissement];
            if (!module) {
                // A copy of the session with the establishment replaced, so that the module writes
                // in the establishment of the sheet and not in the one of the login.
                SessionContext autre = dm_.ctx_;
                autre.etablissementId = premier.etablissement;
                module = std::make_unique<ledger::TdmEcritures>(main, autre);
                // Read once per establishment, then counted up in memory: with 41 as the highest
                // number, the entries of this run take 42, 43 and so on.
                numeros[premier.etablissement] = module->GetMaxNumeroBrouillard(QLatin1Char('G'));
            }
            const QString reference = QStringLiteral("FE.TP N° ") + QString::number(premier.numeroFiche) +
                                      QStringLiteral(" DU ") + date;
            std::int64_t ecriture = 0;
            try {
                ecriture = module->CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("EN"),
                                                 ++numeros[premier.etablissement]);
            } catch (const db::DbError& x) {
                Lever(x, QStringLiteral("Des écritures sont modifiées par un autre utilisateur. [insertEcritureBrouillard]"));
                throw;
            }
            try {
                // Both lines carry the same total, the first on the debited account and the second
                // on the credited one, so the entry balances.
                module->CreerLigne(ecriture, premier.debitId, false, total, reference, 1);
                module->CreerLigne(ecriture, premier.creditId, true, total, reference, 2);
            } catch (const db::DbError& x) {
                Lever(x, QStringLiteral("Des écritures sont modifiées par un autre utilisateur. [insertLigneEcriture]"));
                throw;
            }
            ecritures_.push_back(ecriture);
            // Jumps to the first item of the next group; `j` is at least `i + 1`, as an item
            // always matches itself.
            i = j;
        }
        // The validation date takes the receipts out of the pending queries, which require it to
        // be NULL. They have been locked since the constructor.
        try {
            for (std::int64_t id : encaissements_)
                db::Run(main.MyConnection(),
                        QStringLiteral("UPDATE ENCAISSEMENTS_TP SET DATE_VALIDATION = :D WHERE ENCAISSEMENT_TP_ID = :R"),
                        {{QStringLiteral("D"), dm_.ctx_.dateTravail}, {QStringLiteral("R"), Id(id)}});
        } catch (const db::DbError& x) {
            Lever(x, QStringLiteral("Encaissement modifié par un autre utilisateur. [majDateValidEncais]"));
            throw;
        }
        trans_->Commit();
        // Set after the commit, so a commit that fails is handled as a refused posting.
        termine_ = true;
    } catch (...) {
        // The entries are about to be rolled back, so their ids must not be left for a caller to
        // read.
        ecritures_.clear();
        trans_.reset();  // a refused posting keeps nothing, at once
        throw;
    }
}

}  // namespace qor::ledrin::online_posting
