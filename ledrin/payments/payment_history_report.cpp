/*
 * Builds the printable payment history from rows already read, without querying anything itself.
 * Each row becomes one record of an in-memory table, and the report's fields find their values
 * there by column name. The group header carries the establishment, the selection, the period and
 * the column titles; the footer and the summary band print running sums. The caller receives
 * ownership of the report.
 */
#include "ledrin/payments/payment_history_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// A positive bordereau takes precedence over refEcrit; the default of -1 and 0 both fall through
// to it. Numbers are padded, not cut: bordereau 12 and ordre 345 give "BORDEREAU   12 ORDRE
// 345".
QString ReferenceImprimee(const TLigneHistoPaiement& l) {
    if (l.bordereau > 0)
        return QStringLiteral("BORDEREAU ") + QString::number(l.bordereau).rightJustified(4, QLatin1Char(' ')) +
               QStringLiteral(" ORDRE  ") + QString::number(l.ordre).rightJustified(5, QLatin1Char(' '));
    return l.refEcrit;
}

std::unique_ptr<report::Report> CreerHistoriquePaiements(const std::vector<TLigneHistoPaiement>& lignes,
                                                         const TEntetePage& entete, const QString& selection,
                                                         const QDate& debut, const QDate& fin) {
    // No rows gives a null pointer, so callers must test the result before using it.
    if (lignes.empty()) return nullptr;
    // These names pair by position with the values in addRow below, so change both lists together.
    // The amount appears twice: MONTANT is formatted text for display, MONTANT_V the raw value for
    // the sums.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ETAB"), QStringLiteral("ETAB_TEXTE"), QStringLiteral("DATE"), QStringLiteral("REFERENCE"),
        QStringLiteral("MONTANT"), QStringLiteral("MONTANT_V"), QStringLiteral("BENEFICIAIRE"),
        QStringLiteral("DESTINATAIRE"), QStringLiteral("CPTE_PAI"), QStringLiteral("CPTE_LIA"),
        QStringLiteral("REF_BUDGET"), QStringLiteral("FACTURE")});
    for (const TLigneHistoPaiement& l : lignes)
        source->addRow({l.etablissement, L("Etablissement : ") + l.etablissement + QStringLiteral(" - ") + l.patronyme,
                        entete.Date(l.validation), l.reference, MontantToStr(l.montant), QVariant::fromValue(l.montant),
                        l.beneficiaire, l.destinataire, l.comptePaiement, l.compteLiaison, ReferenceImprimee(l),
                        l.noFacture});
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de l'historique des paiements"));
    r->setDocumentName(QStringLiteral("Historique des paiements"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, entete, QStringLiteral("HISTORIQUE DES PAIEMENTS"), QStringLiteral("Exercice "),
                      TStyleEntete::AcademieDe);
    auto& ge = r->addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    Band& gh = ge.header();
    gh.addField(QStringLiteral("ETAB_TEXTE"), QRectF(0, 1, 200, 4)).setBold(true);
    // y is the next free position in the group header. With a selection, the period prints at 11
    // and the titles at 17; without one, at 6 and 12, leaving no gap.
    double y = 6;
    if (!selection.isEmpty()) {
        gh.addText(selection, QRectF(0, y, 200, 4));
        y += 5;
    }
    gh.addText(L("Période du ") + entete.Date(debut) + QStringLiteral(" au ") + entete.Date(fin), QRectF(0, y, 200, 4));
    y += 6;
    // Each x is the previous x plus its width (23 + 41 = 64), so widening a column means shifting
    // those after it.
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
    } cols[] = {{"Date validation", "DATE", 0, 23},       {"Référence", "REFERENCE", 23, 41},
                {"Montant", "MONTANT", 64, 22},              {"Bénéficiaire", "BENEFICIAIRE", 86, 44},
                {"Destinataire", "DESTINATAIRE", 130, 44},   {"Compte Paiement", "CPTE_PAI", 174, 27},
                {"Compte Liaison", "CPTE_LIA", 201, 23},     {"Référence/N° Facture", "REF_BUDGET", 224, 53}};
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : cols) {
        auto& ti = gh.addText(L(c.titre), QRectF(c.x, y, c.l, 5));
        ti.setBold(true);
        ti.setFrame(report::Frame::all());
        // Insetting by 0.5 on each side puts MONTANT at 64.5 with width 21, the same rectangle the
        // totals use.
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.l - 1, 4));
        if (QLatin1String(c.champ) == QLatin1String("MONTANT")) f.setAlignment(Qt::AlignRight);
    }
    // The invoice number goes on a second line under REF_BUDGET, hence a detail height above 8.
    d.addField(QStringLiteral("FACTURE"), QRectF(224.5, 4, 52, 4));
    gh.setHeight(y + 6);
    d.setHeight(8.5);
    // Only etab_m restarts with each establishment; total_m runs through the whole report. The
    // computed fields below read both by these exact names.
    r->addSum(QStringLiteral("etab_m"), QStringLiteral("MONTANT_V")).resetOnGroup(QStringLiteral("ETAB"));
    r->addSum(QStringLiteral("total_m"), QStringLiteral("MONTANT_V"));
    Band& gf = ge.footer();
    gf.addText(QStringLiteral("Total des montants pour cet établissement "), QRectF(0, 1, 64, 4)).setBold(true);
    gf.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          return MontantToStr(c.variable(QStringLiteral("etab_m")));
      }, QRectF(64.5, 1, 21, 4))
        .setAlignment(Qt::AlignRight);
    gf.setHeight(6);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(L("Total général "), QRectF(0, 1, 64, 4)).setBold(true);
    s.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
         return MontantToStr(c.variable(QStringLiteral("total_m")));
     }, QRectF(64.5, 1, 21, 4))
        .setAlignment(Qt::AlignRight);
    s.setHeight(6);
    return r;
}

}  // namespace qor::ledrin::payments
