// The beneficiaries' numbering, writes, checks and turnovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/transaction_guard.h"
#include "ledrin/payments/beneficiaries.h"
#include "support_payments.h"

using namespace payments_test;
using qor::TBeneficiaire;
using qor::ledrin::payments::TdmBeneficiaire;
using qor::ledrin::payments::TEnregistrementBeneficiaire;
using qor::ledrin::payments::TIssueEcriture;

namespace {

// The fixture's members are built before SetUp runs, so the connection and the data module exist
// by the time the base is prepared again for each test. The module works on the connection held by
// poste, so poste has to stay declared before dm: members are built in declaration order and
// destroyed in reverse.
class Beneficiaires : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmBeneficiaire dm{*poste.dm, College()};
};

// Writes the row straight into the table, past the module's own insertion, so a test picks the
// key, number and origin itself. An omitted RIB is stored as an empty string, not as null.
void benef(int id, const char* etab, const char* numero, const char* origine, const char* nom = "X",
           const char* rib = "") {
    // The first arg fills %1; the second call fills %2 to %6 in one pass, so text already inserted
    // is not searched again for markers.
    Sql(QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
                       "RAISON_SOCIALE, RIB) VALUES (%1, '%2', '%3', '%4', '%5', '%6')")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(numero), QString::fromLatin1(origine),
                 QString::fromLatin1(nom), QString::fromLatin1(rib)));
}

}  // namespace

// The next number of origin "C" counts only that origin in that establishment.
TEST_F(Beneficiaires, NumberingCountsOnlyTheEstablishmentsOwnCreations) {
    // With no beneficiary yet in the establishment, numbering starts at 90001.
    EXPECT_EQ(TBeneficiaire::NumeroSuivant(dm.RetourneLastNo(QStringLiteral("0750002B"))), "90001B");
    benef(1, "0750002B", "90021Y", "C");
    // Both decoys carry a higher number than 90021: 99998 has the right establishment but origin
    // O, 90050 has origin C but another establishment. Counting either of them would change the
    // 90021 expected below, which also shows that the stored letter is dropped from the result.
    benef(2, "0750002B", "99998A", "O");
    benef(3, "0750003C", "90050X", "C");
    EXPECT_EQ(dm.RetourneLastNo(QStringLiteral("0750002B")), 90021);
    EXPECT_EQ(TBeneficiaire::NumeroSuivant(90021), "90022A");
    EXPECT_EQ(TBeneficiaire::NumeroSuivant(90022), "90023A");
}

// Insertion: name in capitals, no RIB under SEPA, mode 0 as null; update: the name as passed, the
// number and turnover untouched.
TEST_F(Beneficiaires, WritesFollowTheBankRules) {
    // SEPA is true and the mode is 0, so the row read back has an empty RIB although one was
    // passed, and a null mode, which Lignes prints as "-".
    ASSERT_TRUE(dm.InsertBenef(10, 0, "C", "0750002B", "90001B", "Librairie Dupont", "1 rue", "", "75001", "PARIS",
                               "30004000010000000000112", "BNP", "FR7630004000010000000000112", "BNPAFRPP", true));
    EXPECT_EQ(Lignes("SELECT RAISON_SOCIALE, RIB, SEPA, MODE_PAIEMENT_ID, NUMERO, ORIGINE FROM BENEFICIAIRES_PAIEMENTS")
                  .toStdString(),
              "LIBRAIRIE DUPONT||O|-|90001B|C");
    // Set directly in the table so that the update below has a turnover it could wrongly reset; it
    // must read back as 12.00.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET CA_ORDO = 12");
    // The same RIB is now kept because SEPA is false, and mode 1 is stored as it is.
    ASSERT_TRUE(dm.UpdateBenef(10, 1, "0750002B", "Librairie Dupont et fils", "1 rue", "", "75001", "PARIS",
                               "30004000010000000000112", "BNP", "", "", false));
    EXPECT_EQ(Lignes("SELECT RAISON_SOCIALE, RIB, SEPA, MODE_PAIEMENT_ID, NUMERO, CAST(CA_ORDO AS DECIMAL(15,2)) "
                     "FROM BENEFICIAIRES_PAIEMENTS")
                  .toStdString(),
              "Librairie Dupont et fils|30004000010000000000112|N|1|90001B|12.00");
    // The result is true when another beneficiary of the establishment already bears the name. Id
    // 10 owns it and gets false; id 11, which does not exist, stands for a different beneficiary
    // and gets true.
    EXPECT_FALSE(dm.RaisonUniquePourEtab(10, "Librairie Dupont et fils", "0750002B")) << "itself";
    EXPECT_TRUE(dm.RaisonUniquePourEtab(11, "Librairie Dupont et fils", "0750002B"));
    auto b = dm.RechercheBeneficiaire(10);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->numero(), "90001B");
    // A record just loaded must not look modified, and an unknown id gives an empty result, not a
    // blank record.
    EXPECT_EQ(b->Etat(), qor::isUnchanged);
    EXPECT_FALSE(dm.RechercheBeneficiaire(999));
}

