// The handover parameters against the real server: the checks in their order as a table (each
// refusal with its message and nothing stored), the years, the situation codes, the printed flags
// each change sends back to "N", read-only access, and two users declaring one establishment's
// handover at once (the second refused).
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/handover_parameters.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// Fixture for the parameters' tests. They follow the dialog's course: Charger reads the present
// state, the test changes an entry, and Enregistrer receives both, so that it can check the entry
// and also notice what has changed since the loading.
class Parametres : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    // A declaration every check accepts, on the working date 15/06/2018.
    static SaisiePassation Valide() {
        // The optional years, apart from the academy's, and the last order and slip numbers are
        // left empty, which the checks accept.
        SaisiePassation s;
        s.motif = QLatin1Char('C');
        s.dateRemise = QDate(2018, 6, 20);
        s.heure = QStringLiteral("9");
        s.minute = QStringLiteral("30");
        // Both dates equal the handover's, the latest the checks allow: one day more is refused.
        s.dateJustifInventaire = s.dateDevCptTitres = QDate(2018, 6, 20);
        s.comptableEntrant = QStringLiteral("MME ENTRANTE");
        s.gradeEntrant = QStringLiteral("AAE");
        s.gradeSortant = QStringLiteral("APAE");
        s.gestionnaire = QStringLiteral("M. GESTION");
        s.representant = QStringLiteral("M. TPG");
        s.noAfcm = QStringLiteral("A-123");
        s.dateAfcm = QDate(2018, 1, 10);
        s.garantieAfcm = Currency::fromUnits(15000);
        s.anneeAcademie = QStringLiteral("2016");
        return s;
    }
    // Puts into one string the handovers, the agency's fields and the college's manager, the three
    // tables a save writes to. Comparing it before and after shows in one go that a refusal stored
    // nothing.
    std::string Etat() {
        // COALESCE is needed twice over: CONCAT_WS skips NULL values, which would shift the fields
        // after them, and GROUP_CONCAT gives NULL when there is no handover. A NULL column shows
        // as '-', so it can be told from 'N'.
        return Texte("SELECT CONCAT_WS('|', (SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(',', ETABLISSEMENT_ID, MOTIF, "
                     "DATE_REMISE_SERVICE, COMPTABLE_ENTRANT, COALESCE(ANNEE_ACADEMIE, '-'), COALESCE(ANNEE_JUGE, '-'), "
                     "COALESCE(BALANCE_GENERALE, '-'), COALESCE(BALANCE_INACTIVE, '-'), COALESCE(INVENTAIRE, '-'), "
                     "COALESCE(PV_CAISSE, '-'), COALESCE(CONCORDANCE, '-'), PV_REMISE) ORDER BY PASSATION_ID), '') FROM "
                     "PASSATIONS), (SELECT CONCAT_WS(',', COALESCE(REPRESENTANT_TPG, '-'), INSCRIT_AFCM, "
                     "COALESCE(NO_AFCM, '-'), COALESCE(GARANTIE_AFCM, '-')) FROM AGENCES WHERE AGENCE_ID = '0750001A'), "
                     "(SELECT COALESCE(GESTIONNAIRE, '-') FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'))")
            .toStdString();
    }
    Poste poste;
};

