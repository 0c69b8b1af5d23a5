// The lists of issued revenue orders on one generated slip with later reimputations and a rejected
// order: the grid by every kind of selection, its total, the printed list and the extraction files
// agreeing with it, the slip's document queries, and the detail lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/orders/tests/slips_fixture.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "platform/report/dataset_source.h"
#include "platform/db/statement.h"
#include "platform/file/testing/full_disk.h"

using namespace qor;
using namespace qor::pilvo::orders;
using namespace qor::pilvo::orders::testing;

namespace {

// Budget of 0750001A, lines in the nomenclature's order 1 < 2 < 4 < 3:
//   1 AP 7067    2 AP 7068    3 SRH 7067    4 VS 7067 (domain D1)
void CreerBudget() {
    CreerServicesEtComptes({"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES", "DOMAINES",
                            "RECETTES_SAISIES", "RECETTES_IMPUTATIONS", "MEMOIRES", "RECTIFS_MEMOIRE", "CLIENTS_MEMOIRE",
                            "FACTURES_EXT", "RECEPTIONS", "ORDRES_RECETTES", "BORDEREAUX", "REJETS", "REIMPUTATIONS",
                            "CERTIFICATS_REIMPUTATION", "RECETTES_EXTOURNES", "EUROS", "MOTIFS_REJETS",
                            "ANNULS_RECETTES_SAISIES", "ORDRES_ANNUL_RECETTES", "MEMOIRES_PRESTATIONS",
                            "RECTIFS_PRESTATIONS", "PRESTATIONS"});
    // The line ids do not follow the budget's order: id 3 is service 13 (SRH) and id 4 is service
    // 12 (VS), the one line here with a domain. Later tests quote these ids directly, so a change
    // here moves their expected rows.
    for (const char* s : {
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
             "(21, '0750001A', 'D1', 'Domaine un', 'R')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, DOMAINE_ID, RECETTES_EN_COURS, "
             "RECETTES_EN_COURS_EXTOURNE) VALUES (1, 11, 1, NULL, 1000, 500), (2, 11, 2, NULL, 1000, 500), "
             "(3, 13, 1, NULL, 1000, 500), (4, 12, 1, 21, 1000, 500)",
             "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DUPONT')",
             "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, NUMERO, DATE_RECEPTION) VALUES "
             "(1, '0750001A', 'O', 'FE', 1, '2024-03-01')",
         })
        Sql(s);
}

// Next RECETTE_IMPUTATION_ID, shared by every line that Lignes inserts. SetUp puts it back to 1,
// so ids are predictable within a test: after Emettre, 1 is AP 120.00, 2 is SRH 30.00, 3 is the
// 120.01 and 4 the invoice's 80.00. The lines added by hand take 101 and 102, clear of the
// counter.
int gLigne = 1;
// One budget line of a revenue or an invoice. The amount stays text until M reads it. An extourne
// of 0 means no reversal order and is stored as NULL, and depassement holds the 'O' or 'N' written
// in the table.
struct Ligne {
    int imputation;
    const char* montant;
    int extourne = 0;
    const char* depassement = "N";
};

// Writes the lines of one owner. The owner's column name is spliced into the statement, since SQL
// cannot bind a name, while the values are bound. A line therefore belongs to a revenue or to an
// invoice according to the column passed, RECETTE_SAISIE_ID or FACTURE_EXT_ID.
void Lignes(const char* colonne, int item, const std::vector<Ligne>& lignes) {
    for (const Ligne& l : lignes)
        db::Run(Base(),
                QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, %1, IMPUTATION_ID, MONTANT, "
                               "RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES (:ID, :IT, :I, :M, :E, :D)")
                    .arg(QString::fromLatin1(colonne)),
                {{"ID", gLigne++}, {"IT", item}, {"I", l.imputation}, {"M", M(l.montant)},
                 {"E", l.extourne ? db::Value(l.extourne) : db::Value()}, {"D", QString::fromLatin1(l.depassement)}});
}

// An input revenue with its lines. Nothing here checks that the lines add up to montant, so the
// caller keeps them equal, as 120.00 + 30.00 for 150.00. The reference is made from the id, so
// revenue 1 shows as REF1 in the extraction. A null origine is stored as NULL.
void Saisie(int id, const char* montant, const char* debiteur, std::vector<Ligne> lignes, int pieces = 1,
            const char* origine = nullptr) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, REFERENCE, DEBITEUR, NB_PIECES, "
                           "MONTANT, DATE_SAISIE, ORIGINE) VALUES (:ID, '0750001A', :R, :D, :P, :M, '2024-03-10', :O)"),
            {{"ID", id}, {"R", QStringLiteral("REF%1").arg(id)}, {"D", QString::fromUtf8(debiteur)}, {"P", pieces},
             {"M", M(montant)}, {"O", origine ? db::Value(QString::fromLatin1(origine)) : db::Value()}});
    Lignes("RECETTE_SAISIE_ID", id, lignes);
}

// A mémoire carries its budget line in its own row: it writes nothing in RECETTES_IMPUTATIONS and
// uses no number of gLigne. Its debtor is client 1, DUPONT, and its order reference CMD1 for id 1
// is what the extraction shows under REFERENCES.
void Memoire(int id, int imputation, const char* montant) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, CLIENT_MEMOIRE_ID, "
                           "IMPUTATION_ID, EDITION, RECETTE_PREALABLE, DATE_SAISIE) "
                           "VALUES (:ID, '0750001A', :N, :C, :M, 1, :I, 'O', 'N', '2024-03-11')"),
            {{"ID", id}, {"N", id}, {"C", QStringLiteral("CMD%1").arg(id)}, {"M", M(montant)}, {"I", imputation}});
}

// An external invoice with its lines. Number and debtor come from the id (F1, CLIENT1), while the
// account 4111 and reception 1 are the same for every invoice. Two of them on one budget line end
// up on one order although their debtors differ, which the last test relies on.
void Facture(int id, const char* montant, int pieces, std::vector<Ligne> lignes) {
    db::Run(Base(),
            QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, COMPTE_CL4, "
                           "RECEPTION_ID, NB_PIECES) VALUES (:ID, '0750001A', :N, :M, :D, '4111', 1, :P)"),
            {{"ID", id}, {"N", QStringLiteral("F%1").arg(id)}, {"M", M(montant)}, {"D", QStringLiteral("CLIENT%1").arg(id)},
             {"P", pieces}});
    Lignes("FACTURE_EXT_ID", id, lignes);
}

// The no-break space that ends the account in both extraction formats. It looks like a plain space
// in a failure message, so it is named once here and used in the expected values.
const QString kNbsp(QChar(0x00A0));

