#pragma once
// The frame of the external documents' window tests: the test base prepared with the test's own rows,
// the establishment 0750086R current on 15/03/2018 with two decimals, and after each test the closed
// windows gone before the workstation whose connection their lists read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QEvent>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/external/revenues/tests/support_external.h"

namespace external_test {

class FenetresExternes : public ::testing::Test {
  protected:
    // `PreparerBase()`, then `lignes()` writes the test's rows; the session as the windows read it.
    void Preparer(void (*lignes)()) {
        PreparerBase();
        lignes();
        etablissement.ETABLISSEMENT_ID = QString::fromLatin1(kEtab);
        etablissement.AGENCE_ID = QString::fromLatin1(kEtab);
        qor::EtablissementCourant = &etablissement;
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 3, 15);
        qor::NbDecimales = 2;
    }
    void TearDown() override {
        // The closed windows go before the workstation whose connection their lists read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qor::SetExecuteurDialogue({});
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    qor::TEtablissement etablissement;
};

}  // namespace external_test
