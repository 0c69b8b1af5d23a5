// The supply-parameter window, its detail dialogs and the article catalogue driven as a user would:
// a refused entry keeps the dialog open with its message, a parameter in use is not deleted, a
// read-only user changes nothing even through the handlers, "Atteindre" finds an article on a page
// not read yet, and a rate typed in the article dialog is created only with the right to do so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolBar>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "framework/ui/tests/amount_typing.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/article_catalogue_window.h"
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"
#include "pilvo/supply_orders/ui/supply_parameters_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_supply_order_windows"); }


// The texts the user was shown, in order (the box puts non-breaking spaces before "?" and "!").
QStringList textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) {
        QString t = s.text;
        for (const QChar c : {QChar(0x00A0), QChar(0x202F)}) t.replace(c, QLatin1Char(' '));
        l << t;
    }
    return l;
}

class SupplyOrderWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        SemerApprovisionnements(base());
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

}  // namespace

// A rate above 100 is refused with its message and the dialog stays open; 100 is then saved.
TEST_F(SupplyOrderWindows, ARefusedRateKeepsTheDialogOpenAndTheNextOneIsSaved) {
    TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
    w.PageParametres->setCurrentIndex(5);
    int essais = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& tva = dynamic_cast<TfrmDetailTVA&>(d);
        EXPECT_EQ(tva.windowTitle(), QStringLiteral("Création d'un taux de TVA"));
        tva.edTaux->setText(QStringLiteral("100.01"));
        tva.btOk->click();
        ++essais;
        EXPECT_EQ(tva.result(), 0) << "still open";
        tva.edTaux->setText(QStringLiteral("100"));
        tva.btOk->click();
        return tva.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(essais, 1);
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Le taux doit être inférieur à 100.")});
    EXPECT_EQ(db::ScalarString(base(), QStringLiteral("SELECT GROUP_CONCAT(TAUX) FROM TVA")), QStringLiteral("100.00"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
}

// A duplicate label is told with the table's message and nothing more is stored.
TEST_F(SupplyOrderWindows, ADuplicateIsToldAndNothingIsStored) {
    TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& l = dynamic_cast<TfrmDetailLivraison&>(d);
        l.edLibelle->setText(QStringLiteral("Loge"));
        l.btOk->click();
        l.reject();
        return l.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages),
              QStringList{QStringLiteral("Ce point de livraison existe déjà. Précisez un autre point de livraison ou annulez la saisie.")});
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON")), 1);
}

// A delivery point an order uses is not deleted: "Impossible de supprimer ce paramètre.".
TEST_F(SupplyOrderWindows, ADeliveryPointInUseIsNotDeleted) {
    Appro(base(), 68950, 68001, "N", "1");
    base().Execute("UPDATE APPROVISIONNEMENTS SET POINT_LIVRAISON_ID = 68001");
    TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
    messages.QueueAnswer(mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(textes(messages), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette valeur ?"),
                                             QStringLiteral("Impossible de supprimer ce paramètre.")}));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
}

// The actions act on the row the user clicked, not the one the list stood on: a second delivery
// point clicked is the one viewed, then the one deleted.
TEST_F(SupplyOrderWindows, TheActionsActOnTheRowClicked) {
    base().Execute("INSERT INTO POINTS_LIVRAISON (POINT_LIVRAISON_ID, LIBELLE) VALUES (68002, 'Zz dernier')");
    TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView* g = w.DBGrid_VisuListe;
    ASSERT_EQ(g->model()->rowCount(), 2);
    int colonne = 0;
    while (g->isColumnHidden(colonne)) ++colonne;
    const int rang = g->model()->index(0, colonne).data().toString() == QStringLiteral("Zz dernier") ? 0 : 1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(rang, colonne)).center());
    QString vu;
    SetExecuteurDialogue([&](QDialog& d) {
        vu = dynamic_cast<TfrmDetailLivraison&>(d).edLibelle->text();
        d.reject();
        return d.result();
    });
    w.ActionVisualiser->trigger();
    SetExecuteurDialogue({});
    EXPECT_EQ(vu, QStringLiteral("Zz dernier"));
    messages.QueueAnswer(mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON WHERE LIBELLE = 'Zz dernier'")), 0);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON WHERE LIBELLE = 'Loge'")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
}

