// The payments awaiting validation: the list and its texts as a table of cases, the ventilation, the
// cancel and recall of an external payment against another user, the manual payment's writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/awaiting_payments.h"
#include "platform/db/statement.h"
#include "support_payments.h"

using namespace payments_test;
using qor::ledrin::payments::TCorrectionExterne;
using qor::ledrin::payments::TdmPaiementsEnAttente;
using qor::ledrin::payments::TEnregistrementManuel;
using qor::ledrin::payments::TIssueEcriture;
using qor::ledrin::payments::TModificationsInterne;
using qor::ledrin::payments::TPaiementManuel;

namespace {

// The establishments the user may access, handed to the data module's constructor. Tests that
// check the access limits pass a shorter list instead.
const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

// NUMERO is built from the id, so beneficiary 3 is "F3", which the detail window test reads back.
// Mode 1 is the default; SetUp passes 8 for the beneficiary that must count as pour ordre.
void beneficiaire(int id, const char* etab, const char* nom, int mode = 1) {
    Sql(QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, "
                       "RAISON_SOCIALE, ORIGINE, MODE_PAIEMENT_ID, RIB) VALUES (%1, '%2', 'F%1', '%3', 'O', %4, "
                       "'30004000010000000000112')")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(nom))
            .arg(mode));
}

// Writes the parent row that each origin needs: "I" internal, "E" external, "M" manual. ETAB_ID is
// copied from ETABLISSEMENTS, so an establishment missing there inserts nothing and raises no
// error at this point.
void paiement(int id, const char* etab, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) SELECT %1, '%2', '%3', "
                       "ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%2'")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(origine)));
}

// An internal payment of one budget operation (code "MD" or "RG") paid to beneficiary `benef`.
void interne(int id, const char* etab, const char* ecrcod, int benef, const char* refecrit = "MANDAT") {
    // The parent row comes first, as the two inserts below carry its id.
    paiement(id, etab, "I");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, %2)").arg(id).arg(benef));
    // The operation reuses the payment's id and has an amount of 0, so the amounts expected in the
    // list can come from nothing but the payment lines. Name and RIB are copied from the
    // beneficiary now; a later change to the beneficiary therefore leaves a difference, which
    // DestAModifier is tested on. Code "RG" also marks the operation as an advance replenishment.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "RECONSTITUTION_AVANCE, FGRSOC, FGRIB, FGSEPA, PAIEMENT_ID, ETAT_ECRITURE, DATE_VALIDATION) "
                       "SELECT %1, '%2', 0, '%4', '%3', IF('%3' = 'RG', 'O', 'N'), RAISON_SOCIALE, RIB, 'N', %1, 'OK', "
                       "'2018-06-01' FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %5")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(ecrcod), QString::fromLatin1(refecrit))
            .arg(benef));
}

// Keeps counting from one test to the next, since SetUp does not reset it. Line ids therefore
// depend on which tests ran before, and a test must look them up instead of assuming them.
int ligneId = 0;
// The defaults describe an awaiting line: no validation date, not deferred, paid to the
// beneficiary ("B") through 5150 of 0750002B. With validee set, the line gets a date and should
// drop out of what awaits. A line of another establishment must name it in etab, or it would take
// the college's account.
void ligne(int paiement, const char* montant, const char* etab = "0750002B", const char* differer = "N",
           bool validee = false, const char* type = "B", const char* reglement = "O", const char* compte = "5150",
           const char* reference = "REF") {
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
                       "DATE_VALIDATION, TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID) VALUES (%1, %2, %3, '%4', '%5', "
                       "%6, '%7', '%8', %9)")
            .arg(++ligneId)
            .arg(paiement)
            .arg(QString::fromLatin1(montant), QString::fromUtf8(reference), QString::fromLatin1(differer),
                 validee ? QStringLiteral("'2018-06-02'") : QStringLiteral("NULL"), QString::fromLatin1(type),
                 QString::fromLatin1(reglement))
            .arg(Compte(QString::fromLatin1(etab), QString::fromLatin1(compte))));
}

// BIC_INITIAL is fixed at BNPAFRPP while BIC comes from the argument, so passing another bic gives
// a payment whose recipient was corrected after reception. The amount and the name start equal to
// their initial columns.
void externe(int id, const char* etab, const char* montant, const char* differer = "N", const char* annule = "N",
             const char* bic = "BNPAFRPP") {
    paiement(id, etab, "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, MONTANT_INITIAL, "
                       "REFERENCE_1, DESTINATAIRE, DESTINATAIRE_INITIAL, DIFFERER, ANNULE, BIC, BIC_INITIAL, "
                       "COMPTE_PAIEMENT_ID) VALUES (%1, %1, %2, %2, 'EXT %1', 'SOCIETE EXTERNE', 'SOCIETE EXTERNE', '%3', "
                       "'%4', '%5', 'BNPAFRPP', %6)")
            .arg(id)
            .arg(QString::fromLatin1(montant), QString::fromLatin1(differer), QString::fromLatin1(annule),
                 QString::fromLatin1(bic))
            .arg(Compte(QString::fromLatin1(etab), QStringLiteral("5150"))));
}

// The payment account is 5150 of the payment's own establishment, and no validation date is
// written, so the payment starts out awaiting. The manual row shares its id with the parent row.
void manuel(int id, const char* etab, int benef, const char* montant, const char* type = "B") {
    paiement(id, etab, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, DIFFERER) VALUES (%1, %1, %2, "
                       "'MAN %1', %3, '%4', %5, 'N')")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(benef)
            .arg(QString::fromLatin1(type))
            .arg(Compte(QString::fromLatin1(etab), QStringLiteral("5150"))));
}

// The list's rows as "id|etab|reference|beneficiary|amount|origin|state|recipient text".
QString liste(TdmPaiementsEnAttente& dm, const QString& etab = QString(), const QString& origine = QString()) {
    auto q = dm.QueryPaiementsEnAttente(etab, origine);
    // All rows are loaded before the loop starts calling dm again for the recipient text of each
    // one.
    q->FetchAll();
    QStringList r;
    for (q->First(); !q->Eof(); q->Next()) {
        // Turns a null column into an empty text, so an absent state or recipient shows as nothing
        // between two bars.
        const auto f = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
        // Columns 0 to 5 are printed, the amount through Currency so that it has two decimals
        // whatever the column's scale. Columns 9 and 10 are turned into the state and columns 6
        // and 7 into the recipient text; a change in the query's column order has to be followed
        // here.
        r << QStringList{f(0), f(1), f(2).trimmed(), f(3), q->Fields(4).AsCurrency().toString(2), f(5),
                         TdmPaiementsEnAttente::EtatTexte(f(5), f(9), f(10)),
                         dm.DestinataireTexte(q->Fields(0).AsLargeInt(), f(5), f(7), f(6))}
                 .join(QLatin1Char('|'));
    }
    return r.join(QLatin1Char('\n'));
}

