/*
 * Builds the SQL for the history of validated budget decisions and turns its rows into a screen
 * list or a printed report. A filter passes through condition(), which returns an SQL fragment and
 * adds the matching bound values. The list and the print both append that fragment to the same
 * joins and WHERE, so they select the same operations. For printing, LireImpression fills a table
 * of rows and CreerEtat takes it over to lay out the report, which finds its columns by the field
 * names given to the table. The object itself holds just the data module and the session, whose
 * establishment restricts the queries.
 */
#include "pilvo/budget_decisions/decision_history.h"

#include <QFont>

#include "framework/tools.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

// The three totals of an operation's budget line, over its own lines.
const QString kTotaux = QStringLiteral(
    "SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M' THEN L.MONTANT ELSE 0 END) AS EMET_MOINS, "
    "SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'P' THEN L.MONTANT ELSE 0 END) AS EMET_PLUS, "
    "SUM(CASE WHEN L.SENS = 'R' THEN L.MONTANT ELSE 0 END) AS RECEPT");

// Joins and WHERE are kept apart because the print has to insert more joins between them; the list
// uses them glued together as kDepuis. The left join on CODES_OPERATIONS keeps an operation whose
// code has no row there, with CO columns null.
const QString kJointures = QStringLiteral(
    "FROM OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
    "JOIN DBM D ON D.DBM_ID = OD.DBM_ID LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID ");
// Ends inside an open WHERE, so whatever is appended must begin with " AND" or " ORDER BY". The
// null test on DATE_VALIDATION is what keeps pending decisions out of the history.
const QString kOu = QStringLiteral("WHERE O.ETABLISSEMENT_ID = :ETAB AND D.DATE_VALIDATION IS NOT NULL");
const QString kDepuis = kJointures + kOu;

}  // namespace

