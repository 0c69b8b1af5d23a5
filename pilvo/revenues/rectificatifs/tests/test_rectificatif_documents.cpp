// The rectificatif document as printed: only the lines that changed against the state the
// rectificatif started from, the rise or reduction wording with positive amounts, each rectificatif
// numbered on its own pages, the letterhead moving the numbers to the foot, and the duplicate mention.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pilvo/revenues/rectificatifs/rectificatif_documents.h"
#include "pilvo/revenues/rectificatifs/rectificatifs.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::rectificatifs;
using namespace qor::pilvo::revenues::testing;

namespace {

// Relies on the form feed pdftotext writes after each page, so the list has one entry per page.
// The layout option keeps a row's columns on one line, which the row patterns below need. If the
// tool gives no output the list is empty and the tests stop at their page count.
QStringList pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString texte = QString::fromUtf8(p.readAllStandardOutput());
    // A font may draw "fi" or "fl" as one ligature character. Without this, words such as
    // "Certifié" or "rectificatif" would not match the expected text.
    texte.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    QStringList l = texte.split(QLatin1Char('\f'));
    // The form feed that ends the last page leaves an empty piece after it, which would count as
    // an extra page. One entry at most is dropped, so a blank page printed at the end still shows
    // in the count.
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

void app() {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_rectificatif_documents");
}

// Searches anywhere in the page. The pattern is UTF-8, for "°" and the accents. An unescaped dot,
// as in 40.00, matches any character, while a literal asterisk has to be escaped.
bool contient(const QString& page, const char* motif) {
    return QRegularExpression(QString::fromUtf8(motif)).match(page).hasMatch();
}

// Mémoire 42 bills 2 × "Location salle" at 40.00 and 1 × "Photocopies" at 5.00 (85.00), on order 600.
// Rectificatif 1 takes the rooms to 3 (+40.00) and is carried by order 601; rectificatif 2 starts
// from it and takes them down to 1 (-80.00).
class DocumentsRectificatifs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        // Rows are inserted before those that name their ids: services, client and orders, then
        // the mémoire, then its lines.
        for (const char* s : {
                 "UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1', "
                 "DOMICILIATION = 'TRESOR PUBLIC', CHEF_ETABLISSEMENT = 'M. LE PROVISEUR', LIBELLE_COMPTABLE = "
                 "'L''AGENT COMPTABLE' WHERE ETABLISSEMENT_ID = '0750001A'",
                 "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 40), (2, 'Photocopies', 5)",
                 "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE) VALUES "
                 "(1, 'DURAND', '1 rue', '75011', 'PARIS')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES "
                 "(600, '0750001A', 1, 85), (601, '0750001A', 2, 40)",
                 "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
                 "ORDRE_RECETTES_ID, EDITION, COMMANDE) VALUES (900, '0750001A', 42, 85, 1, 1, 600, 'O', 'BC 7')",
                 "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (900, 1, 2), (900, 2, 1)",
             })
            Sql(s);
        // Must exist before the data module, which keeps a reference to its TdmMain; TearDown
        // releases them in the opposite order.
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmRectificatifs>(*state->dm, state->Context(), pilvo::revenues::TRestrictionsUtilisateur{});
        premier = Creer("3");
        // Has no WHERE clause, so it must run while the first rectificatif is the only one. It
        // also has to come before the second is created: until the first is carried by an order, a
        // new one on the same mémoire is refused.
        Sql("UPDATE RECTIFS_MEMOIRE SET ORDRE_RECETTES_ID = 601, EDITION = 'O'");
        second = Creer("1");
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Changes only the room quantity and saves the whole list, so the photocopies line is recorded
    // too, with no difference. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::int64_t Creer(const char* salles) {
        const TEtatRectificatif e = dm->EtatPourCreation(900);
        std::vector<TLigneRectificatif> l = e.lignes;
        for (TLigneRectificatif& x : l)
            if (x.prestationId == 1) x.nombre = M(salles);
        const TResultatRectificatif r = dm->Enregistrer(0, -1, e, l);
        EXPECT_EQ(r.issue, IssueRectificatif::Sauve) << r.message.toStdString();
        return r.id;
    }
    QStringList Imprimer(const std::vector<std::int64_t>& ids, bool duplicata, bool entete = false) {
        // Fills tqDocRectificatifs, which the document creation below reads, so it has to run
        // first.
        dm->SelectionnerDocuments(ids);
        TOptionsDocument o;
        o.annee = 2024;
        o.dateTravail = QDate(2024, 3, 15);
        o.duplicata = duplicata;
        o.papierEntete = entete;
        auto r = CreerDocumentsRectificatifs(dm->tqDocRectificatifs, TIdentiteEtablissement::Lire(Base(), QStringLiteral("0750001A")), o);
        // The counter gives each print of a test its own file.
        const QString pdf = dossier.filePath(QStringLiteral("doc%1.pdf").arg(++n));
        report::writePdf(*r->render(), pdf);
        return pages(pdf);
    }
    QTemporaryDir dossier;
    int n = 0;
    std::int64_t premier = -1, second = -1;
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmRectificatifs> dm;
};

