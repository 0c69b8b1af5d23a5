#pragma once
// What the payment windows' tests share over the payments' test base: the offscreen application, a
// base without orders, the session the windows read, the message boxes scripted, three manual
// payments of the beneficiary "LIBRAIRIE DUPONT" to put on orders, and a print read back as text.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "framework/message_dialog.h"
#include "ledrin/payments/tests/support_payments.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace qor::report {
class Report;
}

namespace payments_test {

// Agency, college and budget annex.
extern const QStringList kTous;

// Chooses the first line of the box that starts with `debut`; a test failure when there is none.
void Choisir(QComboBox* c, const QString& debut);

// The print as pdftotext lays it out, the PDF's "fi" ligature read back as its two letters.
QString PdfEnTexte(qor::report::Report& r);

// Whether the field shows its whole text, from its first character, in the width it has.
::testing::AssertionResult MontreEntier(const QLineEdit* e);

// Whether every shown column of the grid ends inside its viewport with no horizontal scrolling, and
// its title and its values fit its width on one line.
::testing::AssertionResult ColonnesEnVue(const QTableView* t);

class FenetrePaiements : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    // The base emptied of orders and their slips, then prepared.
    static void ViderBase();
    // The windows' session: this workstation's module, the year 2018, worked on 15/06/2018.
    void OuvrirSession();
    // Beneficiary 1 "90001B" of the college and three manual payments of 1, 2 and 3 on liaison 4011
    // (two of the college, one of the agency), validated on the 10th of June, or on the 11th, 12th
    // and 13th with `unJourChacun`; liaison 4011 also takes the 'PMLON' role, taken back at the end.
    static void AjouterPaiements(bool unJourChacun);
    void TearDown() override;

    Poste poste;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace payments_test
