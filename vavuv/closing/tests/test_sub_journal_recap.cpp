// The recapitulative sub-journal: a receipts period of two days closed through the end of period with
// a payment of receipts during the period and a regularisation over two means; its print by
// pdftotext (one line a day, the running total, the handover and the balance on the last line only,
// the natures, the titles' dates, once, the printer making two copies); the same handover printed
// inside the closing's transaction, after its commit and after the next period is closed; the
// expenses' side with its end-of-period reimbursement; a period with nothing of the side to print; the history's tree and
// lists, which see what another workstation committed.
#include <QRegularExpression>

#include "platform/report/document.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/sub_journal_recap.h"
#include "vavuv/closing/tests/support_releves.h"

using namespace releves_test;
using qor::vavuv::operations::kCaisse;
using qor::vavuv::operations::kCheque;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class Recapitulatif : public Validation {
  protected:
    // Day 1 (11/06): REPAS 10 and CANT 20.50 by cheque, REPAS 16 in cash. The receipts paid to the
    // accounting officer by cheque, 20.50, then day 2 (12/06): CANT 6 by cheque. Day 1 also holds
    // the expense FOURN 12 (advance 100).
    void SetUp() override {
        ViderPeriodes();
        Validation::SetUp();
        recette({{kRepas, "10"}, {kCantine, "20.50"}});
        recette({{kRepas, "16"}}, kNum);
        RecevoirAvance(*poste.dm, 100);
        depense({{kFourn, "12"}});
        jour(1);
        autre(24, {{kCheque, "20.50"}});
        recette({{kCantine, "6"}});
        jour(2);
    }
    void TearDown() override {
        ViderPeriodes();
        Validation::TearDown();
    }
    // Validates the pending operations into day `n`, dated the n-th + 10 of June, and edits its
    // general journal.
    void jour(int n) {
        ASSERT_EQ(valider(), n);
        Sql(QStringLiteral("UPDATE JOURNEES SET DATE_JOURNEE = '2018-06-%1 18:00:00' WHERE VAVUV_ID = %2 AND NUMERO_JOURNEE = %3")
                .arg(10 + n).arg(kRegie).arg(n));
        TdmJournal j(*poste.dm, Contexte(), regie());
        j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
    }
    std::unique_ptr<TdmAssistFinPeriode> fin(bool precedent = true) {
        auto r = regie();
        r.comptaGenerale = r.comptaGenerale && precedent;
        r.comptaBudgetaire = r.comptaBudgetaire && precedent;
        return std::make_unique<TdmAssistFinPeriode>(*poste.dm, Contexte(), r);
    }
    TdmHistoJourDivRecap recap() { return TdmHistoJourDivRecap(*poste.dm, Contexte(), regie()); }
    // The receipts' period 1 closed with its regularisation, 16 by cheque and 16 in cash (two
    // operations of one amount, both handed over); its key.
    long long fermerRecettes1() {
        auto dm = fin();
        dm->Ouvrir(cpRecettes);
        TGroupeOperation g;
        g.Montant(kCheque) = M("16");
        g.Montant(kCaisse) = M("16");
        dm->Regulariser(g);
        {
            auto r = recap();
            EXPECT_TRUE(r.Preparer(dm->PeriodeId(), cpRecettes));
            transfertEnCours = r.Transfert();
        }
        const long long id = dm->PeriodeId();
        dm->Terminer();
        return id;
    }
    QString texte(long long periode, int cote) {
        auto r = recap();
        auto doc = r.Document(periode, cote);
        if (!doc) return QString();
        return depenses_test::TexteDuPdf(*doc);
    }
    static QString m(const char* t) { return qor::MontantToStr(M(t)); }
    Currency transfertEnCours;
};

// The printed lines that start with a day number (a digit, then a date).
QStringList lignesDesJours(const QString& texte) {
    QStringList r;
    static const QRegularExpression jour(QStringLiteral("^\\s*\\d+\\s+\\d\\d/\\d\\d/\\d{4}\\s"));
    for (const QString& l : texte.split(QLatin1Char('\n')))
        if (jour.match(l).hasMatch()) r << l.simplified();
    return r;
}

