#pragma once
// Everything that moved one cash-office account since the year opened: the carry-forward from the
// previous year, the receipts, expenses and other operations still pending, and the entries of the
// validated days (waiting for their general journal or in one), each with its counterpart account and
// the running debit or credit balance, then the new balance. Every figure is computed from amounts
// (never read back from text) and every date is kept whole. Nothing is written.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::expenses {

// An account offered by the choice: "<number> <label>".
struct Tcompte {
    std::int64_t VAVUV_COMPTE_ID = 0;
    QString NUMERO, LIBELLE;
    QString Texte() const { return NUMERO + QLatin1Char(' ') + LIBELLE; }
};

// The states of a row, in the order they are listed.
inline const QString kRecetteSaisie = QStringLiteral("Recette saisie");
inline const QString kDepenseSaisie = QStringLiteral("Dépense saisie");
inline const QString kOpDiverses = QStringLiteral("Op. diverses");
inline const QString kValidee = QStringLiteral("Validée");
inline const QString kJournalGeneral = QStringLiteral("Journal général");

struct TLigneOperationCompte {
    QDate date;
    QString numero, ligne, reference, contrepartie, etat;
    Currency debit, credit, soldeDebiteur, soldeCrediteur;
};

class TdmVisuOperationsCompte : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // The moved accounts of the cash office, by number.
    std::vector<Tcompte> ChargerComptes();
    // The rows for the account: the carry-forward first ("REPORT ex. ant."), the last "SOLDE".
    std::vector<TLigneOperationCompte> ChargerOperations(std::int64_t compte);
    // 'D': debit less credit, 'C': credit less debit, each floored at 0; any other side 0.
    static Currency CalculerSolde(QChar cote, Currency credit, Currency debit);
    // "Operations detaillees d'un compte"; EQorError when only the carry-forward is there.
    std::unique_ptr<report::Report> Document(const Tcompte& compte, const std::vector<TLigneOperationCompte>& lignes);
};

}  // namespace qor::vavuv::expenses
