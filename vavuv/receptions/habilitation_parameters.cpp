#include "vavuv/receptions/habilitation_parameters.h"

#include <map>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::receptions {

QString HabiliteGrille(const ParametresHabilitation::Moyen& m) {
    if (m.recettes && m.avances) return QStringLiteral("En Recettes et Avances");
    if (m.recettes) return QStringLiteral("En Recettes");
    if (m.avances) return QStringLiteral("En Avances");
    return QString();
}

QString HabiliteEdition(const ParametresHabilitation::Moyen& m) {
    if (m.recettes && m.avances) return QStringLiteral("En Avances et Recettes");
    return HabiliteGrille(m);
}

ParametresHabilitation TdmParamHabilitation::Lire() {
    ParametresHabilitation p;
    auto& c = dm_.MyConnection();
    const db::NamedValues r{{QStringLiteral("r"), regie_.VAVUV_ID}};
    if (auto q = db::OpenStatement(c, QStringLiteral("SELECT PERIODICITE_RECETTES, RECETTES_MOIS, ENCAISSE_MAX, FONDS_CAISSE_MAX "
                                                     "FROM REGIES_RECETTES WHERE VAVUV_ID = :r"), r);
        !q->IsEmpty()) {
        p.periodiciteRecettes = q->Fields(0).AsInteger();
        p.recettesMois = q->Fields(1).AsCurrency();
        p.encaisseMax = q->Fields(2).AsCurrency();
        p.fondsCaisse = q->Fields(3).AsCurrency();
    }
    if (auto q = db::OpenStatement(c, QStringLiteral("SELECT PERIODICITE_AVANCE, DEPENSES_MOIS, AVANCE, SERVICE_UNIQUE "
                                                     "FROM REGIES_AVANCES WHERE VAVUV_ID = :r"), r);
        !q->IsEmpty()) {
        p.periodiciteAvance = q->Fields(0).AsInteger();
        p.depensesMois = q->Fields(1).AsCurrency();
        p.avance = q->Fields(2).AsCurrency();
        p.serviceUnique = q->Fields(3).AsString().trimmed();
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r "
                                                     "AND ACTIF = 'O' ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next()) p.naturesRecettes.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), {}});
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE, MONTANT_MAX FROM NATURES_DEPENSES_REGIES "
                                                     "WHERE VAVUV_ID = :r AND ACTIF = 'O' ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next())
            p.naturesDepenses.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsCurrency()});
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE, VAVUV_RECETTE_ID IS NOT NULL, VAVUV_AVANCE_ID IS NOT NULL, "
                                                     "COALESCE(NB_CHEQUES_BORDEREAU, ''), COALESCE(MOYEN_REGLEMENT_REFERENCE_ID, ''), "
                                                     "COALESCE(RIB, ''), COALESCE(IBAN, ''), COALESCE(BIC, ''), COALESCE(MONTANT_MAX, 0) "
                                                     "FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' "
                                                     "ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next()) {
            p.moyens.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsInteger() == 1,
                                q->Fields(3).AsInteger() == 1, q->Fields(4).AsString()});
            if (q->Fields(5).AsString().trimmed().compare(QLatin1String("DEPOTT"), Qt::CaseInsensitive) == 0 &&
                !q->Fields(6).AsString().trimmed().isEmpty()) {
                p.depot = true;
                p.depotRib = q->Fields(6).AsString().trimmed();
                p.depotIban = q->Fields(7).AsString().trimmed();
                p.depotBic = q->Fields(8).AsString().trimmed();
                p.depotMaximum = q->Fields(9).AsCurrency();
            }
        }
    }
    if (regie_.typeHabilitation == 3) p.depot = false;
    return p;
}

