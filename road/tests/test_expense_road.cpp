// The road of an expense through both programs, on a fresh demonstration base and one connection per
// workstation: the budget program commits on two budget lines, liquidates, mandates and prints the
// slip, and sends the entries set into the transfer folder; general accounting receives it, the
// accountant confirms the mandates and validates them into entries, receives their payments and
// validates them. At every stop the books agree and each amount is the same in the module the window
// shows, the printed document and the base. The stops are road/support's, which the benchmark runs too.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <map>

#include "db/testing/test_database.h"
#include "framework/transfers.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/settlement/settlements.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/entries_set.h"
#include "pilvo/transfers/tests/entries_fixture.h"
#include "platform/report/report_output.h"
#include "road/support/expense_road.h"
#include "road/tests/road_fixture.h"

using namespace qor;
using namespace qor::road;

namespace {

// The two budget lines of the road, of service AP on two accounts general accounting knows (6068 and
// 6251), and the supplier.
struct LigneBudget {
    int imputation;
    const char* compte;
    const char* montant;
};
const LigneBudget kLignes[] = {{4202, "6068", "600.00"}, {4203, "6251", "250.50"}};
const std::int64_t kFournisseur = 45030;
const char* const kTotal = "850.50";

Currency DisponibleLigne(db::Connection& c, int imputation) {
    return Montant(c,
                   QStringLiteral("SELECT ") + pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::Depense,
                                                                            QStringLiteral("I"), false) +
                       QStringLiteral(" FROM IMPUTATIONS I WHERE I.IMPUTATION_ID = :I"),
                   {{QStringLiteral("I"), imputation}});
}

// The supplier's counters at the agency: committed in course, liquidated in course, mandated.
QString CompteursFournisseur(db::Connection& c) {
    return Texte(c,
                 QStringLiteral("SELECT CONCAT_WS('/', CAST(ENGAGE_EN_COURS AS DECIMAL(15,2)), "
                                "CAST(LIQUIDE_EN_COURS AS DECIMAL(15,2))) FROM FOURNISSEUR_TRAVAILLE_AVEC "
                                "WHERE ETABLISSEMENT_ID = :E AND FOURNISSEUR_ID = :F"),
                 {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("F"), kFournisseur}});
}

// The road's expense: one commitment on both lines, liquidated whole on one invoice.
Depense DepenseRoute() {
    Depense d;
    d.numero = QStringLiteral("R69-1");
    d.reference = QStringLiteral("Agrès et tapis");
    d.fournisseurId = kFournisseur;
    d.facture = QStringLiteral("FA-R69");
    for (const auto& l : kLignes) d.lignes.push_back({l.imputation, Euros(l.montant)});
    return d;
}

class RouteDepense : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_expense_road";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
    void SetUp() override {
        base = BaseRoute::Nouvelle(QStringLiteral("route_depense"));
        ordonnateur = std::make_unique<Poste>(base, pilvo::Program());
        comptable = std::make_unique<Poste>(base, ledrin::Program());
        ASSERT_TRUE(dossierTransfert.isValid() && envoi.isValid() && travail.isValid() && impressions.isValid());
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        comptable.reset();
        ordonnateur.reset();
    }

    void Engager();
    void Liquider();
    void Mandater();
    void Envoyer();
    // The reception; with `panne`, general accounting's connection is killed while the reception waits
    // in the middle of its transaction, nothing of it stays, and the reception is done again.
    void Recevoir(bool panne);
    void Confirmer();
    void Valider(bool panne);
    // The mandates' payments received, validated and settled.
    void Payer();
    void Route(bool pannes) {
        Engager();
        if (HasFatalFailure()) return;
        Liquider();
        if (HasFatalFailure()) return;
        Mandater();
        if (HasFatalFailure()) return;
        Envoyer();
        if (HasFatalFailure()) return;
        Recevoir(pannes);
        if (HasFatalFailure()) return;
        Confirmer();
        if (HasFatalFailure()) return;
        Valider(pannes);
        if (HasFatalFailure()) return;
        Payer();
    }

    // What the reception left of the slip's mandates: "count/total".
    QString MandatsRecus() {
        return Texte(comptable->C(),
                     QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(MONTANT), 0) AS DECIMAL(15,2))) "
                                    "FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B"),
                     {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
    }

    QString base;
    std::unique_ptr<Poste> ordonnateur;  // the budget program's workstation
    std::unique_ptr<Poste> comptable;    // general accounting's workstation
    QTemporaryDir dossierTransfert, envoi, travail, impressions;
    Currency disponibleAvant[2];
    std::int64_t engagementId = -1, liquidationId = -1;
    pilvo::mandating::TResultatMandatement bordereau;
    QString zip;
    std::map<QString, Currency> soldesAvant;
};

