#pragma once
// What the direct debits' tests share: a workstation on the test base with its log captured, and a
// small agency that collects school fees by direct debit: agency 0750001A and college 0750002B, each
// with its deposit account (ICS FR72ZZZ123456 and FR19ZZZ654321) held at the Banque de France, the
// accounts of the runs (direct debits 5117, advances 4191, refunds 4664, payments 5159, services'
// treasury 5150 "TRSRV", school fees 4112 "FRSCO", link 1851), pupil qualities 2, 3 and 9 and the
// default income category 1. Each test empties the direct debits' rows first (Vider).
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "platform/report/report.h"

namespace debits_test {

using ledrin_test::LigneLog;
using ledrin_test::Poste;
using ledrin_test::Sql;
using ledrin_test::Entier;
using ledrin_test::Texte;
using ledrin_test::Lignes;

qor::SessionContext Agence();
qor::SessionContext College();
// The base above (made once), emptied of every direct-debit row, receipt, payment and entry.
void PreparerBase();
long long Compte(const QString& etablissement, const QString& numero);

// A debtor of the college with its current mandate (state "A" signed on 2017-09-01 when `rum` is not
// empty, else none), and its pupils' numbers; returns the debtor id.
struct Debiteur {
    explicit Debiteur(QString n, QString r = QString()) : nom(std::move(n)), rum(std::move(r)) {}
    QString nom, prenom = QStringLiteral("Jean");
    QString rum;
    QString iban = QStringLiteral("FR7630001007941234567890185"), bic = QStringLiteral("BDFEFRPPCCT");
    QString titulaire;
    QString ok = QStringLiteral("O");
    QString etablissement = QStringLiteral("0750002B");
    QDate utilisation;  // the mandate's last use
    QString origine = QStringLiteral("S");
    QString avancesExAnt = QStringLiteral("0"), verse = QStringLiteral("0");
    QDate debut = QDate(2017, 9, 1);
};
long long AjouterDebiteur(const Debiteur& d);
// A pupil of the debtor.
void AjouterEleve(long long debiteur, const QString& numero, const QString& qualite, int categorie = 1,
                  const QString& etablissement = QStringLiteral("0750002B"));
void AjouterTarif(const QString& etablissement, const QString& qualite, int categorie, const QString& montant,
                  const QString& autoFlag = QStringLiteral("N"));
// A due date; `trimestre` 0 for an advance one.
long long AjouterEcheance(const QString& etablissement, const QDate& reglement, int trimestre = 0);
// A school-fee receivable of a pupil: its current version on 4112 for `montant`, `realise` collected.
long long AjouterCreance(const QString& numeroEleve, const QDate& date, const QString& montant,
                         const QString& realise = QStringLiteral("0"), int trimestre = 1);

// The pages of a print as `pdftotext -layout` reads them (a GUI application made first when none).
QStringList PagesPdf(qor::report::Report& etat);

}  // namespace debits_test
