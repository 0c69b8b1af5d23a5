// The reception of the authorisation: first receptions of each type, an update that adds the
// advances side, a closing, the means of payment by reference (cheques to cash on the treasury
// account, a deposit account without slips), the refusals (the set, its identity, its values, the
// cash office's state) that leave the base as it was, and two workstations receiving at once.
#include <QCryptographicHash>
#include <thread>

#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "support_jeux.h"
#include "vavuv/receptions/authorisation_reception.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// SHA-256 of a file as lower-case hexadecimal, the form in which the reception stores EMPREINTE.
// It also shows, taken before and after, that a reception left the zip unchanged.
QString empreinte(const QString& chemin) {
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// Shared ground of the tests. `jeu` is a set the base accepts, `zipper` puts a changed copy in
// `dossier`, `recevoir` runs the reception on it, and `etat` tells whether the base moved. The two
// folders are members, so a test starts with an empty `dossier` and does not meet the zip of
// another.
class Reception : public RegiesBase {
  protected:
    // The reception compares the set's SEPA letter with the base's, so a row of constants must
    // exist. IGNORE keeps a row that already has this key.
    static void SetUpTestSuite() {
        RegiesBase::SetUpTestSuite();
        Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    }
    void SetUp() override {
        RegiesBase::SetUp();
        // Temporary folders made from here on by Qt go under `temp`. The folders of the fixture
        // itself were created earlier, with the members, and are not affected.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // Takes the letter from the base instead of assuming it, so that the default set agrees
        // with it. A set that disagreed would be refused for that reason, hiding the cause a test
        // is looking for.
        sepa = Texte("SELECT SEPA FROM CONSTANTES LIMIT 1").trimmed().left(1);
        jeu.sepa = sepa == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("N");
    }
    // The cash office as the reception reads it; its number 0 as Torvane creates it.
    TVavuv regie() {
        // Completes the record with what earlier receptions stored. The type is 0 for receipts, 1
        // for advances and 2 for both; 3 stands for a cash office that has received nothing yet.
        // Call it again after a reception, as the record returned is not refreshed.
        TVavuv r = Regie();
        TdmRegies regies(*poste.dm, Contexte());
        const TypeHabilitation t = regies.selectTypeHabilVavuv(kRegie);
        r.typeHabilitation = t.recue ? t.type : 3;
        r.compteRecette = t.compteRecette;
        r.compteAvance = t.compteAvance;
        return r;
    }
    // The whole reception as the wizard runs it; the refusal's text, empty when received.
    QString recevoir(const QString& zipDossier, GenreReception* genre = nullptr, bool oui = true) {
        // Folds the possible outcomes into one text. A false from page 0 gives the list of means
        // still to be settled or, when that list is empty, "(question)" because the user said No.
        // An exception gives its message. An empty text therefore means that `Executer` finished.
        TdmAssistReceptHR dm(*poste.dm, Contexte(), regie(), QString());
        try {
            // `oui` is the user's answer to whatever page 0 asks; the question's own text is
            // ignored.
            if (!dm.ControlerPage0(zipDossier, [&](const QString&) { return oui; }))
                return dm.MoyensASolder().isEmpty() ? QStringLiteral("(question)") : dm.MoyensASolder();
            const GenreReception g = dm.Executer();
            if (genre) *genre = g;
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // `numero` changes the zip's name alone. The set inside keeps its `regnum`, so `zipper(j, 12)`
    // with the default set is a zip named R12 holding cash office 7.
    QString zipper(const Jeu& j, int numero = 7) { return Zipper(j, dossier.path(), NomZip(numero)); }
    // The cash office's state in one text, to compare before and after a refusal.
    static QString etat() {
        // Seven parts separated by bars: the cash office, its receipts and advances rows, its
        // means, its two lists of natures, and the number of receptions. After a first reception
        // of the default set it reads "7,365,N,RESTAURATION
        // SCOLAIRE|1|1|NUMO|INDETERO,REPASO|FOURNO|1", the final letter of each code being ACTIF.
        // CONCAT_WS skips NULL, so an empty list drops its part and moves the later ones up.
        return Texte(QStringLiteral(
                         "SELECT CONCAT_WS('|', (SELECT CONCAT_WS(',', NUMERO, COALESCE(DUREE, '-'), CLOTUREE, COALESCE(OBJET, '-')) "
                         "FROM REGIES WHERE VAVUV_ID = %1), (SELECT COUNT(*) FROM REGIES_RECETTES WHERE VAVUV_ID = %1), "
                         "(SELECT COUNT(*) FROM REGIES_AVANCES WHERE VAVUV_ID = %1), "
                         "(SELECT GROUP_CONCAT(CONCAT(CODE, ACTIF) ORDER BY CODE) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1), "
                         "(SELECT GROUP_CONCAT(CONCAT(CODE, ACTIF) ORDER BY CODE) FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = %1), "
                         "(SELECT GROUP_CONCAT(CONCAT(CODE, ACTIF) ORDER BY CODE) FROM NATURES_DEPENSES_REGIES WHERE VAVUV_ID = %1), "
                         "(SELECT COUNT(*) FROM RECEPTIONS_HABILITATIONS_REGIES WHERE VAVUV_ID = %1))")
                         .arg(kRegie));
    }
    // A receivable of the cash office with one due date, on its receipts nature REPAS.
    static void creerCreance() {
        // Takes the nature's key from the base, so the set must have been received first: without
        // an active or inactive REPAS row the SELECT finds nothing and no receivable is made. The
        // due date then refers to the fixed key.
        Sql(QStringLiteral("INSERT INTO CREANCES_REGIES (CREANCE_VAVUV_ID, VAVUV_ID, NATURE_RECETTE_VAVUV_ID, NUMERO, ORIGINE, MONTANT) "
                           "SELECT 993990001, %1, NATURE_RECETTE_VAVUV_ID, '2018100000011', '1', 40 FROM NATURES_RECETTES_REGIES "
                           "WHERE VAVUV_ID = %1 AND CODE = 'REPAS'").arg(kRegie));
        Sql("INSERT INTO ECHEANCES_CREANCES_REGIES (ECHEANCE_CREANCE_VAVUV_ID, CREANCE_VAVUV_ID, DATE_ECHEANCE, MONTANT) "
            "VALUES (993990002, 993990001, '2018-03-01', 40)");
    }
    // Adds receivables and due dates, so what `creerCreance` makes counts as 2, and 0 shows that
    // both tables were emptied of it.
    static int creances() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)) +
               Entier("SELECT COUNT(*) FROM ECHEANCES_CREANCES_REGIES WHERE CREANCE_VAVUV_ID = 993990001");
    }
    Poste poste;
    QTemporaryDir temp, dossier;
    Jeu jeu;
    QString sepa;
};

}  // namespace

