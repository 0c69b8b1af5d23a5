/*
 * Builds the prepared rows and settings of a slip in memory, so that the mandating documents can
 * be laid out without a database, and checks what was printed. A test fills a table made with
 * ColonnesMandats by calling Ajouter once for each liquidation line, then lays it out with
 * Parametres. The result is checked either as text read back from the PDF or as a dump compared
 * with a reference file. The row written by Ajouter and the column list must keep the same order.
 */
#pragma once
// The slip's prepared rows as the mandating module hands them to the printed document, built in
// memory, and the checks of a printed document (reference dumps in tests/data, pdftotext).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "db/testing/printers.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/data_source.h"

namespace mandating_test {

// Cells are matched to these names by position: a column added, removed or moved here needs the
// same change in the row that Ajouter builds.
inline QStringList ColonnesMandats() {
    return {"NO_BORDEREAU", "NO_MANDAT", "DATE_EDITION", "SERVICE_ID", "CODE", "INTITULE_SERVICE", "COMPTE_ID",
            "COMPTE", "INTITULE_COMPTE", "TIERS", "DOMICILIATION", "RIB", "FOURNISSEUR", "MONTANT", "NB_PIECES",
            "REFERENCE", "COMMENTAIRE", "TOTAL_REJETS", "TOTAL_NB_PIECES_REJETS", "TOTAL_ANTERIEURS",
            "TOTAL_NB_PIECES_ANTERIEURS", "ORIGINE", "NO_LIQUIDATION", "MODE_PAIEMENT", "SEPA", "BIC", "IBAN",
            "NO_FACTURE", "DEMATERIALISE"};
}

// One liquidation line of a mandate; the fields a test changes are named.
struct Ligne {
    int mandat = 1;
    int liquidation = 1;
    QString code = QStringLiteral("AP");
    QString compte = QStringLiteral("6068");
    QString fournisseur = QStringLiteral("PAPETERIE DU CENTRE");
    QString tiers;
    QString montant = QStringLiteral("100.00");
    int pieces = 1;
    QString origine = QStringLiteral("I");
    QString sepa = QStringLiteral("N");
    QString rib = QStringLiteral("30004008200001234567814");
    QString iban = QStringLiteral("FR7630004008200001234567814");
    int mode = 1;
    QString facture;
    QString demat = QStringLiteral("N");
    QString reference = QStringLiteral("Fournitures");
};

// The text must be a valid amount such as "150.00", since the parsed result is dereferenced at
// once.
inline qor::Currency M(const char* s) { return *qor::Currency::parse(QString::fromLatin1(s)); }

// The earlier total and the rejections belong to the slip but are repeated on each row, as are the
// slip number and the date; rows of one slip should therefore be given the same values.
inline void Ajouter(qor::report::TableDataSource& t, const Ligne& l, int bordereau = 3,
                    const QDate& edition = QDate(2024, 3, 15), const char* anterieurs = "1000.00",
                    const char* rejets = "150.00") {
    // Two services exist here: "AP" gives 11 and another code gives 12 with the "Vie scolaire"
    // title.
    const int serviceId = l.code == QLatin1String("AP") ? 11 : 12;
    const int compteId = l.compte.toInt();
    // An invalid date, an empty payee and an empty invoice number become null cells, which is how
    // a test asks for a slip not yet printed or a line without payee or invoice.
    t.addRow({bordereau, l.mandat, edition.isValid() ? QVariant(edition) : QVariant(), serviceId, l.code,
              l.code == QLatin1String("AP") ? QStringLiteral("Activités pédagogiques") : QStringLiteral("Vie scolaire"),
              compteId, l.compte, QStringLiteral("Fournitures"), l.tiers.isEmpty() ? QVariant() : QVariant(l.tiers),
              QStringLiteral("BNP PARIS"), l.rib, l.fournisseur, QVariant::fromValue(*qor::Currency::parse(l.montant)),
              l.pieces, l.reference, QStringLiteral("Commentaire %1").arg(l.liquidation),
              QVariant::fromValue(M(rejets)), 0, QVariant::fromValue(M(anterieurs)), 4, l.origine, l.liquidation,
              l.mode, l.sepa, QStringLiteral("BNPAFRPPXXX"), l.iban, l.facture.isEmpty() ? QVariant() : QVariant(l.facture),
              l.demat});
}

inline qor::pilvo::mandating::TParametresMandatement Parametres() {
    qor::pilvo::mandating::TParametresMandatement p;
    auto& e = p.etablissement;
    e.ministere = QStringLiteral("EDUCATION NATIONALE");
    e.academie = QStringLiteral("Paris");
    e.code = QStringLiteral("0750001A");
    e.nom = QStringLiteral("LYCEE CONDORCET");
    e.adresse1 = QStringLiteral("8 rue du Havre");
    e.codePostal = QStringLiteral("75009");
    e.ville = QStringLiteral("PARIS");
    e.typeCollectivite = QStringLiteral("REGION");
    e.collectivite = QStringLiteral("ILE DE FRANCE");
    e.ordonnateur = QStringLiteral("M. DUPONT");
    e.comptable = QStringLiteral("Mme MARTIN");
    p.exercice = 2024;
    p.exerciceCourant = true;
    p.dateTravail = QDate(2024, 3, 15);
    return p;
}

// `pdftotext -layout` of a PDF, one string per page.
inline QStringList PdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that could not be started ends here too. The failure is not fatal and the list
    // comes back empty, so callers assert the page count before they index.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends each page with a form feed, so two pages split into three strings; the blank
    // tail is dropped, and a blank last page with it.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Compares a dump with pilvo/expenses/mandating/tests/data/<name>.txt; QOR_UPDATE_REFERENCES=1
// rewrites it. Empty when they agree, else the first line that differs.
inline QString CompareWithReference(const QString& name, const QString& dump) {
    const QByteArray root = qgetenv("QOR_SOURCE_DIR");
    if (root.isEmpty()) return QStringLiteral("QOR_SOURCE_DIR is not set (ctest sets it)");
    const QString path = QString::fromLocal8Bit(root) + QStringLiteral("/pilvo/expenses/mandating/tests/data/") + name +
                         QStringLiteral(".txt");
    // Nothing is compared in this mode: the new dump becomes the reference.
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + path;
        out.write(dump.toUtf8());
        return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("missing reference ") + path;
    const QStringList want = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = dump.split(QLatin1Char('\n'));
    // Runs to the longer of the two, a missing line reading as empty: an extra line with text is
    // reported, a final line break alone is not.
    for (int i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want.at(i) : QString();
        const QString g = i < got.size() ? got.at(i) : QString();
        if (w != g) return QStringLiteral("line %1: want [%2] got [%3]").arg(i + 1).arg(w, g);
    }
    return {};
}

}  // namespace mandating_test