// Fixture for the awaiting payments: each test starts from the same nine payments, spread over
// 0750002B and 0750003C, covering the three origins. The amounts and ids below are quoted
// throughout the expected texts, so changing one here means going through the tests.
class EnAttente : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // PreparerBase does not rewrite existing establishments, and ScopeOfTheList switches one
        // of them to 'N'. Without this reset the tests run after it would miss the annex's rows.
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        // Mode 8 must not be a standard one, as this is what sends manual payment 31 to the pour
        // ordre column. The duplicate key clause forces STANDARD to 'N' even when the mode is
        // already in the base.
        Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, "
            "STANDARD) VALUES (8, 'POUR ORDRE', 1, 1, 'N') ON DUPLICATE KEY UPDATE STANDARD = 'N'");
        beneficiaire(1, "0750002B", "PAPETERIE");
        beneficiaire(2, "0750002B", "REGISSEUR");
        beneficiaire(3, "0750003C", "TRAITEUR");
        beneficiaire(4, "0750002B", "DIVERS", 8);
        // A mandate with two awaiting lines (one deferred) and one validated.
        interne(10, "0750002B", "MD", 1, "MDT 10");
        // Awaiting total 100.00 + 50.00 = 150.00. The validated 999.00 is large on purpose for the
        // checks: a query that forgets the validation date would show 1149.00.
        ligne(10, "100.00");
        ligne(10, "50.00", "0750002B", "O");
        ligne(10, "999.00", "0750002B", "N", true);
        // A replenishment split in three lines, two of them equal.
        interne(11, "0750002B", "RG", 2);
        // Two identical lines check that a replenishment's lines stay separate: grouping them by
        // their values would lose 30.00. The third differs in its REGLEMENT 'N', which the
        // ventilation counts apart as not automated.
        ligne(11, "30.00", "0750002B", "N", false, "B", "O", "5150", "RECONSTITUTION AVANCE N° 12");
        ligne(11, "30.00", "0750002B", "N", false, "B", "O", "5150", "RECONSTITUTION AVANCE N° 12");
        ligne(11, "15.00", "0750002B", "N", false, "B", "N", "5150", "RECONSTITUTION AVANCE N° 12");
        // External payments: deferred and cancelled; corrected BIC.
        externe(20, "0750002B", "40.00", "O", "O");
        // This BIC differs from the initial BNPAFRPP, which gives the text "Destinataire modifié"
        // in the list.
        externe(21, "0750002B", "60.00", "N", "N", "CCBPFRPP");
        // Two manual payments that differ in their beneficiary's mode: 25.00 under the default
        // mode 1, 5.00 under mode 8.
        manuel(30, "0750002B", 1, "25.00");
        manuel(31, "0750002B", 4, "5.00");
        // The annex's mandate, listed for a user who may access it.
        interne(40, "0750003C", "MD", 3);
        ligne(40, "70.00", "0750003C");
    }
    // Built with the fixture, before SetUp runs, and rebuilt for each test, so its connection and
    // its captured log are not shared between tests.
    Poste poste;
};

}  // namespace

TEST_F(EnAttente, ListRowsAndTheirTexts) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Payment 10 shows once with 100.00 + 50.00 = 150.00, and is "Différé" although just one of
    // its lines is deferred. Payment 11 keeps three rows. Payment 20 is both deferred and
    // cancelled, and "Annulé" is the state shown. Rows are expected by establishment, then by
    // beneficiary name.
    EXPECT_EQ(liste(dm).toStdString(),
              "31|0750002B|MAN 31|DIVERS|5.00|Manuel||\n"
              "10|0750002B|MDT 10|PAPETERIE|150.00|Interne|Différé|\n"
              "30|0750002B|MAN 30|PAPETERIE|25.00|Manuel||\n"
              "11|0750002B|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|Interne||\n"
              "11|0750002B|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|Interne||\n"
              "11|0750002B|RECONSTITUTION AVANCE N° 12|REGISSEUR|15.00|Interne||\n"
              "20|0750002B|EXT 20|SOCIETE EXTERNE|40.00|Externe|Annulé|\n"
              "21|0750002B|EXT 21|SOCIETE EXTERNE|60.00|Externe||Destinataire modifié\n"
              "40|0750003C|MANDAT|TRAITEUR|70.00|Interne||");
    // One line break means two rows, payments 20 and 21, since the rows are joined without a final
    // break.
    EXPECT_EQ(liste(dm, QStringLiteral("0750002B"), QStringLiteral("E")).count(QLatin1Char('\n')), 1);
    // The mandate flagged to modify, its payee unchanged, then changed.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET DESTINATAIRE_A_MODIFIER = 'O' WHERE PAIEMENT_ID = 10");
    EXPECT_TRUE(liste(dm, QStringLiteral("0750002B"), QStringLiteral("I")).contains(QString::fromUtf8("|Différé|Destinataire à modifier")));
    // The operation still holds the name copied at creation, "PAPETERIE", so the beneficiary's new
    // name makes the result 1.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'PAPETERIE SA' WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    EXPECT_EQ(dm.DestAModifier(10), 1);
    // The name is put back and the RIB changed instead, which gives 2: a difference in the bank
    // details is told apart from one in the name.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'PAPETERIE', RIB = '1' WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    EXPECT_EQ(dm.DestAModifier(10), 2);
}

// Only the user's establishments, only establishments kept in the general accounts.
TEST_F(EnAttente, ScopeOfTheList) {
    // A user limited to the college. Asking this module for the annex by name gives an empty list,
    // not an error, so a filter cannot widen the access.
    TdmPaiementsEnAttente college(*poste.dm, College(), {QStringLiteral("0750002B")});
    EXPECT_FALSE(liste(college).contains(QLatin1String("0750003C")));
    EXPECT_EQ(liste(college, QStringLiteral("0750003C")), QString());
    // The user may still access the annex here; its general accounts flag alone removes it. The
    // list and the ventilation are both checked, as each has to apply the condition.
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '0750003C'");
    TdmPaiementsEnAttente tous(*poste.dm, College(), kTous);
    EXPECT_FALSE(liste(tous).contains(QLatin1String("0750003C")));
    EXPECT_EQ(tous.Ventilation(QStringLiteral("0750003C")).size(), 0u);
}

// Each awaiting row counts once, in the first way that takes it.
TEST_F(EnAttente, VentilationSpreadsEachRowOnce) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    const auto v = dm.Ventilation(QStringLiteral("0750002B"));
    ASSERT_EQ(v.size(), 1u);
    // One expected row of the ventilation. The reference points into v, which therefore has to
    // outlive the loop.
    struct Cas {
        const qor::ledrin::payments::TVentilation& t;
        int nombre;
        const char *disquette, *differes, *nonAutomatise, *divers, *pourOrdre;
    };
    // Internal: five lines are counted, not two payments; 160.00 is 100.00 + 30.00 + 30.00, the
    // deferred 50.00 and the non-automated 15.00 go to their own columns. External: payment 20 is
    // cancelled and counts nowhere, which leaves 60.00. Manual: 25.00 goes with the automated ones
    // and 5.00 to pour ordre through mode 8.
    for (const Cas& c : {Cas{v[0].internes, 5, "160.00", "50.00", "15.00", "0.00", "0.00"},
                         Cas{v[0].externes, 1, "60.00", "0.00", "0.00", "0.00", "0.00"},
                         Cas{v[0].manuels, 2, "25.00", "0.00", "0.00", "0.00", "5.00"}}) {
        EXPECT_EQ(c.t.Nombre, c.nombre);
        EXPECT_EQ(c.t.Disquette.toString(2), c.disquette);
        EXPECT_EQ(c.t.Differes.toString(2), c.differes);
        EXPECT_EQ(c.t.NonAutomatise.toString(2), c.nonAutomatise);
        EXPECT_EQ(c.t.Divers.toString(2), c.divers);
        EXPECT_EQ(c.t.PourOrdre.toString(2), c.pourOrdre);
        EXPECT_EQ(c.t.EtablissementId, "0750002B");
    }
    // A null establishment asks for all the user's ones. Two come back, because 0750001A has
    // nothing awaiting and gets no entry.
    EXPECT_EQ(dm.Ventilation(QString()).size(), 2u);
    // Payment 40 has a single line, so validating it leaves the annex with nothing awaiting and
    // its entry disappears.
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-03' WHERE PAIEMENT_ID = 40");
    EXPECT_EQ(dm.Ventilation(QStringLiteral("0750003C")).size(), 0u);
}

