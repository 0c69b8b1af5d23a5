// Each table of the year's base is declared whole in one place: one CREATE TABLE in the files of db/,
// no ALTER TABLE there (only the base update alters an existing base), and the base those files build
// holds exactly the tables they declare.
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>

#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "platform/db/query.h"

using namespace qor;

namespace {

// The files' text without their comment lines.
QMap<QString, QString> declarationFiles() {
    QMap<QString, QString> files;
    for (const QString& folder : {QStringLiteral("schema"), QStringLiteral("routines")})
        for (const QString& path : schema::ScriptFiles(folder)) {
            QStringList kept;
            for (const QString& line : schema::ReadScript(path).split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QLatin1String("--"))) kept << line;
            files.insert(path, kept.join(QLatin1Char('\n')));
        }
    return files;
}

}  // namespace

TEST(SchemaFiles, DeclareEachTableOnceAndAlterNone) {
    static const QRegularExpression create(QStringLiteral("\\bCREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alter(QStringLiteral("\\bALTER\\s+TABLE\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QStringList> declaredIn;
    const QMap<QString, QString> files = declarationFiles();
    ASSERT_FALSE(files.isEmpty());
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        for (auto m = create.globalMatch(f.value()); m.hasNext();) {
            const auto hit = m.next();
            EXPECT_TRUE(hit.captured(1).isEmpty()) << qPrintable(f.key()) << " : " << qPrintable(hit.captured(2))
                                                   << " est créée « IF NOT EXISTS »";
            declaredIn[hit.captured(2).toUpper()] << f.key();
        }
        for (auto m = alter.globalMatch(f.value()); m.hasNext();)
            ADD_FAILURE() << qPrintable(f.key()) << " modifie la table " << qPrintable(m.next().captured(1));
    }
    ASSERT_GT(declaredIn.size(), 100);
    for (auto t = declaredIn.cbegin(); t != declaredIn.cend(); ++t)
        EXPECT_EQ(t.value().size(), 1) << qPrintable(t.key()) << " : " << qPrintable(t.value().join(QStringLiteral(", ")));

    // The base made from those files holds those tables and no other.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    db::Query q(admin.get(), QStringLiteral("SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES "
                                            "WHERE TABLE_SCHEMA = :base AND TABLE_TYPE = 'BASE TABLE'"));
    q.ParamByName(QStringLiteral("base")).SetAsString(qor::testing::TestDatabase::Instance().Name());
    q.Open();
    QStringList inBase;
    for (q.First(); !q.Eof(); q.Next()) inBase << q.Fields(0).AsString();
    inBase.sort();
    EXPECT_EQ(inBase.join(QLatin1Char(' ')), QStringList(declaredIn.keys()).join(QLatin1Char(' ')));
}
