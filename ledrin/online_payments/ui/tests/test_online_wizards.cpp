// The online-payment wizards against the scripted service: the send goes from the establishment
// to its outcome with the transfer recorded; the reception lists the payments, records them on
// "Terminer", and refuses to start again while its receipts await validation. A missing service
// address keeps the first page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/online_payments/ui/online_wizards.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/http/testing/local_service.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

using namespace receivables_test;
using namespace qor::ledrin::online_payments;
using namespace qor::http::testing;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_online_wizards";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QString Tache(const QString& statut) {
    return QStringLiteral("<?xml version=\"1.0\"?><tache id=\"W1\"><statut>%1</statut><timeStamp>t</timeStamp></tache>")
        .arg(statut);
}

class Assistants : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        pki_ = new Pki(MakePki(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete pki_;
        delete dir_;
    }
    void SetUp() override {
        ASSERT_TRUE(pki_->ok);
        app();
        for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM TELEPAIEMENTS"})
            Sql(QString::fromLatin1(s));
        PreparerBase();
        Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = 990001");
        Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, ETAB_ELEVE, NUMERO_ELEVE, DATE_CREANCE, "
            "MONTANT_REALISE) VALUES (1, 'E001', '1', '0750002B', '0750002B', '12345', '2018-02-01', 0)");
        Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) VALUES "
            "(11, 1, 990001, 100, 'Cantine')");
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    TSynchroParams Params(const QString& url) const {
        TSynchroParams p;
        p.url = url;
        p.autorites = pki_->caPem();
        p.certificat = [] { return pki_->clientCertPem(); };
        p.cle = [] { return pki_->clientKeyPem(); };
        return p;
    }
    static TSynchroDelais Vite() {
        TSynchroDelais d;
        d.sondage = std::chrono::milliseconds(20);
        d.pause = std::chrono::milliseconds(0);
        return d;
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    static QTemporaryDir* dir_;
    static Pki* pki_;
};
QTemporaryDir* Assistants::dir_ = nullptr;
Pki* Assistants::pki_ = nullptr;

TEST_F(Assistants, TheSendWizardRecordsTheTransfer) {
    auto server = LocalServer::Https(
        *pki_, QJsonObject{{"POST /envoi/async/ts-tpa-creances/", QJsonArray{Answer(202, Tache("EN_ATTENTE"))}},
                           {"GET /tache/W1", QJsonArray{Answer(200, Tache("REUSSI"))}}});
    ASSERT_TRUE(server->started());
    const TSynchroParams p = Params(server->base());
    TfrmAssistTransfertCreancesTP w(nullptr, &p);
    w.DataModule().delais = Vite();
    int demandes = 0;
    w.demanderPhrase = [&] {
        ++demandes;
        return pki_->passPhrase;
    };
    w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    EXPECT_EQ(w.lbCompte->text(), QStringLiteral("1 créance(s) à transférer"));
    int pagesListe = 0;
    w.apercu = [&](qor::report::Report& r) {
        pagesListe = r.render()->pageCount();
        return true;
    };
    w.btVisualiser->click();
    EXPECT_EQ(pagesListe, 1);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageTerminer);
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageFin);
    EXPECT_EQ(w.lbResultat->text(), QStringLiteral("Le transfert n° 1 est terminé : 1 créance(s) transférée(s)."));
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 1);

    TSynchroParams vide;
    TfrmAssistTransfertCreancesTP sansAdresse(nullptr, &vide);
    sansAdresse.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    sansAdresse.btNextClick();
    EXPECT_EQ(sansAdresse.pcReception->currentIndex(), TfrmAssistTransfertCreancesTP::PageEtablissement);
}

TEST_F(Assistants, TheReceptionWizardListsThenRecordsThePayments) {
    const QString doc = "<?xml version=\"1.0\"?><r><parametres><uaj>0750002B</uaj></parametres><donnees><encaissements>"
                        "<encaissement><enc-id>7</enc-id><etab>0750002B</etab><num-creance>E001</num-creance><date-enc>"
                        "2019-10-03T09:15:00</date-enc><objet>Cantine</objet><montant>25,5</montant><tireur>DUPONT</tireur>"
                        "<eleve>LEO</eleve></encaissement></encaissements></donnees></r>";
    auto server = LocalServer::Https(
        *pki_, QJsonObject{{"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, Tache("EN_COURS"))}},
                           {"GET /tache/W1", QJsonArray{Answer(200, Tache("REUSSI"))}},
                           {"GET /recup/async/ts-tpa-transactions/W1", QJsonArray{Answer(200, doc)}}});
    ASSERT_TRUE(server->started());
    const TSynchroParams p = Params(server->base());
    {
        TfrmAssistRecepEncTP w(nullptr, &p);
        w.demanderPhrase = [] { return pki_->passPhrase; };
        w.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageReception);
        w.DataModule()->delais = Vite();
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEncaissements);
        EXPECT_EQ(w.grEncaissements->rowCount(), 1);
        EXPECT_EQ(w.grEncaissements->item(0, 3)->text(), QStringLiteral("25,5"));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 0);
        int pages = 0;
        w.apercu = [&](qor::report::Report& r) {
            pages = r.render()->pageCount();
            return true;
        };
        w.btImprimer->click();
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(w.Imprime());
        w.btEndClick();
        EXPECT_EQ(w.lbResultat->text(), QStringLiteral("La réception est terminée : 1 nouveau(x) paiement(s) enregistré(s)."));
        EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = 1"), QStringLiteral("25.5000"));
    }
    // Its receipt awaits validation: a second reception does not start.
    TfrmAssistRecepEncTP again(nullptr, &p);
    again.ChoisirEtablissements({QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    again.btNextClick();
    EXPECT_EQ(again.pcReception->currentIndex(), TfrmAssistRecepEncTP::PageEtablissement);
}

}  // namespace
