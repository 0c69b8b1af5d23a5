/*
 * Builds the printable sheet of one authorisation in two passes. The first flattens the data into
 * an ordered list of rows, receipts section then advances section, each row carrying its section
 * key, a bold flag and the text of one of three layouts. The second copies those rows into a table
 * source and lays a single detail band over it, whose fields find their text by column name. The
 * section key drives the page breaks, so the rows of a section must stay together.
 */
#include "ledrin/cash_office_rights/documents/authorisation_sheet.h"

#include <tuple>


#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::cash_office_rights {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// An invalid date prints as nothing, so a missing bound leaves a gap in the sentence and no error.
QString date(QDate d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// One printed line of a section ("R" receipts, "A" advances): a heading across the page, a label
// and its value, or a table row of up to five cells (a table's heading row in bold).
struct Ligne {
    // A row fills just one of the three layouts and leaves the others empty, because their fields
    // share the same place in the detail band.
    QString section;
    bool gras = false;
    QString plein, etiquette, valeur;
    QStringList cellules;
};

}  // namespace

// 365 means permanent, whatever the dates. Otherwise the closing bracket comes with the day word,
// which is why the pattern leaves it open: 10 days from 1 March 2024 gives "Du 01/03/2024 au
// 10/03/2024 (10 jours)", and 0 or 1 gives "jour)".
QString TexteDureeFiche(int duree, QDate debut, QDate fin) {
    if (duree == 365) return QStringLiteral("Permanente");
    return QStringLiteral("Du %1 au %2 (%3%4").arg(date(debut), date(fin)).arg(duree).arg(duree <= 1 ? L(" jour)") : L(" jours)"));
}

// 0 and 1 take the singular: "1 Jour", "2 Jours".
QString TextePeriodicite(int jours) {
    return QString::number(jours) + (jours < 2 ? QStringLiteral(" Jour") : QStringLiteral(" Jours"));
}

