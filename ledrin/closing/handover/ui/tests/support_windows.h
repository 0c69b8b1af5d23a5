#pragma once
// What the handover window tests share: a widget application (offscreen), the test base of the
// handover data tests with the college 0750002B current at the working date 15/06/2018, the
// suite's message box scripted, and a preview that prints to PDF (or closes unprinted).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "ledrin/ledger/general_journal.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace handover_test {

inline void Application() {
    if (qApp) return;
    static int argc = 1;
    static char nom[] = "test_handover_windows";
    static char* argv[] = {nom, nullptr};
    new QApplication(argc, argv);
}

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        Application();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        Courant(kCollege);
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
        qor::ExerciceCourant = true;
        qor::CodeMetropole = QLatin1Char(' ');
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    void Courant(const char* etab) {
        etablissement.Load(QString::fromLatin1(etab));
        qor::EtablissementCourant = &etablissement;
    }
    // Printed to the end (a PDF written) or closed unprinted.
    qor::ledrin::ledger::TApercu Apercu(bool imprimer = true) {
        return [this, imprimer](qor::report::Report& r) {
            const auto doc = r.render();
            ++apercus;
            qor::report::runHeadless(r, *doc, {dossier.path(), imprimer});
        };
    }
    QStringList Textes() const {
        QStringList t;
        for (const auto& m : boite.Messages()) t << m.text;
        return t;
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    QTemporaryDir dossier;
    int apercus = 0;
};

}  // namespace handover_test
