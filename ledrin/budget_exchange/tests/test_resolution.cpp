// The resolution of received entries as tables: each set is written as dBase files, received in one
// transaction, and every entry's state, reason and accounts are compared with what is expected.
#include <gtest/gtest.h>

#include "support_reception.h"

using namespace reception_test;

namespace {

// The reference of a revenue document (its number in characters 21 to 24).
QString refOrdre(int bord, int ordre) {
    return QStringLiteral("BORDEREAU %1 ORDRE %2").arg(bord, 3).arg(ordre, 4);
}

QString etat(const QString& refecrit) {
    return Texte(QStringLiteral("SELECT CONCAT(ETAT_ECRITURE, '/', REJET) FROM OPERATIONS_BUDGETAIRES "
                                "WHERE REFECRIT = '%1' ORDER BY OPERATION_BUDGETAIRE_ID DESC LIMIT 1")
                     .arg(refecrit));
}

long long colonne(const QString& col, const QString& refecrit) {
    return Entier(QStringLiteral("SELECT %1 FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%2' "
                                 "ORDER BY OPERATION_BUDGETAIRE_ID DESC LIMIT 1")
                      .arg(col, refecrit));
}

class Resolution : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
};

}  // namespace

// A nature account absent from both charts rejects "I" its entry and every entry of the same code and
// document number in the set; one known to the reference chart only waits without account.
TEST_F(Resolution, NatureAccountAbsentFromBothChartsRejectsTheDocumentWithItsSiblings) {
    const long long compte = CreerCompte(QStringLiteral("60611"));
    ASSERT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '9999'"), 0);
    ASSERT_GT(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6022'"), 0);
    Jeu jeu;
    jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "A"}, {"fanum", 1}}),
                  Ecriture("MD", "60611", {{"refecrit", "C"}, {"fanum", 2}}),  // before the faulty line
                  Ecriture("MD", "9999", {{"refecrit", "B"}, {"fanum", 2}}),
                  Ecriture("MX", "60611", {{"refecrit", "D"}, {"fanum", 2}}),
                  Ecriture("MD", "60611", {{"refecrit", "E"}, {"fanum", 3}}),
                  Ecriture("MD", "9999", {{"refecrit", "F"}}),
                  Ecriture("MD", "6022", {{"refecrit", "G"}, {"fanum", 4}})};
    Recevoir(poste, College(), jeu);
    struct Cas {
        const char* ref;
        const char* etat;
        long long nature;
    };
    for (const Cas& c : {Cas{"A", "/", compte}, Cas{"C", "RA/I", compte}, Cas{"B", "RA/I", 0}, Cas{"D", "/", compte},
                         Cas{"E", "/", compte}, Cas{"F", "/", 0}, Cas{"G", "/", 0}}) {
        EXPECT_EQ(etat(QString::fromLatin1(c.ref)), QString::fromLatin1(c.etat)) << c.ref;
        EXPECT_EQ(colonne("COMPTE_PRISE_EN_CHARGE_ID", QString::fromLatin1(c.ref)), c.nature) << c.ref;
    }
}