TEST_F(Reception, FirstReceptionOfEachTypeSetsUpTheCashOffice) {
    struct Cas {
        const char* nom;
        bool recettes, avances;
        int type;
    };
    // The three shapes of a set and the type expected from each. They share one test body, so the
    // checks below choose their expected value from `c.recettes` and `c.avances`.
    for (const Cas c : {Cas{"RR", true, false, 0}, Cas{"RA", false, true, 1}, Cas{"RRA", true, true, 2}}) {
        SCOPED_TRACE(c.nom);
        // Back to a cash office numbered 0, as on creation. Without this the second turn would be
        // an update of the first and not a first reception.
        ViderRegies();
        CreerRegie(0);
        // Takes away the accounts that the natures need, so that finding 700, 600 and 471
        // afterwards proves the reception created them.
        Sql(QStringLiteral("DELETE FROM REGIES_COMPTES WHERE VAVUV_ID = %1 AND NUMERO IN (700, 600, 471)").arg(kRegie));
        Jeu j = jeu;
        // A side disappears only if both its account and its natures go. Clearing the list also
        // leaves the matching file out of the zip.
        if (!c.recettes) j.c545.clear(), j.recettes.clear();
        if (!c.avances) j.c543.clear(), j.depenses.clear();
        j.objet1 = QStringLiteral("RESTAURATION SCOLAIRE ET INTER");  // 30 characters, cut in a word
        // The two halves must be joined without a space: "INTER" and "NAT" have to give "INTERNAT"
        // in the OBJET checked below.
        j.objet2 = QStringLiteral("NAT");
        const QString zip = zipper(j);
        // Taken before the reception, to be compared with the digest it records and with the file
        // afterwards.
        const QString avant = empreinte(zip);
        GenreReception genre{};
        ASSERT_EQ(recevoir(dossier.path(), &genre), QString());
        EXPECT_EQ(genre, GenreReception::Premiere);
        // One text for eight columns. Amounts come back with four decimals, so the set's "300" is
        // read as 300.0000.
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS(',', NUMERO, DUREE, CLOTUREE, OBJET, REGISSEUR, SUPPLEANT, CAUTION, "
                                       "DATE_HABILITATION) FROM REGIES WHERE VAVUV_ID = %1").arg(kRegie)),
                  QStringLiteral("7,365,N,RESTAURATION SCOLAIRE ET INTERNAT,M. TESTEUR,MME ADJOINTE,300.0000,2018-01-10"));
        // Reads the type back from the base, not from the wizard, to prove that what was stored
        // leads to it.
        const TypeHabilitation t = TdmRegies(*poste.dm, Contexte()).selectTypeHabilVavuv(kRegie);
        EXPECT_TRUE(t.recue);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_RECETTES WHERE VAVUV_ID = %1 AND ENCAISSE_MAX = 500 "
                                        "AND DATE_RECEPTION = '2018-06-15'").arg(kRegie)),
                  c.recettes ? 1 : 0);
        // The two sides are checked by counting rows that also hold the expected amount, so a row
        // with a wrong amount fails just as a missing one does.
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_AVANCES WHERE VAVUV_ID = %1 AND AVANCE = 600").arg(kRegie)),
                  c.avances ? 1 : 0);
        // Receipts bring the nature of receipts to be assigned; the missing accounts are made.
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(N.CODE, ':', C.NUMERO) ORDER BY N.CODE), '') FROM "
                                       "NATURES_RECETTES_REGIES N JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = N.VAVUV_COMPTE_ID "
                                       "WHERE N.VAVUV_ID = %1").arg(kRegie)),
                  c.recettes ? QStringLiteral("INDETER:471,REPAS:700") : QString());
        // The expense nature carries its own limit and budget account: "50" and "6068" from the
        // set become 50.0000 and 6068, on account 600.
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(N.CODE, ':', C.NUMERO, ':', N.MONTANT_MAX, ':', "
                                       "N.COMPTE_BUDGET)), '') FROM NATURES_DEPENSES_REGIES N JOIN REGIES_COMPTES C "
                                       "ON C.VAVUV_COMPTE_ID = N.VAVUV_COMPTE_ID WHERE N.VAVUV_ID = %1").arg(kRegie)),
                  c.avances ? QStringLiteral("FOURN:600:50.0000:6068") : QString());
        // Both links are expected to be filled in the three cases, even when the set has a single
        // side, because the means of payment names no side.
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS(',', M.CODE, C.NUMERO, M.MOYEN_REGLEMENT_REFERENCE_ID, "
                                       "M.VAVUV_RECETTE_ID IS NOT NULL, M.VAVUV_AVANCE_ID IS NOT NULL, M.ACTIF) FROM "
                                       "MOYENS_REGLEMENTS_REGIES M JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID "
                                       "WHERE M.VAVUV_ID = %1").arg(kRegie)),
                  QStringLiteral("NUM,531,NUMER,1,1,O"));
        // The reception is recorded with the zip's digest; the zip stays as it came.
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(TYPE_RECEPTION, ':', EMPREINTE) FROM RECEPTIONS_HABILITATIONS_REGIES "
                                       "WHERE VAVUV_ID = %1").arg(kRegie)),
                  QStringLiteral("P:") + avant);
        EXPECT_EQ(empreinte(zip), avant);
        QFile::remove(zip);
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST_F(Reception, AnUpdateAddsTheAdvancesSideAndSettlesTheMeansItDrops) {
    // First a set with receipts only and three means: NUM, CHQ and CB. The next set is built from
    // `jeu` again, which has NUM alone, so it drops the other two.
    Jeu rr = jeu;
    rr.c543.clear();
    rr.depenses.clear();
    rr.moyens.push_back({QStringLiteral("CHQ"), QStringLiteral("Chèques"), QStringLiteral("5112"), QStringLiteral("R"), {}, {}});
    rr.moyens.push_back({QStringLiteral("CB"), QStringLiteral("Carte"), QStringLiteral("5115"), QStringLiteral("R"), {}, {}});
    zipper(rr);
    ASSERT_EQ(recevoir(dossier.path()), QString());
    // Money on the card's account: the next set that drops it must wait until it is settled.
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET DEBIT = 25 WHERE VAVUV_ID = %1 AND NUMERO = 5115").arg(kRegie));
    // Brings back the advances side, adds the nature SORTIE and raises the cash limit from 500 to
    // 800, so the update has something to add, to change and to drop.
    Jeu rra = jeu;
    rra.recettes.push_back({QStringLiteral("SORTIE"), QStringLiteral("Sorties"), QStringLiteral("0"), {}});
    rra.encaisse = QStringLiteral("800");
    zipper(rra);
    const QString avant = etat();
    // Only CB is named: its account 5115 holds 25, while CHQ, dropped as well, has nothing to
    // settle on 5112. This refusal comes from `MoyensASolder` after page 0 returned false, not
    // from an exception.
    EXPECT_EQ(recevoir(dossier.path()),
              QStringLiteral("Vous n'êtes plus habilité à utiliser les moyens de règlements suivants :\rVous devez les "
                             "solder avant de réceptionner l'habilitation.\rCB - Carte"));
    EXPECT_EQ(etat(), avant);
    // With the account back at zero, the same zip can be received; it was not rebuilt.
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET DEBIT = 0 WHERE VAVUV_ID = %1 AND NUMERO = 5115").arg(kRegie));
    creerCreance();
    GenreReception genre{};
    // Driven directly, because `recevoir` destroys its wizard and the messages must be read after
    // `Executer`.
    TdmAssistReceptHR dm(*poste.dm, Contexte(), regie(), QString());
    // No answer is supplied: this set leaves `etsdmut` blank and so has no question to raise.
    ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
    genre = dm.Executer();
    EXPECT_EQ(genre, GenreReception::MiseAJour);
    EXPECT_EQ(dm.Messages(), QStringList{QStringLiteral("Vous devrez réceptionner une nouvelle situation des créances.")});
    EXPECT_EQ(creances(), 0) << "the receivables of the former authorisation are to be received again";
    // From 0, receipts only, to 2, both sides.
    EXPECT_EQ(TdmRegies(*poste.dm, Contexte()).selectTypeHabilVavuv(kRegie).type, 2);
    EXPECT_EQ(Texte(QStringLiteral("SELECT ENCAISSE_MAX FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("800.0000"));
    // Dropped means keep their row and lose their active mark: CB and CHQ end in N, NUM in O.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CODE, ACTIF) ORDER BY CODE) FROM MOYENS_REGLEMENTS_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("CBN,CHQN,NUMO"));
    // INDETER is in neither set, yet it stays active: an update must not treat it as a dropped
    // nature.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CODE, ACTIF) ORDER BY CODE) FROM NATURES_RECETTES_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("INDETERO,REPASO,SORTIEO"));
    // The same set received again changes nothing more, but is recorded.
    const QString apres = etat();
    ASSERT_EQ(recevoir(dossier.path()), QString());
    // Three rows: the first set, the update, and this repeat. The attempt stopped by the card's
    // balance recorded nothing.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_HABILITATIONS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 3);
    // Parts 0 to 5 leave out the seventh, the number of receptions, which has gone up by one and
    // would make the texts differ.
    EXPECT_EQ(etat().section(QLatin1Char('|'), 0, 5), apres.section(QLatin1Char('|'), 0, 5));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reception, AClosingClosesTheCashOfficeAndLeavesNothingActive) {
    // An ordinary reception comes first, so that there are active means and natures for the
    // closing to switch off.
    zipper(jeu);
    ASSERT_EQ(recevoir(dossier.path()), QString());
    creerCreance();
    // Checks the starting point; otherwise the 0 expected after the closing could simply mean that
    // nothing had been inserted.
    ASSERT_EQ(creances(), 2);
    Jeu c = jeu;
    // The flag is the sole difference from the set already received, so the change of state comes
    // from it.
    c.etsclot = true;
    zipper(c);
    GenreReception genre{};
    ASSERT_EQ(recevoir(dossier.path(), &genre), QString());
    EXPECT_EQ(genre, GenreReception::Cloture);
    EXPECT_EQ(creances(), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CLOTUREE FROM REGIES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("O"));
    // Counts the rows still active, not the rows: the closing is expected to switch them off, and
    // this check would not notice whether they were also deleted.
    for (const char* t : {"MOYENS_REGLEMENTS_REGIES", "NATURES_RECETTES_REGIES", "NATURES_DEPENSES_REGIES"})
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VAVUV_ID = %2 AND ACTIF = 'O'").arg(QLatin1String(t)).arg(kRegie)), 0)
            << t;
    // A closed cash office is no longer offered, and receives nothing more.
    EXPECT_NE(recevoir(dossier.path()), QString());
}

TEST_F(Reception, MeansOfPaymentTakeTheirReferenceSlipsAndBankDetails) {
    // CHT's `ncmpte`, 51151000, begins with this reference number, and the function row links it
    // to CHEQB. CHT is then expected to be CBENC, while CHP, with 5117, is expected to be CCPENC.
    Sql("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (993901, '51151', 'Trésor')");
    Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (993901, 'CHEQB')");
    Jeu j = jeu;
    // Different numbers for the two kinds of cheque, so that a mix-up shows: 20 must reach CHT and
    // 15 CHP.
    j.nbtres = QStringLiteral("20");
    j.nbccp = QStringLiteral("15");
    // The first two share account 5112 and the side R, so `ncmpte` is what tells them apart. DEP
    // has neither, but brings its own bank details.
    j.moyens = {{QStringLiteral("CHT"), QStringLiteral("Chèques Trésor"), QStringLiteral("5112"), QStringLiteral("R"), QStringLiteral("51151000"), {}},
                {QStringLiteral("CHP"), QStringLiteral("Chèques CCP"), QStringLiteral("5112"), QStringLiteral("R"), QStringLiteral("5117"), {}},
                {QStringLiteral("DEP"), QStringLiteral("Dépôt Trésor"), QStringLiteral("5151"), {}, {}, QStringLiteral("10071 69000 00002000002 90")}};
    zipper(j);
    ASSERT_EQ(recevoir(dossier.path()), QString());
    // COALESCE puts "-" for a missing value, since CONCAT_WS would skip it and shift the later
    // columns. CHP and CHT take the bank details given in QOR2930, the latter with its IBAN; DEP
    // keeps its own and has no slips, and its limit of 2000 comes from `depotmax`.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', CODE, MOYEN_REGLEMENT_REFERENCE_ID, EDITER_BORDEREAUX, "
                                   "COALESCE(NB_CHEQUES_BORDEREAU, '-'), COALESCE(RIB, '-'), COALESCE(IBAN, '-'), "
                                   "COALESCE(MONTANT_MAX, '-')) ORDER BY CODE SEPARATOR ' / ') FROM MOYENS_REGLEMENTS_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("CHP:CCPENC:O:15:20041 01007 0000000C020 83:-:- / "
                             "CHT:CBENC:O:20:10071 69000 00001000001 45:FR7610071690000000100000145:- / "
                             "DEP:DEPOTT:N:-:10071 69000 00002000002 90:-:2000.0000"));
    // True because CHP and CHT are marked for slips; DEP alone would not make it so.
    EXPECT_TRUE(TdmRegies(*poste.dm, Contexte()).ExisteMoyenReglementBordereau(kRegie));
    // The function row refers to the account, so it goes first.
    Sql("DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 993901");
    Sql("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 993901");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reception, RefusalsNameTheirCauseAndLeaveEverythingAsItWas) {
    // Refusals are compared as whole texts, and this one quotes the folder with a slash and a full
    // stop after it.
    const QString introuvable = QStringLiteral("Le fichier de transfert est introuvable en ") + dossier.path() +
                                QStringLiteral("/.");
    // One refusal: `preparer` fills the emptied folder, and `attendu` is compared with what
    // `recevoir` returns.
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        QString attendu;  // the text, or its beginning when it ends with "*"
    };
    const QString cheminAbsolu = QStringLiteral("/tmp/ETSREGIE.DBF");
    const std::vector<Cas> cas = {
        {"folder missing", [&] {}, QStringLiteral("Le répertoire est inexistant.")},
        {"exact zip missing, another number's present", [&] { Zipper(jeu, dossier.path(), NomZip(8)); }, introuvable},
        {"no FCL5", [&] { Jeu j = jeu; j.sans << QStringLiteral("FCL5.DBF"); zipper(j); },
         QStringLiteral("Transfert incomplet, Consultez le journal de l'application.")},
        {"exercise", [&] { Jeu j = jeu; j.zrtanex = QDate(2017, 1, 1); zipper(j); }, QStringLiteral("L'habilitation ne concerne pas l'exercice")},
        {"another cash office", [&] { Jeu j = jeu; j.regnum = 9; zipper(j); },
         QStringLiteral("Les fichiers à réceptionner ne correspondent pas au régisseur M. TESTEUR")},
        {"decimals", [&] { Jeu j = jeu; j.zrtagtyp = QStringLiteral("R7"); zipper(j); },
         QStringLiteral("Fichier QOR2930.DBF, ligne 1, champ ZRTAGTYP : *")},
        {"zone", [&] { Jeu j = jeu; j.agmetro = QStringLiteral("X"); zipper(j); },
         QStringLiteral("Fichier ETSREGIE.DBF, ligne 1, champ AGMETRO : *")},
        {"sepa value", [&] { Jeu j = jeu; j.sepa = QStringLiteral("Z"); zipper(j); },
         QStringLiteral("Fichier QOR2930.DBF, ligne 1, champ SEPA : *")},
        {"number", [&] { Jeu j = jeu; j.regnum = 0; zipper(j); }, QStringLiteral("Fichier ETSREGIE.DBF, ligne 1, champ REGNUM : *")},
        {"negative amount", [&] { Jeu j = jeu; j.avance = QStringLiteral("-5"); zipper(j); },
         QStringLiteral("Fichier ETSREGIE.DBF, ligne 1, champ AVANCE : *")},
        {"means without account", [&] { Jeu j = jeu; j.moyens[0].compte.clear(); zipper(j); },
         QStringLiteral("Fichier FCL5.DBF, ligne 1, champ C5NCMPTE : *")},
        {"a means of payment twice", [&] { Jeu j = jeu; j.moyens.push_back(j.moyens[0]); zipper(j); },
         QStringLiteral("Le transfert est refusé : le fichier FCL5.DBF donne deux fois C5CODE NUM, lignes 1 et 2.")},
        {"a bank twice", [&] { Jeu j = jeu; j.agences.push_back({QStringLiteral("30002"), 1}); zipper(j); },
         QStringLiteral("Le transfert est refusé : le fichier FBQE.DBF donne deux fois BQNUM 30002, lignes 2 et 4.")},
        {"sepa disagrees", [&] { Jeu j = jeu; j.sepa = j.sepa == QLatin1String("O") ? QStringLiteral("N") : QStringLiteral("O"); zipper(j); },
         QStringLiteral("L'information SEPA de la réception d'habiliation et de la Régie ne sont pas compatibles.*")},
        {"climbing name", [&] { ZipPython(dossier.path(), NomZip(7), QStringLiteral(
             "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('ETSREGIE.DBF', 'x')\nz.writestr('../x', 'x')\nz.close()")); },
         QStringLiteral("*qui n'est pas un fichier du transfert.")},
        {"absolute name", [&] { ZipPython(dossier.path(), NomZip(7), QStringLiteral(
             "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('%1', 'x')\nz.close()").arg(cheminAbsolu)); },
         QStringLiteral("*qui n'est pas un fichier du transfert.")},
        {"oversize entry", [&] { ZipPython(dossier.path(), NomZip(7), QStringLiteral(
             "import sys, zipfile, struct\np = sys.argv[1]\nz = zipfile.ZipFile(p, 'w')\nz.writestr('ETSREGIE.DBF', 'x' * 100)\n"
             "z.writestr('FCL5.DBF', 'y')\nz.writestr('QOR2930.DBF', 'z')\nz.close()\n"
             "b = bytearray(open(p, 'rb').read())\ni = b.find(b'PK\\x01\\x02')\n"
             "b[i+24:i+28] = struct.pack('<I', 0x7fffffff)\nb[22:26] = struct.pack('<I', 0x7fffffff)\n"
             "open(p, 'wb').write(bytes(b))")); },
         QStringLiteral("Le fichier de transfert *")},
    };
    // Read once for the whole list: a case that changed the base would also fail the ones after
    // it, so look at the first failure.
    const QString avant = etat();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Without this, a zip left by the previous case could be found in place of the one under
        // test.
        for (const QString& f : QDir(dossier.path()).entryList(QDir::Files)) QFile::remove(QDir(dossier.path()).filePath(f));
        c.preparer();
        // The missing folder is a path under `dossier` that nobody creates; the other cases use
        // `dossier` itself.
        const QString ou = std::string(c.nom) == "folder missing" ? dossier.filePath(QStringLiteral("absent")) : dossier.path();
        const QString texte = recevoir(ou);
        // A star in front means "ends with", a star at the end means "begins with", and no star
        // asks for the exact text. The star itself is cut off before comparing.
        if (c.attendu.startsWith(QLatin1Char('*')))
            EXPECT_TRUE(texte.endsWith(c.attendu.mid(1))) << texte.toStdString();
        else if (c.attendu.endsWith(QLatin1Char('*')))
            EXPECT_TRUE(texte.startsWith(c.attendu.chopped(1))) << texte.toStdString();
        else
            EXPECT_EQ(texte, c.attendu);
        EXPECT_EQ(etat(), avant);
    }
    // Nothing of a refused zip stays in the work folder.
    for (const QString& f : FichiersHabilreg())
        EXPECT_FALSE(QFile::exists(QDir(TdmMain().GetRepTransfertTemp()).filePath(f.toLower()))) << f.toStdString();
}

