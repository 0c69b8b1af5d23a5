/*
 * Builds the printed documents of the supply module: the parameter list, the article list, the
 * supplier's order form and the internal supply sheet. A builder lays out bands with fixed
 * positions in millimetres and attaches callbacks, which read the current dataset row when the
 * report is rendered, after the builder has returned. Callbacks therefore capture by value or
 * through shared pointers, and what varies between rows is mostly text, not position. The order
 * form and the supply sheet share their header, totals, signature and page footer helpers. The
 * last functions render numbered copies of the sheet and merge their pages into one document.
 */
#include "pilvo/supply_orders/supply_reports.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/tools.h"
#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::supply_orders {

using report::Band;
using report::BandKind;

namespace {

// Equals the sum of kSlots (20 + 65 + 50 + 25 + 15 + 15 = 190), so a section's title frame spans
// exactly its six slots; change them together.
constexpr double kLargeur = 190;

// Every section prints in six slots of fixed widths; each names the headings of the slots it fills
// (LireEditionParametres puts each value in its slot).
const double kSlots[6] = {20, 65, 50, 25, 15, 15};

// A null entry in titres would read as an empty heading, but the table spells out all six, in the
// order of kSlots.
struct Section {
    const char* titre;
    const char* titres[6];
};

// The sections in the order of LireEditionParametres' SECTION.
const std::vector<Section>& sections() {
    // Indexed by SECTION - 1, so the order matters: SECTION 7 takes entry 6, "Séries". The
    // callbacks test for 1 to 8 by hand, and a new section needs that bound raised as well as an
    // entry here.
    static const std::vector<Section> s{
        {"Points de livraison", {"", "", "", "", "", ""}},
        {"Messages", {"", "", "", "", "", ""}},
        {"Signataires", {"", "Nom", "Grade", "", "", ""}},
        {"Destinataires", {"", "", "", "", "", ""}},
        {"Taux de TVA", {"", "", "", "", "", ""}},
        {"Opérations particulières", {"Code", "Libellé", "Montant", "Commentaire", "", ""}},
        {"Séries", {"Code", "Libellé", "Signataires", "Nb. ex.", "Avec eng.", "Date liv."}},
        {"Codes Services", {"Code", "Libellé", "", "", "", ""}},
    };
    return s;
}

// Text that is not a number gives 0, which falls outside 1 to 8: the headings then stay blank and
// the row's values print without any section-specific formatting.
int section(const report::RenderContext& c) { return c.text(QStringLiteral("SECTION")).toInt(); }

// The common start of the four reports. The 6.35 mm margins (a quarter inch) leave 197.3 mm across
// a portrait A4 page, which is why the widest bands stop at 197.
std::unique_ptr<report::Report> nouveau(const QString& document, const QString& apercu) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    return r;
}

}  // namespace

// Text that cannot be parsed, empty text included, prints as "0.00%" instead of being left blank;
// "5.5" gives "5.50%".
QString TexteTauxPourcent(const QString& taux) {
    const auto c = Currency::parseDecimal(taux.trimmed());
    return (c ? c->toString(2) : QStringLiteral("0.00")) + QStringLiteral("%");
}

