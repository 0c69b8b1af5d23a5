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
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "ledrin/cash_office_rights/authorisations.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::ledrin::cash_office_rights;

namespace {

const QString kEtab = QStringLiteral("0759901R");
const QString kEtab2 = QStringLiteral("0759902R");

db::Connection& Connexion() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
void Sql(const QString& texte) { Connexion().Execute(texte); }
QString Texte(const QString& texte) { return db::ScalarString(Connexion(), texte); }
long long Entier(const QString& texte) { return db::ScalarInteger(Connexion(), texte); }

struct Poste {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    Poste() {
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

SessionContext Contexte() {
    SessionContext s = SessionContext::ForEstablishment(kEtab, QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// The accounts each establishment offers: the cash (a means of both sides), a receipt-nature
// account and an expense-nature account; their ids: 99010n1.. for the first, 99020n1.. the second.
long long Compte(const QString& etab, int n) { return (etab == kEtab ? 9901000 : 9902000) + n; }

class Habilitations : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setCurrentProgram(ledrin::Program());
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2), "
                           "('0759901R', 9901, '0750001A', 'COLLEGE DES REGIES', 'PARIS', 'O', 'O', 1), "
                           "('0759902R', 9902, '0750001A', 'LYCEE DES REGIES', 'PARIS', 'O', 'O', 1)"));
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                           "(990001, '99053110', 'Caisse'), (990002, '99070670', 'Prestations'), "
                           "(990003, '99060680', 'Fournitures')"));
        Sql(QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990001, 'CAISS')"));
        Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES "
                           "(990001, 'MRRRC'), (990001, 'MRRAV'), (990002, 'RRAG'), (990003, 'RGDEP')"));
        for (const QString& e : {kEtab, kEtab2})
            Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE, CLASSE) VALUES (%1, '%4', 990001, '5311', 'Caisse', '5'), "
                               "(%2, '%4', 990002, '7067', 'Prestations', '7'), (%3, '%4', 990003, '6068', 'Fournitures', '6')")
                    .arg(Compte(e, 1)).arg(Compte(e, 2)).arg(Compte(e, 3)).arg(e));
    }
    void SetUp() override {
        Vider();
        // One bracket on the total of both sides: a surety of 300 and an indemnity of 110.
        Sql(QStringLiteral("INSERT INTO CAUTION_INDEMNITE (CAUTION_INDEMNITE_ID, MTOT_RA_DEB, MTOT_RA_FIN, MMOY_RC_DEB, "
                           "MMOY_RC_FIN, MONTANT_CAU, MONTANT_IND) VALUES (99001, 0, 5000, 0, 5000, 300, 110)"));
        TdmVisuHabilitation(*a.dm, Contexte()).GetRegCompt(bareme);
    }
    void TearDown() override { Vider(); }
    static void Vider() {
        const QString des = QStringLiteral(
            "HABILITATION_VAVUV_ID IN (SELECT HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID IN "
            "('0759901R', '0759902R'))");
        for (const char* t : {"EDITION_DOC_VAVUV", "MOYENS_REGLEMENT", "NATURES_RECETTES", "NATURES_DEPENSES",
                              "HABILITATIONS_REGIES_RECETTES", "HABILITATIONS_AVANCES"})
            Sql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), des));
        Sql(QStringLiteral("DELETE FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID IN ('0759901R', '0759902R')"));
        Sql(QStringLiteral("DELETE FROM REGISSEURS WHERE NOM LIKE 'ZZ %' AND REGISSEUR_ID NOT IN (SELECT REGISSEUR_ID FROM "
                           "HABILITATIONS_REGIES WHERE REGISSEUR_ID IS NOT NULL)"));
        Sql(QStringLiteral("DELETE FROM CAUTION_INDEMNITE WHERE CAUTION_INDEMNITE_ID >= 99000"));
    }

    // A permanent mixed authorisation with its cash, one nature of each kind; its régisseur is new.
    std::unique_ptr<THabilVavuv> Nouvelle(const QString& etab, const QString& regisseur) {
        auto h = std::make_unique<THabilVavuv>();
        h->SetBareme(&bareme);
        h->Etablissement().ETABLISSEMENT_ID = etab;
        h->Type().SetID(QStringLiteral("RRA"));
        h->Regisseur().SetNOM(regisseur);
        h->Regisseur().SetGRADE(QStringLiteral("Adjoint"));
        h->SetNouveauRegisseur(true);
        h->Suppleant().SetNOM(QStringLiteral("ZZ SUPPLEANT ") + etab);
        h->SetOBJET(QStringLiteral("RESTAURATION"));
        h->SetDuree(THabilVavuv::kPermanent);
        h->Recette().SetRECETTES_MENSUELLES(Currency::fromUnits(1000));
        h->Recette().SetENCAISSE_MAX(Currency::fromUnits(500));
        h->Recette().SetPERIODICITE_JUSTIF(7);
        h->Avance().SetDEPENSES_MENSUELLES(Currency::fromUnits(300));
        h->Avance().SetAVANCE(Currency::fromUnits(600));
        h->Avance().SetPERIODICITE_JUSTIFS(10);
        TMoyenReglement& m = h->MoyenReglements().AddMoyenReglement();
        if (!m.Compte()) m.CreerCompte();
        m.Compte()->SetID(QString::number(Compte(etab, 1)));
        m.SetCODE(QStringLiteral("CAI"));
        m.SetLIBELLE(QStringLiteral("Caisse"));
        m.SetUTILISABLE(QStringLiteral("O"));
        m.SetAVANCE_RECETTE(QStringLiteral("RRA"));
        TNatureRecette& r = h->NaturesRecettes().AddNature();
        r.CreerCompte().SetID(QString::number(Compte(etab, 2)));
        r.SetCODE(QStringLiteral("REPAS"));
        r.SetLIBELLE(QStringLiteral("Repas"));
        r.SetUTILISABLE(QLatin1Char('O'));
        TNatureDepense& d = h->NaturesDepenses().AddNature();
        d.CreerCompte().SetID(QString::number(Compte(etab, 3)));
        d.SetCODE(QStringLiteral("FOURN"));
        d.SetLIBELLE(QStringLiteral("Fournitures"));
        d.SetMONTANT_MAX(Currency::fromUnits(50));
        d.SetUTILISABLE(QLatin1Char('O'));
        return h;
    }
    std::unique_ptr<THabilVavuv> Lue(TdmVisuHabilitation& dm, const QString& id) {
        auto h = std::make_unique<THabilVavuv>();
        h->SetBareme(&bareme);
        EXPECT_TRUE(dm.Charger(id.toLongLong(), *h));
        return h;
    }
    // The documents requested, "number state" in number order.
    static QString Documents(const QString& id) {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(DOCUMENT_VAVUV_ID, ' ', ETAT_ID) ORDER BY DOCUMENT_VAVUV_ID "
                                    "SEPARATOR ', ') FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    }

    Poste a, b;
    TChap2Art4_Vs bareme;
};

