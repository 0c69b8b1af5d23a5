/*
 * Builds the printable history in two stages: the query results are first copied into in-memory
 * tables, then the bands that read those tables are laid out. The payment rows feed three nested
 * groups, establishment, account and page, and the page number is worked out here during the copy.
 * The account footer prints sums and an order count, while the establishment footer runs a
 * sub-report on that establishment's own table, found in a shared map. Fields are read by
 * position, so the code depends on the column order of the data module's queries and must change
 * with it.
 */
#include "ledrin/payments/payment_order_history_report.h"

#include <map>
#include <tuple>

#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// Null comes back as an empty string, so the headings joined from several fields need no null test
// of their own.
QString t(db::Query& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }
// In the report's units, 34 rows of 4.5 take 153; with the page heading of 24 and the account
// footer of 6, a full page takes 183. Changing this count or one of those heights changes that
// sum.
constexpr int kLignesParPage = 34;

}  // namespace

std::unique_ptr<report::Report> CreerHistoriqueOrdres(TdmHistoOrdresPaiement& dm, const TEntetePage& entete,
                                                      const QString& etablissement, std::int64_t compte) {
    auto q = dm.RechercheReportHistoOrdres(etablissement, compte);
    if (q->IsEmpty()) return nullptr;
    // Counted by a separate query because the rows read above are payments: an order with three
    // payments gives three rows but counts once.
    const auto nbOrdres = dm.RecupereNbOrdreParCompte(etablissement, compte);
    // The recapitulation of each establishment: its rows per liaison account, printed by a sub-report.
    auto recap = std::make_shared<std::map<QString, std::shared_ptr<report::TableDataSource>>>();
    {
        auto r = dm.RechercheReportHistoOrdresRecap(etablissement, compte);
        for (r->First(); !r->Eof(); r->Next()) {
            // The lookup adds an empty pointer when an establishment is met for the first time,
            // and its table is then created in that entry.
            auto& s = (*recap)[t(*r, 0)];
            if (!s)
                s = std::make_shared<report::TableDataSource>(QStringList{
                    QStringLiteral("COMPTE"), QStringLiteral("LIBELLE"), QStringLiteral("MONTANT"),
                    QStringLiteral("MONTANT_V"), QStringLiteral("ORDRES"), QStringLiteral("PIECES")});
            // The amount goes in twice: as text for the printed column and as a Currency in
            // MONTANT_V, the column that the sums add up.
            s->addRow({t(*r, 2), t(*r, 3), MontantToStr(r->Fields(4).AsCurrency()),
                       QVariant::fromValue(r->Fields(4).AsCurrency()), r->Fields(5).AsInteger(), r->Fields(6).AsInteger()});
        }
    }
    auto lignes = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ETAB"), QStringLiteral("COMPTE"), QStringLiteral("PAGE"), QStringLiteral("ETAB_TEXTE"),
        QStringLiteral("COMPTE_TEXTE"), QStringLiteral("ORDRE"), QStringLiteral("BORDEREAU"), QStringLiteral("DATE"),
        QStringLiteral("MONTANT"), QStringLiteral("MONTANT_V"), QStringLiteral("PIECES"), QStringLiteral("REFERENCE"),
        QStringLiteral("NB_ORDRES")});
    QString cle;
    int n = 0, page = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString e = t(*q, 2);
        const std::int64_t c = q->Fields(8).AsLargeInt();
        const QString k = e + QLatin1Char('|') + QString::number(c);
        // A new page starts when the establishment or account changes, or when the page is full.
        // With 35 rows on one account, rows 1 to 34 get page 1; at row 35 n is 34, so page becomes
        // 2 and n restarts. The first row also enters here, since its key holds at least the
        // separator and cle is still empty. The page number never restarts, so neighbouring pages
        // differ even across accounts.
        if (k != cle || n == kLignesParPage) {
            ++page;
            n = 0;
            cle = k;
        }
        ++n;
        const auto nb = nbOrdres.find(c);
        lignes->addRow({e, QString::number(c), page, e + QLatin1Char(' ') + t(*q, 11) + QLatin1Char(' ') + t(*q, 10),
                        QStringLiteral("Compte : ") + t(*q, 12) + QStringLiteral(" - ") + t(*q, 9), t(*q, 4), t(*q, 3),
                        entete.Date(q->Fields(1).AsDate()), MontantToStr(q->Fields(5).AsCurrency()),
                        QVariant::fromValue(q->Fields(5).AsCurrency()), q->Fields(6).AsInteger(), t(*q, 7),
                        nb == nbOrdres.end() ? 0 : nb->second});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de l'historique des ordres de paiement"));
    r->setDocumentName(QStringLiteral("Historique des ordres de paiement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    // The groups nest in the order they are added, from establishment to page. The two outer
    // headers stay hidden because the heading is printed by the page group, which repeats it on
    // the following pages of a long account.
    auto& ge = r->addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    ge.header().setVisible(false);
    auto& gc = r->addGroup(QStringLiteral("COMPTE"), QStringLiteral("COMPTE"));
    gc.header().setVisible(false);
    auto& gp = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    gp.setNewPage(true);
    Band& h = gp.header();
    h.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 0, 30, 4)).setBold(true);
    h.addField(QStringLiteral("ETAB_TEXTE"), QRectF(30, 0, 150, 4));
    h.addField(QStringLiteral("COMPTE_TEXTE"), QRectF(0, 5, 180, 4));
    auto& titre = h.addText(QStringLiteral("HISTORIQUE DES ORDRES DE PAIEMENT"), QRectF(0, 10, 277, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter);
    h.addText(L("Académie de ") + entete.academie, QRectF(190, 0, 87, 4));
    h.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(190, 4, 87, 4));
    h.addText(QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(190, 8, 87, 4));
    h.addText(L("Page n°"), QRectF(190, 12, 14, 4));
    h.addSystem(report::SystemValue::PageNumber, QRectF(204, 12, 20, 4));
    // Left edge and width of the columns: the next one starts where the previous ends, and the
    // last reaches 175 + 102 = 277, the width of the title.
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
    } cols[] = {{"Numéro d'ordre", "ORDRE", 0, 30},       {"Numéro de bordereau", "BORDEREAU", 30, 37},
                {"Date d'édition", "DATE", 67, 30},       {"Montant", "MONTANT", 97, 35},
                {"Nombre de pièces jointes", "PIECES", 132, 43}, {"Référence", "REFERENCE", 175, 102}};
    Band& d = r->addBand(BandKind::Detail);
    // One pass places both the title, in the page heading, and the value below it, in the detail
    // band, so the two stay aligned. The value is inset by 0.5 on both sides to keep clear of the
    // title's frame.
    for (const auto& c : cols) {
        auto& ti = h.addText(L(c.titre), QRectF(c.x, 18, c.l, 5));
        ti.setBold(true);
        ti.setFrame(report::Frame::all());
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.l - 1, 4));
        if (QLatin1String(c.champ) == QLatin1String("MONTANT")) f.setAlignment(Qt::AlignRight);
    }
    h.setHeight(24);
    d.setHeight(4.5);
    // The sums reset on the account and not on the page, so an account spread over several pages
    // still gets its full total in its footer.
    r->addSum(QStringLiteral("compte_m"), QStringLiteral("MONTANT_V")).resetOnGroup(QStringLiteral("COMPTE"));
    r->addSum(QStringLiteral("compte_p"), QStringLiteral("PIECES")).resetOnGroup(QStringLiteral("COMPTE"));
    Band& fc = gc.footer();
    fc.addText(QStringLiteral("TOTAUX"), QRectF(0, 1, 60, 4)).setBold(true);
    fc.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          return MontantToStr(c.variable(QStringLiteral("compte_m")));
      }, QRectF(95.5, 1, 34, 4))
        .setAlignment(Qt::AlignRight);
    fc.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          // The sum arrives as a Currency, whose raw value is in ten-thousandths: 12 documents
          // give 120000, and the division prints 12.
          return QString::number(c.variable(QStringLiteral("compte_p")).raw() / 10000);
      }, QRectF(130.5, 1, 39, 4));
    // The count was copied onto the account's rows when the table was filled, so it is printed as
    // a plain field and not summed.
    fc.addField(QStringLiteral("NB_ORDRES"), QRectF(170.5, 1, 60, 4)).setSuffix(QStringLiteral(" ordre(s)"));
    fc.setHeight(6);
    // The establishment's recapitulation per liaison account, after its last account: its heading,
    // then its rows in columns and their totals (a sub-report, so that the rows push the totals down).
    Band& fe = ge.footer();
    auto& rt = fe.addText(QStringLiteral("RECAPITULATIF DES ORDRES DE PAIEMENT"), QRectF(0, 0, 277, 6));
    rt.setBold(true);
    rt.setAlignment(Qt::AlignHCenter);
    fe.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 7, 30, 4)).setBold(true);
    fe.addField(QStringLiteral("ETAB_TEXTE"), QRectF(30, 7, 150, 4));
    fe.addText(L("Académie de ") + entete.academie, QRectF(190, 7, 87, 4));
    fe.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(190, 11, 87, 4));
    fe.addText(QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(190, 15, 87, 4));
    fe.addText(L("Page n°"), QRectF(190, 19, 14, 4));
    fe.addSystem(report::SystemValue::PageNumber, QRectF(204, 19, 20, 4));
    fe.setHeight(24);
    auto& sous = fe.addSubReport(0);
    // Before the sub-report runs, its table is chosen by the establishment of the master's current
    // row. The handler holds a share of the map, which keeps the tables alive after this function
    // returns; the child receives only a raw pointer. An establishment without an entry gives the
    // child no data source.
    sous.setBeforeRun([recap](report::Report& child, const report::RenderContext& master) {
        const auto it = recap->find(master.text(QStringLiteral("ETAB")));
        child.setDataSource(it == recap->end() ? nullptr : it->second.get());
    });
    report::Report& s = sous.report();
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
        bool droite;
    } rcols[] = {{"Compte", "COMPTE", 0, 25, false},
                 {"Libellé", "LIBELLE", 25, 100, false},
                 {"Montant", "MONTANT", 125, 40, true},
                 {"Nombre d'ordres", "ORDRES", 165, 35, true},
                 {"Nombre de pièces justificatives", "PIECES", 200, 55, true}};
    Band& st = s.addBand(BandKind::Title);
    Band& sd = s.addBand(BandKind::Detail);
    for (const auto& c : rcols) {
        auto& ti = st.addText(L(c.titre), QRectF(c.x, 0, c.l, 5));
        ti.setBold(true);
        ti.setFrame(report::Frame::all());
        auto& f = sd.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.l - 1, 4));
        if (c.droite) f.setAlignment(Qt::AlignRight);
    }
    st.setHeight(6);
    sd.setHeight(4.5);
    // No group reset is needed here, since a table holds the rows of a single establishment.
    s.addSum(QStringLiteral("recap_m"), QStringLiteral("MONTANT_V"));
    s.addSum(QStringLiteral("recap_o"), QStringLiteral("ORDRES"));
    s.addSum(QStringLiteral("recap_p"), QStringLiteral("PIECES"));
    Band& ss = s.addBand(BandKind::Summary);
    ss.addLine(QLineF(0, 0.5, 255, 0.5));
    ss.addText(QStringLiteral("TOTAL DU RECAPITULATIF"), QRectF(0.5, 1, 120, 4)).setBold(true);
    // Makes the function that prints one total, either as an amount or as a whole number. The
    // variable's name is copied into the returned function because that function runs later, when
    // the report is produced.
    const auto total = [](const char* nom, bool montant) {
        return [nom = QString::fromLatin1(nom), montant](const report::RenderContext& c) -> report::ComputedValue {
            const Currency v = c.variable(nom);
            return montant ? MontantToStr(v) : QString::number(v.raw() / 10000);
        };
    };
    ss.addComputed(total("recap_m", true), QRectF(125.5, 1, 39, 4)).setAlignment(Qt::AlignRight);
    ss.addComputed(total("recap_o", false), QRectF(165.5, 1, 34, 4)).setAlignment(Qt::AlignRight);
    ss.addComputed(total("recap_p", false), QRectF(200.5, 1, 54, 4)).setAlignment(Qt::AlignRight);
    ss.setHeight(6);
    return r;
}

}  // namespace qor::ledrin::payments
