// Daily receipt sheets: the tree, the grids, the checks, the flags, the sheets and their posting.
#include "ledrin/receipts/posting/daily_sheets.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "framework/main_data_module.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/ledger_errors.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::posting {

namespace {

// PoserFlagGenAuto tests and sets this flag and libereFlagGenAuto frees it, so both have to use
// the same value.
const QString kFlagE = QStringLiteral("E");

QString L(const char* s) { return QString::fromUtf8(s); }
// Ids are bound as long long on each platform, whichever integer type std::int64_t stands for
// there.
long long id(std::int64_t v) { return static_cast<long long>(v); }

// " IN (:p0, :p1, ...)" over the values, bound into `valeurs`; an always-false test when empty.
QString Dans(const QString& colonne, const QStringList& liste, const QString& prefixe, db::NamedValues& valeurs) {
    // Two lists in one statement need different prefixes: with "u" and "p" the names :u0 and :p0
    // do not meet in the shared `valeurs`.
    return db::InCondition(colonne, prefixe, liste, valeurs);
}

QString DansIds(const QString& colonne, const std::vector<std::int64_t>& ids, const QString& prefixe,
                db::NamedValues& valeurs) {
    return db::InCondition(colonne, prefixe, ids, valeurs);
}

// The receivable version a line is read with: the current one while it is pending, the one it was
// posted on afterwards.
const char* const kJointureVersion =
    " LEFT JOIN CREANCES CR ON CR.CREANCE_ID = L.CREANCE_ID"
    " LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND ((L.FICHE_ETAB_ID IS NULL AND V.ARCHIVE = 'N') "
    "OR (L.FICHE_ETAB_ID IS NOT NULL AND V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID))"
    " LEFT JOIN COMPTES_CG CC ON CC.COMPTE_CG_ID = CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END ";
// Largest number of ids put in one UPDATE. 1,200 ids make three statements, of 500, 500 and 200.
constexpr std::size_t kParLot = 500;

// A line without a receivable carries its own reference; otherwise the reference is that of the
// version chosen by kJointureVersion, so the two fragments go together in a query.
const char* const kReference = "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END";

// `parent` is an index into the vector being built, with -1 for the root. Nodes are only appended,
// so an index stays valid.
TNoeudFQE Noeud(int niveau, const QString& libelle, int parent) {
    TNoeudFQE n;
    n.niveau = niveau;
    n.libelle = libelle;
    n.parent = parent;
    return n;
}

// Translates a duplicate key or a conflict into EDBMAJDeadLock, and returns normally for any other
// error. Callers must therefore follow it with `throw;`, or that other error would be lost.
void Lever(const db::DbError& e, const char* texte) {
    if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbConflict*>(&e))
        throw EDBMAJDeadLock(L(texte));
}

}  // namespace

EFlagFQE::EFlagFQE() : EQorError(ledger::msg::FlagE) {}

// Padding gives the fields fixed widths, so comparing two keys as text compares field after field:
// kind, establishment, split mark, debit, credit, receipt, line. Receipt 7 becomes "    7" and 12
// becomes "   12"; a space sorts before a digit, so 7 comes first, which unpadded text would not
// give. A value longer than its width is not cut and would shift the fields after it.
QString CleEditionFQE(const TEditionFQE& i) {
    return QString::number(i.pourOrdre) + i.etablissement.leftJustified(8) + QString::number(i.eclate) +
           i.debit.trimmed().leftJustified(15) + i.credit.trimmed().leftJustified(15) +
           QString::number(i.numeroEncaissement).rightJustified(5) + QString::number(i.ligne).rightJustified(20);
}

// Merges neighbours only, so the items must arrive sorted as preparer leaves them. Items of 10 and
// 5 on the same debit and credit, followed by one of 3 on another credit, give two entries, of 15
// and 3. The establishment and the reference are those of the first item of each group.
std::vector<TEcritureFQE> GrouperEcritures(const std::vector<TEditionFQE>& items) {
    std::vector<TEcritureFQE> r;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TEditionFQE& it = items[i];
        if (i > 0 && items[i - 1].debitId == it.debitId && items[i - 1].creditId == it.creditId) {
            r.back().montant += it.montant;
            continue;
        }
        TEcritureFQE e;
        e.etablissement = it.etablissement;
        e.debitId = it.debitId;
        e.creditId = it.creditId;
        e.montant = it.montant;
        e.reference = it.pourOrdre ? QStringLiteral("FQE Pour Ordre") : L("FQE n° ") + QString::number(it.numeroFiche);
        r.push_back(e);
    }
    return r;
}

// A row of the edition query.
struct TdmFichesQuotidiennes::Ligne {
    // A `jumeleId` or `trsrvId` of 0 means that the query found no such account. A `version` of 0
    // means a line without a receivable version, which preparer writes back as NULL.
    std::int64_t ligne = 0, creditId = 0, debitId = 0, jumeleId = 0, trsrvId = 0, version = 0, encaissement = 0;
    QString etablissement, reference, tireur, debit, credit, creance, jumele, trsrv, patronyme, ville,
        etablissementDebit, patronymeSupport, villeSupport;
    Currency montant;
    QDate dateSaisie;
    // `ordinaire` is 1 when the account paid into belongs to the establishment itself. With 0 the
    // line becomes two items, one for each establishment. "Pour ordre" rows are selected with 1.
    int pourOrdre = 0, ordinaire = 1, numero = 0;
};

