// The history of the receivables sent to the online-payment service: a receivable sent three times is
// listed once with its latest transfer, and under one transfer for that one; an advanced selection on
// the transfer lists every matching line; settled or not; typed values bound as they are; nothing of
// an establishment the user may not access, in the list nor in the value lists; a receivable's detail
// with the transfers of all its versions; the print's subtitles read back by pdftotext; a paged
// list over many lines.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/user.h"
#include "ledrin/online_payments/history/transfer_history.h"
#include "ledrin/online_payments/history/tests/support_history.h"
#include "platform/report/report_output.h"

using namespace receivables_test;
using namespace qor::ledrin::transfer_history;
using qor::Currency;

namespace {

class Historique : public ::testing::Test {
  protected:
    void SetUp() override { history_test::PreparerTransferts(); }
    static QStringList Numeros(const std::vector<LigneHistoTP>& l) {
        QStringList r;
        for (const auto& x : l) r << x.numero + QLatin1Char('@') + x.transfert.section(QLatin1Char(' '), 0, 0);
        return r;
    }
    Poste poste;
    TdmHistoCreancesTP dm{*poste.dm, College()};
};

TEST_F(Historique, SelectionsAsATable) {
    struct Cas {
        const char* nom;
        CriteresHistoTP criteres;
        const char* attendu;
    };
    const Cas cas[] = {
        {"everything, each version once with its latest transfer", {stTout, {}, {}, 1, {}}, "E001@3,E002@2,E002@3,S001@1"},
        {"one transfer", {stTransfert, QStringLiteral("2"), QStringLiteral("0750002B"), 1, {}}, "E001@2,E002@2"},
        {"one establishment", {stEtablissement, QStringLiteral("0750003S"), {}, 0, {}}, "S001@1"},
        {"one account", {stCompteLiaison, QStringLiteral("990002"), QStringLiteral("0750002B"), 1, {}}, "E002@2,E002@3"},
        {"a reference with a quote", {stReference, QStringLiteral("D'ARC"), {}, 1, {}}, "E002@2,E002@3"},
        {"a pupil", {stEleve, QStringLiteral("00012"), {}, 1, {}}, "E001@3"},
        {"settled", {stSoldees, QStringLiteral("Oui"), {}, 1, {}}, "E001@3"},
        {"not settled", {stSoldees, QStringLiteral("Non"), {}, 1, {}}, "E002@2,E002@3,S001@1"},
        {"by transfer, newest first", {stTout, {}, {}, 0, {}}, "S001@1,E001@3,E002@3,E002@2"},
    };
    for (const Cas& c : cas) EXPECT_EQ(Numeros(dm.Lignes(c.criteres)).join(','), c.attendu) << c.nom;
    // An advanced selection on the transfer lists every line that matches, not the latest only.
    CriteresHistoTP avancee{stAvancee, {}, {}, 1, {}};
    avancee.conditions.push_back({2, qor::opComprisEntre, QStringLiteral("1"), QStringLiteral("2"), -1, -1});
    EXPECT_EQ(Numeros(dm.Lignes(avancee)).join(','), "E001@1,E001@2,E002@2,S001@1");
    avancee.conditions = {{3, qor::opEgal, QStringLiteral("D'ARC"), QString(), -1, -1}};
    Currency total;
    EXPECT_EQ(Numeros(dm.Lignes(avancee, &total)).join(','), "E002@2,E002@3");
    EXPECT_EQ(total, Currency::fromUnits(150));
    // The paged list reads the same rows.
    qor::db::PagedQuery& q = dm.OuvrirListe({stTout, {}, {}, 1, {}});
    q.SetPageSize(2);
    q.FetchAll();
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(q.Sum(QStringLiteral("MONTANT_TOTAL")), Currency::fromUnits(300));
}

TEST_F(Historique, KeptToTheUsersEstablishments) {
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (4711, 'gestion')");
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (4711, 'gestion')");
    Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (4711, '0750002B', 4711)");
    qor::TUser user(4711, QStringLiteral("gestion"));
    qor::SessionContext ctx = College();
    ctx.user = &user;
    TdmHistoCreancesTP restreint(*poste.dm, ctx);
    EXPECT_EQ(Numeros(restreint.Lignes({stTout, {}, {}, 1, {}})).join(','), "E001@3,E002@2,E002@3");
    EXPECT_EQ(restreint.RechercherListeEtabsTP().size(), 1u);
    EXPECT_FALSE(restreint.RechercherListeReferences(stReference).contains(QStringLiteral("SRH")));
    EXPECT_FALSE(restreint.RechercheCreanceTP(3).has_value());
    qor::TdmSelectionsAvancees valeurs;
    for (const auto& v : valeurs.ValeursCritere(restreint.Criteres()[3])) EXPECT_NE(v.valeur, "SRH");
    // The user's number is bound to the value lists, never written into them.
    for (const auto& c : restreint.Criteres()) EXPECT_FALSE(c.requeteValeurs.contains(QStringLiteral("4711")));
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
}

TEST_F(Historique, TheDetailOfAReceivable) {
    const auto d = dm.RechercheCreanceTP(2);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->montantTotal, Currency::fromUnits(80));  // the current version
    EXPECT_EQ(d->resteARealiser, Currency::fromUnits(60));
    EXPECT_EQ(d->origine, "Recette");
    const auto t = dm.RechercherVersionsCreance(2);
    ASSERT_EQ(t.size(), 2u);  // both versions' transfers, newest first
    EXPECT_EQ(t[0].numero, 3);
    EXPECT_EQ(t[1].montant, Currency::fromUnits(70));
    // None of its versions current: no detail.
    Sql("UPDATE VERSIONS_CREANCES SET ARCHIVE = 'O' WHERE CREANCE_ID = 2");
    EXPECT_FALSE(dm.RechercheCreanceTP(2).has_value());
}

