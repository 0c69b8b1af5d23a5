// The paired-establishment dialog driven as a user would, offscreen: a main budget turned annex
// (its deposit, slips, direct-debit and online-payment tabs going, its direct-debit accounts and
// schedule emptied), the catering box refused without a main budget and direct debit dropped for a
// main budget without ICS, the budget link's checks in order as a table, the link's confirmation
// (Yes back to the combo, No saving the link, not asked from another tab), and an annex made a
// main budget starting from an empty deposit account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <tuple>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/parameters/ui/paired_dialog.h"
#include "ledrin/parameters/ui/register_parameters.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using qor::mrNo;
using qor::mrYes;

namespace {

void app() { qor::testing::EnsureApplication("test_paired_dialog"); }

// The college 0750002B, a main budget on its Treasury account 990110 with a "BANC" slip, direct
// debit and a due date; its treasury-operation account 1851 ("TRSRV") and liaison account 1852
// ("LIAET"). The SRH 0750003S, a budget annex not yet linked, not a catering one. 0750009Y is an
// annex whose SACD account is the college's other "TRSRV" account 1853.
class DialogueJumele : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        qor::ModeSEPA = false;
        qor::CodeMetropole = QLatin1Char('M');
        qor::ExerciceCourant = true;
        for (const char* s : {"DELETE FROM BORDEREAUX_CHEQUES", "UPDATE AGENCES SET CCP_ID = NULL",
                              "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL, COMPTE_SACD = NULL, COMPTE_ETJUM_ID = NULL, "
                              "COMPTE_LIAISON_ETJUM_ID = NULL, TYPE_SRH = 'N', PRELEVEMENT = 'N', TELEPAIEMENT = 'N', "
                              "COMPTE_TP_ID = NULL, COLLECTIVITE_ID = NULL",
                              "DELETE FROM COMPTES_DEPOTS", "DELETE FROM TENEURS_COMPTES", "DELETE FROM ECHEANCES_PRELEVEMENTS",
                              "DELETE FROM SACD_SANS_PJ", "DELETE FROM SACD_SUPPORTS WHERE SACD_ID <> '0750003S'",
                              "DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0750009Y', '07500X4P')",
                              "DELETE FROM COLLECTIVITES WHERE COLLECTIVITE_ID >= 990000"})
            Sql(QString::fromLatin1(s));
        Sql("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES (990001, 'COMMUNE', 'PARIS')");
        Sql("UPDATE ETABLISSEMENTS SET COLLECTIVITE_ID = 990001, CHEF_ETABLISSEMENT = 'M. MARTIN', PATRONYME_ABREGE = "
            "'ABREGE' WHERE ETABLISSEMENT_ID IN ('0750002B', '0750003S')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTABLE = 'MME DUPONT' WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE) VALUES (990200, 'DRFIP PARIS')");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, TITULAIRE) VALUES "
            "(990110, '0750002B', '30002 00550 00000157845 52', 'T', 990200, 'AGENT COMPTABLE')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990110, TYPE_STRUCTURE = 1, PRELEVEMENT = 'O' WHERE "
            "ETABLISSEMENT_ID = '0750002B'");
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 3 WHERE ETABLISSEMENT_ID = '0750003S'");
        Sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
            "VALUES ('0750009Y', 99, '0750001A', 'AUTRE ANNEXE', 'O', 3), ('07500X4P', 98, '0750001A', 'SANS NUMERO', 'O', 1)");
        Sql("UPDATE ETABLISSEMENTS SET COLLECTIVITE_ID = 990001, CHEF_ETABLISSEMENT = 'M. MARTIN', PATRONYME_ABREGE = "
            "'ABREGE' WHERE ETABLISSEMENT_ID = '07500X4P'");
        Sql("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, "
            "TRIMESTRE) VALUES (990601, '0750002B', '2018-10-10', 'AV', 0)");
        struct Compte {
            long long id;
            const char* numero;
            const char* fonction;
            const char* etab;
        };
        const Compte comptes[] = {{990531, "1851", "TRSRV", kCollege}, {990532, "1852", "LIAET", kCollege},
                                  {990533, "1853", "TRSRV", kCollege}, {990534, "5151", "CHEQB", kCollege},
                                  {990535, "4191", "PRLAV", kCollege}};
        for (const Compte& c : comptes) {
            // The reference data holds these numbers already: the fixture's references get their own.
            Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, 'T%2')")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.numero)));
            Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.fonction)));
            Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, "
                               "COMPTE_REFERENCE_ID) VALUES (%1, '%2', '%3', 'Compte %3', %1)")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.etab), QString::fromLatin1(c.numero)));
        }
        Sql("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
            "COMPTE_CG_ID) VALUES (990401, 990110, 'BANC', 10, 990534)");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_SACD = 990533 WHERE ETABLISSEMENT_ID = '0750009Y'");
    }
    void TearDown() override {
        Sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0750009Y', '07500X4P')");
        qor::SetDmMain(nullptr);
    }
    static qor::SessionContext De(const char* etablissement, int structure) {
        qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(etablissement),
                                                                      QString::fromLatin1(kAgence), structure);
        s.anneeExercice = 2018;
        return s;
    }
    std::unique_ptr<TfrmParamEtabJumele> Ouvrir(const char* etablissement, int structure) {
        auto d = std::make_unique<TfrmParamEtabJumele>(*poste.dm, De(etablissement, structure), qor::fmReadWrite);
        d->show();
        return d;
    }
    static bool AFocus(const QWidget* w, const QWidget& d) {
        const QWidget* f = d.focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    static void Choisir(QComboBox* c, const QString& debut) { c->setCurrentIndex(c->findText(debut, Qt::MatchStartsWith)); }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(DialogueJumele, AMainBudgetTurnedAnnexLosesItsOwnTabsAndDirectDebits) {
    RegisterParameterWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(QStringLiteral("ActionParamEtabJumele")));
    auto d = Ouvrir(kCollege, 1);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Paramètres établissement jumelé"));
    EXPECT_EQ(d->pcParam->tabText(3), QStringLiteral("Prélèvements"));
    EXPECT_TRUE(d->rbBudgetPrincipal->isChecked());
    EXPECT_TRUE(d->rbBudgetPrincipal->isEnabled());
    EXPECT_TRUE(d->gbLiaison->isHidden());
    EXPECT_TRUE(d->chbSRH->isHidden());
    EXPECT_EQ(d->edNomComptable->text(), QStringLiteral("MME DUPONT"));
    EXPECT_FALSE(d->edNomComptable->isEnabled());
    const auto visible = [&](QWidget* t) { return d->pcParam->isTabVisible(d->pcParam->indexOf(t)); };
    EXPECT_TRUE(visible(d->tsCompteDepot));
    EXPECT_TRUE(visible(d->tsEncaissements));
    EXPECT_TRUE(visible(d->tsTelepaiement));
    EXPECT_TRUE(d->chbTresor->isChecked());
    EXPECT_EQ(d->ContexteAide(), 931);
    // Direct debit loaded: the single advance account chosen, the due date listed.
    EXPECT_TRUE(d->chbPrelevement->isChecked());
    EXPECT_EQ(d->cbComptePRLAV->currentText(), QStringLiteral("4191 - Compte 4191"));
    EXPECT_EQ(d->GrillVisuEcheancier->rowCount(), 1);

    d->rbBudgetAnnexe->click();
    EXPECT_FALSE(d->gbLiaison->isHidden());
    EXPECT_FALSE(visible(d->tsCompteDepot));
    EXPECT_FALSE(visible(d->tsEncaissements));
    EXPECT_FALSE(visible(d->tsPrelevement));
    EXPECT_FALSE(visible(d->tsTelepaiement));
    EXPECT_EQ(d->cbComptePRLAV->currentIndex(), -1);
    EXPECT_EQ(d->GrillVisuEcheancier->rowCount(), 0);
    EXPECT_TRUE(d->cbBudgetPrincipal->isEnabled());
    // Back to a main budget: its own deposit account again.
    d->rbBudgetPrincipal->click();
    EXPECT_TRUE(visible(d->tsCompteDepot));
    EXPECT_EQ(d->medRibTresor->text(), QStringLiteral("30002 00550 00000157845 52"));
    EXPECT_TRUE(boite.Messages().empty());
}

