// The cash office's general journal: editions numbered from 1 with their carried-forward amount and
// totals (pdftotext), a preview closed unprinted that writes nothing, the edition date that refuses
// "Editer" but not "Rééditer", read-only access, two editions at once, every line listed (one whose
// account has no nomenclature row too), and the list's XML (xmllint) and dBase (dbfread) extractions.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/document.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"

using namespace journees_test;

namespace {

// Validates small days of receipts and expenses, edits journals over them and compares the tables,
// the printed text and the extracted files. The print callback handed to an edition decides its
// fate: imprimer() renders the report and keeps its text in the fixture, while fermer() does
// nothing and so leaves the edition unprinted. Operations have to be validated into a day before
// an edition can take them, which is why valider() comes before editer(). The counts of waiting
// operations and the list of journals then show what an edition attached or left alone.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

// Returns the standard output followed by the error output, so a tool's complaints show up in the
// compared text. The wait is limited to 20 seconds. A programme that cannot start also yields an
// empty text, and the expectation on the wait is what stops that from passing for a silent
// success.
QString sortie(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(20000)) << programme.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

class Journal : public Validation {
  protected:
    QString imprime;  // the text of the last print
    // The callback captures the fixture and overwrites its text at each print, so a test must copy
    // or check one journal's text before editing the next.
    TApercu imprimer() {
        return [this](qor::report::Report& r) {
            EXPECT_EQ(r.render()->cutTexts(), QStringList()) << "every title whole";
            imprime = depenses_test::TexteDuPdf(r);
        };
    }
    static TApercu fermer() {
        return [](qor::report::Report&) {};
    }
    // A new module is built for each edition, so nothing held in memory carries over and the
    // numbering and totals have to come from the database. The first argument is the right to
    // write.
    TResultatEdition editer(const TApercu& apercu) {
        TdmJournal j(*poste.dm, Contexte(), regie());
        return j.Editer(true, apercu);
    }
    // Counts only operations already in a validated day. A receipt still waiting for its day has
    // no JOURNEE_ID and does not appear.
    static long long enAttenteDeJournal() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NOT NULL AND "
                                     "JOURNAL_GENERAL_VAVUV_ID IS NULL").arg(kRegie));
    }
    // Gives for example "1=100,2=50". Without a journal GROUP_CONCAT returns NULL, which the tests
    // compare with an empty string.
    static QString journaux() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO_JOURNAL, '=', TOTAL * 1e0) ORDER BY NUMERO_JOURNAL) FROM "
                                    "JOURNAUX_GENERAUX_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
    }
    static QString simplifie(const QString& t) { return t.simplified(); }
};

}  // namespace

