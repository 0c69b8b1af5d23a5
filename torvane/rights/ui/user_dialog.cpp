#include "torvane/rights/ui/user_dialog.h"

#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "torvane/rights/ui/dialogs_common.h"
#include "framework/ui/dialog_runner.h"

namespace qor::torvane::rights {

namespace {
constexpr int kAide = 22;
}

TfrmDetailUser::TfrmDetailUser(Mode mode, const QString& caption, const QString& nom, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDetailUser"));
    setWindowTitle(mode == Creation ? caption : caption.trimmed() + QLatin1Char(' ') + nom.trimmed());
    gbNom = new QGroupBox(mode == Creation ? QStringLiteral("Nom") : QStringLiteral("Nouveau nom"), this);
    edNom = new QLineEdit(mode == Creation ? QString() : nom, gbNom);
    edNom->setMaxLength(30);
    connect(edNom, &QLineEdit::textEdited, this, [this](const QString& t) {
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
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbNom);
    l->addLayout(boutons.rangee);
    resize(360, sizeHint().height());
}

int TfrmDetailUser::ShowCreateModal(Mode mode, const QString& caption, QString& nom, QWidget* parent,
                                    const std::function<bool(const QString&)>& enregistrer) {
    TfrmDetailUser d(mode, caption, nom, parent);
    for (;;) {
        const int r = ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
        nom = d.edNom->text();
        // A refused save shows the dialog again with what was typed.
        if (r != mrOk || !enregistrer || enregistrer(nom)) return r;
    }
}

}  // namespace qor::torvane::rights
