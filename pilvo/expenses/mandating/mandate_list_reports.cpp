/*
 * Builds two landscape lists from a dataset of mandate rows: the mandate list and the list
 * assigning mandates to the market nomenclature. For each, a first function walks the dataset once
 * and turns it into finished text lines with group footers and totals added; a second gives each
 * line a page number, copies it into a table source and hands it with the column layout to a
 * shared report builder. Sums are made in Currency before formatting, so the report only receives
 * strings. Groups are found by comparing neighbouring rows, so the dataset must already be ordered
 * by the chosen sort.
 */
#include "pilvo/expenses/mandating/mandate_list_reports.h"

#include <QDate>
#include <functional>

#include "framework/main_queries.h"
#include "platform/report/data_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::mandating {

using report::Band;
using report::BandKind;

namespace {

// Both column tables end exactly on this width: 263 + 14 = 277 for the mandates and 252 + 25 = 277
// for the markets. Widening a column therefore means taking the room from another one.
constexpr double kLargeurPage = 277;

// Null reads as an empty string and the ends are trimmed, so a padded code such as "AB  " belongs
// to the same group as "AB" when keys are compared.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// Null and 0 both mean that the flag is not set.
bool nonNul(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return !f.IsNull() && f.AsInteger() != 0;
}

// Null counts as zero, so the amounts can be summed and tested without a null check at each call.
Currency montant(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? Currency() : f.AsCurrency();
}

// Brackets mark the amount of a rejected row that the list's totals leave out.
QString entreParentheses(const QString& m) { return QStringLiteral("( ") + m + QStringLiteral(" )"); }

// The key of the group a sort choice prints, empty when it prints none.
std::function<QString(db::Dataset&)> groupeMandats(int tri, QString& libelle) {
    // Sorts without a case return an empty function, which the caller tests as false: the list
    // then has no group footers, only the general total.
    switch (tri) {
        case 1:
            libelle = QStringLiteral("SERVICE + COMPTE");
            return [](db::Dataset& q) { return texte(q, "CODESRV") + QLatin1Char(' ') + texte(q, "COMPTE"); };
        case 2:
            libelle = QStringLiteral("COMPTE");
            return [](db::Dataset& q) { return texte(q, "COMPTE"); };
        case 3:
            libelle = QStringLiteral("FOURNISSEUR");
            return [](db::Dataset& q) { return texte(q, "FOURNISSEUR"); };
        case 6:
            libelle = QStringLiteral("ORIGINE");
            return [](db::Dataset& q) { return texte(q, "ORIGINE"); };
        default:
            return {};
    }
}

}  // namespace

