// The history of the sent DAO: its queries and its print.
#include "ledrin/budget_exchange/dao/dao_history.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

namespace {
const QString kPrefixe = QStringLiteral("LEDRIN : ");
}

TdmHistoriqueDao::TdmHistoriqueDao(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// Index 0 gives "D" and any other index gives "M". The print below makes the same split for its
// title, so the two must change together.
QString TdmHistoriqueDao::Type(int indexType) {
    return indexType == 0 ? QStringLiteral("D") : QStringLiteral("M");
}

// Gives the earliest validation date among the entries already transferred that have a credit line
// above zero, the same conditions as the history query, so a period starting there leaves out no
// earlier line of that type.
QDate TdmHistoriqueDao::RechercherDateDebut(int indexType) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT MIN(E.DATE_VALIDATION) FROM ECRITURES_DAO D JOIN ECRITURES E ON E.ECRITURE_ID = "
                           "D.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETAB AND D.MENUE_DIVERSE = :TYPE AND "
                           "D.TRANSFERT_CG_ID IS NOT NULL AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE "
                           "L.ECRITURE_ID = D.ECRITURE_ID AND L.CREDIT > 0)"),
            {{QStringLiteral("ETAB"), session_.etablissementId}, {QStringLiteral("TYPE"), Type(indexType)}});
        // MIN over no entries still returns one row, holding null, so the null test is the one
        // that catches an empty history; the working date is then used instead.
        if (q->IsEmpty() || q->Fields(0).IsNull()) return session_.dateTravail;
        return q->Fields(0).AsDate();
    } catch (const std::exception& e) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la construction de la requête de recherche de la 1ère date "
                                          "de Dao : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoriqueDao.RechercherDateDebut"));
        // The error is logged and then sent on unchanged, so the caller still has to handle it.
        throw;
    }
}

std::vector<TLigneHistoriqueDAO> TdmHistoriqueDao::SelectionnerHistorique(int indexType, const QDate& debut,
                                                                        const QDate& fin) {
    // Gives one row per credit line above zero, so an entry with two such lines comes out twice.
    // The inner join on the transfers leaves out entries not yet sent, while the left joins keep
    // those without a service or an account. Sorting by transfer date first is what the print
    // needs to show each date once, and the closing ids make the order the same on every run. For
    // a period ending on 31 March the upper bound is "before 1 April".
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT D.ECRITURE_ID, D.MENUE_DIVERSE, D.NATURE, SR.CODE, D.COMMENTAIRE, E.DATE_VALIDATION, "
            "T.DATE_TRANSFERT, L.CREDIT, CN.NUMERO, CP.NUMERO "
            "FROM ECRITURES_DAO D JOIN ECRITURES E ON E.ECRITURE_ID = D.ECRITURE_ID "
            "JOIN TRANSFERTS_CG T ON T.TRANSFERT_CG_ID = D.TRANSFERT_CG_ID "
            "JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = D.ECRITURE_ID AND L.CREDIT > 0 "
            "LEFT JOIN COMPTES_CG CN ON CN.COMPTE_CG_ID = D.COMPTE_CG_ID "
            "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = L.COMPTE_CG_ID "
            "LEFT JOIN SERVICES S ON S.SERVICE_ID = D.SERVICE "
            "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
            "WHERE E.ETABLISSEMENT_ID = :ETAB AND D.MENUE_DIVERSE = :TYPE AND E.DATE_VALIDATION >= :DEBUT AND "
            "E.DATE_VALIDATION < :FIN "
            "ORDER BY T.DATE_TRANSFERT, CP.NUMERO, E.DATE_VALIDATION, D.NATURE, D.SERVICE, CN.NUMERO, "
            "D.COMMENTAIRE, L.CREDIT, D.ECRITURE_ID, L.LIGNE_ECRITURE_ID"),
        {{QStringLiteral("ETAB"), session_.etablissementId},
         {QStringLiteral("TYPE"), Type(indexType)},
         {QStringLiteral("DEBUT"), debut},
         // The end date is included whatever time the validation carries.
         {QStringLiteral("FIN"), fin.addDays(1)}});
    std::vector<TLigneHistoriqueDAO> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneHistoriqueDAO l;
        l.ecritureId = q->Fields(0).AsLargeInt();
        l.type = q->Fields(1).AsString().trimmed();
        l.nature = q->Fields(2).AsString();
        l.serviceCode = q->Fields(3).AsString();
        l.commentaire = q->Fields(4).AsString();
        // A null date becomes an invalid QDate, which the print can still compare with the line
        // before.
        l.dateValidation = q->Fields(5).IsNull() ? QDate() : q->Fields(5).AsDate();
        l.dateTransfert = q->Fields(6).IsNull() ? QDate() : q->Fields(6).AsDate();
        l.credit = q->Fields(7).AsCurrency();
        l.numCompteNature = q->Fields(8).AsString();
        l.numComptePaiement = q->Fields(9).AsString();
        r.push_back(l);
    }
    return r;
}

