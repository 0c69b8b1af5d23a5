// The receivables still to collect carried into the new year: each with its current version moved
// onto the new-year counterpart of its account (pending when no counterpart may carry receivables),
// its litigation editions and the external revenue it was invoiced from; the subdivisions the user
// chose to keep re-created under the former account first.
#include <QHash>
#include <QSet>

#include "framework/main_data_module.h"
#include "platform/db/json_rows.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// A null stays null instead of turning into an empty text, so the new base keeps the difference
// between the two.
db::Value texteOuNul(const db::Field& f) { return f.IsNull() ? db::Value() : db::Value(Droite(f.AsString())); }
// Same rule for values that are not handled as text, such as numbers and dates.
db::Value valeurOuNul(const db::Field& f) { return f.IsNull() ? db::Value() : ValeurChamp(f); }

// An account of the new year: its identifier is what a version is moved onto, its reference is
// what the receivable authorisations are checked against.
struct CompteNouveau {
    std::int64_t id = 0, reference = 0;
};

// What is needed of a previous account to find its counterpart: the establishment limits the
// search, the reference leads to the user's choices and to the former plan, and the subdivision
// flag rules out the last fallback.
struct CompteAncien {
    QString etablissement, numero;
    std::int64_t reference = 0;
    bool subdivise = false;
};

// What the new base keeps of an external revenue of the previous year.
struct RecetteExterieure {
    // Identifier kept unchanged in the new base; 0 is treated as no revenue when a receivable
    // looks one up.
    std::int64_t id = 0;
    QString facture;
    db::Value avoir, service, domaine, activite, compte7, compte4;
    Currency montant;
    db::Value debiteur, adresse, codePostal, ville;
};

// The rows of one table written a set at a time: one statement reads the whole set, sent as one
// bound value, through JSON_TABLE (each column wider than its target, so that the write itself
// refuses what the target cannot hold).
class Lot {
public:
    // The connection is held by reference and must outlive the set. Values are matched to columns
    // by position alone: the first value of a row is read as '$[0]', the second as '$[1]', so a
    // row and its insertion text have to change together.
    Lot(db::Connection& c, QString insertion) : c_(c), insertion_(std::move(insertion)) {}
    void Ajouter(std::initializer_list<db::Value> ligne) { lignes_.Add(ligne); }
    // A set holds a few thousand rows at most (a version's row is a few hundred bytes).
    bool Pleine() const { return lignes_.Count() >= 5000; }
    // An empty set sends nothing. The rows are taken out before the statement runs, leaving the
    // set ready for the next ones. Nothing is written on destruction, so whoever fills a set has
    // to call this once more at the end for the rows that did not make it full.
    void Ecrire() {
        if (lignes_.Empty()) return;
        const QString texte = lignes_.Text();
        lignes_ = db::JsonRows();
        db::Run(c_, insertion_, {{QStringLiteral("lignes"), texte}});
    }

private:
    db::Connection& c_;
    QString insertion_;
    db::JsonRows lignes_;
};

// An external revenue goes in unless the new base holds it already; it keeps no budget operation.
const char* const kInsertionRecettes =
    "INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, ETABLISSEMENT_ID, "
    "EXERCICE, AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, COMPTE_CL4, MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE) "
    "SELECT J.ID, J.FACTURE, NULL, J.ETAB, J.EXERCICE, J.AVOIR, J.SERVICE, J.DOMAINE, J.ACTIVITE, J.CL7, J.CL4, J.MONTANT, "
    "J.DEBITEUR, J.ADRESSE, J.CP, J.VILLE FROM JSON_TABLE(:lignes, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', "
    "FACTURE VARCHAR(4000) PATH '$[1]', ETAB VARCHAR(4000) PATH '$[2]', EXERCICE BIGINT PATH '$[3]', AVOIR BIGINT PATH '$[4]', "
    "SERVICE VARCHAR(4000) PATH '$[5]', DOMAINE VARCHAR(4000) PATH '$[6]', ACTIVITE VARCHAR(4000) PATH '$[7]', "
    "CL7 VARCHAR(4000) PATH '$[8]', CL4 VARCHAR(4000) PATH '$[9]', MONTANT DECIMAL(30,4) PATH '$[10]', "
    "DEBITEUR VARCHAR(4000) PATH '$[11]', ADRESSE VARCHAR(4000) PATH '$[12]', CP VARCHAR(4000) PATH '$[13]', "
    "VILLE VARCHAR(4000) PATH '$[14]')) J WHERE NOT EXISTS (SELECT 1 FROM RECETTES_EXT_RECEPTIONNEES R WHERE "
    "R.RECETTE_EXT_RECEPT_ID = J.ID)";

