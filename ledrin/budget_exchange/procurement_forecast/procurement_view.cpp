/*
 * Feeds the view of the forecast held in EPCP_CG and builds its printed report.
 * RemplirValeursSelection gives the texts to choose from, and ExecReqGrilleVisu receives the
 * position chosen in that list. For headings, that position points into rubriques_, so the list
 * must have been filled for headings before filtering on one. Each query fills two sets of lines,
 * one in the order asked for the grid and one by category for printing. CreerEtatCommandePublique
 * works only on the lines it is given.
 */
#include "ledrin/budget_exchange/procurement_forecast/procurement_view.h"

#include <QVariant>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

namespace {
const QString kTag = QStringLiteral("TdmVisuCommandePublique");
// The order is shared by the list of labels and the filter: position 1 shows "Services" and
// filters on "S". Both take it from here, so they stay in step.
const QStringList kCategories{QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("T")};
}  // namespace

TdmVisuCommandePublique::TdmVisuCommandePublique(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

QStringList TdmVisuCommandePublique::RemplirValeursSelection(Selection selection) {
    QStringList valeurs;
    // Cleared whatever the selection, so that no position can reach headings left from an earlier
    // filling.
    rubriques_.clear();
    if (selection == UneCategorie) {
        for (const QString& c : kCategories) valeurs << LibelleCategorieEPCP(c);
    } else if (selection == UneRubrique) {
        try {
            // DISTINCT applies to the pair, so a heading stored with two labels appears twice in
            // the list; both entries filter on the same RUBRIQUE.
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT DISTINCT RUBRIQUE, LIBELLE FROM EPCP_CG WHERE "
                                                      "ETABLISSEMENT_ID = :e ORDER BY RUBRIQUE, LIBELLE"),
                                       {{QStringLiteral("e"), ctx_.etablissementId}});
            for (q->First(); !q->Eof(); q->Next()) {
                // One push to each list per row keeps the positions equal: the third text shown
                // belongs to rubriques_[2].
                rubriques_.push_back(q->Fields(0).AsString());
                valeurs << q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString();
            }
        } catch (const std::exception& e) {
            // A failed read is only logged; the caller gets the entries read so far, possibly
            // none.
            dm_.Log('W', QStringLiteral("LEDRIN : Impossible de remplir la Combo de sélection ") + QString::fromUtf8(e.what()),
                    kTag + QStringLiteral(".RemplirValeursSelection"));
        }
    }
    return valeurs;
}

// Both condition and ordre are joined into the statement's text, so they must be fixed fragments
// from this code. Anything chosen or stored goes through valeurs, which must hold "e" and each
// name the condition uses.
std::vector<LigneCommandePublique> TdmVisuCommandePublique::lire(const QString& condition, const db::NamedValues& valeurs,
                                                                 const QString& ordre) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT EPCP_CG_ID, CATEGORIE, CONCAT(RUBRIQUE, '  -  ', COALESCE(LIBELLE, '')), RUBRIQUE, PREVU, "
                       "MANDATE, PREVU - MANDATE, LIBELLE FROM EPCP_CG WHERE ETABLISSEMENT_ID = :e") +
            condition + QStringLiteral(" ORDER BY ") + ordre,
        valeurs);
    std::vector<LigneCommandePublique> r;
    // Field positions follow the SELECT, not the structure: LIBELLE is read last, as Fields(7),
    // but stored before the amounts. The available amount comes from the query: PREVU 1000 and
    // MANDATE 250 give 750.
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString(),
                     q->Fields(7).AsString(), q->Fields(4).AsCurrency(), q->Fields(5).AsCurrency(),
                     q->Fields(6).AsCurrency()});
    return r;
}

void TdmVisuCommandePublique::ExecReqGrilleVisu(Selection selection, int valeur, Tri tri) {
    QString condition;
    db::NamedValues valeurs{{QStringLiteral("e"), ctx_.etablissementId}};
    // A position out of range, such as -1 when nothing is chosen, adds no condition, and all the
    // establishment's lines are read.
    if (selection == UneCategorie && valeur >= 0 && valeur < kCategories.size()) {
        condition = QStringLiteral(" AND CATEGORIE = :v");
        valeurs.push_back({QStringLiteral("v"), kCategories.at(valeur)});
    } else if (selection == UneRubrique && valeur >= 0 && valeur < static_cast<int>(rubriques_.size())) {
        // The heading itself, whatever characters it holds, as a value of the statement.
        condition = QStringLiteral(" AND RUBRIQUE = :v");
        valeurs.push_back({QStringLiteral("v"), rubriques_[static_cast<std::size_t>(valeur)]});
    }
    // The 3 is the third selected column, the joined heading and label, so reordering the SELECT
    // in lire would change the sort. EPCP_CG_ID settles ties and keeps the order the same from one
    // read to the next.
    const QString parCategorie = QStringLiteral("CATEGORIE, 3, EPCP_CG_ID");
    try {
        grille_ = lire(condition, valeurs, tri == ParCategorie ? parCategorie : QStringLiteral("3, EPCP_CG_ID"));
        // Always by category, even when the grid is not, because the report opens a group each
        // time CATEGORIE changes.
        impression_ = lire(condition, valeurs, parCategorie);
    } catch (const std::exception& e) {
        const QString texte = QStringLiteral("LEDRIN : Echec à la lecture des nomenclatures de marchés. [%1].")
                                  .arg(QString::fromUtf8(e.what()));
        // The same text is logged and raised, so what the user reports can be found in the
        // journal.
        dm_.Log('W', texte, kTag + QStringLiteral(".ExecReqGrilleVisu"));
        throw EQorError(texte);
    }
}

