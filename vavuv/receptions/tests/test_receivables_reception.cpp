// The reception of the receivables: the refusals of the set and of the cash office's state as a
// table (each leaves the receivables as they were), what a receivable and its due dates become by
// origin, a second reception, the print of what is about to be received, and two workstations (a
// receipt entered on a receivable while the other receives the set).
#include <QProcess>
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/report.h"
#include "framework/tools.h"
#include "support_creances.h"
#include "support_gui.h"
#include "vavuv/receptions/receivables_reception.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// The tests share one pattern: zip a set into dossier, call recevoir(), then compare creances()
// with a snapshot taken earlier. Refusals come back as text, so a table of cases can compare them
// directly.
class ReceptionCreances : public CreancesBase {
  protected:
    // The whole reception as the wizard runs it; the refusal's text, empty when received.
    QString recevoir(TVavuv r = TVavuv()) {
        // A default TVavuv is the sign that the caller named no cash office, and the fixture's own
        // is used. A fresh data module is built at each call, so nothing from one reception
        // carries over to the next.
        if (!r.Courante()) r = regie();
        TdmAssistantReceptionCreances dm(*poste.dm, Contexte(), r, QString());
        try {
            // A refusal may come from the check or from the writing. Both calls stand in the same
            // try, so the caller sees the text and not which step gave it.
            dm.ControlerPage0(dossier.path());
            dm.Executer();
            return QString();
        } catch (const std::exception& e) {
            // The message is decoded as UTF-8, without which the accents in the expected French
            // texts would not match.
            return QString::fromUtf8(e.what());
        }
    }
    // Two receivables of different origins. The first keeps the defaults of CreanceJeu, which read
    // back as origin 2 and REPAS; the second has origin 1, CANT, 80 due and 20 collected. Their
    // order matters, because the refusals name rows from 1: creances[1] is "ligne 2".
    static JeuCreances deux() {
        JeuCreances j;
        CreanceJeu a;
        a.numero = QStringLiteral("2018200000001");
        CreanceJeu b;
        b.numero = QStringLiteral("2018100000002");
        b.origine = QStringLiteral("1");
        b.code = QStringLiteral("CANT");
        b.echeances = {EcheanceJeu{QStringLiteral("2"), QDate(2018, 4, 1), QStringLiteral("80"), QStringLiteral("20")}};
        j.creances = {a, b};
        return j;
    }
};

}  // namespace

// RefusOuverture is static and needs no set: the type of authorisation alone is changed here. Type
// 1, advances only, is refused, while 0 and 2 include receipts and give an empty text.
TEST_F(ReceptionCreances, AnAdvancesOnlyCashOfficeDoesNotOpenTheWizard) {
    TVavuv r = regie();
    r.typeHabilitation = 1;
    EXPECT_EQ(TdmAssistantReceptionCreances::RefusOuverture(r),
              QStringLiteral("La réception des créances est accessible uniquement pour une régie habilitée en recettes"));
    for (int type : {0, 2}) {
        r.typeHabilitation = type;
        EXPECT_TRUE(TdmAssistantReceptionCreances::RefusOuverture(r).isEmpty()) << type;
    }
}