// Corrections look for the document they correct among the waiting and confirmed entries of any
// reception (this one included); a missing or rejected origin rejects them "R".
TEST_F(Resolution, CorrectionsWithoutALiveOriginAreRejectedR) {
    CreerCompte(QStringLiteral("7061"));
    const long long liaison = CreerCompte(QStringLiteral("4011"));
    CreerCompte(QStringLiteral("60611"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE NUMERO = '60611'").arg(liaison));
    Jeu premier;
    premier.trecri = {Ecriture("RC", "7061", {{"refecrit", refOrdre(1, 10)}, {"nord", "10"}}),
                      Ecriture("RC", "7061", {{"refecrit", refOrdre(1, 11)}, {"nord", "11"}}),
                      Ecriture("MD", "60611", {{"refecrit", "MANDAT 20"}, {"fanum", 20}})};
    Recevoir(poste, College(), premier);
    // The accountant rejected the revenue order 11.
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'X' WHERE REFECRIT = '%1'")
            .arg(refOrdre(1, 11)));

    Jeu second;
    second.numero = 2;
    second.trecri = {
        Ecriture("AR", "7061", {{"refecrit", refOrdre(2, 1)}, {"nord", "10"}}),    // origin waiting
        Ecriture("AR", "7061", {{"refecrit", refOrdre(2, 2)}, {"nord", "11"}}),    // origin rejected by the accountant
        Ecriture("RC", "7061", {{"refecrit", refOrdre(2, 12)}, {"nord", "12"}}),
        Ecriture("AR", "7061", {{"refecrit", refOrdre(2, 3)}, {"fantnum", 12}}),   // origin in this very set
        Ecriture("RV", "60611", {{"refecrit", refOrdre(2, 4)}}),                  // no origin number: taken as is
        Ecriture("RV", "60611", {{"refecrit", refOrdre(2, 5)}, {"fantnum", 20}}),
        Ecriture("RV", "60611", {{"refecrit", refOrdre(2, 6)}, {"fantnum", 21}}),
        Ecriture("MR", "60611", {{"refecrit", "MR 20"}, {"fantnum", 20}}),
        Ecriture("RR", "7061", {{"refecrit", "RR 99"}, {"fantnum", 99}}),
        Ecriture("AE", "7061", {{"refecrit", refOrdre(2, 7)}, {"nord", "5"}}),   // no external revenue order 5
        Ecriture("AM", "7061", {{"refecrit", refOrdre(2, 8)}}),                  // no origin number at all
    };
    Recevoir(poste, College(), second);
    struct Cas {
        QString ref;
        const char* etat;
    };
    for (const Cas& c : {Cas{refOrdre(2, 1), "/"}, Cas{refOrdre(2, 2), "RA/R"}, Cas{refOrdre(2, 3), "/"},
                         Cas{refOrdre(2, 4), "/"}, Cas{refOrdre(2, 5), "/"}, Cas{refOrdre(2, 6), "RA/R"},
                         Cas{"MR 20", "/"}, Cas{"RR 99", "RA/R"}, Cas{refOrdre(2, 7), "RA/R"}, Cas{refOrdre(2, 8), "/"}})
        EXPECT_EQ(etat(c.ref), QString::fromLatin1(c.etat)) << qPrintable(c.ref);
    // The re-imputed mandate takes the link account of the mandate it re-imputes; corrections get none.
    EXPECT_EQ(colonne("COMPTE_LIAISON_ID", "MANDAT 20"), liaison);
    EXPECT_EQ(colonne("COMPTE_LIAISON_ID", "MR 20"), liaison);
    EXPECT_EQ(colonne("COMPTE_LIAISON_ID", refOrdre(2, 5)), 0);
}

// Link and payment accounts by code, in a current and in a previous year's base.
TEST_F(Resolution, LinkAndPaymentAccountsByCodeAndYear) {
    const long long l4011 = CreerCompte(QStringLiteral("L4011"), true);
    const long long l4111 = CreerCompte(QStringLiteral("L4111"), true);
    CreerCompte(QStringLiteral("60611"));
    CreerCompte(QStringLiteral("7061"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE NUMERO = '60611'").arg(l4011));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE NUMERO = '7061'").arg(l4111));
    const long long c543 = CreerCompte(QStringLiteral("C4672"), true);
    const long long regie = CreerCompte(QStringLiteral("C5431"), true);
    const long long suivi = CreerCompte(QStringLiteral("C4721"), true);
    Sql("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID) "
        "SELECT 1, '0750002B', TYPE_HABILITATION_ID FROM TYPE_HABILITATIONS LIMIT 1");
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID) "
                       "VALUES (1, %1, %2)")
            .arg(regie)
            .arg(suivi));
    const long long menues = CreerCompte(QStringLiteral("C4081"), true);
    const long long diverses = CreerCompte(QStringLiteral("C4082"), true);
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1, COMPTE_DIVERSES_DEP = %2 "
                       "WHERE ETABLISSEMENT_ID = '0750002B'")
            .arg(menues)
            .arg(diverses));
    const long long pmecr = CreerCompte(QStringLiteral("P4012"), true);
    DonnerFonction(QStringLiteral("P4012"), QStringLiteral("PMECR"));
    Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1)").arg(pmecr));
    const long long cpnf = CreerCompte(QStringLiteral("N4112"), true);
    DonnerFonction(QStringLiteral("N4112"), QStringLiteral("CPNF"));
    const long long ffnp = CreerCompte(QStringLiteral("F4081"), true);
    DonnerFonction(QStringLiteral("F4081"), QStringLiteral("FFNP"));
    const long long ffnpi = CreerCompte(QStringLiteral("F4084"), true);
    DonnerFonction(QStringLiteral("F4084"), QStringLiteral("FFNPI"));

    const auto jeu = [](int numero) {
        Jeu j;
        j.numero = numero;
        j.trecri = {Ecriture("MD", "60611", {{"refecrit", "MD"}, {"fanum", 1}, {"servcode", "A1"}, {"chags", "Z"}}),
                    Ecriture("MD", "60611", {{"refecrit", "MD8"}, {"fanum", 2}, {"modpai", 8}}),
                    Ecriture("MD", "60611",
                             {{"refecrit", "MDT"}, {"fanum", 3}, {"servcode", "B2"}, {"fgnum", "F1"}, {"ftrsoc", "TIERS"}}),
                    Ecriture("MD", "60611", {{"refecrit", "MDB"}, {"fanum", 4}, {"servcode", "B2"}}),
                    Ecriture("AO", "60611", {{"refecrit", "AOM"}, {"typDAO", "M"}}),
                    Ecriture("AO", "60611", {{"refecrit", "AOD"}, {"typDAO", "D"}}),
                    Ecriture("AO", "60611", {{"refecrit", "AOX"}, {"typDAO", "X"}}),
                    Ecriture("RG", "60611", {{"refecrit", "RG"}, {"c543", "C5431"}}),
                    Ecriture("RC", "7061", {{"refecrit", "RC"}, {"nord", "1"}}),
                    Ecriture("RM", "7061", {{"refecrit", "RM"}, {"nord", "2"}}),
                    Ecriture("MX", "60611", {{"refecrit", "MX"}, {"c543", "C4672"}}),
                    Ecriture("RE", "7061", {{"refecrit", "RE"}, {"c543", "C4672"}, {"nord", "3"}}),
                    Ecriture("RV", "60611", {{"refecrit", refOrdre(1, 9)}})};
        j.trlgefo = {{{"etsnum", "0750002B"}, {"fgnum", "F1"}, {"ftrsoc", "TIERS"}, {"modpai", 8}}};
        return j;
    };
    Recevoir(poste, College(true), jeu(1));
    const auto lireAnnee = [&](bool courant) {
        struct Cas {
            const char* ref;
            long long liaison, paiement;
        };
        const std::vector<Cas> cas{
            {"MD", l4011, courant ? pmecr : ffnpi},
            {"MD8", l4011, 0},
            {"MDT", l4011, courant ? pmecr : 0},  // previous year: its third party is paid by mode 8
            {"MDB", l4011, courant ? pmecr : ffnp},
            {"AOM", l4011, menues},
            {"AOD", l4011, diverses},
            {"AOX", l4011, 0},
            {"RG", suivi, regie},
            {"RC", courant ? l4111 : cpnf, 0},
            {"RM", l4111, 0},
            {"MX", c543, 0},
            {"RE", c543, 0},
            {"RV", 0, 0},
        };
        for (const Cas& c : cas) {
            const QString ref = QString::fromLatin1(c.ref) == QLatin1String("RV") ? refOrdre(1, 9) : QString::fromLatin1(c.ref);
            EXPECT_EQ(colonne("COMPTE_LIAISON_ID", ref), c.liaison) << c.ref << (courant ? " courant" : " antérieur");
            EXPECT_EQ(colonne("COMPTE_PAIEMENT_ID", ref), c.paiement) << c.ref << (courant ? " courant" : " antérieur");
        }
    };
    lireAnnee(true);
    // Mandates and cash-office expenses carry the payment flags, with the disk letter.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE DISQUETTE_BDF = 'N' AND PAIEMENT_A_DIFFERER = 'N' "
                     "AND DESTINATAIRE_A_MODIFIER = 'N' AND RECONSTITUTION_AVANCE = 'N'"),
              5);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE DISQUETTE_BDF IS NOT NULL AND ECRCOD NOT IN ('MD', 'RG')"), 0);

    Sql("DELETE FROM OPERATIONS_BUDGETAIRES");
    Sql("DELETE FROM RECEPTIONS");
    // The services come with the set again: the service type that chooses a mandate's payment account
    // is the one the set brings.
    Sql("DELETE s FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
        "WHERE r.ETABLISSEMENT_ID = '0750002B'");
    Sql("DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750002B'");
    Recevoir(poste, College(false), jeu(1));
    lireAnnee(false);
}

