// The end of period's sets received by the programs they are sent to, through their own data
// modules: the REGREC set by the general-accounting program's reception of régisseur receipts (the
// receipts and their lines recorded with their amounts, the set flagged received in place), the
// REGDEP set by the budget program's reception of expenses paid before authorisation (reception
// number cash office × 1000 + period, one DAO per expense line with its amount, the set flagged);
// the books check passing on the receiving base afterwards.
#include <QDir>

#include "framework/program_description.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/dao_reception.h"
#include "vavuv/closing/tests/support_envois.h"
#include "vavuv/shell/vavuv_program.h"

using namespace envois_test;

namespace {

// Initialised at namespace scope, so the environment is registered before the tests run.
// GoogleTest owns the object and deletes it, so nothing here may.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

// Each table numbers its rows from here, so 993901 is at once account 4711, the means CBENC and
// the nature REPAS. Accounts must stay within 993900 to 993909, the range vider() clears.
constexpr long long kId = 993900;  // the receivers' rows of the fixture's establishment

// The program whose module runs, for the length of a scope.
struct Programme {
    // The current program is global state, hence the scope: the destructor puts Vavuv back even
    // when a failed ASSERT leaves the test early. It restores Vavuv, not whatever was current
    // before, so two of these must not be nested.
    explicit Programme(const qor::ProgramDescription& p) { qor::setCurrentProgram(p); }
    ~Programme() { qor::setCurrentProgram(qor::vavuv::Program()); }
};

class Receptions : public Envois {
  protected:
    // vider() runs before the inserts because the ids are fixed: rows left by an interrupted run
    // would collide with them.
    void SetUp() override {
        Envois::SetUp();
        vider();
        // The general-accounting side of the fixture's cash office: its régisseur, his receipts
        // authorisation on account 4711, the means and natures the cash office sends under.
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, CLASSE) VALUES (%1, '%2', '4711', '4'), "
                           "(%3, '%2', '5112', '5'), (%4, '%2', '5311', '5'), (%5, '%2', '7067', '7')")
                .arg(kId + 1).arg(kEtab).arg(kId + 2).arg(kId + 3).arg(kId + 4));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (%1, 'M. TESTEUR')").arg(kId));
        // One id, 993900, serves both the authorisation and its régisseur, and vider() finds
        // nearly all the receipts side through it.
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE, NUMERO) VALUES (%1, '%2', 'RRA', %1, 'O', 7)").arg(kId).arg(kEtab));
        // 993901 is account 4711, the one the receipts set carries in C545.
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) VALUES (%1, %2)")
                .arg(kId).arg(kId + 1));
        // The codes must be those the set carries in CRCL5, CBENC for receipt 1 and NUM for
        // receipt 2, or the check of the means fails. They point at accounts 5112 (993902) and
        // 5311 (993903).
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                           "VALUES (%1, %2, %3, 'CBENC', 'O'), (%4, %2, %5, 'NUM', 'O')")
                .arg(kId + 1).arg(kId).arg(kId + 2).arg(kId + 2).arg(kId + 3));
        // REPAS and CANT are the nature codes of the set's four lines; both go to account 7067
        // (993904).
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                           "VALUES (%1, %2, %3, 'REPAS', 'O'), (%4, %2, %3, 'CANT', 'O')")
                .arg(kId + 1).arg(kId).arg(kId + 4).arg(kId + 2));
    }
    // The receivers' rows go first, while the base fixture is still up.
    void TearDown() override {
        vider();
        Envois::TearDown();
    }
    // Children go before parents: the receipt lines and receipts are found by joining up to their
    // reception, so deleting the reception first would leave them unreachable. The suppliers are
    // found by name, as their ids are not chosen here.
    static void vider() {
        // One arg() fills every %1 of a statement, so the accounts' BETWEEN gets both its bounds.
        // Statements without %1 skip arg(), which would warn about a missing placeholder.
        for (const QString& s :
             {QStringLiteral("DELETE L FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = "
                             "L.ENCAISSEMENT_VAVUV_ID JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID WHERE "
                             "R.HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE E FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
                             "WHERE R.HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM RECEPTIONS_VAVUV WHERE HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1"),
              QStringLiteral("DELETE FROM REGISSEURS WHERE REGISSEUR_ID = %1"),
              QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN %1 AND %1 + 9"),
              QStringLiteral("DELETE I FROM DAO_IMPUTATIONS I JOIN DAO D ON D.DAO_ID = I.DAO_ID JOIN RECEPTIONS R ON "
                             "R.RECEPTION_ID = D.RECEPTION_ID WHERE R.ETABLISSEMENT_ID = '0759931V'"),
              QStringLiteral("DELETE D FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID WHERE R.ETABLISSEMENT_ID = "
                             "'0759931V'"),
              QStringLiteral("DELETE T FROM FOURNISSEUR_TRAVAILLE_AVEC T JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = "
                             "T.FOURNISSEUR_ID WHERE F.RAISON_SOCIALE LIKE 'VAVUV 4721%'"),
              QStringLiteral("DELETE FROM FOURNISSEURS WHERE RAISON_SOCIALE LIKE 'VAVUV 4721%'")})
            Sql(s.contains(QLatin1String("%1")) ? s.arg(kId) : s);
    }
};

