/*
 * Turns history lines already read into a printable landscape report, and words the subtitle that
 * says what was selected. The report is built in one pass: page setup, then a table source holding
 * a row per line, then the page header, detail and summary bands. Bands reach the data by name
 * alone, so the source's fields, the column table and the sum must use the same names. The
 * subtitle is not computed during that pass: it arrives ready in the heading structure, and an
 * empty one takes no space on the page.
 */
#include "ledrin/receivables/history/history_report.h"

#include "framework/report_heading.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::history {

namespace {

// Accented literals go through this UTF-8 decoding, because QLatin1String or fromLatin1 would turn
// each accented letter into two wrong characters.
QString L(const char* s) { return QString::fromUtf8(s); }
using report::Band;
using report::BandKind;

// The origin column: the kind of receipt, or the cash office and its journal.
QString origineImprimee(const LigneHistorique& l) {
    // The type is tested before the journal, so a line of either type prints its label even when
    // it also carries a journal number.
    if (l.typeEncais == QLatin1String("FETP")) return L("Télépaiement");
    if (l.typeEncais == QLatin1String("FQEPO")) return QStringLiteral("Pour ordre");
    // Both parts are required: a journal number of 0 or an empty numeroVavuv leaves the column
    // blank rather than printing half a reference.
    if (!l.numeroVavuv.isEmpty() && l.numeroJournal != 0)
        return l.numeroVavuv + L(" - JD N° ") + QString::number(l.numeroJournal);
    return QString();
}

}  // namespace

QString SousTitreHistorique(int selection, const QString& texteRecherche, int origine) {
    // Indexed directly by selection, so the order of these titles must follow the values of the sh
    // constants.
    static const char* const kTitres[] = {"", "ETABLISSEMENT : ", "CREANCE : ", "TIREUR : ", "COMPTE DE PAIEMENT : ",
                                          "NUMERO DE CHEQUE : "};
    QString t;
    // The range test also guards the array index; a selection outside it gets no title. For an
    // establishment only the part before the first " - " is kept: "0750001A - LYCEE AGENCE" gives
    // "ETABLISSEMENT : 0750001A".
    if (selection >= shEtablissement && selection <= shCheque)
        t = QString::fromUtf8(kTitres[selection]) +
            (selection == shEtablissement ? texteRecherche.section(QStringLiteral(" - "), 0, 0) : texteRecherche);
    // Origin 0 means no restriction and adds nothing, as does an index beyond the labels.
    if (origine > 0 && origine < LibellesOrigines().size()) {
        const QString o = QStringLiteral("ORIGINE : ") + LibellesOrigines().at(origine);
        t = t.isEmpty() ? o : t + QStringLiteral("  -  ") + o;
    }
    return t;
}