TEST_F(Reception, AnUnnumberedCashOfficeFindsItsOneZipOrIsToldThereAreSeveral) {
    // Number 0 means the zip's name cannot be worked out beforehand, so the reception has to
    // search the folder.
    ViderRegies();
    CreerRegie(0);
    Jeu j = jeu;
    j.etsdmut = QDate(2018, 3, 1);
    zipper(j, 7);
    // A first reception whose change of régisseur is filled asks first; No leaves everything.
    const QString avant = etat();
    // The last argument is the user's No. Page 0 returns false with no means to settle, which
    // `recevoir` reports as "(question)".
    EXPECT_EQ(recevoir(dossier.path(), nullptr, false), QStringLiteral("(question)"));
    EXPECT_EQ(etat(), avant);
    // The second zip holds the same set under the name R12. Two candidates are enough for a
    // refusal, whatever they contain.
    zipper(j, 12);
    EXPECT_EQ(recevoir(dossier.path()),
              QStringLiteral("Il existe plusieurs fichiers de transfert en ") + dossier.path() + QStringLiteral("/."));
    QFile::remove(QDir(dossier.path()).filePath(NomZip(12)));
    // One zip is left and the answer is now the default Yes, so the same set that was declined is
    // received and the number goes from 0 to 7.
    EXPECT_EQ(recevoir(dossier.path()), QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT NUMERO FROM REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 7);
}

