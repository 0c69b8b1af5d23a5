#include "framework/ui/whole_titles.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QRegularExpression>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace qor {

int LargeurLigneTitre(const QFontMetrics& fm, const QString& ligne, Qt::Alignment alignement) {
    const QString mots = ligne.trimmed();
    if (mots.isEmpty()) return 0;
    const qsizetype debut = ligne.indexOf(mots);
    const int avant = fm.horizontalAdvance(ligne.left(debut));
    const int apres = fm.horizontalAdvance(ligne.mid(debut + mots.size()));
    const int decalage = alignement.testFlag(Qt::AlignLeft) ? avant : alignement.testFlag(Qt::AlignRight) ? apres : std::abs(avant - apres);
    return fm.horizontalAdvance(mots) + decalage;
}

int LargeurTitre(const QHeaderView& header, const QString& title) {
    const QFontMetrics fm(header.font());
    int widest = 0;
    // The header draws the title as it is given, the spaces around it included.
    for (const QString& line : title.split(QLatin1Char('\n')))
        widest = std::max(widest, LargeurLigneTitre(fm, line, header.defaultAlignment()));
    // The style's margins on both sides and room for the sort mark.
    return widest + 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 8;
}

void ElargirAuxTitres(QHeaderView& header, const QSet<int>& sauf) {
    QAbstractItemModel* model = header.model();
    if (!model || header.orientation() != Qt::Horizontal) return;
    for (int s = 0; s < header.count(); ++s) {
        if (header.isSectionHidden(s) || sauf.contains(s)) continue;
        const QString title = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.trimmed().isEmpty()) continue;
        const int need = LargeurTitre(header, title);
        if (header.sectionSize(s) >= need) continue;
        // A stretched section shares the grid's free width: its follower stops the stretch while the
        // grid is too narrow for its title (SuiviTitres).
        if (header.sectionResizeMode(s) == QHeaderView::Stretch) continue;
        // A section fitted to its contents takes no width from outside: the least width of every
        // section is raised instead.
        if (header.sectionResizeMode(s) == QHeaderView::Interactive || header.sectionResizeMode(s) == QHeaderView::Fixed)
            header.resizeSection(s, need);
        else if (header.minimumSectionSize() < need)
            header.setMinimumSectionSize(need);
    }
}

bool EstNumeroDocument(const QString& texte) {
    static const QRegularExpression numero(QStringLiteral("^(?=[^ ]*[0-9])[A-Za-z0-9][A-Za-z0-9_-]{3,}$"));
    return numero.match(texte).hasMatch();
}

void ElargirAuxNumeros(QHeaderView& header, const QSet<int>& sauf) {
    QAbstractItemModel* model = header.model();
    if (!model || header.orientation() != Qt::Horizontal) return;
    const QWidget* vue = header.parentWidget() ? header.parentWidget() : &header;
    const QFontMetrics fm(vue->font());
    // The cell's margins as the style draws them, and a little air.
    const int marges = 2 * (header.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vue) + 1) + 4;
    const int lignes = std::min(model->rowCount(), 60);
    for (int s = 0; s < header.count() && s < model->columnCount(); ++s) {
        if (header.isSectionHidden(s) || sauf.contains(s) || header.sectionResizeMode(s) != QHeaderView::Interactive) continue;
        if (header.stretchLastSection() && header.visualIndex(s) == header.count() - 1) continue;
        int besoin = 0;
        for (int r = 0; r < lignes; ++r) {
            const QString texte = model->index(r, s).data(Qt::DisplayRole).toString().trimmed();
            if (EstNumeroDocument(texte)) besoin = std::max(besoin, fm.horizontalAdvance(texte) + marges);
        }
        if (besoin > header.sectionSize(s)) header.resizeSection(s, besoin);
    }
}

int LargeurTitreFenetre(const QWidget& fenetre) {
    QFont titre = fenetre.font();
    titre.setBold(true);  // title bars commonly draw their text bold
    return QFontMetrics(titre).horizontalAdvance(fenetre.windowTitle()) + kMargeTitreFenetre;
}

void TitresEntiers::Installer() {
    if (!qApp) return;
    qApp->installEventFilter(new TitresEntiers(qApp));
}

