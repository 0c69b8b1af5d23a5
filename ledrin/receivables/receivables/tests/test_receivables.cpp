// Receivables typed by hand and their versions: numbering, what a version stores, modification and
// cancellation only on the version loaded, the checks of the detail window, and two users at once.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/receivables_report.h"
#include "ledrin/receivables/receivables/reminders_history.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "support_receivables.h"

using namespace receivables_test;
using qor::Currency;
using qor::ledrin::receivables::Creance;
using qor::ledrin::receivables::EVersionPerimee;
using qor::ledrin::receivables::SaisieCreance;
using qor::ledrin::receivables::TdmCreances;

namespace {

Currency E(int euros) { return Currency::fromUnits(euros); }

// A valid entry that each test then alters. The blanks around the reference are deliberate, since
// storing is expected to trim them. The account is the one for other receivables, so tests about
// pupils set `frais` where the kind of account counts.
SaisieCreance Saisie(const Comptes& c, const char* origine = "2") {
    SaisieCreance s;
    s.etablissementId = QString::fromLatin1(kCollege);
    s.origine = QString::fromLatin1(origine);
    s.compteId = c.divers;
    s.montant = E(100);
    s.reference = QStringLiteral("  LOCATION SALLE ");
    s.debiteur = QStringLiteral("MAIRIE");
    return s;
}

// The workstation is built with the fixture, before SetUp prepares the base, and each test gets a
// new one. Tests create their TdmCreances in their own body, once the base is ready.
class Creances : public ::testing::Test {
  protected:
    void SetUp() override { comptes = PreparerBase(); }
    Comptes comptes;
    Poste poste;
};

}  // namespace

// A number is made of two digits of the year, "C", the letter, the origin, the entry on seven
// digits and the quarter. So 2018, "A", "2", 15, 0 gives 18 C A 2 0000015 0, and 1234567 fills its
// seven places exactly.
TEST(CreancesNumeros, PartsInOrder) {
    EXPECT_EQ(TdmCreances::NumeroCreance(2018, "A", "2", 15, 0), "18CA200000150");
    EXPECT_EQ(TdmCreances::NumeroCreance(2018, "A", "1", 1, 3), "18CA100000013");
    EXPECT_EQ(TdmCreances::NumeroCreance(2019, "?", "3", 1234567, 0), "19C?312345670");
    EXPECT_EQ(TdmCreances::LibelleOrigineGrille("3"), "Rev.");
    EXPECT_EQ(TdmCreances::LibelleOrigineEdition("4"), "Rec.Ext.");
    EXPECT_EQ(TdmCreances::LibelleOrigineCombo("5"), QString::fromUtf8("Recette mémoire"));
    // A code outside the known origins gives an empty label rather than an error.
    EXPECT_EQ(TdmCreances::LibelleOrigineCombo("6"), QString());
}

// The first hand entry of a base gets entry number 1; a pupil receivable ends with its quarter; empty
// texts and absent references are stored as null.
TEST_F(Creances, HandEntryNumbersAndStoresVersionOne) {
    TdmCreances dm(*poste.dm, College());
    // Origin "1" makes it a pupil receivable, the kind whose number ends with the quarter; the
    // account is changed to school fees to go with it.
    SaisieCreance s = Saisie(comptes, "1");
    s.compteId = comptes.frais;
    s.adresse1 = QStringLiteral("  ");
    s.ville = QStringLiteral("paris");
    s.commentaire = QString();
    QString numero;
    const auto id = dm.CreerCreance(s, &numero);
    EXPECT_EQ(numero, "18CB100000013");  // quarter 3 holds 15 June; the letter "B " right-trimmed
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO_SAISIE FROM CREANCES WHERE CREANCE_ID = %1").arg(id)), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT TRIMESTRE_ID FROM CREANCES WHERE CREANCE_ID = %1").arg(id)), 3);
    // The four values run together: "N" not pending, "1" origin, "2018" year, then "0.0000"
    // realised.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(EN_ATTENTE, ORIGINE, EXERCICE, MONTANT_REALISE) FROM CREANCES "
                                   "WHERE CREANCE_ID = %1").arg(id)),
              "N120180.0000");
    // Stored text differs from typed text: the reference loses its blanks and "paris" becomes
    // "PARIS". The version is dated from the session's working date, not from the clock.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', NO_VERSION, ARCHIVE, ANNULEE, REFERENCE, VILLE, "
                                   "DATE_VERSION, MONTANT_TOTAL) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)),
              "1|N|N|LOCATION SALLE|PARIS|2018-06-15|100.0000");
    // All the conditions bear on the single version, so a count of 1 means each listed column is
    // null, including the address typed as blanks.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ADRESSE_1 IS NULL "
                                    "AND COMMENTAIRE IS NULL AND RECEPTION_ID IS NULL AND CONSTATATION IS NULL "
                                    "AND MEMOIRE_RECEPT_ID IS NULL AND RECETTE_EXT_RECEPT_ID IS NULL AND DELAI IS NULL")
                         .arg(id)),
              1);
    // The next one takes number 2; an establishment without a row gives "?".
    EXPECT_EQ(dm.EtabLEncaisse(QStringLiteral("9999999Z")), "?");
    // Entry numbers run across origins: this one has origin "2" yet takes 2 after the pupil's 1.
    // Its last digit is 0 because no quarter applies.
    dm.CreerCreance(Saisie(comptes), &numero);
    EXPECT_EQ(numero, "18CB200000020");
}