// A read-only user sees the rows but neither the actions nor their handlers change anything.
TEST_F(SupplyOrderWindows, AReadOnlyUserChangesNothing) {
    TfrmParamAppro w(*state->dm, state->Context(), fmReadOnly);
    EXPECT_FALSE(w.ActionAjouter->isEnabled());
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    EXPECT_FALSE(w.btAppliquer->isEnabled());
    bool montre = false;
    SetExecuteurDialogue([&](QDialog& d) {
        montre = true;
        return d.result();
    });
    w.VisuModif(0);
    w.Supprimer();
    w.Appliquer();
    EXPECT_FALSE(montre);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM POINTS_LIVRAISON")), 1);
    // Viewing shows the row, read only.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& l = dynamic_cast<TfrmDetailLivraison&>(d);
        montre = true;
        EXPECT_EQ(l.edLibelle->text(), QStringLiteral("Loge"));
        EXPECT_FALSE(l.btOk->isVisibleTo(&l));
        l.reject();
        return l.result();
    });
    w.ActionVisualiser->trigger();
    EXPECT_TRUE(montre);
}

// In the grid, Enter opens the row (the view for a read-only user) and a double click opens one
// dialog (only a refresh for a read-only user).
TEST_F(SupplyOrderWindows, EnterAndADoubleClickInTheGridOpenTheRowOnce) {
    struct Cas {
        const char* nom;
        int niveau;
        bool doubleClic;
        int ouverts;
        bool lectureSeule;
    };
    const Cas cas[] = {{"Enter, read-write", fmReadWrite, false, 1, false},
                       {"Enter, read-only", fmReadOnly, false, 1, true},
                       {"double click, read-write", fmReadWrite, true, 1, false},
                       {"double click, read-only", fmReadOnly, true, 0, true}};
    for (const Cas& c : cas) {
        TfrmParamAppro w(*state->dm, state->Context(), c.niveau);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << c.nom;
        int ouverts = 0;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& l = dynamic_cast<TfrmDetailLivraison&>(d);
            ++ouverts;
            EXPECT_EQ(l.edLibelle->text(), QStringLiteral("Loge")) << c.nom;
            EXPECT_EQ(l.btOk->isVisibleTo(&l), !c.lectureSeule) << c.nom;
            l.reject();
            return l.result();
        });
        QTableView* g = w.DBGrid_VisuListe;
        g->setFocus();
        int colonne = 0;
        while (g->isColumnHidden(colonne)) ++colonne;
        g->setCurrentIndex(w.dsGrilleVisu->index(0, colonne));
        if (c.doubleClic) {
            const QPoint p = g->visualRect(g->currentIndex()).center();
            // As the window system delivers one: a click, then a press the double click goes with.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
            QTest::mousePress(g->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        } else {
            QTest::keyClick(g, Qt::Key_Return);
        }
        EXPECT_EQ(ouverts, c.ouverts) << c.nom;
        SetExecuteurDialogue({});
    }
}

// The catalogue finds, on the server, an article the grid has not read yet.
TEST_F(SupplyOrderWindows, AtteindreFindsAnArticleOnAPageNotReadYet) {
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) "
                   "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                   "SELECT 70000 + i, CONCAT('Article ', LPAD(i, 4, '0')), CONCAT('R', i), i FROM n");
    TfrmVisuApprovisionnementArticles w;
    w.SetFormMode(fmReadWrite);
    EXPECT_LT(w.Module().tqGrilleVisuArticles.RecordCount(), 500);
    w.edAtteindre->setText(QStringLiteral("article 0437"));
    EXPECT_EQ(w.Module().GetArticleCourant(), 70437);
    w.edAtteindre->setText(QStringLiteral("Zzz"));
    EXPECT_EQ(w.Module().GetArticleCourant(), 70437) << "nothing found: the row stays";
}

