// The sending window template: the folder proposed, refused when blank, offered for creation when
// missing; the previous set that was not received stops the sending; the heir's writer, its failures
// told once; the zip made (success message and log line) or failed (the reprise message for a
// numbered set).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/transfer_window.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/testing/full_disk.h"
#include "platform/zip/zip_archive.h"

using namespace qor;

namespace {

const QString kEtab = QStringLiteral("0750001A");
const QStringList kFichiers = {QStringLiteral("NUMERO.DBF"), QStringLiteral("TRECRI.DBF")};

void ecrireJeu(const QString& dossier, int numero, bool deja) {
    dbf::DbfTable n({{"ZETSTRANS", 'N', 6, 0}});
    n.SetInteger(n.AppendRecord(), 0, numero);
    n.Save(QDir(dossier).filePath("NUMERO.DBF"));
    dbf::DbfTable t({{"DEJA", 'L', 1, 0}});
    t.SetBoolean(t.AppendRecord(), 0, deja);
    t.Save(QDir(dossier).filePath("TRECRI.DBF"));
}

// An heir as the kinds write them: its files, its number, its test of the previous set.
class Envoi : public TfrmModeleTransfertCB_CG {
public:
    using TfrmModeleTransfertCB_CG::TfrmModeleTransfertCB_CG;
    int numero = 5;
    bool echec = false;     // the writer fails
    bool echecDit = false;  // ... after telling the user itself
    bool marque = false;    // the writer marks its set sent in a transaction, as the kinds do
    int ecritures = 0;
    QStringList testes;

protected:
    void InitialiserTransfert() override { DefinirGenre("ECRIT", kEtab, kFichiers); }
    int EffectuerTransfert() override {
        ++ecritures;
        if (echec) {
            if (echecDit) SetAfficherMessageEchec(false);
            return -1;
        }
        if (!marque) {
            ecrireJeu(RepTravail(), numero, false);
            return numero;
        }
        try {
            TransactionGuard garde(Main());
            ecrireJeu(RepTravail(), numero, false);
            db::Run(Main().MyConnection(), "INSERT INTO T_ENVOIS (NUMERO) VALUES (:N)", {{"N", numero}});
            garde.Commit();
            return numero;
        } catch (const std::exception&) {
            TdmTransferts::SupprimeFichiers(RepTravail(), kFichiers);
            return -1;
        }
    }
    bool AUnTestDeReception() const override { return true; }
    bool DejaReceptionne(const QString& zip) override {
        testes << QFileInfo(zip).fileName();
        if (TdmTransferts::EstRecu(RepTravail(), "TRECRI.DBF", "DEJA").value_or(false)) return true;
        auto n = dbf::DbfTable::Open(QDir(RepTravail()).filePath("NUMERO.DBF"));
        return ConfirmerPrecedentNonRecu(static_cast<int>(n->AsInteger(0, 0)), kEtab, 2018);
    }
};

// A kind without a test of its own: its previous sets are not read.
class EnvoiSansTest : public TfrmModeleTransfertCB_CG {
public:
    using TfrmModeleTransfertCB_CG::TfrmModeleTransfertCB_CG;

protected:
    void InitialiserTransfert() override { DefinirGenre("ECRIT", kEtab, kFichiers); }
    int EffectuerTransfert() override {
        ecrireJeu(RepTravail(), 5, false);
        return 5;
    }
};

class FenetreTransfert : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
        qor::testing::TestDatabase::Instance().ConnectApp()->Execute(
            "INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE) "
            "VALUES ('" + kEtab + "', 1, '" + kEtab + "', 'LYCEE CONDORCET', 'PARIS')");
    }

    QTemporaryDir racine;
    QByteArray ancienTmp;
    ScriptedMessageDialog boite;
    std::unique_ptr<ScopedMessageDialog> portee;
    std::unique_ptr<TdmMain> dm;
    std::vector<QString> journal;
    SessionContext contexte;
    QString destination;

    void SetUp() override {
        ProgramDescription p;
        p.name = "PILVO";
        p.longLogPrefix = "PILVO : ";
        p.transferFolderName = "test_transfert_fenetre";
        p.transferZipExtension = ".ZIP";
        p.transferOtherAccountingColumn = "COMPTA_GENE";
        setCurrentProgram(p);
        ancienTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(racine.filePath("tmp")));
        QDir().mkpath(racine.filePath("tmp"));
        portee = std::make_unique<ScopedMessageDialog>(boite);
        dm = std::make_unique<TdmMain>();
        dm->SetLog([this](char, const QString& t, const QString&) { journal.push_back(t); });
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        contexte = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        contexte.anneeExercice = 2018;
        contexte.dateTravail = QDate(2018, 6, 14);
        destination = racine.filePath("envoi") + "/";
    }
    void TearDown() override {
        portee.reset();
        RepTransfert.clear();
        qputenv("TMPDIR", ancienTmp);
        setCurrentProgram(ProgramDescription());
    }
    std::unique_ptr<Envoi> fenetre() {
        auto w = std::make_unique<Envoi>(*dm, contexte, -1);
        w->Initialiser();
        return w;
    }
    QStringList textes() const {
        QStringList out;
        for (const auto& m : boite.Messages()) out << m.text;
        return out;
    }
};

}  // namespace

