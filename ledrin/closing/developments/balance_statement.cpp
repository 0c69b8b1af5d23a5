// The balance-development statement: one account per group, on its own pages.
#include <QFont>

#include "ledrin/closing/developments/balance_developments.h"
#include "framework/report_heading.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::developments {

using namespace report;

namespace {
// The layout rests on these two: kLigne is the height of one text line, kLargeur the length of the
// rules and the right edge of the last column (246 + 38).
constexpr double kLigne = 4.5;
constexpr double kLargeur = 284;
// `a` gives the horizontal alignment only; the top is added here. The item is returned so that a
// caller can chain setBold.
TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
// A nil amount becomes an empty value: a line of debit 100 fills its debit column and leaves the
// credit one without a zero.
QVariant MontantOuRien(Currency c) { return c == Currency() ? QVariant() : QVariant::fromValue(c); }
}  // namespace

// Copies the lines into a table, then describes the page header, the account group, the detail
// band and the page footer over it. Nothing is sorted here: the rows keep the order given, so the
// caller must keep the lines of one account together.
std::unique_ptr<Report> CreerEtatDevSolde(const std::vector<LigneEditionDev>& lignes, const OptionsEtatDev& options,
                                          const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression du développement de solde de compte"));
    r->setDocumentName(QStringLiteral("Developpement solde de compte"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    auto source = std::make_unique<TableDataSource>(QStringList{"COMPTE", "NUMERO", "LIBELLE", "DEBIT_COMPTE",
                                                                "CREDIT_COMPTE", "REPRISE", "ANNEE", "OPERATION", "DEBIT",
                                                                "CREDIT"});
    // Values go in by position and must follow the column names above. The account's number, sums
    // and takeover account repeat on each row because the group header reads them from there. An
    // empty development still adds a row, with its line columns empty, so its heading has data to
    // print. A year of 0 is left empty as well.
    for (const LigneEditionDev& l : lignes)
        source->addRow({QString::number(l.compteId), l.numero, l.libelle, QVariant::fromValue(l.debitCompte),
                        QVariant::fromValue(l.creditCompte), l.reprise,
                        l.aLigne && l.annee != 0 ? QVariant(QString::number(l.annee)) : QVariant(),
                        l.aLigne ? QVariant(l.operation) : QVariant(), l.aLigne ? MontantOuRien(l.debit) : QVariant(),
                        l.aLigne ? MontantOuRien(l.credit) : QVariant()});
    r->setDataSource(std::move(source));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;

    // The handover documents' common page header, its page number counted from the first page asked for.
    Band& e = AjouterEntetePage(*r, entete, QStringLiteral("DEVELOPPEMENT DU SOLDE DU COMPTE"),
                                QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    const int premiere = options.premierePage;
    // Hides the common header's page number and computes another in its place. With `premiere` at
    // 5, page index 0 gives "Page : 5" and index 3 gives "Page : 8". The number is captured by
    // copy because the report can outlive `options`. The loop stops right after the band it walks
    // has gained an item.
    for (const auto& item : e.items())
        if (item->kind() == ItemKind::System && static_cast<const SystemItem&>(*item).value() == SystemValue::PageNumber) {
            item->setVisible(false);
            e.addComputed(
                 [premiere](const RenderContext& c) -> ComputedValue {
                     if (premiere == 0) return QString();
                     return QStringLiteral("Page : ") + QString::number(c.pageIndex() + premiere);
                 },
                 item->rect())
                .setAlignment(Qt::AlignRight | Qt::AlignTop);
            break;
        }
    if (options.nonRecupere) {
        // The height is read before it grows, so the text lands in the 5 added below the existing
        // header.
        const double y = e.height();
        e.setHeight(y + 5);
        texte(e, QStringLiteral("(non récupéré dans l'exercice en cours)"), 0, y, kLargeur, Qt::AlignHCenter);
    }

    Group& g = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE"));
    g.setNewPage(true);
    g.setReprintHeader(true);
    Band& h = g.header();
    h.setHeight(40);
    h.addComputed([](const RenderContext& c) -> ComputedValue { return c.text(QStringLiteral("NUMERO")) + QStringLiteral("   ") + c.text(QStringLiteral("LIBELLE")); },
                  QRectF(0, 0, 200, kLigne))
        .setBold(true);
    texte(h, QStringLiteral("Au ") + entete.Date(options.date), 220, 0, 64, Qt::AlignRight);
    texte(h, QStringLiteral("DEBIT   :"), 0, 6, 30);
    h.addField(QStringLiteral("DEBIT_COMPTE"), QRectF(30, 6, 35, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(h, QStringLiteral("CREDIT   :"), 80, 6, 30);
    h.addField(QStringLiteral("CREDIT_COMPTE"), QRectF(110, 6, 35, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The sign picks the wording, and the next item gives the amount without it: debit 150 and
    // credit 200 give "SOLDE CREDITEUR :" and 50.
    h.addComputed(
        [](const RenderContext& c) -> ComputedValue {
            const Currency s = c.currency(QStringLiteral("DEBIT_COMPTE")) - c.currency(QStringLiteral("CREDIT_COMPTE"));
            if (s > Currency()) return QStringLiteral("SOLDE DEBITEUR :");
            if (s < Currency()) return QStringLiteral("SOLDE CREDITEUR :");
            return QStringLiteral("SOLDE NUL :");
        },
        QRectF(0, 12, 40, kLigne));
    h.addComputed(
         [](const RenderContext& c) -> ComputedValue {
             Currency s = c.currency(QStringLiteral("DEBIT_COMPTE")) - c.currency(QStringLiteral("CREDIT_COMPTE"));
             if (s < Currency()) s = -s;
             return s;
         },
         QRectF(40, 12, 35, kLigne))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    if (options.reprise)
        h.addComputed(
            [](const RenderContext& c) -> ComputedValue {
                return QStringLiteral("(Repris sur l'exercice suivant au compte ") + c.text(QStringLiteral("REPRISE")) +
                       QLatin1Char(')');
            },
            QRectF(90, 12, 150, kLigne));
    h.addLine(QLineF(0, 19, kLargeur, 19));
    texte(h, QStringLiteral("Exercices d'origine"), 0, 20, 35, Qt::AlignHCenter).setBold(true);
    texte(h, QStringLiteral("Détail des opérations formant le solde du compte."), 40, 20, 160).setBold(true);
    texte(h, QStringLiteral("Indication de la date éventuelle de recouvrement ou paiement"), 40, 25, 160);
    texte(h, QStringLiteral("DEBIT"), 204, 20, 38, Qt::AlignRight).setBold(true);
    texte(h, QStringLiteral("CREDIT"), 246, 20, 38, Qt::AlignRight).setBold(true);
    h.addLine(QLineF(0, 31, kLargeur, 31));
    // Replaces the 40 set above: the content ends with the rule at 31, and 32 leaves 1 below it
    // before the first line.
    h.setHeight(32);

    // These fields repeat the left edges and widths of the headings in the group header (0, 40,
    // 204 and 246), so a heading and its column must be moved together.
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigne);
    d.addField(QStringLiteral("ANNEE"), QRectF(0, 0, 35, kLigne)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d.addField(QStringLiteral("OPERATION"), QRectF(40, 0, 160, kLigne));
    d.addField(QStringLiteral("DEBIT"), QRectF(204, 0, 38, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("CREDIT"), QRectF(246, 0, 38, kLigne), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& f = g.footer();
    f.setHeight(2);
    f.addLine(QLineF(0, 0.5, kLargeur, 0.5));

    // The note takes the left 200 and the signature the 84 after it, so they do not overlap. The
    // name's line ends at 11 + 4.5 = 15.5, within the band's 16. When neither is asked for, no
    // footer band is added.
    if (options.note || options.signature) {
        Band& p = r->addBand(BandKind::PageFooter);
        p.setHeight(16);
        if (options.note)
            texte(p, QStringLiteral("L'état de développement de solde doit être accompagné des documents d'accord pour "
                                    "opérations totalement exécutées."),
                  0, 1, 200);
        if (options.signature) {
            texte(p, QStringLiteral("L'Agent comptable,"), 200, 6, 84, Qt::AlignHCenter);
            texte(p, options.agentComptable, 200, 11, 84, Qt::AlignHCenter);
        }
    }
    return r;
}

}  // namespace qor::ledrin::developments
