// The direct-debit due dates: the detail dialog's checks as a table (a day already taken, the Banque
// de France closed, unknown or open, the adjustment's exercise and its double), the list's edits, and
// the write: an advance stored with quarter 0 and no exercise, a due date added then removed never
// written, one a run used never changed, and the agency's save refused when a run used one meanwhile.
#include <gtest/gtest.h>

#include "framework/transaction_guard.h"
#include "ledrin/parameters/agency_store.h"
#include "ledrin/parameters/due_dates.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using Etat = TLignesEcheance::Etat;

namespace {

// The college's schedule of 2024: an advance on 2024-01-10, an adjustment of quarter 2 of 2024 on
// 2024-03-10 (launched), and one of 2023 before the year. The calendar knows 2024-05-02 open,
// 2024-05-03 undetermined, 2024-05-04 closed.
class Echeances : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM ECHEANCES_PRELEVEMENTS");
        Sql("DELETE FROM CALENDRIER_BDF WHERE DATE_BDF BETWEEN '2024-05-01' AND '2024-05-31'");
        Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2024-05-02', 'O'), ('2024-05-03', 'I'), "
            "('2024-05-04', 'F'), ('2024-05-06', 'O')");
        Sql("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, "
            "TRIMESTRE, EXERCICE, DATE_LANCEMENT) VALUES (990001, '0750002B', '2024-01-10', 'AV', 0, NULL, NULL), "
            "(990002, '0750002B', '2024-03-10', 'AJ', 2, 2024, '2024-03-01'), (990003, '0750002B', '2023-12-10', 'AV', 0, "
            "NULL, NULL)");
    }
    std::string Stockees() {
        return Texte("SELECT GROUP_CONCAT(CONCAT(DATE_REGLEMENT, ':', AVANCE_AJUST, ':', TRIMESTRE, ':', COALESCE(EXERCICE, "
                     "'NULL')) ORDER BY DATE_REGLEMENT) FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = '0750002B'")
            .toStdString();
    }
    Poste poste;
    const QString college = QString::fromLatin1(kCollege);
};

TEST_F(Echeances, TheDialogsChecks) {
    TListeEcheances l = ChargerEcheances(*poste.dm, college, 2024);
    ASSERT_EQ(l.echeances.size(), 2u);  // not the one before the year
    EXPECT_TRUE(l.echeances[1].lancee);
    struct Cas {
        const char* nom;
        int index;
        QDate date;
        bool ajustement;
        int trimestre, exercice;
        const char* refus;
        bool question;
    };
    const Cas cas[] = {
        {"a day already taken", -1, QDate(2024, 1, 10), false, 0, 0, "Cette date a déjà été saisie.", false},
        {"closed", -1, QDate(2024, 5, 4), false, 0, 0, "La Banque de France est fermée ce jour là.", false},
        {"a day the calendar does not know", -1, QDate(2024, 5, 5), false, 0, 0,
         "La Banque de France est fermée ce jour là.", false},
        {"undetermined", -1, QDate(2024, 5, 3), false, 0, 0, "", true},
        {"open", -1, QDate(2024, 5, 2), false, 0, 0, "", false},
        {"an adjustment without exercise", -1, QDate(2024, 5, 2), true, 1, 0,
         "Vous devez saisir l'exercice du trimestre de l'ajustement.", false},
        {"2022 refused", -1, QDate(2024, 5, 2), true, 1, 2022, "L'exercice du trimestre de l'ajustement doit être 2023, 2024 ou 2025",
         false},
        {"2026 refused", -1, QDate(2024, 5, 2), true, 1, 2026, "L'exercice du trimestre de l'ajustement doit être 2023, 2024 ou 2025",
         false},
        {"2023 taken", -1, QDate(2024, 5, 2), true, 1, 2023, "", false},
        {"2025 taken", -1, QDate(2024, 5, 2), true, 1, 2025, "", false},
        {"a second adjustment of a quarter", -1, QDate(2024, 5, 2), true, 2, 2024,
         "Un ajustement a déjà été saisi pour ce trimestre et cette année d'exercice.", false},
        {"an advance beside an adjustment", -1, QDate(2024, 5, 2), false, 2, 2024, "", false},
        {"the adjustment itself, unchanged", 1, QDate(2024, 3, 10), true, 2, 2024, "", false},
    };
    for (const Cas& c : cas) {
        const ControleEcheance r =
            ControlerEcheance(*poste.dm, l, c.index, c.date, c.ajustement, c.trimestre, c.exercice, 2024);
        EXPECT_EQ(r.refus, QString::fromUtf8(c.refus)) << c.nom;
        EXPECT_EQ(!r.question.isEmpty(), c.question) << c.nom;
    }
    // A removed due date does not hold its day.
    ASSERT_TRUE(l.Supprimer(0));
    EXPECT_TRUE(ControlerEcheance(*poste.dm, l, -1, QDate(2024, 1, 10), false, 0, 0, 2024).refus !=
                QStringLiteral("Cette date a déjà été saisie."));
    // One a run used is neither changed nor removed.
    EXPECT_FALSE(l.Modifier(1, QDate(2024, 3, 11), true, 2, 2024));
    EXPECT_FALSE(l.Supprimer(1));
}

