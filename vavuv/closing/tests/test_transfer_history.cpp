// The sets the end of period sends, read back as their receivers' programs would: the REGREC
// tables' layout and rows by dbfread (two receipts of three and one lines give 2 and 4 rows, the
// total of the receipts, "0" for a receivable of 12 characters or a 4th quarter, an accented payer
// intact), the REGDEP tables with the deposit account's bank details, zipinfo's three bare deflated
// names; the previous set replaced while another cash office's stays; a commit refused by a
// concurrent change leaves no zip and no period, nor does a full disk; a re-sending marks itself under the same name with
// the first sending's rows; a re-sending while the other workstation closes the next period leaves
// that set; a folder that cannot take the set leaves no period; the printed list.
#include <QDir>
#include <QFile>
#include <thread>

#include "framework/exceptions.h"
#include "platform/db/db_error.h"
#include "platform/file/testing/full_disk.h"
#include "platform/file/whole_file.h"
#include "vavuv/closing/tests/support_envois.h"
#include "vavuv/closing/transfer_history.h"

using namespace envois_test;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class Historique : public Envois {};

TEST_F(Historique, TheReceiptsSetAsItsReaderReadsIt) {
    const auto r = cloturer(cpRecettes, dossier);
    EXPECT_TRUE(r.place) << r.message.toStdString();
    const QString zip = dossier + nom("REGREC", 1);
    ASSERT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
    EXPECT_EQ(Entrees(zip), (QStringList{"REFTRE.DBF defX", "TRENC.DBF defX", "TRLENC.DBF defX"}));

    auto jeu = LireJeu(zip);
    ASSERT_EQ(jeu.size(), 3u);
    EXPECT_EQ(jeu["TRENC.DBF"].champs,
              (QStringList{"ETSNUM C 8.0", "C545 C 10.0", "CRNUM N 5.0", "CRTOT N 19.3", "CRCL5 C 7.0", "CRRESP C 30.0",
                           "CRBORD L 1.0", "CRADMIS C 1.0", "CRNCHEQ C 15.0"}));
    EXPECT_EQ(jeu["TRLENC.DBF"].champs,
              (QStringList{"ETSNUM C 8.0", "C545 C 10.0", "CRNUM N 5.0", "CANUM C 13.0", "CATRIM C 1.0", "CRDATE D 8.0",
                           "CRMONT N 19.3", "CRREF C 30.0", "CRCL4 C 7.0", "CREXT C 1.0"}));
    EXPECT_EQ(jeu["REFTRE.DBF"].champs, (QStringList{"XTREANEX N 4.0", "XTRENATP N 19.3", "XTRENTRE N 5.0", "XTREREP L 1.0"}));

    const QJsonArray& recus = jeu["TRENC.DBF"].lignes;
    ASSERT_EQ(recus.size(), 2);
    const QJsonObject premier = recus[0].toObject();
    EXPECT_EQ(Valeur(premier, "ETSNUM"), kEtab);
    EXPECT_EQ(Valeur(premier, "C545"), QStringLiteral("4711"));
    EXPECT_EQ(Valeur(premier, "CRRESP"), QString::fromUtf8("Hélène Bérard-Çà"));
    EXPECT_EQ(Currency::parse(Valeur(premier, "CRTOT")), M("34.5"));
    EXPECT_EQ(Valeur(premier, "CRCL5"), QStringLiteral("CBENC"));
    EXPECT_EQ(Valeur(premier, "CRNCHEQ"), QStringLiteral("0012345"));
    EXPECT_TRUE(premier.value(QStringLiteral("CRBORD")).toBool());
    EXPECT_FALSE(recus[1].toObject().value(QStringLiteral("CRBORD")).toBool());
    EXPECT_EQ(Valeur(recus[1].toObject(), "CRCL5"), QStringLiteral("NUM"));

    // Lines by receipt then nature code: CANT before the two REPAS of receipt 1, then receipt 2's.
    const QJsonArray& lignes = jeu["TRLENC.DBF"].lignes;
    ASSERT_EQ(lignes.size(), 4);
    const struct {
        const char *crnum, *nature, *montant, *canum, *catrim;
    } attendues[] = {{"1", "CANT", "20.5", "2018000000012", "2"},
                     {"1", "REPAS", "10.0", "201800000001", "0"},
                     {"1", "REPAS", "4.0", "2018000000014", "0"},
                     {"2", "REPAS", "7.0", "", "0"}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject l = lignes[i].toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(Valeur(l, "CRNUM"), QString::fromLatin1(attendues[i].crnum));
        EXPECT_EQ(Valeur(l, "CRCL4"), QString::fromLatin1(attendues[i].nature));
        EXPECT_EQ(Currency::parse(Valeur(l, "CRMONT")), Currency::parse(QString::fromLatin1(attendues[i].montant)));
        EXPECT_EQ(Valeur(l, "CANUM"), QString::fromLatin1(attendues[i].canum));
        EXPECT_EQ(Valeur(l, "CATRIM"), QString::fromLatin1(attendues[i].catrim));
        EXPECT_EQ(Valeur(l, "CRDATE"), QStringLiteral("2018-06-15"));
        EXPECT_EQ(Valeur(l, "CREXT"), QStringLiteral("N"));
    }
    const QJsonObject ref = jeu["REFTRE.DBF"].lignes[0].toObject();
    EXPECT_EQ(Valeur(ref, "XTREANEX"), QStringLiteral("2018"));
    EXPECT_EQ(Currency::parse(Valeur(ref, "XTRENATP")), M("41.5")) << "the receipts' sum, not the lines'";
    EXPECT_EQ(Valeur(ref, "XTRENTRE"), QStringLiteral("1"));
    EXPECT_FALSE(ref.value(QStringLiteral("XTREREP")).toBool());
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Historique, TheExpensesSetCarriesTheAdvanceAccountAndTheDepositAccount) {
    const QString vers = temp.path() + QStringLiteral("/REGDEP/");
    QDir().mkpath(vers);
    EXPECT_TRUE(cloturer(cpAvances, vers).place);
    const QString zip = vers + nom("REGDEP", 1);
    EXPECT_EQ(Entrees(zip), (QStringList{"DEPTRE.DBF defX", "TRDEP.DBF defX", "TRLDEP.DBF defX"}));
    auto jeu = LireJeu(zip);
    EXPECT_EQ(jeu["DEPTRE.DBF"].champs, (QStringList{"ANEX N 4.0", "REGREG C 40.0", "RIB C 30.0", "REGNUM N 4.0", "NTRCB N 4.0",
                                                     "REP L 1.0", "SEPA C 1.0", "BIC C 11.0", "IBAN C 34.0"}));
    EXPECT_EQ(jeu["TRDEP.DBF"].champs, (QStringList{"ETSNUM C 8.0", "C543 C 10.0", "DEPNUM N 6.0", "FGRSOC C 30.0", "C5CODE C 7.0",
                                                    "DEPMONT N 20.4", "DEJA L 1.0"}));
    EXPECT_EQ(jeu["TRLDEP.DBF"].champs, (QStringList{"ETSNUM C 8.0", "C543 C 10.0", "DEPNUM N 6.0", "C4CODE C 7.0",
                                                     "DEPMNAT N 20.4", "SERVCODE C 6.0", "DEPLIB C 30.0", "C4NCMPTE C 10.0",
                                                     "DEPDATE D 8.0"}));
    const QJsonObject tete = jeu["DEPTRE.DBF"].lignes[0].toObject();
    EXPECT_EQ(Valeur(tete, "REGREG"), QStringLiteral("M. TESTEUR"));
    EXPECT_EQ(Valeur(tete, "REGNUM"), QStringLiteral("7"));
    EXPECT_EQ(Valeur(tete, "NTRCB"), QStringLiteral("1"));
    EXPECT_EQ(Valeur(tete, "IBAN"), QStringLiteral("FR7630002005500000157845Z02"));
    EXPECT_EQ(Valeur(tete, "BIC"), QStringLiteral("CRLYFRPP"));
    EXPECT_EQ(Valeur(tete, "RIB"), QStringLiteral("30002 00550 0000157845Z 02"));
    EXPECT_FALSE(tete.value(QStringLiteral("REP")).toBool());
    const QJsonArray& depenses = jeu["TRDEP.DBF"].lignes;
    ASSERT_EQ(depenses.size(), 1);
    EXPECT_EQ(Currency::parse(Valeur(depenses[0].toObject(), "DEPMONT")), M("15"));
    EXPECT_EQ(Valeur(depenses[0].toObject(), "C543"), QStringLiteral("4721"));
    EXPECT_EQ(Valeur(depenses[0].toObject(), "FGRSOC"), QStringLiteral("PAPETERIE MARTIN"));
    EXPECT_FALSE(depenses[0].toObject().value(QStringLiteral("DEJA")).toBool());
    const QJsonArray& lignes = jeu["TRLDEP.DBF"].lignes;
    ASSERT_EQ(lignes.size(), 2);
    Currency somme;
    for (const auto& v : lignes) {
        EXPECT_EQ(Valeur(v.toObject(), "C543"), QStringLiteral("4721")) << "the advance account on every line too";
        somme += *Currency::parse(Valeur(v.toObject(), "DEPMNAT"));
    }
    EXPECT_EQ(somme, M("15"));
}

