// The reminders and litigation wizard: its pages in order (the template page only for a friendly
// reminder), the criteria that list nothing (message 350), a closed preview that records nothing and a
// printed one that records each receivable's step; for an authorisation, a receivable without notice
// is kept only once its date of sending is entered, never after the working date (message 351).
#include <gtest/gtest.h>

#include <QApplication>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/ui/reminders_wizard.h"
#include "platform/report/document.h"

using namespace receivables_test;
using namespace qor::ledrin::reminders;
using qor::Currency;

namespace {

void app() { qor::testing::EnsureApplication("test_reminders_wizard"); }

class Assistant : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        comptes = PreparerBase();
        for (int e = 1; e <= 5; ++e)
            Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (%1, 'Etape %1')").arg(e));
        // The college's deposit account, the debtors' payee, kept by the Treasury.
        Sql(QStringLiteral(
            "INSERT IGNORE INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE) VALUES (990060, 'DRFIP PARIS')"));
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990050"));
        Sql(QStringLiteral(
            "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TITULAIRE, "
            "TENEUR_ID) "
            "VALUES (990050, '0750002B', '10071750000000100001122', 'T', 'COLLEGE VOLTAIRE', 990060)"));
        Sql(QStringLiteral(
            "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990050 WHERE ETABLISSEMENT_ID = '0750002B'"));
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override { qor::SetDmMain(nullptr); }
    // The kind's documents printed through the wizard for every receivable listed: the pages'
    // texts, empty when no preview opened.
    QString imprimer(QRadioButton* TfrmAssistEditRelancesContentieux::*genre) {
        auto w = assistant();
        std::vector<int> pages;
        jusquAuxCriteres(*w, (*w).*genre, pages);
        w->btNextClick();
        w->lvCreances->selectAll();
        w->btNextClick();
        QString texte;
        w->SetApercu([&](qor::report::Report& r) {
            texte = r.render()->textDump();
            return true;
        });
        w->btEndClick();
        resultat = w->lbResultat->text();
        return texte;
    }
    QString resultat;
    std::int64_t creance(const char* reference, const char* date) {
        qor::ledrin::receivables::TdmCreances dm(*poste.dm, College());
        qor::ledrin::receivables::SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.origine = QStringLiteral("2");
        s.compteId = comptes.divers;
        s.montant = Currency::fromUnits(100);
        s.reference = QString::fromLatin1(reference);
        s.debiteur = QStringLiteral("M. MARTIN");
        const auto id = dm.CreerCreance(s);
        Sql(QStringLiteral("UPDATE CREANCES SET DATE_CREANCE = '%1' WHERE CREANCE_ID = %2").arg(QString::fromLatin1(date)).arg(id));
        return id;
    }
    void etape(std::int64_t id, int e) {
        Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                           "DATE_EDITION) VALUES (%1, %1, %2, '2018-05-02')").arg(id).arg(e));
    }
    std::unique_ptr<TfrmAssistEditRelancesContentieux> assistant() {
        return std::make_unique<TfrmAssistEditRelancesContentieux>(*poste.dm, College(),
                                                                   QStringList{QString::fromLatin1(kCollege)});
    }
    // From the first page to the criteria, the kind chosen; the criteria filled.
    void jusquAuxCriteres(TfrmAssistEditRelancesContentieux& w, QRadioButton* genre, std::vector<int>& pages) {
        genre->setChecked(true);
        for (int i = 0; i < 6 && w.pcReception->currentIndex() != TfrmAssistEditRelancesContentieux::pCriteres; ++i) {
            w.btNextClick();
            pages.push_back(w.pcReception->currentIndex());
        }
        w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findText(QStringLiteral("0750002B - COLLEGE VOLTAIRE")));
        w.cbOrigine->setCurrentIndex(w.cbOrigine->findText(QStringLiteral("Recette")));
        w.cbCompte->setCurrentIndex(w.cbCompte->findText(QStringLiteral("41192 - Compte 41192")));
        w.deDebut->setDate(QDate(2018, 1, 1));
        w.deFin->setDate(QDate(2018, 6, 30));
    }
    long long etapes(int e) { return Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = %1").arg(e)); }
    Comptes comptes;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(Assistant, AFriendlyReminderIsRecordedOnlyOncePrinted) {
    creance("A", "2018-03-01");
    creance("B", "2018-03-02");
    auto w = assistant();
    std::vector<int> pages;
    jusquAuxCriteres(*w, w->rbRelance, pages);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));  // the template page for a friendly reminder
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pCreances);
    ASSERT_EQ(w->lvCreances->rowCount(), 2);
    EXPECT_EQ(w->lvCreances->item(0, 0)->text(), QStringLiteral("A"));
    w->btNextClick();  // nothing selected: the page stays
    EXPECT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pCreances);
    w->lvCreances->selectAll();
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pConfirmation);

    int apercus = 0;
    w->SetApercu([&](qor::report::Report&) { ++apercus; return false; });
    w->btEndClick();
    EXPECT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pResultat);
    EXPECT_EQ(w->lbResultat->text(), QString::fromUtf8("L'édition ne s'est pas effectuée."));
    EXPECT_EQ(etapes(1), 0);

    auto w2 = assistant();
    jusquAuxCriteres(*w2, w2->rbRelance, pages);
    w2->btNextClick();
    w2->lvCreances->selectAll();
    w2->btNextClick();
    w2->SetApercu([&](qor::report::Report&) { ++apercus; return true; });
    w2->btEndClick();
    EXPECT_EQ(w2->lbResultat->text(), QString::fromUtf8("L'édition est correctement effectuée"));
    EXPECT_EQ(apercus, 2);
    EXPECT_EQ(etapes(1), 2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE LETTRE_RELANCE_ID IS NOT NULL")), 2);

    // Nothing left to remind: message 350, the criteria page stays.
    auto w3 = assistant();
    jusquAuxCriteres(*w3, w3->rbRelance, pages);
    w3->btNextClick();
    EXPECT_EQ(w3->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pCriteres);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(350));
}

