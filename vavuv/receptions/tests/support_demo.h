#pragma once
// A workstation on a fresh copy of the demonstration base, for the tests of what a user finds there:
// REGISSEUR on 20/06/2018 in exercise 2018, the program's temporary files in a folder of their own.
#include <QFile>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "vavuv/shell/vavuv_program.h"

namespace regies_test {

struct PosteDemo {
    // `nom`: the base's name, one per test program.
    explicit PosteDemo(const QString& nom) {
        qor::setCurrentProgram(qor::vavuv::Program());
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        auto& base = qor::testing::TestDatabase::Instance();
        qor::schema::CreateOptions options;
        options.demo = true;
        qor::db::ConnectionParams p = base.AppParams();
        p.database = base.CreateExtraDatabase(nom, options);
        dm.SetLog([](char, const QString&, const QString&) {});
        dm.OpenConnection(p);
        ctx.anneeExercice = 2018;
        ctx.dateTravail = QDate(2018, 6, 20);
        ctx.login = QStringLiteral("REGISSEUR");
    }
    QTemporaryDir temp;
    qor::TdmMain dm;
    qor::SessionContext ctx;
};

}  // namespace regies_test