using report::Band;
using report::BandKind;

// Expects the lines in the order given by SelectionnerHistorique. The type and the period serve
// only for the headings here; no line is filtered by them.
std::unique_ptr<report::Report> CreerEtatHistoriqueDAO(const std::vector<TLigneHistoriqueDAO>& lignes,
                                                       const TEntetePage& entete, int indexType, const QDate& debut,
                                                       const QDate& fin) {
    const QStringList colonnes{QStringLiteral("DATE_TRANSFERT"), QStringLiteral("PAIEMENT"), QStringLiteral("CREDIT"),
                               QStringLiteral("NATURE"), QStringLiteral("SERVICE"), QStringLiteral("COMPTE"),
                               QStringLiteral("COMMENTAIRE")};
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    QDate precedente;
    // Needed when the first line has no transfer date: it would equal the still empty precedente
    // and be taken for a repeat.
    bool premiere = true;
    for (const TLigneHistoriqueDAO& l : lignes) {
        // A set's date heads the first of its consecutive lines only.
        const bool afficher = premiere || l.dateTransfert != precedente;
        premiere = false;
        precedente = l.dateTransfert;
        source->addRow({afficher ? entete.Date(l.dateTransfert) : QString(), l.numComptePaiement,
                        QVariant::fromValue(l.credit), l.nature, l.serviceCode, l.numCompteNature, l.commentaire});
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de l'historique des D.A.O."));
    r->setDocumentName(QStringLiteral("Historique des DAO"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();

    const QString genre = indexType == 0 ? QStringLiteral("Diverses dépenses") : QStringLiteral("Menues dépenses");
    Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("Historique des dépenses avant ordonnancement - ") + genre,
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // Each addition to the heading is placed at its current height, which is then raised. From a
    // height of 30 the period sits at 30 and the column titles at 36, and the band ends at 42;
    // raising the height later would print the titles over the period.
    auto& periode = tete.addText(QStringLiteral("Période du %1 au %2").arg(entete.Date(debut), entete.Date(fin)),
                                 QRectF(0, tete.height(), 284, 5));
    periode.setAlignment(Qt::AlignHCenter);
    tete.setHeight(tete.height() + 6);
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    // One table drives both titles and fields, so a column is moved in one place. Each champ must
    // be a name listed in colonnes. The last column ends at 200 + 84 = 284, the width given to the
    // period line.
    const Colonne cols[] = {{"Date de transfert", "DATE_TRANSFERT", 0, 28, false},
                            {"Compte de paiement", "PAIEMENT", 28, 30, false},
                            {"Montant", "CREDIT", 58, 30, true},
                            {"Nature de la dépense", "NATURE", 90, 60, false},
                            {"Service", "SERVICE", 150, 20, false},
                            {"Compte par nature", "COMPTE", 170, 30, false},
                            {"Commentaire", "COMMENTAIRE", 200, 84, false}};
    // The titles hold accented letters and are read as UTF-8; the field names below are plain
    // ASCII, so Latin-1 is enough for them.
    for (const Colonne& c : cols) tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, tete.height(), c.w, 5)).setBold(true);
    tete.setHeight(tete.height() + 6);

    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Fields are drawn in by 0.5 on both sides so neighbouring texts do not touch: the amount,
        // 58 to 88 in the table, is printed from 58.5 to 87.5. Only CREDIT gets the amount mask.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, 4.5),
                                 QLatin1String(c.champ) == QLatin1String("CREDIT") ? masque : QString());
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    ligne.setHeight(4.5);

    // No group reset is set on this sum, unlike the one in the budget print, so it runs over all
    // the lines.
    r->addSum(QStringLiteral("total"), QStringLiteral("CREDIT"));
    Band& pied = r->addBand(BandKind::Summary);
    pied.setHeight(7);
    // The rule and the total repeat the bounds of the amount column, 58 to 88, as fixed numbers;
    // if that column moves in cols, these must be moved by hand, along with the label that ends at
    // 58.
    pied.addLine(QLineF(58, 0.5, 88, 0.5));
    pied.addText(QStringLiteral("Total :"), QRectF(28, 1, 30, 4.5)).setBold(true);
    auto& total = pied.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(58, 1, 30, 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
