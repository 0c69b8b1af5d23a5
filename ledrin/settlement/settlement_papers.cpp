// The papers of a settlement, each laid out as its own report and gathered into one document in the
// order the accounting officer files them.
#include <QDateTime>
#include <functional>
#include <map>
#include <optional>

#include "framework/tools.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/validation_reports.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::settlement {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

namespace {

// Lays out each paper of a settlement as a report of its own, renders it and copies its pages into
// one document. Each builder loads its rows into a table source first, then describes bands that
// refer to the columns by name. Computed items run at rendering time, so they hold copies of the
// values they need and read the others from the current row. A shared page counter lets chosen
// sections number their pages as one run, which requires each section to be rendered before the
// counter moves on.
QString L(const char* s) { return QString::fromUtf8(s); }

// The width against which the columns are placed. The slip's last column starts at 162 and is 35
// wide, ending at 197; four boxes 49 wide at steps of 49.25 end at 196.75.
constexpr double kLargeur = 197;

// The page labels of the running sections go on through the whole print: each section adds the
// pages laid out before it.
using Decalage = std::shared_ptr<int>;

// The common starting point of the sections, so that margins and base font agree once their pages
// are put together. The default document name is also the one given to the combined document.
std::unique_ptr<report::Report> nouveau(const QString& documentName = QStringLiteral("Documents des reglements")) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des documents de règlements"));
    r->setDocumentName(documentName);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    return r;
}

// A mask set in the page header wins; the general edition mask is the fallback when it is empty.
QString masque(const TEntetePage& e) { return e.masqueMontant.isEmpty() ? MasqueMontantEdition() : e.masqueMontant; }

// Spans the full width so that centring is relative to the page and not to the text. The item is
// returned so that a caller can adjust it further.
report::TextItem& titre(Band& b, const QString& t, double y, double taille = 11) {
    auto& i = b.addText(t, QRectF(0, y, kLargeur, 6));
    i.setBold(true);
    i.setPointSize(taille);
    i.setAlignment(Qt::AlignHCenter);
    return i;
}

// The offset is read when the page is rendered, not when the item is made: with 3 pages before it,
// page 2 of the section reads 5. The closure shares ownership of the counter, so the counter lives
// as long as the report. The pointer must not be null.
report::ComputedItem& pageNo(Band& b, const Decalage& decalage, const QRectF& rect) {
    return b.addComputed([decalage](const RenderContext& c) -> ComputedValue {
        return L("Page n° ") + QString::number(c.pageNumber() + *decalage);
    },
                  rect);
}

// The value takes what is left of the width after the label. With the defaults the label covers 0
// to 70 and the value 70 to 197.
void libelleValeur(Band& b, const QString& libelle, const QString& valeur, double y, double x = 0, double l = 70) {
    b.addText(libelle, QRectF(x, y, l, 5)).setBold(true);
    b.addText(valeur, QRectF(x + l, y, kLargeur - x - l, 5));
}

// The contact of the accounting officer: 40 characters on the first line, the next 20 below.
QString contact(const TContexteBDF& c) {
    QStringList p;
    // Empty parts are skipped so that the join leaves no doubled blanks. The callers cut the
    // result at 40 and then take 20 more, so the end of a text longer than 60 characters is not
    // printed.
    for (const QString& v : {c.comptable, c.telephone, c.email})
        if (!v.isEmpty()) p << v;
    return p.join(QLatin1Char(' '));
}

// Fills on the left: an amount of 8 characters in a width of 24 gets 16 fill characters before it.
// A text already longer than the width is kept whole.
QString cote(Currency total, int largeur, QChar remplissage) {
    return MontantToStr(total).rightJustified(largeur, remplissage);
}

