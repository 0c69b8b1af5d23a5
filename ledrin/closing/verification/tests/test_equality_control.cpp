// The cross-class equalities against the test base: plain rules (rounded figures, the "C" condition,
// "Contributions entre services"), a group head's "B" rule summed over its annex, and subdivided rules
// paired subdivision by subdivision across the two sides of one rule only.
#include <gtest/gtest.h>

#include "ledrin/closing/verification/tests/support_verification.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

class Egalites : public ::testing::Test {
  protected:
    void SetUp() override {
        Preparer();
        rDebit = Reference(QStringLiteral("1851"));
        rCredit = Reference(QStringLiteral("1852"));
        x = Compte(QStringLiteral("4711"), 0);
    }
    void Regle(int id, const char* libelle, const char* conditions, const char* subdivision = nullptr) {
        Sql(QStringLiteral("INSERT INTO EGALITES (EGALITE_ID, LIBELLE, CONDITIONS, REGLE, SUBDIVISION) VALUES (%1, '%2', "
                           "%3, 'EC', %4)")
                .arg(id)
                .arg(QString::fromUtf8(libelle),
                     conditions ? QStringLiteral("'%1'").arg(QString::fromLatin1(conditions)) : QStringLiteral("NULL"),
                     subdivision ? QStringLiteral("'%1'").arg(QString::fromLatin1(subdivision)) : QStringLiteral("NULL")));
        Sql(QStringLiteral("INSERT INTO EGALITES_DEBITS (EGALITE_ID, COMPTE_REFERENCE_ID) VALUES (%1, %2)").arg(id).arg(rDebit));
        Sql(QStringLiteral("INSERT INTO EGALITES_CREDITS (EGALITE_ID, COMPTE_REFERENCE_ID) VALUES (%1, %2)").arg(id).arg(rCredit));
    }
    static void Mouvements() {
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT E.ETAB_ID, "
                           "C.COMPTE_CG_ID FROM COMPTES_CG C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                           "C.ETABLISSEMENT_ID"));
    }
    // Debits and credits of the exercise on the two sides: "debit/credit-back" on the debit side,
    // "credit/debit-back" on the credit side; and an opening balance that never counts.
    void Ecrire(const char* etab, long long d, long long c, const char* debits, const char* credits,
                const char* rv = "", const char* ar = "") {
        const long long contre = etab == kCollege ? x : Compte(QStringLiteral("4711"), 0, etab);
        Ecriture(etab, "BE", {{d, "999", ""}, {c, "", "999"}});
        if (*debits) Ecriture(etab, "OC", {{d, debits, ""}, {contre, "", debits}});
        if (*credits) Ecriture(etab, "OC", {{c, "", credits}, {contre, credits, ""}});
        if (*rv) Ecriture(etab, "OC", {{d, "", rv}, {contre, rv, ""}});
        if (*ar) Ecriture(etab, "OC", {{c, ar, ""}, {contre, "", ar}});
    }
    static QString Lignes(const TdmAssistVerifPerio& dm) {
        QStringList l;
        for (const auto& [cle, r] : dm.LignesC08())
            l << QStringLiteral("%1: %2 %3 / %4 %5 = %6")
                     .arg(r.libelle, r.comptesDebit, r.montantDebit.toString(2), r.comptesCredit,
                          r.montantCredit.toString(2), r.difference.toString(2));
        return l.join(QStringLiteral("; "));
    }
    Poste poste;
    long long rDebit = 0, rCredit = 0, x = 0;
};

TEST_F(Egalites, PlainRules) {
    struct Cas {
        const char* nom;
        const char* libelle;
        const char* conditions;
        const char* mouvements[4];  // debits, credits, credits back on the debit side, debits back on the credit side
        const char* ligne;          // the row, empty when no anomaly
    };
    const Cas cas[] = {
        {"1 200 against 1 200", "Virements", nullptr, {"1200", "1200", "", ""}, ""},
        {"1 200 against nothing", "Virements", nullptr, {"1200", "", "", ""},
         "Virements: 1851 1200.00 / 1852 0.00 = 1200.00"},
        {"0.40 against 0.40 agree once rounded", "Virements", nullptr, {"0.40", "0.40", "", ""}, ""},
        {"0.60 against nothing", "Virements", nullptr, {"0.60", "", "", ""}, "Virements: 1851 0.60 / 1852 0.00 = 0.60"},
        {"a C rule whose credit side has no line", "Régie", "C", {"1200", "", "", ""}, ""},
        {"a C rule whose credit side has lines", "Régie", "C", {"1200", "100", "", ""},
         "Régie: 1851 1200.00 / 1852 100.00 = 1100.00"},
        {"Contributions entre services 400 = 400", "Contributions entre services", nullptr, {"500", "450", "100", "50"},
         ""},
        {"Contributions entre services 400 against 350", "Contributions entre services", nullptr,
         {"500", "400", "100", "50"}, "Contributions entre services: 1851 400.00 / 1852 350.00 = 50.00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SetUp();
        Regle(1, c.libelle, c.conditions);
        const long long d = Compte(QStringLiteral("1851"), rDebit), k = Compte(QStringLiteral("1852"), rCredit);
        Ecrire(kCollege, d, k, c.mouvements[0], c.mouvements[1], c.mouvements[2], c.mouvements[3]);
        Mouvements();
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.ExecuterControle(8), *c.ligne ? 2 : 0);
        EXPECT_EQ(Lignes(dm).toStdString(), c.ligne);
        EXPECT_FALSE(dm.RegiesC08());
    }
}

