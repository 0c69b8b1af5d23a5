// The supply-order dialog and its article-line dialog driven as a user would: a free article kept or
// not, a duplicate kept article refused with the dialog left open, a rate of 100.01 refused, a line
// applied shows in the order while the line dialog waits for the next one; an order saved with its
// lines, a refused order storing nothing, a full series and an order validated meanwhile leaving the
// dialog open with only Cancel, and the last day of the exercise making a new order anticipated; the
// entry list deleting only what it may.
#include <gtest/gtest.h>

#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/text/formats.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/article_line_dialog.h"
#include "pilvo/supply_orders/ui/supply_order_dialog.h"
#include "pilvo/supply_orders/ui/supply_orders_window.h"
#include "framework/ui/tests/support_application.h"
#include "pilvo/market/ui/market_split_dialog.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_supply_order_dialog"); }

QStringList textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) {
        QString t = s.text;
        for (const QChar c : {QChar(0x00A0), QChar(0x202F)}) t.replace(c, QLatin1Char(' '));
        t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        l << t;
    }
    return l;
}

const TDroitsAppro kTousDroits{fmReadWrite, fmReadWrite};

class SupplyOrderDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (68001, 20.00), (68002, 5.50)");
        base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES "
                       "(68001, 68001, 'Cahier', 'C96', 'pièce', 1.50)");
        // The services' credit the save checks the order against.
        base().Execute("UPDATE SERVICES SET CREDITS = 5000, MOUVEMENTS = 0 WHERE SERVICE_ID IN (68001, 68002)");
        state = std::make_unique<ProgramState>();
        construire(state->Context());
    }
    void construire(const SessionContext& s) {
        dm.reset();
        dm = std::make_unique<Tdmapprovisionnement>(*state->dm, s);
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        dm.reset();
        state.reset();
    }
    // A new order in series 68001 for PAPETERIE, its recipient and delivery point, one line of 32.40
    // on budget line 68001.
    void remplirCommande(TfrmDetailAppro& d, const char* montantImputation = "32.40") {
        d.cbSeries->setCurrentIndex(d.cbSeries->findData(QStringLiteral("68001")));
        d.pnFournisseur->SetFournisseurId(68001);
        d.cbDestinataire->setCurrentIndex(d.cbDestinataire->findData(QStringLiteral("68001")));
        d.cbPointLivraison->setCurrentIndex(d.cbPointLivraison->findData(QStringLiteral("68001")));
        d.edReference->setText(QStringLiteral("  Fournitures  "));
        d.pnMarche->SetIsMarche(false);
        d.AjouterLigneArticle(Article("Ramette", "2", "16.20", "0", "0"));
        auto& l = d.Lignes().AddLigne();
        l.SetImputationId(68001);
        l.SetServiceId(68001);
        l.SetDomaineId(68001);
        l.SetActiviteId(68001);
        l.codeService = QStringLiteral("AP");
        l.codeDomaine = QStringLiteral("PEDA");
        l.codeActivite = QStringLiteral("0LAB");
        l.SetMontant(montant(montantImputation));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Tdmapprovisionnement> dm;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// Free article not kept: ARTICLE_ID -1, the catalogue untouched. Kept: created in the catalogue and
// the line names it. Kept again with the same label and reference: refused, the dialog stays open.
// The rate typed before the amounts is in the total (a change of the rate alone does not refresh it).
TEST_F(SupplyOrderDialog, AFreeArticleIsKeptInTheCatalogueOnlyWhenAsked) {
    struct Cas {
        const char* nom;
        const char* article;
        bool conserver;
        const char* reference;
        bool confirmee;
        int articles;  // catalogue rows afterwards
        QStringList messages;
    };
    const std::vector<Cas> cas{
        {"not kept", "Ramette", false, "", true, 1, {}},
        {"kept", "Ramette", true, "R80", true, 2, {}},
        // Typed in capitals it is no catalogue entry of the combo, yet the catalogue holds it.
        {"kept twice", "RAMETTE", true, "R80", false, 2,
         {QStringLiteral("Cet article existe déjà (Libellé + Référence). Précisez un autre article ou annulez la saisie.")}},
    };
    for (const Cas& c : cas) {
        std::vector<TLigneArticle> recues;
        TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, false, [&](const TLigneArticle& l) { recues.push_back(l); },
                                      kTousDroits);
        d.cbArticle->setEditText(QString::fromLatin1(c.article));
        d.chkConserver->setChecked(c.conserver);
        d.edReference->setText(QString::fromLatin1(c.reference));
        d.cbTVA->setEditText(QStringLiteral("20"));
        d.edQuantite->setText(QStringLiteral("10"));
        d.edPrixUnitaire->setText(QStringLiteral("4.5"));
        messages.Clear();
        EXPECT_EQ(d.Valider(), c.confirmee) << c.nom;
        EXPECT_EQ(textes(messages), c.messages) << c.nom;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ARTICLES")), c.articles) << c.nom;
        ASSERT_EQ(recues.size(), c.confirmee ? 1u : 0u) << c.nom;
        if (!c.confirmee) continue;
        const TLigneArticle& l = recues.front();
        if (c.conserver)
            EXPECT_EQ(l.articleId, entier(QStringLiteral("SELECT ARTICLE_ID FROM ARTICLES WHERE REFERENCE = 'R80'")));
        else
            EXPECT_EQ(l.articleId, -1);
        EXPECT_EQ(l.libelle, QString::fromLatin1(c.article));
        EXPECT_EQ(l.quantite, montant("10"));
        EXPECT_EQ(l.prixUnitaire, montant("4.5"));
        EXPECT_EQ(l.tauxTva, montant("20"));
        EXPECT_EQ(d.edTotal->GetValue(), montant("54.00"));
    }
    // The kept article took the existing 20 % rate.
    EXPECT_EQ(entier(QStringLiteral("SELECT TVA_ID FROM ARTICLES WHERE REFERENCE = 'R80'")), 68001);
}

// Without the right to change the catalogue a kept line writes nothing there.
TEST_F(SupplyOrderDialog, WithoutTheRightAKeptArticleIsNotWritten) {
    std::vector<TLigneArticle> recues;
    TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, true, [&](const TLigneArticle& l) { recues.push_back(l); },
                                  TDroitsAppro{fmReadOnly, fmReadOnly});
    EXPECT_TRUE(d.chkConserver->isChecked()) << "an anticipated order's articles are kept";
    EXPECT_FALSE(d.chkConserver->isEnabled());
    d.cbArticle->setEditText(QStringLiteral("Ramette"));
    d.edReference->setText(QStringLiteral("R80"));
    d.edQuantite->setText(QStringLiteral("1"));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ARTICLES")), 1);
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues.front().articleId, -1);
}

