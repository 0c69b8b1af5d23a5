#pragma once
// Combo boxes of the "C" family:
//   TCComboBox          filled from a dataset or a parameter list; each item carries its line
//                       (identifier, number, label); positions itself on the typed text; may depend on a
//                       master combo whose selection is the parameter of its query
//   TComboPositionAuto  a plain combo with the same positioning on the typed text
// and the loader of the program-wide parameter list that fills such combos (TCutils).
#include <QComboBox>
#include <QMetaType>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/typed_edit.h"

namespace qor {
namespace db {
class Dataset;
}

// Drop-down: an edit with a list; drop-down list: a choice among the items only.
enum TComboBoxStyle { csDropDown, csDropDownList };

// The line an item of a filled TCComboBox carries.
struct TLigneComboTexte {
    QString ID;
    QString Numero;
    QString Libelle;
};

// One parameter row.
struct TParametre {
    int PAR_ID = 0;
    QString PAR_CODE;
    QString PAR_TYPE;
    QString PAR_VALEUR;
};

// Parameters in their loading order, each under its PAR_VALEUR.
class TParametres {
  public:
    void Add(const QString& key, const TParametre& parametre) { items_.push_back({key, parametre}); }
    int Count() const { return static_cast<int>(items_.size()); }
    const QString& Strings(int index) const { return items_.at(static_cast<std::size_t>(index)).first; }
    const TParametre& Objects(int index) const { return items_.at(static_cast<std::size_t>(index)).second; }
    // Index of the first parameter kept under `key`, -1 when none.
    int IndexOf(const QString& key) const;
    void Clear() { items_.clear(); }

  private:
    std::vector<std::pair<QString, TParametre>> items_;
};

class TCutils {
  public:
    // Builds the program-wide parameter list from the rows of `query` (PAR_ID, PAR_CODE, PAR_TYPE,
    // PAR_VALEUR), replacing the previous one, and returns it.
    static TParametres& ChargerParametres(db::Dataset& query);
    // The program-wide parameter list (empty until loaded).
    static TParametres& Parametres();
    // Moves an open dataset to its last record.
    static void AllerDernier(db::Dataset* dataset);
};

class TCComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TCComboBox(QWidget* parent = nullptr);
    ~TCComboBox() override;

    TProperty Css() const { return css_; }
    // tpEnabled: enabled; tpDisabled: disabled; tpReadOnly: enabled, button-face colour. Makes the combo
    // visible.
    void SetCss(TProperty css);

    db::Dataset* ListSource() const { return listSource_; }
    // Stores the dataset and, when it is a query with a connection, fills the items from it (opening
    // it for the time of the filling when it is closed). Errors are shown and the combo stays usable.
    void SetListSource(db::Dataset* dataset);
    // Fields giving each line's identifier, number and label (first, first and second field when empty
    // or unknown). With a number field the item text is "number - label", else the label.
    QString ListID() const { return listID_; }
    void SetListID(const QString& field) { listID_ = field; }
    QString ListNumero() const { return listNumero_; }
    void SetListNumero(const QString& field) { listNumero_ = field; }
    QString ListField() const { return listField_; }
    void SetListField(const QString& field) { listField_ = field; }
    // Identifier of the line to select while filling.
    QString IDSelected() const { return idSelected_; }
    void SetIDSelected(const QString& id) { idSelected_ = id; }

    // The master combo this one depends on (not the window parent). Assigning it disables this combo.
    // When the master's text changes, this combo is emptied, and enabled only when that text is not
    // empty; when it drops down it re-runs its query with the parameter named like the master
    // (objectName) set from the master's selected line: an integer when the window gave the parameter
    // an integer value, else the identifier as text.
    TCComboBox* Parent() const { return parent_; }
    void SetParent(TCComboBox* master);

    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle style);

    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool ignore) { ignoreCase_ = ignore; }
    // Complete the typed text with the first matching item.
    bool AutoSelectItem() const { return autoSelectItem_; }
    void SetAutoSelectItem(bool autoSelect) { autoSelectItem_ = autoSelect; }
    // Items are inserted in alphabetical order (without regard to case).
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }
    // Most characters the user may type; 0: no limit. Items may be longer.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = std::max(0, length); }

    // Adds an item (in its sorted place when Sorted) with its line; returns its index.
    int AjouterItem(const QString& text, const std::optional<TLigneComboTexte>& line = std::nullopt);
    std::optional<TLigneComboTexte> Ligne(int index) const;

    QString GetSelectedID() const;
    QString GetSelectedLibelle() const;
    QString GetSelectedNumero() const;
    // Index of the first item whose text begins with `text` (without regard to case with IgnoreCase);
    // -1 when none and for an empty text.
    int ChercherItem(const QString& text) const;

    // Fills the items from ListSource, from its current row to its end, then goes back to its first row.
    void Remplir();
    // Fills the items from a parameter list: identifier PAR_CODE, label and text PAR_VALEUR.
    void RemplirParametres(const TParametres& parametres);

    // Empties every combo that depends on this one and enables it only when this one's text is not empty.
    void RafraichirDependants();

    void showPopup() override;

  signals:
    void OnChange();
    void OnExit();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    TProperty css_ = tpEnabled;
    db::Dataset* listSource_ = nullptr;
    QString listID_, listNumero_, listField_, idSelected_;
    QPointer<TCComboBox> parent_;
    std::vector<QPointer<TCComboBox>> dependents_;
    bool ignoreCase_ = true;
    bool autoSelectItem_ = true;
    bool sorted_ = false;
    bool changing_ = false;
    int maxLength_ = 0;
    QString lastText_;

    void typedByUser();
    void rememberText();
    void textChangedByUser();
    void reloadFromMaster();
};

class TComboPositionAuto : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboPositionAuto(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle style);

    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool ignore) { ignoreCase_ = ignore; }
    // As TCComboBox::ChercherItem.
    int ChercherElement(const QString& text) const;
    // Index of the first item "code - label" whose code is exactly `code` (without regard to case); -1 when
    // none.
    int ChercherCode(const QString& code) const;

  signals:
    void OnChange();
    void OnExit();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool ignoreCase_ = true;
    bool changing_ = false;

    void textChangedByUser();
};

}  // namespace qor

Q_DECLARE_METATYPE(qor::TLigneComboTexte)