// Through the opener: the standard folder proposed (the establishment keeps the general accounting
// here), a missing folder created on Yes, the set written and zipped, the success told and logged.
TEST_F(FenetreTransfert, SendsANewSetIntoTheProposedFolder) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectApp();
    admin->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '" + kEtab + "'");
    RepTransfert = racine.filePath("racine");
    const QString standard = racine.filePath("racine") + "/TRANSF/" + kEtab + "/ECRIT/";
    boite.QueueAnswer(mrYes);  // create the folder
    QString propose;
    int ecritures = 0;
    const ExecuteurDialogue avant = SetExecuteurDialogue([&](QDialog& d) {
        auto& w = dynamic_cast<Envoi&>(d);
        propose = w.edRepertoire()->text();
        w.btOKClick();
        ecritures = w.ecritures;
        return d.result();
    });
    const int resultat = TfrmModeleTransfertCB_CG::ShowCreateModal<Envoi>(*dm, contexte, -1);
    SetExecuteurDialogue(avant);
    admin->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '" + kEtab + "'");

    EXPECT_EQ(propose, standard);
    EXPECT_EQ(resultat, mrOk);
    EXPECT_EQ(ecritures, 1);
    ASSERT_EQ(boite.Messages().size(), 2u);
    EXPECT_EQ(boite.Messages()[0].text,
              PrepareMessageText("Dossier de transfert introuvable : " + standard + "\r\nVoulez-vous le créer ?"));
    EXPECT_EQ(boite.Messages()[1].text, "Transfert effectué avec succès.");
    EXPECT_EQ(zip::ZipArchive::Open(standard + "ECRIT_0750001A_18_5.ZIP", zip::ZipArchive::Mode::Read)->Entries().size(), 2u);
    EXPECT_FALSE(QFile::exists(standard + "essais"));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "PILVO : ECRIT , Etab. 0750001A, transfert n° 5 réussi en " + standard + " le 14/06/2018 ");

    // An establishment that keeps no general accounting here: the edit starts empty.
    auto w = fenetre();
    RepTransfert = racine.filePath("racine");
    const ExecuteurDialogue vide = SetExecuteurDialogue([&](QDialog&) { return 0; });
    w->Executer();
    SetExecuteurDialogue(vide);
    EXPECT_TRUE(w->edRepertoire()->text().isEmpty());
}

