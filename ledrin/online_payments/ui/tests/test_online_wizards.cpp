// The online-payment wizards against the scripted service, page by page: the configuration in use
// on the first page (or why there is none), the establishments that may take part, the send
// blocked while a receivable waits for its class-4 account, the transfer recorded; the reception
// fetches on its third page, waits for the list to be printed, records on "Terminer", goes back to
// the establishment after a failed exchange and refuses an establishment whose receipts await
// validation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/user.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "db/testing/test_database.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/online_payments/ui/online_wizards.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/http/testing/local_service.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::online_payments;
using namespace qor::http::testing;

namespace {

// The widgets need a QApplication before the first one is built. SetUp calls this for each fixture
// test, and the demo test, which has no fixture, calls it itself.
void app() { qor::testing::EnsureApplication("test_online_wizards"); }

// Builds the service's answer about a task. The id is fixed at W1, which is why the scripted
// routes below poll "/tache/W1" and fetch under ".../W1"; another id here would need other routes.
QString Tache(const QString& statut) {
    return QStringLiteral("<?xml version=\"1.0\"?><tache id=\"W1\"><statut>%1</statut><timeStamp>t</timeStamp></tache>")
        .arg(statut);
}

// Gives each test the same small world: one receivable on an account open to online payment, a
// user who reaches three establishments, and the session's globals pointing at the fixture's own
// members. Dialog messages go to `boite`, so a test can read what the user would have been told.
class Assistants : public ::testing::Test {
protected:
    // The certificates are made once for the suite and shared through statics, so the lambdas in
    // Params() can reach them without capturing the fixture.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        pki_ = new Pki(MakePki(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete pki_;
        delete dir_;
    }
    void SetUp() override {
        // A fatal failure in SetUp skips the test's body, so no test runs an https exchange
        // without usable certificates.
        ASSERT_TRUE(pki_->ok);
        app();
        // What an earlier test recorded goes first: the reception tests count TELEPAIEMENTS from
        // zero, and a receipt still awaiting validation would make the wizard refuse the
        // establishment.
        for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM TELEPAIEMENTS"})
            Sql(QString::fromLatin1(s));
        PreparerBase();
        // Opens to online payment the account that the receivable's version below is posted to.
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = 990001");
        // E001 is the number the scripted payment names. Its MONTANT_REALISE starts at 0, so the
        // amount read after a reception comes from that payment alone.
        Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, ETAB_ELEVE, NUMERO_ELEVE, DATE_CREANCE, "
            "MONTANT_REALISE) VALUES (1, 'E001', '1', '0750002B', '0750002B', '12345', '2018-02-01', 0)");
        Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) VALUES "
            "(11, 1, 990001, 100, 'Cantine')");
        // The user reaches the three establishments; the agency does not use online payment.
        Sql("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = IF(ETABLISSEMENT_ID = '0750001A', 'N', 'O') "
            "WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B', '0750003S')");
        // The access rows are removed and inserted afresh, while the user and the profile they
        // refer to are inserted with IGNORE, so rows already present do no harm.
        Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 99902");
        Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (99902, 'ZZ TELEPAIEMENT')");
        Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (99902, 'ZZ Telepaiement')");
        Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (99902, '0750001A', 99902), "
            "(99902, '0750002B', 99902), (99902, '0750003S', 99902)");
        utilisateur = std::make_unique<qor::TUser>(99902, QStringLiteral("zz telepaiement"));
        // The globals take raw pointers to objects the fixture owns; TearDown must clear them
        // before those objects go.
        qor::UtilisateurCourant = utilisateur.get();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
    }
    // GoogleTest calls this before it destroys the fixture, so the globals are cleared while the
    // user, the establishment and the data module still exist.
    void TearDown() override {
        qor::UtilisateurCourant = nullptr;
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    // Settings for the local https server. The client is given the test authority, and its
    // certificate and key as functions that are run when they are called, not when the settings
    // are built.
    TSynchroParams Params(const QString& url) const {
        TSynchroParams p;
        p.url = url;
        p.autorites = pki_->caPem();
        p.certificat = [] { return pki_->clientCertPem(); };
        p.cle = [] { return pki_->clientKeyPem(); };
        return p;
    }
    // Shortens the waits between polls to 20 ms and drops the pause, so that an exchange that
    // polls its task does not slow the tests.
    static TSynchroDelais Vite() {
        TSynchroDelais d;
        d.sondage = std::chrono::milliseconds(20);
        d.pause = std::chrono::milliseconds(0);
        return d;
    }
    // The wizards are never shown, so isVisible() would be false for every widget. isVisibleTo()
    // tells instead whether the widget would appear if its window were shown, taking hidden
    // parents in between into account.
    static bool Visible(QWidget* w) { return w->isVisibleTo(w->window()); }
    // Keeps the order of the list, so a comparison with it checks the order of the establishments
    // as well as their presence.
    static QStringList Elements(QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    }
    // Members are destroyed in reverse order: `installee`, which refers to `boite`, must stay
    // declared after it so that it goes first.
    Poste poste;
    std::unique_ptr<qor::TUser> utilisateur;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    static QTemporaryDir* dir_;
    static Pki* pki_;
};
QTemporaryDir* Assistants::dir_ = nullptr;
Pki* Assistants::pki_ = nullptr;