// Common ground of the tests: a fresh budget, a program state, the data module under test and the
// log lines it produced. Tests issue a slip with Generer or Emettre, then read it back through the
// module's queries.
class ListesRecettes : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudget();
        gLigne = 1;
        state = std::make_unique<qor::testing::ProgramState>();
        // Set before the data module is built, so that what it logs from its construction on is
        // collected too. Each entry is the text and its tag joined by a bar, the form the failure
        // test compares.
        state->dm->SetLog([this](char, const QString& texte, const QString& tag) { logs << texte + QLatin1Char('|') + tag; });
        dm = std::make_unique<TdmBordereauxRecette>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The data module was built on objects of state, so it goes first.
        dm.reset();
        state.reset();
    }
    // Issues one slip from whatever is waiting and returns its id. The callback answers true to
    // each id it is given. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value, so after a failure the test goes on with the id received.
    std::int64_t Generer() {
        // Called again for each slip, since tests insert new revenues between two slips.
        dm->ConstruireArbreBordereaux();
        const TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
        EXPECT_EQ(r.issue, TIssueGeneration::Cree) << r.message.toStdString();
        return r.bordereauId;
    }
    // One slip of four orders on 15/03/2024:
    //   1 I  a revenue on AP 7067 (120.00) and SRH 7067 (30.00), 2 pieces, of which 10.00 of the SRH line
    //        was reimputed to VS 7067 by a certificate printed on 02/04/2024
    //   2 I  120.01 on AP 7068, rejected
    //   3 M  a mémoire of 50.00 on VS 7067
    //   4 E  an invoice of 80.00 on SRH 7067, of which 5.00 reimputed to AP 7067 by budgetary
    //        reimputation n° 1 validated on 10/04/2024
    std::int64_t Emettre() {
        // The amounts inserted before the slip are the original ones: the reimputations and the
        // rejection come after it, so the slip is issued as if nothing had been corrected.
        Saisie(1, "150.00", "L'ÉLÈVE \"O.MONTANT\"", {{1, "120.00"}, {3, "30.00"}}, 2);
        Saisie(2, "120.01", "MAIRIE", {{2, "120.01"}});
        Memoire(1, 4, "50.00");
        Facture(1, "80.00", 1, {{3, "80.00"}});
        const std::int64_t b = Generer();
        for (const char* s : {
                 "UPDATE RECETTES_IMPUTATIONS SET MONTANT_REIMPUTE = 10 WHERE RECETTE_SAISIE_ID = 1 AND IMPUTATION_ID = 3",
                 "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) "
                 "VALUES (1, '0750001A', 1, '2024-04-02')",
                 "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, CERTIFICAT_REIMPUTATION_ID) "
                 "VALUES (1, 1, 'N', 1)",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT, "
                 "REIMPUTATION_ID) VALUES (101, 1, 4, 10, 1)",
                 "UPDATE RECETTES_IMPUTATIONS SET MONTANT_REIMPUTE = 5 WHERE FACTURE_EXT_ID = 1",
                 "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, NUMERO, DATE_VALIDATION) "
                 "VALUES (2, 1, 'O', 1, '2024-04-10')",
                 "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT, "
                 "REIMPUTATION_ID) VALUES (102, 1, 1, 5, 2)",
                 "INSERT INTO REJETS (REJET_ID) VALUES (1)",
                 "UPDATE ORDRES_RECETTES SET REJET_ID = 1 WHERE NUMERO = 2",
             })
            Sql(s);
        return b;
    }
    // The grid's rows as "order kind service account amount[ R]".
    QStringList Grille(const TSelectionOrdres& s) {
        // Cleared before the call, so that the total a test compares afterwards was set by this
        // selection and not left by the previous one.
        dm->TotalGrille = Currency();
        dm->DefinirRequeteGrilleVisu(s);
        QStringList l;
        // A grid that did not open gives one row that no expected list holds, so a failed query
        // cannot pass for a selection without rows.
        if (!dm->tqGrilleVisu.Active()) return {QStringLiteral("fermée")};
        // The grid is read by pages. The remaining ones are loaded here, otherwise the walk could
        // stop at the end of the first page.
        dm->tqGrilleVisu.FetchAll();
        db::Dataset& q = dm->tqGrilleVisu;
        // NUM is the row's kind: in the expected rows 1 is an input revenue, 2 a mémoire, 4 an
        // invoice and 6 the receiving line of a reimputation.
        for (q.First(); !q.Eof(); q.Next())
            l << QStringLiteral("%1 %2 %3 %4 %5%6")
                     .arg(q.FieldByName("NO_ORDRE").AsString(), q.FieldByName("NUM").AsString(),
                          q.FieldByName("CodeService").AsString(), q.FieldByName("COMPTE").AsString(),
                          q.FieldByName("MONTANT").AsCurrency().toString(2),
                          q.FieldByName("REJET").IsNull() ? QString() : QStringLiteral(" R"));
        return l;
    }
    // The non-rejected amount of the printed list.
    Currency TotalListe(const TSelectionOrdres& s) {
        // This call prepares the query and leaves it closed, so it is opened here, unlike the
        // grid's.
        dm->DefinirRequeteEditionListe(s);
        db::Query& q = dm->tqEditionListe;
        q.Open();
        Currency t;
        // A row of a rejected order has 1 or more in COLUMN18 and is left out. MONTANT_REIMPUT is
        // already net of what was reimputed: the invoice's source line counts 75.00, not 80.00,
        // and its receiving line brings the other 5.00.
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("COLUMN18").AsLargeInt() < 1) t += q.FieldByName("MONTANT_REIMPUT").AsCurrency();
        // The next selection redefines this same query, so it is not left open.
        q.Close();
        return t;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    // Declared after state, so that the default destruction order releases it first as well.
    std::unique_ptr<TdmBordereauxRecette> dm;
    // Entries kept as "text|tag". Several tests end by checking that the list is empty, which
    // shows that no query failed and was merely logged.
    QStringList logs;
};

// A selection as the window would hand it over. valeur is text whatever the type: an id for a
// service, domain or account, an amount otherwise. Operators and criteria are filled for every
// type, though just the advanced one adds conditions that refer to them.
TSelectionOrdres Selection(int type, const QString& valeur = QString()) {
    TSelectionOrdres s;
    s.type = type;
    s.valeur = valeur;
    s.operateurs = CreerOperateurs();
    s.criteres = TdmBordereauxRecette::CriteresSelection(QStringLiteral("0750001A"));
    return s;
}

// The advanced selection of one condition on the named criterion.
TSelectionOrdres Avancee(const char* critere, int operateur, const char* v1, const char* v2 = "") {
    // A condition names its criterion by position in s.criteres, so the position is looked up by
    // label in the very list the selection carries. A label that is not found leaves i at the
    // list's size, which is no valid position.
    TSelectionOrdres s = Selection(slAvancee);
    int i = 0;
    while (i < static_cast<int>(s.criteres.size()) && s.criteres[static_cast<std::size_t>(i)].libelle != QString::fromUtf8(critere)) ++i;
    objConditionSelection c;
    c.critere = i;
    c.operateur = operateur;
    c.valeur1 = QString::fromUtf8(v1);
    c.valeur2 = QString::fromUtf8(v2);
    s.conditions.push_back(c);
    return s;
}

// One row of the table of cases: the selection, the grid rows it must give in order, and the
// totals as text.
struct CasGrille {
    const char* nom;
    TSelectionOrdres selection;
    // Rows in the form made by Grille. The order counts, so a case checks the sort as well as the
    // choice of rows.
    QStringList lignes;
    // Rows marked R are listed but not added, hence 0.00 for a selection that finds the rejected
    // order alone.
    const char* total;
    // The printed list's total where it differs from the grid's: the list keeps an invoice order's
    // validated reimputation line in the order's block, at the slip's date, and finds the order's
    // lines by their net amount.
    const char* totalListe = nullptr;
};

