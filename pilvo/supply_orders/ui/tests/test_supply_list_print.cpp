// "Imprimer" of the supply-order lists driven as a user would: the kinds offered or forced by the
// selection, a cancelled choice printing nothing, the report of the kind chosen reaching the preview,
// and the warning of a print with no row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/list_print_choice.h"
#include "pilvo/supply_orders/ui/supply_orders_window.h"
#include "pilvo/supply_orders/ui/validated_orders_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_supply_list_print"); }

// Amounts group their thousands with no-break spaces, which pdftotext gives as plain ones.
QString espaces(QString t) {
    // Both no-break spaces, U+00A0 and U+202F, become plain ones. A comparison of amounts needs
    // this on the expected text as well as on the PDF text.
    for (const QChar c : {QChar(0x00A0), QChar(0x202F)}) t.replace(c, QLatin1Char(' '));
    return t;
}

// Keeps the texts in the order shown, so comparing the list also checks how many messages there
// were.
QStringList textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) l << s.text;
    return l;
}

// Replaces the kind question, the preview and the message boxes with recorders, so triggering
// "Imprimer" runs through without waiting for a user and leaves its trace in the members below.
class SupplyListPrint : public ::testing::Test {
  protected:
    // Qt needs its application object before the first widget is built.
    static void SetUpTestSuite() { app(); }
    // BC - 1 with an article line and a budget line; BC - 2 with an article line only (no budget line,
    // no market split).
    void SetUp() override {
        SemerApprovisionnements(base());
        Appro(base(), 68101, 68001, "N", "1", nullptr, "10");
        ImputationAppro(base(), 68101, 68101, 68001, "10.00");
        Appro(base(), 68102, 68001, "N", "2", nullptr, "20");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001 WHERE APPROVISIONNEMENT_ID IN (68101, 68102)");
        state = std::make_unique<ProgramState>();
        // Stands in for the kind dialog: a negative reponse cancels and leaves kind untouched, any
        // other is returned as the chosen kind. What was asked is recorded either way.
        SetReponseChoixImpression([this](const QString& caption, int flags, int& kind) {
            ++questions;
            titreChoix = caption;
            offerts = flags;
            if (reponse < 0) return int(mrCancel);
            kind = reponse;
            return int(mrOk);
        });
        // Stands in for the preview: the report is rendered to a PDF and its text read back, pages
        // joined by form feeds. The same file is overwritten by each preview.
        SetApercuListeAppros([this](report::Report& r) {
            documents << r.documentName();
            static QTemporaryDir dossier;
            const QString chemin = dossier.filePath(QStringLiteral("apercu.pdf"));
            report::writePdf(*r.render(), chemin);
            dernier = espaces(PdfPages(chemin).join(QLatin1Char('\f')));
        });
    }
    void TearDown() override {
        // The hooks outlive the fixture and capture this, so they must be emptied before the test
        // object goes.
        SetReponseChoixImpression({});
        SetApercuListeAppros({});
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    // Declared after messages, which it refers to, so it is destroyed first.
    ScopedMessageDialog scope{messages};
    int reponse = 0, questions = 0, offerts = 0;
    // dernier holds the text of the last preview and is not emptied by a print that shows nothing;
    // check documents before relying on it.
    QString titreChoix, dernier;
    QStringList documents;
};

}  // namespace