// An empty establishment list means no restriction: the queries that use it then leave out the
// condition. `dm` is kept by reference or copied as the class declares, and it serves each query
// made here.
TdmFichesQuotidiennes::TdmFichesQuotidiennes(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

TdmFichesQuotidiennes::~TdmFichesQuotidiennes() = default;

// Gives the tree as a flat vector in which a parent comes before its children. The finished sheets
// are read in one sorted pass, and a new node is opened whenever the edition, the establishment or
// the sheet changes.
std::vector<TNoeudFQE> TdmFichesQuotidiennes::ConstruireArbre() {
    std::vector<TNoeudFQE> r;
    try {
        dm_.LectureCoherente([&] {
            // The fixed nodes come first because their indexes are written as literals: 0 is the
            // root and 1 the pending branch.
            r.push_back(Noeud(0, QStringLiteral("FQE"), -1));
            r.push_back(Noeud(1, QStringLiteral("En attente"), 0));
            TNoeudFQE enc = Noeud(2, QStringLiteral("Encaissement"), 1);
            // OuvrirGrille recognises the pending ordinary receipts by this number 0, and takes
            // the other level-2 pending node as the "pour ordre" one.
            enc.numero = 0;
            r.push_back(enc);
            r.push_back(Noeud(2, QStringLiteral("Encaissement pour ordre"), 1));
            db::NamedValues v;
            // The ORDER BY is what makes the breaks below work. Rows of one edition or
            // establishment that were not next to each other would open the same node several
            // times.
            const QString sql =
                QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_EDITION, EDITION_ID "
                               "FROM FICHES_ENCAISSEMENTS WHERE DATE_EDITION IS NOT NULL AND TYPE IN ('FQE', 'FQEPO')") +
                (etablissements_.isEmpty() ? QString()
                                           : QStringLiteral(" AND ") + Dans(QStringLiteral("ETABLISSEMENT_ID"),
                                                                            etablissements_, QStringLiteral("e"), v)) +
                QStringLiteral(" ORDER BY EDITION_ID DESC, ETABLISSEMENT_ID, TYPE, NUMERO DESC");
            auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
            int noeudEdition = -1, noeudEtab = -1;
            std::int64_t edition = -1;
            QString etab, typePrec;
            int numPrec = -2;
            for (; !q->Eof(); q->Next()) {
                const std::int64_t ed = q->Fields(5).AsLargeInt();
                const QString e = q->Fields(1).AsString().trimmed();
                const QDateTime date = q->Fields(4).AsDateTime();
                // A new edition also forgets the establishment, so that one present in two
                // editions gets a node under each. The node index is tested too, so the first row
                // opens a node whatever its id.
                if (ed != edition || noeudEdition < 0) {
                    TNoeudFQE n = Noeud(1, L("Edité le ") + date.date().toString(QStringLiteral("dd/MM/yyyy")), 0);
                    n.dateEdition = date;
                    n.edition = ed;
                    r.push_back(n);
                    noeudEdition = static_cast<int>(r.size()) - 1;
                    edition = ed;
                    etab.clear();
                    noeudEtab = -1;
                }
                if (e != etab || noeudEtab < 0) {
                    TNoeudFQE n = Noeud(2, QStringLiteral("Etablissement ") + e, noeudEdition);
                    n.etablissement = e;
                    n.dateEdition = date;
                    n.edition = ed;
                    r.push_back(n);
                    noeudEtab = static_cast<int>(r.size()) - 1;
                    etab = e;
                    // Makes the first sheet of the new establishment differ from the previous row,
                    // even when number and type are the same.
                    numPrec = -2;
                }
                const QString type = q->Fields(3).AsString().trimmed();
                const int numero = q->Fields(2).AsInteger();
                // Rows with the same number and type under one establishment show as one node, the
                // first read. Numbers 12, 12 and 11 of one type give two nodes.
                if (numero == numPrec && type == typePrec) continue;
                numPrec = numero;
                typePrec = type;
                TNoeudFQE n = Noeud(3,
                                    type == QLatin1String("FQEPO") ? QStringLiteral("Pour Ordre")
                                                                   : L("FQE n° ") + QString::number(numero),
                                    noeudEtab);
                n.fiche = q->Fields(0).AsLargeInt();
                n.etablissement = e;
                // A "pour ordre" sheet is shown without a number and carries 0 whatever the row
                // holds.
                n.numero = type == QLatin1String("FQEPO") ? 0 : numero;
                n.type = type;
                n.dateEdition = date;
                n.edition = ed;
                r.push_back(n);
            }
        });
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors de la création de l'arbre des FQE : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmFichesQuotidiennes.ConstruireArbre"));
        throw;
    }
    return r;
}

