// The definitive liquidation of a reversal mandate of 100 received from the general-accounting
// program: created, modified and deleted as a table of cases (the main line within the mandate, the
// overrun on "OP-N-1"/"0CEXP", the realised amount and the reversal counter kept); a second user
// realising a mandate held by a pending liquidation, in creation as in modification, meets the
// conflict on every attempt and stores nothing; a liquidation mandated or deleted meanwhile is left
// as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "support_reversals.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;
using qor::Currency;
using qor::pilvo::IssueSauvegarde;
using qor::pilvo::TLiquidation;

namespace {

Currency M(const char* v) {
    return Currency::parseDecimal(QString::fromLatin1(v)).value();
}

void Nettoyer() {
    for (const char* s :
         {"DELETE LI FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
          "WHERE L.ETABLISSEMENT_ID = '0750047X'",
          "DELETE LA FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID "
          "WHERE L.ETABLISSEMENT_ID = '0750047X'",
          "DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'"})
        Sql(QString::fromUtf8(s));
}

// One user's liquidation screen on the supplier PAPETERIE 947.
struct Ecran {
    Poste poste;
    TdmDetailLiqExtourne dm{*poste.dm, Etablissement(), qor::pilvo::TRestrictions::Charger(poste.dm->MyConnection(), 947, QStringLiteral("0750047X"))};

    std::vector<TComboExtourne1> Combo(long long liquidation = -1) { return dm.RemplitComboMandat(947501, liquidation); }

    qor::pilvo::ResultatSauvegarde Sauver(const std::function<void()>& ecrire) {
        return qor::pilvo::SauverAvecReprises<qor::EDBMAJDeadLock>(*poste.dm, 3, ecrire);
    }
    // A new liquidation of `total` on `mandat` (the first of the combo when not given).
    qor::pilvo::ResultatSauvegarde Creer(const char* total, long long& id,
                                         std::optional<TComboExtourne1> mandat = std::nullopt) {
        if (!mandat) {
            const auto c = Combo();
            if (c.empty()) return {IssueSauvegarde::Arretee, QStringLiteral("no mandate")};
            mandat = c.front();
        }
        TLiquidation liq;
        liq.fournisseurId = 947501;
        liq.nbPieces = 1;
        liq.SetReference(QStringLiteral("Facture 12"));
        TdmDetailLiqExtourne::Repartir(liq, *mandat, M(total), dm.GetDomAct());
        auto r = Sauver([&] { dm.InsererLiquidation(liq); });
        id = liq.ID().toLongLong();
        return r;
    }
    std::unique_ptr<TLiquidation> Charger(long long id) {
        auto liq = std::make_unique<TLiquidation>();
        auto q = dm.GetALiquidation(id);
        liq->Charger(*q);
        if (liq->ID() != QLatin1String("-1")) liq->SetID(QString::number(id));
        auto lignes = dm.GetMELiquide(id);
        liq->Extournes().ChargerMandats(*lignes);
        return liq;
    }
    qor::pilvo::ResultatSauvegarde Modifier(long long id, const char* total, std::optional<TComboExtourne1> mandat = {}) {
        auto liq = Charger(id);
        if (!mandat) {
            const auto c = Combo(id);
            if (c.empty()) return {IssueSauvegarde::Arretee, QStringLiteral("no mandate")};
            mandat = c.front();
        }
        TdmDetailLiqExtourne::Repartir(*liq, *mandat, M(total), dm.GetDomAct());
        return Sauver([&] { dm.ModifierLiquidation(*liq); });
    }
    qor::pilvo::ResultatSauvegarde Supprimer(long long id) {
        auto liq = Charger(id);
        return Sauver([&] { dm.SupprimerLiquidation(*liq); });
    }
};

// "amount flag activity" of every line of the establishment's liquidations.
std::string Lignes() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM LI.MONTANT)), ' ', "
                 "LI.DEPASSEMENT, ' ', A.CODE) ORDER BY L.NUMERO, LI.DEPASSEMENT SEPARATOR '|') FROM "
                 "LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID JOIN "
                 "IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = "
                 "I.ACTIVITE_ID WHERE L.ETABLISSEMENT_ID = '0750047X'")
        .toStdString();
}
Currency Realise() {
    return M(Texte("SELECT MONTANT_REALISE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'").toLatin1().constData());
}
// The reversal counter of the mandate's budget line.
Currency EnCoursExtourne() {
    return M(Texte("SELECT I.LIQUIDATIONS_EN_COURS_EXTOURNE FROM IMPUTATIONS I JOIN MANDATS_EXTOURNES ME ON "
                   "ME.IMPUTATION_ID = I.IMPUTATION_ID WHERE ME.ETABLISSEMENT_ID = '0750047X'")
                 .toLatin1()
                 .constData());
}
long long Liquidations() {
    return Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'");
}

class LiquidationExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        Nettoyer();
        PreparerBase();
        // A user without restriction in the establishment.
        PreparerUtilisateur();
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947403, '0750047X', "
            "'0CEXP', 'Charges exceptionnelles')");
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
        // A reversal mandate of 100 on A1 - OP-N-1 - 0CAP- - 60947 for PAPETERIE 947.
        Jeu j;
        j.prev = {Prev("MD", "60947", {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2},
                                       {"FGIBAN", QStringLiteral("FR76A")}, {"TRREF", QStringLiteral("Fournitures")}})};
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

struct Cas {
    const char* nom;
    std::vector<const char*> etapes;  // an amount: create then modify; "S": delete
    std::string lignes;
    const char* realise;
    long long liquidations;
    size_t offerts;  // mandates a new liquidation is offered
};

}  // namespace

TEST_F(LiquidationExtourne, TableOfCases) {
    const Cas cas[] = {
        {"100 on 100", {"100"}, "100 N 0CAP-", "100", 1, 0},
        {"120: the overrun", {"120"}, "100 N 0CAP-|20 O 0CEXP", "100", 1, 0},
        {"120 deleted", {"120", "S"}, "", "0", 0, 1},
        {"100 to 60, still held", {"100", "60"}, "60 N 0CAP-", "60", 1, 0},
        {"120 to 60: the overrun goes", {"120", "60"}, "60 N 0CAP-", "60", 1, 0},
        {"60 to 130: the overrun comes", {"60", "130"}, "100 N 0CAP-|30 O 0CEXP", "100", 1, 0},
        {"zero", {"0"}, "", "0", 0, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Nettoyer();
        Sql("UPDATE MANDATS_EXTOURNES SET MONTANT_REALISE = 0 WHERE ETABLISSEMENT_ID = '0750047X'");
        Ecran e;
        long long id = 0;
        for (const char* etape : c.etapes) {
            qor::pilvo::ResultatSauvegarde r;
            if (QLatin1String(etape) == QLatin1String("S"))
                r = e.Supprimer(id);
            else if (id == 0)
                r = e.Creer(etape, id);
            else
                r = e.Modifier(id, etape);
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
        EXPECT_EQ(Liquidations(), c.liquidations);
        EXPECT_EQ(e.Combo().size(), c.offerts);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = "
                         "LA.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = '0750047X'"),
                  c.liquidations);
        if (c.liquidations > 0) {
            // The first liquidation of the establishment, origin "X", total, for the liquidation itself.
            EXPECT_EQ(Texte("SELECT CONCAT(NUMERO, ' ', ORIGINE, ' ', PARTIELLE, ' ', REFERENCE) FROM LIQUIDATIONS "
                            "WHERE ETABLISSEMENT_ID = '0750047X'"),
                      QStringLiteral("1 X T Facture 12"));
            ASSERT_EQ(e.Combo(id).size(), 1u);
        }
    }
}

