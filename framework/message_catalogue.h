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
    // Reports an exception caught by a window or data module: shows it (n: a message number or -1),
    // then logs it (nLog: a log message number or -1). A server error with n = -1 is shown naming the
    // field when it is a refusal of a value or a key (TexteRefusServeur: 1062 and 1452 after the
    // catalogue's wording), with the catalogue's wording for 1205, and as the server worded it otherwise.
    void GererErreur(const std::exception& e, int n, int nLog, const QString& tag);

    const QString& Prefix() const { return prefix_; }

  private:
    TServerLog& log_;
    MessageDialog* dialog_;
    QString prefix_;
    QString supportCentre_;

    MessageDialog& dialog() const;
    static bool inRange(int n) { return n >= 1 && n <= kCatalogueSize; }
};

}  // namespace qor
