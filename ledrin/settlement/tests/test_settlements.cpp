// Settlements as data: the first and the second settlement of a deposit account stamp exactly the
// payments due; two users settling one account at once; the checks and the Banque de France calendar.
#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/settlements.h"

using namespace payments_test;
using qor::ledrin::settlement::TdmReglement;

namespace {

const QString kCollege = QStringLiteral("0750002B");

void paiement(int id, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                       "'0750002B', '%2', 2)")
            .arg(id)
            .arg(QString::fromLatin1(origine)));
}

// A line of an internal payment of the college: validated unless told, on account `compte`.
void ligne(int id, const char* compte, const char* differer = "N", const char* reglement = "O", const char* type = "B",
           bool validee = true) {
    paiement(id, "I");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION) VALUES (%1, %1, 10, '%2', '%3', '%4', %5, %6)")
            .arg(id)
            .arg(QString::fromLatin1(differer), QString::fromLatin1(reglement), QString::fromLatin1(type))
            .arg(Compte(kCollege, QString::fromLatin1(compte)))
            .arg(validee ? QStringLiteral("'2018-06-10'") : QStringLiteral("NULL")));
}

void manuel(int id, const char* compte, const char* liaison = "4011") {
    paiement(id, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, BENEFICIAIRE_PAIEMENT_ID, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER, DATE_VALIDATION) VALUES "
                       "(%1, %1, 20, 1, 'B', %2, %3, 'N', '2018-06-10')")
            .arg(id)
            .arg(Compte(kCollege, QString::fromLatin1(compte)))
            .arg(Compte(kCollege, QString::fromLatin1(liaison))));
}

void externe(int id, const char* annule) {
    paiement(id, "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, ANNULE, "
                       "DATE_VALIDATION) VALUES (%1, %1, 30, '%2', '2018-06-10')")
            .arg(id)
            .arg(QString::fromLatin1(annule)));
}

// "id:settlement number" of every payment row, settled or not ("-").
QString tampons() {
    return Lignes("SELECT CONCAT(l.LIGNE_PAIEMENT_ID, ':', COALESCE(r.NUMERO, '-')) FROM LIGNES_PAIEMENTS l LEFT JOIN "
                  "REGLEMENTS r ON r.REGLEMENT_ID = l.REGLEMENT_ID UNION ALL SELECT CONCAT(m.PAIEMENT_ID, ':', "
                  "COALESCE(r.NUMERO, '-')) FROM PAIEMENTS_MANUELS m LEFT JOIN REGLEMENTS r ON r.REGLEMENT_ID = "
                  "m.REGLEMENT_ID UNION ALL SELECT CONCAT(x.PAIEMENT_ID, ':', COALESCE(r.NUMERO, '-')) FROM "
                  "PAIEMENTS_EXTERNES x LEFT JOIN REGLEMENTS r ON r.REGLEMENT_ID = x.REGLEMENT_ID ORDER BY 1")
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

class Reglements : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM CALENDRIER_BDF");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE) VALUES (1, '0750001A', 'TRESOR')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', 'O')");
        ligne(1, "5151");                  // due
        ligne(2, "5151", "O");             // deferred
        ligne(3, "5151", "N", "N");        // paid otherwise
        ligne(4, "5151", "N", "O", "O");   // pour ordre
        ligne(5, "5159");                  // account without transfer
        ligne(6, "5151", "N", "O", "B", false);  // not validated
        manuel(11, "5151");                // due
        manuel(12, "5150");                // account without transfer
        externe(21, "N");                  // due
        externe(22, "O");                  // cancelled
    }
    Poste poste;
    qor::SessionContext ctx = College();
};

}  // namespace

