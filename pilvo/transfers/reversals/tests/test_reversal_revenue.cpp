// The definitive revenue entry on a reversal revenue order of 80 received from the general-accounting
// program: created, modified and deleted as a table of cases (within the order, beyond it on
// "OP-N-1"/"0PEXP" with the forecast passed, a remainder carrying more decimals than the exercise's
// never realised beyond the order, the realised amount and both counters kept); two users realising
// one order; a modification meeting the same conflict; an entry put on a revenue order meanwhile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "framework/exceptions.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/reversals/reversal_revenue.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "support_reversals.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;
using qor::Currency;
using qor::pilvo::IssueSauvegarde;
using qor::pilvo::TRecetteSaisie;

namespace {

Currency M(const char* v) { return Currency::parseDecimal(QString::fromLatin1(v)).value(); }

void Nettoyer() {
    Sql("DELETE RI FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
        "WHERE RS.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'");
}

const QString kDebiteur = QStringLiteral("FAMILLE 947");

// One user's revenue screen on the debtor FAMILLE 947.
struct Ecran {
    Poste poste;
    TdmDetailRecExtourne dm{*poste.dm, Etablissement(),
                            qor::pilvo::TRestrictions::Charger(poste.dm->MyConnection(), 947, QStringLiteral("0750047X"))};
    bool averti = false;  // the last split told of an overrun

    std::vector<TComboExtourne> Combo(long long recette = -1) { return dm.RemplitComboExtourne(recette, kDebiteur); }
    qor::pilvo::ResultatSauvegarde Sauver(const std::function<void()>& ecrire) {
        return qor::pilvo::SauverAvecReprises<qor::EDBMAJDeadLock>(*poste.dm, 3, ecrire);
    }
    qor::pilvo::ResultatSauvegarde Creer(const char* total, long long& id, std::optional<TComboExtourne> ordre = {}) {
        if (!ordre) {
            const auto c = Combo();
            if (c.empty()) return {IssueSauvegarde::Arretee, QStringLiteral("no order")};
            ordre = c.front();
        }
        TRecetteSaisie rec;
        rec.debiteur = kDebiteur;
        rec.nbPieces = 1;
        rec.reference = QStringLiteral("Cantine");
        rec.SetID(QStringLiteral("-1"));
        averti = TdmDetailRecExtourne::Repartir(rec, *ordre, M(total), dm.GetDomAct(), 2);
        auto r = Sauver([&] { dm.InsererRecette(rec); });
        id = rec.ID().toLongLong();
        return r;
    }
    std::unique_ptr<TRecetteSaisie> Charger(long long id) {
        auto rec = std::make_unique<TRecetteSaisie>();
        auto q = dm.GetARecette(id);
        rec->Charger(*q);
        if (rec->ID() != QLatin1String("-1")) rec->SetID(QString::number(id));
        auto lignes = dm.GetRELiquide(id);
        rec->Extournes().ChargerRecettes(*lignes);
        return rec;
    }
    qor::pilvo::ResultatSauvegarde Modifier(long long id, const char* total, std::optional<TComboExtourne> ordre = {}) {
        auto rec = Charger(id);
        if (!ordre) {
            const auto c = Combo(id);
            if (c.empty()) return {IssueSauvegarde::Arretee, QStringLiteral("no order")};
            ordre = c.front();
        }
        averti = TdmDetailRecExtourne::Repartir(*rec, *ordre, M(total), dm.GetDomAct(), 2);
        return Sauver([&] { dm.ModifierRecette(*rec); });
    }
    qor::pilvo::ResultatSauvegarde Supprimer(long long id) {
        auto rec = Charger(id);
        return Sauver([&] { dm.SupprimerRecette(*rec); });
    }
};

// "amount flag activity" of every line of the establishment's entries.
std::string Lignes() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM RI.MONTANT)), ' ', "
                 "RI.DEPASSEMENT, ' ', A.CODE) ORDER BY RS.RECETTE_SAISIE_ID, RI.DEPASSEMENT SEPARATOR '|') FROM "
                 "RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID JOIN "
                 "IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = "
                 "I.ACTIVITE_ID WHERE RS.ETABLISSEMENT_ID = '0750047X'")
        .toStdString();
}
Currency Valeur(const QString& sql) {
    const QString t = Texte(sql);
    return t.isEmpty() ? Currency() : M(t.toLatin1().constData());
}
Currency Realise() { return Valeur(QStringLiteral("SELECT MONTANT_REALISE FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'")); }
// The reversal counter of the order's budget line, and the current counter of the overrun line.
Currency EnCoursExtourne() {
    return Valeur(QStringLiteral("SELECT I.RECETTES_EN_COURS_EXTOURNE FROM IMPUTATIONS I JOIN RECETTES_EXTOURNES RE ON "
                                 "RE.IMPUTATION_ID = I.IMPUTATION_ID WHERE RE.ETABLISSEMENT_ID = '0750047X'"));
}
Currency EnCoursDepassement() {
    return Valeur(QStringLiteral("SELECT SUM(I.RECETTES_EN_COURS) FROM IMPUTATIONS I JOIN ACTIVITES A ON A.ACTIVITE_ID = "
                                 "I.ACTIVITE_ID WHERE A.CODE = '0PEXP' AND A.ETABLISSEMENT_ID = '0750047X'"));
}
long long Recettes() { return Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'"); }

class RecetteExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        Nettoyer();
        PreparerBase();
        PreparerUtilisateur();
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947404, '0750047X', "
            "'0PEXP', 'Produits exceptionnels')");
        // A reversal revenue order of 80 on A1 - OP-N-1 - 0PAR- - 70947 for FAMILLE 947.
        Jeu j;
        j.prev = {Prev("RC", "70947", {{"FGRSOC", kDebiteur}, {"BORD", QStringLiteral("3")}, {"NORD", QStringLiteral("7")},
                                       {"TRREF", QStringLiteral("Cantine")}, {"MONTANT", QStringLiteral("80")}})};
        Poste poste;
        auto depot = Deposer(poste, j);
        TdmAssistRecepExtourne r(*poste.dm, Etablissement());
        r.FixeCheminDBF(depot->travail.path());
        ASSERT_EQ(r.Controler(depot->zip, {}), QString());
        ASSERT_TRUE(r.ChargerExtourne()) << r.Message().toStdString();
        r.Enregistrer();
        r.Terminer();
    }
    void TearDown() override { Nettoyer(); }
};

}  // namespace

