#pragma once
// What an entry's code (ECRCOD) decides, and the small rules that turn a set's raw values into what
// an automatic entry stores: the document numbers that pair a correction with what it corrects, the
// bank account reduced to its letters and digits, the code of the entry that carries an invoice.
#include <QString>
#include <optional>

namespace qor::ledrin::budget_exchange {

struct CodeEcriture {
    QString code;     // "MD"...
    QString libelle;  // the "Origine" column of the check report
    QString groupe;   // the text of its group total
    bool recette;     // revenue side (services of use "R"), else expense (use "D")
};

// The code's row; nullptr for a code outside the table.
const CodeEcriture* TrouverCode(const QString& code);
// "R" for a revenue code, "D" for any other (unknown codes included).
QString UtilisationService(const QString& code);

// The entry's own document number: for RV, AR, AM and AE the number written in characters 21 to 24
// of the reference (1-based, spaces skipped); for RC, RM and RE the order number; for every other
// code the file's number. Empty when there is no number.
std::optional<long long> NumeroDocument(const QString& code, const QString& refecrit, const QString& nord,
                                        std::optional<long long> fanum);
// The number of the document it corrects: for AR, AM and AE the file's origin number, or the order
// number when the file gives none; for every other code the file's origin number.
std::optional<long long> NumeroOrigine(const QString& code, const QString& nord, std::optional<long long> fantnum);

// A bank account as stored: letters and digits only.
QString LettresEtChiffres(const QString& texte);

// The code of the entry carrying an invoice for services: "M" → RM; "R" (rectifying) → RM when its
// amount is above zero, AM otherwise.
QString CodePorteurMemoire(const QString& nature, bool montantPositif);
// The code of the entry carrying an external revenue: the invoice itself (credit-note number 0) → RE,
// a credit note → AE.
QString CodePorteurRecetteExterne(long long avoir);

}  // namespace qor::ledrin::budget_exchange
