// The recovery of the opening balances from a balance set: lines matched on a root, a root and its
// suffix and a renumbered account, unknown ones left out, the entries balanced per side and values on
// the BLOUV and PCHAR accounts with the ledger's draft numbers; a recovery done once; the refusals
// that write nothing; two users recovering at once.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/opening_balances/opening_balances.h"
#include "platform/dbf/dbf_table.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::ResultatRBE;
using qor::ledrin::budget_exchange::TdmTransfertRBE;

namespace {

struct LigneBilan {
    const char* ncmpte;
    const char* solde;
    const char* montant;
};

void ecrireEtablis(const QString& chemin, const QString& etab, const QString& exercice) {
    qor::dbf::DbfTable t({{"CODETABLIS", 'C', 8, 0}, {"EXERCICE", 'C', 4, 0}});
    // The last row is the one that counts.
    for (const QString& e : {QStringLiteral("0759999Z"), etab}) {
        const int r = t.AppendRecord();
        t.SetString(r, 0, e);
        t.SetString(r, 1, exercice);
    }
    t.Save(chemin);
}

void ecrireBilans(const QString& chemin, const std::vector<LigneBilan>& lignes) {
    qor::dbf::DbfTable t({{"NCMPTE", 'C', 10, 0}, {"SOLDE", 'C', 1, 0}, {"MONTANT", 'N', 15, 2}});
    for (const LigneBilan& l : lignes) {
        const int r = t.AppendRecord();
        t.SetString(r, 0, QString::fromLatin1(l.ncmpte));
        t.SetString(r, 1, QString::fromLatin1(l.solde));
        t.SetCurrency(r, 2, qor::Currency::parseDecimal(QString::fromLatin1(l.montant)).value());
    }
    t.Save(chemin);
}

QByteArray contenu(const QString& chemin) {
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A zip of raw entries (names as given, "../x" included).
void ecrireZip(const QString& chemin, const std::vector<std::pair<QByteArray, QByteArray>>& entrees) {
    int err = 0;
    ::zip_t* z = ::zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [nom, donnees] : entrees) {
        ::zip_source_t* s = ::zip_source_buffer(z, donnees.constData(), static_cast<zip_uint64_t>(donnees.size()), 0);
        ASSERT_GE(::zip_file_add(z, nom.constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(::zip_close(z), 0);
}

// An account of the college on the reference of another number.
long long compteSur(const QString& numero, const QString& reference) {
    const long long id = 500000 + Entier("SELECT COUNT(*) FROM COMPTES_CG");
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
                       "SELECT %1, '0750002B', COMPTE_REFERENCE_ID, '%2', 'Compte %2' FROM COMPTES_REFERENCES_PLAN "
                       "WHERE NUMERO = '%3'")
            .arg(id)
            .arg(numero, reference));
    return id;
}

// The college's opening drafts as "values draft:line account D|C amount", in order.
QString brouillards() {
    return Texte(QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(e.VALEURS, e.NUMERO_BROUILLARD, ':', l.NUMERO_LIGNE, ' ', c.NUMERO, ' ', "
        "IF(l.DEBIT IS NULL, 'C', 'D'), ' ', CAST(COALESCE(l.DEBIT, l.CREDIT) AS DECIMAL(15,2))) "
        "ORDER BY e.VALEURS, e.NUMERO_BROUILLARD, l.NUMERO_LIGNE SEPARATOR '|') FROM ECRITURES e "
        "JOIN LIGNES_ECRITURES l ON l.ECRITURE_ID = e.ECRITURE_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID "
        "WHERE e.ETABLISSEMENT_ID = '0750002B' AND e.ORIGINE = 'BE'"));
}

long long ecrituresBE() { return Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE'"); }

class Reprise : public ::testing::Test {
  public:
    void SetUp() override {
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        PreparerBase();
        for (const char* n : {"890", "863", "4111", "4081", "861"}) CreerCompte(QString::fromLatin1(n));
        compteSur("40911", "4091");
        compteSur("40912", "4091");
        // 2179 of the previous chart is 2178 this year.
        CreerCompte("2178", true);
        Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, COMPTE_EX_ANT) SELECT 990500, "
            "'2179', 'Ancien 2179', COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '2178'");
        transfert = dossiers.path() + "/transfert";
        travail = dossiers.path() + "/travail";
        QDir().mkpath(transfert);
        QDir().mkpath(travail);
    }

    // The set left in the transfer folder under `nom`.
    void deposer(const std::vector<LigneBilan>& lignes, const QString& etab = "0750002B", const QString& exercice = "2017",
                 const QString& nom = "BILANSRT_0750002B_2017_01.zip") {
        QTemporaryDir source;
        ecrireEtablis(source.filePath("Etablis.DBF"), etab, exercice);
        ecrireBilans(source.filePath("Bilans.DBF"), lignes);
        ecrireZip(QDir(transfert).filePath(nom), {{"Etablis.DBF", contenu(source.filePath("Etablis.DBF"))},
                                                  {"Bilans.DBF", contenu(source.filePath("Bilans.DBF"))}});
    }

    // The usual set, its balances file changed byte for byte where it holds `avant` first.
    void deposerAbime(const QByteArray& avant, const QByteArray& apres) {
        QTemporaryDir source;
        ecrireEtablis(source.filePath("Etablis.DBF"), "0750002B", "2017");
        ecrireBilans(source.filePath("Bilans.DBF"), set_);
        QByteArray bilans = contenu(source.filePath("Bilans.DBF"));
        ASSERT_EQ(avant.size(), apres.size());
        ASSERT_GE(bilans.indexOf(avant), 0);
        bilans.replace(bilans.indexOf(avant), avant.size(), apres);
        ecrireZip(QDir(transfert).filePath("BILANSRT_0750002B_2017_01.zip"),
                  {{"Etablis.DBF", contenu(source.filePath("Etablis.DBF"))}, {"Bilans.DBF", bilans}});
    }

    ResultatRBE recuperer(const qor::SessionContext& ctx = College()) {
        TdmTransfertRBE dm(*poste.dm, ctx);
        dm.FixeFichiers(travail);
        return dm.Executer(transfert);
    }

    const std::vector<LigneBilan> set_{
        {"4111", "D", "100"},  {"4111", "D", "50"},  {"40912", "C", "30"}, {"40913", "C", "5"},
        {"40815", "D", "10"},  {"2179", "C", "200"}, {"21795", "C", "20"}, {"9999", "D", "5"},
        {"890", "C", "999"},   {"861", "D", "70"}};
    QTemporaryDir dossiers;
    QString transfert, travail;
    Poste poste;
};

}  // namespace

