// The reception of an entries set from the transfer folder: the checks of the first page over good,
// bad and hostile sets, the storing of suppliers, third parties and invoices, and the one transaction:
// a refused commit or a concurrent reception leaves nothing stored and the zip as it was received.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "db/testing/books_balanced.h"
#include "platform/zip/zip_archive.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::FichiersEcritures;
using qor::ledrin::budget_exchange::TdmRecepEcritures;

namespace {

QByteArray contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nothing of a set is stored.
void rienEnregistre() {
    for (const char* table : {"RECEPTIONS", "OPERATIONS_BUDGETAIRES", "FOURNISSEURS_RECEPTIONNES", "TIERS_RECEPTIONNES",
                              "MEMOIRES_RECEPTIONNES", "RECETTES_EXT_RECEPTIONNEES"})
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0) << table;
}

// The received flag of the zip in the folder.
bool zipMarque(const QString& zip) {
    QTemporaryDir d;
    qor::TdmTransferts::DezipTransfert(d.path(), zip, FichiersEcritures());
    return qor::TdmTransferts::EstRecu(d.path(), QStringLiteral("TRECRI.DBF"), QStringLiteral("DEJA")).value_or(false);
}

Jeu unMandat(int numero = 1) {
    Jeu j;
    j.numero = numero;
    j.trecri = {Ecriture("MD", "60611", {{"refecrit", "BORDEREAU   12 MANDAT   345"}, {"fanum", 4203}, {"fgnum", "000123"}})};
    j.trgefo = {{{"etsnum", "0750002B"}, {"fgnum", "000123"}, {"fgrsoc", "PAPETERIE DU CENTRE"}, {"fgsepa", "O"},
                 {"fgiban", "FR7630002005500000157845Z02"}, {"fgbic", "CRLYFRPP"}}};
    return j;
}

class ReceptionEcritures : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        CreerCompte(QStringLiteral("60611"));
    }
    Poste poste;
    qor::TdmReceptions receptions{*poste.dm, College()};
    TdmRecepEcritures dm{*poste.dm, College()};
};

}  // namespace

// Sets that cannot be received are refused on the first page with a clear message: nothing is stored
// and the zip stays as it was.
TEST_F(ReceptionEcritures, BadAndHostileSetsAreRefusedOnTheFirstPage) {
    struct Cas {
        const char* nom;
        std::function<void(Jeu&)> jeu;
        std::function<void(Depot&)> depot;
        QString refus;  // the message, or its beginning when it names the folder
    };
    const std::vector<Cas> cas{
        {"autre établissement", [](Jeu& j) { j.etsnum = QStringLiteral("0750001A"); }, {},
         QStringLiteral("Le transfert ne concerne pas cet établissement.")},
        {"autre exercice", [](Jeu& j) { j.exercice = 2017; }, {}, QStringLiteral("Le transfert ne concerne pas l'exercice en cours.")},
        {"déjà marqué", [](Jeu& j) { j.trecri.front()["deja"] = true; }, {}, QStringLiteral("Ce transfert a déjà été réceptionné.")},
        {"aucun zip", {}, [](Depot& d) { QFile::remove(d.zip); }, QStringLiteral("Le fichier de transfert est introuvable en")},
        {"deux zips", {}, [](Depot& d) { QFile::copy(d.zip, QDir(d.transfert.path()).filePath("ECRIT_0750002B_18_9.zip")); },
         QStringLiteral("Il existe plusieurs fichiers de transfert en")},
        {"fichier manquant", {}, [](Depot& d) {
             auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
             z->Remove(QStringLiteral("RCMEMO.DBF"));
             z->Commit();
         }, QStringLiteral("Transfert incomplet.")},
        {"entrée en plus", {}, [](Depot& d) {
             auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
             z->AddData(QStringLiteral("AUTRE.DBF"), QByteArray("x"));
             z->Commit();
         }, QString()},
        {"../x", {}, [](Depot& d) {
             auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
             z->AddData(QStringLiteral("../TRECRI.DBF"), QByteArray("x"));
             z->Commit();
         }, QString()},
        {"nom absolu", {}, [](Depot& d) {
             auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
             z->AddData(QStringLiteral("/tmp/TRECRI.DBF"), QByteArray("x"));
             z->Commit();
         }, QString()},
        {"dBase tronqué", {}, [](Depot& d) {
             auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
             const QByteArray table = z->Read(QStringLiteral("TRECRI.DBF"));
             z->AddData(QStringLiteral("TRECRI.DBF"), table.left(table.size() - 40));
             z->Commit();
         }, QString()},
    };
    for (const Cas& c : cas) {
        PreparerBase();
        Jeu jeu = unMandat();
        if (c.jeu) c.jeu(jeu);
        auto depot = Deposer(poste, jeu);
        if (c.depot) c.depot(*depot);
        const QByteArray avant = contenu(depot->zip);
        const auto controle = dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path());
        if (c.refus.isEmpty())
            EXPECT_FALSE(controle.refus.isEmpty()) << c.nom;
        else
            EXPECT_TRUE(controle.refus.startsWith(c.refus)) << c.nom << " : " << qPrintable(controle.refus);
        EXPECT_THROW(dm.Receptionner(receptions, {}), qor::EQorError) << c.nom;
        rienEnregistre();
        EXPECT_EQ(contenu(depot->zip), avant) << c.nom;
    }
}

