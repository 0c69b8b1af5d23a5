// The road of an expense through both programs, on a fresh demonstration base and one connection per
// workstation: the budget program commits on two budget lines, liquidates, mandates and prints the
// slip, and sends the entries set into the transfer folder; general accounting receives it, the
// accountant confirms the mandates and validates them into entries, receives their payments and
// validates them. At every stop the books agree and each amount is the same in the module the window
// shows, the printed document and the base.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QThread>
#include <functional>
#include <map>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries_reception.h"
#include "ledrin/budget_exchange/entries_validation.h"
#include "ledrin/budget_exchange/waiting_entries.h"
#include "ledrin/payments/payment_reception.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/settlement/settlements.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/entries_set.h"
#include "pilvo/transfers/tests/entries_fixture.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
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

void AjouterLigne(db::Connection& c, pilvo::budget::TImputationList& lignes, const LigneBudget& l) {
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID "
                                              "FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                              "WHERE I.IMPUTATION_ID = :I"),
                               {{QStringLiteral("I"), l.imputation}});
    ASSERT_FALSE(q->Eof()) << l.imputation;
    auto& x = lignes.AddLigne();
    x.SetImputationId(l.imputation);
    x.SetServiceId(static_cast<int>(q->Fields(0).AsInteger()));
    x.SetDomaineId(static_cast<int>(q->Fields(1).AsInteger()));
    x.SetActiviteId(static_cast<int>(q->Fields(2).AsInteger()));
    x.compteId = static_cast<int>(q->Fields(3).AsInteger());
    x.SetMontant(Euros(l.montant));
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

    pilvo::commitments::TdmEngagements engagements(ordonnateur->Dm(), ordonnateur->Context());
    {
        pilvo::budget::TImputationList lignes(p), precedentes(p);
        for (const auto& l : kLignes) AjouterLigne(p, lignes, l);
        pilvo::commitments::TSaisieEngagement s;
        s.numero = QStringLiteral("R69-1");
        s.reference = QStringLiteral("Agrès et tapis");
        s.fournisseurId = kFournisseur;
        const auto r = engagements.Enregistrer(s, nullptr, lignes, precedentes);
        ASSERT_EQ(r.issue, pilvo::commitments::IssueEngagement::Enregistre) << r.message.toStdString();
        engagementId = Entier(p, QStringLiteral("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE NUMERO = 'R69-1'"));
        ASSERT_GT(engagementId, 0);
    }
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
    pilvo::liquidations::TdmLiquidations liquidations(ordonnateur->Dm(), ordonnateur->Context());
    {
        pilvo::budget::TImputationList lignes(p);
        for (const auto& l : kLignes) AjouterLigne(p, lignes, l);
        pilvo::liquidations::TObjLiquidation o(liquidations);
        o.Renseigner(-1, -1, QStringLiteral("I"), engagementId, QStringLiteral("T"), kFournisseur, -1, Euros(kTotal), 2,
                     QStringLiteral("Agrès et tapis"), QString(), QString(), QString(), QString(), Currency(), QString(),
                     Currency(), QStringLiteral("N"), nullptr, &lignes, QStringLiteral("FA-R69"), QStringLiteral("N"));
        const auto r = liquidations.Enregistrer(o, true, liquidationId);
        ASSERT_EQ(r.issue, pilvo::IssueSauvegarde::Sauvee) << r.message.toStdString();
        ASSERT_GT(liquidationId, 0);
    }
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
    pilvo::mandating::TdmMandatement mandatement(ordonnateur->Dm(), ordonnateur->Context());
    bordereau = mandatement.Mandater(kJour, kJour);
    ASSERT_EQ(bordereau.issue, pilvo::mandating::TIssueMandatement::Cree) << bordereau.message.toStdString();
    EXPECT_EQ(bordereau.nbMandats, 2) << "one mandate per account";
    QStringList pages;
    {
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
        const auto param = pilvo::mandating::TParametresMandatement::De(p, ordonnateur->Context(), QStringLiteral("0,.00"),
                                                                       QStringLiteral("dd/mm/yyyy"));
        const auto r = pilvo::mandating::ImprimerDocumentBordereau(
            mandatement, bordereau.bordereauId, pilvo::mandating::TTypeImpression::Ensemble, param,
            [&](report::Report& principal, std::shared_ptr<const report::Document> doc) {
                const QString pdf = report::runHeadless(principal, *doc, *report::headless());
                if (!pdf.isEmpty()) pages = PagesPdf(pdf);
            });
        ASSERT_EQ(r.issue, pilvo::mandating::TIssueImpression::Imprime) << r.message.toStdString();
    }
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
    pilvo::transfers::TdmTransfertEcritures ecriture(ordonnateur->Dm(), ordonnateur->Context());
    ecriture.FixerCheminDBF(envoi.path());
    const auto r = ecriture.Transferer(-1);
    ASSERT_EQ(r.issue, pilvo::transfers::TIssueTransfert::Effectue) << r.message.toStdString();
    TdmTransferts transferts(ordonnateur->Dm(), ordonnateur->Context());
    ASSERT_TRUE(transferts.ZipTransfert(envoi.path(), dossierTransfert.path() + QStringLiteral("/"),
                                        pilvo::transfers::FichiersEcritures(), r.numero, kEtablissement,
                                        QStringLiteral("ECRIT")));
    const QStringList zips = QDir(dossierTransfert.path()).entryList(QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    zip = QDir(dossierTransfert.path()).filePath(zips.front());
    // Another dBase reader finds the slip's two mandates in the entries file.
    QTemporaryDir relu;
    TdmTransferts::DezipTransfert(relu.path(), zip, pilvo::transfers::FichiersEcritures());
    const auto lu = entries_test::LireDbf(QDir(relu.path()).filePath(QStringLiteral("TRECRI.DBF")));
    Etape e(QStringLiteral("envoi ") + zips.front());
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
    const auto recevoir = [&](const std::function<void()>& auDebut) {
        TdmReceptions receptions(comptable->Dm(), comptable->Context());
        ledrin::budget_exchange::TdmRecepEcritures reception(comptable->Dm(), comptable->Context());
        const auto controle = reception.OuvrirTransfert(receptions, dossierTransfert.path(), travail.path());
        EXPECT_EQ(controle.refus, QString());
        ledrin::budget_exchange::TdmRecepEcritures::Options options;
        options.auDebut = auDebut;
        return reception.Receptionner(receptions, options);
    };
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
            Verrou verrou(base, QStringLiteral("OPERATIONS_BUDGETAIRES"), QStringLiteral("OPERATION_BUDGETAIRE_ID"));
            const int id = comptable->ConnectionId();
            bool echec = false;
            QString raison;
            std::atomic<bool> fini{false};
            std::thread t([&] {
                try {
                    recevoir({});
                } catch (const std::exception& x) {
                    echec = true;
                    raison = QString::fromUtf8(x.what());
                }
                fini = true;
            });
            QString etat;
            const bool attendu = verrou.Attendu(id, fini, etat);
            if (attendu) {
                std::printf("[panne] connexion %d tuée en attente : %s\n", id, etat.toUtf8().constData());
                Tuer(id);
            }
            t.join();
            ASSERT_TRUE(attendu) << "the reception never reached the entries: " << raison.toStdString();
            EXPECT_TRUE(echec) << "a reception whose connection was killed must fail";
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
    const auto bilan = recevoir({});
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
    ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable->Dm(), comptable->Context());
    std::vector<std::int64_t> ids;
    auto q = db::OpenStatement(g,
                               QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES "
                                              "WHERE ECRCOD = 'MD' AND BORD = :B ORDER BY NORD"),
                               {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
    for (; !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsInteger());
    for (const std::int64_t id : ids) {
        ASSERT_TRUE(attente.ChargerOperation(id));
        const auto o = attente.Courante();
        ASSERT_TRUE(o.nature.has_value()) << o.refecrit.toStdString();
        // The accounts the reception left empty are chosen in the window's combos, as the accountant
        // does: the one it selects, else its first.
        const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
            if (l.comptes.empty()) return -1;
            return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
        };
        const std::int64_t liaison =
            o.liaison ? *o.liaison
                      : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
        const std::int64_t paiement = o.paiement ? *o.paiement : choisir(attente.ComptesPaiement(false, QString()));
        ASSERT_GT(liaison, 0) << o.refecrit.toStdString();
        ASSERT_GT(paiement, 0) << o.refecrit.toStdString();
        EXPECT_EQ(attente.EnregistrerMandat(*o.nature, liaison, false, false, false, QString(), QStringLiteral("OK"),
                                            QString(), paiement),
                  ledrin::budget_exchange::TdmVisuEcritureAttente::Resultat::Enregistre);
    }
    VerifierLivres(g, QStringLiteral("confirmation"));
}