// Goes through the five pages in order. The page checks are ASSERTs because the later steps mean
// nothing from another page.
TEST_F(Assistants, TheSendWizardShowsItsConfigurationOffersItsEstablishmentsAndRecordsTheTransfer) {
    // The post is answered 202 with a task still waiting, and the poll on that task then says
    // REUSSI: the wizard has to follow the task, since the first answer alone is no success.
    auto server = LocalServer::Https(
        *pki_, QJsonObject{{"POST /envoi/async/ts-tpa-creances/", QJsonArray{Answer(202, Tache("EN_ATTENTE"))}},
                           {"GET /tache/W1", QJsonArray{Answer(200, Tache("REUSSI"))}}});
    ASSERT_TRUE(server->started());
    const TSynchroParams p = Params(server->base());
    // The wizard is given the address of `p`, so `p` is declared first and outlives it.
    TfrmAssistTransfertCreancesTP w(nullptr, &p);
    w.DataModule().delais = Vite();
    // Counts how often the pass phrase is asked for. The test ends on exactly 1, although the
    // scripted exchange has both a post and a poll.
    int demandes = 0;
    w.demanderPhrase = [&] {
        ++demandes;
        return pki_->passPhrase;
    };
    ASSERT_EQ(w.pcReception->count(), 5);
    EXPECT_EQ(w.HelpContext(), 11011);
    EXPECT_EQ(w.lbBarvelSynchro->text(), "*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : " + server->base());
    EXPECT_TRUE(Visible(w.lbBarvelSynchro));
    EXPECT_FALSE(Visible(w.mmCreanceEnAttente));
    EXPECT_TRUE(w.btNext->isEnabled());
    // Online payment and general accounts: the agency, without online payment, is not offered.
    EXPECT_EQ(Elements(w.cbEtablissement), (QStringList{"0750002B - COLLEGE VOLTAIRE", "0750003S - SRH VOLTAIRE"}));

    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageEtablissement);
    EXPECT_EQ(w.HelpContext(), 11012);
    // No establishment is picked here: the first of the list is already selected, as the next
    // page's "0750002B - COLLEGE VOLTAIRE" confirms.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageImpression);
    EXPECT_EQ(w.edVisuEtablissement->text(), "0750002B - COLLEGE VOLTAIRE");
    int pagesListe = 0;
    // Stands in for the preview window: the report is really laid out and its pages counted, but
    // nothing opens that would wait for a user.
    w.apercu = [&](qor::report::Report& r) {
        pagesListe = r.render()->pageCount();
        return true;
    };
    // Printing is not a condition for going on in this wizard: the demo test below reaches the end
    // without it, whereas the reception wizard holds the user until it is done.
    w.btVisualiser->click();
    EXPECT_EQ(pagesListe, 1);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageTerminer);
    // The whole exchange runs inside this call; when it returns, the last page already shows the
    // outcome.
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageFin);
    EXPECT_TRUE(Visible(w.stTransfertOk));
    EXPECT_FALSE(Visible(w.stTransfertNonOk));
    EXPECT_EQ(w.stTransfertOk->text(), "Le transfert des créances est correctement effectué.");
    EXPECT_TRUE(w.stErreurSynchro->text().isEmpty());
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 1);
    // The outcome is told on the page, so a message box here would mean an unexpected warning; its
    // text is printed if there is one.
    EXPECT_TRUE(boite.Messages().empty()) << boite.Last().text.toStdString();
}