// A receivable without its recovery order and budget operation, which stay with the previous year.
const char* const kInsertionCreances =
    "INSERT INTO CREANCES (CREANCE_ID, ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, TRIMESTRE_ID, OPERATION_BUDGETAIRE_ID, NUMERO, "
    "EN_ATTENTE, DATE_CREANCE, ORIGINE, NATURE, EXERCICE, COMPTE_RECEPTIONNE, NUMERO_ELEVE, BORDEREAU, ORDRE, NUMERO_SAISIE, "
    "MONTANT_REALISE, FACTURE, ANNEE_SCOLAIRE, ETAB_ELEVE, CONVENTION) SELECT ID, NULL, ETAB, TRIMESTRE, NULL, NUMERO, ATTENTE, "
    "DATE_CREANCE, ORIGINE, NATURE, EXERCICE, RECU, ELEVE, BORDEREAU, ORDRE, SAISIE, REALISE, FACTURE, ANNEE, ETAB_ELEVE, "
    "CONVENTION FROM JSON_TABLE(:lignes, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', ETAB VARCHAR(4000) PATH '$[1]', "
    "TRIMESTRE BIGINT PATH '$[2]', NUMERO VARCHAR(4000) PATH '$[3]', ATTENTE VARCHAR(4000) PATH '$[4]', "
    "DATE_CREANCE DATE PATH '$[5]', ORIGINE VARCHAR(4000) PATH '$[6]', NATURE VARCHAR(4000) PATH '$[7]', "
    "EXERCICE BIGINT PATH '$[8]', RECU VARCHAR(4000) PATH '$[9]', ELEVE VARCHAR(4000) PATH '$[10]', "
    "BORDEREAU BIGINT PATH '$[11]', ORDRE BIGINT PATH '$[12]', SAISIE BIGINT PATH '$[13]', REALISE DECIMAL(30,4) PATH '$[14]', "
    "FACTURE VARCHAR(4000) PATH '$[15]', ANNEE VARCHAR(4000) PATH '$[16]', ETAB_ELEVE VARCHAR(4000) PATH '$[17]', "
    "CONVENTION VARCHAR(4000) PATH '$[18]')) J";

// The current version, current still, without the reception it came from.
const char* const kInsertionVersions =
    "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, COMPTE_CG_ID, CREANCE_ID, RECEPTION_ID, ANNULEE, ARCHIVE, DATE_VERSION, "
    "MONTANT_TOTAL, REFERENCE, DIVISION_ELEVE, DELAI, DEBITEUR, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, NO_VERSION, "
    "RECETTE_EXT_RECEPT_ID, CONSTATATION, DATE_PAIEMENT, COMMENTAIRE, AVENANT, FIN_CONVENTION) SELECT ID, COMPTE, CREANCE, "
    "NULL, ANNULEE, 'N', DATE_VERSION, MONTANT, REFERENCE, DIVISION, DELAI, DEBITEUR, ADRESSE_1, ADRESSE_2, CP, VILLE, NO, "
    "RECEXT, CONSTATATION, DATE_PAIEMENT, COMMENTAIRE, AVENANT, FIN FROM JSON_TABLE(:lignes, '$[*]' COLUMNS ("
    "ID BIGINT PATH '$[0]', COMPTE BIGINT PATH '$[1]', CREANCE BIGINT PATH '$[2]', ANNULEE VARCHAR(4000) PATH '$[3]', "
    "DATE_VERSION DATE PATH '$[4]', MONTANT DECIMAL(30,4) PATH '$[5]', REFERENCE VARCHAR(4000) PATH '$[6]', "
    "DIVISION VARCHAR(4000) PATH '$[7]', DELAI DATETIME PATH '$[8]', DEBITEUR VARCHAR(4000) PATH '$[9]', "
    "ADRESSE_1 VARCHAR(4000) PATH '$[10]', ADRESSE_2 VARCHAR(4000) PATH '$[11]', CP VARCHAR(4000) PATH '$[12]', "
    "VILLE VARCHAR(4000) PATH '$[13]', NO BIGINT PATH '$[14]', RECEXT BIGINT PATH '$[15]', CONSTATATION BIGINT PATH '$[16]', "
    "DATE_PAIEMENT DATE PATH '$[17]', COMMENTAIRE VARCHAR(4000) PATH '$[18]', AVENANT BIGINT PATH '$[19]', "
    "FIN VARCHAR(4000) PATH '$[20]')) J";