// Period 2 replaces period 1's set of the cash office; another cash office's sets and a user's
// file stay.
TEST_F(Historique, TheNextPeriodReplacesThePreviousSetOnly) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    for (const char* autre : {"REGREC_0759931V_R8_18_1.zip", "REGREC_0759931V_R77_18_1.zip", "essais"})
        qor::file::WriteWholeFile(dossier + QString::fromLatin1(autre), {QByteArrayView("autre")});
    recette({{kRepas, "5"}});
    valider();
    journal();
    auto sansCompta = regie();
    sansCompta.comptaGenerale = false;  // no receiver's register to ask for period 1
    ASSERT_TRUE(cloturer(cpRecettes, dossier, nullptr, &sansCompta).place);
    EXPECT_EQ(contenu(dossier), (QStringList{"REGREC_0759931V_R77_18_1.zip", nom("REGREC", 2), "REGREC_0759931V_R8_18_1.zip", "essais"}));
    EXPECT_EQ(LireJeu(dossier + nom("REGREC", 2))["TRLENC.DBF"].lignes.size(), 1);
}

// The other workstation's change to the cash office, committed while the closing waited for it,
// refuses the closing's commit: no period, no zip, not even the hidden one.
TEST_F(Historique, ACommitRefusedByAConcurrentChangeLeavesNoZipAndNoPeriod) {
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    Poste autre;
    std::thread t;
    auto dm = module();
    dm->SetAvantEcriture([&] {
        autre.dm->StartTrans(true);
        autre.dm->MyConnection().Execute(
            QStringLiteral("UPDATE REGIES_RECETTES SET FONDS_CAISSE_MAX = 150 WHERE VAVUV_ID = %1").arg(kRegie));
        t = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            autre.dm->CommitTrans();
        });
    });
    dm->Ouvrir(cpRecettes);  // its write of the cash office waited for the other's commit
    t.join();
    EXPECT_THROW(dm->Terminer(dossier), qor::EConcurrence);
    EXPECT_EQ(contenu(dossier), QStringList());
    EXPECT_EQ(periode("RECETTES", 1), 0);
    EXPECT_FALSE(poste.dm->InTransaction());
    // Tried again, it goes through.
    dm->SetAvantEcriture({});
    EXPECT_TRUE(cloturer(cpRecettes, dossier).place);
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
}

