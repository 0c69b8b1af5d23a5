#pragma once
// The collection history's fixture: two validated days of the closing's cash office, the first in
// receipt period 1 and on general journal 1, lines on receivables of two origins, an external line
// without receivable, and a receipt still pending.
#include <QStringList>

#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"
#include "vavuv/receipts/collection_history.h"

namespace historique_test {

using namespace journees_test;
using namespace qor::vavuv::receipts;

inline void ViderPeriodes() {
    Sql(QStringLiteral("UPDATE JOURNEES SET PERIODE_RECETTE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("DELETE FROM PERIODES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie));
}

class Historique : public Validation {
  protected:
    // Day 1 (in period 1, on general journal 1): receipt 1 by cheque, REPAS 10 on an "Elève"
    // receivable and CANT 20.50 on an external receivable; receipt 2 in cash, DIVERS 5 external
    // without receivable, drawn by MARTIN with cheque number "O". Day 2: receipt 3, REPAS 7. A
    // pending receipt is never listed.
    void SetUp() override {
        ViderPeriodes();
        Validation::SetUp();
        const long long op1 = recette({{kRepas, "10"}, {kCantine, "20.50"}});
        const long long op2 = recette({{kDivers, "5"}}, kNum);
        valider();
        qor::vavuv::closing::TdmJournal j(*poste.dm, Contexte(), regie());
        j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
        const long long op3 = recette({{kRepas, "7"}});
        valider();
        recette({{kRepas, "99"}});
        const auto ligne = [](long long op, long long nature, const char* set) {
            Sql(QStringLiteral("UPDATE LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                               "SET %1 WHERE R.OPERATION_VAVUV_ID = %2 AND L.NATURE_RECETTE_VAVUV_ID = %3")
                    .arg(QLatin1String(set)).arg(op).arg(nature));
        };
        ligne(op1, kRepas, "L.NUMERO_CREANCE = '2018100000001', L.REFERENCE = 'DURAND Paul'");
        ligne(op1, kCantine, "L.NUMERO_CREANCE = '2018400000002', L.RECETTE_EXTERNE = 'O', L.REFERENCE = 'AUTRE'");
        ligne(op2, kDivers, "L.RECETTE_EXTERNE = 'O', L.REFERENCE = 'BAL'");
        ligne(op3, kRepas, "L.REFERENCE = 'CANTINE'");
        Sql(QStringLiteral("UPDATE RECETTES_REGIES SET TIREUR = 'MARTIN', NUMERO_CHEQUE = 'O' WHERE OPERATION_VAVUV_ID = %1").arg(op2));
        Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO_CHEQUE = '0001234' WHERE OPERATION_VAVUV_ID = %1").arg(op1));
        Sql(QStringLiteral("INSERT INTO PERIODES_RECETTES (PERIODE_RECETTE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) "
                           "VALUES (%1, %1, 1, '2018-06-10')").arg(kRegie));
        Sql(QStringLiteral("UPDATE JOURNEES SET PERIODE_RECETTE_ID = %1 WHERE VAVUV_ID = %1 AND NUMERO_JOURNEE = 1").arg(kRegie));
    }
    void TearDown() override {
        ViderPeriodes();
        Validation::TearDown();
    }
    TdmHistoEncaissements module() { return TdmHistoEncaissements(*poste.dm, Contexte(), regie()); }
    // The rows as "number:nature", in the list's order.
    QString lignes(const CriteresHistoRegie& c) {
        auto dm = module();
        QStringList r;
        for (const LigneHistoRegie& l : dm.Lignes(c)) r << QStringLiteral("%1:%2").arg(l.numero).arg(l.nature);
        return r.join(QLatin1Char(' '));
    }
    static qor::objConditionSelection condition(const TdmHistoEncaissements& dm, const QString& critere, int op,
                                                const QString& v1, const QString& v2 = QString()) {
        qor::objConditionSelection c;
        for (std::size_t i = 0; i < dm.Criteres().size(); ++i)
            if (dm.Criteres()[i].libelle == critere) c.critere = static_cast<int>(i);
        c.operateur = op;
        c.valeur1 = v1;
        c.valeur2 = v2;
        return c;
    }
};

}  // namespace historique_test
