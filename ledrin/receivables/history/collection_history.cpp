/*
 * Builds the SQL that lists the validated receipt lines of a set of establishments, runs it, and
 * turns its rows into lists, one line's detail and export files. TexteListe is the centre: it
 * writes the joins, columns and filters, and the whole read, the page read, the scrolling list and
 * the detail wrap or extend its text. The values bound to that text travel beside it in a
 * NamedValues list, except those of an advanced selection, which are bound from the criteria once
 * a query exists. Which receipt tables the base holds is found once per object and shapes both the
 * list and the lookups. The exports run no query: they format lines that were already read.
 */
#include "ledrin/receivables/history/collection_history.h"

#include <algorithm>
#include <stdexcept>

#include "framework/extraction_writer.h"
#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/db/statement.h"

namespace qor::ledrin::history {

namespace {

// Literals with accents must pass through here. The files are UTF-8, so fromLatin1 would turn each
// accented letter into two wrong ones.
QString L(const char* s) { return QString::fromUtf8(s); }

// A sheet number of 0 means that there is none and is shown as nothing. " 0 " gives an empty
// string and " 12 " gives "12", while "00" stays as it is because only the exact text "0" counts.
QString sansZero(const QString& s) {
    const QString t = s.trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

// Asks the current schema whether a table has a column. A missing table also answers false, since
// it has no row in information_schema, so one call tests both. Each call is a query, which is why
// sourcesPresentes keeps its answers.
bool colonnePresente(TdmMain& dm, const QString& table, const QString& colonne) {
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t AND COLUMN_NAME = :c"),
                               {{QStringLiteral("t"), table}, {QStringLiteral("c"), colonne}});
    return q->Fields(0).AsInteger() > 0;
}

bool estAgence(const LigneHistorique& l, const QString& agence) { return l.etablissementId.trimmed() == agence.trimmed(); }

// Tokens that stand for a column in the criteria. The real expressions depend on the receipt
// tables present, which the constructor does not look up, so TexteListe replaces the tokens once
// ConditionSQL has written a condition.
const char* const kReference = "<$$REFERENCE$$>";
const char* const kOrigine = "<$$ORIGINE$$>";
const char* const kDateSaisie = "<$$DATE_SAISIE$$>";
const char* const kTireur = "<$$TIREUR$$>";

}  // namespace

QStringList LibellesSelections() {
    return {QStringLiteral("Tout"), L("Un établissement"), L("Une créance"), QStringLiteral("Un tireur"),
            QStringLiteral("Un compte de paiement"), L("Un n° chèque"), L(" < sélection avancée > ")};
}
// TexteListe takes the label of external revenue from this list at position ohRecetteExterne and
// compares it with what the user typed. The order of the labels must therefore follow the oh...
// constants.
QStringList LibellesOrigines() {
    return {QStringLiteral("Tout"), L("Elève"), QStringLiteral("Recette"), QStringLiteral("Reversement"),
            QStringLiteral("Recette externe"), L("Recette mémoire")};
}
// The position of a label is the sort number given to ColonnesTri, so these eight labels must stay
// in the order of the rows of kTris.
QStringList LibellesTris() {
    return {QStringLiteral("Etablissement"), L("Numéro"), L("Référence"), QStringLiteral("Tireur"),
            QStringLiteral("Compte de paiement"), QStringLiteral("Origine"), QStringLiteral("Compte de liaison"),
            QStringLiteral("Montant")};
}

// On the agency's own lines the establishment's sheet is the support, on the others the agency's
// sheet is. With agency "A01", a line of "A01" with establishment sheet 12 shows 12, and a line of
// "B02" with agency sheet 40 shows 40. TexteListe has the same rule in SQL for FQE_SUPPORT, so the
// two must change together.
QString FicheSupport(const LigneHistorique& l, const QString& agence) {
    return sansZero(estAgence(l, agence) ? l.ficheEtablissement : l.ficheAgence);
}
// Empty on the agency's own lines, because FicheSupport already shows that same sheet there.
QString FicheEtablissementAffichee(const LigneHistorique& l, const QString& agence) {
    return estAgence(l, agence) ? QString() : sansZero(l.ficheEtablissement);
}
// For the grid only; the exports use FicheEtablissementAffichee. A line whose numeroVavuv is
// filled and is not "T.P." shows its journal number instead of a sheet. "P.O." lines come this way
// too, and as their journal is 0 they show nothing. The SQL column FQE_ETAB repeats this rule.
QString FicheEtablissementListe(const LigneHistorique& l, const QString& agence) {
    if (!l.numeroVavuv.isEmpty() && l.numeroVavuv != QLatin1String("T.P."))
        return sansZero(QString::number(l.numeroJournal));
    return FicheEtablissementAffichee(l, agence);
}

// One kind of receipt: its table and how its columns read.
struct TdmHistoEncaissements::Source {
    // These strings are pasted into the SQL as they stand, without binding, so they must remain
    // constants of the program and never come from input.
    const char* table;     // the receipt's table, read as `alias`
    const char* alias;
    const char* id;        // the receipt's id, also the line's column naming it
    const char* joints;    // what else its columns read
    const char* vavuv;     // history column 4
    const char* journal;   // column 14
    bool fiches;           // sheet numbers shown (not for cash-office receipts)
    bool cheque;           // has a cheque number (kind 5 keeps to these)
    const char* presence;  // "TABLE.COLUMN;..." the base must hold; empty: always there
};

// In the order a line's receipt is looked for: a line naming several receipts belongs to the first.
const TdmHistoEncaissements::Source kSources[] = {
    {"ENCAISSEMENTS_COMPTABLES", "R0", "ENCAISSEMENT_COMPTABLE_ID", "", "''", "0", true, true, ""},
    {"ENCAISSEMENTS_VAVUV", "R1", "ENCAISSEMENT_VAVUV_ID",
     " LEFT JOIN RECEPTIONS_VAVUV RV FORCE INDEX (PRIMARY) ON RV.RECEPTION_VAVUV_ID = R1.RECEPTION_VAVUV_ID"
     " LEFT JOIN HABILITATIONS_REGIES_RECETTES H FORCE INDEX (PRIMARY) ON H.HABILITATION_VAVUV_ID = RV.HABILITATION_VAVUV_ID"
     " LEFT JOIN COMPTES_CG CH FORCE INDEX (PRIMARY) ON CH.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID",
     "COALESCE(CH.NUMERO, '')", "COALESCE(RV.NUMERO_JOURNAL, 0)", false, true,
     "ENCAISSEMENTS_VAVUV.RECEPTION_VAVUV_ID;ENCAISSEMENTS_VAVUV.DATE_VALIDATION;RECEPTIONS_VAVUV.NUMERO_JOURNAL;"
     "HABILITATIONS_REGIES_RECETTES.COMPTE_HABILITATION_ID"},
    {"ENCAISSEMENTS_TP", "R2", "ENCAISSEMENT_TP_ID", "", "'T.P.'", "0", true, false, "ENCAISSEMENTS_TP.DATE_VALIDATION"},
    {"TROP_PERCUS", "R3", "TROP_PERCU_ID", "", "'P.O.'", "0", true, false,
     "TROP_PERCUS.DATE_VALIDATION;TROP_PERCUS.DATE_SAISIE"},
};

// The criteria's positions.
enum { crEtablissement = 0, crDate, crReference, crTireur, crOrigine, crComptePaiement, crCompteLiaison, crMontant,
       // The constructor adds its criteria in exactly this order, and a condition refers to its
       // criterion by this position. Inserting a criterion in one place only would make TexteListe
       // apply the origin and receivable rules to the wrong conditions.
       crType, crCreance };

// Registers the criteria offered to the advanced selection, each with the column or token it
// filters on. The columns use the table aliases of TexteListe (L, C, CP, CL, PT), so renaming an
// alias there breaks the conditions built from here.
TdmHistoEncaissements::TdmHistoEncaissements(TdmMain& dm, QStringList etablissements)
    : dm_(dm), etablissements_(std::move(etablissements)), operateurs_(CreerOperateurs()) {
    // The CASE puts an establishment that is its own agency at the head of the list, then the
    // others by identifier.
    const QString etabs = QStringLiteral(
        "SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS "
        "ORDER BY CASE WHEN AGENCE_ID = ETABLISSEMENT_ID THEN 0 ELSE 1 END, ETABLISSEMENT_ID");
    AjouterCritere(criteres_, QStringLiteral("Etablissement"), QStringLiteral("L.TRI_ETABLISSEMENT_ID"), tdTexte,
                   QStringLiteral("1,2"), tsListe, etabs, QStringLiteral("#0 - #1"));
    // A token and not a column: the entry date lies in a different table for each kind of receipt,
    // and TexteListe reads it through a CASE.
    AjouterCritere(criteres_, QStringLiteral("Date de saisie"), QString::fromLatin1(kDateSaisie), tdDate,
                   QStringLiteral("1,2,5,6,7"), tsDate);
    AjouterCritere(criteres_, L("Référence"), QString::fromLatin1(kReference), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT COALESCE(V.REFERENCE, L.REFERENCE) FROM LIGNES_ENCAISSEMENTS L "
                                  "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                  "WHERE L.FICHE_ETAB_ID IS NOT NULL ORDER BY 1"));
    AjouterCritere(criteres_, QStringLiteral("Tireur"), QString::fromLatin1(kTireur), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT TIREUR FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_VALIDATION IS NOT "
                                  "NULL ORDER BY 1"));
    // The values offered are the labels of PARAMETRES. The token is accordingly replaced by
    // PO.PAR_VALEUR, so that a label is compared with a label and not with an origin code.
    AjouterCritere(criteres_, QStringLiteral("Origine"), QString::fromLatin1(kOrigine), tdTexte, QStringLiteral("1,2"),
                   tsListe,
                   QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'ORIGINE' ORDER BY PAR_CODE"));
    AjouterCritere(criteres_, QStringLiteral("Compte de Paiement"), QStringLiteral("CP.NUMERO"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT C.NUMERO, C.LIBELLE FROM ENCAISSEMENTS_COMPTABLES R "
                                  "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = R.COMPTE_CG_ID "
                                  "WHERE R.DATE_VALIDATION IS NOT NULL ORDER BY 1"),
                   QStringLiteral("#0 - #1"));
    // The same account number can exist in several accounts with different labels. Grouping by
    // number gives one row each: a number labelled "Ventes" everywhere shows that label, one
    // labelled "Ventes" here and "Divers" there shows '<divers libelles>'.
    AjouterCritere(criteres_, QStringLiteral("Compte de liaison"), QStringLiteral("CL.NUMERO"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT C.NUMERO, CASE WHEN COUNT(DISTINCT C.LIBELLE) > 1 THEN '<divers libelles>' "
                                  "ELSE MIN(C.LIBELLE) END FROM LIGNES_ENCAISSEMENTS L "
                                  "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                  "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = COALESCE(V.COMPTE_CG_ID, L.COMPTE_CG_ID) "
                                  "WHERE L.FICHE_ETAB_ID IS NOT NULL GROUP BY C.NUMERO ORDER BY 1"),
                   QStringLiteral("#0 - #1"));
    AjouterCritere(criteres_, QStringLiteral("Montant"), QStringLiteral("L.MONTANT"), tdMontant,
                   QStringLiteral("1,2,5,6,7"), tsMontant);
    AjouterCritere(criteres_, QStringLiteral("Type encaissement"), QStringLiteral("PT.PAR_VALEUR"), tdTexte,
                   QStringLiteral("1,2"), tsListe,
                   QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'TYPE_ENCAIS' ORDER BY PAR_CODE"));
    // A condition on this criterion also makes TexteListe leave out the lines without receivable,
    // whatever its operator.
    AjouterCritere(criteres_, L("N° Créance"), QStringLiteral("C.NUMERO"), tdTexte, QStringLiteral("1,2,3,4,5,6,7,10"),
                   tsListe,
                   QStringLiteral("SELECT DISTINCT C.NUMERO FROM CREANCES C JOIN LIGNES_ENCAISSEMENTS L "
                                  "ON L.CREANCE_ID = C.CREANCE_ID WHERE L.FICHE_ETAB_ID IS NOT NULL ORDER BY 1"));
}

// Which kinds of receipt the base holds: the cash-office and online-payment receipts and the dated
// receipts "pour ordre" come with their own programs; until their tables are there, their parts are
// left out.
const std::vector<bool>& TdmHistoEncaissements::sourcesPresentes() {
    // The answer is kept for the life of the object, so a table created later is not seen by an
    // object that has already looked. The vector has one entry per kSources row, in the same
    // order, and callers index it by that position.
    if (presentes_) return *presentes_;
    std::vector<bool> r;
    for (const Source& s : kSources) {
        bool ok = true;
        // An empty presence gives no part to test, so the kind counts as present. Otherwise each
        // part is cut at its dot: "ENCAISSEMENTS_TP.DATE_VALIDATION" asks for column
        // DATE_VALIDATION of ENCAISSEMENTS_TP. After a first miss the && skips the remaining
        // queries.
        for (const QString& exigence : QString::fromLatin1(s.presence).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ok = ok && colonnePresente(dm_, exigence.section(QLatin1Char('.'), 0, 0), exigence.section(QLatin1Char('.'), 1));
        r.push_back(ok);
    }
    // Stored only when every kind has been tested. If a query throws midway, nothing is kept and
    // the next call starts again.
    presentes_ = std::move(r);
    return *presentes_;
}

// Limits a query to the establishments this object was given. Two of them give "L.X IN (:etab0,
// :etab1)", with the two values added to v. With none, the text is "1 = 0" and no row comes back:
// an empty list means no establishment, not all of them, and "IN ()" would not be valid SQL.
QString TdmHistoEncaissements::restriction(const QString& colonne, db::NamedValues& v) const {
    if (etablissements_.isEmpty()) return QStringLiteral("1 = 0");
    QStringList p;
    for (int i = 0; i < etablissements_.size(); ++i) {
        const QString nom = QStringLiteral("etab%1").arg(i);
        p << QLatin1Char(':') + nom;
        // A name already in v is not added twice, so several restrictions in one statement can
        // share the same values.
        if (std::none_of(v.begin(), v.end(), [&](const auto& x) { return x.name == nom; }))
            v.push_back({nom, etablissements_.at(i)});
    }
    return colonne + QStringLiteral(" IN (") + p.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {

// The first value given to a name stays, and a later call with that name changes nothing. A
// parameter used in several places of the text is thus bound once.
void lier(db::NamedValues& v, const QString& nom, const db::Value& valeur) {
    if (std::none_of(v.begin(), v.end(), [&](const auto& x) { return x.name == nom; })) v.push_back({nom, valeur});
}

}  // namespace

// Writes the list's SELECT and adds the values it needs to v. The text ends inside its WHERE
// clause, without ORDER BY or LIMIT: Detail relies on this to append its own " AND ...", and the
// other callers to wrap it as a derived table. Values of an advanced selection are not put into v;
// the caller must bind them with LierParametresSelection.
QString TdmHistoEncaissements::TexteListe(const CriteresHisto& c, db::NamedValues& v) {
    // Lines without receivable have no origin code nor number: a filter on either leaves them out.
    bool sansCreance = !(c.origine > 0 && c.origine != ohRecetteExterne) && c.selection != shCreance;
    if (c.selection == shAvancee)
        for (const auto& cond : c.conditions)
            if (cond.critere == crCreance) sansCreance = false;
    const auto& presentes = sourcesPresentes();
    // A line's receipt: the first of the kinds present it names that is validated; its columns by kind.
    // Every other table is read by its key from the line (FORCE INDEX): a small or empty table read
    // whole through a join buffer would lose the lines' order, and each page would sort the history.
    QString joints, aucunAvant;
    // Points into the static kSources, in its order, and holds just the kinds whose tables exist.
    // The rest of the method names no column of an absent receipt table.
    std::vector<const Source*> sources;
    // Each join first requires that the line names no receipt of an earlier kind. For R1 the
    // condition begins "L.ENCAISSEMENT_COMPTABLE_ID IS NULL AND R1...". At most one of the receipt
    // joins can therefore match a line.
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        const Source& s = kSources[i];
        const QString a = QString::fromLatin1(s.alias), id = QString::fromLatin1(s.id);
        if (presentes[i]) {
            joints += QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(s.table) + QLatin1Char(' ') + a +
                      QStringLiteral(" FORCE INDEX (PRIMARY) ON ") + aucunAvant + a + QLatin1Char('.') + id +
                      QStringLiteral(" = L.") + id + QStringLiteral(" AND ") + a + QStringLiteral(".DATE_VALIDATION IS NOT NULL") +
                      QString::fromLatin1(s.joints);
            sources.push_back(&s);
        }
        // Extended for absent kinds too, and tested on the line's own columns, not on the joined
        // table. A line that names an earlier kind is not handed to a later one, even when the
        // earlier receipt is not validated or its table is absent; such a line finds no receipt
        // and is not listed.
        aucunAvant += QStringLiteral("L.") + id + QStringLiteral(" IS NULL AND ");
    }
    // The id read through the joined table, not through the line: it is NULL unless the join found
    // a validated receipt, which makes it the test for "this line is of this kind".
    const auto recu = [](const Source* s) {
        return QString::fromLatin1(s->alias) + QLatin1Char('.') + QString::fromLatin1(s->id);
    };
    // Picks a column by the line's kind. For NUMERO with two kinds it gives "CASE WHEN
    // R0.ENCAISSEMENT_COMPTABLE_ID IS NOT NULL THEN R0.NUMERO WHEN R1.ENCAISSEMENT_VAVUV_ID IS NOT
    // NULL THEN R1.NUMERO END". Without an ELSE, a line that matched no receipt reads NULL. A CASE
    // needs at least one WHEN, hence the plain NULL for an empty list.
    const auto parSorte = [&](const std::function<QString(const Source&)>& colonne) {
        if (sources.empty()) return QStringLiteral("NULL");
        QString r = QStringLiteral("CASE");
        for (const Source* s : sources)
            r += QStringLiteral(" WHEN ") + recu(s) + QStringLiteral(" IS NOT NULL THEN ") + colonne(*s);
        return r + QStringLiteral(" END");
    };
    // For a column that has the same name in every receipt table. The returned function keeps the
    // pointer and not a copy, which is fine for the string literals passed here.
    const auto du = [](const char* colonne) {
        return [colonne](const Source& s) {
            return QString::fromLatin1(s.alias) + QLatin1Char('.') + QString::fromLatin1(colonne);
        };
    };
    const QString vavuv = parSorte([](const Source& s) { return QString::fromLatin1(s.vavuv); });
    const QString journal = parSorte([](const Source& s) { return QString::fromLatin1(s.journal); });
    // The sheet comes from the line and not from its receipt, so the table alias is the same for
    // every kind; the CASE is only there to read NULL for the kinds that show no sheet.
    const auto fiche = [&](const char* table) {
        return parSorte([table](const Source& s) {
            return s.fiches ? QString::fromLatin1(table) + QStringLiteral(".NUMERO") : QStringLiteral("NULL");
        });
    };
    const QString ficheAgence = fiche("FA"), ficheEtab = fiche("FE");
    const QString dateSaisie = parSorte(du("DATE_SAISIE")), tireur = parSorte(du("TIREUR"));
    const QString compte = parSorte(du("COMPTE_CG_ID"));
    // Kinds without cheque numbers read as an empty text and not as NULL.
    const QString cheque = parSorte([](const Source& s) {
        return s.cheque ? QString::fromLatin1(s.alias) + QStringLiteral(".NUMERO_CHEQUE") : QStringLiteral("''");
    });
    // The receivable decides, not whether a reference is filled: a line with a receivable shows
    // the version's reference even when that one is NULL, where COALESCE would fall back on the
    // line's.
    const QString reference = QStringLiteral("IF(L.CREANCE_ID IS NULL, L.REFERENCE, V.REFERENCE)");
    // The list's sheet columns by the agency rule (FicheSupport, FicheEtablissementListe), 0 shown empty.
    const QString agence = QStringLiteral("L.TRI_ETABLISSEMENT_ID = TRIM(:AGENCE)");
    // Gives :AGENCE a value in each statement built from this text; OuvrirListe replaces it with
    // the real agency. Only FQE_SUPPORT and FQE_ETAB depend on it, and LireLigneHistorique skips
    // both, so the whole read and the page read do not need the agency.
    lier(v, QStringLiteral("AGENCE"), QString());
    // The grid's columns first, in its order, then the rest of the line and the sort keys (the
    // positions LireLigneHistorique reads).
    const QStringList colonnes = {
        QStringLiteral("L.LIGNE_ENCAISSEMENT_ID"),
        QStringLiteral("L.TRI_ETABLISSEMENT_ID AS ETABLISSEMENT_ID"),
        QStringLiteral("IF(L.CREANCE_ID IS NULL, '', C.NUMERO) AS NUMERO_CREANCE"),
        vavuv + QStringLiteral(" AS NUMERO_VAVUV"),
        parSorte(du("NUMERO")) + QStringLiteral(" AS NUMERO"),
        QStringLiteral("NULLIF(IF(") + agence + QStringLiteral(", ") + ficheEtab + QStringLiteral(", ") + ficheAgence +
            QStringLiteral("), 0) AS FQE_SUPPORT"),
        QStringLiteral("IF(") + vavuv + QStringLiteral(" NOT IN ('', 'T.P.'), NULLIF(") + journal +
            QStringLiteral(", 0), IF(") + agence + QStringLiteral(", NULL, NULLIF(") + ficheEtab +
            QStringLiteral(", 0))) AS FQE_ETAB"),
        QStringLiteral("CL.NUMERO AS COMPTE_LIAISON"),
        QStringLiteral("CP.NUMERO AS COMPTE_PAIEMENT"),
        dateSaisie + QStringLiteral(" AS DATE_SAISIE"),
        QStringLiteral("L.MONTANT"),
        reference + QStringLiteral(" AS REFERENCE"),
        tireur + QStringLiteral(" AS TIREUR"),
        cheque + QStringLiteral(" AS NUMERO_CHEQUE"),
        parSorte([&](const Source& s) { return recu(&s); }) + QStringLiteral(" AS ENCAISSEMENT_ID"),
        ficheAgence + QStringLiteral(" AS FICHE_AGENCE"),
        ficheEtab + QStringLiteral(" AS FICHE_ETAB"),
        QStringLiteral("L.RECETTE_EXTERNE"),
        journal + QStringLiteral(" AS NUMERO_JOURNAL"),
        QStringLiteral("L.LIBELLE_ETAT_ANNEXE"),
        QStringLiteral("IF(L.CREANCE_ID IS NULL, '', C.ORIGINE) AS ORIGINE"),
        compte + QStringLiteral(" AS COMPTE_CG_ID"),
        QStringLiteral("FE.TYPE AS TYPE_ENCAIS"),
        QStringLiteral("L.TRI_ETABLISSEMENT_ID, L.TRI_NUMERO_VAVUV, L.TRI_NUMERO, L.TRI_TIREUR, L.TRI_COMPTE_PAIEMENT, "
                       "L.TRI_REFERENCE, L.TRI_ORIGINE, L.TRI_COMPTE_LIAISON")};
    // The text becomes a derived table H in several callers, so each column needs a name of its
    // own: the establishment appears as ETABLISSEMENT_ID for display and as TRI_ETABLISSEMENT_ID
    // for sorting. The plain JOINs also filter: a line without establishment sheet, with a sheet
    // type unknown to PARAMETRES or without payment account is not listed. The receipt joins must
    // come before CP, whose condition reads their aliases.
    QString sql =
        QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", ")) + QStringLiteral(" FROM LIGNES_ENCAISSEMENTS L") +
        joints +
        QStringLiteral(" JOIN FICHES_ENCAISSEMENTS FE FORCE INDEX (PRIMARY) ON FE.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID "
                       "JOIN PARAMETRES PT FORCE INDEX (PRIMARY) ON PT.PAR_TYPE = 'TYPE_ENCAIS' AND PT.PAR_CODE = FE.TYPE "
                       "LEFT JOIN FICHES_ENCAISSEMENTS FA FORCE INDEX (PRIMARY) "
                       "ON FA.FICHE_ENCAISSEMENT_ID = L.FICHE_AGENCE_ID "
                       "JOIN COMPTES_CG CP FORCE INDEX (PRIMARY) ON CP.COMPTE_CG_ID = ") +
        compte +
        QStringLiteral(" LEFT JOIN CREANCES C FORCE INDEX (PRIMARY) ON C.CREANCE_ID = L.CREANCE_ID "
                       "LEFT JOIN VERSIONS_CREANCES V FORCE INDEX (PRIMARY) ON L.CREANCE_ID IS NOT NULL "
                       "AND V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                       "LEFT JOIN COMPTES_CG CL FORCE INDEX (PRIMARY) "
                       "ON CL.COMPTE_CG_ID = IF(L.CREANCE_ID IS NULL, L.COMPTE_CG_ID, V.COMPTE_CG_ID) "
                       "LEFT JOIN PARAMETRES PO FORCE INDEX (PRIMARY) ON PO.PAR_TYPE = 'ORIGINE' AND PO.PAR_CODE = "
                       "IF(L.CREANCE_ID IS NULL, L.ETAT, C.ORIGINE) WHERE ");
    // A listed line has its receipt (of a kind with cheques for kind 5) and, with a receivable, its
    // receivable, version, liaison account and known origin.
    QStringList recus;
    // The receipt joins are LEFT joins, so this condition is what removes the lines whose receipt
    // is missing or not validated. For a cheque selection the kinds without cheque numbers are
    // left out of the OR, and their lines with them.
    for (const Source* s : sources)
        if (c.selection != shCheque || s->cheque) recus << recu(s) + QStringLiteral(" IS NOT NULL");
    sql += recus.isEmpty() ? QStringLiteral("1 = 0")
                           : QLatin1Char('(') + recus.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // The joins to the receivable's tables stay LEFT so that lines without receivable pass; this
    // condition then asks for the complete set from the others only.
    sql += QStringLiteral(" AND (L.CREANCE_ID IS NULL OR (C.CREANCE_ID IS NOT NULL AND V.VERSION_CREANCE_ID IS NOT NULL "
                          "AND CL.COMPTE_CG_ID IS NOT NULL AND PO.PAR_CODE IS NOT NULL))");
    if (!sansCreance) sql += QStringLiteral(" AND L.CREANCE_ID IS NOT NULL");
    // Applied whatever the selection, so choosing an establishment outside the permitted ones
    // gives an empty list.
    sql += QStringLiteral(" AND ") + restriction(QStringLiteral("L.TRI_ETABLISSEMENT_ID"), v);
    // The origin: the external revenues by the line's flag, the others by the receivable's code.
    if (c.origine == ohRecetteExterne) {
        sql += QStringLiteral(" AND L.RECETTE_EXTERNE = 'O'");
    } else if (c.origine > 0) {
        // The position of the chosen origin is itself the code, bound as text. Lines without
        // receivable have a NULL C.ORIGINE here and fail the comparison.
        sql += QStringLiteral(" AND C.ORIGINE = :ORIGINE");
        lier(v, QStringLiteral("ORIGINE"), QString::number(c.origine));
    }
    switch (c.selection) {
    case shEtablissement:
        sql += QStringLiteral(" AND L.TRI_ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
        // The condition stays even when no establishment is given: a single space is bound in its
        // place, and the list is not widened to all the establishments.
        lier(v, QStringLiteral("ETABLISSEMENT_ID"), c.valeur.isEmpty() ? QStringLiteral(" ") : c.valeur);
        break;
    case shCreance:
        sql += QStringLiteral(" AND C.NUMERO = :NUMERO_CREANCE");
        lier(v, QStringLiteral("NUMERO_CREANCE"), c.valeur);
        break;
    case shTireur:
        // The drawers offered are never empty: the copy is the drawer, and its index serves.
        sql += QStringLiteral(" AND L.TRI_TIREUR = :TIREUR AND ") + tireur + QStringLiteral(" = :TIREUR");
        lier(v, QStringLiteral("TIREUR"), c.valeur);
        break;
    case shComptePaiement: {
        bool ok = false;
        // The value is the account's id as text, the one RechercherListeComptesPaiement returns,
        // and not the account number. Text such as "12a" does not convert, and an empty Value is
        // bound instead of a partial number.
        const long long id = c.valeur.toLongLong(&ok);
        sql += QStringLiteral(" AND ") + compte + QStringLiteral(" = :COMPTE_PAIEMENT");
        lier(v, QStringLiteral("COMPTE_PAIEMENT"), ok ? db::Value(id) : db::Value());
        break;
    }
    case shCheque:
        sql += QStringLiteral(" AND ") + cheque + QStringLiteral(" = :NUMERO_CHEQUE");
        lier(v, QStringLiteral("NUMERO_CHEQUE"), c.valeur);
        break;
    case shAvancee: {
        // Each condition from the criteria, on the line's own values; an origin of external revenue
        // is the line's flag.
        const QString externe = LibellesOrigines().at(ohRecetteExterne);
        // Runs by position because ConditionSQL takes the whole list and the index of the
        // condition to write. The conditions are joined by AND.
        for (int p = 0; p < static_cast<int>(c.conditions.size()); ++p) {
            const objConditionSelection& cond = c.conditions[static_cast<std::size_t>(p)];
            QString texte;
            // External revenue is known by the line's flag, not by an origin code, so these cases
            // skip ConditionSQL. Equal to the external label gives = 'O'; different from that
            // label, or different from an empty value, gives <> 'O'. The label is compared without
            // regard to case or outer spaces. Equal to an empty value is not caught here and goes
            // through ConditionSQL.
            if (cond.critere == crOrigine &&
                (cond.operateur == opEgal || cond.operateur == opDifferent) &&
                (cond.valeur1.trimmed().compare(externe, Qt::CaseInsensitive) == 0 ||
                 (cond.operateur == opDifferent && cond.valeur1.trimmed().isEmpty()))) {
                texte = cond.operateur == opEgal && !cond.valeur1.trimmed().isEmpty()
                            ? QStringLiteral("(L.RECETTE_EXTERNE = 'O')")
                            : QStringLiteral("(L.RECETTE_EXTERNE <> 'O')");
            } else {
                texte = ConditionSQL(c.conditions, criteres_, operateurs_, p);
                // Only now is the real expression of each token known. A criterion on an ordinary
                // column contains no token, so the four replacements leave its text unchanged.
                texte.replace(QString::fromLatin1(kReference), reference);
                texte.replace(QString::fromLatin1(kOrigine), QStringLiteral("PO.PAR_VALEUR"));
                texte.replace(QString::fromLatin1(kDateSaisie), dateSaisie);
                texte.replace(QString::fromLatin1(kTireur), tireur);
            }
            sql += QStringLiteral(" AND ") + texte;
        }
        break;
    }
    default:
        break;
    }
    return sql;
}

// Gives the sort keys of the list, by name. The ORDER BY, the page condition and the keys kept by
// LirePage all come from here, which keeps them in step. Every name must be a column of
// TexteListe's SELECT, because the sorts apply to the derived table. For sort 2 the result is
// TRI_REFERENCE, TRI_ETABLISSEMENT_ID, TRI_NUMERO_VAVUV, TRI_NUMERO, LIGNE_ENCAISSEMENT_ID.
QStringList ColonnesTri(int tri) {
    // Each sort reads its own index of the lines' copies; the line's id last makes every order total.
    static const char* const kTris[][5] = {
        {"TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr, nullptr},
        {"TRI_NUMERO", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", nullptr, nullptr},
        {"TRI_REFERENCE", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr},
        {"TRI_TIREUR", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr},
        {"TRI_COMPTE_PAIEMENT", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr},
        {"TRI_ORIGINE", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr},
        {"TRI_COMPTE_LIAISON", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr},
        {"MONTANT", "TRI_ETABLISSEMENT_ID", "TRI_NUMERO_VAVUV", "TRI_NUMERO", nullptr}};
    QStringList r;
    // A number outside 0 to 7 falls back on the establishment sort, so 8 or -1 behaves as 0. The
    // nullptr entries only fill the shorter rows.
    for (const char* k : kTris[tri >= 0 && tri < 8 ? tri : 0])
        if (k) r << QString::fromLatin1(k);
    return r << QStringLiteral("LIGNE_ENCAISSEMENT_ID");
}

// The same keys as TexteRequete's ORDER BY, in the form PagedQuery takes.
std::vector<db::OrderKey> OrdreTri(int tri) {
    std::vector<db::OrderKey> r;
    for (const QString& k : ColonnesTri(tri)) r.push_back({k, false});
    return r;
}

// The whole history in one statement. Wrapping the list as H lets the ORDER BY use the column
// names of the SELECT, where the bare names could be ambiguous among the joined tables.
QString TdmHistoEncaissements::TexteRequete(const CriteresHisto& c, db::NamedValues& v) {
    return QStringLiteral("SELECT * FROM (") + TexteListe(c, v) + QStringLiteral(") H ORDER BY ") +
           ColonnesTri(c.tri).join(QStringLiteral(", "));
}

// One page of at most taille rows, starting after the row whose keys are in apres, or at the
// beginning when apres is empty. Starting from key values and not from an offset means that the
// rows already read are not counted again for each page.
QString TdmHistoEncaissements::TexteRequetePage(const CriteresHisto& c, const std::vector<db::Value>& apres,
                                                int taille, db::NamedValues& v) {
    const QStringList cles = ColonnesTri(c.tri);
    // Sorts 0 and 1 have four keys and the others five, the line's id included. A key belongs to
    // the sort that produced it: after a change of sort the caller must begin again with an empty
    // apres.
    if (!apres.empty() && apres.size() != static_cast<std::size_t>(cles.size()))
        throw std::invalid_argument("history page: key of another sort");
    // After the last row held: k0 > v0 OR (k0 = v0 AND k1 > v1) OR ... (the copies are never NULL),
    // led by k0 >= v0 so that the sort's index starts there.
    QString suite;
    if (!apres.empty()) {
        // egal gathers the equalities of the keys already passed, so each term fixes the earlier
        // keys and moves on the next one. With two keys and a last row (5, 7), the terms are (k0 >
        // 5) and (k0 = 5 AND k1 > 7): (5, 8) and (6, 1) follow, (5, 7) itself does not come back.
        QString egal;
        QStringList termes;
        for (int i = 0; i < cles.size(); ++i) {
            const QString col = QStringLiteral("H.") + cles[i], nom = QStringLiteral(":cle%1").arg(i);
            termes << QLatin1Char('(') + egal + col + QStringLiteral(" > ") + nom + QLatin1Char(')');
            egal += col + QStringLiteral(" = ") + nom + QStringLiteral(" AND ");
            v.push_back({QStringLiteral("cle%1").arg(i), apres[static_cast<std::size_t>(i)]});
        }
        suite = QStringLiteral(" WHERE H.") + cles[0] + QStringLiteral(" >= :cle0 AND (") +
                termes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // A size of zero or less is read as 1. LirePage applies the same max to tell whether the page
    // is full, so the two must agree.
    return QStringLiteral("SELECT * FROM (") + TexteListe(c, v) + QStringLiteral(") H") + suite +
           QStringLiteral(" ORDER BY H.") + cles.join(QStringLiteral(", H.")) + QStringLiteral(" LIMIT ") +
           QString::number(std::max(1, taille));
}

LigneHistorique LireLigneHistorique(db::Dataset& q) {
    // By position, as TexteListe lists them: a whole read takes every row.
    enum { cLigne, cEtablissement, cCreance, cVavuv, cNumero, cSupport, cFqeEtab, cLiaison, cPaiement, cDate, cMontant,
           cReference, cTireur, cCheque, cEncaissement, cFicheAgence, cFicheEtab, cExterne, cJournal, cEtatAnnexe,
           cOrigine, cCompte, cType };
    // Several columns can be NULL, such as the sheets of a kind that shows none; they become an
    // empty string here.
    const auto texte = [&q](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); };
    LigneHistorique l;
    // The enum above must follow the order of the columns in TexteListe. cSupport and cFqeEtab are
    // named only to hold their positions: they depend on :AGENCE, and the display functions work
    // the same values out from the raw sheets.
    l.encaissementId = q.Fields(cEncaissement).AsLargeInt();
    l.etablissementId = texte(cEtablissement).trimmed();
    l.numeroCreance = texte(cCreance).trimmed();
    l.numeroVavuv = texte(cVavuv).trimmed();
    l.numero = q.Fields(cNumero).AsInteger();
    // Kept as read, "0" included. FicheSupport and FicheEtablissementAffichee blank the zero when
    // the number is shown.
    l.ficheAgence = texte(cFicheAgence);
    l.ficheEtablissement = texte(cFicheEtab);
    l.compteLiaison = texte(cLiaison).trimmed();
    l.comptePaiement = texte(cPaiement).trimmed();
    l.dateSaisie = q.Fields(cDate).AsDate();
    l.montant = q.Fields(cMontant).AsCurrency();
    l.reference = texte(cReference);
    l.recetteExterne = texte(cExterne);
    l.numeroJournal = q.Fields(cJournal).AsInteger();
    l.libelleEtatAnnexe = texte(cEtatAnnexe);
    l.origine = texte(cOrigine).trimmed();
    l.compteCgId = q.Fields(cCompte).AsLargeInt();
    l.tireur = texte(cTireur);
    l.ligneId = q.Fields(cLigne).AsLargeInt();
    l.numeroCheque = texte(cCheque).trimmed();
    l.typeEncais = texte(cType).trimmed();
    return l;
}

// Hands each value the statement needs to the given function, for a query that is not a db::Query.
// Values in v come first, then those of the advanced selection.
void TdmHistoEncaissements::lierSelection(const CriteresHisto& c, const QString& sql, const db::NamedValues& v,
                                          const std::function<void(const QString&, const db::Value&)>& lier) const {
    for (const auto& [nom, valeur] : v) lier(nom, valeur);
    if (c.selection != shAvancee) return;
    // The advanced selection's values, typed by their criteria.
    db::Query q(nullptr, sql);
    LierParametresSelection(q, c.conditions, criteres_, operateurs_);
    // The text also holds the parameters of v, for which this query has no value. Those are passed
    // over, otherwise they would replace the ones given just above.
    for (int i = 0; i < q.ParamCount(); ++i)
        if (std::none_of(v.begin(), v.end(), [&](const auto& x) { return x.name == q.Params(i).Name(); }))
            lier(q.Params(i).Name(), q.Params(i).GetValue());
}

// Runs a statement and gives each row to ligne. The call to ligne lies inside the try, so an error
// while a row is being read is logged like an error of the query. The error is then thrown again,
// and the caller must not take the rows received so far as the whole result.
template <class F>
void TdmHistoEncaissements::lire(const CriteresHisto& c, bool instantane, const QString& sql, const db::NamedValues& v,
                                 F ligne) {
    try {
        if (instantane) dm_.RafraichirInstantane();
        auto statement = db::NewStatement(dm_.MyConnection(), sql, v);
        db::Query& q = *statement;
        // The advanced values are missing from v, so they have to be bound between the creation of
        // the statement and Open.
        if (c.selection == shAvancee) LierParametresSelection(q, c.conditions, criteres_, operateurs_);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) ligne(q);
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("LEDRIN : Erreur lors de la construction de la requête de recherche des données de l'historique "
                  "des encaissements") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoEncaissements.DefinirRequeteGlobale"));
        throw;
    }
}

// Reads the whole selection into memory, in sort order. LirePage and OuvrirListe are the ways to
// read it piece by piece.
std::vector<LigneHistorique> TdmHistoEncaissements::DefinirRequeteGlobale(const CriteresHisto& c) {
    db::NamedValues v;
    const QString sql = TexteRequete(c, v);
    std::vector<LigneHistorique> r;
    lire(c, true, sql, v, [&](db::Query& q) { r.push_back(LireLigneHistorique(q)); });
    return r;
}

// The caller passes an empty apres first, then the suite of the page before, with the same
// criteria and sort. RafraichirInstantane is called for the first page only; the following ones
// are read without it.
PageHistorique TdmHistoEncaissements::LirePage(const CriteresHisto& c, const std::vector<db::Value>& apres,
                                               int taille) {
    db::NamedValues v;
    const QString sql = TexteRequetePage(c, apres, taille, v);
    const QStringList cles = ColonnesTri(c.tri);
    PageHistorique page;
    lire(c, apres.empty(), sql, v, [&](db::Query& q) {
        page.lignes.push_back(LireLigneHistorique(q));
        // The bookmark is compared as a zero-based position, so only the last row of the page goes
        // on to give its keys. The row itself has already been added above.
        if (q.GetBookmark() != q.RecordCount() - 1) return;
        // The last row's keys: what the next page starts after.
        for (const QString& k : cles)
            page.suite.push_back(db::Value::fromVariant(q.CellValue(q.GetBookmark(), q.FindField(k)->Index())));
    });
    // A page shorter than asked is the last one. When the number of rows is an exact multiple of
    // the size, that shows one page later: 100 rows by 50 give two full pages, then an empty one
    // marked complete.
    page.complete = static_cast<int>(page.lignes.size()) < std::max(1, taille);
    // An empty page has no last row, so it gives back the key it started from and the caller does
    // not lose its place.
    if (page.lignes.empty()) page.suite = apres;
    return page;
}

// The caller owns the returned query. It works on dm_'s connection, so dm_ must outlive it. If
// opening fails, the query is freed and the error goes on.
std::unique_ptr<db::PagedQuery> TdmHistoEncaissements::OuvrirListe(const CriteresHisto& c, const QString& agence) {
    auto q = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    OuvrirListe(*q, c, agence);
    return q;
}

// Opens the list in a query that stays the caller's. The agency is needed here because the grid
// reads FQE_SUPPORT and FQE_ETAB straight from the SQL, without passing through LigneHistorique.
void TdmHistoEncaissements::OuvrirListe(db::PagedQuery& liste, const CriteresHisto& c, const QString& agence) {
    db::PagedQuery* q = &liste;
    try {
        dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString sql = TexteListe(c, v);
        // The text goes in without ORDER BY, with the sort keys beside it. It has to come before
        // the values, since the parameters exist only once the text is set.
        q->SetSQL(sql, OrdreTri(c.tri));
        lierSelection(c, sql, v, [&](const QString& nom, const db::Value& valeur) {
            // A name that the paged query does not have is skipped without error.
            if (db::Param* p = q->FindParam(nom)) p->SetValue(valeur);
        });
        // Must follow lierSelection, which has just bound the placeholder agency that TexteListe
        // put into v.
        q->ParamByName(QStringLiteral("AGENCE")).SetValue(agence.trimmed());
        q->Open();
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("LEDRIN : Erreur lors de la construction de la requête de recherche des données de l'historique "
                  "des encaissements") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoEncaissements.DefinirRequeteGlobale"));
        throw;
    }
}

namespace {

// The lookups' failures: a fixed sentence, the error, then the error goes on.
template <class F>
auto journalise(TdmMain& dm, const char* phrase, const char* tag, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        // The sentence has accents and is decoded as UTF-8, whereas the tag is plain ASCII.
        dm.Log('I', QString::fromUtf8(phrase) + QString::fromUtf8(e.what()), QString::fromLatin1(tag));
        throw;
    }
}

const char* const kPhrase = "LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                            "l'alimentation de la liste des ";

// The log's phrase for one list. Built by appending (GCC 12 warns wrongly about the bounds of a
// temporary string on `std::string(...) + "..."` once that is inlined).
std::string phrase(const char* list) {
    std::string text(kPhrase);
    text.append(list);
    return text;
}

}  // namespace

// The value returned is the receivable's number, the one the shCreance filter compares, and the
// text adds the reference. A receivable whose lines use versions with different references appears
// once for each: number 120 with references A and B gives "120 - A" and "120 - B", both with the
// value 120.
std::vector<LigneRecherche> TdmHistoEncaissements::RechercherNumeroCreances() {
    // The temporary string lives until the end of the whole expression, so the pointer from c_str
    // stays valid while journalise runs.
    return journalise(dm_, phrase("numéros des créances.").c_str(),
                      "TdmHistoEncaissements.RechercherNumeroCreances", [this] {
                          db::NamedValues v;
                          auto q = db::OpenStatement(
                              dm_.MyConnection(),
                              QStringLiteral("SELECT DISTINCT C.CREANCE_ID, C.NUMERO, V.REFERENCE FROM CREANCES C "
                                             "JOIN LIGNES_ENCAISSEMENTS L ON L.CREANCE_ID = C.CREANCE_ID "
                                             "JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                             "WHERE L.FICHE_ETAB_ID IS NOT NULL AND ") +
                                  restriction(QStringLiteral("C.ETABLISSEMENT_ID"), v) +
                                  QStringLiteral(" ORDER BY C.NUMERO"),
                              v);
                          std::vector<LigneRecherche> r;
                          for (q->First(); !q->Eof(); q->Next())
                              r.push_back({q->Fields(1).AsString().trimmed(), q->Fields(1).AsString().trimmed() +
                                                                                  QStringLiteral(" - ") +
                                                                                  q->Fields(2).AsString().trimmed()});
                          return r;
                      });
}

namespace {

// The validated receipts of the kinds present, as one derived table "R" (ETABLISSEMENT_ID,
// COMPTE_CG_ID, TIREUR, NUMERO_CHEQUE).
QString recusValides(const std::vector<bool>& presentes, bool avecCheques, bool avecPourOrdre) {
    // The first SELECT names the columns of the union, and the others must keep its order. It is
    // not conditional, since its kind requires nothing of the base. Duplicates are left in by
    // UNION ALL, as the lookups that read R apply DISTINCT.
    QStringList p{QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, E.NUMERO_CHEQUE FROM "
                                 "ENCAISSEMENTS_COMPTABLES E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                                 "WHERE E.DATE_VALIDATION IS NOT NULL")};
    // The indexes are positions in kSources: 1, 2 and 3 stand for its second, third and fourth
    // rows. Changing the order of that table means changing them too.
    if (presentes[1])
        p << QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, E.NUMERO_CHEQUE FROM "
                            "ENCAISSEMENTS_VAVUV E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
                            "WHERE E.DATE_VALIDATION IS NOT NULL");
    // With avecCheques the kinds without a cheque number are left out, and avecPourOrdre then has
    // no effect. The empty text in the fourth column only keeps the number of columns equal.
    if (!avecCheques && presentes[2])
        p << QStringLiteral("SELECT ET.ETABLISSEMENT_ID, E.COMPTE_CG_ID, E.TIREUR, '' FROM ENCAISSEMENTS_TP E "
                            "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID WHERE E.DATE_VALIDATION IS NOT NULL");
    if (!avecCheques && avecPourOrdre && presentes[3])
        p << QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_CG_ID, TIREUR, '' FROM TROP_PERCUS "
                            "WHERE DATE_VALIDATION IS NOT NULL");
    return QStringLiteral("(") + p.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") R");
}

}  // namespace

// Empty drawers are left out, which the shTireur filter relies on. The names are returned as
// stored, without trimming, because that filter compares them for equality.
QStringList TdmHistoEncaissements::RechercherTireurs() {
    return journalise(dm_, phrase("noms des tireurs.").c_str(), "TdmHistoEncaissements.RechercherTireurs",
                      [this] {
                          db::NamedValues v;
                          auto q = db::OpenStatement(dm_.MyConnection(),
                                                     QStringLiteral("SELECT DISTINCT R.TIREUR FROM ") +
                                                         recusValides(sourcesPresentes(), false, true) +
                                                         QStringLiteral(" WHERE R.TIREUR <> '' AND ") +
                                                         restriction(QStringLiteral("R.ETABLISSEMENT_ID"), v) +
                                                         QStringLiteral(" ORDER BY 1"),
                                                     v);
                          QStringList r;
                          for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
                          return r;
                      });
}

// The value is the account's id, as the shComptePaiement filter expects, and the text is
// establishment, number and label. The restriction bears on the establishment that owns the
// account, not on that of the receipt.
std::vector<LigneRecherche> TdmHistoEncaissements::RechercherListeComptesPaiement(const QString& etablissementId) {
    return journalise(dm_, phrase("comptes de paiement.").c_str(),
                      "TdmHistoEncaissements.RechercherListeComptesPaiement", [&] {
                          dm_.RafraichirInstantane();
                          db::NamedValues v;
                          QString sql = QStringLiteral("SELECT DISTINCT C.COMPTE_CG_ID, CONCAT(C.ETABLISSEMENT_ID, ' - ', "
                                                       "TRIM(C.NUMERO)) AS COMPTE, C.LIBELLE FROM ") +
                                        recusValides(sourcesPresentes(), false, true) +
                                        QStringLiteral(" JOIN COMPTES_CG C ON C.COMPTE_CG_ID = R.COMPTE_CG_ID WHERE ") +
                                        restriction(QStringLiteral("C.ETABLISSEMENT_ID"), v);
                          // A blank identifier keeps all the permitted establishments. The
                          // condition is added to the restriction and does not replace it, so one
                          // outside the permitted list gives no account.
                          if (!etablissementId.trimmed().isEmpty()) {
                              sql += QStringLiteral(" AND C.ETABLISSEMENT_ID = :etablissement");
                              v.push_back({QStringLiteral("etablissement"), etablissementId.trimmed()});
                          }
                          auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY 2"), v);
                          std::vector<LigneRecherche> r;
                          for (q->First(); !q->Eof(); q->Next())
                              r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString() + QStringLiteral(" - ") +
                                                                        q->Fields(2).AsString().trimmed()});
                          return r;
                      });
}