std::unique_ptr<report::Report> CreerHistoriqueEncaissements(const std::vector<LigneHistorique>& lignes,
                                                             const EnteteHistorique& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de l'historique des encaissements"));
    r->setDocumentName(QStringLiteral("Historique encaissements"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7.5);
    r->setDefaultFont(police);
    const QStringList champs{QStringLiteral("ETAB"),    QStringLiteral("ORIGINE"), QStringLiteral("NUMERO"),
                             QStringLiteral("FQESUP"),  QStringLiteral("FQEETAB"), QStringLiteral("LIAISON"),
                             QStringLiteral("PAIEMENT"), QStringLiteral("DATE"),   QStringLiteral("MONTANT"),
                             QStringLiteral("REFERENCE"), QStringLiteral("CREANCE"), QStringLiteral("RECEXT"),
                             QStringLiteral("TIREUR"),  QStringLiteral("CHEQUE")};
    auto source = std::make_unique<report::TableDataSource>(champs);
    // Values are positional and must stay in the order of champs. The amount stays a number so
    // that it can be summed and masked, while the date is already text. An external revenue flag
    // other than "O" or "N" prints blank.
    for (const LigneHistorique& l : lignes)
        source->addRow({l.etablissementId, origineImprimee(l), l.numero, FicheSupport(l, entete.agence),
                        FicheEtablissementAffichee(l, entete.agence), l.compteLiaison, l.comptePaiement,
                        l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy")), QVariant::fromValue(l.montant), l.reference,
                        l.numeroCreance,
                        l.recetteExterne == QLatin1String("O")   ? QStringLiteral("Oui")
                        : l.recetteExterne == QLatin1String("N") ? QStringLiteral("Non")
                                                                 : QString(),
                        l.tireur, l.numeroCheque});
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();
    // A4 landscape is 297 mm wide; two margins of 6.35 leave 284.3, which this width just fits.
    constexpr double largeur = 284, h = 4;
    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(L("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 54, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.etablissement, QRectF(0, 5, 200, 4));
    tete.addText(QStringLiteral("Edité le : ") + entete.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                 QRectF(230, 5, 54, 4));
    tete.addText(L("Page n°"), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    auto& titre = tete.addText(QStringLiteral("HISTORIQUE DES ENCAISSEMENTS"), QRectF(0, 15, largeur, 6));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    // Running vertical position: each optional block below moves it down, and the column titles
    // start wherever it ends.
    double y = 22;
    if (!entete.sousTitre.isEmpty()) {
        tete.addText(entete.sousTitre, QRectF(0, y, largeur, 4)).setAlignment(Qt::AlignHCenter);
        y += 5;
    }
    if (!entete.selectionAvancee.isEmpty()) {
        // Conditions are separated by newlines, so two of them hold one newline and give n = 2.
        // The heading adds a line: the box is 4 * 3 = 12 high and y advances by 13.
        const int n = static_cast<int>(entete.selectionAvancee.count(QLatin1Char('\n'))) + 1;
        tete.addText(L("Sélection avancée :\n") + entete.selectionAvancee, QRectF(0, y, largeur, 4.0 * (n + 1)));
        y += 4.0 * (n + 1) + 1;
    }
    struct Colonne {
        const char* titre;
        const char* champ;
        double x, w;
    };
    // Shared by the titles and the detail fields, which keeps them aligned. The last column ends
    // at 262 + 22 = 284, the full width, so widening one means taking the space from another.
    const Colonne cols[] = {{"Etablis.", "ETAB", 0, 16},          {"Origine", "ORIGINE", 16, 30},
                            {"Numéro", "NUMERO", 46, 12},         {"FQE/FE Ag/Sup", "FQESUP", 58, 18},
                            {"FQE\nEtablis.", "FQEETAB", 76, 13}, {"Compte\nliaison", "LIAISON", 89, 14},
                            {"Compte\npaiement", "PAIEMENT", 103, 15}, {"Date\nSaisie", "DATE", 118, 16},
                            {"Montant", "MONTANT", 134, 23},      {"Référence", "REFERENCE", 159, 39},
                            {"Créance", "CREANCE", 198, 20},      {"Rec.\nExt.", "RECEXT", 218, 8},
                            {"Tireur", "TIREUR", 226, 36},        {"N° Chèque", "CHEQUE", 262, 22}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 7));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    // Set only now because y depends on the optional blocks: 30 with neither of them, 35 with a
    // subtitle alone.
    tete.setHeight(y + 8);
    // The summary band reads this sum back under the same name, "total".
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Wrapped in QByteArray to compare the text; comparing two char pointers would compare
        // addresses.
        const bool montant = QByteArray(c.champ) == "MONTANT";
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, h), montant ? masque : QString());
        if (montant) f.setAlignment(Qt::AlignRight);
    }
    ligne.setHeight(h + 0.5);
    Band& fin = r->addBand(BandKind::Summary);
    fin.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    fin.addText(QStringLiteral("Total :"), QRectF(100, 1.5, 30, h)).setBold(true);
    // Same x and width as the MONTANT column, so the total sits under the amounts; move them
    // together.
    fin.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(134, 1.5, 23, h), masque)
        .setAlignment(Qt::AlignRight);
    fin.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::history
