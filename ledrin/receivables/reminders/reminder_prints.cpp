/*
 * Builds the printed documents that chase unpaid receivables: the reminder or notice letters, the
 * preview of a letter template, the authorisation to proceed, and the bailiff's letter with the
 * debtor's copy. Each builder has `nouveau` turn the receivables into table rows, opens a group
 * that gives a page to each row, then draws down the group's header band. The vertical position,
 * in millimetres, passes from helper to helper as `y`. Texts taken from the signatory are laid
 * once and repeat on each page, while fields take their value from the current row.
 */
#include "ledrin/receivables/reminders/reminder_prints.h"

#include <QFontMetricsF>
#include <algorithm>
#include <utility>

#include "framework/tools.h"
#include "platform/report/data_source.h"
#include "platform/report/document.h"

namespace qor::ledrin::reminders {

using report::Band;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// Right edge of the layout in millimetres: the right-hand blocks start at 110 and are 80 wide, and
// 110 + 80 = 190.
constexpr double kLargeur = 190;
// The origin of the template preview's one letter: every row of the extract, named.
constexpr const char* kModele = "*";

// Every letter's page and font.
void miseEnPage(report::Report& r) {
    // Used by the real reports and by the throwaway one in `mesure`. Both need the same font and
    // margins, or the measured heights would no longer match the printed lines.
    r.pageSetup().orientation = report::Orientation::Portrait;
    r.pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r.defaultFont();
    police.setPointSizeF(9);
    r.setDefaultFont(police);
}

// The height (mm) a text takes wrapped at `largeur` in the letters' font, and its number of lines,
// as the report engine lays it out: the engine alone knows where it breaks the lines.
std::pair<double, int> mesure(const QString& t, double largeur, bool gras) {
    // Renders the text alone in a scratch report and reads back where its lines landed. The item
    // starts 0.1 mm high, so the height found comes from the text and not from the item.
    report::Report r;
    miseEnPage(r);
    r.addBand(report::BandKind::Title).addMemo(t, QRectF(0, 0, largeur, 0.1)).setBold(gras);
    const auto doc = r.render();
    double haut = 0, bas = 0;
    int lignes = 0;
    for (const auto& e : doc->page(0).elements) {
        // Empty elements are left out, so they add neither to the line count nor to the height at
        // the top or bottom of the text.
        if (e.kind != report::Element::Kind::Text || e.text.isEmpty()) continue;
        haut = lignes == 0 ? e.rect.top() : std::min(haut, e.rect.top());
        bas = std::max(bas, e.rect.bottom());
        ++lignes;
    }
    // An empty text gives 0 and 0; `texte` then falls back on its minimum height.
    return {bas - haut, lignes};
}

std::unique_ptr<report::Report> nouveau(const QString& titre, const QString& document,
                                        const std::vector<CreanceRelancee>& creances) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(titre);
    r->setDocumentName(document);
    miseEnPage(*r);
    // These seventeen names go by position with the values given to addRow below: a column added
    // or moved here must be added or moved there too.
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("CLE"), QStringLiteral("NUMERO"), QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR"),
                    QStringLiteral("ADRESSE_1"), QStringLiteral("ADRESSE_2"), QStringLiteral("VILLE"), QStringLiteral("NATURE"),
                    QStringLiteral("RESTE"), QStringLiteral("DATE_AVIS"), QStringLiteral("ORIGINE"), QStringLiteral("LIBELLE_5"),
                    QStringLiteral("VALEUR_5"), QStringLiteral("LIBELLE_6"), QStringLiteral("VALEUR_6"),
                    QStringLiteral("TELEPAIEMENT"), QStringLiteral("NATURE_CREANCE")});
    // A running number, not the receivable's own: two receivables bearing the same number still
    // form two groups and get a page each.
    int cle = 0;
    for (const auto& c : creances) {
        // The extract's last two rows by origin: a pupil's class and quarter (or trip), an invoice.
        QString l5, v5, l6, v6;
        // With origin "1", an empty nature shows the quarter under Trimestre; a filled one is
        // taken as the trip and shown in its place. An origin that matches no branch leaves the
        // four texts empty.
        if (c.codeOrigine == QLatin1String("1")) {
            l5 = QStringLiteral("Division");
            v5 = c.division;
            l6 = c.nature.isEmpty() ? QStringLiteral("Trimestre") : L(" Intitulé du voyage");
            v6 = c.nature.isEmpty() ? c.trimestre : c.nature;
        } else if (c.codeOrigine == QLatin1String("4")) {
            l5 = QStringLiteral("Facture");
            v5 = c.facture;
        } else if (c.codeOrigine == QLatin1String(kModele)) {
            l5 = QStringLiteral("Division ou Facture");
            v5 = c.division;
            l6 = QStringLiteral("Trimestre / Intitulé du voyage");
            v6 = c.trimestre;
        }
        // VILLE carries the postcode and the town together, such as "75005 PARIS". In the template
        // preview RESTE holds a wording, because there is no amount to show.
        lignes->addRow({++cle, c.numero, c.reference, c.debiteur, c.adresse1, c.adresse2, c.codePostal + QLatin1Char(' ') + c.ville,
                        c.nature, c.codeOrigine == QLatin1String(kModele) ? L("Reste à réaliser ") : MontantToStr(c.reste), c.dateAvis.toString(QStringLiteral("dd/MM/yyyy")), c.origine, l5, v5, l6,
                        v6, c.telepaiement ? LibelleTelepaiement() : QString(), NatureCreance(c)});
    }
    r->setDataSource(std::move(lignes));
    return r;
}

