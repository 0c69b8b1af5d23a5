// The printed situations: where the totals fall (service-type subtotals, the operating section's total,
// the grand total), what prints for one element, blank-when-zero amounts, the footnotes; and the four
// documents' pages pinned by reference dumps.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "db/testing/printers.h"
#include "pilvo/expense_situation/situation_reports.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"
#include "situation_fixture.h"

using namespace qor::pilvo::expense_situation;

using namespace qor;
using namespace qor::pilvo;
using namespace situation_test;

namespace {

// With this mask 1300 prints as 1 300.00 and 390.125 as 390.13, while a zero prints nothing.
const QString kMasque = QStringLiteral("0,.00");

// A printed line as "T1|T2|T3|amounts..." with the amounts that print (thousands grouped by a plain
// blank here, whatever blank the number format groups them with).
QString texte(const LigneEdition& l) {
    QStringList t{l.t1, l.t2, l.t3};
    // U+202F and U+00A0 are the narrow and the ordinary no-break space. The amount is copied first
    // because replace() changes the string it is called on.
    for (const QString& m : l.montants) t << QString(m).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' '));
    while (!t.isEmpty() && t.back().isEmpty()) t.removeLast();
    // Blank amounts at the end are gone by now, but those in the middle keep their bars. In
    // "TOTAL|||500.00||||120.00|30.00|350.00" the first bars close T1, T2 and T3, 500.00 is the
    // budget, and the gross charges, reversals and net charges are blank before 120.00 of
    // commitments, 30.00 of liquidations and 350.00 available.
    return t.join(QLatin1Char('|'));
}

// Keeps the totals in print order along with the reversal part's title, which shows in the
// expected lists where the second part begins.
QStringList totaux(const std::vector<LigneEdition>& lignes) {
    QStringList out;
    for (const LigneEdition& l : lignes)
        if (l.genre == LigneEdition::Total || l.genre == LigneEdition::Extourne) out << texte(l);
    return out;
}

// Each test rebuilds the budget, while the GUI application is started once for the suite: Qt
// allows one application object per process, and laying out pages needs it for the fonts.
class Editions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_situation_reports");
    }
    void SetUp() override {
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmSituationDepenses>(*state->dm, state->Context());
        // The heading is read from the database, then its year, working date and amount mask are
        // fixed, so that the page dumps don't depend on the day or on the settings of the machine.
        entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
        entete.exercice = 2024;
        entete.dateTravail = QDate(2024, 3, 15);
        entete.masqueMontant = kMasque;
    }
    void TearDown() override {
        // The data module refers to the state it was built on and is released first.
        dm.reset();
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmSituationDepenses> dm;
    TEntetePage entete;
};

TEST_F(Editions, ServiceTotalsFallWhereTheyBelong) {
    OptionsSituation o;
    // Each service's total, the general services' subtotal, then the special ones' with the section's
    // total of both below it; capital operations have neither; the grand total closes each part.
    EXPECT_EQ(totaux(LignesEdition(dm->ConstruireSituationService(o), kMasque)),
              (QStringList{"TOTAL|||1 300.00|390.13|20.00|370.13|30.00|10.00|889.88",
                           "TOTAL|||500.00||||120.00|30.00|350.00",
                           "TOTAL SERVICES GENERAUX|||1 800.00|390.13|20.00|370.13|150.00|40.00|1 239.88",
                           "TOTAL|||4 000.00|1 500.00|100.00|1 400.00|200.00|50.00|2 350.00",
                           "TOTAL SERVICES SPECIAUX|||4 000.00|1 500.00|100.00|1 400.00|200.00|50.00|2 350.00",
                           "TOTAL SECTION DE FONCTIONNEMENT|||5 800.00|1 890.13|120.00|1 770.13|350.00|90.00|3 589.88",
                           "TOTAL|||2 000.00|800.00||800.00|||1 200.00",
                           "TOTAL GENERAL|||7 800.00|2 690.13|120.00|2 570.13|350.00|90.00|4 789.88",
                           "EXTOURNE",
                           "TOTAL|||300.00|180.00||180.00||30.00|90.00",
                           "TOTAL SERVICES SPECIAUX|||300.00|180.00||180.00||30.00|90.00",
                           "TOTAL SECTION DE FONCTIONNEMENT|||300.00|180.00||180.00||30.00|90.00",
                           "TOTAL GENERAL|||300.00|180.00||180.00||30.00|90.00"}));
}