TEST_F(Assistant, AnAuthorisationNeedsANoticeSentFirst) {
    const auto sansAvis = creance("SANS AVIS", "2018-03-01");
    const auto avise = creance("AVISEE", "2018-03-02");
    etape(avise, 2);
    auto w = assistant();
    std::vector<int> pages;
    jusquAuxCriteres(*w, w->rbAutorisation, pages);
    EXPECT_EQ(pages, (std::vector<int>{1, 3, 4}));  // no template page
    w->btNextClick();
    ASSERT_EQ(w->lvCreances->rowCount(), 2);
    // The due date is read whole, its year too.
    EXPECT_EQ(w->lvCreances->item(0, 1)->text().size(), 10);
    EXPECT_GE(w->lvCreances->columnWidth(1), w->lvCreances->fontMetrics().horizontalAdvance(w->lvCreances->item(0, 1)->text()) + 8);
    const int ligneSansAvis = w->lvCreances->item(0, 0)->text() == QStringLiteral("SANS AVIS") ? 0 : 1;
    w->lvCreances->selectAll();
    w->btNextClick();  // a receivable at step 0 cannot be kept
    EXPECT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pCreances);

    w->lvCreances->setCurrentCell(1 - ligneSansAvis, 0);
    EXPECT_FALSE(w->ModifierPossible());  // a notice printed: no date of sending to enter
    w->lvCreances->setCurrentCell(ligneSansAvis, 0);
    ASSERT_TRUE(w->ModifierPossible());
    // A date after the working date is refused, the dialog stays; the working date is kept.
    w->SetExecuteur([&](TfrmDetailEnvoiAvis& f) {
        // A date entered for the first time: the dialog is in creation, its establishment read whole.
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Création envoi de l'avis avant poursuite hors QOR"));
        f.adjustSize();
        EXPECT_EQ(f.edEtablissement->text(), QStringLiteral("0750002B - COLLEGE VOLTAIRE"));
        EXPECT_GE(f.edEtablissement->width(), f.edEtablissement->fontMetrics().horizontalAdvance(f.edEtablissement->text()) + 12);
        EXPECT_EQ(f.deEnvoi->date(), QDate(2018, 6, 15));
        f.deEnvoi->setMaximumDate(QDate(2018, 12, 31));
        f.deEnvoi->setDate(QDate(2018, 6, 16));
        EXPECT_FALSE(f.btOkClick());
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(351));
        EXPECT_EQ(etapes(3), 0);
        f.deEnvoi->setDate(QDate(2018, 6, 10));
        return f.btOkClick() ? QDialog::Accepted : QDialog::Rejected;
    });
    w->Modifier();
    EXPECT_EQ(etapes(3), 1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_EDITION FROM EDITIONS_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = 3 AND "
                                   "CREANCE_ID = %1").arg(sansAvis)),
              QStringLiteral("2018-06-10"));
    EXPECT_EQ(w->lvCreances->item(ligneSansAvis, 4)->text(), QStringLiteral("3"));
    EXPECT_EQ(w->lvCreances->item(ligneSansAvis, 3)->text(), QStringLiteral("10/06/2018"));
    w->lvCreances->selectAll();
    w->btNextClick();
    EXPECT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pConfirmation);
    w->SetApercu([](qor::report::Report&) { return true; });
    w->btEndClick();
    EXPECT_EQ(etapes(4), 2);
}

