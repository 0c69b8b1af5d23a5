#pragma once
// The general journal: the numbered, printed record of the validated entries of one establishment,
// one series per kind of values ('G' general, 'I' inactive). Editing gathers every validated entry
// still waiting into a new journal, numbers it and stamps the entries in ONE transaction that stays
// open while the journal is in the preview: it commits only when the print completes and rolls back
// when the preview closes without printing, so a journal exists only once printed. Re-edition prints
// a stored journal again from the base and writes nothing.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/general_journal_report.h"
#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

// What a child node of the journal tree carries: the journal (-1 for the waiting entries) and its total.
struct TNoeudJournal {
    std::int64_t id = -1;
    Currency total;
};

// One child node of the journal tree, in display order.
struct TEntreeArbreJournal {
    QString texte;
    TNoeudJournal noeud;
};

struct TArbreJournaux {
    QString racine;  // "Journaux des valeurs générales" / "... inactives"
    std::vector<TEntreeArbreJournal>
        enfants;  // the waiting node first, then the journals, highest number first
};

// Shows the report in the preview; the report's printingCompleted() says whether it was printed.
using TApercu = std::function<void(report::Report&)>;

enum class TIssueEdition {
    Imprime,         // stored and committed
    NonImprime,      // the preview closed without printing: rolled back
    AucuneEcriture,  // nothing waited: nothing stored
    Refuse,          // read-only profile
    Echec,           // a database error: rolled back, the user was warned
};

struct TResultatEdition {
    TIssueEdition issue = TIssueEdition::Echec;
    std::int64_t journalId = -1;
    int numero = 0;
};

class TdmJournal : public TdmModeleModule {
  public:
    TdmJournal(TdmMain& dm, const SessionContext& etablissement);
    ~TdmJournal() override;

    db::Query& qrJournaux() { return *qrJournaux_; }
    db::Query& qrEcrituresEnAttente() { return *qrEcrituresEnAttente_; }
    db::Query& qrTotalEnAttente() { return *qrTotalEnAttente_; }
    db::Query& qrEcrituresJournal() { return *qrEcrituresJournal_; }
    TdmMain& Main() { return dm_; }
    const SessionContext& Etablissement() const { return session_; }

    // The tree of the kind of values; a read failure is logged and leaves the tree as far as it was built.
    TArbreJournaux ConstruireArbreJournaux(QChar valeurs);
    // Open the queries; a failure is logged and leaves the query closed.
    void VoirListeJournaux(QChar valeurs);
    void VoirListeEcrituresEnAttente(QChar valeurs);
    void VoirListeEcrituresJournal(std::int64_t journalId, QChar valeurs);
    // Sum of the waiting debits, rounded to the year's decimals (0 when the query is closed).
    Currency TotalEnAttente();

    // Inside the caller's transaction: a new journal of the waiting entries, -1 when none waits (or
    // none could be stamped: another user took them). The stored total is the real sum of the
    // stamped lines, whatever `total` was shown. Raises db::DbError (1062 when another user stored
    // the same number meanwhile, 1205 on a lock time-out).
    std::int64_t GenererJournal(QChar valeurs, Currency total);
    int NumeroJournalSuivant(QChar valeurs);
    int NumeroJournal(std::int64_t journalId);
    Currency TotalReport(std::int64_t journalId, QChar valeurs);
    Currency TotalJournaux(QChar valeurs);

    // The whole edition: generate, preview, commit on printing completed, roll back otherwise.
    // Messages to the user go through MessageDlgQOR. Leaves qrEcrituresJournal on the new journal
    // when it was printed.
    TResultatEdition EditerJournal(QChar valeurs, Currency totalAffiche, bool lectureEcriture,
                                   const TEntetePage& entete, const TApercu& apercu);
    // Prints the journal again from the base; writes nothing.
    void ReEditerJournal(std::int64_t journalId, QChar valeurs, const TEntetePage& entete,
                         const TApercu& apercu);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<db::Query> qrJournaux_, qrEcrituresEnAttente_, qrTotalEnAttente_, qrEcrituresJournal_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    void journaliser(char niveau, const QString& texte, const QString& tag) { dm_.Log(niveau, texte, tag); }
    void imprimer(std::int64_t journalId, QChar valeurs, const TEntetePage& entete, const TApercu& apercu,
                  bool* imprime);
};

}  // namespace qor::ledrin::ledger
