#include "framework/message_dialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/server_log.h"
#include "framework/server_refusals.h"

namespace qor {

namespace {

// Used when no box is installed: the message is not lost, and the answer is the one Escape gives.
class StandardErrorDialog : public MessageDialog {
  protected:
    int Execute(const MessageRequest& request) override {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(DialogTitle(request.kind)),
                     qUtf8Printable(request.text));
        return CancelResult(request.buttons);
    }
    ListAnswer ExecuteList(const ListRequest& request) override {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(DialogTitle(request.kind)),
                     qUtf8Printable(request.lines.join(QLatin1Char('\n'))));
        return {CancelResult(request.buttons), false};
    }
};

MessageDialog*& installed() {
    static MessageDialog* dialog = nullptr;
    return dialog;
}

// A message is read with the normal cursor, even when it comes in the middle of a long task under
// the hourglass; the task's cursors are back once the message is answered.
class CurseurSuspendu {
  public:
    CurseurSuspendu() {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            pile_.push_back(*c);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~CurseurSuspendu() {
        for (auto it = pile_.rbegin(); it != pile_.rend(); ++it) QGuiApplication::setOverrideCursor(*it);
    }
    CurseurSuspendu(const CurseurSuspendu&) = delete;
    CurseurSuspendu& operator=(const CurseurSuspendu&) = delete;

  private:
    std::vector<QCursor> pile_;  // the top of the stack first
};

QString describe(const ScriptedMessageDialog::Shown& s) {
    return s.isList ? s.lines.join(QLatin1Char('|')) : s.text;
}

}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::InOrder() const {
    std::vector<TMsgDlgBtn> out;
    for (const auto& info : StandardButtons())
        if (Contains(info.button)) out.push_back(info.button);
    return out;
}

const std::array<ButtonInfo, kButtonCount>& StandardButtons() {
    static const std::array<ButtonInfo, kButtonCount> buttons = {{
        {mbYes, "&Oui", mrYes},
        {mbNo, "&Non", mrNo},
        {mbOK, "OK", mrOk},
        {mbCancel, "Annuler", mrCancel},
        {mbAbort, "&Abandonner", mrAbort},
        {mbRetry, "&Réessayer", mrRetry},
        {mbIgnore, "&Ignorer", mrIgnore},
        {mbAll, "&Tous", mrAll},
        {mbNoToAll, "Non &pour tout", mrNoToAll},
        {mbYesToAll, "O&ui pour tout", mrYesToAll},
        {mbHelp, "&Aide", mrNone},
    }};
    return buttons;
}

const ButtonInfo& ButtonInfoOf(TMsgDlgBtn button) {
    return StandardButtons().at(static_cast<std::size_t>(button));
}

int CancelResult(TMsgDlgButtons buttons) {
    if (buttons.Contains(mbCancel)) return mrCancel;
    if (buttons.Contains(mbNo)) return mrNo;
    if (buttons.Contains(mbOK)) return mrOk;
    return mrNone;
}

QString DialogTitle(TMsgDlgType kind) {
    switch (kind) {
        case mtWarning:
            return QStringLiteral("Avertissement");
        case mtError:
            return QStringLiteral("Erreur");
        case mtInformation:
            return QStringLiteral("Information");
        case mtConfirmation:
            return QStringLiteral("Confirmation");
        case mtCustom:
            break;
    }
    return currentProgram().title;
}

QString PrepareMessageText(const QString& text) {
    QString prepared = text;
    prepared.replace(QStringLiteral(" ?"), QStringLiteral("\u00A0?"));
    return NettoyerMessageMySQL(prepared);
}

namespace {

// The server's words for a lock wait or a deadlock, wherever a message was built from them, reach the
// user in the program's; the server's text goes to the log.
QString sansParolesDeVerrou(const QString& text) {
    const QString traduit = ParolesDeVerrouTraduites(text);
    if (traduit != text) {
        if (TdmMain* dm = dmMain()) dm->Log('W', text, QStringLiteral("MessageDlgQOR"));
    }
    return traduit;
}

}  // namespace