// 100 is a rate, 100.01 is refused with its message and reset; a third decimal cannot be typed; a
// discount of 100 gives a nil total; a catalogue article brings its price, rate, reference and unit.
TEST_F(SupplyOrderDialog, TheLineDialogsRateDiscountAndCatalogueArticle) {
    std::vector<TLigneArticle> recues;
    TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, false, [&](const TLigneArticle& l) { recues.push_back(l); },
                                  kTousDroits);
    d.cbArticle->setCurrentIndex(d.cbArticle->findText(QStringLiteral("Cahier (C96)")));
    EXPECT_EQ(d.edPrixUnitaire->GetValue(), montant("1.50"));
    EXPECT_EQ(d.cbTVA->currentText(), QStringLiteral("20.00"));
    EXPECT_EQ(d.edReference->text(), QStringLiteral("C96"));
    EXPECT_EQ(d.edUnite->text(), QStringLiteral("pièce"));
    d.edQuantite->setText(QStringLiteral("3"));
    EXPECT_EQ(d.edTotal->GetValue(), montant("5.40"));
    d.edRemise->setText(QStringLiteral("100"));
    EXPECT_EQ(d.edTotal->GetValue(), Currency());
    d.edRemise->setText(QStringLiteral("0"));

    QString texte = QStringLiteral("5.555");
    int pos = 0;
    EXPECT_EQ(d.cbTVA->lineEdit()->validator()->validate(texte, pos), QValidator::Invalid);

    d.cbTVA->setEditText(QStringLiteral("100.01"));
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Le taux doit être inférieur à 100.")});
    EXPECT_EQ(d.cbTVA->currentText(), QStringLiteral("0.00"));
    EXPECT_TRUE(recues.empty());

    // 100 does not exist: with the right to the parameters it is created on request.
    messages.Clear();
    messages.QueueAnswer(mrYes);
    d.cbTVA->setEditText(QStringLiteral("100"));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Ce taux n'existe pas, voulez-vous le créer ?")});
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM TVA WHERE TAUX = 100")), 1);
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues.front().articleId, 68001);
    EXPECT_EQ(recues.front().tauxTva, montant("100"));
    EXPECT_FALSE(state->dm->InTransaction());
}

// Two catalogue articles sharing a label are told apart by their reference; a typed article holds
// 30 characters.
TEST_F(SupplyOrderDialog, TheArticleComboShowsEachArticleWithItsReference) {
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) VALUES "
                   "(68002, 68002, 'Cahier', 'C48', 'pièce', 1.00)");
    TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, false, [](const TLigneArticle&) {}, kTousDroits);
    d.show();
    QStringList items;
    for (int i = 0; i < d.cbArticle->count(); ++i) items << d.cbArticle->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Cahier (C96)"), QStringLiteral("Cahier (C48)")}));
    d.cbArticle->setCurrentIndex(d.cbArticle->findText(QStringLiteral("Cahier (C96)")));
    EXPECT_EQ(d.edReference->text(), QStringLiteral("C96"));
    EXPECT_EQ(d.edPrixUnitaire->GetValue(), montant("1.50"));
    d.cbArticle->lineEdit()->selectAll();
    QTest::keyClicks(d.cbArticle->lineEdit(), QStringLiteral("Classeur a levier dos de 80 mm"));
    QTest::keyClicks(d.cbArticle->lineEdit(), QStringLiteral("X"));
    EXPECT_EQ(d.cbArticle->currentText(), QStringLiteral("Classeur a levier dos de 80 mm"));
}

// A label typed over a chosen catalogue article that names no article clears the article's price,
// rate, reference and unit: the line is a free article.
TEST_F(SupplyOrderDialog, ALabelTypedOverACatalogueArticleClearsItsData) {
    std::vector<TLigneArticle> recues;
    TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, false, [&](const TLigneArticle& l) { recues.push_back(l); },
                                  kTousDroits);
    d.show();
    d.cbArticle->setCurrentIndex(d.cbArticle->findText(QStringLiteral("Cahier (C96)")));
    ASSERT_EQ(d.edReference->text(), QStringLiteral("C96"));
    d.cbArticle->lineEdit()->selectAll();
    QTest::keyClicks(d.cbArticle->lineEdit(), QStringLiteral("Stylo"));
    EXPECT_EQ(d.cbArticle->currentText(), QStringLiteral("Stylo"));
    EXPECT_EQ(d.edPrixUnitaire->GetValue(), Currency());
    EXPECT_EQ(d.cbTVA->currentText(), QStringLiteral("0.00"));
    EXPECT_EQ(d.edReference->text(), QString());
    EXPECT_EQ(d.edUnite->text(), QString());
}

// A kept catalogue article takes the line's price and reference; a line at 0.00 % with no such rate
// row leaves the article's own rate as it was.
TEST_F(SupplyOrderDialog, AKeptCatalogueArticleAtNoRateKeepsItsOwnRate) {
    std::vector<TLigneArticle> recues;
    TfrmDetailLigneArticleAppro d(*dm, 0, nullptr, false, [&](const TLigneArticle& l) { recues.push_back(l); },
                                  kTousDroits);
    d.cbArticle->setCurrentIndex(d.cbArticle->findText(QStringLiteral("Cahier (C96)")));
    d.chkConserver->setChecked(true);
    d.edReference->setText(QStringLiteral("C97"));
    d.edPrixUnitaire->setText(QStringLiteral("1.75"));
    d.cbTVA->setEditText(QStringLiteral("0.00"));
    d.edQuantite->setText(QStringLiteral("2"));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList());
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues.front().articleId, 68001);
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT CONCAT(REFERENCE, ' ', PRIX_UNITAIRE, ' ', "
                                                      "IFNULL(TVA_ID, 'NULL')) FROM ARTICLES WHERE ARTICLE_ID = 68001")),
              QStringLiteral("C97 1.7500 68001"));
    EXPECT_EQ(d.cbArticle->currentText(), QStringLiteral("Cahier (C97)")) << "the combo shows the kept reference";
}