TEST_F(Editions, SectionTotalUnderTheGeneralServicesWhenThereAreNoSpecialOnes) {
    // Service 13 is the one special service and also the one with reversal amounts, so both the
    // special subtotal and the whole reversal part disappear from the expected list.
    Base().Execute("DELETE FROM IMPUTATIONS WHERE SERVICE_ID = 13");
    // VS overspends: the section's available credit, negative, prints blank.
    Base().Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = 5000 WHERE IMPUTATION_ID = 6");
    OptionsSituation o;
    const QStringList t = totaux(LignesEdition(dm->ConstruireSituationService(o), kMasque));
    // VS has 500 - 5000 - 30 = -4530 left. With the other service's 889.875 the subtotal is
    // -3640.125, printed -3 640.13. The section line has the same sums but ends at 40.00, its
    // negative credit left blank, whereas the subtotal above it and the grand total below it
    // (-3640.125 + 1200 = -2440.125) do print theirs.
    EXPECT_EQ(t, (QStringList{"TOTAL|||1 300.00|390.13|20.00|370.13|30.00|10.00|889.88",
                              "TOTAL|||500.00||||5 000.00|30.00|-4 530.00",
                              "TOTAL SERVICES GENERAUX|||1 800.00|390.13|20.00|370.13|5 030.00|40.00|-3 640.13",
                              "TOTAL SECTION DE FONCTIONNEMENT|||1 800.00|390.13|20.00|370.13|5 030.00|40.00",
                              "TOTAL|||2 000.00|800.00||800.00|||1 200.00",
                              "TOTAL GENERAL|||3 800.00|1 190.13|20.00|1 170.13|5 030.00|40.00|-2 440.13"}))
        << t.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Editions, OneServiceOrOneLinePrintsNeitherSubtotalsNorGrandTotal) {
    // The element holds the service, domain and activity identifiers, with -1 for a level that
    // isn't part of the choice: {13, -1, -1} is a whole service and {11, 100, 201} one budget
    // line.
    struct Cas {
        const char* nom;
        Presentation presentation;
        TListObject element;
        QStringList totaux;
        QStringList entetes;  // the domain and activity headers
    };
    // A domain header has its label in T1 and an activity header in T2, hence the leading bar of
    // the latter. The chosen service has amounts in the reversal part, so its headers and total
    // appear twice, with "EXTOURNE" in between.
    const std::vector<Cas> cas = {
        {"one service", Presentation::Service, {13, -1, -1},
         {"TOTAL|||4 000.00|1 500.00|100.00|1 400.00|200.00|50.00|2 350.00", "EXTOURNE",
          "TOTAL|||300.00|180.00||180.00||30.00|90.00"},
         {"RESTO Restauration|||4 000.00|1 500.00|100.00|1 400.00|200.00|50.00|2 350.00",
          "|0DEN Denrées||4 000.00|1 500.00|100.00|1 400.00|200.00|50.00|2 350.00",
          "RESTO Restauration|||300.00|180.00||180.00||30.00|90.00", "|0DEN Denrées||300.00|180.00||180.00||30.00|90.00"}},
        // A budget line's domain header carries no sums.
        {"one budget line", Presentation::LigneBudgetaire, {11, 100, 201},
         {"TOTAL|||300.00|100.00|20.00|80.00|||220.00"},
         {"PEDA Pédagogie", "|0SOR Sorties||300.00|100.00|20.00|80.00|||220.00"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OptionsSituation o;
        o.presentation = c.presentation;
        o.selection = Selection::UnElement;
        o.element = c.element;
        const auto lignes = LignesEdition(dm->ConstruireSituationService(o), kMasque);
        EXPECT_EQ(totaux(lignes), c.totaux);
        // Headers are collected apart from the totals, because totaux() leaves them out.
        QStringList entetes;
        for (const LigneEdition& l : lignes)
            if (l.genre == LigneEdition::Entete) entetes << texte(l);
        EXPECT_EQ(entetes, c.entetes);
    }
}

TEST_F(Editions, AccountRowsCarryNoAvailableCredit) {
    OptionsSituation o;
    o.comptesUniquement = true;
    o.selection = Selection::UnElement;
    o.element = {11, -1, -1};
    // Rows and headers are gathered in one pass, to check both what prints with accounts only and
    // that no header does.
    QStringList rangees, entetes;
    for (const LigneEdition& l : LignesEdition(dm->ConstruireSituationService(o), kMasque)) {
        if (l.genre == LigneEdition::Ligne) rangees << texte(l);
        if (l.genre == LigneEdition::Entete) entetes << texte(l);
    }
    // The part without account prints no row of its own; its amounts are in the total.
    EXPECT_EQ(rangees, (QStringList{"||6064||50.13||50.13||10.00", "||6068||240.00||240.00|30.00"}));
    EXPECT_TRUE(entetes.isEmpty());
}

TEST_F(Editions, PartsStartTheirOwnPagesAndPageBreaksFollowTheOption) {
    OptionsSituation o;
    // Counts the distinct page numbers that the lines carry. These number the groups that must
    // start on a new page, before any layout, so a group too long for one sheet still counts once.
    const auto pages = [&](const OptionsSituation& opt) {
        const auto lignes = LignesEdition(dm->Construire(opt), kMasque);
        std::set<int> p;
        for (const LigneEdition& l : lignes) p.insert(l.page);
        return p.size();
    };
    // Without the option there are two groups, the year and the reversal.
    EXPECT_EQ(pages(o), 2u);
    o.sautPage = true;
    EXPECT_EQ(pages(o), 5u);  // four services of the year, one of the reversal
    // With the three reversal columns at zero that part has nothing to show. The situation is
    // built again afterwards, because the earlier ones were read before the update.
    Base().Execute("UPDATE IMPUTATIONS SET BUDGETISE_EXTOURNE = 0, CHARGES_BRUTES_EXTOURNE = 0, "
                   "LIQUIDATIONS_EN_COURS_EXTOURNE = 0");
    o.sautPage = false;
    const auto sansExtourne = LignesEdition(dm->Construire(o), kMasque);
    EXPECT_EQ(pages(o), 1u);
    // The page count alone would also be 1 if the reversal title had been left on the first page,
    // so its absence is checked as well.
    EXPECT_TRUE(std::none_of(sansExtourne.begin(), sansExtourne.end(),
                             [](const LigneEdition& l) { return l.genre == LigneEdition::Extourne; }));
}

TEST_F(Editions, FootnotesFollowThePendingDocuments) {
    // The attente flags stand for pending DAO, pending supplies and pending reimputations, in this
    // order.
    struct Cas {
        DocumentsEnAttente attente;
        TypeSituation type;
        bool comptesUniquement;
        QStringList notes;
    };
    // These two texts are shared by several cases; the other wordings occur once and are written
    // in full where they are expected.
    const QString dao = QStringLiteral("Les liquidations en attente prennent en compte les Dépenses Avant Ordonnancement non validées.");
    const QString appro =
        QStringLiteral("Les engagements en cours prennent en compte les approvisionnements non édités et non validés.");
    // The wording depends on the document type as well as on the flags. DAO and reimputations
    // together give one combined sentence, while supplies add a second one. With accounts only,
    // pending supplies bring no note on the Service type, but the RecapService type keeps it.
    const std::vector<Cas> cas = {
        {{false, false, false}, TypeSituation::Service, false, {}},
        {{true, false, false}, TypeSituation::Service, false, {dao}},
        {{true, false, false}, TypeSituation::RecapService, false,
         {"Les liquidations en attente prennent en comte les Dépenses Avant Ordonnancement non validées."}},
        {{true, false, true}, TypeSituation::DomaineActivite, false,
         {"Les liquidations en attente prennent en compte les DAO non validées et les réimputations non éditées."}},
        {{false, true, true}, TypeSituation::RecapDomaineActivite, false,
         {"Les liquidations en attente prennent en compte les réimputations non éditées.", appro}},
        {{false, true, false}, TypeSituation::Service, true, {}},
        {{false, true, false}, TypeSituation::RecapService, true, {appro}},
    };
    for (const Cas& c : cas) {
        // A situation without any row is enough, since the notes are drawn from its type, its
        // options and the pending flags.
        Situation s;
        s.type = c.type;
        s.options.comptesUniquement = c.comptesUniquement;
        EXPECT_EQ(NotesSituation(s, c.attente), c.notes);
    }
}

TEST_F(Editions, TitlesAndPresentationLines) {
    // second switches on the domain and the activity options together; ligne is the sentence under
    // the title, empty for the recapitulations.
    struct Cas {
        TypeSituation type;
        Presentation presentation;
        Selection selection;
        bool avecComptes, comptesUniquement, second;
        const char* titre;
        const char* ligne;
    };
    // Choosing one element turns "PAR" into "POUR UN" in the title, except by service. The whole
    // set is spelled out as "pour l'ensemble" by service but not mentioned by domain.
    const std::vector<Cas> cas = {
        {TypeSituation::Service, Presentation::Service, Selection::Ensemble, true, false, false,
         "SITUATION DES DEPENSES ENGAGEES PAR SERVICE", "Présentée par service, avec comptes, pour l'ensemble"},
        {TypeSituation::Service, Presentation::LigneBudgetaire, Selection::UnElement, false, false, false,
         "SITUATION DES DEPENSES ENGAGEES POUR UNE LIGNE BUDGETAIRE",
         "Présentée par ligne budgétaire, pour un élément : AP - PEDA - 0SOR"},
        {TypeSituation::Service, Presentation::Service, Selection::UnElement, false, true, false,
         "SITUATION DES DEPENSES ENGAGEES PAR SERVICE",
         "Présentée par service, avec comptes uniquement, pour un élément : AP - PEDA - 0SOR"},
        {TypeSituation::DomaineActivite, Presentation::Domaine, Selection::CommencantPar, false, false, true,
         "SITUATION DES DEPENSES ENGAGEES PAR DOMAINE",
         "Présentée par domaine, avec activités, pour des éléments commençant par : PE"},
        {TypeSituation::DomaineActivite, Presentation::Activite, Selection::Contenant, false, false, false,
         "SITUATION DES DEPENSES ENGAGEES PAR ACTIVITE", "Présentée par activité, pour des éléments contenant : PE"},
        {TypeSituation::DomaineActivite, Presentation::Activite, Selection::UnElement, false, false, true,
         "SITUATION DES DEPENSES ENGAGEES POUR UNE ACTIVITE",
         "Présentée par activité, avec domaines, pour un élément : AP - PEDA - 0SOR"},
        {TypeSituation::DomaineActivite, Presentation::Domaine, Selection::UnElement, false, false, false,
         "SITUATION DES DEPENSES ENGAGEES POUR UN DOMAINE", "Présentée par domaine, pour un élément : AP - PEDA - 0SOR"},
        {TypeSituation::DomaineActivite, Presentation::Domaine, Selection::Ensemble, false, false, false,
         "SITUATION DES DEPENSES ENGAGEES PAR DOMAINE", "Présentée par domaine"},
        {TypeSituation::RecapService, Presentation::Service, Selection::Ensemble, false, false, false,
         "RECAPITULATIF DE LA SITUATION DES DEPENSES ENGAGEES PAR SERVICE", ""},
        {TypeSituation::RecapDomaineActivite, Presentation::Activite, Selection::Ensemble, false, false, false,
         "RECAPITULATIF DE LA SITUATION DES DEPENSES ENGAGEES PAR ACTIVITE", ""},
    };
    for (const Cas& c : cas) {
        Situation s;
        s.type = c.type;
        s.options.presentation = c.presentation;
        s.options.selection = c.selection;
        s.options.avecComptes = c.avecComptes;
        s.options.comptesUniquement = c.comptesUniquement;
        // Both options are set at once to show that just the one completing the presentation is
        // printed: "avec activités" by domain, "avec domaines" by activity.
        s.options.avecActivite = s.options.avecDomaine = c.second;
        s.options.texteElement = QStringLiteral("AP - PEDA - 0SOR");
        // The leading blank and the small letters check that the code is trimmed and put in
        // capitals, as it prints "PE". The element text and the code are set in each case, though
        // a selection prints at most one of them.
        s.options.code = QStringLiteral(" pe");
        EXPECT_EQ(TitreSituation(s), QString::fromUtf8(c.titre));
        EXPECT_EQ(PresentationSituation(s), QString::fromUtf8(c.ligne));
    }
}

// The four documents' pages, pinned.
TEST_F(Editions, PagesOfTheFourDocuments) {
    // pages is the number of sheets after layout, so a part that overflows its sheet counts more
    // than once here, unlike in the page-break test.
    struct Cas {
        const char* reference;
        Presentation presentation;
        Selection selection;
        bool avecComptes, second;
        DocumentsEnAttente attente;
        int pages;
    };
    // The selection picks the document: Recapitulatif gives the recapitulation of the
    // presentation, the others its detailed situation. The pending flags differ so that the dumps
    // cover pages with footnotes and pages without.
    const std::vector<Cas> cas = {
        {"situation_service", Presentation::Service, Selection::Ensemble, true, false, {true, true, false}, 3},
        {"recap_service", Presentation::Service, Selection::Recapitulatif, false, false, {false, false, false}, 2},
        {"situation_domaine", Presentation::Domaine, Selection::Ensemble, false, true, {false, false, true}, 2},
        {"recap_activite", Presentation::Activite, Selection::Recapitulatif, false, false, {false, false, false}, 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.reference);
        OptionsSituation o;
        o.presentation = c.presentation;
        o.selection = c.selection;
        o.avecComptes = c.avecComptes;
        o.avecActivite = o.avecDomaine = c.second;
        // The situation goes through the same entry as in the window: Construire() chooses the
        // document from the options, then the report is created with the pending flags and the
        // fixed heading.
        auto etat = CreerEtatSituation(dm->Construire(o), c.attente, entete);
        const auto document = etat->render();
        EXPECT_EQ(document->pageCount(), c.pages);
        // ComparerReference() returns the difference as text, empty when the dump matches, so a
        // failure shows what changed on the pages.
        const QString ecart = ComparerReference(QString::fromLatin1(c.reference), document->textDump());
        EXPECT_TRUE(ecart.isEmpty()) << ecart.toStdString();
    }
}

}  // namespace
