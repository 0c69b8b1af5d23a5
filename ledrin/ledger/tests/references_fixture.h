#pragma once
// Shared by the tests of the references and of their windows: a main data module on the test
// binary's own base with the current establishment and year set, the payment rows that make a mode
// used, and the printed documents' checks (text dump against a reference kept in tests/data, and
// pdftotext on the PDF).
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "db/testing/test_database.h"
#include "framework/session_context.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"


namespace qor::testing {

// The agency 0750001A (académie "Paris") with its postal account "CCP LYCEE CONDORCET", and 0750002B.
inline void SeedEstablishments() {
    auto c = TestDatabase::Instance().ConnectApp();
    c->Execute(QStringLiteral("INSERT IGNORE INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'Paris')"));
    c->Execute(QStringLiteral(
        "INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, PATRONYME, "
        "VILLE, "
        "COMPTA_GENE) VALUES ('0750001A', 1, '0750001A', '01', 'LYCEE CONDORCET', 'PARIS', 'O'), "
        "('0750002B', 2, '0750001A', '01', 'COLLEGE BALZAC', 'PARIS', 'O')"));
    c->Execute(QStringLiteral(
        "INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE) VALUES "
        "(1, '0750001A', 'CCP LYCEE CONDORCET')"));
    c->Execute(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID, CCP_ID) VALUES ('0750001A', 1)"));
}

// The program's state as the references see it: a connected main data module, the current
// establishment, the year and the working date.
struct ProgramState {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    TEtablissement etablissement;

    explicit ProgramState(const QString& etablissementId = QStringLiteral("0750001A")) {
        dm->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
        dm->OpenConnection(TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
        etablissement.Load(etablissementId);
        EtablissementCourant = &etablissement;
        AnneeExercice = 2024;
        DateTravail = QDate(2024, 3, 15);
        NbDecimales = 2;
        NomenclatureReference = false;
        CodeMetropole = QLatin1Char(' ');
    }
    // The context a reference module is built with: the same establishment and year.
    SessionContext Context() const {
        SessionContext s = SessionContext::ForEstablishment(etablissement.ETABLISSEMENT_ID, etablissement.AGENCE_ID,
                                                            etablissement.TYPE_STRUCTURE);
        s.anneeExercice = 2024;
        s.dateTravail = QDate(2024, 3, 15);
        s.nbDecimales = 2;
        s.nomenclatureReference = false;
        s.codeMetropole = QLatin1Char(' ');
        return s;
    }
    ~ProgramState() {
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
    }
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};

// Empties the payments and the modes users created; the suite's own modes (1 to 5) stay.
inline void ResetPaymentModes() {
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM LIGNES_PAIEMENTS"));
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM PAIEMENTS_MANUELS"));
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM MODES_PAIEMENTS WHERE STANDARD = 'N'"));
}

inline void AddPaymentMode(int code, const QString& libelle, int surPlace = 1, int externe = 4) {
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, "
                             "CLASSEMENT_EXTERNE, STANDARD) VALUES (:c, :l, :p, :e, 'N')"),
              {{QStringLiteral("c"), code},
               {QStringLiteral("l"), libelle},
               {QStringLiteral("p"), surPlace},
               {QStringLiteral("e"), externe}});
}

// A payment line carrying the mode: validated or not, settled or not, deferred or not, with a bank
// account or not.
inline void AddPaymentLine(int id, int mode, bool valide, bool regle, bool differe, const QString& rib) {
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, MODE_PAIEMENT_ID, DATE_VALIDATION, "
                       "REGLEMENT_ID, DIFFERER, REGLEMENT, RIB, MONTANT) VALUES (:id, :m, :d, :r, :diff, "
                       ":regl, :rib, 10)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("m"), mode},
         {QStringLiteral("d"), valide ? db::Value(QDate(2024, 2, 1)) : db::Value()},
         {QStringLiteral("r"), regle ? db::Value(77) : db::Value()},
         {QStringLiteral("diff"), differe ? QStringLiteral("O") : QStringLiteral("N")},
         {QStringLiteral("regl"), regle ? QStringLiteral("O") : QStringLiteral("N")},
         {QStringLiteral("rib"), rib.isNull() ? db::Value() : db::Value(rib)}});
}

// `pdftotext -layout` of a PDF, one string per page.
inline QStringList PdfPages(const QString& pdfPath) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Compares a text dump with ledrin/ledger/tests/data/<name>.txt; QOR_UPDATE_REFERENCES=1 rewrites
// the reference. Empty when they agree, else the first line that differs.
inline QString CompareWithReference(const QString& name, const QString& dump) {
    const QByteArray root = qgetenv("QOR_SOURCE_DIR");
    if (root.isEmpty()) return QStringLiteral("QOR_SOURCE_DIR is not set (ctest sets it)");
    const QString path = QString::fromLocal8Bit(root) + QStringLiteral("/ledrin/ledger/tests/data/") +
                         name + QStringLiteral(".txt");
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        out.write(dump.toUtf8());
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("no reference %1 (run with QOR_UPDATE_REFERENCES=1 to create it)").arg(path);
    const QStringList want = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = dump.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return QStringLiteral("line %1: expected «%2», got «%3»")
                .arg(i + 1)
                .arg(want.value(i), got.value(i));
    }
    return {};
}

}  // namespace qor::testing
