// The handover parameters dialog and the minutes' validation wizard driven headless: the opening
// checks in their order, each refusal of the dialog on its tab and field with nothing stored, the
// hour and minute fields, a declaration saved, read-only access changing nothing; the wizard refused
// while the minutes are not printed, and a validation through its pages.
#include <QTest>

#include "ledrin/closing/handover/ui/handover_openers.h"
#include "ledrin/closing/handover/ui/minutes_wizard.h"
#include "ledrin/closing/handover/ui/parameters_dialog.h"
#include "ledrin/closing/handover/ui/tests/support_windows.h"

using namespace handover_test;
using namespace qor::ledrin::handover;

namespace {

// Remplir gives every checked field an acceptable value and Dialogue opens the window at an access
// level, so a test only has to spoil or change one thing to see its effect.
class Parametres : public Fenetres {
  protected:
    // Every field a check looks at, as a user types them.
    static void Remplir(TfrmParamPassation& d) {
        // This date must stay on or after the working date: one of the refusals below is produced
        // just by moving it back to 14 June.
        d.dtpDATE_REMISE_SERVICE->setDate(QDate(2018, 6, 20));
        d.edHeure->setText(QStringLiteral("9"));
        d.edMinute->setText(QStringLiteral("30"));
        d.dtpDATE_JUSTIF_INVENTAIRE->setDate(QDate(2018, 6, 20));
        d.dtpDATE_DEV_CPT_TITRES->setDate(QDate(2018, 6, 20));
        d.edCOMPTABLE_ENTRANT->setText(QStringLiteral("MME ENTRANTE"));
        d.edGRADE_ENTRANT->setText(QStringLiteral("AAE"));
        d.edGestionnaire->setText(QStringLiteral("M. GESTION"));
        d.edRepresentant_TPG->setText(QStringLiteral("M. TPG"));
        d.edGrade_Sortant->setText(QStringLiteral("APAE"));
        d.edNo_AFCM->setText(QStringLiteral("A-123"));
        d.dtpDate_AFCM->setDate(QDate(2018, 1, 10));
        // The year has to be no later than the exercise. 2016 passes, while 2019 in a field of the
        // same kind is refused below.
        d.edAnnee_Academie->setText(QStringLiteral("2016"));
    }
    // Level 1 or lower opens the form for viewing, higher levels in the standard mode. The level
    // and the mode are applied before initialiser() runs, and the caller owns the dialog.
    std::unique_ptr<TfrmParamPassation> Dialogue(int niveau = 3) {
        auto d = std::make_unique<TfrmParamPassation>();
        d->SetNiveauAcces(niveau);
        d->SetFormAcces(niveau <= 1 ? qor::fmVisualisation : qor::fmStandard);
        d->AppliquerFormAcces();
        d->initialiser();
        // show() returns at once, where a modal run would block the test. The window also has to
        // be shown for the later isVisible() checks to mean that it was closed or kept open.
        d->show();
        return d;
    }
};

TEST_F(Parametres, OpeningChecksInTheirOrder) {
    // Each case is one optional row to insert and the message number expected back, 0 meaning that
    // the dialog may open.
    struct Cas {
        const char* nom;
        const char* sql;
        int message;
    };
    const Cas cas[] = {
        {"nothing in the way", "", 0},
        {"a general draft", "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS) VALUES (990900, '0750002B', 'G')",
         495},
        {"an inactive draft", "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS) VALUES (990900, '0750002B', 'I')",
         496},
        {"another's opening", "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (1, '0750003S', 'O')",
         517},
        {"another's change of map", "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (1, '0750003S', 'A')",
         522},
        {"its own validated, group open",
         "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE) VALUES (1, '0750002B', 'C', 'O')", 519},
        {"its own closed with its group",
         "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE, PASS_GRP_TERM) VALUES (1, '0750002B', "
         "'C', 'O', 'O')",
         0},
    };
    for (const Cas& c : cas) {
        // Each case starts without handovers and without draft 990900, so a row left by the case
        // before cannot decide its result. It also lets the cases reuse the same keys.
        Sql("DELETE FROM PASSATIONS");
        Sql("DELETE FROM ECRITURES WHERE ECRITURE_ID = 990900");
        // The test reads the first character, so a case without a statement needs an empty string
        // and not a null pointer.
        if (*c.sql) Sql(QString::fromUtf8(c.sql));
        // A missing label has refusals of its own, 689 and 690 below, so both are filled here to
        // leave the inserted row as the only possible obstacle.
        etablissement.LIB_MINISTERE = QStringLiteral("EDUCATION NATIONALE");
        etablissement.LIB_ACADEMIE = QStringLiteral("PARIS");
        EXPECT_EQ(ControlerOuvertureParametres(*poste.dm, etablissement), c.message) << c.nom;
    }
    Sql("DELETE FROM ECRITURES WHERE ECRITURE_ID = 990900");
    Sql("DELETE FROM PASSATIONS");
    // The agency's labels, then the collectivity of an establishment keeping its budget here.
    etablissement.LIB_MINISTERE.clear();
    // From here each step repairs the label just refused and spoils the next one, which walks
    // through 689, 690 and 691 before ending on 0. The order of the assignments therefore matters.
    EXPECT_EQ(ControlerOuvertureParametres(*poste.dm, etablissement), 689);
    etablissement.LIB_MINISTERE = QStringLiteral("EDUCATION NATIONALE");
    // A label holding only a blank is refused like a missing one.
    etablissement.LIB_ACADEMIE = QStringLiteral(" ");
    EXPECT_EQ(ControlerOuvertureParametres(*poste.dm, etablissement), 690);
    etablissement.LIB_ACADEMIE = QStringLiteral("PARIS");
    etablissement.COMPTA_BUD = QLatin1Char('O');
    etablissement.LIB_COLLECTIVITE.clear();
    EXPECT_EQ(ControlerOuvertureParametres(*poste.dm, etablissement), 691);
    etablissement.LIB_COLLECTIVITE = QStringLiteral("REGION");
    EXPECT_EQ(ControlerOuvertureParametres(*poste.dm, etablissement), 0);
}

TEST_F(Parametres, EachRefusalShowsItsTabAndFieldAndStoresNothing) {
    // `changer` spoils a valid form, `autres` tells whether the faulty field is on tsAutres rather
    // than tsGeneral, and `champ` finds that field. Both are functions because each case has a new
    // dialog, whose widgets do not exist yet when the table is built.
    struct Cas {
        const char* nom;
        std::function<void(TfrmParamPassation&)> changer;
        const char* message;
        bool autres;
        std::function<QWidget*(TfrmParamPassation&)> champ;
    };
    const Cas cas[] = {
        {"no hour", [](TfrmParamPassation& d) { d.edHeure->clear(); }, "Vous devez renseigner l'heure de la passation.",
         false, [](TfrmParamPassation& d) { return d.edHeure; }},
        {"no representative", [](TfrmParamPassation& d) { d.edRepresentant_TPG->clear(); },
         "Vous devez renseigner le nom du représentant du TPG.", false,
         [](TfrmParamPassation& d) { return d.edRepresentant_TPG; }},
        {"a handover before the working date",
         [](TfrmParamPassation& d) { d.dtpDATE_REMISE_SERVICE->setDate(QDate(2018, 6, 14)); },
         "La date de remise de service doit être postérieure ou égale à la date de travail.", false,
         [](TfrmParamPassation& d) { return d.dtpDATE_REMISE_SERVICE; }},
        {"year 1899", [](TfrmParamPassation& d) { d.edAnnee_Juge->setText(QStringLiteral("1899")); },
         "La date saisie n'est pas valide.", true, [](TfrmParamPassation& d) { return d.edAnnee_Juge; }},
        {"a year after the exercise", [](TfrmParamPassation& d) { d.edAnnee_Collectivite->setText(QStringLiteral("2019")); },
         "Les années de présentation des comptes financiers doivent être antérieures ou égales à l'exercice traité.", true,
         [](TfrmParamPassation& d) { return d.edAnnee_Collectivite; }},
        {"a slip without its mandate", [](TfrmParamPassation& d) { d.edDerniers[1]->setText(QStringLiteral("5")); },
         "Le numéro de bordereau ne peut pas être supérieur au numéro de cette nature.", true,
         [](TfrmParamPassation& d) { return d.edDerniers[1]; }},
    };
    for (const Cas& c : cas) {
        boite.Clear();
        // A new dialog for each case keeps the wrong value of one from causing the refusal of the
        // next.
        auto d = Dialogue();
        Remplir(*d);
        // The tab that does not hold the faulty field is put in front first. Without this the tab
        // check below could pass although the refusal never changed the page.
        d->PageControlPassation->setCurrentWidget(c.autres ? d->tsGeneral : d->tsAutres);
        // The change comes after Remplir, which would otherwise write a good value back over it.
        c.changer(*d);
        d->btOk->click();
        EXPECT_TRUE(d->isVisible()) << c.nom;
        // An ASSERT, because Last() below needs at least one message to read.
        ASSERT_FALSE(boite.Messages().empty()) << c.nom;
        EXPECT_EQ(boite.Last().text, QString::fromUtf8(c.message)) << c.nom;
        EXPECT_EQ(d->PageControlPassation->currentWidget(), c.autres ? d->tsAutres : d->tsGeneral) << c.nom;
        // The application has a focus widget only while one of its windows is active, which a
        // headless run does not guarantee. The dialog's own focusWidget() still remembers the
        // child that was last given the focus, so either answer is accepted.
        EXPECT_EQ(QApplication::focusWidget() == c.champ(*d) || d->focusWidget() == c.champ(*d), true) << c.nom;
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PASSATIONS"), 0) << c.nom;
    }
}

TEST_F(Parametres, HourAndMinuteFields) {
    auto d = Dialogue();
    // `champ` is a pointer to member: the table names the field and the loop applies it to the one
    // dialog shared by the rows. `ensuite` is the text expected in the field after the exit
    // handler.
    struct Cas {
        QLineEdit* TfrmParamPassation::*champ;
        const char* texte;
        bool accepte;
        const char* ensuite;
        bool message;
    };
    // A refused entry stays as typed, so 25 is still there to be corrected. An accepted minute is
    // padded to two digits: 5 becomes 05, while 45 is left alone.
    const Cas cas[] = {{&TfrmParamPassation::edHeure, "25", false, "25", true},
                       {&TfrmParamPassation::edHeure, "", false, "", true},
                       {&TfrmParamPassation::edHeure, "23", true, "23", false},
                       {&TfrmParamPassation::edMinute, "60", false, "60", true},
                       {&TfrmParamPassation::edMinute, "5", true, "05", false},
                       {&TfrmParamPassation::edMinute, "45", true, "45", false}};
    for (const Cas& c : cas) {
        boite.Clear();
        QLineEdit* e = (*d).*c.champ;
        e->setText(QString::fromLatin1(c.texte));
        // setText() does not move the focus, so the exit handler that goes with the field is
        // called directly.
        const bool ok = e == d->edHeure ? d->edHeureExit() : d->edMinuteExit();
        EXPECT_EQ(ok, c.accepte) << c.texte;
        EXPECT_EQ(e->text(), QString::fromLatin1(c.ensuite)) << c.texte;
        EXPECT_EQ(!boite.Messages().empty(), c.message) << c.texte;
        if (c.message) {
            EXPECT_EQ(boite.Last().text, "L'heure que vous avez saisie n'est pas valide.");
        }
    }
}

TEST_F(Parametres, ADeclarationIsSavedAndReadOnlyChangesNothing) {
    {
        // The inner block destroys this dialog before the tables are read and a second one is
        // opened, so what comes back later can only come from what was stored.
        auto d = Dialogue();
        EXPECT_EQ(d->edEtablissement->text(), "0750002B - COLLEGE VOLTAIRE");
        EXPECT_TRUE(d->rbChangementAgent->isChecked());
        EXPECT_EQ(d->HelpContext(), 940);
        Remplir(*d);
        d->rbChangementCarte->setChecked(true);
        d->btOk->click();
        // On failure the texts of the message boxes are printed, which tells which check refused
        // the form.
        EXPECT_FALSE(d->isVisible()) << Textes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d->result(), qor::mrOk);
    }
    // The three inputs 20 June, 9 and 30 end up in one column as 2018-06-20 09:30:00, and the
    // change of map is stored as motive A. CONCAT_WS skips nulls, so a column left null would
    // shorten the string and fail the comparison.
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, COMPTABLE_ENTRANT, ANNEE_ACADEMIE, "
                    "VALIDEE) FROM PASSATIONS"),
              "0750002B,A,2018-06-20 09:30:00,MME ENTRANTE,2016,N");
    // The representative and the AFCM number are stored on the agency's row, not on the handover.
    // Remplir gives a number, and INSCRIT_AFCM reads O.
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', REPRESENTANT_TPG, INSCRIT_AFCM, NO_AFCM) FROM AGENCES WHERE AGENCE_ID = "
                    "'0750001A'"),
              "M. TPG,O,A-123");
    // The manager is known to the program once saved.
    EXPECT_EQ(etablissement.GESTIONNAIRE.trimmed(), "M. GESTION");

    // Opened again, the handover under way comes back; read only, nothing is stored.
    auto d = Dialogue(1);
    EXPECT_TRUE(d->rbChangementCarte->isChecked());
    EXPECT_EQ(d->edCOMPTABLE_ENTRANT->text(), "MME ENTRANTE");
    EXPECT_EQ(d->edMinute->text(), "30");
    EXPECT_FALSE(d->tsGeneral->isEnabled());
    EXPECT_FALSE(d->tsAutres->isEnabled());
    EXPECT_FALSE(d->btOk->isVisible());
    d->edCOMPTABLE_ENTRANT->setText(QStringLiteral("M. AUTRE"));
    // The OK button is hidden, so Valider() is called directly: read-only access has to hold in
    // the method itself and not just through the missing button.
    d->Valider();
    EXPECT_EQ(Texte("SELECT COMPTABLE_ENTRANT FROM PASSATIONS"), "MME ENTRANTE");
}

