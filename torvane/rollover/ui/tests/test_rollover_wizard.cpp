// The change-of-year wizard driven as the administrator would: the welcome page as a table of the
// previous base's states, a Ledrin started meanwhile refused, the financial-statement flags back
// after a cancel and after success, a failed change shown on the final page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/dialog_runner.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/rollover/ui/rollover_wizard.h"
#include "torvane/shell/tests/support_administration.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::rollover::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_rollover_wizard"); }

class Assistant : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<DeuxBases> bases;
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        bases = std::make_unique<DeuxBases>();
        poste = std::make_unique<qor::torvane::testing::Poste>(sur(bases->nouvelle));
        SetDmMain(poste->dm.get());
    }
    void TearDown() override { SetDmMain(nullptr); }
    // Ledrin started on `p` through its own start-up (its installation settings, its connection):
    // whether it reaches its login.
    bool ledrinDemarre(const db::ConnectionParams& p) {
        QTemporaryDir dossier;
        const QByteArray systeme = qgetenv("QOR_SYSTEM_CONFIG_DIR"), utilisateur = qgetenv("XDG_CONFIG_HOME");
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dossier.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dossier.filePath("user")));
        const ProgramDescription torvane = currentProgram();
        const ProgramDescription& ledrin = qor::ledrin::Program();
        setCurrentProgram(ledrin);
        const QString ini = dossier.filePath("sys/ledrin.ini"), secret = dossier.filePath("sys/compte-base.secret");
        config::SettingsStore registre(config::SettingsStore::SystemStorePath());
        registre.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        registre.WriteString(ledrin.installIniValue, ini);
        config::IniFile f(ini);
        f.WriteString(ledrin.installIniSection, "SRV", p.host.isEmpty() ? QStringLiteral("127.0.0.1") : p.host);
        f.WriteString(ledrin.installIniSection, "TMP", dossier.filePath("transferts"));
        f.WriteInteger(ledrin.installIniSection, "PORT", static_cast<int>(p.port));
        f.WriteString(ledrin.installIniSection, "BASE", p.database);
        f.WriteString(ledrin.installIniSection, "COMPTE", p.user);
        f.WriteString(ledrin.installIniSection, "SECRET", secret);
        config::IniFile::OpenSecret(secret).WriteString(ledrin.installIniSection, "MOT_DE_PASSE", p.password);
        bool demarre = false;
        {
            TdmMain dm;
            dm.SetLog([](char, const QString&, const QString&) {});
            dm.dmMainCreate([](QString&) { return true; });
            demarre = dm.Connecter();
        }
        setCurrentProgram(torvane);
        qputenv("QOR_SYSTEM_CONFIG_DIR", systeme);
        qputenv("XDG_CONFIG_HOME", utilisateur);
        return demarre;
    }
    QString drapeauxVuren() {
        return valeur(*ouvrir(bases->ancienne), "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'");
    }
};

}  // namespace

TEST_F(Assistant, AccueilSelonLaBaseAnterieure) {
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        std::function<db::ConnectionParams()> parametres;
        const char* debut;
        bool suivant;
    };
    SessionEssai autre;
    const Cas cas[] = {
        {"prête", [] {}, [&] { return sur(bases->ancienne); }, "Cet assistant va vous guider", true},
        {"sans CONSTANTES", [&] { ouvrir(bases->ancienne)->Execute("DELETE FROM CONSTANTES"); },
         [&] { return sur(bases->ancienne); }, "La base de l'ancien exercice n'est pas initialisée.", false},
        {"un Ledrin sur la base", [&] { autre = ouvrir(bases->ancienne); }, [&] { return sur(bases->ancienne); },
         "D'autres utilisateurs travaillent", false},
        {"base introuvable", [&] { autre.reset(); },
         [&] {
             db::ConnectionParams p = sur(bases->ancienne);
             p.port = 1;
             return p;
         },
         "Impossible de se connecter à la base de données de l'exercice antérieur.", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        c.preparer();
        messages.QueueAnswer(mrOk);
        TfrmAssistBasculement w(nullptr, c.parametres());
        EXPECT_TRUE(w.lbAccueil->text().startsWith(QString::fromUtf8(c.debut))) << w.lbAccueil->text().toStdString();
        EXPECT_EQ(w.btNext->isEnabled(), c.suivant);
        EXPECT_FALSE(w.btPrevious->isEnabled());
    }
}