// "Appliquer" hands the line to the order, which shows it and its totals, and clears the line dialog.
TEST_F(SupplyOrderDialog, AppliquerShowsTheLineInTheOrderAndClearsTheLineDialog) {
    TfrmDetailAppro commande(*dm, TfrmDetailAppro::mdCreation, false);
    int vues = 0;
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmDetailLigneArticleAppro&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'une nouvelle ligne article-approvisionnement"));
        for (const char* q : {"2", "3"}) {
            d.cbArticle->setEditText(QStringLiteral("Ramette"));
            d.edQuantite->setText(QString::fromLatin1(q));
            d.edPrixUnitaire->setText(QStringLiteral("10"));
            d.edRemise->setText(QStringLiteral("10"));
            d.cbTVA->setEditText(QStringLiteral("5.50"));
            d.btAppliquer->click();
            ++vues;
            EXPECT_EQ(d.cbArticle->currentText(), QString());
            EXPECT_EQ(d.edQuantite->GetValue(), Currency());
            EXPECT_EQ(d.cbTVA->currentText(), QStringLiteral("0.00"));
            EXPECT_EQ(commande.lvArticles->topLevelItemCount(), vues);
        }
        d.reject();
        return d.result();
    });
    commande.ActionAjouterArticle->trigger();
    // 2 × 10 × 0.9 = 18.00 HT, 18.99 TTC; 3 × 10 × 0.9 = 27.00 HT, 28.485 → 28.49 TTC.
    EXPECT_EQ(commande.lbHT->text(), MontantToStr(montant("45.00")));
    EXPECT_EQ(commande.lbTTC->text(), MontantToStr(montant("47.48")));
    EXPECT_EQ(commande.lbTVA->text(), MontantToStr(montant("2.48")));
    EXPECT_EQ(commande.lvArticles->topLevelItem(1)->text(4), MontantToStr(montant("28.49")));
    EXPECT_EQ(commande.lvArticles->topLevelItem(1)->text(1), QStringLiteral("3"));
    EXPECT_TRUE(messages.Messages().empty());
}

// OK saves the order with its lines and closes only then; the id comes back to the caller.
TEST_F(SupplyOrderDialog, AnOrderIsSavedWithItsLinesAndTheDialogClosesOnlyAfterTheCommit) {
    std::int64_t id = -1;
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmDetailAppro&>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'un approvisionnement"));
        EXPECT_TRUE(d.chkBon->isChecked());
        EXPECT_FALSE(d.chkAnticipe->isEnabled()) << "not before December";
        remplirCommande(d, "32.39");
        d.btOK->click();
        EXPECT_EQ(d.result(), 0) << "refused: still open";
        d.Lignes().GetLigne(0).SetMontant(montant("32.40"));
        d.btOK->click();
        return d.result();
    });
    EXPECT_EQ(TfrmDetailAppro::ShowCreateModal(dm.get(), 0, false, id), mrOk);
    EXPECT_EQ(textes(messages),
              QStringList{QStringLiteral("Le total des imputations est différent du montant de l'approvisionnement")});
    ASSERT_GT(id, 0);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', NUMERO, SERIE_ID, FOURNISSEUR_ID, REFERENCE, DESTINATAIRE_ID, "
                                   "POINT_LIVRAISON_ID, ANTICIPE, BON) FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = ") +
                    QString::number(id)),
              QStringLiteral("1|68001|68001|Fournitures|68001|68001|N|O"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', LIBELLE, QUANTITE, MONTANT) FROM APPROVISIONNEMENTS_ARTICLES")),
              QStringLiteral("Ramette|2.0000|32.4000"));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS('|', IMPUTATION_ID, MONTANT) FROM APPROV_IMPUTATIONS")),
              QStringLiteral("68001|32.4000"));
    EXPECT_FALSE(state->dm->InTransaction());
}

// A full series and an order validated meanwhile: the message, OK disabled, nothing written, the
// dialog left for Cancel.
TEST_F(SupplyOrderDialog, AFullSeriesOrAnOrderValidatedMeanwhileLeavesOnlyCancel) {
    Appro(base(), 68301, 68001, "N", "999");
    {
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        remplirCommande(d);
        EXPECT_FALSE(d.Valider());
        EXPECT_FALSE(d.btOK->isEnabled());
        EXPECT_EQ(d.ResultId(), -1);
        EXPECT_EQ(textes(messages), QStringList{QStringLiteral("La numérotation de la série est arrivée à son maximum,"
                                                               "vous devez créer une nouvelle série.")});
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 1);
    }
    messages.Clear();
    ImputationAppro(base(), 68301, 68301, 68001, "10");
    dm->PreparerListe(0, QString(), 0);
    dm->tqGrilleVisuAppros.Open();
    dm->PositionnerAppro(68301);
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdModification, false);
    ASSERT_TRUE(d.ChargerAppro());
    EXPECT_EQ(d.edReference->text(), QStringLiteral("Réf"));
    EXPECT_EQ(d.lvArticles->topLevelItemCount(), 1);
    EXPECT_EQ(d.Lignes().Count(), 1);
    EXPECT_FALSE(d.chkSansImputation->isChecked());
    d.cbDestinataire->setCurrentIndex(d.cbDestinataire->findData(QStringLiteral("68001")));
    d.cbPointLivraison->setCurrentIndex(d.cbPointLivraison->findData(QStringLiteral("68001")));
    d.edReference->setText(QStringLiteral("Changée"));
    // Another workstation validates the order meanwhile.
    base().Execute("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O' WHERE APPROVISIONNEMENT_ID = 68301");
    EXPECT_FALSE(d.Valider());
    EXPECT_FALSE(d.btOK->isEnabled());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("L'approvisionnement a été édité/validé et ne peut donc plus "
                                                           "être modifié !Pensez à rafraîchir votre affichage.")});
    EXPECT_EQ(texte(QStringLiteral("SELECT REFERENCE FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68301")),
              QStringLiteral("Réf"));
    EXPECT_FALSE(state->dm->InTransaction());
}