QStringList TdmHistoEncaissements::RechercherListeNumeroCheque() {
    return journalise(dm_, phrase("numéro de chéques.").c_str(),
                      "TdmHistoEncaissements.RechercherListeNumeroCheque", [this] {
                          dm_.RafraichirInstantane();
                          db::NamedValues v;
                          // With these flags only the two kinds that have a cheque number are
                          // read, the same ones TexteListe keeps for a cheque selection.
                          auto q = db::OpenStatement(dm_.MyConnection(),
                                                     QStringLiteral("SELECT DISTINCT R.NUMERO_CHEQUE FROM ") +
                                                         recusValides(sourcesPresentes(), true, false) +
                                                         QStringLiteral(" WHERE R.NUMERO_CHEQUE <> '' AND ") +
                                                         restriction(QStringLiteral("R.ETABLISSEMENT_ID"), v) +
                                                         QStringLiteral(" ORDER BY 1"),
                                                     v);
                          QStringList r;
                          for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString().trimmed();
                          return r;
                      });
}

// Offers the establishments that have at least one validated receipt, not all the permitted ones.
std::vector<LigneRecherche> TdmHistoEncaissements::RemplirComboEtabsYCExtrait() {
    try {
        dm_.RafraichirInstantane();
        db::NamedValues v;
        // GROUPE is selected only for sorting, because with DISTINCT the sort key has to be among
        // the selected columns. An establishment that is its own agency comes first, then the
        // others by identifier.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DISTINCT ET.ETABLISSEMENT_ID, ET.PATRONYME, "
                           "CASE WHEN ET.AGENCE_ID = ET.ETABLISSEMENT_ID THEN 0 ELSE 1 END AS GROUPE FROM ") +
                recusValides(sourcesPresentes(), false, true) +
                QStringLiteral(" JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID WHERE ") +
                restriction(QStringLiteral("ET.ETABLISSEMENT_ID"), v) + QStringLiteral(" ORDER BY 3, 1"),
            v);
        std::vector<LigneRecherche> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString().trimmed(),
                         q->Fields(0).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('E',
                L("LEDRIN : Erreur lors de la recherche des établissements pour la liste de recherche : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TDmMain.RemplirComboEtabsYCExtrait"));
        throw;
    }
}