// The welcome page reminds the receivables to generate from external revenues and memoirs only when
// the previous year received some for a general-accounts establishment.
TEST_F(Assistant, AccueilRappelleLesRecettesExterieures) {
    const QString rappel = QStringLiteral("- la génération des créances issues des recettes externes (Tessaly) et/ou des "
                                          "recettes mémoires, soit bien effectuée (cette génération ne sera plus possible "
                                          "après le changement d'exercice).");
    struct Cas {
        const char* preparer;
        bool rappele;
    } cas[] = {{"SELECT 1", false},
               {"INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, ETABLISSEMENT_ID, EXERCICE) "
                "VALUES (1, 'F1', '0760002B', 2017)",
                false},
               {"INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, ETABLISSEMENT_ID, EXERCICE) "
                "VALUES (2, 'F2', '0760001A', 2017)",
                true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.preparer);
        {
            auto a = ouvrir(bases->ancienne);
            a->Execute("SET SESSION foreign_key_checks = 0");
            a->Execute(QString::fromUtf8(c.preparer));
        }
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        EXPECT_TRUE(w.lbAccueil->text().startsWith("Cet assistant va vous guider")) << w.lbAccueil->text().toStdString();
        EXPECT_EQ(w.lbAccueil->text().endsWith(rappel), c.rappele) << w.lbAccueil->text().toStdString();
    }
}

TEST_F(Assistant, AnnulerRendLaBaseEtSesDrapeaux) {
    {
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        ASSERT_TRUE(w.btNext->isEnabled());
        EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "O");
    }
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
    EXPECT_EQ(drapeauxVuren(), "ON");
    EXPECT_EQ(valeur(*ouvrir(bases->nouvelle), "SELECT A_BASCULER FROM CONSTANTES"), "O");
}

TEST_F(Assistant, BasculementJusquALaPageFinale) {
    {
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        w.btNextClick();
        // A budget base first offers the list of suppliers sharing an account number.
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kFournisseurs);
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kControles);
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kExecution);
        EXPECT_TRUE(w.btEnd->isVisibleTo(&w) && w.btEnd->isEnabled());
        w.btEndClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kFin);
        EXPECT_TRUE(w.BasculementReussi());
        EXPECT_TRUE(w.lbFin->text().startsWith("Le basculement de la comptabilité a été réalisé avec succès."));
        EXPECT_TRUE(w.lbRestreints->text().contains("MARTIN (0760002B)"));
        // Both accountings: every memo of what to do next, the profiles' among them.
        EXPECT_FALSE(w.lbMemosFin->isHidden());
        for (const char* debut : {"Vous devez renseigner les subdivisions du compte de DAO", "Le module Régie - s'il est installé",
                                  "Pensez à mettre à jour les profils non prédéfinis", "Si pour le nouvel exercice vous gérez le SRH",
                                  "Les informations sur marchés des approvisionnements anticipés"})
            EXPECT_TRUE(w.lbMemosFin->text().contains(QString::fromUtf8(debut))) << debut;
        EXPECT_FALSE(w.btPrevious->isEnabled());
        EXPECT_TRUE(w.btCancel->isVisibleTo(&w));
    }
    EXPECT_EQ(valeur(*ouvrir(bases->nouvelle), "SELECT A_BASCULER FROM CONSTANTES"), "N");
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT CONCAT(EXERCICE, (SELECT VERROU_APPLI FROM PIECES_VURE)) FROM CONSTANTES"),
              "AN");
    EXPECT_EQ(drapeauxVuren(), "ON");
}

