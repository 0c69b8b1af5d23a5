// The chart of accounts window on a real base: its two modes and the user's access mode, the
// account dialog of the free plan, the switch when another user validates, the prints.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "framework/ui/child_window_host.h"
#include "ledrin/ledger/chart_of_accounts.h"
#include "ledrin/ledger/ui/chart_dialogs.h"
#include "ledrin/ledger/ui/chart_window.h"
#include "platform/report/report_output.h"
#include "support_ledger_ui.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_ui_test;
using ledger_test::Entier;
using ledger_test::Sql;

namespace {

void nomenclature(bool validee) {
    Sql(QStringLiteral("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N', NOMENCLATURE_VERROUILLEE = '%1'")
            .arg(validee ? "O" : "N"));
}

class FenetrePlan : public ::testing::Test {
  protected:
    Programme programme;
    void TearDown() override {
        Sql("DELETE FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4719TEST'");
        Sql("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'O', NOMENCLATURE_VERROUILLEE = 'N'");
    }
    static std::unique_ptr<TfrmVisuPlanComptable> ouvrir(TFormMode mode) {
        auto w = std::make_unique<TfrmVisuPlanComptable>();
        w->SetFormMode(mode);
        w->SetVisuOptions(voSelectionner | voAtteindre);
        w->RefreshData();
        return w;
    }
};

}  // namespace

TEST_F(FenetrePlan, ActionsFollowTheNomenclatureAndTheAccessMode) {
    struct Cas {
        bool validee;
        TFormMode mode;
        bool modifier, supprimer, visualiser, valider, subdiviser, affecter, visualiserValide;
    };
    const Cas cas[] = {
        {false, fmReadWrite, true, true, true, true, false, false, false},
        {false, fmModifyOnly, false, false, true, false, false, false, false},
        {false, fmReadOnly, false, false, true, false, false, false, false},
        {true, fmReadWrite, false, false, false, false, true, false, true},
        {true, fmModifyOnly, false, false, false, false, false, false, true},
        {true, fmReadOnly, false, false, false, false, false, false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(
            QStringLiteral("validée %1, mode %2").arg(c.validee).arg(static_cast<int>(c.mode)).toStdString());
        nomenclature(c.validee);
        auto w = ouvrir(c.mode);
        EXPECT_EQ(w->ModeValide(), c.validee);
        // The first row: a reference account (free) or the establishment's first account, which is
        // subdividable or not as the chart says; the validated row checked is the one of 6064.
        if (c.validee) {
            w->edAtteindre->setText("6064");
            EXPECT_EQ(w->DataModule().GetNumeroCourant().left(4), QStringLiteral("6064"));
            EXPECT_EQ(w->ActionSubdiviser->isEnabled(),
                      c.subdiviser && w->DataModule().CompteCourantSubdivisable());
            EXPECT_EQ(w->ActionAffecter->isEnabled(),
                      c.mode == fmReadWrite && w->DataModule().CompteCourantAffectable());
        } else {
            EXPECT_FALSE(w->ActionSubdiviser->isEnabled());
            EXPECT_FALSE(w->ActionAffecter->isEnabled());
        }
        EXPECT_EQ(w->ActionModifier->isEnabled(), c.modifier);
        EXPECT_EQ(w->ActionSupprimer->isEnabled(), c.supprimer);
        EXPECT_EQ(w->ActionVisualiser->isEnabled(), c.visualiser);
        EXPECT_EQ(w->ActionValider->isEnabled(), c.valider);
        EXPECT_EQ(w->ActionVisualiserCompteValide->isEnabled(), c.visualiserValide);
        EXPECT_EQ(w->cbSelection->count(), c.validee ? 3 : 2);
        // No add button on the tool bar in either mode; the free chart keeps "Ajouter" in its menus.
        EXPECT_FALSE(w->ToolBarActions().contains(w->ActionAjouter));
        EXPECT_EQ(w->DBGrid_VisuListe->actions().contains(w->ActionAjouter), !c.validee);
    }
}

// The validated chart offers neither the free chart's add, change and delete nor its Visualiser,
// whatever access mode follows; the free chart shows them by the mode.
TEST_F(FenetrePlan, TheValidatedChartKeepsTheFreeChartsCommandsAwayAcrossModes) {
    nomenclature(true);
    auto w = ouvrir(fmReadOnly);
    ASSERT_TRUE(w->ModeValide());
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer, w->ActionVisualiser})
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString() << " " << mode;
        EXPECT_TRUE(w->ActionVisualiserCompteValide->isVisible()) << mode;
    }
    nomenclature(false);
    auto libre = ouvrir(fmReadWrite);
    for (QAction* a : {libre->ActionAjouter, libre->ActionModifier, libre->ActionSupprimer, libre->ActionVisualiser})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
}