// Fills the grid for any node of the tree and returns whether at least one row was read. Each
// output pointer may be null: the rows are still read and summed, so a caller can ask for the
// total alone.
bool TdmFichesQuotidiennes::OuvrirGrille(const TNoeudFQE& noeud, std::vector<TLigneFicheFQE>* fiches,
                                         std::vector<TLigneEncaisFQE>* lignes, Currency* total) {
    Currency somme;
    bool lignesVues = false;
    if (fiches) fiches->clear();
    if (lignes) lignes->clear();
    dm_.LectureCoherente([&] {
        db::NamedValues v;
        // Sheets are listed for the root and for an edition or one of its establishments. A
        // pending node, whose edition is negative, and a single sheet at level 3 go on to the line
        // views.
        const bool vueFiches = noeud.niveau == 0 || (noeud.niveau <= 2 && noeud.edition >= 0);
        if (vueFiches) {
            // FICHE_ETAB_ID holds the sheet's id as text while FICHE_AGENCE_ID is compared as a
            // number, hence the CAST on one side only. The second test counts the lines that reach
            // the sheet as the support's, and COALESCE gives 0 for a sheet without lines.
            QString sql = QStringLiteral(
                "SELECT F.FICHE_ENCAISSEMENT_ID, F.DATE_EDITION, F.ETABLISSEMENT_ID, "
                "(SELECT COALESCE(SUM(L.MONTANT), 0) FROM LIGNES_ENCAISSEMENTS L WHERE L.FICHE_ETAB_ID = "
                "CAST(F.FICHE_ENCAISSEMENT_ID AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_unicode_ci OR "
                "L.FICHE_AGENCE_ID = F.FICHE_ENCAISSEMENT_ID), F.NUMERO, F.TYPE "
                "FROM FICHES_ENCAISSEMENTS F WHERE F.DATE_EDITION IS NOT NULL AND F.TYPE IN ('FQE', 'FQEPO')");
            // The conditions add up with the level: the root keeps all the editions, level 1 one
            // edition, level 2 one establishment of it.
            if (noeud.niveau >= 1) {
                sql += QStringLiteral(" AND F.EDITION_ID = :ed");
                v.push_back({QStringLiteral("ed"), id(noeud.edition)});
            }
            if (noeud.niveau == 2) {
                sql += QStringLiteral(" AND F.ETABLISSEMENT_ID = :et");
                v.push_back({QStringLiteral("et"), noeud.etablissement});
            }
            if (!etablissements_.isEmpty())
                sql += QStringLiteral(" AND ") + Dans(QStringLiteral("F.ETABLISSEMENT_ID"), etablissements_,
                                                      QStringLiteral("u"), v);
            sql += QStringLiteral(" ORDER BY F.DATE_EDITION DESC, F.ETABLISSEMENT_ID, F.NUMERO DESC");
            for (auto q = db::OpenStatement(dm_.MyConnection(), sql, v); !q->Eof(); q->Next()) {
                TLigneFicheFQE f{q->Fields(0).AsLargeInt(), q->Fields(1).AsDateTime(), q->Fields(2).AsString().trimmed(),
                                 q->Fields(5).AsString().trimmed(), q->Fields(3).AsCurrency(), q->Fields(4).AsInteger()};
                somme += f.montant;
                lignesVues = true;
                if (fiches) fiches->push_back(f);
            }
            // Leaves the lambda only; the total and the result are still set after it.
            return;
        }
        // Line views: the pending ones of the user's establishments, or those of one sheet.
        const bool attente = noeud.fiche < 0;
        // The pending node of level 1 takes both kinds, while a level-2 pending node takes one
        // according to its number. A sheet goes by its type, which has to be FQE or FQEPO: with
        // another one `parties` would stay empty and the statement would have no inner SELECT.
        const bool ordinaires = attente ? noeud.numero == 0 || noeud.niveau == 1 : noeud.type == QLatin1String("FQE");
        const bool pourOrdre = attente ? noeud.numero != 0 || noeud.niveau == 1 : noeud.type == QLatin1String("FQEPO");
        QStringList parties;
        if (ordinaires) {
            QString sql = QStringLiteral(
                              "SELECT L.LIGNE_ENCAISSEMENT_ID, EC.DATE_SAISIE AS D, CC.ETABLISSEMENT_ID AS E, L.MONTANT, "
                              "COALESCE(CR.NUMERO, '') AS C, CD.NUMERO AS P, CC.NUMERO AS K, %1 AS R, EC.TIREUR AS T, "
                              "0 AS O, EC.NUMERO AS N "
                              "FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES EC ON "
                              "EC.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID JOIN ETABLISSEMENTS E ON "
                              "E.ETAB_ID = EC.ETAB_ID LEFT JOIN COMPTES_CG CD ON CD.COMPTE_CG_ID = EC.COMPTE_CG_ID")
                              .arg(QLatin1String(kReference)) +
                          QLatin1String(kJointureVersion);
            if (attente) {
                sql += QStringLiteral("WHERE L.FICHE_ETAB_ID IS NULL");
                if (!etablissements_.isEmpty())
                    sql += QStringLiteral(" AND ") + Dans(QStringLiteral("E.ETABLISSEMENT_ID"), etablissements_,
                                                          QStringLiteral("u"), v);
            } else {
                // A sheet shows its own lines and those attached to it as the support's sheet. The
                // same id is bound twice, as text for :fe and as a number for :fa.
                sql += QStringLiteral("WHERE (L.FICHE_ETAB_ID = :fe OR L.FICHE_AGENCE_ID = :fa)");
            }
            parties << sql;
        }
        if (pourOrdre) {
            // Returns the same eleven columns in the same order as the ordinary branch, as UNION
            // ALL and the reading by position require. The column O tells the two kinds apart, 0
            // for ordinary and 1 for "pour ordre".
            QString sql = QStringLiteral(
                              "SELECT L.LIGNE_ENCAISSEMENT_ID, TP.DATE_SAISIE AS D, CC.ETABLISSEMENT_ID AS E, L.MONTANT, "
                              "COALESCE(CR.NUMERO, '') AS C, CD.NUMERO AS P, CC.NUMERO AS K, %1 AS R, "
                              "COALESCE(TP.TIREUR, '') AS T, 1 AS O, TP.NUMERO AS N "
                              "FROM LIGNES_ENCAISSEMENTS L JOIN TROP_PERCUS TP ON TP.TROP_PERCU_ID = L.TROP_PERCU_ID "
                              "LEFT JOIN COMPTES_CG CD ON CD.COMPTE_CG_ID = TP.COMPTE_CG_ID")
                              .arg(QLatin1String(kReference)) +
                          QLatin1String(kJointureVersion) +
                          QStringLiteral("WHERE L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND L.ENCAISSEMENT_VAVUV_ID IS NULL AND L.ENCAISSEMENT_TP_ID IS NULL AND ");
            if (attente) {
                sql += QStringLiteral("L.FICHE_ETAB_ID IS NULL");
                if (!etablissements_.isEmpty())
                    sql += QStringLiteral(" AND ") + Dans(QStringLiteral("TP.ETABLISSEMENT_ID"), etablissements_,
                                                          QStringLiteral("p"), v);
            } else {
                sql += QStringLiteral("L.FICHE_ETAB_ID = :fp");
            }
            parties << sql;
        }
        // A value is bound only when the branch that names it is in the statement; a pending view
        // uses none of the three.
        if (!attente) {
            if (ordinaires) {
                v.push_back({QStringLiteral("fe"), QString::number(noeud.fiche)});
                v.push_back({QStringLiteral("fa"), id(noeud.fiche)});
            }
            if (pourOrdre) v.push_back({QStringLiteral("fp"), QString::number(noeud.fiche)});
        }
        // The positions stand for the entry date, latest first, then the credit account's
        // establishment, the kind and the receipt number.
        const QString sql = QStringLiteral("SELECT * FROM (") + parties.join(QStringLiteral(" UNION ALL ")) +
                            QStringLiteral(") X ORDER BY 2 DESC, 3, 10, 11");
        for (auto q = db::OpenStatement(dm_.MyConnection(), sql, v); !q->Eof(); q->Next()) {
            TLigneEncaisFQE l;
            l.ligne = q->Fields(0).AsLargeInt();
            l.dateSaisie = q->Fields(1).AsDate();
            l.etablissement = q->Fields(2).AsString().trimmed();
            l.montant = q->Fields(3).AsCurrency();
            l.creance = q->Fields(4).AsString().trimmed();
            l.comptePaiement = q->Fields(5).AsString().trimmed();
            l.compteCredit = q->Fields(6).AsString().trimmed();
            l.reference = q->Fields(7).AsString();
            l.tireur = q->Fields(8).AsString();
            l.pourOrdre = q->Fields(9).AsInteger() == 1;
            l.numero = q->Fields(10).AsInteger();
            somme += l.montant;
            lignesVues = true;
            if (lignes) lignes->push_back(l);
        }
    });
    if (total) *total = somme;
    return lignesVues;
}