// Cancel and recall re-read the payment in their own transaction: one another user validated
// meanwhile is not touched.
TEST_F(EnAttente, CancelAndRecallOnlyWhileAwaiting) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Payment 21 starts with ANNULE 'N', so the cancel and the recall each produce a visible
    // change.
    dm.AnnulerRappelerPaiementExt(21, true);
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21"), "O");
    dm.AnnulerRappelerPaiementExt(21, false);
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21"), "N");
    // Stands for the other user: the row is validated behind the data module's back, after dm was
    // created and had already worked on it.
    Sql("UPDATE PAIEMENTS_EXTERNES SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 21");
    try {
        dm.AnnulerRappelerPaiementExt(21, true);
        // Reached when no exception came. It records the failure without stopping, so the checks
        // below still tell whether the row was changed.
        ADD_FAILURE() << "a validated payment was cancelled";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Le paiement a été validé !"));
    }
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21"), "N");
    // An id without a payment is refused with an exception as well. The check after it makes sure
    // that neither refusal left a transaction open on the workstation.
    EXPECT_THROW(dm.AnnulerRappelerPaiementExt(99, true), qor::EQorError);
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Another workstation holds the payment's row past the lock time-out: the cancel fails in the
// program's words, never the server's, and leaves the payment as it was.
TEST_F(EnAttente, CancelKeptWaitingByAnotherWorkstationSaysSoInFrench) {
    // A second workstation with its own connection: locks taken on it block the first one, which
    // they would not do within a single session.
    Poste autre;
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    {
        // The transaction has to stay open while the cancel runs. FOR UPDATE locks the row until
        // the transaction ends, not until the result set is released, so the statement's result
        // can be dropped at once.
        qor::TransactionGuard tenue(*autre.dm);
        qor::db::OpenStatement(autre.dm->MyConnection(),
                               QStringLiteral("SELECT PAIEMENT_ID FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21 FOR UPDATE"),
                               {});
        // Catches the one exception type expected; another type would go through and fail the
        // test. The message is the program's own sentence, a carriage return, then text 240 of the
        // workstation's messages.
        try {
            dm.AnnulerRappelerPaiementExt(21, true);
            ADD_FAILURE() << "the cancel went through another workstation's lock";
        } catch (const qor::EDBMAJDeadLock& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("LEDR : Echec à la mise à jour du paiement externe.\r") +
                                       poste.dm->GetMessageTexte(240));
        }
    }
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21"), "N");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// The manual payment: its states, the null ids, the move to another establishment.
TEST_F(EnAttente, ManualPaymentWrites) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Three answers are checked in this test: 1 for a payment still awaiting, -1 for one that does
    // not exist, and 0 further down once it has been validated.
    EXPECT_EQ(dm.RecherchePaiementManuel(30), 1);
    EXPECT_EQ(dm.RecherchePaiementManuel(99), -1);
    {
        // These writes are called inside a transaction opened by the caller, unlike the
        // Enregistrer methods tested further down, which are called without one.
        qor::TransactionGuard t(*poste.dm);
        ASSERT_TRUE(dm.InsertPaiement(50, QStringLiteral("0750002B"), 2));
        TPaiementManuel p;
        // The recipient and the payment account are left out of p on purpose: they must reach the
        // table as nulls, shown as "-" in the text compared below, and not as an id that matches
        // no row.
        p.montant = qor::Currency::parseDecimal(QStringLiteral("12.34")).value();
        p.reference = QStringLiteral("FACTURE 7");
        p.beneficiaire = 1;
        p.typeDestinataire = QStringLiteral("B");
        ASSERT_TRUE(dm.InsertPaiementManuel(50, p));
        p.montant = qor::Currency::parseDecimal(QStringLiteral("13.00")).value();
        // Moves the payment from the college to the annex. The new ETAB_ID is not passed, yet the
        // row must end with 3 instead of the 2 it was inserted with, so the update has to change
        // both columns.
        ASSERT_TRUE(dm.UpdatePaiementManuel(50, p, QStringLiteral("0750002B"), QStringLiteral("0750003C")));
        t.Commit();
    }
    EXPECT_EQ(Lignes("SELECT p.ETABLISSEMENT_ID, p.ETAB_ID, CAST(m.MONTANT AS DECIMAL(15,2)), m.DESTINATAIRE_PAIEMENT_ID, "
                     "m.COMPTE_PAIEMENT_ID FROM PAIEMENTS p JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID "
                     "WHERE p.PAIEMENT_ID = 50")
                  .toStdString(),
              "0750003C|3|13.00|-|-");
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 30");
    EXPECT_EQ(dm.RecherchePaiementManuel(30), 0);
    {
        qor::TransactionGuard t(*poste.dm);
        ASSERT_TRUE(dm.SupprPaiementManuel(50));
        t.Commit();
    }
    // The parent row in PAIEMENTS must go with the manual one; otherwise a payment without any
    // detail would stay behind.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 50"), 0);
    // The internal payment's lines, loaded unchanged.
    const auto lignes = dm.ListeLignesPaiements(10);
    // Two of the payment's three lines are loaded, as the validated 999.00 is left out.
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0]->RAISON_SOCIALE(), "PAPETERIE");
    EXPECT_EQ(lignes[0]->NumeroCompte(), "5150");
    // Loading must not mark a line as modified.
    EXPECT_EQ(lignes[0]->Etat(), qor::isUnchanged);
    EXPECT_EQ(dm.MontantPaiement(10).toString(2), "150.00");
}

// Corrections of an external payment keep what was received in the initial columns.
TEST_F(EnAttente, ExternalCorrectionsKeepTheInitialValues) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Gives both columns a SEPA value before the corrections are made.
    Sql("UPDATE PAIEMENTS_EXTERNES SET SEPA = 'O', SEPA_INITIAL = 'O' WHERE PAIEMENT_ID = 21");
    // Two corrections in a row. After the second, MONTANT_INITIAL must still be the 60.00
    // received: a method that copied the current amount at each save would have stored 55.00
    // there. The account id -1 stands for no account and ends as null, shown by "-".
    for (const char* montant : {"55.00", "50.00"})
        ASSERT_TRUE(dm.UpdatePaiementExt(21, -1, false, qor::Currency::parseDecimal(QString::fromLatin1(montant)).value(),
                                         "SOCIETE CORRIGEE", "FR7610107001011234567890129", "BREDFRPP", "B", "O",
                                         "EXT 21 BIS"));
    EXPECT_EQ(Lignes("SELECT CAST(MONTANT AS DECIMAL(15,2)), CAST(MONTANT_INITIAL AS DECIMAL(15,2)), DESTINATAIRE, "
                     "DESTINATAIRE_INITIAL, IBAN, BIC, BIC_INITIAL, DIFFERER, REFERENCE_1, COALESCE(COMPTE_PAIEMENT_ID, "
                     "'-') FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21")
                  .toStdString(),
              "50.00|60.00|SOCIETE CORRIGEE|SOCIETE EXTERNE|FR7610107001011234567890129|BREDFRPP|BNPAFRPP|O|EXT 21 "
              "BIS|-");
    // With the third argument true, the recipient's name "X" is not stored while the type "O" is,
    // so the corrected name from the previous calls remains.
    ASSERT_TRUE(dm.UpdatePaiementExt(21, Compte("0750002B", "5150"), true, qor::Currency(), "X", "Y", "Z", "O", "N", "R"));
    EXPECT_EQ(Texte("SELECT CONCAT(DESTINATAIRE, '/', TYPE_DESTINATAIRE_ID) FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21"),
              "SOCIETE CORRIGEE/O");
}