TEST_F(Assistant, EchecMontreSurLaPageFinale) {
    ouvrir(bases->nouvelle)->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (502, '00999A', 'X')");
    {
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        w.GoToPage(TfrmAssistBasculement::kExecution);
        messages.QueueAnswer(mrOk);
        w.btEndClick();
        EXPECT_EQ(messages.Last().text, "Impossible de faire le basculement.");
        EXPECT_FALSE(w.BasculementReussi());
        EXPECT_TRUE(w.lbFin->text().startsWith("ATTENTION : un problème est survenu lors du basculement."));
        EXPECT_TRUE(w.lbMemosFin->isHidden());
    }
    EXPECT_EQ(valeur(*ouvrir(bases->nouvelle), "SELECT A_BASCULER FROM CONSTANTES"), "O");
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT CONCAT(EXERCICE, (SELECT VERROU_APPLI FROM PIECES_VURE)) FROM CONSTANTES"),
              "CN");
    EXPECT_EQ(drapeauxVuren(), "ON");
}

// A general-accounting step that fails is told in the program's words (and logged under its name)
// before the change of year is reported impossible and both bases rolled back.
TEST_F(Assistant, EchecDUneEtapeDeComptabiliteGeneraleNommee) {
    ouvrir(bases->ancienne)->Execute("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (987001, '99999', 'ROUEN')");
    ouvrir(bases->nouvelle)->Execute("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (987001, '99998', 'EVREUX')");
    {
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        w.GoToPage(TfrmAssistBasculement::kExecution);
        messages.Clear();
        w.btEndClick();
        ASSERT_EQ(messages.Messages().size(), 2u);
        EXPECT_TRUE(messages.Messages()[0].text.contains("doublon")) << messages.Messages()[0].text.toStdString();
        EXPECT_FALSE(messages.Messages()[0].text.contains("Duplicate"));
        EXPECT_EQ(messages.Last().text, "Impossible de faire le basculement.");
        EXPECT_FALSE(w.BasculementReussi());
    }
    EXPECT_EQ(valeur(*ouvrir(bases->nouvelle), "SELECT A_BASCULER FROM CONSTANTES"), "O");
    EXPECT_EQ(valeur(*ouvrir(bases->nouvelle), "SELECT LIBELLE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = 987001"), "EVREUX");
}

// Ledrin started on the previous base while the wizard holds it goes through its own start-up (its
// installation settings, its connection) and is refused there.
TEST_F(Assistant, LedrinDemarreSurLaBaseVerrouilleeRefuse) {
    auto w = std::make_unique<TfrmAssistBasculement>(nullptr, sur(bases->ancienne));
    ASSERT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "O");

    const auto demarrer = [&] { return ledrinDemarre(sur(bases->ancienne)); };
    const size_t avant = messages.Messages().size();
    const bool demarre = demarrer();
    ASSERT_FALSE(demarre);
    ASSERT_EQ(messages.Messages().size(), avant + 1);
    EXPECT_EQ(messages.Messages().back().text,
              "Impossible de lancer l'application. Le Compte Financier ou le Basculement est en cours d'utilisation.");
    // The wizard closed, the base is free again for Ledrin.
    w.reset();
    EXPECT_TRUE(demarrer());
}

