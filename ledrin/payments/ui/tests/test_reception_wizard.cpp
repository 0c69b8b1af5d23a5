// The reception wizard in external mode: a transfer folder read, its single payment account skipping
// the account page, the print, "Terminer" and the zero-amount notice; a received folder refused to an
// ordinary user on its page; a SEPA file; a file whose totals disagree with its payments refused on
// its page; no mode chosen; the grids' pop-up actions and the grouping detail's Enter key; in
// internal mode, the grouping choices kept when coming back to unchanged ticks.
#include <gtest/gtest.h>
#include "platform/report/document.h"
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "db/testing/books_balanced.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/payments/tests/support_payments.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/payments/ui/reception_wizard.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "platform/text/formats.h"
#include "framework/ui/tests/support_application.h"

using namespace payments_test;
using namespace qor::ledrin::payments;

namespace {

void app() { qor::testing::EnsureApplication("test_reception_wizard"); }

QByteArray enregistrement(const char* code, const char* nom = "", const char* montant = "") {
    QByteArray r(240, ' ');
    r.replace(0, 2, code);
    r.replace(8, 2, "20");
    if (qstrcmp(code, "04") == 0) {
        r.replace(77, 21, "300010079412345678901");
        r.replace(98, static_cast<qsizetype>(qstrlen(nom)), nom);
    }
    r.replace(228, static_cast<qsizetype>(qstrlen(montant)), montant);
    return r;
}

// The records numbered in their order, as a writer numbers them.
QByteArray numerotes(QList<QByteArray> enregistrements) {
    for (qsizetype i = 0; i < enregistrements.size(); ++i)
        enregistrements[i].replace(2, 6, QByteArray::number(i + 1).rightJustified(6, '0'));
    return enregistrements.join();
}

class Assistant : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql("DELETE FROM FICHIERS_PAIEMENTS_RECUS");
        Sql("UPDATE CONSTANTES SET SEPA = 'N', CODE_METROPOLE = 'M'");
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        QFile f(dossier.filePath(QStringLiteral("0750002B.BDF")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(numerotes({enregistrement("01"), enregistrement("04", "DUPONT", "000000123456"),
                           enregistrement("04", "VIDE", "000000000000"), enregistrement("09", "", "000000123456")}));
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
        Sql("UPDATE CONSTANTES SET SEPA = 'O', CODE_METROPOLE = ''");
    }
    std::unique_ptr<TfrmAssistRecepPaiements> assistant() {
        auto w = std::make_unique<TfrmAssistRecepPaiements>(nullptr);
        w->SetEtablissementsAccessibles({QStringLiteral("0750002B")});
        return w;
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(Assistant, FolderReceivedThroughThePrintPage) {
    auto w = assistant();
    EXPECT_FALSE(w->rbInternes->isEnabled()) << "no internal document is ready: only outside files";
    w->btNextClick();
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("Choisissez le type de paiements à réceptionner."));
    EXPECT_EQ(w->pcReception->currentIndex(), 0);

    w->rbExternes->click();
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet2);
    w->edDossier->setText(dossier.path());
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet3) << "one payment account: its page is skipped";
    EXPECT_EQ(w->pcReception->currentIndex(), 7);
    EXPECT_TRUE(w->btEnd->isVisible() || !w->isVisible());
    QString imprime;
    w->apercu = [&imprime](qor::report::Report& r) { imprime = r.documentName(); };
    w->ImprimerClick();
    EXPECT_EQ(imprime, "Reception paiements externes");

    w->btEndClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet4);
    EXPECT_FALSE(w->lbMontantNul->isHidden()) << "the zero-amount notice";
    EXPECT_EQ(Lignes("SELECT CONCAT(MONTANT, ' ', DESTINATAIRE, ' ', SEPA) FROM PAIEMENTS_EXTERNES"), "1234.5600 DUPONT N");
    EXPECT_TRUE(QFile::exists(dossier.filePath(QStringLiteral("QORPAI.MEM"))));

    // The same folder again, by an ordinary user: refused on its page.
    auto encore = assistant();
    encore->rbExternes->click();
    boite.QueueAnswer(qor::mrYes);  // the payments just received await their validation
    encore->btNextClick();
    encore->edDossier->setText(dossier.path());
    encore->btNextClick();
    EXPECT_EQ(encore->pcReception->currentWidget(), encore->TabSheet2);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("Le paiement a déjà été réceptionné."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 1);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The print of a folder's payments rules the 20th row of a page, once the page has printed 19, and