// The base failing while "Terminer" reads the set: the closing stays open for another "Terminer" as
// long as the server holds its transaction (a lock wait past its time); one the server ended (a
// deadlock) is abandoned. Either way no hidden set stays in the folder.
TEST_F(Historique, AFailureOfTheBaseAtTerminerKeepsTheClosingWhileTheServerHoldsIt) {
    for (const bool interblocage : {true, false}) {
        auto dm = module();
        dm->Ouvrir(cpRecettes);
        dm->Transferts().SetApresEcriture([&] {
            if (!interblocage) throw qor::db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded");
            poste.dm->MyConnection().Rollback();  // what the server does to a deadlock's victim
            throw qor::db::DbDeadlock(1213, "40001", "Deadlock found when trying to get lock");
        });
        EXPECT_THROW(dm->Terminer(dossier), qor::vavuv::posting::ERegieOccupee) << interblocage;
        EXPECT_EQ(contenu(dossier), QStringList()) << interblocage;
        EXPECT_EQ(dm->EnCours(), !interblocage) << interblocage;
        EXPECT_EQ(poste.dm->InTransaction(), !interblocage) << interblocage;
        dm->Transferts().SetApresEcriture({});
        if (interblocage) {
            EXPECT_EQ(periode("RECETTES", 1), 0);
            continue;
        }
        // Tried again: the same period, committed, its set in place.
        EXPECT_TRUE(dm->Terminer(dossier).place);
        EXPECT_NE(periode("RECETTES", 1), 0);
        EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
    }
}

