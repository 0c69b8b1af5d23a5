#include "framework/ui/whole_titles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>

namespace qor {

int LargeurTitre(const QHeaderView& header, const QString& title) {
    const QFontMetrics fm(header.font());
    int widest = 0;
    for (const QString& line : title.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line.trimmed()));
    // The style's margins on both sides and room for the sort mark.
    return widest + 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 8;
}

void ElargirAuxTitres(QHeaderView& header) {
    QAbstractItemModel* model = header.model();
    if (!model || header.orientation() != Qt::Horizontal) return;
    for (int s = 0; s < header.count(); ++s) {
        if (header.isSectionHidden(s)) continue;
        const QString title = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        if (title.isEmpty()) continue;
        const int need = LargeurTitre(header, title);
        if (header.sectionSize(s) >= need) continue;
        // A section the header sizes itself (stretched, fitted to its contents) takes no width from
        // outside: the least width of every section is raised instead.
        if (header.sectionResizeMode(s) == QHeaderView::Interactive || header.sectionResizeMode(s) == QHeaderView::Fixed)
            header.resizeSection(s, need);
        else if (header.minimumSectionSize() < need)
            header.setMinimumSectionSize(need);
    }
}

void TitresEntiers::Installer() {
    if (!qApp) return;
    qApp->installEventFilter(new TitresEntiers(qApp));
}

SuiviTitres::SuiviTitres(QHeaderView* header) : QObject(header), header_(header) {}

void SuiviTitres::Suivre() {
    QAbstractItemModel* model = header_->model();
    if (model != modele_) {
        if (modele_) disconnect(modele_, nullptr, this, nullptr);
        modele_ = model;
        if (model) {
            connect(model, &QAbstractItemModel::modelReset, this, &SuiviTitres::PlusTard);
            connect(model, &QAbstractItemModel::headerDataChanged, this, &SuiviTitres::PlusTard);
            connect(model, &QAbstractItemModel::columnsInserted, this, &SuiviTitres::PlusTard);
        }
    }
    PlusTard();
}

void SuiviTitres::PlusTard() {
    // After the window's own column widths: the calls that set them run in the same turn.
    QTimer::singleShot(0, this, [this] { ElargirAuxTitres(*header_); });
}

bool TitresEntiers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* header = qobject_cast<QHeaderView*>(watched); header && header->orientation() == Qt::Horizontal) {
            auto* suivi = header->findChild<SuiviTitres*>(QString(), Qt::FindDirectChildrenOnly);
            if (!suivi) suivi = new SuiviTitres(header);
            suivi->Suivre();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qor