// Checks two separate reasons to stay on the first page: no address, then a receivable that waits
// for its account.
TEST_F(Assistants, TheSendWizardsFirstPageHoldsWithoutConfigurationOrWhileAReceivableWaitsForItsAccount) {
    struct Cas {
        const char* nom;
        QString url, proxy, port;
        QString texte;
        bool suivant;
    };
    const Cas cas[] = {
        {"no address", "", "proxy", "8080",
         "La configuration pour BarvelSynchro est introuvable. \r\n\r\nLe transfert des créances vers le téléservice n'est "
         "donc pas possible.",
         false},
        {"proxy and port", "https://ts.example/api", "proxy.local", "3128",
         "*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : https://ts.example/api\r\n\r\nProxy : proxy.local:3128", true},
        {"a port alone", "https://ts.example/api", " ", "3128",
         "*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : https://ts.example/api:3128", true},
    };
    for (const Cas& k : cas) {
        TSynchroParams p;
        p.url = k.url;
        p.proxyServer = k.proxy;
        p.proxyPort = k.port;
        TfrmAssistTransfertCreancesTP w(nullptr, &p);
        EXPECT_EQ(w.lbBarvelSynchro->text(), k.texte) << k.nom;
        EXPECT_EQ(w.btNext->isEnabled(), k.suivant) << k.nom;
        // The handler is called directly, which a disabled button does not prevent, so this checks
        // that the handler itself holds the page. Without an address the index stays 0; with one
        // it becomes 1, the establishment's page.
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), k.suivant ? 1 : 0) << k.nom;
    }

    // A receivable of the annex, which uses online payment, waits for its class-4 account: no
    // establishment can be sent for.
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, ETAB_ELEVE, NUMERO_ELEVE, DATE_CREANCE, "
        "MONTANT_REALISE, EN_ATTENTE) VALUES (2, 'S001', '1', '0750003S', '0750003S', '12346', '2018-02-01', 0, 'O')");
    // The address is a valid one here, so only the waiting receivable can hold the page and
    // replace the configuration text.
    const TSynchroParams p = Params("https://ts.example/api");
    TfrmAssistTransfertCreancesTP w(nullptr, &p);
    EXPECT_TRUE(Visible(w.mmCreanceEnAttente));
    EXPECT_FALSE(Visible(w.lbBarvelSynchro));
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageBienvenue);
    // Removes the waiting receivable, which would block the send wizard's first page wherever it
    // remained in the base.
    Sql("DELETE FROM CREANCES WHERE CREANCE_ID = 2");
}

