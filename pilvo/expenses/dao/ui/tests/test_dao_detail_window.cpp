// The DAO dialog driven as a user would, on the DAO fixture with the program's session set (the list
// builds its module from it): the supplier panel's "Détail" opens the supplier dialog on the chosen
// supplier in the mode the user's right and the dialog's mode give; a typed name that matches no
// supplier offers to create it, the creation dialog gets the typed name and the new supplier is then
// the one chosen; the first line of an incomplete DAO starts from the service and account it was
// received with. The modal dialogs are run by the dialog runner, which plays the user's part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/expenses/dao/tests/dao_fixture.h"
#include "pilvo/expenses/dao/ui/dao_detail_window.h"
#include "pilvo/expenses/dao/ui/dao_list_window.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::dao;
using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace dao_test;

namespace {

void app() { qor::testing::EnsureApplication("test_dao_detail_window"); }

// The user's access to the suppliers' menu action: read-write, read only, or none at all.
enum class Droit { Ecriture, Lecture, Aucun };

class DetailDAO : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        Semer();
        // As a base's references are: domains, activities and accounts reserved to none.
        for (const char* t : {"DOMAINES", "ACTIVITES"})
            Base().Execute(QStringLiteral("UPDATE %1 SET RESERVE = 'N' WHERE ETABLISSEMENT_ID = '0750001A'")
                               .arg(QString::fromLatin1(t)));
        Base().Execute("UPDATE COMPTES_REFERENCES SET RESERVE = 'N' WHERE NUMERO IN ('6068', '6064', '6011')");
        state = std::make_unique<qor::testing::ProgramState>();
        precedent = SetExecuteurDialogue([this](QDialog& d) { return jouer(d); });
    }
    void TearDown() override {
        SetExecuteurDialogue(std::move(precedent));
        liste.reset();
        LibererUtilisateurCourant();
        state.reset();
    }

    // The session's user ORDO (5301), with the given access to the suppliers, then the list "DAO en
    // attente" built from that session.
    void connecter(Droit droit) {
        Base().Execute("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = 5301");
        if (droit != Droit::Aucun)
            db::Run(Base(),
                    QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT 5301, "
                                   "LIGNE_MENU_ID, :N FROM LIGNES_MENUS WHERE NAME = 'ActionFournisseurs' AND "
                                   "MODULE_ID = :M"),
                    {{QStringLiteral("N"), droit == Droit::Ecriture ? 1 : 0},
                     {QStringLiteral("M"), pilvo::Program().moduleNumber}});
        setCurrentProgram(pilvo::Program());
        auto u = std::make_unique<TUser>(5301, QStringLiteral("ordo"));
        u->ChargerDroits(QStringLiteral("0750001A"));
        InstallerUtilisateurCourant(std::move(u));
        liste = std::make_unique<TfrmVisuDAO>();
    }
    // The dialog on one DAO of the list, mode 1 modification or 2 view.
    std::unique_ptr<TfrmDetailDAO> ouvrir(int daoId, int mode = 1) {
        EXPECT_TRUE(liste->Module().SetCurrentDAO(daoId));
        auto f = std::make_unique<TfrmDetailDAO>(mode, *liste);
        EXPECT_EQ(f->ChargerInfosDAO(), mrYes);
        return f;
    }

    // The user's part in each modal dialog, in the order they show; a dialog with no part left fails.
    std::vector<std::function<int(QDialog&)>> parts;
    std::vector<QString> titres;
    int jouer(QDialog& d) {
        titres.push_back(d.windowTitle());
        if (parts.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        auto part = std::move(parts.front());
        parts.erase(parts.begin());
        return part(d);
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuDAO> liste;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    ExecuteurDialogue precedent;
};

}  // namespace