// A rate typed that does not exist is created only by a user who may change the supply parameters.
TEST_F(SupplyOrderWindows, ARateTypedInTheArticleDialogNeedsTheRightToCreateIt) {
    Tdmapprovisionnement dm(*state->dm, state->Context());
    for (const int niveau : {int(fmReadOnly), int(fmReadWrite)}) {
        TfrmDetailArticle d(dm, niveau);
        if (niveau == fmReadWrite) messages.QueueAnswer(mrYes);
        d.cbTaux->setEditText(QStringLiteral("7"));
        emit d.cbTaux->lineEdit()->editingFinished();
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM TVA")), niveau == fmReadWrite ? 1 : 0) << niveau;
        EXPECT_EQ(d.cbTaux->currentText(), niveau == fmReadWrite ? QStringLiteral("7.00") : QString()) << niveau;
    }
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("Ce taux n'existe pas, voulez-vous le créer ?")});
}

// The rate boxes of the VAT rate dialog and of the article dialog take digits and one separator with
// two decimals at most: a letter, a second separator or a third decimal typed is refused.
TEST_F(SupplyOrderWindows, TheRateBoxesTakeOnlyARateAsItIsTyped) {
    Tdmapprovisionnement dm(*state->dm, state->Context());
    TfrmDetailTVA tva(dm);
    TfrmDetailArticle article(dm, fmReadWrite);
    for (QLineEdit* e : {tva.edTaux, article.cbTaux->lineEdit()}) {
        ASSERT_NE(e->validator(), nullptr) << e->objectName().toStdString();
        for (const auto& [tape, pris] : {std::pair{"19.60", true}, std::pair{"5,5", true}, std::pair{"100", true},
                                         std::pair{"5a", false}, std::pair{"5.5.5", false}, std::pair{"5.555", false}}) {
            QString texte = QString::fromLatin1(tape);
            int position = static_cast<int>(texte.size());
            EXPECT_EQ(e->validator()->validate(texte, position) != QValidator::Invalid, pris)
                << e->objectName().toStdString() << " " << tape;
        }
    }
}

// A row another user changed since the list was read: the user is asked whether to see its new
// values (No shows nothing); one deleted meanwhile is told and nothing is shown.
TEST_F(SupplyOrderWindows, ARowChangedOrDeletedMeanwhileIsAskedOrTold) {
    TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
    w.PageParametres->setCurrentIndex(1);
    bool montre = false;
    SetExecuteurDialogue([&](QDialog& d) {
        montre = true;
        auto& m = dynamic_cast<TfrmDetailMessage&>(d);
        EXPECT_EQ(m.edLibelle->text(), QStringLiteral("Livrer le soir"));
        m.reject();
        return m.result();
    });
    base().Execute("UPDATE MESSAGES SET LIBELLE = 'Livrer le soir' WHERE MESSAGE_ID = 68001");
    messages.QueueAnswer(mrNo);
    w.ActionModifier->trigger();
    EXPECT_FALSE(montre);
    messages.QueueAnswer(mrYes);
    w.ActionModifier->trigger();
    EXPECT_TRUE(montre);
    montre = false;
    base().Execute("DELETE FROM MESSAGES WHERE MESSAGE_ID = 68001");
    w.ActionModifier->trigger();
    EXPECT_FALSE(montre);
    EXPECT_EQ(textes(messages),
              (QStringList{QStringLiteral("Le message a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                           QStringLiteral("Le message a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                           QStringLiteral("Le message a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage.")}));
}

// A row another workstation changed while the dialog was open is not overwritten by its OK: the
// concurrent-change message, OK disabled, the other's values kept. For a series, its allowed services
// count as the row.
TEST_F(SupplyOrderWindows, ASaveOverAnotherWorkstationsChangeIsRefused) {
    struct Cas {
        int page;
        const char* autrePoste;
        const char* stocke;  // what the base holds afterwards
        const char* attendu;
    } cas[] = {
        {1, "UPDATE MESSAGES SET LIBELLE = 'Livrer le soir' WHERE MESSAGE_ID = 68001",
         "SELECT LIBELLE FROM MESSAGES WHERE MESSAGE_ID = 68001", "Livrer le soir"},
        {7, "DELETE FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = 68001",
         "SELECT COUNT(*) FROM AUTORISE_LES_SERVICES WHERE SERIE_ID = 68001", "0"},
    };
    for (const Cas& c : cas) {
        messages.Clear();
        TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
        w.PageParametres->setCurrentIndex(c.page);
        bool okActif = true;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& f = dynamic_cast<TfrmDetailParamAppro&>(d);
            if (auto* m = dynamic_cast<TfrmDetailMessage*>(&d)) m->edLibelle->setText(QStringLiteral("Livrer à midi"));
            base().Execute(c.autrePoste);
            f.btOk->click();
            okActif = f.btOk->isEnabled();
            f.reject();
            return f.result();
        });
        w.ActionModifier->trigger();
        EXPECT_FALSE(okActif) << c.page;
        EXPECT_EQ(textes(messages),
                  QStringList{QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur "
                                             "et ne peuvent pas être sauvegardées.Veuillez annuler votre saisie et "
                                             "rafraîchir votre affichage")})
            << c.page;
        EXPECT_EQ(db::ScalarString(base(), QString::fromLatin1(c.stocke)), QString::fromUtf8(c.attendu)) << c.page;
        EXPECT_FALSE(state->dm->InTransaction());
    }
}

