// The cash office's collection history: one row per validated receipt line with its day, period and
// general journal; every selection kind, the origins (a line without receivable is never an
// "Elève"), the advanced selection's origin and amount conditions, the sorts, a list read a page at a
// time whose total covers every row, and the print (pdftotext) with its subtitles and nothing to print.
#include <QStringList>

#include "framework/tools.h"

#include "vavuv/receipts/tests/support_historique.h"

using namespace historique_test;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

TEST_F(Historique, EachValidatedLineIsOneRowWithItsDayPeriodAndJournal) {
    auto dm = module();
    const auto ls = dm.Lignes({});
    ASSERT_EQ(ls.size(), 4u);
    const LigneHistoRegie& premiere = ls[0];
    EXPECT_EQ(premiere.numero, 1);
    EXPECT_EQ(premiere.numeroJournee, 1);
    EXPECT_EQ(premiere.numeroPeriode, 1);
    EXPECT_EQ(premiere.datePeriode, QDate(2018, 6, 10));
    EXPECT_EQ(premiere.numeroJournal, 1);
    EXPECT_TRUE(premiere.dateEdition.isValid());
    EXPECT_EQ(premiere.moyen, QStringLiteral("CBENC"));
    EXPECT_EQ(premiere.libelleMoyen, QStringLiteral("Moyen"));
    // The day not yet in a period and not yet on a journal shows neither.
    const LigneHistoRegie& derniere = ls[3];
    EXPECT_EQ(derniere.numero, 3);
    EXPECT_EQ(derniere.numeroJournee, 2);
    EXPECT_FALSE(derniere.numeroPeriode.has_value());
    EXPECT_FALSE(derniere.numeroJournal.has_value());
    EXPECT_EQ(derniere.montant, M("7"));

    // The window's list, read two rows at a time, totals every row from the server.
    auto q = dm.OuvrirHistorique({});
    auto liste = std::make_unique<qor::db::PagedQuery>(&poste.dm->MyConnection());
    liste->SetPageSize(2);
    dm.OuvrirHistorique(*liste, {});
    EXPECT_EQ(liste->RecordCount(), 2);
    EXPECT_EQ(liste->Sum(QStringLiteral("MONTANT")), M("42.50"));
    liste->FetchAll();
    EXPECT_EQ(liste->RecordCount(), 4);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Historique, SelectionsAndOriginsKeepTheirLines) {
    const struct {
        int selection;
        const char* valeur;
        int origine;
        const char* attendu;
    } cas[] = {
        {shrTout, "", ohrTout, "1:REPAS 1:CANT 2:DIVERS 3:REPAS"},
        {shrCreance, "2018100000001", ohrTout, "1:REPAS"},
        {shrTireur, "MARTIN", ohrTout, "2:DIVERS"},
        {shrMoyen, "CBENC", ohrTout, "1:REPAS 1:CANT 3:REPAS"},
        {shrNature, "REPAS", ohrTout, "1:REPAS 3:REPAS"},
        {shrJournee, "2", ohrTout, "3:REPAS"},
        {shrPeriode, "1", ohrTout, "1:REPAS 1:CANT 2:DIVERS"},
        {shrPeriode, "2", ohrTout, ""},  // an empty period
        {shrCheque, "0001234", ohrTout, "1:REPAS 1:CANT"},
        // "Elève" takes the receivables numbered so, never a line without receivable.
        {shrTout, "", ohrEleve, "1:REPAS"},
        {shrTout, "", ohrRecetteExterne, "1:CANT 2:DIVERS"},
        {shrTout, "", ohrReversement, ""},
        {shrPeriode, "1", ohrEleve, "1:REPAS"},
    };
    for (const auto& c : cas) {
        CriteresHistoRegie cr;
        cr.selection = c.selection;
        cr.valeur = QString::fromLatin1(c.valeur);
        cr.origine = c.origine;
        EXPECT_EQ(lignes(cr).toStdString(), std::string(c.attendu)) << c.selection << " " << c.valeur << " " << c.origine;
    }
}

