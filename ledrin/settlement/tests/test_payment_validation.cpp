// The validation of the awaiting payments as data: the entries it writes (own, annex and support,
// crossed groups, slip references, draft numbers), the bank snapshot, the certificates, the stamps and
// the deletion of the cancelled external payments; what refuses it, leaving nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/awaiting_payments.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/payments/tests/support_payments.h"

using namespace payments_test;
using qor::ledrin::settlement::TdmValidationPaiements;

namespace {

const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};
const QString kCollege = QStringLiteral("0750002B"), kAnnexe = QStringLiteral("0750003C");

long long cpt(const QString& etab, const char* n) { return Compte(etab, QString::fromLatin1(n)); }

void paiement(int id, const QString& etab, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT %1, '%2', '%3', "
                       "ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%2'")
            .arg(id)
            .arg(etab, QString::fromLatin1(origine)));
}

// An internal payment of the college on beneficiary 1, slip `bord`, mandate `nord`; the budget
// operation names the supplier with `fgrib`.
void interne(int id, const char* bord, const char* nord, const char* fgrib) {
    paiement(id, kCollege, "I");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "BORD, NORD, FGRSOC, FGRIB, FGSEPA, PAIEMENT_ID, ETAT_ECRITURE, DATE_VALIDATION, "
                       "COMPTE_LIAISON_PAIEMENT_ID) VALUES (%1, '0750002B', 0, 'MDT %1', 'MD', '%2', '%3', 'PAPETERIE', "
                       "'%4', 'N', %1, 'OK', '2018-06-01', %5)")
            .arg(id)
            .arg(QString::fromLatin1(bord), QString::fromLatin1(nord), QString::fromLatin1(fgrib))
            .arg(cpt(kCollege, "4011")));
}

void ligne(int id, int paiement, const char* montant) {
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
                       "TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID) VALUES (%1, %2, %3, 'FACT', 'N', 'B', 'O', %4)")
            .arg(id)
            .arg(paiement)
            .arg(QString::fromLatin1(montant))
            .arg(cpt(kCollege, "5151")));
}

void manuel(int id, const QString& etab, const char* montant, long long paiementCompte, long long liaison,
            const char* differer = "N") {
    paiement(id, etab, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER) "
                       "VALUES (%1, %1, %2, 'MAN %1', 1, 'B', %3, %4, '%5')")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(paiementCompte)
            .arg(liaison)
            .arg(QString::fromLatin1(differer)));
}

void externe(int id, const char* iban, const char* annule) {
    paiement(id, kCollege, "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, MONTANT_INITIAL, "
                       "REFERENCE_1, DESTINATAIRE, IBAN, IBAN_INITIAL, ANNULE, COMPTE_PAIEMENT_ID) VALUES (%1, %1, 8, 8, "
                       "'EXT', 'SOCIETE', '%2', 'FR76AAAA', '%3', %4)")
            .arg(id)
            .arg(QString::fromLatin1(iban), QString::fromLatin1(annule))
            .arg(cpt(kCollege, "5150")));
}

// The run's drafts as "establishment draft:line account D|C amount reference", in order.
QString brouillards() {
    return Lignes(
        "SELECT CONCAT(e.ETABLISSEMENT_ID, ' ', e.NUMERO_BROUILLARD, ':', l.NUMERO_LIGNE, ' ', c.NUMERO, ' ', "
        "IF(l.DEBIT IS NULL, 'C', 'D'), ' ', CAST(COALESCE(l.DEBIT, l.CREDIT) AS DECIMAL(15,2)), ' ', l.REFERENCE) FROM "
        "ECRITURES e JOIN LIGNES_ECRITURES l ON l.ECRITURE_ID = e.ECRITURE_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
        "l.COMPTE_CG_ID WHERE e.ORIGINE = 'PT' AND e.NUMERO_ECRITURE = 0 ORDER BY e.ETABLISSEMENT_ID, "
        "e.NUMERO_BROUILLARD, l.NUMERO_LIGNE");
}