// A wizard that died after its opening left the previous base locked: Torvane's next start lifts the
// lock once no wizard holds the server lock any more (a wizard alive elsewhere keeps it), says so in
// its log, and Ledrin starts on the base again. The lock used to stay until a wizard was opened and
// closed again.
TEST_F(Assistant, UnAssistantMortLaisseLaBaseQueLeDemarrageSuivantLibere) {
    // What the dead wizard left: its application lock, committed at its opening.
    ouvrir(bases->ancienne)->Execute("UPDATE PIECES_VURE SET VERROU_APPLI = 'O'");
    EXPECT_FALSE(ledrinDemarre(sur(bases->ancienne)));
    // Another wizard alive, on another workstation: its server lock held, the base not lifted.
    auto vivant = qor::testing::TestDatabase::Instance().ConnectAdmin();
    ASSERT_EQ(db::ScalarInteger(*vivant, "SELECT GET_LOCK(:n, 0)", {{"n", NomVerrouBasculement(bases->ancienne)}}), 1);
    {
        qor::torvane::testing::Poste torvane(sur(bases->nouvelle));
        EXPECT_FALSE(LeverVerrouAbandonneAuDemarrage(*torvane.dm, sur(bases->ancienne)));
    }
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "O");
    // That wizard gone too: Torvane started again lifts the lock and logs it. The server frees a
    // closed session's lock a moment after the client has gone: wait for it, as a user's next start
    // would come long after.
    vivant.reset();
    {
        auto temoin = ouvrir(bases->nouvelle);
        for (int i = 0; i < 200 && db::ScalarInteger(*temoin, "SELECT IS_FREE_LOCK(:n)",
                                                     {{"n", NomVerrouBasculement(bases->ancienne)}}) != 1; ++i)
            QThread::msleep(50);
    }
    {
        qor::torvane::testing::Poste torvane(sur(bases->nouvelle));
        EXPECT_TRUE(LeverVerrouAbandonneAuDemarrage(*torvane.dm, sur(bases->ancienne)));
        EXPECT_TRUE(torvane.logged("Verrou laissé par un assistant de basculement interrompu levé sur la base de l'exercice "
                                   "antérieur " + bases->ancienne));
    }
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
    EXPECT_TRUE(ledrinDemarre(sur(bases->ancienne)));
    // Once the change is made, a start leaves the previous base alone.
    ouvrir(bases->ancienne)->Execute("UPDATE PIECES_VURE SET VERROU_APPLI = 'O'");
    ouvrir(bases->nouvelle)->Execute("UPDATE CONSTANTES SET A_BASCULER = 'N'");
    qor::torvane::testing::Poste torvane(sur(bases->nouvelle));
    EXPECT_FALSE(LeverVerrouAbandonneAuDemarrage(*torvane.dm, sur(bases->ancienne)));
    EXPECT_EQ(valeur(*ouvrir(bases->ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "O");
}

TEST_F(Assistant, PaiementsDifferesMontresEtImprimes) {
    auto a = ouvrir(bases->ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1102, '0760001A', 2)");
    a->Execute("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, REFERENCE_1, DESTINATAIRE, DIFFERER, "
               "ANNULE) VALUES (1401, 1102, 50, 'EXT DIFFERE', 'M. EXTERNE', 'O', 'N')");
    a.reset();
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    EXPECT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kPaiementsDifferes));
    EXPECT_FALSE(w.pcReception->isTabVisible(TfrmAssistBasculement::kPaiementsManuels));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kFournisseurs);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kPaiementsDifferes);
    EXPECT_TRUE(w.btNext->isEnabled());
    QString titre;
    const auto avant = SetExecuteurDialogue([&](QDialog& d) {
        titre = d.windowTitle();
        return int(QDialog::Accepted);
    });
    w.btEditerPD->click();
    SetExecuteurDialogue(avant);
    EXPECT_EQ(titre, "Aperçu/Impression de l'état");
}

// Receivables on link accounts without counterpart in the new chart: their page is shown and prints
// its list.
TEST_F(Assistant, CreancesEnAttenteMontreesEtImprimees) {
    CreancesSurComptesDeLiaison(*bases);
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kCreancesEnAttente));
    QString titre;
    const auto avant = SetExecuteurDialogue([&](QDialog& d) {
        titre = d.windowTitle();
        return int(QDialog::Accepted);
    });
    w.BtEditerCreancesEnAttente->click();
    SetExecuteurDialogue(avant);
    EXPECT_EQ(titre, "Aperçu/Impression de l'état");
}

TEST_F(Assistant, PasDePageDesCreancesSansCompteSansCorrespondance) {
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    EXPECT_FALSE(w.pcReception->isTabVisible(TfrmAssistBasculement::kCreancesEnAttente));
}