// The checks are a plain function of the entry and its context, so this test needs neither the
// fixture nor a database.
TEST(ControlesPassation, EachCheckInItsOrder) {
    // The context holds the working date and the exercise, then three flags. As the calls further
    // down show, they stand for SEPA in force, the establishment being the agency, and online
    // receipts pending.
    const ContexteControlePassation c{QDate(2018, 6, 15), 2018, false, false, false};
    struct Cas {
        const char* nom;
        std::function<void(SaisiePassation&)> changer;
        int message;
        ChampPassation champ;
    };
    // Gives a fresh accepted entry each time, so that a case carries its own fault and not those
    // of the cases before it.
    const auto valide = [] {
        SaisiePassation s;
        s.motif = QLatin1Char('C');
        s.dateRemise = s.dateJustifInventaire = s.dateDevCptTitres = QDate(2018, 6, 20);
        s.heure = QStringLiteral("9");
        s.minute = QStringLiteral("30");
        s.comptableEntrant = QStringLiteral("E");
        s.gradeSortant = QStringLiteral("G");
        s.gestionnaire = QStringLiteral("M");
        s.representant = QStringLiteral("R");
        s.noAfcm = QStringLiteral("1");
        s.dateAfcm = QDate(2018, 1, 1);
        return s;
    };
    using S = SaisiePassation;
    // The values sit just past the limits: hour 24, minute 60, a handover the day before the
    // working date, an inventory the day after the handover. The last numbers go in pairs, the
    // order at an even index and its slip at the next. Slip 4 for mandate 3 is refused, and so is
    // slip 1 at index 7 with nothing at index 6. Order 12 at index 4 without a slip has a message
    // of its own, and the field reported is the missing slip.
    const Cas cas[] = {
        {"hour empty", [](S& s) { s.heure = QStringLiteral(" "); }, 462, ChampPassation::Heure},
        {"minute empty", [](S& s) { s.minute.clear(); }, 462, ChampPassation::Minute},
        {"hour 24", [](S& s) { s.heure = QStringLiteral("24"); }, 484, ChampPassation::Heure},
        {"minute 60", [](S& s) { s.minute = QStringLiteral("60"); }, 484, ChampPassation::Minute},
        {"incoming empty", [](S& s) { s.comptableEntrant.clear(); }, 456, ChampPassation::ComptableEntrant},
        {"outgoing grade, C", [](S& s) { s.gradeSortant.clear(); }, 463, ChampPassation::GradeSortant},
        {"manager, A", [](S& s) { s.motif = QLatin1Char('A'); s.gestionnaire.clear(); }, 458, ChampPassation::Gestionnaire},
        {"representative", [](S& s) { s.representant.clear(); }, 459, ChampPassation::Representant},
        {"A.F.C.M. number", [](S& s) { s.noAfcm.clear(); }, 481, ChampPassation::NoAfcm},
        {"handover before the working date", [](S& s) { s.dateRemise = QDate(2018, 6, 14); }, 465, ChampPassation::DateRemise},
        {"inventory after the handover", [](S& s) { s.dateJustifInventaire = QDate(2018, 6, 21); }, 466,
         ChampPassation::DateJustifInventaire},
        {"titles after the handover", [](S& s) { s.dateDevCptTitres = QDate(2018, 6, 21); }, 467,
         ChampPassation::DateDevCptTitres},
        {"A.F.C.M. after the working date", [](S& s) { s.dateAfcm = QDate(2018, 6, 16); }, 468, ChampPassation::DateAfcm},
        {"year 0", [](S& s) { s.anneeAcademie = QStringLiteral("0"); }, 487, ChampPassation::AnneeAcademie},
        {"year 1899", [](S& s) { s.anneeCollectivite = QStringLiteral("1899"); }, 487, ChampPassation::AnneeCollectivite},
        {"year 20x8", [](S& s) { s.anneeJuge = QStringLiteral("20x8"); }, 487, ChampPassation::AnneeJuge},
        {"year after the exercise", [](S& s) { s.anneeJuge = QStringLiteral("2019"); }, 475, ChampPassation::AnneeJuge},
        {"slip above its mandate", [](S& s) { s.derniers[0] = QStringLiteral("3"); s.derniers[1] = QStringLiteral("4"); }, 683,
         ChampPassation::DernierBordMandat},
        {"slip without order", [](S& s) { s.derniers[7] = QStringLiteral("1"); }, 683, ChampPassation::DernierBordAnnulRec},
        {"order without slip", [](S& s) { s.derniers[4] = QStringLiteral("12"); }, 684, ChampPassation::DernierBordRecette},
    };
    for (const Cas& k : cas) {
        SaisiePassation s = valide();
        k.changer(s);
        const auto r = ControlerSaisiePassation(s, c);
        ASSERT_TRUE(r) << k.nom;
        EXPECT_EQ(r->message, k.message) << k.nom;
        // Several fields share one message, such as 462 for the hour and the minute, so the
        // message alone would not show which check refused.
        EXPECT_EQ(r->champ, k.champ) << k.nom;
    }
    // The unchanged entry passes, which proves that each refusal above came from the one change
    // made.
    EXPECT_FALSE(ControlerSaisiePassation(valide(), c));
    // The outgoing grade and the manager are not asked of an opening; the manager not of the agency.
    SaisiePassation o = valide();
    o.motif = QLatin1Char('O');
    o.gradeSortant.clear();
    o.gestionnaire.clear();
    EXPECT_FALSE(ControlerSaisiePassation(o, c));
    SaisiePassation a = valide();
    a.gestionnaire.clear();
    EXPECT_FALSE(ControlerSaisiePassation(a, {QDate(2018, 6, 15), 2018, false, true, false}));
    // The DFIP's representative under SEPA; the change of map with online receipts pending.
    SaisiePassation r = valide();
    r.representant.clear();
    // The same empty field gave message 459 without SEPA: the context changes the wording, not the
    // rule.
    EXPECT_EQ(ControlerSaisiePassation(r, {QDate(2018, 6, 15), 2018, true, false, false})->message, 536);
    SaisiePassation m = valide();
    m.motif = QLatin1Char('A');
    EXPECT_EQ(ControlerSaisiePassation(m, {QDate(2018, 6, 15), 2018, false, false, true})->message, 891);
    // The same change of map passes once no online receipt is pending.
    EXPECT_FALSE(ControlerSaisiePassation(m, c));
    // "0000" and an empty year pass.
    SaisiePassation z = valide();
    // The text counts and not just its value: "0000" is accepted here, although "0" was refused in
    // the table above.
    z.anneeAcademie = QStringLiteral("0000");
    z.anneeJuge.clear();
    EXPECT_FALSE(ControlerSaisiePassation(z, c));
    EXPECT_EQ(OngletDuChamp(ChampPassation::AnneeJuge), OngletPassation::Autres);
    EXPECT_EQ(OngletDuChamp(ChampPassation::Representant), OngletPassation::General);
}

