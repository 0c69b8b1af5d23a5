// The natures dialogs' checks as one table: account typed, authorised and free; code required,
// "indeter" refused for receipts only, a withdrawn code (132/133), a code already used (82); label;
// the expense maximum up to the constant (150/151); the accounts offered abroad for service "6AB";
// and the base's answer for a code withdrawn in another establishment.
#include <gtest/gtest.h>

#include "ledrin/cash_office_rights/nature_checks.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "db/testing/test_database.h"

#include <functional>

using namespace habilitations_test;

namespace {

// A refusal comes either as a message number or as a ready-made text. A row with message 0 is
// therefore an accepted entry only when texte is false; with texte true it is a refusal that has
// no number.
struct Cas {
    const char* nom;
    SaisieNature saisie;
    int message;
    bool texte = false;
};

// Leaves genre untouched, so a receipt is what SaisieNature is by default; D is the helper that
// changes it.
SaisieNature R(const char* numero, const char* code, const char* libelle = "Repas") {
    SaisieNature s;
    s.numeroCompte = QString::fromUtf8(numero);
    s.code = QString::fromUtf8(code);
    s.libelle = QString::fromUtf8(libelle);
    return s;
}
// The maximum stays a string because the check reads what was typed: "12a" has to reach it as it
// is.
SaisieNature D(const char* numero, const char* code, const char* maximum) {
    SaisieNature s = R(numero, code, "Fournitures");
    s.genre = GenreNature::Depense;
    s.maximum = QString::fromUtf8(maximum);
    return s;
}
// Turns an entry into a modification, with the code and account it had before. The check compares
// them with the typed ones to let a nature keep what is already its own.
SaisieNature Modif(SaisieNature s, const char* codeActuel, const char* compteActuel) {
    s.ajout = false;
    s.codeActuel = QString::fromUtf8(codeActuel);
    s.numeroCompteActuel = QString::fromUtf8(compteActuel);
    return s;
}

TEST(ControleNatures, Table) {
    // 7088 is in the list without the authorisation and gives 76 for a new receipt, while the same
    // account passes when a saved receipt is modified.
    const std::vector<CompteNature> comptes = {{"7067", true}, {"7068", true}, {"7088", false}, {"6068", true}, {"6AB1", true}};
    // The two flags tell three states apart. CANTINE is in use, so its code gives 82; VIEUX is no
    // longer usable and gives 132; EFFACE is deleted and its code can be taken again.
    const std::vector<AutreNature> autres = {{"CANTINE", "7068", true, false}, {"VIEUX", "7061", false, false},
                                             {"EFFACE", "7062", true, true}};
    const auto ailleurs = [](const QString& n) { return n == QLatin1String("6AB1"); };
    const auto supprime = [](const QString& c) { return c.compare(QLatin1String("RETIRE"), Qt::CaseInsensitive) == 0; };
    const Currency max = Currency::fromUnits(1000);
    // The length limits are tried on both sides for the code, 7 characters passing and 8 refused,
    // and at 31 characters for the label. The maximum is read with a point or a comma: 1000.00
    // equals the constant and passes, 1000,01 is over it and gives 151. " indeter " shows that
    // blanks and case do not hide the word.
    const std::vector<Cas> cas = {
        {"accepted receipt", R("7067", "REPAS"), 0},
        {"no account", R("  ", "REPAS"), 12},
        {"account without the authorisation", R("7088", "REPAS"), 76},
        {"account of another nature of the list", R("7068", "REPAS"), 78},
        {"account of a saved nature of the authorisation", D("6AB1", "F", "10"), 78},
        {"an own account stays its own", Modif(D("6AB1", "F", "10"), "F", "6AB1"), 0},
        {"receipt account not checked when modified", Modif(R("7088", "REPAS"), "REPAS", "7088"), 0},
        {"no code", R("7067", "  "), 81},
        {"code of 7 characters", R("7067", "REPAS12"), 0},
        {"code of 8 characters", R("7067", "REPAS123"), 0, true},
        {"label of 31 characters", R("7067", "REPAS", "Restauration scolaire du midi 1"), 0, true},
        {"indeter refused for a receipt", R("7067", " indeter "), 0, true},
        {"indeter allowed for an expense", D("6068", "Indeter", "10"), 0},
        {"receipt code withdrawn elsewhere", R("7067", "retire"), 132},
        {"expense code withdrawn elsewhere", D("6068", "RETIRE", "10"), 133},
        {"code of a withdrawn nature of the list", R("7067", "vieux"), 132},
        {"code already used", R("7067", "cantine"), 82},
        {"code of a deleted nature is free", R("7067", "EFFACE"), 0},
        {"unchanged code passes", Modif(R("7067", "CANTINE"), "cantine", "7067"), 0},
        {"no label", R("7067", "REPAS", " "), 134},
        {"maximum 0", D("6068", "F", "0"), 150},
        {"maximum negative", D("6068", "F", "-1"), 150},
        {"maximum not a number", D("6068", "F", "12a"), 150},
        {"maximum the constant", D("6068", "F", "1000.00"), 0},
        {"maximum one cent more", D("6068", "F", "1000,01"), 151},
        {"deleting over the constant is refused", Modif(D("6068", "F", "1500"), "F", "6068"), 151},
    };
    for (const auto& c : cas) {
        const ResultatNature r = ControlerNature(c.saisie, comptes, autres, max, ailleurs, supprime);
        EXPECT_EQ(r.message, c.message) << c.nom;
        // Checks only whether a text is there, not its words, so rewording a refusal does not
        // break the table.
        EXPECT_EQ(!r.texte.isEmpty(), c.texte) << c.nom;
    }
}

TEST(ControleNatures, AccountsOfferedAbroadFollowTheService) {
    const std::vector<CompteNature> comptes = {{"6068", true}, {"6AB1", true}, {"6AB2", true}, {"6AC1", true}};
    // Abroad with service 6AB, 6AB1 and 6AB2 remain out of the four. The other two calls change
    // one argument each, the zone or the service, and get the full list back.
    EXPECT_EQ(ComptesOfferts(comptes, QStringLiteral("E"), QStringLiteral("6AB")).size(), 2u);
    EXPECT_EQ(ComptesOfferts(comptes, QStringLiteral("M"), QStringLiteral("6AB")).size(), 4u);
    EXPECT_EQ(ComptesOfferts(comptes, QStringLiteral("E"), QStringLiteral("AB")).size(), 4u);
}

using NaturesBase = HabilitationsBase;

TEST_F(NaturesBase, WithdrawnCodeOfAnotherEstablishmentAndAccountOfTheAuthorisationsOwnNature) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab2, QStringLiteral("ZZ NATURES"));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    TdmNaturesDepRec n(*a.dm);
    // Asked before the withdrawal, so that the true answer further down is known to come from the
    // UPDATE and not from rows already in the base.
    EXPECT_FALSE(n.IsNatureSupprimee(GenreNature::Recette, QStringLiteral("REPAS")));
    // Used by a saved nature of the authorisation itself; another (or a new) authorisation of the
    // establishment may post its natures to it too.
    EXPECT_TRUE(n.CompteUtilise(GenreNature::Recette, kEtab2, QStringLiteral("7067"), h->ID().toLongLong()));
    // The ID -1 belongs to no saved authorisation, as for one being created. With the line after
    // it, this shows that the establishment and the authorisation must both match for an account
    // to count as used.
    EXPECT_FALSE(n.CompteUtilise(GenreNature::Recette, kEtab2, QStringLiteral("7067"), -1));
    EXPECT_FALSE(n.CompteUtilise(GenreNature::Recette, kEtab, QStringLiteral("7067"), h->ID().toLongLong()));
    // The withdrawal is made on an authorisation of kEtab2, yet the question that follows names no
    // establishment: a code withdrawn in one is withdrawn for all.
    Sql(QStringLiteral("UPDATE NATURES_RECETTES SET UTILISABLE = 'N' WHERE HABILITATION_VAVUV_ID = %1").arg(h->ID()));
    EXPECT_TRUE(n.IsNatureSupprimee(GenreNature::Recette, QStringLiteral("REPAS")));
    // The same code asked as an expense is still free, since receipts and expenses are looked up
    // apart.
    EXPECT_FALSE(n.IsNatureSupprimee(GenreNature::Depense, QStringLiteral("REPAS")));
}

