#include "pilvo/corrections/memoire_history/memoire_history.h"

#include <QStringList>

#include "framework/main_data_module.h"
#include "framework/server_log.h"

namespace qor::pilvo::memoire_history {

using T = QString;

namespace {

// A document's budget line (the mémoire's, a correction's too), its codes and its client, and the
// user's restrictions on it (a line without domain or activity passes those).
const char* const kLigne =
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID ";

// Relies on alias I, so it can only follow the joins of kLigne, and a query that contains it must
// bind RS, RD and RA, which ValeursCriteres supplies. The service has no "IS NULL" way through,
// unlike the domain and the activity: a budget line whose service is not in the user's restriction
// never shows.
const char* const kRestrictions =
    " AND EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = I.SERVICE_ID AND XS.RESTRICTION_SERVICE_ID = :RS)"
    " AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION XD WHERE XD.DOMAINE_ID = I.DOMAINE_ID "
    "AND XD.RESTRICTION_DOMAINE_ID = :RD))"
    " AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION XA WHERE XA.ACTIVITE_ID = I.ACTIVITE_ID "
    "AND XA.RESTRICTION_ACTIVITE_ID = :RA))";

// The two kinds of document: the table, its order joins, its own columns, its lines' table.
struct Partie {
    // Must begin with exactly "FROM ": the queries cut these five characters with mid(5) and write
    // their own.
    const char* from;     // FROM ... up to the budget line's joins
    // Must begin with a space and the join's keyword, because the detail query puts " LEFT" in
    // front of the mémoire's.
    const char* ordres;   // the orders' joins
    const char* filtre;   // edited, in the range
    // An SQL expression rather than a plain column: a correction can hang on either of two orders.
    const char* rejet;    // REJET_ID
    const char* id;       // MEMOIRE_ID of the row
    // The correction's number within its mémoire. A mémoire has the literal 0, which sorts it
    // before its corrections and makes Numero() leave the second number out.
    const char* rmnumero;
    const char* date;
    const char* montant;  // the document's stored amount
    const char* edition;
    const char* ordre;
    // For a mémoire this is a constant, not an identifier; EstRejete answers for a mémoire before
    // it looks at this value.
    const char* annulation;
    const char* type;
    const char* lignes;   // its lines' table and key
    const char* cleLignes;
};

// Index 0 is the mémoire and index 1 the correction, and detail() picks its row by that index. The
// mémoire's order is an inner join, so a mémoire without an order is absent from the list and the
// edition, while a correction shows with or without one. A correction's rejection is that of its
// revenue order when it has one, otherwise that of its reduction order. The initialisers are
// positional, so a new field must go at the same place in the struct and in both rows.
const Partie kParties[2] = {
    {"FROM MEMOIRES M", " JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = M.ORDRE_RECETTES_ID",
     "M.EDITION = 'O' AND M.DATE_SAISIE BETWEEN :DEBUT AND :FIN", "O.REJET_ID", "M.MEMOIRE_ID", "0", "M.DATE_SAISIE",
     "M.MONTANT", "M.EDITION", "M.ORDRE_RECETTES_ID", "1", "'MEMOIRE'", "MEMOIRES_PRESTATIONS", "MEMOIRE_ID"},
    {"FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID",
     " LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = R.ORDRE_RECETTES_ID "
     "LEFT JOIN ORDRES_ANNUL_RECETTES OA ON OA.ORDRE_ANNUL_RECETTE_ID = R.ORDRE_ANNUL_RECETTE_ID",
     "R.EDITION = 'O' AND R.DATE_SAISIE BETWEEN :DEBUT AND :FIN",
     "CASE WHEN R.ORDRE_RECETTES_ID IS NOT NULL THEN O.REJET_ID ELSE OA.REJET_ID END", "R.RECTIFS_MEMOIRE_ID", "R.NUMERO",
     "R.DATE_SAISIE", "R.NOUVEAU_MONTANT", "R.EDITION", "R.ORDRE_RECETTES_ID", "R.ORDRE_ANNUL_RECETTE_ID", "'RECTIF_MEMOIRE'",
     "RECTIFS_PRESTATIONS", "RECTIFS_MEMOIRE_ID"},
};

// The condition of a selection kind 1, 3, 4 or 5 on a part (the value bound as :SEL).
QString conditionSelection(int selection) {
    switch (selection) {
        case seClient:
            return T(" AND M.CLIENT_MEMOIRE_ID = :SEL");
        case seServiceCompte:
            return T(" AND EXISTS (SELECT 1 FROM IMPUTATIONS XI WHERE XI.IMPUTATION_ID = :SEL AND XI.SERVICE_ID = I.SERVICE_ID "
                     "AND XI.COMPTE_ID = I.COMPTE_ID)");
        // As for the pair above, one budget line stands for its domain. A line without a domain
        // never matches, since NULL = NULL is not true in SQL; the same goes for activities.
        case seDomaine:
            return T(" AND EXISTS (SELECT 1 FROM IMPUTATIONS XI WHERE XI.IMPUTATION_ID = :SEL AND XI.DOMAINE_ID = I.DOMAINE_ID)");
        case seActivite:
            return T(" AND EXISTS (SELECT 1 FROM IMPUTATIONS XI WHERE XI.IMPUTATION_ID = :SEL AND XI.ACTIVITE_ID = I.ACTIVITE_ID)");
        default:
            return {};
    }
}

// The names are the output columns of the queries, not table columns, as an ORDER BY after a UNION
// can only use those. cles() also splits this text on ", ", so the separator must stay exactly
// that.
QString ordreListe(int tri, bool edition) {
    switch (tri) {
        case trImputation:
            // The list does without RMNUMERO here: TYPE, which comes next in its order, still puts
            // 'MEMOIRE' before 'RECTIF_MEMOIRE' for one number.
            return edition ? T("SRCODE, DCODE, ACODE, CNUMERO, MNUMERO, RMNUMERO") : T("SRCODE, DCODE, ACODE, CNUMERO, MNUMERO");
        case trClient:
            return T("NOM, MNUMERO, RMNUMERO");
        case trDate:
            return T("DATE_SAISIE, MNUMERO, RMNUMERO");
        case trMontant:
            // In the edition MONTANT is the amount of one line, so sorting by it would scatter a
            // document's lines; MONTANTMEMOIRE is the amount of the whole document.
            return edition ? T("MONTANTMEMOIRE, MNUMERO, RMNUMERO") : T("MONTANT, MNUMERO, RMNUMERO");
        default:
            return T("MNUMERO, RMNUMERO");
    }
}

// Turns the order's text into paging keys: "NOM, MNUMERO, RMNUMERO" gives NOM, MNUMERO, RMNUMERO,
// TYPE, MEMOIRE_ID.
std::vector<db::OrderKey> cles(const QString& ordre) {
    std::vector<db::OrderKey> k;
    for (const QString& c : ordre.split(QStringLiteral(", "))) k.push_back({c});
    // A row's key ends the order: rows that tie keep one order from one page to the next.
    k.push_back({T("TYPE")});
    // The identifier is not enough without TYPE: mémoires and corrections come from two tables,
    // and the same number can exist in both.
    k.push_back({T("MEMOIRE_ID")});
    return k;
}

// Keeps "no order" apart from an identifier, which EstRejete needs; entier() below would merge
// NULL with 0.
std::optional<std::int64_t> idOuRien(const db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    return f.AsLargeInt();
}
QString texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString(); }
int entier(const db::Field& f) { return f.IsNull() ? 0 : static_cast<int>(f.AsInteger()); }

}  // namespace

