// The end of period: the first page's refusals as a table (589, 590, the side's own end-of-period
// movement left free, 591, 593, 594 for receipts only, 592); a closing that numbers its period,
// attaches its days and clears the exceeded flag; back to the first page and on again gives the same
// number; a cancel leaves nothing; the regularisation written inside the closing's transaction; the
// previous transfer (period 1 unchecked, period 2 of cash office 3's advances asks 3001); an
// advances period above 999 refused before any write; the folder check; two workstations (one
// side closed on both at once, a day validated by the other between the checks and the write); the
// periodicity of the days after a closing, counted from the closing as the general table shows it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file/whole_file.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_releves.h"
#include "vavuv/expenses/general_table.h"

using namespace releves_test;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class FinPeriode : public Validation {
  protected:
    // One validated day on a general journal: a REPAS receipt of 10 by cheque, an advance of 100
    // and a FOURN expense of 12.
    void SetUp() override {
        ViderPeriodes();
        Validation::SetUp();
        Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '%1'").arg(regie().ETABLISSEMENT_ID.trimmed()));
        RecevoirAvance(*poste.dm, 100);
        recette({{kRepas, "10"}});
        depense({{kFourn, "12"}});
        valider();
        journal();
    }
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '%1'").arg(regie().ETABLISSEMENT_ID.trimmed()));
        ViderPeriodes();
        Validation::TearDown();
    }
    void journal(qor::TdmMain* dm = nullptr) {
        TdmJournal j(dm ? *dm : *poste.dm, Contexte(), regie());
        j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
    }
    std::unique_ptr<TdmAssistFinPeriode> module(qor::TdmMain* dm = nullptr, const qor::vavuv::TVavuv* r = nullptr) {
        return std::make_unique<TdmAssistFinPeriode>(dm ? *dm : *poste.dm, Contexte(), r ? *r : regie());
    }
    static QString periodes(const char* table) {
        return Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(NUMERO_PERIODE ORDER BY NUMERO_PERIODE), '') FROM %1 WHERE VAVUV_ID = %2")
                         .arg(QLatin1String(table)).arg(kRegie));
    }
    static long long joursSans(const char* colonne) {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = %1 AND %2 IS NULL").arg(kRegie).arg(QLatin1String(colonne)));
    }
    // The closing of a side as the wizard runs it to its end.
    void cloturerCote(int cote, const qor::vavuv::TVavuv* r = nullptr) {
        auto dm = module(nullptr, r);
        dm->Ouvrir(cote);
        dm->Terminer();
    }
};

TEST_F(FinPeriode, TheFirstPagesChecksAsATable) {
    const struct {
        const char* cas;
        std::function<void()> preparer;
        int recettes, avances;
    } cas[] = {
        {"nothing pending", [] {}, 0, 0},
        {"a receipt waiting for its day", [this] { recette({{kRepas, "3"}}); }, 589, 0},
        {"an expense waiting for its day", [this] { depense({{kFourn, "2"}}); }, 0, 590},
        {"the advances' end-of-period movement (62) waiting",
         [this] { autre(62, {{qor::vavuv::operations::kAutre, "1"}}); }, 0, 591},
        {"the receipts' end-of-period movement (61) waiting",
         [this] { autre(61, {{qor::vavuv::operations::kCheque, "1"}}); }, 591, 0},
        {"an undetermined receipt on 471, validated and journalled",
         [this] {
             recette({{kDivers, "4"}});
             valider();
             journal();
         },
         594, 0},
        {"a validated day not on a general journal",
         [this] {
             recette({{kRepas, "3"}});
             valider();
         },
         592, 592},
        {"both sides closed already",
         [this] {
             cloturerCote(cpRecettes);
             cloturerCote(cpAvances);
         },
         593, 593},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TearDown();
        SetUp();
        c.preparer();
        auto dm = module();
        EXPECT_EQ(dm->ControlerPremierePage(cpRecettes), c.recettes);
        EXPECT_EQ(dm->ControlerPremierePage(cpAvances), c.avances);
        // A refusal raises the same message and writes nothing.
        if (c.recettes != 0) {
            const QString avant = periodes("PERIODES_RECETTES");
            try {
                dm->Ouvrir(cpRecettes);
                ADD_FAILURE() << "opened";
            } catch (const EFinPeriodeRefusee& e) {
                EXPECT_EQ(e.Numero(), c.recettes);
            }
            EXPECT_EQ(periodes("PERIODES_RECETTES"), avant);
            EXPECT_FALSE(poste.dm->InTransaction());
        }
    }
}

