#include "pilvo/transfers/rejection_slips.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "platform/report/dataset_source.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::transfers {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");

// The rejections of the establishment's receptions that already have a slip, joined to what they
// rejected.
QString DejaSurBordereau(const char* alias) {
    return QStringLiteral("JOIN REJETS R ON R.REJET_ID = %1.REJET_ID JOIN RECEPTIONS RC ON RC.RECEPTION_ID = "
                          "R.RECEPTION_ID WHERE RC.ETABLISSEMENT_ID = :E AND R.BORDEREAU_ID IS NOT NULL")
        .arg(QLatin1String(alias));
}

}  // namespace

const std::vector<TGenreBordereauRejet>& GenresBordereauxRejets() {
    static const std::vector<TGenreBordereauRejet> g = {
        {QLatin1Char('M'), QStringLiteral("JL"), {QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG")}},
        {QLatin1Char('V'), QStringLiteral("JV"), {QStringLiteral("RV")}},
        {QLatin1Char('R'), QStringLiteral("JC"), {QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("RE")}},
        {QLatin1Char('A'), QStringLiteral("JA"), {QStringLiteral("AR"), QStringLiteral("AM"), QStringLiteral("AE")}},
        {QLatin1Char('P'), QStringLiteral("JR"), {QStringLiteral("MR"), QStringLiteral("RR")}},
    };
    return g;
}

QChar LettreBordereauRejet(const QString& origine) {
    for (const TGenreBordereauRejet& g : GenresBordereauxRejets())
        if (g.origines.contains(origine)) return g.lettre;
    return {};
}

TdmBordereauxRejets::TdmBordereauxRejets(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

Currency TdmBordereauxRejets::TotalAnterieur(QChar lettre) {
    QString sql;
    switch (lettre.toLatin1()) {
        case 'M':
            // Net of what was re-imputed since: the journal carries what the mandates still weigh.
            sql = QStringLiteral("SELECT SUM(LI.MONTANT - LI.MONTANT_REIMPUTE) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                 "LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID ") +
                  DejaSurBordereau("L") + QStringLiteral(" AND LI.REIMPUTATION_ID IS NULL");
            break;
        case 'V':
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_REVERSEMENT O ") + DejaSurBordereau("O");
            break;
        case 'R':
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_RECETTES O ") + DejaSurBordereau("O");
            break;
        case 'A':
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_ANNUL_RECETTES O ") + DejaSurBordereau("O");
            break;
        case 'P':
            sql = QStringLiteral("SELECT COALESCE((SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                 "REIMPUTATIONS I ON I.REIMPUTATION_ID = LI.REIMPUTATION_ID ") +
                  DejaSurBordereau("I") +
                  QStringLiteral("), 0) + COALESCE((SELECT SUM(RI.MONTANT) FROM RECETTES_IMPUTATIONS RI JOIN "
                                 "REIMPUTATIONS I ON I.REIMPUTATION_ID = RI.REIMPUTATION_ID ") +
                  DejaSurBordereau("I").replace(QLatin1String(":E"), QLatin1String(":E2")) + QStringLiteral("), 0)");
            break;
        default:
            return Currency();
    }
    db::NamedValues v = {{QStringLiteral("E"), contexte_.etablissementId}};
    if (lettre == QLatin1Char('P')) v.push_back({QStringLiteral("E2"), contexte_.etablissementId});
    return db::ScalarCurrency(dm_.MyConnection(), sql, v);
}

std::vector<TBordereauRejet> TdmBordereauxRejets::CreerBordereaux(std::int64_t receptionId) {
    std::vector<TBordereauRejet> faits;
    QStringList presentes;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT ORIGINE_ECRITURE FROM REJETS WHERE RECEPTION_ID = :R"),
                                   {{QStringLiteral("R"), receptionId}});
        for (q->First(); !q->Eof(); q->Next()) presentes << q->Fields(0).AsString().trimmed();
    }
    // Every previous total is read before this reception's rejections get their slips.
    std::vector<std::pair<const TGenreBordereauRejet*, Currency>> genres;
    for (const TGenreBordereauRejet& g : GenresBordereauxRejets()) {
        bool present = false;
        for (const QString& o : g.origines) present = present || presentes.contains(o);
        if (present) genres.emplace_back(&g, TotalAnterieur(g.lettre));
    }
    for (const auto& [g, anterieur] : genres) {
        TBordereauRejet b;
        b.id = dm_.GetNewId();
        b.origine = g->origine;
        b.date = contexte_.dateTravail;
        b.totalAnterieurs = anterieur;
        b.numero = static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                      QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BORDEREAUX "
                                                                     "WHERE ETABLISSEMENT_ID = :E AND ORIGINE = :O"),
                                                      {{QStringLiteral("E"), contexte_.etablissementId},
                                                       {QStringLiteral("O"), g->origine}}));
        try {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, "
                                   "TOTAL_ANTERIEURS) VALUES (:ID, :E, :N, :O, :D, :T)"),
                    {{QStringLiteral("ID"), b.id},
                     {QStringLiteral("E"), contexte_.etablissementId},
                     {QStringLiteral("N"), b.numero},
                     {QStringLiteral("O"), b.origine},
                     {QStringLiteral("D"), b.date},
                     {QStringLiteral("T"), b.totalAnterieurs}});
            QStringList marques;
            db::NamedValues v = {{QStringLiteral("B"), b.id}, {QStringLiteral("R"), receptionId}};
            for (int i = 0; i < g->origines.size(); ++i) {
                marques << QStringLiteral(":O%1").arg(i);
                v.push_back({QStringLiteral("O%1").arg(i), g->origines.at(i)});
            }
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE REJETS SET BORDEREAU_ID = :B WHERE RECEPTION_ID = :R AND ORIGINE_ECRITURE IN (%1)")
                        .arg(marques.join(QStringLiteral(", "))),
                    v);
        } catch (const db::DbDuplicateKey& e) {
            // Another user's slip took the number meanwhile: the reception starts again.
            dm_.Log('W', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmBordereauxRejets.CreerBordereaux"));
            throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        } catch (const db::DbConflict& e) {
            dm_.Log('W', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmBordereauxRejets.CreerBordereaux"));
            throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        }
        faits.push_back(b);
    }
    return faits;
}

