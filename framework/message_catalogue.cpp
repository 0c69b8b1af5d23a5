/*
 * Turns a message number into a dialog for the user or an entry in the server log, by looking up a
 * record in a fixed table and acting on its kind. Dialog kinds are shown by GetMessage and log
 * kinds are written by GetLog; a number of the wrong sort shows nothing in the first and loses its
 * catalogue wording in the second. GererErreur joins the two paths for a caught exception: it
 * picks the text to show, then logs.
 */
#include "framework/message_catalogue.h"

#include "framework/server_log.h"
#include "framework/server_refusals.h"
#include "platform/db/db_error.h"

namespace qor {

namespace {

const QString kSupportPlaceholder = QStringLiteral("%CENTRE_SUPPORT%");

}  // namespace

QString MessageKindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::None:
            return QString();
        case MessageKind::ERBD:
            return QStringLiteral("ERBD");
        case MessageKind::ERSY:
            return QStringLiteral("ERSY");
        case MessageKind::INFO:
            return QStringLiteral("INFO");
        case MessageKind::AVER:
            return QStringLiteral("AVER");
        case MessageKind::CONF:
            return QStringLiteral("CONF");
        case MessageKind::OKAN:
            return QStringLiteral("OKAN");
        case MessageKind::CANC:
            return QStringLiteral("CANC");
        case MessageKind::MERR:
            return QStringLiteral("MERR");
        case MessageKind::LINF:
            return QStringLiteral("LINF");
        case MessageKind::LERR:
            return QStringLiteral("LERR");
        case MessageKind::LWAR:
            return QStringLiteral("LWAR");
        case MessageKind::LSYS:
            return QStringLiteral("LSYS");
        case MessageKind::LUSE:
            return QStringLiteral("LUSE");
        case MessageKind::LER:
            return QStringLiteral("LER");
    }
    return QString();
}

// Returns 0 for an unmapped code, which GererErreur tests as false to move on to its next case.
int MessageForServerError(unsigned serverError) {
    switch (serverError) {
        case 1062:
            return kMsgDoublon;
        case 1205:
            return kMsgVerrouille;
        case 1451:
        case 1452:
            return kMsgEnregistrementSupprime;
        default:
            return 0;
    }
}

MessageCatalogue::MessageCatalogue(TServerLog& log, MessageDialog* dialog, const ProgramDescription& program)
    : log_(log), dialog_(dialog), prefix_(program.logPrefix), supportCentre_(program.supportCentre) {}

QString TexteErreurImprevue(const ProgramDescription& program) {
    return QStringLiteral("Une erreur imprévue est survenue. Consultez le journal de l'application et relevez le "
                          "message d'erreur correspondant pour le transmettre au ") +
           program.supportCentre + QStringLiteral(".");
}

// The qor:: prefix is required: inside the class this method's name hides the free function. Only
// supportCentre is filled in because the free function reads nothing else.
QString MessageCatalogue::TexteErreurImprevue() const {
    ProgramDescription program;
    program.supportCentre = supportCentre_;
    return qor::TexteErreurImprevue(program);
}

// Resolved at each call, so without an injected dialog the one current at that moment is used.
MessageDialog& MessageCatalogue::dialog() const {
    return dialog_ ? *dialog_ : CurrentMessageDialog();
}

// Records are numbered from 1, so record 1 sits at index 0. The range test must come first: with n
// = 0 the cast would turn -1 into a huge index.
MessageKind MessageCatalogue::Kind(int n) const {
    return inRange(n) ? CatalogueMessages[static_cast<std::size_t>(n - 1)].kind : MessageKind::None;
}

// The Kind test also guards the index below, since an out-of-range number has kind None. Such a
// number gives the text "-1", not an empty string.
QString MessageCatalogue::GetMessageTexte(int n) const {
    if (Kind(n) == MessageKind::None) return QStringLiteral("-1");
    QString text = QString::fromUtf8(CatalogueMessages[static_cast<std::size_t>(n - 1)].text);
    text.replace(kSupportPlaceholder, supportCentre_);
    return text;
}