QString TdmVisuCommandePublique::GetVersionTxt() {
    try {
        // Made only to read the version, which needs the connection and the establishment but no
        // DBF folder.
        TdmAssistRecepEPCP recep(dm_, ctx_);
        const VersionEPCP v = recep.VersionActuelle();
        // With no version received this reads "(version n°0 votée par le CA le )"; a failed read
        // gives an empty text instead, so the report can still be built.
        return QStringLiteral("(version n°%1 votée par le CA le %2)")
            .arg(v.numero)
            .arg(v.date.isValid() ? v.date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("LEDRIN : Impossible de lire la version de l'EPCP. ") + QString::fromUtf8(e.what()),
                kTag + QStringLiteral(".GetVersionTxt"));
        return QString();
    }
}

// Expects lines with equal categories adjacent, as ExecReqGrilleVisu leaves them in impression_;
// otherwise a category's heading would appear several times.
std::unique_ptr<report::Report> CreerEtatCommandePublique(const std::vector<LigneCommandePublique>& lignes,
                                                          const QString& version, const TEntetePage& entete) {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Apercu/impression de l'état prévisionnel de la commande publique"));
    r->setDocumentName(QStringLiteral("ETAT PREVISIONNEL DE LA COMMANDE PUBLIQUE"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // These names are what the bands below ask for, and each row must list its values in this
    // order. The label is stored beside the code so that the group can print it as a plain field.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{"CATEGORIE", "LibelleCategorie", "RUBRIQUE", "LIBELLE", "PREVU", "MANDATE", "DISPONIBLE"});
    for (const LigneCommandePublique& l : lignes)
        source->addRow({l.categorie, LibelleCategorieEPCP(l.categorie), l.rubrique, l.libelle, QVariant::fromValue(l.prevu),
                        QVariant::fromValue(l.mandate), QVariant::fromValue(l.disponible)});
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("ACADEMIE : ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("EXERCICE : ") + QString::number(entete.exercice), QRectF(140, 0, 50, 4))
        .setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), QRectF(0, 5, 140, 4));
    auto& page = tete.addSystem(report::SystemValue::PageNumber, QRectF(140, 5, 50, 4));
    page.setPrefix(QStringLiteral("PAGE : "));
    page.setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("DATE : ") + entete.DateTravailTexte(), QRectF(140, 10, 50, 4)).setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("ETAT PREVISIONNEL DE LA COMMANDE PUBLIQUE"), QRectF(0, 15, 190, 5))
        .setAlignment(Qt::AlignHCenter);
    tete.addText(version, QRectF(0, 20, 190, 4)).setAlignment(Qt::AlignHCenter);
    const QStringList titres{"Rubrique", "Prévisionnel", "Mandaté", "Disponible"};
    // Five edges bound four columns, for the titles and the rows alike: the heading from 0 to 100,
    // then three amounts 30 wide.
    const double x[] = {0, 100, 130, 160, 190};
    for (int i = 0; i < 4; ++i) {
        auto& t = tete.addText(titres[i], QRectF(x[i], 26, x[i + 1] - x[i], 4));
        t.setBold(true);
        if (i > 0) t.setAlignment(Qt::AlignRight);
    }
    tete.addLine(QLineF(0, 31, 190, 31));
    tete.setHeight(32);

    // The break is on the code and not on the label shown.
    report::Group& categorie = r->addGroup(QStringLiteral("categorie"), QStringLiteral("CATEGORIE"));
    categorie.header().addField(QStringLiteral("LibelleCategorie"), QRectF(0, 1, 100, 4)).setBold(true);
    categorie.header().setHeight(5.5);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(
             [](const RenderContext& c) {
                 return ComputedValue{c.text("RUBRIQUE") + QStringLiteral(" - ") + c.text("LIBELLE")};
             },
             QRectF(x[0], 0, x[1] - x[0], 4))
        .setWordWrap(true);
    const QStringList montants{"PREVU", "MANDATE", "DISPONIBLE"};
    // The amounts start at the second column, hence the shift by one: PREVU (i = 0) lies between
    // x[1] = 100 and x[2] = 130, under "Prévisionnel".
    for (int i = 0; i < 3; ++i)
        ligne.addField(montants[i], QRectF(x[i + 1], 0, x[i + 2] - x[i + 1], 4), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
