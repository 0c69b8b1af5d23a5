/*
 * Reads the validated receipt lines of one cash office for a filtered, sorted and paged list, its
 * total, its look-up boxes and its print. The chosen criteria go through texteSelection, which
 * builds the FROM and WHERE and gathers the values to bind; TexteRequete wraps that text in the
 * list's statement and TexteTotal in a sum, so both apply the same conditions. lier then hands the
 * gathered values, with those of the advanced conditions, to the query's parameters.
 * OuvrirHistorique refreshes the snapshot before it opens the list, and Total does not, so that a
 * total asked for afterwards agrees with the list.
 */
#include "vavuv/receipts/collection_history.h"

#include <QFont>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"

namespace qor::vavuv::receipts {

namespace {

// Decodes the bytes as UTF-8, which the accented labels need: é takes two bytes there and would
// come out as two characters if read as Latin-1.
QString L(const char* t) { return QString::fromUtf8(t); }

// The criterion whose conditions test the receivable's origin (the fifth character of its number).
const char* const kOrigine = "<$$ORIGINE$$>";

// The validated receipts of the cash office with their operation, day and means, and their lines;
// the lines' natures (always there: a foreign key) and the days' receipt periods (perhaps none).
const char* const kValidees =
    " FROM RECETTES_REGIES R"
    " JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID"
    " JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID"
    " JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID"
    " JOIN LIGNES_RECETTES_REGIES L ON L.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID";
const char* const kNatures = " JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID";
const char* const kPeriodes = " LEFT JOIN PERIODES_RECETTES P ON P.PERIODE_RECETTE_ID = J.PERIODE_RECETTE_ID";
const char* const kValides = " WHERE R.VAVUV_ID = %1 AND O.JOURNEE_ID IS NOT NULL";

// Every validated line of the cash office with its day, its day's receipt period and its operation's
// general journal (both perhaps none), for the look-up lists; the cash office is their parameter
// ":REGIE".
QString depuis() {
    // The WHERE is already open at the end of this text, so a caller adds its own tests with AND
    // and puts ORDER BY last. G and P are outer joins: an operation without a general journal, or
    // a day without a receipt period, keeps its lines.
    return QLatin1String(kValidees) + QLatin1String(kNatures) +
           QStringLiteral(" LEFT JOIN JOURNAUX_GENERAUX_REGIES G ON G.JOURNAL_GENERAL_VAVUV_ID = O.JOURNAL_GENERAL_VAVUV_ID") +
           QLatin1String(kPeriodes) + QString::fromLatin1(kValides).arg(QStringLiteral(":REGIE"));
}

// An invalid date, which LireLigneHisto gives for a NULL column, prints as an empty cell.
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Sorts 1 to 5: the output column that leads the order, and what it reads in the keys' step.
const char* const kClesTri[] = {nullptr, "REFERENCE", "TIREUR", "MOYEN_REGLEMENT", "NATURE", "MONTANT"};
// An empty result means that the keys' step carries no extra column. Sort 0 is by receipt number,
// which the keys hold in any case, and a number outside 1 to 5 is treated the same way. OrdreTri
// makes the same range test, so both must change together.
QString cleTri(int tri) {
    // Read by the same index as kClesTri, so the two arrays must keep one order: sort 3 reads
    // M.CODE here and is named MOYEN_REGLEMENT there. L, R and M are joined in kValidees, while
    // N.CODE needs the nature join that TexteRequete asks for on sort 4.
    static const char* const kSources[] = {nullptr, "L.REFERENCE", "R.TIREUR", "M.CODE", "N.CODE", "L.MONTANT"};
    return tri > 0 && tri <= 5 ? QLatin1String(kSources[tri]) : QString();
}

}  // namespace

// The position of a label is the selection kind, so the order must stay that of
// SelectionHistoRegie: the label at index 3, for the means, goes with shrMoyen.
QStringList LibellesSelectionsHisto() {
    return {QStringLiteral("Tout"), L("Une créance"), QStringLiteral("Un tireur"), L("Un moyen de règlement"),
            QStringLiteral("Une nature de recette"), QStringLiteral("Un journal divisionnaire"), L("Une période"),
            L("Un numéro de chèque"), L("< sélection avancée > ")};
}
// Listed in the order of OrigineHistoRegie. Except for the external receipt, texteSelection also
// uses the index as the digit it looks for in the receivable's number, so moving a label would
// change what is filtered.
QStringList LibellesOriginesHisto() {
    return {QStringLiteral("Tout"), L("Elève"), QStringLiteral("Recette"), QStringLiteral("Reversement"),
            QStringLiteral("Recette externe"), L("Recette mémoire")};
}
// Same indexes as kClesTri and cleTri, where index 0, the number, has no column of its own.
QStringList LibellesTrisHisto() {
    return {L("Numéro"), L("Référence"), QStringLiteral("Tireur"), L("Moyen de règlement"),
            QStringLiteral("Nature de recette"), QStringLiteral("Montant")};
}

// Puts a dash between the two parts only when both exist. Selection 3 with the value CHQ and
// origin 2 labelled Recette gives "Moyen de règlement : CHQ - Origine : Recette"; with selection 0
// the line is "Origine : Recette". With neither it is empty, and the print then leaves no room for
// a subtitle.
QString SousTitreHisto(int selection, const QString& valeurAffichee, int origine, const QString& libelleOrigine) {
    static const char* const kTitres[] = {nullptr,
                                          "Créance : ",
                                          "Tireur : ",
                                          "Moyen de règlement : ",
                                          "Nature de recette : ",
                                          "Journal divisionnaire n° : ",
                                          "Période n° : ",
                                          "N° chèque : "};
    QString ligne;
    // The bounds keep the index within the eight titles: shrTout would read the null entry, and
    // shrAvancee, which is 8, would read past the end.
    if (selection >= shrCreance && selection <= shrCheque) ligne = L(kTitres[selection]) + valeurAffichee;
    if (origine > ohrTout && selection != shrAvancee)
        ligne += (ligne.isEmpty() ? QString() : QStringLiteral(" - ")) + QStringLiteral("Origine : ") + libelleOrigine;
    return ligne;
}

// Fills the criteria offered by the advanced selection. A condition names its criterion by its
// position in criteres_, so the order of these calls is part of what a condition means. The SQL
// expressions use the aliases of texteSelection, which joins N for the advanced selection but
// neither P nor G: a criterion on a period or a journal would need that join added there.
TdmHistoEncaissements::TdmHistoEncaissements(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : TdmRegiesMod(dm, ctx, regie), operateurs_(CreerOperateurs()) {
    const QString valides = depuis();
    const db::NamedValues parametres{{QStringLiteral("REGIE"), regie.VAVUV_ID}};
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10");
    AjouterCritere(criteres_, QStringLiteral("Date de saisie"), QStringLiteral("R.DATE_RECETTE"), tdDate,
                   QStringLiteral("1,2,5,6,7"), tsDate);
    AjouterCritere(criteres_, L("Référence"), QStringLiteral("L.REFERENCE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT L.REFERENCE") + valides + QStringLiteral(" ORDER BY 1"), QString(), QString(),
                   parametres);
    AjouterCritere(criteres_, QStringLiteral("Tireur"), QStringLiteral("R.TIREUR"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT R.TIREUR") + valides + QStringLiteral(" ORDER BY 1"), QString(), QString(),
                   parametres);
    // The placeholder is not a column: avancee replaces it with a test on the receivable's number.
    // There, an operator other than opEgal becomes the "different" form, so a further operator in
    // this list would need its own branch. The look-up reads PARAMETRES without a cash office,
    // hence no bound parameter.
    AjouterCritere(criteres_, QStringLiteral("Origine"), QString::fromLatin1(kOrigine), tdTexte, QStringLiteral("1,2"),
                   tsListe,
                   QStringLiteral("SELECT CONCAT(PAR_CODE, ']', PAR_VALEUR), PAR_VALEUR FROM PARAMETRES "
                                  "WHERE PAR_TYPE = 'ORIGINE' ORDER BY PAR_CODE"),
                   QStringLiteral("#1"));
    AjouterCritere(criteres_, L("Moyen de règlement"), QStringLiteral("M.CODE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT M.CODE, M.LIBELLE") + valides + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0 - #1"), QString(), parametres);
    AjouterCritere(criteres_, QStringLiteral("Nature de recette"), QStringLiteral("N.CODE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT N.CODE, N.LIBELLE") + valides + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0 - #1"), QString(), parametres);
    AjouterCritere(criteres_, QStringLiteral("Montant"), QStringLiteral("L.MONTANT"), tdMontant,
                   QStringLiteral("1,2,5,6,7"), tsMontant);
}

// Each case selects two columns, the value and its label, with '' where there is no label, so that
// one loop can read them all. A kind without a list, such as shrTout or shrAvancee, returns empty
// before anything is read.
std::vector<ValeurHisto> TdmHistoEncaissements::Valeurs(int selection) {
    const QString valides = depuis();
    QString sql;
    switch (selection) {
        case shrCreance:
            sql = QStringLiteral("SELECT DISTINCT L.NUMERO_CREANCE, ''") + valides +
                  QStringLiteral(" AND L.NUMERO_CREANCE IS NOT NULL ORDER BY 1");
            break;
        case shrTireur: sql = QStringLiteral("SELECT DISTINCT R.TIREUR, ''") + valides + QStringLiteral(" ORDER BY 1"); break;
        case shrMoyen:
            sql = QStringLiteral("SELECT DISTINCT M.CODE, M.LIBELLE") + valides + QStringLiteral(" ORDER BY 1");
            break;
        case shrNature:
            sql = QStringLiteral("SELECT DISTINCT N.CODE, N.LIBELLE") + valides + QStringLiteral(" ORDER BY 1");
            break;
        case shrJournee:
            sql = QStringLiteral("SELECT DISTINCT J.NUMERO_JOURNEE, ''") + valides + QStringLiteral(" ORDER BY 1 DESC");
            break;
        case shrPeriode:
            // Read from the periods themselves and not from the validated lines, so a period is
            // offered even when it has no collection.
            sql = QStringLiteral("SELECT NUMERO_PERIODE, '' FROM PERIODES_RECETTES WHERE VAVUV_ID = :REGIE ORDER BY 1 DESC");
            break;
        case shrCheque:
            // The comparison with '' drops NULL numbers as well, since NULL <> '' is not true in
            // SQL.
            sql = QStringLiteral("SELECT DISTINCT R.NUMERO_CHEQUE, ''") + valides +
                  QStringLiteral(" AND R.NUMERO_CHEQUE <> '' ORDER BY 1");
            break;
        default: return {};
    }
    // Within a transaction the refresh is skipped and the list is read in that transaction's own
    // view.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Concerns the displayed text alone: the value kept for the filter is not cut, otherwise a
    // long number would no longer match its own lines.
    const bool court = selection == shrCreance || selection == shrJournee || selection == shrPeriode || selection == shrCheque;
    std::vector<ValeurHisto> r;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("REGIE"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString valeur = q->Fields(0).AsString().trimmed();
        const QString libelle = q->Fields(1).AsString().trimmed();
        // Means and natures keep the dash even without a label: the code CB gives "CB - ", and
        // with the label Carte it gives "CB - Carte". For the other kinds the value stands alone.
        const QString texte = libelle.isEmpty() && selection != shrMoyen && selection != shrNature
                                  ? valeur
                                  : valeur + QStringLiteral(" - ") + libelle;
        r.push_back({valeur, texte.left(court ? 10 : 30)});
    }
    return r;
}

// Builds one SQL test per condition and joins them with AND. Without conditions the text is empty
// and texteSelection adds nothing. A condition's position p is passed on for its parameter names,
// so it must be its index in the whole list, placeholders included.
QString TdmHistoEncaissements::avancee(const CriteresHistoRegie& c) const {
    QStringList parts;
    for (int p = 0; p < static_cast<int>(c.conditions.size()); ++p) {
        const objConditionSelection& cond = c.conditions[static_cast<std::size_t>(p)];
        // Has to come before the next line, which uses the condition's criterion number as an
        // index into criteres_.
        VerifierCondition(cond, criteres_, operateurs_);
        if (!criteres_[static_cast<std::size_t>(cond.critere)].EstPlaceholder()) {
            parts << ConditionSQL(c.conditions, criteres_, operateurs_, p);
            continue;
        }
        // The origin is the digit its value starts with ("1]Elève"), in any letter case; "Différent de"
        // keeps only the lines that have a receivable.
        const QString valeur = QStringLiteral("LEFT(TRIM(:") + NomParametre(p, 1) + QStringLiteral("), 1)");
        // With the value "1]Elève", LEFT gives 1, and the equal form keeps the numbers whose fifth
        // character is 1. A line without a receivable has a NULL number, so it passes neither
        // form.
        parts << (cond.operateur == opEgal
                      ? QStringLiteral("(SUBSTRING(L.NUMERO_CREANCE, 5, 1) = ") + valeur + QLatin1Char(')')
                      : QStringLiteral("(L.NUMERO_CREANCE IS NOT NULL AND SUBSTRING(L.NUMERO_CREANCE, 5, 1) <> ") + valeur +
                            QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(" AND "));
}

QString TdmHistoEncaissements::TexteRequete(const CriteresHistoRegie& c, db::NamedValues& v) const {
    // The list is read in two steps within one statement. First the keys: every validated line of the
    // selection with its sort's keys (the receipt's number, the line's id, perhaps the sort's column),
    // a narrow set the server sorts alone; a sort whose keys span a receipt and its lines cannot be
    // read in order from one index of either, and sorting the joined wide rows cost the first page
    // more than twice as much. Then each key's row: the display columns, looked up by primary key for
    // the page's lines only. The keys hold every condition; the look-ups find a row for each key (the
    // same receipt, line and operation; the day and the means the keys' step joined already; the
    // nature by its foreign key), so they are outer joins, never reordered before the keys.
    const QString cle = cleTri(c.tri);
    // The keys' step joins the nature for a sort or a filter on its code. The advanced selection
    // may hold a condition on it, so it joins it without looking at the conditions.
    const bool nature = c.tri == 4 || c.selection == shrNature || c.selection == shrAvancee;
    QString cles = QStringLiteral(
        "SELECT R.RECETTE_REGIE_ID AS K_RECETTE, R.NUMERO AS NUMERO, L.LIGNE_RECETTE_VAVUV_ID AS LIGNE_ID");
    // On sort 5 this adds ", L.MONTANT AS MONTANT" to the keys.
    if (!cle.isEmpty()) cles += QStringLiteral(", ") + cle + QStringLiteral(" AS ") + QLatin1String(kClesTri[c.tri]);
    // A derived table with a limit is never merged into the statement around it: the server
    // materialises the keys (every one: the limit is the largest the server takes) and sorts them alone.
    cles += texteSelection(c, nature, v) + QStringLiteral(" LIMIT 18446744073709551615");
    // A column of the keys' step stands for its own copy, so that the order reads the keys alone.
    const auto colonne = [&](const char* nom, const char* source) {
        // True for one display column at most, the one the list is sorted on. On sort 5 MONTANT is
        // read as K.MONTANT while TIREUR is still R.TIREUR. The output name is the same in both
        // cases, so LireLigneHisto need not know the sort.
        const bool tri = !cle.isEmpty() && qstrcmp(kClesTri[c.tri], nom) == 0;
        return (tri ? QStringLiteral("K.") + QLatin1String(nom) : QLatin1String(source)) + QStringLiteral(" AS ") +
               QLatin1String(nom);
    };
    return QStringLiteral("SELECT K.K_RECETTE AS RECETTE_VAVUV_ID, K.NUMERO AS NUMERO, J.NUMERO_JOURNEE AS NUMERO_JOURNEE, "
                          "P.NUMERO_PERIODE AS NUMERO_PERIODE, L.NUMERO_CREANCE AS NUMERO_CREANCE, ") +
           colonne("NATURE", "N.CODE") + QStringLiteral(", ") + colonne("MOYEN_REGLEMENT", "M.CODE") +
           QStringLiteral(", R.DATE_RECETTE AS DATE_RECETTE, ") + colonne("MONTANT", "L.MONTANT") + QStringLiteral(", ") +
           colonne("REFERENCE", "L.REFERENCE") + QStringLiteral(", ") + colonne("TIREUR", "R.TIREUR") +
           QStringLiteral(", J.DATE_JOURNEE AS DATE_JOURNEE, P.DATE_PERIODE AS DATE_PERIODE, "
                          "G.NUMERO_JOURNAL AS NUMERO_JOURNAL, G.DATE_EDITION AS DATE_EDITION, L.RECETTE_EXTERNE AS RECETTE_EXTERNE, "
                          "N.LIBELLE AS LIBELLE_NATURE, M.LIBELLE AS LIBELLE_MOYEN, R.NUMERO_CHEQUE AS NUMERO_CHEQUE, "
                          "K.LIGNE_ID AS LIGNE_ID FROM (") +
           cles +
           QStringLiteral(
               ") K"
               " LEFT JOIN RECETTES_REGIES R FORCE INDEX (PRIMARY) ON R.RECETTE_REGIE_ID = K.K_RECETTE"
               " LEFT JOIN LIGNES_RECETTES_REGIES L FORCE INDEX (PRIMARY) ON L.LIGNE_RECETTE_VAVUV_ID = K.LIGNE_ID"
               " LEFT JOIN OPERATIONS_REGIES O FORCE INDEX (PRIMARY) ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID"
               " LEFT JOIN JOURNEES J FORCE INDEX (PRIMARY) ON J.JOURNEE_ID = O.JOURNEE_ID"
               " LEFT JOIN MOYENS_REGLEMENTS_REGIES M FORCE INDEX (PRIMARY) ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID"
               " LEFT JOIN NATURES_RECETTES_REGIES N FORCE INDEX (PRIMARY) ON N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID"
               " LEFT JOIN JOURNAUX_GENERAUX_REGIES G FORCE INDEX (PRIMARY) ON G.JOURNAL_GENERAL_VAVUV_ID = O.JOURNAL_GENERAL_VAVUV_ID"
               " LEFT JOIN PERIODES_RECETTES P FORCE INDEX (PRIMARY) ON P.PERIODE_RECETTE_ID = J.PERIODE_RECETTE_ID");
}

// The text and its values are made together: a branch that writes a parameter name also adds its
// value to `v`, except for the advanced conditions, whose values lier supplies later. The list and
// the total both start here, so a filter added here reaches both.
QString TdmHistoEncaissements::texteSelection(const CriteresHistoRegie& c, bool nature, db::NamedValues& v) const {
    // The nature and the period joined only when a condition or the sort reads them. The server
    // chooses where to start (the number's index, a receivable's lines, a day's operations).
    QString sql = QLatin1String(kValidees);
    if (nature) sql += QLatin1String(kNatures);
    if (c.selection == shrPeriode) sql += QLatin1String(kPeriodes);
    sql += QString::fromLatin1(kValides).arg(QStringLiteral(":REGIE"));
    v.push_back({QStringLiteral("REGIE"), regie_.VAVUV_ID});
    static const char* const kColonnes[] = {nullptr,          "L.NUMERO_CREANCE", "R.TIREUR",        "M.CODE",
                                            "N.CODE",         "J.NUMERO_JOURNEE", "P.NUMERO_PERIODE", "R.NUMERO_CHEQUE"};
    // kColonnes follows the order of SelectionHistoRegie, and the bounds leave out shrTout and
    // shrAvancee, which have no single column to compare. The period's column reads P, joined
    // above for that kind.
    if (c.selection >= shrCreance && c.selection <= shrCheque) {
        sql += QStringLiteral(" AND ") + QLatin1String(kColonnes[c.selection]) + QStringLiteral(" = :VALEUR");
        if (c.selection == shrJournee || c.selection == shrPeriode) {
            bool ok = false;
            // Days and periods are compared as numbers. "12" binds 12, and text that is not an
            // integer binds -1 instead of the 0 that toInt returns on failure.
            const int n = c.valeur.trimmed().toInt(&ok);
            v.push_back({QStringLiteral("VALEUR"), ok ? n : -1});
        } else {
            v.push_back({QStringLiteral("VALEUR"), c.valeur.trimmed()});
        }
    }
    if (c.selection == shrAvancee) {
        const QString clause = avancee(c);
        if (!clause.isEmpty()) sql += QStringLiteral(" AND ") + clause;
    } else if (c.origine == ohrRecetteExterne) {
        // Tested before the range below because ohrRecetteExterne, 4, lies inside it: an external
        // receipt is told by the line's own mark and not by a digit of the number.
        sql += QStringLiteral(" AND L.RECETTE_EXTERNE = 'O'");
    } else if (c.origine > ohrTout && c.origine <= ohrRecetteMemoire) {
        // Origin 2 keeps the numbers whose fifth character is 2. A line without a receivable has a
        // NULL number and is left out.
        sql += QStringLiteral(" AND SUBSTRING(L.NUMERO_CREANCE, 5, 1) = :ORIGINE");
        v.push_back({QStringLiteral("ORIGINE"), QString::number(c.origine)});
    }
    return sql;
}

// Sums the lines and not the receipts: a receipt of 50 with lines of 30 and 20 gives two joined
// rows, so its own amount would count as 100. The sort has no part in a sum, so the nature is
// joined only for a filter that may read it.
QString TdmHistoEncaissements::TexteTotal(const CriteresHistoRegie& c, db::NamedValues& v) const {
    return QStringLiteral("SELECT SUM(L.MONTANT)") +
           texteSelection(c, c.selection == shrNature || c.selection == shrAvancee, v);
}

// A refresh of the snapshot here could bring in lines that the open list does not show, so there
// is none.
Currency TdmHistoEncaissements::Total(const CriteresHistoRegie& c) {
    db::NamedValues v;
    const QString sql = TexteTotal(c, v);
    db::Query q(&dm_.MyConnection(), sql);
    lier(c, sql, v, [&](const QString& nom, const db::Value& valeur) {
        if (db::Param* p = q.FindParam(nom)) p->SetValue(valeur);
    });
    q.Open();
    // SUM over no line is NULL, which becomes a zero amount.
    return q.Fields(0).IsNull() ? Currency() : q.Fields(0).AsCurrency();
}

// Sort 5 gives MONTANT, NUMERO, LIGNE_ID, and sort 0 gives the last two. The line's id closes the
// order because the lines of one receipt share its number: without it their order would be left
// open from one page read to the next.
std::vector<db::OrderKey> TdmHistoEncaissements::OrdreTri(int tri) {
    std::vector<db::OrderKey> o;
    if (tri > 0 && tri <= 5) o.push_back({QLatin1String(kClesTri[tri])});
    o.push_back({QStringLiteral("NUMERO")});
    o.push_back({QStringLiteral("LIGNE_ID")});
    return o;
}

// Hands the names and values to `f`, so that the same code serves the paged list and the plain
// query of the total. `v` must be the one filled while `sql` was built.
void TdmHistoEncaissements::lier(const CriteresHistoRegie& c, const QString& sql, const db::NamedValues& v,
                                 const std::function<void(const QString&, const db::Value&)>& f) const {
    for (const auto& [nom, valeur] : v) f(nom, valeur);
    if (c.selection != shrAvancee) return;
    // A query without a connection, used to hold the parameters found in the text:
    // LierParametresSelection fills those of the advanced conditions, which are then passed on to
    // the real query. The prefix test leaves out REGIE, already passed from `v` and not set in
    // this query.
    db::Query q(nullptr, sql);
    LierParametresSelection(q, c.conditions, criteres_, operateurs_);
    for (int i = 0; i < q.ParamCount(); ++i)
        if (q.Params(i).Name().startsWith(QLatin1String("SELAV"))) f(q.Params(i).Name(), q.Params(i).GetValue());
}

std::unique_ptr<db::PagedQuery> TdmHistoEncaissements::OuvrirHistorique(const CriteresHistoRegie& c) {
    auto q = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    OuvrirHistorique(*q, c);
    return q;
}

// The order of the steps matters. The statement is built first, so a failure there leaves `liste`
// as it was; then the old result is closed, the new text set, its parameters bound and the query
// opened. A failure is logged and thrown again, so the caller still has to handle it.
void TdmHistoEncaissements::OuvrirHistorique(db::PagedQuery& liste, const CriteresHistoRegie& c) {
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString sql = TexteRequete(c, v);
        liste.Close();
        liste.SetSQL(sql, OrdreTri(c.tri));
        lier(c, sql, v, [&](const QString& nom, const db::Value& valeur) {
            if (db::Param* p = liste.FindParam(nom)) p->SetValue(valeur);
        });
        liste.Open();
    } catch (const std::exception& e) {
        dm_.Log('I', L("VAVUV : Erreur lors de la construction de la requête de l'historique des encaissements. ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoEncaissements.OuvrirHistorique"));
        throw;
    }
}

// Reads by column name, so the names here must match the aliases of TexteRequete. A NULL text
// becomes an empty string and a NULL date an invalid one.
LigneHistoRegie TdmHistoEncaissements::LireLigneHisto(db::Dataset& q) {
    const auto texte = [&q](const char* n) {
        const db::Field& f = q.FieldByName(QLatin1String(n));
        return f.IsNull() ? QString() : f.AsString();
    };
    const auto jour = [&q](const char* n) {
        const db::Field& f = q.FieldByName(QLatin1String(n));
        return f.IsNull() ? QDate() : f.AsDate();
    };
    const auto entier = [&q](const char* n) -> std::optional<int> {
        const db::Field& f = q.FieldByName(QLatin1String(n));
        return f.IsNull() ? std::nullopt : std::optional<int>(f.AsInteger());
    };
    LigneHistoRegie l;
    l.recetteId = q.FieldByName(QStringLiteral("RECETTE_VAVUV_ID")).AsLargeInt();
    l.ligneId = q.FieldByName(QStringLiteral("LIGNE_ID")).AsLargeInt();
    l.numero = entier("NUMERO").value_or(0);
    l.numeroJournee = entier("NUMERO_JOURNEE").value_or(0);
    // Kept as optional, since the day may have no period and the operation no journal; a 0 would
    // pass for a real number.
    l.numeroPeriode = entier("NUMERO_PERIODE");
    l.numeroJournal = entier("NUMERO_JOURNAL");
    l.numeroCreance = texte("NUMERO_CREANCE").trimmed();
    l.nature = texte("NATURE").trimmed();
    l.libelleNature = texte("LIBELLE_NATURE").trimmed();
    l.moyen = texte("MOYEN_REGLEMENT").trimmed();
    l.libelleMoyen = texte("LIBELLE_MOYEN").trimmed();
    l.reference = texte("REFERENCE");
    l.tireur = texte("TIREUR");
    l.recetteExterne = texte("RECETTE_EXTERNE").trimmed();
    l.numeroCheque = texte("NUMERO_CHEQUE");
    l.dateRecette = jour("DATE_RECETTE");
    l.dateJournee = jour("DATE_JOURNEE");
    l.datePeriode = jour("DATE_PERIODE");
    l.dateEdition = jour("DATE_EDITION");
    l.montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
    return l;
}

// Uses a query of its own, so the window's open list and its position are not touched. FetchAll
// reads past the first page before the loop starts.
std::vector<LigneHistoRegie> TdmHistoEncaissements::Lignes(const CriteresHistoRegie& c) {
    db::PagedQuery q(&dm_.MyConnection());
    OuvrirHistorique(q, c);
    q.FetchAll();
    std::vector<LigneHistoRegie> r;
    for (q.First(); !q.Eof(); q.Next()) r.push_back(LireLigneHisto(q));
    return r;
}

std::unique_ptr<report::Report> TdmHistoEncaissements::ImprimerHistorique(const CriteresHistoRegie& c,
                                                                          const QString& valeurAffichee,
                                                                          const QString& libelleOrigine,
                                                                          const QString& conditions) {
    using namespace report;
    const std::vector<LigneHistoRegie> lignes = Lignes(c);
    // Nothing to print is said as such (no other user changed anything).
    if (lignes.empty()) throw EQorError(kRienAImprimer);
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("NUMERO"), QStringLiteral("JOURNEE"), QStringLiteral("PERIODE"), QStringLiteral("CREANCE"),
                    QStringLiteral("NATURE"), QStringLiteral("MOYEN"), QStringLiteral("DATE"), QStringLiteral("MONTANT"),
                    QStringLiteral("REFERENCE"), QStringLiteral("TIREUR"), QStringLiteral("EXTERNE"), QStringLiteral("CHEQUE")});
    // The values must follow the column names given above, one for one. The amount goes in as a
    // Currency and not as text, because the report adds it up; a missing period gives an empty
    // cell and not 0.
    for (const LigneHistoRegie& l : lignes)
        source->addRow({l.numero, l.numeroJournee, l.numeroPeriode ? QVariant(*l.numeroPeriode) : QVariant(QString()),
                        l.numeroCreance, l.nature, l.moyen, date(l.dateRecette), QVariant::fromValue(l.montant), l.reference,
                        l.tireur, l.recetteExterne == QLatin1String("O") ? QStringLiteral("Oui") : QString(),
                        l.numeroCheque});
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu/Impression des encaissements régisseurs"));
    rep->setDocumentName(QStringLiteral("Historique des encaissements"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    PreparerDocument(*rep, QStringLiteral("HISTORIQUE DES ENCAISSEMENTS REGISSEURS au ") + date(ctx_.dateTravail));
    constexpr double h = 4.5;
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    // Each x is the previous x plus its width, up to 254 + 28 = 282, the width also given to the
    // subtitle. `champ` must be a column name of the data source.
    const Colonne cols[] = {{"Numéro", "NUMERO", 0, 14, true},          {"Journée", "JOURNEE", 14, 14, true},
                            {"Période", "PERIODE", 28, 14, true},       {"Créance", "CREANCE", 42, 26, false},
                            {"Nature de\nrecettes", "NATURE", 68, 20, false}, {"Moyen de\nrèglement", "MOYEN", 88, 20, false},
                            {"Date", "DATE", 108, 20, false},           {"Montant", "MONTANT", 128, 26, true},
                            {"Référence", "REFERENCE", 154, 44, false}, {"Tireur", "TIREUR", 198, 44, false},
                            {"Rec.\nExt.", "EXTERNE", 242, 12, false},  {"N° chèque", "CHEQUE", 254, 28, false}};
    Band& tete = rep->addBand(BandKind::PageHeader);
    double y = 0;
    if (c.selection == shrAvancee) {
        // The height follows the number of lines in the text: two line breaks give 3 lines, 13.5
        // high, so the headings start at 14.5 and the band is 23.5 high. With a fixed height a
        // long selection would run into the headings.
        const int n = std::max(1, static_cast<int>(conditions.count(QLatin1Char('\n'))) + 1);
        tete.addText(L("Sélection avancée :"), QRectF(0, 0, 40, h)).setBold(true);
        tete.addText(conditions, QRectF(40, 0, 242, h * n));
        y = h * n + 1;
    } else {
        const QString sousTitre = SousTitreHisto(c.selection, valeurAffichee, c.origine, libelleOrigine);
        if (!sousTitre.isEmpty()) {
            tete.addText(sousTitre, QRectF(0, 0, 282, h)).setAlignment(Qt::AlignHCenter);
            y = h + 1;
        }
    }
    for (const Colonne& col : cols) {
        auto& t = tete.addText(QString::fromUtf8(col.titre), QRectF(col.x, y, col.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    // The headings are 8 high; the ninth unit is the gap before the first row.
    tete.setHeight(y + 9);
    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& col : cols) {
        // The lambda below takes this by value because it runs at rendering, after the loop has
        // ended.
        const QString champ = QString::fromLatin1(col.champ);
        if (champ == QLatin1String("MONTANT"))
            ligne.addComputed([champ](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.currency(champ)); },
                              QRectF(col.x, 0, col.w - 1, h))
                .setAlignment(Qt::AlignRight);
        else
            ligne.addField(champ, QRectF(col.x + 0.5, 0, col.w - 1, h)).setAlignment(col.droite ? Qt::AlignRight : Qt::AlignLeft);
    }
    ligne.setHeight(h + 0.5);
    // The summary band reads this sum by its name, so the two must be spelled alike.
    rep->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& fin = rep->addBand(BandKind::Summary);
    fin.addLine(QLineF(108, 0.5, 154, 0.5), 0.4);
    fin.addText(QStringLiteral("Total"), QRectF(108, 1.5, 20, h)).setBold(true);
    // The box ends at 128 + 25 = 153, like the amounts of the rows (128 + 26 - 1), so the total
    // lines up with its column.
    fin.addComputed([](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(QStringLiteral("total"))); },
                    QRectF(128, 1.5, 25, h))
        .setAlignment(Qt::AlignRight);
    fin.setHeight(h + 3);
    return rep;
}

}  // namespace qor::vavuv::receipts