// no other.
TEST_F(Assistant, ThePrintRulesTheRowAfterAPagesNineteenth) {
    QList<QByteArray> lignes{enregistrement("01")};
    for (int i = 0; i < 25; ++i)
        lignes << enregistrement("04", QByteArray("BENEF").append(QByteArray::number(i + 10)).constData(), "000000000100");
    lignes << enregistrement("09", "", "000000002500");
    QFile f(dossier.filePath(QStringLiteral("0750002B.BDF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(numerotes(lignes));
    f.close();
    auto w = assistant();
    w->rbExternes->click();
    w->btNextClick();
    w->edDossier->setText(dossier.path());
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet3)
        << (boite.Messages().empty() ? std::string() : boite.Messages().back().text.toStdString());
    std::shared_ptr<const qor::report::Document> doc;
    w->apercu = [&doc](qor::report::Report& r) { doc = r.render(); };
    w->ImprimerClick();
    ASSERT_TRUE(doc);
    std::vector<double> rangs, regles;
    for (const auto& e : doc->page(0).elements)
        if (e.kind == qor::report::Element::Kind::Text && e.text.startsWith(QStringLiteral("BENEF"))) rangs.push_back(e.rect.top());
    std::sort(rangs.begin(), rangs.end());
    ASSERT_GE(rangs.size(), 21u);
    for (const auto& e : doc->page(0).elements)
        if (e.kind == qor::report::Element::Kind::Line && qAbs(e.rect.top() - e.rect.bottom()) < 0.01 &&
            e.rect.top() > rangs.front() && e.rect.top() < rangs.back())
            regles.push_back(e.rect.top());
    ASSERT_EQ(regles.size(), 1u);
    EXPECT_GT(regles[0], rangs[19]);
    EXPECT_LT(regles[0], rangs[20]);
}

// A SEPA file of an establishment outside the general accounts, then one whose transfer lacks its
// payee's name: each refused on its page, the second also logged.
TEST_F(Assistant, SepaFileOfAForeignEstablishmentStaysOnItsPage) {
    Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    const QString f = dossier.filePath(QStringLiteral("v.xml"));
    QFile w(f);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn><GrpHdr><InitgPty><Nm>0750003C-ANNEXE</Nm></InitgPty>"
            "<NbOfTxs>0</NbOfTxs></GrpHdr><PmtInf/></CstmrCdtTrfInitn></Document>");
    w.close();
    auto a = assistant();
    a->rbExternes->click();
    a->btNextClick();
    EXPECT_TRUE(a->edDossier->isReadOnly()) << "a SEPA file is chosen through the dialog";
    a->edDossier->setText(f);
    a->btNextClick();
    EXPECT_EQ(a->pcReception->currentWidget(), a->TabSheet2);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("L'établissement n'est pas traité en comptabilité générale."));

    // A transfer without its payee's name: not the message expected, said and logged.
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write("<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn><GrpHdr><InitgPty><Nm>0750002B-COLLEGE</Nm></InitgPty>"
            "<NbOfTxs>1</NbOfTxs></GrpHdr><PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">10</InstdAmt></Amt>"
            "<CdtrAcct><Id><IBAN>FR7630004000010000000000136</IBAN></Id></CdtrAcct></CdtTrfTxInf></PmtInf>"
            "</CstmrCdtTrfInitn></Document>");
    w.close();
    poste.log.clear();
    a->btNextClick();
    EXPECT_EQ(a->pcReception->currentWidget(), a->TabSheet2);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("Ce fichier n'a pas la structure attendue."));
    EXPECT_TRUE(poste.Journal(QString::fromUtf8("LEDRIN : Impossible de récupérer les infos du fichier XML.")));
    bool erreur = false;
    for (const auto& l : poste.log)
        erreur |= l.niveau == 'E' && l.texte.startsWith(QString::fromUtf8("Ce fichier n'a pas la structure attendue.")) &&
                  l.tag == QLatin1String("TfrmAssistRecepPaiements.LectureFichierXMLTransfert");
    EXPECT_TRUE(erreur) << "the failure's own text at error level";

    // A document that is no XML at all: said and logged as any other failure of the read.
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write("<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn>");
    w.close();
    poste.log.clear();
    a->btNextClick();
    EXPECT_EQ(a->pcReception->currentWidget(), a->TabSheet2);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("Impossible de récupérer les paiements."));
    EXPECT_TRUE(poste.Journal(QString::fromUtf8("LEDRIN : Impossible de récupérer les paiements.")));
}

