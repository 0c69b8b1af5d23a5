#include "pilvo/supply_orders/supply_reports.h"

#include <algorithm>
#include <functional>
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

QDate DateValiditeBon(const QString& anticipe, const QDate& edition, int exercice) {
    if (anticipe == QLatin1String("O")) return QDate(exercice + 1, 2, 15);
    if (anticipe == QLatin1String("R")) return QDate(exercice, 2, 15);
    return std::min(edition.addDays(45), QDate(exercice, 12, 31));
}

QString TexteIban(const QString& iban) {
    const QString t = iban.trimmed().left(34);
    QStringList groupes;
    for (int k = 0; k < t.size(); k += 4) groupes << t.mid(k, 4);
    return groupes.join(QLatin1Char(' '));
}

namespace {

using Texte = std::function<QString(const report::RenderContext&)>;

report::ComputedItem& texte(Band& b, Texte f, const QRectF& r, bool gras = false) {
    auto& i = b.addComputed([f = std::move(f)](const report::RenderContext& c) { return report::ComputedValue(f(c)); }, r);
    i.setBold(gras);
    return i;
}

QString champ(const report::RenderContext& c, const char* nom) { return c.text(QString::fromLatin1(nom)).trimmed(); }

QString montant(const report::RenderContext& c, const char* nom) {
    return MontantToStr(c.currency(QString::fromLatin1(nom)));
}

QString quantite(const report::RenderContext& c) {
    const QString q = c.currency(QStringLiteral("Quantite")).toString(2);
    // Thousands grouped as the amounts are.
    const int point = q.indexOf(QLatin1Char('.'));
    QString entier = q.left(point);
    const bool negatif = entier.startsWith(QLatin1Char('-'));
    if (negatif) entier.remove(0, 1);
    for (int k = entier.size() - 3; k > 0; k -= 3) entier.insert(k, QLatin1Char(' '));
    return (negatif ? QStringLiteral("-") : QString()) + entier + q.mid(point);
}

QString taux(const report::RenderContext& c) {
    const Currency t = c.currency(QStringLiteral("Taux_TVA"));
    return t.isZero() ? QStringLiteral("0") : t.toString(2);
}

const double kColonnes[7] = {55, 20, 25, 20, 25, 15, 37};

}  // namespace

