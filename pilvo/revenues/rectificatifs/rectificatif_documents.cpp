/*
 * Builds the printable report of rectificatifs from rows that carry one service each, with the
 * columns of the rectificatif, the mémoire and the client repeated on each row. Small functions
 * class a row by comparing NOMBRE with NOMBREPRECEDENT and derive its quantity and amount from
 * that class, so the detail band, its visibility and the carried sum agree.
 * CreerDocumentsRectificatifs then places fixed and computed texts on a group header, a detail
 * band and a group footer. The computed texts capture what they need by value, because they run
 * after the function has returned. The group breaks on RECTIFS_MEMOIRE_ID, so the rows of one
 * rectificatif must follow one another.
 */
#include "pilvo/revenues/rectificatifs/rectificatif_documents.h"

#include "framework/tools.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::rectificatifs {

namespace {

using T = QString;
using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

report::TextualItem& texte(Band& b, const QString& t, double x, double y, double l, double h = 4.5) {
    return b.addText(t, QRectF(x, y, l, h));
}

template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double y, double l, double h = 4.5) {
    // The callable is copied into the stored function, so callers may pass a temporary lambda.
    // Whatever it returns must convert to ComputedValue.
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, y, l, h));
}

// A line against the state the rectificatif started from.
enum class Sorte { Nouvelle, Changee, ChangeeSansCout, Inchangee };
// The null test comes first because null is what marks a service absent from the base. A base
// quantity of 0 is still a base quantity: going from 0 to 2 is a change, not a new service.
Sorte sorte(const RenderContext& c) {
    if (c.isNull(T("NOMBREPRECEDENT"))) return Sorte::Nouvelle;
    // Both sides are compared at three decimals, the precision at which nombre and quantite work,
    // so 2.0004 against 2 counts as unchanged instead of printing a difference of 0.
    if (c.currency(T("NOMBRE")).rounded(3) == c.currency(T("NOMBREPRECEDENT")).rounded(3)) return Sorte::Inchangee;
    // A changed quantity of a free service has no amount to show; its line still prints, with the
    // name alone.
    return c.currency(T("COUT_UNITAIRE")).isZero() ? Sorte::ChangeeSansCout : Sorte::Changee;
}
// The quantity printed: the whole quantity of a new service, the difference of a changed one.
Currency nombre(const RenderContext& c) {
    // The difference keeps its sign: from 5 to 3 gives -2, while a new service with 3 gives 3.
    return sorte(c) == Sorte::Nouvelle ? c.currency(T("NOMBRE")).rounded(3)
                                       : (c.currency(T("NOMBRE")) - c.currency(T("NOMBREPRECEDENT"))).rounded(3);
}
Currency montant(const RenderContext& c, int decimales) {
    const Sorte s = sorte(c);
    // Zero for the two classes without figures, so that summing montant over the rows gives what
    // the printed lines add up to. At a unit cost of 12.50, going from 4 to 6 gives 25.00 and
    // going from 4 to 1 gives -37.50.
    if (s != Sorte::Nouvelle && s != Sorte::Changee) return Currency();
    return c.currency(T("COUT_UNITAIRE")).multipliedBy(nombre(c)).rounded(decimales);
}
// A quantity in plain decimal form: no trailing zeros.
QString quantite(Currency n) {
    QString t = n.toString(3);
    // Zeros are cut only behind a decimal point: "12.500" becomes "12.5", but a text such as "100"
    // without a point must keep its zeros.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        // "3.000" has lost its zeros by now and stands as "3.", so the bare point goes too.
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

}  // namespace