// A folder that takes no file: the set is not written, the closing is rolled back.
TEST_F(Historique, ASetThatCannotBeWrittenLeavesNoPeriod) {
    auto dm = module();
    dm->Ouvrir(cpRecettes);
    try {
        dm->Terminer(temp.path() + QStringLiteral("/absent/"));
        ADD_FAILURE() << "sent into nothing";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Transfert non effectué. Consultez le journal de l'application")));
    }
    EXPECT_FALSE(dm->EnCours());
    EXPECT_EQ(periode("RECETTES", 1), 0);
}

// The set cannot take its name once the closing is committed (a folder holds it): the period stays
// closed, the user is told to send it again from the history, and that re-sending puts it in place.
TEST_F(Historique, ASetThatCannotTakeItsNameAfterTheCommitIsSentAgainFromTheHistory) {
    auto dm = module();
    dm->Ouvrir(cpRecettes);
    dm->Transferts().SetApresEcriture([&] { QDir().mkpath(dossier + nom("REGREC", 1)); });
    const auto r = dm->Terminer(dossier);
    EXPECT_FALSE(r.place);
    EXPECT_TRUE(r.message.contains(QStringLiteral("historique des transferts"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(nom("REGREC", 1)));
    const long long p1 = periode("RECETTES", 1);
    EXPECT_NE(p1, 0) << "the period is closed";
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
    EXPECT_TRUE(QFileInfo(dossier + nom("REGREC", 1)).isDir()) << "no hidden zip left beside it";
    QDir(dossier).rmdir(nom("REGREC", 1));
    TdmHistoTransfert h(*poste.dm, Contexte(), regie());
    ASSERT_TRUE(h.EffectuerTransfert(p1, cpRecettes, false, dossier)) << h.DernierMessage().toStdString();
    EXPECT_EQ(LireJeu(dossier + nom("REGREC", 1))["TRLENC.DBF"].lignes.size(), 4);
}

// A full disk: the set is not written, the closing is rolled back and the folder keeps nothing of it.
TEST_F(Historique, AFullDiskLeavesNoSetAndNoPeriod) {
    qor::file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    QString journal;
    poste.dm->SetLog([&](char, const QString& t, const QString&) { journal += t + QLatin1Char('\n'); });
    auto dm = module();
    dm->Ouvrir(cpRecettes);
    try {
        dm->Terminer(disque.path());
        ADD_FAILURE() << "sent onto a full disk";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Espace disque insuffisant"))) << e.Message().toStdString();
    }
    EXPECT_EQ(disque.leftFiles(), QStringList());
    EXPECT_EQ(periode("RECETTES", 1), 0);
    EXPECT_TRUE(journal.contains(
        QString::fromUtf8("ZID: Création du fichier de transfert impossible.  Vérifier l'espace "
                          "disponible et les droits d'écriture du dossier de transfert.")))
        << journal.toStdString();
    poste.dm->SetLog({});
}

// A re-sending writes the same name, marked, with the first sending's rows; a later period's set
// in the folder stops it before anything is written.
TEST_F(Historique, AReSendingMarksItselfUnderTheSameNameWithTheFirstRows) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    const auto premier = LireJeu(dossier + nom("REGREC", 1));
    TdmHistoTransfert h(*poste.dm, Contexte(), regie());
    const long long p1 = periode("RECETTES", 1);
    ASSERT_TRUE(h.EffectuerTransfert(p1, cpRecettes, false, dossier)) << h.DernierMessage().toStdString();
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
    auto second = LireJeu(dossier + nom("REGREC", 1));
    for (const char* f : {"TRENC.DBF", "TRLENC.DBF"}) EXPECT_EQ(second[f].lignes, premier.at(f).lignes) << f;
    QJsonObject ref = second["REFTRE.DBF"].lignes[0].toObject();
    EXPECT_TRUE(ref.value(QStringLiteral("XTREREP")).toBool());
    ref.insert(QStringLiteral("XTREREP"), false);
    EXPECT_EQ(ref, premier.at(QStringLiteral("REFTRE.DBF")).lignes[0].toObject()) << "XTREREP aside, the same row";

    // Period 2's set waits in the folder: re-sending period 1 there is refused and names it.
    qor::file::WriteWholeFile(dossier + nom("REGREC", 2), {QByteArrayView("periode 2")});
    EXPECT_FALSE(h.EffectuerTransfert(p1, cpRecettes, false, dossier));
    EXPECT_TRUE(h.DernierMessage().contains(nom("REGREC", 2))) << h.DernierMessage().toStdString();
    EXPECT_EQ(contenu(dossier), (QStringList{nom("REGREC", 1), nom("REGREC", 2)}));
}

// Workstation A re-sends period 1 while B closes period 2 into the same folder, between A's writing
// and A's putting in place: period 2's set stays the one set of the folder and A is told.
TEST_F(Historique, AReSendingWhileTheOtherClosesTheNextPeriodLeavesThatSet) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    const long long p1 = periode("RECETTES", 1);
    recette({{kRepas, "5"}});
    valider();
    journal();
    Poste autre;
    TdmHistoTransfert a(*poste.dm, Contexte(), regie());
    auto sansCompta = regie();
    sansCompta.comptaGenerale = false;
    a.SetApresEcriture([&] { ASSERT_TRUE(cloturer(cpRecettes, dossier, autre.dm.get(), &sansCompta).place); });
    EXPECT_FALSE(a.EffectuerTransfert(p1, cpRecettes, false, dossier));
    EXPECT_TRUE(a.DernierMessage().contains(nom("REGREC", 2))) << a.DernierMessage().toStdString();
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 2)});
    EXPECT_EQ(LireJeu(dossier + nom("REGREC", 2))["TRLENC.DBF"].lignes.size(), 1);
}

