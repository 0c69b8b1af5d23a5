/*
 * Limits a line edit's length and shows a notice when input is refused at the limit. The object is
 * a named child of its edit, which is how De finds it again without any table. QLineEdit's
 * inputRejected raises the notice and textChanged withdraws it; avisCourant_, empty when no notice
 * stands, links the two.
 */
#include "framework/ui/entry_limit.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

namespace qor {

TLimiteSaisie::TLimiteSaisie(QLineEdit* edit, int longueur, const QString& nom, QLabel* avis)
    : QObject(edit), edit_(edit), longueur_(longueur), nom_(nom), avis_(avis) {
    setObjectName(QStringLiteral("limiteSaisie"));
    edit->setMaxLength(longueur);
    edit->setToolTip(QStringLiteral("%1 caractères au plus").arg(longueur));
    connect(edit, &QLineEdit::inputRejected, this, &TLimiteSaisie::atteinte);
    connect(edit, &QLineEdit::textChanged, this, &TLimiteSaisie::texteChange);
}

TLimiteSaisie* TLimiteSaisie::Poser(QLineEdit* edit, int longueur, const QString& nom, QLabel* avis) {
    if (!edit || longueur <= 0) return nullptr;
    // Deleting the old limit also drops its signal connections, so one edit never answers twice.
    if (TLimiteSaisie* ancienne = De(edit)) delete ancienne;
    return new TLimiteSaisie(edit, longueur, nom, avis);
}

TLimiteSaisie* TLimiteSaisie::De(const QLineEdit* edit) {
    return edit ? edit->findChild<TLimiteSaisie*>(QStringLiteral("limiteSaisie"), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TLimiteSaisie::TexteAvis(const QString& nom, int longueur) {
    const bool feminin = nom.startsWith(QLatin1String("La ")) || nom.startsWith(QLatin1String("Les "));
    return nom + QStringLiteral(" est limité%1 à %2 caractères.").arg(feminin ? QStringLiteral("e") : QString()).arg(longueur);
}

void TLimiteSaisie::atteinte() {
    // A key refused for another reason (a validator's) is not this notice's business.
    if (edit_->text().size() < longueur_) return;
    avisCourant_ = TexteAvis(nom_, longueur_);
    if (avis_) {
        avis_->setText(avisCourant_);
        avis_->show();
    } else if (edit_->isVisible()) {
        QToolTip::showText(edit_->mapToGlobal(QPoint(0, edit_->height())), avisCourant_, edit_);
    }
}

void TLimiteSaisie::texteChange(const QString& texte) {
    // At a limit of 60, a text of 60 keeps the notice and one of 59 withdraws it.
    if (avisCourant_.isEmpty() || texte.size() >= longueur_) return;
    avisCourant_.clear();
    if (avis_) {
        // The label may by now carry another text, which must stay visible.
        if (avis_->text() == TexteAvis(nom_, longueur_)) avis_->hide();
    } else {
        QToolTip::hideText();
    }
}

}  // namespace qor
