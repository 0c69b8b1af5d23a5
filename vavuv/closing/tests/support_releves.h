#pragma once
// The periodic statements' fixture: two closed receipt periods and one advances period of the
// closing's cash office, closed the way the end of period leaves them (the period's row, its days).
#include "framework/tools.h"
#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"

namespace releves_test {

using namespace journees_test;

inline void ViderPeriodes() {
    for (const char* t : {"RECETTES", "AVANCES"}) {
        Sql(QStringLiteral("UPDATE JOURNEES SET PERIODE_%1_ID = NULL WHERE VAVUV_ID = %2")
                .arg(QLatin1String(t).chopped(1)).arg(kRegie));
        Sql(QStringLiteral("DELETE FROM PERIODES_%1 WHERE VAVUV_ID = %2").arg(QLatin1String(t)).arg(kRegie));
    }
}

class Releves : public Validation {
  protected:
    // Period 1 of the receipts (day 1): REPAS 10 and CANT 20.50 on receipt 1, DIVERS 5 on receipt 2;
    // period 2 (day 2): REPAS 7. The advances' period 1 holds day 1's expense FOURN 12 and LIVRES 3.
    void SetUp() override {
        ViderPeriodes();
        Validation::SetUp();
        recette({{kRepas, "10"}, {kCantine, "20.50"}});
        recette({{kDivers, "5"}}, kNum);
        RecevoirAvance(*poste.dm, 100);
        depense({{kFourn, "12"}, {kLivres, "3"}});
        valider();
        p1 = cloturer("RECETTE", 1, "2018-06-10 17:30:00");
        a1 = cloturer("AVANCE", 1, "2018-06-10 17:30:00");
        recette({{kRepas, "7"}});
        valider();
        p2 = cloturer("RECETTE", 2, "2018-06-14 18:00:00");
    }
    void TearDown() override {
        ViderPeriodes();
        Validation::TearDown();
    }
    // Closes the side's period as the end of period leaves it: the row, and the days without one.
    static long long cloturer(const char* cote, int numero, const char* date) {
        const long long id = kRegie * 10LL + numero;
        Sql(QStringLiteral("INSERT INTO PERIODES_%1S (PERIODE_%1_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES (%2, %3, %4, '%5')")
                .arg(QLatin1String(cote)).arg(id).arg(kRegie).arg(numero).arg(QLatin1String(date)));
        Sql(QStringLiteral("UPDATE JOURNEES SET PERIODE_%1_ID = %2 WHERE VAVUV_ID = %3 AND PERIODE_%1_ID IS NULL")
                .arg(QLatin1String(cote)).arg(id).arg(kRegie));
        return id;
    }
    TdmRelevesPeriodiques module() { return TdmRelevesPeriodiques(*poste.dm, Contexte(), regie()); }
    QString texte(int cote, long long periode, const std::vector<QString>& choisies = {}) {
        auto dm = module();
        auto natures = dm.ListerNatures(cote, periode);
        for (auto& n : natures)
            for (const QString& c : choisies) n.selection = n.selection || n.code == c;
        return depenses_test::TexteDuPdf(*dm.EditerReleves(cote, periode, natures, QStringLiteral("VISA"))).simplified();
    }
    static QString codes(const std::vector<TLigneNature>& ns) {
        QStringList r;
        for (const auto& n : ns) r << n.code + (n.selection ? QStringLiteral("*") : QString());
        return r.join(QLatin1Char(' '));
    }
    long long p1 = 0, p2 = 0, a1 = 0;
};

}  // namespace releves_test