// 1a and 1b: one page per copy.
std::unique_ptr<report::Report> bordereauFichier(const TDonneesDocuments& d) {
    auto r = nouveau();
    // The table has one row per copy and no payment rows, so the detail band prints once for each
    // copy. An empty list of copies would give no page at all.
    const QStringList volets = VoletsBordereau(d.zone);
    auto t = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("VOLET")});
    for (const QString& v : volets) t->addRow({v});
    r->setDataSource(std::move(t));
    const auto& c = d.contexte;
    // The order is the one set by ResumeFichier: date, count, total. value() gives an empty text
    // for a missing position, so a short summary prints blanks instead of failing.
    const QString date = d.resume.value(0), nombre = d.resume.value(1), total = d.resume.value(2);
    const QString coordonnees = contact(c);
    Band& b = r->addBand(BandKind::Detail);
    // The whole slip is a single detail band, tall enough that two copies cannot share a page.
    // Items are placed by absolute offsets inside it.
    b.setHeight(280);
    double y = 0;
    if (d.sepa) {
        titre(b, L("BORDEREAU DE TRANSMISSION D'UN FICHIER DE SCT"), y);
        b.addText(L("Remettant titulaire d'un compte de Dépôts de Fonds au Trésor"), QRectF(0, 7, kLargeur, 5))
            .setAlignment(Qt::AlignHCenter);
        titre(b, L("A CONSERVER PAR LES SERVICES DE LA DIRECTION GENERALE DES FINANCES PUBLIQUES"), 14, 9);
        // Three digits exactly: 7 gives 007 and 1234 gives 234. The number part of the reference
        // therefore repeats after a thousand files.
        const QString n = QString::number(d.numero).right(3).rightJustified(3, QLatin1Char('0'));
        libelleValeur(b, L("REFERENCE DE LA REMISE : "),
                      QStringLiteral("1D") + c.teneurCodique + QStringLiteral("-QOR18-") + c.etablissementId +
                          QLatin1Char('-') + n,
                      24);
        titre(b, QStringLiteral("REMETTANT"), 34, 9);
        libelleValeur(b, QStringLiteral("ORGANISME DONNEUR D'ORDRE"), c.patronyme.toUpper() + QLatin1Char(' ') + c.etablissementId,
                      42);
        libelleValeur(b, QStringLiteral("COMPTE A MOUVEMENTER"), FormaterIban(c.iban), 48);
        libelleValeur(b, QStringLiteral("CONTACT"), coordonnees.left(40), 54);
        // Starts at 70, where the value of the contact line above begins, so the overflow text
        // continues under it.
        b.addText(coordonnees.mid(40, 20), QRectF(70, 59, 127, 5));
        titre(b, QStringLiteral("DESTINATAIRE"), 68, 9);
        libelleValeur(b, QStringLiteral("NOM"), c.teneurLibelle, 76);
        libelleValeur(b, QStringLiteral("COMPTE BDF"), FormaterIban(c.teneurIban), 82);
        y = 94;
        const std::vector<std::pair<QString, QString>> colonnes{{L("TYPE D'OPERATION"), QStringLiteral("SCT")},
                                                                {QStringLiteral("NOMBRE"), nombre},
                                                                {L("DATE D'EXECUTION DEMANDEE"), date},
                                                                {L("MONTANT CUMULE EN EUROS"), total}};
        // Each heading box has its value box directly below, 5 lower. The index sets the left
        // edge: 0, 49.25, 98.5 and 147.75.
        for (size_t i = 0; i < colonnes.size(); ++i) {
            const double x = 49.25 * static_cast<double>(i);
            auto& h = b.addText(colonnes[i].first, QRectF(x, y, 49, 5));
            h.setBold(true);
            h.setFrame(report::Frame::all());
            b.addText(colonnes[i].second, QRectF(x, y + 5, 49, 5)).setFrame(report::Frame::all());
        }
        b.addText(QStringLiteral("FICHIER REMIS LE :"), QRectF(0, 120, 100, 5));
        b.addText(QStringLiteral("SIGNATURE ET CACHET DU REMETTANT :"), QRectF(0, 130, 100, 5));
        // Taken once while the slip is built, so the copies show the same time, and a later print
        // shows a new one.
        b.addText(L("Date de l'édition : ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                  QRectF(0, 270, 120, 5));
        b.addField(QStringLiteral("VOLET"), QRectF(120, 270, 77, 5)).setAlignment(Qt::AlignRight);
        return r;
    }
    // From here on the slip is the one for a file that is not SEPA; the branch above has already
    // returned.
    b.addText(c.patronymeAbrege.toUpper(), QRectF(110, 0, 87, 5));
    b.addText(L("Contact : ") + coordonnees.left(40), QRectF(110, 5, 87, 5));
    b.addText(coordonnees.mid(40, 20), QRectF(110, 10, 87, 5));
    titre(b, L("BORDEREAU D'ACCOMPAGNEMENT DE SUPPORT MAGNETIQUE"), 20);
    // The zone letter is compared without regard to case. It changes the currency shown here and
    // adds the line for the support number further down.
    const bool zoneT = d.zone.toUpper() == QLatin1Char('T');
    const std::vector<std::pair<QString, QString>> lignes{
        {QStringLiteral("MONNAIE DU SUPPORT"), zoneT ? QStringLiteral("Francs Pacifiques") : QStringLiteral("EURO")},
        {QStringLiteral("IC DU COMPTABLE"), c.remettant.toUpper()},
        {QStringLiteral("LETTRE APPLICATIVE"), QStringLiteral("L")},
        {QStringLiteral("COMPTE A MOUVEMENTER"), c.rib},
        {QStringLiteral("DESTINATAIRE "), L("Trésorier Payeur Général")},
        {QStringLiteral("SEANCE S.I.T. DU "), date}};
    // The offset is carried down the page. Six rows 6 apart take it from 32 to 68, the operations
    // title goes at 72, their table starts at 80 and the signature lines follow from 100. A row
    // added to the list moves all of these down.
    y = 32;
    for (const auto& [libelle, valeur] : lignes) {
        libelleValeur(b, libelle, valeur, y);
        y += 6;
    }
    titre(b, QStringLiteral("OPERATIONS"), y + 4, 9);
    y += 12;
    const std::vector<std::pair<QString, QString>> colonnes{{QStringLiteral("CODE O.P."), QStringLiteral("20")},
                                                            {QStringLiteral("NOMBRE"), nombre},
                                                            {QStringLiteral("DATE DE REGLEMENT"), date},
                                                            {QStringLiteral("MONTANT CUMULE"), total}};
    for (size_t i = 0; i < colonnes.size(); ++i) {
        const double x = 49.25 * static_cast<double>(i);
        auto& h = b.addText(colonnes[i].first, QRectF(x, y, 49, 5));
        h.setBold(true);
        h.setFrame(report::Frame::all());
        b.addText(colonnes[i].second, QRectF(x, y + 5, 49, 5)).setFrame(report::Frame::all());
    }
    y += 20;
    if (zoneT) b.addText(QStringLiteral("NUMERO DU SUPPORT MAGNETIQUE :"), QRectF(0, y, 120, 5));
    b.addText(QStringLiteral("SUPPORT REMIS  LE :                          A              HEURES"), QRectF(0, y + 10, 150, 5));
    b.addText(QStringLiteral("SIGNATURE ET CACHET DU REMETTANT :"), QRectF(0, y + 20, 120, 5));
    b.addField(QStringLiteral("VOLET"), QRectF(0, 270, kLargeur, 5)).setAlignment(Qt::AlignHCenter);
    return r;
}

// The correspondence: the reference, then the establishment's name of an internal or manual
// payment, or the second reference of any other.
QString correspondance(const QString& origine, const QString& patronyme, const QString& reference2) {
    // The two comparisons are joined before the choice is made, so either origin gives the name.
    return origine == QLatin1String("I") || origine == QLatin1String("M") ? patronyme : reference2;
}

// 1c, 2b, 5: a payee, an amount, the correspondence and the bank details of each payment.
struct LigneRapport {
    // One printed line in a form shared by several sources. Bank details are split into two texts
    // because they are printed one above the other, whether they are a RIB cut in two or a BIC and
    // an IBAN.
    QString beneficiaire;
    Currency montant;
    QString reference, correspondance, banque1, banque2;
};

// Lays out prepared lines, so the callers decide what the bank and correspondence texts contain.
// An empty first-page text adds no band for it, and the date flag controls the working date in the
// heading.
std::unique_ptr<report::Report> rapport(const std::vector<LigneRapport>& lignes, const QString& intitule,
                                        const QString& premiere, bool date, const TDonneesDocuments& d,
                                        const Decalage& decalage, bool banqueAvant = false) {
    // The report of settlements made reads the payee's bank details before the amount; the other
    // reports keep them in the last column.
    const double xBanque = banqueAvant ? 60 : 142, xMontant = banqueAvant ? 115 : 60,
                 xCorrespondance = banqueAvant ? 141 : 86;
    auto r = nouveau();
    // Values are matched to columns by position, so this list and the rows added below must keep
    // the same order. The amount goes in as a currency value and not as text, because it is summed
    // and formatted later.
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"BENEFICIAIRE", "MONTANT", "REFERENCE", "CORRESPONDANCE", "BANQUE1", "BANQUE2"});
    for (const auto& l : lignes)
        t->addRow({l.beneficiaire, QVariant::fromValue(l.montant), l.reference, l.correspondance, l.banque1, l.banque2});
    r->setDataSource(std::move(t));
    Band& tete = r->addBand(BandKind::PageHeader);
    titre(tete, intitule, 0);
    tete.addText(d.contexte.patronymeAbrege, QRectF(0, 7, 100, 5));
    if (date) tete.addText(d.entete.DateTravailTexte(), QRectF(100, 7, 50, 5));
    pageNo(tete, decalage, QRectF(160, 7, 37, 5));
    // The columns meet without gaps in both arrangements. With the bank first they run 60 to 115,
    // 115 to 141 and 141 to 197; otherwise amount, correspondence and bank run 60 to 86, 86 to 142
    // and 142 to 197.
    const std::vector<std::pair<QString, QRectF>> colonnes{{L("Bénéficiaire"), {0, 14, 60, 5}},
                                                            {QStringLiteral("Montant"), {xMontant, 14, 26, 5}},
                                                            {QStringLiteral("Correspondance individuelle"), {xCorrespondance, 14, 56, 5}},
                                                            {QStringLiteral("Banque"), {xBanque, 14, 55, 5}}};
    for (const auto& [texte, rect] : colonnes) {
        auto& e = tete.addText(texte, rect);
        e.setBold(true);
        e.setFrame(report::Frame::all());
    }
    tete.setHeight(20);
    if (!premiere.isEmpty()) {
        Band& p = r->addBand(BandKind::ColumnHeader);
        p.setFirstPageOnly(true);
        p.addText(premiere, QRectF(0, 0, 100, 5)).setBold(true);
        p.setHeight(6);
    }
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("BENEFICIAIRE"), QRectF(1, 0, 58, 4.5));
    b.addField(QStringLiteral("MONTANT"), QRectF(xMontant + 1, 0, 24, 4.5), masque(d.entete)).setAlignment(Qt::AlignRight);
    b.addField(QStringLiteral("REFERENCE"), QRectF(xCorrespondance + 1, 0, 54, 4.5));
    b.addField(QStringLiteral("CORRESPONDANCE"), QRectF(xCorrespondance + 1, 4.5, 54, 4.5));
    b.addField(QStringLiteral("BANQUE1"), QRectF(xBanque + 1, 0, 53, 4.5));
    b.addField(QStringLiteral("BANQUE2"), QRectF(xBanque + 1, 4.5, 53, 4.5));
    b.setHeight(10);
    // The sum is referred to by its name in the summary band, so the two texts must stay equal.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& s = r->addBand(BandKind::Summary);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5));
    s.addText(QStringLiteral("** Total **"), QRectF(1, 1, 58, 5)).setBold(true);
    s.addComputed([](const RenderContext& c) -> ComputedValue { return MontantToStr(c.variable(QStringLiteral("total"))); },
                  QRectF(xMontant + 1, 1, 24, 5))
        .setAlignment(Qt::AlignRight);
    s.setHeight(7);
    return r;
}