TEST_F(Receptions, TheReceiptsSetIsReceivedByTheGeneralAccountingProgram) {
    // The closing has to run as Vavuv, so it comes before the switch to the receiving program.
    ASSERT_TRUE(cloturer(cpRecettes, dossier).place);
    const QString zip = dossier + nom("REGREC", 1);
    Programme ledrin(qor::ledrin::Program());
    QTemporaryDir travail;
    qor::TdmTransferts::DezipTransfert(travail.path(), zip, qor::ledrin::cash_office::FichiersRegrec());
    // The receiver works on the sender's own connection, so the queries below see what it records.
    qor::ledrin::cash_office::TdmAssistRecepRecettesRegiss dm(*poste.dm, Contexte());
    dm.ChargerTransfert(travail.path());
    bool manquant = false;
    QString texte;
    // 0 means accepted. The set must match the establishment, the authorisation and the year 2018
    // that it carries in XTREANEX.
    ASSERT_EQ(dm.ControlerTransfert(kEtab, kId, 2018, manquant, texte), 0) << texte.toStdString();
    EXPECT_FALSE(manquant);
    QString code;
    ASSERT_TRUE(dm.ControlerMoyensReglement(code)) << code.toStdString();
    ASSERT_TRUE(dm.ControlerNatures(code)) << code.toStdString();
    dm.RapprocherCreances(kEtab);
    // Takes the unpacked tables and also the original zip, which is where the received flag is
    // read back below.
    ASSERT_EQ(dm.EnregistrerReception(kEtab, travail.path(), zip), 0);

    // Multiplying by 1e0 turns the decimal into a double, so trailing zeros do not depend on the
    // column's scale: 34.5 + 7 reads as 41.5.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO_JOURNAL, '/', TOTAL_JOURNAL * 1e0) FROM RECEPTIONS_VAVUV WHERE "
                                   "HABILITATION_VAVUV_ID = %1").arg(kId)),
              QStringLiteral("1/41.5"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', MONTANT * 1e0, ':', TIREUR) ORDER BY NUMERO SEPARATOR '|') "
                                   "FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID WHERE "
                                   "R.HABILITATION_VAVUV_ID = %1").arg(kId)),
              QString::fromUtf8("1:34.5:Hélène Bérard-Çà|2:7:DUPONT"));
    // Sorted by receipt, then amount, not in the order sent: 4, 10 and 20.5 make up receipt 1's
    // 34.5, and 7 is receipt 2.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(L.MONTANT * 1e0 ORDER BY E.NUMERO, L.MONTANT) FROM LIGNES_ENCAISSEMENTS L "
                                   "JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID JOIN RECEPTIONS_VAVUV R ON "
                                   "R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID WHERE R.HABILITATION_VAVUV_ID = %1").arg(kId)),
              QStringLiteral("4,10,20.5,7"));
    // The set now reads as received where the cash office left it.
    EXPECT_EQ(Valeur(LireJeu(zip)["TRENC.DBF"].lignes[0].toObject(), "CRADMIS"), QStringLiteral("R"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Receptions, TheExpensesSetIsReceivedByTheBudgetProgram) {
    // The budget reception is given a folder rather than a zip, so the expenses set gets one of
    // its own. The final slash is needed because file names are appended directly.
    const QString vers = temp.path() + QStringLiteral("/REGDEP/");
    QDir().mkpath(vers);
    ASSERT_TRUE(cloturer(cpAvances, vers).place);
    Programme pilvo(qor::pilvo::Program());
    QTemporaryDir travail;
    qor::pilvo::transfers::TdmAssistRecepDAO dm(*poste.dm, Contexte());
    dm.FixerDossier(travail.path());
    // 7 is the cash office's number, which the set carries in REGNUM. An empty message means the
    // set was accepted.
    const auto c = dm.Controler(vers, qor::pilvo::transfers::grRegie, 7);
    ASSERT_EQ(c.message, QString());
    // Cash office 7, period 1: 7 × 1000 + 1.
    EXPECT_EQ(dm.Numero(), 7001);
    const auto r = dm.Receptionner();
    ASSERT_EQ(r.issue, qor::pilvo::transfers::TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    // Marking the zip is reported apart from the outcome, so a recorded reception alone does not
    // prove it.
    EXPECT_TRUE(r.zipMarque);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '%1'").arg(kEtab)),
              QStringLiteral("RG7001"));
    // The single expense of 15 has two lines, 3 and 12, and each becomes a DAO bearing the
    // supplier's name. Sorting by amount keeps the text independent of insertion order.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(D.TYPE, ':', D.MONTANT * 1e0, ':', D.REFERENCE) ORDER BY D.MONTANT "
                                   "SEPARATOR '|') FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID WHERE "
                                   "R.ETABLISSEMENT_ID = '%1'").arg(kEtab)),
              QStringLiteral("R:3:PAPETERIE MARTIN|R:12:PAPETERIE MARTIN"));
    // Read from the zip in the sending folder, not from the working copy; DEJA is false when the
    // set is sent.
    EXPECT_TRUE(LireJeu(vers + nom("REGDEP", 1))["TRDEP.DBF"].lignes[0].toObject().value(QStringLiteral("DEJA")).toBool());
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