// The series dialog's signatory combos: typing completes with the first name that begins with the text
// (case ignored), the rest highlighted; a name emptied saves no signatory, whatever was selected
// before; an unknown name, on leaving, offers to create the signatory with that name, which is then
// the one selected and saved, the other combo keeping its own.
TEST_F(SupplyOrderWindows, TheSignatoryCombosCompleteOfferToCreateAndSaveTheNameShown) {
    Tdmapprovisionnement dm(*state->dm, state->Context());
    int signataires = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        if (auto* s = dynamic_cast<TfrmDetailSignataire*>(&d)) {
            ++signataires;
            EXPECT_EQ(s->windowTitle(), QStringLiteral("Création d'un signataire"));
            EXPECT_EQ(s->edNom->text(), QStringLiteral("Bernard"));
            s->edGrade->setText(QStringLiteral("Adjoint"));
            s->btOk->click();
            return s->result();
        }
        auto& f = dynamic_cast<TfrmDetailSerie&>(d);
        f.edCode->setText(QStringLiteral("AN"));
        f.edLibelle->setText(QStringLiteral("Annexe"));
        f.cbEngagement->setChecked(false);
        QTest::keyClicks(f.cbSignataire1->lineEdit(), QStringLiteral("ma"));
        EXPECT_EQ(f.cbSignataire1->currentText(), QStringLiteral("MARTIN"));
        EXPECT_EQ(f.cbSignataire1->lineEdit()->selectedText(), QStringLiteral("RTIN"));
        EXPECT_EQ(f.cbSignataire1->currentData().toString(), QStringLiteral("68001"));
        QTest::keyClicks(f.cbSignataire1->lineEdit(), QStringLiteral("x"));
        EXPECT_EQ(f.cbSignataire1->currentText(), QStringLiteral("MAx"));
        EXPECT_EQ(f.cbSignataire1->currentIndex(), -1);
        f.cbSignataire1->lineEdit()->clear();
        QTest::keyClicks(f.cbSignataire1->lineEdit(), QStringLiteral("MAR"));
        Q_EMIT f.cbSignataire1->lineEdit()->editingFinished();

        // DURAND chosen, then his name emptied: no second signatory.
        f.cbSignataire2->setCurrentIndex(f.cbSignataire2->findText(QStringLiteral("DURAND")));
        f.cbSignataire2->lineEdit()->selectAll();
        QTest::keyClick(f.cbSignataire2->lineEdit(), Qt::Key_Backspace);
        Q_EMIT f.cbSignataire2->lineEdit()->editingFinished();
        EXPECT_TRUE(textes(messages).isEmpty());
        f.btOk->click();
        return f.result();
    });
    std::int64_t id = -1;
    ASSERT_EQ(TfrmDetailSerie::ShowCreateModal(dm, 0, id), mrOk);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS(':', SIGNATAIRE1_ID, COALESCE(SIGNATAIRE2_ID, '-')) FROM SERIES "
                                   "WHERE CODE = 'AN'")),
              QStringLiteral("68001:-"));

    SetExecuteurDialogue([&](QDialog& d) {
        if (auto* s = dynamic_cast<TfrmDetailSignataire*>(&d)) {
            ++signataires;
            EXPECT_EQ(s->edNom->text(), QStringLiteral("Bernard"));
            s->edGrade->setText(QStringLiteral("Adjoint"));
            s->btOk->click();
            return s->result();
        }
        auto& f = dynamic_cast<TfrmDetailSerie&>(d);
        f.edCode->setText(QStringLiteral("AO"));
        f.edLibelle->setText(QStringLiteral("Autre"));
        f.cbEngagement->setChecked(false);
        QTest::keyClicks(f.cbSignataire1->lineEdit(), QStringLiteral("d"));
        EXPECT_EQ(f.cbSignataire1->currentText(), QStringLiteral("DURAND"));
        QTest::keyClicks(f.cbSignataire2->lineEdit(), QStringLiteral("Bernard"));
        // "No" leaves the name typed and unknown: the series is refused.
        messages.QueueAnswer(mrNo);
        Q_EMIT f.cbSignataire2->lineEdit()->editingFinished();
        EXPECT_EQ(f.cbSignataire2->currentText(), QStringLiteral("Bernard"));
        f.btOk->click();
        EXPECT_EQ(f.result(), 0) << "still open";
        messages.QueueAnswer(mrYes);
        Q_EMIT f.cbSignataire2->lineEdit()->editingFinished();
        EXPECT_EQ(f.cbSignataire2->currentText(), QStringLiteral("Bernard"));
        EXPECT_EQ(f.cbSignataire1->currentText(), QStringLiteral("DURAND"));
        f.btOk->click();
        return f.result();
    });
    ASSERT_EQ(TfrmDetailSerie::ShowCreateModal(dm, 0, id), mrOk);
    EXPECT_EQ(signataires, 1);
    EXPECT_EQ(textes(messages),
              (QStringList{QStringLiteral("Ce signataire n'existe pas, voulez-vous le créer ?"),
                           QStringLiteral("Vous devez sélectionner une valeur pour le champ \"Signataire 2\"."),
                           QStringLiteral("Ce signataire n'existe pas, voulez-vous le créer ?")}));
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT_WS(':', S.SIGNATAIRE1_ID, N.NOM, N.GRADE) FROM SERIES S JOIN "
                                   "SIGNATAIRES N ON N.SIGNATAIRE_ID = S.SIGNATAIRE2_ID WHERE S.CODE = 'AO'")),
              QStringLiteral("68002:Bernard:Adjoint"));

    TfrmDetailOperation operation(dm);
    EXPECT_EQ(operation.windowTitle(), QStringLiteral("Fiche détail des opérations particulières"));
}

