// The shared password routine: letter case and surrounding blanks never matter, the stored text is a
// salted slow hash that never equals (or contains) the password.
#include <gtest/gtest.h>

#include "framework/password.h"

using namespace qor;

TEST(Password, TypedInAnyCaseOrWithBlanksMatchesItsHash) {
    const QString stored = HashPassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$")));
    struct Case {
        const char* typed;
        bool matches;
    };
    for (const Case& c :
         {Case{"Secret1", true}, Case{"SECRET1", true}, Case{"secret1", true}, Case{"  sEcReT1 ", true},
          Case{"Secret2", false}, Case{"Secret", false}, Case{"", false}, Case{"Secret 1", false}})
        EXPECT_EQ(CheckPassword(QString::fromUtf8(c.typed), stored), c.matches) << c.typed;
}

TEST(Password, StoredTextIsSaltedAndNeverThePassword) {
    const QString a = HashPassword(QStringLiteral("Secret1"));
    const QString b = HashPassword(QStringLiteral("Secret1"));
    EXPECT_NE(a, b);  // a new salt each time
    for (const QString& h : {a, b}) {
        EXPECT_FALSE(h.contains(QLatin1String("SECRET1"), Qt::CaseInsensitive));
        EXPECT_TRUE(CheckPassword(QStringLiteral("secret1"), h));
    }
}

TEST(Password, EmptyOrForeignStoredTextNeverMatches) {
    for (const QString& stored :
         {QString(), QStringLiteral("SECRET1"), QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$bad"),
          QString(200, QLatin1Char('x'))})
        EXPECT_FALSE(CheckPassword(QStringLiteral("SECRET1"), stored)) << stored.toStdString();
}

TEST(Password, NonAsciiLettersAreUpperCasedToo) {
    EXPECT_TRUE(CheckPassword(QStringLiteral("élève"), HashPassword(QStringLiteral("ÉLÈVE"))));
}