// Folders the sending refuses before anything is written: empty or blank (never the root), missing
// and not to be created, with an unreceived previous set in it.
TEST_F(FenetreTransfert, RefusedFoldersWriteNothingAndKeepTheWindowOpen) {
    {
        auto w = fenetre();
        for (const char* saisie : {"", "    "}) {
            boite.Clear();
            w->edRepertoire()->setText(QString::fromLatin1(saisie));
            w->btOKClick();
            EXPECT_EQ(textes(), QStringList{"Renseignez le dossier de transfert"}) << saisie;
        }
        boite.Clear();
        w->edRepertoire()->setText(destination);
        boite.QueueAnswer(mrNo);
        w->btOKClick();
        EXPECT_EQ(boite.Messages().size(), 1u);
        EXPECT_FALSE(QDir(destination).exists());
        EXPECT_EQ(w->ecritures, 0);
        EXPECT_EQ(w->result(), 0);
        EXPECT_TRUE(w->btOK()->isEnabled());
    }
    {
        // Sets 3 (received) and 4 (not received) in the folder: the check reads both, stops, and the
        // zips stay.
        QDir().mkpath(destination);
        QTemporaryDir jeu;
        ecrireJeu(jeu.path(), 3, true);
        zip::ZipFiles(destination + "ECRIT_0750001A_18_3.ZIP", jeu.path(), kFichiers);
        ecrireJeu(jeu.path(), 4, false);
        zip::ZipFiles(destination + "ECRIT_0750001A_18_4.ZIP", jeu.path(), kFichiers);
        const QString nonRecu = "Le précédent transfert (transfert n° 4, établissement 0750001A, exercice 2018) n'a "
                                "pas été réceptionné.";
        const QString suppression =
            PrepareMessageText("Confirmez-vous la suppression du transfert n° 4, établissement 0750001A ?");
        const std::vector<std::pair<std::vector<int>, QStringList>> refus = {
            {{mrCancel}, {nonRecu}}, {{mrIgnore, mrNo}, {nonRecu, suppression}}};
        for (const auto& [reponses, attendus] : refus) {
            auto w = fenetre();
            boite.Clear();
            for (int r : reponses) boite.QueueAnswer(r);
            w->edRepertoire()->setText(destination);
            w->btOKClick();
            EXPECT_EQ(textes(), attendus);
            EXPECT_EQ(w->testes, (QStringList{"ECRIT_0750001A_18_3.ZIP", "ECRIT_0750001A_18_4.ZIP"}));
            EXPECT_EQ(w->ecritures, 0);
            EXPECT_EQ(w->result(), 0);
            EXPECT_EQ(QDir(destination).entryList(QDir::Files).size(), 2);
        }
    }
}

// Older zips that a strict reading would refuse (one lacks a file, one is no zip at all): a kind
// without a test of its own sends its set all the same; a kind with one stops at the damaged zip.
TEST_F(FenetreTransfert, OlderZipsAreOnlyReadByAKindThatTestsThem) {
    const auto preparer = [this] {
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        QTemporaryDir jeu;
        ecrireJeu(jeu.path(), 3, true);
        zip::ZipFiles(destination + "ECRIT_0750001A_18_3.ZIP", jeu.path(), {QStringLiteral("NUMERO.DBF")});
        QFile abime(destination + "ECRIT_0750001A_18_4.ZIP");
        ASSERT_TRUE(abime.open(QIODevice::WriteOnly));
        abime.write("pas une archive");
    };
    preparer();
    {
        auto w = std::make_unique<EnvoiSansTest>(*dm, contexte, -1);
        w->Initialiser();
        w->edRepertoire()->setText(destination);
        w->btOKClick();
        EXPECT_EQ(textes(), QStringList{"Transfert effectué avec succès."});
        EXPECT_EQ(w->result(), mrOk);
        EXPECT_TRUE(QFile::exists(destination + "ECRIT_0750001A_18_5.ZIP"));
    }
    preparer();
    boite.Clear();
    {
        auto w = fenetre();
        w->edRepertoire()->setText(destination);
        w->btOKClick();
        EXPECT_EQ(w->ecritures, 0);
        EXPECT_NE(w->result(), mrOk);
        EXPECT_FALSE(textes().contains("Transfert effectué avec succès."));
        EXPECT_FALSE(QFile::exists(destination + "ECRIT_0750001A_18_5.ZIP"));
    }
}

// Ignoring the unreceived set 4 and confirming its deletion sends set 5, which alone stays.
TEST_F(FenetreTransfert, AnUnreceivedSetIgnoredGoesWithTheNewOne) {
    QDir().mkpath(destination);
    QTemporaryDir jeu;
    ecrireJeu(jeu.path(), 3, true);
    zip::ZipFiles(destination + "ECRIT_0750001A_18_3.ZIP", jeu.path(), kFichiers);
    ecrireJeu(jeu.path(), 4, false);
    zip::ZipFiles(destination + "ECRIT_0750001A_18_4.ZIP", jeu.path(), kFichiers);
    auto w = fenetre();
    boite.QueueAnswer(mrIgnore);
    boite.QueueAnswer(mrYes);
    w->edRepertoire()->setText(destination);
    w->btOKClick();
    EXPECT_EQ(w->result(), mrOk);
    EXPECT_EQ(QDir(destination).entryList(QDir::Files), QStringList{"ECRIT_0750001A_18_5.ZIP"});
}