// "Used in payment": by kind; "RIB" ignores the payments sent to a payee or pour ordre.
TEST_F(Beneficiaires, UsedInPaymentByKind) {
    benef(1, "0750002B", "90001B", "C");
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) "
        "VALUES (5, 1, 'FACTOR')");
    // Having a payee does not count as use: a payment must refer to the beneficiary.
    EXPECT_FALSE(dm.ExisteEnPaiement(1, "B"));
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (1, '0750002B', 'M', 2)");
    // This one payment names both beneficiary 1 and payee 5, with type D. It therefore counts for
    // "B" and "D" but not for "RIB", since the money goes to the payee's account.
    Sql("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, "
        "DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, MONTANT) VALUES (1, 1, 1, 5, 'D', 10)");
    EXPECT_TRUE(dm.ExisteEnPaiement(1, "B"));
    EXPECT_FALSE(dm.ExisteEnPaiement(1, "RIB"));
    EXPECT_TRUE(dm.ExisteEnPaiement(5, "D"));
    // Once redirected to the beneficiary itself, the same payment counts for "RIB" and no longer
    // for payee 5.
    Sql("UPDATE PAIEMENTS_MANUELS SET TYPE_DESTINATAIRE_ID = 'B', DESTINATAIRE_PAIEMENT_ID = NULL");
    EXPECT_TRUE(dm.ExisteEnPaiement(1, "RIB"));
    EXPECT_FALSE(dm.ExisteEnPaiement(5, "D"));
}

// Same account: the other beneficiaries of the establishment, the other payees of the beneficiary
// (all of them for a new payee, id 0).
TEST_F(Beneficiaires, SameAccountElsewhere) {
    // Three rows share account 111. Asked for beneficiary 1, the search leaves out 1 itself and 3,
    // which belongs to another establishment, so B alone remains.
    benef(1, "0750002B", "90001B", "C", "A", "111");
    benef(2, "0750002B", "90002C", "C", "B", "111");
    benef(3, "0750003C", "90001B", "C", "C", "111");
    EXPECT_EQ(dm.BeneficiairesDeMemeRib(1, "0750002B", "111", "R.I.B.").join(QLatin1Char(',')), "B");
    // One payee has a town and the other an empty one, to cover both forms of the label: "D1
    // (LYON)" with the town in brackets, plain "D2" without.
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
        "VILLE, RIB) VALUES (5, 1, 'D1', 'LYON', '222'), (6, 1, 'D2', '', '222')");
    EXPECT_EQ(dm.DestinatairesDeMemeRib(0, 1, "222", "R.I.B.").join(QLatin1Char(',')), "D1 (LYON),D2");
    EXPECT_EQ(dm.DestinatairesDeMemeRib(5, 1, "222", "R.I.B.").join(QLatin1Char(',')), "D2");
}

// The turnovers without the authorising officer split by the liaison account's function "OPART".
TEST_F(Beneficiaires, TurnoversByKindOfLiaisonAccount) {
    benef(1, "0750002B", "F00001", "O");
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET CA_ORDO = 1000");
    // Gives account 4011 the function OPART; 5431 is not given it here, so the payments below fall
    // on both sides of the split.
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'OPART' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    int id = 0;
    // Two payments on 4011 show that amounts are added up: 10.50 + 4.50 = 15.00 on the OPART side,
    // against 7.00 for 5431. With the 1000 set in CA_ORDO, the global turnover is 1022.00.
    for (const auto& [compte, montant] : {std::pair{"4011", "10.50"}, std::pair{"4011", "4.50"}, std::pair{"5431", "7"}}) {
        ++id;
        Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                           "'0750002B', 'M', 2)")
                .arg(id));
        // The payment and its manual part share one id: arg replaces both occurrences of %1 at
        // once, and the next calls then fill %2 and %3.
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, "
                           "COMPTE_LIAISON_ID, MONTANT) VALUES (%1, %1, 1, %2, %3)")
                .arg(id)
                .arg(Compte("0750002B", QString::fromLatin1(compte)))
                .arg(QString::fromLatin1(montant)));
    }
    const auto ca = dm.ChiffreAffaires(1, "0750002B");
    EXPECT_EQ(ca.avecOrdonnateur.toString(2), "1000.00");
    EXPECT_EQ(ca.sansOrdonnateur443.toString(2), "15.00");
    EXPECT_EQ(ca.sansOrdonnateurAutres.toString(2), "7.00");
    EXPECT_EQ(ca.Global().toString(2), "1022.00");
    // Another establishment, where the beneficiary has no payment, gives a zero amount.
    EXPECT_EQ(dm.CASansOrdoPourCptes443(1, "0750003C").toString(2), "0.00");
}

