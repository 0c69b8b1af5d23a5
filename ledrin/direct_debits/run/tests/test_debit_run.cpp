// The run's engine on the base: the lapse of mandates on the limit day (each debtor in his own
// transaction), the missing tariffs, the settlement date's checks against the calendar (45 days
// accepted, 46 refused), the open days counted back at the calendar's start, the sequence read from
// the base, the lines of an advance run, the flag "E" between two workstations and the run's
// collections written as a set.
#include <gtest/gtest.h>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "platform/db/db_error.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::run;

namespace {

class Run : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmAssistPrelevement dm{*poste.dm, College()};
};

TEST_F(Run, MandatesLapseOnTheLimitDay) {
    Debiteur limite(QStringLiteral("LIMITE"), QStringLiteral("RUML"));
    limite.utilisation = QDate(2017, 4, 14);  // the limit of a due date of 15 June 2018
    Debiteur lendemain(QStringLiteral("LENDEMAIN"), QStringLiteral("RUMN"));
    lendemain.utilisation = QDate(2017, 4, 15);
    const long long a = AjouterDebiteur(limite);
    const long long b = AjouterDebiteur(lendemain);
    const long long c = AjouterDebiteur(Debiteur(QStringLiteral("JAMAIS"), QStringLiteral("RUMJ")));  // never used
    EXPECT_EQ(dm.ControleCaduciteMandat(QStringLiteral("0750002B"), QDate(2018, 6, 15)), 1);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT M.ETAT, COALESCE(M.RUM, ''), M.IBAN, D.OK_POUR_PRELEVER, M.DATE_MAJ FROM DEBITEURS D "
                                    "JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = %1")
                         .arg(a)),
              QStringLiteral("N||FR7630001007941234567890185|N|2018-06-15"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(ETAT ORDER BY ETAT) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(a)),
              QStringLiteral("C,N"));
    for (const long long d : {b, c})
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(M.ETAT, D.OK_POUR_PRELEVER) FROM DEBITEURS D JOIN MANDATS_SEPA M ON "
                                       "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = %1").arg(d)),
                  QStringLiteral("AO"));
    // Done: a second check finds nothing more.
    EXPECT_EQ(dm.ControleCaduciteMandat(QStringLiteral("0750002B"), QDate(2018, 6, 15)), 0);
}

TEST_F(Run, MissingTariffsAndAdvanceLines) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEleve(a, QStringLiteral("00003"), QStringLiteral("9"));  // absent: never priced
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    AjouterEleve(b, QStringLiteral("00002"), QStringLiteral("3"));
    EXPECT_EQ(dm.GetTarifManquant(QStringLiteral("0750002B")), QStringLiteral("2 - D"));
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("0"), QStringLiteral("O"));
    EXPECT_EQ(dm.GetTarifManquant(QStringLiteral("0750002B")), QStringLiteral("2 - D"));  // still to enter
    Sql("UPDATE TARIFS_PRELEVEMENTS SET MONTANT = 80, AUTO = 'N'");
    EXPECT_EQ(dm.GetTarifManquant(QStringLiteral("0750002B")), QStringLiteral("3 - D"));
    // A debtor whose pupils have no tariff gets no line.
    const auto lignes = dm.LignesAvance(QStringLiteral("0750002B"));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].debiteurId, a);
    EXPECT_EQ(lignes[0].aPrelever, qor::Currency::fromRaw(800000));
    EXPECT_EQ(lignes[0].sequence, QLatin1Char('F'));
    EXPECT_EQ(lignes[0].dernierPrelevement, -1);
    Debiteur migre(QStringLiteral("MIGRE"), QStringLiteral("++RUMM"));
    migre.origine = QStringLiteral("M");
    EXPECT_EQ(dm.GetTypeSequenceDebiteur(AjouterDebiteur(migre)), QLatin1Char('M'));
    EXPECT_TRUE(dm.GetTypeSequenceDebiteur(123456789).isNull());
}

