#pragma once
// The numbered message catalogue: most messages the programs show or log are named by a number; the
// record's kind decides whether it is shown (and with which icon and buttons) or logged (and at
// which level). The service below is owned by the main data module, which forwards its GetMessage,
// GetMessageTexte, GetLog and GererErreur to it.
#include <QString>
#include <array>
#include <exception>

#include "framework/message_dialog.h"
#include "framework/program_description.h"

namespace qor {

class TServerLog;

enum class MessageKind {
    None,  // no record has it; kept so "no kind" has a value
    ERBD,
    ERSY,
    INFO,
    AVER,
    CONF,
    OKAN,
    CANC,
    MERR,
    LINF,
    LERR,
    LWAR,
    LSYS,
    LUSE,
    LER,
};

QString MessageKindName(MessageKind kind);

struct CatalogueRecord {
    MessageKind kind;
    const char* text;  // UTF-8
};

inline constexpr int kCatalogueSize = 891;
// Record n is CatalogueMessages[n - 1].
extern const std::array<CatalogueRecord, kCatalogueSize> CatalogueMessages;

// Messages used by GererErreur for the server's errors.
inline constexpr int kMsgDoublon = 870;
inline constexpr int kMsgEnregistrementSupprime = 871;
inline constexpr int kMsgVerrouille = 872;
// The catalogue message for a server error number, 0 when there is none
// (1062 -> 870, 1205 -> 872, 1451 and 1452 -> 871).
int MessageForServerError(unsigned serverError);

// What GererErreur shows and what it logs are two types, so that one cannot be given for the other,
// and neither can be a number outside the catalogue (it does not compile).
// The message shown: a record of the catalogue, or kTexteErreur (the error's own text).
class MessageAffiche {
  public:
    consteval explicit MessageAffiche(int numero) : numero_(numero) {
        if (numero < 1 || numero > kCatalogueSize) throw "message hors du catalogue";
    }
    static constexpr MessageAffiche TexteErreur() { return MessageAffiche(Aucun{}); }
    constexpr int Numero() const { return numero_; }  // -1: the error's own text

  private:
    struct Aucun {};
    constexpr explicit MessageAffiche(Aucun) : numero_(-1) {}
    int numero_;
};
inline constexpr MessageAffiche kTexteErreur = MessageAffiche::TexteErreur();

// The log entry written: by the kind of a record of the catalogue, or kJournalErreur (an error
// entry with the error's text).
class MessageJournal {
  public:
    consteval explicit MessageJournal(int numero) : numero_(numero) {
        if (numero < 1 || numero > kCatalogueSize) throw "message hors du catalogue";
    }
    static constexpr MessageJournal Erreur() { return MessageJournal(Aucun{}); }
    constexpr int Numero() const { return numero_; }  // -1: an error entry

  private:
    struct Aucun {};
    constexpr explicit MessageJournal(Aucun) : numero_(-1) {}
    int numero_;
};
inline constexpr MessageJournal kJournalErreur = MessageJournal::Erreur();

// "Une erreur imprévue est survenue. ..." naming the program's support centre: what the user reads of
// an error whose own words are not for him.
QString TexteErreurImprevue(const ProgramDescription& program = currentProgram());

class MessageCatalogue {
  public:
    // `dialog`: the box the messages are shown in; nullptr uses the process-wide one at each call.
    explicit MessageCatalogue(TServerLog& log, MessageDialog* dialog = nullptr,
                              const ProgramDescription& program = currentProgram());

    // Shows record n by its kind; the dialog's result, or 0 when the kind shows nothing or n is
    // outside 1..891. An error while showing is logged and raised again.
    int GetMessage(int n);
    // The text of record n; "-1" outside 1..891.
    QString GetMessageTexte(int n) const;
    MessageKind Kind(int n) const;
    // Logs by the kind of record n, with `tag` as the entry's detail. Outside 1..891: an error entry
    // with the text. An error while logging is logged and raised again.
    void GetLog(int n, const QString& text, const QString& tag);
    // Reports an exception caught by a window or data module: shows it (the record n, or the error's
    // text), then logs it (by the record nLog, or as an error entry). A server error shown by its text
    // names the field when it is a refusal of a value or a key (TexteRefusServeur: 1062 and 1452 after
    // the catalogue's wording), with the catalogue's wording for 1205, a business rule of the base by
    // its own message, and any other by the unexpected-error text (the server's words logged only).
    // A record n of a kind that shows nothing (a log record) shows the error's text instead: a caught
    // failure always reaches the user.
    void GererErreur(const std::exception& e, MessageAffiche n, MessageJournal nLog, const QString& tag);

    const QString& Prefix() const { return prefix_; }
    // The unexpected-error text with this catalogue's support centre.
    QString TexteErreurImprevue() const;

  private:
    TServerLog& log_;
    MessageDialog* dialog_;
    QString prefix_;
    QString supportCentre_;

    MessageDialog& dialog() const;
    static bool inRange(int n) { return n >= 1 && n <= kCatalogueSize; }
};

}  // namespace qor