// Settlement 1 takes exactly the payments due; settlement 2 only those validated since.
TEST_F(Reglements, FirstThenSecondSettlementStampExactlyWhatIsDue) {
    TdmReglement dm(*poste.dm, ctx);
    auto arbre = dm.ConstruireArbre();
    ASSERT_EQ(arbre.size(), 1u) << "the college settles on the agency's account";
    EXPECT_EQ(arbre[0].etablissementId, "0750001A");
    EXPECT_EQ(arbre[0].dernierNumero, 0);
    ASSERT_EQ(arbre[0].reglements.size(), 1u);
    EXPECT_EQ(arbre[0].reglements[0].Texte(), "en attente");
    EXPECT_EQ(dm.VisuDetailReglement(1, -1).total.toString(2), "60.00");
    EXPECT_TRUE(dm.ExistePtsAttenteValidation(1));

    const auto premier = dm.Executer(1);
    EXPECT_EQ(premier.numero, 1);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ETABLISSEMENT_ID, ' ', NUMERO, ' ', DATE_REGLEMENT) FROM REGLEMENTS")),
              "0750001A 1 2018-06-15 00:00:00");

    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-16' WHERE LIGNE_PAIEMENT_ID = 6");
    const auto second = dm.Executer(1);
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:2");
    arbre = dm.ConstruireArbre();
    ASSERT_EQ(arbre[0].reglements.size(), 3u);
    EXPECT_EQ(arbre[0].dernierNumero, 2);
    EXPECT_EQ(arbre[0].reglements[1].Texte(), QString::fromUtf8("n° 2 du 15/06/2018"));
    EXPECT_EQ(dm.VisuDetailReglement(1, premier.id).lignes, 3);
    // Nothing left: no empty settlement.
    EXPECT_THROW(dm.Executer(1), qor::EQorError);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 2);
}

// Two users settle one account at once: the number is read under lock in the transaction, so the
// second waits and is refused; the first commits number 1 with every payment.
TEST_F(Reglements, TwoSettlementsOfOneAccountOneCommits) {
    Poste autre;
    TdmReglement premier(*autre.dm, ctx);
    TdmReglement second(*poste.dm, ctx);
    qor::TransactionGuard t(*autre.dm);
    const auto r = premier.CreerReglement(1, QDateTime(QDate(2018, 6, 15), QTime(0, 0)));
    EXPECT_EQ(r.numero, 1);
    try {
        second.Executer(1);
        ADD_FAILURE() << "two settlements";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Les informations que vous manipulez ont été modifiées par un autre "
                                                 "utilisateur et ne peuvent pas être sauvegardées."));
    }
    EXPECT_EQ(premier.MajLignesPaiements(r.id, 1) + premier.MajPaiementsManuels(r.id, 1) +
                  premier.MajPaiementsExternes(r.id, 1),
              3);
    t.Commit();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:-");
}

// A manual payment whose liaison account calls for a payment order stops the settlement.
TEST_F(Reglements, PaymentOrderMissingStopsTheSettlement) {
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    TdmReglement dm(*poste.dm, ctx);
    EXPECT_TRUE(dm.ExisteOrdreNonEdite(1));
    try {
        dm.Executer(1);
        ADD_FAILURE() << "settled";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Il reste des ordres de paiements à éditer. Le règlement est impossible."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = 1");
    EXPECT_FALSE(dm.ExisteOrdreNonEdite(1));
}

TEST_F(Reglements, BanqueDeFranceCalendar) {
    Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2018-06-18', 'O'), ('2018-06-16', 'F'), "
        "('2018-06-19', 'I')");
    TdmReglement dm(*poste.dm, ctx);
    struct Cas {
        QDate date;
        char statut;
    };
    for (const Cas& c : {Cas{QDate(2018, 6, 18), 'O'}, Cas{QDate(2018, 6, 16), 'F'}, Cas{QDate(2018, 6, 19), 'I'},
                         Cas{QDate(2018, 6, 20), 'F'}})
        EXPECT_EQ(dm.StatutCalendrierBDF(c.date), QLatin1Char(c.statut)) << c.date.toString().toStdString();
}