TEST_F(Parametres, AnOpeningDisablesWhatItDoesNotAskFor) {
    auto d = Dialogue();
    d->rbOuverture->setChecked(true);
    EXPECT_FALSE(d->edGrade_Sortant->isEnabled());
    EXPECT_FALSE(d->dtpDATE_JUSTIF_INVENTAIRE->isEnabled());
    EXPECT_FALSE(d->edAnnee_Academie->isEnabled());
    EXPECT_FALSE(d->edDerniers[0]->isEnabled());
    // Going back to the change of accountant must enable the fields again, so the disabling
    // follows the choice both ways.
    d->rbChangementAgent->setChecked(true);
    EXPECT_TRUE(d->edGrade_Sortant->isEnabled());
    EXPECT_TRUE(d->edDerniers[0]->isEnabled());
}

TEST_F(Parametres, AMemberSeesTheAgencysChangeOfAccountantProposedAndLocked) {
    // The row belongs to the agency 0750001A, while the dialog works for the member 0750002B. Its
    // time 14:05:00 must come back split into hour 14 and minute 05, with the leading zero.
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, COMPTABLE_ENTRANT, "
        "GRADE_ENTRANT, GRADE_SORTANT) VALUES (1, '0750001A', 'C', '2018-06-22 14:05:00', 'MME ENTRANTE', 'AAE', 'APAE')");
    auto d = Dialogue();
    EXPECT_TRUE(d->rbChangementAgent->isChecked());
    EXPECT_FALSE(d->rgTypePassation->isEnabled());
    EXPECT_EQ(d->dtpDATE_REMISE_SERVICE->date(), QDate(2018, 6, 22));
    EXPECT_EQ(d->edHeure->text(), "14");
    EXPECT_EQ(d->edMinute->text(), "05");
    EXPECT_EQ(d->edCOMPTABLE_ENTRANT->text(), "MME ENTRANTE");
    EXPECT_EQ(d->edGrade_Sortant->text(), "APAE");
}