TEST_F(RecetteExtourne, TableOfCases) {
    const struct {
        const char* nom;
        const char* montantOrdre;
        std::vector<const char*> etapes;  // an amount: create then modify; "S": delete
        std::string lignes;
        const char* realise;
        const char* depassement;  // the current counter of the overrun line
        bool averti;              // the last split told of an overrun
        long long recettes;
    } cas[] = {
        {"50 on 80", "80", {"50"}, "50 N 0PAR-", "50", "0", false, 1},
        {"90: the overrun", "80", {"90"}, "80 N 0PAR-|10 O 0PEXP", "80", "10", true, 1},
        {"90 deleted", "80", {"90", "S"}, "", "0", "0", false, 0},
        {"50 to 30", "80", {"50", "30"}, "30 N 0PAR-", "30", "0", false, 1},
        {"90 to 50: the overrun goes", "80", {"90", "50"}, "50 N 0PAR-", "50", "0", false, 1},
        // A remainder of 10.0051 and two decimals: 10.01 realises it whole and never beyond; the
        // ten-thousandths over it go on the overrun line, without telling.
        {"rounding: 10.01 on 10.0051", "10.0051", {"10.01"}, "10.0051 N 0PAR-|0.0049 O 0PEXP", "10.0051", "0.0049", false, 1},
        {"rounding: 10.02 on 10.0051", "10.0051", {"10.02"}, "10.0051 N 0PAR-|0.0149 O 0PEXP", "10.0051", "0.0149", true, 1},
        {"rounding: 10 on 10.0051", "10.0051", {"10"}, "10 N 0PAR-", "10", "0", false, 1},
        {"zero", "80", {"0"}, "", "0", "0", false, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Nettoyer();
        Sql(QStringLiteral("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = 0, MONTANT = %1 WHERE ETABLISSEMENT_ID = "
                           "'0750047X'")
                .arg(QString::fromLatin1(c.montantOrdre)));
        Ecran e;
        long long id = 0;
        for (const char* etape : c.etapes) {
            qor::pilvo::ResultatSauvegarde r;
            if (QLatin1String(etape) == QLatin1String("S")) {
                r = e.Supprimer(id);
                e.averti = false;
            } else if (id == 0) {
                r = e.Creer(etape, id);
            } else {
                r = e.Modifier(id, etape);
            }
            if (QLatin1String(etape) == QLatin1String("0")) {
                EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
                id = 0;
            } else {
                EXPECT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
            }
        }
        EXPECT_EQ(Lignes(), c.lignes);
        EXPECT_EQ(Realise(), M(c.realise));
        EXPECT_EQ(EnCoursExtourne(), M(c.realise));
        EXPECT_EQ(EnCoursDepassement(), M(c.depassement));
        EXPECT_EQ(e.averti, c.averti);
        EXPECT_EQ(Recettes(), c.recettes);
        EXPECT_LE(Realise(), M(c.montantOrdre));
        if (c.recettes > 0) {
            EXPECT_EQ(Texte("SELECT CONCAT(ORIGINE, ' ', DEBITEUR, ' ', REFERENCE) FROM RECETTES_SAISIES WHERE "
                            "ETABLISSEMENT_ID = '0750047X'"),
                      QStringLiteral("X FAMILLE 947 Cantine"));
            // Held by the pending entry: offered to it only.
            EXPECT_TRUE(e.Combo().empty());
            EXPECT_EQ(e.Combo(id).size(), 1u);
            EXPECT_TRUE(e.dm.RemplirDebiteurs(-1).empty());
            EXPECT_EQ(e.dm.RemplirDebiteurs(id), std::vector<QString>{kDebiteur});
        } else {
            EXPECT_EQ(e.dm.RemplirDebiteurs(-1), std::vector<QString>{kDebiteur});
        }
    }
}

// The checks of OK: the overrun told, the forecast of the current budget's line passed (message 172)
// until the line has forecasts enough.
TEST_F(RecetteExtourne, TheForecastCheck) {
    Ecran e;
    const auto ordre = e.Combo();
    ASSERT_EQ(ordre.size(), 1u);
    TRecetteSaisie rec;
    rec.SetID(QStringLiteral("-1"));
    EXPECT_TRUE(e.dm.ControlerMontant(rec, M("0"), false).nonPositif);
    EXPECT_TRUE(TdmDetailRecExtourne::Repartir(rec, ordre.front(), M("90"), e.dm.GetDomAct(), 2));
    auto c = e.dm.ControlerMontant(rec, M("90"), true);
    EXPECT_TRUE(c.depassement);
    EXPECT_TRUE(c.previsionsDepassees);
    long long id = 0;
    ASSERT_EQ(e.Creer("85", id).issue, IssueSauvegarde::Sauvee);
    Sql("UPDATE IMPUTATIONS I JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID SET I.BUDGETISE = 15 WHERE A.CODE = "
        "'0PEXP' AND A.ETABLISSEMENT_ID = '0750047X'");
    auto stockee = e.Charger(id);
    TdmDetailRecExtourne::Repartir(*stockee, e.Combo(id).front(), M("90"), e.dm.GetDomAct(), 2);
    // 15 forecast, 5 already counted by this entry's own line given back: 10 fits.
    c = e.dm.ControlerMontant(*stockee, M("90"), true);
    EXPECT_TRUE(c.depassement);
    EXPECT_FALSE(c.previsionsDepassees);
    TdmDetailRecExtourne::Repartir(*stockee, e.Combo(id).front(), M("96"), e.dm.GetDomAct(), 2);
    EXPECT_TRUE(e.dm.ControlerMontant(*stockee, M("96"), true).previsionsDepassees);
}

// Two users on one order: the second, who listed it before the first saved, meets the conflict on
// each of the three attempts and stores nothing; once the first entry is on a revenue order, the
// rest of the order can be realised.
TEST_F(RecetteExtourne, TwoUsersOnOneOrder) {
    Ecran a, b;
    const auto vuParB = b.Combo();
    ASSERT_EQ(vuParB.size(), 1u);
    long long premiere = 0, seconde = 0;
    ASSERT_EQ(a.Creer("50", premiere).issue, IssueSauvegarde::Sauvee);
    const auto r = b.Creer("40", seconde, vuParB.front());
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(r.message, qor::pilvo::TexteSauvegardeImpossible());
    EXPECT_EQ(Lignes(), "50 N 0PAR-");
    EXPECT_EQ(Realise(), M("50"));
    EXPECT_EQ(Recettes(), 1);

    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 947999 WHERE RECETTE_SAISIE_ID = %1").arg(premiere));
    const auto reste = b.Combo();
    ASSERT_EQ(reste.size(), 1u);
    EXPECT_EQ(reste.front().montantRealise, M("50"));
    ASSERT_EQ(b.Creer("40", seconde).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(Lignes(), "50 N 0PAR-|30 N 0PAR-|10 O 0PEXP");
    EXPECT_EQ(Realise(), M("80"));
}

// A modification meets the same conflict as a creation; an entry put on a revenue order or
// deleted meanwhile is not changed, not deleted, and the user is told why.
TEST_F(RecetteExtourne, ConflictsAndChangesMeanwhile) {
    Ecran a;
    long long id = 0;
    ASSERT_EQ(a.Creer("50", id).issue, IssueSauvegarde::Sauvee);
    const auto ordre = a.Combo(id);
    ASSERT_EQ(ordre.size(), 1u);
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, MONTANT) VALUES (947990, "
        "'0750047X', 947990, 'X', 0)");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT, "
        "RECETTE_EXTOURNE_ID, DEPASSEMENT) SELECT 947991, 947990, IMPUTATION_ID, 0, RECETTE_EXTOURNE_ID, 'O' FROM "
        "RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'");
    EXPECT_EQ(a.Modifier(id, "70", ordre.front()).issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(Lignes(), "50 N 0PAR-|0 O 0PAR-");
    EXPECT_EQ(Realise(), M("50"));
    Sql("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = 947990");
    Sql("DELETE FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = 947990");

    auto ouverte = a.Charger(id);
    EXPECT_EQ(ouverte->VerifierConcurrence({QStringLiteral("Cantine"), 1, M("50")}), 0);
    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 947999 WHERE RECETTE_SAISIE_ID = %1").arg(id));
    EXPECT_EQ(a.Charger(id)->VerifierConcurrence({QStringLiteral("Cantine"), 1, M("50")}), 3);
    auto r = a.Sauver([&] { a.dm.SupprimerRecette(*ouverte); });
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(r.message, QStringLiteral("La recette a été éditée."));
    EXPECT_EQ(Recettes(), 1);
    EXPECT_EQ(Realise(), M("50"));
    Sql(QStringLiteral("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = %1").arg(id));
    Sql(QStringLiteral("DELETE FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = %1").arg(id));
    EXPECT_EQ(a.Charger(id)->VerifierConcurrence({}), 2);
    r = a.Sauver([&] { a.dm.ModifierRecette(*ouverte); });
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
}

namespace {

// The user 947, without restriction or restricted to the service A1 (the order is on ALO).
qor::pilvo::TRestrictions Restreint(bool horsA1) {
    Sql("DELETE FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 9471");
    if (horsA1) Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9471, 947001)");
    Sql(horsA1 ? QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = 9471 WHERE UTILISATEUR_ID = 947")
               : QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = NULL WHERE UTILISATEUR_ID = 947"));
    return qor::pilvo::TRestrictions::Charger(Poste().dm->MyConnection(), 947, QStringLiteral("0750047X"));
}

std::string Liste(qor::db::Query& q) {
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("DEBITEUR")).AsString() + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("IMPUTATION")).AsString() + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("MONTANT")).AsCurrency().toString(2) + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("RESTE_EXT")).AsCurrency().toString(2) + QLatin1Char(' ') +
                    q.FieldByName(QStringLiteral("BORDEREAU_ORDRE")).AsString();
    return rows.join(QLatin1Char('|')).toStdString();
}

}  // namespace

