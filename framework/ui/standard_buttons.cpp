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
    // A button with a result closes its dialog with it, as the dialogs of the suite expect.
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ == mrNone) return;
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
    });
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