// The identity and the options are read by this function while it builds; its closures keep just
// copies of the year and the number of decimals. The variables y and p are running offsets inside
// the header and the footer, and the band heights are derived from them, so a line inserted in the
// middle must also move them.
std::unique_ptr<report::Report> CreerDocumentsRectificatifs(db::Dataset& lignes, const TIdentiteEtablissement& e,
                                                            const TOptionsDocument& o) {
    auto r = revenues::CreerDocumentClient(
        lignes, e, o, {q("Aperçu avant impression des Documents Rectificatifs"), q("Documents rectificatifs de memoires"), false, q("/ ")});
    const int dec = o.decimales;
    // The sum is tied to its group by name, so this text must stay equal to the one given to
    // addGroup. It restarts with each rectificatif and feeds the amount brought forward at the top
    // of the following pages.
    r->addSum(q("REPORTE"), [dec](const RenderContext& c) { return montant(c, dec); }).resetOnGroup(q("rectificatif"));

    report::Group& g = r->addGroup(q("rectificatif"), q("RECTIFS_MEMOIRE_ID"));
    g.setNewPage(true);
    // Because of this restart, pageNumber() == 1 in the header texts means the first page of the
    // rectificatif, not of the whole print.
    g.setResetPageNumbers(true);

    // The header comes back on the following pages, which is why some of its texts test the page
    // number to choose what they show.
    g.setReprintHeader(true);
    Band& tete = g.header();
    double y = 0;
    texte(tete, q("MENTIONS A PORTER"), 3, y, 60, 3.5).setPointSize(6);
    texte(tete, q("SUR VOTRE VIREMENT"), 3, y + 3.5, 60, 3.5).setPointSize(6);
    const int annee = o.annee;
    // NUMERO is the number of the mémoire and RNUMERO that of the rectificatif: the transfer
    // reference is built from the mémoire's. toInt gives 0 for a text that is not a number.
    calcule(tete, [annee](const RenderContext& c) { return revenues::ReferenceVirement(annee, c.text(q("NUMERO")).toInt()); },
            3, y + 7.5, 90)
        .setBold(true);
    texte(tete, e.id, 3, y + 12, 90);
    texte(tete, q("A"), 100, y, 10);
    calcule(tete, [](const RenderContext& c) { return c.text(q("NOM")); }, 100, y + 4.5, 95).setBold(true);
    calcule(tete, [](const RenderContext& c) { return c.text(q("ADRESSE")); }, 100, y + 9, 95);
    calcule(tete, [](const RenderContext& c) { return c.text(q("CODE_POSTAL")) + T(" ") + c.text(q("VILLE")); }, 100, y + 13.5, 95);
    y += 22;
    calcule(tete, [](const RenderContext& c) {
        return q("RECTIFICATIF ") + c.text(q("RNUMERO")) + q(" DU MEMOIRE N° ") + c.text(q("NUMERO"));
    }, 3, y, 95).setBold(true);
    if (o.duplicata) texte(tete, q("DUPLICATA Certifié conforme à l'original"), 100, y, 95).setBold(true);
    texte(tete, q("Doit à ") + e.patronyme, 3, y + 6, 190);
    calcule(tete, [](const RenderContext& c) { return q("Réf. client         : ") + c.text(q("REFERENCE")); }, 3, y + 12, 120);
    calcule(tete, [](const RenderContext& c) { return q("Réf. commande : ") + c.text(q("COMMANDE")); }, 3, y + 16.5, 120);
    calcule(tete, [](const RenderContext& c) { return q("Réf. service       : ") + c.text(q("SERVICEMEMOIRE")); }, 3, y + 21, 120);
    // The flag is compared trimmed and in upper case, so "o " counts as "O". For other clients the
    // two texts below are empty but keep their place, and the layout does not move.
    const auto demat = [](const RenderContext& c) { return c.text(q("DEMATERIALISE")).trimmed().toUpper() == QLatin1String("O"); };
    calcule(tete, [demat](const RenderContext& c) { return demat(c) ? q("Code : ") + c.text(q("SERVICECODEMEMOIRE")) : QString(); },
            125, y + 21, 70);
    calcule(tete, [demat](const RenderContext& c) { return demat(c) ? q("Identifiant          : ") + c.text(q("IDENTIFIANT")) : QString(); },
            3, y + 25.5, 120);
    y += 31;
    const char* const titres[] = {"PRESTATION", "NOMBRE", "PRIX UNITAIRE", "MONTANT"};
    const double xs[] = {3, 100, 130, 165};
    const double ls[] = {95, 28, 33, 30};
    for (int k = 0; k < 4; ++k) {
        const QString t = q(titres[k]);
        // The title is captured by value, as the loop's variable is gone when the report is
        // rendered. Titles show on the first page; on the next ones the same row holds the word
        // "Report" and the amount brought forward.
        calcule(tete, [t](const RenderContext& c) { return c.pageNumber() == 1 ? t : QString(); }, xs[k], y, ls[k]).setBold(true);
    }
    calcule(tete, [](const RenderContext& c) { return c.pageNumber() == 1 ? QString() : q("Report"); }, 3, y, 60).setBold(true);
    calcule(tete, [](const RenderContext& c) { return c.pageNumber() == 1 ? QString() : MontantToStr(c.carriedIn(q("REPORTE"))); },
            165, y, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    // y has reached 53 here, so the header is 60 high: the title row ends at 57.5 and leaves a
    // small gap above the first line.
    tete.setHeight(y + 7);

    Band& ligne = r->addBand(BandKind::Detail);
    // Decided again for each row, so a row hidden for being unchanged does not hide the next.
    // Hidden rows do not disturb REPORTE, since montant gives zero for them.
    ligne.setBeforePrint([](report::BandEvent& ev) { ev.band().setVisible(sorte(ev) != Sorte::Inchangee); });
    calcule(ligne, [](const RenderContext& c) { return c.text(q("PRESTATION")); }, 3, 0, 95);
    const auto chiffree = [](const RenderContext& c) { return sorte(c) == Sorte::Nouvelle || sorte(c) == Sorte::Changee; };
    // The suffixes " *" and " =" make the row read as a sum: 2 * 12.50 = 25.00.
    calcule(ligne, [chiffree](const RenderContext& c) { return chiffree(c) ? quantite(nombre(c)) + T(" *") : QString(); },
            100, 0, 28)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [chiffree](const RenderContext& c) {
        return chiffree(c) ? MontantToStr(c.currency(q("COUT_UNITAIRE"))) + T(" =") : QString();
    }, 130, 0, 33).setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [chiffree, dec](const RenderContext& c) { return chiffree(c) ? MontantToStr(montant(c, dec)) : QString(); },
            165, 0, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(5);

    Band& pied = g.footer();
    double p = 3;
    // The total is the difference stored with the rectificatif, not the sum of the printed lines.
    // It has the same value on each of its rows, so the footer can read it from whichever row is
    // current.
    const auto difference = [dec](const RenderContext& c) { return c.currency(q("MONTANTDIFFERENTIEL")).rounded(dec); };
    texte(pied, q("Total du rectificatif"), 100, p, 60).setBold(true);
    calcule(pied, [difference](const RenderContext& c) { return MontantToStr(difference(c)); }, 160, p, 35)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 5;
    auto& arrondi = texte(pied, q("\"Les règles d'arrondi sont effectuées conformément à la réglementation en vigueur\" "), 60, p, 135, 3.5);
    QFont italique = r->defaultFont();
    italique.setItalic(true);
    italique.setPointSizeF(7);
    arrondi.setFont(italique);
    arrondi.setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 6;
    // A rise is added to the mémoire, a fall reduced from it; every amount printed positive.
    const auto hausse = [difference](const RenderContext& c) { return difference(c) >= Currency(); };
    // A difference of zero counts as a rise and prints as 0.00 to add.
    calcule(pied, [hausse](const RenderContext& c) {
        return (hausse(c) ? q("- A ajouter au montant du mémoire n°  ") : q("- Réduction à apporter au mémoire n°  ")) +
               c.text(q("NUMERO"));
    }, 3, p, 150);
    calcule(pied, [hausse, difference](const RenderContext& c) {
        return MontantToStr(hausse(c) ? difference(c) : -difference(c));
    }, 160, p, 35).setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 5;
    calcule(pied, [hausse](const RenderContext& c) { return hausse(c) ? q("- Soit à payer ") : q("- Reste à payer "); }, 3, p, 150);
    calcule(pied, [difference, dec](const RenderContext& c) {
        // The previous total is that of the state the rectificatif started from. With 200.00
        // before and a difference of -37.50, this prints 162.50.
        return MontantToStr((c.currency(q("MONTANTPRECEDENT")) + difference(c)).rounded(dec));
    }, 160, p, 35).setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 5;
    calcule(pied, [hausse](const RenderContext& c) {
        return hausse(c) ? q("Si le mémoire initial a déjà été payé, il vous reste à payer un montant de ")
                         : q("Si le mémoire initial a déjà été payé, il vous sera restitué la somme de ");
    }, 3, p, 150);
    calcule(pied, [hausse, difference](const RenderContext& c) {
        return MontantToStr(hausse(c) ? difference(c) : -difference(c));
    }, 160, p, 35).setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 7;
    texte(pied, q("Les E.P.L.E. ne sont pas soumis à  la T.V.A."), 3, p, 190);
    p += 5;
    texte(pied, q("A payer à"), 3, p, 20);
    texte(pied, e.libelleComptable, 25, p, 80);
    texte(pied, q("A ") + e.ville.trimmed() + q(", le ") + o.dateTravail.toString(q("dd/MM/yyyy")), 110, p, 85);
    texte(pied, q("L' ordonnateur,"), 110, p + 4.5, 85);
    texte(pied, e.chef, 110, p + 9, 85);
    p += 15;
    texte(pied, q("La somme due est à verser dès réception à :"), 3, p, 100);
    texte(pied, e.libelleComptable, 105, p, 90).setBold(true);
    texte(pied, q("Soit"), 3, p + 4.5, 190);
    texte(pied, q("- Par chèque "), 3, p + 9, 190);
    texte(pied, q("- Par virement ") + revenues::CoordonneesBancaires(e, o.sepa), 3, p + 13.5, 190).setPointSize(8);
    const bool zone = o.zone == QLatin1Char('M') || o.zone == QLatin1Char('D');
    texte(pied, zone ? q("- En espèces à sa caisse sauf si la somme est égale ou supérieure à 300.00") : q("- En espèces à sa caisse"),
          3, p + 18, 190);
    p += 24;
    texte(pied, q("Pour tout renseignement sur le :"), 3, p, 190);
    texte(pied, q("- Calcul de la somme, contacter le service gestionnaire de l'établissement."), 3, p + 4.5, 190);
    texte(pied, q("- Moyen de règlement, contacter l'agent comptable."), 3, p + 9, 190);
    p += 15;
    // The sentence is split by hand over two texts 3.5 apart, so new wording must be cut again to
    // fit the width of 190.
    texte(pied, q("Le RECOUVREMENT des titres exécutoires est poursuivi jusqu'à opposition devant la juridiction "), 3, p, 190, 3.5)
        .setPointSize(7);
    texte(pied, q("compétente (article R 421-68 du code de l'éducation)."), 3, p + 3.5, 190, 3.5).setPointSize(7);
    texte(pied, q("Toute CONTESTATION sur le bien fondé d'une créance de nature administrative doit être portée, dans un délai de deux "),
          3, p + 8, 190, 3.5)
        .setPointSize(7);
    texte(pied, q("mois suivant sa notification, devant la juridiction administrative compétente (Décret 65-29 11/01/65)."), 3,
          p + 11.5, 190, 3.5)
        .setPointSize(7);
    // The last text ends at p + 15; with p at 90 the footer is 106 high. Lines added below need
    // more height here.
    pied.setHeight(p + 16);
    return r;
}

}  // namespace qor::pilvo::rectificatifs