// Two accounts of the mandates' payment function leave every mandate of the reception without one.
TEST_F(Resolution, TwoMandatePaymentAccountsLeaveEveryMandateWithoutOne) {
    CreerCompte(QStringLiteral("60611"));
    for (const char* n : {"P4012", "P4013"}) {
        const long long id = CreerCompte(QString::fromLatin1(n), true);
        DonnerFonction(QString::fromLatin1(n), QStringLiteral("PMECR"));
        Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1)").arg(id));
    }
    Jeu jeu;
    jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "M1"}, {"fanum", 1}}),
                  Ecriture("MD", "60611", {{"refecrit", "M2"}, {"fanum", 2}})};
    Recevoir(poste, College(), jeu);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE COMPTE_PAIEMENT_ID IS NULL AND ECRCOD = 'MD'"), 2);
}

// External revenues: a credit note before its invoice "P", one already received "T", a gap in the
// credit notes "M"; a credit note whose invoice was partly rejected is left to the accountant.
TEST_F(Resolution, ExternalRevenuesCreditNotesAndDuplicates) {
    CreerCompte(QStringLiteral("7061"));
    int ordre = 0;
    std::map<QString, int> ordreFacture;  // a credit note names its invoice's revenue order
    const auto recette = [&](Jeu& j, const QString& facture, int avoir, const QString& ref) {
        ++ordre;
        const QString code = avoir == 0 ? QStringLiteral("RE") : QStringLiteral("AE");
        if (avoir == 0) ordreFacture[facture] = ordre;
        Ligne e = Ecriture(code, "7061", {{"refecrit", ref}, {"bord", "1"}, {"nord", QString::number(ordre)}});
        if (avoir != 0) e["fantnum"] = ordreFacture.count(facture) ? ordreFacture[facture] : 999;
        j.trecri.push_back(e);
        j.frecext.push_back({{"ETSNUM", "0750002B"}, {"REBORD", "1"}, {"REORDRE", QString::number(ordre)},
                             {"REFACTN", facture}, {"REAVOIR", avoir}, {"REMONT", "100"}});
    };
    Jeu premier;
    recette(premier, "F100", 0, "F100-0");
    recette(premier, "F200", 1, "F200-1");  // no invoice F200
    recette(premier, "F300", 0, "F300-0");
    recette(premier, "F300", 1, "F300-1");
    recette(premier, "F400", 0, "F400-0");
    recette(premier, "F400", 1, "F400-1");
    recette(premier, "F400", 2, "F400-2");  // credit note 1 in the same set: passes
    recette(premier, "F500", 0, "F500-0");
    recette(premier, "F500", 2, "F500-2");  // no credit note 1
    recette(premier, "F600", 0, "F600-0");
    recette(premier, "F600", 1, "F600-1");
    recette(premier, "F700", 0, "F700-0");
    recette(premier, "F700", 1, "F700-1");
    Recevoir(poste, College(), premier);
    // The accountant rejects F300's first credit note.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'X' WHERE REFECRIT = 'F300-1'");

    Jeu second;
    second.numero = 2;
    recette(second, "F100", 0, "F100-0b");  // invoice received again, live
    recette(second, "F700", 1, "F700-1b");  // credit note received again, live
    recette(second, "F300", 2, "F300-2");   // credit note 1 rejected, invoice live: cleared, not "M"
    recette(second, "F600", 3, "F600-3");   // no credit note 2
    Recevoir(poste, College(), second);
    struct Cas {
        const char *ref, *etat;
    };
    for (const Cas& c : {Cas{"F100-0", "/"}, Cas{"F200-1", "RA/P"}, Cas{"F300-0", "/"}, Cas{"F400-0", "/"},
                         Cas{"F400-1", "/"}, Cas{"F400-2", "/"}, Cas{"F500-0", "/"}, Cas{"F500-2", "RA/M"},
                         Cas{"F100-0b", "RA/T"}, Cas{"F700-1b", "RA/T"}, Cas{"F300-2", "/"}, Cas{"F600-3", "RA/M"}})
        EXPECT_EQ(etat(QString::fromLatin1(c.ref)), QString::fromLatin1(c.etat)) << c.ref;
    // Each row is stored with its carrying entry and the working year.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_EXT_RECEPTIONNEES x JOIN OPERATIONS_BUDGETAIRES o ON "
                     "o.OPERATION_BUDGETAIRE_ID = x.OPERATION_BUDGETAIRE_ID WHERE x.EXERCICE = 2018 AND "
                     "o.ECRCOD = IF(x.AVOIR = 0, 'RE', 'AE')"),
              17);
}