TEST_F(Historique, TheAdvancedSelectionTestsTheOriginDigitAndTheAmount) {
    auto dm = module();
    const auto avancee = [&](std::vector<qor::objConditionSelection> conditions, int origine = ohrTout) {
        CriteresHistoRegie c;
        c.selection = shrAvancee;
        c.conditions = std::move(conditions);
        c.origine = origine;  // no effect beside the advanced selection
        return lignes(c);
    };
    EXPECT_EQ(avancee({condition(dm, QStringLiteral("Origine"), qor::opEgal, QStringLiteral("1]Elève"))}), QStringLiteral("1:REPAS"));
    EXPECT_EQ(avancee({condition(dm, QStringLiteral("Origine"), qor::opEgal, QStringLiteral("4]recette externe"))}),
              QStringLiteral("1:CANT"));
    // "Différent de" keeps only the lines that have a receivable.
    EXPECT_EQ(avancee({condition(dm, QStringLiteral("Origine"), qor::opDifferent, QStringLiteral("1]Elève"))}, ohrEleve),
              QStringLiteral("1:CANT"));
    EXPECT_EQ(avancee({condition(dm, QStringLiteral("Montant"), qor::opComprisEntre, QStringLiteral("6"), QStringLiteral("15"))}),
              QStringLiteral("1:REPAS 3:REPAS"));
    EXPECT_EQ(avancee({condition(dm, QStringLiteral("Tireur"), qor::opDifferent, QStringLiteral("dupont")),
                       condition(dm, QString::fromUtf8("Référence"), qor::opCommencePar, QStringLiteral("b"))}),
              QStringLiteral("2:DIVERS"));
    // A typed value reaches the base as a parameter, whatever it holds.
    EXPECT_EQ(avancee({condition(dm, QString::fromUtf8("Référence"), qor::opEgal, QStringLiteral("x' OR '1'='1"))}), QString());
    // The origins offered are the parameters' values, each kept with its code.
    const auto& origine = dm.Criteres()[static_cast<std::size_t>(condition(dm, QStringLiteral("Origine"), 1, {}).critere)];
    auto q = qor::db::OpenStatement(poste.dm->MyConnection(), origine.requeteValeurs);
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->Fields(0).AsString(), QString::fromUtf8("1]Elève"));
    EXPECT_EQ(qor::LigneValeur(origine.formatAffichage, {q->Fields(0).AsString(), q->Fields(1).AsString()}),
              QString::fromUtf8("Elève"));
}

TEST_F(Historique, SortsAndLookUpLists) {
    const struct {
        int tri;
        const char* attendu;
    } cas[] = {{0, "1:REPAS 1:CANT 2:DIVERS 3:REPAS"},
               {1, "1:CANT 2:DIVERS 3:REPAS 1:REPAS"},  // AUTRE, BAL, CANTINE, DURAND
               {2, "1:REPAS 1:CANT 3:REPAS 2:DIVERS"},  // DUPONT, then MARTIN
               {3, "1:REPAS 1:CANT 3:REPAS 2:DIVERS"},  // CBENC before NUM
               {4, "1:CANT 2:DIVERS 1:REPAS 3:REPAS"},
               {5, "2:DIVERS 3:REPAS 1:REPAS 1:CANT"}};
    for (const auto& c : cas) {
        CriteresHistoRegie cr;
        cr.tri = c.tri;
        EXPECT_EQ(lignes(cr).toStdString(), std::string(c.attendu)) << c.tri;
    }
    auto dm = module();
    const auto texte = [&](int selection) {
        QStringList r;
        for (const ValeurHisto& v : dm.Valeurs(selection)) r << v.valeur + QLatin1Char('=') + v.texte;
        return r.join(QLatin1Char('|'));
    };
    EXPECT_EQ(texte(shrCreance), QStringLiteral("2018100000001=2018100000|2018400000002=2018400000"));
    EXPECT_EQ(texte(shrTireur), QStringLiteral("DUPONT=DUPONT|MARTIN=MARTIN"));
    EXPECT_EQ(texte(shrNature), QStringLiteral("CANT=CANT - Cantine|DIVERS=DIVERS - Divers|REPAS=REPAS - Repas"));
    EXPECT_EQ(texte(shrJournee), QStringLiteral("2=2|1=1"));
    EXPECT_EQ(texte(shrPeriode), QStringLiteral("1=1"));
    EXPECT_EQ(texte(shrCheque), QStringLiteral("0001234=0001234|O=O"));
}