// Files whose announced figures disagree with their payments: a 240-character file whose total record
// does not sum its details or does not count its records, or has none; a SEPA file whose header's
// count or sum, or its block's sum, disagrees with its transfers, or which holds a second payment block.
// Each is refused on its page, naming the file and both figures, and nothing is written: no payment,
// no record of the file, no marker, the file as it was. Before, each was received as far as it was
// read (a second SEPA block dropped without a word).
TEST_F(Assistant, FileWhoseFiguresDisagreeIsRefusedOnItsPage) {
    const auto m = [](const char* v) { return qor::formatAmount(*qor::Currency::parseDecimal(QString::fromLatin1(v)), 2); };
    const QByteArray entete = enregistrement("01"), dupont = enregistrement("04", "DUPONT", "000000123456"),
                     martin = enregistrement("04", "MARTIN", "000000000050");
    const QByteArray virement = "<CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">12.5</InstdAmt></Amt><Cdtr><Nm>DUPONT</Nm></Cdtr>"
                                "<CdtrAcct><Id><IBAN>FR7630006000011234567890189</IBAN></Id></CdtrAcct></CdtTrfTxInf>";
    const auto sepa = [&virement](const QByteArray& figures, const QByteArray& blocs) {
        return "<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn><GrpHdr><MsgId>APPLI-7</MsgId>" + figures +
               "<InitgPty><Nm>0750002B-COLLEGE</Nm></InitgPty></GrpHdr>" + blocs + "</CstmrCdtTrfInitn></Document>";
    };
    const QByteArray unBloc = "<PmtInf><PmtInfId>B1</PmtInfId>" + virement + virement + "</PmtInf>";
    struct Cas {
        const char* nom;
        QByteArray fichier;  // a ".BDF" file, or a SEPA file when it begins with "<"
        QString refus;       // after "Le fichier <path> est refusé : "
    } cas[] = {
        {"a detail changed", numerotes({entete, dupont, enregistrement("04", "MARTIN", "000000000500"),
                                        enregistrement("09", "", "000000123506")}),
         QString::fromUtf8("son enregistrement total « 09 » porte un montant de %1 alors que ses 2 virements "
                           "(enregistrements « 04 ») totalisent %2.")
             .arg(m("1235.06"), m("1239.56"))},
        {"a detail lost", numerotes({entete, dupont, martin, enregistrement("09", "", "000000123506")}).remove(480, 240),
         QString::fromUtf8("son enregistrement total « 09 » annonce 4 enregistrements alors que le fichier en contient 3.")},
        {"no total record", numerotes({entete, dupont, martin}),
         QString::fromUtf8("il n'a pas d'enregistrement total « 09 » ; il est peut-être incomplet.")},
        {"a SEPA count", sepa("<NbOfTxs>3</NbOfTxs><CtrlSum>25</CtrlSum>", unBloc),
         QString::fromUtf8("son en-tête (GrpHdr) annonce 3 virements (NbOfTxs) alors que le fichier en contient 2.")},
        {"a SEPA sum", sepa("<NbOfTxs>2</NbOfTxs><CtrlSum>25.01</CtrlSum>", unBloc),
         QString::fromUtf8("son en-tête (GrpHdr) porte un total (CtrlSum) de %1 alors que ses 2 virements (InstdAmt) "
                           "totalisent %2.")
             .arg(m("25.01"), m("25"))},
        {"a SEPA block's sum",
         sepa("<NbOfTxs>2</NbOfTxs><CtrlSum>25</CtrlSum>",
              "<PmtInf><PmtInfId>B1</PmtInfId><CtrlSum>12.5</CtrlSum>" + virement + virement + "</PmtInf>"),
         QString::fromUtf8("son bloc de paiement (PmtInf B1) porte un total (CtrlSum) de %1 alors que ses 2 virements "
                           "(InstdAmt) totalisent %2.")
             .arg(m("12.5"), m("25"))},
        {"a second SEPA block", sepa("<NbOfTxs>3</NbOfTxs><CtrlSum>37.5</CtrlSum>", unBloc + "<PmtInf>" + virement + "</PmtInf>"),
         QString::fromUtf8("il contient 2 blocs de paiement (PmtInf) ; un fichier de virements n'en porte qu'un.")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const bool estSepa = c.fichier.startsWith('<');
        Sql(estSepa ? "UPDATE CONSTANTES SET SEPA = 'O'" : "UPDATE CONSTANTES SET SEPA = 'N'");
        QTemporaryDir d;
        const QString chemin = d.filePath(estSepa ? QStringLiteral("virements.xml") : QStringLiteral("0750002B.BDF"));
        {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.fichier);
        }
        auto w = assistant();
        w->rbExternes->click();
        w->btNextClick();
        ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet2);
        w->edDossier->setText(estSepa ? chemin : d.path());
        w->btNextClick();
        EXPECT_EQ(w->pcReception->currentWidget(), w->TabSheet2) << "the file is refused on its page";
        ASSERT_FALSE(boite.Messages().empty());
        EXPECT_EQ(boite.Messages().back().text.toStdString(),
                  (QString::fromUtf8("Le fichier %1 est refusé : ").arg(chemin) + c.refus).toStdString());
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS") + Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES") +
                      Entier("SELECT COUNT(*) FROM FICHIERS_PAIEMENTS_RECUS"),
                  0);
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{QFileInfo(chemin).fileName()}) << "no marker";
        QFile lu(chemin);
        ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
        EXPECT_EQ(lu.readAll(), c.fichier) << "the file as it was";
    }
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The establishments' and groupings' grids show their column titles whole.
TEST_F(Assistant, ColumnTitlesAreNotCut) {
    auto w = assistant();
    for (QTableWidget* g : {w->grEtablissements, w->grRegroupement}) {
        const QFontMetrics fm(g->horizontalHeader()->font());
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString titre = g->horizontalHeaderItem(c)->text();
            EXPECT_GE(g->columnWidth(c), fm.horizontalAdvance(titre) + 8) << titre.toStdString();
        }
    }
}

