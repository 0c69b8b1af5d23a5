// The reduction dialog driven as a user would: the slip, order and line chain fills the amount to
// reduce and the debtor; an amount beyond it keeps the dialog open with its message and writes
// nothing; the amount itself is saved and the list shows it; a line not open asked once.
#include <gtest/gtest.h>

#include <QMenu>
#include <QApplication>
#include <QToolBar>
#include <QMdiArea>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/amount_typing.h"
#include "pilvo/revenues/reductions/ui/reduction_windows.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/revenues/ui/tests/revenue_windows_fixture.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::reductions;
using namespace qor::pilvo::revenues::testing;

namespace {

QStringList textes(const ScriptedMessageDialog& m) { return Textes(m); }

class ReductionWindows : public FenetresRecettes {
  protected:
    void Completer() override {
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"ANNULS_RECETTES_SAISIES", "BORDEREAUX", "ORDRES_ANNUL_RECETTES", "REIMPUTATIONS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        for (const char* s : {
                 "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
                 "(500, '0750001A', 3, 'RC', '2024-03-01')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
                 "(600, '0750001A', 12, 500, 120)",
                 "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR, MONTANT) "
                 "VALUES (700, '0750001A', 1, 600, 'MARTIN', 120)",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
                 "(801, 700, 1, 120)",
             })
            Sql(s);
    }
};

TEST_F(ReductionWindows, TheChainLeadsToTheLineAndTheAmountIsChecked) {
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    // The window's own menu stands in the main window's menu bar, titled as the window's.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("&Annulations-Réductions de recette"));
    EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
    EXPECT_EQ(w.OwnMenus()[0]->menuAction()->statusTip(), QString::fromUtf8("Saisie des annulations et réductions de recettes"));
    int ouvertures = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailReduction&>(d);
        ++ouvertures;
        EXPECT_EQ(r.windowTitle(), QString::fromUtf8("Création d'une annulation-réduction de recette"));
        EXPECT_EQ(r.cbBordereau->count(), 1);
        r.cbBordereau->setCurrentIndex(0);
        r.cbBordereau->activated(0);
        EXPECT_EQ(r.cbOrdre->itemText(0), QString::fromUtf8("n° 12 : AP - 7067"));
        r.cbOrdre->setCurrentIndex(0);
        r.cbOrdre->activated(0);
        r.cbRecette->setCurrentIndex(0);
        r.cbRecette->activated(0);
        EXPECT_EQ(r.lbMontantAReduire->text(), "120.00");
        EXPECT_EQ(r.edDebiteur->text(), "MARTIN");
        r.edMontant->setText("120.01");
        r.btOK->click();
        EXPECT_EQ(r.result(), 0);  // still open
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"), 0);
        r.edMontant->setText("120.00");
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Dépassement du montant à réduire.")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES WHERE MONTANT = 120 AND RECETTE_IMPUTATION_ID = 801"), 1);
    ASSERT_EQ(w.Module().Liste().size(), 1u);
    EXPECT_EQ(w.Module().Liste()[0].debiteur, "MARTIN");
}

// A third decimal the amount field did not filter (set by the program) is refused by the save, naming
// the amount; "99,995" typed in a two-decimal year keeps 99.99, which is what is stored.
TEST_F(ReductionWindows, TheAmountKeepsTheYearsDecimals) {
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailReduction&>(d);
        r.cbBordereau->setCurrentIndex(0);
        r.cbBordereau->activated(0);
        r.cbOrdre->setCurrentIndex(0);
        r.cbOrdre->activated(0);
        r.cbRecette->setCurrentIndex(0);
        r.cbRecette->activated(0);
        r.edMontant->setText("99,995");
        r.btOK->click();
        EXPECT_EQ(r.result(), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"), 0);
        qor::testing::TaperMontant(r.edMontant, QStringLiteral("99,995"));
        EXPECT_EQ(r.edMontant->GetValue(), Currency::fromRaw(999900));
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{qor::testing::RefusDecimales(QStringLiteral("Montant"))});
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT MONTANT FROM ANNULS_RECETTES_SAISIES")), QStringLiteral("99.9900"));
}