// The expectations all describe the slip issued by Emettre, so they are valid only after it has
// run in the same test.
std::vector<CasGrille> CasDeSelection() {
    // A window that holds the certificate's date, 2 April, but neither the slip's, 15 March, nor
    // the budgetary validation, 10 April. Hence the single row of 10.00.
    TSelectionOrdres dates = Selection(slDate);
    dates.debut = QDate(2024, 4, 1);
    dates.fin = QDate(2024, 4, 5);
    // Both bounds on the same day: the bounds are included, or nothing would be found.
    TSelectionOrdres jour = Selection(slDate);
    jour.debut = jour.fin = QDate(2024, 3, 15);
    TSelectionOrdres memoires = Selection(slOrigine);
    memoires.origine = 2;
    // Same origin as the case above but on a selection of everything, which must still return all
    // seven rows.
    TSelectionOrdres toutAvecOrigine = Selection(slTout);
    toutAvecOrigine.origine = 2;
    TSelectionOrdres parMontant = Selection(slTout);
    parMontant.tri = trMontant;
    // Amounts are net of reimputations: SRH shows 20.00 for 30.00 less 10.00, and 75.00 for 80.00
    // less 5.00. Within an order the rows stand by service code, so in order 4 the receiving AP
    // line comes ahead of the invoice's own SRH line.
    const QStringList tout{"1 1 AP 7067 120.00", "1 1 SRH 7067 20.00", "1 6 VS 7067 10.00", "2 1 AP 7068 120.01 R",
                           "3 2 VS 7067 50.00",  "4 6 AP 7067 5.00",   "4 4 SRH 7067 75.00"};
    // Some totals worked out: service 11 gives 120.00 + 5.00 = 125.00, the 120.01 being rejected.
    // On 15 March the grid adds 120 + 20 + 50 + 75 = 265.00, and the list 5.00 more, as it dates
    // the invoice's receiving line by the slip. For April the grid has 10.00 + 5.00 = 15.00 and
    // the list just the 10.00, for the same reason. The amounts 120.00 and 120.01 are one cent
    // apart, so a comparison with any tolerance would show.
    return {
        {"everything", Selection(slTout), tout, "280.00"},
        {"the origin is ignored outside a selection by origin", toutAvecOrigine, tout, "280.00"},
        {"sorted by amount", parMontant,
         {"4 6 AP 7067 5.00", "1 6 VS 7067 10.00", "1 1 SRH 7067 20.00", "3 2 VS 7067 50.00", "4 4 SRH 7067 75.00",
          "1 1 AP 7067 120.00", "2 1 AP 7068 120.01 R"},
         "280.00"},
        {"one service", Selection(slService, "11"), {"1 1 AP 7067 120.00", "2 1 AP 7068 120.01 R", "4 6 AP 7067 5.00"}, "125.00"},
        {"one domain", Selection(slDomaine, "21"), {"1 6 VS 7067 10.00", "3 2 VS 7067 50.00"}, "60.00"},
        {"one account", Selection(slCompte, "2"), {"2 1 AP 7068 120.01 R"}, "0.00"},
        {"an amount equal to the cent", Selection(slMontant, "120.00"), {"1 1 AP 7067 120.00"}, "120.00"},
        {"an amount of a rejected order", Selection(slMontant, "120.01"), {"2 1 AP 7068 120.01 R"}, "0.00"},
        {"an empty amount reads 0.00", Selection(slMontant, ""), {}, "0.00"},
        {"an invoice order by the order's amount", Selection(slMontant, "80.00"), {"4 4 SRH 7067 75.00"}, "75.00", "0.00"},
        {"not by its lines' net amount", Selection(slMontant, "75.00"), {}, "0.00", "75.00"},
        {"reimputation lines by their certificate's date", dates, {"1 6 VS 7067 10.00"}, "10.00"},
        {"orders by their slip's date", jour,
         {"1 1 AP 7067 120.00", "1 1 SRH 7067 20.00", "2 1 AP 7068 120.01 R", "3 2 VS 7067 50.00", "4 4 SRH 7067 75.00"},
         "265.00", "270.00"},
        {"one origin", memoires, {"3 2 VS 7067 50.00"}, "50.00"},
        {"advanced: the amount is each block's own", Avancee("Montant", opEgal, "10.00"), {"1 6 VS 7067 10.00"}, "10.00"},
        {"advanced: a debtor holding quotes and O.MONTANT is a value",
         Avancee("Débiteur", opAvecCaracteres, "L'ÉLÈVE \"O.MONTANT\""),
         {"1 1 AP 7067 120.00", "1 1 SRH 7067 20.00", "1 6 VS 7067 10.00"}, "150.00"},
        {"advanced: the date is each block's own", Avancee("Date d'édition", opComprisEntre, "2024-04-01", "2024-04-30"),
         {"1 6 VS 7067 10.00", "4 6 AP 7067 5.00"}, "15.00", "10.00"},
        {"advanced: rejected", Avancee("Ordre rejeté", opOui, ""), {"2 1 AP 7068 120.01 R"}, "0.00"},
        {"advanced: an origin", Avancee("Origine", opEgal, "M"), {"3 2 VS 7067 50.00"}, "50.00"},
        {"advanced: a domain", Avancee("Domaine", opEgal, "D1"), {"1 6 VS 7067 10.00", "3 2 VS 7067 50.00"}, "60.00"},
        {"advanced: an order number", Avancee("Numéro d'ordre", opEgal, "3"), {"3 2 VS 7067 50.00"}, "50.00"},
    };
}

}  // namespace

// Runs every case on one slip, with the same data module throughout, so a selection that left
// something behind would upset the next case.
TEST_F(ListesRecettes, TheGridSelectsItsRowsAndTotalsTheAmountsNotRejected) {
    Emettre();
    for (const CasGrille& c : CasDeSelection()) {
        // Adds the case's name to a failure, which would otherwise give the same source position
        // for every case.
        SCOPED_TRACE(c.nom);
        // Must come before the total is checked: it is this call that fills TotalGrille.
        EXPECT_EQ(Grille(c.selection), c.lignes);
        EXPECT_EQ(dm->TotalGrille, M(c.total));
        // The printed list picks the same amounts, but for an invoice order's lines.
        EXPECT_EQ(TotalListe(c.selection), M(c.totalListe ? c.totalListe : c.total));
    }
    // Checked once for all the cases. A selection whose expected result is empty could hide an
    // error, and the log would tell.
    EXPECT_TRUE(logs.isEmpty()) << logs.join(QLatin1Char('\n')).toStdString();
}

// The advanced selection offers the window's ten criteria, their lists the establishment's own.
// The invoice of 80.00 with 5.00 reimputed by a validated budgetary reimputation: the printed list
// keeps both its lines in the invoice order's block, each with the order's amount and the slip's
// date, and finds them by the line's net amount, not by the order's.
TEST_F(ListesRecettes, TheListKeepsAReimputedInvoiceLineInItsOrder) {
    Emettre();
    // Keeps the rows of order 4 alone and sets nine fields side by side, so that the source line
    // and the receiving line can be compared as whole texts.
    const auto lignes = [this](const TSelectionOrdres& s) {
        dm->DefinirRequeteEditionListe(s);
        db::Query& q = dm->tqEditionListe;
        q.Open();
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("COLUMN4").AsInteger() == 4)
                l << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(q.FieldByName("num").AsString(), q.FieldByName("COLUMN5").AsString(),
                              q.FieldByName("COLUMN10").AsCurrency().toString(2),
                              q.FieldByName("COLUMN11").AsCurrency().toString(2),
                              q.FieldByName("MONTANT_REIMPUT").AsCurrency().toString(2),
                              q.FieldByName("MONTANT").AsCurrency().toString(2), q.FieldByName("COLUMN13").AsString(),
                              q.FieldByName("COLUMN14").AsDate().toString(Qt::ISODate), q.FieldByName("COLUMN20").AsString());
        q.Close();
        return l;
    };
    // The line's own 80.00, less 5.00 reimputed, leaves 75.00; the second 80.00 is the order's
    // amount.
    const QString reste = QStringLiteral("4 SRH 80.00 -5.00 75.00 80.00 0 2024-03-15 O");
    // The receiving line has its own 5.00 and nothing taken from it, but repeats the order's 80.00
    // and the slip's date rather than the validation's.
    const QString reimpute = QStringLiteral("4 AP 5.00 0.00 5.00 80.00 2 2024-03-15 O");
    EXPECT_EQ(lignes(Selection(slTout)), (QStringList{reste, reimpute}));
    EXPECT_EQ(lignes(Selection(slMontant, "75.00")), QStringList{reste});
    EXPECT_EQ(lignes(Selection(slMontant, "5.00")), QStringList{reimpute});
    // The order's amount finds neither line, since they are worth 75.00 and 5.00. The grid does
    // the reverse: 80.00 finds the row there and 75.00 does not.
    EXPECT_EQ(lignes(Selection(slMontant, "80.00")), QStringList{});
    EXPECT_EQ(lignes(Avancee("Montant", opEgal, "75.00")), QStringList{reste});
    // On the slip's day both lines come out, the receiving one included.
    TSelectionOrdres jour = Selection(slDate);
    jour.debut = jour.fin = QDate(2024, 3, 15);
    EXPECT_EQ(lignes(jour), (QStringList{reste, reimpute}));
    // The day of the budgetary validation gives the list nothing, while the grid finds its row on
    // that same day.
    TSelectionOrdres validation = Selection(slDate);
    validation.debut = validation.fin = QDate(2024, 4, 10);
    EXPECT_EQ(lignes(validation), QStringList{});
    // The grid keeps showing the reimputed line apart, at its validation date.
    EXPECT_EQ(Grille(validation), QStringList{QStringLiteral("4 6 AP 7067 5.00")});
}

