#pragma once
// The texts of the official documents of a cash office: decisions, letters and reports in the
// administration's own wording, one section per document (the accreditation has two: the régisseur's
// and the deputy's). The texts are built from what one authorisation prints, read whole beforehand, so
// that a document prints the same lines whatever the window does; the report lays each section out on
// pages of its own, numbered from 1.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text/currency.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::cash_office_rights {

// What one authorisation's documents print. The accountant is the current establishment's (the one
// chosen at login), not the authorisation's.
struct DonneesDocuments {
    QString type, objet;
    QString patronyme, adresse1, adresse2, codePostal, ville, chef;
    QString comptable, libelleComptable;
    // The accounting agency of the establishment: its accountant accredits the cashier.
    QString nomAgence;
    int duree = 365;
    QDate dateHabilitation, dateMutation, dateCloture;
    bool avecCompteDepot = false;
    Currency depotMax, caution, indemnite, encaisseMax, avance;
    QString regisseur, suppleant, precedent;
    // The authorisation's deposit account (accreditation) and the holder of the establishment's own
    // deposit account (Treasury request).
    QString teneurDepot, ccpTresor, libelleDepot, rib, bic, iban;
    QString teneurEtablissement;
    bool compte5151 = false;
    // The usable natures and how many accounts of the establishment they could have covered.
    QStringList naturesRecettes;
    int comptesRecettes = 0;
    std::vector<std::pair<QString, Currency>> naturesDepenses;
    int comptesDepenses = 0;
};

// One printed section: its document number, its title lines and its body lines, in order (an empty
// line is an empty string).
struct SectionDocument {
    int document = 0;
    QStringList titre, lignes;
};

// "de recettes", "d'avances" or "de recettes et d'avances".
QString PhraseType(const QString& type);
// The sections of the documents chosen, in their printing order (creation decision, Treasury
// request, appointment, accreditations, surety, change of cashier, end of office, discharge). The
// creation decision printed is the one of the authorisation's type; the deputy's accreditation only
// with a deputy. `sepa`: the accreditation gives the BIC and its IBAN in groups of four in place of
// the RIB; `zone` "E": the RIB as stored, otherwise in its bank, branch, account and key groups.
std::vector<SectionDocument> SectionsDocuments(const DonneesDocuments& d, const std::vector<int>& documents,
                                               const QDate& dateTravail, bool sepa, QChar zone = QChar());
// The report of those sections: each starts a new page numbered 1 under the establishment's address
// block and its title.
std::unique_ptr<report::Report> RapportDocuments(const DonneesDocuments& d, const std::vector<SectionDocument>& sections);

}  // namespace qor::ledrin::cash_office_rights
