// The debtors: their numbers and mandate references, a save's mandate rows for each change of state,
// the pupils' numbers (unique in the establishment, also between two workstations), a save refused
// when a run moved the advances meanwhile, the deletion's checks and the recall of a mandate version.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/exceptions.h"
#include "ledrin/direct_debits/debtors/debtors.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "platform/db/statement.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::debtors;
using qor::Currency;
using qor::TDebiteur;

namespace {

// Exercises the debtors' data module against a real database, mostly through Enregistrer, and
// reads the tables back with plain SQL rather than through the module under test. A change to a
// stored debtor follows one path: ChargerDetail gives the record, its mandate and a fingerprint,
// the test alters a copy, and Enregistrer receives the copy with all three originals to find what
// changed. Tests about concurrency open a second Poste, hence a second data module. The module is
// built on poste, which must therefore be declared before it.
class Debiteurs : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmDebiteurs dm{*poste.dm, College()};

    // A new debtor as the detail window sends it.
    SaisieDebiteur nouveau(const QString& nom) {
        SaisieDebiteur s;
        s.nouveau = true;
        // Each call draws a fresh number, so several debtors can be prepared in one test without a
        // clash.
        const auto valeur = dm.GetNouveauNumero();
        // The id is drawn here and not by the save, so a test can query the tables by id even
        // after a refused save.
        s.debiteur = FicheDebiteur(poste.dm->GetNewId(), NumeroDebiteur(valeur), Currency(), QStringLiteral("Paul"), nom);
        s.debiteur.ETABLISSEMENT_ID = QStringLiteral("0750002B");
        s.debiteur.OK_POUR_PRELEVER = true;
        s.debiteur.DEBUT_PRELEV = QDate(2018, 1, 1);
        return s;
    }
    // Gives one line per mandate row in order of id, hence of creation, with the fields separated
    // by bars. Missing texts come out empty and a missing date of use as a dash, so a bare "N" row
    // reads N||||-.
    QString mandats(std::int64_t debiteur) {
        return Lignes(QStringLiteral("SELECT ETAT, COALESCE(ORIGINE, ''), COALESCE(RUM, ''), COALESCE(BIC, ''), "
                                     "DATE_UTILISATION FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 ORDER BY MANDAT_SEPA_ID")
                          .arg(debiteur));
    }
};

TEST(NumerosDebiteurs, CheckLetterAndReference) {
    // The expected letters fit the remainder of the number divided by 23: 23 and 0 both leave 0
    // and give A, 7 gives H, 42 leaves 19 and gives W, 123456 leaves 15 and gives S. Three letters
    // between H and S are therefore skipped. Numbers are padded to five digits, and a sixth digit
    // is kept, not cut.
    const struct {
        long long valeur;
        const char* numero;
    } cas[] = {{7, "00007H"}, {23, "00023A"}, {42, "00042W"}, {123456, "123456S"}, {0, "00000A"}};
    for (const auto& c : cas) EXPECT_EQ(NumeroDebiteur(c.valeur), QString::fromLatin1(c.numero)) << c.valeur;
    const QString rum = ConstruireRUM(QStringLiteral("FR72ZZZ123456"), QDate(2018, 3, 5), QStringLiteral("00042W"), false);
    // The reference is made of the 13 characters of the creditor identifier, 8 of the signature
    // date, the three letters SRH and the 6 of the debtor's number, 30 in all. The last argument
    // set to true lengthens it by two.
    EXPECT_EQ(rum, QStringLiteral("FR72ZZZ12345620180305SRH00042W"));
    EXPECT_EQ(rum.size(), 30);
    EXPECT_EQ(ConstruireRUM(QStringLiteral("FR72ZZZ123456"), QDate(2018, 3, 5), QStringLiteral("00042W"), true).size(), 32);
    // A pupil's number is trimmed and padded to five digits; a longer one is left as it is.
    EXPECT_EQ(NumeroEleve(QStringLiteral(" 42")), QStringLiteral("00042"));
    EXPECT_EQ(NumeroEleve(QStringLiteral("123456")), QStringLiteral("123456"));
}

TEST_F(Debiteurs, NumbersDrawnNeverTwice) {
    const auto a = dm.GetNouveauNumero();
    // No debtor is saved between the two draws, so the second workstation can avoid the first
    // number only if the draw itself is recorded.
    Poste autre;
    TdmDebiteurs dm2(*autre.dm, College());
    const auto b = dm2.GetNouveauNumero();
    EXPECT_NE(a, b);
    EXPECT_GE(a, 0);
}