TEST_F(Historique, TheHistoryAndThePrintedList) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    TdmHistoTransfert h(*poste.dm, Contexte(), regie());
    const auto arbre = h.ConstruireArbre(cpRecettes);
    ASSERT_EQ(arbre.size(), 1u);
    EXPECT_EQ(arbre[0].numero, 1);
    EXPECT_EQ(arbre[0].montant, M("41.5"));
    EXPECT_TRUE(h.ConstruireArbre(cpAvances).empty());
    const auto docs = h.Documents(arbre[0].periodeId, cpRecettes);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].numero, 2);  // newest first
    auto liste = h.EditerTransfert(arbre[0].periodeId, cpRecettes, true);
    ASSERT_TRUE(liste);
    const QString texte = depenses_test::TexteDuPdf(*liste).simplified();
    for (const char* attendu : {"LISTE DES ENCAISSEMENTS DE LA PERIODE 1 AU 15/06/2018", "REPRISE DE TRANSFERT", "Partie versante",
                                "Hélène Bérard-Çà", "Total général", "41.50"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_FALSE(h.EditerTransfert(arbre[0].periodeId, cpAvances));
}

}  // namespace

// Period 1's set still waits for the general-accounting program: the closing of period 2 is refused
// and the set stays, even when another establishment took in a journal 1 on an account of the same
// number. Once this establishment's reception is recorded, period 2 replaces it and says so.
TEST_F(Historique, AnEarlierSetNotYetReceivedStaysAndAReceivedOneIsRemovedWithAWord) {
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    recette({{kRepas, "5"}});
    valider();
    journal();
    const QString autreEtab = QStringLiteral("0759932W");
    Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID) VALUES ('%1')").arg(autreEtab));
    const auto reception = [&](long long id, const QString& etab) {
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO) VALUES (%1, '%2', '4711')").arg(id).arg(etab));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID) VALUES "
                           "(%1, '%2', 'RR')").arg(id).arg(etab));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) VALUES (%1, %1)")
                .arg(id));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) VALUES (%1, %1, 1)")
                .arg(id));
    };
    const auto nettoyer = [&] {
        for (const char* t : {"RECEPTIONS_VAVUV", "HABILITATIONS_REGIES_RECETTES", "HABILITATIONS_REGIES"})
            Sql(QStringLiteral("DELETE FROM %1 WHERE HABILITATION_VAVUV_ID IN (993701, 993702)").arg(QLatin1String(t)));
        Sql(QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID IN (993701, 993702)"));
    };
    reception(993701, autreEtab);
    try {
        cloturer(cpRecettes, dossier);
        ADD_FAILURE() << "period 2 closed";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 37);
    }
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 1)});
    EXPECT_EQ(periode("RECETTES", 2), 0);
    TdmHistoTransfert h(*poste.dm, Contexte(), regie());
    EXPECT_EQ(h.Receptionne(1, cpRecettes), std::optional<bool>(false));
    reception(993702, kEtab);
    EXPECT_EQ(h.Receptionne(1, cpRecettes), std::optional<bool>(true));
    const auto r = cloturer(cpRecettes, dossier);
    ASSERT_TRUE(r.place) << r.message.toStdString();
    EXPECT_EQ(contenu(dossier), QStringList{nom("REGREC", 2)});
    EXPECT_EQ(r.compteRendu, QStringLiteral("Le transfert précédent %1, réceptionné, est retiré du dossier de transfert.")
                                 .arg(nom("REGREC", 1)));
    // Sent again from the history (which checks no earlier period) while a set of period 1 not
    // received sits in the folder: that set is not removed, nothing is sent.
    nettoyer();
    reception(993701, autreEtab);
    qor::file::WriteWholeFile(dossier + nom("REGREC", 1), {QByteArrayView("periode 1")});
    EXPECT_FALSE(h.EffectuerTransfert(periode("RECETTES", 2), cpRecettes, false, dossier));
    EXPECT_TRUE(h.DernierMessage().startsWith(QStringLiteral("Le précédent transfert n'a pas été réceptionné.")))
        << h.DernierMessage().toStdString();
    EXPECT_EQ(contenu(dossier), (QStringList{nom("REGREC", 1), nom("REGREC", 2)}));
    nettoyer();
}