// The grouping detail: a candidate is chosen by a double click, the Enter key or its pop-up
// "Modifier...", and the supplier counts as grouped while one candidate is.
TEST(DetailRegroupement, EnterKeyAndPopUpToggleTheCandidate) {
    app();
    qor::TBeneficiaire fournisseur;
    fournisseur.Setraison_sociale(QStringLiteral("LIBRAIRIE DUPONT"));
    fournisseur.Setrib(QStringLiteral("30001007941234567890185"));
    fournisseur.Setdomiciliation(QStringLiteral("BDF PARIS"));
    for (const char* nom : {"DUPONT LIBRAIRIE", "DUPONT ET FILS"}) {
        auto& c = static_cast<qor::TDestinataire&>(fournisseur.Destinataires().Add());
        c.Setraison_sociale(QString::fromLatin1(nom));
        c.Setbic(QStringLiteral("BDFEFRPP"));
    }
    TfrmDetailRegroupement d(fournisseur, QLatin1Char('M'), nullptr);
    auto* champs = d.findChild<QGroupBox*>();
    ASSERT_NE(champs, nullptr);
    EXPECT_EQ(champs->title(), "Fournisseur");
    QStringList etiquettes;
    for (const QLabel* l : champs->findChildren<QLabel*>()) etiquettes << l->text();
    EXPECT_EQ(etiquettes, QStringList({QStringLiteral("Raison sociale"), QString::fromUtf8("N° de compte"),
                                       QStringLiteral("Domiciliation")}));
    EXPECT_EQ(d.edCompte->text(), "30001 00794 12345678901 85");

    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.grCandidats->setFocus();
    d.grCandidats->setCurrentCell(1, 0);
    QTest::keyClick(d.grCandidats, Qt::Key_Return);
    EXPECT_EQ(d.grCandidats->item(1, 2)->text(), "OUI");
    EXPECT_TRUE(fournisseur.Destinataires().GetDestinataire(1).Selectionne());
    EXPECT_FALSE(fournisseur.Destinataires().GetDestinataire(0).Selectionne());
    EXPECT_TRUE(fournisseur.Selectionne());

    const QList<QAction*> menu = d.grCandidats->actions();
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0]->text(), "&Modifier...");
    EXPECT_EQ(d.grCandidats->contextMenuPolicy(), Qt::ActionsContextMenu);
    menu[0]->trigger();
    EXPECT_EQ(d.grCandidats->item(1, 2)->text(), "NON");
    EXPECT_FALSE(fournisseur.Selectionne());
}