// The edition and its stage keep their previous identifiers; the letter arrives already translated
// to the new year's identifier, or null.
const char* const kInsertionEditions =
    "INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION, "
    "LETTRE_RELANCE_ID) SELECT ID, CREANCE, ETAPE, DATE_EDITION, LETTRE FROM JSON_TABLE(:lignes, '$[*]' COLUMNS ("
    "ID BIGINT PATH '$[0]', CREANCE BIGINT PATH '$[1]', ETAPE BIGINT PATH '$[2]', DATE_EDITION DATE PATH '$[3]', "
    "LETTRE BIGINT PATH '$[4]')) J";

}  // namespace

// Swaps the leading digits and keeps the rest: "46213" with root "4621" replaced by "4631" gives
// "46313". Only the length of the old root is used, so the caller must pass a number that begins
// with it. A number no longer than the old root comes back as the new root alone.
QString RemplacerRacine(const QString& numero, const QString& ancienneRacine, const QString& nouvelleRacine) {
    return nouvelleRacine + numero.mid(ancienneRacine.size());
}

// Reads the subdivided accounts the establishment has under the reference numbered courant in the
// previous base, and creates each in the new base with its root changed to ancien. The new
// accounts take the reference of the root account found in the new year, not the one they had
// before.
void TdmAssistBasculementLedrin::SubdivCompteExAnt(const QString& etablissement, const QString& courant,
                                                   const QString& ancien) {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertCompteCG"));
    auto sub = db::OpenStatement(ConnexionPour(QStringLiteral("qrSubdivOLD")),
                                 QStringLiteral("SELECT C.NUMERO, C.LIBELLE FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN R ON "
                                                "R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :e AND "
                                                "C.SUBDIVISION = 'O' AND R.NUMERO = :n ORDER BY R.NUMERO, C.NUMERO"),
                                 {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), courant}});
    // Nothing subdivided under this reference, so the root account need not be looked up.
    if (sub->Eof()) return;
    std::int64_t reference = 0, racine = 0;
    // Without the former account's root in the new year, no subdivision is made.
    if (!CompteCGNouvBase(etablissement, ancien + QLatin1Char('0'), reference, racine)) return;
    for (sub->First(); !sub->Eof(); sub->Next()) {
        const QString numero = RemplacerRacine(Droite(sub->Fields(0).AsString()), courant, ancien);
        std::int64_t r = 0, id = 0;
        // An account already present under that number is left as it is, so repeating the call
        // does not create it twice.
        if (CompteCGNouvBase(etablissement, numero, r, id)) continue;
        // Unlike the copied rows, which keep their identifiers, these accounts are new and draw
        // one. MaxIdCopie follows it too, as it does for the identifiers written by MAJCreances.
        id = annee_.Main().GetNewId();
        MaxIdCopie = std::max(MaxIdCopie, id);
        const QString libelle = Droite(sub->Fields(1).AsString());
        // The class is the first digit of the new number: "46313" goes in class 4. Since that
        // digit is taken after the root is replaced, it follows the former account's class.
        db::Run(nouvelle,
                QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, COMPTE_LIAISON, "
                               "NUMERO, LIBELLE, SUBDIVISION, CLASSE) VALUES (:id, :e, :r, NULL, :n, :l, 'O', :c)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("r"), static_cast<long long>(reference)},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("l"), libelle},
                 {QStringLiteral("c"), numero.left(1)}});
    }
}

