#pragma once
// Column titles read whole in every grid of the program: a horizontal header's section narrower than
// its title is widened to it when the grid shows, and again when its columns change (a model reset,
// new titles). The user may still narrow a column by hand afterwards. Installed once per program, on
// the application object, so that every grid of every window follows the rule without asking.
#include <QObject>
#include <QPointer>

class QAbstractItemModel;

class QHeaderView;

namespace qor {

// The width a section needs to show `title` whole with `header`'s font (the longest line of a
// title written on several lines), the style's margins and sort mark included.
int LargeurTitre(const QHeaderView& header, const QString& title);
// Widens every visible section of `header` that is narrower than its title.
void ElargirAuxTitres(QHeaderView& header);

class TitresEntiers : public QObject {
    Q_OBJECT
  public:
    explicit TitresEntiers(QObject* parent = nullptr) : QObject(parent) {}
    // Installs the rule on the running application.
    static void Installer();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

};

// What one header follows: the model it shows now, whose changes of columns widen it again.
class SuiviTitres : public QObject {
    Q_OBJECT
  public:
    explicit SuiviTitres(QHeaderView* header);
    // Follows the header's current model and widens once the running turn is over.
    void Suivre();

  public slots:
    void PlusTard();

  private:
    QHeaderView* header_;
    QPointer<QAbstractItemModel> modele_;
};

}  // namespace qor