TEST_F(ReductionWindows, WithoutPriorRevenueAnUnopenedLineIsAskedOnceAndNoKeepsTheDialog) {
    Sql("UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1");
    Sql("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION) VALUES "
        "(7097, '7097', 'Rabais', 'R', 'O')");
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    messages.QueueAnswer(mrNo);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailReduction&>(d);
        r.rbSans->setChecked(true);
        r.rbRabais->setChecked(true);
        EXPECT_EQ(r.cbService->itemText(0), QString::fromUtf8("AP - Activités pédagogiques"));
        r.cbService->setCurrentIndex(0);
        r.cbCompte->setCurrentIndex(r.cbCompte->findText("7097 - Rabais"));
        r.edDebiteur->setText("durand");
        r.edMontant->setText("5");
        r.btOK->click();
        EXPECT_EQ(r.result(), 0);
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Ligne non ouverte au budget. Validez-vous ?")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"), 0);
}

// The printed list: the waiting reductions of the selection in the list's order, each with its budget
// line, amount, debtor, date, reference and documents; one carried into an order since is left out,
// and a selection left empty says so and opens no preview.
// After a deletion the list moves to the next reduction, or to the previous one after the last.
// The entry dialog's Help button opens its own page of the help.
TEST_F(ReductionWindows, TheDialogsHelpButtonOpensItsPage) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost hote(&zone, &outils, 4);
    std::vector<int> pages;
    hote.SetHelpFunction([&](int p) { pages.push_back(p); });
    SetChildWindowHost(&hote);
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        dynamic_cast<TfrmDetailReduction&>(d).btAide->click();
        return 2;
    });
    w.ActionAjouter->trigger();
    SetChildWindowHost(nullptr);
    EXPECT_EQ(pages, std::vector<int>{414});
}

TEST_F(ReductionWindows, TheListMovesToTheNeighbourOfTheDeletedReduction) {
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, RECETTE_IMPUTATION_ID, IMPUTATION_ID, MONTANT, "
        "REFERENCE, DEBITEUR, DATE_SAISIE, ETABLISSEMENT_ID, NB_PIECES) VALUES "
        "(1, NULL, 2, 10, 'A', 'UN', '2024-03-01', '0750001A', 0), (2, NULL, 2, 11, 'B', 'DEUX', '2024-03-02', '0750001A', 0), "
        "(3, NULL, 2, 12, 'C', 'TROIS', '2024-03-03', '0750001A', 0)");
    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    w.Rafraichir();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 3);
    const struct {
        int ligne;
        std::int64_t ensuite;
    } cas[] = {{1, 3}, {1, 1}};  // the second, then the last
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ensuite);
        w.DBGrid_VisuListe->selectRow(c.ligne);
        messages.QueueAnswer(mrYes);
        w.ActionSupprimer->trigger();
        EXPECT_EQ(w.GetIdCourant(), c.ensuite);
    }
}