TEST_F(FinPeriode, AClosingNumbersItsPeriodAttachesItsDaysAndCommitsOnlyAtTheEnd) {
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    auto dm = module();
    dm->Ouvrir(cpRecettes);
    EXPECT_EQ(dm->NumeroPeriode(), 1);
    const long long premier = dm->PeriodeId();
    // Back to the first page and on again: the period is written anew under the same number.
    EXPECT_EQ(dm->ControlerPremierePage(cpRecettes), 0);
    EXPECT_FALSE(dm->EnCours());
    dm->Ouvrir(cpRecettes);
    EXPECT_EQ(dm->NumeroPeriode(), 1);
    EXPECT_NE(dm->PeriodeId(), premier);
    // Nothing is seen elsewhere before the end.
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QString());
    // Cancelled: nothing stays.
    dm->Abandonner();
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QString());
    EXPECT_EQ(joursSans("PERIODE_RECETTE_ID"), 1);

    dm->Ouvrir(cpRecettes);
    dm->Terminer();
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QStringLiteral("1"));
    EXPECT_EQ(joursSans("PERIODE_RECETTE_ID"), 0);
    EXPECT_EQ(joursSans("PERIODE_AVANCE_ID"), 1);  // each side closes on its own
    EXPECT_EQ(Texte(QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("N"));
    // The next day goes into period 2.
    recette({{kRepas, "5"}});
    valider();
    journal();
    auto sansCompta = regie();
    sansCompta.comptaGenerale = false;  // no previous transfer to ask for
    cloturerCote(cpRecettes, &sansCompta);
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QStringLiteral("1,2"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(FinPeriode, AfterAClosingThePeriodicityCountsFromTheClosedPeriod) {
    // Both sides closed on 15 June, 45 days after their reception on 1 May; a period of 30 days
    // then ends on 15 July, unless its first day with documents comes later.
    const struct {
        const char* cas;
        bool recettes;
        std::vector<QDate> jours;
        bool depassee;
    } cas[] = {
        {"recettes : un jour dans la période, puis un au-delà de sa fin", true, {QDate(2018, 7, 5), QDate(2018, 7, 20)}, true},
        {"recettes : la dernière validation le dernier jour de la période", true, {QDate(2018, 7, 5), QDate(2018, 7, 15)}, true},
        {"recettes : deux jours dans la période", true, {QDate(2018, 7, 5), QDate(2018, 7, 14)}, false},
        {"recettes : le premier jour après la fin de la période la fait courir de lui", true, {QDate(2018, 7, 20)}, false},
        {"dépenses : un jour dans la période, puis un au-delà de sa fin", false, {QDate(2018, 7, 5), QDate(2018, 7, 20)}, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TearDown();
        jourTravail = Contexte();
        SetUp();
        Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODICITE_RECETTES = 30 WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODICITE_AVANCE = 30 WHERE VAVUV_ID = %1").arg(kRegie));
        cloturerCote(cpRecettes);
        cloturerCote(cpAvances);
        {
            qor::vavuv::expenses::TdmTableauGeneral tableau(*poste.dm, Contexte(), regie());
            const auto t = tableau.Lire();
            EXPECT_EQ(t.recettes.derniere, QDate(2018, 6, 15));
            EXPECT_EQ(t.recettes.prochaine, QDate(2018, 7, 15));
            EXPECT_EQ(t.avances.prochaine, QDate(2018, 7, 15));
        }
        TIssueValidation issue;
        for (const QDate& jour : c.jours) {
            jourTravail.dateTravail = jour;
            if (c.recettes)
                recette({{kRepas, "5"}});
            else
                depense({{kFourn, "5"}});
            TdmAssistantValiJournee v(*poste.dm, jourTravail, regie());
            v.Preparer();
            issue = v.Terminer();
        }
        EXPECT_EQ(issue.recettesDepassees, c.recettes && c.depassee);
        EXPECT_EQ(issue.avancesDepassees, !c.recettes && c.depassee);
        EXPECT_EQ(qor::vavuv::TdmRegies(*poste.dm, Contexte()).PeriodeRecettesNonDepassee(kRegie), !(c.recettes && c.depassee));
        EXPECT_EQ(qor::vavuv::TdmRegies(*poste.dm, Contexte()).PeriodeAvancesNonDepassee(kRegie), !(!c.recettes && c.depassee));
    }
}

TEST_F(FinPeriode, TheRegularisationIsWrittenInsideTheClosingsTransaction) {
    const auto regularisations = [] {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                                     "O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1 AND T.GROUPE_OPERATION_VAVUV_REF_ID = 61")
                          .arg(kRegie));
    };
    auto dm = module();
    dm->Ouvrir(cpRecettes);
    EXPECT_EQ(dm->RG1_DonneesRegularisation(cpRecettes), -M("10"));
    qor::vavuv::operations::TGroupeOperation g;
    g.Montant(qor::vavuv::operations::kCheque) = M("10");
    dm->Regulariser(g);
    EXPECT_TRUE(dm->Regularise());
    EXPECT_EQ(regularisations(), 0);  // not committed: another connection does not see it
    dm->Abandonner();
    EXPECT_EQ(dm->ControlerPremierePage(cpRecettes), 0);
    dm->Ouvrir(cpRecettes);
    dm->Regulariser(g);
    g.Montant(qor::vavuv::operations::kCheque) = M("8");
    dm->Regulariser(g);  // the second time modifies it
    dm->Terminer();
    EXPECT_EQ(regularisations(), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(FinPeriode, ThePreviousTransferAndTheAdvancesLimit) {
    auto r = regie();
    r.NUMERO = 3;
    r.comptaBudgetaire = true;
    cloturerCote(cpAvances);  // period 1: nothing to check
    depense({{kFourn, "3"}});
    valider();
    journal();
    auto dm = module(nullptr, &r);
    EXPECT_TRUE(dm->ControlePrecedentTransfert(3001, cpAvances));
    try {
        dm->Ouvrir(cpAvances);
        ADD_FAILURE() << "not told";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 37);
    }
    EXPECT_EQ(periodes("PERIODES_AVANCES"), QStringLiteral("1"));
    // The receiver records it: the next attempt passes.
    Sql(QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (993001, '%1', 3001)")
            .arg(r.ETABLISSEMENT_ID.trimmed()));
    EXPECT_FALSE(dm->ControlePrecedentTransfert(3001, cpAvances));
    dm->Ouvrir(cpAvances);
    EXPECT_EQ(dm->NumeroPeriode(), 2);
    dm->Abandonner();
    // A side the establishment does not keep in the suite is never checked.
    r.comptaBudgetaire = false;
    EXPECT_NO_THROW(module(nullptr, &r)->ControlerPrecedentTransfert(cpAvances));

    // Period 1000 of the advances would take cash office 4's numbers: refused before any write.
    Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE RECEPTION_ID = 993001"));
    Sql(QStringLiteral("INSERT INTO PERIODES_AVANCES (PERIODE_AVANCE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES "
                       "(%1, %2, 999, '2018-06-01')").arg(kRegie * 1000LL + 999).arg(kRegie));
    try {
        module(nullptr, &r)->Ouvrir(cpAvances);
        ADD_FAILURE() << "period 1000 written";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 0);
    }
    EXPECT_EQ(periodes("PERIODES_AVANCES"), QStringLiteral("1,999"));
    EXPECT_EQ(joursSans("PERIODE_AVANCE_ID"), 1);
}

TEST_F(FinPeriode, TheTransferFolderCheck) {
    QTemporaryDir temp;
    const QString racine = temp.path();
    const auto jamais = [](const QString&) { return false; };
    EXPECT_EQ(TdmAssistFinPeriode::ControlerDossier(QStringLiteral("   "), jamais).message,
              QStringLiteral("Vous devez renseigner le dossier de transfert"));
    // A missing folder: refused on "Non", created on "Oui" (the page stays), then accepted.
    const QString manquant = racine + QStringLiteral("/TRANSF/0759931V/VAVUV3/REGREC");
    QString question;
    auto c = TdmAssistFinPeriode::ControlerDossier(manquant, jamais);
    EXPECT_EQ(c.etat, EtatDossier::Refuse);
    EXPECT_FALSE(QFileInfo::exists(manquant));
    c = TdmAssistFinPeriode::ControlerDossier(manquant, [&](const QString& q) {
        question = q;
        return true;
    });
    EXPECT_EQ(c.etat, EtatDossier::Cree);
    EXPECT_TRUE(question.endsWith(QString::fromUtf8("\rVoulez-vous le créer ?")));
    EXPECT_TRUE(c.dossier.endsWith(QLatin1Char('/')));
    // The write test never touches the user's own files; a drive-like name is an ordinary folder.
    qor::file::WriteWholeFile(manquant + QStringLiteral("/essais"), {QByteArrayView("mes essais")});
    EXPECT_EQ(TdmAssistFinPeriode::ControlerDossier(manquant, jamais).etat, EtatDossier::Accepte);
    EXPECT_EQ(QDir(manquant).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("essais")});
    QDir(racine).mkdir(QStringLiteral("A:"));
    qor::file::WriteWholeFile(racine + QStringLiteral("/A:/ancien.zip"), {QByteArrayView("zip")});
    EXPECT_EQ(TdmAssistFinPeriode::ControlerDossier(racine + QStringLiteral("/A:"), jamais).etat, EtatDossier::Accepte);
    EXPECT_TRUE(QFileInfo::exists(racine + QStringLiteral("/A:/ancien.zip")));
    // A folder that takes no file.
    const QString lecture = racine + QStringLiteral("/lecture");
    QDir(racine).mkdir(QStringLiteral("lecture"));
    QFile::setPermissions(lecture, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(lecture).isWritable()) {
        EXPECT_EQ(TdmAssistFinPeriode::ControlerDossier(lecture, jamais).message,
                  QStringLiteral("Ecriture sur le dossier de transfert impossible."));
    }
    QFile::setPermissions(lecture, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The default folder by side and the accounts the establishment keeps.
    auto r = regie();
    r.NUMERO = 3;
    r.comptaGenerale = true;
    r.comptaBudgetaire = false;
    auto dm = module(nullptr, &r);
    dm->Ouvrir(cpRecettes);
    EXPECT_EQ(dm->DossierParDefaut(QStringLiteral("/srv")), QStringLiteral("/srv/TRANSF/") + r.ETABLISSEMENT_ID.trimmed() +
                                                                QStringLiteral("/VAVUV3/REGREC/"));
    dm->Abandonner();
}

TEST_F(FinPeriode, TwoWorkstationsClosingOneSideAtOnceMakeOnePeriod) {
    Poste autre;
    auto a = module();
    auto b = module(autre.dm.get());
    a->Ouvrir(cpRecettes);
    try {
        b->Ouvrir(cpRecettes);
        ADD_FAILURE() << "both opened";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 0);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("autre poste")));
    }
    EXPECT_FALSE(autre.dm->InTransaction());
    a->Terminer();
    try {
        b->Ouvrir(cpRecettes);
        ADD_FAILURE() << "closed twice";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 593);
    }
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QStringLiteral("1"));
}

TEST_F(FinPeriode, ADayValidatedByAnotherBetweenTheChecksAndTheWriteStopsTheClosing) {
    Poste autre;
    auto dm = module();
    dm->SetAvantEcriture([&] {
        recette({{kRepas, "6"}});
        valider(*autre.dm);  // a day with no general journal yet
    });
    try {
        dm->Ouvrir(cpRecettes);
        ADD_FAILURE() << "the unjournalled day went into the period";
    } catch (const EFinPeriodeRefusee& e) {
        EXPECT_EQ(e.Numero(), 592);
    }
    EXPECT_EQ(periodes("PERIODES_RECETTES"), QString());
    EXPECT_EQ(joursSans("PERIODE_RECETTE_ID"), 2);
    EXPECT_FALSE(poste.dm->InTransaction());
    dm->SetAvantEcriture({});
    journal();
    cloturerCote(cpRecettes);
    EXPECT_EQ(joursSans("PERIODE_RECETTE_ID"), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
