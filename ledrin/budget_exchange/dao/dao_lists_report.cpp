/*
 * Builds the two printed DAO lists on one shared landscape layout. Each public builder copies its
 * own kind of line into TLigneEtatDAO, choosing what goes in the fifth column, and passes the
 * result to CreerEtat, which fills a table source, stacks the header, detail and summary bands and
 * sums the amounts. The builders then add only the document name and the window title. Bands find
 * their data by text, so the source columns, the field names of the column table and the name of
 * the sum have to agree.
 */
#include "ledrin/budget_exchange/dao/dao_lists_report.h"

#include <QVariant>

#include "ledrin/budget_exchange/dao/dao_set.h"
#include "ledrin/budget_exchange/dao/dao_waiting.h"

namespace qor::ledrin::budget_exchange {

using report::Band;
using report::BandKind;

namespace {

const QString kTitreAttente = QStringLiteral("DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE TRANSFERT");

std::unique_ptr<report::Report> CreerEtat(const std::vector<TLigneEtatDAO>& lignes, const TEntetePage& entete,
                                          const QString& titre, const QString& sousTitre, const QString& cinquieme) {
    // The values of each addRow below follow this order, so a column added or moved here must be
    // added or moved there too.
    const QStringList colonnes{QStringLiteral("SERVICE"),    QStringLiteral("PAIEMENT"), QStringLiteral("NATURE"),
                               QStringLiteral("CREDIT"),     QStringLiteral("CINQUIEME"), QStringLiteral("VALIDATION"),
                               QStringLiteral("COMPTE")};
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    // The amount goes in as a Currency, leaving the mask and the sum a number to work on, while
    // the date is already turned into text by the page heading.
    for (const TLigneEtatDAO& l : lignes)
        source->addRow({l.service, l.comptePaiement, l.nature, QVariant::fromValue(l.montant), l.cinquieme,
                        entete.Date(l.dateValidation), l.compteNature});

    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();

    Band& tete = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The header grows from its current height: if it stands at 20, the subtitle is placed at 20,
    // the band becomes 26 and the column titles start there. An empty subtitle takes no room.
    if (!sousTitre.isEmpty()) {
        tete.addText(sousTitre, QRectF(0, tete.height(), 284, 5)).setAlignment(Qt::AlignHCenter);
        tete.setHeight(tete.height() + 6);
    }
    struct Colonne {
        QString titre;
        const char* champ;
        double x, w;
        bool droite;
    };
    // Positions and widths share the units of the bands. The last column ends at 250 + 34 = 284,
    // the width in which the subtitle is centred.
    const Colonne cols[] = {{QStringLiteral("Service"), "SERVICE", 0, 20, false},
                            {QStringLiteral("Compte de paiement"), "PAIEMENT", 20, 30, false},
                            {QStringLiteral("Nature de la dépense"), "NATURE", 50, 60, false},
                            {QStringLiteral("Montant"), "CREDIT", 110, 30, true},
                            {cinquieme, "CINQUIEME", 142, 76, false},
                            {QStringLiteral("Date de validation"), "VALIDATION", 218, 30, false},
                            {QStringLiteral("Compte par nature"), "COMPTE", 250, 34, false}};
    for (const Colonne& c : cols) tete.addText(c.titre, QRectF(c.x, tete.height(), c.w, 5)).setBold(true);
    tete.setHeight(tete.height() + 6);

    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Only the amount takes the edition mask; the other columns are printed as the text they
        // hold.
        const bool montant = QLatin1String(c.champ) == QLatin1String("CREDIT");
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, 4.5),
                                 montant ? masque : QString());
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    ligne.setHeight(4.5);

    // The sum is declared under the name that the summary variable asks for. The rule and the
    // total use 110 to 140, the span of the amount column, so they fall under the figures.
    r->addSum(QStringLiteral("total"), QStringLiteral("CREDIT"));
    Band& pied = r->addBand(BandKind::Summary);
    pied.setHeight(7);
    pied.addLine(QLineF(110, 0.5, 140, 0.5));
    pied.addText(QStringLiteral("Total :"), QRectF(80, 1, 30, 4.5)).setBold(true);
    auto& total =
        pied.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(110, 1, 30, 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    return r;
}

}  // namespace

// The blank result matters to CreerEtatDAOenAttente, where it becomes an empty subtitle that
// CreerEtat leaves out.
QString LibelleGenreDAO(const QString& type) {
    if (type == QLatin1String("D")) return QStringLiteral("Diverses dépenses");
    if (type == QLatin1String("M")) return QStringLiteral("Menues dépenses");
    return QString();
}

QString TexteAucuneDAOaEditer() { return QStringLiteral("Aucune dépense avant ordonnancement à éditer"); }

// The kind only chooses the wording; the lines are printed as given, without being filtered by it.
std::unique_ptr<report::Report> CreerEtatDAOenAttente(const std::vector<TDAOenAttente>& lignes,
                                                      const TEntetePage& entete, const QString& type) {
    std::vector<TLigneEtatDAO> l;
    l.reserve(lignes.size());
    for (const TDAOenAttente& d : lignes)
        l.push_back({d.serviceCode, d.numComptePaiement, d.nature, d.credit, d.commentaire, d.dateValidation,
                     d.numCompteNature});
    auto r = CreerEtat(l, entete, kTitreAttente, LibelleGenreDAO(type), QStringLiteral("Commentaire"));
    const bool diverses = type == QLatin1String("D");
    r->setDocumentName(diverses ? QStringLiteral("Diverses DAO en attente") : QStringLiteral("Menues depenses en attente"));
    r->setTitle(diverses ? QStringLiteral("Aperçu avant impression des diverses DAO en attente")
                         : QStringLiteral("Aperçu avant impression des menues dépenses en attente"));
    return r;
}

// A node may mix both kinds, so there is no subtitle and each line names its kind in the fifth
// column, in place of the comment.
std::unique_ptr<report::Report> CreerEtatTransfertDAO(const std::vector<TLigneDAO>& lignes,
                                                      const TEntetePage& entete, const QString& titre) {
    std::vector<TLigneEtatDAO> l;
    l.reserve(lignes.size());
    for (const TLigneDAO& d : lignes)
        l.push_back({d.service, d.comptePaiement, d.nature, d.montant, LibelleGenreDAO(d.type), d.dateValidation,
                     d.compteNature});
    auto r = CreerEtat(l, entete, titre, QString(), QStringLiteral("Type de dépense"));
    r->setDocumentName(QStringLiteral("Transfert DAO"));
    r->setTitle(QStringLiteral("Aperçu avant impression des DAO à transférer"));
    return r;
}

}  // namespace qor::ledrin::budget_exchange
