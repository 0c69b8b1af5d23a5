// The budget-line picker and the imputation frame on the fixture budget, driven as a user would:
// typed codes (accents folded, reserve letters, a restricted user), the entry window's buttons, and
// a small window standing for a document that adds, changes, views and deletes its lines, with the
// overrun refused for an ordinary user and questioned for a SPECIAL one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/budget/tests/budget_fixture.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

QStringList textes(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

class Picker : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    void SetUp() override {
        app();
        budget_test::CreerBudget(*c);
    }
    std::unique_ptr<TRCBCImputationsDBE2> picker(bool comptes) {
        auto p = std::make_unique<TRCBCImputationsDBE2>(*c);
        p->SetUtilisation(sDepense);
        p->SetTypeImputation(comptes ? tiMono : tiMulti);
        p->SetAfficheCompte(comptes);
        p->Choix().etabId = budget_test::kEtab;
        p->cascadeAutomatique = true;
        p->budgetExigeCascade = false;
        p->resize(560, 170);
        p->Charger(true);
        p->RemplirServices(false, true, false);
        return p;
    }
    // Types into a row's combo as the keyboard would.
    // Each character goes as a key press carrying its text (accented letters included).
    static void taper(QWidget* champ, const QString& texte) {
        if (auto* combo = qobject_cast<TComboImputation*>(champ)) {
            combo->setEnabled(true);
            combo->lineEdit()->clear();
        }
        for (QChar ch : texte) {
            const int cle = QChar(ch).toUpper().unicode();
            QKeyEvent presse(QEvent::KeyPress, cle, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(champ, &presse);
            QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(champ, &relache);
        }
    }
};

TEST_F(Picker, TypedCodesSelectTheLinesWithAccentsFolded) {
    auto p = picker(false);
    TRCBCPanelImputation& r = *p->Panneau();
    taper(r.ComboService(), "ap");
    EXPECT_EQ(r.ComboService()->currentText(), "AP - Activités pédagogiques");
    EXPECT_EQ(p->Imputation().ServiceId, 10);
    // The service's row: what its lines still have (835 + 500 + 300 + 200), as the budget view shows it.
    EXPECT_EQ(r.Ligne(0)->Dispo(), MontantToStr(Currency::fromUnits(1835)));
    taper(r.ComboDomaine(), "étu");  // typed with its accent: folded to the code's letters
    EXPECT_EQ(r.ComboDomaine()->currentText(), "ÉTUDE - Études dirigées");
    taper(r.ComboDomaine(), "peda");
    EXPECT_EQ(r.ComboDomaine()->currentText(), "PEDA - Pédagogie");
    taper(r.ComboActivite(), "13l");
    EXPECT_EQ(r.ComboActivite()->currentText(), "13LAB - Laboratoires");
    EXPECT_EQ(p->Imputation().ImputationId, 1);
    EXPECT_EQ(p->Imputation().Dispo, Currency::fromUnits(1335));
    EXPECT_EQ(r.Ligne(2)->Dispo(), MontantToStr(Currency::fromUnits(1335)));
    // Characters that lead away from every line are not entered (no new code may be typed here).
    taper(r.ComboActivite(), "13%x");
    EXPECT_EQ(r.ComboActivite()->lineEdit()->text().left(2), "13");
    EXPECT_FALSE(r.ComboActivite()->lineEdit()->text().contains('%'));
}

TEST_F(Picker, ReserveLettersNarrowTheTypedChoice) {
    auto p = picker(true);
    TRCBCPanelImputation& r = *p->Panneau();
    taper(r.ComboService(), "SRH");
    taper(r.ComboDomaine(), "RES");
    ASSERT_EQ(r.ComboDomaine()->currentText(), "RESTO - Restauration");
    EXPECT_EQ(textes(r.ComboActivite()), QStringList({"0CINT - Charges internes", "0DENR - Denrées"}));
    taper(r.ComboActivite(), "0d");
    EXPECT_EQ(r.ComboActivite()->currentText(), "0DENR - Denrées");
    EXPECT_EQ(textes(r.ComboCompte()), QStringList({"6011 - Denrées"}));
    taper(r.ComboCompte(), "6");
    EXPECT_EQ(p->Imputation().ImputationId, 5);
    EXPECT_EQ(p->Imputation().Dispo, Currency::fromUnits(3000));
}

TEST_F(Picker, RestrictedUserIsOfferedOnlyWhatHisProfileAllows) {
    c->Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");
    c->Execute("INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) VALUES (8, 100)");
    auto p = std::make_unique<TRCBCImputationsDBE2>(*c);
    p->SetUtilisation(sDepense);
    p->SetTypeImputation(tiMulti);
    p->SetAfficheCompte(false);
    p->Choix().etabId = budget_test::kEtab;
    p->Choix().restrictionServiceId = 7;
    p->Choix().restrictionDomaineId = 8;
    p->cascadeAutomatique = true;
    p->Charger(true);
    p->RemplirServices(true, true, false);
    TRCBCPanelImputation& r = *p->Panneau();
    EXPECT_EQ(textes(r.ComboService()), QStringList({"AP - Activités pédagogiques"}));
    taper(r.ComboService(), "SRH");  // not offered: nothing can be typed
    EXPECT_EQ(r.ComboService()->currentIndex(), -1);
    taper(r.ComboService(), "AP");
    EXPECT_EQ(textes(r.ComboDomaine()), QStringList({"PEDA - Pédagogie"}));
    EXPECT_EQ(textes(r.ComboActivite()), QStringList());
    taper(r.ComboDomaine(), "P");
    EXPECT_EQ(textes(r.ComboActivite()), QStringList({"12SOR - Sorties éducatives", "13LAB - Laboratoires"}));
    // The list of budget lines shows the same budget.
    p->RemplirGrille(false);
    EXPECT_EQ(p->Grille()->Liste()->topLevelItemCount(), 2);
}

TEST_F(Picker, EntryWindowButtonsFollowTheValidationProtocol) {
    auto p = picker(false);
    std::vector<TStateChange> etats;
    std::vector<TValidOrigine> origines;
    bool accepter = false;
    p->OnStateChange = [&](TStateChange e) { etats.push_back(e); };
    p->OnValidate = [&](bool& accept, TValidOrigine o, Currency) {
        origines.push_back(o);
        accept = accepter;
    };
    p->SetVisibiliteBoutons(0, 0, 1, 0, 1);
    p->SetEtatBoutons(2, 2, 1);
    TRCBCWinImputation* f = p->Fenetre();
    EXPECT_FALSE(f->BoutonSuivant()->isEnabled());
    EXPECT_TRUE(f->BoutonOK()->isEnabled());
    EXPECT_TRUE(f->BoutonAppliquer()->isDefault());
    bool ouverteApresRefus = false, ouverteApresAppliquer = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(f->BoutonOK(), Qt::LeftButton);  // refused: stays open
        ouverteApresRefus = f->isVisible();
        accepter = true;
        QTest::mouseClick(f->BoutonAppliquer(), Qt::LeftButton);  // accepted: next line, still open
        ouverteApresAppliquer = f->isVisible();
        QTest::mouseClick(f->BoutonOK(), Qt::LeftButton);
    });
    EXPECT_EQ(p->Saisir("Création d'une ligne d'imputation budgétaire"), QDialog::Accepted);
    EXPECT_TRUE(ouverteApresRefus);
    EXPECT_TRUE(ouverteApresAppliquer);
    EXPECT_EQ(origines, (std::vector<TValidOrigine>{voOK, voApply, voOK}));
    EXPECT_EQ(etats, std::vector<TStateChange>{scInit});
    EXPECT_EQ(p->Panneau()->parent(), p.get());  // the rows came back to the picker
}