// Reversal lines: without the reversal entry they reject the entries of their reference, whatever
// their reception; with it their amount is added to those entries.
TEST_F(Resolution, ReversalLinesRejectOrCountOnTheirEntries) {
    CreerCompte(QStringLiteral("60611"));
    CreerCompte(QStringLiteral("7061"));
    Jeu premier;
    premier.trecri = {Ecriture("MD", "60611", {{"refecrit", "BORDEREAU    1 MANDAT     1"}, {"fanum", 10}}),
                      Ecriture("MD", "60611", {{"refecrit", "BORDEREAU    1 MANDAT     2"}, {"fanum", 11}}),
                      Ecriture("MD", "60611", {{"refecrit", "BORDEREAU    1 MANDAT     2"}, {"fanum", 12}}),
                      Ecriture("RC", "7061", {{"refecrit", refOrdre(1, 1)}, {"nord", "1"}})};
    Recevoir(poste, College(), premier);
    Jeu second;
    second.numero = 2;
    second.trecri = {Ecriture("MX", "60611", {{"refecrit", "MX"}, {"fanum", 78}}),
                     Ecriture("RX", "7061", {{"refecrit", "RX"}, {"nord", "44"}})};
    const auto ligne = [](const char* code, const QString& ref, int fanum, int fantnum, const char* nord,
                          const char* depasse) {
        return Ligne{{"etsnum", "0750002B"}, {"montant", "25.5"}, {"refecrit", ref}, {"ecrcod", code},
                     {"fanum", fanum},       {"fantnum", fantnum}, {"nord", nord},  {"depasse", depasse}};
    };
    second.trlecri = {ligne("MD", "BORDEREAU    1 MANDAT     1", 10, 77, "", "N"),  // no reversal mandate 77
                      ligne("MD", "BORDEREAU    1 MANDAT     2", 11, 78, "", "N"),
                      ligne("MD", "BORDEREAU    1 MANDAT     2", 11, 78, "", "N"),
                      ligne("MD", "BORDEREAU    1 MANDAT     2", 12, 99, "", "O"),  // beyond: not checked
                      ligne("RC", refOrdre(1, 1), 0, 0, "44", "N")};
    Recevoir(poste, College(), second);
    EXPECT_EQ(etat("BORDEREAU    1 MANDAT     1"), "RA/R");
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(FANUM, ':', ETAT_ECRITURE, REJET, ':', MONTANT_SUR_EXTOURNE) ORDER BY FANUM) "
                    "FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'BORDEREAU    1 MANDAT     2'"),
              "11::51.0000,12::0.0000");
    EXPECT_EQ(Texte(QStringLiteral("SELECT MONTANT_SUR_EXTOURNE FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'").arg(refOrdre(1, 1))),
              "25.5000");
}