class Validation : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) VALUES (799001, '0750002B', "
            "'18500', 'Liaison annexe')");
        Sql("UPDATE SACD_SANS_PJ SET COMPTE_CG_ID = 799001 WHERE SACD_ID = '0750003C'");
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE, MODE_PAIEMENT_ID, RIB, IBAN, BIC, SEPA, DOMICILIATION) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', "
            "'O', 1, '30004000010000000000112  ', 'FR7630004000010000000000112', 'BNPAFRPP', 'N', 'BNP PARIS')");
        // Slip 1234, mandate 42: one line. Slip 1240: a payment split in two equal lines, whose payee's
        // RIB is not the one ordered (a certificate).
        interne(10, "1234", "00042", "30004000010000000000112");
        ligne(100, 10, "100.00");
        interne(11, "1240", "00007", "99999000010000000000112");
        ligne(110, 11, "30.00");
        ligne(111, 11, "30.00");
        // Two manual payments of the college on one payment account; the annex's, paid by the college;
        // a deferred one.
        manuel(20, kCollege, "10.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"));
        manuel(21, kCollege, "5.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"));
        manuel(22, kAnnexe, "20.00", cpt(kCollege, "5151"), cpt(kAnnexe, "4011"));
        manuel(23, kCollege, "99.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"), "O");
        // External payments: one with a corrected IBAN, one cancelled; an older certificate.
        externe(30, "FR76BBBB", "N");
        externe(31, "FR76AAAA", "O");
        externe(32, "FR76AAAA", "N");
        Sql("UPDATE PAIEMENTS_EXTERNES SET DATE_VALIDATION = '2018-05-01', NUMERO_CERTIFICAT = 7 WHERE PAIEMENT_ID = 32");
    }
    Poste poste;
};

}  // namespace

TEST_F(Validation, EntriesSnapshotsCertificatesAndStamps) {
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    // The pending list keeps both equal lines of the split payment, in the list and in its total; the
    // cancelled external payment is listed, marked, and left out of the total.
    qor::Currency total;
    auto attente = dm.DefinirRequeteGrilleVisu(QDateTime(), total);
    EXPECT_EQ(attente.size(), 8u);
    EXPECT_EQ(total.toString(2), "203.00");
    EXPECT_EQ(std::count_if(attente.begin(), attente.end(), [](const auto& l) { return l.annule == "O"; }), 1);
    EXPECT_EQ(std::count_if(attente.begin(), attente.end(),
                            [](const auto& l) { return l.paiement == 11 && l.montant.toString(2) == "30.00"; }),
              2);
    const QDateTime moment = dm.Executer();
    auto run = dm.DefinirRequeteGrilleVisu(moment, total);
    EXPECT_EQ(run.size(), 7u);
    EXPECT_EQ(total.toString(2), "203.00");
    EXPECT_EQ(dm.ConstruireArbre(), (std::vector<QDateTime>{moment}));
    EXPECT_EQ(moment.date(), QDate(2018, 6, 15));
    EXPECT_EQ(brouillards().toStdString(),
              "0750002B 1:1 4011 D 10.00 MAN 20\n"
              "0750002B 1:2 4011 D 5.00 MAN 21\n"
              "0750002B 1:3 5151 C 15.00 Paiements sans ordonnancement\n"
              "0750002B 2:1 18500 D 20.00 Paiements sans ordonnancement\n"
              "0750002B 2:2 5151 C 20.00 Paiements sans ordonnancement\n"
              "0750002B 3:1 4011 D 100.00 Bord.  123 Mdt. 42\n"
              "0750002B 3:2 5151 C 100.00 Bord.  123 Mdt. 42\n"
              "0750002B 4:1 4011 D 60.00 Bord.  124\n"
              "0750002B 4:2 5151 C 60.00 Bord.  124\n"
              "0750003C 1:1 4011 D 20.00 MAN 22\n"
              "0750003C 1:2 5150 C 20.00 Paiements sans ordonnancement");
    // The payee's bank data copied; certificates after the last one, one per payment.
    EXPECT_EQ(Lignes("SELECT LIGNE_PAIEMENT_ID, RIB, IBAN, BIC, SEPA, MODE_PAIEMENT_ID, DOMICILIATION, "
                     "COALESCE(NUMERO_CERTIFICAT, '-'), DATE_VALIDATION FROM LIGNES_PAIEMENTS ORDER BY 1")
                  .toStdString(),
              "100|30004000010000000000112|FR7630004000010000000000112|BNPAFRPP|N|1|BNP PARIS|-|2018-06-15\n"
              "110|30004000010000000000112|FR7630004000010000000000112|BNPAFRPP|N|1|BNP PARIS|8|2018-06-15\n"
              "111|30004000010000000000112|FR7630004000010000000000112|BNPAFRPP|N|1|BNP PARIS|8|2018-06-15");
    EXPECT_EQ(Lignes("SELECT PAIEMENT_ID, COALESCE(NUMERO_CERTIFICAT, '-'), DATE_VALIDATION FROM PAIEMENTS_EXTERNES "
                     "ORDER BY 1")
                  .toStdString(),
              "30|9|2018-06-15\n32|7|2018-05-01");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 31"), 0) << "cancelled: deleted";
    // The run named on its payments; the deferred one waits.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION = '%1'")
                         .arg(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))),
              6);
    EXPECT_EQ(Lignes("SELECT PAIEMENT_ID, COALESCE(DATE_VALIDATION, '-'), RIB FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID "
                     "= 23")
                  .toStdString(),
              "23|-|-");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    // Waiting for settlement: the internal lines and the manual payments on the class-5 account, the
    // external payments (the older one too).
    EXPECT_EQ(dm.CompteRglt(), 3 + 3 + 2);

    // A second run finds nothing; it still commits, under another moment.
    const QDateTime second = dm.Executer();
    EXPECT_GT(second, moment);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'PT'"), 5);
}