TEST_F(Recapitulatif, TheJournalOfThePeriodItsNaturesAndTwoCopies) {
    const long long p1 = fermerRecettes1();
    const QString t = texte(p1, cpRecettes);
    ASSERT_FALSE(t.isEmpty());
    // The document once: the two days, the handover and the balance on the last line only.
    const QStringList jours = lignesDesJours(t);
    const QString jour1 = QStringLiteral("1 11/06/2018 ") + m("46.50") + QLatin1Char(' ') + m("46.50");
    const QString jour2 = QStringLiteral("2 12/06/2018 ") + m("6") + QLatin1Char(' ') + m("52.50") + QLatin1Char(' ') + m("52.50") +
                          QLatin1Char(' ') + m("0");
    EXPECT_EQ(jours, (QStringList{jour1, jour2})) << t.toStdString();
    EXPECT_EQ(t.count(QString::fromUtf8("JOURNAL DIVISIONNAIRE RECAPITULATIF DES RECETTES N°1")), 1);
    EXPECT_EQ(t.count(QStringLiteral("MONTANTS CUMULES PAR NATURE DE RECETTES")), 1);
    EXPECT_EQ(t.count(QStringLiteral("DU 11/06/2018 AU 12/06/2018")), 2);
    // The natures go on with the journal's numbering.
    EXPECT_EQ(t.count(QStringLiteral("PAGE : 1")), 1);
    EXPECT_EQ(t.count(QStringLiteral("PAGE : 2")), 1);
    EXPECT_EQ(t.count(QLatin1Char('\f')), 2) << "two pages, none blank";
    // The printer makes the two copies; every column title reads whole.
    auto r = recap();
    auto doc = r.Document(p1, cpRecettes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->copies(), 2);
    const auto rendu = doc->render();
    EXPECT_EQ(rendu->pageCount(), 2);
    EXPECT_EQ(rendu->cutTexts(), QStringList());
    // The summary: the total, the handover, the balance; the régisseur's signature.
    QStringList resume;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("TOTAUX"))) resume << l.simplified();
    EXPECT_EQ(resume, QStringList(1, QStringLiteral("TOTAUX ") + m("52.50") + QLatin1Char(' ') + m("52.50") + QLatin1Char(' ') + m("0")));
    EXPECT_EQ(t.count(QString::fromUtf8("Le Régisseur")), 1);
    // The natures of the period.
    const QString simple = t.simplified();
    EXPECT_EQ(simple.count(QStringLiteral("CANT Cantine ") + m("26.50")), 1) << t.toStdString();
    EXPECT_EQ(simple.count(QStringLiteral("REPAS Repas ") + m("26")), 1);
    EXPECT_EQ(simple.count(QStringLiteral("TOTAL ") + m("52.50")), 1);
    // The expenses' side of the same days is not there.
    EXPECT_FALSE(simple.contains(QStringLiteral("FOURN")));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recapitulatif, TheHandoverIsTheSameInsideTheClosingAfterItAndAfterTheNextPeriod) {
    const long long p1 = fermerRecettes1();
    // The payment during the period and the regularisation over two means.
    EXPECT_EQ(transfertEnCours, M("52.50"));
    auto r = recap();
    ASSERT_TRUE(r.Preparer(p1, cpRecettes));
    EXPECT_EQ(r.Transfert(), M("52.50")) << "the regularisation still pending";
    recette({{kRepas, "3"}});
    jour(3);  // takes the regularisation
    ASSERT_TRUE(r.Preparer(p1, cpRecettes));
    EXPECT_EQ(r.Transfert(), M("52.50")) << "the regularisation on a day of no period";
    auto dm = fin(false);
    dm->Ouvrir(cpRecettes);
    dm->Terminer();
    ASSERT_TRUE(r.Preparer(p1, cpRecettes));
    EXPECT_EQ(r.Transfert(), M("52.50")) << "the regularisation in the next period";
    EXPECT_EQ(lignesDesJours(texte(p1, cpRecettes)).at(1).section(QLatin1Char(' '), 4, 4), m("52.50"));
    // The next period handed nothing over yet: its own regularisation is still to come.
    ASSERT_TRUE(r.Preparer(dm->PeriodeId(), cpRecettes));
    EXPECT_EQ(r.Transfert(), Currency());
    EXPECT_EQ(r.Total(), M("3"));
    ASSERT_EQ(r.Jours().size(), 1u);
    EXPECT_EQ(r.Jours()[0].numeroJournee, 3);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recapitulatif, TheExpensesSideHandsOverItsEndOfPeriodReimbursement) {
    auto dm = fin();
    dm->Ouvrir(cpAvances);
    TGroupeOperation g;
    g.Montant(qor::vavuv::operations::kAutre) = M("12");
    dm->Regulariser(g);
    const long long a1 = dm->PeriodeId();
    dm->Terminer();
    auto r = recap();
    ASSERT_TRUE(r.Preparer(a1, cpAvances));
    EXPECT_EQ(r.Transfert(), M("12"));
    ASSERT_EQ(r.Natures().size(), 1u);
    EXPECT_EQ(r.Natures()[0].code, QStringLiteral("FOURN"));
    ASSERT_EQ(r.Jours().size(), 1u) << "only the day holding expenses";
    const QString t = texte(a1, cpAvances);
    EXPECT_EQ(t.count(QString::fromUtf8("JOURNAL DIVISIONNAIRE RECAPITULATIF DES DEPENSES N°1")), 1);
    EXPECT_EQ(lignesDesJours(t).at(0), QStringLiteral("1 11/06/2018 ") + m("12") + QLatin1Char(' ') + m("12") + QLatin1Char(' ') +
                                           m("12") + QLatin1Char(' ') + m("0"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Recapitulatif, APeriodWithNothingOfItsSideHasNothingToPrint) {
    auto avances = fin();
    avances->Ouvrir(cpAvances);
    avances->Terminer();
    // An advances period whose only day holds no expense (the end of period closes none such: an
    // older base's period).
    recette({{kRepas, "3"}});
    jour(3);
    const long long a2 = kRegie * 100LL + 2;
    Sql(QStringLiteral("INSERT INTO PERIODES_AVANCES (PERIODE_AVANCE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES "
                       "(%1, %2, 2, '2018-06-14 18:00:00')").arg(a2).arg(kRegie));
    Sql(QStringLiteral("UPDATE JOURNEES SET PERIODE_AVANCE_ID = %1 WHERE VAVUV_ID = %2 AND NUMERO_JOURNEE = 3").arg(a2).arg(kRegie));
    auto r = recap();
    EXPECT_FALSE(r.Preparer(a2, cpAvances));
    EXPECT_FALSE(r.Preparer(-5, cpAvances)) << "no such period";
    boite.Clear();
    int apercus = 0;
    EXPECT_FALSE(r.Imprimer(a2, cpAvances, [&](qor::report::Report&) { ++apercus; }));
    EXPECT_EQ(apercus, 0);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(622));
    // The tree leaves it out.
    const auto arbre = r.ConstruireArbre(cpAvances);
    ASSERT_EQ(arbre.size(), 1u);
    EXPECT_EQ(arbre[0].periode.numero, 1);
}

TEST_F(Recapitulatif, TheHistorysTreeAndLists) {
    const long long p1 = fermerRecettes1();
    recette({{kRepas, "3"}});
    jour(3);
    auto r = recap();
    EXPECT_EQ(r.ConstruireArbre(cpRecettes).size(), 1u);
    // The next period closed on another workstation: the history sees it at its next read.
    Poste autre;
    auto sansPrecedent = regie();
    sansPrecedent.comptaGenerale = false;
    TdmAssistFinPeriode ailleurs(*autre.dm, Contexte(), sansPrecedent);
    ailleurs.Ouvrir(cpRecettes);
    EXPECT_EQ(r.ConstruireArbre(cpRecettes).size(), 1u) << "a closing not committed yet";
    ailleurs.Terminer();
    const auto arbre = r.ConstruireArbre(cpRecettes);
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[0].periode.numero, 2);
    EXPECT_EQ(arbre[1].periode.id, p1);
    ASSERT_EQ(arbre[1].jours.size(), 2u);
    EXPECT_EQ(arbre[1].jours[0].numero, 2) << "highest day first";
    EXPECT_EQ(arbre[1].jours[0].niveau, 2);
    EXPECT_EQ(arbre[1].jours[1].date.date(), QDate(2018, 6, 11));

    const auto racine = r.SelectVisuDetail(TNoeudJourDiv{}, cpRecettes);
    ASSERT_EQ(racine.lignes.size(), 2u);
    EXPECT_EQ(racine.lignes[0].montant, M("3"));
    EXPECT_EQ(racine.lignes[1].montant, M("52.50"));
    EXPECT_EQ(racine.total, M("55.50"));
    const auto periode = r.SelectVisuDetail(arbre[1].periode, cpRecettes);
    ASSERT_EQ(periode.lignes.size(), 2u);
    EXPECT_EQ(periode.lignes[0].numeroJournee, 2);
    EXPECT_EQ(periode.lignes[0].montant, M("6"));
    EXPECT_EQ(periode.total, M("52.50"));
    const auto jour = r.SelectVisuDetail(arbre[1].jours[1], cpRecettes);
    ASSERT_EQ(jour.lignes.size(), 1u);
    EXPECT_EQ(jour.lignes[0].periodeId, p1);
    EXPECT_EQ(jour.total, M("46.50"));
    // The advances' side: no period yet.
    EXPECT_TRUE(r.ConstruireArbre(cpAvances).empty());
    EXPECT_TRUE(r.SelectVisuDetail(TNoeudJourDiv{}, cpAvances).lignes.empty());
}

}  // namespace