// Lists the establishments that an edition of the pending lines would touch. For a receipt of A
// paid into an account of B it gives both A and B, because B's sheets and entries may be written
// too. EditionFQE uses this list to take its flags.
QStringList TdmFichesQuotidiennes::EtablissementsEnAttente() {
    db::NamedValues v;
    const bool tous = etablissements_.isEmpty();
    const QString sql =
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, CD.ETABLISSEMENT_ID FROM LIGNES_ENCAISSEMENTS L JOIN "
                       "ENCAISSEMENTS_COMPTABLES EC ON EC.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID JOIN "
                       "ETABLISSEMENTS E ON E.ETAB_ID = EC.ETAB_ID JOIN COMPTES_CG CD ON CD.COMPTE_CG_ID = EC.COMPTE_CG_ID "
                       "WHERE L.FICHE_ETAB_ID IS NULL") +
        (tous ? QString() : QStringLiteral(" AND ") + Dans(QStringLiteral("E.ETABLISSEMENT_ID"), etablissements_,
                                                            QStringLiteral("u"), v)) +
        QStringLiteral(" UNION SELECT TP.ETABLISSEMENT_ID, TP.ETABLISSEMENT_ID FROM LIGNES_ENCAISSEMENTS L JOIN "
                       "TROP_PERCUS TP ON TP.TROP_PERCU_ID = L.TROP_PERCU_ID WHERE L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND L.ENCAISSEMENT_VAVUV_ID IS NULL AND L.ENCAISSEMENT_TP_ID IS NULL "
                       "AND L.FICHE_ETAB_ID IS NULL") +
        (tous ? QString() : QStringLiteral(" AND ") + Dans(QStringLiteral("TP.ETABLISSEMENT_ID"), etablissements_,
                                                            QStringLiteral("p"), v));
    // The set removes repeats and sorts the result, so the flags are asked for in the same order
    // by each session.
    std::set<QString> r;
    for (auto q = db::OpenStatement(dm_.MyConnection(), sql, v); !q->Eof(); q->Next()) {
        r.insert(q->Fields(0).AsString().trimmed());
        r.insert(q->Fields(1).AsString().trimmed());
    }
    return QStringList(r.begin(), r.end());
}

// True means that the check passes: no entry of kind 'G' in the establishments concerned was
// validated after the working date. With nothing pending the IN test is always false, so the check
// passes.
bool TdmFichesQuotidiennes::ControleValidationSession() {
    const QStringList etabs = EtablissementsEnAttente();
    db::NamedValues v{{QStringLiteral("d"), ctx_.dateTravail}};
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ECRITURES WHERE VALEURS = 'G' AND DATE_VALIDATION > :d AND ") +
                           Dans(QStringLiteral("ETABLISSEMENT_ID"), etabs, QStringLiteral("e"), v) +
                           QStringLiteral(" LIMIT 1"),
                       v);
}

// True when the establishment has no sheet dated after the working day. The limit is 23:59:59, so
// a sheet edited at 15:00 on that day does not count, whereas one of the next morning does.
bool TdmFichesQuotidiennes::ControleDateFiches(const QString& etablissement) {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = :e AND TYPE IN "
                                      "('FQE', 'FQEPO') AND DATE_EDITION > :limite LIMIT 1"),
                       {{QStringLiteral("e"), etablissement},
                        {QStringLiteral("limite"), QDateTime(ctx_.dateTravail, QTime(23, 59, 59))}});
}

// Looks for an unvalidated TROP_PERCUS row without a single line. One line is enough to leave the
// row out, whatever its amount.
bool TdmFichesQuotidiennes::ExisteTropPercuNonAffecte() {
    db::NamedValues v;
    return db::Exists(
        dm_.MyConnection(),
        QStringLiteral("SELECT 1 FROM TROP_PERCUS TP WHERE TP.DATE_VALIDATION IS NULL AND NOT EXISTS (SELECT 1 FROM "
                       "LIGNES_ENCAISSEMENTS L WHERE L.TROP_PERCU_ID = TP.TROP_PERCU_ID)") +
            (etablissements_.isEmpty() ? QString()
                                       : QStringLiteral(" AND ") + Dans(QStringLiteral("TP.ETABLISSEMENT_ID"),
                                                                        etablissements_, QStringLiteral("u"), v)) +
            QStringLiteral(" LIMIT 1"),
        v);
}

// Pairs each establishment id with its PATRONYME, for pending lines whose receivable sits, in its
// current version, on an account marked for online payment. With nothing pending the IN test is
// always false and the list is empty.
std::vector<std::pair<QString, QString>> TdmFichesQuotidiennes::EtablissementsCreanceTelepaiement() {
    const QStringList etabs = EtablissementsEnAttente();
    db::NamedValues v;
    const QString sql =
        QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, E.PATRONYME FROM LIGNES_ENCAISSEMENTS L JOIN VERSIONS_CREANCES "
                       "V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                       "V.COMPTE_CG_ID AND C.TELEPAIEMENT = 'O' JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                       "C.ETABLISSEMENT_ID WHERE L.FICHE_ETAB_ID IS NULL AND (L.ENCAISSEMENT_COMPTABLE_ID IS NOT NULL OR "
                       "L.TROP_PERCU_ID IS NOT NULL) "
                       // The establishment takes online payments itself, or through its support when it is an
                       // annex service.
                       "AND CASE WHEN E.TYPE_STRUCTURE = 3 THEN EXISTS (SELECT 1 FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS "
                       "SE ON SE.ETABLISSEMENT_ID = S.SUPPORT_ID WHERE S.SACD_ID = E.ETABLISSEMENT_ID AND SE.TELEPAIEMENT = 'O') "
                       "ELSE E.TELEPAIEMENT = 'O' END AND ") +
        Dans(QStringLiteral("E.ETABLISSEMENT_ID"), etabs, QStringLiteral("e"), v) +
        QStringLiteral(" ORDER BY E.ETABLISSEMENT_ID");
    std::vector<std::pair<QString, QString>> r;
    for (auto q = db::OpenStatement(dm_.MyConnection(), sql, v); !q->Eof(); q->Next())
        r.emplace_back(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
    return r;
}

// Takes the flag of each establishment or of none. With A, B and C asked for and B already held, A
// is taken, B refused, C not tried; A is then freed and the result is false. An empty list
// succeeds.
bool TdmFichesQuotidiennes::PoserFlagGenAuto(const QStringList& etablissements) {
    // The flags live in a work table outside the transactions: the ones taken before a refusal are
    // freed one by one, a rollback would not undo them.
    QStringList pris;
    // Set to true only once the transaction is open, and back to false by a refusal, a conflict or
    // a duplicate key. Other errors leave the method.
    bool tous = false;
    {
        TransactionGuard t(dm_);
        try {
            tous = true;
            for (const QString& e : etablissements) {
                if (dm_.ExisteFlag(e, kFlagE) || !dm_.PoserFlag(e, kFlagE)) {
                    tous = false;
                    break;
                }
                // Recorded only after PoserFlag has succeeded, so the clean-up cannot free a flag
                // held by someone else.
                pris << e;
            }
            if (tous) t.Commit();
        } catch (const db::DbConflict&) {
            tous = false;
        } catch (const db::DbDuplicateKey&) {
            tous = false;
        }
    }
    if (!tous && !pris.isEmpty()) {
        // The block above has ended the first transaction, so the release runs and commits in one
        // of its own.
        TransactionGuard t(dm_);
        libereFlagGenAuto(pris);
        t.Commit();
    }
    return tous;
}