// On 31 December a new order is anticipated on an order form, locked so, without special operation.
TEST_F(SupplyOrderDialog, OnTheLastDayANewOrderIsAnticipatedAndLocked) {
    struct Cas {
        QDate jour;
        bool anticipe, verrouille, offert;
    };
    for (const Cas& c : {Cas{QDate(2024, 12, 31), true, true, false}, Cas{QDate(2024, 12, 2), false, false, true},
                         Cas{QDate(2024, 11, 30), false, false, false}}) {
        SessionContext s = state->Context();
        s.dateTravail = c.jour;
        construire(s);
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        EXPECT_EQ(d.chkAnticipe->isChecked(), c.anticipe) << c.jour.toString().toStdString();
        EXPECT_EQ(!d.chkBon->isEnabled(), c.verrouille) << c.jour.toString().toStdString();
        EXPECT_EQ(!d.cbOperation->isEnabled(), c.verrouille) << c.jour.toString().toStdString();
        EXPECT_EQ(d.chkAnticipe->isEnabled(), c.offert) << c.jour.toString().toStdString();
        EXPECT_TRUE(d.chkBon->isChecked());
    }
}

// On 31 December an ordinary order opened for modification is shown anticipated; saved, it becomes an
// anticipated order with the next number of that counter, even when an anticipated order already has its
// number, and nothing else is said.
TEST_F(SupplyOrderDialog, OnTheLastDayAModifiedOrderBecomesAnticipatedInItsOwnCounter) {
    Appro(base(), 68301, 68001, "N", "1");
    ImputationAppro(base(), 68301, 68301, 68001, "10");
    Appro(base(), 68302, 68001, "O", "1");
    // An anticipated order keeps catalogue articles only.
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (68002, 'Article', 'A1', 10)");
    SessionContext s = state->Context();
    s.dateTravail = QDate(2024, 12, 31);
    construire(s);
    dm->PreparerListe(0, QString(), 0);
    dm->tqGrilleVisuAppros.Open();
    dm->PositionnerAppro(68301);
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdModification, false);
    ASSERT_TRUE(d.ChargerAppro());
    EXPECT_TRUE(d.chkAnticipe->isChecked());
    d.cbDestinataire->setCurrentIndex(d.cbDestinataire->findData(QStringLiteral("68001")));
    d.cbPointLivraison->setCurrentIndex(d.cbPointLivraison->findData(QStringLiteral("68001")));
    d.edReference->setText(QStringLiteral("Pour la rentrée"));
    EXPECT_TRUE(d.Valider()) << textes(messages).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(textes(messages), QStringList{});
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, ANTICIPE, NUMERO, REFERENCE) "
                                   "ORDER BY APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS")),
              QStringLiteral("68301:O:2:Pour la rentrée,68302:O:1:Réf"));
    EXPECT_FALSE(state->dm->InTransaction());
}

// A save refused for another reason than a concurrent change says that reason: here the catalogue
// article of a line deleted by another workstation meanwhile; nothing is written.
TEST_F(SupplyOrderDialog, ASaveRefusedForAnotherReasonSaysIt) {
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    remplirCommande(d);
    TLigneArticle cahier = Article("Cahier", "1", "0", "0", "0");
    cahier.articleId = 68001;
    d.AjouterLigneArticle(cahier);
    base().Execute("DELETE FROM ARTICLES WHERE ARTICLE_ID = 68001");
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Appro ou article supprimé par un autre utilisateur")});
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// The picker offers the services of the series only, and a line entered in it is checked field by
// field, then against its available credit (4000.00 on AP / PEDA / 0LAB), before it is stored: a
// refused line is not stored.
TEST_F(SupplyOrderDialog, APickedBudgetLineIsCheckedBeforeItIsStored) {
    struct Cas {
        int champs;  // how many of service, domain and activity are chosen
        const char* montant;
        const char* message;  // nullptr: the line is stored
    } cas[] = {
        {0, "10", "Vous devez sélectionner un service"},
        {1, "10", "Vous devez sélectionner un domaine"},
        {2, "10", "Vous devez sélectionner une activité"},
        {3, "0", "Le montant doit être strictement positif"},
        {3, "4000.01", "Dépassement des crédits disponibles"},
        {3, "4000", nullptr},
    };
    // An ordinary domain and expense activity, as the picker offers them.
    base().Execute("UPDATE DOMAINES SET RESERVE = 'N' WHERE DOMAINE_ID = 68001");
    base().Execute("UPDATE ACTIVITES SET RESERVE = 'N', UTILISATION = 'D' WHERE ACTIVITE_ID = 68001");
    for (const Cas& c : cas) {
        messages.Clear();
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        d.cbSeries->setCurrentIndex(d.cbSeries->findData(QStringLiteral("68001")));
        budget::TRCBCImputationsDBE2& p = *d.PanelImp;
        p.Charger(true);
        // Only the services the series allows are offered.
        ASSERT_EQ(p.Panneau()->ComboService()->count(), 1);
        EXPECT_EQ(p.Panneau()->ComboService()->itemText(0), QStringLiteral("AP - Activités pédagogiques"));
        // Chosen as the frame loads a line: each level, then the next level's list.
        if (c.champs > 0) {
            p.SelectServiceId(68001);
            p.RemplirDomaines(true, true, false);
        }
        if (c.champs > 1) {
            p.SelectDomaineId(68001);
            p.RemplirActivites(true, true, false);
        }
        if (c.champs > 2) p.SelectActiviteId(68001);
        bool accepte = true;
        p.OnValidate(accepte, budget::voOK, montant(c.montant));
        EXPECT_EQ(accepte, c.message == nullptr) << c.champs << " " << c.montant;
        EXPECT_EQ(d.Lignes().Count(), c.message == nullptr ? 1 : 0) << c.champs << " " << c.montant;
        if (c.message) {
            ASSERT_FALSE(messages.Messages().empty()) << c.champs << " " << c.montant;
            EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.message));
        }
    }
}