// Versions 1, 2 (archived) and 3 (current) after two modifications, an unchanged save writes nothing,
// and the cancelling version 4 keeps the comment, the invoice for services and the constatation.
TEST_F(Creances, ModificationsAndCancellationMakeVersions) {
    TdmCreances dm(*poste.dm, College());
    SaisieCreance s = Saisie(comptes);
    s.commentaire = QStringLiteral("relance tel");
    const auto id = dm.CreerCreance(s);
    // Two values the entry structure does not set here are written directly, so that the later
    // checks show they are carried from version to version.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET MEMOIRE_RECEPT_ID = 77, CONSTATATION = 12 WHERE CREANCE_ID = %1").arg(id));
    auto c = dm.RechercheCreance(id, 1, false);
    ASSERT_TRUE(c);
    // Takes the reference as stored, already trimmed, so that the entry is the same as the loaded
    // version and the blanks typed by Saisie play no part.
    s.reference = c->reference;
    EXPECT_FALSE(dm.ModifierCreance(*c, s));  // nothing differs
    s.montant = E(90);
    EXPECT_TRUE(dm.ModifierCreance(*c, s));
    // Loaded again because a modification is accepted only on the current version; the copy held
    // before is now archived.
    c = dm.RechercheCreance(id, 1, false);
    s.debiteur = QStringLiteral("MAIRIE DE PARIS");
    EXPECT_TRUE(dm.ModifierCreance(*c, s));
    c = dm.RechercheCreance(id, 1, false);
    EXPECT_EQ(c->noVersion, 3);
    EXPECT_EQ(c->montantTotal, E(90));
    EXPECT_TRUE(dm.AnnulerCreance(id, c->versionId));
    // Each item is version number, archived flag, cancelled flag. "1ON" is an archived version
    // that was not cancelled; "4NO" is the current one, which carries the cancellation.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NO_VERSION, ARCHIVE, ANNULEE) ORDER BY NO_VERSION) "
                                   "FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)),
              "1ON,2ON,3ON,4NO");
    // Version 4 keeps the values set on version 1, so the two modifications in between passed them
    // on. The debtor and amount are those of version 3.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', COMMENTAIRE, MEMOIRE_RECEPT_ID, CONSTATATION, DEBITEUR, "
                                   "MONTANT_TOTAL) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id)),
              "relance tel|77|12|MAIRIE DE PARIS|90.0000");
    // Cancelled: gone from the lists and not cancelled twice.
    EXPECT_FALSE(dm.RechercheCreance(id, 1, true));
    // An already cancelled receivable gives false, not an exception, even though the version
    // passed is no longer the current one.
    EXPECT_FALSE(dm.AnnulerCreance(id, c->versionId));
}

// Outstanding while a receipt line is unposted, settled once every line is posted; the drill-down
// from an account finds only live versions.
TEST_F(Creances, StatesFollowTheReceiptLines) {
    TdmCreances dm(*poste.dm, College());
    const auto id = dm.CreerCreance(Saisie(comptes));
    // The realised amount now equals the total of 100, so only the receipt line inserted next
    // keeps the receivable outstanding.
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 100 WHERE CREANCE_ID = %1").arg(id));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, CREANCE_ID, MONTANT) VALUES (990100, %1, 100)").arg(id));
    // The line has no VERSION_CREANCE_ID, which counts as unposted, so the receivable is still
    // found with settled ones left out.
    EXPECT_TRUE(dm.RechercheCreance(id, 1, false));
    EXPECT_TRUE(dm.ExisteEncaissementNonComptabilise(id));
    // Filling VERSION_CREANCE_ID stands for posting the line. From here the receivable is settled
    // and appears only when the last argument lets settled ones in.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET VERSION_CREANCE_ID = 1 WHERE LIGNE_ENCAISSEMENT_ID = 990100"));
    EXPECT_FALSE(dm.RechercheCreance(id, 1, false));
    EXPECT_TRUE(dm.RechercheCreance(id, 1, true));
    EXPECT_TRUE(dm.ExisteCreances(comptes.divers, QString::fromLatin1(kCollege)));
    // Account and establishment both have to match: the same receivable is not found from another
    // account, nor from the agency.
    EXPECT_FALSE(dm.ExisteCreances(comptes.frais, QString::fromLatin1(kCollege)));
    EXPECT_FALSE(dm.ExisteCreances(comptes.divers, QString::fromLatin1(kAgence)));
    // A version whose total is 0 no longer counts as a live receivable for the drill-down.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET MONTANT_TOTAL = 0 WHERE CREANCE_ID = %1").arg(id));
    EXPECT_FALSE(dm.ExisteCreances(comptes.divers, QString::fromLatin1(kCollege)));
}