// Matched on the root (4111), root + suffix (40912), a single account of the root (40815 → 4081), a
// renumbered account under its new number (2179 and 21795 → 2178); 40913 (no such account), 9999 (no
// root) and 890 are left out. General credits, general debits and inactive debits give three entries
// balanced on BLOUV (890) and PCHAR (863), after the draft another user already holds.
TEST_F(Reprise, LinesMatchedGatheredAndBalancedPerSideAndValues) {
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, ORIGINE) "
        "VALUES (880001, '0750002B', 'G', 1, 0, 'OC')");
    deposer(set_);
    const ResultatRBE r = recuperer();
    ASSERT_EQ(r.refus, QString());
    EXPECT_EQ(r.ecritures, 3);
    EXPECT_EQ(brouillards().toStdString(),
              "G2:1 890 D 250.00|G2:2 40912 C 30.00|G2:3 2178 C 220.00|"
              "G3:1 4111 D 150.00|G3:2 4081 D 10.00|G3:3 890 C 160.00|"
              "I1:1 861 D 70.00|I1:2 863 C 70.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE' AND BILAN_ENTREE = 'O' AND NUMERO_ECRITURE = 0 "
                     "AND DATE_SAISIE = '2018-06-15'"),
              3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES l JOIN ECRITURES e ON e.ECRITURE_ID = l.ECRITURE_ID "
                     "WHERE e.ORIGINE = 'BE' AND l.REFERENCE <> 'BILAN D''ENTREE'"),
              0);
    // Every entry balances.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM (SELECT l.ECRITURE_ID FROM LIGNES_ECRITURES l JOIN ECRITURES e ON "
                     "e.ECRITURE_ID = l.ECRITURE_ID WHERE e.ORIGINE = 'BE' GROUP BY l.ECRITURE_ID "
                     "HAVING SUM(COALESCE(l.DEBIT, 0)) <> SUM(COALESCE(l.CREDIT, 0))) x"),
              0);

    // Done once: the next recovery is refused and writes nothing more.
    const ResultatRBE second = recuperer();
    EXPECT_EQ(second.refus.toStdString(),
              std::string("La reprise des bilans d'entrée a déjà été effectuée pour cet établissement."));
    EXPECT_EQ(ecrituresBE(), 3);
    TdmTransfertRBE dm(*poste.dm, College());
    EXPECT_FALSE(dm.RepriseBilansPossible());
}