// The establishments' grid offers "Visualiser..." in its pop-up, the grouping grid "Modifier...".
TEST_F(Assistant, GridsOfferTheirRowActionInAPopUp) {
    auto w = assistant();
    ASSERT_EQ(w->grEtablissements->actions().size(), 1);
    EXPECT_EQ(w->grEtablissements->actions()[0]->text(), "Visualiser...");
    ASSERT_EQ(w->grRegroupement->actions().size(), 1);
    EXPECT_EQ(w->grRegroupement->actions()[0]->text(), "&Modifier...");
    for (QTableWidget* g : {w->grEtablissements, w->grRegroupement})
        EXPECT_EQ(g->contextMenuPolicy(), Qt::ActionsContextMenu);
}

// Internal mode: back from the grouping page to the establishments, the ticks and the "OUI" chosen
// stay when the ticks are left alone; unticking an establishment loads the grouping again.
TEST_F(Assistant, BackToTheEstablishmentsKeepsTheGroupingChoices) {
    AjouterFournisseur("0750002B", "F00001", "PAPETERIE DU CENTRE", "30004000010000000000112");
    AjouterFournisseur("0750003C", "F00002", "TRAITEUR DU PARC", "10107001010000000000144");
    AjouterMandat({1, "0750002B", "F00001", "PAPETERIE DU CENTRE", "100.00"});
    AjouterMandat({2, "0750003C", "F00002", "TRAITEUR DU PARC", "75.25"});
    // A beneficiary typed by hand with the supplier's RIB: the grouping's candidate.
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, RIB) VALUES (1, '0750002B', '90001B', 'PAPETERIE (SAISIE)', 'C', '30004000010000000000112')");
    struct Cas {
        bool decocher;  // untick the annex on the way back
        const char* regroupement;
    } cas[] = {{false, "OUI"}, {true, "NON"}};
    for (const Cas& c : cas) {
        auto w = std::make_unique<TfrmAssistRecepPaiements>(nullptr);
        w->SetEtablissementsAccessibles({QStringLiteral("0750002B"), QStringLiteral("0750003C")});
        w->GoToPage(0);  // the first page asked again with these establishments
        ASSERT_TRUE(w->rbInternes->isEnabled());
        w->rbInternes->click();
        while (boite.PendingAnswers() < 2) boite.QueueAnswer(qor::mrYes);
        w->btNextClick();
        ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet2bis);
        ASSERT_EQ(w->grEtablissements->rowCount(), 2);
        w->btNextClick();
        ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet3Bis);
        ASSERT_EQ(w->grRegroupement->rowCount(), 1);
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TfrmDetailRegroupement*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->Basculer(0);
            d->accept();
        });
        w->ModifierRegroupement(0);
        ASSERT_EQ(w->grRegroupement->item(0, 2)->text(), "OUI");

        w->btPreviousClick();
        ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet2bis);
        EXPECT_EQ(w->grEtablissements->item(1, 0)->checkState(), Qt::Checked) << "the ticks stay";
        if (c.decocher) w->grEtablissements->item(1, 0)->setCheckState(Qt::Unchecked);
        w->btNextClick();
        ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet3Bis);
        EXPECT_EQ(w->grRegroupement->item(0, 2)->text(), c.regroupement) << c.decocher;
    }
}