TEST_F(ReceptionCreances, RefusalsLeaveTheReceivablesAsTheyWere) {
    ZipperCreances(deux(), dossier.path());
    // A successful reception first, so that "unchanged" is measured on real rows. On an empty
    // table a refusal that wiped everything would go unnoticed.
    ASSERT_EQ(recevoir(), QString());
    const QString avant = creances();
    ASSERT_FALSE(avant.isEmpty());
    struct Cas {
        const char* nom;
        // Each case spoils one thing in a set that is otherwise accepted, so the refusal can only
        // come from that change.
        std::function<void(JeuCreances&)> changer;
        QString attendu;  // the message, or its beginning when it ends with "*"
    };
    const QString m527 = QStringLiteral(
        "La situation des créances ne correspond pas à votre habilitation. Vous devez réceptionner la nouvelle habilitation.");
    // The two date cases stand around 10 January 2018. A situation of the 9th is earlier than the
    // current authorisation, one of the 11th calls for the new authorisation to be received first;
    // one day is enough either way, and the texts differ.
    const std::vector<Cas> cas{
        {"empty CADATE", [](JeuCreances& j) { j.situation = false; }, QStringLiteral("Ce transfert ne concerne pas l'établissement.")},
        {"other establishment", [](JeuCreances& j) { j.zcaetsn = QStringLiteral("0690001A"); },
         QStringLiteral("Ce transfert ne concerne pas l'établissement.")},
        {"other cash office", [](JeuCreances& j) { j.zcaregie = QStringLiteral("5413"); },
         QStringLiteral("Ce transfert ne concerne pas cette régie.")},
        {"a day before", [](JeuCreances& j) { j.zcadhab = QDate(2018, 1, 9); },
         QStringLiteral("La situation des créances ne correspond pas à votre habilitation. Situation antérieure à l'habilitation "
                        "en cours.")},
        {"a day after", [](JeuCreances& j) { j.zcadhab = QDate(2018, 1, 11); }, m527},
        {"unauthorised nature", [](JeuCreances& j) { j.creances[1].code = QStringLiteral("ANCIEN"); },
         QStringLiteral("Impossible de réceptionner les créances : La nature de recette ANCIEN n'est pas habilitée pour cette régie")},
        {"row of another establishment", [](JeuCreances& j) { j.creances[1].etsnum = QStringLiteral("0690001A"); },
         QStringLiteral("Fichier FCAREG.DBF, ligne 2, champ ETSNUM : *")},
        {"origin 6", [](JeuCreances& j) { j.creances[0].origine = QStringLiteral("6"); },
         QStringLiteral("Fichier FCAREG.DBF, ligne 1, champ CAORI : *")},
        {"no number", [](JeuCreances& j) { j.creances[0].numero.clear(); }, QStringLiteral("Fichier FCAREG.DBF, ligne 1, champ CANUM : *")},
        {"number twice", [](JeuCreances& j) { j.creances[1].numero = j.creances[0].numero; },
         QStringLiteral("Le transfert est refusé : le fichier FCAREG.DBF donne deux fois CANUM 2018200000001, lignes 1 "
                        "et 2.")},
        {"negative due", [](JeuCreances& j) { j.creances[0].echeances[0].debit = QStringLiteral("-5"); },
         QStringLiteral("Fichier FLCAREG.DBF, ligne 1, champ CADEBIT : *")},
        {"negative collected", [](JeuCreances& j) { j.creances[1].catcred = QStringLiteral("-1"); },
         QStringLiteral("Fichier FCAREG.DBF, ligne 2, champ CATCRED : *")},
        {"a receivable without due date", [](JeuCreances& j) { j.creances[1].echeances.clear(); },
         QStringLiteral("Le transfert est refusé : le document CANUM 2018100000002, C4CODE CANT du fichier FCAREG.DBF "
                        "n'a aucune ligne dans le fichier FLCAREG.DBF.")},
        {"a due date of no receivable sent",
         [](JeuCreances& j) {
             EcheanceJeu e;
             e.canum = QStringLiteral("2018200000009");
             j.creances[0].echeances.push_back(e);
         },
         QStringLiteral("Le transfert est refusé : la ligne 2 du fichier FLCAREG.DBF (CANUM 2018200000009, C4CODE REPAS) "
                        "n'a pas de document dans le fichier FCAREG.DBF.")},
        {"a file missing", [](JeuCreances& j) { j.sans << QStringLiteral("FLCAREG.DBF"); },
         QStringLiteral("Transfert incomplet, Consultez le journal de l'application.")},
    };
    // Each turn starts again from deux(), so a change made by one case can't reach the next.
    for (const Cas& c : cas) {
        JeuCreances j = deux();
        c.changer(j);
        ZipperCreances(j, dossier.path());
        const QString texte = recevoir();
        // A trailing star is cut off and the rest compared as a beginning: for "champ CANUM : *"
        // the file, the row and the field must match, while the reason after the colon is left
        // open.
        if (c.attendu.endsWith(QLatin1Char('*')))
            EXPECT_TRUE(texte.startsWith(c.attendu.chopped(1))) << c.nom << ": " << texte.toStdString();
        else
            EXPECT_EQ(texte, c.attendu) << c.nom;
        // Compared after each case and not once at the end, so a failure names the case that
        // changed the rows.
        EXPECT_EQ(creances(), avant) << c.nom;
    }
    // The count stays at 1, for the reception made before the table: a refused set leaves no line
    // in the log of receptions.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// The zips are built by a small Python script, since the usual helper writes only the files of a
// set. The script packs a complete, valid set and then one extra entry, so the extra entry alone
// explains the refusal.
TEST_F(ReceptionCreances, ZipsNoSenderWritesAreRefused) {
    ZipperCreances(deux(), dossier.path());
    ASSERT_EQ(recevoir(), QString());
    const QString avant = creances();
    QTemporaryDir fichiers;
    EcrireCreances(deux(), fichiers.path());
    // The script is left open: the line of the case and the closing of the zip are added in the
    // loop. Entries are stored under their bare names, as in an ordinary set.
    const QString ajouter = QStringLiteral(
        "import sys, zipfile, os\nz = zipfile.ZipFile(sys.argv[1], 'w')\nd = '%1'\n"
        "for f in os.listdir(d): z.write(os.path.join(d, f), f)\n").arg(fichiers.path());
    const struct {
        const char* nom;
        QString ligne;
    } cas[] = {{"climbing name", QStringLiteral("z.writestr('../x', 'x')\n")},
               {"absolute name", QStringLiteral("z.writestr('/tmp/x', 'x')\n")},
               {"another file", QStringLiteral("z.writestr('AUTRE.DBF', 'x')\n")}};
    for (const auto& c : cas) {
        // The former zip is removed first. If the script failed to write a new one, the reception
        // would then report a missing file and not pass on the zip of the case before.
        QFile::remove(QDir(dossier.path()).filePath(NomZipCreances()));
        ZipPython(dossier.path(), NomZipCreances(), ajouter + c.ligne + QStringLiteral("z.close()\n"));
        const QString texte = recevoir();
        EXPECT_TRUE(texte.contains(QStringLiteral("n'est pas un fichier du transfert"))) << c.nom << ": " << texte.toStdString();
        EXPECT_EQ(creances(), avant) << c.nom;
        // An entry named "../x" unpacked in a directory just under temp would appear as temp/x.
        // Its absence shows that the refusal comes before anything is written there.
        EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath(QStringLiteral("x")))) << c.nom;
    }
}