// Example sorted by service and account (1), with effective amounts: A/60 for 10, A/61 for 20,
// B/60 for 5. The footers are "TOTAL A 60" 10, "TOTAL A 61" 20, "TOTAL A" 30, "TOTAL B 60" 5,
// "TOTAL B" 5, and the last line is TOTAL 35. If the rows came unsorted, the same key would get a
// footer each time it reappeared.
std::vector<LigneListeMandats> LignesListeMandats(db::Dataset& q, const OptionsListeMandats& o) {
    std::vector<LigneListeMandats> lignes;
    QString libelleGroupe;
    const auto cle = groupeMandats(o.tri, libelleGroupe);
    const auto fmt = [&](Currency c) { return formatMask(c, o.masque); };
    // Sorted by service and account, each service's accounts close inside that service's own total.
    const bool parService = o.tri == 1;
    // Three sums run side by side over the same rows. The group and service sums are emptied by
    // their footers; the general total is never reset.
    Currency total, totalGroupe, totalService;
    QString groupe, service;
    bool premier = true;
    // Prints a footer and empties the sum it was given, which is why the sum comes by reference:
    // the next group starts again from zero.
    const auto pied = [&](const QString& cleGroupe, Currency& somme) {
        LigneListeMandats t;
        t.genre = LigneListeMandats::Total;
        t.fournisseur = QStringLiteral("TOTAL ") + cleGroupe;
        t.montant = fmt(somme);
        lignes.push_back(t);
        somme = Currency();
    };
    // Reads the key at the time of the call, so it must run before the key is replaced by the
    // current row's, or the footer would carry the name of the group that follows.
    const auto fermerGroupe = [&] { pied(groupe, totalGroupe); };
    for (q.First(); !q.Eof(); q.Next()) {
        if (cle) {
            const QString k = cle(q);
            const QString s = texte(q, "CODESRV");
            // The service change is tested apart from the key because two joined keys can
            // coincide: service "A" with account "B C" and service "A B" with account "C" both
            // give "A B C". The account's footer must still come before the service's.
            const bool finService = parService && !premier && s != service;
            if (!premier && (k != groupe || finService)) fermerGroupe();
            if (finService) pied(service, totalService);
            // Updated only after the footers above, which still needed the previous row's key and
            // service.
            groupe = k;
            service = s;
        }
        premier = false;
        LigneListeMandats l;
        // Either rejection flag is enough; a rejected row is still listed but adds nothing to the
        // totals below.
        l.rejet = nonNul(q, "Rejet") || nonNul(q, "RejetReimp");
        l.bordereau = texte(q, "NO_BORDEREAU");
        l.mandat = texte(q, "NO_MANDAT");
        l.service = texte(q, "CODESRV");
        l.domaine = texte(q, "CODEDOM");
        l.activite = texte(q, "CODEACT");
        l.compte = texte(q, "COMPTE");
        l.fournisseur = texte(q, "FOURNISSEUR");
        const QString tiers = texte(q, "TIERS");
        // The third party goes in brackets on a second line of the supplier's cell, and an empty
        // one adds no line.
        if (!tiers.isEmpty()) l.fournisseur += QStringLiteral("\n(") + tiers + QLatin1Char(')');
        const QString m = fmt(montant(q, "MONTANT"));
        l.montant = l.rejet ? entreParentheses(m) : m;
        l.date = MainQueries::ChampDateGetText(q.FieldByName(QStringLiteral("DATE_MANDATEMENT")));
        // Tests for null rather than zero: a row with any reimputation identifier shows a fixed
        // label and 0 pieces in place of its own reference, comment, invoice and piece count.
        const bool reimputation = !q.FieldByName(QStringLiteral("REIMPUTATION_ID")).IsNull();
        if (reimputation) {
            l.reference = texte(q, "REIMPBUD") == QLatin1String("O") ? QStringLiteral("REIMPUT. BUDG.")
                                                                    : QStringLiteral("CERT.REIMPUT.");
            l.pieces = QStringLiteral("0");
        } else {
            l.reference = texte(q, "REFERENCE");
            const QString commentaire = texte(q, "COMMENTAIRE");
            if (!commentaire.isEmpty()) l.reference += QLatin1Char('\n') + commentaire;
            const QString facture = texte(q, "NO_FACTURE");
            // The invoice number is shown for the current year only; the comment above it is shown
            // for any year.
            if (!facture.isEmpty() && o.exerciceCourant) l.reference += QLatin1Char('\n') + facture;
            l.pieces = texte(q, "NB_PIECES");
        }
        l.engagement = texte(q, "NO_ENGAGEMENT");
        l.origine = texte(q, "ORIGINE");
        l.liquidation = texte(q, "NUMEROLIQUIDATION");
        lignes.push_back(l);
        // A non-zero reimputed amount gets its own line right after the mandate's. It is display
        // only: this amount is not added to any sum, and it follows the mandate's rejection mark
        // and brackets.
        const Currency reimpute = montant(q, "MONTANT_REIMPUTE");
        if (!reimpute.isZero()) {
            LigneListeMandats r;
            r.genre = LigneListeMandats::Reimputation;
            r.rejet = l.rejet;
            r.fournisseur = QStringLiteral("REIMPUTATION");
            r.montant = l.rejet ? entreParentheses(fmt(reimpute)) : fmt(reimpute);
            lignes.push_back(r);
        }
        // The totals add MONTANT_EFFECTIF while the column prints MONTANT, so a footer need not
        // equal the sum of the amounts printed above it.
        if (!l.rejet) {
            total += montant(q, "MONTANT_EFFECTIF");
            totalGroupe += montant(q, "MONTANT_EFFECTIF");
            totalService += montant(q, "MONTANT_EFFECTIF");
        }
    }
    // The loop closes a group only when a later row differs, so the last one is closed here. With
    // no rows nothing was opened, and the list holds just a zero TOTAL and the legend.
    if (cle && !premier) {
        fermerGroupe();
        if (parService) pied(service, totalService);
    }
    LigneListeMandats t;
    t.genre = LigneListeMandats::TotalGeneral;
    t.fournisseur = QStringLiteral("TOTAL");
    t.montant = fmt(total);
    lignes.push_back(t);
    LigneListeMandats legende;
    legende.genre = LigneListeMandats::Legende;
    legende.fournisseur = QStringLiteral(
        "(1) ORIGINE :   I = Interne (hors extourne)    M = Menues dépenses    D = Diverses dépenses     R = Dépenses "
        "Régisseur      X = Sur Extourne");
    lignes.push_back(legende);
    return lignes;
}

