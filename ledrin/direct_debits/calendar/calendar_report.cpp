/*
 * Builds the printable calendar as a report: the days become rows of a table source, one row per
 * day in the order given, and the bands laid out afterwards refer to its columns by name. A block
 * number computed for each row drives the page breaks.
 */
#include "ledrin/direct_debits/calendar/calendar_report.h"

#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::calendar {

using report::Band;
using report::BandKind;

namespace {
// With the heights set below, 37 rows of 5.5 take 203.5, plus 41 for the header and 2 for the
// closing rule: 246.5 in all. Changing the count or a height changes this total, which must still
// fit the page.
constexpr int kJoursParPage = 37;
}  // namespace

// The year is left out and the day is not padded: 1 January 2018 gives "Lundi 1 janvier".
QString DateImprimee(const TObjetDayCal& jour) {
    return jour.JourSemaine() + QLatin1Char(' ') + QString::number(jour.JourMois()) + QLatin1Char(' ') + jour.Mois();
}

std::unique_ptr<report::Report> CreerEtatCalendrier(const TEntetePage& entete, const QDate& debut, const QDate& fin,
                                                    const std::vector<TObjetDayCal>& jours) {
    // PAGE numbers the blocks of 37 days: each block is a group of its own that starts a page and
    // ends with the closing rule.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("PAGE"), QStringLiteral("DATE"), QStringLiteral("OUVRE"), QStringLiteral("FERME"), QStringLiteral("INCONNU")});
    const QString oui = QStringLiteral("Oui");
    int rang = 0;
    for (const TObjetDayCal& j : jours) {
        const auto s = j.GetStatut();
        // Integer division numbers the blocks: ranks 0 to 36 give "0", rank 37 gives "1". The
        // values must follow the column order declared above.
        source->addRow({QString::number(rang++ / kJoursParPage), DateImprimee(j), s == TObjetDayCal::Ouvre ? oui : QString(),
                        s == TObjetDayCal::Ferme ? oui : QString(), s == TObjetDayCal::Inconnu ? oui : QString()});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu/Impression du Calendrier Banque de France"));
    r->setDocumentName(QStringLiteral("Calendrier Banque de France"));
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("CALENDRIER BANQUE DE FRANCE"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDe);
    // The two dates only feed this text; they do not filter the days, so the caller must pass a
    // list that matches them.
    h.addText(QString::fromUtf8("Période du ") + entete.Date(debut) + QStringLiteral(" au ") + entete.Date(fin), QRectF(0, 26, 190, 5))
        .setBold(true);
    const struct {
        const char *titre, *champ;
        double x, w;
    } colonnes[] = {{"Date", "DATE", 10, 70}, {"Ouvré", "OUVRE", 90, 30}, {"Fermé", "FERME", 125, 30}, {"Inconnu", "INCONNU", 160, 30}};
    for (const auto& c : colonnes) h.addText(QString::fromUtf8(c.titre), QRectF(c.x, 34, c.w, 5)).setBold(true);
    h.addLine(QLineF(10, 39.5, 190, 39.5));
    h.setHeight(41);
    auto& page = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    page.footer().addLine(QLineF(10, 0.5, 190, 0.5));
    page.footer().setHeight(2);
    Band& d = r->addBand(BandKind::Detail);
    // Titles and fields take their positions from the same table, which keeps them aligned. Each
    // champ must match a column name of the source.
    for (const auto& c : colonnes) d.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, 5));
    d.setHeight(5.5);
    return r;
}

}  // namespace qor::ledrin::direct_debits::calendar