// Follows one payment from the service to the receivable, then opens a second wizard to check that
// the same establishment is refused while that payment's receipt is pending.
TEST_F(Assistants, TheReceptionWizardFetchesWaitsForThePrintThenRecordsThePayments) {
    // One payment on E001. Its amount is written with a decimal comma, "25,5", and must reach the
    // receivable as 25.5000.
    const QString doc = "<?xml version=\"1.0\"?><r><parametres><uaj>0750002B</uaj></parametres><donnees><encaissements>"
                        "<encaissement><enc-id>7</enc-id><etab>0750002B</etab><num-creance>E001</num-creance><date-enc>"
                        "2019-10-03T09:15:00</date-enc><objet>Cantine</objet><montant>25,5</montant><tireur>DUPONT</tireur>"
                        "<eleve>LEO</eleve></encaissement></encaissements></donnees></r>";
    // Reception takes three steps: the request opens task W1, the poll says it succeeded, and the
    // document is then fetched under the task's id.
    auto server = LocalServer::Https(
        *pki_, QJsonObject{{"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, Tache("EN_COURS"))}},
                           {"GET /tache/W1", QJsonArray{Answer(200, Tache("REUSSI"))}},
                           {"GET /recup/async/ts-tpa-transactions/W1", QJsonArray{Answer(200, doc)}}});
    ASSERT_TRUE(server->started());
    const TSynchroParams p = Params(server->base());
    {
        TfrmAssistRecepEncTP w(nullptr, &p);
        w.delais = Vite();
        w.demanderPhrase = [] { return pki_->passPhrase; };
        ASSERT_EQ(w.pcReception->count(), 5);
        EXPECT_EQ(w.HelpContext(), 11131);
        EXPECT_EQ(w.lbBarvelSynchro->text(), "*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : " + server->base());
        // Online payment, not an annex with separate accounts: the college only.
        EXPECT_EQ(Elements(w.cbEtablissement), QStringList{"0750002B - COLLEGE VOLTAIRE"});
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEtablissement);
        // Leaving the establishment's page runs the fetch within this call. The third page is
        // current afterwards only because the exchange succeeded; the next test shows the return
        // to the establishment after a failure.
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEncaissements)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        EXPECT_EQ(w.HelpContext(), 11133);
        EXPECT_EQ(w.edVisuEtablissement->text(), "0750002B - COLLEGE VOLTAIRE");
        EXPECT_TRUE(w.btVisualiser->isEnabled());
        EXPECT_FALSE(w.btNext->isEnabled());  // the list is printed first
        // Called although the button is disabled: the handler must also refuse to pass the page
        // before the list is printed.
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEncaissements);
        // Fetching records nothing in TELEPAIEMENTS; the payments are only shown at this stage.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 0);
        int pages = 0;
        // Returning true reports the preview as carried out, and this is what lets Next be enabled
        // just below.
        w.apercu = [&](qor::report::Report& r) {
            pages = r.render()->pageCount();
            return true;
        };
        w.btVisualiser->click();
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(w.btNext->isEnabled());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageTerminer);
        // Records the fetched payments; the receivable's realised amount is read from the base
        // afterwards to prove it.
        w.btEndClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageFin);
        EXPECT_TRUE(Visible(w.lTermine1));
        EXPECT_TRUE(Visible(w.lTermine2));
        EXPECT_FALSE(Visible(w.lTermineErreur));
        EXPECT_EQ(w.lTermine1->text() + " " + w.lTermine2->text(),
                  "La réception des encaissements est correctement effectuée. Traitez les encaissements en attente.");
        // 0 before the reception plus 25.5 received; the text has four decimals because it is
        // compared as the base returns it.
        EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = 1"), QStringLiteral("25.5000"));
        EXPECT_TRUE(boite.Messages().empty()) << boite.Last().text.toStdString();
    }
    // Its receipt awaits validation: the establishment cannot be chosen again.
    TfrmAssistRecepEncTP again(nullptr, &p);
    again.btNextClick();
    // The establishment can still be selected; the refusal comes when leaving its page, so the
    // wizard stays there and a message gives the reason.
    again.btNextClick();
    EXPECT_EQ(again.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEtablissement);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, "Vous ne pouvez pas sélectionner cet établissement, il existe des encaissements en attente "
                                 "et vous devez les traiter.");
}

