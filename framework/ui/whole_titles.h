#pragma once
// Column titles read whole in every grid of the program: a horizontal header's section narrower than
// its title is widened to it when the grid shows, and again when its columns change (a model reset,
// new titles). The user may still narrow a column by hand afterwards. Installed once per program, on
// the application object, so that every grid of every window follows the rule without asking.
// A grid read again (a refresh, a list re-run after a cancelled edit, another query of the same
// columns) keeps its columns' widths and hidden columns: a model that empties its columns on the way
// would otherwise give every column the header's default width. The widths the user set by hand
// come back over the window's own. A column of document numbers ("18CB110000051") is as wide as the
// numbers it holds, and a dialog as wide as its title in its title bar.
#include <QFontMetrics>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAbstractItemModel;
class QWidget;

class QHeaderView;

namespace qor {

// The width a section needs to show `title` whole with `header`'s font (the longest line of a
// title written on several lines), the style's margins and sort mark included.
int LargeurTitre(const QHeaderView& header, const QString& title);
// The room a title's line takes in a header that aligns it so: its words, and the spaces around them
// as far as they push the words aside (centred, the difference of its leading and trailing spaces:
// "N° Créance" and ten spaces is cut on its left in a section as wide as its words).
int LargeurLigneTitre(const QFontMetrics& fm, const QString& ligne, Qt::Alignment alignement = Qt::AlignHCenter);
// Widens every visible section of `header` that is narrower than its title, but those in `sauf`.
void ElargirAuxTitres(QHeaderView& header, const QSet<int>& sauf = {});

// Widens every visible column of `header`, but those in `sauf`, that is narrower than a document
// number among its first rows (letters and digits holding a digit, no space: "18CB110000051").
void ElargirAuxNumeros(QHeaderView& header, const QSet<int>& sauf = {});
// True for such a number.
bool EstNumeroDocument(const QString& texte);

// The width that shows a window's whole title in its title bar: the text in bold (as title bars
// commonly draw it) and room for the window manager's icon and buttons. A dialog laid out narrower
// than its title is widened to it when it shows.
int LargeurTitreFenetre(const QWidget& fenetre);
inline constexpr int kMargeTitreFenetre = 140;

// The header role by which a model names a column for good (a dataset's field name), whatever its
// title; a model that gives none is followed by its titles.
inline constexpr int kRoleNomColonne = 0x0100 + 41;  // Qt::UserRole + 41

class TitresEntiers : public QObject {
    Q_OBJECT
  public:
    explicit TitresEntiers(QObject* parent = nullptr) : QObject(parent) {}
    // Installs the rule on the running application.
    static void Installer();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

};

// What one header follows: the model it shows now, whose changes of columns widen it again, and the
// widths of its columns by name across the model's resets. A window that re-sizes its columns on a
// reset creates it before it connects its own handler, so that its handler sees the widths back.
class SuiviTitres : public QObject {
    Q_OBJECT
  public:
    explicit SuiviTitres(QHeaderView* header);
    // The header's follower, made when it has none.
    static SuiviTitres* De(QHeaderView* header);
    // Follows the header's current model and widens once the running turn is over.
    void Suivre();

  public slots:
    void PlusTard();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Colonne {
        int largeur = 0;
        bool cachee = false;
    };
    QHeaderView* header_;
    QPointer<QAbstractItemModel> modele_;
    QHash<QString, Colonne> colonnes_;  // the last widths seen, by column name
    QHash<QString, int> utilisateur_;   // the widths the user set by hand
    bool geste_ = false;                // a mouse button is down on the header
    bool restauration_ = false;
    QSet<int> etirees_;                 // stretched sections held at their titles' width

    QString nom(int section) const;
    void memoriser();
    void restaurer();
    void remettreUtilisateur();
    QSet<int> sectionsUtilisateur() const;
    int besoinTitre(int section) const;
    void suspendreEtirement();
    void reprendreEtirement();
};

}  // namespace qor
