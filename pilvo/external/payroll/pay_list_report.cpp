/*
 * Builds the printable list of external pay liquidations whose reception is not yet confirmed. One
 * query reads the records with their amount lines, and the rows are copied into an in-memory table
 * where the stored error letters become readable text. The report's bands then fetch their values
 * from that table by column name. The selection number drives both the query's filter and the
 * subtitle, so the two functions that interpret it must agree. When the query yields no row, no
 * report is built.
 */
#include "pilvo/external/payroll/pay_list_report.h"

#include <QFont>
#include <QStringList>

#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::pilvo::external {

using report::Band;
using report::BandKind;

namespace {

// The texts follow the order of the table, not that of the letters in `erreurs`, and a letter
// missing from the table is ignored. With the record table below, "OF" gives "Fournisseur
// inconnu", then "Origine erronée" on a second line.
QString codes(const QString& erreurs, const std::vector<std::pair<QChar, const char*>>& textes) {
    QStringList l;
    for (const auto& [code, texte] : textes)
        if (erreurs.contains(code)) l << QString::fromUtf8(texte);
    return l.join(QLatin1Char('\n'));
}

}  // namespace

// Any value other than 1 or 2 means the whole list, as in EditionLiqExt, where such a value adds
// no filter.
QString TexteSelectionLiqExt(int selection) {
    switch (selection) {
        case 1:
            return QStringLiteral("Liquidations à compléter");
        case 2:
            return QStringLiteral("Liquidations rejetées");
        default:
            return QStringLiteral("Toutes les liquidations");
    }
}

