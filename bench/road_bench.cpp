// The expense road end to end at a school's year scale: on a fresh demonstration base, 200 more
// suppliers (plain rows like the demonstration's, written by one set-based insert) and 1 000
// commitments spread over them and over the demonstration's expense budget lines that have the
// credit, one or two lines each; then every stop of the road as the scenario test runs it
// (road/support): the commitments saved one by one as the dialog does, their liquidations, the
// mandating run, the slip printed to PDF, the entries set sent, its reception in general accounting,
// each received mandate confirmed, the validation into entries, the payments received and validated,
// and the SEPA settlement file written. Run through scripts/bench.
//   Prints TIME road-<stop> <s> for each stop, the counts (mandates, entries, payments, the file's
//   CtrlSum against the liquidated total and the base) and the books check; fails when a count or the
//   books disagree.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <functional>
#include <map>

#include "bench_support.h"
#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/db/statement.h"
#include "road/support/expense_road.h"

using namespace qor;
using namespace qor::road;
using qor::bench::Secondes;

namespace {

constexpr int kFournisseurs = 200;
constexpr int kDepenses = 1000;

QString L(const char* texte) { return QString::fromUtf8(texte); }

// Runs a stop, prints its time under `nom` and, for a workstation's stop, the statements and commits
// its connection sent (a stop that writes row by row shows here; the counters' own three reads left out).
void Chrono(const char* nom, const std::function<void()>& etape, Poste* poste = nullptr) {
    const long long questions = poste ? bench::StatutSession(poste->C(), "Questions") : 0;
    const long long commits = poste ? bench::StatutSession(poste->C(), "Com_commit") : 0;
    QElapsedTimer t;
    t.start();
    etape();
    const double s = Secondes(t);
    std::printf("TIME road-%s %.3f\n", nom, s);
    if (poste)
        std::printf("road-%s: %lld statements, %lld commits\n", nom, bench::StatutSession(poste->C(), "Questions") - questions - 3,
                    bench::StatutSession(poste->C(), "Com_commit") - commits);
    std::fflush(stdout);
}

// 200 suppliers like the demonstration's (French RIB with its key, its IBAN, BNP Paribas), after its
// 300, every one working with the agency.
void SemerFournisseurs(db::Connection& admin) {
    const char* const sql[] = {
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, ADRESSE1, "
        "ALIMENTAIRE, DEMATERIALISE, RIB, DOMICILIATION, SEPA, RIB_OK, DATE_MAJ, TRANSFERT_APPLICATION_EXTERNE) "
        "WITH n AS (SELECT seq AS i, CONCAT('30004', LPAD(MOD(seq * 7, 99999), 5, '0'), LPAD(seq * 1013, 11, '0')) AS base "
        "FROM seq_301_to_500) "
        "SELECT 45000 + i, CONCAT(LPAD(i, 5, '0'), SUBSTRING('ABCDEFGHJKLMNPRSTUVWXYZ', MOD(i, 23) + 1, 1)), "
        "CONCAT('FOURNISSEUR DU BANC ', i), 1, LPAD(75001 + MOD(i, 20), 5, '0'), 'PARIS', CONCAT(i, ' RUE DES ECOLES'), "
        "'N', 'N', CONCAT(base, LPAD(97 - MOD(89 * CAST(LEFT(base, 5) AS UNSIGNED) + 15 * CAST(MID(base, 6, 5) AS UNSIGNED) "
        "+ 3 * CAST(RIGHT(base, 11) AS UNSIGNED), 97), 2, '0')), 'BNP PARIBAS PARIS', 'N', 'O', '2018-01-15', 'N' FROM n",
        "UPDATE FOURNISSEURS SET IBAN = CONCAT('FR', LPAD(98 - MOD(CAST(CONCAT(RIB, '152700') AS DECIMAL(65, 0)), 97), 2, '0'), "
        "RIB), BIC = 'BNPAFRPPXXX' WHERE FOURNISSEUR_ID BETWEEN 45301 AND 45500",
        "ALTER TABLE gen_numero_fournisseur AUTO_INCREMENT = 501",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, REFERENCE_CLIENT, SEUIL, "
        "ENGAGE_EN_COURS, ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) SELECT '0750001A', NUMERO, FOURNISSEUR_ID, "
        "CONCAT('CLT', FOURNISSEUR_ID - 45000), 0, 0, 0, 0, 0 FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 45301 AND 45500",
        "ANALYZE TABLE FOURNISSEURS, FOURNISSEUR_TRAVAILLE_AVEC",
    };
    for (const char* s : sql) admin.Execute(QString::fromUtf8(s));
}

// A budget line the expenses may use, with the credit the commitment's check reads above it: its
// service's (credits less movements), its service and domain's and its activity's (the sums of their
// lines' available credit).
struct LigneCredit {
    int imputation = 0;
    int service = 0, domaine = 0, activite = 0;
    QString compte;
    Currency disponible;
};

// The agency's expense budget lines in use, on an account general accounting keeps, whose domain,
// activity and account are not reserved, most credit first; the credits above them go to `credits`.
std::vector<LigneCredit> LignesAvecCredit(db::Connection& c, std::map<QString, Currency>& credits) {
    const QString somme = pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::Depense, QStringLiteral("X"), true);
    std::vector<LigneCredit> lignes;
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT I.IMPUTATION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, CR.NUMERO, ") +
            pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::Depense, QStringLiteral("I"), false) +
            QStringLiteral(" AS DISPO, S.CREDITS - S.MOUVEMENTS, (SELECT ") + somme +
            QStringLiteral(" FROM IMPUTATIONS X WHERE X.SERVICE_ID = I.SERVICE_ID AND X.DOMAINE_ID = I.DOMAINE_ID), (SELECT ") +
            somme +
            QStringLiteral(" FROM IMPUTATIONS X WHERE X.SERVICE_ID = I.SERVICE_ID AND X.DOMAINE_ID = I.DOMAINE_ID AND "
                           "X.ACTIVITE_ID = I.ACTIVITE_ID) FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                           "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                           "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                           "WHERE C.ETABLISSEMENT_ID = :E AND CR.UTILISATION = 'D' AND S.UTILISATION = 'D' "
                           "AND COALESCE(D.RESERVE, 'N') = 'N' AND COALESCE(A.RESERVE, 'N') = 'N' "
                           "AND COALESCE(CR.RESERVE, 'N') = 'N' AND EXISTS (SELECT 1 FROM COMPTES_CG G "
                           "WHERE G.ETABLISSEMENT_ID = :E AND G.NUMERO = CR.NUMERO) ORDER BY DISPO DESC, I.IMPUTATION_ID"),
        {{QStringLiteral("E"), kEtablissement}});
    for (; !q->Eof(); q->Next()) {
        LigneCredit l;
        l.imputation = static_cast<int>(q->Fields(0).AsInteger());
        l.service = static_cast<int>(q->Fields(1).AsInteger());
        l.domaine = static_cast<int>(q->Fields(2).AsInteger());
        l.activite = static_cast<int>(q->Fields(3).AsInteger());
        l.compte = q->Fields(4).AsString();
        l.disponible = q->Fields(5).AsCurrency();
        if (l.disponible <= Currency()) continue;
        credits[QStringLiteral("S%1").arg(l.service)] = q->Fields(6).AsCurrency();
        credits[QStringLiteral("D%1/%2").arg(l.service).arg(l.domaine)] = q->Fields(7).AsCurrency();
        credits[QStringLiteral("A%1/%2/%3").arg(l.service).arg(l.domaine).arg(l.activite)] = q->Fields(8).AsCurrency();
        lignes.push_back(l);
    }
    return lignes;
}