// A requested change of payee not made refuses the run: nothing stored, no flag left.
TEST_F(Validation, RequestedPayeeChangeNotMadeRefuses) {
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET DESTINATAIRE_A_MODIFIER = 'O', FGIBAN = 'FR7630004000010000000000112', "
        "FGBIC = 'BNPAFRPP' WHERE PAIEMENT_ID = 10");
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    EXPECT_FALSE(dm.ControleModifDest());
    try {
        dm.Executer();
        ADD_FAILURE() << "validated";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Impossible de valider les paiements. Des paiements dont la modification de "
                                                 "destinataire a été demandée en écritures automatiques n'ont pas été "
                                                 "modifiés."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE RIB IS NOT NULL"), 0);
    // The payee changed: the run goes.
    Sql("UPDATE LIGNES_PAIEMENTS SET TYPE_DESTINATAIRE_ID = 'O' WHERE PAIEMENT_ID = 10");
    EXPECT_TRUE(dm.ControleModifDest());
}

// A pending payment without its liaison account would be validated without entry: the run is refused
// naming it, nothing stored.
TEST_F(Validation, PaymentWithoutAccountRefuses) {
    Sql("UPDATE PAIEMENTS_MANUELS SET COMPTE_LIAISON_ID = NULL WHERE PAIEMENT_ID = 21");
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    try {
        dm.Executer();
        ADD_FAILURE() << "validated";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Validation impossible : le paiement 21 n'a pas de compte de paiement ou "
                                                 "de liaison."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE RIB IS NOT NULL OR NUMERO_CERTIFICAT IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// The server refuses to give a split payment's entry lines their common reference: the run is
// refused whole, the user told to read the log, which names the step and then the generation.
TEST_F(Validation, RefusedEntryReferenceIsLoggedAndLeavesNothing) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_REFERENCE BEFORE UPDATE ON LIGNES_ECRITURES FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
    struct Fin {
        std::unique_ptr<qor::db::Connection>& admin;
        ~Fin() { admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_REFERENCE")); }
    } fin{admin};
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    poste.log.clear();
    try {
        dm.Executer();
        ADD_FAILURE() << "validated";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), poste.dm->GetMessageTexte(196));
    }
    // Each line: level, tag, then the text with the server's words in place of "…".
    QStringList journal;
    for (const auto& l : poste.log)
        if (l.tag.startsWith(QStringLiteral("TdmValidationPaiements.")))
            journal << QStringLiteral("%1|%2|%3")
                           .arg(QChar::fromLatin1(l.niveau))
                           .arg(l.tag, QString(l.texte).replace(QStringLiteral("refus du serveur"), QStringLiteral("…")));
    EXPECT_EQ(journal.join(QLatin1Char('\n')).toStdString(),
              "I|TdmValidationPaiements.UpdateReference|LEDRIN : Erreur lors de la mise à jour des lignes d'écriture : …\n"
              "I|TdmValidationPaiements.ControleGenerationEcriture|LEDRIN : Erreur lors de la génération des écritures des "
              "paiements en attente : …");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// A user of the annex alone validates only the annex's payment, and writes in its support: he needs
// the support's flag too, and is refused while the support's session validation holds it.
TEST_F(Validation, AnnexUserNeedsTheSupportsFlag) {
    TdmValidationPaiements dm(*poste.dm, College(), {kAnnexe});
    EXPECT_EQ(dm.EtablissementsEcrits(), (std::set<QString>{kCollege, kAnnexe}));
    Poste autre;
    {
        qor::TransactionGuard t(*autre.dm);
        ASSERT_TRUE(autre.dm->PoserFlag(kCollege, QStringLiteral("E")));
        t.Commit();
    }
    EXPECT_THROW(dm.Executer(), qor::EQorError);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 1) << "the other user's flag only";
    {
        qor::TransactionGuard t(*autre.dm);
        autre.dm->LibererFlag(kCollege, QStringLiteral("E"));
        t.Commit();
    }
    dm.Executer();
    EXPECT_EQ(brouillards().toStdString(),
              "0750002B 1:1 18500 D 20.00 Paiements sans ordonnancement\n"
              "0750002B 1:2 5151 C 20.00 Paiements sans ordonnancement\n"
              "0750003C 1:1 4011 D 20.00 MAN 22\n"
              "0750003C 1:2 5150 C 20.00 Paiements sans ordonnancement");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"), 1);
}