namespace {

// One printed column. The field name must be one of the data source's column names, since the
// detail band looks its value up by it; position and width are on the scale of the page width
// above.
struct Colonne {
    const char* champ;
    const char* titre;
    double x, largeur;
    Qt::Alignment alignement;
};

// Builds the report: the page header, the criterion line, the column headings and one detail band
// over the prepared lines, with a page break every `parPage` lines.
// The two lists' own page header, in the capitals their users know: the académie, the establishment,
// the year and the page on the landscape page's width; the mandate list adds the local authority and
// says when it was printed.
Band& enteteListe(report::Report& r, const TEntetePage& entete, const QString& titre, bool listeMandats) {
    Band& b = r.addBand(BandKind::PageHeader);
    // Takes the common base of text and system items, so the page number is aligned by the same
    // helper as the plain texts.
    const auto droite = [&b](report::TextualItem& t) {
        t.setAlignment(Qt::AlignRight | Qt::AlignTop);
        return &t;
    };
    // 277 - 60 = 217: the right-hand block ends on the page width and starts clear of the
    // left-hand texts, which stop at 200.
    const double xDroite = kLargeurPage - 60;
    b.addText(QStringLiteral("ACADEMIE DE ") + entete.academie, QRectF(0, 0, 200, 4.5));
    droite(b.addText(QStringLiteral("EXERCICE : ") + QString::number(entete.exercice), QRectF(xDroite, 0, 60, 4.5)));
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4.5));
    b.addText(entete.Etablissement(), QRectF(30, 5, 170, 4.5));
    // The printed number is the report's own page count, not the PAGE column of the data, which
    // only decides where pages break.
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(xDroite, 5, 60, 4.5));
    page.setPrefix(QStringLiteral("PAGE : "));
    droite(page);
    // The local authority's line is left out only when both its code and its label are empty; one
    // of them is enough to print it.
    if (listeMandats && !(entete.collectivite.isEmpty() && entete.libelleCollectivite.isEmpty()))
        b.addText(entete.collectivite + QStringLiteral("  : ") + entete.libelleCollectivite, QRectF(0, 10, 200, 4.5));
    droite(b.addText((listeMandats ? QStringLiteral("Edité le ") : QStringLiteral("Le ")) + entete.DateTravailTexte(),
                     QRectF(xDroite, 10, 60, 4.5)));
    auto& t = b.addText(titre, QRectF(0, 15, kLargeurPage, 6));
    t.setBold(true);
    t.setPointSize(11);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

