/*
 * Builds the printed mémoires: one document per mémoire for its client, and a landscape list of
 * the mémoires waiting for their document. TIdentiteEtablissement::Lire fetches the establishment,
 * whose fields become fixed texts while a report is being built; what comes from the rows is given
 * as functions that run later, when the report renders and a row is current.
 * CreerDocumentsMemoires lays its content on the page frame made by CreerDocumentClient. Both
 * reports group on MEMOIRE_ID, so the caller's dataset must deliver a mémoire's rows next to each
 * other. The builders do not call ControlesAvantImpression: running it beforehand is left to the
 * caller.
 */
#include "pilvo/revenues/memoire_documents.h"

#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;
using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// Decodes the literal as UTF-8, which the accented French texts and the € sign need.
QString q(const char* t) { return QString::fromUtf8(t); }

// The amount of the current row, rounded line by line before it is summed, so that totals match
// the printed amounts. With 2 decimals, three lines of 2 x 0.333 give 0.67 each and a total of
// 2.01, where rounding only the sum would give 2.00.
Currency montantLigne(const RenderContext& c, int decimales) {
    return c.currency(T("COUT_UNITAIRE")).multipliedBy(c.currency(T("NOMBRE"))).rounded(decimales);
}

// Returns the item by reference so that the caller can chain its bold, size or alignment on it.
report::TextualItem& texte(Band& b, const QString& t, double x, double y, double l, double h = 4.5) {
    return b.addText(t, QRectF(x, y, l, h));
}

// The function f is copied into the item and runs at rendering, after the builder has returned. It
// must therefore capture by value: a reference to a local of the builder would dangle.
template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double y, double l, double h = 4.5) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, y, l, h));
}

}  // namespace

TIdentiteEtablissement TIdentiteEtablissement::Lire(db::Connection& c, const QString& etablissementId) {
    // This local q hides the q() text helper for the rest of the function, which is why the texts
    // here go through T.
    auto q = db::OpenStatement(c,
                               T("SELECT ETABLISSEMENT_ID, PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, EMAIL, SIRET, "
                                 "CHEF_ETABLISSEMENT, LIBELLE_COMPTABLE, DOMICILIATION, RIB, IBAN, BIC FROM ETABLISSEMENTS "
                                 "WHERE ETABLISSEMENT_ID = :E"),
                               {{T("E"), etablissementId}});
    TIdentiteEtablissement e;
    // An unknown establishment yields an identity with its default fields, not an error; a caller
    // can recognise it by the id that was never filled.
    if (q->IsEmpty()) return e;
    const auto s = [&](const char* n) { return q->FieldByName(T::fromLatin1(n)).AsString(); };
    e.id = s("ETABLISSEMENT_ID");
    e.patronyme = s("PATRONYME");
    e.adresse1 = s("ADRESSE1");
    e.adresse2 = s("ADRESSE2");
    e.codePostal = s("CODE_POSTAL");
    e.ville = s("VILLE");
    e.email = s("EMAIL");
    // The SIRET is trimmed at reading because the document prints it as it is. The RIB and the
    // bank's label keep their blanks here and are trimmed where they are used.
    e.siret = s("SIRET").trimmed();
    e.chef = s("CHEF_ETABLISSEMENT");
    e.libelleComptable = s("LIBELLE_COMPTABLE");
    e.domiciliation = s("DOMICILIATION");
    e.rib = s("RIB");
    e.iban = s("IBAN");
    e.bic = s("BIC");
    return e;
}

// Two digits of the year, then the number padded to five: year 2024 and number 37 give "24C
// 50000037", and year 2005 starts with "05". The padding is a minimum width, so a number above
// 99999 is not cut but lengthens the reference.
QString ReferenceVirement(int annee, int numero) {
    return QStringLiteral("%1C 500%2").arg(annee % 100, 2, 10, QLatin1Char('0')).arg(numero, 5, 10, QLatin1Char('0'));
}