void RouteDepense::Engager() {
    ordonnateur->Activer();
    auto& p = ordonnateur->C();
    for (int i = 0; i < 2; ++i) disponibleAvant[i] = DisponibleLigne(p, kLignes[i].imputation);
    VerifierLivres(p, QStringLiteral("départ"));

    engagementId = road::Engager(*ordonnateur, {DepenseRoute()}).front();
    ASSERT_GT(engagementId, 0);
    pilvo::commitments::TdmEngagements engagements(ordonnateur->Dm(), ordonnateur->Context());
    Etape e(QStringLiteral("engagement R69-1"));
    // What the commitment dialog shows of its lines, against the base.
    pilvo::budget::TImputationList vues(p);
    engagements.RemplirListeImputations(vues, engagementId);
    ASSERT_EQ(vues.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& l = vues.GetLigne(i);
        const int k = l.ImputationId() == kLignes[0].imputation ? 0 : 1;
        EXPECT_EQ(l.Montant(), Euros(kLignes[k].montant));
        const Currency enBase = DisponibleLigne(p, kLignes[k].imputation);
        EXPECT_EQ(enBase, disponibleAvant[k] - Euros(kLignes[k].montant)) << kLignes[k].compte;
        // The dialog shows what the line's service, domain and activity still have over every account.
        const Currency activite = Montant(
            p,
            QStringLiteral("SELECT ") +
                pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::Depense, QStringLiteral("I"), true) +
                QStringLiteral(" FROM IMPUTATIONS I JOIN IMPUTATIONS L ON L.SERVICE_ID = I.SERVICE_ID AND "
                               "L.DOMAINE_ID = I.DOMAINE_ID AND L.ACTIVITE_ID = I.ACTIVITE_ID WHERE L.IMPUTATION_ID = :I"),
            {{QStringLiteral("I"), kLignes[k].imputation}});
        EXPECT_EQ(l.Disponible(), activite) << kLignes[k].compte;
        e.Ajouter(QStringLiteral("disponible ") + QString::fromLatin1(kLignes[k].compte), enBase);
    }
    EXPECT_EQ(Montant(p, QStringLiteral("SELECT SUM(MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :I"),
                      {{QStringLiteral("I"), engagementId}}),
              Euros(kTotal));
    e.Ajouter(QStringLiteral("fournisseur engagé/liquidé"), CompteursFournisseur(p));
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("engagement"));
}

void RouteDepense::Liquider() {
    auto& p = ordonnateur->C();
    liquidationId = road::Liquider(*ordonnateur, {DepenseRoute()}, {engagementId}).front();
    ASSERT_GT(liquidationId, 0);
    Etape e(QStringLiteral("liquidation FA-R69"));
    for (int k = 0; k < 2; ++k) {
        // The commitment's amount moves into what is liquidated: the line's available credit stays.
        EXPECT_EQ(DisponibleLigne(p, kLignes[k].imputation), disponibleAvant[k] - Euros(kLignes[k].montant));
        e.Ajouter(QStringLiteral("disponible ") + QString::fromLatin1(kLignes[k].compte),
                  DisponibleLigne(p, kLignes[k].imputation));
    }
    EXPECT_EQ(Montant(p, QStringLiteral("SELECT SUM(MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :I"),
                      {{QStringLiteral("I"), engagementId}}),
              Currency());
    EXPECT_EQ(Texte(p, QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :I"),
                    {{QStringLiteral("I"), engagementId}}),
              QStringLiteral("O"));
    EXPECT_EQ(Montant(p, QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :I"),
                      {{QStringLiteral("I"), liquidationId}}),
              Euros(kTotal));
    e.Ajouter(QStringLiteral("fournisseur engagé/liquidé"), CompteursFournisseur(p));
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("liquidation"));
}