TEST_F(SupplyListPrint, TheEntryListAsksTheKindAndPreviewsItsReport) {
    // The mode is static and taken up when a window is constructed, so it is set first.
    TfrmVisuAppros::SetModeCreation(false);
    TfrmVisuAppros w;
    w.SetFormMode(fmReadWrite);
    ASSERT_TRUE(w.ActionImprimer->isEnabled());
    struct Cas {
        int reponse;
        QString document;  // empty: no preview
        QString message;   // the warning, when nothing is printed
    };
    const Cas cas[] = {
        {0, QStringLiteral("Approvisionnements en attente"), {}},
        {1, QStringLiteral("Approvisionnements saisis sur les articles"), {}},
        {2, {}, QStringLiteral("Aucun approvisionnement en attente...")},  // no order has a market split
        {-1, {}, {}},                                                      // cancelled: nothing at all
    };
    for (const Cas& c : cas) {
        reponse = c.reponse;
        // The recorders add up over the whole test; without these resets the second pass would
        // count 2 questions and still hold the first document.
        questions = 0;
        documents.clear();
        messages.Clear();
        w.ActionImprimer->trigger();
        EXPECT_EQ(questions, 1) << c.reponse;
        EXPECT_EQ(titreChoix, QStringLiteral("Impression des approvisionnements"));
        EXPECT_EQ(offerts, 7) << "the establishment follows public procurement";
        // An empty expected text means an empty list, not a list with one empty text: kind 2
        // expects no document and one message, -1 expects neither.
        EXPECT_EQ(documents, c.document.isEmpty() ? QStringList{} : QStringList{c.document}) << c.reponse;
        EXPECT_EQ(textes(messages), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.reponse;
    }
    // The general report lists BC - 1 alone: BC - 2 has no budget line.
    reponse = 0;
    // Printed again because dernier still holds the article report of kind 1: the passes for 2 and
    // -1 never reached the preview.
    w.ActionImprimer->trigger();
    EXPECT_TRUE(dernier.contains(QStringLiteral("BC - 1"))) << dernier.toStdString();
    EXPECT_FALSE(dernier.contains(QStringLiteral("BC - 2"))) << dernier.toStdString();
}

TEST_F(SupplyListPrint, ABudgetSelectionOrAnArticleWithoutProcurementPrintsWithoutAsking) {
    base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES "
                   "(68001, NULL, 'Ramette', 'R1', NULL, 10)");
    // Ties order 68101 to the new article, so that a selection of this article has an order to
    // print.
    base().Execute("UPDATE APPROVISIONNEMENTS_ARTICLES SET ARTICLE_ID = 68001 WHERE APPROVISIONNEMENT_ID = 68101");
    TfrmVisuAppros::SetModeCreation(false);
    TfrmVisuAppros w;
    w.SetFormMode(fmReadWrite);
    w.cbSelection->setCurrentIndex(2);  // "Un article"
    // With an empty combo the title check below would look only for a pair of quotes.
    ASSERT_GT(w.cbSearch->count(), 0);
    w.ActionImprimer->trigger();
    EXPECT_EQ(questions, 0);
    // reponse is still 0, which would give "Approvisionnements en attente"; the article report
    // therefore shows that the selection set the kind.
    EXPECT_EQ(documents, QStringList{QStringLiteral("Approvisionnements saisis sur les articles")});
    EXPECT_TRUE(dernier.contains(QStringLiteral("\"") + w.cbSearch->currentText() + QStringLiteral("\""))) << dernier.toStdString();

    documents.clear();
    w.cbSelection->setCurrentIndex(6);  // "Une ligne budgétaire"
    ASSERT_GT(w.cbSearch->count(), 0);
    w.ActionImprimer->trigger();
    // Here the forced kind is also the one reponse would give, so only this count shows that
    // nothing was asked.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(documents, QStringList{QStringLiteral("Approvisionnements en attente")});
}

