/*
 * Asks for one user name in a modal dialog and lets the caller's function decide whether it is
 * accepted. ShowCreateModal runs the dialog; a click on OK goes to Valider, which either ends it
 * through accept or calls refuser to put the user back in the edit. One constructor serves
 * creation and renaming, the mode choosing the title, the group's label and the starting text.
 */
#include "torvane/rights/ui/user_dialog.h"

#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "torvane/rights/ui/dialogs_common.h"

namespace qor::torvane::rights {

namespace {
constexpr int kAide = 22;
}

TfrmDetailUser::TfrmDetailUser(Mode mode, const QString& caption, const QString& nom, int longueur,
                               std::function<bool(const QString&)> enregistrer, QWidget* parent)
    : QDialog(parent), enregistrer_(std::move(enregistrer)) {
    setObjectName(QStringLiteral("frmDetailUser"));
    setWindowTitle(mode == Creation ? caption : caption.trimmed() + QLatin1Char(' ') + nom.trimmed());
    gbNom = new QGroupBox(mode == Creation ? QStringLiteral("Nom") : QStringLiteral("Nouveau nom"), this);
    edNom = new QLineEdit(mode == Creation ? QString() : nom, gbNom);
    edNom->setObjectName(QStringLiteral("edNom"));
    TLimiteSaisie::Poser(edNom, longueur, QStringLiteral("Le nom de l'utilisateur"));
    connect(edNom, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited is not emitted by setText, so writing the capitals back does not re-enter
        // this handler. setText sends the cursor to the end, hence the position saved first.
        const int pos = edNom->cursorPosition();
        if (t != t.toUpper()) {
            edNom->setText(t.toUpper());
            edNom->setCursorPosition(pos);
        }
    });
    auto* g = new QVBoxLayout(gbNom);
    g->addWidget(edNom);
    auto boutons = BoutonsDialogue(this, kAide);
    btOk = boutons.ok;
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbNom);
    l->addLayout(boutons.rangee);
    resize(360, sizeHint().height());
}

void TfrmDetailUser::refuser() {
    edNom->setFocus();
    edNom->selectAll();
}

void TfrmDetailUser::Valider() {
    if (edNom->text().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez saisir un nom d'utilisateur."), mtWarning, mbOKOnly, 0);
        refuser();
        return;
    }
    // Without a function the name is accepted as it is.
    if (enregistrer_ && !enregistrer_(edNom->text())) {
        refuser();
        return;
    }
    accept();
}

int TfrmDetailUser::ShowCreateModal(Mode mode, const QString& caption, QString& nom, int longueur,
                                    const std::function<bool(const QString&)>& enregistrer, QWidget* parent) {
    TfrmDetailUser d(mode, caption, nom, longueur, enregistrer, parent);
    const int r = ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
    // Written on cancel too: only mrOk tells that the name was saved.
    nom = d.edNom->text();
    return r;
}

}  // namespace qor::torvane::rights
