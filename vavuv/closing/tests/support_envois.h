#pragma once
// The sets' fixture: the closing's cash office with its receipt and advance accounts, a deposit
// account with bank details, one validated and journalled day holding receipt 1 of three lines (an
// accented payer, a cheque, receivable numbers of 12 and 13 characters), receipt 2 of one line and
// an expense of two lines; the sets read back by dbfread and zipinfo, as another program would.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "platform/dbf/testing/dbfread.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_releves.h"

namespace envois_test {

using namespace releves_test;

using qor::dbf::testing::FichierLu;

// The zip's tables as dbfread reads them (CP1252, strict).
inline std::map<QString, FichierLu> LireJeu(const QString& zip) { return qor::dbf::testing::LireJeu(zip); }

// zipinfo's lines for the entries: "name method".
inline QStringList Entrees(const QString& zip) {
    QProcess p;
    p.start(QStringLiteral("zipinfo"), {QStringLiteral("-l"), zip});
    p.waitForFinished(30000);
    QStringList out;
    for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList c = l.simplified().split(QLatin1Char(' '));
        if (c.size() >= 10 && (c[0].startsWith(QLatin1Char('-')) || c[0].startsWith(QLatin1Char('l')) || c[0].startsWith(QLatin1Char('d'))))
            out << c.last() + QLatin1Char(' ') + c[6];
    }
    return out;
}

inline QString Valeur(const QJsonObject& l, const char* champ) {
    return l.value(QString::fromLatin1(champ)).toVariant().toString();
}

class Envois : public Validation {
  protected:
    QTemporaryDir temp;
    QString dossier;
    long long recu1 = 0, recu2 = 0;

    void SetUp() override {
        ViderPeriodes();
        Validation::SetUp();
        dossier = temp.path() + QStringLiteral("/REGREC/");
        QDir().mkpath(dossier);
        Sql(QStringLiteral("UPDATE REGIES_RECETTES SET COMPTE_VAVUV_RECETTE = '4711' WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("UPDATE REGIES_AVANCES SET COMPTE_VAVUV_AVANCE = '4721' WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET RIB = '30002 00550 0000157845Z 02', BIC = 'CRLYFRPP', "
                           "IBAN = 'FR7630002005500000157845Z02' WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kDepot));
        Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '%1'").arg(kEtab));
        RecevoirAvance(*poste.dm, 100);
        recu1 = recette({{kRepas, "10"}, {kCantine, "20.50"}, {kRepas, "4"}});
        recu2 = recette({{kRepas, "7"}}, kNum);
        Sql(QStringLiteral("UPDATE RECETTES_REGIES SET TIREUR = '%1', NUMERO_CHEQUE = '0012345', BORDEREAU = 'O' WHERE "
                           "OPERATION_VAVUV_ID = %2")
                .arg(QString::fromUtf8("Hélène Bérard-Çà")).arg(recu1));
        // Receivable numbers: 12 characters, 13 ending in "2", 13 ending in "4".
        Sql(QStringLiteral("UPDATE LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                           "SET L.NUMERO_CREANCE = CASE WHEN L.MONTANT = 10 THEN '201800000001' WHEN L.MONTANT = 20.5 THEN "
                           "'2018000000012' ELSE '2018000000014' END WHERE R.OPERATION_VAVUV_ID = %1").arg(recu1));
        depense({{kFourn, "12"}, {kLivres, "3"}});
        valider();
        journal();
    }
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '%1'").arg(kEtab));
        ViderPeriodes();
        Validation::TearDown();
    }
    void journal(qor::TdmMain* dm = nullptr) {
        TdmJournal j(dm ? *dm : *poste.dm, Contexte(), regie());
        j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
    }
    std::unique_ptr<TdmAssistFinPeriode> module(qor::TdmMain* dm = nullptr, const qor::vavuv::TVavuv* r = nullptr) {
        return std::make_unique<TdmAssistFinPeriode>(dm ? *dm : *poste.dm, Contexte(), r ? *r : regie());
    }
    // The side closed as the wizard runs it to its end, its set sent into `vers`.
    TdmAssistFinPeriode::ResultatEnvoi cloturer(int cote, const QString& vers, qor::TdmMain* dm = nullptr,
                                                 const qor::vavuv::TVavuv* r = nullptr) {
        auto m = module(dm, r);
        m->Ouvrir(cote);
        return m->Terminer(vers);
    }
    static long long periode(const char* table, int numero) {
        return Entier(QStringLiteral("SELECT COALESCE(MAX(%1_ID), 0) FROM PERIODES_%2 WHERE VAVUV_ID = %3 AND NUMERO_PERIODE = %4")
                          .arg(QLatin1String(table) == QLatin1String("RECETTES") ? QStringLiteral("PERIODE_RECETTE")
                                                                                  : QStringLiteral("PERIODE_AVANCE"))
                          .arg(QLatin1String(table))
                          .arg(kRegie)
                          .arg(numero));
    }
    static QStringList contenu(const QString& d) {
        return QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QString nom(const char* genre, int numero) {
        return QStringLiteral("%1_%2_R7_18_%3.zip").arg(QLatin1String(genre), kEtab).arg(numero);
    }
};

}  // namespace envois_test
