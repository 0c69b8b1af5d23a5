#include <gtest/gtest.h>

#include "framework/items.h"

using namespace qor;

namespace {

int liveAccounts = 0;

// A business object in the way the domain classes are written: a tracking setter, an
// always-tracking one and a plain store.
class TCompte : public TItemUpdatable {
  public:
    TCompte() { ++liveAccounts; }
    ~TCompte() override { --liveAccounts; }
    const QString& Numero() const { return numero_; }
    void SetNumero(const QString& v) { SetTracked(numero_, v); }
    Currency Solde() const { return solde_; }
    void SetSolde(Currency v) { SetTracked(solde_, v); }
    QDate Date() const { return date_; }
    void SetDate(QDate v) { SetTracked(date_, v); }
    void SetLibelle(const QString& v) { SetAlwaysTracked(libelle_, v); }
    void SetNote(const QString& v) { note_ = v; }

  private:
    QString numero_, libelle_, note_;
    Currency solde_;
    QDate date_;
};

class TAutre : public TItemUpdatable {};

TCompte& loaded(TItemUpdatableList& list, const QString& id, TItemState state = isUnchanged) {
    auto& c = dynamic_cast<TCompte&>(list.AddEtat(isNew));
    c.SetID(id);
    c.SetNumero(id);
    c.SetEtat(state);
    return c;
}

}  // namespace

TEST(ItemUpdatable, TrackingSetterRules) {
    struct Case {
        TItemState before;
        bool change;
        TItemState after;
    };
    const Case cases[] = {
        {isNew, true, isNew},           {isUnchanged, true, isModified},   {isDeleted, true, isModified},
        {isModified, true, isModified}, {isUnchanged, false, isUnchanged}, {isDeleted, false, isDeleted},
        {isNew, false, isNew},
    };
    for (const auto& c : cases) {
        TCompte a;
        a.SetNumero(QStringLiteral("4011"));
        a.SetEtat(c.before);
        a.SetNumero(c.change ? QStringLiteral("4012") : QStringLiteral("4011"));
        EXPECT_EQ(a.Etat(), c.after) << int(c.before) << c.change;
    }
}

TEST(ItemUpdatable, ComparisonsAreExactAndCaseSensitive) {
    TCompte a;
    a.SetSolde(Currency::fromRaw(12345));
    a.SetNumero(QStringLiteral("abc"));
    a.SetDate(QDate(2024, 1, 31));
    a.SetEtat(isUnchanged);
    a.SetSolde(Currency::fromRaw(12345));
    a.SetDate(QDate(2024, 1, 31));
    EXPECT_EQ(a.Etat(), isUnchanged);
    a.SetSolde(Currency::fromRaw(12346));  // one ten-thousandth is a change
    EXPECT_EQ(a.Etat(), isModified);
    a.SetEtat(isUnchanged);
    a.SetNumero(QStringLiteral("ABC"));
    EXPECT_EQ(a.Etat(), isModified);
}

TEST(ItemUpdatable, AlwaysTrackingAndPlainSetters) {
    TCompte a;
    a.SetLibelle(QStringLiteral("x"));
    EXPECT_EQ(a.Etat(), isModified);  // even a new object
    a.SetEtat(isUnchanged);
    a.SetLibelle(QStringLiteral("x"));
    EXPECT_EQ(a.Etat(), isUnchanged);
    a.SetNote(QStringLiteral("n"));
    EXPECT_EQ(a.Etat(), isUnchanged);
}

TEST(ItemUpdatable, AssignCopiesTheStateOnly) {
    TCompte source, target;
    source.SetID(QStringLiteral("12"));
    source.SetNumero(QStringLiteral("512"));
    source.SetEtat(isDeleted);
    target.Assign(source);
    EXPECT_EQ(target.Etat(), isDeleted);
    EXPECT_TRUE(target.ID().isEmpty());
    EXPECT_TRUE(target.Numero().isEmpty());
    TItem plain;
    EXPECT_THROW(target.Assign(plain), EConvertError);
}

TEST(ItemList, AddBuildsItemsOfTheListClassInStateNew) {
    TItemUpdatableList list(TItemClass::Of<TCompte>());
    TItem& item = list.Add();
    ASSERT_NE(dynamic_cast<TCompte*>(&item), nullptr);
    EXPECT_EQ(list.GetUpdatable(0).Etat(), isNew);
    EXPECT_TRUE(item.ID().isEmpty());
    EXPECT_EQ(list.AddEtat(isUnchanged).Etat(), isUnchanged);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindIndex(), -1);
}

