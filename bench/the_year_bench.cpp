// The year of an agency of five establishments at a bursar's volume, each stop timed, then the same
// year at half the volume on a base of its own: how each stop grows with the year's size. Each year
// runs on a fresh demonstration base (the agency 0750001A, its two colleges and the college's two
// annexes, each keeping general accounts):
// - the expense road of road/support, as the year's scenario test runs it: N expenses committed one
//   by one as the dialog saves them, liquidated, the mandating run, the slip printed to PDF, the
//   entries set sent, received in general accounting, each mandate confirmed, the validation into
//   entries, the payments received, validated and settled by a SEPA file;
// - the receipts: M receivables spread evenly over the five establishments, each collected whole by a
//   cash receipt saved through general accounting's receipt module as the window saves it, then the
//   daily sheet posting every receipt of the five into draft entries;
// - the cash office's twelve months of operations, each month validated into a day;
// - the session validation of each of the five, numbering the year's drafts.
// Volumes: by default a reduced year of 1 000 expenses and 2 500 receipts against its half;
// QOR_ANNEE_BENCH_PLEIN=1 runs the full year, 2 000 expenses and 5 000 receipts, against its half.
// Run through scripts/bench.
//   Prints TIME year-<stop>-<volume> <s> for each stop of each year and RATIO year-<stop> <s of the
//   year> <s of the half year> <growth> (2 is linear), the counts and the books check; fails when a
//   count or the books disagree.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "ledrin/receipts/receipts.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/db/statement.h"
#include "road/support/expense_road.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/expenses/expenses.h"
#include "vavuv/expenses/situations.h"
#include "vavuv/receipts/receipts.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;
using namespace qor::road;
using qor::bench::Secondes;

namespace {

// The year's sizes.
struct Volume {
    int depenses = 0;
    int encaissements = 0;
    int operationsParMois = 0;  // the cash office's, half receipts and half expenses
};

// The times of one year's stops, in their order.
using Temps = std::vector<std::pair<std::string, double>>;

// The expenses of the bench: each one commitment of the supplier the year's scenario uses over the two
// budget lines of its service AP (6068, 6251), amounts of a few cents that differ so that a line lost
// or counted twice shows in the totals, small enough for the lines' credit at the full volume.
std::vector<Depense> Depenses(int n) {
    std::vector<Depense> d;
    for (int i = 0; i < n; ++i) {
        Depense x;
        x.numero = QStringLiteral("AB-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        x.reference = QStringLiteral("Fournitures %1").arg(i + 1);
        x.fournisseurId = 45030;
        x.facture = QStringLiteral("FA-AB-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        x.lignes.push_back({4202, Currency::fromRaw(100LL * (1 + i % 97))});
        x.lignes.push_back({4203, Currency::fromRaw(100LL * (1 + i % 43))});
        d.push_back(std::move(x));
    }
    return d;
}

// The agency's establishments keeping general accounts, with their cash account (5311) and their
// receivables' account (4111).
struct Etablissement {
    QString id;
    std::int64_t caisse = 0, creances = 0;
};

std::vector<Etablissement> Etablissements(db::Connection& c) {
    std::vector<Etablissement> r;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT E.ETABLISSEMENT_ID, (SELECT MIN(G.COMPTE_CG_ID) FROM COMPTES_CG G WHERE "
                                                 "G.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND G.NUMERO = '5311'), (SELECT "
                                                 "MIN(G.COMPTE_CG_ID) FROM COMPTES_CG G WHERE G.ETABLISSEMENT_ID = "
                                                 "E.ETABLISSEMENT_ID AND G.NUMERO = '4111') FROM ETABLISSEMENTS E WHERE "
                                                 "E.AGENCE_ID = :A AND E.COMPTA_GENE = 'O' ORDER BY E.ETABLISSEMENT_ID"),
                               {{QStringLiteral("A"), kEtablissement}});
    for (; !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsString(), q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt(),
                     q->Fields(2).IsNull() ? 0 : q->Fields(2).AsLargeInt()});
    return r;
}

// The receivables the receipts collect, written by two set-based inserts on the administrator's
// connection: `n` of them in turn over the establishments, numbered "18BA2" and seven digits, each
// of 10.00 and a few cents on its establishment's 4111.
void SemerCreances(db::Connection& admin, const std::vector<Etablissement>& etablissements, int n) {
    QStringList valeurs;
    for (std::size_t i = 0; i < etablissements.size(); ++i)
        valeurs << QStringLiteral("SELECT %1 AS K, '%2' AS E, %3 AS G").arg(i).arg(etablissements[i].id).arg(etablissements[i].creances);
    const QString etabs = valeurs.join(QStringLiteral(" UNION ALL "));
    admin.Execute(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, "
                                 "EXERCICE, MONTANT_REALISE) SELECT 970000000 + S.seq, CONCAT('18BA2', LPAD(S.seq, 7, '0')), "
                                 "'2018-03-01', '2', X.E, 'N', 2018, 0 FROM seq_1_to_%1 S JOIN (%2) X ON X.K = MOD(S.seq, %3)")
                      .arg(n)
                      .arg(etabs)
                      .arg(etablissements.size()));
    admin.Execute(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, "
                                 "DATE_VERSION, MONTANT_TOTAL, REFERENCE, DEBITEUR, NO_VERSION) SELECT C.CREANCE_ID, C.CREANCE_ID, "
                                 "X.G, 'N', 'N', '2018-03-01', 10 + MOD(C.CREANCE_ID, 100) / 100, CONCAT('Banc ', C.NUMERO), "
                                 "'FAMILLE DU BANC', 1 FROM CREANCES C JOIN (%1) X ON X.E = C.ETABLISSEMENT_ID WHERE "
                                 "C.CREANCE_ID > 970000000")
                      .arg(etabs));
    admin.Execute(QStringLiteral("ANALYZE TABLE CREANCES, VERSIONS_CREANCES"));
}

