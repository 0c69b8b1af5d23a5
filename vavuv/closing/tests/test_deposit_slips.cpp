// The cheque deposit slips made by the day's validation: the capacity (7 postal cheques by 3: slips
// of 3, 3 and 1, numbered on), the amount classes of the geographic code (4 999 and 5 000 apart
// under "M", together under "D"), the bank categories, and the print (pdftotext): the slip number by
// year, the category sub-totals, the IBAN in fours, "A REPORTER" and "REPORT" over 41 receipts.
#include "vavuv/closing/deposit_slips.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"

using namespace journees_test;

namespace {

// Drives the slip module through a whole day's validation on the test database, then reads the
// result back in SQL or in the printed text. Each test writes cheque receipts with cheque() and
// calls valider(), which makes the slips between the preparation and the end of the validation and
// returns what the tables hold afterwards. The means of payment and the agencies laid down by
// SetUp() decide which receipts may share a slip. The Qt environment is registered by a
// namespace-scope initialiser because googletest wants it before the tests run.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

constexpr long long kPostal = 993100021, kBancaire = 993100022;
constexpr long long kAgence1 = 993500001, kVille = 993600001;

class Bordereaux : public Validation {
  protected:
    void SetUp() override {
        Validation::SetUp();
        // The postal capacity of 3 makes a handful of receipts overflow a slip. The bank capacity
        // of 50 is out of reach here, so a split between bank cheques can only come from the
        // amount or the category.
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                           "MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE, EDITER_BORDEREAUX, NB_CHEQUES_BORDEREAU, RIB, BIC, IBAN) VALUES "
                           "(%1, %3, %3, %4, 'CCPENC', 'CCP', 'Chèques postaux', 'O', 3, '', 'PSSTFRPPLYO', "
                           "'FR7620041010050500013M02606'), (%2, %3, %3, %4, 'CBENC', 'CHB', 'Chèques bancaires', 'O', 50, '', '', '')")
                .arg(kPostal).arg(kBancaire).arg(kRegie).arg(Compte(5112)));
        // IGNORE lets agencies and town left by an earlier SetUp() stay. ORDRE_TRI receives 1, 2
        // and 3, the same number cheque() takes as its category.
        for (int i = 0; i < 3; ++i)
            Sql(QStringLiteral("INSERT IGNORE INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, ORDRE_TRI) VALUES "
                               "(%1, '%2', 'BANQUE %3', %3)").arg(kAgence1 + i).arg(99301 + i).arg(i + 1));
        Sql(QStringLiteral("INSERT IGNORE INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (%1, '99301', 'LYON')").arg(kVille));
    }
    // A cheque receipt put on a slip, drawn on the agency of that category (0: none).
    void cheque(long long moyen, const char* montant, int categorie = 1) {
        qor::vavuv::receipts::TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
        qor::vavuv::receipts::TRecette r;
        r.moyenReglementId = moyen;
        r.vavuvCompteId = Compte(5112);
        r.tireur = QStringLiteral("DUPONT");
        r.bordereau = true;
        r.numeroCheque = QStringLiteral("0001234");
        // Category 1 gives agency 993500001 and category 3 gives 993500003. With 0 the receipt has
        // neither agency nor town: a postal cheque still goes on a slip, a bank cheque does not.
        if (categorie) {
            r.agenceBancaireId = kAgence1 + categorie - 1;
            r.villeBancaireId = kVille;
        }
        qor::vavuv::receipts::TLigneRecette l;
        l.montant = M(montant);
        l.natureRecetteId = kRepas;
        l.vavuvCompteId = Compte(700);
        l.code = QStringLiteral("REPAS");
        std::vector<qor::vavuv::receipts::TLigneRecette> ls{l};
        dm.Enregistrer(r, ls, {});
    }
    // Validates the day with its slips, under that geographic code; the slips' contents as
    // "reference number:receipt amounts", and the print when asked.
    QStringList valider(QChar code, QString* imprime = nullptr) {
        SessionContext ctx = Contexte();
        // The code is set on a local copy of the context, which both modules receive, so the
        // validation and the slips work under the same one.
        ctx.codeMetropole = code;
        TdmAssistantValiJournee v(*poste.dm, ctx, regie());
        v.Preparer();
        TdmHistoBordereaux b(*poste.dm, ctx, regie());
        b.CreerBordereaux();
        if (imprime) {
            auto doc = b.Document(b.Bordereaux(), true);
            *imprime = doc ? depenses_test::TexteDuPdf(*doc) : QString();
        }
        v.Terminer();
        // Multiplying by 1e0 drops the decimals' trailing zeros, so 4999.00 reads 4999. The inner
        // join leaves out slips without receipts, and slips of earlier days are returned too. Each
        // slip's text contains a space, so the split cuts it in two and the callers join the
        // pieces again before comparing.
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(X ORDER BY X SEPARATOR ' ') FROM (SELECT CONCAT(B.MOYEN_REGLEMENT_REFERENCE_ID, "
                                    "' ', B.NUMERO, ':', GROUP_CONCAT(R.MONTANT * 1e0 ORDER BY R.NUMERO)) AS X FROM "
                                    "BORDEREAUX_CHEQUES_REGIES B JOIN RECETTES_REGIES R ON R.BORDEREAU_CHEQUE_VAVUV_ID = "
                                    "B.BORDEREAU_CHEQUE_VAVUV_ID WHERE B.VAVUV_ID = %1 GROUP BY B.BORDEREAU_CHEQUE_VAVUV_ID) Y")
                         .arg(kRegie))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
};

}  // namespace

