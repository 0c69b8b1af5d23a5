// The agency's parameter store: the save of one validation over the dialog's values, as the table of
// its edge cases (bank details kept or changed, the postal account emptied, direct debit and online
// payment switched off, the structure kind, a blank ICS), a failure at each step leaving the base as
// it was (the ministry aside), and of two users saving from the same load the second refused whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/transaction_guard.h"
#include "ledrin/parameters/agency_store.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/settlement/settlements.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using qor::Currency;

namespace {

// The agency 0750001A and the college 0750002B share the Treasury account 990100 ("RIBA", keeper
// 990200) with its "BANC" and "CARTE" slips; the agency's postal account 990101 ("CCPA") has a
// "CCP" slip, and another agency's postal account 990102 one too. The agency uses direct debit
// (debtor 990001 authorised) and online payment (account 990011 flagged).
class MagasinAgence : public ::testing::Test {
  protected:
    // Puts the tables these tests write back to one known state. The tests that loop over cases
    // call it again for each case, so every statement here must hold on a base that an earlier
    // save has already changed.
    void SetUp() override {
        PreparerBase();
        // The order matters: slips, settlements and the columns that name a deposit account are
        // cleared before COMPTES_DEPOTS, and the accounts go before their keepers. The test
        // ministries are likewise detached from the establishments before they are deleted.
        for (const char* s :
             {"DELETE FROM BORDEREAUX_CHEQUES", "UPDATE AGENCES SET CCP_ID = NULL",
              "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL", "DELETE FROM REGLEMENTS",
              "DELETE FROM COMPTES_DEPOTS", "DELETE FROM TENEURS_COMPTES", "DELETE FROM ENCAISSEMENTS_TP",
              "DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 990000",
              "UPDATE ETABLISSEMENTS SET MINISTERE_ID = NULL WHERE MINISTERE_ID IN (SELECT MINISTERE_ID "
              "FROM MINISTERE WHERE LIBELLE LIKE 'Test%')",
              "DELETE FROM MINISTERE WHERE LIBELLE LIKE 'Test%'"})
            Sql(QString::fromLatin1(s));
        // AGENCES is not emptied above, so from the second run on this row already exists; IGNORE
        // lets the insert pass.
        Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750009Z')");
        Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (990200, 'DRFIP', '0750000', NULL)");
        // 990100 is a Treasury account ('T') and the other two are postal ones ('C'). Its keeper
        // 990200 had to be inserted first.
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, TITULAIRE, IBAN) VALUES "
            "(990100, '0750001A', 'RIBA', 'T', 990200, 'AGENCE', 'FR76'), (990101, '0750001A', 'CCPA', 'C', NULL, NULL, NULL), "
            "(990102, '0750009Z', 'CCPZ', 'C', NULL, NULL, NULL)");
        // Two establishments on one account: a changed RIB has to move both rows, not just the
        // agency's.
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990100 WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B')");
        Sql("UPDATE AGENCES SET CCP_ID = 990101 WHERE AGENCE_ID = '0750001A'");
        Sql("UPDATE AGENCES SET CCP_ID = 990102 WHERE AGENCE_ID = '0750009Z'");
        // The agency's "CCP" slip has a maximum of 30 and the other agency's has 40, so a write
        // that filtered on the type alone and forgot the account would show on 990304.
        Sql("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX) VALUES "
            "(990301, 990100, 'BANC', 10), (990302, 990100, 'CARTE', 20), (990303, 990101, 'CCP', 30), "
            "(990304, 990102, 'CCP', 40)");
        Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER) VALUES (990001, '0750001A', 'D', 'O')");
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 1, PRELEVEMENT = 'O', TELEPAIEMENT = 'O', COMPTE_TP_ID = 990011, "
            "COMPTE_AVANCE = 990001, COMPTE_REMBOURSEMENT = 990002, COMPTE_PRLVT = 990003, PRELEVEMENT_MIN = 5 "
            "WHERE ETABLISSEMENT_ID = '0750001A'");
        // Sets the flag on 990011 and clears it on the other accounts from 990000 up, so a flag
        // left by an earlier save cannot stay.
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = IF(COMPTE_CG_ID = 990011, 'O', 'N') WHERE COMPTE_CG_ID >= 990000");
    }
    qor::SessionContext Agence() {
        qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(kAgence),
                                                                      QString::fromLatin1(kAgence), 2);
        // The exercise the dates of these tests fall in, such as the settlement of 15 June 2018
        // and the due date of 5 October 2018.
        s.anneeExercice = 2018;
        return s;
    }
    // The dialog's values as loaded.
    static SaisieParamAgence Saisie(const ParamAgenceCharge& c) {
        // What is not set below keeps the record's defaults: a blank IBAN and BIC, ids of -1, and
        // a collectivity block that is not editable and so is not written.
        SaisieParamAgence s;
        s.patronyme = QStringLiteral("LYCEE AGENCE");
        s.tresor.rib = c.ribTresor;
        // Positions 3-4 hold "12" and positions 8-13 hold "123456", so this ICS is not blank and
        // direct debit stays on.
        s.tresor.ics = QStringLiteral("FR12ZZZ123456");
        // An id above 0 names the existing keeper, which the save updates; 0 or -1 would ask for a
        // new one.
        s.tresor.teneurId = 990200;
        s.tresor.teneurLibelle = QStringLiteral("DRFIP");
        // Ticked as loaded, with the maxima SetUp stored (10, 20, 30): a save of these values
        // unchanged leaves the slips as they were.
        s.banc = {c.bordereauBanc, 10, 0};
        s.carte = {c.bordereauCarte, 20, 0};
        s.ccp = {c.bordereauCcp, 30, 0};
        s.prelevement = c.prelevement;
        s.compteAvance = 990001;
        s.compteRemboursement = 990002;
        s.comptePrelevement = 990003;
        s.prelevementMin = Currency::fromUnits(5);
        // The due dates, like the liaison accounts below, are taken from the load, so a test that
        // does not touch them gives back what was read.
        s.echeances = c.echeances;
        s.telepaiement = c.telepaiement;
        s.compteTp = 990011;
        s.comptesLiaison = c.comptesLiaison;
        s.ribCcp = c.ribCcp;
        return s;
    }
    // The state of the base as one text, for comparing before and after a save. Ministries are not
    // in it, because they are committed apart from the rest; the tests count them separately.
    std::string Base() {
        // CONCAT_WS skips NULLs, which would shift the later columns to the left; COALESCE
        // therefore gives each nullable column a visible mark. The last subquery reads
        // TENEURS_COMPTES without grouping, so it fails if a save leaves more than one keeper.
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
    // Built once per test, not once per SetUp: the cases of a loop share this connection.
    Poste poste;
};

