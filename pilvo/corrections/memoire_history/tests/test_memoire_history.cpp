// The mémoires history's data module on its fixture: the list with corrections numbered "12 - 2",
// the rejection rule through either order, a mémoire without order left out, the prestation
// selection (whole amount listed, only its lines printed), the advanced conditions bound and applied
// to the parts' columns, the detail of a correction by the sign of its amount, the lines of one
// document together for the extraction, the date range and the user's restriction.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "memoire_history_fixture.h"
#include "framework/advanced_selection.h"
#include "pilvo/corrections/memoire_history/memoire_history.h"

using namespace qor;
using namespace qor::pilvo::memoire_history;
using namespace memoire_history_test;

namespace {

class HistMemoires : public ::testing::Test {
  protected:
    void SetUp() override {
        Semer();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmHistMemoires>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        s.debut = QDate(2024, 1, 1);
        s.fin = QDate(2024, 3, 15);
    }
    // "number [O] amount" of each listed document.
    QStringList Liste(const TSelectionMemoires& sel) {
        QStringList out;
        for (const auto& l : dm->Liste(sel)) out << l.Numero() + (l.rejete ? QStringLiteral(" O ") : QStringLiteral(" ")) + l.montant.toString(0);
        return out;
    }
    TSelectionMemoires s;
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmHistMemoires> dm;
};

TEST_F(HistMemoires, CorrectionsAreListedOnceFlaggedByTheOrderThatCarriesThem) {
    EXPECT_EQ(Liste(s), (QStringList{QStringLiteral("12 150"), QStringLiteral("12 - 1 200"), QStringLiteral("12 - 2 O 150"),
                                     QStringLiteral("13 O 60"), QStringLiteral("13 - 1 60"), QStringLiteral("15 130"),
                                     QStringLiteral("15 - 1 O 140"), QStringLiteral("15 - 2 110")}));
    // Sorted by amount, then number.
    s.tri = trMontant;
    EXPECT_EQ(Liste(s).first(), QStringLiteral("13 O 60"));
    // One client; the date range.
    s.tri = trNumero;
    s.selection = seClient;
    s.valeur = QStringLiteral("2");
    EXPECT_EQ(Liste(s), (QStringList{QStringLiteral("13 O 60"), QStringLiteral("13 - 1 60")}));
    s.selection = seEnsemble;
    s.fin = QDate(2024, 2, 5);
    EXPECT_EQ(Liste(s).size(), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(HistMemoires, APrestationListsTheWholeAmountAndPrintsOnlyItsLines) {
    s.selection = sePrestation;
    s.valeur = QStringLiteral("3");  // Nettoyage
    EXPECT_EQ(Liste(s), (QStringList{QStringLiteral("13 O 60"), QStringLiteral("13 - 1 60"), QStringLiteral("15 130"),
                                     QStringLiteral("15 - 1 O 140")}));
    QStringList lignes;
    for (const auto& l : dm->Edition(s))
        lignes << QStringLiteral("%1-%2 %3 %4 %5").arg(l.mnumero).arg(l.rmnumero).arg(l.prestation, l.montant.toString(0),
                                                                                    l.montantMemoire.toString(0));
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("13-0 Nettoyage 60 60"), QStringLiteral("13-1 Nettoyage 60 60"),
                                   QStringLiteral("15-0 Nettoyage 20 130"), QStringLiteral("15-1 Nettoyage 20 140")}));
}

TEST_F(HistMemoires, AdvancedConditionsAreBoundAndApplyToTheWrappedColumns) {
    s.selection = seAvancee;
    // "Prestation" beginning with "repas": every document with a line of it, listed with its whole amount.
    s.conditions = {{7, opCommencePar, QStringLiteral("REPAS"), QString()}};
    EXPECT_EQ(Liste(s), (QStringList{QStringLiteral("12 150"), QStringLiteral("12 - 1 200"), QStringLiteral("12 - 2 O 150"),
                                     QStringLiteral("15 130"), QStringLiteral("15 - 1 O 140"), QStringLiteral("15 - 2 110")}));
    // A quote is a value like any other.
    s.conditions = {{5, opEgal, QStringLiteral("MAI'RIE"), QString()}};
    EXPECT_TRUE(Liste(s).isEmpty());
    // On the print a condition on the amount is on the line's amount.
    s.conditions = {{6, opDepuis, QStringLiteral("100"), QString()}};
    EXPECT_EQ(dm->Edition(s).size(), 7u);  // the six "Location salle" lines of 100 and 20 "Repas"
    s.conditions.push_back({7, opEgal, QStringLiteral("REPAS"), QString()});
    EXPECT_TRUE(dm->CriteresIncompatibles(s.conditions));
    s.conditions.pop_back();
    EXPECT_FALSE(dm->CriteresIncompatibles(s.conditions));
}

