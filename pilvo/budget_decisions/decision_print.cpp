/*
 * Prints the list of entered decision operations in two steps: the query result is first copied
 * into an in-memory table, then that table is laid out as a landscape report with a page header,
 * column titles, one detail row per line and grand totals. The two steps share the column names of
 * the table, which the fields, the group and the sums refer to by text. The subtitle is worked out
 * from the filter and order arguments, not from the rows, so both steps must be given the same
 * values.
 */
#include "pilvo/budget_decisions/decision_print.h"

#include <QFont>

#include "framework/tools.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

using report::Band;
using report::BandKind;

namespace {

// 297 - 2 × 6.35 gives 284.3, rounded down so that full-width rules stay inside the margins.
constexpr double kLargeur = 284;  // 297 mm less the margins

// The order must match the values passed to addRow below, which are placed by position and carry
// no name.
const QStringList kColonnes{QStringLiteral("NIVEAU"),    QStringLiteral("OPERATION"), QStringLiteral("NUMERO_OP"),
                            QStringLiteral("NUMERO_LI"), QStringLiteral("REFERENCE"), QStringLiteral("LIGNE"),
                            QStringLiteral("LIBELLE"),   QStringLiteral("DEPENSES"),  QStringLiteral("RECETTES")};

// Keeps the amount typed as Currency in the cell instead of turning it into text, since these
// columns are masked and summed later.
QVariant montant(Currency c) { return QVariant::fromValue(c); }

}  // namespace

// Only 0 selects the ordonnateur's decisions; any other value gives the D.B.M. wording, here and
// in the other titles.
QString MessageListeVide(int nature) {
    return nature == 0 ? QStringLiteral("Aucune décision de l'ordonnateur saisie en attente...")
                       : QStringLiteral("Aucune D.B.M. saisie en attente...");
}

QString TitreApercuListe(int nature) {
    return nature == 0 ? QStringLiteral("Aperçu avant impression des opérations des décisions de l'ordonnateur saisies")
                       : QStringLiteral("Aperçu avant impression des opérations de D.B.M. saisies");
}

