/*
 * Builds two landscape reports over a dataset of liquidations: a list with payees, bank details
 * and allocations, and a list of their market allocations. Each builder describes its columns as a
 * title, a width and a function yielding the cell text, then hands them to etat, which lays out
 * page header, column heads, detail line and summary. The callbacks share one Suite: the page
 * header clears its number, the detail line's handler updates it for the row, and the cell
 * functions then read it. A cell read before that update would follow the previous row's state.
 */
#include "pilvo/expenses/liquidations/ui/liquidation_list_reports.h"

#include <QHash>
#include <QStringList>

#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::liquidations {

using report::Band;
using report::BandKind;

namespace {

// Width in which the titles and the selection are centred. On an A4 sheet in landscape, 297 wide,
// the two side margins of 6.35 set in etat leave 284.3.
constexpr double kLargeur = 284;

// The liquidation whose first row of the page printed last: its following rows leave out what repeats.
struct Suite {
    // Empty means that no liquidation has printed on the current page yet. It is cleared before
    // each page header, so a liquidation that continues on a new page shows its full details again
    // there.
    QString numero;
    // Full texts of the previous row, including those left blank in print, so a third identical
    // row is still seen as a repeat.
    QHash<QString, QString> precedent;
    bool premiere = true;  // the current row is a liquidation's first on this page

    // Run it once per row, before the row's cells are computed. A second call on the same row
    // would find its own number and values and blank all the tracked columns.
    void ligne(const report::RenderContext& c, const QStringList& colonnes) {
        const QString n = c.text(QStringLiteral("NumeroLiquidation"));
        premiere = n != numero;
        numero = n;
        QHash<QString, QString> courant;
        for (const QString& col : colonnes) courant[col] = c.text(col);
        repete_.clear();
        // Example: liquidation 12 has a row with service S1 and compte 6061, then one with S1 and
        // 6063. The second row leaves out the number and S1 but prints 6063. On a first row
        // nothing is left out, even when the liquidation before it had the same supplier.
        for (const QString& col : colonnes) repete_[col] = !premiere && precedent.value(col) == courant[col];
        precedent = courant;
    }
    // A column that was not passed to ligne has no entry in repete_ and prints in full.
    QString texte(const report::RenderContext& c, const QString& col) const {
        return repete_.value(col, false) ? QString() : c.text(col);
    }