TEST_F(Run, SettlementDateChecks) {
    const QDate echeance(2018, 7, 30);
    const struct {
        QDate reglement;
        ControleDateReglement::Genre genre;
        const char* debut;
    } cas[] = {
        {QDate(2018, 7, 30), ControleDateReglement::Acceptee, ""},             // 45 days after 15 June
        {QDate(2018, 7, 31), ControleDateReglement::Refusee, "La date de règlement ne doit pas être postérieure de plus de 45"},
        {QDate(2018, 7, 28), ControleDateReglement::Refusee, "La date de règlement doit être un jour ouvré"},  // a Saturday
        {QDate(2018, 7, 20), ControleDateReglement::Avertissement, "Vous avez choisi une date de règlement différente"},
        {QDate(2018, 6, 18), ControleDateReglement::Question, "La date limite de présentation correspondant"},
    };
    for (const auto& c : cas) {
        const auto r = dm.ControlerDateReglement(c.reglement, echeance);
        EXPECT_EQ(r.genre, c.genre) << c.reglement.toString(Qt::ISODate).toStdString();
        if (*c.debut) EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.debut))) << r.message.toStdString();
        else EXPECT_TRUE(r.message.isEmpty());
    }
    // A date both other than the due date and past its presentation limit: the warning is kept for
    // the question (it was lost under it).
    EXPECT_TRUE(dm.ControlerDateReglement(QDate(2018, 6, 18), echeance)
                    .avertissement.startsWith(QString::fromUtf8("Vous avez choisi une date de règlement différente")));
    EXPECT_TRUE(dm.ControlerDateReglement(QDate(2018, 7, 30), echeance).avertissement.isEmpty());
    EXPECT_EQ(dm.ControlerDateReglement(QDate(2018, 7, 30), echeance).presentation, QDate(2018, 7, 25));
    Sql("UPDATE CALENDRIER_BDF SET STATUT = 'I' WHERE DATE_BDF = '2018-07-26'");
    EXPECT_EQ(dm.ControlerDateReglement(QDate(2018, 7, 30), echeance).genre, ControleDateReglement::Refusee);
    Sql("UPDATE CALENDRIER_BDF SET STATUT = 'O' WHERE DATE_BDF = '2018-07-26'");
    // At the calendar's start (Sunday 1 January 2017) the count cannot go back far enough.
    EXPECT_FALSE(dm.RetrancherJoursOuvres(3, QDate(2017, 1, 4)).isValid());
    EXPECT_EQ(dm.RetrancherJoursOuvres(2, QDate(2017, 1, 4)), QDate(2017, 1, 2));
    EXPECT_TRUE(dm.ExisteJoursInconnus(QDate(2018, 1, 1), QDate(2018, 12, 31)) == false);
}

TEST_F(Run, TheFlagKeepsASecondRunOfTheEstablishmentOut) {
    Poste autre;
    TdmAssistPrelevement dm2(*autre.dm, College());
    ASSERT_TRUE(dm.PoserFlag(QStringLiteral("0750002B")));
    EXPECT_FALSE(dm2.PoserFlag(QStringLiteral("0750002B")));  // "Un traitement est en cours..."
    EXPECT_TRUE(dm2.PoserFlag(QStringLiteral("0750001A")));    // another establishment runs at once
    dm.LibererFlag(QStringLiteral("0750002B"));
    EXPECT_TRUE(dm2.PoserFlag(QStringLiteral("0750002B")));
    dm2.LibererFlag(QStringLiteral("0750002B"));
    dm2.LibererFlag(QStringLiteral("0750001A"));
}

TEST_F(Run, EstablishmentsAndDueDatesOffered) {
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 9, 20), 3);
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    const auto e = dm.OuvrirEtablissements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].code, QStringLiteral("0750001A"));
    const auto d = dm.OuvrirEcheances(QStringLiteral("0750002B"));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].reglement, QDate(2018, 6, 20));  // the earliest first
    EXPECT_FALSE(d[0].Ajustement());
    EXPECT_TRUE(d[1].Ajustement());
    const auto t = dm.OuvrirEtabAPrelever(QStringLiteral("0750002B"));
    EXPECT_EQ(t.ics, QStringLiteral("FR19ZZZ654321"));
    EXPECT_EQ(t.remettantCode, QStringLiteral("0750002B"));
    EXPECT_EQ(t.comptable, QStringLiteral("M. DURAND"));
    EXPECT_EQ(t.ibanDepot, QStringLiteral("FR7610107001011234567890129"));
}

// A refund's beneficiary: the debtor's own when his holder (or "holder/n") with his bank details
// exists; otherwise a new one, "/n" after the holder's first 28 characters when the name is taken,
// the LIKE's wildcards of the holder read as themselves.
TEST_F(Run, BeneficiariesOfTheRefunds) {
    TLigneDebiteur l;
    l.titulaire = QStringLiteral("DUPONT_JEAN");
    l.iban = QStringLiteral("FR7630001007941234567890185");
    l.bic = QStringLiteral("BDFEFRPPCCT");
    l.mandatId = 1;
    const auto premier = dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B"));
    EXPECT_EQ(dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B")), premier);  // found again
    // Another holder whose name the pattern "DUPONT_JEAN/%" would match were "_" a wildcard.
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, ORIGINE) VALUES "
        "(990001, '0750002B', '90100B', 'DUPONTXJEAN/7', 'C')");
    l.iban = QStringLiteral("FR7610107001011234567890129");  // other bank details: a beneficiary of his own
    const auto second = dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B"));
    EXPECT_NE(second, premier);
    EXPECT_EQ(Texte(QStringLiteral("SELECT RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %1").arg(second)),
              QStringLiteral("DUPONT_JEAN/1"));
    l.iban = QStringLiteral("FR9630001007940000000000079");
    const auto troisieme = dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %1").arg(troisieme)),
              QStringLiteral("DUPONT_JEAN/2"));
    // A holder of 30 characters: the suffix read after its first 28, the name cut to make room.
    l.titulaire = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    const auto long1 = dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B"));
    l.iban = QStringLiteral("FR8630001007941111111111196");
    const auto long2 = dm.GetBeneficiaireDebiteur(l, QStringLiteral("0750002B"));
    EXPECT_NE(long1, long2);
    EXPECT_EQ(Texte(QStringLiteral("SELECT RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %1").arg(long2)),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ12/1"));
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT NUMERO) FROM BENEFICIAIRES_PAIEMENTS"), Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS"));
}

}  // namespace