// A fetch that fails or brings payments whose receivable is unknown: the Part's warnings, and
// after a failure the establishment's page again.
TEST_F(Assistants, TheReceptionWizardsWarningsAfterTheFetch) {
    // X999 matches no receivable, the fixture having created only E001.
    const QString inconnue = "<?xml version=\"1.0\"?><r><parametres><uaj>0750002B</uaj></parametres><donnees><encaissements>"
                             "<encaissement><enc-id>8</enc-id><etab>0750002B</etab><num-creance>X999</num-creance><date-enc>"
                             "2019-10-03T09:15:00</date-enc><objet>Cantine</objet><montant>10</montant><tireur>DUPONT</tireur>"
                             "<eleve>LEO</eleve></encaissement></encaissements></donnees></r>";
    struct Cas {
        const char* nom;
        QJsonObject routes;
        int page;
        const char* debut;  // the warning's beginning
    };
    // The two cases end on different pages. An error 500 on the first request leaves nothing to
    // show and returns to the establishment, while an unknown receivable is a warning only: the
    // exchange itself succeeded and the wizard goes on to the receipts.
    const Cas cas[] = {
        {"service error", QJsonObject{{"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(500, "panne")}}},
         TfrmAssistRecepEncTP::PageEtablissement, "Erreur lors de la synchronisation avec le téléservice :\r\n"},
        {"unknown receivable",
         QJsonObject{{"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, Tache("EN_COURS"))}},
                     {"GET /tache/W1", QJsonArray{Answer(200, Tache("REUSSI"))}},
                     {"GET /recup/async/ts-tpa-transactions/W1", QJsonArray{Answer(200, inconnue)}}},
         TfrmAssistRecepEncTP::PageEncaissements,
         "Des télépaiements portent sur des créances qui n'ont pas été retrouvées dans QOR. \r\nCela peut être la "
         "conséquence d'une restauration d'une sauvegarde QOR . \r\n"},
    };
    for (const Cas& k : cas) {
        // The check below reads the first message, so those of the previous case must be gone.
        boite.Clear();
        auto server = LocalServer::Https(*pki_, k.routes);
        ASSERT_TRUE(server->started());
        const TSynchroParams p = Params(server->base());
        TfrmAssistRecepEncTP w(nullptr, &p);
        w.delais = Vite();
        w.demanderPhrase = [] { return pki_->passPhrase; };
        w.btNextClick();
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), k.page) << k.nom;
        ASSERT_FALSE(boite.Messages().empty()) << k.nom;
        // Only the beginning is compared, as the warning may go on with details. fromUtf8 is
        // needed because the expected text is a plain char string with accents.
        EXPECT_TRUE(boite.Messages().front().text.startsWith(QString::fromUtf8(k.debut))) << k.nom << "\n"
                                                                                          << boite.Messages().front().text.toStdString();
        // Neither case presses "Terminer", so no payment may have been recorded, whatever was
        // fetched.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 0) << k.nom;
    }
}

// The session's own settings give no address: the first page says what is missing and where it is
// set, for each wizard.
TEST_F(Assistants, WithoutAnAddressTheWizardsSayWhereItIsSet) {
    // With the departments' address emptied, only the file in the shared folder could give one,
    // and the three cases make that impossible in three ways.
    Sql("UPDATE DEPARTEMENTS SET URLBARVEL = NULL");
    const QString repTransfert = qor::RepTransfert;
    QTemporaryDir partage;
    // The messages quote the path as the system writes it, so the expected text uses native
    // separators too.
    const QString fichier = QDir::toNativeSeparators(partage.filePath("Telepaiement/config_ws.ini"));
    const QString envoi = "La configuration pour BarvelSynchro est introuvable. \r\n\r\nLe transfert des créances vers le "
                          "téléservice n'est donc pas possible.\r\n\r\n";
    const QString reception = "La configuration pour BarvelSynchro est introuvable. \r\n\r\nLa réception des encaissements "
                              "depuis le téléservice n'est donc pas possible.\r\n\r\n";
    struct Cas {
        const char* nom;
        QString dossier;
        QByteArray contenu;  // of the settings file; null: no file
        QString lieu;
    };
    // A null `contenu` means no file, which differs from a file whose content is empty. In the
    // last case the file exists and even names a proxy, but its URL_WS line has no value, so the
    // message asks for that line and not for a new file.
    const Cas cas[] = {
        {"no shared folder", QString(), {},
         "Le dossier partagé de l'installation (clé TMP de son fichier d'initialisation) n'est pas renseigné : son fichier "
         "Telepaiement/config_ws.ini, qui donne l'adresse du téléservice (ligne URL_WS=), ne peut être lu."},
        {"no settings file", partage.path(), {},
         "Aucune adresse du téléservice pour le département de l'établissement, et pas de fichier " + fichier +
             " : créez-le avec la ligne URL_WS= suivie de l'adresse du téléservice."},
        {"a file without address", partage.path(), "[BARVEL]\nURL_WS=\nPROXY_SERVER=proxy.local\n",
         "Le fichier " + fichier + " ne donne pas l'adresse du téléservice : renseignez sa ligne URL_WS=."},
    };
    for (const Cas& k : cas) {
        // The folder is shared by the cases, so a file written by an earlier one must not answer
        // for the next.
        QFile::remove(fichier);
        if (!k.contenu.isNull()) {
            ASSERT_TRUE(QDir().mkpath(partage.filePath("Telepaiement")));
            QFile f(fichier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.contenu);
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Set before the wizards are built: they receive no parameters here and their first page
        // already shows the result when the constructor returns.
        qor::RepTransfert = k.dossier;
        TfrmAssistTransfertCreancesTP e;
        EXPECT_EQ(e.lbBarvelSynchro->text(), envoi + k.lieu) << k.nom;
        EXPECT_FALSE(e.btNext->isEnabled()) << k.nom;
        TfrmAssistRecepEncTP r;
        EXPECT_EQ(r.lbBarvelSynchro->text(), reception + k.lieu) << k.nom;
        EXPECT_FALSE(r.btNext->isEnabled()) << k.nom;
    }
    qor::RepTransfert = repTransfert;
}

// The demo's settings as scripts/run writes them, and the local service with the demo's answers:
// the send wizard goes to its end over plain "http:" on this workstation, which only the
// installation's TELESERVICE_HTTP allows, and asks for no pass phrase.
TEST_F(Assistants, TheDemoSettingsAndServiceLetTheSendWizardReachItsEnd) {
    // The demo's own answers are served, so this test also fails if that file can no longer carry
    // a send to its end.
    QFile demo(qEnvironmentVariable("QOR_SOURCE_DIR") + "/db/demo/files/teleservice/routes.json");
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    auto server = LocalServer::Plain(*pki_, QJsonDocument::fromJson(demo.readAll()).object());
    ASSERT_TRUE(server->started());

    const QString repTransfert = qor::RepTransfert;
    // qgetenv returns a null array for a variable that is not set and an empty one for a variable
    // set to nothing; the restoration at the end relies on the difference.
    const QByteArray configSysteme = qgetenv("QOR_SYSTEM_CONFIG_DIR");
    const qor::ProgramDescription programme = qor::currentProgram();
    QTemporaryDir partage, installation;
    ASSERT_TRUE(QDir().mkpath(partage.filePath("Telepaiement")));
    // The ASSERTs need a function returning void, hence no result here. A failed one leaves only
    // this lambda, not the test.
    auto ecrire = [](const QString& chemin, const QByteArray& texte) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    ecrire(partage.filePath("Telepaiement/config_ws.ini"), "[BARVEL]\nURL_WS=" + server->base().toUtf8() + "\n");
    // Writes the chain that leads to the installation's settings: registry.ini gives the path of
    // ledrin.ini, which holds the section received. Each call replaces both files, so the setting
    // can change during the test.
    auto installer = [&](const QByteArray& section) {
        ecrire(installation.filePath("registry.ini"),
               "[SOFTWARE\\Kelvane\\QOR]\nINI_LEDRIN_2018=" + installation.filePath("ledrin.ini").toUtf8() + "\n");
        ecrire(installation.filePath("ledrin.ini"), section);
    };
    // A copy of the current description with three names changed. They must match what `installer`
    // writes: the registry section, the value holding the path, and the section of ledrin.ini.
    qor::ProgramDescription ledrin = programme;
    ledrin.registryRoot = "\\SOFTWARE\\Kelvane\\QOR";
    ledrin.installIniValue = "INI_LEDRIN_2018";
    ledrin.installIniSection = "LEDRIN2018";
    qor::setCurrentProgram(ledrin);
    qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(installation.path()));
    qor::RepTransfert = partage.path();

    struct Cas {
        const char* nom;
        QByteArray section;
        QString url;
        bool autorise;
    };
    const Cas cas[] = {
        {"allowed here", "[LEDRIN2018]\nTELESERVICE_HTTP=O\n", "http://127.0.0.1:8123/", true},
        {"allowed, by name", "[LEDRIN2018]\nTELESERVICE_HTTP=O\n", "http://localhost/", true},
        {"another host", "[LEDRIN2018]\nTELESERVICE_HTTP=O\n", "http://ts.example/", false},
        {"not allowed", "[LEDRIN2018]\nTELESERVICE_HTTP=N\n", "http://127.0.0.1:8123/", false},
        {"no key", "[LEDRIN2018]\n", "http://127.0.0.1:8123/", false},
    };
    for (const Cas& k : cas) {
        // The file is rewritten before each question. The first and fourth cases ask about the
        // same address and expect opposite answers, so an answer kept from an earlier case would
        // fail here.
        installer(k.section);
        EXPECT_EQ(ServiceLocalAutorise(k.url), k.autorise) << k.nom;
    }

    // Runs a send from the first page to the last without printing the list, and returns the
    // wizard so that its final page can be examined.
    auto envoyer = [&](int& demandes) {
        auto w = std::make_unique<TfrmAssistTransfertCreancesTP>();
        w->DataModule().delais = Vite();
        // Should never be called: over plain http no pass phrase is wanted, and the counter must
        // still be 0 after both runs.
        w->demanderPhrase = [&] {
            ++demandes;
            return QByteArray("inutile");
        };
        w->btNextClick();
        w->btNextClick();
        w->btNextClick();
        w->btEndClick();
        return w;
    };
    // Without the installation's consent the plain address is refused and nothing is recorded.
    installer("[LEDRIN2018]\n");
    int demandes = 0;
    {
        auto w = envoyer(demandes);
        // The address is accepted and displayed on the first page even without consent; the
        // refusal only comes with the send itself.
        EXPECT_EQ(w->lbBarvelSynchro->text(), "*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : " + server->base());
        ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageFin);
        EXPECT_TRUE(Visible(w->stTransfertNonOk));
        EXPECT_TRUE(w->stErreurSynchro->text().contains("Adresse non chiffrée refusée (http:)"))
            << w->stErreurSynchro->text().toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 0);
        // The refusal happens before anything is sent: the server has seen no request at all.
        EXPECT_TRUE(server->requests().isEmpty());
    }
    boite.Clear();
    // Comes before the second wizard is built, so that its whole run takes place with the consent
    // in force.
    installer("[LEDRIN2018]\nTELESERVICE_HTTP=O\n");
    {
        auto w = envoyer(demandes);
        ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageFin);
        EXPECT_TRUE(Visible(w->stTransfertOk)) << w->stErreurSynchro->text().toStdString();
        EXPECT_FALSE(Visible(w->stTransfertNonOk));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 1);
    }
    EXPECT_EQ(demandes, 0);
    const QList<QJsonObject> vues = server->requests();
    ASSERT_FALSE(vues.isEmpty());
    // The first request the server saw belongs to the second run, since the refused one sent none.
    // It must carry noCert=true and, in Code-Rne, the establishment selected by default.
    EXPECT_EQ(vues.front().value("path").toString(), "/envoi/async/ts-tpa-creances/");
    EXPECT_EQ(vues.front().value("query").toString(), "noCert=true");
    EXPECT_EQ(vues.front().value("headers").toObject().value("Code-Rne").toString(), "0750002B");
    EXPECT_TRUE(boite.Messages().empty()) << boite.Last().text.toStdString();

    // These settings belong to the whole process, so the tests that follow would otherwise look
    // into temporary folders already deleted.
    qor::RepTransfert = repTransfert;
    qor::setCurrentProgram(programme);
    // Puts the variable back as it was: removed if it had not been set, since an empty value would
    // not be the same state.
    if (configSysteme.isNull()) qunsetenv("QOR_SYSTEM_CONFIG_DIR");
    else qputenv("QOR_SYSTEM_CONFIG_DIR", configSysteme);
}

