// The verification report read back by pdftotext: every selected control's section in catalogue
// order under "VERIFICATION AU" and the working date, states and blocking labels, the "(1)", "(2)"
// and "(*)" notes, the shared section of controls 12 to 15 with an empty part for an unselected one,
// and one control's preview alone. A whole run writes nothing: every table's checksum is the same
// afterwards and no transaction is left open.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/closing/verification/tests/support_verification.h"
#include "ledrin/closing/verification/verification_report.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

class Rapport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qApp) {
            static int argc = 1;
            static char nom[] = "test_verification_report";
            static char* argv[] = {nom, nullptr};
            new QGuiApplication(argc, argv);
        }
        Preparer();
        // Two tolerated abnormal balances, a creditor 5151 that does not block, one line out of a journal.
        const long long a = Compte(QStringLiteral("4013"),
                                   Reference(QStringLiteral("4013"), {QStringLiteral("SNDEB"), QStringLiteral("SDEBT")}));
        const long long b = Compte(QStringLiteral("4014"),
                                   Reference(QStringLiteral("4014"), {QStringLiteral("SNDEB"), QStringLiteral("SCRDT")}));
        const long long t = Compte(QStringLiteral("5151"), Reference(QStringLiteral("5151"), {}, {QStringLiteral("TRESO")}));
        Ecriture(kCollege, "OC", {{a, "600", ""}, {b, "50", ""}, {t, "", "650"}});
    }
    // Runs every selected control as the wizard does.
    static void Executer(TdmAssistVerifPerio& dm, std::vector<TLignes>& lignes) {
        dm.DebuterVerification();
        for (TLignes& l : lignes)
            if (l.selection == QLatin1String("Oui")) l.verdict = dm.ExecuterControle(l.numero);
    }
    static QString Texte(const std::vector<LigneEtat>& lignes) {
        qor::TEntetePage entete = qor::TEntetePage::Lire(Connexion(), QString::fromLatin1(kCollege));
        entete.dateTravail = QDate(2018, 6, 15);
        entete.exercice = 2018;
        auto etat = CreerEtatVerification(entete, lignes);
        QTemporaryDir dossier;
        const QString pdf = dossier.path() + QStringLiteral("/verif.pdf");
        qor::report::writePdf(*etat->render(), pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished());
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
    Poste poste;
};

TEST_F(Rapport, TheFullReport) {
    TdmAssistVerifPerio dm(*poste.dm, Session());
    std::vector<TLignes> lignes = dm.InitialiserControles();
    lignes[13 - 1].selection = QStringLiteral("Non");
    lignes[4 - 1].selection = QStringLiteral("Non");
    Executer(dm, lignes);
    EXPECT_EQ(lignes[3 - 1].verdict, 2);
    EXPECT_EQ(lignes[9 - 1].verdict, 2);
    const QString s = Texte(LignesRapport(dm, lignes));
    EXPECT_TRUE(s.contains(QStringLiteral("VERIFICATION AU 15/06/2018"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("ETABLISSEMENT : COLLEGE VOLTAIRE PARIS")));
    EXPECT_TRUE(s.contains(QStringLiteral("EXERCICE 2018")));
    EXPECT_TRUE(s.contains(QStringLiteral("PAGE : 1")));
    // Sections in catalogue order; control 4 not selected has none.
    int position = -1;
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19}) {
        const int p = s.indexOf(TitreControle(n));
        EXPECT_GT(p, position) << n;
        position = p;
    }
    EXPECT_FALSE(s.contains(TitreControle(4)));
    EXPECT_FALSE(s.contains(TitreControle(13)));  // its part of the shared section is empty
    EXPECT_TRUE(s.contains(QStringLiteral("ANOMALIE(S) CONSTATEE(S)")));
    EXPECT_TRUE(s.contains(QStringLiteral("AUCUNE ANOMALIE CONSTATEE")));
    EXPECT_TRUE(s.contains(QStringLiteral("(1) 4013")));
    EXPECT_TRUE(s.contains(QStringLiteral("(2) 4014")));
    EXPECT_TRUE(s.contains(QStringLiteral("(1) Solde temporairement débiteur toléré")));
    EXPECT_TRUE(s.contains(QStringLiteral("(2) Solde temporairement créditeur toléré")));
    EXPECT_TRUE(s.contains(QStringLiteral("5151 * Nouveau solde du dernier avis d'opérations du trésor Principal")))
        << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("(*) Les anomalies constatées aux comptes 5151 et 585 ne sont pas bloquantes")));
    EXPECT_TRUE(s.contains(QStringLiteral("NON BLOQUANT AU COMPTE FINANCIER")));
    EXPECT_TRUE(s.contains(QStringLiteral("Le résultat et la CAF / IAF budgétaires ne peuvent être calculés ici.")));
    EXPECT_TRUE(s.contains(QStringLiteral("Débits classe 6 / Mandats admis 1ère section AUCUNE ANOMALIE CONSTATEE")));
}

TEST_F(Rapport, OneControlsPreview) {
    TdmAssistVerifPerio dm(*poste.dm, Session());
    std::vector<TLignes> lignes = dm.InitialiserControles();
    Executer(dm, lignes);
    const QString s = Texte(LignesRapport(dm, lignes, 3));
    EXPECT_TRUE(s.contains(TitreControle(3)));
    EXPECT_FALSE(s.contains(TitreControle(1)));
    EXPECT_FALSE(s.contains(TitreControle(9)));
    EXPECT_TRUE(s.contains(QStringLiteral("Solde anormalement débiteur")));
    EXPECT_TRUE(s.contains(QStringLiteral("(1) 4013 Compte 4013 600,00")) || s.contains(QStringLiteral("(1) 4013 Compte 4013 600.00")))
        << s.toStdString();
    // One of the four shared controls alone.
    const QString x = Texte(LignesRapport(dm, lignes, 14));
    EXPECT_TRUE(x.contains(TitreControle(14)));
    EXPECT_FALSE(x.contains(TitreControle(12)));
}

// Every control run, every section printed: the base is the same afterwards, and no transaction stays.
TEST_F(Rapport, ARunWritesNothing) {
    const auto sommes = [] {
        QStringList tables;
        {
            qor::db::Query q(&Connexion(), QStringLiteral("SHOW TABLES"));
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) tables << q.Fields(0).AsString();
        }
        qor::db::Query q(&Connexion(), QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", ")));
        q.Open();
        QStringList out;
        // The change journal of the multi-workstation protocol is the framework's own bookkeeping,
        // tidied by every transaction it opens, reads included.
        for (q.First(); !q.Eof(); q.Next())
            if (!q.Fields(0).AsString().endsWith(QLatin1String(".w_journal"), Qt::CaseInsensitive))
                out << q.Fields(0).AsString() + QLatin1Char('=') + q.Fields(1).AsString();
        return out;
    };
    const QStringList avant = sommes();
    ASSERT_GT(avant.size(), 100);
    TdmAssistVerifPerio dm(*poste.dm, Session());
    std::vector<TLignes> lignes = dm.InitialiserControles();
    for (TLignes& l : lignes) l.selection = QStringLiteral("Oui");
    Executer(dm, lignes);
    Texte(LignesRapport(dm, lignes));
    EXPECT_FALSE(poste.dm->InTransaction());
    const QStringList apres = sommes();
    QStringList changees;
    for (const QString& t : apres)
        if (!avant.contains(t)) changees << t;
    EXPECT_EQ(changees.join(QStringLiteral(", ")).toStdString(), "");
}

}  // namespace
