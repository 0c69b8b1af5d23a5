/*
 * Turns a list of account cards into one report definition. The cards are first flattened into a
 * single table, where each row carries its movement's figures together with the account, label and
 * number of its card. The report then groups on the account and number, so header, detail and
 * footer all read the same columns. Balances and cumulative totals arrive already computed in the
 * rows and nothing is summed here.
 */
#include "ledrin/ledger/account_cards_report.h"

#include <QVariant>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::ledger {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// An absent amount becomes a null QVariant and not a zero, so the report can tell an empty cell
// from an amount of 0.
QVariant montant(const std::optional<Currency>& m) {
    return m ? QVariant::fromValue(*m) : QVariant();
}

}  // namespace

// A card without rows adds nothing to the table, so no group can form for it; the carry-forward
// row is what makes a card without movements printable.
std::unique_ptr<report::Report> CreerEtatFiches(const std::vector<TFicheImprimee>& fiches, QChar valeurs,
                                                bool parDate, const TEntetePage& entete) {
    // Any value other than 'G' is titled as inactive values.
    const bool generales = valeurs == QLatin1Char('G');
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la fiche de compte"));
    r->setDocumentName(QStringLiteral("Fiches de compte valeurs %1 (par %2)")
                           .arg(generales ? QStringLiteral("generales") : QStringLiteral("inactives"),
                                parDate ? QStringLiteral("date") : QStringLiteral("compte")));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    auto source = std::make_unique<report::TableDataSource>(
        QStringList{"dateEcriture", "numero", "reference", "Contrepartie", "debit", "credit", "soldeD",
                    "soldeC", "compte", "Fiche", "CompteFiche", "cumulD", "cumulC", "libelle"});
    // Rows go in card by card, which keeps those of one card together for the grouping below.
    for (const TFicheImprimee& f : fiches) {
        for (const TLigneFiche& l : f.lignes) {
            // The space in the CompteFiche key keeps cards apart: account 51 card 512 and account
            // 515 card 12 would both give "51512" without it.
            source->addRow(
                {l.date.isValid() ? QVariant(entete.Date(l.date)) : QVariant(),
                 l.numero, l.reference, l.contrepartie, montant(l.debit), montant(l.credit),
                 QVariant::fromValue(l.soldeD), QVariant::fromValue(l.soldeC), f.compte,
                 QString::number(f.numero), f.compte + QLatin1Char(' ') + QString::number(f.numero),
                 QVariant::fromValue(l.cumulD), QVariant::fromValue(l.cumulC), f.libelle});
        }
    }
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();

    // Four amount columns wide enough for their bold heads with a clear gap between them; the
    // reference wraps rather than being cut.
    constexpr double x[] = {0, 18, 34, 63, 85, 111, 137, 163, 190};
    // Nine edges bound eight columns, so i runs from 0 to 7: column 4 starts at 85 and is 111 - 85
    // = 26 wide.
    auto colonne = [&](int i, double y, double h) { return QRectF(x[i], y, x[i + 1] - x[i], h); };

    report::Group& carte = r->addGroup(QStringLiteral("fiche"), QStringLiteral("CompteFiche"));
    carte.setNewPage(true);
    carte.setResetPageNumbers(true);
    // The column heads are part of the group header, so repeating it keeps them above the figures
    // when a card runs over a page.
    carte.setReprintHeader(true);
    Band& tete = carte.header();
    tete.addText(QStringLiteral("ACADEMIE : ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("EXERCICE : ") + QString::number(entete.exercice), QRectF(140, 0, 50, 4))
        .setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), QRectF(0, 5, 140, 4));
    auto& page = tete.addSystem(report::SystemValue::PageNumber, QRectF(140, 5, 50, 4));
    page.setPrefix(QStringLiteral("PAGE : "));
    page.setAlignment(Qt::AlignRight);
    // Computed at rendering from the current row, because one definition serves all the cards and
    // fixed text would be the same on each.
    tete.addComputed(
            [](const RenderContext& c) {
                return ComputedValue{QStringLiteral("Fiche numéro : ") + c.text("Fiche")};
            },
            QRectF(0, 11, 40, 5))
        .setBold(true);
    tete.addComputed(
            [](const RenderContext& c) {
                return ComputedValue{QStringLiteral("du compte : ") + c.text("compte") + QLatin1Char(' ') +
                                     c.text("libelle")};
            },
            QRectF(42, 11, 110, 5))
        .setBold(true);
    tete.addText(QStringLiteral("DATE : ") + entete.DateTravailTexte(),
                 QRectF(140, 11, 50, 4))
        .setAlignment(Qt::AlignRight);
    // The presentation by date names its balance columns in short.
    const QStringList titres{"Date",
                             "Numéro",
                             "Référence",
                             "Contrepartie",
                             "Montant débit",
                             "Montant crédit",
                             parDate ? "Solde débit" : "Solde débiteur",
                             parDate ? "Solde crédit" : "Solde créditeur"};
    for (int i = 0; i < 8; ++i) {
        auto& t = tete.addText(titres[i], colonne(i, 18, 4));
        t.setBold(true);
        if (i >= 4) t.setAlignment(Qt::AlignRight);
    }
    tete.addLine(QLineF(0, 23, 190, 23));
    tete.setHeight(24);

    Band& ligne = r->addBand(BandKind::Detail);
    // Matched by position with the titles above, and by name with the columns of the data source.
    // A change of order must be made in both lists, and indexes 4 to 7 must remain the amounts.
    const QStringList champs{"dateEcriture", "numero", "reference", "Contrepartie",
                             "debit",        "credit", "soldeD",    "soldeC"};
    for (int i = 0; i < 8; ++i) {
        auto& f = ligne.addField(champs[i], colonne(i, 0, 4), i >= 4 ? masque : QString());
        if (i >= 4) f.setAlignment(Qt::AlignRight);
        // The reference may take several lines, and a field 4 high has to stretch to show them.
        if (i == 2) {
            f.setWordWrap(true);
            f.setStretch(true);
        }
    }
    ligne.setHeight(4.5);

    Band& pied = carte.footer();
    pied.addLine(QLineF(0, 0.5, 190, 0.5));
    pied.addText(QStringLiteral("Nouveau solde"), QRectF(x[2], 1.5, x[4] - x[2], 4)).setBold(true);
    // Placed under columns 4 to 7: the cumulative totals fall under the debit and credit amounts,
    // the balances under the balance columns.
    const QStringList cumuls{"cumulD", "cumulC", "soldeD", "soldeC"};
    for (int i = 0; i < 4; ++i) {
        const QString col = cumuls[i];
        // The column name is captured by value because the function runs at rendering, when this
        // loop's variable no longer exists.
        pied.addComputed([col](const RenderContext& c) { return ComputedValue{c.currency(col)}; },
                         colonne(4 + i, 1.5, 4), masque)
            .setAlignment(Qt::AlignRight);
    }
    pied.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::ledger