// The special operation's amount and the article's unit price: a third decimal the field did not filter
// (set by the program) is refused by the save, naming the amount; "99,995" typed keeps 99.99.
TEST_F(SupplyOrderWindows, AmountsKeepTheYearsDecimals) {
    Tdmapprovisionnement dm(*state->dm, state->Context());
    SetExecuteurDialogue([&](QDialog& d) {
        auto& o = dynamic_cast<TfrmDetailOperation&>(d);
        o.edCode->setText(QStringLiteral("OPD"));
        o.edLibelle->setText(QStringLiteral("Remise"));
        o.edMontant->setText(QStringLiteral("99,995"));
        o.btOk->click();
        EXPECT_EQ(o.result(), 0) << "still open";
        qor::testing::TaperMontant(o.edMontant, QStringLiteral("99,995"));
        o.btOk->click();
        return o.result();
    });
    std::int64_t id = -1;
    ASSERT_EQ(TfrmDetailOperation::ShowCreateModal(dm, 0, QString(), id), mrOk);
    EXPECT_EQ(texte(QStringLiteral("SELECT MONTANT FROM OPERATIONS_PARTICULIERES WHERE CODE = 'OPD'")), QStringLiteral("99.9900"));

    SetExecuteurDialogue([&](QDialog& d) {
        auto& a = dynamic_cast<TfrmDetailArticle&>(d);
        a.edLibelle->setText(QStringLiteral("Cahier"));
        a.edReference->setText(QStringLiteral("CAH-96"));
        a.edPrix->setText(QStringLiteral("99,995"));
        a.btOk->click();
        EXPECT_EQ(a.result(), 0) << "still open";
        qor::testing::TaperMontant(a.edPrix, QStringLiteral("99,995"));
        a.btOk->click();
        return a.result();
    });
    ASSERT_EQ(TfrmDetailArticle::ShowCreateModal(dm, 0, QString(), id, fmReadWrite), mrOk);
    EXPECT_EQ(texte(QStringLiteral("SELECT PRIX_UNITAIRE FROM ARTICLES WHERE REFERENCE = 'CAH-96'")), QStringLiteral("99.9900"));
    EXPECT_EQ(textes(messages), (QStringList{qor::testing::RefusDecimales(QStringLiteral("Montant")),
                                             qor::testing::RefusDecimales(QStringLiteral("Prix Unitaire"))}));
}