TEST_F(DocumentsRectificatifs, ARiseAndAReductionEachOnTheirOwnNumberedPages) {
    const QStringList p = Imprimer({premier, second}, false);
    ASSERT_EQ(p.size(), 2) << p.join("\n====\n").toStdString();
    for (const QString& page : p) {
        EXPECT_TRUE(contient(page, "Page n°\\s*1\\s*/\\s*1")) << page.toStdString();
        EXPECT_TRUE(page.contains("24C 50000042")) << page.toStdString();
        EXPECT_FALSE(page.contains("DUPLICATA"));
        EXPECT_FALSE(page.contains("Photocopies"));  // unchanged: not printed
    }
    // The rise: one more room at 40.00.
    EXPECT_TRUE(p[0].contains("RECTIFICATIF 1 DU MEMOIRE N° 42"));
    // Quantity and amount are differences with the base: 3 - 2 = 1 room, 1 × 40.00.
    EXPECT_TRUE(contient(p[0], "Location salle\\s+1\\s*\\*\\s+40.00 =\\s+40.00")) << p[0].toStdString();
    EXPECT_TRUE(contient(p[0], "Total du rectificatif\\s+40.00"));
    EXPECT_TRUE(contient(p[0], "- A ajouter au montant du mémoire n°\\s+42\\s+40.00"));
    // The base total plus the difference: 85.00 + 40.00.
    EXPECT_TRUE(contient(p[0], "- Soit à payer\\s+125.00"));
    EXPECT_TRUE(contient(p[0], "il vous reste à payer un montant de\\s+40.00"));
    // The reduction from rectificatif 1's state: two rooms less, the wording with positive amounts.
    EXPECT_TRUE(p[1].contains("RECTIFICATIF 2 DU MEMOIRE N° 42"));
    // 1 - 3 = -2 rooms. The service line keeps its sign; only the sentences below it turn the
    // amount positive.
    EXPECT_TRUE(contient(p[1], "Location salle\\s+-2\\s*\\*\\s+40.00 =\\s+-80.00")) << p[1].toStdString();
    EXPECT_TRUE(contient(p[1], "- Réduction à apporter au mémoire n°\\s+42\\s+80.00"));
    // 125.00 - 80.00, which is also the corrected list itself: 1 × 40.00 + 1 × 5.00.
    EXPECT_TRUE(contient(p[1], "- Reste à payer\\s+45.00"));
    EXPECT_TRUE(contient(p[1], "il vous sera restitué la somme de\\s+80.00"));
    EXPECT_FALSE(p[1].contains("A ajouter"));
}

TEST_F(DocumentsRectificatifs, AfterTheFirstOrdersRejectionTheSecondStillComparesWithIt) {
    // Rejects the order after the second rectificatif was saved with the first as its base. The
    // document must still start from 125.00 and reach 45.00; counted from the mémoire's 85.00, the
    // same reduction would leave 5.00.
    Sql("UPDATE ORDRES_RECETTES SET REJET_ID = 3 WHERE ORDRE_RECETTES_ID = 601");
    const QStringList p = Imprimer({second}, false);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(contient(p[0], "- Reste à payer\\s+45.00")) << p[0].toStdString();
}

TEST_F(DocumentsRectificatifs, LetterheadAndDuplicate) {
    const QStringList p = Imprimer({premier}, true, true);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QString::fromUtf8("DUPLICATA Certifié conforme à l'original")));
    // SetUp gives the establishment a SIRET, so its absence here comes from the letterhead option
    // and not from missing data.
    EXPECT_FALSE(p[0].contains("N° SIRET"));
    // The page number is the page's last text: at its foot.
    const QStringList lignes = p[0].trimmed().split('\n');
    // The page was trimmed before the split; otherwise trailing blank lines could be taken for the
    // last one.
    EXPECT_TRUE(contient(lignes.last(), "Page n°\\s*1\\s*/\\s*1")) << lignes.last().toStdString();
}

}  // namespace