// The demo base that scripts/run creates, its settings and its local service: ADMIN receives the
// lycée's payment to the end, and it settles the demo receivable it names.
TEST(DemoService, TheLyceesReceptionRunsToItsEndOnTheDemoBase) {
    app();
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto params = tdb.AppParams();
    // A base of its own, so that the payment recorded here does not touch the one the other tests
    // work on.
    params.database = tdb.CreateExtraDatabase(QStringLiteral("demo_tp"), qor::schema::CreateOptions{true});
    qor::TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.OpenConnection(params);
    auto demo = tdb.ConnectApp();
    // No row and a NULL both give a null string, which differs from the expected amount, so either
    // one fails the check.
    auto texte = [&](const QString& sql) {
        qor::db::Query q(demo.get(), sql);
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
    };
    // This second connection reads the results independently of the data module; it must be moved
    // to the demo base or the queries would look elsewhere.
    demo->Execute("USE " + params.database);

    QFile routes(qEnvironmentVariable("QOR_SOURCE_DIR") + "/db/demo/files/teleservice/routes.json");
    ASSERT_TRUE(routes.open(QIODevice::ReadOnly));
    QTemporaryDir pkiDir;
    const Pki pki = MakePki(pkiDir.path());
    auto server = LocalServer::Plain(pki, QJsonDocument::fromJson(routes.readAll()).object());
    ASSERT_TRUE(server->started());

    const QString repTransfert = qor::RepTransfert;
    const QByteArray configSysteme = qgetenv("QOR_SYSTEM_CONFIG_DIR");
    const qor::ProgramDescription programme = qor::currentProgram();
    QTemporaryDir partage, installation;
    ASSERT_TRUE(QDir().mkpath(partage.filePath("Telepaiement")));
    auto ecrire = [](const QString& chemin, const QByteArray& contenu) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    ecrire(partage.filePath("Telepaiement/config_ws.ini"), "[BARVEL]\nURL_WS=" + server->base().toUtf8() + "\n");
    ecrire(installation.filePath("registry.ini"),
           "[SOFTWARE\\Kelvane\\QOR]\nINI_LEDRIN_2018=" + installation.filePath("ledrin.ini").toUtf8() + "\n");
    ecrire(installation.filePath("ledrin.ini"), "[LEDRIN2018]\nTELESERVICE_HTTP=O\n");
    // The real program description is used here, not an altered copy, so the names written in the
    // two files above must be the ones it looks for.
    qor::setCurrentProgram(qor::ledrin::Program());
    qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(installation.path()));
    qor::RepTransfert = partage.path();

    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    qor::SetDmMain(&dm);
    qor::TUser admin(1, QStringLiteral("ADMIN"));
    qor::UtilisateurCourant = &admin;
    qor::TEtablissement lycee;
    lycee.Load(QStringLiteral("0750001A"));
    qor::EtablissementCourant = &lycee;
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    {
        // Built without parameters, after the folder, the program and the session are in place, so
        // it takes its address from the files written above. No pass phrase function is given
        // either.
        TfrmAssistRecepEncTP w;
        TSynchroDelais vite;
        vite.sondage = std::chrono::milliseconds(20);
        vite.pause = std::chrono::milliseconds(0);
        w.delais = vite;
        // Only the answer matters here: true is enough to enable Next, and the report is not laid
        // out.
        w.apercu = [](qor::report::Report&) { return true; };
        EXPECT_TRUE(w.btNext->isEnabled()) << w.lbBarvelSynchro->text().toStdString();
        w.btNextClick();
        // findText gives -1 when the lycée is not offered, and that index clears the selection;
        // the ASSERT below then stops the test before another establishment could be fetched.
        w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findText("0750001A - LYCEE CONDORCET"));
        ASSERT_GE(w.cbEtablissement->currentIndex(), 0);
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEncaissements)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        w.btVisualiser->click();
        // Passes the receipts' page, which is open now that the preview has answered true; the
        // next call records the payments.
        w.btNextClick();
        w.btEndClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageFin);
        EXPECT_TRUE(w.lTermine1->isVisibleTo(&w));
        EXPECT_FALSE(w.lTermineErreur->isVisibleTo(&w));
    }
    EXPECT_TRUE(boite.Messages().empty()) << boite.Last().text.toStdString();
    // Read from the base and not from the wizard: the demo receivable named by the payment must
    // hold the 50 received.
    EXPECT_EQ(texte("SELECT MONTANT_REALISE FROM CREANCES WHERE NUMERO = '18CA110000051'"), QStringLiteral("50.0000"));

    // There is no fixture to do this: the globals must let go of `admin`, `lycee` and `dm`, which
    // are locals destroyed when the test returns.
    qor::UtilisateurCourant = nullptr;
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
    qor::RepTransfert = repTransfert;
    qor::setCurrentProgram(programme);
    if (configSysteme.isNull()) qunsetenv("QOR_SYSTEM_CONFIG_DIR");
    else qputenv("QOR_SYSTEM_CONFIG_DIR", configSysteme);
}

}  // namespace