// Passation() inserts a handover not yet validated with its other document flags at O, so
// PV_REMISE is the flag that varies between tests.
class Assistant : public Fenetres {
  protected:
    static void Passation(int id, const char* etab, const char* pvRemise) {
        Sql(QStringLiteral("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, "
                           "COMPTABLE_ENTRANT, VALIDEE, BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, "
                           "CONCORDANCE, PV_REMISE) VALUES (%1, '%2', 'C', '2018-06-20 09:30:00', 'MME ENTRANTE', 'N', "
                           "'O', 'O', 'O', 'O', 'O', '%3')")
                .arg(id)
                .arg(QString::fromLatin1(etab))
                .arg(QString::fromLatin1(pvRemise)));
    }
};

TEST_F(Assistant, RefusedWhileTheMinutesAreNotPrinted) {
    Sql("UPDATE AGENCES SET NO_AFCM = 'A-1', INSCRIT_AFCM = 'O'");
    Passation(1, kCollege, "N");
    EXPECT_EQ(TfrmAssistValidPVdeRemise::ShowCreateModal(QStringLiteral("Validation du PV de remise de service"), true), 2);
    // The whole list is compared, so a second message would fail the test as much as a missing
    // one.
    EXPECT_EQ(Textes(), QStringList{QStringLiteral("Vous devez éditer le PV de remise de service.")});
    // Printed, but read-only access: still no wizard, nothing said.
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'O'");
    boite.Clear();
    EXPECT_EQ(TfrmAssistValidPVdeRemise::ShowCreateModal(QStringLiteral("Validation du PV de remise de service"), false), 2);
    EXPECT_TRUE(boite.Messages().empty());
    EXPECT_EQ(Texte("SELECT VALIDEE FROM PASSATIONS"), "N");
}