// The list of the pending definitive revenues: one row per entry with its amount, an overrun line
// not counted twice; the debtor filter takes a quote literally; outside the user's services the
// entry is absent; on a revenue order it is gone.
TEST_F(RecetteExtourne, TheListAndItsFilters) {
    Sql("UPDATE RECETTES_EXTOURNES SET DEBITEUR = 'FAMILLE O''NEIL' WHERE ETABLISSEMENT_ID = '0750047X'");
    Ecran e;
    auto ordres = e.dm.RemplitComboExtourne(-1, QStringLiteral("FAMILLE O'NEIL"));
    ASSERT_EQ(ordres.size(), 1u);
    long long id = 0;
    ASSERT_EQ(e.Creer("90", id, ordres.front()).issue, IssueSauvegarde::Sauvee);
    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET DEBITEUR = 'FAMILLE O''NEIL' WHERE RECETTE_SAISIE_ID = %1").arg(id));
    {
        TdmRecExtourne l(*e.poste.dm, Etablissement(), Restreint(false));
        EXPECT_EQ(Liste(l.ExecReqGrilleVisu(srTout, QStringLiteral("-1"), trRecNumero)), "FAMILLE O'NEIL ALO - 70947 90.00 0.00 7 - 3");
        const auto debiteurs = l.RemplirValeursSelection(srDebiteur);
        ASSERT_EQ(debiteurs.size(), 1u);
        EXPECT_EQ(debiteurs.front().second, QStringLiteral("FAMILLE O'NEIL"));
        EXPECT_FALSE(l.ExecReqGrilleVisu(srDebiteur, debiteurs.front().second, trRecDebiteur).IsEmpty());
        EXPECT_TRUE(l.ExecReqGrilleVisu(srDebiteur, QStringLiteral("FAMILLE O''NEIL"), trRecDebiteur).IsEmpty());
        EXPECT_TRUE(l.ExecReqGrilleVisu(srDebiteur, QStringLiteral("FAMILLE%"), trRecDebiteur).IsEmpty());
        const auto imputations = l.RemplirValeursSelection(srImputation);
        ASSERT_EQ(imputations.size(), 1u);
        EXPECT_EQ(imputations.front().second, QStringLiteral("ALO - 70947"));
        EXPECT_FALSE(l.ExecReqGrilleVisu(srImputation, imputations.front().first, trRecImputation).IsEmpty());
    }
    {
        TdmRecExtourne l(*e.poste.dm, Etablissement(), Restreint(true));
        EXPECT_TRUE(l.ExecReqGrilleVisu(srTout, QStringLiteral("-1"), trRecNumero).IsEmpty());
        EXPECT_TRUE(l.RemplirValeursSelection(srDebiteur).empty());
        // Nor is the order offered to that user.
        TdmDetailRecExtourne d(*e.poste.dm, Etablissement(), Restreint(true));
        EXPECT_TRUE(d.RemplirDebiteurs(id).empty());
    }
    Sql(QStringLiteral("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 947999 WHERE RECETTE_SAISIE_ID = %1").arg(id));
    TdmRecExtourne l(*e.poste.dm, Etablissement(), Restreint(false));
    EXPECT_TRUE(l.ExecReqGrilleVisu(srTout, QStringLiteral("-1"), trRecNumero).IsEmpty());
}