// The payee proposed for a new line: the operation's payee or supplier, pour ordre on an account that
// pays otherwise.
TEST_F(EnAttente, PayeeProposedForANewLine) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // The fixture's operations have no payment account, and the proposal depends on it. 5151 has
    // the function "PMTD", payment by transfer.
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PAIEMENT_ID = %1 WHERE PAIEMENT_ID IN (10, 11)")
            .arg(Compte("0750002B", "5151")));
    auto d = dm.DestinataireParDefaut(10);
    EXPECT_EQ((d.type + QLatin1Char('|') + d.nom).toStdString(), "B|PAPETERIE");
    EXPECT_EQ(d.beneficiaire, 1);
    // A payee on the operation takes over from the supplier: the type goes from "B" to "D" and the
    // name follows.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET FTRSOC = 'AFFACTURAGE SA' WHERE PAIEMENT_ID = 10");
    d = dm.DestinataireParDefaut(10);
    EXPECT_EQ((d.type + QLatin1Char('|') + d.nom).toStdString(), "D|AFFACTURAGE SA");
    // 5159 has the function "VIRFD" but not "PMTD". The payee set above is still there, so this
    // also shows that the account is decisive over the payee.
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PAIEMENT_ID = %1 WHERE PAIEMENT_ID = 10")
            .arg(Compte("0750002B", "5159")));
    EXPECT_EQ(dm.DestinataireParDefaut(10).type, "O");
}

TEST(Affichage, BankAccountTexts) {
    // Mode 1 splits the RIB into 5, 5, 11 and 2 characters. With 'E' as the separator, or with
    // mode 99 below, the text comes back as it was given.
    EXPECT_EQ(TdmPaiementsEnAttente::FormaterRIB("30004000010000000000112", 1, QLatin1Char(' ')),
              "30004 00001 00000000001 12");
    EXPECT_EQ(TdmPaiementsEnAttente::FormaterRIB("30004000010000000000112", 1, QLatin1Char('E')),
              "30004000010000000000112");
    EXPECT_EQ(TdmPaiementsEnAttente::FormaterRIB("30004000010000000000112", 99, QLatin1Char(' ')),
              "30004000010000000000112");
    // The 27 characters make six groups of four and a last one of three. That group is padded to
    // four and followed by a blank like the others, hence the two blanks that end the expected
    // text.
    EXPECT_EQ(TdmPaiementsEnAttente::FormaterIBAN("FR7630004000010000000000112"),
              "FR76 3000 4000 0100 0000 0000 112  ");
}

namespace {

// The rows of an opened query, each as the chosen columns joined by "|"; amounts with two decimals.
QString rangs(qor::db::Dataset& q, const std::vector<int>& colonnes, const std::vector<int>& montants = {}) {
    // Both lists hold column numbers of the query; montants does not hold positions within
    // colonnes. A null prints as "-", so an empty place between two bars in an expected text is an
    // empty value returned by the query. Columns listed in montants skip the null test.
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList c;
        for (int i : colonnes)
            c << (std::find(montants.begin(), montants.end(), i) != montants.end()
                      ? q.Fields(i).AsCurrency().toString(2)
                      : q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString().trimmed());
        r << c.join(QLatin1Char('|'));
    }
    return r.join(QLatin1Char('\n'));
}

// A recipient of the mandate's first line, the second one pour ordre, a liaison account on the
// mandate, its operation's amount; the first manual payment sent to the recipient.
void varier() {
    // Recipient 7 belongs to beneficiary 1, the one behind mandate 10 and manual payment 30, which
    // are both sent to it below.
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
        "MODE_PAIEMENT_ID, RIB) VALUES (7, 1, 'AFFACTURAGE', 1, '10107001010000000000144')");
    // The 100.00 line was inserted first and so has the lowest id. It is looked up because ligneId
    // goes on counting between tests.
    const long long premiere = Entier("SELECT MIN(LIGNE_PAIEMENT_ID) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10");
    Sql(QStringLiteral("UPDATE LIGNES_PAIEMENTS SET TYPE_DESTINATAIRE_ID = 'D', DESTINATAIRE_PAIEMENT_ID = 7 WHERE "
                       "LIGNE_PAIEMENT_ID = %1")
            .arg(premiere));
    Sql("UPDATE LIGNES_PAIEMENTS SET TYPE_DESTINATAIRE_ID = 'O' WHERE PAIEMENT_ID = 10 AND MONTANT = 50");
    // 1149 is the sum of the mandate's three lines, 100 + 50 + 999, the validated one included.
    // The prints can then show the operation's amount beside that of each line.
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT = 1149, COMPTE_LIAISON_PAIEMENT_ID = %1 WHERE "
                       "PAIEMENT_ID = 10")
            .arg(Compte("0750002B", "4011")));
    Sql(QStringLiteral("UPDATE PAIEMENTS_MANUELS SET TYPE_DESTINATAIRE_ID = 'D', DESTINATAIRE_PAIEMENT_ID = 7, "
                       "COMPTE_LIAISON_ID = %1, NB_PIECES = 3 WHERE PAIEMENT_ID = 30")
            .arg(Compte("0750002B", "4011")));
}

}  // namespace

