// The reception of a cash office's REGREC set, written by our dBase writer and zipped as the cash
// office sends it: the lines matched with the establishment's receivables (a second line over what
// remains, an unknown number, an undetermined nature, a receivable of another establishment, an
// external revenue), the receipts recorded, the zip flagged received in place with its other files
// unchanged; the checks that refuse a set of another establishment, cash office or exercise, or one
// received already, with nothing stored.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/dbf/dbf_table.h"

using namespace receipts_test;
using namespace qor::ledrin::cash_office;
using qor::Currency;

namespace {

namespace dbf = qor::dbf;

dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField N(const char* n, int l, int d = 0) { return {QString::fromLatin1(n), 'N', l, d}; }
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

struct Recu {
    int crnum;
    const char* crtot;
    const char* crcl5;
    QString crresp;
    QString etsnum = QStringLiteral("0750002B");
};
struct Ligne {
    int crnum;
    const char* canum;
    const char* crmont;
    const char* crcl4;
    const char* crref = "";
    QString etsnum = QStringLiteral("0750002B");
    const char* c545 = "4632";
};
struct Jeu {
    std::vector<Recu> recus;
    std::vector<Ligne> lignes;
    int exercice = 2018, numero = 1;
    const char* c545 = "4632";
    void Ecrire(const QString& dossier) const {
        dbf::DbfTable enc({C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), N("CRTOT", 19, 3), C("CRCL5", 7), C("CRRESP", 30),
                           L("CRBORD"), C("CRADMIS", 1), C("CRNCHEQ", 15)});
        Currency total;
        for (const Recu& r : recus) {
            const int i = enc.AppendRecord();
            enc.SetString(i, 0, r.etsnum);
            enc.SetString(i, 1, QString::fromLatin1(c545));
            enc.SetInteger(i, 2, r.crnum);
            enc.SetCurrency(i, 3, *Currency::parseDecimal(QString::fromLatin1(r.crtot)));
            enc.SetString(i, 4, QString::fromLatin1(r.crcl5));
            enc.SetString(i, 5, r.crresp);
            enc.SetBoolean(i, 6, false);
            enc.SetString(i, 7, QStringLiteral(" "));
            enc.SetString(i, 8, QStringLiteral("CH%1").arg(r.crnum));
            total += *Currency::parseDecimal(QString::fromLatin1(r.crtot));
        }
        enc.Save(dossier + QStringLiteral("/TRENC.DBF"));
        dbf::DbfTable lig({C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), C("CANUM", 13), C("CATRIM", 1), D("CRDATE"),
                           N("CRMONT", 19, 3), C("CRREF", 30), C("CRCL4", 7), C("CREXT", 1)});
        for (const Ligne& l : lignes) {
            const int i = lig.AppendRecord();
            lig.SetString(i, 0, l.etsnum);
            lig.SetString(i, 1, QString::fromLatin1(l.c545));
            lig.SetInteger(i, 2, l.crnum);
            lig.SetString(i, 3, QString::fromLatin1(l.canum));
            lig.SetString(i, 4, QStringLiteral("0"));
            lig.SetDate(i, 5, QDate(2018, 6, l.crnum));
            lig.SetCurrency(i, 6, *Currency::parseDecimal(QString::fromLatin1(l.crmont)));
            lig.SetString(i, 7, QString::fromLatin1(l.crref));
            lig.SetString(i, 8, QString::fromLatin1(l.crcl4));
            lig.SetString(i, 9, QStringLiteral("N"));
        }
        lig.Save(dossier + QStringLiteral("/TRLENC.DBF"));
        dbf::DbfTable ref({N("XTREANEX", 4), N("XTRENATP", 19, 3), N("XTRENTRE", 5), L("XTREREP")});
        const int i = ref.AppendRecord();
        ref.SetInteger(i, 0, exercice);
        ref.SetCurrency(i, 1, total);
        ref.SetInteger(i, 2, numero);
        ref.SetBoolean(i, 3, false);
        ref.Save(dossier + QStringLiteral("/REFTRE.DBF"));
    }
};

// The set of the main case: receipt 12 pays 60 then 50 on a receivable with 100 left; 13 an external
// revenue; 14 an undetermined nature; 15 an unknown number, a receivable of the agency, and a first
// line over what remains followed by one that fits.
Jeu JeuPrincipal() {
    Jeu j;
    j.recus = {{12, "110", "CHQ", QString::fromUtf8("Hélène Dupré")},
               {13, "30", "ESP", QStringLiteral("MARTIN")},
               {14, "20", "ESP", QStringLiteral("LEROY")},
               {15, "185", "ESP", QStringLiteral("AUTRE")}};
    j.lignes = {{12, "18CB200000010", "60", "CANT"},    {12, "18CB200000010", "50", "CANT"},
                {13, "18CB400000020", "30", "CANT"},    {14, "", "20", "INDETER", "DON FOYER"},
                {15, "18CB200009999", "10", "CANT"},    {15, "18CB200000077", "15", "CANT"},
                {15, "18CB200000030", "120", "CANT"},   {15, "18CB200000030", "40", "CANT"}};
    return j;
}