// The checks of the detail window, in order: the first failure's message, nothing stored.
TEST_F(Creances, BadInputIsRefusedWithItsMessage) {
    TdmCreances dm(*poste.dm, College());
    const std::vector<QString> etabs{QString::fromLatin1(kCollege)};
    // The litigation account is left out of the accounts offered, which is what the "compte non
    // proposé" case relies on.
    const std::vector<std::int64_t> offerts{comptes.frais, comptes.divers};
    // `changer` spoils one thing in a valid entry and `attendu` is the message expected; an empty
    // message means the entry is accepted.
    struct Cas {
        const char* quoi;
        std::function<void(SaisieCreance&)> changer;
        QString attendu;
    };
    const QString delaiPrelevement =
        QString::fromUtf8("Le délai de paiement n'a pas d'objet pour une créance soumise à prélèvement.");
    // The working date is 15 June 2018: a delay on that very day is refused, while 16 June, the
    // last case, passes. The case mixing a delay with a direct debit uses 1 July, a date that
    // would be valid on its own, so that the direct debit alone causes the refusal.
    const std::vector<Cas> cas{
        {"établissement absent", [](SaisieCreance& s) { s.etablissementId.clear(); }, poste.dm->GetMessageTexte(99)},
        {"compte non proposé", [&](SaisieCreance& s) { s.compteId = comptes.contentieux; }, poste.dm->GetMessageTexte(158)},
        {"montant nul", [](SaisieCreance& s) { s.montant = Currency(); }, poste.dm->GetMessageTexte(161)},
        {"montant négatif", [](SaisieCreance& s) { s.montant = E(-5); }, poste.dm->GetMessageTexte(161)},
        {"référence blanche", [](SaisieCreance& s) { s.reference = QStringLiteral("   "); }, poste.dm->GetMessageTexte(300)},
        {"délai avec prélèvement",
         [](SaisieCreance& s) {
             s.delai = QDateTime(QDate(2018, 7, 1), QTime(0, 0));
             s.prelevement = true;
         },
         delaiPrelevement},
        {"délai au jour de travail", [](SaisieCreance& s) { s.delai = QDateTime(QDate(2018, 6, 15), QTime(0, 0)); },
         poste.dm->GetMessageTexte(238)},
        {"nom vide", [](SaisieCreance& s) { s.debiteur.clear(); }, poste.dm->GetMessageTexte(301)},
        {"délai au lendemain", [](SaisieCreance& s) { s.delai = QDateTime(QDate(2018, 6, 16), QTime(0, 0)); }, QString()},
    };
    // Each case starts from a new valid entry, so faults do not add up and the message can come
    // only from the change under test. Creation has no loaded version, hence the null pointer.
    for (const Cas& c : cas) {
        SaisieCreance s = Saisie(comptes, "1");
        c.changer(s);
        EXPECT_EQ(dm.Controler(TdmCreances::Mode::Creation, s, etabs, offerts, nullptr), c.attendu) << c.quoi;
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 0);
    // In modification, an amount below what was collected is refused; 0 is accepted when nothing was.
    const auto id = dm.CreerCreance(Saisie(comptes));
    // Loaded while nothing is collected. This copy is used twice on purpose, the second time after
    // the row has changed under it.
    auto charge = dm.RechercheCreance(id, 1, false);
    SaisieCreance s = Saisie(comptes);
    s.montant = Currency();
    EXPECT_EQ(dm.Controler(TdmCreances::Mode::Modification, s, etabs, offerts, &*charge), QString());
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 30 WHERE CREANCE_ID = %1").arg(id));
    // The base now says 30 while the loaded copy still says 0, so the answer is message 229, for
    // stale data, before the amount is judged.
    EXPECT_EQ(dm.Controler(TdmCreances::Mode::Modification, s, etabs, offerts, &*charge), poste.dm->GetMessageTexte(229));
    charge = dm.RechercheCreance(id, 1, false);
    // With the receivable loaded again the amount itself is judged: 0 is below the 30 collected,
    // which gives message 237.
    EXPECT_EQ(dm.Controler(TdmCreances::Mode::Modification, s, etabs, offerts, &*charge), poste.dm->GetMessageTexte(237));
}

// A received pupil receivable keeps an account of its kind: from school fees to school fees or
// litigation, from travel to travel or litigation; any account for the other receivables. A refusal
// writes nothing; an accepted change makes a version on the new account.
TEST_F(Creances, ReceivedPupilReceivableKeepsItsKindOfAccount) {
    struct Ref {
        long long id;
        const char* numero;
        const char* fonction;
    };
    // Two accounts the shared fixture does not have, one for travel and one for litigation. Their
    // ids lie above 990000, so the next PreparerBase removes them. The account and its reference
    // take the same id, which is why %1 appears twice in the last insert.
    for (const Ref& r : {Ref{990005, "41195", "FRVOY"}, Ref{990006, "41196", "CRCON"}}) {
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, '%2')")
                .arg(r.id).arg(QString::fromLatin1(r.numero)));
        Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (%1, 'CREET')").arg(r.id));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                .arg(r.id).arg(QString::fromLatin1(r.fonction)));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                           "VALUES (%1, '%2', '%3', 'Compte %3', %1)")
                .arg(r.id).arg(QString::fromLatin1(kCollege), QString::fromLatin1(r.numero)));
    }
    const long long voyage = 990005, litige = 990006;
    TdmCreances dm(*poste.dm, College());
    const std::vector<QString> etabs{QString::fromLatin1(kCollege)};
    // All four accounts are offered, so a refusal below comes from the kind of account and not
    // from the list.
    const std::vector<std::int64_t> offerts{comptes.frais, comptes.divers, voyage, litige};
    const QString fraisScolaires =
        QString::fromUtf8("Le compte de liaison doit être un compte de frais scolaire ou un compte de contentieux.");
    const QString voyages = QString::fromUtf8("Le compte de liaison doit être un compte de voyage ou un compte de contentieux.");
    // Each row is a change from `avant` to `apres`. Travel to school fees is refused for a
    // received receivable, and travel to litigation is accepted. The last row makes the same move
    // as the first on a receivable typed by hand, which is free to change.
    const struct {
        bool recue;
        long long avant, apres;
        QString attendu;
    } cas[] = {
        {true, comptes.frais, comptes.divers, fraisScolaires}, {true, comptes.frais, voyage, fraisScolaires},
        {true, comptes.frais, litige, QString()},              {true, voyage, comptes.frais, voyages},
        {true, voyage, comptes.divers, voyages},               {true, voyage, litige, QString()},
        {true, comptes.divers, voyage, QString()},             {false, comptes.frais, comptes.divers, QString()},
    };
    for (const auto& c : cas) {
        SaisieCreance s = Saisie(comptes, "1");
        s.compteId = c.avant;
        const auto id = dm.CreerCreance(s);
        // A received one has no entry number.
        if (c.recue) Sql(QStringLiteral("UPDATE CREANCES SET NUMERO_SAISIE = NULL WHERE CREANCE_ID = %1").arg(id));
        const auto charge = dm.RechercheCreance(id, 1, false);
        ASSERT_TRUE(charge);
        s.compteId = c.apres;
        const QString refus = dm.Controler(TdmCreances::Mode::Modification, s, etabs, offerts, &*charge);
        EXPECT_EQ(refus, c.attendu) << c.recue << ' ' << c.avant << "->" << c.apres;
        // Controler only gives the verdict and writes nothing, so the change is saved here when
        // the message is empty. The live version is then read either way: new account if accepted,
        // old one if refused.
        if (refus.isEmpty()) dm.ModifierCreance(*charge, s);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM VERSIONS_CREANCES WHERE ARCHIVE = 'N' AND CREANCE_ID = %1")
                             .arg(id)),
                  refus.isEmpty() ? c.apres : c.avant);
    }
}