// Opens no transaction: both callers wrap it in a guard and commit. The first flag that cannot be
// freed stops the loop, and a conflict reaches the caller as EDBMAJDeadLock.
void TdmFichesQuotidiennes::libereFlagGenAuto(const QStringList& etablissements) {
    try {
        for (const QString& e : etablissements) dm_.LibererFlag(e, kFlagE);
    } catch (const db::DbError& e) {
        Lever(e, "Des écritures sont modifiées par un autre utilisateur. [libereFlagGenAuto]");
        throw;
    }
}

// Reads the lines of an edition, one row for each receipt line. A negative `edition` takes the
// pending lines of the establishments in `limite`; otherwise the lines are those of the edition's
// sheets and `limite` is not used. Splitting a line between two establishments is left to
// preparer.
std::vector<TdmFichesQuotidiennes::Ligne> TdmFichesQuotidiennes::lignesEdition(std::int64_t edition,
                                                                                const QStringList& limite) {
    db::NamedValues v;
    // MIN with GROUP BY keeps one account per establishment, so the join cannot multiply the
    // receipt lines and their amounts. These are left joins because an ordinary line needs neither
    // account.
    const QString trsrv = QStringLiteral(
        " LEFT JOIN (SELECT c.ETABLISSEMENT_ID, MIN(c.COMPTE_CG_ID) AS ID FROM COMPTES_CG c JOIN COMPTES_REFERENCES_PLAN r "
        "ON r.NUMERO = c.NUMERO JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND "
        "f.FONCTION_ID = 'TRSRV' GROUP BY c.ETABLISSEMENT_ID) T ON T.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
        "LEFT JOIN COMPTES_CG CT ON CT.COMPTE_CG_ID = T.ID LEFT JOIN COMPTES_CG CJ ON CJ.COMPTE_CG_ID = E.COMPTE_ETJUM_ID ");
    QString selOrd, selPo;
    if (edition < 0) {
        // Pending lines whose establishments all carry this edition's flag.
        selOrd = QStringLiteral("L.FICHE_ETAB_ID IS NULL AND ") +
                 Dans(QStringLiteral("E.ETABLISSEMENT_ID"), limite, QStringLiteral("a"), v) + QStringLiteral(" AND ") +
                 Dans(QStringLiteral("CD.ETABLISSEMENT_ID"), limite, QStringLiteral("b"), v);
        selPo = QStringLiteral("L.FICHE_ETAB_ID IS NULL AND ") +
                Dans(QStringLiteral("TP.ETABLISSEMENT_ID"), limite, QStringLiteral("c"), v);
    } else {
        // The edition's sheets, bound as the texts the lines keep of them.
        QStringList ids;
        // An unknown edition gives no ids, so both IN tests are always false and no line comes
        // back.
        for (auto q = db::OpenStatement(dm_.MyConnection(),
                                        QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID FROM FICHES_ENCAISSEMENTS WHERE "
                                                       "EDITION_ID = :ed"),
                                        {{QStringLiteral("ed"), id(edition)}});
             !q->Eof(); q->Next())
            ids << QString::number(q->Fields(0).AsLargeInt());
        selOrd = Dans(QStringLiteral("L.FICHE_ETAB_ID"), ids, QStringLiteral("f"), v);
        selPo = Dans(QStringLiteral("L.FICHE_ETAB_ID"), ids, QStringLiteral("g"), v);
    }
    // Both halves list 25 columns in the same order, read below by position. ORDER BY counts from
    // 1 while Fields counts from 0, so 12, 13, 2 and 1 are fields 11, 12, 1 and 0: kind, ordinary
    // mark, establishment and line id. A column added in the middle shifts the two numberings and
    // must go into both halves.
    const QString sql =
        QStringLiteral("SELECT L.LIGNE_ENCAISSEMENT_ID, E.ETABLISSEMENT_ID, L.MONTANT, %1, CC.COMPTE_CG_ID, "
                       "CD.COMPTE_CG_ID, EC.DATE_SAISIE, EC.TIREUR, CD.NUMERO, CC.NUMERO, COALESCE(CR.NUMERO, ''), 0, "
                       "CASE WHEN CD.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID THEN 1 ELSE 0 END, CJ.COMPTE_CG_ID, CJ.NUMERO, "
                       "CT.COMPTE_CG_ID, CT.NUMERO, EC.NUMERO, E.PATRONYME, E.VILLE, COALESCE(V.VERSION_CREANCE_ID, 0), "
                       "EC.ENCAISSEMENT_COMPTABLE_ID, CD.ETABLISSEMENT_ID, S.PATRONYME, S.VILLE "
                       "FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES EC ON EC.ENCAISSEMENT_COMPTABLE_ID = "
                       "L.ENCAISSEMENT_COMPTABLE_ID JOIN ETABLISSEMENTS E ON E.ETAB_ID = EC.ETAB_ID JOIN COMPTES_CG CD ON "
                       "CD.COMPTE_CG_ID = EC.COMPTE_CG_ID JOIN ETABLISSEMENTS S ON S.ETABLISSEMENT_ID = CD.ETABLISSEMENT_ID")
            .arg(QLatin1String(kReference)) +
        QLatin1String(kJointureVersion) + trsrv + QStringLiteral("WHERE ") + selOrd +
        // An annex service's receipt paid into its support's account is split; any other receipt paid
        // into another establishment's account, or whose annex lacks an account, is not posted.
        QStringLiteral(" AND CC.COMPTE_CG_ID IS NOT NULL AND (CD.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID OR (CT.COMPTE_CG_ID IS NOT "
                       "NULL AND CJ.COMPTE_CG_ID IS NOT NULL AND EXISTS (SELECT 1 FROM SACD_SANS_PJ P WHERE P.SACD_ID = "
                       "E.ETABLISSEMENT_ID AND P.ETABLISSEMENT_ID = CD.ETABLISSEMENT_ID)))") +
        QStringLiteral(" UNION ALL SELECT L.LIGNE_ENCAISSEMENT_ID, TP.ETABLISSEMENT_ID, L.MONTANT, %1, CC.COMPTE_CG_ID, "
                       "CD.COMPTE_CG_ID, TP.DATE_SAISIE, COALESCE(TP.TIREUR, ''), CD.NUMERO, CC.NUMERO, COALESCE(CR.NUMERO, ''), "
                       "1, 1, NULL, NULL, NULL, NULL, TP.NUMERO, E.PATRONYME, E.VILLE, COALESCE(V.VERSION_CREANCE_ID, 0), "
                       "TP.TROP_PERCU_ID, CD.ETABLISSEMENT_ID, E.PATRONYME, E.VILLE "
                       "FROM LIGNES_ENCAISSEMENTS L JOIN TROP_PERCUS TP ON TP.TROP_PERCU_ID = L.TROP_PERCU_ID JOIN "
                       "ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = TP.ETABLISSEMENT_ID JOIN COMPTES_CG CD ON CD.COMPTE_CG_ID = "
                       "TP.COMPTE_CG_ID")
            .arg(QLatin1String(kReference)) +
        QLatin1String(kJointureVersion) + QStringLiteral("WHERE L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND L.ENCAISSEMENT_VAVUV_ID IS NULL AND L.ENCAISSEMENT_TP_ID IS NULL AND ") + selPo +
        QStringLiteral(" AND CC.COMPTE_CG_ID IS NOT NULL ORDER BY 12, 13, 2, 1");
    std::vector<Ligne> r;
    for (auto q = db::OpenStatement(dm_.MyConnection(), sql, v); !q->Eof(); q->Next()) {
        Ligne l;
        l.ligne = q->Fields(0).AsLargeInt();
        l.etablissement = q->Fields(1).AsString().trimmed();
        l.montant = q->Fields(2).AsCurrency();
        l.reference = q->Fields(3).AsString();
        l.creditId = q->Fields(4).AsLargeInt();
        l.debitId = q->Fields(5).AsLargeInt();
        l.dateSaisie = q->Fields(6).AsDate();
        l.tireur = q->Fields(7).AsString();
        l.debit = q->Fields(8).AsString().trimmed();
        l.credit = q->Fields(9).AsString().trimmed();
        l.creance = q->Fields(10).AsString().trimmed();
        l.pourOrdre = q->Fields(11).AsInteger();
        l.ordinaire = q->Fields(12).AsInteger();
        // NULL becomes 0. The WHERE clause lets a split line through only when both accounts are
        // present, so preparer does not meet a 0 where it uses them.
        l.jumeleId = q->Fields(13).IsNull() ? 0 : q->Fields(13).AsLargeInt();
        l.jumele = q->Fields(14).AsString().trimmed();
        l.trsrvId = q->Fields(15).IsNull() ? 0 : q->Fields(15).AsLargeInt();
        l.trsrv = q->Fields(16).AsString().trimmed();
        l.numero = q->Fields(17).AsInteger();
        l.patronyme = q->Fields(18).AsString().trimmed();
        l.ville = q->Fields(19).AsString().trimmed();
        l.version = q->Fields(20).AsLargeInt();
        l.encaissement = q->Fields(21).AsLargeInt();
        l.etablissementDebit = q->Fields(22).AsString().trimmed();
        l.patronymeSupport = q->Fields(23).AsString().trimmed();
        l.villeSupport = q->Fields(24).AsString().trimmed();
        r.push_back(l);
    }
    return r;
}