TEST_F(FenetrePlan, FreePlanAccountAddedRefusedTwiceAndDeleted) {
    nomenclature(false);
    auto w = ouvrir(fmReadWrite);
    QuandModal<TfrmDetailCompte>([](TfrmDetailCompte& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'un compte"));
        d.edNumero->setText("4719TEST");
        d.edLibelle->setText("Compte d'essai");
        d.btOK->click();
    });
    w->Add();
    EXPECT_EQ(w->DataModule().GetNumeroCourant(), QStringLiteral("4719TEST"));

    QuandModal<TfrmDetailCompte>([&](TfrmDetailCompte& d) {
        d.edNumero->setText("4719TEST");
        d.edLibelle->setText("Doublon");
        d.btOK->click();
        EXPECT_EQ(programme.box.Last().text,
                  QStringLiteral("Le numéro de compte 4719TEST est déjà utilisé. Utilisez un autre numéro ou "
                                 "annulez la saisie."));
        d.edLibelle->clear();
        d.btOK->click();
        EXPECT_EQ(programme.box.Last().text,
                  QStringLiteral("La saisie du libellé du compte est obligatoire."));
        d.btAnnuler->click();
    });
    w->Add();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4719TEST'"), 1);

    programme.box.QueueAnswer(mrYes);
    w->Delete();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4719TEST'"), 0);
    EXPECT_FALSE(programme.dm().InTransaction());
}

TEST_F(FenetrePlan, ValidationByAnotherUserSwitchesTheModeOnRefresh) {
    nomenclature(false);
    auto w = ouvrir(fmReadWrite);
    ASSERT_FALSE(w->ModeValide());
    nomenclature(true);
    const auto avant = programme.box.Messages().size();
    w->RefreshData();
    EXPECT_TRUE(w->ModeValide());
    ASSERT_EQ(programme.box.Messages().size(), avant + 1);
    EXPECT_EQ(programme.box.Last().text, QStringLiteral("Les nomenclatures ont été validées."));
    w->RefreshData();  // once only
    EXPECT_EQ(programme.box.Messages().size(), avant + 1);
    // Adding does nothing any more.
    w->Add();
    EXPECT_EQ(programme.box.Messages().size(), avant + 1);
}