namespace {

// Replaces, in one file of the deposited zip, bytes of a cell by others of the same width: what a
// sender that writes a value its layout does not allow leaves.
std::function<void(Depot&)> cellule(const char* fichier, QByteArray avant, QByteArray apres) {
    return [=](Depot& d) {
        ASSERT_EQ(avant.size(), apres.size());
        auto z = qor::zip::ZipArchive::Open(d.zip, qor::zip::ZipArchive::Mode::Update);
        QByteArray table = z->Read(QString::fromLatin1(fichier));
        const qsizetype at = table.indexOf(avant);
        ASSERT_GE(at, 0) << fichier << " " << avant.constData();
        table.replace(at, avant.size(), apres);
        z->AddData(QString::fromLatin1(fichier), table);
        z->Commit();
    };
}

}  // namespace

// A set is what it says it is, in every row of every file, or it is refused on the first page naming
// the file, the row and the value, before anything is stored: rows of another establishment or year,
// fields laid out otherwise (a cut IBAN), amounts that a double would round or that hold more decimals
// than the field or the year allows, an expense of zero or less, a control character in a text, a
// number that is no number, a set numbered 0.
TEST_F(ReceptionEcritures, ASetIsRefusedWholeWhenOneOfItsRowsIsNotWhatItsLayoutSays) {
    struct Cas {
        const char* nom;
        std::function<void(Jeu&)> jeu;
        std::function<void(Depot&)> depot;
        QString refus;
    };
    const std::vector<Cas> cas{
        {"fournisseur d'un autre établissement",
         [](Jeu& j) {
             j.trgefo.front()["etsnum"] = QStringLiteral("0750001A");
             j.trgefo.front()["fgiban"] = QStringLiteral("FR7610011000201234567890188");
         },
         {},
         QStringLiteral("Le fichier TRGEFO.DBF du transfert, ligne 1, champ ETSNUM : « 0750001A » n'est pas "
                        "l'établissement du transfert.")},
        {"écriture d'un autre établissement en deuxième ligne",
         [](Jeu& j) { j.trecri.push_back(Ecriture("MD", "60611", {{"etsnum", QStringLiteral("0750001A")}})); },
         {},
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 2, champ ETSNUM : « 0750001A » n'est pas "
                        "l'établissement du transfert.")},
        {"mémoire sans établissement",
         [](Jeu& j) { j.rcmemo = {{{"etsnum", QString()}, {"fmmont", "10"}}}; },
         {},
         QStringLiteral("Le fichier RCMEMO.DBF du transfert, ligne 1, champ ETSNUM : « » n'est pas l'établissement du "
                        "transfert.")},
        {"IBAN coupé",
         [](Jeu& j) {
             j.largeurs[QStringLiteral("TRGEFO.DBF:fgiban")] = 24;
             j.trgefo.front()["fgiban"] = QStringLiteral("FR7630002005500000157845");
         },
         {},
         QStringLiteral("Le champ FGIBAN du fichier TRGEFO.DBF du transfert n'a pas la disposition attendue : C(24) au "
                        "lieu de C(34).")},
        {"montant plus étroit", [](Jeu& j) { j.largeurs[QStringLiteral("TRLECRI.DBF:montant")] = 18; },
         {},
         QStringLiteral("Le champ MONTANT du fichier TRLECRI.DBF du transfert n'a pas la disposition attendue : "
                        "N(18,4) au lieu de N(20,4).")},
        {"plus de décimales que le champ", {},
         cellule("TRECRI.DBF", "            100.0000", "          100.123456"),
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 1, champ MONTANT : « 100.123456 » a plus de "
                        "décimales que le champ n'en admet (4).")},
        {"plus de décimales que l'exercice", [](Jeu& j) { j.trecri.front()["montant"] = QStringLiteral("100.125"); },
         {},
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 1, champ MONTANT : « 100.1250 » a plus de "
                        "décimales que l'exercice n'en admet (2).")},
        {"mandat nul", [](Jeu& j) { j.trecri.front()["montant"] = QStringLiteral("0"); }, {},
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 1, champ MONTANT : « 0.0000 » n'est pas un montant "
                        "positif.")},
        {"dépense avant ordonnancement négative",
         [](Jeu& j) { j.trecri = {Ecriture("AO", "60611", {{"montant", QStringLiteral("-5")}})}; }, {},
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 1, champ MONTANT : « -5.0000 » n'est pas un montant "
                        "positif.")},
        {"numéro illisible", {}, cellule("TRECRI.DBF", "       4203", "        12A"),
         QStringLiteral("Le fichier TRECRI.DBF du transfert, ligne 1, champ FANUM : « 12A » n'est pas un nombre.")},
        {"caractère de contrôle", {}, cellule("TRGEFO.DBF", "PAPETERIE DU", "PAPETERIE\x1b" "DU"),
         QStringLiteral("Le fichier TRGEFO.DBF du transfert, ligne 1, champ FGRSOC : « PAPETERIE?DU CENTRE » contient un "
                        "caractère de contrôle.")},
        {"fournisseur donné deux fois",
         [](Jeu& j) {
             j.trgefo.push_back(j.trgefo.front());
             j.trgefo.back()["fgiban"] = QStringLiteral("FR7610011000201234567890188");
         },
         {},
         QStringLiteral("Le transfert est refusé : le fichier TRGEFO.DBF donne deux fois FGNUM 000123, lignes 1 et 2.")},
        {"tiers donné deux fois sous son fournisseur",
         [](Jeu& j) {
             j.trlgefo = {{{"etsnum", "0750002B"}, {"fgnum", "000123"}, {"ftrsoc", "AFFACTURAGE"}},
                          {{"etsnum", "0750002B"}, {"fgnum", "000123"}, {"ftrsoc", "AFFACTURAGE"}}};
         },
         {},
         QStringLiteral("Le transfert est refusé : le fichier TRLGEFO.DBF donne deux fois FGNUM 000123, FTRSOC "
                        "AFFACTURAGE, lignes 1 et 2.")},
        {"transfert numéroté 0", [](Jeu& j) { j.numero = 0; }, {},
         QStringLiteral("Le fichier NUMERO.DBF du transfert, ligne 1, champ ZETSTRANS : « 0 » n'est pas un numéro de "
                        "transfert.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        PreparerBase();
        // Another establishment's supplier, received before: the set must not touch it.
        Sql("INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, IBAN) VALUES "
            "(880001, '0750001A', '000123', 'PAPETERIE DU CENTRE', 'FR7630002005500000157845Z02')");
        Jeu jeu = unMandat();
        if (c.jeu) c.jeu(jeu);
        auto depot = Deposer(poste, jeu);
        if (c.depot) c.depot(*depot);
        const QByteArray avant = contenu(depot->zip);
        const auto controle = dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path());
        EXPECT_EQ(controle.refus, c.refus);
        EXPECT_THROW(dm.Receptionner(receptions, {}), qor::EQorError);
        EXPECT_EQ(Texte("SELECT IBAN FROM FOURNISSEURS_RECEPTIONNES WHERE ETSNUM = '0750001A' AND RECEPTION_ID IS NULL"),
                  QStringLiteral("FR7630002005500000157845Z02"));
        Sql("DELETE FROM FOURNISSEURS_RECEPTIONNES");
        rienEnregistre();
        EXPECT_EQ(contenu(depot->zip), avant);
    }
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// An amount is received as its cell says it, to the ten-thousandth, however large.
TEST_F(ReceptionEcritures, AmountsAreReceivedExactly) {
    Jeu jeu = unMandat();
    jeu.trecri.front()["montant"] = QStringLiteral("1234567890123.45");
    jeu.trecri.push_back(Ecriture("RC", "60611", {{"montant", QStringLiteral("-0.01")}, {"refecrit", "ORDRE 2"}}));
    Recevoir(poste, College(), jeu);
    EXPECT_EQ(Texte("SELECT MONTANT FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD'"),
              QStringLiteral("1234567890123.4500"));
    EXPECT_EQ(Texte("SELECT MONTANT FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'RC'"), QStringLiteral("-0.0100"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A set already registered is refused; one whose number is not the last received + 1 (a gap, a first
// set past 1, a lower number never received) asks before it is received.
TEST_F(ReceptionEcritures, NumbersOutOfOrderAskAndAnAlreadyReceivedSetIsRefused) {
    struct Cas {
        int numero;
        QString refus, question;
    };
    const QString suite = QStringLiteral("\n\nEtes-vous vraiment sûr de vouloir effectuer cette réception ?");
    const std::vector<Cas> cas{
        {2, {}, QStringLiteral("Ce transfert est le n°2 alors que le précédent transfert réceptionné était le n°0.") + suite},
        {1, {}, {}},  // the last received is 2: a lower number never received asks too
        {3, {}, {}},
        {3, QStringLiteral("Ce transfert a déjà été réceptionné."), {}},
        {5, {}, QStringLiteral("Ce transfert est le n°5 alors que le précédent transfert réceptionné était le n°3.") + suite},
    };
    for (size_t i = 0; i < cas.size(); ++i) {
        const Cas& c = cas[i];
        auto depot = Deposer(poste, unMandat(c.numero));
        const auto controle = dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path());
        EXPECT_EQ(controle.refus, c.refus) << i;
        if (i == 1)
            EXPECT_TRUE(controle.question.startsWith(QStringLiteral("Ce transfert est le n°1 alors que le précédent transfert réceptionné était le n°2.")));
        else
            EXPECT_EQ(controle.question, c.question) << i;
        if (controle.refus.isEmpty()) {
            dm.Receptionner(receptions, {});
            EXPECT_TRUE(zipMarque(depot->zip)) << i;
        }
    }
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', ORIGINE, ':', CONFIRME, ':', DATE_RECEPTION) ORDER BY NUMERO) "
                    "FROM RECEPTIONS"),
              "1:OB:N:2018-06-15,2:OB:N:2018-06-15,3:OB:N:2018-06-15,5:OB:N:2018-06-15");
}

// A refused commit (another user changed the agency the reception writes its disk choice to) rolls
// everything back: nothing stored, no flagged copy left, the zip as received.
TEST_F(ReceptionEcritures, ARefusedCommitStoresNothingAndLeavesTheZipUnflagged) {
    auto depot = Deposer(poste, unMandat());
    const QByteArray avant = contenu(depot->zip);
    ASSERT_TRUE(dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path()).refus.isEmpty());
    Poste autre;
    TdmRecepEcritures::Options options;
    options.disquette = true;
    options.changerDisquette = true;
    options.auDebut = [&] {
        qor::TransactionGuard t(*autre.dm);
        autre.dm->MyConnection().Execute(QStringLiteral("UPDATE AGENCES SET DISQUETTE_BDF = 'O' WHERE AGENCE_ID = '0750001A'"));
        t.Commit();
    };
    try {
        dm.Receptionner(receptions, options);
        ADD_FAILURE() << "reçu malgré le refus";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur lors de la réception."));
    }
    // The cause is in the log: the commit was refused.
    bool refusTrouve = false;
    for (const LigneLog& l : poste.log)
        refusTrouve |= l.tag == QLatin1String("TfrmAssistRecepEcritures.Executer") &&
                       l.texte == QStringLiteral("LEDRIN : ") + qor::EConcurrence::Texte();
    EXPECT_TRUE(refusTrouve);
    rienEnregistre();
    EXPECT_EQ(contenu(depot->zip), avant);
    EXPECT_EQ(QDir(depot->transfert.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(depot->zip).fileName()});
    EXPECT_FALSE(zipMarque(depot->zip));
}