std::unique_ptr<report::Report> TdmParamHabilitation::Document(const ParametresHabilitation& p, bool sepa) {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression des paramètres d'habilitation."));
    r->setDocumentName(QStringLiteral("Paramètres habilitation"));
    const QString date = ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"));
    PreparerDocument(*r, QStringLiteral("CONSTANTES DE LA VAVUV AU ") + date);
    const double largeur = r->pageSetup().size().width() - 20;
    const auto section = [&](const QString& titre) -> Band& {
        Band& b = r->addBand(BandKind::Summary);
        auto& t = b.add<TextItem>(titre, QRectF(0, 4, largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        return b;
    };
    const auto ligne = [&](Band& b, double& y, const QString& libelle, const QString& valeur, double x2 = 70) {
        b.add<TextItem>(libelle, QRectF(0, y, x2 - 2, 5));
        b.add<TextItem>(valeur, QRectF(x2, y, largeur - x2, 5));
        y += 6;
    };
    // The general page.
    {
        Band& b = r->addBand(BandKind::Title);
        double y = 2;
        ligne(b, y, QStringLiteral("Etablissement"), regie_.ETABLISSEMENT_ID + QStringLiteral(" - ") + regie_.PATRONYME);
        ligne(b, y, QStringLiteral("Régisseur"), regie_.REGISSEUR);
        ligne(b, y, QStringLiteral("Objet"), regie_.OBJET);
        ligne(b, y, QStringLiteral("Suppléant"), regie_.SUPPLEANT);
        ligne(b, y, QStringLiteral("Date habilitation"),
              regie_.DATE_HABILITATION.isValid() ? regie_.DATE_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        if (regie_.DUREE == 365)
            ligne(b, y, QStringLiteral("Durée"), QStringLiteral("Permanente"));
        else
            ligne(b, y, QStringLiteral("Durée"),
                  QStringLiteral("Temporaire du ") + regie_.DATE_DEB_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" au ") + regie_.DATE_FIN_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")));
        ligne(b, y, QStringLiteral("Caution"), MontantToStr(regie_.CAUTION));
        ligne(b, y, QStringLiteral("Indemnité"), MontantToStr(regie_.INDEMNITE));
    }
    const int type = regie_.typeHabilitation;
    if (type == 0 || type == 2) {
        Band& b = section(QStringLiteral("VAVUV DE RECETTES AU ") + date);
        double y = 12;
        ligne(b, y, QStringLiteral("Périodicité des justificatifs"), QString::number(p.periodiciteRecettes) + QStringLiteral(" jours"));
        ligne(b, y, QStringLiteral("Montant moyen mensuel des recettes"), MontantToStr(p.recettesMois));
        ligne(b, y, QStringLiteral("Montant encaisse maximum"), MontantToStr(p.encaisseMax));
        ligne(b, y, QStringLiteral("Fonds de caisse"), MontantToStr(p.fondsCaisse));
        y += 2;
        ligne(b, y, QStringLiteral("Code"), QStringLiteral("Libellé"), 30);
        for (const auto& n : p.naturesRecettes) ligne(b, y, n.code, n.libelle, 30);
    }
    if (type == 1 || type == 2) {
        Band& b = section(QStringLiteral("VAVUV D'AVANCES AU ") + date);
        double y = 12;
        ligne(b, y, QStringLiteral("Périodicité des justificatifs"), QString::number(p.periodiciteAvance) + QStringLiteral(" jours"));
        ligne(b, y, QStringLiteral("Montant moyen mensuel des dépenses"), MontantToStr(p.depensesMois));
        ligne(b, y, QStringLiteral("Montant de l'avance"), MontantToStr(p.avance));
        ligne(b, y, QStringLiteral("Service autorisé"), p.serviceUnique.isEmpty() ? QStringLiteral("Tous") : p.serviceUnique);
        y += 2;
        b.add<TextItem>(QStringLiteral("Code"), QRectF(0, y, 28, 5));
        b.add<TextItem>(QStringLiteral("Libellé"), QRectF(30, y, 100, 5));
        b.add<TextItem>(QStringLiteral("Montant Maximum"), QRectF(135, y, largeur - 135, 5)).setAlignment(Qt::AlignRight);
        y += 6;
        for (const auto& n : p.naturesDepenses) {
            b.add<TextItem>(n.code, QRectF(0, y, 28, 5));
            b.add<TextItem>(n.libelle, QRectF(30, y, 100, 5));
            b.add<TextItem>(MontantToStr(n.maximum), QRectF(135, y, largeur - 135, 5)).setAlignment(Qt::AlignRight);
            y += 6;
        }
    }
    {
        Band& b = section(QStringLiteral("MOYENS DE REGLEMENTS AU ") + date);
        double y = 12;
        if (p.depot) {
            b.add<TextItem>(QStringLiteral("Compte de dépôt TRESOR "), QRectF(0, y, largeur, 5)).setBold(true);
            y += 6;
            ligne(b, y, QStringLiteral("N° de compte"),
                  sepa ? FormaterIBAN(p.depotIban) + QStringLiteral("   ") + p.depotBic : p.depotRib);
            ligne(b, y, QStringLiteral("Maximum autorisé"), MontantToStr(p.depotMaximum));
            y += 2;
        }
        const double cols[] = {0, 25, 90, 140};
        const QString entetes[] = {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Habilité"),
                                   QStringLiteral("Nombre de chèques par Bordereau")};
        for (int i = 0; i < 4; ++i) b.add<TextItem>(entetes[i], QRectF(cols[i], y, (i < 3 ? cols[i + 1] : largeur) - cols[i] - 2, 5));
        y += 6;
        for (const auto& m : p.moyens) {
            const QString v[] = {m.code, m.libelle, HabiliteEdition(m), m.nbCheques};
            for (int i = 0; i < 4; ++i) b.add<TextItem>(v[i], QRectF(cols[i], y, (i < 3 ? cols[i + 1] : largeur) - cols[i] - 2, 5));
            y += 6;
        }
    }
    return r;
}

}  // namespace qor::vavuv::receptions
