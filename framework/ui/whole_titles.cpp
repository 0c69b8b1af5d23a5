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

void ElargirAuxTitres(QHeaderView& header, const QSet<int>& sauf) {
    QAbstractItemModel* model = header.model();
    if (!model || header.orientation() != Qt::Horizontal) return;
    for (int s = 0; s < header.count(); ++s) {
        if (header.isSectionHidden(s) || sauf.contains(s)) continue;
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

SuiviTitres::SuiviTitres(QHeaderView* header) : QObject(header), header_(header) {
    // A width set while a mouse button is down on the header is the user's (a drag of the section's
    // edge, or a double click on it).
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int largeur) {
        if (geste_ && !restauration_ && largeur > 0) {
            const QString n = nom(section);
            if (!n.isEmpty()) utilisateur_.insert(n, largeur);
        }
    });
}

SuiviTitres* SuiviTitres::De(QHeaderView* header) {
    auto* suivi = header->findChild<SuiviTitres*>(QString(), Qt::FindDirectChildrenOnly);
    return suivi ? suivi : new SuiviTitres(header);
}

void SuiviTitres::Suivre() {
    QAbstractItemModel* model = header_->model();
    if (model != modele_) {
        if (modele_) disconnect(modele_, nullptr, this, nullptr);
        modele_ = model;
        if (model) {
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { memoriser(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] {
                restaurer();
                PlusTard();
            });
            connect(model, &QAbstractItemModel::headerDataChanged, this, &SuiviTitres::PlusTard);
            connect(model, &QAbstractItemModel::columnsInserted, this, &SuiviTitres::PlusTard);
        }
    }
    PlusTard();
}

void SuiviTitres::PlusTard() {
    // After the window's own column widths: the calls that set them run in the same turn. The user's
    // widths stand over the window's and are not widened again.
    QTimer::singleShot(0, this, [this] {
        remettreUtilisateur();
        ElargirAuxTitres(*header_, sectionsUtilisateur());
    });
}

bool SuiviTitres::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            geste_ = true;
            break;
        case QEvent::MouseButtonRelease:
            geste_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

QString SuiviTitres::nom(int section) const {
    QAbstractItemModel* model = header_->model();
    if (!model || section < 0 || section >= model->columnCount()) return {};
    const QString n = model->headerData(section, Qt::Horizontal, kRoleNomColonne).toString();
    return n.isEmpty() ? model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() : n;
}

void SuiviTitres::memoriser() {
    // The model still shows its columns: their widths are read under their names, before the header
    // loses them (a model that goes through no column at all gives the new ones the default width).
    QAbstractItemModel* model = header_->model();
    if (!model || header_->count() == 0 || header_->count() != model->columnCount()) return;
    for (int s = 0; s < header_->count(); ++s) {
        const QString n = nom(s);
        if (n.isEmpty()) continue;
        Colonne& c = colonnes_[n];
        c.cachee = header_->isSectionHidden(s);
        if (!c.cachee) c.largeur = header_->sectionSize(s);
    }
}

void SuiviTitres::restaurer() {
    if (colonnes_.isEmpty() && utilisateur_.isEmpty()) return;
    restauration_ = true;
    for (int s = 0; s < header_->count(); ++s) {
        const auto it = colonnes_.constFind(nom(s));
        if (it == colonnes_.constEnd()) continue;
        if (it->largeur > 0 && header_->sectionSize(s) != it->largeur) {
            if (header_->isSectionHidden(s)) header_->setSectionHidden(s, false);
            header_->resizeSection(s, it->largeur);
        }
        if (header_->isSectionHidden(s) != it->cachee) header_->setSectionHidden(s, it->cachee);
    }
    restauration_ = false;
    remettreUtilisateur();
}

void SuiviTitres::remettreUtilisateur() {
    if (utilisateur_.isEmpty()) return;
    restauration_ = true;
    for (int s = 0; s < header_->count(); ++s) {
        const auto it = utilisateur_.constFind(nom(s));
        if (it != utilisateur_.constEnd() && !header_->isSectionHidden(s) && header_->sectionSize(s) != *it)
            header_->resizeSection(s, *it);
    }
    restauration_ = false;
}

QSet<int> SuiviTitres::sectionsUtilisateur() const {
    QSet<int> out;
    if (utilisateur_.isEmpty()) return out;
    for (int s = 0; s < header_->count(); ++s)
        if (utilisateur_.contains(nom(s))) out.insert(s);
    return out;
}

bool TitresEntiers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* header = qobject_cast<QHeaderView*>(watched); header && header->orientation() == Qt::Horizontal) {
            SuiviTitres::De(header)->Suivre();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qor
