// The transfer of the external receipts' validation result: FACTURESR and QORR as another dBase reader
// reads them (accepted rows then refused ones, a credit note, the refusal comment only for motive
// "A", "R" for a receipt refused on reception), the numbering and marking, a redo, and the failures
// that leave neither file nor register row: a conflict at commit, a cancel, two transfers at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/exceptions.h"
#include "framework/tools.h"
#include "ledrin/budget_exchange/external_receipts/external_receipts_transfer.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmTessalyTransfert;

namespace {

QString executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The files of the folder as dbfread reads them: each field's definition, then each record (REDATE
// checked apart, it is the server's date).
QString lireDbf(const QString& dossier, const QString& fichier) {
    return executer("/usr/bin/python3",
                    {"-c",
                     "import sys, datetime, dbfread\n"
                     "t = dbfread.DBF(sys.argv[1] + '/' + sys.argv[2])\n"
                     "print(' '.join('%s:%s%d.%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))\n"
                     "for r in t:\n"
                     "    print('|'.join('date' if isinstance(v, datetime.date) else str(v).strip() for v in r.values()))\n",
                     dossier, fichier});
}

long long prochain = 660000;

void recette(const char* facture, long long avoir, const char* etat, const char* rejet, const char* commentaire,
             const char* montant, bool validee = true) {
    const long long op = ++prochain;
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, REFECRIT, MONTANT, "
                       "ETAT_ECRITURE, REJET, COMMENTAIRE_REJET, DATE_VALIDATION, COMPTE_LIAISON_ID) VALUES (%1, '0750002B', "
                       "'RE', 'RECETTE   12        0033', %2, '%3', '%4', '%5', %6, %7)")
            .arg(op)
            .arg(QString::fromLatin1(montant), QString::fromLatin1(etat), QString::fromLatin1(rejet),
                 QString::fromUtf8(commentaire), validee ? QStringLiteral("'2018-06-10'") : QStringLiteral("NULL"))
            .arg(Compte("4111")));
    Sql(QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
                       "ETABLISSEMENT_ID, EXERCICE, AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, MONTANT, DEBITEUR) "
                       "VALUES (%1, '%2', %3, '0750002B', 2018, %4, 'FC', 'D1', 'ACT1', '7061', %5, 'DUPONT %2')")
            .arg(++prochain)
            .arg(QString::fromLatin1(facture))
            .arg(op)
            .arg(avoir)
            .arg(QString::fromLatin1(montant)));
}

class Tessaly : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM TRANSFERTS_REC_EXT");
        CreerCompte("4111");
        recette("F001", 0, "OK", "", "vu", "100");
        recette("F001", 7, "OK", "", "", "30");
        recette("F002", 0, "RC", "A", "Erreur de tarif", "40");
        recette("F003", 0, "RA", "D", "dépassement", "50");
        recette("F004", 0, "", "", "", "60");           // waiting for the accountant
        recette("F005", 0, "OK", "", "", "70", false);  // decided, not validated
    }
    long long transferts() { return Entier("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT"); }
    long long marquees() { return Entier("SELECT COUNT(*) FROM RECETTES_EXT_RECEPTIONNEES WHERE TRANSFERT_REC_EXT_ID IS NOT NULL"); }
    QStringList fichiers(const QTemporaryDir& d) { return QDir(d.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dossier;
    Poste poste;
};

}  // namespace