TEST_F(FenetrePlan, MixedClassesCannotBeAssignedTogether) {
    auto w = ouvrir(fmReadWrite);
    ASSERT_TRUE(w->ModeValide());
    QList<int> lignes;
    for (const char* numero : {"6064", "7061"}) {
        w->edAtteindre->setText(numero);
        lignes << w->DBGrid_VisuListe->currentIndex().row();
    }
    w->DBGrid_VisuListe->clearSelection();
    for (int l : lignes)
        w->DBGrid_VisuListe->selectionModel()->select(
            w->dsGrilleVisu->index(l, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(w->DBGrid_VisuListe->selectionModel()->selectedRows().size(), 2);
    w->ActionAffecterExecute();
    EXPECT_EQ(programme.box.Last().text, msg::AucuneAffectationCommune);
}

TEST_F(FenetrePlan, ValidatedPlanPrintsItsHeaderColumnsAndLegend) {
    auto w = ouvrir(fmReadOnly);
    QTemporaryDir dossier;
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    w->Print();
    report::setHeadless(std::nullopt);
    const QStringList pdf = QDir(dossier.path()).entryList({"*.pdf"});
    ASSERT_EQ(pdf.size(), 1);
    const QString texte = TextePdf(dossier.filePath(pdf.first()));
    if (qEnvironmentVariableIsSet("QOR_MONTRER_PDF")) std::cerr << texte.left(3000).toStdString();
    for (const char* attendu :
         {"Académie : Paris", "Exercice 2018", "0750001A LYCEE AGENCE LYON", "Page n°1", "Le 15/06/2018",
          "PLAN COMPTABLE", "Affectation", "Utilisation en :", "6064",
          "CRE = CREANCE, ENC = ENCAISSEMENT, ZID = VAVUV DE RECETTE, T.P. = TROP PERCU",
          "PMT = COMPTE DE PAIEMENT, LIAI = COMPTE DE LIAISON, O.P. = ORDRE PAIEMENT"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
    EXPECT_FALSE(programme.dm().InTransaction());
}

TEST_F(FenetrePlan, SubdivisionLineMustKeepItsFathersRoot) {
    TfrmDetailLigneSubdivision d;
    TLigneSubdivision ligne;
    d.Preparer(0, ligne, "6064");
    EXPECT_EQ(d.edNumero->text(), QStringLiteral("6064"));
    struct Cas {
        const char* numero;
        bool accepte;
    };
    for (const Cas& c : {Cas{"6064", false}, Cas{"6065A", false}, Cas{"6064A", true}}) {
        d.edNumero->setText(c.numero);
        EXPECT_EQ(d.Controler(), c.accepte) << c.numero;
    }
}

TEST_F(FenetrePlan, SubdivisionsAreEditedInMemoryAndSavedTogether) {
    auto w = ouvrir(fmReadWrite);
    w->edAtteindre->setText("6064");
    ASSERT_TRUE(w->DataModule().CompteCourantSubdivisable());
    TfrmDetailSubdivisionCompte d(w->DataModule());
    ASSERT_TRUE(d.Charger());
    EXPECT_EQ(d.edNumeroPere->text(), QStringLiteral("6064"));
    const auto ajouter = [&](const char* numero) {
        QuandModal<TfrmDetailLigneSubdivision>([numero](TfrmDetailLigneSubdivision& l) {
            EXPECT_EQ(l.windowTitle(), QStringLiteral("Ajout d'une subdivision"));
            l.edNumero->setText(numero);
            l.edLibelle->setText("Papeterie ");
            l.btOK->click();
        });
        d.AjouterLigne();
    };
    ajouter("6064A");
    // The same number but for its case: refused, the line's dialog stays open with what was typed.
    bool ouvert = false;
    QString garde;
    QuandModal<TfrmDetailLigneSubdivision>([&](TfrmDetailLigneSubdivision& l) {
        l.edNumero->setText("6064a");
        l.edLibelle->setText("Fournitures");
        l.btOK->click();
        ouvert = l.isVisible();
        garde = l.edNumero->text() + QLatin1Char('|') + l.edLibelle->text();
        l.reject();
    });
    d.AjouterLigne();
    EXPECT_EQ(programme.box.Last().text, msg::SubdivisionExisteDeja);
    EXPECT_TRUE(ouvert);
    EXPECT_EQ(garde, QStringLiteral("6064a|Fournitures"));
    ASSERT_EQ(d.Lignes().size(), 1u);
    EXPECT_EQ(d.Lignes()[0].Libelle, QStringLiteral("Papeterie"));
    // Nothing reached the base before OK.
    EXPECT_EQ(
        Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6064A'"),
        0);
    d.btOKClick();
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(
        Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6064A'"),
        1);
    EXPECT_EQ(
        Entier("SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6064'"), 0);
    EXPECT_FALSE(programme.dm().InTransaction());
}

// The establishment's direct-debit account and a cash-office authorisation's account name accounts
// with no entry: the plain account is not subdivided, the subdivision not removed, with the dialogs'
// messages, and nothing changes.
TEST_F(FenetrePlan, AnAccountTheParametersOrAnAuthorisationNameIsKept) {
    const auto comptes = [] {
        return ledrin_test::Texte(
            "SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', SUBDIVISION) ORDER BY NUMERO) FROM COMPTES_CG WHERE "
            "ETABLISSEMENT_ID = '0750001A' AND NUMERO LIKE '6064%'");
    };
    const auto id = [](const char* numero) {
        return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND "
                                     "NUMERO = '%1'")
                          .arg(QLatin1String(numero)));
    };
    auto w = ouvrir(fmReadWrite);
    const auto dialogue = [&](const std::function<void(TfrmDetailSubdivisionCompte&)>& saisir) {
        w->edAtteindre->setText("6064");
        TfrmDetailSubdivisionCompte d(w->DataModule());
        EXPECT_TRUE(d.Charger());
        saisir(d);
        d.btOK->click();
        return d.result();
    };
    const auto ajouter = [](TfrmDetailSubdivisionCompte& d, const char* numero) {
        QuandModal<TfrmDetailLigneSubdivision>([numero](TfrmDetailLigneSubdivision& l) {
            l.edNumero->setText(numero);
            l.edLibelle->setText("Papeterie");
            l.btOK->click();
        });
        d.AjouterLigne();
    };

    // The plain account is the establishment's direct-debit account.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(id("6064")));
    {
        // Subdivide from the list: refused before the dialog opens. Were it to open, it is closed.
        QTimer fermer;
        fermer.setSingleShot(true);
        QObject::connect(&fermer, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        fermer.start(3000);
        w->edAtteindre->setText("6064");
        w->ActionSubdiviser->trigger();
        EXPECT_EQ(programme.box.Last().text,
                  QStringLiteral("Ce compte a déjà été utilisé et ne peut donc plus être subdivisé."));
    }
    EXPECT_EQ(dialogue([&](TfrmDetailSubdivisionCompte& d) { ajouter(d, "6064A"); }), 0);
    EXPECT_EQ(programme.box.Last().text, QStringLiteral("Impossible de subdiviser ce compte car il a déjà été utilisé."));
    EXPECT_EQ(comptes(), QStringLiteral("6064:N"));

    // Free again, it is subdivided; one subdivision becomes a cash-office authorisation's account,
    // the other the direct-debit account.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    EXPECT_EQ(dialogue([&](TfrmDetailSubdivisionCompte& d) {
                  ajouter(d, "6064A");
                  ajouter(d, "6064B");
              }),
              mrOk);
    ASSERT_EQ(comptes(), QStringLiteral("6064A:O,6064B:O"));
    Sql("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID) VALUES "
        "(990001, '0750001A', 'RA')");
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) VALUES "
                       "(990001, %1)")
            .arg(id("6064A")));
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(id("6064B")));
    // Removing either subdivision is refused, and so is removing both; nothing of the save stays.
    for (int retiree : {0, 1, -1}) {
        const auto r = dialogue([&](TfrmDetailSubdivisionCompte& d) {
            if (retiree < 0) {
                programme.box.QueueAnswer(mrYes);
                programme.box.QueueAnswer(mrYes);
                d.sgSubdivisions->setCurrentCell(0, 0);
                d.ActionSupprimer->trigger();
                d.sgSubdivisions->setCurrentCell(0, 0);
                d.ActionSupprimer->trigger();
            } else {
                programme.box.QueueAnswer(mrYes);
                d.sgSubdivisions->setCurrentCell(retiree, 0);
                d.ActionSupprimer->trigger();
            }
        });
        EXPECT_EQ(r, 0) << retiree;
        EXPECT_EQ(programme.box.Last().text,
                  QStringLiteral("Impossible de supprimer une subdivision de ce compte qui a déjà été utilisée."))
            << retiree;
        EXPECT_EQ(comptes(), QStringLiteral("6064A:O,6064B:O")) << retiree;
    }
    EXPECT_FALSE(programme.dm().InTransaction());
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = 990001");
    Sql("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = 990001");
}

