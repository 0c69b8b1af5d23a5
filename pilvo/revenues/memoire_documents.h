#pragma once
// The mémoire document sent to the client: one group of pages per mémoire, numbered 1/n to n/n, the
// column titles on its first page and "Report" with the amount carried on the next ones, then the
// net amount, the enforceable-title mentions, the signature and the ways of paying. A copy after the
// first (or a duplicate) carries "DUPLICATA Certifié conforme à l'original".
#include <QChar>
#include <QDate>
#include <QString>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::pilvo::revenues {

// What the document prints of the establishment.
struct TIdentiteEtablissement {
    QString id, patronyme, adresse1, adresse2, codePostal, ville, email, siret, chef, libelleComptable, domiciliation,
        rib, iban, bic;
    static TIdentiteEtablissement Lire(db::Connection& c, const QString& etablissementId);
};

struct TOptionsDocument {
    bool papierEntete = false;  // letterhead: no identity block, the page numbers at the foot
    bool duplicata = false;     // a duplicate, or a copy after the first
    int annee = 0;
    QDate dateTravail;
    int decimales = 2;
    bool sepa = true;
    QChar zone = QLatin1Char(' ');
};

// The payment reference: the year's last two digits, "C 500", the number on five digits.
QString ReferenceVirement(int annee, int numero);
// The bank details line: with SEPA the domiciliation, the BIC and the IBAN in nine groups of four.
QString CoordonneesBancaires(const TIdentiteEtablissement& e, bool sepa);

// The checks run before mémoires are printed: the bank details the document prints (IBAN and BIC with
// SEPA, else the account number and domiciliation) and, outside zone "E", the SIRET. Every failing
// check's message, in order; empty when printing may go on.
QStringList ControlesAvantImpression(const TIdentiteEtablissement& e, bool sepa, QChar zone);

// The page set-up the documents sent to a client share (mémoires, rectificatifs): A4 portrait,
// 6.35 mm margins, 9 pt, over `lignes`. On plain paper every page is headed by the establishment's
// name, address, (e-mail,) SIRET and "Page n° x" then `separateur` and the page count; on letterhead
// paper that block is the paper's and the numbering moves to the foot.
struct TMiseEnPageDocument {
    QString titre, nomDocument;
    bool avecEmail = false;
    QString separateur = QStringLiteral("/");
};
std::unique_ptr<report::Report> CreerDocumentClient(db::Dataset& lignes, const TIdentiteEtablissement& etablissement,
                                                    const TOptionsDocument& options, const TMiseEnPageDocument& miseEnPage);

// The report over the rows of TdmMemoires::SelectionnerDocuments (which must outlive it).
std::unique_ptr<report::Report> CreerDocumentsMemoires(db::Dataset& lignes, const TIdentiteEtablissement& etablissement,
                                                       const TOptionsDocument& options);

// What the list of the mémoires awaiting says of the window's choice, under its title.
struct TTitreListeMemoires {
    // The selection kind's text, the chosen search line's text (empty for none), the sort's text and
    // the dates.
    QString selection, recherche, tri;
    QDate du, au;
    // "Une prestation": a mémoire's total is the sum of its printed lines, else its stored total.
    bool parPrestation = false;
    QString Texte() const;
};

// The list of the mémoires not validated over the rows of TdmMemoires::SelectionnerListeMemoires:
// one line per service line, each mémoire's total, then the grand total.
std::unique_ptr<report::Report> CreerListeMemoires(db::Dataset& lignes, const TEntetePage& entete,
                                                   const TTitreListeMemoires& titre, int decimales);

}  // namespace qor::pilvo::revenues