TEST_F(Bordereaux, SevenPostalChequesByThreeMakeThreeSlipsNumberedOn) {
    // The amounts are the order of entry, 1 to 7, so the expected text shows which receipt went on
    // which slip.
    for (int i = 1; i <= 7; ++i) cheque(kPostal, QByteArray::number(i).constData(), 0);
    EXPECT_EQ(valider(QLatin1Char('M')).join(QLatin1Char(' ')), QStringLiteral("CCPENC 1:1,2,3 CCPENC 2:4,5,6 CCPENC 3:7"));
    // Slip 3 holds one cheque out of three, yet the eighth opens slip 4: a later validation does
    // not fill up an earlier slip.
    cheque(kPostal, "8", 0);
    const QStringList ensuite = valider(QLatin1Char('M'));
    EXPECT_EQ(ensuite.join(QLatin1Char(' ')), QStringLiteral("CCPENC 1:1,2,3 CCPENC 2:4,5,6 CCPENC 3:7 CCPENC 4:8"));
    // The history: a tab per kind of slip, the printed slips highest first with their totals, one slip's receipts;
    // printing one again writes nothing.
    TdmHistoBordereaux h(*poste.dm, Contexte(), regie());
    const auto onglets = h.Onglets();
    ASSERT_EQ(onglets.size(), 2u);
    EXPECT_EQ(onglets[0].first, QStringLiteral("Chèques postaux"));
    EXPECT_EQ(onglets[1].first, QStringLiteral("Chèques bancaires"));
    EXPECT_TRUE(h.BordereauxEdites(onglets[1].second).empty());
    const auto edites = h.BordereauxEdites(onglets[0].second);
    ASSERT_EQ(edites.size(), 4u);
    EXPECT_EQ(edites[0].numero, 4);
    // With the highest number first, index 3 is slip 1, worth 1 + 2 + 3 = 6, and index 2 is slip 2
    // with its three receipts.
    EXPECT_EQ(edites[3].montant, M("6"));
    EXPECT_EQ(h.Recettes(edites[2].id).size(), 3u);
    // CONCAT is NULL for a receipt without an edition date and GROUP_CONCAT skips it, so a reprint
    // that dated such a receipt would lengthen this text, just as a changed date would alter it.
    const QString avant = Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(RECETTE_REGIE_ID, DATE_EDITION)) FROM RECETTES_REGIES "
                                               "WHERE VAVUV_ID = %1").arg(kRegie));
    auto doc = h.Document({edites[1].id}, false);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(depenses_test::TexteDuPdf(*doc).contains(QStringLiteral("20180003")));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(RECETTE_REGIE_ID, DATE_EDITION)) FROM RECETTES_REGIES WHERE VAVUV_ID = %1")
                        .arg(kRegie)),
              avant);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Bordereaux, TheAmountClassAndTheBankCategorySplitTheBankChequeSlips) {
    struct Cas {
        const char* nom;
        char code;
        std::vector<std::pair<const char*, int>> cheques;
        const char* attendu;
    };
    const Cas cas[] = {
        {"4 999 et 5 000 sous M", 'M', {{"4999", 1}, {"5000", 1}}, "CBENC 1:4999 CBENC 2:5000"},
        {"4 999 et 5 000 sous D", 'D', {{"4999", 1}, {"5000", 1}}, "CBENC 1:4999,5000"},
        {"catégories 1, 2, 3", 'M', {{"10", 1}, {"20", 2}, {"30", 3}}, "CBENC 1:10 CBENC 2:20,30"},
        {"sans agence, pas de bordereau", 'M', {{"10", 0}}, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The framework has already run SetUp() once, so each case first clears that state. Slip
        // numbers then start from 1 again, as the expected texts assume.
        TearDown();
        SetUp();
        for (const auto& [montant, categorie] : c.cheques) cheque(kBancaire, montant, categorie);
        EXPECT_EQ(valider(QLatin1Char(c.code)).join(QLatin1Char(' ')), QString::fromUtf8(c.attendu));
    }
}

TEST_F(Bordereaux, ThePrintNumbersTheSlipByYearTotalsEachCategoryAndCarriesOverThePages) {
    cheque(kBancaire, "10", 1);
    cheque(kBancaire, "20", 2);
    for (int i = 0; i < 41; ++i) cheque(kPostal, "1", 0);
    // Raised from 3 to 50 before the validation so that the 41 receipts stay on one slip, which
    // then needs a second page.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET NB_CHEQUES_BORDEREAU = 50 WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kPostal));
    // Six slips already made for the postal cheques: this one is n° 7.
    for (int n = 1; n <= 6; ++n)
        Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES_REGIES (BORDEREAU_CHEQUE_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_REFERENCE_ID, "
                           "NUMERO) VALUES (%1, %2, 'CCPENC', %3)").arg(993700000 + n).arg(kRegie).arg(n));
    QString texte;
    valider(QLatin1Char('M'), &texte);
    const QString t = texte.simplified();
    // The printed number is the year followed by the slip's number on four digits: 2018 and 7 give
    // 20180007.
    EXPECT_TRUE(t.contains(QStringLiteral("BORDEREAU : 20180007"))) << t.left(2000).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("IBAN FR76 2004 1010 0505 0001 3M02 606"))) << t.left(600).toStdString();
    // Every column title on the sheet, the last one too (it ran past the page's edge).
    EXPECT_TRUE(t.contains(QStringLiteral("MONTANT NUMERO CHEQUE"))) << t.left(1200).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("A REPORTER 40.00")));
    // Not already satisfied by the line before: "A REPORTER 40.00" has no space straight after
    // "REPORT". The first page carries 40 receipts of 1.00, and the last one brings the total to
    // 41.00.
    EXPECT_TRUE(t.contains(QStringLiteral("REPORT 40.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL 41.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("SOUS TOTAL METROPOLE-DOM 10.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("SOUS TOTAL TOM 20.00")));
    EXPECT_TRUE(t.contains(QStringLiteral("CHEQUES REMIS A L'ENCAISSEMENT (Chèques Bancaires )")));
    qor::testing::ExpectBooksBalanced(Base());
}