TEST_F(Debiteurs, MandateRowsOfANewDebtor) {
    // Without bank details or a holder no mandate row is created, and the debtor's link to a
    // current mandate stays null.
    auto sans = nouveau(QStringLiteral("SANSBANQUE"));
    dm.Enregistrer(sans, nullptr, nullptr, {});
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(sans.debiteur.DEBITEUR_ID())), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(MANDAT_SEPA_ID, 'null') FROM DEBITEURS WHERE DEBITEUR_ID = %1")
                        .arg(sans.debiteur.DEBITEUR_ID())),
              QStringLiteral("null"));
    auto titulaire = nouveau(QStringLiteral("TITULAIRE"));
    // A holder's name alone is enough for a mandate row, in state "N" and without reference, bank
    // or date of use.
    titulaire.titulaire = QStringLiteral("  M. TITULAIRE ");
    dm.Enregistrer(titulaire, nullptr, nullptr, {});
    EXPECT_EQ(mandats(titulaire.debiteur.DEBITEUR_ID()), QStringLiteral("N||||-"));
    // The date of update is the one set by the shared test setup, not the machine's clock.
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_MAJ FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(titulaire.debiteur.DEBITEUR_ID())),
              QStringLiteral("2018-06-15"));
}

TEST_F(Debiteurs, ChangesOfASignedMandate) {
    auto s = nouveau(QStringLiteral("DUPONT"));
    s.etat = EtatChoisi::Signe;
    s.signature = QDate(2018, 3, 5);
    s.titulaire = QStringLiteral("DUPONT PAUL");
    // Small letters and a trailing blank are typed on purpose: the IBAN read back below has
    // neither.
    s.iban = QStringLiteral("fr7630001007941234567890185 ");
    s.bic = QStringLiteral("BDFEFRPPCCT");
    s.rum = ConstruireRUM(dm.OuvrirICS(QStringLiteral("0750002B")), QDate(2018, 3, 5), s.debiteur.NUMERO(), false);
    s.debiteur.TITULAIRE_COMPTE = s.titulaire;
    dm.Enregistrer(s, nullptr, nullptr, {});
    const auto id = s.debiteur.DEBITEUR_ID();
    // A newly signed mandate is in force at once, and its date of use starts as the signature
    // date.
    EXPECT_EQ(mandats(id), QStringLiteral("A|S|%1|BDFEFRPPCCT|2018-03-05").arg(s.rum));
    EXPECT_EQ(Texte(QStringLiteral("SELECT IBAN FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(id)),
              QStringLiteral("FR7630001007941234567890185"));

    // Saved again unchanged: no row.
    TMandatSEPA m;
    // The fingerprint must come from the same load as the record and the mandate passed with it,
    // since the save checks it against the row as it stands.
    qor::EmpreinteEnregistrement empreinte;
    auto charge = dm.ChargerDetail(id, &m, &empreinte);
    ASSERT_TRUE(charge);
    SaisieDebiteur meme = s;
    meme.nouveau = false;
    meme.debiteur = *charge;
    dm.Enregistrer(meme, &*charge, &m, {}, &empreinte);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(id)), 1);

    // Only the BIC changed: the row superseded, a new one in force never used.
    SaisieDebiteur bic = meme;
    // The copy still carries the same reference and signature, so the bank's code is the only
    // difference from the loaded mandate.
    bic.bic = QStringLiteral("CCBPFRPPXXX");
    dm.Enregistrer(bic, &*charge, &m, {}, &empreinte);
    EXPECT_EQ(mandats(id), QStringLiteral("M|S|%1|BDFEFRPPCCT|2018-03-05\nA|S|%1|CCBPFRPPXXX|-").arg(s.rum));

    // Revoked: "R", and a current "N" row outside the history.
    charge = dm.ChargerDetail(id, &m, &empreinte);
    // The BIC's change replaced the current mandate row, so the record, mandate and fingerprint
    // were loaded again before this save.
    SaisieDebiteur revoque = bic;
    revoque.debiteur = *charge;
    revoque.etat = EtatChoisi::SansMandat;
    dm.Enregistrer(revoque, &*charge, &m, {}, &empreinte);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT ETAT FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 ORDER BY MANDAT_SEPA_ID").arg(id)),
              QStringLiteral("M\nR\nN"));
    // Three rows exist but the history holds two: the "M" and the "R", without the current "N".
    const auto histoire = dm.OuvrirHistoriqueMandats(id);
    ASSERT_EQ(histoire.size(), 2u);
    EXPECT_EQ(histoire[0].ETAT, QStringLiteral("R"));  // newest first
    EXPECT_EQ(dm.OuvrirListe(QStringLiteral("0750002B"), 8, QString(), 0).RecordCount(), 1);  // no RUM in force

    // The revoked version recalled: in force and current again, in one transaction.
    dm.RappelerMandat(histoire[0].MANDAT_SEPA_ID, id);
    // No save follows, so no fingerprint is asked for.
    auto apres = dm.ChargerDetail(id, &m);
    // The recall brings the very same row back, not a copy under a new id.
    EXPECT_EQ(m.MANDAT_SEPA_ID, histoire[0].MANDAT_SEPA_ID);
    EXPECT_EQ(m.ETAT, QStringLiteral("A"));
    // The reference was kept through the change of bank, the revocation and the recall, so a
    // search on it finds the debtor again.
    EXPECT_EQ(dm.OuvrirListe(QStringLiteral("0750002B"), 8, s.rum, 0).RecordCount(), 1);
}