// "Détail" opens the supplier dialog on the panel's supplier: in modification for a user who may
// change suppliers in a dialog that is not in view, in view otherwise. Nothing else is asked.
TEST_F(DetailDAO, DetailOpensTheSupplierDialogOnTheChosenSupplierInTheModeTheRightGives) {
    const struct {
        const char* cas;
        Droit droit;
        int mode;
        const char* titre;
    } cas[] = {
        {"read-write, modification", Droit::Ecriture, 1, "Modification d'un fournisseur : PAPETERIE DUPONT"},
        {"read-write, view", Droit::Ecriture, 2, "Visualisation d'un fournisseur : PAPETERIE DUPONT"},
        {"read only, modification", Droit::Lecture, 1, "Visualisation d'un fournisseur : PAPETERIE DUPONT"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        liste.reset();
        LibererUtilisateurCourant();
        connecter(c.droit);
        titres.clear();
        messages.Clear();
        // A miscellaneous expense with a supplier (53003 is one; its supplier is set as the user would).
        auto f = ouvrir(53003, c.mode);
        f->pnFournisseur->SetFournisseurId(53002);
        QString code;
        parts.push_back([&code](QDialog& d) {
            auto* s = qobject_cast<TfrmDetailFournisseur*>(&d);
            EXPECT_NE(s, nullptr);
            if (s) code = s->edNoFournisseur->text();
            return QDialog::Rejected;
        });
        f->show();
        QTest::mouseClick(f->pnFournisseur->Detail, Qt::LeftButton);
        ASSERT_EQ(titres.size(), 1u);
        EXPECT_EQ(titres[0], QString::fromUtf8(c.titre));
        EXPECT_EQ(code, QStringLiteral("53002B"));
        EXPECT_TRUE(messages.Messages().empty()) << messages.Last().text.toStdString();
        // Cancelled: the panel keeps its supplier.
        EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), 53002);
        parts.clear();
    }
}

// A typed name that matches no supplier: a user who may change suppliers is asked whether to create
// it; Yes opens the supplier dialog in creation with the typed name, and once saved the new supplier
// is the panel's. No creates nothing; a user without the right is told and nothing opens.
TEST_F(DetailDAO, ATypedUnknownSupplierIsCreatedOnRequestAndThenChosen) {
    const struct {
        const char* cas;
        Droit droit;
        int reponse;  // to the question, when asked
        const char* message;
        bool cree;
    } cas[] = {
        {"created", Droit::Ecriture, mrYes, "Ce fournisseur n'existe pas, voulez-vous le créer\u00A0?", true},
        {"declined", Droit::Ecriture, mrNo, "Ce fournisseur n'existe pas, voulez-vous le créer\u00A0?", false},
        {"no right", Droit::Lecture, mrNone, "Vous n'êtes pas autorisé à créer de nouveaux fournisseurs.", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        Base().Execute("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID NOT BETWEEN 53001 AND 53003");
        Base().Execute("DELETE FROM RECOUVRE WHERE FOURNISSEUR_ID NOT BETWEEN 53001 AND 53003");
        Base().Execute("DELETE FROM FOURNISSEURS WHERE RAISON_SOCIALE LIKE 'Z%'");
        liste.reset();
        LibererUtilisateurCourant();
        connecter(c.droit);
        titres.clear();
        messages.Clear();
        const qint64 avant = Entier(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS"));
        auto f = ouvrir(53003);
        if (c.reponse != mrNone) messages.QueueAnswer(c.reponse);
        QString nomPropose;
        if (c.cree)
            parts.push_back([&nomPropose](QDialog& d) -> int {
                auto* s = qobject_cast<TfrmDetailFournisseur*>(&d);
                EXPECT_NE(s, nullptr);
                if (!s) return QDialog::Rejected;
                nomPropose = s->edRaison->text();
                // The user completes the name and the address, picks a payment mode without bank
                // details and presses OK.
                s->edRaison->setText(QStringLiteral("ZEBRE FOURNITURES"));
                s->edAdresse1->setText(QStringLiteral("3 PLACE DU MARCHE"));
                s->banque.cbModePaiement->setEditText(QStringLiteral("1"));
                s->banque.AppliquerSaisieMode();
                s->banque.SetRib(QStringLiteral("30004008230001066901282"), QLatin1Char(' '), true);
                s->btOK->click();
                return s->result();
            });
        f->show();
        f->pnFournisseur->RaisonSociale->setFocus();
        f->pnFournisseur->RaisonSociale->setEditText(QString());
        // No supplier's name starts with a Z: the first key already matches none.
        QTest::keyClicks(f->pnFournisseur->RaisonSociale, QStringLiteral("Z"));
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().front().text, QString::fromUtf8(c.message));
        if (!c.cree) {
            EXPECT_TRUE(titres.empty());
            EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS")), avant);
            EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), -1);
            continue;
        }
        ASSERT_EQ(titres.size(), 1u);
        EXPECT_EQ(titres[0], QStringLiteral("Création d'un fournisseur : Z"));
        EXPECT_EQ(nomPropose, QStringLiteral("Z"));
        ASSERT_EQ(messages.Messages().size(), 1u) << messages.Last().text.toStdString();
        const qint64 nouveau =
            Entier(QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = 'ZEBRE FOURNITURES'"));
        ASSERT_GT(nouveau, 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS")), avant + 1);
        EXPECT_EQ(f->pnFournisseur->GetFournisseurId(), nouveau);
        EXPECT_TRUE(f->pnFournisseur->GetRaisonSociale().startsWith(QStringLiteral("ZEBRE FOURNITURES")));
        EXPECT_EQ(f->pnFournisseur->GetCode(),
                  Lire(QStringLiteral("SELECT NUMERO FROM FOURNISSEURS WHERE FOURNISSEUR_ID = %1").arg(nouveau)));
    }
}

// Typed key by key into a field, as the user does.
void taper(QWidget* champ, const QString& texte) {
    for (QChar ch : texte) {
        const int cle = ch.toUpper().unicode();
        QKeyEvent presse(QEvent::KeyPress, cle, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &presse);
        QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &relache);
    }
}