// Brings two sources to the same line form: the transfers of a SEPA file, or the bank payments of
// the older file. The column with the bank details is placed before the amount for both.
std::unique_ptr<report::Report> rapportFichier(const TDonneesDocuments& d, const Decalage& decalage) {
    std::vector<LigneRapport> lignes;
    if (d.sepa) {
        // An outside payment's line carries both references: the first is its reference, the second
        // its correspondence.
        for (const auto& v : d.virements) {
            const bool externe = v.tp == QLatin1Char('E');
            // For an external payment the reference is taken from the first 30 characters of its
            // field, with the padding cut off. Other origins print the field as it stands.
            lignes.push_back({v.raisonDest, v.montant, externe ? v.reference.left(30).trimmed() : v.reference,
                              correspondance(QString(v.tp), v.patronyme, v.reference2), v.bicDest,
                              FormaterIban(v.ibanDest)});
        }
    } else {
        for (const auto& f : d.fichier) {
            // A RIB is cut by position: 5 characters of bank, 5 of branch, then 11 of account. The
            // first two go on the upper line and the account below; the two-character key after
            // position 21 is not printed here.
            const QString rib = f.rib;
            lignes.push_back({f.destinataire, f.montant, f.reference,
                              correspondance(f.origine, f.patronyme, f.reference2),
                              rib.left(5) + QLatin1Char(' ') + rib.mid(5, 5), rib.mid(10, 11)});
        }
    }
    // The working date appears in the heading for a file that is not SEPA, and is left out for a
    // SEPA one.
    return rapport(lignes, QStringLiteral("BORDEREAU DES REGLEMENTS EFFECTUES"), QStringLiteral("* Bordereau TG"), !d.sepa,
                   d, decalage, true);
}

// Each side has its own number: 3 on site or 4 outside. The result selects the postal account
// details of the accounting officer in place of the ordinary ones.
bool postal(const TRgltBRE& r) { return r.classementSurPlace == 3 || r.classementExterne == 4; }