// "Suivant" is enabled only when its page may be left: the three criteria chosen, then a selection the
// kind accepts; the list's pop-up shows a receivable read only and selects every line, and a right
// click narrows the selection to the line under the mouse first.
TEST_F(Assistant, NextAndTheListsMenuFollowTheCriteriaAndTheSelection) {
    creance("SANS AVIS", "2018-03-01");
    etape(creance("AVISEE", "2018-03-02"), 2);
    auto w = assistant();
    w->rbAutorisation->setChecked(true);
    while (w->pcReception->currentIndex() != TfrmAssistEditRelancesContentieux::pCriteres) w->btNextClick();
    EXPECT_FALSE(w->btNext->isEnabled());
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findText(QStringLiteral("0750002B - COLLEGE VOLTAIRE")));
    w->cbOrigine->setCurrentIndex(w->cbOrigine->findText(QStringLiteral("Recette")));
    EXPECT_FALSE(w->btNext->isEnabled());  // no liaison account yet
    w->cbCompte->setCurrentIndex(w->cbCompte->findText(QStringLiteral("41192 - Compte 41192")));
    EXPECT_TRUE(w->btNext->isEnabled());
    w->deDebut->setDate(QDate(2018, 1, 1));
    w->deFin->setDate(QDate(2018, 6, 30));
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pCreances);
    ASSERT_EQ(w->lvCreances->rowCount(), 2);
    EXPECT_FALSE(w->btNext->isEnabled());  // nothing selected
    const int sansAvis = w->lvCreances->item(0, 0)->text() == QStringLiteral("SANS AVIS") ? 0 : 1;

    w->acSelectionnerTout->trigger();
    EXPECT_EQ(w->LignesChoisies().size(), 2u);
    EXPECT_FALSE(w->btNext->isEnabled());  // a receivable without notice among them

    // A right click on the notified line keeps it alone: the page may be left.
    const QRect ligne = w->lvCreances->visualItemRect(w->lvCreances->item(1 - sansAvis, 0));
    emit w->lvCreances->customContextMenuRequested(ligne.center());
    w->pmCreances->close();
    ASSERT_EQ(w->LignesChoisies().size(), 1u);
    EXPECT_EQ(w->LignesChoisies().front().impression.reference, QStringLiteral("AVISEE"));
    EXPECT_TRUE(w->btNext->isEnabled());
    EXPECT_FALSE(w->acModifier->isEnabled());  // a notice printed: no date of sending
    EXPECT_TRUE(w->acVisualiser->isEnabled());

    QString vue;
    bool lectureSeule = false;
    w->SetVisualiseur([&](qor::ledrin::receivables::TfrmDetailCreance& f) {
        vue = f.edReference->text();
        lectureSeule = f.edReference->isReadOnly() || !f.edReference->isEnabled();
        return QDialog::Rejected;
    });
    w->acVisualiser->trigger();
    EXPECT_EQ(vue, QStringLiteral("AVISEE"));
    EXPECT_TRUE(lectureSeule);
}