QByteArray Contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Reception : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        for (const char* s : {"DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                              "DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID >= 991000",
                              "DELETE FROM NATURES_RECETTES WHERE NATURE_RECETTE_ID >= 991000",
                              "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID >= 991000",
                              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
                              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000",
                              "DELETE FROM REGIES WHERE VAVUV_ID >= 991000"})
            Sql(QString::fromLatin1(s));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE, NUMERO) VALUES (991001, '0750002B', 'RR', 991001, 'O', 1)"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) "
                           "VALUES (991001, %1)").arg(kLiaison));
        Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (991001, '0750002B', 'DURAND', 1)"));
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                           "VALUES (991001, 991001, %1, 'ESP', 'O'), (991002, 991001, %2, 'CHQ', 'O'), "
                           "(991003, 991001, %2, 'CB', 'N')").arg(kCaisse).arg(kBanque));
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                           "VALUES (991001, 991001, %1, 'CANT', 'O')").arg(kCreances));
        Creance(991101, "18CB200000010", 100, 0);
        Creance(991102, "18CB400000020", 100, 0, kCreances, "4");
        Creance(991103, "18CB200000030", 100, 0);
        // The same numbering in the agency: never sought for the college's set.
        Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                           "VALUES (991104, '18CB200000077', '2', '0750001A', 0, 2018)"));
        Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL) "
                           "VALUES (991104, 991104, %1, 100)").arg(kCreances));
    }
    void TearDown() override {
        // What holds the fixture's accounts goes before the next fixture empties them.
        for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                              "DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID >= 991000",
                              "DELETE FROM NATURES_RECETTES WHERE NATURE_RECETTE_ID >= 991000"})
            Sql(QString::fromLatin1(s));
    }
    // Writes the set, keeps a copy of its files, zips it in the cash office's folder.
    QString Deposer(const Jeu& jeu) {
        const QString source = dossiers.path() + QStringLiteral("/source"), original = dossiers.path() + QStringLiteral("/original");
        QDir().mkpath(source);
        QDir().mkpath(original);
        jeu.Ecrire(source);
        for (const QString& f : FichiersRegrec()) {
            QFile::remove(original + QLatin1Char('/') + f);
            QFile::copy(source + QLatin1Char('/') + f, original + QLatin1Char('/') + f);
        }
        destination = dossiers.path() + QStringLiteral("/VAVUV1/REGREC/");
        QDir().mkpath(destination);
        qor::TdmTransferts transferts(*poste.dm, College());
        const QString partie = qor::PartieEtablissementRegie(QStringLiteral("0750002B"), 1);
        EXPECT_TRUE(transferts.ZipTransfert(source, destination, FichiersRegrec(), jeu.numero, partie, QStringLiteral("REGREC")));
        const QStringList zips = qor::TdmTransferts::ZipsDuGenre(destination, QStringLiteral("REGREC"), partie, 2018);
        EXPECT_EQ(zips.size(), 1);
        return zips.isEmpty() ? QString() : destination + zips.front();
    }
    // Unzips and loads the set; the check's answer.
    int Charger(TdmAssistRecepRecettesRegiss& dm, const QString& zip, bool& manquant) {
        travail = dossiers.path() + QStringLiteral("/travail");
        QDir().mkpath(travail);
        qor::TdmTransferts::DezipTransfert(travail, zip, FichiersRegrec());
        dm.ChargerTransfert(travail);
        QString texte;
        return dm.ControlerTransfert(QStringLiteral("0750002B"), 991001, 2018, manquant, texte);
    }
    int Recevoir(const QString& zip, bool* manquantOut = nullptr) {
        TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
        bool manquant = false;
        const int r = Charger(dm, zip, manquant);
        if (manquantOut) *manquantOut = manquant;
        if (r != 0) return r;
        QString code;
        if (!dm.ControlerMoyensReglement(code) || !dm.ControlerNatures(code)) return -2;
        dm.RapprocherCreances(QStringLiteral("0750002B"));
        return dm.EnregistrerReception(QStringLiteral("0750002B"), travail, zip);
    }
    static QString Etat(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(ETAT, ROUND(MONTANT)) FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = %1").arg(numero));
    }
    Poste poste;
    QTemporaryDir dossiers;
    QString destination, travail;
};