// 1d: three orders to a page.
std::unique_ptr<report::Report> ordres(const TDonneesDocuments& d) {
    auto r = nouveau();
    const auto& c = d.contexte;
    auto t = std::make_unique<report::TableDataSource>(QStringList{"PAYEUR1", "PAYEUR2", "PAYEUR3", "BENEFICIAIRE",
                                                                   "DOMICILIATION", "RIB1", "RIB2", "RIB3", "RIB4", "MOTIF",
                                                                   "PATRONYME_ABREGE", "DEPT", "MANDAT", "MONTANT"});
    // One row per payment. A postal payment fills the three payer lines from the postal account's
    // label, its RIB and the officer's label, and any other from the clearing text, the label and
    // the ordinary RIB.
    for (const auto& o : d.fichier) {
        const bool p = postal(o);
        // Long names are cut to fit their boxes, 30 characters for the officer and 27 for the
        // payee. The RIB is split 5, 5, 11 and 2 to feed the four boxes, and the amount is filled
        // up to 24 characters with stars on its left.
        t->addRow({p ? c.ccpLibelle : c.compensation, p ? c.ccpRib : c.libelle,
                   p ? c.libelleComptable.left(30) : c.rib, o.destinataire.left(27), o.domiciliation, o.rib.mid(0, 5),
                   o.rib.mid(5, 5), o.rib.mid(10, 11), o.rib.mid(21, 2), o.reference, o.patronymeAbrege,
                   o.etablissementId.left(3), o.numeroMandat, cote(o.montant, 24, QLatin1Char('*'))});
    }
    r->setDataSource(std::move(t));
    Band& b = r->addBand(BandKind::Detail);
    // Three bands of 94 take 282 of the page height. A taller band would push the third order onto
    // the next page.
    b.setHeight(94);
    b.addBox(QRectF(0, 1, kLargeur, 91));
    titre(b, QStringLiteral("ORDRE DE VIREMENT"), 2);
    b.addText(QStringLiteral("ETABLISSEMENT ORDONNATEUR"), QRectF(2, 9, 90, 4)).setBold(true);
    b.addField(QStringLiteral("PAYEUR1"), QRectF(2, 13, 90, 4));
    b.addField(QStringLiteral("PAYEUR2"), QRectF(2, 17, 90, 4));
    b.addField(QStringLiteral("PAYEUR3"), QRectF(2, 21, 90, 4));
    b.addText(QStringLiteral("DATE (7)"), QRectF(120, 9, 30, 4)).setBold(true);
    b.addText(d.entete.DateTravailTexte(), QRectF(150, 9, 45, 4));
    b.addText(L("Bénéficiaire (6)"), QRectF(2, 27, 40, 4)).setBold(true);
    b.addField(QStringLiteral("BENEFICIAIRE"), QRectF(42, 27, 80, 4));
    b.addText(QStringLiteral("Etablissement tenant le compte du bénéficiaire"), QRectF(2, 32, 100, 4)).setBold(true);
    b.addText(L("Raison Sociale - Localité - Guichet"), QRectF(2, 36, 60, 4));
    b.addField(QStringLiteral("DOMICILIATION"), QRectF(62, 36, 100, 4));
    const std::vector<std::pair<QString, double>> cases{{QStringLiteral("Code Etablis."), 20},
                                                        {QStringLiteral("Code Guichet"), 20},
                                                        {L("N° de Compte"), 40},
                                                        {QStringLiteral("Clé RIB RIP (5)"), 20}};
    double x = 2;
    // The box number gives the column name, RIB1 to RIB4. Each box starts 2 after the end of the
    // previous one, at 2, 24, 46 and 88, and the last ends at 108, clear of the amount at 120.
    for (size_t i = 0; i < cases.size(); ++i) {
        b.addText(cases[i].first, QRectF(x, 42, cases[i].second, 4)).setBold(true);
        b.addField(QStringLiteral("RIB%1").arg(i + 1), QRectF(x, 46, cases[i].second, 5)).setFrame(report::Frame::all());
        x += cases[i].second + 2;
    }
    b.addText(L("Montant (8)"), QRectF(120, 42, 40, 4)).setBold(true);
    b.addField(QStringLiteral("MONTANT"), QRectF(120, 46, 75, 5)).setFrame(report::Frame::all());
    b.addText(L("Motif de l'opération : objet de la dépense"), QRectF(2, 54, 70, 4)).setBold(true);
    b.addField(QStringLiteral("MOTIF"), QRectF(72, 54, 120, 4));
    b.addText(QStringLiteral("Autre motif :"), QRectF(2, 59, 70, 4));
    b.addText(QStringLiteral("Donneur d'ordre"), QRectF(2, 65, 40, 4)).setBold(true);
    b.addField(QStringLiteral("PATRONYME_ABREGE"), QRectF(42, 65, 80, 4));
    b.addText(L("Ministère"), QRectF(2, 70, 30, 4));
    b.addText(L("Dépt"), QRectF(34, 70, 20, 4));
    b.addField(QStringLiteral("DEPT"), QRectF(54, 70, 15, 4));
    b.addText(L("N° mandat"), QRectF(72, 70, 20, 4));
    b.addField(QStringLiteral("MANDAT"), QRectF(92, 70, 20, 4));
    b.addText(QStringLiteral("Motifs de retour"), QRectF(130, 62, 65, 4)).setBold(true);
    b.addText(QStringLiteral("Rib inexploitable 12   Destinataire non reconnu 16"), QRectF(130, 67, 65, 4));
    b.addText(L("Compte soldé 14   Compte viré 15"), QRectF(130, 71, 65, 4));
    return r;
}

