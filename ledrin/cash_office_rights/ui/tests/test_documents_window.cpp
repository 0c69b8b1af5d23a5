// The documents window: an authorisation's requests shown on their boxes; a preview closed without
// printing leaves them to print, a print that went out sets them printed (its PDF read back by
// pdftotext); the sending offered only once every document is printed and only in read-write access;
// a read-only access cannot tick a document to print; an incomplete authorisation is not shown.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/ui/documents_window.h"
#include "platform/report/report.h"

using namespace habilitations_test;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_documents_window";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

class FenetreDocuments : public HabilitationsBase {
  protected:
    void SetUp() override {
        app();
        HabilitationsBase::SetUp();
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Nouvelle(kEtab, QStringLiteral("ZZ DOCS FENETRE"));
        ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
        id = h->ID();
    }
    std::unique_ptr<TfrmDocumentsVavuv> Ouvrir(TFormMode mode) {
        auto w = std::make_unique<TfrmDocumentsVavuv>(
            *a.dm, Contexte(),
            std::vector<std::pair<QString, QString>>{{kEtab2, kEtab2 + QStringLiteral(" - LYCEE")},
                                                     {kEtab, kEtab + QStringLiteral(" - COLLEGE")}},
            mode);
        w->SetAvertissement([this](const QString& t) { avertissements << t; });
        w->CbEtab->setCurrentIndex(1);
        for (int i = 0; i < w->CbRegisseur->count(); ++i)
            if (w->CbRegisseur->itemText(i) == QLatin1String("ZZ DOCS FENETRE")) w->CbRegisseur->setCurrentIndex(i);
        return w;
    }
    QString id;
    QStringList avertissements;
};

TEST_F(FenetreDocuments, PrintedOnlyWhenThePrintWentOutAndSentOnlyWhenAllPrinted) {
    auto w = Ouvrir(fmReadWrite);
    ASSERT_EQ(QString::number(w->Habilitation()), id);
    EXPECT_EQ(w->EdObjet->text(), "RESTAURATION");
    ASSERT_EQ(Documents(id), "12 A, 30 A, 50 A");
    for (int n : {10, 30, 50}) {
        EXPECT_TRUE(w->Cases[n]->isEnabled()) << n;
        EXPECT_TRUE(w->Cases[n]->isChecked()) << n;
    }
    EXPECT_FALSE(w->Cases[40]->isEnabled());
    EXPECT_TRUE(w->ActionEditer->isEnabled());
    EXPECT_FALSE(w->ActionTransfertHabilitation->isEnabled());
    int transferts = 0;
    w->SetTransfert([&](std::int64_t) { ++transferts; });
    EXPECT_FALSE(w->TransfererHabilitation());  // reached from a button: checked again

    // The preview closed without printing.
    w->SetApercu([](report::Report&, const report::Document&) { return false; });
    EXPECT_EQ(w->Editer(), 0);
    EXPECT_EQ(Documents(id), "12 A, 30 A, 50 A");
    EXPECT_TRUE(avertissements.size() >= 1);  // the annex is printed from the list window

    // Printed into a PDF: the documents become printed.
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("documents.pdf"));
    w->SetApercu([&](report::Report& r, const report::Document& d) {
        r.printToPdf(d, pdf);
        return true;
    });
    w->Cases[50]->setChecked(false);
    EXPECT_EQ(w->Editer(), 2);
    EXPECT_EQ(Documents(id), "12 E, 30 E, 50 A");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(texte.contains(L("D'UNE VAVUV DE RECETTES ET D'AVANCES"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(L("ACTE DE NOMINATION D'UN REGISSEUR ET SUPPLEANT(S)")));
    EXPECT_FALSE(texte.contains(L("RELATIVE A LA FIXATION DU CAUTIONNEMENT")));
    EXPECT_FALSE(w->ActionTransfertHabilitation->isEnabled());
    EXPECT_TRUE(w->Cases[10]->isEnabled());  // printed: may be printed again, not ticked
    EXPECT_FALSE(w->Cases[10]->isChecked());
    EXPECT_TRUE(w->Cases[50]->isChecked());

    EXPECT_EQ(w->Editer(), 1);
    EXPECT_EQ(Documents(id), "12 E, 30 E, 50 E");
    EXPECT_TRUE(w->ActionTransfertHabilitation->isEnabled());
    EXPECT_FALSE(w->ActionEditer->isEnabled());  // nothing left ticked
    EXPECT_TRUE(w->TransfererHabilitation());
    EXPECT_EQ(transferts, 1);

    // A reprint leaves them printed; a read-only access may reprint but never send.
    w->Cases[30]->setChecked(true);
    EXPECT_EQ(w->Editer(), 1);
    EXPECT_EQ(Documents(id), "12 E, 30 E, 50 E");
    auto lecture = Ouvrir(fmReadOnly);
    EXPECT_TRUE(lecture->Cases[30]->isEnabled());
    EXPECT_FALSE(lecture->ActionTransfertHabilitation->isEnabled());
    lecture->SetTransfert([&](std::int64_t) { ++transferts; });
    EXPECT_FALSE(lecture->TransfererHabilitation());
    EXPECT_EQ(transferts, 1);
}

// A print that fails on its way: message 297, the log has the cause, nothing is marked printed.
TEST_F(FenetreDocuments, AFailedPrintIsLoggedAndMarksNothing) {
    auto w = Ouvrir(fmReadWrite);
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    w->SetApercu([](report::Report&, const report::Document&) -> bool { throw std::runtime_error("imprimante absente"); });
    avertissements.clear();
    EXPECT_EQ(w->Editer(), 0);
    a.dm->SetLog({});
    EXPECT_EQ(Documents(id), "12 A, 30 A, 50 A");
    EXPECT_TRUE(avertissements.contains(a.dm->GetMessageTexte(297)));
    EXPECT_TRUE(journal.contains(L("W|LEDR : Erreur lors de l'impression. imprimante absente|TfrmDocumentsVavuv.Editer")))
        << journal.join('\n').toStdString();
}

// A query of the documents that the server fails: logged with the operation, then the print ends in
// message 297, an error; the annex's reminder before it is an information. Nothing is marked printed.
TEST_F(FenetreDocuments, AFailedQueryIsLoggedAndThePrintToldAsAnError) {
    auto w = Ouvrir(fmReadWrite);
    w->SetAvertissement({});
    ScriptedMessageDialog boite;
    ScopedMessageDialog portee(boite);
    QStringList journal;
    a.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("SET SESSION lock_wait_timeout = 10"));
    admin->Execute(QStringLiteral("RENAME TABLE AUTORISE_COMPTE TO ZZ_AUTORISE_COMPTE"));
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{[&] {
        admin->Execute(QStringLiteral("RENAME TABLE ZZ_AUTORISE_COMPTE TO AUTORISE_COMPTE"));
        a.dm->SetLog({});
    }};
    w->SetApercu([](report::Report&, const report::Document&) { return true; });
    EXPECT_EQ(w->Editer(), 0);
    EXPECT_EQ(Documents(id), "12 A, 30 A, 50 A");
    ASSERT_EQ(boite.Messages().size(), 2u);
    EXPECT_EQ(boite.Messages().at(0).text, a.dm->GetMessageTexte(388));
    EXPECT_EQ(boite.Messages().at(0).kind, mtInformation);
    EXPECT_EQ(boite.Messages().at(1).text, a.dm->GetMessageTexte(297));
    EXPECT_EQ(boite.Messages().at(1).kind, mtError);
    const QStringList lignes = journal.filter(QStringLiteral("|TdmDocumentsVavuv.Donnees"));
    ASSERT_EQ(lignes.size(), 1) << journal.join('\n').toStdString();
    EXPECT_TRUE(lignes.at(0).startsWith(QStringLiteral("W|LEDR : Donnees\n"))) << lignes.at(0).toStdString();
    EXPECT_TRUE(lignes.at(0).contains(QStringLiteral("autorise_compte"), Qt::CaseInsensitive));
}

