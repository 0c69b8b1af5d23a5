#pragma once
// The closing windows' tests: a QApplication for the process, and a fixture that makes the cash office
// of `Base` (a closing fixture with its workstation and cash office) the program's current one on
// the working day of the fixtures, as the program's start leaves it for its windows.
#include <QApplication>
#include <QDate>

#include "framework/globals.h"
#include "vavuv/shell/cash_offices.h"

inline QApplication& ApplicationFenetres() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

template <class Base>
class FenetresDe : public Base {
  protected:
    void SetUp() override {
        ApplicationFenetres();
        Base::SetUp();
        qor::SetDmMain(this->poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::vavuv::RegieCourante() = this->regie();
    }
    void TearDown() override {
        qor::vavuv::RegieCourante() = qor::vavuv::TVavuv();
        qor::SetDmMain(nullptr);
        Base::TearDown();
    }
};