// The catalogue's own menu "Articles", enabled, holds the list's commands; a failure of the article
// dialog is logged, any open transaction rolled back, and the error passes on to the application.
TEST_F(SupplyOrderWindows, TheCatalogueHasItsMenuAndLogsAFailedDialog) {
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (71001, 'Stylo', 'S1', 2)");
    TfrmVisuApprovisionnementArticles w;
    w.SetFormMode(fmReadWrite);
    ASSERT_EQ(w.OwnMenus().size(), 1);
    QMenu* menu = w.OwnMenus()[0];
    EXPECT_EQ(menu->title(), QStringLiteral("Articles"));
    EXPECT_TRUE(menu->isEnabled());
    for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer, w.ActionVisualiser, w.ActionImprimer,
                       w.ActionActualiser})
        EXPECT_TRUE(menu->actions().contains(a)) << a->text().toStdString();

    std::vector<std::pair<QString, QString>> journal;
    state->dm->SetLog([&](char, const QString& t, const QString& tag) { journal.emplace_back(t, tag); });
    std::exception_ptr passee;
    const auto ancien = SetApplicationErrorHandler([&](std::exception_ptr e) { passee = e; });
    SetExecuteurDialogue([&](QDialog&) -> int {
        state->dm->StartTrans();
        throw std::runtime_error("boom");
    });
    w.ActionVisualiser->trigger();
    SetApplicationErrorHandler(ancien);
    state->dm->SetLog({});
    EXPECT_TRUE(passee);
    EXPECT_FALSE(state->dm->InTransaction());
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().first, QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'un article"));
    EXPECT_EQ(journal.back().second, QStringLiteral("TfrmVisuApprosArticles.VisuModif"));
}

namespace {
// The question box, with what another workstation does while the user reads it.
class BoiteAvecAutrePoste : public ScriptedMessageDialog {
  public:
    std::function<void()> pendant;

  protected:
    int Execute(const MessageRequest& request) override {
        if (pendant) std::exchange(pendant, {})();
        return ScriptedMessageDialog::Execute(request);
    }
};
}  // namespace

