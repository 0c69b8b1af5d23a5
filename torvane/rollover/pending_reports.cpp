/*
 * Builds the lists of pending payments in two stages: a query on the previous base that returns
 * nine columns named column1 to column9, and a landscape report that reads them by those names.
 * The report leans on the query's sort order: rows of one establishment must be adjacent for the
 * group and its total, and lines of one payment must follow each other for the repeated columns to
 * be hidden. The kind of payment picks the SQL on one side and the title and repeat rule on the
 * other, so both calls need the same one.
 */
#include "torvane/rollover/pending_reports.h"

#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor::torvane::rollover {

using report::Band;
using report::BandKind;

namespace {

// %1 is the alias of the table holding TYPE_DESTINATAIRE_ID; the statement using this text must
// also join D and B under those aliases. D comes through a left join, hence the COALESCE: a type
// 'D' row whose recipient is not found shows an empty name.
const QString kDestinataire = QStringLiteral(
    "CASE %1.TYPE_DESTINATAIRE_ID WHEN 'D' THEN COALESCE(D.RAISON_SOCIALE, '') WHEN 'B' THEN B.RAISON_SOCIALE "
    "ELSE 'DIVERS CREANCIERS' END");

// Used alone for the manual list and as the last branch of the deferred UNION, so it ends without
// an ORDER BY and leaves :differer to be bound by the caller. With attente, a validated payment is
// left out.
QString manuels(bool attente) {
    return QStringLiteral(
               "SELECT P.ETABLISSEMENT_ID AS column1, E.PATRONYME AS column2, P.PAIEMENT_ID AS column3, M.REFERENCE AS column4, "
               "B.RAISON_SOCIALE AS column5, M.MONTANT AS column6, COALESCE(C.NUMERO, '') AS column7, %1 AS column8, "
               "0 AS column9 FROM PAIEMENTS_MANUELS M JOIN PAIEMENTS P ON P.PAIEMENT_ID = M.PAIEMENT_ID "
               "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
               "JOIN BENEFICIAIRES_PAIEMENTS B ON B.BENEFICIAIRE_PAIEMENT_ID = M.BENEFICIAIRE_PAIEMENT_ID "
               "LEFT JOIN DESTINATAIRES_PAIEMENTS D ON D.DESTINATAIRE_PAIEMENT_ID = M.DESTINATAIRE_PAIEMENT_ID "
               "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_LIAISON_ID "
               "WHERE M.DIFFERER = :differer AND M.TYPE_DESTINATAIRE_ID IN ('D', 'B', 'O')%2")
        .arg(kDestinataire.arg(QStringLiteral("M")), attente ? QStringLiteral(" AND M.DATE_VALIDATION IS NULL") : QString());
}

}  // namespace

std::unique_ptr<db::Query> RequetePaiementsEnAttente(db::Connection& ancienne, PaiementsEnAttente genre) {
    QString sql;
    if (genre == PaiementsEnAttente::Differes) {
        // The line identifier in column9 keeps two lines of one payment apart even when reference
        // and amount are equal, while UNION folds a line that meets several budget operations
        // giving the same values. An 'RG' operation takes its reference from the line, an 'MD' one
        // from the operation itself. A cancelled external payment stays listed but counts 0 in the
        // totals.
        sql = QStringLiteral(
                  "SELECT P.ETABLISSEMENT_ID AS column1, E.PATRONYME AS column2, P.PAIEMENT_ID AS column3, "
                  "CASE WHEN O.ECRCOD = 'RG' THEN L.REFERENCE ELSE O.REFECRIT END AS column4, B.RAISON_SOCIALE AS column5, "
                  "L.MONTANT AS column6, COALESCE(C.NUMERO, '') AS column7, %1 AS column8, L.LIGNE_PAIEMENT_ID AS column9 "
                  "FROM PAIEMENTS_ORDO PO JOIN PAIEMENTS P ON P.PAIEMENT_ID = PO.PAIEMENT_ID "
                  "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                  "JOIN OPERATIONS_BUDGETAIRES O ON O.PAIEMENT_ID = P.PAIEMENT_ID "
                  "JOIN LIGNES_PAIEMENTS L ON L.PAIEMENT_ID = P.PAIEMENT_ID "
                  "JOIN BENEFICIAIRES_PAIEMENTS B ON B.BENEFICIAIRE_PAIEMENT_ID = PO.BENEFICIAIRE_PAIEMENT_ID "
                  "LEFT JOIN DESTINATAIRES_PAIEMENTS D ON D.DESTINATAIRE_PAIEMENT_ID = L.DESTINATAIRE_PAIEMENT_ID "
                  "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = O.COMPTE_LIAISON_PAIEMENT_ID "
                  "WHERE L.DIFFERER = :differer AND ((O.ECRCOD = 'MD' AND L.TYPE_DESTINATAIRE_ID IN ('D', 'B', 'O')) "
                  "OR (O.ECRCOD = 'RG' AND L.TYPE_DESTINATAIRE_ID = 'B')) "
                  "UNION "
                  "SELECT P.ETABLISSEMENT_ID, E.PATRONYME, P.PAIEMENT_ID, X.REFERENCE_1, '', "
                  "CASE WHEN X.ANNULE = 'O' THEN 0 ELSE X.MONTANT END, '', X.DESTINATAIRE, 0 "
                  "FROM PAIEMENTS_EXTERNES X JOIN PAIEMENTS P ON P.PAIEMENT_ID = X.PAIEMENT_ID "
                  "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = P.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                  "WHERE X.DIFFERER = :differer "
                  "UNION %2 ORDER BY 1, 5, 3")
                  .arg(kDestinataire.arg(QStringLiteral("L")), manuels(false));
    } else {
        sql = manuels(true) + QStringLiteral(" ORDER BY 1, 5, 3");
    }
    // The one binding serves every place where :differer stands, three in the deferred statement.
    return db::OpenStatement(
        ancienne, sql,
        {{QStringLiteral("differer"), genre == PaiementsEnAttente::Differes ? QStringLiteral("O") : QStringLiteral("N")}});
}