// One page per receivable.
Band& page(report::Report& r) {
    // CLE differs in each row, so the group's header is printed once per receivable. The callers
    // draw the whole letter in that header, which is why no detail band is added.
    report::Group& g = r.addGroup(QStringLiteral("creance"), QStringLiteral("CLE"));
    g.setNewPage(true);
    g.setKeepTogether(true);
    return g.header();
}

// A text at `y` given at least `h` mm; what follows goes below its last line, however many lines it
// wraps to at its width.
double texte(Band& b, const QString& t, double y, double h = 5, bool gras = false, double x = 0, double w = kLargeur) {
    // Bold is passed on because bold letters are wider and may wrap earlier.
    const auto [hauteur, lignes] = mesure(t, w, gras);
    // A text that wraps, or is longer than 100 characters, becomes a memo; a short single line
    // stays a plain text item.
    auto& i = lignes > 1 || t.size() > 100 ? b.addMemo(t, QRectF(x, y, w, h)) : b.addText(t, QRectF(x, y, w, h));
    i.setBold(gras);
    // With y = 40 and h = 5, a text measured at 12 mm returns 52, and one measured at 4 mm returns
    // 45.
    return y + std::max(h, hauteur);
}

// The letters' header: the agency, its address under its name, then the establishment the letter
// is about when it is not the agency itself.
double enteteAgence(Band& b, const Signataire& s) {
    constexpr double retrait = 31;  // the address under the agency's name
    double y = texte(b, QStringLiteral("Agence comptable : ") + s.agence, 0, 5, true, 0, 150);
    // A blank address line takes no room. The postcode and town are joined by two spaces, so the
    // trim is what makes the line count as blank when both are missing.
    for (const QString& l : {s.adresse1, s.adresse2, s.codePostal + QStringLiteral("  ") + s.ville})
        if (!l.trimmed().isEmpty()) y = texte(b, l, y, 5, false, retrait, 120);
    // `rattache` is left blank when the letter concerns the agency itself, and the line then
    // disappears.
    if (!s.rattache.trimmed().isEmpty()) y = texte(b, QStringLiteral("Etablissement : ") + s.rattache, y + 2, 5, false, 0, 150);
    return y + 4;
}

// These are fields, filled row by row, so their places are fixed in advance: a debtor without a
// second address line keeps a blank row there. The block takes 4 rows of 5 mm plus 4, so y = 60
// returns 84.
double destinataire(Band& b, double y) {
    for (const char* c : {"DEBITEUR", "ADRESSE_1", "ADRESSE_2", "VILLE"}) {
        b.addField(QString::fromLatin1(c), QRectF(110, y, 80, 5));
        y += 5;
    }
    return y + 4;
}