// An article put on an order line by another workstation while the user confirms its deletion (an
// ordinary order, or a received copy the catalogue does not list), is kept with its line's link, and the
// user is told.
TEST_F(SupplyOrderWindows, AnArticleTakenByAnOrderMeanwhileIsNotDeleted) {
    for (const bool recu : {false, true}) {
        SemerApprovisionnements(base());
        base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (71001, 'Stylo', 'S1', 2)");
        TdmMain autre;
        autre.SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        autre.OpenConnection(TestDatabase::Instance().AppParams());
        BoiteAvecAutrePoste boite;
        ScopedMessageDialog portee(boite);
        boite.pendant = [&] {
            Tdmapprovisionnement module(autre, state->Context(), recu);
            TApprovisionnement a = Entete();
            a.recu = recu;
            TLigneArticle stylo = Article("Stylo", "3", "2", "0", "0");
            stylo.articleId = 71001;
            budget::TImputationList lignes(autre.MyConnection());
            const auto r = module.EnregistrerApprovisionnement(-1, a, {stylo}, lignes);
            ASSERT_EQ(r.resultat.issue, IssueSauvegarde::Sauvee) << r.resultat.message.toStdString();
        };
        TfrmVisuApprovisionnementArticles w;
        w.SetFormMode(fmReadWrite);
        ASSERT_TRUE(w.ActionSupprimer->isEnabled()) << recu;
        boite.QueueAnswer(mrYes);
        w.ActionSupprimer->trigger();
        EXPECT_EQ(textes(boite), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet article ?"),
                                             QStringLiteral("Impossible de supprimer cet article.")}))
            << recu;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ARTICLES WHERE ARTICLE_ID = 71001")), 1) << recu;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") +
                         (recu ? QStringLiteral("APPROV_ART_RECEPT") : QStringLiteral("APPROVISIONNEMENTS_ARTICLES")) +
                         QStringLiteral(" WHERE ARTICLE_ID = 71001")),
                  1)
            << recu;
        EXPECT_FALSE(state->dm->InTransaction());
    }
}

// The help button under the pages opens the help of the page shown.
TEST_F(SupplyOrderWindows, TheHelpButtonOpensThePageShown) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost hote(&zone, &outils, 0);
    std::vector<int> pages;
    hote.SetHelpFunction([&](int p) { pages.push_back(p); });
    struct Installe {
        explicit Installe(ChildWindowHost* h) { SetChildWindowHost(h); }
        ~Installe() { SetChildWindowHost(nullptr); }
    } installe(&hote);
    TfrmParamAppro w(*state->dm, state->Context(), fmReadOnly);
    w.show();
    ASSERT_TRUE(w.btAide->isVisible());
    EXPECT_EQ(w.btAide->text(), QStringLiteral("&Aide"));
    QTest::mouseClick(w.btAide, Qt::LeftButton);
    w.PageParametres->setCurrentIndex(7);
    QTest::mouseClick(w.btAide, Qt::LeftButton);
    EXPECT_EQ(pages, (std::vector<int>{621, 633}));
}

namespace {
// A table out of reach of the program (renamed) while the user works, put back on leaving the scope:
// the reads and writes on it fail as a lost table or connection would.
class TableHorsDePortee {
  public:
    explicit TableHorsDePortee(const char* table)
        : table_(QString::fromLatin1(table)), admin_(TestDatabase::Instance().ConnectAdminOnBase()) {
        admin_->Execute(QStringLiteral("RENAME TABLE %1 TO %1_HORS").arg(table_));
    }
    ~TableHorsDePortee() { admin_->Execute(QStringLiteral("RENAME TABLE %1_HORS TO %1").arg(table_)); }

  private:
    QString table_;
    std::unique_ptr<db::Connection> admin_;
};
}  // namespace

// A failed read of the unchanged-since-displayed check, as "&Modifier..." opens the row, is logged
// under the check of that page's own parameter, and goes on to the error handler.
TEST_F(SupplyOrderWindows, AFailedCheckIsLoggedUnderItsOwnOperation) {
    base().Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (68001, 20.00)");
    struct Cas {
        int page;
        const char* table;
        const char* texte;
        const char* tag;
    };
    for (const Cas& c : {Cas{0, "POINTS_LIVRAISON", "Pilvo : Erreur à la lecture des infos d'un point de livraison",
                             "Tdmapprovisionnement.InfosPointLivraisonCourantInchangees"},
                         Cas{5, "TVA", "Pilvo : Erreur à la lecture des infos d'un taux de TVA",
                             "Tdmapprovisionnement.InfosTauxTVACourantInchangees"},
                         Cas{7, "SERIES", "Pilvo : Erreur à la lecture des infos d'une série",
                             "Tdmapprovisionnement.InfosSerieCouranteInchangees"}}) {
        SCOPED_TRACE(c.table);
        TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
        w.PageParametres->setCurrentIndex(c.page);
        ASSERT_GT(w.DBGrid_VisuListe->model()->rowCount(), 0);
        QStringList journal;
        state->dm->SetLog([&](char, const QString& t, const QString& tag) { journal << tag + QLatin1Char('|') + t; });
        std::exception_ptr passee;
        const auto ancien = SetApplicationErrorHandler([&](std::exception_ptr e) { passee = e; });
        bool montre = false;
        SetExecuteurDialogue([&](QDialog& d) {
            montre = true;
            return d.result();
        });
        {
            TableHorsDePortee hors(c.table);
            w.ActionModifier->trigger();
        }
        SetApplicationErrorHandler(ancien);
        state->dm->SetLog({});
        EXPECT_TRUE(passee);
        EXPECT_FALSE(montre);
        // The window then logs its own failure to show the row.
        EXPECT_EQ(journal.value(0), QString::fromUtf8(c.tag) + QLatin1Char('|') + QString::fromUtf8(c.texte));
        EXPECT_FALSE(state->dm->InTransaction());
    }
}