// An order holds a budget line once (its commitment will hold each line once): with a line on AP /
// PEDA / 0LAB, the picker offers on AP / PEDA only the other activity, and an order carrying the same
// budget line twice is refused by the save, nothing written.
TEST_F(SupplyOrderDialog, ABudgetLineTheOrderHoldsIsNotTakenTwice) {
    base().Execute("UPDATE DOMAINES SET RESERVE = 'N' WHERE DOMAINE_ID = 68001");
    base().Execute("UPDATE ACTIVITES SET RESERVE = 'N', UTILISATION = 'D' WHERE ACTIVITE_ID IN (68001, 68002)");
    base().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) VALUES "
                   "(68003, 68001, 68001, 68002, 1000)");
    {
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        remplirCommande(d);
        budget::TRCBCImputationsDBE2& p = *d.PanelImp;
        p.Charger(true);
        p.SelectServiceId(68001);
        p.RemplirDomaines(true, true, false);
        p.SelectDomaineId(68001);
        p.RemplirActivites(true, true, false);
        QStringList offertes;
        for (int i = 0; i < p.Panneau()->ComboActivite()->count(); ++i) offertes << p.Panneau()->ComboActivite()->itemText(i);
        EXPECT_EQ(offertes, QStringList{QStringLiteral("0SOR - Sorties")});
    }
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    remplirCommande(d, "16.20");
    auto& l = d.Lignes().AddLigne();
    l.SetImputationId(68001);
    l.SetServiceId(68001);
    l.SetDomaineId(68001);
    l.SetActiviteId(68001);
    l.codeService = QStringLiteral("AP");
    l.codeDomaine = QStringLiteral("PEDA");
    l.codeActivite = QStringLiteral("0LAB");
    l.SetMontant(montant("16.20"));
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Une même ligne budgétaire ne peut figurer qu'une fois dans un "
                                                           "approvisionnement.")});
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_IMPUTATIONS")), 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// "Sans imputation" is offered for a series without commitment; the order is then saved without
// budget line once its special operation is chosen.
TEST_F(SupplyOrderDialog, AnOrderWithoutImputationNeedsItsSpecialOperation) {
    base().Execute("INSERT INTO OPERATIONS_PARTICULIERES (OPERATION_ID, ETABLISSEMENT_ID, CODE, LIBELLE, MONTANT) VALUES (68001, '0750001A', 'VOY', 'Voyage', 100)");
    construire(state->Context());
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    remplirCommande(d);
    EXPECT_FALSE(d.chkSansImputation->isEnabled()) << "series with commitment";
    messages.QueueAnswer(mrYes);
    d.cbSeries->setCurrentIndex(d.cbSeries->findData(QStringLiteral("68002")));
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Le changement de série implique la suppression des "
                                                           "imputations saisies, voulez-vous continuer ?")});
    EXPECT_EQ(d.Lignes().Count(), 0) << "the answer was Yes";
    ASSERT_TRUE(d.chkSansImputation->isEnabled());
    d.chkSansImputation->click();
    EXPECT_FALSE(d.CadreImputation->isVisibleTo(&d));
    messages.Clear();
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Vous devez sélectionner une opération particulière.")});
    d.cbOperation->setCurrentIndex(d.cbOperation->findData(QStringLiteral("68001")));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE SERIE_ID = 68002 AND OPERATION_ID = 68001")), 1);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_IMPUTATIONS")), 0);
}

// The entry list: the orders not validated, a printed one not offered for deletion, a deletion asked
// then done, a validated one refused in modification, and a read-only user changing nothing even
// through the handlers.
TEST_F(SupplyOrderDialog, TheEntryListDeletesOnlyWhatItMayAndChecksTheLevelAgain) {
    Appro(base(), 68401, 68001, "N", "1");
    Appro(base(), 68402, 68001, "N", "2", "O");
    Appro(base(), 68403, 68001, "N", "3", "N");
    TfrmVisuAppros::SetModeCreation(false);
    {
        TfrmVisuAppros lecture;
        lecture.SetFormMode(fmReadOnly);
        lecture.Positionner(68401);
        EXPECT_FALSE(lecture.ActionSupprimer->isEnabled());
        EXPECT_FALSE(lecture.ActionModifier->isEnabled());
        EXPECT_TRUE(lecture.ActionVisualiser->isEnabled());
        bool montre = false;
        SetExecuteurDialogue([&](QDialog& d) {
            montre = true;
            return d.result();
        });
        lecture.ActionSupprimer->trigger();
        lecture.ActionModifier->trigger();
        lecture.ActionAjouter->trigger();
        EXPECT_FALSE(montre);
        EXPECT_TRUE(messages.Messages().empty());
    }
    TfrmVisuAppros w;
    w.SetFormMode(fmReadWrite);
    EXPECT_FALSE(w.Attente());
    // The transfer of anticipated orders is offered, on the tool bar and in the pop-up menu, but not
    // in a current exercise.
    ASSERT_TRUE(state->Context().exerciceCourant);
    ASSERT_NE(w.ActionTransferer, nullptr);
    EXPECT_EQ(w.ActionTransferer->text(), QStringLiteral("&Transférer"));
    EXPECT_TRUE(w.DBGrid_VisuListe->actions().contains(w.ActionTransferer));
    EXPECT_FALSE(w.ActionTransferer->isEnabled());
    // The window's own menu stands in the main window's menu bar, titled as the window's.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("&Approvisionnements"));
    EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2) << "the validated order is not listed";
    w.Positionner(68403);
    EXPECT_FALSE(w.ActionSupprimer->isEnabled()) << "printed";
    EXPECT_TRUE(w.ActionModifier->isEnabled());
    w.Positionner(68401);
    ASSERT_TRUE(w.ActionSupprimer->isEnabled());
    messages.QueueAnswer(mrNo);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68401")), 1);
    messages.QueueAnswer(mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(textes(messages), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet approvisionnement ?"),
                                             QStringLiteral("Etes-vous sûr de vouloir supprimer cet approvisionnement ?")}));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS WHERE APPROVISIONNEMENT_ID = 68401")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES WHERE APPROVISIONNEMENT_ID = 68401")), 0);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);

    // Validated by another user since the list was read: told, the dialog not shown.
    messages.Clear();
    base().Execute("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O' WHERE APPROVISIONNEMENT_ID = 68403");
    bool montre = false;
    SetExecuteurDialogue([&](QDialog& d) {
        montre = true;
        return d.result();
    });
    w.Positionner(68403);
    w.ActionModifier->trigger();
    EXPECT_FALSE(montre);
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("L'approvisionnement a été édité/validé et ne peut donc plus "
                                                           "être modifié !Pensez à rafraîchir votre affichage.")});
    EXPECT_FALSE(state->dm->InTransaction());
}