// With the list of budget lines, the entry window unfolds it from a labelled button above the rows
// (no bare strip under the title), keeps its rows off the window's edges and each caption clear of
// its combo, and lines the amount up with the combos.
TEST_F(Picker, TheEntryWindowWithTheListUnfoldsItFromALabelledButton) {
    auto p = picker(false);
    p->SetAfficheGrille(true);
    TRCBCWinImputation* f = p->Fenetre();
    bool bascule = false, deplie = false, replie = false;
    int gauche = -1, debutCombo = -1, finLibelle = 0, debutMontant = -1, comboFenetre = -2, hautGrille = -1,
        basBascule = -1;
    QTimer::singleShot(0, [&] {
        QToolButton* b = f->BasculeGrille();
        bascule = b->isVisible() && b->text() == QStringLiteral("Lignes budgétaires");
        gauche = p->Panneau()->geometry().left();
        for (int i = 0; i < 3; ++i) {
            TPanelComboDispo* ligne = p->Panneau()->Ligne(i);
            debutCombo = ligne->Combo()->geometry().left();
            for (QLabel* l : ligne->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (!l->text().isEmpty()) finLibelle = std::max(finLibelle, l->geometry().right());
        }
        debutMontant = f->Montant()->mapTo(f, QPoint(0, 0)).x();
        comboFenetre = p->Panneau()->Ligne(0)->Combo()->mapTo(f, QPoint(0, 0)).x();
        QTest::mouseClick(b, Qt::LeftButton);
        deplie = p->Grille()->isVisible() && b->isChecked();
        hautGrille = p->Grille()->geometry().top();
        basBascule = b->geometry().bottom();
        QTest::mouseClick(b, Qt::LeftButton);
        replie = !p->Grille()->isVisible() && !b->isChecked();
        f->reject();
    });
    p->Saisir(QStringLiteral("Création d'une ligne d'imputation budgétaire"));
    EXPECT_TRUE(bascule);
    EXPECT_GE(gauche, 6);
    EXPECT_LT(finLibelle, debutCombo);
    EXPECT_EQ(debutMontant, comboFenetre);
    EXPECT_TRUE(deplie);
    EXPECT_GT(hautGrille, basBascule);
    EXPECT_TRUE(replie);
}

// Shows the entry window as a commitment opens it (no account, the grid of budget lines), for a
// person to look at on a display; it closes after QOR_ESSAI_SECONDES (20 by default).
TEST_F(Picker, DISABLED_ShowTheEntryWindowForATry) {
    auto p = picker(false);
    p->SetAfficheGrille(true);
    const int secondes = qEnvironmentVariableIsSet("QOR_ESSAI_SECONDES") ? qEnvironmentVariableIntValue("QOR_ESSAI_SECONDES") : 20;
    QTimer::singleShot(secondes * 1000, p->Fenetre(), [&p] { p->Fenetre()->reject(); });
    if (qEnvironmentVariableIntValue("QOR_ESSAI_GRILLE"))  // the list of budget lines unfolded
        QTimer::singleShot(500, p->Fenetre(), [&p] { p->Fenetre()->BasculeGrille()->click(); });
    p->Saisir(QStringLiteral("Création d'une ligne d'imputation budgétaire"));
}

// A small window standing for a document: its frame enters lines through the picker.
class Document : public QWidget {
  public:
    Document(db::Connection& c, bool special) {
        auto* l = new QVBoxLayout(this);
        picker = new TRCBCImputationsDBE2(c, this);
        picker->SetUtilisation(sDepense);
        picker->SetTypeImputation(tiMulti);
        picker->SetAfficheCompte(false);
        picker->Choix().etabId = budget_test::kEtab;
        picker->hide();
        cadre = new TCadreImputation(c, budget_test::kEtab, this);
        l->addWidget(cadre);
        cadre->Initialiser(0, 4, picker);
        cadre->BrancherSaisie(true, special);
        resize(760, 300);
    }
    TRCBCImputationsDBE2* picker;
    TCadreImputation* cadre;
};

class Cadre : public Picker {
  protected:
    // Opens the entry window of an action and types one line, then presses OK.
    void saisir(Document& d, const QString& domaine, const QString& activite, const QString& montant,
                std::function<void()> action, bool* resteOuverte = nullptr) {
        QTimer::singleShot(0, [&, domaine, activite, montant] {
            TRCBCPanelImputation& r = *d.picker->Panneau();
            if (r.ComboService()->isEnabled() && !domaine.isEmpty()) taper(r.ComboService(), "AP");
            if (!domaine.isEmpty()) taper(r.ComboDomaine(), domaine);
            if (!activite.isEmpty()) taper(r.ComboActivite(), activite);
            TNombreCurrency* m = d.picker->Fenetre()->Montant();
            m->selectAll();
            taper(m, montant);
            QTest::mouseClick(d.picker->Fenetre()->BoutonOK(), Qt::LeftButton);
            if (resteOuverte) *resteOuverte = d.picker->Fenetre()->isVisible();
            if (d.picker->Fenetre()->isVisible()) QTest::mouseClick(d.picker->Fenetre()->BoutonAnnuler(), Qt::LeftButton);
        });
        action();
    }
    QStringList rangee(Document& d, int i) {
        QStringList r;
        QTreeWidgetItem* item = d.cadre->Liste()->topLevelItem(i);
        for (int c2 = 0; item && c2 < item->columnCount(); ++c2) r << item->text(c2);
        return r;
    }
};

TEST_F(Cadre, AddedLinesShowTheirAmountCreditAndTotal) {
    Document d(*c, false);
    saisir(d, "PEDA", "13LAB", "100", [&] { d.cadre->Ajouter(); });
    ASSERT_EQ(d.cadre->Lignes().Count(), 1);
    EXPECT_EQ(rangee(d, 0), QStringList({"AP", "PEDA", "13LAB", MontantToStr(Currency::fromUnits(100)),
                                         MontantToStr(Currency::fromUnits(1235))}));
    // The second line takes the first line's service; its service row is not open.
    saisir(d, "PEDA", "12SOR", "50", [&] { d.cadre->Ajouter(); });
    ASSERT_EQ(d.cadre->Lignes().Count(), 2);
    EXPECT_EQ(d.cadre->Lignes().GetLigne(1).codeService, "AP");
    EXPECT_EQ(d.cadre->Total()->GetValue(), Currency::fromUnits(150));
    EXPECT_FALSE(d.cadre->Lignes().ControleDepassement());
}

TEST_F(Cadre, OverrunIsRefusedForAnOrdinaryUserAndQuestionedForASpecialOne) {
    {
        Document d(*c, false);
        bool ouverte = false;
        saisir(d, "PEDA", "12SOR", "300,01", [&] { d.cadre->Ajouter(); }, &ouverte);
        EXPECT_TRUE(ouverte);  // refused: the window stayed open
        EXPECT_EQ(d.cadre->Lignes().Count(), 0);
        EXPECT_EQ(boite.Last().text,
                  "Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire AP - PEDA - 12SOR");
    }
    boite.Clear();
    Document d(*c, true);
    boite.QueueAnswer(mrOk);
    saisir(d, "PEDA", "12SOR", "400", [&] { d.cadre->Ajouter(); });
    EXPECT_EQ(boite.Last().text, "Dépassement du crédit Disponible de la ligne budgétaire AP - PEDA - 12SOR\n"
                                 "Montant du dépassement : 100.00");
    ASSERT_EQ(d.cadre->Lignes().Count(), 1);
    EXPECT_EQ(d.cadre->Lignes().GetLigne(0).Disponible(), Currency::fromUnits(-100));
}

TEST_F(Cadre, ChangedLineKeepsItsPlaceAndDeletionFollowsTheRule) {
    Document d(*c, false);
    saisir(d, "PEDA", "13LAB", "100", [&] { d.cadre->Ajouter(); });
    d.cadre->Liste()->setCurrentItem(d.cadre->Liste()->topLevelItem(0));
    saisir(d, "", "", "250", [&] { d.cadre->Modifier(); });
    ASSERT_EQ(d.cadre->Lignes().Count(), 1);
    EXPECT_EQ(d.cadre->Lignes().GetLigne(0).Montant(), Currency::fromUnits(250));
    EXPECT_EQ(d.cadre->Lignes().GetLigne(0).codeActivite, "13LAB");

    struct Cas {
        int disponibleSurLaLigne;
        bool supprimee;
    };
    for (const Cas k : {Cas{40, false}, Cas{250, true}}) {
        boite.Clear();
        if (d.cadre->Lignes().Count() == 0) saisir(d, "PEDA", "13LAB", "250", [&] { d.cadre->Ajouter(); });
        d.cadre->Lignes().GetLigne(0).SetMontantDisponible(Currency::fromUnits(k.disponibleSurLaLigne));
        d.cadre->Liste()->setCurrentItem(d.cadre->Liste()->topLevelItem(0));
        if (k.supprimee) boite.QueueAnswer(mrYes);
        d.cadre->Supprimer();
        EXPECT_EQ(d.cadre->Lignes().Count(), k.supprimee ? 0 : 1) << k.disponibleSurLaLigne;
        const QString attendu = k.supprimee ? QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne d'imputation")
                                            : QStringLiteral("Cette ligne d'imputation ne peut être supprimée.");
        EXPECT_TRUE(boite.Last().text.startsWith(attendu)) << boite.Last().text.toStdString();
    }
}

TEST_F(Cadre, ReadOnlyFrameOnlyViews) {
    Document d(*c, false);
    saisir(d, "PEDA", "13LAB", "100", [&] { d.cadre->Ajouter(); });
    d.cadre->Initialiser(TCadreImputation::kModeVisualisation, 4, d.picker);
    d.cadre->BrancherSaisie(true, false);
    d.cadre->AfficherLignes();
    EXPECT_FALSE(d.cadre->ActionAjouterImputation()->isEnabled());
    EXPECT_FALSE(d.cadre->ActionModifierImputation()->isEnabled());
    EXPECT_FALSE(d.cadre->ActionSupprimerImputation()->isEnabled());
    EXPECT_TRUE(d.cadre->ActionVisualiserImputation()->isEnabled());
    d.cadre->Liste()->setCurrentItem(d.cadre->Liste()->topLevelItem(0));
    bool okVisible = true, fermerVisible = false, serviceOuvert = true;
    QString activite;
    QTimer::singleShot(0, [&] {
        TRCBCWinImputation* f = d.picker->Fenetre();
        okVisible = !f->BoutonOK()->isHidden();
        fermerVisible = !f->BoutonFermer()->isHidden();
        serviceOuvert = d.picker->GetServiceEnabled();
        activite = d.picker->GetActiviteTexte();
        QTest::mouseClick(f->BoutonFermer(), Qt::LeftButton);
    });
    d.cadre->DoubleClic();
    EXPECT_FALSE(okVisible);
    EXPECT_TRUE(fermerVisible);
    EXPECT_FALSE(serviceOuvert);
    EXPECT_EQ(activite, "13LAB - Laboratoires");
}

}  // namespace