TEST_F(Parametres, ARefusalStoresNothing) {
    TdmParamPassation dm(*poste.dm, College());
    const std::string avant = Etat();
    SaisiePassation s = Valide();
    s.anneeJuge = QStringLiteral("1899");
    const auto r = dm.Enregistrer(dm.Charger(), s);
    EXPECT_FALSE(r.enregistre);
    ASSERT_TRUE(r.refus);
    // The refusal carries the message of the same check as the table above: the save runs these
    // checks itself before it writes.
    EXPECT_EQ(r.refus->message, 487);
    EXPECT_EQ(Etat(), avant);
}

TEST_F(Parametres, ChangeOfMapRefusedWhileOnlineReceiptsWait) {
    // Clears the receipts of the college first, so that the one inserted next is the only one that
    // can cause the refusal.
    Sql("DELETE FROM ENCAISSEMENTS_TP WHERE ETAB_ID = 2");
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, MONTANT, ETAT) VALUES (990001, 2, 1, 10, 'A')");
    TdmParamPassation dm(*poste.dm, College());
    SaisiePassation s = Valide();
    s.motif = QLatin1Char('A');
    const auto r = dm.Enregistrer(dm.Charger(), s);
    // Deleted before the assertions, because a failed ASSERT leaves the test at once and the
    // receipt would remain for later ones.
    Sql("DELETE FROM ENCAISSEMENTS_TP WHERE ENCAISSEMENT_TP_ID = 990001");
    ASSERT_TRUE(r.refus);
    EXPECT_EQ(r.refus->message, 891);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PASSATIONS"), 0);
}

