/*
 * Lays an already computed Justification out as printable reports: the recapitulation, the list
 * behind one figure, and the debtors holding an advance. The builders share one path: rows are put
 * into a TableDataSource as formatted text, nouveau wraps it in a report, a heading band is added,
 * then a detail band whose fields name the source's columns, and a summary where there is a total
 * or a note. The lists' totals are summed here from their lines, while the recapitulation prints
 * the stored figures. In the grouped lists each row also carries its group's total, which is how a
 * group footer can print it.
 */
#include "ledrin/direct_debits/advances/justification_report.h"

#include <algorithm>
#include <functional>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::advances {

using report::Band;
using report::BandKind;

namespace {

// Decodes a literal as UTF-8, which the accented labels need.
QString L(const char* s) { return QString::fromUtf8(s); }

// Takes the source over: the caller's pointer is empty after the call, so each builder adds its
// rows first.
std::unique_ptr<report::Report> nouveau(const QString& apercu, const QString& document,
                                        std::unique_ptr<report::TableDataSource> source) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->setDataSource(std::move(source));
    return r;
}

// The summary of a list: its label, and its total under the amounts' column.
Band& totalGeneral(report::Report& r, const QString& libelle, Currency total, double x = 150) {
    // `x` is both the label's width and the left edge of the amount, so it must match the amount
    // column of the detail band: 150 with colonnesDebiteurs, 120 in the list of advances. The band
    // is returned so that a caller can put a note under the total.
    Band& s = r.addBand(BandKind::Summary);
    s.addText(libelle, QRectF(0, 2, x, 5)).setBold(true);
    s.addText(MontantToStr(total), QRectF(x, 2, 40, 5)).setAlignment(Qt::AlignRight);
    s.setHeight(9);
    return s;
}

// The columns of a list of debtors' amounts: the due date (when `echeance`), the debtor, the amount.
report::FieldItem& colonnesDebiteurs(report::Report& r, Band& h, bool echeance) {
    // Only the heading depends on `echeance`. The DATE field below is placed in either case and
    // stays blank when the source gives it an empty text, so the other columns keep their
    // positions.
    if (echeance) h.addText(QString::fromUtf8("Echéance"), QRectF(0, 34, 30, 5)).setBold(true);
    h.addText(QString::fromUtf8("Débiteur"), QRectF(30, 34, 120, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(150, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    Band& b = r.addBand(BandKind::Detail);
    // Handed back to the caller because listePrelevements hides this field on repeated dates.
    auto& date = b.addField(QStringLiteral("DATE"), QRectF(0, 0, 30, 5));
    b.addField(QStringLiteral("LIBELLE"), QRectF(30, 0, 120, 5));
    b.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 40, 5)).setAlignment(Qt::AlignRight);
    b.setHeight(5);
    return date;
}

// Walks the lines by runs of equal keys (the lists come sorted by it), giving each line with its run's
// total; returns the grand total.
Currency parGroupes(const std::vector<LigneJustification>& lignes,
                    const std::function<bool(const LigneJustification&, const LigneJustification&)>& meme,
                    const std::function<void(const LigneJustification&, Currency totalGroupe)>& ligne) {
    // Each run is walked twice, first to sum it and then to hand out its lines, because the
    // callback needs the run's total from the first line on. With 10 and 20.50 on one date and 7
    // on the next, the callback gets 10 with 30.50, 20.50 with 30.50 and 7 with 7, and 37.50 is
    // returned. Unsorted lines would split a key into several runs, each with a partial total. An
    // empty list gives zero and no call.
    Currency total;
    for (std::size_t i = 0; i < lignes.size();) {
        // `meme` must hold for a line compared with itself: otherwise `fin` would stay at `i` and
        // the loop would never advance.
        std::size_t fin = i;
        Currency groupe;
        while (fin < lignes.size() && meme(lignes[fin], lignes[i])) groupe += lignes[fin++].montant;
        for (; i < fin; ++i) ligne(lignes[i], groupe);
        total += groupe;
    }
    return total;
}

}  // namespace