// The data module is held by reference and must outlive this object; the session is copied, so a
// later change to the caller's session is not seen here.
TdmHistoDBM::TdmHistoDBM(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// A caption's position is the numeric value of its TSelectionHisto: "Un numéro de DBM" is at index
// 4, which is NumeroDBM. Reorder both together, or the chosen caption would apply another filter.
QStringList TdmHistoDBM::Selections() {
    return {QStringLiteral("Tout"),
            QStringLiteral("Une décision de l'ordonnateur"),
            QStringLiteral("Un type de DBM"),
            QStringLiteral("Un type d'opération"),
            QStringLiteral("Un numéro de DBM"),
            QStringLiteral("Un numéro de décision de l'ordonnateur"),
            QStringLiteral("Un montant")};
}

// The first item of a pair is what comes back as TFiltreHisto::valeur and is read by condition();
// the second is the displayed text. The lists are drawn from validated decisions, so a proposed
// number or code has something to find.
std::vector<std::pair<QString, QString>> TdmHistoDBM::ValeursSelection(TSelectionHisto selection) {
    std::vector<std::pair<QString, QString>> v;
    QString sql;
    switch (selection) {
    case TSelectionHisto::TypeDBM:
        return {{QStringLiteral("I"), QStringLiteral("Pour Info")},
                {QStringLiteral("V"), QStringLiteral("Pour Vote")},
                {QStringLiteral("O"), QStringLiteral("Inscription d'office")}};
    // Code 11 is left out of the choices, though its operations still appear under other
    // selections, where their label is shown without the code. COALESCE turns a missing label into
    // an empty one, so code 4 without a label reads "4 - ".
    case TSelectionHisto::TypeOperation:
        sql = QStringLiteral("SELECT DISTINCT OD.CODE_OPERATION_ID, CONCAT(OD.CODE_OPERATION_ID, ' - ', COALESCE(CO.LIBELLE, '')) ") +
              kDepuis + QStringLiteral(" AND OD.CODE_OPERATION_ID <> 11 ORDER BY OD.CODE_OPERATION_ID");
        break;
    // The type exclusions here repeat those of condition() for the same selection; change them
    // together, or the combo would offer numbers that the filter then rejects.
    case TSelectionHisto::NumeroDBM:
        sql = QStringLiteral("SELECT DISTINCT NUMERO, NUMERO FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND DATE_VALIDATION IS NOT "
                             "NULL AND TYPE NOT IN ('D', 'O') ORDER BY NUMERO");
        break;
    // The text shows "DO 12" while the value stays 12, because condition() converts the value with
    // toInt().
    case TSelectionHisto::NumeroDO:
        sql = QStringLiteral("SELECT DISTINCT NUMERO, CONCAT('DO ', NUMERO) FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND "
                             "DATE_VALIDATION IS NOT NULL AND TYPE = 'D' AND NUMERO <> -1 ORDER BY NUMERO");
        break;
    // Tout, Ordonnateur and Montant have no search values and leave before a statement is opened
    // with empty SQL.
    default:
        return v;
    }
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{"ETAB", session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) v.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    return v;
}

// Returns a fragment to follow kOu and appends its values to v, so it must run before v is bound.
// An empty fragment means no restriction beyond establishment and validation.
QString TdmHistoDBM::condition(const TFiltreHisto& f, db::NamedValues& v) const {
    switch (f.selection) {
    // Tests the operation code's INFO_VOTE, not the decision's TYPE. An operation without a
    // CODES_OPERATIONS row has a null there and is therefore left out.
    case TSelectionHisto::Ordonnateur:
        return QStringLiteral(" AND CO.INFO_VOTE = 'D'");
    case TSelectionHisto::TypeDBM:
        v.push_back({"VAL", f.valeur});
        return QStringLiteral(" AND D.TYPE = :VAL");
    // The combo value is text and is bound as an integer for the numeric columns; text that is not
    // a number becomes 0.
    case TSelectionHisto::TypeOperation:
        v.push_back({"VAL", f.valeur.toInt()});
        return QStringLiteral(" AND OD.CODE_OPERATION_ID = :VAL");
    case TSelectionHisto::NumeroDBM:
        v.push_back({"VAL", f.valeur.toInt()});
        return QStringLiteral(" AND D.TYPE NOT IN ('D', 'O') AND D.NUMERO = :VAL");
    case TSelectionHisto::NumeroDO:
        v.push_back({"VAL", f.valeur.toInt()});
        return QStringLiteral(" AND D.TYPE = 'D' AND D.NUMERO = :VAL");
    case TSelectionHisto::Montant:
        // An operation with a budget line whose receiving, emitting-plus or negated emitting-minus
        // total is the amount.
        v.push_back({"MT", f.montant});
        // EMET_MOINS is summed as a positive figure but printed negated, so the search value is
        // negated too. Searching -150 binds MMT = 150 and finds a line whose EMET_MOINS is 150,
        // the one printed as -150.
        v.push_back({"MMT", -f.montant});
        // The totals are computed in the derived table T because a WHERE cannot test aggregates of
        // its own SELECT. Grouping by operation and IMPUTATION_ID makes the amount match one
        // budget line's total, not the whole operation's. T spans all establishments; the outer
        // WHERE narrows the result.
        return QStringLiteral(
            " AND OD.OPERATION_ID IN (SELECT T.OPERATION_ID FROM (SELECT L.OPERATION_ID, L.IMPUTATION_ID, ") +
               kTotaux +
               QStringLiteral(" FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD2 ON OD2.OPERATION_ID = L.OPERATION_ID "
                              "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD2.CODE_OPERATION_ID "
                              "WHERE OD2.DBM_ID IS NOT NULL GROUP BY L.OPERATION_ID, L.IMPUTATION_ID) T "
                              "WHERE T.RECEPT = :MT OR T.EMET_PLUS = :MT OR T.EMET_MOINS = :MMT)");
    default:
        return QString();
    }
}

// The query belongs to the caller and is left open on the new rows; calling again with another
// filter replaces its SQL and its values.
void TdmHistoDBM::OuvrirListe(db::Query& query, const TFiltreHisto& f) {
    db::NamedValues v{{"ETAB", session_.etablissementId}};
    const QString c = condition(f, v);
    // Builds the displayed number as an SQL expression. Under NumeroDO it is the bare number;
    // otherwise a type D decision 12 gives "DO 12", an operation with IO = 'O' gives a blank, and
    // another decision 7 gives "7". For number -1 the pieces close into the literal ' ', or ''
    // under Montant. HIDDEN_NUMERO_DBM carries the unformatted number beside it.
    const QString numero =
        f.selection == TSelectionHisto::NumeroDO
            ? QStringLiteral("CAST(D.NUMERO AS CHAR)")
            : QStringLiteral("CASE WHEN D.TYPE = 'D' THEN CONCAT('DO ', D.NUMERO) WHEN OD.IO = 'O' THEN ' ' WHEN D.NUMERO = -1 "
                             "THEN '") +
                  (f.selection == TSelectionHisto::Montant ? QString() : QStringLiteral(" ")) +
                  QStringLiteral("' ELSE CAST(D.NUMERO AS CHAR) END");
    // Closed first, since the query may still be open on the previous filter's rows.
    query.Close();
    query.SetSQL(QStringLiteral("SELECT OD.OPERATION_ID, ") + numero +
                 QStringLiteral(" AS NUMERO_DBM, D.NUMERO AS HIDDEN_NUMERO_DBM, OD.NUMERO AS NUMERO_OP, "
                                "CASE WHEN OD.CODE_OPERATION_ID = 11 THEN CO.LIBELLE ELSE CONCAT(OD.CODE_OPERATION_ID, ' - ', "
                                "COALESCE(CO.LIBELLE, '')) END AS TYPE_OPERATION, OD.CODE_OPERATION_ID AS TYPE_OPERATION2, "
                                "CO.INFO_VOTE, O.REFERENCE, OD.IO, D.DATE_VALIDATION ") +
                 kDepuis + c + QStringLiteral(" ORDER BY OD.NUMERO"));
    db::Bind(query, v);
    query.Open();
}

// Rows are copied into memory inside the consistent read, so the returned table no longer depends
// on the statement or the snapshot. No matching operation gives an empty table, not a null
// pointer.
std::unique_ptr<report::TableDataSource> TdmHistoDBM::LireImpression(const TFiltreHisto& f) {
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("NUMDBM"), QStringLiteral("OPERATION"), QStringLiteral("NUMERO_OP"),
                    QStringLiteral("NUMERO_LIGNE"), QStringLiteral("REFERENCE"), QStringLiteral("LIGNE"),
                    QStringLiteral("LIBELLE"), QStringLiteral("CREDIT"), QStringLiteral("RECETTE"), QStringLiteral("DATE")});
    // The additional joins go between kJointures and kOu. LO links an operation to its lines, T
    // brings the totals of the line's group, and L is the same line as LO read again for its
    // number and IMPUTATION_ID. Domain, activity and account are left joins, so a line lacking one
    // of them is still printed.
    dm_.LectureCoherente([&] {
        db::NamedValues v{{"ETAB", session_.etablissementId}};
        const QString c = condition(f, v);
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT OD.OPERATION_ID, OD.NUMERO AS NUMERO_OPERATION, L.NUMERO AS NUMERO_LIGNE, O.REFERENCE, "
                           "SR.CODE AS SERVICE, DOM.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS COMPTE, S.UTILISATION, "
                           "D.NUMERO AS NUMERO_DBM, D.TYPE AS TYPE_DBM, D.DATE_VALIDATION, CASE WHEN OD.CODE_OPERATION_ID = 11 "
                           "THEN CO.LIBELLE ELSE CONCAT(OD.CODE_OPERATION_ID, ' - ', COALESCE(CO.LIBELLE, '')) END AS "
                           "LIBELLE_TYPE_OPERATION, T.EMET_MOINS, T.EMET_PLUS, T.RECEPT ") +
                kJointures +
                QStringLiteral("JOIN LIGNES_OPERATIONS LO ON LO.OPERATION_ID = OD.OPERATION_ID "
                               "JOIN (SELECT L.OPERATION_ID, L.IMPUTATION_ID, ") +
                kTotaux +
                QStringLiteral(" FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD2 ON OD2.OPERATION_ID = L.OPERATION_ID "
                               "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD2.CODE_OPERATION_ID "
                               "WHERE OD2.DBM_ID IS NOT NULL GROUP BY L.OPERATION_ID, L.IMPUTATION_ID) T ON "
                               "T.OPERATION_ID = LO.OPERATION_ID AND T.IMPUTATION_ID = LO.IMPUTATION_ID "
                               "JOIN LIGNES_OPERATIONS L ON L.LIGNE_OPERATION_ID = LO.LIGNE_OPERATION_ID "
                               "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                               "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                               "LEFT JOIN DOMAINES DOM ON DOM.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON "
                               "A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID LEFT JOIN "
                               "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ") +
                kOu + c + QStringLiteral(" ORDER BY OD.NUMERO, L.NUMERO"),
            v);
        // An operation's number, reference and type are printed on its first line, a decision's
        // number and date on its first operation's: a repeated value of another one still prints.
        QString operationPrecedente, decisionPrecedente;
        // Makes the first row count as a new operation and a new decision without relying on the
        // initial empty strings. The later comparisons look only at the row just before, so they
        // depend on the ORDER BY keeping an operation's lines together.
        bool premiere = true;
        for (q->First(); !q->Eof(); q->Next()) {
            const Currency recept = q->FieldByName("RECEPT").AsCurrency(), moins = q->FieldByName("EMET_MOINS").AsCurrency(),
                           plus = q->FieldByName("EMET_PLUS").AsCurrency();
            // One signed amount is chosen in the order receipt, negated minus, plus. With RECEPT
            // 0, EMET_MOINS 150 and EMET_PLUS 0 it is -150; with all three at zero it is
            // EMET_PLUS, hence 0.
            const Currency m = !recept.isZero() ? recept : !moins.isZero() ? -moins : plus;
            const bool credit = q->FieldByName("UTILISATION").AsString() == QLatin1String("D");
            const int numero = q->FieldByName("NUMERO_DBM").AsInteger();
            // Number -1 is tested before the type, because it stands for no number and must not be
            // printed as one. Otherwise number 5 gives "DO 5" for type D and "5" for the other
            // types.
            const QString numdbm = numero == -1 ? QStringLiteral("I.Office")
                                   : q->FieldByName("TYPE_DBM").AsString() == QLatin1String("D")
                                       ? QStringLiteral("DO ") + QString::number(numero)
                                       : QString::number(numero);
            QStringList ligne{q->FieldByName("SERVICE").AsString(), q->FieldByName("DCODE").AsString(),
                              q->FieldByName("ACODE").AsString(), q->FieldByName("COMPTE").AsString()};
            // Empty codes are dropped before joining so that no doubled separator appears: "S1",
            // "", "A2", "60" prints as "S1 - A2 - 60".
            ligne.removeAll(QString());
            const QString operation = q->FieldByName("OPERATION_ID").AsString();
            const bool nouvelleOperation = premiere || operation != operationPrecedente;
            // Compares the printed text, so "DO 3" followed by "3" counts as a change of decision.
            // A decision that comes back after another one has its number and date printed again.
            const bool nouvelleDecision = premiere || numdbm != decisionPrecedente;
            premiere = false;
            operationPrecedente = operation;
            decisionPrecedente = numdbm;
            const auto si = [](bool imprime, const QString& texte) { return imprime ? texte : QString(); };
            // The values must follow the order of the column names given to the table above. The
            // amount goes to CREDIT or RECETTE according to UTILISATION, and the other cell gets a
            // null QVariant so that it holds no figure, not a zero. OPERATION is filled on each
            // row although CreerEtat places no field for it.
            lignes->addRow({si(nouvelleDecision, numdbm), operation,
                            si(nouvelleOperation, q->FieldByName("NUMERO_OPERATION").AsString()),
                            q->FieldByName("NUMERO_LIGNE").AsString(), si(nouvelleOperation, q->FieldByName("REFERENCE").AsString()),
                            ligne.join(QStringLiteral(" - ")),
                            si(nouvelleOperation, q->FieldByName("LIBELLE_TYPE_OPERATION").AsString()),
                            credit ? QVariant::fromValue(m) : QVariant(), credit ? QVariant() : QVariant::fromValue(m),
                            si(nouvelleDecision,
                               q->FieldByName("DATE_VALIDATION").AsDate().toString(QStringLiteral("dd/MM/yyyy")))});
        }
    });
    return lignes;
}