// The order a commitment came from, viewed from outside the entry window: read by its id, nothing
// editable; a deleted one is told and not shown.
TEST_F(SupplyOrderDialog, AnOrderIsViewedByItsIdFromAnotherWindow) {
    Appro(base(), 68601, 68001, "N", "5", "O", "12.50");
    ImputationAppro(base(), 68601, 68601, 68001, "12.50");
    bool montre = false;
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmDetailAppro&>(dlg);
        montre = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'un approvisionnement"));
        EXPECT_EQ(d.edReference->text(), QStringLiteral("Réf"));
        EXPECT_EQ(d.lbTTC->text(), MontantToStr(montant("12.50")));
        EXPECT_EQ(d.Lignes().Count(), 1);
        EXPECT_FALSE(d.btOK->isVisibleTo(&d));
        EXPECT_FALSE(d.ActionAjouterArticle->isEnabled());
        EXPECT_FALSE(d.ActionModifierArticle->isEnabled());
        d.reject();
        return d.result();
    });
    EXPECT_EQ(TfrmDetailAppro::VoirApprovisionnement(*state->dm, state->Context(), 68601), mrCancel);
    EXPECT_TRUE(montre);
    montre = false;
    EXPECT_EQ(TfrmDetailAppro::VoirApprovisionnement(*state->dm, state->Context(), 68699), mrCancel);
    EXPECT_FALSE(montre);
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("L'approvisionnement a été supprimé par un autre utilisateur "
                                                           "!Pensez à rafraîchir votre affichage.")});
}

// Viewed from a commitment, the order shows its number and edition date as from the lists, and is
// anticipated only while it waits for the next year ('O'), not once sent there ('T').
TEST_F(SupplyOrderDialog, AnOrderViewedFromACommitmentShowsItsNumberAndTheListsAnticipatedRule) {
    Appro(base(), 68601, 68001, "T", "5", "O", "12.50");
    Appro(base(), 68602, 68001, "O", "6", "O", "12.50");
    struct Vu {
        bool numeroVisible = false;
        QString numero, edition;
        bool anticipe = false;
    };
    Vu vu;
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmDetailAppro&>(dlg);
        d.show();
        vu = {d.edNumero->isVisible(), d.edNumero->text(), d.edDateEdition->text(), d.chkAnticipe->isChecked()};
        d.reject();
        return d.result();
    });
    TfrmDetailAppro::VoirApprovisionnement(*state->dm, state->Context(), 68601);
    EXPECT_TRUE(vu.numeroVisible);
    EXPECT_EQ(vu.numero, QStringLiteral("BC - 5"));
    EXPECT_EQ(vu.edition, formatDate(QDate(2024, 3, 1), FormatDateCourt));
    EXPECT_FALSE(vu.anticipe) << "sent to the next year";
    TfrmDetailAppro::VoirApprovisionnement(*state->dm, state->Context(), 68602);
    EXPECT_EQ(vu.numero, QStringLiteral("BC - 6"));
    EXPECT_TRUE(vu.anticipe) << "waiting for the next year";
}

// At the size it opens with, the article list shows its seven titles whole without scrolling, and the
// market panel's box is not covered by its button.
TEST_F(SupplyOrderDialog, TheArticlesTitlesAndTheMarketBoxShowWholeAtTheOpeningSize) {
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    remplirCommande(d);
    d.AjouterLigneArticle(Article("Cartouches d'encre", "12", "1234.56", "10", "20"));
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("QOR_GRAB")) d.grab().save(qEnvironmentVariable("QOR_GRAB"));
    QHeaderView* h = d.lvArticles->header();
    ASSERT_EQ(h->count(), 7);
    for (int c = 0; c < h->count(); ++c) {
        SCOPED_TRACE(c);
        const QString titre = d.lvArticles->headerItem()->text(c);
        EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), d.lvArticles->viewport()->width())
            << titre.toStdString() << " past the right edge";
        EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(titre)) << titre.toStdString();
    }
    EXPECT_FALSE(d.lvArticles->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(d.pnMarche->isVisible());
    EXPECT_GE(d.pnMarche->cbMarche->width(), d.pnMarche->cbMarche->sizeHint().width());
    EXPECT_GT(d.pnMarche->Detail->x(), d.pnMarche->cbMarche->geometry().right());
    EXPECT_LE(d.pnMarche->Detail->geometry().right(), d.pnMarche->width());
}

// The awaiting list validates only once every received order is decided, asks first, and then the
// accepted order is an order of the year with its catalogue article; the handler checks again.
TEST_F(SupplyOrderDialog, TheAwaitingListValidatesOnceEveryReceivedOrderIsDecided) {
    base().Execute("INSERT INTO APPROV_RECEPT (APPROV_RECEPT_ID, ETABLISSEMENT_ID, VALIDE, APPROVISIONNEMENT_ID, NUMERO, "
                   "SERIE_ID, REFERENCE, BON, ANTICIPE, FOURNISSEUR_ID, DESTINATAIRE_ID) VALUES (68901, '0750001A', 'N', "
                   "68901, '1', 68001, 'Reçu', 'O', 'R', 68001, 68001)");
    base().Execute("INSERT INTO APPROV_ART_RECEPT (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, LIBELLE, REFERENCE, "
                   "QUANTITE, PRIX_UNITAIRE, TAUX_TVA, MONTANT) VALUES (68901, 68901, 'Cahier', 'C96', 2, 1.5, 20, 3.6)");
    base().Execute("INSERT INTO APPROV_IMPUT_RECEPT (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, MONTANT, SERVICE, DOMAINE, "
                   "ACTIVITE) VALUES (68901, 68901, 3.6, 'AP', 'PEDA', '0LAB')");
    TfrmVisuAppros::SetModeCreation(true);
    TfrmVisuAppros w;
    TfrmVisuAppros::SetModeCreation(false);
    w.SetFormMode(fmReadWrite);
    ASSERT_TRUE(w.Attente());
    ASSERT_NE(w.ActionValider, nullptr);
    EXPECT_TRUE(w.DBGrid_VisuListe->actions().contains(w.ActionValider)) << "in the grid's pop-up menu";
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_FALSE(w.ActionValider->isEnabled()) << "an order still undecided";
    w.ValiderAttente();
    EXPECT_TRUE(messages.Messages().empty());

    base().Execute("UPDATE APPROV_RECEPT SET VALIDE = 'O'");
    w.Actualiser();
    ASSERT_TRUE(w.ActionValider->isEnabled());
    messages.QueueAnswer(mrCancel);
    w.ActionValider->trigger();
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_RECEPT")), 1);
    messages.Clear();
    messages.QueueAnswer(mrOk);
    w.ActionValider->trigger();
    ASSERT_EQ(textes(messages).size(), 2);
    EXPECT_EQ(textes(messages).at(1),
              QStringLiteral("Validation des approvisionnements en attente correctement terminée."));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS A JOIN APPROVISIONNEMENTS_ARTICLES L ON "
                                    "L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID WHERE A.ANTICIPE = 'R' AND "
                                    "L.ARTICLE_ID = 68001")),
              1);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ARTICLES")), 1);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM APPROV_RECEPT")), 0);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
}

