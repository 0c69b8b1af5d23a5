// The agency's parameter store: the save of one validation over the dialog's values, as the table of
// its edge cases (bank details kept or changed, the postal account emptied, direct debit and online
// payment switched off, the structure kind, a blank ICS), a failure at each step leaving the base as
// it was (the ministry aside), and of two users saving from the same load the second refused whole.
#include <gtest/gtest.h>

#include <thread>

#include "ledrin/parameters/agency_store.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using qor::Currency;

namespace {

// The agency 0750001A and the college 0750002B share the Treasury account 990100 ("RIB-A", keeper
// 990200) with its "BANC" and "CARTE" slips; the agency's postal account 990101 ("CCP-A") has a
// "CCP" slip, and another agency's postal account 990102 one too. The agency uses direct debit
// (debtor 990001 authorised) and online payment (account 990011 flagged).
class MagasinAgence : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        for (const char* s : {"DELETE FROM BORDEREAUX_CHEQUES", "UPDATE AGENCES SET CCP_ID = NULL",
                              "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL", "DELETE FROM COMPTES_DEPOTS",
                              "DELETE FROM TENEURS_COMPTES", "DELETE FROM ENCAISSEMENTS_TP",
                              "DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 990000",
                              "DELETE FROM MINISTERE WHERE LIBELLE LIKE 'Test%'"})
            Sql(QString::fromLatin1(s));
        Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750009Z')");
        Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (990200, 'DRFIP', '0750000', NULL)");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, TITULAIRE, IBAN) VALUES "
            "(990100, '0750001A', 'RIB-A', 'T', 990200, 'AGENCE', 'FR76'), (990101, '0750001A', 'CCP-A', 'C', NULL, NULL, NULL), "
            "(990102, '0750009Z', 'CCP-Z', 'C', NULL, NULL, NULL)");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990100 WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B')");
        Sql("UPDATE AGENCES SET CCP_ID = 990101 WHERE AGENCE_ID = '0750001A'");
        Sql("UPDATE AGENCES SET CCP_ID = 990102 WHERE AGENCE_ID = '0750009Z'");
        Sql("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX) VALUES "
            "(990301, 990100, 'BANC', 10), (990302, 990100, 'CARTE', 20), (990303, 990101, 'CCP', 30), "
            "(990304, 990102, 'CCP', 40)");
        Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER) VALUES (990001, '0750001A', 'D', 'O')");
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 1, PRELEVEMENT = 'O', TELEPAIEMENT = 'O', COMPTE_TP_ID = 990011, "
            "COMPTE_AVANCE = 990001, COMPTE_REMBOURSEMENT = 990002, COMPTE_PRLVT = 990003, PRELEVEMENT_MIN = 5 "
            "WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = IF(COMPTE_CG_ID = 990011, 'O', 'N') WHERE COMPTE_CG_ID >= 990000");
    }
    qor::SessionContext Agence() {
        qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(kAgence),
                                                                      QString::fromLatin1(kAgence), 2);
        s.anneeExercice = 2018;
        return s;
    }
    // The dialog's values as loaded.
    static SaisieParamAgence Saisie(const ParamAgenceCharge& c) {
        SaisieParamAgence s;
        s.patronyme = QStringLiteral("LYCEE AGENCE");
        s.tresor.rib = c.ribTresor;
        s.tresor.ics = QStringLiteral("FR12ZZZ123456");
        s.tresor.teneurId = 990200;
        s.tresor.teneurLibelle = QStringLiteral("DRFIP");
        s.banc = {c.bordereauBanc, 10, 0};
        s.carte = {c.bordereauCarte, 20, 0};
        s.ccp = {c.bordereauCcp, 30, 0};
        s.prelevement = c.prelevement;
        s.compteAvance = 990001;
        s.compteRemboursement = 990002;
        s.comptePrelevement = 990003;
        s.prelevementMin = Currency::fromUnits(5);
        s.echeances = c.echeances;
        s.telepaiement = c.telepaiement;
        s.compteTp = 990011;
        s.comptesLiaison = c.comptesLiaison;
        s.ribCcp = c.ribCcp;
        return s;
    }
    std::string Base() {
        return Texte("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', ETABLISSEMENT_ID, COALESCE(COMPTE_DEPOT_ID, "
                     "'-'), PRELEVEMENT, COALESCE(PRELEVEMENT_MIN, '-'), COALESCE(COMPTE_REMBOURSEMENT, '-'), "
                     "COALESCE(COMPTE_AVANCE, '-'), TELEPAIEMENT, COALESCE(COMPTE_TP_ID, '-'), TYPE_STRUCTURE, PATRONYME) "
                     "ORDER BY ETABLISSEMENT_ID) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B')), "
                     "(SELECT GROUP_CONCAT(CONCAT_WS(',', COMPTE_DEPOT_ID, RIB, COALESCE(IBAN, 'NULL'), COALESCE(BIC, "
                     "'NULL'), COALESCE(TITULAIRE, '-')) ORDER BY COMPTE_DEPOT_ID) FROM COMPTES_DEPOTS), (SELECT "
                     "GROUP_CONCAT(CONCAT_WS(',', COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX) ORDER BY COMPTE_DEPOT_ID, "
                     "TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES), (SELECT COALESCE(CCP_ID, 'NULL') FROM AGENCES WHERE "
                     "AGENCE_ID = '0750001A'), (SELECT GROUP_CONCAT(OK_POUR_PRELEVER) FROM DEBITEURS WHERE DEBITEUR_ID = "
                     "990001), (SELECT GROUP_CONCAT(COMPTE_CG_ID) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O' AND COMPTE_CG_ID "
                     ">= 990000), (SELECT GROUP_CONCAT(CONCAT(TRIMESTRE_ID, ':', DEBUT, ':', COALESCE(RANG, '-')) ORDER BY "
                     "TRIMESTRE_ID) FROM TRIMESTRES), (SELECT CONCAT(LIBELLE, CODIQUE) FROM TENEURS_COMPTES))")
            .toStdString();
    }
    Poste poste;
};