// Returns the id and number of the sheet for this establishment, edition and type, and creates it
// when there is none. It writes without opening a transaction, so the caller's one decides whether
// a new sheet is kept.
std::pair<std::int64_t, int> TdmFichesQuotidiennes::ObtenirFiche(const QString& etablissement, const QString& type,
                                                                  std::int64_t edition, const QDateTime& moment) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID, NUMERO FROM FICHES_ENCAISSEMENTS WHERE "
                                              "ETABLISSEMENT_ID = :e AND EDITION_ID = :ed AND TYPE = :t"),
                               {{QStringLiteral("e"), etablissement},
                                {QStringLiteral("ed"), id(edition)},
                                {QStringLiteral("t"), type}});
    if (!q->Eof()) return {q->Fields(0).AsLargeInt(), q->Fields(1).AsInteger()};
    // FQE numbers run on per establishment over all editions: with 41 as the highest the next is
    // 42, and the very first is 1. The other type is not numbered and takes 0.
    const int numero =
        type == QLatin1String("FQE")
            ? static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                 QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM FICHES_ENCAISSEMENTS "
                                                                "WHERE ETABLISSEMENT_ID = :e AND TYPE = 'FQE'"),
                                                 {{QStringLiteral("e"), etablissement}})) +
                  1
            : 0;
    const std::int64_t fiche = dm_.GetNewId();
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, "
                               "TYPE, NUMERO, VALIDE, RECEPTION_VAVUV_ID, EDITION_ID) VALUES (:id, :e, :d, :t, :n, 'O', "
                               "NULL, :ed)"),
                {{QStringLiteral("id"), id(fiche)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("d"), moment},
                 {QStringLiteral("t"), type},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("ed"), id(edition)}});
    } catch (const db::DbError& e) {
        // A duplicate key or a conflict on the insert is told as a change made by another user;
        // any other database error goes on unchanged.
        Lever(e, "Fiche d'encaissement modifiée par un autre utilisateur. [insertFicheEncaissement]");
        throw;
    }
    return {fiche, numero};
}