TEST_F(ListesRecettes, TheAdvancedCriteriaAndTheirValueLists) {
    Emettre();
    // A service needs both its reference and its own row to be usable. With both present, the
    // establishment is what keeps ZZ out of the list, not an incomplete entry.
    Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (99, '0750002B', 'ZZ', 'Autre établissement', 'G', 1)");
    Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (99, 99, 'R')");
    const CritereList c = TdmBordereauxRecette::CriteresSelection(QStringLiteral("0750001A"));
    // The labels are compared in order: tests reach a criterion by its position, so moving one
    // would change which criterion they address.
    QStringList libelles;
    for (const objCritereSelection& x : c) libelles << x.libelle;
    EXPECT_EQ(libelles, (QStringList{"Numéro d'ordre", "Service", "Domaine", "Activite", "Compte", "Date d'édition",
                                     "Débiteur", "Montant", "Origine", "Ordre rejeté"}));
    // The establishment's code is bound, never written into a list's text.
    for (const objCritereSelection& x : c) EXPECT_FALSE(x.requeteValeurs.contains(QStringLiteral("0750001A"))) << x.libelle.toStdString();
    // Finds the criterion by label and loads its values. They are compared without surrounding
    // blanks. The labels were checked just above, so the position found here exists.
    const auto valeurs = [&c, &libelles](const char* libelle) {
        QStringList l;
        for (const ValeurListe& v : TdmSelectionsAvancees().ValeursCritere(
                 c[static_cast<std::size_t>(libelles.indexOf(QString::fromUtf8(libelle)))]))
            l << v.valeur.trimmed();
        return l;
    };
    EXPECT_FALSE(valeurs("Service").contains(QStringLiteral("ZZ")));
    EXPECT_TRUE(valeurs("Service").contains(QStringLiteral("AP")));
    EXPECT_EQ(valeurs("Domaine"), QStringList{QStringLiteral("D1")});
    // The names come from three places: the input revenues, the mémoire's client and the invoice.
    // They are in alphabetical order, and the one holding quotes comes back unchanged.
    EXPECT_EQ(valeurs("Débiteur"), (QStringList{"CLIENT1", "DUPONT", "L'ÉLÈVE \"O.MONTANT\"", "MAIRIE"}));
    EXPECT_EQ(valeurs("Origine").size(), 5);
    // An establishment code that is no code lists nothing.
    EXPECT_TRUE(TdmSelectionsAvancees().ValeursCritere(TdmBordereauxRecette::CriteresSelection(QStringLiteral("X' OR '1'='1"))[1])
                    .empty());
}

TEST_F(ListesRecettes, AFailedGridIsEmptyWithANilTotalAndLogged) {
    Emettre();
    TSelectionOrdres s = Avancee("Montant", opEgal, "10.00");
    // The list has ten criteria, so 99 points at none and the query cannot be built.
    s.conditions[0].critere = 99;  // a saved selection of another version
    // A total that no selection gives: finding zero afterwards proves that the failing call reset
    // it. The grid is called directly here because the Grille helper clears the total itself.
    dm->TotalGrille = M("999.00");
    dm->DefinirRequeteGrilleVisu(s);
    // The grid is left closed and does not keep the rows of an earlier selection.
    EXPECT_FALSE(dm->tqGrilleVisu.Active());
    EXPECT_EQ(dm->TotalGrille, Currency());
    // Exactly one entry, so the failure is reported once.
    EXPECT_EQ(logs, QStringList{QStringLiteral(
                        "PILVO : Erreur lors de la recherche des ordres de recettes|TdmBordereauxRecettes.DefinirRequeteGrilleVisu")});
    // The next selection works again.
    EXPECT_EQ(Grille(Selection(slCompte, "2")), QStringList{QStringLiteral("2 1 AP 7068 120.01 R")});
}

namespace {

// Runs an outside program and returns its standard output. A failure to finish within a minute or
// a non-zero exit code fails the test, with the program's error text, but still returns what was
// read.
QString Executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    // The arguments go as a list with no shell between, so the quotes in the XPath expressions
    // need no escaping.
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows of the XML extraction, each as its children's "NAME=text" joined by "|".
QStringList LireXml(const QString& fichier) {
    // pugixml recognises the file's UTF-16 by itself and hands out UTF-8, hence the fromUtf8
    // below.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(fichier.toStdString().c_str()));
    QStringList l;
    for (pugi::xml_node r : doc.document_element().child("ORDRES_DE_RECETTES").children("RECETTE")) {
        QStringList champs;
        for (pugi::xml_node c : r.children())
            champs << QString::fromUtf8(c.name()) + QLatin1Char('=') + QString::fromUtf8(c.child_value());
        l << champs.join(QLatin1Char('|'));
    }
    return l;
}

// Reads the table with a separate reader, Python's dbfread, as an array of one object per record.
// Each value is turned into text, so a date arrives as 2024-03-15 and an amount as digits, while a
// null stays null. If the output cannot be parsed the array is empty, which the test's size check
// catches.
QJsonArray LireDbf(const QString& fichier) {
    const QString sortie = Executer(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys,dbfread\n"
                        "t=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                        "print(json.dumps([{k:(str(v) if v is not None else None) for k,v in r.items()} for r in t]))"),
         fichier});
    return QJsonDocument::fromJson(sortie.toUtf8()).array();
}

}  // namespace