TEST_F(Debiteurs, PupilNumbersUniqueInTheEstablishment) {
    auto s = nouveau(QStringLiteral("MARTIN"));
    // Typed as 42 and stored as 00042: uniqueness holds on the padded form, which is why DURAND's
    // 00042 below collides with it.
    s.eleves.push_back({-1, QStringLiteral("MARTIN"), QStringLiteral("Lea"), QStringLiteral("42"), QStringLiteral("2"), 1});
    dm.Enregistrer(s, nullptr, nullptr, {});
    EXPECT_EQ(Texte("SELECT NUMERO FROM ELEVES"), QStringLiteral("00042"));

    auto t = nouveau(QStringLiteral("DURAND"));
    t.eleves.push_back({-1, QStringLiteral("DURAND"), QStringLiteral("Max"), QStringLiteral("00042"), QStringLiteral("2"), 1});
    // The exception is caught by hand, not with an expectation macro, so that its message can be
    // compared too.
    try {
        dm.Enregistrer(t, nullptr, nullptr, {});
        ADD_FAILURE() << "saved";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Il existe déjà un élève avec le numéro 00042"));
    }
    // The whole save rolled back: no debtor either.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS WHERE NOM = 'DURAND'"), 0);
}

TEST_F(Debiteurs, AReceivableOfAnotherNameIsAskedAbout) {
    AjouterCreance(QStringLiteral("00077"), QDate(2018, 2, 1), QStringLiteral("50"));  // reference "ELEVE 00077"
    auto s = nouveau(QStringLiteral("PETIT"));
    s.eleves.push_back({-1, QStringLiteral("PETIT"), QStringLiteral("Tom"), QStringLiteral("77"), QStringLiteral("2"), 1});
    QString pose;
    try {
        // The callback records the question and answers no, which turns the question into a
        // refusal of the whole save.
        dm.Enregistrer(s, nullptr, nullptr, [&](const QString& q) { pose = q; return false; });
        ADD_FAILURE() << "saved";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Veuillez supprimer l'élève 00077"));
    }
    EXPECT_EQ(pose, QString::fromUtf8("Le numéro d'élève 00077 correspond à ELEVE 00077 dans les créances. Souhaitez-vous continuer ?"));
    // The same name but for letter case: no question.
    auto t = nouveau(QStringLiteral("ELEVE"));
    // Last and first name together read "eleve 00077", which matches the receivable's reference
    // apart from case. The number is free again because the refused save left no pupil behind.
    t.eleves.push_back({-1, QStringLiteral("eleve"), QStringLiteral("00077"), QStringLiteral("77"), QStringLiteral("2"), 1});
    // A callback that throws makes the test fail if the question is asked at all.
    dm.Enregistrer(t, nullptr, nullptr, [](const QString&) -> bool { throw std::logic_error("asked"); });
    // The receivable is dated 1 February: it is earlier than 1 March but not earlier than its own
    // date, so the comparison is strict.
    EXPECT_TRUE(dm.IsCreanceAnterieure(QStringLiteral("0750002B"), t.eleves, QDate(2018, 3, 1)));
    EXPECT_FALSE(dm.IsCreanceAnterieure(QStringLiteral("0750002B"), t.eleves, QDate(2018, 2, 1)));
}