// A save that fails for an unexpected reason (here the stored row out of reach as OK is clicked) is
// logged under the dialog's save, goes on to the error handler that tells the user, and leaves the
// dialog open with nothing written; the article dialog says what it was saving.
TEST_F(SupplyOrderWindows, AnUnexpectedSaveErrorIsLoggedUnderTheDialogsSave) {
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (71001, 'Stylo', 'S1', 2)");
    QStringList journal;
    state->dm->SetLog([&](char, const QString& t, const QString& tag) { journal << tag + QLatin1Char('|') + t; });
    std::exception_ptr passee;
    const auto ancien = SetApplicationErrorHandler([&](std::exception_ptr e) { passee = e; });
    int resultat = -1;
    auto cliquerOk = [&](const char* table, QLineEdit* libelle, QPushButton* ok, QDialog& d) {
        libelle->setText(QStringLiteral("Nouveau"));
        {
            TableHorsDePortee hors(table);
            ok->click();
        }
        resultat = d.result();
        d.reject();
        return d.result();
    };
    {
        TfrmParamAppro w(*state->dm, state->Context(), fmReadWrite);
        w.PageParametres->setCurrentIndex(0);
        SetExecuteurDialogue([&](QDialog& d) {
            auto& l = dynamic_cast<TfrmDetailLivraison&>(d);
            return cliquerOk("POINTS_LIVRAISON", l.edLibelle, l.btOk, d);
        });
        w.ActionModifier->trigger();
    }
    EXPECT_TRUE(passee);
    EXPECT_EQ(resultat, 0) << "the dialog stays open";
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("TfrmDetailLivraison.ValiderSaisie|PILVO : ")) &&
                journal[0].size() > QStringLiteral("TfrmDetailLivraison.ValiderSaisie|PILVO : ").size())
        << journal[0].toStdString();
    EXPECT_EQ(texte(QStringLiteral("SELECT LIBELLE FROM POINTS_LIVRAISON WHERE POINT_LIVRAISON_ID = 68001")),
              QStringLiteral("Loge"));
    EXPECT_FALSE(state->dm->InTransaction());

    journal.clear();
    passee = nullptr;
    {
        TfrmVisuApprovisionnementArticles w;
        w.SetFormMode(fmReadWrite);
        SetExecuteurDialogue([&](QDialog& d) {
            auto& a = dynamic_cast<TfrmDetailArticle&>(d);
            return cliquerOk("ARTICLES", a.edLibelle, a.btOk, d);
        });
        w.ActionModifier->trigger();
    }
    SetApplicationErrorHandler(ancien);
    state->dm->SetLog({});
    EXPECT_TRUE(passee);
    ASSERT_FALSE(journal.empty());
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral(
        "TfrmDetailArticle.ValiderSaisie|PILVO : Erreur à l'ajout ou à la modification d'un article : ")))
        << journal.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(texte(QStringLiteral("SELECT LIBELLE FROM ARTICLES WHERE ARTICLE_ID = 71001")), QStringLiteral("Stylo"));
    EXPECT_FALSE(state->dm->InTransaction());
}