TEST_F(ReductionWindows, ThePrintedListShowsTheWaitingReductionsOfTheSelection) {
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, RECETTE_IMPUTATION_ID, IMPUTATION_ID, MONTANT, "
        "REFERENCE, DEBITEUR, DATE_SAISIE, ETABLISSEMENT_ID, NB_PIECES) VALUES "
        "(1, 801, 1, 45.5, 'AVOIR CANTINE', 'MARTIN', '2024-03-04', '0750001A', 2), "
        "(2, NULL, 2, 12, 'RABAIS L\\'ETE', 'DURAND', '2024-03-02', '0750001A', 0), "
        "(3, NULL, 4, 99, 'DEJA ORDONNEE', 'ROBERT', '2024-03-03', '0750001A', 0)");
    Sql("UPDATE ANNULS_RECETTES_SAISIES SET ORDRE_ANNUL_RECETTE_ID = 900 WHERE ANNUL_RECETTE_SAISIE_ID = 3");
    ImpressionsCapturees impressions;
    const auto texte = [&] { return impressions.Texte(); };

    TfrmVisuReductions w;
    w.SetFormMode(fmReadWrite);
    w.Rafraichir();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    w.ActionImprimer->trigger();
    const QString tout = texte();
    EXPECT_TRUE(tout.contains(QString::fromUtf8("Ordres d'annulations-réductions en attente d'édition"))) << tout.toStdString();
    EXPECT_TRUE(tout.contains(QString::fromUtf8("Pour toutes les annulations-réductions-Par ordre chronologique")));
    EXPECT_FALSE(tout.contains(QStringLiteral("ROBERT")));
    // Chronological: the one of 2 March first, its reference as typed.
    const qsizetype durand = tout.indexOf(QStringLiteral("DURAND")), martin = tout.indexOf(QStringLiteral("MARTIN"));
    ASSERT_GE(durand, 0);
    EXPECT_LT(durand, martin);
    EXPECT_TRUE(tout.contains(QStringLiteral("RABAIS L'ETE")));
    QString ligneMartin;
    for (const QString& l : tout.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("MARTIN"))) ligneMartin = l.simplified();
    EXPECT_EQ(ligneMartin, QStringLiteral("AP 7067 45.50 MARTIN 04/03/2024 AVOIR CANTINE 2")) << ligneMartin.toStdString();

    // By imputation, for the domain D1: only the reduction on its budget line.
    w.cbTri->setCurrentIndex(1);
    w.cbSelection->setCurrentIndex(2);
    emit w.cbSelection->activated(2);
    ASSERT_EQ(w.cbSearch->currentText(), QStringLiteral("D1 - Domaine un"));
    w.ActionImprimer->trigger();
    const QString domaine = texte();
    EXPECT_TRUE(domaine.contains(QStringLiteral("Pour le domaine D1 - Domaine un-Par ordre d imputation"))) << domaine.toStdString();
    EXPECT_TRUE(domaine.contains(QStringLiteral("DURAND")));
    EXPECT_FALSE(domaine.contains(QStringLiteral("MARTIN")));

    // Carried into an order by another workstation since: nothing to print, no preview.
    Sql("UPDATE ANNULS_RECETTES_SAISIES SET ORDRE_ANNUL_RECETTE_ID = 900");
    w.ActionImprimer->trigger();
    EXPECT_TRUE(texte().isEmpty());
    EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Aucune annulation-réduction de recettes en attente...")});
}

// Without prior revenue the dialog offers, for each kind, the existing budget lines the attenuation
// rules allow; a click on one picks its four parts and the reduction is saved on it.
class ReductionPicker : public ReductionWindows {
  protected:
    void SetUp() override {
        ReductionWindows::SetUp();
        for (const char* s : {
                 "UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION) VALUES "
                 "(7097, '7097', 'Rabais', 'R', 'O'), (7037, '7037', 'Variation des stocks', 'R', 'O')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (2, 7097, '0750001A'), "
                 "(3, 7037, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) VALUES "
                 "(10, 11, NULL, NULL, 2, 0), (11, 11, 21, 31, 3, 0)",
                 "DELETE FROM DOMAINES_ACTIVITES_COMPTES",
                 "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION, ATTENUATION) VALUES "
                 "('D1', 'A1', '7037', 'R', 'O')",
             })
            Sql(s);
        dm = std::make_unique<TdmReductions>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        d = std::make_unique<TfrmDetailReduction>(*dm, 0, TReductionListee{});
        d->rbSans->setChecked(true);
    }
    void TearDown() override {
        d.reset();
        dm.reset();
        ReductionWindows::TearDown();
    }
    QStringList lignes() const {
        QStringList l;
        for (int i = 0; i < d->lvLignes->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = d->lvLignes->topLevelItem(i);
            l << (it->text(0) + '|' + it->text(1) + '|' + it->text(2) + '|' + it->text(3));
        }
        return l;
    }
    std::unique_ptr<TdmReductions> dm;
    std::unique_ptr<TfrmDetailReduction> d;
};