// Each entry's service is registered: an existing one is made visible to general accounting, a new
// one is created with the entry's service type.
TEST_F(Resolution, ServicesAreMadeVisibleOrCreated) {
    CreerCompte(QStringLiteral("60611"));
    CreerCompte(QStringLiteral("7061"));
    Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, TYPE_SERVICE) VALUES (880001, '0750002B', 'A1', 'G')");
    Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE) VALUES (880001, 880001, 'D', 'N')");
    Jeu jeu;
    jeu.trecri = {Ecriture("MD", "60611", {{"servcode", "A1"}, {"chags", "S"}}),
                  Ecriture("MD", "60611", {{"servcode", "A1"}}),
                  Ecriture("RC", "7061", {{"servcode", "A1"}, {"nord", "1"}}),  // same code, revenue use
                  Ecriture("AO", "60611", {{"servcode", "0SRH"}, {"chags", "Z"}})};
    Recevoir(poste, College(), jeu);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(r.CODE, ':', s.UTILISATION, ':', IFNULL(r.TYPE_SERVICE, '-'), ':', s.VISIBLE_COMPTABLE, "
                    "':', r.PREDEFINI, r.STOCK) ORDER BY r.CODE, s.UTILISATION) FROM SERVICES s JOIN SERVICES_REFERENCES r "
                    "ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID WHERE r.ETABLISSEMENT_ID = '0750002B'"),
              "0SRH:D:Z:O:NO,A1:D:G:O:NN,A1:R:G:O:NN");
}