void RouteDepense::Mandater() {
    auto& p = ordonnateur->C();
    bordereau = road::Mandater(*ordonnateur);
    EXPECT_EQ(bordereau.nbMandats, 2) << "one mandate per account";
    const QStringList pages = PagesPdf(road::ImprimerBordereau(*ordonnateur, bordereau.bordereauId, impressions.path()));
    Etape e(QStringLiteral("bordereau ") + QString::number(bordereau.numeroBordereau));
    ASSERT_GE(pages.size(), 3);
    const QString tout = pages.join(QLatin1Char('\f'));
    auto q = db::OpenStatement(p,
                               QStringLiteral("SELECT NUMERO, MONTANT, EDITE FROM MANDATS WHERE BORDEREAU_ID = :B ORDER BY NUMERO"),
                               {{QStringLiteral("B"), bordereau.bordereauId}});
    Currency total;
    int n = 0;
    for (; !q->Eof(); q->Next(), ++n) {
        const Currency m = q->Fields(1).AsCurrency();
        total += m;
        EXPECT_EQ(q->Fields(2).AsString(), QStringLiteral("O"));
        EXPECT_TRUE(tout.contains(m.toString(2))) << "the printed mandate " << q->Fields(0).AsString().toStdString();
        e.Ajouter(QStringLiteral("mandat ") + q->Fields(0).AsString(), m);
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(total, Euros(kTotal));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS")));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("850.50"))) << pages.back().toStdString();
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(tout.contains(QString::fromLatin1(kLignes[k].compte)));
        EXPECT_EQ(DisponibleLigne(p, kLignes[k].imputation), disponibleAvant[k] - Euros(kLignes[k].montant));
    }
    e.Ajouter(QStringLiteral("total du bordereau"), total);
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("mandatement"));
}

void RouteDepense::Envoyer() {
    auto& p = ordonnateur->C();
    zip = road::Envoyer(*ordonnateur, envoi.path(), dossierTransfert.path()).zip;
    // Another dBase reader finds the slip's two mandates in the entries file.
    QTemporaryDir relu;
    TdmTransferts::DezipTransfert(relu.path(), zip, pilvo::transfers::FichiersEcritures());
    const auto lu = entries_test::LireDbf(QDir(relu.path()).filePath(QStringLiteral("TRECRI.DBF")));
    Etape e(QStringLiteral("envoi ") + QFileInfo(zip).fileName());
    int nos = 0;
    Currency total;
    for (int i = 0; i < lu.Nombre(); ++i) {
        const auto l = lu.Ligne(i);
        if (l.value(QStringLiteral("ecrcod")).toString() != QLatin1String("MD") ||
            l.value(QStringLiteral("bord")).toString().trimmed() != QString::number(bordereau.numeroBordereau))
            continue;
        ++nos;
        total += *Currency::parse(QString::number(l.value(QStringLiteral("montant")).toDouble(), 'f', 2));
    }
    EXPECT_EQ(nos, 2);
    EXPECT_EQ(total, Euros(kTotal));
    e.Ajouter(QStringLiteral("mandats du bordereau dans TRECRI"), QString::number(nos));
    e.Ajouter(QStringLiteral("leur total"), total);
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("envoi"));
}