// Two workstations open order 68301; A saves first. B's save, whatever A changed, is refused with
// An empty awaiting list: "Rejeter / Rappeler" stays offered to a read-write user and changes nothing;
// Valider is shown only to a read-write user.
TEST_F(SupplyOrderDialog, TheAwaitingListsActionsFollowTheLevel) {
    for (const TFormMode niveau : {fmReadWrite, fmReadOnly}) {
        TfrmVisuAppros::SetModeCreation(true);
        TfrmVisuAppros w;
        TfrmVisuAppros::SetModeCreation(false);
        w.SetFormMode(niveau);
        w.Actualiser();
        ASSERT_TRUE(w.Attente());
        ASSERT_EQ(w.dsGrilleVisu->rowCount(), 0);
        ASSERT_NE(w.ActionValider, nullptr);
        EXPECT_EQ(w.ActionSupprimer->isEnabled(), niveau == fmReadWrite) << niveau;
        EXPECT_EQ(w.ActionValider->isVisible(), niveau == fmReadWrite) << niveau;
        EXPECT_FALSE(w.ActionValider->isEnabled()) << niveau;
        w.ActionSupprimer->trigger();
        EXPECT_TRUE(messages.Messages().empty()) << niveau;
    }
}

// nothing written, OK disabled and what B typed kept; opened again, B's dialog saves.
TEST_F(SupplyOrderDialog, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheDialogIsOpenedAgain) {
    const struct {
        const char* cas;
        std::function<void(TfrmDetailAppro&)> changer;
        const char* attendu;  // reference | articles | budget lines A leaves
    } cas[] = {
        {"the reference", [](TfrmDetailAppro& d) { d.edReference->setText(QStringLiteral("Par A")); },
         "Par A|Article=10.0000|68001=10.0000"},
        {"an article and its budget line",
         [](TfrmDetailAppro& d) {
             d.AjouterLigneArticle(Article("Ramette", "2", "16.20", "0", "0"));
             d.Lignes().GetLigne(0).SetMontant(montant("42.40"));
         },
         "Réf|Article=10.0000,Ramette=32.4000|68001=42.4000"},
    };
    const auto etat = [] {
        return texte(QStringLiteral(
            "SELECT CONCAT_WS('|', A.REFERENCE, (SELECT GROUP_CONCAT(CONCAT(L.LIBELLE, '=', L.MONTANT) ORDER BY L.LIBELLE) "
            "FROM APPROVISIONNEMENTS_ARTICLES L WHERE L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID), (SELECT "
            "GROUP_CONCAT(CONCAT(I.IMPUTATION_ID, '=', I.MONTANT)) FROM APPROV_IMPUTATIONS I WHERE I.APPROVISIONNEMENT_ID = "
            "A.APPROVISIONNEMENT_ID)) FROM APPROVISIONNEMENTS A WHERE A.APPROVISIONNEMENT_ID = 68301"));
    };
    const auto ouvrir = [](Tdmapprovisionnement& p) {
        p.PreparerListe(0, QString(), 0);
        p.tqGrilleVisuAppros.Open();
        p.PositionnerAppro(68301);
    };
    const auto completer = [](TfrmDetailAppro& d) {
        d.cbDestinataire->setCurrentIndex(d.cbDestinataire->findData(QStringLiteral("68001")));
        d.cbPointLivraison->setCurrentIndex(d.cbPointLivraison->findData(QStringLiteral("68001")));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TearDown();
        SetUp();
        Appro(base(), 68301, 68001, "N", "1");
        ImputationAppro(base(), 68301, 68301, 68001, "10");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001, POINT_LIVRAISON_ID = 68001 "
                       "WHERE APPROVISIONNEMENT_ID = 68301");
        ProgramState etatB;
        Tdmapprovisionnement dmB(*etatB.dm, etatB.Context());
        ouvrir(*dm);
        ouvrir(dmB);
        TfrmDetailAppro a(*dm, TfrmDetailAppro::mdModification, false);
        TfrmDetailAppro b(dmB, TfrmDetailAppro::mdModification, false);
        ASSERT_TRUE(a.ChargerAppro());
        ASSERT_TRUE(b.ChargerAppro());
        completer(a);
        completer(b);
        k.changer(a);
        ASSERT_TRUE(a.Valider()) << textes(messages).join(QLatin1Char('|')).toStdString();

        messages.Clear();
        b.edReference->setText(QStringLiteral("Par B"));
        EXPECT_FALSE(b.Valider());
        EXPECT_EQ(textes(messages), QStringList{QStringLiteral(
                                        "Les informations que vous manipulez ont été modifiées par un autre utilisateur "
                                        "et ne peuvent pas être sauvegardées. Veuillez annuler votre saisie et "
                                        "rafraîchir votre affichage")});
        EXPECT_FALSE(b.btOK->isEnabled());
        EXPECT_EQ(b.edReference->text(), QStringLiteral("Par B"));
        EXPECT_FALSE(etatB.dm->InTransaction());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));

        // Cancel, the list refreshed, the dialog opened again on what A saved.
        messages.Clear();
        ouvrir(dmB);
        TfrmDetailAppro b2(dmB, TfrmDetailAppro::mdModification, false);
        ASSERT_TRUE(b2.ChargerAppro());
        completer(b2);
        b2.edReference->setText(QStringLiteral("Par B"));
        ASSERT_TRUE(b2.Valider()) << textes(messages).join(QLatin1Char('|')).toStdString();
        QString apres = QString::fromUtf8(k.attendu);
        apres.replace(0, apres.indexOf(QLatin1Char('|')), QStringLiteral("Par B"));
        EXPECT_EQ(etat(), apres);
    }
}