// Leaves 4 mm above the title and 5 mm between title and name. From y = 100, with one line each,
// the title is at 104, the name at 114, and 119 is returned.
double signature(Band& b, const Signataire& s, double y) {
    y = texte(b, s.libelleComptable, y + 4, 5, false, 110, 80);
    return texte(b, s.comptable, y + 5, 5, false, 110, 80);
}

}  // namespace

// Numbered 4 because it follows the three fixed ways to pay that `lettres` prints.
QString LibelleTelepaiement() {
    return L("4 - Par carte bancaire via le téléservice de paiement en ligne avec votre identifiant responsable");
}

// Two lines, or three when a nature is known, for the single cell that the authorisation gives to
// the receivable.
QString NatureCreance(const CreanceRelancee& c) {
    QString t = c.reference + QLatin1Char('\n') + c.numero;
    if (!c.nature.isEmpty()) t += QLatin1Char('\n') + c.nature;
    return t;
}

namespace {

// `modele`: a template shown alone: what the letter takes from a receivable or the office is left
// out, named by its placeholder where the body's reader needs to see it.
std::unique_ptr<report::Report> lettres(const std::vector<CreanceRelancee>& creances, GenreLettre genre,
                                        const QString& texteModele, const Signataire& s, bool modele) {
    // The genre changes the titles and the body; the extract, the payment block, the appeals and
    // the signature are common to both letters.
    const bool amiable = genre == GenreLettre::RelanceAmiable;
    auto r = nouveau(amiable ? L("Aperçu avant impression de relance amiable") : L("Aperçu avant impression des avis avant poursuite"),
                     amiable ? QStringLiteral("Relances amiables") : QStringLiteral("Avis avant poursuite"), creances);
    Band& b = page(*r);
    double y = 0;
    // A template shown alone has no addressee: the whole block, its fixed lines too, is left out.
    if (!modele) {
        y = enteteAgence(b, s);
        y = texte(b, s.ville + QStringLiteral(", Le ") + s.dateTravail.toString(QStringLiteral("dd/MM/yyyy")), y, 5, false, 110, 80);
        y = texte(b, QStringLiteral("L'Agent comptable"), y, 5, false, 110, 80);
        y = texte(b, QStringLiteral("à"), y, 5, false, 110, 80);
        y = destinataire(b, y);
    } else {
        y += 4;
    }
    y = texte(b, amiable ? QStringLiteral("RELANCE AMIABLE") : QStringLiteral("AVIS AVANT POURSUITE"), y, 6, true);
    y = texte(b, L("Extrait du bordereau ordres exécutoires"), y + 2, 5, true);
    // Label and value, one row each; the origin decides the last two (none for most origins).
    const auto ligne = [&](const QString& libelle, const QString& libelleChamp, const QString& champ) {
        // An empty `libelle` means the label itself varies by receivable and is read from the
        // column `libelleChamp`. The cast gives both branches their common base type, which the
        // conditional needs.
        report::TextualItem& t = libelle.isEmpty() ? static_cast<report::TextualItem&>(b.addField(libelleChamp, QRectF(0, y, 50, 5)))
                                                   : b.addText(libelle, QRectF(0, y, 50, 5));
        t.setFrame(report::Frame::all());
        b.addField(champ, QRectF(50, y, 110, 5)).setFrame(report::Frame::all());
        // `y` is captured by reference, so each call moves the position for whatever is drawn
        // next.
        y += 5;
    };
    ligne(QStringLiteral("Créance"), {}, QStringLiteral("ORIGINE"));
    ligne(L("N° Créance"), {}, QStringLiteral("NUMERO"));
    ligne(L("Référence"), {}, QStringLiteral("REFERENCE"));
    ligne(QStringLiteral("Somme due"), {}, QStringLiteral("RESTE"));
    // The band is laid out once for the whole batch, so the first receivable's origin settles
    // which rows exist on all its pages. An empty batch gets neither of the last two.
    const QString origine = creances.empty() ? QString() : creances.front().codeOrigine;
    const bool eleves = origine == QLatin1String("1") || origine == QLatin1String(kModele);
    // Origin "1" and the template preview get both rows, origin "4" just the first, and other
    // origins none: the extract is then 30, 25 or 20 mm high.
    if (eleves || origine == QLatin1String("4")) ligne({}, QStringLiteral("LIBELLE_5"), QStringLiteral("VALEUR_5"));
    if (eleves) ligne({}, QStringLiteral("LIBELLE_6"), QStringLiteral("VALEUR_6"));
    y += 5;
    if (amiable) {
        // The template's body keeps its room for twenty lines, and pushes the rest down when longer.
        b.addMemo(texteModele, QRectF(0, y, kLargeur, 5));
        // Twenty lines at 4.5 mm make 90 mm. A body measured at 40 mm still takes 90, and one
        // measured at 101 mm takes 101; twenty typed lines can exceed the room when some of them
        // wrap.
        y += std::max(20 * 4.5, mesure(texteModele, kLargeur, false).first);
    } else {
        // Each paragraph starts 1 mm below the end of the previous one, wherever that one wrapped.
        for (const QString& l :
             {QStringLiteral("Madame, Monsieur,"), L("Sauf erreur ou omission, vous n'avez pas encore acquitté la somme figurant ci-dessus."),
              L("A défaut de paiement dans un délai de huit jours, son recouvrement sera poursuivi par voie d'huissier de justice."),
              L("Les frais de cette procédure seront entièrement à votre charge (décret 2016-230 du 26 février 2016 relatif aux "
                "tarifs de certains professionnels du droit, sous-section 2 : huissiers de justice)."),
              L("Je vous prie d'agréer, Madame, Monsieur, l'expression de mes salutations distinguées.")})
            y = texte(b, l, y, 5) + 1;
        y += 10;
    }
    // One payment block: with the online payment when the establishment offers it.
    y = texte(b, L("Les règlements doivent être effectués :"), y, 5, true);
    y = texte(b, QStringLiteral("1 - En numéraire à la caisse (rapporter le présent avis)"), y);
    if (modele) {
        // The account's data are named, in italics, after the plain block's wording.
        QFont italique = r->defaultFont();
        // Copied from the report's own font, so the named values differ from the wording around
        // them by the slant alone.
        italique.setItalic(true);
        // A text's width in millimetres, whatever the screen: measured on a 1000-pixel em.
        const auto largeurMm = [&](const QString& t) {
            QFont grand = r->defaultFont();
            grand.setPixelSize(1000);
            // At 1000 pixels to the em, the advance divided by 1000 is a width in ems; the point
            // size and 25.4 / 72 turn it into millimetres. An advance of 10000 at 9 points gives
            // 10 x 9 x 25.4 / 72 = 31.75 mm.
            return QFontMetricsF(grand).horizontalAdvance(t) / 1000.0 * r->defaultFont().pointSizeF() * 25.4 / 72.0;
        };
        const auto suivi = [&](const QString& debut, const QString& nomme, double x) {
            if (!debut.isEmpty()) b.addText(debut, QRectF(x, y, kLargeur - x, 5));
            // The italic part is a separate item, so its start has to be computed: the width of
            // the wording and one more space, or `x` itself when there is no wording.
            const double apres = x + (debut.isEmpty() ? 0 : largeurMm(debut + QStringLiteral(" ")));
            b.addText(nomme, QRectF(apres, y, kLargeur - apres, 5)).setFont(italique);
            y += 5;
        };
        suivi(L("2 - Par virement au compte Trésor : "), s.titulaire, 0);
        // No wording before it: the account goes on its own row, indented 10 mm under the transfer
        // line.
        suivi(QString(), s.compte, 10);
        suivi(L("3 - Par remise de chèque libellé à l'ordre de "), s.titulaire, 0);
    } else {
        y = texte(b, L("2 - Par virement au compte Trésor : ") + s.titulaire + QStringLiteral(" - ") + s.libelleCompte, y);
        // With online payment the account is written as BIC and IBAN, otherwise as the ready-made
        // text in `compte`. The width loses the 10 mm of the indent so that the right edge stays
        // at 190.
        y = texte(b, s.telepaiement ? QStringLiteral("BIC : ") + s.bic + QStringLiteral(" IBAN : ") + s.iban : s.compte, y, 5, false,
                  10, kLargeur - 10);
        y = texte(b, L("3 - Par remise de chèque libellé à l'ordre de ") + s.titulaire, y);
    }
    // The signatory's flag reserves the row for the whole batch, while the text comes from each
    // receivable's own flag: a receivable without online payment shows an empty row.
    if (s.telepaiement) {
        b.addField(QStringLiteral("TELEPAIEMENT"), QRectF(0, y, kLargeur, 5));
        y += 5;
    }
    y = texte(b, QStringLiteral("Délais et voies de recours :"), y + 2, 5, true);
    y = texte(b, L("Le recouvrement des titres exécutoires est poursuivi jusqu'à opposition devant la juridiction compétente "
                   "(article R421-68 du code de l'éducation)."), y, 9);
    y = texte(b, L("La contestation du bien-fondé d'une créance administrative doit être portée devant la juridiction "
                   "administrative compétente dans le délai de deux mois suivant sa notification (décret 65-29 du 11/01/1965)."), y, 9);
    signature(b, s, y);
    return r;
}

}  // namespace