TEST_F(MagasinAgence, BankDetailsKeptAreUpdatedInPlaceAndBlankIbanIsNull) {
    TdmParamAgence dm(*poste.dm, Agence());
    ParamAgenceCharge c = dm.Charger();
    EXPECT_EQ(c.ribTresor, "RIBA");
    EXPECT_TRUE(c.bordereauBanc && c.bordereauCarte && c.bordereauCcp);
    SaisieParamAgence s = Saisie(c);
    // Three blanks become an empty text once trailing blanks are dropped, hence NULL. The account
    // was set up with 'FR76', so a NULL afterwards proves that the column was written.
    s.tresor.iban = QStringLiteral("   ");
    s.tresor.titulaire = QStringLiteral("AGENCE COMPTABLE");
    s.tresor.teneurCodique = QStringLiteral("0759999");
    // Unticked while a slip was loaded: the save must delete the "CARTE" row, not merely leave it
    // alone.
    s.carte.coche = false;
    s.ccp.nbMax = 31;
    const ResultatParam r = dm.Enregistrer(c, s);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    const std::string b = Base();
    // The fields are id, RIB, IBAN, BIC and holder: the same id and RIB as before, with the new
    // holder. The BIC is NULL because the values give none.
    EXPECT_NE(b.find("990100,RIBA,NULL,NULL,AGENCE COMPTABLE"), std::string::npos) << b;
    // The "CCP" setting changed is the agency's postal account's only; the unticked "CARTE" went.
    EXPECT_NE(b.find("|990100,BANC,10,990101,CCP,31,990102,CCP,40|"), std::string::npos) << b;
    // Base() ends with the keeper's label and code joined: "DRFIP" and "0759999".
    EXPECT_NE(b.find("DRFIP0759999"), std::string::npos) << b;
}