TEST_F(MagasinAgence, BankDetailsKeptAreUpdatedInPlaceAndBlankIbanIsNull) {
    TdmParamAgence dm(*poste.dm, Agence());
    const ParamAgenceCharge c = dm.Charger();
    EXPECT_EQ(c.ribTresor, "RIB-A");
    EXPECT_TRUE(c.bordereauBanc && c.bordereauCarte && c.bordereauCcp);
    SaisieParamAgence s = Saisie(c);
    s.tresor.iban = QStringLiteral("   ");
    s.tresor.titulaire = QStringLiteral("AGENCE COMPTABLE");
    s.tresor.teneurCodique = QStringLiteral("0759999");
    s.carte.coche = false;
    s.ccp.nbMax = 31;
    const ResultatParam r = dm.Enregistrer(c, s);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    const std::string b = Base();
    EXPECT_NE(b.find("990100,RIB-A,NULL,NULL,AGENCE COMPTABLE"), std::string::npos) << b;
    // The "CCP" setting changed is the agency's postal account's only; the unticked "CARTE" went.
    EXPECT_NE(b.find("|990100,BANC,10,990101,CCP,31,990102,CCP,40|"), std::string::npos) << b;
    EXPECT_NE(b.find("DRFIP0759999"), std::string::npos) << b;
}

TEST_F(MagasinAgence, ANewTreasuryRibMovesEveryEstablishmentOnTheOldAccount) {
    TdmParamAgence dm(*poste.dm, Agence());
    const ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.tresor.rib = QStringLiteral("RIB-B");
    s.carte.coche = false;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    const std::int64_t nouveau = Entier("SELECT COMPTE_DEPOT_ID FROM COMPTES_DEPOTS WHERE RIB = 'RIB-B'");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = " + QString::number(nouveau)), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100"), 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = " +
                    QString::number(nouveau)),
              "BANC");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TENEURS_COMPTES"), 1);  // the keeper updated in place
    // Another establishment's RIB is refused.
    Sql("UPDATE COMPTES_DEPOTS SET RIB = 'RIB-Z' WHERE COMPTE_DEPOT_ID = 990102");
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990102, TYPE_STRUCTURE = 1, COMPTE_SACD = 1 WHERE ETABLISSEMENT_ID = "
        "'0750002B'");
    const ParamAgenceCharge c2 = dm.Charger();
    SaisieParamAgence s2 = Saisie(c2);
    s2.tresor.rib = QStringLiteral("RIB-Z");
    const ResultatParam r = dm.Enregistrer(c2, s2);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, "Ce RIB  est utilisé par un autre établissement .");
}