// The bank details for the payment line: label and RIB without SEPA, label, BIC and IBAN with it.
QString CoordonneesBancaires(const TIdentiteEtablissement& e, bool sepa) {
    if (!sepa) return e.domiciliation.trimmed() + T("   N°   ") + e.rib.trimmed();
    QStringList groupes;
    // Cuts the IBAN in groups of four up to 34 characters, the longest an IBAN can be; the last
    // group, at 32, holds two. Past the end mid() gives empty groups, so a 27-character IBAN
    // prints six groups of four, one of three, then two trailing blanks. The text is cut as
    // stored: blanks already inside it would shift the groups.
    for (int debut = 0; debut < 34; debut += 4) groupes << e.iban.mid(debut, debut == 32 ? 2 : 4);
    return e.domiciliation.trimmed() + T("     BIC : ") + e.bic + T("    ") + T(" IBAN : ") + T(" ") + groupes.join(QLatin1Char(' '));
}

// Returns the messages to show, and an empty list when nothing is lacking. The two bank checks
// exclude each other through sepa, while the SIRET check is independent, so at most two messages
// come back. Fields holding only blanks count as missing.
QStringList ControlesAvantImpression(const TIdentiteEtablissement& e, bool sepa, QChar zone) {
    QStringList l;
    if (sepa && (e.iban.trimmed().isEmpty() || e.bic.trimmed().isEmpty()))
        l << q("Renseignez l'IBAN et le BIC dans les paramètres établissement");
    if (!sepa && (e.rib.trimmed().isEmpty() || e.domiciliation.trimmed().isEmpty()))
        l << q("Renseignez le numéro et le libellé du compte dans les paramètres établissement");
    if (zone != QLatin1Char('E') && e.siret.trimmed().isEmpty())
        l << q("Renseignez le numéro SIRET de l'établissement dans les paramètres établissement");
    return l;
}

// The page frame of a client document: title, margins, font, data source and page head. It adds no
// group and no detail band, which are up to the caller.
std::unique_ptr<report::Report> CreerDocumentClient(db::Dataset& lignes, const TIdentiteEtablissement& e,
                                                    const TOptionsDocument& o, const TMiseEnPageDocument& m) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(m.titre);
    r->setDocumentName(m.nomDocument);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    Band& haut = r->addBand(BandKind::PageHeader);
    double y = 0;
    // On headed paper the establishment's lines are left out and the page numbers move to a
    // footer. The page header band stays, empty, and keeps its height so that the content starts
    // at the same place.
    if (!o.papierEntete) {
        // One line each, from the top.
        const auto ligne = [&](const QString& t) -> report::TextualItem& {
            auto& i = texte(haut, t, 3, y, 90);
            y += 4.5;
            return i;
        };
        ligne(e.patronyme).setBold(true);
        ligne(e.adresse1);
        ligne(e.adresse2);
        ligne(e.codePostal + T(" ") + e.ville);
        if (m.avecEmail) ligne(e.email);
        ligne(q("N° SIRET : ") + e.siret);
        haut.addSystem(report::SystemValue::PageNumber, QRectF(150, 0, 30, 4.5)).setPrefix(q("Page n° "));
        haut.addSystem(report::SystemValue::PageCount, QRectF(180, 0, 15, 4.5)).setPrefix(m.separateur);
    } else {
        Band& bas = r->addBand(BandKind::PageFooter);
        bas.addSystem(report::SystemValue::PageNumber, QRectF(150, 0, 20, 4.5)).setPrefix(q("Page n° "));
        bas.addSystem(report::SystemValue::PageCount, QRectF(170, 0, 20, 4.5)).setPrefix(m.separateur);
        bas.setHeight(5);
    }
    // Six lines of 4.5 take 27 with the e-mail, five take 22.5 without it. A line added above
    // needs these heights raised too.
    haut.setHeight(m.avecEmail ? 28 : 24);
    return r;
}

