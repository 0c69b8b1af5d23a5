// The parameter dialogs' costs a user feels: one keystroke in an account combo of 5 000 accounts
// (the prefix search, the selection and its queued repetition), one password check (the hash a
// login and the application parameters compute), and on the test base the agency dialog of an
// agency keeping 2 000 establishments on its Treasury account: opened, then saved with a new RIB
// (every establishment moves to the new account). Run through scripts/bench.
//   Prints TIME parameters-agency-<step> <s>; fails when the save does not move them all.
#include <QApplication>
#include <QComboBox>
#include <cstdio>

#include "bench/bench_support.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "ledrin/parameters/ui/agency_dialog.h"
#include "framework/ui/search_combo.h"
#include "ledrin/shell/ledrin_program.h"

namespace {

constexpr int kEtablissements = 2000;

void preparer(qor::db::Connection& c) {
    const char* const sql[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 2018, 2)",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES (1, 'COMMUNE', 'PARIS')",
        "INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE) VALUES (1, 'DRFIP PARIS')",
        "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, TITULAIRE) VALUES "
        "(1, '0750001A', '30001 00794 12345678901 85', 'T', 1, 'AGENT COMPTABLE')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, PATRONYME_ABREGE, CHEF_ETABLISSEMENT, "
        "COMPTA_GENE, TYPE_STRUCTURE, COMPTE_DEPOT_ID, COLLECTIVITE_ID) VALUES ('0750001A', 1, '0750001A', 'LYCEE AGENCE', "
        "'AGENCE', 'M. MARTIN', 'O', 2, 1, 1)",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, "
        "COMPTE_DEPOT_ID) SELECT CONCAT('07', LPAD(seq, 5, '0'), 'X'), 1 + seq, '0750001A', CONCAT('COLLEGE ', seq), 'O', 1, "
        "1 FROM seq_1_to_2000",
        // 5 000 class-5 accounts of the agency for the slip combos.
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) SELECT 100000 + seq, '0750001A', "
        "CONCAT('5', LPAD(seq, 5, '0')), CONCAT('COMPTE ', seq) FROM seq_1_to_5000",
        "INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, COMPTE_CG_ID) "
        "VALUES (1, 1, 'BANC', 10, 100001)",
    };
    for (const char* s : sql) c.Execute(QString::fromLatin1(s));
}

// The agency dialog opened, then saved with a new RIB; false when an establishment stayed behind.
bool dialogueAgence() {
    using namespace qor;
    auto& tdb = testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, preparer);
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SetDmMain(&dm);
    ScriptedMessageDialog boite;
    ScopedMessageDialog installee{boite};
    SessionContext ctx = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 2);
    ctx.anneeExercice = 2018;
    CodeMetropole = QLatin1Char(' ');
    QElapsedTimer t;
    t.start();
    auto d = std::make_unique<ledrin::parameters::TfrmParamAgence>(dm, ctx, fmReadWrite);
    std::printf("TIME parameters-agency-open-%d %.3f\n", kEtablissements, bench::Secondes(t));
    // The dialog keeps the identifier as the user typed it or without its spaces: the count ignores them.
    d->medRibTresor->setText(QStringLiteral("30002 00550 00000157845 52"));
    t.restart();
    const bool ok = d->ControlerSaisie() && d->ValiderSaisie();
    std::printf("TIME parameters-agency-save-%d %.3f\n", kEtablissements, bench::Secondes(t));
    const long long restes = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = 1"));
    const long long deplaces = db::ScalarInteger(
        *admin, QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                               "E.COMPTE_DEPOT_ID WHERE REPLACE(D.RIB, ' ', '') = '30002005500000015784552'"));
    std::printf("parameters-agency: saved %d, %lld establishments moved, %lld left on the old account\n", ok ? 1 : 0,
                deplaces, restes);
    if (!boite.Messages().empty()) std::printf("  message: %s\n", boite.Last().text.toUtf8().constData());
    d.reset();
    SetDmMain(nullptr);
    return ok && restes == 0 && deplaces == kEtablissements + 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QComboBox combo;
    qor::BrancherRechercheCombo(&combo);
    for (int i = 0; i < 5000; ++i)
        combo.addItem(QStringLiteral("%1 - Compte %2").arg(510000 + i).arg(i), QVariant::fromValue<qlonglong>(i));
    // The worst case: the text found last, then a text found nowhere.
    const double trouve = qor::bench::Meilleur([&] {
        qor::AppliquerRechercheCombo(&combo, QStringLiteral("514999"));
        QApplication::processEvents();
    });
    const double absent = qor::bench::Meilleur([&] {
        qor::AppliquerRechercheCombo(&combo, QStringLiteral("6"));
        QApplication::processEvents();
    });
    std::printf("prefix keystroke, 5000 items, last item: %.2f ms\n", trouve * 1000);
    std::printf("prefix keystroke, 5000 items, no item: %.2f ms\n", absent * 1000);

    const QString stocke = qor::HashPassword(QStringLiteral("Dix0Carac!"));
    const double verif = qor::bench::Meilleur([&] { (void)qor::CheckPassword(QStringLiteral("dix0carac!"), stocke); });
    std::printf("one password check: %.1f ms\n", verif * 1000);

    qor::setCurrentProgram(qor::ledrin::Program());
    return dialogueAgence() ? 0 : 1;
}
