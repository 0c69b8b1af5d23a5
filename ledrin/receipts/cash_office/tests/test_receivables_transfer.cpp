// The transfer of a cash office's receivables: the CREANCES set read back from its zip (the three
// bare names only), what each file says of a receivable partly realised, the receivables left out,
// an empty list that still names its authorisation, and a second transfer in place of the first.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "platform/dbf/dbf_table.h"

using namespace regrec_test;
using namespace qor::ledrin::cash_office;

namespace {

class Transfert : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerRegie();
        Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET DATE_HABILITATION = '2018-01-15' WHERE HABILITATION_VAVUV_ID = 991001"));
        Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 30, TRIMESTRE_ID = NULL WHERE CREANCE_ID = 991101"));
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE, "
                           "UTILISABLE) VALUES (991002, 991001, %1, 'VOYAGE', 'O', 'N')").arg(kCreances2));
        Creance(991105, "18CB200000050", 100, 0, kCreances2);  // its nature is not usable
    }
    void TearDown() override { NettoyerRegie(); }
    // Transfers, then reads the set back from its zip.
    std::map<QString, std::unique_ptr<qor::dbf::DbfTable>> Transferer() {
        TdmTransfertCreances dm(*poste.dm, College());
        const QString travail = dossiers.path() + QStringLiteral("/travail"), relu = dossiers.path() + QStringLiteral("/relu");
        destination = dossiers.path() + QStringLiteral("/VAVUV1/CREANCES/");
        for (const QString& d : {travail, relu, destination}) QDir().mkpath(d);
        EXPECT_TRUE(dm.Transferer(QStringLiteral("0750002B"), 991001, travail, destination));
        EXPECT_TRUE(QDir(travail).entryList(QDir::Files).isEmpty());
        const QStringList zips = QDir(destination).entryList(QDir::Files);
        EXPECT_EQ(zips, QStringList{QStringLiteral("CREANCES_0750002B_R1_18.zip")});
        // The reader's own extraction: exactly the three bare names, or it refuses the zip.
        qor::TdmTransferts::DezipTransfert(relu, destination + zips.value(0), FichiersCreances());
        std::map<QString, std::unique_ptr<qor::dbf::DbfTable>> r;
        for (const QString& f : FichiersCreances()) r[f] = qor::dbf::DbfTable::Open(relu + QLatin1Char('/') + f);
        return r;
    }
    static QString Valeur(const qor::dbf::DbfTable& t, int ligne, const char* champ) {
        return t.AsString(ligne, t.FieldIndex(QString::fromLatin1(champ))).trimmed();
    }
    Poste poste;
    QTemporaryDir dossiers;
    QString destination;
};

TEST_F(Transfert, SetReadBackFromItsZip) {
    auto set = Transferer();
    const auto& fca = *set[QStringLiteral("FCAREG.DBF")];
    const auto& flc = *set[QStringLiteral("FLCAREG.DBF")];
    const auto& cad = *set[QStringLiteral("CADATE.DBF")];
    ASSERT_EQ(fca.RecordCount(), 3);  // 991101, 991102, 991103; not the unusable nature's
    ASSERT_EQ(flc.RecordCount(), 3);
    int i = -1;
    for (int k = 0; k < fca.RecordCount(); ++k)
        if (Valeur(fca, k, "CANUM") == QLatin1String("18CB200000010")) i = k;
    ASSERT_GE(i, 0);
    EXPECT_EQ(Valeur(fca, i, "ETSNUM"), "0750002B");
    EXPECT_EQ(Valeur(fca, i, "C4CODE"), "CANT");
    EXPECT_EQ(Valeur(fca, i, "CATDEB").toDouble(), 100);
    EXPECT_EQ(Valeur(fca, i, "CATCRED").toDouble(), 30);
    int j = -1;
    for (int k = 0; k < flc.RecordCount(); ++k)
        if (Valeur(flc, k, "CANUM") == QLatin1String("18CB200000010")) j = k;
    ASSERT_GE(j, 0);
    EXPECT_EQ(Valeur(flc, j, "CADEBIT").toDouble(), 100);
    EXPECT_EQ(Valeur(flc, j, "CACREDIT").toDouble(), 30);
    EXPECT_EQ(Valeur(flc, j, "CATRIM"), "0");
    ASSERT_EQ(cad.RecordCount(), 1);
    EXPECT_EQ(Valeur(cad, 0, "ZCAETSN"), "0750002B");
    EXPECT_EQ(Valeur(cad, 0, "ZCAREGIE"), "4632");
    EXPECT_EQ(cad.AsDate(0, cad.FieldIndex(QStringLiteral("ZCADHAB"))), QDate(2018, 1, 15));
}

// Left out: a receivable fully realised, pending, on a cancelled version; once none is left, the set
// still goes with its date record naming the authorisation, in place of the earlier zip.
TEST_F(Transfert, LeftOutThenEmptyList) {
    TdmTransfertCreances dm(*poste.dm, College());
    struct Cas {
        const char* sql;
        int restantes;
    };
    const Cas cas[] = {
        {"UPDATE CREANCES SET MONTANT_REALISE = 100 WHERE CREANCE_ID = 991101", 2},
        {"UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = 991102", 1},
        {"UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991103", 0},
    };
    Transferer();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.sql);
        Sql(QString::fromLatin1(c.sql));
        EXPECT_EQ(dm.CompterCreances(QStringLiteral("0750002B"), 991001), c.restantes);
        EXPECT_EQ(static_cast<int>(dm.OuvrirListeCreances(QStringLiteral("0750002B"), 991001).size()), c.restantes);
    }
    auto set = Transferer();  // one zip of the cash office, the new one
    EXPECT_EQ(set[QStringLiteral("FCAREG.DBF")]->RecordCount(), 0);
    EXPECT_EQ(set[QStringLiteral("FLCAREG.DBF")]->RecordCount(), 0);
    ASSERT_EQ(set[QStringLiteral("CADATE.DBF")]->RecordCount(), 1);
    EXPECT_EQ(Valeur(*set[QStringLiteral("CADATE.DBF")], 0, "ZCAETSN"), "0750002B");
    EXPECT_EQ(dm.GetNumeroVavuv(991001, QStringLiteral("0750002B")), 1);
    EXPECT_TRUE(dm.AMemeImplantation(QStringLiteral("0750002B"), 1));
    EXPECT_FALSE(dm.AMemeImplantation(QStringLiteral("0750002B"), 2));
}

}  // namespace