// A mémoire follows its rejection alone. A correction needs an order as well: with neither a
// revenue order nor a reduction order it is not rejected, whatever the flag says.
bool EstRejete(const QString& type, bool rejet, std::optional<std::int64_t> ordreAnnulation,
               std::optional<std::int64_t> ordreRecettes) {
    if (type == QLatin1String("MEMOIRE")) return rejet;
    return (ordreRecettes || ordreAnnulation) && rejet;
}

// Mémoire 12 gives "12" and its correction 3 gives "12 - 3". The list's SQL builds NUMERO_DOC by
// the same rule, so the two must change together.
QString TLigneHistMemoire::Numero() const {
    return rmnumero == 0 ? QString::number(mnumero) : QStringLiteral("%1 - %2").arg(mnumero).arg(rmnumero);
}

TdmHistMemoires::TdmHistMemoires(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : dm_(dm), session_(session), restrictions_(restrictions) {
    // The expressions are the wrapped rows' columns. The value lists take the establishment and the
    // user's restrictions as bound parameters.
    // The budget lines of the establishment's edited mémoires, revenue services within the restrictions.
    const QString lignes = T(" FROM MEMOIRES M") + T(kLigne) +
                           T(" WHERE M.ETABLISSEMENT_ID = :ETAB AND M.EDITION = 'O' AND UPPER(S.UTILISATION) = 'R'") +
                           T(kRestrictions);
    // ValeursCriteres reads session_ and restrictions_, which the initialiser list has already set
    // by the time the body runs.
    const db::NamedValues parametresLignes = ValeursCriteres();
    const db::NamedValues parametresEtab{{T("ETAB"), session_.etablissementId}};
    // This local hides the helper texte() for the rest of the constructor.
    const QString texte = T("1,2,3,4,5,6,7,10");
    // The place of a criterion in criteres_ is its number in the conditions. CriteresIncompatibles
    // counts on Montant being 6 and Prestation 7, numbering from 0 here, so a criterion inserted
    // before them shifts both.
    AjouterCritere(criteres_, T("Numéro"), T("M.MNUMERO"), tdEntier, T("1,2,5,6,7"), tsEntier);
    // GROUP BY rather than DISTINCT, because the services are sorted by an identifier that is not
    // among the selected columns.
    AjouterCritere(criteres_, T("Service"), T("upper(M.SRCODE)"), tdTexte, texte, tsListe,
                   T("SELECT SR.CODE, SR.LIBELLE") + lignes +
                       T(" GROUP BY SR.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE ORDER BY SR.SERVICE_REFERENCE_ID"),
                   T("#0 - #1"), QString(), parametresLignes);
    AjouterCritere(criteres_, T("Domaine"), T("upper(M.DCODE)"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT D.CODE, D.LIBELLE") + lignes + T(" AND I.DOMAINE_ID IS NOT NULL ORDER BY D.CODE"),
                   T("#0 - #1"), QString(), parametresLignes);
    AjouterCritere(criteres_, T("Activité"), T("upper(M.ACODE)"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT A.CODE, A.LIBELLE") + lignes + T(" AND I.ACTIVITE_ID IS NOT NULL ORDER BY A.CODE"),
                   T("#0 - #1"), QString(), parametresLignes);
    AjouterCritere(criteres_, T("Compte"), T("upper(M.CNUMERO)"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT CR.NUMERO, CR.LIBELLE") + lignes + T(" ORDER BY CR.NUMERO"), T("#0 - #1"), QString(), parametresLignes);
    AjouterCritere(criteres_, T("Client"), T("upper(M.NOM)"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT CL.NOM") + lignes + T(" AND CL.NOM IS NOT NULL ORDER BY CL.NOM"), T("#0"), QString(), parametresLignes);
    // The same expression compares two different amounts: in the list the total of the document's
    // lines, in the edition the amount of a single line.
    AjouterCritere(criteres_, T("Montant"), T("M.MONTANT"), tdMontant, T("1,2,5,6,7"), tsMontant);
    // A prestation is offered once it is on a line of an edited mémoire or of an edited correction
    // of the establishment. The query does not go through the budget lines, so it takes the
    // establishment alone and no restriction. Grouping by name shows two prestations of one name
    // as a single choice.
    AjouterCritere(criteres_, T("Prestation"), T("upper(M.PRESTATION_NOM)"), tdTexte, texte, tsListe,
                   T("SELECT P.NOM FROM PRESTATIONS P WHERE EXISTS (SELECT 1 FROM MEMOIRES_PRESTATIONS L JOIN "
                     "MEMOIRES M ON M.MEMOIRE_ID = L.MEMOIRE_ID WHERE L.PRESTATION_ID = P.PRESTATION_ID AND "
                     "M.EDITION = 'O' AND M.ETABLISSEMENT_ID = :ETAB) OR EXISTS (SELECT 1 FROM RECTIFS_PRESTATIONS L JOIN RECTIFS_MEMOIRE R ON "
                         "R.RECTIFS_MEMOIRE_ID = L.RECTIFS_MEMOIRE_ID JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
                         "WHERE L.PRESTATION_ID = P.PRESTATION_ID AND R.EDITION = 'O' AND M.ETABLISSEMENT_ID = :ETAB) "
                         "GROUP BY P.NOM ORDER BY P.NOM"),
                   T("#0"), QString(), parametresEtab);
}

// The names must match the parameters written in kRestrictions and in the establishment's
// conditions.
db::NamedValues TdmHistMemoires::ValeursCriteres() const {
    return {{T("ETAB"), session_.etablissementId}, {T("RS"), restrictions_.service}, {T("RD"), restrictions_.domaine},
            {T("RA"), restrictions_.activite}};
}

// True only when the conditions hold both the amount (6) and the prestation (7): two conditions on
// the amount alone are compatible.
bool TdmHistMemoires::CriteresIncompatibles(const ConditionList& conditions) const {
    bool montant = false, prestation = false;
    for (const auto& c : conditions) {
        montant = montant || c.critere == 6;
        prestation = prestation || c.critere == 7;
    }
    return montant && prestation;
}

// The values that the list and the edition share. The range test relies on the kinds from seClient
// to seActivite following one another, since these are the ones whose SQL contains :SEL. Text that
// is not a number becomes 0 through toLongLong.
db::NamedValues TdmHistMemoires::communs(const TSelectionMemoires& s) const {
    db::NamedValues v = ValeursCriteres();
    v.push_back({T("DEBUT"), s.debut});
    v.push_back({T("FIN"), s.fin});
    if (s.selection >= seClient && s.selection <= seActivite)
        v.push_back({T("SEL"), static_cast<long long>(s.valeur.trimmed().toLongLong())});
    return v;
}

// Must be called once r.sql is complete, because the parameters are looked for in that text. It
// does nothing for another kind of selection or for an advanced one without conditions.
void TdmHistMemoires::ajouterAvancee(Requete& r, const TSelectionMemoires& s) const {
    if (s.selection != seAvancee || s.conditions.empty()) return;
    const OperateurList operateurs = CreerOperateurs();
    for (const auto& c : s.conditions) VerifierCondition(c, criteres_, operateurs);
    // The values, typed by their criteria, as the framework binds them on the same text.
    db::Query porteur(nullptr, r.sql);
    LierParametresSelection(porteur, s.conditions, criteres_, operateurs);
    for (int i = 0; i < porteur.ParamCount(); ++i) {
        const db::Param& p = porteur.Params(i);
        // The text's other parameters, such as ETAB or DEBUT, already have their values from
        // communs(); only those of the conditions are taken here.
        if (p.Name().startsWith(QLatin1String("SELAV"))) r.valeurs.push_back({p.Name(), p.GetValue()});
    }
}

// Gives one row per document, without an ORDER BY, as the grid and the full list each add their
// own. A prestation or advanced selection has to look at the lines, so it goes through a wrapped
// query; the other kinds read the document directly with its stored amount.
TdmHistMemoires::Requete TdmHistMemoires::requeteListe(const TSelectionMemoires& s) const {
    const bool parLignes = s.selection == sePrestation || s.selection == seAvancee;
    QString clause;
    if (s.selection == seAvancee && !s.conditions.empty())
        clause = ClauseSQL(s.conditions, criteres_, CreerOperateurs());
    QStringList parts;
    for (const Partie& p : kParties) {
        // The first arg() call fills %1 to %4 and the second the lowest markers left, %5 to %9, so
        // the order of the arguments is what ties each fragment to its column. %3 and %4 are used
        // more than once and are replaced everywhere.
        const QString colonnes =
            T("%1 AS REJET_ID, %2 AS MEMOIRE_ID, %3 AS DATE_SAISIE, M.NUMERO AS MNUMERO, %4 AS RMNUMERO, I.SERVICE_ID, "
              "SR.CODE AS SRCODE, I.DOMAINE_ID, D.CODE AS DCODE, I.ACTIVITE_ID, A.CODE AS ACODE, I.COMPTE_ID, "
              "CR.NUMERO AS CNUMERO, %5 AS MONTANT, CL.NOM, %6 AS EDITION, %3 AS DATE_SAISIE2, %7 AS ORDRE_RECETTES_ID, "
              "%8 AS OAR_ORDRE_ANNUL_RECETTE_ID, %9 AS TYPE, "
              "IF(%4 = 0, CONCAT(M.NUMERO, ''), CONCAT(M.NUMERO, ' - ', %4)) AS NUMERO_DOC")
                .arg(T(p.rejet), T(p.id), T(p.date), T(p.rmnumero))
                .arg(parLignes ? T("X.TOTAL") : T(p.montant), T(p.edition), T(p.ordre), T(p.annulation), T(p.type));
        const QString base = T(" FROM ") + T(p.from).mid(5) + T(p.ordres) + T(kLigne);
        const QString where = T(" WHERE M.ETABLISSEMENT_ID = :ETAB AND ") + T(p.filtre) + T(kRestrictions);
        if (!parLignes) {
            parts << T("SELECT ") + colonnes + base + where + conditionSelection(s.selection);
            continue;
        }
        // One row per line of the document, its amount the total of all its lines at the catalogue's
        // unit cost; a prestation condition holds when any line is of that prestation.
        const QString total = T(" JOIN (SELECT L.%1 AS DOC, SUM(L.NOMBRE * P.COUT_UNITAIRE) AS TOTAL FROM %2 L JOIN "
                                "PRESTATIONS P ON P.PRESTATION_ID = L.PRESTATION_ID GROUP BY L.%1) X ON X.DOC = %3 "
                                "JOIN %2 LP ON LP.%1 = %3 JOIN PRESTATIONS PP ON PP.PRESTATION_ID = LP.PRESTATION_ID")
                                  .arg(T(p.cleLignes), T(p.lignes), T(p.id));
        // One row per line of the document. The total comes from a subquery grouped by document,
        // so these repeated rows do not inflate it: lines of 2 x 10.00 and 1 x 5.00 give two rows,
        // each with 25.00. The joins are inner, so a document without lines does not appear.
        QString interne = T("SELECT ") + colonnes + T(", LP.PRESTATION_ID, PP.NOM AS PRESTATION_NOM") + base + total + where;
        // The prestation columns are left out of this SELECT, so DISTINCT folds the rows of one
        // document back into one. Adding a column that varies by line would bring the duplicates
        // back. M now names the wrapped row, as the criteria's expressions expect.
        QString externe = T("SELECT DISTINCT M.REJET_ID, M.MEMOIRE_ID, M.DATE_SAISIE, M.MNUMERO, M.RMNUMERO, M.SERVICE_ID, "
                            "M.SRCODE, M.DOMAINE_ID, M.DCODE, M.ACTIVITE_ID, M.ACODE, M.COMPTE_ID, M.CNUMERO, M.MONTANT, M.NOM, "
                            "M.EDITION, M.DATE_SAISIE2, M.ORDRE_RECETTES_ID, M.OAR_ORDRE_ANNUL_RECETTE_ID, M.TYPE, M.NUMERO_DOC FROM (") +
                          interne + T(") M");
        // Tested before DISTINCT folds the rows, so one line of the prestation is enough, and the
        // amount shown is still the total of all the lines.
        if (s.selection == sePrestation) externe += T(" WHERE M.PRESTATION_ID = :SEL");
        else if (!clause.isEmpty()) externe += T(" WHERE ") + clause;
        parts << externe;
    }
    // UNION ALL loses nothing and doubles nothing: TYPE tells the rows of the two halves apart.
    Requete r{parts.join(T(" UNION ALL ")), communs(s)};
    ajouterAvancee(r, s);
    return r;
}

// Gives one row per line of each document, the document's own columns being repeated on each. The
// ORDER BY is part of the text, unlike in the list's query.
TdmHistMemoires::Requete TdmHistMemoires::requeteEdition(const TSelectionMemoires& s) const {
    QString clause;
    if (s.selection == seAvancee && !s.conditions.empty())
        clause = ClauseSQL(s.conditions, criteres_, CreerOperateurs());
    QStringList parts;
    for (const Partie& p : kParties) {
        // The first arg() call fills %1 to %8 and the second %9. The line's amount is MONTANT and
        // the document's stored amount MONTANTMEMOIRE.
        QString sql =
            T("SELECT %1 AS REJET_ID, %2 AS ORDRE_RECETTES_ID, %3 AS OAR_ORDRE_ANNUL_RECETTE_ID, %4 AS TYPE, %5 AS MEMOIRE_ID, "
              "%6 AS DATE_SAISIE, M.NUMERO AS MNUMERO, %7 AS RMNUMERO, SR.SERVICE_REFERENCE_ID AS SERVICE, SR.CODE AS SRCODE, "
              "CR.NUMERO AS CNUMERO, A.CODE AS ACODE, A.LIBELLE AS ACLIBELLE, D.CODE AS DCODE, D.LIBELLE AS DOLIBELLE, CL.NOM, "
              "%8 AS EDITION, PP.NOM AS PRESTATION, PP.NOM AS PRESTATION_NOM, PP.COUT_UNITAIRE, LP.NOMBRE, "
              "LP.NOMBRE * PP.COUT_UNITAIRE AS MONTANT, M.COMMANDE, M.SERVICE AS REFSERVICE, %9 AS MONTANTMEMOIRE, "
              "LP.PRESTATION_ID")
                .arg(T(p.rejet), T(p.ordre), T(p.annulation), T(p.type), T(p.id), T(p.date), T(p.rmnumero), T(p.edition))
                .arg(T(p.montant)) +
            T(" FROM ") + T(p.from).mid(5) + T(p.ordres) + T(kLigne) +
            T(" JOIN %1 LP ON LP.%2 = %3 JOIN PRESTATIONS PP ON PP.PRESTATION_ID = LP.PRESTATION_ID")
                .arg(T(p.lignes), T(p.cleLignes), T(p.id)) +
            T(" WHERE M.ETABLISSEMENT_ID = :ETAB AND ") + T(p.filtre) + T(kRestrictions);
        // This keeps the matching lines only, where the list keeps the whole document: of a
        // document with three lines, one of the chosen prestation, a single line is printed.
        if (s.selection == sePrestation) sql += T(" AND LP.PRESTATION_ID = :SEL");
        else sql += conditionSelection(s.selection);
        // An advanced condition applies to the part's output columns: the line's amount, its prestation.
        if (!clause.isEmpty()) sql = T("SELECT * FROM (") + sql + T(") M WHERE ") + clause;
        parts << sql;
    }
    // TYPE and MEMOIRE_ID come before PRESTATION so that the lines of one document stay together
    // when two documents tie on the chosen sort.
    Requete r{parts.join(T(" UNION ALL ")) + T(" ORDER BY ") + ordreListe(s.tri, true) + T(", TYPE, MEMOIRE_ID, PRESTATION"),
              communs(s)};
    ajouterAvancee(r, s);
    return r;
}

// Sets up the grid's query without opening it. The order goes in as keys rather than in the SQL,
// for the paging to use, and the values are bound after SetSQL, on the parameters of the new text.
void TdmHistMemoires::DefinirRequeteGrilleVisu(db::PagedQuery& q, const TSelectionMemoires& s) {
    const Requete r = requeteListe(s);
    q.Close();
    q.SetSQL(r.sql, cles(ordreListe(s.tri, false)));
    for (const auto& v : r.valeurs) q.ParamByName(v.name).SetValue(v.value);
}

// Reads the whole list at once. The suffix TYPE, MEMOIRE_ID repeats the end of cles(), so that
// this list and the grid show the rows in the same order; change both together.
std::vector<TLigneHistMemoire> TdmHistMemoires::Liste(const TSelectionMemoires& s) {
    const Requete r = requeteListe(s);
    auto q = db::OpenStatement(dm_.MyConnection(), r.sql + T(" ORDER BY ") + ordreListe(s.tri, false) + T(", TYPE, MEMOIRE_ID"),
                               r.valeurs);
    std::vector<TLigneHistMemoire> out;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneHistMemoire l;
        l.memoireId = q->FieldByName(T("MEMOIRE_ID")).AsLargeInt();
        l.type = q->FieldByName(T("TYPE")).AsString();
        l.mnumero = entier(q->FieldByName(T("MNUMERO")));
        l.rmnumero = entier(q->FieldByName(T("RMNUMERO")));
        // A NULL date leaves the field as the row's constructor set it.
        if (!q->FieldByName(T("DATE_SAISIE")).IsNull()) l.dateSaisie = q->FieldByName(T("DATE_SAISIE")).AsDate();
        l.srcode = texte(q->FieldByName(T("SRCODE")));
        l.dcode = texte(q->FieldByName(T("DCODE")));
        l.acode = texte(q->FieldByName(T("ACODE")));
        l.cnumero = texte(q->FieldByName(T("CNUMERO")));
        l.nom = texte(q->FieldByName(T("NOM")));
        l.montant = q->FieldByName(T("MONTANT")).AsCurrency();
        // The mere presence of REJET_ID is the flag; the two order identifiers then decide whether
        // it counts for a correction.
        l.rejete = EstRejete(l.type, !q->FieldByName(T("REJET_ID")).IsNull(), idOuRien(q->FieldByName(T("OAR_ORDRE_ANNUL_RECETTE_ID"))),
                             idOuRien(q->FieldByName(T("ORDRE_RECETTES_ID"))));
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<TLigneEditionMemoire> TdmHistMemoires::Edition(const TSelectionMemoires& s) {
    const Requete r = requeteEdition(s);
    auto q = db::OpenStatement(dm_.MyConnection(), r.sql, r.valeurs);
    std::vector<TLigneEditionMemoire> out;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneEditionMemoire l;
        // The return type is written out because a lambda would otherwise deduce a value and copy
        // the field on each call.
        const auto f = [&](const char* n) -> const db::Field& { return q->FieldByName(QString::fromLatin1(n)); };
        l.memoireId = f("MEMOIRE_ID").AsLargeInt();
        l.type = f("TYPE").AsString();
        l.mnumero = entier(f("MNUMERO"));
        l.rmnumero = entier(f("RMNUMERO"));
        if (!f("DATE_SAISIE").IsNull()) l.dateSaisie = f("DATE_SAISIE").AsDate();
        l.srcode = texte(f("SRCODE"));
        l.cnumero = texte(f("CNUMERO"));
        l.acode = texte(f("ACODE"));
        l.aclibelle = texte(f("ACLIBELLE"));
        l.dcode = texte(f("DCODE"));
        l.dolibelle = texte(f("DOLIBELLE"));
        l.nom = texte(f("NOM"));
        l.commande = texte(f("COMMANDE"));
        l.refService = texte(f("REFSERVICE"));
        l.prestation = texte(f("PRESTATION"));
        l.coutUnitaire = f("COUT_UNITAIRE").AsCurrency();
        l.nombre = f("NOMBRE").AsCurrency();
        // The line's amount, 4 units at 2.50 giving 10.00; the next field is the stored amount of
        // the whole document and is the same on each of its lines.
        l.montant = f("MONTANT").AsCurrency();
        l.montantMemoire = f("MONTANTMEMOIRE").AsCurrency();
        l.rejete = EstRejete(l.type, !f("REJET_ID").IsNull(), idOuRien(f("OAR_ORDRE_ANNUL_RECETTE_ID")), idOuRien(f("ORDRE_RECETTES_ID")));
        out.push_back(std::move(l));
    }
    return out;
}

// Gives pairs of an identifier, which comes back later as the bound :SEL, and the label to show.
// An error from the database is logged and not passed on: the caller then gets the rows read so
// far, possibly none.
std::vector<TValeurSelection> TdmHistMemoires::RemplirValeursSelection(int selection) {
    QString sql;
    // The budget lines of the establishment's edited mémoires, revenue services within the user's
    // restrictions.
    const QString lignes = T(" FROM MEMOIRES M") + T(kLigne) +
                           T(" WHERE M.ETABLISSEMENT_ID = :ETAB AND M.EDITION = 'O' AND UPPER(S.UTILISATION) = 'R'") +
                           T(kRestrictions);
    switch (selection) {
        case seClient:
            // Clients and prestations are listed whole, without the establishment or the
            // restrictions, so these two queries have no parameters.
            sql = T("SELECT CLIENT_MEMOIRE_ID, NOM FROM CLIENTS_MEMOIRE ORDER BY NOM, CLIENT_MEMOIRE_ID");
            break;
        case sePrestation:
            sql = T("SELECT PRESTATION_ID, NOM FROM PRESTATIONS ORDER BY NOM");
            break;
        case seServiceCompte:
            // MIN picks one budget line to stand for each group, which is how conditionSelection
            // reads the value. RPAD lines the labels up in columns and also cuts: a service name
            // of 40 characters keeps its first 30.
            sql = T("SELECT MIN(I.IMPUTATION_ID), CONCAT(RPAD(SR.CODE, 3, ' '), ' - ', RPAD(SR.LIBELLE, 30, ' '), ' ¦ ', "
                    "RPAD(CR.NUMERO, 7, ' '), ' - ', CR.LIBELLE)") +
                  lignes + T(" GROUP BY SR.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE, CR.NUMERO, CR.LIBELLE "
                             "ORDER BY SR.SERVICE_REFERENCE_ID, CR.NUMERO");
            break;
        case seDomaine:
            sql = T("SELECT MIN(I.IMPUTATION_ID), CONCAT(D.CODE, ' - ', D.LIBELLE)") + lignes +
                  T(" AND I.DOMAINE_ID IS NOT NULL GROUP BY D.DOMAINE_ID, D.CODE, D.LIBELLE ORDER BY D.LIBELLE");
            break;
        case seActivite:
            sql = T("SELECT MIN(I.IMPUTATION_ID), CONCAT(A.CODE, ' - ', A.LIBELLE)") + lignes +
                  T(" AND I.ACTIVITE_ID IS NOT NULL GROUP BY A.ACTIVITE_ID, A.CODE, A.LIBELLE ORDER BY A.LIBELLE");
            break;
        default:
            return {};
    }
    std::vector<TValeurSelection> out;
    try {
        db::NamedValues v;
        // Relies on seClient and sePrestation coming before seServiceCompte: those two queries
        // have no parameters to bind, and the three from seServiceCompte on need all four values.
        if (selection >= seServiceCompte) v = ValeursCriteres();
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        for (q->First(); !q->Eof(); q->Next()) out.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans VisuMémoires"),
                                         T("TdmMemoires.RemplirValeursSelection"));
    }
    return out;
}

// Returns one row per line of the document, with the document's own data repeated on each; a
// document without lines gives an empty vector.
std::vector<TLigneDetailMemoire> TdmHistMemoires::detail(std::int64_t id, bool rectificatif) {
    const Partie& p = kParties[rectificatif ? 1 : 0];
    // The columns are read by position below, and several share a name, so a column added in the
    // middle shifts the index of each one after it.
    QString sql =
        T("SELECT M.NUMERO, %1, %2, SR.CODE, SR.LIBELLE, A.CODE, A.LIBELLE, D.CODE, D.LIBELLE, CR.NUMERO, CR.LIBELLE, CL.NOM, "
          "M.CLIENT_MEMOIRE_ID, PP.NOM, PP.COUT_UNITAIRE, LP.NOMBRE, LP.NOMBRE * PP.COUT_UNITAIRE, M.COMMANDE, M.SERVICE, "
          "O.NUMERO, BO.NUMERO, BO.DATE_EDITION, MR.LIBELLE, BR.DATE_EDITION, %3")
            .arg(T(p.rmnumero), T(p.date), T(p.montant));
    // Both kinds must add the same four columns, 25 to 28, for the common reading loop; a mémoire
    // fills them with 0 and NULLs.
    sql += rectificatif ? T(", R.MONTANT, OA.NUMERO, BA.NUMERO, BA.DATE_EDITION") : T(", 0, NULL, NULL, NULL");
    // For a mémoire the prefix turns " JOIN" into " LEFT JOIN", so that one without an order can
    // still be opened, which the list's inner join does not allow. A correction's joins are LEFT
    // already.
    sql += T(" FROM ") + T(p.from).mid(5) + (rectificatif ? T(p.ordres) : T(" LEFT") + T(p.ordres)) +
           T(kLigne) +
           T(" JOIN %1 LP ON LP.%2 = %3 JOIN PRESTATIONS PP ON PP.PRESTATION_ID = LP.PRESTATION_ID").arg(T(p.lignes), T(p.cleLignes), T(p.id)) +
           T(" LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID");
    // Alias OA exists only among the correction's joins, so this join would be an SQL error for a
    // mémoire.
    if (rectificatif) sql += T(" LEFT JOIN BORDEREAUX BA ON BA.BORDEREAU_ID = OA.BORDEREAU_ID");
    // The rejection of the order that carries the document.
    sql += T(" LEFT JOIN REJETS RJ ON RJ.REJET_ID = %1 LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID "
             "LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID")
               .arg(T(p.rejet));
    // The establishment and the restrictions are tested even though the identifier is known: a
    // document outside them gives no row. The dates and the edited flag of the list are not part
    // of this test.
    sql += T(" WHERE %1 = :ID AND M.ETABLISSEMENT_ID = :ETAB").arg(T(p.id)) + T(kRestrictions) + T(" ORDER BY PP.NOM");
    db::NamedValues v = ValeursCriteres();
    v.push_back({T("ID"), static_cast<long long>(id)});
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<TLigneDetailMemoire> out;
    // NULL becomes an invalid QDate, the sign that the date is missing.
    const auto date = [](const db::Field& f) { return f.IsNull() ? QDate() : f.AsDate(); };
    // Keeps a missing number distinct from number 0, for a document without an order or a slip.
    const auto numero = [](const db::Field& f) { return f.IsNull() ? std::optional<int>() : std::optional<int>(entier(f)); };
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneDetailMemoire l;
        l.mnumero = entier(q->Fields(0));
        l.rmnumero = entier(q->Fields(1));
        l.dateSaisie = date(q->Fields(2));
        l.srcode = texte(q->Fields(3));
        l.libelleService = texte(q->Fields(4));
        l.accode = texte(q->Fields(5));
        l.aclibelle = texte(q->Fields(6));
        l.docode = texte(q->Fields(7));
        l.dolibelle = texte(q->Fields(8));
        l.cnumero = texte(q->Fields(9));
        l.libelleCompte = texte(q->Fields(10));
        l.nom = texte(q->Fields(11));
        // -1 stands for a mémoire without a client.
        l.clientId = q->Fields(12).IsNull() ? -1 : q->Fields(12).AsLargeInt();
        l.prestation = texte(q->Fields(13));
        l.coutUnitaire = q->Fields(14).AsCurrency();
        l.nombre = q->Fields(15).AsCurrency();
        l.montant = q->Fields(16).AsCurrency();
        l.commande = texte(q->Fields(17));
        l.service = texte(q->Fields(18));
        l.numeroOrdre = numero(q->Fields(19));
        l.numeroBordereau = numero(q->Fields(20));
        l.dateEdition = date(q->Fields(21));
        l.motifRejet = texte(q->Fields(22));
        l.dateRejet = date(q->Fields(23));
        // For a correction this is its new amount, NOUVEAU_MONTANT, and the next field is the
        // correction's MONTANT column; for a mémoire it is the stored amount, and the next field
        // is 0.
        l.montantMemoire = q->Fields(24).AsCurrency();
        l.montantRectificatif = q->Fields(25).AsCurrency();
        l.numeroAnnulation = numero(q->Fields(26));
        l.numeroBordereauAnnulation = numero(q->Fields(27));
        l.dateEditionAnnulation = date(q->Fields(28));
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<TLigneDetailMemoire> TdmHistMemoires::ChargerInfosMemoire(std::int64_t id) { return detail(id, false); }
std::vector<TLigneDetailMemoire> TdmHistMemoires::ChargerInfosRectificatif(std::int64_t id) { return detail(id, true); }

// MIN and MAX without GROUP BY give one row even when nothing matches, so there are two rows: the
// mémoires' range, then the corrections'.
TPlageDates TdmHistMemoires::Dates() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT MIN(DATE_SAISIE), MAX(DATE_SAISIE) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :ETAB AND "
                                 "EDITION = 'O' UNION ALL SELECT MIN(R.DATE_SAISIE), MAX(R.DATE_SAISIE) FROM RECTIFS_MEMOIRE R "
                                 "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID WHERE M.ETABLISSEMENT_ID = :ETAB AND "
                                 "R.EDITION = 'O'"),
                               {{T("ETAB"), session_.etablissementId}});
    TPlageDates p;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->Fields(0).IsNull()) return {};
        const QDate min = q->Fields(0).AsDate(), max = q->Fields(1).AsDate();
        // Widens the range row by row: mémoires from 10 January to 20 June and corrections from 5
        // February to 30 June give 10 January to 30 June. The isValid tests let the first row set
        // both ends.
        if (!p.min.isValid() || min < p.min) p.min = min;
        if (!p.max.isValid() || max > p.max) p.max = max;
    }
    return p;
}

// Writes the sentence that describes a selection, with its sort and its dates.
QString LigneSelection(const QString& selection, const QString& valeur, const QString& tri, QDate debut, QDate fin,
                       const QString& conditions) {
    const QString dates = T(" - Du ") + debut.toString(T("dd/MM/yyyy")) + T(" au ") + fin.toString(T("dd/MM/yyyy"));
    // A null string means that the selection is not advanced. An empty string that is not null
    // still takes this branch, so callers must pass QString() for the plain form.
    if (!conditions.isNull()) {
        QString c = conditions;
        // The conditions come one per line and are put on a single one: "A", a line break and "B"
        // become "A,  B".
        c.replace(QLatin1Char('\n'), T(",  "));
        return T("Sélection avancée - Par ") + tri + dates + T("\n       \"") + c + T("\"");
    }
    QString t = selection;
    // A selection without a value shows no empty quotes: with one, the text reads like Client
    // "Dupont" - Par Date - Du 01/01/2024 au 31/01/2024.
    if (!valeur.isEmpty()) t += T(" \"") + valeur + T("\"");
    return t + T(" - Par ") + tri + dates;
}

}  // namespace qor::pilvo::memoire_history
