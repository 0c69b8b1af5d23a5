/*
 * Checks the message catalogue from a message number to its text, its kind, the box shown and the
 * line logged. Most tests use a fixture that joins a real log file in a temporary directory, a
 * scripted message box and a catalogue working on both, then compare the last box shown with the
 * entries read back from the file. GetMessage shows and GetLog writes, while GererErreur does both
 * for an exception; GetMessage writes to the log only when the box itself fails. An answer to a
 * question has to be queued before the call that asks it.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include <QTemporaryDir>
#include <map>

#include "framework/message_catalogue.h"
#include "framework/tests/program_fixture.h"
#include "framework/server_log.h"
#include "platform/db/db_error.h"

using namespace qor;

namespace {

// A message raised by a trigger arrives wrapped in a server error about a wrong value. Only the
// part between the two $*$ markers, "Le compte est soldé", is meant for the user.
const QString kTrigger =
    QStringLiteral("#HY000Incorrect integer value: '$*$Le compte est soldé$*$' for column 'F' at row 1");

// The order of the members matters: the log needs the directory's path, and the catalogue needs
// the log and the dialog. Destruction runs in reverse, so the log is gone before its directory is
// deleted.
class CatalogueTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    TServerLog log{dir.filePath(QStringLiteral("ledrin.log"))};
    ScriptedMessageDialog dialog;
    MessageCatalogue catalogue{log, &dialog, qor::testing::FrameworkTestProgram()};

    void SetUp() override {
        log.SetUser(QStringLiteral("dupont"));
        log.SetActive(true);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to read
        // entries from a log that is not active.
        ASSERT_TRUE(log.Active());
    }
    // Each entry as level, text and detail.
    std::vector<QStringList> entries() const {
        std::vector<QStringList> out;
        // Before "::" the name log means the namespace, since variables are ignored in that
        // lookup; log.LogFilePath() uses the member.
        for (const QString& line : log::LogFile(log.LogFilePath()).ReadLines()) {
            const QStringList f = line.split(QLatin1Char('\t'));
            out.push_back({f.value(1), f.value(3), f.value(4)});
        }
        return out;
    }
};

}  // namespace

TEST(Catalogue, CountsPerKindAreThoseOfTheReferenceTable) {
    // The counts add up to 891, the highest valid number, so a record added, removed or given
    // another kind shows up here. LSYS is listed with 0 because the kind exists but has no record.
    const std::map<MessageKind, int> expected = {
        {MessageKind::ERBD, 65}, {MessageKind::ERSY, 5},  {MessageKind::INFO, 35}, {MessageKind::AVER, 537},
        {MessageKind::CONF, 61}, {MessageKind::OKAN, 2},  {MessageKind::CANC, 10}, {MessageKind::MERR, 5},
        {MessageKind::LINF, 18}, {MessageKind::LERR, 68}, {MessageKind::LWAR, 82}, {MessageKind::LSYS, 0},
        {MessageKind::LUSE, 1},  {MessageKind::LER, 2},
    };
    std::map<MessageKind, int> counted;
    for (const auto& record : CatalogueMessages) {
        // A kind met for the first time starts at 0 in the map. The same rule makes counted[kind]
        // give 0 for LSYS below.
        ++counted[record.kind];
        EXPECT_NE(record.text, nullptr);
    }
    for (const auto& [kind, n] : expected) EXPECT_EQ(counted[kind], n) << MessageKindName(kind).toStdString();
    // None is what Kind returns for a number outside the table, so no record may carry it.
    EXPECT_EQ(counted[MessageKind::None], 0);
}

TEST_F(CatalogueTest, TextsAreKeptByteForByte) {
    // The samples include what a tidy-up would damage: two blanks before an exclamation mark in
    // 28, a trailing blank in 107 and carriage returns with line feeds in 879. Record 891 is the
    // last one, so it also checks the upper end of the numbering.
    const std::pair<int, const char*> cases[] = {
        {1, "Erreur lors de la lecture du tableau de réglementation comptable."},
        {28, "Le fonds de caisse doit être supérieur à zéro  !"},
        {107, "Le moyen de règlement n'a pas pu être pris en compte ! "},
        {870, "Problème de cohérence dans les enregistrements (doublon), données non mises à jour !"},
        {879,
         "Vous êtes entré dans le menu Modification de l'habilitation. \r\nEn cliquant sur OK, cette "
         "dernière "
         "vient d'être mise à jour automatiquement.\r\nIl est à présent indispensable de transférer une "
         "nouvelle habilitation au régisseur."},
        {891,
         "Vous ne pouvez pas effectuer un changement de carte comptable si des encaissements TP sont en "
         "attente."},
        {535,
         "La configuration MySQL pour le stockage des données est incorrecte. Veuillez contacter le centre "
         "d'assistance QOR."},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(catalogue.GetMessageTexte(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(catalogue.Kind(182), MessageKind::OKAN);
    EXPECT_EQ(catalogue.Kind(651), MessageKind::LER);
}

TEST_F(CatalogueTest, NumbersOutsideTheCatalogueNeverReachOutsideIt) {
    // 0 and 892 are the first numbers outside the range 1 to 891 on each side. They give the text
    // "-1", the result 0 and the kind None, with no box shown.
    for (int n : {0, -1, 892, 100000}) {
        EXPECT_EQ(catalogue.GetMessageTexte(n), QStringLiteral("-1")) << n;
        EXPECT_EQ(catalogue.GetMessage(n), 0) << n;
        EXPECT_EQ(catalogue.Kind(n), MessageKind::None);
    }
    EXPECT_TRUE(dialog.Messages().empty());
    // An unknown number does not lose the caller's text: it is logged at level ERROR with the
    // prefix, and no record text is added.
    catalogue.GetLog(892, QStringLiteral("hors catalogue"), QStringLiteral("TdmX.Y"));
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0], (QStringList{QStringLiteral("ERROR"), QStringLiteral("LEDR : hors catalogue"),
                                         QStringLiteral("TdmX.Y")}));
}

TEST_F(CatalogueTest, GetMessageShowsEachKindWithItsIconAndButtons) {
    struct Case {
        int n;
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
    };
    // One record for each way of showing: error, information and warning have an OK button alone,
    // the question has Yes and No.
    const Case shown[] = {{1, mtError, mbOKOnly},
                          {10, mtInformation, mbOKOnly},
                          {9, mtWarning, mbOKOnly},
                          {829, mtInformation, mbYesNo}};
    for (const auto& c : shown) {
        // Only a question needs a queued answer; the boxes with OK alone return mrOk without one.
        if (c.buttons == mbYesNo) dialog.QueueAnswer(mrNo);
        const int result = catalogue.GetMessage(c.n);
        EXPECT_EQ(result, c.buttons == mbYesNo ? mrNo : mrOk) << c.n;
        EXPECT_EQ(dialog.Last().kind, c.kind) << c.n;
        EXPECT_TRUE(dialog.Last().buttons == c.buttons) << c.n;
    }
    // With mrNo for 829 above and mrYes here, the result is shown to be the user's answer and not
    // a fixed value.
    dialog.QueueAnswer(mrYes);
    EXPECT_EQ(catalogue.GetMessage(830), mrYes);
    // A question's blank before "?" is shown as a no-break space.
    EXPECT_EQ(dialog.Last().text,
              QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne de bilan\u00A0?"));

    // The kinds tried next are not meant for GetMessage: it returns 0, the number of boxes stays
    // the same, and nothing is written to the log in their place.
    const auto before = dialog.Messages().size();
    for (int n : {182 /* OKAN */, 870 /* MERR */, 651 /* LER */, 799 /* LERR */, 851 /* LINF */})
        EXPECT_EQ(catalogue.GetMessage(n), 0) << n;
    EXPECT_EQ(dialog.Messages().size(), before);
    EXPECT_TRUE(entries().empty());
}