std::unique_ptr<report::Report> CreerRecapitulatif(const TEntetePage& entete, const EtablissementJustification& etab,
                                                   const Justification& j) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    // The signs stand in the labels: the amounts are printed as they are held, and the last row is
    // worked out by Solde(), for example 15 + 100 - 60 - 7.5 = 47.5.
    const std::pair<const char*, Currency> lignes[] = {
        {"Total des avances des exercices antérieurs", j.soldeExAnt},
        {"+ Total des prélèvements d'avance", j.prelevement},
        {"-  Total des encaissements sur avance", j.encaissement},
        {"-  Total des remboursements d'avance", j.remboursement},
        {"=  Solde des avances", j.Solde()},
    };
    for (const auto& [libelle, m] : lignes) source->addRow({L(libelle), MontantToStr(m)});
    auto r = nouveau(L("Aperçu avant impression du solde du compte d'avance"), QStringLiteral("Recap solde cpte avance"),
                     std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L("RECAPITULATIF DE L'AIDE A LA JUSTIFICATION DU SOLDE DU COMPTE D'AVANCE"));
    h.addText(QStringLiteral("Etablissement ") + etab.code + QStringLiteral(" - ") + etab.patronyme, QRectF(0, 32, 150, 5));
    h.addText(L("Compte d'avance ") + etab.compteNumero, QRectF(0, 37, 150, 5));
    // Makes room for the two lines just added, the lower of which ends at 42.
    h.setHeight(46);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("LIBELLE"), QRectF(10, 0, 110, 6));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 6)).setAlignment(Qt::AlignRight);
    d.setHeight(7);
    // The summary band exists only for the note, so a balance equal to TOTAV adds nothing to the
    // page. The comparison is not rounded: 1000.004 against 1000 is enough to print it.
    if (j.NoteRecapitulatif()) {
        Band& s = r->addBand(BandKind::Summary);
        // The sentence is divided by hand over two boxes, at 6 and at 10, each 4 high. A new
        // wording has to be divided again so that each half keeps within the width of 190.
        s.addText(L("Des modifications manuelles des opérations des débiteurs ou des rejets ou annulations de rejets n'ayant pu "
                    "être traités "),
                  QRectF(0, 6, 190, 4));
        s.addText(L("automatiquement peuvent entraîner une différence entre le total de cette liste et celui de la liste des "
                    "avances."),
                  QRectF(0, 10, 190, 4));
        s.setHeight(16);
    }
    return r;
}

