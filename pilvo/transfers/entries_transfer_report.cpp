/*
 * Prints a set's entries as up to three reports, the entries, the invoices for services and the
 * external revenues, then joins them into one document. The constructor opens the three queries,
 * sets how coded fields are displayed and builds a report for each query that has rows. The
 * queries stay in members beside the reports, which read them only when rendered. Assembling
 * renders each report in turn and rewrites its font, image and numbering references to fit the
 * whole.
 */
#include "pilvo/transfers/entries_transfer_report.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "pilvo/transfers/entries_set.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::transfers {

using report::Band;
using report::BandKind;

namespace {

// One column of a table, in the header and detail bands alike. The widths of each list below add
// up to 190, the width the centred titles use, so a column widened there must be paid for by
// another. `montant` marks the column that gets the amount mask, right alignment and the totals
// under it.
struct Colonne {
    const char* titre;
    double largeur;
    const char* champ;
    bool montant = false;
};

// Lays out one list from its column table. `montantTotal` and `groupe` may be null, which leaves
// out the total or the grouping, but a group needs `montantTotal` since its footer sums that
// field. The first title goes to the shared page heading, the others are centred below it.
std::unique_ptr<report::Report> Etat(db::Dataset& lignes, const TEntetePage& entete,
                                     const QStringList& titres, const std::vector<Colonne>& colonnes,
                                     const char* montantTotal, const QString& libelleTotal,
                                     const char* groupe) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des écritures automatiques transférées"));
    r->setDocumentName(QStringLiteral("Ecritures automatiques transférées"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    Band& haut =
        AjouterEntetePage(*r, entete, titres.value(0), QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    double y = 21;
    // Starts at the second title. With three titles the lines sit at 21 and 26, y ends at 31 and
    // the band is 33 high; with two it is 28.
    for (int i = 1; i < titres.size(); ++i, y += 5) {
        auto& t = haut.addText(titres.at(i), QRectF(0, y, 190, 5));
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        t.setBold(true);
    }
    haut.setHeight(y + 2);
    const QString masque = entete.masqueMontant;

    Band& entetes = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    // The position and width of the amount column are kept for the totals; if several columns were
    // marked, the last would win. In the entries list they come to 50 and 40.
    double x = 0, xMontant = 0, lMontant = 0;
    for (const Colonne& c : colonnes) {
        auto& t = entetes.addText(QString::fromUtf8(c.titre), QRectF(x, 0, c.largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        // Inset by 1 on each side of the framed heading, and the totals use the same inset so that
        // the figures line up.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(x + 1, 0.5, c.largeur - 2, 4.5),
                                 c.montant ? masque : QString());
        f.setWordWrap(true);
        f.setStretch(true);
        if (c.montant) {
            f.setAlignment(Qt::AlignRight | Qt::AlignTop);
            xMontant = x;
            lMontant = c.largeur;
        }
        x += c.largeur;
    }
    entetes.setHeight(7);
    ligne.setHeight(5.5);
    // The rows of a group must follow one another in the dataset, since a group ends when its
    // value changes. This sum restarts with each group, while the general one below runs to the
    // end.
    if (groupe) {
        report::Group& g = r->addGroup(QStringLiteral("famille"), QString::fromLatin1(groupe));
        g.header().setHeight(6);
        auto& libelle = g.header().addField(QString::fromLatin1(groupe), QRectF(0, 0.5, 120, 5));
        libelle.setBold(true);
        r->addSum(QStringLiteral("totalFamille"), QString::fromLatin1(montantTotal))
            .resetOnGroup(QStringLiteral("famille"));
        Band& pied = g.footer();
        pied.setHeight(7);
        // Ends 2 short of the amount column: with that column at 50, the label runs from 10 to 48.
        pied.addText(QStringLiteral("Total "), QRectF(xMontant - 40, 1, 38, 4.5))
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto& v = pied.addVariable(QStringLiteral("totalFamille"), report::VariableView::Current,
                                   QRectF(xMontant + 1, 1, lMontant - 2, 4.5), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }
    // Without a total field there is neither sum nor closing band, as for the invoices for
    // services.
    if (montantTotal) {
        r->addSum(QStringLiteral("total"), QString::fromLatin1(montantTotal));
        Band& fin = r->addBand(BandKind::Summary);
        fin.setHeight(8);
        fin.addLine(QLineF(xMontant, 1, xMontant + lMontant, 1));
        auto& t = fin.addText(libelleTotal, QRectF(0, 2, xMontant - 2, 4.5));
        t.setAlignment(Qt::AlignRight | Qt::AlignTop);
        t.setBold(true);
        auto& v = fin.addVariable(QStringLiteral("total"), report::VariableView::Current,
                                  QRectF(xMontant + 1, 2, lMontant - 2, 4.5), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }
    return r;
}

}  // namespace

// `transfertId` is -1 for the waiting entries, otherwise the set's id; `noeud` is the text naming
// it in the titles. Reports are added in a fixed order, but an empty list adds none, so a report's
// position does not tell which list it is.
TImpressionTransfert::TImpressionTransfert(TdmTransfertEcritures& dm, std::int64_t transfertId,
                                           const QString& famille, const QString& noeud,
                                           const QString& texteFamille) {
    const TEntetePage entete = TEntetePage::Lire(dm.Main().MyConnection(), dm.Session().etablissementId);
    const QString transfert = transfertId == -1 ? QStringLiteral("DU TRANSFERT ") + noeud
                                                : QStringLiteral("DU TRANSFERT N° ") + noeud;

    ecritures_ = dm.VoirListeEcrituresEnAttente(transfertId, famille);
    // Changes only the text displayed for the field; the stored letter stays as it is.
    ecritures_->FieldByName(QStringLiteral("Origine")).SetOnGetText([](const db::Field& f) {
        return OrigineEnClair(f.AsString());
    });
    if (!ecritures_->IsEmpty()) {
        QStringList titres = {QStringLiteral("ECRITURES AUTOMATIQUES "), transfert};
        if (!texteFamille.isEmpty()) titres << texteFamille;
        etats_.push_back(Etat(*ecritures_, entete, titres,
                              {{"Service", 25, "Service"},
                               {"Compte", 25, "Compte"},
                               {"Montant", 40, "Montant", true},
                               {"Bordereau", 25, "Bordereau"},
                               {"Ordre / Certif.", 25, "Ordre/Certif."},
                               {"Origine", 50, "Origine"}},
                              "Montant", QStringLiteral("Total"), "GROUPE"));
    }
    // Invoices for services are printed only for all families or for RC. Otherwise the query is
    // still opened, with -2, which is neither the waiting entries' -1 nor the set asked for, so
    // that its fields exist for the lines that follow.
    memoires_ =
        dm.VoirMemoires(famille == QLatin1String("TT") || famille == QLatin1String("RC") ? transfertId : -2);
    memoires_->FieldByName(QStringLiteral("fmnum")).SetOnGetText([](const db::Field& f) {
        const QString n = f.AsString();
        // Invoice number, then " - " and the correction number when there is one.
        const int facture = n.left(5).toInt();
        // The number is the first five characters and the correction whatever follows: "0012303"
        // shows as "123 - 3". "00123" leaves nothing after the fifth character, which converts to
        // 0, and shows as "123".
        const int rectificatif = n.mid(5).toInt();
        return rectificatif ? QStringLiteral("%1 - %2").arg(facture).arg(rectificatif)
                            : QString::number(facture);
    });
    if (!memoires_->IsEmpty())
        etats_.push_back(Etat(*memoires_, entete,
                              {QStringLiteral("LISTE DES MEMOIRES ET RECTIFICATIFS "), transfert},
                              {{"Numéro", 22, "fmnum"},
                               {"Nom du client", 60, "fcnom"},
                               {"Montant", 35, "fmmont", true},
                               {"Date", 23, "fmdate"},
                               {"Référence client", 50, "fmcdref"}},
                              nullptr, QString(), nullptr));
    // AR counts here too, as this query also brings the AvoirsExt rows. The family decides only
    // whether the list is read, not which of its rows are kept.
    externes_ = dm.VoirRecettesExternes(famille == QLatin1String("TT") || famille == QLatin1String("RC") ||
                                                famille == QLatin1String("AR")
                                            ? transfertId
                                            : -2);
    if (!externes_->IsEmpty())
        etats_.push_back(Etat(*externes_, entete, {QStringLiteral("LISTE DES RECETTES EXTERNES "), transfert},
                              {{"Facture", 22, "REFACTN"},
                               {"Avoir", 13, "REAVOIR"},
                               {"Service", 15, "RESERV"},
                               {"Domaine", 15, "REDOM"},
                               {"Activité", 15, "REACT"},
                               {"Compte", 15, "RECL7"},
                               {"Montant", 30, "REMONT", true},
                               {"Débiteur", 55, "REDEB"},
                               {"Ext.", 10, "EXT_ORDRE"}},
                              "REMONT", QStringLiteral("Total recettes externes"), nullptr));
}

TImpressionTransfert::~TImpressionTransfert() = default;

// Renders the reports in the order given and copies their pages into one document. An empty list
// gives a null pointer, which the caller has to expect when a set has nothing to print.
std::shared_ptr<const report::Document> AssemblerEtats(const std::vector<report::Report*>& etats) {
    if (etats.empty()) return nullptr;
    auto tout = std::make_shared<report::Document>();
    int numerotation = 0;  // each part opens numberings of its own
    for (size_t partie = 0; partie < etats.size(); ++partie) {
        const std::shared_ptr<const report::Document> d = etats[partie]->render();
        // The page setup and titles of the whole are those of the first part; Etat gives every
        // report the same ones.
        if (partie == 0) {
            tout->pageSetup = d->pageSetup;
            tout->title = d->title;
            tout->documentName = d->documentName;
        }
        // The fonts and images of a part keep their place in the whole document's tables.
        std::vector<int> polices, images;
        // Elements name their font and image by index in their own part's tables. These two lists
        // translate an old index, the position in the list, into the index in the joined document.
        for (const QFont& f : d->fonts()) polices.push_back(tout->fontIndex(f));
        for (const QImage& i : d->images()) images.push_back(tout->addImage(i));
        // The offset must stay fixed while a part's pages are copied, so the next free value is
        // gathered apart. If the first part uses numberings 0 and 1, the second part's 0 becomes
        // 2.
        int suivante = numerotation;
        for (int n = 0; n < d->pageCount(); ++n) {
            const report::Page& source = d->page(n);
            report::Page& page = tout->addPage();
            // Page numbers are copied as they are, so each part keeps its own count.
            page.number = source.number;
            page.numbering = numerotation + source.numbering;
            suivante = std::max(suivante, page.numbering + 1);
            page.elements = source.elements;
            for (report::Element& e : page.elements) {
                // The joined font table must stay within 16 bits. An index outside the part's
                // table throws. A negative image index means no image and is left alone.
                e.font = static_cast<std::int16_t>(polices.at(static_cast<size_t>(e.font)));
                if (e.image >= 0) e.image = images.at(static_cast<size_t>(e.image));
            }
        }
        numerotation = suivante;
    }
    return tout;
}

// Each call renders all the reports again; nothing is kept from one call to the next.
std::shared_ptr<const report::Document> TImpressionTransfert::Document() const {
    return AssemblerEtats(Etats());
}

// The pointers are lent: the reports belong to this object and must not be deleted or used after
// it is gone.
std::vector<report::Report*> TImpressionTransfert::Etats() const {
    std::vector<report::Report*> v;
    for (const auto& e : etats_) v.push_back(e.get());
    return v;
}

}  // namespace qor::pilvo::transfers