TEST_F(Parametres, ADeclarationIsStoredWithItsYearsAndAgency) {
    TdmParamPassation dm(*poste.dm, College());
    const ChargementPassation c = dm.Charger();
    // -1 means that no handover is under way. The loading then proposes the working date as the
    // handover date.
    EXPECT_EQ(c.situation, -1);
    EXPECT_EQ(c.saisie.dateRemise, QDate(2018, 6, 15));
    SaisiePassation s = Valide();
    s.anneeAcademie = QStringLiteral("0000");
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    // Hour "9" and minute "30" are stored as 09:30:00. The year "0000" becomes 0, while the empty
    // year stays NULL and shows as '-'. The document flags start at 'N', that is, to be printed.
    // The representative and registration go to the agency's row, the manager to the college's.
    EXPECT_EQ(Etat(), "0750002B,C,2018-06-20 09:30:00,MME ENTRANTE,0,-,N,N,N,N,N,N|M. TPG,O,A-123,15000.0000|M. GESTION");
    const ChargementPassation relu = dm.Charger();
    EXPECT_EQ(relu.situation, 31);
    // The hour is read back without a leading zero.
    EXPECT_EQ(relu.saisie.heure, "9");
    EXPECT_EQ(relu.saisie.minute, "30");
    EXPECT_EQ(relu.saisie.anneeAcademie, "0");
    EXPECT_EQ(relu.saisie.comptableEntrant, "MME ENTRANTE");
}

TEST_F(Parametres, AnOpeningAsksOnlyForItsMinutes) {
    TdmParamPassation dm(*poste.dm, College());
    SaisiePassation s = Valide();
    // With this reason the documents are stored as NULL, not asked for, instead of 'N', still to
    // print. The minutes alone get 'N'.
    s.motif = QLatin1Char('O');
    ASSERT_TRUE(dm.Enregistrer(dm.Charger(), s).enregistre);
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', COALESCE(BALANCE_GENERALE, '-'), COALESCE(CONCORDANCE, '-'), PV_REMISE) FROM "
                    "PASSATIONS"),
              "-,-,N");
}

TEST_F(Parametres, SituationCodes) {
    struct Cas {
        const char* nom;
        const char* lignes;  // (id, establishment, reason, validated) rows with PASS_GRP_TERM 'N'
        int attendu;
    };
    // In these cases the units follow the reason: 0 for 'O', 1 for 'C', 2 for 'A'. The tens are 3
    // when the single handover is ours, 1 when ours is unvalidated among several, and 2 when there
    // is none of ours or ours is validated. Thus the college's unvalidated 'A' beside the agency's
    // 'C' gives 12, and once validated 22.
    const Cas cas[] = {
        {"none", "", -1},
        {"one, ours, opening", "(1, '0750002B', 'O', 'N')", 30},
        {"one, ours, change of accountant", "(1, '0750002B', 'C', 'N')", 31},
        {"one, another's, change of map", "(1, '0750001A', 'A', 'N')", 22},
        {"several, none ours", "(1, '0750001A', 'C', 'N'), (2, '0750003S', 'A', 'N')", 21},
        {"several, ours validated", "(1, '0750001A', 'C', 'N'), (2, '0750002B', 'A', 'O')", 22},
        {"several, ours unvalidated", "(1, '0750001A', 'C', 'N'), (2, '0750002B', 'A', 'N')", 12},
        {"several, ours opening", "(1, '0750001A', 'C', 'N'), (2, '0750002B', 'O', 'N')", 10},
    };
    TdmParamPassation dm(*poste.dm, College());
    for (const Cas& c : cas) {
        Sql("DELETE FROM PASSATIONS");
        // The first case has no rows, and an INSERT without values would be a syntax error.
        if (*c.lignes)
            Sql(QStringLiteral("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE) VALUES ") +
                QString::fromLatin1(c.lignes));
        Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE, PASS_GRP_TERM) VALUES "
            "(99, '0750002B', 'A', 'O', 'O')");  // a closed one counts for nothing
        EXPECT_EQ(dm.isPassationEnCours(), c.attendu) << c.nom;
    }
}

TEST_F(Parametres, AMemberSeesTheAgencysChangeOfAccountantProposedAndLocked) {
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, COMPTABLE_ENTRANT, "
        "GRADE_ENTRANT, GRADE_SORTANT) VALUES (1, '0750001A', 'C', '2018-06-22 14:05:00', 'MME X', 'AAE', 'APAE')");
    TdmParamPassation dm(*poste.dm, College());
    const ChargementPassation c = dm.Charger();
    // One handover, another establishment's, for a change of accountant: 2 for the tens and 1 for
    // the units.
    EXPECT_EQ(c.situation, 21);
    EXPECT_TRUE(c.motifVerrouille);
    EXPECT_EQ(c.saisie.motif, QLatin1Char('C'));
    EXPECT_EQ(c.saisie.dateRemise, QDate(2018, 6, 22));
    EXPECT_EQ(c.saisie.heure, "14");
    // The minute keeps its two digits.
    EXPECT_EQ(c.saisie.minute, "05");
    EXPECT_EQ(c.saisie.comptableEntrant, "MME X");
    // The values are a proposal copied from the agency's handover. The member has no row of its
    // own yet, so the identifier stays 0.
    EXPECT_EQ(c.passationId, 0);
}