TEST_F(ReductionPicker, EachKindOffersItsBudgetLinesAndAClickPicksTheirParts) {
    // The stock variations need the compatibility table; the rebates take any attenuation account.
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("AP|D1|A1|7037")});
    EXPECT_FALSE(d->cbCompte->isEnabled());  // waits for the service
    d->cbService->setCurrentIndex(0);
    emit d->cbService->activated(0);
    EXPECT_TRUE(d->cbCompte->isEnabled());
    d->lvLignes->itemClicked(d->lvLignes->topLevelItem(0), 0);
    EXPECT_EQ(d->cbDomaine->currentText(), QStringLiteral("D1 - Domaine un"));
    EXPECT_EQ(d->cbActivite->currentText(), QString::fromUtf8("A1 - Activité"));
    EXPECT_EQ(d->cbCompte->currentText(), QStringLiteral("7037 - Variation des stocks"));

    d->rbRabais->setChecked(true);
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("AP|||7097"), QStringLiteral("AP|D1|A1|7037")}));
    EXPECT_EQ(d->cbCompte->currentIndex(), -1);  // a new kind starts again
    d->lvLignes->itemClicked(d->lvLignes->topLevelItem(0), 0);
    EXPECT_EQ(d->cbService->currentText(), QString::fromUtf8("AP - Activités pédagogiques"));
    EXPECT_EQ(d->cbDomaine->currentText(), QString());
    EXPECT_EQ(d->cbActivite->currentText(), QString());
    EXPECT_EQ(d->cbCompte->currentText(), QStringLiteral("7097 - Rabais"));
    d->edDebiteur->setText("DURAND");
    d->edMontant->setText("8.40");
    d->btOK->click();
    EXPECT_EQ(d->result(), 1);
    EXPECT_TRUE(textes(messages).isEmpty()) << textes(messages).join('|').toStdString();  // the line exists: no question
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES WHERE IMPUTATION_ID = 10 AND MONTANT = 8.4 "
                     "AND RECETTE_IMPUTATION_ID IS NULL"),
              1);
}

// A line of the list whose domain, activity or account another user has closed since the list was
// read: "Ligne budgétaire incorrecte", nothing stays half chosen and the line is unselected.
TEST_F(ReductionPicker, ALineNamingAClosedPartIsRefusedAndClearsTheChoice) {
    struct Cas {
        const char* nom;
        const char* fermer;
        const char* rouvrir;
    };
    for (const Cas& c : {Cas{"domaine", "UPDATE DOMAINES SET UTILISATION = 'D' WHERE CODE = 'D1'",
                             "UPDATE DOMAINES SET UTILISATION = 'R' WHERE CODE = 'D1'"},
                         Cas{"activité", "UPDATE ACTIVITES SET UTILISATION = 'D' WHERE CODE = 'A1'",
                             "UPDATE ACTIVITES SET UTILISATION = NULL WHERE CODE = 'A1'"},
                         Cas{"compte", "UPDATE COMPTES_REFERENCES SET UTILISATION = 'D' WHERE NUMERO = '7037'",
                             "UPDATE COMPTES_REFERENCES SET UTILISATION = 'R' WHERE NUMERO = '7037'"}}) {
        SCOPED_TRACE(c.nom);
        messages.Clear();
        d->rbRabais->setChecked(true);
        d->rbStock->setChecked(true);  // the list read again before the other user's change
        ASSERT_EQ(lignes(), QStringList{QStringLiteral("AP|D1|A1|7037")});
        d->cbService->setCurrentIndex(0);
        emit d->cbService->activated(0);
        Sql(c.fermer);
        d->lvLignes->setCurrentItem(d->lvLignes->topLevelItem(0));
        d->lvLignes->itemClicked(d->lvLignes->topLevelItem(0), 0);
        Sql(c.rouvrir);
        EXPECT_EQ(textes(messages), QStringList{QString::fromUtf8("Ligne budgétaire incorrecte")});
        for (QComboBox* cb : {d->cbService, d->cbDomaine, d->cbActivite, d->cbCompte}) {
            EXPECT_EQ(cb->currentIndex(), -1) << cb->objectName().toStdString();
            EXPECT_EQ(cb->currentText(), QString()) << cb->objectName().toStdString();
        }
        EXPECT_EQ(d->lvLignes->currentItem(), nullptr);
    }
    // Reopened, the same line picks its four parts again.
    messages.Clear();
    d->lvLignes->itemClicked(d->lvLignes->topLevelItem(0), 0);
    EXPECT_TRUE(textes(messages).isEmpty());
    EXPECT_EQ(d->cbCompte->currentText(), QStringLiteral("7037 - Variation des stocks"));
}