// Takes `montant` from the line and from the credits above it when they all still have it.
bool Prendre(const LigneCredit& l, Currency montant, std::map<QString, Currency>& credits, std::map<int, Currency>& pris) {
    const QString cles[] = {QStringLiteral("S%1").arg(l.service), QStringLiteral("D%1/%2").arg(l.service).arg(l.domaine),
                            QStringLiteral("A%1/%2/%3").arg(l.service).arg(l.domaine).arg(l.activite)};
    if (pris[l.imputation] + montant > l.disponible) return false;
    for (const QString& c : cles)
        if (credits[c] < montant) return false;
    for (const QString& c : cles) credits[c] -= montant;
    pris[l.imputation] += montant;
    return true;
}

long long Compter(db::Connection& c, const QString& sql, const db::NamedValues& v = {}) {
    return db::ScalarInteger(c, sql, v);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    QElapsedTimer tout;
    tout.start();
    QString base;
    Chrono("demo-base", [&] { base = BaseRoute::Nouvelle(QStringLiteral("road_bench")); });
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + base + "`");
    SemerFournisseurs(*admin);
    bench::PurgerJournalPreparation(*admin);

    Poste ordonnateur(base, pilvo::Program());
    Poste comptable(base, ledrin::Program());
    auto& p = ordonnateur.C();

    // The expenses: supplier k mod 200; one line, or two of one service for every other one, taken in
    // turn among the lines whose credit (and their service's, domain's and activity's) still has the
    // amount; small amounts.
    std::map<QString, Currency> credits;
    const std::vector<LigneCredit> lignes = LignesAvecCredit(p, credits);
    for (const LigneCredit& l : lignes)
        std::printf("budget line %d, account %s: %s available\n", l.imputation, l.compte.toUtf8().constData(),
                    l.disponible.toString(2).toUtf8().constData());
    std::vector<Depense> depenses;
    std::map<int, Currency> pris;
    Currency attendu;
    const std::size_t n = lignes.size();
    for (int k = 0; k < kDepenses; ++k) {
        Depense d;
        d.numero = QStringLiteral("RB-%1").arg(k + 1, 4, 10, QLatin1Char('0'));
        d.reference = QStringLiteral("Fournitures %1").arg(k + 1);
        d.fournisseurId = 45301 + k % kFournisseurs;
        d.facture = QStringLiteral("FB-%1").arg(k + 1, 4, 10, QLatin1Char('0'));
        const Currency montants[] = {
            *Currency::parse(QStringLiteral("%1.%2").arg(5 + k % 20).arg(k % 100, 2, 10, QLatin1Char('0'))),
            *Currency::parse(QStringLiteral("%1.50").arg(1 + k % 7))};
        for (std::size_t i = 0; i < n && d.lignes.empty(); ++i) {
            const LigneCredit& l = lignes[(static_cast<std::size_t>(k) + i) % n];
            if (Prendre(l, montants[0], credits, pris)) d.lignes.push_back({l.imputation, montants[0]});
            if (d.lignes.empty() || k % 2 != 0) continue;
            for (std::size_t j = 1; j < n && d.lignes.size() < 2; ++j) {
                const LigneCredit& m = lignes[(static_cast<std::size_t>(k) + i + j) % n];
                if (m.service == l.service && Prendre(m, montants[1], credits, pris))
                    d.lignes.push_back({m.imputation, montants[1]});
            }
        }
        if (d.lignes.empty()) {
            std::fprintf(stderr, "road_bench: no budget line has the credit of expense %d\n", k + 1);
            return 1;
        }
        attendu += d.Total();
        depenses.push_back(std::move(d));
    }
    std::printf("%d expenses on %zu budget lines and %d suppliers, %s in all\n", kDepenses, pris.size(), kFournisseurs,
                attendu.toString(2).toUtf8().constData());

    QTemporaryDir impressions, envoi, transfert, travail, sepa;
    std::vector<std::int64_t> engagements;
    pilvo::mandating::TResultatMandatement bordereau;
    QString pdf;
    EnvoiEcritures jeu;
    ledrin::budget_exchange::BilanReception bilan;
    int confirmes = 0;
    QString validation;
    ledrin::settlement::TdmReglement::Issue reglement;
    long long ecrituresAvant = 0, lignesAvant = 0;
    try {
        // A hundred documents at a time, each hundred's time shown: a save that slows down with what the
        // base already holds shows in the last hundreds.
        const auto parCent = [&](const char* quoi, const std::function<void(const std::vector<Depense>&, std::size_t)>& f) {
            for (std::size_t i = 0; i < depenses.size(); i += 100) {
                const std::vector<Depense> cent(depenses.begin() + static_cast<std::ptrdiff_t>(i),
                                                depenses.begin() + static_cast<std::ptrdiff_t>(std::min(i + 100, depenses.size())));
                QElapsedTimer t;
                t.start();
                f(cent, i);
                std::printf("%s %zu-%zu: %.3f s\n", quoi, i + 1, i + cent.size(), Secondes(t));
            }
        };
        Chrono("commitments", [&] {
            parCent("commitments", [&](const std::vector<Depense>& cent, std::size_t) {
                const auto ids = Engager(ordonnateur, cent);
                engagements.insert(engagements.end(), ids.begin(), ids.end());
            });
        }, &ordonnateur);
        Chrono("liquidations", [&] {
            parCent("liquidations", [&](const std::vector<Depense>& cent, std::size_t i) {
                Liquider(ordonnateur, cent,
                         std::vector<std::int64_t>(engagements.begin() + static_cast<std::ptrdiff_t>(i),
                                                   engagements.begin() + static_cast<std::ptrdiff_t>(i + cent.size())));
            });
        }, &ordonnateur);
        Chrono("mandating", [&] { bordereau = Mandater(ordonnateur); }, &ordonnateur);
        Chrono("slip-pdf", [&] { pdf = ImprimerBordereau(ordonnateur, bordereau.bordereauId, impressions.path()); }, &ordonnateur);
        Chrono("entries-sent", [&] { jeu = Envoyer(ordonnateur, envoi.path(), transfert.path()); }, &ordonnateur);
        Chrono("reception", [&] { bilan = Recevoir(comptable, transfert.path(), travail.path()); }, &comptable);
        Chrono("confirmation", [&] { confirmes = Confirmer(comptable, bordereau.numeroBordereau); }, &comptable);
        auto& g = comptable.C();
        ecrituresAvant = Compter(g, QStringLiteral("SELECT COUNT(*) FROM ECRITURES"));
        lignesAvant = Compter(g, QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES"));
        Chrono("validation", [&] { validation = ValiderEcritures(comptable); }, &comptable);
        if (!validation.isEmpty()) throw EQorError(L("Validation des écritures : ") + validation);
        Chrono("payments-received", [&] { RecevoirPaiements(comptable); }, &comptable);
        // The accountant's settings and the payees' IBAN: not the road's stops, untimed.
        CompleterIbanBeneficiaires(comptable, bordereau.numeroBordereau);
        ParametrerReglementSepa(comptable);
        Chrono("payments-validated", [&] { ValiderPaiements(comptable); }, &comptable);
        Chrono("sepa-settlement", [&] { reglement = Regler(comptable, sepa.path()); }, &comptable);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road_bench: %s\n", e.what());
        return 1;
    }
    std::printf("TIME road-end-to-end %.3f\n", Secondes(tout));

    // The counts of the road, each from the base, against what the stops reported.
    auto& g = comptable.C();
    const db::NamedValues b{{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}};
    const long long mandats = Compter(p, QStringLiteral("SELECT COUNT(*) FROM MANDATS WHERE BORDEREAU_ID = :B"),
                                      {{QStringLiteral("B"), bordereau.bordereauId}});
    const Currency mandate = db::ScalarCurrency(p, QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS WHERE BORDEREAU_ID = :B"),
                                                {{QStringLiteral("B"), bordereau.bordereauId}});
    const long long liquidees = Compter(p, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS L JOIN MANDATS M ON "
                                                          "M.MANDAT_ID = L.MANDAT_ID WHERE M.BORDEREAU_ID = :B"),
                                        {{QStringLiteral("B"), bordereau.bordereauId}});
    const long long recus = Compter(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B"), b);
    const long long valides = Compter(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' "
                                                        "AND BORD = :B AND DATE_VALIDATION IS NOT NULL"),
                                      b);
    const long long ecritures = Compter(g, QStringLiteral("SELECT COUNT(*) FROM ECRITURES")) - ecrituresAvant;
    const long long lignesEcritures = Compter(g, QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES")) - lignesAvant;
    const QString paiements =
        db::ScalarString(g,
                         QStringLiteral("SELECT CONCAT(COUNT(*), '/', COUNT(l.DATE_VALIDATION), '/', COUNT(l.REGLEMENT_ID)) "
                                        "FROM LIGNES_PAIEMENTS l WHERE l.PAIEMENT_ID IN (SELECT PAIEMENT_ID FROM "
                                        "OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B)"),
                         b);
    const Currency regle = db::ScalarCurrency(g, QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :R"),
                                              {{QStringLiteral("R"), reglement.reglement.id}});
    QString ctrlSum, nbOfTxs;
    QFile f(reglement.fichier);
    if (!reglement.fichier.isEmpty() && f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&f);
        while (!xml.atEnd() && (ctrlSum.isEmpty() || nbOfTxs.isEmpty()))
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("CtrlSum")) ctrlSum = xml.readElementText();
                else if (xml.name() == QLatin1String("NbOfTxs")) nbOfTxs = xml.readElementText();
            }
    }
    const auto somme = Currency::parse(ctrlSum);
    std::printf("slip %d: %d mandates (%lld in the base, %s), %lld liquidations; PDF %lld bytes\n", bordereau.numeroBordereau,
                bordereau.nbMandats, mandats, mandate.toString(2).toUtf8().constData(), liquidees,
                static_cast<long long>(QFileInfo(pdf).size()));
    std::printf("entries set %d: %d entries received, %d suppliers; %lld mandate lines received, %d confirmed, %lld validated\n",
                jeu.numero, bilan.ecritures, bilan.fournisseurs, recus, confirmes, valides);
    std::printf("validation: %lld entries, %lld entry lines\n", ecritures, lignesEcritures);
    std::printf("payments lines/validated/settled: %s; settlement %d of %s; file %s, NbOfTxs %s, CtrlSum %s\n",
                paiements.toUtf8().constData(), reglement.reglement.numero, regle.toString(2).toUtf8().constData(),
                QFileInfo(reglement.fichier).fileName().toUtf8().constData(), nbOfTxs.toUtf8().constData(),
                ctrlSum.toUtf8().constData());
    const auto casses = db::CheckBooks(g);
    for (const auto& c : casses)
        std::printf("books: %s — %s\n", c.name.toUtf8().constData(), c.details.toUtf8().constData());
    std::printf("books check: %s\n", casses.empty() ? "every total, counter and entry agrees" : "BROKEN");

    const QString r = QString::number(recus);
    const bool ok = liquidees == kDepenses && mandats == bordereau.nbMandats && mandate == attendu && recus > 0 && confirmes == recus &&
         valides == recus && ecritures > 0 && paiements == r + QLatin1Char('/') + r + QLatin1Char('/') + r &&
         regle == attendu && somme.has_value() && *somme == attendu && casses.empty() &&
         reglement.avertissement.isEmpty();
    if (!ok) std::fprintf(stderr, "road_bench: the road's counts or books disagree\n");
    return ok ? 0 : 1;
}
