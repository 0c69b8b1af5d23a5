#pragma once
// A cash office's general journal: the numbered editions of the entries of its validated days.
// "Editer" gathers every validated operation that no journal holds yet into a new journal, numbered
// after the last one, in ONE transaction kept open while the journal is in the preview: it commits
// only when the print completes and rolls back otherwise, so a journal exists only once printed. Its
// total is the sum of the debits of the lines it attached, summed inside that transaction (a day
// validated meanwhile on another workstation is counted if, and only if, it was attached). A
// re-edition prints a stored journal again and writes nothing. The lines of every journal can be
// listed by selection and extracted as XML or dBase IV.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::closing {

struct TJournalEdite {
    std::int64_t id = 0;
    int numero = 0;
    QDateTime dateEdition;
    Currency total;
};

// One entry line as the journal shows it.
struct TLigneJournal {
    int numeroJournal = 0;  // 0 while it waits for its journal
    int ecriture = 0, ligne = 0;
    QDateTime date;
    QString compte, intitule;  // the account's number and its nomenclature label (empty without one)
    QString fournisseur, natureDepense, natureRecette, tireur, groupe;
    std::optional<Currency> debit, credit;
    // The line's text: the supplier on an expense's debit, else the indented expense nature; the
    // receipt nature indented on a receipt's debit, else the payer; otherwise the group's label.
    QString Texte(int retrait) const;
};

// Which lines: those of every journal, those waiting for one, those of one journal.
enum class TLignes { Journalisees, EnAttente, Journal };

// The list's selections (by journal, entry, account on either side, amount).
enum class TSelection { Tout = 0, Journal, Ecriture, CompteDebit, CompteCredit, Compte, Montant };

// Shows the report in the preview; the report's printingCompleted() says whether it was printed.
using TApercu = std::function<void(report::Report&)>;

enum class TIssueEdition {
    Imprime,           // stored and committed
    NonImprime,        // the preview closed without printing: rolled back
    AucuneOperation,   // nothing waited (another user edited it): nothing stored
    DateEdition,       // a journal was edited after the working date (586)
    Refuse,            // read-only access
};

struct TResultatEdition {
    TIssueEdition issue = TIssueEdition::AucuneOperation;
    std::int64_t journalId = 0;
    int numero = 0;
    Currency total;
};

class TdmJournal : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // The edited journals, highest number first.
    std::vector<TJournalEdite> Journaux();
    std::vector<TLigneJournal> Lignes(TLignes quelles, std::int64_t journalId = 0);
    // The lines of every journal filtered by the selection (`valeur`: the journal, entry or
    // account id, or the amount), by journal, entry and line.
    std::vector<TLigneJournal> Liste(TSelection selection, const QVariant& valeur = QVariant());
    // The accounts a selection by account offers ("number - label", the account's id), in number
    // order: those with lines in a journal on the debit side (CompteDebit), on the credit side
    // (CompteCredit) or on either (Compte).
    std::vector<std::pair<QString, std::int64_t>> ComptesSelection(TSelection selection);

    // True when no journal of the cash office was edited after the working date.
    bool ControlerDateEdition();
    bool ExisteOperationsAJournaliser();
    int GetNumeroJournalSuivant();
    // The carried-forward amount of journal `numero`: the totals of the journals numbered below it.
    Currency GetReport(int numero);

    // The whole edition (messages 586 and the other user's edition shown to the user).
    TResultatEdition Editer(bool lectureEcriture, const TApercu& apercu);
    // Prints journal `journalId` again from the base; writes nothing. False (message 612) when it
    // has no line.
    bool ReEditer(std::int64_t journalId, const TApercu& apercu);
    // The printed journal of `numero` over these lines, `report` carried forward.
    std::unique_ptr<report::Report> Document(int numero, const std::vector<TLigneJournal>& lignes, Currency report);

    // The list's extractions; each writes the whole file or nothing (ExtractionError, DbfError).
    void ExtraireXml(const QString& fichier, const std::vector<TLigneJournal>& lignes);
    void ExtraireDbf(const QString& fichier, const std::vector<TLigneJournal>& lignes);

    // Testing: runs inside the edition's transaction, after the cash office is locked and before
    // the waiting operations are read.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    std::function<void()> avantEcriture_;
    std::vector<TLigneJournal> lire(const QString& condition, const db::NamedValues& valeurs);
};

}  // namespace qor::vavuv::closing