TEST_F(Parametres, FlagsSentBackByEachChange) {
    struct Cas {
        const char* nom;
        std::function<void(SaisiePassation&)> changer;
        const char* flags;  // BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, CONCORDANCE, PV_REMISE, dev EDITE
    };
    using S = SaisiePassation;
    // A save always sends the minutes back, even with nothing changed: in "OOOOONO" the sixth
    // letter is PV_REMISE. A new date or time also sends back the balances, the inventory, the
    // cash minutes and the developments, but not the concordance. A new incoming accountant or
    // representative sends back the two balances.
    const Cas cas[] = {
        {"same again", [](S&) {}, "OOOOONO"},
        {"handover date", [](S& s) { s.dateRemise = QDate(2018, 6, 21); }, "NNNNONN"},
        {"handover hour", [](S& s) { s.minute = QStringLiteral("31"); }, "NNNNONN"},
        {"incoming accountant", [](S& s) { s.comptableEntrant = QStringLiteral("AUTRE"); }, "NNOOONO"},
        {"representative", [](S& s) { s.representant = QStringLiteral("AUTRE"); }, "NNOOONO"},
    };
    for (const Cas& c : cas) {
        PreparerBase();
        TdmParamPassation dm(*poste.dm, College());
        ASSERT_TRUE(dm.Enregistrer(dm.Charger(), Valide()).enregistre);
        // The first save leaves the flags at 'N'. They are set to 'O' here so that each one sent
        // back can be seen.
        Sql("UPDATE PASSATIONS SET BALANCE_GENERALE = 'O', BALANCE_INACTIVE = 'O', INVENTAIRE = 'O', PV_CAISSE = 'O', "
            "CONCORDANCE = 'O', PV_REMISE = 'O'");
        Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE) VALUES (1, %1, 'O')")
                .arg(Compte(kCollege, 4)));
        SaisiePassation s = Valide();
        c.changer(s);
        // Loaded again because the updates above changed the handover behind the service's back,
        // and a save based on an older loading is refused.
        ASSERT_TRUE(dm.Enregistrer(dm.Charger(), s).enregistre) << c.nom;
        EXPECT_EQ(Texte("SELECT CONCAT(BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, CONCORDANCE, PV_REMISE, "
                        "(SELECT EDITE FROM DEVELOPPEMENTS)) FROM PASSATIONS"),
                  QString::fromLatin1(c.flags))
            << c.nom;
        // Saving a handover that exists updates its row and does not add a second one.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PASSATIONS"), 1) << c.nom;
    }
}

TEST_F(Parametres, ReadOnlyChangesNothing) {
    TdmParamPassation dm(*poste.dm, College());
    const std::string avant = Etat();
    const auto r = dm.Enregistrer(dm.Charger(), Valide(), true);
    EXPECT_FALSE(r.enregistre);
    // Read-only access is not a refusal by a check: nothing is stored, yet there is no message
    // either. A caller has to look at enregistre and not just at refus.
    EXPECT_FALSE(r.refus);
    EXPECT_EQ(Etat(), avant);
}