// "Ajouter" on a DAO still to complete and without lines: the picker opens on the received service,
// its domains offered, and the received account, for the DAO's amount; the account stays chosen
// while the user picks the domain and the activity. An account the picker does not offer (6064 has
// no account row in the establishment) stays empty and closed; a completed DAO's first line starts
// empty.
TEST_F(DetailDAO, TheFirstLineOfAnIncompleteDAOStartsFromTheReceivedServiceAndAccount) {
    connecter(Droit::Ecriture);
    const struct {
        const char* cas;
        int dao;
        const char* validite;
        const char *service, *compte;  // nullptr: nothing chosen
        bool compteOuvert;
        const char* montant;
        const char *domaine, *activite;  // then typed by the user, when given
        const char* recu = nullptr;      // the received account, when not the fixture's
    } cas[] = {
        {"petty expense, received AP / 6068", 53001, "I", "AP", "6068", true, "40", "PEDA", "0LAB"},
        {"cash office, received SRH / 6011", 53004, "I", "SRH", "6011", true, "120", "RESTO", "0DEN"},
        // 6064 has no account row yet in the establishment: the save opens it.
        {"received account of the reference chart only", 53003, "I", "AP", "6064", true, "250", "PEDA", "0SOR"},
        {"received account unknown", 53005, "I", "SRH", nullptr, false, "80", nullptr, nullptr, "6999"},
        {"completed DAO", 53002, " ", nullptr, nullptr, true, "60", nullptr, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        db::Run(Base(), QStringLiteral("UPDATE DAO SET VALIDITE = :V, COMPTE = IFNULL(:C, COMPTE) WHERE DAO_ID = :D"),
                {{QStringLiteral("V"), QString::fromLatin1(c.validite)},
                 {QStringLiteral("C"), c.recu ? db::Value(QString::fromLatin1(c.recu)) : db::Value()},
                 {QStringLiteral("D"), c.dao}});
        liste->RefreshData();
        auto f = ouvrir(c.dao);
        ASSERT_EQ(f->CadreImputation->Lignes().Count(), 0);
        QString service, compte, compteEnsuite;
        bool compteOuvert = false, domaineOuvert = false;
        Currency montant;
        titres.clear();
        parts.push_back([&](QDialog&) {
            TRCBCImputationsDBE2& p = *f->PanelImp;
            const auto code = [](const TBaseItem* e) { return e ? e->Code : QString(); };
            service = code(p.GetServiceItem());
            compte = code(p.GetCompteItem());
            compteOuvert = p.Panneau()->ComboCompte()->isEnabled();
            domaineOuvert = p.Panneau()->ComboDomaine()->isEnabled() && p.Panneau()->ComboDomaine()->count() > 0;
            montant = p.Montant();
            if (c.domaine && domaineOuvert) {
                taper(p.Panneau()->ComboDomaine(), QString::fromLatin1(c.domaine));
                taper(p.Panneau()->ComboActivite(), QString::fromLatin1(c.activite));
                EXPECT_EQ(code(p.GetActiviteItem()), QString::fromLatin1(c.activite));
                compteEnsuite = code(p.GetCompteItem());
            }
            return QDialog::Rejected;
        });
        f->show();
        f->CadreImputation->ActionAjouterImputation()->trigger();
        ASSERT_EQ(titres.size(), 1u);
        EXPECT_EQ(titres[0], QStringLiteral("Création d'une ligne d'imputation budgétaire"));
        EXPECT_EQ(service, c.service ? QString::fromLatin1(c.service) : QString());
        EXPECT_EQ(compte, c.compte ? QString::fromLatin1(c.compte) : QString());
        if (c.service) {
            EXPECT_EQ(compteOuvert, c.compteOuvert);
            EXPECT_TRUE(domaineOuvert);
        }
        if (c.domaine) {
            EXPECT_EQ(compteEnsuite, QString::fromLatin1(c.compte));
        }
        EXPECT_EQ(montant, E(c.montant));
        // Cancelled: the DAO still has no line.
        EXPECT_EQ(f->CadreImputation->Lignes().Count(), 0);
        EXPECT_TRUE(messages.Messages().empty()) << messages.Last().text.toStdString();
        parts.clear();
    }
}

// Once the DAO has a line, the grid of budget lines offers only the lines of its first line's service:
// SRH's line 3 is not offered to a DAO whose first line is on AP.
TEST_F(DetailDAO, TheGridOffersOnlyTheFirstLinesServiceOnceTheDAOHasALine) {
    connecter(Droit::Ecriture);
    {
        TImputationList l(Base());
        TUneLigneImputation& x = l.AddLigne();
        x.SetServiceId(11);
        x.SetDomaineId(100);
        x.SetActiviteId(200);
        x.compteId = 6068;
        x.SetMontant(E("100"));
        TDAO_Info info;
        info.daoId = 53003;
        info.fournisseurId = 53002;
        info.montantLiquidation = l.GetTotal();
        info.reference = QStringLiteral("FACT-12");
        info.lignes = &l;
        liste->Module().OuvrirDAO(53003);  // as its window opens it
        ASSERT_EQ(liste->Module().Enregistrer(info, DaoDiverse).issue, IssueSauvegarde::Sauvee);
    }
    liste->RefreshData();
    auto f = ouvrir(53003);
    ASSERT_EQ(f->CadreImputation->Lignes().Count(), 1);
    QStringList services;
    parts.push_back([&](QDialog& d) {
        // "Lignes budgétaires" unfolds the list, as the user clicks it.
        if (auto* w = dynamic_cast<TRCBCWinImputation*>(&d); w && !f->PanelImp->Grille()->isVisible())
            w->BasculeGrille()->click();
        QTreeWidget* grille = f->PanelImp->Grille()->Liste();
        for (int i = 0; i < grille->topLevelItemCount(); ++i) services << grille->topLevelItem(i)->text(0);
        return QDialog::Rejected;
    });
    f->show();
    f->CadreImputation->ActionAjouterImputation()->trigger();
    EXPECT_FALSE(services.isEmpty());
    EXPECT_FALSE(services.contains(QStringLiteral("SRH"))) << services.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(services.contains(QStringLiteral("AP")));
}

// Two workstations complete the cash officer's DAO 53004; A saves first. B's save, whatever A
// changed, is refused, writes nothing (A's values and lines stay) and keeps what B typed; opened
// again, B's window saves.
TEST_F(DetailDAO, ASaveOverAnotherWorkstationsSaveIsRefusedUntilTheWindowIsOpenedAgain) {
    const struct {
        const char* cas;
        std::function<void(TfrmDetailDAO&)> changer;
        const char* attendu;  // comment | documents A leaves
    } cas[] = {
        {"the comment", [](TfrmDetailDAO& f) { f.edCommentaire->setText(QStringLiteral("Par A")); }, "Par A|0"},
        {"the documents", [](TfrmDetailDAO& f) { f.sePieces->setValue(4); }, "|4"},
    };
    const auto etat = [] {
        return Lire(QStringLiteral("SELECT CONCAT(IFNULL(COMMENTAIRE, ''), '|', NB_PIECES) FROM DAO WHERE DAO_ID = 53004"));
    };
    const auto lignes = [] {
        return Lire(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(DAO_IMPUTATION_ID, '=', MONTANT)) FROM DAO_IMPUTATIONS "
                                   "WHERE DAO_ID = 53004"));
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        TearDown();
        SetUp();
        Base().Execute("UPDATE DAO SET VALIDITE = ' ', W_SERVICE_ID = 13, W_COMPTE_ID = 3 WHERE DAO_ID = 53004");
        Base().Execute("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) VALUES "
                       "(53901, 53004, 3, 120)");
        connecter(Droit::Ecriture);
        auto etatB = std::make_unique<qor::testing::ProgramState>();
        auto listeB = std::make_unique<TfrmVisuDAO>();
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
        auto a = ouvrir(53004);
        ASSERT_TRUE(listeB->Module().SetCurrentDAO(53004));
        auto b = std::make_unique<TfrmDetailDAO>(1, *listeB);
        ASSERT_EQ(b->ChargerInfosDAO(), mrYes);
        ASSERT_EQ(b->CadreImputation->Lignes().Count(), 1);
        k.changer(*a);
        a->btOKClick();
        ASSERT_EQ(a->result(), mrOk) << (messages.Messages().empty() ? std::string() : messages.Last().text.toStdString());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        const QString lignesA = lignes();  // A's save wrote them again

        messages.Clear();
        b->edCommentaire->setText(QStringLiteral("Par B"));
        b->btOKClick();
        EXPECT_NE(b->result(), mrOk);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, TexteSauvegardeImpossible());
        EXPECT_EQ(b->edCommentaire->text(), QStringLiteral("Par B"));
        EXPECT_FALSE(etatB->dm->InTransaction());
        EXPECT_EQ(etat(), QString::fromUtf8(k.attendu));
        EXPECT_EQ(lignes(), lignesA);

        // The list refreshed, the window opened again on what A saved.
        messages.Clear();
        listeB->RefreshData();
        ASSERT_TRUE(listeB->Module().SetCurrentDAO(53004));
        auto b2 = std::make_unique<TfrmDetailDAO>(1, *listeB);
        ASSERT_EQ(b2->ChargerInfosDAO(), mrYes);
        b2->edCommentaire->setText(QStringLiteral("Par B"));
        b2->btOKClick();
        ASSERT_EQ(b2->result(), mrOk) << (messages.Messages().empty() ? std::string() : messages.Last().text.toStdString());
        EXPECT_EQ(etat(), QStringLiteral("Par B|") + QString::fromUtf8(k.attendu).section(QLatin1Char('|'), 1));
        a.reset();
        b.reset();
        b2.reset();
        listeB.reset();
        etatB.reset();
        SetDmMain(state->dm.get());
        EtablissementCourant = &state->etablissement;
    }
}