// At the agency's seat (the test establishment is its own agency) either code of a pair ticks the
// box of the validated account's view, as the validated plan's print reads it.
TEST_F(FenetrePlan, ValidatedAccountViewAtTheSeatReadsEitherCodeOfThePair) {
    const QString reference = QString::number(
        Entier("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6064'"));
    const QString paires = QStringLiteral("('CREAG', 'CREET', 'ENCAG', 'ENCET', 'TPAG', 'TPET', 'RRAG', 'RRET')");
    const auto oter = [&] {
        Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = %1 AND AUTORISATION_ID IN %2")
                .arg(reference, paires));
    };
    auto w = ouvrir(fmReadOnly);
    ASSERT_TRUE(w->ModeValide());
    w->edAtteindre->setText("6064");
    struct Cas {
        QStringList codes;
        bool creance, encaissement, ordre, regie;
    };
    const Cas cas[] = {
        {{"CREET"}, true, false, false, false},
        {{"CREAG"}, true, false, false, false},
        {{"ENCAG", "TPET", "RRAG"}, false, true, true, true},
        {{}, false, false, false, false},
    };
    for (const Cas& c : cas) {
        oter();
        for (const QString& code : c.codes)
            Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (%1, '%2')")
                    .arg(reference, code));
        TfrmDetailCompteValide d(w->DataModule());
        ASSERT_TRUE(d.ChargerInfosCompte());
        EXPECT_EQ(d.edNumero->text(), QStringLiteral("6064"));
        const std::string trace = c.codes.join(',').toStdString();
        EXPECT_EQ(d.cbCreance->isChecked(), c.creance) << trace;
        EXPECT_EQ(d.cbEncaissement->isChecked(), c.encaissement) << trace;
        EXPECT_EQ(d.cbEncaissementOrdre->isChecked(), c.ordre) << trace;
        EXPECT_EQ(d.cbRegie->isChecked(), c.regie) << trace;
    }
    oter();
}

