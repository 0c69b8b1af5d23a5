// The corrections' windows driven as a user does: a reversement entered through its dialog from the
// slip to the liquidation line, a re-imputation through its dialog, the lists and their deletion, a
// read-only user who cannot write, and the main menu's validation run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/corrections/ui/corrections_windows.h"
#include "platform/text/currency.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::corrections;
using namespace qor::pilvo::corrections_test;

namespace {

void app() { qor::testing::EnsureApplication("test_corrections_windows"); }

void choisir(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class CorrectionsWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerDocuments();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    std::int64_t Nombre(const char* table) {
        return Entier((std::string("SELECT COUNT(*) FROM ") + table).c_str());
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(CorrectionsWindows, AReversementIsEnteredFromTheSlipToTheLineAndDeletedFromTheList) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadWrite);
    EXPECT_EQ(w.OwnMenus()[0]->title(), QStringLiteral("&Reversements"));
    EXPECT_EQ(w.OwnMenus()[0]->menuAction()->statusTip(), QStringLiteral("Saisie des reversements"));
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReversement&>(d);
        choisir(f.cbBordereaux, 0);
        choisir(f.cbMandats, 0);
        choisir(f.cbLiquidations, 1);  // line 7002, 50.00, no market line of its own split here
        EXPECT_EQ(f.stMontantAReverser->text(), "50.00");
        EXPECT_EQ(f.pnFournisseur->GetCode(), "00001A");
        EXPECT_EQ(f.pnFournisseur->GetFournisseurId(), 1);
        // The liquidation's split shows its headings and procedures by their labels.
        EXPECT_GT(f.twMarche->rowCount(), 0);
        EXPECT_EQ(f.twMarche->rowCount(), 2);
        if (f.twMarche->rowCount() != 2) return int(QDialog::Rejected);
        EXPECT_EQ(f.twMarche->item(0, 0)->text(), QStringLiteral("FOUR1 - Fournitures de bureau"));
        EXPECT_EQ(f.twMarche->item(0, 1)->text(), QStringLiteral("MAPA"));
        f.edMontant->setText(QStringLiteral("150"));
        // The split of the liquidation takes the amount line by line; 150.00 is more than the line can give.
        for (int r = 0; r < f.twMarche->rowCount(); ++r) f.twMarche->item(r, 4)->setText(r == 0 ? "60" : "90");
        EXPECT_FALSE(f.ValiderSaisie());
        f.edMontant->setText(QStringLiteral("50"));
        // Typed with a comma, as the user does.
        for (int r = 0; r < f.twMarche->rowCount(); ++r) f.twMarche->item(r, 4)->setText(r == 0 ? "20,00" : "30");
        const bool ok = f.ValiderSaisie();
        if (!ok) ADD_FAILURE() << messages.Last().text.toStdString();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(messages.Messages().front().text, "Dépassement du montant à reverser.");
    ASSERT_EQ(Nombre("REVERSEMENTS"), 1);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "50.00");
    ASSERT_EQ(w.Module().Liste(0, QString(), 0).size(), 1u);
    // Its liquidation's assignment given to a reallocation meanwhile: the line can no longer be shown,
    // and the modification says so at the opening and at the save, writing nothing.
    Base().Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = 99 WHERE LIQUIDATION_ID = 700");
    messages.Clear();
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReversement&>(d);
        f.edReference->setText(QStringLiteral("AV-1"));
        return f.ValiderSaisie() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.ActionModifier->trigger();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Ligne budgétaire incorrecte"));
    EXPECT_EQ(messages.Messages()[1].text, QStringLiteral("Ligne budgétaire incorrecte"));
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "50.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENTS WHERE REFERENCE = 'AV-1'"), 0);
    Base().Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = NULL WHERE LIQUIDATION_ID = 700");
    messages.QueueAnswer(mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Nombre("REVERSEMENTS"), 0);
    EXPECT_EQ(Compteur("REVERSEMENTS", 2), "0.00");
    qor::testing::ExpectBooksBalanced(Base());
}