// Common to a new edition and a reprint. With `edition` true it creates the sheets, attaches the
// lines to them and collects the receipts; with false it only builds the items. In both cases it
// returns them sorted by CleEditionFQE. `fiches` must not be null, whereas `encaissements` may be.
std::vector<TEditionFQE> TdmFichesQuotidiennes::preparer(const std::vector<Ligne>& lignes, bool edition,
                                                         std::int64_t editionId, const QString& filtre,
                                                         const QDateTime& moment,
                                                         std::map<QString, std::pair<std::int64_t, int>>* fiches,
                                                         std::vector<std::pair<int, std::int64_t>>* encaissements) {
    std::vector<TEditionFQE> items;
    // A receipt with several lines is kept once. The kind is part of the pair because ordinary and
    // "pour ordre" receipts come from two tables, whose ids are updated separately.
    std::set<std::pair<int, std::int64_t>> recus;
    // The attachments, by (own sheet, support sheet, version): written a few hundred lines a statement.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::vector<std::int64_t>> attaches;
    // A sheet of the edition: read back (reprint) or written once (edition).
    auto fiche = [&](const QString& etab, const QString& type) -> std::pair<std::int64_t, int> {
        // Reedition builds its map with this same "establishment/type" key; the two have to stay
        // alike for a reprint to find its sheets.
        const QString cle = etab + QLatin1Char('/') + type;
        auto it = fiches->find(cle);
        if (it != fiches->end()) return it->second;
        const auto f = ObtenirFiche(etab, type, editionId, moment);
        // Kept so that the next line of the same establishment and type uses this sheet without
        // another query.
        fiches->emplace(cle, f);
        return f;
    };
    for (const Ligne& l : lignes) {
        if (edition) recus.insert({l.pourOrdre, l.encaissement});
        const auto propre = fiche(l.etablissement, l.pourOrdre ? QStringLiteral("FQEPO") : QStringLiteral("FQE"));
        std::pair<std::int64_t, int> support{0, 0};
        // The second sheet belongs to the establishment that owns the account paid into, and is an
        // ordinary FQE.
        if (!l.ordinaire) support = fiche(l.etablissementDebit, QStringLiteral("FQE"));
        TEditionFQE base;
        base.dateEdition = moment.date();
        base.dateSaisie = l.dateSaisie;
        base.tireur = l.tireur;
        base.montant = l.montant;
        base.creance = l.creance;
        base.reference = l.reference;
        base.pourOrdre = l.pourOrdre;
        base.numeroEncaissement = l.numero;
        base.ligne = l.ligne;
        TEditionFQE a = base;
        a.fiche = propre.first;
        a.numeroFiche = propre.second;
        a.etablissement = l.etablissement;
        a.patronyme = l.patronyme;
        a.ville = l.ville;
        a.creditId = l.creditId;
        a.credit = l.credit;
        if (l.ordinaire) {
            a.debitId = l.debitId;
            a.debit = l.debit;
            a.eclate = 1;
            // The filter limits the returned items only; the sheets and attachments of the other
            // establishments are still handled.
            if (filtre.isEmpty() || filtre == l.etablissement) items.push_back(a);
        } else {
            // A split line is posted on both sides for its full amount. For 100, the annex gets
            // 100 from `trsrv` to the line's credit account, and the support gets 100 from the
            // account paid into to `jumele`. Each establishment's entry thus balances by itself.
            a.debitId = l.trsrvId;
            a.debit = l.trsrv;
            a.eclate = 0;
            if (filtre.isEmpty() || filtre == l.etablissement) items.push_back(a);
            TEditionFQE b = base;
            b.fiche = support.first;
            b.numeroFiche = support.second;
            b.etablissement = l.etablissementDebit;
            b.patronyme = l.patronymeSupport;
            b.ville = l.villeSupport;
            b.debitId = l.debitId;
            b.debit = l.debit;
            b.creditId = l.jumeleId;
            b.credit = l.jumele;
            b.eclate = 1;
            if (filtre.isEmpty() || filtre == l.etablissementDebit) items.push_back(b);
        }
        // Lines that share both sheets and the version take the same three values, so one UPDATE
        // can serve many of them. A support of 0 stands for an ordinary line.
        if (edition) attaches[{propre.first, l.ordinaire ? 0 : support.first, l.version}].push_back(l.ligne);
    }
    for (const auto& [cle, ids] : attaches) {
        const auto& [propre, support, version] = cle;
        for (std::size_t debut = 0; debut < ids.size(); debut += kParLot) {
            const std::size_t fin = std::min(ids.size(), debut + kParLot);
            // The own sheet is bound as text, the form FICHE_ETAB_ID keeps. A support or version
            // of 0 is written as NULL.
            db::NamedValues v{{QStringLiteral("f"), QString::number(propre)},
                              {QStringLiteral("a"), support ? db::Value(id(support)) : db::Value()},
                              {QStringLiteral("v"), version > 0 ? db::Value(id(version)) : db::Value()}};
            // With 1,200 ids the last pass has `debut` 1000 and `fin` 1200; the row count expected
            // below is that difference, 200.
            const std::vector<std::int64_t> lot(ids.begin() + static_cast<std::ptrdiff_t>(debut),
                                                ids.begin() + static_cast<std::ptrdiff_t>(fin));
            const QString sql = QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET FICHE_ETAB_ID = :f, FICHE_AGENCE_ID = :a, "
                                               "VERSION_CREANCE_ID = :v WHERE FICHE_ETAB_ID IS NULL AND ") +
                                DansIds(QStringLiteral("LIGNE_ENCAISSEMENT_ID"), lot, QStringLiteral("l"), v);
            try {
                // A line another user attached meanwhile is not attached twice.
                if (db::Run(dm_.MyConnection(), sql, v) != static_cast<std::int64_t>(fin - debut))
                    throw EDBMAJDeadLock(L("Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]"));
            } catch (const db::DbError& e) {
                Lever(e, "Ligne d'encaissement modifiée par un autre utilisateur. [majLignesEncais]");
                throw;
            }
        }
    }
    std::vector<std::pair<QString, std::size_t>> cles;
    cles.reserve(items.size());
    // The keys are compared in capitals. Each one carries the item's index, which settles equal
    // keys in the order the items were built and finds the item again after the sort.
    for (std::size_t i = 0; i < items.size(); ++i) cles.emplace_back(CleEditionFQE(items[i]).toUpper(), i);
    std::sort(cles.begin(), cles.end());
    std::vector<TEditionFQE> tries;
    tries.reserve(items.size());
    for (const auto& c : cles) tries.push_back(items[c.second]);
    // Copied from the set, so the receipts come out by kind, then by id.
    if (encaissements) encaissements->assign(recus.begin(), recus.end());
    return tries;
}

// Rebuilds the items of a past edition, for one establishment or for all when the text is empty.
// The three reads share one LectureCoherente, so the lines, the date and the sheets belong
// together.
std::vector<TEditionFQE> TdmFichesQuotidiennes::Reedition(std::int64_t edition, const QString& etablissement) {
    std::vector<TEditionFQE> r;
    dm_.LectureCoherente([&] {
        const std::vector<Ligne> lignes = lignesEdition(edition, {});
        // The earliest date among the sheets stands for the whole edition and is printed on each
        // item, in place of today's date.
        QDateTime moment = db::OpenStatement(dm_.MyConnection(),
                                             QStringLiteral("SELECT MIN(DATE_EDITION) FROM FICHES_ENCAISSEMENTS WHERE "
                                                            "EDITION_ID = :ed"),
                                             {{QStringLiteral("ed"), id(edition)}})
                               ->Fields(0)
                               .AsDateTime();
        // Filled before preparer runs, so that its lookup finds the sheets here and does not go on
        // to ObtenirFiche, which would create them.
        std::map<QString, std::pair<std::int64_t, int>> fiches;
        for (auto q = db::OpenStatement(dm_.MyConnection(),
                                        QStringLiteral("SELECT ETABLISSEMENT_ID, TYPE, FICHE_ENCAISSEMENT_ID, NUMERO FROM "
                                                       "FICHES_ENCAISSEMENTS WHERE EDITION_ID = :ed"),
                                        {{QStringLiteral("ed"), id(edition)}});
             !q->Eof(); q->Next())
            fiches.emplace(q->Fields(0).AsString().trimmed() + QLatin1Char('/') + q->Fields(1).AsString().trimmed(),
                           std::pair<std::int64_t, int>{q->Fields(2).AsLargeInt(), q->Fields(3).AsInteger()});
        // A line whose sheet is not of this edition cannot be met: every sheet is known, nothing is written.
        r = preparer(lignes, false, edition, etablissement, moment, &fiches, nullptr);
    });
    return r;
}