// Only one side of the general values: one entry; no matching line at all: no entry, a success.
TEST_F(Reprise, OneSideOneEntryAndNoMatchNoEntry) {
    deposer({{"4111", "D", "12.34"}});
    ASSERT_EQ(recuperer().refus, QString());
    EXPECT_EQ(brouillards().toStdString(), "G1:1 4111 D 12.34|G1:2 890 C 12.34");
    Sql("DELETE FROM LIGNES_ECRITURES");
    Sql("DELETE FROM ECRITURES");
    deposer({{"9999", "D", "5"}});
    const ResultatRBE r = recuperer();
    EXPECT_EQ(r.refus, QString());
    EXPECT_EQ(r.ecritures, 0);
    EXPECT_EQ(ecrituresBE(), 0);
}

// A side whose counterpart account the establishment lacks refuses the whole recovery: nothing stored.
TEST_F(Reprise, MissingCounterpartRefusesAndWritesNothing) {
    struct Cas {
        const char* compte;
        const char* message;
    };
    for (const Cas& c : {Cas{"890", "fonction BLOUV"}, Cas{"863", "fonction PCHAR"}}) {
        SCOPED_TRACE(c.compte);
        SetUp();
        Sql(QStringLiteral("DELETE FROM COMPTES_CG WHERE NUMERO = '%1'").arg(QString::fromLatin1(c.compte)));
        deposer(set_);
        const ResultatRBE r = recuperer();
        EXPECT_TRUE(r.refus.contains(QString::fromLatin1(c.message))) << r.refus.toStdString();
        EXPECT_EQ(ecrituresBE(), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES"), 0);
    }
}

// The chart that cannot be read while matching the balances: the failure logged as a failed
// account-number lookup, raised, nothing written.
TEST_F(Reprise, AnUnreadableChartIsLoggedAndWritesNothing) {
    deposer(set_);
    QStringList journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString&) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE COMPTES_REFERENCES_PLAN TO COMPTES_REFERENCES_PLAN_CACHES");
    struct Remettre {
        qor::db::Connection& c;
        ~Remettre() { c.Execute("RENAME TABLE COMPTES_REFERENCES_PLAN_CACHES TO COMPTES_REFERENCES_PLAN"); }
    } remettre{*admin};
    EXPECT_ANY_THROW(recuperer());
    poste.dm->SetLog({});
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(journal.front().startsWith(
        QStringLiteral("I|LEDRIN : erreur lors de la recuperation du numero de compte : ")))
        << journal.join('\n').toStdString();
    EXPECT_EQ(ecrituresBE(), 0);
}

