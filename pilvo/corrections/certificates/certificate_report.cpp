/*
 * Lays out the certificate as a group header, a detail band and a group footer over the rows of
 * DefinirRequeteEdition. The heading, address and signatories are fixed as text while
 * CreerCertificats runs; whatever depends on a row is a lambda that reads COLUMNn when the band is
 * drawn. The group breaks on CNUMERO, so it needs the rows of one number side by side, which the
 * query's ORDER BY gives. Down the header, a running y places the blocks and ends up as the band's
 * height.
 */
#include "pilvo/corrections/certificates/certificate_report.h"

#include "framework/tools.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::certificates {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

// The certificate is drawn on a 195 mm grid and printed on landscape A4: across, every position and
// width is stretched to the page's 284 mm between its margins.
constexpr double kLargeur = 284.0 / 195.0;
// Only x and width are stretched; y and height stay in real millimetres. The page number at x 160,
// width 35, lands at about 233 and is 51 wide, so it ends exactly at 284. The default height
// equals the 4.5 step between text lines.
QRectF cadre(double x, double y, double l, double h = 4.5) { return QRectF(x * kLargeur, y, l * kLargeur, h); }

// The functor is copied into the stored closure because it runs at drawing time, after
// CreerCertificats has returned. A lambda passed here must therefore capture by value: a reference
// to a local or a parameter would dangle.
template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double y, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, cadre(x, y, l));
}
report::TextItem& texte(Band& b, const QString& t, double x, double y, double l) { return b.addText(t, cadre(x, y, l)); }

// Anything other than 1 counts as revenue, for the title as well as for the footer's label.
bool depense(const RenderContext& c) { return c.text(q("COLUMN2")).trimmed() == q("1"); }

// The activity left blank when it is the account's own number.
QString activite(const RenderContext& c, const char* activite, const char* compte) {
    // With account 6068, an activity 6068 prints nothing, while an activity VOY prints as it is.
    // Both sides are trimmed first so that padding cannot make equal codes differ.
    const QString a = c.text(q(activite)).trimmed();
    return a == c.text(q(compte)).trimmed() ? QString() : a;
}

}  // namespace

