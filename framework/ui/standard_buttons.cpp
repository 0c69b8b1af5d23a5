#include "framework/ui/standard_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"

namespace qor {

namespace {

QString captionOf(TMsgDlgBtn b) { return QString::fromUtf8(ButtonInfoOf(b).caption); }

}  // namespace

TBoutonStandard::TBoutonStandard(const QString& caption, int modalResult, QWidget* parent)
    : QPushButton(caption, parent), modalResult_(modalResult) {
    setToolTip(QString());
    // A button with a result closes its dialog with it, but only while nothing else handles its click.
    // This handler runs before any the dialog connects: once the dialog handles the click itself (its
    // checks, its save), closing here would drop the entry before they ran, their refusal shown over a
    // dialog already gone. The dialog's handler then closes it, once its checks pass.
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ == mrNone || ClicGereParLaFenetre()) return;
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
    });
}

bool TBoutonStandard::ClicGereParLaFenetre() const {
    // This button's own closing handler is one of the receivers; any other one is the dialog's.
    return receivers(SIGNAL(clicked(bool))) > 1;
}

void TBoutonStandard::setPicture(const QIcon& icon, bool onTheRight) {
    setIcon(icon);
    setLayoutDirection(onTheRight ? Qt::RightToLeft : Qt::LeftToRight);
}

TBoutonAide::TBoutonAide(QWidget* parent) : TBoutonStandard(captionOf(mbHelp), mrNone, parent) {
    setPicture(style()->standardIcon(QStyle::SP_DialogHelpButton));
}

TBoutonAnnuler::TBoutonAnnuler(QWidget* parent) : TBoutonStandard(captionOf(mbCancel), mrCancel, parent) {
    setPicture(style()->standardIcon(QStyle::SP_DialogCancelButton));
}

TBoutonAppliquer::TBoutonAppliquer(QWidget* parent) : TBoutonStandard(QStringLiteral("Appliquer"), mrNone, parent) {
    setPicture(style()->standardIcon(QStyle::SP_DialogApplyButton));
}

TBoutonFermer::TBoutonFermer(QWidget* parent) : TBoutonStandard(QStringLiteral("Fermer"), mrCancel, parent) {
    setPicture(style()->standardIcon(QStyle::SP_DialogCancelButton));
}

TBoutonOK::TBoutonOK(QWidget* parent) : TBoutonStandard(captionOf(mbOK), mrOk, parent) {
    setPicture(style()->standardIcon(QStyle::SP_DialogOkButton));
}

TBoutonPrecedent::TBoutonPrecedent(QWidget* parent) : TBoutonStandard(QStringLiteral("Précédent"), mrNone, parent) {
    setPicture(style()->standardIcon(QStyle::SP_ArrowBack));
}

TBoutonSuivant::TBoutonSuivant(QWidget* parent) : TBoutonStandard(QStringLiteral("Suivant"), mrNone, parent) {
    setPicture(style()->standardIcon(QStyle::SP_ArrowForward), true);
}

TBoutonTerminer::TBoutonTerminer(QWidget* parent) : TBoutonStandard(QStringLiteral("Terminer"), mrOk, parent) {}

TPiedDialogue PiedOKAnnulerAide(QWidget* dialogue) {
    TPiedDialogue pied{new QHBoxLayout, new TBoutonOK(dialogue), new TBoutonAnnuler(dialogue), new TBoutonAide(dialogue)};
    pied.ligne->addStretch();
    pied.ligne->addWidget(pied.BoutonOK);
    pied.ligne->addWidget(pied.BoutonAnnuler);
    pied.ligne->addWidget(pied.BoutonAide);
    return pied;
}

TPiedDialogue CadreGroupeOKAnnulerAide(QDialog* dialogue, QWidget* groupe, std::function<void()> aide) {
    TPiedDialogue pied{new QHBoxLayout, BoutonGere<TBoutonOK>(dialogue), BoutonGere<TBoutonAnnuler>(dialogue),
                       BoutonGere<TBoutonAide>(dialogue)};
    pied.BoutonOK->setObjectName(QStringLiteral("btOK"));
    pied.BoutonOK->setDefault(true);
    pied.BoutonAnnuler->setObjectName(QStringLiteral("btCancel"));
    pied.BoutonAide->setObjectName(QStringLiteral("btHelp"));
    pied.ligne->addStretch();
    pied.ligne->addWidget(pied.BoutonOK);
    pied.ligne->addWidget(pied.BoutonAnnuler);
    pied.ligne->addWidget(pied.BoutonAide);

    auto* layout = new QVBoxLayout(dialogue);
    layout->addWidget(groupe);
    layout->addLayout(pied.ligne);

    QObject::connect(pied.BoutonAnnuler, &QPushButton::clicked, dialogue, &QDialog::reject);
    QObject::connect(pied.BoutonAide, &QPushButton::clicked, dialogue, guarded(std::move(aide)));
    return pied;
}

}  // namespace qor