// A liaison account is given by typing its number, and taken away by confirming an empty combo: the
// account then has none. The combo takes at most ten typed characters.
TEST_F(FenetrePlan, LiaisonAccountIsGivenThenRemoved) {
    auto w = ouvrir(fmReadWrite);
    ASSERT_TRUE(w->ModeValide());
    const long long compte =
        Entier("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6064'");
    const QString liaison = QStringLiteral("SELECT COALESCE(COMPTE_LIAISON, 0) FROM COMPTES_CG WHERE COMPTE_CG_ID = ") +
                            QString::number(compte);
    w->edAtteindre->setText("6064");

    TfrmDetailAffectationCompte donner(w->DataModule());
    ASSERT_TRUE(donner.Charger({compte}, QStringLiteral("6")));
    ASSERT_GT(donner.cbAffectation->count(), 0);
    const QString premier = donner.cbAffectation->itemText(0);
    const QString numero = premier.section(QStringLiteral(" - "), 0, 0);
    QTest::keyClicks(donner.cbAffectation->lineEdit(), numero);
    EXPECT_EQ(donner.cbAffectation->currentIndex(), 0);
    ASSERT_TRUE(donner.btOK->isEnabled());
    donner.btOKClick();
    EXPECT_EQ(donner.result(), mrOk);
    const long long donne = Entier(liaison);
    EXPECT_EQ(donne,
              Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND "
                                    "NUMERO = '%1'").arg(numero)));

    TfrmDetailAffectationCompte oter(w->DataModule());
    ASSERT_TRUE(oter.Charger({compte}, QStringLiteral("6")));
    // Text matching no line: OK refused; the typing stops at ten characters.
    QTest::keyClicks(oter.cbAffectation->lineEdit(), QStringLiteral("ZZZZZZZZZZZZ"));
    EXPECT_EQ(oter.cbAffectation->currentText(), QStringLiteral("ZZZZZZZZZZ"));
    EXPECT_FALSE(oter.btOK->isEnabled());
    oter.cbAffectation->lineEdit()->selectAll();
    QTest::keyClick(oter.cbAffectation->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(oter.cbAffectation->currentText().isEmpty());
    ASSERT_TRUE(oter.btOK->isEnabled());  // an empty combo: no liaison account
    oter.btOKClick();
    EXPECT_EQ(oter.result(), mrOk);
    EXPECT_EQ(Entier(liaison), 0);
    EXPECT_FALSE(programme.dm().InTransaction());
}