std::unique_ptr<report::TableDataSource> LireListeDbmSaisie(TDBMSaisie& modele, int filtre, int ordre) {
    auto lignes = std::make_unique<report::TableDataSource>(kColonnes);
    modele.Main().LectureCoherente([&] {
        auto q = db::OpenStatement(modele.Main().MyConnection(), modele.SQLEditionSaisie(filtre, ordre),
                                   {{"ETAB", modele.Session().etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            QString niveau = q->FieldByName("INFO_VOTE").AsString();
            // Trimmed before the comparison, so a blank-padded "O " still counts.
            if (q->FieldByName("IO").AsString().trimmed() == QLatin1String("O")) niveau += QStringLiteral(" (IO)");
            QString libelle = q->FieldByName("LIBELLE").AsString();
            // Drops three characters, the "11" and whatever follows it: "11 Virement" becomes
            // "Virement".
            if (libelle.startsWith(QLatin1String("11"))) libelle = libelle.mid(3);
            QStringList ligne{q->FieldByName("SCODE").AsString(), q->FieldByName("DCODE").AsString(),
                              q->FieldByName("ACODE").AsString(), q->FieldByName("COMPTE").AsString()};
            // Empty codes are removed before joining so that no separator is left dangling: "S1",
            // "", "A2", "6411" gives "S1 - A2 - 6411".
            ligne.removeAll(QString());
            lignes->addRow({niveau, q->FieldByName("OPERATION_ID").AsString(), q->FieldByName("NUMERO_OP").AsString(),
                            q->FieldByName("NUMERO_LI").AsString(), q->FieldByName("REFERENCE").AsString(),
                            ligne.join(QStringLiteral(" - ")), libelle, montant(q->FieldByName("DEPENSES").AsCurrency()),
                            montant(q->FieldByName("RECETTES").AsCurrency())});
        }
    });
    return lignes;
}

std::unique_ptr<report::Report> CreerListeDbmSaisie(std::unique_ptr<report::TableDataSource> lignes, int nature,
                                                    int filtre, int ordre, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(TitreApercuListe(nature));
    r->setDocumentName(nature == 0 ? QStringLiteral("DO saisies") : QStringLiteral("DBM saisies"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // The report takes ownership of the table; lignes is null from here on.
    r->setDataSource(std::move(lignes));

    const QString titre = nature == 0 ? QStringLiteral("Liste des opérations de décision de l'ordonnateur saisies")
                                      : QStringLiteral("Liste des opérations de D.B.M. saisies");
    Band& haut = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice :"), TStyleEntete::AcademieDe);
    // Stretches a header laid out for a width of 190 to the landscape width. Full-width items grow
    // to 284, items starting at 140 or beyond shift right by 94 (150 becomes 244), and the others
    // stay at the left.
    for (const auto& item : haut.items()) {
        QRectF rect = item->rect();
        if (rect.width() >= 189)
            rect.setWidth(kLargeur);
        else if (rect.x() >= 140)
            rect.moveLeft(rect.x() + kLargeur - 190);
        item->setRect(rect);
    }
    // Indexed by filtre; entry 0 only fills the slot so that 1 to 3 match their texts.
    const QString niveaux[] = {QString(), QStringLiteral("Pour info -"), QStringLiteral("Pour vote -"),
                               QStringLiteral("Inscription d'office -")};
    // The range test keeps filtre from reading outside the array. Any other value leaves just the
    // order text, whose leading space is trimmed below; filtre 2 with ordre 1 gives "Pour vote -
    // Par type opération".
    const QString sousTitre = (filtre >= 1 && filtre <= 3 ? niveaux[filtre] : QString()) +
                              (ordre == 1 ? QStringLiteral(" Par type opération") : QStringLiteral(" Par ordre chronologique"));
    auto& s = haut.addText(sousTitre.trimmed(), QRectF(0, 21, kLargeur, 5));
    s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    haut.setHeight(27);

    // One printed column, used for both its title and its detail field so that the two stay
    // aligned. parOperation marks values belonging to the whole operation rather than to one of
    // its lines.
    struct Colonne {
        const char* champ;
        const char* titre;
        double gauche, largeur;
        Qt::Alignment alignement;
        bool parOperation;
    };
    // Each champ must be a name in kColonnes. The last column ends at 255 + 29 = 284, exactly the
    // usable width, so widening one column means narrowing another.
    const Colonne colonnes[] = {
        {"NIVEAU", "Niveau", 0.5, 22, Qt::AlignLeft, true},
        {"NUMERO_OP", "Numéro opération", 22.7, 16.6, Qt::AlignHCenter, true},  // "opération" whole
        {"NUMERO_LI", "N° ligne", 40, 12, Qt::AlignHCenter, false},
        {"REFERENCE", "Référence", 53, 50, Qt::AlignLeft, true},
        {"LIGNE", "Ligne budgétaire", 104, 55, Qt::AlignLeft, false},
        {"LIBELLE", "Type et libellé opération", 160, 64, Qt::AlignLeft, true},
        {"DEPENSES", "Ouvertures de crédits", 225, 29, Qt::AlignRight, false},
        {"RECETTES", "Prévisions de recettes", 255, 29, Qt::AlignRight, false},
    };
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titres.setHeight(9);
    titres.addLine(QLineF(0, 0, kLargeur, 0));
    for (const Colonne& c : colonnes) {
        auto& t = titres.addMemo(QString::fromUtf8(c.titre), QRectF(c.gauche, 0.5, c.largeur, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    titres.addLine(QLineF(0, 8.5, kLargeur, 8.5));

    // Groups on the operation's identifier, which is in the table but has no printed column; the
    // footer holds only the rule that separates operations.
    report::Group& operation = r->addGroup(QStringLiteral("operation"), QStringLiteral("OPERATION"));
    operation.footer().setHeight(0.6);
    operation.footer().addLine(QLineF(0, 0.3, kLargeur, 0.3));

    Band& detail = r->addBand(BandKind::Detail);
    detail.setHeight(4.5);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    for (const Colonne& c : colonnes) {
        // Only the two amount columns receive the mask. This local hides the montant function
        // inside the loop.
        const bool montant = QLatin1String(c.champ) == QLatin1String("DEPENSES") ||
                             QLatin1String(c.champ) == QLatin1String("RECETTES");
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(c.gauche, 0.3, c.largeur, 4),
                                  montant ? masque : QString());
        f.setAlignment(c.alignement | Qt::AlignTop);
        // Line number, budget line and amounts are not suppressed, so two successive lines with
        // equal amounts both show them.
        f.setSuppressRepeated(c.parOperation);
    }
    // The summary band finds these sums by name, so the names must be the same in both places.
    r->addSum(QStringLiteral("totalDepenses"), QStringLiteral("DEPENSES"));
    r->addSum(QStringLiteral("totalRecettes"), QStringLiteral("RECETTES"));
    Band& totaux = r->addBand(BandKind::Summary);
    totaux.setHeight(6);
    // The label and totals repeat the left edges and widths of the LIBELLE, DEPENSES and RECETTES
    // columns; move them together.
    auto& t = totaux.addText(QStringLiteral("Totaux"), QRectF(160, 1, 64, 4.5));
    t.setBold(true);
    t.setAlignment(Qt::AlignRight | Qt::AlignTop);
    totaux.addVariable(QStringLiteral("totalDepenses"), report::VariableView::Current, QRectF(225, 1, 29, 4.5), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    totaux.addVariable(QStringLiteral("totalRecettes"), report::VariableView::Current, QRectF(255, 1, 29, 4.5), masque)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    return r;
}

}  // namespace qor::pilvo::budget_decisions