TEST_F(CatalogueTest, GetLogWritesByKind) {
    // The first record of each kind that the table holds.
    std::map<MessageKind, int> first;
    // Going down from the last number, each record overwrites the one kept for its kind, so the
    // lowest number remains.
    for (int n = kCatalogueSize; n >= 1; --n) first[catalogue.Kind(n)] = n;
    const QString x = QStringLiteral("détail x");
    struct Case {
        MessageKind kind;
        const char* level;
        // When true, the record's text comes between the prefix and the detail: a LINF record with
        // text T gives "LEDR : T : détail x". When false, the record's text is left out: ERBD
        // gives "LEDR : détail x".
        bool withRecord;
    };
    const Case cases[] = {
        {MessageKind::ERBD, "ERROR", false},  {MessageKind::AVER, "ERROR", false},
        {MessageKind::CONF, "ERROR", false},  {MessageKind::MERR, "ERROR", false},
        {MessageKind::LINF, "INFO", true},    {MessageKind::LERR, "ERROR", true},
        {MessageKind::LWAR, "WARNING", true}, {MessageKind::LUSE, "USER", true},
        {MessageKind::LER, "ERROR", false},
    };
    for (const auto& c : cases) {
        // at() throws if the table has no record of the kind, where operator[] would quietly give
        // number 0. LSYS has none and is therefore not among the cases.
        const int n = first.at(c.kind);
        catalogue.GetLog(n, x, QStringLiteral("TdmMain.ConstruireMenuProfil"));
        // A copy, not a reference: entries() returns a temporary vector that is destroyed at the
        // end of this statement.
        const QStringList e = entries().back();
        const QString text = c.withRecord ? QStringLiteral("LEDR : ") + catalogue.GetMessageTexte(n) +
                                                QStringLiteral(" : ") + x
                                          : QStringLiteral("LEDR : ") + x;
        EXPECT_EQ(e,
                  (QStringList{QLatin1String(c.level), text, QStringLiteral("TdmMain.ConstruireMenuProfil")}))
            << n;
    }
    EXPECT_TRUE(dialog.Messages().empty());
}