// A college that has recorded a payment has worked: its budget kind is locked when the dialog opens.
TEST_F(DialogueJumele, AnEstablishmentWithAPaymentCannotChangeItsBudgetKind) {
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (990901, '0750002B', 'M')");
    auto d = Ouvrir(kCollege, 1);
    const bool principal = d->rbBudgetPrincipal->isEnabled(), annexe = d->rbBudgetAnnexe->isEnabled();
    d.reset();
    Sql("DELETE FROM PAIEMENTS WHERE PAIEMENT_ID = 990901");
    EXPECT_FALSE(principal);
    EXPECT_FALSE(annexe);
}

TEST_F(DialogueJumele, TheCateringBoxNeedsAMainBudgetWithAnIcs) {
    auto d = Ouvrir("0750003S", 3);
    EXPECT_TRUE(d->rbBudgetAnnexe->isChecked());
    EXPECT_FALSE(d->gbLiaison->isHidden());
    ASSERT_FALSE(d->chbSRH->isHidden());
    EXPECT_EQ(d->cbBudgetPrincipal->currentIndex(), -1);
    d->chbSRH->click();
    EXPECT_FALSE(d->chbSRH->isChecked());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez au préalable choisir un budget principal."));
    // The college has no ICS: direct debit goes, the box stays ticked.
    Choisir(d->cbBudgetPrincipal, QStringLiteral("0750002B"));
    EXPECT_EQ(d->cbCompteTresorerie->currentText(), QStringLiteral("1851 - Compte 1851"));
    EXPECT_EQ(d->cbCompteSupport->currentText(), QStringLiteral("1852 - Compte 1852"));
    d->chbPrelevement->setChecked(true);
    d->chbSRH->click();
    EXPECT_TRUE(d->chbSRH->isChecked());
    EXPECT_FALSE(d->chbPrelevement->isChecked());
    EXPECT_EQ(boite.Last().text, QStringLiteral("L'ICS du budget principal n'a pas été renseigné. Vous devez le faire si vous "
                                                "désirez effectuer des prélèvements."));
}