TEST_F(Reception, SetReceivedAndFlaggedInPlace) {
    const QString zip = Deposer(JeuPrincipal());
    ASSERT_EQ(Recevoir(zip), 0);
    EXPECT_EQ(Realise(991101), 60);  // the second line, over what remains, counted nothing
    EXPECT_EQ(Realise(991102), 30);
    EXPECT_EQ(Realise(991103), 40);  // a refused line takes no room from the next one
    EXPECT_EQ(Realise(991104), 0);   // the agency's receivable is not the college's
    EXPECT_EQ(Etat(12), "R110");
    EXPECT_EQ(Etat(13), "A30");
    EXPECT_EQ(Etat(14), "R20");
    EXPECT_EQ(Etat(15), "R185");
    EXPECT_EQ(Texte(QStringLiteral("SELECT TIREUR FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = 12")), QString::fromUtf8("Hélène Dupré"));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = 12")), kBanque);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(L.ETAT, ROUND(L.MONTANT), COALESCE(L.CREANCE_ID, '-'), "
                                   "COALESCE(L.COMPTE_CG_ID, '-'), L.RECETTE_EXTERNE) ORDER BY E.NUMERO, L.MONTANT) "
                                   "FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E "
                                   "ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID")),
              QStringLiteral("R50991101-N,A60991101-N,A30991102-O,R20--N,R10--N,R15--N,A40991103-N,R120991103-N"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT REFERENCE FROM LIGNES_ENCAISSEMENTS WHERE MONTANT = 20")), "DON FOYER");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO_JOURNAL, '/', ROUND(TOTAL_JOURNAL)) FROM RECEPTIONS_VAVUV")), "1/345");

    // The zip in place reads back whole: every receipt flagged, the other files as sent.
    const QString relu = dossiers.path() + QStringLiteral("/relu");
    QDir().mkpath(relu);
    qor::TdmTransferts::DezipTransfert(relu, zip, FichiersRegrec());
    auto trenc = dbf::DbfTable::Open(relu + QStringLiteral("/TRENC.DBF"));
    ASSERT_EQ(trenc->RecordCount(), 4);
    for (int i = 0; i < trenc->RecordCount(); ++i) EXPECT_EQ(trenc->AsString(i, trenc->FieldIndex(QStringLiteral("CRADMIS"))).trimmed(), "R");
    for (const char* f : {"/TRLENC.DBF", "/REFTRE.DBF"})
        EXPECT_EQ(Contenu(relu + QString::fromLatin1(f)), Contenu(dossiers.path() + QStringLiteral("/original") + QString::fromLatin1(f)));
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no copy left behind

    // Received again: refused, nothing more stored.
    EXPECT_EQ(Recevoir(zip), 368);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 4);
    EXPECT_EQ(Realise(991101), 60);
}

// Each refusal of the checks, and nothing stored; the journal that does not follow is accepted.
TEST_F(Reception, ChecksRefuseWithNothingStored) {
    struct Cas {
        const char* nom;
        void (*changer)(Jeu&);
        int attendu;
    };
    const Cas cas[] = {
        {"autre établissement sur une ligne", [](Jeu& j) { j.lignes[3].etsnum = QStringLiteral("0750001A"); }, 364},
        {"autre établissement", [](Jeu& j) { j.recus[0].etsnum = QStringLiteral("0750001A"); }, 364},
        {"autre régie", [](Jeu& j) { j.c545 = "5999"; }, 365},
        {"autre régie sur une ligne", [](Jeu& j) { j.lignes[1].c545 = "5999"; }, 365},
        {"autre exercice", [](Jeu& j) { j.exercice = 2017; }, 366},
        {"aucun encaissement", [](Jeu& j) { j.recus.clear(); j.lignes.clear(); }, -1},
        {"moyen non habilité", [](Jeu& j) { j.recus[1].crcl5 = "CB"; }, -2},
        {"nature inconnue", [](Jeu& j) { j.lignes[2].crcl4 = "VOYAGE"; }, -2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Jeu j = JeuPrincipal();
        c.changer(j);
        EXPECT_EQ(Recevoir(Deposer(j)), c.attendu);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 0);
        EXPECT_EQ(Realise(991101), 0);
    }
}

TEST_F(Reception, JournalFiveAfterThree) {
    Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) "
                       "VALUES (991001, 991001, 3)"));
    Jeu j = JeuPrincipal();
    j.numero = 5;
    bool manquant = false;
    EXPECT_EQ(Recevoir(Deposer(j), &manquant), 0);
    EXPECT_TRUE(manquant);  // "Le précédent transfert n'a pas été réceptionné." and received all the same
    EXPECT_EQ(Entier(QStringLiteral("SELECT MAX(NUMERO_JOURNAL) FROM RECEPTIONS_VAVUV")), 5);
    TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
    EXPECT_EQ(dm.NumeroJournalSuivant(991001, QStringLiteral("0750002B")), 6);
    EXPECT_EQ(dm.CompterEncaissementsNonValides(991001, QStringLiteral("0750002B")), 4);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("DURAND")), 1);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("DURAND"), true), 1);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("PERSONNE")), -1);
}

}  // namespace