// Two users receive one set: the second gets the concurrent-reception message and nothing of his is
// stored; the zip is the first one's, flagged.
TEST_F(ReceptionEcritures, TwoUsersReceivingOneSet) {
    auto depot = Deposer(poste, unMandat());
    Poste autre;
    qor::TdmReceptions receptionsAutre(*autre.dm, College());
    TdmRecepEcritures dmAutre(*autre.dm, College());
    QTemporaryDir travailAutre;
    ASSERT_TRUE(dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path()).refus.isEmpty());
    ASSERT_TRUE(dmAutre.OuvrirTransfert(receptionsAutre, depot->transfert.path(), travailAutre.path()).refus.isEmpty());
    dm.Receptionner(receptions, {});
    try {
        dmAutre.Receptionner(receptionsAutre, {});
        ADD_FAILURE() << "reçu deux fois";
    } catch (const qor::EDBMAJDeadLock& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Un autre utilisateur est en train d'effectuer la réception."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FOURNISSEURS_RECEPTIONNES"), 1);
    EXPECT_TRUE(zipMarque(depot->zip));
    EXPECT_EQ(QDir(depot->transfert.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Suppliers and third parties: a SEPA one keeps its IBAN and no RIB, another its RIB in letters and
// digits; a known one is updated in place from the newest set, each change of its bank details logged
// with the old and new values and counted for the last page.
TEST_F(ReceptionEcritures, KnownSuppliersAreUpdatedFromTheFileAndBankChangesLogged) {
    Jeu premier = unMandat();
    premier.trgefo.push_back({{"etsnum", "0750002B"}, {"fgnum", "000456"}, {"fgrsoc", "TRAITEUR"}, {"fgsepa", "N"},
                              {"fgrib", "30002 00550-0000157845Z 02"}, {"fgiban", "FR7630002005500000157845Z02"},
                              {"fgdomi", "CL PARIS"}, {"fgdate", QDate(2017, 3, 4)}, {"modpai", 2}});
    premier.trlgefo = {{{"etsnum", "0750002B"}, {"fgnum", "000456"}, {"ftrsoc", "AFFACTURAGE"}, {"ftrib", "1 2-3"},
                        {"ftsepa", "O"}, {"ftiban", "FR11"}}};
    Recevoir(poste, College(), premier);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS('|', FGNUM, IFNULL(FGRIB, '-'), IFNULL(IBAN, '-'), SEPA) ORDER BY FGNUM) "
                    "FROM FOURNISSEURS_RECEPTIONNES"),
              "000123|-|FR7630002005500000157845Z02|O,000456|30002005500000157845Z02|-|N");
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', FTRIB, IBAN, SEPA) FROM TIERS_RECEPTIONNES"), "123|FR11|O");

    Jeu second = unMandat(2);
    second.trgefo.push_back({{"etsnum", "0750002B"}, {"fgnum", "000456"}, {"fgrsoc", "TRAITEUR SA"}, {"fgsepa", "N"},
                             {"fgrib", "10107 00101 0000000001X 77"}, {"fgiban", "FR7610107001010000000001X77"},
                             {"fgdomi", "BRED"}});
    second.trlgefo = {{{"etsnum", "0750002B"}, {"fgnum", "000456"}, {"ftrsoc", "AFFACTURAGE"}, {"ftrib", "1 2-3"},
                       {"ftsepa", "O"}, {"ftiban", "FR11"}}};  // unchanged
    poste.log.clear();
    auto r = Recevoir(poste, College(), second);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FOURNISSEURS_RECEPTIONNES"), 2);
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', FGRSOC, FGRIB, IBAN, FGDOMI, IFNULL(FGDATE, '-'), IFNULL(MODPAI, '-'), RECEPTION_ID) "
                    "FROM FOURNISSEURS_RECEPTIONNES WHERE FGNUM = '000456'"),
              QStringLiteral("TRAITEUR SA|10107001010000000001X77|FR7610107001010000000001X77|BRED|-|-|%1").arg(r->id));
    EXPECT_EQ(r->bilan.coordonneesModifiees, 1);
    QStringList changements;
    for (const LigneLog& l : poste.log)
        if (l.texte.contains(QStringLiteral("000456"))) changements << l.texte;
    ASSERT_EQ(changements.size(), 3) << qPrintable(changements.join('\n'));
    EXPECT_TRUE(changements.join('\n').contains(QStringLiteral("« 30002005500000157845Z02 » remplacé par « 10107001010000000001X77 »")));
    EXPECT_TRUE(changements.join('\n').contains(QStringLiteral("« CL PARIS » remplacé par « BRED »")));
    EXPECT_TRUE(changements.join('\n').contains(QStringLiteral("IBAN (vide) remplacé par « FR7610107001010000000001X77 »")));
}

