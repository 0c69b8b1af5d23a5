#pragma once
// The daily sub-journal of a cash office: the printed record of one validated day. Three sections
// list the day's entry lines by receipt nature, by expense nature and, for the other operations, by
// group (their lines on class-47 accounts), each nature with its day total ("CUMUL JOUR"), what the
// earlier days of the year carried ("REPORT") and what it carries on ("A REPORTER"); the fourth is
// the table of the day's movements by means of payment with its carried-forward, total and balance
// rows. Every amount is computed from the base's amounts, never read back from printed text, and a
// carried-forward amount is the sum of what the same section printed on the earlier days, so a day
// reprinted later prints what it printed the first time (natures and means deactivated since are
// kept: a closed day never changes).
//
// The validation prints the new day through the same module on its own connection, inside its open
// transaction (the day is read before it is committed).
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::closing {

// One day of the cash office. `JOURNEE_ID` is -1 when the caller does not know it (the validation):
// every read goes by the day's number.
struct TJD {
    std::int64_t JOURNEE_ID = -1;
    int NUMERO_JOURNEE = 0;
    QDate DATE_JOURNEE;
};

// A line of a nature section.
struct TLigneSectionJournee {
    std::int64_t ligneEcriture = 0;
    QString libelle, partie;
    int ecriture = 0, ligne = 0;
    std::int64_t nature = 0;  // the receipt or expense nature, or the group
    Currency montant;
};

// A line of the means-of-payment table as read: one movement of one means on one entry line.
struct TMouvementMoyen {
    int ecriture = 0, ligne = 0;
    std::int64_t moyen = 0;
    Currency debit, credit;
    std::int64_t ligneEcriture = 0, autreOperation = 0;
    QString partie;
};

struct TMoyen {
    std::int64_t id = 0;
    QString libelle;
};

// The day summary of the history window: one row per section present on the day.
struct TResumeJournee {
    QString libelle;
    std::optional<Currency> montant1, montant2;
    Currency Montant() const { return montant1.value_or(Currency()) + montant2.value_or(Currency()); }
};

enum TSection { NatRec = 0, NatDep = 1, AutresOpe = 2 };

// The table by means of payment, built from the day's movements: one row per entry line (an
// other-operation line apart), at most three means of payment side by side, the whole table
// repeated for each further three.
class TTableauReport {
  public:
    static constexpr int kColonnesParPage = 3;
    struct Rangee {
        int genre = -1;  // -1 a line, 2 the totals, 3 the balances
        int ecriture = 0, ligne = 0;
        std::int64_t ligneEcriture = 0, autreOperation = 0;
        QString partie;
        std::vector<QString> debits, credits;  // per means of payment; empty when no movement
    };

    TTableauReport(std::vector<TMoyen> moyens, const std::vector<TMouvementMoyen>& mouvements,
                   const std::vector<TMouvementMoyen>& reports, const std::vector<std::pair<std::int64_t, std::pair<Currency, Currency>>>& exAnt);

    const std::vector<TMoyen>& Moyens() const { return moyens_; }
    const std::vector<Rangee>& Rangees() const { return rangees_; }
    // The column pages: the means of payment (their indexes) of each.
    std::vector<std::vector<int>> Pages() const;
    Currency ReportDebit(int m) const { return reportDebit_[m]; }
    Currency ReportCredit(int m) const { return reportCredit_[m]; }
    Currency TotalDebit(int m) const { return totalDebit_[m]; }
    Currency TotalCredit(int m) const { return totalCredit_[m]; }
    Currency Solde(int m) const { return totalDebit_[m] - totalCredit_[m]; }

  private:
    std::vector<TMoyen> moyens_;
    std::vector<Rangee> rangees_;
    std::vector<Currency> reportDebit_, reportCredit_, totalDebit_, totalCredit_;
};

class TdmHistoJourDiv : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // The days that have a sub-journal, highest number first.
    std::vector<TJD> Journees();
    // The day summary (receipts, expenses, other operations, means of payment when present).
    std::vector<TResumeJournee> Resume(int numeroJournee);

    // Reads the day's sections; true when any has something to print. The validation asks it
    // without the carried-forward amounts.
    bool PreparerJournal(const TJD& jour, bool avecReports);
    bool SectionPresente(TSection s) const { return !sections_[s].empty(); }
    bool MoyensPresents() const { return !mouvements_.empty(); }
    const std::vector<TLigneSectionJournee>& Lignes(TSection s) const { return sections_[s]; }
    // The carried-forward amount of a nature (or group) in a section: 0 when it was never printed.
    Currency Report(TSection s, std::int64_t nature) const;

    // The printed sub-journal of the day (read now, with its carried-forward amounts); null when
    // the day has nothing to print.
    std::unique_ptr<report::Report> Document(const TJD& jour);
    // Prints the day in the preview; true when printing completed (message 596 on a failure).
    using TApercu = std::function<void(report::Report&)>;
    bool Imprimer(const TJD& jour, const TApercu& apercu);

  private:
    std::vector<TResumeJournee> resumer(int numeroJournee);
    std::array<std::vector<TLigneSectionJournee>, 3> sections_;
    std::array<std::vector<std::pair<std::int64_t, Currency>>, 3> reports_;
    std::vector<TMoyen> moyens_;
    std::vector<TMouvementMoyen> mouvements_, reportsMoyens_;
    std::vector<std::pair<std::int64_t, std::pair<Currency, Currency>>> exAnt_;

    std::vector<TLigneSectionJournee> lireSection(TSection s, int numero, bool anterieurs);
    std::vector<TMouvementMoyen> lireMouvements(int numero, bool anterieurs);
};

}  // namespace qor::vavuv::closing