// Lines are added, changed and viewed from the buttons under the list (not only its pop-up), and
// the buttons follow their actions: a read-only frame leaves only "Visualiser" open.
TEST_F(Cadre, TheButtonsUnderTheListAddAndFollowTheActions) {
    Document d(*c, false);
    d.show();
    const QList<QToolButton*>& b = d.cadre->BoutonsLignes();
    ASSERT_EQ(b.size(), 4);
    QStringList textes;
    for (QToolButton* x : b) textes << x->text();
    EXPECT_EQ(textes, QStringList({"Ajouter", "Modifier", "Supprimer", "Visualiser"}));
    for (QToolButton* x : b) EXPECT_TRUE(x->isVisible());
    EXPECT_TRUE(b[0]->isEnabled());
    EXPECT_FALSE(b[1]->isEnabled());
    saisir(d, "PEDA", "13LAB", "100", [&] { QTest::mouseClick(b[0], Qt::LeftButton); });
    ASSERT_EQ(d.cadre->Lignes().Count(), 1);
    EXPECT_EQ(rangee(d, 0).value(2), QStringLiteral("13LAB"));
    EXPECT_TRUE(b[1]->isEnabled());
    EXPECT_TRUE(b[2]->isEnabled());
    // The buttons sit inside the frame, under the list.
    const QRect liste = d.cadre->Liste()->geometry();
    for (QToolButton* x : b) EXPECT_GE(x->geometry().top(), liste.bottom());

    d.cadre->Initialiser(TCadreImputation::kModeVisualisation, 4, d.picker);
    d.cadre->AfficherLignes();
    EXPECT_FALSE(b[0]->isEnabled());
    EXPECT_FALSE(b[1]->isEnabled());
    EXPECT_FALSE(b[2]->isEnabled());
    EXPECT_TRUE(b[3]->isEnabled());
}