TEST_F(Assistant, AMemberIsValidatedThroughThePages) {
    Sql("UPDATE AGENCES SET NO_AFCM = 'A-1', INSCRIT_AFCM = 'O'");
    Passation(1, kCollege, "O");
    // The wizard is built and shown here instead of through ShowCreateModal, so that the test can
    // press its buttons and read its pages between two steps.
    TfrmAssistValidPVdeRemise w;
    ASSERT_TRUE(w.Preparer(true)) << Textes().join(QLatin1Char('|')).toStdString();
    w.show();
    EXPECT_EQ(w.lbEtab1->text(), "0750002B - COLLEGE VOLTAIRE");
    EXPECT_EQ(w.HelpContext(), 6381);
    w.btNextClick();
    EXPECT_EQ(w.HelpContext(), 6382);
    // Moving to the second page stores nothing; the handover is validated by btEndClick().
    EXPECT_EQ(Texte("SELECT VALIDEE FROM PASSATIONS"), "N");
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(w.lbResultat->text(), "La validation du PV de remise de service est correctement effectuée.");
    // ON is VALIDEE at O followed by PASS_GRP_TERM at N: the member is validated while its group
    // is still open, the state that the opening checks above refuse with 519.
    EXPECT_EQ(Texte("SELECT CONCAT(VALIDEE, PASS_GRP_TERM) FROM PASSATIONS"), "ON");
    EXPECT_EQ(Texte("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), "MME ENTRANTE");
}

}  // namespace