// The letters print the receivable as it is when printed: a debtor renamed by another workstation
// after the list was built prints under his new name.
TEST_F(Assistant, TheLettersReadTheReceivablesAgainBeforePrinting) {
    const auto id = creance("A", "2018-03-01");
    auto w = assistant();
    std::vector<int> pages;
    jusquAuxCriteres(*w, w->rbRelance, pages);
    w->btNextClick();
    ASSERT_EQ(w->lvCreances->rowCount(), 1);
    w->lvCreances->selectAll();
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pConfirmation);

    Poste autre;
    qor::ledrin::receivables::TdmCreances dm(*autre.dm, College());
    const auto charge = dm.RechercheCreance(id, 1, false);
    ASSERT_TRUE(charge.has_value());
    qor::ledrin::receivables::SaisieCreance s;
    s.etablissementId = QString::fromLatin1(kCollege);
    s.origine = QStringLiteral("2");
    s.compteId = comptes.divers;
    s.montant = Currency::fromUnits(100);
    s.reference = QStringLiteral("A");
    s.debiteur = QStringLiteral("MME DURAND");
    ASSERT_TRUE(dm.ModifierCreance(*charge, s));

    QString texte;
    w->SetApercu([&](qor::report::Report& r) {
        texte = r.render()->textDump();
        return true;
    });
    w->btEndClick();
    EXPECT_TRUE(texte.contains(QStringLiteral("MME DURAND"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("M. MARTIN"))) << texte.toStdString();
    EXPECT_EQ(etapes(1), 1);
}

// The end date starts no earlier than the working date; moving the start date back moves that
// bound to the day before it, so a selection may end before the working date.
TEST_F(Assistant, TheEndDateFollowsTheStartDate) {
    auto w = assistant();
    w->deFin->setDate(QDate(2018, 5, 1));
    EXPECT_EQ(w->deFin->date(), QDate(2018, 6, 15));
    w->deDebut->setDate(QDate(2018, 1, 1));
    w->deFin->setDate(QDate(2018, 3, 31));
    EXPECT_EQ(w->deFin->date(), QDate(2018, 3, 31));
    w->deFin->setDate(QDate(2017, 12, 1));
    EXPECT_EQ(w->deFin->date(), QDate(2017, 12, 31));
}

TEST_F(Assistant, TheTemplatesListIsTitled) {
    auto w = assistant();
    w->btNextClick();
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pModele);
    auto* titre = w->findChild<QLabel*>(QStringLiteral("lbTitreModeles"));
    ASSERT_NE(titre, nullptr);
    EXPECT_EQ(titre->text(), QString::fromUtf8("Modèles"));
}

// The letters tell the debtors to pay the deposit account's holder, the college, at the Treasury its
// keeper; the bailiff's letter to the debtor is dated and signed by the accounting officer. Without a
// deposit account nothing prints and nothing is recorded.
TEST_F(Assistant, TheLettersNameTheAccountHolderAndNeedADepositAccount) {
    const auto id = creance("A", "2018-03-01");
    const QString lettre = imprimer(&TfrmAssistEditRelancesContentieux::rbRelance);
    EXPECT_EQ(resultat, QString::fromUtf8("L'édition est correctement effectuée"));
    for (const char* attendu : {"2 - Par virement au compte Trésor : COLLEGE VOLTAIRE - DRFIP PARIS",
                                "3 - Par remise de chèque libellé à l'ordre de COLLEGE VOLTAIRE"})
        EXPECT_TRUE(lettre.contains(QString::fromUtf8(attendu))) << attendu << "\n" << lettre.toStdString();

    etape(id, 4);
    const QString huissier = imprimer(&TfrmAssistEditRelancesContentieux::rbPoursuite);
    ASSERT_EQ(resultat, QString::fromUtf8("L'édition est correctement effectuée"));
    const qsizetype debiteur = huissier.indexOf(QStringLiteral("Référence : Avis avant poursuite du "));
    ASSERT_GE(debiteur, 0) << huissier.toStdString();
    // The debtor's letter: its page, from its header to its reference line.
    const qsizetype page = huissier.lastIndexOf(QStringLiteral("Agence comptable : "), debiteur);
    const QString lettreDebiteur = huissier.mid(page, debiteur - page);
    for (const char* attendu : {"PARIS Le 15/06/2018", "L'Agent comptable", "à", "M. MARTIN"})
        EXPECT_TRUE(lettreDebiteur.contains(QString::fromUtf8(attendu))) << attendu << "\n"
                                                                         << lettreDebiteur.toStdString();

    Sql(QStringLiteral(
        "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID = '0750002B'"));
    creance("B", "2018-03-02");
    const long long avant = Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX"));
    EXPECT_EQ(imprimer(&TfrmAssistEditRelancesContentieux::rbRelance), QString());
    EXPECT_EQ(resultat, QString::fromUtf8("L'édition ne s'est pas effectuée."));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX")), avant);
    // The user is told why.
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("L'établissement n'a pas de compte de dépôt : les documents ne "
                                                   "peuvent pas indiquer aux débiteurs le compte à payer."));
}