// Two users modify one receivable from the same loaded version: the second is refused with message
// 229, writes nothing, and no version number is used twice. A cancellation from a stale load too.
TEST_F(Creances, TwoUsersModifyingOneReceivable) {
    Poste autre;
    TdmCreances un(*poste.dm, College()), deux(*autre.dm, College());
    const auto id = un.CreerCreance(Saisie(comptes));
    // Both users hold version 1 before either writes; this is the situation the test needs.
    auto vueUn = un.RechercheCreance(id, 1, false);
    auto vueDeux = deux.RechercheCreance(id, 1, false);
    SaisieCreance s = Saisie(comptes);
    s.montant = E(80);
    // Makes version 2 and archives version 1, which leaves `vueDeux` pointing at an archived
    // version.
    EXPECT_TRUE(un.ModifierCreance(*vueUn, s));
    s.montant = E(70);
    try {
        deux.ModifierCreance(*vueDeux, s);
        ADD_FAILURE() << "la seconde modification est passée";
    } catch (const EVersionPerimee& e) {
        EXPECT_EQ(e.Message(), poste.dm->GetMessageTexte(229));
    }
    // The refused modification has to close its transaction before the exception gets out, or its
    // locks would hold up the other user.
    EXPECT_FALSE(autre.dm->InTransaction());
    // Version 1 is archived at 100 and version 2 is current at 80. The second user's 70 appears
    // nowhere.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NO_VERSION, ARCHIVE, CAST(MONTANT_TOTAL AS SIGNED)) "
                                   "ORDER BY NO_VERSION) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)),
              "1O100,2N80");
    // Unlike an already cancelled receivable, which gives false, a live one that has moved on to
    // another version raises the exception.
    EXPECT_THROW(deux.AnnulerCreance(id, vueDeux->versionId), EVersionPerimee);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)), 2);
}

// Two hand entries at once: the second waits for the first's commit and takes the next number.
TEST_F(Creances, TwoHandEntriesAtOnceGetDistinctNumbers) {
    Poste autre;
    TdmCreances un(*poste.dm, College()), deux(*autre.dm, College());
    std::int64_t idDeux = 0;
    {
        // Kept open across the thread's start, so the first entry is inserted but not yet
        // committed when the second one looks for its number.
        qor::TransactionGuard trans(*poste.dm);
        // The base is empty, so this is 1. The steps of an entry are played by hand because
        // CreerCreance would commit before the thread could meet the open transaction.
        const int no = un.DernierNoSaisi() + 1;
        un.InsertCreance(TdmCreances::NumeroCreance(2018, "B", "2", no, 0), "2", no, QString(), QString::fromLatin1(kCollege));
        // The thread works on `deux`, which has its own connection, while this one keeps `un`. It
        // writes `idDeux` by reference, which is read only after the join.
        std::thread t([&] {
            try {
                idDeux = deux.CreerCreance(Saisie(comptes));
            } catch (const std::exception& e) {
                // Caught inside the thread, because an exception leaving a thread function ends
                // the whole process.
                ADD_FAILURE() << e.what();
            }
        });
        // Gives the second entry time to reach the first one's lock. The numbers expected below
        // are the same if it arrives later than that.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        trans.Commit();
        t.join();
    }
    ASSERT_GT(idDeux, 0);
    // Without the wait both would have read the same last number and taken 1.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_SAISIE ORDER BY NUMERO_SAISIE) FROM CREANCES")), "1,2");
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO FROM CREANCES WHERE CREANCE_ID = %1").arg(idDeux)), "18CB200000020");
}