namespace {

// The advance direct debits by settlement date, each date kept together with its total; the date
// prints on the first row of each date and again on the first row of each page.
std::unique_ptr<report::Report> listePrelevements(const TEntetePage& entete, const EtablissementJustification& etab,
                                                 const Justification& j) {
    // CLE holds the ISO date as the group's key, apart from the DATE shown to the reader.
    // TOTAL_ECHEANCE repeats the date's total on each of its rows for the group's footer.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("CLE"), QStringLiteral("DATE"), QStringLiteral("LIBELLE"), QStringLiteral("MONTANT"), QStringLiteral("TOTAL_ECHEANCE")});
    const Currency total = parGroupes(
        j.listePrelevement, [](const LigneJustification& a, const LigneJustification& b) { return a.date == b.date; },
        [&](const LigneJustification& l, Currency echeance) {
            source->addRow({l.date.toString(Qt::ISODate), l.date.toString(QStringLiteral("dd/MM/yyyy")), l.Debiteur(),
                            MontantToStr(l.montant), MontantToStr(echeance)});
        });
    auto r = nouveau(L("Aperçu avant impression des prélèvements d'avance"), QStringLiteral("Prelevements avances"), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L("PRELEVEMENTS  D'AVANCE DE L'ETABLISSEMENT ") + etab.code + QStringLiteral(" - ") + etab.patronyme);
    // Keyed on CLE, so the report's groups break exactly where parGroupes ended its runs. Another
    // key would print a total that does not belong to the rows above it.
    report::Group& g = r->addGroup(QStringLiteral("echeance"), QStringLiteral("CLE"));
    g.setKeepTogether(true);
    g.footer().addText(L("Total de l'échéance"), QRectF(30, 1, 120, 5)).setBold(true);
    g.footer().addField(QStringLiteral("TOTAL_ECHEANCE"), QRectF(150, 1, 40, 5)).setAlignment(Qt::AlignRight);
    g.footer().setHeight(8);
    // The handler below finds the field by this name; if the two names differed, it would find
    // nothing and the date would print on each row.
    colonnesDebiteurs(*r, h, true).setName(QStringLiteral("date"));
    // Shared with the handler, which outlives this function inside the report, so a reference to a
    // local would dangle. It holds the page of the row printed last, -1 before the first.
    auto page = std::make_shared<int>(-1);
    r->bands(BandKind::Detail).front()->setBeforePrint([page](report::BandEvent& e) {
        const int ligne = e.row();
        // Row 0 starts a rendering, so the page remembered from an earlier one is dropped.
        if (ligne == 0) *page = -1;
        const report::DataSource* src = e.source();
        const int cle = src ? src->columnIndex(QStringLiteral("CLE")) : -1;
        // Row 0 has no row before it, and the order of the tests keeps `ligne - 1` from being read
        // there. With dates 5, 5 and 20 on one page, rows 0 and 2 count as first.
        const bool premiere = ligne <= 0 || !src || src->text(ligne - 1, cle) != src->text(ligne, cle);
        // The visibility is set both ways on each row, so a date hidden for one row does not stay
        // hidden for the next. The remembered page is updated after this test; updated before, it
        // would hide the page change that brings the date back.
        if (auto* d = e.band().findItem(QStringLiteral("date"))) d->setVisible(premiere || e.pageIndex() != *page);
        *page = e.pageIndex();
    });
    totalGeneral(*r, QStringLiteral("Total"), total);
    return r;
}

// The receipts on advance by "pour ordre" receipt: its number and validation date above its lines,
// its total below.
std::unique_ptr<report::Report> listeEncaissements(const TEntetePage& entete, const EtablissementJustification& etab,
                                                  const Justification& j) {
    // NUMERO_ORDRE and DATE_ORDRE are whole labelled texts, repeated on each row of a receipt so
    // that the group's header can print them as fields.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ENCAISSEMENT"), QStringLiteral("NUMERO_ORDRE"), QStringLiteral("DATE_ORDRE"),
                    QStringLiteral("REFERENCE"), QStringLiteral("CREANCE"), QStringLiteral("MONTANT"), QStringLiteral("TOTAL_ORDRE")});
    // Runs are cut on the receipt's number alone, so the lines of one receipt must follow one
    // another whatever their references.
    const Currency total = parGroupes(
        j.listeEncaissement,
        [](const LigneJustification& a, const LigneJustification& b) { return a.encaissement == b.encaissement; },
        [&](const LigneJustification& l, Currency ordre) {
            // A receipt with no valid validation date keeps its label with nothing after it.
            source->addRow({QString::number(l.encaissement), L("Encaissement pour ordre n° : ") + QString::number(l.encaissement),
                            L("FQE pour ordre du : ") +
                                (l.validation.isValid() ? l.validation.toString(QStringLiteral("dd/MM/yyyy")) : QString()),
                            l.reference, l.creance, MontantToStr(l.montant), MontantToStr(ordre)});
        });
    auto r = nouveau(L("Aperçu avant impression des encaissements sur avance"), QStringLiteral("Encaissements sur avance"),
                     std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L("ENCAISSEMENTS SUR AVANCES DE L'ETABLISSEMENT ") + etab.code + QStringLiteral(" - ") + etab.patronyme);
    h.addText(L("Référence"), QRectF(10, 34, 100, 5)).setBold(true);
    h.addText(L("Créance"), QRectF(110, 34, 40, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(150, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    // The key is the number as text, the same value that cut the runs above, so TOTAL_ORDRE is
    // constant within a group.
    report::Group& g = r->addGroup(QStringLiteral("ordre"), QStringLiteral("ENCAISSEMENT"));
    g.setKeepTogether(true);
    g.header().addField(QStringLiteral("NUMERO_ORDRE"), QRectF(0, 1, 90, 5)).setBold(true);
    g.header().addField(QStringLiteral("DATE_ORDRE"), QRectF(90, 1, 100, 5)).setBold(true);
    g.header().setHeight(7);
    g.footer().addText(L("Total de l'échéance"), QRectF(10, 1, 140, 5)).setBold(true);
    g.footer().addField(QStringLiteral("TOTAL_ORDRE"), QRectF(150, 1, 40, 5)).setAlignment(Qt::AlignRight);
    g.footer().setHeight(8);
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("REFERENCE"), QRectF(10, 0, 100, 5));
    b.addField(QStringLiteral("CREANCE"), QRectF(110, 0, 40, 5));
    b.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 40, 5)).setAlignment(Qt::AlignRight);
    b.setHeight(5);
    totalGeneral(*r, L("Total général des encaissements sur avance"), total);
    return r;
}

}  // namespace