std::unique_ptr<report::Report> CreerBonCommande(db::Dataset& bons, const TEntetePage& entete,
                                                 const TOptionsBonCommande& options) {
    auto r = nouveau(QStringLiteral("Bon de commande"),
                     QStringLiteral("Aperçu avant impression des Documents Approvisionnements"));
    r->setDataSource(std::make_unique<report::DatasetSource>(bons));
    const auto references = std::make_shared<std::map<long long, QString>>(options.references);
    const auto reference = [references](const report::RenderContext& c) {
        const auto it = references->find(c.value(QStringLiteral("REGROUP_ID")).toLongLong());
        return it == references->end() ? QStringLiteral(" ") + champ(c, "NUMERO") : it->second;
    };
    const TEntetePage e = entete;
    const bool lettre = options.papierEntete;

    report::Group& g = r->addGroup(QStringLiteral("bon"), QStringLiteral("REGROUP_ID"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    r->addSum(QStringLiteral("ht"), QStringLiteral("MontantHT")).resetOnGroup(QStringLiteral("bon"));
    r->addSum(QStringLiteral("tva"), QStringLiteral("MontantTva")).resetOnGroup(QStringLiteral("bon"));
    r->addSum(QStringLiteral("ttc"), QStringLiteral("MontantTTC")).resetOnGroup(QStringLiteral("bon"));
    r->addCount(QStringLiteral("lignes")).resetOnGroup(QStringLiteral("bon"));

    Band& h = g.header();
    // The establishment block, left out on letterhead paper.
    if (!lettre) {
        h.addBox(QRectF(0, 0, 95, 27));
        h.addText(e.patronyme, QRectF(2, 1, 91, 5)).setBold(true);
        h.addText(e.adresse1, QRectF(2, 6, 91, 5));
        h.addText(e.adresse2, QRectF(2, 11, 91, 5));
        h.addText(e.codePostal + QLatin1Char(' ') + e.ville, QRectF(2, 16, 91, 5));
    }
    h.addText(QStringLiteral("N° Client :"), QRectF(0, 29, 95, 5));
    texte(
        h,
        [](const auto& c) {
            const QString contact = champ(c, "Contact");
            return contact.isEmpty() ? QString() : QStringLiteral("A l'attention de ") + contact;
        },
        QRectF(0, 34, 95, 5));
    texte(
        h,
        [e](const auto& c) {
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("Date : ") + e.Date(d.isValid() ? d : e.dateTravail);
        },
        QRectF(110, 0, 80, 6));
    texte(
        h,
        [reference](const auto& c) {
            return QStringLiteral("Engagement juridique n° :  ") + champ(c, "CodeSerie") + QStringLiteral(" - ") +
                   reference(c).mid(1) + QStringLiteral(" / ") + champ(c, "NumeroFournisseur");
        },
        QRectF(110, 7, 87, 6));
    texte(
        h,
        [reference](const auto& c) {
            return QStringLiteral("BON DE COMMANDE N° ") + champ(c, "CodeSerie") + QStringLiteral(" - ") + reference(c);
        },
        QRectF(110, 14, 87, 7), true);
    if (options.duplicata)
        h.addText(QStringLiteral("DUPLICATA Certifié conforme à l'original"), QRectF(110, 21, 87, 6)).setBold(true);
    texte(
        h,
        [](const auto& c) {
            const QString code = champ(c, "CodeService");
            return code.isEmpty() ? QString()
                                  : QStringLiteral("CODE SERVICE :") + code + QLatin1Char(' ') + champ(c, "LibelleService");
        },
        QRectF(0, 40, 95, 5));
    h.addBox(QRectF(105, 29, 92, 32));
    h.addText(QStringLiteral("Références Fournisseur"), QRectF(107, 30, 88, 5)).setBold(true);
    texte(h, [](const auto& c) { return champ(c, "Raison_sociale"); }, QRectF(107, 36, 88, 5), true);
    texte(h, [](const auto& c) { return champ(c, "Adresse1"); }, QRectF(107, 41, 88, 5));
    texte(h, [](const auto& c) { return champ(c, "Adresse2"); }, QRectF(107, 46, 88, 5));
    texte(h, [](const auto& c) { return champ(c, "Code_Postal") + QLatin1Char(' ') + champ(c, "Ville"); },
          QRectF(107, 51, 88, 5));
    const char* titres[7] = {"Fournitures ou prestations", "Unité", "Votre référence", "Quantité", "Prix Unitaire",
                             "TVA (%)", "Observations"};
    double x = 0;
    for (int k = 0; k < 7; ++k) {
        auto& t = h.addText(QString::fromUtf8(titres[k]), QRectF(x, 64, kColonnes[k], 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        x += kColonnes[k];
    }
    h.setHeight(71);

    Band& detail = r->addBand(BandKind::Detail);
    x = 0;
    for (int k = 0; k < 7; ++k) {
        Texte f;
        switch (k) {
            case 0: f = [](const auto& c) { return champ(c, "Article"); }; break;
            case 1: f = [](const auto& c) { return champ(c, "Unite"); }; break;
            case 2: f = [](const auto& c) { return champ(c, "Reference"); }; break;
            case 3: f = quantite; break;
            case 4:
                // An order without prices ("Bon non chiffré") lets the supplier price it.
                f = [](const auto& c) {
                    return champ(c, "ESTIME") == QLatin1String("O") ? QStringLiteral("Votre Tarif") : montant(c, "PRIX_UNITAIRE");
                };
                break;
            case 5: f = taux; break;
            default: f = [](const auto& c) { return champ(c, "Observation"); }; break;
        }
        auto& i = texte(detail, f, QRectF(x + 1, 0.5, kColonnes[k] - 2, 4.5));
        if (k >= 3 && k <= 5) i.setAlignment(Qt::AlignRight | Qt::AlignTop);
        x += kColonnes[k];
    }
    detail.setHeight(5.5);

    Band& p = g.footer();
    // The footer's items at their designed places; a form of 17 to 39 lines moves them to the next page,
    // one inch below its top.
    const auto decale = std::make_shared<double>(0);
    constexpr double kHauteur = 112;
    p.setBeforePrint([decale](report::BandEvent& ev) {
        const Currency n = ev.variable(QStringLiteral("lignes"));
        const bool seul = n >= Currency::fromUnits(17) && n <= Currency::fromUnits(39);
        const double voulu = seul ? 25.4 - 6.35 : 0;
        if (voulu != *decale) {
            for (const auto& item : ev.band().items()) item->setRect(item->rect().translated(0, voulu - *decale));
            *decale = voulu;
        }
        // Taller than what is left after 17 lines: the band starts the next page.
        ev.band().setHeight(seul ? 200 : kHauteur);
    });
    const auto totaux = [](const char* libelle, const char* variable, bool toujours) {
        return [libelle, variable, toujours](const report::RenderContext& c) {
            if (champ(c, "ESTIME") == QLatin1String("O")) return QString();
            if (!toujours && c.variable(QStringLiteral("tva")).isZero()) return QString();
            return QString::fromUtf8(libelle) + QStringLiteral("  ") + MontantToStr(c.variable(QString::fromLatin1(variable)));
        };
    };
    texte(p, totaux("Total H.T.", "ht", false), QRectF(120, 2, 77, 5)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(p, totaux("Total T.V.A.", "tva", false), QRectF(120, 7, 77, 5)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(p, totaux("Total T.T.C.", "ttc", true), QRectF(120, 12, 77, 5), true).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(
        p,
        [](const auto& c) {
            const QString m = champ(c, "LibelleMessage");
            return m.isEmpty() ? QString() : QStringLiteral("Message : ") + m;
        },
        QRectF(0, 2, 115, 5));
    texte(
        p,
        [](const auto& c) {
            const QString m = champ(c, "Point");
            return m.isEmpty() ? QString() : QStringLiteral("Livraison : ") + m;
        },
        QRectF(0, 8, 115, 5));
    texte(
        p,
        [e](const auto& c) {
            const QString a = champ(c, "anticipe");
            if (a == QLatin1String("R")) return QStringLiteral("LIVRAISON POSSIBLE DES LE ") + e.Date(QDate(e.exercice, 1, 2));
            if (a == QLatin1String("O"))
                return QStringLiteral("LIVRAISON POSSIBLE DES LE ") + e.Date(QDate(e.exercice + 1, 1, 2));
            return QString();
        },
        QRectF(0, 14, 115, 5), true);
    texte(
        p,
        [e](const auto& c) {
            if (champ(c, "Date_Livraison") != QLatin1String("N")) return QString();
            const QDate d = c.value(QStringLiteral("Date_Edition")).toDate();
            return QStringLiteral("DATE DE VALIDITE : ") +
                   e.Date(DateValiditeBon(champ(c, "anticipe"), d.isValid() ? d : e.dateTravail, e.exercice));
        },
        QRectF(0, 20, 115, 5), true);
    texte(p, [](const auto& c) { return champ(c, "SignataireGrade1"); }, QRectF(0, 28, 90, 5));
    texte(p, [](const auto& c) { return champ(c, "SignataireNOM1"); }, QRectF(0, 33, 90, 5), true);
    texte(p, [](const auto& c) { return champ(c, "SignataireGrade2"); }, QRectF(105, 28, 90, 5));
    texte(p, [](const auto& c) { return champ(c, "SignataireNOM2"); }, QRectF(105, 33, 90, 5), true);
    const char* consignes[4] = {"- Une facture comportant des codes-fournitures doit être accompagnée d'une",
                                "liste donnant la signification des codes.",
                                "- Le taux, l'assiette et le montant de la T.V.A. doivent être précisés.",
                                "- Une facture établie manuellement doit être arrêtée en toutes lettres et signée."};
    for (int k = 0; k < 4; ++k) p.addText(QString::fromUtf8(consignes[k]), QRectF(0, 50 + 4.5 * k, 197, 4.5));
    auto& nb = p.addMemo(QStringLiteral("N.B. : Ne seront reconnues que les prestations exécutées ou les fournitures "
                                        "livrées à  partir de ce bon de commande dûment signé et numéroté."),
                         QRectF(0, 69, 197, 9));
    nb.setBold(true);
    const QString chorus = QStringLiteral("https://chorus-pro.gouv.fr");
    const int factures = options.nbFactures;
    const auto banque = [](const report::RenderContext& c) {
        return !(champ(c, "RIB").isEmpty() && champ(c, "IBAN").isEmpty() && champ(c, "BIC").isEmpty());
    };
    texte(
        p,
        [banque, factures](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O")) return QStringLiteral("Prière de fournir une facture acquittée");
            if (!banque(c))
                return QStringLiteral("Veuillez joindre à votre facture établie en %1 exemplaires").arg(factures);
            return QStringLiteral("Facture à établir en %1 exemplaires ").arg(factures);
        },
        QRectF(0, 80, 120, 5), true);
    texte(
        p,
        [banque, chorus](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O")) return QStringLiteral("ou de la déposer sur Chorus Pro : ") + chorus;
            if (!banque(c)) return QStringLiteral("ou à déposer sur Chorus Pro : ") + chorus;
            return QStringLiteral("ou à déposer sur Chorus Pro : ") + chorus;
        },
        QRectF(0, 85, 120, 5));
    texte(
        p,
        [banque](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O")) return QString();
            return banque(c) ? QStringLiteral("Vos coordonnées bancaires :") : QStringLiteral("Un relevé d'identité bancaire");
        },
        QRectF(0, 90, 120, 5), true);
    texte(
        p,
        [banque](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O") || !banque(c)) return QString();
            return QStringLiteral("Veuillez joindre un relevé d'identité bancaire (RIB).");
        },
        QRectF(0, 95, 120, 5));
    // The bank box: BIC and IBAN for a SEPA supplier, the domiciliation and the RIB otherwise.
    texte(
        p,
        [banque](const auto& c) {
            if (champ(c, "PAYE") == QLatin1String("O") || !banque(c)) return QString();
            if (champ(c, "SEPA") == QLatin1String("O"))
                return QStringLiteral("B.I.C. ") + champ(c, "BIC") + QStringLiteral("\nI.B.A.N. ") + TexteIban(champ(c, "IBAN"));
            const QString rib = champ(c, "RIB");
            return champ(c, "Domiciliation") + QLatin1Char('\n') + rib.left(5) + QLatin1Char(' ') + rib.mid(5, 5) +
                   QLatin1Char(' ') + rib.mid(10, 11) + QLatin1Char(' ') + rib.mid(21, 2);
        },
        QRectF(122, 85, 75, 10))
        .setWordWrap(true);
    p.setHeight(kHauteur);

    Band& bas = r->addBand(BandKind::PageFooter);
    texte(bas, [](const auto& c) { return QStringLiteral("Page n° %1").arg(c.pageNumber()); }, QRectF(150, 1, 47, 5))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    bas.setHeight(7);
    return r;
}

}  // namespace qor::pilvo::supply_orders