std::unique_ptr<report::Report> RapportFiche(const FicheHabilitation& f, bool sepa, QChar zone) {
    std::vector<Ligne> lignes;
    // Appends one whole side to the rows; `s` is the key they are grouped by and `recettes`
    // chooses the amounts, means and natures. A mixed authorisation runs it twice, so the common
    // particulars appear in both sections.
    const auto section = [&](const QString& s, bool recettes) {
        const auto valeur = [&](const char* libelle, const QString& v) { lignes.push_back({s, false, {}, L(libelle), v, {}}); };
        const auto titre = [&](const QString& t) { lignes.push_back({s, true, t, {}, {}, {}}); };
        const auto rangee = [&](bool gras, const QStringList& c) { lignes.push_back({s, gras, {}, {}, {}, c}); };
        titre((recettes ? L("HABILITATION DE LA VAVUV DE RECETTES ") + f.compteRecettes
                        : L("HABILITATION DE LA VAVUV D'AVANCES ") + f.compteAvances) +
              L(" AU ") + date(f.dateTravail));
        valeur("DATE D'HABILITATION", date(f.dateHabilitation));
        valeur("OBJET", f.objet);
        valeur("DUREE", TexteDureeFiche(f.duree, f.debut, f.fin));
        valeur("REGISSEUR", f.regisseur);
        valeur("GRADE", f.grade);
        if (!f.suppleant.trimmed().isEmpty()) valeur("SUPPLEANT", f.suppleant);
        valeur("CAUTIONNEMENT", MontantToStr(f.caution));
        // The indemnity belongs to a permanent cash office only.
        if (f.duree == 365) valeur("INDEMNITE", MontantToStr(f.indemnite));
        if (recettes) {
            valeur("MONTANT MOYEN MENSUEL RECETTES", MontantToStr(f.recettesMensuelles));
            valeur("ENCAISSE MAXIMUM", MontantToStr(f.encaisseMax));
            valeur("FONDS DE CAISSE MAXIMUM", MontantToStr(f.fondsCaisse));
            valeur("PERIODICITE DES JUSTIFICATIFS", TextePeriodicite(f.periodiciteRecettes));
        } else {
            valeur("MONTANT MOYEN MENSUEL DEPENSES", MontantToStr(f.depensesMensuelles));
            valeur("AVANCE", MontantToStr(f.avance));
            valeur("PERIODICITE DES JUSTIFICATIFS", TextePeriodicite(f.periodiciteAvances));
            // A blank service prints "Tous", whereas a blank deputy above drops its line
            // altogether.
            valeur("SERVICE AUTORISE", f.service.trimmed().isEmpty() ? QStringLiteral("Tous") : f.service);
        }
        titre(L("MOYENS DE REGLEMENT"));
        QStringList entete{L("CODE"), L("LIBELLE"), L("COMPTE"), L("Coordonnées bancaires")};
        if (recettes) entete << L("NB CHEQUES / BORDEREAU");
        rangee(true, entete);
        for (const auto& m : f.moyens) {
            // "RRA" means serve both sides and are listed in each section; "RR" shows among the
            // receipts only, "RA" among the advances only.
            const bool cote = m.cote == QLatin1String("RRA") || m.cote == (recettes ? QLatin1String("RR") : QLatin1String("RA"));
            if (!cote) continue;
            QString banque;
            // Only a deposit means shows bank details. `sepa` is tested first, so the zone matters
            // only without it: zone 'E' prints the RIB as stored, the others print it formatted.
            if (m.depot)
                banque = sepa ? QStringLiteral("BIC ") + f.bic + QStringLiteral("  IBAN ") + FormaterIBAN(f.iban)
                              : (zone == QLatin1Char('E') ? f.rib : FormaterRIB(f.rib));
            QStringList c{m.code, m.libelle, m.compte, banque};
            // The fifth cell exists for receipts only, in step with the heading row above.
            if (recettes) c << (m.bordereau ? QString::number(m.cheques) : QStringLiteral("Sans Bordereau"));
            rangee(false, c);
        }
        if (recettes) {
            titre(L("NATURES DE RECETTES"));
            rangee(true, {L("CODE"), L("LIBELLE"), L("COMPTE")});
            for (const auto& n : f.naturesRecettes) rangee(false, {n.code, n.libelle, n.compte});
        } else {
            titre(L("NATURES DE DEPENSES"));
            rangee(true, {L("CODE"), L("LIBELLE"), L("COMPTE"), L("MAXIMUM AUTORISE")});
            for (const auto& n : f.naturesDepenses) rangee(false, {n.code, n.libelle, n.compte, MontantToStr(n.maximum)});
        }
    };
    // Any type other than "RA" and "RR" gets both sections, receipts first.
    if (f.type != QLatin1String("RA")) section(QStringLiteral("R"), true);
    if (f.type != QLatin1String("RR")) section(QStringLiteral("A"), false);

    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression de l'habilitation de régie"));
    r->setDocumentName(QStringLiteral("Habilitation de vavuv"));
    QStringList colonnes{QStringLiteral("SECTION"), QStringLiteral("GRAS"), QStringLiteral("PLEIN"),
                         QStringLiteral("ETIQUETTE"), QStringLiteral("VALEUR")};
    for (int i = 1; i <= 5; ++i) colonnes << QStringLiteral("C%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const Ligne& l : lignes) {
        // The values must follow the order of `colonnes`, since a row has no names of its own.
        std::vector<QVariant> cellules{l.section, l.gras ? 1 : 0, l.plein, l.etiquette, l.valeur};
        // A row has three to five cells, or none outside a table; `value(i)` gives an empty string
        // past the end, and a sixth cell would be dropped.
        for (int i = 0; i < 5; ++i) cellules.push_back(l.cellules.value(i));
        source->addRow(std::move(cellules));
    }
    r->setDataSource(std::move(source));
    const double largeur = r->pageSetup().size().width() - r->pageSetup().margins.left() - r->pageSetup().margins.right();
    report::Band& entete = r->addBand(report::BandKind::PageHeader);
    entete.addText(L("Académie de ") + f.academie, QRectF(0, 0, largeur / 2, 5));
    entete.addText(L("Exercice ") + QString::number(f.exercice), QRectF(largeur / 2, 0, largeur / 2, 5))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    entete.addText(L("ETABLISSEMENT : ") + f.etablissementId + QLatin1Char(' ') + f.patronyme + QLatin1Char(' ') + f.ville,
                   QRectF(0, 6, largeur, 5));
    entete.setHeight(14);
    // Each section on pages of its own: the advances of a mixed authorisation start a new page.
    report::Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    g.setNewPage(true);
    // The section's heading is already an ordinary row, so the group header takes no room.
    g.header().setHeight(0);
    report::Band& detail = r->addBand(report::BandKind::Detail);
    // A heading across the page, a label and its value, or a table row over five cells.
    for (auto [colonne, x, w] : {std::tuple{"PLEIN", 0.0, 1.0}, std::tuple{"ETIQUETTE", 0.0, 0.45},
                                 std::tuple{"VALEUR", 0.45, 0.55}}) {
        // These fields and the five cells below all start at the top of the band and overlap. The
        // page stays readable because the fields a row does not use are empty.
        auto& c = detail.addField(QString::fromLatin1(colonne), QRectF(x * largeur, 0, w * largeur - 1, 4.5));
        c.setWordWrap(true);
        c.setStretch(true);
    }
    // Left edges as fractions of the printable width; a cell runs to the next edge less a gap of
    // 1. With a width of 200, the second starts at 28 and is 84 - 28 - 1 = 55 wide.
    const double colonnesX[] = {0, 0.14, 0.42, 0.56, 0.84};
    for (int i = 0; i < 5; ++i) {
        const double x = colonnesX[i] * largeur;
        const double fin = i < 4 ? colonnesX[i + 1] * largeur : largeur;
        auto& c = detail.addField(QStringLiteral("C%1").arg(i + 1), QRectF(x, 0, fin - x - 1, 4.5));
        c.setWordWrap(true);
        c.setStretch(true);
    }
    detail.setHeight(5);
    // Bold is set on each row, on or off, because the same items print all the rows and would
    // otherwise keep a heading's weight. The capture refers to the band itself, not to a local, so
    // it still holds after the function returns, as long as the band lives.
    detail.setBeforePrint([&detail](report::BandEvent& e) {
        const bool gras = e.value(QStringLiteral("GRAS")).toInt() == 1;
        for (const auto& item : detail.items())
            if (auto* t = dynamic_cast<report::TextualItem*>(item.get())) t->setBold(gras);
    });
    return r;
}

}  // namespace qor::ledrin::cash_office_rights
