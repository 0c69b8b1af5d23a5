#pragma once
// What the journal, card and list tests share: a GUI application for the printed documents, validated
// entries written straight into the base, the headless preview, and the text of a PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

#include "ledrin/ledger/general_journal.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "support_ledger.h"

namespace journal_test {

class GuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!QGuiApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "journal_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// Empties the journals and cards, then the entries and accounts.
inline void ViderJournaux() {
    ledger_test::Sql("UPDATE LIGNES_ECRITURES SET FICHE_DE_COMPTE_ID = NULL");
    ledger_test::Sql("DELETE FROM FICHES_DE_COMPTE");
    ledger_test::Sql("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = NULL");
    ledger_test::ViderComptabilite();
    ledger_test::Sql("DELETE FROM JOURNAUX_GENERAUX");
}

// One line of an entry: account number, debit (>0) or credit (<0) in cents, reference.
struct L {
    QString compte;
    long long centimes;
    QString reference = QStringLiteral("REF");
};

// A validated entry (number `numero`, validated on `date`) of the agency; returns its identifier.
inline long long Ecriture(int numero, const std::vector<L>& lignes, QChar valeurs = QLatin1Char('G'),
                          QDate date = QDate(2018, 3, 1), const QString& origine = QStringLiteral("OC")) {
    static long long prochain = 800000;
    const long long id = ++prochain;
    ledger_test::Sql(
        QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, "
                       "NUMERO_ECRITURE, DATE_VALIDATION, ORIGINE) VALUES (%1, '0750001A', '%2', 0, %3, "
                       "'%4', '%5')")
            .arg(id)
            .arg(valeurs)
            .arg(numero)
            .arg(date.toString(Qt::ISODate), origine));
    int n = 0;
    for (const L& l : lignes) {
        ++n;
        const QString montant = QString::number(std::llabs(l.centimes) / 100.0, 'f', 2);
        ledger_test::Sql(
            QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                           "NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) VALUES (%1, %2, %3, %4, '%5', %6, %7)")
                .arg(id * 100 + n)
                .arg(id)
                .arg(ledger_test::Compte(ledger_test::Agence(), l.compte))
                .arg(n)
                .arg(l.reference, l.centimes > 0 ? montant : QStringLiteral("NULL"),
                     l.centimes < 0 ? montant : QStringLiteral("NULL")));
    }
    return id;
}

// The preview of the tests: the document goes to `dossier`, printed (PDF) or closed without printing.
inline qor::ledrin::ledger::TApercu Apercu(const QString& dossier, bool imprimer, std::vector<QString>* pdfs = nullptr) {
    return [=](qor::report::Report& r) {
        const auto doc = r.render();
        const QString pdf = qor::report::runHeadless(r, *doc, {dossier, imprimer});
        if (pdfs && !pdf.isEmpty()) pdfs->push_back(pdf);
    };
}

// The PDF's text as pdftotext lays it out, blanks collapsed.
inline QString TextePdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

}  // namespace journal_test