// Two workstations open the same record of the chart in one of its dialogs; A saves first. B's save,
// over the reference account's label, the reference's subdivisions or an account's liaison account,
// is refused with the dialogs' message of a change by another user and writes nothing, B's dialog
// keeping what was typed with OK disabled; opened again, B's save goes through.
TEST_F(FenetrePlan, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    const QString refus = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage.");
    const long long compte =
        Entier("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '6064'");
    const QString libelle6064 = ledrin_test::Texte("SELECT LIBELLE FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6064'");
    ledger_test::Poste posteB;
    const auto ajouterLigne = [](TfrmDetailSubdivisionCompte& d, const char* numero) {
        QuandModal<TfrmDetailLigneSubdivision>([numero](TfrmDetailLigneSubdivision& l) {
            l.edNumero->setText(numero);
            l.edLibelle->setText("Papeterie");
            l.btOK->click();
        });
        d.AjouterLigne();
    };
    // Each case: B's dialog opened, A's dialog opened and saved, then B's save; B's dialog again.
    struct Dialogue {
        std::function<void()> enregistrer;
        QPushButton* ok;
        std::function<int()> resultat;
        std::function<QString()> saisie;  // what B typed, still shown after the refusal
    };
    const struct {
        const char* quoi;
        bool validee;
        std::function<void(TdmPlanComptable&)> a;                        // A's dialog, saved
        std::function<std::shared_ptr<Dialogue>(TdmPlanComptable&, bool)> b;  // B's dialog, filled (opened again)
        const char* lecture;
        const char* apresA;
        const char* apresB;
    } cas[] = {
        {"the reference account's label", false,
         [](TdmPlanComptable& p) {
             TfrmDetailCompte d(p);
             ASSERT_TRUE(d.Preparer(1));
             d.edLibelle->setText("Papier de A");
             d.btOKClick();
             ASSERT_EQ(d.result(), mrOk);
         },
         [&](TdmPlanComptable& p, bool rouvert) {
             auto d = std::make_shared<TfrmDetailCompte>(p);
             if (rouvert) programme.box.QueueAnswer(mrYes);  // the label changed: its new value is edited
             EXPECT_TRUE(d->Preparer(1));
             d->edLibelle->setText("Papier de B");
             return std::make_shared<Dialogue>(Dialogue{[d] { d->btOKClick(); }, d->btOK, [d] { return d->result(); },
                                                        [d] { return d->edLibelle->text(); }});
         },
         "SELECT LIBELLE FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6064'", "Papier de A", "Papier de B"},
        {"an account's liaison account", true,
         [&](TdmPlanComptable& p) {
             TfrmDetailAffectationCompte d(p);
             ASSERT_TRUE(d.Charger({compte}, QStringLiteral("6")));
             d.cbAffectation->setCurrentIndex(0);
             d.btOKClick();
             ASSERT_EQ(d.result(), mrOk);
         },
         [&](TdmPlanComptable& p, bool) {
             auto d = std::make_shared<TfrmDetailAffectationCompte>(p);
             EXPECT_TRUE(d->Charger({compte}, QStringLiteral("6")));
             d->cbAffectation->setCurrentIndex(-1);  // none
             return std::make_shared<Dialogue>(Dialogue{[d] { d->btOKClick(); }, d->btOK, [d] { return d->result(); },
                                                        [d] { return d->cbAffectation->currentText(); }});
         },
         "SELECT L.NUMERO FROM COMPTES_CG C JOIN COMPTES_CG L ON L.COMPTE_CG_ID = C.COMPTE_LIAISON WHERE C.NUMERO = '6064' "
         "AND C.ETABLISSEMENT_ID = '0750001A'",
         nullptr, nullptr},
        {"the reference's subdivisions", true,
         [&](TdmPlanComptable& p) {
             TfrmDetailSubdivisionCompte d(p);
             ASSERT_TRUE(d.Charger());
             ajouterLigne(d, "6064A");
             d.btOKClick();
             ASSERT_EQ(d.result(), mrOk);
         },
         [&](TdmPlanComptable& p, bool) {
             auto d = std::make_shared<TfrmDetailSubdivisionCompte>(p);
             EXPECT_TRUE(d->Charger());
             ajouterLigne(*d, "6064B");
             return std::make_shared<Dialogue>(Dialogue{[d] { d->btOKClick(); }, d->btOK, [d] { return d->result(); },
                                                        [d] { return d->Lignes().back().Numero; }});
         },
         "SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO "
         "LIKE '6064%'",
         "6064A", "6064A,6064B"},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        nomenclature(k.validee);
        auto w = ouvrir(fmReadWrite);
        w->edAtteindre->setText("6064");
        TdmPlanComptable planB(*posteB.dm, ledger_test::Agence());
        planB.PreparerGrille(0, QString(), k.validee);
        planB.OuvrirGrille();
        planB.Atteindre(QStringLiteral("6064"));
        auto b = k.b(planB, false);
        k.a(w->DataModule());
        // What A's save left (the liaison account A chose, as the combo numbers it).
        const QString apresA = k.apresA ? QString::fromUtf8(k.apresA) : ledrin_test::Texte(k.lecture);
        const QString tape = b->saisie();
        programme.box.Clear();
        b->enregistrer();
        EXPECT_NE(b->resultat(), mrOk);
        ASSERT_FALSE(programme.box.Messages().empty());
        EXPECT_EQ(programme.box.Last().text, refus);
        EXPECT_FALSE(b->ok->isEnabled());
        EXPECT_EQ(b->saisie(), tape);
        EXPECT_EQ(ledrin_test::Texte(k.lecture), apresA);
        EXPECT_FALSE(posteB.dm->InTransaction());

        // Opened again, B's dialog shows A's change and its save goes through.
        planB.PreparerGrille(0, QString(), k.validee);
        planB.OuvrirGrille();
        planB.Atteindre(QStringLiteral("6064"));
        b = k.b(planB, true);
        programme.box.Clear();
        b->enregistrer();
        EXPECT_EQ(b->resultat(), mrOk) << (programme.box.Messages().empty() ? std::string() : programme.box.Last().text.toStdString());
        if (k.apresB) {
            EXPECT_EQ(ledrin_test::Texte(k.lecture), QString::fromUtf8(k.apresB));
        } else {
            EXPECT_NE(ledrin_test::Texte(k.lecture), apresA);
        }
    }
    Sql(QStringLiteral("UPDATE COMPTES_REFERENCES_PLAN SET LIBELLE = '%1' WHERE NUMERO = '6064'").arg(libelle6064));
}