void RouteDepense::Valider(bool panne) {
    const auto valider = [&] {
        ledrin::budget_exchange::TdmValidationEcritureAuto validation(comptable->Dm(), comptable->Context());
        return validation.Executer();
    };
    if (panne) {
        const QString ecrituresAvant = Texte(comptable->C(), QStringLiteral("SELECT COUNT(*) FROM ECRITURES"));
        {
            // The entry lines are held: the validation writes its first entry, then waits at its lines.
            Verrou verrou(base, QStringLiteral("LIGNES_ECRITURES"), QStringLiteral("LIGNE_ECRITURE_ID"));
            const int id = comptable->ConnectionId();
            QString issue = QStringLiteral("(pas fini)");
            std::atomic<bool> fini{false};
            std::thread t([&] {
                try {
                    issue = valider();
                } catch (const std::exception& e) {
                    issue = QString::fromUtf8(e.what());
                }
                fini = true;
            });
            QString etat;
            const bool attendu = verrou.Attendu(id, fini, etat);
            if (attendu) {
                std::printf("[panne] connexion %d tuée en attente : %s\n", id, etat.toUtf8().constData());
                Tuer(id);
            }
            t.join();
            ASSERT_TRUE(attendu) << "the validation never reached the entry lines";
            EXPECT_NE(issue, QString()) << "a validation whose connection was killed must not report success";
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
    std::map<QString, Currency> mouvements;
    for (const auto& [n, solde] : Soldes(g)) {
        const auto avant = soldesAvant.find(n);
        const Currency d = solde - (avant == soldesAvant.end() ? Currency() : avant->second);
        if (d != Currency()) mouvements[n] = d;
    }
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
    {
        ledrin::payments::TdmAssistRecepPaiements reception(comptable->Dm(), comptable->Context(), etablissements);
        std::vector<ledrin::payments::TLigneRegroupement> grille;
        reception.ChargerFournisRegroup(grille, etablissements);
        reception.Executer(etablissements, grille);
    }
    {
        Etape e(QStringLiteral("paiements reçus"));
        EXPECT_EQ(paiements(), QStringLiteral("2/850.50/0/0"));
        e.Ajouter(QStringLiteral("paiements du bordereau"), paiements());
        e.Ecrire();
        VerifierLivres(g, QStringLiteral("réception des paiements"));
    }
    // The supplier is known to the bank by its RIB only (not SEPA): the accountant completes its
    // payee's bank data with its IBAN before validating, as a transfer file needs it.
    db::Run(g, QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS b JOIN FOURNISSEURS f ON f.FOURNISSEUR_ID = :F SET b.SEPA = 'O', "
                              "b.IBAN = f.IBAN, b.BIC = f.BIC WHERE b.BENEFICIAIRE_PAIEMENT_ID IN (SELECT po.BENEFICIAIRE_PAIEMENT_ID "
                              "FROM PAIEMENTS_ORDO po JOIN OPERATIONS_BUDGETAIRES o ON o.PAIEMENT_ID = po.PAIEMENT_ID WHERE "
                              "o.ECRCOD = 'MD' AND o.BORD = :B)"),
            {{QStringLiteral("F"), kFournisseur}, {QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
    QDateTime run;
    const auto avant = Soldes(g);
    {
        ledrin::settlement::TdmValidationPaiements validation(comptable->Dm(), comptable->Context(), etablissements);
        run = validation.Executer();
        ASSERT_TRUE(run.isValid());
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
    // The settings the demonstration leaves to the accountant: the payment account pays by file
    // (function "PMECR") and the agency settles from its postal deposit account.
    db::Run(g, QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT "
                              "COMPTE_REFERENCE_ID, 'PMECR' FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND NUMERO = '5120'"),
            {{QStringLiteral("E"), kEtablissement}});
    db::Run(g, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1 WHERE ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("E"), kEtablissement}});
    db::Run(g, QStringLiteral("UPDATE AGENCES SET DISQUETTE_BDF = 'O' WHERE AGENCE_ID = :E"), {{QStringLiteral("E"), kEtablissement}});
    // The deposit account's holder, whose code and IBAN the transfer file carries.
    db::Run(g, QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (1, 'DRFIP PARIS', "
                              "'0750090', 'FR6630001000640000000012345')"));
    db::Run(g, QStringLiteral("UPDATE COMPTES_DEPOTS SET TENEUR_ID = 1 WHERE COMPTE_DEPOT_ID = 1"));
    ledrin::settlement::TdmReglement reglement(comptable->Dm(), comptable->Context());
    ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = ledrin::settlement::TModeReglement::Sepa;
    d.presentation = QDate(2018, 6, 21);
    d.dossier = dossierSepa.path();
    const auto issue = reglement.ExecuterReglement(d);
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

TEST_F(RouteDepense, ACommitmentOnTwoLinesIsLiquidatedMandatedSentReceivedAndValidatedIntoEntries) { Route(false); }

// The same road with general accounting's connection killed in the middle of the reception and of the
// validation: each leaves nothing behind, the retry completes, and every figure is the plain road's.
TEST_F(RouteDepense, AReceptionAndAValidationKilledMidwayLeaveNothingAndTheRetryEndsTheRoad) { Route(true); }

}  // namespace