// What the cash accounts (5311) of every establishment were debited with, by all entries.
Currency DebitsCaisses(db::Connection& c) {
    return db::ScalarCurrency(c, QStringLiteral("SELECT COALESCE(SUM(L.DEBIT), 0) FROM LIGNES_ECRITURES L JOIN COMPTES_CG G ON "
                                                "G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE G.NUMERO = '5311'"));
}

// One stop timed; its time is kept under `nom`.
void Chrono(Temps& temps, const char* nom, int volume, const std::function<void()>& etape) {
    QElapsedTimer t;
    t.start();
    etape();
    temps.emplace_back(nom, Secondes(t));
    std::printf("TIME year-%s-%d %.3f\n", nom, volume, temps.back().second);
    std::fflush(stdout);
}

// The cash office's month, twelve times: M. LAMBERT's office of the agency (101) takes every other
// operation as a cash receipt on its first receipt nature and pays the other half as cash expenses
// of a few cents on its first expense nature that takes them, as its dialogs save them, then
// validates the month's operations into one day. Adds each part's time; false when a save is refused
// or the cash account is not the sum of what was collected and paid.
struct Regie {
    double operations = 0, journees = 0;
    int recettes = 0, depenses = 0, jours = 0;
    Currency caisseAvant, caisseApres, entrees, sorties;
};

