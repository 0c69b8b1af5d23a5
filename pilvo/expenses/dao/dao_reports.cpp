/*
 * Builds the two printed lists as report layouts over an opened dataset. Each public builder
 * describes its columns as titles, widths and text functions, then hands them to etat, which lays
 * out the page header, column heads, detail row and closing total. A Repetitions object, shared
 * between the band hooks and the column functions, decides which cells stay blank. Its ligne has
 * to run in the detail band's before-print hook ahead of the cells, because they only read the
 * flags it has just set.
 */
#include "pilvo/expenses/dao/dao_reports.h"

#include <QHash>
#include <vector>

#include "platform/text/formats.h"

namespace qor::pilvo::dao {

using report::Band;
using report::BandKind;

namespace {

// The column widths of both lists add up to exactly 284, for example 24 + 20 + 38 + 42 + 32 + 52 +
// 10 + 9 + 11 + 46 in the general one. Nothing checks the sum, so widening one column means
// narrowing another.
constexpr double kLargeur = 284;

// Which columns of the current row print: the first row of a DAO on a page prints all; the next rows
// of the same DAO leave out a value equal to the row above.
struct Repetitions {
    QStringList colonnes;  // the columns that may be left out
    int daoPrecedent = -1;
    QHash<QString, QString> precedent;
    QHash<QString, bool> imprime;