// ---- one edition ----

EditionFQE::EditionFQE(TdmFichesQuotidiennes& dm, const QDateTime& moment) : dm_(dm) {
    // A transaction left open on the connection is abandoned first; its unsaved changes are lost.
    if (dm_.dm_.InTransaction()) dm_.dm_.Rollback();
    const QStringList etabs = dm_.EtablissementsEnAttente();
    if (!etabs.isEmpty()) {
        // The flags come before the reading, so a refusal stops the edition before any sheet is
        // written. The destructor does not run after this throw, and PoserFlagGenAuto has already
        // given back what it took.
        if (!dm_.PoserFlagGenAuto(etabs)) throw EFlagFQE();
        // Set only once all the flags are held, because liberer frees whatever this list contains.
        flags_ = etabs;
    }
    try {
        trans_ = std::make_unique<TransactionGuard>(dm_.dm_);
        edition_ = dm_.dm_.GetNewId();
        // Limited to the flagged establishments: a line that appears meanwhile for another one
        // waits for the next edition. With no flags the list is empty and the edition has no
        // items.
        const auto lignes = dm_.lignesEdition(-1, flags_);
        std::map<QString, std::pair<std::int64_t, int>> fiches;
        // Sheets and attachments are written now but stay uncommitted, so the items can be shown
        // with their real numbers before Terminer is called.
        items_ = dm_.preparer(lignes, true, edition_, QString(), moment, &fiches, &encaissements_);
    } catch (...) {
        // A constructor that throws does not get its destructor run, so the rollback and the
        // release of the flags are done by hand.
        liberer();
        throw;
    }
}

// An edition dropped without Terminer is rolled back here. The flags are freed in both cases, so
// they are held for the object's whole life.
EditionFQE::~EditionFQE() { liberer(); }

void EditionFQE::liberer() {
    // The main transaction has to end before the release opens its own on the same connection.
    trans_.reset();  // rolls back unless committed
    if (flags_.isEmpty()) return;
    // Emptying the list before the release makes a later call do nothing, even if this one fails.
    const QStringList flags = std::exchange(flags_, {});
    // The destructor calls this method, and an exception leaving a destructor would end the
    // program. A std::exception is therefore logged and goes no further.
    try {
        TransactionGuard t(dm_.dm_);
        dm_.libereFlagGenAuto(flags);
        t.Commit();
    } catch (const std::exception& e) {
        dm_.dm_.Log('E', L("LEDRIN : Erreur lors de la génération des écritures : ") + QString::fromUtf8(e.what()),
                    QStringLiteral("TfrmAssistValidFicheQuotidienne.Executer"));
    }
}

void EditionFQE::Terminer() {
    // After a success, or after a failure that has dropped the transaction, another call does
    // nothing.
    if (termine_ || !trans_) return;
    try {
        poster();
    } catch (...) {
        trans_.reset();  // a refused posting keeps nothing, at once
        throw;
    }
}

// Writes the entries, then the validation dates, in the transaction that already holds the sheets
// and attachments. The single commit at the end keeps all of it or none.
void EditionFQE::poster() {
    TdmMain& main = dm_.dm_;
    // Entries: draft numbers follow each other per establishment.
    std::map<QString, std::unique_ptr<ledger::TdmEcritures>> ecritures;
    std::map<QString, int> numeros;
    // The grouping relies on the order in which preparer left `items_`.
    for (const TEcritureFQE& e : GrouperEcritures(items_)) {
        auto& module = ecritures[e.etablissement];
        // One module for each establishment, created at its first entry with a copy of the session
        // context moved to that establishment.
        if (!module) {
            SessionContext autre = dm_.ctx_;
            autre.etablissementId = e.etablissement;
            module = std::make_unique<ledger::TdmEcritures>(main, autre);
            // The highest draft number is read once and then counted up in memory: from 17, the
            // next entries of that establishment take 18 and 19.
            numeros[e.etablissement] = module->GetMaxNumeroBrouillard(QLatin1Char('G'));
        }
        std::int64_t ecriture = 0;
        try {
            ecriture = module->CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("EN"),
                                             ++numeros[e.etablissement]);
        } catch (const db::DbError& x) {
            Lever(x, "Des écritures sont modifiées par un autre utilisateur. [insertEcritureBrouillard]");
            throw;
        }
        try {
            // The debit and credit lines carry the same amount and reference, so the entry
            // balances.
            module->CreerLigne(ecriture, e.debitId, false, e.montant, e.reference, 1);
            module->CreerLigne(ecriture, e.creditId, true, e.montant, e.reference, 2);
        } catch (const db::DbError& x) {
            Lever(x, "Des écritures sont modifiées par un autre utilisateur. [insertLigneEcriture]");
            throw;
        }
    }
    // The receipts' validation date: the accounting receipts, then the "pour ordre" ones.
    try {
        // 0 and 1 are the kinds that preparer stored with each receipt, and they choose the table
        // to update.
        for (int genre : {0, 1}) {
            std::vector<std::int64_t> ids;
            for (const auto& [g, recu] : encaissements_)
                if (g == genre) ids.push_back(recu);
            for (std::size_t debut = 0; debut < ids.size(); debut += kParLot) {
                const std::vector<std::int64_t> lot(
                    ids.begin() + static_cast<std::ptrdiff_t>(debut),
                    ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), debut + kParLot)));
                // The date written is the session's working date, not the clock. The values are
                // built anew for each batch, so the ids of the previous one do not remain bound.
                db::NamedValues v{{QStringLiteral("d"), dm_.ctx_.dateTravail}};
                const QString sql =
                    genre ? QStringLiteral("UPDATE TROP_PERCUS SET DATE_VALIDATION = :d WHERE ") +
                                DansIds(QStringLiteral("TROP_PERCU_ID"), lot, QStringLiteral("r"), v)
                          : QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET DATE_VALIDATION = :d WHERE ") +
                                DansIds(QStringLiteral("ENCAISSEMENT_COMPTABLE_ID"), lot, QStringLiteral("r"), v);
                db::Run(main.MyConnection(), sql, v);
            }
        }
    } catch (const db::DbError& x) {
        Lever(x, "Encaissement modifié par un autre utilisateur. [majDateValidEncais]");
        throw;
    }
    trans_->Commit();
    // Set only after the commit has succeeded; if it throws, Terminer drops the transaction and
    // the edition does not count as finished.
    termine_ = true;
}

}  // namespace qor::ledrin::posting
