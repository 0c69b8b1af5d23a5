// The one print of a posting sheet; the lines come sorted, so each group is a run of lines.
#include "ledrin/receipts/posting/posting_sheet_print.h"

#include <algorithm>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::posting {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// Builds the whole report in memory and hands it to the caller. The lines must arrive ordered by
// sheet, then debit, then credit account, because a group ends as soon as its key changes. The
// model needs at least two columns, one of them bound to FQE_MONTANT, since the totals are placed
// from those two. With no lines the report is still built, over an empty table.
std::unique_ptr<report::Report> CreerEtatFicheComptable(const TEntetePage& entete, const TModeleFiche& modele,
                                                        const std::vector<TLigneFiche>& lignesFiche) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(modele.titre);
    r->setDocumentName(modele.nomDocument);
    r->pageSetup().orientation = report::Orientation::Landscape;
    // On A4 landscape this leaves 297 - 2 x 6.35 = 284.3 mm, just enough for the header, which is
    // laid out 284 wide.
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The names pair with the row values below by position, so a field added here needs its value
    // at the same rank there. The model's extra fields come last.
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("FQE_FICHE_ID"), QStringLiteral("FQE_NUM_FICHE"), QStringLiteral("FQE_TYPE_FICHE"),
                    QStringLiteral("FQE_ETAB_ID"), QStringLiteral("FQE_PATRONYME_ETAB"), QStringLiteral("FQE_VILLE_ETAB"),
                    QStringLiteral("FQE_DATE_EDITION"), QStringLiteral("FQE_DATE_SAISIE_ENC"),
                    QStringLiteral("FQE_NUM_CREANCE"), QStringLiteral("FQE_CPT_DEBIT_ID"),
                    QStringLiteral("FQE_NUM_CPT_DEBIT"), QStringLiteral("FQE_CPT_CREDIT_ID"),
                    QStringLiteral("FQE_NUM_CPT_CREDIT"), QStringLiteral("FQE_MONTANT"), QStringLiteral("FQE_REFERENCE"),
                    QStringLiteral("FQE_TIREUR"), QStringLiteral("CLE_DEBIT"), QStringLiteral("CLE_CREDIT")} +
        modele.champsEnPlus);
    for (const TLigneFiche& i : lignesFiche) {
        const QString fiche = QString::number(i.fiche);
        // The amount stays a Currency so that the sums can add it; it becomes text only in the
        // bands. The two keys carry the sheet's id: sheet 12, debit 40, credit 7 gives "12/40" and
        // "12/40/7", so the same accounts on sheet 13 form new groups.
        std::vector<QVariant> ligne{fiche, i.numeroFiche, i.typeFiche, i.etablissement, i.patronyme, i.ville,
                           entete.Date(i.dateEdition), entete.Date(i.dateSaisie), i.creance, QString::number(i.debitId),
                           i.debit, QString::number(i.creditId), i.credit, QVariant::fromValue(i.montant), i.reference,
                           i.tireur, fiche + QLatin1Char('/') + QString::number(i.debitId),
                           fiche + QLatin1Char('/') + QString::number(i.debitId) + QLatin1Char('/') +
                               QString::number(i.creditId)};
        // enPlus must follow the order of modele.champsEnPlus, one value for each name.
        ligne.insert(ligne.end(), i.enPlus.begin(), i.enPlus.end());
        lignes->addRow(ligne);
    }
    // The report takes the table over and the pointer is null from here on, so rows have to be
    // added before.
    r->setDataSource(std::move(lignes));
    constexpr double slot = 5;
    auto montant = [](const QString& variable) {
        // The name is captured by copy because the returned function runs at rendering, long after
        // the argument is gone.
        return [variable](const RenderContext& c) -> ComputedValue { return MontantToStr(c.variable(variable)); };
    };

    report::Group& fiche = r->addGroup(QStringLiteral("fiche"), QStringLiteral("FQE_FICHE_ID"));
    fiche.setNewPage(true);
    fiche.setResetPageNumbers(true);
    // A sheet running over several pages repeats its heading and column titles, while its page
    // numbers start again at each new sheet.
    fiche.setReprintHeader(true);
    r->addSum(QStringLiteral("TOTAL_FICHE"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("fiche"));
    Band& tete = fiche.header();
    auto& titre = tete.addComputed(
        [titreFiche = modele.titreFiche](const RenderContext& c) -> ComputedValue { return titreFiche(c); },
        QRectF(0, 0, 284, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(QString::fromUtf8("Académie de ") + entete.academie, QRectF(0, 9, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(0, 14, 120, 4));
    tete.addComputed(
        [](const RenderContext& c) -> ComputedValue {
            return QStringLiteral("ETABLISSEMENT : ") + c.text(QStringLiteral("FQE_ETAB_ID")) + QLatin1Char(' ') +
                   c.text(QStringLiteral("FQE_PATRONYME_ETAB")) + QLatin1Char(' ') + c.text(QStringLiteral("FQE_VILLE_ETAB"));
        },
        QRectF(120, 9, 120, 4));
    tete.addComputed([](const RenderContext& c) -> ComputedValue {
        return QString::fromUtf8("Page n° ") + QString::number(c.pageNumber());
    }, QRectF(244, 9, 40, 4)).setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(244, 14, 40, 4)).setAlignment(Qt::AlignRight);
    for (const TColonneFiche& c : modele.colonnes) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 21, c.w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    // The column titles start at 21 and are 6 high, so the band ends exactly under them.
    tete.setHeight(27);

    report::Group& debit = r->addGroup(QStringLiteral("debit"), QStringLiteral("CLE_DEBIT"));
    r->addSum(QStringLiteral("TOTAL_DEBIT"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("debit"));
    report::Group& credit = r->addGroup(QStringLiteral("credit"), QStringLiteral("CLE_CREDIT"));
    // The three sums read the same amounts but restart at different levels. With 100 and 50 on
    // 40/7, then 30 on 40/8, the subtotals are 150 and 30, and the debit total and the sheet total
    // are both 180.
    r->addSum(QStringLiteral("TOTAL_CREDIT"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("credit"));

    Band& detail = r->addBand(BandKind::Detail);
    for (const TColonneFiche& c : modele.colonnes) {
        const QString champ = QString::fromLatin1(c.champ);
        // A millimetre inside its column on each side, so that an amount never runs into the reference.
        const QRectF cellule(c.x + 1, 0, c.w - 2, slot);
        if (champ == QLatin1String("FQE_MONTANT"))
            detail.addComputed([](const RenderContext& x) -> ComputedValue {
                return MontantToStr(x.currency(QStringLiteral("FQE_MONTANT")));
            }, cellule).setAlignment(Qt::AlignRight);
        else
            detail.addField(champ, cellule);
    }
    detail.setHeight(slot);

    // The totals' label runs from the second column to the amount's, the amount a millimetre inside its column.
    const auto colonneMontant =
        std::find_if(modele.colonnes.begin(), modele.colonnes.end(),
                     [](const TColonneFiche& c) { return QLatin1String(c.champ) == QLatin1String("FQE_MONTANT"); });
    const double xLibelle = modele.colonnes.at(1).x;
    // With a second column at 30 and an amount column at 200, 25 wide, the label covers 30 to 200
    // and the amount 201 to 224, in line with the detail amounts.
    const QRectF libelle(xLibelle, 0, colonneMontant->x - xLibelle, slot);
    const QRectF somme(colonneMontant->x + 1, 0, colonneMontant->w - 2, slot);

    Band& sousTotal = credit.footer();
    sousTotal.addComputed([](const RenderContext& c) -> ComputedValue {
        return QStringLiteral("SOUS-TOTAL ") + c.text(QStringLiteral("FQE_NUM_CPT_DEBIT")) + QStringLiteral(" / ") +
               c.text(QStringLiteral("FQE_NUM_CPT_CREDIT"));
    }, libelle).setBold(true);
    sousTotal.addComputed(montant(QStringLiteral("TOTAL_CREDIT")), somme).setAlignment(Qt::AlignRight);
    sousTotal.setHeight(slot);
    Band& total = debit.footer();
    total.addComputed([](const RenderContext& c) -> ComputedValue {
        return QStringLiteral("TOTAL ") + c.text(QStringLiteral("FQE_NUM_CPT_DEBIT"));
    }, libelle).setBold(true);
    total.addComputed(montant(QStringLiteral("TOTAL_DEBIT")), somme).setAlignment(Qt::AlignRight);
    total.setHeight(slot + 1);
    Band& pied = fiche.footer();
    // The text is moved down by 1, hence the band's height of 1 + slot. TOTAL_FICHE restarts with
    // each sheet, so this total covers the current sheet alone.
    pied.addText(QStringLiteral("TOTAL ETABLISSEMENT"), libelle.translated(0, 1)).setBold(true);
    pied.addComputed(montant(QStringLiteral("TOTAL_FICHE")), somme.translated(0, 1)).setAlignment(Qt::AlignRight);
    pied.setHeight(1 + slot);
    return r;
}

}  // namespace qor::ledrin::posting