// Another workstation settles the receivable while the list's cancellation runs: the cancellation
// waits for it, then finds the receivable settled and writes nothing. Settled by the posting of its
// last receipt line, or by a realised amount reaching the total.
TEST_F(Creances, CancellationWaitsForTheSettlingWorkstation) {
    // `realiseAvant` is the amount realised at the start, and `reglement` the statement with which
    // the other workstation settles the receivable.
    struct Cas {
        const char* quoi;
        const char* realiseAvant;
        const char* reglement;
    };
    const std::vector<Cas> cas{
        {"ligne comptabilisée", "100", "UPDATE LIGNES_ENCAISSEMENTS SET VERSION_CREANCE_ID = 1 WHERE CREANCE_ID = %1"},
        {"réalisé complété", "60", "UPDATE CREANCES SET MONTANT_REALISE = 100 WHERE CREANCE_ID = %1"},
    };
    long long ligne = 990200;
    for (const auto& c : cas) {
        TdmCreances dm(*poste.dm, College());
        const auto id = dm.CreerCreance(Saisie(comptes));
        Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = %1 WHERE CREANCE_ID = %2").arg(QLatin1String(c.realiseAvant)).arg(id));
        // Two ways of being outstanding: 100 realised on a line not yet posted (NULL), or only 60
        // realised on a posted line, which leaves 40 to come.
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, CREANCE_ID, MONTANT, VERSION_CREANCE_ID) "
                           "VALUES (%1, %2, %3, %4)")
                .arg(++ligne)
                .arg(id)
                .arg(QLatin1String(c.realiseAvant))
                .arg(QLatin1String(c.realiseAvant) == QLatin1String("100") ? QStringLiteral("NULL") : QStringLiteral("1")));
        const auto vue = dm.RechercheCreance(id, 1, false);  // the list shows it outstanding
        ASSERT_TRUE(vue) << c.quoi;
        Poste autre;
        autre.dm->StartTrans(false);
        // The lock is taken on the CREANCES row even where the settling statement touches only the
        // receipt lines, because that row is where the cancellation has to wait.
        ASSERT_TRUE(qor::db::Exists(autre.dm->MyConnection(), QStringLiteral("SELECT 1 FROM CREANCES WHERE CREANCE_ID = %1 FOR UPDATE").arg(id)));
        qor::db::Run(autre.dm->MyConnection(), QString::fromUtf8(c.reglement).arg(id));
        // -1 while the call has not returned, 0 when nothing was cancelled, 1 when it was. Atomic
        // because this thread reads it while the other may be writing it.
        std::atomic<int> annulee{-1};
        std::thread t([&] {
            try {
                annulee = dm.AnnulerCreance(id, vue->versionId) ? 1 : 0;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.quoi << ": " << e.what();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Still -1 after 400 ms: the call is waiting. This is an EXPECT and not an ASSERT, since
        // returning here with the thread still running would end the process.
        EXPECT_EQ(annulee, -1) << c.quoi << ": la suppression n'a pas attendu";
        autre.dm->CommitTrans();
        t.join();
        // Once the lock is released the cancellation reads the settled state and gives up,
        // although the version it was given is still the current one.
        EXPECT_EQ(annulee, 0) << c.quoi;
        // One version only, neither archived nor cancelled.
        EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NO_VERSION, ARCHIVE, ANNULEE)) FROM VERSIONS_CREANCES "
                                       "WHERE CREANCE_ID = %1").arg(id)),
                  "1NN")
            << c.quoi;
    }
}

// A pending receivable's account changes in place, without a new version.
TEST_F(Creances, PendingAccountChangesInPlace) {
    TdmCreances dm(*poste.dm, College());
    const auto id = dm.CreerCreance(Saisie(comptes));
    Sql(QStringLiteral("UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = %1").arg(id));
    // The account is cleared so that the first change has something to do; a pending receivable
    // can be without one.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET COMPTE_CG_ID = NULL WHERE CREANCE_ID = %1").arg(id));
    // The second argument separates the two lists: with 0 the pending receivable is found, with 1
    // it is not, even when settled ones are let in.
    auto c = dm.RechercheCreance(id, 0, false);
    ASSERT_TRUE(c);
    EXPECT_FALSE(dm.RechercheCreance(id, 1, true));
    EXPECT_TRUE(dm.ChangerCompteEnAttente(*c, comptes.frais));
    // Loaded again and given the account it already has, it reports that there was nothing to
    // change.
    EXPECT_FALSE(dm.ChangerCompteEnAttente(*dm.RechercheCreance(id, 0, false), comptes.frais));
    // The count and the account id run together: "1990001" is one version on account 990001.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COUNT(*), MAX(COMPTE_CG_ID)) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)),
              QStringLiteral("1%1").arg(comptes.frais));
}