TEST_F(Assistant, ExtourneAImprimerAvantDePoursuivre) {
    ExtournesNonRealisees(bases->ancienne);
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kExtourne));
    EXPECT_EQ(w.lbTitreExtourne->text(), "Il subsiste des mandats et des ordres de recettes d'extourne non réalisés");
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kFournisseurs);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kExtourne);
    EXPECT_FALSE(w.btNext->isEnabled());
    // The preview closed without printing: the user stays on the page.
    const auto avant = SetExecuteurDialogue([](QDialog&) { return int(QDialog::Rejected); });
    w.btEditerExtourne->click();
    EXPECT_FALSE(w.ExtourneImprimee());
    EXPECT_FALSE(w.btNext->isEnabled());
    // Printed (to a PDF here): the change of year goes on.
    QTemporaryDir dossier;
    SetExecuteurDialogue([&](QDialog&) {
        w.Annee().DerniereListeExtourne()->printToPdf(dossier.filePath(QStringLiteral("extourne.pdf")));
        return int(QDialog::Accepted);
    });
    w.btEditerExtourne->click();
    SetExecuteurDialogue(avant);
    EXPECT_TRUE(w.ExtourneImprimee());
    EXPECT_TRUE(w.btNext->isEnabled());
}

namespace {

// A cash office of the agency run on another base, whose end of period the user must confirm, and a
// receipt nature on an account the new year subdivides.
void RegieAilleurs(const QString& base) {
    auto a = ouvrir(base);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (71, 'DURAND')");
    a->Execute("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, REGISSEUR_ID, "
               "NUMERO, VALIDATION_CLOTURE) VALUES (72, '0760001A', 'RR', 71, 4, 'N')");
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (97101, '47291')");
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION, CLASSE) "
               "VALUES (73, '0760001A', 97101, '47291', 'N', '4')");
    a->Execute("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE) VALUES (74, 72, 73, 'N')");
}

}  // namespace