TEST_F(Historique, EverySortAndSelectionReadsTheSameRowsPageByPageAndTotalsThem) {
    auto dm = module();
    const auto avancee = [&](int op, const char* valeur) {
        CriteresHistoRegie c;
        c.selection = shrAvancee;
        c.conditions = {condition(dm, QStringLiteral("Origine"), op, QString::fromUtf8(valeur))};
        return c;
    };
    const auto criteres = [](int selection, const char* valeur, int origine, int tri) {
        CriteresHistoRegie c;
        c.selection = selection;
        c.valeur = QString::fromLatin1(valeur);
        c.origine = origine;
        c.tri = tri;
        return c;
    };
    const struct {
        CriteresHistoRegie c;
        const char* total;
    } cas[] = {
        {criteres(shrTout, "", ohrTout, 0), "42.50"},        {criteres(shrTout, "", ohrTout, 1), "42.50"},
        {criteres(shrTout, "", ohrTout, 2), "42.50"},        {criteres(shrTout, "", ohrTout, 3), "42.50"},
        {criteres(shrTout, "", ohrTout, 4), "42.50"},        {criteres(shrTout, "", ohrTout, 5), "42.50"},
        {criteres(shrPeriode, "1", ohrTout, 5), "35.50"},     {criteres(shrPeriode, "2", ohrTout, 0), "0"},
        {criteres(shrTout, "", ohrEleve, 1), "10"},           {criteres(shrTout, "", ohrRecetteExterne, 4), "25.50"},
        {criteres(shrNature, "REPAS", ohrTout, 2), "17"},     {criteres(shrJournee, "2", ohrTout, 3), "7"},
        {avancee(qor::opDifferent, "1]Elève"), "20.50"},      {avancee(qor::opEgal, "4]Recette externe"), "20.50"},
    };
    for (const auto& k : cas) {
        const std::string nom = std::to_string(k.c.selection) + "/" + k.c.valeur.toStdString() + "/" +
                                std::to_string(k.c.origine) + "/" + std::to_string(k.c.tri);
        // A page of one row: every row after the first is read by its predecessor's keys.
        qor::db::PagedQuery liste(&poste.dm->MyConnection());
        liste.SetPageSize(1);
        dm.OuvrirHistorique(liste, k.c);
        while (liste.CanFetchMore()) liste.FetchMore();
        QStringList pages;
        for (liste.First(); !liste.Eof(); liste.Next()) {
            const LigneHistoRegie l = TdmHistoEncaissements::LireLigneHisto(liste);
            pages << QStringLiteral("%1:%2").arg(l.numero).arg(l.nature);
        }
        EXPECT_EQ(pages.join(QLatin1Char(' ')), lignes(k.c)) << nom;
        Currency somme;
        for (const LigneHistoRegie& l : dm.Lignes(k.c)) somme += l.montant;
        EXPECT_EQ(somme, M(k.total)) << nom;
        EXPECT_EQ(dm.Total(k.c), M(k.total)) << nom;
    }
}

TEST_F(Historique, ThePrintListsTheRowsWithTheirSubtitleAndTotal) {
    auto dm = module();
    CriteresHistoRegie tout;
    const QString t = depenses_test::TexteDuPdf(*dm.ImprimerHistorique(tout, QString(), QStringLiteral("Tout")));
    EXPECT_TRUE(t.contains(QStringLiteral("HISTORIQUE DES ENCAISSEMENTS REGISSEURS au 15/06/2018"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Origine :")));
    EXPECT_TRUE(t.simplified().contains(QStringLiteral("Total ") + qor::MontantToStr(M("42.50"))));
    // The cheque number "O" prints as stored, the external line says "Oui".
    EXPECT_TRUE(t.simplified().contains(QStringLiteral("MARTIN Oui O"))) << t.toStdString();

    CriteresHistoRegie periode;
    periode.selection = shrPeriode;
    periode.valeur = QStringLiteral("1");
    periode.origine = ohrEleve;
    const QString p = depenses_test::TexteDuPdf(*dm.ImprimerHistorique(periode, QStringLiteral("1"), QString::fromUtf8("Elève")));
    EXPECT_TRUE(p.contains(QString::fromUtf8("Période n° : 1 - Origine : Elève"))) << p.toStdString();
    EXPECT_TRUE(p.simplified().contains(QStringLiteral("Total ") + qor::MontantToStr(M("10"))));

    // A selection without rows prints nothing and says there is nothing to print.
    periode.valeur = QStringLiteral("2");
    try {
        dm.ImprimerHistorique(periode, QStringLiteral("2"), QString::fromUtf8("Elève"));
        ADD_FAILURE() << "an empty print";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), TdmHistoEncaissements::kRienAImprimer);
    }
    EXPECT_EQ(SousTitreHisto(shrTout, QString(), ohrRecetteExterne, QStringLiteral("Recette externe")),
              QStringLiteral("Origine : Recette externe"));
    EXPECT_EQ(SousTitreHisto(shrAvancee, QString(), ohrEleve, QString::fromUtf8("Elève")), QString());
}

}  // namespace