// Sets that are not the establishment's balances of last year, or that are not a set at all: a clear
// message, nothing stored, nothing of the zip outside the work folder.
TEST_F(Reprise, BadOrHostileSetsAreRefused) {
    struct Cas {
        const char* titre;
        std::function<void(Reprise&)> preparer;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"no zip", [](Reprise&) {}, "Les fichiers zip  à réceptionner sont introuvables dans :"},
        {"another establishment", [](Reprise& t) { t.deposer(t.set_, "0750001A"); },
         "Le transfert ne concerne pas cet établissement."},
        {"another year", [](Reprise& t) { t.deposer(t.set_, "0750002B", "2018"); },
         "Le transfert ne concerne pas l'exercice en cours."},
        {"a zip of last year named for the current one",
         [](Reprise& t) { t.deposer(t.set_, "0750002B", "2017", "BILANSRT_0750002B_2018.zip"); },
         "Les fichiers zip  à réceptionner sont introuvables dans :"},
        {"an entry outside the work folder",
         [](Reprise& t) {
             ecrireZip(QDir(t.transfert).filePath("BILANSRT_0750002B_2017.zip"),
                       {{"Etablis.DBF", "x"}, {"Bilans.DBF", "y"}, {"../x", "z"}});
         },
         "« ../x »"},
        {"a missing file",
         [](Reprise& t) {
             QTemporaryDir s;
             ecrireEtablis(s.filePath("Etablis.DBF"), "0750002B", "2017");
             ecrireZip(QDir(t.transfert).filePath("BILANSRT_0750002B_2017.zip"),
                       {{"Etablis.DBF", contenu(s.filePath("Etablis.DBF"))}});
         },
         "Transfert incomplet."},
        {"a balance that is no number",
         [](Reprise& t) { t.deposerAbime("   100.00", "   1O0.00"); },
         "Le fichier Bilans.DBF du transfert, ligne 1, champ MONTANT : « 1O0.00 » n'est pas un nombre."},
        {"a control character in an account number",
         [](Reprise& t) { t.deposerAbime("4111", "41\x1b" "1"); },
         "Le fichier Bilans.DBF du transfert, ligne 1, champ NCMPTE : « 41?1 » contient un caractère de contrôle."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        for (const QString& f : QDir(transfert).entryList(QDir::Files)) QFile::remove(QDir(transfert).filePath(f));
        c.preparer(*this);
        const ResultatRBE r = recuperer();
        EXPECT_TRUE(r.refus.contains(QString::fromUtf8(c.message))) << r.refus.toStdString();
        EXPECT_EQ(ecrituresBE(), 0);
        EXPECT_FALSE(QFile::exists(dossiers.filePath("x")));
    }
}

// The zip's year and the default folder follow the working year: a base of 2019 takes the balances of
// 2018, from the previous year's transfer root.
TEST_F(Reprise, TheYearOfTheSetFollowsTheBase) {
    qor::SessionContext ctx = College();
    ctx.anneeExercice = 2019;
    TdmTransfertRBE dm(*poste.dm, ctx);
    EXPECT_EQ(dm.MotifZip(), QStringLiteral("BILANSRT_0750002B_2018"));
    EXPECT_EQ(dm.DossierParDefaut("/qor2018/", "/qor2019"), QStringLiteral("/qor2018/TRANSF/0750002B/BILANSRT"));
    EXPECT_EQ(dm.DossierParDefaut("", "/qor2019"), QStringLiteral("/qor2019/TRANSF/0750002B/BILANSRT"));
    deposer(set_, "0750002B", "2017");
    deposer({{"4111", "D", "1"}}, "0750002B", "2018", "BILANSRT_0750002B_2018.zip");
    dm.FixeFichiers(travail);
    ASSERT_TRUE(dm.DezipBilans(transfert));
    EXPECT_TRUE(dm.ControleEtablissement());
    EXPECT_TRUE(dm.ControleExcercice());
    qor::ledrin::budget_exchange::ListeNoeudsRBE noeuds;
    dm.TraitementBilanDBF(noeuds);
    ASSERT_EQ(noeuds.size(), 1u);
    EXPECT_EQ(noeuds[0].ncmpte, QStringLiteral("4111"));
}

// Two users recover at once: the second waits for the first's commit, then finds its lines and is
// refused; one set of entries only.
TEST_F(Reprise, TwoRecoveriesAtOnceOneIsRefused) {
    deposer(set_);
    TdmTransfertRBE premier(*poste.dm, College());
    premier.FixeFichiers(travail);
    ASSERT_TRUE(premier.DezipBilans(transfert));
    poste.dm->StartTrans();
    ASSERT_EQ(premier.RecupererDansTransaction().refus, QString());

    Poste autre;
    QTemporaryDir travailAutre;
    ResultatRBE second;
    std::thread t([&] {
        TdmTransfertRBE dm(*autre.dm, College());
        dm.FixeFichiers(travailAutre.path());
        second = dm.Executer(transfert);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    poste.dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.refus.toStdString(),
              std::string("La reprise des bilans d'entrée a déjà été effectuée pour cet établissement."));
    EXPECT_EQ(ecrituresBE(), 3);
}
