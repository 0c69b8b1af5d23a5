// The change of régisseur and the closing of an authorisation through the data module: the checks
// of each, the previous régisseur kept, the documents each requests, the natures and means withdrawn
// at the closing date, the validation that frees the deposit account once the closing documents are
// printed, and a modification saved from a copy read before the closing was validated.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"

using namespace habilitations_test;

namespace {

class Mutation : public HabilitationsBase {
  protected:
    QString Creer(const QString& regisseur) {
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Nouvelle(kEtab, regisseur);
        EXPECT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
        return h->ID();
    }
};

TEST_F(Mutation, ChecksOfAChangeOfRegisseur) {
    const QString id = Creer(QStringLiteral("ZZ SORTANT"));
    Creer(QStringLiteral("ZZ OCCUPE"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    const QDate jour = Contexte().dateTravail;
    struct Cas { const char* nom; const char* grade; QDate date; int message; };
    for (const Cas& c : {Cas{"ZZ ENTRANT", "Adjoint", jour.addDays(-1), 225}, Cas{"", "Adjoint", jour, 226},
                         Cas{"ZZ ENTRANT", " ", jour, 24}, Cas{"zz sortant", "Adjoint", jour, 241},
                         Cas{"ZZ OCCUPE", "Adjoint", jour, 227}}) {
        auto h = Lue(dm, id);
        EXPECT_EQ(dm.Muter(*h, QString::fromLatin1(c.nom), QString::fromLatin1(c.grade), c.date).message, c.message)
            << c.nom << " " << c.message;
    }
    EXPECT_EQ(Texte(QStringLiteral("SELECT R.NOM FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = "
                                   "H.REGISSEUR_ID WHERE H.HABILITATION_VAVUV_ID = %1").arg(id)),
              "ZZ SORTANT");
}

TEST_F(Mutation, ChangeOfRegisseurKeepsThePreviousOneAndRequestsItsDocuments) {
    const QString id = Creer(QStringLiteral("ZZ SORTANT"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    const Enregistrement r = dm.Muter(*h, QStringLiteral("zz entrant"), QStringLiteral("Attaché"), Contexte().dateTravail);
    ASSERT_TRUE(r.Ok()) << r.message << r.texte.toStdString();
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('/', R.NOM, R.GRADE, P.NOM, H.DATE_MUTATION) FROM HABILITATIONS_REGIES H "
                                   "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID JOIN REGISSEURS P ON "
                                   "P.REGISSEUR_ID = H.REGISSEUR_PRECEDENT_ID WHERE H.HABILITATION_VAVUV_ID = %1").arg(id)),
              "ZZ ENTRANT/Attaché/ZZ SORTANT/2018-06-15");
    // With a surety and no deposit means: the appointment, the surety, the discharge and the handover.
    EXPECT_EQ(Documents(id), "12 A, 30 A, 50 A, 70 A, 80 A");
}

// A name typed by hand is a new régisseur even when a free one has that name: the namesake keeps his
// row and his grade. A régisseur chosen in the list is that row, given the grade entered.
TEST_F(Mutation, TypedNameIsANewRegisseurAndAChosenOneKeepsHisRow) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    const QString ancienne = Creer(QStringLiteral("ZZ HOMONYME"));
    {
        auto h = Lue(dm, ancienne);
        ASSERT_TRUE(dm.Muter(*h, QStringLiteral("ZZ RELAIS"), QStringLiteral("Adjoint"), Contexte().dateTravail).Ok());
    }
    const QString homonyme =
        Texte(QStringLiteral("SELECT REGISSEUR_PRECEDENT_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(ancienne));
    const QString gradeAvant = Texte(QStringLiteral("SELECT GRADE FROM REGISSEURS WHERE REGISSEUR_ID = %1").arg(homonyme));
    struct Cas { bool choisi; };
    for (const Cas& c : {Cas{false}, Cas{true}}) {
        SCOPED_TRACE(c.choisi ? "chosen" : "typed");
        const QString id = Creer(c.choisi ? QStringLiteral("ZZ SORTANT B") : QStringLiteral("ZZ SORTANT A"));
        auto h = Lue(dm, id);
        const Enregistrement r = dm.Muter(*h, QStringLiteral("ZZ HOMONYME"), QStringLiteral("Attaché"), Contexte().dateTravail,
                                          c.choisi ? homonyme : QString());
        ASSERT_TRUE(r.Ok()) << r.message << r.texte.toStdString();
        const QString regisseur =
            Texte(QStringLiteral("SELECT REGISSEUR_ID FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id));
        EXPECT_EQ(regisseur == homonyme, c.choisi);
        EXPECT_EQ(Texte(QStringLiteral("SELECT GRADE FROM REGISSEURS WHERE REGISSEUR_ID = %1").arg(regisseur)), "Attaché");
        if (!c.choisi) {
            EXPECT_EQ(Texte(QStringLiteral("SELECT GRADE FROM REGISSEURS WHERE REGISSEUR_ID = %1").arg(homonyme)), gradeAvant);
        }
    }
    // The typed name made one row more; the chosen régisseur none.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM REGISSEURS WHERE NOM = 'ZZ HOMONYME'")), "2");
}

TEST_F(Mutation, ClosingThenItsValidationFreesTheDepositAccount) {
    const QString id = Creer(QStringLiteral("ZZ CLOS"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    EXPECT_EQ(dm.Cloturer(*h, Contexte().dateTravail).message, 63);  // never sent to the cash office
    Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE) VALUES (99901, '', 'Dépôt ZZ')"));
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O', COMPTE_DEPOT_ID = 99901 WHERE HABILITATION_VAVUV_ID = %1")
            .arg(id));
    h = Lue(dm, id);
    EXPECT_EQ(dm.Cloturer(*h, Contexte().dateTravail.addDays(-1)).message, 58);
    EXPECT_EQ(dm.Cloturer(*h, QDate(2019, 1, 1)).texte, "La date de clôture de régie doit appartenir à l'exercice");
    ASSERT_TRUE(dm.Cloturer(*h, QDate(2018, 12, 31)).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_CLOTURE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "2018-12-31");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1 AND UTILISABLE = 'O'")
                         .arg(id)), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = %1 AND UTILISABLE = 'O'")
                         .arg(id)), 0);
    EXPECT_TRUE(Documents(id).endsWith(QStringLiteral("71 A, 80 A")));

    h = Lue(dm, id);
    EXPECT_FALSE(dm.ValiderCloture(*h).Ok());  // its documents not printed yet
    Sql(QStringLiteral("UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    h = Lue(dm, id);
    ASSERT_TRUE(dm.ValiderCloture(*h).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(VALIDATION_CLOTURE, COALESCE(COMPTE_DEPOT_ID, '-')) FROM HABILITATIONS_REGIES "
                                   "WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "O-");
    Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 99901"));
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Mutation, ValidationWithoutClosingDateIsRefused) {
    const QString id = Creer(QStringLiteral("ZZ OUVERT"));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    EXPECT_EQ(dm.ValiderCloture(*h).message, 62);
}

// One workstation modifies the authorisation while the other enters its closing date.
TEST_F(Mutation, ModificationFromACopyReadBeforeTheClosing) {
    const QString id = Creer(QStringLiteral("ZZ DEUX"));
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TdmVisuHabilitation dmA(*a.dm, Contexte()), dmB(*b.dm, Contexte());
    auto copieA = Lue(dmA, id);
    auto copieB = Lue(dmB, id);
    ASSERT_TRUE(dmB.Cloturer(*copieB, Contexte().dateTravail).Ok());
    copieA->SetOBJET(QStringLiteral("AUTRE OBJET"));
    EXPECT_EQ(dmA.Enregistrer(*copieA, mdModification).message, 229);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1 AND UTILISABLE = 'O'")
                         .arg(id)), 0);
}

}  // namespace

namespace {

// An entry of two lines (debit on the first account, credit on the second).
void Ecriture(long long id, long long debit, long long credit, int montant) {
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS) VALUES (%1, '%2', 'G')").arg(id).arg(kEtab));
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT, "
                       "ECRITURE_ETABLISSEMENT_ID, ECRITURE_VALEURS) VALUES (%1, %1, %2, 1, %4, 0, '%5', 'G'), "
                       "(%1 + 1, %1, %3, 2, 0, %4, '%5', 'G')")
            .arg(id).arg(debit).arg(credit).arg(montant).arg(kEtab));
}