// The amount typed "49,995" in a two-decimal year keeps 49.99; a third decimal the field did not filter
// (set by the program) is refused by the save, naming the amount, and nothing is written.
TEST_F(CorrectionsWindows, AReversementAmountKeepsTheYearsDecimals) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReversement&>(d);
        choisir(f.cbBordereaux, 0);
        choisir(f.cbMandats, 0);
        choisir(f.cbLiquidations, 1);  // line 7002, 50.00
        if (f.twMarche->rowCount() != 2) return int(QDialog::Rejected);
        f.edMontant->setText(QStringLiteral("49,995"));
        f.twMarche->item(0, 4)->setText(QStringLiteral("20"));
        f.twMarche->item(1, 4)->setText(QStringLiteral("29,995"));
        EXPECT_FALSE(f.ValiderSaisie());
        EXPECT_EQ(messages.Last().text, qor::testing::RefusDecimales(QStringLiteral("Montant"), "49.995"));
        EXPECT_EQ(Nombre("REVERSEMENTS"), 0);
        qor::testing::TaperMontant(f.edMontant, QStringLiteral("49,995"));
        EXPECT_EQ(f.edMontant->GetValue(), M("49.99"));
        f.twMarche->item(1, 4)->setText(QStringLiteral("29,99"));
        const bool ok = f.ValiderSaisie();
        if (!ok) ADD_FAILURE() << messages.Last().text.toStdString();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(Nombre("REVERSEMENTS"), 1);
    EXPECT_EQ(Monnaie("SELECT MONTANT FROM REVERSEMENTS"), M("49.99"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENTS WHERE MONTANT <> ROUND(MONTANT, 2)"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENT_SUR_MARCHE WHERE MONTANT <> ROUND(MONTANT, 2)"), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

// Each line of the market split is bounded by what the liquidation has left there, not only their
// total: "60" and "-10" add up to the 50.00 refunded but give back 10.00 nobody reversed.
TEST_F(CorrectionsWindows, AReversementsMarketLineBelowZeroOrAboveItsBoundIsRefused) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadWrite);
    struct Cas {
        const char *premiere, *seconde, *message;
    };
    const Cas refuses[] = {{"60", "-10", "le montant doit être compris entre zéro et 90.00"},
                           {"-40", "90", "le montant doit être compris entre zéro et 60.00"}};
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailReversement&>(d);
        choisir(f.cbBordereaux, 0);
        choisir(f.cbMandats, 0);
        choisir(f.cbLiquidations, 1);  // line 7002, 50.00; market lines of 60.00 and 90.00
        if (f.twMarche->rowCount() != 2) return int(QDialog::Rejected);
        qor::testing::TaperMontant(f.edMontant, QStringLiteral("50"));
        for (const Cas& c : refuses) {
            SCOPED_TRACE(c.seconde);
            f.twMarche->item(0, 4)->setText(QString::fromLatin1(c.premiere));
            f.twMarche->item(1, 4)->setText(QString::fromLatin1(c.seconde));
            EXPECT_FALSE(f.ValiderSaisie());
            EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.message));
            EXPECT_EQ(Nombre("REVERSEMENTS"), 0);
            EXPECT_EQ(Nombre("REVERSEMENT_SUR_MARCHE"), 0);
        }
        // Zero is within a line's bound.
        f.twMarche->item(0, 4)->setText(QStringLiteral("0"));
        f.twMarche->item(1, 4)->setText(QStringLiteral("50"));
        const bool ok = f.ValiderSaisie();
        if (!ok) ADD_FAILURE() << messages.Last().text.toStdString();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(Nombre("REVERSEMENTS"), 1);
    EXPECT_EQ(Monnaie("SELECT REVERSE_NON_PREVU FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 2"), M("50"));
    EXPECT_EQ(Monnaie("SELECT REVERSE_EPCP FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 1"), M("0"));
    EXPECT_EQ(Monnaie("SELECT REVERSE FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 2"), M("50"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE REVERSE < 0"), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

// Without prior mandate, a typed activity is created on the fly only as the kind's rules allow.
// A name typed in the supplier panel that no supplier has: a user who may create suppliers is asked,
// the supplier dialog opens on the typed name, and the one saved is the reversement's; without the
// right he is told and nothing opens.
TEST_F(CorrectionsWindows, AnUnknownSupplierIsCreatedFromTheReversementDialog) {
    for (const char* sql : {"DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 5601", "DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 5601",
                            "DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 5601", "DELETE FROM PROFILS WHERE PROFIL_ID = 5601",
                            "INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (5601, 'Ordonnateur', 'N')",
                            "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5601, 'ORDO')",
                            "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (5601, '0750001A', 5601)"})
        Base().Execute(QString::fromUtf8(sql));
    const struct {
        const char* cas;
        int niveau;  // on the suppliers' menu line
        const char* message;
        bool cree;
    } cas[] = {
        {"created", 1, "Ce fournisseur n'existe pas, voulez-vous le créer\u00A0?", true},
        {"no right", 0, "Vous n'êtes pas autorisé à créer de nouveaux fournisseurs.", false},
    };
    setCurrentProgram(pilvo::Program());
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // No supplier's name starts with a Z: the first key already matches none.
        Base().Execute("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID > 2");
        Base().Execute("DELETE FROM RECOUVRE WHERE FOURNISSEUR_ID > 2");
        Base().Execute("DELETE FROM FOURNISSEURS WHERE RAISON_SOCIALE LIKE 'Z%'");
        Base().Execute("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 5601");
        db::Run(Base(),
                QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 5601, LIGNE_MENU_ID, :N "
                               "FROM LIGNES_MENUS WHERE NAME = 'ActionFournisseurs' AND MODULE_ID = :M"),
                {{QStringLiteral("N"), c.niveau}, {QStringLiteral("M"), pilvo::Program().moduleNumber}});
        auto u = std::make_unique<TUser>(5601, QStringLiteral("ordo"));
        u->ChargerDroits(QStringLiteral("0750001A"));
        InstallerUtilisateurCourant(std::move(u));
        messages.Clear();
        if (c.cree) messages.QueueAnswer(mrYes);
        const std::int64_t avant = Nombre("FOURNISSEURS");
        TfrmVisuReversements w;
        w.SetFormMode(fmReadWrite);
        int fiches = 0;
        SetExecuteurDialogue([&](QDialog& d) -> int {
            if (auto* s = qobject_cast<suppliers::TfrmDetailFournisseur*>(&d)) {
                ++fiches;
                EXPECT_EQ(s->edRaison->text(), QStringLiteral("Z"));
                s->edRaison->setText(QStringLiteral("ZEBRE FOURNITURES"));
                s->edAdresse1->setText(QStringLiteral("3 PLACE DU MARCHE"));
                s->banque.cbModePaiement->setEditText(QStringLiteral("1"));
                s->banque.AppliquerSaisieMode();
                s->banque.SetRib(QStringLiteral("30004008230001066901282"), QLatin1Char(' '), true);
                s->btOK->click();
                return s->result();
            }
            auto& f = dynamic_cast<TfrmDetailReversement&>(d);
            f.rbSansMandat->setChecked(true);
            f.show();
            f.pnFournisseur->RaisonSociale->setFocus();
            f.pnFournisseur->RaisonSociale->setEditText(QString());
            QTest::keyClicks(f.pnFournisseur->RaisonSociale, QStringLiteral("Z"));
            EXPECT_FALSE(messages.Messages().empty());
            if (!messages.Messages().empty()) {
                EXPECT_EQ(messages.Messages().front().text, QString::fromUtf8(c.message));
            }
            if (c.cree) {
                const std::int64_t nouveau = Entier("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = 'ZEBRE FOURNITURES'");
                EXPECT_GT(nouveau, 0);
                EXPECT_EQ(f.pnFournisseur->GetFournisseurId(), nouveau);
            } else {
                EXPECT_EQ(f.pnFournisseur->GetFournisseurId(), -1);
            }
            f.hide();
            return int(QDialog::Rejected);
        });
        w.ActionAjouter->trigger();
        EXPECT_EQ(fiches, c.cree ? 1 : 0);
        EXPECT_EQ(Nombre("FOURNISSEURS"), avant + (c.cree ? 1 : 0));
        LibererUtilisateurCourant();
    }
    qor::testing::ExpectBooksBalanced(Base());
}