// A writer that fails: the generic message unless the heir told the user already; the window stays.
// A zip that cannot be made: the reprise message for a numbered set, "non effectué" for an
// unnumbered one; the window closes as cancelled.
TEST_F(FenetreTransfert, WriterAndZipFailures) {
    const QString nonEffectue =
        "Problème lors du transfert. Transfert non effectué.\rConsultez le journal de l'application.";
    const QString reprise =
        "Problème lors du transfert.\rVous devez effectuer une reprise de transfert.\rConsultez le journal de l'application.";
    QDir().mkpath(destination);
    for (const bool dit : {false, true}) {
        auto w = fenetre();
        boite.Clear();
        w->echec = true;
        w->echecDit = dit;
        w->edRepertoire()->setText(destination);
        w->btOKClick();
        EXPECT_EQ(textes(), dit ? QStringList() : QStringList{nonEffectue}) << dit;
        EXPECT_EQ(w->result(), 0);
    }
    for (const int numero : {7, 0}) {
        // The zip's name taken by a folder.
        const QString nom = numero ? "ECRIT_0750001A_18_7.ZIP" : "ECRIT_0750001A_18.ZIP";
        QDir().mkpath(destination + nom);
        auto w = fenetre();
        boite.Clear();
        w->numero = numero;
        w->edRepertoire()->setText(destination);
        w->btOKClick();
        EXPECT_EQ(textes(), QStringList{numero ? reprise : nonEffectue}) << numero;
        EXPECT_EQ(w->result(), mrCancel);
        EXPECT_FALSE(TdmTransferts::FichiersPresents(w->RepTravail(), {"TRECRI.DBF"}));
        QDir(destination).rmdir(nom);
    }
}

// A set is marked sent only when its zip is on the disk: on a disk without room for the zip the
// writer's commit is refused, nothing is marked sent, no file is left, and the user is told why;
// with room the same sending commits and its zip takes the set's name.
TEST_F(FenetreTransfert, ASetIsMarkedSentOnlyWhenItsZipIsOnTheDisk) {
    const QString nonEffectue =
        "Problème lors du transfert. Transfert non effectué.\rConsultez le journal de l'application.";
    db::Run(dm->MyConnection(), "CREATE TEMPORARY TABLE T_ENVOIS (NUMERO INT NOT NULL)");
    struct Cas {
        const char* quoi;
        qint64 place;  // room left on the disk
        int numero;
        bool envoye;
    } cas[] = {
        {"numbered set, full disk", 0, 5, false},
        {"unnumbered set, full disk", 0, 0, false},
        {"numbered set, room enough", 32768, 6, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        qor::file::testing::FullDisk disque(c.place);
        if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
        db::Run(dm->MyConnection(), "DELETE FROM T_ENVOIS");
        auto w = fenetre();
        boite.Clear();
        w->marque = true;
        w->numero = c.numero;
        w->edRepertoire()->setText(disque.path());
        w->btOKClick();
        const auto envois = db::ScalarInteger(dm->MyConnection(), "SELECT COUNT(*) FROM T_ENVOIS");
        EXPECT_FALSE(TdmTransferts::FichiersPresents(w->RepTravail(), {"TRECRI.DBF"}));
        if (c.envoye) {
            EXPECT_EQ(envois, 1);
            EXPECT_EQ(w->result(), mrOk);
            EXPECT_EQ(disque.leftFiles(), QStringList{QString("ECRIT_0750001A_18_%1.ZIP").arg(c.numero)});
            EXPECT_EQ(textes(), QStringList{"Transfert effectué avec succès."});
            continue;
        }
        EXPECT_EQ(envois, 0);
        EXPECT_EQ(w->result(), 0);
        EXPECT_EQ(disque.leftFiles(), QStringList());
        EXPECT_EQ(textes(), QStringList{"Espace disque insuffisant : le transfert n'a pas pu être écrit dans le dossier « " +
                                        QDir::toNativeSeparators(disque.path()) + " ».\r" + nonEffectue});
    }
}