std::unique_ptr<report::Report> TdmBordereauxRejets::JournalMandats(std::int64_t receptionId) {
    using report::Band;
    using report::BandKind;
    auto slip = db::OpenStatement(dm_.MyConnection(),
                                  QStringLiteral("SELECT B.NUMERO, B.TOTAL_ANTERIEURS FROM BORDEREAUX B WHERE B.ORIGINE = "
                                                 "'JL' AND B.BORDEREAU_ID IN (SELECT BORDEREAU_ID FROM REJETS WHERE "
                                                 "RECEPTION_ID = :R) LIMIT 1"),
                                  {{QStringLiteral("R"), receptionId}});
    if (slip->IsEmpty()) return nullptr;
    const int numero = slip->Fields(0).AsInteger();
    const Currency anterieurs = slip->Fields(1).AsCurrency();
    qrMandats_ = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, M.NUMERO AS MANDAT, SUM(LI.MONTANT) AS MONTANT "
                       "FROM REJETS R JOIN LIQUIDATIONS L ON L.REJET_ID = R.REJET_ID "
                       "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND "
                       "LI.REIMPUTATION_ID IS NULL "
                       "JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                       "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE R.RECEPTION_ID = :R "
                       "GROUP BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, M.NUMERO, L.DATE_SAISIE, L.LIQUIDATION_ID "
                       "ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, L.DATE_SAISIE, L.LIQUIDATION_ID"),
        {{QStringLiteral("R"), receptionId}});
    if (qrMandats_->IsEmpty()) return nullptr;

    const TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), contexte_.etablissementId);
    const QString masque = entete.masqueMontant;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des documents des rejets"));
    r->setDocumentName(QStringLiteral("Documents des rejets"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(std::make_unique<report::DatasetSource>(*qrMandats_));
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));

    Band& haut = r->addBand(BandKind::PageHeader);
    const auto ligne = [&](Band& b, const QString& texte, double x, double y, double l, bool gras = false) {
        auto& t = b.addText(texte, QRectF(x, y, l, 5));
        t.setBold(gras);
        return &t;
    };
    ligne(haut, QStringLiteral("MINISTERE : ") + entete.ministere, 0, 0, 140);
    ligne(haut, QStringLiteral("ACADEMIE : ") + entete.academie, 0, 5, 140);
    ligne(haut, QStringLiteral("EXERCICE : ") + QString::number(contexte_.anneeExercice), 0, 10, 140);
    ligne(haut, QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), 140, 0, 140);
    ligne(haut, QStringLiteral("DATE : ") + entete.Date(contexte_.dateTravail), 140, 5, 140);
    auto& titre = haut.addText(QStringLiteral("BORDEREAU JOURNAL DES MANDATS REJETES"), QRectF(0, 17, 284, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ligne(haut, QStringLiteral("BORDEREAU N° : ") + QString::number(numero), 0, 24, 100, true);
    // From the second page: what the previous pages carried.
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.pageIndex() > 0 ? QStringLiteral("REPORT") : QString();
    }, QRectF(150, 24, 60, 5)).setBold(true);
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        if (c.pageIndex() == 0) return QString();
        return c.carriedIn(QStringLiteral("total"));
    }, QRectF(210, 24, 40, 5), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    struct Colonne {
        const char* titre;
        const char* numero;
        double x, l;
    };
    const Colonne colonnes[] = {{"NUMERO MANDAT", "", 0, 40},
                                {"SERVICE", "", 40, 40},
                                {"COMPTE", "", 80, 40},
                                {"MONTANT DES MANDATEMENTS", "1", 150, 60},
                                {"SOUS-TOTAL PAR SERVICE", "2", 210, 40}};
    for (const Colonne& c : colonnes) {
        auto& t = haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, 31, c.l, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        if (*c.numero) haut.addText(QString::fromLatin1(c.numero), QRectF(c.x, 36, c.l, 4)).setAlignment(Qt::AlignHCenter);
    }
    haut.addText(QStringLiteral("IMPUTATION"), QRectF(40, 36, 80, 4)).setAlignment(Qt::AlignHCenter);
    haut.addText(QStringLiteral("3"), QRectF(250, 36, 34, 4)).setAlignment(Qt::AlignHCenter);
    haut.setHeight(41);

    report::Group& service = r->addGroup(QStringLiteral("service"), QStringLiteral("SERVICE"));
    r->addSum(QStringLiteral("sousTotal"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("service"));
    Band& detail = r->addBand(BandKind::Detail);
    detail.addField(QStringLiteral("MANDAT"), QRectF(0, 0, 40, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("SERVICE"), QRectF(40, 0, 40, 5));
    detail.addField(QStringLiteral("COMPTE"), QRectF(80, 0, 40, 5));
    detail.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 58, 5), masque).setAlignment(Qt::AlignRight);
    detail.setHeight(5);
    service.header().setHeight(0);
    Band& pied = service.footer();
    pied.addField(QStringLiteral("SERVICE"), QRectF(40, 0, 40, 5)).setBold(true);
    pied.addVariable(QStringLiteral("sousTotal"), report::VariableView::Current, QRectF(210, 0, 38, 5), masque)
        .setAlignment(Qt::AlignRight);
    pied.setHeight(6);

    // At the foot of every page but the last, the running total.
    Band& basPage = r->addBand(BandKind::PageFooter);
    basPage.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.isLastPage() ? QString() : QStringLiteral("TOTAL");
    }, QRectF(150, 0, 50, 5)).setBold(true);
    basPage.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        if (c.isLastPage()) return QString();
        return c.variable(QStringLiteral("total"));
    }, QRectF(210, 0, 38, 5), masque).setAlignment(Qt::AlignRight);
    basPage.setHeight(6);

    Band& fin = r->addBand(BandKind::Summary);
    const auto total = [&](const char* libelle, const char* lettre, double y,
                           std::function<Currency(const report::RenderContext&)> valeur) {
        fin.addText(QString::fromLatin1(libelle), QRectF(60, y, 140, 5)).setAlignment(Qt::AlignRight);
        fin.addText(QString::fromLatin1(lettre), QRectF(200, y, 10, 5)).setAlignment(Qt::AlignHCenter);
        fin.addComputed([valeur](const report::RenderContext& c) -> report::ComputedValue { return valeur(c); },
                        QRectF(210, y, 38, 5), masque)
            .setAlignment(Qt::AlignRight);
    };
    total("TOTAL DU BORDEREAU ", "A", 2, [](const report::RenderContext& c) { return c.variable(QStringLiteral("total")); });
    total("TOTAL DES BORDEREAUX ANTERIEURS ", "B", 7, [anterieurs](const report::RenderContext&) { return anterieurs; });
    total("TOTAL DES BORDEREAUX EMIS ", "C", 12, [anterieurs](const report::RenderContext& c) {
        return c.variable(QStringLiteral("total")) + anterieurs;
    });
    fin.addText(QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT A LA LIGNE A"), QRectF(0, 20, 180, 5));
    fin.addText(QStringLiteral("L'ORDONNATEUR :"), QRectF(190, 20, 60, 5));
    fin.setHeight(30);
    return r;
}

}  // namespace qor::pilvo::transfers