TEST_F(HistMemoires, TheDetailOfACorrectionFollowsTheSignOfItsAmount) {
    const auto plus = dm->ChargerInfosRectificatif(950);
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_EQ(plus[0].montantRectificatif.toString(0), QStringLiteral("50"));
    EXPECT_EQ(plus[0].montantMemoire.toString(0), QStringLiteral("200"));
    EXPECT_EQ(plus[0].numeroOrdre, 4);
    EXPECT_EQ(plus[0].numeroBordereau, 1);
    EXPECT_EQ(plus[0].prestation, QStringLiteral("Location salle"));
    const auto moins = dm->ChargerInfosRectificatif(951);
    EXPECT_FALSE(moins[0].numeroOrdre.has_value());
    EXPECT_EQ(moins[0].numeroAnnulation, 7);
    EXPECT_EQ(moins[0].motifRejet, QStringLiteral("Imputation erronée"));
    EXPECT_FALSE(moins[0].dateRejet.isValid());  // its rejection came on no slip
    const auto zero = dm->ChargerInfosRectificatif(952);
    EXPECT_FALSE(zero[0].numeroOrdre || zero[0].numeroAnnulation);
    EXPECT_TRUE(zero[0].motifRejet.isEmpty());
    // A rejected mémoire: its motive and the date of the slip that carried the rejection; a line
    // without domain nor activity.
    const auto rejete = dm->ChargerInfosMemoire(901);
    ASSERT_EQ(rejete.size(), 1u);
    EXPECT_EQ(rejete[0].dateRejet, QDate(2024, 3, 10));
    EXPECT_TRUE(rejete[0].docode.isEmpty());
    EXPECT_EQ(rejete[0].montant.toString(0), QStringLiteral("60"));
}

TEST_F(HistMemoires, TheExtractionReadsTheLinesOfADocumentTogether) {
    s.tri = trDocument;
    const auto lignes = dm->Edition(s);
    // Every line of every listed document, those of n° 15 in a row.
    ASSERT_EQ(lignes.size(), 16u);
    int debut = -1;
    for (size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].mnumero == 15 && lignes[i].rmnumero == 0 && debut < 0) debut = static_cast<int>(i);
    ASSERT_GE(debut, 0);
    for (int i = debut; i < debut + 3; ++i) EXPECT_EQ(lignes[static_cast<size_t>(i)].memoireId, 903);
}

TEST_F(HistMemoires, TheAdvancedCriteriaOfferTheValuesOfTheEditedDocuments) {
    const auto valeurs = [](TdmHistMemoires& m) {
        TdmSelectionsAvancees selections;
        QStringList out;
        for (const objCritereSelection& c : m.Criteres()) {
            QStringList v;
            for (const ValeurListe& l : selections.ValeursCritere(c)) v << l.valeur + QLatin1Char('=') + l.ligne;
            out << c.libelle + QLatin1Char(':') + v.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(valeurs(*dm),
              "Numéro:\n"
              "Service:AP=AP - Activités pédagogiques\n"
              "Domaine:PEDA=PEDA - Pédagogie\n"
              "Activité:0LAB=0LAB - Laboratoires\n"
              "Compte:7067=7067 - Participations\n"
              "Client:ASSOCIATION=ASSOCIATION,MAIRIE=MAIRIE\n"
              "Montant:\n"
              "Prestation:Location salle=Location salle,Nettoyage=Nettoyage,Repas=Repas");
    // A user whose services are SRH only is offered none of AP's lines; the prestations stay.
    Sql(QStringLiteral("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9, 3)"));
    TdmHistMemoires restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{9, 0, 0});
    EXPECT_EQ(valeurs(restreint),
              "Numéro:\nService:\nDomaine:\nActivité:\nCompte:\nClient:\nMontant:\n"
              "Prestation:Location salle=Location salle,Nettoyage=Nettoyage,Repas=Repas");
}

TEST_F(HistMemoires, TheDateRangeAndTheSelectionValuesAndTheRestriction) {
    const TPlageDates p = dm->Dates();
    EXPECT_EQ(p.min, QDate(2024, 2, 1));
    EXPECT_EQ(p.max, QDate(2024, 2, 19));
    const auto services = dm->RemplirValeursSelection(seServiceCompte);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].id, QStringLiteral("11"));
    EXPECT_TRUE(services[0].texte.startsWith(QStringLiteral("AP  - Activités pédagogiques")));
    EXPECT_TRUE(services[0].texte.contains(QStringLiteral(" ¦ 7067    - Participations")));
    EXPECT_EQ(dm->RemplirValeursSelection(seDomaine).size(), 1u);
    EXPECT_EQ(dm->RemplirValeursSelection(seClient).size(), 2u);
    // Without any edited correction the range is empty (the window then runs from 1 January).
    Sql(QStringLiteral("UPDATE RECTIFS_MEMOIRE SET EDITION = 'N'"));
    EXPECT_TRUE(dm->Dates().Vide());
    // A user whose services are SRH only sees none of AP's documents.
    Sql(QStringLiteral("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9, 3)"));
    TdmHistMemoires restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{9, 0, 0});
    EXPECT_TRUE(restreint.Liste(s).empty());
    EXPECT_TRUE(restreint.ChargerInfosMemoire(900).empty());
}

}  // namespace