TEST_F(Habilitations, CreationWritesTheWholeAuthorisationAndReadsBack) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ DURAND"));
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
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 1);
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
    EXPECT_EQ(lue->MoyenReglements().Count(), 1);
    ASSERT_EQ(lue->NaturesDepenses().Count(), 1);
    EXPECT_EQ(lue->NaturesDepenses().Nature(0).MONTANT_MAX(), Currency::fromUnits(50));
    EXPECT_EQ(lue->NaturesRecettes().Count(), 1);
    qor::testing::ExpectBooksBalanced(Connexion());
}

// The second workstation checks the régisseur while the first is between its own check and its
// write: it waits for the establishment and then finds the régisseur taken.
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

TEST_F(Habilitations, TwoCreationsAtOnceGetDistinctNumbers) {
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto premiere = Nouvelle(kEtab, QStringLiteral("ZZ PREMIER"));
    auto seconde = Nouvelle(kEtab2, QStringLiteral("ZZ SECOND"));
    Enregistrement rB;
    dmA.apresControles = [&] {
        std::thread t([&] { rB = dmB.Enregistrer(*seconde, mdCreation); });
        t.join();
    };
    const Enregistrement rA = dmA.Enregistrer(*premiere, mdCreation);
    ASSERT_TRUE(rA.Ok()) << rA.message;
    ASSERT_TRUE(rB.Ok()) << rB.message;
    EXPECT_NE(premiere->NUMERO(), seconde->NUMERO());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID IN "
                                    "('0759901R', '0759902R')")), 2);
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
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_AVANCES WHERE HABILITATION_VAVUV_ID = %1").arg(id)), 0);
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