// The link's checks in order: each case breaks one thing on the annex (or on an establishment
// whose number is not one of a main budget); the first failing one is told, focus on its field.
TEST_F(DialogueJumele, TheBudgetLinksChecksRunInOrder) {
    using D = TfrmParamEtabJumele;
    struct Cas {
        const char* nom;
        const char* etab;
        std::function<void(D&)> casser;
        const char* message;
        std::function<QWidget*(D&)> focus;
    };
    const auto principal = [](D& d) { Choisir(d.cbBudgetPrincipal, QStringLiteral("0750002B")); };
    const Cas cas[] = {
        {"a number that is not a main budget's", "07500X4P", [](D&) {},
         "Le numéro d'établissement correspond à un budget annexe.", [](D& d) -> QWidget* { return d.rbBudgetPrincipal; }},
        {"no main budget", "0750003S", [](D&) {}, "Vous devez saisir un budget principal.",
         [](D& d) -> QWidget* { return d.cbBudgetPrincipal; }},
        {"no treasury-operation account", "0750003S",
         [&](D& d) {
             principal(d);
             d.cbCompteTresorerie->setCurrentIndex(-1);
             d.cbCompteTresorerie->setEditText(QString());
         },
         "Vous devez saisir un compte d'opération de trésorerie.", [](D& d) -> QWidget* { return d.cbCompteTresorerie; }},
        {"a treasury-operation account not offered", "0750003S",
         [&](D& d) {
             principal(d);
             d.cbCompteTresorerie->setEditText(QStringLiteral("999"));
         },
         "Vous devez choisir un compte parmi ceux proposés.", [](D& d) -> QWidget* { return d.cbCompteTresorerie; }},
        {"another annex's SACD account", "0750003S",
         [&](D& d) {
             principal(d);
             Choisir(d.cbCompteTresorerie, QStringLiteral("1853"));
         },
         "Vous devez choisir un compte non utilisé.", [](D& d) -> QWidget* { return d.cbCompteTresorerie; }},
        {"no liaison account", "0750003S",
         [&](D& d) {
             principal(d);
             d.cbCompteSupport->setCurrentIndex(-1);
             d.cbCompteSupport->setEditText(QString());
         },
         "Vous devez saisir un compte de liaison avec l'établissement support.",
         [](D& d) -> QWidget* { return d.cbCompteSupport; }},
    };
    for (const Cas& c : cas) {
        boite.Clear();
        auto d = Ouvrir(c.etab, QString::fromLatin1(c.etab) == QLatin1String("0750003S") ? 3 : 1);
        c.casser(*d);
        EXPECT_FALSE(d->ControlerSaisie()) << c.nom;
        ASSERT_EQ(boite.Messages().size(), 1u) << c.nom;
        EXPECT_EQ(boite.Messages().front().text, QString::fromUtf8(c.message)) << c.nom;
        EXPECT_EQ(d->pcParam->currentWidget(), d->tsInfoGenerales) << c.nom;
        EXPECT_TRUE(AFocus(c.focus(*d), *d)) << c.nom;
    }
}