// A look-up the base cannot answer: the log keeps the server's words, the dialog gets the catalogue's.
TEST_F(NaturesBase, UnreadableNaturesAreLoggedAndToldInTheProgramsWords) {
    TdmNaturesDepRec n(*a.dm);
    QStringList journal;
    // The callback keeps a reference to journal, so it must not outlive this test; the last line
    // takes it away from the data module.
    a.dm->SetLog([&](char, const QString& texte, const QString&) { journal << texte; });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // With the table under another name, the server itself refuses the query. Both calls below ask
    // about expenses because receipts are read from a table that is still there.
    admin->Execute("RENAME TABLE NATURES_DEPENSES TO NATURES_DEPENSES_CACHEE");
    const struct {
        std::function<void()> appel;
        int message;
        const char* journal;
    } cas[] = {
        {[&] { n.IsNatureSupprimee(GenreNature::Depense, QStringLiteral("REPAS")); }, 148,
         "LEDRIN : Erreur lors de la vérification des natures de recettes/dépenses ! Fonction : TdmNaturesDepRec.isNatureSupprimee"},
        {[&] { n.CompteUtilise(GenreNature::Depense, kEtab, QStringLiteral("6068"), -1); }, 148,
         "LEDRIN : Erreur lors de la vérification des natures de dépenses  ! Fonction : TdmNaturesDepRec.VerifSiCptCGUtiliseNatDep"},
    };
    for (const auto& c : cas) {
        // Emptied for each call, so that the count of one entry below is that of this call alone.
        journal.clear();
        // Stays empty if the call does not throw, and the comparison with the catalogue's text
        // then fails, so a swallowed error is noticed.
        QString dit;
        try {
            c.appel();
        } catch (const std::exception& e) {
            dit = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(dit, a.dm->GetMessageTexte(c.message));
        ASSERT_EQ(journal.size(), 1);
        // The start of the entry is the program's own sentence. What follows must name the table,
        // which shows that the server's words were kept in the log, while the exception carried
        // only the catalogue's message.
        EXPECT_TRUE(journal.front().startsWith(QString::fromUtf8(c.journal))) << journal.front().toStdString();
        EXPECT_TRUE(journal.front().contains(QStringLiteral("NATURES_DEPENSES"), Qt::CaseInsensitive)) << journal.front().toStdString();
    }
    admin->Execute("RENAME TABLE NATURES_DEPENSES_CACHEE TO NATURES_DEPENSES");
    a.dm->SetLog({});
}

}  // namespace