// The server's refusals are worded by the catalogue, and a refusal of a value or a key names the
// field or the key (what the server named); a lock keeps the catalogue's wording alone.
TEST_F(CatalogueTest, ServerErrorsAreWordedByTheCatalogue) {
    struct Cas {
        unsigned code;
        const char* server;
        QString shown;
    };
    // The names in the expected texts are taken from the server's message. For 1452 the table is
    // the one after REFERENCES, where the row is missing; for 1451 it is the one before
    // CONSTRAINT, whose rows still point here. In 1366 the column is qualified as
    // `b`.`ENGAGEMENT_IMPUTE`.`MONTANT` and only MONTANT is kept.
    const Cas cases[] = {
        {1062, "Duplicate entry '0750001A-RB-1' for key 'UQ_ENGAGEMENTS_NUMERO'",
         catalogue.GetMessageTexte(870) + QStringLiteral("\rLa valeur « 0750001A-RB-1 » est déjà enregistrée (clé UQ_ENGAGEMENTS_NUMERO).")},
        {1205, "Lock wait timeout exceeded; try restarting transaction", catalogue.GetMessageTexte(872)},
        {1452,
         "Cannot add or update a child row: a foreign key constraint fails (`b`.`ENGAGEMENTS`, CONSTRAINT `FK_E_F` "
         "FOREIGN KEY (`FOURNISSEUR_ID`) REFERENCES `FOURNISSEURS` (`FOURNISSEUR_ID`))",
         catalogue.GetMessageTexte(871) +
             QStringLiteral("\rLe champ « FOURNISSEUR_ID » désigne une ligne absente de la table FOURNISSEURS.")},
        {1451,
         "Cannot delete or update a parent row: a foreign key constraint fails (`b`.`ENGAGEMENT_IMPUTE`, CONSTRAINT "
         "`FK_EI_E` FOREIGN KEY (`ENGAGEMENT_ID`) REFERENCES `ENGAGEMENTS` (`ENGAGEMENT_ID`))",
         QStringLiteral("Des lignes de la table ENGAGEMENT_IMPUTE désignent encore cette information par leur champ "
                        "« ENGAGEMENT_ID » : données non mises à jour.")},
        {1406, "Data too long for column 'NUMERO' at row 1",
         QStringLiteral("La valeur donnée au champ « NUMERO » est plus longue que ce qu'il peut contenir : données non mises à "
                        "jour.")},
        {1048, "Column 'ETABLISSEMENT_ID' cannot be null",
         QStringLiteral("Le champ « ETABLISSEMENT_ID » doit être renseigné : données non mises à jour.")},
        {1264, "Out of range value for column 'MONTANT' at row 1",
         QStringLiteral("La valeur donnée au champ « MONTANT » dépasse ce qu'il peut contenir : données non mises à jour.")},
        {1366, "Incorrect decimal value: 'x' for column `b`.`ENGAGEMENT_IMPUTE`.`MONTANT` at row 1",
         QStringLiteral("La valeur donnée au champ « MONTANT » n'est pas valide : données non mises à jour.")},
    };
    for (const Cas& c : cases) {
        // The SQL state is the same for all the cases, so the wording can depend only on the error
        // code and the server's text.
        const db::DbError error(c.code, "23000", c.server);
        // 799 is of kind LERR, which logs its own text before the detail. The detail is the
        // wording shown to the user, not the server's message.
        catalogue.GererErreur(error, kTexteErreur, MessageJournal(799), QStringLiteral("TdmX.Enregistrer"));
        EXPECT_EQ(dialog.Last().kind, mtWarning) << c.code;
        EXPECT_TRUE(dialog.Last().buttons == mbOKOnly);
        EXPECT_EQ(dialog.Last().text, c.shown) << c.code;
        // The carriage return between the two sentences shown in the box is written to the log as
        // a backslash and an r, so the entry stays on one line. Texts without one are logged
        // unchanged.
        EXPECT_EQ(entries().back().join(QLatin1Char('|')).toStdString(),
                  (QStringList{QStringLiteral("ERROR"),
                               QStringLiteral("LEDR : ") + catalogue.GetMessageTexte(799) + QStringLiteral(" : ") +
                                   QString(c.shown).replace(QLatin1Char('\r'), QStringLiteral("\\r")),
                               QStringLiteral("TdmX.Enregistrer")})
                      .join(QLatin1Char('|'))
                      .toStdString())
            << c.code;
    }
}