TEST_F(SupplyListPrint, TheValidatedListPrintsItsKindOrWarnsWhenNothingIsListed) {
    // Removes the orders of SetUp so that they do not enter the lists or totals. The budget and
    // article rows name their order, so the orders go last.
    for (const char* t : {"APPROV_IMPUTATIONS", "APPROVISIONNEMENTS_ARTICLES", "APPROVISIONNEMENTS"})
        base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    SemerApprosValides(base());
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    // Printing changes no data and stays offered in read-only mode.
    ASSERT_TRUE(w.ActionImprimer->isEnabled());
    reponse = 1;
    w.ActionImprimer->trigger();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(offerts, 7);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(dernier.contains(QStringLiteral("Ramette"))) << dernier.toStdString();
    // The grand total is the listed orders' articles, as the window totals them.
    EXPECT_EQ(w.nbcTotal->Value(), montant("18528.52"));
    // The PDF layout may put any run of spaces between label and amount, hence \s+. The amount
    // goes through espaces as dernier did, then is escaped so its punctuation is matched
    // literally.
    EXPECT_TRUE(dernier.contains(QRegularExpression(QStringLiteral("Total général :\\s+") +
                                                    QRegularExpression::escape(espaces(MontantToStr(montant("18528.52")))))))
        << dernier.toStdString();

    documents.clear();
    // The orders stay listed but have no market split left, so kind 2 finds no row and warns
    // instead of previewing.
    base().Execute("DELETE FROM APPROV_SUR_MARCHE");
    reponse = 2;
    w.ActionImprimer->trigger();
    EXPECT_TRUE(documents.isEmpty());
    // messages was not cleared since the first print, so this equality also shows that the first
    // one gave no warning.
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Aucun approvisionnement à éditer...")});
}

// Each print of the validated list carries its own title and document name, not the entry list's:
// no "Valide" column, the order's total headed "Montant total" in the market split.
TEST_F(SupplyListPrint, TheValidatedListsPrintsAreTitledAsValidated) {
    for (const char* t : {"APPROV_IMPUTATIONS", "APPROVISIONNEMENTS_ARTICLES", "APPROVISIONNEMENTS"})
        base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    SemerApprosValides(base());
    TfrmVisuApprosListe w;
    w.SetFormMode(fmReadOnly);
    // The texts are UTF-8 literals with accents, hence fromUtf8 where they are compared. present
    // is a column title or article label the report must contain.
    struct Cas {
        int kind;
        const char* document;
        const char* titre;
        const char* present;
    };
    // Document name and printed title differ, as in "sur les articles" against "à la nomenclature
    // des articles" for kind 1, so each is checked on its own.
    const Cas cas[] = {
        {0, "Approvisionnements validés", "Approvisionnements validés : informations générales", "Fournisseur"},
        {1, "Liste des approvisionnements validés sur les articles",
         "Liste des approvisionnements validés à la nomenclature des articles", "Ramette"},
        {2, "Approvisionnements - affectations de marches",
         "Affectation des approvisionnements validés à la nomenclature des marchés", "Montant total"},
    };
    for (const Cas& c : cas) {
        documents.clear();
        reponse = c.kind;
        w.ActionImprimer->trigger();
        // Stops here when nothing was previewed: at(0) needs an element, and dernier would be the
        // previous kind's text.
        ASSERT_EQ(documents.size(), 1) << c.kind;
        EXPECT_EQ(documents.at(0), QString::fromUtf8(c.document)) << c.kind;
        // pdftotext keeps the font's ligatures.
        const QString plat =
            QString(dernier).replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB01), QStringLiteral("fi")).simplified();
        // simplified() turned line breaks and runs of spaces into single spaces, so a title
        // wrapped over two lines still matches.
        EXPECT_TRUE(plat.contains(QString::fromUtf8(c.titre))) << plat.toStdString();
        EXPECT_TRUE(plat.contains(QString::fromUtf8(c.present))) << plat.toStdString();
        // "en attente" and "saisis" are wordings of the entry list's reports.
        EXPECT_FALSE(plat.contains(QStringLiteral("en attente"))) << plat.toStdString();
        EXPECT_FALSE(plat.contains(QStringLiteral("saisis"))) << plat.toStdString();
        // The match is case-sensitive, so the "validés" of the titles, with its small v and
        // accent, does not trip it.
        EXPECT_FALSE(plat.contains(QStringLiteral("Valide "))) << plat.toStdString();
        EXPECT_FALSE(plat.contains(QStringLiteral("anticipé"))) << plat.toStdString();
    }
}
