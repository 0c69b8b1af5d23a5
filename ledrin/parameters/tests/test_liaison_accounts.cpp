// The liaison accounts of online payment: read for an establishment and the SACD it supports, edited
// in memory (a pair once, an entry added then removed writing nothing, one removed then added back
// left as it was), written inside the save's transaction only on accounts the establishment may
// flag, reset whole when online payment is switched off, and kept to write again after a rollback.
#include <gtest/gtest.h>

#include "framework/transaction_guard.h"
#include "ledrin/parameters/liaison_accounts.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using Etat = TEtabCpte::Etat;

namespace {

// The agency 0750001A supports the SACD 0750003S. Flagged at the start: the agency's 41191
// (990011) and the college's 41191 (990001); the SACD's 41191 (990021) may be added; the agency's
// 41192 (990012) is not authorised "TP".
class ComptesLiaison : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID = 990012");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) VALUES "
            "(990012, '0750001A', '41192', 'AUTRE', 990002)");
        Sql("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990001, 'TP')");
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = IF(COMPTE_CG_ID IN (990011, 990001), 'O', 'N') WHERE COMPTE_CG_ID >= 990000");
    }
    std::string Drapeaux() {
        return Texte("SELECT GROUP_CONCAT(COMPTE_CG_ID ORDER BY COMPTE_CG_ID) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O' AND "
                     "COMPTE_CG_ID >= 990000")
            .toStdString();
    }
    Poste poste;
    const QString agence = QString::fromLatin1(kAgence);
};

TEST_F(ComptesLiaison, ReadForTheEstablishmentAndItsSacdAndOfferedOnce) {
    Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = 990021");
    TListeComptesLiaison l = ChargerComptesTelepaiement(*poste.dm, agence);
    ASSERT_EQ(l.entrees.size(), 2u);  // not the college's
    EXPECT_EQ(l.entrees[0].compteCgId, 990011);
    EXPECT_EQ(l.entrees[1].etablissementId, "0750003S");
    const auto etabs = EtablissementsLiaison(*poste.dm, agence);
    ASSERT_EQ(etabs.size(), 2u);
    EXPECT_EQ(etabs[1].id, "0750003S");
    // An account in the list is not offered again; the same number of another establishment is
    // another pair.
    EXPECT_TRUE(ComptesOfferts(*poste.dm, agence, l).empty());
    EXPECT_FALSE(l.Ajouter(l.entrees[0]));
    l.Retirer(agence, 990011);
    ASSERT_EQ(ComptesOfferts(*poste.dm, agence, l).size(), 1u);
    EXPECT_EQ(l.Visibles().size(), 1u);
}

TEST_F(ComptesLiaison, WrittenInTheSaveAndKeptToWriteAgainAfterARollback) {
    TListeComptesLiaison l = ChargerComptesTelepaiement(*poste.dm, agence);
    ASSERT_TRUE(l.Ajouter({QStringLiteral("0750003S"), 990021, QStringLiteral("41191"), QString(), Etat::Nouveau}));
    l.Retirer(agence, 990011);
    EXPECT_THROW(MajComptesTelepaiement(*poste.dm, agence, true, l), std::logic_error);
    {
        qor::TransactionGuard tg(*poste.dm);
        EXPECT_TRUE(MajComptesTelepaiement(*poste.dm, agence, true, l));
    }  // rolled back
    EXPECT_EQ(Drapeaux(), "990001,990011");
    {
        qor::TransactionGuard tg(*poste.dm);
        EXPECT_TRUE(MajComptesTelepaiement(*poste.dm, agence, true, l));
        tg.Commit();
    }
    l.Enregistree();
    EXPECT_EQ(Drapeaux(), "990001,990021");
    ASSERT_EQ(l.entrees.size(), 1u);
    EXPECT_EQ(l.entrees[0].etat, Etat::Inchange);
}

TEST_F(ComptesLiaison, ChangesThatCancelOutWriteNothing) {
    struct Cas {
        const char* nom;
        std::function<void(TListeComptesLiaison&)> edition;
        bool ecrit;
        const char* drapeaux;
    };
    const Cas cas[] = {
        {"added then removed",
         [](TListeComptesLiaison& l) {
             l.Ajouter({QStringLiteral("0750003S"), 990021, QStringLiteral("41191"), QString(), Etat::Nouveau});
             l.Retirer(QStringLiteral("0750003S"), 990021);
         },
         false, "990001,990011"},
        {"removed then added back",
         [](TListeComptesLiaison& l) {
             const TEtabCpte e = l.entrees[0];
             l.Retirer(e.etablissementId, e.compteCgId);
             l.Ajouter(e);
         },
         false, "990001,990011"},
        {"an account not authorised is not flagged",
         [](TListeComptesLiaison& l) {
             l.Ajouter({QStringLiteral("0750001A"), 990012, QStringLiteral("41192"), QString(), Etat::Nouveau});
         },
         false, "990001,990011"},
        {"another establishment's account is not touched",
         [](TListeComptesLiaison& l) {
             l.entrees.push_back({QStringLiteral("0750002B"), 990001, QStringLiteral("41191"), QString(), Etat::Supprime});
         },
         false, "990001,990011"},
    };
    for (const Cas& c : cas) {
        TListeComptesLiaison l = ChargerComptesTelepaiement(*poste.dm, agence);
        c.edition(l);
        qor::TransactionGuard tg(*poste.dm);
        EXPECT_EQ(MajComptesTelepaiement(*poste.dm, agence, true, l), c.ecrit) << c.nom;
        tg.Commit();
        EXPECT_EQ(Drapeaux(), c.drapeaux) << c.nom;
    }
}

TEST_F(ComptesLiaison, OnlinePaymentSwitchedOffResetsEveryFlagOfTheEstablishmentAndItsSacd) {
    Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = 990021");
    qor::TransactionGuard tg(*poste.dm);
    EXPECT_FALSE(MajComptesTelepaiement(*poste.dm, agence, false, TListeComptesLiaison{}));
    tg.Commit();
    EXPECT_EQ(Drapeaux(), "990001");
}

}  // namespace