// A server error the catalogue does not word is told by the unexpected-error text naming the support
// centre; the server's own words go to the log only.
TEST_F(CatalogueTest, OtherServerErrorsAreToldInTheProgramsWordsAndLoggedInTheServers) {
    const db::DbError error(1064, "42000", "You have an error in your SQL syntax");
    // kTexteErreur and kJournalErreur name no record, so the box and the log each take their text
    // from the error itself. For a code the catalogue does not word, such as 1064, the two differ.
    catalogue.GererErreur(error, kTexteErreur, kJournalErreur, QStringLiteral("TdmX.Y"));
    EXPECT_EQ(dialog.Last().kind, mtWarning);
    EXPECT_EQ(dialog.Last().text, catalogue.TexteErreurImprevue());
    EXPECT_TRUE(dialog.Last().text.startsWith(QStringLiteral("Une erreur imprévue est survenue.")));
    // The support centre comes from the program description, so the expected ending is built from
    // it, with the full stop added.
    EXPECT_TRUE(dialog.Last().text.endsWith(qor::testing::FrameworkTestProgram().supportCentre + QStringLiteral(".")));
    EXPECT_EQ(entries().back()[1], QStringLiteral("LEDR : You have an error in your SQL syntax"));
}

TEST_F(CatalogueTest, AServerErrorWithAMessageNumberIsShownAndLoggedWithThatMessage) {
    const db::DbError error(1205, "HY000", "Lock wait timeout exceeded");
    // A record number given for the box wins over the wording by code: 1205 alone would show
    // record 872, but 334 is shown. 651 is of kind LER, which does not log its own text, so the
    // log line holds the text of 334 and not the server's words.
    catalogue.GererErreur(error, MessageAffiche(334), MessageJournal(651), QStringLiteral("TdmX.Y"));
    EXPECT_EQ(dialog.Last().text, catalogue.GetMessageTexte(334));
    EXPECT_EQ(entries().back()[1], QStringLiteral("LEDR : ") + catalogue.GetMessageTexte(334));
}