    // Must run once per detail row, in print order. The comparison is on displayed text and with
    // the row directly above, whether or not that one was printed: within one DAO, NATURE values
    // A, A, B, A give print, blank, print, print.
    void ligne(const report::RenderContext& c) {
        const int dao = c.value(QStringLiteral("DAO_ID")).toInt();
        for (const QString& col : colonnes) {
            const QString v = c.text(col);
            imprime[col] = dao != daoPrecedent || v != precedent.value(col);
            precedent[col] = v;
        }
        // Set after the loop, since each column must still be compared with the DAO of the row
        // above.
        daoPrecedent = dao;
    }
    QString texte(const report::RenderContext& c, const QString& col) const {
        return imprime.value(col, true) ? c.text(col) : QString();
    }
};

struct Colonne {
    QString titre;
    double largeur;
    std::function<QString(const report::RenderContext&)> texte;
    Qt::Alignment alignement = Qt::AlignLeft | Qt::AlignVCenter;
};

// Lays out either list from its description. titres starts with the page header's title; further
// ones are centred beneath it, followed by the selection line. rep must be the same object the
// column functions captured, otherwise the hooks would update flags that no cell reads.
std::unique_ptr<report::Report> etat(db::Dataset& lignes, const TEntetePage& entete, const QString& document,
                                     const QStringList& titres, const QString& selection,
                                     const std::vector<Colonne>& colonnes, std::shared_ptr<Repetitions> rep,
                                     const QString& colonneTotal, const QStringList& legendes) {
    auto r = NouvelleListePaysage(lignes, QStringLiteral("Aperçu avant impression des Dépenses Avant Ordonnancement"), document);

    Band& haut = AjouterEntetePage(*r, entete, titres.value(0), QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // y runs on from the extra titles to the selection line: with one title the selection sits at
    // 21 and the band is 27 high, with two it moves to 26 and the band grows to 32.
    double y = 21;
    for (int i = 1; i < titres.size(); ++i, y += 5) {
        auto& t = haut.addText(titres.at(i), QRectF(0, y, kLargeur, 5));
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    auto& s = haut.addText(selection, QRectF(0, y, kLargeur, 5));
    s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    haut.setHeight(y + 6);
    // A new page starts afresh: its first row prints every column.
    haut.setBeforePrint([rep](report::BandEvent&) { rep->daoPrecedent = -1; });

    Band& tetes = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setBeforePrint([rep](report::BandEvent& e) { rep->ligne(e); });
    double x = 0;
    for (const Colonne& c : colonnes) {
        auto& t = tetes.addText(c.titre, QRectF(x, 0, c.largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        // The cell sits 1 inside the frame on both sides, so a 38 wide column leaves 36 for the
        // text; wrapping and stretching let a long value take several lines. f is copied because
        // the colonnes vector does not outlive the builder.
        auto& item = ligne.addComputed(
            [f = c.texte](const report::RenderContext& ctx) { return report::ComputedValue(f(ctx)); },
            QRectF(x + 1, 0.5, c.largeur - 2, 4.5));
        item.setAlignment(c.alignement);
        item.setWordWrap(true);
        item.setStretch(true);
        x += c.largeur;
    }
    tetes.setHeight(7);
    ligne.setHeight(5.5);

    r->addSum(QStringLiteral("TOTAL"), colonneTotal);
    Band& fin = r->addBand(BandKind::Summary);
    // Same fallback as masqueDe, so the total and the amounts above it share one format.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    auto& lt = fin.addText(QStringLiteral("Total :"), QRectF(0, 2, 20, 5));
    lt.setBold(true);
    // Read when the band prints, as the sum is complete only after the last row.
    auto& total = fin.addComputed(
        [masque](const report::RenderContext& c) {
            return report::ComputedValue(formatMask(c.variable(QStringLiteral("TOTAL")), masque));
        },
        QRectF(20, 2, 30, 5));
    total.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total.setBold(true);
    // Legend lines go below the total, 5 apart from 9: two of them sit at 9 and 14 and make the
    // band 20 high, none leaves it at 10.
    double yl = 9;
    for (const QString& l : legendes) {
        fin.addText(l, QRectF(0, yl, kLargeur, 5));
        yl += 5;
    }
    fin.setHeight(yl + 1);
    return r;
}

QString montant(const report::RenderContext& c, const QString& col, const QString& masque) {
    return formatMask(c.currency(col), masque);
}

QString masqueDe(const TEntetePage& e) { return e.masqueMontant.isEmpty() ? MasqueMontantEdition() : e.masqueMontant; }

QString dateDe(const report::RenderContext& c, const TEntetePage& e) {
    const QVariant v = c.value(QStringLiteral("DATE_SAISIE"));
    return v.isNull() ? QString() : e.Date(v.toDate());
}

}  // namespace

// The rejected list ignores the origin filter, so its test comes before the switch. Any filter
// other than the two named origins ends at the wording for all origins.
QString LibelleSelectionDAO(int choix, FiltreOrigine filtre) {
    if (choix == ImpressionRejets) return QStringLiteral("Dépenses rejetées");
    switch (filtre) {
        case FiltreOrigine::Comptable:
            return QStringLiteral("Origine Comptable");
        case FiltreOrigine::Regisseur:
            return QStringLiteral("Origine Régisseur");
        case FiltreOrigine::Toutes:
            break;
    }
    return QStringLiteral("Toutes Origines");
}

std::unique_ptr<report::Report> CreerListeDAO(db::Dataset& liste, const TEntetePage& entete, int choix,
                                              FiltreOrigine filtre) {
    auto rep = std::make_shared<Repetitions>();
    // MONTANT, NB_PIECES, TYPE and VALIDITE are not listed, so they print on each row. A column
    // must be listed here for ligne to compute its flag; without a flag it counts as printed.
    rep->colonnes = {QStringLiteral("CODESERVICE"), QStringLiteral("CODEDOMAINE"), QStringLiteral("CODEACTIVITE"),
                     QStringLiteral("CODECOMPTE"),  QStringLiteral("DATE_SAISIE"), QStringLiteral("NATURE"),
                     QStringLiteral("RAISON_SOCIALE"), QStringLiteral("REFERENCE"), QStringLiteral("COMMENTAIRE")};
    const QString masque = masqueDe(entete);
    const auto champ = [rep](const char* col) {
        return [rep, c = QString::fromLatin1(col)](const report::RenderContext& ctx) { return rep->texte(ctx, c); };
    };
    // Prints the four codes in one cell. A code equal to the one above becomes as many spaces as
    // it has characters, so the codes that follow keep their position: under A1 D2 X3 6061, a row
    // that differs only by account 6068 gives nine spaces and then 6068.
    const auto imputation = [rep](const report::RenderContext& ctx) {
        QStringList parts;
        for (const char* col : {"CODESERVICE", "CODEDOMAINE", "CODEACTIVITE", "CODECOMPTE"}) {
            const QString c = QString::fromLatin1(col);
            parts << (rep->imprime.value(c, true) ? ctx.text(c) : QString(ctx.text(c).size(), QLatin1Char(' ')));
        }
        // When every code is left out only spaces remain; an empty string is returned instead.
        return parts.join(QLatin1Char(' ')).trimmed().isEmpty() ? QString() : parts.join(QLatin1Char(' '));
    };
    std::vector<Colonne> colonnes{
        {QStringLiteral("Montant"), 24, [masque](const report::RenderContext& c) { return montant(c, QStringLiteral("MONTANT"), masque); },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Date"), 20,
         [rep, entete](const report::RenderContext& c) {
             return rep->imprime.value(QStringLiteral("DATE_SAISIE"), true) ? dateDe(c, entete) : QString();
         }},
        {QStringLiteral("Nature"), 38, champ("NATURE")},
        {QStringLiteral("Fournisseur"), 42, champ("RAISON_SOCIALE")},
        {QStringLiteral("Référence"), 32, champ("REFERENCE")},
        {QStringLiteral("Imputation"), 52, imputation},
        {QStringLiteral("P.J."), 10, [](const report::RenderContext& c) { return c.text(QStringLiteral("NB_PIECES")); },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Ori"), 9, [](const report::RenderContext& c) { return c.text(QStringLiteral("TYPE")); },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Valid"), 11,
         [](const report::RenderContext& c) {
             const QString v = c.text(QStringLiteral("VALIDITE")).trimmed();
             return v.isEmpty() ? QStringLiteral("OK ") : v;
         },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Commentaire"), 46, champ("COMMENTAIRE")},
    };
    return etat(liste, entete, QStringLiteral("DAO en attente"),
                {QStringLiteral("DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE VALIDATION")},
                LibelleSelectionDAO(choix, filtre), colonnes, rep, QStringLiteral("MONTANT"),
                {QStringLiteral("Origine : D diverse dépense, M menue dépense, R dépense régisseur"),
                 QStringLiteral("Validité : OK ; I imputation incorrecte ; R dépense rejetée")});
}

std::unique_ptr<report::Report> CreerListeDAOMarche(db::Dataset& liste, const TEntetePage& entete,
                                                    FiltreOrigine filtre) {
    auto rep = std::make_shared<Repetitions>();
    // Only the DAO's own values are left out; the split rows print whole.
    rep->colonnes = {QStringLiteral("MONTANTTOTAL"), QStringLiteral("DATE_SAISIE"), QStringLiteral("NATURE"),
                     QStringLiteral("RAISON_SOCIALE")};
    const QString masque = masqueDe(entete);
    // One flag stands for the DAO's four own cells, amount, date, nature and supplier: they print
    // together or not at all, so a supplier is never shown beside an amount that was left out.
    const auto premier = [rep](const report::RenderContext&) {
        return rep->imprime.value(QStringLiteral("MONTANTTOTAL"), true);
    };
    std::vector<Colonne> colonnes{
        {QStringLiteral("Montant total"), 26,
         [premier, masque](const report::RenderContext& c) {
             return premier(c) ? montant(c, QStringLiteral("MONTANTTOTAL"), masque) : QString();
         },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Date"), 20,
         [premier, entete](const report::RenderContext& c) { return premier(c) ? dateDe(c, entete) : QString(); }},
        {QStringLiteral("Nature"), 36,
         [premier](const report::RenderContext& c) { return premier(c) ? c.text(QStringLiteral("NATURE")) : QString(); }},
        {QStringLiteral("Fournisseur"), 40,
         [premier](const report::RenderContext& c) {
             return premier(c) ? c.text(QStringLiteral("RAISON_SOCIALE")) : QString();
         }},
        {QStringLiteral("Rubrique de marché"), 56,
         [](const report::RenderContext& c) {
             return c.text(QStringLiteral("CODE")) + QStringLiteral(" - ") + c.text(QStringLiteral("LIBELLE"));
         }},
        {QStringLiteral("Imputation"), 28,
         [](const report::RenderContext& c) {
             return c.text(QStringLiteral("CODESERVICE")) + QStringLiteral(" - ") + c.text(QStringLiteral("CODECOMPTE"));
         }},
        {QStringLiteral("E.P.A."), 12, [](const report::RenderContext& c) { return c.text(QStringLiteral("EPCP")); },
         Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Montant"), 26,
         [masque](const report::RenderContext& c) { return montant(c, QStringLiteral("MONTANTMARCHE"), masque); },
         Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Procédure d'achat"), 40,
         [](const report::RenderContext& c) { return c.text(QStringLiteral("LIBELLE_ABREGE")); }},
    };
    // The total sums MONTANTMARCHE, the part of each split row. MONTANTTOTAL repeats on every row
    // of its DAO and would be counted several times: 100 split into 60 and 40 must add 100, not
    // 200.
    return etat(liste, entete, QStringLiteral("DAO en attente - affectations de marches"),
                {QStringLiteral("AFFECTATION DES DEPENSES AVANT ORDONNANCEMENT"),
                 QStringLiteral("A LA NOMENCLATURE DES MARCHES")},
                LibelleSelectionDAO(ImpressionMarches, filtre), colonnes, rep, QStringLiteral("MONTANTMARCHE"), {});
}

}  // namespace qor::pilvo::dao