// The set is the zip of its exact name: a copy beside it is ignored, and a copy alone is no set.
TEST_F(ReceptionCreances, TheSetIsTakenByItsExactName) {
    ZipperCreances(deux(), dossier.path());
    const QDir d(dossier.path());
    // The last 4 characters, ".zip", give way to " (1).zip", the form a second download usually
    // takes.
    const QString copie = NomZipCreances().chopped(4) + QStringLiteral(" (1).zip");
    ASSERT_TRUE(QFile::copy(d.filePath(NomZipCreances()), d.filePath(copie)));
    ASSERT_EQ(recevoir(), QString());
    const QString recus = creances();
    EXPECT_FALSE(recus.isEmpty());
    // With the exact name gone, only the copy remains in the directory. The message is compared up
    // to the place it names, because the path changes at each run.
    ASSERT_TRUE(QFile::remove(d.filePath(NomZipCreances())));
    EXPECT_TRUE(recevoir().startsWith(QStringLiteral("Le fichier de transfert est introuvable en ")));
    EXPECT_EQ(creances(), recus);
}

// Three receivables go in one set, each following the rule of its origin, and are then read back
// as one string. The same zip is received a second time, and last comes a set with no receivable.
TEST_F(ReceptionCreances, AReceivableTakesItsDueDatesByOrigin) {
    JeuCreances j;
    // External receipts: the total due as sent and every due date.
    CreanceJeu ext;
    // The totals agree with the rows: 300 is three times 100, and 150 is 100 plus 50 collected.
    ext.numero = QStringLiteral("2018400000001");
    ext.origine = QStringLiteral("4");
    ext.catdeb = QStringLiteral("300");
    ext.catcred = QStringLiteral("150");
    ext.echeances = {EcheanceJeu{QStringLiteral("0"), QDate(2018, 3, 1), QStringLiteral("100"), QStringLiteral("100")},
                     EcheanceJeu{QStringLiteral("0"), QDate(2018, 4, 1), QStringLiteral("100"), QStringLiteral("50")},
                     EcheanceJeu{QStringLiteral("0"), QDate(2018, 5, 1), QStringLiteral("100"), QStringLiteral("0")}};
    // A receipt with two rows: one due date, from its first row.
    CreanceJeu rec;
    // 90 is the sum of the two rows, 60 and 30. The stored receivable must show 60 due and 10
    // collected, so the value sent in catdeb is not what is kept for this origin.
    rec.numero = QStringLiteral("2018200000002");
    rec.catdeb = QStringLiteral("90");
    rec.echeances = {EcheanceJeu{QStringLiteral("0"), QDate(2018, 2, 1), QStringLiteral("60"), QStringLiteral("10")},
                     EcheanceJeu{QStringLiteral("0"), QDate(2018, 2, 15), QStringLiteral("30"), QStringLiteral("0")}};
    // A town of 32 characters is kept on 30; an identical row twice is one due date.
    CreanceJeu eleve;
    eleve.numero = QStringLiteral("2018100000003");
    eleve.origine = QStringLiteral("1");
    eleve.code = QStringLiteral("CANT");
    eleve.ville = QStringLiteral("SAINT-GERMAIN-AU-MONT-D'OR-CEDEX");
    ASSERT_EQ(eleve.ville.size(), 32);
    // The two rows are alike in every value. The amount due must read 45 and not 90, with a single
    // due date.
    eleve.echeances = {EcheanceJeu{QStringLiteral("1"), QDate(2018, 1, 15), QStringLiteral("45"), QStringLiteral("0")},
                       EcheanceJeu{QStringLiteral("1"), QDate(2018, 1, 15), QStringLiteral("45"), QStringLiteral("0")}};
    // Sent in the order of origins 4, 2, 1 but expected in the order of their numbers, so the
    // comparison does not rest on the order of the file.
    j.creances = {ext, rec, eleve};
    ZipperCreances(j, dossier.path());
    ASSERT_EQ(recevoir(), QString());
    // Each receivable reads as number, origin, code, due, collected and town, followed by its due
    // dates. The town loses its last two letters, "EX", to fit in 30.
    EXPECT_EQ(creances(),
              QStringLiteral("2018100000003,1,CANT,45.0000,0.0000,SAINT-GERMAIN-AU-MONT-D'OR-CED,2018-01-15=45.0000 | "
                             "2018200000002,2,REPAS,60.0000,10.0000,LYON,2018-02-01=60.0000 | "
                             "2018400000001,4,REPAS,300.0000,150.0000,LYON,2018-03-01=100.0000,2018-04-01=100.0000,"
                             "2018-05-01=100.0000"));
    // Three columns run together: term 1, not used, nothing collected at the reception, which
    // gives "1N0.0000".
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(TRIMESTRE, UTILISEE, MONTANT_REALISE_RECU) FROM CREANCES_REGIES WHERE NUMERO = "
                                   "'2018100000003' AND VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("1N0.0000"));
    // Seven rows of due dates were sent, 3 + 2 + 2, and five are kept, 3 + 1 + 1. The log counts
    // what was stored, not what was in the file.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NB_CREANCES, '/', NB_ECHEANCES, '/', DATE_SITUATION) FROM RECEPTIONS_CREANCES_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("3/5/2018-06-14"));
    // The zip is left as it came: the same set again gives the same rows, with new identifiers.
    const QString ids = Texte(QStringLiteral("SELECT GROUP_CONCAT(CREANCE_VAVUV_ID) FROM CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
    // creances() shows no identifiers, so they are read apart. Equal text with different
    // identifiers means that the rows were replaced and not updated in place.
    const QString avant = creances();
    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(creances(), avant);
    EXPECT_NE(Texte(QStringLiteral("SELECT GROUP_CONCAT(CREANCE_VAVUV_ID) FROM CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), ids);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 2);
    // A set without a receivable empties the situation.
    ZipperCreances(JeuCreances(), dossier.path());
    // An empty set is a valid one, unlike a set with a file missing: it is received, and it
    // removes all the receivables of the cash office.
    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(creances(), QString());
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(ReceptionCreances, AWaitingReceiptOnAReceivableRefusesTheReception) {
    ZipperCreances(deux(), dossier.path());
    ASSERT_EQ(recevoir(), QString());
    RecetteEnAttente(Base(), QStringLiteral("2018200000001"));
    // The snapshot is taken after the receipt is entered, because the receipt itself changes the
    // collected amount of its receivable.
    const QString avant = creances();
    const QString attente = QStringLiteral(
        "Des recettes portant sur des créances sont en attente de validation de journée. Vous devez valider la journée avant de "
        "réceptionner les créances.");
    EXPECT_EQ(recevoir(), attente);
    EXPECT_EQ(creances(), avant);
    // Once its day is validated the set may come.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 1 WHERE OPERATION_VAVUV_ID = 993900"));
    EXPECT_EQ(recevoir(), QString());
}

// The print needs only the check of the page: Executer is not called, so what is printed comes
// from the set and not from stored receivables.
TEST_F(ReceptionCreances, APrintShowsWhatIsAboutToBeReceived) {
    ZipperCreances(deux(), dossier.path());
    TdmAssistantReceptionCreances dm(*poste.dm, Contexte(), regie(), QString());
    dm.ControlerPage0(dossier.path());
    auto rep = dm.Imprimer();
    const QString pdf = QDir(temp.path()).filePath(QStringLiteral("a.pdf"));
    rep->printToPdf(pdf);
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps each amount on the row of
    // its label.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("CREANCES EN ATTENTE AU 15/06/2018"))) << texte.toStdString();
    // One total for each nature of receipt, REPAS and CANT.
    EXPECT_EQ(texte.count(QStringLiteral("Total nature de recette")), 2) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("2018100000002"))) << texte.toStdString();
    // 100 + 100 due in all (each receivable's total, once), 100 + 60 to realise.
    const QString total = texte.mid(texte.indexOf(QStringLiteral("Total établissement")));
    // The search starts at the establishment's total, so the amounts of the rows above it can't
    // satisfy the test. The amount still to realise is 160: nothing collected on the first
    // receivable, and 80 less 20 on the second.
    EXPECT_TRUE(total.contains(qor::MontantToStr(Currency::fromUnits(200))) && total.contains(qor::MontantToStr(Currency::fromUnits(160)))) << total.toStdString();
    EXPECT_EQ(rep->documentName(), QStringLiteral("Creances en attente"));
    dm.NettoyerTravail();
}

// The same conflict in two timings. First the receipt is committed just before the writing starts;
// then it is still uncommitted when the reception reaches its lock. Both must end in a refusal
// with nothing replaced.
TEST_F(ReceptionCreances, AReceiptEnteredWhileTheOtherReceivesTheSetIsSeenInsideTheReception) {
    ZipperCreances(deux(), dossier.path());
    ASSERT_EQ(recevoir(), QString());
    const QString avant = creances();
    // The other workstation saves a receipt on a receivable between the page's check and the
    // replacement: the check made again inside the transaction finds it.
    Poste autre;
    TdmAssistantReceptionCreances dm(*poste.dm, Contexte(), regie(), QString());
    dm.ControlerPage0(dossier.path());
    // The hook runs inside Executer, after the check of the page has already passed. The receipt
    // is committed on the other connection, so the reception's own connection can see it.
    dm.SetAvantEcriture([&] {
        qor::TransactionGuard t(*autre.dm);
        RecetteEnAttente(autre.dm->MyConnection(), QStringLiteral("2018200000001"));
        t.Commit();
    });
    // A replacement gives new identifiers, so equal identifiers prove that nothing was replaced.
    // The text of creances() can't serve for this, as the receipt changes it.
    const auto ids = [] {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CREANCE_VAVUV_ID ORDER BY NUMERO) FROM CREANCES_REGIES WHERE VAVUV_ID = %1")
                         .arg(kRegie));
    };
    const QString idsAvant = ids();
    EXPECT_THROW(dm.Executer(), ERefusReception);
    EXPECT_EQ(ids(), idsAvant);  // nothing replaced: the receipt's 10 stays on its receivable
    EXPECT_TRUE(creances().contains(QStringLiteral("2018200000001,2,REPAS,100.0000,10.0000"))) << creances().toStdString();
    EXPECT_NE(creances(), avant);

    // A receipt still being saved holds its receivable: the reception waits for it, then finds it.
    Sql(QStringLiteral("DELETE FROM LIGNES_RECETTES_REGIES WHERE RECETTE_VAVUV_ID = 993900"));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = 993900"));
    Sql(QStringLiteral("DELETE FROM TYPE_OP_REG WHERE OPERATION_VAVUV_ID = 993900"));
    Sql(QStringLiteral("DELETE FROM OPERATIONS_REGIES WHERE OPERATION_VAVUV_ID = 993900"));
    // Deleting the receipt does not lower what it had added to the receivable, so the collected
    // amount is set back to the one that was received.
    Sql(QStringLiteral("UPDATE CREANCES_REGIES SET MONTANT_REALISE = MONTANT_REALISE_RECU, UTILISEE = 'N' WHERE VAVUV_ID = %1").arg(kRegie));
    const QString propre = creances();
    // A third connection watches the locks: one of the other two is held by the open receipt, and
    // the other is blocked in the reception.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    TdmAssistantReceptionCreances dm2(*poste.dm, Contexte(), regie(), QString());
    // The check runs before the receipt is begun, so it finds nothing waiting and the refusal has
    // to come from Executer.
    dm2.ControlerPage0(dossier.path());
    // Held by pointer so that the transaction stays open past the start of the thread and ends at
    // a chosen point.
    auto saisie = std::make_unique<qor::TransactionGuard>(*autre.dm);
    RecetteEnAttente(autre.dm->MyConnection(), QStringLiteral("2018100000002"), 993950);
    // Read before the thread starts, since from then on that connection belongs to the thread.
    const unsigned long connexion = poste.dm->MyConnection().ConnectionId();
    // Three outcomes stay apart: this text if the thread stored nothing, an empty string if the
    // set was received, the message if it was refused.
    QString resultat = QStringLiteral("(rien)");
    // The exception is caught inside the thread, because one that leaves a std::thread ends the
    // whole program.
    std::thread reception([&] {
        try {
            dm2.Executer();
            resultat.clear();
        } catch (const std::exception& e) {
            resultat = QString::fromUtf8(e.what());
        }
    });
    // The commit must wait until the reception is seen blocked on its SELECT ... FOR UPDATE, or
    // the two would not really overlap. EXPECT and not ASSERT: returning here with the thread
    // still running would end the program.
    EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, connexion, QStringLiteral("SELECT % FOR UPDATE")));
    saisie->Commit();
    saisie.reset();
    // resultat is written by the thread, so it may be read only after the join.
    reception.join();
    EXPECT_TRUE(resultat.startsWith(QStringLiteral("Des recettes portant sur des créances"))) << resultat.toStdString();
    EXPECT_NE(creances(), propre);  // the receipt's collected amount, nothing replaced
    // The 20 received with the set and the 10 of the receipt give 30 collected.
    EXPECT_TRUE(creances().contains(QStringLiteral("2018100000002,1,CANT,80.0000,30.0000"))) << creances().toStdString();
}