TEST(ItemList, TheListOwnsItsItems) {
    liveAccounts = 0;
    {
        TItemUpdatableList list(TItemClass::Of<TCompte>());
        for (int i = 0; i < 4; ++i) list.Add();
        EXPECT_EQ(liveAccounts, 4);
        list.Delete(1);
        EXPECT_EQ(liveAccounts, 3);
        list.Delete(7);  // outside: nothing
        list.Delete(-1);
        EXPECT_EQ(list.Count(), 3);
        list.Clear();
        EXPECT_EQ(liveAccounts, 0);
        list.Add();
        list.Add();
    }
    EXPECT_EQ(liveAccounts, 0);
}

TEST(ItemList, AnItemOfAnotherClassIsRefusedAndStaysTheCallers) {
    TItemUpdatableList list(TItemClass::Of<TCompte>());
    std::unique_ptr<TItem> other = std::make_unique<TAutre>();
    try {
        list.AddItem(std::move(other));
        FAIL() << "accepted";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Type d'Item non conforme");
    }
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(list.Count(), 0);
    std::unique_ptr<TItem> good = std::make_unique<TCompte>();
    list.AddItem(std::move(good));
    EXPECT_EQ(good, nullptr);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ItemList, IndexesOutsideTheListRaise) {
    TItemUpdatableList list(TItemClass::Of<TCompte>());
    list.Add();
    EXPECT_THROW(list.GetItem(1), EListError);
    EXPECT_THROW(list.GetItem(-1), EListError);
    EXPECT_THROW(list.Supprimer(3), EListError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(ItemList, SupprimerRemovesANewItemAndMarksAStoredOne) {
    for (TItemState state : {isNew, isUnchanged}) {
        TItemUpdatableList list(TItemClass::Of<TCompte>());
        for (int i = 0; i < 5; ++i) loaded(list, QString::number(i), i == 2 ? state : isUnchanged);
        list.Supprimer(2);
        if (state == isNew) {
            EXPECT_EQ(list.Count(), 4);
            EXPECT_EQ(list.GetItem(2).ID(), QStringLiteral("3"));
            EXPECT_EQ(list.GetCount(true), 4);
        } else {
            EXPECT_EQ(list.Count(), 5);
            EXPECT_EQ(list.GetUpdatable(2).Etat(), isDeleted);
            EXPECT_EQ(list.GetCount(false), 5);
            EXPECT_EQ(list.GetCount(true), 4);
        }
    }
}

TEST(ItemList, AssignCopiesTheNumberOfItemsAndTheirStates) {
    TItemUpdatableList source(TItemClass::Of<TCompte>());
    loaded(source, QStringLiteral("a"));
    loaded(source, QStringLiteral("b"));
    loaded(source, QStringLiteral("c"), isDeleted);
    TItemUpdatableList target(TItemClass::Of<TCompte>());
    target.Add();
    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.GetUpdatable(0).Etat(), isUnchanged);
    EXPECT_EQ(target.GetUpdatable(2).Etat(), isDeleted);
    EXPECT_TRUE(target.GetItem(0).ID().isEmpty());
    EXPECT_EQ(source.Count(), 3);  // the source keeps its items
}

TEST(ItemList, SortAndSetItem) {
    TItemUpdatableList list(TItemClass::Of<TCompte>());
    for (const char* id : {"c", "a", "b"}) loaded(list, QLatin1String(id));
    list.Sort([](const TItem& a, const TItem& b) { return a.ID().compare(b.ID()); });
    EXPECT_EQ(list.GetItem(0).ID() + list.GetItem(1).ID() + list.GetItem(2).ID(), QStringLiteral("abc"));
    TCompte deleted;
    deleted.SetEtat(isDeleted);
    list.SetItem(1, deleted);
    EXPECT_EQ(list.GetUpdatable(1).Etat(), isDeleted);
    EXPECT_EQ(list.GetItem(1).ID(), QStringLiteral("b"));
}

TEST(ComboItems, KeepTheirValues) {
    TObjComboID obj(QStringLiteral("ETAB01"));
    EXPECT_EQ(obj.ID(), QStringLiteral("ETAB01"));
    TLigneCombo line;
    line.SetID(7);
    line.SetCode(QStringLiteral("C"));
    line.SetLibelle(QStringLiteral("L"));
    EXPECT_EQ(line.ID(), 7);
    EXPECT_EQ(line.Code() + line.Libelle(), QStringLiteral("CL"));
}