// The list print: per entry its debtor, amount, reversal order with what remains of it and its
// budget lines; then the total of the entries' amounts.
TEST_F(RecetteExtourne, TheListPrint) {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    Ecran e;
    long long id = 0;
    ASSERT_EQ(e.Creer("90", id).issue, IssueSauvegarde::Sauvee);
    TdmRecExtourne l(*e.poste.dm, Etablissement(), Restreint(false));
    EXPECT_EQ(l.ImprimerListe(), nullptr);
    l.ExecReqGrilleVisu(srTout, QStringLiteral("-1"), trRecNumero);
    auto etat = l.ImprimerListe();
    ASSERT_NE(etat, nullptr);
    QTemporaryDir dossier;
    const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("liste.pdf"));
    qor::report::writePdf(*etat->render(), chemin);
    if (!qEnvironmentVariableIsEmpty("QOR_SCREENSHOTS")) QFile::copy(chemin, qEnvironmentVariable("QOR_SCREENSHOTS") + QStringLiteral("/recettes.pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* attendu :
         {"LISTE DES RECETTES DEFINITIVES SUR ORDRE DE RECETTES D'EXTOURNE", "MONTANT DE LA RECETTE DEFINITIVE",
          "RECETTE D'EXTOURNE", "Reste à extourner", "Bordereau et ordre prévisionnel", "FAMILLE 947", "Cantine",
          "0PAR-", "0PEXP", "TOTAL GENERAL"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // The entry's 90 counts once, though it prints two lines (80 and 10).
    const QString total = texte.mid(texte.indexOf(QStringLiteral("TOTAL GENERAL")));
    EXPECT_TRUE(total.contains(QStringLiteral("90.00"))) << total.toStdString();
    EXPECT_FALSE(total.contains(QStringLiteral("180"))) << total.toStdString();
}
