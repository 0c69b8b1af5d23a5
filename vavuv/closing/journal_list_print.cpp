/*
 * Copies the given lines into a table of display strings, then lays out a landscape report whose
 * fields read that table by column name. A row is compared only with the one before it, so the
 * caller's order decides what is left blank and where a group breaks. The totals are added up
 * while the rows are built and go into the summary band as fixed text.
 */
#include "vavuv/closing/journal_list_print.h"

#include <QFont>

#include "framework/tools.h"
#include "platform/report/report.h"

namespace qor::vavuv::closing {

namespace {

QString N(const char* s) { return QString::fromLatin1(s); }
// An absent amount and a zero one both give an empty cell; other values go through MontantToStr.
QString texte(const std::optional<Currency>& m) { return m && *m != Currency() ? MontantToStr(*m) : QString(); }

}  // namespace

std::unique_ptr<report::Report> DocumentListeJournaux(TdmJournal& dm, const std::vector<TLigneJournal>& lignes,
                                                     const QString& selection) {
    using namespace qor::report;
    // ENTREE is not printed. It joins journal and entry, such as 12/3, so that the group below can
    // break on one column even when two journals use the same entry number.
    auto source = std::make_unique<TableDataSource>(QStringList{N("ENTREE"), N("JOURNAL"), N("ECRITURE"), N("DATE"), N("COMPTE"),
                                                                N("REFERENCE"), N("DEBIT"), N("CREDIT")});
    Currency debits, credits;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const TLigneJournal& l = lignes[i];
        const bool memeJournal = i > 0 && lignes[i - 1].numeroJournal == l.numeroJournal;
        const bool memeEcriture = memeJournal && lignes[i - 1].ecriture == l.ecriture;
        source->addRow({QString::number(l.numeroJournal) + QLatin1Char('/') + QString::number(l.ecriture),
                        memeJournal ? QString() : QString::number(l.numeroJournal),
                        (memeEcriture ? QString() : QString::number(l.ecriture)) + QLatin1Char('.') + QString::number(l.ligne),
                        memeJournal ? QString() : l.date.date().toString(QStringLiteral("dd/MM/yyyy")), l.compte, l.Texte(19),
                        texte(l.debit), texte(l.credit)});
        if (l.debit) debits += *l.debit;
        if (l.credit) credits += *l.credit;
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu/Impression de la liste des journaux généraux"));
    rep->setDocumentName(QStringLiteral("Liste des journaux generaux"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    dm.PreparerDocument(*rep, QStringLiteral("LISTE DES JOURNAUX GENERAUX"));
    constexpr double h = 4.5;
    Band& titre = rep->addBand(BandKind::Title);
    titre.addText(QStringLiteral("Le ") + dm.Contexte().dateTravail.toString(QStringLiteral("dd/MM/yyyy")), QRectF(0, 0, 60, h));
    if (!selection.isEmpty()) titre.addText(selection, QRectF(60, 0, 200, h));
    titre.setHeight(h + 1);
    // One table places both the headings and the detail fields, so they stay aligned. Each x is
    // the previous x + w (214 + 30 = 244) and the last column ends at 274, where the entry rule
    // also stops.
    const struct {
        const char *titre, *champ;
        double x, w;
        bool droite;
    } cols[] = {{"N° Journal", "JOURNAL", 0, 20, false}, {"N° Ecriture", "ECRITURE", 20, 22, false},
                {"Date", "DATE", 42, 22, false},        {"Compte", "COMPTE", 64, 20, false},
                {"Référence", "REFERENCE", 84, 130, false}, {"Montant débit", "DEBIT", 214, 30, true},
                {"Montant crédit", "CREDIT", 244, 30, true}};
    Band& tete = rep->addBand(BandKind::PageHeader);
    for (const auto& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.w, h + 1));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    tete.setHeight(h + 2);
    Group& ecriture = rep->addGroup(N("ecriture"), N("ENTREE"));
    ecriture.header().setVisible(false);
    ecriture.footer().addLine(QLineF(0, 0.2, 274, 0.2), 0.1);
    ecriture.footer().setHeight(0.5);
    Band& d = rep->addBand(BandKind::Detail);
    for (const auto& c : cols) {
        auto& t = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, h));
        if (c.droite) t.setAlignment(Qt::AlignRight);
    }
    d.setHeight(h);
    Band& totaux = rep->addBand(BandKind::Summary);
    totaux.addText(QStringLiteral("Total débit"), QRectF(160, 1, 50, h)).setBold(true);
    totaux.addText(MontantToStr(debits), QRectF(214, 1, 29.5, h)).setAlignment(Qt::AlignRight);
    totaux.addText(QStringLiteral("Total crédit"), QRectF(160, 1 + h, 50, h)).setBold(true);
    totaux.addText(MontantToStr(credits), QRectF(244, 1 + h, 29.5, h)).setAlignment(Qt::AlignRight);
    totaux.setHeight(2 * h + 2);
    return rep;
}

}  // namespace qor::vavuv::closing
