// Outside a shared base the set brings the establishment's name, the year's constants and, into
// empty lists only, the bank agencies (sorted by zone: the metropolis and departments first, then
// the overseas territories, then abroad) and the bank towns.
#include <QTemporaryDir>

#include "support_jeux.h"
#include "vavuv/receptions/authorisation_reception.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

TEST(ReferencesBancaires, OutsideASharedBaseTheSetBringsTheBankAgenciesSortedByZone) {
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp, dossier;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ViderRegies();
    CreerRegie();
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    const QString constantes = Texte("SELECT CONCAT_WS('|', NB_DECIMALES, NOMENCLATURE_REFERENCE, ANNEE_EXERCICE, CODE_METROPOLE, "
                                     "SEPA) FROM CONSTANTES");
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '%1'").arg(kEtab));
    Sql("DELETE FROM AGENCES_BANCAIRES");
    Sql("DELETE FROM VILLES_BANCAIRES");
    Jeu j;
    j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
    Zipper(j, dossier.path(), NomZip(7));
    Poste poste;
    TdmAssistReceptHR dm(*poste.dm, Contexte(), Regie(), QString());
    ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
    dm.Executer();
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(CODE, ':', CODE_METROPOLE, ':', ORDRE_TRI) ORDER BY CODE) FROM AGENCES_BANCAIRES"),
              QStringLiteral("30001:M:1,30002:T:2,30003:E:3"));
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CODE) FROM VILLES_BANCAIRES"), QStringLiteral("00101"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', PATRONYME, VILLE) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%1'")
                        .arg(kEtab)),
              QStringLiteral("COLLEGE DES REGIES|LYON"));
    // A second set finds the references there and leaves them as they are.
    Sql("UPDATE AGENCES_BANCAIRES SET LIBELLE = 'CHANGEE' WHERE CODE = '30001'");
    j.agences = {{QStringLiteral("30009"), 2}};
    Zipper(j, dossier.path(), NomZip(7));
    TdmAssistReceptHR dm2(*poste.dm, Contexte(), Regie(), QString());
    ASSERT_TRUE(dm2.ControlerPage0(dossier.path(), {}));
    dm2.Executer();
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(CODE, ':', LIBELLE) ORDER BY CODE) FROM AGENCES_BANCAIRES"),
              QStringLiteral("30001:CHANGEE,30002:BANQUE 30002,30003:BANQUE 30003"));
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', NB_DECIMALES, NOMENCLATURE_REFERENCE, ANNEE_EXERCICE, CODE_METROPOLE, SEPA) FROM CONSTANTES"),
              QStringLiteral("2|O|2018|M|") + j.sepa);
    // The base's constants as they were.
    const QStringList c = constantes.split(QLatin1Char('|'));
    Sql(QStringLiteral("UPDATE CONSTANTES SET NB_DECIMALES = %1, NOMENCLATURE_REFERENCE = '%2', ANNEE_EXERCICE = %3, "
                       "CODE_METROPOLE = '%4', SEPA = '%5'").arg(c[0], c[1], c[2], c[3], c[4]));
    Sql("DELETE FROM AGENCES_BANCAIRES");
    Sql("DELETE FROM VILLES_BANCAIRES");
    ViderRegies();
}