TEST_F(Parametres, WhatTheMenuCheckedIsCheckedAgainAtTheSave) {
    // Declared by another user after the dialog opened: the save refuses and stores nothing.
    struct Cas {
        const char* nom;
        const char* sql;
        int message;
    };
    const Cas cas[] = {
        {"the college's minutes validated, its group open",
         "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE) VALUES (7, '0750002B', 'C', 'O')", 519},
        {"another establishment's opening",
         "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (7, '0750003S', 'O')", 517},
        {"another establishment's change of map",
         "INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (7, '0750003S', 'A')", 522},
    };
    for (const Cas& c : cas) {
        Sql("DELETE FROM PASSATIONS");
        TdmParamPassation dm(*poste.dm, College());
        // Loaded before the row is inserted, as when the other user acts while the dialog is open.
        // The entry itself is valid, so the refusal can come only from the handover found at the
        // save.
        const ChargementPassation charge = dm.Charger();
        Sql(QString::fromUtf8(c.sql));
        const std::string avant = Etat();
        const ResultatPassation r = dm.Enregistrer(charge, Valide());
        EXPECT_FALSE(r.enregistre) << c.nom;
        ASSERT_TRUE(r.refus) << c.nom;
        EXPECT_EQ(r.refus->message, c.message) << c.nom;
        EXPECT_EQ(Etat(), avant) << c.nom;
    }
    Sql("DELETE FROM PASSATIONS");
}

TEST_F(Parametres, TwoUsersDeclaringOneEstablishmentsHandover) {
    Poste autre;
    TdmParamPassation a(*poste.dm, College());
    TdmParamPassation b(*autre.dm, College());
    // Both users load while no handover exists, so each believes it is declaring the first.
    const ChargementPassation ca = a.Charger();
    const ChargementPassation cb = b.Charger();
    ResultatPassation rb;
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    std::thread t;
    // A holds the establishment's lock: B's save waits for it, then finds A's handover.
    a.sonde = [&] {
        t = std::thread([&] {
            SaisiePassation s = Valide();
            s.comptableEntrant = QStringLiteral("B");
            rb = b.Enregistrer(cb, s);
        });
        // A's save continues only when B is seen waiting on its locking read of ETABLISSEMENTS.
        // That read comes before B stores anything, so B decides with A's handover in view.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("%ETABLISSEMENTS%FOR UPDATE")));
    };
    const ResultatPassation ra = a.Enregistrer(ca, Valide());
    // rb is written by the thread and may be read only after it has ended.
    t.join();
    EXPECT_TRUE(ra.enregistre);
    EXPECT_FALSE(rb.enregistre);
    ASSERT_TRUE(rb.refus);
    EXPECT_EQ(rb.refus->message, 240);
    // The name "B" would appear here beside the first if the second save had stored a row.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(COMPTABLE_ENTRANT) FROM PASSATIONS"), "MME ENTRANTE");
}

// Two workstations on the handover under way: what the second changed after the first opened its dialog
// (the handover, the manager or the agency) is not overwritten by the first's save.
TEST_F(Parametres, AChangeMadeElsewhereSinceTheDialogOpenedIsNotOverwritten) {
    TdmParamPassation dm(*poste.dm, College());
    ASSERT_TRUE(dm.Enregistrer(dm.Charger(), Valide()).enregistre);
    const struct {
        const char* nom;
        const char* ailleurs;
    } cas[] = {
        {"the handover", "UPDATE PASSATIONS SET COMPTABLE_ENTRANT = 'M. AUTRE'"},
        {"the manager", "UPDATE ETABLISSEMENTS SET GESTIONNAIRE = 'M. AUTRE' WHERE ETABLISSEMENT_ID = '0750002B'"},
        {"the agency", "UPDATE AGENCES SET REPRESENTANT_TPG = 'M. AUTRE'"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The loading has to come before the change made elsewhere: it is the older reading that
        // the save must recognise as out of date.
        const ChargementPassation charge = dm.Charger();
        Sql(QString::fromLatin1(c.ailleurs));
        const std::string avant = Etat();
        SaisiePassation s = charge.saisie;
        // Changes a field the other user did not touch. The save is still refused: it compares
        // what was loaded with what is stored and does not merge the two.
        s.gradeSortant = QStringLiteral("CHANGE");
        const ResultatPassation r = dm.Enregistrer(charge, s);
        EXPECT_FALSE(r.enregistre);
        ASSERT_TRUE(r.refus);
        EXPECT_EQ(r.refus->message, 240);
        EXPECT_EQ(Etat(), avant);
        // Loaded again, the change made elsewhere is seen and the save goes through.
        ASSERT_TRUE(dm.Enregistrer(dm.Charger(), s).enregistre);
    }
    Sql("DELETE FROM PASSATIONS");
}

}  // namespace