// Returns the detail of one line, or nothing when the line is not in the unfiltered list, for
// instance because its receipt is not validated or its establishment is not permitted.
// numeroCreance only tells whether the line has a receivable: its number is not compared.
std::optional<DetailHisto> TdmHistoEncaissements::Detail(std::int64_t ligneId, const QString& numeroCreance,
                                                         const QString& typeEncais) {
    // The line read through the history's own parts, so that the detail keeps to what the list shows.
    const std::size_t kind = typeEncais == QLatin1String("FQE") ? 0 : typeEncais == QLatin1String("FE") ? 1
                           : typeEncais == QLatin1String("FQEPO") ? 3 : 2;
    if (!sourcesPresentes()[kind]) return std::nullopt;
    // A line listed with a receivable is read with it, one listed without, without.
    db::NamedValues v;
    // Continues the WHERE clause that TexteListe leaves open, so the establishment restriction and
    // the receipt rules hold here as well.
    const QString partieSql = TexteListe(CriteresHisto{}, v) +
                              (numeroCreance.trimmed().isEmpty() ? QStringLiteral(" AND L.CREANCE_ID IS NULL")
                                                                 : QStringLiteral(" AND L.CREANCE_ID IS NOT NULL"));
    // The line is joined a second time as L for columns the list does not carry, such as
    // EDITION_ETAT_ANNEXE. The result is read by position below, so a new column belongs at the
    // end.
    const QString sql =
        QStringLiteral("SELECT H.NUMERO, H.DATE_SAISIE, H.ETABLISSEMENT_ID, ET.PATRONYME, H.NUMERO_CREANCE, "
                       "H.REFERENCE, H.COMPTE_LIAISON, CL.LIBELLE, H.RECETTE_EXTERNE, H.MONTANT, H.TIREUR, "
                       "CP.NUMERO, CP.LIBELLE, L.EDITION_ETAT_ANNEXE, L.LIBELLE_ETAT_ANNEXE, H.NUMERO_CHEQUE, "
                       "H.FICHE_AGENCE, H.FICHE_ETAB, CP.ETABLISSEMENT_ID, H.NUMERO_VAVUV, FE.NUMERO FROM (") +
        partieSql +
        QStringLiteral(") H JOIN LIGNES_ENCAISSEMENTS L ON L.LIGNE_ENCAISSEMENT_ID = H.LIGNE_ENCAISSEMENT_ID "
                       "JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
                       "JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = H.COMPTE_CG_ID "
                       "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = COALESCE((SELECT V.COMPTE_CG_ID FROM "
                       "VERSIONS_CREANCES V WHERE V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID), L.COMPTE_CG_ID) "
                       "LEFT JOIN FICHES_ENCAISSEMENTS FE ON FE.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID "
                       "WHERE H.LIGNE_ENCAISSEMENT_ID = :ligne_encaissement_id");
    v.push_back({QStringLiteral("ligne_encaissement_id"), static_cast<long long>(ligneId)});
    dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    if (q->IsEmpty()) return std::nullopt;
    DetailHisto d;
    d.numero = q->Fields(0).AsInteger();
    d.dateSaisie = q->Fields(1).AsDate();
    d.etablissementId = q->Fields(2).AsString().trimmed();
    d.patronyme = q->Fields(3).AsString().trimmed();
    d.numeroCreance = q->Fields(4).AsString().trimmed();
    d.reference = q->Fields(5).AsString().trimmed();
    d.numeroCompteLiaison = q->Fields(6).AsString().trimmed();
    d.libelleCompteLiaison = q->Fields(7).AsString().trimmed();
    d.recetteExterne = q->Fields(8).AsString().trimmed();
    d.montant = q->Fields(9).AsCurrency();
    d.tireur = q->Fields(10).AsString().trimmed();
    d.numeroComptePaiement = q->Fields(11).AsString().trimmed();
    d.libelleComptePaiement = q->Fields(12).AsString().trimmed();
    d.editionEtatAnnexe = q->Fields(13).AsString().trimmed();
    d.libelleEtatAnnexe = q->Fields(14).AsString().trimmed();
    d.numeroCheque = q->Fields(15).AsString().trimmed();
    // The list gives no sheet for this kind, so H.FICHE_ETAB would be NULL. Its sheet number is
    // taken from FE, joined directly to the line, and goes into ficheEcriture; the agency and
    // establishment sheets stay unset.
    if (kind == 1) {
        d.numeroVavuv = q->Fields(19).AsString().trimmed();
        d.ficheEcriture = sansZero(q->Fields(20).AsString());
    } else {
        d.ficheAgence = sansZero(q->Fields(16).AsString());
        d.ficheEtablissement = sansZero(q->Fields(17).AsString());
        // The establishment that owns the payment account, which can differ from that of the line.
        d.support = q->Fields(18).AsString().trimmed();
    }
    return d;
}