QString MasqueMontantAnterieur(db::Connection& ancienne) {
    const std::int64_t decimales =
        db::ScalarInteger(ancienne, QStringLiteral("SELECT NB_DECIMALES FROM CONSTANTES"), {}, 2);
    // With 2 decimals the picture is "0,.00", with 3 "0,.000"; a negative count is brought up to 0
    // so that no negative length reaches QString.
    return QStringLiteral("0,.") + QString(static_cast<int>(std::max<std::int64_t>(0, decimales)), QLatin1Char('0'));
}

std::unique_ptr<report::Report> CreerEtatPaiements(db::Dataset& lignes, PaiementsEnAttente genre, const TEntetePage& entete,
                                                   const QString& masque, const QDate& date) {
    const bool differes = genre == PaiementsEnAttente::Differes;
    auto r = NouvelleListePaysage(lignes, QStringLiteral("Aperçu/Impression de l'état"),
                                  differes ? QStringLiteral("Basc - Paiements differes")
                                           : QStringLiteral("Basc - Paiements manuels"));
    const QString titre =
        (differes ? QStringLiteral("PAIEMENTS DIFFERES au ") : QStringLiteral("PAIEMENTS MANUELS au ")) + entete.Date(date);
    AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);

    // The group breaks when column1 changes, so rows out of establishment order would print the
    // same establishment and its total several times.
    report::Group& etab = r->addGroup(QStringLiteral("Etablissement"), QStringLiteral("column1"));
    etab.setKeepTogether(true);
    Band& h = etab.header();
    h.addComputed(
         [](const report::RenderContext& c) -> report::ComputedValue {
             return QStringLiteral("Etablissement n° ") + c.text(QStringLiteral("column1")) + QLatin1Char(' ') +
                    c.text(QStringLiteral("column2")).trimmed();
         },
         QRectF(0, 1, 200, 5))
        .setBold(true);
    // Positions and widths in the units of the bands: each column starts where the one before ends
    // (0, 70, 140, 170, 195), up to 284. The detail fields below repeat these positions, mostly
    // inset by 1, and must move with them.
    struct Colonne {
        const char* titre;
        double x, largeur;
    };
    const Colonne colonnes[] = {{"Référence", 0, 70}, {"Bénéficiaire", 70, 70}, {"Montant", 140, 30},
                                {"Compte\nde\nliaison", 170, 25}, {"Destinataire", 195, 89}};
    for (const Colonne& c : colonnes) {
        auto& t = h.addText(QString::fromUtf8(c.titre), QRectF(c.x, 7, c.largeur, 13));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    h.setHeight(21);
    // Two sums over the same amounts: the first starts again with each establishment, the second
    // runs to the summary band.
    r->addSum(QStringLiteral("TotalEtab"), QStringLiteral("column6")).resetOnGroup(QStringLiteral("Etablissement"));
    r->addSum(QStringLiteral("TotalGeneral"), QStringLiteral("column6"));
    etab.footer().addText(QStringLiteral("Total "), QRectF(100, 1, 40, 5)).setBold(true);
    etab.footer().addVariable(QStringLiteral("TotalEtab"), report::VariableView::Current, QRectF(140, 1, 30, 5), masque)
        .setAlignment(Qt::AlignRight);
    etab.footer().setHeight(8);

    Band& d = r->addBand(BandKind::Detail);
    auto& reference = d.addField(QStringLiteral("column4"), QRectF(1, 0, 69, 4.5));
    auto& beneficiaire = d.addField(QStringLiteral("column5"), QRectF(71, 0, 69, 4.5));
    d.addField(QStringLiteral("column6"), QRectF(140, 0, 30, 4.5), masque).setAlignment(Qt::AlignRight);
    auto& compte = d.addField(QStringLiteral("column7"), QRectF(171, 0, 24, 4.5));
    d.addField(QStringLiteral("column8"), QRectF(196, 0, 88, 4.5));
    d.setHeight(5);
    // The payment's shared columns once per page on the deferred report.
    struct Etat {
        QString precedent;
        int page = -1;
    };
    // Shared with the callback, which outlives this function; the field references it also
    // captures belong to the report's detail band.
    auto etat = std::make_shared<Etat>();
    d.setBeforePrint([etat, differes, &reference, &beneficiaire, &compte](report::BandEvent& e) {
        const QString courant = e.text(QStringLiteral("column3"));
        // For payment 12 with two lines on page 0 and one on page 1, the columns show on the first
        // and third lines. On the manual report the test is false for every row, so nothing is
        // hidden.
        const bool repete = differes && courant == etat->precedent && e.pageIndex() == etat->page;
        if (!repete) etat->page = e.pageIndex();
        if (differes) etat->precedent = courant;
        reference.setVisible(!repete);
        beneficiaire.setVisible(!repete);
        compte.setVisible(!repete);
    });

    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total général"), QRectF(100, 2, 40, 5)).setBold(true);
    s.addVariable(QStringLiteral("TotalGeneral"), report::VariableView::Current, QRectF(140, 2, 30, 5), masque)
        .setAlignment(Qt::AlignRight);
    s.setHeight(9);
    return r;
}

}  // namespace qor::torvane::rollover