// Against a cancel: a payment cancelled before the run is deleted, never validated; one validated
// cannot be cancelled after.
TEST_F(Validation, AgainstACancel) {
    qor::ledrin::payments::TdmPaiementsEnAttente autre(*poste.dm, College(), kTous);
    autre.AnnulerRappelerPaiementExt(30, true);
    Poste second;
    TdmValidationPaiements dm(*second.dm, College(), kTous);
    dm.Executer();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID IN (30, 31)"), 0);
    EXPECT_THROW(autre.AnnulerRappelerPaiementExt(32, true), qor::EQorError);
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 32"), "N");
}

namespace {

QString modifiees(TdmValidationPaiements& dm, const QDateTime& run) {
    QStringList r;
    for (const auto& l : dm.prepareListePIModif(run))
        r << QStringList{QString::number(l.paiement), QString::number(l.ligne), l.etat, l.destinataire,
                         l.montant.toString(2), l.totalPaiement.toString(2), l.reference, l.comptePaiement,
                         l.compteLiaison}
                 .join(QLatin1Char('|'));
    return r.join(QLatin1Char('\n'));
}

QString externesModifies(TdmValidationPaiements& dm, const QDateTime& run) {
    QStringList r;
    for (const auto& x : dm.SelectListeModifExterne(run))
        r << QStringList{QString::number(x.paiement), x.etat, x.montant.toString(2), x.montantInitial.toString(2),
                         x.annule, x.iban, x.ibanInitial, x.comptePaiement}
                 .join(QLatin1Char('|'));
    return r.join(QLatin1Char('\n'));
}

}  // namespace