namespace {

// Rewinds the dataset and gives one line per row, with the chosen columns separated by "|". A null
// shows as "-", so it differs from an empty string, and an empty dataset gives an empty string.
// Columns are taken by position: reordering the fields of a query means changing the indexes
// passed here.
QString rangs(qor::db::Dataset& q, const std::vector<int>& colonnes) {
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList c;
        for (int i : colonnes) c << (q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString());
        r << c.join(QLatin1Char('|'));
    }
    return r.join(QLatin1Char('\n'));
}

}  // namespace

// The list by selection and order, of establishments kept in the general accounts only; the printed
// list with one row per payee.
TEST_F(Beneficiaires, ListAndPrintBySelection) {
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
    benef(1, "0750002B", "90002B", "C", "PAPETERIE");
    benef(2, "0750002B", "90001A", "C", "LIBRAIRIE");
    benef(3, "0750003C", "90003C", "C", "ASSURANCE");
    // Beneficiaries 1 and 3 get a turnover in CA_ORDO, while 2 gets only the two manual payments
    // inserted next. That difference is what selections 2 and 3 tell apart.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET CA_ORDO = 100 WHERE BENEFICIAIRE_PAIEMENT_ID IN (1, 3)");
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (5, '0750002B', 'M', 2), "
        "(6, '0750002B', 'M', 2)");
    Sql("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, BENEFICIAIRE_PAIEMENT_ID, "
        "TYPE_DESTINATAIRE_ID) VALUES (5, 5, 10, 2, 'B'), (6, 6, 12, 2, 'B')");
    // Payee FILIALE B has the lower id, so finding FILIALE A first in the printed list proves a
    // sort by name, not by key.
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) VALUES "
        "(7, 1, 'FILIALE B'), (8, 1, 'FILIALE A')");
    struct Cas {
        const char* etablissement;
        int selection, tri;
        const char* attendu;
    };
    // An empty establishment means all of them. Selection 0 takes everyone, 2 those with CA_ORDO,
    // 3 those with manual payments; selection 1 returns all three, each having one or the other.
    // Order 0 is by name. Within 0750002B order 1 gives the same result, so the case over all
    // establishments is the one that separates them: 90001A, 90002B, 90003C puts ASSURANCE last.
    for (const Cas& c : {Cas{"0750002B", 0, 0, "LIBRAIRIE;PAPETERIE"}, Cas{"0750002B", 0, 1, "LIBRAIRIE;PAPETERIE"},
                         Cas{"", 0, 0, "ASSURANCE;LIBRAIRIE;PAPETERIE"}, Cas{"", 1, 1, "LIBRAIRIE;PAPETERIE;ASSURANCE"},
                         Cas{"0750002B", 2, 0, "PAPETERIE"}, Cas{"", 2, 0, "ASSURANCE;PAPETERIE"},
                         Cas{"0750002B", 3, 0, "LIBRAIRIE"}, Cas{"0750003C", 3, 0, ""}}) {
        auto q = dm.ExecReqGrilleVisu(QString::fromLatin1(c.etablissement), c.selection, c.tri);
        EXPECT_EQ(rangs(*q, {3}).replace(QLatin1Char('\n'), QLatin1Char(';')).toStdString(), c.attendu)
            << c.etablissement << " " << c.selection << " " << c.tri;
    }
    // Beneficiary 3 must now vanish even from the list over all establishments.
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '0750003C'");
    EXPECT_EQ(rangs(*dm.ExecReqGrilleVisu(QString(), 0, 0), {3}).toStdString(), "LIBRAIRIE\nPAPETERIE");
    // Column 17 is the payee's name: PAPETERIE is repeated for each of its two payees, and
    // LIBRAIRIE, which has none, still keeps one row with a null there.
    EXPECT_EQ(rangs(*dm.BenefPourPrint(QStringLiteral("0750002B"), 0, 0, true), {2, 6, 17}).toStdString(),
              "COLLEGE VOLTAIRE|LIBRAIRIE|-\nCOLLEGE VOLTAIRE|PAPETERIE|FILIALE A\nCOLLEGE VOLTAIRE|PAPETERIE|FILIALE B");
    // Without the payees, LIBRAIRIE gives a single row despite its two payments.
    EXPECT_EQ(rangs(*dm.BenefPourPrint(QStringLiteral("0750002B"), 3, 0, false), {6, 15}).toStdString(),
              "LIBRAIRIE|0.0000");
    // The names returned are those of the payees, sorted; no beneficiary's name is among them.
    EXPECT_EQ(dm.ListeRaisonSociale(), (QStringList{"FILIALE A", "FILIALE B"}));
}