// The kind of refund without mandate sits in its own group in the mandated line's place; the
// "Marché" box follows the chosen line's split, locked, and its "Détail ..." refuses an amount that is
// not strictly positive, shows a split the amount fills by itself and lets the amounts be shared
// otherwise.
TEST_F(CorrectionsWindows, TheReversementDialogShowsItsKindsAndItsMarketBox) {
    reversements::TdmReversements dm(*state->dm, state->Context(), {});
    TfrmDetailReversement d(dm, 0, {});
    EXPECT_TRUE(d.pnMandat->isVisibleTo(&d));
    EXPECT_FALSE(d.rgSansMandat->isVisibleTo(&d));
    EXPECT_FALSE(d.pnMarche->GetIsMarche());
    EXPECT_FALSE(d.pnMarche->Detail->isEnabled());
    d.rbSansMandat->setChecked(true);
    EXPECT_EQ(d.rgSansMandat->title(), QStringLiteral("Reversement sans mandat préalable"));
    EXPECT_TRUE(d.rgSansMandat->isVisibleTo(&d));
    EXPECT_FALSE(d.pnMandat->isVisibleTo(&d));
    EXPECT_TRUE(d.rbStock->isChecked());
    d.rbAvecMandat->setChecked(true);
    choisir(d.cbBordereaux, 0);
    choisir(d.cbMandats, 0);
    choisir(d.cbLiquidations, 1);  // line 7002, its liquidation split over two market lines
    ASSERT_EQ(d.twMarche->rowCount(), 2);
    EXPECT_TRUE(d.pnMarche->GetIsMarche());
    EXPECT_FALSE(d.pnMarche->cbMarche->isEnabled());
    EXPECT_TRUE(d.pnMarche->Detail->isEnabled());
    EXPECT_EQ(d.pnMarche->Detail->text(), QStringLiteral("Détail ..."));
    Currency bornes;
    for (int r = 0; r < 2; ++r) bornes += Currency::parse(d.twMarche->item(r, 3)->text()).value_or(Currency());
    ASSERT_NE(bornes, M("50"));
    enum Vu { Aucun, Visu, Montants };
    Vu vu = Aucun;
    SetExecuteurDialogue([&](QDialog& x) {
        auto& a = dynamic_cast<market::TfrmVisuAffectationMarche&>(x);
        vu = a.ncAAffecter->isHidden() ? Visu : Montants;
        return int(QDialog::Rejected);
    });
    struct Cas {
        Currency montant;
        const char* message;
        Vu vu;
    };
    for (const Cas& c : {Cas{Currency(), "Le montant du reversement doit être strictement positif", Aucun},
                         Cas{M("50"), "", Montants},  // two lines whose bounds are not the amount: shared by hand
                         Cas{bornes, "", Visu}}) {    // the bounds make the amount: each line takes its own
        SCOPED_TRACE(c.montant.toString(2).toStdString());
        messages.Clear();
        vu = Aucun;
        d.edMontant->SetValue(c.montant);
        emit d.pnMarche->Detail->clicked();
        EXPECT_EQ(vu, c.vu);
        EXPECT_EQ(messages.Messages().empty() ? QString() : messages.Last().text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(Currency::parse(d.twMarche->item(0, 4)->text()).value_or(Currency()) +
                  Currency::parse(d.twMarche->item(1, 4)->text()).value_or(Currency()),
              bornes);
    // A line without split: the box unticked and locked.
    choisir(d.cbLiquidations, -1);
    EXPECT_FALSE(d.pnMarche->GetIsMarche());
    EXPECT_FALSE(d.pnMarche->Detail->isEnabled());
}

// "Détail" of the supplier panel opens the mandated line's supplier for modification to a user who
// may change suppliers, for view to one who may not.
TEST_F(CorrectionsWindows, TheSuppliersDetailOpensForModificationToAUserWhoMayChangeSuppliers) {
    for (const char* sql : {"DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 5601", "DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 5601",
                            "DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 5601", "DELETE FROM PROFILS WHERE PROFIL_ID = 5601",
                            "INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (5601, 'Ordonnateur', 'N')",
                            "INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5601, 'ORDO')",
                            "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (5601, '0750001A', 5601)"})
        Base().Execute(QString::fromUtf8(sql));
    setCurrentProgram(pilvo::Program());
    for (const auto& [niveau, titre] : {std::pair{1, "Modification d'un fournisseur"}, std::pair{2, "Visualisation d'un fournisseur"}}) {
        SCOPED_TRACE(titre);
        Base().Execute("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 5601");
        db::Run(Base(),
                QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 5601, LIGNE_MENU_ID, :N "
                               "FROM LIGNES_MENUS WHERE NAME = 'ActionFournisseurs' AND MODULE_ID = :M"),
                {{QStringLiteral("N"), niveau}, {QStringLiteral("M"), pilvo::Program().moduleNumber}});
        auto u = std::make_unique<TUser>(5601, QStringLiteral("ordo"));
        u->ChargerDroits(QStringLiteral("0750001A"));
        InstallerUtilisateurCourant(std::move(u));
        reversements::TdmReversements dm(*state->dm, state->Context(), {});
        TfrmDetailReversement d(dm, 0, {});
        choisir(d.cbBordereaux, 0);
        choisir(d.cbMandats, 0);
        choisir(d.cbLiquidations, 1);
        ASSERT_EQ(d.pnFournisseur->GetFournisseurId(), 1);
        QString ouverte;
        SetExecuteurDialogue([&](QDialog& x) {
            ouverte = x.windowTitle();
            return int(QDialog::Rejected);
        });
        emit d.pnFournisseur->Detail->clicked();
        EXPECT_TRUE(ouverte.startsWith(QString::fromUtf8(titre))) << ouverte.toStdString();
        LibererUtilisateurCourant();
    }
}

// Without mandate the budget-line picker offers the stocked services, the grid only the allowed
// lines of the kind (reserved domains for stock variations, the others for rebates), and a line on
// a service with no expense service yet is opened by the save.
TEST_F(CorrectionsWindows, WithoutMandateThePickerOffersTheAllowedLinesOfTheKind) {
    Sql("UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1");
    Sql("UPDATE DOMAINES SET RESERVE = 'O' WHERE DOMAINE_ID = 100");
    Sql("UPDATE ACTIVITES SET RESERVE = 'O' WHERE ACTIVITE_ID = 200");  // the stock variations' own activity
    Sql("INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES ('PEDA', '0LAB', '6037', 'D')");
    reversements::TdmReversements dm(*state->dm, state->Context(), {});
    TfrmDetailReversement d(dm, 0, {});
    EXPECT_FALSE(d.RCBCImp->isEnabled());  // with a mandate the line gives the budget line
    d.rbSansMandat->setChecked(true);
    EXPECT_TRUE(d.RCBCImp->isEnabled());
    budget::TRCBCImputationsDBE2& p = *d.RCBCImp;
    QStringList services;
    for (int i = 0; i < p.Panneau()->ComboService()->count(); ++i)
        services << p.Panneau()->ComboService()->itemText(i).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(services, (QStringList{"ALO", "AP"}));  // VS is not stocked
    const auto grille = [&] {
        QStringList l;
        QTreeWidget* t = p.Grille()->Liste();
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            l << t->topLevelItem(i)->text(0) + QLatin1Char('|') + t->topLevelItem(i)->text(1) + QLatin1Char('|') +
                     t->topLevelItem(i)->text(2);
        l.removeDuplicates();
        return l;
    };
    EXPECT_EQ(grille(), QStringList{"AP|PEDA|0LAB"});
    d.rbRabais->setChecked(true);
    EXPECT_EQ(grille(), QStringList{"AP|SCIE|0LAB"});
    d.rbStock->setChecked(true);
    // ALO has no expense service yet: the save asks, then opens it with its budget line.
    p.SelectServiceCode(QStringLiteral("ALO"), false);
    p.RemplirDomaines(false, true, false);
    p.SelectDomaineCode(QStringLiteral("PEDA"), false);
    p.RemplirActivites(false, true, false);
    p.SelectActiviteCode(QStringLiteral("0LAB"), false);
    p.RemplirComptes(false, false);
    p.SelectCompteCode(QStringLiteral("6037"), false);
    d.pnFournisseur->SetFournisseurId(1);
    d.edMontant->SetValue(M("12"));
    messages.QueueAnswer(mrYes);  // "Ligne non ouverte au budget. Validez-vous ?"
    const bool ok = d.ValiderSaisie();
    ASSERT_TRUE(ok) << (messages.Messages().empty() ? std::string() : messages.Last().text.toStdString());
    EXPECT_EQ(Nombre("REVERSEMENTS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 3 AND UTILISATION = 'D'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
                     "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID WHERE S.SERVICE_REFERENCE_ID = 3"),
              1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(CorrectionsWindows, ATypedActivityOfTheStateOrOfARestrictedRootIsRefused) {
    reversements::TdmReversements dm(*state->dm, state->Context(), {});
    TfrmDetailReversement d(dm, 0, {});
    d.rbSansMandat->setChecked(true);
    d.rbRabais->setChecked(true);
    struct Cas {
        const char* code;
        const char* refus;
    };
    for (const Cas& c : std::vector<Cas>{
             {"12ABC", "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
         }) {
        SCOPED_TRACE(c.code);
        messages.Clear();
        messages.QueueAnswer(mrYes);
        d.CreerActivite(QString::fromLatin1(c.code));  // the picker's answer to a typed code it does not hold
        EXPECT_EQ(messages.Last().text, QString::fromUtf8(c.refus));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ACTIVITES WHERE CODE = '12ABC'"), 0);
}

TEST_F(CorrectionsWindows, AReadOnlyUserNeitherAddsNorDeletes) {
    TfrmVisuReversements w;
    w.SetFormMode(fmReadOnly);
    bool ouvert = false;
    SetExecuteurDialogue([&](QDialog&) {
        ouvert = true;
        return QDialog::Rejected;
    });
    w.ActionAjouter->trigger();
    EXPECT_FALSE(ouvert);
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
}

// The lists' own selection controls stand where the user reads them, over nothing else: the
// reversements' credit-note number in the search box's place beside the selection combo, the
// re-imputations' "Type" on its own row under "Trier par".
TEST_F(CorrectionsWindows, TheListsOwnSelectionControlsLieOverNothing) {
    const auto apart = [](QWidget* panneau) {
        QList<QWidget*> vus;
        for (QWidget* w : panneau->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) vus.append(w);
        for (qsizetype i = 0; i < vus.size(); ++i)
            for (qsizetype j = i + 1; j < vus.size(); ++j)
                EXPECT_FALSE(vus[i]->geometry().intersects(vus[j]->geometry()))
                    << vus[i]->metaObject()->className() << " " << vus[j]->metaObject()->className();
    };
    {
        TfrmVisuReversements w;
        w.SetFormMode(fmReadWrite);
        w.resize(900, 500);
        w.show();
        QTest::qWait(10);
        choisir(w.cbSelection, 6);  // "Un N° d avoir"
        QTest::qWait(10);
        ASSERT_TRUE(w.edRecherche->isVisible());
        EXPECT_FALSE(w.cbSearch->isVisible());
        EXPECT_EQ(w.edRecherche->parentWidget(), w.pnSelection);
        EXPECT_EQ(w.edRecherche->y(), w.cbSelection->y());
        EXPECT_GT(w.edRecherche->x(), w.cbSelection->geometry().right());
        apart(w.pnSelection);
        choisir(w.cbSelection, 1);  // "Un service": the search box again
        QTest::qWait(10);
        EXPECT_FALSE(w.edRecherche->isVisible());
        EXPECT_TRUE(w.cbSearch->isVisible());
        apart(w.pnSelection);
    }
    {
        TfrmVisuReimputations w;
        w.SetFormMode(fmReadWrite);
        w.resize(900, 500);
        w.show();
        QTest::qWait(10);
        ASSERT_TRUE(w.cbType->isVisible());
        QLabel* type = nullptr;
        for (QLabel* l : w.pnSelection->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Type")) type = l;
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->isVisible());
        EXPECT_EQ(type->buddy(), w.cbType);
        const QRect combo(w.cbType->mapTo(w.pnSelection, QPoint(0, 0)), w.cbType->size());
        EXPECT_EQ(combo.x(), w.cbTri->x());
        EXPECT_GT(combo.y(), w.cbTri->geometry().bottom());
        EXPECT_LE(combo.bottom(), w.pnSelection->height());
        apart(w.pnSelection);
    }
}

// The re-imputation dialog's budget-line picker, driven as a user does in its entry window: the levels
// chosen one under the other, the amount typed, OK. The frame's line list as it then stands.
struct ChoixLigne {
    const char *service, *domaine, *activite, *compte, *montant;
};

void choisirNiveaux(budget::TRCBCImputationsDBE2& p, const ChoixLigne& c) {
    const auto niveau = [](const char* nom, const std::function<void()>& f) {
        try {
            f();
        } catch (const budget::EUnknownElement&) {
            ADD_FAILURE() << "the picker does not offer the " << nom;
            throw;
        }
    };
    niveau("service", [&] {
        p.RemplirServices(false, true, false);
        p.SelectServiceCode(QString::fromUtf8(c.service), false);
    });
    niveau("domain", [&] {
        p.RemplirDomaines(false, true, false);
        p.SelectDomaineCode(QString::fromUtf8(c.domaine), false);
    });
    niveau("activity", [&] {
        p.RemplirActivites(false, true, false);
        p.SelectActiviteCode(QString::fromUtf8(c.activite), false);
    });
    niveau("account", [&] {
        p.RemplirComptes(false, false);
        p.SelectCompteCode(QString::fromUtf8(c.compte), false);
    });
}

class ReimputationDialog : public CorrectionsWindows {
  protected:
    void SetUp() override {
        CorrectionsWindows::SetUp();
        SetExecuteurDialogue([this](QDialog& d) {
            if (auto* f = dynamic_cast<TfrmDetailReimputation*>(&d)) return dialogue ? dialogue(*f) : int(QDialog::Rejected);
            return ligne ? ligne(d) : int(QDialog::Rejected);
        });
    }
    // Adds a receiving line through the frame's "Ajouter..." and the picker's window: true when the
    // picker's window closed with the line taken.
    bool Ajouter(TfrmDetailReimputation& f, const ChoixLigne& c) {
        bool ferme = false;
        ligne = [&](QDialog& d) {
            d.show();  // the picker prepares its new line as its window opens
            choisirNiveaux(*f.PanelReImp, c);
            f.PanelReImp->SetMontant(*Currency::parse(QString::fromUtf8(c.montant)));
            f.PanelReImp->BoutonClick(f.PanelReImp->Fenetre()->BoutonOK());
            ferme = !d.isVisible();  // a refused line keeps the window open
            d.hide();
            return ferme ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        f.CadreImputation->ActionAjouterImputation()->trigger();
        ligne = nullptr;
        return ferme;
    }
    static void Source(TfrmDetailReimputation& f) {
        choisir(f.cbBordereaux, 0);
        choisir(f.cbPieces, 0);
        choisir(f.cbLignes, 0);  // line 7001, 100.00 on AP PEDA 0LAB 6068
    }
    std::function<int(TfrmDetailReimputation&)> dialogue;
    std::function<int(QDialog&)> ligne;
};

TEST_F(ReimputationDialog, AReimputationIsEnteredThroughItsPickerAndValidatedFromTheMenu) {
    TfrmVisuReimputations w;
    w.SetFormMode(fmReadWrite);
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("Réim&putations"));
    EXPECT_EQ(w.OwnMenus()[0]->menuAction()->statusTip(), QString::fromUtf8("saisie des réimputations"));
    dialogue = [&](TfrmDetailReimputation& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Création d'une réimputation"));
        EXPECT_EQ(f.lbPiece->text(), QStringLiteral("Mandat"));
        EXPECT_EQ(f.lbTiers->text(), QStringLiteral("Fournisseur"));
        EXPECT_FALSE(f.CadreImputation->ActionAjouterImputation()->isEnabled());
        Source(f);
        EXPECT_EQ(f.lbMontant->text(), "100.00");
        EXPECT_EQ(f.edTiers->text(), "00001A - DUPONT");
        // AP PEDA 0LAB 6068 is the source itself: refused, the picker's window stays open.
        EXPECT_FALSE(Ajouter(f, {"AP", "PEDA", "0LAB", "6068", "60"}));
        EXPECT_EQ(messages.Last().text, "Vous ne pouvez pas réimputer sur les mêmes infos que la ligne d'origine");
        EXPECT_TRUE(Ajouter(f, {"AP", "SCIE", "0LAB", "6068", "60"}));
        EXPECT_EQ(f.CadreImputation->Lignes().Count(), 1);
        // The same line twice is refused.
        EXPECT_FALSE(Ajouter(f, {"AP", "SCIE", "0LAB", "6068", "10"}));
        EXPECT_EQ(messages.Last().text, "Cette ligne d'imputation existe déjà");
        return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
    };
    w.ActionAjouter->trigger();
    ASSERT_EQ(Nombre("REIMPUTATIONS"), 1);
    EXPECT_EQ(w.Module().Liste(0, QString(), 0, 0).size(), 1u);
    // Modified from the list: its line comes back and a second one is added.
    dialogue = [&](TfrmDetailReimputation& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Modification d'une réimputation"));
        EXPECT_EQ(f.CadreImputation->Lignes().Count(), 1);
        EXPECT_FALSE(f.cbLignes->isEnabled());
        EXPECT_TRUE(Ajouter(f, {"AP", "PEDA", "0SOR", "6068", "40"}));
        return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
    };
    w.ActionModifier->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL"), 2);
    ValiderReimputationsBudgetaires();
    // The end message says how many, under which number, and which: the mandate re-imputed and the
    // amount its receiving lines took.
    const long long mandat = Entier("SELECT M.NUMERO FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS S ON "
                                    "S.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID JOIN LIQUIDATIONS L ON "
                                    "L.LIQUIDATION_ID = S.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID");
    const long long bordereau = Entier("SELECT B.NUMERO FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS S ON "
                                       "S.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID JOIN LIQUIDATIONS L ON "
                                       "L.LIQUIDATION_ID = S.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                                       "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID");
    EXPECT_EQ(messages.Last().text, QStringLiteral("Les réimputations budgétaires ont été validées\r1 réimputation validée sous le "
                                                   "numéro 1 :\r- mandat n° %1 du bordereau n° %2 : %3")
                                        .arg(mandat)
                                        .arg(bordereau)
                                        .arg(MontantToStr(Currency::fromUnits(100))));
    EXPECT_EQ(Entier("SELECT NUMERO FROM REIMPUTATIONS"), 1);
    EXPECT_EQ(Compteur("CHARGES_BRUTES", 2), "110.00");
    qor::testing::ExpectBooksBalanced(Base());
}

// The run's end message: none left to validate (another workstation was first), several named, and
// beyond fifteen the others counted.
TEST(ValidationReimputations, TheEndMessageSaysHowManyUnderWhichNumberAndWhich) {
    const auto run = [](int n) {
        ValidationReimputations v;
        v.numero = 4;
        for (int i = 1; i <= n; ++i) v.validees.push_back({i, QStringLiteral("mandat n° %1 du bordereau n° 2").arg(i), Currency::fromUnits(i)});
        return TexteValidationReimputations(v);
    };
    EXPECT_EQ(run(0), QStringLiteral("Aucune réimputation budgétaire n'était à valider."));
    EXPECT_EQ(run(2), QStringLiteral("Les réimputations budgétaires ont été validées\r2 réimputations validées sous le numéro 4 :"
                                     "\r- mandat n° 1 du bordereau n° 2 : %1\r- mandat n° 2 du bordereau n° 2 : %2")
                          .arg(MontantToStr(Currency::fromUnits(1)), MontantToStr(Currency::fromUnits(2))));
    const QString dixSept = run(17);
    EXPECT_TRUE(dixSept.startsWith(QStringLiteral("Les réimputations budgétaires ont été validées\r17 réimputations validées")));
    EXPECT_TRUE(dixSept.contains(QStringLiteral("- mandat n° 15 du bordereau n° 2")));
    EXPECT_FALSE(dixSept.contains(QStringLiteral("- mandat n° 16 ")));
    EXPECT_TRUE(dixSept.endsWith(QStringLiteral("\r- et 2 autres")));
}

// Two workstations open one pending re-imputation; B first, then A, who changes its receiving lines
// and saves while B's window is open. B's save is refused with nothing written, its entry kept and OK
// disabled; opened again, B's window saves over A's lines.
TEST_F(ReimputationDialog, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheWindowIsOpenedAgain) {
    const struct {
        const char* cas;
        std::function<void(TfrmDetailReimputation&)> changer;
        const char* attendu;  // the receiving lines' amounts A leaves
        const char* apres;    // and B's after it opened the window again
    } cas[] = {
        {"a line added", [this](TfrmDetailReimputation& f) { EXPECT_TRUE(Ajouter(f, {"AP", "PEDA", "0SOR", "6068", "40"})); },
         "40.0000,60.0000", "10.0000,10.0000"},
        {"a line's amount",
         [](TfrmDetailReimputation& f) {
             f.CadreImputation->Lignes().GetLigne(0).SetMontant(*Currency::parse(QStringLiteral("30")));
             f.CadreImputation->AfficherLignes();
         },
         "30.0000", "10.0000"},
    };
    const auto lignes = [] {
        return db::ScalarString(Base(), QStringLiteral("SELECT GROUP_CONCAT(MONTANT ORDER BY MONTANT) FROM "
                                                       "LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID IS NOT NULL"));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TearDown();
        SetUp();
        {
            TfrmVisuReimputations w;
            w.SetFormMode(fmReadWrite);
            dialogue = [&](TfrmDetailReimputation& f) {
                Source(f);
                EXPECT_TRUE(Ajouter(f, {"AP", "SCIE", "0LAB", "6068", "60"}));
                return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
            };
            w.ActionAjouter->trigger();
        }
        ASSERT_EQ(Nombre("REIMPUTATIONS"), 1);
        reimputations::TdmReimputations dmA(*state->dm, state->Context(), {});
        auto etatB = std::make_unique<qor::testing::ProgramState>();
        reimputations::TdmReimputations dmB(*etatB->dm, etatB->Context(), {});
        SetDmMain(state->dm.get());
        const auto listeeA = dmA.Liste(0, QString(), 0, 0).at(0);
        const auto listeeB = dmB.Liste(0, QString(), 0, 0).at(0);
        int ouvertures = 0;
        dialogue = [&](TfrmDetailReimputation& f) {
            if (ouvertures++ == 1) {  // A's, opened from within B's
                k.changer(f);
                return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
            }
            EXPECT_TRUE(Ajouter(f, {"AP", "PEDA", "0SOR", "6068", "20"}));
            EXPECT_EQ(TfrmDetailReimputation::ShowCreateModal(dmA, 1, listeeA), 1);
            EXPECT_EQ(lignes(), QString::fromUtf8(k.attendu));
            messages.Clear();
            EXPECT_FALSE(f.ValiderSaisie());
            EXPECT_EQ(messages.Last().text, reimputations::textes::SauvegardeImpossible());
            EXPECT_FALSE(f.btOK->isEnabled());
            EXPECT_EQ(f.CadreImputation->Lignes().Count(), 2);
            EXPECT_FALSE(etatB->dm->InTransaction());
            return QDialog::Rejected;
        };
        EXPECT_NE(TfrmDetailReimputation::ShowCreateModal(dmB, 1, listeeB), 1);
        EXPECT_EQ(ouvertures, 2);
        EXPECT_EQ(lignes(), QString::fromUtf8(k.attendu));

        // The list refreshed, the window opened again on A's lines.
        dialogue = [&](TfrmDetailReimputation& f) {
            for (int i = 0; i < f.CadreImputation->Lignes().Count(); ++i)
                f.CadreImputation->Lignes().GetLigne(i).SetMontant(*Currency::parse(QStringLiteral("10")));
            return f.ValiderSaisie() ? QDialog::Accepted : QDialog::Rejected;
        };
        EXPECT_EQ(TfrmDetailReimputation::ShowCreateModal(dmB, 1, dmB.Liste(0, QString(), 0, 0).at(0)), 1)
            << (messages.Messages().empty() ? std::string() : messages.Last().text.toStdString());
        EXPECT_EQ(lignes(), QString::fromUtf8(k.apres));
        etatB.reset();
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
    }
}

// A move that keeps the source's service, domain and activity (only the account changes) takes from
// their credit only what goes past the amount moved; any other line meets its own credit.
TEST_F(ReimputationDialog, ANeutralMoveIsCheckedNetOfTheAmountItMoves) {
    // AP PEDA 0LAB has nothing left (170.00 charged, the source's 100.00 among them), AP PEDA 0SOR 10.00.
    Base().Execute("UPDATE IMPUTATIONS SET BUDGETISE = CASE IMPUTATION_ID WHEN 1 THEN 170 WHEN 5 THEN 0 WHEN 3 THEN 10 "
                   "ELSE BUDGETISE END");
    struct Cas {
        ChoixLigne ligne;
        bool pris;
    };
    const std::vector<Cas> cas{
        {{"AP", "PEDA", "0LAB", "6064", "60"}, true},    // neutral: 60 - 100 is no overrun
        {{"AP", "PEDA", "0LAB", "6064", "100"}, true},   // the whole amount, still neutral
        {{"AP", "PEDA", "0LAB", "6064", "100.01"}, false},  // a cent past what the move brings
        {{"AP", "PEDA", "0SOR", "6068", "60"}, false},   // another activity: 60 > 10
    };
    for (const Cas& c : cas) {
        TfrmVisuReimputations w;
        w.SetFormMode(fmReadWrite);
        bool pris = false;
        dialogue = [&](TfrmDetailReimputation& f) {
            Source(f);
            pris = Ajouter(f, c.ligne);
            return QDialog::Rejected;
        };
        messages.Clear();
        w.ActionAjouter->trigger();
        EXPECT_EQ(pris, c.pris) << c.ligne.activite << " " << c.ligne.compte << " " << c.ligne.montant << " "
                                << (messages.Messages().empty() ? std::string() : messages.Last().text.toStdString());
        if (!c.pris) {
            ASSERT_FALSE(messages.Messages().empty());
            EXPECT_EQ(messages.Last().text, "Dépassement des crédits disponibles");
        }
    }
    EXPECT_EQ(Nombre("REIMPUTATIONS"), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(ReimputationDialog, ARevenueSourceSwitchesTheLabelsAndAnExternalInvoicePresetsItsLine) {
    TfrmVisuReimputations w;
    w.SetFormMode(fmReadWrite);
    dialogue = [&](TfrmDetailReimputation& f) {
        f.rbRecette->setChecked(true);
        EXPECT_EQ(f.lbPiece->text(), QStringLiteral("Ordre"));
        EXPECT_EQ(f.lbLigne->text(), QStringLiteral("Recette"));
        EXPECT_EQ(f.lbTiers->text(), QStringLiteral("Débiteur"));
        choisir(f.cbBordereaux, 0);
        int externe = -1;
        for (int i = 0; i < f.cbPieces->count() && externe < 0; ++i) {
            choisir(f.cbPieces, i);
            externe = f.cbLignes->findData(QVariant::fromValue<qlonglong>(8002));
        }
        if (externe < 0) {
            ADD_FAILURE() << "no order offers the external invoice's line";
            return int(QDialog::Rejected);
        }
        choisir(f.cbLignes, externe);  // the external invoice's 80.00 on AP 7067
        budget::TRCBCImputationsDBE2& p = *f.PanelReImp;
        QString service, compte;
        Currency montant;
        bool serviceOuvert = true, montantOuvert = true;
        ligne = [&](QDialog& d) {
            d.show();
            const auto code = [](const budget::TBaseItem* e) { return e ? e->Code : QString(); };
            service = code(p.GetServiceItem());
            compte = code(p.GetCompteItem());
            montant = p.Montant();
            serviceOuvert = p.GetServiceEnabled();
            montantOuvert = p.Fenetre()->Montant()->isEnabled();
            d.hide();
            return int(QDialog::Rejected);
        };
        f.CadreImputation->ActionAjouterImputation()->trigger();
        EXPECT_EQ(service, QStringLiteral("AP"));
        EXPECT_EQ(compte, QStringLiteral("7067"));
        EXPECT_EQ(montant, *Currency::parse(QStringLiteral("80")));
        EXPECT_FALSE(serviceOuvert);
        EXPECT_FALSE(montantOuvert);
        return int(QDialog::Rejected);
    };
    w.ActionAjouter->trigger();
}

}  // namespace