// Two users on one mandate: the second, who listed it before the first saved, meets the conflict on
// each of the three attempts and stores nothing; once the first liquidation is mandated, the rest of
// the mandate can be realised.
TEST_F(LiquidationExtourne, TwoUsersOnOneMandate) {
    Ecran a, b;
    const auto vuParB = b.Combo();
    ASSERT_EQ(vuParB.size(), 1u);
    long long premiere = 0, seconde = 0;
    ASSERT_EQ(a.Creer("60", premiere).issue, IssueSauvegarde::Sauvee);
    const auto r = b.Creer("50", seconde, vuParB.front());
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(r.message, qor::pilvo::TexteSauvegardeImpossible());
    EXPECT_EQ(Lignes(), "60 N 0CAP-");
    EXPECT_EQ(Realise(), M("60"));
    EXPECT_TRUE(b.Combo().empty());

    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE LIQUIDATION_ID = %1").arg(premiere));
    const auto reste = b.Combo();
    ASSERT_EQ(reste.size(), 1u);
    EXPECT_EQ(reste.front().montantRealise, M("60"));
    ASSERT_EQ(b.Creer("50", seconde).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(Lignes(), "60 N 0CAP-|40 N 0CAP-|10 O 0CEXP");
    EXPECT_EQ(Realise(), M("100"));
}

// A modification meets the same conflict as a creation: another user's pending liquidation holding
// the mandate makes it fail whole, the liquidation left as it was.
TEST_F(LiquidationExtourne, AModificationMeetsTheConflictToo) {
    Ecran a;
    long long id = 0;
    ASSERT_EQ(a.Creer("60", id).issue, IssueSauvegarde::Sauvee);
    const auto mandat = a.Combo(id);
    ASSERT_EQ(mandat.size(), 1u);
    Sql("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, ORIGINE) VALUES "
        "(947990, '0750047X', 947501, 99, 'X')");
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                       "MONTANT, MANDAT_EXTOURNE_ID, DEPASSEMENT) SELECT 947991, 947990, IMPUTATION_ID, 0, "
                       "MANDAT_EXTOURNE_ID, 'O' FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"));
    const auto r = a.Modifier(id, "80", mandat.front());
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(Texte(QStringLiteral("SELECT MONTANT FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
              QStringLiteral("60.0000"));
    EXPECT_EQ(Realise(), M("60"));
}

// Opened, then mandated or deleted by another user: the save stops, nothing is changed.
TEST_F(LiquidationExtourne, MandatedOrDeletedMeanwhile) {
    Ecran a;
    long long id = 0;
    ASSERT_EQ(a.Creer("100", id).issue, IssueSauvegarde::Sauvee);
    auto ouverte = a.Charger(id);
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE LIQUIDATION_ID = %1").arg(id));
    const auto r = a.Sauver([&] { a.dm.SupprimerLiquidation(*ouverte); });
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(r.message, QStringLiteral("La liquidation a été mandatée."));
    EXPECT_EQ(Lignes(), "100 N 0CAP-");
    EXPECT_EQ(Realise(), M("100"));

    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = %1").arg(id));
    auto encore = a.Charger(id);
    const auto mandat = a.Combo(id);
    ASSERT_EQ(mandat.size(), 1u);
    ASSERT_EQ(a.Supprimer(id).issue, IssueSauvegarde::Sauvee);
    TdmDetailLiqExtourne::Repartir(*encore, mandat.front(), M("50"), a.dm.GetDomAct());
    const auto m = a.Sauver([&] { a.dm.ModifierLiquidation(*encore); });
    EXPECT_EQ(m.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(Liquidations(), 0);
    EXPECT_EQ(Realise(), Currency());
}

namespace {

std::string Liste(qor::db::Query& q) {
    QStringList v;
    for (q.First(); !q.Eof(); q.Next())
        v << QStringLiteral("%1 %2 %3").arg(q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsCurrency().toString(2));
    return v.join(QLatin1Char('|')).toStdString();
}

// The establishment's user 947 restricted to the services given (none: no restriction).
qor::pilvo::TRestrictions Restreint(std::initializer_list<int> services) {
    Sql("DELETE FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 9471");
    for (int s : services)
        Sql(QStringLiteral("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9471, %1)").arg(s));
    Sql(services.size() == 0 ? QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = NULL WHERE UTILISATEUR_ID = 947")
                             : QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = 9471 WHERE UTILISATEUR_ID = 947"));
    return qor::pilvo::TRestrictions::Charger(reversals_test::Poste().dm->MyConnection(), 947, QStringLiteral("0750047X"));
}

}  // namespace

// The list of the pending definitive liquidations: one row per liquidation with the total of its
// lines; absent once mandated; absent when one of its lines lies outside the user's services; the
// invoice filter is case-blind, finds the text anywhere and takes a quote or a wildcard literally.
TEST_F(LiquidationExtourne, TheListAndItsFilters) {
    Ecran e;
    long long id = 0;
    ASSERT_EQ(e.Creer("120", id).issue, IssueSauvegarde::Sauvee);
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET NO_FACTURE = 'Fac-O''Neil 2019' WHERE LIQUIDATION_ID = %1").arg(id));
    {
        TdmLiqExtourne l(*e.poste.dm, Etablissement(), Restreint({}));
        EXPECT_EQ(Liste(l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero)), "1 A1 - 60947 120.00");
        const struct {
            const char* texte;
            bool trouve;
        } factures[] = {{"o'neil", true}, {"FAC-O", true}, {"2019", true}, {"O''Neil", false}, {"%", false},
                        {"Fac_O", false}, {"-1", true}};
        for (const auto& f : factures)
            EXPECT_EQ(l.ExecReqGrilleVisu(slFacture, QString::fromUtf8(f.texte), trNumero).IsEmpty(), !f.trouve) << f.texte;
        const auto imputations = l.RemplirValeursSelection(slImputation);
        ASSERT_EQ(imputations.size(), 1u);
        EXPECT_EQ(imputations.front().second, QStringLiteral("A1 - 60947"));
        EXPECT_FALSE(l.ExecReqGrilleVisu(slImputation, imputations.front().first, trImputation).IsEmpty());
        const auto fournisseurs = l.RemplirValeursSelection(slFournisseur);
        ASSERT_EQ(fournisseurs.size(), 1u);
        EXPECT_EQ(fournisseurs.front().second, QStringLiteral("PAPETERIE 947"));
        EXPECT_TRUE(l.ExecReqGrilleVisu(slFournisseur, QStringLiteral("947502"), trFournisseur).IsEmpty());
    }
    // A third line on ALO: the user restricted to A1 no longer sees the liquidation, the one allowed
    // both services does.
    Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (947102, 947002, 'D')");
    Sql("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE) SELECT 947601, "
        "947102, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, 'O' FROM IMPUTATIONS WHERE IMPUTATION_ID = (SELECT IMPUTATION_ID FROM "
        "MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X')");
    Sql(QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                       "MONTANT, DEPASSEMENT) VALUES (947602, %1, 947601, 5, 'O')")
            .arg(id));
    {
        TdmLiqExtourne l(*e.poste.dm, Etablissement(), Restreint({947001}));
        EXPECT_TRUE(l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero).IsEmpty());
        EXPECT_TRUE(l.RemplirValeursSelection(slFournisseur).empty());
    }
    {
        TdmLiqExtourne l(*e.poste.dm, Etablissement(), Restreint({947001, 947002}));
        EXPECT_EQ(Liste(l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero)), "1 A1 - 60947 125.00");
    }
    Sql("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = 947602");
    Sql("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = 947601");
    Sql("DELETE FROM SERVICES WHERE SERVICE_ID = 947102");
    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 947999 WHERE LIQUIDATION_ID = %1").arg(id));
    TdmLiqExtourne l(*e.poste.dm, Etablissement(), Restreint({}));
    EXPECT_TRUE(l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero).IsEmpty());
}