// Shared by both lists. The first title heads the page and names the document, the second is the
// report's title, and the flag only selects the header variant.
std::unique_ptr<report::Report> creer(const QString& titre, const QString& apercu, const QString& critere,
                                      const TEntetePage& entete, const std::vector<Colonne>& colonnes,
                                      std::unique_ptr<report::TableDataSource> source, bool listeMandats) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(titre);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& haut = enteteListe(*r, entete, titre, listeMandats);
    // An advanced selection tells one condition a line: the criterion takes the lines it has and the
    // column headings move down below it.
    const auto lignesCritere = static_cast<double>(critere.count(QLatin1Char('\n')) + 1);
    // One criterion line needs 3.2 but gets the minimum of 4, which puts the headings at 21.5 + 4
    // + 1.5 = 27. Three lines take 9.6 and push them down to 32.6. An empty criterion counts as
    // one line.
    const double hauteurCritere = std::max(4.0, 3.2 * lignesCritere);
    auto& ligneCritere = haut.addText(critere, QRectF(0, 21.5, kLargeurPage, hauteurCritere));
    ligneCritere.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const double yTitres = 21.5 + hauteurCritere + 1.5;
    // The headings are decoded as UTF-8 because one of them holds a "°". The 0.5 taken off the
    // width keeps neighbouring columns from touching.
    for (const Colonne& c : colonnes) {
        auto& t = haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, yTitres, c.largeur - 0.5, 4));
        t.setBold(true);
        t.setAlignment(c.alignement | Qt::AlignTop);
    }
    haut.addLine(QLineF(0, yTitres + 4.5, kLargeurPage, yTitres + 4.5));
    // The header's height follows the headings, so a longer criterion enlarges the band instead of
    // running into the first detail line.
    haut.setHeight(yTitres + 6);

    // A new page starts whenever the PAGE value of the rows changes. The callers compute that
    // value, so each list sets its own number of lines per page.
    report::Group& page = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    Band& ligne = r->addBand(BandKind::Detail);
    std::vector<report::TextualItem*> champs;
    // The fields use the same positions and widths as the headings, so both stay aligned from the
    // one column table.
    for (const Colonne& c : colonnes) {
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0.5, c.largeur - 0.5, 4));
        f.setWordWrap(true);
        f.setAlignment(c.alignement | Qt::AlignTop);
        champs.push_back(&f);
    }
    auto& filet = ligne.addLine(QLineF(0, 0, kLargeurPage, 0));
    // The same items serve for every row, so bold and the rule are set both ways each time;
    // setting them only for totals would leave them on for the rows that follow. The handler
    // outlives this function, hence the copied pointer list; the rule is the band's own item, not
    // a local.
    ligne.setBeforePrint([champs, &filet](report::BandEvent& e) {
        const QString genre = e.text(QStringLiteral("GENRE"));
        const bool total = genre == QLatin1String("T") || genre == QLatin1String("G");
        for (auto* c : champs) c->setBold(total);
        filet.setVisible(total);
    });
    return r;
}

}  // namespace