// Invoices for services and external revenues are stored on the entry that carries them; one whose
// entry is not in the set is skipped without message. An empty set still registers its reception.
TEST_F(ReceptionEcritures, InvoicesGoWithTheirCarryingEntryAndAnEmptySetIsRegistered) {
    CreerCompte(QStringLiteral("7061"));
    Jeu jeu;
    jeu.trecri = {Ecriture("RM", "7061", {{"refecrit", "RM1"}, {"bord", "1"}, {"nord", "1"}}),
                  Ecriture("AM", "7061", {{"refecrit", "AM2"}, {"bord", "1"}, {"nord", "2"}}),
                  Ecriture("RM", "7061", {{"refecrit", "RM3"}, {"bord", "1"}, {"nord", "3"}})};
    const auto memoire = [](const char* nord, const char* nature, const char* montant, const char* numero) {
        return Ligne{{"etsnum", "0750002B"}, {"bord", "1"},        {"nord", nord},           {"fmnat", nature},
                     {"fmmont", montant},    {"fmnum", numero},    {"fmdate", QDate(2018, 5, 2)}, {"fcnom", "FAMILLE MARTIN"}};
    };
    jeu.rcmemo = {memoire("1", "M", "80", "M1"), memoire("2", "R", "-10", "R2"), memoire("3", "R", "15", "R3"),
                  memoire("9", "M", "5", "M9")};
    Recevoir(poste, College(), jeu);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS('|', m.NUMERO, o.REFECRIT, m.NATURE, m.MONTANT, m.`DATE`, m.CLIENT) "
                    "ORDER BY m.NUMERO) FROM MEMOIRES_RECEPTIONNES m JOIN OPERATIONS_BUDGETAIRES o ON "
                    "o.OPERATION_BUDGETAIRE_ID = m.OPERATION_BUDGETAIRE_ID"),
              "M1|RM1|M|80.0000|2018-05-02|FAMILLE MARTIN,R2|AM2|R|-10.0000|2018-05-02|FAMILLE MARTIN,"
              "R3|RM3|R|15.0000|2018-05-02|FAMILLE MARTIN");

    Jeu vide;
    vide.numero = 2;
    auto depot = Deposer(poste, vide);
    ASSERT_TRUE(dm.OuvrirTransfert(receptions, depot->transfert.path(), depot->travail.path()).refus.isEmpty());
    EXPECT_FALSE(dm.ExisteEcritures());
    const auto bilan = dm.Receptionner(receptions, {});
    EXPECT_EQ(bilan.ecritures, 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE NUMERO = 2 AND ORIGINE = 'OB'"), 1);
}