// Loads the accounts, authorisations and external revenues of both bases into memory, then reads
// the receivables in one pass and writes them by sets, and finishes with the litigation editions
// of those carried. NomenclatureReference and CreancesSoldees are read here and must be set
// beforehand. The kept subdivisions have to be created before the new accounts are loaded:
// otherwise the receivables on them would find no counterpart and be marked pending.
void TdmAssistBasculementLedrin::MAJCreances(const std::vector<TCptesSubdivises>& subdivisions) {
    for (const TCptesSubdivises& s : subdivisions)
        if (s.Reconduire == QLatin1String("Oui")) SubdivCompteExAnt(s.Etablissement, s.CompteExEnCours, s.CompteExAnt);

    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrCreancesOLD"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertCreance"));

    // What the correspondence reads, once: the new accounts, the references that may carry
    // receivables, the previous accounts and plan, the previous non-subdivided CREAG accounts.
    QHash<QString, CompteNouveau> nouveaux;
    {
        // Keyed by establishment and number, as in "E1|46313", because the same account number can
        // exist in several establishments.
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT ETABLISSEMENT_ID, NUMERO, COMPTE_CG_ID, COMPTE_REFERENCE_ID "
                                                            "FROM COMPTES_CG"));
        for (q->First(); !q->Eof(); q->Next())
            nouveaux.insert(Droite(q->Fields(0).AsString()) + QLatin1Char('|') + Droite(q->Fields(1).AsString()),
                            {q->Fields(2).AsLargeInt(), q->Fields(3).AsLargeInt()});
    }
    // Authorisations are held by reference account, not by account: one entry covers every account
    // under that reference. A reference may be in both sets.
    QSet<std::int64_t> creet, creag;
    {
        auto q = db::OpenStatement(nouvelle, QStringLiteral("SELECT COMPTE_REFERENCE_ID, AUTORISATION_ID FROM AUTORISE_COMPTE "
                                                            "WHERE AUTORISATION_ID IN ('CREET', 'CREAG')"));
        for (q->First(); !q->Eof(); q->Next())
            (q->Fields(1).AsString() == QLatin1String("CREET") ? creet : creag).insert(q->Fields(0).AsLargeInt());
    }
    // An establishment that is its own agency. If there are several, the comparison sorts as 0 for
    // the letter 'A' and so puts it first, then the lowest identifier decides.
    const QString agence = Droite(db::ScalarString(
        ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = AGENCE_ID "
                                 "ORDER BY LETTRE_ENCAISSEMENTS <> 'A', ETABLISSEMENT_ID")));
    QHash<std::int64_t, CompteAncien> anciens;
    // Without the reference nomenclature this map stays empty and no counterpart is sought: every
    // receivable carried is then pending and keeps the received account number it had stored.
    if (NomenclatureReference) {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, COMPTE_REFERENCE_ID, "
                                                            "SUBDIVISION FROM COMPTES_CG"));
        for (q->First(); !q->Eof(); q->Next())
            anciens.insert(q->Fields(0).AsLargeInt(),
                           {Droite(q->Fields(1).AsString()), Droite(q->Fields(2).AsString()), q->Fields(3).AsLargeInt(),
                            q->Fields(4).AsString() == QLatin1String("O")});
    }
    // The number of the reference account each previous reference continues.
    QHash<std::int64_t, QString> numeroExAnt;
    {
        // The inner join leaves out a reference that continues none; the search below then falls
        // back on the account's own number.
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, X.NUMERO FROM COMPTES_REFERENCES_PLAN R "
                                                            "JOIN COMPTES_REFERENCES_PLAN X ON X.COMPTE_REFERENCE_ID = "
                                                            "R.COMPTE_EX_ANT"));
        for (q->First(); !q->Eof(); q->Next()) numeroExAnt.insert(q->Fields(0).AsLargeInt(), Droite(q->Fields(1).AsString()));
    }
    // exAnt is the reference this one continues, 0 when it has none.
    struct LigneCreag {
        std::int64_t reference, exAnt;
        QString numero;
    };
    std::vector<LigneCreag> listeCreag;
    {
        // Grouping folds the same account held by several establishments into one line. The order
        // by number matters: the search by reference takes the first match, hence the lowest
        // number.
        auto q = db::OpenStatement(
            ancienne,
            QStringLiteral("SELECT C.COMPTE_REFERENCE_ID, COALESCE(R.COMPTE_EX_ANT, 0), C.NUMERO FROM COMPTES_CG C JOIN "
                           "COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID JOIN AUTORISE_COMPTE A ON "
                           "A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'CREAG' WHERE "
                           "C.SUBDIVISION <> 'O' GROUP BY C.COMPTE_REFERENCE_ID, R.COMPTE_EX_ANT, C.NUMERO ORDER BY C.NUMERO"));
        for (q->First(); !q->Eof(); q->Next())
            listeCreag.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(), Droite(q->Fields(2).AsString())});
    }
    // The pointer returned points into listeCreag, which no longer grows once this is in use.
    auto premiereCreag = [&](std::int64_t reference) -> const LigneCreag* {
        for (const LigneCreag& l : listeCreag)
            if (l.reference == reference) return &l;
        return nullptr;
    };
    // The new-year account a previous account's receivables go onto; 0 when none may carry them.
    auto correspondant = [&](std::int64_t compte) -> std::int64_t {
        const auto a = anciens.constFind(compte);
        if (a == anciens.constEnd()) return 0;
        QString numero;
        bool ligne = false;
        // The first choice matching both reference and establishment is taken. From "4621" to
        // "4631", account "46213" goes to "46313" when its subdivisions are kept, and to the root
        // "46310" when they are not.
        for (const TCptesSubdivises& s : subdivisions) {
            if (s.CompteExEnCoursId != a->reference || s.Etablissement != a->etablissement) continue;
            numero = s.Reconduire != QLatin1String("Oui") ? s.CompteExAnt + QLatin1Char('0')
                                                          : RemplacerRacine(a->numero, s.CompteExEnCours, s.CompteExAnt);
            ligne = true;
            break;
        }
        // An account with no choice goes by the number of the reference it continues, or by its
        // own number if there is none.
        if (!ligne) numero = numeroExAnt.value(a->reference, a->numero);
        auto trouve = nouveaux.constFind(a->etablissement + QLatin1Char('|') + numero);
        // Last attempt, for accounts that are not subdivided. With reference 7 listed as "4621"
        // and continuing reference 3 listed as "4631", the number tried is "46310"; if 3 is not
        // listed it is "46210"; if 7 is not listed either, the account's own number.
        if (trouve == nouveaux.constEnd() && !a->subdivise && !listeCreag.empty()) {
            QString n = a->numero;
            if (const LigneCreag* l = premiereCreag(a->reference)) {
                n = l->numero + QLatin1Char('0');
                if (l->exAnt)
                    if (const LigneCreag* x = premiereCreag(l->exAnt)) n = x->numero + QLatin1Char('0');
            }
            trouve = nouveaux.constFind(a->etablissement + QLatin1Char('|') + n);
        }
        if (trouve == nouveaux.constEnd()) return 0;
        // CREET is enough for any establishment, while CREAG counts for the agency's own accounts
        // and no others.
        const bool autorise = creet.contains(trouve->reference) || (a->etablissement == agence && creag.contains(trouve->reference));
        return autorise ? trouve->id : 0;
    };

    // The external revenues of the receivables, by establishment, exercise and invoice: the first of
    // each, with what the new base keeps of it.
    QHash<QString, RecetteExterieure> recettesExt;
    {
        auto q = db::OpenStatement(ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID, EXERCICE, FACTURE, RECETTE_EXT_RECEPT_ID, "
                                                            "AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, COMPTE_CL4, "
                                                            "MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE "
                                                            "FROM RECETTES_EXT_RECEPTIONNEES ORDER BY RECETTE_EXT_RECEPT_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            // The receivables build the same key, in the same order and with the same separator,
            // to find their revenue; a change here has to be made there too.
            const QString cle = Droite(q->Fields(0).AsString()) + QLatin1Char('|') + q->Fields(1).AsString() + QLatin1Char('|') +
                                Droite(q->Fields(2).AsString());
            // Rows come by identifier, so of several revenues sharing a key the one with the
            // lowest identifier is kept.
            if (recettesExt.contains(cle)) continue;
            recettesExt.insert(cle, {q->Fields(3).AsLargeInt(), Droite(q->Fields(2).AsString()), valeurOuNul(q->Fields(4)),
                                     texteOuNul(q->Fields(5)), texteOuNul(q->Fields(6)), texteOuNul(q->Fields(7)),
                                     texteOuNul(q->Fields(8)), texteOuNul(q->Fields(9)), q->Fields(10).AsCurrency(),
                                     texteOuNul(q->Fields(11)), texteOuNul(q->Fields(12)), texteOuNul(q->Fields(13)),
                                     texteOuNul(q->Fields(14))});
        }
    }
    // A set of the identifiers as decimal text, which is why the receivable's number is turned
    // into text before the lookup.
    const QSet<QString> soldees(CreancesSoldees.begin(), CreancesSoldees.end());

    // The rows go in by sets, the external revenues of a set before its receivables.
    Lot recettes(nouvelle, QLatin1String(kInsertionRecettes)), creances(nouvelle, QLatin1String(kInsertionCreances)),
        versions(nouvelle, QLatin1String(kInsertionVersions));
    // Versions go last because each names its receivable by identifier.
    const auto ecrire = [&] {
        recettes.Ecrire();
        creances.Ecrire();
        versions.Ecrire();
    };
    // Spans all the sets, not just the current one. The existence test in the insertion looks at
    // the table, not at the other rows of the same set, so a revenue added twice to one set would
    // get past it.
    QSet<std::int64_t> recettesPortees;

    // The receivables with their current version, read in one pass.
    auto q = db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT C.CREANCE_ID, C.ETABLISSEMENT_ID, C.TRIMESTRE_ID, C.NUMERO, C.DATE_CREANCE, C.ORIGINE, C.NATURE, "
                       "C.EXERCICE, C.COMPTE_RECEPTIONNE, C.NUMERO_ELEVE, C.BORDEREAU, C.ORDRE, C.NUMERO_SAISIE, "
                       "C.MONTANT_REALISE, C.FACTURE, C.ANNEE_SCOLAIRE, C.ETAB_ELEVE, C.CONVENTION, "
                       "V.VERSION_CREANCE_ID, V.COMPTE_CG_ID, V.ANNULEE, V.DATE_VERSION, V.MONTANT_TOTAL, V.REFERENCE, "
                       "V.DIVISION_ELEVE, V.DELAI, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, V.NO_VERSION, "
                       "V.RECETTE_EXT_RECEPT_ID, V.CONSTATATION, V.DATE_PAIEMENT, V.COMMENTAIRE, V.AVENANT, V.FIN_CONVENTION "
                       "FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                       "E.COMPTA_GENE = 'O' JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = (SELECT MIN(W.VERSION_CREANCE_ID) "
                       "FROM VERSIONS_CREANCES W WHERE W.CREANCE_ID = C.CREANCE_ID AND W.ARCHIVE = 'N' AND W.ANNULEE = 'N') "
                       "WHERE C.MONTANT_REALISE <> V.MONTANT_TOTAL ORDER BY C.CREANCE_ID"));
    std::vector<std::int64_t> portees;
    // Each receivable comes once, joined to the lowest-numbered of its versions that is neither
    // archived nor cancelled; one with no such version is not read at all. The comparison is a
    // plain difference, so a receivable collected beyond its total is carried as well.
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt();
        if (soldees.contains(QString::number(id))) continue;
        const QString etab = Droite(q->Fields(1).AsString());
        // A version without an account becomes 0, which is looked up like any other identifier and
        // normally finds nothing, leaving the receivable pending.
        const std::int64_t compteAncien = q->Fields(19).IsNull() ? 0 : q->Fields(19).AsLargeInt();
        const std::int64_t compte = NomenclatureReference ? correspondant(compteAncien) : 0;
        const bool enAttente = compte == 0;
        db::Value recu = texteOuNul(q->Fields(8));
        // The version of a pending receivable is written with no account, so the previous
        // account's number is noted on the receivable itself. It replaces the stored one only if
        // that account belongs to the same establishment and has a number.
        if (enAttente) {
            const auto a = anciens.constFind(compteAncien);
            if (a != anciens.constEnd() && a->etablissement == etab && !a->numero.isEmpty()) recu = a->numero;
        }
        // A seven-character number loses its first two: "0512345" becomes "12345". Other lengths
        // pass unchanged.
        QString eleve = Droite(q->Fields(9).AsString());
        if (eleve.size() == 7) eleve = eleve.mid(2);
        const QString facture = Droite(q->Fields(14).AsString());
        // The external revenue the receivable was invoiced from goes in before it (once, when two
        // receivables share their invoice).
        std::int64_t recetteCarried = 0;
        // Without an invoice there is nothing to search by, and the version then loses its link to
        // an external revenue.
        if (!facture.isEmpty()) {
            const auto r = recettesExt.constFind(etab + QLatin1Char('|') + q->Fields(7).AsString() + QLatin1Char('|') + facture);
            if (r != recettesExt.constEnd() && r->id) {
                if (!recettesPortees.contains(r->id)) {
                    recettesPortees.insert(r->id);
                    recettes.Ajouter({static_cast<long long>(r->id), r->facture, etab, valeurOuNul(q->Fields(7)), r->avoir,
                                      r->service, r->domaine, r->activite, r->compte7, r->compte4, r->montant, r->debiteur,
                                      r->adresse, r->codePostal, r->ville});
                }
                MaxIdCopie = std::max(MaxIdCopie, r->id);
                // Set even when an earlier receivable already brought the revenue, so that every
                // version sharing the invoice can keep its link.
                recetteCarried = r->id;
            }
        }
        MaxIdCopie = std::max(MaxIdCopie, id);
        // Nineteen values in the order of '$[0]' to '$[18]'. The pending flag is 'O' exactly when
        // the version gets no account, and an empty invoice is written as null.
        creances.Ajouter({static_cast<long long>(id), etab, valeurOuNul(q->Fields(2)), texteOuNul(q->Fields(3)),
                          enAttente ? QStringLiteral("O") : QStringLiteral("N"), valeurOuNul(q->Fields(4)),
                          valeurOuNul(q->Fields(5)), texteOuNul(q->Fields(6)), valeurOuNul(q->Fields(7)), recu,
                          q->Fields(9).IsNull() ? db::Value() : db::Value(eleve), valeurOuNul(q->Fields(10)),
                          valeurOuNul(q->Fields(11)), valeurOuNul(q->Fields(12)), q->Fields(13).AsCurrency(),
                          facture.isEmpty() ? db::Value() : db::Value(facture), texteOuNul(q->Fields(15)),
                          texteOuNul(q->Fields(16)), texteOuNul(q->Fields(17))});
        const std::int64_t version = q->Fields(18).AsLargeInt();
        // The version keeps its external revenue only when that revenue came along with it.
        const std::int64_t rxVersion = q->Fields(32).IsNull() ? 0 : q->Fields(32).AsLargeInt();
        // The link needs both sides to agree: if the version names revenue 88 but the invoice led
        // to 75, the field is left null, since 88 was not brought along by this receivable. A null
        // account goes with the pending flag above.
        versions.Ajouter({static_cast<long long>(version), compte ? db::Value(static_cast<long long>(compte)) : db::Value(),
                          static_cast<long long>(id), Droite(q->Fields(20).AsString()), valeurOuNul(q->Fields(21)),
                          q->Fields(22).AsCurrency(), texteOuNul(q->Fields(23)), texteOuNul(q->Fields(24)),
                          valeurOuNul(q->Fields(25)), texteOuNul(q->Fields(26)), texteOuNul(q->Fields(27)),
                          texteOuNul(q->Fields(28)), texteOuNul(q->Fields(29)), texteOuNul(q->Fields(30)),
                          valeurOuNul(q->Fields(31)),
                          rxVersion > 0 && rxVersion == recetteCarried ? db::Value(static_cast<long long>(rxVersion))
                                                                       : db::Value(),
                          valeurOuNul(q->Fields(33)), valeurOuNul(q->Fields(34)), texteOuNul(q->Fields(35)),
                          valeurOuNul(q->Fields(36)), texteOuNul(q->Fields(37))});
        MaxIdCopie = std::max(MaxIdCopie, version);
        portees.push_back(id);
        // Testing the receivables is enough: each adds one version and at most one revenue, so the
        // other two sets are never larger. All three are written together to keep their order.
        if (creances.Pleine()) ecrire();
    }
    // The long read is closed before the letters, stages and editions are read on the same
    // connection.
    q.reset();
    // Writes the last, partly filled sets. It must come before the editions, which refer to these
    // receivables.
    ecrire();

    // The litigation editions of the receivables carried; a letter the new year does not hold (or
    // none, 0) is left empty.
    if (portees.empty()) return;
    // The editions are read for every receivable and filtered against this set.
    const QSet<std::int64_t> carried(portees.begin(), portees.end());
    // A letter goes by its label: the new year's letter of the same label, whichever its identifier.
    QHash<std::int64_t, std::int64_t> lettres;
    {
        // Two steps: label to new identifier, then previous identifier to new one. If letter 4 and
        // the new year's letter 9 share a label, 4 maps to 9. A label absent from the new year
        // leaves no entry, and one held by several new letters keeps the last read.
        QHash<QString, std::int64_t> parLibelle;
        auto l = db::OpenStatement(nouvelle, QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE FROM LETTRES_RELANCES"));
        for (l->First(); !l->Eof(); l->Next()) parLibelle.insert(Droite(l->Fields(1).AsString()), l->Fields(0).AsLargeInt());
        auto o = db::OpenStatement(ancienne, QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE FROM LETTRES_RELANCES"));
        for (o->First(); !o->Eof(); o->Next())
            if (const auto it = parLibelle.constFind(Droite(o->Fields(1).AsString())); it != parLibelle.constEnd())
                lettres.insert(o->Fields(0).AsLargeInt(), *it);
    }
    // The litigation stages the editions name go in first.
    {
        // All stages are copied with their identifiers unchanged, because the editions below carry
        // over the stage identifier without translating it.
        Copie etapes;
        etapes.table = QStringLiteral("ETAPES_CONTENTIEUX");
        etapes.colonnes = {QStringLiteral("ETAPE_CONTENTIEUX_ID"), QStringLiteral("LIBELLE")};
        etapes.source = QStringLiteral("SELECT ETAPE_CONTENTIEUX_ID, LIBELLE FROM ETAPES_CONTENTIEUX ORDER BY ETAPE_CONTENTIEUX_ID");
        etapes.ignorees = {1062};
        std::int64_t sansEffet = 0;
        Copier(ancienne, nouvelle, etapes, sansEffet);
    }
    Lot editions(nouvelle, QLatin1String(kInsertionEditions));
    auto ed = db::OpenStatement(ancienne, QStringLiteral("SELECT EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                                                         "DATE_EDITION, LETTRE_RELANCE_ID FROM EDITIONS_CONTENTIEUX "
                                                         "ORDER BY CREANCE_ID, ETAPE_CONTENTIEUX_ID"));
    for (ed->First(); !ed->Eof(); ed->Next()) {
        if (!carried.contains(ed->Fields(1).AsLargeInt())) continue;
        // No letter and letter 0 are treated alike, and both end as null in the new base.
        const std::int64_t lettre = ed->Fields(4).IsNull() ? 0 : ed->Fields(4).AsLargeInt();
        const std::int64_t id = ed->Fields(0).AsLargeInt();
        editions.Ajouter({static_cast<long long>(id), static_cast<long long>(ed->Fields(1).AsLargeInt()),
                          ed->Fields(2).AsInteger(), valeurOuNul(ed->Fields(3)),
                          lettre >= 1 && lettres.contains(lettre) ? db::Value(static_cast<long long>(lettres.value(lettre)))
                                                                  : db::Value()});
        MaxIdCopie = std::max(MaxIdCopie, id);
        // This set can be written on its own, since the receivables and stages its rows name are
        // already in the new base.
        if (editions.Pleine()) editions.Ecrire();
    }
    editions.Ecrire();
}

}  // namespace qor::torvane::rollover
