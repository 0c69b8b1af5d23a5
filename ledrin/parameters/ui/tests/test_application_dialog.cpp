// The application parameters driven as a user would: the working date's bounds and the question
// outside the exercise, the password changed only after the old one (any letter case) and a
// confirmation equal but for case, a password longer than one may be refused (nothing stored), a
// ten-character one accepted by the next login, and a failed save closing with nothing changed.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/login.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/user.h"
#include "framework/ui/main_form.h"
#include "ledrin/parameters/ui/application_dialog.h"
#include "ledrin/parameters/ui/register_parameters.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using qor::mrCancel;
using qor::mrNo;
using qor::mrOk;
using qor::mrYes;

namespace {

// Qt widgets cannot be built without a QApplication, so the fixture calls this before anything
// else; the plain TEST cases below build no dialog and do without it.
void app() { qor::testing::EnsureApplication("test_application_dialog"); }

// One number serves as the key of both the user and his profile, so clearing it from the four
// tables removes everything the fixture adds.
constexpr int kUtilisateur = 990501;
// A Saturday in the year after the 2024 exercise. It is passed to the dialog's constructor, so the
// expected bounds and label do not depend on the day the tests run.
const QDate kAujourdhui(2025, 3, 15);

// Members are built in declaration order and destroyed in reverse. installee holds boite and must
// stay declared after it, so that the box is still alive while it is installed.
class ParamAppli : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        // Rows left by an interrupted run would collide with the inserts below. The linking rows
        // go first, then the profile and the user they refer to.
        Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = %1").arg(kUtilisateur));
        Sql(QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = %1").arg(kUtilisateur));
        Sql(QStringLiteral("DELETE FROM PROFILS WHERE PROFIL_ID = %1").arg(kUtilisateur));
        Sql(QStringLiteral("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(kUtilisateur));
        // The column holds the hash of "Secret", not the text. The tests type "secret" or "SECRET"
        // against it, relying on a check that ignores case.
        Sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (%1, 'DURAND', '%2')")
                .arg(kUtilisateur)
                .arg(qor::HashPassword(QStringLiteral("Secret"))));
        // A profile reaching one line of the general-accounting program, so that the login accepts him.
        Sql(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (%1, 'COMPTABLE TEST')").arg(kUtilisateur));
        Sql(QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES (%1, 2002, 1)")
                .arg(kUtilisateur));
        // QString::arg replaces every occurrence of the lowest marker, so the first argument fills
        // both UTILISATEUR_ID and PROFIL_ID and the second fills the establishment.
        Sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (%1, '%2', %1)")
                .arg(kUtilisateur)
                .arg(QString::fromLatin1(kCollege)));
        qor::InstallerUtilisateurCourant(std::make_unique<qor::TUser>(kUtilisateur, QStringLiteral("durand")));
        // These are globals that the tests and the dialog change, so each test starts again from
        // the 2024 exercise, current, with December 31 as the working date.
        qor::AnneeExercice = 2024;
        qor::ExerciceCourant = true;
        qor::DateTravail = QDate(2024, 12, 31);
    }
    // Runs before the fixture's members are destroyed: the global pointer is cleared while poste
    // still owns the data module, and never dangles.
    void TearDown() override {
        qor::LibererUtilisateurCourant();
        qor::SetDmMain(nullptr);
    }
    // Queries the table on each call, so a comparison made after OK sees what was really saved
    // rather than what the dialog holds.
    QString Stocke() {
        return Texte(QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(kUtilisateur));
    }
    // Matches the whole text, whatever the position of the message and however many others were
    // shown.
    bool Vu(const QString& texte) const {
        for (const auto& m : boite.Messages())
            if (m.text == texte) return true;
        return false;
    }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// The upper bound is the earlier of today and December 31, of the exercise's year when it is
// current, of the next year otherwise. With 2024 not current and today at 2026-02-01, that gives
// 2025-12-31. The lower bound is January 1 of the exercise unless today comes before it: on
// 2023-12-20 both bounds are that day.
TEST(BornesDateSaisie, TheExerciseAndNeverAfterToday) {
    struct Cas {
        const char* nom;
        int annee;
        bool courant;
        QDate aujourdhui, debut, fin;
    };
    const Cas cas[] = {
        {"current exercise, today in the next year", 2024, true, kAujourdhui, QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"previous exercise: up to today", 2024, false, kAujourdhui, QDate(2024, 1, 1), kAujourdhui},
        {"previous exercise, today later", 2024, false, QDate(2026, 2, 1), QDate(2024, 1, 1), QDate(2025, 12, 31)},
        {"current exercise, today within it", 2024, true, QDate(2024, 6, 1), QDate(2024, 1, 1), QDate(2024, 6, 1)},
        {"today before the exercise", 2024, true, QDate(2023, 12, 20), QDate(2023, 12, 20), QDate(2023, 12, 20)},
    };
    for (const Cas& c : cas) {
        // Called without a dialog, since the result depends on the three arguments alone.
        const auto [debut, fin] = TfrmParamAppli::BornesDateSaisie(c.annee, c.courant, c.aujourdhui);
        EXPECT_EQ(debut, c.debut) << c.nom;
        EXPECT_EQ(fin, c.fin) << c.nom;
    }
}

TEST(Ouvreurs, TheParametersMenuOpensTheApplicationParameters) {
    RegisterParameterWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(QStringLiteral("ActionParamApplication")));
}

TEST_F(ParamAppli, ThePickerIsBoundedAndTodayReadsInFrenchWhateverTheLocale) {
    // A default-constructed QLocale takes the current default, which is put back at the end so
    // that later tests are not left with the C locale. Under C, day and month names would be
    // English, so French ones must come from the dialog itself.
    const QLocale avant;
    QLocale::setDefault(QLocale::c());
    {
        TfrmParamAppli d(*poste.dm, nullptr, kAujourdhui);
        EXPECT_EQ(d.dtpDateSaisie->minimumDate(), QDate(2024, 1, 1));
        EXPECT_EQ(d.dtpDateSaisie->maximumDate(), QDate(2024, 12, 31));
        EXPECT_EQ(d.dtpDateSaisie->date(), QDate(2024, 12, 31));
        EXPECT_EQ(d.lbDateJour->text(), QStringLiteral("samedi 15 mars 2025"));
        EXPECT_EQ(d.lbNom->text(), QStringLiteral("durand"));
        EXPECT_FALSE(d.edNewMotPasse->isEnabled());
        d.dtpDateSaisie->setDate(QDate(2024, 11, 4));
        EXPECT_EQ(d.dtpDateSaisie->text(), QStringLiteral("lundi 04 novembre 2024"));
    }
    // The first dialog is already closed here. A second one, built with the flag off, must move
    // its maximum from 2024-12-31 to today, 2025-03-15.
    qor::ExerciceCourant = false;
    TfrmParamAppli d(*poste.dm, nullptr, kAujourdhui);
    EXPECT_EQ(d.dtpDateSaisie->maximumDate(), kAujourdhui);
    QLocale::setDefault(avant);
}

TEST_F(ParamAppli, ADateOutsideTheExerciseIsTakenOnlyOnOK) {
    const QString question = QStringLiteral("La date de saisie n'appartient pas à l'exercice.");
    struct Cas {
        const char* nom;
        QDate aujourdhui, choisie;
        int reponse;  // mrNone: no question expected
        bool ferme;
        QDate travail;
    };
    // With the exercise current, the picker would stop at 2024-12-31 and the first case could not
    // choose 2025-02-01.
    qor::ExerciceCourant = false;
    const Cas cas[] = {
        {"the year after the exercise: no question", kAujourdhui, QDate(2025, 2, 1), qor::mrNone, true, QDate(2025, 2, 1)},
        {"the exercise: no question", kAujourdhui, QDate(2024, 5, 2), qor::mrNone, true, QDate(2024, 5, 2)},
        {"the year before, cancelled", QDate(2023, 12, 20), QDate(2023, 12, 20), mrCancel, false, QDate(2024, 12, 31)},
        {"the year before, confirmed", QDate(2023, 12, 20), QDate(2023, 12, 20), mrOk, true, QDate(2023, 12, 20)},
    };
    for (const Cas& c : cas) {
        // Confirmed rounds change the global; without this reset the cancelled case would find
        // 2024-05-02 left by the round before it.
        qor::DateTravail = QDate(2024, 12, 31);
        qor::ScriptedMessageDialog b;
        qor::ScopedMessageDialog s{b};
        if (c.reponse != qor::mrNone) b.QueueAnswer(c.reponse);
        TfrmParamAppli d(*poste.dm, nullptr, c.aujourdhui);
        d.dtpDateSaisie->setDate(c.choisie);
        // The return value tells whether the dialog may close: false after a cancelled question,
        // which keeps it open.
        EXPECT_EQ(d.btOKClick(), c.ferme) << c.nom;
        EXPECT_EQ(b.Messages().size(), c.reponse == qor::mrNone ? 0u : 1u) << c.nom;
        if (!b.Messages().empty()) {
            EXPECT_EQ(b.Messages()[0].text, question) << c.nom;
            // The date page must be in front whether the question was cancelled or confirmed.
            EXPECT_EQ(d.pcParamAppli->currentWidget(), d.tsDate) << c.nom;
        }
        EXPECT_EQ(qor::DateTravail, c.travail) << c.nom;
    }
}

TEST_F(ParamAppli, TheOldPasswordInAnotherCaseOpensTheNewOneWhichTheLoginThenAccepts) {
    TfrmParamAppli d(*poste.dm, nullptr, kAujourdhui);
    // The check follows the typing, with no button: five letters out of six leave the new password
    // closed.
    d.edOldMotPasse->setText(QStringLiteral("secre"));
    EXPECT_FALSE(d.edNewMotPasse->isEnabled());
    d.edOldMotPasse->setText(QStringLiteral("SECRET"));
    EXPECT_TRUE(d.edNewMotPasse->isEnabled());
    EXPECT_TRUE(d.edConfMotPasse->isEnabled());
    // Once recognised, the old password is locked, so it cannot be altered while the new one is
    // being typed.
    EXPECT_FALSE(d.edOldMotPasse->isEnabled());
    d.edNewMotPasse->setText(QStringLiteral("Dix0Carac!"));  // ten characters
    d.edConfMotPasse->setText(QStringLiteral("DIX0CARAC!"));
    d.dtpDateSaisie->setDate(QDate(2024, 6, 3));
    EXPECT_TRUE(d.btOKClick());
    EXPECT_TRUE(boite.Messages().empty());
    EXPECT_EQ(qor::DateTravail, QDate(2024, 6, 3));
    // A third spelling, all in lower case, matches neither field as typed and still passes.
    EXPECT_TRUE(qor::CheckPassword(QStringLiteral("dix0carac!"), Stocke()));
    EXPECT_FALSE(qor::CheckPassword(QStringLiteral("Secret"), Stocke()));
    // The login goes through the user's access rows as well as his password, which is why SetUp
    // gives him a profile.
    EXPECT_TRUE(qor::VerifUtilisateur(QStringLiteral("durand"), QStringLiteral("Dix0Carac!")));
    EXPECT_FALSE(qor::VerifUtilisateur(QStringLiteral("durand"), QStringLiteral("Secret")));
}

TEST_F(ParamAppli, WhatLeavesThePasswordAsItWas) {
    // As the message box shows it: a non-breaking space before the question mark.
    const QString incorrecte = QStringLiteral("Confirmation du mot de passe incorrecte \rVoulez-vous corriger\u00A0? ");
    struct Cas {
        const char* nom;
        const char *ancien, *nouveau, *confirmation;
        std::vector<int> reponses;
        bool ferme;
        QString message;
    };
    // An empty answer list means that no question is put. Answering Yes to the mismatch keeps the
    // dialog open; No closes it, dropping the new password but taking the date. In the last case
    // the two entries differ only in case, so the length alone, eleven characters, causes the
    // refusal.
    const Cas cas[] = {
        {"a wrong old password: the date alone", "Secrete", "", "", {}, true, {}},
        {"blanks change nothing", "secret", "   ", "   ", {}, true, {}},
        {"differing, corrected", "secret", "Nouveau", "Nouvel", {mrYes}, false, incorrecte},
        {"differing, given up", "secret", "Nouveau", "Nouvel", {mrNo}, true, incorrecte},
        {"eleven characters refused, never cut", "secret", "Onze0Carac!", "ONZE0CARAC!", {}, false,
         MessageMotDePasseTropLong()},
    };
    for (const Cas& c : cas) {
        const QString avant = Stocke();
        qor::DateTravail = QDate(2024, 12, 31);
        qor::ScriptedMessageDialog b;
        qor::ScopedMessageDialog s{b};
        for (int r : c.reponses) b.QueueAnswer(r);
        TfrmParamAppli d(*poste.dm, nullptr, kAujourdhui);
        d.show();
        d.edOldMotPasse->setText(QString::fromUtf8(c.ancien));
        d.edNewMotPasse->setText(QString::fromUtf8(c.nouveau));
        d.edConfMotPasse->setText(QString::fromUtf8(c.confirmation));
        d.dtpDateSaisie->setDate(QDate(2024, 7, 1));
        EXPECT_EQ(d.btOKClick(), c.ferme) << c.nom;
        EXPECT_EQ(Stocke(), avant) << c.nom;
        EXPECT_TRUE(qor::CheckPassword(QStringLiteral("Secret"), Stocke())) << c.nom;
        // The date goes with the closing: July 1 is taken when the dialog closes, even if the
        // password was given up, and December 31 stays when it remains open.
        EXPECT_EQ(qor::DateTravail, c.ferme ? QDate(2024, 7, 1) : QDate(2024, 12, 31)) << c.nom;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(b.Messages().empty()) << c.nom;
        } else {
            // ASSERT rather than EXPECT, because the next line reads the first message and must
            // not run on an empty list.
            ASSERT_EQ(b.Messages().size(), 1u) << c.nom;
            EXPECT_EQ(b.Messages()[0].text.toStdString(), c.message.toStdString()) << c.nom;
            EXPECT_EQ(d.pcParamAppli->currentWidget(), d.tsUtilisateur) << c.nom;
        }
        // What was typed stays for a correction.
        if (!c.ferme) {
            EXPECT_EQ(d.edNewMotPasse->text(), QString::fromUtf8(c.nouveau)) << c.nom;
            // The field to correct has the focus.
            EXPECT_EQ(d.focusWidget(), c.reponses.empty() ? d.edNewMotPasse : d.edConfMotPasse) << c.nom;
        }
    }
}