// "Prélèvement automatique" is ticked for a pupil's school fees whose debtor consents to direct debit
// from a date not after the receivable's, in an establishment that collects by direct debit.
TEST_F(Historique, TheDirectDebitTickOfTheDetail) {
    Sql("DELETE FROM ELEVES");
    Sql("DELETE FROM DEBITEURS");
    Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, OK_POUR_PRELEVER, DEBUT_PRELEV) VALUES "
        "(1, '0750002B', 'O', '2018-01-01')");
    Sql("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, DEBITEUR_ID) VALUES (1, '0750002B', '00012', 1)");
    Sql("UPDATE CREANCES SET DATE_CREANCE = '2018-02-01' WHERE CREANCE_ID = 1");
    struct Cas {
        const char* nom;
        const char* prelevementEtab;  // the establishment's direct-debit switch
        const char* consentement;
        const char* debut;  // the debtor's first direct-debit date
        const char* etabEleve;
        bool coche;
    } cas[] = {
        {"consent before the receivable", "O", "O", "2018-01-01", "0750002B", true},
        {"consent from the receivable's date", "O", "O", "2018-02-01", "0750002B", true},
        {"consent after the receivable", "O", "O", "2018-03-01", "0750002B", false},
        {"no consent", "O", "N", "2018-01-01", "0750002B", false},
        {"pupil of another establishment", "O", "O", "2018-01-01", "0750003S", false},
        {"establishment without direct debit", "N", "O", "2018-01-01", "0750002B", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = '%1' WHERE ETABLISSEMENT_ID = '0750002B'")
                .arg(QString::fromLatin1(c.prelevementEtab)));
        Sql(QStringLiteral("UPDATE DEBITEURS SET OK_POUR_PRELEVER = '%1', DEBUT_PRELEV = '%2'")
                .arg(QString::fromLatin1(c.consentement), QString::fromLatin1(c.debut)));
        Sql(QStringLiteral("UPDATE CREANCES SET ETAB_ELEVE = '%1' WHERE CREANCE_ID = 1").arg(QString::fromLatin1(c.etabEleve)));
        const auto d = dm.RechercheCreanceTP(1);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->prelevement, c.coche);
    }
}

TEST_F(Historique, ThePrint) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_transfer_history";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    const auto texte = [](const std::unique_ptr<qor::report::Report>& etat) {
        QTemporaryDir dossier;
        const QString pdf = dossier.path() + QStringLiteral("/h.pdf");
        qor::report::writePdf(*etat->render(), pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("Paris");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    Currency total;
    const auto lignes = dm.Lignes({stReference, QStringLiteral("D'ARC"), {}, 1, {}}, &total);
    const QString simple = texte(CreerEtatHistoCreancesTP(entete, lignes, QStringLiteral("Référence : D'ARC"), false, total));
    EXPECT_TRUE(simple.contains(QStringLiteral("HISTORIQUE DES TRANSFERTS DE CREANCES"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("Référence : D'ARC"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("Total :"))) << simple.toStdString();
    CriteresHistoTP avancee{stAvancee, {}, {}, 1, {}};
    avancee.conditions = {{3, qor::opEgal, QStringLiteral("D'ARC"), QString(), -1, -1}};
    const QString av = texte(CreerEtatHistoCreancesTP(entete, dm.Lignes(avancee), dm.LibelleSelection(avancee.conditions),
                                                      true, total));
    EXPECT_TRUE(av.contains(QStringLiteral("Sélection avancée :"))) << av.toStdString();
    EXPECT_TRUE(av.contains(QStringLiteral("Référence"))) << av.toStdString();
}

}  // namespace
