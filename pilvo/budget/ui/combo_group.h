#pragma once
// The grouped imputation combo boxes of the imputation dialogs: one combo box per level (service,
// domain, activity and, optionally, account), laid out like a radio group, with the available amount
// of each chosen level, or their total, drawn at the right. The group knows nothing of the database:
// the imputation controllers fill it and answer its events, each reported with the reference type of
// the combo concerned.
//   TCustomComboGroup   the generic group of combo boxes
//   TGroupComboBox      its combo boxes, each line carrying a TICRecord
//   TQORComboxGroup     the imputation group: reference types, amounts, events
//   TPanelImputationRCBC  the class the dialogs place
#include <QComboBox>
#include <QGroupBox>
#include <functional>
#include <set>
#include <vector>

#include "pilvo/budget/reference_data.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget {

enum TGroupComboboxOption { loShowAmountPerLine, loShowCompte };
using TGroupComboboxListOptions = std::set<TGroupComboboxOption>;

class TGroupComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TGroupComboBox(QWidget* parent = nullptr);
    void Ajouter(const QString& texte, const TICRecord& record);
    void Vider();
    // The record of a line (nullptr outside the lines).
    const TICRecord* Record(int index) const;

  signals:
    void Entree();
    void Sortie();
    void Touche(int& key, Qt::KeyboardModifiers shift);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::vector<TICRecord> records_;
};

class TCustomComboGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit TCustomComboGroup(QWidget* parent = nullptr);
    const QStringList& Libelles() const { return libelles_; }
    void SetLibelles(const QStringList& libelles);
    int NombreCombos() const { return static_cast<int>(combos_.size()); }
    TGroupComboBox* Combo(int index) const { return combos_.at(index); }
    void SetLecture(bool lecture) { lecture_ = lecture; }

  protected:
    virtual void Reconstruire();
    virtual bool PeutModifier() { return true; }
    virtual void ComboCree(TGroupComboBox* combo);
    virtual void EffacerLigne(int index);
    void placer();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    std::vector<TGroupComboBox*> combos_;
    QStringList libelles_;
    bool lecture_ = false;
    static constexpr int kMargeHaut = 40;
    static constexpr int kHauteurLigne = 30;
};

class TQORComboxGroup : public TCustomComboGroup {
    Q_OBJECT
  public:
    explicit TQORComboxGroup(QWidget* parent = nullptr);

    const TGroupComboboxListOptions& Options() const { return options_; }
    void SetOptions(const TGroupComboboxListOptions& options);
    TSide Side() const { return side_; }
    void SetSide(TSide side);
    QString Titre() const { return side_ == sDepense ? QStringLiteral("Disponible") : QStringLiteral("A recouvrer"); }

    std::function<void(TReferenceTypes, TReferenceType, const QString&, TOutputState)> OnKeyComboChange;
    std::function<void(TReferenceTypes, TReferenceType, const QString&, TOutputState)> OnComboboxChange;
    std::function<void(TReferenceType, TReferenceTypes, const TArrayOfRefCodes&, TOutputState, const QString&, int)>
        OnComboboxEnter;
    std::function<Currency(TReferenceType, TReferenceDatas&, Currency& total)> OnComboboxSelectItem;
    std::function<void(QObject* sender, TReferenceType, int& key, Qt::KeyboardModifiers)> OnComboKeyDown;
    std::function<void(TReferenceType, QString& code, QString& libelle, int& id, bool& cancel)> OnUnKnownCode;

    void AjouterLigne(int ligne, const QString& texte, const TICRecord& record);
    void ViderLigne(int ligne);
    void ViderTout();
    int GetId(int ligne) const;
    TReferenceTypes GetRenseignes() const;
    void LireReferences(TReferenceDatas& ref) const;
    void SelectId(int ligne, int id);
    void AppliquerActivation();
    Currency MontantLigne(int ligne) const { return ligne < static_cast<int>(montants_.size()) ? montants_[ligne] : Currency(); }
    Currency Total() const { return total_; }

  protected:
    void Reconstruire() override;
    void ComboCree(TGroupComboBox* combo) override;
    void EffacerLigne(int index) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    TGroupComboboxListOptions options_;
    TSide side_ = sDepense;
    std::vector<Currency> montants_;
    Currency total_;
    std::vector<TOutputState> etats_;
    int ligneDe(const QObject* combo) const;
    TArrayOfRefCodes codes() const;
    void selection(int ligne);
    void sortie(int ligne);
};

class TPanelImputationRCBC : public TQORComboxGroup {
    Q_OBJECT
  public:
    using TQORComboxGroup::TQORComboxGroup;
};

}  // namespace qor::pilvo::budget