TEST_F(MagasinAgence, SwitchesAndKinds) {
    struct Cas {
        const char* nom;
        std::function<void(SaisieParamAgence&)> saisie;
        const char* etablissement;  // the agency's part of Base()
        const char* ccp;            // AGENCES.CCP_ID
        const char* debiteur;
    };
    const Cas cas[] = {
        {"direct debit off keeps the advance", [](SaisieParamAgence& s) { s.prelevement = false; },
         "0750001A,990100,N,0.0000,-,990001,O,990011,1,LYCEE AGENCE", "990101", "N"},
        {"online payment off", [](SaisieParamAgence& s) { s.telepaiement = false; },
         "0750001A,990100,O,5.0000,990002,990001,N,-,1,LYCEE AGENCE", "990101", "O"},
        {"a blank ICS confirmed gives up direct debit",
         [](SaisieParamAgence& s) {
             s.tresor.ics = QStringLiteral("FR  ZZZ      ");
             s.sansIcsConfirme = true;
         },
         "0750001A,990100,N,0.0000,-,990001,O,990011,1,LYCEE AGENCE", "990101", "N"},
        {"the postal RIB emptied", [](SaisieParamAgence& s) { s.ribCcp.clear(); },
         "0750001A,990100,O,5.0000,990002,990001,O,990011,1,LYCEE AGENCE", "NULL", "O"},
    };
    for (const Cas& k : cas) {
        SetUp();
        TdmParamAgence dm(*poste.dm, Agence());
        const ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        k.saisie(s);
        const ResultatParam r = dm.Enregistrer(c, s);
        ASSERT_TRUE(r.enregistre) << k.nom << " " << r.message.toStdString();
        const std::string b = Base();
        EXPECT_EQ(b.substr(0, b.find(";")).substr(0, std::string(k.etablissement).size()), k.etablissement) << k.nom << b;
        EXPECT_EQ(Texte("SELECT COALESCE(CCP_ID, 'NULL') FROM AGENCES WHERE AGENCE_ID = '0750001A'").toStdString(), k.ccp)
            << k.nom;
        EXPECT_EQ(Texte("SELECT OK_POUR_PRELEVER FROM DEBITEURS WHERE DEBITEUR_ID = 990001").toStdString(), k.debiteur)
            << k.nom;
    }
    // Online payment off resets the liaison accounts; the postal account emptied took its slips.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = 'CCP'"), 1);
    // A kind 2 stays 2.
    SetUp();
    Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmParamAgence dm(*poste.dm, Agence());
    const ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.telepaiement = false;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    EXPECT_EQ(Entier("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O' AND COMPTE_CG_ID >= 990000"), 0);
}

TEST_F(MagasinAgence, RefusalsWriteNothing) {
    TdmParamAgence dm(*poste.dm, Agence());
    const std::string avant = Base();
    // A blank ICS without the user's word.
    ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.tresor.ics = QStringLiteral("FR  ZZZ      ");
    s.patronyme = QStringLiteral("AUTRE");
    EXPECT_FALSE(dm.Enregistrer(c, s).enregistre);
    // Online payment off while a receipt of its SACD is pending (882).
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR) VALUES "
        "(1, 3, 1, 'A', 5, 'X')");
    EXPECT_TRUE(dm.VerifEncaissement());
    s = Saisie(c);
    s.telepaiement = false;
    s.patronyme = QStringLiteral("AUTRE");
    EXPECT_EQ(dm.Enregistrer(c, s).numeroMessage, 882);
    EXPECT_EQ(Base(), avant);
}

// A failure at any step leaves the base as it was; only the ministry, written before, stays.
TEST_F(MagasinAgence, AFailureAtEachStepLeavesTheBaseAsItWas) {
    for (int etape : {3, 4, 6, 7, 8, 9, 10, 12, 13}) {
        SetUp();
        const std::string avant = Base();
        TdmParamAgence dm(*poste.dm, Agence());
        dm.sonde = [etape](int n) {
            if (n == etape) throw std::runtime_error("panne");
        };
        const ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        s.tresor.rib = QStringLiteral("RIB-B");
        s.echeances.Ajouter(QDate(2018, 10, 5), false, 0, 0);
        s.telepaiement = false;
        s.ribCcp = QStringLiteral("CCP-B");
        s.patronyme = QStringLiteral("AUTRE");
        s.ministereLibelle = QStringLiteral("Test ministère");
        s.collectiviteEditable = true;
        s.collectiviteLibelle = QStringLiteral("Ville");
        s.debutTrimestre = {QDate(2018, 9, 3), QDate(2019, 1, 2), QDate(2019, 4, 1)};
        EXPECT_THROW(dm.Enregistrer(c, s), std::runtime_error) << etape;
        EXPECT_EQ(Base(), avant) << etape;
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MINISTERE WHERE LIBELLE = 'Test ministère'"), 1) << etape;
    }
}

TEST_F(MagasinAgence, OfTwoSavesFromTheSameLoadTheSecondIsRefusedWhole) {
    TdmParamAgence premier(*poste.dm, Agence());
    Poste autre;
    TdmParamAgence second(*autre.dm, Agence());
    const ParamAgenceCharge c1 = premier.Charger();
    const ParamAgenceCharge c2 = second.Charger();
    SaisieParamAgence s1 = Saisie(c1);
    s1.tresor.rib = QStringLiteral("RIB-B");
    SaisieParamAgence s2 = Saisie(c2);
    s2.patronyme = QStringLiteral("AUTRE");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread fil;
    ResultatParam r2;
    premier.sonde = [&](int n) {
        if (n != 3) return;
        // The first save holds the agency's row: the second reaches it and waits.
        fil = std::thread([&] { r2 = second.Enregistrer(c2, s2); });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 "%ETABLISSEMENTS%FOR UPDATE%"));
    };
    const ResultatParam r1 = premier.Enregistrer(c1, s1);
    fil.join();
    ASSERT_TRUE(r1.enregistre) << r1.message.toStdString();
    EXPECT_EQ(r2.numeroMessage, 240);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE PATRONYME = 'AUTRE'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE RIB = 'RIB-B'"), 1);
}

}  // namespace