TEST_F(DialogueJumele, TheLinksConfirmationGoesBackOnYesAndSavesOnNo) {
    const QString question = QStringLiteral(
        "ATTENTION\rLes informations de liaisons avec le budget principal que vous avez saisies ne pourront plus être "
        "modifiées si les comptes concernés sont mouvementés.\rVoulez-vous modifier votre saisie?");
    auto d = Ouvrir("0750003S", 3);
    Choisir(d->cbBudgetPrincipal, QStringLiteral("0750002B"));
    boite.QueueAnswer(mrYes);
    d->btOKClick();
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text.toStdString(), question.toStdString());
    EXPECT_TRUE(AFocus(d->cbBudgetPrincipal, *d));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SACD_SANS_PJ"), 0);

    // From another tab it is not asked.
    boite.Clear();
    d->pcParam->setCurrentWidget(d->tsAutres);
    EXPECT_TRUE(d->ControlerSaisie());
    EXPECT_TRUE(boite.Messages().empty());

    d->pcParam->setCurrentWidget(d->tsInfoGenerales);
    boite.QueueAnswer(mrNo);
    d->btOKClick();
    EXPECT_EQ(d->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    EXPECT_EQ(Texte("SELECT CONCAT(ETABLISSEMENT_ID, '/', COMPTE_CG_ID, '/', COMPTE_LIAISON_ID) FROM SACD_SANS_PJ WHERE "
                    "SACD_ID = '0750003S'"),
              QStringLiteral("0750002B/990531/990532"));
}

TEST_F(DialogueJumele, AnAnnexMadeAMainBudgetStartsWithAnEmptyDepositAccount) {
    auto d = Ouvrir("0750003S", 3);
    ASSERT_TRUE(d->rbBudgetPrincipal->isEnabled());
    d->rbBudgetPrincipal->click();
    EXPECT_TRUE(d->pcParam->isTabVisible(d->pcParam->indexOf(d->tsCompteDepot)));
    EXPECT_TRUE(d->medRibTresor->text().trimmed().isEmpty());
    EXPECT_EQ(d->edTitulaire->text(), QStringLiteral("Agent comptable de 0750003S"));
    EXPECT_EQ(d->cbIntitule->currentIndex(), 0);
    EXPECT_TRUE(d->gbLiaison->isHidden());
    // Nothing typed: the RIB is asked for first.
    d->pcParam->setCurrentWidget(d->tsAutres);
    EXPECT_FALSE(d->ControlerSaisie());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Vous devez renseigner le RIB Trésor."));
    EXPECT_EQ(d->pcParam->currentWidget(), d->tsCompteDepot);
}

// The catering annex, linked through the dialog to the agency as its main budget, shares the agency's
// Treasury account. Made a main budget, it opens an account of its own, even with the agency's RIB
// typed again (the agency's may be shared); the agency's account keeps its holder, ICS and Banque de
// France codes.
TEST_F(DialogueJumele, AnAnnexOnTheAgencysAccountMadeAMainBudgetNeverRewritesIt) {
    Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, "
        "TITULAIRE, ICS, "
        "COMPENSATION_BDF, GUICHET_BDF, REMETTANT_BDF) VALUES (990120, '0750001A', '10071 75000 00001000123 "
        "02', 'T', "
        "990200, 'AGENT COMPTABLE AGENCE', 'FR12ZZZ654321', 'PARIS', '00123', '000456')");
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990120 WHERE ETABLISSEMENT_ID = '0750001A'");
    for (const auto& [id, numero, fonction] :
         {std::tuple{990536, "1854", "TRSRV"}, std::tuple{990537, "1855", "LIAET"}}) {
        Sql(QStringLiteral(
                "INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, 'T%2')")
                .arg(id)
                .arg(numero));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                .arg(id)
                .arg(fonction));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, "
                           "COMPTE_REFERENCE_ID) "
                           "VALUES (%1, '0750001A', '%2', 'Compte %2', %1)")
                .arg(id)
                .arg(numero));
    }
    const QString agence = QStringLiteral(
        "SELECT CONCAT_WS('/', RIB, TITULAIRE, ICS, COMPENSATION_BDF, GUICHET_BDF, REMETTANT_BDF) FROM "
        "COMPTES_DEPOTS "
        "WHERE COMPTE_DEPOT_ID = 990120");
    const QString avant = Texte(agence);
    {
        auto d = Ouvrir("0750003S", 3);
        Choisir(d->cbBudgetPrincipal, QStringLiteral("0750001A"));
        boite.QueueAnswer(mrNo);
        d->btOKClick();
        ASSERT_EQ(d->result(), QDialog::Accepted)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    }
    ASSERT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'"),
              990120);

    auto d = Ouvrir("0750003S", 3);
    d->rbBudgetPrincipal->click();
    Choisir(d->cbIntitule, QStringLiteral("DRFIP PARIS"));
    d->medRibTresor->setText(QStringLiteral("10071 75000 00001000123 02"));
    boite.Clear();
    d->btOKClick();
    ASSERT_EQ(d->result(), QDialog::Accepted)
        << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    // The agency's RIB typed again: the main budget has its own row of it; the agency's is untouched.
    EXPECT_EQ(Texte(agence), avant);
    EXPECT_NE(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'"), 990120);
    EXPECT_EQ(Texte("SELECT CONCAT_WS('/', D.RIB, D.TITULAIRE, E.TYPE_STRUCTURE) FROM ETABLISSEMENTS E JOIN "
                    "COMPTES_DEPOTS "
                    "D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = '0750003S'"),
              QStringLiteral("10071750000000100012302/Agent comptable de 0750003S/1"));
    EXPECT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              990120);
}