SuiviTitres::SuiviTitres(QHeaderView* header) : QObject(header), header_(header) {
    // A width set while a mouse button is down on the header is the user's (a drag of the section's
    // edge, or a double click on it).
    header_->viewport()->installEventFilter(this);
    header_->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int largeur) {
        if (geste_ && !restauration_ && largeur > 0) {
            const QString n = nom(section);
            if (!n.isEmpty()) utilisateur_.insert(n, largeur);
        }
        // A stretched section the window's narrowing takes under its title: the stretch stops (after
        // the header's own layout) and the grid scrolls instead.
        if (!restauration_ && largeur > 0 && header_->sectionResizeMode(section) == QHeaderView::Stretch &&
            largeur < besoinTitre(section))
            QTimer::singleShot(0, this, [this] { suspendreEtirement(); });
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
            // Rows filled after the grid showed (a list read row by row) bring their numbers.
            connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first) {
                if (!parent.isValid() && first < 60) PlusTard();
            });
        }
    }
    PlusTard();
}

void SuiviTitres::PlusTard() {
    // After the window's own column widths: the calls that set them run in the same turn. The user's
    // widths stand over the window's and are not widened again.
    QTimer::singleShot(0, this, [this] {
        remettreUtilisateur();
        const QSet<int> utilisateur = sectionsUtilisateur();
        ElargirAuxTitres(*header_, utilisateur);
        ElargirAuxNumeros(*header_, utilisateur);
        for (int s = 0; s < header_->count(); ++s)
            if (header_->sectionResizeMode(s) == QHeaderView::Stretch && !header_->isSectionHidden(s) &&
                header_->sectionSize(s) > 0 && header_->sectionSize(s) < besoinTitre(s)) {
                suspendreEtirement();
                break;
            }
    });
}

int SuiviTitres::besoinTitre(int section) const {
    QAbstractItemModel* model = header_->model();
    if (!model) return 0;
    const QString titre = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    return titre.trimmed().isEmpty() ? 0 : LargeurTitre(*header_, titre);
}

void SuiviTitres::suspendreEtirement() {
    restauration_ = true;
    for (int s = 0; s < header_->count(); ++s) {
        if (header_->sectionResizeMode(s) != QHeaderView::Stretch || header_->isSectionHidden(s)) continue;
        const int largeur = std::max(header_->sectionSize(s), besoinTitre(s));
        header_->setSectionResizeMode(s, QHeaderView::Interactive);
        header_->resizeSection(s, largeur);
        etirees_.insert(s);
    }
    restauration_ = false;
}

void SuiviTitres::reprendreEtirement() {
    // Stretched again once the grid is wide enough for their titles beside the other sections.
    if (etirees_.isEmpty()) return;
    int autres = 0, besoin = 0;
    for (int s = 0; s < header_->count(); ++s) {
        if (header_->isSectionHidden(s)) continue;
        if (etirees_.contains(s))
            besoin += besoinTitre(s);
        else
            autres += header_->sectionSize(s);
    }
    if (header_->width() - autres < besoin) return;
    restauration_ = true;
    for (int s : std::as_const(etirees_))
        if (s < header_->count()) header_->setSectionResizeMode(s, QHeaderView::Stretch);
    etirees_.clear();
    restauration_ = false;
}

bool SuiviTitres::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_) {
        if (event->type() == QEvent::Resize) reprendreEtirement();
        return QObject::eventFilter(watched, event);
    }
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
        // A dialog laid out narrower than its title: the window manager would cut it in its title bar.
        if (auto* dialogue = qobject_cast<QDialog*>(watched); dialogue && dialogue->isWindow() && !dialogue->windowTitle().isEmpty()) {
            const int besoin = LargeurTitreFenetre(*dialogue);
            if (dialogue->width() < besoin) {
                if (dialogue->maximumWidth() < besoin) dialogue->setMaximumWidth(besoin);
                dialogue->setMinimumWidth(std::max(dialogue->minimumWidth(), besoin));
                dialogue->resize(besoin, dialogue->height());
            }
        }
        if (auto* header = qobject_cast<QHeaderView*>(watched); header && header->orientation() == Qt::Horizontal) {
            SuiviTitres::De(header)->Suivre();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qor