// A mixed authorisation whose receipt account is balanced and whose advance account shows a debit:
// each side is read from its own part (the receipt account's number sorts first, yet it is the
// receipts'), the validation is refused with 68 until the advance account is balanced too.
TEST_F(Mutation, ClosingNeedsEachSidesAccountBalanced) {
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ SOLDES"));
    h->Recette().CompteHabilitation().SetID(QString::number(Compte(kEtab, 4)));
    h->Avance().CompteHabilitation().SetID(QString::number(Compte(kEtab, 6)));
    ASSERT_TRUE(dm.Enregistrer(*h, mdCreation).Ok());
    const QString id = h->ID();
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    h = Lue(dm, id);
    ASSERT_TRUE(dm.Cloturer(*h, Contexte().dateTravail).Ok());
    Sql(QStringLiteral("UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    Ecriture(99501, Compte(kEtab, 4), Compte(kEtab, 4), 100);
    Ecriture(99503, Compte(kEtab, 6), Compte(kEtab, 1), 50);

    h = Lue(dm, id);
    const SoldesCloture s = dm.GetSoldesCloture(*h);
    EXPECT_EQ(s.recettes.numero, "4711");
    EXPECT_TRUE(s.recettes.Solde());
    EXPECT_EQ(s.avances.numero, "4721");
    EXPECT_EQ(s.avances.debit - s.avances.credit, Currency::fromUnits(50));
    EXPECT_EQ(dm.ValiderCloture(*h).message, 68);

    struct Cas { const char* type; bool recettes, avances; int message; };
    for (const Cas& c : {Cas{"RR", true, false, 0}, Cas{"RR", false, true, 66}, Cas{"RA", true, false, 67},
                         Cas{"RA", false, true, 0}, Cas{"RRA", true, false, 68}, Cas{"RRA", true, true, 0}}) {
        SoldesCloture t;
        if (!c.recettes) t.recettes.debit = Currency::fromUnits(1);
        if (!c.avances) t.avances.credit = Currency::fromUnits(1);
        EXPECT_EQ(ControlerSoldes(QString::fromUtf8(c.type), t), c.message) << c.type << c.recettes << c.avances;
    }

    Ecriture(99505, Compte(kEtab, 1), Compte(kEtab, 6), 50);
    h = Lue(dm, id);
    ASSERT_TRUE(dm.ValiderCloture(*h).Ok());
    EXPECT_EQ(Texte(QStringLiteral("SELECT VALIDATION_CLOTURE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1").arg(id)),
              "O");
    qor::testing::ExpectBooksBalanced(Connexion());
    Sql(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_ID IN (99501, 99503, 99505)"));
    Sql(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID IN (99501, 99503, 99505)"));
}

// Without a surety only document 71 must be printed; a request missing is not a printed one.
TEST_F(Mutation, ClosingDocumentsCountedAsPrinted) {
    const QString id = Creer(QStringLiteral("ZZ DOCUMENTS"));
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET TRANSFERE = 'O', CAUTION = 0 WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TdmVisuHabilitation dm(*a.dm, Contexte());
    auto h = Lue(dm, id);
    ASSERT_TRUE(dm.Cloturer(*h, Contexte().dateTravail).Ok());
    Sql(QStringLiteral("DELETE FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = %1 AND DOCUMENT_VAVUV_ID = 71").arg(id));
    h = Lue(dm, id);
    EXPECT_EQ(TdmVisuHabilitation::DocumentsClotureAttendus(*h), 1);
    EXPECT_EQ(dm.ValiderCloture(*h).message, 65);
    Sql(QStringLiteral("INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) "
                       "VALUES (99601, %1, 71, 'E')").arg(id));
    h = Lue(dm, id);
    EXPECT_TRUE(dm.ValiderCloture(*h).Ok());
}

}  // namespace