// The four printed lists: awaiting rows only, each line of an internal payment, a cancelled external
// payment at zero, the recipient of each type, the accounts by number (empty when missing).
TEST_F(EnAttente, PrintedLists) {
    varier();
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    using Impression = std::unique_ptr<qor::db::Query> (TdmPaiementsEnAttente::*)(const QString&);
    // One printed list: the method to call, the columns to compare, which of them are amounts, and
    // the expected rows. nom is added to the failure messages, since the four cases share the same
    // checks.
    struct Cas {
        const char* nom;
        Impression impression;
        std::vector<int> colonnes, montants;
        const char* attendu;
    };
    // In the global list, cancelled payment 20 is printed at 0.00; the external list gives 0.00
    // and keeps its 40.00 in the next column. In the internal list, mandate 10 shows the
    // operation's 1149.00 beside each line, while a replenishment line shows its own amount twice.
    // A line of type "O" is printed to "DIVERS CREANCIERS".
    const Cas cas[] = {
        {"global", &TdmPaiementsEnAttente::ImpressionGlobale, {0, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15}, {5},
         "31|COLLEGE VOLTAIRE|MAN 31|DIVERS|5.00|DIVERS|M|N||O|5150|\n"
         "10|COLLEGE VOLTAIRE|MDT 10|PAPETERIE|100.00|AFFACTURAGE|I|N|N|O|5150|4011\n"
         "10|COLLEGE VOLTAIRE|MDT 10|PAPETERIE|50.00|DIVERS CREANCIERS|I|O|N|O|5150|4011\n"
         "30|COLLEGE VOLTAIRE|MAN 30|PAPETERIE|25.00|AFFACTURAGE|M|N||O|5150|4011\n"
         "11|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|REGISSEUR|I|N|N|O|5150|\n"
         "11|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|REGISSEUR|I|N|N|O|5150|\n"
         "11|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|REGISSEUR|15.00|REGISSEUR|I|N|N|N|5150|\n"
         "20|COLLEGE VOLTAIRE|EXT 20|SOCIETE EXTERNE|0.00|SOCIETE EXTERNE|E|O|O|O|5150|\n"
         "21|COLLEGE VOLTAIRE|EXT 21|SOCIETE EXTERNE|60.00|SOCIETE EXTERNE|E|N|N|O|5150|"},
        {"internes", &TdmPaiementsEnAttente::ImpressionPaiementsInternes, {0, 3, 4, 5, 6, 7, 9, 11, 12, 14}, {5, 6},
         "10|MDT 10|PAPETERIE|1149.00|100.00|AFFACTURAGE|MD|N|O|4011\n"
         "10|MDT 10|PAPETERIE|1149.00|50.00|DIVERS CREANCIERS|MD|O|O|4011\n"
         "11|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|30.00|REGISSEUR|RG|N|O|\n"
         "11|RECONSTITUTION AVANCE N° 12|REGISSEUR|30.00|30.00|REGISSEUR|RG|N|O|\n"
         "11|RECONSTITUTION AVANCE N° 12|REGISSEUR|15.00|15.00|REGISSEUR|RG|N|N|"},
        {"externes", &TdmPaiementsEnAttente::ImpressionPaiementsExternes, {0, 3, 4, 5, 6, 8, 11, 15}, {4, 5},
         "20|EXT 20|0.00|40.00|O|SOCIETE EXTERNE|5150|O\n"
         "21|EXT 21|60.00|60.00|N|SOCIETE EXTERNE|5150|N"},
        {"manuels", &TdmPaiementsEnAttente::ImpressionPaiementsManuels, {0, 3, 4, 5, 6, 7, 9, 10}, {5},
         "31|MAN 31|DIVERS|5.00|DIVERS|0|5150|\n"
         "30|MAN 30|PAPETERIE|25.00|AFFACTURAGE|3|5150|4011"},
    };
    // Each method runs three times: for the college, for all establishments and for a user without
    // access to the college. In the second run the annex can appear in two lists, global and
    // internal, because its one payment, 40, is internal.
    for (const Cas& c : cas) {
        auto q = (dm.*c.impression)(QStringLiteral("0750002B"));
        EXPECT_EQ(rangs(*q, c.colonnes, c.montants).toStdString(), c.attendu) << c.nom;
        // Another establishment's rows only when asked for all of them, and only the user's.
        EXPECT_EQ(rangs(*(dm.*c.impression)(QString()), {1}).contains(QLatin1String("0750003C")),
                  c.impression == &TdmPaiementsEnAttente::ImpressionGlobale ||
                      c.impression == &TdmPaiementsEnAttente::ImpressionPaiementsInternes)
            << c.nom;
        // This user may access the annex alone, so asking for the college must print nothing.
        TdmPaiementsEnAttente annexe(*poste.dm, College(), {QStringLiteral("0750003C")});
        EXPECT_EQ(rangs(*(annexe.*c.impression)(QStringLiteral("0750002B")), {0}), QString()) << c.nom;
    }
    // Validated rows leave the prints.
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 11");
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 31");
    // Replenishment 11 and manual payment 31 are gone. Mandate 10 still gives two rows, one for
    // each of its awaiting lines.
    EXPECT_EQ(rangs(*dm.ImpressionGlobale(QStringLiteral("0750002B")), {0}).toStdString(), "10\n10\n30\n20\n21");
}

// The awaiting part of an internal payment: a mandate's lines summed, a replenishment's one by one;
// nothing without a liaison account, once validated or out of the user's establishments.
TEST_F(EnAttente, InternalPaymentRead) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Takes the module as an argument so that the same text can be read for users with different
    // access. The account id is compared with the expected one and printed as 1 or 0, which keeps
    // a generated id out of the expected texts.
    const auto lu = [&](TdmPaiementsEnAttente& m, int paiement) {
        QStringList r;
        for (const auto& p : m.RecherchePaiementInterne(paiement))
            r << QStringList{p.etablissement, p.patronyme, p.reference.trimmed(), p.montant.toString(2), p.compteLiaison,
                             p.libelleCompteLiaison, QString::number(p.compteLiaisonId == Compte("0750002B", "4011")),
                             QString::number(p.beneficiaire), p.numeroBeneficiaire, p.raisonSociale}
                     .join(QLatin1Char('|'));
        return r.join(QLatin1Char('\n')).toStdString();
    };
    // Nothing is read although the payment awaits, because its operation has no liaison account
    // for the payment yet; the update below supplies it.
    EXPECT_EQ(lu(dm, 10), "");
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_LIAISON_PAIEMENT_ID = %1 WHERE PAIEMENT_ID IN (10, 11)")
            .arg(Compte("0750002B", "4011")));
    // The mandate comes back as one entry of 100.00 + 50.00, the validated 999.00 left out. The
    // replenishment gives three entries, so its two equal lines must not be merged.
    EXPECT_EQ(lu(dm, 10), "0750002B|COLLEGE VOLTAIRE|MDT 10|150.00|4011|Compte 4011|1|1|F1|PAPETERIE");
    EXPECT_EQ(lu(dm, 11),
              "0750002B|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|30.00|4011|Compte 4011|1|2|F2|REGISSEUR\n"
              "0750002B|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|30.00|4011|Compte 4011|1|2|F2|REGISSEUR\n"
              "0750002B|COLLEGE VOLTAIRE|RECONSTITUTION AVANCE N° 12|15.00|4011|Compte 4011|1|2|F2|REGISSEUR");
    TdmPaiementsEnAttente annexe(*poste.dm, College(), {QStringLiteral("0750003C")});
    EXPECT_EQ(lu(annexe, 10), "");
    // Leaves no awaiting line on the mandate; the liaison account is still set, so the empty
    // result comes from the validation alone.
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 10");
    EXPECT_EQ(lu(dm, 10), "");
}