namespace {

// The main window's side, reduced to the help it is asked to open.
class HoteAide : public qor::ChildWindowHost {
  public:
    QList<QWidget*> ChildWindows() const override { return {}; }
    void AddChild(QWidget*) override {}
    void ShowChild(QWidget*) override {}
    void CloseChild(QWidget*) override {}
    void PlaceChild(QWidget*) override {}
    QToolBar* MainToolBar() const override { return nullptr; }
    int MenuHelpContext() const override { return 5; }
    QAction* ConverterAction() const override { return nullptr; }
    void ShowHelp(int context) override { aides.push_back(context); }
    std::vector<int> aides;
};

}  // namespace

// The establishment's payments and the grouping detail, opened from the wizard's grids, show every
// column and field whole at the size they open at, and F1 opens their help (5222, 5224).
TEST_F(Assistant, ViewAndGroupingWindowsOpenWideEnoughWithTheirHelp) {
    AjouterFournisseur("0750002B", "F00001", "PAPETERIE GENERALE DU CENTRE", "30004000010000000000112");
    AjouterMandat({1, "0750002B", "F00001", "PAPETERIE GENERALE DU CENTRE", "123456.78"});
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, RIB, DOMICILIATION) VALUES (1, '0750002B', '90001B', 'PAPETERIE GENERALE (SAISIE)', 'C', "
        "'30004000010000000000112', 'BNP PARIBAS PARIS CENTRE')");
    HoteAide hote;
    qor::ChildWindowHost* avant = qor::SetChildWindowHost(&hote);
    auto w = std::make_unique<TfrmAssistRecepPaiements>(nullptr);
    w->SetEtablissementsAccessibles({QStringLiteral("0750002B")});
    w->GoToPage(0);
    w->rbInternes->click();
    while (boite.PendingAnswers() < 2) boite.QueueAnswer(qor::mrYes);
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet2bis);
    ASSERT_EQ(w->grEtablissements->rowCount(), 1);
    w->grEtablissements->setCurrentCell(0, 0);
    bool vue = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmVisuPaiementEtab*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        vue = true;
        EXPECT_TRUE(MontreEntier(d->edEtablissement));
        ASSERT_EQ(d->grPaiements->rowCount(), 1);
        EXPECT_TRUE(ColonnesEnVue(d->grPaiements));
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d, Qt::Key_F1);
        d->accept();
    });
    w->VisualiserClick();
    ASSERT_TRUE(vue);
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentWidget(), w->TabSheet3Bis);
    ASSERT_EQ(w->grRegroupement->rowCount(), 1);
    bool detail = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmDetailRegroupement*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        detail = true;
        for (QLineEdit* e : {d->edRaisonSociale, d->edCompte, d->edDomiciliation}) EXPECT_TRUE(MontreEntier(e));
        EXPECT_EQ(d->grCandidats->columnWidth(0), 240);
        EXPECT_EQ(d->grCandidats->columnWidth(1), 240);
        EXPECT_GE(d->grCandidats->columnWidth(2), 100) << "wider only for its title";
        EXPECT_TRUE(ColonnesEnVue(d->grCandidats));
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d, Qt::Key_F1);
        d->accept();
    });
    w->ModifierRegroupement(0);
    ASSERT_TRUE(detail);
    qor::SetChildWindowHost(avant);
    EXPECT_EQ(hote.aides, (std::vector<int>{5222, 5224}));
}
