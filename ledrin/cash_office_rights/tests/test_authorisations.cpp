// The save of a cash-office authorisation through the program's data module: a creation writes the
// row, both parts, the régisseur, the means, the natures and the documents it calls for; a read gives
// back what was saved; two workstations giving one new régisseur to two authorisations, creating at
// once, or saving one authorisation each from their own copy; the number the cash office cannot
// hold; the deletion of one side of a mixed authorisation and of a whole one.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace habilitations_test;

namespace {

using Habilitations = HabilitationsBase;

TEST_F(Habilitations, CreationWritesTheWholeAuthorisationAndReadsBack) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ DURAND"));
    // A second means on the same cash account stays a means of its own.
    TMoyenReglement& cheques = h->MoyenReglements().AddMoyenReglement();
    if (!cheques.Compte()) cheques.CreerCompte();
    cheques.Compte()->SetID(QString::number(Compte(kEtab, 1)));
    cheques.SetCODE(QStringLiteral("CAI2"));
    cheques.SetUTILISABLE(QStringLiteral("O"));
    cheques.SetAVANCE_RECETTE(QStringLiteral("RR"));
    const Enregistrement r = dm.Enregistrer(*h, mdCreation);
    ASSERT_TRUE(r.Ok()) << r.message << r.texte.toStdString();
    const QString id = h->ID();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('/', TYPE_HABILITATION_ID, DUREE, DATE_DEB_HABILITATION, "
                                   "DATE_FIN_HABILITATION, ROUND(CAUTION), ROUND(INDEMNITE), TRANSFERE, DATE_HABILITATION) "
                                   "FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "RRA/365/1899-12-30/1899-12-30/300/110/N/2018-06-15");
    EXPECT_GT(Entier(QStringLiteral("SELECT NUMERO FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 1);
    // Creating a mixed authorisation requests only its own creation order, the appointment and the surety.
    EXPECT_EQ(Documents(id), "12 A, 30 A, 50 A");

    TdmVisuHabilitation autre(*b.dm, Contexte());
    auto lue = Lue(autre, id);
    EXPECT_EQ(lue->Type().ID(), "RRA");
    EXPECT_EQ(lue->Regisseur().NOM(), "ZZ DURAND");
    EXPECT_EQ(lue->Suppleant().NOM(), "ZZ SUPPLEANT 0759901R");
    EXPECT_FALSE(lue->DATE_DEB_HABILITATION().isValid());  // the permanent authorisation's "no date"
    EXPECT_EQ(lue->GetDuree(), 365);
    EXPECT_EQ(lue->GetCaution(), Currency::fromUnits(300));
    EXPECT_EQ(lue->Avance().AVANCE(), Currency::fromUnits(600));
    ASSERT_EQ(lue->MoyenReglements().Count(), 2);
    EXPECT_EQ(lue->MoyenReglements().Moyen(1).CODE(), "CAI2");
    EXPECT_TRUE(lue->MoyenReglements().Moyen(1).HasFonctionCAISS());
    ASSERT_EQ(lue->NaturesDepenses().Count(), 1);
    EXPECT_EQ(lue->NaturesDepenses().Nature(0).MONTANT_MAX(), Currency::fromUnits(50));
    EXPECT_EQ(lue->NaturesRecettes().Count(), 1);
    qor::testing::ExpectBooksBalanced(Connexion());
}

// The RIB of a new deposit account cannot be looked up: the failure is logged with the server's
// words and goes on to the save, which writes nothing.
TEST_F(Habilitations, AFailedLookUpOfARibIsLogged) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE COMPTES_DEPOTS TO COMPTES_DEPOTS_ABSENTE");
    bool leve = false;
    try {
        dm.IsCompteDepotExistant(QStringLiteral("30001007941234567890185"), true);
    } catch (const std::exception&) {
        leve = true;
    }
    admin->Execute("RENAME TABLE COMPTES_DEPOTS_ABSENTE TO COMPTES_DEPOTS");
    a.dm->SetLog({});
    EXPECT_TRUE(leve);
    const QStringList lignes = journal.filter(QStringLiteral("TdmVisuHabilitation.IsCompteDepotExistant"));
    ASSERT_EQ(lignes.size(), 1) << journal.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lignes.at(0).startsWith(QString::fromUtf8("W|LEDRIN : Erreur lors de la vérification de l'existance du RIB ! ")));
    EXPECT_TRUE(lignes.at(0).contains(QStringLiteral("comptes_depots"), Qt::CaseInsensitive)) << lignes.at(0).toStdString();
}

// The second workstation checks the régisseur while the first is between its own check and its
// write: it waits for the establishment and then finds the régisseur taken.
// A read that fails tells the user the catalogue's message, never the server's words.
TEST_F(Habilitations, FailedReadsTellTheirCatalogueMessage) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    QStringList journal;
    a.dm->SetLog([&](char, const QString& texte, const QString&) { journal << texte; });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE TYPE_HABILITATIONS TO TYPE_HABILITATIONS_ABSENTE");
    QString types, lecture;
    try {
        TTypeHabils t;
        dm.GetTypeHabils(t);
    } catch (const std::exception& e) {
        types = QString::fromUtf8(e.what());
    }
    try {
        THabilVavuv h;
        dm.Charger(1, h);
    } catch (const std::exception& e) {
        lecture = QString::fromUtf8(e.what());
    }
    admin->Execute("RENAME TABLE TYPE_HABILITATIONS_ABSENTE TO TYPE_HABILITATIONS");
    admin->Execute("RENAME TABLE REGISSEURS TO REGISSEURS_ABSENTE");
    QString regisseurs;
    try {
        THabilVavuv h;
        dm.TypeRegisseurUtilise(h, QStringLiteral("ZZ PERSONNE"));
    } catch (const std::exception& e) {
        regisseurs = QString::fromUtf8(e.what());
    }
    admin->Execute("RENAME TABLE REGISSEURS_ABSENTE TO REGISSEURS");
    EXPECT_EQ(regisseurs, a.dm->GetMessageTexte(17));
    a.dm->SetLog({});
    EXPECT_EQ(types, a.dm->GetMessageTexte(54));
    ASSERT_EQ(journal.size(), 3);
    EXPECT_TRUE(journal[0].startsWith(QString::fromUtf8("LEDRIN : Impossible de lire les types d'habilitations !")));
    EXPECT_TRUE(journal[1].startsWith(QString::fromUtf8("LEDRIN : Impossible de lire l'habilitation de régie !")));
    EXPECT_EQ(lecture, a.dm->GetMessageTexte(2));
}

TEST_F(Habilitations, OneNewRegisseurForTwoAuthorisationsAtOnce) {
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto premiere = Nouvelle(kEtab, QStringLiteral("ZZ MARTIN"));
    auto seconde = Nouvelle(kEtab, QStringLiteral("zz martin"));
    Enregistrement rB;
    std::thread t;
    dmA.apresControles = [&] {
        t = std::thread([&] { rB = dmB.Enregistrer(*seconde, mdCreation); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, b.dm->MyConnection().ConnectionId(),
                                            QStringLiteral("SELECT 1 FROM ETABLISSEMENTS%FOR UPDATE")));
    };
    const Enregistrement rA = dmA.Enregistrer(*premiere, mdCreation);
    if (t.joinable()) t.join();
    EXPECT_TRUE(rA.Ok()) << rA.message;
    EXPECT_EQ(rB.message, 41);  // "Ce régisseur gère déjà une régie de recettes et d'avances !"
    // The refused save gave back the identifiers it had given.
    EXPECT_TRUE(seconde->ID().isEmpty());
    EXPECT_EQ(seconde->Regisseur().ID(), "-1");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0759901R'")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE UPPER(NOM) = 'ZZ MARTIN'")), 1);
    // Another establishment may take him.
    TdmVisuHabilitation dmAutre(*b.dm, Contexte());
    auto ailleurs = Nouvelle(kEtab2, QStringLiteral("ZZ MARTIN"));
    EXPECT_TRUE(dmAutre.Enregistrer(*ailleurs, mdCreation).Ok());
    qor::testing::ExpectBooksBalanced(Connexion());
}

// Two creations in one establishment at once: the second waits for the first and both are made,
// each with its own number.
TEST_F(Habilitations, TwoCreationsAtOnceGetDistinctNumbers) {
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto premiere = Nouvelle(kEtab, QStringLiteral("ZZ PREMIER"));
    auto seconde = Nouvelle(kEtab, QStringLiteral("ZZ SECOND"));
    Enregistrement rB;
    std::thread t;
    dmA.apresControles = [&] {
        t = std::thread([&] { rB = dmB.Enregistrer(*seconde, mdCreation); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, b.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT 1 FROM ETABLISSEMENTS%FOR UPDATE")));
    };
    const Enregistrement rA = dmA.Enregistrer(*premiere, mdCreation);
    if (t.joinable()) t.join();
    ASSERT_TRUE(rA.Ok()) << rA.message;
    ASSERT_TRUE(rB.Ok()) << rB.message;
    EXPECT_NE(premiere->NUMERO(), seconde->NUMERO());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = "
                                    "'0759901R'")), 2);
}