// The lists the detail windows offer, and the beneficiaries' and recipients' data.
TEST_F(EnAttente, DetailWindowsLists) {
    varier();
    // PreparerBase records movements for 5150 of the college alone. 5151 is added for the college
    // and for the annex, so that the lists have something to choose from and something to leave
    // out.
    Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1), (3, %2)")
            .arg(Compte("0750002B", "5151"))
            .arg(Compte("0750003C", "5151")));
    // Gives the liaison functions to 4011 and 5431. PreparerBase clears the functions of both
    // numbers, so these rows do not reach the next test.
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
        "COMPTES_REFERENCES_PLAN JOIN (SELECT '4011' AS N, 'PMLPO' AS F UNION ALL SELECT '5431', 'PMLOS') t ON t.N = "
        "NUMERO");
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // Prints each account as its text, a slash and its state. The state is empty for payment
    // accounts and "NON" or "OUI" for liaison accounts.
    const auto comptes = [](const std::vector<qor::ledrin::payments::TLigneCompte>& l) {
        QStringList r;
        for (const auto& c : l) r << c.Texte() + QLatin1Char('/') + c.etat;
        return r.join(QLatin1Char(';')).toStdString();
    };
    struct Cas {
        int etabId;
        QStringList fonctions;
        const char* attendu;
    };
    // An account needs both a requested function and a movement in the establishment. For the
    // college, asking for "PMTD" alone drops 5150. For the annex, 5150 has "PMECR" but no movement
    // there, so nothing is offered.
    for (const Cas& c : {Cas{2, {"PMTD", "PMECR"}, "5150 - Compte 5150/;5151 - Compte 5151/"},
                         Cas{2, {"PMTD"}, "5151 - Compte 5151/"},
                         Cas{3, {"PMECR"}, ""},
                         Cas{-1, {"PMTD", "PMECR"}, ""}})
        EXPECT_EQ(comptes(dm.ListeComptePaiement(c.etabId, c.fonctions)), c.attendu) << c.etabId;
    // The state tells the two functions apart: 4011, which has "PMLPO", gives "NON" and 5431,
    // which has "PMLOS", gives "OUI".
    EXPECT_EQ(comptes(dm.ListeCompteLiaison(QStringLiteral("0750002B"))), "4011 - Compte 4011/NON;5431 - Compte 5431/OUI");
    EXPECT_EQ(comptes(dm.ListeCompteLiaison(QStringLiteral("0750009Z"))), "");
    const auto tiers = [](const std::vector<qor::ledrin::payments::TLigneTiers>& l) {
        QStringList r;
        for (const auto& t : l) r << QString::number(t.id) + QLatin1Char(' ') + t.nom;
        return r.join(QLatin1Char(';')).toStdString();
    };
    // The order is by name, not by id: DIVERS comes first although it is number 4.
    EXPECT_EQ(tiers(dm.ListeBenef(QStringLiteral("0750002B"))), "4 DIVERS;1 PAPETERIE;2 REGISSEUR");
    EXPECT_EQ(tiers(dm.ListeDest(1)), "7 AFFACTURAGE");
    EXPECT_EQ(tiers(dm.ListeDest(2)), "");
    EXPECT_EQ(dm.RechercheNumeroBenef(3), "F3");
    // An unknown beneficiary gives an empty number, whereas the bank details of an unknown
    // recipient come back as an empty optional.
    EXPECT_EQ(dm.RechercheNumeroBenef(99), "");
    const auto benef = dm.CoordonneesBancairesBenef(1);
    ASSERT_TRUE(benef.has_value());
    EXPECT_EQ(benef->modePaiement, 1);
    EXPECT_EQ(benef->rib, "30004000010000000000112");
    const auto dest = dm.CoordonneesBancairesDest(7);
    ASSERT_TRUE(dest.has_value());
    EXPECT_EQ(dest->rib, "10107001010000000000144");
    EXPECT_FALSE(dm.CoordonneesBancairesDest(99).has_value());
}

