#pragma once
// Base types of the business objects that data modules load from the database, windows change in
// memory, and data modules write back according to each object's state (insert the new ones, update
// the modified ones, delete the deleted ones, leave the rest).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "framework/exceptions.h"
#include "platform/text/currency.h"

namespace qor {

// Misuse of a list: an item of the wrong class, an index outside the list.
class EListError : public std::logic_error {
  public:
    explicit EListError(const QString& message) : std::logic_error(message.toStdString()) {}
};
// An assignment between objects of unrelated classes.
class EConvertError : public std::logic_error {
  public:
    explicit EConvertError(const QString& message) : std::logic_error(message.toStdString()) {}
};

enum TItemState : unsigned char { isNew = 0, isDeleted = 1, isModified = 2, isUnchanged = 3 };

// An object with a database key.
class TItem {
  public:
    TItem() = default;
    virtual ~TItem() = default;
    TItem(const TItem&) = delete;
    TItem& operator=(const TItem&) = delete;

    const QString& ID() const { return FID; }
    void SetID(const QString& id) { FID = id; }

    // Copies what the classes have in common; the base refuses every source (EConvertError).
    virtual void Assign(const TItem& source);

  protected:
    QString FID;
};

// An object that knows where it stands against the database.
class TItemUpdatable : public TItem {
  public:
    TItemUpdatable() = default;

    TItemState Etat() const { return FState; }
    void SetEtat(TItemState state) { FState = state; }

    // From another TItemUpdatable: copies the state only. Any other source: EConvertError.
    void Assign(const TItem& source) override;

  protected:
    TItemState FState = isNew;

    // Tracking setter: a real change marks a stored object (unchanged or deleted) modified; a new
    // object stays new.
    template <class T>
    void SetTracked(T& field, const T& value) {
        if (differs(field, value) && FState != isNew) FState = isModified;
        field = value;
    }
    // Always-tracking setter: a real change marks the object modified, even a new one.
    template <class T>
    void SetAlwaysTracked(T& field, const T& value) {
        if (differs(field, value)) FState = isModified;
        field = value;
    }

  private:
    // Amounts compare as exact four-decimal values, strings case-sensitively, dates by value.
    template <class T>
    static bool differs(const T& a, const T& b) {
        return !(a == b);
    }
};

// The class of a list's items: builds new items and tells whether an item is of the class (or of a
// class derived from it).
struct TItemClass {
    std::function<std::unique_ptr<TItem>()> create;
    std::function<bool(const TItem&)> accepts;
    const char* name = "";

    template <class T>
    static TItemClass Of() {
        static_assert(std::is_base_of_v<TItem, T>);
        return TItemClass{[] { return std::unique_ptr<TItem>(std::make_unique<T>()); },
                          [](const TItem& item) { return dynamic_cast<const T*>(&item) != nullptr; },
                          typeid(T).name()};
    }
};

// A list that owns its items: removing an item destroys it, clearing destroys them all, and so does
// destroying the list.
class TItemList {
  public:
    explicit TItemList(TItemClass itemClass);
    virtual ~TItemList();
    TItemList(const TItemList&) = delete;
    TItemList& operator=(const TItemList&) = delete;

    // A new item of the list's class, appended.
    TItem& Add();
    // Appends the item when it is of the list's class (or derived); otherwise EListError
    // "Type d'Item non conforme" and the item stays the caller's (it is moved from only on success).
    void AddItem(std::unique_ptr<TItem>&& item);
    void Clear();
    // Every item, deleted ones included.
    int Count() const { return static_cast<int>(FList.size()); }
    // EListError for an index outside 0..Count-1.
    TItem& GetItem(int index) const;
    template <class T>
    T& Item(int index) const {
        return dynamic_cast<T&>(GetItem(index));
    }
    // Assigns `item` to the item at the index.
    void SetItem(int index, const TItem& item);
    void SetItemClass(TItemClass itemClass) { FItemClass = std::move(itemClass); }
    const TItemClass& ItemClass() const { return FItemClass; }
    // Destroys and removes the item at the index; an index outside the list does nothing.
    void Delete(int index);
    // Rebuilds this list from `source`: as many new items of this list's class, each assigned from
    // the source item at the same place.
    virtual void Assign(const TItemList& source);
    virtual int FindIndex() const { return -1; }
    // `compare` returns < 0, 0 or > 0, as a comparison of the two items.
    virtual void Sort(const std::function<int(const TItem&, const TItem&)>& compare);

  protected:
    TItemClass FItemClass;
    std::vector<std::unique_ptr<TItem>> FList;

    void checkIndex(int index) const;
};

class TItemUpdatableList : public TItemList {
  public:
    explicit TItemUpdatableList(TItemClass itemClass) : TItemList(std::move(itemClass)) {}

    // A new item of the list's class in the given state.
    TItemUpdatable& AddEtat(TItemState state);
    TItemUpdatable& GetUpdatable(int index) const;
    // All items, or only those not marked deleted.
    int GetCount(bool onlyNotDeleted) const;
    // A new item is destroyed and removed (the later ones move down by one); any other is marked
    // deleted and stays. EListError for an index outside the list.
    void Supprimer(int index);
};

// The key of the row a combo-box line shows, attached to the line.
class TObjComboID {
  public:
    explicit TObjComboID(QString id) : FID(std::move(id)) {}
    const QString& ID() const { return FID; }

  private:
    QString FID;
};

// A combo-box line of the combo-filling routine: key, code and label.
class TLigneCombo {
  public:
    int ID() const { return FID; }
    void SetID(int id) { FID = id; }
    const QString& Code() const { return FCode; }
    void SetCode(const QString& code) { FCode = code; }
    const QString& Libelle() const { return FLibelle; }
    void SetLibelle(const QString& libelle) { FLibelle = libelle; }

  private:
    int FID = 0;
    QString FCode;
    QString FLibelle;
};

}  // namespace qor