TEST_F(MagasinAgence, ANewTreasuryRibMovesEveryEstablishmentOnTheOldAccount) {
    TdmParamAgence dm(*poste.dm, Agence());
    ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.tresor.rib = QStringLiteral("RIBB");
    // With "CARTE" unticked, the new account must get the "BANC" slip and no other, though the
    // former account had both.
    s.carte.coche = false;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    // The new row's id is not known in advance, so it is looked up by its RIB.
    const std::int64_t nouveau = Entier("SELECT COMPTE_DEPOT_ID FROM COMPTES_DEPOTS WHERE RIB = 'RIBB'");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = " + QString::number(nouveau)), 2);
    // Nothing names the former account once both establishments have moved and its slips are
    // dropped, so its row goes.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100"), 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = " +
                    QString::number(nouveau)),
              "BANC");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TENEURS_COMPTES"), 1);  // the keeper updated in place
    // Another establishment's RIB is refused.
    Sql("UPDATE COMPTES_DEPOTS SET RIB = 'RIBZ' WHERE COMPTE_DEPOT_ID = 990102");
    // The college is put on 990102, which now holds "RIBZ", so that RIB belongs to an
    // establishment other than the agency.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990102, TYPE_STRUCTURE = 1, COMPTE_SACD = 1 WHERE ETABLISSEMENT_ID = "
        "'0750002B'");
    // Loaded again, since the first save changed the agency's rows: with the old load the save
    // would be refused as modified by another user (240) and not for its RIB.
    ParamAgenceCharge c2 = dm.Charger();
    SaisieParamAgence s2 = Saisie(c2);
    s2.tresor.rib = QStringLiteral("RIBZ");
    const ResultatParam r = dm.Enregistrer(c2, s2);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, "Ce RIB  est utilisé par un autre établissement .");
}

// A settlement made on the agency's former Treasury or postal account keeps that account: the new RIB
// gives the agency a new account and the settlement still names the former one.
TEST_F(MagasinAgence, ARibChangedKeepsTheFormerAccountASettlementNames) {
    const struct {
        const char* quoi;
        long long ancien;
        bool tresor;
    } cas[] = {{"Treasury", 990100, true}, {"postal", 990101, false}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        // The first case gives the agency another Treasury account; the postal case needs the
        // starting rows back.
        SetUp();
        long long reglement = 0;
        {
            // The settlement is committed in a transaction of its own before the dialog loads, so
            // the save meets it as existing history.
            qor::TransactionGuard t(*poste.dm);
            qor::ledrin::settlement::TdmReglement r(*poste.dm, Agence());
            reglement =
                r.CreerReglement(static_cast<int>(k.ancien), QDateTime(QDate(2018, 6, 15), QTime(0, 0))).id;
            t.Commit();
        }
        TdmParamAgence dm(*poste.dm, Agence());
        ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        (k.tresor ? s.tresor.rib : s.ribCcp) = QStringLiteral("RIBN");
        const ResultatParam r = dm.Enregistrer(c, s);
        ASSERT_TRUE(r.enregistre) << r.message.toStdString();
        const long long nouveau = Entier("SELECT COMPTE_DEPOT_ID FROM COMPTES_DEPOTS WHERE RIB = 'RIBN'");
        // A Treasury account is named by the establishment's row, a postal one by the agency's, so
        // the new id is looked for in a different table for each case.
        EXPECT_EQ(
            Entier(k.tresor
                       ? QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = "
                                        "'0750001A'")
                       : QStringLiteral("SELECT CCP_ID FROM AGENCES WHERE AGENCE_ID = '0750001A'")),
            nouveau);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_DEPOT_ID FROM REGLEMENTS WHERE REGLEMENT_ID = %1")
                             .arg(reglement)),
                  k.ancien);
        // The former row stays here, whereas it is deleted when nothing names it any more.
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = %1")
                             .arg(k.ancien)),
                  1);
    }
}