TEST_F(Tessaly, FilesNumberingMarkingAndRedo) {
    TdmTessalyTransfert dm(*poste.dm, College());
    ASSERT_TRUE(dm.OuvrirEdition(-1));
    EXPECT_EQ(dm.Acceptees().size(), 2u);
    EXPECT_EQ(dm.Refusees().size(), 2u);
    EXPECT_EQ(dm.Acceptees()[1].montant, -qor::Currency::fromUnits(30));  // the credit note counts negatively
    EXPECT_EQ(dm.Terminer(dossier.path(), -1), 1);
    EXPECT_EQ(fichiers(dossier), (QStringList{"FACTURESR.DBF", "QORR.DBF"}));
    EXPECT_EQ(lireDbf(dossier.path(), "QORR.DBF").toStdString(), "XETSNUM:C8.0 XEANEX:N4.0 XENDK:N4.0\n0750002B|2018|1\n");
    EXPECT_EQ(lireDbf(dossier.path(), "FACTURESR.DBF").toStdString(),
              "ETSNUM:C8.0 FACTN:C13.0 AVOIR:N5.0 REDATE:D8.0 SERVICE:C6.0 DOMAINE:C6.0 ACTIVITE:C9.0 COMPTE7:C10.0 "
              "COMPTE4:C10.0 BORD:C4.0 ORDRE:C5.0 ADMIS:C1.0 MREFUS:C1.0 CREFUS:C30.0\n"
              "0750002B|F001|0|date|FC|D1|ACT1|7061|4111|12|0033|A||vu\n"
              "0750002B|F001|7|date|FC|D1|ACT1|7061|4111|12|0033|A||\n"
              "0750002B|F002|0|date|FC|D1|ACT1|7061|4111|12|0033|R|A|Erreur de tarif\n"
              "0750002B|F003|0|date|FC|D1|ACT1|7061|4111|12|0033|R|D|\n");
    EXPECT_EQ(Texte("SELECT CONCAT(NUMERO, ' ', DATE_TRANSFERT) FROM TRANSFERTS_REC_EXT"), QStringLiteral("1 2018-06-15"));
    EXPECT_EQ(marquees(), 4);

    // Nothing more to send; the redo writes the same receipts under the same number, marks nothing new.
    EXPECT_FALSE(dm.OuvrirEdition(-1));
    const long long id = Entier("SELECT TRANSFERT_REC_EXT_ID FROM TRANSFERTS_REC_EXT");
    QTemporaryDir autre;
    ASSERT_TRUE(dm.OuvrirEdition(id));
    EXPECT_EQ(dm.Terminer(autre.path(), id), 1);
    EXPECT_EQ(lireDbf(autre.path(), "FACTURESR.DBF"), lireDbf(dossier.path(), "FACTURESR.DBF"));
    EXPECT_EQ(transferts(), 1);

    // The next transfer of the establishment is number 2.
    recette("F006", 0, "OK", "", "", "10");
    ASSERT_TRUE(dm.OuvrirEdition(-1));
    EXPECT_EQ(dm.Terminer(autre.path(), -1), 2);
}

// A change by another user to a receipt of the selection refuses the commit: no register row, no
// receipt marked, neither file nor temporary file in the folder, which keeps what it held.
TEST_F(Tessaly, AFailureAtCommitLeavesNoFileAndNoRegisterRow) {
    QFile ancien(dossier.filePath("QORR.DBF"));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien");
    ancien.close();
    TdmTessalyTransfert dm(*poste.dm, College());
    ASSERT_TRUE(dm.OuvrirEdition(-1));
    Sql("UPDATE RECETTES_EXT_RECEPTIONNEES SET DEBITEUR = 'AUTRE' WHERE FACTURE = 'F002'");
    EXPECT_THROW(dm.Terminer(dossier.path(), -1), qor::EQorError);
    EXPECT_FALSE(dm.EditionOuverte());
    EXPECT_EQ(transferts(), 0);
    EXPECT_EQ(marquees(), 0);
    EXPECT_EQ(fichiers(dossier), QStringList{"QORR.DBF"});
    ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
    EXPECT_EQ(ancien.readAll(), QByteArray("ancien"));
}

// Committed, the second file cannot take its name (a folder holds it): the first keeps its previous
// content, so the folder never holds a new list of receipts with an old header; the user is told the
// transfer is recorded and is to be done again.
TEST_F(Tessaly, TheTwoFilesTakeTheirNamesTogetherOrNeither) {
    QFile ancien(dossier.filePath("FACTURESR.DBF"));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien");
    ancien.close();
    ASSERT_TRUE(QDir(dossier.path()).mkpath("QORR.DBF/x"));
    TdmTessalyTransfert dm(*poste.dm, College());
    ASSERT_TRUE(dm.OuvrirEdition(-1));
    try {
        dm.Terminer(dossier.path(), -1);
        FAIL() << "the files were put in place";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le transfert n° 1 est enregistré mais le fichier QORR.DBF n'a pu être écrit "
                                              "dans %1 : refaites ce transfert.")
                                   .arg(dossier.path()));
    }
    EXPECT_EQ(fichiers(dossier), QStringList{"FACTURESR.DBF"});
    ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
    EXPECT_EQ(ancien.readAll(), QByteArray("ancien"));
    EXPECT_EQ(transferts(), 1);
    EXPECT_EQ(marquees(), 4);
}

