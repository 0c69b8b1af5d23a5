#include "support_ledger_ui.h"

#include <QProcess>

#include "db/testing/test_database.h"
#include "framework/globals.h"
// The ledger data modules' fixtures (establishments, accounts, year settings) serve these tests too.
#include "ledrin/ledger/tests/support_ledger.cpp"

namespace ledger_ui_test {

QApplication& App() {
    static int argc = 1;
    static char name[] = "ledger_ui_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt tears its own globals down at exit, before static objects would go.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

Programme::Programme() {
    App();
    ledger_test::PreparerExercice();
    ledger_test::CreerEtablissements();
    ledger_test::Sql("INSERT IGNORE INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris')");
    ledger_test::Sql(
        "UPDATE ETABLISSEMENTS SET ACADEMIE_ID = '01', VILLE = 'LYON' WHERE ETABLISSEMENT_ID = '0750001A'");
    ledger_test::ViderComptabilite();
    ledger_test::Sql("DELETE FROM OPERATIONS_BUDGETAIRES");
    ledger_test::CreerComptes(ledger_test::Agence());
    dm_ = std::make_unique<qor::TdmMain>();
    qor::SetDmMain(dm_.get());
    dm_->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    session_ = std::make_unique<qor::TEtablissement>();
    qor::EtablissementCourant = session_.get();
    session_->Load(QStringLiteral("0750001A"));
}

std::vector<QTimer*>& MinuteriesEnAttente() {
    static std::vector<QTimer*> minuteries;
    return minuteries;
}

Programme::~Programme() {
    for (QTimer* t : MinuteriesEnAttente()) {
        ADD_FAILURE() << "une fenêtre attendue ne s'est pas ouverte";
        delete t;
    }
    MinuteriesEnAttente().clear();
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}

QString TextePdf(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The PDF's typographic ligatures ("ﬀ", "ﬁ") read as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

}  // namespace ledger_ui_test