void RouteDepense::Recevoir(bool panne) {
    comptable->Activer();
    const auto recevoir = [&] { return road::Recevoir(*comptable, dossierTransfert.path(), travail.path()); };
    if (panne) {
        const QString receptionsAvant = Texte(comptable->C(), QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS"));
        const QString fournisseursAvant =
            Texte(comptable->C(), QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS_RECEPTIONNES"));
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray zipAvant = f.readAll();
        f.close();
        {
            // The entries' rows are held: the reception stores the suppliers, then waits at its first
            // entry; its connection is killed there.
            const Interruption r = Interrompre(base, QStringLiteral("OPERATIONS_BUDGETAIRES"),
                                               QStringLiteral("OPERATION_BUDGETAIRE_ID"), *comptable, [&] { recevoir(); });
            ASSERT_TRUE(r.attendu) << "the reception never reached the entries: " << r.raison.toStdString();
            EXPECT_TRUE(r.echec) << "a reception whose connection was killed must fail";
        }
        comptable->Reconnecter();
        auto& g = comptable->C();
        // Nothing half-received: no reception row, no supplier, no entry; the zip as it came.
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), receptionsAvant);
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS_RECEPTIONNES")), fournisseursAvant);
        EXPECT_EQ(MandatsRecus(), QStringLiteral("0/0.00"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), zipAvant) << "the zip must stay as received";
        f.close();
        VerifierLivres(g, QStringLiteral("réception interrompue"));
    }
    const auto bilan = recevoir();
    EXPECT_TRUE(bilan.zipMarque);

    auto& g = comptable->C();
    Etape e(QStringLiteral("réception"));
    auto q = db::OpenStatement(g,
                               QStringLiteral("SELECT NORD, MONTANT, NCMPTE, REJET FROM OPERATIONS_BUDGETAIRES "
                                              "WHERE ECRCOD = 'MD' AND BORD = :B ORDER BY NORD"),
                               {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
    for (; !q->Eof(); q->Next()) {
        EXPECT_EQ(q->Fields(3).AsString().trimmed(), QString()) << "rejected: " << q->Fields(0).AsString().toStdString();
        e.Ajouter(QStringLiteral("mandat ") + q->Fields(0).AsString().trimmed() + QStringLiteral(" ") +
                      q->Fields(2).AsString().trimmed(),
                  q->Fields(1).AsCurrency());
    }
    EXPECT_EQ(MandatsRecus(), QStringLiteral("2/850.50"));
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("réception"));
}

void RouteDepense::Confirmer() {
    auto& g = comptable->C();
    soldesAvant = Soldes(g);
    EXPECT_EQ(road::Confirmer(*comptable, bordereau.numeroBordereau), 2);
    VerifierLivres(g, QStringLiteral("confirmation"));
}

void RouteDepense::Valider(bool panne) {
    const auto valider = [&] { return road::ValiderEcritures(*comptable); };
    if (panne) {
        const QString ecrituresAvant = Texte(comptable->C(), QStringLiteral("SELECT COUNT(*) FROM ECRITURES"));
        {
            // The entry lines are held: the validation writes its first entry, then waits at its lines.
            QString issue;
            const Interruption r = Interrompre(base, QStringLiteral("LIGNES_ECRITURES"), QStringLiteral("LIGNE_ECRITURE_ID"),
                                               *comptable, [&] { issue = valider(); });
            ASSERT_TRUE(r.attendu) << "the validation never reached the entry lines";
            EXPECT_TRUE(r.echec || !issue.isEmpty()) << "a validation whose connection was killed must not report success";
        }
        comptable->Reconnecter();
        auto& g = comptable->C();
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM ECRITURES")), ecrituresAvant);
        EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B "
                                           "AND DATE_VALIDATION IS NOT NULL"),
                         {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}}),
                  0);
        EXPECT_EQ(Soldes(g), soldesAvant) << "no entry line may stay";
        VerifierLivres(g, QStringLiteral("validation interrompue"));
    }
    ASSERT_EQ(valider(), QString());

    auto& g = comptable->C();
    Etape e(QStringLiteral("validation en écritures"));
    // The accounts the validation moved, by the difference of their balances.
    std::map<QString, Currency> mouvements = Mouvements(soldesAvant, Soldes(g));
    EXPECT_EQ(mouvements[QStringLiteral("6068")], Euros("600.00"));
    EXPECT_EQ(mouvements[QStringLiteral("6251")], Euros("250.50"));
    Currency somme;
    for (const auto& [n, d] : mouvements) {
        somme += d;
        e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    }
    EXPECT_EQ(somme, Currency()) << "the road's entries balance over the accounts they touch";
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B "
                                       "AND DATE_VALIDATION IS NOT NULL"),
                     {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}}),
              2);
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("validation"));
}