// Extracts the same selection twice, as XML then as dBase, and holds both to the seven rows and
// the 280.00 of the grid. The query has to be defined again before each extraction, because the
// extraction closes it.
TEST_F(ListesRecettes, TheExtractionWritesTheListInBothFormats) {
    Emettre();
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("ordres.xml"));
    dm->DefinirRequeteEditionListe(Selection(slTout));
    TResultatExtraction r = dm->ExtractionOrdreRecetteExecute(xml);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les ordres de recettes ont été extraits avec succès."));
    EXPECT_FALSE(dm->tqEditionListe.Active());
    // Parses the file without printing it: the exit code tells whether it is well formed, quotes
    // and accents of the debtor included.
    Executer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    // UTF-16 with its byte-order mark, as xmllint reads it: the non-rejected total is the grid's.
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is given because the two bytes are compared as data, not as a string. FF FE marks
    // the little-endian form.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
    // MONTANT_REIMPUTE is negative on a source line, so the two sums are added: 120 + 30 + 10 + 50
    // + 80 + 5 = 295, then -10 and -5 give 280. XPath prints a whole number without decimals.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"),
                        QStringLiteral("sum(//RECETTE[REJET='']/MONTANT) + sum(//RECETTE[REJET='']/MONTANT_REIMPUTE)"), xml})
                  .trimmed(),
              QStringLiteral("280"));
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"), QStringLiteral("string(//PARAMETRES/EXTRACTION)"), xml})
                  .trimmed(),
              QStringLiteral("LISTE DES ORDRES DE RECETTES"));
    const QStringList lignes = LireXml(xml);
    // Here an order's own lines come before its receiving ones, so order 4 has SRH first, unlike
    // the grid. A receiving line has a label in place of the reference, and the date tells the two
    // kinds apart: the certificate's own date for VS in order 1, the slip's date for AP in order
    // 4.
    const QStringList attendu{
        "REJET=|NO_BORDEREAU=1|ORDRE=1|SERVICE=AP|DOMAINE=|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=L'ÉLÈVE \"O.MONTANT\"|MONTANT=120.00|MONTANT_REIMPUTE=0.00|DATE=15/03/2024|REFERENCES=REF1|"
            "PIECES_JOINTES=2|ORIGINE=Saisie (hors Extourne)",
        "REJET=|NO_BORDEREAU=1|ORDRE=1|SERVICE=SRH|DOMAINE=|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=L'ÉLÈVE \"O.MONTANT\"|MONTANT=30.00|MONTANT_REIMPUTE=-10.00|DATE=15/03/2024|REFERENCES=REF1|"
            "PIECES_JOINTES=2|ORIGINE=Saisie (hors Extourne)",
        "REJET=|NO_BORDEREAU=1|ORDRE=1|SERVICE=VS|DOMAINE=D1|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=L'ÉLÈVE \"O.MONTANT\"|MONTANT=10.00|MONTANT_REIMPUTE=0.00|DATE=02/04/2024|REFERENCES=CERT. REIMPUT.|"
            "PIECES_JOINTES=2|ORIGINE=Saisie (hors Extourne)",
        "REJET=O|NO_BORDEREAU=1|ORDRE=2|SERVICE=AP|DOMAINE=|ACTIVITE=|COMPTE=7068" + kNbsp +
            "|DEBITEUR=MAIRIE|MONTANT=120.01|MONTANT_REIMPUTE=0.00|DATE=15/03/2024|REFERENCES=REF2|PIECES_JOINTES=1|"
            "ORIGINE=Saisie (hors Extourne)",
        "REJET=|NO_BORDEREAU=1|ORDRE=3|SERVICE=VS|DOMAINE=D1|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=DUPONT|MONTANT=50.00|MONTANT_REIMPUTE=0.00|DATE=15/03/2024|REFERENCES=CMD1|PIECES_JOINTES=1|"
            "ORIGINE=Mémoires",
        "REJET=|NO_BORDEREAU=1|ORDRE=4|SERVICE=SRH|DOMAINE=|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=CLIENT1|MONTANT=80.00|MONTANT_REIMPUTE=-5.00|DATE=15/03/2024|REFERENCES=F1|PIECES_JOINTES=1|"
            "ORIGINE=Externe (hors Extourne)",
        "REJET=|NO_BORDEREAU=1|ORDRE=4|SERVICE=AP|DOMAINE=|ACTIVITE=|COMPTE=7067" + kNbsp +
            "|DEBITEUR=CLIENT1|MONTANT=5.00|MONTANT_REIMPUTE=0.00|DATE=15/03/2024|REFERENCES=REIMPUT. BUDG.|"
            "PIECES_JOINTES=1|ORIGINE=Externe (hors Extourne)",
    };
    EXPECT_EQ(lignes, attendu);

    // The same rows in the dBase table, numbers as numbers.
    dm->DefinirRequeteEditionListe(Selection(slTout));
    // The name given is the XML file's. The table is then read as ordres.dbf, in the same
    // directory with the extension changed.
    dm->CreerTableDBF(xml);
    r = dm->ExtractionOrdreRecetteDbfExecute();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QJsonArray t = LireDbf(dir.filePath(QStringLiteral("ordres.dbf")));
    // An ASSERT, since the checks below read rows 3 and 6 by position.
    ASSERT_EQ(t.size(), attendu.size());
    Currency total;
    int pieces = 0;
    for (const QJsonValue& v : t) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value("ETABLIS").toString(), QStringLiteral("0750001A"));
        EXPECT_EQ(o.value("EXERCICE").toString(), QStringLiteral("2024"));
        EXPECT_TRUE(o.value("COMPTE").toString().endsWith(kNbsp));
        // Same rule as the XPath sum: rejected rows are skipped and the negative reimputed part is
        // added. The column is MTREIMPUT here because a dBase field name holds at most ten
        // characters.
        if (o.value("REJET").toString() != QStringLiteral("O"))
            total += *Currency::parse(o.value("MONTANT").toString()) + *Currency::parse(o.value("MTREIMPUT").toString());
        // Orders 1 to 4 have 2, 1, 1 and 1 pieces over 3, 1, 1 and 2 rows: 6 + 1 + 1 + 2 = 10.
        pieces += o.value("PJ").toString().toInt();
    }
    EXPECT_EQ(total, M("280.00"));
    EXPECT_EQ(pieces, 10);  // every row, a reimputation line too, with its order's pieces
    // The last row is the invoice's receiving line of 5.00, dated like its order and keeping its
    // origin.
    const QJsonObject budgetaire = t[6].toObject();
    EXPECT_EQ(budgetaire.value("REFERENCE").toString(), QStringLiteral("REIMPUT. BUDG."));
    EXPECT_EQ(budgetaire.value("DATE").toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(budgetaire.value("ORIGINE").toString(), QStringLiteral("Externe (hors Extourne)"));
    EXPECT_EQ(t[3].toObject().value("REJET").toString(), QStringLiteral("O"));

    // An empty selection: the envelope and an empty list.
    const QString vide = dir.filePath(QStringLiteral("vide.xml"));
    // No line is worth 1.00, so the extraction has nothing to write and must still report success.
    dm->DefinirRequeteEditionListe(Selection(slMontant, "1.00"));
    ASSERT_TRUE(dm->ExtractionOrdreRecetteExecute(vide).ok);
    EXPECT_EQ(Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//ORDRES_DE_RECETTES/*)"), vide})
                  .trimmed(),
              QStringLiteral("0"));
}