TEST_F(FenetreDocuments, ReadOnlyCannotTickAndIncompleteIsNotShown) {
    auto lecture = Ouvrir(fmReadOnly);
    EXPECT_EQ(QString::number(lecture->Habilitation()), id);
    for (int n : {10, 30, 50}) {
        EXPECT_FALSE(lecture->Cases[n]->isEnabled()) << n;
        EXPECT_FALSE(lecture->Cases[n]->isChecked()) << n;
    }
    EXPECT_FALSE(lecture->Etats[10]->text().isEmpty());
    EXPECT_TRUE(avertissements.isEmpty());

    // Its means withdrawn, the open authorisation misses what it needs: the window lets it go.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENT SET UTILISABLE = 'N' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    auto w = Ouvrir(fmReadWrite);
    EXPECT_EQ(avertissements.value(0), L("Vous devez vérifier la saisie de cette régie car des informations sont manquantes."));
    EXPECT_EQ(w->Habilitation(), 0);
    EXPECT_EQ(w->CbRegisseur->currentIndex(), -1);
    EXPECT_TRUE(w->EdObjet->text().isEmpty());
    EXPECT_FALSE(w->ActionEditer->isEnabled());
    EXPECT_FALSE(w->ActionTransfertHabilitation->isEnabled());
}

}  // namespace

// The establishment the window opens on lists its régisseurs at once, with none chosen yet.
TEST_F(FenetreDocuments, TheFirstEstablishmentListsItsRegisseursAtOpening) {
    TfrmDocumentsVavuv w(*a.dm, Contexte(), std::vector<std::pair<QString, QString>>{{kEtab, kEtab + QStringLiteral(" - COLLEGE")}},
                         fmReadWrite);
    QStringList noms;
    for (int i = 0; i < w.CbRegisseur->count(); ++i) noms << w.CbRegisseur->itemText(i);
    EXPECT_TRUE(noms.contains(QStringLiteral("ZZ DOCS FENETRE"))) << noms.join(", ").toStdString();
    EXPECT_EQ(w.CbRegisseur->currentIndex(), -1);
    EXPECT_EQ(w.Habilitation(), 0);
}

// Placed at the whole area's height, the window keeps each row at its own height: the "Régie" and
// "Documents" groups are not stretched, the space left stays below them.
TEST_F(FenetreDocuments, RowsKeepTheirHeightInATallWindow) {
    auto w = Ouvrir(fmReadWrite);
    w->resize(900, 1400);
    w->show();
    QApplication::processEvents();
    const auto groupes = w->findChildren<QGroupBox*>();
    ASSERT_EQ(groupes.size(), 2);
    for (QGroupBox* g : groupes) EXPECT_LE(g->height(), g->sizeHint().height()) << g->title().toStdString();
    w->close();
}