// The list: live versions of non-pending receivables only, its filters, its order, the remaining
// amount shown and totalled over the whole result, read page by page.
TEST_F(Creances, ListFiltersOrderAndTotal) {
    TdmCreances dm(*poste.dm, College());
    SaisieCreance s = Saisie(comptes);
    std::vector<std::int64_t> ids;
    // References fall from "REF 4" to "REF 0" while amounts rise from 10 to 50, so a list sorted
    // by reference cannot be mistaken for one in creation order.
    for (int i = 0; i < 5; ++i) {
        s.reference = QStringLiteral("REF %1").arg(4 - i);
        s.montant = E(10 * (i + 1));
        ids.push_back(dm.CreerCreance(s));
    }
    // Still carries "REF 0" and 50 from the last turn of the loop; only origin, account and debtor
    // change.
    s.origine = QStringLiteral("3");
    s.compteId = comptes.frais;
    s.debiteur = QStringLiteral("ZOE");
    const auto reversement = dm.CreerCreance(s);
    // Each of the five is then given its own state: the first keeps 5 of 10 to come, the second is
    // settled at 20, and the next three are pending, at a zero total and cancelled. Only the first
    // two can still appear in the list.
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 5 WHERE CREANCE_ID = %1").arg(ids[0]));
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 20 WHERE CREANCE_ID = %1").arg(ids[1]));  // settled
    Sql(QStringLiteral("UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = %1").arg(ids[2]));
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET MONTANT_TOTAL = 0 WHERE CREANCE_ID = %1").arg(ids[3]));
    dm.AnnulerCreance(ids[4], dm.RechercheCreance(ids[4], 1, false)->versionId);
    const auto lire = [&](const qor::ledrin::receivables::FiltreListe& f) {
        // One row per page forces FetchAll to go through several pages, so the results cover the
        // paging as well.
        dm.qrGrilleVisu.SetPageSize(1);
        dm.CreancesGrilleVisu(f);
        dm.qrGrilleVisu.FetchAll();
        QStringList l;
        for (dm.qrGrilleVisu.First(); !dm.qrGrilleVisu.Eof(); dm.qrGrilleVisu.Next())
            l << dm.qrGrilleVisu.FieldByName(QStringLiteral("REFERENCE")).AsString() + QLatin1Char('/') +
                     dm.qrGrilleVisu.FieldByName(QStringLiteral("ORIGINE")).DisplayText() + QLatin1Char('/') +
                     dm.qrGrilleVisu.FieldByName(QStringLiteral("MONTANT_REALISE")).DisplayText();
        return l;
    };
    qor::ledrin::receivables::FiltreListe f;
    f.tri = 2;
    // The text shown for MONTANT_REALISE is what remains, not what was realised: 10 - 5 = 5 for
    // "REF 4", and the full 50 for "REF 0".
    EXPECT_EQ(lire(f), (QStringList{"REF 0/Rev./" + qor::MontantToStr(E(50)), "REF 4/Recette/" + qor::MontantToStr(E(5))}));
    // 50 + 5, the sum of the remaining amounts in the list just read.
    EXPECT_EQ(dm.TotalAResteRealiser(), E(55));
    f.soldees = true;
    // Letting settled ones in adds "REF 3" only; the pending, zero and cancelled ones stay out.
    // Origin "2" then drops ZOE's receivable and leaves two.
    EXPECT_EQ(lire(f).size(), 3);
    f.origine = QStringLiteral("2");
    EXPECT_EQ(lire(f).size(), 2);
    f = {};
    f.compteId = comptes.frais;
    EXPECT_EQ(lire(f).size(), 1);
    f = {};
    f.debiteur = QStringLiteral("ZOE");
    EXPECT_EQ(lire(f).size(), 1);
    f = {};
    // The user's establishments limit the list on their own: the agency has no receivable here, so
    // nothing is left.
    f.etablissementsUtilisateur = {QString::fromLatin1(kAgence)};
    EXPECT_TRUE(lire(f).isEmpty());
    // An origin PARAMETRES does not list hides its receivables.
    Sql(QStringLiteral("DELETE FROM PARAMETRES WHERE PAR_TYPE = 'ORIGINE' AND PAR_CODE = '3'"));
    f = {};
    // With origin "3" no longer listed, ZOE's receivable disappears and only "REF 4" remains
    // outstanding.
    EXPECT_EQ(lire(f).size(), 1);
    // Put back by hand, because PreparerBase does not rebuild PARAMETRES and later tests need this
    // origin.
    Sql(QString::fromUtf8("INSERT INTO PARAMETRES (PAR_TYPE, PAR_CODE, PAR_VALEUR) VALUES ('ORIGINE', '3', 'Reversement')"));
    EXPECT_EQ(dm.ListeDebiteurs({}), (QStringList{"MAIRIE", "ZOE"}));
    EXPECT_EQ(dm.ListeComptesVisu(QString::fromLatin1(kCollege)).size(), 2u);
    EXPECT_GT(reversement, 0);
}

