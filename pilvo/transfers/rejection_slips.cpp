#include "pilvo/transfers/rejection_slips.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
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

}  // namespace qor::pilvo::transfers