TEST_F(ParamAppli, AFailedSaveIsShownAndChangesNeitherPasswordNorDate) {
    TfrmParamAppli d(*poste.dm, nullptr, kAujourdhui);
    // The old password is recognised while the user's row still exists; the row is deleted only
    // afterwards, so the failure comes from the save and not from the check.
    d.edOldMotPasse->setText(QStringLiteral("secret"));
    d.edNewMotPasse->setText(QStringLiteral("autre"));
    d.edConfMotPasse->setText(QStringLiteral("autre"));
    d.dtpDateSaisie->setDate(QDate(2024, 7, 1));
    // The user's row went meanwhile: nothing to update.
    Sql(QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = %1").arg(kUtilisateur));
    Sql(QStringLiteral("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(kUtilisateur));
    // Unlike a refused entry, a failed save still lets the dialog close.
    EXPECT_TRUE(d.btOKClick());
    EXPECT_TRUE(Vu(QStringLiteral("Mise à jour des paramètres application impossible")));
    // The July 1 chosen above is dropped along with the password: the date is not taken on its own
    // when the save fails.
    EXPECT_EQ(qor::DateTravail, QDate(2024, 12, 31));
    bool journalise = false;
    // The log may hold other lines, so the flag gathers over all of them and one exact match is
    // enough.
    for (const auto& l : poste.log) journalise |= l.texte == QStringLiteral("LEDRIN : impossible de modifier le mot de passe");
    EXPECT_TRUE(journalise);
}

}  // namespace