// The list print: per liquidation its mandate, what remains of it to realise and its budget lines,
// then the total of the list; the slip and provisional mandate padded as printed.
TEST_F(LiquidationExtourne, TheListPrint) {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    const struct {
        const char *bordereau, *mandat, *imprime;
    } formes[] = {{"12", "33", "  12 -   33"}, {"", "33", "         33"}, {"12", "", "  12       "}, {"", "", "              "}};
    for (const auto& f : formes)
        EXPECT_EQ(BordereauEtMandat(QString::fromLatin1(f.bordereau), QString::fromLatin1(f.mandat)).toStdString(), f.imprime);

    Ecran e;
    long long id = 0;
    ASSERT_EQ(e.Creer("130", id).issue, IssueSauvegarde::Sauvee);
    TdmLiqExtourne l(*e.poste.dm, Etablissement(), Restreint({}));
    EXPECT_EQ(l.ImprimerListe(), nullptr);
    l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero);
    auto etat = l.ImprimerListe();
    ASSERT_NE(etat, nullptr);
    QTemporaryDir dossier;
    const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("liste.pdf"));
    qor::report::writePdf(*etat->render(), chemin);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* attendu : {"LISTE DES LIQUIDATIONS DEFINITIVES SUR MANDAT D'EXTOURNE", "MANDAT D'EXTOURNE", "MONTANT DE LA LIQUIDATION DEFINITIVE",
                                "Reste à extourner", "PAPETERIE 947", "Facture 12", "0CAP-", "0CEXP", "TOTAL GENERAL",
                                "Bordereau et mandat prévisionnel"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // The mandate fully realised: nothing remains; the total is the liquidation's 130.
    const QString total = texte.mid(texte.indexOf(QStringLiteral("TOTAL GENERAL")));
    EXPECT_TRUE(total.contains(QStringLiteral("130"))) << total.toStdString();
}

