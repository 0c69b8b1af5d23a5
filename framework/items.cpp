#include "framework/items.h"

#include <algorithm>

namespace qor {

namespace {

QString className(const TItem& item) {
    return QString::fromLatin1(typeid(item).name());
}

}  // namespace

void TItem::Assign(const TItem& source) {
    throw EConvertError(
        QStringLiteral("Impossible d'affecter un %1 à un %2").arg(className(source), className(*this)));
}

void TItemUpdatable::Assign(const TItem& source) {
    if (const auto* updatable = dynamic_cast<const TItemUpdatable*>(&source)) {
        FState = updatable->FState;
        return;
    }
    TItem::Assign(source);
}

TItemList::TItemList(TItemClass itemClass) : FItemClass(std::move(itemClass)) {}

TItemList::~TItemList() {
    try {
        Clear();
    } catch (...) {
        // An item that fails while being destroyed must not keep the list alive.
    }
}

void TItemList::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

TItem& TItemList::Add() {
    std::unique_ptr<TItem> item = FItemClass.create();
    TItem& ref = *item;
    AddItem(std::move(item));
    return ref;
}

void TItemList::AddItem(std::unique_ptr<TItem>&& item) {
    if (!item || !FItemClass.accepts(*item)) throw EListError(QStringLiteral("Type d'Item non conforme"));
    FList.push_back(std::move(item));
}

void TItemList::Clear() {
    while (!FList.empty()) FList.pop_back();
}

TItem& TItemList::GetItem(int index) const {
    checkIndex(index);
    return *FList[static_cast<std::size_t>(index)];
}

void TItemList::SetItem(int index, const TItem& item) {
    GetItem(index).Assign(item);
}

void TItemList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FList.erase(FList.begin() + index);
}

void TItemList::Assign(const TItemList& source) {
    if (&source == this) return;
    Clear();
    for (const auto& item : source.FList) Add().Assign(*item);
}

void TItemList::Sort(const std::function<int(const TItem&, const TItem&)>& compare) {
    std::stable_sort(FList.begin(), FList.end(),
                     [&](const std::unique_ptr<TItem>& a, const std::unique_ptr<TItem>& b) {
                         return compare(*a, *b) < 0;
                     });
}

TItemUpdatable& TItemUpdatableList::AddEtat(TItemState state) {
    TItem& item = Add();
    auto* updatable = dynamic_cast<TItemUpdatable*>(&item);
    if (!updatable) {
        FList.pop_back();
        throw EConvertError(QStringLiteral("Transtypage incorrect"));
    }
    updatable->SetEtat(state);
    return *updatable;
}

TItemUpdatable& TItemUpdatableList::GetUpdatable(int index) const {
    auto* updatable = dynamic_cast<TItemUpdatable*>(&GetItem(index));
    if (!updatable) throw EConvertError(QStringLiteral("Transtypage incorrect"));
    return *updatable;
}

int TItemUpdatableList::GetCount(bool onlyNotDeleted) const {
    if (!onlyNotDeleted) return Count();
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetUpdatable(i).Etat() != isDeleted) ++n;
    return n;
}

void TItemUpdatableList::Supprimer(int index) {
    TItemUpdatable& item = GetUpdatable(index);
    if (item.Etat() == isNew)
        FList.erase(FList.begin() + index);
    else
        item.SetEtat(isDeleted);
}

}  // namespace qor