// Returns the dialog's answer, or 0 with nothing shown when the record is not of a dialog kind.
// Only CONF offers a choice, so its callers need the result.
int MessageCatalogue::GetMessage(int n) {
    try {
        const QString text = GetMessageTexte(n);
        switch (Kind(n)) {
            case MessageKind::ERBD:
            case MessageKind::ERSY:
                return dialog().MessageDlg(text, mtError, mbOKOnly, 0);
            case MessageKind::INFO:
                return dialog().MessageDlg(text, mtInformation, mbOKOnly, 0);
            case MessageKind::AVER:
                return dialog().MessageDlg(text, mtWarning, mbOKOnly, 0);
            case MessageKind::CONF:
                return dialog().MessageDlg(text, mtInformation, mbYesNo, 0);
            default:
                return 0;
        }
    } catch (const std::exception& e) {
        log_.AddMsgError(prefix_ + QStringLiteral("Erreur à la lecture du message "),
                         QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.GetMessage"));
        // The failure is logged here and still reaches the caller, so GererErreur then stops
        // before its own GetLog.
        throw;
    }
}

void MessageCatalogue::GetLog(int n, const QString& text, const QString& tag) {
    try {
        const QString withRecord = prefix_ + GetMessageTexte(n) + QStringLiteral(" : ") + text;
        switch (Kind(n)) {
            case MessageKind::LINF:
                log_.AddMsgInfo(withRecord, tag);
                break;
            case MessageKind::LERR:
                log_.AddMsgError(withRecord, tag);
                break;
            case MessageKind::LWAR:
                log_.AddMsgWarning(withRecord, tag);
                break;
            case MessageKind::LSYS:
                log_.AddMsgSystem(withRecord, tag);
                break;
            case MessageKind::LUSE:
                log_.AddMsgUser(withRecord, tag);
                break;
            default:
                // The caller's text is kept as an error without the record's wording, so a wrong
                // number never loses the entry.
                log_.AddMsgError(prefix_ + text, tag);
                break;  // dialog kinds, LER, out of range
        }
    } catch (const std::exception& e) {
        log_.AddMsgError(prefix_ + QStringLiteral("Erreur à la lecture du message "),
                         QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.GetLog"));
        throw;
    }
}

// For a server error with no usable dialog record, the first match wins: field refusal, mapped
// code, business rule, then the generic text. For example, code 1205 without a refusal text shows
// and logs the kMsgVerrouille record.
void MessageCatalogue::GererErreur(const std::exception& e, MessageAffiche affiche, MessageJournal journal,
                                   const QString& tag) {
    int n = affiche.Numero();
    const int nLog = journal.Numero();
    switch (Kind(n)) {
        case MessageKind::ERBD:
        case MessageKind::ERSY:
        case MessageKind::INFO:
        case MessageKind::AVER:
        case MessageKind::CONF:
            break;
        default:
            n = -1;  // a record GetMessage would not show
    }
    QString text = QString::fromUtf8(e.what());
    // The pointer form of the cast gives null for other exceptions, which go to the two last
    // branches.
    if (const auto* serverError = dynamic_cast<const db::DbError*>(&e)) {
        if (n == -1) {
            // A refusal of a value or a key names the field; the other errors keep the catalogue's wording.
            QString montre;
            if (const QString refus = TexteRefusServeur(*serverError); !refus.isEmpty())
                montre = text = refus;
            else if (const int mapped = MessageForServerError(serverError->code()))
                montre = text = GetMessageTexte(mapped);
            else if (dynamic_cast<const db::DbRuleRefusal*>(serverError) || db::StripRuleWrapping(text) != text)
                montre = text;  // a business rule of the base: its message is the program's own
            else
                montre = TexteErreurImprevue();  // the server's own words go to the log only
            // In the generic case only montre was changed, so text still holds the exception's own
            // message for the log.
            dialog().MessageDlg(montre, mtWarning, mbOKOnly, 0);
        } else {
            text = GetMessageTexte(n);
            GetMessage(n);
        }
    } else if (n == -1) {
        dialog().MessageDlg(text, mtWarning, mbOKOnly, 0);
    } else {
        // The user sees the catalogue record while text keeps the exception's message for the log.
        GetMessage(n);
    }
    // Runs once the dialog call has returned, on every branch. If nLog is not a log kind, GetLog
    // falls back to an error entry.
    GetLog(nLog, text, tag);
}

}  // namespace qor