void RouteDepense::Payer() {
    auto& g = comptable->C();
    const QStringList etablissements{kEtablissement};
    const db::NamedValues bord{{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}};
    // The mandates' payments: "lines/total/validated/settled".
    const auto paiements = [&] {
        return Texte(g,
                     QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(l.MONTANT), 0) AS DECIMAL(15,2)), '/', "
                                    "COUNT(l.DATE_VALIDATION), '/', COUNT(l.REGLEMENT_ID)) FROM LIGNES_PAIEMENTS l "
                                    "WHERE l.PAIEMENT_ID IN (SELECT PAIEMENT_ID FROM OPERATIONS_BUDGETAIRES "
                                    "WHERE ECRCOD = 'MD' AND BORD = :B)"),
                     bord);
    };
    road::RecevoirPaiements(*comptable);
    {
        Etape e(QStringLiteral("paiements reçus"));
        EXPECT_EQ(paiements(), QStringLiteral("2/850.50/0/0"));
        e.Ajouter(QStringLiteral("paiements du bordereau"), paiements());
        e.Ecrire();
        VerifierLivres(g, QStringLiteral("réception des paiements"));
    }
    // The supplier is known to the bank by its RIB only (not SEPA): the accountant completes its
    // payee's bank data with its IBAN before validating, as a transfer file needs it.
    road::CompleterIbanBeneficiaires(*comptable, bordereau.numeroBordereau);
    const auto avant = Soldes(g);
    {
        const QDateTime run = road::ValiderPaiements(*comptable);
        ASSERT_TRUE(run.isValid());
        // What the validation window's list shows of the run.
        ledrin::settlement::TdmValidationPaiements validation(comptable->Dm(), comptable->Context(), etablissements);
        Currency total;
        const auto lignes = validation.DefinirRequeteGrilleVisu(run, total);
        Currency somme;
        for (const auto& l : lignes) somme += l.montant;
        Etape e(QStringLiteral("paiements validés"));
        // The run's list shows the road's two payments only, as the base holds them.
        EXPECT_EQ(lignes.size(), 2u);
        EXPECT_EQ(somme, Euros(kTotal));
        EXPECT_EQ(total, Euros(kTotal));
        EXPECT_EQ(paiements(), QStringLiteral("2/850.50/2/0"));
        e.Ajouter(QStringLiteral("lignes de la validation"), somme);
        e.Ajouter(QStringLiteral("compte de paiement"),
                  Texte(g, QStringLiteral("SELECT GROUP_CONCAT(DISTINCT c.NUMERO) FROM LIGNES_PAIEMENTS l JOIN COMPTES_CG c "
                                          "ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE l.PAIEMENT_ID IN (SELECT PAIEMENT_ID "
                                          "FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B)"),
                        bord));
        // What the validation wrote into the accounts: the supplier's debt paid out of the payment account.
        Currency somme2;
        for (const auto& [n, solde] : Soldes(g)) {
            const auto x = avant.find(n);
            const Currency d = solde - (x == avant.end() ? Currency() : x->second);
            if (d == Currency()) continue;
            somme2 += d;
            e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
        }
        EXPECT_EQ(somme2, Currency()) << "the payment's entries balance";
        // The end state, by hand: the supplier's debt taken charge of (4011 credited 850.50) and paid
        // (debited as much), the expense accounts debited 600.00 and 250.50.
        EXPECT_EQ(Soldes(g)[QStringLiteral("4011")] - soldesAvant[QStringLiteral("4011")], Currency());
        EXPECT_EQ(Soldes(g)[QStringLiteral("6068")] - soldesAvant[QStringLiteral("6068")], Euros("600.00"));
        EXPECT_EQ(Soldes(g)[QStringLiteral("6251")] - soldesAvant[QStringLiteral("6251")], Euros("250.50"));
        e.Ecrire();
        VerifierLivres(g, QStringLiteral("validation des paiements"));
    }
    QTemporaryDir dossierSepa;
    road::ParametrerReglementSepa(*comptable);
    const auto issue = road::Regler(*comptable, dossierSepa.path());
    Etape e(QStringLiteral("règlement ") + QString::number(issue.reglement.numero));
    // Both payments settled by the run, the settlement's lines as the road's amount.
    EXPECT_EQ(paiements(), QStringLiteral("2/850.50/2/2"));
    const Currency enBase = Montant(g, QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :R"),
                                    {{QStringLiteral("R"), issue.reglement.id}});
    EXPECT_EQ(enBase, Euros(kTotal));
    e.Ajouter(QStringLiteral("lignes réglées"), enBase);
    e.Ajouter(QStringLiteral("paiements du bordereau"), paiements());
    e.Ajouter(QStringLiteral("fichier"), issue.fichier.isEmpty() ? QStringLiteral("(aucun)") : QFileInfo(issue.fichier).fileName());
    ASSERT_FALSE(issue.fichier.isEmpty()) << "the supplier counted paid without a transfer file";
    EXPECT_TRUE(issue.avertissement.isEmpty()) << issue.avertissement.toStdString();
    // The bank's file: valid against the published schema, its control sum and its transfers the
    // mandates' amount and the base's.
    const QString xsd = QStringLiteral("/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.001.001.03.xsd");
    if (QFile::exists(xsd)) {
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, issue.fichier});
        ASSERT_TRUE(xmllint.waitForFinished(60000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();
        e.Ajouter(QStringLiteral("schéma pain.001.001.03"), xmllint.exitCode() == 0 ? QStringLiteral("valide") : QStringLiteral("invalide"));
    } else {
        ADD_FAILURE() << "the pain.001.001.03 schema is not installed: the schema check did not run";
    }
    QFile f(issue.fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString ctrlSum, nbOfTxs;
    Currency virements;
    int transferts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("CtrlSum")) ctrlSum = xml.readElementText();
        else if (xml.name() == QLatin1String("NbOfTxs")) nbOfTxs = xml.readElementText();
        else if (xml.name() == QLatin1String("InstdAmt")) {
            virements += *Currency::parse(xml.readElementText());
            ++transferts;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const auto somme = Currency::parse(ctrlSum);
    ASSERT_TRUE(somme.has_value()) << ctrlSum.toStdString();
    EXPECT_EQ(*somme, Euros(kTotal));
    EXPECT_EQ(*somme, enBase);
    EXPECT_EQ(virements, enBase);
    EXPECT_EQ(nbOfTxs, QStringLiteral("2"));
    EXPECT_EQ(transferts, 2);
    e.Ajouter(QStringLiteral("CtrlSum du fichier"), *somme);
    e.Ajouter(QStringLiteral("virements du fichier"), nbOfTxs + QStringLiteral(" / ") + QString::number(transferts));
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("règlement"));
}