int MessageDialog::MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                              std::optional<TMsgDlgBtn> defaultButton) {
    const CurseurSuspendu curseur;
    return Execute(MessageRequest{PrepareMessageText(sansParolesDeVerrou(text)), kind, buttons, helpContext, defaultButton});
}

int MessageDialog::MessageDlgListe(const QStringList& lines, TMsgDlgType kind, TMsgDlgButtons buttons,
                                   int helpContext, const QString& checkCaption, bool& checked) {
    checked = false;
    QStringList traduites;
    for (const QString& l : lines) traduites << sansParolesDeVerrou(l);
    const ListAnswer a = [&] {
        const CurseurSuspendu curseur;
        return ExecuteList(ListRequest{traduites, kind, buttons, helpContext, checkCaption});
    }();
    checked = !checkCaption.isEmpty() && a.checked;
    return a.result;
}

MessageDialog& CurrentMessageDialog() {
    static StandardErrorDialog fallback;
    MessageDialog* d = installed();
    return d ? *d : fallback;
}

MessageDialog* SetMessageDialog(MessageDialog* dialog) {
    MessageDialog* previous = installed();
    installed() = dialog;
    return previous;
}

int MessageDlgQOR(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext) {
    return CurrentMessageDialog().MessageDlg(text, kind, buttons, helpContext);
}

int MessageDlgQOR(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                  TMsgDlgBtn defaultButton) {
    return CurrentMessageDialog().MessageDlg(text, kind, buttons, helpContext, defaultButton);
}

int MessageDlgListeQOR(const QStringList& lines, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                       const QString& checkCaption, bool& checked) {
    return CurrentMessageDialog().MessageDlgListe(lines, kind, buttons, helpContext, checkCaption, checked);
}

void ScriptedMessageDialog::QueueAnswer(int modalResult, bool checked) {
    answers_.push_back(ListAnswer{modalResult, checked});
}

const ScriptedMessageDialog::Shown& ScriptedMessageDialog::Last() const {
    if (shown_.empty()) throw ScriptError("no message was shown");
    return shown_.back();
}

void ScriptedMessageDialog::Clear() {
    answers_.clear();
    shown_.clear();
}

ListAnswer ScriptedMessageDialog::answer(const Shown& shown) {
    std::vector<int> offered;
    for (TMsgDlgBtn b : shown.buttons.InOrder())
        if (b != mbHelp) offered.push_back(ButtonInfoOf(b).modalResult);
    if (answers_.empty()) {
        if (offered.size() == 1) return {offered.front(), false};
        throw ScriptError("no answer queued for the message: " + describe(shown).toStdString());
    }
    const ListAnswer a = answers_.front();
    answers_.pop_front();
    if (std::find(offered.begin(), offered.end(), a.result) == offered.end())
        throw ScriptError("queued answer " + std::to_string(a.result) +
                          " is not a button of the message: " + describe(shown).toStdString());
    return a;
}

int ScriptedMessageDialog::Execute(const MessageRequest& request) {
    Shown s;
    s.kind = request.kind;
    s.text = request.text;
    s.buttons = request.buttons;
    s.helpContext = request.helpContext;
    s.defaultButton = request.defaultButton;
    shown_.push_back(s);
    const int result = answer(shown_.back()).result;
    shown_.back().result = result;
    return result;
}

ListAnswer ScriptedMessageDialog::ExecuteList(const ListRequest& request) {
    Shown s;
    s.isList = true;
    s.kind = request.kind;
    s.lines = request.lines;
    s.buttons = request.buttons;
    s.helpContext = request.helpContext;
    s.checkCaption = request.checkCaption;
    shown_.push_back(s);
    const ListAnswer a = answer(shown_.back());
    shown_.back().result = a.result;
    return a;
}

}  // namespace qor