namespace {

// Returns what the tool wrote on its standard output. simplified() turns line breaks and runs of
// blanks into single blanks, so the expected texts do not depend on column spacing. Standard error
// and the exit code are not returned.
QString sortie(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

}  // namespace

// The report "CREANCES EN COURS" read back by pdftotext, with its totals; the extraction "LISTE DES
// CREANCES" read back by xmllint.
TEST_F(Creances, PrintAndExtractionReadBackByIndependentTools) {
    // Qt allows one application object per process, so one already there is kept.
    if (!qApp) {
        // The report lays its texts out with the application's fonts.
        static int argc = 1;
        static char nom[] = "test_receivables";
        static char* argv[] = {nom, nullptr};
        // Not deleted, so it lasts until the process ends. QGuiApplication keeps a reference to
        // argc and uses argv throughout its life, which is why both are static.
        new QGuiApplication(argc, argv);
    }
    TdmCreances dm(*poste.dm, College());
    SaisieCreance s = Saisie(comptes);
    dm.CreerCreance(s);
    s.montant = E(30);
    s.reference = QStringLiteral("PHOTOCOPIES");
    const auto id = dm.CreerCreance(s);
    // Of the second receivable 20 is left, so the report has to total 100 + 30 = 130 for the
    // amounts and 100 + 20 = 120 for what remains.
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 10 WHERE CREANCE_ID = %1").arg(id));
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance 1')"));
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION) "
                       "VALUES (990990, %1, 1, '2018-05-02')").arg(id));
    qor::ledrin::receivables::FiltreListe f;
    // Opens `qrImpression`, which the report reads; it has to succeed before the dataset is
    // dereferenced below.
    ASSERT_TRUE(dm.ImpressionCreances(f));
    QTemporaryDir dossier;
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("Paris");
    entete.exercice = 2018;
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = qor::ledrin::receivables::CreerEtatCreances(*dm.qrImpression, entete, false);
    const QString pdf = dossier.path() + QStringLiteral("/creances.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    // The layout option keeps the cells of a printed line together in the text, and "-" sends the
    // result to standard output.
    const QString texte = sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Both totals appear in each footer, after the establishment code in the first. The expected
    // date comes from the edition inserted above, 2018-05-02, shown day first.
    for (const char* attendu : {"CREANCES EN COURS", "TOTAL ETABLISSEMENT 0750002B 130.00 120.00",
                                "TOTAL GENERAL 130.00 120.00", "18CB200000020 30.00 PHOTOCOPIES", "Relance 1 02/05/2018"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains(QString::fromUtf8("Sélection avancée")));
    // An advanced selection prints its conditions under the title.
    {
        // A second report over the same open dataset, so the rows have to be readable again from
        // the start. The conditions are only printed: the totals stay at 130 and 120, as the text
        // filters nothing.
        auto avancee = qor::ledrin::receivables::CreerEtatCreances(*dm.qrImpression, entete, false,
                                                                    QString::fromUtf8("Référence : Égal à PHOTOCOPIES"));
        const QString pdfAvancee = dossier.path() + QStringLiteral("/avancee.pdf");
        qor::report::writePdf(*avancee->render(), pdfAvancee);
        const QString t = sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfAvancee, QStringLiteral("-")});
        EXPECT_TRUE(t.contains(QString::fromUtf8("Sélection avancée : Référence : Égal à PHOTOCOPIES"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8("TOTAL GENERAL 130.00 120.00"))) << t.toStdString();
    }

    const QString xml = dossier.path() + QStringLiteral("/creances.xml");
    dm.ExtractionExecute(xml);
    // xmllint writes nothing to standard output with --noout, so this compares with an empty text.
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml}), QString());
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(//PARAMETRES/EXTRACTION)"), xml}),
              "LISTE DES CREANCES");
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//CREANCE)"), xml}), "2");
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(//PARAMETRES/AGENCE)"), xml}),
              QString::fromLatin1(kAgence));
    // The amount extracted is the initial 30, not the 20 that remain.
    EXPECT_EQ(sortie(QStringLiteral("xmllint"),
                     {QStringLiteral("--xpath"), QStringLiteral("string(//CREANCE[REFERENCE='PHOTOCOPIES']/MONTANT_INITIAL_ECHEANCE)"), xml}),
              "30.00");
    const QString table = dossier.path() + QStringLiteral("/creances.dbf");
    dm.ExtractionDbfExecute(table);
    // Read back with a separate DBF reader. MONTANTG holds what remains and MONTANTE the initial
    // amount: 20.0 and 30.0 for the second receivable. The first has no reminder, so its row ends
    // blank and the next one follows directly once the blanks are reduced.
    EXPECT_EQ(sortie(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import dbfread,sys\n"
                                     "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                     " print(r['EXERCICE'], r['NUMERO'], r['MONTANTG'], r['MONTANTE'], r['RELANCE'])"),
                      table}),
              QString::fromUtf8("2018 18CB200000010 100.0 100.0 2018 18CB200000020 20.0 30.0 Relance 1 02/05/2018"));
    // A file that cannot be written leaves nothing.
    EXPECT_THROW(dm.ExtractionExecute(dossier.path() + QStringLiteral("/absent/creances.xml")), std::exception);
    // The folder does not exist, so the extraction has to fail without leaving a partial file.
    EXPECT_FALSE(QFile::exists(dossier.path() + QStringLiteral("/absent/creances.xml")));
}

// The reminder and litigation history: in date order, none for a cancelled receivable.
TEST_F(Creances, ReminderHistoryInDateOrder) {
    TdmCreances dm(*poste.dm, College());
    const auto id = dm.CreerCreance(Saisie(comptes));
    qor::ledrin::receivables::TdmRelancesContentieux h(*poste.dm);
    // A live receivable without any edited step gives an empty list, not an error.
    EXPECT_TRUE(h.RelanceContentieux(id).empty());
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance 1'), "
                       "(3, 'Envoi avis')"));
    // A step is recorded once per receivable: the later step, dated earlier, comes first.
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION) "
                       "VALUES (990991, %1, 1, '2018-06-10'), (990992, %1, 3, '2018-05-02')").arg(id));
    const auto l = h.RelanceContentieux(id);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].dateEdition, QDate(2018, 5, 2));
    EXPECT_EQ(l[1].dateEdition, QDate(2018, 6, 10));
    // Compared with the label in the base rather than a literal, since INSERT IGNORE may have kept
    // a label already there for step 3.
    EXPECT_EQ(Texte(QStringLiteral("SELECT LIBELLE FROM ETAPES_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = 3")), l[0].etape);
    EXPECT_EQ(l[1].etape, "Relance 1");
    // The entry has no delay, so the due date falls back on the receivable's own date, the working
    // date of 15 June.
    EXPECT_EQ(l[0].dateEcheance, QDate(2018, 6, 15));
    dm.AnnulerCreance(id, dm.RechercheCreance(id, 1, false)->versionId);
    // The steps are still recorded, but the current version is now the cancelled one, which the
    // query leaves out.
    EXPECT_TRUE(h.RelanceContentieux(id).empty());
}