// 2a: one slip per class, 15 rows a page, each page's carried-in amount and running total computed
// here so that "REPORT" and "A REPORTER" follow the rows exactly.
std::unique_ptr<report::Report> bordereauAEffectuer(const TDonneesDocuments& d) {
    // Both the cutting of the rows and the sheet numbers depend on this figure. The bands must
    // leave room for that many rows of height 10 plus the headings and footers.
    constexpr int kLignes = 15;
    auto r = nouveau();
    const auto& c = d.contexte;
    // "T" adds a heading line to the slip, and "E" prints the bank account uncut. Either letter
    // may be given in lower case.
    const bool t = d.zone.toUpper() == QLatin1Char('T');
    const bool etranger = d.zone.toUpper() == QLatin1Char('E');
    auto src = std::make_unique<report::TableDataSource>(
        QStringList{"CLASSEMENT_ID", "FEUILLET_CLE", "DESTINATAIRE", "VILLE_DESTINATAIRE", "DOMICILIATION", "RIB",
                    "MONTANT", "NUMERO", "FEUILLET", "REPORT", "A_REPORTER", "DERNIER", "TOTAL", "LIBELLE", "BORDEREAU",
                    "POSTAL"});
    // The rows of each class, in the list's order.
    std::vector<std::vector<const TRgltBRE*>> classes;
    // Maps a class to its position in the list of classes, so slips follow the first appearance of
    // a class and not its number. For classes 5, 1, 5 the positions are 0 and 1, and the first
    // slip receives two payments. The stored pointers refer to the caller's list, which must stay
    // unchanged while the rows are built.
    std::map<int, size_t> rang;
    for (const auto& o : d.fichier) {
        auto [it, neuf] = rang.try_emplace(o.classement, classes.size());
        if (neuf) classes.emplace_back();
        classes[it->second].push_back(&o);
    }
    // Counts sheets through all slips and does not restart. The sheet number printed restarts at 1
    // for each class, so two slips of one sheet each would fall into the same group if that number
    // were the key.
    int feuilletCle = 0;
    for (size_t k = 0; k < classes.size(); ++k) {
        const auto& lignes = classes[k];
        // The slip's total is worked out before its rows are written, because each row carries it
        // for the closing footer.
        Currency total;
        for (const auto* o : lignes) total += o->montant;
        // Amount brought forward from earlier sheets of the same class. For 32 payments of 10, the
        // three sheets carry in 0, 150 and 300, and carry out 150, 300 and 320.
        Currency report;
        for (size_t debut = 0; debut < lignes.size(); debut += kLignes) {
            // The last sheet may be short: with 32 rows, it covers positions 30 and 31.
            const size_t fin = std::min(lignes.size(), debut + kLignes);
            Currency page;
            // The sheet is summed in a pass of its own, since its carried-out amount is already
            // needed in its first row.
            for (size_t i = debut; i < fin; ++i) page += lignes[i]->montant;
            ++feuilletCle;
            for (size_t i = debut; i < fin; ++i) {
                const TRgltBRE& o = *lignes[i];
                // The grouping 5, 5, 11, 2 belongs to a domestic RIB. A foreign account has no
                // such layout and is printed as it was entered.
                const QString rib = etranger ? o.rib
                                             : o.rib.mid(0, 5) + QLatin1Char(' ') + o.rib.mid(5, 5) + QLatin1Char(' ') +
                                                   o.rib.mid(10, 11) + QLatin1Char(' ') + o.rib.mid(21, 2);
                // The sheet's figures are repeated in each of its rows, so headers and footers can
                // read them from whichever row is current. The row number runs on through the
                // slip: the first row of the second sheet is 16.
                src->addRow({o.classement, feuilletCle, o.destinataire, o.ville, o.domiciliation, rib,
                             QVariant::fromValue(o.montant), static_cast<int>(i + 1),
                             static_cast<int>(debut / kLignes + 1), QVariant::fromValue(report),
                             QVariant::fromValue(report + page), fin == lignes.size() ? QStringLiteral("O") : QStringLiteral("N"),
                             QVariant::fromValue(total), o.libelleClassement, static_cast<int>(k + 1),
                             postal(o) ? QStringLiteral("O") : QStringLiteral("N")});
            }
            // Done after the sheet's rows are written; earlier, the sheet's own payments would be
            // counted in the amount brought forward to it.
            report += page;
        }
    }
    r->setDataSource(std::move(src));
    const QString m = masque(d.entete);
    // Every sheet starts a page with the slip's identity; its last one closes the slip.
    report::Group& classe = r->addGroup(QStringLiteral("classe"), QStringLiteral("FEUILLET_CLE"));
    // The group key changes with each sheet, so the page break comes every fifteen rows at most,
    // and also when a new class begins.
    classe.setNewPage(true);
    Band& h = classe.header();
    double y = 0;
    // The optional first line pushes the identity block down by 7, and the header height is
    // computed from the same offset, so it is 21 without the line and 28 with it.
    if (t) {
        h.addComputed([](const RenderContext& x) -> ComputedValue {
            return QStringLiteral("BORDEREAU DES REGLEMENTS A EFFECTUER PAR ") + x.text(QStringLiteral("LIBELLE"));
        },
                      QRectF(0, 0, kLargeur, 6))
            .setBold(true);
        y = 7;
    }
    // Printed in three groups of 3, 4 and 1 characters, with the first group repeated alone as the
    // department.
    const QString code = d.entete.etablissementId;
    libelleValeur(h, L("Ministère :"), d.entete.ministere, y, 0, 30);
    libelleValeur(h, QStringLiteral("Ordonnateur :"),
                  code.mid(0, 3) + QLatin1Char(' ') + code.mid(3, 4) + QLatin1Char(' ') + code.mid(7, 1) +
                      QLatin1Char(' ') + d.entete.patronyme,
                  y + 5, 0, 30);
    libelleValeur(h, L("Département :"), code.left(3), y + 10, 0, 30);
    libelleValeur(h, L("N° emetteur : "), c.ccpEmetteur, y + 15, 0, 30);
    h.addText(QStringLiteral("Comptable assignataire :"), QRectF(110, y, 87, 5)).setBold(true);
    h.addText(c.libelleComptable, QRectF(110, y + 5, 87, 5));
    // Captures a copy of the context, since the text is produced at rendering time, when the data
    // passed to this function may be gone. The row's postal flag chooses which of the payer's two
    // accounts is shown.
    h.addComputed([c](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("POSTAL")) == QLatin1String("O") ? c.ccpLibelle + QLatin1Char(' ') + c.ccpRib
                                                                       : c.libelle + QLatin1Char(' ') + c.rib;
    },
                  QRectF(110, y + 10, 87, 5));
    h.addComputed([](const RenderContext& x) -> ComputedValue {
        return L("N° du Bordereau (1) ") + x.text(QStringLiteral("BORDEREAU"));
    },
                  QRectF(110, y + 15, 87, 5));
    h.setHeight(y + 21);

    // Uses the same key as the outer group, so both open and close together. Two levels are needed
    // to have two footers, of which one is shown: carried forward on an unfinished slip, or total
    // on its last sheet.
    report::Group& feuillet = r->addGroup(QStringLiteral("feuillet"), QStringLiteral("FEUILLET_CLE"));
    Band& fh = feuillet.header();
    fh.addComputed([](const RenderContext& x) -> ComputedValue {
        return L("N° du Feuillet (2) ") + x.text(QStringLiteral("FEUILLET"));
    },
                   QRectF(110, 0, 87, 5));
    const std::vector<std::pair<QString, QRectF>> colonnes{{L("N° (3)"), {0, 6, 12, 5}},
                                                            {L("NOM DU CREANCIER (4)"), {12, 6, 70, 5}},
                                                            {L("COMPTE A CREDITER (5)"), {82, 6, 80, 5}},
                                                            {L("NET A PAYER (6)"), {162, 6, 35, 5}}};
    for (const auto& [texte, rect] : colonnes) {
        auto& e = fh.addText(texte, rect);
        e.setBold(true);
        e.setFrame(report::Frame::all());
    }
    // The first sheet has nothing brought forward, so label and amount are both blank there. The
    // sheet number is compared as text.
    fh.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("FEUILLET")) == QLatin1String("1") ? QString() : QStringLiteral("REPORT");
    },
                   QRectF(12, 12, 70, 5))
        .setBold(true);
    fh.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("FEUILLET")) == QLatin1String("1")
                   ? QString()
                   : MontantToStr(x.currency(QStringLiteral("REPORT")));
    },
                   QRectF(162, 12, 35, 5))
        .setAlignment(Qt::AlignRight);
    fh.setHeight(18);

    // Each payment takes two lines of 4.5 inside a height of 10, with town and RIB under name and
    // bank.
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("NUMERO"), QRectF(0, 0, 12, 4.5));
    b.addField(QStringLiteral("DESTINATAIRE"), QRectF(12, 0, 70, 4.5));
    b.addField(QStringLiteral("VILLE_DESTINATAIRE"), QRectF(12, 4.5, 70, 4.5));
    b.addField(QStringLiteral("DOMICILIATION"), QRectF(82, 0, 80, 4.5));
    b.addField(QStringLiteral("RIB"), QRectF(82, 4.5, 80, 4.5));
    b.addField(QStringLiteral("MONTANT"), QRectF(162, 0, 35, 4.5), m).setAlignment(Qt::AlignRight);
    b.setHeight(10);

    Band& ff = feuillet.footer();
    // Hides the carried-forward footer on the slip's last sheet. The outer footer tests the same
    // flag the other way round, so a sheet ends with one or the other.
    ff.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(e.text(QStringLiteral("DERNIER")) != QLatin1String("O")); });
    ff.addLine(QLineF(0, 0.5, kLargeur, 0.5));
    ff.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("DERNIER")) == QLatin1String("O") ? QString() : QStringLiteral("A REPORTER");
    },
                   QRectF(12, 1, 70, 5))
        .setBold(true);
    ff.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("DERNIER")) == QLatin1String("O")
                   ? QString()
                   : MontantToStr(x.currency(QStringLiteral("A_REPORTER")));
    },
                   QRectF(162, 1, 35, 5))
        .setAlignment(Qt::AlignRight);
    ff.setHeight(7);

    // Depends on the first letter of the account's label, in either case. It is used for slips
    // that are not postal; a postal row replaces it when the footer is printed.
    const QString destination = c.libelle.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)
                                    ? QStringLiteral("DESTINATAIRE : TRESOR PUBLIC")
                                    : QStringLiteral("DESTINATAIRE : RECETTES DES FINANCES");
    Band& cf = classe.footer();
    // The total, the request to the recipient and the date are thus printed once per slip, after
    // its last payment.
    cf.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(e.text(QStringLiteral("DERNIER")) == QLatin1String("O")); });
    cf.addLine(QLineF(0, 0.5, kLargeur, 0.5));
    cf.addText(QStringLiteral("TOTAL (7)"), QRectF(12, 1, 70, 5)).setBold(true);
    cf.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("TOTAL"))); },
                   QRectF(162, 1, 35, 5))
        .setAlignment(Qt::AlignRight);
    cf.addComputed([destination](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("POSTAL")) == QLatin1String("O") ? QStringLiteral("DESTINATAIRE : CCP") : destination;
    },
                   QRectF(0, 8, kLargeur, 5))
        .setBold(true);
    cf.addText(QStringLiteral("          Le destinataire du présent bordereau est invité à prendre les dispositions pour"),
               QRectF(0, 15, kLargeur, 4.5));
    cf.addText(QStringLiteral("l'exécution des virements ci-dessus dont le montant total est indiqué"), QRectF(0, 19.5, kLargeur, 4.5));
    cf.addText(L("colonne n° 7"), QRectF(0, 24, kLargeur, 4.5));
    cf.addText(L("N° de chèque joint :"), QRectF(0, 31, 90, 5));
    cf.addText(QStringLiteral("Le ") + d.entete.DateTravailTexte(), QRectF(120, 31, 77, 5));
    cf.setHeight(37);
    return r;
}