// The real letters: one page per receivable, with the heading and the addressee.
std::unique_ptr<report::Report> CreerLettresRelance(const std::vector<CreanceRelancee>& creances, GenreLettre genre,
                                                    const QString& texteModele, const Signataire& s) {
    return lettres(creances, genre, texteModele, s, false);
}

// A single made-up receivable goes through the same layout as the real letters, so a layout change
// in `lettres` shows in the preview as well.
std::unique_ptr<report::Report> CreerModeleRelance(const QString& texteModele) {
    // Each value the letter takes from a receivable or the office is named instead.
    CreanceRelancee c;
    c.numero = L("Numéro créance");
    c.reference = L("Référence créance");
    c.origine = QStringLiteral("Type Créance");
    c.division = L("Division de l'élève ou Numéro de la facture");
    c.trimestre = L("Trimestre ou Date de l'échéance ou Intitulé du voyage");
    // The agency's name, address and town are left unset because `lettres` skips the heading for a
    // template.
    Signataire s;
    s.libelleComptable = L("Libellé agent comptable");
    s.comptable = QStringLiteral("Nom agent comptable");
    s.titulaire = L("Titulaire du compte trésor");
    s.compte = L("BIC du compte trésor        IBAN  du compte trésor");
    // This origin makes `nouveau` choose the combined labels and `lettres` draw both variable
    // rows.
    c.codeOrigine = QString::fromLatin1(kModele);
    return lettres({c}, GenreLettre::RelanceAmiable, texteModele, s, true);
}