// The identifier column is hidden: the grid must still scroll to the row the go-to box selects.
TEST_F(FenetrePlan, AtteindreBringsTheAccountIntoView) {
    for (bool validee : {false, true}) {
        SCOPED_TRACE(validee ? "validé" : "libre");
        nomenclature(validee);
        auto w = ouvrir(fmReadOnly);
        w->resize(700, 300);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QTableView* grille = w->DBGrid_VisuListe;
        db::Query& q = w->DataModule().tqGrilleVisu();
        const int colonne = q.FieldByName(validee ? "NUMERO_FILS" : "NUMERO").Index();
        // The last row that has a number of its own (a validated account without subdivision has none).
        int derniere = w->dsGrilleVisu->rowCount() - 1;
        while (derniere > 0 && w->dsGrilleVisu->index(derniere, colonne).data().toString().trimmed().isEmpty())
            --derniere;
        const QString numero = w->dsGrilleVisu->index(derniere, colonne).data().toString().trimmed();
        ASSERT_FALSE(numero.isEmpty());
        // The account is far below the first screen.
        ASSERT_FALSE(grille->visualRect(w->dsGrilleVisu->index(derniere, colonne))
                         .intersects(grille->viewport()->rect()));
        w->edAtteindre->setText(numero);
        QCoreApplication::processEvents();
        EXPECT_EQ(grille->currentIndex().row(), derniere);
        EXPECT_TRUE(grille->visualRect(w->dsGrilleVisu->index(derniere, colonne))
                        .intersects(grille->viewport()->rect()));
    }
}

// In both modes every column but the one that takes the free width shows its whole title: the
// validated plan's last column, "Compte d'affectation", is not cut.
TEST_F(FenetrePlan, ColumnsShowTheirWholeTitles) {
    for (bool validee : {false, true}) {
        SCOPED_TRACE(validee ? "validé" : "libre");
        nomenclature(validee);
        auto w = ouvrir(fmReadWrite);
        w->resize(900, 500);
        w->RefreshData();
        QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
        int visibles = 0;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || i == w->ColumnToResize()) continue;
            ++visibles;
            const QString titre = w->dsGrilleVisu->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i)) << titre.toStdString();
        }
        EXPECT_GE(visibles, validee ? 3 : 1);
    }
}

// Each dialog of the chart opens its own help page from its Aide button.
TEST_F(FenetrePlan, EachDialogsAideOpensItsHelpPage) {
    auto w = ouvrir(fmReadWrite);
    TdmPlanComptable& dm = w->DataModule();
    QMdiArea zone;
    MdiChildWindowHost hote(&zone, nullptr, 5);
    int page = 0;
    hote.SetHelpFunction([&](int p) { page = p; });
    ChildWindowHost* avant = SetChildWindowHost(&hote);
    struct Cas {
        const char* nom;
        std::function<std::unique_ptr<QDialog>()> creer;
        int page;
    };
    const Cas cas[] = {
        {"compte", [&] { return std::make_unique<TfrmDetailCompte>(dm); }, 113},
        {"compte validé", [&] { return std::make_unique<TfrmDetailCompteValide>(dm); }, 113},
        {"subdivisions", [&] { return std::make_unique<TfrmDetailSubdivisionCompte>(dm); }, 111},
        {"une subdivision", [] { return std::make_unique<TfrmDetailLigneSubdivision>(); }, 1111},
        {"affectation", [&] { return std::make_unique<TfrmDetailAffectationCompte>(dm); }, 112},
    };
    for (const Cas& c : cas) {
        page = 0;
        auto d = c.creer();
        auto* aide = d->findChild<QPushButton*>(QStringLiteral("btAide"));
        ASSERT_NE(aide, nullptr) << c.nom;
        aide->click();
        EXPECT_EQ(page, c.page) << c.nom;
    }
    SetChildWindowHost(avant);
}