// Two workstations open the annex's parameters; A saves first. B's save, whatever of the record A
// changed (its link with its main budget, its row), is refused with message 240 and writes nothing,
// B's dialog staying open with what was typed; B opens the dialog again and its save goes through.
TEST_F(DialogueJumele, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    Poste posteB;
    const auto ouvrir = [&](Poste& p) {
        auto d = std::make_unique<TfrmParamEtabJumele>(*p.dm, De("0750003S", 3), qor::fmReadWrite);
        d->show();
        return d;
    };
    // Every save of an annex asks whether its link is right: No saves it.
    const auto valider = [&](TfrmParamEtabJumele& d) {
        boite.Clear();
        boite.QueueAnswer(mrNo);
        d.btOKClick();
    };
    using D = TfrmParamEtabJumele;
    const struct {
        const char* quoi;
        std::function<void(D&)> changer;
        const char* lecture;
        const char* attendu;
    } cas[] = {
        {"its link with its main budget, made", [](D& d) { Choisir(d.cbBudgetPrincipal, QStringLiteral("0750002B")); },
         "SELECT CONCAT(S.ETABLISSEMENT_ID, '/', S.COMPTE_CG_ID, '/', U.SUPPORT_ID) FROM SACD_SANS_PJ S JOIN SACD_SUPPORTS U "
         "ON U.SACD_ID = S.SACD_ID WHERE S.SACD_ID = '0750003S'",
         "0750002B/990531/0750002B"},
        {"its name", [](D& d) { d.edPatronyme->setText(QStringLiteral("SRH DE A")); },
         "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'", "SRH DE A"},
        {"its manager", [](D& d) { d.EdGestionnaire->setText(QStringLiteral("M. GESTION")); },
         "SELECT GESTIONNAIRE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'", "M. GESTION"},
    };
    int n = 0;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        const QString telephone = QStringLiteral("01020304%1").arg(++n, 2, 10, QLatin1Char('0'));
        auto a = ouvrir(poste);
        auto b = ouvrir(posteB);
        k.changer(*a);
        valider(*a);
        ASSERT_EQ(a->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        Choisir(b->cbBudgetPrincipal, QStringLiteral("0750002B"));
        b->edTelephone->setText(telephone);
        valider(*b);
        EXPECT_NE(b->result(), QDialog::Accepted);
        ASSERT_FALSE(boite.Messages().empty());
        EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("modifiées par un autre utilisateur"))) << boite.Last().text.toStdString();
        EXPECT_EQ(b->edTelephone->text(), telephone);
        EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
        EXPECT_NE(Texte("SELECT TELEPHONE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'"), telephone);

        // Opened again, B sees A's change and saves over it.
        b = ouvrir(posteB);
        b->edTelephone->setText(telephone);
        valider(*b);
        EXPECT_EQ(b->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        EXPECT_EQ(Texte("SELECT TELEPHONE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'"), telephone);
        EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
    }
}

}  // namespace