// A receivable cancelled on another workstation after the list was built gets no letter, and no
// step is recorded for it; the others are reminded.
TEST_F(Assistant, AReceivableCancelledMeanwhileIsNotReminded) {
    const auto gardee = creance("A", "2018-03-01");
    const auto annulee = creance("B", "2018-03-02");
    auto w = assistant();
    std::vector<int> pages;
    jusquAuxCriteres(*w, w->rbRelance, pages);
    w->btNextClick();
    ASSERT_EQ(w->lvCreances->rowCount(), 2);
    w->lvCreances->selectAll();
    w->btNextClick();
    ASSERT_EQ(w->pcReception->currentIndex(), TfrmAssistEditRelancesContentieux::pConfirmation);

    Poste autre;
    qor::ledrin::receivables::TdmCreances dm(*autre.dm, College());
    ASSERT_TRUE(dm.AnnulerCreance(annulee, dm.RechercheCreance(annulee, 1, false)->versionId));

    QString texte;
    w->SetApercu([&](qor::report::Report& r) {
        texte = r.render()->textDump();
        return true;
    });
    w->btEndClick();
    EXPECT_EQ(w->lbResultat->text(), QString::fromUtf8("L'édition est correctement effectuée"));
    EXPECT_EQ(texte.count(QString::fromUtf8("Par remise de chèque")), 1) << texte.toStdString();
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CREANCE_ID) FROM EDITIONS_CONTENTIEUX")), QString::number(gardee));
}

// The recording meets a refusal of the server after the letters were printed: the user is told in the
// program's words (message 396), never the server's; the cause is logged and no step is recorded.
TEST_F(Assistant, AFailedRunIsToldInTheProgramsWordsAndRecordsNothing) {
    creance("A", "2018-03-01");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_EDITION BEFORE INSERT ON EDITIONS_CONTENTIEUX FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
    struct Fin {
        std::unique_ptr<qor::db::Connection>& admin;
        ~Fin() { admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_EDITION")); }
    } fin{admin};
    poste.log.clear();
    boite.Clear();
    const QString texte = imprimer(&TfrmAssistEditRelancesContentieux::rbRelance);
    EXPECT_FALSE(texte.isEmpty());
    EXPECT_EQ(resultat, QString::fromUtf8("L'édition a échoué."));
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(396));
    for (const auto& m : boite.Messages()) EXPECT_FALSE(m.text.contains(QStringLiteral("refus du serveur"))) << m.text.toStdString();
    bool journalise = false;
    for (const auto& l : poste.log)
        journalise |= l.tag == QStringLiteral("frmAssistEditRelancesContentieux.executer") &&
                      l.texte.startsWith(poste.dm->GetMessageTexte(396)) && l.texte.contains(QStringLiteral("refus du serveur"));
    EXPECT_TRUE(journalise);
    EXPECT_EQ(etapes(1), 0);
}