std::unique_ptr<report::Report> CreerAutorisationsPoursuite(const std::vector<CreanceRelancee>& creances, const Signataire& s) {
    auto r = nouveau(L("Aperçu/Impression de l'état "), QStringLiteral("Autorisation de poursuite"), creances);
    Band& b = page(*r);
    // The agency on the left and the establishment on the right both start at the top of the band,
    // each with its own position.
    double y = texte(b, QStringLiteral("AGENCE COMPTABLE"), 0, 5, true);
    y += 5;
    for (const QString& l : {s.agence, s.adresse1, s.adresse2, s.codePostal + QStringLiteral("  ") + s.ville})
        if (!l.trimmed().isEmpty()) y = texte(b, l, y, 5, false, 0, 100);
    if (!s.rattache.trimmed().isEmpty()) {
        double yr = texte(b, QStringLiteral("ETABLISSEMENT"), 0, 5, true, 110, 80) + 5;
        for (const QString& l : {s.rattache, s.rattacheAdresse1, s.rattacheAdresse2,
                                 s.rattacheCodePostal + QStringLiteral("  ") + s.rattacheVille})
            if (!l.trimmed().isEmpty()) yr = texte(b, l, yr, 5, false, 110, 80);
        // The rest starts under the longer column. At 5 mm a line, three agency lines end at 25
        // and four establishment lines at 30, so the text goes on from 30.
        y = std::max(y, yr);
    }
    y += 4;
    y = texte(b, QStringLiteral("AUTORISATION PREALABLE DE POURSUITE"), y, 6, true);
    y = texte(b, L("(En application de la circulaire n° 88-79 du 28/03/88 paragraphe 41331)"), y);
    // Each column starts where the previous one ends: 0 + 52, 52 + 30, 82 + 50, 132 + 58 = 190.
    // Changing one width means moving the columns after it.
    const struct {
        const char* titre;
        const char* champ;
        double x, w;
    } cols[] = {{"Débiteur", "DEBITEUR", 0, 52}, {"Montant", "RESTE", 52, 30}, {"Nature de la créance", "NATURE_CREANCE", 82, 50},
                {"Observations de \nl'ordonnateur", nullptr, 132, 58}};
    for (const auto& c : cols) {
        auto& t = b.addText(QString::fromUtf8(c.titre), QRectF(c.x, y + 4, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        // A column without a field name is drawn as an empty frame.
        if (c.champ) {
            auto& f = b.addField(QString::fromLatin1(c.champ), QRectF(c.x, y + 12, c.w, 14));
            f.setFrame(report::Frame::all());
            f.setWordWrap(true);  // the nature: reference, number and nature, one a line
        } else {
            b.addBox(QRectF(c.x, y + 12, c.w, 14));  // where the authorising officer writes
        }
    }
    // The titles run from y + 4 to y + 12 and the cells to y + 26, which leaves 4 mm before the
    // next text.
    y += 30;
    y = texte(b, L("Transmis par l'Agent comptable à l'Ordonnateur pour visa."), y);
    y = texte(b, L("[  ] Autorisation de poursuite accordée sans réserve (*)"), y + 3);
    y = texte(b, L("[  ] Autorisation de poursuite accordée avec les réserves motivées suivantes (*)"), y + 3);
    texte(b, QStringLiteral("(*) Cocher la case utile"), y + 20);
    // The accounting officer signs and dates; the authorising officer dates when he signs.
    Band& pied = r->addBand(report::BandKind::PageFooter);
    double yp = texte(pied, QStringLiteral("A ") + s.ville + QStringLiteral(", le ") + s.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                      0, 5, false, 0, 90);
    yp = texte(pied, QStringLiteral("L'Agent comptable,"), yp, 5, false, 0, 90);
    texte(pied, s.comptable, yp, 5, false, 0, 90);
    // Starts again from 0: the authorising officer's block stands beside the accounting officer's,
    // not under it.
    yp = texte(pied, QStringLiteral("A ") + s.villeEtablissement + QStringLiteral(", le "), 0, 5, false, 110, 80);
    yp = texte(pied, QStringLiteral("L'Ordonnateur,"), yp, 5, false, 110, 80);
    texte(pied, s.chefEtablissement, yp, 5, false, 110, 80);
    // Each side has three lines of 5 mm, 15 in all, so 16 holds them as long as none wraps.
    pied.setHeight(16);
    return r;
}

// Two pages for each receivable: the letter to the bailiff, then the one telling the debtor about
// it. Each has its own band and its own vertical position.
std::unique_ptr<report::Report> CreerAvisHuissier(const std::vector<CreanceRelancee>& creances, const Signataire& s) {
    auto r = nouveau(L("Aperçu/Impression de l'état "), QStringLiteral("Poursuite"), creances);
    Band& b = page(*r);
    double y = enteteAgence(b, s);
    y = texte(b, s.ville + QStringLiteral(" Le ") + s.dateTravail.toString(QStringLiteral("dd/MM/yyyy")), y, 5, false, 110, 80);
    for (const char* l : {"L'Agent comptable", "à", "Maître"}) y = texte(b, QString::fromUtf8(l), y, 5, false, 110, 80);
    // Label and value are separate items because the value changes with the receivable; the field
    // begins exactly where the 28 mm label ends.
    b.addText(QStringLiteral("Objet : Affaire "), QRectF(0, y + 4, 28, 5));
    b.addField(QStringLiteral("DEBITEUR"), QRectF(28, y + 4, 100, 5));
    b.addText(QStringLiteral("Avis avant poursuite du "), QRectF(0, y + 9, 40, 5));
    b.addField(QStringLiteral("DATE_AVIS"), QRectF(40, y + 9, 30, 5));
    // The second row ends at y + 14, so this leaves 4 mm before the body.
    y += 18;
    for (const QString& l :
         {QStringLiteral("Maître,"),
          L("Je vous confie le recouvrement de la somme figurant sur le document ci-joint, en application de l'article "
            "L.1617-5 du code général des collectivités territoriales."),
          L("La ou les lettres de relance adressées au débiteur dans les délais réglementaires sont restées sans réponse."),
          L("Les frais de recouvrement fixés par le décret 2016-230 du 26 février 2016 sont à la charge exclusive du débiteur "
            "(article L.111-8 du code des procédures civiles d'exécution), l'établissement devant percevoir le montant net de "
            "sa créance (articles L 252 A du livre des procédures fiscales et R 421-68 du code de l'éducation)."),
          L("Je vous prie d'agréer, Maître, l'expression de mes salutations distinguées.")})
        y = texte(b, l, y, 9) + 1;
    y = signature(b, s, y);
    y = texte(b, QStringLiteral("Toute la correspondance concernant cette affaire"), y + 10);
    y = texte(b, L("doit être adressée à :"), y);
    // Here the title and name of the accounting officer come before the address, and blank parts
    // are skipped without leaving a gap.
    for (const QString& l : {s.libelleComptable, s.comptable, s.adresse1, s.adresse2, s.codePostal + QLatin1Char(' ') + s.ville})
        if (!l.trimmed().isEmpty()) y = texte(b, l, y);
    // The debtor's letter, on the next page of the same receivable.
    report::Group& g2 = r->addGroup(QStringLiteral("debiteur"), QStringLiteral("CLE"));
    // This group breaks on the same key as the first, so both headers are printed for each
    // receivable; the page break keeps the debtor's letter off the bailiff's sheet.
    g2.setNewPage(true);
    Band& d = g2.header();
    // Drawn again from the top, since this band shares nothing with the first letter's.
    double y2 = enteteAgence(d, s);
    y2 = texte(d, s.ville + QStringLiteral(" Le ") + s.dateTravail.toString(QStringLiteral("dd/MM/yyyy")), y2,
               5, false, 110, 80);
    for (const char* l : {"L'Agent comptable", "à"})
        y2 = texte(d, QString::fromUtf8(l), y2, 5, false, 110, 80);
    y2 = destinataire(d, y2);
    d.addText(QStringLiteral("Référence : Avis avant poursuite du "), QRectF(0, y2, 60, 5));
    d.addField(QStringLiteral("DATE_AVIS"), QRectF(60, y2, 30, 5));
    // 5 mm for the reference row and 4 mm of space below it.
    y2 += 9;
    // The run of spaces in the second paragraph leaves a gap on the paper after the title; no
    // value is put there. It counts in the measured width, so shortening it can change where the
    // lines break.
    for (const QString& l :
         {QStringLiteral("Madame, Monsieur,"),
          L("L'avis en référence étant resté sans réponse, votre dossier a été confié à Maître                              "
            ", huissier de justice."),
          L("Vous voudrez bien désormais vous adresser directement à lui."),
          L("Je vous prie d'agréer, Madame, Monsieur, l'expression de mes salutations distinguées.")})
        y2 = texte(d, l, y2, 9) + 1;
    signature(d, s, y2);
    return r;
}

}  // namespace qor::ledrin::reminders