// The detail windows' saves and the deletion, each one call: what another user did meanwhile is
// refused with the window's message and writes nothing (a line already inserted is rolled back),
// no transaction stays open, and the failures are logged.
TEST_F(EnAttente, WindowSavesRefuseWhatChangedMeanwhile) {
    using Etat = TIssueEcriture::Etat;
    const char* valideManuel =
        "UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 30";
    const char* supprimeManuel = "DELETE FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 30";
    const char* referenceManuel = "SELECT REFERENCE FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 30";
    // Counts validated lines too, so untouched data reads "3 1149.00". The count shows a line that
    // was inserted and not rolled back, even when the sum would not.
    const char* lignes10 =
        "SELECT CONCAT(COUNT(*), ' ', CAST(SUM(MONTANT) AS DECIMAL(15,2))) FROM LIGNES_PAIEMENTS "
        "WHERE PAIEMENT_ID = 10";
    // The insert must come before the update, because it finds the account through the line that
    // is still at 100. The total stays 150.00 awaiting (70 + 30 + 50), so comparing the stored
    // totals before and after would show no change. Id 2000000 is clear of the fixture's lines,
    // which start again from 1000000.
    static const char* const kAutreDecoupage =
        "INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
        "TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID) SELECT 2000000, 10, 30, 'AUTRE', 'N', 'B', 'O', COMPTE_CG_ID "
        "FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10 AND MONTANT = 100; "
        "UPDATE LIGNES_PAIEMENTS SET MONTANT = 70 WHERE PAIEMENT_ID = 10 AND MONTANT = 100";
    // Saves payment 30 with a new amount and reference. Old and new establishment are the same, so
    // this is not a move.
    auto manuel30 = [](TdmPaiementsEnAttente& dm) {
        TEnregistrementManuel e;
        e.paiement = 30;
        e.etablissement = e.ancienEtablissement = QStringLiteral("0750002B");
        e.etabId = 2;
        e.p.montant = qor::Currency::parseDecimal(QStringLiteral("26.00")).value();
        e.p.reference = QStringLiteral("CHANGE");
        e.p.beneficiaire = 1;
        e.p.typeDestinataire = QStringLiteral("B");
        return dm.EnregistrerPaiementManuel(e);
    };
    auto externe21 = [](TdmPaiementsEnAttente& dm) {
        TCorrectionExterne c;
        c.comptePaiement = Compte(QStringLiteral("0750002B"), QStringLiteral("5150"));
        c.montant = qor::Currency::parseDecimal(QStringLiteral("10.00")).value();
        c.destinataire = QStringLiteral("AUTRE");
        c.banque = QStringLiteral("BNP");
        c.typeDestinataire = QStringLiteral("B");
        c.differer = QStringLiteral("N");
        return dm.EnregistrerPaiementExterne(21, c);
    };
    // Payment 10's lines loaded, `pendant` committed by another user, then the first awaiting line
    // lowered by 20.00 and a new line of 20.00 placed before it.
    // Without `lues`, a caller that does not tell what it read: the total alone guards the save.
    // Without `charge`, a caller that hands over nothing of what its window loaded: refused.
    auto interne10 = [](const char* pendant, bool lues = true, bool charge = true) {
        // The change has to fall between the load and the save, so it runs inside the returned
        // call and not through the case's avant script. pendant is captured as a pointer, which is
        // sound for the literals used here.
        return [pendant, lues, charge](TdmPaiementsEnAttente& dm) {
            qor::EmpreinteEnregistrement chargee;
            // The fingerprint is taken before the other user's change. Taken after it, it would
            // already contain the change and the save would have nothing to notice.
            dm.ChargerEmpreinteInterne(10, chargee);
            auto lignes = dm.ListeLignesPaiements(10);
            // The script is cut at semicolons and run one statement at a time, so its literals
            // must not contain one.
            for (const QString& ordre : QString::fromUtf8(pendant).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                Sql(ordre);
            auto nouvelle = std::make_unique<qor::TLignePaiement>();
            nouvelle->SetPAIEMENT_ID(10);
            nouvelle->SetMONTANT(qor::Currency::parseDecimal(QStringLiteral("20.00")).value());
            nouvelle->SetREFERENCE(QStringLiteral("NOUVELLE"));
            nouvelle->SetTYPE_DESTINATAIRE_ID(QStringLiteral("B"));
            nouvelle->SetCOMPTE_CG_ID(Compte(QStringLiteral("0750002B"), QStringLiteral("5150")));
            nouvelle->SetREGLEMENT(QStringLiteral("O"));
            nouvelle->SetDIFFERER(QStringLiteral("N"));
            TModificationsInterne m;
            if (lues)
                for (auto& l : lignes) m.lues.emplace_back(l->LIGNE_PAIEMENT_ID(), l->MONTANT());
            // The new line goes first so that it comes before the line the save may refuse; the
            // unchanged line count then proves that the insert was undone. m.lignes holds plain
            // pointers: nouvelle and lignes keep ownership and live until the save returns.
            m.lignes.push_back(nouvelle.get());
            for (auto& l : lignes) {
                // The lowering comes after lues was filled. The other way round, the save would be
                // told that 80.00 was read where the base holds 100.00.
                if (l->MONTANT().toString(2) == QLatin1String("100.00"))
                    l->SetMONTANT(qor::Currency::parseDecimal(QStringLiteral("80.00")).value());
                m.lignes.push_back(l.get());
            }
            m.destinataireAModifier = true;
            // The save receives the address of a local variable, valid until this call returns.
            if (charge) m.empreinte = &chargee;
            return dm.EnregistrerPaiementInterne(10, m);
        };
    };
    // One scenario: the change made by the other user, the call, then the result expected in the
    // answer, in the base and in the log. message is 0 when no window message is expected.
    struct Cas {
        const char* nom;
        const char* avant;  // what another user committed meanwhile
        std::function<TIssueEcriture(TdmPaiementsEnAttente&)> appel;
        Etat etat;
        int message;
        const char* controle;
        const char* attendu;
        const char* journal;  // a text the log holds, or null
    };
    // The two answers differ by kind of call: a deletion that comes too late is Refuse with its
    // own message, 127 or 131, while a save that comes too late is Echec with 249 and a line in
    // the log. The removed payment still counts 1 in PAIEMENTS, as the other user's script deletes
    // its manual row alone. The last save succeeds with 20 + 80 + 50 + 999 = 1149.00 on four
    // lines.
    const std::vector<Cas> cas = {
        {"deletion of a removed payment", supprimeManuel,
         [](TdmPaiementsEnAttente& dm) { return dm.SupprimerPaiementManuel(30); }, Etat::Refuse, 127,
         "SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 30", "1", nullptr},
        {"deletion of a validated payment", valideManuel,
         [](TdmPaiementsEnAttente& dm) { return dm.SupprimerPaiementManuel(30); }, Etat::Refuse, 131,
         "SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 30", "1", nullptr},
        {"deletion", "", [](TdmPaiementsEnAttente& dm) { return dm.SupprimerPaiementManuel(30); },
         Etat::Ecrit, 0, "SELECT COUNT(*) FROM PAIEMENTS WHERE PAIEMENT_ID = 30", "0", nullptr},
        {"manual payment validated", valideManuel, manuel30, Etat::Echec, 249, referenceManuel, "MAN 30",
         "vient d'être validé par un autre utilisateur"},
        {"manual payment removed", supprimeManuel, manuel30, Etat::Echec, 249,
         "SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 30", "0",
         "vient d'être supprimé par un autre utilisateur"},
        {"manual payment", "", manuel30, Etat::Ecrit, 0, referenceManuel, "CHANGE", nullptr},
        {"external payment validated",
         "UPDATE PAIEMENTS_EXTERNES SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 21", externe21,
         Etat::Echec, 249, "SELECT DESTINATAIRE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21",
         "SOCIETE EXTERNE", "LEDRIN : Erreur lors de la mise à jour du paiement"},
        {"external payment removed", "DELETE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = 21", externe21,
         Etat::Echec, 249, "SELECT COUNT(*) FROM PAIEMENTS_EXTERNES", "1",
         "vient d'être supprimé par un autre utilisateur"},
        {"external payment", "", externe21, Etat::Ecrit, 0,
         "SELECT CONCAT(DESTINATAIRE, ' ', DESTINATAIRE_INITIAL) FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = "
         "21",
         "AUTRE SOCIETE EXTERNE", nullptr},
        {"internal payment, the changed line validated", "",
         interne10("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 10 AND "
                   "MONTANT = 100"),
         Etat::Echec, 249, lignes10, "3 1149.00", "LEDRIN : Erreur lors de la mise à jour du paiement"},
        {"internal payment, every line validated", "",
         interne10("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-05' WHERE PAIEMENT_ID = 10"),
         Etat::Echec, 249, lignes10, "3 1149.00", "vient d'être validé par un autre utilisateur"},
        // Another user split the 100.00 line into 70.00 and 30.00 meanwhile: this save, lowering it to
        // 80.00 beside a new 20.00, would pay 180.00 of 150.00.
        {"internal payment, split by another user", "", interne10(kAutreDecoupage), Etat::Echec, 249, lignes10,
         "4 1149.00", "vient d'être modifié par un autre utilisateur"},
        {"internal payment, split by another user, total alone", "", interne10(kAutreDecoupage, false), Etat::Echec,
         249, lignes10, "4 1149.00", "vient d'être modifié par un autre utilisateur"},
        {"internal payment, nothing of the window's load handed over", "", interne10("", true, false), Etat::Echec,
         249, lignes10, "3 1149.00", "vient d'être modifié par un autre utilisateur"},
        {"internal payment", "", interne10(""), Etat::Ecrit, 0,
         "SELECT CONCAT(COUNT(*), ' ', CAST(SUM(l.MONTANT) AS DECIMAL(15,2)), ' ', "
         "MIN(o.DESTINATAIRE_A_MODIFIER)) "
         "FROM LIGNES_PAIEMENTS l JOIN OPERATIONS_BUDGETAIRES o ON o.PAIEMENT_ID = l.PAIEMENT_ID WHERE "
         "l.PAIEMENT_ID = 10",
         "4 1149.00 O", nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The fixture's lines numbered apart from the keys the saves draw.
        ligneId = 1000000;
        // Rebuilds the base for each case, as the previous one may have deleted or validated what
        // this one needs. Googletest has already called it once for the whole test.
        SetUp();
        // The captured log belongs to the fixture and would otherwise still hold the failures of
        // earlier cases.
        poste.log.clear();
        if (*c.avant) Sql(QString::fromUtf8(c.avant));
        TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
        const TIssueEcriture r = c.appel(dm);
        // The answer's text is added to the message, since the state alone does not tell why a
        // save failed.
        EXPECT_EQ(r.etat, c.etat) << r.texte.toStdString();
        EXPECT_EQ(r.message, c.message);
        // Checked after successes and refusals alike: a transaction left open would keep its locks
        // and disturb the next case.
        EXPECT_FALSE(poste.dm->InTransaction());
        EXPECT_EQ(Texte(QString::fromUtf8(c.controle)).toStdString(), c.attendu);
        bool journal = false;
        // With an expected text, at least one log line has to contain it. Without one the flag
        // stays false, which matches the null.
        for (const auto& l : poste.log)
            journal = journal || (c.journal && l.texte.contains(QString::fromUtf8(c.journal)));
        EXPECT_EQ(journal, c.journal != nullptr);
    }
}

// Two workstations open payment 10 (100.00 and 50.00 awaiting) and each splits its 100.00 line: the
// first save is stored, the second, checked again under the lines' locks, is refused and leaves the
// payment paying its 150.00 once.
TEST_F(EnAttente, TwoWorkstationsSplittingOnePayment) {
    // The first save goes through its own workstation and connection, so the second one meets data
    // committed by another session.
    Poste autre;
    TdmPaiementsEnAttente premier(*autre.dm, College(), kTous), second(*poste.dm, College(), kTous);
    // Everything a window keeps between its load and its save. m points to chargee, nouvelle and
    // the lines, so they are held together and allocated once: moving the structure itself would
    // leave m.empreinte pointing to the old place.
    struct Ouvert {
        std::vector<std::unique_ptr<qor::TLignePaiement>> lignes;
        std::unique_ptr<qor::TLignePaiement> nouvelle;
        qor::EmpreinteEnregistrement chargee;
        TModificationsInterne m;
    };
    // garde is what the 100.00 line is lowered to and part is the new line taken from it; together
    // they must make 100.00 for the payment to keep its total.
    const auto ouvrir = [](TdmPaiementsEnAttente& dm, const char* garde, const char* part) {
        auto o = std::make_unique<Ouvert>();
        dm.ChargerEmpreinteInterne(10, o->chargee);
        o->m.empreinte = &o->chargee;
        o->lignes = dm.ListeLignesPaiements(10);
        // Records ids and amounts as read, before the loop below changes one of them.
        for (auto& l : o->lignes) o->m.lues.emplace_back(l->LIGNE_PAIEMENT_ID(), l->MONTANT());
        o->nouvelle = std::make_unique<qor::TLignePaiement>();
        o->nouvelle->SetPAIEMENT_ID(10);
        o->nouvelle->SetMONTANT(qor::Currency::parseDecimal(QString::fromLatin1(part)).value());
        o->nouvelle->SetTYPE_DESTINATAIRE_ID(QStringLiteral("B"));
        o->nouvelle->SetCOMPTE_CG_ID(Compte(QStringLiteral("0750002B"), QStringLiteral("5150")));
        o->nouvelle->SetREGLEMENT(QStringLiteral("O"));
        o->nouvelle->SetDIFFERER(QStringLiteral("N"));
        o->m.lignes.push_back(o->nouvelle.get());
        for (auto& l : o->lignes) {
            if (l->MONTANT().toString(2) == QLatin1String("100.00"))
                l->SetMONTANT(qor::Currency::parseDecimal(QString::fromLatin1(garde)).value());
            o->m.lignes.push_back(l.get());
        }
        return o;
    };
    // Both windows read the lines before either saves.
    auto a = ouvrir(premier, "60.00", "40.00");
    // Loaded before the first save, so it still believes in a 100.00 line.
    auto b = ouvrir(second, "80.00", "20.00");
    const TIssueEcriture ra = premier.EnregistrerPaiementInterne(10, a->m);
    ASSERT_TRUE(ra.Ecrit()) << ra.texte.toStdString();
    // Accepted, it would have left its own 20.00 + 80.00 + 50.00 together with the other window's
    // 40.00, that is 190.00 for a payment of 150.00.
    const TIssueEcriture rb = second.EnregistrerPaiementInterne(10, b->m);
    EXPECT_EQ(rb.etat, TIssueEcriture::Etat::Echec);
    EXPECT_EQ(rb.message, 249);
    EXPECT_FALSE(poste.dm->InTransaction());
    // The first window's split is intact: 40 + 50 + 60 = 150.00. The amounts are sorted because
    // the order of the ids says nothing here.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CAST(MONTANT AS DECIMAL(15,2)) ORDER BY MONTANT) FROM "
                                   "LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10 AND DATE_VALIDATION IS NULL"))
                  .toStdString(),
              "40.00,50.00,60.00");
    // Read again, the second window saves its split over what is stored now.
    b = ouvrir(second, "80.00", "20.00");
    // The window now reads 40.00, 50.00 and 60.00. None is lowered, so the new 20.00 would bring
    // the payment to 170.00 against the 150.00 awaiting.
    EXPECT_EQ(second.EnregistrerPaiementInterne(10, b->m).etat, TIssueEcriture::Etat::Echec);  // no 100.00 line left to lower
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A new manual payment gets its key from the save, in the chosen establishment.
TEST_F(EnAttente, NewManualPaymentSaved) {
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    // No payment id is given, which makes this a creation; the key comes back in r.id and is used
    // to read the rows.
    TEnregistrementManuel e;
    e.etablissement = QStringLiteral("0750003C");
    e.etabId = 3;
    e.p.montant = qor::Currency::parseDecimal(QStringLiteral("7.50")).value();
    e.p.beneficiaire = 3;
    e.p.typeDestinataire = QStringLiteral("B");
    const TIssueEcriture r = dm.EnregistrerPaiementManuel(e);
    ASSERT_TRUE(r.Ecrit()) << r.texte.toStdString();
    ASSERT_NE(r.id, 0);
    // Joins both tables, so it also proves that the parent row was written, with origin "M" and
    // the chosen establishment.
    EXPECT_EQ(Lignes(QStringLiteral(
                         "SELECT p.ETABLISSEMENT_ID, p.ORIGINE_ID, CAST(m.MONTANT AS DECIMAL(15,2)) FROM "
                         "PAIEMENTS p JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID WHERE "
                         "p.PAIEMENT_ID = %1")
                         .arg(r.id))
                  .toStdString(),
              "0750003C|M|7.50");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Another workstation's payments validation holds the establishment's flag and its payment rows (from
// its first page to "Terminer"): a new manual payment waits, fails, writes nothing and tells the
// user that a validation is under way. The same wait without the flag keeps the usual failure.
TEST_F(EnAttente, AManualPaymentKeptWaitingByAValidationSaysWhy) {
    Poste validation;
    // Sets or frees the flag in a transaction of its own and commits it, so that the other
    // workstation can see it. An ASSERT inside leaves the lambda, not the test.
    const auto flag = [&](bool poser) {
        qor::TransactionGuard t(*validation.dm);
        if (poser) ASSERT_TRUE(validation.dm->PoserFlag(QStringLiteral("0750003C"), QStringLiteral("E")));
        else validation.dm->LibererFlag(QStringLiteral("0750003C"), QStringLiteral("E"));
        t.Commit();
    };
    TdmPaiementsEnAttente dm(*poste.dm, College(), kTous);
    TEnregistrementManuel e;
    e.etablissement = QStringLiteral("0750003C");
    e.etabId = 3;
    e.p.montant = qor::Currency::parseDecimal(QStringLiteral("7.50")).value();
    e.p.beneficiaire = 3;
    e.p.typeDestinataire = QStringLiteral("B");
    const long long avant = Entier("SELECT COUNT(*) FROM PAIEMENTS");
    // The same wait is made twice, first with the flag and then without it, so the difference in
    // the answers can come from the flag alone.
    for (const bool enCours : {true, false}) {
        SCOPED_TRACE(enCours ? "validation under way" : "locks alone");
        if (enCours) flag(true);
        // Declared outside the block so that the answer is examined once the other workstation's
        // transaction has ended.
        TIssueEcriture r;
        {
            qor::TransactionGuard tenue(*validation.dm);
            // Locks the annex's payments, of which payment 40 is one, so the save's insert for
            // that establishment waits until the lock time-out.
            qor::db::OpenStatement(validation.dm->MyConnection(),
                              QStringLiteral("SELECT PAIEMENT_ID FROM PAIEMENTS WHERE ETABLISSEMENT_ID = '0750003C' "
                                             "FOR UPDATE"),
                              {});
            r = dm.EnregistrerPaiementManuel(e);
        }
        if (enCours) {
            EXPECT_EQ(r.etat, TIssueEcriture::Etat::Refuse);
            // No numbered message goes with this refusal: the explanation is carried entirely by
            // the text, which names the establishment.
            EXPECT_EQ(r.message, 0);
            EXPECT_EQ(r.texte.toStdString(),
                      "Une validation des paiements, une génération d'écritures ou une validation de session est en "
                      "cours pour l'établissement 0750003C : les paiements ne pourront y être enregistrés qu'une fois "
                      "celle-ci terminée.");
            // Frees the flag for the second round and for the final save, which would otherwise
            // still find it set.
            flag(false);
        } else {
            EXPECT_EQ(r.etat, TIssueEcriture::Etat::Echec);
            EXPECT_EQ(r.message, 249);
        }
        // Compared with the count taken before the loop: the parent row of the failed creation
        // must not remain.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), avant);
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    // The same data is saved once the locks and the flag are gone, which shows that the two
    // failures came from the wait and not from the payment itself.
    EXPECT_TRUE(dm.EnregistrerPaiementManuel(e).Ecrit());
}