namespace {

// The run's collections as one set: each row in list order with its id, the debtor's advance (and its
// use in an adjustment), its last two collections, and the mandate's last use; a first collection
// under a migrated mandate signs it on the settlement date. A debtor twice is refused and nothing stays.
TEST_F(Run, CollectionsWrittenAsASet) {
    Debiteur migre(QStringLiteral("MIGRE"), QStringLiteral("RUMM"));
    migre.origine = QStringLiteral("M");
    migre.verse = QStringLiteral("10");
    const long long a = AjouterDebiteur(migre);
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("SIGNE"), QStringLiteral("RUMS")));
    Sql(QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = 777, PRELEVEMENT_AVDER_ID = 666 WHERE DEBITEUR_ID = %1").arg(b));
    const long long echeance = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);
    const auto mandat = [](long long d) {
        return Entier(QStringLiteral("SELECT MANDAT_SEPA_ID FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(d));
    };
    const auto eur = [](const char* t) { return *qor::Currency::parse(QString::fromLatin1(t)); };
    std::vector<NouveauPrelevement> lignes = {
        {a, mandat(a), eur("40"), eur("35.5"), QLatin1Char('M'), {}, {}, {}},
        {b, mandat(b), eur("12"), eur("12"), QLatin1Char('R'), {}, {}, {}},
    };
    std::vector<std::int64_t> ids;
    {
        qor::TransactionGuard trans(*poste.dm);
        ids = dm.EnregistrePrelevements(echeance, true, QDate(2018, 6, 20), lignes);
        trans.Commit();
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT P.PRELEVEMENT_ID = %1, P.DEBITEUR_ID = %2, P.MANDAT_SEPA_ID = %3, P.M_CALCULE, "
                                    "P.M_PRELEVE, P.M_REMBOURSE, P.TYPE_SEQUENCE, P.TITULAIRE, P.RIB, P.DOMICILIATION FROM "
                                    "PRELEVEMENTS P ORDER BY P.PRELEVEMENT_ID")
                         .arg(ids[0])
                         .arg(a)
                         .arg(mandat(a))),
              QStringLiteral("1|1|1|40.0000|35.5000|0.0000|M|||\n0|0|0|12.0000|12.0000|0.0000|R|||"));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.VERSE, D.UTILISE, COALESCE(D.PRELEVEMENT_AVDER_ID, 0), D.PRELEVEMENT_DER_ID = "
                                    "IF(D.DEBITEUR_ID = %1, %2, %3), M.DATE_UTILISATION, M.SIGNATURE FROM DEBITEURS D JOIN "
                                    "MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID IN (%1, %4) ORDER BY "
                                    "D.NOM")
                         .arg(a)
                         .arg(ids[0])
                         .arg(ids[1])
                         .arg(b)),
              QStringLiteral("45.5000|35.5000|0|1|2018-06-20|2018-06-20\n12.0000|12.0000|777|1|2018-06-20|2017-09-01"));

    // An advance run adds to the advance only; a debtor twice is refused by the unique key, whole.
    const long long seconde = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 7, 20));
    lignes = {{b, -1, eur("5"), eur("5"), QChar(), QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("D")},
              {b, -1, eur("6"), eur("6"), QChar(), QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("D")}};
    {
        qor::TransactionGuard trans(*poste.dm);
        EXPECT_THROW(dm.EnregistrePrelevements(seconde, false, QDate(), lignes), qor::db::DbDuplicateKey);
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(seconde)), 0);
    lignes.pop_back();
    {
        qor::TransactionGuard trans(*poste.dm);
        ids = dm.EnregistrePrelevements(seconde, false, QDate(), lignes);
        trans.Commit();
    }
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.VERSE, D.UTILISE, D.PRELEVEMENT_AVDER_ID = %1, D.PRELEVEMENT_DER_ID = %2, "
                                    "M.DATE_UTILISATION, P.MANDAT_SEPA_ID, P.TYPE_SEQUENCE, P.TITULAIRE, P.RIB, P.DOMICILIATION "
                                    "FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID JOIN PRELEVEMENTS P "
                                    "ON P.PRELEVEMENT_ID = D.PRELEVEMENT_DER_ID WHERE D.DEBITEUR_ID = %3")
                         .arg(Entier(QStringLiteral("SELECT PRELEVEMENT_ID FROM PRELEVEMENTS WHERE DEBITEUR_ID = %1 AND "
                                                    "ECHEANCE_PRELEVEMENT_ID = %2").arg(b).arg(echeance)))
                         .arg(ids[0])
                         .arg(b)),
              QStringLiteral("17.0000|12.0000|1|1|2018-06-20|-||T|R|D"));
}

}  // namespace