TEST_F(ListesRecettes, OnAFullDiskNothingIsWrittenNorToldDone) {
    file::testing::FullDisk disque;
    // Needs a small full volume that not every machine can provide, so the test is skipped with
    // the reason rather than failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    Emettre();
    dm->DefinirRequeteEditionListe(Selection(slTout));
    // The message is the same for both formats, so the user is told the cause and not a general
    // failure.
    TResultatExtraction r = dm->ExtractionOrdreRecetteExecute(disque.filePath(QStringLiteral("ordres.xml")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Espace disque insuffisant"));
    // Defined again, as after a successful extraction.
    dm->DefinirRequeteEditionListe(Selection(slTout));
    dm->CreerTableDBF(disque.filePath(QStringLiteral("ordres.xml")));
    r = dm->ExtractionOrdreRecetteDbfExecute();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Espace disque insuffisant"));
    // Checked after both attempts: neither a partial XML file nor a partial table is left behind.
    EXPECT_EQ(disque.leftFiles(), QStringList());
    // The failing path closes the query too, so the next selection starts from a closed one.
    EXPECT_FALSE(dm->tqEditionListe.Active());
}

// The slip's document: a split input revenue gives each budget line its own amount; each of its
// pages shows the order's pieces, which the slip counts once, so that the rows add up to the slip's
// orders and to the next slip's earlier totals.
TEST_F(ListesRecettes, TheSlipDocumentAddsUpToItsOrdersAndTheNextEarlierTotals) {
    Saisie(1, "150.00", "ELEVE", {{1, "120.00"}, {3, "30.00"}}, 2);
    Saisie(2, "12.00", "MAIRIE", {{2, "12.00"}});
    // Gives the second revenue an amount entered in another currency. Its code USD then appears on
    // that order's row alone.
    Sql("INSERT INTO EUROS (EURO_ID, E_EMISSION, MONTANT_SAISIE) VALUES (5, 'USD', 13.5)");
    Sql("UPDATE RECETTES_SAISIES SET EURO_ID = 5 WHERE RECETTE_SAISIE_ID = 2");
    Memoire(1, 4, "50.00");
    Memoire(2, 4, "7.00");
    Facture(1, "80.00", 3, {{3, "60.00"}, {1, "20.00"}});
    const std::int64_t b = Generer();
    dm->PreparerEditionBordereau(b);
    db::Query& q = dm->tqEditionOrdre;
    q.Open();
    QStringList lignes;
    Currency total;
    int pieces = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        lignes << QStringLiteral("%1 %2 %3 %4 %5 [%6] %7 %8")
                      .arg(q.FieldByName("COLUMN4").AsString(), q.FieldByName("COLUMN5").AsString(),
                           q.FieldByName("COLUMN6").AsString(), q.FieldByName("COLUMN7").AsCurrency().toString(2),
                           q.FieldByName("COLUMN11").AsString(), q.FieldByName("COLUMN17").AsString(),
                           q.FieldByName("COLUMN8").AsString(), q.FieldByName("COLUMN1").AsString());
        total += q.FieldByName("COLUMN7").AsCurrency();
    }
    // One row for each budget line of an order. The invoice is order 2, ahead of MAIRIE's: the
    // numbers follow the budget lines, AP 7067 before AP 7068, and not the order of insertion. The
    // two mémoires of 50.00 and 7.00 make a single row of 57.00, with a general label as debtor.
    // The rows add up to 120 + 30 + 20 + 60 + 12 + 57 = 299.00.
    EXPECT_EQ(lignes, (QStringList{"1 AP 7067 120.00 2 [ ]  ELEVE", "1 SRH 7067 30.00 2 [ ]  ELEVE",
                                   "2 AP 7067 20.00 3 [E]  CLIENT1", "2 SRH 7067 60.00 3 [E]  CLIENT1",
                                   "3 AP 7068 12.00 1 [ ] USD MAIRIE", "4 VS 7067 57.00 3 [ ]  DIVERS DEBITEURS"}));
    EXPECT_EQ(total, M("299.00"));
    // The document: the second page of a split order says its pieces; the slip counts them once.
    TParametresMandatement p;
    // Built while the query is still open, since it reads its rows through the adapter; the query
    // is closed just after.
    const TBordereauOrdres bordereau = ConstruireBordereauOrdres(report::DatasetSource(q), TFamilleOrdres::Recette, p);
    q.Close();
    // An ASSERT, because the second line is read by position below.
    ASSERT_EQ(bordereau.lignes.size(), 6u);
    EXPECT_EQ(bordereau.lignes[1].pieces, 2);
    // The second row of order 1 prints its 2 pieces but adds none to the slip. The slip's count is
    // 2 + 0 + 3 + 0 + 1 + 3 = 9, where adding the rows would give 14.
    EXPECT_EQ(bordereau.lignes[1].piecesBordereau, 0);
    EXPECT_EQ(bordereau.totalBordereau, total);
    pieces = bordereau.piecesBordereau;
    EXPECT_EQ(pieces, 9);

    // The mémoire statement lists the two mémoires of the order that gathers them.
    dm->tqEditionEtatRecap.Open();
    // Both are on order 4. The entries of the other orders do not appear.
    EXPECT_EQ(dm->tqEditionEtatRecap.RecordCount(), 2);
    dm->tqEditionEtatRecap.Close();
    // The invoices' statement is empty here, the slip's one invoice being alone on its order.
    dm->tqEditionEtatRecapConv.Open();
    EXPECT_TRUE(dm->tqEditionEtatRecapConv.IsEmpty());
    dm->tqEditionEtatRecapConv.Close();

    // Gives the next slip something to issue, since everything inserted before is already on the
    // first.
    Memoire(3, 1, "1.00");
    const std::int64_t suivant = Generer();
    auto s = db::OpenStatement(Base(),
                               QStringLiteral("SELECT TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS FROM BORDEREAUX "
                                              "WHERE BORDEREAU_ID = :B"),
                               {{"B", suivant}});
    // What was added up from the printed rows must be what the next slip stores as earlier totals:
    // 299.00 and 9 pieces.
    EXPECT_EQ(s->FieldByName("TOTAL_ANTERIEURS").AsCurrency(), total);
    EXPECT_EQ(s->FieldByName("TOTAL_NB_PIECES_ANTERIEURS").AsInteger(), pieces);
}

// The mémoire statement: one row per service line of each gathered mémoire (service, unit cost,
// quantity, their product), a mémoire without service line still on one row; a gathered correction
// shows its own number and amount beside its mémoire's service lines.
TEST_F(ListesRecettes, TheMemoireStatementListsTheServiceLinesOfEachMemoire) {
    // Unit costs chosen with quantities that give the mémoire's amount: 2.5 x 4.20 = 10.50 and 1 x
    // 39.50 = 39.50, together 50.00.
    Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Repas', 4.20), (2, 'Nuitée', 39.50)");
    Memoire(1, 4, "50.00");
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (1, 1, 2.5), (1, 2, 1)");
    Memoire(2, 4, "7.00");
    // A mémoire on an order of its own is not on the statement.
    Memoire(3, 1, "8.40");
    // It has a service line of its own, 2 x 4.20 = 8.40, so its absence from the statement comes
    // from being alone on its order and not from having nothing to list.
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (3, 1, 2)");

    // Prepares the queries for the given slip, then reads the statement, so it can be called for
    // one slip after another.
    auto lignes = [&](std::int64_t bordereau) {
        dm->PreparerEditionBordereau(bordereau);
        db::Query& q = dm->tqEditionEtatRecap;
        q.Open();
        QStringList r;
        auto champ = [&](const char* nom, bool argent) {
            // A null shows as a dash, so a mémoire without service lines is told apart from one
            // with an empty name or a 0.00 amount.
            const db::Field& f = q.FieldByName(nom);
            return f.IsNull() ? QStringLiteral("-") : argent ? f.AsCurrency().toString(2) : f.AsString();
        };
        for (q.First(); !q.Eof(); q.Next())
            r << QStringList{champ("COLUMN2", false), champ("COLUMN3", false), champ("COLUMN4", false),
                             champ("COLUMN7", true),  champ("COLUMN10", false), champ("COLUMN11", true),
                             champ("COLUMN12", true), champ("COLUMN13", true)}
                     .join(QLatin1Char(' '));
        q.Close();
        return r;
    };
    // The second field is -1 for the mémoire itself and otherwise the correction's number. The
    // services come by name, Nuitée before Repas, not in the order they were entered.
    EXPECT_EQ(lignes(Generer()), (QStringList{"1 -1 VS 50.00 Nuitée 39.50 1.00 39.50",
                                              "1 -1 VS 50.00 Repas 4.20 2.50 10.50", "2 -1 VS 7.00 - - - -"}));

    // One correction for each of the gathered mémoires. The mémoires are already on the first
    // slip, so the second slip holds these two alone.
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, EDITION, "
        "RECETTE_PREALABLE) VALUES (11, 1, 1, 4.20, '0750001A', 'O', 'N'), (12, 2, 1, 3.00, '0750001A', 'O', 'N')");
    // The amount shown becomes the correction's 4.20, while the service lines stay those of the
    // mémoire and still add up to 50.00.
    EXPECT_EQ(lignes(Generer()), (QStringList{"1 1 VS 4.20 Nuitée 39.50 1.00 39.50", "1 1 VS 4.20 Repas 4.20 2.50 10.50",
                                              "2 1 VS 3.00 - - - -"}));
}

// What a reversal revenue order realised counts the slips up to the printed one, not later ones.
TEST_F(ListesRecettes, TheRealisedPartOfAReversalOrderStopsAtThePrintedSlip) {
    // The stored 65 is written in advance: it is the 40.00 of the first slip and the 25.00 of the
    // second, without the 5.00 marked as an excess.
    Sql("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, MONTANT_REALISE, "
        "NO_ORDRE, NO_BORDEREAU) VALUES (7, '0750001A', 501, 100, 65, 12, 3)");
    // Both lines refer to reversal order 7. The 5.00 flagged 'O' counts in the revenue but not in
    // what the reversal order realised.
    Saisie(1, "45.00", "ELEVE", {{1, "40.00", 7, "N"}, {1, "5.00", 7, "O"}}, 1, "X");
    const std::int64_t premier = Generer();
    Saisie(2, "25.00", "ELEVE", {{1, "25.00", 7, "N"}}, 1, "X");
    const std::int64_t second = Generer();

    dm->PreparerEditionBordereau(premier);
    // The first slip sees its own 40.00, although the second slip already exists and 65 is stored
    // on the order.
    EXPECT_EQ(dm->ResteExtourne(501), M("40.00"));
    // No reversal order has this number, and the answer is zero instead of an error.
    EXPECT_EQ(dm->ResteExtourne(502), Currency());
    dm->tqEditionRecDef.Open();
    ASSERT_EQ(dm->tqEditionRecDef.RecordCount(), 1);
    EXPECT_EQ(dm->tqEditionRecDef.FieldByName("MONTANT_REC_DEF").AsCurrency(), M("40.00"));
    // The remainder is 100 less the 65 stored on the order, and the last amount is the whole
    // revenue, 40.00 + 5.00.
    EXPECT_EQ(dm->tqEditionRecDef.FieldByName("MONTANT_RESTANT").AsCurrency(), M("35.00"));
    EXPECT_EQ(dm->tqEditionRecDef.FieldByName("MONTANT_TOT_DEF").AsCurrency(), M("45.00"));
    dm->tqEditionRecDef.Close();
    dm->PreparerEditionBordereau(second);
    // Seen from the second slip, the first one counts as well: 40.00 + 25.00.
    EXPECT_EQ(dm->ResteExtourne(501), M("65.00"));
}