// Writes the lines received, in their order, without reading the base again. The agency must be
// the one used on screen, since it decides which sheet goes into which element.
void TdmHistoEncaissements::ExtractionExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                              const QString& agence, const QString& etablissement, int exercice) {
    ExtractionDocument doc(ExtractionEnvelope::ForModule(QStringLiteral("LEDRIN"), etablissement, exercice),
                           QStringLiteral("HISTORIQUE DES ENCAISSEMENTS"), QStringLiteral("ENCAISSEMENTS"));
    for (const LigneHistorique& l : lignes) {
        ExtractionElement c = doc.List().Add(QStringLiteral("CREANCE"));
        c.AddText(QStringLiteral("ETABLISSEMENT"), l.etablissementId);
        // ORIGINE receives numeroVavuv and not the origin code of the receivable. It is empty, an
        // account number, "T.P." or "P.O.", according to the kind of receipt.
        c.AddText(QStringLiteral("ORIGINE"), l.numeroVavuv);
        c.AddText(QStringLiteral("NUMERO"), QString::number(l.numero));
        c.AddText(QStringLiteral("FQE_SUPPORT"), FicheSupport(l, agence));
        c.AddText(QStringLiteral("FQE_ETABLIS."), FicheEtablissementAffichee(l, agence));
        c.AddText(QStringLiteral("COMPTE_LIAISON"), l.compteLiaison);
        c.AddText(QStringLiteral("COMPTE_PAIEMENT"), l.comptePaiement);
        // An invalid date gives an empty text, so the element is present on each line.
        c.AddText(QStringLiteral("DATE_SAISIE"), l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")));
        c.AddText(QStringLiteral("MONTANT"), MontantToStr(l.montant));
        c.AddText(QStringLiteral("REFERENCE"), l.reference);
        c.AddText(QStringLiteral("CREANCE"), l.numeroCreance);
        c.AddText(QStringLiteral("REC.EXTERNE"), l.recetteExterne);
        c.AddText(QStringLiteral("TIREUR"), l.tireur);
        c.AddText(QStringLiteral("NCHEQUE"), l.numeroCheque);
    }
    doc.Save(fichier);
}

// The same content as ExtractionExecute, as a table with fixed widths. The numbers passed to the
// Set calls are positions in the field list below, so a field added in the middle shifts all those
// after it.
void TdmHistoEncaissements::ExtractionDbfExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                                 const QString& agence, int exercice) {
    using F = dbf::DbfField;
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLIS"), 'C', 8, 0},
                     F{QStringLiteral("ORIGINE"), 'C', 10, 0}, F{QStringLiteral("NUMERO"), 'N', 15, 0},
                     F{QStringLiteral("FQESUP"), 'C', 30, 0}, F{QStringLiteral("FQEETAB"), 'C', 30, 0},
                     F{QStringLiteral("CPTELIAI"), 'C', 10, 0}, F{QStringLiteral("CPTEPAI"), 'C', 10, 0},
                     F{QStringLiteral("DATE"), 'D', 8, 0}, F{QStringLiteral("MONTANT"), 'F', 15, 3},
                     F{QStringLiteral("REFERENCE"), 'C', 30, 0}, F{QStringLiteral("CREANCE"), 'C', 13, 0},
                     F{QStringLiteral("RECEXT"), 'C', 1, 0}, F{QStringLiteral("TIREUR"), 'C', 30, 0},
                     F{QStringLiteral("NCHEQUE"), 'C', 30, 0}},
                    dbf::DbfLevel::DBase4);
    for (const LigneHistorique& l : lignes) {
        const int r = t.AppendRecord();
        t.SetInteger(r, 0, exercice);
        // Texts are cut to the width declared for their field, here 8 characters, so "ABCDEFGHIJ"
        // is written as "ABCDEFGH". A change of width has to be made in both places.
        t.SetString(r, 1, l.etablissementId.left(8));
        t.SetString(r, 2, l.numeroVavuv.left(10));
        t.SetInteger(r, 3, l.numero);
        t.SetString(r, 4, FicheSupport(l, agence).left(30));
        t.SetString(r, 5, FicheEtablissementAffichee(l, agence).left(30));
        t.SetString(r, 6, l.compteLiaison.left(10));
        t.SetString(r, 7, l.comptePaiement.left(10));
        // Without a valid date the field is not set and the record is still written.
        if (l.dateSaisie.isValid()) t.SetDate(r, 8, l.dateSaisie);
        t.SetCurrency(r, 9, l.montant);
        t.SetString(r, 10, l.reference.left(30));
        t.SetString(r, 11, l.numeroCreance.left(13));
        t.SetString(r, 12, l.recetteExterne.left(1));
        t.SetString(r, 13, l.tireur.left(30));
        t.SetString(r, 14, l.numeroCheque.left(30));
    }
    // Written whole, or nothing is left at the path.
    t.Save(fichier);
}