bool MoisDeLaRegie(const QString& base, int parMois, Regie& r) {
    setCurrentProgram(vavuv::Program());
    TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.SetLockName(QStringLiteral("qor_journal_") + base);
    auto params = qor::testing::TestDatabase::Instance().AppParams();
    params.database = base;
    dm.OpenConnection(params);
    SetDmMain(&dm);
    SessionContext ctx;
    ctx.anneeExercice = 2018;
    ctx.dateTravail = kJour;
    ctx.login = QStringLiteral("REGISSEUR");
    ctx.codeMetropole = QLatin1Char('M');
    vavuv::TVavuv lambert;
    if (!vavuv::TdmRegies(dm, ctx).Charger(101, lambert)) return false;
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    r.caisseAvant = vavuv::expenses::TdmSituationCaisse(dm, ctx, lambert).GetSoldeCompteCaisse();
    try {
        for (int mois = 0; mois < 12; ++mois) {
            // Each month's operations on a working day of its own, after the demonstration's days.
            ctx.dateTravail = kJour.addDays(mois);
            DateTravail = ctx.dateTravail;
            vavuv::receipts::TdmRecetteRegisseur recettes(dm, ctx, lambert);
            vavuv::expenses::TdmdepenseRegisseur depenses(dm, ctx, lambert);
            std::int64_t moyenRecette = 0, compteRecette = 0, moyenDepense = 0;
            for (const auto& m : recettes.MoyensActifs())
                if (m.code == QLatin1String("NUM")) std::tie(moyenRecette, compteRecette) = std::pair(m.id, m.compte);
            for (const auto& m : depenses.MoyensSaisie())
                if (m.code == QLatin1String("NUM")) moyenDepense = m.id;
            const auto natures = recettes.NaturesActives();
            const auto fournisseurs = depenses.Fournisseurs();
            const auto naturesDepense = depenses.PreparerNatures({}, QString(), false);
            if (!moyenRecette || !moyenDepense || natures.empty() || fournisseurs.empty() || naturesDepense.empty())
                throw EQorError(QStringLiteral("La régie 101 n'a pas de moyen en numéraire, de nature ou de fournisseur."));
            const QString service = depenses.GetServiceUnique();
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < parMois; ++i) {
                if (i % 2 == 0) {
                    const Currency entree = Currency::fromRaw(100LL * (200 + (mois * parMois + i) % 50));
                    vavuv::receipts::TRecette recette;
                    recette.montant = entree;
                    recette.moyenReglementId = moyenRecette;
                    recette.vavuvCompteId = compteRecette;
                    recette.tireur = QStringLiteral("USAGER DU BANC");
                    std::vector<vavuv::receipts::TLigneRecette> ligneRecette(1);
                    ligneRecette[0].montant = entree;
                    ligneRecette[0].vavuvCompteId = natures.front().compte;
                    ligneRecette[0].natureRecetteId = natures.front().id;
                    ligneRecette[0].code = natures.front().code;
                    ligneRecette[0].reference = QStringLiteral("Banc");
                    recettes.Enregistrer(recette, ligneRecette, {});
                    r.entrees += entree;
                    ++r.recettes;
                } else {
                    // A few cents: the expenses of the whole year stay within the office's advance, which
                    // only the period's closing renews (not driven here).
                    const Currency sortie = Currency::fromRaw(100LL * (1 + i % 10));
                    vavuv::expenses::TDepense depense;
                    depense.FOURNISSEUR_VAVUV_ID = fournisseurs.front().id;
                    depense.MOYEN_REGLEMENT_VAVUV_ID = moyenDepense;
                    depense.MONTANT = sortie;
                    depense.DATE_DEPENSE = QDateTime(ctx.dateTravail, QTime(11, 0));
                    vavuv::expenses::Lignes ligneDepense;
                    for (const auto& n : naturesDepense)
                        if (ligneDepense.empty() && (n.montantMax == Currency() || n.montantMax >= sortie)) {
                            vavuv::expenses::TLignedepense l;
                            l.code = n.code;
                            l.NATURE_DEPENSE_VAVUV_ID = n.id;
                            l.montant = sortie;
                            l.service = service;
                            ligneDepense.push_back(l);
                        }
                    const auto refus = depenses.ControlerDepense(depense, ligneDepense, false);
                    if (!refus.Accepte()) throw EQorError(QStringLiteral("Dépense refusée : ") + refus.texte);
                    depenses.Enregistrer(depense, ligneDepense);
                    r.sorties += sortie;
                    ++r.depenses;
                }
            }
            r.operations += Secondes(t);
            t.restart();
            vavuv::closing::TdmAssistantValiJournee validation(dm, ctx, lambert);
            if (!validation.ControlerPrealables()) throw EQorError(QStringLiteral("La validation de la journée est refusée."));
            validation.Preparer();
            validation.Terminer();
            r.journees += Secondes(t);
            ++r.jours;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the_year_bench: cash office: %s\n", e.what());
        SetDmMain(nullptr);
        return false;
    }
    r.caisseApres = vavuv::expenses::TdmSituationCaisse(dm, ctx, lambert).GetSoldeCompteCaisse();
    SetDmMain(nullptr);
    DateTravail = kJour;
    return r.caisseApres - r.caisseAvant == r.entrees - r.sorties;
}