// Two workstations give a pupil the same number at once: the second save waits on the first one's
// locking read, then refuses.
TEST_F(Debiteurs, TwoPupilsNumberedAlikeOneRefused) {
    auto s = nouveau(QStringLiteral("PREMIER"));
    s.eleves.push_back({-1, QStringLiteral("PREMIER"), QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("2"), 1});
    Poste autre;
    TdmDebiteurs dm2(*autre.dm, College());
    SaisieDebiteur t;
    t.nouveau = true;
    // The second debtor's id and number are drawn before the first transaction opens, so the
    // thread has only the save left to do.
    t.debiteur = FicheDebiteur(autre.dm->GetNewId(), NumeroDebiteur(dm2.GetNouveauNumero()), Currency(), QStringLiteral("B"),
                           QStringLiteral("SECOND"));
    t.debiteur.ETABLISSEMENT_ID = QStringLiteral("0750002B");
    t.eleves.push_back({-1, QStringLiteral("SECOND"), QStringLiteral("B"), QStringLiteral("00005"), QStringLiteral("2"), 1});

    // The steps of a save are called one by one inside an open transaction, so that the pupil's
    // number stays written but not committed while the other workstation saves.
    poste.dm->StartTrans();
    dm.InsererDebiteur(s.debiteur);
    dm.EnregistrerEleves(s.debiteur.DEBITEUR_ID(), QStringLiteral("0750002B"), s.eleves, {});
    QString refus;
    // The refusal is caught inside the thread, because an exception leaving it would end the whole
    // process. The message is read only after the join, so the two threads do not touch it at
    // once.
    std::thread second([&] {
        try {
            dm2.Enregistrer(t, nullptr, nullptr, {});
        } catch (const qor::EQorError& e) {
            refus = e.Message();
        }
    });
    // Leaves the second save time to reach the lock. On a slow machine it may start after the
    // commit; it is then refused all the same, only without having waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The commit must come before the join: joining first would wait for a thread that is itself
    // waiting for this transaction's lock.
    poste.dm->CommitTrans();
    second.join();
    EXPECT_EQ(refus, QString::fromUtf8("Il existe déjà un élève avec le numéro 00005"));
    EXPECT_EQ(Lignes("SELECT D.NOM FROM ELEVES E JOIN DEBITEURS D ON D.DEBITEUR_ID = E.DEBITEUR_ID"), QStringLiteral("PREMIER"));
}

TEST_F(Debiteurs, ASaveIsRefusedWhenARunMovedTheAdvances) {
    const auto id = AjouterDebiteur(Debiteur(QStringLiteral("AVANCE")));
    TMandatSEPA m;
    qor::EmpreinteEnregistrement empreinte;
    auto charge = dm.ChargerDetail(id, &m, &empreinte);
    ASSERT_TRUE(charge);
    // The update goes past the module, so the fingerprint taken at loading no longer matches the
    // row.
    Sql(QStringLiteral("UPDATE DEBITEURS SET VERSE = VERSE + 30 WHERE DEBITEUR_ID = %1").arg(id));  // a run, meanwhile
    SaisieDebiteur s;
    s.debiteur = *charge;
    s.debiteur.SetNom(QStringLiteral("AUTRE"));
    try {
        dm.Enregistrer(s, &*charge, &m, {}, &empreinte);
        ADD_FAILURE() << "saved";
    } catch (const qor::EEnregistrementModifie& e) {
        EXPECT_EQ(e.Message(), MessageDebiteurModifie());
    }
    // Neither side is lost or mixed: the name typed in the window was not written, and the 30
    // added meanwhile stays.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NOM, '|', VERSE) FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(id)),
              QStringLiteral("AVANCE|30.0000"));
}