// A RIB is one account however it was typed: blanks, letter case and group separators do not make
// another one, neither in the uniqueness check nor in the choice between keeping and replacing the
// loaded account; a new account's RIB and IBANs are stored in their one form.
TEST_F(MagasinAgence, TheSameRibTypedWithOrWithoutBlanksIsOneRib) {
    // Both are in the stored form: 23 characters, upper case, no separators. The typed variants
    // below must reduce to one of them or to neither.
    const QString ribAgence = QStringLiteral("30041000010123456K02091");
    const QString ribAutre = QStringLiteral("30004000031234567890143");
    struct Cas {
        const char* nom;
        QString saisi;
        bool enregistre;
        const char* compte;  // the agency's account afterwards: "990100" kept, "nouveau" a new one
    };
    // For example " 30041 00001 0123456k020 91 " loses its blanks and takes capitals to become the
    // agency's own RIB, while "30004-00003-12345678901-43" loses its dashes to become the
    // college's.
    const Cas cas[] = {
        {"own RIB retyped with blanks", QStringLiteral("30041 00001 0123456K020 91"), true, "990100"},
        {"own RIB retyped in lower case", QStringLiteral(" 30041 00001 0123456k020 91 "), true, "990100"},
        {"own RIB as stored", ribAgence, true, "990100"},
        {"another establishment's RIB with blanks", QStringLiteral("30004 00003 12345678901 43"), false, "990100"},
        {"another establishment's RIB in groups", QStringLiteral("30004-00003-12345678901-43"), false, "990100"},
        {"a new RIB with blanks", QStringLiteral("10071 75000 00001000123 45"), true, "nouveau"},
    };
    for (const Cas& k : cas) {
        SetUp();
        Sql("UPDATE COMPTES_DEPOTS SET RIB = '" + ribAgence + "' WHERE COMPTE_DEPOT_ID = 990100");
        // 990102 is set up as a postal account; 'T' makes it a Treasury account like the agency's,
        // with the RIB that two of the cases try to take.
        Sql("UPDATE COMPTES_DEPOTS SET RIB = '" + ribAutre + "', CCP_TRESOR = 'T' WHERE COMPTE_DEPOT_ID = 990102");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990102, TYPE_STRUCTURE = 1, COMPTE_SACD = 1 WHERE "
            "ETABLISSEMENT_ID = '0750002B'");
        // Three accounts at this point. The agency is now alone on 990100, so replacing it adds
        // one row and removes one, and the count must still be three.
        const std::int64_t comptes = Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS");
        TdmParamAgence dm(*poste.dm, Agence());
        ParamAgenceCharge c = dm.Charger();
        // The uniqueness check is given the text as typed, before any save, and must agree with
        // what the save then decides.
        EXPECT_EQ(dm.ControlUnicRIBTresor(k.saisi), k.enregistre) << k.nom;
        SaisieParamAgence s = Saisie(c);
        s.tresor.rib = k.saisi;
        // Lower case and grouped by fours on purpose: it must be stored as
        // "FR7610071750000000100012345".
        s.tresor.iban = QStringLiteral("fr76 1007 1750 0000 0010 0012 345");
        s.tresor.teneurIban = QStringLiteral("FR76 3000 1007 9412 3456 7890 185");
        const ResultatParam r = dm.Enregistrer(c, s);
        EXPECT_EQ(r.enregistre, k.enregistre) << k.nom << " " << r.message.toStdString();
        if (!k.enregistre) {
            EXPECT_EQ(r.message, kRibUtilise) << k.nom;
        }
        const QString compte = Texte("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
        // Wrapped in std::string so that the characters are compared and not the two pointers.
        if (std::string(k.compte) == "nouveau") {
            EXPECT_NE(compte, "990100") << k.nom;
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS"), comptes) << k.nom;  // replaced, not added
            EXPECT_EQ(Texte("SELECT CONCAT_WS('|', RIB, IBAN) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = " + compte),
                      "10071750000000100012345|FR7610071750000000100012345")
                << k.nom;
        } else {
            // Kept: no new account, the slips and the establishments where they were.
            EXPECT_EQ(compte, k.compte) << k.nom;
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS"), comptes) << k.nom;
            // Whether the save was refused or kept the account, the RIB column still holds the
            // stored form and not the text typed.
            EXPECT_EQ(Texte("SELECT RIB FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100"), ribAgence) << k.nom;
            // The same slip ids as in SetUp: the rows were updated in place, not deleted and
            // created again.
            EXPECT_EQ(Texte("SELECT GROUP_CONCAT(BORDEREAU_CHEQUE_ID ORDER BY 1) FROM BORDEREAUX_CHEQUES WHERE "
                            "COMPTE_DEPOT_ID = 990100"),
                      "990301,990302")
                << k.nom;
            // A refused save leaves the IBAN from SetUp, so the new one is expected just for the
            // cases that were saved.
            if (k.enregistre) {
                EXPECT_EQ(Texte("SELECT IBAN FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100"),
                          "FR7610071750000000100012345")
                    << k.nom;
            }
        }
        if (k.enregistre) {
            EXPECT_EQ(Texte("SELECT IBAN FROM TENEURS_COMPTES WHERE TENEUR_ID = 990200"), "FR7630001007941234567890185")
                << k.nom;
        }
    }
}