// Cancelling after the print, or leaving the module with the edition open, stores nothing.
TEST_F(Tessaly, CancellingLeavesNothing) {
    {
        TdmTessalyTransfert dm(*poste.dm, College());
        ASSERT_TRUE(dm.OuvrirEdition(-1));
        dm.AbandonnerEdition();
        EXPECT_THROW(dm.Terminer(dossier.path(), -1), qor::EQorError);
        ASSERT_TRUE(dm.OuvrirEdition(-1));
    }
    EXPECT_EQ(transferts(), 0);
    EXPECT_EQ(marquees(), 0);
    EXPECT_TRUE(fichiers(dossier).isEmpty());
}

// Two users transfer at once: the one who finishes second fails and writes nothing.
TEST_F(Tessaly, TwoTransfersAtOnceOneFails) {
    Poste autre;
    QTemporaryDir dossierAutre;
    TdmTessalyTransfert premier(*poste.dm, College()), second(*autre.dm, College());
    ASSERT_TRUE(premier.OuvrirEdition(-1));
    ASSERT_TRUE(second.OuvrirEdition(-1));
    EXPECT_EQ(second.Terminer(dossierAutre.path(), -1), 1);
    EXPECT_ANY_THROW(premier.Terminer(dossier.path(), -1));
    EXPECT_TRUE(fichiers(dossier).isEmpty());
    EXPECT_EQ(transferts(), 1);
    EXPECT_EQ(marquees(), 4);
}

// The accompanying list: accepted part with the credit note unsigned and the total lowered by it, then
// the refused part; accepted only: the refused part says there is none.
TEST_F(Tessaly, AccompanyingList) {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    TdmTessalyTransfert dm(*poste.dm, College());
    dm.SelectionnerRecettes(-1);
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.exercice = 2018;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.dateTravail = QDate(2018, 6, 15);
    const auto texte = [&](qor::report::Report& r) {
        r.printToPdf(dossier.filePath("liste.pdf"));
        return executer("pdftotext", {"-layout", dossier.filePath("liste.pdf"), "-"});
    };
    auto etat = qor::ledrin::budget_exchange::CreerEtatTessaly(dm.Acceptees(), dm.Refusees(), QLatin1Char('T'), 0, {}, entete);
    const QString t = texte(*etat);
    for (const QString& attendu :
         {QStringLiteral("LISTE DES RECETTES EXTERNES ACCEPTEES EN ATTENTE DE TRANSFERT AU 15/06/2018"),
          QStringLiteral("LISTE DES RECETTES EXTERNES REFUSEES EN ATTENTE DE TRANSFERT AU 15/06/2018"),
          QStringLiteral("Total général"), qor::MontantToStr(qor::Currency::fromUnits(70)), QStringLiteral("Erreur de tarif"),
          QStringLiteral("DUPONT F003")})
        EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(qor::MontantToStr(-qor::Currency::fromUnits(30)))) << t.toStdString();

    dm.SetFiltre(QLatin1Char('A'));
    dm.SelectionnerRecettes(-1);
    auto acceptees = qor::ledrin::budget_exchange::CreerEtatTessaly(dm.Acceptees(), dm.Refusees(), QLatin1Char('A'), 0, {}, entete);
    const QString a = texte(*acceptees);
    EXPECT_TRUE(a.contains("ACCEPTEES")) << a.toStdString();
    EXPECT_FALSE(a.contains("REFUSEES")) << a.toStdString();
    // Both parts asked, no refused receipt: its part says so.
    auto sansRefus = qor::ledrin::budget_exchange::CreerEtatTessaly(dm.Acceptees(), {}, QLatin1Char('T'), 0, {}, entete);
    EXPECT_TRUE(texte(*sansRefus).contains("Pas de recette externe refusée"));
}
