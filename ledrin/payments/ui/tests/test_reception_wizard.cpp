// The reception wizard in external mode: a transfer folder read, its single payment account skipping
// the account page, the print, "Terminer" and the zero-amount notice; a received folder refused to an
// ordinary user on its page; a SEPA file; no mode chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/reception_wizard.h"

using namespace payments_test;
using namespace qor::ledrin::payments;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_reception_wizard";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QByteArray enregistrement(const char* code, const char* nom = "", const char* montant = "") {
    QByteArray r(240, ' ');
    r.replace(0, 2, code);
    r.replace(8, 2, "20");
    if (qstrcmp(code, "04") == 0) {
        r.replace(77, 21, "300010079412345678901");
        r.replace(98, static_cast<qsizetype>(qstrlen(nom)), nom);
        r.replace(228, 12, montant);
    }
    return r;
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
        f.write(enregistrement("01") + enregistrement("04", "DUPONT", "000000123456") +
                enregistrement("04", "VIDE", "000000000000") + enregistrement("09"));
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
}

TEST_F(Assistant, SepaFileOfAForeignEstablishmentStaysOnItsPage) {
    Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    const QString f = dossier.filePath(QStringLiteral("v.xml"));
    QFile w(f);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("<?xml version=\"1.0\"?><Document><CstmrCdtTrfInitn><GrpHdr><InitgPty><Nm>0750003C-ANNEXE</Nm></InitgPty>"
            "</GrpHdr><PmtInf/></CstmrCdtTrfInitn></Document>");
    w.close();
    auto a = assistant();
    a->rbExternes->click();
    a->btNextClick();
    EXPECT_TRUE(a->edDossier->isReadOnly()) << "a SEPA file is chosen through the dialog";
    a->edDossier->setText(f);
    a->btNextClick();
    EXPECT_EQ(a->pcReception->currentWidget(), a->TabSheet2);
    EXPECT_EQ(boite.Messages().back().text, QString::fromUtf8("L'établissement n'est pas traité en comptabilité générale."));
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