// The lists of modifications: a line paid to another account than the ordered one, every line of a
// split payment, a line paid pour ordre; the corrected and the cancelled external payments; pending,
// then the run's.
TEST_F(Validation, ListsOfModifications) {
    TdmValidationPaiements dm(*poste.dm, College(), kTous);
    struct Cas {
        const char* changement;
        const char* internes;
    };
    for (const Cas& c : {
             Cas{nullptr,
                 "11|110|Cpte Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011\n"
                 "11|111|Cpte Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011"},
             // The ordered account now the payee's: the split payment's lines stay listed.
             Cas{"UPDATE OPERATIONS_BUDGETAIRES SET FGRIB = '30004000010000000000112' WHERE PAIEMENT_ID = 11",
                 "11|110|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011\n"
                 "11|111|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011"},
             Cas{"UPDATE LIGNES_PAIEMENTS SET TYPE_DESTINATAIRE_ID = 'O' WHERE LIGNE_PAIEMENT_ID = 100",
                 "10|100|Modifié|DIVERS CREANCIERS|100.00|100.00|MDT 10|5151|4011\n"
                 "11|110|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011\n"
                 "11|111|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011"},
             // A deferred line is not validated, so not listed.
             Cas{"UPDATE LIGNES_PAIEMENTS SET DIFFERER = 'O' WHERE LIGNE_PAIEMENT_ID = 100",
                 "11|110|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011\n"
                 "11|111|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011"}}) {
        if (c.changement) Sql(QString::fromLatin1(c.changement));
        EXPECT_EQ(modifiees(dm, QDateTime()).toStdString(), c.internes) << (c.changement ? c.changement : "");
    }
    EXPECT_EQ(externesModifies(dm, QDateTime()).toStdString(),
              "30|Cpte modifié|8.00|8.00|N|FR76BBBB|FR76AAAA|5150\n"
              "31||0.00|8.00|O|FR76AAAA|FR76AAAA|5150");
    // Another user's establishments are not the user's lists.
    TdmValidationPaiements annexe(*poste.dm, College(), {kAnnexe});
    EXPECT_EQ(modifiees(annexe, QDateTime()), QString());
    EXPECT_EQ(externesModifies(annexe, QDateTime()), QString());

    Sql("UPDATE LIGNES_PAIEMENTS SET DIFFERER = 'N', TYPE_DESTINATAIRE_ID = 'B'");
    const QDateTime moment = dm.Executer();
    EXPECT_EQ(modifiees(dm, QDateTime()), QString());
    EXPECT_EQ(modifiees(dm, moment).toStdString(),
              "11|110|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011\n"
              "11|111|Modifié|PAPETERIE|30.00|60.00|MDT 11|5151|4011");
    // The run deleted the cancelled payment; the corrected one is the run's.
    EXPECT_EQ(externesModifies(dm, moment).toStdString(), "30|Cpte modifié|8.00|8.00|N|FR76BBBB|FR76AAAA|5150");
    EXPECT_EQ(externesModifies(dm, QDateTime()), QString());
}

// The working date set back below an earlier run's: the run's rows keep the working date, the day of
// its entries, and the run stays its own, in the tree and in its list; two runs of that day in one
// second stay apart too, the later one last.
TEST_F(Validation, AWorkingDateSetBackKeepsItsDayAndItsRun) {
    TdmValidationPaiements plusTard(*poste.dm, College(), kTous);
    const QDateTime run15 = plusTard.Executer();
    ASSERT_EQ(run15.date(), QDate(2018, 6, 15));
    qor::SessionContext recul = College();
    recul.dateTravail = QDate(2018, 6, 10);
    TdmValidationPaiements dm(*poste.dm, recul, kTous);
    manuel(24, kCollege, "7.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"));
    const QDateTime run10 = dm.Executer();
    EXPECT_EQ(run10.date(), QDate(2018, 6, 10));
    manuel(25, kCollege, "8.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"));
    const QDateTime encore = dm.Executer();
    EXPECT_EQ(encore.date(), QDate(2018, 6, 10));
    EXPECT_GT(encore, run10);
    EXPECT_EQ(Lignes("SELECT m.PAIEMENT_ID, m.DATE_VALIDATION, (SELECT MIN(e.DATE_SAISIE) FROM ECRITURES e JOIN "
                     "LIGNES_ECRITURES l ON l.ECRITURE_ID = e.ECRITURE_ID WHERE l.REFERENCE = m.REFERENCE) FROM "
                     "PAIEMENTS_MANUELS m WHERE m.PAIEMENT_ID IN (24, 25) ORDER BY 1")
                  .toStdString(),
              "24|2018-06-10|2018-06-10\n25|2018-06-10|2018-06-10");
    EXPECT_EQ(dm.ConstruireArbre(), (std::vector<QDateTime>{run15, encore, run10}));
    const struct {
        QDateTime run;
        std::vector<std::int64_t> paiements;
    } runs[] = {{run15, {10, 11, 11, 20, 21, 22, 30}}, {run10, {24}}, {encore, {25}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run.toString(Qt::ISODate).toStdString());
        qor::Currency total;
        std::vector<std::int64_t> vus;
        for (const auto& l : dm.DefinirRequeteGrilleVisu(r.run, total)) vus.push_back(l.paiement);
        std::sort(vus.begin(), vus.end());
        EXPECT_EQ(vus, r.paiements);
    }
    // Back to the later day: after its earlier run there.
    manuel(26, kCollege, "9.00", cpt(kCollege, "5151"), cpt(kCollege, "4011"));
    EXPECT_GT(plusTard.Executer(), run15);
}