// In the awaiting list, a received copy moved to a series where another received copy has its number
// takes that series' next number, and the save goes through.
TEST_F(SupplyOrderDialog, AReceivedCopyMovedOntoATakenNumberTakesTheSeriesNextOne) {
    base().Execute("INSERT INTO AUTORISE_LES_SERVICES (SERIE_ID, SERVICE_ID) VALUES (68002, 68001)");
    Tdmapprovisionnement recus(*state->dm, state->Context(), true);
    const auto recevoir = [&](long long serie) {
        TApprovisionnement a = Entete(serie);
        a.recu = true;
        budget::TImputationList lignes(state->dm->MyConnection());
        auto& l = lignes.AddLigne();
        l.SetImputationId(68001);
        l.SetServiceId(68001);
        l.SetDomaineId(68001);
        l.SetActiviteId(68001);
        l.codeService = QStringLiteral("AP");
        l.codeDomaine = QStringLiteral("PEDA");
        l.codeActivite = QStringLiteral("0LAB");
        l.SetMontant(montant("32.40"));
        const auto r = recus.EnregistrerApprovisionnement(-1, a, {Article("Ramette", "2", "16.20", "0", "0")}, lignes);
        EXPECT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << r.resultat.message.toStdString();
        return r.id;
    };
    const std::int64_t premier = recevoir(68001);
    const std::int64_t second = recevoir(68002);
    const auto numeros = [] {
        return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(SERIE_ID, '-', NUMERO) ORDER BY APPROVISIONNEMENT_ID) "
                                    "FROM APPROV_RECEPT"));
    };
    ASSERT_EQ(numeros(), QStringLiteral("68001-1,68002-1"));
    recus.PreparerListe(0, QString(), 0);
    recus.tqGrilleVisuAppros.Open();
    recus.PositionnerAppro(second);
    TfrmDetailAppro d(recus, TfrmDetailAppro::mdModification, true);
    ASSERT_TRUE(d.ChargerAppro());
    d.cbSeries->setCurrentIndex(d.cbSeries->findData(QStringLiteral("68001")));
    ASSERT_TRUE(d.Valider()) << textes(messages).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(numeros(), QStringLiteral("68001-1,68001-2"));
    EXPECT_TRUE(premier > 0);
    EXPECT_FALSE(state->dm->InTransaction());
}

// The imputation frame's "Ajouter" clicked before any series is chosen: the dialog's own warning, the
// focus sent to "Série", no line entered.
TEST_F(SupplyOrderDialog, TheFramesAddWithoutASeriesSendsTheUserToTheSeries) {
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_LT(d.cbSeries->currentIndex(), 0);
    d.CadreImputation->Liste()->setFocus();
    const auto& boutons = d.CadreImputation->BoutonsLignes();
    ASSERT_FALSE(boutons.isEmpty());
    QTest::mouseClick(boutons.front(), Qt::LeftButton);
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Vous devez sélectionner une série.")});
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().front().kind, mtWarning);
    EXPECT_EQ(d.focusWidget(), d.cbSeries);
    EXPECT_EQ(d.Lignes().Count(), 0);
}

// An order saved as a model, then a new order made from it: "D'après un modèle" stays ticked over the
// loaded model with the groups open; unticking it clears what the model brought.
TEST_F(SupplyOrderDialog, AChosenModelKeepsItsBoxTickedAndUntickingItClearsTheOrder) {
    {
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        remplirCommande(d);
        d.chkModele->setChecked(true);
        ASSERT_TRUE(d.Valider()) << textes(messages).join(QLatin1Char('|')).toStdString();
    }
    messages.Clear();
    TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_EQ(d.cbModeles->count(), 1);
    QTest::mouseClick(d.chkDapresModele, Qt::LeftButton);
    ASSERT_TRUE(d.chkDapresModele->isChecked());
    EXPECT_TRUE(d.cbModeles->isEnabled());
    EXPECT_FALSE(d.cbSeries->isEnabled());
    d.cbModeles->setFocus();
    QTest::keyClick(d.cbModeles, Qt::Key_Down);
    ASSERT_EQ(d.cbModeles->currentIndex(), 0);
    EXPECT_TRUE(d.chkDapresModele->isChecked());
    EXPECT_TRUE(d.cbSeries->isEnabled());
    EXPECT_EQ(d.cbSeries->currentData().toString(), QStringLiteral("68001"));
    EXPECT_EQ(d.Articles().size(), 1u);
    EXPECT_FALSE(d.chkModele->isChecked());

    QTest::mouseClick(d.chkDapresModele, Qt::LeftButton);
    EXPECT_FALSE(d.chkDapresModele->isChecked());
    EXPECT_TRUE(d.cbSeries->isEnabled());
    EXPECT_LT(d.cbSeries->currentIndex(), 0);
    EXPECT_TRUE(d.Articles().empty());
    EXPECT_EQ(d.Lignes().Count(), 0);
    EXPECT_EQ(d.lbTTC->text(), QStringLiteral("0"));
    EXPECT_TRUE(messages.Messages().empty());
}

namespace {
// The help context of the market split dialog that "Détail ..." opens; 0 when none opened.
int aideDuDetailMarche(TfrmDetailAppro& d) {
    int aide = 0;
    QTimer::singleShot(0, [&aide] {
        if (auto* m = qobject_cast<market::TfrmVisuAffectationMarche*>(QApplication::activeModalWidget())) {
            aide = m->HelpContext();
            m->reject();
        }
    });
    QTest::mouseClick(d.pnMarche->Detail, Qt::LeftButton);
    return aide;
}
}  // namespace

// The market split opened from the order: its entry help from the entry window, its own help when the
// order is viewed from another window.
TEST_F(SupplyOrderDialog, TheMarketSplitsHelpFollowsWhereTheOrderWasOpened) {
    {
        TfrmDetailAppro d(*dm, TfrmDetailAppro::mdCreation, false);
        d.show();
        remplirCommande(d);
        d.pnMarche->SetIsMarche(true);
        ASSERT_TRUE(d.pnMarche->Detail->isEnabled());
        EXPECT_EQ(aideDuDetailMarche(d), 3241);
    }
    Appro(base(), 68601, 68001, "N", "5", "O", "12.50");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68601");
    int aide = 0;
    SetExecuteurDialogue([&](QDialog& dlg) {
        auto& d = dynamic_cast<TfrmDetailAppro&>(dlg);
        d.show();
        EXPECT_TRUE(d.pnMarche->Detail->isEnabled());
        aide = aideDuDetailMarche(d);
        d.reject();
        return d.result();
    });
    TfrmDetailAppro::VoirApprovisionnement(*state->dm, state->Context(), 68601);
    EXPECT_EQ(aide, 3292);
}