// The advanced selection of the list: each criterion's condition reaches the server with its value
// bound (a quote in a typed reference included), and the direct-debit criterion and column know a
// pupil's receivable whose debtor pays by direct debit since before the receivable's date.
TEST_F(Creances, AdvancedSelectionFiltersWithBoundValuesAndKnowsDirectDebits) {
    using qor::ConditionList;
    using qor::objConditionSelection;
    TdmCreances dm(*poste.dm, College());
    // Sets up the criteria for the college's user before any condition is used; the value lists at
    // the end come from the same criteria.
    dm.DefinirCriteres({QString::fromLatin1(kCollege)});
    SaisieCreance s = Saisie(comptes);
    s.reference = QStringLiteral("L'ATELIER");
    dm.CreerCreance(s);
    s.reference = QStringLiteral("CANTINE");
    s.debiteur = QStringLiteral("DUPONT");
    s.montant = E(40);
    dm.CreerCreance(s);
    s.debiteur = QStringLiteral("MARTIN");
    s.montant = E(60);
    s.compteId = comptes.frais;
    s.reference = QStringLiteral("PENSION T2");
    const auto preleve = dm.CreerCreance(s);
    s.reference = QStringLiteral("PENSION T1");
    const auto avant = dm.CreerCreance(s);
    // Same pupil, same debtor, two dates: the debtor's direct debit starts on 1 January 2018, so
    // the receivable of 1 March counts as debited and the one of 1 October 2017 does not.
    Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '1', NUMERO_ELEVE = '00012', DATE_CREANCE = '2018-03-01' "
                       "WHERE CREANCE_ID = %1").arg(preleve));
    Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '1', NUMERO_ELEVE = '00012', DATE_CREANCE = '2017-10-01' "
                       "WHERE CREANCE_ID = %1").arg(avant));
    // PreparerBase does not clear pupils or debtors, so rows from an earlier run are removed here,
    // the pupil first because it points at the debtor.
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID = 990012"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID = 990012"));
    Sql(QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER, DEBUT_PRELEV) "
                       "VALUES (990012, '%1', 'MARTIN', 'O', '2018-01-01')").arg(QString::fromLatin1(kCollege)));
    Sql(QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID) "
                       "VALUES (990012, '%1', '00012', 'MARTIN', 990012)").arg(QString::fromLatin1(kCollege)));

    // Gives each row as its reference, a slash and the direct-debit text, which is "Oui" or empty.
    // Sorted by reference, so the expected lists can be compared as one string.
    const auto lire = [&](const ConditionList& conditions) {
        qor::ledrin::receivables::FiltreListe f;
        f.tri = 2;
        f.conditions = conditions;
        dm.CreancesGrilleVisu(f);
        dm.qrGrilleVisu.FetchAll();
        QStringList l;
        for (dm.qrGrilleVisu.First(); !dm.qrGrilleVisu.Eof(); dm.qrGrilleVisu.Next())
            l << dm.qrGrilleVisu.FieldByName(QStringLiteral("REFERENCE")).AsString() +
                     dm.qrGrilleVisu.FieldByName(QStringLiteral("OK_POUR_PRELEVER")).DisplayText().prepend(QLatin1Char('/'));
        return l.join(QLatin1Char(' '));
    };
    const auto c = [](int critere, int op, const char* v1 = "", const char* v2 = "") {
        objConditionSelection o;
        o.critere = critere;
        o.operateur = op;
        o.valeur1 = QString::fromUtf8(v1);
        o.valeur2 = QString::fromUtf8(v2);
        return o;
    };
    // These are positions in the list returned by Criteres(), as the lookup further down shows, so
    // they have to follow its order.
    enum { Reference = 3, Debiteur = 5, Montant = 6, Prelevement = 8, DateCreance = 9, Origine = 2 };
    // Some cases test how text is matched: "l'atelier" finds the capitals, and "%" is an ordinary
    // character, found in no reference. "MA" begins both MAIRIE and MARTIN, but MARTIN's
    // receivables are pupils' ones, so excluding that origin leaves L'ATELIER alone. The range
    // from 30 to 50 keeps only the 40.
    const struct {
        ConditionList conditions;
        const char* attendu;
    } cas[] = {
        {{}, "CANTINE/ L'ATELIER/ PENSION T1/ PENSION T2/Oui"},
        {{c(Reference, qor::opEgal, "l'atelier")}, "L'ATELIER/"},
        {{c(Reference, qor::opAvecCaracteres, "%")}, ""},
        {{c(Montant, qor::opComprisEntre, "30", "50")}, "CANTINE/"},
        {{c(Prelevement, qor::opOui)}, "PENSION T2/Oui"},
        {{c(Prelevement, qor::opNon)}, "CANTINE/ L'ATELIER/ PENSION T1/"},
        {{c(DateCreance, qor::opJusqua, "2017-12-31")}, "PENSION T1/"},
        {{c(Origine, qor::opEgal, "Elève"), c(Debiteur, qor::opCommencePar, "mar")}, "PENSION T1/ PENSION T2/Oui"},
        {{c(Origine, qor::opDifferent, "Elève"), c(Debiteur, qor::opCommencePar, "MA")}, "L'ATELIER/"},
    };
    for (const auto& k : cas) EXPECT_EQ(lire(k.conditions), QString::fromUtf8(k.attendu)) << k.attendu;

    // The value lists keep to the user's establishments.
    const auto premiereColonne = [&](int critere) {
        // Runs the criterion's own query for its values, as it stands, and keeps the first column.
        // The position goes through at(), so one beyond the list throws.
        qor::db::Query q(&Connexion(), dm.Criteres().at(static_cast<std::size_t>(critere)).requeteValeurs);
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
        return l;
    };
    EXPECT_EQ(premiereColonne(Reference), (QStringList{"CANTINE", "L'ATELIER", "PENSION T1", "PENSION T2"}));
    EXPECT_EQ(premiereColonne(0), QStringList{QString::fromLatin1(kCollege)});
    // The criteria are replaced for other establishments. The second code holds quotes and has to
    // be taken as plain text: as such it matches no establishment, and the lists come back empty.
    dm.DefinirCriteres({QString::fromLatin1(kAgence), QStringLiteral("X' OR '1'='1")});
    EXPECT_EQ(premiereColonne(Reference), QStringList{});
    EXPECT_EQ(premiereColonne(Debiteur), QStringList{});
}
