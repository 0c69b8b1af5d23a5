#include "torvane/rights/users_report.h"

#include "platform/report/dataset_source.h"

namespace qor::torvane::rights {

using report::Band;
using report::BandKind;

namespace {

constexpr double kLargeur = 197;

// The user's name on the first line of a run of lines of the same user and module, and again at the
// top of each page.
report::ComputedItem::Function nomEnTeteDeSuite() {
    struct Etat {
        int ligne = -2, page = -1;
        QString cle;
    };
    auto etat = std::make_shared<Etat>();
    return [etat](const report::RenderContext& c) -> report::ComputedValue {
        const QString cle = c.text(QStringLiteral("UTILISATEUR")) + QLatin1Char('\x1f') + c.text(QStringLiteral("MODULEID"));
        const bool premier = c.row() == 0 || c.row() != etat->ligne + 1 || c.pageIndex() != etat->page || cle != etat->cle;
        etat->ligne = c.row();
        etat->page = c.pageIndex();
        etat->cle = cle;
        return premier ? c.text(QStringLiteral("UTILISATEUR")) : QString();
    };
}

report::ComputedItem::Function restriction() {
    return [](const report::RenderContext& c) -> report::ComputedValue {
        return TexteRestriction(c.text(QStringLiteral("MODULEID")).toInt(), c.text(QStringLiteral("RESTRICTION")),
                                c.text(QStringLiteral("RESTRICTIONREG")));
    };
}

report::ComputedItem::Function etablissement() {
    return [](const report::RenderContext& c) -> report::ComputedValue {
        return c.text(QStringLiteral("NO_ETAB")).trimmed() + QStringLiteral(" - ") + c.text(QStringLiteral("LIB_ETAB")).trimmed();
    };
}

void titreColonne(Band& b, const QString& texte, const QRectF& place) {
    auto& t = b.addText(texte, place);
    t.setBold(true);
    t.setFrame(report::Frame::all());
}

void titreListe(Band& b, const QString& texte) {
    auto& t = b.addText(texte, QRectF(0, 1, kLargeur, 6));
    t.setAlignment(Qt::AlignHCenter);
    t.setBold(true);
    t.setPointSize(11);
    b.setHeight(9);
}

}  // namespace

QString TexteRestriction(int moduleId, const QString& restriction, const QString& restrictionRegie) {
    const QString valeur = (moduleId == 3 ? restrictionRegie : restriction).trimmed();
    if (valeur == QLatin1String("0")) return {};
    return valeur.isEmpty() ? QStringLiteral("Non") : QStringLiteral("Oui");
}

std::unique_ptr<report::Report> CreerEtatUtilisateurs(db::Dataset& parModule, db::Dataset& parUtilisateur,
                                                      const QString& exercice) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des utilisateurs"));
    r->setDocumentName(QStringLiteral("Utilisateurs et profils"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(parModule));

    Band& entete = r->addBand(BandKind::PageHeader);
    entete.addText(exercice, QRectF(0, 0, 60, 4));
    entete.addSystem(report::SystemValue::PrintDate, QRectF(150, 0, kLargeur - 150, 4)).setAlignment(Qt::AlignRight);
    entete.addComputed(
              [](const report::RenderContext& c) -> report::ComputedValue {
                  return QStringLiteral("Page : %1/").arg(c.pageNumber());
              },
              QRectF(150, 5, 36, 4))
        .setAlignment(Qt::AlignRight);
    entete.addSystem(report::SystemValue::PageCount, QRectF(186, 5, kLargeur - 186, 4));
    auto& titre = entete.addText(QStringLiteral("Administration QOR"), QRectF(0, 10, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    entete.setHeight(18);

    Band& titreListe1 = r->addBand(BandKind::Title);
    titreListe(titreListe1, QStringLiteral("Liste des utilisateurs par module"));

    report::Group& module = r->addGroup(QStringLiteral("Module"), QStringLiteral("MODULE"));
    module.setReprintHeader(true);
    module.header().addField(QStringLiteral("MODULE"), QRectF(0, 1, 120, 5)).setBold(true);
    titreColonne(module.header(), QStringLiteral("Utilisateur"), QRectF(0, 7, 40, 5));
    titreColonne(module.header(), QStringLiteral("Etablissement accessible"), QRectF(40, 7, 90, 5));
    titreColonne(module.header(), QStringLiteral("Profil"), QRectF(130, 7, 45, 5));
    titreColonne(module.header(), QStringLiteral("Restrictions"), QRectF(175, 7, 22, 5));
    module.header().setHeight(13);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(nomEnTeteDeSuite(), QRectF(1, 0, 39, 4.5));
    ligne.addComputed(etablissement(), QRectF(41, 0, 89, 4.5));
    ligne.addField(QStringLiteral("PROFIL"), QRectF(131, 0, 44, 4.5));
    ligne.addComputed(restriction(), QRectF(175, 0, 22, 4.5)).setAlignment(Qt::AlignHCenter);
    ligne.setHeight(5);

    // The second listing follows the first, on the rows of the by-user query.
    Band& suite = r->addBand(BandKind::Summary);
    auto& sous = suite.addSubReport(0);
    report::Report& s = sous.report();
    s.setDefaultFont(police);
    s.setDataSource(std::make_unique<report::DatasetSource>(parUtilisateur));
    Band& titreListe2 = s.addBand(BandKind::Title);
    titreListe(titreListe2, QStringLiteral("Liste des Modules et Etablissements par Utilisateur"));
    Band& colonnes = s.addBand(BandKind::ColumnHeader);
    titreColonne(colonnes, QStringLiteral("Utilisateur"), QRectF(0, 0, 40, 5));
    titreColonne(colonnes, QStringLiteral("Module"), QRectF(40, 0, 40, 5));
    titreColonne(colonnes, QStringLiteral("Etablissement accessible"), QRectF(80, 0, 70, 5));
    titreColonne(colonnes, QStringLiteral("Profil"), QRectF(150, 0, 35, 5));
    titreColonne(colonnes, QStringLiteral("Rest."), QRectF(185, 0, 12, 5));
    colonnes.setHeight(6);
    Band& ligne2 = s.addBand(BandKind::Detail);
    ligne2.addComputed(nomEnTeteDeSuite(), QRectF(1, 0, 39, 4.5));
    ligne2.addField(QStringLiteral("MODULE"), QRectF(41, 0, 39, 4.5));
    ligne2.addComputed(etablissement(), QRectF(81, 0, 69, 4.5));
    ligne2.addField(QStringLiteral("PROFIL"), QRectF(151, 0, 34, 4.5));
    ligne2.addComputed(restriction(), QRectF(185, 0, 12, 4.5)).setAlignment(Qt::AlignHCenter);
    ligne2.setHeight(5);
    suite.setHeight(1);
    return r;
}

}  // namespace qor::torvane::rights