// A supply order's frame before its series: "Ajouter" asks for the series and opens no entry window;
// a document that gives its own refusal has it run instead of the frame's text.
TEST_F(Cadre, AnAddBeforeTheSupplyOrdersSeriesIsRefused) {
    Document d(*c, false);
    d.cadre->Initialiser(0, 3, d.picker);
    d.cadre->Lignes().serieId = -1;
    d.show();
    const QList<QToolButton*>& b = d.cadre->BoutonsLignes();
    ASSERT_FALSE(b.isEmpty());
    bool ouverte = false;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget()) {
            ouverte = true;
            QApplication::activeModalWidget()->close();
        }
    });
    QTest::mouseClick(b[0], Qt::LeftButton);
    EXPECT_FALSE(ouverte);
    ASSERT_EQ(boite.Messages().size(), 1u);
    // The box prepares the text with the French spaces before "?".
    QString texte = boite.Messages().front().text;
    for (const QChar e : {QChar(0x00A0), QChar(0x202F)}) texte.replace(e, QLatin1Char(' '));
    EXPECT_EQ(texte, QStringLiteral("Vous devez sélectionner une série avant de saisir une ligne d'imputation ?"));
    int refus = 0;
    d.cadre->RefusSansSerie = [&refus] { ++refus; };
    QTest::mouseClick(b[0], Qt::LeftButton);
    EXPECT_EQ(refus, 1);
    EXPECT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(d.cadre->Lignes().Count(), 0);
}