TEST_F(Journal, EditionsNumberOnAndCarryTheEarlierTotalsForward) {
    recette({{kRepas, "60"}, {kDivers, "40"}});
    valider();
    const TResultatEdition premier = editer(imprimer());
    ASSERT_EQ(premier.issue, TIssueEdition::Imprime);
    EXPECT_EQ(premier.numero, 1);
    EXPECT_EQ(premier.total, M("100"));
    const QString un = simplifie(imprime);
    EXPECT_TRUE(un.contains(QStringLiteral("JOURNAL GENERAL N° 1 AU 15/06/2018"))) << un.toStdString();
    // The first journal has nothing before it, so no carried-forward line is printed at all, not
    // even one at zero.
    EXPECT_FALSE(un.contains(QStringLiteral("Report")));
    EXPECT_TRUE(un.contains(QStringLiteral("Totaux débit 100.00"))) << un.toStdString();
    EXPECT_TRUE(un.contains(QStringLiteral("1.1 5112"))) << un.toStdString();
    EXPECT_EQ(enAttenteDeJournal(), 0);

    RecevoirAvance(*poste.dm, 100);  // an operation without entry: attached all the same
    // Journal 2 totals 30 + 20 = 50. The advance of 100 has no entry, so it is attached without
    // adding to the total.
    depense({{kFourn, "30"}, {kLivres, "20"}});
    valider();
    ASSERT_EQ(editer(imprimer()).issue, TIssueEdition::Imprime);
    recette({{kRepas, "7"}});
    valider();
    const TResultatEdition troisieme = editer(imprimer());
    ASSERT_EQ(troisieme.issue, TIssueEdition::Imprime);
    EXPECT_EQ(journaux(), QStringLiteral("1=100,2=50,3=7"));
    const QString trois = simplifie(imprime);
    // The earlier journals give 100 + 50 = 150, and the receipt of 7 brings the totals to 157.
    // Debit and credit must agree on both lines.
    EXPECT_TRUE(trois.contains(QStringLiteral("Report débit 150.00"))) << trois.toStdString();
    EXPECT_TRUE(trois.contains(QStringLiteral("Report crédit 150.00")));
    EXPECT_TRUE(trois.contains(QStringLiteral("Totaux débit 157.00")));
    EXPECT_TRUE(trois.contains(QStringLiteral("Totaux crédit 157.00")));
    // The expense's nature line names its supplier, its means line the indented nature.
    TdmJournal j(*poste.dm, Contexte(), regie());
    // Among three journals index 1 is number 2 whichever way the list is sorted.
    const auto deux = j.Lignes(TLignes::Journal, j.Journaux()[1].id);
    ASSERT_EQ(deux.size(), 3u);
    EXPECT_EQ(deux[0].Texte(19), QStringLiteral("PAPETERIE MARTIN"));
    EXPECT_EQ(deux[1].Texte(19), QString(19, QLatin1Char(' ')) + QStringLiteral("Fournitures"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Journal, APreviewClosedUnprintedWritesNothingAndADatedJournalRefusesEditerOnly) {
    recette({{kRepas, "10"}});
    valider();
    // After an unprinted preview the transaction must be closed, no journal kept, and the
    // operation still waiting so that the next edition can take it.
    EXPECT_EQ(editer(fermer()).issue, TIssueEdition::NonImprime);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(journaux(), QString());
    EXPECT_EQ(enAttenteDeJournal(), 1);

    ASSERT_EQ(editer(imprimer()).issue, TIssueEdition::Imprime);
    recette({{kRepas, "5"}});
    valider();
    // The working day is 15 June, so an existing journal dated 16 June is later than the one about
    // to be made, and the edition is refused.
    Sql(QStringLiteral("UPDATE JOURNAUX_GENERAUX_REGIES SET DATE_EDITION = '2018-06-16 08:00:00' WHERE VAVUV_ID = %1").arg(kRegie));
    // Emptied so that the count below covers this refusal's message alone.
    boite.Clear();
    EXPECT_EQ(editer(imprimer()).issue, TIssueEdition::DateEdition);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text.left(30), poste.dm->GetMessageTexte(586).left(30));
    // Re-edition writes nothing and works for a read-only user, who cannot edit.
    TdmJournal j(*poste.dm, Contexte(), regie());
    // The later edition date is still in place, so getting Refuse instead of DateEdition shows
    // that the access right is tested first.
    EXPECT_EQ(j.Editer(false, imprimer()).issue, TIssueEdition::Refuse);
    // Cleared so that the text checked next can only come from the re-edition.
    imprime.clear();
    const QString avant = journaux();
    EXPECT_TRUE(j.ReEditer(j.Journaux()[0].id, imprimer()));
    EXPECT_TRUE(simplifie(imprime).contains(QStringLiteral("JOURNAL GENERAL N° 1")));
    EXPECT_EQ(journaux(), avant);
    EXPECT_EQ(enAttenteDeJournal(), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Journal, TwoEditionsAtOnceMakeOneJournalAndTheSecondIsTold) {
    recette({{kRepas, "10"}});
    valider();
    Poste autre;
    TdmJournal premier(*poste.dm, Contexte(), regie()), second(*autre.dm, Contexte(), regie());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    TResultatEdition deuxieme;
    std::thread t;
    // The hook runs when the first edition is about to write. It starts the second edition on
    // another connection and waits until the server shows that connection blocked on the cash
    // office's row. It must not join the thread there: the second edition waits for a lock that
    // the first releases only after the hook has returned.
    premier.SetAvantEcriture([&] {
        t = std::thread([&] { deuxieme = second.Editer(true, [](qor::report::Report&) {}); });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT VAVUV_ID FROM REGIES%")));
    });
    const TResultatEdition un = premier.Editer(true, imprimer());
    // The join comes before deuxieme is read, since the other thread writes it. Once unblocked,
    // the second edition finds the only operation already taken and reports that there is none.
    t.join();
    EXPECT_EQ(un.issue, TIssueEdition::Imprime);
    EXPECT_EQ(deuxieme.issue, TIssueEdition::AucuneOperation);
    EXPECT_EQ(journaux(), QStringLiteral("1=10"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Journal, EveryLineIsListedAndExtractedAsXmlAndDbase) {
    RecevoirAvance(*poste.dm, 100);
    recette({{kRepas, "60"}, {kDivers, "40"}});
    depense({{kFourn, "30"}});
    valider();
    ASSERT_EQ(editer(imprimer()).issue, TIssueEdition::Imprime);
    // An account without a nomenclature row still has its lines listed, with an empty label.
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET NUMERO = 4999 WHERE VAVUV_COMPTE_ID = %1").arg(Compte(471)));
    TdmJournal j(*poste.dm, Contexte(), regie());
    const auto lignes = j.Liste(TSelection::Tout);
    // The two receipt natures and the expense make three entries of two lines each, hence six
    // lines. The advance adds none.
    ASSERT_EQ(lignes.size(), 6u);
    EXPECT_EQ(lignes[0].compte, QStringLiteral("5112"));
    EXPECT_EQ(lignes[1].compte, QStringLiteral("4999"));
    EXPECT_EQ(lignes[1].intitule, QString());
    // Account 531 appears only on the credit side, for the expense, so the debit selection is
    // empty. The amount selection looks at both sides: 60 is found once as a debit and once as a
    // credit.
    EXPECT_EQ(j.Liste(TSelection::CompteDebit, Compte(531)).size(), 0u);
    EXPECT_EQ(j.Liste(TSelection::CompteCredit, Compte(531)).size(), 1u);
    EXPECT_EQ(j.Liste(TSelection::Montant, QVariant::fromValue(M("60"))).size(), 2u);
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET NUMERO = 471 WHERE VAVUV_COMPTE_ID = %1").arg(Compte(471)));

    QTemporaryDir dossier;
    const QString xml = dossier.filePath(QStringLiteral("journaux.xml"));
    j.ExtraireXml(xml, j.Liste(TSelection::Tout));
    // With --noout xmllint prints nothing for a well-formed file, so any text here is an error.
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml}), QString());
    const auto compter = [&](const char* chemin) {
        return sortie(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(%1)").arg(QLatin1String(chemin)), xml})
            .trimmed();
    };
    EXPECT_EQ(compter("/EXTRACTION_QOR/JOURNAUX_GENERAUX/JOURNAL"), QStringLiteral("1"));
    EXPECT_EQ(compter("//JOURNAL/ECRITURES/ECRITURE"), QStringLiteral("3"));
    EXPECT_EQ(compter("//ECRITURE/LIGNE_ECRITURE"), QStringLiteral("6"));
    // Entry 3 is the expense, and its first line is on account 600. The same line is looked for in
    // the dBase file below.
    EXPECT_EQ(compter("//ECRITURE[@NUMERO_ECRITURE='3']/LIGNE_ECRITURE[@NUMERO_LIGNE='1'][COMPTE='600']"), QStringLiteral("1"));

    const QString dbf = dossier.filePath(QStringLiteral("journaux.dbf"));
    j.ExtraireDbf(dbf, j.Liste(TSelection::Tout));
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // An independent reader opens the file. It prints the field count and names on the first line,
    // then one line per record starting with R, so each record follows a line break and can be
    // counted by it.
    const QString lu = sortie(python, {QStringLiteral("-c"),
                                       QStringLiteral("import dbfread, sys\n"
                                                      "t = dbfread.DBF(sys.argv[1], load=True)\n"
                                                      "print(len(t.fields), ' '.join(f.name for f in t.fields))\n"
                                                      "for r in t.records: print('R', r['NUMERO'], r['ECRITURE'], r['LIGNE'], r['COMPTE'], "
                                                      "r['DEBIT'], r['CREDIT'])\n"),
                                       dbf});
    EXPECT_TRUE(lu.startsWith(QStringLiteral("10 ETABLIS EXERCICE NUMERO DATE ECRITURE LIGNE COMPTE REFERENCE DEBIT CREDIT")))
        << lu.toStdString();
    EXPECT_EQ(lu.count(QStringLiteral("\nR ")), 6) << lu.toStdString();
    // The unused side is stored blank and read back as None, not as a zero amount.
    EXPECT_TRUE(lu.contains(QStringLiteral("R 1 3 1 600 30.0 None"))) << lu.toStdString();
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Journal, AClosedDayNeverChangesAfterLaterDaysAndAJournalEdition) {
    recette({{kRepas, "60"}, {kDivers, "40"}});
    RecevoirAvance(*poste.dm, 100);
    depense({{kFourn, "30"}});
    valider();
    // Rebuilds day 1 line by line: entry and line numbers, account, amounts and date. COALESCE is
    // needed because an entry line has one side NULL, which would make CONCAT NULL and drop the
    // line from the comparison without notice.
    const auto jour = [] {
        return Texte(QStringLiteral(
                         "SELECT GROUP_CONCAT(CONCAT(J.NUMERO_JOURNEE, '/', E.NUMERO_ECRITURE, '/', L.NUMERO_LIGNE, '/', L.VAVUV_COMPTE_ID, "
                         "'/', COALESCE(L.DEBIT, '-'), '/', COALESCE(L.CREDIT, '-'), '/', DATE(E.DATE_ECRITURE)) ORDER BY "
                         "E.NUMERO_ECRITURE, L.NUMERO_LIGNE) FROM JOURNEES J JOIN OPERATIONS_REGIES O ON O.JOURNEE_ID = J.JOURNEE_ID "
                         "JOIN ECRITURES_REGIES E ON E.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID JOIN LIGNES_ECRITURES_REGIES L ON "
                         "L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID WHERE J.VAVUV_ID = %1 AND J.NUMERO_JOURNEE = 1")
                         .arg(kRegie));
    };
    const QString avant = jour();
    const QString numeros = Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
    // Two empty texts would compare equal at the end, so the day must have lines to begin with.
    ASSERT_FALSE(avant.isEmpty());
    recette({{kRepas, "7"}});
    depense({{kLivres, "5"}});
    valider();
    ASSERT_EQ(editer(imprimer()).issue, TIssueEdition::Imprime);
    recette({{kCantine, "3"}});
    valider();
    EXPECT_EQ(jour(), avant);
    // Later receipts may only add numbers at the end: the list taken after day 1 must remain the
    // beginning of the new one.
    EXPECT_TRUE(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie))
                    .startsWith(numeros));
    qor::testing::ExpectBooksBalanced(Base());
}