TEST_F(Reception, AReceiptEnteredWhileTheOtherWaitsAtTheEndRefusesTheReception) {
    zipper(jeu);
    ASSERT_EQ(recevoir(dossier.path()), QString());
    TdmAssistReceptHR dm(*poste.dm, Contexte(), regie(), QString());
    // Page 0 accepts the set while nothing is pending. The receipt comes afterwards, so only a
    // second check made by `Executer` can catch it.
    ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
    // Meanwhile another workstation enters a receipt.
    {
        Poste autre;
        // A separate connection with its own transaction, as a second user would have.
        qor::vavuv::posting::TdmRegiesMod saisie(*autre.dm, Contexte(), regie());
        TransactionGuard t(*autre.dm);
        // A receipt of 5 with its two sides, cash on 531 and the nature on 700. Both are needed
        // for the balance check at the end of the test to hold.
        const auto op = saisie.CreerOperation(10, 100, 0);
        saisie.MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenRecette, Currency::fromUnits(5), op);
        saisie.MouvementerCompte(Compte(700), qor::vavuv::posting::kNatureRecette, Currency::fromUnits(5), op);
        // Until this commit the receipt belongs to the other connection's transaction; the
        // reception has to meet it as committed work.
        t.Commit();
    }
    // Taken after the receipt, so the comparison covers the refused reception alone.
    const QString avant = etat();
    try {
        dm.Executer();
        // Reached only if the reception went through, which is the failure here.
        ADD_FAILURE() << "reçue";
    } catch (const ERefusReception& e) {
        // 529 is the message about receipts not yet closed, the one the last test expects for a
        // receipt outside a period.
        EXPECT_EQ(e.Numero(), 529);
    }
    EXPECT_EQ(etat(), avant);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Reception, OneSetReceivedOnTwoWorkstationsAtOnceIsWrittenOnce) {
    ViderRegies();
    CreerRegie(0);
    zipper(jeu);
    Poste autre;
    // Both wizards are built and pass page 0 before either writes, so both take this for a first
    // reception.
    TdmAssistReceptHR premier(*poste.dm, Contexte(), regie(), QString());
    TdmAssistReceptHR second(*autre.dm, Contexte(), regie(), QString());
    ASSERT_TRUE(premier.ControlerPage0(dossier.path(), {}));
    ASSERT_TRUE(second.ControlerPage0(dossier.path(), {}));
    // A third connection, used to watch the locks: the first workstation is in the middle of its
    // reception and the second is blocked.
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Declared outside the callback, because the thread is started inside it and joined after the
    // first reception has ended.
    std::thread t;
    QString erreur;
    // The first holds the cash office; the second starts and waits on it; the first commits.
    premier.SetAvantEcriture([&] {
        // The second reception needs its own thread: it waits for a lock that the first holds, and
        // the first cannot go on to commit until this callback returns.
        t = std::thread([&] {
            try {
                // An exception leaving a thread's function ends the whole program, so the refusal
                // is caught here and kept as text.
                second.Executer();
            } catch (const std::exception& e) {
                erreur = QString::fromUtf8(e.what());
            }
        });
        // Returns once the second connection is seen waiting on the statement that reads the cash
        // office. Committing earlier would let the second one start late, on data already up to
        // date, and the clash would not take place.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT NUMERO, COALESCE(DUREE, 0), CLOTUREE FROM REGIES%")));
    });
    EXPECT_EQ(premier.Executer(), GenreReception::Premiere);
    // `erreur` is written by the thread, so it may be read only after the join.
    t.join();
    // The second wrote over what the first committed meanwhile: its commit is refused and undone.
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur")))
        << erreur.toStdString();
    // One means of payment, and two natures of receipts below: REPAS and the added INDETER.
    // Doubled figures would mean that both receptions had been kept.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 2);
    // A single P: the refused reception left no record of itself either.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(TYPE_RECEPTION ORDER BY TYPE_RECEPTION) FROM RECEPTIONS_HABILITATIONS_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("P"));
    // Received again now, the set is an update of what the first one made.
    TdmAssistReceptHR encore(*autre.dm, Contexte(), Regie(), QString());
    // A new wizard is needed, since the earlier ones looked at the cash office before anything had
    // been received.
    ASSERT_TRUE(encore.ControlerPage0(dossier.path(), {}));
    EXPECT_EQ(encore.Executer(), GenreReception::MiseAJour);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// What the cash office has not closed yet refuses a new authorisation: a receipt or an expense is
// closed only once validated, journalled and taken into its side's period; any other operation once
// validated and journalled.
TEST_F(Reception, AnOperationNotYetClosedRefusesTheNextAuthorisation) {
    zipper(jeu);
    ASSERT_EQ(recevoir(dossier.path()), QString());
    // Both sides must exist, or the cases on expenses would have no advances side to be refused
    // for.
    ASSERT_EQ(regie().typeHabilitation, 2);
    // Two accounting days: the first stays outside a period, and the second is then given one for
    // receipts and one for advances.
    Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE) VALUES (993980001, %1, 1, "
                       "'2018-06-14'), (993980002, %1, 2, '2018-06-14')").arg(kRegie));
    Sql("UPDATE JOURNEES SET PERIODE_RECETTE_ID = 993970001, PERIODE_AVANCE_ID = 993970002 WHERE JOURNEE_ID = 993980002");
    // The order matters: `o.etat >= Journal` below takes in Journal and Periode, so a state added
    // in the middle would change which operations are journalled.
    enum Etat { Attente, Journee, Journal, Periode };
    struct Op {
        // Group 10 is used for receipts, 20 for expenses and 30 for an internal movement; the rule
        // differs between the first two and the third.
        int groupe, reference;
        Etat etat;
    };
    struct Cas {
        const char* nom;
        std::vector<Op> ops;
        QString attendu;
    };
    // Texts for receipts, for expenses, and for both at once: when both sides are open, the third
    // is expected in place of the first two.
    const QString recettes = poste.dm->GetMessageTexte(529), avances = poste.dm->GetMessageTexte(530), deux = poste.dm->GetMessageTexte(531);
    // Compared exactly, so the runs of spaces and the carriage returns belong to the expected
    // text.
    const QString autres = QStringLiteral("Réception impossible, des opérations autres que des recettes ou des dépenses  \rdoivent "
                                          "être validées et éditées sur le journal général.                      \r");
    // An empty text means received. The state Journal separates the two rules: a receipt in that
    // state is refused because its day has no period, while an internal movement in the same state
    // is accepted.
    const std::vector<Cas> cas = {
        {"receipt journalled, its day in no period", {{10, 100, Journal}}, recettes},
        {"receipt closed in its period", {{10, 100, Periode}}, QString()},
        {"expense pending", {{20, 200, Attente}}, avances},
        {"receipt validated, expense journalled", {{10, 100, Journee}, {20, 200, Journal}}, deux},
        {"internal movement validated, not journalled", {{10, 100, Periode}, {30, 302, Journee}}, autres},
        {"internal movement journalled, in no period", {{30, 302, Journal}}, QString()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The operations are found through OPERATIONS_REGIES, so their TYPE_OP_REG rows must go
        // before it is emptied.
        Sql(QStringLiteral("DELETE FROM TYPE_OP_REG WHERE OPERATION_VAVUV_ID IN (SELECT OPERATION_VAVUV_ID FROM OPERATIONS_REGIES "
                           "WHERE VAVUV_ID = %1)").arg(kRegie));
        Sql(QStringLiteral("DELETE FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
        {
            // The block ends the posting objects and their transaction before the reception starts
            // on the same connection.
            qor::vavuv::posting::TdmRegiesMod saisie(*poste.dm, Contexte(), regie());
            TransactionGuard t(*poste.dm);
            for (const Op& o : c.ops) {
                const auto id = saisie.CreerOperation(o.groupe, o.reference, 0);
                // Pending gives no day and no journal; Journee gives day 993980001 alone; Journal
                // adds the journal; Periode has the journal and day 993980002, the one with
                // periods.
                const QString journee = o.etat == Attente ? QStringLiteral("NULL")
                                        : o.etat == Periode ? QStringLiteral("993980002")
                                                            : QStringLiteral("993980001");
                const QString journal = o.etat >= Journal ? QStringLiteral("993960001") : QStringLiteral("NULL");
                // NULL has to stand in the statement as a keyword, so the day and the journal are
                // inserted as text, and the operation's key is bound as a parameter.
                db::Run(poste.dm->MyConnection(),
                        QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = %1, JOURNAL_GENERAL_VAVUV_ID = %2 "
                                       "WHERE OPERATION_VAVUV_ID = :id").arg(journee, journal),
                        {{QStringLiteral("id"), id}});
            }
            t.Commit();
        }
        zipper(jeu);
        // An accepted case is itself an update with the same set, so the cash office still has
        // both sides for the case after it.
        EXPECT_EQ(recevoir(dossier.path()), c.attendu);
    }
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie));
}