// 3 and 4: by establishment, then payment account.
std::unique_ptr<report::Report> liste(const std::vector<TLigneListe>& lignes, const QString& intitule,
                                      const QString& documentName, bool etranger, const TDonneesDocuments& d,
                                      const Decalage& decalage) {
    // Used for the foreign and the non-Treasury lists. Nothing here sorts the rows: they must
    // arrive ordered by establishment and then account, as the queries deliver them, for each
    // group to appear once.
    auto r = nouveau(documentName);
    auto t = std::make_unique<report::TableDataSource>(QStringList{"ETABLISSEMENT_ID", "PATRONYME", "COMPTE_ID",
                                                                   "COMPTE", "LIBELLE_COMPTE", "REFERENCE", "MONTANT",
                                                                   "BENEFICIAIRE", "DESTINATAIRE", "BIC", "MODE", "IBAN"});
    for (const auto& l : lignes)
        t->addRow({l.etablissementId, l.patronyme, QVariant::fromValue(static_cast<qlonglong>(l.compteId)), l.compteNumero,
                   l.compteLibelle, l.reference, QVariant::fromValue(l.montant), l.beneficiaire, l.destinataire, l.bic,
                   l.modeLibelle, FormaterIban(l.iban)});
    r->setDataSource(std::move(t));
    Band& tete = AjouterEntetePage(*r, d.entete, intitule, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The heading counts this list's own pages; its label goes on from the sections printed before.
    std::optional<QRectF> place;
    // The common heading brings its own page number item. It is found by type, hidden, and its
    // place kept for the running label, so that the label stays aligned with the heading wherever
    // that puts it.
    for (const auto& item : tete.items()) {
        const auto* systeme = dynamic_cast<const report::SystemItem*>(item.get());
        if (!systeme || systeme->value() != report::SystemValue::PageNumber) continue;
        item->setVisible(false);
        place = item->rect();
        break;
    }
    // Added after the search and not during it, because the new item joins the very list that the
    // loop walks through. If the heading has no page number, no label is printed.
    if (place) pageNo(tete, decalage, *place).setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QString m = masque(d.entete);
    report::Group& etab = r->addGroup(QStringLiteral("etablissement"), QStringLiteral("ETABLISSEMENT_ID"));
    etab.header().addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("ETABLISSEMENT_ID")) + QLatin1Char(' ') + x.text(QStringLiteral("PATRONYME"));
    },
                              QRectF(0, 0, kLargeur, 5))
        .setBold(true);
    etab.header().setHeight(6);
    // Groups on the account's id while the number and label are what is printed, so two accounts
    // sharing a number would keep separate subtotals.
    report::Group& compte = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE_ID"));
    Band& ch = compte.header();
    ch.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.text(QStringLiteral("COMPTE")) + QLatin1Char(' ') + x.text(QStringLiteral("LIBELLE_COMPTE"));
    },
                   QRectF(4, 0, kLargeur - 4, 5))
        .setBold(true);
    std::vector<std::pair<QString, QRectF>> colonnes{{QStringLiteral("Référence"), {4, 6, 46, 5}},
                                                     {QStringLiteral("Montant"), {50, 6, 28, 5}},
                                                     {L("Bénéficiaire"), {80, 6, 58, 5}},
                                                     {QStringLiteral("Destinataire"), {138, 6, 59, 5}}};
    // The foreign list needs BIC, mode and IBAN, which go on a second line under the first. The
    // heading grows from 12 to 17 and the detail from 5 to 9.5 on the same flag, so the three
    // tests have to change together.
    if (etranger) {
        colonnes.push_back({QStringLiteral("BIC"), {4, 11, 46, 5}});
        colonnes.push_back({QStringLiteral("Mode de paiement"), {50, 11, 60, 5}});
        colonnes.push_back({QStringLiteral("IBAN"), {110, 11, 87, 5}});
    }
    for (const auto& [texte, rect] : colonnes) ch.addText(texte, rect).setBold(true);
    ch.setHeight(etranger ? 17 : 12);
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("REFERENCE"), QRectF(4, 0, 46, 4.5));
    b.addField(QStringLiteral("MONTANT"), QRectF(50, 0, 28, 4.5), m).setAlignment(Qt::AlignRight);
    b.addField(QStringLiteral("BENEFICIAIRE"), QRectF(80, 0, 58, 4.5));
    b.addField(QStringLiteral("DESTINATAIRE"), QRectF(138, 0, 59, 4.5));
    if (etranger) {
        b.addField(QStringLiteral("BIC"), QRectF(4, 4.5, 46, 4.5));
        b.addField(QStringLiteral("MODE"), QRectF(50, 4.5, 60, 4.5));
        b.addField(QStringLiteral("IBAN"), QRectF(110, 4.5, 87, 4.5));
    }
    b.setHeight(etranger ? 9.5 : 5);
    // The same amount is summed at three levels. Two sums restart with their group and the general
    // one runs to the end; the footers find them by these names.
    r->addSum(QStringLiteral("compte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));
    r->addSum(QStringLiteral("etablissement"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("etablissement"));
    r->addSum(QStringLiteral("general"), QStringLiteral("MONTANT"));
    // One footer for the three levels. The inner closures copy the label, key and variable name,
    // because they run at rendering time, long after this helper has returned. An empty key, as
    // for the general total, prints the label alone.
    const auto pied = [&](Band& band, const QString& libelle, const QString& cle, const QString& variable) {
        band.addLine(QLineF(0, 0.5, kLargeur, 0.5));
        band.addComputed([libelle, cle](const RenderContext& x) -> ComputedValue {
            return libelle + (cle.isEmpty() ? QString() : QLatin1Char(' ') + x.text(cle));
        },
                         QRectF(4, 1, 46, 5))
            .setBold(true);
        band.addComputed([variable](const RenderContext& x) -> ComputedValue { return MontantToStr(x.variable(variable)); },
                         QRectF(50, 1, 28, 5))
            .setAlignment(Qt::AlignRight);
        band.setHeight(7);
    };
    pied(compte.footer(), QStringLiteral("Total compte"), QStringLiteral("COMPTE"), QStringLiteral("compte"));
    pied(etab.footer(), L("Total établissement"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("etablissement"));
    pied(r->addBand(BandKind::Summary), L("Total général"), QString(), QStringLiteral("general"));
    return r;
}

// Appends the pages of `source` to `cible`, its fonts and images taken over.
void ajouterPages(report::Document& cible, const report::Document& source) {
    // Page elements refer to fonts and images by index, and the indexes of the two documents
    // differ. These tables give, for each index in the source, its index in the target: a font at
    // 0 may come out at 3.
    std::vector<int> polices, images;
    for (const QFont& f : source.fonts()) polices.push_back(cible.fontIndex(f));
    for (const QImage& i : source.images()) images.push_back(cible.addImage(i));
    // Numbering continues from the target's last page: if that page holds 4, the source's page 0
    // becomes 5. An empty target starts from 0, leaving the source's numbers as they are.
    const int numerotation = cible.pageCount() == 0 ? 0 : cible.page(cible.pageCount() - 1).numbering + 1;
    for (int p = 0; p < source.pageCount(); ++p) {
        // Works on a copy, so the source document keeps its own indexes and numbering.
        report::Page page = source.page(p);
        page.numbering += numerotation;
        for (auto& e : page.elements) {
            // Indexes below zero or beyond the table are left alone. Writing the target's index is
            // what keeps the text in its own font once the pages share one font table.
            if (e.font >= 0 && static_cast<size_t>(e.font) < polices.size()) e.font = static_cast<std::int16_t>(polices[e.font]);
            if (e.image >= 0 && static_cast<size_t>(e.image) < images.size()) e.image = images[e.image];
        }
        cible.pages().push_back(std::move(page));
    }
}

}  // namespace

// The on-screen selection of settlements, waiting or made, printed by establishment and account.
// The rows are taken in the order given, so they must already be sorted by those two for the
// subtotals to be complete.
std::unique_ptr<report::Report> CreerListeReglement(const std::vector<TLigneDetailReglement>& lignes,
                                                    const TEntetePage& entete, const QString& intitule, bool attente,
                                                    QChar zone) {
    auto r = nouveau(attente ? QStringLiteral("Reglements en attente") : QStringLiteral("Reglements"));
    r->setTitle(attente ? L("Aperçu avant impression des règlements en attente") : L("Aperçu avant impression des règlements"));
    auto t = std::make_unique<report::TableDataSource>(QStringList{"ETABLISSEMENT_ID", "PATRONYME", "COMPTE", "LIBELLE_COMPTE",
                                                                   "REFERENCE", "MONTANT", "BENEFICIAIRE", "DESTINATAIRE",
                                                                   "BANQUE1", "BANQUE2"});
    for (const auto& l : lignes) {
        // Decided line by line, so one list can mix both kinds. A SEPA line prints IBAN and BIC in
        // the two bank columns, any other its RIB and bank name.
        const bool sepa = l.sepa == QLatin1String("O");
        QString rib = l.rib;
        // A RIB is spaced out only when it has at least 23 characters and is not foreign by zone
        // or mode. The 23 characters become 26 with three blanks; a shorter value is printed
        // unchanged, so that an incomplete number is not made to look regular.
        if (!sepa && zone.toUpper() != QLatin1Char('E') && !rib.isEmpty() && l.modePaiement != 99 && rib.size() >= 23)
            rib = rib.mid(0, 5) + QLatin1Char(' ') + rib.mid(5, 5) + QLatin1Char(' ') + rib.mid(10, 11) + QLatin1Char(' ') +
                  rib.mid(21, 2);
        t->addRow({l.etablissementId, l.patronyme, l.compteNumero, l.compteLibelle, l.reference,
                   QVariant::fromValue(l.montant), l.beneficiaire, l.destinataire, sepa ? FormaterIban(l.iban) : rib,
                   sepa ? l.bic : l.domiciliation});
    }
    r->setDataSource(std::move(t));
    // The title is long (the establishment and the node): it wraps under the identity lines.
    Band& tete = AjouterEntetePage(*r, entete, QString(), QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    auto& titreListe = tete.addText(L("ETABLISSEMENT : ") + intitule, QRectF(0, 15, kLargeur, 10));
    titreListe.setBold(true);
    titreListe.setPointSize(9);
    titreListe.setWordWrap(true);
    titreListe.setAlignment(Qt::AlignHCenter);
    // The wrapped title occupies 15 to 25, so the column headings start at 26 or lower. With a
    // heading of height 20 they start at 26 and the band becomes 37 high; with one of height 30
    // they start at 30 and it becomes 41.
    const double bas = std::max(tete.height(), 26.0);
    const std::vector<std::pair<QString, QRectF>> colonnes{{QStringLiteral("Référence"), {0, bas, 40, 5}},
                                                            {QStringLiteral("Montant"), {40, bas, 26, 5}},
                                                            {L("Bénéficiaire"), {68, bas, 40, 5}},
                                                            {QStringLiteral("Destinataire"), {108, bas, 40, 5}},
                                                            {L("N° de compte"), {148, bas, 49, 5}},
                                                            {QStringLiteral("Domiciliation"), {148, bas + 5, 49, 5}}};
    for (const auto& [texte, rect] : colonnes) tete.addText(texte, rect).setBold(true);
    tete.setHeight(bas + 11);
    report::Group& etab = r->addGroup(QStringLiteral("etablissement"), QStringLiteral("ETABLISSEMENT_ID"));
    etab.header().addComputed([](const RenderContext& x) -> ComputedValue {
        return QStringLiteral("Etablissement : ") + x.text(QStringLiteral("ETABLISSEMENT_ID")) + QLatin1Char(' ') +
               x.text(QStringLiteral("PATRONYME"));
    },
                              QRectF(0, 0, kLargeur, 5))
        .setBold(true);
    etab.header().setHeight(6);
    // Grouped on the account number itself, as these lines are not given an account id in the
    // table. The keep-together setting asks the engine not to split an account over two pages.
    report::Group& compte = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE"));
    compte.setKeepTogether(true);
    compte.header().addComputed([](const RenderContext& x) -> ComputedValue {
        return QStringLiteral("Compte : ") + x.text(QStringLiteral("COMPTE")) + QLatin1Char(' ') +
               x.text(QStringLiteral("LIBELLE_COMPTE"));
    },
                                QRectF(4, 0, kLargeur - 4, 5))
        .setBold(true);
    compte.header().setHeight(6);
    Band& b = r->addBand(BandKind::Detail);
    b.addField(QStringLiteral("REFERENCE"), QRectF(0, 0, 40, 4.5));
    // Formatted by MontantToStr, like the totals below it, so the header's amount mask has no
    // effect in this report.
    b.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("MONTANT"))); },
                  QRectF(40, 0, 26, 4.5))
        .setAlignment(Qt::AlignRight);
    b.addField(QStringLiteral("BENEFICIAIRE"), QRectF(68, 0, 40, 4.5));
    b.addField(QStringLiteral("DESTINATAIRE"), QRectF(108, 0, 40, 4.5));
    b.addField(QStringLiteral("BANQUE1"), QRectF(148, 0, 49, 4.5));
    b.addField(QStringLiteral("BANQUE2"), QRectF(148, 4.5, 49, 4.5));
    b.setHeight(9.5);
    // Sum names must match the ones passed to the footers at the end of the method; the resets
    // refer to the group names, which happen to be the same words.
    r->addSum(QStringLiteral("compte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));
    r->addSum(QStringLiteral("etablissement"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("etablissement"));
    r->addSum(QStringLiteral("general"), QStringLiteral("MONTANT"));
    // The label is fixed text here, so it is added directly, and just the amount waits for
    // rendering. The closure keeps its own copy of the variable's name.
    const auto pied = [](Band& band, const QString& libelle, const QString& variable) {
        band.addLine(QLineF(0, 0.5, kLargeur, 0.5));
        band.addText(libelle, QRectF(0, 1, 40, 5)).setBold(true);
        band.addComputed([variable](const RenderContext& x) -> ComputedValue { return MontantToStr(x.variable(variable)); },
                         QRectF(40, 1, 26, 5))
            .setAlignment(Qt::AlignRight);
        band.setHeight(7);
    };
    pied(compte.footer(), QStringLiteral("Total compte : "), QStringLiteral("compte"));
    pied(etab.footer(), L("Total établissement : "), QStringLiteral("etablissement"));
    pied(r->addBand(BandKind::Summary), L("Total général : "), QStringLiteral("general"));
    return r;
}

// The list's length is the number of slip pages. Outside zone "T" it still holds one blank entry,
// because that row is what makes the single page print.
QStringList VoletsBordereau(QChar zone) {
    if (zone.toUpper() == QLatin1Char('T'))
        return {QStringLiteral("A CONSERVER PAR LE T.P.G."), QStringLiteral("RECU DEFINITIF"),
                QStringLiteral("RECU PROVISOIRE")};
    return {QStringLiteral(" ")};
}

// The three texts are read back by position in the transmission slip, so their order matters.
// Count and total are filled with zeros on the left: 12 payments give 00000012, and a total is
// brought to 17 characters.
QStringList ResumeFichier(const QDate& presentation, int nombre, Currency total) {
    return {presentation.toString(QStringLiteral("dd.MM.yy")), QString::number(nombre).rightJustified(8, QLatin1Char('0')),
            MontantToStr(total).rightJustified(17, QLatin1Char('0'))};
}

// Adds the chosen papers in a fixed order, whatever order they were chosen in. Each list is
// expected to be loaded in the data already; no query is run here.
TDocumentsReglement ComposerDocumentsReglement(const TChoixDocuments& choix, const TDonneesDocuments& d) {
    TDocumentsReglement sortie;
    // With nothing chosen, neither the master report nor the document is set, so the caller has to
    // check before using them.
    if (choix.Aucun()) return sortie;
    // The master has no bands of its own; it supplies the page setup, title and name that the
    // combined document takes on.
    sortie.maitre = nouveau();
    auto document = std::make_shared<report::Document>();
    document->pageSetup = sortie.maitre->pageSetup();
    document->title = sortie.maitre->title();
    document->documentName = sortie.maitre->documentName();
    // One counter is shared by the sections' page labels. They keep a pointer to it, so changing
    // the number here reaches labels made earlier.
    auto decalage = std::make_shared<int>(0);
    int suivies = 0;  // pages of the sections whose labels run through the print
    // The offset is set just before rendering, because the labels read it at that moment. If the
    // first report takes 2 pages, the next one that is followed starts at page 3. A section that
    // is not followed leaves the count unchanged, so slips and orders do not disturb the
    // numbering.
    const auto ajouter = [&](std::unique_ptr<report::Report> r, bool suivie) {
        *decalage = suivies;
        const auto rendu = r->render();
        ajouterPages(*document, *rendu);
        if (suivie) suivies += rendu->pageCount();
    };
    if (choix.bordereau) {
        ajouter(bordereauFichier(d), false);
        // The accounting officer keeps one report; zone "T" sends another with the Treasury's copies.
        const int fois = d.zone.toUpper() == QLatin1Char('T') ? 2 : 1;
        // The report is built anew for each copy, since the helper takes ownership of what it
        // receives. The copies do not share page numbers: after a first copy of 2 pages the second
        // is labelled 3 and 4.
        for (int i = 0; i < fois; ++i) ajouter(rapportFichier(d, decalage), true);
    }
    if (choix.ordres) ajouter(ordres(d), false);
    if (choix.aEffectuer) ajouter(bordereauAEffectuer(d), false);
    // These payments reuse the line form of the file report, with BIC and IBAN as bank details.
    // They have no second reference, so for an origin other than internal or manual the
    // correspondence stays empty.
    if (choix.cheques) {
        std::vector<LigneRapport> lignes;
        for (const auto& l : d.cheques)
            lignes.push_back({l.destinataire, l.montant, l.reference, correspondance(l.origine, l.patronyme, QString()),
                              l.bic, FormaterIban(l.iban)});
        ajouter(rapport(lignes, QStringLiteral("BORDEREAU DES REGLEMENTS EFFECTUES"), L("* Bordereau Chèques Trésor"), true,
                        d, decalage),
                true);
    }
    // The rows are the same list in both cases; the SEPA flag changes the title and the document
    // name. The foreign layout is requested, with its second line for BIC, mode and IBAN.
    if (choix.etranger)
        ajouter(liste(d.etranger, d.sepa ? QStringLiteral("REGLEMENTS NON SEPA") : QStringLiteral("REGLEMENTS A L'ETRANGER"),
                      d.sepa ? QStringLiteral("Reglement non Sepa") : L("Reglement à l'étranger"), true, d, decalage),
                true);
    if (choix.nonTresor)
        ajouter(liste(d.nonTresor, QStringLiteral("REGLEMENTS NON TRESOR"), QStringLiteral("Paiements non tresor"), false, d,
                      decalage),
                true);
    // This paper is built by another function but receives the same counter, so its labels
    // continue those of the sections before it.
    if (choix.autres) ajouter(CreerBordereauAutresPaiements(d.autres, d.entete, d.contexte.patronymeAbrege, decalage), true);
    sortie.document = document;
    return sortie;
}

}  // namespace qor::ledrin::settlement