// The dataset is read completely here and the lines are copied into the table source, so the
// report no longer depends on the dataset once it is returned.
std::unique_ptr<report::Report> CreerListeMandats(db::Dataset& q, const OptionsListeMandats& o, const TEntetePage& entete) {
    const std::vector<LigneListeMandats> lignes = LignesListeMandats(q, o);
    const std::vector<Colonne> colonnes{
        {"R", "R.", 0, 5, Qt::AlignHCenter},           {"BORD", "BORD", 5, 9, Qt::AlignHCenter},
        {"MDT", "MDT", 14, 9, Qt::AlignHCenter},        {"SERVICE", "SERVICE", 23, 14, Qt::AlignLeft},
        {"DOMAINE", "DOMAINE", 37, 14.5, Qt::AlignLeft},  {"ACTIVITE", "ACTIVITE", 51.5, 15, Qt::AlignLeft},
        {"COMPTE", "COMPTE", 66.5, 13, Qt::AlignLeft},    {"FOURNISSEUR", "FOURNISSEUR (TIERS)", 79.5, 48, Qt::AlignLeft},
        {"MONTANT", "MONTANT", 127.5, 25, Qt::AlignRight}, {"DATE", "DATE", 152.5, 16, Qt::AlignHCenter},
        // The titles whole: the supplier's column gives the domain's and the reference's their room.
        {"REFERENCE", "REFERENCE / COMMENTAIRE / N° de facture", 168.5, 64.5, Qt::AlignLeft},
        {"PJ", "P.J.", 233, 8, Qt::AlignHCenter},       {"ENGAG", "ENGAG", 241, 12, Qt::AlignHCenter},
        {"ORI", "ORI(1)", 253, 10, Qt::AlignHCenter},   {"LIQ", "LIQ.", 263, 14, Qt::AlignHCenter},
    };
    // PAGE and GENRE come first, for the page group and the total styling; the printed columns
    // follow in table order.
    QStringList noms{QStringLiteral("PAGE"), QStringLiteral("GENRE")};
    for (const Colonne& c : colonnes) noms << QString::fromLatin1(c.champ);
    auto source = std::make_unique<report::TableDataSource>(noms);
    // Counts liquidation lines only. The 21st has n = 20 and stays on page 0; the 22nd has n = 21
    // and opens page 1. Other lines take the page of the last liquidation line, so a total after
    // the 21st stays on page 0 rather than starting a page. The lower bound of 0 covers a list
    // without rows.
    int n = 0;
    for (const LigneListeMandats& l : lignes) {
        // At most 21 liquidation lines a page.
        const int page = l.genre == LigneListeMandats::Ligne ? n++ / 21 : std::max(0, n - 1) / 21;
        // Cells are matched to columns by position: this order must follow the column table above,
        // after the page and the kind. Adding or moving a column means changing both.
        source->addRow({page, QString(QLatin1Char(l.genre)), l.rejet ? QStringLiteral("X") : QString(), l.bordereau,
                        l.mandat, l.service, l.domaine, l.activite, l.compte, l.fournisseur, l.montant, l.date, l.reference,
                        l.pieces, l.engagement, l.origine, l.liquidation});
    }
    return creer(QStringLiteral("LISTE DES MANDATS"), QStringLiteral("Aperçu avant impression de la liste des mandats"),
                 o.ligneCritere, entete, colonnes, std::move(source), true);
}

namespace {

// A code other than F, S or T gives an empty name. As the name is also the group key of sort 5,
// neighbouring rows with such codes share one group.
QString nomCategorie(const QString& c) {
    return c == QLatin1String("F")   ? QStringLiteral("Fournitures")
           : c == QLatin1String("S") ? QStringLiteral("Services")
           : c == QLatin1String("T") ? QStringLiteral("Travaux")
                                     : QString();
}

// The key of the inner group a sort of the market list prints (service and account, account, supplier,
// category, heading, procedure), empty when it prints none. The sort by service also groups by service
// around it.
std::function<QString(db::Dataset&)> groupeMarche(int tri) {
    // Sorts without a case return an empty function, and the list then prints no group footers.
    switch (tri) {
        case 1: return [](db::Dataset& q) { return texte(q, "CODESRV") + QLatin1Char(' ') + texte(q, "COMPTE"); };
        case 2: return [](db::Dataset& q) { return texte(q, "COMPTE"); };
        case 3: return [](db::Dataset& q) { return texte(q, "FOURNISSEUR"); };
        case 5: return [](db::Dataset& q) { return nomCategorie(texte(q, "CATEGORIE")); };
        case 6: return [](db::Dataset& q) { return texte(q, "CodeRubrique"); };
        case 7: return [](db::Dataset& q) { return texte(q, "LibProcedure"); };
        default: return {};
    }
}

}  // namespace

