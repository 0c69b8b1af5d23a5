#include "pilvo/supply_orders/supply_reports.h"

#include <vector>

#include "framework/tools.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::supply_orders {

using report::Band;
using report::BandKind;

namespace {

constexpr double kLargeur = 190;

// Every section prints in six slots of fixed widths; each names the headings of the slots it fills
// (LireEditionParametres puts each value in its slot).
const double kSlots[6] = {20, 65, 50, 25, 15, 15};

struct Section {
    const char* titre;
    const char* titres[6];
};

// The sections in the order of LireEditionParametres' SECTION.
const std::vector<Section>& sections() {
    static const std::vector<Section> s{
        {"Points de livraison", {"", "", "", "", "", ""}},
        {"Messages", {"", "", "", "", "", ""}},
        {"Signataires", {"", "Nom", "Grade", "", "", ""}},
        {"Destinataires", {"", "", "", "", "", ""}},
        {"Taux de TVA", {"", "", "", "", "", ""}},
        {"Opérations particulières", {"Code", "Libellé", "Commentaire", "Montant", "", ""}},
        {"Séries", {"Code", "Libellé", "Signataires", "Nb. ex.", "Avec eng.", "Date liv."}},
        {"Codes Services", {"Code", "Libellé", "", "", "", ""}},
    };
    return s;
}

int section(const report::RenderContext& c) { return c.text(QStringLiteral("SECTION")).toInt(); }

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

QString TexteTauxPourcent(const QString& taux) {
    const auto c = Currency::parseDecimal(taux.trimmed());
    return (c ? c->toString(2) : QStringLiteral("0.00")) + QStringLiteral("%");
}

std::unique_ptr<report::Report> CreerEtatParametres(db::Dataset& lignes, const TEntetePage& entete) {
    auto r = nouveau(QStringLiteral("Parametres approvisionnement"),
                     QStringLiteral("Aperçu avant impression des paramètres approvisionnement"));
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    AjouterEntetePage(*r, entete, QStringLiteral("Liste des paramètres approvisionnement"), QStringLiteral("EXERCICE : "),
                      TStyleEntete::AcademieDe);
    report::Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    g.setKeepTogether(true);
    g.setReprintHeader(true);
    Band& tete = g.header();
    auto& titre = tete.addComputed(
        [](const report::RenderContext& c) {
            const int s = section(c);
            return report::ComputedValue(s >= 1 && s <= 8 ? QString::fromUtf8(sections()[s - 1].titre) : QString());
        },
        QRectF(0, 3, kLargeur, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    titre.setFrame(report::Frame::all());
    // The headings of the section's slots.
    double xt = 0;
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
    tete.setHeight(15);

    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    for (int k = 0; k < 6; ++k) {
        const double largeur = kSlots[k];
        const QString champ = QStringLiteral("C%1").arg(k + 1);
        auto& item = ligne.addComputed(
            [champ, k](const report::RenderContext& c) {
                const int s = section(c);
                QString v = c.text(champ);
                if (s == 5 && k == 1) v = TexteTauxPourcent(v);
                if (s == 6 && k == 3) v = MontantToStr(Currency::parseDecimal(v).value_or(Currency()));
                if (s == 7 && (k == 4 || k == 5)) v = v == QLatin1String("O") ? QStringLiteral("[X]") : QStringLiteral("[ ]");
                return report::ComputedValue(v);
            },
            QRectF(x + 1, 0.5, largeur - 2, 4.5));
        item.setWordWrap(true);
        item.setStretch(true);
        if (k == 3) item.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += largeur;
    }
    ligne.setHeight(5.5);
    return r;
}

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
                        // A rate of zero, or none, prints "0".
                        const auto taux = Currency::parseDecimal(c.text(QStringLiteral("TAUX")));
                        return report::ComputedValue(taux && !taux->isZero() ? MontantToStr(*taux) : QStringLiteral("0"));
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

}  // namespace qor::pilvo::supply_orders