// Two users adding a ministry at once, the second while the first has not committed its own: each
// gets an id of its own from the generator, and both ministries stay.
TEST_F(MagasinAgence, TwoMinistriesAddedAtOnceAreBothSaved) {
    TdmParamAgence premier(*poste.dm, Agence());
    // A second connection, so that the two saves run in two separate transactions.
    Poste autre;
    TdmParamAgence second(*autre.dm, Agence());
    // Both load before either saves, so both hold the same picture of the agency.
    ParamAgenceCharge c1 = premier.Charger();
    ParamAgenceCharge c2 = second.Charger();
    SaisieParamAgence s1 = Saisie(c1);
    s1.ministereLibelle = QStringLiteral("Test ministère un");
    SaisieParamAgence s2 = Saisie(c2);
    s2.ministereLibelle = QStringLiteral("Test ministère deux");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread fil;
    // Atomic because the first user's thread polls it while the second thread sets it. r2 and
    // erreur2 need no such care: they are read after the join.
    std::atomic<bool> fini{false};
    ResultatParam r2;
    std::string erreur2;
    // The save calls this probe with the number of the step it has reached, on the thread that
    // runs the save, so the first save stays stopped at that step until the probe returns.
    premier.sonde = [&](int n) {
        if (n != 1) return;
        // The first ministry is written, not yet committed: the second user adds his meanwhile.
        fil = std::thread([&] {
            // An exception leaving a thread's function would end the whole program, so its text is
            // kept and checked after the join.
            try {
                r2 = second.Enregistrer(c2, s2);
            } catch (const std::exception& e) {
                erreur2 = e.what();
            }
            // Set after a failure too, so that the polling below stops either way.
            fini = true;
        });
        // Until the second has finished or reached the ministries and waits there.
        const auto id = static_cast<long long>(autre.dm->MyConnection().ConnectionId());
        // At most 3000 rounds of 10 ms, about 30 seconds, after which the first save goes on
        // whatever the second has done.
        for (int i = 0; i < 3000 && !fini; ++i) {
            // Watched from a third connection: the second user's is busy, not in 'Sleep', with a
            // statement that names MINISTERE.
            if (qor::db::Exists(*admin,
                                QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = :id AND COMMAND <> "
                                               "'Sleep' AND INFO LIKE '%MINISTERE%'"),
                                {{QStringLiteral("id"), id}}))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const ResultatParam r1 = premier.Enregistrer(c1, s1);
    // Joined before r2 and erreur2 are read.
    fil.join();
    EXPECT_TRUE(erreur2.empty()) << erreur2;
    // Both saves come from one load of the agency: whichever commits the rest second finds the
    // agency's row changed and is refused (240) as any such save is, but each ministry was written
    // before, in its own transaction.
    EXPECT_NE(r1.enregistre, r2.enregistre) << r1.message.toStdString() << " / " << r2.message.toStdString();
    // Picks the result of whichever save was refused, as either may be the one that commits first.
    EXPECT_EQ((r1.enregistre ? r2 : r1).numeroMessage, 240);
    // Counting distinct ids shows that the two rows did not get the same one.
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT MINISTERE_ID) FROM MINISTERE WHERE LIBELLE IN ('Test ministère un', "
                     "'Test ministère deux')"),
              2);
}