  private:
    QHash<QString, bool> repete_;
};

// The order of these in the vector is the order from left to right on the page. texte is called
// while the report prints, after the builder has returned, so it has to own whatever it captures;
// hence the shared Suite and the captures by value.
struct Colonne {
    QString titre;
    double largeur;
    std::function<QString(const report::RenderContext&)> texte;
    Qt::Alignment alignement = Qt::AlignLeft | Qt::AlignVCenter;
};

// Row amounts and the final total both take their mask from here, which keeps them in the same
// format.
QString masqueDe(const TEntetePage& e) { return e.masqueMontant.isEmpty() ? MasqueMontantEdition() : e.masqueMontant; }

// Layout common to both reports. The first entry of titres goes to the standard page heading and
// the others are stacked under it; colonneTotal is the dataset column added up for the summary.
std::unique_ptr<report::Report> etat(db::Dataset& liste, const TEntetePage& entete, const QString& document,
                                     const QString& apercu, const QStringList& titres,
                                     const TOptionsListeLiquidations& o, const std::vector<Colonne>& colonnes,
                                     const std::function<void(report::BandEvent&)>& avantLigne,
                                     const std::function<void()>& finDePage, const QString& colonneTotal,
                                     const QStringList& legendes) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7.5);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(liste));

    Band& haut = AjouterEntetePage(*r, entete, titres.value(0), QStringLiteral("Exercice :"), TStyleEntete::AcademieDe);
    // With one title and no memo, the selection sits at 21 and the band is 27 high. With two
    // titles and a memo, the second title is at 21, the selection at 26, the memo at 31, and the
    // band is 38 high.
    double y = 21;
    for (int i = 1; i < titres.size(); ++i, y += 5)
        haut.addText(titres.at(i), QRectF(0, y, kLargeur, 5)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    haut.addText(o.selection, QRectF(0, y, kLargeur, 5)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    y += 5;
    if (!o.memoAvancee.isEmpty()) {
        auto& m = haut.addMemo(o.memoAvancee, QRectF(20, y, kLargeur - 40, 5));
        m.setStretch(true);
        y += 6;
    }
    haut.setHeight(y + 1);
    // In spite of its name, finDePage runs at the start of a page, before the header prints. Both
    // builders use it to forget the last liquidation number.
    haut.setBeforePrint([finDePage](report::BandEvent&) { finDePage(); });

    Band& tetes = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setBeforePrint(avantLigne);
    double x = 0;
    for (const Colonne& c : colonnes) {
        auto& t = tetes.addText(c.titre, QRectF(x, 0, c.largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        // The cell function is copied into the callback because the vector of columns belongs to
        // the calling builder and is gone by the time the report prints. The text is inset by 0.5
        // on each side, and wrapping with stretch lets a long text deepen the line.
        auto& item = ligne.addComputed(
            [f = c.texte](const report::RenderContext& ctx) { return report::ComputedValue(f(ctx)); },
            QRectF(x + 0.5, 0.5, c.largeur - 1, 4));
        item.setAlignment(c.alignement);
        item.setWordWrap(true);
        item.setStretch(true);
        x += c.largeur;
    }
    tetes.setHeight(7);
    ligne.setHeight(5);

    r->addSum(QStringLiteral("TOTAL"), colonneTotal);
    Band& fin = r->addBand(BandKind::Summary);
    double yl = 2;
    for (const QString& l : legendes) {
        fin.addText(l, QRectF(0, yl, 150, 4.5));
        yl += 4.5;
    }
    fin.addText(QStringLiteral("Total :"), QRectF(170, 2, 20, 5)).setBold(true);
    const QString masque = masqueDe(entete);
    auto& total = fin.addComputed(
        [masque](const report::RenderContext& c) {
            return report::ComputedValue(formatMask(c.variable(QStringLiteral("TOTAL")), masque));
        },
        QRectF(190, 2, 35, 5));
    total.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total.setBold(true);
    // The minimum of 8 keeps the total, which spans 2 to 7, inside the band when there are few
    // legends: one legend gives a height of 9, three give 16.5.
    fin.setHeight(std::max(yl, 8.0) + 1);
    return r;
}

QString dateDe(const report::RenderContext& c, const TEntetePage& e, const QString& col) {
    const QVariant v = c.value(col);
    // A null date gives an empty cell and never reaches the formatter.
    return v.isNull() ? QString() : e.Date(v.toDate());
}

}  // namespace

// The SEPA flag is tested first, so codeMetropole and modePaiement count only for accounts that
// are not SEPA.
QString CoordonneesBancaires(bool sepa, const QString& iban, const QString& bic, const QString& rib,
                             const QString& modePaiement, QChar codeMetropole) {
    if (sepa) {
        QStringList groupes;
        const QString i = iban.trimmed();
        for (int p = 0; p < i.size(); p += 4) groupes << i.mid(p, 4);
        // FR761234 becomes "FR76 1234", followed by the BIC. The outer trim removes the separator
        // left over when the IBAN or the BIC is empty.
        return (groupes.join(QLatin1Char(' ')) + QLatin1Char(' ') + bic.trimmed()).trimmed();
    }
    // In these cases the account is returned as stored, since the French RIB grouping below does
    // not apply to it.
    if (codeMetropole == QLatin1Char('E') || modePaiement.trimmed() == QLatin1String("99")) return rib;
    const QString r = rib.trimmed();
    if (r.isEmpty()) return QString();
    // A RIB has 23 characters: bank 5, branch 5, account 11, key 2. On a shorter text the missing
    // groups come out empty and their trailing spaces are trimmed.
    return QStringList{r.mid(0, 5), r.mid(5, 5), r.mid(10, 11), r.mid(21, 2)}.join(QLatin1Char(' ')).trimmed();
}

std::unique_ptr<report::Report> CreerListeLiquidations(db::Dataset& liste, const TEntetePage& entete,
                                                       const TOptionsListeLiquidations& o) {
    auto suite = std::make_shared<Suite>();
    // Columns left blank when they repeat within a liquidation. "Activite" and "montant" are not
    // among them, so they print on each row.
    const QStringList repetees{QStringLiteral("NumeroLiquidation"), QStringLiteral("RaisonSocialeFour"),
                               QStringLiteral("RaisonSocialeTiers"), QStringLiteral("Service"),
                               QStringLiteral("Domaine"),           QStringLiteral("compte"),
                               QStringLiteral("DateLiquidation"),   QStringLiteral("NumEngagement"),
                               QStringLiteral("Reference"),         QStringLiteral("Origine"),
                               QStringLiteral("NbPieces"),          QStringLiteral("MontantLiquidation")};
    const QString masque = masqueDe(entete);
    // Makes a cell function for a plain column that leaves out repeats; it holds a share of the
    // Suite, which therefore lives as long as the report's callbacks.
    const auto champ = [suite](const char* col) {
        return [suite, c = QString::fromLatin1(col)](const report::RenderContext& ctx) { return suite->texte(ctx, c); };
    };
    const QChar metropole = o.codeMetropole;
    const bool courant = o.exerciceCourant;
    std::vector<Colonne> colonnes{
        {QStringLiteral("Numéro"), 14, champ("NumeroLiquidation"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Fournisseur"), 38,
         [suite](const report::RenderContext& c) {
             QString t = suite->texte(c, QStringLiteral("RaisonSocialeFour"));
             if (suite->premiere && c.text(QStringLiteral("RibFOk")) == QLatin1String("N")) t += QStringLiteral(" **");
             return t;
         }},
        {QStringLiteral("Tiers"), 28,
         [suite](const report::RenderContext& c) {
             QString t = suite->texte(c, QStringLiteral("RaisonSocialeTiers"));
             // Without the test on the name, a liquidation that has no payee could show a bare "
             // **".
             if (suite->premiere && !c.text(QStringLiteral("RaisonSocialeTiers")).isEmpty() &&
                 c.text(QStringLiteral("RibTOk")) == QLatin1String("N"))
                 t += QStringLiteral(" **");
             return t;
         }},
        {QStringLiteral("N° de compte"), 44,
         [suite, metropole](const report::RenderContext& c) {
             if (!suite->premiere) return QString();
             // When the row names a payee, all the bank data is the payee's; otherwise it is the
             // supplier's. The two sets must not be mixed.
             const bool tiers = !c.text(QStringLiteral("RaisonSocialeTiers")).isEmpty();
             const QString sepa = c.text(tiers ? QStringLiteral("SEPATiers") : QStringLiteral("SEPAFour"));
             return CoordonneesBancaires(!sepa.isEmpty() && sepa != QLatin1String("N"),
                                         c.text(tiers ? QStringLiteral("IBANTiers") : QStringLiteral("IBANFour")),
                                         c.text(tiers ? QStringLiteral("BICTiers") : QStringLiteral("BICFour")),
                                         c.text(tiers ? QStringLiteral("RibTiers") : QStringLiteral("RibFour")),
                                         c.text(tiers ? QStringLiteral("ModePaiementTiers")
                                                      : QStringLiteral("ModePaiementFournisseur")),
                                         metropole);
         }},
        {QStringLiteral("Engag."), 14, champ("NumEngagement")},
        {QStringLiteral("Imputation"), 42,
         [suite](const report::RenderContext& c) {
             // Repeated parts become empty but keep their separators: with service, domaine and
             // compte all repeated, activity A1 gives two spaces, A1 and one space.
             return QStringList{suite->texte(c, QStringLiteral("Service")), suite->texte(c, QStringLiteral("Domaine")),
                                c.text(QStringLiteral("Activite")), suite->texte(c, QStringLiteral("compte"))}
                 .join(QLatin1Char(' '));
         }},
        {QStringLiteral("Montant"), 20,
         [masque](const report::RenderContext& c) { return formatMask(c.currency(QStringLiteral("montant")), masque); },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Date"), 17,
         [suite, entete](const report::RenderContext& c) {
             // The raw text serves only to detect a repeat or an empty value; what prints is the
             // date formatted by the header's settings.
             return suite->texte(c, QStringLiteral("DateLiquidation")).isEmpty()
                        ? QString()
                        : dateDe(c, entete, QStringLiteral("DateLiquidation"));
         }},
        {QStringLiteral("Référence / N° de facture"), 34,
         [suite, courant](const report::RenderContext& c) {
             QString t = suite->texte(c, QStringLiteral("Reference"));
             const QString facture = c.text(QStringLiteral("noFacture")).trimmed();
             // The invoice number goes on a second line of the cell, on a liquidation's first row
             // of the page and for the current year only.
             if (suite->premiere && courant && !facture.isEmpty()) t += QLatin1Char('\n') + facture;
             return t;
         }},
        {QStringLiteral("P"), 5,
         [suite](const report::RenderContext& c) {
             // Any value other than "T", including an empty one, counts as partial.
             return suite->premiere && c.text(QStringLiteral("Partielle")) != QLatin1String("T") ? QStringLiteral("O")
                                                                                              : QString();
         },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("PJ"), 6, champ("NbPieces"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("O"), 5, champ("Origine"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Total Liquidation"), 21,
         [suite, masque](const report::RenderContext& c) {
             // As with the date, the text only decides whether to print; the amount is read again
             // as currency for the mask.
             return suite->texte(c, QStringLiteral("MontantLiquidation")).isEmpty()
                        ? QString()
                        : formatMask(c.currency(QStringLiteral("MontantLiquidation")), masque);
         },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("D"), 5,
         [suite](const report::RenderContext& c) {
             return c.text(QStringLiteral("dematerialise")) == QLatin1String("O") ? QStringLiteral("O") : QString();
         },
         Qt::AlignHCenter | Qt::AlignVCenter},
    };
    QStringList legendes{QStringLiteral("** : Coordonnées bancaires incomplètes"),
                         QStringLiteral("P : O = Liquidation partielle"), QStringLiteral("D : O = Facture dématérialisée")};
    if (o.origineIndifferente)
        legendes << QStringLiteral("ORIGINE = I : Interne, M ou D : DAO Comptable, R : Dépense Régisseur");
    // The total adds up "montant", the amount of each row. "MontantLiquidation" recurs on the rows
    // of a liquidation: one of 100 split into 60 and 40 would count as 200.
    return etat(liste, entete, QStringLiteral("Liquidations"), QStringLiteral("Aperçu avant impression des liquidations"),
                {QStringLiteral("Liste des liquidations en attente de mandatement")}, o, colonnes,
                [suite, repetees](report::BandEvent& e) { suite->ligne(e, repetees); },
                [suite] { suite->numero.clear(); }, QStringLiteral("montant"), legendes);
}

// Here each row prints in full: the cells read the dataset directly, and the Suite serves only the
// "(1)" column.
std::unique_ptr<report::Report> CreerInfosMarcheLiquidations(db::Dataset& liste, const TEntetePage& entete,
                                                             const TOptionsListeLiquidations& o) {
    auto suite = std::make_shared<Suite>();
    const QString masque = masqueDe(entete);
    const auto texte = [](const char* col) {
        return [c = QString::fromLatin1(col)](const report::RenderContext& ctx) { return ctx.text(c); };
    };
    std::vector<Colonne> colonnes{
        {QStringLiteral("N°"), 14, texte("NumeroLiquidation"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Fournisseur"), 38, texte("RaisonSocialeFour")},
        {QStringLiteral("Engag."), 14, texte("NumEngagement")},
        {QStringLiteral("Service - Compte"), 26,
         [](const report::RenderContext& c) {
             return c.text(QStringLiteral("Service")) + QStringLiteral(" - ") + c.text(QStringLiteral("Compte"));
         }},
        {QStringLiteral("Montant total "), 22,
         [masque](const report::RenderContext& c) { return formatMask(c.currency(QStringLiteral("Column5")), masque); },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Date"), 18, [entete](const report::RenderContext& c) {
             return dateDe(c, entete, QStringLiteral("DateLiquidation"));
         }},
        {QStringLiteral("Référence"), 28, texte("Reference")},
        {QStringLiteral("(1)"), 7,
         [suite](const report::RenderContext& c) {
             // The mark appears once per liquidation and page, although the other cells of the
             // following rows are repeated.
             return suite->premiere && c.text(QStringLiteral("Partielle")) != QLatin1String("T") ? QStringLiteral("O")
                                                                                              : QString();
         },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Rubrique de marché"), 50,
         [](const report::RenderContext& c) {
             return c.text(QStringLiteral("CodeRubrique")) + QStringLiteral(" ") + c.text(QStringLiteral("LibRubrique"));
         }},
        {QStringLiteral("Procédure d'achat"), 30, texte("LibProcedure")},
        {QStringLiteral("E.P.A."), 11, texte("EPCP"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Montant"), 22,
         [masque](const report::RenderContext& c) { return formatMask(c.currency(QStringLiteral("MontantMarche")), masque); },
         Qt::AlignRight | Qt::AlignVCenter},
    };
    // ligne gets an empty column list, so it tracks just the liquidation number. The total adds up
    // "MontantMarche", the last column, and not the "Montant total " column.
    return etat(liste, entete, QStringLiteral("Liquidations - affectations de marches"),
                QStringLiteral("Aperçu avant impression des liquidations - affectations de marché"),
                {QStringLiteral("Affectation des liquidations en attente de mandatement"),
                 QStringLiteral("à la nomenclature des marchés")},
                o, colonnes, [suite](report::BandEvent& e) { suite->ligne(e, {}); }, [suite] { suite->numero.clear(); },
                QStringLiteral("MontantMarche"), {QStringLiteral("(1) : O = Liquidation partielle")});
}

}  // namespace qor::pilvo::liquidations