// Figures 1 and 2 need groups and have their own builders. Figures 0 and 3 share the flat layout
// below and differ by title, list and due date heading.
std::unique_ptr<report::Report> CreerListeFigure(const TEntetePage& entete, const EtablissementJustification& etab,
                                                 const Justification& j, int figure) {
    if (figure == 1) return listePrelevements(entete, etab, j);
    if (figure == 2) return listeEncaissements(entete, etab, j);
    // `lignes` points into `j`, which need not outlive the call: the rows are turned into text in
    // the source before the report is returned.
    struct Def {
        const char *titre, *apercu, *document;
        const std::vector<LigneJustification>* lignes;
    };
    const Def defs[] = {
        {"AVANCES DES EXERCICES ANTERIEURS - ETABLISSEMENT ",
         "Aperçu avant impression des soldes des avances des exercices antérieurs", "Avances ex anterieur", &j.listeSoldeExAnt},
        {"REMBOURSEMENTS  D'AVANCES DE L'ETABLISSEMENT ", "Aperçu avant impression des remboursements d'avance",
         "Remboursements d'avance", &j.listeRemboursement},
    };
    // `figure` is not an index here: 0 takes the first entry and any value left, normally 3, takes
    // the second.
    const Def& d = defs[figure == 0 ? 0 : 1];
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DATE"), QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    Currency total;
    for (const LigneJustification& l : *d.lignes) {
        source->addRow({l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(), l.Debiteur(), MontantToStr(l.montant)});
        total += l.montant;
    }
    auto r = nouveau(L(d.apercu), L(d.document), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L(d.titre) + etab.code + (figure == 0 ? QString() : QStringLiteral(" - ") + etab.patronyme));
    colonnesDebiteurs(*r, h, figure != 0);
    totalGeneral(*r, QStringLiteral("Total"), total);
    return r;
}

std::unique_ptr<report::Report> CreerListeAvances(const TEntetePage& entete, const EtablissementJustification& etab,
                                                  const Justification& j, int decimales) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("MONTANT")});
    // Adds the listed lines only, so it can be lower than totav, which also counts balances
    // missing from the list: a listed 55 beside an unlisted 0.005 prints 55 while totav is 55.005.
    Currency total;
    for (const LigneJustification& l : j.listeAvance) {
        source->addRow({l.Debiteur(), MontantToStr(l.montant)});
        total += l.montant;
    }
    auto r = nouveau(L("Aperçu avant impression des débiteurs ayant une avance dans l'établissement"),
                     QStringLiteral("Avances des debiteurs"), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L(" AVANCES DE L'ETABLISSEMENT ") + etab.code);
    h.addText(L("Débiteur"), QRectF(0, 34, 120, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(120, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("DEBITEUR"), QRectF(0, 0, 120, 5));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 5)).setAlignment(Qt::AlignRight);
    d.setHeight(5);
    Band& s = totalGeneral(*r, QStringLiteral("Total"), total, 120);
    // The note compares Solde() with totav, not with the total printed above it. With 2 decimals,
    // 1000.004 against 1000 agrees and prints nothing, while 1000.005 rounds to 1000.01 and brings
    // the note.
    if (j.NoteAvances(decimales)) {
        s.addText(L("Des modifications manuelles des opérations de débiteurs peuvent entraîner une différence"), QRectF(0, 10, 190, 4));
        s.addText(L("entre le total de cette liste et celui du récapitulatif."), QRectF(0, 14, 190, 4));
        // Replaces the height of 9 set by totalGeneral, too small for the two lines that end at
        // 18.
        s.setHeight(20);
    }
    return r;
}

}  // namespace qor::ledrin::direct_debits::advances