// One régie account given to two new authorisations at once: the second workstation checks the
// account while the first is between its check and its write; it waits for the establishment, then
// finds the account taken (11) and writes nothing.
TEST_F(Habilitations, OneRegieAccountForTwoAuthorisationsAtOnce) {
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto premiere = Nouvelle(kEtab, QStringLiteral("ZZ COMPTE UN"));
    auto seconde = Nouvelle(kEtab, QStringLiteral("ZZ COMPTE DEUX"));
    for (THabilVavuv* h : {premiere.get(), seconde.get()}) h->Recette().CompteHabilitation().SetID(QString::number(Compte(kEtab, 4)));
    Enregistrement rB;
    std::thread t;
    dmA.apresControles = [&] {
        t = std::thread([&] { rB = dmB.Enregistrer(*seconde, mdCreation); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, b.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT 1 FROM ETABLISSEMENTS%FOR UPDATE")));
    };
    const Enregistrement rA = dmA.Enregistrer(*premiere, mdCreation);
    if (t.joinable()) t.join();
    ASSERT_TRUE(rA.Ok()) << rA.message;
    EXPECT_EQ(rB.message, 11);
    EXPECT_TRUE(seconde->ID().isEmpty());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0759901R'")), 1);
    // The account another establishment's authorisation would name is its own: no conflict there.
    auto ailleurs = Nouvelle(kEtab2, QStringLiteral("ZZ COMPTE AILLEURS"));
    ailleurs->Recette().CompteHabilitation().SetID(QString::number(Compte(kEtab2, 4)));
    EXPECT_TRUE(dmB.Enregistrer(*ailleurs, mdCreation).Ok());
    // The window offers it no more in the establishment, and says why when it is typed.
    const std::vector<CompteRegie> comptes = dmB.GetCptCG(*seconde);
    bool utilise = false;
    for (const CompteRegie& c : comptes) utilise = utilise || (c.numero == QLatin1String("4711") && c.utilise);
    EXPECT_TRUE(utilise);
    EXPECT_EQ(ControlerCompte(QStringLiteral("RGREC"), QStringLiteral("4711"), comptes, false, {}, {}).message, 11);
    EXPECT_EQ(ControlerCompte(QStringLiteral("RECRG"), QStringLiteral("4711"), comptes, false, {}, {}).message, 10);
    EXPECT_EQ(ControlerCompte(QStringLiteral("RGREC"), QStringLiteral("9999"), comptes, false, {}, {}).message, 9);
    EXPECT_EQ(ControlerCompte(QStringLiteral("RGREC"), QString(), comptes, false, {}, {}).message, 12);
    EXPECT_TRUE(ControlerCompte(QStringLiteral("RGREC"), QStringLiteral("4711"), comptes, true, {}, {}).Ok());
    qor::testing::ExpectBooksBalanced(Connexion());
}

// A means is read through its account's functions: one on an account with no function is not read
// back, and only the cash means written with it comes back.
TEST_F(Habilitations, MeansOnAnAccountWithoutFunctionIsNotReadBack) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ SANS FONCTION"));
    TMoyenReglement& m = h->MoyenReglements().AddMoyenReglement();
    m.Compte()->SetID(QString::number(Compte(kEtab, 2)));
    m.SetCODE(QStringLiteral("DIV"));
    m.SetLIBELLE(QStringLiteral("Divers"));
    m.SetUTILISABLE(QStringLiteral("O"));
    m.SetAVANCE_RECETTE(QStringLiteral("RR"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1 AND CODE = 'DIV'")
                        .arg(h->ID())),
              "1");
    auto lue = Lue(dm, h->ID());
    ASSERT_EQ(lue->MoyenReglements().Count(), 1);
    EXPECT_NE(lue->MoyenReglements().Moyen(0).CODE(), "DIV");
    EXPECT_TRUE(lue->MoyenReglements().Moyen(0).HasFonctionCAISS());
}

// Both read the authorisation; the second to save would overwrite the first's change with its copy.
TEST_F(Habilitations, OneAuthorisationSavedFromTwoCopies) {
    TdmVisuHabilitation creation(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ BERNARD"));
    ASSERT_TRUE(creation.Enregistrer(*h, mdCreation).Ok());
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto copieA = Lue(dmA, h->ID());
    auto copieB = Lue(dmB, h->ID());
    copieB->SetOBJET(QStringLiteral("FOYER"));
    ASSERT_TRUE(dmB.Enregistrer(*copieB, mdModification).Ok());
    copieA->Regisseur().SetGRADE(QStringLiteral("Attaché"));
    EXPECT_EQ(dmA.Enregistrer(*copieA, mdModification).message, 229);
    EXPECT_EQ(Texte(QStringLiteral("SELECT OBJET FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID())),
              "FOYER");
    EXPECT_EQ(Texte(QStringLiteral("SELECT GRADE FROM REGISSEURS WHERE NOM = 'ZZ BERNARD'")), "Adjoint");
    // Read again, it saves.
    auto relue = Lue(dmA, h->ID());
    relue->Regisseur().SetGRADE(QStringLiteral("Attaché"));
    EXPECT_TRUE(dmA.Enregistrer(*relue, mdModification).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT GRADE FROM REGISSEURS WHERE NOM = 'ZZ BERNARD'")), "Attaché");
}

// The cash-office program holds the number in three digits.
TEST_F(Habilitations, NumberAboveWhatTheCashOfficeHoldsIsRefused) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("INSERT INTO gen_numero_vavuv (ID) VALUES (999)"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ MILLE"));
    const Enregistrement r = dm.Enregistrer(*h, mdCreation);
    admin->Execute(QStringLiteral("DELETE FROM gen_numero_vavuv"));
    admin->Execute(QStringLiteral("ALTER TABLE gen_numero_vavuv AUTO_INCREMENT = 1"));
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.texte.contains(QStringLiteral("999")));
    EXPECT_TRUE(h->ID().isEmpty());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0759901R'")), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE NOM = 'ZZ MILLE'")), 0);
    // Saved again once the counter allows it, nothing of the failed attempt is named.
    EXPECT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE NOM = 'ZZ MILLE'")), 1);
}

TEST_F(Habilitations, DeletingTheAdvanceSideThenTheWholeAuthorisation) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ PETIT"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    const QString id = h->ID();
    auto lue = Lue(dm, id);
    ASSERT_TRUE(dm.Enregistrer(*lue, mdSuppression, psAvances).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT TYPE_HABILITATION_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "RR");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT AVANCE_RECETTE FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1").arg(id)), "RR");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 1);
    // The mixed creation order gives way to the receipts one.
    EXPECT_TRUE(Documents(id).startsWith(QStringLiteral("10 A, 30 A")));

    auto recettes = Lue(dm, id);
    ASSERT_TRUE(dm.Enregistrer(*recettes, mdSuppression).Ok());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
    EXPECT_EQ(Documents(id), "");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE NOM IN ('ZZ PETIT', 'ZZ SUPPLEANT 0759901R')")), 0);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Habilitations, TransferredAuthorisationIsNotDeleted) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ ENVOYE"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID()));
    auto lue = Lue(dm, h->ID());
    EXPECT_EQ(dm.Enregistrer(*lue, mdSuppression).message, 72);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID())), 1);
}

}  // namespace