std::vector<LigneListeMarche> LignesListeMarche(db::Dataset& q, const OptionsListeMarche& o) {
    std::vector<LigneListeMarche> lignes;
    const auto fmt = [&](Currency c) { return formatMask(c, o.masque); };
    // Once the slip is issued the list has no rejection column. This flag then also turns off the
    // brackets and lets rejected rows count in the group and general totals.
    const bool colonneRejet = !o.apresBordereau;
    const auto cle = groupeMarche(o.tri);
    const bool parService = o.tri == 1;
    // The inner group's running total, emptied by each of its footers; the service group's total
    // leaves rejected rows out whatever the columns.
    Currency total, CumulMarche, totalService;
    QString groupe, service;
    bool premier = true;
    const auto pied = [&](const QString& texteCle, Currency& somme) {
        LigneListeMarche t;
        t.genre = LigneListeMarche::Total;
        t.rubrique = QStringLiteral("TOTAL ") + texteCle;
        t.montant = fmt(somme);
        lignes.push_back(t);
        somme = Currency();
    };
    // Number of the liquidation on the row before, used to blank the repeated columns.
    QString liquidationPrecedente;
    for (q.First(); !q.Eof(); q.Next()) {
        if (cle) {
            const QString k = cle(q), s = texte(q, "CODESRV");
            const bool finService = parService && !premier && s != service;
            if (!premier && (k != groupe || finService)) {
                pied(groupe, CumulMarche);
                // Forgotten at each footer, so the first row of a new group prints its slip,
                // mandate and supplier again even if it continues the same liquidation.
                liquidationPrecedente.clear();
            }
            if (finService) pied(service, totalService);
            groupe = k;
            service = s;
        }
        premier = false;
        LigneListeMarche l;
        l.rejet = nonNul(q, "Rejet");
        const QString liquidation = texte(q, "NUMEROLIQUIDATION");
        // The same liquidation's further rows print only their market columns.
        if (liquidation != liquidationPrecedente) {
            l.bordereau = texte(q, "NO_BORDEREAU");
            l.mandat = texte(q, "NO_MANDAT");
            l.service = texte(q, "CODESRV");
            l.compte = texte(q, "COMPTE");
            l.fournisseur = texte(q, "FOURNISSEUR");
            l.liquidation = liquidation;
            l.date = MainQueries::ChampDateGetText(q.FieldByName(QStringLiteral("DATE_MANDATEMENT")));
            l.reference = texte(q, "REFERENCE");
        }
        // Set on every row, including those whose identifying columns were left blank, so a run of
        // any length prints them once.
        liquidationPrecedente = liquidation;
        l.reaffectation = texte(q, "NUMERO");
        l.categorie = nomCategorie(texte(q, "CATEGORIE"));
        l.rubrique = texte(q, "CodeRubrique") + QLatin1Char(' ') + texte(q, "LibRubrique");
        l.procedure = texte(q, "LibProcedure");
        l.epa = texte(q, "EPCP");
        // The amount belongs to the market row, not to the liquidation: each row of a split
        // liquidation prints and adds its own share.
        const Currency m = montant(q, "MontantMarche");
        l.montant = l.rejet && colonneRejet ? entreParentheses(fmt(m)) : fmt(m);
        lignes.push_back(l);
        // Example with a rejected row of 100 and an accepted one of 250 in one service and
        // account: with the rejection column every total is 250; without it the group and general
        // totals are 350 while the service total stays 250.
        if (!(l.rejet && colonneRejet)) {
            total += m;
            CumulMarche += m;
        }
        if (!l.rejet) totalService += m;
    }
    // Closes the last group, which no later row could close, with the inner footer before the
    // service's as in the loop.
    if (cle && !premier) {
        pied(groupe, CumulMarche);
        if (parService) pied(service, totalService);
    }
    LigneListeMarche t;
    t.genre = LigneListeMarche::TotalGeneral;
    t.procedure = QStringLiteral("TOTAL");
    t.montant = fmt(total);
    lignes.push_back(t);
    if (!o.apresBordereau) {
        LigneListeMarche note;
        note.genre = LigneListeMarche::Note;
        note.fournisseur = QStringLiteral("Colonne REAF : 0 si réaffectation saisie et non éditée, sinon le n° de la réaffectation");
        lignes.push_back(note);
    }
    return lignes;
}