std::unique_ptr<report::Report> CreerDocumentsMemoires(db::Dataset& lignes, const TIdentiteEtablissement& e,
                                                       const TOptionsDocument& o) {
    auto r = CreerDocumentClient(lignes, e, o, {q("Aperçu avant impression des Documents Mémoires"), q("Documents memoires"), true, q("/")});
    const int dec = o.decimales;
    // Running total of a mémoire's lines, read back as the carried amount at the top of its
    // following pages. It is tied by name to the "memoire" group added just below, so both names
    // must change together.
    r->addSum(q("REPORTE"), [dec](const RenderContext& c) { return montantLigne(c, dec); }).resetOnGroup(q("memoire"));

    report::Group& g = r->addGroup(q("memoire"), q("MEMOIRE_ID"));
    g.setNewPage(true);
    // The head tells a mémoire's first page by pageNumber() == 1. Without this reset, a second
    // mémoire would open with the carried amount in place of its column titles.
    g.setResetPageNumbers(true);
    double y = 0;
    // The mémoire's own head: printed at its start and again at the top of each of its pages (the
    // page header comes before the group's first row, so it cannot show the mémoire).
    g.setReprintHeader(true);
    Band& tete = g.header();
    y = 0;
    auto& m1 = texte(tete, q("MENTIONS A PORTER"), 3, y, 60, 3.5);
    m1.setPointSize(6);
    auto& m2 = texte(tete, q("SUR VOTRE VIREMENT"), 3, y + 3.5, 60, 3.5);
    m2.setPointSize(6);
    // Year and id are copied because the function below runs at rendering, when the references e
    // and o may no longer be valid.
    const int annee = o.annee;
    const QString etabId = e.id;
    calcule(tete, [annee, etabId](const RenderContext& c) { return ReferenceVirement(annee, c.text(q("NUMERO")).toInt()) + T(" ") + etabId; },
            3, y + 7.5, 90)
        .setBold(true);
    texte(tete, q("A"), 100, y, 10);
    calcule(tete, [](const RenderContext& c) { return c.text(q("NOM")); }, 100, y + 4.5, 95).setBold(true);
    calcule(tete, [](const RenderContext& c) { return c.text(q("ADRESSE")); }, 100, y + 9, 95);
    calcule(tete, [](const RenderContext& c) { return c.text(q("CODE_POSTAL")) + T(" ") + c.text(q("VILLE")); }, 100, y + 13.5, 95);
    y += 22;
    calcule(tete, [](const RenderContext& c) { return q("MEMOIRE N° ") + c.text(q("NUMERO")); }, 3, y, 90).setBold(true);
    if (o.duplicata) texte(tete, q("DUPLICATA Certifié conforme à l'original"), 100, y, 95).setBold(true);
    texte(tete, q("Doit à ") + e.patronyme, 3, y + 6, 190);
    calcule(tete, [](const RenderContext& c) { return q("Réf. client         : ") + c.text(q("REFERENCE")); }, 3, y + 12, 120);
    calcule(tete, [](const RenderContext& c) { return q("Réf. commande : ") + c.text(q("COMMANDE")); }, 3, y + 16.5, 120);
    calcule(tete, [](const RenderContext& c) { return q("Réf. service       : ") + c.text(q("SERVICEMEMOIRE")); }, 3, y + 21, 120);
    // The service code and the client identifier print only for a mémoire flagged "O", whatever
    // its case or surrounding blanks. Otherwise their places stay blank and the rest of the head
    // does not move.
    const auto demat = [](const RenderContext& c) { return c.text(q("DEMATERIALISE")).trimmed().toUpper() == QLatin1String("O"); };
    calcule(tete, [demat](const RenderContext& c) { return demat(c) ? q("Code  : ") + c.text(q("SERVICECODEMEMOIRE")) : QString(); },
            125, y + 21, 70);
    calcule(tete, [demat](const RenderContext& c) { return demat(c) ? q("Identifiant client : ") + c.text(q("IDENTIFIANT")) : QString(); },
            3, y + 25.5, 120);
    y += 31;
    // The column titles on a mémoire's first page, the amount carried on the next ones.
    const char* const titres[] = {"PRESTATION", "NOMBRE", "PRIX UNITAIRE", "MONTANT"};
    const double xs[] = {3, 100, 130, 165};
    const double ls[] = {95, 28, 33, 30};
    for (int k = 0; k < 4; ++k) {
        const QString t = q(titres[k]);
        // Titles and carried amount share the same row of the head: each item renders an empty
        // text on the pages that belong to the other.
        calcule(tete, [t](const RenderContext& c) { return c.pageNumber() == 1 ? t : QString(); }, xs[k], y, ls[k]).setBold(true);
    }
    calcule(tete, [](const RenderContext& c) { return c.pageNumber() == 1 ? QString() : q("Report"); }, 3, y, 60).setBold(true);
    calcule(tete, [](const RenderContext& c) {
        return c.pageNumber() == 1 ? QString() : MontantToStr(c.carriedIn(q("REPORTE")));
    }, 165, y, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    // At this point y is 22 + 31 = 53, the row of the titles, so the head is 60 high.
    tete.setHeight(y + 7);

    // ---- one line per service ----
    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("PRESTATION")); }, 3, 0, 95);
    // A line without a unit cost serves as plain text: its quantity, price and amount stay blank,
    // and it adds zero to the carried total.
    const auto avecCout = [](const RenderContext& c) { return !c.currency(q("COUT_UNITAIRE")).isZero(); };
    calcule(ligne, [avecCout](const RenderContext& c) {
        return avecCout(c) ? c.currency(q("NOMBRE")).toString(3) + T(" *") : QString();
    }, 100, 0, 28).setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [avecCout](const RenderContext& c) {
        return avecCout(c) ? MontantToStr(c.currency(q("COUT_UNITAIRE"))) + T(" =") : QString();
    }, 130, 0, 33).setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A quantity of zero on a priced line still shows the quantity and the price, but no amount.
    calcule(ligne, [avecCout, dec](const RenderContext& c) {
        return avecCout(c) && !c.currency(q("NOMBRE")).isZero() ? MontantToStr(montantLigne(c, dec)) : QString();
    }, 165, 0, 30).setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(5);

    // ---- the foot of a mémoire ----
    Band& pied = g.footer();
    double p = 3;
    texte(pied, q("Montant net à payer"), 100, p, 60, 5).setBold(true);
    // The net comes from the stored MONTANTMEMOIRE, not from the sum of the lines. The sentence
    // "La somme de" further down reads the same field with the same rounding, so the two figures
    // of the foot agree; keep them alike.
    auto& net = calcule(
        pied, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANTMEMOIRE")).rounded(dec)); }, 160, p, 35, 5);
    net.setBold(true);
    net.setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 5;
    auto& arrondi = texte(pied, q("\"Les règles d'arrondi sont effectuées conformément à la réglementation en vigueur\" "), 60, p, 135, 3.5);
    QFont italique = r->defaultFont();
    italique.setItalic(true);
    italique.setPointSizeF(7);
    arrondi.setFont(italique);
    arrondi.setAlignment(Qt::AlignRight | Qt::AlignTop);
    p += 6;
    texte(pied, q("Les E.P.L.E. ne sont pas soumis à  la T.V.A."), 3, p, 190);
    p += 5;
    auto& titre = texte(pied, q("Titre exécutoire en application de l'article L252 A du livre des procédures fiscales, pris, émis et "
                                "rendu exécutoire conformément aux dispositions de l'article R421-68 du code de l'éducation."),
                        3, p, 190, 9);
    titre.setWordWrap(true);
    p += 11;
    // The date is the working date of the options, fixed when the report is built, not the day of
    // printing.
    texte(pied, q("A ") + e.ville.trimmed() + q(", le ") + o.dateTravail.toString(q("dd/MM/yyyy")), 100, p, 95);
    texte(pied, q("L' ORDONNATEUR,"), 100, p + 4.5, 95);
    texte(pied, e.chef, 100, p + 9, 95);
    p += 16;
    calcule(pied, [dec](const RenderContext& c) {
        return q("La somme de ") + c.currency(q("MONTANTMEMOIRE")).rounded(dec).toString(dec) + q(" € est à verser dès réception à :");
    }, 3, p, 190).setBold(true);
    texte(pied, e.libelleComptable, 3, p + 4.5, 190).setBold(true);
    texte(pied, q("Soit"), 3, p + 9, 190);
    texte(pied, q("- Par chèque"), 3, p + 13.5, 190);
    texte(pied, q("- Par virement ") + CoordonneesBancaires(e, o.sepa), 3, p + 18, 190);
    // Zones M and D get the cash sentence that states the 300.00 limit; any other zone gets the
    // short one.
    const bool zone = o.zone == QLatin1Char('M') || o.zone == QLatin1Char('D');
    texte(pied, zone ? q("- En espèces à sa caisse sauf si la somme est égale ou supérieure à 300.00") : q("- En espèces à sa caisse"),
          3, p + 22.5, 190);
    p += 29;
    texte(pied, q("Pour tout renseignement sur le :"), 3, p, 190);
    texte(pied, q("- Calcul de la somme, contacter le service gestionnaire de l'établissement."), 3, p + 4.5, 190);
    texte(pied, q("- Moyen de règlement, contacter l'agent comptable."), 3, p + 9, 190);
    p += 15;
    auto& petit1 = texte(pied, q("Le RECOUVREMENT des titres exécutoires est poursuivi jusqu'à opposition devant la juridiction "
                                 "compétente (article R 421-68 du code de l'éducation)."), 3, p, 190, 7);
    petit1.setWordWrap(true);
    petit1.setPointSize(7);
    auto& petit2 = texte(pied, q("Toute CONTESTATION sur le bien fondé d'une créance de nature administrative doit être portée, dans un "
                                 "délai de DEUX MOIS suivant sa notification, devant la juridiction administrative compétente "
                                 "(Décret 65-29 11/01/65)."), 3, p + 7, 190, 7);
    petit2.setWordWrap(true);
    petit2.setPointSize(7);
    // The steps of p add up to 90 here; the last text starts at 97 and is 7 high, so 105 holds it.
    // Moving a block of the foot means adjusting its step of p, and this height follows.
    pied.setHeight(p + 15);
    return r;
}