TEST_F(CatalogueTest, OtherExceptionsShowTheRecordAndLogTheirOwnText) {
    // The mtError expected below follows from this kind. If the record were given another one, the
    // test stops here with the reason instead of failing on the icon.
    ASSERT_EQ(catalogue.Kind(334), MessageKind::ERBD);
    const std::runtime_error error("disque plein");
    catalogue.GererErreur(error, MessageAffiche(334), kJournalErreur, QStringLiteral("TdmX.Y"));
    EXPECT_EQ(dialog.Last().kind, mtError);
    EXPECT_EQ(dialog.Last().text, catalogue.GetMessageTexte(334));
    EXPECT_EQ(entries().back()[1], QStringLiteral("LEDR : disque plein"));

    // Same exception without a record number: its own text goes to the box, now as a warning,
    // because no record supplies an icon.
    catalogue.GererErreur(error, kTexteErreur, kJournalErreur, QStringLiteral("TdmX.Y"));
    EXPECT_EQ(dialog.Last().kind, mtWarning);
    EXPECT_EQ(dialog.Last().text, QStringLiteral("disque plein"));
}

// The message shown and the one logged are two types: neither takes a bare number nor the other.
static_assert(!std::is_convertible_v<int, MessageAffiche> && !std::is_convertible_v<int, MessageJournal>);
// The first assertion rules out implicit conversion only, so writing MessageAffiche(334) still
// works. Between the two types even explicit construction is refused, so a message to log cannot
// be wrapped into one to show.
static_assert(!std::is_constructible_v<MessageAffiche, MessageJournal> && !std::is_constructible_v<MessageJournal, MessageAffiche>);

// 411 is a warning meant for the log, a kind that is not shown in a box, so the exception's text
// takes its place there. The log still uses the record: its text, then " : ", then "disque plein".
TEST_F(CatalogueTest, ALogRecordGivenAsTheMessageShownGivesWayToTheErrorsText) {
    ASSERT_EQ(catalogue.Kind(411), MessageKind::LWAR);
    const std::runtime_error error("disque plein");
    catalogue.GererErreur(error, MessageAffiche(411), MessageJournal(411), QStringLiteral("TdmX.Y"));
    EXPECT_EQ(dialog.Last().kind, mtWarning);
    EXPECT_EQ(dialog.Last().text, QStringLiteral("disque plein"));
    EXPECT_EQ(entries().back()[1], QStringLiteral("LEDR : ") + catalogue.GetMessageTexte(411) + QStringLiteral(" : disque plein"));
}

TEST_F(CatalogueTest, ATriggerMessageIsShownAndLoggedWithoutItsMarkers) {
    // Code 1366 has a wording of its own for a value that is not valid. The markers have to be
    // recognised first, or the user would read about column F instead of the trigger's message.
    const db::DbError error(1366, "HY000", kTrigger.toStdString());
    catalogue.GererErreur(error, kTexteErreur, kJournalErreur, QStringLiteral("TdmEcritures.Valider"));
    EXPECT_EQ(dialog.Last().text, QStringLiteral("Le compte est soldé"));
    EXPECT_EQ(entries().back(),
              (QStringList{QStringLiteral("ERROR"), QStringLiteral("LEDR : Le compte est soldé"),
                           QStringLiteral("TdmEcritures.Valider")}));
}

// GetMessage writes the failure to the log and then lets the exception through to its caller. The
// entry's detail field ends with the method's name, which tells where it happened.
TEST_F(CatalogueTest, AFailureWhileShowingIsLoggedAndGoesOn) {
    // A question with no scripted answer makes the box fail.
    EXPECT_THROW(catalogue.GetMessage(829), ScriptedMessageDialog::ScriptError);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0][1], QStringLiteral("LEDR : Erreur à la lecture du message "));
    EXPECT_TRUE(entries()[0][2].endsWith(QStringLiteral(" TdmMain.GetMessage")));
}

TEST_F(CatalogueTest, ThePrefixComesFromTheProgramDescription) {
    ProgramDescription pilvo = qor::testing::FrameworkTestProgram();
    pilvo.logPrefix = QStringLiteral("PILVO : ");
    // A second catalogue on the same log and box, differing only in the description's prefix.
    // Record 651 does not add its own text, so the logged line is just the prefix and the detail,
    // "PILVO : x".
    MessageCatalogue other(log, &dialog, pilvo);
    other.GetLog(651, QStringLiteral("x"), QString());
    EXPECT_EQ(entries().back()[1], QStringLiteral("PILVO : x"));
}