std::unique_ptr<report::Report> CreerListeMarche(db::Dataset& q, const OptionsListeMarche& o, const TEntetePage& entete) {
    const std::vector<LigneListeMarche> lignes = LignesListeMarche(q, o);
    std::vector<Colonne> colonnes;
    // Without this column the strip from 0 to 5 stays blank; the other columns keep their places.
    if (!o.apresBordereau) colonnes.push_back({"R", "R.", 0, 5, Qt::AlignHCenter});
    const std::vector<Colonne> suite{
        {"BORD", "BORD.", 5, 10, Qt::AlignHCenter},    {"MDT", "MDT", 15, 10, Qt::AlignHCenter},
        {"SERV", "SERV.", 25, 14, Qt::AlignLeft},      {"COMPTE", "COMPTE", 39, 14, Qt::AlignLeft},
        {"FOURNISSEUR", "FOURNISSEUR", 53, 40, Qt::AlignLeft}, {"LIQ", "LIQ.", 93, 10, Qt::AlignHCenter},
        {"DATE", "DATE", 103, 16, Qt::AlignHCenter},   {"REFERENCES", "REFERENCES", 119, 40, Qt::AlignLeft},
    };
    colonnes.insert(colonnes.end(), suite.begin(), suite.end());
    // Both variants fill 159 to 185: 10 for REAF plus 16 for the category, or 26 for the category
    // alone. That lets the columns before and after be shared.
    if (!o.apresBordereau) {
        colonnes.push_back({"REAF", "REAF", 159, 10, Qt::AlignHCenter});
        colonnes.push_back({"CAT", "CAT.", 169, 16, Qt::AlignLeft});
    } else {
        colonnes.push_back({"CAT", " CATEGORIE", 159, 26, Qt::AlignLeft});
    }
    const std::vector<Colonne> fin{
        {"RUBRIQUE", "RUBRIQUE", 185, 40, Qt::AlignLeft}, {"PROCEDURE", "PROCEDURE", 225, 20, Qt::AlignLeft},
        {"EPA", "EPA", 245, 7, Qt::AlignHCenter},          {"MONTANT", "MONTANT", 252, 25, Qt::AlignRight},
    };
    colonnes.insert(colonnes.end(), fin.begin(), fin.end());
    QStringList noms{QStringLiteral("PAGE"), QStringLiteral("GENRE")};
    for (const Colonne& c : colonnes) noms << QString::fromLatin1(c.champ);
    auto source = std::make_unique<report::TableDataSource>(noms);
    // Every line counts here, footers and note included: the 30th has n = 29 and stays on page 0,
    // the 31st opens page 1, even if it is a total.
    int n = 0;
    for (const LigneListeMarche& l : lignes) {
        std::vector<QVariant> cellules{n++ / 30, QString(QLatin1Char(l.genre))};
        // The optional cells must be added under the same condition as their columns above;
        // otherwise every later value would shift by one column.
        if (!o.apresBordereau) cellules.push_back(l.rejet ? QStringLiteral("X") : QString());
        cellules.insert(cellules.end(), {l.bordereau, l.mandat, l.service, l.compte, l.fournisseur, l.liquidation, l.date,
                                         l.reference});
        if (!o.apresBordereau) cellules.push_back(l.reaffectation);
        cellules.insert(cellules.end(), {l.categorie, l.rubrique, l.procedure, l.epa, l.montant});
        source->addRow(std::move(cellules));
    }
    return creer(QStringLiteral("AFFECTATION DES MANDATS A LA NOMENCLATURE DES MARCHES"),
                 QStringLiteral("Aperçu avant impression des affectations des mandats à la nomenclature des marchés"),
                 o.ligneCritere, entete, colonnes, std::move(source), false);
}

}  // namespace qor::pilvo::mandating