// A statement of the save that fails writes its warning to the log, the server's text and the
// operation as its detail, before the failure goes on to the dialog.
TEST_F(MagasinAgence, AFailedStatementIsLoggedWithItsOperation) {
    struct Cas {
        const char* declencheur;  // the statement the base refuses
        const char* texte;
        const char* operation;
    };
    const Cas cas[] = {
        {"BEFORE INSERT ON MINISTERE", "LEDRIN : erreur en création de ministère", "TdmParamAgence.AjoutMinistere"},
        {"BEFORE INSERT ON COLLECTIVITES", "LEDRIN : erreur en modification de la collectivité", "TdmParamAgence.MAJCollectivite"},
        {"BEFORE UPDATE ON AGENCES", "LEDRIN : erreur en modification de l'agence", "TdmParamAgence.MAJAgence"},
        {"BEFORE UPDATE ON TRIMESTRES", "LEDRIN : erreur en modification de la date trimestre",
         "TdmParamAgence.AjoutModifDate_trimestre"},
        {"BEFORE INSERT ON TRIMESTRES", "LEDRIN : erreur en insertion de la date trimestre",
         "TdmParamAgence.AjoutModifDate_trimestre"},
    };
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // CREATE TRIGGER below names its table without a database, so this connection must first be
    // placed in the tests' one.
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().AppParams().database + "`");
    for (const Cas& k : cas) {
        SetUp();
        // With this row gone the save has to insert it, and that is the statement the BEFORE
        // INSERT trigger on TRIMESTRES refuses.
        Sql("DELETE FROM TRIMESTRES WHERE TRIMESTRE_ID = 3");
        // Created after SetUp, which updates AGENCES itself and would be stopped by the trigger of
        // that case. SIGNAL makes the server refuse the statement with the text 'panne'.
        admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_PANNE %1 FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'panne'")
                           .arg(QLatin1String(k.declencheur)));
        // A new one for each case, so its log holds no line from an earlier case.
        Poste p;
        TdmParamAgence dm(*p.dm, Agence());
        ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        // The ministry, the collectivity and the three dates are all given so that each statement
        // of the table is reached, whichever one is refused.
        s.ministereLibelle = QStringLiteral("Test ministère panne");
        s.collectiviteEditable = true;
        s.collectiviteLibelle = QStringLiteral("Ville");
        s.debutTrimestre = {QDate(2018, 9, 3), QDate(2019, 1, 2), QDate(2019, 4, 1)};
        EXPECT_ANY_THROW(dm.Enregistrer(c, s)) << k.declencheur;
        // Dropped before the ASSERT below, which leaves the test when it fails and would leave the
        // trigger in the base for the tests that follow.
        admin->Execute(QStringLiteral("DROP TRIGGER ZZ_PANNE"));
        ASSERT_FALSE(p.log.empty()) << k.declencheur;
        const LigneLog& l = p.log.back();
        EXPECT_EQ(l.niveau, 'W') << k.declencheur;
        EXPECT_EQ(l.texte, QString::fromUtf8(k.texte)) << k.declencheur;
        // The detail holds the server's text and ends with a blank and the operation's name.
        EXPECT_TRUE(l.tag.contains(QStringLiteral("panne"))) << l.tag.toStdString();
        EXPECT_TRUE(l.tag.endsWith(QLatin1Char(' ') + QString::fromUtf8(k.operation))) << l.tag.toStdString();
    }
}