// Tells whether an account has at least one validated receipt, in ENCAISSEMENTS_COMPTABLES or
// ENCAISSEMENTS_VAVUV; the other two kinds are not looked at. An id that is not a whole number
// answers false without a query. LIMIT 1 stops at the first receipt, since only its existence
// matters.
bool ExisteEncaissements(TdmMain& dm, const QString& compteCgId) {
    bool ok = false;
    const long long id = compteCgId.trimmed().toLongLong(&ok);
    if (!ok) return false;
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE COMPTE_CG_ID = :compte AND "
                                              "DATE_VALIDATION IS NOT NULL LIMIT 1"),
                               {{QStringLiteral("compte"), id}});
    if (!q->IsEmpty()) return true;
    // This table is not in every base, and querying it when it is absent would throw. The test
    // itself is a query, so it comes only after the first table has given nothing.
    if (!colonnePresente(dm, QStringLiteral("ENCAISSEMENTS_VAVUV"), QStringLiteral("COMPTE_CG_ID"))) return false;
    return !db::OpenStatement(dm.MyConnection(),
                              QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_VAVUV WHERE COMPTE_CG_ID = :compte AND "
                                             "DATE_VALIDATION IS NOT NULL LIMIT 1"),
                              {{QStringLiteral("compte"), id}})
                ->IsEmpty();
}

}  // namespace qor::ledrin::history