// The payment modes offered, the postal ones, and the display and masks of bank accounts.
TEST_F(Beneficiaires, ModesAndBankAccountForms) {
    // Rows already present are left as they are: IGNORE skips an existing key, and setting LIBELLE
    // to itself below changes nothing.
    Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (3, 'C3'), (4, 'C4')");
    Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) VALUES (71, "
        "'POSTAL', 3, 1), (72, 'POSTAL HORS', 1, 4), (73, 'BANCAIRE', 1, 1) ON DUPLICATE KEY UPDATE LIBELLE = LIBELLE");
    const auto modes = dm.ListeModePaiement();
    ASSERT_FALSE(modes.empty());
    // Strictly increasing ids show both the order and the absence of duplicates.
    for (std::size_t i = 1; i < modes.size(); ++i) EXPECT_LT(modes[i - 1].id, modes[i].id);
    const auto m71 = std::find_if(modes.begin(), modes.end(), [](const auto& m) { return m.id == 71; });
    ASSERT_NE(m71, modes.end());
    EXPECT_EQ(m71->Texte(), "71 - POSTAL");
    EXPECT_EQ(m71->classementSurPlace, 3);
    // Either classification is enough to make a mode postal: 71 has 3 on the spot, 72 has 4
    // outside. Mode 73 has neither, and an unknown mode gives false.
    for (const auto& [mode, ccp] : {std::pair{71, true}, std::pair{72, true}, std::pair{73, false}, std::pair{999, false}})
        EXPECT_EQ(dm.ModePaiementTypeCCP(mode), ccp) << mode;
    // The 23 characters are cut into 5, 5, 11 and 2. Mode 99, or the letter E in place of M,
    // leaves the account as typed.
    EXPECT_EQ(TdmBeneficiaire::FormaterRibSelonMode("30004000010000000000112", 1, QLatin1Char('M')),
              "30004 00001 00000000001 12");
    EXPECT_EQ(TdmBeneficiaire::FormaterRibSelonMode("30004000010000000000112", 99, QLatin1Char('M')),
              "30004000010000000000112");
    EXPECT_EQ(TdmBeneficiaire::FormaterRibSelonMode("30004000010000000000112", 1, QLatin1Char('E')),
              "30004000010000000000112");
    // The masks follow the same split: 23 characters for the cut form, which mode -1 also gets,
    // and 30 for the free one.
    EXPECT_EQ(TdmBeneficiaire::MasqueRib(-1, QLatin1Char('M')).longueur, 23);
    EXPECT_EQ(TdmBeneficiaire::MasqueRib(99, QLatin1Char('M')).longueur, 30);
    EXPECT_EQ(TdmBeneficiaire::MasqueRib(1, QLatin1Char('E')).longueur, 30);
    EXPECT_EQ(TdmBeneficiaire::MasqueIban().longueur, 34);
}

namespace {

// A new beneficiary of the college as its detail window fills it, with one payee.
std::unique_ptr<TBeneficiaire> nouveau(const char* nom) {
    // The key and the number stay unset, because a creation receives them in the save.
    auto b = std::make_unique<TBeneficiaire>();
    b->Setetablissement_id(QStringLiteral("0750002B"));
    b->Setraison_sociale(QString::fromUtf8(nom));
    b->Setville(QStringLiteral("PARIS"));
    // AddEtat returns a more general type; the cast to a reference throws if the element is not a
    // payee, so a mistake cannot pass unnoticed.
    auto& d = dynamic_cast<qor::TDestinataire&>(b->Destinataires().AddEtat(qor::isNew));
    d.Setraison_sociale(QStringLiteral("DEPOT ") + QString::fromUtf8(nom));
    return b;
}

}  // namespace

