// The rules that turn a set's raw values into what an entry stores, as tables.
#include <gtest/gtest.h>

#include "ledrin/budget_exchange/entries/entry_codes.h"

using namespace qor::ledrin::budget_exchange;

TEST(CodesEcriture, LabelGroupAndServiceUseOfEachCode) {
    // The names are written in UTF-8 and the codes in plain ASCII, hence the two conversions in
    // the loop: fromLatin1 on an accented label such as "Dépense" would give two characters for
    // the é.
    struct Cas {
        const char *code, *libelle, *groupe, *usage;
    };
    // The usage column splits expense from receipt. RV is "D" although its label speaks of an
    // "ordre", and MR and RR share the group "Réimputations" with opposite usages, so neither
    // label nor group is enough to derive it.
    for (const Cas& c : {Cas{"MD", "Mandatement", "Mandats", "D"}, Cas{"AO", "Dépense avant ordonnancement", "Mandats", "D"},
                         Cas{"RG", "Dépense régisseur", "Mandats", "D"},
                         Cas{"MX", "Mandat d'extourne", "Mandats d'extourne", "D"},
                         Cas{"RV", "Ordre de reversement", "Reversements", "D"},
                         Cas{"MR", "Mandat réimputé", "Réimputations", "D"}, Cas{"RC", "Ordre de recette", "Recettes", "R"},
                         Cas{"RM", "Ordre de recette mémoire", "Recettes", "R"},
                         Cas{"RE", "Ordre de recette externe", "Recettes", "R"},
                         Cas{"RX", "Recette d'extourne", "Recettes d'extourne", "R"},
                         Cas{"AR", "Annulation de recette", "Annulation de recettes", "R"},
                         Cas{"AM", "Annulation de recette mémoire", "Annulation de recettes", "R"},
                         Cas{"AE", "Annulation de recette externe", "Annulation de recettes", "R"},
                         Cas{"RR", "Recette réimputée", "Réimputations", "R"}}) {
        const CodeEcriture* e = TrouverCode(QString::fromLatin1(c.code));
        // Must stop the test here, since the next lines dereference the pointer.
        ASSERT_NE(e, nullptr) << c.code;
        EXPECT_EQ(e->libelle, QString::fromUtf8(c.libelle)) << c.code;
        EXPECT_EQ(e->groupe, QString::fromUtf8(c.groupe)) << c.code;
        EXPECT_EQ(UtilisationService(QString::fromLatin1(c.code)), QString::fromLatin1(c.usage)) << c.code;
    }
    // A code the table does not know (the writer's "XX") has no label and uses an expense service.
    EXPECT_EQ(TrouverCode(QStringLiteral("XX")), nullptr);
    EXPECT_EQ(UtilisationService(QStringLiteral("XX")), QStringLiteral("D"));
}

TEST(CodesEcriture, DocumentAndOriginNumbers) {
    // "BORDEREAU " + slip on 3 + " ORDRE " + order on 4: the order sits in characters 21 to 24.
    const QString reference = QStringLiteral("BORDEREAU  12 ORDRE   34");
    struct Cas {
        const char* code;
        QString refecrit, nord;
        std::optional<long long> fanum, fantnum, document, origine;
    };
    // AR, AM, AE and RV take the document number from the reference, so the first row gives 34 and
    // not the 99 of fanum. RC, RM and RE read nord ("  017" gives 17) and stay empty when it is
    // blank, even with a fanum. MD and MR use fanum alone. For the origin, fantnum comes first; AR
    // and AE fall back on nord ("12" gives 12), whereas RE and MD, also without fantnum, stay
    // empty despite a filled nord.
    const std::vector<Cas> cas{
        {"AR", reference, QStringLiteral("   34"), 99, std::nullopt, 34, 34},  // no origin number: the order's
        {"AR", reference, QStringLiteral("   34"), 99, 7, 34, 7},
        {"AM", reference, QString(), std::nullopt, std::nullopt, 34, std::nullopt},
        {"AE", QStringLiteral("BORDEREAU   1 ORDRE 1234"), QStringLiteral("12"), std::nullopt, std::nullopt, 1234, 12},
        {"RV", QStringLiteral("BORDEREAU  12 ORDRE"), QString(), 5, 8, std::nullopt, 8},  // nothing in 21-24
        {"RC", reference, QStringLiteral("  017"), 99, 3, 17, 3},
        {"RM", reference, QString(), 99, std::nullopt, std::nullopt, std::nullopt},
        {"RE", reference, QStringLiteral("4"), std::nullopt, std::nullopt, 4, std::nullopt},
        {"MD", QStringLiteral("BORDEREAU   12 MANDAT   345"), QStringLiteral("  345"), 4203, std::nullopt, 4203,
         std::nullopt},
        {"MR", reference, QStringLiteral("1"), std::nullopt, 4203, std::nullopt, 4203},
    };
    for (const Cas& c : cas) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(NumeroDocument(code, c.refecrit, c.nord, c.fanum), c.document) << c.code << " " << qPrintable(c.refecrit);
        // The origin rule gets neither the reference nor fanum: it depends on the code, nord and
        // fantnum only.
        EXPECT_EQ(NumeroOrigine(code, c.nord, c.fantnum), c.origine) << c.code << " " << qPrintable(c.nord);
    }
}

TEST(CodesEcriture, BankAccountAndCarryingEntry) {
    // Spaces, the dash and the dot go, including the trailing space; the letter Z stays in its
    // place.
    EXPECT_EQ(LettresEtChiffres(QStringLiteral("30002 00550-0000157845Z.02 ")), QStringLiteral("30002005500000157845Z02"));
    EXPECT_EQ(LettresEtChiffres(QString()), QString());
    EXPECT_EQ(CodePorteurMemoire(QStringLiteral("M"), false), QStringLiteral("RM"));
    EXPECT_EQ(CodePorteurMemoire(QStringLiteral("R"), true), QStringLiteral("RM"));
    // With "R", the flag alone decides between RM and AM.
    EXPECT_EQ(CodePorteurMemoire(QStringLiteral("R"), false), QStringLiteral("AM"));
    EXPECT_EQ(CodePorteurRecetteExterne(0), QStringLiteral("RE"));
    // Zero gives RE and 2 gives AE.
    EXPECT_EQ(CodePorteurRecetteExterne(2), QStringLiteral("AE"));
}