// What the first page warns of: waiting entries and rejections not sent back.
TEST_F(ReceptionEcritures, WaitingEntriesAndUnsentRejections) {
    EXPECT_FALSE(dm.ExisteEcrituresEnAttente());
    EXPECT_FALSE(dm.ExisteRejetsNonTranferes());
    Recevoir(poste, College(), unMandat());
    EXPECT_TRUE(dm.ExisteEcrituresEnAttente());
    EXPECT_FALSE(dm.ExisteRejetsNonTranferes());
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC'");
    EXPECT_FALSE(dm.ExisteEcrituresEnAttente());
    EXPECT_TRUE(dm.ExisteRejetsNonTranferes());
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_CG_ID = 1");
    EXPECT_FALSE(dm.ExisteRejetsNonTranferes());
    // The agency's disk choice.
    EXPECT_FALSE(dm.DisquetteBDF());
    Sql("UPDATE AGENCES SET DISQUETTE_BDF = 'O' WHERE AGENCE_ID = '0750001A'");
    EXPECT_TRUE(dm.DisquetteBDF());
}

// The treasury-disk choice of the check page by the installation's zone and the kind of base.
TEST_F(ReceptionEcritures, TreasuryDiskChoiceByZoneAndBase) {
    struct Cas {
        const char *zone, *exercice;
        bool disquetteAgence, visible, coche;
    };
    for (const Cas& c : {Cas{"M", "", false, false, true}, Cas{"D", "", false, false, true}, Cas{"T", "", true, true, true},
                         Cas{"T", "", false, true, false}, Cas{"E", "", true, false, false}, Cas{"", "", true, true, false},
                         Cas{"M", "A", true, false, false}, Cas{"T", "A", true, false, false}}) {
        Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = '%1', EXERCICE = '%2'")
                .arg(QString::fromLatin1(c.zone), QString::fromLatin1(c.exercice)));
        Sql(QStringLiteral("UPDATE AGENCES SET DISQUETTE_BDF = '%1'").arg(c.disquetteAgence ? "O" : "N"));
        const auto choix = dm.ChoixDisquetteTresor();
        EXPECT_EQ(choix.visible, c.visible) << c.zone << c.exercice << c.disquetteAgence;
        EXPECT_EQ(choix.coche, c.coche) << c.zone << c.exercice << c.disquetteAgence;
    }
    Sql("UPDATE CONSTANTES SET CODE_METROPOLE = '', EXERCICE = ''");
}