// Expects rows with SECTION and the values C1 to C6. One detail band serves all the sections, so
// their differences are decided inside the callbacks from the section number, while the group
// header supplies the title and headings.
std::unique_ptr<report::Report> CreerEtatParametres(db::Dataset& lignes, const TEntetePage& entete) {
    auto r = nouveau(QStringLiteral("Parametres approvisionnement"),
                     QStringLiteral("Aperçu avant impression des paramètres approvisionnement"));
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    AjouterEntetePage(*r, entete, QStringLiteral("Liste des paramètres approvisionnement"), QStringLiteral("EXERCICE : "),
                      TStyleEntete::AcademieDe);
    report::Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    g.setKeepTogether(true);
    // A section that runs over a page break gets its title and headings again, since the columns
    // of the next page could not be read without them.
    g.setReprintHeader(true);
    Band& tete = g.header();
    auto& titre = tete.addComputed(
        [](const report::RenderContext& c) {
            // The range test protects the vector access: SECTION 0 or 9 yields an empty title
            // instead of reading outside the table.
            const int s = section(c);
            return report::ComputedValue(s >= 1 && s <= 8 ? QString::fromUtf8(sections()[s - 1].titre) : QString());
        },
        QRectF(0, 3, kLargeur, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    titre.setFrame(report::Frame::all());
    // The headings of the section's slots.
    double xt = 0;
    // The index k is captured by value because the callbacks run at rendering, long after the loop
    // has ended.
    for (int k = 0; k < 6; ++k) {
        auto& t = tete.addComputed(
            [k](const report::RenderContext& c) {
                const int s = section(c);
                return report::ComputedValue(s >= 1 && s <= 8 ? QString::fromUtf8(sections()[s - 1].titres[k]) : QString());
            },
            QRectF(xt, 9, kSlots[k], 5));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        xt += kSlots[k];
    }
    // The title ends at 3 + 6 = 9 and the headings at 9 + 5 = 14, which leaves 1 mm before the
    // first row.
    tete.setHeight(15);

    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    for (int k = 0; k < 6; ++k) {
        const double largeur = kSlots[k];
        // Fields count from 1 and slots from 0, so the tests on k below are one less than the
        // field number: k == 1 is C2, the rate of section 5.
        const QString champ = QStringLiteral("C%1").arg(k + 1);
        auto& item = ligne.addComputed(
            [champ, k](const report::RenderContext& c) {
                const int s = section(c);
                QString v = c.text(champ);
                if (s == 5 && k == 1) v = TexteTauxPourcent(v);
                // A special operation's amount and comment have items of their own, below.
                if (s == 6 && (k == 2 || k == 3)) v.clear();
                // Flags of the "Séries" section, C5 and C6, print as tick boxes. Anything other
                // than "O", an empty value included, gives an unticked box.
                if (s == 7 && (k == 4 || k == 5)) v = v == QLatin1String("O") ? QStringLiteral("[X]") : QStringLiteral("[ ]");
                return report::ComputedValue(v);
            },
            QRectF(x + 1, 0.5, largeur - 2, 4.5));
        item.setWordWrap(true);
        item.setStretch(true);
        // The fourth slot is right-aligned for the number of copies in "Séries". Alignment belongs
        // to the item and not to the row, which is why the comment of section 6 cannot use this
        // slot's item.
        if (k == 3) item.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += largeur;
    }
    // A special operation's amount, right-aligned in the third slot, and its comment over the last
    // three, which the section leaves free.
    const double xMontant = kSlots[0] + kSlots[1], xCommentaire = xMontant + kSlots[2];
    // This item lies over the third slot's own item. It is empty outside section 6, and the other
    // is cleared inside it, so the two never print on top of each other. An amount that cannot be
    // parsed prints as a zero amount.
    auto& montant = ligne.addComputed(
        [](const report::RenderContext& c) {
            return report::ComputedValue(section(c) == 6 ? MontantToStr(Currency::parseDecimal(c.text(QStringLiteral("C3")))
                                                                            .value_or(Currency()))
                                                         : QString());
        },
        QRectF(xMontant + 1, 0.5, kSlots[2] - 2, 4.5));
    montant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& commentaire = ligne.addComputed(
        [](const report::RenderContext& c) {
            return report::ComputedValue(section(c) == 6 ? c.text(QStringLiteral("C4")) : QString());
        },
        QRectF(xCommentaire + 1, 0.5, kSlots[3] + kSlots[4] + kSlots[5] - 2, 4.5));
    commentaire.setWordWrap(true);
    commentaire.setStretch(true);
    ligne.setHeight(5.5);
    return r;
}

// Column titles and row values are created in the same loop from one list of widths, which keeps
// them aligned. The widths add up to 60 + 35 + 40 + 30 + 25 = 190.
std::unique_ptr<report::Report> CreerEtatArticles(db::Dataset& articles, const TEntetePage& entete) {
    auto r = nouveau(QStringLiteral("Liste des articles"), QStringLiteral("Aperçu avant impression des Articles"));
    r->setDataSource(std::make_unique<report::DatasetSource>(articles));
    AjouterEntetePage(*r, entete, QStringLiteral("Liste des articles"), QStringLiteral("EXERCICE : "), TStyleEntete::AcademieDe);
    const std::vector<std::pair<QString, double>> colonnes{{QStringLiteral("Nom"), 60},
                                                           {QStringLiteral("Référence"), 35},
                                                           {QStringLiteral("Unité"), 40},
                                                           {QStringLiteral("Prix unitaire"), 30},
                                                           {QStringLiteral("Tva (%)"), 25}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    int k = 0;
    for (const auto& [titre, largeur] : colonnes) {
        auto& t = titres.addText(titre, QRectF(x, 0, largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        // The switch follows the order of colonnes by position, so moving or inserting a column
        // there means renumbering the cases, and the alignment test on k below. The default case
        // is the last column, the rate.
        auto& item = ligne.addComputed(
            [k](const report::RenderContext& c) {
                switch (k) {
                    case 0: return report::ComputedValue(c.text(QStringLiteral("LIBELLE")));
                    case 1: return report::ComputedValue(c.text(QStringLiteral("REFERENCE")));
                    case 2: return report::ComputedValue(c.text(QStringLiteral("UNITE")));
                    case 3: {
                        // The list's display text is already an amount; a plain decimal is formatted.
                        const QString prix = c.text(QStringLiteral("PRIX_UNITAIRE"));
                        const auto valeur = Currency::parseDecimal(prix);
                        return report::ComputedValue(valeur ? MontantToStr(*valeur) : prix);
                    }
                    default: {
                        // A rate prints with two decimals whatever the year's amounts take; zero, or
                        // none, prints "0".
                        const auto taux = Currency::parseDecimal(c.text(QStringLiteral("TAUX")));
                        return report::ComputedValue(taux && !taux->isZero() ? formatAmount(*taux, 2) : QStringLiteral("0"));
                    }
                }
            },
            QRectF(x + 1, 0.5, largeur - 2, 4.5));
        item.setWordWrap(true);
        item.setStretch(true);
        if (k >= 3) item.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += largeur;
        ++k;
    }
    titres.setHeight(7);
    ligne.setHeight(5.5);
    return r;
}

// The last day an order form is valid. "O" gives 15 February after the year exercice, "R" 15
// February of that year, and other values 45 days from the edition date without passing 31
// December. For 2024, an edition on 1 March gives 15 April 2024, while 1 December would reach 15
// January 2025 and is cut to 31 December 2024. An invalid edition date gives an invalid result in
// that last case, so both callers replace it with dateTravail first.
QDate DateValiditeBon(const QString& anticipe, const QDate& edition, int exercice) {
    if (anticipe == QLatin1String("O")) return QDate(exercice + 1, 2, 15);
    if (anticipe == QLatin1String("R")) return QDate(exercice, 2, 15);
    return std::min(edition.addDays(45), QDate(exercice, 12, 31));
}

// Splits the IBAN into groups of four for reading, the last one shorter if need be: 27 characters
// give six groups of four and one of three. Input beyond 34 characters, the longest IBAN the
// standard allows, is dropped. Spaces inside the input count as characters, so it is expected
// without them; empty input stays empty.
QString TexteIban(const QString& iban) {
    const QString t = iban.trimmed().left(34);
    QStringList groupes;
    for (int k = 0; k < t.size(); k += 4) groupes << t.mid(k, 4);
    return groupes.join(QLatin1Char(' '));
}

namespace {

using Texte = std::function<QString(const report::RenderContext&)>;

// Wraps a text callback as a computed item and returns the item, so that callers can go on to set
// its alignment or wrapping. The callback is moved into the item and must own what it uses,
// because it outlives the builder's local variables.
report::ComputedItem& texte(Band& b, Texte f, const QRectF& r, bool gras = false) {
    auto& i = b.addComputed([f = std::move(f)](const report::RenderContext& c) { return report::ComputedValue(f(c)); }, r);
    i.setBold(gras);
    return i;
}

// Trimming makes a field of blanks count as empty, which the isEmpty tests below rely on, and lets
// flags such as "O" be compared directly even when padded.
QString champ(const report::RenderContext& c, const char* nom) { return c.text(QString::fromLatin1(nom)).trimmed(); }

QString montant(const report::RenderContext& c, const char* nom) {
    return MontantToStr(c.currency(QString::fromLatin1(nom)));
}

// Formats the quantity with two decimals and a space between thousands: "-1234567.50" becomes "-1
// 234 567.50".
QString quantite(const report::RenderContext& c) {
    const QString q = c.currency(QStringLiteral("Quantite")).toString(2);
    // Thousands grouped as the amounts are.
    const int point = q.indexOf(QLatin1Char('.'));
    QString entier = q.left(point);
    // The sign is set aside while grouping; otherwise "-123", four characters long, would get a
    // space after its minus.
    const bool negatif = entier.startsWith(QLatin1Char('-'));
    if (negatif) entier.remove(0, 1);
    // Works from right to left so that an insertion does not shift the positions still to come:
    // "1234567" takes a space at 4, then at 1, and the loop stops at -2. Stopping at k > 0 avoids
    // a leading space for "123".
    for (int k = entier.size() - 3; k > 0; k -= 3) entier.insert(k, QLatin1Char(' '));
    return (negatif ? QStringLiteral("-") : QString()) + entier + q.mid(point);
}

// A zero rate prints as a bare "0", other rates with two decimals: 5.5 gives "5.50".
QString taux(const report::RenderContext& c) {
    const Currency t = c.currency(QStringLiteral("Taux_TVA"));
    return t.isZero() ? QStringLiteral("0") : t.toString(2);
}

// Both sets of widths add up to 197, the right edge of the supplier box and of the totals. The
// sheet's columns are narrower to make room for its additional "Total HT" column.
const double kColonnes[7] = {55, 20, 25, 20, 25, 15, 37};
const double kColonnesFiche[8] = {50, 18, 22, 18, 22, 22, 13, 32};

// The establishment block of both documents' headers: the main budget's line and "B. annexe : " for a
// budget annex, the name, address and contacts in a frame, the order form's SIRET below it. Letterhead
// paper hides the block; the SIRET only in zone 'T'. Returns the height used.
double blocEtablissement(Band& h, const TEntetePage& e, const TCoordonneesEtablissement& c, bool lettre, bool siret) {
    constexpr double kLigne = 4.5;
    // Without a budget annex the frame takes seven lines: y goes from 1 to 32.5, then to 33.5
    // after the box, and a SIRET line brings the result to 38. An annex adds one line, giving
    // 42.5. On letterhead paper the SIRET alone gives 5.5.
    double y = 1;
    if (!lettre) {
        if (c.annexe) {
            h.addText(c.budgetPrincipal, QRectF(2, y, 91, kLigne));
            y += kLigne;
        }
        h.addText(c.annexe ? QStringLiteral("B. annexe : ") + e.patronyme : e.patronyme, QRectF(2, y, 91, kLigne)).setBold(true);
        y += kLigne;
        // Empty address or contact fields keep their line, so the height of the block depends on
        // the options and not on how completely the establishment is filled in.
        const QStringList lignes{e.adresse1,
                                 e.adresse2,
                                 e.codePostal + QLatin1Char(' ') + e.ville,
                                 QStringLiteral("Téléphone : ") + c.telephone,
                                 QStringLiteral("Fax          : ") + c.telecopie,
                                 QStringLiteral("Email  :") + c.email};
        for (const QString& l : lignes) {
            h.addText(l, QRectF(2, y, 91, kLigne));
            y += kLigne;
        }
        // The frame comes after the lines because its height is known only once they are placed.
        h.addBox(QRectF(0, 0, 95, y + 0.5));
        y += 1;
    }
    if (siret && !(lettre && c.zone == QLatin1Char('T'))) {
        h.addText(QStringLiteral("N° SIRET : ") + TexteSiret(c.siret), QRectF(0, y, 95, kLigne));
        y += kLigne;
    }
    return y;
}

// The supplier box: name, address, identifier and e-mail.
void blocFournisseur(Band& h, double y) {
    h.addBox(QRectF(105, y, 92, 34));
    h.addText(QStringLiteral("Références Fournisseur"), QRectF(107, y + 1, 88, 5)).setBold(true);
    texte(h, [](const auto& c) { return champ(c, "Raison_sociale"); }, QRectF(107, y + 6, 88, 4.5), true);
    texte(h, [](const auto& c) { return champ(c, "Adresse1"); }, QRectF(107, y + 10.5, 88, 4.5));
    texte(h, [](const auto& c) { return champ(c, "Adresse2"); }, QRectF(107, y + 15, 88, 4.5));
    texte(h, [](const auto& c) { return champ(c, "Code_Postal") + QLatin1Char(' ') + champ(c, "Ville"); },
          QRectF(107, y + 19.5, 88, 4.5));
    texte(h, [](const auto& c) { return QStringLiteral("Identifiant :") + champ(c, "Identifiant"); }, QRectF(107, y + 24, 88, 4.5));
    texte(h, [](const auto& c) { return champ(c, "MailFour"); }, QRectF(107, y + 28.5, 88, 4.5));
}

// "N° Client :", "A l'attention de " (without a contact, nothing), and the service code line.
double blocClient(Band& h, double y) {
    texte(h, [](const auto& c) { return QStringLiteral("N° Client :") + champ(c, "Reference_Client"); }, QRectF(0, y, 95, 4.5));
    texte(
        h,
        [](const auto& c) {
            const QString contact = champ(c, "Contact");
            return contact.isEmpty() ? QString() : QStringLiteral("A l'attention de ") + contact;
        },
        QRectF(0, y + 4.5, 95, 4.5));
    texte(
        h,
        [](const auto& c) {
            const QString code = champ(c, "CodeService");
            return code.isEmpty() ? QString()
                                  : QStringLiteral("CODE SERVICE :") + code + QLatin1Char(' ') + champ(c, "LibelleService");
        },
        QRectF(0, y + 9, 95, 4.5));
    return y + 13.5;
}

// A title too long for its column takes two lines of the 8 mm frame.
void titresColonnes(Band& h, const std::vector<std::pair<const char*, double>>& colonnes, double y) {
    double x = 0;
    for (const auto& [titre, largeur] : colonnes) {
        auto& t = h.addText(QString::fromUtf8(titre), QRectF(x, y, largeur, 8));
        t.setBold(true);
        t.setWordWrap(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        x += largeur;
    }
}

// The totals over the group: HT and VAT only when some VAT was charged.
void totaux(Band& p, bool masquerNonChiffre) {
    // Makes one callback per total line. The inner lambda copies what it needs, because it runs
    // after this function has returned; the char pointers stay valid as they point to string
    // literals.
    const auto ligne = [masquerNonChiffre](const char* libelle, const char* variable, bool toujours) {
        return [=](const report::RenderContext& c) {
            if (masquerNonChiffre && champ(c, "ESTIME") == QLatin1String("O")) return QString();
            // The test is on the group's VAT total, not on a single line. When that total is zero,
            // H.T. and T.T.C. would be the same figure, so only the T.T.C. line is left.
            if (!toujours && c.variable(QStringLiteral("tva")).isZero()) return QString();
            return QString::fromUtf8(libelle) + QStringLiteral("  ") + MontantToStr(c.variable(QString::fromLatin1(variable)));
        };
    };
    texte(p, ligne("Total H.T.", "ht", false), QRectF(120, 2, 77, 5)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(p, ligne("Total T.V.A.", "tva", false), QRectF(120, 7, 77, 5)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(p, ligne("Total T.T.C.", "ttc", true), QRectF(120, 12, 77, 5), true).setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// Both texts stop at 115, short of the totals that begin at 120 in the same footer band.
void messageEtLivraison(Band& p) {
    texte(
        p,
        [](const auto& c) {
            const QString m = champ(c, "LibelleMessage");
            return m.isEmpty() ? QString() : QStringLiteral("Message : ") + m;
        },
        QRectF(0, 2, 115, 5));
    texte(
        p,
        [](const auto& c) {
            const QString m = champ(c, "Point");
            return m.isEmpty() ? QString() : QStringLiteral("Livraison : ") + m;
        },
        QRectF(0, 8, 115, 5));
}

void signatures(Band& p, double y) {
    texte(p, [](const auto& c) { return champ(c, "SignataireGrade1"); }, QRectF(0, y, 90, 5));
    texte(p, [](const auto& c) { return champ(c, "SignataireNOM1"); }, QRectF(0, y + 5, 90, 5), true);
    texte(p, [](const auto& c) { return champ(c, "SignataireGrade2"); }, QRectF(105, y, 90, 5));
    texte(p, [](const auto& c) { return champ(c, "SignataireNOM2"); }, QRectF(105, y + 5, 90, 5), true);
}

// "Fax : ", "Tél : " of the supplier and the page number, with the page count on the supply sheet.
void piedDePage(report::Report& r, bool avecTotal) {
    Band& bas = r.addBand(BandKind::PageFooter);
    texte(bas, [](const auto& c) { return QStringLiteral("Fax : ") + champ(c, "FaxFour"); }, QRectF(0, 1, 60, 5));
    texte(bas, [](const auto& c) { return QStringLiteral("Tél : ") + champ(c, "TelFour"); }, QRectF(60, 1, 60, 5));
    if (avecTotal) {
        // The number is right-aligned up to 187 and the count begins at 187 with its slash, so the
        // two items read as one text, such as "Page n° 1/3".
        auto& numero = bas.addSystem(report::SystemValue::PageNumber, QRectF(150, 1, 37, 5));
        numero.setPrefix(QStringLiteral("Page n° "));
        numero.setAlignment(Qt::AlignRight | Qt::AlignTop);
        bas.addSystem(report::SystemValue::PageCount, QRectF(187, 1, 10, 5)).setPrefix(QStringLiteral("/"));
    } else {
        texte(bas, [](const auto& c) { return QStringLiteral("Page n° %1").arg(c.pageNumber()); }, QRectF(150, 1, 47, 5))
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    bas.setHeight(7);
}

// The names given here are looked up as text elsewhere: ht, tva and ttc by totaux, and lignes by
// the order form's footer. The groupe argument must be the name passed to addGroup, so that the
// figures start again from zero for each document.
void sommes(report::Report& r, const QString& groupe) {
    r.addSum(QStringLiteral("ht"), QStringLiteral("MontantHT")).resetOnGroup(groupe);
    r.addSum(QStringLiteral("tva"), QStringLiteral("MontantTva")).resetOnGroup(groupe);
    r.addSum(QStringLiteral("ttc"), QStringLiteral("MontantTTC")).resetOnGroup(groupe);
    r.addCount(QStringLiteral("lignes")).resetOnGroup(groupe);
}

}  // namespace

// Groups a 14-character SIRET as 3, 3, 3 and 5: "12345678901234" gives "123 456 789 01234". Any
// other length is returned trimmed but ungrouped.
QString TexteSiret(const QString& siret) {
    const QString s = siret.trimmed();
    if (s.size() != 14) return s;
    return s.left(3) + QLatin1Char(' ') + s.mid(3, 3) + QLatin1Char(' ') + s.mid(6, 3) + QLatin1Char(' ') + s.mid(9);
}

// Cuts the RIB into its bank, branch, account and key parts of 5, 5, 11 and 2 characters, 23 in
// all; anything after them is not printed. Zone 'E' and an empty RIB skip the grouping, so an
// empty value does not become a string of spaces.
QString TexteRib(const QString& rib, QChar zone) {
    const QString r = rib.trimmed();
    if (zone == QLatin1Char('E') || r.isEmpty()) return r;
    return r.left(5) + QLatin1Char(' ') + r.mid(5, 5) + QLatin1Char(' ') + r.mid(10, 11) + QLatin1Char(' ') + r.mid(21, 2);
}

// Prints one order form per REGROUP_ID, so supply orders that share this value come out on the
// same form. Rows supply both the order lines and the header and footer fields.
std::unique_ptr<report::Report> CreerBonCommande(db::Dataset& bons, const TEntetePage& entete,
                                                 const TOptionsBonCommande& options) {
    auto r = nouveau(QStringLiteral("Bon de commande"),
                     QStringLiteral("Aperçu avant impression des Documents Approvisionnements"));
    r->setDataSource(std::make_unique<report::DatasetSource>(bons));
    // One copy of the map is shared by the callbacks that use it, so it outlives the options
    // argument and copying a callback copies just a pointer.
    const auto references = std::make_shared<std::map<long long, QString>>(options.references);
    // The result begins with one filler character, the space put before NUMERO here. The title
    // prints it as is, while the "Engagement juridique" line removes it with mid(1). Entries in
    // options.references must begin with such a character too, or that line loses the first
    // character of the number.
    const auto reference = [references](const report::RenderContext& c) {
        const auto it = references->find(c.value(QStringLiteral("REGROUP_ID")).toLongLong());
        return it == references->end() ? QStringLiteral(" ") + champ(c, "NUMERO") : it->second;
    };
    const TEntetePage e = entete;
    const bool lettre = options.papierEntete;
    const QChar zone = options.etablissement.zone;

    report::Group& g = r->addGroup(QStringLiteral("bon"), QStringLiteral("REGROUP_ID"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    sommes(*r, QStringLiteral("bon"));

    Band& h = g.header();
    const double bas = blocEtablissement(h, e, options.etablissement, lettre, true);
    texte(
        h,
        [e](const auto& c) {
            // An order without a valid edition date is dated with the working date of the page
            // header data; the validity date in the footer makes the same substitution, so the two
            // agree.
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("Date : ") + e.Date(d.isValid() ? d : e.dateTravail);
        },
        QRectF(110, 0, 80, 6));
    texte(
        h,
        [reference](const auto& c) {
            return QStringLiteral("Engagement juridique n° :  ") + champ(c, "CodeSerie") + QStringLiteral(" - ") +
                   reference(c).mid(1) + QStringLiteral(" / ") + champ(c, "NumeroFournisseur");
        },
        QRectF(110, 7, 87, 6));
    texte(
        h,
        [reference](const auto& c) {
            return QStringLiteral("BON DE COMMANDE N° ") + champ(c, "CodeSerie") + QStringLiteral(" - ") + reference(c);
        },
        QRectF(110, 14, 87, 7), true);
    if (options.duplicata)
        h.addText(QStringLiteral("DUPLICATA Certifié conforme à l'original"), QRectF(110, 21, 87, 6)).setBold(true);
    blocFournisseur(h, 28);
    // The client lines start below the establishment block, but never above 28, where the supplier
    // box begins. With the SIRET and no annex, bas is 38, so they run from 39 to 52.5.
    const double client = blocClient(h, std::max(bas + 1, 28.0));
    // The column titles go below whichever ends lower, the client lines or the supplier box at 62.
    // In the example above that gives 63, and the header is 72 mm high.
    const double y = std::max(client, 62.0) + 1;
    titresColonnes(h,
                   {{"Fournitures ou prestations", kColonnes[0]},
                    {"Unité", kColonnes[1]},
                    {"Votre référence", kColonnes[2]},
                    {"Quantité", kColonnes[3]},
                    {"Prix Unitaire", kColonnes[4]},
                    {"TVA (%)", kColonnes[5]},
                    {"Observations", kColonnes[6]}},
                   y);
    h.setHeight(y + 9);

    Band& detail = r->addBand(BandKind::Detail);
    double x = 0;
    // The cases follow the order of kColonnes and of the titles above; a column must be changed in
    // all three places, and in the right-alignment test for 3 to 5.
    for (int k = 0; k < 7; ++k) {
        Texte f;
        switch (k) {
            case 0: f = [](const auto& c) { return champ(c, "Article"); }; break;
            case 1: f = [](const auto& c) { return champ(c, "Unite"); }; break;
            case 2: f = [](const auto& c) { return champ(c, "Reference"); }; break;
            case 3: f = quantite; break;
            case 4:
                // An order without prices ("Bon non chiffré") lets the supplier price it.
                f = [](const auto& c) {
                    return champ(c, "ESTIME") == QLatin1String("O") ? QStringLiteral("Votre Tarif") : montant(c, "PRIX_UNITAIRE");
                };
                break;
            case 5: f = taux; break;
            default: f = [](const auto& c) { return champ(c, "Observation"); }; break;
        }
        auto& i = texte(detail, f, QRectF(x + 1, 0.5, kColonnes[k] - 2, 4.5));
        if (k >= 3 && k <= 5) i.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += kColonnes[k];
    }
    detail.setHeight(5.5);

    Band& p = g.footer();
    // The footer's items at their designed places; a form of 17 to 39 lines moves them to the next page,
    // one inch below its top.
    const auto decale = std::make_shared<double>(0);
    constexpr double kHauteur = 112;
    // Runs before each footer prints and goes through the band's items at that time, so it also
    // moves those added further down in this function.
    p.setBeforePrint([decale](report::BandEvent& ev) {
        const Currency n = ev.variable(QStringLiteral("lignes"));
        const bool seul = n >= Currency::fromUnits(17) && n <= Currency::fromUnits(39);
        // The top margin already supplies 6.35 mm of the inch, so the items move down by 25.4 -
        // 6.35 = 19.05 mm.
        const double voulu = seul ? 25.4 - 6.35 : 0;
        if (voulu != *decale) {
            // Moves by the difference and not by the full shift. A form of 20 lines moves the
            // items by 19.05; if the next has 5 lines they come back by 19.05, and if it has 30
            // they stay where they are.
            for (const auto& item : ev.band().items()) item->setRect(item->rect().translated(0, voulu - *decale));
            *decale = voulu;
        }
        // Taller than what is left after 17 lines: the band starts the next page.
        ev.band().setHeight(seul ? 200 : kHauteur);
    });
    totaux(p, true);
    messageEtLivraison(p);
    texte(
        p,
        [e](const auto& c) {
            // Goes with DateValiditeBon: for 2024, "O" allows delivery from 2 January 2025 with
            // validity to 15 February 2025, and "R" gives the same days in 2024.
            const QString a = champ(c, "anticipe");
            if (a == QLatin1String("R")) return QStringLiteral("LIVRAISON POSSIBLE DES LE ") + e.Date(QDate(e.exercice, 1, 2));
            if (a == QLatin1String("O"))
                return QStringLiteral("LIVRAISON POSSIBLE DES LE ") + e.Date(QDate(e.exercice + 1, 1, 2));
            return QString();
        },
        QRectF(0, 14, 115, 5), true);
    texte(
        p,
        [e](const auto& c) {
            // Despite its name, Date_Livraison is read as a flag here: the validity date prints
            // for "N" and is left out for any other value.
            if (champ(c, "Date_Livraison") != QLatin1String("N")) return QString();
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("DATE DE VALIDITE : ") +
                   e.Date(DateValiditeBon(champ(c, "anticipe"), d.isValid() ? d : e.dateTravail, e.exercice));
        },
        QRectF(0, 20, 115, 5), true);
    signatures(p, 28);
    const char* consignes[4] = {"- Une facture comportant des codes-fournitures doit être accompagnée d'une",
                                "liste donnant la signification des codes.",
                                "- Le taux, l'assiette et le montant de la T.V.A. doivent être précisés.",
                                "- Une facture établie manuellement doit être arrêtée en toutes lettres et signée."};
    for (int k = 0; k < 4; ++k) p.addText(QString::fromUtf8(consignes[k]), QRectF(0, 50 + 4.5 * k, 197, 4.5));
    auto& nb = p.addMemo(QStringLiteral("N.B. : Ne seront reconnues que les prestations exécutées ou les fournitures "
                                        "livrées à  partir de ce bon de commande dûment signé et numéroté."),
                         QRectF(0, 69, 197, 9));
    nb.setBold(true);
    const QString chorus = QStringLiteral("https://chorus-pro.gouv.fr");
    const int factures = options.nbFactures;
    // Bank data is any of the RIB, the domiciliation, the IBAN or the BIC.
    const auto banque = [](const report::RenderContext& c) {
        return !(champ(c, "RIB").isEmpty() && champ(c, "Domiciliation").isEmpty() && champ(c, "IBAN").isEmpty() &&
                 champ(c, "BIC").isEmpty());
    };
    // This item and the next three, at 80, 85, 90 and 95, form one text with three variants:
    // already paid (PAYE is "O"), bank data missing, bank data present. Without bank data, the
    // sentence that begins here ends at 90 with "Un relevé d'identité bancaire". Changing the
    // wording or the condition of one item means checking the other three.
    texte(
        p,
        [banque, factures](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O")) return QStringLiteral("Prière de fournir une facture acquittée");
            if (!banque(c))
                return QStringLiteral("Veuillez joindre à votre facture établie en %1 exemplaires").arg(factures);
            return QStringLiteral("Facture à établir en %1 exemplaires ").arg(factures);
        },
        QRectF(0, 80, 120, 5), true);
    texte(
        p,
        [chorus](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O")) return QStringLiteral("ou de la déposer sur Chorus Pro : ") + chorus;
            return QStringLiteral("ou à déposer sur Chorus Pro : ") + chorus;
        },
        QRectF(0, 85, 120, 5));
    texte(
        p,
        [banque](const auto& c) {
            // A paid order needs no transfer, so the bank lines and the bank box are left blank
            // for it.
            if (champ(c, "PAYE") == QLatin1String("O")) return QString();
            return banque(c) ? QStringLiteral("Vos coordonnées bancaires :") : QStringLiteral("Un relevé d'identité bancaire");
        },
        QRectF(0, 90, 120, 5), true);
    texte(
        p,
        [banque](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O") || !banque(c)) return QString();
            return QStringLiteral("Veuillez joindre un relevé d'identité bancaire (RIB).");
        },
        QRectF(0, 95, 120, 5));
    // The bank box: the supplier's name, then BIC and IBAN for a SEPA supplier, the domiciliation and the
    // RIB otherwise.
    texte(
        p,
        [banque, zone](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O") || !banque(c)) return QString();
            const QString nom = champ(c, "Raison_sociale") + QLatin1Char('\n');
            if (champ(c, "SEPA") == QLatin1String("O"))
                return nom + QStringLiteral("B.I.C. ") + champ(c, "BIC") + QStringLiteral("\nI.B.A.N. ") +
                       TexteIban(champ(c, "IBAN"));
            return nom + champ(c, "Domiciliation") + QLatin1Char('\n') + TexteRib(champ(c, "RIB"), zone);
        },
        QRectF(122, 83, 75, 15))
        .setWordWrap(true);
    p.setHeight(kHauteur);
    piedDePage(*r, false);
    return r;
}

// Prints one internal sheet per APPROVISIONNEMENT_ID, so orders merged on one order form still get
// separate sheets. It differs from the order form in showing line totals, budget lines and
// internal remarks, in leaving out the SIRET, and in keeping prices and totals even when ESTIME is
// "O".
std::unique_ptr<report::Report> CreerFicheAppro(db::Dataset& fiches, const TEntetePage& entete,
                                                const TOptionsBonCommande& options) {
    auto r = nouveau(QStringLiteral("Fiche approvisionnement"),
                     QStringLiteral("Aperçu avant impression des Documents Approvisionnements"));
    r->setDataSource(std::make_unique<report::DatasetSource>(fiches));
    const TEntetePage e = entete;
    report::Group& g = r->addGroup(QStringLiteral("fiche"), QStringLiteral("APPROVISIONNEMENT_ID"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    sommes(*r, QStringLiteral("fiche"));

    Band& h = g.header();
    const double bas = blocEtablissement(h, e, options.etablissement, options.papierEntete, false);
    texte(
        h,
        [e](const auto& c) {
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("Date : ") + e.Date(d.isValid() ? d : e.dateTravail);
        },
        QRectF(110, 0, 80, 6));
    texte(
        h,
        [](const auto& c) {
            return QStringLiteral("Engagement juridique n° :  ") + champ(c, "CodeSerie") + QStringLiteral(" - ") +
                   champ(c, "NUMERO") + QStringLiteral(" / ") + champ(c, "NumeroFournisseur");
        },
        QRectF(110, 7, 87, 6));
    texte(
        h,
        [](const auto& c) {
            return QStringLiteral("FICHE D'APPROVISIONNEMENT N°") + champ(c, "CodeSerie") + QStringLiteral(" - ") +
                   champ(c, "NUMERO");
        },
        QRectF(110, 14, 87, 7), true);
    // The copy number is fixed when the report is built, not at rendering, so differently numbered
    // copies need a report each. A copie of 0 prints no number.
    h.addText(QStringLiteral("Duplicata interne ") +
                  (options.copie > 0 ? QStringLiteral("  n° %1").arg(options.copie) : QString()),
              QRectF(110, 21, 87, 6));
    blocFournisseur(h, 28);
    double y = blocClient(h, std::max(bas + 1, 28.0));
    texte(h, [](const auto& c) { return QStringLiteral("Opération particulière : ") + champ(c, "CodeOperation"); },
          QRectF(0, y, 95, 4.5));
    // Leaves room for the operation line and stays below the supplier box. With an annex, the
    // client lines end at 52.5, so 57.5 gives way to 63; the titles then start at 69 and the
    // header is 78 mm high.
    y = std::max(y + 5, 63.0);
    // The order's budget lines, the first labelled.
    const auto imputations = std::make_shared<std::map<long long, QStringList>>(options.imputations);
    auto& lignes = texte(
        h,
        [imputations](const auto& c) {
            // An order without an entry, or with an empty list, prints nothing, not even the
            // label. Later budget lines are indented with spaces to sit roughly under the first.
            const auto it = imputations->find(c.value(QStringLiteral("APPROVISIONNEMENT_ID")).toLongLong());
            if (it == imputations->end() || it->second.isEmpty()) return QString();
            return QStringLiteral("Imputations : ") + it->second.join(QStringLiteral("\n               "));
        },
        QRectF(0, y, 197, 4.5));
    lignes.setWordWrap(true);
    lignes.setStretch(true);
    titresColonnes(h,
                   {{"Fournitures ou prestations", kColonnesFiche[0]},
                    {"Unité", kColonnesFiche[1]},
                    {"Votre référence", kColonnesFiche[2]},
                    {"Quantité", kColonnesFiche[3]},
                    {"Prix Unitaire", kColonnesFiche[4]},
                    {"Total HT", kColonnesFiche[5]},
                    {"TVA (%)", kColonnesFiche[6]},
                    {"Observations", kColonnesFiche[7]}},
                   y + 6);
    h.setHeight(y + 15);

    Band& detail = r->addBand(BandKind::Detail);
    double x = 0;
    // As on the order form, the cases follow the widths and the titles by position; here columns 3
    // to 6 are figures and right-aligned.
    for (int k = 0; k < 8; ++k) {
        Texte f;
        switch (k) {
            case 0: f = [](const auto& c) { return champ(c, "Article"); }; break;
            case 1: f = [](const auto& c) { return champ(c, "Unite"); }; break;
            case 2: f = [](const auto& c) { return champ(c, "Reference"); }; break;
            case 3: f = quantite; break;
            case 4: f = [](const auto& c) { return montant(c, "PRIX_UNITAIRE"); }; break;
            case 5: f = [](const auto& c) { return montant(c, "MontantHT"); }; break;
            case 6: f = taux; break;
            default: f = [](const auto& c) { return champ(c, "Observation"); }; break;
        }
        auto& i = texte(detail, f, QRectF(x + 1, 0.5, kColonnesFiche[k] - 2, 4.5));
        if (k >= 3 && k <= 6) i.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += kColonnesFiche[k];
    }
    detail.setHeight(5.5);

    Band& p = g.footer();
    totaux(p, false);
    messageEtLivraison(p);
    texte(
        p,
        [e](const auto& c) {
            return champ(c, "anticipe") == QLatin1String("R")
                       ? QStringLiteral("LIVRAISON POSSIBLE DES LE ") + e.Date(QDate(e.exercice, 1, 2))
                       : QString();
        },
        QRectF(0, 14, 115, 5), true);
    texte(
        p,
        [e](const auto& c) {
            if (champ(c, "Date_Livraison") != QLatin1String("N")) return QString();
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("DATE DE VALIDITE ") +
                   e.Date(DateValiditeBon(champ(c, "anticipe"), d.isValid() ? d : e.dateTravail, e.exercice));
        },
        QRectF(0, 20, 115, 5), true);
    signatures(p, 28);
    texte(p, [](const auto& c) { return QStringLiteral("Observations internes : ") + champ(c, "OPERATION"); },
          QRectF(0, 42, 197, 5));
    texte(
        p,
        [](const auto& c) {
            // The marks are independent and can add up: an order that is both unpriced and paid
            // prints "NON CHIFFREE PAYEE". Without any mark the label is left out too.
            QStringList marques;
            if (champ(c, "ESTIME") == QLatin1String("O")) marques << QStringLiteral("NON CHIFFREE");
            if (champ(c, "EMPORTE") == QLatin1String("O")) marques << QStringLiteral("EMPORTEE");
            if (champ(c, "PAYE") == QLatin1String("O")) marques << QStringLiteral("PAYEE");
            return marques.isEmpty() ? QString() : QStringLiteral("Commande  : ") + marques.join(QLatin1Char(' '));
        },
        QRectF(0, 47, 197, 5), true);
    texte(p, [](const auto& c) { return QStringLiteral("Destinataire interne ") + champ(c, "Destinataire"); },
          QRectF(0, 52, 197, 5));
    p.setHeight(58);
    piedDePage(*r, true);
    return r;
}

// Appends copies of the source's pages and leaves the source unchanged. The two must be different
// documents: the loop reads the source's page count at each turn, and it would keep growing if the
// pages were added to the same one.
void AjouterPages(report::Document& cible, const report::Document& source) {
    for (int k = 0; k < source.pageCount(); ++k) {
        report::Page page = source.page(k);
        for (report::Element& e : page.elements) {
            // Elements refer to fonts and images by their position in their own document's tables,
            // and the same position may hold something else in cible. Each valid index is
            // therefore exchanged for the one cible gives to the same font or image; a negative or
            // out-of-range index is kept as it is.
            if (e.font >= 0 && static_cast<std::size_t>(e.font) < source.fonts().size())
                e.font = static_cast<std::int16_t>(cible.fontIndex(source.fonts()[static_cast<std::size_t>(e.font)]));
            if (e.image >= 0 && static_cast<std::size_t>(e.image) < source.images().size())
                e.image = cible.addImage(source.images()[static_cast<std::size_t>(e.image)]);
        }
        cible.pages().push_back(std::move(page));
    }
}

// Renders copies de to a, both included, into one document. If de is greater than a, nothing is
// rendered and both the result and rapport are null, so callers must allow for that. Otherwise
// rapport receives the report of the first copy, and those of later copies are destroyed as the
// loop goes on.
std::shared_ptr<report::Document> ExemplairesFiche(db::Dataset& fiches, const TEntetePage& entete,
                                                   const TOptionsBonCommande& options, int de, int a,
                                                   std::unique_ptr<report::Report>& rapport) {
    // Cleared first so that an empty range does not leave the caller with a report from an earlier
    // call; the test at the end of the loop also needs it to be null.
    rapport.reset();
    std::shared_ptr<report::Document> copies;
    for (int n = de; n <= a; ++n) {
        // Works on a copy of the options so that the caller's copie keeps its value.
        TOptionsBonCommande o = options;
        o.copie = n;
        auto r = CreerFicheAppro(fiches, entete, o);
        const auto d = r->render();
        // The first rendering is duplicated instead of shared, so appending the following copies
        // does not alter the document that render returned.
        if (!copies)
            copies = std::make_shared<report::Document>(*d);
        else
            AjouterPages(*copies, *d);
        if (!rapport) rapport = std::move(r);
    }
    return copies;
}

// Starts at number 2, and exemplaires is the last number printed, not the count of copies: 4 gives
// copies 2, 3 and 4, while 1 or less gives a null document and a null rapport.
std::shared_ptr<report::Document> CopiesFiche(db::Dataset& fiches, const TEntetePage& entete,
                                              const TOptionsBonCommande& options, int exemplaires,
                                              std::unique_ptr<report::Report>& rapport) {
    return ExemplairesFiche(fiches, entete, options, 2, exemplaires, rapport);
}

}  // namespace qor::pilvo::supply_orders