// "Visualiser..." of the validated chart shows the account's label whole, up to its 30 characters:
// the field does not start inside the text.
TEST_F(FenetrePlan, ValidatedAccountViewShowsTheWholeLabel) {
    auto w = ouvrir(fmReadOnly);
    ASSERT_TRUE(w->ModeValide());
    for (const char* numero : {"165", "6064"}) {
        SCOPED_TRACE(numero);
        w->edAtteindre->setText(QString::fromLatin1(numero));
        QString libelle;
        int largeurMontree = -1, largeurTexte = 0;
        QuandModal<TfrmDetailCompteValide>([&](TfrmDetailCompteValide& d) {
            QLineEdit* e = d.edLibelle;
            libelle = e->text();
            largeurTexte = e->fontMetrics().horizontalAdvance(libelle);
            // Drawn with the caret at the end, then at the start: a field that starts inside the text
            // shows less than the text's width between the two.
            e->setCursorPosition(static_cast<int>(libelle.size()));
            (void)d.grab();
            const int fin = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            e->setCursorPosition(0);
            (void)d.grab();
            largeurMontree = fin - e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            d.reject();
        });
        w->ActionVisualiserCompteValide->trigger();
        EXPECT_GE(libelle.size(), 27);
        EXPECT_EQ(largeurMontree, largeurTexte) << libelle.toStdString();
    }
}

// "Ajouter une subdivision" (Ins in the grid) opens the line dialog with the caret after the
// father's number and nothing selected: the suffix typed follows it.
TEST_F(FenetrePlan, ANewSubdivisionIsTypedAfterItsFathersNumber) {
    auto w = ouvrir(fmReadWrite);
    w->edAtteindre->setText("6064");
    ASSERT_TRUE(w->DataModule().CompteCourantSubdivisable());
    std::vector<TLigneSubdivision> lignes;
    QuandModal<TfrmDetailSubdivisionCompte>([&](TfrmDetailSubdivisionCompte& d) {
        QuandModal<TfrmDetailLigneSubdivision>([](TfrmDetailLigneSubdivision& l) {
            ASSERT_EQ(l.focusWidget(), l.edNumero);
            EXPECT_FALSE(l.edNumero->hasSelectedText());
            EXPECT_EQ(l.edNumero->cursorPosition(), 4);
            QTest::keyClicks(l.focusWidget(), "A");
            EXPECT_EQ(l.edNumero->text(), QStringLiteral("6064A"));
            QTest::keyClick(l.focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(l.focusWidget(), "Papeterie");
            l.btOK->click();
            if (l.isVisible()) l.reject();
        });
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.sgSubdivisions->setFocus();
        QTest::keyClick(d.sgSubdivisions, Qt::Key_Insert);
        lignes = d.Lignes();
        d.reject();
    });
    w->ActionSubdiviser->trigger();
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].Numero, QStringLiteral("6064A"));
    EXPECT_EQ(lignes[0].Libelle, QStringLiteral("Papeterie"));
}

// The subdivisions' pop-up, opened on the grid, offers the three items, the modification (what a
// double click does) as its default item.
TEST_F(FenetrePlan, TheSubdivisionsPopupDefaultsToTheModification) {
    auto w = ouvrir(fmReadWrite);
    w->edAtteindre->setText("6064");
    TfrmDetailSubdivisionCompte d(w->DataModule());
    ASSERT_TRUE(d.Charger());
    d.show();
    QStringList items;
    QString defaut = QStringLiteral("(aucun menu)");
    bool vu = false;
    // Read and closed from a timer: a pop-up run modally would otherwise hold the test.
    QTimer lire;
    lire.setInterval(5);
    QObject::connect(&lire, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        vu = true;
        for (QAction* a : menu->actions()) items << a->text();
        defaut = menu->defaultAction() ? menu->defaultAction()->text() : QString();
        menu->close();
        lire.stop();
    });
    lire.start();
    QWidget* vue = d.sgSubdivisions->viewport();
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(10, 10), vue->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(vue, &clic);
    for (int i = 0; i < 100 && !vu; ++i) QTest::qWait(5);
    ASSERT_TRUE(vu);
    EXPECT_EQ(items, (QStringList{"Ajouter une subdivision", "Modifier la subdivision", "Supprimer la subdivision"}));
    EXPECT_EQ(defaut, QStringLiteral("Modifier la subdivision"));
}