// However the IBAN is typed (blanks, small letters, the groups of a bank letter) the mandate stores
// one form, and saving it again unchanged makes no new version; a wrong check digit is refused by the
// save itself, with nothing written.
TEST_F(Debiteurs, TheSaveStoresOneFormOfTheIBANAndRefusesAWrongKey) {
    // The third IBAN differs from the valid one by its last digit only, which is enough to break
    // the modulo 97 check.
    const struct {
        const char* tape;
        const char* stocke;  // nullptr: refused
    } cas[] = {
        {"fr76 3000 1007 9412 3456 7890 185", "FR7630001007941234567890185"},
        {"FR76-3000-1007-9412-3456-7890-185", "FR7630001007941234567890185"},
        {"FR7630001007941234567890186", nullptr},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        // The counter gives each case its own name and reference, as the debtors of earlier cases
        // stay in the database.
        auto s = nouveau(QStringLiteral("FORME%1").arg(++n));
        s.etat = EtatChoisi::Signe;
        s.signature = QDate(2018, 3, 5);
        s.titulaire = s.debiteur.TITULAIRE_COMPTE = QStringLiteral("FORME PAUL");
        s.iban = QString::fromUtf8(c.tape);
        s.bic = QStringLiteral("BDFEFRPPCCT");
        s.rum = QStringLiteral("RUMFORME%1").arg(n);
        const auto id = s.debiteur.DEBITEUR_ID();
        if (!c.stocke) {
            try {
                dm.Enregistrer(s, nullptr, nullptr, {});
                ADD_FAILURE() << "saved";
            } catch (const qor::EQorError& e) {
                // The message quotes the IBAN in its stored form, with the debtor's number and
                // name so that the user can find him.
                EXPECT_EQ(e.Message(), QString::fromUtf8("L'IBAN FR7630001007941234567890186 du débiteur %1 - %2 est incorrect "
                                                         "(clé de contrôle) : le débiteur n'est pas enregistré.")
                                           .arg(s.debiteur.NUMERO(), s.debiteur.NOM()));
            }
            // Adding the two counts checks in one go that neither the debtor nor a mandate was
            // written.
            EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(id)) +
                          Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(id)),
                      0);
            continue;
        }
        dm.Enregistrer(s, nullptr, nullptr, {});
        EXPECT_EQ(Texte(QStringLiteral("SELECT IBAN FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(id)), QString::fromUtf8(c.stocke));
        TMandatSEPA m;
        qor::EmpreinteEnregistrement empreinte;
        auto charge = dm.ChargerDetail(id, &m, &empreinte);
        ASSERT_TRUE(charge);
        // The copy keeps the IBAN as typed, blanks or hyphens included. Compared raw with the
        // stored form it would look changed and add a second row.
        SaisieDebiteur meme = s;
        meme.nouveau = false;
        meme.debiteur = *charge;
        dm.Enregistrer(meme, &*charge, &m, {}, &empreinte);  // the typed form again
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1").arg(id)), 1);
    }
}

TEST_F(Debiteurs, DeletionChecks) {
    const auto preleve = AjouterDebiteur(Debiteur(QStringLiteral("PRELEVE"), QStringLiteral("RUM1")));
    const auto echeance = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 5));
    // This direct debit stays hidden behind the first refusal until the mandate is revoked.
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_PRELEVE) VALUES "
                       "(1, %1, %2, 10)").arg(preleve).arg(echeance));
    QString message;
    // The mandate in force is told first; revoked, the direct debits still keep the debtor.
    EXPECT_FALSE(dm.SuppDebiteur(preleve, {}, message));
    EXPECT_EQ(message, QString::fromUtf8("Il existe pour ce débiteur un mandat en cours de validité : suppression impossible"));
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'R' WHERE DEBITEUR_ID = %1").arg(preleve));
    EXPECT_FALSE(dm.SuppDebiteur(preleve, {}, message));
    EXPECT_EQ(message, QString::fromUtf8("Il existe des prélèvements pour ce débiteur.\r\nSuppression impossible."));

    Debiteur riche(QStringLiteral("RICHE"), QStringLiteral("RUM2"));
    riche.verse = QStringLiteral("15");
    const auto id = AjouterDebiteur(riche);
    AjouterEleve(id, QStringLiteral("00009"), QStringLiteral("2"));
    // Revoking the mandate gets past the first check, so that the confirmation is reached.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'R' WHERE DEBITEUR_ID = %1").arg(id));
    // Declining is no error: the result is false and the message empty, although the variable
    // still held the previous refusal before the call.
    EXPECT_FALSE(dm.SuppDebiteur(id, [](const QString&) { return false; }, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(dm.SuppDebiteur(id, [](const QString&) { return true; }, message));
    // Once confirmed, the deletion takes the debtor's mandates and pupils with him; the sum of the
    // three counts shows that none is left.
    EXPECT_EQ(Entier(QStringLiteral("SELECT (SELECT COUNT(*) FROM DEBITEURS WHERE DEBITEUR_ID = %1) + (SELECT COUNT(*) FROM "
                                    "MANDATS_SEPA WHERE DEBITEUR_ID = %1) + (SELECT COUNT(*) FROM ELEVES WHERE DEBITEUR_ID = %1)")
                  .arg(id)),
              0);
}

}  // namespace