TEST_F(Egalites, TwoRulesWithOneLabelGiveOneRow) {
    Regle(1, "Virements", nullptr);
    Regle(2, "Virements", nullptr);
    Ecrire(kCollege, Compte(QStringLiteral("1851"), rDebit), Compte(QStringLiteral("1852"), rCredit), "10", "");
    Mouvements();
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(8), 2);
    ASSERT_EQ(dm.LignesC08().size(), 1u);
    EXPECT_EQ(dm.LignesC08().begin()->second.regle, 1);
}

// A group head's "B" rule sums the debit side over the head and its annex, the credit side staying the
// head's; for the annex itself the cash-office rules are not tested.
TEST_F(Egalites, GroupHeadSumsOneSideOverItsAnnexes) {
    Regle(1, "Régies d''avances", "B");
    Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750003S', '0750001A')"));
    Ecrire(kTete, Compte(QStringLiteral("1851"), rDebit, kTete), Compte(QStringLiteral("1852"), rCredit, kTete), "700",
           "1000");
    Ecrire(kAnnexe, Compte(QStringLiteral("1851"), rDebit, kAnnexe), Compte(QStringLiteral("1852"), rCredit, kAnnexe),
           "300", "450");
    Mouvements();
    TdmAssistVerifPerio tete(*poste.dm, Session(kTete, 2));
    EXPECT_EQ(tete.ExecuterControle(8), 0);  // 700 + 300 against 1 000
    Sql(QStringLiteral("UPDATE EGALITES SET CONDITIONS = 'A'"));
    EXPECT_EQ(tete.ExecuterControle(8), 2);  // 700 against 1 000 + 450
    EXPECT_EQ(Lignes(tete).toStdString(), "Régies d'avances: 1851 700.00 / 1852 1450.00 = 750.00");
    EXPECT_TRUE(tete.RegiesC08());
    TdmAssistVerifPerio annexe(*poste.dm, Session(kAnnexe, 3));
    EXPECT_EQ(annexe.ExecuterControle(8), 0);
}

// Subdivided accounts agree subdivision by subdivision, whichever of the pair sorts first; a
// subdivision without a partner is compared with nothing under its counterpart's number.
TEST_F(Egalites, SubdividedRules) {
    struct Cas {
        const char* nom;
        const char* debit1;   // debits of 18511
        const char* credit1;  // credits of 18521
        bool partenaireAvant; // the credit-side reference sorts before the debit side's
        const char* lignes;
    };
    const Cas cas[] = {
        {"300 against 300 cancel out", "300", "300", false, ""},
        {"300 against 250", "300", "250", false, "Liaisons: 18511 300.00 / 18521 250.00 = 50.00"},
        {"300 against 250, the credit side first", "300", "250", true, "Liaisons: 18511 300.00 / 18521 250.00 = 50.00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        SetUp();
        if (c.partenaireAvant) {
            // The debit side's reference renumbered so that its subdivisions sort after the credit side's.
            Sql(QStringLiteral("UPDATE COMPTES_REFERENCES_PLAN SET NUMERO = '1859' WHERE COMPTE_REFERENCE_ID = %1")
                    .arg(rDebit));
        }
        const QString nd = c.partenaireAvant ? QStringLiteral("1859") : QStringLiteral("1851");
        Regle(1, "Liaisons", nullptr, "O");
        // A second subdivided rule with the same suffixes is never paired with the first.
        Sql(QStringLiteral("INSERT INTO EGALITES (EGALITE_ID, LIBELLE, REGLE, SUBDIVISION) VALUES (2, 'Autres', 'EC', 'O')"));
        const long long rAutre = Reference(QStringLiteral("1861"));
        Sql(QStringLiteral("INSERT INTO EGALITES_DEBITS (EGALITE_ID, COMPTE_REFERENCE_ID) VALUES (2, %1)").arg(rAutre));
        const long long d1 = Compte(nd + QLatin1Char('1'), rDebit, kCollege, "O");
        const long long k1 = Compte(QStringLiteral("18521"), rCredit, kCollege, "O");
        const long long a1 = Compte(QStringLiteral("18611"), rAutre, kCollege, "O");
        Ecrire(kCollege, d1, k1, c.debit1, c.credit1);
        Ecriture(kCollege, "OC", {{a1, "", "300"}, {x, "300", ""}});
        Mouvements();
        TdmAssistVerifPerio dm(*poste.dm, Session());
        QString attendu = QString::fromLatin1(c.lignes);
        attendu.replace(QStringLiteral("18511"), nd + QLatin1Char('1'));
        EXPECT_EQ(dm.ExecuterControle(8), attendu.isEmpty() ? 0 : 2);
        EXPECT_EQ(Lignes(dm), attendu);
    }
    // A subdivision without a partner: its counterpart's number followed by its suffix, amount 0.
    SetUp();
    Regle(1, "Liaisons", nullptr, "O");
    const long long d1 = Compte(QStringLiteral("18511"), rDebit, kCollege, "O");
    const long long d2 = Compte(QStringLiteral("18512"), rDebit, kCollege, "O");
    const long long k1 = Compte(QStringLiteral("18521"), rCredit, kCollege, "O");
    Ecrire(kCollege, d1, k1, "300", "300");
    Ecriture(kCollege, "OC", {{d2, "70", ""}, {x, "", "70"}});
    Mouvements();
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(8), 2);
    EXPECT_EQ(Lignes(dm).toStdString(), "Liaisons: 18512 70.00 / 18522 0.00 = 70.00");
}

}  // namespace