TEST_F(Echeances, WrittenInTheSave) {
    TListeEcheances l = ChargerEcheances(*poste.dm, college, 2024);
    l.Ajouter(QDate(2024, 5, 2), false, 3, 2024);  // an advance: quarter 0, no exercise
    l.Ajouter(QDate(2024, 5, 6), true, 1, 2024);
    ASSERT_TRUE(l.Supprimer(3));                    // 2024-05-06: added then removed
    ASSERT_TRUE(l.Modifier(0, QDate(2024, 1, 11), false, 0, 0));
    EXPECT_EQ(l.echeances[0].etat, Etat::Modifie);
    EXPECT_THROW(InsererEcheance(*poste.dm, college, l), std::logic_error);
    {
        qor::TransactionGuard tg(*poste.dm);
        ASSERT_TRUE(InsererEcheance(*poste.dm, college, l));
        tg.Commit();
    }
    l.Enregistree();
    EXPECT_EQ(Stockees(), "2023-12-10:AV:0:NULL,2024-01-11:AV:0:NULL,2024-03-10:AJ:2:2024,2024-05-02:AV:0:NULL");
    // A run used the due date meanwhile: the change is refused, nothing written.
    TListeEcheances m = ChargerEcheances(*poste.dm, college, 2024);
    ASSERT_TRUE(m.Modifier(0, QDate(2024, 1, 12), false, 0, 0));
    Sql("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2024-01-05' WHERE DATE_REGLEMENT = '2024-01-11'");
    qor::TransactionGuard tg(*poste.dm);
    EXPECT_FALSE(InsererEcheance(*poste.dm, college, m));
}

TEST_F(Echeances, TheAgencysSaveIsRefusedWhenARunUsedADueDateMeanwhile) {
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, "
        "TRIMESTRE) VALUES (990011, '0750001A', '2018-02-10', 'AV', 0)");
    qor::SessionContext ctx = qor::SessionContext::ForEstablishment(QString::fromLatin1(kAgence), QString::fromLatin1(kAgence), 2);
    ctx.anneeExercice = 2018;
    TdmParamAgence dm(*poste.dm, ctx);
    ParamAgenceCharge c = dm.Charger();
    SaisieParamAgence s;
    s.patronyme = QStringLiteral("AUTRE");
    s.prelevement = true;
    s.tresor.ics = QStringLiteral("FR12ZZZ123456");
    s.echeances = c.echeances;
    s.comptesLiaison = c.comptesLiaison;
    ASSERT_EQ(s.echeances.echeances.size(), 1u);
    s.echeances.Supprimer(0);
    Sql("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2018-02-01' WHERE ECHEANCE_PRELEVEMENT_ID = 990011");
    const ResultatParam r = dm.Enregistrer(c, s);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, kEcheanceLancee);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE PATRONYME = 'AUTRE'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = 990011"), 1);
}

}  // namespace