// Without a support establishment, y goes 18, 37, 55, 57, 62, 69 and the header is 74 high; with
// one, what follows its line moves down by 5 and the height is 79.
std::unique_ptr<report::Report> CreerCertificats(db::Dataset& lignes, const TEntetePage& e, const TSignataires& s, int decimales) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(q("Aperçu avant impression des documents de réimputations"));
    r->setDocumentName(q("Documents des reimputations"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));

    report::Group& g = r->addGroup(q("certificat"), q("CNUMERO"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    // A certificate whose lines run over to a second page shows its number and operation there
    // again.
    g.setReprintHeader(true);
    Band& t = g.header();
    t.addSystem(report::SystemValue::PageNumber, cadre(160, 0, 35)).setPrefix(q("PAGE : "));
    auto& titre = calcule(t, [](const RenderContext& c) {
        return depense(c) ? q("CERTIFICAT DE REIMPUTATION DE DEPENSES") : q("CERTIFICAT DE REIMPUTATION DE RECETTES");
    }, 20, 6, 160);
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(t, [](const RenderContext& c) { return q("N° : ") + c.text(q("CNUMERO")); }, 80, 11, 40).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    double y = 18;
    texte(t, q("Ministère : ") + e.ministere, 0, y, 120);
    // With neither kind nor name the item is still added, but empty, so the lines around it keep
    // their places.
    texte(t, s.typeCollectivite.isEmpty() && s.collectivite.isEmpty() ? QString() : s.typeCollectivite + q(" : ") + s.collectivite, 0,
          y + 4.5, 120);
    texte(t, q("Académie : ") + e.academie, 0, y + 9, 120);
    texte(t, q("Exercice ") + QString::number(e.exercice), 0, y + 13.5, 60);
    texte(t, q("ORDONNATEUR : ") + s.ordonnateur, 100, y, 95);
    texte(t, q("COMPTABLE ASSIGNATAIRE : ") + s.comptable, 100, y + 4.5, 95);
    // The date lambdas keep their own copy of the heading, since e is only a reference to the
    // caller's object.
    const TEntetePage entete = e;
    calcule(t, [entete](const RenderContext& c) {
        // A certificate without an edition date shows the working date instead.
        const QDate d = c.value(q("CDATE")).isNull() ? entete.dateTravail : c.value(q("CDATE")).toDate();
        return q("DATE : ") + entete.Date(d);
    }, 100, y + 9, 95);
    y += 19;
    // The block reserves 18, four lines of 4.5, in both cases. A second address line takes the
    // place at y + 9 and pushes the postcode and town to y + 13.5.
    const bool deuxLignes = !e.adresse2.trimmed().isEmpty();
    texte(t, q("Etablissement : ") + e.etablissementId + q(" ") + e.patronyme, 0, y, 190);
    texte(t, e.adresse1, 24, y + 4.5, 160);
    texte(t, deuxLignes ? e.adresse2 : e.codePostal + q(" ") + e.ville, 24, y + 9, 160);
    if (deuxLignes) texte(t, e.codePostal + q(" ") + e.ville, 24, y + 13.5, 160);
    y += 18;
    if (!s.support.trimmed().isEmpty()) {
        texte(t, q("Etablissement support : ") + s.support.trimmed(), 0, y, 190);
        y += 5;
    }
    y += 2;
    // The operation and its old imputation.
    const char* const titres[] = {"N° BORD", "N° PIECE", "DATE", "REFERENCE DE L'OPERATION", "MONTANT"};
    // Each column starts where the one before it ends, up to 135; the old imputation follows at
    // 137. The value items below repeat these positions and widths, so both must change together.
    const double xs[] = {0, 16, 32, 52, 110};
    const double ls[] = {16, 16, 20, 58, 25};
    for (int k = 0; k < 5; ++k) {
        auto& h = texte(t, q(titres[k]), xs[k], y, ls[k]);
        h.setBold(true);
        h.setFrame(report::Frame::all());
    }
    auto& anc = texte(t, q("ANCIENNE IMPUTATION"), 137, y, 58);
    anc.setBold(true);
    anc.setFrame(report::Frame::all());
    y += 5;
    // These values sit in the header and come from the row current when it is drawn. That works
    // because the rows of one certificate share the same operation and differ by their new
    // imputation.
    calcule(t, [](const RenderContext& c) { return c.text(q("COLUMN3")); }, 0, y, 16);
    calcule(t, [](const RenderContext& c) { return c.text(q("COLUMN4")); }, 16, y, 16);
    calcule(t, [entete](const RenderContext& c) { return entete.Date(c.value(q("COLUMN5")).toDate()); }, 32, y, 20);
    calcule(t, [](const RenderContext& c) {
        // When the old imputation itself came from a certificate, say number 12, "CERT. REIMP. N°
        // : 12" replaces the operation's reference.
        const QString avant = c.text(q("COLUMN18")).trimmed();
        return avant.isEmpty() ? c.text(q("COLUMN6")).trimmed() : q("CERT. REIMP. N° : ") + avant;
    }, 52, y, 58);
    const int dec = decimales;
    // COLUMN19 already holds the sum over the re-imputation's lines and is repeated on its rows,
    // so nothing has to be added up here.
    calcule(t, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("COLUMN19")).rounded(dec)); }, 110, y, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(t, [](const RenderContext& c) {
        return c.text(q("COLUMN7")).trimmed() + q("  ") + c.text(q("COLUMN8")).trimmed() + q("  ") + c.text(q("COLUMN9")).trimmed() +
               q("  ") + activite(c, "COLUMN10", "COLUMN8");
    }, 137, y, 58);
    y += 7;
    auto& nouv = texte(t, q("NOUVELLE IMPUTATION"), 100, y, 95);
    nouv.setBold(true);
    nouv.setFrame(report::Frame::all());
    t.setHeight(y + 5);

    // Its two items, 100 to 165 and 165 to 195, together span the "NOUVELLE IMPUTATION" frame that
    // closes the header.
    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [](const RenderContext& c) {
        return c.text(q("COLUMN11")).trimmed() + q("  ") + c.text(q("COLUMN12")).trimmed() + q("  ") + c.text(q("COLUMN13")).trimmed() +
               q("  ") + activite(c, "COLUMN14", "COLUMN12");
    }, 100, 0, 65);
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("COLUMN15")).rounded(dec)); }, 165, 0, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);

    Band& pied = g.footer();
    // For revenue, COLUMN17 is left out. The outer trim drops the blanks left when the names are
    // empty.
    calcule(pied, [](const RenderContext& c) {
        return (depense(c) ? q("REFERENCE CREANCIER :  ") + c.text(q("COLUMN16")).trimmed() + q(" ") + c.text(q("COLUMN17")).trimmed()
                           : q("REFERENCE DEBITEUR :  ") + c.text(q("COLUMN16")).trimmed())
            .trimmed();
    }, 0, 4, 190);
    texte(pied, q("L'ORDONNATEUR,"), 120, 12, 70).setBold(true);
    texte(pied, s.ordonnateur, 120, 17, 70);
    pied.setHeight(24);
    return r;
}

}  // namespace qor::pilvo::certificates