// A domain or an activity typed that does not exist: the rebates may create a domain, and an activity
// unless it is the State's; the stock variations create neither (the domain is not even asked).
TEST_F(ReductionPicker, ADomainOrActivityTypedIsCreatedOnlyWhereTheKindAllows) {
    const auto repondre = [](const QString& libelle) {
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [tick, libelle] {
            auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!m) return QTimer::singleShot(10, *tick);
            m->findChild<QLineEdit*>(QStringLiteral("edLib"))->setText(libelle);
            for (QPushButton* b : m->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) return b->click();
        };
        QTimer::singleShot(0, *tick);
    };
    struct Cas {
        bool rabais;
        bool domaine;
        const char* code;
        int reponse;  // -1: no question expected
        int crees;
        const char* choisi;
        const char* message;  // after the question, "" for none
    };
    for (const Cas& c : {Cas{false, true, "d8", -1, 0, "", ""},
                         Cas{false, false, "0B7", mrYes, 0, "", "Cette activité n'est pas autorisée."},
                         Cas{true, true, "d9", mrNo, 0, "", ""},
                         Cas{true, true, "d9", mrYes, 1, "D9 - Nouveau", ""},
                         Cas{true, false, "1ETAT", mrYes, 0, "",
                             "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
                         Cas{true, false, "0B7", mrYes, 1, "0B7 - Nouveau", ""}}) {
        SCOPED_TRACE(c.code);
        messages.Clear();
        (c.rabais ? d->rbRabais : d->rbStock)->setChecked(true);
        QComboBox* combo = c.domaine ? d->cbDomaine : d->cbActivite;
        if (c.reponse != -1) messages.QueueAnswer(c.reponse);
        if (c.crees) repondre(QStringLiteral("Nouveau"));
        combo->setEditText(QString::fromUtf8(c.code));
        emit combo->lineEdit()->editingFinished();
        const std::string compte = std::string("SELECT COUNT(*) FROM ") + (c.domaine ? "DOMAINES" : "ACTIVITES") + " WHERE CODE = :C";
        EXPECT_EQ(Entier(compte.c_str(), {{QStringLiteral("C"), QString::fromUtf8(c.code).toUpper()}}), c.crees);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.choisi));
        QStringList attendus;
        if (c.reponse != -1)
            attendus << (c.domaine ? QStringLiteral("Ce code domaine n'existe pas, voulez-vous le créer ?")
                                   : QString::fromUtf8("Ce code activité n'existe pas, voulez-vous le créer ?"));
        if (*c.message) attendus << QString::fromUtf8(c.message);
        EXPECT_EQ(textes(messages), attendus);
    }
}

}  // namespace