// The demonstration settles as it comes: each establishment of the agency owns a deposit account,
// whose holder the SEPA file names and whose Banque de France codes the 240-character file carries,
// whichever of the two the installation's setting chooses; the agency's tree offers its "en attente".
TEST_F(RouteDepense, TheDemonstrationCarriesWhatEitherBankFileNeeds) {
    comptable->Activer();
    ledrin::settlement::TdmReglement reglement(comptable->Dm(), comptable->Context());
    const auto arbre = reglement.ConstruireArbre();
    ASSERT_FALSE(arbre.empty());
    EXPECT_EQ(arbre.front().etablissementId, kEtablissement);
    ASSERT_FALSE(arbre.front().reglements.empty());
    EXPECT_EQ(arbre.front().reglements.front().reglementId, -1) << "the payments awaiting settlement come first";
    EXPECT_GT(arbre.front().reglements.front().compteDepotId, 0);
    const QStringList comptes = Texte(comptable->C(), QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, '=', COALESCE(COMPTE_DEPOT_ID, 0)) ORDER BY ETABLISSEMENT_ID) "
        "FROM ETABLISSEMENTS WHERE AGENCE_ID = :E"), {{QStringLiteral("E"), kEtablissement}}).split(QLatin1Char(','));
    ASSERT_EQ(comptes.size(), 6);  // the agency, its two colleges, its budget annex and the college's two annexes
    for (const QString& c : comptes) {
        const QString etablissement = c.section(QLatin1Char('='), 0, 0);
        const int compte = c.section(QLatin1Char('='), 1).toInt();
        EXPECT_GT(compte, 0) << etablissement.toStdString();
        EXPECT_TRUE(reglement.InfoTeneurOK(etablissement)) << etablissement.toStdString();
        for (const char* sepa : {"O", "N"}) {
            comptable->C().Execute(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(QString::fromLatin1(sepa)));
            EXPECT_TRUE(reglement.InfoBDFOK(1, compte, etablissement)) << etablissement.toStdString() << " SEPA " << sepa;
            EXPECT_EQ(reglement.Contexte().teneurCodique.size(), 7);
        }
    }
    VerifierLivres(comptable->C(), QStringLiteral("démonstration"));
}

TEST_F(RouteDepense, ACommitmentOnTwoLinesIsLiquidatedMandatedSentReceivedAndValidatedIntoEntries) { Route(false); }

// The same road with general accounting's connection killed in the middle of the reception and of the
// validation: each leaves nothing behind, the retry completes, and every figure is the plain road's.
TEST_F(RouteDepense, AReceptionAndAValidationKilledMidwayLeaveNothingAndTheRetryEndsTheRoad) { Route(true); }

}  // namespace