std::unique_ptr<report::Report> EditionLiqExt(db::Connection& connexion, const QString& etablissement, int selection,
                                              const TEntetePage& entete) {
    QString filtre;
    // The dot is looked for in the account of the amount line, while the rejection flag belongs to
    // the whole record. One faulty line therefore keeps its record out of this selection, since
    // Receptionner rejects the record as a whole.
    if (selection == 1) filtre = QStringLiteral(" AND PI.COMPTE LIKE '%.%' AND P.REJET = 'N'");
    if (selection == 2) filtre = QStringLiteral(" AND P.REJET = 'O'");
    // A record without an amount line does not come out, because PAYES_IMPUTATIONS is an inner
    // join. The left joins keep rows whose supplier or account was not recognised: the supplier
    // column then falls back to the number received, and NATURE is null.
    auto q = db::OpenStatement(
        connexion,
        QStringLiteral("SELECT P.PAYE_ID, P.REJET, P.REFERENCE, P.ERREURS, P.NUMERO_FOURNISSEUR, "
                       "COALESCE(F.NUMERO, P.NUMERO_FOURNISSEUR) AS FOURNISSEUR, PI.CHAPITRE, PI.COMPTE, "
                       "CR.NUMERO AS NATURE, PI.CODE_GESTION, PI.MONTANT, PI.ERREURS AS ERREURS_LIGNE "
                       "FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID "
                       "JOIN PAYES_IMPUTATIONS PI ON PI.PAYE_ID = P.PAYE_ID "
                       "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = P.FOURNISSEUR_ID "
                       "LEFT JOIN COMPTES C ON C.COMPTE_ID = PI.COMPTE_ID "
                       "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'PY' AND R.CONFIRME = 'N'") +
            filtre + QStringLiteral(" ORDER BY PI.CHAPITRE, PI.COMPTE, CR.NUMERO, P.PAYE_ID, PI.CODE_GESTION"),
        {{QStringLiteral("E"), etablissement}});
    // The bands below fetch values by these names, and addRow fills them by position. A column
    // added or moved here must be added or moved in the row as well.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("PAYE_ID"), QStringLiteral("CHAPITRE"), QStringLiteral("COMPTE"),
                    QStringLiteral("NATURE"), QStringLiteral("FOURNISSEUR"), QStringLiteral("REFERENCE"),
                    QStringLiteral("OBSERVATION"), QStringLiteral("CODE_GESTION"), QStringLiteral("MONTANT"),
                    QStringLiteral("OBSERVATION_LIGNE")});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString compte = q->FieldByName(QStringLiteral("COMPTE")).AsString().trimmed();
        const QString nature = q->FieldByName(QStringLiteral("NATURE")).AsString().trimmed();
        // The nature is left blank when it equals the account, so the printed line does not show
        // the same number twice. It differs when a class heading was received and a nature account
        // was chosen for it.
        source->addRow({static_cast<qlonglong>(q->FieldByName(QStringLiteral("PAYE_ID")).AsLargeInt()),
                        q->FieldByName(QStringLiteral("CHAPITRE")).AsString(), compte,
                        nature == compte ? QString() : nature, q->FieldByName(QStringLiteral("FOURNISSEUR")).AsString(),
                        q->FieldByName(QStringLiteral("REFERENCE")).AsString(),
                        codes(q->FieldByName(QStringLiteral("ERREURS")).AsString(),
                              {{QLatin1Char('F'), "Fournisseur inconnu"},
                               {QLatin1Char('T'), "Code Facture Totale erronée"},
                               {QLatin1Char('O'), "Origine erronée"}}),
                        q->FieldByName(QStringLiteral("CODE_GESTION")).AsString(),
                        QVariant::fromValue(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency()),
                        codes(q->FieldByName(QStringLiteral("ERREURS_LIGNE")).AsString(),
                              {{QLatin1Char('I'), "Imputation incorrecte"}, {QLatin1Char('M'), "Montant négatif"}})});
    }
    // Callers must test for null before they preview or print. The test comes before the source is
    // moved into the report, after which `source` is empty.
    if (source->rowCount() == 0) return nullptr;

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des liquidations externes en attente"));
    r->setDocumentName(QStringLiteral("Liquidations externes en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));

    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("LIQUIDATIONS EXTERNES EN ATTENTE"),
                                QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);
    h.addText(TexteSelectionLiqExt(selection), QRectF(0, 21, 190, 4.5)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The selection text ends at 21 + 4.5 = 25.5, so the band needs this height to contain it.
    h.setHeight(27);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    struct Titre {
        const char* texte;
        double x, largeur;
    };
    // Columns touch: each `x` is the previous `x` plus its width, up to 208 + 76 = 284. The fields
    // of the group header and detail bands repeat these positions with a small inset, so a changed
    // width must be carried over there.
    for (const Titre& t : {Titre{"Chapitre / Compte", 0, 30}, Titre{"Compte par nature", 30, 26},
                           Titre{"Fournisseur", 56, 22}, Titre{"Référence", 78, 80}, Titre{"Code Gestion", 158, 20},
                           Titre{"Montant", 178, 30}, Titre{"Observation", 208, 76}}) {
        auto& i = titres.addText(QString::fromUtf8(t.texte), QRectF(t.x, 1, t.largeur, 5));
        i.setBold(true);
        i.setFrame(report::Frame::all());
        i.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    titres.setHeight(7);

    // The group breaks when PAYE_ID changes. What belongs to the record is printed in its header,
    // and the detail band holds what varies by amount line.
    report::Group& g = r->addGroup(QStringLiteral("Paye"), QStringLiteral("PAYE_ID"));
    g.header().addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return c.text(QStringLiteral("CHAPITRE")).trimmed() + QStringLiteral(" / ") + c.text(QStringLiteral("COMPTE"));
        },
        QRectF(1, 0.5, 28, 4.5));
    g.header().addField(QStringLiteral("NATURE"), QRectF(31, 0.5, 24, 4.5));
    g.header().addField(QStringLiteral("FOURNISSEUR"), QRectF(57, 0.5, 20, 4.5));
    g.header().addField(QStringLiteral("REFERENCE"), QRectF(79, 0.5, 78, 4.5));
    auto& obs = g.header().addField(QStringLiteral("OBSERVATION"), QRectF(209, 0.5, 75, 4.5));
    obs.setWordWrap(true);
    // codes() may return several lines of text, more than the height of 4.5 is meant for, so the
    // field wraps and stretches. The line observation below does the same.
    obs.setStretch(true);
    g.header().setHeight(5);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("CODE_GESTION"), QRectF(159, 0, 18, 4.5));
    // The right edge is at 207, one unit inside the frame of the amount heading, which ends at
    // 208.
    d.addField(QStringLiteral("MONTANT"), QRectF(178, 0, 29, 4.5), MasqueMontantEdition()).setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& obsLigne = d.addField(QStringLiteral("OBSERVATION_LIGNE"), QRectF(209, 0, 75, 4.5));
    obsLigne.setWordWrap(true);
    obsLigne.setStretch(true);
    d.setHeight(5);
    return r;
}

}  // namespace qor::pilvo::external