// Takes ownership of the rows and hands them to the report, so the caller's pointer is empty
// afterwards. It is static and reads no database: the filter serves only for the subtitle and must
// be the one the rows were read with.
std::unique_ptr<report::Report> TdmHistoDBM::CreerEtat(std::unique_ptr<report::TableDataSource> lignes,
                                                       const TFiltreHisto& filtre, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des opérations de modifications du budget historisées"));
    r->setDocumentName(QStringLiteral("DBM historique"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    report::Band& haut = AjouterEntetePage(*r, entete, QStringLiteral("Liste des opérations de modifications du budget historisées"),
                                           QStringLiteral("Exercice :"), TStyleEntete::AcademieDe);
    haut.addText(SousTitre(filtre), QRectF(0, 21, 190, 5)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The subtitle occupies 21 to 26 in the heading band, so the band is raised to at least 27; a
    // heading that is already taller keeps its height.
    haut.setHeight(std::max(haut.height(), 27.0));
    struct Colonne {
        const char* champ;
        const char* titre;
        double gauche, largeur;
    };
    // Each column starts one unit after the previous one ends: 0 + 16 gives 17, 17 + 14 gives 32,
    // up to 255 + 28 = 283. Widening one means shifting those to its right and the totals placed
    // below.
    const Colonne colonnes[] = {{"NUMDBM", "N°", 0, 16},          {"NUMERO_OP", "Numéro d'opération", 17, 14},
                                {"NUMERO_LIGNE", "N° de ligne", 32, 10}, {"REFERENCE", "Référence", 43, 45},
                                {"LIGNE", "Ligne budgétaire", 89, 50},   {"LIBELLE", "Type et libellé opération", 140, 60},
                                {"CREDIT", "Ouvertures de crédit", 201, 26},
                                {"RECETTE", "Prévisions de recettes", 228, 26},
                                {"DATE", "Date de validation", 255, 28}};
    report::Band& titres = r->addBand(report::BandKind::ColumnHeader);
    titres.setHeight(9);
    report::Band& detail = r->addBand(report::BandKind::Detail);
    detail.setHeight(4.5);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    for (const Colonne& c : colonnes) {
        // Captions hold accented letters and are decoded as UTF-8, while the field names are plain
        // ASCII. A field name must match a column of LireImpression.
        auto& t = titres.addMemo(QString::fromUtf8(c.titre), QRectF(c.gauche, 0.5, c.largeur, 8));
        t.setBold(true);
        const bool montant = QLatin1String(c.champ) == QLatin1String("CREDIT") || QLatin1String(c.champ) == QLatin1String("RECETTE");
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(c.gauche, 0.3, c.largeur, 4), montant ? masque : QString());
        f.setAlignment((montant ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }
    // The sums are registered under the names that the summary band refers to below, so a renamed
    // sum must be renamed in both places.
    r->addSum(QStringLiteral("credits"), QStringLiteral("CREDIT"));
    r->addSum(QStringLiteral("recettes"), QStringLiteral("RECETTE"));
    report::Band& totaux = r->addBand(report::BandKind::Summary);
    totaux.setHeight(6);
    totaux.addText(QStringLiteral("Totaux"), QRectF(140, 1, 60, 4.5)).setBold(true);
    // Position and width repeat those of the CREDIT column, and the next total those of RECETTE,
    // so that each total stands under its figures.
    totaux.addVariable(QStringLiteral("credits"), report::VariableView::Current, QRectF(201, 1, 26, 4.5), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    totaux.addVariable(QStringLiteral("recettes"), report::VariableView::Current, QRectF(228, 1, 26, 4.5), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    return r;
}

// Must stay in step with condition(), since it tells the reader which filter produced the rows.
// Tout gives an empty subtitle.
QString TdmHistoDBM::SousTitre(const TFiltreHisto& f) {
    switch (f.selection) {
    case TSelectionHisto::Ordonnateur:
        return QStringLiteral("Pour une décision de l'ordonnateur");
    case TSelectionHisto::TypeDBM:
        // Values other than "I" and "V" fall to the last text, which is the one meant for "O".
        return f.valeur == QLatin1String("I")   ? QStringLiteral("Pour un type de DBM - Pour Info")
               : f.valeur == QLatin1String("V") ? QStringLiteral("Pour un type de DBM - Pour Vote")
                                                : QStringLiteral("Pour une inscription d'office");
    case TSelectionHisto::TypeOperation:
        return QStringLiteral("Pour un type d'opération - Type ") + f.valeur;
    case TSelectionHisto::NumeroDBM:
        return QStringLiteral("Pour un numéro de DBM");
    case TSelectionHisto::NumeroDO:
        return QStringLiteral("Pour un numéro de décision de l'ordonnateur");
    case TSelectionHisto::Montant:
        return QStringLiteral("Pour un montant");
    default:
        return QString();
    }
}

}  // namespace qor::pilvo::budget_decisions
