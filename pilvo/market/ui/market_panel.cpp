#include "pilvo/market/ui/market_panel.h"

#include <QResizeEvent>
#include <algorithm>

#include "framework/data_module.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/market/market_assignment.h"

namespace qor::pilvo::market {

TPanelMarche::TPanelMarche(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelMarche"));
    resize(150, 36);
    setMinimumWidth(150);
    // Its children are placed by hand, so a layout learns its height only from here: without it a
    // dialog laying the panel out gives it no room and its box and button cannot be reached.
    setMinimumHeight(36);
    cbMarche = new QCheckBox(QStringLiteral("Marché"), this);
    cbMarche->setObjectName(QStringLiteral("cbMarche"));
    // Placed by hand; the box as wide as its text needs and the button right of it, so that neither
    // covers the other whatever the font.
    cbMarche->setGeometry(8, 10, std::max(62, cbMarche->sizeHint().width()), 17);
    Detail = new QPushButton(QStringLiteral("Détail ..."), this);
    Detail->setObjectName(QStringLiteral("Detail"));
    Detail->setGeometry(finBoite(), 6, std::max(75, Detail->sizeHint().width()), 25);
    setMinimumWidth(std::max(150, Detail->geometry().right() + 6));
    Detail->setEnabled(false);
    connect(cbMarche, &QCheckBox::clicked, this, guarded([this] { cbMarcheClick(); }));
    connect(Detail, &QPushButton::clicked, this, guarded([this] { DoBtDetailClick(); }));
}

int TPanelMarche::finBoite() const { return cbMarche->geometry().right() + 1 + 4; }

void TPanelMarche::cbMarcheClick() {
    Detail->setEnabled(cbMarche->isChecked());
    DoIsMarcheChange();
}

void TPanelMarche::SetIsMarche(bool marche) {
    if (cbMarche->isChecked() == marche) return;
    cbMarche->setChecked(marche);
    cbMarcheClick();
}

void TPanelMarche::SetAcces(TAccesMarche acces) {
    acces_ = acces;
    switch (acces) {
        case AVisu:
            cbMarche->setEnabled(false);
            Detail->setEnabled(cbMarche->isChecked());
            break;
        case AMAJ:
            cbMarche->setEnabled(true);
            Detail->setEnabled(cbMarche->isChecked());
            break;
        case ANone:
            SetIsMarche(false);
            cbMarche->setEnabled(false);
            Detail->setEnabled(false);
            break;
    }
}

bool TPanelMarche::CompteAutorise(std::int64_t compteId) {
    if (compteId == -1) {
        SetIsMarche(false);
        return false;
    }
    return CompteAutoriseMarche(TdmModeleModule::RequiredConnection(), compteId);
}

bool TPanelMarche::CompteReferenceAutorise(std::int64_t compteReferenceId) {
    if (compteReferenceId == -1) {
        SetIsMarche(false);
        return false;
    }
    return CompteReferenceAutoriseMarche(TdmModeleModule::RequiredConnection(), compteReferenceId);
}

void TPanelMarche::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int h = height();
    Detail->move(std::max(finBoite(), width() - Detail->width() - 5), Detail->y());
    if (h >= 37) {
        cbMarche->move(cbMarche->x(), (h - 36) / 2 + 12);
        Detail->move(Detail->x(), (h - 36) / 2 + 8);
    }
}

}  // namespace qor::pilvo::market