TEST_F(MagasinAgence, SwitchesAndKinds) {
    struct Cas {
        const char* nom;
        std::function<void(SaisieParamAgence&)> saisie;
        const char* etablissement;  // the agency's part of Base()
        const char* ccp;            // AGENCES.CCP_ID
        const char* debiteur;
    };
    // Direct debit off sets the flag to N and the minimum to 0.0000 and clears the reimbursement
    // account ("-"), but 990001, the advance account, stays. Online payment off clears its own
    // account and leaves direct debit alone.
    const Cas cas[] = {
        {"direct debit off keeps the advance", [](SaisieParamAgence& s) { s.prelevement = false; },
         "0750001A,990100,N,0.0000,-,990001,O,990011,1,LYCEE AGENCE", "990101", "N"},
        {"online payment off", [](SaisieParamAgence& s) { s.telepaiement = false; },
         "0750001A,990100,O,5.0000,990002,990001,N,-,1,LYCEE AGENCE", "990101", "O"},
        {"a blank ICS confirmed gives up direct debit",
         [](SaisieParamAgence& s) {
             // Positions 3-4 and 8-13 are blank, so the ICS counts as blank. The direct debit box
             // is still ticked in these values: it is the save that turns it off.
             s.tresor.ics = QStringLiteral("FR  ZZZ      ");
             // Without this confirmation the same values are refused.
             s.sansIcsConfirme = true;
         },
         "0750001A,990100,N,0.0000,-,990001,O,990011,1,LYCEE AGENCE", "990101", "N"},
        {"the postal RIB emptied", [](SaisieParamAgence& s) { s.ribCcp.clear(); },
         "0750001A,990100,O,5.0000,990002,990001,O,990011,1,LYCEE AGENCE", "NULL", "O"},
    };
    for (const Cas& k : cas) {
        SetUp();
        TdmParamAgence dm(*poste.dm, Agence());
        ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        k.saisie(s);
        const ResultatParam r = dm.Enregistrer(c, s);
        ASSERT_TRUE(r.enregistre) << k.nom << " " << r.message.toStdString();
        const std::string b = Base();
        // Base() is cut to the length of the expected text, so just the agency's own columns at
        // its start are compared.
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
    // Changed after SetUp, which sets the kind to 1, and before the load, so that the save sees 2
    // as the loaded kind.
    Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmParamAgence dm(*poste.dm, Agence());
    ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.telepaiement = false;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    EXPECT_EQ(Entier("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 2);
    // 990011 was the one flagged account, so switching online payment off leaves none.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O' AND COMPTE_CG_ID >= 990000"), 0);
}

TEST_F(MagasinAgence, RefusalsWriteNothing) {
    TdmParamAgence dm(*poste.dm, Agence());
    const std::string avant = Base();
    // A blank ICS without the user's word.
    ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s = Saisie(c);
    s.tresor.ics = QStringLiteral("FR  ZZZ      ");
    // A name the base does not hold: if the refusal came after part of the writing, Base() would
    // show it.
    s.patronyme = QStringLiteral("AUTRE");
    EXPECT_FALSE(dm.Enregistrer(c, s).enregistre);
    // Online payment off while a receipt of its SACD is pending (882).
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR) VALUES "
        "(1, 3, 1, 'A', 5, 'X')");
    EXPECT_TRUE(dm.VerifEncaissement());
    // The same load serves again, because the refused save left the agency's rows as they were
    // read.
    s = Saisie(c);
    s.telepaiement = false;
    s.patronyme = QStringLiteral("AUTRE");
    EXPECT_EQ(dm.Enregistrer(c, s).numeroMessage, 882);
    // Base() does not read ENCAISSEMENTS_TP, so the receipt inserted above does not disturb the
    // comparison.
    EXPECT_EQ(Base(), avant);
}

// A failure at any step leaves the base as it was; only the ministry, written before, stays.
TEST_F(MagasinAgence, AFailureAtEachStepLeavesTheBaseAsItWas) {
    // Numbers the save gives to its probe. They start after step 1, by which the ministry has been
    // written.
    for (int etape : {3, 4, 6, 7, 8, 9, 10, 12, 13}) {
        SetUp();
        const std::string avant = Base();
        TdmParamAgence dm(*poste.dm, Agence());
        dm.sonde = [etape](int n) {
            // Thrown from inside the save, in place of a statement that fails at that step.
            if (n == etape) throw std::runtime_error("panne");
        };
        ParamAgenceCharge c = dm.Charger();
        SaisieParamAgence s = Saisie(c);
        // From here on the values change the Treasury and postal accounts, online payment, the
        // name, the collectivity and the dates together, so that a late step fails with many
        // writes already made.
        s.tresor.rib = QStringLiteral("RIBB");
        s.echeances.Ajouter(QDate(2018, 10, 5), false, 0, 0);
        s.telepaiement = false;
        s.ribCcp = QStringLiteral("CCPB");
        s.patronyme = QStringLiteral("AUTRE");
        s.ministereLibelle = QStringLiteral("Test ministère");
        // Without this flag the collectivity would be left alone and its write would not be part
        // of what is undone.
        s.collectiviteEditable = true;
        s.collectiviteLibelle = QStringLiteral("Ville");
        s.debutTrimestre = {QDate(2018, 9, 3), QDate(2019, 1, 2), QDate(2019, 4, 1)};
        EXPECT_THROW(dm.Enregistrer(c, s), std::runtime_error) << etape;
        EXPECT_EQ(Base(), avant) << etape;
        // Exactly one for each step: SetUp deletes the 'Test%' ministries, and the failed save has
        // committed its own before the transaction that is undone.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MINISTERE WHERE LIBELLE = 'Test ministère'"), 1) << etape;
    }
}

TEST_F(MagasinAgence, OfTwoSavesFromTheSameLoadTheSecondIsRefusedWhole) {
    TdmParamAgence premier(*poste.dm, Agence());
    Poste autre;
    TdmParamAgence second(*autre.dm, Agence());
    ParamAgenceCharge c1 = premier.Charger();
    ParamAgenceCharge c2 = second.Charger();
    SaisieParamAgence s1 = Saisie(c1);
    s1.tresor.rib = QStringLiteral("RIBB");
    SaisieParamAgence s2 = Saisie(c2);
    // A different field from the one the first user changes. The second save is refused all the
    // same, since rows are compared with what was loaded, not the two users' edits with each
    // other.
    s2.patronyme = QStringLiteral("AUTRE");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread fil;
    ResultatParam r2;
    premier.sonde = [&](int n) {
        if (n != 3) return;
        // The first save holds the agency's row: the second reaches it and waits.
        fil = std::thread([&] { r2 = second.Enregistrer(c2, s2); });
        // Waits until the second save is blocked on its locking read of ETABLISSEMENTS. It then
        // reads the row after the first has committed, so the order of the two is fixed.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 "%ETABLISSEMENTS%FOR UPDATE%"));
    };
    const ResultatParam r1 = premier.Enregistrer(c1, s1);
    // The second save can go on once the first has committed and released the row; r2 is read
    // after this join.
    fil.join();
    ASSERT_TRUE(r1.enregistre) << r1.message.toStdString();
    EXPECT_EQ(r2.numeroMessage, 240);
    // Refused whole: the second user's name was not written, and the first user's new account
    // exists once.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE PATRONYME = 'AUTRE'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE RIB = 'RIBB'"), 1);
}

}  // namespace
