// The print of the waiting entries read back from its PDF: every page in page and kind order, one
// page's selection and sort in the subtitle, sub-totals only when sorted by an account.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/budget_exchange/entries/waiting_entries_report.h"
#include "platform/report/document.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmVisuEcritureAttente;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The report lays its text out with the fonts of a (headless) application.
QGuiApplication& application() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication a(argc, argv);
    return a;
}

class Impression : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        PreparerBase();
        for (const char* n : {"60611", "60612", "7061", "4011"}) CreerCompte(QString::fromLatin1(n));
        Jeu jeu;
        jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "MANDAT    0012        00345"}, {"fanum", 1},
                                                 {"fgrsoc", "FOURNISSEUR DE TEST SARL"}}),
                      Ecriture("AO", "60612", {{"refecrit", "DAO       0013        00346"}, {"fanum", 2}}),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   012       0033"}, {"fanum", 3}, {"montant", "40"}}),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   012       0034"}, {"fanum", 4}, {"montant", "60"},
                                              {"servcode", "B2"}}),
                      Ecriture("MR", "60612", {{"refecrit", "R1"}, {"fanum", 8}, {"fantnum", 1}, {"frncert", "C1"}})};
        Recevoir(poste, College(), jeu);
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'I' WHERE ECRCOD = 'RC'");
    }
    // The report's text, blanks runs read as one.
    QString texte(TdmVisuEcritureAttente& dm, int tri, const QString& sousTitre) {
        auto etat = qor::ledrin::budget_exchange::CreerEtatEcrituresAttente(
            dm, qor::TEntetePage::Lire(poste.dm->MyConnection(), L("0750002B")), tri, sousTitre);
        QTemporaryDir d;
        const QString pdf = d.filePath(L("attente.pdf"));
        etat->printToPdf(pdf);
        QProcess p;
        p.start(L("pdftotext"), {L("-layout"), pdf, L("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
    Poste poste;
};

}  // namespace

TEST_F(Impression, EveryPageByPageAndKind) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.PreparerImpression(0, 0, -1);
    const QString t = texte(dm, 0, qor::ledrin::budget_exchange::SousTitreImpression(0, L("Tous"), L("N° d'ordre"), -1,
                                                                                       {}, true, -1));
    // The kinds in page order, then by code, each with its total; no sub-total in the order of the
    // entries.
    QStringList ordre{L("Dépenses avant ordonnancement"), L("Mandats"), L("Recettes saisies"),
                      L("Réimputations de mandats")};
    qsizetype pos = 0;
    for (const QString& o : ordre) {
        const qsizetype i = t.indexOf(o, pos);
        EXPECT_GE(i, pos) << qPrintable(o) << "\n" << qPrintable(t);
        pos = i < 0 ? pos : i;
    }
    EXPECT_TRUE(t.contains(L("Ecritures automatiques en attente")));
    EXPECT_TRUE(t.contains(L("Total: 100.00"))) << qPrintable(t);
    EXPECT_FALSE(t.contains(L("Sous Total"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(L("Rejetée")));
    EXPECT_TRUE(t.contains(L("En attente")));
    EXPECT_TRUE(t.contains(L("0012"))) << "the slip cut out of the reference";
    EXPECT_TRUE(t.contains(L("C1"))) << "a re-imputation's number is its certificate";
}

// One page, rejected, sorted by nature account: the subtitle says it, each account and service
// gets its sub-total.
TEST_F(Impression, OnePageRejectedSortedByAccount) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.PreparerImpression(1, 1, 2);
    const QString sousTitre = qor::ledrin::budget_exchange::SousTitreImpression(
        1, L("Rejeté"), L("Compte par nature - service"), 2, L("Recettes"), false, 2);
    EXPECT_EQ(sousTitre, L(" Recettes Rejetées par Compte par nature - service"));
    const QString t = texte(dm, 1, sousTitre);
    EXPECT_TRUE(t.contains(L("Recettes Rejetées par Compte par nature - service"))) << qPrintable(t);
    EXPECT_EQ(t.count(L("Sous Total:")), 2) << qPrintable(t);
    EXPECT_TRUE(t.contains(L("Sous Total: 40.00"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(L("Total: 100.00"))) << qPrintable(t);
    EXPECT_FALSE(t.contains(L("Mandats")));
    // From the mandates page "Rejeté" reads "Rejetés".
    EXPECT_EQ(TdmVisuEcritureAttente::TexteSelectionImprime(1, L("Rejeté"), 0), L("Rejetés"));
    EXPECT_EQ(TdmVisuEcritureAttente::TexteSelectionImprime(3, L("En attente"), 4), L("En attente"));
}

// Every tab printed from the revenues tab: "Rejeté" takes the revenues' ending, and each kind's
// heading carries the value its entries are grouped on (here the kind's code, sorted by order).
TEST_F(Impression, EveryTabTakesTheEndingOfTheTabItWasAskedFrom) {
    using qor::ledrin::budget_exchange::SousTitreImpression;
    EXPECT_EQ(SousTitreImpression(1, L("Rejeté"), {}, -1, L("Recettes"), false, 2), L("  Rejetées"));
    EXPECT_EQ(SousTitreImpression(1, L("Rejeté"), {}, -1, L("Mandats"), false, 0), L("  Rejetés"));
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.PreparerImpression(0, 0, -1);
    const QString t = texte(dm, 0, SousTitreImpression(0, L("Tous"), {}, -1, {}, false, 2));
    EXPECT_TRUE(t.contains(L("Mandats MD"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(L("Recettes saisies RC"))) << qPrintable(t);
}

// The columns are ruled apart, each kind up to its last column: a mandate to the third party, a
// revenue to its link account.
TEST_F(Impression, EachKindIsRuledUpToItsLastColumn) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.PreparerImpression(0, 0, -1);
    auto etat = qor::ledrin::budget_exchange::CreerEtatEcrituresAttente(
        dm, qor::TEntetePage::Lire(poste.dm->MyConnection(), L("0750002B")), 0, L(" "));
    const auto doc = etat->render();
    ASSERT_GE(doc->pageCount(), 1);
    const auto& elements = doc->page(0).elements;
    const auto hauteur = [&](const char* texte) {
        for (const auto& e : elements)
            if (e.kind == qor::report::Element::Kind::Text && e.text == L(texte)) return e.rect.top();
        return -1.0;
    };
    // The rightmost separator between two headings' heights.
    const auto droite = [&](double haut, double bas) {
        double x = -1;
        for (const auto& e : elements)
            if (e.kind == qor::report::Element::Kind::Line && qAbs(e.rect.left() - e.rect.right()) < 0.01 &&
                e.rect.top() > haut && e.rect.top() < bas)
                x = std::max(x, e.rect.left());
        return x;
    };
    const double mandats = hauteur("Mandats"), recettes = hauteur("Recettes saisies"),
                 reimputations = hauteur("Réimputations de mandats");
    ASSERT_TRUE(mandats > 0 && recettes > mandats && reimputations > recettes);
    const double marge = 6.35;
    EXPECT_NEAR(droite(mandats, recettes), marge + 197, 0.01);
    EXPECT_NEAR(droite(recettes, reimputations), marge + 122, 0.01) << "up to the link account";
}

// The kinds' headings and a supplier's name are printed whole: the number's heading is "Ordre/" over
// "Certif", and every text is no wider than its box.
TEST_F(Impression, TheHeadingsAndTheSupplierArePrintedWhole) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.PreparerImpression(0, 0, -1);
    auto etat = qor::ledrin::budget_exchange::CreerEtatEcrituresAttente(
        dm, qor::TEntetePage::Lire(poste.dm->MyConnection(), L("0750002B")), 0, L(" "));
    const auto doc = etat->render();
    ASSERT_GE(doc->pageCount(), 1);
    // Widths measured at a printer's resolution, in millimetres.
    QImage fin(1, 1, QImage::Format_RGB32);
    fin.setDotsPerMeterX(47244);
    fin.setDotsPerMeterY(47244);
    const auto element = [&](const QString& texte) -> const qor::report::Element* {
        for (const auto& e : doc->page(0).elements)
            if (e.kind == qor::report::Element::Kind::Text && e.text == texte) return &e;
        return nullptr;
    };
    for (const char* t : {"Service", "Cpt nature", "Montant", "Bordereau", "Ordre/", "Certif", "Etat", "Cpt Liaison",
                          "Fournisseur", "Cpt Paiement", "Tiers", "FOURNISSEUR DE TEST SARL"}) {
        const auto* e = element(L(t));
        ASSERT_NE(e, nullptr) << t;
        const QFontMetricsF fm(doc->fonts().at(static_cast<std::size_t>(e->font)), &fin);
        EXPECT_LE(fm.horizontalAdvance(L(t)) * 25.4 / 1200.0, e->rect.width()) << t;
    }
    const auto *ordre = element(L("Ordre/")), *certif = element(L("Certif"));
    EXPECT_NEAR(ordre->rect.left(), certif->rect.left(), 0.01);
    EXPECT_GT(certif->rect.top(), ordre->rect.top() + 2);
    EXPECT_EQ(element(L("Ordre/Certif")), nullptr);
}