TEST_F(ReceptionCreances, ASetOfManyReceivablesIsReceivedWhole) {
    // More rows than one statement carries: every receivable with all its due dates.
    JeuCreances j;
    // The counter is padded to 8 digits after "20184", so every number is distinct and has the
    // usual 13 characters: the first is 2018400000000, the last 2018400000069.
    for (int i = 0; i < 70; ++i) {
        CreanceJeu c;
        c.numero = QStringLiteral("20184%1").arg(i, 8, 10, QLatin1Char('0'));
        c.origine = QStringLiteral("4");
        c.catdeb = QStringLiteral("300");
        c.echeances = {EcheanceJeu{QStringLiteral("0"), QDate(2018, 3, 1), QStringLiteral("100"), QStringLiteral("0")},
                       EcheanceJeu{QStringLiteral("0"), QDate(2018, 4, 1), QStringLiteral("100"), QStringLiteral("0")},
                       EcheanceJeu{QStringLiteral("0"), QDate(2018, 5, 1), QStringLiteral("100"), QStringLiteral("0")}};
        j.creances.push_back(c);
    }
    ZipperCreances(j, dossier.path());
    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 70);
    // Sorting the groups by size and keeping one gives the smallest number of due dates on a
    // receivable. The join leaves out a receivable that has none, so the total of 210, 70 times 3,
    // is checked as well.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCES_CREANCES_REGIES E JOIN CREANCES_REGIES C ON C.CREANCE_VAVUV_ID = "
                                    "E.CREANCE_VAVUV_ID WHERE C.VAVUV_ID = %1 GROUP BY C.CREANCE_VAVUV_ID ORDER BY COUNT(*) LIMIT 1")
                         .arg(kRegie)),
              3);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCES_CREANCES_REGIES E JOIN CREANCES_REGIES C ON C.CREANCE_VAVUV_ID = "
                                    "E.CREANCE_VAVUV_ID WHERE C.VAVUV_ID = %1").arg(kRegie)),
              210);
}
