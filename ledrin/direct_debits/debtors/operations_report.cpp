#include "ledrin/direct_debits/debtors/operations_report.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::debtors {

using report::Band;
using report::BandKind;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
const QString kDate = QStringLiteral("dd/MM/yyyy");

std::vector<LigneOperation> lire(TdmMain& dm, const QString& sql, std::int64_t debiteurId, int exercice) {
    auto q = db::OpenStatement(dm.MyConnection(), sql,
                               {{QStringLiteral("d"), db::Value(static_cast<qint64>(debiteurId))}, {QStringLiteral("x"), exercice}});
    std::vector<LigneOperation> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsDate(), q->Fields(1).AsCurrency(), q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString(),
                     q->Fields(3).IsNull() ? QString() : q->Fields(3).AsString().trimmed()});
    return r;
}
}  // namespace

std::vector<LigneOperation> LirePrelevements(TdmMain& dm, std::int64_t debiteurId, int exercice) {
    return lire(dm,
                QStringLiteral("SELECT E.DATE_REGLEMENT, P.M_PRELEVE, R.AVANT_APRES_DDR, E.AVANCE_AJUST FROM PRELEVEMENTS P "
                               "JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                               "LEFT JOIN REJETS_PRELEVEMENTS R ON R.PRELEVEMENT_ID = P.PRELEVEMENT_ID WHERE P.DEBITEUR_ID = :d "
                               "AND P.M_PRELEVE > 0 AND YEAR(E.DATE_LANCEMENT) = :x ORDER BY E.DATE_REGLEMENT"),
                debiteurId, exercice);
}

std::vector<LigneOperation> LireRemboursements(TdmMain& dm, std::int64_t debiteurId, int exercice) {
    return lire(dm,
                QStringLiteral("SELECT E.DATE_REGLEMENT, P.M_REMBOURSE, NULL, E.AVANCE_AJUST FROM PRELEVEMENTS P "
                               "JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                               "WHERE P.DEBITEUR_ID = :d AND E.AVANCE_AJUST = 'AJ' AND P.M_REMBOURSE > 0 AND "
                               "YEAR(E.DATE_LANCEMENT) = :x ORDER BY E.DATE_REGLEMENT"),
                debiteurId, exercice);
}

Currency TotalPrelevements(const std::vector<LigneOperation>& lignes) {
    Currency t;
    for (const auto& l : lignes)
        if (!l.AvanceRejetee()) t += l.montant;
    return t;
}

QString MontantAffiche(const LigneOperation& l) {
    return l.AvanceRejetee() ? QStringLiteral("(") + MontantToStr(l.montant) + QStringLiteral(")") : MontantToStr(l.montant);
}

std::unique_ptr<report::Report> CreerEtatOperations(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                    const QString& patronyme, int genre,
                                                    const std::vector<LigneOperation>& lignes) {
    const bool prelevements = genre == 0;
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ECHEANCE"), QStringLiteral("AJUST"), QStringLiteral("MONTANT"), QStringLiteral("REJET")});
    Currency total;
    for (const auto& l : lignes) {
        source->addRow({l.echeance.toString(kDate),
                        prelevements && l.avanceAjust == QLatin1String("AJ") ? QStringLiteral("Ajust.") : QString(),
                        prelevements ? MontantAffiche(l) : MontantToStr(l.montant),
                        prelevements && !l.rejet.isEmpty() ? QStringLiteral("Oui") : QString()});
    }
    total = prelevements ? TotalPrelevements(lignes) : [&] {
        Currency t;
        for (const auto& l : lignes) t += l.montant;
        return t;
    }();
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression de l'état"));
    r->setDocumentName(QStringLiteral("Debiteurs - Historique operations"));
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, prelevements ? L("Prélèvements :") : L("Remboursements de prélèvements :"),
                                QStringLiteral("Exercice : "));
    h.addText(QStringLiteral("Etablissement : ") + debiteur.ETABLISSEMENT_ID + QStringLiteral(" - ") + patronyme,
              QRectF(0, 26, 120, 4));
    h.addText(QStringLiteral("Nom : ") + debiteur.NOM(), QRectF(0, 31, 90, 4));
    h.addText(L("Prénom : ") + debiteur.PRENOM(), QRectF(95, 31, 90, 4));
    h.addText(L("Numéro : ") + debiteur.NUMERO(), QRectF(0, 36, 90, 4));
    h.addText(QStringLiteral("Echéances"), QRectF(0, 43, 30, 4)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(50, 43, 30, 4)).setBold(true);
    if (prelevements) h.addText(QStringLiteral("Rejet"), QRectF(85, 43, 20, 4)).setBold(true);
    h.setHeight(49);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("ECHEANCE"), QRectF(0, 0, 25, 4));
    if (prelevements) d.addField(QStringLiteral("AJUST"), QRectF(26, 0, 20, 4));
    d.addField(QStringLiteral("MONTANT"), QRectF(50, 0, 30, 4));
    if (prelevements) d.addField(QStringLiteral("REJET"), QRectF(85, 0, 20, 4));
    d.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText((prelevements ? QStringLiteral("Total ") : QStringLiteral("Total")), QRectF(0, 2, 40, 4)).setBold(true);
    s.addText(MontantToStr(total), QRectF(50, 2, 30, 4)).setBold(true);
    s.setHeight(8);
    return r;
}

}  // namespace qor::ledrin::direct_debits::debtors