// Follows the same revenue and mémoire from the waiting list to the slip, then reads what the
// selection window needs to offer. The three lists share tqDetail, so each must be read before the
// next is asked for.
TEST_F(ListesRecettes, DetailListsBoundsAndSelectionValues) {
    Saisie(1, "150.00", "ELEVE", {{1, "120.00"}, {3, "30.00"}}, 2);
    Memoire(1, 4, "50.00");
    // Awaiting: the split revenue once per line, each with its whole amount.
    dm->VoirListeRecettesEnAttente();
    EXPECT_TRUE(logs.isEmpty()) << logs.join(QLatin1Char('\n')).toStdString();
    QStringList attente;
    for (dm->tqDetail.First(); !dm->tqDetail.Eof(); dm->tqDetail.Next())
        attente << TdmBordereauxRecette::OrigineAttenteGetText(dm->tqDetail.FieldByName("ORIGINE").AsInteger()) +
                       QLatin1Char(' ') + dm->tqDetail.FieldByName("IMPUTATION").AsString() + QLatin1Char(' ') +
                       dm->tqDetail.FieldByName("MONTANT").AsCurrency().toString(2);
    // Both rows of the split revenue show 150.00, so this column must not be added up: it would
    // give 350.00 for 200.00 waiting.
    EXPECT_EQ(attente, (QStringList{"Recette Saisie AP - 7067 150.00", "Recette Saisie SRH - 7067 150.00",
                                    "Mémoire VS - 7067 50.00"}));
    const std::int64_t b = Generer();
    dm->VoirListeOrdres(b);
    QStringList ordres;
    for (dm->tqDetail.First(); !dm->tqDetail.Eof(); dm->tqDetail.Next())
        ordres << dm->tqDetail.FieldByName("NUMERO").AsString() + QLatin1Char(' ') +
                      dm->tqDetail.FieldByName("IMPUTATION").AsString() + QLatin1Char(' ') +
                      dm->tqDetail.FieldByName("MONTANT").AsCurrency().toString(2);
    // Same rule once issued, with the order's number in place of the origin.
    EXPECT_EQ(ordres, (QStringList{"1 AP - 7067 150.00", "1 SRH - 7067 150.00", "2 VS - 7067 50.00"}));
    // A slip without orders is not listed.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
        "(900, '0750001A', 9, 'RC', '2024-05-01')");
    dm->VoirListeBordereaux();
    ASSERT_EQ(dm->tqDetail.RecordCount(), 1);
    // The slip's amount counts the split revenue once, 150.00 + 50.00, unlike the rows of the list
    // above.
    EXPECT_EQ(dm->tqDetail.FieldByName("MONTANT").AsCurrency(), M("200.00"));

    // The latest date is that of the slip without orders: it is missing from the list of slips but
    // still widens the bounds.
    const TBornesDates d = dm->LireBornesDates(slDate);
    EXPECT_TRUE(d.lues);
    EXPECT_EQ(d.min, QDate(2024, 3, 15));
    EXPECT_EQ(d.max, QDate(2024, 5, 1));
    // Bounds exist for a selection by date. For another type, lues is false and the dates are not
    // to be used.
    EXPECT_FALSE(dm->LireBornesDates(slService).lues);

    // Sets the id beside its label: the window shows the text, and the id is what a selection
    // carries in valeur, as "11" for service AP.
    const auto textes = [](const std::vector<TValeurSelection>& v) {
        QStringList l;
        for (const TValeurSelection& x : v) l << x.id + QLatin1Char('=') + x.texte;
        return l;
    };
    // Ordered by code, so service 13 comes before service 12.
    EXPECT_EQ(textes(dm->RemplirValeursSelection(slService)),
              (QStringList{"11=AP - Activités pédagogiques", "13=SRH - Restauration", "12=VS - Vie scolaire"}));
    EXPECT_EQ(textes(dm->RemplirValeursSelection(slDomaine)), QStringList{"21=D1 - Domaine un"});
    EXPECT_EQ(textes(dm->RemplirValeursSelection(slCompte)), (QStringList{"1=7067 - Participations", "2=7068 - Autres"}));
    // An amount is typed in, so there is no list to offer.
    EXPECT_TRUE(dm->RemplirValeursSelection(slMontant).empty());
}

// One grid row in detail: the header of an order's budget line or of a reimputation line, the
// order's amounts over its lines, and what the reductions took off them (a reduction counts until
// its reduction order is rejected).
TEST_F(ListesRecettes, OneGridRowInDetail) {
    Emettre();
    // The ids are given when the slip is issued, so they are looked up by order number, which is
    // unique while a single slip exists.
    const std::int64_t ordre1 = Entier("SELECT ORDRE_RECETTES_ID FROM ORDRES_RECETTES WHERE NUMERO = 1");
    const std::int64_t ordre2 = Entier("SELECT ORDRE_RECETTES_ID FROM ORDRES_RECETTES WHERE NUMERO = 2");
    Sql("INSERT INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES (3, 'Pièce manquante')");
    // The slip that carries the rejection. Its date, 20 April, is the one the detail shows for the
    // rejected order, not that of the revenue slip.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
        "(950, '0750001A', 1, 'JC', '2024-04-20')");
    Sql("UPDATE REJETS SET MOTIF_REJET_ID = 3, BORDEREAU_ID = 950 WHERE REJET_ID = 1");
    // Two reductions of the AP line of order 1: one pending, one on a rejected reduction order.
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, REJET_ID) VALUES "
        "(70, '0750001A', 1, 4, 1)");
    Sql("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, RECETTE_IMPUTATION_ID, MONTANT, "
        "ORDRE_ANNUL_RECETTE_ID) VALUES (1, 1, 3, NULL), (2, 1, 4, 70)");

    // Joins the named fields of the current row. An empty field leaves its place between two bars,
    // so a value in the wrong column shows up.
    const auto ligne = [](db::Dataset& q, std::initializer_list<const char*> champs) {
        QStringList l;
        for (const char* c : champs) l << q.FieldByName(QString::fromLatin1(c)).AsString();
        return l.join(QLatin1Char('|'));
    };
    // The arguments are taken from a grid row: id, kind, service and account. For kind 1 the id is
    // the order's, so the service and account are needed to pick one line of a split order.
    dm->DefinirRecettedetail(ordre1, 1, QStringLiteral("SRH"), QStringLiteral("7067"));
    ASSERT_EQ(dm->tqRecettedetail.RecordCount(), 1);
    EXPECT_EQ(ligne(dm->tqRecettedetail, {"Column2", "Column3", "Column4", "Column5", "Column6", "column11", "column12",
                                          "Column15", "Column17", "Column20"}),
              QStringLiteral("|1|1|SRH - Restauration|7067 - Participations|2024-03-10|Saisie (hors Extourne)|||0"));
    dm->DefinirRecettedetail(ordre2, 1, QStringLiteral("AP"), QStringLiteral("7068"));
    EXPECT_EQ(ligne(dm->tqRecettedetail, {"Column2", "Column15"}), QStringLiteral("Pièce manquante|2024-04-20"));
    // For kind 6 the id is that of the receiving line itself, not the order's. This one comes from
    // a certificate, so the certificate's date and number fill columns 17 and 18.
    dm->DefinirRecettedetail(101, 6, QStringLiteral("VS"), QStringLiteral("7067"));
    ASSERT_EQ(dm->tqRecettedetail.RecordCount(), 1);
    EXPECT_EQ(ligne(dm->tqRecettedetail, {"column1", "Column7", "Column17", "Column18"}),
              QStringLiteral("101|D1 - Domaine un|2024-04-02|1"));
    // A budgetary reimputation uses columns 20 and 21 instead, for its number and validation date,
    // and still gives the invoice's order, 4.
    dm->DefinirRecettedetail(102, 6, QStringLiteral("AP"), QStringLiteral("7067"));
    EXPECT_EQ(ligne(dm->tqRecettedetail, {"Column4", "Column20", "Column21"}), QStringLiteral("4|1|2024-04-10"));

    // The order's amounts: one row over its two lines; the pending reduction counts, not the rejected one.
    dm->Definirdetmontant(ordre1, 1);
    ASSERT_EQ(dm->tqDetMontant.RecordCount(), 1);
    // The 150.00 leaves out the receiving line of 10.00, which would otherwise count that money
    // twice and give 160.00. The amount reimputed is shown apart.
    EXPECT_EQ(dm->tqDetMontant.FieldByName("column2").AsCurrency(), M("150.00"));
    EXPECT_EQ(dm->tqDetMontant.FieldByName("column3").AsCurrency(), M("10.00"));
    EXPECT_EQ(dm->tqDetMontantAttenue.FieldByName("column2").AsCurrency(), M("3.00"));
    // An invoice order is asked for with kind 4. Its 80.00 does not include the receiving line of
    // 5.00 either.
    dm->Definirdetmontant(Entier("SELECT ORDRE_RECETTES_ID FROM ORDRES_RECETTES WHERE NUMERO = 4"), 4);
    EXPECT_EQ(dm->tqDetMontant.FieldByName("column2").AsCurrency(), M("80.00"));
    EXPECT_EQ(dm->tqDetMontant.FieldByName("column3").AsCurrency(), M("5.00"));

    dm->ChargerLignesImputationRecette(ordre1, 1);
    QStringList lignes;
    for (dm->tqGrilleImput.First(); !dm->tqGrilleImput.Eof(); dm->tqGrilleImput.Next())
        lignes << ligne(dm->tqGrilleImput, {"Service", "Compte"}) + QLatin1Char(' ') +
                      dm->tqGrilleImput.FieldByName(QStringLiteral("Montant")).AsCurrency().toString(2) + QLatin1Char(' ') +
                      dm->tqGrilleImput.FieldByName(QStringLiteral("Réimputé")).AsCurrency().toString(2) + QLatin1Char(' ') +
                      dm->tqGrilleImput.FieldByName(QStringLiteral("Atténué")).AsCurrency().toString(2);
    // Just the two original lines: the VS line received through the certificate is not among them.
    // The reduction of 3.00 falls on AP, and the 10.00 reimputed on SRH.
    EXPECT_EQ(lignes, (QStringList{"AP|7067 120.00 0.00 3.00", "SRH|7067 30.00 10.00 0.00"}));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(QLatin1Char('\n')).toStdString();
}