// The checks of OK: zero refused; within the mandate nothing to ask; an overrun is told, and asked
// about when the current budget's line has not the credit for it (its stored overrun given back in a
// modification); a dematerialising supplier needs an invoice number not used by its other
// liquidations.
TEST_F(LiquidationExtourne, TheChecksBeforeSaving) {
    Ecran e;
    const auto mandat = e.Combo().front();
    const auto controle = [&](const char* total, long long id = -1) {
        auto liq = id > 0 ? e.Charger(id) : std::make_unique<TLiquidation>();
        TdmDetailLiqExtourne::Repartir(*liq, id > 0 ? e.Combo(id).front() : mandat, M(total), e.dm.GetDomAct());
        const TControleMontant c = e.dm.ControlerMontant(*liq, M(total));
        return std::string(c.nonPositif ? "181" : "") + (c.depassement ? "D" : "") + (c.creditDepasse ? "182" : "") +
               (c.serviceOPC ? "OPC" : "");
    };
    EXPECT_EQ(controle("0"), "181");
    EXPECT_EQ(controle("-5"), "181");
    EXPECT_EQ(controle("100"), "");
    EXPECT_EQ(controle("120"), "D182");  // the 0CEXP line does not exist yet: no credit
    long long id = 0;
    ASSERT_EQ(e.Creer("120", id).issue, IssueSauvegarde::Sauvee);
    Sql("UPDATE IMPUTATIONS I JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID SET I.BUDGETISE = 25 WHERE A.CODE = "
        "'0CEXP' AND A.ETABLISSEMENT_ID = '0750047X'");
    EXPECT_EQ(controle("125", id), "D");     // 25 - 20 pending + 20 given back - 25
    EXPECT_EQ(controle("130", id), "D182");  // one short
    EXPECT_EQ(controle("90", id), "");

    Sql(QStringLiteral("UPDATE LIQUIDATIONS SET NO_FACTURE = 'F-2019-1' WHERE LIQUIDATION_ID = %1").arg(id));
    const struct {
        const char* numero;
        bool demat;
        long long liquidation;
        TControleNoFacture attendu;
    } factures[] = {{"", false, -1, TControleNoFacture::Accepte},
                    {"  ", true, -1, TControleNoFacture::Manquant},
                    {"F-2019-2", true, -1, TControleNoFacture::Accepte},
                    {"F-2019-1", true, -1, TControleNoFacture::DejaUtilise},
                    {"F-2019-1", true, id, TControleNoFacture::Accepte}};
    for (const auto& f : factures)
        EXPECT_EQ(e.dm.ControlerNoFacture(QString::fromLatin1(f.numero), f.demat, f.liquidation, 947501), f.attendu)
            << f.numero << " " << f.liquidation;
}

// The definitive liquidation is mandated on the next slip like any liquidation: it leaves the list
// of the pending ones and the slip prints it among the definitive liquidations on reversal
// mandates, its main line with what remained of the mandate.
TEST_F(LiquidationExtourne, MandatedOnTheNextSlip) {
    Ecran e;
    long long id = 0;
    ASSERT_EQ(e.Creer("120", id).issue, IssueSauvegarde::Sauvee);
    const qor::SessionContext s = Etablissement();
    qor::pilvo::mandating::TdmMandatement m(*e.poste.dm, s);
    const auto r = m.Mandater(s.dateTravail.addDays(-14), s.dateTravail);
    ASSERT_EQ(r.issue, qor::pilvo::mandating::TIssueMandatement::Cree) << r.message.toStdString();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1 AND MANDAT_ID IS NOT NULL")
                         .arg(id)),
              1);
    TdmLiqExtourne l(*e.poste.dm, s, Restreint({}));
    EXPECT_TRUE(l.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trNumero).IsEmpty());
    m.PreparerEditionBordereau(r.bordereauId);
    qor::db::Query& q = m.tqEditionLiqDef();
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MONTANT_LIQ_DEF")).AsCurrency(), M("100"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MONTANT_RESTANT")).AsCurrency(), M("0"));
}