// The detail window's save, one call: a creation numbered with its payee; a modification refused
// when another user deleted the beneficiary (logged) or changed its name since it was loaded, with
// nothing of its payees written and no transaction left open.
TEST_F(Beneficiaires, SaveRefusesWhatChangedMeanwhile) {
    using Etat = TIssueEcriture::Etat;
    struct Cas {
        const char* nom;
        const char* pendant;  // what another user commits after the window loaded beneficiary 10
        Etat etat;
        int message;
        const char* attendu;  // beneficiaries and payees afterwards
        bool journal;
        bool charge = true;  // the window hands its save what it loaded
    };
    const std::vector<Cas> cas = {
        {"deleted meanwhile", "DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 10",
         Etat::Echec, 249, "", true},
        {"renamed meanwhile",
         "UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'AUTRE' WHERE BENEFICIAIRE_PAIEMENT_ID = 10",
         Etat::Refuse, 240, "90001B AUTRE LILLE", false},
        {"modified", "", Etat::Ecrit, 0, "90001B LIBRAIRIE PARIS DEPOT", false},
        // Nothing to compare: refused as another user's change is, nothing written.
        {"modified without what the window loaded", "", Etat::Refuse, 240, "90001B LIBRAIRIE LILLE", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Every case reuses id 10 and the same workstation, so both the base and the log must
        // start afresh or one case would leak into the next.
        PreparerBase();
        poste.log.clear();
        benef(10, "0750002B", "90001B", "C", "LIBRAIRIE");
        // The stored town differs from the PARIS set below, so the town read back tells whether
        // the window's change was written.
        Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET VILLE = 'LILLE'");
        qor::EmpreinteEnregistrement chargee;
        // The load also fills chargee, the record's state at that moment, which the save compares
        // with the table.
        auto b = dm.RechercheBeneficiaire(10, &chargee);
        ASSERT_TRUE(b);
        // Taken before any edit, since the save needs the values as they were loaded.
        const QString etab = b->etablissement_id(), nom = b->raison_sociale();
        b->Setville(QStringLiteral("PARIS"));
        // A payee is added in every case, so that DEPOT would show up in the result if a refused
        // save had written part of its data.
        auto& d = dynamic_cast<qor::TDestinataire&>(b->Destinataires().AddEtat(qor::isNew));
        d.Setraison_sociale(QStringLiteral("DEPOT"));
        // Must run between the load and the save; an empty string means that nobody else
        // intervened.
        if (*c.pendant) Sql(QString::fromUtf8(c.pendant));
        const TIssueEcriture r = dm.EnregistrerBeneficiaire(*b, {false, etab, nom, c.charge ? &chargee : nullptr});
        EXPECT_EQ(r.etat, c.etat) << r.texte.toStdString();
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(poste.dm->InTransaction());
        // CONCAT_WS skips nulls, so a beneficiary without a payee ends at its town, as in "90001B
        // AUTRE LILLE". A deleted beneficiary gives no row, hence an empty text.
        EXPECT_EQ(
            Lignes("SELECT TRIM(CONCAT_WS(' ', b.NUMERO, b.RAISON_SOCIALE, b.VILLE, d.RAISON_SOCIALE)) FROM "
                   "BENEFICIAIRES_PAIEMENTS b LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                   "d.BENEFICIAIRE_PAIEMENT_ID = b.BENEFICIAIRE_PAIEMENT_ID")
                .toStdString(),
            c.attendu);
        bool journal = false;
        for (const auto& l : poste.log)
            journal = journal ||
                      l.texte.contains(QString::fromUtf8("vient d'être supprimé par un autre utilisateur"));
        EXPECT_EQ(journal, c.journal);
    }
}

// A creation gets its key, the establishment's next number and its payee's key in the save.
TEST_F(Beneficiaires, CreationNumberedInTheSave) {
    // Gives the establishment a last number of 90007, so the creation must take 90008 with its
    // letter and not start again at 90001.
    benef(1, "0750002B", "90007A", "C", "ANCIEN");
    auto b = nouveau("LIBRAIRIE");
    // A creation has no earlier establishment, name or loaded state to hand over, so those fields
    // stay empty.
    const TIssueEcriture r = dm.EnregistrerBeneficiaire(*b, {true, {}, {}});
    ASSERT_TRUE(r.Ecrit()) << r.texte.toStdString();
    // The new key is reported in the result and also set on the object, and the payee in memory
    // receives its own.
    EXPECT_EQ(r.id, b->beneficiaire_paiement_id());
    EXPECT_NE(b->Destinataires().GetDestinataire(0).destinataire_paiement_id(), 0);
    EXPECT_EQ(
        Lignes(QStringLiteral(
                   "SELECT b.NUMERO, b.RAISON_SOCIALE, d.RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS b "
                   "JOIN DESTINATAIRES_PAIEMENTS d ON d.BENEFICIAIRE_PAIEMENT_ID = "
                   "b.BENEFICIAIRE_PAIEMENT_ID WHERE b.BENEFICIAIRE_PAIEMENT_ID = %1")
                   .arg(r.id))
            .toStdString(),
        (TBeneficiaire::NumeroSuivant(90007) + QStringLiteral("|LIBRAIRIE|DEPOT LIBRAIRIE")).toStdString());
}

// Two workstations create the same name in one establishment: the second's window checked before the
// first saved, and its save refuses the name (96) under the lock, so the name stays once.
TEST_F(Beneficiaires, TheSameNameSavedMeanwhileIsRefusedInTheSave) {
    // A second workstation with its own connection, so that the two saves are separate
    // transactions.
    Poste autre;
    TdmBeneficiaire dmAutre{*autre.dm, College()};
    auto premier = nouveau("LIBRAIRIE");
    auto second = nouveau("LIBRAIRIE");
    // The second window's check, before the first saves: the name is free.
    ASSERT_FALSE(dm.RaisonUniquePourEtab(0, QStringLiteral("LIBRAIRIE"), second->etablissement_id()));
    // This save is already committed when the second begins, so the check made above is out of
    // date and only a new one inside the save can find the duplicate.
    ASSERT_TRUE(dmAutre.EnregistrerBeneficiaire(*premier, {true, {}, {}}).Ecrit());
    const TIssueEcriture r = dm.EnregistrerBeneficiaire(*second, {true, {}, {}});
    EXPECT_FALSE(r.Ecrit());
    EXPECT_EQ(r.message, 96);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE RAISON_SOCIALE = 'LIBRAIRIE'"))
                  .toStdString(),
              "1");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Two users create a beneficiary of one establishment at once: the second waits for the first's
// number, then takes the next one, so that no number is given twice.
TEST_F(Beneficiaires, TwoCreationsAtOnceTakeTwoNumbers) {
    Poste autre;
    TdmBeneficiaire dmAutre{*autre.dm, College()};
    // Read here while the other thread may be writing it, hence atomic. The plain r is read only
    // after join, which makes it visible.
    std::atomic<bool> fini{false};
    TIssueEcriture r;
    // Declared outside the block so that it can be joined after the first transaction has ended.
    std::thread second;
    {
        // The first creation is done step by step, not through the save, so that its transaction
        // can be held open while the second one starts.
        qor::TransactionGuard t(*autre.dm);
        const QString numero =
            TBeneficiaire::NumeroSuivant(dmAutre.RetourneLastNo(QStringLiteral("0750002B"), true));
        // A failed ASSERT leaves the test at once. That is possible here because the thread has
        // not started; from its start to the join only EXPECT is used, as destroying a joinable
        // thread would end the program.
        ASSERT_EQ(numero, "90001B");
        dmAutre.InsertBenef(20, 0, QStringLiteral("C"), QStringLiteral("0750002B"), numero,
                            QStringLiteral("PREMIER"), {}, {}, {}, {}, {}, {}, {}, {}, false);
        // While it runs, this thread alone uses dm and its connection; the main thread keeps to
        // dmAutre's.
        second = std::thread([&] {
            auto b = nouveau("SECOND");
            r = dm.EnregistrerBeneficiaire(*b, {true, {}, {}});
            fini = true;
        });
        // Leaves the second save time to reach the point where it waits. Without the pause, fini
        // could be false merely because the thread had not got that far.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(fini.load()) << "the second creation waits for the first";
        // Must come before the join: the second creation waits for this transaction, so joining
        // first would block both for good or until a lock timeout.
        t.Commit();
    }
    second.join();
    EXPECT_TRUE(r.Ecrit()) << r.texte.toStdString();
    EXPECT_EQ(
        Lignes("SELECT NUMERO, RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS ORDER BY NUMERO").toStdString(),
        (QStringLiteral("90001B|PREMIER\n") + TBeneficiaire::NumeroSuivant(90001) + QStringLiteral("|SECOND"))
            .toStdString());
}