// The end of period not confirmed blocks the change on the controls page; answered on its grid (a
// second toggle takes the answer back), the controls run again on the way forward and let it go on.
TEST_F(Assistant, FinDePeriodeARepondreAvantLesControles) {
    RegieAilleurs(bases->ancienne);
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    EXPECT_FALSE(w.pcReception->isTabVisible(TfrmAssistBasculement::kCloturesValidees));
    ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kFinPeriode));
    EXPECT_FALSE(w.pcReception->isTabVisible(TfrmAssistBasculement::kCloturesTransferees));
    ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kNaturesRecettes));
    w.GoToPage(TfrmAssistBasculement::kFinPeriode);
    ASSERT_EQ(w.grHabilB->rowCount(), 1);
    EXPECT_EQ(w.grHabilB->item(0, 0)->text(), "0760001A");
    EXPECT_EQ(w.grHabilB->item(0, 1)->text(), "DURAND");
    EXPECT_EQ(w.grHabilB->item(0, 2)->text(), "Non");
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kNaturesRecettes);
    ASSERT_EQ(w.grHabilD->rowCount(), 1);
    EXPECT_EQ(w.grHabilD->item(0, 2)->text(), "47291");
    w.ActionModifierExecute(0);
    EXPECT_EQ(w.grHabilD->item(0, 3)->text(), "Oui");
    EXPECT_EQ(w.HabilD().front().Etat, "Oui");

    // Onto the controls: the end of period blocks, the memo and the print offered.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kControles);
    EXPECT_TRUE(w.ControlesBloquantsTrouves());
    EXPECT_FALSE(w.btNext->isEnabled());
    EXPECT_FALSE(w.lbControlesBloquants->isHidden());
    // What blocks is told on the page itself, as the report words it, not only in the print.
    EXPECT_FALSE(w.mmControlesBloquants->isHidden());
    EXPECT_TRUE(w.mmControlesBloquants->isReadOnly());
    EXPECT_TRUE(w.mmControlesBloquants->toPlainText().contains("Vous devez terminer la fin de période de la régie DURAND"))
        << w.mmControlesBloquants->toPlainText().toStdString();
    EXPECT_TRUE(w.BtEditControles->isEnabled());
    QString titre;
    const auto avant = SetExecuteurDialogue([&](QDialog& d) {
        titre = d.windowTitle();
        return int(QDialog::Accepted);
    });
    w.BtEditControles->click();
    EXPECT_EQ(titre, "Aperçu/Impression de l'état");

    // Back to the grid: toggled twice the answer is "Non" again, a third time "Oui".
    w.GoToPage(TfrmAssistBasculement::kFinPeriode);
    // By the action, by the grid's pop-up "Modifier" on the current row, by a double click.
    ASSERT_EQ(w.grHabilB->actions().size(), 1);
    QAction* modifier = w.grHabilB->actions().front();
    EXPECT_EQ(modifier->text(), "Modifier");
    EXPECT_TRUE(modifier->isEnabled());
    EXPECT_EQ(w.grHabilB->contextMenuPolicy(), Qt::ActionsContextMenu);
    const std::function<void()> facons[] = {[&] { w.ActionModifierExecute(0); }, [&] { modifier->trigger(); },
                                            [&] { emit w.grHabilB->cellDoubleClicked(0, 1); }};
    const char* attendus[] = {"Oui", "Non", "Oui"};
    for (int i = 0; i < 3; ++i) {
        facons[i]();
        EXPECT_EQ(w.grHabilB->item(0, 2)->text(), attendus[i]);
        EXPECT_EQ(w.HabilB().front().Etat, attendus[i]);
    }
    w.GoToPage(TfrmAssistBasculement::kNaturesRecettes);
    EXPECT_EQ(w.grHabilD->item(0, 3)->text(), "Oui");  // the grid is filled once: the answer stays
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistBasculement::kControles);
    EXPECT_FALSE(w.ControlesBloquantsTrouves());
    EXPECT_TRUE(w.btNext->isEnabled());
    EXPECT_TRUE(w.lbControlesBloquants->isHidden());
    EXPECT_TRUE(w.mmControlesBloquants->isHidden());
    SetExecuteurDialogue(avant);
}

TEST_F(Assistant, ListesDesFournisseursMemeCompteEtNonSepa) {
    QStringList titres;
    const auto avant = SetExecuteurDialogue([&](QDialog& d) {
        titres << d.windowTitle();
        return int(QDialog::Accepted);
    });
    {
        // None to print: told, no preview.
        TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
        ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistBasculement::kFournisseurs));
        EXPECT_FALSE(w.pcReception->isTabVisible(TfrmAssistBasculement::kSepa));
        messages.QueueAnswer(mrOk);
        w.btEditListeFournisseurs->click();
        EXPECT_EQ(messages.Last().text, "Il n'y a aucun fournisseur de même numéro de compte à imprimer !");
        EXPECT_TRUE(titres.isEmpty());
    }
    // Two suppliers sharing an IBAN in the previous base, one not SEPA in the new.
    ouvrir(bases->ancienne)
        ->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, SEPA, IBAN) VALUES "
                  "(611, '00211A', 'UN', 'O', 'FR7630001007941234567890185'), (612, '00212B', 'DEUX', 'O', "
                  "'FR7630001007941234567890185')");
    ouvrir(bases->nouvelle)
        ->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, SEPA, RIB) VALUES "
                  "(621, '00221A', 'NON SEPA', 'N', '30001007941234567890185')");
    TfrmAssistBasculement w(nullptr, sur(bases->ancienne));
    w.btEditListeFournisseurs->click();
    EXPECT_EQ(titres, QStringList{"Aperçu avant impression de la liste des fournisseurs de même numéro de compte"});
    // The lists not SEPA: only the one that has rows.
    titres.clear();
    w.btIBAN->click();
    EXPECT_EQ(titres, QStringList{"Aperçu avant impression de la Liste des fournisseurs et des tiers non SEPA"});
    SetExecuteurDialogue(avant);
}