// The list's subtitle. An empty search leaves out the quoted part, as in "Client - Par Date - Du
// 01/01/2024 au 31/01/2024".
QString TTitreListeMemoires::Texte() const {
    QString t = selection;
    if (!recherche.isEmpty()) t += q(" \"") + recherche + q(" \"");
    return t + q(" - Par ") + tri + q(" - Du ") + du.toString(q("dd/MM/yyyy")) + q(" au ") + au.toString(q("dd/MM/yyyy"));
}

// Builds the list of waiting mémoires, one printed line per service, with a total per mémoire and
// a general one. The first column of the dataset must be MEMOIRE_ID, since the previous row is
// read by position.
std::unique_ptr<report::Report> CreerListeMemoires(db::Dataset& lignes, const TEntetePage& entete,
                                                   const TTitreListeMemoires& titre, int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des Mémoires en attente de document"), q("Memoires en attente"));
    Band& entetePage =
        AjouterEntetePage(*r, entete, q("Liste des mémoires en attente "), q("EXERCICE :"), TStyleEntete::AcademieDe);
    entetePage.addText(titre.Texte(), QRectF(0, 22, 280, 4.5)).setBold(true);
    entetePage.setHeight(28);
    const int dec = decimales;
    const bool parPrestation = titre.parPrestation;
    // A mémoire's total: by one service, the lines printed (only that service's); else its stored
    // total, counted once.
    const auto totalLigne = [dec, parPrestation](const RenderContext& c) {
        if (parPrestation) return montantLigne(c, dec);
        // MEMOIRE_ID is the rows' first column.
        const bool premiere = c.row() == 0 || c.source()->text(c.row() - 1, 0) != c.text(q("MEMOIRE_ID"));
        // The stored total is repeated on every row of a mémoire, so it counts on the first one
        // and the others add zero: three rows carrying 100.00 add 100.00, not 300.00. Rows of one
        // mémoire separated by another's would count it again.
        return premiere ? c.currency(q("MONTANTMEMOIRE")).rounded(dec) : Currency();
    };
    // The same function feeds both sums: this one runs over the whole list, the next restarts with
    // each mémoire. The general total is thus the sum of the mémoire totals in both modes.
    r->addSum(q("TOTAL"), totalLigne);
    r->addSum(q("TOTAL_MEMOIRE"), totalLigne).resetOnGroup(q("memoire"));
    struct Colonne {
        const char* titre;
        double x, l;
    };
    const Colonne colonnes[] = {{"N°", 0, 12},          {"Imputation", 12, 55},    {"Client", 67, 45},
                                {"Commande", 112, 35},  {"Date", 147, 20},         {"Prestations", 167, 50},
                                {"Coût unitaire", 217, 22}, {"Nombre", 239, 18},   {"Montant", 257, 25}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    for (const Colonne& c : colonnes) {
        auto& t = titres.addText(q(c.titre), QRectF(c.x, 0, c.l, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    // The mémoire's service reference prints under its order reference.
    auto& sousTitre = titres.addText(q("Service"), QRectF(112, 5, 35, 5));
    sousTitre.setBold(true);
    sousTitre.setFrame(report::Frame::all());
    titres.setHeight(11);
    report::Group& g = r->addGroup(q("memoire"), q("MEMOIRE_ID"));
    Band& ligne = r->addBand(BandKind::Detail);
    // The mémoire's own columns print on its first line only.
    const auto premiere = [](const RenderContext& c) {
        // Row 0 is tested first so that row -1 is never asked of the source. The test looks at
        // rows, not pages: a mémoire continuing on a new page does not repeat its number, client
        // or date there.
        return c.row() == 0 || c.source()->text(c.row() - 1, 0) != c.text(q("MEMOIRE_ID"));
    };
    calcule(ligne, [premiere](const RenderContext& c) { return premiere(c) ? c.text(q("MNUMERO")) : QString(); }, 0, 0, 12);
    calcule(ligne, [premiere](const RenderContext& c) {
        return premiere(c) ? c.text(q("SRCODE")) + T(" ") + c.text(q("DOCODE")) + T(" ") + c.text(q("ACCODE")) + T(" ") +
                                 c.text(q("COMPTE"))
                           : QString();
    }, 12, 0, 55);
    calcule(ligne, [premiere](const RenderContext& c) { return premiere(c) ? c.text(q("NOM")) : QString(); }, 67, 0, 45);
    calcule(ligne, [premiere](const RenderContext& c) { return premiere(c) ? c.text(q("COMMANDE")) : QString(); }, 112, 0, 35);
    calcule(ligne, [premiere](const RenderContext& c) {
        // An absent date is an invalid QDate, which prints as an empty text.
        return premiere(c) ? c.value(q("DATE_SAISIE")).toDate().toString(q("dd/MM/yyyy")) : QString();
    }, 147, 0, 20);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("PRESTATION")); }, 167, 0, 50);
    // Unlike the client document, the list also prints zero prices, quantities and amounts.
    calcule(ligne, [](const RenderContext& c) { return MontantToStr(c.currency(q("COUT_UNITAIRE"))); }, 217, 0, 22)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [](const RenderContext& c) { return c.currency(q("NOMBRE")).toString(3); }, 239, 0, 18)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(montantLigne(c, dec)); }, 257, 0, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);
    Band& pied = g.footer();
    // Placed at 112, under the "Service" subtitle of the column heads; moving one means moving the
    // other.
    calcule(pied, [](const RenderContext& c) { return c.text(q("SERVICEMEMOIRE")); }, 112, 0, 55);
    texte(pied, q("Total :"), 217, 0, 30).setBold(true);
    // Unless the list is by one service, this is the stored total, so it need not equal the sum of
    // the line amounts printed above it.
    auto& total = calcule(pied, [](const RenderContext& c) { return MontantToStr(c.variable(q("TOTAL_MEMOIRE"))); },
                          257, 0, 25);
    total.setBold(true);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    pied.setHeight(6);
    Band& fin = r->addBand(BandKind::Summary);
    texte(fin, q("Total mémoires :"), 200, 2, 45).setBold(true);
    // The addends are already rounded to the same decimals, so this rounding leaves the total
    // unchanged.
    auto& general = fin.addComputed([dec](const RenderContext& c) { return ComputedValue(MontantToStr(c.variable(q("TOTAL")).rounded(dec))); },
                                    QRectF(247, 2, 35, 5));
    general.setBold(true);
    general.setAlignment(Qt::AlignRight | Qt::AlignTop);
    fin.setHeight(8);
    return r;
}

}  // namespace qor::pilvo::revenues