// One year at `v`, on a base of its own; false when a count or the books disagree.
bool Annee(const Volume& v, Temps& temps) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = BaseRoute::Nouvelle(QStringLiteral("annee_bench"));
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + base + "`");
    std::vector<Etablissement> etablissements;
    {
        Poste lecture(base, ledrin::Program());
        etablissements = Etablissements(lecture.C());
    }
    for (const auto& e : etablissements)
        if (e.caisse == 0 || e.creances == 0) {
            std::fprintf(stderr, "the_year_bench: %s has no 5311 or 4111\n", qPrintable(e.id));
            return false;
        }
    SemerCreances(*admin, etablissements, v.encaissements);
    bench::PurgerJournalPreparation(*admin);

    Poste ordonnateur(base, pilvo::Program());
    Poste comptable(base, ledrin::Program());
    const std::vector<Depense> depenses = Depenses(v.depenses);
    Currency attendu;
    for (const auto& d : depenses) attendu += d.Total();
    QTemporaryDir impressions, envoi, transfert, travail, sepa;
    pilvo::mandating::TResultatMandatement bordereau;
    ledrin::settlement::TdmReglement::Issue reglement;
    int confirmes = 0;
    Currency encaisse, caissesAvant;
    int enregistres = 0;
    const int n = v.depenses;
    try {
        std::vector<std::int64_t> engagements;
        Chrono(temps, "commitments", n, [&] { engagements = Engager(ordonnateur, depenses); });
        Chrono(temps, "liquidations", n, [&] { Liquider(ordonnateur, depenses, engagements); });
        Chrono(temps, "mandating", n, [&] { bordereau = Mandater(ordonnateur); });
        Chrono(temps, "slip-pdf", n, [&] { ImprimerBordereau(ordonnateur, bordereau.bordereauId, impressions.path()); });
        Chrono(temps, "entries-sent", n, [&] { Envoyer(ordonnateur, envoi.path(), transfert.path()); });
        Chrono(temps, "reception", n, [&] { Recevoir(comptable, transfert.path(), travail.path()); });
        Chrono(temps, "confirmation", n, [&] { confirmes = Confirmer(comptable, bordereau.numeroBordereau); });
        QString validation;
        Chrono(temps, "validation", n, [&] { validation = ValiderEcritures(comptable); });
        if (!validation.isEmpty()) throw EQorError(QStringLiteral("Validation des écritures : ") + validation);
        Chrono(temps, "payments-received", n, [&] { RecevoirPaiements(comptable); });
        // The accountant's settings and the payees' IBAN: not the year's stops, untimed.
        CompleterIbanBeneficiaires(comptable, bordereau.numeroBordereau);
        ParametrerReglementSepa(comptable);
        Chrono(temps, "payments-validated", n, [&] { ValiderPaiements(comptable); });
        Chrono(temps, "sepa-settlement", n, [&] { reglement = Regler(comptable, sepa.path()); });

        // The receipts, one per receivable, each on its establishment's cash account, saved as the
        // receipt window saves them.
        comptable.Activer();
        ledrin::receipts::TdmEncaissements module(comptable.Dm(), comptable.Context());
        Chrono(temps, "receipts", v.encaissements, [&] {
            auto q = db::OpenStatement(comptable.C(), QStringLiteral("SELECT C.CREANCE_ID, C.NUMERO, C.ETABLISSEMENT_ID, "
                                                                     "V.COMPTE_CG_ID, V.REFERENCE, V.MONTANT_TOTAL FROM CREANCES C "
                                                                     "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
                                                                     "WHERE C.CREANCE_ID > 970000000 ORDER BY C.CREANCE_ID"));
            std::map<QString, std::int64_t> caisses;
            for (const auto& e : etablissements) caisses[e.id] = e.caisse;
            for (; !q->Eof(); q->Next()) {
                ledrin::receipts::LigneEncaissement l;
                l.SetCreanceID(q->Fields(0).AsLargeInt());
                l.SetNumeroCreance(q->Fields(1).AsString());
                l.SetCompteCGID(q->Fields(3).AsLargeInt());
                l.SetReference(q->Fields(4).AsString());
                l.SetMontant(q->Fields(5).AsCurrency());
                ledrin::receipts::EditionLignes lignes;
                lignes.Ajouter(l);
                ledrin::receipts::SaisieEncaissement s;
                s.etablissementId = q->Fields(2).AsString();
                s.compteId = caisses.at(s.etablissementId);
                s.tireur = QStringLiteral("FAMILLE DU BANC");
                s.montant = lignes.Total();
                const auto r = module.Enregistrer(s, lignes, nullptr);
                if (!r.Ok()) throw EQorError(QStringLiteral("Encaissement refusé (%1) : %2").arg(r.message).arg(r.texte));
                encaisse += s.montant;
                ++enregistres;
            }
        });
        // The daily sheet of the five establishments: every receipt posted into draft entries.
        QStringList ids;
        for (const auto& e : etablissements) ids << e.id;
        caissesAvant = DebitsCaisses(comptable.C());
        Chrono(temps, "daily-sheets", v.encaissements, [&] {
            ledrin::posting::TdmFichesQuotidiennes fiches(comptable.Dm(), comptable.Context(), ids);
            ledrin::posting::EditionFQE fqe(fiches, QDateTime(kJour, QTime(17, 0)));
            if (fqe.Vide()) throw EQorError(QStringLiteral("La fiche quotidienne ne trouve aucun encaissement."));
            fqe.Terminer();
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the_year_bench: %s\n", e.what());
        return false;
    }
    Regie regie;
    const bool regieJuste = MoisDeLaRegie(base, v.operationsParMois, regie);
    temps.emplace_back("cash-office-operations", regie.operations);
    temps.emplace_back("cash-office-days", regie.journees);
    std::printf("TIME year-cash-office-operations-%d %.3f\nTIME year-cash-office-days-%d %.3f\n", v.operationsParMois * 12,
                regie.operations, v.operationsParMois * 12, regie.journees);
    std::printf("cash office 101: %d receipts of %s, %d expenses of %s, %d days validated, cash %s -> %s\n", regie.recettes,
                qPrintable(regie.entrees.toString(2)), regie.depenses, qPrintable(regie.sorties.toString(2)), regie.jours,
                qPrintable(regie.caisseAvant.toString(2)), qPrintable(regie.caisseApres.toString(2)));
    comptable.Activer();

    // The session validation of each establishment: every draft of the year's road and receipts numbered.
    int validees = 0;
    bool validationJuste = true;
    {
        QElapsedTimer t;
        t.start();
        for (const auto& e : etablissements) {
            SessionContext ctx = comptable.Context();
            ctx.etablissementId = e.id;
            ledrin::ledger::TdmAssistValidSession session(comptable.Dm(), ctx);
            const auto bornes = session.BornesValidation(QLatin1Char('G'));
            if (!bornes.possible) continue;
            const auto r = session.Executer(QLatin1Char('G'), bornes.maximum, false);
            if (!r.succes) {
                std::fprintf(stderr, "the_year_bench: session validation of %s: %s\n", qPrintable(e.id),
                             qPrintable(r.messageUtilisateur));
                validationJuste = false;
            }
            validees += r.nombreValidees;
        }
        temps.emplace_back("session-validation", Secondes(t));
        std::printf("TIME year-session-validation-%d %.3f\n", v.encaissements, temps.back().second);
    }
    const long long brouillons = db::ScalarInteger(
        comptable.C(), QStringLiteral("SELECT COUNT(*) FROM ECRITURES E WHERE E.VALEURS = 'G' AND COALESCE(E.NUMERO_ECRITURE, 0) "
                                      "= 0 AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L JOIN LIGNES_ENCAISSEMENTS R ON "
                                      "R.CREANCE_ID > 970000000 JOIN ENCAISSEMENTS_COMPTABLES X ON X.ENCAISSEMENT_COMPTABLE_ID = "
                                      "R.ENCAISSEMENT_COMPTABLE_ID WHERE L.ECRITURE_ID = E.ECRITURE_ID AND L.COMPTE_CG_ID = "
                                      "X.COMPTE_CG_ID)"));
    std::printf("session validation: %d entries numbered, %lld drafts of the receipts left\n", validees, brouillons);

    // The counts of the year, each from the base.
    auto& g = comptable.C();
    const long long liquidees = db::ScalarInteger(ordonnateur.C(),
                                                  QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS L JOIN MANDATS M ON "
                                                                 "M.MANDAT_ID = L.MANDAT_ID WHERE M.BORDEREAU_ID = :B"),
                                                  {{QStringLiteral("B"), bordereau.bordereauId}});
    const Currency regle = db::ScalarCurrency(g, QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE "
                                                                "REGLEMENT_ID = :R"),
                                              {{QStringLiteral("R"), reglement.reglement.id}});
    const long long datees = db::ScalarInteger(g, QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES E JOIN "
                                                                 "LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_COMPTABLE_ID = "
                                                                 "E.ENCAISSEMENT_COMPTABLE_ID WHERE L.CREANCE_ID > 970000000 AND "
                                                                 "E.DATE_VALIDATION IS NOT NULL"));
    const Currency realise = db::ScalarCurrency(g, QStringLiteral("SELECT COALESCE(SUM(MONTANT_REALISE), 0) FROM CREANCES WHERE "
                                                                  "CREANCE_ID > 970000000"));
    const Currency caisses = DebitsCaisses(g) - caissesAvant;
    std::printf("year %d/%d: %d mandates for %lld liquidations (%d mandate lines confirmed), settlement %d of %s for %s "
                "liquidated; %d receipts of %s, %lld posted, realised %s, cash accounts debited %s\n",
                v.depenses, v.encaissements, bordereau.nbMandats, liquidees, confirmes, reglement.reglement.numero,
                qPrintable(regle.toString(2)), qPrintable(attendu.toString(2)), enregistres, qPrintable(encaisse.toString(2)),
                datees, qPrintable(realise.toString(2)), qPrintable(caisses.toString(2)));
    const auto casses = db::CheckBooks(g);
    for (const auto& c : casses) std::printf("books: %s — %s\n", qPrintable(c.name), qPrintable(c.details));
    std::printf("books check: %s\n", casses.empty() ? "every total, counter and entry agrees" : "BROKEN");
    const bool ok = liquidees == v.depenses && regle == attendu && enregistres == v.encaissements &&
                    datees == v.encaissements && realise == encaisse && caisses >= encaisse && casses.empty() && regieJuste && validationJuste && brouillons == 0 &&
                    regie.recettes + regie.depenses == 12 * v.operationsParMois;
    if (!ok) std::fprintf(stderr, "the_year_bench: the year's counts or books disagree\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool plein = qEnvironmentVariableIntValue("QOR_ANNEE_BENCH_PLEIN") == 1;
    const Volume annee = plein ? Volume{2000, 5000, 300} : Volume{1000, 2500, 150};
    const Volume moitie{annee.depenses / 2, annee.encaissements / 2, annee.operationsParMois / 2};
    Temps tAnnee, tMoitie;
    QElapsedTimer tout;
    tout.start();
    if (!Annee(annee, tAnnee) || !Annee(moitie, tMoitie)) return 1;
    for (std::size_t i = 0; i < tAnnee.size() && i < tMoitie.size(); ++i) {
        const double a = tAnnee[i].second, m = tMoitie[i].second;
        std::printf("RATIO year-%s %.3f %.3f %.2f\n", tAnnee[i].first.c_str(), a, m, m > 0 ? a / m : 0.0);
    }
    double sa = 0, sm = 0;
    for (const auto& [nom, s] : tAnnee) sa += s;
    for (const auto& [nom, s] : tMoitie) sm += s;
    std::printf("RATIO year-all-stops %.3f %.3f %.2f\n", sa, sm, sm > 0 ? sa / sm : 0.0);
    std::printf("TIME year-bench %.3f\n", Secondes(tout));
    return 0;
}