// Read a page at a time, every sort gives the same rows as read at once: the grid's order ends on
// a key of its rows.
TEST_F(ListesRecettes, PagesOfTheGridFollowOneAnother) {
    Emettre();
    // Runs through every sort by its number, so the sort constants must stay consecutive from
    // trNumero to trMontant.
    for (int tri = trNumero; tri <= trMontant; ++tri) {
        SCOPED_TRACE(tri);
        TSelectionOrdres s = Selection(slTout);
        s.tri = tri;
        // More than the seven rows, so the reference is read in one go.
        dm->tqGrilleVisu.SetPageSize(200);
        const QStringList entier = Grille(s);
        dm->tqGrilleVisu.SetPageSize(2);
        dm->DefinirRequeteGrilleVisu(s);
        // The first page is already loaded when the grid opens. Seven rows by two make 2 + 2 + 2 +
        // 1, so four pages. The Grille helper is not used here because it would load everything at
        // once.
        int pages = 1;
        while (dm->tqGrilleVisu.CanFetchMore() && dm->tqGrilleVisu.FetchMore() > 0) ++pages;
        EXPECT_EQ(pages, 4);
        QStringList parPages;
        db::Dataset& q = dm->tqGrilleVisu;
        for (q.First(); !q.Eof(); q.Next())
            parPages << QStringLiteral("%1 %2 %3 %4 %5%6")
                            .arg(q.FieldByName("NO_ORDRE").AsString(), q.FieldByName("NUM").AsString(),
                                 q.FieldByName("CodeService").AsString(), q.FieldByName("COMPTE").AsString(),
                                 q.FieldByName("MONTANT").AsCurrency().toString(2),
                                 q.FieldByName("REJET").IsNull() ? QString() : QStringLiteral(" R"));
        // Rows that tie on the sort, such as the three of order 1 when sorted by number, are where
        // a page could repeat or skip one if their order were not fixed.
        EXPECT_EQ(parPages, entier);
        // Keeps the comparison from passing on two equally short lists.
        EXPECT_EQ(entier.size(), 7);
    }
}

// Two external invoices gathered on one order (500.00 and 300.00, its statement), the first then
// re-imputed whole to another budget line by the re-imputation entry: the slip reprinted lists that
// invoice once, at its 500.00, and the statement totals 800.00 (the re-imputation's receiving line
// carries the invoice too, and once counted it again).
TEST_F(ListesRecettes, AReimputedExternalInvoiceIsListedOnceOnTheReprintedSlip) {
    // Same budget line, reception and account for both, so one order gathers them; the next ASSERT
    // makes sure of it, as there would be no statement otherwise.
    Facture(1, "500.00", 1, {{3, "500.00"}});
    Facture(2, "300.00", 1, {{3, "300.00"}});
    const std::int64_t b = Generer();
    const std::int64_t ordre = Entier("SELECT ORDRE_RECETTES_ID FROM FACTURES_EXT WHERE FACTURE_EXT_ID = 1");
    ASSERT_EQ(Entier("SELECT ORDRE_RECETTES_ID FROM FACTURES_EXT WHERE FACTURE_EXT_ID = 2"), ordre);
    // Read before the re-imputation, while the invoice still has a single line. Afterwards this
    // query would match two.
    const std::int64_t ligne = Entier("SELECT RECETTE_IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = 1");

    // The real entry module writes the re-imputation, so the rows have the shape it gives them and
    // not one imitated by hand as in Emettre.
    pilvo::reimputations::TdmReimputations r(*state->dm, state->Context(), pilvo::revenues::TRestrictionsUtilisateur{});
    pilvo::reimputations::TSaisieReimputation saisie;
    saisie.type = pilvo::reimputations::trRecette;
    saisie.sourceId = ligne;
    saisie.cleOrdre = QStringLiteral("%1-2").arg(ordre);
    // The amount on offer is read from the source line by the module itself.
    saisie.montantOffert = r.MontantAReimputerRecette(ligne);
    pilvo::reimputations::TLigneRecue recue;
    recue.imputationId = 2;
    recue.serviceId = 11;
    recue.codeService = QStringLiteral("AP");
    recue.compte = 2;
    recue.numeroCompte = QStringLiteral("7068");
    recue.montant = M("500.00");
    saisie.lignes = {recue};
    pilvo::reimputations::TLigneReimputation source;
    // The source line is loaded before saving, because Enregistrer is given its state as well as
    // the entry.
    ASSERT_TRUE(r.FillLigneReimputation(source, ligne, QStringLiteral("R")));
    const auto enregistree = r.Enregistrer(0, saisie, source, {});
    ASSERT_EQ(enregistree.issue, pilvo::reimputations::Issue::Sauvee) << enregistree.message.toStdString();
    // The invoice now has its source line and the receiving one. This is the situation being
    // tested, so the test stops if it did not arise.
    ASSERT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = 1"), 2);

    // The same slip is prepared again after the change, as a reprint would do.
    dm->PreparerEditionBordereau(b);
    dm->tqEditionEtatRecapConv.Open();
    // The statement is built from the open query and keeps its own lines, which are read after the
    // query is closed.
    const auto etats = ConstruireEtatsExternes(report::DatasetSource(dm->tqEditionEtatRecapConv), TFamilleOrdres::Recette);
    dm->tqEditionEtatRecapConv.Close();
    ASSERT_EQ(etats.size(), 1u);
    QStringList lignes;
    for (const TLigneEtat& l : etats[0].lignes) lignes << l.memoire + QLatin1Char(' ') + l.montant.toString(2);
    // One line per invoice, F1 still at its 500.00. Taking the receiving line as well would list
    // F1 twice and bring the total to 1300.00.
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("F1 500.00"), QStringLiteral("F2 300.00")}));
    EXPECT_EQ(etats[0].total, M("800.00"));
}
